#pragma once
// Points of sale whose digits run together: 12 at row f and 1 at the row
// "2" followed by f, each written as text followed by its row, read as one
// number. The day between them: registration checks of other vouchers.
#include "BaseLogs.h"

#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"

#include <functional>

namespace PruebaLogs {

// The row whose ID after point of sale 1 gives the digits of fila after point of sale 12.
inline qint32 FilaJunta(qint32 fila) { return QStringLiteral("2%1").arg(fila).toInt(); }

// Logs the checks of vouchers otro(1), otro(2) ... until the next row is
// fila; false when the rows skip it.
inline bool ConsultasHasta(Base& base, qint32 fila, const std::function<ClsCtacliWSFE(int)>& otro)
{
    for (int n = 1;; ++n) {
        const qint32 ultima = base.Valor(QStringLiteral("SELECT MAX(ID) FROM AFIPWSFE")).toInt();
        if (ultima >= fila - 1) return ultima == fila - 1;
        ClsCtacliWSFE o = otro(n);
        if (AFIPWS::InsertarAFIPWSFE(o, QStringLiteral("G")) <= 0) return false;
    }
}

// The text of the first element named so in a request.
inline QString Elemento(const QString& texto, const QString& nombre)
{
    const QString abre = QLatin1Char('<') + nombre + QLatin1Char('>');
    const qsizetype a = texto.indexOf(abre);
    if (a < 0) return {};
    const qsizetype b = texto.indexOf(QStringLiteral("</") + nombre + QLatin1Char('>'), a);
    return b < 0 ? QString() : texto.mid(a + abre.size(), b - a - abre.size());
}

} // namespace PruebaLogs
