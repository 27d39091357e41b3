// Balancing of the rate grids against the voucher's amounts, assignment of
// amounts to rate rows and the aliquot control of typed rows.
#include "rules/RutinasZebrioTasas.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "platform/Interfaz.h"

#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

// A row with a blank rate counts as unused, so balancing and the aliquot control pass over it.
bool ConTasa(const TablaTexto& g, int f) { return !g(f, 0).trimmed().isEmpty(); }

// Cells hold regional text, so adding means reading, summing and rewriting. The result is not
// rounded here.
void Suma(TablaTexto& g, int f, int c, double importe) { g(f, c) = TextoImporte(ValorNumerico(g(f, c)) + importe); }

} // namespace

// The comparison is strict and starts from zero, so a tie goes to the earlier row and negative
// amounts are not picked. With no positive amount among the accepted rows the result is 0, which
// callers use as a row index without a further check.
int FilaMayor(const TablaTexto& grilla, int columna, const std::function<bool(int)>& considerar)
{
    int fila = 0;
    double mayor = 0;
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        if (!considerar(f)) continue;
        const double v = ValorNumerico(grilla(f, columna));
        if (v > mayor) {
            mayor = v;
            fila = f;
        }
    }
    return fila;
}

// Rounds first, so that the differences are taken between amounts already at their final
// precision. The voucher total is the fixed figure: the base, or the non-taxed or exempt amount,
// is recomputed from it, and both the amounts and the grids are changed in place.
void CuadraTasas(TablaTexto& grillaML, TablaTexto& grillaME, ImportesCuadre& ml, ImportesCuadre& me)
{
    using namespace Cuadre;
    for (double& v : ml) v = RedondeaMonedaLocal(v);
    for (double& v : me) v = Redondea2(v);
    double ivaML = 0, ivaME = 0;
    for (int f = 0; f <= grillaML.UBoundFilas(); ++f) {
        if (!ConTasa(grillaML, f)) continue;
        for (int c = 2; c <= 6; ++c) {
            grillaML(f, c) = TextoImporte(RedondeaMonedaLocal(ValorNumerico(grillaML(f, c))));
            grillaME(f, c) = TextoImporte(Redondea2(ValorNumerico(grillaME(f, c))));
        }
        // Rounding at each step keeps binary residue out of the sum, which would otherwise show up
        // as a false VAT difference below.
        ivaML = RedondeaMonedaLocal(ivaML + ValorNumerico(grillaML(f, 4)));
        ivaME = Redondea2(ivaME + ValorNumerico(grillaME(f, 4)));
    }
    // For country "Z" the work ends with the rounding; nothing is balanced.
    if (ParametrosEmpresa.Pais == QLatin1String("Z")) return;

    int columna = 2;
    double dL = 0, dF = 0, dV = 0, dVF = 0;
    const bool conGravado = ml[Gravado] != 0;
    if (conGravado) {
        // The base is what remains of the total. With total 121.01, VAT 21.00 and a stated base of
        // 100.00, g is 100.01 and dL is 0.01. The difference is measured against the voucher's
        // base, not against the sum of the grid column.
        const double g = RedondeaMonedaLocal(ml[Total] - ml[Iva] - ml[NoGravado] - ml[Exento] - ml[Otro1] - ml[Otro2]
                                             - ml[Otro3] - ml[Otro4] - ml[Otro5]);
        const double gF = Redondea2(me[Total] - me[Iva] - me[NoGravado] - me[Exento] - me[Otro1] - me[Otro2]
                                    - me[Otro3] - me[Otro4] - me[Otro5]);
        dL = RedondeaMonedaLocal(g - ml[Gravado]);
        dF = Redondea2(gF - me[Gravado]);
        ml[Gravado] = g;
        me[Gravado] = gF;
        // VAT goes the other way: the voucher's figure stands and the grid follows, so 21.00
        // against a grid sum of 20.99 gives 0.01 to add.
        dV = RedondeaMonedaLocal(ml[Iva] - ivaML);
        dVF = Redondea2(me[Iva] - ivaME);
    } else {
        // VAT and other1 do not count when there is no taxed base
        const int k = ml[NoGravado] == 0 ? Exento : NoGravado;
        // The non-taxed amount absorbs the difference when it is not zero, otherwise the exempt
        // one does. The local amounts decide this for both currencies.
        const int otro = k == Exento ? NoGravado : Exento;
        columna = k == Exento ? 6 : 3;
        const double n = RedondeaMonedaLocal(ml[Total] - ml[otro] - ml[Otro2] - ml[Otro3] - ml[Otro4] - ml[Otro5]);
        const double nF = Redondea2(me[Total] - me[otro] - me[Otro2] - me[Otro3] - me[Otro4] - me[Otro5]);
        dL = RedondeaMonedaLocal(n - ml[k]);
        dF = Redondea2(nF - me[k]);
        ml[k] = n;
        me[k] = nF;
    }
    const auto conTasa = [&](int f) { return ConTasa(grillaML, f); };
    if (dL != 0 || dF != 0) {
        // The row is chosen in the local grid and used in both, so the two corrections stay on the
        // same rate.
        const int f = FilaMayor(grillaML, columna, conTasa);
        grillaML(f, columna) = TextoImporte(RedondeaMonedaLocal(ValorNumerico(grillaML(f, columna)) + dL));
        grillaME(f, columna) = TextoImporte(Redondea2(ValorNumerico(grillaME(f, columna)) + dF));
    }
    if (conGravado && (dV != 0 || dVF != 0)) {
        // Chosen again by the VAT column, since the row with the most VAT need not be the one with
        // the largest base.
        const int f = FilaMayor(grillaML, 4, conTasa);
        grillaML(f, 4) = TextoImporte(RedondeaMonedaLocal(ValorNumerico(grillaML(f, 4)) + dV));
        grillaME(f, 4) = TextoImporte(Redondea2(ValorNumerico(grillaME(f, 4)) + dVF));
    }
}

// Rows count here by having text in the column, whether or not they have a rate.
void AjustaRedondeoMayor(TablaTexto& grilla, int decimales, int columna, double diferencia)
{
    const int f = FilaMayor(grilla, columna, [&](int r) { return !grilla(r, columna).isEmpty(); });
    grilla(f, columna) = TextoImporte(
        RutinasGenerales::RedondeaDecimales(ValorNumerico(grilla(f, columna)) + diferencia, static_cast<qint16>(decimales)));
}

// Adds to what the cells hold, so repeated calls accumulate. The first row with exactly this rate
// text takes the amounts; if none has it, nothing is added and the caller is not told.
void AsignaImportesTasa(const QString& tasa, TablaTexto& grillaML, TablaTexto& grillaME,
                        const ImportesTasa& importesML, const ImportesTasa& importesME)
{
    static const int columnas[5] = {2, 3, 4, 5, 6};
    for (int f = 0; f <= grillaML.UBoundFilas(); ++f) {
        if (grillaML(f, 0) != tasa) continue;
        for (int k = 0; k < 5; ++k) {
            Suma(grillaML, f, columnas[k], importesML[k]);
            Suma(grillaME, f, columnas[k], importesME[k]);
        }
        return;
    }
}

void AsignaImportesPorAlicuota(TablaTexto& grillaML, TablaTexto& grillaME, const ImportesTasa& importesML,
                               const ImportesTasa& importesME)
{
    double alicuota = 0;
    // The aliquot is deduced from VAT over base: 0.21 on 1.02 gives 20.59. Foreign amounts serve
    // when the local base is zero, and with both bases zero it stays 0.
    if (importesML[0] != 0) alicuota = Redondea2(importesML[2] / importesML[0] * 100.0);
    else if (importesME[0] != 0) alicuota = Redondea2(importesME[2] / importesME[0] * 100.0);
    int elegida = -1, libre = 0;
    for (int f = 0; f <= grillaML.UBoundFilas(); ++f) {
        if (!ConTasa(grillaML, f)) {
            libre = f;
            continue;
        }
        // One point of tolerance absorbs the rounding of small amounts, so 20.59 matches a row at
        // 21. The first row within reach wins, even if a later one is closer.
        if (std::fabs(ValorNumerico(grillaML(f, 1)) - alicuota) <= 1.0 + 1e-9) {
            elegida = f;
            break;
        }
    }
    // With no match the whole grid has been walked, so libre is the last blank row, or 0 if there
    // was none.
    if (elegida < 0) elegida = libre;
    static const int columnas[5] = {2, 3, 4, 5, 6};
    for (int k = 0; k < 5; ++k) {
        Suma(grillaML, elegida, columnas[k], importesML[k]);
        Suma(grillaME, elegida, columnas[k], importesME[k]);
    }
    if (!ConTasa(grillaML, elegida)) {
        // A row that was blank gets its rate and the deduced aliquot in both grids, so that later
        // steps count it as used.
        grillaML(elegida, 0) = grillaME(elegida, 0) = QStringLiteral("4");
        grillaML(elegida, 1) = grillaME(elegida, 1) = TextoImporte(alicuota);
    }
}

bool ControlaAlicuotasTasas(const TablaTexto& grilla, int decimales, const ControlGrillaTasas& control,
                            const QString& textoComprobante)
{
    const QString pais = ParametrosEmpresa.Pais;
    if (pais == QLatin1String("U")) {
        // In Uruguay this is a hard stop: rate 4 may not carry non-taxed or exempt amounts, and
        // the user is not offered to continue.
        for (int f = 0; f <= grilla.UBoundFilas(); ++f)
            if (grilla(f, 0).trimmed() == QLatin1String("4")
                && (ValorNumerico(grilla(f, 3)) != 0 || ValorNumerico(grilla(f, 6)) != 0)) {
                Interfaz::MsgBox(QStringLiteral("El Importe Total de la Tasa 4 (IVA en suspenso) debe incluirce en la "
                                                "columna 'Neto Gravado'."),
                                 Interfaz::vbInformation, QStringLiteral("Control de Alicuotas"));
                return false;
            }
    }
    if (pais == QLatin1String("Z") || pais == QLatin1String("B") || pais == QLatin1String("U")) return true;
    const auto d = static_cast<qint16>(decimales);
    // The tolerance is five units of the last decimal, 0.05 at two decimals. For base 100 at 21,
    // VAT of 21.05 passes and 21.06 asks.
    const double tolerancia = RutinasGenerales::RedondeaDecimales(5.0 / std::pow(10.0, decimales), d);
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        if (!ConTasa(grilla, f)) continue;
        const double esperado =
            RutinasGenerales::RedondeaDecimales(ValorNumerico(grilla(f, 2)) * ValorNumerico(grilla(f, 1)) / 100.0, d);
        const double diferencia = RutinasGenerales::RedondeaDecimales(std::fabs(ValorNumerico(grilla(f, 4)) - esperado), d);
        if (diferencia <= tolerancia) continue;
        const int r = Interfaz::MsgBox(QStringLiteral("El Importe del ") + control.Titulo(4).trimmed()
                                           + QStringLiteral(" no se corresponde con el ") + control.Titulo(2).trimmed()
                                           + QStringLiteral(" por la Alícuota para la Tasa ") + grilla(f, 0)
                                           + QStringLiteral(" en la ") + textoComprobante
                                           + QStringLiteral(".\r\n\r\nDesea Continuar ?"),
                                       Interfaz::vbYesNo | Interfaz::vbInformation | Interfaz::vbDefaultButton2,
                                       QStringLiteral("Control de Alicuotas"));
        // Yes accepts this row and the check moves on, so a voucher may ask once per row. The
        // default button is No.
        if (r != Interfaz::vbYes) return false;
    }
    return true;
}

// The first exact key match in column 0 gives the value of column 1. A missing key returns 0, the
// same as a stored zero.
double ValorDeClave(const QString& clave, const TablaTexto& tabla)
{
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (tabla(f, 0) == clave) return ValorNumerico(tabla(f, 1));
    return 0;
}

// Reads the taxed base of the voucher's rate 4 row. Both outputs are set to zero first, so they
// hold 0 when the recordset does not open.
void LeeGravadoTasaSuspenso(const QString& tipo, const QString& entidad, const QString& nroInterno,
                            const QString& codigo, double& gravadoML, double& gravadoME)
{
    gravadoML = gravadoME = 0;
    const bool p = tipo == QLatin1String("P");
    const QString sql = QStringLiteral("SELECT * FROM ") + (p ? QStringLiteral(" CTAPROTASAS") : QStringLiteral(" CTACLITASAS"))
        + (p ? QStringLiteral(" WHERE PROVEEDOR = ") : QStringLiteral(" WHERE CLIENTE = ")) + Comillas(entidad)
        + QStringLiteral(" AND NROINTERNO = ") + Comillas(nroInterno) + QStringLiteral(" AND CODIGO = ") + Comillas(codigo)
        + QStringLiteral(" AND TASA=") + Comillas(QStringLiteral("4"));
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)) {
        gravadoML = rs.Numero(QStringLiteral("GRAVADOML"));
        gravadoME = rs.Numero(QStringLiteral("GRAVADOME"));
    }
    rs.Close();
}

} // namespace RutinasZebrio
