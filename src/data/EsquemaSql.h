#pragma once
// Runs the CREATE TABLE scripts of db/ on a database: used to build the demo
// company and the test databases. Engine-specific lines of a script are
// written "--@postgresql ...", "--@mysql ..." or "--@sqlite ..." and run only
// there; on MySQL the TIMESTAMP type is written DATETIME.
//
// A script with a line "--@aparte NOMBRE" holds tables written apart from
// the main work (the tax-authority logs): on SQLite they live in a file of
// their own beside the main one, attached to each connection as schema
// NOMBRE, so that their short transactions never wait for the lock of a long
// transaction on the main file. Elsewhere they are ordinary tables.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>

class clsConexion;

namespace EsquemaSql {

// The dialect of db's engine ("postgresql", "sqlite", "mysql"), else the
// lower-cased driver name.
QString MotorDe(const QSqlDatabase& db);
// The statements of a script for an engine, in order, without the final ";".
QStringList Sentencias(const QString& texto, const QString& motor);
// Runs one script file; false with the file, the failing statement's first
// line and the engine's reason in *error. Each table, view or trigger a
// statement made is added to *creados ("TABLE NAME", in the order made), so
// a caller can undo exactly what the script made.
// antes, when given, sees each statement before it runs; it may change it
// (a build aside puts the tables under other names), and false stops the
// script with its reason in *error.
// puerta, when given, makes each statement's call on a server (the door of
// clsConexion::Puerta) and says whether the program cut it.
using AntesDeCrear = std::function<bool(QString& sentencia, QString* error)>;
using Puerta = std::function<bool(const std::function<void()>&)>;
bool EjecutarArchivo(QSqlDatabase db, const QString& ruta, QString* error = nullptr, QStringList* creados = nullptr,
                     const AntesDeCrear& antes = {}, const Puerta& puerta = {});
// The statement with its table named nombre(table): the scripts' kinds of
// statement only (CREATE TABLE, CREATE [UNIQUE] INDEX ... ON, ALTER TABLE,
// INSERT INTO). False for any other, which cannot be told to name its table.
bool ConOtroNombre(QString& sentencia, const std::function<QString(const QString&)>& nombre);
// Runs every *.sql of a folder in name order.
bool EjecutarCarpeta(QSqlDatabase db, const QString& carpeta, QString* error = nullptr, QStringList* creados = nullptr,
                     const AntesDeCrear& antes = {}, const Puerta& puerta = {});

// A failure's text as the engine and the driver gave it, without an empty
// part: libpq's "()" for the state of an error no server sent (a lost link).
QString TextoError(const QSqlError& e);

// The NOMBRE of a script's "--@aparte" line; empty when it has none.
QString NombreAparte(const QString& texto);
// The file of the tables kept apart under nombre, beside the main file
// ("gestion.db" gives "gestion.afipws.db").
QString ArchivoAparte(const QString& principal, const QString& nombre);
// The files kept apart beside principal by the scripts of carpeta, each once.
QStringList ArchivosAparte(const QString& principal, const QString& carpeta);
// The same for the scripts named (files).
QStringList ArchivosAparte(const QString& principal, const QStringList& scripts);
// On SQLite: attaches to con the file of every name of carpeta's scripts
// kept apart, after giving it the tables of all those scripts that it lacks
// (a missing file is made). The file and its -wal and -shm are owner and
// group only (0660): wider rights are narrowed. True elsewhere. False with
// the reason (shown, written to the company's error log, and in *error)
// when a file cannot be made, completed or attached.
bool AdjuntarAparte(clsConexion& con, const QString& carpeta, QString* error = nullptr);
// The folder of the scripts built into the program.
inline const char* CarpetaInterna = ":/db";

} // namespace EsquemaSql
