// The engines: SQLite, PostgreSQL, MariaDB, and any other one through ODBC.
#include "data/ConexionInterna.h"
#include "data/IngresoServidor.h"
#include "data/DialectoSqlite.h"
#include "data/MotorBase.h"
#include "data/MotorNombres.h"
#include "data/PostgresDirecto.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <typeinfo>

namespace {

using ConexionInterna::kErrProveedor;

// Advisory locks are the database's: the program's own class keeps them
// apart from anyone else's.
const char* const kClaseAviso = "SELECT pg_try_advisory_lock(hashtext('rivi12'), hashtext(?))";
const char* const kSueltaAviso = "SELECT pg_advisory_unlock(hashtext('rivi12'), hashtext(?))";
// The lock of a name in the server's lock table (the key of kClaseAviso).
const char* const kLlaveAviso = "l.locktype = 'advisory' AND l.granted AND l.classid = hashtext('rivi12')::oid "
                                "AND l.objid = hashtext(?)::oid AND l.objsubid = 2";
// GET_LOCK names are the server's: the database makes them this company's.
const char* const kNombreMysql = "LEFT(CONCAT(?,'.',DATABASE()),64)";
const char* const kModoEstricto = "sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')";

// The client library's mysql_get_socket, from the library the Qt driver
// loaded: looked up once per driver (each call to the server asks for it).
using FuncionSocket = unsigned int (*)(void*);
FuncionSocket SocketMysql(const QSqlDriver* driver)
{
    static std::atomic<const std::type_info*> visto{nullptr};
    static std::atomic<void*> hallada{nullptr};
    const std::type_info* tipo = &typeid(*driver);
    if (visto.load(std::memory_order_acquire) != tipo) {
        hallada.store(IngresoServidor::Simbolo(driver, "mysql_get_socket"));
        visto.store(tipo, std::memory_order_release);
    }
    return reinterpret_cast<FuncionSocket>(hallada.load());
}

bool AlgunoDe(const std::vector<ErrorMotor>& errores, const std::function<bool(const ErrorMotor&)>& regla)
{
    return std::any_of(errores.begin(), errores.end(), regla);
}

// An insert that turns into nothing on a row of the number's key alone.
QString NadaSiHayNumero(const ClaveNumero& clave)
{
    return QStringLiteral(" ON CONFLICT (") + clave.columnas.join(QLatin1Char(',')) + QStringLiteral(") DO NOTHING");
}

// The servers' row lock: a read of the rows that holds them.
QString LecturaQueBloquea(const QString& tabla, const QString& columna, const QString& condicion)
{
    return QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM ") + tabla + QStringLiteral(" WHERE ") + condicion +
           QStringLiteral(" FOR UPDATE");
}

// ------------------------------------------------------------------ SQLite

class MotorSqlite final : public MotorBase {
public:
    MotorSqlite() : MotorBase(QStringLiteral("QSQLITE")) {}
    bool Archivo() const override { return true; }
    QString Dialecto() const override { return QStringLiteral("sqlite"); }
    bool DevuelveFilas() const override { return true; }
    AnteRepetida AnteClaveRepetida(const QString&) const override { return {QStringLiteral(" ON CONFLICT DO NOTHING")}; }
    QString AnteNumeroTomado(const ClaveNumero& clave) const override { return NadaSiHayNumero(clave); }
    // SQLite holds the read open meanwhile; in its rollback journal an open
    // read would hold other terminals' writes back.
    bool LeeAlPaso(bool diarioAnticipado) const override { return diarioAnticipado; }
    QString OpcionesConexion(int, int esperaMotorMs, qint64) const override
    {
        return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(esperaMotorMs);
    }
    SesionMotor Prepara(QSqlDatabase& db, const PedidoSesion& p) override
    {
        SesionMotor s;
        QSqlQuery q(db);
        DialectoSqlite::RegistrarFunciones(db);
        // A write-ahead log with normal sync: a commit no longer waits for the disk twice, and a
        // killed process still leaves every committed transaction whole (a power cut may lose the
        // last commits). The page cache is sized for a company's tables (negative = KiB); each
        // commit costs more the larger the cache, so it is not made larger than that. The log is
        // copied back into the file every 1,000 pages and then starts again, cut back to 4 MB: it
        // stays that size however long a lot runs.
        s.diarioAnticipado = p.diarioAnticipado && Ejecuta(q, QStringLiteral("PRAGMA journal_mode=WAL"), p) && q.next() &&
                             q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        Ejecuta(q, QStringLiteral("PRAGMA synchronous=NORMAL"), p);
        Ejecuta(q, QStringLiteral("PRAGMA cache_size=-32768"), p);
        Ejecuta(q, QStringLiteral("PRAGMA wal_autocheckpoint=1000"), p);
        Ejecuta(q, QStringLiteral("PRAGMA journal_size_limit=4194304"), p);
        return s;
    }
    bool EsBloqueo(const ErrorMotor& e, const TransaccionMotor&) const override
    {
        bool ok = false;
        const int nativo = e.errorNativo.toInt(&ok);
        return ok && ((nativo & 0xff) == SQLITE_BUSY || (nativo & 0xff) == SQLITE_LOCKED);
    }
    // the settings' file kind (an attached one has its tables elsewhere)
    bool TamanioDelArchivo() const override { return Tipo() == QLatin1String("ACCESS"); }
    QString ConsultaUltimoId(const QString&, const QString&) const override
    {
        return QStringLiteral("SELECT last_insert_rowid() AS ULTIMOID");
    }
    bool TerminaTransaccion(const std::vector<ErrorMotor>&, const QSqlDatabase& db, const TransaccionMotor&) const override
    {
        // the engine rolls back by itself on a full disk, an I/O error or a
        // trigger's ROLLBACK: the connection is back in autocommit
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
        sqlite3* con = *static_cast<sqlite3* const*>(h.constData());
        return con && sqlite3_get_autocommit(con) != 0;
    }
};

// -------------------------------------------------------------- PostgreSQL

class MotorPostgres final : public MotorBase {
public:
    MotorPostgres() : MotorBase(QStringLiteral("QPSQL")) {}
    bool Servidor() const override { return true; }
    QString BaseDelCatalogo() const override { return QStringLiteral("postgres"); }
    bool Agrupa() const override { return true; }
    bool PuntosDeGuardado() const override { return true; }
    bool LimitaSentencias() const override { return true; }
    QString Dialecto() const override { return QStringLiteral("postgresql"); }
    bool DevuelveFilas() const override { return true; }
    AnteRepetida AnteClaveRepetida(const QString&) const override { return {QStringLiteral(" ON CONFLICT DO NOTHING")}; }
    QString AnteNumeroTomado(const ClaveNumero& clave) const override { return NadaSiHayNumero(clave); }
    // A plain statement is planned for its last row, so a sorted or
    // subquery-laden list would be computed whole before its first page: the
    // cursor is planned for the first rows.
    QStringList AbreCursor(const QString& sentencia, int lote) const override
    {
        return {QStringLiteral("BEGIN"), QStringLiteral("SET LOCAL cursor_tuple_fraction = 0.01"),
                // compiling a large plan costs more than a page of rows
                QStringLiteral("SET LOCAL jit = off"),
                QStringLiteral("DECLARE rivi_grilla NO SCROLL CURSOR FOR ") + sentencia, SiguienteLote(lote)};
    }
    QString SiguienteLote(int lote) const override { return QStringLiteral("FETCH %1 FROM rivi_grilla").arg(lote); }
    BloqueoSesion BloqueoPorNombre(qint64 silencioMs) const override
    {
        BloqueoSesion b;
        b.toma = QLatin1String(kClaseAviso);
        b.suelta = QLatin1String(kSueltaAviso);
        const qint64 ms = std::max<qint64>(1000, silencioMs);
        const qint64 s = ms / 1000;
        // An idle session ends after the silence (14 and later), whether the
        // workstation died or its link froze with the kernel still answering;
        // the keepalives and the unacknowledged-data limit end a dead host's
        // session on older servers too.
        b.silencio = {QStringLiteral("SET idle_session_timeout = %1").arg(ms),
                      QStringLiteral("SET tcp_keepalives_idle = %1").arg(std::max<qint64>(1, s / 3)),
                      QStringLiteral("SET tcp_keepalives_interval = %1").arg(std::max<qint64>(1, s / 9)),
                      QStringLiteral("SET tcp_keepalives_count = 3"),
                      QStringLiteral("SET tcp_user_timeout = %1").arg(ms)};
        b.opciones = QStringLiteral("keepalives=1;keepalives_idle=%1;keepalives_interval=%2;keepalives_count=3")
                         .arg(std::max<qint64>(1, s / 3))
                         .arg(std::max<qint64>(1, s / 9));
        b.sesion = QStringLiteral("SELECT pg_backend_pid(), CAST(EXTRACT(EPOCH FROM now()) AS BIGINT)");
        b.nombra = QStringLiteral("SELECT set_config('application_name', ?, false)");
        b.pulso = QStringLiteral("SELECT 1");
        b.quien = QStringLiteral("SELECT host(a.client_addr), a.usename, a.application_name FROM pg_locks l "
                                 "JOIN pg_stat_activity a ON a.pid = l.pid WHERE ") +
                  QLatin1String(kLlaveAviso) +
                  QStringLiteral(" AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())");
        b.vigente = QStringLiteral("SELECT COUNT(*) FROM pg_locks l WHERE ") + QLatin1String(kLlaveAviso) +
                    QStringLiteral(" AND l.pid = ?");
        return b;
    }
    QString BloqueaFilas(const QString& tabla, const QString& columna, const QString& condicion) const override
    {
        return LecturaQueBloquea(tabla, columna, condicion);
    }
    // readers go on; a second writer waits for the commit
    BloqueoTabla BloqueaTabla(const QString& tabla, const QString&) const override
    {
        return {QStringLiteral("LOCK TABLE ") + tabla + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE")};
    }
    // the wait for an answer is watched by the connection (Plazo)
    QString OpcionesConexion(int segundosConexion, int, qint64) const override
    {
        return QStringLiteral("connect_timeout=%1").arg(std::max(1, segundosConexion));
    }
    int Socket(const QSqlDatabase& db) const override { return PostgresDirecto::Socket(PostgresDirecto::Conexion(db)); }
    QString ConsultaFecha() const override { return QStringLiteral("SELECT CURRENT_TIMESTAMP AS FECHA"); }
    QString ConsultaBases() const override { return QStringLiteral("SELECT DATNAME AS NOMBRE FROM PG_DATABASE"); }
    QString ConsultaTamanio(const QString& base) const override
    {
        if (base.isEmpty()) return {};
        return QStringLiteral("SELECT pg_database_size(datname)/1024 AS TAMANIO FROM pg_database WHERE datname=") + base;
    }
    QString ConsultaUltimoId(const QString& tabla, const QString& campo) const override
    {
        return QStringLiteral("SELECT CURRVAL('") + tabla + QLatin1Char('_') + campo + QStringLiteral("') AS ULTIMOID");
    }
    SesionMotor Prepara(QSqlDatabase& db, const PedidoSesion& p) override
    {
        const int comandoTimeOut = p.comandoTimeOut, esperaMotorMs = p.esperaMotorMs;
        PostgresDirecto::AvisosComoLineas(PostgresDirecto::Conexion(db));
        SesionMotor s;
        QSqlQuery q(db);
        // outside a transaction a lock is waited for a short while and the statement tried again
        Ejecuta(q, QStringLiteral("SET lock_timeout = %1").arg(std::max(1, esperaMotorMs)), p);
        if (Ejecuta(q, QStringLiteral("SET statement_timeout = %1").arg(qint64(comandoTimeOut) * 1000), p))
            s.limiteComandoMs = qint64(comandoTimeOut) * 1000;
        // Whether a backslash in a literal is an escape: asked, not guessed from the version.
        if (Ejecuta(q, QStringLiteral("SHOW standard_conforming_strings"), p) && q.next())
            s.cadenasEstandar = q.value(0).toString().trimmed().toLower() == QLatin1String("on");
        // "15.4 (Debian 15.4-1)", "9.6.24": major and minor
        if (Ejecuta(q, QStringLiteral("SHOW server_version"), p) && q.next()) {
            static const QRegularExpression re(QStringLiteral(R"(^\s*(\d+)(?:\.(\d+))?)"));
            const auto m = re.match(q.value(0).toString());
            if (m.hasMatch())
                s.versionServidor =
                    m.captured(1) + QLatin1Char('.') + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2));
        }
        return s;
    }
    bool LimiteSentencia(QSqlDatabase& db, qint64 segundos) override
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SET statement_timeout = %1").arg(segundos * 1000));
    }
    // Inside a transaction a lock is waited for on the server up to the
    // retry's bound: the server's deadlock check runs only once a wait has
    // lasted its deadlock_timeout, and a shorter wait would end first, so that
    // two terminals waiting for each other would both retry until the bound
    // and both fail.
    QByteArray Apertura(qint64 limiteMs, bool conPunto) const override
    {
        return QByteArrayLiteral("BEGIN; SET LOCAL lock_timeout = ") + QByteArray::number(std::max<qint64>(1, limiteMs)) +
               (conPunto ? QByteArrayLiteral("; SAVEPOINT rivi_sentencia") : QByteArray());
    }
    std::vector<ErrorMotor> Errores(const QSqlError& e) const override
    {
        ErrorMotor r = Base(e);
        // The server adds lines (the statement with a caret, the state in
        // brackets) that would break the box and the CR LF log entry: the
        // first line is the message.
        const QString primera = r.descripcion.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!primera.isEmpty()) r.descripcion = primera;
        r.estadoSQL = e.nativeErrorCode().trimmed();
        r.errorNativo = QStringLiteral("0");
        return {r};
    }
    bool EsBloqueo(const ErrorMotor& e, const TransaccionMotor& t) const override
    {
        // A deadlock or a serialization failure inside a transaction asks
        // for the whole transaction again: trying the statement alone
        // would build on a snapshot the server has refused.
        return (e.estadoSQL == QLatin1String("55P03") && !t.sinPuntos) ||
               (!t.enCurso && (e.estadoSQL == QLatin1String("40001") || e.estadoSQL == QLatin1String("40P01")));
    }
    bool TerminaTransaccion(const std::vector<ErrorMotor>& errores, const QSqlDatabase& db,
                            const TransaccionMotor& t) const override
    {
        // a deadlock or a serialization failure asks for the whole transaction again
        if (AlgunoDe(errores, [](const ErrorMotor& e) {
                return e.estadoSQL == QLatin1String("40P01") || e.estadoSQL == QLatin1String("40001");
            }))
            return true;
        // A cancelled statement (57014) or any other failure aborts the
        // transaction (25P02 after it) unless its save point was gone back
        // to; without save points every failure fails it.
        const auto estado = PostgresDirecto::Estado(PostgresDirecto::Conexion(db));
        return estado == PostgresDirecto::EstadoTransaccion::Libre ||
               (estado == PostgresDirecto::EstadoTransaccion::Fallida && !t.sinPuntos);
    }
    bool ConexionPerdida(const std::vector<ErrorMotor>& errores, const QSqlDatabase& db) const override
    {
        // a link that broke under a statement (or was shut for a silent
        // server): libpq's own failure, without a state; the driver then
        // calls the connection closed
        if (PostgresDirecto::Rota(PostgresDirecto::Conexion(db))) return true;
        return AlgunoDe(errores, [](const ErrorMotor& e) {
            // the administrator, a shutdown, the idle time-outs
            return e.estadoSQL.startsWith(QLatin1String("08")) ||
                   e.estadoSQL == QLatin1String("57P01") ||
                   e.estadoSQL == QLatin1String("57P02") || e.estadoSQL == QLatin1String("57P03") ||
                   e.estadoSQL == QLatin1String("57P05") || e.estadoSQL == QLatin1String("25P03");
        });
    }
    // libpq's own failures carry no state (08006: the connection's mark for them)
    bool RespuestaDelServidor(const ErrorMotor& e) const override
    {
        return !e.estadoSQL.isEmpty() && !e.estadoSQL.startsWith(QLatin1String("08"));
    }
};

// ----------------------------------------------------------------- MariaDB

class MotorMysql final : public MotorBase {
public:
    MotorMysql() : MotorBase(QStringLiteral("QMYSQL")) {}
    bool Servidor() const override { return true; }
    bool Agrupa() const override { return true; }
    bool LimitaSentencias() const override { return true; }
    bool LeeAlPaso(bool) const override { return true; }
    QString Dialecto() const override { return QStringLiteral("mysql"); }
    // INSERT IGNORE would also cut over-long values to a warning: only the key
    // conflict is let pass, adding to the row found
    AnteRepetida AnteClaveRepetida(const QString& cambios) const override
    {
        return {QStringLiteral(" ON DUPLICATE KEY UPDATE ") + cambios, true};
    }
    QString BloqueaFilas(const QString& tabla, const QString& columna, const QString& condicion) const override
    {
        return LecturaQueBloquea(tabla, columna, condicion);
    }
    // A named lock taken before the transaction, so that its reads see the
    // other's row: a locking read there leaves two compatible gap locks on an
    // empty key, and LOCK TABLES would end the transaction.
    BloqueoTabla BloqueaTabla(const QString&, const QString&) const override { return {QString(), true}; }
    BloqueoSesion BloqueoPorNombre(qint64 silencioMs) const override
    {
        BloqueoSesion b;
        // the server waits itself, in whole seconds, up to the wait asked for and
        // not to the statement limit (MariaDB; MySQL bounds no such wait)
        b.toma = QStringLiteral("SET STATEMENT max_statement_time = 0 FOR SELECT GET_LOCK(") + QLatin1String(kNombreMysql) +
                 QStringLiteral(",?)");
        b.suelta = QStringLiteral("SELECT RELEASE_LOCK(") + QLatin1String(kNombreMysql) + QStringLiteral(")");
        b.espera = true;
        // The server keeps no text of a session but the statement it runs:
        // the pulse waits on the server most of the bound, carrying the
        // holder's text for waiters to read, frozen holder or not; after it a
        // session silent for the rest of the bound is ended. The server sees
        // a link closed under the wait within seconds; letting go cuts the
        // wait short (interrumpe).
        const qint64 segundos = std::max<qint64>(2, silencioMs / 1000);
        const qint64 resto = std::max<qint64>(1, segundos / 6);
        b.silencio = {QStringLiteral("SET SESSION wait_timeout = %1, net_read_timeout = %1, net_write_timeout = %1").arg(resto)};
        b.sesion = QStringLiteral("SELECT CONNECTION_ID(), UNIX_TIMESTAMP()");
        b.pulso = QStringLiteral("SET STATEMENT max_statement_time = 0 FOR SELECT SLEEP(") + QString::number(segundos - resto) +
                  QStringLiteral("), X'%1'");
        b.pulsoEspera = true;
        b.esperaPulsoMs = (segundos - resto) * 1000;
        b.interrumpe = QStringLiteral("KILL QUERY %1");
        b.quien = QStringLiteral("SELECT HOST, USER, INFO FROM information_schema.PROCESSLIST WHERE ID = IS_USED_LOCK(") +
                  QLatin1String(kNombreMysql) + QLatin1Char(')');
        b.vigente = QStringLiteral("SELECT IS_USED_LOCK(") + QLatin1String(kNombreMysql) + QStringLiteral(") = ?");
        return b;
    }
    QString ConsultaFecha() const override { return QStringLiteral("SELECT CURRENT_TIMESTAMP AS FECHA"); }
    QString ConsultaBases() const override
    {
        return QStringLiteral("SELECT SCHEMA_NAME AS NOMBRE FROM INFORMATION_SCHEMA.SCHEMATA");
    }
    QString ConsultaTamanio(const QString& base) const override
    {
        if (base.isEmpty()) return {};
        return QStringLiteral("SELECT SUM(data_length + index_length) / 1024 AS TAMANIO FROM INFORMATION_SCHEMA.TABLES "
                              "WHERE table_schema=") + base;
    }
    QString ConsultaUltimoId(const QString&, const QString&) const override
    {
        return QStringLiteral("SELECT LAST_INSERT_ID() AS ULTIMOID");
    }
    QString OpcionesConexion(int segundosConexion, int, qint64 esperaRespuestaMs) const override
    {
        // Found rows, not changed rows: an update that writes the values a
        // row already holds still counts it, as on the other engines.
        Q_UNUSED(esperaRespuestaMs);
        // The client's own time-outs count each read alone: the connection
        // bounds the whole wait for an answer itself (Socket).
        return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;CLIENT_FOUND_ROWS=1").arg(std::max(1, segundosConexion));
    }
    int Socket(const QSqlDatabase& db) const override
    {
        if (!db.driver()) return -1;
        const QVariant h = db.driver()->handle();
        if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0)) return -1;
        void* mysql = *static_cast<void* const*>(h.constData());
        const auto socket = SocketMysql(db.driver());
        return mysql && socket ? int(socket(mysql)) : -1;
    }
    SesionMotor Prepara(QSqlDatabase& db, const PedidoSesion& p) override
    {
        const int comandoTimeOut = p.comandoTimeOut, esperaMotorMs = p.esperaMotorMs;
        const qint64 limiteBloqueoMs = p.limiteBloqueoMs;
        SesionMotor s;
        QSqlQuery q(db);
        // With innodb_rollback_on_timeout the first lock time-out rolls the
        // whole transaction back: nothing can be tried again, so a lock is
        // waited for the whole bound in one wait. The setting is the server's
        // (read-only while it runs): read once here.
        deshaceAlVencer_ = Ejecuta(q, QStringLiteral("SELECT @@innodb_rollback_on_timeout"), p) && q.next() &&
                           q.value(0).toInt() != 0;
        const qint64 limite = std::min<qint64>(std::max<qint64>(1, limiteBloqueoMs), qint64(comandoTimeOut) * 1000);
        // row locks and table (metadata) locks alike; whole seconds there
        const int segundos = deshaceAlVencer_ ? Segundos(limite) : Segundos(esperaMotorMs);
        // the command time-out is the server's limit of a statement, as on PostgreSQL
        // (MariaDB; MySQL limits reads only, in milliseconds). A value too long
        // for its column fails its statement whatever the server's own mode,
        // which would store it cut; the rest of that mode is kept.
        if (Ejecuta(q, QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, lock_wait_timeout = %1, "
                                  "max_statement_time = %2, ")
                       .arg(segundos)
                       .arg(comandoTimeOut) +
                   QLatin1String(kModoEstricto), p)) {
            s.limiteComandoMs = qint64(comandoTimeOut) * 1000;
        } else {
            Ejecuta(q, QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, ").arg(segundos) + QLatin1String(kModoEstricto), p);
            Ejecuta(q, QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(segundos), p);
            Ejecuta(q, QStringLiteral("SET SESSION max_execution_time = %1").arg(qint64(comandoTimeOut) * 1000), p);
        }
        esperaPuesta_ = segundos;
        return s;
    }
    bool LimiteSentencia(QSqlDatabase& db, qint64 segundos) override
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SET SESSION max_statement_time = %1").arg(segundos)) ||
               q.exec(QStringLiteral("SET SESSION max_execution_time = %1").arg(segundos * 1000));
    }
    QString AjusteEspera(qint64 limiteMs) override
    {
        if (!deshaceAlVencer_ || Segundos(limiteMs) == esperaPuesta_) return {};
        esperaPuesta_ = Segundos(limiteMs);
        return QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, lock_wait_timeout = %1").arg(esperaPuesta_);
    }
    std::vector<ErrorMotor> Errores(const QSqlError& e) const override { return {Base(e)}; }
    bool EsBloqueo(const ErrorMotor& e, const TransaccionMotor& t) const override
    {
        // a deadlock there rolls the whole transaction back: trying the
        // statement again would commit the rest of the work without it
        bool ok = false;
        const int nativo = e.errorNativo.toInt(&ok);
        return ok && (nativo == 1205 || (nativo == 1213 && !t.enCurso));
    }
    bool TerminaTransaccion(const std::vector<ErrorMotor>& errores, const QSqlDatabase&,
                            const TransaccionMotor&) const override
    {
        return AlgunoDe(errores, [this](const ErrorMotor& e) {
            return e.errorNativo == QLatin1String("1213") || (deshaceAlVencer_ && e.errorNativo == QLatin1String("1205"));
        });
    }
    // InnoDB undoes the statement alone on a duplicate entry. The failure
    // names the entry and the key ("Duplicate entry '2026-12-01-PR0001' for
    // key 'PRIMARY'"; MySQL 'tabla.PRIMARY'): every table's primary key is
    // PRIMARY, so a trigger's row is told from the number by the entry.
    bool ClaveRepetida(const ErrorMotor& e, const ClaveNumero& clave) const override
    {
        if (e.errorNativo != QLatin1String("1062") && e.errorNativo != QLatin1String("1586")) return false;
        static const QRegularExpression re(QStringLiteral(R"('(.*)'[^']*'(?:[^']*\.)?([^'.]*)'\s*$)"));
        const auto m = re.match(e.descripcion);
        const QString indice = clave.indice.isEmpty() ? QStringLiteral("PRIMARY") : clave.indice;
        return m.hasMatch() && m.captured(1) == clave.valores.join(QLatin1Char('-')) &&
               m.captured(2).compare(indice, Qt::CaseInsensitive) == 0;
    }
    // MariaDB names no table: a trigger's row of the same key reads the same.
    // A shared locking read sees the row of another terminal that made the
    // insert fail, and waits for nothing (the failure left that lock held).
    QString LecturaNumeroTomado(const ClaveNumero& clave) const override
    {
        if (clave.tabla.isEmpty()) return {};
        QStringList condicion;
        for (const QString& c : clave.columnas) condicion << c + QStringLiteral(" = ?");
        return QStringLiteral("SELECT 1 FROM ") + clave.tabla + QStringLiteral(" WHERE ") +
               condicion.join(QStringLiteral(" AND ")) + QStringLiteral(" LOCK IN SHARE MODE");
    }
    bool ConexionPerdida(const std::vector<ErrorMotor>& errores, const QSqlDatabase& db) const override
    {
        if (!db.isOpen()) return true;
        // gone away, lost during the statement, killed, ended by the server
        // (its shutdown or its idle time-out)
        return AlgunoDe(errores, [](const ErrorMotor& e) {
            for (const char* n : {"2006", "2013", "4031", "1927", "1053", "2055"})
                if (e.errorNativo == QLatin1String(n)) return true;
            return false;
        });
    }
    // the client library's own failures are numbered from 2000 to 2999
    bool RespuestaDelServidor(const ErrorMotor& e) const override
    {
        bool ok = false;
        const int nativo = e.errorNativo.toInt(&ok);
        return ok && nativo > 0 && (nativo < 2000 || nativo >= 3000);
    }

private:
    static int Segundos(qint64 ms) { return int(std::max<qint64>(1, (ms + 999) / 1000)); }
    bool deshaceAlVencer_ = false;
    int esperaPuesta_ = 0;
};

// -------------------------------------------------------------------- ODBC

class MotorOdbc final : public MotorBase {
public:
    MotorOdbc() : MotorBase(QStringLiteral("QODBC")) {}
    QString OpcionesConexion(int segundosConexion, int, qint64) const override
    {
        return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(std::max(1, segundosConexion));
    }
    SesionMotor Prepara(QSqlDatabase&, const PedidoSesion&) override { return {}; }
    // the server behind the bridge answers in its own forms
    QString ConsultaFecha() const override
    {
        if (SqlServer()) return QStringLiteral("SELECT GETDATE() AS FECHA");
        if (Oracle()) return QStringLiteral("SELECT SYSDATE FECHA FROM DUAL");
        if (Tipo() == QLatin1String("DB2 EXPRESS")) return QStringLiteral("SELECT CURRENT_TIMESTAMP AS FECHA FROM DUAL");
        return {};
    }
    QString ConsultaBases() const override
    {
        return Tipo() == QLatin1String("SQL SERVER") ? QStringLiteral("SELECT name AS NOMBRE FROM master..sysdatabases")
                                                      : QString();
    }
    QString ConsultaTamanio(const QString&) const override
    {
        return Tipo() == QLatin1String("SQL SERVER") ? QStringLiteral("SELECT SUM(size * 8) AS TAMANIO FROM sysfiles")
                                                      : QString();
    }
    QString ConsultaUltimoId(const QString& tabla, const QString& campo) const override
    {
        if (Oracle())
            return QStringLiteral("SELECT ") + tabla + QLatin1Char('_') + campo + QStringLiteral(".CURRVAL AS ULTIMOID FROM DUAL");
        if (Tipo() == QLatin1String("DB2 EXPRESS"))
            return QStringLiteral("SELECT ") + campo + QStringLiteral(" AS ULTIMOID FROM ") + tabla + QStringLiteral(" WHERE ") +
                   campo + QStringLiteral("=IDENTITY_VAL_LOCAL()");
        return MotorBase::ConsultaUltimoId(tabla, campo);
    }
    bool EsBloqueo(const ErrorMotor& e, const TransaccionMotor&) const override
    {
        for (const char* n : {"3260", "3218", "3624", "3046", "3187"})
            if (e.estadoSQL.contains(QLatin1String(n))) return true;
        return false;
    }
    bool TerminaTransaccion(const std::vector<ErrorMotor>&, const QSqlDatabase&, const TransaccionMotor&) const override
    {
        return false;
    }

private:
    bool SqlServer() const
    {
        return Tipo() == QLatin1String("SQL SERVER") || Tipo() == QLatin1String("SYBASE ANYWHERE") ||
               Tipo() == QLatin1String("SYBASE ENTERPRISE");
    }
    bool Oracle() const { return Tipo() == QLatin1String("ORACLE") || Tipo() == QLatin1String("ORACLE 10G"); }
};

} // namespace

std::unique_ptr<MotorBase> MotorBase::Para(const QString& driver, const QString& tipo)
{
    std::unique_ptr<MotorBase> m;
    if (driver == QLatin1String("QSQLITE")) m = std::make_unique<MotorSqlite>();
    else if (driver == QLatin1String("QPSQL")) m = std::make_unique<MotorPostgres>();
    else if (driver == QLatin1String("QMYSQL")) m = std::make_unique<MotorMysql>();
    else m = std::make_unique<MotorOdbc>();
    m->tipo_ = tipo;
    return m;
}

QString MotorBase::ConsultaUltimoId(const QString&, const QString&) const
{
    return QStringLiteral("SELECT @@IDENTITY AS ULTIMOID");
}

ErrorMotor MotorBase::Base(const QSqlError& e) const
{
    ErrorMotor r;
    r.numero = kErrProveedor;
    r.descripcion = e.databaseText().trimmed().isEmpty() ? e.text().trimmed() : e.databaseText().trimmed();
    if (r.descripcion.isEmpty()) r.descripcion = QStringLiteral("Error no especificado");
    r.origen = driver_;
    const QString nativo = e.nativeErrorCode().trimmed();
    bool numerico = false;
    nativo.toLongLong(&numerico);
    r.errorNativo = numerico ? nativo : QStringLiteral("0");
    if (!numerico) r.estadoSQL = nativo;
    return r;
}

std::vector<ErrorMotor> MotorBase::Errores(const QSqlError& e) const { return {Base(e)}; }

QString MotorBase::BloqueaFilas(const QString& tabla, const QString& columna, const QString& condicion) const
{
    return QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + columna + QLatin1Char('=') + columna +
           QStringLiteral(" WHERE ") + condicion;
}

MotorBase::BloqueoTabla MotorBase::BloqueaTabla(const QString& tabla, const QString& columna) const
{
    return {BloqueaFilas(tabla, columna, QStringLiteral("1=0"))};
}

bool MotorBase::Reintentable(const std::vector<ErrorMotor>& errores, const QSqlDatabase& db,
                             const TransaccionMotor& t) const
{
    if (ConexionPerdida(errores, db)) return false;
    if (!std::any_of(errores.begin(), errores.end(), [&](const ErrorMotor& e) { return EsBloqueo(e, t); })) return false;
    return !(t.enviada && TerminaTransaccion(errores, db, t));
}

// The engines' facts about names from outside, beside the engines: MariaDB
// quotes with backticks and keeps names in three-byte UTF-8, up to 64
// characters, none ending in a space; PostgreSQL cuts a name beyond 63
// bytes to them with only a notice; the others quote with double quotes.
namespace MotorNombres {

QString Identificador(const MotorBase& motor, const QString& nombre)
{
    if (dynamic_cast<const MotorMysql*>(&motor))
        return QLatin1Char('`') + QString(nombre).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
    return QLatin1Char('"') + QString(nombre).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Imposible(const MotorBase& motor, const QString& nombre)
{
    if (nombre.isEmpty()) return QStringLiteral("está vacío");
    if (nombre.contains(QChar(0))) return QStringLiteral("tiene un carácter nulo");
    if (dynamic_cast<const MotorPostgres*>(&motor) && nombre.toUtf8().size() > 63) return QStringLiteral("tiene más de 63 bytes");
    if (dynamic_cast<const MotorMysql*>(&motor)) {
        if (nombre.size() > 64) return QStringLiteral("tiene más de 64 caracteres");
        if (nombre.endsWith(QLatin1Char(' '))) return QStringLiteral("termina en un espacio");
        for (const QChar c : nombre)
            if (c.isSurrogate()) return QStringLiteral("tiene un carácter fuera del plano básico de Unicode");
    }
    return {};
}

} // namespace MotorNombres

bool MotorBase::Ejecuta(QSqlQuery& q, const QString& sentencia, const PedidoSesion& p)
{
    const bool ok = q.exec(sentencia);
    if (p.alResponder) p.alResponder();
    return ok;
}
