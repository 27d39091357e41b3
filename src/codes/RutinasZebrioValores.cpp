/*
 * Fills the value lists of grid columns, where each item pairs a stored value with the text shown
 * for it. The items come from literals, company settings, the tables built by
 * CargaTiposComprobante and its siblings, or TABLAS rows walked in key order. Fijos and
 * ListaFamilia do the common work: find the column, add the items, turn translation on.
 * CargaValoresTipoGrilla sits on top and picks the loaders for a kind of record. A column the grid
 * does not have is skipped quietly, so a loader may be called for a grid that shows fewer columns.
 */
#include "codes/RutinasZebrioValores.h"

#include "codes/FilasParametros.h"
#include "codes/RutinasZebrioPermisos.h"
#include "codes/RutinasZebrioTablas.h"
#include "data/Recordset.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ColumnaGrilla.h"

#include <functional>
#include <initializer_list>
#include <utility>

using Vb::Mid;
using Vb::Trim;

namespace RutinasZebrio {

namespace {

using Par = std::pair<const char16_t*, const char16_t*>;

QString Pais() { return Types::ParametrosEmpresa.Pais; }

// The value is a QVariant, so its type is kept: most lists store text, while CargaMesesGrilla
// stores a qint16.
void Agregar(ColumnaGrilla& c, const QVariant& valor, const QString& mostrado)
{
    c.AgregarItem(ValueItem{valor, mostrado});
}

// Adds the pairs in order and turns translation on once at the end.
void Fijos(GrillaValores& grilla, const QString& columna, std::initializer_list<Par> pares)
{
    // Items already in the column are not removed here, so a list that may be loaded again needs a
    // LimpiarItems first, as CargaCondicionesIIBBGrilla does.
    ColumnaGrilla* c = grilla.Columna(columna);
    if (!c) return;
    for (const auto& [valor, texto] : pares) Agregar(*c, QString::fromUtf16(valor), QString::fromUtf16(texto));
    c->SetTranslate(true);
}

// Same steps for pairs put together at run time. With an empty list no item is added, but
// translation is still turned on.
void Fijos(GrillaValores& grilla, const QString& columna, const std::vector<std::pair<QString, QString>>& pares)
{
    ColumnaGrilla* c = grilla.Columna(columna);
    if (!c) return;
    for (const auto& [valor, texto] : pares) Agregar(*c, valor, texto);
    c->SetTranslate(true);
}

// Walks the rows of a family in key order: "SELECT <columnas> FROM TABLAS
// WHERE CLAVE LIKE 'prefix%' ORDER BY CLAVE".
// `lee` tells that the walk reads other rows meanwhile, so the rows are
// fetched whole first.
void Familia(const QString& columnas, const QString& prefijo,
             const std::function<void(const QString& clave, const QString& funcion)>& fila, bool lee = false)
{
    Recordset rs;
    // The callback gets fields 0 and 1 by position, so columnas must name the key first and
    // FUNCION second.
    const QString sql = QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM TABLAS WHERE CLAVE ")
                      + FilasParametros::Prefijo(prefijo) + QStringLiteral(" ORDER BY CLAVE");
    // Both ways of opening deliver the rows to the same loop; if opening fails, the callback is
    // not called and the list gets no items.
    if (lee ? FilasParametros::Abrir(rs, sql) : FilasParametros::AbrirAdelante(rs, sql)) {
        for (; !rs.Eof(); rs.MoveNext()) fila(rs.Field(0).toString(), rs.Field(1).toString());
    }
    rs.Close();
}

const QString kColumnas = QStringLiteral("CLAVE,FUNCION");

// A family list whose rows add code (key 6..) and description (FUNCION
// 1-30), translation turned on after each item.
void ListaFamilia(GrillaValores& grilla, const QString& columna, const QString& prefijo, int largoCodigo,
                  bool recortaFuncion, const std::function<bool(const QString& funcion)>& toma)
{
    ColumnaGrilla* c = grilla.Columna(columna);
    if (!c) return;
    // The callback captures local variables by reference, which works because Familia runs it
    // before returning and does not keep it.
    Familia(kColumnas, prefijo, [&](const QString& clave, const QString& f) {
        // Positions are counted after this trim. With recortaFuncion set, leading blanks in
        // FUNCION shift the text that toma and the description cut see; without it, the stored
        // positions hold.
        const QString funcion = recortaFuncion ? Trim(f) : f;
        // An empty toma accepts all rows. If no row is accepted, SetTranslate is not reached and
        // the column keeps its present setting.
        if (toma && !toma(funcion)) return;
        // With largoCodigo 2, the key "SI08105" gives the value "05"; the shown text is at most 30
        // characters long.
        Agregar(*c, Trim(Mid(clave, 6, largoCodigo)), Trim(Mid(funcion, 1, 30)));
        c->SetTranslate(true);
    });
}

} // namespace

// ------------------------------------------------------------------ fixed lists

void CargaSiNo(GrillaValores& g, const QString& col) { Fijos(g, col, {{u"S", u"Si"}, {u"N", u"No"}}); }
// The values are the texts "1" and "0", not numbers, for columns that keep the flag that way
// instead of as S and N.
void CargaSiNoNumerico(GrillaValores& g, const QString& col) { Fijos(g, col, {{u"1", u"Si"}, {u"0", u"No"}}); }
void CargaSegunCliente(GrillaValores& g, const QString& col) { Fijos(g, col, {{u"", u"Según Cliente"}}); }
void CargaTiposPersona(GrillaValores& g, const QString& col) { Fijos(g, col, {{u"F", u"Física"}, {u"J", u"Jurídica"}}); }
void CargaTiposPropiedad(GrillaValores& g, const QString& col) { Fijos(g, col, {{u"P", u"Propia"}, {u"T", u"Terceros"}}); }
// "S" means outgoing here, not yes as in CargaSiNo; the letter has a meaning only within its own
// list.
void CargaEntradaSalida(GrillaValores& g, const QString& col) { Fijos(g, col, {{u"S", u"Salida"}, {u"E", u"Entrada"}}); }
void CargaTiposMes(GrillaValores& g, const QString& col)
{
    Fijos(g, col, {{u"M", u"Mes Liquidación"}, {u"V", u"Mes Vencido"}});
}
void CargaNoALaOrden(GrillaValores& g, const QString& col)
{
    // The flag is phrased in the negative: "S" marks the cheque as not to order, "N" as to order.
    Fijos(g, col, {{u"S", u"No a la Orden"}, {u"N", u"A la Orden"}});
}
void CargaMonedasGrilla(GrillaValores& g, const QString& col)
{
    Fijos(g, col, {{u"L", u"Local"}, {u"E", u"Extranjera"}, {u"O", u"Moneda Origen"}});
}
void CargaTiposDocumentoComercial(GrillaValores& g, const QString& col)
{
    Fijos(g, col, {{u"P", u"Pedido"}, {u"R", u"Remito"}, {u"E", u"Presupuesto"}});
}
void CargaEstadosCheque(GrillaValores& g, const QString& col)
{
    Fijos(g, col, {{u"C", u"Cartera"}, {u"D", u"Depositado"}, {u"E", u"Entregado"}});
}
void CargaTiposValor(GrillaValores& g, const QString& col)
{
    Fijos(g, col, {{u"C", u"Cheque"}, {u"D", u"Documento"}, {u"T", u"Tarjeta"}});
}
void CargaTiposContacto(GrillaValores& g, const QString& col)
{
    Fijos(g, col, {{u"C", u"Cliente"}, {u"D", u"Distribuidor"}, {u"V", u"Vendedor"}, {u"Z", u"Consultar"}});
}
void CargaTiposOrigen(GrillaValores& g, const QString& col)
{
    Fijos(g, col, {{u"C", u"Cliente"}, {u"P", u"Proveedor"}, {u"L", u"Lote"}, {u"R", u"Lote Procesado"}});
}
void CargaCalculoImpuestos(GrillaValores& g, const QString& col)
{
    // "S" and "N" are not yes and no here: "S" is without taxes and "N" is do not calculate.
    Fijos(g, col, {{u"C", u"Con Impuestos"}, {u"S", u"Sin Impuestos"}, {u"N", u"No Calcular"}, {u"F", u"Según Factura"}});
}
void CargaNivelesAprobacion(GrillaValores& g, const QString& col)
{
    // "A" covers levels 1 and 2 only; the third level has no combined code.
    Fijos(g, col, {{u"1", u"1er Nivel"}, {u"2", u"2do Nivel"}, {u"3", u"3er Nivel"},
                   {u"A", u"Ambos Niveles (1ro y 2do)"}, {u"N", u"No Aprueba"}});
}
void CargaEstadosPresupuesto(GrillaValores& g, const QString& col)
{
    // These are the six codes that DescripcionEstadoPresupuesto knows, with texts of their own; a
    // new state has to be added in both places.
    Fijos(g, col, {{u"I", u"Inicial"}, {u"A", u"Aceptado por el Cliente"}, {u"F", u"Remitido/Facturado"},
                   {u"N", u"No Aceptado por el Cliente"}, {u"P", u"Convertido en Pedido"},
                   {u"C", u"Cerrado por el Usuario"}});
}
void CargaClasificaciones(GrillaValores& g, const QString& col)
{
    Fijos(g, col, {{u"BU", u"Bienes de Uso"}, {u"BC", u"Bienes de Cambio"}, {u"PR", u"Productos"},
                   {u"SE", u"Servicios"}, {u"SP", u"Servicios Públicos"}, {u"LO", u"Locaciones"},
                   {u"GV", u"Gastos Varios"}, {u"OT", u"Otros"}});
}
void CargaFormasEntregaPago(GrillaValores& g, const QString& col)
{
    // Codes and texts repeat those of DescripcionFormaEntregaPago, so a change in one list belongs
    // in the other as well.
    Fijos(g, col, {{u"SC", u"Retira en la Empresa"}, {u"CB", u"Retira en Casa Central del Banco"},
                   {u"SB", u"Retira en Sucursal del Banco"}, {u"CO", u"Retira en Sucursal de Correo Privado"},
                   {u"AC", u"Acreditación en Cuenta mismo Banco"}, {u"AB", u"Acreditación en Cuenta otro Banco"},
                   {u"TC", u"Transferencia en Cuenta mismo Banco"}, {u"TB", u"Transferencia en Cuenta otro Banco"},
                   {u"TI", u"Transferencia Inmediata"}, {u"CE", u"Cheque Electrónico"}});
}
void CargaEstadosPedido(GrillaValores& g, const QString& col)
{
    // Two pairs of codes share a text: FP and FPP, DPF and DPP. The shown text cannot tell them
    // apart, so logic has to go by the stored value.
    Fijos(g, col, {{u"FP", u"Pedido Facturado"}, {u"FPP", u"Pedido Facturado"}, {u"FR", u"Remito Facturado"},
                   {u"DPF", u"Devolución Pedido Facturado"}, {u"DPP", u"Devolución Pedido Facturado"},
                   {u"DRF", u"Devolución Remito Facturado"}, {u"RP", u"Pedido Remitido"}, {u"RE", u"Remitir"},
                   {u"DR", u"Devolución de Remito"}, {u"DPR", u"Diferencia de Precio"}});
}
void CargaTiposCFE(GrillaValores& g, const QString& col)
{
    // A contingency voucher is its normal code plus 100: 101 becomes 201, and 182 becomes 282. For
    // tickets, invoices, export invoices and entry slips the last digit is 1 for the document, 2
    // for its credit note and 3 for its debit note, as in 111, 112 and 113.
    Fijos(g, col, {
        {u"101", u"Ticket"}, {u"201", u"Ticket Contingencia"},
        {u"111", u"Factura"}, {u"211", u"Factura Contingencia"},
        {u"121", u"Factura Exportación"}, {u"221", u"Factura Exportación Contingencia"},
        {u"151", u"Boleta de Entrada"}, {u"251", u"Boleta de Entrada Contingencia"},
        {u"103", u"Nota de Debito Ticket"}, {u"203", u"Nota de Debito Ticket Contingencia"},
        {u"113", u"Nota de Debito Factura"}, {u"213", u"Nota de Debito Factura Contingencia"},
        {u"123", u"Nota de Debito Factura Exportación"}, {u"223", u"Nota de Debito Factura Exportación Contingencia"},
        {u"153", u"Nota de Debito Boleta Entrada"}, {u"253", u"Nota de Debito Boleta Entrada Contingencia"},
        {u"102", u"Nota de Crédito Ticket"}, {u"202", u"Nota de Crédito Ticket Contingencia"},
        {u"112", u"Nota de Crédito Factura"}, {u"212", u"Nota de Crédito Factura Contingencia"},
        {u"122", u"Nota de Crédito Factura Exportación"}, {u"222", u"Nota de Crédito Factura Exportación Contingencia"},
        {u"152", u"Nota de Crédito Boleta Entrada"}, {u"252", u"Nota de Crédito Boleta Entrada Contingencia"},
        {u"124", u"Remito Exportación"}, {u"224", u"Remito Exportación Contingencia"},
        {u"181", u"Remito"}, {u"281", u"Remito Contingencia"},
        {u"182", u"Resguardo"}, {u"282", u"Resguardo Contingencia"},
    });
}

// ------------------------------------------------------- company-dependent lists

void CargaMonedasEmpresa(GrillaValores& g, const QString& col)
{
    // Only the shown name follows the company's settings; the stored values remain "L" and "E", so
    // renaming a currency does not touch saved rows. A blank name falls back to the general word.
    const QString local = Trim(Types::ParametrosEmpresa.MonedaLocal);
    const QString extranjera = Trim(Types::ParametrosEmpresa.MonedaExtranjera);
    Fijos(g, col, std::vector<std::pair<QString, QString>>{
                      {QStringLiteral("L"), local.isEmpty() ? QStringLiteral("Local") : local},
                      {QStringLiteral("E"), extranjera.isEmpty() ? QStringLiteral("Extranjera") : extranjera}});
}

void CargaRegimenesRetencion(GrillaValores& g, const QString& col)
{
    // Both branches store the same four codes; only the text of "A" differs.
    if (Pais() == QLatin1String("P"))
        Fijos(g, col, {{u"N", u"No Retener"}, {u"A", u"Agente Retentor"}, {u"1", u"Régimen 1 General"},
                       {u"2", u"Régimen 2 Sustitutiva"}});
    else
        Fijos(g, col, {{u"N", u"No Retener"}, {u"A", u"Agente de Retención"}, {u"1", u"Régimen 1 General"},
                       {u"2", u"Régimen 2 Sustitutiva"}});
}

void CargaTiposContribuyentePY(GrillaValores& g, const QString& col)
{
    // Here the meaning changes as well as the text: "00" is a non-taxpayer for "P", while
    // elsewhere that is "02".
    if (Pais() == QLatin1String("P"))
        Fijos(g, col, {{u"00", u"No Contribuyente"}, {u"01", u"Contribuyente"}, {u"02", u"No Domiciliado"}});
    else
        Fijos(g, col, {{u"00", u"Ninguna"}, {u"01", u"Contribuyente"}, {u"02", u"No Contribuyente"}});
}

void CargaTiposImpuestoRetencion(GrillaValores& g, const QString& col)
{
    // "G" is present in each branch and "B" in several, under the name of the local tax: "B" is
    // Solidaridad for "R", IT for "B" and Ingresos Brutos in the last branch. That last branch
    // serves the blank country and any other not named.
    const QString p = Pais();
    if (p == QLatin1String("R")) Fijos(g, col, {{u"G", u"4ta.Categoria"}, {u"B", u"Solidaridad"}});
    else if (p == QLatin1String("P") || p == QLatin1String("U")) Fijos(g, col, {{u"G", u"Rentas"}, {u"I", u"I.V.A."}});
    else if (p == QLatin1String("B")) Fijos(g, col, {{u"G", u"IBE"}, {u"B", u"IT"}});
    else if (p == QLatin1String("C")) Fijos(g, col, {{u"G", u"Rentas"}});
    else
        Fijos(g, col, {{u"G", u"Ganancias"}, {u"I", u"I.V.A."}, {u"B", u"Ingresos Brutos"}, {u"S", u"Constructoras"},
                       {u"N", u"Eventuales"}, {u"L", u"Limpieza"}, {u"D", u"Seguridad"}, {u"T", u"Constribuciones"},
                       {u"Z", u"Cereales"}});
}

// Only countries "U" and "P" have states; for others the column is left untouched. lado matters
// for "P" alone, where "R" selects the short list.
void CargaEstadosFisco(GrillaValores& g, const QString& col, const QString& lado)
{
    const QString p = Pais();
    if (p == QLatin1String("U")) {
        // The two lists number their states differently: "01" is a rejection in the first and a
        // mere registration in the second. Stored states are therefore tied to the WSProveedor
        // setting in force.
        if (Types::ParametrosEmpresa.WSProveedor == QLatin1String("Uruware"))
            Fijos(g, col, {{u"00", u"Aceptado por DGI"}, {u"01", u"Rechazado por DGI"},
                           {u"05", u"Rechazado por DGI (Permitido Anular)"}, {u"11", u"Falta Confirmación de DGI"}});
        else
            Fijos(g, col, {{u"01", u"Registrado en GFE"}, {u"03", u"Firmado por GFE"},
                           {u"05", u"Registrado en GFE-Servidor"}, {u"06", u"Acuse de recibido por DGI"},
                           {u"07", u"Aceptado por DGI"}, {u"08", u"Rechazado por DGI (Permitido Anular)"},
                           {u"09", u"Anulado e informado al ERP"}, {u"10", u"Anulado y enviado a GFE-Servidor"},
                           {u"11", u"Observado por DGI (Permitido Anular)"}, {u"12", u"Confirmado e informado al ERP"},
                           {u"13", u"Confirmado y enviado a GFE-Servidor"}, {u"14", u"Para revisión"},
                           {u"15", u"Anulado uso interno de GFE"}, {u"16", u"No requirió envío a DGI,<10000 UI"},
                           {u"17", u"No requiere envío a DGI e informado al ERP"}});
    } else if (p == QLatin1String("P")) {
        if (lado == QLatin1String("R"))
            Fijos(g, col, {{u"00", u"Respuesta procesada"}, {u"", u"Aún no generado"}, {u"11", u"Generado"}});
        else
            Fijos(g, col, {{u"A", u"Aprobado"}, {u"O", u"Aprobado-Observado"}, {u"C", u"Aprobado-Consultado"},
                           {u"R", u"Rechazado"}, {u"N", u"Aún no informado al SIFEN"}, {u"F", u"Envío al SIFEN fallido"},
                           {u"V", u"Informado al SIFEN"}, {u"T", u"En procesamiento"}, {u"L", u"Consulta lote fallido"}});
    }
}

void CargaTiposFiscal(GrillaValores& g, const QString& col)
{
    MatrizTexto t;
    CargaTiposComprobante(t);
    std::vector<std::pair<QString, QString>> pares;
    // This table has the description in column 0 and the code in column 1, hence the swapped
    // order. It is always dimensioned to 16 rows, so blanks are skipped: country "C" fills 3 and
    // the other 13 must not become items.
    for (int f = 0; f <= t.UBoundFilas(); ++f)
        if (!t(0, f).isEmpty() && !t(1, f).isEmpty()) pares.emplace_back(t(1, f), t(0, f));
    Fijos(g, col, pares);
}

void CargaSituacionesIIBB(GrillaValores& g, const QString& col)
{
    MatrizTexto t;
    CargaTablaSituacionesIIBB(t);
    std::vector<std::pair<QString, QString>> pares;
    // No test for blanks is needed, as the table has four rows and four codes.
    for (int f = 0; f <= t.UBoundFilas(); ++f) pares.emplace_back(t(0, f), t(1, f));
    Fijos(g, col, pares);
}

void CargaTiposFacturacion(GrillaValores& g, const QString& col)
{
    MatrizTexto t;
    // Any side other than "P" gives the sales list, so "C" stands for sales here. For country "P"
    // that means ten kinds, elsewhere three.
    CargaTiposOperacion(QStringLiteral("C"), t);
    std::vector<std::pair<QString, QString>> pares;
    // Outside country "P" three of the ten rows are filled; the other seven are dropped here.
    for (int f = 0; f <= t.UBoundFilas(); ++f)
        if (!t(0, f).isEmpty()) pares.emplace_back(t(0, f), t(1, f));
    Fijos(g, col, pares);
}

void CargaMesesGrilla(GrillaValores& g, const QString& col)
{
    ColumnaGrilla* c = g.Columna(col);
    if (!c) return;
    for (qint16 mes = 1; mes <= 12; ++mes) {
        const QString nombre = RutinasGenerales::NombreMes(mes);
        // The month is stored as a number, not as text. The name is recased, so "ENERO" would show
        // as "Enero".
        Agregar(*c, QVariant::fromValue(mes), nombre.left(1).toUpper() + nombre.mid(1).toLower());
        c->SetTranslate(true);
    }
}

// ---------------------------------------------------------- parameter-table lists

void CargaCodigosAnulacion(GrillaValores& g, const QString& col, const QString& tipos)
{
    // "RT/CP/" names two kinds; a row must match one of them exactly.
    QStringList lista;
    if (tipos.contains(QLatin1Char('/'))) {
        // The slash at the end of "RT/CP/" yields an empty piece. It has to be dropped, or rows
        // with nothing at position 41 would match it.
        for (const QString& t : tipos.split(QLatin1Char('/')))
            if (!t.isEmpty()) lista << t;
    } else if (!tipos.isEmpty()) {
        lista << tipos;
    }
    // The kind is read from positions 41-42 of the trimmed FUNCION. An empty tipos accepts all
    // rows, whatever their kind.
    ListaFamilia(g, col, QStringLiteral("SI671"), 4, true, [&](const QString& funcion) {
        return tipos.isEmpty() || lista.contains(Mid(funcion, 41, 2));
    });
}

void CargaCondicionesCompraVenta(GrillaValores& g, const QString& col, const QString& lado)
{
    // Position 38 marks the side a condition serves. A blank mark suits both sides, so "V" takes
    // the rows marked V and the unmarked ones, while "A" takes all. An empty lado leaves just the
    // unmarked rows.
    ListaFamilia(g, col, QStringLiteral("SI081"), 2, true, [&](const QString& funcion) {
        if (lado == QLatin1String("A")) return true;
        const QString marca = Mid(funcion, 38, 1);
        return Trim(marca).isEmpty() || marca == lado;
    });
}

void CargaMotivosBonificacion(GrillaValores& g, const QString& col)
{
    // No filter is passed, and FUNCION is cut at its stored positions without trimming first.
    ListaFamilia(g, col, QStringLiteral("SI501"), 2, false, nullptr);
}

bool CargaRetencionesIIBBGrilla(GrillaValores& g, int columna)
{
    ColumnaGrilla* c = g.Columna(columna);
    if (!c) return false;
    c->SetMaxComboItems(10);
    // Clearing first lets the list be loaded again without doubling its items.
    c->LimpiarItems();
    Familia(kColumnas, QStringLiteral("SI531"), [&](const QString& clave, const QString& funcion) {
        // three-character codes only: the sub-rows go on past position 8
        if (Trim(Mid(clave, 8, 1)).isEmpty() || !Trim(Mid(clave, 9, 1)).isEmpty()) return;
        // The value is the whole three-character code, but the text starts with its last character
        // only: key "SI531071" with FUNCION "General" stores "071" and shows "1-General".
        // Translation is left as the column has it.
        Agregar(*c, Mid(clave, 6, 3), Mid(clave, 8, 1) + QLatin1Char('-') + Trim(Mid(funcion, 1, 15)));
    });
    // True means that the column exists, not that any row was added.
    return true;
}

bool CargaListasPrecioGrilla(GrillaValores& g, int columna)
{
    ColumnaGrilla* c = g.Columna(columna);
    if (!c) return false;
    // The column is prepared as a combo before the rows are read, so it keeps that form even when
    // no list is permitted.
    c->SetTranslate(true);
    c->SetPresentation(ColumnaGrilla::PresentacionCombo);
    c->SetMaxComboItems(12);
    c->LimpiarItems();
    Familia(QStringLiteral("TABLAS.CLAVE,TABLAS.FUNCION"), QStringLiteral("SI201"),
            [&](const QString& clave, const QString& funcion) {
                const QString codigo = Mid(clave, 6, 2);
                // Price lists the permission check refuses are left out. The check runs inside the
                // walk, which is why true is passed to Familia at the end, to have the rows
                // fetched whole beforehand.
                if (!TienePermiso(QStringLiteral("L"), codigo)) return;
                // The value is the bare code and the text repeats it before the name: "SI20103"
                // stores "03" and shows "03 - " and up to 15 characters.
                Agregar(*c, Trim(codigo), Trim(codigo) + QStringLiteral(" - ") + Trim(Mid(funcion, 1, 15)));
            },
            true);
    return true;
}

void CargaCondicionesIIBBGrilla(GrillaValores& g, const QString& col)
{
    ColumnaGrilla* c = g.Columna(col);
    if (!c) return;
    // Starts from an empty list, unlike the loaders built on Fijos, so calling it again does not
    // repeat the ten conditions.
    c->LimpiarItems();
    MatrizTexto t;
    CargaCondicionesIIBB(t);
    for (int f = 0; f <= t.UBoundFilas(); ++f)
        if (!Trim(t(0, f)).isEmpty()) Agregar(*c, t(0, f), t(1, f));
    c->SetTranslate(true);
}

// tipo must match one of the codes exactly; with any other value the grid is left as it is. The
// column names are those of the grid, and loaders skip the ones it lacks, so a branch may list
// more columns than a given grid shows.
void CargaValoresTipoGrilla(GrillaValores& g, const QString& tipo)
{
    // Gives a batch of columns the same S/N list.
    auto siNo = [&g](std::initializer_list<const char*> columnas) {
        for (const char* c : columnas) CargaSiNo(g, QString::fromLatin1(c));
    };
    if (tipo == QLatin1String("C")) {
        siNo({"LISTAFIJA", "FACTURABLE", "GENERAEST", "DIFCAMBIO", "EXTERIOR", "VINCULADO"});
        CargaMonedasGrilla(g, QStringLiteral("MONEMISION"));
        CargaSituacionesIIBB(g, QStringLiteral("CALCPIBPR"));
        CargaTiposPersona(g, QStringLiteral("PERSONA"));
        CargaTiposFacturacion(g, QStringLiteral("TIPOFACTURACION"));
        // "V" asks for the sales conditions; the "P" branch below passes "C" for its purchase
        // conditions.
        CargaCondicionesCompraVenta(g, QStringLiteral("CONDVTA"), QStringLiteral("V"));
        CargaTiposContacto(g, QStringLiteral("CATEGORIA"));
    } else if (tipo == QLatin1String("P")) {
        siNo({"GENERAEST", "RETSUS", "RETCONSTRU", "RETLIM", "RETSEGUR", "RETSUSS", "EXTERIOR", "VINCULADO"});
        CargaTiposFiscal(g, QStringLiteral("FISCAL"));
        CargaRegimenesRetencion(g, QStringLiteral("RETIVA"));
        CargaFormasEntregaPago(g, QStringLiteral("FORMAPAGO"));
        CargaSituacionesIIBB(g, QStringLiteral("CALCPIBPR"));
        CargaClasificaciones(g, QStringLiteral("SERVICIOS"));
        CargaTiposContribuyentePY(g, QStringLiteral("SITUACIONTRIB"));
        CargaTiposPersona(g, QStringLiteral("PERSONA"));
        CargaCondicionesCompraVenta(g, QStringLiteral("CONDCPA"), QStringLiteral("C"));
    } else if (tipo == QLatin1String("A")) {
        CargaTiposPropiedad(g, QStringLiteral("TIPO"));
        siNo({"DOBLEMED", "INVENTARIO", "DESPACHO", "PARTIDA", "NROSERIE", "MODIFDESCR", "IRRELEVANT", "INTERNOFIJO",
              "FACTURABLE", "GENERAEST", "KIT", "CATALOGO", "COMENTARIO"});
        CargaSegunCliente(g, QStringLiteral("LISTAPRECIO"));
    } else if (tipo == QLatin1String("CCC")) {
        // The column is called CONDCOMPRA for both sides, so the letter decides: "V" here, "C" in
        // the "PCC" branch. The same split separates "CC" from "PC".
        CargaCondicionesCompraVenta(g, QStringLiteral("CONDCOMPRA"), QStringLiteral("V"));
    } else if (tipo == QLatin1String("PCC")) {
        CargaCondicionesCompraVenta(g, QStringLiteral("CONDCOMPRA"), QStringLiteral("C"));
    } else if (tipo == QLatin1String("RT")) {
        CargaTiposFiscal(g, QStringLiteral("FISCAL"));
        // "R" selects the short state list when the country is "P"; the other branches pass an
        // empty side and get the long one.
        CargaEstadosFisco(g, QStringLiteral("ESTADOFISCO"), QStringLiteral("R"));
        // Accepts the annulment codes of two kinds, RT and CP, whereas "PC" and "CC" below take
        // one kind each.
        CargaCodigosAnulacion(g, QStringLiteral("CODANULACION"), QStringLiteral("RT/CP/"));
    } else if (tipo == QLatin1String("PC")) {
        siNo({"RETENERIIBB", "GENERADO", "ACTGASTOIMPORT"});
        CargaTiposFiscal(g, QStringLiteral("FISCAL"));
        CargaClasificaciones(g, QStringLiteral("CLASIFICACION"));
        CargaEstadosFisco(g, QStringLiteral("ESTADOFISCO"), QString());
        CargaCondicionesCompraVenta(g, QStringLiteral("CONDCOMPRA"), QStringLiteral("C"));
        CargaCodigosAnulacion(g, QStringLiteral("CODANULACION"), QStringLiteral("CP"));
    } else if (tipo == QLatin1String("CC")) {
        CargaTiposFiscal(g, QStringLiteral("FISCAL"));
        siNo({"GENERADO"});
        CargaEstadosFisco(g, QStringLiteral("ESTADOFISCO"), QString());
        CargaCondicionesCompraVenta(g, QStringLiteral("CONDCOMPRA"), QStringLiteral("V"));
        CargaTiposFacturacion(g, QStringLiteral("TIPOFACTURACION"));
        CargaCodigosAnulacion(g, QStringLiteral("CODANULACION"), QStringLiteral("CC"));
    } else if (tipo == QLatin1String("AMC")) {
        CargaTiposFiscal(g, QStringLiteral("FISCAL"));
        siNo({"GENERADO"});
        CargaEstadosFisco(g, QStringLiteral("ESTADOFISCO"), QString());
        // The empty side limits the list to conditions without a mark, while the empty kind in the
        // next call does the reverse and lets all annulment codes in.
        CargaCondicionesCompraVenta(g, QStringLiteral("CONDVENTA"), QString());
        CargaCodigosAnulacion(g, QStringLiteral("CODANULACION"), QString());
    } else if (tipo == QLatin1String("OPTC")) {
        siNo({"AUTORIZADA"});
    }
}

} // namespace RutinasZebrio
