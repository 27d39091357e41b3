// QApplication for every test program, so forms and SQL drivers work offscreen.
#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>

#include "shell/ConstantesInicio.h"
#include "support/Soporte.h"

namespace {
struct Aplicacion {
    Aplicacion()
    {
        static int argc = 1;
        static char nombre[] = "rivi12-tests";
        static char* argv[] = {nombre, nullptr};
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's line about a missing runtime folder, which the program drops
        // too, would print on every listing of the tests (ctest's discovery)
        ConstantesInicio::CallaAvisosEsperados();
        app = new QApplication(argc, argv);
    }
    QApplication* app;
};
} // namespace

int main(int argc, char** argv)
{
    // A test program started in the background inherits SIGINT and SIGQUIT
    // ignored, and so would every script it runs: a shell cannot trap a
    // signal ignored at its entry, so the interrupt tests need them back.
    for (const int s : {SIGINT, SIGQUIT}) std::signal(s, SIG_DFL);
    static Aplicacion a;
    Soporte::RegistroDePrueba(Soporte::EsTrabajador(argc, argv));
    int resultado = 0;
    if (Soporte::EjecutarTrabajador(argc, argv, resultado)) return resultado;
    ::testing::InitGoogleTest(&argc, argv);
    resultado = RUN_ALL_TESTS();
    Soporte::BorrarBasesCreadas();
    return resultado;
}
