/*
 * Loads, recalculates, totals and stores the VAT-rate rows of a voucher, kept as text in two
 * parallel grids where a row stands for the same rate in local (ML) and foreign (ME) currency.
 * ControlaNumerosTasas lays out the rates defined in TABLAS, the two loaders read stored rows, and
 * GrabaTasasComprobante replaces them with a delete followed by inserts. While a row is typed, the
 * Recalcula routines derive its base, VAT and surcharge by country. Cells are written with
 * TextoImporte in regional format and read back with ValorNumerico, while SQL text is built with
 * NumeroSQL.
 */
#include "rules/RutinasZebrioTasas.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

QString Tabla(const QString& tipo) { return tipo == QLatin1String("P") ? QStringLiteral(" CTAPROTASAS") : QStringLiteral(" CTACLITASAS"); }
QString Columna(const QString& tipo) { return tipo == QLatin1String("P") ? QStringLiteral("PROVEEDOR") : QStringLiteral("CLIENTE"); }

// These three values select a voucher's whole set of rate rows. The loaders and the delete share
// the clause, so a change here also alters which rows GrabaTasasComprobante replaces.
QString Condicion(const QString& tipo, const QString& entidad, const QString& nroInterno, const QString& codigo)
{
    return QStringLiteral(" WHERE ") + Columna(tipo) + QStringLiteral(" = ") + Comillas(entidad)
        + QStringLiteral(" AND NROINTERNO = ") + Comillas(nroInterno) + QStringLiteral(" AND CODIGO = ")
        + Comillas(codigo);
}

// Entry k fills grid column k + 2, so IVAML, entry 2, lands in column 4, which the totals and
// recalculations read as VAT. The foreign list must keep the same order.
const char* const kColumnasML[] = {"GRAVADOML", "NOGRAVADOML", "IVAML", "IVANOIML", "EXENTOML"};
const char* const kColumnasME[] = {"GRAVADOME", "NOGRAVADOME", "IVAME", "IVANOIME", "EXENTOME"};

// Text of a column as stored: numbers in the default conversion.
QString TextoCampo(const Recordset& rs, const char* nombre)
{
    const QVariant v = rs.Field(QString::fromLatin1(nombre));
    // A null column becomes an empty cell instead of a zero.
    if (v.isNull()) return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? TextoImporte(d) : v.toString().trimmed();
}

bool AbrirTasas(Recordset& rs, const QString& tipo, const QString& entidad, const QString& nroInterno,
                const QString& codigo)
{
    const QString sql = QStringLiteral("SELECT * FROM ") + Tabla(tipo) + Condicion(tipo, entidad, nroInterno, codigo)
        + QStringLiteral(" ORDER BY TASA");
    return RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
}

void ErrorDemasiadasTasas()
{
    Interfaz::MsgBox(QStringLiteral("El comprobante tiene más tasas de las que admite la grilla."),
                     Interfaz::vbCritical, QStringLiteral("Tasas y Alicuotas"));
}

} // namespace

QString TextoImporte(double valor)
{
    QString t = QString::number(valor, 'g', 15);
    // With "," as separator, 1234.5 becomes "1234,5".
    if (!RutinasGenerales::SeparadorDecimal.isEmpty() && RutinasGenerales::SeparadorDecimal != QLatin1String("."))
        t.replace(QLatin1Char('.'), RutinasGenerales::SeparadorDecimal);
    return t;
}

QString NumeroSQL(double valor)
{
    // Infinity and NaN would print as "inf" and "nan", which SQL does not take as numbers.
    if (!std::isfinite(valor)) valor = 0;
    return QString::number(valor, 'g', 15);
}

// Builds the rate list from the tax codes: the rate is character 61 of FUNCION and the aliquot the
// seven characters from 26. Several codes may share a rate, so the first creates the row and later
// ones are compared with it.
void ControlaNumerosTasas(TablaTexto& grillaML, TablaTexto& grillaME)
{
    grillaML.Redim(UltimaFilaTasas, UltimaColumnaTasas);
    grillaME.Redim(UltimaFilaTasas, UltimaColumnaTasas);
    Recordset rs;
    // The key range lets every engine read the family through the key's index.
    const QString sql = QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE >= 'SI021A' AND CLAVE < 'SI021B' AND CLAVE LIKE ")
        + Comillas(QStringLiteral("SI021A") + Comodin) + QStringLiteral(" ORDER BY MID$(FUNCION,61,1),CLAVE");
    RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    int filas = 0;
    // The grids have rows 0 to 5, so reading stops once six rates are stored; another row would
    // fall outside them.
    while (!rs.Eof() && filas <= UltimaFilaTasas) {
        const QString funcion = rs.Texto(QStringLiteral("FUNCION"));
        const QString tasa = Vb::Trim(Vb::Mid(funcion, 61, 1));
        const QString alicuota = Vb::Trim(Vb::Mid(funcion, 26, 7));
        if (!tasa.isEmpty() && tasa != QLatin1String("0")) {
            int existente = -1;
            for (int i = 0; i < filas; ++i)
                if (grillaML(i, 0) == tasa) existente = i;
            if (existente >= 0) {
                if (Vb::Val(grillaML(existente, 1)) != Vb::Val(alicuota)) {
                    // The first aliquot read stays in the grid and loading goes on after the
                    // message.
                    Interfaz::MsgBox(
                        QStringLiteral("Existen inconsistencias en los números de tasas y sus alícuotas !!!\r\n\r\n"
                                       "Verifique la definición de los mismos en Opciones --> Impuestos y Retenciones --> "
                                       "Solapa Códigos de Impuestos para los códigos de impuestos de los artículos.\r\n\r\n"
                                       "Si no corrige estas inconsistencias puede ser que el sistema no funcione correctamente."),
                        Interfaz::vbCritical, QStringLiteral("Tasas y Alicuotas"));
                    Interfaz::DoEvents();
                }
            } else {
                const QString textoAlicuota = TextoImporte(Vb::Val(alicuota));
                grillaML(filas, 0) = tasa;
                grillaME(filas, 0) = tasa;
                grillaML(filas, 1) = textoAlicuota;
                grillaME(filas, 1) = textoAlicuota;
                ++filas;
            }
        }
        rs.MoveNext();
    }
    rs.Close();
}

// Starts at column 2 so that rates and aliquots survive. The bounds of grillaML serve both grids,
// which must therefore have the same size.
void LimpiaGrillaTasas(TablaTexto& grillaML, TablaTexto& grillaME)
{
    for (int f = 0; f <= grillaML.UBoundFilas(); ++f)
        for (int c = 2; c <= grillaML.UBoundColumnas(); ++c) {
            grillaML(f, c).clear();
            grillaME(f, c).clear();
        }
}

// Multiplies the stored amounts, but not the aliquot, by the factors. When AbrirTasas returns
// false the grids get the configured rate list and the result is still true, so true does not
// prove that stored rows were found.
bool CargaGrillaTasas(const QString& tipo, const QString& entidad, const QString& nroInterno,
                      const QString& codigo, TablaTexto& grillaML, TablaTexto& grillaME,
                      double factorML, double factorME)
{
    grillaML.Vaciar();
    grillaME.Vaciar();
    Recordset rs;
    if (!AbrirTasas(rs, tipo, entidad, nroInterno, codigo)) {
        rs.Close();
        ControlaNumerosTasas(grillaML, grillaME);
        return true;
    }
    int libre = 0;
    while (!rs.Eof()) {
        const QString tasa = rs.Texto(QStringLiteral("TASA")).trimmed();
        int fila = -1;
        // A record whose rate already has a row replaces that row's amounts instead of adding to
        // them. A blank rate matches nothing and takes the next free row.
        for (int i = 0; i <= grillaML.UBoundFilas(); ++i)
            if (!tasa.isEmpty() && grillaML(i, 0).trimmed() == tasa) fila = i;
        if (fila < 0) {
            // Checked before libre is used: with rows 0 to 5, a seventh new row stops here instead
            // of writing out of bounds.
            if (libre > grillaML.UBoundFilas()) {
                rs.Close();
                ErrorDemasiadasTasas();
                return false;
            }
            fila = libre++;
        }
        const QString alicuota = TextoCampo(rs, "ALICUOTA");
        grillaML(fila, 0) = tasa;
        grillaME(fila, 0) = tasa;
        grillaML(fila, 1) = alicuota;
        grillaME(fila, 1) = alicuota;
        for (int k = 0; k < 5; ++k) {
            // Rounding follows the factor, by the local-currency rule here and by Redondea2 for
            // the foreign grid.
            grillaML(fila, k + 2) = TextoImporte(RutinasGenerales::RedondeaMonedaLocal(
                rs.Numero(QString::fromLatin1(kColumnasML[k])) * factorML));
            grillaME(fila, k + 2) =
                TextoImporte(RutinasGenerales::Redondea2(rs.Numero(QString::fromLatin1(kColumnasME[k])) * factorME));
        }
        rs.MoveNext();
    }
    rs.Close();
    return true;
}

// Copies the rows as stored, without factors or rounding. Unlike CargaGrillaTasas, it gives
// repeated rates separate rows and does not fall back to the rate list.
bool LeeTasasComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                         const QString& codigo, TablaTexto& grillaML, TablaTexto& grillaME)
{
    grillaML.Vaciar();
    grillaME.Vaciar();
    Recordset rs;
    AbrirTasas(rs, tipo, entidad, nroInterno, codigo);
    int fila = 0;
    while (!rs.Eof()) {
        if (fila > grillaML.UBoundFilas()) {
            rs.Close();
            ErrorDemasiadasTasas();
            return false;
        }
        const QString tasa = rs.Texto(QStringLiteral("TASA")).trimmed();
        const QString alicuota = TextoCampo(rs, "ALICUOTA");
        grillaML(fila, 0) = tasa;
        grillaME(fila, 0) = tasa;
        grillaML(fila, 1) = alicuota;
        grillaME(fila, 1) = alicuota;
        for (int k = 0; k < 5; ++k) {
            grillaML(fila, k + 2) = TextoCampo(rs, kColumnasML[k]);
            grillaME(fila, k + 2) = TextoCampo(rs, kColumnasME[k]);
        }
        ++fila;
        rs.MoveNext();
    }
    rs.Close();
    return true;
}

// Sums first and rounds once at the end: 10.004 + 10.004 gives 20.01 at two decimals, where
// rounding by row would give 20.00. The parameter order differs from the column order, so check
// the column numbers when changing either.
void TotalizaTasas(const TablaTexto& grilla, int decimales, double& gravado, double& noGravado,
                   double& exento, double& iva, double& ivaNoInscripto)
{
    gravado = noGravado = exento = iva = ivaNoInscripto = 0;
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        gravado += ValorNumerico(grilla(f, 2));
        noGravado += ValorNumerico(grilla(f, 3));
        exento += ValorNumerico(grilla(f, 6));
        iva += ValorNumerico(grilla(f, 4));
        ivaNoInscripto += ValorNumerico(grilla(f, 5));
    }
    const auto d = static_cast<qint16>(decimales);
    gravado = RutinasGenerales::RedondeaDecimales(gravado, d);
    noGravado = RutinasGenerales::RedondeaDecimales(noGravado, d);
    exento = RutinasGenerales::RedondeaDecimales(exento, d);
    iva = RutinasGenerales::RedondeaDecimales(iva, d);
    ivaNoInscripto = RutinasGenerales::RedondeaDecimales(ivaNoInscripto, d);
}

bool EliminaTasasComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                             const QString& codigo)
{
    return RutinasBaseDatos::Ejecutar(SentenciaDeleteFrom + Tabla(tipo) + Condicion(tipo, entidad, nroInterno, codigo),
                                      ConexionGestion, QStringLiteral("Eliminando Tasas"));
}

// A failed insert returns false with the delete and earlier inserts already executed, so the
// caller needs its own transaction to undo them.
bool GrabaTasasComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                           const QString& codigo, const TablaTexto& grillaML, const TablaTexto& grillaME,
                           const QString& tasasAConservar)
{
    if (!EliminaTasasComprobante(tipo, entidad, nroInterno, codigo)) return false;
    for (int f = 0; f <= grillaML.UBoundFilas(); ++f) {
        const QString tasa = grillaML(f, 0).trimmed();
        if (tasa.isEmpty()) continue;
        bool todoCero = true;
        for (int c = 2; c <= 6; ++c)
            if (ValorNumerico(grillaML(f, c)) != 0 || ValorNumerico(grillaME(f, c)) != 0) todoCero = false;
        // A row with zero amounts in both currencies is dropped unless its rate appears in the
        // list: with "12", a zero row of rate 2 is written and one of rate 3 is not.
        if (todoCero && (tasasAConservar.isEmpty() || !tasasAConservar.contains(tasa))) continue;
        QString sql = (tipo == QLatin1String("P") ? QStringLiteral(" INSERT INTO CTAPROTASAS (PROVEEDOR")
                                                  : QStringLiteral(" INSERT INTO CTACLITASAS (CLIENTE"))
            + QStringLiteral(",NROINTERNO,CODIGO,TASA,ALICUOTA,"
                             "GRAVADOML,NOGRAVADOML,IVAML,IVANOIML,EXENTOML,"
                             "GRAVADOME,NOGRAVADOME,IVAME,IVANOIME,EXENTOME) VALUES (")
            + Comillas(entidad) + QLatin1Char(',') + Comillas(nroInterno) + QLatin1Char(',') + Comillas(codigo)
            + QLatin1Char(',') + Comillas(tasa) + QLatin1Char(',') + NumeroSQL(ValorNumerico(grillaML(f, 1)));
        // Columns 2 to 6 follow the order of the column list above, local currency first; loops
        // and list must change together.
        for (int c = 2; c <= 6; ++c) sql += QLatin1Char(',') + NumeroSQL(ValorNumerico(grillaML(f, c)));
        for (int c = 2; c <= 6; ++c) sql += QLatin1Char(',') + NumeroSQL(ValorNumerico(grillaME(f, c)));
        sql += QLatin1Char(')');
        if (!RutinasBaseDatos::Ejecutar(sql, ConexionGestion, QStringLiteral("Graba Tasas Cuenta Corriente")))
            return false;
    }
    return true;
}

QString ListaTasasUsadasGrilla(const QString& marcas)
{
    if (ParametrosEmpresa.Pais == QLatin1String("P")) return QStringLiteral("12");
    QString lista;
    // Position i stands for rate i, so "0110000000" gives "12". Stopping at ten keeps rates to one
    // digit, as ImporteTasaAsiento picks them by character.
    for (int i = 0; i < marcas.size() && i < 10; ++i)
        if (marcas[i] == QLatin1Char('1')) lista += QString::number(i);
    return lista;
}

// From 1 up, indice is a position in a sequence of rates and componente picks the column; an index
// past the sequence or an unknown component then gives 0. Below 1, rows are summed across rates.
double ImporteTasaAsiento(int indice, const TablaTexto& grilla, const QString& componente,
                          const QString& letra)
{
    QString secuencia;
    if (letra == QLatin1String("A")) {
        secuencia = QStringLiteral("123456");
    } else {
        // Outside Paraguay the sequence holds the rates that have VAT. With VAT on rates 1 and 3
        // it is "13", so index 2 means rate 3, whereas under letter "A" it means rate 2.
        QString marcas(10, QLatin1Char('0'));
        for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
            const QString tasa = grilla(f, 0).trimmed();
            if (tasa.isEmpty() || ValorNumerico(grilla(f, 4)) == 0) continue;
            const int pos = tasa.toInt() + 1;   // 1-based position
            if (pos >= 1 && pos <= 10) marcas[pos - 1] = QLatin1Char('1');
        }
        secuencia = ListaTasasUsadasGrilla(marcas);
    }
    const QString comp = componente.toUpper();
    double suma = 0;
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        const QString tasa = grilla(f, 0).trimmed();
        if (tasa.isEmpty()) continue;
        if (indice >= 1) {
            if (indice > secuencia.size() || tasa != secuencia.mid(indice - 1, 1)) continue;
            int col = -1;
            if (comp == QLatin1String("GR")) col = 2;
            else if (comp == QLatin1String("NG")) col = 3;
            else if (comp == QLatin1String("IV")) col = 4;
            else if (comp == QLatin1String("NI")) col = 5;
            else if (comp == QLatin1String("EX")) col = 6;
            if (col >= 0) suma += ValorNumerico(grilla(f, col));
        } else {
            // "SI" sums the taxed base of the rows that carry no VAT.
            if (comp == QLatin1String("SI")) {
                if (ValorNumerico(grilla(f, 4)) == 0) suma += ValorNumerico(grilla(f, 2));
            } else {
                suma += ValorNumerico(grilla(f, 3));
            }
        }
    }
    return suma;
}

// Derives VAT and surcharge from the base in column 2, so that cell must be up to date first, and
// control.FilaActual must be a row of the grid.
void RecalculaRenglonTasa(TablaTexto& grilla, const QString& modo, double factorRecargo, int decimales,
                          ControlGrillaTasas& control)
{
    const int f = control.FilaActual;
    const auto d = static_cast<qint16>(decimales);
    const double alicuota = ValorNumerico(grilla(f, 1));
    const double base = ValorNumerico(grilla(f, 2));
    const QString pais = ParametrosEmpresa.Pais;
    if (pais == QLatin1String("B")) {
        // nothing is recalculated in Bolivia
    } else if (pais == QLatin1String("U")) {
        // Uruguay adds the rounded surcharge to the VAT base: base 100, factor 0.1 and aliquot 22
        // give a surcharge of 10 and VAT of 24.2.
        const double recargo = RutinasGenerales::RedondeaDecimales(base * factorRecargo, d);
        grilla(f, 5) = TextoImporte(recargo);
        grilla(f, 4) = TextoImporte(RutinasGenerales::RedondeaDecimales((base + recargo) * alicuota / 100.0, d));
    } else {
        // Here the surcharge does not enter the VAT base: 100 at 21 gives 21. In mode "C" column 5
        // keeps its value.
        grilla(f, 4) = TextoImporte(RutinasGenerales::RedondeaDecimales(base * alicuota / 100.0, d));
        if (modo != QLatin1String("C"))
            grilla(f, 5) = TextoImporte(RutinasGenerales::RedondeaDecimales(base * factorRecargo, d));
    }
    if (control.Refrescar) control.Refrescar();
    Interfaz::DoEvents();
}

// Treats the typed amount as VAT-inclusive and overwrites it with the net base. A second call on
// the same cell would take VAT off again: 121 at 21 becomes 100, then 82.64.
void RecalculaRenglonTasaPais(TablaTexto& grilla, int decimales, ControlGrillaTasas& control)
{
    const int f = control.FilaActual;
    const auto d = static_cast<qint16>(decimales);
    const double importe = ValorNumerico(control.TextoCelda);
    const double alicuota = ValorNumerico(grilla(f, 1));
    const QString pais = ParametrosEmpresa.Pais;
    if (pais == QLatin1String("B")) {
        // Bolivia applies the aliquot to the full amount: 100 at 13 gives VAT 13 and base 87.
        const double iva = RutinasGenerales::RedondeaDecimales(importe * alicuota / 100.0, d);
        const double base = RutinasGenerales::RedondeaDecimales(importe - iva, d);
        grilla(f, 2) = control.TextoCelda = TextoImporte(base);
        grilla(f, 4) = TextoImporte(iva);
    } else if (pais == QLatin1String("P")) {
        // Paraguay divides the VAT out: 110 at 10 gives base 100. VAT is the remainder, 10, so
        // both parts add back to the typed amount.
        const double base = RutinasGenerales::RedondeaDecimales(importe / ((100.0 + alicuota) / 100.0), d);
        const double iva = RutinasGenerales::RedondeaDecimales(importe - base, d);
        grilla(f, 2) = control.TextoCelda = TextoImporte(base);
        grilla(f, 4) = TextoImporte(iva);
    } else {
        // Column 4 is left as it was; RecalculaRenglonTasa derives it from the new base.
        const double base = RutinasGenerales::RedondeaDecimales(importe / ((100.0 + alicuota) / 100.0), d);
        grilla(f, 2) = control.TextoCelda = TextoImporte(base);
    }
    if (control.Refrescar) control.Refrescar();
    Interfaz::DoEvents();
}

} // namespace RutinasZebrio
