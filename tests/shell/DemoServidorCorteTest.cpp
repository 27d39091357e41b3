// A server build whose link the network drops, the server answering a new
// link: while the company is made aside nothing of it stays (one line, no
// advice to drop anything); at the one step that puts it in place the server
// is asked, and the folder agrees with what it says; and a next start that
// finds part of a run's tables gone touches nothing.
#include "support/CompaniaServidor.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

using Soporte::Administrar;
using Soporte::Objetos;
using Soporte::Valor;

struct Compania : Soporte::CompaniaServidor {
    explicit Compania(bool mysql) : CompaniaServidor(mysql, QStringLiteral("corte"), false) {}
    // The builder's arguments for a folder, the demo company, reaching the server at puerto of this host.
    QStringList ArgumentosDemo(const QString& carpeta, int puerto) const
    {
        const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
        return {carpeta, QStringLiteral("--esquema"), fuentes + QStringLiteral("/db"), QStringLiteral("--datos"), fuentes + QStringLiteral("/demo/datos.sql"),
                QStringLiteral("--datos"), fuentes + QStringLiteral("/demo/lote.sql"), QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                QStringLiteral("--datos-terceros"), fuentes + QStringLiteral("/demo/terceros.sql"), QStringLiteral("--motor"),
                mysql ? QStringLiteral("MYSQL") : QStringLiteral("POSTGRESQL"), QStringLiteral("--servidor"), QStringLiteral("127.0.0.1"),
                QStringLiteral("--puerto"), QString::number(puerto), QStringLiteral("--base"), base, QStringLiteral("--usuario-base"), usuario};
    }
};

// The builder in a session of its own (a signal it sends its process group
// stays there), with the variables given; mientras runs until it ends.
std::pair<int, QString> Correr(const QStringList& argumentos, const QString& clave, const QList<QPair<QString, QString>>& mas = {},
                               const std::function<void()>& mientras = {})
{
    std::function<void(QProcess&)> durante;
    if (mientras) durante = [&](QProcess&) { mientras(); };
    const Soporte::Corrida c = Soporte::CorrerConClave(QStringLiteral(RIVI12_DEMO), argumentos, clave, mas, durante);
    return {c.codigo, c.salida};
}

// Each case on each server: a company's user and base, and a folder for it.
class DemoServidorCorte : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(dir.isValid());
        compania.emplace(mysql);
        ASSERT_TRUE(compania->listo);
    }
    // Each of the run's tables aside on MariaDB, as "`base`.`table`".
    QStringList Aparte() const
    {
        QStringList tablas;
        Administrar(true, QString(),
                    {QStringLiteral("SELECT CONCAT('`', table_schema, '`.`', table_name, '`') FROM information_schema.tables "
                                    "WHERE table_schema = '%1' AND table_name LIKE 'r12o%' ORDER BY table_name")
                         .arg(compania->base)},
                    &tablas);
        return tablas;
    }
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    std::optional<Compania> compania;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QString registro = carpeta + QStringLiteral("/.rivi12-demo.puesta");
};

} // namespace

// The link dropped while the company is made aside (PostgreSQL: its
// external schema, in the open transaction; MariaDB: the external part's
// first table, under the run's name): one line with no advice to drop
// anything, no folder, the server as it was (the run's tables removed on a
// new link by their names).
TEST_P(DemoServidorCorte, ALinkLostWhileBuildingAsideLeavesNothing)
{
    Soporte::Relevo relevo(Valor(mysql, "host"), Valor(mysql, "port").toInt());
    relevo.CortarTras(mysql ? QByteArray("t_SalidaTrvs_2") : QByteArray("CREATE SCHEMA"));
    relevo.OtrosPasan();
    const auto [codigo, salida] = Correr(compania->ArgumentosDemo(carpeta, relevo.Puerto()), compania->clave);
    EXPECT_TRUE(relevo.Cortado());
    EXPECT_EQ(codigo, 1) << salida.toStdString();
    EXPECT_EQ(salida.trimmed().count(QLatin1Char('\n')), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("No se cambió nada"))) << salida.toStdString();
    for (const char* ajeno : {"DROP", "bórrela"}) EXPECT_FALSE(salida.contains(QLatin1String(ajeno))) << ajeno << "\n" << salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta)) << salida.toStdString();
    EXPECT_EQ(Objetos(mysql, compania->base), compania->antes) << salida.toStdString();
}

// The link dropped right after the one step is sent (PostgreSQL's COMMIT,
// MariaDB's RENAME TABLE): the build asks the server on a new link, and
// the folder agrees with its answer. Kept: status 0, one line saying the
// answer was lost and the company is whole, in place and in the list. Not
// kept: status 1, nothing in the folder nor on the server. Either way no
// run's folder, record or table stays.
TEST_P(DemoServidorCorte, ALinkLostAtTheOneStepEndsAsTheServerSays)
{
    Soporte::Relevo relevo(Valor(mysql, "host"), Valor(mysql, "port").toInt());
    relevo.CortarTras(mysql ? QByteArray("RENAME TABLE") : QByteArray("COMMIT"));
    relevo.OtrosPasan();
    const auto [codigo, salida] = Correr(compania->ArgumentosDemo(carpeta, relevo.Puerto()), compania->clave);
    EXPECT_TRUE(relevo.Cortado());
    EXPECT_EQ(salida.trimmed().count(QLatin1Char('\n')), 0) << salida.toStdString();
    const QString servidor = Objetos(mysql, compania->base).join(QLatin1Char(';'));
    const bool enServidor =
        servidor.contains(mysql ? compania->base + QStringLiteral(".SETRUCS") : QStringLiteral("public.setrucs"), Qt::CaseInsensitive);
    const bool entera = QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Kel2Base.ini"))
                        && Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO");
    EXPECT_EQ(entera, enServidor) << servidor.toStdString() << "\n" << salida.toStdString();
    if (enServidor) {
        EXPECT_EQ(codigo, 0) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QStringLiteral("Se perdió la conexión mientras se confirmaba, pero el servidor la había guardado: la empresa DEMO "
                                                   "quedó completa.")))
            << salida.toStdString();
    } else {
        EXPECT_EQ(codigo, 1) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QStringLiteral("y el servidor dice que no la guardó"))) << salida.toStdString();
        EXPECT_EQ(Objetos(mysql, compania->base), compania->antes) << salida.toStdString();
    }
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList()) << salida.toStdString();
    EXPECT_FALSE(servidor.contains(QStringLiteral("r12o"), Qt::CaseInsensitive)) << servidor.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoServidorCorte, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });

namespace {
class DemoServidorCorteMysql : public DemoServidorCorte {};
} // namespace

// A MariaDB build killed with its record written, right before its one
// step, then one of the run's tables dropped by an administrator: the next
// start can neither put a whole company in place nor take the run for void
// (the rest of its tables are there), so it names what is missing and
// touches nothing, in one line, its record kept; so does the start after.
TEST_P(DemoServidorCorteMysql, AStartFindingPartOfTheRunsTablesGoneTouchesNothing)
{
    const auto [codigo, salida] = Correr(compania->ArgumentosDemo(carpeta, Valor(mysql, "port").toInt()), compania->clave,
                                         {{QStringLiteral("RIVI12_INSTALACION_SENAL"), QStringLiteral("confirmando:9")}});
    ASSERT_EQ(codigo, -1) << salida.toStdString();
    ASSERT_TRUE(QFileInfo::exists(registro));
    const QStringList aparte = Aparte();
    ASSERT_GT(aparte.size(), 1);
    ASSERT_TRUE(Administrar(true, QString(), {QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"), QStringLiteral("DROP TABLE ") + aparte.first()}));
    const QStringList dejado = Objetos(true, compania->base);
    const auto arbol = Soporte::Arbol(carpeta);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const auto [repuesto, dicho] = Correr({QStringLiteral("--reponer"), carpeta}, compania->clave);
        EXPECT_EQ(repuesto, 1) << dicho.toStdString();
        EXPECT_EQ(dicho.trimmed().count(QLatin1Char('\n')), 0) << dicho.toStdString();
        EXPECT_TRUE(dicho.contains(QStringLiteral("faltan tablas que la creación hizo aparte"))) << dicho.toStdString();
        EXPECT_TRUE(dicho.contains(QStringLiteral("nada se tocó"))) << dicho.toStdString();
        EXPECT_FALSE(dicho.contains(QStringLiteral("completa"))) << dicho.toStdString();
        EXPECT_TRUE(QFileInfo::exists(registro)) << dicho.toStdString();
        EXPECT_FALSE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO")) << dicho.toStdString();
        EXPECT_EQ(Objetos(true, compania->base), dejado) << dicho.toStdString();
        QStringList cambios = Soporte::Cambios(arbol, Soporte::Arbol(carpeta));
        cambios.removeIf([](const QString& c) { return c.contains(QStringLiteral(".rivi12-demo.cerrojo")); });
        EXPECT_EQ(cambios, QStringList()) << dicho.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoServidorCorteMysql, ::testing::Values("mysql"), [](const auto& i) { return std::string(i.param); });
