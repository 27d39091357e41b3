#pragma once
// Pieces of clsConexion shared by its source files (the connection itself,
// the engines' batch senders, the translation, writing a row back); not for
// other callers.
#include "data/RecordsetDatos.h"
#include "data/clsConexion.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

class QSqlQuery;

namespace ConexionInterna {

// The ADO number of a provider failure (0x80004005), under which engine errors are kept.
inline constexpr int kErrProveedor = -2147467259;

// Ends the save point before the statement just run and sets it again after
// it; a PostgreSQL transaction opens with the point set.
inline constexpr char kMuevePunto[] = "; RELEASE SAVEPOINT rivi_sentencia; SAVEPOINT rivi_sentencia";

// A date as SQLite keeps it, quoted for a literal or bare for a bound value.
QString TextoFechaSqlite(const QDateTime& v, bool comillas);

// The columns of a PostgreSQL result, straight from it (shared by reads of the same columns).
std::shared_ptr<ColumnasLectura> ColumnasPostgres(const void* resultado);
// The columns of a query's read: names and, on SQLite, which hold dates.
std::shared_ptr<ColumnasLectura> LeeColumnas(const QSqlQuery& q, bool sqlite);

} // namespace ConexionInterna

// The engine's form of a statement shape (the text with its literals
// protected): the rewritten text, the literals the rewrite made, whether it
// could be rewritten. Bounded: shapes that never repeat do not pile up.
struct clsConexion::Formas {
    struct Forma {
        QString texto;
        QStringList nuevos;
        bool ok = true;
    };
    std::unordered_map<QString, Forma> mapa;
};
