/*
 * Builds or reopens a management database on one of three engines and makes it the program's
 * global connection. Crear makes an empty database, hands its name to Abrir and then runs the
 * schema scripts; Abrir alone serves a database that already has them. Sql and Valor use the
 * opened connection directly, so they need a successful Abrir first. The destructor closes the
 * connection and resets the globals.
 */
#include "BaseParametros.h"

#include "support/ConexionPrueba.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"

#include <QFile>
#include <QSqlQuery>

namespace PruebaBase {

// The connection is still null if creation failed before Abrir, hence the check.
Base::~Base()
{
    if (con) con->CloseDB();
    if (ConstantesInicio::ConexionGestion == con) ConstantesInicio::ConexionGestion.reset();
    ConstantesInicio::RestableceGlobales();
}

// Globals are reset first and then filled for the engine, so settings from an earlier opening do
// not mix with these. On failure the reason goes to error, which may be null.
bool Base::Abrir(Motor motor, const QString& nombre, QString* error)
{
    motor_ = motor;
    nombre_ = nombre;
    ConstantesInicio::RestableceGlobales();
    con = std::make_shared<clsConexion>();
    con->SetMostrarErrores(true);
    if (motor == Motor::Sqlite) {
        con->SetTipoDeBase(QStringLiteral("ACCESS"));
        con->SetDataSource(nombre);
        ConstantesInicio::TipoBaseDatos = QStringLiteral("ACCESS");
    } else if (motor == Motor::Mysql) {
        Soporte::ApuntaMysql(*con, nombre);
        Soporte::DialectoServidor(*con);
    } else {
        Soporte::ApuntaPostgres(*con, nombre);
        con->SetProvider(QStringLiteral("PostgreSQL"));
        con->SetPassword(QString());
        con->SetDeleteFrom(QStringLiteral("DELETE FROM"));
        con->SetEntrecomilladorFecha(QStringLiteral("'"));
        ConstantesInicio::TipoBaseDatos = QStringLiteral("POSTGRESQL");
        ConstantesInicio::VersionBaseDatos = QStringLiteral("15");
        con->SetVersionBaseDeDatos(QStringLiteral("15"));
        ConstantesInicio::SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
        ConstantesInicio::DelimitadorFecha = QStringLiteral("'");
        ConstantesInicio::OperadorConcatenacion = QStringLiteral("||");
        ConstantesInicio::FormatoFechaSQL = QStringLiteral("YYYY-MM-DD");
    }
    ConstantesInicio::Comodin = QStringLiteral("%");
    ConstantesInicio::TipoCursorGestion = 3;
    ConstantesInicio::UbicacionCursorGestion = 3;
    if (!con->OpenDB(QStringLiteral("Gestión"))) {
        if (error) *error = QStringLiteral("no se abrió la base: ") + con->ErrDescription();
        return false;
    }
    // Published only after the opening succeeded.
    ConstantesInicio::ConexionGestion = con;
    return true;
}

bool Base::Crear(Motor motor, const QString& carpeta, QString* error)
{
    QString nombre;
    if (motor == Motor::Sqlite) {
        // The folder is joined as it comes, so it must end in a separator: "/tmp/x/" gives
        // "/tmp/x/gestion.db".
        nombre = carpeta + QStringLiteral("gestion.db");
        // Opening for writing creates the file or empties an existing one, and SQLite accepts a
        // zero-length file as an empty database. The file object closes at the end of this block,
        // before Abrir opens the path.
        QFile f(nombre);
        if (!f.open(QIODevice::WriteOnly)) {
            if (error) *error = QStringLiteral("no se creó el archivo");
            return false;
        }
    } else {
        nombre = motor == Motor::Mysql ? Soporte::CrearBaseMysql(QStringLiteral("param"))
                                       : Soporte::CrearBasePostgres(QStringLiteral("param"));
        if (nombre.isEmpty()) {
            if (error) *error = QStringLiteral("no se creó la base en el servidor");
            return false;
        }
    }
    // Abrir has already filled in the error text.
    if (!Abrir(motor, nombre, error)) return false;
    QString e;
    // If a script fails the connection stays open, and the destructor closes it.
    if (!EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &e)) {
        if (error) *error = QStringLiteral("esquema: ") + e;
        return false;
    }
    return true;
}

bool Base::Sql(const QString& sql)
{
    QSqlQuery q(con->ConexionActiva());
    return q.exec(sql);
}

QVariant Base::Valor(const QString& sql)
{
    QSqlQuery q(con->ConexionActiva());
    // A failed statement and a result without rows both give an invalid value.
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0);
}

} // namespace PruebaBase
