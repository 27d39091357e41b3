#pragma once
// Where a test's own connection points: an empty SQLite file, or a database
// on the PostgreSQL test server. The connection is not opened here, so each
// fixture adds the dialect settings it needs first.
#include <QString>

class clsConexion;

namespace Soporte {

// Creates (or empties) the file and points con at it as an ACCESS base;
// false when the file cannot be written.
bool ApuntaSqlite(clsConexion& con, const QString& archivo);
// Points con at database base on the PostgreSQL test server.
void ApuntaPostgres(clsConexion& con, const QString& base);

} // namespace Soporte
