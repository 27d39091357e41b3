#include "data/PostgresDirecto.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlResult>
#include <QTime>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <libpq-fe.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace PostgresDirecto {

namespace {

QString PrimeraLinea(const char* texto)
{
    const QString s = QString::fromUtf8(texto ? texto : "");
    const QString primera = s.section(QLatin1Char('\n'), 0, 0).trimmed();
    return primera.isEmpty() ? s.trimmed() : primera;
}

} // namespace

void* Conexion(const QSqlDatabase& db)
{
    if (!db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

const void* Resultado(const QSqlQuery& q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0))
        return nullptr;
    return *static_cast<PGresult* const*>(h.constData());
}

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

namespace {

// One thread watches every bounded wait of the process. It sleeps until the
// nearest bound; a wait that ends first is only taken off the list, so a new
// one, bounded later than the thread already sleeps, costs no wake-up.
class Vigia {
public:
    using Reloj = std::chrono::steady_clock;
    static Vigia& Unico()
    {
        static Vigia v;
        return v;
    }
    ~Vigia()
    {
        {
            const std::lock_guard<std::mutex> l(m_);
            fin_ = true;
        }
        cv_.notify_one();
        if (hilo_.joinable()) hilo_.join();
    }
    quint64 Vigila(int socket, Reloj::time_point limite)
    {
        const std::lock_guard<std::mutex> l(m_);
        if (!hilo_.joinable()) hilo_ = std::thread([this] { Corre(); });
        esperas_.push_back({++ultimo_, socket, limite});
        if (limite < despierta_) {
            despierta_ = limite;
            cv_.notify_one();
        }
        return ultimo_;
    }
    void Suelta(quint64 id)
    {
        const std::lock_guard<std::mutex> l(m_);
        std::erase_if(esperas_, [id](const Espera& e) { return e.id == id; });
    }

private:
    struct Espera {
        quint64 id;
        int socket;
        Reloj::time_point limite;
    };
    void Corre()
    {
        std::unique_lock<std::mutex> l(m_);
        while (!fin_) {
            const auto ahora = Reloj::now();
            despierta_ = Reloj::time_point::max();
            for (Espera& e : esperas_) {
                if (e.limite <= ahora) {
                    // both ways: libpq's wait wakes and reads the end of the link
                    if (e.socket >= 0) ::shutdown(e.socket, SHUT_RDWR);
                    e.socket = -1;
                } else {
                    despierta_ = std::min(despierta_, e.limite);
                }
            }
            if (despierta_ == Reloj::time_point::max()) cv_.wait(l);
            else cv_.wait_until(l, despierta_);
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::thread hilo_;
    std::vector<Espera> esperas_;
    Reloj::time_point despierta_ = Reloj::time_point::max();
    quint64 ultimo_ = 0;
    bool fin_ = false;
};

} // namespace

Plazo::Plazo(void* conexion, qint64 ms)
{
    if (!conexion || ms <= 0) return;
    const int socket = PQsocket(static_cast<PGconn*>(conexion));
    if (socket < 0) return;
    id_ = Vigia::Unico().Vigila(socket, Vigia::Reloj::now() + std::chrono::milliseconds(ms));
}

Plazo::~Plazo()
{
    if (id_) Vigia::Unico().Suelta(id_);
}

bool Descartar(void* conexion, Falla* falla)
{
    auto* c = static_cast<PGconn*>(conexion);
    if (!c) return true;
    bool ok = true;
    while (PGresult* r = PQgetResult(c)) {
        const ExecStatusType st = PQresultStatus(r);
        if (ok && (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR)) {
            ok = false;
            if (falla) {
                falla->estado = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                falla->mensaje = PrimeraLinea(PQresultErrorMessage(r));
            }
        }
        PQclear(r);
    }
    return ok;
}

bool Ejecutar(void* conexion, const QByteArray& texto, qint32& afectados, Falla& falla)
{
    auto* c = static_cast<PGconn*>(conexion);
    afectados = 0;
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE) Descartar(c);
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

bool EjecutarVarias(void* conexion, const QByteArray& prefijo, int resultadosPrefijo,
                    const std::vector<QByteArray>& sentencias, const QByteArray& mueve, int resultadosMueve,
                    const QByteArray& sufijo, ResultadoVarias& resultado,
                    const std::function<void(const void*)>& filasUltima)
{
    auto* c = static_cast<PGconn*>(conexion);
    resultado = ResultadoVarias{};
    resultado.afectados.assign(sentencias.size(), 0);
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE) Descartar(c);
    QByteArray texto = prefijo;
    for (const QByteArray& s : sentencias) {
        if (!texto.isEmpty()) texto += ";\n";
        texto += s;
        if (!mueve.isEmpty()) texto += "\n" + mueve;
    }
    if (!sufijo.isEmpty()) texto += ";\n" + sufijo;
    if (!PQsendQuery(c, texto.constData())) {
        resultado.fallida = prefijo.isEmpty() ? 0 : -2;
        resultado.falla.estado = QStringLiteral("08006");
        resultado.falla.mensaje = PrimeraLinea(PQerrorMessage(c));
        return false;
    }
    const int porSentencia = 1 + (mueve.isEmpty() ? 0 : resultadosMueve);
    const int finSentencias = resultadosPrefijo + int(sentencias.size()) * porSentencia;
    int n = 0;
    while (PGresult* r = PQgetResult(c)) {
        const ExecStatusType st = PQresultStatus(r);
        const bool bien = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
        const int enSentencias = n - resultadosPrefijo;
        const bool propia = n >= resultadosPrefijo && n < finSentencias && enSentencias % porSentencia == 0;
        const int indice = n < resultadosPrefijo ? -2 : n >= finSentencias ? -3 : enSentencias / porSentencia;
        if (bien && propia) {
            resultado.afectados[size_t(indice)] = qint32(QByteArray(PQcmdTuples(r)).toLong());
            if (indice == int(sentencias.size()) - 1 && filasUltima) filasUltima(r);
        }
        if (!bien && resultado.fallida == -1) {
            resultado.fallida = indice;
            resultado.falla.estado = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            resultado.falla.mensaje = PrimeraLinea(PQresultErrorMessage(r));
            if (resultado.falla.mensaje.isEmpty()) resultado.falla.mensaje = PrimeraLinea(PQerrorMessage(c));
        }
        ++n;
        PQclear(r);
    }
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

QVariant Valor(Clase clase, const char* v, int largo)
{
    switch (clase) {
    case Clase::Logico: return QVariant(bool(v[0] == 't'));
    case Clase::Largo:
        if (v[0] == '-') return QVariant(QByteArray::fromRawData(v, largo).toLongLong());
        return QVariant(QByteArray::fromRawData(v, largo).toULongLong());
    case Clase::Entero: return QVariant(std::atoi(v));
    case Clase::Real: {
        bool ok = false;
        double d = QByteArray::fromRawData(v, largo).toDouble(&ok);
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
        QString s = QString::fromLatin1(v, largo);
        // an offset of hours alone ("+00") is not ISO: the minutes are added
        if (s.size() > 3 && (s.at(s.size() - 3) == QLatin1Char('+') || s.at(s.size() - 3) == QLatin1Char('-')))
            s += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(s, Qt::ISODate));
    }
    case Clase::Bytes: {
        size_t n = 0;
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
void AvisoDelServidor(void*, const char* mensaje)
{
    qWarning("QPSQL: %s", qUtf8Printable(QString::fromUtf8(mensaje ? mensaje : "").trimmed()));
}
} // namespace

void AvisosComoLineas(void* conexion)
{
    if (conexion) PQsetNoticeProcessor(static_cast<PGconn*>(conexion), AvisoDelServidor, nullptr);
}

} // namespace PostgresDirecto
