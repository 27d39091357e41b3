#include "data/EsquemaSql.h"

#include "data/clsConexion.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace EsquemaSql {

QString MotorDe(const QSqlDatabase& db)
{
    const QString d = db.driverName().toUpper();
    if (d == QLatin1String("QPSQL")) return QStringLiteral("postgresql");
    if (d == QLatin1String("QSQLITE")) return QStringLiteral("sqlite");
    if (d == QLatin1String("QMYSQL")) return QStringLiteral("mysql");
    return db.driverName().toLower();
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
        if (error) *error = QStringLiteral("No se puede abrir ") + ruta;
        return false;
    }
    texto = QString::fromUtf8(f.readAll());
    return true;
}

bool EjecutarTexto(QSqlDatabase db, const QString& ruta, const QString& texto, QString* error);

// Runs a script kept apart in its own file beside the main SQLite file.
bool EjecutarAparte(const QString& principal, const QString& nombre, const QString& ruta, const QString& texto,
                    QString* error)
{
    static QAtomicInt contador;
    const QString archivo = ArchivoAparte(principal, nombre);
    const QString conexion = QStringLiteral("rivi_aparte_%1").arg(contador.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        a.setDatabaseName(archivo);
        if (!a.open()) {
            if (error) *error = archivo + QStringLiteral(": ") + a.lastError().text();
        } else {
            // the log's writers and the main work never wait for each other's readers
            if (clsConexion::DiarioAnticipado) QSqlQuery(a).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            ok = EjecutarTexto(a, ruta, texto, error);
            a.close();
        }
    }
    QSqlDatabase::removeDatabase(conexion);
    return ok;
}

bool EjecutarTexto(QSqlDatabase db, const QString& ruta, const QString& texto, QString* error)
{
    // Runs under the server's own modes (MariaDB's default strict ones too),
    // as a database administrator creating the tables would.
    QSqlQuery q(db);
    for (const QString& s : Sentencias(texto, MotorDe(db))) {
        if (!q.exec(s)) {
            if (error) *error = ruta + QStringLiteral(": ") + q.lastError().text() + QStringLiteral("\n") + s;
            return false;
        }
    }
    return true;
}

} // namespace

bool EjecutarArchivo(QSqlDatabase db, const QString& ruta, QString* error)
{
    QString texto;
    if (!LeerTexto(ruta, texto, error)) return false;
    const QString aparte = NombreAparte(texto);
    if (!aparte.isEmpty() && MotorDe(db) == QLatin1String("sqlite") && EnArchivo(db))
        return EjecutarAparte(db.databaseName(), aparte, ruta, texto, error);
    return EjecutarTexto(db, ruta, texto, error);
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
    QStringList r;
    const QDir dir(carpeta);
    for (const QString& a : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QString texto;
        if (!LeerTexto(dir.filePath(a), texto, nullptr)) continue;
        const QString nombre = NombreAparte(texto);
        if (!nombre.isEmpty()) r << ArchivoAparte(principal, nombre);
    }
    return r;
}

bool AdjuntarAparte(clsConexion& con, const QString& carpeta)
{
    QSqlDatabase db = con.ConexionActiva();
    if (MotorDe(db) != QLatin1String("sqlite") || !EnArchivo(db)) return true;
    const QDir dir(carpeta);
    for (const QString& a : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QString texto;
        if (!LeerTexto(dir.filePath(a), texto, nullptr)) continue;
        const QString nombre = NombreAparte(texto);
        if (nombre.isEmpty()) continue;
        // already attached (a connection opened again keeps nothing, but a
        // second call must not fail)
        QSqlQuery lista(db);
        bool adjunta = false;
        if (lista.exec(QStringLiteral("PRAGMA database_list")))
            while (lista.next()) adjunta = adjunta || lista.value(1).toString().compare(nombre, Qt::CaseInsensitive) == 0;
        if (adjunta) continue;
        const QString archivo = ArchivoAparte(db.databaseName(), nombre);
        if (!QFileInfo::exists(archivo)) {
            QString error;
            if (!EjecutarAparte(db.databaseName(), nombre, dir.filePath(a), texto, &error)) {
                QFile::remove(archivo);
                // reported as the connection reports a missing file
                con.AdjuntarBase(archivo, nombre);
                return false;
            }
        }
        if (!con.AdjuntarBase(archivo, nombre)) return false;
        QSqlQuery q(db);
        if (clsConexion::DiarioAnticipado) q.exec(QStringLiteral("PRAGMA ") + nombre + QStringLiteral(".journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA ") + nombre + QStringLiteral(".synchronous=NORMAL"));
    }
    return true;
}

bool EjecutarCarpeta(QSqlDatabase db, const QString& carpeta, QString* error)
{
    const QDir dir(carpeta);
    const auto archivos = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& a : archivos)
        if (!EjecutarArchivo(db, dir.filePath(a), error)) return false;
    return true;
}

} // namespace EsquemaSql
