#include "data/EsquemaSql.h"

#include "data/MotorBase.h"
#include "data/clsConexion.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EsquemaSql {

QString MotorDe(const QSqlDatabase& db)
{
    const QString d = MotorBase::Para(db.driverName().toUpper())->Dialecto();
    return d.isEmpty() ? db.driverName().toLower() : d;
}

QStringList Sentencias(const QString& texto, const QString& motor)
{
    QStringList salida;
    QString actual;
    const QString propio = QStringLiteral("--@") + motor + QLatin1Char(' ');
    const auto lineas = QString(texto).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                            .split(QLatin1Char('\n'));
    for (QString linea : lineas) {
        const QString limpia = linea.trimmed();
        if (limpia.startsWith(propio)) {
            linea = limpia.mid(propio.size());
        } else if (limpia.startsWith(QLatin1String("--")) || limpia.isEmpty()) {
            continue;
        }
        actual += linea + QLatin1Char('\n');
        if (linea.trimmed().endsWith(QLatin1Char(';'))) {
            QString s = actual.trimmed();
            s.chop(1);
            if (!s.trimmed().isEmpty()) salida << s.trimmed();
            actual.clear();
        }
    }
    if (!actual.trimmed().isEmpty()) salida << actual.trimmed();
    if (motor == QLatin1String("mysql")) {
        // MySQL's TIMESTAMP holds only 1970 to 2038 and follows the session's
        // time zone: dates are DATETIME there.
        static const QRegularExpression reTimestamp(QStringLiteral(R"(\bTIMESTAMP\b)"),
                                                    QRegularExpression::CaseInsensitiveOption);
        for (QString& s : salida) s.replace(reTimestamp, QStringLiteral("DATETIME"));
    }
    return salida;
}

QString TextoError(const QSqlError& e)
{
    static const QRegularExpression vacio(QStringLiteral("\\(\\s*\\)\\s*$"));
    QString base = e.databaseText();
    // the driver puts the state in brackets after the message, empty when none came
    if (e.nativeErrorCode().trimmed().isEmpty()) base.remove(vacio);
    base = base.trimmed();
    const QString driver = e.driverText().trimmed();
    return base + (base.isEmpty() || driver.isEmpty() ? QString() : QStringLiteral(" ")) + driver;
}

namespace {

// A database held in memory (or unnamed) has no file to keep beside it.
bool EnArchivo(const QSqlDatabase& db)
{
    const QString n = db.databaseName().trimmed();
    return !n.isEmpty() && n != QLatin1String(":memory:") && !n.startsWith(QLatin1String("file:"));
}

bool LeerTexto(const QString& ruta, QString& texto, QString* error)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("No se puede abrir ") + ruta + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // a script read in part would make only part of the tables
    if (bytes.size() != f.size()) {
        if (error) *error = QStringLiteral("No se puede leer ") + ruta + QStringLiteral(": ") + f.errorString();
        return false;
    }
    texto = QString::fromUtf8(bytes);
    return true;
}

bool EjecutarTexto(QSqlDatabase db, const QString& ruta, const QString& texto, QString* error, QStringList* creados,
                   bool soloFaltantes = false, const AntesDeCrear& antes = {}, const Puerta& puerta = {});

// The log file keeps live tickets: owner and group only, as the dumps. An
// existing file with wider rights is narrowed; its -wal and -shm too (SQLite
// gives them the rights of the main file).
bool SoloDuenioYGrupo(const QString& archivo, QString* error)
{
    for (const QString& f : {archivo, archivo + QStringLiteral("-wal"), archivo + QStringLiteral("-shm")}) {
        struct stat st {};
        const QByteArray local = QFile::encodeName(f);
        if (::stat(local.constData(), &st) != 0) continue;
        const mode_t modo = st.st_mode & 07777;
        if ((modo & ~mode_t(0660)) == 0) continue;
        if (::chmod(local.constData(), modo & 0660) != 0) {
            if (error) *error = QStringLiteral("No se pudieron restringir los permisos de ") + f;
            return false;
        }
    }
    return true;
}

// Creates the file empty (SQLite takes an empty file as a new database) with
// rights 0660 whatever the umask. creado: whether this call made it.
bool CrearArchivoPrivado(const QString& archivo, bool& creado, QString* error)
{
    creado = false;
    const QByteArray local = QFile::encodeName(archivo);
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (fd < 0) {
        if (errno == EEXIST) {
            if (!QFileInfo(archivo).isFile()) {
                if (error) *error = archivo + QStringLiteral(": no es un archivo de base de datos.");
                return false;
            }
            return SoloDuenioYGrupo(archivo, error);
        }
        if (error) *error = QStringLiteral("No se puede crear ") + archivo + QStringLiteral(": ") +
                            QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    creado = true;
    const bool ok = ::fchmod(fd, 0660) == 0;
    ::close(fd);
    if (!ok && error) *error = QStringLiteral("No se pudieron restringir los permisos de ") + archivo;
    return ok;
}

// Runs a script kept apart in its own file beside the main SQLite file: the
// tables (and their indexes) the file lacks are made, the rest is left as
// it is, so that several scripts share one file and an old file receives
// what a newer program adds.
bool EjecutarAparte(const QString& principal, const QString& nombre, const QString& ruta, const QString& texto,
                    QString* error)
{
    static QAtomicInt contador;
    const QString archivo = ArchivoAparte(principal, nombre);
    bool creado = false;
    if (!CrearArchivoPrivado(archivo, creado, error)) return false;
    const QString conexion = QStringLiteral("rivi_aparte_%1").arg(contador.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        a.setDatabaseName(archivo);
        a.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(clsConexion::EsperaMotorBloqueoMs));
        if (!a.open()) {
            if (error) *error = archivo + QStringLiteral(": ") + a.lastError().text();
        } else {
            // the log's writers and the main work never wait for each other's
            // readers; the first write of a new file shows a full disk here
            QSqlQuery diario(a);
            if (clsConexion::DiarioAnticipado && !diario.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
                if (error) *error = archivo + QStringLiteral(": ") + diario.lastError().text();
            } else {
                ok = EjecutarTexto(a, ruta, texto, error, nullptr, true);
            }
            a.close();
        }
    }
    QSqlDatabase::removeDatabase(conexion);
    if (!ok && creado)
        for (const QString& f : {archivo, archivo + QStringLiteral("-wal"), archivo + QStringLiteral("-shm")})
            QFile::remove(f);
    return ok && SoloDuenioYGrupo(archivo, error);
}

// The kind and name of the object a CREATE statement makes; empty otherwise.
bool ObjetoCreado(const QString& sentencia, QString& tipo, QString& nombre)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*CREATE\s+(?:UNIQUE\s+)?(TABLE|INDEX|VIEW|TRIGGER)\s+(?:IF\s+NOT\s+EXISTS\s+)?([A-Za-z_][A-Za-z0-9_]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sentencia);
    if (!m.hasMatch()) return false;
    tipo = m.captured(1).toLower();
    nombre = m.captured(2);
    return true;
}

bool EjecutarTexto(QSqlDatabase db, const QString& ruta, const QString& texto, QString* error, QStringList* creados,
                   bool soloFaltantes, const AntesDeCrear& antes, const Puerta& puerta)
{
    // Runs under the server's own modes (MariaDB's default strict ones too),
    // as a database administrator creating the tables would.
    QSqlQuery q(db);
    for (QString s : Sentencias(texto, MotorDe(db))) {
        QString tipo, nombre;
        if (antes && !antes(s, error)) return false;
        if (soloFaltantes && ObjetoCreado(s, tipo, nombre)) {
            QSqlQuery existe(db);
            // a prepare that failed would leave the binds nothing to bind: its own reason is the one told
            const bool preparada = existe.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type=? AND name=? COLLATE NOCASE"));
            existe.addBindValue(tipo);
            existe.addBindValue(nombre);
            if (!preparada || !existe.exec()) {
                if (error) *error = ruta + QStringLiteral(": ") + TextoError(existe.lastError());
                return false;
            }
            if (existe.next()) continue;
        }
        bool hecha = false;
        if (!puerta) hecha = q.exec(s);
        else if (puerta([&] { hecha = q.exec(s); })) hecha = false;
        if (!hecha) {
            // the statement's first line finds it in the file; the whole of it would bury the reason
            const QString primera = s.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
            if (error)
                *error = ruta + QStringLiteral(", \"") + primera + (primera == s.trimmed() ? QString() : QStringLiteral(" ..."))
                         + QStringLiteral("\": ") + TextoError(q.lastError());
            return false;
        }
        if (creados && ObjetoCreado(s, tipo, nombre) && tipo != QLatin1String("index"))
            creados->append(tipo.toUpper() + QLatin1Char(' ') + nombre);
    }
    return true;
}

} // namespace

bool ConOtroNombre(QString& sentencia, const std::function<QString(const QString&)>& nombre)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\s*(?:CREATE\s+TABLE|CREATE\s+(?:UNIQUE\s+)?INDEX\s+[A-Za-z_][A-Za-z0-9_]*\s+ON|ALTER\s+TABLE|INSERT\s+INTO)\s+)([A-Za-z_][A-Za-z0-9_]*)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sentencia);
    if (!m.hasMatch()) return false;
    sentencia.replace(m.capturedStart(2), m.capturedLength(2), nombre(m.captured(2)));
    return true;
}

bool EjecutarArchivo(QSqlDatabase db, const QString& ruta, QString* error, QStringList* creados, const AntesDeCrear& antes,
                     const Puerta& puerta)
{
    QString texto;
    if (!LeerTexto(ruta, texto, error)) return false;
    const QString aparte = NombreAparte(texto);
    if (!aparte.isEmpty() && MotorDe(db) == QLatin1String("sqlite") && EnArchivo(db))
        return EjecutarAparte(db.databaseName(), aparte, ruta, texto, error);
    return EjecutarTexto(db, ruta, texto, error, creados, false, antes, puerta);
}

QString NombreAparte(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*--@aparte\s+([A-Za-z_][A-Za-z0-9_]*)\s*$)"),
                                       QRegularExpression::MultilineOption);
    const auto m = re.match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString ArchivoAparte(const QString& principal, const QString& nombre)
{
    const QFileInfo f(principal);
    return f.dir().filePath(f.completeBaseName() + QLatin1Char('.') + nombre.toLower() + QStringLiteral(".db"));
}

QStringList ArchivosAparte(const QString& principal, const QString& carpeta)
{
    QStringList scripts;
    const QDir dir(carpeta);
    for (const QString& a : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) scripts << dir.filePath(a);
    return ArchivosAparte(principal, scripts);
}

QStringList ArchivosAparte(const QString& principal, const QStringList& scripts)
{
    QStringList r;
    for (const QString& a : scripts) {
        QString texto;
        if (!LeerTexto(a, texto, nullptr)) continue;
        const QString nombre = NombreAparte(texto);
        // several scripts may share a name: their file counts once
        if (!nombre.isEmpty() && !r.contains(ArchivoAparte(principal, nombre))) r << ArchivoAparte(principal, nombre);
    }
    return r;
}

bool AdjuntarAparte(clsConexion& con, const QString& carpeta, QString* error)
{
    QSqlDatabase db = con.ConexionActiva();
    if (MotorDe(db) != QLatin1String("sqlite") || !EnArchivo(db)) return true;
    // shown and written to the company's error log, as the connection's own failures
    auto falla = [&](const QString& razon, const QString& sentencia = QString()) {
        if (error) *error = razon;
        con.ReportaFalla(QStringLiteral("Adjuntar Base de Datos"), razon, sentencia);
        return false;
    };
    // the scripts of each name, in name order: all of them go into its file
    const QDir dir(carpeta);
    QStringList nombres;
    QMap<QString, QList<QPair<QString, QString>>> scripts;
    for (const QString& a : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QString texto;
        QString motivo;
        if (!LeerTexto(dir.filePath(a), texto, &motivo)) return falla(motivo);
        const QString nombre = NombreAparte(texto);
        if (nombre.isEmpty()) continue;
        const QString clave = nombre.toUpper();
        if (!scripts.contains(clave)) nombres << nombre;
        scripts[clave].append({dir.filePath(a), texto});
    }
    for (const QString& nombre : nombres) {
        const QString archivo = ArchivoAparte(db.databaseName(), nombre);
        QString motivo;
        for (const auto& [ruta, texto] : scripts.value(nombre.toUpper()))
            if (!EjecutarAparte(db.databaseName(), nombre, ruta, texto, &motivo)) return falla(motivo);
        // already attached (a connection opened again keeps nothing, but a
        // second call must not fail)
        QSqlQuery lista(db);
        bool adjunta = false;
        const QString listar = QStringLiteral("PRAGMA database_list");
        if (!lista.exec(listar)) return falla(db.databaseName() + QStringLiteral(": ") + lista.lastError().text(), listar);
        while (lista.next()) adjunta = adjunta || lista.value(1).toString().compare(nombre, Qt::CaseInsensitive) == 0;
        if (adjunta) continue;
        if (!con.AdjuntarBase(archivo, nombre)) {
            if (error) *error = con.ErrDescription();
            return false;
        }
        QSqlQuery q(db);
        QStringList ajustes;
        if (clsConexion::DiarioAnticipado) ajustes << QStringLiteral("PRAGMA ") + nombre + QStringLiteral(".journal_mode=WAL");
        ajustes << QStringLiteral("PRAGMA ") + nombre + QStringLiteral(".synchronous=NORMAL");
        for (const QString& ajuste : ajustes)
            if (!q.exec(ajuste)) return falla(archivo + QStringLiteral(": ") + q.lastError().text(), ajuste);
        // the -wal and -shm the attachment made
        if (!SoloDuenioYGrupo(archivo, &motivo)) return falla(motivo);
    }
    return true;
}

bool EjecutarCarpeta(QSqlDatabase db, const QString& carpeta, QString* error, QStringList* creados, const AntesDeCrear& antes,
                     const Puerta& puerta)
{
    const QDir dir(carpeta);
    const auto archivos = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& a : archivos)
        if (!EjecutarArchivo(db, dir.filePath(a), error, creados, antes, puerta)) return false;
    return true;
}

} // namespace EsquemaSql
