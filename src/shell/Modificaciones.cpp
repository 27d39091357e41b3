#include "shell/Modificaciones.h"

#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"

#include <QGuiApplication>

namespace Modificaciones {

namespace {
void MostrarAltaCtaProModal()
{
    FRMAltaCtaPro formulario;
    formulario.exec();
}
} // namespace

std::function<void()> MostrarAltaCtaPro = MostrarAltaCtaProModal;

void EjecutaTarea()
{
    if (ConstantesInicio::TareaComando == QLatin1String("00")) {
        if (MostrarAltaCtaPro) MostrarAltaCtaPro();
    }
}

} // namespace Modificaciones
