// A killed build's journal against what a user leaves in the folders it
// made (a file, or a link leading outside, at a name the build was to write
// and never did), a journal written by the builder before work folders'
// files were named one by one, folders its replay cannot read, and a
// replay killed midway then restored from a backup.
#include "support/Procesos.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using Soporte::ConRsync;
using Soporte::ConTar;
using Soporte::Salida;

// The builder's test hook senal ("step:signal"), when there is one.
Soporte::Variables Senal(const QString& senal)
{
    return senal.isEmpty() ? Soporte::Variables() : Soporte::Variables{{QStringLiteral("RIVI12_INSTALACION_SENAL"), senal}};
}

// The builder in a session of its own (a signal it sends its process group
// stays there); 128 when a signal ended it.
Salida Demo(const QStringList& argumentos, const QString& cwd, const QString& senal = {})
{
    return Soporte::Correr(QStringLiteral(RIVI12_DEMO), argumentos, cwd, Senal(senal));
}

Salida Reponer(const QString& carpeta, const QString& cwd) { return Demo({QStringLiteral("--reponer"), carpeta}, cwd); }

QString Obra(const QString& carpeta)
{
    const QStringList o = QDir(carpeta + QStringLiteral("/DEMO")).entryList({QStringLiteral(".rivi12.obra-*")}, QDir::Dirs | QDir::Hidden);
    return o.size() == 1 ? carpeta + QStringLiteral("/DEMO/") + o.first() : QString();
}

bool HayRsync() { return !QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty(); }

} // namespace

// A killed build's work folder holding a user's file, or a link to a
// folder outside, at a name the build was to write there and never did (a
// database's log): in place or restored with rsync -a, the replay keeps it
// and what the link leads to, puts the rest back, and names the folder
// with what it holds.
TEST(DemoDiarioRevision, AUsersFileWhereTheBuildNeverWroteIsKept)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), fuera = dir.filePath(QStringLiteral("fuera"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    const struct {
        const char* nombre;
        bool enlace, restaurada;
    } casos[] = {{"Rivi12.db-journal", false, false}, {"Rivi12.db-wal", true, false}, {"Rivi12.db-journal", false, true}, {"Rivi12.db-wal", true, true}};
    for (const auto& c : casos) {
        if (c.restaurada && !HayRsync()) continue;
        SCOPED_TRACE(std::string(c.nombre) + (c.enlace ? ", a link outside" : ", a file") + (c.restaurada ? ", restored with rsync -a" : ", in place"));
        QDir(carpeta).removeRecursively();
        QDir(fuera).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(fuera));
        Soporte::EscribirBytes(fuera + QStringLiteral("/de Ana.txt"), "mio");
        ASSERT_EQ(Demo(argumentos, dir.path(), QStringLiteral("lista:9")).codigo, 128);
        const QString obra = Obra(carpeta), puesto = obra + QLatin1Char('/') + QLatin1String(c.nombre);
        ASSERT_FALSE(obra.isEmpty());
        ASSERT_FALSE(QFileInfo::exists(puesto));
        if (c.enlace) ASSERT_TRUE(QFile::link(fuera, puesto));
        else Soporte::EscribirBytes(puesto, "registro de Ana");
        if (c.restaurada) {
            const QString aparte = dir.filePath(QStringLiteral("respaldo"));
            QDir(aparte).removeRecursively();
            ASSERT_EQ(ConRsync(carpeta, aparte), QString());
        }
        const Salida s = Reponer(carpeta, dir.path());
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        if (c.enlace) EXPECT_EQ(QFileInfo(puesto).symLinkTarget(), fuera) << s.errores.toStdString();
        else EXPECT_EQ(Soporte::LeerBytes(puesto), QByteArray("registro de Ana")) << s.errores.toStdString();
        EXPECT_EQ(Soporte::LeerBytes(fuera + QStringLiteral("/de Ana.txt")), QByteArray("mio"));
        EXPECT_TRUE(s.errores.contains(obra + QStringLiteral(" (guarda ") + QLatin1String(c.nombre) + QStringLiteral(", que esa creación no puso;")))
            << s.errores.toStdString();
        EXPECT_EQ(QDir(obra).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList{QLatin1String(c.nombre)});
        EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/Kel2Emp.dat")));
        EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario")));
        EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
    }
}

namespace {

// The journal left as the builder before this one wrote it: a work
// folder's files named by nothing, each folder the run made by a mark on it
// (an extended attribute, where the file system keeps one) with its inode
// and birth time.
void DiarioAnterior(const QString& carpeta)
{
    const QString ruta = carpeta + QStringLiteral("/.rivi12-demo.diario");
    const QList<QByteArray> lineas = Soporte::LeerBytes(ruta).split('\n');
    QByteArray obra, salida;
    for (const QByteArray& l : lineas)
        if (l.startsWith("O ")) obra = l.mid(2) + '/';
    ASSERT_FALSE(obra.isEmpty());
    for (QByteArray l : lineas) {
        const QList<QByteArray> c = l.split(' ');
        if (l.isEmpty() || c[0] == "P" || (c[0] == "I" && c.size() > 2 && c[1].startsWith(obra))) continue;
        if (c[0] == "I" && c.size() > 2 && c[2] == "d:") {
            const QByteArray lugar = QFile::encodeName(c[1] == "." ? carpeta : carpeta + QLatin1Char('/') + QString::fromUtf8(c[1]));
            const QByteArray marca = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
            const bool marcada = ::lsetxattr(lugar.constData(), "user.rivi12-demo.obra", marca.constData(), size_t(marca.size()), 0) == 0;
            struct statx sx {};
            ASSERT_EQ(::statx(AT_FDCWD, lugar.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx), 0);
            const QByteArray nacida = sx.stx_mask & STATX_BTIME
                                          ? QByteArray::number(qlonglong(sx.stx_btime.tv_sec)) + '.' + QByteArray::number(sx.stx_btime.tv_nsec)
                                          : QByteArray();
            l = "I " + c[1] + " d:" + (marcada ? marca : QByteArray()) + ':' + QByteArray::number(qulonglong(sx.stx_ino)) + ':' + nacida;
        }
        salida += l + '\n';
    }
    Soporte::EscribirBytes(ruta, salida);
}

} // namespace

// A build killed under the builder before this one (a first build, a
// rebuild), its journal naming the work folder only by its mark: the next
// start cannot tell the half-built database in it from a user's file. It
// never says that database is not the build's nor lets the journal go with
// it left: nothing is touched, the journal stays, and the line names the
// folder with what it holds and how to go on. Done as it says (the folder
// removed), the next start puts everything back.
TEST(DemoDiarioRevision, AJournalFromTheEarlierBuilderNeverCallsItsWorkFoldersFilesAUsers)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    const struct {
        bool primera, restaurada;
    } casos[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const auto& c : casos) {
        if (c.restaurada && !HayRsync()) continue;
        SCOPED_TRACE(std::string(c.primera ? "first build" : "rebuild") + (c.restaurada ? ", restored with rsync -a" : ", in place"));
        QDir(carpeta).removeRecursively();
        QMap<QString, QByteArray> antes;
        if (!c.primera) {
            ASSERT_EQ(Demo(argumentos, dir.path()).codigo, 0);
            antes = Soporte::Arbol(carpeta);
        }
        ASSERT_EQ(Demo(argumentos, dir.path(), QStringLiteral("lista:9")).codigo, 128);
        const QString obra = Obra(carpeta);
        ASSERT_FALSE(obra.isEmpty());
        DiarioAnterior(carpeta);
        if (c.restaurada) {
            const QString aparte = dir.filePath(QStringLiteral("respaldo"));
            QDir(aparte).removeRecursively();
            ASSERT_EQ(ConRsync(carpeta, aparte), QString());
        }
        const auto dejada = Soporte::Arbol(carpeta);
        Salida s = Reponer(carpeta, dir.path());
        EXPECT_NE(s.codigo, 0) << s.errores.toStdString();
        EXPECT_FALSE(s.errores.contains(QStringLiteral("que esa creación no puso"))) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(obra + QStringLiteral(" guarda Rivi12.db"))) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("quite esa carpeta y corra de nuevo"))) << s.errores.toStdString();
        EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
        EXPECT_EQ(Soporte::Cambios(dejada, Soporte::Arbol(carpeta)), QStringList());
        // as the line says
        ASSERT_TRUE(QDir(obra).removeRecursively());
        s = Reponer(carpeta, dir.path());
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("no terminó: se repuso lo que había cambiado."))) << s.errores.toStdString();
        EXPECT_FALSE(s.errores.contains(QStringLiteral("ya no es lo que hizo"))) << s.errores.toStdString();
        if (c.primera) EXPECT_FALSE(QFileInfo::exists(carpeta));
        else EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(carpeta)), QStringList());
        EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
    }
}

namespace {

// The builder as a user the folder's rights bind (root is not bound by
// them: nobody then; false when there is none), else as this process (-1
// as uid).
bool UsuarioAtado(uid_t& uid, gid_t& gid)
{
    if (::geteuid() != 0) return true;
    const passwd* nadie = ::getpwnam("nobody");
    if (!nadie) return false;
    uid = nadie->pw_uid;
    gid = nadie->pw_gid;
    return true;
}

// A small company at dir's folder "demo" that user may build: dir open to
// all, the schema readable by all. Its arguments; empty when not made.
QStringList CompaniaDeTodos(const QTemporaryDir& dir)
{
    const QString esquema = dir.filePath(QStringLiteral("esquema"));
    if (!QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777))) return {};
    const QStringList argumentos = Soporte::CompaniaPequena(dir.filePath(QStringLiteral("demo")), esquema);
    if (argumentos.isEmpty() || !QFile::setPermissions(esquema + QStringLiteral("/13_py_uy_padron.sql"), QFileDevice::Permissions(0x4444)))
        return {};
    return argumentos;
}

// A start refused in one line that names the folder it cannot read and how to go on.
void NoPuedeLeer(const Salida& s, const QString& carpeta)
{
    EXPECT_NE(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("no se puede leer ") + carpeta)) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("dele permiso de lectura"))) << s.errores.toStdString();
    EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
}

// The builder as that user (-1 as uid: as this process), from cwd; 128 when a signal ended it.
Salida DemoComo(uid_t uid, gid_t gid, const QStringList& argumentos, const QString& cwd, const QString& senal = {})
{
    QProcess p;
    Soporte::Lanzar(p, QStringLiteral(RIVI12_DEMO), argumentos, cwd, Senal(senal), {}, [uid, gid] {
        if (uid == uid_t(-1)) return;
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    });
    return Soporte::Terminar(p);
}

} // namespace

// A folder a killed build made that its replay cannot read (its rights
// taken away, or restored without them): the work folder, the company's
// folder. It is never taken for empty nor for someone else's, and a file in
// it is never taken for gone: nothing is touched, the journal stays, and
// the line names it and how to go on. With its rights back, the next start
// puts everything back.
TEST(DemoDiarioRevision, AFolderTheReplayCannotReadKeepsTheJournal)
{
    QTemporaryDir dir;
    uid_t uid = uid_t(-1);
    gid_t gid = gid_t(-1);
    if (!UsuarioAtado(uid, gid)) GTEST_SKIP() << "run as root and there is no user nobody to be bound by a folder's rights";
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = CompaniaDeTodos(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    const struct {
        const char* nombre;
        bool obra;
        QFileDevice::Permissions permisos;
    } casos[] = {{"the work folder, no rights", true, {}},
                 {"the work folder, read without search", true, QFileDevice::ReadOwner},
                 {"the company's folder, no rights", false, {}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(carpeta).removeRecursively();
        ASSERT_EQ(DemoComo(uid, gid, argumentos, dir.path(), QStringLiteral("lista:9")).codigo, 128);
        const QString obra = Obra(carpeta), cerrada = c.obra ? obra : carpeta + QStringLiteral("/DEMO");
        ASSERT_FALSE(obra.isEmpty());
        const auto dejada = Soporte::Arbol(carpeta);
        const auto permisos = QFileInfo(cerrada).permissions();
        ASSERT_TRUE(QFile::setPermissions(cerrada, c.permisos));
        Salida s = DemoComo(uid, gid, {QStringLiteral("--reponer"), carpeta}, dir.path());
        ASSERT_TRUE(QFile::setPermissions(cerrada, permisos));
        NoPuedeLeer(s, cerrada);
        EXPECT_FALSE(s.errores.contains(QStringLiteral("se repuso"))) << s.errores.toStdString();
        EXPECT_FALSE(s.errores.contains(QStringLiteral("quedó como estaba"))) << s.errores.toStdString();
        EXPECT_EQ(Soporte::Cambios(dejada, Soporte::Arbol(carpeta)), QStringList());
        // as the line says
        s = DemoComo(uid, gid, {QStringLiteral("--reponer"), carpeta}, dir.path());
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("no terminó: se repuso lo que había cambiado."))) << s.errores.toStdString();
        EXPECT_FALSE(s.errores.contains(QStringLiteral("ya no es lo que hizo"))) << s.errores.toStdString();
        EXPECT_FALSE(QFileInfo::exists(carpeta));
    }
}

// A rebuild killed as it ended (its journal says so), its work folder,
// which holds the earlier database kept aside, then unreadable to the next
// start: that start never calls it someone else's nor lets the journal go
// with it: it names the folder and how to go on, and the journal stays.
// With its rights back, the next start tidies it and keeps the company.
TEST(DemoDiarioRevision, AnEndedBuildsWorkFolderTheStartCannotReadKeepsTheJournal)
{
    QTemporaryDir dir;
    uid_t uid = uid_t(-1);
    gid_t gid = gid_t(-1);
    if (!UsuarioAtado(uid, gid)) GTEST_SKIP() << "run as root and there is no user nobody to be bound by a folder's rights";
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList argumentos = CompaniaDeTodos(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    ASSERT_EQ(DemoComo(uid, gid, argumentos, dir.path()).codigo, 0);
    ASSERT_EQ(DemoComo(uid, gid, argumentos, dir.path(), QStringLiteral("terminando:9")).codigo, 128);
    const QString obra = Obra(carpeta);
    ASSERT_FALSE(obra.isEmpty());
    const auto dejada = Soporte::Arbol(carpeta);
    const auto permisos = QFileInfo(obra).permissions();
    ASSERT_TRUE(QFile::setPermissions(obra, {}));
    Salida s = DemoComo(uid, gid, {QStringLiteral("--reponer"), carpeta}, dir.path());
    ASSERT_TRUE(QFile::setPermissions(obra, permisos));
    NoPuedeLeer(s, obra);
    EXPECT_FALSE(s.errores.contains(QStringLiteral("ya no es lo que hizo"))) << s.errores.toStdString();
    EXPECT_EQ(Soporte::Cambios(dejada, Soporte::Arbol(carpeta)), QStringList());
    // as the line says
    s = DemoComo(uid, gid, {QStringLiteral("--reponer"), carpeta}, dir.path());
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("había terminado: se quitó su diario, sin deshacer nada."))) << s.errores.toStdString();
    EXPECT_FALSE(s.errores.contains(QStringLiteral("ya no es lo que hizo"))) << s.errores.toStdString();
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Rivi12.db")));
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// A killed build's replay killed in turn (after its first act, once its
// journal says everything is back, once its copies went), the folder then
// restored from a backup that keeps only the bytes: the next start ends
// it as in place, with nothing of the run's left and nothing named.
TEST(DemoDiarioRevision, AReplayKilledMidwayAndRestoredIsEndedByTheNextStart)
{
    if (!HayRsync()) GTEST_SKIP() << "rsync is not installed (scripts/install-deps installs it)";
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), aparte = dir.filePath(QStringLiteral("respaldo"));
    const QStringList argumentos = Soporte::CompaniaPequena(dir);
    ASSERT_FALSE(argumentos.isEmpty());
    const struct {
        const char* nombre;
        QString (*respaldo)(const QString&, const QString&);
    } formas[] = {{"rsync -a", ConRsync}, {"tar", ConTar}};
    for (const auto& forma : formas)
        for (bool primera : {true, false})
            for (const char* paso : {"reponiendo", "ordenando", "terminada"}) {
                SCOPED_TRACE(std::string(forma.nombre) + (primera ? ", first build, " : ", rebuild, ") + paso);
                QDir(carpeta).removeRecursively();
                QDir(aparte).removeRecursively();
                QFile::remove(aparte + QStringLiteral(".tar"));
                QMap<QString, QByteArray> antes;
                if (!primera) {
                    ASSERT_EQ(Demo(argumentos, dir.path()).codigo, 0);
                    antes = Soporte::Arbol(carpeta);
                }
                ASSERT_EQ(Demo(argumentos, dir.path(), QStringLiteral("bases:9")).codigo, 128);
                ASSERT_EQ(Demo({QStringLiteral("--reponer"), carpeta}, dir.path(), QLatin1String(paso) + QStringLiteral(":9")).codigo, 128);
                ASSERT_EQ(forma.respaldo(carpeta, aparte), QString());
                Soporte::RepuestaComoEstaba(Reponer(carpeta, dir.path()), carpeta, antes);
            }
}
