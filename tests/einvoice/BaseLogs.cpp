/*
 * Opens two connections to one test database, publishes them as the program's global connections
 * and takes everything down again in the destructor. Crear makes an empty database, opens it
 * through Abrir without attaching the logs, loads the schema and only then calls Adjuntar; Abrir
 * alone serves a database that already exists. The engine and the name are stored before anything
 * connects, since Conectar, Propia and Borrar all read them. Sql and Valor run the test's own
 * statements on the connection Propia picks.
 */
#include "BaseLogs.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "support/ConexionPrueba.h"

#include <QFile>
#include <QSqlQuery>

namespace PruebaLogs {

namespace CI = ConstantesInicio;

// The order matters: each connection to the database is closed before Borrar, because a server
// such as PostgreSQL refuses to drop a database still in use. creada_ is set only for server
// databases made by Crear, so a SQLite file, or a database merely opened, stays.
Base::~Base()
{
    for (auto& c : {gestion, datos})
        if (c) c->CloseDB();
    // The global is released here only while it still holds this fixture's connection, not one
    // installed since.
    if (CI::ConexionGestion == gestion) CI::ConexionGestion.reset();
    if (CI::ConexionGestionDatos == datos) CI::ConexionGestionDatos.reset();
    CI::RestableceGlobales();
    if (!prueba_.isEmpty()) {
        QSqlDatabase::database(prueba_, false).close();
        QSqlDatabase::removeDatabase(prueba_);
    }
    if (creada_) Borrar();
}

// The server database this fixture made goes with it.
void Base::Borrar()
{
    const bool my = motor_ == Motor::Mysql;
    const QString con = QStringLiteral("borrar_logs_") + nombre_;
    {
        // The inner block ends the life of db before removeDatabase, which needs that no handle to
        // the connection is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(my ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), con);
        auto valor = [my](const char* clave) {
            return my ? Soporte::ValorMysql(QLatin1String(clave)) : Soporte::ValorPostgres(QLatin1String(clave));
        };
        db.setHostName(valor("host"));
        db.setPort(valor("port").toInt());
        db.setUserName(valor("user"));
        if (my) db.setPassword(valor("password"));
        else db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre_);
        db.close();
    }
    QSqlDatabase::removeDatabase(con);
}

std::shared_ptr<clsConexion> Base::Conectar(const QString& titulo, QString* error)
{
    auto con = std::make_shared<clsConexion>();
    con->SetMostrarErrores(true);
    if (motor_ == Motor::Sqlite) {
        con->SetTipoDeBase(QStringLiteral("ACCESS"));
        // For SQLite nombre_ is the file's path; for the servers it is the database name.
        con->SetDataSource(nombre_);
    } else if (motor_ == Motor::Mysql) {
        Soporte::ApuntaMysql(*con, nombre_);
        Soporte::DialectoServidor(*con);
    } else {
        Soporte::ApuntaPostgres(*con, nombre_);
        con->SetProvider(QStringLiteral("PostgreSQL"));
        // Set after ApuntaPostgres, so an empty password replaces whatever that call may have put
        // there.
        con->SetPassword(QString());
        con->SetDeleteFrom(QStringLiteral("DELETE FROM"));
        con->SetEntrecomilladorFecha(QStringLiteral("'"));
        con->SetVersionBaseDeDatos(QStringLiteral("15"));
    }
    if (!con->OpenDB(titulo)) {
        if (error) *error = QStringLiteral("no se abrió la base: ") + con->ErrDescription();
        return nullptr;
    }
    return con;
}

bool Base::Abrir(Motor motor, const QString& nombre, QString* error, bool adjuntar)
{
    motor_ = motor;
    nombre_ = nombre;
    // Must come before the settings below, which it would otherwise undo.
    CI::RestableceGlobales();
    if (motor == Motor::Sqlite) {
        CI::TipoBaseDatos = QStringLiteral("ACCESS");
    } else if (motor == Motor::Mysql) {
        // the dialect comes with each connection
    } else {
        CI::TipoBaseDatos = QStringLiteral("POSTGRESQL");
        CI::VersionBaseDatos = QStringLiteral("15");
        CI::SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
        CI::DelimitadorFecha = QStringLiteral("'");
        CI::DelimitadorFechaDatos = QStringLiteral("'");
        CI::OperadorConcatenacion = QStringLiteral("||");
        CI::FormatoFechaSQL = QStringLiteral("YYYY-MM-DD");
        CI::FormatoFechaSQLDatos = QStringLiteral("YYYY-MM-DD");
    }
    CI::Comodin = QStringLiteral("%");
    CI::TipoCursorGestion = 3;
    CI::UbicacionCursorGestion = 3;
    CI::UsaTransacciones = true;
    CI::NombreComputadoraSesion = QStringLiteral("TERMINAL-DE-PRUEBA-LARGA");
    gestion = Conectar(QStringLiteral("Gestión"), error);
    datos = Conectar(QStringLiteral("Datos"), error);
    // Both connections are tried before this check, and the globals are assigned only when both
    // opened. If one failed, the other remains in its member and the destructor closes it.
    if (!gestion || !datos) return false;
    CI::ConexionGestion = gestion;
    CI::ConexionGestionDatos = datos;
    if (adjuntar) return Adjuntar(error);
    return true;
}

bool Base::Adjuntar(QString* error)
{
    // Done on each connection, since a SQLite attachment is seen only by the connection that made
    // it; the first failure ends the loop.
    for (auto& c : {gestion, datos})
        if (!EsquemaSql::AdjuntarAparte(*c, QString::fromLatin1(EsquemaSql::CarpetaInterna))) {
            if (error) *error = QStringLiteral("no se adjuntó el archivo de los registros: ") + c->ErrDescription();
            return false;
        }
    return true;
}

bool Base::Crear(Motor motor, const QString& carpeta, QString* error)
{
    QString nombre;
    if (motor == Motor::Sqlite) {
        // carpeta must end in a separator, because the file name is simply appended.
        nombre = carpeta + QStringLiteral("gestion.db");
        QFile f(nombre);
        // WriteOnly empties a file that already exists, and SQLite takes a file of zero bytes as a
        // new database.
        if (!f.open(QIODevice::WriteOnly)) {
            if (error) *error = QStringLiteral("no se creó el archivo");
            return false;
        }
    } else {
        nombre = motor == Motor::Mysql ? Soporte::CrearBaseMysql(QStringLiteral("afip"))
                                       : Soporte::CrearBasePostgres(QStringLiteral("afip"));
        if (nombre.isEmpty()) {
            if (error) *error = QStringLiteral("no se creó la base en el servidor");
            return false;
        }
        // Recorded before opening, so the destructor drops the server database even when Abrir or
        // the schema fails.
        creada_ = true;
        motor_ = motor;
        nombre_ = nombre;
    }
    if (!Abrir(motor, nombre, error, false)) return false;
    QString e;
    // MariaDB makes tables slowly: there only the logs and the table the
    // voucher's work writes
    const bool ok = motor == Motor::Mysql
                        ? EsquemaSql::EjecutarArchivo(gestion->ConexionActiva(),
                                                      QStringLiteral(RIVI_SOURCE_DIR "/db/01_datos.sql"), &e) &&
                              EsquemaSql::EjecutarArchivo(gestion->ConexionActiva(),
                                                          QStringLiteral(RIVI_SOURCE_DIR "/db/12_einvoice.sql"), &e)
                        : EsquemaSql::EjecutarCarpeta(gestion->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &e);
    if (!ok) {
        if (error) *error = QStringLiteral("esquema: ") + e;
        return false;
    }
    return Adjuntar(error);
}

QSqlDatabase Base::Propia(bool escritura)
{
    if (motor_ != Motor::Mysql) return (escritura ? gestion : datos)->ConexionActiva();
    // MySQL gets a connection of its own, cloned at first use and then reused for reading and
    // writing alike. PIPES_AS_CONCAT makes || join text there as it does in the other two engines,
    // without changing the mode on the connections under test.
    if (prueba_.isEmpty()) {
        prueba_ = QStringLiteral("prueba_logs_") + nombre_;
        QSqlDatabase p = QSqlDatabase::cloneDatabase(datos->ConexionActiva(), prueba_);
        if (p.open()) QSqlQuery(p).exec(QStringLiteral("SET SESSION sql_mode=CONCAT(@@sql_mode,',PIPES_AS_CONCAT')"));
    }
    // The false keeps Qt from trying to open it again; after a failed open the statements simply
    // fail.
    return QSqlDatabase::database(prueba_, false);
}

bool Base::Sql(const QString& sql)
{
    QSqlQuery q(Propia(true));
    return q.exec(sql);
}

QVariant Base::Valor(const QString& sql)
{
    QSqlQuery q(Propia(false));
    // An invalid QVariant means that the statement failed or that it found no row.
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0);
}

} // namespace PruebaLogs
