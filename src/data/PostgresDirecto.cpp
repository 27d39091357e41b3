/*
 * Works on the libpq connection that a Qt QPSQL connection holds: it takes the raw handles out of
 * Qt, sends statements on them and turns results into Qt values. Connections and results travel as
 * void pointers, from Conexion and Resultado to the other functions, which cast them without
 * checking. Ejecutar sends one text; EjecutarVarias sends a list in a pipeline and can hand the
 * last statement's result to a callback, where LeerFilas can read it. Both first drain a statement
 * still in progress and then read their own answers through, since libpq refuses a new command
 * while results are pending.
 */
#include "data/PostgresDirecto.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlResult>
#include <QTime>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <libpq-fe.h>

namespace PostgresDirecto {

namespace {

// A text that starts with a blank line falls back to the whole text, trimmed: "\nERROR: x" gives
// "ERROR: x", not an empty message. Null gives an empty string.
QString PrimeraLinea(const char* texto)
{
    const QString s = QString::fromUtf8(texto ? texto : "");
    const QString primera = s.section(QLatin1Char('\n'), 0, 0).trimmed();
    return primera.isEmpty() ? s.trimmed() : primera;
}

} // namespace

// Recognises the driver by the type name inside its handle, under either spelling of the pointer
// type; another driver's handle gives nullptr. The connection still belongs to the Qt driver, so
// the caller must not close it.
void* Conexion(const QSqlDatabase& db)
{
    if (!db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return nullptr;
    // The variant stores the pointer itself, so constData is the address of a PGconn* and is
    // dereferenced once.
    return *static_cast<PGconn* const*>(h.constData());
}

// The result still belongs to the query: callers must not clear it, nor use it once the query has
// dropped it.
const void* Resultado(const QSqlQuery& q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0))
        return nullptr;
    return *static_cast<PGresult* const*>(h.constData());
}

// The NUL after each name keeps the borders between columns: without it "ab","c" and "a","bc"
// would both give "abc".
QByteArray ClaveColumnas(const void* resultado)
{
    const auto* r = static_cast<const PGresult*>(resultado);
    QByteArray clave;
    const int n = PQnfields(r);
    for (int i = 0; i < n; ++i) {
        clave += PQfname(r, i);
        clave += '\0';
    }
    return clave;
}

QStringList NombresColumnas(const void* resultado)
{
    const auto* r = static_cast<const PGresult*>(resultado);
    QStringList nombres;
    const int n = PQnfields(r);
    nombres.reserve(n);
    for (int i = 0; i < n; ++i) nombres << QString::fromUtf8(PQfname(r, i));
    return nombres;
}

// A null connection and libpq's own unknown state, which it reports for a bad link, both give
// Desconocido.
EstadoTransaccion Estado(void* conexion)
{
    if (!conexion) return EstadoTransaccion::Desconocido;
    switch (PQtransactionStatus(static_cast<PGconn*>(conexion))) {
    case PQTRANS_IDLE: return EstadoTransaccion::Libre;
    case PQTRANS_ACTIVE: return EstadoTransaccion::Ocupada;
    case PQTRANS_INTRANS: return EstadoTransaccion::EnTransaccion;
    case PQTRANS_INERROR: return EstadoTransaccion::Fallida;
    default: return EstadoTransaccion::Desconocido;
    }
}

bool Rota(void* conexion) { return conexion && PQstatus(static_cast<PGconn*>(conexion)) == CONNECTION_BAD; }

int Socket(void* conexion) { return conexion ? PQsocket(static_cast<PGconn*>(conexion)) : -1; }

// Waits for the server until libpq has no more results. A null connection has nothing to drop and
// counts as success.
bool Descartar(void* conexion, Falla* falla)
{
    auto* c = static_cast<PGconn*>(conexion);
    if (!c) return true;
    bool ok = true;
    // Reading goes on after a failure, because the connection takes no new command until
    // PQgetResult has returned null. The first failure alone is kept.
    while (PGresult* r = PQgetResult(c)) {
        const ExecStatusType st = PQresultStatus(r);
        if (ok && (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR)) {
            ok = false;
            if (falla) {
                falla->estado = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                falla->mensaje = PrimeraLinea(PQresultErrorMessage(r));
            }
        }
        // The strings in falla were copied above; PQclear frees the ones libpq lent.
        PQclear(r);
    }
    return ok;
}

bool Ejecutar(void* conexion, const QByteArray& texto, qint32& afectados, Falla& falla)
{
    auto* c = static_cast<PGconn*>(conexion);
    afectados = 0;
    // Whatever fails in the abandoned statement is dropped here without a report, as no falla is
    // passed.
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE) Descartar(c);
    // The text could not be handed over, so there is no server answer to take an SQL state from;
    // 08006, a connection failure, is set by hand.
    if (!PQsendQuery(c, texto.constData())) {
        falla.estado = QStringLiteral("08006");
        falla.mensaje = PrimeraLinea(PQerrorMessage(c));
        return false;
    }
    bool ok = true, primero = true;
    while (PGresult* r = PQgetResult(c)) {
        const ExecStatusType st = PQresultStatus(r);
        const bool bien = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY ||
                          st == PGRES_SINGLE_TUPLE;
        // PQcmdTuples gives an empty string for a statement without a count, which toLong turns
        // into 0. For two updates touching 3 and 5 rows, afectados stays 3.
        if (bien && primero) afectados = qint32(QByteArray(PQcmdTuples(r)).toLong());
        if (!bien && ok) {
            ok = false;
            falla.estado = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            falla.mensaje = PrimeraLinea(PQresultErrorMessage(r));
            if (falla.mensaje.isEmpty()) falla.mensaje = PrimeraLinea(PQerrorMessage(c));
        }
        primero = false;
        PQclear(r);
    }
    // The link can break after a good result and before the rest; without this look at the status
    // a text answered halfway would pass as a success.
    if (ok && PQstatus(c) != CONNECTION_OK) {
        ok = false;
        falla.estado = QStringLiteral("08006");
        falla.mensaje = PrimeraLinea(PQerrorMessage(c));
    }
    return ok;
}

QString UltimoMensaje(void* conexion)
{
    return conexion ? PrimeraLinea(PQerrorMessage(static_cast<PGconn*>(conexion))) : QString();
}

namespace {

// The statements of a text the program makes itself (an opening, the move of
// the save point): no literal in them holds a ";".
std::vector<QByteArray> Partes(const QByteArray& texto)
{
    std::vector<QByteArray> r;
    // "BEGIN; SAVEPOINT a;" gives two parts: the empty tail after the last ";" is dropped, as each
    // part is later sent as a statement of its own.
    for (const QByteArray& p : texto.split(';'))
        if (!p.trimmed().isEmpty()) r.push_back(p.trimmed());
    return r;
}

} // namespace

// Lays everything out as one flat list in sending order, sends it, then reads the answers in that
// same order, so that a position in the list tells whose answer it is. The result given to
// filasUltima is cleared right after the call, so the callback must copy what it wants to keep.
bool EjecutarVarias(void* conexion, const QByteArray& prefijo, const std::vector<QByteArray>& sentencias,
                    const QByteArray& mueve, const QByteArray& sufijo, ResultadoVarias& resultado,
                    const std::function<void(const void*)>& filasUltima, const std::function<void()>& alResponder)
{
    auto* c = static_cast<PGconn*>(conexion);
    resultado = ResultadoVarias{};
    resultado.afectados.assign(sentencias.size(), 0);
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE) Descartar(c);
    // In a pipeline, each statement on its own and the server asked to send
    // each result as it is made: the program sees every answer as it comes
    // (a text of several statements is answered whole at its end), still in
    // one round trip.
    struct Pieza {
        QByteArray texto;
        int indice;   // -2 the opening, a statement's, -3 the closing
        bool propia;  // the statement's own result (not the move after it)
    };
    // With "BEGIN", two statements, a move of two parts and "COMMIT" the list has 8 pieces, with
    // indices -2, 0, 0, 0, 1, 1, 1, -3. A failed move is thus charged to the statement before it.
    std::vector<Pieza> piezas;
    const std::vector<QByteArray> apertura = Partes(prefijo), movida = Partes(mueve), cierre = Partes(sufijo);
    for (const QByteArray& p : apertura) piezas.push_back({p, -2, false});
    for (size_t i = 0; i < sentencias.size(); ++i) {
        piezas.push_back({sentencias[i], int(i), true});
        for (const QByteArray& p : movida) piezas.push_back({p, int(i), false});
    }
    for (const QByteArray& p : cierre) piezas.push_back({p, -3, false});
    // Keeps the first failure and ignores later ones; fallida at -1 means none has been noted yet.
    auto falla = [&](int indice, const char* mensaje, const char* estado) {
        if (resultado.fallida != -1) return;
        resultado.fallida = indice;
        resultado.falla.estado = QString::fromLatin1(estado ? estado : "");
        resultado.falla.mensaje = PrimeraLinea(mensaje);
        if (resultado.falla.mensaje.isEmpty()) resultado.falla.mensaje = PrimeraLinea(PQerrorMessage(c));
    };
    if (!PQenterPipelineMode(c)) {
        falla(piezas.empty() ? -3 : piezas.front().indice, PQerrorMessage(c), "08006");
        return false;
    }
    size_t enviadas = 0;
    // PQsendQueryParams takes a single statement per call, which is why the texts were split. The
    // last 0 asks for results in text format, which Valor relies on. The flush request makes the
    // server send what it has without waiting for the sync.
    for (const Pieza& p : piezas) {
        if (!PQsendQueryParams(c, p.texto.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) || !PQsendFlushRequest(c))
            break;
        ++enviadas;
    }
    // The sync closes the pipeline, and it is also where the server stops skipping after a failed
    // statement, so it is sent even when a piece could not be.
    const bool sincronizada = PQpipelineSync(c) == 1;
    // A sending that stops at piece k is charged to that piece; the answers to those before it are
    // still read below.
    if (enviadas < piezas.size() || !sincronizada)
        falla(enviadas < piezas.size() ? piezas[enviadas].indice : -3, PQerrorMessage(c), "08006");
    // each statement's answer, then the end of its results
    for (size_t i = 0; i < enviadas && PQstatus(c) == CONNECTION_OK; ++i) {
        const Pieza& p = piezas[i];
        while (PGresult* r = PQgetResult(c)) {
            const ExecStatusType st = PQresultStatus(r);
            const bool bien = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
            // A move carries the index of its statement, so without propia its count would
            // overwrite the statement's.
            if (bien && p.propia) {
                resultado.afectados[size_t(p.indice)] = qint32(QByteArray(PQcmdTuples(r)).toLong());
                if (p.indice == int(sentencias.size()) - 1 && filasUltima) filasUltima(r);
            }
            // After a failure the pieces up to the sync come back as aborted. They follow from the
            // first failure and are not failures of their own.
            if (!bien && st != PGRES_PIPELINE_ABORTED)
                falla(p.indice, PQresultErrorMessage(r), PQresultErrorField(r, PG_DIAG_SQLSTATE));
            PQclear(r);
            if (alResponder) alResponder();
        }
    }
    // the end of the round trip
    for (int vacios = 0; sincronizada && PQstatus(c) == CONNECTION_OK && vacios < 3;) {
        // A null can come before the sync result, so it does not end the wait at once; the third
        // one does, so that a sync that never shows cannot keep the loop turning.
        PGresult* r = PQgetResult(c);
        if (!r) {
            ++vacios;
            continue;
        }
        const bool fin = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (fin) break;
    }
    // libpq leaves pipeline mode only with no results pending, hence the reading up to the sync
    // before this.
    PQexitPipelineMode(c);
    // A link lost with no failure noted cannot be pinned to one piece: it is charged to the last
    // statement (index 2 of three), or to the closing when there are none.
    if (resultado.fallida == -1 && PQstatus(c) != CONNECTION_OK) {
        resultado.fallida = sentencias.empty() ? -3 : int(sentencias.size()) - 1;
        resultado.falla.estado = QStringLiteral("08006");
        resultado.falla.mensaje = PrimeraLinea(PQerrorMessage(c));
    }
    return resultado.fallida == -1;
}

namespace {

// The value kinds of the server's types, as the Qt driver maps them.
enum class Clase { Texto, Logico, Entero, Largo, Real, Fecha, Hora, FechaHora, Bytes };

// The numbers are the fixed type OIDs of PostgreSQL's built-in types. A type not listed is read as
// text.
Clase ClaseDe(Oid tipo)
{
    switch (tipo) {
    case 16: return Clase::Logico;                         // bool
    case 20: return Clase::Largo;                          // int8
    case 21: case 23: case 24: case 26: case 28: case 29:  // int2, int4, regproc, oid, xid, cid
        return Clase::Entero;
    case 700: case 701: case 1700: return Clase::Real;      // float4, float8, numeric
    case 702: case 703: case 1082: return Clase::Fecha;     // abstime, reltime, date
    case 1083: case 1266: return Clase::Hora;               // time, timetz
    case 1114: case 1184: return Clase::FechaHora;          // timestamp, timestamptz
    case 17: return Clase::Bytes;                           // bytea
    default: return Clase::Texto;
    }
}

// Expects a value in text format that is not null; LeerFilas filters nulls out before. libpq ends
// each value with a NUL, so atoi and qstricmp need no length.
QVariant Valor(Clase clase, const char* v, int largo)
{
    switch (clase) {
    case Clase::Logico: return QVariant(bool(v[0] == 't'));
    case Clase::Largo:
        // The sign picks the variant's type: "-5" becomes a signed 64-bit value and "5" an
        // unsigned one, so one column can give both.
        if (v[0] == '-') return QVariant(QByteArray::fromRawData(v, largo).toLongLong());
        return QVariant(QByteArray::fromRawData(v, largo).toULongLong());
    case Clase::Entero: return QVariant(std::atoi(v));
    case Clase::Real: {
        bool ok = false;
        double d = QByteArray::fromRawData(v, largo).toDouble(&ok);
        // The server spells these special values as words; any other text that is no number gives
        // an empty QVariant, like a null.
        if (!ok) {
            if (qstricmp(v, "NaN") == 0) d = std::nan("");
            else if (qstricmp(v, "Infinity") == 0) d = HUGE_VAL;
            else if (qstricmp(v, "-Infinity") == 0) d = -HUGE_VAL;
            else return QVariant();
        }
        return QVariant(d);
    }
    case Clase::Fecha: return QVariant(QDate::fromString(QString::fromLatin1(v, largo), Qt::ISODate));
    case Clase::Hora: return QVariant(QTime::fromString(QString::fromLatin1(v, largo), Qt::ISODate));
    case Clase::FechaHora: {
        // "10:00:00+02" becomes "10:00:00+02:00". With "+05:30", or with no offset, the third
        // character from the end is a colon and the text stays as it is.
        QString s = QString::fromLatin1(v, largo);
        // an offset of hours alone ("+00") is not ISO: the minutes are added
        if (s.size() > 3 && (s.at(s.size() - 3) == QLatin1Char('+') || s.at(s.size() - 3) == QLatin1Char('-')))
            s += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(s, Qt::ISODate));
    }
    case Clase::Bytes: {
        size_t n = 0;
        // libpq allocates the decoded bytes, so they are copied and then freed with PQfreemem. The
        // length comes from n, as the data may hold NULs.
        unsigned char* datos = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
        QByteArray b(reinterpret_cast<const char*>(datos), qsizetype(n));
        PQfreemem(datos);
        return QVariant(b);
    }
    case Clase::Texto: break;
    }
    return QVariant(QString::fromUtf8(v, largo));
}

} // namespace

// Replaces the contents of filas. The values are copies, so they outlive the result. Each column's
// class is worked out once, not per row.
void LeerFilas(const void* resultado, std::vector<std::vector<QVariant>>& filas)
{
    const auto* r = static_cast<const PGresult*>(resultado);
    const int columnas = PQnfields(r), total = PQntuples(r);
    std::vector<Clase> clases(static_cast<size_t>(std::max(columnas, 0)));
    for (int j = 0; j < columnas; ++j) clases[size_t(j)] = ClaseDe(PQftype(r, j));
    filas.clear();
    filas.reserve(size_t(std::max(total, 0)));
    for (int i = 0; i < total; ++i) {
        std::vector<QVariant> f(static_cast<size_t>(columnas));
        for (int j = 0; j < columnas; ++j)
            if (!PQgetisnull(r, i, j)) f[size_t(j)] = Valor(clases[size_t(j)], PQgetvalue(r, i, j), PQgetlength(r, i, j));
        filas.push_back(std::move(f));
    }
}

namespace {
// libpq ends a notice with a newline; it is trimmed because qWarning ends the line itself.
void AvisoDelServidor(void*, const char* mensaje)
{
    qWarning("QPSQL: %s", qUtf8Printable(QString::fromUtf8(mensaje ? mensaje : "").trimmed()));
}
} // namespace

// The setting belongs to this one connection, so each newly opened connection needs its own call.
void AvisosComoLineas(void* conexion)
{
    if (conexion) PQsetNoticeProcessor(static_cast<PGconn*>(conexion), AvisoDelServidor, nullptr);
}

} // namespace PostgresDirecto
