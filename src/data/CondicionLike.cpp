#include "data/CondicionLike.h"

#include "data/RutinasBaseDatosLiterales.h"

namespace CondicionLike {

QString Prefijo(const QString& prefijo, const QString& comodin)
{
    // "!" rather than a backslash: engines differ in how a backslash is
    // quoted, not in how "!" is. "[" is a wildcard on some engines.
    static const QString escape = QStringLiteral("!");
    bool hace = false;
    QString p;
    for (QChar c : prefijo) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') || c == escape[0]
            || (!comodin.isEmpty() && c == comodin[0])) {
            p += escape;
            hace = true;
        }
        p += c;
    }
    QString r = QStringLiteral("LIKE ") + RutinasBaseDatos::Comillas(p + comodin);
    if (hace) r += QStringLiteral(" ESCAPE ") + RutinasBaseDatos::Comillas(escape);
    return r;
}

} // namespace CondicionLike
