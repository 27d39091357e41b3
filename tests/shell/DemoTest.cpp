// The demo tools as scripts/demo runs them: options, the display check and
// the run without a screen.
#include "Instalacion.h"
#include "data/RutinasBaseDatosClave.h"
#include "platform/AlmacenRegistro.h"
#include "support/EmpresaPrueba.h"
#include "support/Procesos.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <thread>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Soporte::Correr;
using Soporte::Lanzar;
using Soporte::Salida;
using Soporte::Terminar;

// No runtime folder either, as on a server reached without a session.
const QList<QPair<QString, QString>> kSinPantalla = {
    {QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()},
    {QStringLiteral("QT_QPA_PLATFORM"), QString()}, {QStringLiteral("XDG_RUNTIME_DIR"), QString()}};
// A display no server answers on (no X server listens on display 987 here).
const QList<QPair<QString, QString>> kPantallaMuerta = {
    {QStringLiteral("DISPLAY"), QStringLiteral(":987")}, {QStringLiteral("WAYLAND_DISPLAY"), QString()},
    {QStringLiteral("QT_QPA_PLATFORM"), QString()}, {QStringLiteral("XDG_RUNTIME_DIR"), QString()}};

// Qt's own lines about what the program handles itself.
void SinRuidoDeQt(const Salida& s)
{
    for (const char* ruido : {"XDG_RUNTIME_DIR", "Could not load the Qt platform plugin", "could not connect to display"})
        EXPECT_FALSE(s.errores.contains(QLatin1String(ruido))) << s.errores.toStdString();
}

} // namespace

// Options print the usage or are refused; none is ever taken for the folder.
TEST(Demo, OptionsPrintUsageOrAreRefusedAndCreateNothing)
{
    struct Caso {
        QStringList argumentos;
        int codigo;
        const char* mensaje;   // in the standard error; null: the usage on the standard output
    } casos[] = {
        {{QStringLiteral("--help")}, 0, nullptr},
        {{QStringLiteral("-h")}, 0, nullptr},
        {{QStringLiteral("--nueva")}, 2, "--nueva: opción desconocida"},
        {{QStringLiteral("demo"), QStringLiteral("--registro")}, 2, "--registro: opción desconocida"},
        {{QStringLiteral("demo"), QStringLiteral("--empresa")}, 2, "--empresa: falta su valor"},
        {{QStringLiteral("demo"), QStringLiteral("otra")}, 2, "otra: sobra"},
        {{}, 2, "uso: rivi12-demo CARPETA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir dir;
        const Salida s = Correr(QStringLiteral(RIVI12_DEMO), c.argumentos, dir.path());
        ASSERT_TRUE(s.terminada);
        EXPECT_EQ(s.codigo, c.codigo) << s.errores.toStdString();
        if (c.mensaje) EXPECT_TRUE(s.errores.contains(QString::fromUtf8(c.mensaje))) << s.errores.toStdString();
        else EXPECT_TRUE(s.salida.startsWith(QStringLiteral("uso: rivi12-demo CARPETA"))) << s.salida.toStdString();
        EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// The check scripts/demo makes before it chooses the window: a display that
// is named but does not open counts as none.
TEST(Demo, DisplayCheckSaysNoForAMissingOrDeadDisplay)
{
    QTemporaryDir dir;
    for (const auto& variables : {kSinPantalla, kPantallaMuerta}) {
        const Salida s = Correr(QStringLiteral(RIVI12_DEMO_PANTALLA), {}, dir.path(), variables);
        ASSERT_TRUE(s.terminada);
        EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
    }
}

// The program with a display named that does not open goes on without one
// and says so, instead of Qt ending it (status 134).
TEST(Demo, ProgramWithADeadDisplayGoesOnWithoutOne)
{
    QTemporaryDir dir;
    const Salida s = Correr(QStringLiteral(RIVI12_PROGRAMA), {QStringLiteral("00/DEMO/DEMO")}, dir.path(),
                            kPantallaMuerta + QList<QPair<QString, QString>>{
                                {QStringLiteral("RIVI12_REGISTRO_MAQUINA"), dir.filePath(QStringLiteral("maquina.ini"))},
                                {QStringLiteral("RIVI12_REGISTRO_USUARIO"), dir.filePath(QStringLiteral("usuario.ini"))}});
    ASSERT_TRUE(s.terminada);
    EXPECT_LT(s.codigo, 128) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.startsWith(QStringLiteral("rivi12: no se pudo abrir la pantalla (DISPLAY=:987); se sigue sin pantalla")))
        << s.errores.toStdString();
    SinRuidoDeQt(s);
}

// The scrambled password of the settings file: the README's worked example,
// and a password Windows-1252 cannot write refused (PWD would never match).
TEST(Demo, PasswordIsScrambledOrRefused)
{
    struct Caso {
        QByteArray entrada;
        int codigo;
        const char* dice;   // on the standard output with 0, on the standard error otherwise
    } casos[] = {
        {"Secreta1\n", 0, "84047512571900104112500010011903\n"},
        {"Se\xc3\xb1" "al \xe2\x82\xac\n", 0, nullptr},   // "Señal €": both in the code page
        {"Clave \xe2\x9c\x93\n", 2, "the password holds \"\xe2\x9c\x93\", which Windows-1252"},
        {"\xf0\x9f\x94\x91 llave\n", 2, "the password holds \"\xf0\x9f\x94\x91\""},
        {"\n", 2, "no password on standard input"},
    };
    QTemporaryDir dir;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada.toStdString());
        const Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--clave")}, dir.path(), {}, c.entrada);
        ASSERT_TRUE(s.terminada);
        EXPECT_EQ(s.codigo, c.codigo) << s.errores.toStdString();
        if (c.codigo != 0) {
            EXPECT_TRUE(s.errores.contains(QString::fromUtf8(c.dice))) << s.errores.toStdString();
            EXPECT_TRUE(s.salida.isEmpty()) << s.salida.toStdString();
        } else if (c.dice) {
            EXPECT_EQ(s.salida, QString::fromUtf8(c.dice));
        } else {
            EXPECT_EQ(RutinasBaseDatos::CodificaClave(s.salida.trimmed(), false), QString::fromUtf8(c.entrada).trimmed());
        }
    }
}

// The demo company built and lot 1001 run without a screen: the confirmation
// shows the answer the run takes, and the lot's counts follow.
TEST(Demo, HeadlessRunShowsTheAnswerItGives)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    const QString maquina = carpeta + QStringLiteral("/registro/maquina.ini"),
                  usuario = carpeta + QStringLiteral("/registro/usuario.ini");
    const QList<QPair<QString, QString>> variables = kSinPantalla + QList<QPair<QString, QString>>{
        {QStringLiteral("RIVI12_REGISTRO_MAQUINA"), maquina}, {QStringLiteral("RIVI12_REGISTRO_USUARIO"), usuario}};
    Salida s = Correr(QStringLiteral(RIVI12_DEMO),
                      {carpeta, QStringLiteral("--esquema"), fuentes + QStringLiteral("/db"), QStringLiteral("--datos"),
                       fuentes + QStringLiteral("/demo/datos.sql"), QStringLiteral("--datos"),
                       fuentes + QStringLiteral("/demo/lote.sql"), QStringLiteral("--registro-maquina"),
                       maquina, QStringLiteral("--registro-usuario"), usuario, QStringLiteral("--terceros"),
                       fuentes + QStringLiteral("/db/terceros"), QStringLiteral("--datos-terceros"),
                       fuentes + QStringLiteral("/demo/terceros.sql")},
                      dir.path(), variables);
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    // The settings file is the owner's and the group's only.
    EXPECT_EQ(QFileInfo(carpeta + QStringLiteral("/DEMO/Kel2Base.ini")).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup);
    // An earlier run's report: the report grows, and only this run's part is shown.
    Soporte::EscribirBytes(carpeta + QStringLiteral("/DEMO/Lote1001.txt"), "Cantidad de comprobantes guardados: 9999\r\n");
    s = Correr(QStringLiteral(RIVI12_DEMO_EJECUTAR), {QStringLiteral("00/DEMO/DEMO"), QStringLiteral("1001")}, dir.path(),
               variables);
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("Ejecutar este Proceso")));
    EXPECT_TRUE(s.errores.contains(QStringLiteral("(Sí/No -> Sí)"))) << s.errores.toStdString();
    EXPECT_FALSE(s.errores.contains(QStringLiteral("(Sí/No -> No)"))) << s.errores.toStdString();
    SinRuidoDeQt(s);
    EXPECT_TRUE(s.salida.contains(QStringLiteral("Cantidad de comprobantes guardados: 287"))) << s.salida.toStdString();
    EXPECT_FALSE(s.salida.contains(QStringLiteral("9999"))) << s.salida.toStdString();

    // The status tells a script whether the lot ran to its end: a lot number
    // refused and a run cancelled are not 0, and another task code gets the
    // start-up's one line only.
    {
        const QString base = QStringLiteral("demo-estado");
        const auto sql = [&](const QString& sentencia) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), base);
                db.setDatabaseName(carpeta + QStringLiteral("/DEMO/Rivi12.db"));
                EXPECT_TRUE(db.open());
                QSqlQuery q(db);
                EXPECT_TRUE(q.exec(sentencia)) << sentencia.toStdString();
            }
            QSqlDatabase::removeDatabase(base);
        };
        // every voucher's save fails, as on a full disk: the run ends cancelled
        sql(QStringLiteral("CREATE TRIGGER demo_lleno BEFORE INSERT ON CTAPROCOMP BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        struct Caso {
            const char* linea;
            const char* lote;
            int codigo;
            const char* dice;
        } casos[] = {
            {"00/DEMO/DEMO", "abc", 2, "El número de lote debe ser un número entero"},
            {"00/DEMO/DEMO", "LOTE", 2, "El número de lote debe ser un número entero"},
            {"00/DEMO/DEMO", "1002", 1, "** Proceso Cancelado **"},
            {"99/DEMO/DEMO", "1002", 2, "no existe en este programa"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.linea) + " " + c.lote);
            const Salida r = Correr(QStringLiteral(RIVI12_DEMO_EJECUTAR), {QLatin1String(c.linea), QLatin1String(c.lote)}, dir.path(), variables);
            EXPECT_EQ(r.codigo, c.codigo) << r.errores.toStdString();
            EXPECT_TRUE((r.salida + r.errores).contains(QString::fromUtf8(c.dice))) << r.salida.toStdString() << r.errores.toStdString();
            EXPECT_FALSE(r.errores.contains(QStringLiteral("the task did not start"))) << r.errores.toStdString();
        }
        sql(QStringLiteral("DROP TRIGGER demo_lleno"));
    }

    // A run the program's fatal end cuts short (the supplier table is gone, so
    // the first supplier read ends the program) still shows what it wrote.
    {
        const QString nombre = QStringLiteral("demo-sin-proveedores");
        {
            QSqlDatabase base = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            base.setDatabaseName(carpeta + QStringLiteral("/DEMO/Rivi12.db"));
            ASSERT_TRUE(base.open());
            QSqlQuery q(base);
            ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE PROVEEDO")));
        }
        QSqlDatabase::removeDatabase(nombre);
    }
    s = Correr(QStringLiteral(RIVI12_DEMO_EJECUTAR), {QStringLiteral("00/DEMO/DEMO"), QStringLiteral("1002")}, dir.path(),
               variables);
    EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
    const QStringList parte = s.salida.split(QLatin1Char('\n'));
    const auto linea = [&](const QString& inicio) {
        for (const QString& l : parte)
            if (l.startsWith(inicio)) return l;
        return QString();
    };
    const QString cortado = linea(QStringLiteral("Comprobante, Proveedor: 00109 Clase: A Numero: "));
    EXPECT_TRUE(cortado.contains(QStringLiteral(" Error al grabar: ")) && cortado.contains(QStringLiteral("PROVEEDO")))
        << s.salida.toStdString();
    EXPECT_EQ(linea(QStringLiteral("Lote: ")), QStringLiteral("Lote: 1002\r"));
    EXPECT_EQ(linea(QStringLiteral("Cantidad de comprobantes leidos: ")), QStringLiteral("Cantidad de comprobantes leidos: 1\r"));
    EXPECT_TRUE(s.salida.endsWith(QStringLiteral("** Proceso Cancelado **\r\n"))) << s.salida.toStdString();
}

// scripts/demo and scripts/rivi12 never run on another company than the one
// asked for: a folder holding another engine's demo, or a server demo on
// another database, is refused before anything runs, and left as it was.
TEST(Demo, ScriptsRefuseAFolderHoldingAnotherCompany)
{
    QTemporaryDir dir;
    const QString sqlite = dir.filePath(QStringLiteral("sqlite")), servidor = dir.filePath(QStringLiteral("servidor"));
    const auto instalar = [](const QString& carpeta, const QByteArray& ini) {
        QDir().mkpath(carpeta + QStringLiteral("/DEMO"));
        Soporte::EscribirBytes(carpeta + QStringLiteral("/Kel2Emp.dat"), "DEMO," + QFile::encodeName(carpeta) + "/DEMO/\r\n");
        Soporte::EscribirBytes(carpeta + QStringLiteral("/DEMO/Kel2Base.ini"), ini);
    };
    instalar(sqlite, "[DATABASE]\r\nBASE=ACCESS\r\nARCHIVO=Rivi12.db\r\n\r\n[TERCEROS]\r\nARCHIVO=TERC.\r\n");
    instalar(servidor, "[DATABASE]\r\nbase=POSTGRESQL\r\nSERVER=127.0.0.1:5432\r\nARCHIVO=rivi12demo\r\n"
                       "USUARIO=rivi12\r\nPWD=1234\r\n\r\n[TERCEROS]\r\nARCHIVO=terc.\r\n");
    const QString demo = QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), rivi12 = QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12");
    const QString pg = QStringLiteral("postgresql database rivi12demo on 127.0.0.1:5432 as rivi12");
    struct Caso {
        const char* nombre;
        QString script, carpeta;
        QStringList argumentos;
        QStringList dice;
    } casos[] = {
        {"sqlite folder, postgresql asked", demo, sqlite,
         {QStringLiteral("--motor"), QStringLiteral("postgresql"), QStringLiteral("--base"), QStringLiteral("rivi12demo")},
         {sqlite + QStringLiteral(" (RIVI12_DEMO_DIR) holds the demo company on sqlite (") + sqlite
              + QStringLiteral("/DEMO/Rivi12.db), but ") + pg + QStringLiteral(" was asked; nothing was run."),
          QStringLiteral("Unset RIVI12_DEMO_DIR (the postgresql demo then lives in ")}},
        {"sqlite folder, --nueva on mariadb asked", demo, sqlite,
         {QStringLiteral("--nueva"), QStringLiteral("--motor"), QStringLiteral("mariadb")},
         {QStringLiteral("holds the demo company on sqlite"), QStringLiteral("mysql database rivi12demo on 127.0.0.1:3306")}},
        {"server folder, sqlite asked", demo, servidor, {},
         {QStringLiteral("holds the demo company on postgresql: database rivi12demo on 127.0.0.1:5432 as rivi12, but the "
                         "sqlite demo was asked")}},
        {"server folder, another database", demo, servidor,
         {QStringLiteral("--motor"), QStringLiteral("postgresql"), QStringLiteral("--base"), QStringLiteral("otra")},
         {QStringLiteral("but postgresql database otra on 127.0.0.1:5432 as rivi12 was asked"), QStringLiteral("--nueva")}},
        {"server folder, another port", demo, servidor,
         {QStringLiteral("--motor"), QStringLiteral("postgresql"), QStringLiteral("--puerto"), QStringLiteral("5433")},
         {QStringLiteral("on 127.0.0.1:5433 as rivi12 was asked")}},
        {"server options on sqlite", demo, sqlite, {QStringLiteral("--base"), QStringLiteral("otra")},
         {QStringLiteral("--base: only with --motor postgresql or mysql")}},
        {"program: sqlite folder, postgresql asked", rivi12, sqlite,
         {QStringLiteral("--motor"), QStringLiteral("postgresql"), QStringLiteral("00/DEMO/DEMO")},
         {QStringLiteral("holds the demo company on sqlite"), QStringLiteral("but the postgresql demo was asked")}},
        {"program: server folder, sqlite asked", rivi12, servidor, {QStringLiteral("00/DEMO/DEMO")},
         {QStringLiteral("holds the demo company on postgresql"), QStringLiteral("but the sqlite demo was asked")}},
        {"program: --motor without its value", rivi12, sqlite, {QStringLiteral("--motor")},
         {QStringLiteral("--motor needs its value")}},
        {"program: unknown engine", rivi12, sqlite, {QStringLiteral("--motor"), QStringLiteral("oracle"), QStringLiteral("00/DEMO/DEMO")},
         {QStringLiteral("--motor oracle: not sqlite, postgresql or mysql")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QByteArray antes = Soporte::LeerBytes(c.carpeta + QStringLiteral("/DEMO/Kel2Base.ini"));
        const Salida s = Correr(c.script, c.argumentos, dir.path(),
                                kSinPantalla + QList<QPair<QString, QString>>{
                                    {QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1")},
                                    {QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath()},
                                    {QStringLiteral("RIVI12_DEMO_DIR"), c.carpeta},
                                    {QStringLiteral("RIVI12_DEMO_PASSWORD"), QStringLiteral("x")},
                                    {QStringLiteral("RIVI12_REGISTRO_MAQUINA"), QString()},
                                    {QStringLiteral("RIVI12_REGISTRO_USUARIO"), QString()}});
        ASSERT_TRUE(s.terminada);
        EXPECT_EQ(s.codigo, 2) << s.errores.toStdString();
        for (const QString& texto : c.dice) EXPECT_TRUE(s.errores.contains(texto)) << texto.toStdString() << "\n" << s.errores.toStdString();
        EXPECT_FALSE(s.salida.contains(QStringLiteral("creating"))) << s.salida.toStdString();
        EXPECT_EQ(Soporte::LeerBytes(c.carpeta + QStringLiteral("/DEMO/Kel2Base.ini")), antes);
        EXPECT_FALSE(QFileInfo::exists(c.carpeta + QStringLiteral("/registro")));
    }
}

// The scripts find the demo company where the program finds it: a companies
// list in any of the forms the program reads (lone CR line ends, a code in
// lower case between blanks, a folder between blanks without its final "/",
// a folder name in Windows-1252) leads them to the same settings file, here a
// server company's, so asking for the SQLite demo is refused.
TEST(Demo, ScriptsReadTheCompaniesListAsTheProgramDoes)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    ASSERT_TRUE(QDir().mkpath(carpeta + QStringLiteral("/DEMO")));
    // the folder's own DEMO/ is a SQLite company: read there by mistake, the run would go on
    Soporte::EscribirBytes(carpeta + QStringLiteral("/DEMO/Kel2Base.ini"), "[DATABASE]\r\nBASE=ACCESS\r\nARCHIVO=Rivi12.db\r\n");
    // a server company in a folder of a plain name, and in one the list names in Windows-1252, both in the installation
    for (const QString& otra : {QStringLiteral("servidor"), QStringLiteral("a\u00f1o")}) {
        ASSERT_TRUE(QDir().mkpath(carpeta + QLatin1Char('/') + otra + QStringLiteral("/DEMO")));
        Soporte::EscribirBytes(carpeta + QLatin1Char('/') + otra + QStringLiteral("/DEMO/Kel2Base.ini"),
                               "[DATABASE]\r\nBASE=POSTGRESQL\r\nSERVER=127.0.0.1:5432\r\nARCHIVO=rivi12demo\r\nUSUARIO=rivi12\r\n");
    }
    const QByteArray servidor = QFile::encodeName(carpeta) + "/servidor/DEMO";
    const QByteArray ansi = QFile::encodeName(carpeta) + "/a\xf1o/DEMO";
    const struct {
        const char* nombre;
        QByteArray lista;
    } casos[] = {
        {"lone CR line ends", "OTRA,/empresas/otra/\rDEMO," + servidor + "/\rDEMO," + QFile::encodeName(carpeta) + "/DEMO/\r"},
        {"code in lower case, blanks, no final slash", "  demo  ,  " + servidor + "  \r\n"},
        {"Windows-1252 folder", "DEMO," + ansi + "/\r\n"},
        {"LF, last line without its end", "OTRA,/x/\nDemo," + ansi},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Soporte::EscribirBytes(carpeta + QStringLiteral("/Kel2Emp.dat"), c.lista);
        for (const QString& script : {QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12")}) {
            SCOPED_TRACE(script.toStdString());
            const Salida s = Correr(script, script.endsWith(QStringLiteral("rivi12")) ? QStringList{QStringLiteral("00/DEMO/DEMO")} : QStringList{},
                                    dir.path(),
                                    kSinPantalla + QList<QPair<QString, QString>>{
                                        {QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1")},
                                        {QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath()},
                                        {QStringLiteral("RIVI12_DEMO_DIR"), carpeta},
                                        {QStringLiteral("RIVI12_REGISTRO_MAQUINA"), QString()},
                                        {QStringLiteral("RIVI12_REGISTRO_USUARIO"), QString()}});
            ASSERT_TRUE(s.terminada);
            EXPECT_EQ(s.codigo, 2) << s.errores.toStdString();
            EXPECT_TRUE(s.errores.contains(QStringLiteral("holds the demo company on postgresql: database rivi12demo on 127.0.0.1:5432 as rivi12, "
                                                          "but the sqlite demo was asked; nothing was run.")))
                << s.errores.toStdString();
            EXPECT_EQ(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")), c.lista);
        }
    }
}

// Every option of the scripts without its value is refused with the usage
// and status 2, before anything is built or run.
TEST(Demo, ScriptOptionsWithoutTheirValueGiveTheUsage)
{
    QTemporaryDir dir;
    const QString demo = QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), rivi12 = QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12");
    const QString usoDemo = QStringLiteral("scripts/demo [--nueva] [--motor"),
                  usoRivi12 = QStringLiteral("scripts/rivi12 [--motor sqlite|postgresql|mysql] [--lote LOTE]");
    struct Caso {
        QString script;
        QStringList argumentos;
        QString dice, uso;
    } casos[] = {
        {demo, {QStringLiteral("--motor")}, QStringLiteral("--motor needs its value"), usoDemo},
        {demo, {QStringLiteral("--motor"), QStringLiteral("postgresql"), QStringLiteral("--puerto")},
         QStringLiteral("--puerto needs its value"), usoDemo},
        {demo, {QStringLiteral("--base")}, QStringLiteral("--base needs its value"), usoDemo},
        {demo, {QStringLiteral("--servidor"), QString()}, QStringLiteral("--servidor needs its value"), usoDemo},
        {demo, {QStringLiteral("--motor"), QStringLiteral("mysql"), QStringLiteral("--usuario-base"), QStringLiteral("--nueva")},
         QStringLiteral("--usuario-base needs its value"), usoDemo},
        {demo, {QStringLiteral("--lote")}, QStringLiteral("unknown option --lote"), usoDemo},
        {rivi12, {QStringLiteral("--lote")}, QStringLiteral("--lote needs its value"), usoRivi12},
        {rivi12, {QStringLiteral("--motor"), QStringLiteral("mysql"), QStringLiteral("--lote")},
         QStringLiteral("--lote needs its value"), usoRivi12},
        {rivi12, {QStringLiteral("--lote"), QStringLiteral("1001")}, QStringLiteral("--lote runs one command line"), usoRivi12},
        {rivi12, {QStringLiteral("--nueva"), QStringLiteral("00/DEMO/DEMO")}, QStringLiteral("unknown option --nueva"), usoRivi12},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((QFileInfo(c.script).fileName() + QLatin1Char(' ') + c.argumentos.join(QLatin1Char(' '))).toStdString());
        const Salida s = Correr(c.script, c.argumentos, dir.path(),
                                kSinPantalla + QList<QPair<QString, QString>>{
                                    {QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1")},
                                    {QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath()},
                                    {QStringLiteral("RIVI12_DEMO_DIR"), dir.filePath(QStringLiteral("demo"))}});
        ASSERT_TRUE(s.terminada);
        EXPECT_EQ(s.codigo, 2) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(c.dice)) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(c.uso)) << s.errores.toStdString();
        EXPECT_TRUE(s.salida.isEmpty()) << s.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("demo"))));
    }
}

// The list scripts/test prints at the end: each skipped test with the reason
// it gave, and each disabled test with the comment above it in its source.
TEST(Demo, SkipListGivesEachSkippedAndDisabledTestItsReason)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Testing/Temporary")));
    Soporte::EscribirBytes(dir.filePath(QStringLiteral("Testing/Temporary/LastTest.log")),
                           "1/3 Testing: Grupo.Saltada\n1/3 Test: Grupo.Saltada\n[ RUN      ] Grupo.Saltada\n"
                           "../tests/x.cpp:10: Skipped\nthe server is not\nconfigured\n[  SKIPPED ] Grupo.Saltada (0 ms)\n"
                           "2/3 Testing: Grupo.Pasada\n[ RUN      ] Grupo.Pasada\n[       OK ] Grupo.Pasada (0 ms)\n");
    // ctest's list of the tests that did not run, skipped and disabled alike
    Soporte::EscribirBytes(dir.filePath(QStringLiteral("Testing/Temporary/LastTestsDisabled.log")),
                           "1:Grupo.Saltada\n6:AlmacenHives.EscribeClaveMaquina\n");
    const Salida s = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/pruebas-saltadas"), {dir.path()}, dir.path());
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_EQ(s.salida, QStringLiteral("scripts/test: skipped tests and why:\n"
                                       "  AlmacenHives.EscribeClaveMaquina: disabled: Run only by OnlyWorkersTakeExportedHives, "
                                       "as the test program started anew.\n"
                                       "  Grupo.Saltada: the server is not configured\n"));
}

// A relative RIVI12_DEMO_DIR is a folder of the caller's, not of the clone
// the scripts move to: the message names it from where the command ran.
TEST(Demo, ARelativeDemoFolderIsTheCallersFolder)
{
    QTemporaryDir dir;
    for (const char* guion : {"scripts/rivi12", "scripts/demo"}) {
        SCOPED_TRACE(guion);
        const QStringList argumentos = QLatin1String(guion) == QLatin1String("scripts/demo")
                                           ? QStringList{QStringLiteral("--motor"), QStringLiteral("postgresql")}
                                           : QStringList{QStringLiteral("00/DEMO/DEMO")};
        // a server demo asked of a folder holding the SQLite one: refused, naming the folder
        if (QLatin1String(guion) == QLatin1String("scripts/demo")) {
            ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("relativa"))));
            Soporte::EscribirBytes(dir.filePath(QStringLiteral("relativa/Kel2Emp.dat")), "DEMO,");
        }
        const Salida s = Correr(QStringLiteral(RIVI_SOURCE_DIR "/") + QLatin1String(guion), argumentos, dir.path(),
                                kSinPantalla + QList<QPair<QString, QString>>{
                                    {QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1")},
                                    {QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath()},
                                    {QStringLiteral("RIVI12_DEMO_DIR"), QStringLiteral("relativa")}});
        EXPECT_EQ(s.codigo, 2) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QDir(dir.path()).filePath(QStringLiteral("relativa")))) << s.errores.toStdString();
        EXPECT_FALSE(s.errores.contains(QStringLiteral(RIVI_SOURCE_DIR "/relativa"))) << s.errores.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral(RIVI_SOURCE_DIR "/relativa")));
    }
}

namespace {

// rivi12-demo on a SQLite installation folder, run from cwd: the schema of
// db/, the registry files inside the folder, and the options given.
Salida CrearSqlite(const QString& carpeta, const QString& cwd, const QStringList& opciones = {})
{
    return Correr(QStringLiteral(RIVI12_DEMO),
                  QStringList{carpeta, QStringLiteral("--esquema"), QStringLiteral(RIVI_SOURCE_DIR "/db"), QStringLiteral("--registro-maquina"),
                              carpeta + QStringLiteral("/registro/maquina.ini"), QStringLiteral("--registro-usuario"),
                              carpeta + QStringLiteral("/registro/usuario.ini")}
                      + opciones,
                  cwd);
}

// The external database's options, with its data scripts.
QStringList Terceros(const QStringList& datos)
{
    QStringList a = {QStringLiteral("--terceros"), QStringLiteral(RIVI_SOURCE_DIR "/db/terceros")};
    for (const QString& d : datos) a << QStringLiteral("--datos-terceros") << d;
    return a;
}

// One statement on a SQLite file, as another program would write it.
void EnArchivo(const QString& archivo, const QString& sentencia)
{
    const QString nombre = QStringLiteral("demo-archivo");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(archivo);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sentencia)) << sentencia.toStdString();
    }
    QSqlDatabase::removeDatabase(nombre);
}

// Each file of a folder (hidden ones too) with its bytes: a link by its target.
QMap<QString, QByteArray> Contenido(const QString& carpeta)
{
    QMap<QString, QByteArray> c;
    for (const QFileInfo& i : QDir(carpeta).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        c[i.fileName()] = i.isSymLink() ? "-> " + QFile::encodeName(i.symLinkTarget()) : i.isFile() ? Soporte::LeerBytes(i.filePath()) : "<dir>";
    return c;
}

// The printer name a user gave the demo's logical printer "P" in the
// registry hive, in place of the one the build writes.
void ImpresoraDeLaPersona(const QString& hive)
{
    QByteArray bytes = Soporte::LeerBytes(hive);
    ASSERT_TRUE(bytes.contains("\"Nombre\"=\"Rivi12 PDF\"")) << bytes.toStdString();
    Soporte::EscribirBytes(hive, bytes.replace("\"Nombre\"=\"Rivi12 PDF\"", "\"Nombre\"=\"Impresora de Ana\""));
}

} // namespace

// A SQLite build that fails leaves no half-made file: the company's and the
// external database are built beside their places and take them only whole;
// an earlier file stays as it was, and the message says which.
TEST(Demo, AFailedSqliteBuildLeavesNoHalfMadeFile)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    const QString mala = dir.filePath(QStringLiteral("mala.sql"));
    Soporte::EscribirBytes(mala, "INSERT INTO NO_EXISTE VALUES (1);\n");
    const QString base = carpeta + QStringLiteral("/DEMO/Rivi12.db"), terc = carpeta + QStringLiteral("/DEMO/TERC.db");
    const QString datos = fuentes + QStringLiteral("/demo/datos.sql"), datosTerc = fuentes + QStringLiteral("/demo/terceros.sql");
    // what is beside the company's files besides them: nothing
    const auto restos = [&] {
        return QDir(carpeta + QStringLiteral("/DEMO")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    Salida s = CrearSqlite(carpeta, dir.path(), {QStringLiteral("--datos"), datos, QStringLiteral("--datos"), mala});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.errores.contains(QStringLiteral("No se cambió nada: no se creó ninguna empresa.")))
        << s.errores.toStdString();
    // the failing statement by its file and first line, with the engine's reason, in one line
    EXPECT_TRUE(s.errores.contains(mala + QStringLiteral(", \"INSERT INTO NO_EXISTE VALUES (1)\": no such table: NO_EXISTE")))
        << s.errores.toStdString();
    EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(base));
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Rivi12.afipws.db")));
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO"))) << restos().join(QLatin1Char(' ')).toStdString();

    s = CrearSqlite(carpeta, dir.path(), QStringList{QStringLiteral("--datos"), datos} + Terceros({datosTerc}));
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    const QStringList antes = restos();
    const QByteArray bytes = Soporte::LeerBytes(base), bytesTerc = Soporte::LeerBytes(terc);
    ASSERT_GT(bytes.size(), 100000);
    ASSERT_GT(bytesTerc.size(), 10000);

    s = CrearSqlite(carpeta, dir.path(), QStringList{QStringLiteral("--datos"), datos, QStringLiteral("--datos"), mala} + Terceros({datosTerc}));
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.errores.contains(QStringLiteral("No se cambió nada: la empresa DEMO que había en ") + carpeta + QStringLiteral("/DEMO/ quedó como estaba.")))
        << s.errores.toStdString();
    EXPECT_EQ(Soporte::LeerBytes(base), bytes);
    // the external database's scripts fail: the company file, built already, does not take its place either
    s = CrearSqlite(carpeta, dir.path(), QStringList{QStringLiteral("--datos"), datos} + Terceros({mala}));
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.errores.contains(QStringLiteral("No se cambió nada: la empresa DEMO que había en ") + carpeta + QStringLiteral("/DEMO/ quedó como estaba.")))
        << s.errores.toStdString();
    EXPECT_EQ(Soporte::LeerBytes(base), bytes);
    EXPECT_EQ(Soporte::LeerBytes(terc), bytesTerc);
    EXPECT_EQ(restos(), antes);
}

// A company file that cannot take its place (a folder there) is found
// before anything is put: the files there stay, the old file's log too.
TEST(Demo, AFileThatCannotTakeItsPlaceLeavesTheOldOnes)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), empresa = carpeta + QStringLiteral("/DEMO/");
    // a folder in the company file's place: the rename fails after the log file's
    ASSERT_TRUE(QDir().mkpath(empresa + QStringLiteral("Rivi12.db/ocupado")));
    Soporte::EscribirBytes(empresa + QStringLiteral("Rivi12.db-wal"), "registro viejo");
    Soporte::EscribirBytes(empresa + QStringLiteral("Rivi12.afipws.db"), "bitacora vieja");
    const Salida s = CrearSqlite(carpeta, dir.path());
    EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("allí hay una carpeta. No se cambió nada"))) << s.errores.toStdString();
    EXPECT_EQ(Soporte::LeerBytes(empresa + QStringLiteral("Rivi12.db-wal")), QByteArray("registro viejo"));
    EXPECT_EQ(Soporte::LeerBytes(empresa + QStringLiteral("Rivi12.afipws.db")), QByteArray("bitacora vieja"));
    // and the settings and companies files it had written go again
    EXPECT_FALSE(QFileInfo::exists(empresa + QStringLiteral("Kel2Base.ini")));
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/Kel2Emp.dat")));
}

// The companies list of the installation folder gets the company's line in
// place of its earlier one, and another company's line stays.
TEST(Demo, ABuildKeepsTheOtherCompaniesInTheList)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QString lista = carpeta + QStringLiteral("/Kel2Emp.dat");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    Soporte::EscribirBytes(lista, "OTRA,/empresas/otra/\r\ndemo,/vieja/\r\n");
    const Salida s = CrearSqlite(carpeta, dir.path());
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_EQ(Soporte::LeerBytes(lista).toStdString(), ("OTRA,/empresas/otra/\r\nDEMO," + carpeta + "/DEMO/\r\n").toStdString());
}

// A hive the environment names is another installation's: scripts/demo
// builds and runs the demo on the demo folder's own hives, and a build that
// fails leaves that hive alone too. It stays byte for byte, and the other
// installation's program still finds its company.
TEST(Demo, AHiveTheEnvironmentNamesIsLeftAlone)
{
    // the other installation: its company in this test program's hives
    Soporte::EmpresaPrueba otra;
    ASSERT_TRUE(otra.Valida()) << otra.Error().toStdString();
    const QString maquina = qEnvironmentVariable("RIVI12_REGISTRO_MAQUINA"), usuario = qEnvironmentVariable("RIVI12_REGISTRO_USUARIO");
    ASSERT_TRUE(QFileInfo(maquina).isFile());
    const QByteArray antesMaquina = Soporte::LeerBytes(maquina), antesUsuario = Soporte::LeerBytes(usuario);
    const bool habiaUsuario = QFileInfo::exists(usuario);
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), empresa = carpeta + QStringLiteral("/DEMO");
    const QList<QPair<QString, QString>> hives = {{QStringLiteral("RIVI12_REGISTRO_MAQUINA"), maquina},
                                                  {QStringLiteral("RIVI12_REGISTRO_USUARIO"), usuario}};
    const auto demo = [&](const QStringList& argumentos) {
        return Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), argumentos, dir.path(),
                      kSinPantalla + hives + QList<QPair<QString, QString>>{
                          {QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1")},
                          {QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath()},
                          {QStringLiteral("RIVI12_DEMO_DIR"), carpeta}});
    };
    const auto sinCambios = [&] {
        EXPECT_EQ(Soporte::LeerBytes(maquina), antesMaquina);
        EXPECT_EQ(Soporte::LeerBytes(usuario), antesUsuario);
        EXPECT_EQ(QFileInfo::exists(usuario), habiaUsuario);
    };

    Salida s = demo({});
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.salida.contains(QStringLiteral("Cantidad de comprobantes guardados: 287"))) << s.salida.toStdString();
    sinCambios();
    // the demo's own hive names the demo folder
    EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/registro/maquina.ini")).contains(QFile::encodeName(carpeta) + "/\""));

    // a build again that fails after the registry step (TERC.db cannot take its place)
    ASSERT_TRUE(QFile::remove(empresa + QStringLiteral("/TERC.db")));
    ASSERT_TRUE(QDir().mkpath(empresa + QStringLiteral("/TERC.db/ocupado")));
    s = demo({QStringLiteral("--nueva")});
    EXPECT_NE(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("No se puede poner ") + empresa + QStringLiteral("/TERC.db en su lugar")))
        << s.errores.toStdString();
    sinCambios();

    // the other installation's program finds its company there
    s = Correr(QStringLiteral(RIVI12_PROGRAMA), {QStringLiteral("00/PRUEBA/DEMO")}, dir.path(), kSinPantalla + hives);
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE((s.salida + s.errores).contains(QStringLiteral("no se importó nada"))) << (s.salida + s.errores).toStdString();
    EXPECT_FALSE((s.salida + s.errores).contains(QStringLiteral("no está en el archivo de empresas"))) << (s.salida + s.errores).toStdString();
}

// The builder reads each registry hive once, however long a value it holds:
// its own writes are not read again, nor their lines analysed.
TEST(Demo, ABuildReadsItsHiveOnce)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), hive = carpeta + QStringLiteral("/registro/maquina.ini");
    ASSERT_TRUE(QDir().mkpath(carpeta + QStringLiteral("/registro")));
    const QByteArray texto = "[SOFTWARE\\Otro programa]\r\n\"Largo\"=\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"\r\n";
    Soporte::EscribirBytes(hive, texto);
    Instalacion::Opciones o;
    o.CarpetaInstalacion = carpeta;
    const long hives = AlmacenRegistro::HivesAnalizados();
    const qint64 bytes = AlmacenRegistro::BytesAnalizados();
    QString error;
    const bool creada = Instalacion::Crear(o, &error);
    Soporte::RegistroDePrueba();
    ASSERT_TRUE(creada) << error.toStdString();
    EXPECT_EQ(AlmacenRegistro::HivesAnalizados() - hives, 1);
    EXPECT_LE(AlmacenRegistro::BytesAnalizados() - bytes, texto.size());
    const QByteArray ahora = Soporte::LeerBytes(hive);
    EXPECT_TRUE(ahora.startsWith(texto));
    EXPECT_TRUE(ahora.contains("\"Nombre\"=\"Rivi12 PDF\"")) << ahora.right(2000).toStdString();
}

// A first scripts/demo whose external database cannot be made leaves no
// companies list behind: the next run builds the demo again, rather than
// running its lot on a company without the external tables. A --nueva whose
// external database cannot be made leaves the earlier company as it was.
TEST(Demo, ADemoWithoutItsExternalDatabaseLeavesNoCompanyChanged)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), empresa = carpeta + QStringLiteral("/DEMO");
    const auto demo = [&](const QStringList& argumentos) {
        return Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), argumentos, dir.path(),
                      kSinPantalla + QList<QPair<QString, QString>>{
                          {QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1")},
                          {QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath()},
                          {QStringLiteral("RIVI12_DEMO_DIR"), carpeta}});
    };
    // a folder in TERC.db's place: the external database cannot take it
    ASSERT_TRUE(QDir().mkpath(empresa + QStringLiteral("/TERC.db/ocupado")));
    Salida s = demo({});
    EXPECT_NE(s.codigo, 0) << s.errores.toStdString();
    EXPECT_FALSE(s.salida.contains(QStringLiteral("Proceso"))) << s.salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/Kel2Emp.dat"))) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("No se puede poner ") + empresa + QStringLiteral("/TERC.db en su lugar")))
        << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("No se cambió nada: no se creó ninguna empresa."))) << s.errores.toStdString();

    // the demo there, with data of its own; then its TERC.db is a folder again
    ASSERT_TRUE(QDir(empresa).removeRecursively());
    ASSERT_EQ(CrearSqlite(carpeta, dir.path(), Terceros({QStringLiteral(RIVI_SOURCE_DIR "/demo/terceros.sql")})).codigo, 0);
    EnArchivo(empresa + QStringLiteral("/Rivi12.db"), QStringLiteral("INSERT INTO TABLAS (CLAVE) VALUES ('VIEJA')"));
    ASSERT_TRUE(QFile::remove(empresa + QStringLiteral("/TERC.db")));
    ASSERT_TRUE(QDir().mkpath(empresa + QStringLiteral("/TERC.db/ocupado")));
    const auto antes = Contenido(empresa), antesInstalacion = Contenido(carpeta);
    s = demo({QStringLiteral("--nueva")});
    EXPECT_NE(s.codigo, 0) << s.errores.toStdString();
    EXPECT_FALSE(s.salida.contains(QStringLiteral("Proceso"))) << s.salida.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("No se cambió nada: la empresa DEMO que había en ") + empresa + QStringLiteral("/ quedó como estaba."))) << s.errores.toStdString();
    EXPECT_EQ(Contenido(empresa), antes);
    EXPECT_EQ(Contenido(carpeta), antesInstalacion);
}

namespace {

// scripts/demo on the demo folder carpeta without a display, on the build
// under test, with the variables given.
QList<QPair<QString, QString>> VariablesDemo(const QString& carpeta, const QList<QPair<QString, QString>>& mas = {})
{
    return Soporte::VariablesDemo(QStringLiteral(RIVI12_PROGRAMA), carpeta, mas);
}

Salida DemoEn(const QString& carpeta, const QString& cwd, const QStringList& argumentos, const QList<QPair<QString, QString>>& mas = {})
{
    return Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), argumentos, cwd, VariablesDemo(carpeta, mas));
}

// The demo company as scripts/demo builds it (its data, its lot, its
// external database), its lot not run.
Salida CrearDemoSqlite(const QString& carpeta, const QString& cwd)
{
    return CrearSqlite(carpeta, cwd,
                       QStringList{QStringLiteral("--datos"), QStringLiteral(RIVI_SOURCE_DIR "/demo/datos.sql"), QStringLiteral("--datos"),
                                   QStringLiteral(RIVI_SOURCE_DIR "/demo/lote.sql")}
                           + Terceros({QStringLiteral(RIVI_SOURCE_DIR "/demo/terceros.sql")}));
}

// The builder's test hook: signal senal to its process group once the step is done.
using Soporte::SenalTras;

// The steps of a build before its record, after which a test stops it, in
// order (from the record on a build goes in forward: DemoPuestaTest).
const char* const kPasos[] = {"obra", "archivos", "registro", "lista"};

} // namespace

// Two builds on one folder: the second, by scripts/demo or by the builder,
// is refused in one line while the first holds the folder, and writes
// nothing; the first ends whole, its lot run.
TEST(Demo, ASecondBuildOnTheFolderIsRefusedAndWritesNothing)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    QProcess primera;
    // the first stops itself once the companies list is written
    Lanzar(primera, QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), {}, dir.path(), VariablesDemo(carpeta, {SenalTras("lista", SIGSTOP)}));
    ASSERT_TRUE(Soporte::Detenido(primera.processId()));
    const auto antes = Soporte::Arbol(carpeta);
    const Salida demo = DemoEn(carpeta, dir.path(), {}), constructor = CrearSqlite(carpeta, dir.path());
    for (const Salida* s : {&demo, &constructor}) {
        EXPECT_NE(s->codigo, 0) << s->errores.toStdString();
        EXPECT_TRUE(s->errores.contains(QStringLiteral("Otra creación de la empresa trabaja en ") + carpeta + QLatin1Char('/')))
            << s->errores.toStdString();
        EXPECT_TRUE(s->errores.contains(QStringLiteral("no se escribió nada"))) << s->errores.toStdString();
        EXPECT_EQ(s->errores.trimmed().count(QLatin1Char('\n')), 0) << s->errores.toStdString();
    }
    EXPECT_FALSE(demo.salida.contains(QStringLiteral("Proceso"))) << demo.salida.toStdString();
    EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
    ::kill(-pid_t(primera.processId()), SIGCONT);
    const Salida s = Terminar(primera);
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.salida.contains(QStringLiteral("Cantidad de comprobantes guardados: 287"))) << s.salida.toStdString();
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// SIGINT, SIGTERM or SIGHUP after any step of a build again (the databases
// built aside, the settings file, the registry, the companies list, the
// databases in place) puts everything back as it was, the printer name the
// person gave included; scripts/demo then ends as an interrupted command,
// the lot not run. A first build so stopped leaves no folder.
TEST(Demo, ASignalAfterAnyStepLeavesEverythingAsItWas)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(DemoEn(carpeta, dir.path(), {}).codigo, 0);
    ImpresoraDeLaPersona(carpeta + QStringLiteral("/registro/maquina.ini"));
    const auto antes = Soporte::Arbol(carpeta);
    struct Caso {
        const char* paso;
        int senal;
    };
    QList<Caso> casos;
    for (const char* paso : kPasos)
        for (int senal : {SIGINT, SIGTERM}) casos.append({paso, senal});
    casos.append({"registro", SIGHUP});
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.paso) + " " + std::to_string(c.senal));
        const Salida s = DemoEn(carpeta, dir.path(), {QStringLiteral("--nueva")}, {SenalTras(c.paso, c.senal)});
        EXPECT_EQ(s.codigo, 128 + c.senal) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("La creación se interrumpió"))) << s.errores.toStdString();
        EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
        EXPECT_FALSE(s.salida.contains(QStringLiteral("Proceso"))) << s.salida.toStdString();
        EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
    }
    const QString primera = dir.filePath(QStringLiteral("primera"));
    const Salida s = DemoEn(primera, dir.path(), {}, {SenalTras("lista", SIGINT)});
    EXPECT_EQ(s.codigo, 128 + SIGINT) << s.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(primera));
}

// A Ctrl-C as scripts/demo's builder starts (before the build's own
// handlers stand; a background command of a script would ignore it) stops
// the build before it writes anything; one after the build ended leaves the
// company whole, said so, the lot not run. Either way the script ends as an
// interrupted command.
TEST(Demo, AnInterruptAtTheBuildersStartOrEndIsHeardAndSaid)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    Salida s = DemoEn(carpeta, dir.path(), {}, {SenalTras("inicio", SIGINT)});
    EXPECT_EQ(s.codigo, 128 + SIGINT) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("La creación se interrumpió (SIGINT) antes de empezar: no se escribió nada."))) << s.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/Kel2Emp.dat")));
    EXPECT_FALSE(s.salida.contains(QStringLiteral("Proceso"))) << s.salida.toStdString();
    s = DemoEn(carpeta, dir.path(), {}, {SenalTras("creada", SIGINT)});
    EXPECT_EQ(s.codigo, 128 + SIGINT) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("quedó creada completa"))) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("SIGINT after the demo company was built whole in "))) << s.errores.toStdString();
    EXPECT_FALSE(s.salida.contains(QStringLiteral("Proceso"))) << s.salida.toStdString();
    EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// A SQLite company of one table of db/: enough where the files, not the
// company, are looked at.
using Soporte::CompaniaPequena;

// A registry write that fails (a hive on a full disk, a hive whose lock
// cannot be taken) is the builder's one line, never the store's boxes, and
// leaves nothing.
TEST(Demo, ARegistryWriteThatFailsIsOneLine)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).exists()) GTEST_SKIP() << "no /dev/full";
    struct Caso {
        const char* nombre;
        const char* lugar;   // under registro/
        bool enlace;         // a link to a full disk; else a folder
    } casos[] = {{"a full disk", "maquina.ini", true}, {"a lock that cannot be taken", "maquina.ini.lock", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        const QString carpeta = dir.filePath(QStringLiteral("demo")), ruta = carpeta + QStringLiteral("/registro/") + QLatin1String(c.lugar);
        ASSERT_TRUE(QDir().mkpath(carpeta + QStringLiteral("/registro")));
        if (c.enlace) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), ruta));
        } else {
            ASSERT_TRUE(QDir().mkpath(ruta));
        }
        const auto antes = Soporte::Arbol(carpeta);
        const Salida s = CrearSqlite(carpeta, dir.path());
        EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("No se puede escribir el registro"))) << s.errores.toStdString();
        EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
        EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
    }
}

// Another run of the same lot writes into the same report while this one
// runs: each run shows only the lines it wrote.
TEST(Demo, ARunShowsOnlyTheReportLinesItWrote)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), informe = carpeta + QStringLiteral("/DEMO/Lote1001.txt");
    ASSERT_EQ(CrearDemoSqlite(carpeta, dir.path()).codigo, 0);
    // the other run: a line now and then, for as long as this one lasts
    std::atomic<bool> fin = false;
    std::atomic<int> escritas = 0;
    std::thread otra([&] {
        while (!fin) {
            QFile f(informe);
            if (f.open(QIODevice::Append)) f.write(QStringLiteral("Otra corrida, línea %1\r\n").arg(++escritas).toLatin1());
            f.close();
            QThread::msleep(5);
        }
    });
    const Salida s = Correr(QStringLiteral(RIVI12_DEMO_EJECUTAR), {QStringLiteral("00/DEMO/DEMO"), QStringLiteral("1001")}, dir.path(),
                            {{QStringLiteral("RIVI12_REGISTRO_MAQUINA"), carpeta + QStringLiteral("/registro/maquina.ini")},
                             {QStringLiteral("RIVI12_REGISTRO_USUARIO"), carpeta + QStringLiteral("/registro/usuario.ini")}});
    fin = true;
    otra.join();
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    ASSERT_GT(escritas, 10);
    EXPECT_TRUE(s.salida.contains(QStringLiteral("Cantidad de comprobantes guardados: 287"))) << s.salida.toStdString();
    EXPECT_FALSE(s.salida.contains(QStringLiteral("Otra corrida"))) << s.salida.toStdString();
    EXPECT_TRUE(Soporte::LeerBytes(informe).contains("Otra corrida"));
}

// scripts/test finds the system's tools (runuser, mariadbd) whatever the
// PATH, and whatever step of a server's set-up fails, the folders it made go.
TEST(Demo, TestScriptFindsItsToolsAndRemovesItsFolders)
{
    if (::geteuid() != 0) GTEST_SKIP() << "scripts/test starts its servers only as root";
    QTemporaryDir dir;
    const QString carpetas = dir.filePath(QStringLiteral("carpetas")), construccion = dir.filePath(QStringLiteral("build")),
                  falsos = dir.filePath(QStringLiteral("falsos"));
    ASSERT_TRUE(QDir().mkpath(carpetas) && QDir().mkpath(construccion) && QDir().mkpath(falsos));
    // the servers' users reach their folders
    for (const QString& c : {dir.path(), carpetas})
        QFile::setPermissions(c, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                     | QFileDevice::ExeOther | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    // a build folder without tests: ctest runs none
    Soporte::EscribirBytes(construccion + QStringLiteral("/CTestTestfile.cmake"), "");
    // a runuser that fails, found first
    Soporte::EscribirBytes(falsos + QStringLiteral("/runuser"), "#!/bin/sh\necho 'runuser: falla de prueba' >&2\nexit 1\n");
    QFile::setPermissions(falsos + QStringLiteral("/runuser"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QList<QPair<QString, QString>> variables = {
        {QStringLiteral("RIVI12_TEST_SIN_CONSTRUIR"), QStringLiteral("1")}, {QStringLiteral("BUILD_DIR"), construccion},
        {QStringLiteral("RIVI12_TEST_CARPETAS"), carpetas}, {QStringLiteral("RIVI12_TEST_PG"), QString()},
        {QStringLiteral("RIVI12_TEST_MYSQL"), QString()}, {QStringLiteral("RIVI12_TEST_MYSQL_ROT"), QString()}};
    const QString guion = QStringLiteral(RIVI_SOURCE_DIR "/scripts/test");
    struct Caso {
        const char* nombre;
        QString path;
        int codigo;
        const char* dice;
    } casos[] = {
        {"a failing step", falsos + QStringLiteral(":/usr/bin:/bin"), 1, "PostgreSQL's initdb failed (status 1)"},
        {"a PATH without the system folders", QStringLiteral("/usr/bin:/bin"), 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const Salida s = Correr(guion, {}, dir.path(), variables + QList<QPair<QString, QString>>{{QStringLiteral("PATH"), c.path}});
        EXPECT_EQ(s.codigo, c.codigo) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QLatin1String(c.dice))) << s.errores.toStdString();
        for (const char* no : {"no PostgreSQL server started", "no MariaDB server started", "did not start"}) {
            if (c.codigo == 0) {
                EXPECT_FALSE(s.errores.contains(QLatin1String(no))) << s.errores.toStdString();
            }
        }
        EXPECT_EQ(QDir(carpetas).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

namespace {

// Writes a record by hand in carpeta: the header, its lines as given, each
// ended, and the end line; torn, the bytes as given alone.
void Registro(const QString& carpeta, const QStringList& lineas, const QByteArray& roto = {})
{
    QByteArray t = "rivi12-demo puesta 1\n";
    for (const QString& l : lineas) t += l.toUtf8() + '\n';
    Soporte::EscribirBytes(carpeta + QStringLiteral("/.rivi12-demo.puesta"), roto.isEmpty() ? t + "fin\n" : t + roto);
}

// A folder outside the installation, with a folder and a file in it, that no replay may touch.
QString Victima(const QTemporaryDir& dir)
{
    const QString victima = dir.filePath(QStringLiteral("victima"));
    QDir().mkpath(victima + QStringLiteral("/sub"));
    Soporte::EscribirBytes(victima + QStringLiteral("/archivo"), "ajeno");
    return victima;
}

} // namespace

// A first build killed once the companies list was written, its folder then
// moved aside and a whole company built at the old name: the moved folder's
// replay, by the builder run from another folder, by scripts/demo and by
// scripts/rivi12, touches only the moved folder; the new company stays byte
// for byte. The killed build was given a relative folder.
TEST(Demo, AMovedFolderIsReplayedInsideItselfOnly)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("x")), movida = dir.filePath(QStringLiteral("x_vieja"));
    const QString otra = dir.filePath(QStringLiteral("otra"));
    ASSERT_TRUE(QDir().mkpath(otra));
    for (int forma = 0; forma < 3; ++forma) {
        SCOPED_TRACE(forma);
        QDir(carpeta).removeRecursively();
        QDir(movida).removeRecursively();
        const Salida k = Correr(QStringLiteral(RIVI12_DEMO),
                                {QStringLiteral("x"), QStringLiteral("--esquema"), QStringLiteral(RIVI_SOURCE_DIR "/db"), QStringLiteral("--registro-maquina"),
                                 QStringLiteral("x/registro/maquina.ini"), QStringLiteral("--registro-usuario"), QStringLiteral("x/registro/usuario.ini")},
                                dir.path(), {SenalTras("lista", SIGKILL)});
        ASSERT_EQ(k.codigo, 128) << k.errores.toStdString();
        ASSERT_TRUE(QDir().rename(carpeta, movida));
        ASSERT_EQ(CrearDemoSqlite(carpeta, dir.path()).codigo, 0);
        const auto antes = Soporte::Arbol(carpeta);
        const Salida s = forma == 0 ? Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), movida}, otra)
                         : forma == 1 ? DemoEn(movida, otra, {})
                                      : Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12"),
                                               {QStringLiteral("--lote"), QStringLiteral("1001"), QStringLiteral("00/DEMO/DEMO")}, otra,
                                               VariablesDemo(movida));
        EXPECT_TRUE(s.errores.contains(QStringLiteral("Una creación anterior en ") + movida + QStringLiteral("/ no terminó")))
            << s.errores.toStdString();
        EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
        EXPECT_EQ(Soporte::RestosDeCreacion(movida), QStringList());
    }
}

// A record that is not whole (its end line missing, its last line cut
// short) or that names what lies outside its folder (a path with "..", an
// absolute one, a company folder outside holding a record of its own, a
// source in no run's folder) is never acted on: the start ends 1 in one
// line saying so, nothing inside or outside the folder changes, and the
// record stays.
TEST(Demo, ARecordNotWholeOrNamingWhatIsOutsideTouchesNothing)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), victima = Victima(dir);
    const QStringList argumentos = CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path()).codigo, 0);
    // a run's folder with a file ready to be put, in the folder and in the one outside
    const QString obra = QStringLiteral(".rivi12-demo.obra-0123456789ab");
    ASSERT_TRUE(QDir().mkpath(carpeta + QLatin1Char('/') + obra));
    Soporte::EscribirBytes(carpeta + QLatin1Char('/') + obra + QStringLiteral("/archivo"), "nuevo");
    ASSERT_TRUE(QDir().mkpath(victima + QLatin1Char('/') + obra));
    Soporte::EscribirBytes(victima + QLatin1Char('/') + obra + QStringLiteral("/archivo"), "nuevo");
    Registro(victima, {QStringLiteral("poner\t") + obra + QStringLiteral("/archivo\tarchivo")});
    const struct {
        const char* nombre;
        QStringList lineas;
        QByteArray roto;
    } casos[] = {
        {"its end line missing", {QStringLiteral("poner\t") + obra + QStringLiteral("/archivo\tarchivo")}, "empresa\tDEMO\n"},
        {"its last line cut short", {}, "poner\t" + QFile::encodeName(obra) + "/archivo\tarch"},
        {"a path with ..", {QStringLiteral("poner\t") + obra + QStringLiteral("/archivo\t../victima/archivo")}, {}},
        {"an absolute path", {QStringLiteral("poner\t") + obra + QStringLiteral("/archivo\t") + victima + QStringLiteral("/archivo")}, {}},
        {"a company folder outside", {QStringLiteral("empresa\t../victima")}, {}},
        {"a source in no run's folder", {QStringLiteral("poner\tDEMO/Kel2Base.ini\tKel2Emp.dat")}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Registro(carpeta, c.lineas, c.roto);
        const auto antes = Soporte::Arbol(carpeta), antesFuera = Soporte::Arbol(victima);
        const Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, dir.path());
        EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
        EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("no es un registro de puesta en su lugar que pueda leerse entero"))) << s.errores.toStdString();
        QStringList cambios = Soporte::Cambios(antes, Soporte::Arbol(carpeta));
        cambios.removeIf([](const QString& x) { return x.contains(QStringLiteral(".rivi12-demo.cerrojo")); });
        EXPECT_EQ(cambios, QStringList());
        EXPECT_EQ(Soporte::Cambios(antesFuera, Soporte::Arbol(victima)), QStringList());
    }
}

// A second company added to an installation, stopped by a signal or killed
// after any step: the companies list, the first company's files and the
// hives stay byte for byte (after the next start, when killed), and the
// second company's folder goes.
TEST(Demo, ASecondCompanyStoppedAtAnyStepLeavesTheInstallationAsItWas)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path()).codigo, 0);
    ImpresoraDeLaPersona(carpeta + QStringLiteral("/registro/maquina.ini"));
    const auto antes = Soporte::Arbol(carpeta);
    for (const char* paso : kPasos)
        for (int senal : {SIGINT, SIGKILL}) {
            SCOPED_TRACE(std::string(paso) + " " + std::to_string(senal));
            const Salida s = Correr(QStringLiteral(RIVI12_DEMO), argumentos + QStringList{QStringLiteral("--empresa"), QStringLiteral("OTRA")},
                                    dir.path(), {SenalTras(paso, senal)});
            EXPECT_EQ(s.codigo, 128) << s.errores.toStdString();
            if (senal == SIGKILL) {
                const Salida r = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, dir.path());
                EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
            }
            EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
        }
}

// A build held once it took its lock, before it made its folder: the lock
// is beside the folder, another run is refused and makes nothing, and a
// company put in the folder meanwhile by other means is never removed by
// the held build when it is stopped: it did not make that folder.
TEST(Demo, AFolderTheRunDidNotMakeUnderItsLockIsNeverRemoved)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), modelo = dir.filePath(QStringLiteral("modelo"));
    const QStringList argumentos = CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    QStringList enModelo = argumentos;
    for (QString& a : enModelo) a.replace(carpeta, modelo);
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), enModelo, dir.path()).codigo, 0);
    QProcess p;
    Lanzar(p, QStringLiteral(RIVI12_DEMO), argumentos, dir.path(), {SenalTras("cerrojo", SIGSTOP)});
    ASSERT_TRUE(Soporte::Detenido(p.processId()));
    EXPECT_FALSE(QFileInfo::exists(carpeta));
    const Salida otra = Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path());
    EXPECT_NE(otra.codigo, 0);
    EXPECT_TRUE(otra.errores.contains(QStringLiteral("Otra creación de la empresa trabaja en "))) << otra.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta));
    // another company takes the folder's name meanwhile; the held build then goes on and is stopped
    ASSERT_TRUE(QDir().rename(modelo, carpeta));
    const auto antes = Soporte::Arbol(carpeta);
    ::kill(-pid_t(p.processId()), SIGINT);
    ::kill(-pid_t(p.processId()), SIGCONT);
    const Salida s = Terminar(p);
    EXPECT_EQ(s.codigo, 128) << s.errores.toStdString();
    EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// A build held after its list step, and a replay or a build reaching the
// same folder through a link to it: one build at a time per folder, however
// it is named, so the second is refused and touches nothing.
TEST(Demo, AFolderReachedThroughALinkIsStillHeldByItsBuild)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), enlace = dir.filePath(QStringLiteral("enlace"));
    const QStringList argumentos = CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    QProcess p;
    Lanzar(p, QStringLiteral(RIVI12_DEMO), argumentos, dir.path(), {SenalTras("lista", SIGSTOP)});
    ASSERT_TRUE(Soporte::Detenido(p.processId()));
    ASSERT_TRUE(QFile::link(carpeta, enlace));
    const auto antes = Soporte::Arbol(carpeta);
    const Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), enlace}, dir.path());
    EXPECT_NE(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("Otra creación de la empresa trabaja en "))) << s.errores.toStdString();
    EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
    ::kill(-pid_t(p.processId()), SIGCONT);
    const Salida f = Terminar(p);
    EXPECT_EQ(f.codigo, 0) << f.errores.toStdString();
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// A link named as a run's folder (in the installation folder, the company's
// and the hive's), leading to a folder of the person's inside or to one
// outside: no start takes it for a run's folder, so it stays, and so does
// everything it leads to.
TEST(Demo, ALinkNamedAsARunsFolderIsLeftWithWhatItLeadsTo)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), victima = Victima(dir);
    const QStringList argumentos = CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path()).codigo, 0);
    const QString guardada = carpeta + QStringLiteral("/DEMO/guardada");
    ASSERT_TRUE(QDir().mkpath(guardada));
    Soporte::EscribirBytes(guardada + QStringLiteral("/archivo"), "mio");
    const QStringList enlaces = {carpeta + QStringLiteral("/.rivi12-demo.obra-0123456789ab"), carpeta + QStringLiteral("/DEMO/.rivi12-demo.obra-0123456789ac"),
                                 carpeta + QStringLiteral("/registro/.rivi12-demo.obra-0123456789ad")};
    ASSERT_TRUE(QFile::link(guardada, enlaces[0]));
    ASSERT_TRUE(QFile::link(victima, enlaces[1]));
    ASSERT_TRUE(QFile::link(victima, enlaces[2]));
    const auto antes = Soporte::Arbol(carpeta), antesFuera = Soporte::Arbol(victima);
    const Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, dir.path());
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_EQ(Soporte::LeerBytes(guardada + QStringLiteral("/archivo")), QByteArray("mio")) << s.errores.toStdString();
    for (const QString& e : enlaces) EXPECT_TRUE(QFileInfo(e).isSymLink()) << e.toStdString();
    QStringList cambios = Soporte::Cambios(antes, Soporte::Arbol(carpeta));
    cambios.removeIf([](const QString& x) { return x.contains(QStringLiteral(".rivi12-demo.cerrojo")); });
    EXPECT_EQ(cambios, QStringList());
    EXPECT_EQ(Soporte::Cambios(antesFuera, Soporte::Arbol(victima)), QStringList());
}

// A demo folder moved aside and a company built at its old name: the moved
// folder's settings (Directorio in its hive, its company's line in
// Kel2Emp.dat) name the old place, which the program reads. A lot, a demo
// run, a build and a start on the moved folder are each refused in one line
// naming that place, and neither company changes. A list naming the demo
// company in a folder outside, not there, gets the scripts' line naming
// the settings file it lacks.
TEST(Demo, AFolderMovedAsideIsNotUsedWhereItsSettingsNameAnother)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("x")), movida = dir.filePath(QStringLiteral("x_vieja"));
    ASSERT_EQ(CrearDemoSqlite(carpeta, dir.path()).codigo, 0);
    ASSERT_TRUE(QDir().rename(carpeta, movida));
    ASSERT_EQ(CrearDemoSqlite(carpeta, dir.path()).codigo, 0);
    const auto antes = Soporte::Arbol(carpeta), antesMovida = Soporte::Arbol(movida);
    const struct {
        const char* nombre;
        QString programa;
        QStringList argumentos;
        int codigo;
    } casos[] = {
        {"a lot", QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12"), {QStringLiteral("--lote"), QStringLiteral("1002"), QStringLiteral("00/DEMO/DEMO")}, 2},
        {"the demo", QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), {}, 2},
        {"the demo built again", QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), {QStringLiteral("--nueva")}, 2},
        {"the builder", QStringLiteral(RIVI12_DEMO),
         {movida, QStringLiteral("--esquema"), QStringLiteral(RIVI_SOURCE_DIR "/db"), QStringLiteral("--registro-maquina"),
          movida + QStringLiteral("/registro/maquina.ini"), QStringLiteral("--registro-usuario"), movida + QStringLiteral("/registro/usuario.ini")},
         1},
        {"a start", QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), movida}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const Salida s = Correr(c.programa, c.argumentos, dir.path(), VariablesDemo(movida));
        EXPECT_EQ(s.codigo, c.codigo) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(movida + QStringLiteral("/ es la instalación de ") + carpeta + QLatin1Char('/'))) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("no se hizo nada"))) << s.errores.toStdString();
        EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
        EXPECT_FALSE(s.salida.contains(QStringLiteral("Proceso"))) << s.salida.toStdString();
        EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
        EXPECT_EQ(Soporte::Cambios(antesMovida, Soporte::Arbol(movida)), QStringList());
    }
    // without its hive, its list still names the other company
    ASSERT_TRUE(QDir(movida + QStringLiteral("/registro")).removeRecursively());
    const Salida s = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12"), {QStringLiteral("--lote"), QStringLiteral("1002"), QStringLiteral("00/DEMO/DEMO")},
                            dir.path(), VariablesDemo(movida));
    EXPECT_EQ(s.codigo, 2) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("Kel2Emp.dat nombra la empresa DEMO en ") + carpeta
                                   + QStringLiteral("/DEMO/, que está dentro de otra instalación, ") + carpeta + QLatin1Char('/')))
        << s.errores.toStdString();
    EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
    // a folder outside that is not there is no other installation's: the scripts read the list as the program does, and name the file it lacks
    Soporte::EscribirBytes(movida + QStringLiteral("/Kel2Emp.dat"), "DEMO," + QFile::encodeName(dir.filePath(QStringLiteral("nada"))) + "/DEMO/\r\n");
    for (const QString& script : {QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12")}) {
        SCOPED_TRACE(script.toStdString());
        const Salida t = Correr(script, script.endsWith(QStringLiteral("rivi12")) ? QStringList{QStringLiteral("00/DEMO/DEMO")} : QStringList{},
                                dir.path(), VariablesDemo(movida));
        EXPECT_EQ(t.codigo, 2) << t.errores.toStdString();
        EXPECT_TRUE(t.errores.contains(QStringLiteral("holds no company settings file (") + dir.filePath(QStringLiteral("nada"))
                                       + QStringLiteral("/DEMO/Kel2Base.ini)")))
            << t.errores.toStdString();
        EXPECT_FALSE(t.salida.contains(QStringLiteral("creating"))) << t.salida.toStdString();
    }
}

namespace {

// A file system mounted for a test (which needs root): a tmpfs, or an ext4
// image on a loop device, which Remontar mounts again on another loop device
// (its device number changes; inodes and birth times stay). It goes with it.
class Montaje {
public:
    explicit Montaje(QString punto) : punto_(std::move(punto)) { QDir().mkpath(punto_); }
    ~Montaje()
    {
        if (montado_) Correr(QStringLiteral("umount"), {punto_}, QStringLiteral("/"));
        if (!lazo_.isEmpty()) Correr(QStringLiteral("losetup"), {QStringLiteral("-d"), lazo_}, QStringLiteral("/"));
    }
    Montaje(const Montaje&) = delete;
    Montaje& operator=(const Montaje&) = delete;
    // Empty when mounted, else why not.
    QString Tmpfs() { return Hacer(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), punto_}); }
    QString Ext4(const QString& imagen)
    {
        imagen_ = imagen;
        QFile f(imagen);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(128 << 20)) return QStringLiteral("no image");
        f.close();
        const QString e = Hacer(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), imagen}, false);
        return e.isEmpty() ? Lazo() : e;
    }
    QString Remontar()
    {
        const QString e = Hacer(QStringLiteral("umount"), {punto_}, false);
        if (!e.isEmpty()) return e;
        montado_ = false;
        return Lazo();
    }
    QString Dispositivo() const { return lazo_; }

private:
    QString Hacer(const QString& programa, const QStringList& argumentos, bool monta = true)
    {
        const Salida s = Correr(programa, argumentos, QStringLiteral("/"));
        if (s.codigo != 0) return programa + QStringLiteral(": ") + s.errores.trimmed();
        montado_ = montado_ || monta;
        return {};
    }
    // the image on a loop device of its own, the earlier one let go once it is mounted
    QString Lazo()
    {
        const Salida s = Correr(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), imagen_}, QStringLiteral("/"));
        if (s.codigo != 0) return QStringLiteral("losetup: ") + s.errores.trimmed();
        const QString antes = lazo_;
        lazo_ = s.salida.trimmed();
        const QString e = Hacer(QStringLiteral("mount"), {lazo_, punto_});
        if (!antes.isEmpty()) Correr(QStringLiteral("losetup"), {QStringLiteral("-d"), antes}, QStringLiteral("/"));
        return e;
    }
    QString punto_, imagen_, lazo_;
    bool montado_ = false;
};

} // namespace

namespace {

} // namespace

// A build in a folder whose parent its user cannot write (an
// administrator's /srv/x): done, its lock on the folder itself; and two
// builds on it still run one at a time.
TEST(Demo, ABuildInAFolderWhoseParentItCannotWriteIsDoneOneAtATime)
{
    QTemporaryDir dir;
    const QString padre = dir.filePath(QStringLiteral("srv")), carpeta = padre + QStringLiteral("/x");
    const QStringList argumentos = Soporte::CompaniaPequena(carpeta, dir.filePath(QStringLiteral("esquema")));
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // root writes anywhere: the builds then run as another user, who owns the folder alone
    const uid_t otro = ::geteuid() == 0 ? 65534 : ::geteuid();
    if (::geteuid() == 0) {
        for (const QString& c : {dir.path(), dir.filePath(QStringLiteral("esquema"))}) ASSERT_EQ(::chmod(QFile::encodeName(c).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(carpeta).constData(), otro, otro), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(padre).constData(), 0555), 0);
    auto devolver = qScopeGuard([&] { ::chmod(QFile::encodeName(padre).constData(), 0755); });
    const auto como = [otro](QProcess& p) {
        p.setChildProcessModifier([otro] {
            ::setsid();
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(otro) != 0 || ::setuid(otro) != 0)) ::_exit(99);
        });
    };
    const auto correr = [&](QProcess& p, const QList<QPair<QString, QString>>& variables = {}) {
        como(p);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), carpeta);
        for (const auto& [n, v] : variables) env.insert(n, v);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(carpeta);
        p.start(QStringLiteral(RIVI12_DEMO), argumentos);
    };
    QProcess primera;
    correr(primera);
    Salida s = Terminar(primera);
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Rivi12.db")));
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
    // one held after it wrote the list: the other is refused and writes nothing
    QProcess detenida, segunda;
    correr(detenida, {SenalTras("lista", SIGSTOP)});
    ASSERT_TRUE(Soporte::Detenido(detenida.processId()));
    const auto antes = Soporte::Arbol(carpeta);
    correr(segunda);
    s = Terminar(segunda);
    EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("Otra creación de la empresa trabaja en ") + carpeta + QLatin1Char('/'))) << s.errores.toStdString();
    EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
    ::kill(-pid_t(detenida.processId()), SIGCONT);
    s = Terminar(detenida);
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}
