#pragma once
// The file engine of the ACCESS kinds is SQLite. The system writes its SQL in
// the file engine's own dialect; this module makes that text run on SQLite:
// the functions SQLite lacks are registered on the connection's handle, and
// the forms it cannot parse are rewritten (always outside quoted literals).
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace DialectoSqlite {

// Registers MID, LEN, UCASE, LCASE, YEAR, MONTH, DAY, DATEDIFF and the two
// functions that stand for LEFT and RIGHT (IZQUIERDA, DERECHA) on an open
// QSQLITE connection. False when the handle cannot be reached.
bool RegistrarFunciones(const QSqlDatabase& db);

// Rewrites, outside quoted literals: #MM/DD/YYYY[ HH:MM:SS]# date literals to
// 'YYYY-MM-DD HH:MM:SS' (midnight when no time is given); LEFT( and RIGHT(
// calls to IZQUIERDA( and DERECHA(; the "&" operator to "||"; "DELETE * FROM"
// to "DELETE FROM"; a leading "SELECT [DISTINCT] TOP n" to a trailing "LIMIT n".
QString Traducir(const QString& sentencia);
// False when Traducir surely leaves the text as it is (no work to do).
bool HayQueTraducir(QStringView sentencia);

// Quoted literals ('...' with '' inside, and "...") replaced by markers that
// no rewrite rule can match, so that a rewrite never touches stored text.
struct TextoProtegido {
    QString texto;
    QStringList literales;
};
TextoProtegido ProtegerLiterales(const QString& sentencia);
QString RestaurarLiterales(const QString& texto, const QStringList& literales);
// Traducir on a text whose literals are already protected: the literals it
// makes are numbered from base on and appended to nuevos.
void TraducirProtegido(QString& texto, qsizetype base, QStringList& nuevos);

// The one text form of a date value on SQLite, "YYYY-MM-DD HH:MM:SS" (the time
// always written), so that a value compares equal to itself and text order is
// date order; every literal and bound value uses it.
QString TextoFecha(const QDateTime& valor);

// Reads a date value as SQLite holds it (ISO text, with or without time, or a
// day number counted from 30 December 1899). Invalid when it is not a date.
QDateTime LeerFecha(const QString& texto);

} // namespace DialectoSqlite
