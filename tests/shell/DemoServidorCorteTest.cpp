// A server build whose link the network drops where the external database
// is made (MariaDB: its CREATE DATABASE; PostgreSQL: its CREATE SCHEMA), the
// server answering a new link: the undo runs there, the server as it was,
// the folder gone, in one line with no advice to drop anything.
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>
#include <optional>
#include <unistd.h>

namespace {

QString Valor(bool mysql, const char* c)
{
    return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
}

using Soporte::Administrar;

QStringList Objetos(bool mysql, const QString& base)
{
    QStringList o;
    if (mysql)
        Administrar(true, QString(),
                    {QStringLiteral("SELECT CONCAT('DATABASE ', schema_name) AS x FROM information_schema.schemata WHERE schema_name IN ('%1', '%1_terc') "
                                    "UNION ALL SELECT CONCAT(table_schema, '.', table_name) FROM information_schema.tables "
                                    "WHERE table_schema IN ('%1', '%1_terc') ORDER BY 1")
                         .arg(base)},
                    &o);
    else
        Administrar(false, base,
                    {QStringLiteral("SELECT 'SCHEMA ' || nspname FROM pg_namespace UNION ALL SELECT n.nspname || '.' || c.relname FROM pg_class c "
                                    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname NOT IN "
                                    "('pg_catalog', 'information_schema', 'pg_toast') ORDER BY 1")},
                    &o);
    return o;
}


// A user with a password and every right a build needs on a database made
// for the test (on MariaDB on <base>_terc too); all of it goes with it.
struct Compania {
    explicit Compania(bool mysql_)
        : mysql(mysql_), sufijo(QUuid::createUuid().toString(QUuid::Id128).left(12)), usuario(QStringLiteral("rivi_corte_") + sufijo),
          clave(QStringLiteral("Cl4ve-") + sufijo),
          base(mysql ? Soporte::CrearBaseMysql(QStringLiteral("corte")) : Soporte::CrearBasePostgres(QStringLiteral("corte")))
    {
        if (base.isEmpty()) return;
        listo = Administrar(mysql, mysql ? QString() : QStringLiteral("postgres"),
                            mysql ? QStringList{QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(usuario, clave),
                                                QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(base, usuario),
                                                QStringLiteral("GRANT ALL ON %1_terc.* TO '%2'@'%'").arg(base, usuario)}
                                  : QStringList{QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(usuario, clave),
                                                QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(base, usuario)});
        antes = Objetos(mysql, base);
        listo = listo && !antes.isEmpty();
    }
    ~Compania()
    {
        Soporte::BorrarBaseServidor(mysql ? QStringLiteral("mysql") : QStringLiteral("postgresql"), base);
        if (mysql) Administrar(true, QString(), {QStringLiteral("DROP DATABASE IF EXISTS %1_terc").arg(base)});
        Administrar(mysql, mysql ? QString() : QStringLiteral("postgres"),
                    {mysql ? QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(usuario) : QStringLiteral("DROP ROLE IF EXISTS %1").arg(usuario)});
    }
    // The builder's arguments for a folder, reaching the server at puerto of this host.
    QStringList Argumentos(const QString& carpeta, int puerto) const
    {
        const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
        return {carpeta, QStringLiteral("--esquema"), fuentes + QStringLiteral("/db"), QStringLiteral("--datos"), fuentes + QStringLiteral("/demo/datos.sql"),
                QStringLiteral("--datos"), fuentes + QStringLiteral("/demo/lote.sql"), QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                QStringLiteral("--datos-terceros"), fuentes + QStringLiteral("/demo/terceros.sql"), QStringLiteral("--motor"),
                mysql ? QStringLiteral("MYSQL") : QStringLiteral("POSTGRESQL"), QStringLiteral("--servidor"), QStringLiteral("127.0.0.1"),
                QStringLiteral("--puerto"), QString::number(puerto), QStringLiteral("--base"), base, QStringLiteral("--usuario-base"), usuario};
    }
    const bool mysql;
    const QString sufijo, usuario, clave, base;
    QStringList antes;
    bool listo = false;
};

// The builder in a session of its own (a signal it sends its process group
// stays there), with the variables given; mientras runs until it ends.
std::pair<int, QString> Correr(const QStringList& argumentos, const QString& clave, const QList<QPair<QString, QString>>& mas = {},
                               const std::function<void()>& mientras = {})
{
    QProcess p;
    p.setChildProcessModifier([] { ::setsid(); });
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
    for (const auto& [nombre, valor] : mas) env.insert(nombre, valor);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RIVI12_DEMO), argumentos);
    if (mientras) mientras();
    if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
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
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    std::optional<Compania> compania;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
};

} // namespace

TEST_P(DemoServidorCorte, ALinkLostWhereTheExternalDatabaseIsMadeIsUndoneOnANewLink)
{
    Soporte::Relevo relevo(Valor(mysql, "host"), Valor(mysql, "port").toInt());
    relevo.CortarTras(mysql ? QByteArray("CREATE DATABASE") : QByteArray("CREATE SCHEMA"));
    relevo.OtrosPasan();
    const auto [codigo, salida] = Correr(compania->Argumentos(carpeta, relevo.Puerto()), compania->clave);
    EXPECT_TRUE(relevo.Cortado());
    EXPECT_EQ(codigo, 1) << salida.toStdString();
    EXPECT_EQ(salida.trimmed().count(QLatin1Char('\n')), 0) << salida.toStdString();
    for (const char* ajeno : {"DROP", "bórrela"}) EXPECT_FALSE(salida.contains(QLatin1String(ajeno))) << ajeno << "\n" << salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta)) << salida.toStdString();
    EXPECT_EQ(Objetos(mysql, compania->base), compania->antes) << salida.toStdString();
}

// A build killed once the server kept its company, the base then emptied
// table by table (not dropped and made again): a start on the folder finds
// no company carrying its mark, so it never says the company is whole nor
// keeps the folder's company for one the server no longer holds.
TEST_P(DemoServidorCorte, AReplayOnABaseEmptiedTableByTableIsNotWhole)
{
    const QString diario = carpeta + QStringLiteral("/.rivi12-demo.diario");
    const auto [codigo, salida] = Correr(compania->Argumentos(carpeta, Valor(mysql, "port").toInt()), compania->clave,
                                         {{QStringLiteral("RIVI12_INSTALACION_SENAL"), QStringLiteral("confirmada:9")}});
    ASSERT_EQ(codigo, -1) << salida.toStdString();
    ASSERT_TRUE(QFileInfo::exists(diario));
    QStringList tablas;
    if (mysql) {
        ASSERT_TRUE(Administrar(true, QString(),
                                {QStringLiteral("SELECT CONCAT('`', table_schema, '`.`', table_name, '`') FROM information_schema.tables "
                                                "WHERE table_schema = '%1'")
                                     .arg(compania->base)},
                                &tablas));
        ASSERT_FALSE(tablas.isEmpty());
        ASSERT_TRUE(Administrar(true, QString(),
                                {QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"), QStringLiteral("DROP TABLE ") + tablas.join(QStringLiteral(", ")),
                                 QStringLiteral("DROP DATABASE IF EXISTS %1_terc").arg(compania->base)}));
    } else {
        ASSERT_TRUE(Administrar(false, compania->base, {QStringLiteral("DROP OWNED BY ") + compania->usuario}));
    }
    ASSERT_EQ(Objetos(mysql, compania->base), compania->antes);
    const auto [repuesto, dicho] = Correr({QStringLiteral("--reponer"), carpeta}, compania->clave);
    EXPECT_FALSE(dicho.contains(QStringLiteral("completa"))) << dicho.toStdString();
    EXPECT_FALSE(QFileInfo::exists(diario)) << dicho.toStdString();
    EXPECT_FALSE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO")) << dicho.toStdString();
    EXPECT_EQ(Objetos(mysql, compania->base), compania->antes) << dicho.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoServidorCorte, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });
