#include "platform/Interfaz.h"
#include "shell/ConstantesInicio.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace ConstantesInicio {

namespace {

QtMessageHandler manejadorQt = nullptr;

// Qt's lines about what the program expects and handles itself: no runtime
// folder (the program's private files fall back to the temporary folder) and
// a display that does not open (the program says so, in its own line).
void SinAvisosEsperados(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    if (tipo == QtWarningMsg || tipo == QtInfoMsg || tipo == QtDebugMsg) {
        for (const char* esperado : {"QStandardPaths: XDG_RUNTIME_DIR not set", "could not connect to display",
                                     "Could not load the Qt platform plugin", "Failed to create wl_display"})
            if (texto.contains(QLatin1String(esperado))) return;
    }
    if (manejadorQt) manejadorQt(tipo, contexto, texto);
    else std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(tipo, contexto, texto)));
}

} // namespace

void CallaAvisosEsperados()
{
    static const bool instalado = (manejadorQt = qInstallMessageHandler(SinAvisosEsperados), true);
    Q_UNUSED(instalado);
}

int Programa(int argc, char** argv)
{
    CallaAvisosEsperados();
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
