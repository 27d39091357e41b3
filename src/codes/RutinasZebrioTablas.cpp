/*
 * Builds small tables of codes and descriptions from literals and looks single descriptions up in
 * them. The Carga functions size the caller's table and fill it, several choosing the list by the
 * company's country. Most Descripcion functions build the same table locally, find the row by
 * exact code and return its description, so list and lookup stay in step. A table may have more
 * rows than codes, so whoever walks one must expect blank rows at the end. Column order is not
 * uniform: voucher kinds keep the description first, and jurisdictions use columns 10 and 1.
 */
#include "codes/RutinasZebrioTablas.h"

#include "data/Types.h"
#include "data/Vb.h"

#include <utility>
#include <vector>

namespace RutinasZebrio {

namespace {

using Par = std::pair<const char16_t*, const char16_t*>;

// The country is a one-character code and a single blank is a real value: it selects the Argentine
// lists, so it must not be trimmed before the comparisons.
QString Pais() { return Types::ParametrosEmpresa.Pais; }

// Fills a two-column table (code, description) from row 0 on; the rows past
// the list stay empty.
void LlenarPares(MatrizTexto& tabla, int filas, const std::vector<Par>& pares,
                 int columnaCodigo = 0, int columnaDescripcion = 1)
{
    // Redim takes upper bounds, not counts: filas = 8 gives rows 0 to 7 in columns 0 and 1. filas
    // must be at least the number of pairs, since the loop does not grow the table.
    tabla.Redim(1, filas - 1);
    int fila = 0;
    for (const auto& [codigo, descripcion] : pares) {
        tabla(columnaCodigo, fila) = QString::fromUtf16(codigo);
        tabla(columnaDescripcion, fila) = QString::fromUtf16(descripcion);
        ++fila;
    }
}

// The first row whose code equals the given code exactly; -1 when none.
int BuscarFila(const MatrizTexto& tabla, int columnaCodigo, const QString& codigo)
{
    // Neither side is trimmed. In a table with spare rows an empty code can match the first blank
    // one, which then yields a blank description.
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (tabla(columnaCodigo, f) == codigo) return f;
    return -1;
}

} // namespace

void CargaJurisdicciones(MatrizTexto& tabla)
{
    static const std::vector<Par> argentina = {
        {u"BA", u"BUENOS AIRES"}, {u"CA", u"CATAMARCA"}, {u"CB", u"CORDOBA"},
        {u"CF", u"CABA"}, {u"CH", u"CHACO"}, {u"CO", u"CORRIENTES"},
        {u"CU", u"CHUBUT"}, {u"ER", u"ENTRE RIOS"}, {u"FO", u"FORMOSA"},
        {u"JU", u"JUJUY"}, {u"LP", u"LA PAMPA"}, {u"LR", u"LA RIOJA"},
        {u"ME", u"MENDOZA"}, {u"MI", u"MISIONES"}, {u"NE", u"NEUQUEN"},
        {u"RN", u"RIO NEGRO"}, {u"SA", u"SALTA"}, {u"SC", u"SANTA CRUZ"},
        {u"SE", u"SANTIAGO DEL ESTERO"}, {u"SF", u"SANTA FE"}, {u"SJ", u"SAN JUAN"},
        {u"SL", u"SAN LUIS"}, {u"TF", u"TIERRA DEL FUEGO"}, {u"TU", u"TUCUMAN"},
    };
    const QString pais = Pais();
    std::vector<Par> filas;
    if (pais == QLatin1String(" ")) {
        // The assignment copies the static list, so the extra row below goes into the copy; added
        // to the static one, it would pile up with each call. 24 provinces plus the extra row make
        // 25, and Redim then gets 24.
        filas = argentina;
        if (Types::ParametrosEmpresa.JurisdiccionExtra)
            filas.push_back({u"ZP", u"Municipio de La Plata"});
    } else if (pais == QLatin1String("R")) {
        filas = {{u"PE", u"PERU"}};
    } else if (pais == QLatin1String("B")) {
        filas = {{u"BO", u"BOLIVIA"}};
    }
    // A country outside the three branches still gets one blank row; a count of zero would pass -1
    // as the upper bound.
    const int cantidad = filas.empty() ? 1 : static_cast<int>(filas.size());
    tabla.Redim(10, cantidad - 1);
    for (int f = 0; f < static_cast<int>(filas.size()); ++f) {
        tabla(10, f) = QString::fromUtf16(filas[f].first);
        tabla(1, f) = QString::fromUtf16(filas[f].second);
    }
}

// The same code means different things by country: "8" is a price adjustment for "P" and an
// exchange difference elsewhere. A stored code can only be read together with the country.
void CargaMotivosNota(MatrizTexto& tabla)
{
    if (Pais() == QLatin1String("P")) {
        LlenarPares(tabla, 8, {
            {u"1", u"Devolución y Ajuste de precios"}, {u"2", u"Devolución"},
            {u"3", u"Descuento"}, {u"4", u"Bonificación"}, {u"5", u"Crédito incobrable"},
            {u"6", u"Recupero de costo"}, {u"7", u"Recupero de gasto"}, {u"8", u"Ajuste de precio"},
        });
    } else {
        // Seven codes in eight rows: row 7 stays blank, and codes 6 and 7 do not exist here.
        LlenarPares(tabla, 8, {
            {u"1", u"Ajuste de precio"}, {u"2", u"Devolución"}, {u"3", u"Descuento"},
            {u"4", u"Bonificación"}, {u"5", u"Incobrable"}, {u"8", u"Diferencia de Cambio"},
            {u"9", u"Anulación"},
        });
    }
}

// An unknown code gives an empty string, so the caller cannot tell it from a blank code.
QString DescripcionMotivoNota(const QString& codigo)
{
    MatrizTexto t;
    CargaMotivosNota(t);
    const int f = BuscarFila(t, 0, codigo);
    return f < 0 ? QString() : t(1, f);
}

void CargaCondicionesIIBB(MatrizTexto& tabla)
{
    // Ten codes fill the ten rows exactly; an eleventh needs a larger row count too.
    LlenarPares(tabla, 10, {
        {u"0", u"No Inscripto"}, {u"1", u"Local"}, {u"2", u"Multilateral"}, {u"3", u"Exento"},
        {u"4", u"Excluido o No Pasible"}, {u"5", u"No Inscripto, obligado a inscribirse"},
        {u"6", u"No Inscripto, No obligado a inscribirse"}, {u"7", u"Régimen Simplificado"},
        {u"8", u"Aplicación de Padrón"}, {u"9", u"Sujeto Exento o Excluido"},
    });
}

// An unknown code stays visible instead of vanishing: "12" returns "12 Inexistente".
QString DescripcionCondicionIIBB(const QString& codigo)
{
    MatrizTexto t;
    CargaCondicionesIIBB(t);
    const int f = BuscarFila(t, 0, codigo);
    return f < 0 ? codigo + QStringLiteral(" Inexistente") : t(1, f);
}

void CargaTablaSituacionesIIBB(MatrizTexto& tabla)
{
    // CargaSituacionesIIBB copies all rows without skipping blanks, so the row count should stay
    // equal to the number of codes.
    LlenarPares(tabla, 4, {
        {u"N", u"No Contribuyente"}, {u"0", u"No Inscripto"}, {u"1", u"Local"}, {u"2", u"Multilateral"},
    });
}

void CargaTiposOperacion(const QString& lado, MatrizTexto& tabla)
{
    // The letter P has two roles here: first the country, then, as lado, the purchase side.
    // Outside country "P" the side is ignored and both sides share three codes.
    if (Pais() != QLatin1String("P")) {
        LlenarPares(tabla, 10, {{u"1", u"Productos"}, {u"2", u"Servicios"}, {u"3", u"Productos y Servicios"}});
    } else if (lado == QLatin1String("P")) {
        LlenarPares(tabla, 10, {{u"10", u"Compra de productos"}, {u"11", u"Compra de servicios"},
                                {u"6", u"Compra de divisas"}});
    } else {
        LlenarPares(tabla, 10, {
            {u"1", u"Venta de mercadería"}, {u"2", u"Prestación de servicios"},
            {u"3", u"Mixto (Venta de mercadería y servicios)"}, {u"4", u"Venta de activo fijo"},
            {u"5", u"Venta de divisas"}, {u"6", u"Compra de divisas"},
            {u"7", u"Promoción o entrega de muestras"}, {u"8", u"Donación"},
            {u"12", u"Venta de crédito fiscal"}, {u"13", u"Muestras médicas (Art. 3 RG 24/2014)"},
        });
    }
}

// The side must be the one the code was stored under: for country "P", code "1" is found among
// sales but not among purchases, where the result is empty.
QString DescripcionTipoOperacion(const QString& lado, const QString& codigo)
{
    MatrizTexto t;
    CargaTiposOperacion(lado, t);
    const int f = BuscarFila(t, 0, codigo);
    return f < 0 ? QString() : t(1, f);
}

// The numbering depends on the country: "3" is air for "P" and land elsewhere. The shorter "P"
// list leaves the fifth row blank.
void CargaModosTransporte(MatrizTexto& tabla)
{
    if (Pais() == QLatin1String("P"))
        LlenarPares(tabla, 5, {{u"1", u"Terrestre"}, {u"2", u"Fluvial"}, {u"3", u"Aéreo"}, {u"4", u"Multimodal"}});
    else
        LlenarPares(tabla, 5, {{u"1", u"Marítimo"}, {u"2", u"Aéreo"}, {u"3", u"Terrestre"},
                               {u"8", u"No Aplica"}, {u"9", u"Otro"}});
}

void CargaTiposComprobante(MatrizTexto& tabla)
{
    // Pairs are (code, description); the table keeps the description in column 0.
    const QString pais = Pais();
    std::vector<Par> pares;
    if (pais == QLatin1String("P")) {
        pares = {
            {u"T", u"Tique No Timbrado"}, {u"F", u"Tique Timbrado"}, {u"S", u"Comprobante No Timbrado"},
            {u"N", u"Comprobante Timbrado"}, {u"V", u"Comprobante Virtual"}, {u"A", u"Auto Factura"},
            {u"E", u"Comprobante Electrónico"}, {u"G", u"Auto Factura Electrónica"},
            {u"2", u"Boleta Transporte Público"}, {u"3", u"Boleta de Venta"}, {u"4", u"Boleta Resimple"},
            {u"5", u"Boletos de Lotería"}, {u"6", u"Boleto o Ticket Transporte Aéreo"},
            {u"7", u"Despacho de Importación"}, {u"8", u"Entrada a Espectáculos Públicos"},
            {u"1", u"Ticket Máquina Registradora"},
        };
    } else if (pais == QLatin1String(" ")) {
        pares = {
            {u"T", u"Tique Fiscal"}, {u"F", u"Tique-Factura Fiscal"}, {u"C", u"Factura/Crédito/Débito Fiscal"},
            {u"N", u"Comprobante No Fiscal"}, {u"L", u"Liquidación"}, {u"E", u"Comprobante Electrónico"},
            {u"B", u"Extracto/Liquidación Bancaria"}, {u"S", u"Comprobante Sin CAI"},
            {u"J", u"Electrónico de Crédito MiPyME"},
        };
    } else if (pais == QLatin1String("U")) {
        pares = {
            {u"S", u"Comprobante Sin CAE"}, {u"E", u"Comprobante Electrónico"},
            {u"N", u"Comprobante Tradicional"}, {u"C", u"Comprobante Contingencia"},
            {u"G", u"Boleta Electrónica"}, {u"H", u"Boleta Contingencia"},
        };
    } else if (pais == QLatin1String("C")) {
        pares = {{u"S", u"Comprobante No Timbrado"}, {u"N", u"Comprobante Timbrado"},
                 {u"E", u"Comprobante Electrónico"}};
    } else if (pais == QLatin1String("B")) {
        pares = {{u"C", u"Computarizado/Registradora"}, {u"N", u"Comprobante Manual"}};
    } else {
        // Any country not listed above, "R" among them, offers a single kind.
        pares = {{u"N", u"Comprobante No Fiscal"}};
    }
    // The last two arguments swap the columns: code to 1, description to 0. Sixteen rows is the
    // size of the longest list, that of country "P".
    LlenarPares(tabla, 16, pares, 1, 0);
}

QString DescripcionTipoComprobante(const QString& tipo)
{
    MatrizTexto t;
    CargaTiposComprobante(t);
    // Searches column 1 and returns column 0, matching the swapped layout. For country "B", "N" is
    // found in row 1 and gives "Comprobante Manual".
    const int f = BuscarFila(t, 1, tipo);
    return f < 0 ? QString() : t(0, f);
}

// The states are listed here and again in CargaEstadosPresupuesto; one added only there would come
// out of this function as code plus " - Indefinido".
QString DescripcionEstadoPresupuesto(const QString& estado)
{
    MatrizTexto t;
    LlenarPares(t, 6, {
        {u"I", u"Inicial"}, {u"A", u"Aceptado por el Cliente"}, {u"F", u"Facturado/Remitido"},
        {u"N", u"No Aceptado por el Cliente"}, {u"P", u"Convertido en Pedido"},
        {u"C", u"Cerrado por el Usuario"},
    });
    const int f = BuscarFila(t, 0, estado);
    return f < 0 ? estado + QStringLiteral(" - Indefinido") : t(1, f);
}

QString DescripcionFormaEntregaPago(const QString& forma)
{
    static const Par formas[] = {
        {u"SC", u"Retira en la Empresa"}, {u"CB", u"Retira en Casa Central del Banco"},
        {u"SB", u"Retira en Sucursal del Banco"}, {u"CO", u"Retira en Sucursal de Correo Privado"},
        {u"AC", u"Acreditación en Cuenta mismo Banco"}, {u"AB", u"Acreditación en Cuenta otro Banco"},
        {u"TC", u"Transferencia en Cuenta mismo Banco"}, {u"TB", u"Transferencia en Cuenta otro Banco"},
        {u"TI", u"Transferencia Inmediata"}, {u"CE", u"Cheque Electrónico"},
    };
    // The code is trimmed before the search, unlike in the lookups that go through BuscarFila.
    const QString codigo = Vb::Trim(forma);
    for (const auto& [c, d] : formas)
        if (codigo == QString::fromUtf16(c)) return QString::fromUtf16(d);
    return {};
}

// Columns 0 and 1 are fixed, so tables from CargaTiposComprobante and CargaJurisdicciones, laid
// out differently, do not suit this test. Since a blank value passes, a caller that requires one
// must check for that itself.
bool ExisteCodigoEnTabla(const QString& valor, const MatrizTexto& tabla)
{
    const QString v = Vb::Trim(valor);
    if (v.isEmpty()) return true;
    // A matching code without description does not end the search; a later row with the same code
    // may still pass.
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (Vb::Trim(tabla(0, f)) == v && !Vb::Trim(tabla(1, f)).isEmpty()) return true;
    return false;
}

} // namespace RutinasZebrio
