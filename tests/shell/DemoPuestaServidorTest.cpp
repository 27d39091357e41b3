// A server company made aside and put in place in one step: PostgreSQL's
// part in one transaction committed after the record, MariaDB's in tables
// under the run's own names renamed to their places in one statement after
// it. Whatever cuts a build, every entry opens a whole company (the one
// there was, or the new one) or refuses, and so does a copy of the folder
// taken then; the next start leaves nothing of the run, in the folder or on
// the server, and touches nothing in use.
#include "support/CompaniaServidor.h"
#include "support/Procesos.h"
#include "support/Soporte.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Soporte::Administrar;
using Soporte::Correr;
using Soporte::Salida;
using Soporte::Variables;

// A list as one line, for the failures' messages.
std::string Texto(const QStringList& l) { return l.join(QStringLiteral(" | ")).toStdString(); }

QString Motor(bool mysql) { return mysql ? QStringLiteral("mysql") : QStringLiteral("postgresql"); }

// Another database for the company's user, empty, with every right a build
// needs (on MariaDB on its <base>_terc too); it goes with the object.
struct OtraBase {
    OtraBase(const Soporte::UsuarioServidor& u, const QString& nombre)
        : mysql(u.mysql), base(mysql ? Soporte::CrearBaseMysql(nombre) : Soporte::CrearBasePostgres(nombre))
    {
        if (base.isEmpty() || !u.hecho) return;
        lista = Administrar(mysql, mysql ? QString() : QStringLiteral("postgres"),
                            mysql ? QStringList{QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(base, u.usuario),
                                                QStringLiteral("GRANT ALL ON %1_terc.* TO '%2'@'%'").arg(base, u.usuario)}
                                  : QStringList{QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(base, u.usuario)});
    }
    ~OtraBase()
    {
        if (!base.isEmpty()) Soporte::BorrarBaseServidor(Motor(mysql), base);
    }
    OtraBase(const OtraBase&) = delete;
    OtraBase& operator=(const OtraBase&) = delete;
    const bool mysql;
    const QString base;
    bool lista = false;
};

// The builder's arguments for the company at carpeta on base: the small one
// of c (one table of db/, one of the external database), or with lote the
// demo company as scripts/demo builds it.
QStringList Argumentos(const Soporte::CompaniaServidor& c, const QString& carpeta, const QString& base, bool lote)
{
    QStringList a = c.Argumentos();
    if (lote) {
        a = Soporte::CompaniaDemo(carpeta) + a.mid(a.indexOf(QStringLiteral("--motor")));
    } else {
        a[0] = carpeta;
        // the external database's rows: a whole company is counted by them too
        a << QStringLiteral("--datos-terceros") << QStringLiteral(RIVI_SOURCE_DIR "/demo/terceros.sql");
    }
    a[a.indexOf(QStringLiteral("--base")) + 1] = base;
    return a;
}

// scripts/demo's and scripts/rivi12's server options for c's user on base.
QStringList OpcionesDemo(const Soporte::CompaniaServidor& c, const QString& base)
{
    return {QStringLiteral("--motor"), Motor(c.mysql), QStringLiteral("--servidor"), Soporte::Valor(c.mysql, "host"), QStringLiteral("--puerto"),
            Soporte::Valor(c.mysql, "port"), QStringLiteral("--base"), base, QStringLiteral("--usuario-base"), c.usuario};
}

Variables Demo(const QString& carpeta, const QString& clave, const Variables& mas = {})
{
    return Soporte::VariablesDemo(QStringLiteral(RIVI12_PROGRAMA), carpeta, Variables{{QStringLiteral("RIVI12_DEMO_PASSWORD"), clave}} + mas);
}

// The hives of the demo at carpeta, for the programs run by hand.
Variables Hives(const QString& carpeta)
{
    return {{QStringLiteral("RIVI12_REGISTRO_MAQUINA"), carpeta + QStringLiteral("/registro/maquina.ini")},
            {QStringLiteral("RIVI12_REGISTRO_USUARIO"), carpeta + QStringLiteral("/registro/usuario.ini")}};
}

// What the server holds of a company, its database's name taken out: two
// whole companies on two databases read the same.
QStringList Normal(const QStringList& objetos, const QString& base)
{
    QStringList o = objetos;
    for (QString& s : o) s.replace(base, QStringLiteral("BASE"));
    o.sort();
    return o;
}

// Tables under a run's names (r12o...) in those databases (on MariaDB with
// their <base>_terc), as the administrator sees them.
QStringList DeCorridas(bool mysql, const QStringList& bases)
{
    QStringList r;
    if (mysql) {
        QStringList todas;
        for (const QString& b : bases) todas << QLatin1Char('\'') + b + QLatin1Char('\'') << QStringLiteral("'%1_terc'").arg(b);
        Administrar(true, QString(),
                    {QStringLiteral("SELECT CONCAT(table_schema, '.', table_name) FROM information_schema.tables WHERE table_name LIKE 'r12o%' "
                                    "AND table_schema IN (%1)")
                         .arg(todas.join(QLatin1Char(',')))},
                    &r);
    } else {
        for (const QString& b : bases) {
            QStringList e;
            Administrar(false, b, {QStringLiteral("SELECT relname FROM pg_class WHERE relname LIKE 'r12o%'")}, &e);
            for (const QString& t : std::as_const(e)) r << b + QLatin1Char('.') + t;
        }
    }
    return r;
}

// The lot's vouchers on the company's database, as the administrator counts them.
int Comprobantes(bool mysql, const QString& base)
{
    QStringList n;
    if (!Administrar(mysql, mysql ? QString() : base,
                     {mysql ? QStringLiteral("SELECT COUNT(*) FROM %1.CTAPROCOMP").arg(base) : QStringLiteral("SELECT COUNT(*) FROM ctaprocomp")}, &n)
        || n.isEmpty())
        return -1;
    return n.first().toInt();
}

// The external database's rows (316 once its data is in), as the administrator counts them.
int Externas(bool mysql, const QString& base)
{
    QString tabla;
    for (const QString& o : Soporte::Objetos(mysql, base))
        if (o.endsWith(QStringLiteral(".SalidaTrvs_2"), Qt::CaseInsensitive)) tabla = o;
    QStringList n;
    if (tabla.isEmpty() || !Administrar(mysql, mysql ? QString() : base, {QStringLiteral("SELECT COUNT(*) FROM ") + tabla}, &n) || n.isEmpty())
        return -1;
    return n.first().toInt();
}

// The lot's saved vouchers as its report says; -1 when it says none.
int Guardados(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("Cantidad de comprobantes guardados: (\\d+)"));
    int n = -1;
    for (auto it = re.globalMatch(texto); it.hasNext();) n = it.next().captured(1).toInt();
    return n;
}

// The database the company folder's settings name; empty without them.
QString BaseDeLaCarpeta(const QString& carpeta)
{
    for (const QByteArray& l : Soporte::LeerBytes(carpeta + QStringLiteral("/DEMO/Kel2Base.ini")).split('\n'))
        if (l.startsWith("ARCHIVO=")) return QString::fromUtf8(l.mid(8)).trimmed();
    return {};
}

// A copy of the folder taken now, by a tool, and its restore in place.
using Copiar = QString (*)(const QString& carpeta, const QString& aparte);
struct Herramienta {
    const char* nombre;
    Copiar copiar;
};
const Herramienta kHerramientas[] = {{"tar", Soporte::ConTar}, {"cp -r", Soporte::ConCp}, {"rsync -a", Soporte::ConRsync}};

// Steps before the record: a cut there leaves the company there was.
bool Antes(const char* paso)
{
    for (const char* p : {"cerrojo", "servidor", "archivos", "registro", "lista"})
        if (QLatin1String(p) == QLatin1String(paso)) return true;
    return false;
}

struct Corte {
    bool mysql;
    bool primera;       // a first build; else a rebuild on another database of a folder holding a company
    const char* paso;   // SIGKILL after it
    int copia;          // the tool whose copy is taken then (index of kHerramientas), -1 none
    bool lote;          // the demo company, its lot run; else the small one
    bool tras;          // a step past the build's last act: the build ends whole
};

void PrintTo(const Corte& c, std::ostream* os) { *os << Motor(c.mysql).toStdString() << (c.primera ? " first " : " rebuild ") << c.paso; }

class DemoPuestaServidorCorte : public ::testing::TestWithParam<Corte> {
protected:
    void SetUp() override { RIVI_REQUIERE_MOTOR(Motor(GetParam().mysql)); }
};

} // namespace

// A first build and a rebuild on a server, killed (SIGKILL) after every
// step. After the cut, every entry opens a whole company or refuses: the
// program by hand (its hive named), the lot run directly, the lot through
// scripts/rivi12, then scripts/demo; and a copy of the folder taken at that
// moment (tar, cp -r or rsync -a) restored in place is whole once its next
// start ran. A rebuild's earlier company stays, its database untouched,
// until the record; from it on the new one is finished forward (on
// PostgreSQL once the commit was sent: before it, the transaction died with
// the build and the record is void). The next start leaves nothing of the
// run: no work folder or record, and no table under a run's name.
//
// Cheap on purpose: the company is the small one (one table of db/, one of
// the external database with its 316 rows), since the put-in-place moves the
// same files and the same server objects, all at once, whatever the schema
// holds (the rows of the external database tell a company kept whole from
// one touched); the lot's vouchers are checked on the demo company in one
// case per engine, past the record; and each copy tool is taken at a few
// steps on both sides of the record and of the commit, not at all.
TEST_P(DemoPuestaServidorCorte, LeavesAWholeCompanyToEveryEntryAndEveryCopy)
{
    const Corte& p = GetParam();
    const bool mysql = p.mysql, pg = !mysql;
    Soporte::CompaniaServidor c(mysql, QStringLiteral("corte"), !p.lote);
    ASSERT_TRUE(c.listo);
    const OtraBase otra(c, QStringLiteral("cortenueva"));
    ASSERT_TRUE(otra.lista);
    const QString &carpeta = c.carpeta, &viejaBase = c.base, &nuevaBase = otra.base;
    const QString aparte = c.dir.filePath(QStringLiteral("copia"));

    // a whole company on the first database (the demo's, lot 1001 run, by
    // scripts/demo): a rebuild's earlier company, a first build's model
    if (p.lote) {
        const Salida m = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), OpcionesDemo(c, viejaBase), c.dir.path(), Demo(carpeta, c.clave));
        ASSERT_EQ(m.codigo, 0) << m.salida.toStdString() << m.errores.toStdString();
        ASSERT_EQ(Comprobantes(mysql, viejaBase), 287);
    } else {
        const Soporte::Corrida m = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), Argumentos(c, carpeta, viejaBase, false), c.clave);
        ASSERT_EQ(m.codigo, 0) << m.salida.toStdString();
    }
    ASSERT_EQ(Texto(Soporte::RestosDeCreacion(carpeta)), "");
    const QStringList vieja = Soporte::Objetos(mysql, viejaBase), entera = Normal(vieja, viejaBase), vacia = Soporte::Objetos(mysql, nuevaBase);
    ASSERT_NE(Texto(entera), Texto(Normal(vacia, nuevaBase)));
    if (p.primera) { ASSERT_TRUE(QDir(carpeta).removeRecursively()); }
    // the person's own file in the company folder: never touched
    if (!p.primera) Soporte::EscribirBytes(carpeta + QStringLiteral("/DEMO/notas de Ana.txt"), "mio");

    const Soporte::Corrida k = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), Argumentos(c, carpeta, nuevaBase, p.lote), c.clave,
                                                       {Soporte::SenalTras(p.paso, SIGKILL)});
    const bool cortada = k.senal == SIGKILL;
    ASSERT_TRUE(cortada || k.codigo == 0) << k.salida.toStdString();
    // the list of steps names every act of the build: the one past the last is never reached
    EXPECT_EQ(cortada, !p.tras) << k.salida.toStdString();
    // the company every entry must find: the new one from the record on (on
    // PostgreSQL from the commit on), else the one there was (none on a first build)
    const bool adelante = !cortada || (!Antes(p.paso) && !(pg && QLatin1String(p.paso) == QLatin1String("anotada")));
    const bool registro = cortada && !Antes(p.paso) && QLatin1String(p.paso) != QLatin1String("bases");
    const bool alguna = adelante || !p.primera;
    const QString baseFinal = adelante ? nuevaBase : viejaBase;

    const bool copiable = p.copia >= 0 && QFileInfo(carpeta).isDir();
    QString copia;
    if (copiable) {
        // the folder as it is now, kept exactly; once the entries ran it goes
        // through the tool's own copy and restore, as if the tool took it now
        ASSERT_EQ(Correr(QStringLiteral("cp"), {QStringLiteral("-a"), carpeta, aparte + QStringLiteral("-ahora")}, c.dir.path()).codigo, 0);
        copia = aparte + QStringLiteral("-ahora");
    }

    // What every entry must leave: the company expected whole on its
    // database, the other database as it was, nothing of the run.
    const auto comprobar = [&](const char* donde, bool nueva, bool hay) {
        SCOPED_TRACE(donde);
        // a first build cut before it made its folder leaves its lock beside it until the next build
        if (hay || QFileInfo(carpeta).isDir()) { EXPECT_EQ(Texto(Soporte::RestosDeCreacion(carpeta)), ""); }
        EXPECT_EQ(Texto(DeCorridas(mysql, {viejaBase, nuevaBase})), "");
        // the earlier company's database (a first build's model) is never touched
        EXPECT_EQ(Texto(Soporte::Objetos(mysql, viejaBase)), Texto(vieja));
        if (nueva) { EXPECT_EQ(Texto(Normal(Soporte::Objetos(mysql, nuevaBase), nuevaBase)), Texto(entera)); }
        else { EXPECT_EQ(Texto(Soporte::Objetos(mysql, nuevaBase)), Texto(vacia)); }
        if (hay) {
            EXPECT_EQ(BaseDeLaCarpeta(carpeta), nueva ? nuevaBase : viejaBase);
            EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
            EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Kel2Pas.dat")));
            EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/registro/maquina.ini")).contains(carpeta.toUtf8()));
        } else {
            EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Kel2Base.ini")));
            EXPECT_FALSE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
        }
        if (!p.primera) { EXPECT_EQ(Soporte::LeerBytes(carpeta + QStringLiteral("/DEMO/notas de Ana.txt")), QByteArray("mio")); }
        if (hay) { EXPECT_EQ(Externas(mysql, nueva ? nuevaBase : viejaBase), 316); }
        if (p.lote && hay) { EXPECT_EQ(Comprobantes(mysql, nueva ? nuevaBase : viejaBase), 287); }
    };

    // a build no step of the list cut: whole, as any build that ends
    if (p.tras) {
        comprobar("ended", true, true);
        return;
    }

    // the program by hand, as the README shows it: a company not yet in place is refused
    const Salida a = Correr(QStringLiteral(RIVI12_PROGRAMA), {QStringLiteral("00/DEMO/DEMO")}, c.dir.path(),
                            Variables{{QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()}} + Hives(carpeta));
    if (registro) {
        EXPECT_EQ(a.codigo, 2) << a.errores.toStdString();
        // a first build's company is not listed until the list's act
        EXPECT_TRUE(a.errores.contains(QStringLiteral("no está terminada"))
                    || (p.primera && a.errores.contains(QStringLiteral("No se encontró el archivo de empresas"))))
            << a.errores.toStdString();
    } else {
        EXPECT_FALSE(a.errores.contains(QStringLiteral("no está terminada"))) << a.errores.toStdString();
    }
    // the lot run directly: refused the same way
    const Salida e = Correr(QStringLiteral(RIVI12_DEMO_EJECUTAR), {QStringLiteral("00/DEMO/DEMO"), QStringLiteral("1001")}, c.dir.path(),
                            Demo(carpeta, c.clave, Hives(carpeta)));
    if (registro) { EXPECT_NE(e.codigo, 0) << e.errores.toStdString(); }
    if (registro && !p.primera) {
        EXPECT_TRUE(e.errores.contains(QStringLiteral("no está terminada")) || e.errores.contains(QStringLiteral("no terminó de ponerse en su lugar")))
            << e.errores.toStdString();
    }
    if (!registro) { EXPECT_FALSE(e.errores.contains(QStringLiteral("no está terminada"))) << e.errores.toStdString(); }
    int guardados = e.codigo == 0 ? Guardados(e.salida + e.errores) : 0;
    // the lot through scripts/rivi12: its start finishes forward or removes what the run left first
    const Salida r = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12"),
                            {QStringLiteral("--motor"), Motor(mysql), QStringLiteral("--lote"), QStringLiteral("1001"), QStringLiteral("00/DEMO/DEMO")},
                            c.dir.path(), Demo(carpeta, c.clave));
    EXPECT_FALSE((r.salida + r.errores).contains(QStringLiteral("no está terminada"))) << r.errores.toStdString();
    EXPECT_FALSE((r.salida + r.errores).contains(QStringLiteral("a medio hacer"))) << r.errores.toStdString();
    if (p.lote && alguna) {
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString() << r.errores.toStdString();
        guardados += std::max(0, Guardados(r.salida + r.errores));
        // the company there was keeps its vouchers: the lot saves none again
        EXPECT_EQ(guardados, adelante ? 287 : 0) << r.salida.toStdString() << r.errores.toStdString();
    }
    if (QFileInfo(carpeta).isDir()) { EXPECT_EQ(Texto(Soporte::RestosDeCreacion(carpeta)), ""); }
    EXPECT_EQ(Texto(DeCorridas(mysql, {viejaBase, nuevaBase})), "");
    if (alguna) {
        // scripts/demo on the database the folder's company is on
        const Salida d = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), OpcionesDemo(c, baseFinal), c.dir.path(), Demo(carpeta, c.clave));
        EXPECT_FALSE((d.salida + d.errores).contains(QStringLiteral("no está terminada"))) << d.errores.toStdString();
        EXPECT_FALSE((d.salida + d.errores).contains(QStringLiteral("a medio hacer"))) << d.errores.toStdString();
        if (p.lote) {
            EXPECT_EQ(d.codigo, 0) << d.salida.toStdString() << d.errores.toStdString();
            EXPECT_TRUE(d.salida.contains(QStringLiteral("** Proceso Terminado **"))) << d.salida.toStdString();
        }
    } else if (QFileInfo(carpeta).isDir()) {
        const Soporte::Corrida s = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, c.clave);
        EXPECT_EQ(s.codigo, 0) << s.salida.toStdString();
    }
    comprobar("in place", adelante, alguna);

    if (copiable) {
        const Herramienta& h = kHerramientas[p.copia];
        SCOPED_TRACE(h.nombre);
        // the copy taken at the cut, by the tool, put in place of the folder
        ASSERT_TRUE(QDir(carpeta).removeRecursively());
        ASSERT_EQ(Correr(QStringLiteral("mv"), {copia, carpeta}, c.dir.path()).codigo, 0);
        ASSERT_EQ(h.copiar(carpeta, aparte), QString());
        const Soporte::Corrida s = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), carpeta}, c.clave);
        EXPECT_EQ(s.codigo, 0) << s.salida.toStdString();
        EXPECT_FALSE(s.salida.contains(QStringLiteral("a medio hacer"))) << s.salida.toStdString();
        comprobar("the copy", adelante, alguna);
    }
    if (!alguna) {
        // the next build, on the database the killed run had begun, ends whole
        const Soporte::Corrida s = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), Argumentos(c, carpeta, nuevaBase, false), c.clave);
        EXPECT_EQ(s.codigo, 0) << s.salida.toStdString();
        comprobar("built again", true, true);
    }
}

namespace {

// The steps of a server build in order. A first build has three acts (the
// company folder, the hive, the list); a rebuild five (Kel2Base.ini and
// Kel2Pas.dat in the company folder, the company's record, the hive, the
// list). The act past the last is listed too: it must never be reached.
std::vector<Corte> Cortes()
{
    std::vector<Corte> v;
    for (const bool mysql : {false, true}) {
        // copy tools on both sides of the record and of the commit, in turn
        const std::vector<std::pair<const char*, int>> primera = {{"cerrojo", -1}, {"servidor", 0}, {"archivos", -1}, {"registro", 1},
                                                                  {"lista", -1},   {"anotada", 2},  {"confirmada", 0}, {"acto-1", 1},
                                                                  {"acto-2", -1},  {"acto-3", 2},   {"bases", -1}};
        for (const auto& [paso, copia] : primera) v.push_back({mysql, true, paso, copia, false, false});
        v.push_back({mysql, true, "acto-4", -1, false, true});
        const std::vector<std::pair<const char*, int>> nueva = {{"cerrojo", -1}, {"servidor", 1},  {"archivos", -1}, {"registro", 2},
                                                                {"lista", 0},    {"anotada", 1},   {"confirmada", 2}, {"acto-1", 0},
                                                                {"acto-2", -1},  {"acto-3", 1},    {"acto-4", -1},   {"acto-5", 2},
                                                                {"bases", 0}};
        for (const auto& [paso, copia] : nueva) v.push_back({mysql, false, paso, copia, false, false});
        v.push_back({mysql, false, "acto-6", -1, false, true});
        // the demo company and its lot: a rebuild cut once the server holds
        // the new company, its lot then saved whole once
        v.push_back({mysql, false, "acto-1", 2, true, false});
    }
    return v;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Pasos, DemoPuestaServidorCorte, ::testing::ValuesIn(Cortes()), [](const ::testing::TestParamInfo<Corte>& i) {
    return Motor(i.param.mysql).toStdString() + (i.param.primera ? "_Primera_" : "_Nueva_")
           + QString::fromLatin1(i.param.paso).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString() + (i.param.lote ? "_Lote" : "");
});

namespace {

// The objects of a whole small company on the engine's server, its
// database's name taken out: built once by the test that asks.
QStringList EnteraPequena(bool mysql)
{
    Soporte::CompaniaServidor m(mysql, QStringLiteral("entera"), true);
    if (!m.listo) return {};
    const Soporte::Corrida r = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), m.Argumentos(), m.clave);
    if (r.codigo != 0) {
        ADD_FAILURE() << r.salida.toStdString();
        return {};
    }
    return Normal(Soporte::Objetos(mysql, m.base), m.base);
}

} // namespace

// A MariaDB build killed once its tables were made aside (before its
// record) or once its record was written (before the rename), then the
// account's sight of the databases taken away: its rights revoked on the
// company's database, or on the external one alone, or left only for
// another address (a workstation whose address changed under per-host
// grants). The next start touches nothing, on the server or in the folder
// (the record, the run's folder and its note stay), and its line names the
// GRANT the account lacks; the program refuses the company meanwhile. With
// the rights back the next start finishes: forward after the record (the
// company whole), the run's tables gone before it.
TEST(DemoPuestaMysql, AKilledBuildWhoseBasesTheAccountCannotSeeTouchesNothingUntilItCanAgain)
{
    RIVI_REQUIERE_MYSQL();
    const QStringList entera = EnteraPequena(true);
    ASSERT_FALSE(entera.isEmpty());
    struct Caso {
        const char* paso;
        const char* nombre;
        bool terc, otraDireccion;
    };
    for (const Caso caso : {Caso{"servidor", "the company's database", false, false}, Caso{"servidor", "the external one alone", true, false},
                            Caso{"servidor", "rights for another address only", false, true}, Caso{"anotada", "the company's database", false, false},
                            Caso{"anotada", "the external one alone", true, false}, Caso{"anotada", "rights for another address only", false, true}}) {
        SCOPED_TRACE(std::string(caso.paso) + ", " + caso.nombre);
        const bool anotada = QLatin1String(caso.paso) == QLatin1String("anotada");
        Soporte::CompaniaServidor c(true, QStringLiteral("vista"), true);
        ASSERT_TRUE(c.listo);
        const Soporte::Corrida k =
            Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), c.Argumentos(), c.clave, {Soporte::SenalTras(caso.paso, SIGKILL)});
        ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
        // what the run left in the folder (the lock beside it is no part of it: the next start may take it)
        const auto deLaCorrida = [&] {
            QStringList r = Soporte::RestosDeCreacion(c.carpeta);
            r.removeIf([](const QString& e) { return e.startsWith(QStringLiteral("../")); });
            return r;
        };
        const QStringList restos = deLaCorrida();
        ASSERT_NE(Texto(restos), "");
        const auto arbol = Soporte::Arbol(c.carpeta);
        const QStringList hechos = Soporte::Objetos(true, c.base);
        // the run's tables, aside in the company's database
        ASSERT_NE(Texto(DeCorridas(true, {c.base})), "") << hechos.join(QLatin1Char(' ')).toStdString();
        const QString base = caso.terc ? c.base + QStringLiteral("_terc") : c.base;
        QStringList quitar = {QStringLiteral("REVOKE ALL ON %1.* FROM '%2'@'%'").arg(base, c.usuario)};
        if (caso.otraDireccion)
            quitar << QStringLiteral("CREATE USER '%1'@'10.9.8.7' IDENTIFIED BY '%2'").arg(c.usuario, c.clave)
                   << QStringLiteral("GRANT ALL ON %1.* TO '%2'@'10.9.8.7'").arg(base, c.usuario);
        ASSERT_TRUE(Administrar(true, QString(), quitar));
        const Soporte::Corrida r = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
        if (caso.terc && !anotada && r.codigo == 0) {
            // before its record the run named nothing in the external
            // database: removing its tables from the company's needs no right there
            EXPECT_EQ(Texto(Soporte::Objetos(true, c.base)), Texto(c.antes)) << r.salida.toStdString();
            EXPECT_EQ(Texto(Soporte::RestosDeCreacion(c.carpeta)), "");
        } else {
            EXPECT_NE(r.codigo, 0) << r.salida.toStdString();
            EXPECT_TRUE(r.salida.contains(QStringLiteral("GRANT ALL ON"))) << r.salida.toStdString();
            EXPECT_TRUE(r.salida.contains(base)) << r.salida.toStdString();
            EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
            EXPECT_EQ(Texto(deLaCorrida()), Texto(restos));
            EXPECT_EQ(Texto(Soporte::Cambios(arbol, Soporte::Arbol(c.carpeta))), "");
            EXPECT_EQ(Texto(Soporte::Objetos(true, c.base)), Texto(hechos));
        }
        if (anotada) {
            // a company not yet in place is refused meanwhile
            const Salida a = Correr(QStringLiteral(RIVI12_PROGRAMA), {QStringLiteral("00/DEMO/DEMO")}, c.dir.path(),
                                    Variables{{QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()}} + Hives(c.carpeta));
            EXPECT_EQ(a.codigo, 2) << a.errores.toStdString();
        }
        // the rights back: the next start finishes
        QStringList volver = {QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(base, c.usuario)};
        if (caso.otraDireccion) volver << QStringLiteral("DROP USER '%1'@'10.9.8.7'").arg(c.usuario);
        ASSERT_TRUE(Administrar(true, QString(), volver));
        const Soporte::Corrida f = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
        EXPECT_EQ(f.codigo, 0) << f.salida.toStdString();
        EXPECT_EQ(Texto(Soporte::RestosDeCreacion(c.carpeta)), "") << f.salida.toStdString();
        EXPECT_EQ(Texto(DeCorridas(true, {c.base})), "");
        if (anotada) {
            EXPECT_EQ(Texto(Normal(Soporte::Objetos(true, c.base), c.base)), Texto(entera)) << f.salida.toStdString();
            EXPECT_EQ(BaseDeLaCarpeta(c.carpeta), c.base);
            EXPECT_TRUE(Soporte::LeerBytes(c.carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
        } else {
            EXPECT_EQ(Texto(Soporte::Objetos(true, c.base)), Texto(c.antes)) << f.salida.toStdString();
            EXPECT_FALSE(QFileInfo::exists(c.carpeta + QStringLiteral("/DEMO/Kel2Base.ini")));
        }
    }
}

namespace {

class DemoPuestaServidor : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { RIVI_REQUIERE_MOTOR(QString::fromLatin1(GetParam())); }
};

} // namespace

// A whole company whose tables an administrator renamed (one to a name a
// run's table would have) and copied (as CREATE TABLE ... LIKE makes them,
// comments and all): no start takes them for what a build left. Every start
// (the builder's, scripts/rivi12's, scripts/demo's) leaves the server and
// the folder as they are, and none says the company is half made; nor does
// the start after a killed rebuild on another database.
TEST_P(DemoPuestaServidor, ARenamedOrCopiedTableOfAWholeCompanyIsLeftAsItIs)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    Soporte::CompaniaServidor c(mysql, QStringLiteral("ajena"), true);
    ASSERT_TRUE(c.listo);
    const Soporte::Corrida m = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), c.Argumentos(), c.clave);
    ASSERT_EQ(m.codigo, 0) << m.salida.toStdString();
    const QStringList hecha = Soporte::Objetos(mysql, c.base);
    // the company's table and the external one, each as the build named it
    const auto nombre = [&](const char* tabla) {
        for (const QString& o : hecha)
            if (o.endsWith(QLatin1Char('.') + QLatin1String(tabla), Qt::CaseInsensitive)) return o;
        return QString();
    };
    const QString propia = nombre("SETRUCS"), externa = nombre("SalidaTrvs_2");
    ASSERT_FALSE(propia.isEmpty()) << hecha.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(externa.isEmpty()) << hecha.join(QLatin1Char(' ')).toStdString();
    const QString esquema = propia.section(QLatin1Char('.'), 0, 0);
    const QStringList cambios =
        mysql ? QStringList{QStringLiteral("RENAME TABLE %1 TO %2.r12o00c0ffee_SETRUCS").arg(propia, esquema),
                            QStringLiteral("CREATE TABLE %1.r12o00c0ffeet_SalidaTrvs_2 LIKE %2").arg(esquema, externa),
                            QStringLiteral("CREATE TABLE %1_copia LIKE %1").arg(externa)}
              : QStringList{QStringLiteral("ALTER TABLE %1 RENAME TO r12o00c0ffee_setrucs").arg(propia),
                            QStringLiteral("CREATE TABLE %1.r12o00c0ffeet_salidatrvs_2 (LIKE %2 INCLUDING ALL)").arg(esquema, externa),
                            QStringLiteral("CREATE TABLE %1_copia (LIKE %1 INCLUDING ALL)").arg(externa)};
    ASSERT_TRUE(Administrar(mysql, mysql ? QString() : c.base, cambios));
    const QStringList objetos = Soporte::Objetos(mysql, c.base);
    for (const QString& t : {esquema + QStringLiteral(".r12o00c0ffee_setrucs"), esquema + QStringLiteral(".r12o00c0ffeet_salidatrvs_2"),
                             externa + QStringLiteral("_copia")})
        ASSERT_TRUE(objetos.contains(t, Qt::CaseInsensitive)) << t.toStdString() << ": " << Texto(objetos);
    ASSERT_FALSE(objetos.contains(propia));
    const QByteArray ini = Soporte::LeerBytes(c.carpeta + QStringLiteral("/DEMO/Kel2Base.ini")),
                     lista = Soporte::LeerBytes(c.carpeta + QStringLiteral("/Kel2Emp.dat"));
    struct Inicio {
        const char* nombre;
        std::function<QString()> correr;   // what it said
    };
    const Inicio inicios[] = {
        {"rivi12-demo --reponer",
         [&] {
             const Soporte::Corrida r = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
             EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
             return r.salida;
         }},
        {"scripts/rivi12 --lote",
         [&] {
             const Salida s = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12"),
                                     {QStringLiteral("--motor"), Motor(mysql), QStringLiteral("--lote"), QStringLiteral("1001"), QStringLiteral("00/DEMO/DEMO")},
                                     c.dir.path(), Demo(c.carpeta, c.clave));
             return s.salida + s.errores;
         }},
        {"scripts/demo",
         [&] {
             const Salida s = Correr(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), OpcionesDemo(c, c.base), c.dir.path(), Demo(c.carpeta, c.clave));
             return s.salida + s.errores;
         }},
    };
    for (const Inicio& i : inicios) {
        SCOPED_TRACE(i.nombre);
        const QString dijo = i.correr();
        EXPECT_FALSE(dijo.contains(QStringLiteral("a medio hacer"))) << dijo.toStdString();
        EXPECT_FALSE(dijo.contains(QStringLiteral("no está terminada"))) << dijo.toStdString();
        EXPECT_EQ(Texto(Soporte::Objetos(mysql, c.base)), Texto(objetos)) << dijo.toStdString();
        EXPECT_EQ(Soporte::LeerBytes(c.carpeta + QStringLiteral("/DEMO/Kel2Base.ini")), ini);
        EXPECT_EQ(Soporte::LeerBytes(c.carpeta + QStringLiteral("/Kel2Emp.dat")), lista);
        EXPECT_EQ(Texto(Soporte::RestosDeCreacion(c.carpeta)), "");
    }

    // Then a rebuild on another database killed once its part was made
    // aside, and, on MariaDB, an administrator's copy of one of its tables
    // under the run's own name in the company's database: the next start
    // removes the run's tables from the database its note names, and no other.
    const OtraBase otra(c, QStringLiteral("ajenanueva"));
    ASSERT_TRUE(otra.lista);
    const QStringList vacia = Soporte::Objetos(mysql, otra.base);
    QStringList argumentos = c.Argumentos();
    argumentos[argumentos.indexOf(QStringLiteral("--base")) + 1] = otra.base;
    const Soporte::Corrida k =
        Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), argumentos, c.clave, {Soporte::SenalTras("servidor", SIGKILL)});
    ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
    if (mysql) {
        const QStringList deLaCorrida = DeCorridas(true, {otra.base});
        ASSERT_FALSE(deLaCorrida.isEmpty());
        const QString tabla = deLaCorrida.first().section(QLatin1Char('.'), 1);
        ASSERT_TRUE(Administrar(true, QString(), {QStringLiteral("CREATE TABLE %1.%2 LIKE %3").arg(esquema, tabla, deLaCorrida.first())}));
    }
    const QStringList conCopia = Soporte::Objetos(mysql, c.base);
    const Soporte::Corrida r = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), c.carpeta}, c.clave);
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_FALSE(r.salida.contains(QStringLiteral("a medio hacer"))) << r.salida.toStdString();
    EXPECT_EQ(Texto(Soporte::Objetos(mysql, c.base)), Texto(conCopia)) << r.salida.toStdString();
    EXPECT_EQ(Texto(Soporte::Objetos(mysql, otra.base)), Texto(vacia)) << r.salida.toStdString();
    EXPECT_EQ(Soporte::LeerBytes(c.carpeta + QStringLiteral("/DEMO/Kel2Base.ini")), ini);
    EXPECT_EQ(Texto(Soporte::RestosDeCreacion(c.carpeta)), "");
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoPuestaServidor, ::testing::Values("postgresql", "mysql"));

namespace {

class DemoPuestaHive : public DemoPuestaServidor {};

} // namespace

// A rebuild killed by the system while it replaces a hive (a file-size
// limit it meets in the middle of the hive's write: SIGXFSZ ends it there,
// its temporary half written): the next start leaves no temporary of the
// hive's anywhere beside it, the hive as it was, the company there was
// whole; and a build afterwards ends whole.
TEST_P(DemoPuestaHive, ABuildKilledWhileItReplacesAHiveLeavesNoTemporary)
{
    const QString motor = QString::fromLatin1(GetParam());
    const bool sqlite = motor == QLatin1String("sqlite"), mysql = motor == QLatin1String("mysql");
    QTemporaryDir dir;
    std::optional<Soporte::CompaniaServidor> c;
    std::optional<OtraBase> otra;
    QString carpeta = dir.filePath(QStringLiteral("demo")), clave;
    QStringList primera, nueva;
    if (sqlite) {
        primera = nueva = Soporte::CompaniaPequena(dir);
        ASSERT_FALSE(primera.isEmpty());
    } else {
        c.emplace(mysql, QStringLiteral("hive"), true);
        ASSERT_TRUE(c->listo);
        otra.emplace(*c, QStringLiteral("hivenueva"));
        ASSERT_TRUE(otra->lista);
        carpeta = c->carpeta;
        clave = c->clave;
        primera = Argumentos(*c, carpeta, c->base, false);
        nueva = Argumentos(*c, carpeta, otra->base, false);
    }
    const auto correr = [&](const QStringList& argumentos, qint64 limite) {
        QProcess p;
        p.setChildProcessModifier([limite] {
            ::setsid();
            if (limite > 0) {
                const rlimit l{rlim_t(limite), rlim_t(limite)};
                ::setrlimit(RLIMIT_FSIZE, &l);
            }
        });
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(RIVI12_DEMO), argumentos);
        return Soporte::Acabar(p);
    };
    const Soporte::Corrida m = correr(primera, 0);
    ASSERT_EQ(m.codigo, 0) << m.salida.toStdString();
    const QStringList vieja = sqlite ? QStringList() : Soporte::Objetos(mysql, c->base);
    const QStringList vacia = sqlite ? QStringList() : Soporte::Objetos(mysql, otra->base);
    // The hive with the keys of other programs, far larger than any other
    // file the build writes, and without the installation's folder: the
    // rebuild's first write to it makes it grow past its size, the limit.
    const QString hive = carpeta + QStringLiteral("/registro/maquina.ini");
    QByteArray texto;
    for (const QByteArray& l : Soporte::LeerBytes(hive).split('\n'))
        if (!l.startsWith("\"Directorio\"=")) texto += l + '\n';
    texto.chop(1);
    for (int i = 0; texto.size() < 1 << 20; ++i)
        texto += "[Software\\Otro programa\\Clave " + QByteArray::number(i) + "]\r\n\"Valor\"=\"" + QByteArray(200, 'x') + "\"\r\n\r\n";
    Soporte::EscribirBytes(hive, texto);
    const auto arbol = Soporte::Arbol(carpeta);

    const Soporte::Corrida k = correr(nueva, texto.size());
    ASSERT_EQ(k.senal, SIGXFSZ) << k.codigo << " " << k.salida.toStdString();
    // the cut came while a hive was being replaced: its temporary is there, half written
    const auto temporales = [&] {
        QStringList t;
        for (QDirIterator it(carpeta + QStringLiteral("/registro"), {QStringLiteral(".maquina.ini.*.tmp")}, QDir::Files | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            t << it.next();
        return t;
    };
    ASSERT_NE(Texto(temporales()), "");

    // the hive is written by an act after the record: the next start
    // finishes the new company forward, the hive's other keys kept, and
    // leaves no temporary
    const Soporte::Corrida r = correr({QStringLiteral("--reponer"), carpeta}, 0);
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("se terminó de ponerla"))) << r.salida.toStdString();
    EXPECT_EQ(Texto(temporales()), "");
    EXPECT_EQ(Texto(Soporte::RestosDeCreacion(carpeta)), "");
    EXPECT_TRUE(Soporte::LeerBytes(hive).contains("\"Directorio\"="));
    EXPECT_TRUE(Soporte::LeerBytes(hive).contains("Clave 1000]"));
    if (!sqlite) {
        EXPECT_EQ(Texto(Soporte::Objetos(mysql, c->base)), Texto(vieja));
        EXPECT_NE(Texto(Soporte::Objetos(mysql, otra->base)), Texto(vacia));
        EXPECT_EQ(Texto(DeCorridas(mysql, {c->base, otra->base})), "");
        EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/DEMO/Kel2Base.ini")).contains(otra->base.toUtf8()));
    }
    (void)arbol;
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoPuestaHive, ::testing::Values("sqlite", "postgresql", "mysql"));
