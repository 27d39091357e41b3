/*
 * Builds and removes the surroundings of a lookup test in two layers that work on the program's
 * globals. ConUi saves the company parameters, signs in a user and empties the modes, vectors and
 * hooks that the windows read. ConBase adds a database on the engine given by the test's
 * parameter, opens it, publishes that one connection under both global names and runs the scripts
 * of the db folder on it. The layers go up base first and come down base last, and connections are
 * released before a PostgreSQL database is dropped.
 */
#include "BaseConsulta.h"

#include "support/ConexionPrueba.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "grids/ComandosGrilla.h"
#include "grids/RutinasGrilla.h"
#include "platform/Programas.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using Types::ParametrosEmpresa;

namespace PruebaConsulta {

namespace {
void BorraBasePostgres(const QString& nombre)
{
    // The name stays empty on SQLite, or when setup stopped before a database was created, and
    // then there is nothing to drop.
    if (nombre.isEmpty()) return;
    const QString c = QStringLiteral("consulta_admin_") + nombre;
    {
        // The handle lives in its own block because Qt requires it to be gone before
        // removeDatabase takes the connection away.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), c);
        db.setHostName(Soporte::ValorPostgres(QStringLiteral("host")));
        db.setPort(Soporte::ValorPostgres(QStringLiteral("port")).toInt());
        db.setUserName(Soporte::ValorPostgres(QStringLiteral("user")));
        // PostgreSQL cannot drop the database a session is connected to, so this one goes through
        // the maintenance database; FORCE ends sessions still open on the other.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre + QStringLiteral(" WITH (FORCE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(c);
}
} // namespace

void ConUi::SetUp()
{
    Soporte::PruebaConUi::SetUp();
    // Saved before a derived fixture or a test changes a parameter; TearDown copies it back.
    guardado_ = ParametrosEmpresa;
    qputenv("RIVI12_REGISTRO_MAQUINA", (Carpeta() + QStringLiteral("maquina.ini")).toUtf8());
    qputenv("RIVI12_REGISTRO_USUARIO", (Carpeta() + QStringLiteral("usuario.ini")).toUtf8());
    RutinasGenerales::UsuarioActual = RutinasGenerales::RegistroUsuario{};
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
    RutinasGenerales::LimpiaVectores();
    RutinasGenerales::RespuestaFormulario.clear();
    RutinasGenerales::ModoConsulta.clear();
    RutinasGenerales::ModoBusquedaTecla.clear();
    RutinasGrilla::AlMostrarDialogo = nullptr;
    RutinasGrilla::MostrarMenu = nullptr;
    Programas::Abridor = nullptr;
    Programas::Lanzador = nullptr;
}

void ConUi::TearDown()
{
    // Hooks may refer to locals of the finished test, so they are cleared here as well as in
    // SetUp.
    RutinasGrilla::AlMostrarDialogo = nullptr;
    RutinasGrilla::MostrarMenu = nullptr;
    RutinasGrilla::GrillaActiva = nullptr;
    RutinasGrilla::ClonGrilla = {};
    Programas::Abridor = nullptr;
    Programas::Lanzador = nullptr;
    ParametrosEmpresa = guardado_;
    Soporte::RegistroDePrueba();
    Soporte::PruebaConUi::TearDown();
}

void ConBase::SetUp()
{
    ConUi::SetUp();
    if (GetParam() == Motor::Postgres) RIVI_REQUIERE_POSTGRES();
    namespace CI = ConstantesInicio;
    // Comes before the assignments below, which it would otherwise undo.
    CI::RestableceGlobales();
    CI::TablaParametros = QStringLiteral("TABLAS");
    CI::CodigoSistema = QStringLiteral("SI");
    con = std::make_shared<clsConexion>();
    // Errors are to surface through the assertions, not through message boxes.
    con->SetMostrarErrores(false);
    if (GetParam() == Motor::Sqlite) {
        ASSERT_TRUE(Soporte::ApuntaSqlite(*con, Carpeta() + QStringLiteral("gestion.db")));
        CI::TipoBaseDatos = QStringLiteral("ACCESS");
    } else {
        basePg_ = Soporte::CrearBasePostgres(QStringLiteral("consulta"));
        ASSERT_FALSE(basePg_.isEmpty());
        Soporte::ApuntaPostgresEmpresa(*con, basePg_);
    }
    CI::TipoCursorGestion = 3;
    CI::UbicacionCursorGestion = 3;
    CI::TipoCursorDatos = 1;
    CI::UbicacionCursorDatos = 3;
    CI::CarpetaEmpresa = Carpeta();
    CI::CarpetaImagenes = Carpeta();
    ASSERT_TRUE(con->OpenDB(QStringLiteral("Gestión"))) << con->ErrDescription().toStdString();
    CI::ConexionGestion = con;
    CI::ConexionGestionDatos = con;
    QString e;
    ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &e))
        << e.toStdString();
}

void ConBase::TearDown()
{
    RutinasGrilla::ClonGrilla = {};
    // The connection is null when setup was skipped before creating it.
    if (con) con->CloseDB();
    con.reset();
    ConstantesInicio::ConexionGestion.reset();
    ConstantesInicio::ConexionGestionDatos.reset();
    ConstantesInicio::RestableceGlobales();
    BorraBasePostgres(basePg_);
    ConUi::TearDown();
}

// A failing statement marks the test as failed with its text and the driver's error, but does not
// stop it; callers wrap the call in ASSERT_TRUE for that.
bool ConBase::Sql(const QString& sql)
{
    QSqlQuery q(con->ConexionActiva());
    const bool ok = q.exec(sql);
    if (!ok) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return ok;
}

// Gives the first column of the first row. A failed query and an empty result both give an invalid
// QVariant, so the two cannot be told apart.
QVariant ConBase::Valor(const QString& sql)
{
    QSqlQuery q(con->ConexionActiva());
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0);
}

} // namespace PruebaConsulta
