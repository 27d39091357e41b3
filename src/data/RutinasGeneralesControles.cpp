#include "data/RutinasGeneralesControles.h"

#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QThread>
#include <cmath>

namespace RutinasZebrio {

void ActualizaBarraProgreso(QProgressBar* barra, qint32 total, qint32 hecho)
{
    if (!barra) return;
    const int porcentaje = total > 0 ? static_cast<int>(std::floor(static_cast<double>(hecho) / total * 100.0)) : 0;
    barra->setValue(std::clamp(porcentaje, barra->minimum(), barra->maximum()));
}

} // namespace RutinasZebrio

namespace RutinasGenerales {

void IniciaProgreso(QProgressBar* barra, qint32 maximo)
{
    if (!barra) return;
    barra->setMaximum(maximo > 0 ? maximo : barra->minimum() + 1);
    barra->setValue(0);
}

void AvanzaProgreso(QProgressBar* barra, qint16 paso)
{
    if (!barra) return;
    const qint64 nuevo = static_cast<qint64>(barra->value()) + paso;
    if (nuevo <= barra->maximum()) barra->setValue(static_cast<int>(nuevo));
}

qint16 ControlaRangoSpin(QSpinBox* spin, const QString& valor, bool usaValorActual)
{
    if (!spin) return 0;
    const double n = std::round(Vb::Val(valor));
    if (n < spin->minimum() || n > spin->maximum())
        return static_cast<qint16>(usaValorActual ? spin->value() : spin->minimum());
    return static_cast<qint16>(n);
}

void SeleccionaTexto(QWidget* texto)
{
    if (!texto || !texto->isVisible() || !texto->isEnabled()) return;
    if (auto* l = qobject_cast<QLineEdit*>(texto)) {
        l->setSelection(0, static_cast<int>(Vb::Trim(l->text()).size()));
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(texto)) {
        s->selectAll();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(texto)) {
        QTextCursor c = p->textCursor();
        c.setPosition(0);
        c.setPosition(static_cast<int>(Vb::Trim(p->toPlainText()).size()), QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    } else {
        return;
    }
    Interfaz::DoEvents();
}

static QString TextoDe(QWidget* w)
{
    if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return {};
}

bool ControlaLineasTexto(QWidget* texto, const QString& titulo, qint16 maximoLineas, qint16 maximoCaracteres)
{
    return ControlaLineasTexto(TextoDe(texto), titulo, maximoLineas, maximoCaracteres);
}

bool ControlaLineasTexto(const QString& texto, const QString& titulo, qint16 maximoLineas, qint16 maximoCaracteres)
{
    const QStringList lineas = texto.split(QStringLiteral("\r\n"));
    bool bien = true;
    if (maximoLineas > 0 && maximoLineas < lineas.size() - 1) {
        Interfaz::MsgBox(QStringLiteral("El campo ") + titulo + QStringLiteral(" NO puede tener mas de ")
                             + QString::number(maximoLineas) + QStringLiteral(" lineas."),
                         Interfaz::vbInformation, titulo);
        bien = false;
    }
    if (maximoCaracteres > 0) {
        for (const QString& l : lineas) {
            if (l.size() > maximoCaracteres) {
                Interfaz::MsgBox(QStringLiteral("El campo ") + titulo + QStringLiteral(" NO puede tener mas de ")
                                     + QString::number(maximoCaracteres) + QStringLiteral(" caracteres por linea."),
                                 Interfaz::vbInformation, titulo);
                return false;
            }
        }
    }
    return bien;
}

void AsignaValorLista(QWidget* lista, const QString& texto)
{
    if (auto* c = qobject_cast<QComboBox*>(lista)) {
        c->setCurrentIndex(c->findText(texto));
        if (c->currentIndex() < 0 && c->count() > 0) c->setCurrentIndex(0);
    } else if (auto* l = qobject_cast<QListWidget*>(lista)) {
        const auto hallados = l->findItems(texto, Qt::MatchExactly);
        l->setCurrentRow(hallados.isEmpty() ? -1 : l->row(hallados.first()));
        if (l->currentRow() < 0 && l->count() > 0) l->setCurrentRow(0);
    }
}

void SeleccionaCodigoLista(QWidget* lista, const QString& codigo)
{
    if (!lista) return;
    const bool primero = lista->property("CodigoPrimero").toBool();
    auto coincide = [&](const QString& item) {
        return primero ? item.startsWith(codigo + QLatin1Char(';')) : item.endsWith(QLatin1Char(';') + codigo);
    };
    if (auto* c = qobject_cast<QComboBox*>(lista)) {
        int i = 0;
        for (; i < c->count(); ++i)
            if (coincide(c->itemText(i))) break;
        c->setCurrentIndex(i < c->count() ? i : -1);
    } else if (auto* l = qobject_cast<QListWidget*>(lista)) {
        int i = 0;
        for (; i < l->count(); ++i)
            if (coincide(l->item(i)->text())) break;
        l->setCurrentRow(i < l->count() ? i : -1);
    }
}

void AyudaBusqueda(const QString& tipo, QWidget* control)
{
    if (!control) return;
    QString quien;
    if (tipo == QLatin1String("C")) quien = QStringLiteral("los Clientes");
    else if (tipo == QLatin1String("P")) quien = QStringLiteral("los Proveedores");
    else if (tipo == QLatin1String("A")) quien = QStringLiteral("los Artículos");
    else if (tipo == QLatin1String("I")) quien = QStringLiteral("las Imputaciones");
    else return;
    control->setToolTip(QStringLiteral("Haga clic en el botón secundario para ver ") + quien
                        + QStringLiteral(" o use el * para la búsqueda rápida"));
}

bool FormularioCargado(const QString& nombre)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().compare(nombre, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void Espera(qint16 segundos)
{
    QElapsedTimer t;
    t.start();
    const qint64 limite = static_cast<qint64>(segundos) * 1000;
    do {
        Interfaz::DoEvents();
        if (t.elapsed() < limite) QThread::msleep(10);
    } while (t.elapsed() < limite);
}

} // namespace RutinasGenerales
