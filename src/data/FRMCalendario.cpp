/*
 * Lets the user pick one day, reading the shared slot AuxiliarFecha[0] once, in the constructor,
 * and writing it back only in Aceptar. The caller must therefore fill the slot before building the
 * dialog, and look at Encontrado and the slot after it closes. The button, a double click and
 * Enter all end in Aceptar, while Cancelar leaves the slot as it was.
 */
#include "data/FRMCalendario.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

FRMCalendario::FRMCalendario(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMCalendario"));
    setWindowTitle(QStringLiteral("Calendario"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(5190 / 15, 5145 / 15);
    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDAceptar->setObjectName(QStringLiteral("CMDAceptar"));
    CMDAceptar->setDefault(true);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setObjectName(QStringLiteral("CMDCancelar"));
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CMDAceptar);
    botones->addWidget(CMDCancelar);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(Calendar1, 1);
    capa->addLayout(botones);

    connect(CMDAceptar, &QPushButton::clicked, this, &FRMCalendario::Aceptar);
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double click (or Enter) on a day accepts it.
    connect(Calendar1, &QCalendarWidget::activated, this, [this](const QDate& d) {
        Calendar1->setSelectedDate(d);
        CMDAceptar->click();
    });

    Interfaz::RelojArena(true);
    RutinasGenerales::InicioFormulario(this, true);
    // Cleared on opening so that closing by any way other than Aceptar reads as no date chosen.
    RutinasGenerales::Encontrado = false;
    QDate d = Vb::DesdeOle(RutinasGenerales::AuxiliarFecha[0]);
    // OLE date 0 is 30 December 1899, so zero, the slot's initial value, and negatives count as no
    // date and the calendar opens on today.
    if (!d.isValid() || RutinasGenerales::AuxiliarFecha[0] <= 0) d = QDate::currentDate();
    Calendar1->setSelectedDate(d);
    Interfaz::RelojArena(false);
}

void FRMCalendario::Aceptar()
{
    RutinasGenerales::Encontrado = true;
    RutinasGenerales::AuxiliarFecha[0] = Vb::FechaOle(Calendar1->selectedDate());
    accept();
}
