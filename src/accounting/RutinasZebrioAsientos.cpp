/*
 * Prepares and checks the lines of an accounting entry held as text tables: sorting, debit
 * control, currency conversion, tax completion and choice of currency. The functions share no
 * state and don't call one another; each works on the caller's tables, and amounts go from text to
 * double and back, rounded on the way. Column meanings change from one function to the next:
 * column 6 is the debit mark in the balance check but receives the foreign amount in the
 * conversion, so a table laid out for one can't be handed to another.
 */
#include "accounting/RutinasZebrioAsientos.h"

#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "platform/Interfaz.h"
#include "rules/RutinasZebrioTasas.h"

#include <vector>

using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

// Cutting and padding to a fixed width keeps the joined key parts aligned; without it "AB"+"C" and
// "A"+"BC" would compare equal.
QString Fijo12(const QString& s)
{
    return s.left(12).leftJustified(12, QLatin1Char(' '));
}


// Character-code comparison, as the original compared its keys.
bool Mayor(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive) > 0;
}

} // namespace

void OrdenaRenglonesAsiento(TablaTexto& tabla)
{
    std::vector<int> usadas;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (!tabla(f, 0).trimmed().isEmpty()) usadas.push_back(f);
    // With fewer than two filled rows the table stays untouched, blank rows included; otherwise
    // blank rows are dropped and the rest move up.
    if (usadas.size() < 2) return;
    const int columnas = tabla.UBoundColumnas();
    std::vector<std::vector<QString>> trabajo;
    for (int f : usadas) {
        std::vector<QString> fila;
        for (int c = 0; c <= columnas; ++c) fila.push_back(tabla(f, c));
        trabajo.push_back(std::move(fila));
    }
    auto clave = [](const std::vector<QString>& r) {
        auto col = [&](int c) { return c < int(r.size()) ? r[c] : QString(); };
        // Column 6 leads the key, so lines are grouped by side before the codes count.
        return col(6) + Fijo12(col(0)) + Fijo12(col(2)) + Fijo12(col(4));
    };
    bool cambio = true;
    while (cambio) {
        cambio = false;
        for (size_t i = 0; i + 1 < trabajo.size(); ++i)
            if (Mayor(clave(trabajo[i]), clave(trabajo[i + 1]))) {
                // Swapping only on strictly greater keeps lines with equal keys in their order and
                // lets the loop end.
                std::swap(trabajo[i], trabajo[i + 1]);
                cambio = true;
            }
    }
    tabla.Vaciar();
    for (size_t i = 0; i < trabajo.size(); ++i)
        for (int c = 0; c <= columnas; ++c) tabla(int(i), c) = trabajo[i][c];
}

// Only debit lines are summed and compared with the totals. A local difference is reported first
// and ends the check before the foreign one.
bool ControlaBalanceAsiento(const TablaTexto& tabla, double totalML, double totalME)
{
    if (ParametrosEmpresa.ControlaBalanceAsiento != QLatin1String("S")) return true;
    double debeML = 0, debeME = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (tabla(f, 6) == QLatin1String("D")) {
            debeML += ValorNumerico(tabla(f, 7));
            debeME += ValorNumerico(tabla(f, 8));
        }
        debeML = RedondeaMonedaLocal(debeML);
        debeME = Redondea2(debeME);
    }
    // The sign shows the direction: total 100 with debits of 90 gives 10.
    const double difML = RedondeaMonedaLocal(totalML - debeML);
    if (difML != 0) {
        Interfaz::MsgBox(QStringLiteral("Total de Debitos en Moneda Local No coincide Con el Total del Comprobante.\r\n"
                                        "Existe una diferencia de: ")
                             + TextoImporte(difML),
                         Interfaz::vbInformation, QStringLiteral("Asiento Contable"));
        return false;
    }
    const double difME = Redondea2(totalME - debeME);
    if (difME == 0) return true;
    Interfaz::MsgBox(QStringLiteral("Total de Debitos en Moneda Extranjera No coincide Con el Total del Comprobante.\r\n"
                                    "Existe una diferencia de: ")
                         + TextoImporte(difME),
                     Interfaz::vbInformation, QStringLiteral("Asiento Contable"));
    return false;
}

// Column 5 enters in the voucher's currency and leaves in local currency, so a second call on a
// foreign voucher would multiply by the rate again. Both totals return rounded to the caller.
void ConvierteMonedaAsiento(const QString& moneda, double cotizacion, TablaTexto& tabla, double& totalML,
                            double& totalME)
{
    totalML = RedondeaMonedaLocal(totalML);
    totalME = Redondea2(totalME);
    int mayor = 0;
    double importeMayor = 0;
    double sumaML = 0, sumaME = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        double ml = ValorNumerico(tabla(f, 5));
        double me;
        if (moneda != QLatin1String("L")) {
            me = ml;
            ml = ml * cotizacion;
        } else {
            // A zero rate gives zero foreign amounts instead of a division by zero.
            me = cotizacion != 0 ? ml / cotizacion : 0;
        }
        ml = RedondeaMonedaLocal(ml);
        me = Redondea2(me);
        tabla(f, 5) = TextoImporte(ml);
        tabla(f, 6) = TextoImporte(me);
        if (ml > importeMayor) {
            importeMayor = ml;
            mayor = f;
        }
        sumaML = RedondeaMonedaLocal(sumaML + ml);
        sumaME = Redondea2(sumaME + me);
    }
    // The line with the largest local amount, the first on a tie, absorbs the rounding in both
    // currencies. Two local lines of 50 at rate 3 give 16.67 each, 33.34 in all; against a total
    // of 33.33 the first becomes 16.66.
    if (sumaML != totalML)
        tabla(mayor, 5) = TextoImporte(RedondeaMonedaLocal(ValorNumerico(tabla(mayor, 5)) - sumaML + totalML));
    if (sumaME != totalME)
        tabla(mayor, 6) = TextoImporte(Redondea2(ValorNumerico(tabla(mayor, 6)) - sumaME + totalME));
}

int IndiceMayorImporte(const TablaTexto& grilla)
{
    int indice = 0;
    // Starting from row 0 rather than zero makes negative amounts work: -5 and -2 give index 1.
    double mayor = ValorNumerico(grilla(0, 1));
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        const double v = ValorNumerico(grilla(f, 1));
        if (v > mayor) {
            mayor = v;
            indice = f;
        }
    }
    return indice;
}

void CompletaIvaTasas(TablaTexto& grillaML, TablaTexto& grillaME)
{
    for (int f = 0; f <= grillaML.UBoundFilas(); ++f) {
        const double alicuota = ValorNumerico(grillaML(f, 1));
        if (alicuota == 0) continue;
        // A row is skipped only when both taxes are present; if either is zero, both are
        // recalculated.
        if (ValorNumerico(grillaML(f, 4)) != 0 && ValorNumerico(grillaME(f, 4)) != 0) continue;
        const double ngML = ValorNumerico(grillaML(f, 3));
        grillaML(f, 4) = TextoImporte(RedondeaMonedaLocal(ngML * alicuota / 100.0));
        // The net moves from column 3 to column 2, so it must be copied before the zero is
        // written. Rate 21 on 100 leaves 100, 0 and 21 in columns 2 to 4.
        grillaML(f, 2) = grillaML(f, 3);
        grillaML(f, 3) = QStringLiteral("0");
        const double ngME = ValorNumerico(grillaME(f, 3));
        grillaME(f, 4) = TextoImporte(Redondea2(ngME * ValorNumerico(grillaME(f, 1)) / 100.0));
        grillaME(f, 2) = grillaME(f, 3);
        grillaME(f, 3) = QStringLiteral("0");
    }
}

// Gives "E" only when lines with an amount include "E" and no "L"; a mixed or empty table gives
// "L".
QString MonedaRenglones(const TablaTexto& tabla)
{
    bool hayL = false, hayE = false;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        // The first row with an empty column 0 ends the list, even if filled rows follow.
        if (tabla(f, 0).isEmpty()) break;
        if (ValorNumerico(tabla(f, 4)) == 0) continue;
        if (tabla(f, 3) == QLatin1String("L")) hayL = true;
        if (tabla(f, 3) == QLatin1String("E")) hayE = true;
    }
    return hayE && !hayL ? QStringLiteral("E") : QStringLiteral("L");
}

} // namespace RutinasZebrio
