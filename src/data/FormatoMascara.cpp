/*
 * Takes only two things from the mask, the number of characters after its first point and whether
 * it has a comma; the digits come from the rounded amount.
 */
#include "data/FormatoMascara.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesTexto.h"

#include <cmath>

namespace RutinasZebrio {

// With "#,##0.00" and the default separators, -1234.5 becomes "1234.50", then "1,234" and "50",
// and finally "-1,234.50".
QString FormatoMascara(double importe, const QString& mascara)
{
    const int punto = mascara.indexOf(QLatin1Char('.'));
    const int decimales = punto < 0 ? 0 : int(mascara.size()) - punto - 1;
    const bool agrupa = mascara.contains(QLatin1Char(','));
    const double v = RutinasGenerales::RedondeaDecimales(importe, static_cast<qint16>(decimales));
    QString t = QString::number(std::fabs(v), 'f', decimales);
    QString entero = punto < 0 || decimales == 0 ? t : t.left(t.indexOf(QLatin1Char('.')));
    const QString fraccion = decimales > 0 ? t.mid(t.indexOf(QLatin1Char('.')) + 1) : QString();
    const QString miles = RutinasGenerales::SeparadorMiles.isEmpty() ? QStringLiteral(",") : RutinasGenerales::SeparadorMiles;
    const QString dec = RutinasGenerales::SeparadorDecimal.isEmpty() ? QStringLiteral(".") : RutinasGenerales::SeparadorDecimal;
    // Goes from right to left so that an insertion does not shift the positions still to come.
    if (agrupa)
        for (int i = int(entero.size()) - 3; i > 0; i -= 3) entero.insert(i, miles);
    QString r = entero;
    if (decimales > 0) r += dec + fraccion;
    // The sign follows the rounded value, so -0.001 with two decimals gives "0.00".
    if (v < 0) r.prepend(QLatin1Char('-'));
    return r;
}

} // namespace RutinasZebrio
