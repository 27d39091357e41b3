/*
 * Works out how much of an article is on hand, promised, on order or in production, and decides
 * whether a voucher line may take what it asks for. Each quantity function builds one summing
 * query; ControlaStock gathers the results into a Nivel per location, deposit and article, and
 * Juzga compares each with its limit and refuses, warns or asks. Quantities of the other lines of
 * the voucher come from the shared AcumuladoStock table, which has to be up to date before a
 * control runs. Other routines value a customer's pending orders and propose locations, dispatches
 * and lots. The SQL written here only reads.
 */
#include "rules/RutinasZebrioStock.h"

#include "codes/RutinasPelvorValidadores.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesMensajes.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/TablasInicio.h"
#include "data/TablasTrabajo.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesStock.h"
#include "platform/Interfaz.h"
#include "records/articles/ClsArticulo.h"
#include "records/engine/RegistroEntidad.h"
#include "rules/RutinasZebrioListas.h"
#include "rules/RutinasZebrioRedondeo.h"

#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

constexpr auto Abrir = RutinasBaseDatos::AbrirGestion;
const QString kCrlf = QStringLiteral("\r\n");


double Num(const Recordset& rs, const QString& campo) { return rs.Numero(campo); }

// Two-digit suffix of the size columns: 3 gives 03, as in TALLE03.
QString Dos(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

// The cast drops the time of day, so dates are compared as whole days.
QString FechaSql(double dia) { return RutinasBaseDatos::FechaSQL(static_cast<qint32>(dia)); }

bool Blanco(const QString& s) { return s.trimmed().isEmpty(); }

// " AND column=value" for a condition that applies only when its value is given
QString SiDado(const char* columna, const QString& valor)
{
    // Only the value is quoted; the column goes into the statement as it stands and must be a
    // literal of the code.
    return Blanco(valor) ? QString() : QStringLiteral(" AND ") + QLatin1String(columna) + QLatin1Char('=') + Comillas(valor);
}

// The codes of a deposit list, blank pairs skipped.
QStringList CodigosDeposito(const QString& lista)
{
    QStringList codigos;
    // The list packs codes of two characters without separators: "0102  05" gives 01, 02 and 05. A
    // pair such as "1 " keeps its blank.
    for (int i = 0; i < lista.size(); i += 2) {
        const QString par = lista.mid(i, 2);
        if (!Blanco(par)) codigos << par;
    }
    return codigos;
}

// " AND (COL=a OR COL=b)" for the pending-quantity queries.
QString CondicionOr(const QString& columna, const QString& lista)
{
    const QStringList codigos = CodigosDeposito(lista);
    // A list without codes adds no condition, so every deposit counts.
    if (codigos.isEmpty()) return QString();
    // The parentheses keep the ORs together. Without them the second deposit would escape the
    // article condition joined by AND, and rows of other articles would be summed.
    QString c = QStringLiteral(" AND (") + columna + QLatin1Char('=') + Comillas(codigos[0]);
    for (int i = 1; i < codigos.size(); ++i) c += QStringLiteral(" OR ") + columna + QLatin1Char('=') + Comillas(codigos[i]);
    return c + QLatin1Char(')');
}

// "COL='1'" or "COL IN ('01','02')" for the stock queries; empty for every deposit.
QString CondicionIn(const QString& columna, const QString& lista)
{
    if (Blanco(lista)) return QString();
    // Up to two characters are one code and are compared as given, without cutting the list. The
    // text has no leading AND; the callers add it when the result is not empty.
    if (lista.size() < 3) return columna + QLatin1Char('=') + Comillas(lista);
    QStringList codigos = CodigosDeposito(lista);
    for (QString& c : codigos) c = Comillas(c);
    return columna + QStringLiteral(" IN (") + codigos.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Keeps a delivery larger than the order from showing up as a negative pending quantity.
double NoNegativa(double v) { return v < 0 ? 0 : v; }

// Regional number without a leading blank.
QString Regional(double v)
{
    // Ten fixed decimals avoid exponent notation, and the trailing zeros are then cut:
    // 2.5000000000 becomes 2.5 and 100.0000000000 becomes 100. The cut happens only when there is
    // a point, so the zeros of a whole number are kept.
    QString t = QString::number(v, 'f', 10);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative value is printed as -0.0000000000 and would be left as -0 after the cut.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), RutinasGenerales::SeparadorDecimal.isEmpty() ? QStringLiteral(".") : RutinasGenerales::SeparadorDecimal);
}

// A number with a leading blank (when not negative) and a point.
QString Punto(double v) { return Registros::TextoNumero(v); }

// Runs a pending-quantity query, which must return CANTIDAD and fifteen size columns starting with
// prefijoTalle. Sizes go to slots 1 to 15 and slot 0 stays at zero. base tells how the query
// numbers its size columns: 0 for 00 to 14, 1 for 1 to 15.
void Pendiente(const QString& sql, bool conBultos, double& bultos, double& cantidad, Talles& talles,
               const QString& prefijoTalle, int base)
{
    // The results are zeroed first because the caller's variables may hold earlier values, and a
    // query that fails or finds nothing has to give zero.
    talles.fill(0);
    bultos = 0;
    cantidad = 0;
    Recordset rs;
    if (Abrir(rs, sql) && !rs.Eof()) {
        for (int i = 1; i <= 15; ++i) {
            // For slot 3 this reads CANTIDADT02 with base 0 and CANTIDADT3 with base 1.
            const QString campo = prefijoTalle + (base == 0 ? Dos(i - 1) : QString::number(i));
            // Each size is cut at zero on its own, while the total comes from its own column. With
            // sizes pending 5 and -2 the slots hold 5 and 0.
            talles[size_t(i)] = NoNegativa(RedondeaCantidad(Num(rs, campo)));
        }
        cantidad = Num(rs, QStringLiteral("CANTIDAD"));
        Q_UNUSED(conBultos);
    }
    rs.Close();
    // the per-size quantities stand in for the packages
    cantidad = NoNegativa(RedondeaCantidad(cantidad));
    bultos = NoNegativa(RedondeaBultos(bultos));
}

} // namespace

// Sums what the open order lines of type P still have to deliver, ordered less CANTREM, by total
// and by size. An empty deposit list covers every deposit.
void CantidadPendientePedidos(const QString& articulo, const QString& depositos, double fecha, double& bultos,
                              double& cantidad, Talles& talles)
{
    QString sql = QStringLiteral("SELECT SUM(BULTPED-BULTREM) AS BULTOS,SUM(CANTPED-CANTREM) AS CANTIDAD");
    // One arg() fills all the %1 marks of the piece, so the three column names share the same size
    // suffix.
    for (int i = 0; i < 15; ++i)
        sql += QStringLiteral(",SUM(CANTPEDT%1-CANTREMT%1) AS CANTIDADT%1").arg(Dos(i));
    sql += QStringLiteral(" FROM PDITEMS WHERE ARTICULO=") + Comillas(articulo) + QStringLiteral(" AND TIPO='P' ");
    sql += CondicionOr(QStringLiteral("DEPSALIDA"), depositos);
    // A line is open while BULTPED exceeds BULTREM, whatever its units say. A null or empty
    // CUMPLIDO counts like N, and lines with a cancelling user are left out.
    sql += QStringLiteral(" AND BULTPED>BULTREM AND (CUMPLIDO='N' OR CUMPLIDO='' OR CUMPLIDO IS NULL)"
                          " AND (USRANULACION IS NULL OR USRANULACION='')");
    // A date of 0 means no limit; otherwise the given day is included.
    if (fecha > 0) sql += QStringLiteral(" AND FECRECEP<=") + FechaSql(fecha);
    Pendiente(sql, true, bultos, cantidad, talles, QStringLiteral("CANTIDADT"), 0);
}

// Purchase counterpart of CantidadPendientePedidos: it sums OCITEMS less what was received and
// filters by the entry deposit instead of the exit one.
void CantidadPendienteCompras(const QString& articulo, const QString& depositos, double fecha, double& bultos,
                              double& cantidad, Talles& talles)
{
    QString sql = QStringLiteral("SELECT SUM(BULTPED-BULTREC) AS BULTOS,SUM(CANTPED-CANTREC) AS CANTIDAD");
    for (int i = 0; i < 15; ++i)
        sql += QStringLiteral(",SUM(CANTPEDT%1-CANTRECT%1) AS CANTIDADT%1").arg(Dos(i));
    sql += QStringLiteral(" FROM OCITEMS WHERE ARTICULO=") + Comillas(articulo);
    sql += CondicionOr(QStringLiteral("DEPENTRADA"), depositos);
    sql += QStringLiteral(" AND BULTPED>BULTREC AND (CUMPLIDO='N' OR CUMPLIDO='' OR CUMPLIDO IS NULL)"
                          " AND (USRANULACION IS NULL OR USRANULACION='')");
    if (fecha > 0) sql += QStringLiteral(" AND FECRECEP<=") + FechaSql(fecha);
    Pendiente(sql, true, bultos, cantidad, talles, QStringLiteral("CANTIDADT"), 0);
}

namespace {
// Shared by production and consumption, which read the same ORDPROD rows from two sides: item 0000
// is the product being made, and the other items are what its making uses up.
QString SqlProduccion(const QString& articulo, const QString& depositos, bool producto)
{
    QString sql = QStringLiteral("SELECT SUM(APRODUCIR-UTILIZADO) AS CANTIDAD");
    // These size columns run from 1 to 15 without a leading zero, which is why the callers pass
    // base 1 to Pendiente.
    for (int i = 1; i <= 15; ++i) sql += QStringLiteral(",SUM(AUTILT%1-UTILIT%1) AS CANTIDADT%1").arg(i);
    sql += QStringLiteral(" FROM ORDPROD WHERE ARTICULO=") + Comillas(articulo);
    sql += CondicionOr(QStringLiteral("DEPOSITO"), depositos);
    sql += producto ? QStringLiteral(" AND ITEM='0000'") : QStringLiteral(" AND ITEM<>'0000'");
    // Closed orders and rows already completed add nothing. Because of the second test, a row used
    // beyond its plan does not lower the sum.
    sql += QStringLiteral(" AND FECCIERRE IS NULL AND APRODUCIR>UTILIZADO");
    return sql;
}
} // namespace

// Counts the products that open production orders still have to deliver. With a date, only orders
// due to finish on or before that day take part.
void CantidadPendienteProduccion(const QString& articulo, const QString& depositos, double fecha, double& cantidad,
                                 Talles& talles)
{
    QString sql = SqlProduccion(articulo, depositos, true);
    if (fecha > 0) sql += QStringLiteral(" AND FECTERMIN<=") + FechaSql(fecha);
    // Production has no package count; the variable just fills the parameter of Pendiente.
    double bultos = 0;
    Pendiente(sql, false, bultos, cantidad, talles, QStringLiteral("CANTIDADT"), 1);
}

// Takes no date: the materials of all open orders count, however late they finish.
void CantidadPendienteConsumo(const QString& articulo, const QString& depositos, double& cantidad, Talles& talles)
{
    double bultos = 0;
    Pendiente(SqlProduccion(articulo, depositos, false), false, bultos, cantidad, talles, QStringLiteral("CANTIDADT"), 1);
}

// Adds pending purchases and pending production, in total and by size: 10 on purchase and 5 in
// production give 15. Packages come from purchases alone, since production has none.
void CantidadAIngresar(const QString& articulo, const QString& depositos, double fecha, double& bultos,
                       double& cantidad, Talles& talles)
{
    double bc = 0, cc = 0, cp = 0;
    Talles tc{}, tp{};
    CantidadPendienteCompras(articulo, depositos, fecha, bc, cc, tc);
    CantidadPendienteProduccion(articulo, depositos, fecha, cp, tp);
    talles.fill(0);
    for (int i = 1; i <= 15; ++i) talles[size_t(i)] = RedondeaCantidad(tc[size_t(i)] + tp[size_t(i)]);
    cantidad = RedondeaCantidad(cc + cp);
    bultos = bc;
}

// Values in local currency what a customer's orders still have to be invoiced. Each line goes
// through a fixed sequence: price in the order's currency, tax, discounts, pending quantity, and
// conversion when the order is in E. Returns 0 when the query fails.
double ValorizaPedidosPendientes(const QString& tipo, const QString& cliente, double cotizacion)
{
    double total = 0;
    // What is pending here is ordered less invoiced, not less delivered as in
    // CantidadPendientePedidos. The order by list lets the loop look up each price list once, when
    // it changes.
    const QString sql =
        QStringLiteral("SELECT PDCABEZA.ACTUALIZA,PDCABEZA.BONIFICA1,PDCABEZA.BONIFICA2,PDCABEZA.CONGELA,PDCABEZA.CONGELACOT,"
                       "PDCABEZA.COTIZACION,PDCABEZA.MONEDAINGR,(PDITEMS.CANTPED-PDITEMS.CANTFAC) AS PENDIENTE,"
                       "PDITEMS.DESCUENTO,PDITEMS.PRECIO,PDITEMS.LISTA,PDITEMS.ARTICULO,ARTICULO.IMPUESTOS"
                       " FROM PDCABEZA,PDITEMS,ARTICULO WHERE PDCABEZA.TIPO=")
        + Comillas(tipo) + QStringLiteral(" AND PDCABEZA.CLIENTE=") + Comillas(cliente)
        + QStringLiteral(" AND PDCABEZA.FECANULACION IS NULL AND PDCABEZA.TIPO=PDITEMS.TIPO AND PDCABEZA.CLIENTE=PDITEMS.CLIENTE"
                         " AND PDCABEZA.NROPED=PDITEMS.NROPED AND PDITEMS.CUMPLIDO='N' AND PDITEMS.CANTPED>PDITEMS.CANTFAC"
                         " AND ARTICULO.NUMERO=PDITEMS.ARTICULO ORDER BY PDITEMS.LISTA,PDITEMS.ARTICULO");
    Recordset rs;
    if (!Abrir(rs, sql)) return 0;
    QString listaAnterior, monedaLista = QStringLiteral("L"), incluyeIva = QStringLiteral("N");
    QString impuestoAnterior;
    bool primerImpuesto = true;
    double tasaIva = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        double precio = Num(rs, QStringLiteral("PRECIO"));
        double descuento = Num(rs, QStringLiteral("DESCUENTO"));
        const double pendiente = Num(rs, QStringLiteral("PENDIENTE"));
        const double actualiza = Num(rs, QStringLiteral("ACTUALIZA"));
        const double bonifica1 = Num(rs, QStringLiteral("BONIFICA1"));
        const double bonifica2 = Num(rs, QStringLiteral("BONIFICA2"));
        // An order with a frozen rate uses its own; the others use the caller's.
        double cot = rs.Texto(QStringLiteral("CONGELACOT")) == QLatin1String("S") ? Num(rs, QStringLiteral("COTIZACION"))
                                                                                 : cotizacion;
        // The rate is used as a divisor below, so a zero becomes 1.
        if (cot == 0) cot = 1;
        const QString lista = rs.Texto(QStringLiteral("LISTA"));
        if (lista != listaAnterior) {
            QString descripcion, fila;
            // Cleared so that the data of the previous list cannot stay in force if the lookup
            // leaves them untouched. Blank results fall back to currency L and prices without tax.
            monedaLista.clear();
            incluyeIva.clear();
            RutinasPelvor::ValidaListaPrecios(lista, descripcion, monedaLista, incluyeIva, false, fila);
            if (monedaLista.trimmed().isEmpty()) monedaLista = QStringLiteral("L");
            if (incluyeIva.trimmed().isEmpty()) incluyeIva = QStringLiteral("N");
            listaAnterior = lista;
        }
        const QString monedaPedido = rs.Texto(QStringLiteral("MONEDAINGR"));
        // A frozen price is taken as already being in the order's currency. Otherwise the article
        // is priced again from the list and converted when the currencies differ: at a rate of
        // 1000, a list price of 2 in E becomes 2000 on an L order, and 2000 in L becomes 2 on an E
        // order.
        if (rs.Texto(QStringLiteral("CONGELA")) != QLatin1String("S")) {
            PrecioArticuloLista(rs.Texto(QStringLiteral("ARTICULO")), cliente, lista, descuento, precio);
            if (monedaLista == QLatin1String("E") && monedaPedido == QLatin1String("L")) precio *= cot;
            else if (monedaLista == QLatin1String("L") && monedaPedido == QLatin1String("E")) precio /= cot;
        }
        // Only a list marked N has the tax added; a rate of 21 multiplies the price by 1.21.
        if (incluyeIva == QLatin1String("N")) {
            const QString impuesto = rs.Texto(QStringLiteral("IMPUESTOS"));
            // The rate is kept while the tax code repeats. The flag is needed because a blank code
            // on the first row would equal the initial value and skip the lookup.
            if (primerImpuesto || impuesto != impuestoAnterior) {
                QString d, afip, letra, ajustes, fila;
                double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0, ajuste = 0;
                RutinasPelvor::LeerImpuesto(QStringLiteral("A"), impuesto, d, afip, letra, t1, t2, t3, t4, t5, ajuste,
                                            ajustes, fila);
                tasaIva = t1;
                impuestoAnterior = impuesto;
                primerImpuesto = false;
            }
            precio *= 1 + tasaIva / 100;
        }
        // The percentages apply one after another and are not added up. A price of 100 with
        // DESCUENTO 10, ACTUALIZA 5, BONIFICA1 10 and BONIFICA2 0 gives 90, then 94.5, then 85.05;
        // with 2 units pending the line is worth 170.10.
        double valor = precio * (1 - descuento / 100) * (1 + actualiza / 100) * (1 - bonifica1 / 100)
            * (1 - bonifica2 / 100) * pendiente;
        if (monedaPedido == QLatin1String("E")) valor *= cot;
        // Rounded after each line, so fractions below the rounding unit do not pile up in the
        // total.
        total = RutinasGenerales::RedondeaMonedaLocal(total + valor);
    }
    rs.Close();
    return total;
}

// Gives 0 without running the query for customer codes starting with 99, for a negative numero or
// when bandera is N. Otherwise it values the orders of type R.
double ValorizaPedidosCliente(const QString& cliente, double numero, const QString& bandera, double cotizacion)
{
    if (cliente.startsWith(QLatin1String("99")) || numero < 0 || bandera == QLatin1String("N")) return 0;
    return ValorizaPedidosPendientes(QStringLiteral("R"), cliente, cotizacion);
}

// ---------------------------------------------------------------- stock on hand

void CantidadEnStock(const QString& articulo, const QString& despacho, const QString& partida,
                     const QString& depositos, const QString& ubicacion, double& bultos, double& cantidad,
                     Talles& talles)
{
    // Zeroed before the test on the article, so a blank article returns zeros and not the caller's
    // old values.
    talles.fill(0);
    bultos = 0;
    cantidad = 0;
    if (Blanco(articulo)) return;
    QString sql = QStringLiteral("SELECT SUM(BULTOS) AS BULTO,SUM(UNIDADES) AS CANTIDAD");
    for (int i = 0; i < 15; ++i) sql += QStringLiteral(",SUM(TALLE%1) AS CANTIDADT%1").arg(Dos(i));
    sql += QStringLiteral(" FROM STOCKS WHERE ARTICULO=") + Comillas(articulo);
    // Deposits, dispatch, lot and location narrow the sum only when given; a blank one adds up all
    // its values. StockDepositoUbicacion treats a blank location differently.
    const QString dep = CondicionIn(QStringLiteral("DEPOSITO"), depositos);
    if (!dep.isEmpty()) sql += QStringLiteral(" AND ") + dep;
    sql += SiDado("DESPACHO", despacho);
    sql += SiDado("PARTIDA", partida);
    sql += SiDado("UBICACION", ubicacion);
    Recordset rs;
    if (Abrir(rs, sql) && !rs.Eof()) {
        cantidad = Num(rs, QStringLiteral("CANTIDAD"));
        for (int i = 1; i <= 15; ++i)
            talles[size_t(i)] = RedondeaCantidad(Num(rs, QStringLiteral("CANTIDADT") + Dos(i - 1)));
    }
    rs.Close();
    bultos = RedondeaBultos(bultos);
    cantidad = RedondeaCantidad(cantidad);
}

// Stock of exactly one deposit and one location. Unlike in CantidadEnStock, a blank location means
// the stock kept without a location, not the sum of all of them.
void StockDepositoUbicacion(const QString& articulo, const QString& despacho, const QString& partida,
                            const QString& deposito, const QString& ubicacion, double& bultos, double& cantidad)
{
    bultos = 0;
    cantidad = 0;
    if (Blanco(articulo)) return;
    QString sql = QStringLiteral("SELECT SUM(BULTOS) AS BULTO,SUM(UNIDADES) AS CANTIDAD FROM STOCKS WHERE ARTICULO=")
        + Comillas(articulo) + QStringLiteral(" AND DEPOSITO=") + Comillas(deposito);
    sql += SiDado("DESPACHO", despacho);
    sql += SiDado("PARTIDA", partida);
    // Having no location may be stored as null or as an empty text, and both have to match.
    sql += Blanco(ubicacion) ? QStringLiteral(" AND (UBICACION IS NULL OR UBICACION='')")
                             : QStringLiteral(" AND UBICACION=") + Comillas(ubicacion);
    Recordset rs;
    if (Abrir(rs, sql) && !rs.Eof()) {
        bultos = Num(rs, QStringLiteral("BULTO"));
        cantidad = Num(rs, QStringLiteral("CANTIDAD"));
    }
    rs.Close();
    bultos = RedondeaBultos(bultos);
    cantidad = RedondeaCantidad(cantidad);
}

// Takes the stock back to the end of the given day by subtracting the signed movements made since.
// With 100 units now, and 30 in and 10 out after that day, the result is 100 - 20 = 80.
void MovimientosPosteriores(const QString& articulo, const QString& despacho, const QString& partida,
                            const QString& depositos, const QString& ubicacion, double fecha, double& bultos,
                            double& cantidad, Talles& talles)
{
    // Starts from the present stock under the same filters, which must match those of the query
    // below or the subtraction would mix different goods.
    CantidadEnStock(articulo, despacho, partida, depositos, ubicacion, bultos, cantidad, talles);
    if (Blanco(articulo)) return;
    QString sql = QStringLiteral("SELECT SUM(PIEZAS*SIGNO) AS BULTO,SUM(UNIDADES*SIGNO) AS CANTIDAD");
    for (int i = 0; i < 15; ++i) sql += QStringLiteral(",SUM(CANTALLE%1*SIGNO) AS CANTIDADT%1").arg(Dos(i));
    // Strictly later, so the movements of the given day stay in the result.
    sql += QStringLiteral(" FROM ITITEMS WHERE FECEMISION>") + FechaSql(fecha) + QStringLiteral(" AND ARTICULO=")
        + Comillas(articulo);
    // The movements keep the deposit in REGISTRO, while STOCKS calls it DEPOSITO.
    const QString dep = CondicionIn(QStringLiteral("REGISTRO"), depositos);
    if (!dep.isEmpty()) sql += QStringLiteral(" AND ") + dep;
    sql += SiDado("DESPACHO", despacho);
    sql += SiDado("PARTIDA", partida);
    sql += SiDado("UBICACION", ubicacion);
    Recordset rs;
    if (Abrir(rs, sql) && !rs.Eof()) {
        cantidad -= Num(rs, QStringLiteral("CANTIDAD"));
        for (int i = 1; i <= 15; ++i)
            talles[size_t(i)] = RedondeaCantidad(talles[size_t(i)] - Num(rs, QStringLiteral("CANTIDADT") + Dos(i - 1)));
    }
    rs.Close();
    bultos = RedondeaBultos(bultos);
    cantidad = RedondeaCantidad(cantidad);
}

namespace {
// Adds one column of DEPOSITOS over the listed deposits, or over all of them when the list is
// blank. The column name is not quoted, so it must come from the code. Gives 0 when the article
// has no rows.
double SumaDepositos(const QString& columna, const QString& articulo, const QString& depositos)
{
    QString sql = QStringLiteral("SELECT SUM(") + columna + QStringLiteral(") AS TOT FROM DEPOSITOS WHERE ARTICULO=")
        + Comillas(articulo);
    const QString dep = CondicionIn(QStringLiteral("DEPOSITO"), depositos);
    if (!dep.isEmpty()) sql += QStringLiteral(" AND ") + dep;
    Recordset rs;
    double v = 0;
    if (Abrir(rs, sql) && !rs.Eof()) v = Num(rs, QStringLiteral("TOT"));
    rs.Close();
    return RedondeaCantidad(v);
}
} // namespace

double StockMinimoDepositos(const QString& articulo, const QString& depositos)
{
    return SumaDepositos(QStringLiteral("STKMINIMO"), articulo, depositos);
}

double StockMaximoDepositos(const QString& articulo, const QString& depositos)
{
    return SumaDepositos(QStringLiteral("STKMAXIMO"), articulo, depositos);
}

// Only builds the statement; the caller runs it. It returns one row per deposit and location, and
// the deposit, dispatch and lot conditions are added only when given.
void ArmoSqlStockDeposito(QString& sql, const QString& articulo, const QString& despacho, const QString& partida,
                          const QString& deposito)
{
    // The descriptions live in TABLAS under a prefix joined to the code: deposit 01 is looked up
    // as SI15101, and locations likewise under SI411. Subqueries keep a row in the list even when
    // its code has no entry there.
    sql = QStringLiteral("SELECT DEPOSITO AS REGISTRO,(SELECT LEFT$(FUNCION,15) FROM TABLAS WHERE CLAVE = ")
        + RutinasBaseDatos::Concatenar(QStringLiteral("'SI151'"), QStringLiteral("DEPOSITO")) + QStringLiteral(") AS DEPDES,");
    sql += QStringLiteral("(SELECT LEFT$(FUNCION,30) FROM TABLAS WHERE CLAVE = ")
        + RutinasBaseDatos::Concatenar(QStringLiteral("'SI411'"), QStringLiteral("UBICACION")) + QStringLiteral(") AS UBICA,");
    sql += QStringLiteral("SUM(UNIDADES) AS STOCK,SUM(BULTOS) AS BULTO");
    for (int i = 0; i < 15; ++i) sql += QStringLiteral(",SUM(TALLE%1) AS STKTALLE%1").arg(Dos(i));
    sql += QStringLiteral(" FROM STOCKS ") + QStringLiteral(" WHERE ARTICULO=") + Comillas(articulo);
    sql += SiDado("DEPOSITO", deposito);
    sql += SiDado("DESPACHO", despacho);
    sql += SiDado("PARTIDA", partida);
    sql += QStringLiteral(" GROUP BY DEPOSITO,UBICACION");
    // Unless the company shows zero stock, a group is dropped when both its units and its packages
    // round to zero. Rounding first keeps leftovers such as 0.0000001 from passing as stock.
    if (ParametrosEmpresa.MostrarStockEnCero != QLatin1String("S")) {
        const QString d = QString::number(ParametrosEmpresa.DecimalesCantidad);
        sql += QStringLiteral(" HAVING (ROUND(SUM(UNIDADES),") + d + QStringLiteral(")<>0 OR ROUND(SUM(BULTOS),") + d
            + QStringLiteral(")<>0)");
    }
    sql += QStringLiteral(" ORDER BY DEPOSITO,UBICACION");
}

// Offers the locations where STOCKS has rows for the article in that deposit. When the article or
// deposit is blank, or the company has no locations, it returns before touching the combo.
void CargaUbicacionesStock(Plataforma::ListaSeleccion& combo, const QString& articulo, const QString& deposito,
                           const QString& operacion)
{
    if (Blanco(articulo) || Blanco(deposito) || !ParametrosEmpresa.HayUbicaciones) return;
    combo.Limpiar();
    const QString sql = QStringLiteral("SELECT UBICACION,(SELECT FUNCION FROM TABLAS WHERE CLAVE = ")
        + RutinasBaseDatos::Concatenar(QStringLiteral("'SI411'"), QStringLiteral("UBICACION")) + QStringLiteral(") AS UBICA")
        + QStringLiteral(" FROM STOCKS ") + QStringLiteral(" WHERE ARTICULO=") + Comillas(articulo)
        + QStringLiteral(" AND DEPOSITO=") + Comillas(deposito) + QStringLiteral(" GROUP BY UBICACION")
        + QStringLiteral(" ORDER BY UBICACION");
    // After the 30 characters of the description, the table row carries one flag per operation. An
    // N at the position chosen here hides the location for that operation: UFAC looks at character
    // 35. An operation not in this list hides nothing.
    int posicion = 0;
    if (operacion == QLatin1String("UMOV")) posicion = 32;
    else if (operacion == QLatin1String("UREC")) posicion = 33;
    else if (operacion == QLatin1String("UCPR")) posicion = 34;
    else if (operacion == QLatin1String("UFAC")) posicion = 35;
    Recordset rs;
    if (Abrir(rs, sql)) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString texto = rs.Texto(QStringLiteral("UBICA"));
            if (posicion > 0 && Vb::Mid(texto, posicion, 1) == QLatin1String("N")) continue;
            // The entry reads "description;code", with the code after the semicolon.
            combo.AgregarItem(Vb::RTrim(Vb::Left(texto, 30)) + QLatin1Char(';')
                              + Vb::RTrim(rs.Texto(QStringLiteral("UBICACION"))));
        }
    }
    rs.Close();
    // The first location is preselected, and the combo is enabled only when there is more than one
    // to choose from.
    if (combo.CantidadItems() > 0) combo.Seleccionar(0);
    combo.Habilitar(combo.CantidadItems() > 1);
}

// ---------------------------------------------------------------- stock controls

double CantidadEnComprobante(const QString& modo, const QString& articulo, const QString& deposito,
                             const QString& despacho, const QString& partida, const QString& ubicacion, int excluir)
{
    // The mode sets how finely lines are matched: P by article, deposit, dispatch, lot and
    // location; D by article, deposit and location; anything else by article alone. The entries
    // below must join their parts in the same order as this key.
    QString clave;
    if (modo == QLatin1String("P"))
        clave = articulo.trimmed() + deposito.trimmed() + despacho.trimmed() + partida.trimmed() + ubicacion.trimmed();
    else if (modo == QLatin1String("D"))
        clave = articulo.trimmed() + deposito.trimmed() + ubicacion.trimmed();
    else
        clave = articulo.trimmed();
    double suma = 0;
    for (size_t i = 0; i < AcumuladoStock.size(); ++i) {
        const EntradaAcumStock& e = AcumuladoStock[i];
        // excluir is the index of the line being checked. Its earlier quantity must stay out
        // because the controls add the new one themselves; counting both would charge the line
        // twice.
        if (e.Articulo.isEmpty() || int(i) == excluir) continue;
        const QString articuloEntrada = e.Articulo.trimmed();
        // the key begins with the article: most entries are told apart here
        if (articuloEntrada.isEmpty() || !clave.startsWith(articuloEntrada)) continue;
        QString k;
        if (modo == QLatin1String("P"))
            k = articuloEntrada + e.Deposito.trimmed() + e.Despacho.trimmed() + e.Partida.trimmed() + e.Ubicacion.trimmed();
        else if (modo == QLatin1String("D"))
            k = articuloEntrada + e.Deposito.trimmed() + e.Ubicacion.trimmed();
        else
            k = articuloEntrada;
        if (k == clave) suma += e.Cantidad;
    }
    return RedondeaCantidad(suma);
}

namespace {

// A deposit without a row for the article gives 0, so its minimum then amounts to not going below
// zero.
double MinimoDeposito(const QString& articulo, const QString& deposito)
{
    Recordset rs;
    double v = 0;
    if (Abrir(rs, QStringLiteral("SELECT STKMINIMO FROM DEPOSITOS WHERE ARTICULO=") + Comillas(articulo)
                      + QStringLiteral(" AND DEPOSITO=") + Comillas(deposito))
        && !rs.Eof())
        v = Num(rs, QStringLiteral("STKMINIMO"));
    rs.Close();
    return v;
}

// Units on hand whatever their dispatch and lot. A blank deposit or location adds up all of them.
double Stock(const QString& articulo, const QString& depositos, const QString& ubicacion)
{
    double b = 0, c = 0;
    Talles t{};
    CantidadEnStock(articulo, QString(), QString(), depositos, ubicacion, b, c, t);
    return c;
}

// The figures of one comparison, for a location, a deposit or the whole article. pedido must
// already include the line being checked. sujeto holds the lines naming the case in the message,
// and the article has to come first because the notification in Juzga sends only that one.
struct Nivel {
    double stock = 0, aIngresar = 0, pendientes = 0, pedido = 0, minimo = 0;
    QStringList sujeto;
};

// True when the level lets the line stay.
bool Juzga(const Nivel& n, const QString& tipo, const QString& codigo, const QString& noNeg1, const QString& noNeg2,
           const QString& modoControl, const QString& modoRespuesta)
{
    // With 10 in stock, 5 to come in and 8 promised, 7 are available; a request for 9 leaves -2.
    const double disponible = RedondeaCantidad(n.stock + n.aIngresar - n.pendientes);
    const double resto = RedondeaCantidad(disponible - n.pedido);
    const double minimo = RedondeaCantidad(n.minimo);
    const QString titulo = QStringLiteral("Control de Stock");
    const QString sujeto = n.sujeto.join(kCrlf);
    // Either no-negative flag refuses outright, before the response mode is looked at, so the user
    // gets no chance to go on.
    if (resto < 0 && (noNeg1 == QLatin1String("S") || noNeg2 == QLatin1String("S"))) {
        Interfaz::MsgBox(QStringLiteral("Excede el Stock por debajo de Cero para el:") + kCrlf + kCrlf + sujeto + kCrlf + kCrlf
                             + QStringLiteral("Cantidad Excedida: ") + Regional(std::fabs(resto)),
                         Interfaz::vbCritical, titulo);
        return false;
    }
    // Mode C measures against zero and the other modes against the minimum. With 3 left and a
    // minimum of 5, C accepts while the others report an excess of 2.
    const bool contraCero = modoControl == QLatin1String("C");
    const double limite = contraCero ? 0 : minimo;
    // Landing exactly on the limit is accepted.
    if (!(resto < limite)) return true;
    const QString excedido = Regional(std::fabs(RedondeaCantidad(limite - resto)));
    QString texto = (contraCero ? QStringLiteral("Excede el Stock por debajo de Cero para el:")
                                : QStringLiteral("Excede el Stock por debajo del Mínimo para el:"))
        + kCrlf + kCrlf + sujeto + kCrlf + kCrlf + QStringLiteral("Cantidad Excedida: ") + excedido;
    int respuesta;
    // Response mode N leaves the decision to the user, with No as the default button. The other
    // modes just show the message: S then refuses the line and the rest let it through.
    if (modoRespuesta == QLatin1String("N")) {
        texto += kCrlf + kCrlf + QStringLiteral("Desea Continuar ?");
        respuesta = Interfaz::MsgBox(texto, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2, titulo);
    } else {
        Interfaz::MsgBox(texto, Interfaz::vbCritical, titulo);
        respuesta = Interfaz::vbOK;
    }
    if (respuesta == Interfaz::vbNo || modoRespuesta == QLatin1String("S")) return false;
    // Sent only when the user chose to go on, and only for types F and P; a refused line notifies
    // nobody.
    if (respuesta == Interfaz::vbYes && (tipo == QLatin1String("F") || tipo == QLatin1String("P")))
        RutinasGenerales::NotificaAccion(tipo == QLatin1String("F") ? QStringLiteral("4010109") : QStringLiteral("4050121"),
                                         n.sujeto.value(0) + kCrlf + QStringLiteral("Cantidad Excedida: ") + excedido);
    Q_UNUSED(codigo);
    return true;
}

} // namespace

// Checks a line level by level, from the narrowest to the whole article, and stops at the first
// refusal; true means every level that applies accepted it. cantidad is the new quantity of the
// line at indice, whose earlier quantity is left out of the sums.
bool ControlaStock(const QString& tipo, ClsArticulo& articulo, const QString& deposito, const QString& texto1,
                   const QString& texto2, const QString& ubicacion, int indice, double cantidad,
                   const QString& noNegativo1, const QString& modoControl, const QString& noNegativo2,
                   const QString& modoRespuesta, const QString& codigoComprobante)
{
    const bool s1 = noNegativo1 == QLatin1String("S"), s2 = noNegativo2 == QLatin1String("S");
    // Mode N alone does not switch the control off: a no-negative flag still has to be enforced.
    if (modoControl == QLatin1String("N") && !s1 && !s2) return true;
    const QString codigo = articulo.Numero();
    const double minimoArticulo = articulo.STKMINIMO();
    auto juzga = [&](const Nivel& n) {
        return Juzga(n, tipo, codigoComprobante, noNegativo1, noNegativo2, modoControl, modoRespuesta);
    };
    // The setting works in reverse here: S leaves out the level of the whole article and keeps the
    // one of the deposit.
    const bool controlGeneral = ParametrosEmpresa.ControlaStockMinimo != QLatin1String("S");
    const QString lineaDeposito = QStringLiteral("Depósito: ") + deposito;

    // For types F and P a kit is checked through its components and not by its own stock. With 2
    // units per kit and nothing else on the voucher, a line of 3 kits asks for 6.
    if (articulo.KIT() == QLatin1String("S") && (tipo == QLatin1String("F") || tipo == QLatin1String("P"))) {
        Recordset rs;
        Abrir(rs, QStringLiteral("SELECT * FROM COMPOSIC WHERE PRODUCTO=") + Comillas(codigo)
                      + QStringLiteral(" ORDER BY PRODUCTO,SECUENCIA"));
        bool acepta = true;
        for (; acepta && !rs.Eof(); rs.MoveNext()) {
            const QString componente = rs.Texto(QStringLiteral("MATPRIMA"));
            const double porKit = Num(rs, QStringLiteral("CANTIDAD"));
            ClsArticulo comp;
            comp.ConexionActiva(ConexionGestion);
            // A component that cannot be read or is not kept in inventory does not block the kit;
            // the loop goes on with the next one.
            if (!comp.Leer(componente, false) || comp.Inventario() != QLatin1String("S")) continue;
            Nivel n;
            n.pedido = RedondeaCantidad(
                porKit * (CantidadEnComprobante(QStringLiteral("D"), componente, deposito, QString(), QString(), QString(), indice)
                          + cantidad));
            n.stock = Stock(componente, deposito, QString());
            n.minimo = MinimoDeposito(componente, deposito);
            n.sujeto = {QStringLiteral("Artículo: ") + componente, lineaDeposito};
            acepta = juzga(n);
            // The whole-article level is judged only after the deposit accepted the component, so
            // the user is not shown a second message about a line already refused.
            if (acepta && controlGeneral) {
                Nivel g;
                g.pedido = RedondeaCantidad(porKit
                                            * (CantidadEnComprobante(QStringLiteral("A"), componente, QString(), QString(),
                                                                     QString(), QString(), indice)
                                               + cantidad));
                g.stock = Stock(componente, QString(), QString());
                g.minimo = comp.STKMINIMO();
                g.sujeto = {QStringLiteral("Artículo: ") + componente};
                acepta = juzga(g);
            }
        }
        rs.Close();
        return acepta;
    }
    // Comes after the kit branch on purpose of order: a kit that is not itself kept in inventory
    // still has its components checked.
    if (articulo.Inventario() != QLatin1String("S")) return true;

    const bool fm = tipo == QLatin1String("F") || tipo == QLatin1String("M");
    const bool pr = tipo == QLatin1String("P") || tipo == QLatin1String("R");
    // No minimum is set at this level, so in every mode the location is measured against zero.
    // Pending orders and expected goods are not tied to a location and do not enter.
    if ((fm || tipo == QLatin1String("V")) && !Blanco(ubicacion)) {
        Nivel n;
        n.pedido = RedondeaCantidad(
            CantidadEnComprobante(QStringLiteral("D"), codigo, deposito, QString(), QString(), ubicacion, indice) + cantidad);
        n.stock = Stock(codigo, deposito, ubicacion);
        n.sujeto = {QStringLiteral("Artículo: ") + codigo, lineaDeposito, QStringLiteral("Ubicación: ") + ubicacion};
        if (!juzga(n)) return false;
    }
    // Promised goods always reduce what is available to types P and R. For F and M they do so only
    // when the company controls negative stock and the voucher code is blank or RE.
    const bool cuentaPedidos = pr
        || (fm && ParametrosEmpresa.ControlaStockNegativo == QLatin1String("S")
            && (Blanco(codigoComprobante) || codigoComprobante.trimmed() == QLatin1String("RE")));
    // Goods still to come in help types P and R only; with the second no-negative flag set, only
    // what is on hand counts.
    const bool cuentaIngresos = pr && !s2;
    // Fills both figures for a deposit list, with no date limit. An empty list covers every
    // deposit, as the whole-article level needs.
    auto pendientes = [&](const QString& deps, Nivel& n) {
        double b = 0, c = 0;
        Talles t{};
        if (cuentaPedidos) {
            CantidadPendientePedidos(codigo, deps, 0, b, c, t);
            n.pendientes = c;
        }
        if (cuentaIngresos) {
            CantidadAIngresar(codigo, deps, 0, b, c, t);
            n.aIngresar = c;
        }
    };
    Nivel d;
    // The other lines of the voucher are added for F and M only; for the remaining types the
    // request is just this line's quantity.
    if (fm) d.pedido = CantidadEnComprobante(QStringLiteral("D"), codigo, deposito, QString(), QString(), QString(), indice);
    pendientes(deposito, d);
    d.stock = Stock(codigo, deposito, QString());
    d.minimo = MinimoDeposito(codigo, deposito);
    d.pedido = RedondeaCantidad(d.pedido + cantidad);
    d.sujeto = {QStringLiteral("Artículo: ") + codigo, lineaDeposito};
    bool resultado = juzga(d);
    // As with kits, the article-wide level comes second and runs only if the deposit accepted the
    // line.
    if (resultado && controlGeneral) {
        Nivel g;
        if (fm) g.pedido = CantidadEnComprobante(QStringLiteral("A"), codigo, QString(), QString(), QString(), QString(), indice);
        pendientes(QString(), g);
        g.stock = Stock(codigo, QString(), QString());
        g.minimo = minimoArticulo;
        g.pedido = RedondeaCantidad(g.pedido + cantidad);
        g.sujeto = {QStringLiteral("Artículo: ") + codigo};
        resultado = juzga(g);
    }
    Q_UNUSED(texto1);
    Q_UNUSED(texto2);
    return resultado;
}

// Checks the exact dispatch, lot and location of a line, where ControlaStock stops at the
// location. Types F and M compare the size grid with the stock size by size; the others compare
// one total.
bool ControlaStockNegativo(const QString& tipo, const QString& articulo, const QString& deposito,
                           const QString& despacho, const QString& partida, int indice, const QString& ubicacion,
                           double cantidad, const QString& modoRespuesta, const QString& rechaza,
                           Plataforma::GrillaTalles& grilla)
{
    double b = 0, stock = 0;
    Talles talles{};
    CantidadEnStock(articulo, despacho, partida, deposito, ubicacion, b, stock, talles);
    QString texto;
    if (tipo == QLatin1String("F") || tipo == QLatin1String("M")) {
        grilla.PrimeraFila();
        // Stops at the first size that goes over, so the message names a single one: 5 asked with
        // 3 in stock reports 2. Sizes left at zero are not compared, so one already below zero
        // does not block the line.
        for (int c = 1; c <= 15 && texto.isEmpty(); ++c) {
            const double q = ValorNumerico(grilla.Valor(c));
            if (q != 0 && q > talles[size_t(c)])
                texto = QStringLiteral("Despacho/Partida/Ubicacion Excede el Stock por debajo de Cero en el talle ")
                    + grilla.Leyenda(c) + QStringLiteral(" en:")
                    + Punto(std::fabs(RedondeaCantidad(q - talles[size_t(c)])));
        }
    } else {
        // Adds the other lines that draw on the same dispatch, lot and location, so that two lines
        // cannot each use the full stock.
        const double pedido = RedondeaCantidad(
            cantidad + CantidadEnComprobante(QStringLiteral("P"), articulo, deposito, despacho, partida, ubicacion, indice));
        if (stock < pedido)
            texto = QStringLiteral("Despacho/Partida/Ubicacion Excede el Stock por debajo de Cero en:")
                + Punto(std::fabs(RedondeaCantidad(pedido - stock)));
    }
    if (texto.isEmpty()) return true;
    const QString titulo = QStringLiteral("Control de Stock");
    int respuesta = Interfaz::vbOK;
    // The user is asked only in response mode N and when rechaza is not S; in the other cases the
    // box just informs.
    if (modoRespuesta == QLatin1String("N") && rechaza != QLatin1String("S"))
        respuesta = Interfaz::MsgBox(texto + kCrlf + kCrlf + QStringLiteral("Desea Continuar ?"),
                                     Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2, titulo);
    else
        Interfaz::MsgBox(texto, Interfaz::vbCritical, titulo);
    // Refused by a No, by response mode S or by rechaza S. Any other combination lets the line go
    // on after the message.
    return !(respuesta == Interfaz::vbNo || modoRespuesta == QLatin1String("S") || rechaza == QLatin1String("S"));
}

// Keeps a voucher from being dated inside a period whose average cost is already closed for the
// article. A second test, run only when the company asks for it, also refuses a date earlier than
// existing movements. Articles outside inventory are not checked.
bool ControlaFechaCierrePPP(ClsArticulo& articulo, double fecha)
{
    if (articulo.Inventario() != QLatin1String("S")) return true;
    const double cierre = articulo.FECPPBATCH();
    // A closing date of 0 means the article has none.
    if (cierre > 0) {
        // Year, month and day in that order compare correctly as text and leave out the time of
        // day. A voucher dated on the closing day itself is refused.
        const QString c = Vb::DesdeOle(cierre).toString(QStringLiteral("yyyyMMdd"));
        const QString f = Vb::DesdeOle(fecha).toString(QStringLiteral("yyyyMMdd"));
        if (c >= f) {
            Interfaz::MsgBox(QStringLiteral("La fecha de cierre del P.P.P. del artículo no puede ser mayor o igual")
                                 + QStringLiteral(" a la fecha de emisión del comprobante."),
                             Interfaz::vbCritical, QStringLiteral("Control Fecha de cierre del P.P.P."));
            return false;
        }
    }
    if (ParametrosEmpresa.ControlaCierrePPP != QLatin1String("S")) return true;
    Recordset rs;
    bool hay = false;
    // Strictly later, so other movements on the voucher's own day do not block it.
    if (Abrir(rs, QStringLiteral("SELECT ARTICULO FROM ITITEMS") + QStringLiteral(" WHERE ARTICULO=")
                      + Comillas(articulo.Numero()) + QStringLiteral(" AND FECEMISION>") + FechaSql(fecha)))
        hay = !rs.Eof();
    rs.Close();
    if (hay) {
        Interfaz::MsgBox(QStringLiteral("El artículo tiene movimientos con fecha posterior")
                             + QStringLiteral(" a la fecha de emisión del comprobante."),
                         Interfaz::vbCritical, QStringLiteral("Control Estricto del P.P.P."));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- dispatch and lot

void AsignaDespachoFIFO(const QString& articulo, Plataforma::EntradaTexto& despacho, Plataforma::EntradaTexto& partida,
                        const QString& deposito, const QString& ubicacion, double cantidad, const QString& es,
                        const QString& nroComp, const QString& codMov, double fecEmision, const QString& letra)
{
    Recordset rs;
    // An exit proposes the dispatch and lot that expire first, then those that came in first,
    // among those able to cover the whole quantity alone. The quantity is never split: with 3
    // units in the oldest lot and 10 in the next, a request for 5 takes the second.
    if (es != QLatin1String("E")) {
        const QString d = QString::number(ParametrosEmpresa.DecimalesCantidad);
        QString sql = QStringLiteral("SELECT STOCKS.DESPACHO,STOCKS.PARTIDA,ROUND(SUM(STOCKS.UNIDADES),") + d
            + QStringLiteral(") AS CANTIDAD FROM DESPACHO,STOCKS WHERE STOCKS.ARTICULO=") + Comillas(articulo)
            + QStringLiteral(" AND STOCKS.DEPOSITO=") + Comillas(deposito);
        // A dispatch already typed is respected, and only its lots compete.
        if (!Blanco(despacho.Texto())) sql += QStringLiteral(" AND STOCKS.DESPACHO=") + Comillas(despacho.Texto());
        if (!Blanco(ubicacion)) sql += QStringLiteral(" AND STOCKS.UBICACION=") + Comillas(ubicacion);
        // The expiry and entry dates are in the GROUP BY because the ORDER BY sorts on them, not
        // to divide the sum further.
        sql += QStringLiteral(" AND DESPACHO.ARTICULO=STOCKS.ARTICULO AND DESPACHO.DESPACHO=STOCKS.DESPACHO"
                              " AND DESPACHO.PARTIDA=STOCKS.PARTIDA"
                              " GROUP BY STOCKS.ARTICULO,STOCKS.DEPOSITO,STOCKS.DESPACHO,STOCKS.PARTIDA,DESPACHO.FECHAVTO,"
                              "DESPACHO.FECENTRADA HAVING ROUND(SUM(STOCKS.UNIDADES),")
            + d + QStringLiteral(")>=") + Punto(cantidad)
            + QStringLiteral(" ORDER BY DESPACHO.FECHAVTO,DESPACHO.FECENTRADA,STOCKS.DESPACHO,STOCKS.PARTIDA");
        // When nothing covers the quantity, both boxes keep what the user had.
        if (Abrir(rs, sql) && !rs.Eof()) {
            despacho.PonerTexto(rs.Texto(QStringLiteral("DESPACHO")).trimmed());
            partida.PonerTexto(rs.Texto(QStringLiteral("PARTIDA")).trimmed());
        }
        rs.Close();
        return;
    }
    // An entry without a voucher to refer to has nowhere to take the dispatch from, so the boxes
    // stay as they are.
    if (Blanco(nroComp)) return;
    // For an entry, the dispatch and lot are copied from the referenced voucher's line with the
    // same article and deposit, so the goods go back under the ones they were recorded with.
    QString sql = QStringLiteral("SELECT DESPACHO,PARTIDA FROM ITITEMS WHERE FECEMISION=") + FechaSql(fecEmision)
        + QStringLiteral(" AND CODMOV=") + Comillas(codMov) + QStringLiteral(" AND NROCOMP=") + Comillas(nroComp)
        + QStringLiteral(" AND LETRA=") + Comillas(letra) + QStringLiteral(" AND ARTICULO=") + Comillas(articulo)
        + QStringLiteral(" AND REGISTRO=") + Comillas(deposito);
    if (!Blanco(despacho.Texto())) sql += QStringLiteral(" AND DESPACHO=") + Comillas(despacho.Texto());
    if (Abrir(rs, sql) && !rs.Eof()) {
        despacho.PonerTexto(rs.Texto(QStringLiteral("DESPACHO")).trimmed());
        partida.PonerTexto(rs.Texto(QStringLiteral("PARTIDA")).trimmed());
    } else {
        // Unlike on an exit, finding nothing clears both boxes: what they held does not belong to
        // the referenced voucher.
        despacho.PonerTexto(QString());
        partida.PonerTexto(QString());
    }
    rs.Close();
}

// Both texts work in two directions: on entry they narrow the search when not blank, and on return
// they hold the latest match by entry date, or nothing.
void UltimoDespachoArticulo(const QString& articulo, QString& despacho, QString& partida)
{
    // Has to be worked out before the parameters are cleared below.
    const bool nada = Blanco(despacho) && Blanco(partida);
    QString sql = QStringLiteral("SELECT DESPACHO,PARTIDA FROM DESPACHO") + QStringLiteral("  WHERE ARTICULO=") + Comillas(articulo);
    sql += SiDado("DESPACHO", despacho);
    sql += SiDado("PARTIDA", partida);
    sql += QStringLiteral(" ORDER BY FECENTRADA DESC,DESPACHO,PARTIDA");
    Recordset rs;
    // Cleared only now, when the statement has already taken their values, so a search without
    // results returns blanks.
    despacho.clear();
    partida.clear();
    if (Abrir(rs, sql) && !rs.Eof()) {
        despacho = rs.Texto(QStringLiteral("DESPACHO")).trimmed();
        partida = rs.Texto(QStringLiteral("PARTIDA")).trimmed();
        // With no filter given, the latest row whose dispatch or lot differs from CerosDespacho is
        // preferred. If every row holds that value in both columns, the first row, already
        // assigned, stays as the answer.
        if (nada) {
            const QString ceros = RutinasGenerales::CerosDespacho;
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString d = rs.Texto(QStringLiteral("DESPACHO")).trimmed();
                const QString p = rs.Texto(QStringLiteral("PARTIDA")).trimmed();
                if (d != ceros || p != ceros) {
                    despacho = d;
                    partida = p;
                    break;
                }
            }
        }
    }
    rs.Close();
}

} // namespace RutinasZebrio
