/*
 * Turns the rows of one import order into formatted text cells and grid footers, and builds the
 * table of expense concepts. The three loaders select by the same order, sequence and history
 * condition, through short-lived recordsets on the shared management connection. Expense rows are
 * placed by their stored ITEM number over a table prepared by ConceptosGastos, while containers
 * and items are numbered in reading order. Row figures and totals are then worked out from the
 * cells, not from the database, so they can be run again on an array whose cells have changed.
 * This needs cells that ValorNumerico can read back from their masks.
 */
#include "records/suppliers/RutinasImportacion.h"

#include "data/Conexiones.h"
#include "data/FormatoMascara.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"
#include "platform/Interfaz.h"

using namespace ConstantesInicio;
using RutinasGenerales::ValorNumerico;
using RutinasZebrio::FormatoMascara;

namespace RutinasImportacion {

namespace {

const QString kPorcentaje = QStringLiteral("##0.000");
const QString kTotales = QStringLiteral("Totales");

// Begins with a blank and its own WHERE, so it goes straight after a table name and further text
// can follow it. Each value is quoted by Comillas. All three conditions are needed to name a
// single order.
QString CondicionOrden(const QString& orden, const QString& secuencia, const QString& historico)
{
    return QStringLiteral(" WHERE ORDENIMP = ") + RutinasBaseDatos::Comillas(orden) +
           QStringLiteral(" AND SECUENCIA = ") + RutinasBaseDatos::Comillas(secuencia) +
           QStringLiteral(" AND HISTORICO = ") + RutinasBaseDatos::Comillas(historico);
}

void Abrir(Recordset& rs, const QString& sql)
{
    RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
}

QString Recortado(const Recordset& rs, const char* campo) { return rs.Texto(QLatin1String(campo)).trimmed(); }

// The stored text becomes a number and then masked text. The totals read these cells back with
// ValorNumerico, so a cell holds the value only as precisely as its mask shows it.
QString ConMascara(const Recordset& rs, const char* campo, const QString& mascara)
{
    return FormatoMascara(ValorNumerico(rs.Texto(QLatin1String(campo))), mascara);
}

// The order does not fit the caller's array: told, never written past it.
void Excede(const QString& que, int filas)
{
    Interfaz::MsgBox(QStringLiteral("La orden de importación tiene más ") + que + QStringLiteral(" que los ") +
                         QString::number(filas) + QStringLiteral(" que se pueden mostrar."),
                     Interfaz::vbExclamation, QStringLiteral("Orden de Importación"));
}

// Names of concepts 01 to 13, in code order. ConceptosGastos indexes this table with its own
// literal limit of 13, so a name added or removed here needs that limit changed as well.
const char* const kDescripciones[] = {"SUB-TOTAL",        "FLETE",        "SEGURO",
                                      "DERECHOS",         "ESTADISTICAS", "OTROS GRAVAMENES",
                                      "CONTENEDOR",       "PUERTO",       "GASTOS VARIOS",
                                      "HONORARIOS",       "GASTOS BANCARIOS", "OTROS GASTOS",
                                      "INTERESES"};

} // namespace

void ConceptosGastos(TablaTexto& gastos)
{
    // The arguments are upper bounds, not counts: 39 and 15 give 40 rows and 16 columns.
    gastos.Redim(kConceptos - 1, 15);
    for (int r = 0; r < kConceptos; ++r) {
        // Two-digit code from a row counted from zero: row 0 gives "001", cut to "01", and row 39
        // gives "0040", cut to "40". CargaGastos later uses this text as the key for finding
        // vouchers.
        gastos(r, 0) = Vb::Right(QStringLiteral("00") + QString::number(r + 1), 2);
        gastos(r, 1) = QLatin1String(r < 13 ? kDescripciones[r] : "GASTOS ADICIONALES");
        // The sub-total row starts with attribute "0" and the others with "1". These, like the "S"
        // in column 11, are defaults that CargaGastos replaces when the order has a row for the
        // concept.
        gastos(r, 2) = r == 0 ? QStringLiteral("0") : QStringLiteral("1");
        if (r == 0) gastos(r, 3) = RutinasGenerales::MascaraNumerica(100, 3);
        gastos(r, 11) = QStringLiteral("S");
    }
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE LIKE ") +
                  RutinasBaseDatos::Comillas(QStringLiteral("SI691") + Comodin) + QStringLiteral(" ORDER BY CLAVE"));
    while (!rs.Eof()) {
        // The concept number is read from characters 6 and 7 of the key, after the five of
        // "SI691": "SI69105" gives 5, hence row 4. A number outside 1 to 40 falls outside the row
        // check below and renames nothing.
        const int r = int(Vb::Val(Vb::Mid(Recortado(rs, "CLAVE"), 6, 2))) - 1;
        if (r >= 0 && r < kConceptos) gastos(r, 1) = Vb::Left(rs.Texto(QStringLiteral("FUNCION")), 20).trimmed();
        rs.MoveNext();
    }
    rs.Close();
}

void CargaListaConceptos(QWidget* combo)
{
    Controles::Limpiar(combo);
    // The separator set here must be the one used to join code and description in the items added
    // below.
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::PonerBusquedaAutomatica(combo, 2);
    Controles::PonerAlturaFilasEnteras(combo, true);
    TablaTexto gastos;
    ConceptosGastos(gastos);
    QStringList items;
    for (int r = 0; r <= gastos.UBoundFilas(); ++r)
        if (!gastos(r, 0).isEmpty()) items << gastos(r, 0) + QLatin1Char(';') + gastos(r, 1);
    // An entry with nothing before the separator, so choosing it gives an empty code instead of a
    // concept.
    items << QStringLiteral(";No Aplica");
    Controles::AgregarItems(combo, items);
    Controles::Seleccionar(combo, 0);
}

void AtributosGastos(GrillaValores& grilla, const QString& columna)
{
    TablaTexto gastos;
    ConceptosGastos(gastos);
    ColumnaGrilla* c = grilla.Columna(columna);
    // A grid without that column is left as it was.
    if (!c) return;
    for (int r = 0; r <= gastos.UBoundFilas(); ++r)
        if (!gastos(r, 0).isEmpty()) c->AgregarItem({gastos(r, 0), gastos(r, 1)});
    c->SetTranslate(true);
}

bool CargaContenedores(const QString& orden, const QString& secuencia, const QString& historico,
                       TablaTexto& contenedores, GrillaValores& grilla)
{
    // Emptied first, so that an order with fewer containers leaves no rows of the one shown
    // before.
    contenedores.Vaciar();
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT * FROM OICONT ") + CondicionOrden(orden, secuencia, historico) +
                  QStringLiteral(" ORDER BY ITEM"));
    bool cabe = true;
    // The number shown is the position in ITEM order, not ITEM itself: rows stored as 2 and 5
    // appear as "01" and "02".
    for (int n = 1; !rs.Eof(); ++n, rs.MoveNext()) {
        const int f = n - 1;
        // Tested before any cell is written and only while a record is waiting, so an order that
        // exactly fills the array still counts as fitting.
        if (f > contenedores.UBoundFilas()) {
            cabe = false;
            break;
        }
        contenedores(f, 0) = Vb::Right(QStringLiteral("00") + QString::number(n), 2);
        contenedores(f, 1) = Recortado(rs, "DESCRIPCION");
        contenedores(f, 2) = Recortado(rs, "TIPO");
        contenedores(f, 3) = Recortado(rs, "OBSERVACIONES");
    }
    rs.Close();
    grilla.Refrescar();
    // The message waits until the recordset is closed and the grid refreshed, so the rows that did
    // fit are already on view. The upper bound plus one is the number of rows.
    if (!cabe) Excede(QStringLiteral("contenedores"), contenedores.UBoundFilas() + 1);
    return cabe;
}

void CargaGastos(const QString& orden, const QString& secuencia, const QString& historico, TablaTexto& gastos,
                 GrillaValores& grilla)
{
    const auto& p = Types::ParametrosEmpresa;
    // Resets the whole array. Concepts with no row in OIGASTOS keep their defaults, and the
    // voucher columns 14 and 15 start empty, which the appending below relies on.
    ConceptosGastos(gastos);
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT * FROM OIGASTOS") + CondicionOrden(orden, secuencia, historico) +
                  QStringLiteral(" ORDER BY ITEM"));
    // CTAPROCOMP keeps the order as one text, the three parts run together without a separator,
    // whereas OIGASTOS has a column for each. The parts are joined exactly as received, untrimmed.
    const QString ordenJunta = RutinasBaseDatos::Comillas(orden + secuencia + historico);
    QString tipos;
    // Builds " AND (TABLAS.ALFA02=... OR ...)" with one term per type: the first turn opens the
    // parenthesis because the text is still empty. Without the parentheses, OR would bind looser
    // than AND and let in vouchers of other orders.
    for (const char* t : {"FP", "FF", "RF", "CP", "DP"})
        tipos += (tipos.isEmpty() ? QStringLiteral(" AND (") : QStringLiteral(" OR ")) + QStringLiteral("TABLAS.ALFA02=") +
                 RutinasBaseDatos::Comillas(QLatin1String(t));
    tipos += QLatin1Char(')');
    // An SQL expression, not a value: the database joins 'SI121' to the CODIGO of each voucher to
    // find the matching row of TABLAS.
    const QString clave = RutinasBaseDatos::Concatenar(QStringLiteral("'SI121'"), QStringLiteral("CTAPROCOMP.CODIGO"));
    while (!rs.Eof()) {
        // ITEM decides the row here: 1 goes to row 0 and 40 to row 39. Records outside that range
        // are skipped, vouchers included.
        const int r = int(ValorNumerico(rs.Texto(QStringLiteral("ITEM")))) - 1;
        if (r >= 0 && r < kConceptos) {
            gastos(r, 2) = Recortado(rs, "ATRIBUTO");
            gastos(r, 3) = ConMascara(rs, "PORCENTAJE", kPorcentaje);
            gastos(r, 4) = ConMascara(rs, "CALCULADOML", p.MascaraImporte);
            gastos(r, 5) = ConMascara(rs, "ADICIONALML", p.MascaraImporte);
            gastos(r, 6) = ConMascara(rs, "TOTALML", p.MascaraImporte);
            gastos(r, 7) = ConMascara(rs, "CALCULADOME", p.MascaraImporte2);
            gastos(r, 8) = ConMascara(rs, "ADICIONALME", p.MascaraImporte2);
            gastos(r, 9) = ConMascara(rs, "TOTALME", p.MascaraImporte2);
            gastos(r, 11) = rs.Texto(QStringLiteral("DISTRIBUIBLE"));
            gastos(r, 12) = Recortado(rs, "OBSERVACIONES");
            Recordset v;
            // Run once for each expense row, using the concept code in column 0. Newest vouchers
            // come first, and those of the same date are ordered by number.
            Abrir(v, QStringLiteral("SELECT CTAPROCOMP.PROVEEDOR,CTAPROCOMP.LETRA,CTAPROCOMP.NROREAL,"
                                    "CTAPROCOMP.RAZSOCIAL,CTAPROCOMP.ACTGASTOIMPORT,TABLAS.ALFA01 FROM CTAPROCOMP,TABLAS"
                                    " WHERE CTAPROCOMP.ORDENIMPORT=") +
                         ordenJunta + QStringLiteral(" AND CTAPROCOMP.GASTOIMPORT=") +
                         RutinasBaseDatos::Comillas(gastos(r, 0)) + QStringLiteral(" AND TABLAS.CLAVE=") + clave + tipos +
                         QStringLiteral(" ORDER BY CTAPROCOMP.FECEMISION DESC,CTAPROCOMP.NROREAL"));
            while (!v.Eof()) {
                // The line break goes in only before a second or later voucher, so the cell
                // neither starts nor ends with one. Columns 14 and 15 grow together, which keeps
                // the supplier and its voucher on the same line of their cells.
                if (!gastos(r, 14).isEmpty()) gastos(r, 14) += QStringLiteral("\r\n");
                gastos(r, 14) += Recortado(v, "PROVEEDOR") + QStringLiteral(" - ") + Recortado(v, "RAZSOCIAL");
                if (!gastos(r, 15).isEmpty()) gastos(r, 15) += QStringLiteral("\r\n");
                gastos(r, 15) += Recortado(v, "ALFA01") + QLatin1Char(' ') + Recortado(v, "LETRA") + QLatin1Char(' ') +
                                 RutinasZebrio::FormatoNroComprobante(Recortado(v, "NROREAL")) +
                                 QStringLiteral(" Actualizado = ") +
                                 (Recortado(v, "ACTGASTOIMPORT") == QLatin1String("S") ? QStringLiteral("Si")
                                                                                       : QStringLiteral("No"));
                v.MoveNext();
            }
            v.Close();
        }
        rs.MoveNext();
    }
    rs.Close();
    grilla.Refrescar();
    // Has to follow the loop: the shares in columns 10 and 13 need the total of all concepts.
    TotalesGastos(grilla, gastos);
}

void TotalesGastos(GrillaValores& grilla, TablaTexto& gastos)
{
    using RutinasGenerales::Redondea2;
    using RutinasGenerales::RedondeaMonedaLocal;
    const auto& p = Types::ParametrosEmpresa;
    // The sub-total row's TOTALML is the base for column 13, which gives each concept as a
    // percentage of it.
    const double base = RedondeaMonedaLocal(ValorNumerico(gastos(0, 6)));
    // Indexed by grid column, so only places 4 to 9 are used.
    double suma[10] = {};
    for (int r = 0; r <= gastos.UBoundFilas(); ++r) {
        // Rounded after each addition, so that binary fractions do not build up over the rows.
        // Columns 4 to 6 follow the local currency's rounding, and 7 to 9 go through Redondea2.
        for (int c = 4; c <= 6; ++c) suma[c] = RedondeaMonedaLocal(suma[c] + ValorNumerico(gastos(r, c)));
        for (int c = 7; c <= 9; ++c) suma[c] = Redondea2(suma[c] + ValorNumerico(gastos(r, c)));
    }
    grilla.SetPie(3, kTotales, AlineacionCentro);
    for (int c = 4; c <= 9; ++c)
        grilla.SetPie(c, FormatoMascara(suma[c], c <= 6 ? p.MascaraImporte : p.MascaraImporte2), AlineacionDerecha);
    double participacion = 0;
    // A second pass, because each share divides by the finished sum of column 6. With a sub-total
    // of 1000 and freight of 250, column 10 gets 80 and 20, and column 13 gets 100 and 25. A zero
    // divisor gives 0.
    for (int r = 0; r <= gastos.UBoundFilas(); ++r) {
        const double total = ValorNumerico(gastos(r, 6));
        const double parte = suma[6] != 0 ? total / suma[6] * 100 : 0;
        gastos(r, 10) = FormatoMascara(parte, kPorcentaje);
        gastos(r, 13) = FormatoMascara(base != 0 ? total / base * 100 : 0, kPorcentaje);
        // Adds the unrounded shares. Three equal concepts show 33.333 each, yet the footer comes
        // to 100.000 and not 99.999.
        participacion += parte;
    }
    grilla.SetPie(10, FormatoMascara(participacion, kPorcentaje), AlineacionDerecha);
}

bool CargaItems(const QString& orden, const QString& secuencia, const QString& historico, TablaTexto& items,
                TablaTexto& talles, GrillaValores& grilla)
{
    const auto& p = Types::ParametrosEmpresa;
    items.Vaciar();
    // Rows follow the item array, while the column bound stays as the caller set it. The loop
    // further down writes up to column 45, so the caller must supply at least that bound.
    talles.Redim(items.UBoundFilas(), talles.UBoundColumnas());
    QString sql = QStringLiteral("SELECT OIITEMS.*,ARTICULO.MODIFDESCR,ARTICULO.DESCRIP,"
                                 "ARTICULO.EQUIVALENC,ARTICULO.FABRICANTE,"
                                 "PROVEEDO.RAZONSOC FROM ");
    // The same three conditions as CondicionOrden but without its WHERE, since the two forms of
    // the join place that word differently.
    const QString condicion = QStringLiteral(" ORDENIMP = ") + RutinasBaseDatos::Comillas(orden) +
                              QStringLiteral(" AND SECUENCIA = ") + RutinasBaseDatos::Comillas(secuencia) +
                              QStringLiteral(" AND HISTORICO = ") + RutinasBaseDatos::Comillas(historico);
    // Both forms are outer joins, so an item whose article or supplier is not on file is still
    // listed. Oracle gets the (+) notation and the other databases LEFT JOIN.
    if (TipoBaseDatos != QLatin1String("ORACLE"))
        sql += QStringLiteral(" (OIITEMS LEFT JOIN ARTICULO  ON OIITEMS.ARTICULO = ARTICULO.NUMERO ) LEFT JOIN PROVEEDO "
                              " ON OIITEMS.PROVEEDOR = PROVEEDO.NUMERO  WHERE ") +
               condicion;
    else
        sql += QStringLiteral("OIITEMS,ARTICULO,PROVEEDO WHERE ") + condicion +
               QStringLiteral(" AND OIITEMS.ARTICULO = ARTICULO.NUMERO(+) AND OIITEMS.PROVEEDOR = PROVEEDO.NUMERO(+)");
    sql += QStringLiteral(" ORDER BY OIITEMS.ITEM");
    Recordset rs;
    Abrir(rs, sql);
    bool cabe = true;
    for (int n = 1; !rs.Eof(); ++n, rs.MoveNext()) {
        const int f = n - 1;
        if (f > items.UBoundFilas()) {
            cabe = false;
            break;
        }
        items(f, 0) = Vb::Right(QStringLiteral("000") + QString::number(n), 3);
        items(f, 1) = Recortado(rs, "ARTICULO");
        const QString propia = Recortado(rs, "DESCART");
        // The description typed on the order wins only when it is not blank and the article is
        // marked "S" in MODIFDESCR. Otherwise the article's own description is shown.
        items(f, 2) = !propia.isEmpty() && Recortado(rs, "MODIFDESCR") == QLatin1String("S") ? propia
                                                                                              : Recortado(rs, "DESCRIP");
        items(f, 3) = Recortado(rs, "PRESENTA");
        items(f, 4) = ConMascara(rs, "BULTAREC", p.MascaraBultos);
        items(f, 5) = ConMascara(rs, "CANTAREC", p.MascaraCantidad);
        items(f, 6) = ConMascara(rs, "PRECIO", p.MascaraDG06p17);
        items(f, 7) = ConMascara(rs, "TOTAL", p.MascaraDG06p16);
        items(f, 8) = ConMascara(rs, "CALCULADO", p.MascaraDG06p16);
        items(f, 11) = ConMascara(rs, "INGRESADO", p.MascaraDG06p17);
        items(f, 12) = ConMascara(rs, "VALORATR2", p.MascaraDG06p14);
        items(f, 13) = ConMascara(rs, "VALORATR3", p.MascaraDG06p14);
        items(f, 14) = ConMascara(rs, "VALORATR4", p.MascaraDG06p14);
        items(f, 15) = ConMascara(rs, "VALORATR5", p.MascaraDG06p14);
        items(f, 16) = Recortado(rs, "POSICION");
        items(f, 17) = ConMascara(rs, "DERECHOS", QStringLiteral("##0.00"));
        items(f, 18) = ConMascara(rs, "ESTADISTICAS", QStringLiteral("##0.00"));
        items(f, 19) = Recortado(rs, "OBSERVACIONES");
        items(f, 20) = Recortado(rs, "EQUIVALENC");
        items(f, 21) = Recortado(rs, "FABRICANTE");
        items(f, 22) = ConMascara(rs, "BULTOS", p.MascaraBultos);
        items(f, 23) = ConMascara(rs, "CANTIDAD", p.MascaraCantidad);
        items(f, 24) = ConMascara(rs, "BULTREC", p.MascaraBultos);
        items(f, 25) = ConMascara(rs, "CANTREC", p.MascaraCantidad);
        items(f, 26) = Recortado(rs, "PROVEEDOR");
        items(f, 27) = Recortado(rs, "RAZONSOC");
        items(f, 28) = Recortado(rs, "ORDENCPRA");
        items(f, 29) = Recortado(rs, "ITEMOC");
        // Needs columns 5, 7 and 8 of this row already filled, and writes columns 9 and 10.
        CalculaRenglonItem(items, f);
        // Fifteen sizes in three blocks of columns: names in 1 to 15, CANTARECT in 16 to 30 and
        // CANTRECT in 31 to 45. For nn = 3, the fields ending in "03" go to columns 3, 18 and 33.
        // Column 0 is not written.
        for (int nn = 1; nn <= 15; ++nn) {
            const QString sufijo = Vb::Right(QStringLiteral("0") + QString::number(nn), 2);
            talles(f, nn) = rs.Texto(QStringLiteral("TALLE") + sufijo);
            talles(f, nn + 15) = rs.Texto(QStringLiteral("CANTARECT") + sufijo);
            talles(f, nn + 30) = rs.Texto(QStringLiteral("CANTRECT") + sufijo);
        }
    }
    rs.Close();
    TotalesItems(grilla, items);
    grilla.Refrescar();
    if (!cabe) Excede(QStringLiteral("artículos"), items.UBoundFilas() + 1);
    return cabe;
}

void CalculaRenglonItem(TablaTexto& items, int fila)
{
    const auto& p = Types::ParametrosEmpresa;
    const double t = ValorNumerico(items(fila, 7));
    const double c = ValorNumerico(items(fila, 8));
    const double q = ValorNumerico(items(fila, 5));
    // With a total of 1000 and a calculated value of 1250 the increase is 25 percent. If either is
    // zero the result is 0, which avoids dividing by zero and showing a missing calculation as a
    // fall of 100 percent.
    const double aumento = t != 0 && c != 0 ? (c / t - 1) * 100 : 0;
    items(fila, 9) = FormatoMascara(RutinasGenerales::RedondeaDecimales(aumento, 3), kPorcentaje);
    // The same 1250 over a quantity of 50 gives 25 per unit. A zero quantity gives 0.
    const double unitario = q != 0 ? c / q : 0;
    items(fila, 10) = FormatoMascara(RutinasGenerales::RedondeaDecimales(unitario, qint16(p.DecimalesDG06p17)),
                                     p.MascaraDG06p17);
}

void TotalesItems(GrillaValores& grilla, const TablaTexto& items)
{
    const auto& p = Types::ParametrosEmpresa;
    struct Suma {
        int columna;
        int decimales;
        const QString* mascara;
    };
    // The footer columns, each with the decimals and mask of its kind of figure. Columns 6, 9 and
    // 10 are absent because unit prices and percentages do not add up to anything meaningful. The
    // masks are held as pointers into the company parameters.
    const Suma sumas[] = {
        {4, p.DecimalesBultos, &p.MascaraBultos},     {22, p.DecimalesBultos, &p.MascaraBultos},
        {24, p.DecimalesBultos, &p.MascaraBultos},    {5, p.DecimalesCantidad, &p.MascaraCantidad},
        {23, p.DecimalesCantidad, &p.MascaraCantidad}, {25, p.DecimalesCantidad, &p.MascaraCantidad},
        {7, p.DecimalesDG06p16, &p.MascaraDG06p16},   {8, p.DecimalesDG06p16, &p.MascaraDG06p16},
        {12, p.DecimalesDG06p14, &p.MascaraDG06p14},  {13, p.DecimalesDG06p14, &p.MascaraDG06p14},
        {14, p.DecimalesDG06p14, &p.MascaraDG06p14},  {15, p.DecimalesDG06p14, &p.MascaraDG06p14},
    };
    grilla.SetPie(2, kTotales, AlineacionCentro);
    for (const Suma& s : sumas) {
        double total = 0;
        for (int r = 0; r <= items.UBoundFilas(); ++r)
            total = RutinasGenerales::RedondeaDecimales(total + ValorNumerico(items(r, s.columna)), qint16(s.decimales));
        grilla.SetPie(s.columna, FormatoMascara(total, *s.mascara), AlineacionDerecha);
    }
}

} // namespace RutinasImportacion
