#include "shell/Modificaciones.h"

#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"
#include "platform/Interfaz.h"
#include "shell/ConstantesInicio.h"

#include <QGuiApplication>

namespace Modificaciones {

namespace {
void MostrarAltaCtaProModal()
{
    FRMAltaCtaPro formulario;
    // Without a display the form does not open: a good start must not look
    // like a lot that was run.
    if (formulario.exec() == QDialog::Rejected && !Interfaz::Actual().HayVentanas())
        ConstantesInicio::Aviso(QStringLiteral("sin pantalla no se abre el formulario de la tarea 00, donde se escribe el lote: "
                                               "no se importó nada. Un lote se corre sin pantalla con "
                                               "build/demo/rivi12-demo-ejecutar \"")
                                + ConstantesInicio::LineaComandos + QStringLiteral("\" LOTE (scripts/demo lo hace así)."));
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
