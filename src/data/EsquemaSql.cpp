#include "data/EsquemaSql.h"

#include <QDir>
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

bool EjecutarArchivo(QSqlDatabase db, const QString& ruta, QString* error)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("No se puede abrir ") + ruta;
        return false;
    }
    const QString texto = QString::fromUtf8(f.readAll());
    QSqlQuery q(db);
    // InnoDB refuses a wide table when the longest row it could hold passes
    // half a page (utf8mb4 counts four bytes a character); rows as they are
    // stored stay far below it.
    if (MotorDe(db) == QLatin1String("mysql")) q.exec(QStringLiteral("SET SESSION innodb_strict_mode = OFF"));
    for (const QString& s : Sentencias(texto, MotorDe(db))) {
        if (!q.exec(s)) {
            if (error) *error = ruta + QStringLiteral(": ") + q.lastError().text() + QStringLiteral("\n") + s;
            return false;
        }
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
