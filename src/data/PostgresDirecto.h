#pragma once
// The PostgreSQL connection under a Qt connection, reached through libpq for
// what the Qt driver does not tell: the results of every statement of a text
// (the driver answers for the first one only) and the state of the
// transaction (whether a statement of it has failed).
#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace PostgresDirecto {

enum class EstadoTransaccion { Desconocido, Libre, Ocupada, EnTransaccion, Fallida };

// A failure as the server reports it: SQL state and the message's first line.
struct Falla {
    QString estado;
    QString mensaje;
};

// The libpq connection of a QPSQL connection, from its opening to its close
// (a link libpq found broken included: the Qt driver then calls it closed);
// nullptr otherwise.
void* Conexion(const QSqlDatabase& db);

EstadoTransaccion Estado(void* conexion);
// libpq found the link broken (its own failure then carries no SQL state).
bool Rota(void* conexion);

// The socket of the link (-1 without one), for the program's bound of a wait (Plazo).
int Socket(void* conexion);

// Reads and drops what a statement still in progress has to give (a
// forward-only read of the Qt driver that was not read to its end, or the
// statements after the first of a text). False when one of them failed,
// with that failure in `falla` when given.
bool Descartar(void* conexion, Falla* falla = nullptr);

// Sends a text of one or more statements in one round trip and reads every
// result. True when all of them succeeded; `afectados` is the row count of
// the first statement. On failure `falla` holds the first failure (the server
// skips what follows it).
bool Ejecutar(void* conexion, const QByteArray& texto, qint32& afectados, Falla& falla);

// The message of the last failure the connection received, first line only.
QString UltimoMensaje(void* conexion);

// Several statements in one round trip: an opening (`prefijo`), then each
// statement followed by `mueve` (the move of the save point), then `sufijo`
// (the commit); the program's own texts of several statements split at ";".
// Each statement must be a single one. alResponder is told at each answer
// the server hands back, as it comes.
struct ResultadoVarias {
    // -1 all succeeded; the index of the statement that failed; -2 the
    // opening, -3 the closing failed
    int fallida = -1;
    Falla falla;
    std::vector<qint32> afectados;
};
bool EjecutarVarias(void* conexion, const QByteArray& prefijo, const std::vector<QByteArray>& sentencias,
                    const QByteArray& mueve, const QByteArray& sufijo, ResultadoVarias& resultado,
                    const std::function<void(const void* filas)>& filasUltima = {},
                    const std::function<void()>& alResponder = {});

// The rows of a result as the Qt driver gives them (same value types), with
// a null column as an empty QVariant (the names: NombresColumnas).
void LeerFilas(const void* resultado, std::vector<std::vector<QVariant>>& filas);
// The result a QPSQL query stands on (null on other drivers or none yet).
const void* Resultado(const QSqlQuery& q);
// Its column names as the server sent them, each ended by a NUL: they tell
// two reads of the same columns without building a record.
QByteArray ClaveColumnas(const void* resultado);
// Its column names as the Qt driver gives them.
QStringList NombresColumnas(const void* resultado);

// The server's notices on the connection (a statement's NOTICE, the WARNING
// a server sends as it goes down) become the driver's lines ("QPSQL: ...",
// Qt's warnings), which a tool sends to its log, in place of libpq's own
// print on standard error.
void AvisosComoLineas(void* conexion);

} // namespace PostgresDirecto
