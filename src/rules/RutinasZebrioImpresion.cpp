/*
 * Computes small pieces of vouchers: marks, tax codes, prices, check digits, discount splits and
 * running totals. The routines keep no state between calls; results are returned or written into
 * vectors, tables and reference arguments that the caller owns, while country and decimals come
 * from the global company parameters. The two grid routines form a pair: one stores the ticked
 * rows under a key and the other puts them back, so their column maps must stay inverse to each
 * other. One routine reads the database, through a recordset it opens and closes itself.
 */
#include "rules/RutinasZebrioImpresion.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "rules/RutinasZebrioTasas.h"

using namespace ConstantesInicio;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {
// Grows the vector so that index i is valid and never shrinks it; the new entries are empty texts
// or zeros.
template <class T>
void Asegura(std::vector<T>& v, int i)
{
    if (static_cast<int>(v.size()) <= i) v.resize(static_cast<size_t>(i) + 1);
}

// Distance from the sum up to the next multiple of ten: 57 gives 3, and 60 gives 0 rather than 10.
QString DigitoDeSuma(int suma) { return QString::number(suma % 10 == 0 ? 0 : 10 - suma % 10); }

// A character that is not a digit adds nothing but still takes up its place, so the weights of its
// neighbours do not shift.
int Digito(QChar c) { return c.isDigit() ? c.digitValue() : 0; }
} // namespace

// Exactly one of fields 52 and 53 gets the X. Two empty fields 17 and 18 are equal too, and so
// mark 52.
void MarcaCondicionVenta(std::vector<QString>& t)
{
    Asegura(t, 53);
    const bool contado = t[18] == t[17];
    t[52] = contado ? QStringLiteral("X") : QString();
    t[53] = contado ? QString() : QStringLiteral("X");
}

// Takes a percentage, not a fraction: 10.5 gives 4 and 21 gives 5, while 0.21 falls through to 3.
// The bands tolerate inexact rates; values between them, such as 15, also give 3.
QString CodigoAlicuotaIva(double p)
{
    if (p >= 2 && p <= 3) return QStringLiteral("9");
    if (p >= 4 && p <= 6) return QStringLiteral("8");
    if (p >= 10 && p <= 11) return QStringLiteral("4");
    if (p >= 20 && p <= 22) return QStringLiteral("5");
    if (p >= 26 && p <= 28) return QStringLiteral("6");
    return QStringLiteral("3");
}

double AplicaIvaPrecio(const QString& incluyeIva, double precio, double tasa, double parteNoGravada, double,
                       const MatrizTexto& tabla)
{
    // Only the taxed share bears the rate: 0.21 with half untaxed gives 1.105, so a tax-included
    // 110.5 becomes 100 and a net 100 becomes 110.5. With C the factor is 1 and the price passes
    // unchanged.
    const double factor = tabla(1, 2) == QLatin1String("C") ? 1.0 : 1 + (1 - parteNoGravada) * tasa;
    return incluyeIva == QLatin1String("S") ? precio / factor : precio * factor;
}

// Weights 1 and 3 alternate from the left: 123 sums 1 + 6 + 3 = 10 and gives 0.
QString DigitoVerificadorMod10(const QString& texto)
{
    int suma = 0;
    for (int i = 0; i < texto.size(); ++i) suma += Digito(texto[i]) * (i % 2 == 0 ? 1 : 3);
    return DigitoDeSuma(suma);
}

// Weights run from the right, starting with 3: 123 sums 9 + 2 + 3 = 14 and gives 6. The result
// equals the left-based routine for texts of even length and can differ for odd ones.
QString DigitoVerificadorGS1(const QString& texto)
{
    int suma = 0;
    for (int i = static_cast<int>(texto.size()) - 1, k = 0; i >= 0; --i, ++k) suma += Digito(texto[i]) * (k % 2 == 0 ? 3 : 1);
    return DigitoDeSuma(suma);
}

// Stops at the first row whose 40th character is H; no matching row gives false.
bool ExistenListasHeredadas()
{
    Recordset rs;
    RutinasBaseDatos::AbrirRecordset(rs,
                                     QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE LIKE ")
                                         + RutinasBaseDatos::Comillas(QStringLiteral("SI201") + Comodin)
                                         + QStringLiteral(" ORDER BY CLAVE"),
                                     TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    bool hay = false;
    for (; !rs.Eof() && !hay; rs.MoveNext())
        hay = Vb::Mid(rs.Texto(QStringLiteral("FUNCION")), 40, 1) == QLatin1String("H");
    rs.Close();
    return hay;
}

// Splits the discount in field 4 into a special part (78), a first part (63) and a second part
// (64). For 165 with 10, 5 and a special 2, the combined percentage is 14.5 + 2 = 16.5, so the
// parts are 20, 100 and 45.
void DistribuyeBonificaciones(const QString& moneda, double importe, std::vector<double>& n, double p1, double p2,
                              double pe, const QString& unica)
{
    Asegura(n, 79);
    // Cleared before the early returns, so that a voucher without discount does not keep earlier
    // values.
    for (int i : {63, 64, 65, 66, 78, 79}) n[static_cast<size_t>(i)] = 0;
    if (importe == 0 || n[4] == 0) return;
    const auto d = static_cast<qint16>(moneda == QLatin1String("L") ? ParametrosEmpresa.DecimalesImporte : 2);
    auto rd = [&](double x) { return RutinasGenerales::RedondeaDecimales(x, d); };
    auto r2 = [](double x) { return RutinasGenerales::RedondeaDecimales(x, 2); };
    const double combinado = r2(100 - (100 - p1) * (100 - p2) / 100 + pe);
    // with no percentage at all the whole discount is the first one
    if (unica == QLatin1String("S") || combinado == 0) {
        n[63] = n[4];
        return;
    }
    n[78] = rd(n[4] * pe / combinado);
    const double resto = rd(n[4] - n[78]);
    const double par = r2(combinado - pe);
    // With only the special percentage, par is zero and the division must be avoided; field 78 has
    // then taken the discount.
    n[63] = par == 0 ? rd(resto * p1) : rd(resto * p1 / par);
    // Taken by subtraction, not from p2, so that rounding differences end here and the parts still
    // add up.
    n[64] = rd(resto - n[63]);
    n[65] = p1;
    n[66] = p2;
    n[79] = pe;
}

// Outside country P only letter C matters: row 3 takes the row 2 amounts that are not zero. In
// country P the letter argument is ignored and the table's own marks decide.
void AjustaImportesPorLetra(const QString& letra, MatrizTexto& t, MatrizNumeros& n)
{
    if (ParametrosEmpresa.Pais != QLatin1String("P")) {
        if (letra != QLatin1String("C")) return;
        for (int c : {2, 4, 5})
            if (n(c, 2) != 0) n(c, 3) = n(c, 2);
        return;
    }
    if (t(2, 2) == QLatin1String("A")) {
        if (n(2, 2) != 0) n(2, 3) = n(2, 2);
    } else {
        n(2, 3) = 0;
    }
    if (t(3, 2) + t(3, 3) == QLatin1String("AD")) t(1, 3) = QStringLiteral("C");
}

void AcumulaImportesCodigo(TablaTexto& tabla, const QString& codigo, const QString& descripcion, const QString& valor,
                           double importeML, double importeME, bool& agregado)
{
    agregado = false;
    // The whole table is searched for the code before a free row is taken, so a blank row ahead of
    // it cannot lead to a second row for the same code.
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (tabla(f, 0) == codigo) {
            tabla(f, 2) = descripcion;
            tabla(f, 4) = valor;
            tabla(f, 5) = TextoImporte(RutinasGenerales::RedondeaMonedaLocal(ValorNumerico(tabla(f, 5)) + importeML));
            tabla(f, 6) = TextoImporte(RutinasGenerales::Redondea2(ValorNumerico(tabla(f, 6)) + importeME));
            return;
        }
    // If no row is free, nothing is stored and agregado stays false.
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (tabla(f, 0).isEmpty()) {
            tabla(f, 0) = codigo;
            tabla(f, 2) = descripcion;
            tabla(f, 4) = valor;
            tabla(f, 5) = TextoImporte(importeML);
            tabla(f, 6) = TextoImporte(importeME);
            agregado = true;
            return;
        }
}

void AcumulaImportesPosicion(int indice, const QString& monedaImporte, const QString& monedaTotales, double cotizacion,
                             double i1, double i2, double i3, double& p1, double& p2, double& p3, double& s1,
                             double& s2, double& s3, const QString& marca)
{
    // Brings an amount to the currency of the totals: at a rate of 5, a foreign 100 adds 500 to
    // local totals and a local 100 adds 20 to foreign ones. A zero rate adds 0 instead of
    // dividing.
    auto convierte = [&](double x) {
        if (monedaTotales == QLatin1String("L")) return monedaImporte == QLatin1String("L") ? x : x * cotizacion;
        if (monedaImporte == QLatin1String("E")) return x;
        return cotizacion == 0 ? 0.0 : x / cotizacion;
    };
    const QString n = QString::number(indice);
    const double a = convierte(i1), b = convierte(i2), c = convierte(i3);
    // The two characters of marca name the index for each group of totals; 33 sends index 3 to
    // both. An index of two digits matches neither.
    if (Vb::Mid(marca, 1, 1) == n) {
        p1 += a;
        p2 += b;
        p3 += c;
    }
    if (Vb::Mid(marca, 2, 1) == n) {
        s1 += a;
        s2 += b;
        s3 += c;
    }
}

void CargaSeleccionGrilla(const QString& tipoParte, const QString& clave, const TablaTexto& almacen, TablaTexto& grilla)
{
    // Clears the earlier selection even for a blank key; columns 1 and 10 stay, and 10 is needed
    // below to find the row.
    for (int f = 0; f <= grilla.UBoundFilas(); ++f)
        for (int c : {0, 2, 3, 4, 5, 6}) grilla(f, c).clear();
    if (clave.trimmed().isEmpty()) return;
    const bool p = tipoParte == QLatin1String("P");
    for (int a = 0; a <= almacen.UBoundFilas(); ++a) {
        if (almacen(a, 0) != clave) continue;
        for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
            if (grilla(f, 10) != almacen(a, 1)) continue;
            grilla(f, 0) = QStringLiteral("1");
            if (p) {
                grilla(f, 2) = almacen(a, 3);
                grilla(f, 3) = almacen(a, 2);
                grilla(f, 4) = almacen(a, 5);
            } else {
                grilla(f, 2) = almacen(a, 2);
                grilla(f, 3) = almacen(a, 5);
                grilla(f, 4) = almacen(a, 4);
                grilla(f, 5) = almacen(a, 7);
                grilla(f, 6) = almacen(a, 3);
            }
            break;
        }
    }
}

void GuardaSeleccionGrilla(const QString& tipoParte, const QString& clave, TablaTexto& almacen, const TablaTexto& grilla)
{
    if (clave.trimmed().isEmpty()) return;
    // Old rows of the key go first, so unticked lines disappear and their places can be reused
    // below.
    for (int a = 0; a <= almacen.UBoundFilas(); ++a)
        if (almacen(a, 0) == clave)
            for (int c = 0; c <= almacen.UBoundColumnas(); ++c) almacen(a, c).clear();
    const bool p = tipoParte == QLatin1String("P");
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        const QString m = grilla(f, 0).trimmed();
        if (m != QLatin1String("1") && m != QLatin1String("-1")) continue;
        int a = 0;
        while (a <= almacen.UBoundFilas() && !almacen(a, 0).isEmpty()) ++a;
        // A full store ends the saving; the remaining ticked rows are not kept.
        if (a > almacen.UBoundFilas()) break;
        almacen(a, 0) = clave;
        almacen(a, 1) = grilla(f, 10);
        almacen(a, 6) = grilla(f, 1);
        if (p) {
            almacen(a, 2) = grilla(f, 3);
            almacen(a, 3) = grilla(f, 2);
            almacen(a, 4) = grilla(f, 2);
            almacen(a, 5) = grilla(f, 4);
        } else {
            almacen(a, 2) = grilla(f, 2);
            almacen(a, 3) = grilla(f, 6);
            almacen(a, 4) = grilla(f, 4);
            almacen(a, 5) = grilla(f, 3);
            almacen(a, 7) = grilla(f, 5);
        }
    }
}

} // namespace RutinasZebrio
