/*
 * Uses the shared string RespuestaFormulario in both directions: the constructor takes the sheet
 * list from it and the buttons write the answer to it. The caller therefore has to fill it before
 * building the dialog and read it after the dialog closes.
 */
#include "grids/FRMExcelSeleccionarHoja.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesFormularios.h"
#include "platform/Interfaz.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace RG = RutinasGenerales;

FRMExcelSeleccionarHoja::FRMExcelSeleccionarHoja(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMExcelSeleccionarHoja"));
    setWindowTitle(QStringLiteral("Seleccionar la Hoja de la Planilla"));
    COMHojas = new QComboBox(this);
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setProperty("Tag", QStringLiteral("EXIT"));
    auto* l = new QVBoxLayout(this);
    auto* etiqueta = new QLabel(QStringLiteral("&Seleccione la hoja de la planilla"), this);
    etiqueta->setBuddy(COMHojas);
    l->addWidget(etiqueta);
    l->addWidget(COMHojas);
    auto* b = new QHBoxLayout;
    b->addWidget(CMDAceptar);
    b->addWidget(CMDCancelar);
    l->addLayout(b);
    RG::InicioFormulario(this, false);
    // "Ventas$" is listed as "Ventas"; pieces that end up empty are skipped.
    for (QString e : RG::RespuestaFormulario.split(QChar(28))) {
        if (e.endsWith(QLatin1Char('$'))) e.chop(1);
        e = e.trimmed();
        if (!e.isEmpty()) COMHojas->addItem(e);
    }
    if (COMHojas->count() > 0) COMHojas->setCurrentIndex(0);
    // Emptied once read, so closing the dialog without either button leaves an empty answer, not
    // the old list.
    RG::RespuestaFormulario.clear();
    connect(CMDAceptar, &QPushButton::clicked, this, [this]() {
        if (COMHojas->currentIndex() >= 0) {
            // Puts back the "$" removed for display: "Ventas" returns as "Ventas$". With an empty
            // list the index is -1 and the dialog stays open.
            RG::RespuestaFormulario = COMHojas->currentText() + QLatin1Char('$');
            accept();
        } else {
            Interfaz::MsgBox(QStringLiteral("No se ha seleccionado ninguna Hoja."), Interfaz::vbInformation, windowTitle());
            COMHojas->setFocus();
        }
    });
    connect(CMDCancelar, &QPushButton::clicked, this, [this]() {
        RG::RespuestaFormulario = QStringLiteral("Cancelo");
        reject();
    });
}
