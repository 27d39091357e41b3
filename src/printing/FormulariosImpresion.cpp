// The forms the print engine opens, as its hooks' defaults.
#include "printing/FRMPantalla.h"
#include "printing/FRMSalida.h"
#include "printing/RutinasImpresion.h"

#include <QApplication>

namespace RutinasImpresion {

namespace {
bool HayPantalla() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }
}

std::function<void()> MostrarFRMSalida = [] {
    if (!HayPantalla()) return;
    FRMSalida f;
    f.exec();
};

std::function<void()> MostrarFRMPantalla = [] {
    if (!HayPantalla()) return;
    FRMPantalla f;
    f.exec();
};

} // namespace RutinasImpresion
