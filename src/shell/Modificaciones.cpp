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
    if (formulario.exec() == QDialog::Rejected && !Interfaz::Actual().HayVentanas()) {
        const QString comando = ConstantesInicio::ComandoLote(ConstantesInicio::LineaComandos);
        ConstantesInicio::Aviso(QStringLiteral("sin pantalla no se abre el formulario de la tarea 00, donde se escribe el lote: "
                                               "no se importó nada.")
                                + (comando.isEmpty() ? QString()
                                                     : QStringLiteral(" Un lote se corre sin pantalla con `") + comando
                                                           + QStringLiteral("`.")));
    }
}
} // namespace

std::function<void()> MostrarAltaCtaPro = MostrarAltaCtaProModal;

bool ExisteTarea(const QString& codigo) { return codigo == QLatin1String("00"); }

void EjecutaTarea()
{
    if (ExisteTarea(ConstantesInicio::TareaComando)) {
        if (MostrarAltaCtaPro) MostrarAltaCtaPro();
    } else {
        // A typo ("0", "000") must not look like a run that did its work.
        ConstantesInicio::Aviso(QStringLiteral("la tarea \"") + ConstantesInicio::TareaComando
                                + QStringLiteral("\" no existe en este programa (su única tarea es la 00): no se hizo nada."));
    }
}

} // namespace Modificaciones
