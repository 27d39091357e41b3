#pragma once
// LIKE conditions on a prefix taken from data (codes, keys): the prefix's own
// "%", "_" and "[" are escaped so they match themselves, not any text.
#include <QString>

namespace CondicionLike {

// "LIKE " + the quoted prefix followed by the wildcard, with an ESCAPE clause
// only when the prefix holds a character that needs it.
QString Prefijo(const QString& prefijo, const QString& comodin);

} // namespace CondicionLike
