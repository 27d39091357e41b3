// The demo company is made aside and put in place in one step that cannot
// be half done: whatever cuts a build, every entry opens a whole company
// (the one there was, or the new one) or refuses, and so does any copy of
// the folder taken at that moment; the next start leaves nothing of the run.
#include "support/CompaniaServidor.h"
#include "support/Procesos.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <csignal>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Soporte::Correr;
using Soporte::Salida;
using Soporte::SenalTras;

Soporte::Variables Demo(const QString& carpeta, const Soporte::Variables& mas = {})
{
    return Soporte::VariablesDemo(QStringLiteral(RIVI12_PROGRAMA), carpeta, mas);
}

// The lot's saved vouchers as its report says; -1 when it says none.
int Guardados(const Salida& s)
{
    static const QRegularExpression re(QStringLiteral("Cantidad de comprobantes guardados: (\\d+)"));
    int n = -1;
    for (auto it = re.globalMatch(s.salida + s.errores); it.hasNext();) n = it.next().captured(1).toInt();
    return n;
}

// One number a SQLite file answers; -1 when it does not open or answer.
int Contar(const QString& archivo, const QString& sql)
{
    if (!QFileInfo(archivo).isFile()) return -1;
    const QString con = QStringLiteral("puesta_") + QUuid::createUuid().toString(QUuid::Id128);
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), con);
        db.setDatabaseName(archivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(con);
    return n;
}

// What a whole demo company holds, as the model has it: every table, the
// external lots, its settings and users files, the list and hive naming it.
void Entera(const QString& carpeta, const QString& modelo, const char* donde)
{
    SCOPED_TRACE(donde);
    const QString tablas = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    EXPECT_EQ(Contar(carpeta + QStringLiteral("/DEMO/Rivi12.db"), tablas), Contar(modelo + QStringLiteral("/DEMO/Rivi12.db"), tablas));
    EXPECT_EQ(Contar(carpeta + QStringLiteral("/DEMO/TERC.db"), QStringLiteral("SELECT COUNT(*) FROM SalidaTrvs_2")), 316);
    // the users file carries the moment it was written: whole is its size
    EXPECT_EQ(QFileInfo(carpeta + QStringLiteral("/DEMO/Kel2Pas.dat")).size(), QFileInfo(modelo + QStringLiteral("/DEMO/Kel2Pas.dat")).size());
    for (const char* f : {"DEMO/Kel2Base.ini", "Kel2Emp.dat", "registro/maquina.ini"})
        EXPECT_EQ(Soporte::LeerBytes(carpeta + QLatin1Char('/') + QLatin1String(f)), Soporte::LeerBytes(modelo + QLatin1Char('/') + QLatin1String(f))) << f;
}

// The vouchers of lot 1001 the company holds (287 once the lot ran).
int Comprobantes(const QString& carpeta)
{
    return Contar(carpeta + QStringLiteral("/DEMO/Rivi12.db"), QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP"));
}

// Every step of a build, in order: a step a build does not reach lets it end.
const char* const kPasos[] = {"cerrojo", "obra", "archivos", "registro", "lista", "anotada", "acto-1", "acto-2", "acto-3",
                               "acto-4", "acto-5", "acto-6", "acto-7", "acto-8", "bases"};

// Whether a step comes before the company's record: a cut there leaves the
// company there was.
bool Antes(const char* paso)
{
    for (const char* p : {"cerrojo", "obra", "archivos", "registro", "lista"})
        if (QLatin1String(p) == QLatin1String(paso)) return true;
    return false;
}

// A copy of the folder taken now, by a tool, and its restore in place.
struct Copia {
    const char* herramienta;
    QStringList tomar, reponer;
};

} // namespace

// A first build and a rebuild cut by SIGKILL after every step. After each
// cut, every entry either opens a whole company or refuses: the program by
// hand (its hive named), the lot run directly, the lot through
// scripts/rivi12, then scripts/demo; and a copy of the folder taken at that
// moment by tar, cp -r and rsync -a, restored in place, is whole once its
// next start ran. The company there before stays, with all its vouchers,
// until the record; from it on the new one is finished forward. The next
// start leaves nothing of the run, beside the hive too.
struct Corte {
    bool primera;
    const char* paso;
};

class DemoPuestaCorte : public ::testing::TestWithParam<Corte> {};

TEST_P(DemoPuestaCorte, LeavesAWholeCompanyToEveryEntryAndEveryCopy)
{
    const bool primera = GetParam().primera;
    const char* const paso = GetParam().paso;
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), modelo = dir.filePath(QStringLiteral("modelo"));
    // the model: the demo as scripts/demo leaves it, lot 1001 run, kept aside with its paths
    const Salida m = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), {}, dir.path(), Demo(carpeta));
    ASSERT_EQ(m.codigo, 0) << m.errores.toStdString();
    // files of the person's, in the company folder and beside it: never touched
    Soporte::EscribirBytes(carpeta + QStringLiteral("/DEMO/notas de Ana.txt"), "mio");
    Soporte::EscribirBytes(carpeta + QStringLiteral("/leame.txt"), "suyo");
    ASSERT_EQ(Correr(QStringLiteral("cp"), {QStringLiteral("-a"), carpeta, modelo}, dir.path()).codigo, 0);
    ASSERT_EQ(Comprobantes(modelo), 287);
    const QString tar = dir.filePath(QStringLiteral("copia.tar"));
    const QList<Copia> copias = {
        {"tar", {QStringLiteral("tar"), QStringLiteral("-cf"), tar, QStringLiteral("-C"), dir.path(), QStringLiteral("demo")},
         {QStringLiteral("tar"), QStringLiteral("-xf"), tar, QStringLiteral("-C"), dir.path()}},
        {"cp -r", {QStringLiteral("cp"), QStringLiteral("-r"), carpeta, dir.filePath(QStringLiteral("copia-cp"))},
         {QStringLiteral("cp"), QStringLiteral("-r"), dir.filePath(QStringLiteral("copia-cp")), carpeta}},
        {"rsync -a", {QStringLiteral("rsync"), QStringLiteral("-a"), carpeta + QLatin1Char('/'), dir.filePath(QStringLiteral("copia-rsync/"))},
         {QStringLiteral("rsync"), QStringLiteral("-a"), dir.filePath(QStringLiteral("copia-rsync/")), carpeta + QLatin1Char('/')}},
    };
    const auto correr = [&](const QStringList& c) { return Correr(c.first(), c.mid(1), dir.path()); };
    {
            QDir(carpeta).removeRecursively();
            for (const char* c : {"copia-cp", "copia-rsync"}) QDir(dir.filePath(QLatin1String(c))).removeRecursively();
            if (!primera) {
                ASSERT_EQ(Correr(QStringLiteral("cp"), {QStringLiteral("-a"), modelo, carpeta}, dir.path()).codigo, 0);
            }
            const Salida k = Correr(QStringLiteral(RIVI12_DEMO), Soporte::CompaniaDemo(carpeta), dir.path(), {SenalTras(paso, SIGKILL)});
            // a step past the build's last act: it ended whole
            const bool cortada = k.codigo == 128;
            ASSERT_TRUE(cortada || k.codigo == 0) << k.errores.toStdString();
            // a first build cut before it made the folder leaves nothing to copy
            const bool copiable = QFileInfo(carpeta).isDir();
            if (copiable) {
                for (const Copia& c : copias) ASSERT_EQ(correr(c.tomar).codigo, 0) << c.herramienta;
            }
            // the company there was (its vouchers), or the new one, finished
            const bool nueva = primera || !cortada || !Antes(paso);
            int guardados = 0;

            // the program by hand, as the README shows it: a company not yet in place is refused
            const Salida a = Correr(QStringLiteral(RIVI12_PROGRAMA), {QStringLiteral("00/DEMO/DEMO")}, dir.path(),
                                    {{QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                                     {QStringLiteral("RIVI12_REGISTRO_MAQUINA"), carpeta + QStringLiteral("/registro/maquina.ini")},
                                     {QStringLiteral("RIVI12_REGISTRO_USUARIO"), carpeta + QStringLiteral("/registro/usuario.ini")}});
            EXPECT_TRUE(a.codigo == 0 || a.codigo == 2) << a.errores.toStdString();
            // cut while its record is there (from the record to the last act)
            if (cortada && !Antes(paso) && QLatin1String(paso) != QLatin1String("bases")) {
                EXPECT_EQ(a.codigo, 2) << a.errores.toStdString();
                // a first build's company is not listed until the list's act
                EXPECT_TRUE(a.errores.contains(QStringLiteral("no está terminada"))
                            || (primera && a.errores.contains(QStringLiteral("No se encontró el archivo de empresas"))))
                    << a.errores.toStdString();
            }
            // the lot run directly
            const Salida e = Correr(QStringLiteral(RIVI12_DEMO_EJECUTAR), {QStringLiteral("00/DEMO/DEMO"), QStringLiteral("1001")}, dir.path(),
                                    Demo(carpeta, {{QStringLiteral("RIVI12_REGISTRO_MAQUINA"), carpeta + QStringLiteral("/registro/maquina.ini")},
                                                   {QStringLiteral("RIVI12_REGISTRO_USUARIO"), carpeta + QStringLiteral("/registro/usuario.ini")}}));
            EXPECT_TRUE(e.codigo == 0 || e.codigo == 2) << e.errores.toStdString();
            if (e.codigo == 0) guardados += Guardados(e);
            // the lot through scripts/rivi12: its start finishes or removes what the run left first
            const Salida r = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12"), {QStringLiteral("--lote"), QStringLiteral("1001"), QStringLiteral("00/DEMO/DEMO")},
                                    dir.path(), Demo(carpeta));
            if (!primera || !cortada || !Antes(paso)) {
                EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
                guardados += Guardados(r);
                // the company there was keeps its vouchers: the lot saves none again
                EXPECT_EQ(guardados, nueva ? 287 : 0) << r.salida.toStdString() << r.errores.toStdString();
            }
            // (a first build cut before it made its folder: scripts/rivi12 has no installation to start)
            if (!primera) {
                EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
            }
            const Salida d = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), {}, dir.path(), Demo(carpeta));
            EXPECT_EQ(d.codigo, 0) << d.errores.toStdString();
            EXPECT_TRUE(d.salida.contains(QStringLiteral("** Proceso Terminado **"))) << d.salida.toStdString();
            EXPECT_EQ(Comprobantes(carpeta), 287);
            Entera(carpeta, modelo, "in place");
            if (!primera) {
                EXPECT_EQ(Soporte::LeerBytes(carpeta + QStringLiteral("/DEMO/notas de Ana.txt")), QByteArray("mio"));
                EXPECT_EQ(Soporte::LeerBytes(carpeta + QStringLiteral("/leame.txt")), QByteArray("suyo"));
                // every run's report stays in one file: the first lot's lines too
                EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/DEMO/Lote1001.txt")).count("** Proceso Terminado **") >= 2);
            }
            EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());

            for (const Copia& c : copias) {
                if (!copiable) break;
                SCOPED_TRACE(c.herramienta);
                QDir(carpeta).removeRecursively();
                ASSERT_EQ(correr(c.reponer).codigo, 0);
                const Salida s = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), {}, dir.path(), Demo(carpeta));
                EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
                EXPECT_TRUE(s.salida.contains(QStringLiteral("** Proceso Terminado **"))) << s.salida.toStdString();
                // the copy's company: the one there was, its vouchers kept, or the new one, its lot saved whole
                EXPECT_EQ(Guardados(s), nueva ? 287 : 0) << s.salida.toStdString();
                EXPECT_EQ(Comprobantes(carpeta), 287);
                Entera(carpeta, modelo, c.herramienta);
                EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
            }
        }
}

std::vector<Corte> Cortes()
{
    std::vector<Corte> c;
    // a first build has three acts: the company folder, the hive, the list
    for (const char* p : kPasos)
        if (!QByteArray(p).startsWith("acto-") || QByteArray(p).mid(5).toInt() <= 3) c.push_back({true, p});
    for (const char* p : kPasos) c.push_back({false, p});
    return c;
}

INSTANTIATE_TEST_SUITE_P(Pasos, DemoPuestaCorte, ::testing::ValuesIn(Cortes()), [](const ::testing::TestParamInfo<Corte>& i) {
    return std::string(i.param.primera ? "Primera_" : "Nueva_") + QString::fromLatin1(i.param.paso).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
});

// A record that is no regular file (a FIFO, a link to /dev/zero) is never
// read: the start ends at once saying so, touching nothing, and the program
// refuses the company meanwhile.
TEST(DemoPuesta, ARecordThatIsAFifoOrALinkIsRefusedWithoutHanging)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), Soporte::CompaniaDemo(carpeta), dir.path()).codigo, 0);
    const QString registro = carpeta + QStringLiteral("/.rivi12-demo.puesta");
    const QByteArray lista = Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat"));
    for (const char* forma : {"fifo", "link"}) {
        SCOPED_TRACE(forma);
        QFile::remove(registro);
        const bool hecho = QLatin1String(forma) == QLatin1String("fifo") ? ::mkfifo(QFile::encodeName(registro).constData(), 0600) == 0
                                                                          : QFile::link(QStringLiteral("/dev/zero"), registro);
        ASSERT_TRUE(hecho);
        const Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, dir.path());
        EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QStringLiteral("no es un registro de puesta en su lugar"))) << s.errores.toStdString();
        EXPECT_EQ(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")), lista);
        const Salida p = Correr(QStringLiteral(RIVI12_PROGRAMA), {QStringLiteral("00/DEMO/DEMO")}, dir.path(),
                                {{QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                                 {QStringLiteral("RIVI12_REGISTRO_MAQUINA"), carpeta + QStringLiteral("/registro/maquina.ini")}});
        EXPECT_EQ(p.codigo, 2) << p.errores.toStdString();
        EXPECT_TRUE(p.errores.contains(QStringLiteral("no está terminada"))) << p.errores.toStdString();
    }
}

// A folder whose name takes 240 of the 255 bytes a name may have (the lock
// beside it would not fit under its own name): built, killed and its start
// run, and built again; no lock is left beside it.
TEST(DemoPuesta, AFolderWithANameNearTheLimitIsBuilt)
{
    QTemporaryDir dir;
    const QString nombre = QString(238, QLatin1Char('n')) + QString::fromUtf8("\xc3\xb1");   // "ñ": two bytes
    ASSERT_EQ(QFile::encodeName(nombre).size(), 240);
    const QString carpeta = dir.filePath(nombre);
    const QStringList argumentos = Soporte::CompaniaPequena(carpeta, dir.filePath(QStringLiteral("esquema")));
    ASSERT_FALSE(argumentos.isEmpty());
    for (const char* paso : {"lista", "acto-1"}) {
        SCOPED_TRACE(paso);
        QDir(carpeta).removeRecursively();
        ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path(), {SenalTras(paso, SIGKILL)}).codigo, 128);
        Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, dir.path());
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
        s = Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir.path());
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Rivi12.db")));
        EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.rivi12-demo.cerrojo")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// A rebuild killed once its record was written, then the start that
// finishes it killed after each of its acts: a copy taken then (tar) and the
// folder itself are each finished by their next start, forward, the new
// company whole and nothing of the run left.
TEST(DemoPuesta, AStartKilledWhileItFinishesIsFinishedByTheNextAndByACopy)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo")), modelo = dir.filePath(QStringLiteral("modelo"));
    const QString tar = dir.filePath(QStringLiteral("copia.tar"));
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), Soporte::CompaniaDemo(carpeta), dir.path()).codigo, 0);
    ASSERT_EQ(Correr(QStringLiteral("cp"), {QStringLiteral("-a"), carpeta, modelo}, dir.path()).codigo, 0);
    for (const char* paso : {"acto-1", "acto-3", "acto-6", "acto-7"}) {
        SCOPED_TRACE(paso);
        QDir(carpeta).removeRecursively();
        ASSERT_EQ(Correr(QStringLiteral("cp"), {QStringLiteral("-a"), modelo, carpeta}, dir.path()).codigo, 0);
        ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), Soporte::CompaniaDemo(carpeta), dir.path(), {SenalTras("anotada", SIGKILL)}).codigo, 128);
        const Salida k = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, dir.path(), {SenalTras(paso, SIGKILL)});
        ASSERT_EQ(k.codigo, 128) << k.errores.toStdString();
        ASSERT_EQ(Correr(QStringLiteral("tar"), {QStringLiteral("-cf"), tar, QStringLiteral("-C"), dir.path(), QStringLiteral("demo")}, dir.path()).codigo, 0);
        for (const bool copia : {false, true}) {
            SCOPED_TRACE(copia ? "the copy" : "in place");
            if (copia) {
                QDir(carpeta).removeRecursively();
                ASSERT_EQ(Correr(QStringLiteral("tar"), {QStringLiteral("-xf"), tar, QStringLiteral("-C"), dir.path()}, dir.path()).codigo, 0);
            }
            const Salida s = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12"), {QStringLiteral("--lote"), QStringLiteral("1001"), QStringLiteral("00/DEMO/DEMO")},
                                    dir.path(), Demo(carpeta));
            EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
            EXPECT_TRUE(s.errores.contains(QStringLiteral("se terminó de ponerla"))) << s.errores.toStdString();
            // the new company: its lot saved whole
            EXPECT_EQ(Guardados(s), 287) << s.salida.toStdString();
            EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
            EXPECT_EQ(Contar(carpeta + QStringLiteral("/DEMO/TERC.db"), QStringLiteral("SELECT COUNT(*) FROM SalidaTrvs_2")), 316);
        }
    }
}

// A record is outside input: one edited to name a table that is no table
// of its run, or a database that is neither of its two, renames nothing;
// the start says so and keeps it. Put back as written, it finishes.
TEST(DemoPuestaMysql, ARecordNamingATableNotOfItsRunRenamesNothing)
{
    RIVI_REQUIERE_MYSQL();
    Soporte::CompaniaServidor c(true, QStringLiteral("forja"), true);
    ASSERT_TRUE(c.listo);
    const Soporte::Corrida k = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), c.Argumentos(), c.clave,
                                                       {{QStringLiteral("RIVI12_INSTALACION_SENAL"), QStringLiteral("anotada:%1").arg(SIGKILL)}});
    ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
    const QString registro = c.carpeta + QStringLiteral("/.rivi12-demo.puesta");
    const QByteArray escrito = Soporte::LeerBytes(registro);
    ASSERT_TRUE(escrito.contains("\ntabla\t")) << escrito.constData();
    // a table of the account's own, not the run's
    ASSERT_TRUE(Soporte::Administrar(true, c.base, {QStringLiteral("CREATE TABLE AUDITA (x INT)")}));
    const QStringList antes = Soporte::Objetos(true, c.base);
    const qsizetype i = escrito.indexOf("\ntabla\t") + 1, fin = escrito.indexOf('\n', i);
    const QList<QByteArray> campos = escrito.mid(i, fin - i).split('\t');
    ASSERT_EQ(campos.size(), 4);
    struct Caso {
        const char* nombre;
        QByteArray linea;
    };
    for (const Caso& caso : {Caso{"another table", "tabla\tAUDITA\t" + campos[2] + '\t' + campos[3]},
                             Caso{"another database", "tabla\t" + campos[1] + "\tmysql\tuser2"}}) {
        SCOPED_TRACE(caso.nombre);
        Soporte::EscribirBytes(registro, escrito.left(i) + caso.linea + escrito.mid(fin));
        const Soporte::Corrida r = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
        EXPECT_NE(r.codigo, 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("no es de su creación"))) << r.salida.toStdString();
        EXPECT_EQ(Soporte::Objetos(true, c.base), antes);
        EXPECT_TRUE(QFileInfo::exists(registro));
    }
    Soporte::EscribirBytes(registro, escrito);
    const Soporte::Corrida f = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
    EXPECT_EQ(f.codigo, 0) << f.salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(registro));
    EXPECT_TRUE(Soporte::Objetos(true, c.base).contains(c.base + QStringLiteral(".AUDITA")));
    EXPECT_EQ(Soporte::RestosDeCreacion(c.carpeta), QStringList());
}

// A company another installation has not finished putting in place is
// never used from here: one in an installation whose record is there (a
// line naming it by hand), and one kept outside any installation that holds
// a record of its own (its folder restored from a copy taken mid-build).
// The start refuses, naming what finishes it, and touches neither.
TEST(DemoPuesta, ACompanyAnotherStartHasNotFinishedIsRefusedUntouched)
{
    QTemporaryDir dir;
    const QString otra = dir.filePath(QStringLiteral("otra")), aqui = dir.filePath(QStringLiteral("aqui"));
    const QString suelta = dir.filePath(QStringLiteral("suelta/EMP2"));
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), Soporte::CompaniaDemo(otra), dir.path()).codigo, 0);
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), Soporte::CompaniaDemo(otra), dir.path(), {SenalTras("anotada", SIGKILL)}).codigo, 128);
    ASSERT_TRUE(QFileInfo::exists(otra + QStringLiteral("/.rivi12-demo.puesta")));
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), Soporte::CompaniaDemo(aqui), dir.path()).codigo, 0);
    // a company folder alone, with the record a copy of it carried
    ASSERT_TRUE(QDir().mkpath(QFileInfo(suelta).absolutePath()));
    ASSERT_EQ(Correr(QStringLiteral("cp"), {QStringLiteral("-a"), otra + QStringLiteral("/DEMO"), suelta}, dir.path()).codigo, 0);
    ASSERT_TRUE(QFileInfo::exists(suelta + QStringLiteral("/.rivi12-demo.puesta")));
    const QByteArray lista = Soporte::LeerBytes(aqui + QStringLiteral("/Kel2Emp.dat"));
    struct Caso {
        const char* nombre;
        QString carpeta;
        const char* dicho;
    };
    for (const Caso& c : {Caso{"in an installation not finished", otra + QStringLiteral("/DEMO/"), "cuya creación no terminó de ponerse en su lugar"},
                          Caso{"a folder holding its own record", suelta + QLatin1Char('/'), "que no terminó de ponerse en su lugar (su registro"}}) {
        SCOPED_TRACE(c.nombre);
        Soporte::EscribirBytes(aqui + QStringLiteral("/Kel2Emp.dat"), lista + "EMP2," + QFile::encodeName(c.carpeta) + "\r\n");
        const auto antes = Soporte::Arbol(dir.path());
        const Salida s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), aqui}, dir.path());
        EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QString::fromUtf8(c.dicho))) << s.errores.toStdString();
        EXPECT_EQ(Soporte::Cambios(antes, Soporte::Arbol(dir.path())), QStringList());
    }
}

// A MariaDB build killed once its tables were made aside, then its note
// turned into something that cannot be read whole (a FIFO): the start
// never takes it for no note, so neither the run's folder nor its tables
// go, and it says why; the note back, the next start removes both.
TEST(DemoPuestaMysql, ANoteThatCannotBeReadKeepsTheRunsFolderAndTables)
{
    RIVI_REQUIERE_MYSQL();
    Soporte::CompaniaServidor c(true, QStringLiteral("nota"), true);
    ASSERT_TRUE(c.listo);
    const Soporte::Corrida k = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), c.Argumentos(), c.clave,
                                                       {{QStringLiteral("RIVI12_INSTALACION_SENAL"), QStringLiteral("servidor:%1").arg(SIGKILL)}});
    ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
    const QStringList obras = QDir(c.carpeta).entryList({QStringLiteral(".rivi12-demo.obra-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(obras.size(), 1);
    const QString nota = c.carpeta + QLatin1Char('/') + obras.first() + QStringLiteral("/servidor");
    const QByteArray escrita = Soporte::LeerBytes(nota);
    ASSERT_FALSE(escrita.isEmpty());
    const QStringList hechos = Soporte::Objetos(true, c.base);
    ASSERT_NE(hechos, c.antes);
    ASSERT_TRUE(QFile::remove(nota));
    ASSERT_EQ(::mkfifo(QFile::encodeName(nota).constData(), 0600), 0);
    const Soporte::Corrida r = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
    EXPECT_NE(r.codigo, 0) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("no se puede leer entera"))) << r.salida.toStdString();
    EXPECT_TRUE(QFileInfo::exists(nota));
    EXPECT_EQ(Soporte::Objetos(true, c.base), hechos);
    ASSERT_TRUE(QFile::remove(nota));
    Soporte::EscribirBytes(nota, escrita);
    const Soporte::Corrida f = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
    EXPECT_EQ(f.codigo, 0) << f.salida.toStdString();
    EXPECT_EQ(Soporte::Objetos(true, c.base), c.antes);
    EXPECT_EQ(Soporte::RestosDeCreacion(c.carpeta), QStringList());
}
