#include "data/EsquemaSql.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace EsquemaSql {

QString MotorDe(const QSqlDatabase& db)
{
    const QString d = db.driverName().toUpper();
    if (d == QLatin1String("QPSQL")) return QStringLiteral("postgresql");
    if (d == QLatin1String("QSQLITE")) return QStringLiteral("sqlite");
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
