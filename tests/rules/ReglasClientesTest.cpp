// The customer side of the voucher rules on the management database: the
// withholdings of customer vouchers through their record, the credit and
// overdue-invoice controls with the customer's name from its record, the
// balances, occasional customers, applied numbers, customers that compute no
// perceptions and the installation aliquots keyed by the article's tax code.
#include "support/BaseLote.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasTablasParametros.h"
#include "data/TablasTrabajo.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "records/articles/ClsArticulo.h"
#include "rules/RutinasZebrioCredito.h"
#include "rules/RutinasZebrioNumeros.h"
#include "rules/RutinasZebrioPercepciones.h"
#include "rules/RutinasZebrioRetenciones.h"

#include <QDate>

using namespace PruebasLote;
using namespace RutinasZebrio;
using Types::ParametrosEmpresa;

namespace {

// Gives dates as the double day number that the rule functions under test take for voucher dates.
double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }

// Fixture for the customer rules, run once per database engine. The rules read process-wide
// globals (company parameters, current user, password form hook), so SetUp fixes the ones the
// expected texts depend on and TearDown puts back those that would leak into another test.
class Clientes : public LoteParam {
protected:
    void SetUp() override
    {
        LoteParam::SetUp();
        // the notifications skip the current user: another test may have left it as ANA
        RutinasGenerales::UsuarioActual.Codigo.clear();
        // Both names are padded to ten characters. The messages expected below show "$: 140.00"
        // and "U$S: 1.50", so the rules have to trim them before composing the text.
        ParametrosEmpresa.MonedaLocal = QStringLiteral("$         ");
        ParametrosEmpresa.MonedaExtranjera = QStringLiteral("U$S       ");
    }
    void TearDown() override
    {
        // Some tests install a lambda that captures their local variables by reference. Those
        // locals are gone once the test body returns, so the hook has to be dropped before another
        // test can call it.
        RutinasGenerales::MuestraFormularioClave = nullptr;
        RutinasGenerales::SeguridadActiva = false;
        ConstantesInicio::TablaOpciones.clear();
        LoteParam::TearDown();
    }
    // Due dates as the program writes them (midnight), "yyyy-MM-dd".
    void Movimiento(const QString& cliente, const QString& cabeza, const QString& vence, const QString& moneda, double saldoML,
                    double saldoME)
    {
        // The first arg() fills %1 to %5 in one pass, and the two balances then take %6 and %7. %2
        // is used twice, so voucher 0000100000001 gets the printed number A00010000100000001.
        // APLICADO holds the blank marker, which makes the row a head row and not an application
        // to another voucher. A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLI (CLIENTE,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,NROREAL,FECVENC,MONEDAORIG,"
                                       "SALDOML,SALDOME) VALUES ('%1','%2','FCA','%3','FCA','A0001%2','%4 00:00:00','%5',%6,%7)")
                            .arg(cliente, cabeza, RutinasGenerales::AplicadoVacio, vence, moneda)
                            .arg(saldoML)
                            .arg(saldoME)));
    }
};

// Builds a grid from literal rows. The sizes are counts, while TablaTexto takes upper bounds, so
// Grilla(5, 13) has rows 0 to 4 and columns 0 to 12. Rows that are not given stay empty, but a
// given row must not be wider than the column count.
TablaTexto Grilla(int filas, int columnas, std::initializer_list<QStringList> valores)
{
    TablaTexto g(filas - 1, columnas - 1);
    int f = 0;
    for (const auto& fila : valores) {
        for (int c = 0; c < fila.size(); ++c) g(f, c) = fila[c];
        ++f;
    }
    return g;
}

} // namespace

TEST_P(Clientes, WithholdingsOfACustomerVoucherAreReplacedWhole)
{
    // Columns as the save reads them: 0 description, 2 certificate, 3 regime, 4 base, 5 amount, 7
    // kind, 8 jurisdiction, 10 to 12 the related voucher. Column 6 is the foreign amount and 9 the
    // date, both filled by the load. The fifth row is left empty on purpose.
    TablaTexto g = Grilla(5, 13, {{"Ingresos Brutos", "", "C-1", "R1", "1000", "30", "", "B", "BA", "", "X1", "0000100000001", "FCA"},
                                  {"Ingresos Brutos", "", "C-2", "R1", "1000", "0", "", "B", "CF", "", "", "", ""},
                                  {"Ganancias", "", "C-3", "R2", "210", "21.5", "", "G", "CF", "", "", "", ""},
                                  {"", "", "C-4", "R2", "210", "5", "", "", "CF", "", "", "", ""}});
    ASSERT_TRUE(GrabaRetencionesCliente("C01", "0000100000009", "RCA", g, Dia(2026, 4, 2), "OP-7"));
    // no description nor kind, or amount 0: not saved
    EXPECT_EQ(Filas("SELECT TIPO,JURISDICCION,CARTA,REGIMEN,BASECALCULO,IMPRETEN,NROOP,COMPROBANTE,CABEZA,CODCABEZA"
                    " FROM CTACLIRETEN ORDER BY TIPO"),
              (QStringList{"B|BA|C-1|R1|1000|30|OP-7|X1|0000100000001|FCA", "G|CF|C-3|R2|210|21.5|OP-7|NULL|NULL|NULL"}));
    TablaTexto l(4, 12);
    QString nroOp;
    double fecha = 0;
    // The fourth argument is the exchange rate used for column 6: 30 / 10 gives "3" and 21.5 / 10
    // gives "2.15". Descriptions and jurisdiction names come back from the stored codes; column 1
    // was blank in the grid that was saved.
    CargaRetencionesCliente("C01", "0000100000009", "RCA", 10, l, nroOp, fecha);
    EXPECT_EQ(l(0, 0), QStringLiteral("Ingresos Brutos"));
    EXPECT_EQ(l(0, 1), QStringLiteral("BUENOS AIRES"));
    EXPECT_EQ(l(0, 5), QStringLiteral("30"));
    EXPECT_EQ(l(0, 6), QStringLiteral("3"));
    EXPECT_EQ(l(0, 9), QStringLiteral("02/04/2026"));
    EXPECT_EQ(l(0, 11), QStringLiteral("0000100000001"));
    EXPECT_EQ(l(1, 0), QStringLiteral("Ganancias"));
    EXPECT_EQ(l(1, 1), QStringLiteral("CABA"));
    EXPECT_EQ(l(1, 6), QStringLiteral("2.15"));
    // Two rows were stored, so the third row of the grid has to stay blank.
    EXPECT_TRUE(l(2, 0).isEmpty());
    EXPECT_EQ(nroOp, QStringLiteral("OP-7"));
    EXPECT_EQ(fecha, Dia(2026, 4, 2));
    // Adds up the kind "B" row of the loaded grid and leaves out the 21.5 of kind "G".
    EXPECT_EQ(SumaRetencionesPorTipo(l, "B", ""), 30);
    // a rate of 0 leaves the foreign column as it was
    l(0, 6) = QStringLiteral("previo");
    CargaRetencionesCliente("C01", "0000100000009", "RCA", 0, l, nroOp, fecha);
    EXPECT_EQ(l(0, 6), QStringLiteral("previo"));
    // another voucher of the customer keeps its rows
    ASSERT_TRUE(GrabaRetencionesCliente("C01", "0000100000010", "RCA", g, Dia(2026, 4, 3), "OP-8"));
    // Paraguay: each row its own date
    ParametrosEmpresa.Pais = QStringLiteral("P");
    g(0, 9) = QStringLiteral("15/03/2026");
    ASSERT_TRUE(GrabaRetencionesCliente("C01", "0000100000009", "RCA", g, Dia(2026, 4, 2), "OP-7"));
    ParametrosEmpresa.Pais = QStringLiteral(" ");
    CargaRetencionesCliente("C01", "0000100000009", "RCA", 10, l, nroOp, fecha);
    EXPECT_EQ(l(0, 9), QStringLiteral("15/03/2026"));
    // The second stored row had no date of its own. It stays without one and does not fall back on
    // the voucher date 02/04/2026.
    EXPECT_TRUE(l(1, 9).isEmpty());
    // the first failed insert answers False with the record's box
    g(2, 2) = QStringLiteral("C-X");
    // Makes the insert of the row with certificate C-X fail. That is the second row to be saved,
    // so the function has to report a failure that comes after a successful insert.
    ASSERT_TRUE(Falla("CTACLIRETEN", "CARTA", "C-X"));
    ui().cajas.clear();
    EXPECT_FALSE(GrabaRetencionesCliente("C01", "0000100000009", "RCA", g, Dia(2026, 4, 2), "OP-7"));
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Insertando Retenciones Clientes"));
    // an empty grid takes every row of the voucher away, and only of that voucher
    ASSERT_TRUE(GrabaRetencionesCliente("C01", "0000100000009", "RCA", TablaTexto(4, 12), 0, {}));
    EXPECT_EQ(Filas("SELECT DISTINCT NROINTERNO FROM CTACLIRETEN"), (QStringList{"0000100000010"}));
}

// Loading a voucher's withholdings drops no row silently, leaves no row of
// the voucher shown before, and what it loaded is saved back whole.
TEST_P(Clientes, WithholdingsLoadWholeAndSaveBackWhole)
{
    // Three kinds, so each row can be told apart by TIPO when the table is read back at the end.
    TablaTexto g = Grilla(4, 13, {{"Ingresos Brutos", "", "C-1", "R1", "1000", "30", "", "B", "BA", "", "", "", ""},
                                  {"Ganancias", "", "C-2", "R2", "210", "21.5", "", "G", "CF", "", "", "", ""},
                                  {"I.V.A.", "", "C-3", "R3", "100", "2", "", "I", "CF", "", "", "", ""}});
    ASSERT_TRUE(GrabaRetencionesCliente("C01", "0000100000009", "RCA", g, Dia(2026, 4, 2), "OP-7"));
    // Fixes the starting point: with three stored rows, the refusals below are due to the size of
    // the grid and not to an empty result.
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM CTACLIRETEN").toInt(), 3);
    QString nroOp;
    double fecha = 0;
    // a grid smaller than the voucher: refused and emptied, not cut
    for (const auto& [filas, columnas] : {std::pair{2, 13}, std::pair{4, 12}}) {
        TablaTexto chica(filas - 1, columnas - 1);
        chica(0, 0) = QStringLiteral("previo");
        ui().cajas.clear();
        EXPECT_FALSE(CargaRetencionesCliente("C01", "0000100000009", "RCA", 10, chica, nroOp, fecha)) << filas;
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Retenciones Clientes"));
        // Cell (0, 0) held old text and cell (1, 2) would have received C-2, so both being empty
        // shows that the grid was cleared and not partly filled.
        EXPECT_TRUE(chica(0, 0).isEmpty());
        EXPECT_TRUE(chica(1, 2).isEmpty());
    }
    // rows left from another voucher are cleared
    TablaTexto l(5, 12);
    l(3, 0) = QStringLiteral("Otro comprobante");
    l(3, 5) = QStringLiteral("99");
    l(5, 7) = QStringLiteral("B");
    ASSERT_TRUE(CargaRetencionesCliente("C01", "0000100000009", "RCA", 10, l, nroOp, fecha));
    for (int f = 3; f <= 5; ++f)
        for (int c = 0; c <= 12; ++c) EXPECT_TRUE(l(f, c).isEmpty()) << f << "," << c;
    // Paraguay has no description for kind "B": the row is still saved back
    ParametrosEmpresa.Pais = QStringLiteral("P");
    ASSERT_TRUE(CargaRetencionesCliente("C01", "0000100000009", "RCA", 10, l, nroOp, fecha));
    EXPECT_TRUE(l(0, 0).isEmpty());
    // The kind is what keeps this row alive. The save drops a row when description and kind are
    // both missing, so a load that blanked the kind too would lose the 30 on the next save.
    EXPECT_EQ(l(0, 7), QStringLiteral("B"));
    // Saves exactly what the load returned, including its date and order number, as a screen that
    // loads and stores without edits would do.
    ASSERT_TRUE(GrabaRetencionesCliente("C01", "0000100000009", "RCA", l, fecha, nroOp));
    ParametrosEmpresa.Pais = QStringLiteral(" ");
    EXPECT_EQ(Filas("SELECT TIPO,IMPRETEN FROM CTACLIRETEN ORDER BY TIPO"), (QStringList{"B|30", "G|21.5", "I|2"}));
}

// The save deletes the voucher's rows and writes the grid's: a caller that
// rolls its transaction back finds the rows it had before.
TEST_P(Clientes, CallersRollbackRestoresTheWithholdingsReplaced)
{
    TablaTexto g = Grilla(2, 13, {{"Ingresos Brutos", "", "C-1", "R1", "1000", "30", "", "B", "BA", "", "", "", ""},
                                  {"Ganancias", "", "C-2", "R2", "210", "21.5", "", "G", "CF", "", "", "", ""}});
    ASSERT_TRUE(GrabaRetencionesCliente("C01", "0000100000009", "RCA", g, Dia(2026, 4, 2), "OP-7"));
    const QStringList antes = Filas("SELECT TIPO,JURISDICCION,IMPRETEN,NROOP FROM CTACLIRETEN ORDER BY TIPO");
    // Without this check, two empty lists would compare equal at the end and the test would pass
    // with nothing restored.
    ASSERT_EQ(antes.size(), 2);
    // "B" begins the transaction and "R" below rolls it back. The save runs inside the caller's
    // transaction, so it must not commit on its own or the deleted rows could not come back.
    RutinasBaseDatos::Transaccion(ConstantesInicio::ConexionGestion, QStringLiteral("B"));
    TablaTexto otra = Grilla(1, 13, {{"I.V.A.", "", "C-9", "R9", "100", "5", "", "I", "CF", "", "", "", ""}});
    // The result is kept and asserted after the rollback; an ASSERT at this point would leave the
    // test with the transaction still open.
    const bool ok = GrabaRetencionesCliente("C01", "0000100000009", "RCA", otra, Dia(2026, 4, 3), "OP-8");
    RutinasBaseDatos::Transaccion(ConstantesInicio::ConexionGestion, QStringLiteral("R"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(Filas("SELECT TIPO,JURISDICCION,IMPRETEN,NROOP FROM CTACLIRETEN ORDER BY TIPO"), antes);
}

TEST_P(Clientes, OverdueInvoicesBalancesAndAppliedNumbers)
{
    ParametrosEmpresa.ControlaFacturasVencidas = QStringLiteral("S");
    // Notification codes differ by module: the checks below find the notice of module "F" under
    // 4010125 and that of module "P" under 4050119.
    Notificaciones({"4010125", "4050119"});
    ASSERT_TRUE(Sql("INSERT INTO CLIENTES (NUMERO,RAZONSOC) VALUES ('C01','Cliente Uno')"));
    // With the voucher dated 10 March and a rate of 20, the first two invoices are overdue: 100 +
    // 2 * 20 = 140. The other two cover the limits of the rule, a due date equal to the voucher
    // date and a balance of zero.
    Movimiento("C01", "0000100000001", "2026-03-01", "L", 100, 0);
    Movimiento("C01", "0000100000002", "2026-03-05", "E", 0, 2);
    Movimiento("C01", "0000100000003", "2026-03-10", "L", 50, 0);   // due on the voucher date: not overdue
    Movimiento("C01", "0000100000004", "2026-02-01", "L", 0, 0);    // paid
    const double fecha = Dia(2026, 3, 10);
    // Queues the answers that the simulated message boxes will return. The functions answer with
    // Visual Basic's codes, 6 for Yes and 7 for No, also when no box was shown and the caller may
    // go on.
    ui().respuestas = {Interfaz::vbNo};
    EXPECT_EQ(ControlaFacturasVencidas("C01", "FC", 20, fecha, "N", "F"), 7);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El Cliente tiene 2 Factura(s) Impaga(s) Vencida(s)\r\npor un Total de: $ 140.00"
                                                  "\r\n\r\nDesea Continuar ?"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Facturas Vencidas"));
    // The second button, No, is the default, so pressing Enter does not let the voucher through.
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2);
    EXPECT_TRUE(Avisos("4010125").isEmpty());
    // Yes: the notification names the customer from its record
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_EQ(ControlaFacturasVencidas("C01", "RE", 20, fecha, "N", "F"), 6);
    EXPECT_EQ(Avisos("4010125"),
              (QStringList{"Cliente: C01 Cliente Uno\r\nFactura(s) Vencida(s): 2\r\nTotal Vencido: 140.00"}));
    // a credit note, or a date on which nothing is overdue yet, never asks
    ui().cajas.clear();
    EXPECT_EQ(ControlaFacturasVencidas("C01", "NC", 20, fecha, "N", "F"), 6);
    // On 1 March the first invoice falls due that same day and the one of 1 February has no
    // balance, so nothing counts as overdue.
    EXPECT_EQ(ControlaFacturasVencidas("C01", "FC", 20, Dia(2026, 3, 1), "N", "F"), 6);
    EXPECT_TRUE(ui().cajas.empty());
    // approval by a superior, mode "FV"
    QString modoVisto;
    // Stands in for the password form. The form answers through globals: Encontrado tells whether
    // a superior approved and AuxiliarAlfa[0] carries the user code, padded here to show that the
    // notification trims it.
    RutinasGenerales::MuestraFormularioClave = [&](const QString& modo) {
        modoVisto = modo;
        RutinasGenerales::Encontrado = true;
        RutinasGenerales::AuxiliarAlfa[0] = QStringLiteral("JEFE  ");
    };
    ui().respuestas = {Interfaz::vbYes};
    // The "S" before the module asks for a superior's approval instead of the user's own
    // confirmation. A Yes to the box opens the form, and the form decides the result.
    EXPECT_EQ(ControlaFacturasVencidas("C01", "FO", 20, fecha, "S", "P"), 6);
    EXPECT_EQ(modoVisto, QStringLiteral("FV"));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("Desea que un superior apruebe el Comprobante ?")));
    EXPECT_EQ(Avisos("4050119"), (QStringList{"Cliente: C01 Cliente Uno\r\nFactura(s) Vencida(s): 2\r\nTotal Vencido: 140.00"
                                              "\r\nAprobó: JEFE"}));
    // The user answers Yes but the form finds nobody, so the result is 7. This hook leaves
    // AuxiliarAlfa[0] alone; clearing it is up to the control, so no caller takes an old code for
    // an approval.
    RutinasGenerales::MuestraFormularioClave = [](const QString&) { RutinasGenerales::Encontrado = false; };
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_EQ(ControlaFacturasVencidas("C01", "FO", 20, fecha, "S", "P"), 7);
    EXPECT_TRUE(RutinasGenerales::AuxiliarAlfa[0].isEmpty());
    // occasional customers stay out of the control and the balance
    Movimiento("990001", "0000100000001", "2026-01-01", "L", 100, 0);
    ui().cajas.clear();
    EXPECT_EQ(ControlaFacturasVencidas("990001", "FC", 1, fecha, "N", "F"), 6);
    EXPECT_TRUE(ui().cajas.empty());
    // -1 marks the outputs as untouched. An occasional customer, the "N" flag and a second
    // argument of -1 each make SaldoCliente return without writing them, so callers must
    // initialise these variables.
    double l = -1, e = -1, ref = fecha, vl = -1, ve = -1;
    SaldoCliente("990001", 1000, "S", l, e, ref, vl, ve);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(vl, -1);
    SaldoCliente("C01", 1000, "N", l, e, ref, vl, ve);
    EXPECT_EQ(l, -1);
    SaldoCliente("C01", -1, "S", l, e, ref, vl, ve);
    EXPECT_EQ(l, -1);
    // every movement counts, whatever its due date
    SaldoCliente("C01", 0, "S", l, e, ref, vl, ve);
    EXPECT_EQ(l, 150);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(vl, 0);
    EXPECT_EQ(ref, fecha);
    ref = 0;
    SaldoCliente("C01", 0, "S", l, e, ref, vl, ve);
    EXPECT_EQ(ref, Vb::Hoy());
    // due before today, not yet due
    Movimiento("C01", "0000100000005", QDate::currentDate().addDays(1).toString(Qt::ISODate), "L", 7, 0);
    SaldoClientePorVencimiento("C01", "V", l, e);
    EXPECT_EQ(l, 150);
    EXPECT_EQ(e, 2);
    SaldoClientePorVencimiento("C01", "N", l, e);
    EXPECT_EQ(l, 7);
    EXPECT_EQ(e, 0);
    SaldoClientePorVencimiento("C01", "", l, e);
    EXPECT_EQ(l, 157);
    // the printed number of the head row of the voucher applied to
    EXPECT_EQ(LeeNroRealAplicado("C01", "0000100000001", "FCA", "X", {}), QStringLiteral("A00010000100000001"));
    EXPECT_TRUE(LeeNroRealAplicado("C01", "0000100000001", "FCA", RutinasGenerales::AplicadoVacio, {}).isEmpty());
    EXPECT_TRUE(LeeNroRealAplicado("C01", "0000100000099", "FCA", "X", {}).isEmpty());
    EXPECT_TRUE(LeeNroRealAplicado("C01", "0000100000001", "NCA", "X", {}).isEmpty());
}

TEST_P(Clientes, CreditLimitControl)
{
    ASSERT_TRUE(Sql("INSERT INTO CLIENTES (NUMERO,RAZONSOC) VALUES ('C1','Cliente Prueba')"));
    // One code per group of modules: "F" and "M" notify under 4010105, "C" under 3040111 and "P"
    // under 4050117.
    Notificaciones({"4010105", "3040111", "4050117"});
    // Starts as false so that the first check proves the call itself sets it. It tells the caller
    // whether to go on checking credit on each item entered.
    bool sigue = false;
    // a negative limit never asks
    EXPECT_EQ(ControlaCredito("L", -1, 1e9, 0, 0, 0, 1, 1, "N", "C1", "F", sigue), 6);
    EXPECT_TRUE(sigue);
    EXPECT_TRUE(ui().cajas.empty());
    // within the limit
    EXPECT_EQ(ControlaCredito("L", 1000, 500, 0, 400, 0, 1, 100, "N", "C1", "F", sigue), 6);
    EXPECT_TRUE(ui().cajas.empty());
    // the purchase module's notification after a Yes, none after a No
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbYes};
    EXPECT_EQ(ControlaCredito("L", 0, 0, 0, 0, 0, 1, 12.5, "N", "C1", "P", sigue), 6);
    EXPECT_EQ(Avisos("4050117"), (QStringList{"Cliente: C1 Cliente Prueba\r\nImporte Excedido: 12.50"}));
    ui().respuestas = {Interfaz::vbNo};
    EXPECT_EQ(ControlaCredito("L", 0, 0, 0, 0, 0, 1, 3, "N", "C1", "P", sigue), 7);
    // Still the one notice from the Yes before; the refusal added none.
    EXPECT_EQ(Avisos("4050117").size(), 1);
    ui().cajas.clear();
    // limit 0, plain question, No
    ui().respuestas = {Interfaz::vbNo};
    EXPECT_EQ(ControlaCredito("L", 0, 0, 0, 0, 0, 1, 0.01, "N", "C1", "F", sigue), 7);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Excede el Crédito en $: 0.01\r\n\r\nDesea Continuar ?"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control del Crédito"));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2);
    EXPECT_TRUE(Avisos("4010105").isEmpty());
    // foreign voucher: counted at the rate, "Equivale a" shown; Yes, then stop checking
    ui().cajas.clear();
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbNo};
    // Everything is brought to local currency at the rate of 200: 100 + 1 * 200 + 5 * 200 = 1300,
    // which is 300 over the limit of 1000. The equivalent shown is 300 / 200 = 1.50.
    EXPECT_EQ(ControlaCredito("E", 1000, 100, 1, 0, 0, 200, 5, "N", "C1", "F", sigue), 6);
    EXPECT_EQ(ui().cajas.at(0).texto, QStringLiteral("Excede el Crédito en $: 300.00\r\n\r\nEquivale a U$S: 1.50\r\n\r\n"
                                                     "Desea Continuar ?"));
    EXPECT_EQ(ui().cajas.at(1).texto, QStringLiteral("Desea seguir controlando el crédito por cada ítem ingresado ?"));
    EXPECT_EQ(ui().cajas.at(1).estilo, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton1);
    // The second queued answer was No, which switches the item by item check off while the voucher
    // itself still goes on with 6.
    EXPECT_FALSE(sigue);
    EXPECT_EQ(Avisos("4010105"), (QStringList{"Cliente: C1 Cliente Prueba\r\nImporte Excedido: 300.00"}));
    // mode "C": committed amounts do not count
    ParametrosEmpresa.ControlaCreditoModo = QStringLiteral("C");
    ui().cajas.clear();
    EXPECT_EQ(ControlaCredito("L", 1000, 500, 0, 1e9, 1e9, 1, 100, "N", "C1", "F", sigue), 6);
    EXPECT_TRUE(ui().cajas.empty());
    // a superior's approval through the password form
    QString modoVisto, moduloVisto;
    RutinasGenerales::MuestraFormularioClave = [&](const QString& modo) {
        modoVisto = modo;
        // The control leaves the module in AuxiliarAlfa[1] before opening the form, so it is read
        // here, while the form is supposedly on screen.
        moduloVisto = RutinasGenerales::AuxiliarAlfa[1];
        RutinasGenerales::Encontrado = true;
        RutinasGenerales::AuxiliarAlfa[0] = QStringLiteral("JEFE  ");
    };
    ui().cajas.clear();
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbYes};
    // The voucher amount is 0 and the balance alone exceeds: 200 - 100 = 100. The second Yes turns
    // the item check back on after the No of the foreign case.
    EXPECT_EQ(ControlaCredito("L", 100, 200, 0, 0, 0, 1, 0, "S", "C1", "M", sigue), 6);
    EXPECT_EQ(modoVisto, QStringLiteral("CE"));
    EXPECT_EQ(moduloVisto, QStringLiteral("M"));
    EXPECT_TRUE(ui().cajas.at(0).texto.endsWith(QStringLiteral("Desea que un superior apruebe el Crédito ?")));
    EXPECT_TRUE(sigue);
    EXPECT_EQ(Avisos("4010105").value(1), QStringLiteral("Cliente: C1 Cliente Prueba\r\nAprobó: JEFE\r\nImporte Excedido: 100.00"));
    // not approved: 7 and the approving user cleared
    RutinasGenerales::MuestraFormularioClave = [&](const QString&) {
        RutinasGenerales::Encontrado = false;
        // Leaves text in the user slot although nobody approved. It must not survive as the name
        // of an approver.
        RutinasGenerales::AuxiliarAlfa[0] = QStringLiteral("CE");
    };
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_EQ(ControlaCredito("L", 100, 200, 0, 0, 0, 1, 0, "S", "C1", "C", sigue), 7);
    EXPECT_TRUE(RutinasGenerales::AuxiliarAlfa[0].isEmpty());
    EXPECT_TRUE(Avisos("3040111").isEmpty());
    // module "C": no further question after an approval; a customer without record has no name
    RutinasGenerales::MuestraFormularioClave = [&](const QString&) {
        RutinasGenerales::Encontrado = true;
        RutinasGenerales::AuxiliarAlfa[0] = QStringLiteral("OTRO");
    };
    ui().cajas.clear();
    ui().respuestas = {Interfaz::vbYes};
    // C9 has no CLIENTES row. The control still works and the notice goes out with an empty name,
    // which leaves the space after the code. One box in total shows that module "C" skips the item
    // question.
    EXPECT_EQ(ControlaCredito("L", 100, 200, 0, 0, 0, 1, 0, "S", "C9", "C", sigue), 6);
    EXPECT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(Avisos("3040111"), (QStringList{"Cliente: C9 \r\nAprobó: OTRO\r\nImporte Excedido: 100.00"}));
}

TEST_P(Clientes, ACustomerThatComputesNoPerceptions)
{
    // Funcion places each text at a character position: the name at 1 and the rate "3" at 31,
    // which the last check reads back in column 4 of the grid.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01) VALUES ('SI031BA','%1','Buenos Aires')")
                        .arg(Funcion({{1, "Buenos Aires"}, {31, "3"}}))));
    ASSERT_TRUE(Sql("INSERT INTO CLIENTES (NUMERO,RAZONSOC,CALCPIBPR) VALUES ('C09','Sin percepciones','N')"));
    // The customer does have a jurisdiction set up, so an empty grid can only come from CALCPIBPR
    // being "N".
    ASSERT_TRUE(Sql("INSERT INTO CLTESPERCEP (CLIENTE,ENTREGA,JURISDICCION,SITUACION) VALUES ('C09','1','BA','1')"));
    TablaTexto g;
    // Negative start values show that the totals are set to 0 even when no perception applies.
    double ml = -1, me = -1;
    CargaGrillaPercepciones("C", "C09", "X", "FCA", "1", g, 1, 1, ml, me);
    // The grid arrives without a size and is dimensioned to rows 0 to 5 even when nothing is
    // loaded, so callers can index it.
    EXPECT_EQ(g.UBoundFilas(), 5);
    EXPECT_TRUE(g(0, 0).isEmpty());
    EXPECT_EQ(ml, 0);
    EXPECT_EQ(me, 0);
    // a customer without record counts as "N", whatever its setup
    ASSERT_TRUE(Sql("INSERT INTO CLTESPERCEP (CLIENTE,ENTREGA,JURISDICCION,SITUACION) VALUES ('C99','1','BA','1')"));
    CargaGrillaPercepciones("C", "C99", "X", "FCA", "1", g, 1, 1, ml, me);
    EXPECT_TRUE(g(0, 0).isEmpty());
    // The counterpart of the first case: with the flag alone changed, the same setup now fills the
    // grid.
    ASSERT_TRUE(Sql("UPDATE CLIENTES SET CALCPIBPR='S' WHERE NUMERO='C09'"));
    CargaGrillaPercepciones("C", "C09", "X", "FCA", "1", g, 1, 1, ml, me);
    EXPECT_EQ(g(0, 0), QStringLiteral("BA"));
    EXPECT_EQ(g(0, 4), QStringLiteral("3"));
}

TEST_P(Clientes, InstallationAliquotsByTheArticleTaxCode)
{
    ASSERT_TRUE(Sql("INSERT INTO ARTICULO (NUMERO,DESCRIP,IMPUESTOS) VALUES ('ART1','Con impuesto','I21')"));
    ASSERT_TRUE(Sql("INSERT INTO ARTICULO (NUMERO,DESCRIP) VALUES ('ART2','Sin impuesto')"));
    // The key ends with K1, the last argument of the calls below, followed by ART1's tax code I21.
    // Its value 1.5 replaces the general rate of 3 for that article.
    RutinasQuimel::GrabaClaveTablas(QStringLiteral("SI901CBALK1I21"), QStringLiteral("1.5"));
    // BA stays; CF, at its minimum, is cancelled and the lines are recomputed
    const TablaTexto grilla = Grilla(6, 9, {{"BA", "Buenos Aires", "1", "0", "3", "30", "", "100", ""},
                                            {"CF", "CABA", "1", "1000", "3", "30", "", "100", ""}});
    // Column 1 holds the article. ART2 has no tax code and ART9 has no record; both have to fall
    // back on the general rate.
    const TablaTexto lineas = Grilla(3, 2, {{"1", "ART1"}, {"2", "ART2"}, {"3", "ART9"}});
    const std::vector<double> a = {1000, 1000, 1000}, cero = {0, 0, 0};
    struct Caso { const char* instalacion; std::vector<double> percepciones; };
    // With CF cancelled, a line keeps 3% of 1000 = 30 for BA, or 1.5% = 15 for ART1 under the two
    // installation codes that use the key. The blank installation ignores the key and leaves 30 on
    // every line.
    const Caso casos[] = {{"UKLA", {15, 30, 30}}, {"FAPO", {15, 30, 30}}, {"    ", {30, 30, 30}}};
    for (const auto& c : casos) {
        ParametrosEmpresa.CodigoInstalacion = QString::fromLatin1(c.instalacion);
        // Grid, totals and perceptions are changed in place by the call, so every installation
        // starts from fresh copies.
        TablaTexto g = grilla;
        std::vector<double> totales = {1060, 1060, 1060}, percepciones = {60, 60, 60};
        ClsArticulo articulo;
        AjustaPercepcionesMinimo("C", "L", 1, g, totales, percepciones, a, cero, cero, cero, lineas, articulo, "K1");
        EXPECT_EQ(g(1, 5), QStringLiteral("0")) << c.instalacion;
        EXPECT_EQ(percepciones, c.percepciones) << c.instalacion;
        // The line total follows its perception: 1000 + 15 = 1015 for the first two installations,
        // 1000 + 30 = 1030 for the blank one.
        EXPECT_EQ(totales[0], 1000 + c.percepciones[0]) << c.instalacion;
    }
    // the supplier side never reads the article
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("UKLA");
    TablaTexto g = grilla;
    std::vector<double> totales = {1060, 1060, 1060}, percepciones = {60, 60, 60};
    ClsArticulo articulo;
    // The same installation with "P" gives 30 for ART1 too. The article object staying blank
    // confirms that no record was read into it.
    AjustaPercepcionesMinimo("P", "L", 1, g, totales, percepciones, a, cero, cero, cero, lineas, articulo, "K1");
    EXPECT_EQ(percepciones, (std::vector<double>{30, 30, 30}));
    EXPECT_TRUE(articulo.Numero().isEmpty());
}

// Runs every test above once per engine that Motores() gives, with the engine's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Motores, Clientes, Motores(), NombreMotor);
