#pragma once
// SQLite compiles every statement it is given; the program writes its
// statements as text with the values inline, so the same few shapes are
// compiled again for every row. This turns a statement's values (where
// the engine treats a bound value exactly as the literal) into parameters,
// so that one compiled statement per shape serves the whole session.
// The statement keeps its text everywhere else (trace, error log).
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QSqlQuery;

namespace SentenciasPreparadas {

// The statement with its values as "?" and the values in order. False when
// the statement is not one to keep compiled (not a plain SELECT, INSERT,
// UPDATE or DELETE, comments, placeholders of its own, anything unsure).
// Values become parameters only where a bound value behaves as the literal:
// text and whole numbers compared with "=", "<>", "<", ">", "<=", ">=" (not
// in the column list of a SELECT), and text and numbers in a VALUES row or
// as the value of an UPDATE's SET. A decimal number is bound as its text
// through CAST(? AS REAL), the engine's own reading of a decimal literal,
// and only where the column's type decides what is stored (VALUES, SET).
bool Parametriza(const QString& sql, QString& plantilla, std::vector<QVariant>& valores);

// The compiled statements of one SQLite connection, by the template of the
// statement as the program wrote it (before the dialect translation).
class Cache {
public:
    Cache();
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The statement kept for this template on db, or nullptr.
    QSqlQuery* Busca(const QSqlDatabase& db, const QString& plantilla);
    // Compiles the engine's form of the template and keeps it; nullptr if it
    // does not compile (the plain run then reports the error).
    QSqlQuery* Guarda(const QSqlDatabase& db, const QString& plantilla, const QString& sentenciaMotor);
    // Drops every statement (the connection closes or its settings change).
    void Vacia();
    // What the connection keeps beside a kept statement (the columns of its
    // reads); dropped with the statement.
    std::shared_ptr<void>& Anexo(const QSqlQuery* q) { return anexos_[q]; }
    // Called before statements are dropped: reads still open on them end first.
    std::function<void()> AntesDeVaciar;

    // Binds the values for the query's own exec().
    static void Enlaza(QSqlQuery& q, const std::vector<QVariant>& valores);
    // Runs a kept write with its values; the error as the driver reports it.
    static QSqlError Escribe(QSqlQuery& q, const std::vector<QVariant>& valores, qint32& afectados);

private:
    void Suelta();
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> sentencias_;
    std::unordered_map<const QSqlQuery*, std::shared_ptr<void>> anexos_;
    void* conexion_ = nullptr;   // the sqlite3 handle the statements belong to
};

} // namespace SentenciasPreparadas
