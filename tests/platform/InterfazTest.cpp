/*
 * Checks the message box layer and the console's password prompt. The box tests compare the
 * default answer of each button style, and run MsgBox in a scripted environment that supplies
 * answers and records the boxes. The password test forks: the child asks on a pseudo-terminal
 * whose master side the parent holds and returns its result through a pipe, while the parent plays
 * the person typing and keeps what the terminal showed.
 */
#include "support/Soporte.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Interfaz;

TEST(Interfaz, DefaultButtonAndAnswers)
{
    struct Caso { int estilo; int esperado; };
    const Caso casos[] = {
        {vbOKOnly, vbOK},
        {vbYesNo, vbYes},
        {vbYesNo | vbDefaultButton2, vbNo},
        {vbYesNoCancel | vbDefaultButton3, vbCancel},
        {vbAbortRetryIgnore | vbDefaultButton2 | vbCritical, vbRetry},
        {vbOKCancel | vbDefaultButton4, vbOK}, // a default past the last button falls back to the first
    };
    for (const auto& c : casos)
        EXPECT_EQ(RespuestaPorDefecto(c.estilo), c.esperado) << c.estilo;
}

TEST(Interfaz, ScriptedPortLogsAndAnswers)
{
    Soporte::EntornoGuionado e;
    e.ui().respuestas = {vbNo};
    EXPECT_EQ(MsgBox(QStringLiteral("¿Seguro?"), vbYesNo | vbQuestion, QStringLiteral("Título")), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Otra"), vbYesNo | vbDefaultButton2), vbNo);
    ASSERT_EQ(e.ui().cajas.size(), 2u);
    EXPECT_EQ(e.ui().cajas[0].titulo, QStringLiteral("Título"));
    // The mask leaves out the button bits, so only the icon part of the recorded style is
    // compared.
    EXPECT_EQ(e.ui().cajas[0].estilo & 0x70, vbQuestion);
}

TEST(Proceso, FatalPathIsInterceptedInTests)
{
    Soporte::EntornoGuionado e;
    EXPECT_THROW(Proceso::Terminar(3), Proceso::FinInterceptado);
}

// Box texts keep CR LF (the one way two line breaks are written); screens and
// terminals show plain line breaks.
TEST(Interfaz, LineBreaksOfBoxTexts)
{
    EXPECT_EQ(Linea(), QStringLiteral("\r\n"));
    EXPECT_EQ(DosLineas(), QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(TextoParaMostrar(QStringLiteral("a") + DosLineas() + QStringLiteral("b\rc\nd")),
              QStringLiteral("a\n\nb\nc\nd"));
}

// The console port asks a password on the process's terminal without echo:
// a child process on a pseudo-terminal of the test's own answers it.
TEST(Interfaz, ConsolePasswordIsReadWithoutEcho)
{
    const int maestro = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(maestro, 0);
    ASSERT_EQ(::grantpt(maestro), 0);
    ASSERT_EQ(::unlockpt(maestro), 0);
    const QByteArray esclavo = ::ptsname(maestro);
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    // Empties the stdio buffers before the fork; the child would otherwise inherit a copy of
    // pending output and could print it twice.
    std::fflush(nullptr);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        ::close(tubo[0]);
        ::setsid();
        // Needs the setsid above: only a session leader without a terminal takes one by opening
        // it. The parent opened the master with O_NOCTTY to keep its own.
        const int t = ::open(esclavo.constData(), O_RDWR);   // becomes the controlling terminal
        if (t < 0) ::_exit(3);
        PuertoConsola consola;
        QString clave;
        const int r = consola.PedirClaveTerminal(QStringLiteral("Clave: "), clave);
        const QByteArray salida = QByteArray::number(r) + ":" + clave.toLocal8Bit();
        if (::write(tubo[1], salida.constData(), static_cast<size_t>(salida.size())) < 0) ::_exit(4);
        ::_exit(0);
    }
    ::close(tubo[1]);
    // Wait for the question, then type the answer.
    QByteArray visto;
    // Gathers terminal output until the question appears; ms bounds each wait for more data, not
    // the whole read.
    auto leer = [&](int ms) {
        pollfd p{maestro, POLLIN, 0};
        while (::poll(&p, 1, ms) > 0) {
            char b[256];
            const ssize_t n = ::read(maestro, b, sizeof b);
            if (n <= 0) break;
            visto.append(b, static_cast<qsizetype>(n));
            if (visto.contains("Clave: ")) break;
        }
    };
    leer(10000);
    ASSERT_TRUE(visto.contains("Clave: ")) << visto.constData();
    ASSERT_EQ(::write(maestro, "secreto\n", 8), 8);
    QByteArray resultado;
    char b[256];
    // The read below ends at end of file, which needs every write end closed: the parent's, closed
    // above, and the child's, closed when it exits.
    ssize_t n;
    while ((n = ::read(tubo[0], b, sizeof b)) > 0) resultado.append(b, static_cast<qsizetype>(n));
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    // Drains what the terminal printed after the answer was typed, because an echo of the password
    // would show up only here.
    pollfd p{maestro, POLLIN, 0};
    while (::poll(&p, 1, 100) > 0) {
        n = ::read(maestro, b, sizeof b);
        if (n <= 0) break;
        visto.append(b, static_cast<qsizetype>(n));
    }
    ::close(tubo[0]);
    ::close(maestro);
    EXPECT_EQ(resultado, QByteArray("1:secreto"));
    EXPECT_FALSE(visto.contains("secreto")) << visto.constData();
}
