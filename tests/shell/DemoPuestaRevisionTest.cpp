// The demo's put-in-place step tried against what others do meanwhile and
// what a cut leaves: another hand's writes in the companies list and the
// hive, the files' rights, a run's folder or tables removed by someone else,
// a killed build's session the server keeps, a right the rename lacks, the
// folders a first build made. Whole or refused, nothing else, and each line
// says what is so.
#include "support/CompaniaServidor.h"
#include "support/Procesos.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using Soporte::Correr;
using Soporte::Salida;
using Soporte::SenalTras;

// The run's own table names its record lists ("tabla" lines).
QStringList TablasDelRegistro(const QByteArray& registro)
{
    QStringList tablas;
    for (const QByteArray& l : registro.split('\n'))
        if (l.startsWith("tabla\t")) tablas << QString::fromUtf8(l.split('\t').value(1));
    return tablas;
}

// A list as one line, for the failures to read.
std::string Lista(const QStringList& l) { return l.join(QStringLiteral(", ")).toStdString(); }

} // namespace

// A rebuild held once its record is written (killed, then finished by the
// next start; or stopped, then let go): meanwhile a company kept elsewhere
// is added to the companies list by hand, as the README shows, and a value
// is added to the machine hive. The rebuild puts its own company in place
// and leaves both as written: the other lines of the list stay byte for
// byte, and so does what another tool wrote in the hive.
TEST(DemoPuestaRevision, WhatOthersWriteInTheListOrTheHiveDuringABuildStays)
{
    for (const bool muerta : {true, false}) {
        SCOPED_TRACE(muerta ? "killed, then the next start" : "stopped, then let go");
        QTemporaryDir dir;
        const QString carpeta = dir.filePath(QStringLiteral("demo"));
        const QStringList argumentos = Soporte::CompaniaPequena(dir);
        ASSERT_FALSE(argumentos.isEmpty());
        ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path()).codigo, 0);
        const QString otra = dir.filePath(QStringLiteral("EMP2/"));
        ASSERT_TRUE(QDir().mkpath(otra));
        const QString lista = carpeta + QStringLiteral("/Kel2Emp.dat"), hive = carpeta + QStringLiteral("/registro/maquina.ini");
        const QByteArray linea = "EMP2," + QFile::encodeName(otra) + "\r\n";
        // a printer of the other company, as the program writes it, under the hive's own key
        const QByteArray escrito = Soporte::LeerBytes(hive);
        const qsizetype varios = escrito.indexOf("\\Varios]");
        ASSERT_GT(varios, 0);
        const QByteArray clave = escrito.mid(escrito.lastIndexOf('[', varios), varios - escrito.lastIndexOf('[', varios));
        const QByteArray valor = clave + "\\Impresoras\\EMP2]\n\"P\"=\"Impresora de EMP2\"\n";
        const auto escribirMientras = [&] {
            Soporte::EscribirBytes(lista, Soporte::LeerBytes(lista) + linea);
            Soporte::EscribirBytes(hive, Soporte::LeerBytes(hive) + valor);
        };
        if (muerta) {
            ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path(), {SenalTras("anotada", SIGKILL)}).codigo, 128);
            escribirMientras();
            const Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, dir.path());
            EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
            EXPECT_TRUE(s.errores.contains(QStringLiteral("se terminó de ponerla"))) << s.errores.toStdString();
        } else {
            QProcess p;
            Soporte::Lanzar(p, QStringLiteral(RIVI12_DEMO), argumentos, dir.path(), {SenalTras("anotada", SIGSTOP)});
            ASSERT_TRUE(Soporte::Detenido(p.processId()));
            escribirMientras();
            ::kill(pid_t(p.processId()), SIGCONT);
            const Salida s = Soporte::Terminar(p);
            EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        }
        EXPECT_TRUE(Soporte::LeerBytes(lista).contains(linea)) << Soporte::LeerBytes(lista).constData();
        EXPECT_TRUE(Soporte::LeerBytes(hive).contains("Impresora de EMP2")) << Soporte::LeerBytes(hive).constData();
        EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
    }
}

// A first MariaDB build killed once its record names its tables, then an
// administrator removes those tables by their odd names (drops them, or
// renames them aside): the server never said the company's database is
// gone, and its tables are not in place, so the next start neither calls
// the company put nor puts in place a settings file naming a database
// without it; what the administrator renamed stays as it is.
TEST(DemoPuestaRevisionMysql, ARunsTablesAnAdministratorRemovedAreNeverTakenForPut)
{
    RIVI_REQUIERE_MYSQL();
    for (const bool borradas : {true, false}) {
        SCOPED_TRACE(borradas ? "dropped" : "renamed aside");
        Soporte::CompaniaServidor c(true, QStringLiteral("quitadas"), true);
        ASSERT_TRUE(c.listo);
        const Soporte::Corrida k = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), c.Argumentos(), c.clave,
                                                           {{QStringLiteral("RIVI12_INSTALACION_SENAL"), QStringLiteral("anotada:%1").arg(SIGKILL)}});
        ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
        const QStringList tablas = TablasDelRegistro(Soporte::LeerBytes(c.carpeta + QStringLiteral("/.rivi12-demo.puesta")));
        ASSERT_FALSE(tablas.isEmpty());
        QStringList sentencias;
        for (const QString& t : tablas)
            sentencias << (borradas ? QStringLiteral("DROP TABLE `%1`").arg(t) : QStringLiteral("RENAME TABLE `%1` TO `aparte_%2`").arg(t).arg(sentencias.size()));
        ASSERT_TRUE(Soporte::Administrar(true, c.base, sentencias));
        const QStringList antes = Soporte::Objetos(true, c.base);
        const Soporte::Corrida r = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
        EXPECT_FALSE(r.salida.contains(QStringLiteral("se terminó de ponerla"))) << r.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.carpeta + QStringLiteral("/DEMO/Kel2Base.ini"))) << r.salida.toStdString();
        EXPECT_EQ(Lista(Soporte::Objetos(true, c.base)), Lista(antes));
    }
}

// A first build killed before its record, once it made the folder of the
// hive inside the new installation folder, and the next start run: nothing
// but names of the run was made, so nothing at all is left in the folder.
TEST(DemoPuestaRevision, AFirstBuildCutBeforeItsRecordLeavesItsFolderEmpty)
{
    for (const char* paso : {"registro", "lista"}) {
        SCOPED_TRACE(paso);
        QTemporaryDir dir;
        const QString carpeta = dir.filePath(QStringLiteral("demo"));
        const QStringList argumentos = Soporte::CompaniaPequena(dir);
        ASSERT_FALSE(argumentos.isEmpty());
        ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path(), {SenalTras(paso, SIGKILL)}).codigo, 128);
        const Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, dir.path());
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        EXPECT_EQ(Lista(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)), "");
    }
}

// A MariaDB build cut off from the server by a partition the server never
// learns of (its session stays, holding the run's lock), then killed: the
// next start holds the folder's lock, so no build of the folder lives. It
// touches nothing, and its line says what holds the run's tables (the cut
// build's session the server keeps), never that a build still works.
TEST(DemoPuestaRevisionMysql, ASessionTheServerKeepsOfAKilledBuildIsNotCalledAWorkingBuild)
{
    RIVI_REQUIERE_MYSQL();
    Soporte::CompaniaServidor c(true, QStringLiteral("sesion"), true);
    ASSERT_TRUE(c.listo);
    Soporte::Relevo relevo(Soporte::Valor(true, "host"), Soporte::Valor(true, "port").toInt());
    relevo.OtrosPasan();
    QProcess p;
    Soporte::LanzarConClave(p, QStringLiteral(RIVI12_DEMO), c.Argumentos(QStringLiteral("127.0.0.1"), relevo.Puerto()), c.clave,
                            {SenalTras("servidor", SIGSTOP)});
    ASSERT_TRUE(Soporte::Detenido(p.processId()));
    relevo.CortarPrograma();
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_EQ(Soporte::Acabar(p).senal, SIGKILL);
    const QStringList hechos = Soporte::Objetos(true, c.base);
    const Soporte::Corrida r = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
    EXPECT_NE(r.codigo, 0) << r.salida.toStdString();
    EXPECT_FALSE(r.salida.contains(QStringLiteral("todavía trabaja"))) << r.salida.toStdString();
    EXPECT_EQ(Lista(Soporte::Objetos(true, c.base)), Lista(hechos));
}

// An installation an administrator shares with a group (the companies list
// and the hive writable by it) and a company database kept from others:
// a rebuild replaces their contents but leaves their rights as they were,
// as a write in place did; neither narrowed for the group nor widened.
TEST(DemoPuestaRevision, ARebuildKeepsTheRightsOfTheFilesItReplaces)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path()).codigo, 0);
    struct Caso {
        const char* archivo;
        QFileDevice::Permissions permisos;
    };
    const auto grupo = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    const Caso casos[] = {{"Kel2Emp.dat", grupo | QFileDevice::ReadOther}, {"registro/maquina.ini", grupo | QFileDevice::ReadOther},
                          {"DEMO/Rivi12.db", grupo}};
    for (const Caso& c : casos) ASSERT_TRUE(QFile::setPermissions(carpeta + QLatin1Char('/') + QLatin1String(c.archivo), c.permisos));
    const Salida s = Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path());
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    for (const Caso& c : casos) {
        const QFileDevice::Permissions ahora = QFileInfo(carpeta + QLatin1Char('/') + QLatin1String(c.archivo)).permissions()
                                               & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        EXPECT_EQ(int(ahora), int(c.permisos)) << c.archivo;
    }
}

// A MariaDB build killed once its record is written, then a right the
// rename needs taken away (DROP, or ALTER) while the account still sees
// its database: the next start touches nothing and its line names the
// right the account lacks (and in which database), never that the server
// hides a database; nothing is made on the server meanwhile either.
TEST(DemoPuestaRevisionMysql, ARightTheRenameLacksIsNamedAsSuch)
{
    RIVI_REQUIERE_MYSQL();
    for (const char* derecho : {"DROP", "ALTER"}) {
        SCOPED_TRACE(derecho);
        Soporte::CompaniaServidor c(true, QStringLiteral("derecho"), true);
        ASSERT_TRUE(c.listo);
        const Soporte::Corrida k = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), c.Argumentos(), c.clave,
                                                           {{QStringLiteral("RIVI12_INSTALACION_SENAL"), QStringLiteral("anotada:%1").arg(SIGKILL)}});
        ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
        ASSERT_TRUE(Soporte::Administrar(true, QString(), {QStringLiteral("REVOKE %1 ON `%2`.* FROM '%3'@'%'").arg(QLatin1String(derecho), c.base, c.usuario)}));
        const QStringList antes = Soporte::Objetos(true, c.base);
        const Soporte::Corrida r = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
        EXPECT_NE(r.codigo, 0) << r.salida.toStdString();
        EXPECT_FALSE(r.salida.contains(QStringLiteral("no deja ver"))) << r.salida.toStdString();
        EXPECT_TRUE(QFileInfo::exists(c.carpeta + QStringLiteral("/.rivi12-demo.puesta")));
        EXPECT_EQ(Lista(Soporte::Objetos(true, c.base)), Lista(antes));
    }
}

// A rebuild killed after its first act (the new database in place, the
// new settings and users files still in the run's folder), then that folder
// removed by another hand (a clean-up of hidden folders): what the record
// names can no longer be put, so the next start does not call the company
// finished, and the company stays refused until it is built again.
TEST(DemoPuestaRevision, ARecordWhoseRunFolderIsGoneIsNotCalledFinished)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path()).codigo, 0);
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path(), {SenalTras("acto-1", SIGKILL)}).codigo, 128);
    const QStringList obras = QDir(carpeta + QStringLiteral("/DEMO")).entryList({QStringLiteral(".rivi12-demo.obra-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(obras.size(), 1);
    ASSERT_TRUE(QDir(carpeta + QStringLiteral("/DEMO/") + obras.first()).removeRecursively());
    const Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, dir.path());
    EXPECT_FALSE(s.errores.contains(QStringLiteral("se terminó de ponerla"))) << s.errores.toStdString();
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.puesta")) || QFileInfo::exists(carpeta + QStringLiteral("/DEMO/.rivi12-demo.puesta")))
        << s.errores.toStdString();
}
