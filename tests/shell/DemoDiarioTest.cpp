// The builder's journal as a user meets it: a killed build's folder
// restored from a backup that keeps only the bytes, a user's file in a
// folder the run made (written there even as the replay removes it), a
// work folder no one may write, a build killed as it writes a database, a
// replay killed as it tidies, and folder names near the file system's limit.
#include "Diario.h"
#include "support/Procesos.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using Soporte::ConCp;
using Soporte::ConRsync;
using Soporte::ConTar;
using Soporte::Salida;

// The builder in a session of its own (a signal it sends its process group
// stays there), run from cwd with the variables given; 128 when a signal ended it.
Salida Demo(const QStringList& argumentos, const QString& cwd, const QList<QPair<QString, QString>>& variables = {})
{
    return Soporte::Correr(QStringLiteral(RIVI12_DEMO), argumentos, cwd, variables);
}

Salida Reponer(const QString& carpeta, const QString& cwd, const QList<QPair<QString, QString>>& variables = {})
{
    return Demo({QStringLiteral("--reponer"), carpeta}, cwd, variables);
}

// The builder's test hook: SIGKILL to its process group once the step is done.
QList<QPair<QString, QString>> MuereTras(const char* paso)
{
    return {Soporte::SenalTras(paso, SIGKILL)};
}

// A company made unlike what a build makes anew: its database changed by
// another program, its printer named by the person.
void Cambiada(const QString& carpeta)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo-diario"));
        db.setDatabaseName(carpeta + QStringLiteral("/DEMO/Rivi12.db"));
        EXPECT_TRUE(db.open());
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 7")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo-diario"));
    const QString hive = carpeta + QStringLiteral("/registro/maquina.ini");
    QByteArray bytes = Soporte::LeerBytes(hive);
    ASSERT_TRUE(bytes.contains("\"Nombre\"=\"Rivi12 PDF\""));
    Soporte::EscribirBytes(hive, bytes.replace("\"Nombre\"=\"Rivi12 PDF\"", "\"Nombre\"=\"Impresora de Ana\""));
}

QStringList Obras(const QString& carpeta)
{
    return QDir(carpeta + QStringLiteral("/DEMO")).entryList({QStringLiteral(".rivi12.obra-*")}, QDir::Dirs | QDir::Hidden);
}

// The one work folder in the company's folder; empty when there is not one.
QString Obra(const QString& carpeta)
{
    const QStringList o = Obras(carpeta);
    return o.size() == 1 ? carpeta + QStringLiteral("/DEMO/") + o.first() : QString();
}

// A first build in dir's folder "demo" killed once its work folder is
// ready: that work folder (empty when it did not go so).
QString ObraMuerta(const QTemporaryDir& dir)
{
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    if (argumentos.isEmpty() || Demo(argumentos, dir.path(), MuereTras("lista")).codigo != 128) return {};
    return Obra(dir.filePath(QStringLiteral("demo")));
}

// The start on carpeta, stopped once it judged a work folder: mientras
// runs then, and the start goes on to its end.
Salida ReponerTrasJuzgar(const QString& carpeta, const QString& cwd, const std::function<void()>& mientras)
{
    QProcess p;
    Soporte::Lanzar(p, QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, cwd, {Soporte::SenalTras("juzgada", SIGSTOP)});
    EXPECT_TRUE(Soporte::Detenido(p.processId()));
    mientras();
    ::kill(pid_t(p.processId()), SIGCONT);
    return Soporte::Terminar(p);
}

// A folder no one may write, root included: immutable (chattr +i), else a
// read-only bind mount of itself (root), else (not root) without write
// rights; open again with it.
class Cerrada {
public:
    Cerrada() = default;
    Cerrada(const Cerrada&) = delete;
    Cerrada& operator=(const Cerrada&) = delete;
    ~Cerrada() { Abrir(); }
    // Empty when closed, else why not.
    QString Cerrar(const QString& carpeta)
    {
        if (Soporte::Correr(QStringLiteral("chattr"), {QStringLiteral("+i"), carpeta}, QStringLiteral("/")).codigo == 0) {
            forma_ = Forma::Inmutable;
        } else if (::geteuid() != 0) {
            if (!QFile::setPermissions(carpeta, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) return QStringLiteral("chmod fails on ") + carpeta;
            forma_ = Forma::SinDerechos;
        } else {
            const Salida m = Soporte::Correr(QStringLiteral("mount"), {QStringLiteral("--bind"), carpeta, carpeta}, QStringLiteral("/"));
            if (m.codigo != 0) return QStringLiteral("neither chattr +i nor mount --bind works here: ") + m.errores.trimmed();
            forma_ = Forma::Montada;
            carpeta_ = carpeta;
            const Salida ro = Soporte::Correr(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), carpeta}, QStringLiteral("/"));
            if (ro.codigo != 0) return QStringLiteral("mount -o remount,ro,bind: ") + ro.errores.trimmed();
        }
        carpeta_ = carpeta;
        return {};
    }
    void Abrir()
    {
        if (carpeta_.isEmpty()) return;
        if (forma_ == Forma::Inmutable) Soporte::Correr(QStringLiteral("chattr"), {QStringLiteral("-i"), carpeta_}, QStringLiteral("/"));
        else if (forma_ == Forma::Montada) Soporte::Correr(QStringLiteral("umount"), {carpeta_}, QStringLiteral("/"));
        else QFile::setPermissions(carpeta_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        carpeta_.clear();
    }

private:
    enum class Forma { Inmutable, Montada, SinDerechos } forma_ = Forma::Inmutable;
    QString carpeta_;
};

// A backup, the folder then restored from it (Soporte::ConRsync and the like).
using Respaldo = std::function<QString(const QString& carpeta, const QString& aparte)>;

} // namespace

// A killed first build and a killed rebuild (its databases made aside, or
// already in their places), the folder then backed up and restored with
// rsync -a, tar or cp -r, which keep neither extended attributes nor birth
// times: the next start puts it back as it would in place. A first build
// leaves nothing; a rebuild leaves every file as it was before it, its work
// folder gone; nothing is named as no longer the run's and no journal stays.
TEST(DemoDiario, AKilledBuildsFolderRestoredFromABackupIsPutBackWhole)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    if (QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty()) GTEST_SKIP() << "rsync is not installed (scripts/install-deps installs it)";
    const struct {
        const char* nombre;
        Respaldo respaldo;
    } formas[] = {{"rsync -a", ConRsync}, {"tar", ConTar}, {"cp -r", ConCp}};
    const struct {
        const char* nombre;
        bool primera;
        const char* paso;
    } casos[] = {{"first build", true, "lista"}, {"rebuild, databases aside", false, "lista"}, {"rebuild, databases in place", false, "bases"}};
    for (const auto& forma : formas)
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(forma.nombre) + ", " + c.nombre);
            QDir(carpeta).removeRecursively();
            QMap<QString, QByteArray> antes;
            if (!c.primera) {
                ASSERT_EQ(Demo(argumentos, dir.path()).codigo, 0);
                Cambiada(carpeta);
                antes = Soporte::Arbol(carpeta);
            }
            ASSERT_EQ(Demo(argumentos, dir.path(), MuereTras(c.paso)).codigo, 128);
            ASSERT_EQ(Obras(carpeta).size(), 1);
            const QString aparte = dir.filePath(QStringLiteral("respaldo"));
            QDir(aparte).removeRecursively();
            ASSERT_EQ(forma.respaldo(carpeta, aparte), QString());
            Soporte::RepuestaComoEstaba(Reponer(carpeta, dir.path()), carpeta, antes);
        }
}

// A file of the user's in a folder a killed build made (its work folder,
// its company folder) keeps that folder, restored or not: the replay puts
// the rest back (what the build put in that work folder too), leaves the
// folder with the file, and its line names the folder and what it holds
// that the build did not put there. So does a start after a build killed
// as it ended, which only tidies.
TEST(DemoDiario, AFolderTheRunMadeHoldingAUsersFileIsNeverRemoved)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    const bool rsync = !QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty();
    const struct {
        const char* paso;
        bool enObra, restaurada;
    } casos[] = {{"lista", true, false}, {"lista", false, false}, {"lista", true, true}, {"lista", false, true}, {"terminando", true, true}};
    for (const auto& c : casos) {
        if (c.restaurada && !rsync) continue;
        SCOPED_TRACE(std::string(c.paso) + (c.restaurada ? ", restored with rsync -a, " : ", in place, ")
                     + (c.enObra ? "in the work folder" : "in the company folder"));
        QDir(carpeta).removeRecursively();
        ASSERT_EQ(Demo(argumentos, dir.path(), MuereTras(c.paso)).codigo, 128);
        const QStringList obras = Obras(carpeta);
        ASSERT_EQ(obras.size(), 1);
        const QString donde = carpeta + QStringLiteral("/DEMO") + (c.enObra ? QLatin1Char('/') + obras.first() : QString());
        Soporte::EscribirBytes(donde + QStringLiteral("/notas de Ana.txt"), "mio");
        if (c.restaurada) {
            const QString aparte = dir.filePath(QStringLiteral("respaldo"));
            QDir(aparte).removeRecursively();
            ASSERT_EQ(ConRsync(carpeta, aparte), QString());
        }
        const Salida s = Reponer(carpeta, dir.path());
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        EXPECT_EQ(Soporte::LeerBytes(donde + QStringLiteral("/notas de Ana.txt")), QByteArray("mio")) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("Se dejó sin tocar lo que ya no es lo que hizo esa creación: "))) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(donde + QStringLiteral(" (guarda notas de Ana.txt, que esa creación no puso;"))) << s.errores.toStdString();
        EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
        EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario")));
        if (c.enObra) {
            EXPECT_EQ(QDir(donde).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("notas de Ana.txt")});
        }
        // the rest is put back: the build's own files are gone (a build that had ended is kept whole)
        const bool entera = QLatin1String(c.paso) == QLatin1String("terminando");
        EXPECT_EQ(QFileInfo::exists(carpeta + QStringLiteral("/Kel2Emp.dat")), entera);
        EXPECT_EQ(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Kel2Base.ini")), entera);
        EXPECT_EQ(QFileInfo::exists(carpeta + QStringLiteral("/registro")), entera);
    }
}

// A replay killed as it tidies, once its journal says everything is back
// and its copies of the earlier files are gone: the next start only
// tidies, by the journal's word, and never stops on the copies it misses.
TEST(DemoDiario, AReplayKilledOnceItsCopiesWentIsTidiedByTheNextStart)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(Demo(argumentos, dir.path()).codigo, 0);
    Cambiada(carpeta);
    const auto antes = Soporte::Arbol(carpeta);
    ASSERT_EQ(Demo(argumentos, dir.path(), MuereTras("bases")).codigo, 128);
    ASSERT_EQ(Reponer(carpeta, dir.path(), MuereTras("terminada")).codigo, 128);
    ASSERT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario")));
    ASSERT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario.d")));
    const Salida s = Reponer(carpeta, dir.path());
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("no terminó: se repuso lo que había cambiado."))) << s.errores.toStdString();
    EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// A killed build's work folder that no one may write, its parents
// writable (a first build, then a rebuild, one after the other on one
// folder): the replay puts the rest back but never says it is done: its
// journal stays, it ends 1, and its one line names that folder and why.
// Once the folder can be written, the next start finishes, nothing of the
// run's left.
TEST(DemoDiario, AWorkFolderTheReplayCannotRemoveKeepsTheJournal)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    for (const bool primera : {true, false}) {
        SCOPED_TRACE(primera ? "first build" : "rebuild");
        QMap<QString, QByteArray> antes;
        if (!primera) {
            ASSERT_EQ(Demo(argumentos, dir.path()).codigo, 0);
            Cambiada(carpeta);
            antes = Soporte::Arbol(carpeta);
        }
        ASSERT_EQ(Demo(argumentos, dir.path(), MuereTras("lista")).codigo, 128);
        const QString obra = Obra(carpeta);
        ASSERT_FALSE(obra.isEmpty());
        {
            Cerrada cerrada;
            const QString sinCerrar = cerrada.Cerrar(obra);
            if (!sinCerrar.isEmpty()) GTEST_SKIP() << sinCerrar.toStdString();
            const Salida s = Reponer(carpeta, dir.path());
            EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
            EXPECT_TRUE(s.errores.contains(QStringLiteral("No se pudo quitar ") + obra + QStringLiteral(" ("))) << s.errores.toStdString();
            EXPECT_TRUE(s.errores.contains(QStringLiteral("su diario queda"))) << s.errores.toStdString();
            EXPECT_FALSE(s.errores.contains(QStringLiteral("ya no es lo que hizo"))) << s.errores.toStdString();
            EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
            EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario")));
            EXPECT_TRUE(QFileInfo::exists(obra + QStringLiteral("/Rivi12.db")));
        }
        Soporte::RepuestaComoEstaba(Reponer(carpeta, dir.path()), carpeta, antes);
    }
}

// A killed build's work folder holding a file of the run's that no one may
// remove (immutable), the folder itself writable: the journal stays, the
// start ends 1, and its one line names that file, which is what stops the
// folder's removal. Once the file can go, the next start finishes.
TEST(DemoDiario, AFileOfTheRunsThatCannotGoIsNamedAsWhatStopsItsWorkFolder)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), obra = ObraMuerta(dir);
    ASSERT_FALSE(obra.isEmpty());
    const QString base = obra + QStringLiteral("/Rivi12.db");
    if (Soporte::Correr(QStringLiteral("chattr"), {QStringLiteral("+i"), base}, QStringLiteral("/")).codigo != 0)
        GTEST_SKIP() << "chattr +i does not work here";
    const auto abrir = qScopeGuard([&] { Soporte::Correr(QStringLiteral("chattr"), {QStringLiteral("-i"), base}, QStringLiteral("/")); });
    const Salida s = Reponer(carpeta, dir.path());
    EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("No se pudo quitar ") + base + QStringLiteral(" ("))) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("su diario queda"))) << s.errores.toStdString();
    EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario")));
    Soporte::Correr(QStringLiteral("chattr"), {QStringLiteral("-i"), base}, QStringLiteral("/"));
    Soporte::RepuestaComoEstaba(Reponer(carpeta, dir.path()), carpeta, {});
}

// A file written into a killed build's work folder once the replay judged
// what the folder holds, before it removes it: only what was judged goes,
// so the file stays with its folder, named as what that build did not put
// there; the rest goes back and the journal goes.
TEST(DemoDiario, AFileWrittenIntoAWorkFolderAfterItsJudgementIsKept)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), obra = ObraMuerta(dir);
    ASSERT_FALSE(obra.isEmpty());
    const Salida s = ReponerTrasJuzgar(carpeta, dir.path(), [&] { Soporte::EscribirBytes(obra + QStringLiteral("/notas de Ana.txt"), "mio"); });
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_EQ(Soporte::LeerBytes(obra + QStringLiteral("/notas de Ana.txt")), QByteArray("mio"));
    EXPECT_EQ(QDir(obra).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("notas de Ana.txt")});
    EXPECT_TRUE(s.errores.contains(obra + QStringLiteral(" (guarda notas de Ana.txt, que esa creación no puso; lo que ella puso ya no está: si eso no "
                                                         "hace falta, la carpeta puede quitarse)")))
        << s.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario")));
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/Kel2Emp.dat")));
}

// A file the replay judged the run's, in a killed build's work folder,
// replaced after that judgement and before its removal (another file moved
// over it, a folder, a link at its name): what stands at that name then is
// not what was judged, nor is a file written into since, so it stays with
// its folder, named, and the rest
// goes back; the journal goes.
TEST(DemoDiario, WhatReplacesAJudgedFileInAWorkFolderIsKept)
{
    struct Caso {
        const char* nombre;
        std::function<void(const QString&)> poner;   // at the judged file's path
        std::function<bool(const QString&)> sigue;   // what was put there is still there
    };
    const QList<Caso> casos = {
        {"another file moved over it",
         [](const QString& r) {
             Soporte::EscribirBytes(r + QStringLiteral(".nuevo"), "mio");
             ASSERT_EQ(::rename(QFile::encodeName(r + QStringLiteral(".nuevo")).constData(), QFile::encodeName(r).constData()), 0);
         },
         [](const QString& r) { return Soporte::LeerBytes(r) == QByteArray("mio"); }},
        {"written into",
         [](const QString& r) {
             QFile f(r);
             ASSERT_TRUE(f.open(QIODevice::Append));
             ASSERT_EQ(f.write("mio"), 3);
         },
         [](const QString& r) { return Soporte::LeerBytes(r).endsWith("mio"); }},
        {"a folder in its place",
         [](const QString& r) {
             ASSERT_TRUE(QFile::remove(r));
             ASSERT_TRUE(QDir().mkdir(r));
             Soporte::EscribirBytes(r + QStringLiteral("/notas.txt"), "mio");
         },
         [](const QString& r) { return Soporte::LeerBytes(r + QStringLiteral("/notas.txt")) == QByteArray("mio"); }},
        {"a link in its place",
         [](const QString& r) {
             ASSERT_TRUE(QFile::remove(r));
             ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), r));
         },
         [](const QString& r) { return QFileInfo(r).isSymLink(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        const QString carpeta = dir.filePath(QStringLiteral("demo")), obra = ObraMuerta(dir);
        ASSERT_FALSE(obra.isEmpty());
        const QString base = obra + QStringLiteral("/Rivi12.db");
        ASSERT_TRUE(QFileInfo(base).isFile());
        const Salida s = ReponerTrasJuzgar(carpeta, dir.path(), [&] { c.poner(base); });
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        EXPECT_TRUE(c.sigue(base)) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(obra + QStringLiteral(" (guarda Rivi12.db, que esa creación no puso;"))) << s.errores.toStdString();
        EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
        EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario")));
        EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/Kel2Emp.dat")));
    }
}

// A build killed once a database is written in its work folder, before the
// journal names it by its bytes (a first build, then a rebuild): the next
// start knows it as the run's by the name the journal gave it first, and
// leaves nothing of the run's, naming nothing as someone else's.
TEST(DemoDiario, ADatabaseKilledAsItIsWrittenIsTheRunsByItsName)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    for (const bool primera : {true, false}) {
        SCOPED_TRACE(primera ? "first build" : "rebuild");
        QMap<QString, QByteArray> antes;
        if (!primera) {
            ASSERT_EQ(Demo(argumentos, dir.path()).codigo, 0);
            antes = Soporte::Arbol(carpeta);
        }
        ASSERT_EQ(Demo(argumentos, dir.path(), MuereTras("escrita")).codigo, 128);
        ASSERT_TRUE(QFileInfo::exists(Obra(carpeta) + QStringLiteral("/Rivi12.db")));
        Soporte::RepuestaComoEstaba(Reponer(carpeta, dir.path()), carpeta, antes);
    }
}

// A folder whose name takes 240 of the 255 bytes a name may have (the lock
// beside it would not fit under its own name): built, killed and put back,
// and built again; no lock is left beside it.
TEST(DemoDiario, AFolderWithANameNearTheLimitIsBuilt)
{
    QTemporaryDir dir;
    const QString nombre = QString(238, QLatin1Char('n')) + QString::fromUtf8("\xc3\xb1");   // "ñ": two bytes
    ASSERT_EQ(QFile::encodeName(nombre).size(), 240);
    const QString carpeta = dir.filePath(nombre);
    const QStringList argumentos = Soporte::CompaniaPequena(carpeta, dir.filePath(QStringLiteral("esquema")));
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(Demo(argumentos, dir.path(), MuereTras("lista")).codigo, 128);
    Salida s = Reponer(carpeta, dir.path());
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta));
    s = Demo(argumentos, dir.path());
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Rivi12.db")));
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.rivi12-demo.cerrojo")}, QDir::Files | QDir::Hidden), QStringList());
}

// A build whose copy of a file as it was cannot be written (no file may
// grow: a full disk) fails in one line naming the copy, and leaves no
// copies folder, nor does its replay.
TEST(DemoDiario, ACopyThatCannotBeWrittenLeavesNoCopiesFolder)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo/")), lista = carpeta + QStringLiteral("Kel2Emp.dat");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    Soporte::EscribirBytes(lista, QByteArray(4096, 'x'));
    Instalacion::Diario diario(carpeta);
    QString error;
    ASSERT_TRUE(diario.Tomar(&error)) << error.toStdString();
    bool escrito = true;
    {
        rlimit antes {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
        const auto senal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit poco{1024, antes.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &poco), 0);
        escrito = diario.Archivo(lista, QStringLiteral("Kel2Emp.dat"), false, &error);
        ::setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, senal);
    }
    EXPECT_FALSE(escrito);
    EXPECT_TRUE(error.contains(carpeta + QStringLiteral(".rivi12-demo.diario.d/1"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral(".rivi12-demo.diario.d")));
    const Instalacion::Diario::Resultado r = diario.Reponer([](const QStringList&, const QStringList&, bool* ok) {
        *ok = true;
        return QString();
    });
    EXPECT_TRUE(r.noRepuestos.isEmpty()) << r.noRepuestos.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
    EXPECT_EQ(Soporte::LeerBytes(lista), QByteArray(4096, 'x'));
}

// A rebuild stopped by a signal once the earlier database has its second
// link in the work folder and before the journal names it there: the
// earlier company is whole again, no work folder stays, and nothing is
// named as no longer the build's.
TEST(DemoDiario, ASignalAsTheEarlierDatabaseIsKeptAsideLeavesNoWorkFolder)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(Demo(argumentos, dir.path()).codigo, 0);
    Cambiada(carpeta);
    const auto antes = Soporte::Arbol(carpeta);
    const Salida s = Demo(argumentos, dir.path(), {Soporte::SenalTras("apartada", SIGINT)});
    EXPECT_NE(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("SIGINT"))) << s.errores.toStdString();
    EXPECT_FALSE(s.errores.contains(QStringLiteral("ya no es lo que hizo"))) << s.errores.toStdString();
    EXPECT_EQ(Obras(carpeta), QStringList());
    EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// A rebuild whose earlier database, kept aside, is written by another
// program before the build ends (it held it open): the build ends whole,
// and its work folder, no longer only what it put there, stays and is
// named in its line.
TEST(DemoDiario, AKeptAsideDatabaseChangedBeforeTheEndIsNamed)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(Demo(argumentos, dir.path()).codigo, 0);
    QProcess p;
    // the builder stops itself once its databases are in place, before it ends
    Soporte::Lanzar(p, QStringLiteral(RIVI12_DEMO), argumentos, dir.path(), {Soporte::SenalTras("confirmada", SIGSTOP)});
    ASSERT_TRUE(p.waitForStarted());
    const auto detenido = [&] {
        QFile f(QStringLiteral("/proc/%1/stat").arg(p.processId()));
        return f.open(QIODevice::ReadOnly) && f.readAll().split(')').value(1).trimmed().startsWith('T');
    };
    for (int i = 0; i < 3000 && !detenido() && p.state() == QProcess::Running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(detenido());
    const QStringList obras = Obras(carpeta);
    ASSERT_EQ(obras.size(), 1);
    const QString aparte = carpeta + QStringLiteral("/DEMO/") + obras.first() + QStringLiteral("/.viejo-1");
    ASSERT_TRUE(QFileInfo(aparte).isFile());
    {
        QFile f(aparte);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("escrito por otro programa");
    }
    ::kill(pid_t(p.processId()), SIGCONT);
    const Salida s = Soporte::Terminar(p);
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    const QString obra = carpeta + QStringLiteral("/DEMO/") + obras.first();
    EXPECT_TRUE(QFileInfo(aparte).isFile());
    EXPECT_TRUE((s.errores + s.salida).contains(obra + QStringLiteral(" (guarda .viejo-1"))) << (s.errores + s.salida).toStdString();
}
