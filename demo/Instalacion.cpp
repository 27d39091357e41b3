#include "Instalacion.h"

#include "Diario.h"

#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "data/EsquemaSql.h"
#include "data/MotorBase.h"
#include "data/MotorNombres.h"
#include "data/PostgresDirecto.h"
#include "data/RutinasBaseDatosClave.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "shell/ConstantesInicio.h"
#include "shell/PrefijoTerceros.h"
#include "platform/Ansi.h"
#include "platform/AlmacenRegistro.h"
#include "platform/Archivos.h"
#include "platform/ErroresSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <QThread>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <utility>
#include <iterator>
#include <memory>
#include <optional>
#include <QRegularExpression>
#include <QHash>
#include <QMap>
#include <QSet>
#include <array>

namespace Instalacion {

QString ConBarra(const QString& carpeta)
{
    QString c = QDir::cleanPath(carpeta);
    if (!c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

namespace {

// The door of the set-up's links to a server, by connection name: the
// program's own (clsConexion's), with its bound, the link left under the
// server's own modes. A silent server is a lost link past the bound, and a
// signal noted during a wait cuts that wait as the bound does.
class PuertaEnlace {
public:
    explicit PuertaEnlace(const QSqlDatabase& db) : nombre_(db.connectionName())
    {
        puerta_.SetMostrarErrores(false);
        Todas().insert(nombre_, this);
    }
    ~PuertaEnlace() { Todas().remove(nombre_); }
    PuertaEnlace(const PuertaEnlace&) = delete;
    PuertaEnlace& operator=(const PuertaEnlace&) = delete;
    static PuertaEnlace* De(const QSqlDatabase& db) { return Todas().value(db.connectionName()); }
    bool Abrir(QSqlDatabase& db) { return puerta_.AbreEnlacePropio(db); }
    // False when the program cut the call.
    bool Llama(const QSqlDatabase& db, const std::function<void()>& llamada)
    {
        const bool cortada = puerta_.Puerta(db, [&](Plazo&) { llamada(); });
        cortada_ = cortada_ || cortada;
        return !cortada;
    }
    // A call was cut: the link is no longer of use.
    bool Cortada() const { return cortada_; }

private:
    static QHash<QString, PuertaEnlace*>& Todas()
    {
        static QHash<QString, PuertaEnlace*> t;
        return t;
    }
    const QString nombre_;
    clsConexion puerta_;
    bool cortada_ = false;
};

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

// A statement on a link of the set-up: what waits on the server goes through the link's door.
class Consulta : public QSqlQuery {
public:
    explicit Consulta(const QSqlDatabase& db) : QSqlQuery(db), db_(db) {}
    bool exec(const QString& sql) { return PorPuerta(db_, [&] { return QSqlQuery::exec(sql); }); }
    bool exec() { return PorPuerta(db_, [&] { return QSqlQuery::exec(); }); }
    bool prepare(const QString& sql) { return PorPuerta(db_, [&] { return QSqlQuery::prepare(sql); }); }
    bool next() { return PorPuerta(db_, [&] { return QSqlQuery::next(); }); }

private:
    QSqlDatabase db_;
};

// Owner and group only, like the users file: the settings file keeps the
// server password (scrambled, not ciphered).
constexpr QFileDevice::Permissions kSoloGrupo = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

bool EscribirBytes(const QString& ruta, const QByteArray& bytes, QString* error,
                   std::optional<QFileDevice::Permissions> permisos = std::nullopt)
{
    QFile f(ruta);
    // an existing file keeps its rights on open: narrow them before the text goes in
    const bool abierto = permisos ? f.open(QIODevice::WriteOnly | QIODevice::Truncate, *permisos)
                                  : f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!abierto || (permisos && !f.setPermissions(*permisos))) {
        if (error) *error = QStringLiteral("No se puede escribir ") + ruta;
        return false;
    }
    // a full disk shows only here: a file cut short is a failure, never a success
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        if (error) *error = QStringLiteral("No se puede escribir ") + ruta + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}

// Text with CR LF line ends, in the code page of the installation's files.
bool Escribir(const QString& ruta, const QString& texto, QString* error,
              std::optional<QFileDevice::Permissions> permisos = std::nullopt)
{
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return EscribirBytes(ruta, Ansi::Codificar(t), error, permisos);
}

// The companies list with this company's line in place of its earlier one,
// read and matched as the program reads it: the other lines stay byte for
// byte. False with the reason when the list there cannot be read whole.
bool ListaEmpresas(const QString& ruta, const QString& codigo, const QString& carpeta, QByteArray& lista, QString* error)
{
    QByteArray datos;
    const Archivos::Lectura lectura = Archivos::LeerCompleto(ruta, datos);
    if (lectura != Archivos::Lectura::Leido && lectura != Archivos::Lectura::NoExiste) {
        if (error) *error = Archivos::MotivoLectura(lectura, ruta);
        return false;
    }
    lista = RutinasGenerales::ListaConEmpresa(datos, codigo, carpeta);
    return true;
}

// Before anything is made: a companies list there that the build could not
// read whole (a FIFO, a device, a folder), or a code or folder its line
// cannot hold, is refused; the reason in *error.
bool ControlarLista(const QString& ruta, const QString& codigo, const QString& carpeta, QString* error)
{
    const Archivos::Lectura lectura = Archivos::ControlaArchivoPropio(ruta);
    QString motivo;
    if (lectura != Archivos::Lectura::Leido && lectura != Archivos::Lectura::NoExiste)
        motivo = Archivos::MotivoLectura(lectura, ruta);
    else if (RutinasGenerales::CodigoComparable(codigo).isEmpty() || codigo.contains(QLatin1Char(','))
             || Archivos::RutaConControles(codigo))
        motivo = QStringLiteral("El código de empresa \"") + codigo
                 + QStringLiteral("\" no puede ir en el archivo de empresas: no puede estar en blanco ni tener comas ni caracteres de control.");
    else if (Archivos::RutaConControles(carpeta))
        motivo = QStringLiteral("La carpeta de la empresa tiene caracteres de control: no puede ir en el archivo de empresas.");
    else
        for (const QString& texto : {codigo, carpeta})
            if (Ansi::Decodificar(Ansi::Codificar(texto)) != texto)
                motivo = QStringLiteral("\"") + texto
                         + QStringLiteral("\" tiene caracteres que el archivo de empresas (Windows-1252) no puede escribir.");
    if (motivo.isEmpty()) return true;
    if (error) *error = motivo + QStringLiteral(" No se creó nada.");
    return false;
}

bool EsServidor(const Opciones& o)
{
    return o.Motor == QLatin1String("POSTGRESQL") || o.Motor == QLatin1String("MYSQL");
}

bool EsPostgres(const Opciones& o)
{
    return o.Motor == QLatin1String("POSTGRESQL");
}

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
// The SQLite work folders, beside the company's files.
constexpr QLatin1String kPrefijoObra(".rivi12.obra-");

// What a MariaDB build found before it wrote anything, and what it made: the
// objects of each database ("KIND NAME"), whether <base>_terc was there and
// whether the build made it, and the tables it made, by database, in the
// order made.
struct ObraMysql {
    QMap<QString, QStringList> antes;
    bool tercHabia = false, tercCreada = false;
    QMap<QString, QStringList> creados;
};

// The objects of a MariaDB database, each "KIND NAME", sorted: tables, views,
// sequences, routines, triggers and events. False when they cannot be read.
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
        if (motivo) *motivo = q.lastError().text();
        return false;
    }
    for (int i = 0; i < 4; ++i) q.addBindValue(base);
    if (!q.exec()) {
        if (motivo) *motivo = q.lastError().text();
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
                         + q.lastError().text());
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
                         + q.lastError().text());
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
    bool empresa = obra->tercHabia
                   && Valor(db, QStringLiteral("SELECT schema_comment FROM information_schema.schemata WHERE schema_name = ?"), {terc})
                          .startsWith(QLatin1String(kMarca));
    {
        Consulta m(db);
        if (!m.prepare(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema IN (?, ?) AND table_comment LIKE ?")))
            empresa = true;
        m.addBindValue(o.BaseServidor);
        m.addBindValue(terc.isEmpty() ? o.BaseServidor : terc);
        m.addBindValue(QString::fromLatin1(kMarca) + QLatin1Char('%'));
        if (!m.exec() || m.next()) empresa = true;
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
                     + (empresa ? EmpresaEnLaBase(o.BaseServidor)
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

// What an administrator runs to empty the company's databases on MariaDB,
// which held nothing before the build: each made again as it was.
QString VaciarMysql(const MotorBase& motor, const Opciones& o, const ObraMysql& obra)
{
    QStringList s;
    for (auto it = obra.antes.cbegin(); it != obra.antes.cend(); ++it) {
        s << QStringLiteral("DROP DATABASE ") + MotorNombres::Identificador(motor, it.key());
        if (it.key() == o.BaseServidor || obra.tercHabia) s << QStringLiteral("CREATE DATABASE ") + MotorNombres::Identificador(motor, it.key());
    }
    return s.join(QStringLiteral("; "));
}

// MariaDB writes its tables at once: a failed build drops what it made, by
// the list it kept, and a <base>_terc it made once nothing else is in it;
// then it compares each database with what it held before. The text says
// whether they are as they were, and otherwise what differs. What could not
// be dropped is named once, by its databases.
QString DeshacerMysql(QSqlDatabase& db, const MotorBase& motor, const Opciones& o, const ObraMysql& obra, bool* perdidaAlFin = nullptr)
{
    const QString terc = NombreTerceros(o);
    Consulta q(db);
    // a lost connection ends the undo at its first statement
    bool perdida = !db.isOpen(), noBorrado = false;
    const auto ejecutar = [&](const QString& sentencia) {
        if (!perdida && q.exec(sentencia)) return true;
        perdida = perdida || motor.ConexionPerdida(motor.Errores(q.lastError()), db);
        return false;
    };
    ejecutar(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (auto it = obra.creados.cbegin(); it != obra.creados.cend(); ++it)
        for (qsizetype i = it.value().size() - 1; i >= 0; --i)
            if (!ejecutar(QStringLiteral("DROP ") + it.value()[i].section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                          + MotorNombres::Identificador(motor, it.key()) + QLatin1Char('.')
                          + MotorNombres::Identificador(motor, it.value()[i].section(QLatin1Char(' '), 1))))
                noBorrado = true;
    QStringList objetosTerc;
    if (obra.tercCreada && !perdida && ObjetosMysql(db, terc, objetosTerc) && objetosTerc.isEmpty()
        && !ejecutar(QStringLiteral("DROP DATABASE ") + MotorNombres::Identificador(motor, terc)))
        noBorrado = true;
    ejecutar(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    if (perdidaAlFin) *perdidaAlFin = perdida;
    const QString bases = QStringList(obra.antes.keys()).join(QStringLiteral(" y "));
    if (perdida)
        return QStringLiteral(" Se perdió la conexión con el servidor y no se pudo deshacer lo creado: ") + bases
               + QStringLiteral(" pueden tener tablas de la empresa (como administrador: ") + VaciarMysql(motor, o, obra) + QStringLiteral(").");
    // "as they were" only when each database holds what it held before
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
        for (const QString& x : ahora)
            if (!it.value().contains(x)) agregados << x;
        for (const QString& x : it.value())
            if (!ahora.contains(x)) faltan << x;
        if (!agregados.isEmpty())
            diferencias << it.key() + QStringLiteral(" tiene ahora ") + agregados.join(QStringLiteral(", "));
        if (!faltan.isEmpty()) diferencias << it.key() + QStringLiteral(" ya no tiene ") + faltan.join(QStringLiteral(", "));
    }
    if (!noBorrado && diferencias.isEmpty()) return QStringLiteral(" Se deshizo lo creado: las bases quedaron como estaban.");
    QString t = QStringLiteral(" Se deshizo lo creado por esta corrida que se pudo borrar, y nada más; las bases no quedaron como estaban");
    if (!diferencias.isEmpty()) t += QStringLiteral(" (") + diferencias.join(QStringLiteral("; ")) + QLatin1Char(')');
    t += QLatin1Char('.');
    if (noBorrado)
        t += QStringLiteral(" No se pudo borrar todo lo creado: para vaciar ") + bases + QStringLiteral(" (como administrador: ")
             + VaciarMysql(motor, o, obra) + QStringLiteral(").");
    return t;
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
        if (error) *error = QStringLiteral("No se puede crear la base externa ") + nombre + QStringLiteral(": ") + q.lastError().text();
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
        if (error) *error = q.lastError().text();
        ok = false;
    }
    return ok;
}

// The company's scripts on an open database; *creados gets what they made.
bool EjecutarScripts(QSqlDatabase& db, const Opciones& o, QString* error, QStringList* creados = nullptr,
                     const EsquemaSql::AntesDeCrear& antes = {})
{
    bool ok = o.CarpetaEsquema.isEmpty() || EsquemaSql::EjecutarCarpeta(db, o.CarpetaEsquema, error, creados, antes, PuertaScripts(db));
    for (const QString& s : o.ScriptsDatos)
        if (ok) ok = EsquemaSql::EjecutarArchivo(db, s, error, creados, antes, PuertaScripts(db));
    return ok;
}

// A server company is checked, then built, and stays undoable until every
// file of the company is in place: PostgreSQL builds it in one transaction,
// committed last; MariaDB writes each table at once and drops what it made.
class ObraServidor {
public:
    explicit ObraServidor(const Opciones& o)
        : o_(o), postgres_(EsPostgres(o)),
          motor_(MotorBase::Para(postgres_ ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"))),
          conexion_(QStringLiteral("instalacion_") + QUuid::createUuid().toString(QUuid::Id128))
    {
    }
    ~ObraServidor()
    {
        if (QSqlDatabase::contains(conexion_)) {
            QSqlDatabase::database(conexion_, false).close();
            QSqlDatabase::removeDatabase(conexion_);
        }
    }
    ObraServidor(const ObraServidor&) = delete;
    ObraServidor& operator=(const ObraServidor&) = delete;

    // Checks, then builds; false with the reason in *error. *version gets
    // the server's version (PostgreSQL: the statement translation casts
    // ROUND's argument only with a known one). antesDeEscribir runs once
    // the checks passed, before the first write; false stops the build.
    // antesDeCrear gets each object (database, kind, name) before it is made.
    bool Construir(QString* error, QString* version, const std::function<bool(const QStringList&, QString*)>& antesDeEscribir,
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
            if (error) *error = QStringLiteral("No se puede abrir la base: ") + db.lastError().text();
            return false;
        }
        if (postgres_) PostgresDirecto::AvisosComoLineas(PostgresDirecto::Conexion(db));
        if (!ControlarServidor(db, *motor_, o_, &obra_, error)) return false;
        if (!antesDeEscribir({o_.Motor, o_.Servidor, o_.Puerto, o_.UsuarioServidor, o_.BaseServidor, NombreTerceros(o_),
                              obra_.tercHabia ? QStringLiteral("1") : QStringLiteral("0"), marca_},
                             error))
            return false;
        controlada_ = true;
        if (version && postgres_) {
            Consulta q(db);
            if (q.exec(QStringLiteral("SHOW server_version_num")) && q.next()) *version = QString::number(q.value(0).toInt() / 10000);
        }
        if (postgres_ && !PorPuerta(db, [&] { return db.transaction(); })) {
            if (error) *error = db.lastError().text();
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

    // The company stays: PostgreSQL commits. False with the reason in *error.
    // antesDeConfirmar gets the transaction's id before the commit is sent
    // (a replay asks the server whether it took effect); false stops.
    bool Confirmar(QString* error, const std::function<bool(const QString&, QString*)>& antesDeConfirmar)
    {
        QSqlDatabase db = QSqlDatabase::database(conexion_, false);
        Consulta q(db);
        // MariaDB has no commit: the database's comment says this run's
        // objects are a whole company, so that a replay of its journal (a
        // copy, a run killed after this) never drops them
        if (!postgres_) {
            if (!antesDeConfirmar(marca_, error)) return false;
            Paso("confirmando");
            if (q.exec(QStringLiteral("ALTER DATABASE ") + MotorNombres::Identificador(*motor_, o_.BaseServidor) + QStringLiteral(" COMMENT '")
                       + marca_ + QString::fromLatin1(kHecha) + QLatin1Char('\'')))
                return true;
            if (error)
                *error = QStringLiteral("No se puede confirmar la empresa en la base ") + o_.BaseServidor + QStringLiteral(": ")
                         + q.lastError().text().simplified();
            return false;
        }
        if (!q.exec(QStringLiteral("SELECT txid_current()")) || !q.next()) {
            if (error) *error = QStringLiteral("No se puede confirmar la empresa en la base ") + o_.BaseServidor + QStringLiteral(": ")
                                + q.lastError().text().simplified();
            return false;
        }
        if (!antesDeConfirmar(q.value(0).toString(), error)) return false;
        q.finish();
        Paso("confirmando");
        if (PorPuerta(db, [&] { return db.commit(); })) return true;
        // The driver's text (libpq's lines, "()" for a state a lost link never
        // sent) goes to the log; the line says what the user needs.
        const QSqlError e = db.lastError();
        qWarning("QPSQL: %s", qUtf8Printable(e.text()));
        const std::vector<ErrorMotor> errores = motor_->Errores(e);
        dudosa_ = motor_->ConexionPerdida(errores, db);
        if (error)
            *error = QStringLiteral("No se puede confirmar la empresa en la base ") + o_.BaseServidor
                     + (dudosa_ ? QString() : QStringLiteral(": ") + errores.front().descripcion);
        return false;
    }

    // Undoes what was built; what became of the server, for the message.
    // *perdida: MariaDB's link was lost, so what it made may be left.
    QString Deshacer(bool* perdida = nullptr)
    {
        if (!controlada_) return {};
        controlada_ = false;
        QSqlDatabase db = QSqlDatabase::database(conexion_, false);
        if (!postgres_) return DeshacerMysql(db, *motor_, o_, obra_, perdida);
        // a lost connection takes the server's transaction with it: nothing to send
        if (db.isOpen() && !dudosa_) PorPuerta(db, [&] { return db.rollback(); });
        if (dudosa_)
            return QStringLiteral(" Se perdió la conexión mientras se confirmaba: si la base ") + o_.BaseServidor
                   + QStringLiteral(" tiene las tablas de la empresa, bórrela y créela de nuevo antes de crearla otra vez.");
        return QStringLiteral(" Nada quedó escrito en la base ") + o_.BaseServidor + QLatin1Char('.');
    }

    // The link was shut (a signal or a bound cut a call): its undo needs another one.
    bool Cortada() const { return controlada_ && ((puerta_ && puerta_->Cortada()) || !QSqlDatabase::database(conexion_, false).isOpen()); }
    // The commit was sent and its answer lost.
    bool Dudosa() const { return dudosa_; }

private:
    const Opciones o_;
    const bool postgres_;
    std::unique_ptr<MotorBase> motor_;
    const QString conexion_;
    ObraMysql obra_;
    bool controlada_ = false, dudosa_ = false;
    // what marks this run's objects on the server
    const QString marca_ = QString::fromLatin1(kMarca) + QUuid::createUuid().toString(QUuid::Id128);
    std::optional<PuertaEnlace> puerta_;
};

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

// The server's part of a run that was killed: PostgreSQL's transaction
// ended with its connection; on MariaDB each object the journal says the
// run was to make goes when it carries that run's mark, and any other found
// under its name is named, untouched (another build's, made since), on a
// link of its own. *ok false when it could not be undone.
QString DeshacerEnServidor(const QStringList& campos, QStringList objetos, const QString& clave, bool* ok,
                           const QString& cual = QStringLiteral("esa creación"))
{
    const auto campo = [&](int i) { return i < campos.size() ? campos[i] : QString(); };
    const QString base = campo(4), marca = campo(7);
    if (campo(0) != QLatin1String("MYSQL")) return QStringLiteral(" Nada quedó escrito en la base ") + base + QLatin1Char('.');
    const std::unique_ptr<MotorBase> motor = MotorBase::Para(QStringLiteral("QMYSQL"));
    QString t;
    EnEnlaceDelDiario(motor->Driver(), campos, clave, base, [&](QSqlDatabase& db) {
        Consulta q(db);
        const auto id = [&](const QString& n) { return MotorNombres::Identificador(*motor, n); };
        bool hecho = Abrir(db) && q.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        // the run had made its company whole (a copy of its journal, replayed later): nothing of it goes
        const bool entera = hecho && !marca.isEmpty()
                            && Valor(db, QStringLiteral("SELECT CONCAT('=', schema_comment) FROM information_schema.schemata WHERE schema_name = ?"), {base})
                                   == QLatin1Char('=') + marca + QString::fromLatin1(kHecha);
        QStringList ajenos, borrados;
        if (entera) objetos.clear();
        QString fallo;
        for (qsizetype i = objetos.size() - 1; hecho && i >= 0; --i) {
            const QString b = objetos[i].section(QLatin1Char(' '), 0, 0), tipo = objetos[i].section(QLatin1Char(' '), 1, 1),
                          nombre = objetos[i].section(QLatin1Char(' '), 2);
            const bool esBase = tipo == QLatin1String("DATABASE");
            // "=" and its comment when it is there, nothing when it is not
            Consulta c(db);
            hecho = c.prepare(esBase ? QStringLiteral("SELECT CONCAT('=', schema_comment) FROM information_schema.schemata WHERE schema_name = ?")
                                     : QStringLiteral("SELECT CONCAT('=', table_comment) FROM information_schema.tables "
                                                      "WHERE table_schema = ? AND table_name = ?"));
            c.addBindValue(b);
            if (!esBase) c.addBindValue(nombre);
            hecho = hecho && c.exec();
            if (!hecho) {
                fallo = c.lastError().text();
                break;
            }
            if (!c.next()) continue;
            const QString nombrado = esBase ? b : b + QLatin1Char('.') + nombre;
            if (marca.isEmpty() || c.value(0).toString() != QLatin1Char('=') + marca) {
                ajenos << nombrado;
                continue;
            }
            if (esBase) {
                // a database of the run's holding another's objects stays
                QStringList dentro;
                hecho = ObjetosMysql(db, b, dentro);
                if (hecho && !dentro.isEmpty()) {
                    ajenos << nombrado;
                    continue;
                }
            }
            hecho = hecho && q.exec(QStringLiteral("DROP ") + (esBase ? QStringLiteral("DATABASE ") + id(b) : tipo + QLatin1Char(' ') + id(b) + QLatin1Char('.') + id(nombre)));
            if (hecho) borrados << nombrado;
        }
        if (entera) {
            t = QStringLiteral(" La base ") + base + QStringLiteral(" tiene la empresa completa que hizo ") + cual + QStringLiteral(": no se tocó.");
        } else if (hecho) {
            t = borrados.isEmpty() ? QStringLiteral(" Nada de ") + cual + QStringLiteral(" quedaba en el servidor.")
                                   : QStringLiteral(" Se deshizo lo creado en el servidor por ") + cual + QStringLiteral(" (") + QString::number(borrados.size())
                                         + (borrados.size() > 1 ? QStringLiteral(" objetos).") : QStringLiteral(" objeto)."));
            if (!ajenos.isEmpty())
                t += QStringLiteral(" No se tocó lo que no hizo ") + cual + QStringLiteral(": ") + ajenos.join(QStringLiteral(", ")) + QLatin1Char('.');
        } else {
            t = QStringLiteral(" No se pudo deshacer lo creado en el servidor (")
                + (!db.isOpen() ? db.lastError().text() : !fallo.isEmpty() ? fallo : q.lastError().text()).simplified()
                + QStringLiteral("): con RIVI12_DEMO_PASSWORD, la próxima corrida lo intenta de nuevo.");
        }
        *ok = hecho;
    });
    return t;
}

// A killed run's, with the password from RIVI12_DEMO_PASSWORD.
QString DeshacerCortado(const QStringList& campos, const QStringList& objetos, bool* ok)
{
    return DeshacerEnServidor(campos, objetos, qEnvironmentVariable("RIVI12_DEMO_PASSWORD"), ok);
}

// Whether the commit a killed run sent took effect, by its transaction's id:
// a transaction whose client died is ended by the server in a moment, so
// one still running is waited for briefly. The password comes from clave.
Diario::Confirmada ConfirmadaPostgres(const QStringList& campos, const QString& marca, const QString& clave, QString* motivo)
{
    const auto campo = [&](int i) { return i < campos.size() ? campos[i] : QString(); };
    if (campo(0) != QLatin1String("POSTGRESQL")) return Diario::Confirmada::No;
    Diario::Confirmada c = Diario::Confirmada::NoSe;
    QString estado;
    EnEnlaceDelDiario(QStringLiteral("QPSQL"), campos, clave, campo(4), [&](QSqlDatabase& db) {
        bool leido = false;
        if (Abrir(db)) {
            bool numero = false;
            const qulonglong xid = marca.toULongLong(&numero);
            Consulta q(db);
            for (int vez = 0; numero && vez < 100; ++vez) {
                leido = q.exec(QStringLiteral("SELECT txid_status(%1)").arg(xid)) && q.next();
                estado = leido ? q.value(0).toString() : QString();
                // a signal stops the wait: nothing is touched, the next start asks again
                if (estado != QLatin1String("in progress") || SenalRecibida()) break;
                QThread::msleep(50);
            }
        }
        if (estado == QLatin1String("committed")) c = Diario::Confirmada::Si;
        else if (estado == QLatin1String("aborted")) c = Diario::Confirmada::No;
        else
            *motivo = QStringLiteral(" No se pudo saber si la base ") + campo(4) + QStringLiteral(" guardó la empresa (")
                      + (!db.isOpen() ? db.lastError().text().simplified()
                                      : leido ? QStringLiteral("la transacción sigue abierta") : QStringLiteral("el servidor no lo dice"))
                      + QStringLiteral("): nada se tocó; con RIVI12_DEMO_PASSWORD, la próxima corrida lo averigua de nuevo.");
    });
    return c;
}

// Whether a killed MariaDB run had marked its company whole (the database's comment).
Diario::Confirmada ConfirmadaMysql(const QStringList& campos, const QString& marca, const QString& clave, QString* motivo)
{
    const auto campo = [&](int i) { return i < campos.size() ? campos[i] : QString(); };
    Diario::Confirmada c = Diario::Confirmada::NoSe;
    EnEnlaceDelDiario(QStringLiteral("QMYSQL"), campos, clave, QString(), [&](QSqlDatabase& db) {
        Consulta q(db);
        if (Abrir(db) && q.prepare(QStringLiteral("SELECT CONCAT('=', schema_comment) FROM information_schema.schemata WHERE schema_name = ?"))) {
            q.addBindValue(campo(4));
            if (q.exec())
                c = q.next() && q.value(0).toString() == QLatin1Char('=') + marca + QString::fromLatin1(kHecha) ? Diario::Confirmada::Si
                                                                                                               : Diario::Confirmada::No;
        }
        if (c == Diario::Confirmada::NoSe)
            *motivo = QStringLiteral(" No se pudo saber si la base ") + campo(4) + QStringLiteral(" guardó la empresa (")
                      + (db.isOpen() ? q.lastError().text() : db.lastError().text()).simplified()
                      + QStringLiteral("): nada se tocó; con RIVI12_DEMO_PASSWORD, la próxima corrida lo averigua de nuevo.");
    });
    return c;
}

Diario::Confirmada ConfirmadaEnServidor(const QStringList& campos, const QString& marca, const QString& clave, QString* motivo)
{
    if (!campos.isEmpty() && campos[0] == QLatin1String("MYSQL")) return ConfirmadaMysql(campos, marca, clave, motivo);
    return ConfirmadaPostgres(campos, marca, clave, motivo);
}

Diario::Confirmada ConfirmadaCortada(const QStringList& campos, const QString& marca, QString* motivo)
{
    return ConfirmadaEnServidor(campos, marca, qEnvironmentVariable("RIVI12_DEMO_PASSWORD"), motivo);
}

// A SQLite company is built whole or not at all: its files are made in a
// work folder beside their places (on their file system) and take those
// places together, by renames, only once every other step went well. The
// work folder and every file replaced are in the journal first.
class ObraSqlite {
public:
    ObraSqlite(const QString& carpeta, Diario& diario)
        : carpeta_(ConBarra(carpeta)),
          obra_(carpeta_ + kPrefijoObra + QUuid::createUuid().toString(QUuid::Id128).left(8) + QLatin1Char('/')), diario_(diario)
    {
    }
    // the work folder goes only through its journal entry: by the replay,
    // or by the journal's end once the build is done
    ~ObraSqlite() = default;
    ObraSqlite(const ObraSqlite&) = delete;
    ObraSqlite& operator=(const ObraSqlite&) = delete;

    // Builds the file nombre of the folder in the work folder; false with the reason in *motivo.
    bool Construir(const QString& nombre, const std::function<bool(QSqlDatabase&, QString*)>& construir, QString* motivo)
    {
        principales_ << nombre;
        habia_ << QFileInfo::exists(carpeta_ + nombre);
        if (!hecha_) {
            if (!diario_.Obra(obra_, motivo)) return false;
            if (::mkdir(QFile::encodeName(obra_).constData(), 0700) != 0) {
                *motivo = QStringLiteral("No se puede crear una carpeta de trabajo junto a ") + carpeta_ + nombre + QStringLiteral(": ")
                          + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('.');
                return false;
            }
            hecha_ = true;
            if (!diario_.Identidad(obra_, motivo)) return false;
        }
        const QString conexion = QStringLiteral("instalacion_") + QUuid::createUuid().toString(QUuid::Id128);
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
            db.setDatabaseName(obra_ + nombre);
            if (!db.open()) *motivo = QStringLiteral("No se puede abrir la base: ") + db.lastError().text();
            else ok = construir(db, motivo);
            db.close();
        }
        QSqlDatabase::removeDatabase(conexion);
        return ok;
    }

    // What became of the databases while none took its place.
    QString Estado() const
    {
        QStringList t;
        for (qsizetype i = 0; i < principales_.size(); ++i)
            t << carpeta_ + principales_[i] + (habia_[i] ? QStringLiteral(" quedó como estaba") : QStringLiteral(" no se creó"));
        return QStringLiteral(" No quedó ninguna base a medio hacer: ") + t.join(QStringLiteral("; ")) + QLatin1Char('.');
    }

    // Every file built takes its place; false with the reason in *motivo,
    // and the journal puts back what was replaced.
    bool Poner(QString* motivo)
    {
        // the files kept apart first, the company's own last; never an old log beside a new file
        QStringList archivos = QDir(obra_).entryList(QDir::Files | QDir::Hidden);
        for (const QString& p : principales_) archivos.removeAll(p);
        for (qsizetype i = principales_.size() - 1; i >= 0; --i) archivos << principales_[i];
        // What is replaced is kept aside (a second link, in the work folder)
        // until every file is in place: the journal names it first, so that
        // a failure, a signal or the next start puts it back, the old file's
        // log included, which may hold committed work.
        int n = 0;
        for (const QString& a : archivos) {
            if (a.endsWith(QLatin1String("-wal")) || a.endsWith(QLatin1String("-shm")) || a.endsWith(QLatin1String("-journal"))) continue;
            const QString lugar = carpeta_ + a;
            if (!QFileInfo(lugar).isFile() && !diario_.Apartado(lugar, QString(), obra_ + a, motivo)) return false;
            for (const QString& viejo : {lugar, lugar + QStringLiteral("-wal"), lugar + QStringLiteral("-shm"), lugar + QStringLiteral("-journal")}) {
                if (!QFileInfo(viejo).isFile()) continue;
                const QString aparte = obra_ + QStringLiteral(".viejo-%1").arg(++n);
                if (::link(QFile::encodeName(viejo).constData(), QFile::encodeName(aparte).constData()) != 0) {
                    *motivo = QStringLiteral("No se puede apartar ") + viejo + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))
                              + QLatin1Char('.');
                    return false;
                }
                if (!diario_.Apartado(viejo, aparte, viejo == lugar ? obra_ + a : QString(), motivo)) return false;
                // an old log left beside the new file would be replayed into it
                if (viejo != lugar && ::unlink(QFile::encodeName(viejo).constData()) != 0) {
                    *motivo = QStringLiteral("No se puede quitar ") + viejo + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))
                              + QLatin1Char('.');
                    return false;
                }
            }
            if (std::rename(QFile::encodeName(obra_ + a).constData(), QFile::encodeName(lugar).constData()) != 0) {
                *motivo = QStringLiteral("No se puede poner ") + lugar + QStringLiteral(" en su lugar: ")
                          + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('.');
                return false;
            }
        }
        return true;
    }

private:
    QString carpeta_, obra_;
    Diario& diario_;
    bool hecha_ = false;
    QStringList principales_;
    QList<bool> habia_;
};

// The company's databases on SQLite, built in the work folder: the company
// file and, with its scripts, the external database TERC.db.
bool ConstruirBasesSqlite(ObraSqlite& obra, const Opciones& o, QString* motivo)
{
    if (!obra.Construir(o.ArchivoBase, [&](QSqlDatabase& db, QString* m) { return EjecutarScripts(db, o, m); }, motivo)) return false;
    if (o.CarpetaEsquemaTerceros.isEmpty()) return true;
    return obra.Construir(PrefijoTerceros(o) + QStringLiteral("db"),
                          [&](QSqlDatabase& db, QString* m) {
                              bool ok = db.transaction() && EsquemaSql::EjecutarCarpeta(db, o.CarpetaEsquemaTerceros, m);
                              for (const QString& s : o.ScriptsTerceros)
                                  if (ok) ok = EsquemaSql::EjecutarArchivo(db, s, m);
                              return ok && db.commit();
                          },
                          motivo);
}

bool CrearUsuarios(const Opciones& o, QString* error)
{
    std::vector<RutinasGenerales::RegistroUsuario> usuarios;
    // Every users file holds the built-in security administrator (without a
    // password: security off) and the supervisor.
    QStringList codigos = o.Usuarios;
    for (const QString& propio : {QStringLiteral("DOVOZ"), QStringLiteral("DOROZ")})
        if (!codigos.contains(propio)) codigos.prepend(propio);
    for (const QString& codigo : codigos) {
        RutinasGenerales::RegistroUsuario u;
        u.Codigo = codigo;
        u.Nombre = codigo;
        u.Nivel = QStringLiteral("9");
        usuarios.push_back(u);
    }
    const QString ruta = o.CarpetaEmpresa + QStringLiteral("Kel2Pas.dat");
    if (!RutinasGenerales::EscribeArchivoUsuarios(ruta, RutinasGenerales::CabeceraUsuarios{}, usuarios)) {
        if (error) *error = QStringLiteral("No se puede escribir ") + ruta;
        return false;
    }
    return true;
}

} // namespace

QString PrefijoTerceros(const Opciones& o)
{
    if (o.CarpetaEsquemaTerceros.isEmpty()) return {};
    // on SQLite the file TERC.db of the company folder, attached under that name
    if (!EsServidor(o)) return QStringLiteral("TERC.");
    return o.Motor == QLatin1String("POSTGRESQL") ? QStringLiteral("terc.") : o.BaseServidor + QStringLiteral("_terc.");
}

QString TextoKel2Base(const Opciones& o)
{
    QString t = QStringLiteral("[DATABASE]\n");
    if (EsServidor(o)) {
        t += QStringLiteral("BASE=") + o.Motor + QLatin1Char('\n');
        t += QStringLiteral("SERVER=") + o.Servidor
             + (o.Puerto.isEmpty() ? QString() : QLatin1Char(':') + o.Puerto) + QLatin1Char('\n');
        t += QStringLiteral("ARCHIVO=") + o.BaseServidor + QLatin1Char('\n');
        t += QStringLiteral("USUARIO=") + o.UsuarioServidor + QLatin1Char('\n');
        if (!o.ClaveServidor.isEmpty())
            t += QStringLiteral("PWD=") + RutinasBaseDatos::CodificaClave(o.ClaveServidor, true) + QLatin1Char('\n');
        if (!o.VersionBase.isEmpty()) t += QStringLiteral("VERSIONBASE=") + o.VersionBase + QLatin1Char('\n');
        // The SQL forms of the server: without them the file engine's ones
        // apply (#dates#, "DELETE * FROM", "&"), which a server refuses.
        t += QStringLiteral("FECHA='\nDELETE_FROM=DELETE FROM\nFORMATOFECHA=YYYY-MM-DD\n");
        if (o.Motor == QLatin1String("POSTGRESQL")) t += QStringLiteral("CONCATENACION=||\n");
    } else {
        t += QStringLiteral("BASE=ACCESS\n");
        t += QStringLiteral("ARCHIVO=") + o.ArchivoBase + QLatin1Char('\n');
    }
    t += QStringLiteral("TRANSACCIONES=S\nE-MAIL=NULL\n\n[CONTABILIDAD]\nBASE=SIN CONEXION\n\n[TERCEROS]\nARCHIVO=")
         + PrefijoTerceros(o) + QLatin1Char('\n');
    return t;
}

namespace {

// A value of the program's registry key, written through the store: its
// code, so that a failure is one line of the builder's, never a box.
long GrabarRegistro(AlmacenRegistro::HKEY raiz, const QString& seccion, const QString& nombre, const QString& valor)
{
    AlmacenRegistro::HKEY clave = 0;
    long r = AlmacenRegistro::CrearClave(raiz, ConstantesInicio::ClaveRegistroBase + Registry::NormalizaClave(seccion), clave);
    if (r != 0) return r;
    r = AlmacenRegistro::EscribirValor(clave, Registry::NormalizaClave(nombre), AlmacenRegistro::REG_SZ, valor);
    AlmacenRegistro::CerrarClave(clave);
    return r;
}

// A replay's files and company, for the message: the files put back, or
// those not, what is whole, and how the rest is finished; never advice that
// would build a whole company again.
QString TextoDetenida(const Diario::Resultado& r, const QString& carpeta);

QString TextoReposicion(const Diario::Resultado& r, const QString& carpeta, const QString& empresaEntera)
{
    if (r.detenida) return QStringLiteral(" Al deshacerla") + TextoDetenida(r, ConBarra(QFileInfo(carpeta).absoluteFilePath()));
    QString t = r.servidor;
    if (!r.noRepuestos.isEmpty()) {
        t += QStringLiteral(" No se pudo volver a dejar como estaba: ") + r.noRepuestos.join(QStringLiteral(", "))
             + QStringLiteral("; lo que tenía está guardado y la próxima creación en ") + carpeta
             + QStringLiteral(" lo repone antes de empezar.");
        if (!empresaEntera.isEmpty()) t += QLatin1Char(' ') + empresaEntera;
    } else if (!r.nombrados.isEmpty()) {
        t += QLatin1Char(' ') + r.nombrados.join(QStringLiteral(", "))
             + (r.nombrados.size() > 1 ? QStringLiteral(" quedaron como estaban.") : QStringLiteral(" quedó como estaba."));
    }
    if (!r.ajenos.isEmpty())
        t += QStringLiteral(" Se dejó sin tocar lo que ya no es lo que hizo esa creación: ") + r.ajenos.join(QStringLiteral(", ")) + QLatin1Char('.');
    return t;
}

// Why a replay that found the companies list saved anew (someone else's
// now) would leave it naming a company whose folder it removes; empty when
// it would not.
Diario::Objecion ListaSinCarpetas(const QString& instalacion)
{
    const QString lista = QDir::cleanPath(QFileInfo(instalacion + QStringLiteral("Kel2Emp.dat")).absoluteFilePath());
    return [lista](const QStringList& ajenos, const QStringList& quitadas) -> QString {
        bool suya = true;
        for (const QString& a : ajenos)
            if (QDir::cleanPath(a) == lista) suya = false;
        if (suya || quitadas.isEmpty()) return {};
        QByteArray datos;
        if (Archivos::LeerCompleto(lista, datos) != Archivos::Lectura::Leido) return {};
        const QString arriba = QFileInfo(lista).absolutePath();
        for (const RutinasGenerales::LineaEmpresas& l : RutinasGenerales::LineasEmpresas(datos)) {
            if (!l.empresa || l.carpeta.isEmpty()) continue;
            const QString f = QString(l.carpeta).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // a relative folder is read from wherever the program runs: the installation's or its parent's
            QStringList posibles = {f};
            if (!QDir::isAbsolutePath(f)) posibles = {arriba + QLatin1Char('/') + f, QFileInfo(arriba).absolutePath() + QLatin1Char('/') + f};
            for (const QString& p : std::as_const(posibles))
                for (const QString& q : quitadas)
                    if (ConBarra(p).startsWith(ConBarra(q)))
                        return lista + QStringLiteral(" se guardó de nuevo después y nombra la empresa ") + l.codigo + QStringLiteral(" en ") + l.carpeta
                               + QStringLiteral(", que esa creación hizo y se quitaría: quite esa línea de ") + lista
                               + QStringLiteral(" (o vuelva a dejarlo como estaba antes) y corra de nuevo");
        }
        return {};
    };
}

// A replay that touched nothing because not everything could be put back:
// where the earlier files are, and how to go on.
QString TextoDetenida(const Diario::Resultado& r, const QString& carpeta)
{
    QStringList partes;
    bool apartados = false;
    for (const QString& f : r.faltan)
        partes << QStringLiteral("la base de antes de ") + f.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" ya no está (se había apartado en ")
                      + f.section(QLatin1Char('|'), 1) + QLatin1Char(')');
    for (const QString& c : r.cambiados) {
        partes << c.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" ya no es lo que puso esa creación, y lo que había antes está en ")
                      + c.section(QLatin1Char('|'), 1);
        apartados = true;
    }
    if (!r.sinCopia.isEmpty())
        partes << QStringLiteral("falta la copia de cómo estaba ") + r.sinCopia.join(QStringLiteral(", ")) + QStringLiteral(" (en ") + carpeta
                      + QStringLiteral(".rivi12-demo.diario.d/)");
    if (!r.objecion.isEmpty()) partes << r.objecion;
    QString t = QStringLiteral(": no se puede reponer todo (") + partes.join(QStringLiteral("; "))
                + QStringLiteral("), así que no se tocó nada y la empresa quedó a medio hacer; el diario ") + carpeta
                + QStringLiteral(".rivi12-demo.diario queda");
    t += apartados ? QStringLiteral(", con lo apartado.") : QStringLiteral(".");
    if (!r.faltan.isEmpty() || apartados || !r.sinCopia.isEmpty())
        t += QStringLiteral(" Ponga cada archivo de antes en su lugar (o una copia igual) y corra de nuevo; para quedarse con la empresa como está, "
                            "quite el diario.");
    return t;
}

// What a run that did not end left (its journal) is put back before
// anything else; one line says so. False, with the line in *error, when it
// could not all be put back.
bool ReponerCortada(Diario& diario, const QString& instalacion, const std::function<void(const QString&)>& aviso, QString* error)
{
    if (!diario.Pendiente()) return true;
    const Diario::Resultado r = diario.Reponer(DeshacerCortado, ConfirmadaCortada, ListaSinCarpetas(instalacion));
    Paso("repuesta");
    if (!r.fuera.isEmpty()) {
        if (error)
            *error = QStringLiteral("El diario de ") + instalacion + QStringLiteral(" nombra lo que está fuera de esa carpeta (")
                     + r.fuera.join(QStringLiteral(", "))
                     + (r.actuada ? QStringLiteral("), que se encontró al reponer: no se tocó nada fuera de ella y el diario queda.")
                                  : QStringLiteral("): no se tocó nada y el diario queda."));
        return false;
    }
    QString t = QStringLiteral("Una creación anterior en ") + instalacion;
    if (r.detenida) {
        if (error) *error = t + QStringLiteral(" no terminó") + TextoDetenida(r, ConBarra(QFileInfo(instalacion).absoluteFilePath()));
        return false;
    }
    if (r.terminada)
        t += r.noRepuestos.isEmpty() ? QStringLiteral(" había terminado: se quitó su diario, sin deshacer nada.")
                                     : QStringLiteral(" había terminado, pero no se pudo quitar su diario, ") + r.noRepuestos.join(QStringLiteral(", "))
                                           + QStringLiteral(": nada se deshizo; la próxima corrida lo intenta de nuevo.");
    else
        t += (r.conservada ? QStringLiteral(" no terminó después de que el servidor guardó la empresa: quedó completa, como la dejó.")
              : r.intacto ? QStringLiteral(" no terminó.")
                          : QStringLiteral(" no terminó: se repuso lo que había cambiado."))
             + TextoReposicion(r, instalacion, QString());
    if (r.terminada && !r.ajenos.isEmpty())
        t += QStringLiteral(" Se dejó sin tocar lo que ya no es lo que hizo esa creación: ") + r.ajenos.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!r.noRepuestos.isEmpty() || r.servidorPendiente) {
        if (error) *error = SenalRecibida() ? Interrupcion() + QLatin1Char(' ') + t : t;
        return false;
    }
    if (aviso) aviso(t);
    return true;
}

// Another place than the installation folder, named by its settings: the
// registry hive's "Directorio" (the installation folder the program reads),
// or a line of its companies list naming a folder that is there, outside
// it. A folder moved or copied keeps the absolute paths of where it was:
// the program would work on that other installation's companies. One line
// naming the place and how to go on; empty when the folder is used where it is.
QString LugarAjeno(const QString& carpeta, const QString& hive)
{
    const QString instalacion = ConBarra(QFileInfo(carpeta).absoluteFilePath());
    const auto real = [](const QString& ruta) {
        const QString c = QFileInfo(ruta).canonicalFilePath();
        return ConBarra(c.isEmpty() ? QFileInfo(ruta).absoluteFilePath() : c);
    };
    const QString aqui = real(instalacion);
    if (ConstantesInicio::ClaveRegistroBase.isEmpty()) ConstantesInicio::CargaConstantes();
    const QString directorio = AlmacenRegistro::ValorEnArchivo(hive, ConstantesInicio::ClaveRegistroBase + QStringLiteral("Varios"),
                                                               QStringLiteral("Directorio"));
    const QString otra = QString(directorio).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    if (!otra.isEmpty() && (!QDir::isAbsolutePath(otra) || real(otra) != aqui))
        return instalacion + QStringLiteral(" es la instalación de ") + directorio + QStringLiteral(" (el valor Directorio de ") + hive
               + QStringLiteral(", que es lo que el programa lee): no se hizo nada. Úsela en ") + directorio
               + QStringLiteral(" (vuelva a ponerla allí) o haga la empresa de nuevo en una carpeta vacía.");
    QByteArray datos;
    if (Archivos::LeerCompleto(instalacion + QStringLiteral("Kel2Emp.dat"), datos) != Archivos::Lectura::Leido) return {};
    for (const RutinasGenerales::LineaEmpresas& l : RutinasGenerales::LineasEmpresas(datos)) {
        const QString f = QString(l.carpeta).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // a company folder that is a link (its data on another disk) is still this installation's
        if (!l.empresa || !QDir::isAbsolutePath(f) || !QFileInfo(f).isDir() || ConBarra(QDir::cleanPath(f)).startsWith(instalacion)
            || real(f).startsWith(aqui))
            continue;
        return instalacion + QStringLiteral("Kel2Emp.dat nombra la empresa ") + l.codigo + QStringLiteral(" en ") + l.carpeta
               + QStringLiteral(", fuera de ") + instalacion + QStringLiteral(" (lo que el programa lee): no se hizo nada. Use esta instalación donde "
                                                                             "estaba, o quite esa línea de Kel2Emp.dat si la empresa no es suya.");
    }
    return {};
}

} // namespace

bool Reponer(const QString& carpeta, const std::function<void(const QString&)>& aviso, QString* error)
{
    const QString instalacion = ConBarra(carpeta);
    if (!QFileInfo(instalacion).isDir()) return true;
    {
        Diario diario(instalacion);
        // nothing left by another run: no lock either, so a lot runs on a folder it may not write
        if (diario.Pendiente()) {
            const AtencionSenales senales;
            if (!diario.Tomar(error) || !ReponerCortada(diario, instalacion, aviso, error)) return false;
        }
    }
    // used only where it is: what a killed build left was put back first, inside the folder only
    const QString ajeno = LugarAjeno(instalacion, instalacion + QStringLiteral("registro/maquina.ini"));
    if (ajeno.isEmpty()) return true;
    if (error) *error = ajeno;
    return false;
}

QString ClavePendiente(const QString& carpeta)
{
    const Diario diario(ConBarra(carpeta));
    if (!diario.Pendiente()) return {};
    bool confirmacion = false;
    const QStringList s = diario.ServidorPendiente(&confirmacion);
    // a MariaDB company's objects, or whether a PostgreSQL commit took effect
    if (s.size() < 5 || (s[0] != QLatin1String("MYSQL") && !confirmacion)) return {};
    return s[3] + QStringLiteral(" on ") + s[1] + (s[2].isEmpty() ? QString() : QLatin1Char(':') + s[2]);
}

bool Crear(Opciones o, QString* error)
{
    o.CarpetaInstalacion = ConBarra(o.CarpetaInstalacion);
    if (o.CarpetaEmpresa.isEmpty()) o.CarpetaEmpresa = o.CarpetaInstalacion + o.CodigoEmpresa + QLatin1Char('/');
    o.CarpetaEmpresa = ConBarra(o.CarpetaEmpresa);
    const QString empresas = o.CarpetaInstalacion + QStringLiteral("Kel2Emp.dat");
    if (!ControlarLista(empresas, o.CodigoEmpresa, o.CarpetaEmpresa, error)) return false;
    const AtencionSenales senales;
    // One build at a time in the folder: its lock is beside it, taken before
    // the folder is made, so that a run makes, and its journal undoes, only
    // a folder made under its own lock. The levels above it are no part of
    // the installation and stay.
    const QString padre = QFileInfo(QDir::cleanPath(QFileInfo(o.CarpetaInstalacion).absoluteFilePath())).absolutePath();
    if (!QDir().mkpath(padre)) {
        if (error) *error = QStringLiteral("No se puede crear ") + padre + QStringLiteral(". No se escribió nada.");
        return false;
    }
    Diario diario(o.CarpetaInstalacion);
    if (!diario.Tomar(error)) return false;
    Paso("cerrojo");
    if (QFileInfo(o.CarpetaInstalacion).isDir()) {
        // the folder holds its own lock once it is there
        if (!diario.TomarCarpeta(error) || !ReponerCortada(diario, o.CarpetaInstalacion, o.Aviso, error)) return false;
        // used only where it is
        const QString ajeno = LugarAjeno(o.CarpetaInstalacion, o.RegistroMaquina.isEmpty() ? o.CarpetaInstalacion + QStringLiteral("registro/maquina.ini")
                                                                                          : o.RegistroMaquina);
        if (!ajeno.isEmpty()) {
            if (error) *error = ajeno;
            return false;
        }
    }
    // a killed first build put back took the folder with it: made again
    if (!QFileInfo(o.CarpetaInstalacion).isDir()) {
        if (::mkdir(QFile::encodeName(o.CarpetaInstalacion).constData(), 0777) != 0) {
            if (error)
                *error = QStringLiteral("No se puede crear ") + o.CarpetaInstalacion + QStringLiteral(": ")
                         + QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(". No se escribió nada.");
            return false;
        }
        // the journal lives in the folder: the folder is its first entry, with its identity
        QString motivo;
        if (!diario.TomarCarpeta(&motivo) || !diario.Carpeta(o.CarpetaInstalacion, &motivo) || !diario.Identidad(o.CarpetaInstalacion, &motivo)) {
            QFile::remove(o.CarpetaInstalacion + QStringLiteral(".rivi12-demo.diario"));
            ::rmdir(QFile::encodeName(o.CarpetaInstalacion).constData());
            if (error) *error = motivo + QStringLiteral(" No se escribió nada.");
            return false;
        }
    }
    std::optional<ObraSqlite> obra;
    std::optional<ObraServidor> obraServidor;
    QString motivo;
    // whether an earlier company is there, whose databases a failure before they take their place leaves whole
    const bool habiaEmpresa = QFileInfo::exists(o.CarpetaEmpresa + QStringLiteral("Kel2Base.ini"));
    bool basesPuestas = false;
    // the server's commit took effect: the company stays whole, files and server
    bool confirmada = false;
    const auto falla = [&] {
        // a signal stopped the build, between steps or by cutting a wait; the undo's own waits are bound as any
        const bool senal = SenalRecibida();
        if (senal) {
            motivo = Interrupcion();
            SenalAtendida();
        }
        QString t = motivo;
        if (!t.endsWith(QLatin1Char('.'))) t += QLatin1Char('.');
        if (obra) t += obra->Estado();
        // A signal that cut the server's link leaves its undo to another link,
        // through the journal's server entries, as the next start would: what
        // that cannot do in time stays journaled, with the folder, for it.
        const bool cortada = senal && obraServidor && obraServidor->Cortada();
        const Diario::Consulta consulta = [&](const QStringList& campos, const QString& marca, QString* m) {
            return ConfirmadaEnServidor(campos, marca, o.ClaveServidor, m);
        };
        const Diario::Resultado r = diario.Reponer(
            [&](const QStringList& campos, const QStringList& objetos, bool* ok) {
                if (!obraServidor) return DeshacerCortado(campos, objetos, ok);
                // the commit's answer was lost, and the server says it did not take effect
                if (cortada && obraServidor->Dudosa()) return QStringLiteral(" Nada quedó escrito en la base ") + o.BaseServidor + QLatin1Char('.');
                if (cortada) return DeshacerEnServidor(campos, objetos, o.ClaveServidor, ok, QStringLiteral("esta creación"));
                bool perdida = false;
                const QString hecho = obraServidor->Deshacer(&perdida);
                // a server silent after the signal: the next start undoes what the journal names
                if (!senal || !perdida) return hecho;
                *ok = false;
                return QStringLiteral(" El servidor dejó de responder y no se pudo deshacer lo creado en ") + o.BaseServidor
                       + QStringLiteral(": el diario lo guarda; con RIVI12_DEMO_PASSWORD, la próxima corrida lo deshace.");
            },
            [&](const QStringList& campos, const QString& marca, QString* m) {
                if (confirmada) return Diario::Confirmada::Si;
                return cortada ? consulta(campos, marca, m) : Diario::Confirmada::No;
            });
        obra.reset();
        obraServidor.reset();
        QString entera;
        if (r.conservada && confirmada) {
            t += QStringLiteral(" La creación no terminó después de que el servidor guardó la empresa ") + o.CodigoEmpresa
                 + QStringLiteral(": quedó completa, como la dejó.");
            if (!r.noRepuestos.isEmpty())
                t += QStringLiteral(" No se pudo quitar su diario, ") + r.noRepuestos.join(QStringLiteral(", ")) + QStringLiteral(": la próxima corrida en ")
                     + o.CarpetaInstalacion + QStringLiteral(" sólo lo quita, sin deshacer nada.");
            if (error) *error = t;
            return false;
        }
        // the server had taken the commit the signal cut: every other step was done
        if (r.conservada) t += QStringLiteral(" El servidor ya había guardado la empresa ") + o.CodigoEmpresa + QStringLiteral(": quedó completa.");
        else if (habiaEmpresa && !basesPuestas)
            entera = QStringLiteral("La empresa ") + o.CodigoEmpresa + QStringLiteral(" que ya había sigue completa: sus bases no se tocaron.");
        else if (!habiaEmpresa)
            entera = QStringLiteral("No hay empresa ") + o.CodigoEmpresa + QStringLiteral(" completa en ") + o.CarpetaInstalacion
                     + QStringLiteral(" hasta que eso se reponga.");
        t += TextoReposicion(r, o.CarpetaInstalacion, entera);
        if (error) *error = t;
        return false;
    };
    // a step done, then the signal that came meanwhile stops the build
    const auto interrumpida = [&](const char* paso) {
        Paso(paso);
        if (!SenalRecibida()) return false;
        motivo = Interrupcion();
        return true;
    };
    // folders this run makes go again when the company is not made: each
    // level in the journal before it is made, and by its identity once made
    const auto crearCarpeta = [&](const QString& carpeta) {
        QStringList faltan;
        for (QFileInfo i(QDir::cleanPath(QFileInfo(carpeta).absoluteFilePath())); !i.exists() && !i.isSymLink() && !i.isRoot();
             i.setFile(i.absolutePath()))
            faltan.prepend(i.absoluteFilePath());
        for (const QString& f : std::as_const(faltan)) {
            if (!diario.Carpeta(f, &motivo)) return false;
            if (::mkdir(QFile::encodeName(f).constData(), 0777) == 0) {
                if (!diario.Identidad(f, &motivo)) return false;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (QFileInfo(carpeta).isDir()) return true;
        motivo = QStringLiteral("No se puede crear ") + carpeta;
        return false;
    };
    if (!crearCarpeta(o.CarpetaEmpresa)) return falla();
    // On SQLite the databases wait in their work folder, and a server's
    // company stays undoable, until every other step went well: a failure at
    // any step leaves an earlier company's files, the registry hives and the
    // server as they were.
    if (EsServidor(o)) {
        obraServidor.emplace(o);
        if (!obraServidor->Construir(
                &motivo, &o.VersionBase, [&](const QStringList& campos, QString* m) { return diario.Servidor(campos, m); },
                [&](const QString& base, const QString& tipo, const QString& nombre, QString* m) { return diario.Objeto(base, tipo, nombre, m); }))
            return falla();
        if (interrumpida("servidor")) return falla();
    } else {
        obra.emplace(o.CarpetaEmpresa, diario);
        if (!ConstruirBasesSqlite(*obra, o, &motivo)) return falla();
        if (interrumpida("obra")) return falla();
    }
    const QString ini = o.CarpetaEmpresa + QStringLiteral("Kel2Base.ini");
    if (!diario.Archivo(ini, QStringLiteral("Kel2Base.ini"), false, &motivo) || !Escribir(ini, TextoKel2Base(o), &motivo, kSoloGrupo)
        || !diario.Identidad(ini, &motivo))
        return falla();
    if (interrumpida("archivos")) return falla();

    // The registry: installation folder and default company and user.
    if (o.RegistroMaquina.isEmpty()) o.RegistroMaquina = o.CarpetaInstalacion + QStringLiteral("registro/maquina.ini");
    if (o.RegistroUsuario.isEmpty()) o.RegistroUsuario = o.CarpetaInstalacion + QStringLiteral("registro/usuario.ini");
    qputenv("RIVI12_REGISTRO_MAQUINA", o.RegistroMaquina.toLocal8Bit());
    qputenv("RIVI12_REGISTRO_USUARIO", o.RegistroUsuario.toLocal8Bit());
    if (ConstantesInicio::ClaveRegistroBase.isEmpty()) ConstantesInicio::CargaConstantes();
    // Every hive written (the machine's, and the printers' one) is in the
    // journal, its lock file too: remembered before its first write.
    const auto raizImpresoras = static_cast<AlmacenRegistro::HKEY>(Registry::RaizActual());
    const QString deImpresoras = AlmacenRegistro::RutaArchivo(raizImpresoras);
    QStringList hives = {o.RegistroMaquina};
    if (QFileInfo(deImpresoras).absoluteFilePath() != QFileInfo(o.RegistroMaquina).absoluteFilePath()) hives << deImpresoras;
    const QString instalacion = ConBarra(QFileInfo(o.CarpetaInstalacion).absoluteFilePath());
    for (const QString& hive : std::as_const(hives)) {
        const QString ruta = QDir::cleanPath(QFileInfo(hive).absoluteFilePath());
        // a hive the store would refuse (a device, a folder) is said here, in the builder's one line
        const Archivos::Lectura lectura = Archivos::ControlaArchivoPropio(hive);
        if (lectura == Archivos::Lectura::NoRegular) {
            motivo = QStringLiteral("No se puede escribir el registro: ") + Archivos::MotivoLectura(lectura, hive);
            return falla();
        }
        if (!crearCarpeta(QFileInfo(ruta).absolutePath())) {
            motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": no se puede crear ")
                     + QFileInfo(ruta).absolutePath();
            return falla();
        }
        // the lock file after the hive in the replay: the hive goes back under it first
        if (!diario.Archivo(hive + QStringLiteral(".lock"), QString(), false, &motivo)
            || !diario.Archivo(hive, ruta.startsWith(instalacion) ? ruta.mid(instalacion.size()) : ruta, true, &motivo))
            return falla();
    }
    const auto grabar = [&](AlmacenRegistro::HKEY raiz, const QString& hive, const QString& clave, const QString& nombre, const QString& valor) {
        const long r = GrabarRegistro(raiz, clave, nombre, valor);
        if (r == 0) return true;
        motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": ")
                 + ErroresSistema::Mensaje(r).simplified();
        return false;
    };
    if (!grabar(AlmacenRegistro::HKEY_LOCAL_MACHINE, o.RegistroMaquina, QStringLiteral("Varios"), QStringLiteral("Directorio"), o.CarpetaInstalacion))
        return falla();
    // This terminal has the PDF logical printer "P" enabled.
    const QString impresoras = QStringLiteral("Impresoras\\") + o.CodigoEmpresa;
    QList<std::array<QString, 3>> valores;
    for (const QString& clave : {impresoras, QStringLiteral("Impresoras")})
        valores.append({clave, QStringLiteral("P"), QStringLiteral("PDF (archivo)")});
    for (const QString& clave : {impresoras + QStringLiteral("\\P"), QStringLiteral("Impresoras\\P")}) {
        valores.append({clave, QStringLiteral("Tipo"), QStringLiteral("Windows")});
        valores.append({clave, QStringLiteral("Nombre"), QStringLiteral("Rivi12 PDF")});
        valores.append({clave, QStringLiteral("PDFAutomatico"), QStringLiteral("S")});
    }
    for (const auto& [clave, nombre, valor] : std::as_const(valores))
        if (!grabar(raizImpresoras, deImpresoras, clave, nombre, valor)) return falla();
    for (const QString& hive : std::as_const(hives))
        if (!diario.Identidad(hive, &motivo) || !diario.Identidad(hive + QStringLiteral(".lock"), &motivo)) return falla();
    if (interrumpida("registro")) return falla();
    const QString usuarios = o.CarpetaEmpresa + QStringLiteral("Kel2Pas.dat");
    if (!diario.Archivo(usuarios, QStringLiteral("Kel2Pas.dat"), false, &motivo) || !CrearUsuarios(o, &motivo)
        || !diario.Identidad(usuarios, &motivo))
        return falla();
    // the companies list names the company only once it is whole
    QByteArray lista;
    if (!ListaEmpresas(empresas, o.CodigoEmpresa, o.CarpetaEmpresa, lista, &motivo)
        || !diario.Archivo(empresas, QStringLiteral("Kel2Emp.dat"), false, &motivo) || !EscribirBytes(empresas, lista, &motivo)
        || !diario.Identidad(empresas, &motivo))
        return falla();
    if (interrumpida("lista")) return falla();
    // the databases last, all or none
    basesPuestas = true;
    if (obra && !obra->Poner(&motivo)) return falla();
    if (interrumpida("bases")) return falla();
    // the server's company last: its files are in place
    if (obraServidor
        && !obraServidor->Confirmar(&motivo, [&](const QString& marca, QString* m) { return diario.Confirmacion(marca, m); }))
        return falla();
    confirmada = obraServidor.has_value();
    Paso("confirmada");
    // The journal's removal is the build's last step and its outcome: one
    // that says the build ended but stays leaves the company as made, and
    // the build is not done until it goes (the next start only removes it).
    if (!diario.Terminar(&motivo)) {
        if (!diario.Terminada()) return falla();
        if (error)
            *error = motivo + QStringLiteral(" La creación no terminó: la empresa ") + o.CodigoEmpresa
                     + QStringLiteral(" quedó hecha, y la próxima corrida en ") + o.CarpetaInstalacion
                     + QStringLiteral(" sólo quita el diario, sin deshacer nada.");
        return false;
    }
    return true;
}

} // namespace Instalacion
