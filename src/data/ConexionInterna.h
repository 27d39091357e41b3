#pragma once
// Pieces of clsConexion shared by its source files (the connection itself and
// the engines' batch senders); not for other callers.
#include "data/RecordsetDatos.h"

#include <QByteArray>
#include <memory>

class QSqlQuery;

namespace ConexionInterna {

// The ADO number of a provider failure (0x80004005), under which engine errors are kept.
inline constexpr int kErrProveedor = -2147467259;

// Ends the save point before the statement just run and sets it again after
// it; a PostgreSQL transaction opens with the point set.
inline constexpr char kMuevePunto[] = "; RELEASE SAVEPOINT rivi_sentencia; SAVEPOINT rivi_sentencia";

// The columns of a PostgreSQL result, straight from it (shared by reads of the same columns).
std::shared_ptr<ColumnasLectura> ColumnasPostgres(const void* resultado);
// The columns of a query's read: names and, on SQLite, which hold dates.
std::shared_ptr<ColumnasLectura> LeeColumnas(const QSqlQuery& q, bool sqlite);

} // namespace ConexionInterna
