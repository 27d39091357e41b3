/*
 * Prepares a fresh company database for each parameterised test and puts the global state back
 * afterwards. SetUp saves the company parameters and the user, resets the globals, points a
 * connection at the engine named by the test parameter, opens it, builds the schema and only then
 * publishes it through the globals that the code under test reads. Tests derive from the fixture
 * and inspect results with Filas on that same connection. TearDown undoes the changes, because
 * these globals outlive a single test.
 */
#pragma once
// A company database built from db/ as ConexionGestion (SQLite always,
// PostgreSQL and MariaDB when configured), with security and the audit switch on.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/TablasTrabajo.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace PruebasDatos {

using namespace RutinasGenerales;
using Types::ParametrosEmpresa;

// A company database from db/ as ConexionGestion, with security on.
class BaseEmpresa : public Soporte::PruebaConUi, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // Saved before the first assertion that can leave SetUp early, since TearDown runs even
        // then and copies both values back.
        guardado_ = ParametrosEmpresa;
        usuario_ = UsuarioActual;
        // Comes before the assignments below, which are meant to stand on top of the reset state.
        ConstantesInicio::RestableceGlobales();
        ConstantesInicio::TablaParametros = QStringLiteral("TABLAS");
        ConstantesInicio::CodigoSistema = QStringLiteral("SI");
        ConstantesInicio::TablaAuditoria = QStringLiteral("AUDITA");
        ConstantesInicio::TablaMensajes = QStringLiteral("MENSAJES");
        ConstantesInicio::TablaMensajesPara = QStringLiteral("MENSAJESPARA");
        ConstantesInicio::TituloSistema = QStringLiteral("Sistema de Merovan");
        const QString motor = QString::fromLatin1(GetParam());
        auto con = std::make_shared<clsConexion>();
        RIVI_REQUIERE_MOTOR(motor);
        if (motor == QLatin1String("mysql")) {
            const QString base = Soporte::CrearBaseMysql(QStringLiteral("forms"));
            ASSERT_FALSE(base.isEmpty());
            Soporte::ApuntaMysql(*con, base);
            Soporte::DialectoServidor(*con);
        } else if (motor == QLatin1String("postgresql")) {
            const QString base = Soporte::CrearBasePostgres(QStringLiteral("forms"));
            ASSERT_FALSE(base.isEmpty());
            Soporte::ApuntaPostgres(*con, base);
            // The dialect is set twice, on the connection and in the ConstantesInicio globals;
            // keep the two in step when changing a value.
            con->SetVersionBaseDeDatos(QStringLiteral("15"));
            con->SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
            con->SetEntrecomilladorFecha(QStringLiteral("'"));
            ConstantesInicio::TipoBaseDatos = QStringLiteral("POSTGRESQL");
            ConstantesInicio::VersionBaseDatos = QStringLiteral("15");
            ConstantesInicio::FormatoFechaSQL = QStringLiteral("YYYY-MM-DD");
            ConstantesInicio::DelimitadorFecha = QStringLiteral("'");
            ConstantesInicio::SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
            con->SetDeleteFrom(QStringLiteral("DELETE FROM"));
        } else {
            Soporte::ApuntaSqlite(*con, Carpeta() + QStringLiteral("empresa.db"));
            ConstantesInicio::TipoBaseDatos = QStringLiteral("ACCESS");
        }
        con->SetDirectorioEmpresa(Carpeta());
        // The engine branches only configure the connection; the schema scripts below need it
        // open.
        ASSERT_TRUE(con->OpenDB(QStringLiteral("Prueba")));
        QString error;
        ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &error))
            << qPrintable(error);
        // Both globals share one connection object, so work done through either sees the same
        // tables and the same open transaction.
        ConstantesInicio::ConexionGestion = con;
        ConstantesInicio::ConexionGestionDatos = con;
        ConstantesInicio::UsaTransacciones = true;
        // Deliberately long: 26 characters, so that a test can see the name being cut in the audit
        // row.
        ConstantesInicio::NombreComputadoraSesion = QStringLiteral("PUESTO-DE-TRABAJO-NUMERO-1");
        con->SetTransacciones(true);
        SeguridadActiva = true;
        ParametrosEmpresa.AuditaOperaciones = true;
        ParametrosEmpresa.AuditaTablas = false;
        ParametrosEmpresa.LongitudSucursal = 5;
        // The padding lets tests check that the code is stored trimmed.
        UsuarioActual.Codigo = QStringLiteral("JUAN    ");
        UsuarioActual.Nombre = QStringLiteral("Juan");
        // Assigned last, so it stays null when an assertion above ends SetUp early; TearDown tests
        // for that before closing.
        con_ = con;
    }
    void TearDown() override
    {
        // Set to a fixed false, as its earlier value is not saved.
        SeguridadActiva = false;
        ParametrosEmpresa = guardado_;
        UsuarioActual = usuario_;
        if (con_) con_->CloseDB();
        ConstantesInicio::RestableceGlobales();
        ConstantesInicio::TablaOpciones.clear();
        Soporte::PruebaConUi::TearDown();
    }
    // Returns each row as text in column order, with a marker for SQL NULL so that a test can tell
    // it from an empty string. A failed statement records a test failure and yields an empty list,
    // so an isEmpty check cannot pass unnoticed on bad SQL.
    QList<QStringList> Filas(const QString& sql)
    {
        QList<QStringList> r;
        QSqlQuery q(con_->ConexionActiva());
        EXPECT_TRUE(q.exec(sql)) << qPrintable(sql);
        while (q.next()) {
            QStringList fila;
            for (int i = 0; i < q.record().count(); ++i)
                fila << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
            r << fila;
        }
        return r;
    }
    std::shared_ptr<clsConexion> con_;
    Types::TipoParametrosEmpresa guardado_;
    RegistroUsuario usuario_;
};

} // namespace PruebasDatos
