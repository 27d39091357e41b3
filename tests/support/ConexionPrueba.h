#pragma once
// Where a test's own connection points: an empty SQLite file, or a database
// on the PostgreSQL or MariaDB test server. The connection is not opened here, so each
// fixture adds the dialect settings it needs first.
#include <QString>

#include <memory>

class clsConexion;

namespace Soporte {

// Creates (or empties) the file and points con at it as an ACCESS base;
// false when the file cannot be written.
bool ApuntaSqlite(clsConexion& con, const QString& archivo);
// Points con at database base on the PostgreSQL test server.
void ApuntaPostgres(clsConexion& con, const QString& base);
// Points con at database base on the MariaDB test server.
void ApuntaMysql(clsConexion& con, const QString& base);
// The dialect settings a settings file gives a server engine (quoted ISO
// dates, plain DELETE head), set on con and on the program's globals for the
// engine kind con names (POSTGRESQL or MYSQL).
void DialectoServidor(clsConexion& con);
// Points con at database base on the PostgreSQL test server with the settings
// a PostgreSQL company gives it (version 15, ISO dates, "||"), also on the globals.
void ApuntaPostgresEmpresa(clsConexion& con, const QString& base);
// The connection's lock waits shortened while it lives (40 ms between tries,
// 30 ms on the engine, a 400 ms bound), and set back to the program's own.
struct EsperasDeBloqueoCortas {
    EsperasDeBloqueoCortas();
    ~EsperasDeBloqueoCortas();
};

// An opened connection to a new empty database of that engine ("postgresql",
// "mysql", or else a SQLite file base.db in carpeta), servers with their
// dialect settings; null when it cannot be made.
std::unique_ptr<clsConexion> ConexionNueva(const QString& motor, const QString& prefijo, const QString& carpeta);

} // namespace Soporte
