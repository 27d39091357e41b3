// Stock on hand, pending orders and production, the stock controls of a
// voucher line and the dispatch and lot proposal, on every engine.
#include "support/BaseLote.h"

#include "data/RutinasGeneralesUsuarios.h"

#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/TablasTrabajo.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesStock.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsItitems.h"
#include "rules/RutinasZebrioStock.h"

#include <QDate>

using namespace PruebasLote;
using namespace RutinasZebrio;
using Types::ParametrosEmpresa;

namespace {

// Drops the company's server database once the fixture has closed it.
void BorraBase(const QString& base, Motor m)
{
    // SQLite is left out because only the other two engines have a server database to drop;
    // whatever is neither SQLite nor MySQL is taken as PostgreSQL.
    if (m != Motor::Sqlite) Soporte::BorrarBaseServidor(m == Motor::Mysql ? QStringLiteral("mysql") : QStringLiteral("postgresql"), base);
}

// Takes year, month, day in that order and gives the serial day number, as a double, that the
// rules and the record setters work with.
double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }
// The cast drops the fraction of the day, and the result goes into the statements without further
// quotes.
QString F(double dia) { return RutinasBaseDatos::FechaSQL(static_cast<qint32>(dia)); }
// An empty text becomes a bare NULL and anything else a quoted literal, so callers must write the
// placeholder without quotes of its own.
QString T(const QString& s) { return s.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + s + QLatin1Char('\''); }

// Runs each stock test once per engine on the company that LoteParam sets up. The helpers write
// rows straight into the company's tables, or fill the global voucher accumulator, so that a test
// states its starting stock in a few lines.
class Stock : public LoteParam {
protected:
    void SetUp() override
    {
        LoteParam::SetUp();
        // A skip or fatal failure in the base set-up does not stop this function by itself;
        // without the return, the lines below would go on to use a connection that may not be
        // open.
        if (IsSkipped() || HasFatalFailure()) return;
        auto& p = ParametrosEmpresa;
        // Quantities and costs keep two decimals and packages none, fixed here so that the
        // expected figures do not depend on the company's own settings.
        p.DecimalesCantidad = 2;
        p.DecimalesBultos = 0;
        p.DecimalesCostoML = 2;
        p.DecimalesCostoME = 2;
        // The accumulator is global and outlives a test, so it is cleared before and after each
        // one; a leftover entry would count as a line already in the voucher.
        InicializaAcumStock();
        // the server's version, as the settings give it: ROUND is cast on it
        if (motor == Motor::Postgres) ConstantesInicio::ConexionGestion->SetVersionBaseDeDatos("16.0");
    }
    void TearDown() override
    {
        InicializaAcumStock();
        // The name has to be read before the base TearDown, which closes the company; the drop
        // itself must wait until after it. When set-up stopped early there may be no company, and
        // the name stays empty.
        const QString base = empresa ? empresa->BaseServidor() : QString();
        LoteParam::TearDown();
        BorraBase(base, motor);
    }
    // Writes one stock row, with packages fixed at 0. The first arg call replaces the five texts
    // in one pass, then each later one fills the lowest placeholder left: units in %6, the two
    // sizes in %7 and %8. A failed ASSERT here leaves the helper but not the test that called it.
    void Existencia(const QString& art, const QString& dep, double unidades, const QString& despacho = QString(),
                    const QString& partida = QString(), const QString& ubicacion = QString(), double talle00 = 0,
                    double talle01 = 0)
    {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO STOCKS (ARTICULO,DEPOSITO,DESPACHO,PARTIDA,UBICACION,UNIDADES,BULTOS,"
                                       "TALLE00,TALLE01) VALUES ('%1','%2',%3,%4,%5,%6,0,%7,%8)")
                            .arg(art, dep, T(despacho), T(partida), T(ubicacion))
                            .arg(unidades)
                            .arg(talle00)
                            .arg(talle01)));
    }
    // The extra columns and their values are pasted after DESCRIP and its value, so both must
    // begin with a comma and match in number, as in ",INVENTARIO" with ",'N'".
    void Articulo(const QString& numero, const QString& extra = QString(), const QString& valores = QString())
    {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP%1) VALUES ('%2','Art %2'%3)")
                            .arg(extra, numero, valores)));
    }
    // Saves one movement line through the record class. The voucher type, letter and number are
    // fixed, so lines are told apart by the item, and a return can refer back to this same
    // voucher. A positive sign makes an entry "E", anything else an issue "S".
    void Linea(const QString& art, const QString& dep, double fecha, int signo, double unidades, const QString& item,
               const QString& despacho = QString(), const QString& partida = QString())
    {
        ClsItitems i;
        i.ConexionActiva(ConstantesInicio::ConexionGestion);
        i.FecEmision(fecha);
        i.CodMov(QStringLiteral("MV"));
        i.NROCOMP(QStringLiteral("0000100000001"));
        i.LETRA(QStringLiteral("X"));
        i.Item(item);
        i.Articulo(art);
        i.REGISTRO(dep);
        i.ES(signo > 0 ? QStringLiteral("E") : QStringLiteral("S"));
        if (signo == 0) i.SIGNO(0);
        i.UNIDADES(unidades);
        i.Despacho(despacho);
        i.Partida(partida);
        i.FECALTA(fecha);
        ASSERT_TRUE(i.Grabar(QStringLiteral("I")));
    }
    // Builds the article in memory without saving it: the stock control takes its minimum,
    // inventory flag and kit flag from the object passed. Kit components are different and need
    // rows in ARTICULO.
    static ClsArticulo Art(const QString& numero, double minimo = 0, const QString& kit = QStringLiteral("N"))
    {
        ClsArticulo a;
        a.Numero(numero);
        a.Inventario(QStringLiteral("S"));
        a.STKMINIMO(minimo);
        a.KIT(kit);
        return a;
    }
    // Puts a line already entered in the given slot, overwriting what was there. The slot number
    // matters: passing it to the controls leaves that entry out, as when a line is tested again.
    // Dispatch and lot stay as the clearing left them.
    void Acumula(int i, const QString& art, const QString& dep, const QString& ubicacion, double cantidad)
    {
        auto& e = AcumuladoStock[size_t(i)];
        e.Articulo = art;
        e.Deposito = dep;
        e.Ubicacion = ubicacion;
        e.Cantidad = cantidad;
    }
    double EnStock(const QString& art, const QString& deps, const QString& ubicacion = QString())
    {
        // Starts from -1, which no caller expects, so a result that was never written shows up as
        // a failure.
        double b = -1, c = -1;
        Talles t{};
        CantidadEnStock(art, QString(), QString(), deps, ubicacion, b, c, t);
        return c;
    }
};

} // namespace

// Covers reading stock now, by deposit list, location and size, then the stock at a past date, and
// last the minimum and maximum kept per deposit.
TEST_P(Stock, StockOnHandByDepositListLocationAndDate)
{
    Existencia("A1", "01", 10, "", "", "", 4, 6);
    Existencia("A1", "02", 5);
    Existencia("A1", "03", 7, "", "", "U1");
    Existencia("A1", "1", 2);
    Existencia("A2", "01", -3);
    // The deposit list is read in slots of two characters, and a blank slot is passed over: "01
    // 03" gives 10 + 7 = 17 and "0102" gives 10 + 5 = 15. "1" finds just the deposit "1" and not
    // "01". A blank list means every deposit: 10 + 5 + 7 + 2 = 24.
    struct Caso {
        const char* depositos;
        double cantidad;
    } casos[] = {{"01  03", 17}, {"0102", 15}, {"1", 2}, {"", 24}, {"  ", 24}};
    for (const Caso& c : casos) EXPECT_EQ(EnStock("A1", QLatin1String(c.depositos)), c.cantidad) << c.depositos;
    EXPECT_EQ(EnStock("A1", "", "U1"), 7);
    EXPECT_EQ(EnStock("A2", "01"), -3);   // negative stock comes back as it is
    double b = -1, c = -1;
    Talles t{};
    // Filled with 9 so that slots without stock must be set to 0 and not merely left alone. The
    // sizes are shifted by one: TALLE00 comes back in t[1] and TALLE01 in t[2].
    t.fill(9);
    CantidadEnStock("A1", "", "", "01", "", b, c, t);
    EXPECT_EQ(t[1], 4);
    EXPECT_EQ(t[2], 6);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[15], 0);
    // A blank article gives zero and does not add up the stock of every article. The outputs still
    // hold the 10 and the sizes of the call before, so the zeros prove they were written.
    CantidadEnStock("  ", "", "", "", "", b, c, t);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(t[1], 0);
    // one deposit without a location leaves the located rows out
    StockDepositoUbicacion("A1", "", "", "03", "", b, c);
    EXPECT_EQ(c, 0);
    StockDepositoUbicacion("A1", "", "", "03", "U1", b, c);
    EXPECT_EQ(c, 7);
    // at the end of a past day: later movements are undone
    Linea("A1", "01", Dia(2024, 3, 20), 1, 4, "0001");
    Linea("A1", "01", Dia(2024, 3, 10), -1, 2, "0002");
    Linea("A1", "02", Dia(2024, 3, 20), 1, 100, "0003");
    // The stock row stays at 10 and the movements dated after the given day are taken back. On 15
    // March the entry of 4 is undone: 10 - 4 = 6. On 5 March the issue of 2 is undone too: 10 - 4
    // + 2 = 8. On 25 March nothing is later. The 100 belongs to deposit 02 and does not count.
    struct Pasado {
        double fecha;
        double cantidad;
    } pasados[] = {{Dia(2024, 3, 15), 6}, {Dia(2024, 3, 5), 8}, {Dia(2024, 3, 25), 10}};
    for (const Pasado& p : pasados) {
        MovimientosPosteriores("A1", "", "", "01", "", p.fecha, b, c, t);
        EXPECT_EQ(c, p.cantidad);
    }
    // minimum and maximum stock per deposit
    ASSERT_TRUE(Sql("INSERT INTO DEPOSITOS (ARTICULO,DEPOSITO,STKMINIMO,STKMAXIMO) VALUES ('A1','01',3,30),('A1','02',4,40)"));
    // With no deposit given the rows are added, 3 + 4 = 7; with one deposit its own figure comes
    // back.
    EXPECT_EQ(StockMinimoDepositos("A1", ""), 7);
    EXPECT_EQ(StockMaximoDepositos("A1", "02"), 40);
}

// Runs the statement built for the stock grid on the real engine, since its text alone would not
// show whether the engine accepts it, then checks which locations are offered to each kind of
// voucher.
TEST_P(Stock, StockGridStatementAndLocationChoice)
{
    Existencia("G1", "01", 5);
    Existencia("G1", "02", 0);
    Existencia("G1", "03", 2, "D1", "L1", "U1");
    // Cancels the row above: deposit 03 holds 2 - 2 = 0 over two dispatches, so it tests that the
    // zero is judged on the deposit's sum and not row by row.
    Existencia("G1", "03", -2, "D2", "L2", "U1");
    // The keys join a table code with the deposit or location code, and the numbers are positions
    // inside FUNCION: position 1 gives the name shown, and the "N" at position 35 hides U1 from
    // invoices.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI15101','%1'),('SI411U1','%2'),('SI411U2','%3')")
                        .arg(Funcion({{1, "Central"}}), Funcion({{1, "Estante uno"}, {35, "N"}}), Funcion({{1, "Estante dos"}}))));
    QString sql;
    ArmoSqlStockDeposito(sql, "G1", "", "", "");
    Recordset rs;
    ASSERT_TRUE(RutinasBaseDatos::AbrirRecordset(rs, sql, ConstantesInicio::TipoCursorGestion,
                                                 ConstantesInicio::UbicacionCursorGestion, ConstantesInicio::ConexionGestion));
    QStringList filas;
    // Code and name are trimmed so that padding of fixed-width columns on some engine does not
    // change the comparison.
    for (; !rs.Eof(); rs.MoveNext())
        filas << rs.Texto("REGISTRO").trimmed() + "|" + rs.Texto("DEPDES").trimmed() + "|" + QString::number(rs.Numero("STOCK"));
    rs.Close();
    EXPECT_EQ(filas, QStringList{"01|Central|5"});   // deposits that come to zero stay out
    ParametrosEmpresa.MostrarStockEnCero = "S";
    ArmoSqlStockDeposito(sql, "G1", "", "", "");
    ASSERT_TRUE(RutinasBaseDatos::AbrirRecordset(rs, sql, ConstantesInicio::TipoCursorGestion,
                                                 ConstantesInicio::UbicacionCursorGestion, ConstantesInicio::ConexionGestion));
    // Deposits 02 and 03 now appear as well. The count is 3 and not 4 because the two rows of
    // deposit 03 are grouped into one.
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.Close();
    // a location hidden from invoices is still offered to movements
    Existencia("G1", "03", 1, "", "", "U2");
    ParametrosEmpresa.HayUbicaciones = true;
    Plataforma::ListaSeleccionSimple combo;
    CargaUbicacionesStock(combo, "G1", "03", "UFAC");
    // Entries read as name, semicolon, code. With a single location there is nothing to choose, so
    // it is selected and the list is disabled; with two, below, it is enabled again. The same
    // combo is used twice, which also shows that a new load replaces the old entries.
    EXPECT_EQ(combo.items, QStringList{"Estante dos;U2"});
    EXPECT_EQ(combo.seleccionado, 0);
    EXPECT_FALSE(combo.habilitado);
    CargaUbicacionesStock(combo, "G1", "03", "UMOV");
    EXPECT_EQ(combo.items, (QStringList{"Estante uno;U1", "Estante dos;U2"}));
    EXPECT_TRUE(combo.habilitado);
}

// Works through the quantities that will move stock later: customer orders, purchases, production
// and consumption, and last the value of a customer's open orders. Each block adds its own rows
// for the article P1, so the order of the steps matters.
TEST_P(Stock, PendingOrdersPurchasesAndProduction)
{
    // Placeholders %5 and %6 are used twice, so the ordered and delivered quantities also go to
    // the first size, which is what t[1] is checked against.
    const QString pd = QStringLiteral(
        "INSERT INTO PDITEMS (ARTICULO,TIPO,CLIENTE,NROPED,DEPSALIDA,BULTPED,BULTREM,CANTPED,CANTREM,CANTPEDT00,CANTREMT00,"
        "CUMPLIDO,USRANULACION,FECRECEP) VALUES ('P1','P','C1','%1','%2',%3,%4,%5,%6,%5,%6,%7,%8,%9)");
    // Leaves 10 - 4 = 6 pending. These first three orders are open under different markings: NULL,
    // empty and 'N' in CUMPLIDO, and NULL or empty in USRANULACION, count alike.
    ASSERT_TRUE(Sql(pd.arg("1", "01", "2", "0", "10", "4", "NULL", "NULL", F(Dia(2024, 3, 1)))));
    ASSERT_TRUE(Sql(pd.arg("2", "03", "1", "0", "5", "0", "''", "''", F(Dia(2024, 4, 1)))));
    ASSERT_TRUE(Sql(pd.arg("3", "02", "1", "0", "7", "0", "'N'", "NULL", "NULL")));
    ASSERT_TRUE(Sql(pd.arg("4", "01", "1", "0", "100", "0", "'S'", "NULL", "NULL")));       // fulfilled
    ASSERT_TRUE(Sql(pd.arg("5", "01", "1", "0", "100", "0", "'N'", "'ANUL'", "NULL")));     // annulled
    ASSERT_TRUE(Sql(pd.arg("6", "01", "0", "0", "50", "0", "'N'", "NULL", "NULL")));        // packages 0/0
    ASSERT_TRUE(Sql(pd.arg("7", "01", "3", "1", "2", "9", "'N'", "NULL", "NULL")));         // more delivered
    double b = -1, c = -1;
    Talles t{};
    // Order 7 counts with its sign: 2 - 9 = -7, which lowers what the other orders leave pending.
    // Order 6 adds nothing, as it has no packages pending.
    CantidadPendientePedidos("P1", "01  03", 0, b, c, t);
    EXPECT_EQ(c, 4);   // 6 + 5 - 7 over-delivered
    EXPECT_EQ(b, 0);
    CantidadPendientePedidos("P1", "0103", 0, b, c, t);
    EXPECT_EQ(c, 4);
    CantidadPendientePedidos("P1", "", 0, b, c, t);
    EXPECT_EQ(c, 11);
    // A date keeps the orders due by that day and drops those without one: order 1 is due on 1
    // March and gives 6, while order 7 has no date, or the result would be 6 - 7 = -1.
    CantidadPendientePedidos("P1", "01", Dia(2024, 3, 15), b, c, t);
    EXPECT_EQ(c, 6);
    EXPECT_EQ(t[1], 6);
    ASSERT_TRUE(Sql("DELETE FROM PDITEMS WHERE NROPED='7'"));
    CantidadPendientePedidos("P1", "", 0, b, c, t);
    // Without the over-delivered order the sum is 6 + 5 + 7 = 18.
    EXPECT_EQ(c, 18);

    ASSERT_TRUE(Sql("INSERT INTO OCITEMS (ARTICULO,DEPENTRADA,BULTPED,BULTREC,CANTPED,CANTREC,CUMPLIDO) VALUES "
                    "('P1','01',0,0,9,0,'N'),('P1','01',1,0,4,1,'N'),('P1','02',1,0,4,0,'S')"));
    // Just the second row counts, 4 - 1 = 3: the first has packages 0/0, like order 6 above, and
    // the third is fulfilled and in another deposit.
    CantidadPendienteCompras("P1", "01", 0, b, c, t);
    EXPECT_EQ(c, 3);
    // Item '0000' is what the order produces and other items are what it consumes. The first row
    // leaves 10 - 2 = 8 to come, the second is closed, the third is fully used, and the fourth is
    // a component of 3 for the consumption check.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ORDPROD (ARTICULO,ITEM,DEPOSITO,APRODUCIR,UTILIZADO,AUTILT1,UTILIT1,FECCIERRE,FECTERMIN)"
                                   " VALUES ('P1','0000','01',10,2,10,2,NULL,%1),('P1','0000','01',10,0,0,0,%1,NULL),"
                                   "('P1','0000','01',5,5,0,0,NULL,NULL),('P1','0001','01',3,0,0,0,NULL,NULL)")
                        .arg(F(Dia(2024, 5, 1)))));
    CantidadPendienteProduccion("P1", "01", 0, c, t);
    EXPECT_EQ(c, 8);
    EXPECT_EQ(t[1], 8);
    // The open order is due to end on 1 May, after the limit, so nothing is expected by 1 April.
    CantidadPendienteProduccion("P1", "01", Dia(2024, 4, 1), c, t);
    EXPECT_EQ(c, 0);
    CantidadPendienteConsumo("P1", "01", c, t);
    EXPECT_EQ(c, 3);
    // Goods to come join purchases and production, 3 + 8 = 11. The size figure stays at 8 because
    // the purchase rows carry no sizes.
    CantidadAIngresar("P1", "01", 0, b, c, t);
    EXPECT_EQ(c, 11);
    EXPECT_EQ(t[1], 8);

    // the value of a customer's open orders: a frozen rate of 0 counts as 1
    Articulo("P1");
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI201L1','%1')")
                        .arg(Funcion({{1, "Lista uno"}, {17, "L"}, {19, "S"}}))));
    ASSERT_TRUE(Sql("INSERT INTO PDCABEZA (TIPO,CLIENTE,NROPED,ACTUALIZA,BONIFICA1,BONIFICA2,CONGELA,CONGELACOT,COTIZACION,MONEDAINGR)"
                    " VALUES ('R','C1','N1',0,0,0,'S','S',0,'E'),('R','991','N1',0,0,0,'S','S',0,'L')"));
    ASSERT_TRUE(Sql("INSERT INTO PDITEMS (ARTICULO,TIPO,CLIENTE,NROPED,CANTPED,CANTFAC,PRECIO,DESCUENTO,LISTA,CUMPLIDO) VALUES "
                    "('P1','R','C1','N1',3,1,10,0,'L1','N'),('P1','R','991','N1',3,1,10,0,'L1','N')"));
    // Values what is ordered but not invoiced: (3 - 1) x 10 = 20, with the frozen rate of 0 taken
    // as 1 and the 5 passed in having no effect.
    EXPECT_EQ(ValorizaPedidosCliente("C1", 0, "", 5), 20);
    // Customer 991 has the same open line, yet this function values it at 0, while
    // ValorizaPedidosPendientes gives 20 for it.
    EXPECT_EQ(ValorizaPedidosCliente("991", 0, "", 5), 0);
    EXPECT_EQ(ValorizaPedidosPendientes("R", "991", 5), 20);
    EXPECT_EQ(ValorizaPedidosCliente("C1", -1, "", 5), 0);
    EXPECT_EQ(ValorizaPedidosCliente("C1", 0, "N", 5), 0);
}

// Goes through the levels of the control, "N" for none, "C" for zero and "M" for the minimum, and
// the answer modes: "X" tells and goes on, "S" refuses, "N" asks.
TEST_P(Stock, StockControlLevelsAndAnswers)
{
    Existencia("K1", "01", 10);
    ASSERT_TRUE(Sql("INSERT INTO DEPOSITOS (ARTICULO,DEPOSITO,STKMINIMO) VALUES ('K1','01',4)"));
    ClsArticulo k1 = Art("K1");
    // mode "N" without flags: nothing is read
    EXPECT_TRUE(ControlaStock("F", k1, "01", "", "", "", 0, 1000, "", "N", "", "S", ""));
    EXPECT_TRUE(ui().cajas.empty());
    // 10 in stock, minimum 4, a line of 7: one below the minimum
    EXPECT_TRUE(ControlaStock("F", k1, "01", "", "", "", 0, 7, "", "M", "", "X", "FC"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Stock"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Excede el Stock por debajo del Mínimo para el:\r\n\r\nArtículo: K1\r\n"
                                                  "Depósito: 01\r\n\r\nCantidad Excedida: 1"));
    EXPECT_FALSE(ControlaStock("F", k1, "01", "", "", "", 0, 7, "", "M", "", "S", "FC"));
    // The answer must be queued before the call, because the box is answered while the control
    // runs.
    ui().respuestas = {Interfaz::vbNo};
    EXPECT_FALSE(ControlaStock("F", k1, "01", "", "", "", 0, 7, "", "M", "", "N", "FC"));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("\r\n\r\nDesea Continuar ?")));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2);
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_TRUE(ControlaStock("F", k1, "01", "", "", "", 0, 7, "", "M", "", "N", "FC"));
    ui().cajas.clear();
    // Same line at level "C": 10 - 7 = 3 is under the minimum but not under zero, so no box may
    // appear. The boxes were cleared just before for that reason.
    EXPECT_TRUE(ControlaStock("F", k1, "01", "", "", "", 0, 7, "", "C", "", "S", "FC"));
    EXPECT_TRUE(ui().cajas.empty());
    // below zero with the first flag: refused whatever the answer mode
    Existencia("K2", "01", 5);
    ClsArticulo k2 = Art("K2");
    EXPECT_FALSE(ControlaStock("F", k2, "01", "", "", "", 0, 8, "S", "C", "", "X", ""));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Excede el Stock por debajo de Cero para el:\r\n\r\nArtículo: K2\r\n"
                                                  "Depósito: 01\r\n\r\nCantidad Excedida: 3"));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
    // the company level, unless the control stops at the deposit
    ClsArticulo minimoAlto = Art("K1", 100);
    EXPECT_FALSE(ControlaStock("F", minimoAlto, "01", "", "", "", 0, 1, "", "M", "", "S", ""));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Excede el Stock por debajo del Mínimo para el:\r\n\r\nArtículo: K1\r\n\r\n"
                                                  "Cantidad Excedida: 91"));
    ParametrosEmpresa.ControlaStockMinimo = "S";
    EXPECT_TRUE(ControlaStock("F", minimoAlto, "01", "", "", "", 0, 1, "", "M", "", "S", ""));
    ParametrosEmpresa.ControlaStockMinimo = " ";
    // an article that keeps no stock passes
    ClsArticulo servicio = Art("SV");
    servicio.Inventario("N");
    EXPECT_TRUE(ControlaStock("F", servicio, "01", "", "", "", 0, 5, "S", "C", "", "S", ""));
}

// Going on past the stock control after a Yes is told to the ones who watch
// the action: sales (4010109) and purchases (4050121); a No tells nobody.
TEST_P(Stock, StockControlNotifiesAfterAYes)
{
    RutinasGenerales::UsuarioActual.Codigo.clear();
    Notificaciones({"4010109", "4050121"});
    Existencia("K1", "01", 10);
    ASSERT_TRUE(Sql("INSERT INTO DEPOSITOS (ARTICULO,DEPOSITO,STKMINIMO) VALUES ('K1','01',4)"));
    ClsArticulo k1 = Art("K1");
    // Every line leaves 10 - 7 = 3 against a minimum of 4, so the question comes up each time and
    // only the answer and the voucher type vary. Types "F" and "R" go to the sales action and "P"
    // to the purchase one.
    const struct { const char* tipo; int respuesta; bool sigue; const char* accion; int avisos; } casos[] = {
        {"F", Interfaz::vbNo, false, "4010109", 0}, {"F", Interfaz::vbYes, true, "4010109", 1},
        {"P", Interfaz::vbNo, false, "4050121", 0}, {"P", Interfaz::vbYes, true, "4050121", 1},
        {"R", Interfaz::vbYes, true, "4010109", 1},
    };
    for (const auto& c : casos) {
        ui().respuestas = {c.respuesta};
        EXPECT_EQ(ControlaStock(c.tipo, k1, "01", "", "", "", 0, 7, "", "M", "", "N", "FC"), c.sigue) << c.tipo;
        // The last case expects one notice although the second already raised one for 4010109, so
        // the count has to be that of the current answer alone.
        const QStringList avisos = Avisos(QLatin1String(c.accion));
        ASSERT_EQ(avisos.size(), c.avisos) << c.tipo << c.respuesta;
        // The guard is needed because last() must not be called on an empty list, which is what a
        // No leaves.
        if (c.avisos) { EXPECT_EQ(avisos.last(), QStringLiteral("Artículo: K1\r\nCantidad Excedida: 1")) << c.tipo; }
    }
}

// Checks what the control adds to or takes from the stock on hand: purchases to come, customer
// orders still to deliver, and the lines already in the same voucher.
TEST_P(Stock, StockControlCountsOrdersGoodsToComeAndVoucherLines)
{
    Existencia("K3", "01", 2);
    ASSERT_TRUE(Sql("INSERT INTO OCITEMS (ARTICULO,DEPENTRADA,BULTPED,BULTREC,CANTPED,CANTREC,CUMPLIDO) VALUES ('K3','01',1,0,10,0,'N')"));
    ClsArticulo k3 = Art("K3");
    // 2 on hand plus 10 to come covers the 5; without the goods to come it would be 2 - 5 = -3, as
    // in the two refusals that follow.
    EXPECT_TRUE(ControlaStock("P", k3, "01", "", "", "", 0, 5, "", "C", "", "S", ""));    // an order counts goods to come
    EXPECT_FALSE(ControlaStock("F", k3, "01", "", "", "", 0, 5, "", "C", "", "S", ""));   // an invoice does not
    EXPECT_FALSE(ControlaStock("P", k3, "01", "", "", "", 0, 5, "", "C", "S", "S", ""));  // nor an order with the second flag
    // customer orders still to deliver count against invoices only with the company flag
    ASSERT_TRUE(Sql("INSERT INTO PDITEMS (ARTICULO,TIPO,DEPSALIDA,BULTPED,BULTREM,CANTPED,CANTREM,CUMPLIDO) VALUES "
                    "('K3','P','01',1,0,2,0,'N')"));
    EXPECT_TRUE(ControlaStock("F", k3, "01", "", "", "", 0, 1, "", "C", "", "S", "FC"));
    ParametrosEmpresa.ControlaStockNegativo = "S";
    // With the flag the 2 pending for customers are taken off first: 2 - 2 - 1 = -1. The next call
    // passes on the same figures because its last argument is "FC".
    EXPECT_FALSE(ControlaStock("F", k3, "01", "", "", "", 0, 1, "", "C", "", "S", ""));
    EXPECT_TRUE(ControlaStock("F", k3, "01", "", "", "", 0, 1, "", "C", "", "S", "FC"));
    // Put back so that pending orders play no part in the K4 checks below.
    ParametrosEmpresa.ControlaStockNegativo = " ";

    // voucher lines already entered: at the deposit only those without a location
    Acumula(1, "K4", "01", "", 3);
    Acumula(2, "K4", "01", "U1", 4);
    Acumula(3, "K5", "01", "", 50);
    // "D" looks at one deposit and location, "A" at the article as a whole, 3 + 4 = 7. The K5
    // entry of 50 is there to show that other articles do not mix in.
    EXPECT_EQ(CantidadEnComprobante("D", "K4", "01", "", "", "", 0), 3);
    EXPECT_EQ(CantidadEnComprobante("D", "K4", "01", "", "", "U1", 0), 4);
    EXPECT_EQ(CantidadEnComprobante("A", "K4", "", "", "", "", 0), 7);
    EXPECT_EQ(CantidadEnComprobante("D", "K4", "01", "", "", "", 1), 0);   // its own entry is left out
    Existencia("K4", "01", 6);
    Existencia("K4", "01", 5, "", "", "U1");
    ClsArticulo k4 = Art("K4");
    // At U1 there are 5, less the 4 already entered, less 2 more: -1. With entry 2 left out as the
    // line's own, the next call sees 5 - 2 = 3 and passes.
    EXPECT_FALSE(ControlaStock("F", k4, "01", "", "", "U1", 0, 2, "", "C", "", "S", ""));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Excede el Stock por debajo de Cero para el:\r\n\r\nArtículo: K4\r\n"
                                                  "Depósito: 01\r\nUbicación: U1\r\n\r\nCantidad Excedida: 1"));
    EXPECT_TRUE(ControlaStock("F", k4, "01", "", "", "U1", 2, 2, "", "C", "", "S", ""));
    // 11 in the deposit, 3 + 4 already in the voucher, 5 more: the company level refuses
    EXPECT_FALSE(ControlaStock("F", k4, "01", "", "", "", 0, 5, "", "C", "", "S", ""));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Excede el Stock por debajo de Cero para el:\r\n\r\nArtículo: K4\r\n\r\n"
                                                  "Cantidad Excedida: 1"));
}

// Covers two separate rules: a kit is tested through its components, and a movement may not be
// dated on or before the closing date of the average cost.
TEST_P(Stock, KitComponentsAndAverageCostClosingDate)
{
    Articulo("C1", ",INVENTARIO,STKMINIMO", ",'S',0");
    Articulo("C2", ",INVENTARIO,STKMINIMO", ",'S',0");
    Articulo("C3", ",INVENTARIO", ",'N'");
    ASSERT_TRUE(Sql("INSERT INTO COMPOSIC (PRODUCTO,SECUENCIA,MATPRIMA,CANTIDAD) VALUES ('KIT1',1,'C1',2),('KIT1',2,'C2',1),"
                    "('KIT1',3,'NOEXISTE',1),('KIT1',4,'C3',5)"));
    Existencia("C1", "01", 10);
    Existencia("C2", "01", 3);
    ClsArticulo kit = Art("KIT1", 0, "S");
    // Three kits need 6 of C1 out of 10 and 3 of C2 out of 3, and reaching exactly zero is
    // allowed. The component without an article row and the one that keeps no stock do not stop
    // the kit, though neither has any stock.
    EXPECT_TRUE(ControlaStock("F", kit, "01", "", "", "", 0, 3, "", "C", "", "S", ""));
    Acumula(1, "C1", "01", "", 2);
    EXPECT_FALSE(ControlaStock("F", kit, "01", "", "", "", 0, 4, "", "C", "", "S", ""));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Excede el Stock por debajo de Cero para el:\r\n\r\nArtículo: C1\r\n"
                                                  "Depósito: 01\r\n\r\nCantidad Excedida: 2"));
    // a kit in a stock movement is tested as itself
    EXPECT_FALSE(ControlaStock("M", kit, "01", "", "", "", 0, 1, "", "C", "", "S", ""));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Artículo: KIT1")));

    ClsArticulo a = Art("PP1");
    a.FECPPBATCH(Dia(2024, 3, 15));
    ui().cajas.clear();
    // The closing day itself is refused; the first date that passes is the day after.
    EXPECT_FALSE(ControlaFechaCierrePPP(a, Dia(2024, 3, 15)));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control Fecha de cierre del P.P.P."));
    EXPECT_TRUE(ControlaFechaCierrePPP(a, Dia(2024, 3, 16)));
    Linea("PP1", "01", Dia(2024, 3, 20), 1, 1, "0001");
    EXPECT_TRUE(ControlaFechaCierrePPP(a, Dia(2024, 3, 16)));
    ParametrosEmpresa.ControlaCierrePPP = "S";
    // In strict mode a date before an existing movement is refused as well: the one of 20 March
    // blocks the 16th. The same day is not earlier, so the 20th passes.
    EXPECT_FALSE(ControlaFechaCierrePPP(a, Dia(2024, 3, 16)));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control Estricto del P.P.P."));
    EXPECT_TRUE(ControlaFechaCierrePPP(a, Dia(2024, 3, 20)));
}

// The row holds 5 units in total and 3 in the second size, so a line can fit by total and fail by
// size.
TEST_P(Stock, DispatchLotAndLocationControlBySizeOrTotal)
{
    Existencia("N1", "01", 5, "D1", "L1", "", 0, 3);
    Plataforma::GrillaTallesSimple grilla;
    grilla.leyendas[2] = "M";
    // In the calls with "S" the sizes typed in the grid decide, so 50 against a total of 5 passes
    // while the grid is empty. Typing 5 in size M then fails by 5 - 3 = 2.
    EXPECT_TRUE(ControlaStockNegativo("F", "N1", "01", "D1", "L1", 0, "", 50, "S", "", grilla));   // no size typed
    grilla.valores[2] = "5";
    EXPECT_FALSE(ControlaStockNegativo("F", "N1", "01", "D1", "L1", 0, "", 5, "S", "", grilla));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Despacho/Partida/Ubicacion Excede el Stock por debajo de Cero en el talle M en: 2"));
    grilla.valores[2] = "3";
    EXPECT_TRUE(ControlaStockNegativo("M", "N1", "01", "D1", "L1", 0, "", 5, "S", "", grilla));
    ui().respuestas = {Interfaz::vbYes};
    // With "N" the total is compared, 5 - 8 = -3, and the user may accept it.
    EXPECT_TRUE(ControlaStockNegativo("R", "N1", "01", "D1", "L1", 0, "", 8, "N", "", grilla));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Despacho/Partida/Ubicacion Excede el Stock por debajo de Cero en: 3\r\n\r\n"
                                                  "Desea Continuar ?"));
    ui().respuestas = {Interfaz::vbYes};
    // The extra "S" turns the question into a refusal, so the Yes queued above does not help.
    EXPECT_FALSE(ControlaStockNegativo("R", "N1", "01", "D1", "L1", 0, "", 8, "N", "S", grilla));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
}

// Proposes a dispatch for a line: the earliest expiry first, then the earliest entry, provided
// that one dispatch holds the whole quantity. It then covers the typed dispatch, returns, and the
// last dispatch of an article.
TEST_P(Stock, DispatchProposalFirstToExpireThatHoldsTheLine)
{
    const QString d = QStringLiteral("INSERT INTO DESPACHO (ARTICULO,DESPACHO,PARTIDA,FECHAVTO,FECENTRADA) VALUES ('F1','%1','%2',%3,%4)");
    ASSERT_TRUE(Sql(d.arg("D1", "L1", F(Dia(2024, 5, 1)), F(Dia(2024, 1, 1)))));
    ASSERT_TRUE(Sql(d.arg("D2", "L2", F(Dia(2024, 6, 1)), F(Dia(2024, 1, 1)))));
    ASSERT_TRUE(Sql(d.arg("D3", "L3", F(Dia(2024, 6, 1)), F(Dia(2023, 12, 1)))));
    Existencia("F1", "01", 5, "D1", "L1");
    Existencia("F1", "01", 20, "D2", "L2");
    Existencia("F1", "01", 20, "D3", "L3");
    Existencia("F1", "01", 99, "D9", "L9");   // no dispatch row: never proposed
    // 4 fits in D1, which expires first. 8 does not, and D2 and D3 expire together, so D3 wins by
    // its earlier entry. 25 fits in none alone, although together they hold 45: a line is not
    // split, and the lot keeps the text it had.
    struct Caso {
        double cantidad;
        const char* despacho;
        const char* partida;
    } casos[] = {{4, "D1", "L1"}, {8, "D3", "L3"}, {25, "", "ANTES"}};
    for (const Caso& c : casos) {
        Plataforma::EntradaTextoSimple desp, part(QStringLiteral("ANTES"));
        AsignaDespachoFIFO("F1", desp, part, "01", "", c.cantidad, "S", "", "", 0, "");
        EXPECT_EQ(desp.Texto(), QLatin1String(c.despacho)) << c.cantidad;
        EXPECT_EQ(part.Texto(), QLatin1String(c.partida)) << c.cantidad;
    }
    // A dispatch already typed is respected: its lot is filled in, although D3 would come first by
    // entry date.
    Plataforma::EntradaTextoSimple tipeado(QStringLiteral("D2")), lote;
    AsignaDespachoFIFO("F1", tipeado, lote, "01", "", 8, "S", "", "", 0, "");
    EXPECT_EQ(lote.Texto(), QStringLiteral("L2"));
    // a return takes the dispatch of the line it refers to
    Linea("F1", "01", Dia(2024, 3, 1), -1, 3, "0001", "D2", "L2");
    Plataforma::EntradaTextoSimple rd, rp;
    AsignaDespachoFIFO("F1", rd, rp, "01", "", 3, "E", "0000100000001", "MV", Dia(2024, 3, 1), "X");
    EXPECT_EQ(rd.Texto(), QStringLiteral("D2"));
    EXPECT_EQ(rp.Texto(), QStringLiteral("L2"));
    // The voucher referred to does not exist, so both fields are emptied. This differs from an
    // issue without enough stock, where the previous text stays.
    Plataforma::EntradaTextoSimple xd(QStringLiteral("ZZ")), xp(QStringLiteral("ZZ"));
    AsignaDespachoFIFO("F1", xd, xp, "01", "", 3, "E", "0000100000009", "MV", Dia(2024, 3, 1), "X");
    EXPECT_TRUE(xd.Texto().isEmpty() && xp.Texto().isEmpty());
    // the last dispatch skips the empty marker
    const QString ceros(16, QLatin1Char('0'));
    // The marker row entered later than D7, so ordering by entry date alone would pick it.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO DESPACHO (ARTICULO,DESPACHO,PARTIDA,FECENTRADA) VALUES ('F2','%1','%1',%2),"
                                   "('F2','D7','L7',%3)")
                        .arg(ceros, F(Dia(2024, 3, 1)), F(Dia(2024, 2, 1)))));
    QString ud, up;
    UltimoDespachoArticulo("F2", ud, up);
    EXPECT_EQ(ud, QStringLiteral("D7"));
    EXPECT_EQ(up, QStringLiteral("L7"));
    // When the caller already holds the marker it is kept and not replaced by D7. An article
    // without dispatches, in the next call, clears both texts even so.
    ud = ceros;
    up.clear();
    UltimoDespachoArticulo("F2", ud, up);
    EXPECT_EQ(ud, ceros);
    UltimoDespachoArticulo("F9", ud, up);
    EXPECT_TRUE(ud.isEmpty() && up.isEmpty());
}

// Dispatches that expire and entered on the same day go by dispatch, then
// lot, whatever order the rows were written in.
TEST_P(Stock, DispatchProposalTiesGoByDispatchAndLot)
{
    const QString d = QStringLiteral("INSERT INTO DESPACHO (ARTICULO,DESPACHO,PARTIDA,FECHAVTO,FECENTRADA) VALUES ('G1','%1','%2',%3,%4)");
    // The rows are written out of order on purpose. Sorted they are DA/L1 with 3, DA/L2 with 10,
    // DB/L1 with 10 and DC/L0 with 30.
    const struct { const char* despacho; const char* partida; double unidades; } filas[] = {
        {"DB", "L1", 10}, {"DA", "L2", 10}, {"DA", "L1", 3}, {"DC", "L0", 30}};
    for (const auto& f : filas) {
        ASSERT_TRUE(Sql(d.arg(QLatin1String(f.despacho), QLatin1String(f.partida), F(Dia(2024, 6, 1)), F(Dia(2024, 1, 1)))));
        Existencia("G1", "01", f.unidades, QLatin1String(f.despacho), QLatin1String(f.partida));
    }
    // A quantity equal to the stock still fits, so 3 stays in DA/L1 and 10 in DA/L2. 4 moves on to
    // the second lot of DA, 11 skips DB as well and lands on DC, and 31 finds none.
    const struct { double cantidad; const char* despacho; const char* partida; } casos[] = {
        {2, "DA", "L1"}, {3, "DA", "L1"}, {4, "DA", "L2"}, {10, "DA", "L2"}, {11, "DC", "L0"}, {31, "", "ANTES"}};
    for (const auto& c : casos) {
        Plataforma::EntradaTextoSimple desp, part(QStringLiteral("ANTES"));
        AsignaDespachoFIFO("G1", desp, part, "01", "", c.cantidad, "S", "", "", 0, "");
        EXPECT_EQ(desp.Texto(), QLatin1String(c.despacho)) << c.cantidad;
        EXPECT_EQ(part.Texto(), QLatin1String(c.partida)) << c.cantidad;
    }
}

// Creates the whole set of tests for each engine that Motores() gives, with NombreMotor supplying
// the name that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Motores, Stock, Motores(), NombreMotor);
