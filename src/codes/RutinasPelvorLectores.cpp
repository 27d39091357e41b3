/*
 * Reads dated rates, stock locations and instalment terms from the rows of TABLAS, where CLAVE
 * holds a family prefix plus a code or date and FUNCION holds fixed-position text. Both rate
 * readers go through UltimaFila, which finds the latest row not after the requested date, and then
 * cut their numbers out of it. UltimaFila also sets the shared flag RutinasGenerales::Encontrado,
 * so a caller must read it before another lookup overwrites it.
 */
#include "codes/RutinasPelvorLectores.h"

#include "codes/FilasParametros.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Vb.h"

#include <algorithm>
#include <cmath>

using RutinasBaseDatos::Comillas;
using RutinasGenerales::ValorPuntoDecimal;
using Vb::Mid;

namespace RutinasPelvor {

namespace {

// The latest row of the family up to the key; the bounds go through the
// text literal, so a date that is not one cannot change the statement.
bool UltimaFila(const QString& desde, const QString& hasta, QString& fila)
{
    fila = QString(100, QLatin1Char(' '));
    Recordset rs;
    // Only the one latest row: the family may hold years of daily rows.
    const QString arriba = RutinasBaseDatos::LimiteRegistros(1, true);
    // The row limit is asked for in both positions, after SELECT and at the end of the statement;
    // whichever text comes back empty is left out.
    const QString abajo = RutinasBaseDatos::LimiteRegistros(1, false);
    // Keys compare as text, which matches date order because dates are written YYYYMMDD. The lower
    // bound is exclusive, so a row holding the bare prefix without a date does not count.
    const bool hay = FilasParametros::Abrir(rs, QStringLiteral("SELECT ") + (arriba.isEmpty() ? QString() : arriba + QLatin1Char(' '))
                                                    + QStringLiteral("FUNCION FROM TABLAS WHERE CLAVE > ") + Comillas(desde)
                                                    + QStringLiteral(" AND CLAVE <= ") + Comillas(hasta)
                                                    + QStringLiteral(" ORDER BY CLAVE DESC")
                                                    + (abajo.isEmpty() ? QString() : QLatin1Char(' ') + abajo));
    if (hay) fila = Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100);
    rs.Close();
    RutinasGenerales::Encontrado = hay;
    return hay;
}

} // namespace

// With rates stored for the 1st and the 5th of a month, asking for the 3rd returns those of the
// 1st.
void LeerCotizacion(const QString& fecha, double& compra, double& venta, QString& fila)
{
    compra = venta = 0;
    if (UltimaFila(QStringLiteral("SI371"), QStringLiteral("SI371") + fecha, fila)) {
        compra = ValorPuntoDecimal(Mid(fila, 1, 10));
        venta = ValorPuntoDecimal(Mid(fila, 12, 10));
    }
    if (venta == 0) venta = compra;
}

// The currency is part of both bounds, so a currency without a row up to that date gives zeros and
// not another currency's rate.
void LeerValorSI841(const QString& moneda, const QString& fecha, double& primero, double& segundo, QString& fila)
{
    primero = segundo = 0;
    if (UltimaFila(QStringLiteral("SI841") + moneda, QStringLiteral("SI841") + moneda + fecha, fila)) {
        primero = ValorPuntoDecimal(Mid(fila, 1, 10));
        segundo = ValorPuntoDecimal(Mid(fila, 12, 10));
    }
}

} // namespace RutinasPelvor

namespace RutinasZebrio {

bool CargaUbicaciones()
{
    Recordset rs;
    bool hay = false;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT CLAVE FROM TABLAS WHERE CLAVE ")
                                       + FilasParametros::Prefijo(QStringLiteral("SI411")) + QStringLiteral(" ORDER BY CLAVE"))) {
        // The code starts at position 6, after the five-character prefix; rows with a blank code
        // are passed over, and the first real one ends the loop.
        for (; !rs.Eof() && !hay; rs.MoveNext())
            hay = !Vb::Trim(Mid(rs.Texto(QStringLiteral("CLAVE")), 6)).isEmpty();
    }
    rs.Close();
    return hay;
}

qint16 MaximoPlazoCuotas(const QString& plan)
{
    // The plan is right-aligned in two characters: "5" becomes " 5" and "12" stays "12".
    const QString prefijo = QStringLiteral("SI161") + Vb::Right(QStringLiteral("  ") + plan, 2);
    qint16 maximo = 0;
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE ") + FilasParametros::Prefijo(prefijo)
                                       + QStringLiteral(" ORDER BY CLAVE"))) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString funcion = rs.Texto(QStringLiteral("FUNCION"));
            // Each row carries seven entries of nine characters, with the days in the first four,
            // so they start at 1, 10, 19 and so on up to 55.
            for (int i = 0; i <= 6; ++i) {
                const double dias = std::nearbyint(ValorPuntoDecimal(Mid(funcion, 9 * i + 1, 4)));
                // The clamp precedes the cast because converting a double outside the qint16 range
                // is undefined. Negative terms never win, since maximo starts at 0.
                const qint16 plazo = static_cast<qint16>(std::clamp(dias, -32768.0, 32767.0));
                if (plazo > maximo) maximo = plazo;
            }
        }
    }
    rs.Close();
    return maximo;
}

} // namespace RutinasZebrio
