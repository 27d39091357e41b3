#include "platform/Interfaz.h"
#include "shell/ConstantesInicio.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace ConstantesInicio {

int Programa(int argc, char** argv)
{
    // Without a display the program still runs: boxes go to the console.
    std::optional<QApplication> app;
    if (!QCoreApplication::instance()) {
        const QString nombrada = Interfaz::ElegirPlataforma();
        app.emplace(argc, argv);
        if (Interfaz::PantallaNoAbierta(nombrada))
            std::fprintf(stderr, "rivi12: no se pudo abrir la pantalla (%s); se sigue sin pantalla, con los mensajes en la consola.\n",
                         qUtf8Printable(nombrada));
    }
    QApplication::setApplicationName(QStringLiteral("Rivi12"));
    Interfaz::EstablecerSegunEntorno();

    // The whole command text, as the original received it.
    QStringList partes;
    for (int i = 1; i < argc; ++i) partes << QString::fromLocal8Bit(argv[i]);
    return Main(partes.join(QLatin1Char(' ')));
}

} // namespace ConstantesInicio
