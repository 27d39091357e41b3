/*
 * Gives a test fixture that runs the same test body against a real database on each supported
 * engine, the engine name being the test parameter. SetUp picks the connection settings for that
 * engine, opens the database, loads the schema and only then publishes the connection as the
 * global ConstantesInicio::ConexionGestion. Tests change the database through the code under test
 * and look at it with raw queries on the same connection. TearDown undoes this in reverse: global
 * reference, connection, server database, globals. A derived fixture must run this SetUp first and
 * stop if it skipped or failed.
 */
#pragma once
// A management database built from db/ alone on SQLite (always), PostgreSQL or
// MariaDB (when their test servers are configured), opened as the management
// connection with the start-up's settings, and a scripted UI.
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>
#include <string>

namespace PruebasRegistros {

// WithParamInterface is inherited separately because PruebaConUi already brings the GoogleTest
// base class; GetParam() then holds "sqlite", "postgresql" or "mysql".
class BaseRegistros : public Soporte::PruebaConUi, public ::testing::WithParamInterface<std::string> {
protected:
    // Shared with the global ConexionGestion while a test runs, so both references have to be
    // dropped for the connection to be destroyed.
    std::shared_ptr<clsConexion> con;

    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        ConstantesInicio::RestableceGlobales();
        // These are static members, so they apply to clsConexion as a whole and not just to the
        // connection made below.
        clsConexion::EsperaBloqueoMs = 10;
        clsConexion::LimiteBloqueoMs = 1000;
        con = std::make_shared<clsConexion>();
        RIVI_REQUIERE_MOTOR(QString::fromStdString(GetParam()));
        if (GetParam() == "mysql") {
            const QString base = Soporte::CrearBaseMysql(QStringLiteral("reg"));
            ASSERT_FALSE(base.isEmpty());
            // Stored right after creation, before a later assertion can leave SetUp: GoogleTest
            // still calls TearDown then, and it needs the name to drop the database.
            baseMysql_ = base;
            Soporte::ApuntaMysql(*con, base);
            Soporte::DialectoServidor(*con);
        } else if (GetParam() == "postgresql") {
            const QString base = Soporte::CrearBasePostgres(QStringLiteral("reg"));
            ASSERT_FALSE(base.isEmpty());
            basePostgres_ = base;
            Soporte::ApuntaPostgres(*con, base);
            // The dialect is held twice, in the connection and in the ConstantesInicio globals,
            // and both must agree on the DELETE syntax.
            con->SetProvider(QStringLiteral("PostgreSQL"));
            con->SetPassword(QString());
            con->SetDeleteFrom(QStringLiteral("DELETE FROM"));
            con->SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
            con->SetEntrecomilladorFecha(QStringLiteral("'"));
            con->SetConcatenacion(QStringLiteral("||"));
            ConstantesInicio::TipoBaseDatos = QStringLiteral("POSTGRESQL");
            ConstantesInicio::SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
        } else {
            ASSERT_TRUE(Soporte::ApuntaSqlite(*con, Carpeta() + QStringLiteral("gestion.db")));
            // SQLite runs under the type name ACCESS, so code that branches on TipoBaseDatos takes
            // its ACCESS path here.
            ConstantesInicio::TipoBaseDatos = QStringLiteral("ACCESS");
        }
        con->SetDirectorioEmpresa(Carpeta());
        con->SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
        ASSERT_TRUE(con->OpenDB(QStringLiteral("Gestion")));
        con->SetMostrarErrores(false);
        con->SetAppUserLoggin(QStringLiteral("PEDRO"));
        QString error;
        ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &error))
            << error.toStdString();
        // Assigned last, so a failed assertion above returns before the global points to a
        // database without its schema.
        ConstantesInicio::ConexionGestion = con;
    }

    void TearDown() override
    {
        // The connection must be closed before the databases are dropped, since PostgreSQL by
        // default refuses to drop one that still has sessions. The check on con covers a SetUp
        // that ended before creating it.
        ConstantesInicio::ConexionGestion.reset();
        if (con) con->CloseDB();
        con.reset();
        Soporte::BorrarBaseServidor(QStringLiteral("mysql"), baseMysql_);
        Soporte::BorrarBaseServidor(QStringLiteral("postgresql"), basePostgres_);
        ConstantesInicio::RestableceGlobales();
        Soporte::PruebaConUi::TearDown();
    }

    // Runs a statement straight on the database (setting up and checking).
    void Sql(const QString& s)
    {
        QSqlQuery q(con->ConexionActiva());
        // A failed assertion only leaves this helper: the test is marked as failed, but its body
        // goes on with the next statement.
        ASSERT_TRUE(q.exec(s)) << s.toStdString() << " : " << q.lastError().text().toStdString();
    }
    // The first column of the first row, or an invalid value without rows.
    QVariant Valor(const QString& s)
    {
        QSqlQuery q(con->ConexionActiva());
        // A failed query, an empty result and a NULL column all answer true to isNull(), so a test
        // that expects NULL should first know that the row exists.
        if (!q.exec(s) || !q.next()) return {};
        return q.value(0);
    }
    // The argument is pasted after FROM, so it may carry a WHERE clause too. A query that fails
    // counts as 0, because an invalid value converts to 0.
    int Cuenta(const QString& s) { return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + s).toInt(); }
    bool EsPostgres() const { return GetParam() == "postgresql"; }

    // The external system's tables in the company database itself (no prefix).
    void TablasTerceros()
    {
        QString error;
        ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db/terceros"),
                                                &error))
            << error.toStdString();
    }
    // The external database apart, as installations have it: the file TERC.db
    // of the company folder, the schema terc, or a database of its own on
    // MariaDB; the connection's prefix names it.
    void BaseTercerosAparte()
    {
        QString error;
        const QString carpeta = QStringLiteral(RIVI_SOURCE_DIR "/db/terceros");
        QSqlQuery q(con->ConexionActiva());
        if (GetParam() == "mysql") {
            const QString base = con->ConexionActiva().databaseName();
            baseTercerosMysql_ = base + QStringLiteral("_terc");
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE DATABASE ") + baseTercerosMysql_ +
                               QStringLiteral(" CHARACTER SET utf8mb4")));
            // The scripts create their tables in the session's current database, so the session
            // moves to the new one and must return to base before the test goes on.
            ASSERT_TRUE(q.exec(QStringLiteral("USE ") + baseTercerosMysql_));
            ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), carpeta, &error)) << error.toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("USE ") + base));
            con->SetDBNTerceros(baseTercerosMysql_ + QLatin1Char('.'));
        } else if (GetParam() == "postgresql") {
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE SCHEMA terc")));
            // Same idea with the search path: unqualified tables land in terc while it is set, and
            // then public is current again.
            ASSERT_TRUE(q.exec(QStringLiteral("SET search_path TO terc")));
            ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), carpeta, &error)) << error.toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("SET search_path TO public")));
            con->SetDBNTerceros(QStringLiteral("terc."));
        } else {
            {
                // The inner block destroys f before removeDatabase is called; Qt warns that the
                // connection is still in use if a QSqlDatabase copy outlives it.
                QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("terc_prueba"));
                f.setDatabaseName(Carpeta() + QStringLiteral("TERC.db"));
                ASSERT_TRUE(f.open());
                ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(f, carpeta, &error)) << error.toStdString();
                f.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("terc_prueba"));
            con->SetDBNTerceros(QStringLiteral("TERC."));
        }
    }

private:
    // Empty until the matching engine branch creates a database, so an SQLite run leaves them all
    // empty.
    QString baseTercerosMysql_, baseMysql_, basePostgres_;
};

// The engine name becomes the last part of the test name, as in
// Motores/ArticuloTest.StockMinimoPorDeposito/sqlite. GoogleTest requires these suffixes to be
// unique and free of spaces and punctuation.
inline std::string NombreMotor(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace PruebasRegistros

// Turns each TEST_P of Clase into three tests, one per engine. A new engine needs its value here
// and its own branch in SetUp, where an unknown name would fall into the SQLite one.
#define RIVI_MOTORES(Clase)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Motores, Clase,                                                            \
                             ::testing::Values(std::string("sqlite"), std::string("postgresql"),   \
                                               std::string("mysql")),                               \
                             PruebasRegistros::NombreMotor)
