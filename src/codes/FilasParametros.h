#pragma once
// Reading parameter rows and opening statements for the code routines, in
// one place: every read goes through the data-access wrappers (a failed
// read takes the fatal path).
#include <QString>

class Recordset;
class clsConexion;

namespace FilasParametros {

// The key's row: `fila` is its text padded to 100 characters, or 100
// blanks when absent; sets Encontrado and returns it.
bool LeerFila(const QString& clave, QString& fila);
// The key's stored FUNCION, not padded; false when there is no row.
bool LeerFuncion(const QString& clave, QString& funcion);
// The key's text (100 characters) or empty; Encontrado is not touched.
QString LeerSinMarca(const QString& clave);
// Opens a statement on ConexionGestion; true when it holds rows.
bool Abrir(Recordset& rs, const QString& sql);
// Opens a statement on ConexionGestion with a forward-only cursor, for a
// single walk in order; true when it holds rows. No other statement may run
// on the connection until it is closed (PostgreSQL streams the rows).
bool AbrirAdelante(Recordset& rs, const QString& sql);
// Opens a statement on another connection; true when it holds rows.
bool AbrirEn(clsConexion& conexion, Recordset& rs, const QString& sql);
// " LIKE " pattern of a key prefix, its own wildcards escaped.
QString Prefijo(const QString& prefijo);
// "<columna> >= p AND <columna> < p' AND <columna> LIKE p%": the same rows as
// the LIKE alone, read through the key's index on every engine.
QString RangoPrefijo(const QString& columna, const QString& prefijo);

} // namespace FilasParametros
