#pragma once
// Literal and expression builders in the dialect of the management database,
// read from the dialect globals of Conexiones.h. Every value that comes from
// outside the program reaches SQL through one of these (or as a checked number).
//
// The ACCESS engine kinds run on SQLite files: for them the Jet forms are
// replaced by their SQLite equivalents (ISO date texts in single quotes,
// "||" for concatenation, LIMIT instead of TOP, julianday/strftime for date
// differences, a plain DELETE head).
#include <QString>
#include <optional>

namespace RutinasBaseDatos {

// Quoted text literal, or "NULL" when nothing is left after cleaning.
QString Comillas(const QString& texto);
// The text with control characters turned into blanks; no quotes.
QString LimpiaTexto(const QString& texto);

// Conditional expression: IIF on ACCESS, CASE WHEN elsewhere.
QString ArmaCondicional(const QString& condicion, const QString& siVerdadero, const QString& siFalso);
// Date difference expression between two SQL expressions.
QString DiferenciaFechas(const QString& intervalo, const QString& desde, const QString& hasta);
// Row limit: called right after "SELECT " (alInicio) and at the end of the statement.
QString LimiteRegistros(qint32 cantidad, bool alInicio);
// Two to four SQL expressions joined by the concatenation of the dialect.
QString Concatenar(const QString& a, const QString& b, const QString& c = QString(),
                   const QString& d = QString());
// Head of a joined delete.
QString ArmaDelete(const QString& tabla);
// From-to clause on a text column; a bound made only of "Z" is no upper bound.
QString ArmaRango(const QString& columna, const QString& desde, const QString& hasta,
                  const QString& condicionExistente);

// Date literals; days counted from 30 December 1899, the fraction is the time.
QString FechaONulo(qint32 fecha);               // 0 or less: NULL
QString FechaSQL(qint32 fecha);                 // below 2: 1 January 1900
QString FechaSQLDeVariant(double dia);          // a day number with its time dropped
QString FechaSQLDatos(qint32 fecha);            // dialect of ConexionGestionDatos
QString FechaHoraSQL(double fechaHora);         // 0 or less: NULL
QString FechaHoraSQLSinNulo(double fechaHora);  // below 2: 1 January 1900
QString FechaActualSQL();
QString FechaHoraActualSQL();
// ODBC escape "{d 'YYYY-MM-DD'}"; below 2 taken as 2.
QString FechaODBC(qint32 fecha);

// " AND " + column + "=" + quoted value + " "; empty for "Todos".
QString CondicionIgual(const QString& valor, const QString& columna);

// The rules above with the dialect given explicitly, for callers that hold
// another dialect (a connection's own settings).
namespace Dialecto {
// True for the engine kinds that run on a SQLite file.
bool EsArchivo(const QString& tipoBase);
// cadenasEstandar: the server's standard_conforming_strings when it said it
// (PostgreSQL); the version counts only when it did not.
QString Comillas(const QString& texto, const QString& tipoBase, const QString& version,
                 std::optional<bool> cadenasEstandar = std::nullopt);
// A date (conHora false) or date-time literal; no NULL handling here.
QString Fecha(double valor, bool conHora, const QString& formato, const QString& delimitador,
              const QString& tipoBase, const QString& version);
// The value written in a pattern of DD, MM, YYYY, HH, MM (after "HH:") and SS.
QString FormateaFecha(double valor, const QString& patron);
} // namespace Dialecto

} // namespace RutinasBaseDatos
