#include "platform/Interfaz.h"
#include "shell/ConstantesInicio.h"

#include <QApplication>
#include <QStringList>
#include <optional>

namespace ConstantesInicio {

int Programa(int argc, char** argv)
{
    // Without a display the program still runs: boxes go to the console.
    const bool hayPantalla = !qEnvironmentVariableIsEmpty("DISPLAY")
                             || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                             || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!hayPantalla) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<QApplication> app;
    if (!QCoreApplication::instance()) app.emplace(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rivi12"));
    Interfaz::EstablecerSegunEntorno();

    // The whole command text, as the original received it.
    QStringList partes;
    for (int i = 1; i < argc; ++i) partes << QString::fromLocal8Bit(argv[i]);
    return Main(partes.join(QLatin1Char(' ')));
}

} // namespace ConstantesInicio
