// How a server build ends says what is true: a signal that cut the wait for
// the answer to the one step (PostgreSQL's commit, MariaDB's rename), the
// company taken, leaves it whole with status 0; a start whose link goes
// during its opening, or a script whose link goes, names the lost link
// (never an empty text nor libpq's empty "()"); and a killed build whose
// database an administrator dropped is ended by the next start, the record
// void and nothing put in place.
#include "support/CompaniaServidor.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

using Soporte::Administrar;
using Soporte::Corrida;
using Soporte::Objetos;
using Soporte::SenalTras;
using Soporte::Valor;

struct Compania : Soporte::CompaniaServidor {
    explicit Compania(bool mysql) : CompaniaServidor(mysql, QStringLiteral("fin"), true) {}
};

// Once esperando says so (looked at up to veces times, 10 ms apart) and
// espera ms later, senal goes to the started process alone.
void SenalAlEsperar(QProcess& p, const std::function<bool()>& esperando, int senal, int espera, int veces)
{
    for (int i = 0; i < veces && !esperando() && p.state() != QProcess::NotRunning; ++i) p.waitForFinished(10);
    if (p.state() != QProcess::NotRunning) {
        p.waitForFinished(espera);
        ::kill(pid_t(p.processId()), senal);
    }
}

// The builder in a session of its own (a signal it sends its process group
// stays there), with the variables given. With esperando, once it says so
// and espera ms later, senal goes to the builder alone.
Corrida Correr(const QStringList& argumentos, const QString& clave, const QList<QPair<QString, QString>>& mas = {},
               const std::function<bool()>& esperando = {}, int senal = 0, int espera = 0)
{
    std::function<void(QProcess&)> mientras;
    if (esperando) mientras = [&](QProcess& p) { SenalAlEsperar(p, esperando, senal, espera, 6000); };
    return Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), argumentos, clave, mas, mientras);
}

// scripts/demo without a display on the build under test, in a session of
// its own, on the folder of the company given; senal goes to the script
// alone once esperando says so and espera ms later.
Corrida Demo(const QString& carpeta, const QStringList& argumentos, const QString& clave, const std::function<bool()>& esperando,
             int senal, int espera)
{
    QProcess p;
    p.setChildProcessModifier([] { ::setsid(); });
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "RIVI12_REGISTRO_MAQUINA", "RIVI12_REGISTRO_USUARIO",
                          "RIVI12_DEMO_LOTE"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath());
    env.insert(QStringLiteral("RIVI12_DEMO_DIR"), carpeta);
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), argumentos);
    SenalAlEsperar(p, esperando, senal, espera, 12000);
    return Soporte::Acabar(p);
}

class DemoServidorFin : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(GetParam()));
        compania.emplace(mysql);
        ASSERT_TRUE(compania->listo);
    }
    // The step's answer held and the server done with it (a loaded
    // machine may take longer than the signal's delay to apply it).
    bool Tomada(const Soporte::Relevo& relevo) const
    {
        return relevo.RetenidoDesde() > 0
               && Objetos(mysql, compania->base)
                      .contains(mysql ? compania->base + QStringLiteral(".SETRUCS") : QStringLiteral("public.setrucs"), Qt::CaseInsensitive);
    }
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    std::optional<Compania> compania;
};

} // namespace

// SIGINT 0.3 s into the wait for the one step's answer (PostgreSQL's
// COMMIT, MariaDB's RENAME TABLE), the answer held 15 s (a loaded server
// may take seconds to rename every table), the server having taken it: the company is whole with its folder, so the build ends 0 in one
// line that names the signal as what cut the wait, never a lost connection.
TEST_P(DemoServidorFin, ASignalDuringTheCommitsWaitWithTheCompanyTakenEndsWhole)
{
    Soporte::Relevo relevo(Valor(mysql, "host"), Valor(mysql, "port").toInt());
    ASSERT_GT(relevo.Puerto(), 0);
    relevo.RetenerTras(mysql ? QByteArray("RENAME TABLE") : QByteArray("COMMIT"), 15000);
    // the server answers a new link: the commit is asked there
    relevo.OtrosPasan();
    const Corrida c = Correr(compania->Argumentos(QStringLiteral("127.0.0.1"), relevo.Puerto()), compania->clave, {},
                             [&] { return Tomada(relevo); }, SIGINT, 300);
    EXPECT_GT(relevo.RetenidoDesde(), 0) << "the commit was never held: " << c.salida.toStdString();
    EXPECT_FALSE(relevo.Soltado()) << "the builder waited for the answer";
    EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
    EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral("SIGINT"))) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral("completa"))) << c.salida.toStdString();
    for (const char* falso : {"Se perdió la conexión", "no respondió", "no terminó"})
        EXPECT_FALSE(c.salida.contains(QString::fromUtf8(falso))) << falso << "\n" << c.salida.toStdString();
    const QString& carpeta = compania->carpeta;
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Kel2Base.ini")));
    EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
    const QString servidor = Objetos(mysql, compania->base).join(QLatin1Char(';'));
    EXPECT_TRUE(servidor.contains(mysql ? compania->base + QStringLiteral(".SETRUCS") : QStringLiteral("public.setrucs"), Qt::CaseInsensitive))
        << servidor.toStdString();
}

// SIGINT while the build's own opening waits for the server (the login's
// answer held): one line naming the interruption, never the driver's text
// of the link the program itself let go; nothing was written, no folder
// stays.
TEST_P(DemoServidorFin, ASignalDuringTheBuildsOpeningIsNamedAsTheInterruption)
{
    Soporte::Relevo relevo(Valor(mysql, "host"), Valor(mysql, "port").toInt());
    ASSERT_GT(relevo.Puerto(), 0);
    relevo.RetenerTras(compania->usuario.toUtf8(), 600000);
    relevo.OtrosPasan();
    const Corrida c = Correr(compania->Argumentos(QStringLiteral("127.0.0.1"), relevo.Puerto()), compania->clave, {},
                             [&] { return relevo.RetenidoDesde() > 0; }, SIGINT, 300);
    EXPECT_GT(relevo.RetenidoDesde(), 0) << "the login was never held: " << c.salida.toStdString();
    EXPECT_EQ(c.senal, SIGINT) << c.salida.toStdString();
    EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral("La creación se interrumpió (SIGINT)."))) << c.salida.toStdString();
    for (const char* falso : {"Lost connection", "gone away", "server closed", "()"})
        EXPECT_FALSE(c.salida.contains(QString::fromUtf8(falso))) << falso << "\n" << c.salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(compania->carpeta)) << c.salida.toStdString();
    EXPECT_EQ(Objetos(mysql, compania->base), compania->antes) << c.salida.toStdString();
}

// The same through scripts/demo, the signal reaching the script: the
// builder ends 0 with the company whole, so the script says the demo company
// was built whole, and ends as interrupted without running the lot.
TEST_P(DemoServidorFin, ScriptsDemoSaysTheCompanyIsWholeAfterASignalAtTheCommit)
{
    Soporte::Relevo relevo(Valor(mysql, "host"), Valor(mysql, "port").toInt());
    ASSERT_GT(relevo.Puerto(), 0);
    relevo.RetenerTras(mysql ? QByteArray("RENAME TABLE") : QByteArray("COMMIT"), 15000);
    relevo.OtrosPasan();
    const QStringList opciones = {QStringLiteral("--motor"), mysql ? QStringLiteral("mysql") : QStringLiteral("postgresql"),
                                  QStringLiteral("--servidor"), QStringLiteral("127.0.0.1"), QStringLiteral("--puerto"),
                                  QString::number(relevo.Puerto()), QStringLiteral("--base"), compania->base, QStringLiteral("--usuario-base"),
                                  compania->usuario};
    const Corrida c = Demo(compania->carpeta, opciones, compania->clave, [&] { return Tomada(relevo); }, SIGINT, 300);
    EXPECT_GT(relevo.RetenidoDesde(), 0) << "the commit was never held: " << c.salida.toStdString();
    EXPECT_EQ(c.codigo, 130) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral("cortó la espera de la respuesta a la confirmación"))) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral("scripts/demo: SIGINT after the demo company was built whole in "))) << c.salida.toStdString();
    EXPECT_FALSE(c.salida.contains(QStringLiteral("Se perdió la conexión"))) << c.salida.toStdString();
    EXPECT_FALSE(c.salida.contains(QStringLiteral("Cantidad de comprobantes"))) << c.salida.toStdString();
    EXPECT_TRUE(Soporte::LeerBytes(compania->carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
    EXPECT_EQ(Soporte::RestosDeCreacion(compania->carpeta), QStringList());
}

// A statement whose link the network drops (a script's, on MariaDB under
// the run's name; or one of the checks before anything is written): one
// line naming what failed and the lost link, without the empty "()" libpq
// gives for the state no server sent; nothing stays, the run's tables
// removed on a new link.
TEST_P(DemoServidorFin, AnErrorOnALostLinkCarriesNoEmptyState)
{
    const struct {
        const char* corte;    // what the builder sends as the link is dropped
        const char* nombra;   // what the line names
    } casos[] = {{mysql ? "_SETRUCS" : "CREATE TABLE SETRUCS", "CREATE TABLE SETRUCS"},
                 {mysql ? "information_schema" : "relkind", "No se pueden leer los objetos de la base"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.corte);
        Soporte::Relevo relevo(Valor(mysql, "host"), Valor(mysql, "port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        relevo.CortarTras(QByteArray(caso.corte));
        relevo.OtrosPasan();
        const Corrida c = Correr(compania->Argumentos(QStringLiteral("127.0.0.1"), relevo.Puerto()), compania->clave);
        EXPECT_TRUE(relevo.Cortado());
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QLatin1String(caso.nombra))) << c.salida.toStdString();
        EXPECT_FALSE(c.salida.contains(QRegularExpression(QStringLiteral("\\(\\s*\\)")))) << c.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(compania->carpeta)) << c.salida.toStdString();
        EXPECT_EQ(Objetos(mysql, compania->base), compania->antes) << c.salida.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoServidorFin, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });

namespace {

// A PostgreSQL build through a relay at a port of its own, killed once the
// step given is done: its record names that port, where the test puts
// another relay for the next start.
int MuertaTras(const Compania& compania, const char* paso)
{
    Soporte::Relevo relevo(Valor(false, "host"), Valor(false, "port").toInt());
    relevo.OtrosPasan();
    const Corrida c = Correr(compania.Argumentos(QStringLiteral("127.0.0.1"), relevo.Puerto()), compania.clave, {SenalTras(paso, SIGKILL)});
    EXPECT_EQ(c.senal, SIGKILL) << c.salida.toStdString();
    EXPECT_TRUE(QFileInfo::exists(compania.carpeta + QStringLiteral("/.rivi12-demo.puesta")));
    return relevo.Puerto();
}

} // namespace

// No company and nothing of a run in the installation folder: no file in
// it at all (a folder the run made may stay, empty).
bool SinEmpresa(const QString& carpeta)
{
    return !QDirIterator(carpeta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories).hasNext();
}

// The next start after a PostgreSQL build killed as it committed asks the
// server whether the commit took effect. Its link cut during the driver's
// opening (Qt's own statements after the login, which leave no text), the
// line names the lost link, never "el servidor no dijo por qué" nor an
// empty "()"; nothing is touched, and the start after that finishes.
TEST(DemoServidorFinPostgres, AReplayCutDuringItsOpeningNamesTheLostLink)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("postgresql"));
    for (const char* corte : {"SELECT version()", "SET DATESTYLE"}) {
        SCOPED_TRACE(corte);
        const Compania compania(false);
        ASSERT_TRUE(compania.listo);
        const int puerto = MuertaTras(compania, "confirmando");
        const auto arbol = Soporte::Arbol(compania.carpeta);
        {
            Soporte::Relevo relevo(Valor(false, "host"), Valor(false, "port").toInt(), puerto);
            ASSERT_EQ(relevo.Puerto(), puerto);
            relevo.CortarTras(QByteArray(corte));
            const Corrida r = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
            EXPECT_TRUE(relevo.Cortado());
            EXPECT_EQ(r.codigo, 1) << r.salida.toStdString();
            const QStringList lineas = r.salida.split(QLatin1Char('\n')).filter(QStringLiteral("rivi12-demo:"));
            ASSERT_EQ(lineas.size(), 1) << r.salida.toStdString();
            EXPECT_TRUE(lineas[0].contains(QStringLiteral("No se pudo saber si la base %1 guardó la empresa (se perdió la conexión con el servidor")
                                               .arg(compania.base)))
                << r.salida.toStdString();
            for (const char* falso : {"no dijo por qué", "()"})
                EXPECT_FALSE(lineas[0].contains(QString::fromUtf8(falso))) << falso << "\n" << r.salida.toStdString();
            // the folder as the killed build left it, but for the lock's file of any run that takes it
            QStringList cambios = Soporte::Cambios(arbol, Soporte::Arbol(compania.carpeta));
            cambios.removeIf([](const QString& c) { return c.contains(QStringLiteral(".rivi12-demo.cerrojo")); });
            EXPECT_EQ(cambios, QStringList());
        }
        Soporte::Relevo relevo(Valor(false, "host"), Valor(false, "port").toInt(), puerto);
        ASSERT_EQ(relevo.Puerto(), puerto);
        relevo.OtrosPasan();
        const Corrida r = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
        EXPECT_TRUE(SinEmpresa(compania.carpeta)) << r.salida.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(compania.carpeta), QStringList()) << r.salida.toStdString();
        EXPECT_EQ(Objetos(false, compania.base), compania.antes);
    }
}

namespace {

// The account kept out of the maintenance database "postgres", as a
// hardened server's pg_hba.conf keeps it (a line rejecting it there, first),
// while this lives; falta says why it could not be (the server's file not
// writable here).
struct FueraDePostgres {
    FueraDePostgres(const QString& usuario, const QString& clave)
    {
        QStringList hba;
        if (!Administrar(false, QStringLiteral("postgres"), {QStringLiteral("SHOW hba_file")}, &hba) || hba.isEmpty()) {
            falta = QStringLiteral("the server's pg_hba.conf cannot be named");
            return;
        }
        archivo = hba.first();
        antes = Soporte::LeerBytes(archivo);
        QFile f(archivo);
        if (antes.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            falta = archivo + QStringLiteral(" cannot be written here");
            return;
        }
        f.write("host postgres " + usuario.toUtf8() + " all reject\n" + antes);
        f.close();
        Administrar(false, QStringLiteral("postgres"), {QStringLiteral("SELECT pg_reload_conf()")});
        // the server reads it again on its own time
        for (int i = 0; i < 100 && Entra(usuario, clave); ++i) QThread::msleep(50);
        if (Entra(usuario, clave)) falta = QStringLiteral("the server still lets the account into postgres");
    }
    ~FueraDePostgres()
    {
        if (archivo.isEmpty() || antes.isEmpty()) return;
        QFile f(archivo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(antes);
        f.close();
        Administrar(false, QStringLiteral("postgres"), {QStringLiteral("SELECT pg_reload_conf()")});
    }
    FueraDePostgres(const FueraDePostgres&) = delete;
    FueraDePostgres& operator=(const FueraDePostgres&) = delete;
    static bool Entra(const QString& usuario, const QString& clave)
    {
        const QString nombre = QStringLiteral("fuera_") + usuario;
        bool entra = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nombre);
            db.setHostName(Valor(false, "host"));
            db.setPort(Valor(false, "port").toInt());
            db.setUserName(usuario);
            db.setPassword(clave);
            db.setDatabaseName(QStringLiteral("postgres"));
            entra = db.open();
            db.close();
        }
        QSqlDatabase::removeDatabase(nombre);
        return entra;
    }
    QString falta, archivo;
    QByteArray antes;
};

// A PostgreSQL build killed with its record written (before the commit or
// after it), then its database dropped by an administrator: the server's
// refusal of the database says the record is void, so the next start ends
// 0 in one line saying it removed what the run made aside and touched
// nothing in use; no company is put in place, nothing of the run stays, and
// every start after it says nothing.
void MuertaYBorrada(bool fueraDePostgres)
{
    for (const char* paso : {"confirmando", "confirmada"}) {
        SCOPED_TRACE(paso);
        const Compania compania(false);
        ASSERT_TRUE(compania.listo);
        std::optional<FueraDePostgres> fuera;
        if (fueraDePostgres) {
            fuera.emplace(compania.usuario, compania.clave);
            if (!fuera->falta.isEmpty()) GTEST_SKIP() << fuera->falta.toStdString();
        }
        const Corrida c = Correr(compania.Argumentos(), compania.clave, {SenalTras(paso, SIGKILL)});
        ASSERT_EQ(c.senal, SIGKILL) << c.salida.toStdString();
        ASSERT_TRUE(QFileInfo::exists(compania.carpeta + QStringLiteral("/.rivi12-demo.puesta")));
        ASSERT_TRUE(Administrar(false, QStringLiteral("postgres"), {QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(compania.base)}));
        const Corrida r = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
        EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral(" no terminó antes de que el servidor guardara la empresa: se quitó lo que había hecho aparte, "
                                                     "y nada de lo que estaba en uso se tocó.")))
            << r.salida.toStdString();
        EXPECT_FALSE(r.salida.contains(QStringLiteral("No se pudo"))) << r.salida.toStdString();
        EXPECT_TRUE(SinEmpresa(compania.carpeta)) << r.salida.toStdString();
        // nothing is left for a later start
        const Corrida otra = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
        EXPECT_EQ(otra.codigo, 0) << otra.salida.toStdString();
        EXPECT_EQ(otra.salida.trimmed(), QString()) << otra.salida.toStdString();
    }
}

} // namespace

TEST(DemoServidorFinPostgres, AKilledBuildWhoseDatabaseWasDroppedIsEndedByTheNextStart)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("postgresql"));
    MuertaYBorrada(false);
}

// The same for an account the server lets into its own database alone (a
// hardened or hosted server): the server's refusal of the dropped database,
// by its SQL state, says it is not there; no other database is asked.
TEST(DemoServidorFinPostgres, AKilledBuildWhoseDatabaseWasDroppedIsEndedForAnAccountKeptOutOfPostgres)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("postgresql"));
    MuertaYBorrada(true);
}
