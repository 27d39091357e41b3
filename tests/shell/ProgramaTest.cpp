// The program run as a launcher runs it: a refused or failed start-up ends
// with a non-zero status and never crashes, whatever the files hold.
#include "data/Registry.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "platform/Ansi.h"
#include "support/EmpresaPrueba.h"
#include "support/Rutas.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Soporte::EmpresaPrueba;

struct Corrida {
    bool terminada = false;
    QProcess::ExitStatus estado = QProcess::NormalExit;
    int codigo = -1;
    QString salida;
};

// Runs the program without a display and without a terminal (its own
// session), so nothing can wait for a person.
Corrida Ejecutar(const QString& comando, const QString& carpeta = QString(),
                 const QString& programa = QStringLiteral(RIVI12_PROGRAMA))
{
    QProcess p;
    if (!carpeta.isEmpty()) p.setWorkingDirectory(carpeta);
    auto env = QProcessEnvironment::systemEnvironment();
    // no runtime folder either: Qt's line about it is noise the program silences
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) env.remove(QLatin1String(v));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(programa, {comando});
    Corrida c;
    c.terminada = p.waitForFinished(60000);
    if (!c.terminada) {
        p.kill();
        p.waitForFinished();
    }
    c.estado = p.exitStatus();
    c.codigo = p.exitCode();
    c.salida = QString::fromUtf8(p.readAll());
    return c;
}

RutinasGenerales::RegistroUsuario Usuario(const QString& codigo, const QString& clave)
{
    RutinasGenerales::RegistroUsuario u;
    u.Codigo = codigo;
    u.Nombre = QStringLiteral("Nombre ") + codigo;
    u.Clave = clave;
    u.Nivel = QStringLiteral("5");
    u.Permisos2 = QString(168, Ansi::Caracter(128));
    u.Ajustar();
    return u;
}

#define ESPERA_FIN(c, esperado)                                                                          \
    do {                                                                                                 \
        ASSERT_TRUE((c).terminada) << "the program did not end: " << (c).salida.toStdString();          \
        EXPECT_EQ((c).estado, QProcess::NormalExit) << "crashed: " << (c).salida.toStdString();        \
        EXPECT_EQ((c).codigo, esperado) << (c).salida.toStdString();                                    \
    } while (0)

} // namespace

// A fatal start-up (the settings file names no database that opens) shows its
// box and ends with status 1: the connections are closed before the exit.
TEST(Programa, FailedStartEndsWithStatusOneWithoutCrashing)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    struct Caso {
        const char* nombre;
        QString ini;
    };
    const Caso casos[] = {
        {"vacio", QString()},
        {"basura", QStringLiteral("\x01\x02 no es un ini\n===\n[[[\n")},
        {"sin BASE", QStringLiteral("[DATABASE]\nARCHIVO=Rivi12.db\n")},
        {"BASE desconocida", QStringLiteral("[DATABASE]\nBASE=NINGUNA\nARCHIVO=Rivi12.db\n")},
        {"ARCHIVO carpeta", QStringLiteral("[DATABASE]\nBASE=ACCESS\nARCHIVO=") + e.CarpetaEmpresa() + QLatin1Char('\n')},
        {"ARCHIVO /dev/zero", QStringLiteral("[DATABASE]\nBASE=ACCESS\nARCHIVO=/dev/zero\n")},
        {"ARCHIVO no SQLite", QStringLiteral("[DATABASE]\nBASE=ACCESS\nARCHIVO=Kel2Base.ini\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        e.EscribirIni(c.ini);
        const Corrida r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
        ESPERA_FIN(r, 1);
    }
}

// The settings file or the companies list as a device or a FIFO: refused
// with a message, never read for ever.
TEST(Programa, SpecialFilesAreRefusedAtStart)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    ASSERT_TRUE(QFile::remove(e.RutaIni()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(e.RutaIni()).constData(), 0600), 0);
    Corrida r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
    ESPERA_FIN(r, 1);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("no es un archivo común"))) << r.salida.toStdString();
    ASSERT_TRUE(QFile::remove(e.RutaIni()));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), e.RutaIni()));
    r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
    ESPERA_FIN(r, 1);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("no es un archivo común"))) << r.salida.toStdString();

    const QString lista = e.CarpetaInstalacion() + QStringLiteral("Kel2Emp.dat");
    ASSERT_TRUE(QFile::remove(lista));
    ASSERT_EQ(::mkfifo(QFile::encodeName(lista).constData(), 0600), 0);
    r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
    ESPERA_FIN(r, 2);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("no es un archivo común"))) << r.salida.toStdString();
}

// A start-up that refuses to go on shows no box but says why in one line
// and in its status.
TEST(Programa, RefusedStartEndsWithStatusTwo)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    const struct {
        const char* comando;
        QString dice;
    } casos[] = {
        {"", QStringLiteral("rivi12: la línea de comandos \"\" no da la tarea. Uso: rivi12 \"TAREA/EMPRESA/USUARIO\"")},
        {"00", QStringLiteral("rivi12: la línea de comandos \"00\" no da la empresa, ni el registro (Varios / Empresa). Uso:")},
        {"00/PRUEBA", QStringLiteral("no da el usuario, ni el registro (Varios / Usuario). Uso:")},
        {"00/OTRA/DEMO", QStringLiteral("rivi12: la empresa OTRA no está en el archivo de empresas ") + e.CarpetaInstalacion()
                             + QStringLiteral("Kel2Emp.dat: no se ejecuta la tarea.")},
        {"00/PRUEBA/NADIE", QStringLiteral("rivi12: el usuario NADIE no se encontró en el archivo de usuarios ")
                                + e.CarpetaEmpresa() + QStringLiteral("Kel2Pas.dat (o está bloqueado")},
        // a task the program does not have, or a typo of "00"
        {"0/PRUEBA/DEMO", QStringLiteral("rivi12: la tarea \"0\" no existe en este programa (su única tarea es la 00): no se hizo nada.")},
        {"99/PRUEBA/DEMO", QStringLiteral("rivi12: la tarea \"99\" no existe en este programa")},
        {"000/PRUEBA/DEMO", QStringLiteral("rivi12: la tarea \"000\" no existe en este programa")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        const Corrida r = Ejecutar(QString::fromLatin1(c.comando));
        ESPERA_FIN(r, 2);
        EXPECT_TRUE(r.salida.contains(c.dice)) << r.salida.toStdString();
        EXPECT_EQ(r.salida.count(QLatin1Char('\n')), 1) << r.salida.toStdString();
    }
    // A users file without its security administrator is damaged: no task.
    ASSERT_TRUE(RutinasGenerales::EscribeArchivoUsuarios(
        e.CarpetaEmpresa() + QStringLiteral("Kel2Pas.dat"), RutinasGenerales::CabeceraUsuarios(),
        {Usuario(QStringLiteral("DEMO"), QStringLiteral("Demo1"))}));
    const Corrida r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
    ESPERA_FIN(r, 2);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Archivo de CONTRASEÑAS Dañado"))) << r.salida.toStdString();
}

// A users file in which the user cannot be found ends the run as an unknown
// user does: without a box, with a line and status 2 (the damaged-file box is
// for a file that holds the user but not the security administrator).
TEST(Programa, UnreadableUsersFileEndsSilentlyWithStatusTwo)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    const QString ruta = e.CarpetaEmpresa() + QStringLiteral("Kel2Pas.dat");
    const QByteArray original = Soporte::LeerBytes(ruta);
    ASSERT_GE(original.size(), 7000 * 3);
    const struct {
        const char* nombre;
        QByteArray bytes;   // empty name: the file is removed
    } casos[] = {
        {"falta", QByteArray()},
        {"vacio", QByteArray("")},
        {"cortado", original.left(10000)},
        {"ilegible", QByteArray(original.size(), '\x5a')},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QFile::remove(ruta);
        if (qstrcmp(c.nombre, "falta") != 0) Soporte::EscribirBytes(ruta, c.bytes);
        const Corrida r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
        ESPERA_FIN(r, 2);
        EXPECT_FALSE(r.salida.contains(QStringLiteral("Dañado"))) << r.salida.toStdString();
        EXPECT_FALSE(r.salida.contains(QStringLiteral("->"))) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("rivi12: el usuario DEMO no se encontró en el archivo de usuarios ") + ruta
                                      + (qstrcmp(c.nombre, "falta") == 0 ? QStringLiteral(", que no existe")
                                                                         : QStringLiteral(" (o está bloqueado"))))
            << r.salida.toStdString();
    }
}

// Security on, no display and no terminal: nobody can give the password, so
// the run ends at once with a message.
TEST(Programa, PasswordWithoutDisplayNorTerminalEndsTheRun)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    ASSERT_TRUE(RutinasGenerales::EscribeArchivoUsuarios(
        e.CarpetaEmpresa() + QStringLiteral("Kel2Pas.dat"), RutinasGenerales::CabeceraUsuarios(),
        {Usuario(QStringLiteral("DOROZ"), QStringLiteral("Adm1")), Usuario(QStringLiteral("DEMO"), QStringLiteral("Demo1"))}));
    const Corrida r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
    ESPERA_FIN(r, 2);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("No hay pantalla ni terminal"))) << r.salida.toStdString();
}

// The installation folder comes from the registry value "Directorio": a value
// without its final "/" still finds the companies list, and a list that is
// not there is named by its full path with the value that pointed there. The
// launcher is named by its full path also from a build folder outside the
// sources (a copy of the program there).
TEST(Programa, CompaniesListIsFoundOrNamedWithTheRegistryValue)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    QTemporaryDir otra;
    ASSERT_TRUE(otra.isValid());
    const QString fuera = otra.path() + QStringLiteral("/compilado/rivi12");
    ASSERT_TRUE(QDir().mkpath(otra.path() + QStringLiteral("/compilado")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RIVI12_PROGRAMA), fuera));
    const QString hive = qEnvironmentVariable("RIVI12_REGISTRO_MAQUINA");
    // the demo's launcher by a path that works from any folder
    const QString kComoCorrer = QStringLiteral("La instalación de demostración se corre con `")
                                + QFileInfo(QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12")).canonicalFilePath()
                                + QStringLiteral(" \"00/PRUEBA/DEMO\"`; otra, con la variable RIVI12_REGISTRO_MAQUINA "
                                                 "nombrando su registro de la máquina.");
    struct Caso {
        const char* nombre;
        QString directorio;
        int estado;
        QStringList dice;
        QString programa = QStringLiteral(RIVI12_PROGRAMA);
    };
    const Caso casos[] = {
        {"sin barra final", e.CarpetaInstalacion().chopped(1), 0, {}},
        {"carpeta sin lista", otra.path() + QStringLiteral("/vacia"), 2,
         {otra.path() + QStringLiteral("/vacia/Kel2Emp.dat"), QStringLiteral("\"Directorio\""),
          QStringLiteral("vale \"") + otra.path() + QStringLiteral("/vacia\""), hive, kComoCorrer}},
        {"sin valor", QString(), 2,
         {otra.path() + QStringLiteral("/Kel2Emp.dat"), QStringLiteral("no está definido"), hive, kComoCorrer}},
        {"compilado fuera de las fuentes", QString(), 2, {kComoCorrer}, fuera},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Registry::GrabaValorMaquina(QStringLiteral("Varios"), QStringLiteral("Directorio"), c.directorio);
        const Corrida r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"), otra.path(), c.programa);
        ESPERA_FIN(r, c.estado);
        for (const QString& texto : c.dice) EXPECT_TRUE(r.salida.contains(texto)) << texto.toStdString() << "\n" << r.salida.toStdString();
        if (c.dice.isEmpty()) {
            EXPECT_FALSE(r.salida.contains(QStringLiteral("Kel2Emp.dat"))) << r.salida.toStdString();
        }
    }
}

// Without a display the batch form does not open: the good start says that
// nothing was imported and names the command that runs a lot without one,
// which works as written from a new shell.
TEST(Programa, HeadlessStartSaysNothingWasImported)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    const QString hives = QStringLiteral("RIVI12_REGISTRO_MAQUINA=") + qEnvironmentVariable("RIVI12_REGISTRO_MAQUINA")
                          + QStringLiteral(" RIVI12_REGISTRO_USUARIO=") + qEnvironmentVariable("RIVI12_REGISTRO_USUARIO");
    const QString ejecutor = QFileInfo(QStringLiteral(RIVI12_DEMO_EJECUTAR)).absoluteFilePath();
    const QString inicio = QStringLiteral("rivi12: sin pantalla no se abre el formulario de la tarea 00, donde se escribe el "
                                          "lote: no se importó nada. Un lote se corre sin pantalla con `");
    Corrida r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
    ESPERA_FIN(r, 0);
    EXPECT_TRUE(r.salida.startsWith(inicio)) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.endsWith(QStringLiteral("`.\n"))) << r.salida.toStdString();
    // The runner named is the build's, by whatever path: the build writes it
    // as configured (through any link), the program finds it resolved.
    const QStringList palabras = Soporte::PalabrasShell(r.salida.section(QLatin1Char('`'), 1, 1));
    ASSERT_EQ(palabras.size(), 5) << r.salida.toStdString();
    EXPECT_EQ(palabras.mid(0, 2).join(QLatin1Char(' ')), hives);
    EXPECT_TRUE(Soporte::MismoArchivo(palabras[2], ejecutor)) << palabras[2].toStdString() << " / " << ejecutor.toStdString();
    EXPECT_EQ(palabras.mid(3), (QStringList{QStringLiteral("00/PRUEBA/DEMO"), QStringLiteral("LOTE")}));

    // The command, from a new shell that has none of these variables, runs the lot.
    const QString comando = r.salida.section(QLatin1Char('`'), 1, 1).replace(QStringLiteral("LOTE"), QStringLiteral("1001"));
    QProcess shell;
    QProcessEnvironment nuevo;
    nuevo.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    nuevo.insert(QStringLiteral("HOME"), e.CarpetaInstalacion());
    shell.setProcessEnvironment(nuevo);
    shell.setWorkingDirectory(e.CarpetaInstalacion());
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), comando});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QString dice = QString::fromUtf8(shell.readAll());
    // (this company has no source table: the run reaches the form and stops there)
    EXPECT_TRUE(dice.contains(QStringLiteral("Ejecutar este Proceso"))) << comando.toStdString() << "\n" << dice.toStdString();
    EXPECT_FALSE(dice.contains(QStringLiteral("did not start"))) << comando.toStdString() << "\n" << dice.toStdString();

    // Started by a launcher, it names the launcher.
    qputenv("RIVI12_LANZADOR", "RIVI12_DEMO_DIR=/x scripts/rivi12 --motor mysql");
    r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
    qunsetenv("RIVI12_LANZADOR");
    ESPERA_FIN(r, 0);
    EXPECT_EQ(r.salida, inicio + QStringLiteral("RIVI12_DEMO_DIR=/x scripts/rivi12 --motor mysql --lote LOTE \"00/PRUEBA/DEMO\"`.\n"));
}

// A failed opening is logged with the user of the command line, not the
// connection's built-in one.
TEST(Programa, FailedOpenLogsTheCommandLineUser)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    e.EscribirIni(QStringLiteral("[DATABASE]\nBASE=POSTGRESQL\nSERVER=127.0.0.1:1\nARCHIVO=nada\nUSUARIO=nadie\n"));
    const Corrida r = Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
    ESPERA_FIN(r, 1);
    const QByteArray log = Soporte::LeerBytes(e.CarpetaEmpresa() + QStringLiteral("Rivi12.log"));
    EXPECT_TRUE(log.contains(" Usuario: DEMO ")) << log.toStdString() << r.salida.toStdString();
    EXPECT_FALSE(log.contains("DOVOZ")) << log.toStdString();
}

// A test program lists its tests (ctest's discovery, printed by scripts/test)
// without Qt's line about a missing runtime folder.
TEST(Programa, TestProgramsListTheirTestsWithoutQtNoise)
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_list_tests")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString());
    EXPECT_TRUE(p.readAllStandardOutput().contains("TestProgramsListTheirTestsWithoutQtNoise"));
}
