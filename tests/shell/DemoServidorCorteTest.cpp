// A server build whose link the network drops where the external database
// is made (MariaDB: its CREATE DATABASE; PostgreSQL: its CREATE SCHEMA), the
// server answering a new link: the undo runs there, the server as it was,
// the folder gone, in one line with no advice to drop anything.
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
    // The demo company's build killed once the server kept it (committed, or marked whole).
    void MuertaConfirmada()
    {
        const auto [codigo, salida] = Correr(compania->ArgumentosDemo(carpeta, Valor(mysql, "port").toInt()), compania->clave,
                                             {{QStringLiteral("RIVI12_INSTALACION_SENAL"), QStringLiteral("confirmada:9")}});
        ASSERT_EQ(codigo, -1) << salida.toStdString();
        ASSERT_TRUE(QFileInfo::exists(diario));
    }
    // The company's base emptied table by table by an administrator (not
    // dropped and made again); on MariaDB sentencias follow in the same session.
    void Vaciar(const QStringList& sentencias = {})
    {
        if (!mysql) {
            ASSERT_TRUE(Administrar(false, compania->base, {QStringLiteral("DROP OWNED BY ") + compania->usuario}));
            return;
        }
        QStringList tablas;
        ASSERT_TRUE(Administrar(true, QString(),
                                {QStringLiteral("SELECT CONCAT('`', table_schema, '`.`', table_name, '`') FROM information_schema.tables "
                                                "WHERE table_schema = '%1'")
                                     .arg(compania->base)},
                                &tablas));
        ASSERT_FALSE(tablas.isEmpty());
        ASSERT_TRUE(Administrar(true, QString(),
                                QStringList{QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"), QStringLiteral("DROP TABLE ") + tablas.join(QStringLiteral(", "))}
                                    + sentencias));
    }
    // A start's line when the server keeps the run's company with a part
    // gone: not whole, what is missing named, nothing touched, the journal kept.
    void Faltante(int codigo, const QString& dicho)
    {
        EXPECT_NE(codigo, 0) << dicho.toStdString();
        EXPECT_EQ(dicho.trimmed().count(QLatin1Char('\n')), 0) << dicho.toStdString();
        EXPECT_FALSE(dicho.contains(QStringLiteral("completa"))) << dicho.toStdString();
        EXPECT_TRUE(dicho.contains(QStringLiteral("le faltan tablas que hizo"))) << dicho.toStdString();
        EXPECT_TRUE(QFileInfo::exists(diario)) << dicho.toStdString();
        EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO")) << dicho.toStdString();
    }
    // The bases emptied as that line says (sentencias after, on MariaDB):
    // the next start undoes the build, the server as it was.
    void DeshechaVaciada(const QStringList& sentencias = {})
    {
        Vaciar(sentencias);
        if (HasFatalFailure()) return;
        const auto [despues, final] = Correr({QStringLiteral("--reponer"), carpeta}, compania->clave);
        EXPECT_EQ(despues, 0) << final.toStdString();
        EXPECT_FALSE(QFileInfo::exists(diario)) << final.toStdString();
        EXPECT_FALSE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO")) << final.toStdString();
        EXPECT_EQ(Objetos(mysql, compania->base), compania->antes) << final.toStdString();
    }
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    std::optional<Compania> compania;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QString diario = carpeta + QStringLiteral("/.rivi12-demo.diario");
};

} // namespace

TEST_P(DemoServidorCorte, ALinkLostWhereTheExternalDatabaseIsMadeIsUndoneOnANewLink)
{
    Soporte::Relevo relevo(Valor(mysql, "host"), Valor(mysql, "port").toInt());
    relevo.CortarTras(mysql ? QByteArray("CREATE DATABASE") : QByteArray("CREATE SCHEMA"));
    relevo.OtrosPasan();
    const auto [codigo, salida] = Correr(compania->ArgumentosDemo(carpeta, relevo.Puerto()), compania->clave);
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
    MuertaConfirmada();
    if (HasFatalFailure()) return;
    Vaciar({QStringLiteral("DROP DATABASE IF EXISTS %1_terc").arg(compania->base)});
    if (HasFatalFailure()) return;
    ASSERT_EQ(Objetos(mysql, compania->base), compania->antes);
    const auto [repuesto, dicho] = Correr({QStringLiteral("--reponer"), carpeta}, compania->clave);
    EXPECT_FALSE(dicho.contains(QStringLiteral("completa"))) << dicho.toStdString();
    EXPECT_FALSE(QFileInfo::exists(diario)) << dicho.toStdString();
    EXPECT_FALSE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO")) << dicho.toStdString();
    EXPECT_EQ(Objetos(mysql, compania->base), compania->antes) << dicho.toStdString();
}

// A build killed once the server kept its company, then the company's
// external part dropped by an administrator (MariaDB's <base>_terc, the
// schema terc on PostgreSQL): the next start never says the company is
// whole; it names what is missing, touches nothing and keeps the journal.
// The bases emptied as that line says, the start after undoes the build.
TEST_P(DemoServidorCorte, AReplayWhoseExternalPartWasDroppedIsNotWhole)
{
    MuertaConfirmada();
    if (HasFatalFailure()) return;
    const QString terc = mysql ? compania->base + QStringLiteral("_terc") : QStringLiteral("terc");
    ASSERT_TRUE(mysql ? Administrar(true, QString(), {QStringLiteral("DROP DATABASE ") + terc})
                      : Administrar(false, compania->base, {QStringLiteral("DROP SCHEMA terc CASCADE")}));
    const auto [repuesto, dicho] = Correr({QStringLiteral("--reponer"), carpeta}, compania->clave);
    Faltante(repuesto, dicho);
    EXPECT_TRUE(dicho.contains(QStringLiteral(" en ") + (mysql ? QStringLiteral("la base externa ") : QStringLiteral("el esquema ")) + terc))
        << dicho.toStdString();
    DeshechaVaciada();
}

// A build killed once the server kept its company, then one table of the
// company's base dropped by an administrator: on PostgreSQL the one that
// carries the mark of the whole company, its other tables carrying the
// run's mark still. The commit took effect: the next start never undoes the
// folder's build over a company the server holds; it names what is missing,
// touches nothing and keeps the journal. The bases emptied as that line
// says, the start after undoes the build.
TEST_P(DemoServidorCorte, AReplayWhoseTableCarryingTheWholeMarkWasDroppedIsNotUndone)
{
    MuertaConfirmada();
    if (HasFatalFailure()) return;
    QStringList tabla;
    ASSERT_TRUE(mysql ? Administrar(true, QString(),
                                    {QStringLiteral("SELECT CONCAT('`', table_schema, '`.`', table_name, '`') FROM information_schema.tables "
                                                    "WHERE table_schema = '%1' ORDER BY table_name LIMIT 1")
                                         .arg(compania->base)},
                                    &tabla)
                      : Administrar(false, compania->base,
                                    {QStringLiteral("SELECT c.oid::regclass::text FROM pg_description d JOIN pg_class c ON c.oid = d.objoid "
                                                    "WHERE d.classoid = 'pg_class'::regclass AND d.objsubid = 0 AND d.description LIKE '% hecha'")},
                                    &tabla));
    ASSERT_EQ(tabla.size(), 1);
    ASSERT_TRUE(mysql ? Administrar(true, QString(), {QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"), QStringLiteral("DROP TABLE ") + tabla.first()})
                      : Administrar(false, compania->base, {QStringLiteral("DROP TABLE ") + tabla.first() + QStringLiteral(" CASCADE")}));
    const auto [repuesto, dicho] = Correr({QStringLiteral("--reponer"), carpeta}, compania->clave);
    Faltante(repuesto, dicho);
    DeshechaVaciada({QStringLiteral("DROP DATABASE IF EXISTS %1_terc").arg(compania->base)});
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoServidorCorte, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });
