/*
 * Tells the person what a long step is doing, through a port that Actual picks at each call: the
 * one given to Establecer, else a Qt dialog or a line on stderr. The implementations here take
 * their text from Leyenda, so dialog, console and test log read the same.
 */
#include "platform/VentanaLeyenda.h"

#include "platform/Interfaz.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>

namespace VentanaLeyenda {

namespace {
std::shared_ptr<Puerto>& Fijado()
{
    static std::shared_ptr<Puerto> p;
    return p;
}
} // namespace

// A null pointer brings back the automatic choice. Replacing a port may destroy the old one, so do
// not keep the reference Actual returned.
void Establecer(std::shared_ptr<Puerto> puerto) { Fijado() = std::move(puerto); }

Puerto& Actual()
{
    if (Fijado()) return *Fijado();
    // follow the message boxes: a windowed run gets a window
    static PuertoConsola consola;
    // never destroyed: its window must not outlive the application object
    static PuertoQt* qt = new PuertoQt;
    // Widgets need a QApplication; with a plain QCoreApplication the console port is used.
    if (dynamic_cast<Interfaz::PuertoQt*>(&Interfaz::Actual()) && qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *qt;
    return consola;
}

QString Leyenda(int modo, const QStringList& textos)
{
    const QString comprobante = QStringList{textos.value(0).trimmed(), textos.value(1).trimmed(), textos.value(2).trimmed()}
                                    .join(QLatin1Char(' '))
                                    .trimmed();
    switch (modo) {
    case 3:
        return QStringLiteral("Solicitando autorización del comprobante ") + comprobante;
    default:
        return QStringLiteral("Procesando ") + comprobante;
    }
}

void PuertoConsola::Mostrar(int modo, const QStringList& textos)
{
    std::fprintf(stderr, "%s\n", Leyenda(modo, textos).toLocal8Bit().constData());
    std::fflush(stderr);
}

void PuertoGuionado::Mostrar(int modo, const QStringList& textos)
{
    ++abiertas;
    registro << QStringLiteral("+") + Leyenda(modo, textos);
}

void PuertoGuionado::Cerrar()
{
    // A Cerrar without a window is still logged but does not take the count below zero.
    if (abiertas > 0) --abiertas;
    registro << QStringLiteral("-");
}

class PuertoQt::Dialogo : public QDialog {
public:
    Dialogo()
    {
        setWindowTitle(QStringLiteral("Aguarde"));
        setModal(false);
        auto* caja = new QVBoxLayout(this);
        etiqueta = new QLabel(this);
        etiqueta->setMinimumWidth(360);
        caja->addWidget(etiqueta);
    }
    QLabel* etiqueta = nullptr;
};

PuertoQt::~PuertoQt() { delete dialogo_; }

void PuertoQt::Mostrar(int modo, const QStringList& textos)
{
    // Built at the first use and then reused, since Cerrar only hides it.
    if (!dialogo_) dialogo_ = new Dialogo;
    dialogo_->etiqueta->setText(Leyenda(modo, textos));
    dialogo_->show();
    dialogo_->raise();
}

void PuertoQt::Cerrar()
{
    if (dialogo_) dialogo_->hide();
}

} // namespace VentanaLeyenda
