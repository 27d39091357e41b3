#pragma once
// Runs the CREATE TABLE scripts of db/ on a database: used to build the demo
// company and the test databases. Engine-specific lines of a script are
// written "--@postgresql ...", "--@mysql ..." or "--@sqlite ..." and run only
// there; on MySQL the TIMESTAMP type is written DATETIME.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace EsquemaSql {

// "postgresql" for QPSQL, "sqlite" for QSQLITE, "mysql" for QMYSQL, else the
// lower-cased driver name.
QString MotorDe(const QSqlDatabase& db);
// The statements of a script for an engine, in order, without the final ";".
QStringList Sentencias(const QString& texto, const QString& motor);
// Runs one script file; false with the failing statement and error in *error.
bool EjecutarArchivo(QSqlDatabase db, const QString& ruta, QString* error = nullptr);
// Runs every *.sql of a folder in name order.
bool EjecutarCarpeta(QSqlDatabase db, const QString& carpeta, QString* error = nullptr);

} // namespace EsquemaSql
