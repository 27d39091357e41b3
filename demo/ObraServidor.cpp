#include "ObraServidor.h"
#include "AvisosControladores.h"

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
// The start of the mark a build's objects carry on MariaDB (their comment).
constexpr const char* kMarca = "rivi12-obra ";
// After the mark, in the comment of a MariaDB database whose company was made whole.
constexpr const char* kHecha = " hecha";

// The objects of a MariaDB database, each "KIND NAME", sorted: tables, views,
// sequences, routines, triggers and events. False when they cannot be read.
// A database that holds a company's tables may hold a whole company of
// another folder: the refusal never advises what would drop it.
// A build's mark names no folder: its journal names the mark (cortada, when
// the tables carry the mark of a build that did not end).
QString EmpresaEnLaBase(const QString& base, const QString& cortada = {})
{
    QString t = QStringLiteral("; ") + base
                + QStringLiteral(" tiene las tablas de una empresa, que se perdería si la borra: cree esta en otra base (--base).");
    if (cortada.isEmpty()) return t;
    const QString id = cortada.mid(QLatin1String(kMarca).size());
    return t + QStringLiteral(" Son de una creación que no terminó (marca ") + cortada
           + QStringLiteral("): si se cortó, la deshace el próximo inicio de scripts/demo o scripts/rivi12 en su carpeta, la que tiene un "
                            ".rivi12-demo.diario que nombra esa marca (grep -l ")
           + id + QStringLiteral(" CARPETA/.rivi12-demo.diario).");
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

// A call on a MariaDB link that failed with no answer of the server's (the
// program cut its wait, the link was lost): what it sent may have been done there.
bool SinRespuesta(const QSqlDatabase& db, const QSqlError& e)
{
    if (CortadoEn(db)) return true;
    static const std::unique_ptr<MotorBase> motor = MotorBase::Para(QStringLiteral("QMYSQL"));
    const std::vector<ErrorMotor> errores = motor->Errores(e);
    return errores.empty() || std::any_of(errores.begin(), errores.end(), [](const ErrorMotor& x) { return !motor->RespuestaDelServidor(x); });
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

// The marks of the builds that made what a database holds: on MariaDB the
// database's comment (none when the database is not there: *existe false),
// on PostgreSQL the comments of its tables that carry one. False, with the
// cause in *causa, when they cannot be read.
bool MarcasDeBase(QSqlDatabase& db, bool postgres, const QString& base, QStringList* marcas, bool* existe = nullptr, QString* causa = nullptr)
{
    Consulta q(db);
    const bool preparada = q.prepare(postgres ? QStringLiteral("SELECT description FROM pg_description WHERE classoid = 'pg_class'::regclass "
                                                               "AND objsubid = 0 AND description LIKE ? ORDER BY 1")
                                              : QStringLiteral("SELECT schema_comment FROM information_schema.schemata WHERE schema_name = ?"));
    q.addBindValue(postgres ? QString::fromLatin1(kMarca) + QLatin1Char('%') : base);
    if (!preparada || !q.exec()) {
        if (causa) *causa = Causa(db, q.lastError());
        return false;
    }
    marcas->clear();
    bool hay = false;
    while (q.next()) {
        hay = true;
        *marcas << q.value(0).toString();
    }
    if (existe) *existe = postgres || hay;
    return true;
}

// The mark of a whole company of the run of marca, as its comment reads:
// "MARK N M hecha", N and M the tables the run made in the company's
// database and in the external one; a build of an older program wrote
// "MARK hecha", naming none (both -1). Empty when texto is no such mark.
std::optional<std::pair<int, int>> MarcaEntera(const QString& texto, const QString& marca)
{
    if (marca.isEmpty() || !texto.startsWith(marca + QLatin1Char(' ')) || !texto.endsWith(QLatin1String(kHecha))) return std::nullopt;
    const QString medio = texto.mid(marca.size(), texto.size() - marca.size() - qsizetype(std::strlen(kHecha))).trimmed();
    if (medio.isEmpty()) return std::pair{-1, -1};
    static const QRegularExpression cuentas(QStringLiteral("^(\\d+) (\\d+)$"));
    const auto m = cuentas.match(medio);
    if (!m.hasMatch()) return std::nullopt;
    return std::pair{m.captured(1).toInt(), m.captured(2).toInt()};
}

// What a base holds of the company the run of marca made: whole is the
// run's mark of a whole company and every table that mark names, in each
// part (the company's database, the external one terc). On MariaDB the
// database's comment outlives its tables, so an older mark counts with at
// least one table of the run's there; on PostgreSQL, alone.
struct EmpresaDeLaMarca {
    bool leida = false;   // read whole (else *causa says why)
    bool entera = false;
    QString falta;        // marked whole, some of its tables there and some gone: those gone, by part
};
bool BasesVisibles(QSqlDatabase& db, const QStringList& bases, QString* fallo);

EmpresaDeLaMarca EmpresaDe(QSqlDatabase& db, bool postgres, const QString& base, const QString& terc, const QString& marca, QString* causa)
{
    EmpresaDeLaMarca e;
    // on MariaDB an empty catalogue is no empty base: the account may no longer see it
    if (!postgres && !BasesVisibles(db, {base, terc}, causa)) return e;
    QStringList marcas;
    e.leida = MarcasDeBase(db, postgres, base, &marcas, nullptr, causa);
    std::optional<std::pair<int, int>> hechas;
    QString texto;
    for (const QString& m : std::as_const(marcas))
        if ((hechas = MarcaEntera(m, marca))) {
            texto = m;
            break;
        }
    if (!e.leida) return e;
    // PostgreSQL's run's mark is on its tables only once its commit took
    // effect, with the whole company's: alone, the table carrying that one is gone
    if (!hechas) {
        if (postgres && !marca.isEmpty() && marcas.contains(marca))
            e.falta = QStringLiteral("la que llevaba la marca de la empresa entera, en la base ") + base;
        return e;
    }
    if (postgres && hechas->first < 0) {
        e.entera = true;
        return e;
    }
    // the run's tables carry its mark (PostgreSQL's first one the whole company's), by part
    Consulta q(db);
    const bool preparada = q.prepare(postgres ? QStringLiteral("SELECT n.nspname, COUNT(*) FROM pg_description d JOIN pg_class c ON c.oid = d.objoid "
                                                               "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE d.classoid = 'pg_class'::regclass "
                                                               "AND d.objsubid = 0 AND c.relkind IN ('r', 'p') AND d.description IN (?, ?) "
                                                               "GROUP BY n.nspname")
                                              : QStringLiteral("SELECT table_schema, COUNT(*) FROM information_schema.tables "
                                                               "WHERE table_schema IN (?, ?) AND table_comment = ? GROUP BY table_schema"));
    if (postgres) {
        q.addBindValue(marca);
        q.addBindValue(texto);
    } else {
        q.addBindValue(base);
        q.addBindValue(terc.isEmpty() ? base : terc);
        q.addBindValue(marca);
    }
    e.leida = preparada && q.exec();
    int enBase = 0, enTerc = 0;
    while (e.leida && q.next()) (!terc.isEmpty() && q.value(0).toString() == terc ? enTerc : enBase) += q.value(1).toInt();
    if (!e.leida) {
        if (causa) *causa = Causa(db, q.lastError());
        return e;
    }
    if (hechas->first < 0) {
        e.entera = enBase > 0;
        return e;
    }
    e.entera = enBase >= hechas->first && enTerc >= hechas->second;
    // none of it left is no company of the run's: a base emptied since
    if (e.entera || enBase + enTerc == 0) return e;
    QStringList faltan;
    if (enBase < hechas->first) faltan << QStringLiteral("%1 de %2 en la base ").arg(hechas->first - enBase).arg(hechas->first) + base;
    if (enTerc < hechas->second)
        faltan << QStringLiteral("%1 de %2 en ").arg(hechas->second - enTerc).arg(hechas->second)
                      + (postgres ? QStringLiteral("el esquema ") : QStringLiteral("la base externa ")) + terc;
    e.falta = faltan.join(QStringLiteral(" y "));
    return e;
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

// Before anything is written, the server company's checks: the database is
// empty and the user may build in it, and so is the external one. Nothing
// is written here. False with one line naming what to grant or drop.
bool ControlarServidor(QSqlDatabase& db, const MotorBase& motor, const Opciones& o, ObraMysql* obra, QString* error)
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
    // MariaDB writes each table at once: the databases must hold nothing,
    // views, routines, triggers and events included, so that the undo of a
    // failed build has only its own objects to drop.
    obra->tercHabia = !terc.isEmpty() && ExisteBaseMysql(db, terc);
    QStringList bases = {o.BaseServidor};
    if (obra->tercHabia) bases << terc;
    QStringList llenas, vaciar;
    const QSet<QString> tablas = TablasEmpresa(o);
    // a company's table, or any object or database another build marks as its own
    QStringList marcasTerc;
    bool empresa = obra->tercHabia && MarcasDeBase(db, false, terc, &marcasTerc) && marcasTerc.value(0).startsWith(QLatin1String(kMarca));
    QString cortada;   // the mark of a build whose database was never said whole
    {
        Consulta m(db);
        if (!m.prepare(QStringLiteral("SELECT table_schema, table_comment FROM information_schema.tables WHERE table_schema IN (?, ?) "
                                      "AND table_comment LIKE ? LIMIT 1")))
            empresa = true;
        m.addBindValue(o.BaseServidor);
        m.addBindValue(terc.isEmpty() ? o.BaseServidor : terc);
        m.addBindValue(QString::fromLatin1(kMarca) + QLatin1Char('%'));
        if (!m.exec()) empresa = true;
        if (m.next()) {
            empresa = true;
            QStringList marcas;
            if (MarcasDeBase(db, false, m.value(0).toString(), &marcas) && !MarcaEntera(marcas.value(0), m.value(1).toString()))
                cortada = m.value(1).toString();
        }
    }
    for (const QString& base : bases) {
        QStringList objetos;
        QString motivo;
        if (!ObjetosMysql(db, base, objetos, &motivo))
            return falla(QStringLiteral("No se pueden leer los objetos de la base ") + base + QStringLiteral(": ") + motivo.simplified());
        obra->antes[base] = objetos;
        for (const QString& x : std::as_const(objetos))
            if (x.startsWith(QLatin1String("TABLE ")) && tablas.contains(x.mid(6).toLower())) empresa = true;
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
                     + (empresa ? EmpresaEnLaBase(o.BaseServidor, cortada)
                                : QStringLiteral(" (como administrador: ") + vaciar.join(QStringLiteral("; ")) + QStringLiteral(").")));
    // a database the build makes is compared with nothing when it undoes itself
    if (!terc.isEmpty() && !obra->tercHabia) obra->antes[terc] = {};
    const QString cuenta = Valor(db, QStringLiteral("SELECT CURRENT_USER()"));
    const int arroba = cuenta.lastIndexOf(QLatin1Char('@'));
    // the account as an administrator's client reads a quoted text: a backslash escapes
    const auto texto = [](QString t) {
        return QLatin1Char('\'') + t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    const QString quien = arroba < 0 ? texto(o.UsuarioServidor) : texto(cuenta.left(arroba)) + QLatin1Char('@') + texto(cuenta.mid(arroba + 1));
    // Every right the scripts use (and the undo's DROP), in both databases,
    // learnt before the company is written. A GRANT's database is a pattern
    // in which a backslash escapes the next character: doubled, it is itself.
    for (const QString& base : obra->antes.keys()) {
        QString motivo;
        const QStringList faltan = DerechosFaltantes(db, motor, base, &motivo);
        if (faltan.isEmpty()) continue;
        return falla(QStringLiteral("El usuario ") + o.UsuarioServidor + QStringLiteral(" no tiene en ") + base
                     + QStringLiteral(" los permisos que la empresa necesita (") + motivo + QStringLiteral(") (como administrador: GRANT ")
                     + faltan.join(QStringLiteral(", ")) + QStringLiteral(" ON ") + id(QString(base).replace(QLatin1Char('\\'), QStringLiteral("\\\\")))
                     + QStringLiteral(".* TO ") + quien
                     + QStringLiteral(")."));
    }
    return true;
}

// The external database of a server company: its scripts run in a schema of
// the company's database (PostgreSQL) or in a database beside it (MariaDB),
// made here when it was not there.
bool CrearTerceros(QSqlDatabase& db, const MotorBase& motor, const Opciones& o, ObraMysql* obra, QString* error,
                   const std::function<EsquemaSql::AntesDeCrear(const QString& base)>& antes = {})
{
    Consulta q(db);
    const QString nombre = NombreTerceros(o), id = MotorNombres::Identificador(motor, nombre);
    const bool postgres = EsPostgres(o);
    const auto falla = [&] {
        if (error) *error = QStringLiteral("No se puede crear la base externa ") + nombre + QStringLiteral(": ") + Causa(db, q.lastError());
        return false;
    };
    if (postgres && !q.exec(QStringLiteral("CREATE SCHEMA ") + id)) return falla();
    if (!postgres && !obra->tercHabia) {
        QString crear = QStringLiteral("CREATE DATABASE ") + id + QStringLiteral(" CHARACTER SET utf8mb4");
        if (antes && !antes(nombre)(crear, QStringLiteral("DATABASE"), nombre, error)) return false;
        if (!q.exec(crear)) return falla();
        obra->tercCreada = true;
    }
    if (!q.exec(postgres ? QStringLiteral("SET search_path TO ") + id : QStringLiteral("USE ") + id)) return falla();
    QStringList* creados = &obra->creados[nombre];
    const EsquemaSql::AntesDeCrear enTerc = antes ? antes(nombre) : EsquemaSql::AntesDeCrear();
    bool ok = EsquemaSql::EjecutarCarpeta(db, o.CarpetaEsquemaTerceros, error, creados, enTerc, PuertaScripts(db));
    for (const QString& s : o.ScriptsTerceros)
        if (ok) ok = EsquemaSql::EjecutarArchivo(db, s, error, creados, enTerc, PuertaScripts(db));
    if (!q.exec(postgres ? QStringLiteral("SET search_path TO public") : QStringLiteral("USE ") + MotorNombres::Identificador(motor, o.BaseServidor))
        && ok) {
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

// The tables of what a build made ("KIND NAME"), each once.
QStringList Tablas(const QStringList& creados)
{
    QStringList tablas;
    for (const QString& x : creados)
        if (x.startsWith(QLatin1String("TABLE ")) && !tablas.contains(x.mid(6), Qt::CaseInsensitive)) tablas << x.mid(6);
    return tablas;
}

} // namespace

ObraServidor::ObraServidor(const Opciones& o)
    : o_(o), postgres_(EsPostgres(o)),
      motor_(MotorBase::Para(postgres_ ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"))),
      conexion_(QStringLiteral("instalacion_") + QUuid::createUuid().toString(QUuid::Id128)),
      marca_(QString::fromLatin1(kMarca) + QUuid::createUuid().toString(QUuid::Id128))
{
}

ObraServidor::~ObraServidor()
{
    if (QSqlDatabase::contains(conexion_)) {
        QSqlDatabase::database(conexion_, false).close();
        QSqlDatabase::removeDatabase(conexion_);
    }
}

bool ObraServidor::Construir(QString* error, QString* version, const std::function<bool(const QStringList&, QString*)>& antesDeEscribir,
                             const std::function<bool(const QString&, const QString&, const QString&, QString*)>& antesDeCrear)
{
    // everything checked before anything is written, the names first
    const QString nombres = NombresImposibles(*motor_, o_);
    if (!nombres.isEmpty()) {
        if (error) *error = nombres + QString::fromUtf8(kNadaEscrito);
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
    if (!ControlarServidor(db, *motor_, o_, &obra_, error)) return false;
    QStringList campos = {o_.Motor, o_.Servidor, o_.Puerto, o_.UsuarioServidor, o_.BaseServidor, NombreTerceros(o_),
                          obra_.tercHabia ? QStringLiteral("1") : QStringLiteral("0"), marca_};
    // MariaDB: the build's session, journaled, so that an undo ends it
    // (a statement still at work on the server) and no other
    if (!postgres_) {
        QString motivo;
        const SesionMysql sesion = SesionDe(db, &motivo);
        if (sesion.Vacia()) {
            if (error) *error = QStringLiteral("No se puede leer la sesión en el servidor: ") + motivo + QLatin1Char('.') + QString::fromUtf8(kNadaEscrito);
            return false;
        }
        campos << sesion.inicio << sesion.hilo << sesion.anfitrion;
    }
    if (!antesDeEscribir(campos, error)) return false;
    controlada_ = true;
    if (version && postgres_) {
        Consulta q(db);
        if (q.exec(QStringLiteral("SHOW server_version_num")) && q.next()) *version = QString::number(q.value(0).toInt() / 10000);
    }
    if (postgres_ && !PorPuerta(db, [&] { return db.transaction(); })) {
        if (error) *error = QStringLiteral("No se puede empezar la transacción en la base ") + o_.BaseServidor + QStringLiteral(": ") + Causa(db, db.lastError());
        return false;
    }
    // MariaDB writes each object at once: each is in the journal before it
    // is made and carries this run's mark, so that a replay drops only
    // its own, never another build's made since in the same database
    const auto marcado = [&](const QString& base) -> EsquemaSql::AntesDeCrear {
        if (postgres_) return {};
        return [this, base, &antesDeCrear](QString& sentencia, const QString& tipo, const QString& nombre, QString* e) {
            if (!antesDeCrear(base, tipo, nombre, e)) return false;
            if (tipo == QLatin1String("TABLE")) sentencia += QStringLiteral(" COMMENT='") + marca_ + QLatin1Char('\'');
            else if (tipo == QLatin1String("DATABASE")) sentencia += QStringLiteral(" COMMENT '") + marca_ + QLatin1Char('\'');
            return true;
        };
    };
    return EjecutarScripts(db, o_, error, &obra_.creados[o_.BaseServidor], marcado(o_.BaseServidor))
           && (NombreTerceros(o_).isEmpty() || CrearTerceros(db, *motor_, o_, &obra_, error, marcado));
}

bool ObraServidor::Confirmar(QString* error, const std::function<bool(const QString&, QString*)>& antesDeConfirmar)
{
    QSqlDatabase db = QSqlDatabase::database(conexion_, false);
    Consulta q(db);
    const auto falla = [&](const QString& causa) {
        if (error) *error = QStringLiteral("No se puede confirmar la empresa en la base ") + o_.BaseServidor + causa;
        return false;
    };
    // MariaDB has no commit: the database's comment says this run's
    // objects are a whole company, so that a replay of its journal (a
    // copy, a run killed after this) never drops them
    if (!postgres_) {
        if (!antesDeConfirmar(marca_, error)) return false;
        Paso("confirmando");
        // a signal before the mark is sent stops the build: its undo is still whole
        if (SenalRecibida()) return false;
        if (q.exec(QStringLiteral("ALTER DATABASE ") + MotorNombres::Identificador(*motor_, o_.BaseServidor) + QStringLiteral(" COMMENT '")
                   + MarcaHecha() + QLatin1Char('\'')))
            return true;
        dudosa_ = motor_->ConexionPerdida(motor_->Errores(q.lastError()), db) || (puerta_ && puerta_->Cortada());
        return falla(dudosa_ ? QString() : QStringLiteral(": ") + Causa(db, q.lastError()));
    }
    // PostgreSQL's company carries the run's mark too, inside the
    // transaction: a commit counts as this run's only where it is found, on
    // each table it made (the first one the whole company's), so that a part
    // dropped since is seen
    QStringList tablas;
    for (const QString& base : {o_.BaseServidor, NombreTerceros(o_)})
        for (const QString& t : Tablas(obra_.creados.value(base)))
            tablas << QLatin1Char('\'') + (base == o_.BaseServidor ? t : MotorNombres::Identificador(*motor_, base) + QLatin1Char('.') + t)
                          + QLatin1Char('\'');
    if ((!tablas.isEmpty()
         && !q.exec(QStringLiteral("DO $rivi12$ DECLARE t text; BEGIN FOREACH t IN ARRAY ARRAY[") + tablas.join(QStringLiteral(", "))
                    + QStringLiteral("]::text[] LOOP EXECUTE format('COMMENT ON TABLE %s IS %L', t::regclass, '") + marca_
                    + QStringLiteral("'); END LOOP; COMMENT ON TABLE ") + tablas.first().mid(1).chopped(1) + QStringLiteral(" IS '") + MarcaHecha()
                    + QStringLiteral("'; END $rivi12$")))
        || !q.exec(QStringLiteral("SELECT txid_current()")) || !q.next())
        return falla(QStringLiteral(": ") + Causa(db, q.lastError()));
    if (!antesDeConfirmar(q.value(0).toString(), error)) return false;
    q.finish();
    Paso("confirmando");
    // a signal before the commit is sent stops the build: the transaction ends unmade
    if (SenalRecibida()) return false;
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

QString ObraServidor::MarcaHecha() const
{
    return marca_ + QStringLiteral(" %1 %2").arg(Tablas(obra_.creados.value(o_.BaseServidor)).size()).arg(Tablas(obra_.creados.value(NombreTerceros(o_))).size())
           + QString::fromLatin1(kHecha);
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

QString ObraServidor::Deshacer(const QStringList& campos, const QStringList& objetos, bool* ok, const QDeadlineTimer& plazo)
{
    return DeshacerEnServidor(campos, objetos, o_.ClaveServidor, ok, QStringLiteral("esta creación"), plazo, &obra_);
}

namespace {

// A link of its own to the server a journal's fields name (kind, host,
// port, user, database), through the door, for the length of cuerpo.
template <typename Cuerpo>
void EnEnlaceDelDiario(const QString& driver, const QStringList& campos, const QString& clave, const QString& base, Cuerpo&& cuerpo)
{
    const auto campo = [&](int i) { return i < campos.size() ? campos[i] : QString(); };
    const QString conexion = QStringLiteral("instalacion_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, conexion);
        PuertaEnlace puerta(db);
        db.setHostName(campo(1));
        if (!campo(2).isEmpty()) db.setPort(campo(2).toInt());
        db.setUserName(campo(3));
        db.setPassword(clave);
        if (!base.isEmpty()) db.setDatabaseName(base);
        cuerpo(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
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

// An object the journal names, "BASE KIND NAME": the kinds and the names
// the scripts make hold no blank, a database's name may, and a database the
// run makes is named twice ("BASE DATABASE BASE").
struct ObjetoDiario {
    QString base, tipo, nombre;
};
ObjetoDiario ObjetoDelDiario(const QString& x)
{
    const QLatin1String baseDe(" DATABASE ");
    const qsizetype n = (x.size() - baseDe.size()) / 2;
    if (n > 0 && x.size() == 2 * n + baseDe.size() && x.mid(n, baseDe.size()) == baseDe && x.left(n) == x.mid(n + baseDe.size()))
        return {x.left(n), QStringLiteral("DATABASE"), x.left(n)};
    return {x.section(QLatin1Char(' '), 0, -3), x.section(QLatin1Char(' '), -2, -2), x.section(QLatin1Char(' '), -1)};
}

// A few names of a list and how many more: a line never lists them all.
QString Algunos(const QStringList& nombres)
{
    constexpr qsizetype kNombrados = 3;
    if (nombres.size() <= kNombrados + 1) return nombres.join(QStringLiteral(", "));
    return QStringList(nombres.mid(0, kNombrados)).join(QStringLiteral(", ")) + QStringLiteral(" y %1 más, %2 en total")
                                                                                   .arg(nombres.size() - kNombrados)
                                                                                   .arg(nombres.size());
}

// What a MariaDB build's databases hold now against what they held before
// it: what differs, each said once.
QStringList DiferenciasMysql(QSqlDatabase& db, const ObraMysql& obra, const QString& terc)
{
    QStringList diferencias;
    for (auto it = obra.antes.cbegin(); it != obra.antes.cend(); ++it) {
        const bool existe = ExisteBaseMysql(db, it.key());
        if (obra.tercCreada && it.key() == terc) {
            if (existe) diferencias << QStringLiteral("la base ") + terc + QStringLiteral(", que esta creación hizo, sigue en el servidor");
            if (!existe) continue;
        }
        QStringList ahora;
        if (!ObjetosMysql(db, it.key(), ahora)) {
            diferencias << QStringLiteral("no se pudo leer qué quedó en ") + it.key();
            continue;
        }
        QStringList agregados, faltan;
        for (const QString& x : std::as_const(ahora))
            if (!it.value().contains(x)) agregados << x;
        for (const QString& x : it.value())
            if (!ahora.contains(x)) faltan << x;
        if (!agregados.isEmpty()) diferencias << it.key() + QStringLiteral(" tiene ahora ") + Algunos(agregados);
        if (!faltan.isEmpty()) diferencias << it.key() + QStringLiteral(" ya no tiene ") + Algunos(faltan);
    }
    return diferencias;
}

// The start of the server instance that runs the statement, in seconds
// since the epoch: the server's Uptime counts from it to the statement's own
// time, which UNIX_TIMESTAMP() gives, so every statement of an instance
// reads the same value, and a restarted server another.
constexpr const char* kInicioServidor =
    "(UNIX_TIMESTAMP() - CAST((SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'UPTIME') AS SIGNED))";

// The undo's time as a whole: each call is made only while it runs, and
// what is left then stays journaled.
struct Tiempo {
    const QDeadlineTimer& plazo;
    bool vencido = false;
    bool operator()()
    {
        vencido = vencido || plazo.hasExpired();
        return !vencido;
    }
};

// What is left of a run on the server, read before anything goes: its
// tables by database (each database's in one statement, the latest made
// first), its databases, and what carries its names without its mark.
struct RestosMysql {
    QList<QStringList> tablas;   // by database: "`BASE`.`NAME`"
    QStringList basesDeTablas;   // the database of each of those
    QList<QStringList> crudas;   // the same tables' names, as the server gives them
    QStringList nombres;         // the same tables, "BASE.NAME", in that order
    QStringList bases;           // the run's databases, which go after their tables
    QStringList ajenos;
    int Cuantos() const { return int(nombres.size() + bases.size()); }
};

QString IdMysql(const QString& nombre)
{
    static const std::unique_ptr<MotorBase> motor = MotorBase::Para(QStringLiteral("QMYSQL"));
    return MotorNombres::Identificador(*motor, nombre);
}

// Whether every one of bases is seen by the account, or said gone by the
// server itself (1049): only then is what the catalogue shows of them all
// there is. Any other answer (1044: no rights on it, or none from this
// address; a lost link) is no absence: false, with why and the right
// missing in *fallo.
bool BasesVisibles(QSqlDatabase& db, const QStringList& bases, QString* fallo)
{
    for (const QString& b : bases) {
        if (b.isEmpty()) continue;
        Consulta q(db);
        if (q.exec(QStringLiteral("SHOW TABLES FROM ") + IdMysql(b) + QStringLiteral(" LIKE ''"))) continue;
        if (q.lastError().nativeErrorCode() == QLatin1String("1049") && !CortadoEn(db)) continue;
        if (fallo)
            *fallo = q.lastError().nativeErrorCode() == QLatin1String("1044") && !CortadoEn(db)
                         ? QStringLiteral("el servidor no deja ver la base ") + b + QStringLiteral(" a esta cuenta (") + Causa(db, q.lastError())
                               + QStringLiteral("): le faltan sus derechos sobre ella, o desde esta dirección; con GRANT ALL ON ") + IdMysql(b)
                               + QStringLiteral(".* a esa cuenta la próxima corrida termina")
                         : Causa(db, q.lastError());
        return false;
    }
    return true;
}

// The read of what is left: false, with *fallo, when it could not be read
// whole (*r then holds what was).
bool LeerRestos(QSqlDatabase& db, const QStringList& objetos, const QString& marca, Tiempo& aTiempo, RestosMysql* r, QString* fallo)
{
    QStringList bases;
    for (qsizetype i = objetos.size() - 1; i >= 0; --i) {
        const QString b = ObjetoDelDiario(objetos[i]).base;
        if (!bases.contains(b)) bases << b;
    }
    // a database the account cannot see is not one that is gone: nothing is read, nothing goes
    if (!BasesVisibles(db, bases, fallo)) return false;
    QHash<QString, QSet<QString>> suyasDe;   // the run's tables of each database, in lower case
    for (const QString& b : std::as_const(bases)) {
        if (!aTiempo()) return false;
        QHash<QString, std::pair<QString, QString>> tablas;   // by lower-case name: name and "=" with its comment
        Consulta c(db);
        bool leida = c.prepare(QStringLiteral("SELECT table_name, CONCAT('=', table_comment) FROM information_schema.tables WHERE table_schema = ?"));
        c.addBindValue(b);
        leida = leida && c.exec();
        while (leida && c.next()) tablas.insert(c.value(0).toString().toLower(), {c.value(0).toString(), c.value(1).toString()});
        if (!leida || CortadoEn(db)) {
            *fallo = Causa(db, c.lastError());
            return false;
        }
        QStringList suyas, crudas;
        for (qsizetype i = objetos.size() - 1; i >= 0; --i) {
            const ObjetoDiario x = ObjetoDelDiario(objetos[i]);
            if (x.base != b || x.tipo == QLatin1String("DATABASE")) continue;
            const auto it = tablas.constFind(x.nombre.toLower());
            if (it == tablas.cend()) continue;
            const QString nombrado = b + QLatin1Char('.') + it->first;
            if (marca.isEmpty() || it->second != QLatin1Char('=') + marca || x.tipo != QLatin1String("TABLE")) {
                if (!r->ajenos.contains(nombrado)) r->ajenos << nombrado;
                continue;
            }
            const QString s = IdMysql(b) + QLatin1Char('.') + IdMysql(it->first);
            if (suyas.contains(s)) continue;
            suyas << s;
            crudas << it->first;
            r->nombres << nombrado;
            suyasDe[b].insert(it->first.toLower());
        }
        if (suyas.isEmpty()) continue;
        r->tablas << suyas;
        r->basesDeTablas << b;
        r->crudas << crudas;
    }
    // a database of the run's goes once its own tables went; anything else in it keeps it
    for (qsizetype i = objetos.size() - 1; i >= 0; --i) {
        const ObjetoDiario x = ObjetoDelDiario(objetos[i]);
        if (x.tipo != QLatin1String("DATABASE") || r->bases.contains(x.base) || r->ajenos.contains(x.base)) continue;
        if (!aTiempo()) return false;
        QStringList marcas, dentro;
        bool existe = false;
        if (!MarcasDeBase(db, false, x.base, &marcas, &existe, fallo)) return false;
        if (!existe) continue;
        if (marca.isEmpty() || marcas.value(0) != marca) {
            r->ajenos << x.base;
            continue;
        }
        if (!ObjetosMysql(db, x.base, dentro, fallo)) return false;
        // a trigger goes with its table, which is named itself
        dentro.removeIf([&](const QString& o) {
            return o.startsWith(QLatin1String("TRIGGER "))
                   || (o.startsWith(QLatin1String("TABLE ")) && suyasDe.value(x.base).contains(o.mid(6).toLower()));
        });
        if (dentro.isEmpty()) r->bases << x.base;
        else r->ajenos << x.base;
    }
    return true;
}

// The drops of what the read found to be the run's; *borrados gets what
// went. False, with *fallo, when not all of it went; *cambiado too when what
// was read had changed by the time a drop reached the server.
// Each drop is checked in the statement that makes it: the tables still
// carry the run's mark, the database still the run's and empty. What came
// between the read and the drop (a database made again, someone else's
// table of the same name or in the run's database) is never dropped.
bool BorrarRestos(QSqlDatabase& db, const RestosMysql& r, Tiempo& aTiempo, const QString& marca, QStringList* borrados, QStringList* enviados,
                  QString* fallo, bool* cambiado)
{
    if (r.Cuantos() == 0) return true;
    Consulta q(db);
    // nombres: what the statement drops, sent though its answer may never come
    const auto ejecutar = [&](const QString& sentencia, const QStringList& nombres = {}) {
        if (!aTiempo()) return false;
        if (q.exec(sentencia)) return true;
        *fallo = Causa(db, q.lastError());
        if (SinRespuesta(db, q.lastError())) *enviados += nombres;
        return false;
    };
    // the names reach the server as values, never as text of a statement
    const auto valores = [&](const QString& base, const QStringList& nombres) {
        QStringList variables = {QStringLiteral("@rivi12_base = ?"), QStringLiteral("@rivi12_marca = ?")};
        for (qsizetype i = 0; i < nombres.size(); ++i) variables << QStringLiteral("@rivi12_t%1 = ?").arg(i);
        if (!aTiempo() || !q.prepare(QStringLiteral("SET ") + variables.join(QStringLiteral(", ")))) return false;
        q.addBindValue(base);
        q.addBindValue(marca);
        for (const QString& n : nombres) q.addBindValue(n);
        if (q.exec()) return true;
        *fallo = Causa(db, q.lastError());
        return false;
    };
    // A drop sent: done, not done (what it checks had changed), or, with no
    // answer to it or to the read of its outcome, known only to the server.
    const auto hecho = [&](const QString& base, const QStringList& nombres) {
        if (!q.exec(QStringLiteral("SELECT @rivi12_borrado")) || !q.next()) {
            *fallo = Causa(db, q.lastError());
            *enviados += nombres;
            return false;
        }
        if (q.value(0).toInt() == 1) return true;
        *fallo = QStringLiteral("lo que quedaba en ") + base + QStringLiteral(" cambió mientras se deshacía");
        *cambiado = true;
        return false;
    };
    if (!ejecutar(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"))) return false;
    qsizetype hechas = 0;
    for (qsizetype i = 0; i < r.tablas.size(); ++i) {
        const QStringList& suyas = r.tablas[i];
        QStringList nombres;
        for (qsizetype j = 0; j < suyas.size(); ++j) nombres << QStringLiteral("@rivi12_t%1").arg(j);
        if (!valores(r.basesDeTablas[i], r.crudas[i])
            || !ejecutar(QStringLiteral("BEGIN NOT ATOMIC IF (SELECT COUNT(*) FROM information_schema.tables "
                                        "WHERE table_schema = @rivi12_base AND table_comment = @rivi12_marca AND table_name IN (")
                         + nombres.join(QStringLiteral(", ")) + QStringLiteral(")) = %1 THEN DROP TABLE ").arg(suyas.size())
                         + suyas.join(QStringLiteral(", "))
                         + QStringLiteral("; SET @rivi12_borrado = 1; ELSE SET @rivi12_borrado = 0; END IF; END"),
                         r.nombres.mid(hechas, suyas.size()))
            || !hecho(r.basesDeTablas[i], r.nombres.mid(hechas, suyas.size())))
            return false;
        *borrados += r.nombres.mid(hechas, suyas.size());
        hechas += suyas.size();
    }
    for (const QString& b : r.bases) {
        if (!valores(b, {})
            || !ejecutar(QStringLiteral("BEGIN NOT ATOMIC IF (SELECT schema_comment FROM information_schema.schemata "
                                        "WHERE schema_name = @rivi12_base) = @rivi12_marca "
                                        "AND NOT EXISTS (SELECT 1 FROM information_schema.tables WHERE table_schema = @rivi12_base) "
                                        "AND NOT EXISTS (SELECT 1 FROM information_schema.routines WHERE routine_schema = @rivi12_base) "
                                        "AND NOT EXISTS (SELECT 1 FROM information_schema.events WHERE event_schema = @rivi12_base) "
                                        "THEN DROP DATABASE ")
                         + IdMysql(b) + QStringLiteral("; SET @rivi12_borrado = 1; ELSE SET @rivi12_borrado = 0; END IF; END"),
                         {b})
            || !hecho(b, {b}))
            return false;
        *borrados << b;
    }
    ejecutar(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    return true;
}

} // namespace

SesionMysql SesionDe(QSqlDatabase& db, QString* motivo)
{
    Consulta q(db);
    SesionMysql s;
    if (q.exec(QStringLiteral("SELECT CONNECTION_ID(), ") + QLatin1String(kInicioServidor)
               + QStringLiteral(", (SELECT host FROM information_schema.processlist WHERE id = CONNECTION_ID()), "
                                "SUBSTRING_INDEX(USER(), '@', 1), DATABASE()"))
        && q.next()) {
        s.hilo = q.value(0).toString();
        s.inicio = q.value(1).toString();
        s.anfitrion = q.value(2).toString();
        s.usuario = q.value(3).toString();
        if (!q.value(4).isNull()) s.bases << q.value(4).toString();
    }
    if (s.Vacia() && motivo) *motivo = Causa(db, q.lastError());
    return s;
}

FinSesion TerminarSesion(QSqlDatabase& db, const SesionMysql& s, const QDeadlineTimer& espera, QString* motivo)
{
    Consulta q(db);
    const auto falla = [&] {
        if (motivo) *motivo = Causa(db, q.lastError());
        return FinSesion::Fallo;
    };
    // the session's names reach the server as values, never as text of a statement
    if (!q.prepare(QStringLiteral("SET @rivi12_hilo = ?, @rivi12_inicio = ?, @rivi12_anfitrion = ?, @rivi12_usuario = ?, @rivi12_base = ?, "
                                  "@rivi12_terc = ?")))
        return falla();
    q.addBindValue(s.hilo.toULongLong());
    q.addBindValue(s.inicio.toLongLong());
    q.addBindValue(s.anfitrion);
    q.addBindValue(s.usuario);
    q.addBindValue(s.bases.value(0));
    q.addBindValue(s.bases.value(1, s.bases.value(0)));
    if (!q.exec()) return falla();
    // Looked up and ended in one statement on the server: a statement runs
    // on one instance, so no restart comes between the look and the KILL,
    // and within an instance an id names one session only. Gone in between,
    // nothing is ended. The instance is known to the second: a server
    // restarted within the second it had started is told by the client's
    // end of the link, which no other link has while the build's is open.
    if (!q.exec(QStringLiteral("BEGIN NOT ATOMIC DECLARE h BIGINT UNSIGNED DEFAULT NULL; "
                               "DECLARE CONTINUE HANDLER FOR 1094 SET @rivi12_terminada = 0; "
                               "SET @rivi12_terminada = 0; "
                               "SELECT id INTO h FROM information_schema.processlist WHERE id = @rivi12_hilo AND host = @rivi12_anfitrion "
                               "AND user = @rivi12_usuario AND db IN (@rivi12_base, @rivi12_terc) AND ")
                + QLatin1String(kInicioServidor)
                + QStringLiteral(" = @rivi12_inicio LIMIT 1; "
                                 "IF h IS NOT NULL THEN SET @rivi12_terminada = 1; KILL CONNECTION h; END IF; END")))
        return falla();
    if (!q.exec(QStringLiteral("SELECT @rivi12_terminada")) || !q.next()) return falla();
    if (q.value(0).toInt() != 1) return FinSesion::Ausente;
    // the KILL only marks it: what it was making stops at its next look
    for (;;) {
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE id = @rivi12_hilo AND ")
                    + QLatin1String(kInicioServidor) + QStringLiteral(" = @rivi12_inicio"))
            || !q.next())
            return falla();
        if (q.value(0).toLongLong() == 0) return FinSesion::Terminada;
        if (espera.hasExpired()) {
            if (motivo) *motivo = QStringLiteral("la conexión de la creación sigue trabajando en el servidor");
            return FinSesion::Sigue;
        }
        QThread::msleep(20);
    }
}

QString TextoDeshecho(const DeshechoMysql& d, const QString& base, const QString& cual)
{
    if (d.entera) return QStringLiteral(" La base ") + base + QStringLiteral(" tiene la empresa completa que hizo ") + cual + QStringLiteral(": no se tocó.");
    if (d.hecho && d.comparado) {
        if (d.diferencias.isEmpty() && d.ajenos.isEmpty()) return QStringLiteral(" Se deshizo lo creado: las bases quedaron como estaban.");
        QString t = QStringLiteral(" Se deshizo lo creado por ") + cual + QStringLiteral(", y nada más; las bases no quedaron como estaban");
        if (!d.diferencias.isEmpty()) t += QStringLiteral(" (") + d.diferencias.join(QStringLiteral("; ")) + QLatin1Char(')');
        return t + QLatin1Char('.');
    }
    const auto objetos = [](qsizetype n) { return QString::number(n) + (n > 1 ? QStringLiteral(" objetos") : QStringLiteral(" objeto")); };
    if (d.hecho) {
        QString t = d.borrados.isEmpty() ? QStringLiteral(" Nada de ") + cual + QStringLiteral(" quedaba en el servidor.")
                                         : QStringLiteral(" Se deshizo lo creado en el servidor por ") + cual + QStringLiteral(" (")
                                               + objetos(d.borrados.size()) + QStringLiteral(").");
        if (!d.ajenos.isEmpty()) t += QStringLiteral(" No se tocó lo que no hizo ") + cual + QStringLiteral(": ") + Algunos(d.ajenos) + QLatin1Char('.');
        return t;
    }
    const QString borro = d.borrados.size() > 1 ? QStringLiteral("; se borraron ") : QStringLiteral("; se borró ");
    const QString por = QStringLiteral(" (") + d.fallo + (d.borrados.isEmpty() ? QString() : borro + objetos(d.borrados.size())) + QLatin1Char(')');
    // something is said to be left only where the undo saw it there and sent no drop of it that went unanswered
    const qsizetype quedan = d.vistos - d.borrados.size() - d.enviados.size();
    if (!d.enviados.isEmpty())
        return QStringLiteral(" El borrado de ") + objetos(d.enviados.size()) + QStringLiteral(" de ") + cual
               + QStringLiteral(" se envió al servidor, que no llegó a responder") + por
               + (quedan > 0 ? QStringLiteral("; quedan en el servidor ") + objetos(quedan) + QStringLiteral(" más") : QString())
               + QStringLiteral(": el diario lo guarda y, con RIVI12_DEMO_PASSWORD, la próxima corrida revisa qué quedó y lo deshace.");
    if (quedan > 0)
        return QStringLiteral(" Quedan en el servidor ") + objetos(quedan) + QStringLiteral(" de ") + cual + por
               + QStringLiteral(": el diario los guarda y, con RIVI12_DEMO_PASSWORD, la próxima corrida los deshace.");
    return QStringLiteral(" No se llegó a ver qué dejó ") + cual + QStringLiteral(" en el servidor") + por
           + QStringLiteral(": el diario lo guarda y, con RIVI12_DEMO_PASSWORD, la próxima corrida lo revisa y deshace lo que quede.");
}

QString DeshacerEnServidor(const QStringList& campos, QStringList objetos, const QString& clave, bool* ok,
                           const QString& cual, const QDeadlineTimer& plazo, const ObraMysql* obra)
{
    const auto campo = [&](int i) { return i < campos.size() ? campos[i] : QString(); };
    const QString base = campo(4), marca = campo(7);
    if (campo(0) != QLatin1String("MYSQL")) return QStringLiteral(" Nada quedó escrito en la base ") + base + QLatin1Char('.');
    DeshechoMysql d;
    Tiempo aTiempo{plazo};
    // a link of no database: one an administrator dropped holds nothing of the run's, and each statement names its own
    EnEnlaceDelDiario(QStringLiteral("QMYSQL"), campos, clave, QString(), [&](QSqlDatabase& db) {
        if (!Abrir(db)) {
            d.fallo = Causa(db, db.lastError());
            return;
        }
        // The run's own session may still be at work on the server (a link
        // cut mid-statement, a build killed): it is ended, and gone, before
        // the read, so that nothing it was making comes after it.
        const SesionMysql sesion{campo(8), campo(9), campo(10), campo(3), {base, campo(5)}};
        if (!sesion.Vacia()) {
            if (!aTiempo()) return;
            const FinSesion fin = TerminarSesion(db, sesion, plazo.isForever() ? QDeadlineTimer(10000) : plazo, &d.fallo);
            if (fin == FinSesion::Sigue || fin == FinSesion::Fallo) return;
        }
        // the run had made its company whole (a copy of its journal, replayed later): nothing of it goes
        if (!aTiempo()) return;
        const EmpresaDeLaMarca empresa = EmpresaDe(db, false, base, campo(5), marca, &d.fallo);
        if (!empresa.leida) return;
        d.entera = empresa.entera;
        if (d.entera) objetos.clear();
        RestosMysql r;
        d.leido = LeerRestos(db, objetos, marca, aTiempo, &r, &d.fallo);
        d.vistos = r.Cuantos();
        d.ajenos = r.ajenos;
        // what was read is the run's, by its mark: it goes even when the rest could not be read
        bool cambiado = false;
        d.hecho = BorrarRestos(db, r, aTiempo, marca, &d.borrados, &d.enviados, &d.fallo, &cambiado) && d.leido;
        // changed since the read: what is left of the run's there is not known
        if (cambiado) d.vistos = int(d.borrados.size());
        if (d.hecho && obra && !d.entera) {
            // the build itself knows what its databases held before it
            d.comparado = true;
            d.diferencias = DiferenciasMysql(db, *obra, campo(5));
        }
    });
    d.vencido = aTiempo.vencido;
    if (!d.hecho && d.fallo.isEmpty())
        d.fallo = d.vencido ? (SenalRecibida() ? QStringLiteral("la interrupción no dejó tiempo") : QStringLiteral("no hubo tiempo"))
                            : QStringLiteral("el servidor no dijo por qué");
    *ok = d.hecho;
    return TextoDeshecho(d, base, cual);
}

QString DeshacerCortado(const QStringList& campos, const QStringList& objetos, bool* ok)
{
    return DeshacerEnServidor(campos, objetos, qEnvironmentVariable("RIVI12_DEMO_PASSWORD"), ok);
}

Diario::Confirmada ConfirmadaEnServidor(const QStringList& campos, const QString& marca, const QString& clave, QString* motivo)
{
    const auto campo = [&](int i) { return i < campos.size() ? campos[i] : QString(); };
    const bool postgres = campo(0) == QLatin1String("POSTGRESQL");
    if (!postgres && campo(0) != QLatin1String("MYSQL")) return Diario::Confirmada::No;
    Diario::Confirmada c = Diario::Confirmada::NoSe;
    QString causa;
    // the server refused to open the company's database, which may no longer be there: its SQL state
    bool rechazada = false;
    QString estadoRechazo, falta;
    EnEnlaceDelDiario(postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), campos, clave, postgres ? campo(4) : QString(),
                      [&](QSqlDatabase& db) {
        // the one login keeps the state of a refusal
        if (postgres) IngresoServidor::GuardarEstadoDelRechazo();
        // an opening whose link went during the driver's own statements leaves the link closed
        if (!Abrir(db) || !db.isOpen()) {
            // the login failed with the server's word: not a link the program cut, nor one lost after it
            if (postgres && db.isOpenError() && !SenalRecibida() && !CortadoEn(db)) estadoRechazo = QString::fromLatin1(IngresoServidor::EstadoDelRechazo());
            rechazada = !estadoRechazo.isEmpty();
            causa = postgres ? SinEstado(Causa(db, db.lastError())) : Causa(db, db.lastError());
            return;
        }
        if (postgres) {
            // a transaction whose client died is ended by the server in a
            // moment: one still running is waited for briefly (a signal stops
            // the wait: nothing is touched, the next start asks again)
            bool numero = false;
            const qulonglong xid = marca.toULongLong(&numero);
            Consulta q(db);
            QString estado;
            for (int vez = 0; numero && vez < 100; ++vez) {
                if (!q.exec(QStringLiteral("SELECT txid_status(%1)").arg(xid)) || !q.next()) {
                    // an id this server has not reached (it was made anew since:
                    // restored, set up again): it never ran the run's
                    // transaction, and the run's mark alone decides
                    if (q.lastError().nativeErrorCode() == QLatin1String("22023") && !CortadoEn(db)) break;
                    causa = Causa(db, q.lastError());
                    return;
                }
                estado = q.value(0).toString();
                if (estado != QLatin1String("in progress") || SenalRecibida()) break;
                QThread::msleep(50);
            }
            if (estado == QLatin1String("in progress")) {
                causa = QStringLiteral("la transacción sigue abierta");
                return;
            }
        }
        // the commit counts only where the base carries the run's own mark
        // and holds what it made: a base emptied since, another folder's
        // company built there, is not it; one missing part of it is not whole
        const EmpresaDeLaMarca empresa = EmpresaDe(db, postgres, campo(4), campo(5), campo(7), &causa);
        falta = empresa.falta;
        if (empresa.leida && falta.isEmpty()) c = empresa.entera ? Diario::Confirmada::Si : Diario::Confirmada::No;
    });
    // A database that is not there holds nothing of the run's (an
    // administrator dropped a failed build's): the server said so when it
    // refused the login, by its SQL state. Any other refusal stands.
    if (rechazada && estadoRechazo == QLatin1String("3D000")) c = Diario::Confirmada::No;
    if (c != Diario::Confirmada::NoSe) return c;
    // what the user can do: nothing changes by itself for a refusal or a company part gone
    if (!falta.isEmpty())
        *motivo = QStringLiteral(" La base ") + campo(4) + QStringLiteral(" tiene la empresa que guardó esa creación, pero le faltan tablas que hizo (")
                  + falta + QStringLiteral("): nada se tocó. Si repone lo que falta (de una copia), la próxima corrida la conserva; si vacía ")
                  + (campo(5).isEmpty() || postgres ? QStringLiteral("la base") : QStringLiteral("las bases"))
                  + QStringLiteral(", la próxima corrida deshace esa creación.");
    else
        *motivo = QStringLiteral(" No se pudo saber si la base ") + campo(4) + QStringLiteral(" guardó la empresa (") + causa + QStringLiteral("): nada se tocó; ")
                  + (rechazada ? QStringLiteral("cuando el servidor deje entrar a ") + campo(3) + QStringLiteral(" en ") + campo(4)
                                     + QStringLiteral(" con la contraseña de RIVI12_DEMO_PASSWORD, la próxima corrida lo averigua.")
                               : QStringLiteral("cuando el servidor responda, con RIVI12_DEMO_PASSWORD, la próxima corrida lo averigua de nuevo."));
    return c;
}

Diario::Confirmada ConfirmadaCortada(const QStringList& campos, const QString& marca, QString* motivo)
{
    return ConfirmadaEnServidor(campos, marca, qEnvironmentVariable("RIVI12_DEMO_PASSWORD"), motivo);
}

} // namespace Instalacion
