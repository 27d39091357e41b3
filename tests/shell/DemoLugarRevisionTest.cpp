// Where an installation is, asked the ways a user names a folder: a line
// of the companies list relative to where the program runs, and a folder
// named with ".." after a link. Each is answered as the system reaches the
// folder, never by the text of its path.
#include "support/Procesos.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

namespace {

using Soporte::Correr;
using Soporte::Salida;

const QString kDemo = QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo");
const QString kRivi12 = QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12");

// The scripts on the demo folder carpeta, without a display, on the build under test.
QList<QPair<QString, QString>> Variables(const QString& carpeta, const QList<QPair<QString, QString>>& mas = {})
{
    return Soporte::VariablesDemo(QStringLiteral(RIVI12_PROGRAMA), carpeta, mas);
}

// Lot 1002 of the company on the installation carpeta, run from cwd.
Salida Lote(const QString& carpeta, const QString& empresa, const QString& cwd)
{
    return Correr(kRivi12, {QStringLiteral("--lote"), QStringLiteral("1002"), QStringLiteral("00/") + empresa + QStringLiteral("/DEMO")}, cwd,
                  Variables(carpeta));
}

// The demo company as scripts/demo builds it (with --empresa, another
// company of the installation), its lot not run.
Salida Construir(const QString& carpeta, const QStringList& mas = {})
{
    return Correr(QStringLiteral(RIVI12_DEMO), Soporte::CompaniaDemo(carpeta) + mas, QDir::tempPath());
}

std::string Cambios(const QMap<QString, QByteArray>& antes, const QMap<QString, QByteArray>& ahora)
{
    return Soporte::Cambios(antes, ahora).join(QStringLiteral(", ")).toStdString();
}

using Soporte::Atadura;

} // namespace

// The demo folder named with ".." after a link (RIVI12_DEMO_DIR=x/lnk/..,
// lnk leading into installation B) is B for the system, the scripts and
// the program that then runs. A rebuild so named rebuilds B: never a new
// installation in x whose hive is B's, rewritten to name x.
TEST(DemoLugarRevision, AFolderNamedWithDotDotAfterALinkIsTheFolderTheSystemReaches)
{
    QTemporaryDir dir;
    const QString b = dir.filePath(QStringLiteral("b")), x = dir.filePath(QStringLiteral("x"));
    ASSERT_EQ(Construir(b).codigo, 0);
    ASSERT_TRUE(QDir().mkpath(x));
    ASSERT_TRUE(QFile::link(b + QStringLiteral("/DEMO"), x + QStringLiteral("/lnk")));
    const Salida s = Correr(kDemo, {QStringLiteral("--nueva")}, dir.path(), Variables(x + QStringLiteral("/lnk/..")));
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(Soporte::LeerBytes(b + QStringLiteral("/registro/maquina.ini")).contains("\"Directorio\"=\"" + QFile::encodeName(b) + "/\""))
        << Soporte::LeerBytes(b + QStringLiteral("/registro/maquina.ini")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(x + QStringLiteral("/Kel2Emp.dat")));
    EXPECT_FALSE(QFileInfo::exists(x + QStringLiteral("/DEMO")));
    // B used by its own name afterwards
    const Salida lote = Lote(b, QStringLiteral("DEMO"), dir.path());
    EXPECT_EQ(lote.codigo, 0) << lote.errores.toStdString();
    EXPECT_TRUE(lote.salida.contains(b + QStringLiteral("/DEMO/Lote1002.txt"))) << lote.salida.toStdString();
}

// The demo company's line with Windows separators, as the program writes
// its own lines ("…/Modelo\"): the program reads "\" as "/", and so do the
// scripts. The lot and the demo run on that company; never a "no company
// settings file" whose advice (--nueva) would build it again over its data.
TEST(DemoLugarRevision, TheDemoLineWithBackslashesIsTheCompanyTheProgramReads)
{
    QTemporaryDir dir;
    const QString inst = dir.filePath(QStringLiteral("inst"));
    ASSERT_EQ(Construir(inst).codigo, 0);
    const QByteArray carpeta = QFile::encodeName(inst);
    for (const QByteArray& linea : {"DEMO," + carpeta + "/DEMO\\\r\n", "DEMO," + QByteArray(carpeta).replace('/', '\\') + "\\DEMO\\\r\n"}) {
        SCOPED_TRACE(linea.toStdString());
        Soporte::EscribirBytes(inst + QStringLiteral("/Kel2Emp.dat"), linea);
        const Salida lote = Lote(inst, QStringLiteral("DEMO"), dir.path());
        EXPECT_EQ(lote.codigo, 0) << lote.errores.toStdString();
        EXPECT_FALSE(lote.errores.contains(QStringLiteral("no company settings file"))) << lote.errores.toStdString();
        EXPECT_TRUE(lote.salida.contains(QStringLiteral("** Proceso Terminado **"))) << lote.salida.toStdString();
        const Salida demo = Correr(kDemo, {}, dir.path(), Variables(inst));
        EXPECT_EQ(demo.codigo, 0) << demo.errores.toStdString();
        EXPECT_TRUE(demo.salida.contains(QStringLiteral("** Proceso Terminado **"))) << demo.salida.toStdString();
    }
}

// The builder given a relative folder (and relative hives), run from the
// folder above it: the hive's Directorio and the list's line name the
// folder where it is, so that the program, run from anywhere, reads this
// installation and no other folder of that name.
TEST(DemoLugarRevision, ABuilderGivenARelativeFolderRecordsWhereItIs)
{
    QTemporaryDir dir;
    const QString inst = dir.filePath(QStringLiteral("rel"));
    const Salida s = Correr(QStringLiteral(RIVI12_DEMO),
                            {QStringLiteral("rel"),
                             QStringLiteral("--esquema"), QStringLiteral(RIVI_SOURCE_DIR "/db"),
                             QStringLiteral("--datos"), QStringLiteral(RIVI_SOURCE_DIR "/demo/datos.sql"),
                             QStringLiteral("--datos"), QStringLiteral(RIVI_SOURCE_DIR "/demo/lote.sql"),
                             QStringLiteral("--registro-maquina"), QStringLiteral("rel/registro/maquina.ini"),
                             QStringLiteral("--registro-usuario"), QStringLiteral("rel/registro/usuario.ini"),
                             QStringLiteral("--terceros"), QStringLiteral(RIVI_SOURCE_DIR "/db/terceros"),
                             QStringLiteral("--datos-terceros"), QStringLiteral(RIVI_SOURCE_DIR "/demo/terceros.sql")},
                            dir.path());
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(Soporte::LeerBytes(inst + QStringLiteral("/registro/maquina.ini")).contains("\"Directorio\"=\"" + QFile::encodeName(inst) + "/\""))
        << Soporte::LeerBytes(inst + QStringLiteral("/registro/maquina.ini")).toStdString();
    EXPECT_TRUE(Soporte::LeerBytes(inst + QStringLiteral("/Kel2Emp.dat")).contains("DEMO," + QFile::encodeName(inst) + "/DEMO/"))
        << Soporte::LeerBytes(inst + QStringLiteral("/Kel2Emp.dat")).toStdString();
    const Salida lote = Lote(inst, QStringLiteral("DEMO"), QDir::tempPath());
    EXPECT_EQ(lote.codigo, 0) << lote.errores.toStdString();
    EXPECT_TRUE(lote.salida.contains(inst + QStringLiteral("/DEMO/Lote1002.txt"))) << lote.salida.toStdString();
}

// A company kept in a folder of the user's beside a stray Kel2Emp.dat (a
// note, a copy: no registry there): refused as inside another
// installation, the line says how to go on when that folder is none, and
// done so, both companies' lots run.
TEST(DemoLugarRevision, ACompanyBesideAStrayListIsRefusedWithAdviceThatWorks)
{
    QTemporaryDir dir;
    const QString inst = dir.filePath(QStringLiteral("inst")), empresas = dir.filePath(QStringLiteral("empresas"));
    ASSERT_EQ(Construir(inst).codigo, 0);
    ASSERT_EQ(Construir(inst, {QStringLiteral("--empresa"), QStringLiteral("EMP2")}).codigo, 0);
    ASSERT_TRUE(QDir().mkpath(empresas));
    ASSERT_TRUE(QDir().rename(inst + QStringLiteral("/EMP2"), empresas + QStringLiteral("/EMP2")));
    Soporte::EscribirBytes(inst + QStringLiteral("/Kel2Emp.dat"),
                           "DEMO," + QFile::encodeName(inst) + "/DEMO/\r\nEMP2," + QFile::encodeName(empresas) + "/EMP2/\r\n");
    Soporte::EscribirBytes(empresas + QStringLiteral("/Kel2Emp.dat"), "notas de las empresas\r\n");
    const auto antes = Soporte::Arbol(empresas + QStringLiteral("/EMP2"));
    const Salida s = Lote(inst, QStringLiteral("EMP2"), dir.path());
    EXPECT_EQ(s.codigo, 2) << s.errores.toStdString();
    EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("si ") + empresas + QStringLiteral("/ no es una instalación, saque de allí ") + empresas
                                   + QStringLiteral("/Kel2Emp.dat")))
        << s.errores.toStdString();
    EXPECT_EQ(Cambios(antes, Soporte::Arbol(empresas + QStringLiteral("/EMP2"))), "");
    // the advice followed
    ASSERT_TRUE(QDir().rename(empresas + QStringLiteral("/Kel2Emp.dat"), dir.filePath(QStringLiteral("notas.txt"))));
    const Salida t = Lote(inst, QStringLiteral("EMP2"), dir.path());
    EXPECT_EQ(t.codigo, 0) << t.errores.toStdString();
    EXPECT_TRUE(t.salida.contains(empresas + QStringLiteral("/EMP2/Lote1002.txt"))) << t.salida.toStdString();
    const Salida u = Lote(inst, QStringLiteral("DEMO"), dir.path());
    EXPECT_EQ(u.codigo, 0) << u.errores.toStdString();
}

// Installation B reached from inside A, by a link or by a bind mount of it
// (root only), and a line of A's list naming B's company through it: one
// folder, one answer. Refused as inside another installation either way,
// nothing written in B.
TEST(DemoLugarRevision, AnotherInstallationReachedFromInsideIsRefusedByLinkAndByBindMount)
{
    for (const bool atada : {false, true}) {
        SCOPED_TRACE(atada ? "a bind mount" : "a link");
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b")), puente = a + QStringLiteral("/puente");
        ASSERT_EQ(Construir(a).codigo, 0);
        ASSERT_EQ(Construir(b).codigo, 0);
        Atadura atadura;
        if (atada) {
            const QString sinAtar = atadura.Atar(b, puente);
            if (!sinAtar.isEmpty()) GTEST_SKIP() << sinAtar.toStdString();
        } else {
            ASSERT_TRUE(QFile::link(b, puente));
        }
        const QByteArray lista = Soporte::LeerBytes(a + QStringLiteral("/Kel2Emp.dat"));
        Soporte::EscribirBytes(a + QStringLiteral("/Kel2Emp.dat"), lista + "EMP2," + QFile::encodeName(puente) + "/DEMO/\r\n");
        const auto antesB = Soporte::Arbol(b);
        const Salida s = Lote(a, QStringLiteral("EMP2"), dir.path());
        EXPECT_EQ(s.codigo, 2) << s.errores.toStdString() << s.salida.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("nombra la empresa EMP2 en ") + puente + QStringLiteral("/DEMO/, que está dentro de otra instalación")))
            << s.errores.toStdString();
        EXPECT_FALSE(s.salida.contains(QStringLiteral("Proceso"))) << s.salida.toStdString();
        EXPECT_EQ(Cambios(antesB, Soporte::Arbol(b)), "");
        // the scripts' own check (no builder beside the program), on the demo company's line so named
        QTemporaryDir soloPrograma;
        ASSERT_TRUE(QDir().mkpath(soloPrograma.filePath(QStringLiteral("demo"))));
        ASSERT_TRUE(QFile::link(QStringLiteral(RIVI12_PROGRAMA), soloPrograma.filePath(QStringLiteral("rivi12"))));
        ASSERT_TRUE(QFile::link(QStringLiteral(RIVI12_DEMO_EJECUTAR), soloPrograma.filePath(QStringLiteral("demo/rivi12-demo-ejecutar"))));
        Soporte::EscribirBytes(a + QStringLiteral("/Kel2Emp.dat"), "DEMO," + QFile::encodeName(puente) + "/DEMO/\r\n");
        const Salida t = Correr(kRivi12, {QStringLiteral("--lote"), QStringLiteral("1002"), QStringLiteral("00/DEMO/DEMO")}, dir.path(),
                                Variables(a, {{QStringLiteral("BUILD_DIR"), soloPrograma.path()}}));
        EXPECT_EQ(t.codigo, 2) << t.errores.toStdString() << t.salida.toStdString();
        EXPECT_TRUE(t.errores.contains(QStringLiteral("names the demo company in ") + puente + QStringLiteral("/DEMO/, inside another installation")))
            << t.errores.toStdString();
        EXPECT_EQ(Cambios(antesB, Soporte::Arbol(b)), "");
    }
}
