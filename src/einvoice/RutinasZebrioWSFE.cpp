/*
 * Fills the tribute lines of an authorisation request from a grid of amounts, and writes numbers
 * as zero-padded text; the two routines share no state.
 */
#include "einvoice/RutinasZebrioWSFE.h"

#include "data/RutinasGeneralesTexto.h"
#include "einvoice/ClsCtacliWSFE.h"

#include <QLocale>

namespace RutinasZebrio {

void CargaTributosWSFE(ClsCtacliWSFE& r, const TablaTexto& grilla, qint16 columna)
{
    for (int f = 0; f <= grilla.UBoundFilas() && f <= 50; ++f) {
        const double importe = RutinasGenerales::ValorNumerico(grilla(f, columna));
        // Line f of the record mirrors row f of the grid: a row skipped here leaves its line
        // untouched and later rows do not move up.
        if (importe == 0) continue;
        const bool municipal = grilla(f, 0) == QLatin1String("ZP");
        r.TributoId.Fijar(f, municipal ? QStringLiteral("3") : QStringLiteral("2"));
        r.TributoDesc.Fijar(f, municipal ? QStringLiteral("Impuestos Municipales") : QStringLiteral("Impuestos Provinciales"));
        const double alicuota = RutinasGenerales::ValorNumerico(grilla(f, 4));
        r.TributoAlic.Fijar(f, alicuota);
        r.TributoImporte.Fijar(f, importe);
        if (alicuota == 0) continue;
        // Works the taxable base back from amount and rate: 30 at 3 % gives 1000. Zero rates have
        // already left the loop, so the division is defined.
        const double base = importe / alicuota * 100;
        r.TributoBaseImp.Fijar(f, r.MONEDAEXPORTACION == QLatin1String("PES") ? RutinasGenerales::RedondeaMonedaLocal(base)
                                                                               : RutinasGenerales::Redondea2(base));
    }
}

QString FormatoNumeroFijo(double valor, qint16 enteros, qint16 decimales, const QString& separador)
{
    // Rounding comes before the sign test, so -0.001 at two decimals carries no minus.
    const double v = RutinasGenerales::RedondeaDecimales(valor, decimales);
    QString t = QString::number(qAbs(v), 'f', qMax<int>(0, decimales));
    QString entero = t.section(QLatin1Char('.'), 0, 0);
    const QString fraccion = decimales > 0 ? t.section(QLatin1Char('.'), 1, 1) : QString();
    if (entero.size() < enteros) entero = QString(enteros - entero.size(), QLatin1Char('0')) + entero;
    const QString local = QLocale().decimalPoint();
    const QString sep = separador == QLatin1String("CR") ? local : separador;
    t = entero + (decimales > 0 ? sep + fraccion : QString());
    // The sign takes the first position instead of adding one: -12.5 with 5 and 2 digits gives
    // -0012.50, as wide as 00012.50.
    if (v < 0 && !t.isEmpty()) t[0] = QLatin1Char('-');
    return t;
}

} // namespace RutinasZebrio
