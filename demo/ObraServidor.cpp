#include "ObraServidor.h"
#include "AvisosControladores.h"

#include "data/BloqueoNombrado.h"
#include "data/Conexiones.h"
#include "data/MotorBase.h"
#include "data/MotorNombres.h"
#include "data/Plazo.h"
#include "data/IngresoServidor.h"
#include "data/PostgresDirecto.h"
#include "shell/ConstantesInicio.h"
#include "shell/PrefijoTerceros.h"
#include "platform/Ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <libpq-fe.h>
#include <poll.h>

namespace Instalacion {

// A call on db through its door (a file has none): false when it failed or was cut.
bool PorPuerta(const QSqlDatabase& db, const std::function<bool()>& llamada)
{
    PuertaEnlace* p = PuertaEnlace::De(db);
    if (!p) return llamada();
    bool hecha = false;
    return p->Llama(db, [&] { hecha = llamada(); }) && hecha;
}

bool Abrir(QSqlDatabase& db)
{
    const AvisosControladores::EnApertura apertura;
    PuertaEnlace* p = PuertaEnlace::De(db);
    return p ? p->Abrir(db) : db.open();
}

// The scripts' statements through db's door.
EsquemaSql::Puerta PuertaScripts(const QSqlDatabase& db)
{
    PuertaEnlace* p = PuertaEnlace::De(db);
    if (!p) return {};
    return [p, db](const std::function<void()>& llamada) { return !p->Llama(db, llamada); };
}

bool EsServidor(const Opciones& o)
{
    return o.Motor == QLatin1String("POSTGRESQL") || o.Motor == QLatin1String("MYSQL");
}

bool EsPostgres(const Opciones& o)
{
    return o.Motor == QLatin1String("POSTGRESQL");
}

namespace {

// The name of the external database on a server (the prefix without its
// "."); empty without one.
QString NombreTerceros(const Opciones& o)
{
    QString n = PrefijoTerceros(o);
    if (n.endsWith(QLatin1Char('.'))) n.chop(1);
    return n;
}

// The first value of a query, each "?" bound to the next of valores: a name
// reaches the server as a value, never as text of the statement (MariaDB
// reads a backslash in a quoted text as an escape). Empty when it fails or
// gives no row.
QString Valor(QSqlDatabase& db, const QString& sql, const QStringList& valores = {})
{
    Consulta q(db);
    if (!q.prepare(sql)) return {};
    for (const QString& v : valores) q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

constexpr const char* kNadaEscrito = " No se escribió nada en el servidor.";
// The start of the names of a run's tables on MariaDB: "r12o" and its id.
constexpr QLatin1String kObraMysql("r12o");

// A database that holds a company's tables may hold a whole company of
// another folder: the refusal never advises what would drop it.
QString EmpresaEnLaBase(const QString& base)
{
    return QStringLiteral("; ") + base
           + QStringLiteral(" tiene las tablas de una empresa, que se perdería si la borra: cree esta en otra base (--base).");
}

// The tables the company's scripts make, in lower case: a database holding
// any of them holds a company, whole or being made.
QSet<QString> TablasEmpresa(const Opciones& o)
{
    static const QRegularExpression crear(QStringLiteral(R"(\bCREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?[`"]?([A-Za-z_][A-Za-z0-9_]*))"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList archivos = o.ScriptsDatos;
    if (!o.CarpetaEsquema.isEmpty())
        for (const QFileInfo& i : QDir(o.CarpetaEsquema).entryInfoList({QStringLiteral("*.sql")}, QDir::Files)) archivos << i.filePath();
    QSet<QString> tablas;
    for (const QString& a : std::as_const(archivos)) {
        QFile f(a);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString texto = QString::fromUtf8(f.readAll());
        for (auto it = crear.globalMatch(texto); it.hasNext();) tablas.insert(it.next().captured(1).toLower());
    }
    return tablas;
}

// Whether a PostgreSQL database holds any table of the company's (or its
// tables cannot be read: then no advice that would drop them either).
bool EmpresaPostgres(QSqlDatabase& db, const Opciones& o)
{
    const QSet<QString> tablas = TablasEmpresa(o);
    Consulta q(db);
    if (!q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE c.relkind IN ('r', 'p') AND n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%'")))
        return true;
    while (q.next())
        if (tablas.contains(q.value(0).toString().toLower())) return true;
    return false;
}

// A call on db the program cut: what the driver made of it is no answer.
bool CortadoEn(const QSqlDatabase& db)
{
    const PuertaEnlace* p = PuertaEnlace::De(db);
    return p && p->Cortada();
}

// MariaDB's engine, for its names and its errors.
const MotorBase& MotorMysql()
{
    static const std::unique_ptr<MotorBase> motor = MotorBase::Para(QStringLiteral("QMYSQL"));
    return *motor;
}

// A call on a MariaDB link that failed with no answer of the server's (the
// program cut its wait, the link was lost): what it sent may have been done there.
bool SinRespuesta(const QSqlDatabase& db, const QSqlError& e)
{
    if (CortadoEn(db)) return true;
    const std::vector<ErrorMotor> errores = MotorMysql().Errores(e);
    return errores.empty() || std::any_of(errores.begin(), errores.end(), [](const ErrorMotor& x) { return !MotorMysql().RespuestaDelServidor(x); });
}

// Why a call on a link of the set-up failed, naming the real cause: the
// program's own cut (a signal, a server silent past the bound) before the
// driver's text, which would then blame a lost link; never an empty text.
QString Causa(const QSqlDatabase& db, const QSqlError& e)
{
    if (CortadoEn(db))
        return SenalRecibida() ? QStringLiteral("la interrupción cortó la espera del servidor")
                               : QStringLiteral("el servidor no respondió a tiempo");
    const QString t = EsquemaSql::TextoError(e).simplified();
    if (!t.isEmpty()) return t;
    // A link no longer open that says nothing was lost or refused: Qt
    // leaves no text when its own statements after the login fail.
    return db.isOpen() ? QStringLiteral("el servidor no dijo por qué") : QStringLiteral("se perdió la conexión con el servidor, o este la rechazó");
}

// *motivo, when given, gets the server's reason when they cannot be read.
bool ObjetosMysql(QSqlDatabase& db, const QString& base, QStringList& objetos, QString* motivo = nullptr)
{
    Consulta q(db);
    if (!q.prepare(QStringLiteral("SELECT CONCAT(CASE table_type WHEN 'VIEW' THEN 'VIEW' WHEN 'SEQUENCE' THEN 'SEQUENCE' "
                                  "ELSE 'TABLE' END, ' ', table_name) FROM information_schema.tables WHERE table_schema = ? "
                                  "UNION ALL SELECT CONCAT(routine_type, ' ', routine_name) FROM information_schema.routines "
                                  "WHERE routine_schema = ? "
                                  "UNION ALL SELECT CONCAT('TRIGGER ', trigger_name) FROM information_schema.triggers "
                                  "WHERE trigger_schema = ? "
                                  "UNION ALL SELECT CONCAT('EVENT ', event_name) FROM information_schema.events WHERE event_schema = ?"))) {
        if (motivo) *motivo = Causa(db, q.lastError());
        return false;
    }
    for (int i = 0; i < 4; ++i) q.addBindValue(base);
    if (!q.exec()) {
        if (motivo) *motivo = Causa(db, q.lastError());
        return false;
    }
    objetos.clear();
    while (q.next()) objetos << q.value(0).toString();
    objetos.sort();
    return true;
}

bool ExisteBaseMysql(QSqlDatabase& db, const QString& base)
{
    return !Valor(db, QStringLiteral("SELECT schema_name FROM information_schema.schemata WHERE schema_name = ?"), {base}).isEmpty();
}

// The rights a MariaDB build needs in a database, learnt without writing:
// each statement names a table that is not there (the database holds
// nothing, or is not there yet), so the server answers that the right is
// denied, or, when it is granted, that there is no such table (a repeated
// column for CREATE). The rights refused, named as the server names them
// ("INSERT"); *motivo gets the first refusal's text.
QStringList DerechosFaltantes(QSqlDatabase& db, const MotorBase& motor, const QString& base, QString* motivo)
{
    const QString prueba = MotorNombres::Identificador(motor, base) + QStringLiteral(".rivi12_instalacion_prueba");
    const struct {
        const char* derecho;
        QString sentencia;
        const char* concedido;   // the server's error when the right is there
    } pruebas[] = {
        {"CREATE", QStringLiteral("CREATE TABLE ") + prueba + QStringLiteral(" (x INT, x INT)"), "1060"},
        {"INSERT", QStringLiteral("INSERT INTO ") + prueba + QStringLiteral(" (x) VALUES (1)"), "1146"},
        {"SELECT", QStringLiteral("SELECT x FROM ") + prueba, "1146"},
        {"UPDATE", QStringLiteral("UPDATE ") + prueba + QStringLiteral(" SET x = 2"), "1146"},
        {"DELETE", QStringLiteral("DELETE FROM ") + prueba, "1146"},
        {"ALTER", QStringLiteral("ALTER TABLE ") + prueba + QStringLiteral(" ADD COLUMN y INT"), "1146"},
        {"INDEX", QStringLiteral("CREATE INDEX rivi12_instalacion_prueba_x ON ") + prueba + QStringLiteral(" (x)"), "1146"},
        {"DROP", QStringLiteral("DROP TABLE ") + prueba, "1051"},
    };
    static const QRegularExpression negado(QStringLiteral("\\b([A-Z]+) command denied"));
    Consulta q(db);
    QStringList faltan;
    for (const auto& p : pruebas) {
        if (q.exec(p.sentencia) || q.lastError().nativeErrorCode() == QLatin1String(p.concedido)) continue;
        const auto m = negado.match(q.lastError().text());
        const QString cual = m.hasMatch() ? m.captured(1) : QLatin1String(p.derecho);
        if (!faltan.contains(cual)) faltan << cual;
        if (motivo && motivo->isEmpty()) *motivo = q.lastError().text();
    }
    // none granted: all of them
    if (faltan.size() == qsizetype(std::size(pruebas))) return {QStringLiteral("ALL")};
    return faltan;
}

// Why the settings file would give back another text than valor, as the
// program reads it (Windows-1252, one line, blanks trimmed, a pair of
// enclosing quotes dropped): it would name another database or user. Empty
// when it keeps it.
QString NoCabeEnAjustes(const QString& valor)
{
    if (Ansi::Decodificar(Ansi::Codificar(valor)) != valor)
        return QStringLiteral("tiene caracteres que Kel2Base.ini (Windows-1252) no puede escribir");
    if (valor.contains(QLatin1Char('\r')) || valor.contains(QLatin1Char('\n'))) return QStringLiteral("tiene un salto de línea");
    const auto blanco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    if (!valor.isEmpty() && (blanco(valor.front()) || blanco(valor.back())))
        return QStringLiteral("empieza o termina en un espacio, que Kel2Base.ini no guarda");
    if (valor.size() >= 2 && (valor.front() == QLatin1Char('"') || valor.front() == QLatin1Char('\'')) && valor.back() == valor.front())
        return QStringLiteral("va entre comillas, que Kel2Base.ini quita");
    return {};
}

// A name of the server that the engine cannot hold, or that the program
// cannot take as its external database's prefix: the reason, in one line;
// empty when every name serves.
QString NombresImposibles(const MotorBase& motor, const Opciones& o)
{
    const bool postgres = EsPostgres(o);
    const QString terc = NombreTerceros(o);
    QStringList nombres = {o.BaseServidor};
    // on PostgreSQL the external database is a schema of a fixed name
    if (!postgres && !terc.isEmpty()) nombres << terc;
    for (const QString& n : nombres) {
        const QString porque = MotorNombres::Imposible(motor, n);
        if (!porque.isEmpty())
            return QStringLiteral("El nombre de base \"") + n + QStringLiteral("\"") + (n == terc ? QStringLiteral(" (la base externa)") : QString())
                   + QStringLiteral(" no sirve en ") + (postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("MariaDB")) + QStringLiteral(": ")
                   + porque + QLatin1Char('.');
    }
    for (const auto& [que, nombre] : {std::pair{QStringLiteral("El nombre de base"), o.BaseServidor},
                                      std::pair{QStringLiteral("El usuario"), o.UsuarioServidor}}) {
        const QString porque = NoCabeEnAjustes(nombre);
        if (!porque.isEmpty())
            return que + QStringLiteral(" \"") + nombre + QStringLiteral("\" no puede ir en Kel2Base.ini: ") + porque + QLatin1Char('.');
    }
    // One database, so one name: no dots, as the file engine's prefix.
    if (!postgres && !terc.isEmpty() && !ConstantesInicio::PrefijoTercerosValido(terc, true))
        return QStringLiteral("La base externa de la empresa, ") + terc
               + QStringLiteral(", es el prefijo de sus tablas en las sentencias del programa ([TERCEROS] de Kel2Base.ini), que sólo toma "
                                "las letras a-z y A-Z (sin acentos ni ñ), los números y \"_\", sin empezar con un número: elija una base "
                                "con un nombre así.");
    return {};
}


// The account as an administrator's client writes it in a GRANT: a quoted
// text in which a backslash escapes.
QString CuentaMysql(QSqlDatabase& db, const QString& usuario)
{
    const QString cuenta = Valor(db, QStringLiteral("SELECT CURRENT_USER()"));
    const int arroba = cuenta.lastIndexOf(QLatin1Char('@'));
    const auto texto = [](QString t) {
        return QLatin1Char('\'') + t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    return arroba < 0 ? texto(usuario) : texto(cuenta.left(arroba)) + QLatin1Char('@') + texto(cuenta.mid(arroba + 1));
}

// A GRANT's database is a pattern in which a backslash escapes the next
// character: doubled, it is itself.
QString BaseEnGrant(const MotorBase& motor, const QString& base)
{
    return MotorNombres::Identificador(motor, QString(base).replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
}

// Before anything is written, the server company's checks: the database is
// empty and the user may build in it, and so is the external one. Nothing
// is written here. False with one line naming what to grant or drop.
bool ControlarServidor(QSqlDatabase& db, const MotorBase& motor, const Opciones& o, QString* error)
{
    const bool postgres = EsPostgres(o);
    const QString terc = NombreTerceros(o);
    const auto id = [&](const QString& nombre) { return MotorNombres::Identificador(motor, nombre); };
    auto falla = [&](const QString& texto) {
        if (error) *error = texto + QString::fromUtf8(kNadaEscrito);
        return false;
    };
    if (postgres) {
        Consulta q(db);
        // Any relation a script's CREATE could meet, not only tables: a
        // sequence or view of someone else's counts too.
        if (!q.exec(QStringLiteral("SELECT CASE c.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'S' THEN 'SEQUENCE' "
                                   "WHEN 'f' THEN 'FOREIGN TABLE' ELSE 'TABLE' END || ' ' || n.nspname || '.' || c.relname "
                                   "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f') AND n.nspname <> 'information_schema' "
                                   "AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1 LIMIT 4")))
            return falla(QStringLiteral("No se pueden leer los objetos de la base ") + o.BaseServidor + QStringLiteral(": ")
                         + Causa(db, q.lastError()) + QLatin1Char('.'));
        QStringList objetos;
        while (q.next()) objetos << q.value(0).toString();
        if (!objetos.isEmpty())
            return falla(QStringLiteral("La base ") + o.BaseServidor + QStringLiteral(" del servidor ya tiene tablas u otros objetos (")
                         + QStringList(objetos.mid(0, 3)).join(QStringLiteral(", ")) + (objetos.size() > 3 ? QStringLiteral(", ...") : QString())
                         + QStringLiteral("): la empresa se crea en una base vacía")
                         + (EmpresaPostgres(db, o) ? EmpresaEnLaBase(o.BaseServidor) : QStringLiteral(" (bórrela y créela de nuevo).")));
        if (!q.exec(QStringLiteral("SELECT has_database_privilege(current_database(), 'CREATE'), "
                                   "has_schema_privilege('public', 'CREATE'), pg_get_userbyid(datdba), current_user "
                                   "FROM pg_database WHERE datname = current_database()"))
            || !q.next())
            return falla(QStringLiteral("No se pueden leer los permisos de la base ") + o.BaseServidor + QStringLiteral(": ")
                         + Causa(db, q.lastError()) + QLatin1Char('.'));
        if (!q.value(0).toBool() || !q.value(1).toBool())
            return falla(QStringLiteral("La base ") + o.BaseServidor + QStringLiteral(" es de ") + q.value(2).toString()
                         + QStringLiteral(": debe pertenecer al usuario ") + q.value(3).toString()
                         + QStringLiteral(" (como administrador: ALTER DATABASE ") + id(o.BaseServidor) + QStringLiteral(" OWNER TO ")
                         + id(q.value(3).toString()) + QStringLiteral(")."));
        if (!terc.isEmpty()
            && !Valor(db, QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = ?"), {terc}).isEmpty())
            return falla(QStringLiteral("La base ") + o.BaseServidor + QStringLiteral(" ya tiene el esquema ") + terc
                         + QStringLiteral(" de la base externa: bórrelo (DROP SCHEMA ") + id(terc) + QStringLiteral(" CASCADE)."));
        return true;
    }
    // MariaDB: the databases must hold nothing, views, routines, triggers
    // and events included: the company's tables take their names there.
    QStringList bases = {o.BaseServidor};
    if (!terc.isEmpty()) bases << terc;
    QStringList llenas, vaciar;
    const QSet<QString> tablas = TablasEmpresa(o);
    bool empresa = false;
    for (const QString& base : std::as_const(bases)) {
        if (base == terc && !ExisteBaseMysql(db, terc)) continue;
        QStringList objetos;
        QString motivo;
        if (!ObjetosMysql(db, base, objetos, &motivo))
            return falla(QStringLiteral("No se pueden leer los objetos de la base ") + base + QStringLiteral(": ") + motivo.simplified());
        // a company's table, or a run's being made (or cut): never advice that would drop them
        for (const QString& x : std::as_const(objetos))
            if (x.startsWith(QLatin1String("TABLE ")) && (tablas.contains(x.mid(6).toLower()) || x.mid(6).startsWith(kObraMysql))) empresa = true;
        if (objetos.isEmpty()) continue;
        llenas << base + QStringLiteral(" (") + QStringList(objetos.mid(0, 3)).join(QStringLiteral(", "))
                      + (objetos.size() > 3 ? QStringLiteral(", ...") : QString()) + QLatin1Char(')');
        vaciar << QStringLiteral("DROP DATABASE ") + id(base)
                      + (base == o.BaseServidor ? QStringLiteral("; CREATE DATABASE ") + id(base) : QString());
    }
    // both at once: one refusal names every database to empty
    if (!llenas.isEmpty())
        return falla((llenas.size() > 1 ? QStringLiteral("Las bases ") : QStringLiteral("La base ")) + llenas.join(QStringLiteral(" y "))
                     + (llenas.size() > 1 ? QStringLiteral(" del servidor no están vacías") : QStringLiteral(" del servidor no está vacía"))
                     + QStringLiteral(": la empresa se crea en bases vacías")
                     + (empresa ? EmpresaEnLaBase(o.BaseServidor)
                                : QStringLiteral(" (como administrador: ") + vaciar.join(QStringLiteral("; ")) + QStringLiteral(").")));
    // Every right the scripts and the rename use, in both databases, learnt
    // before the company is written.
    for (const QString& base : std::as_const(bases)) {
        QString motivo;
        const QStringList faltan = DerechosFaltantes(db, motor, base, &motivo);
        if (faltan.isEmpty()) continue;
        return falla(QStringLiteral("El usuario ") + o.UsuarioServidor + QStringLiteral(" no tiene en ") + base
                     + QStringLiteral(" los permisos que la empresa necesita (") + motivo + QStringLiteral(") (como administrador: GRANT ")
                     + faltan.join(QStringLiteral(", ")) + QStringLiteral(" ON ") + BaseEnGrant(motor, base) + QStringLiteral(".* TO ")
                     + CuentaMysql(db, o.UsuarioServidor) + QStringLiteral(")."));
    }
    return true;
}

// The external database of a server company: its scripts run in a schema
// of the company's database (PostgreSQL), or beside the company's tables
// under the run's names (MariaDB: the rename takes them to their database).
bool CrearTerceros(QSqlDatabase& db, const MotorBase& motor, const Opciones& o, QString* error, const EsquemaSql::AntesDeCrear& antes)
{
    Consulta q(db);
    const QString nombre = NombreTerceros(o), id = MotorNombres::Identificador(motor, nombre);
    const bool postgres = EsPostgres(o);
    const auto falla = [&] {
        if (error) *error = QStringLiteral("No se puede crear la base externa ") + nombre + QStringLiteral(": ") + Causa(db, q.lastError());
        return false;
    };
    if (postgres && (!q.exec(QStringLiteral("CREATE SCHEMA ") + id) || !q.exec(QStringLiteral("SET search_path TO ") + id))) return falla();
    bool ok = EsquemaSql::EjecutarCarpeta(db, o.CarpetaEsquemaTerceros, error, nullptr, antes, PuertaScripts(db));
    for (const QString& s : o.ScriptsTerceros)
        if (ok) ok = EsquemaSql::EjecutarArchivo(db, s, error, nullptr, antes, PuertaScripts(db));
    if (postgres && !q.exec(QStringLiteral("SET search_path TO public")) && ok) {
        if (error) *error = Causa(db, q.lastError());
        ok = false;
    }
    return ok;
}

} // namespace

// The company's scripts on an open database; *creados gets what they made.
bool EjecutarScripts(QSqlDatabase& db, const Opciones& o, QString* error, QStringList* creados,
                     const EsquemaSql::AntesDeCrear& antes)
{
    bool ok = o.CarpetaEsquema.isEmpty() || EsquemaSql::EjecutarCarpeta(db, o.CarpetaEsquema, error, creados, antes, PuertaScripts(db));
    for (const QString& s : o.ScriptsDatos)
        if (ok) ok = EsquemaSql::EjecutarArchivo(db, s, error, creados, antes, PuertaScripts(db));
    return ok;
}

namespace {

// A field of a record's line: percent-encoded, so no name breaks its line.
QString Campo(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }
QString DeCampo(const QString& v) { return QUrl::fromPercentEncoding(v.toLatin1()); }

// The fields of a record's line after its kind, decoded.
QStringList Campos(const QStringList& linea)
{
    QStringList c;
    for (qsizetype i = 1; i < linea.size(); ++i) c << DeCampo(linea[i]);
    return c;
}

// A run's prefix as this program makes it, and no other text: it goes into statements.
bool PrefijoValido(const QString& p)
{
    static const QRegularExpression re(QStringLiteral("^r12o[0-9a-f]{8}$"));
    return re.match(p).hasMatch();
}

// The lock a MariaDB run's build holds on its link while it lives.
QString CerrojoMysql(const QString& prefijo) { return QStringLiteral("rivi12-obra-") + prefijo; }

// A link of its own to the server that fields name (kind, host, port,
// user, ...), through the door, for the length of cuerpo.
template <typename Cuerpo>
void EnEnlacePropio(const QString& driver, const QStringList& campos, const QString& clave, const QString& base, Cuerpo&& cuerpo)
{
    const QString conexion = QStringLiteral("instalacion_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, conexion);
        PuertaEnlace puerta(db);
        db.setHostName(campos.value(1));
        if (!campos.value(2).isEmpty()) db.setPort(campos.value(2).toInt());
        db.setUserName(campos.value(3));
        db.setPassword(clave);
        if (!base.isEmpty()) db.setDatabaseName(base);
        cuerpo(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
}

// A MariaDB link of its own that opens no database (each statement names
// its own, and one an administrator dropped is still asked): cuerpo runs
// once it is open; *causa says why it did not open.
template <typename Cuerpo>
void EnMysql(const QStringList& campos, const QString& clave, QString* causa, Cuerpo&& cuerpo)
{
    EnEnlacePropio(QStringLiteral("QMYSQL"), campos, clave, QString(), [&](QSqlDatabase& db) {
        if (!Abrir(db)) {
            *causa = Causa(db, db.lastError());
            return;
        }
        cuerpo(db);
    });
}

// A refused login's text as the user reads it: the SQL state after the
// severity and the server's place in its code tell the user nothing.
QString SinEstado(QString texto)
{
    static const QRegularExpression estado(QStringLiteral("((?:^|:\\s)[^:\\s]+:\\s+)[0-9A-Z]{5}:\\s"), QRegularExpression::MultilineOption);
    static const QRegularExpression lugar(QStringLiteral("^LOCATION:.*$"), QRegularExpression::MultilineOption);
    texto.replace(estado, QStringLiteral("\\1"));
    return texto.remove(lugar).simplified();
}

// A few names of a list and how many more: a line never lists them all.
QString Algunos(const QStringList& nombres)
{
    constexpr qsizetype kNombrados = 3;
    QString t = QStringList(nombres.mid(0, kNombrados)).join(QStringLiteral(", "));
    if (nombres.size() > kNombrados) t += QStringLiteral(" y %1 más").arg(nombres.size() - kNombrados);
    return t;
}

// MariaDB's own word that a table, or its database, is not there.
bool NoHayTabla(const QSqlError& e) { return e.nativeErrorCode() == QLatin1String("1146"); }
bool NoHayBase(const QSqlError& e) { return e.nativeErrorCode() == QLatin1String("1049"); }

// Whether base.tabla is there, asked by its name: only the server's word
// counts (an empty catalogue may be rights taken away). False with *e set
// when it is not, or could not be told.
bool HayTabla(QSqlDatabase& db, const QString& base, const QString& tabla, QSqlError* e)
{
    Consulta q(db);
    if (q.exec(QStringLiteral("SELECT 1 FROM ") + MotorNombres::Identificador(MotorMysql(), base) + QLatin1Char('.')
               + MotorNombres::Identificador(MotorMysql(), tabla) + QStringLiteral(" LIMIT 0")))
        return true;
    *e = q.lastError();
    return false;
}

// MariaDB's refusals of a right: on a database, on a table, on a command.
bool Denegado(const QSqlError& e)
{
    const QString c = e.nativeErrorCode();
    return c == QLatin1String("1044") || c == QLatin1String("1142") || c == QLatin1String("1143") || c == QLatin1String("1227");
}

// What the account lacks on a database, as the line says it.
QString SinDerechos(QSqlDatabase& db, const QString& usuario, const QString& base, const QString& causa)
{
    return QStringLiteral("El servidor no le permite a ") + usuario + QStringLiteral(" en la base ") + base
           + QStringLiteral(" lo que la creación necesita (") + causa + QStringLiteral("): nada se tocó. Como administrador: GRANT ALL ON ") + BaseEnGrant(MotorMysql(), base) + QStringLiteral(".* TO ")
           + CuentaMysql(db, usuario) + QStringLiteral("; después, la próxima corrida termina.");
}

// MariaDB's one step: every table of the run to its place, in one RENAME
// TABLE (the external database made first when it is not there, which
// alone shows nothing to any entry). *perdida when the answer was lost.
bool RenombrarMysql(QSqlDatabase& db, const QString& base, const QString& terc, const QList<QPair<QString, QString>>& tablas, QString* causa,
                    bool* perdida, QString* sinDerechos)
{
    const auto id = [](const QString& n) { return MotorNombres::Identificador(MotorMysql(), n); };
    Consulta q(db);
    // the external database made only when it is not there, and dropped
    // again, empty, when the rename does not take place
    bool creada = false;
    if (!terc.isEmpty() && !q.exec(QStringLiteral("SHOW TABLES FROM ") + id(terc) + QStringLiteral(" LIKE ''"))) {
        if (!NoHayBase(q.lastError())
            || !q.exec(QStringLiteral("CREATE DATABASE ") + id(terc) + QStringLiteral(" CHARACTER SET utf8mb4"))) {
            *perdida = SinRespuesta(db, q.lastError());
            *causa = Causa(db, q.lastError());
            if (Denegado(q.lastError())) *sinDerechos = terc;
            return false;
        }
        creada = true;
    }
    QStringList pares;
    for (const auto& [obra, destino] : tablas)
        pares << id(base) + QLatin1Char('.') + id(obra) + QStringLiteral(" TO ") + id(destino.section(QLatin1Char('\t'), 0, 0)) + QLatin1Char('.')
                     + id(destino.section(QLatin1Char('\t'), 1));
    Paso("renombrando");
    if (q.exec(QStringLiteral("RENAME TABLE ") + pares.join(QStringLiteral(", ")))) return true;
    const QSqlError e = q.lastError();
    *perdida = SinRespuesta(db, e);
    *causa = Causa(db, e);
    // the database the refusal names ("... for table `base`.`name`")
    if (Denegado(e)) {
        static const QRegularExpression tabla(QStringLiteral("for table `((?:[^`]|``)*)`\\."));
        const auto m = tabla.match(e.text());
        *sinDerechos = m.hasMatch() ? m.captured(1).replace(QStringLiteral("``"), QStringLiteral("`")) : base;
    }
    if (creada && !*perdida) q.exec(QStringLiteral("DROP DATABASE ") + id(terc));
    return false;
}

EnServidor ResolverPostgres(const QStringList& c, const QString& clave, QString* motivo)
{
    EnServidor r = EnServidor::NoSe;
    QString causa, estadoRechazo;
    EnEnlacePropio(QStringLiteral("QPSQL"), c, clave, c.value(4), [&](QSqlDatabase& db) {
        // the one login keeps the state of a refusal
        IngresoServidor::GuardarEstadoDelRechazo();
        if (!Abrir(db) || !db.isOpen()) {
            if (db.isOpenError() && !SenalRecibida() && !CortadoEn(db)) estadoRechazo = QString::fromLatin1(IngresoServidor::EstadoDelRechazo());
            causa = SinEstado(Causa(db, db.lastError()));
            return;
        }
        bool numero = false;
        const qulonglong xid = c.value(5).toULongLong(&numero);
        if (!numero) {
            causa = QStringLiteral("el registro no nombra su transacción");
            return;
        }
        // a transaction whose client died is ended by the server in a
        // moment: one still running is waited for briefly
        Consulta q(db);
        for (int vez = 0;; ++vez) {
            if (!q.exec(QStringLiteral("SELECT txid_status(%1)").arg(xid)) || !q.next()) {
                // an id this server has not reached: it never ran the run's
                // transaction (the server was made anew since)
                if (q.lastError().nativeErrorCode() == QLatin1String("22023") && !CortadoEn(db)) r = EnServidor::Nula;
                else causa = Causa(db, q.lastError());
                return;
            }
            if (q.value(0).isNull()) {
                causa = QStringLiteral("la transacción es tan antigua que el servidor ya no sabe cómo terminó");
                return;
            }
            const QString estado = q.value(0).toString();
            if (estado == QLatin1String("committed")) r = EnServidor::Puesta;
            else if (estado == QLatin1String("aborted")) r = EnServidor::Nula;
            else if (vez < 100 && !SenalRecibida()) {
                QThread::msleep(50);
                continue;
            } else causa = QStringLiteral("la transacción sigue abierta");
            return;
        }
    });
    // the server's own word that the database is not there
    if (estadoRechazo == QLatin1String("3D000")) return EnServidor::Nula;
    if (r != EnServidor::NoSe) return r;
    if (motivo)
        *motivo = QStringLiteral("No se pudo saber si la base ") + c.value(4) + QStringLiteral(" guardó la empresa (") + causa + QStringLiteral("): nada se tocó; ")
                  + (!estadoRechazo.isEmpty() ? QStringLiteral("cuando el servidor deje entrar a ") + c.value(3) + QStringLiteral(" en ") + c.value(4)
                                                    + QStringLiteral(" con la contraseña de RIVI12_DEMO_PASSWORD, la próxima corrida lo averigua.")
                                              : QStringLiteral("cuando el servidor responda, con RIVI12_DEMO_PASSWORD, la próxima corrida lo averigua de nuevo."));
    return EnServidor::NoSe;
}

EnServidor ResolverMysql(const QList<QStringList>& lineas, const QStringList& c, const QString& clave, QString* motivo)
{
    const QString base = c.value(4), terc = c.value(6);
    // only the run's own tables, and only into its two databases: a record
    // edited by hand renames nothing else
    QList<QPair<QString, QString>> tablas;
    for (const QStringList& l : lineas) {
        if (l.value(0) != QLatin1String("tabla")) continue;
        const QString obra = DeCampo(l.value(1)), destino = DeCampo(l.value(2)), nombre = DeCampo(l.value(3));
        const bool deTerc = obra.startsWith(c.value(5) + QStringLiteral("t_"));
        if (l.size() != 4 || nombre.isEmpty() || (!deTerc && !obra.startsWith(c.value(5) + QLatin1Char('_')))
            || destino != (deTerc ? terc : base) || destino.isEmpty()) {
            if (motivo) *motivo = QStringLiteral("El registro nombra una tabla que no es de su creación (") + obra + QStringLiteral("): nada se tocó.");
            return EnServidor::NoSe;
        }
        tablas.append({obra, destino + QLatin1Char('\t') + nombre});
    }
    EnServidor r = EnServidor::NoSe;
    QString causa, linea;
    EnMysql(c, clave, &causa, [&](QSqlDatabase& db) {
        // each of the run's tables asked by its name
        QStringList faltan;
        for (const auto& t : std::as_const(tablas)) {
            QSqlError e;
            if (HayTabla(db, base, t.first, &e)) continue;
            if (NoHayTabla(e)) faltan << t.first;
            else if (NoHayBase(e)) {
                r = EnServidor::Nula;
                return;
            } else {
                causa = Causa(db, e);
                if (Denegado(e)) linea = SinDerechos(db, c.value(3), base, causa);
                return;
            }
        }
        // none of the run's left: the step was done (by the run or an
        // earlier start) when the company's tables are there; with none of
        // those either, someone removed the run's, and nothing was put
        if (faltan.size() == tablas.size()) {
            for (const auto& t : std::as_const(tablas)) {
                const QString destino = t.second.section(QLatin1Char('\t'), 0, 0);
                QSqlError e;
                if (HayTabla(db, destino, t.second.section(QLatin1Char('\t'), 1), &e)) {
                    r = EnServidor::Puesta;
                    return;
                }
                if (!NoHayTabla(e) && !NoHayBase(e)) {
                    causa = Causa(db, e);
                    if (Denegado(e)) linea = SinDerechos(db, c.value(3), destino, causa);
                    return;
                }
            }
            linea = QStringLiteral("Las tablas que esa creación hizo aparte en la base ") + base
                    + QStringLiteral(" ya no están allí, ni con sus nombres de la empresa: alguien las quitó antes de que se pusieran en su lugar. "
                                     "Nada se tocó y su registro queda; para dejar la empresa que había, quite ese registro (y el de la carpeta de "
                                     "la empresa, si lo hay) y haga la empresa de nuevo.");
            return;
        }
        if (!faltan.isEmpty()) {
            causa = QStringLiteral("faltan tablas que la creación hizo aparte: ") + Algunos(faltan);
            return;
        }
        bool perdida = false;
        QString sinDerechos;
        if (RenombrarMysql(db, base, terc, tablas, &causa, &perdida, &sinDerechos)) r = EnServidor::Puesta;
        else if (!sinDerechos.isEmpty()) linea = SinDerechos(db, c.value(3), sinDerechos, causa);
        // sent and never answered: done or not, only the server knows
        else if (perdida)
            linea = QStringLiteral("El paso que pone la empresa en su lugar en la base ") + base + QStringLiteral(" se envió al servidor, que no llegó a responder (")
                    + causa + QStringLiteral("): con RIVI12_DEMO_PASSWORD, la próxima corrida pregunta si se hizo y termina.");
    });
    if (r != EnServidor::NoSe) return r;
    if (motivo)
        *motivo = !linea.isEmpty() ? linea
                                   : QStringLiteral("No se pudo poner en su lugar la empresa que quedó aparte en la base ") + base + QStringLiteral(" (")
                                         + causa + QStringLiteral("): nada se tocó; con RIVI12_DEMO_PASSWORD, la próxima corrida lo intenta de nuevo.");
    return EnServidor::NoSe;
}

} // namespace

ObraServidor::ObraServidor(const Opciones& o, const QString& corrida)
    : o_(o), postgres_(EsPostgres(o)),
      motor_(MotorBase::Para(postgres_ ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"))),
      conexion_(QStringLiteral("instalacion_") + QUuid::createUuid().toString(QUuid::Id128)),
      prefijo_(QString(kObraMysql) + corrida.left(8).toLower())
{
}

ObraServidor::~ObraServidor()
{
    if (QSqlDatabase::contains(conexion_)) {
        QSqlDatabase::database(conexion_, false).close();
        QSqlDatabase::removeDatabase(conexion_);
    }
}

bool ObraServidor::Construir(QString* error, QString* version, const std::function<bool(const QStringList&, QString*)>& anotar)
{
    // everything checked before anything is written, the names first
    const QString nombres = NombresImposibles(*motor_, o_);
    if (!nombres.isEmpty()) {
        if (error) *error = nombres + QString::fromUtf8(kNadaEscrito);
        return false;
    }
    if (!postgres_ && !PrefijoValido(prefijo_)) {
        if (error) *error = QStringLiteral("La creación no tiene un nombre de corrida que sirva.") + QString::fromUtf8(kNadaEscrito);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(motor_->Driver(), conexion_);
    puerta_.emplace(db);
    db.setHostName(o_.Servidor);
    if (!o_.Puerto.isEmpty()) db.setPort(o_.Puerto.toInt());
    db.setUserName(o_.UsuarioServidor);
    db.setPassword(o_.ClaveServidor);
    db.setDatabaseName(o_.BaseServidor);
    if (!Abrir(db)) {
        // the door's own cut (a fired bound, a signal) named as such, never the driver's text
        if (error) *error = QStringLiteral("No se puede abrir la base: ") + Causa(db, db.lastError());
        return false;
    }
    if (postgres_) PostgresDirecto::AvisosComoLineas(PostgresDirecto::Conexion(db));
    if (!ControlarServidor(db, *motor_, o_, error)) return false;
    const QString terc = NombreTerceros(o_);
    const QStringList servidor = {QStringLiteral("servidor"), Campo(o_.Motor), Campo(o_.Servidor), Campo(o_.Puerto), Campo(o_.UsuarioServidor),
                                  Campo(o_.BaseServidor)};
    if (!postgres_) {
        // The run's lock, held by this link while the build lives: a later
        // start removes the run's tables only once it is free, so nothing
        // the build sent comes after.
        Consulta q(db);
        if (!q.prepare(QStringLiteral("SELECT GET_LOCK(?, 0)")) || (q.addBindValue(CerrojoMysql(prefijo_)), !q.exec()) || !q.next()
            || q.value(0).toInt() != 1) {
            if (error) *error = QStringLiteral("No se puede tomar el cerrojo de la creación en el servidor: ") + Causa(db, q.lastError()) + QLatin1Char('.')
                                + QString::fromUtf8(kNadaEscrito);
            return false;
        }
        // a build cut off from the server (a partition it never learns of)
        // keeps its session, and the run's lock, only this long
        const qint64 silencio = std::max<qint64>(1, BloqueoNombrado::SilencioMs / 1000);
        if (!q.exec(QStringLiteral("SET SESSION wait_timeout = %1, net_read_timeout = %1, net_write_timeout = %1").arg(silencio))) {
            if (error) *error = QStringLiteral("No se puede preparar la sesión en el servidor: ") + Causa(db, q.lastError()) + QLatin1Char('.')
                                + QString::fromUtf8(kNadaEscrito);
            return false;
        }
        if (!anotar({QStringList(servidor + QStringList{prefijo_}).join(QLatin1Char('\t'))}, error)) return false;
    }
    controlada_ = true;
    if (version && postgres_) {
        Consulta q(db);
        if (q.exec(QStringLiteral("SHOW server_version_num")) && q.next()) *version = QString::number(q.value(0).toInt() / 10000);
    }
    if (postgres_ && !PorPuerta(db, [&] { return db.transaction(); })) {
        if (error) *error = QStringLiteral("No se puede empezar la transacción en la base ") + o_.BaseServidor + QStringLiteral(": ") + Causa(db, db.lastError());
        return false;
    }
    // MariaDB: every table under the run's name, in the company's database
    static const QRegularExpression crearTabla(QStringLiteral(R"(^\s*CREATE\s+TABLE\b)"), QRegularExpression::CaseInsensitiveOption);
    const auto aparte = [this, &terc](bool deTerc) -> EsquemaSql::AntesDeCrear {
        if (postgres_) return {};
        return [this, &terc, deTerc](QString& s, QString* e) {
            QString final;
            if (!EsquemaSql::ConOtroNombre(s, [&](const QString& n) {
                    final = n;
                    return prefijo_ + (deTerc ? QStringLiteral("t_") : QStringLiteral("_")) + n;
                })) {
                if (e) *e = QStringLiteral("La creación no sabe hacer aparte la sentencia \"") + s.trimmed().section(QLatin1Char('\n'), 0, 0) + QLatin1Char('"');
                return false;
            }
            if (crearTabla.match(s).hasMatch())
                tablas_.append({prefijo_ + (deTerc ? QStringLiteral("t_") : QStringLiteral("_")) + final,
                                (deTerc ? terc : o_.BaseServidor) + QLatin1Char('\t') + final});
            return true;
        };
    };
    if (!EjecutarScripts(db, o_, error, nullptr, aparte(false)) || (!terc.isEmpty() && !CrearTerceros(db, *motor_, o_, error, aparte(true))))
        return false;
    if (postgres_) {
        Consulta q(db);
        if (!q.exec(QStringLiteral("SELECT txid_current()")) || !q.next()) {
            if (error) *error = QStringLiteral("No se puede leer la transacción en la base ") + o_.BaseServidor + QStringLiteral(": ") + Causa(db, q.lastError());
            return false;
        }
        lineas_ = {QStringList(servidor + QStringList{q.value(0).toString()}).join(QLatin1Char('\t'))};
        return true;
    }
    lineas_ = {QStringList(servidor + QStringList{prefijo_, Campo(terc)}).join(QLatin1Char('\t'))};
    for (const auto& [obra, destino] : std::as_const(tablas_))
        lineas_ << QStringLiteral("tabla\t") + Campo(obra) + QLatin1Char('\t') + Campo(destino.section(QLatin1Char('\t'), 0, 0)) + QLatin1Char('\t')
                       + Campo(destino.section(QLatin1Char('\t'), 1));
    return true;
}

bool ObraServidor::Poner(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(conexion_, false);
    const auto falla = [&](const QString& causa) {
        if (error) *error = QStringLiteral("No se puede poner la empresa en la base ") + o_.BaseServidor + causa;
        return false;
    };
    Paso("confirmando");
    // a signal before the step is sent stops the build: nothing was put
    if (SenalRecibida()) return falla(QStringLiteral(": ") + Interrupcion());
    if (!postgres_) {
        QString causa, sinDerechos;
        if (RenombrarMysql(db, o_.BaseServidor, NombreTerceros(o_), tablas_, &causa, &dudosa_, &sinDerechos)) return true;
        dudosa_ = dudosa_ || (puerta_ && puerta_->Cortada());
        return falla(dudosa_ ? QString() : QStringLiteral(": ") + causa);
    }
    if (PorPuerta(db, [&] { return db.commit(); })) return true;
    // The driver's text (libpq's lines, "()" for a state a lost link never
    // sent) goes to the log; the line says what the user needs.
    const QSqlError e = db.lastError();
    qWarning("QPSQL: %s", qUtf8Printable(e.text()));
    const std::vector<ErrorMotor> errores = motor_->Errores(e);
    dudosa_ = motor_->ConexionPerdida(errores, db) || (puerta_ && puerta_->Cortada());
    const QString descripcion = errores.empty() ? QString() : errores.front().descripcion.simplified();
    return falla(dudosa_ ? QString() : QStringLiteral(": ") + (descripcion.isEmpty() ? Causa(db, e) : descripcion));
}

void ObraServidor::Soltar()
{
    if (!QSqlDatabase::contains(conexion_)) return;
    QSqlDatabase db = QSqlDatabase::database(conexion_, false);
    // a transaction never committed ends at once on a link that still
    // answers; one cut or lost ends with it on the server
    if (postgres_ && controlada_ && !dudosa_ && db.isOpen() && !(puerta_ && puerta_->Cortada())) PorPuerta(db, [&] { return db.rollback(); });
    db.close();
}

EnServidor ResolverServidor(const QList<QStringList>& lineas, const QString& clave, QString* motivo)
{
    for (const QStringList& l : lineas) {
        if (l.value(0) != QLatin1String("servidor")) continue;
        const QStringList c = Campos(l);
        if (c.value(0) == QLatin1String("POSTGRESQL")) return ResolverPostgres(c, clave, motivo);
        if (c.value(0) == QLatin1String("MYSQL") && PrefijoValido(c.value(5))) return ResolverMysql(lineas, c, clave, motivo);
        break;
    }
    if (motivo) *motivo = QStringLiteral("El registro nombra un servidor que esta versión no sabe leer: nada se tocó.");
    return EnServidor::NoSe;
}

bool QuitarDelServidor(const QStringList& nota, const QString& clave, QString* motivo)
{
    const QStringList c = nota.isEmpty() ? QStringList() : Campos(nota.first().split(QLatin1Char('\t')));
    if (c.value(0) != QLatin1String("MYSQL") || !PrefijoValido(c.value(5))) {
        if (motivo) *motivo = QStringLiteral("su nota del servidor no se puede leer");
        return false;
    }
    const QString base = c.value(4), prefijo = c.value(5);
    bool hecho = false;
    QString causa, linea;
    EnMysql(c, clave, &causa, [&](QSqlDatabase& db) {
        const auto id = [](const QString& n) { return MotorNombres::Identificador(MotorMysql(), n); };
        // the run's build holds its lock while its session lives: once it is had, nothing of the run comes after
        Consulta q(db);
        if (!q.prepare(QStringLiteral("SELECT GET_LOCK(?, 10)")) || (q.addBindValue(CerrojoMysql(prefijo)), !q.exec()) || !q.next()) {
            causa = Causa(db, q.lastError());
            return;
        }
        if (q.value(0).toInt() != 1) {
            Consulta h(db);
            const QString sesion = h.prepare(QStringLiteral("SELECT IS_USED_LOCK(?)")) && (h.addBindValue(CerrojoMysql(prefijo)), h.exec()) && h.next()
                                       ? h.value(0).toString()
                                       : QString();
            causa = QStringLiteral("el servidor guarda todavía la sesión ") + sesion
                    + QStringLiteral(" de esa creación, que tiene su cerrojo; la cierra él solo a más tardar %1 segundos después de su última "
                                     "comunicación, o un administrador con KILL ")
                          .arg(BloqueoNombrado::SilencioMs / 1000)
                    + sesion;
            return;
        }
        // the tables by the run's names, as the server says them (a
        // database the account cannot see is a refusal, never an empty list)
        QStringList tablas;
        if (!q.exec(QStringLiteral("SHOW TABLES FROM ") + id(base) + QStringLiteral(" LIKE '") + prefijo + QStringLiteral("%'"))) {
            if (NoHayBase(q.lastError())) hecho = true;
            else {
                causa = Causa(db, q.lastError());
                if (Denegado(q.lastError())) linea = SinDerechos(db, c.value(3), base, causa);
            }
        } else {
            while (q.next()) tablas << id(base) + QLatin1Char('.') + id(q.value(0).toString());
            if (tablas.isEmpty() || q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + tablas.join(QStringLiteral(", ")))) hecho = true;
            else {
                causa = Causa(db, q.lastError());
                if (Denegado(q.lastError())) linea = SinDerechos(db, c.value(3), base, causa);
                // sent and never answered: done or not, only the server knows
                else if (SinRespuesta(db, q.lastError()))
                    linea = QStringLiteral("El borrado de las tablas que esa creación hizo aparte en la base ") + base
                            + QStringLiteral(" se envió al servidor, que no llegó a responder (") + causa
                            + QStringLiteral("): con RIVI12_DEMO_PASSWORD, la próxima corrida revisa qué quedó y lo quita.");
            }
        }
        Consulta l(db);
        if (l.prepare(QStringLiteral("SELECT RELEASE_LOCK(?)"))) {
            l.addBindValue(CerrojoMysql(prefijo));
            l.exec();
        }
    });
    if (!hecho && motivo)
        *motivo = !linea.isEmpty() ? linea
                                   : QStringLiteral("no se pudo quitar del servidor lo que hizo aparte en la base ") + base + QStringLiteral(" (") + causa
                                         + QStringLiteral("): nada se tocó; con RIVI12_DEMO_PASSWORD, la próxima corrida lo intenta de nuevo.");
    return hecho;
}

QList<QStringList> Partidas(const QStringList& lineas)
{
    QList<QStringList> l;
    for (const QString& x : lineas) l << x.split(QLatin1Char('\t'));
    return l;
}

QString CuentaDeLineas(const QList<QStringList>& lineas)
{
    for (const QStringList& l : lineas) {
        if (l.value(0) != QLatin1String("servidor")) continue;
        const QStringList c = Campos(l);
        return c.value(3) + QStringLiteral(" on ") + c.value(1) + (c.value(2).isEmpty() ? QString() : QLatin1Char(':') + c.value(2));
    }
    return {};
}

} // namespace Instalacion
