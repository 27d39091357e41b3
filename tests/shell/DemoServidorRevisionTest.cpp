// How a server build ends, tried at the edges: a signal at each step from
// the one step on ends it as the state is (whole: status 0 and one line
// naming the signal); a MariaDB run's tables removed by a later start, their
// drop reaching the server late, take nothing made meanwhile by someone
// else; and what a start cannot learn from the server it leaves untouched.
#include "support/CompaniaServidor.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

namespace {

using Soporte::Administrar;
using Soporte::Corrida;
using Soporte::Objetos;
using Soporte::SenalTras;
using Soporte::Valor;

struct Compania : Soporte::CompaniaServidor {
    explicit Compania(bool mysql) : CompaniaServidor(mysql, QStringLiteral("rev"), true) {}
};

// The builder in a session of its own (a signal it sends its process group
// stays there), with the variables given; mientras runs while it does.
Corrida Correr(const QStringList& argumentos, const QString& clave, const QList<QPair<QString, QString>>& mas = {},
               const std::function<void()>& mientras = {})
{
    std::function<void(QProcess&)> durante;
    if (mientras) durante = [&](QProcess&) { mientras(); };
    return Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), argumentos, clave, mas, durante);
}

// A MariaDB build through a relay, killed once its tables are made aside
// under the run's names; puerto: the relay's, gone since, that its note names.
Corrida MuertaEnServidor(const Compania& compania, int& puerto)
{
    Soporte::Relevo relevo(Valor(true, "host"), Valor(true, "port").toInt());
    relevo.OtrosPasan();
    puerto = relevo.Puerto();
    return Correr(compania.Argumentos(QStringLiteral("127.0.0.1"), puerto), compania.clave, {SenalTras("servidor", SIGKILL)});
}

class DemoServidorRevision : public ::testing::TestWithParam<const char*> {
protected:
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
};

} // namespace

// SIGINT at each step from the one step on (before it is sent, on MariaDB
// as the rename is sent, once it is answered, after each act that puts the
// company in place, once all are): the status and the one line agree with
// what is on the server and in the folder. The company whole there ends 0 with a line naming the signal,
// never "no terminó" nor an interruption; none of it there ends by the
// signal, the folder gone.
TEST_P(DemoServidorRevision, ASignalAtEachStepFromTheCommitOnEndsAsTheServerAndFolderAre)
{
    RIVI_REQUIERE_MOTOR(QString::fromLatin1(GetParam()));
    QList<const char*> pasos = {"confirmando", "confirmada", "acto-1", "acto-2", "acto-3", "bases"};
    if (mysql) pasos.insert(1, "renombrando");
    for (const char* paso : pasos) {
        SCOPED_TRACE(paso);
        const Compania compania(mysql);
        ASSERT_TRUE(compania.listo);
        const Corrida c = Correr(compania.Argumentos(), compania.clave, {SenalTras(paso, SIGINT)});
        const bool entera = QFileInfo::exists(compania.carpeta + QStringLiteral("/DEMO/Kel2Base.ini"))
                            && Soporte::LeerBytes(compania.carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO");
        const QString servidor = Objetos(mysql, compania.base).join(QLatin1Char(';'));
        const bool enServidor =
            servidor.contains(mysql ? compania.base + QStringLiteral(".SETRUCS") : QStringLiteral("public.setrucs"), Qt::CaseInsensitive);
        // folder and server agree, and nothing of the run stays either way
        EXPECT_EQ(entera, enServidor) << servidor.toStdString() << "\n" << c.salida.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(compania.carpeta), QStringList()) << c.salida.toStdString();
        EXPECT_FALSE(servidor.contains(QStringLiteral("r12o"), Qt::CaseInsensitive)) << servidor.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("SIGINT"))) << c.salida.toStdString();
        if (enServidor) {
            EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
            EXPECT_TRUE(c.salida.contains(QStringLiteral("completa"))) << c.salida.toStdString();
            for (const char* falso : {"no terminó", "se interrumpió", "Se perdió la conexión"})
                EXPECT_FALSE(c.salida.contains(QString::fromUtf8(falso))) << falso << "\n" << c.salida.toStdString();
        } else {
            EXPECT_EQ(c.senal, SIGINT) << c.salida.toStdString();
            EXPECT_TRUE(c.salida.contains(QStringLiteral("La creación se interrumpió"))) << c.salida.toStdString();
            EXPECT_FALSE(QFileInfo::exists(compania.carpeta)) << c.salida.toStdString();
            EXPECT_EQ(Objetos(mysql, compania.base), compania.antes) << c.salida.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoServidorRevision, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });

// A killed MariaDB build's tables removed by the next start, its drop held
// on its way to the server after it read the run's tables (a link that
// stalls): meanwhile an administrator empties the company's database and
// someone else makes a table of a name the company has there, or puts a
// table of their own in the external database; or someone's table was in
// the company's database before the start. Released, the start drops
// nothing of theirs (only the run's names), ends in one line, and the start
// after leaves nothing of the run on the server.
TEST(DemoServidorRevisionMysql, ARemovalWhoseDropComesLateDropsNothingMadeMeanwhile)
{
    RIVI_REQUIERE_MYSQL();
    struct Caso {
        const char* nombre;
        QStringList antes;      // the administrator's statements before the start; %1 the base
        QStringList mientras;   // the administrator's statements while the drops are held; %1 the base
        QString ajena;          // what must stay: "base.table", %1 the base
    };
    const Caso casos[] = {
        {"the database made again, another's table of the run's name",
         {},
         {QStringLiteral("DROP DATABASE %1"), QStringLiteral("CREATE DATABASE %1"), QStringLiteral("CREATE TABLE %1.SETRUCS (x INT)")},
         QStringLiteral("%1.SETRUCS")},
        {"another's table in the external database",
         {},
         {QStringLiteral("CREATE DATABASE %1_terc"), QStringLiteral("CREATE TABLE %1_terc.SalidaTrvs_2 (x INT)")},
         QStringLiteral("%1_terc.SalidaTrvs_2")},
        {"another's table in the company's database before the start", {QStringLiteral("CREATE TABLE %1.otra_tabla (x INT)")}, {}, QStringLiteral("%1.otra_tabla")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const Compania compania(true);
        ASSERT_TRUE(compania.listo);
        int puerto = 0;
        const Corrida k = MuertaEnServidor(compania, puerto);
        ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
        ASSERT_FALSE(Soporte::RestosDeCreacion(compania.carpeta).isEmpty());
        QStringList previas;
        for (const QString& p : caso.antes) previas << p.arg(compania.base);
        ASSERT_TRUE(previas.isEmpty() || Administrar(true, QString(), previas));
        // the next start's removal goes through a relay at the port the run's note names
        Soporte::Relevo relevo(Valor(true, "host"), Valor(true, "port").toInt(), puerto);
        ASSERT_EQ(relevo.Puerto(), puerto);
        relevo.DetenerAntes(QByteArray("DROP TABLE IF EXISTS"));
        bool hecho = false;
        const Corrida r = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave, {}, [&] {
            for (int i = 0; i < 3000 && !relevo.Detenido(); ++i) QThread::msleep(10);
            if (!relevo.Detenido()) return;
            QStringList sentencias;
            for (const QString& s : caso.mientras) sentencias << s.arg(compania.base);
            hecho = Administrar(true, QString(), sentencias);
            relevo.Soltar();
        });
        ASSERT_TRUE(hecho) << "the removal's drop was never held: " << r.salida.toStdString();
        const QStringList ahora = Objetos(true, compania.base);
        EXPECT_TRUE(ahora.contains(caso.ajena.arg(compania.base))) << ahora.join(QLatin1Char(';')).toStdString() << "\n" << r.salida.toStdString();
        EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
        // ended 0, the run's folder is gone; otherwise it stays for the next start, which ends it, touching nothing of theirs
        EXPECT_EQ(Soporte::RestosDeCreacion(compania.carpeta).isEmpty(), r.codigo == 0) << r.salida.toStdString();
        relevo.OtrosPasan();
        const Corrida n = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
        EXPECT_EQ(n.codigo, 0) << n.salida.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(compania.carpeta), QStringList()) << n.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(compania.carpeta + QStringLiteral("/Kel2Emp.dat"))) << n.salida.toStdString();
        const QStringList despues = Objetos(true, compania.base);
        EXPECT_TRUE(despues.contains(caso.ajena.arg(compania.base))) << despues.join(QLatin1Char(';')).toStdString() << "\n" << n.salida.toStdString();
        EXPECT_FALSE(despues.join(QLatin1Char(';')).contains(QStringLiteral("r12o"), Qt::CaseInsensitive)) << n.salida.toStdString();
    }
}

// A build whose link the network drops during the driver's opening (the
// driver's own statements after the login, whose failure leaves no text):
// one line, naming the lost link, never an empty reason nor libpq's "()",
// and none of the driver's own lines ("This version of PostgreSQL is not
// supported", "the server terminated abnormally"), which blame a server
// that did nothing; nothing written, no folder.
TEST_P(DemoServidorRevision, ABuildCutDuringItsOpeningNamesTheLostLink)
{
    RIVI_REQUIERE_MOTOR(QString::fromLatin1(GetParam()));
    const QList<QByteArray> cortes = mysql ? QList<QByteArray>{QByteArray("SET NAMES")} : QList<QByteArray>{"SELECT version()", "SET DATESTYLE"};
    for (const QByteArray& corte : cortes) {
        SCOPED_TRACE(corte.constData());
        const Compania compania(mysql);
        ASSERT_TRUE(compania.listo);
        Soporte::Relevo relevo(Valor(mysql, "host"), Valor(mysql, "port").toInt());
        relevo.CortarTras(corte);
        relevo.OtrosPasan();
        const Corrida c = Correr(compania.Argumentos(QStringLiteral("127.0.0.1"), relevo.Puerto()), compania.clave);
        EXPECT_TRUE(relevo.Cortado()) << c.salida.toStdString();
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        // the driver's own lines of its opening go to the log: one line, the builder's
        const QStringList lineas = c.salida.trimmed().split(QLatin1Char('\n'));
        ASSERT_EQ(lineas.size(), 1) << c.salida.toStdString();
        ASSERT_TRUE(lineas[0].startsWith(QStringLiteral("rivi12-demo: "))) << c.salida.toStdString();
        EXPECT_TRUE(lineas[0].contains(QStringLiteral("se perdió la conexión con el servidor"), Qt::CaseInsensitive)
                    || lineas[0].contains(QStringLiteral("Lost connection")) || lineas[0].contains(QStringLiteral("gone away")))
            << c.salida.toStdString();
        EXPECT_FALSE(lineas[0].contains(QStringLiteral("la base: .")) || lineas[0].contains(QStringLiteral("()"))) << c.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(compania.carpeta)) << c.salida.toStdString();
        EXPECT_EQ(Objetos(mysql, compania.base), compania.antes) << c.salida.toStdString();
    }
}

// A PostgreSQL build killed once its commit was answered, then the
// company's database refused for another reason than its absence (no
// connections allowed, CONNECT taken away, the password changed): the
// maintenance database says it is there, or cannot be asked, so the next
// start cannot learn whether the commit took and touches nothing (status 1,
// the record kept, the company not put in place, the refusal named), having tried the login once
// (an account that locks after failed logins is not reached twice as fast);
// once the database answers again, the start after puts the company in place.
TEST(DemoServidorRevisionPostgres, ADatabaseRefusedForAnotherReasonIsNotTakenForGone)
{
    RIVI_REQUIERE_POSTGRES();
    const Compania compania(false);
    ASSERT_TRUE(compania.listo);
    // the build and each start go through a relay at one port, which counts the logins
    int puerto = 0;
    Corrida k;
    {
        Soporte::Relevo relevo(Valor(false, "host"), Valor(false, "port").toInt());
        relevo.OtrosPasan();
        puerto = relevo.Puerto();
        k = Correr(compania.Argumentos(QStringLiteral("127.0.0.1"), puerto), compania.clave, {SenalTras("confirmada", SIGKILL)});
    }
    ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
    const QString registro = compania.carpeta + QStringLiteral("/.rivi12-demo.puesta");
    ASSERT_TRUE(QFileInfo::exists(registro));
    const QStringList hecha = Objetos(false, compania.base);
    const struct {
        const char* nombre;
        QString cierra, abre, dice;
    } casos[] = {
        {"no connections", QStringLiteral("ALTER DATABASE {base} ALLOW_CONNECTIONS false"), QStringLiteral("ALTER DATABASE {base} ALLOW_CONNECTIONS true"),
         QStringLiteral("not currently accepting connections")},
        {"CONNECT taken away", QStringLiteral("REVOKE CONNECT ON DATABASE {base} FROM PUBLIC, {usuario}"), QStringLiteral("GRANT CONNECT ON DATABASE {base} TO PUBLIC, {usuario}"),
         QStringLiteral("CONNECT")},
        {"the password changed", QStringLiteral("ALTER ROLE {usuario} PASSWORD 'otra-clave'"), QStringLiteral("ALTER ROLE {usuario} PASSWORD '{clave}'"),
         QStringLiteral("password authentication failed")},
    };
    const auto nombrar = [&](QString sentencia) {
        return sentencia.replace(QStringLiteral("{base}"), compania.base)
            .replace(QStringLiteral("{usuario}"), compania.usuario)
            .replace(QStringLiteral("{clave}"), compania.clave);
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ASSERT_TRUE(Administrar(false, QStringLiteral("postgres"), {nombrar(caso.cierra)}));
        int logins = 0;
        Corrida r;
        {
            Soporte::Relevo relevo(Valor(false, "host"), Valor(false, "port").toInt(), puerto);
            relevo.OtrosPasan();
            r = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
            logins = relevo.Tomados();
        }
        ASSERT_TRUE(Administrar(false, QStringLiteral("postgres"), {nombrar(caso.abre)}));
        EXPECT_EQ(logins, 1) << r.salida.toStdString();
        EXPECT_EQ(r.codigo, 1) << r.salida.toStdString();
        EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("No se pudo saber si la base {base} guardó la empresa").replace(QStringLiteral("{base}"), compania.base))) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(caso.dice)) << r.salida.toStdString();
        EXPECT_TRUE(QFileInfo::exists(registro)) << r.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(compania.carpeta + QStringLiteral("/DEMO/Kel2Base.ini"))) << r.salida.toStdString();
        EXPECT_EQ(Objetos(false, compania.base), hecha) << r.salida.toStdString();
    }
    Corrida r;
    {
        Soporte::Relevo relevo(Valor(false, "host"), Valor(false, "port").toInt(), puerto);
        relevo.OtrosPasan();
        r = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
    }
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(registro)) << r.salida.toStdString();
    EXPECT_EQ(Soporte::RestosDeCreacion(compania.carpeta), QStringList()) << r.salida.toStdString();
    EXPECT_TRUE(QFileInfo::exists(compania.carpeta + QStringLiteral("/DEMO/Kel2Base.ini"))) << r.salida.toStdString();
    EXPECT_TRUE(Soporte::LeerBytes(compania.carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO")) << r.salida.toStdString();
    EXPECT_EQ(Objetos(false, compania.base), hecha) << r.salida.toStdString();
}

// A killed MariaDB build's next start whose link the network drops as it
// asks the server for the run's tables: the removal stops there, having
// dropped nothing, so the one line names the lost link and that nothing was
// touched; the run's folder and its tables stay, and the start after that
// removes them all, the server as it was.
TEST(DemoServidorRevisionMysql, ALinkLostAsARunsTablesAreSoughtLeavesThemForTheNextStart)
{
    RIVI_REQUIERE_MYSQL();
    const Compania compania(true);
    ASSERT_TRUE(compania.listo);
    int puerto = 0;
    const Corrida k = MuertaEnServidor(compania, puerto);
    ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
    // the run's folders, but for the lock's file of any run that takes the folder
    const auto obras = [&] {
        QStringList r = Soporte::RestosDeCreacion(compania.carpeta);
        r.removeIf([](const QString& c) { return c.contains(QStringLiteral(".rivi12-demo.cerrojo")); });
        return r;
    };
    const QStringList restos = obras();
    ASSERT_FALSE(restos.isEmpty());
    const QStringList dejado = Objetos(true, compania.base);
    ASSERT_NE(dejado, compania.antes);
    {
        Soporte::Relevo relevo(Valor(true, "host"), Valor(true, "port").toInt(), puerto);
        ASSERT_EQ(relevo.Puerto(), puerto);
        relevo.CortarTras(QByteArray("SHOW TABLES FROM"));
        const Corrida r = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
        EXPECT_TRUE(relevo.Cortado()) << r.salida.toStdString();
        EXPECT_EQ(r.codigo, 1) << r.salida.toStdString();
        EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("no se pudo quitar del servidor lo que hizo aparte en la base ") + compania.base))
            << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("Lost connection")) || r.salida.contains(QStringLiteral("se perdió la conexión")))
            << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("nada se tocó"))) << r.salida.toStdString();
        EXPECT_FALSE(r.salida.contains(QStringLiteral("()"))) << r.salida.toStdString();
        EXPECT_EQ(obras(), restos) << r.salida.toStdString();
        EXPECT_EQ(Objetos(true, compania.base), dejado) << r.salida.toStdString();
    }
    Soporte::Relevo relevo(Valor(true, "host"), Valor(true, "port").toInt(), puerto);
    relevo.OtrosPasan();
    const Corrida n = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
    EXPECT_EQ(n.codigo, 0) << n.salida.toStdString();
    EXPECT_EQ(Soporte::RestosDeCreacion(compania.carpeta), QStringList()) << n.salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(compania.carpeta + QStringLiteral("/Kel2Emp.dat"))) << n.salida.toStdString();
    EXPECT_EQ(Objetos(true, compania.base), compania.antes) << n.salida.toStdString();
}

// A PostgreSQL build killed around its commit, then its server made anew
// at the same place (restored from a backup, set up again), whose
// transaction ids have not reached the one the record names (the test moves
// the record's id past the server's): that server never ran the run's
// transaction, so the record is void. Killed before the commit or after
// it, the next start ends 0 in one line, no company is put in place, nothing
// of the run stays and the server is untouched; never "no se pudo saber"
// for ever.
TEST(DemoServidorRevisionPostgres, AServerMadeAnewSinceTheCommitVoidsTheRecord)
{
    RIVI_REQUIERE_POSTGRES();
    for (const char* paso : {"confirmando", "confirmada"}) {
        SCOPED_TRACE(paso);
        const Compania compania(false);
        ASSERT_TRUE(compania.listo);
        const Corrida k = Correr(compania.Argumentos(), compania.clave, {SenalTras(paso, SIGKILL)});
        ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
        const QString registro = compania.carpeta + QStringLiteral("/.rivi12-demo.puesta");
        QList<QByteArray> lineas = Soporte::LeerBytes(registro).split('\n');
        bool movida = false;
        for (QByteArray& l : lineas)
            if (l.startsWith("servidor\t")) {
                const qsizetype tab = l.lastIndexOf('\t');
                l = l.left(tab + 1) + QByteArray::number(l.mid(tab + 1).toULongLong() + 50000000);
                movida = true;
            }
        ASSERT_TRUE(movida);
        {
            QFile f(registro);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(lineas.join('\n'));
        }
        const QStringList servidor = Objetos(false, compania.base);
        const Corrida r = Correr({QStringLiteral("--reponer"), compania.carpeta}, compania.clave);
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
        EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("no terminó antes de que el servidor guardara la empresa"))) << r.salida.toStdString();
        EXPECT_FALSE(r.salida.contains(QStringLiteral("No se pudo saber"))) << r.salida.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(compania.carpeta), QStringList()) << r.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(compania.carpeta + QStringLiteral("/DEMO/Kel2Base.ini"))) << r.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(compania.carpeta + QStringLiteral("/Kel2Emp.dat"))) << r.salida.toStdString();
        EXPECT_EQ(Objetos(false, compania.base), servidor) << r.salida.toStdString();
    }
}
