/*
 * Assigns three hooks declared by lower modules, so those modules can open dialogs without
 * depending on the dialog classes; each lambda builds its window on the stack and shows it
 * modally.
 */
#include "lookup/EnlacesConsultas.h"

#include "data/RutinasGeneralesFormularios.h"
#include "grids/ComandosGrilla.h"
#include "lookup/FRMConsultaArticulos.h"
#include "lookup/FRMSeleccionarImagen.h"
#include "printing/FRMImpresoras.h"
#include "printing/RutinasImpresion.h"

#include <QApplication>

namespace EnlacesConsultas {

namespace {
// Under a plain QCoreApplication Qt aborts when a QWidget is created, so the hooks return without
// doing anything.
bool HayPantalla() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }
}

void Instalar()
{
    RutinasGenerales::MostrarSeleccionarImagen = [] {
        if (!HayPantalla()) return;
        FRMSeleccionarImagen f;
        RutinasGrilla::MostrarModal(f);
    };
    RutinasImpresion::MostrarFRMImpresoras = [] {
        if (!HayPantalla()) return;
        FRMImpresoras f;
        RutinasGrilla::MostrarModal(f);
    };
    RutinasGenerales::MostrarConsultaArticulos = [] {
        if (!HayPantalla()) return;
        FRMConsultaArticulos f;
        RutinasGrilla::MostrarModal(f);
    };
}

} // namespace EnlacesConsultas
