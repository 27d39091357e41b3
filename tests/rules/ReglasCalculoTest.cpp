// Rate balancing, perception computation, prices, legends, print fields and
// rounding: the routines that work on the caller's tables and amounts.
#include "support/Soporte.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "platform/ControlNumerico.h"
#include "records/articles/ClsArticulo.h"
#include "rules/RutinasZebrioControles.h"
#include "rules/RutinasZebrioImpresion.h"
#include "rules/RutinasZebrioLeyendas.h"
#include "rules/RutinasZebrioNumeros.h"
#include "rules/RutinasZebrioPercepciones.h"
#include "rules/RutinasZebrioPrecios.h"
#include "rules/RutinasZebrioRedondeo.h"
#include "rules/RutinasZebrioRetenciones.h"
#include "rules/RutinasZebrioTasas.h"

#include <cmath>

using namespace RutinasZebrio;
using Types::ParametrosEmpresa;

namespace {

// Fixture for the rule tests. The routines read their settings from globals, so a test may change
// those globals freely: SetUp rebuilds the company parameters, and TearDown clears the hooks
// before the next test runs.
class Reglas : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // Resetting the whole structure first matters because only a few fields are set below. A
        // rounding step or a module period given by one test would otherwise still be in force in
        // the next.
        ParametrosEmpresa = {};
        auto& p = ParametrosEmpresa;
        p.Pais = QStringLiteral(" ");
        p.DecimalesImporte = 2;
        p.MascaraImporte = QStringLiteral("###########,##0.00");
        p.MascaraImporte2 = QStringLiteral("##########,##0.00");
        p.MonedaLocal = QStringLiteral("$         ");
        p.MonedaExtranjera = QStringLiteral("U$S       ");
        // The separators are not part of ParametrosEmpresa, so the reset above does not touch
        // them. The footer test depends on this pair to get "1,234.75".
        RutinasGenerales::SeparadorDecimal = QStringLiteral(".");
        RutinasGenerales::SeparadorMiles = QStringLiteral(",");
    }
    void TearDown() override
    {
        ParametrosEmpresa = {};
        // The hooks are globals that outlive a test. The hand-over test installs a lambda that
        // captures its locals by reference, so a hook left in place would point at variables that
        // are gone.
        RutinasGenerales::MuestraFormularioClave = nullptr;
        MuestraClienteOcasional = nullptr;
        Soporte::PruebaConUi::TearDown();
    }
};

// Builds a table from literal rows. The sizes given are counts, while TablaTexto takes the highest
// index: Llena(6, 9, ...) makes rows 0 to 5 and columns 0 to 8. Rows may be shorter than the
// table, and the cells not listed keep their initial content. There is no bounds check here, so
// the values must fit the sizes.
TablaTexto Llena(int filas, int columnas, std::initializer_list<std::initializer_list<const char*>> valores)
{
    TablaTexto t(filas - 1, columnas - 1);
    int f = 0;
    for (const auto& fila : valores) {
        int c = 0;
        for (const char* v : fila) t(f, c++) = QString::fromUtf8(v);
        ++f;
    }
    return t;
}

// A rate grid of six rows. In these tests column 0 is the rate code, 1 the aliquot, 2 the taxed
// base, 3 the non-taxed amount, 4 the VAT and 6 the exempt amount.
TablaTexto Tasas(std::initializer_list<std::initializer_list<const char*>> valores) { return Llena(6, 8, valores); }

double N(const QString& s) { return s.toDouble(); }

} // namespace

TEST_F(Reglas, CuadraTasasPutsTheRemainderIntoTheLargestRow)
{
    using namespace Cuadre;
    struct Caso {
        const char* nombre;
        TablaTexto ml;
        // The order is total, taxed, non-taxed, exempt, VAT, which is not the column order of the
        // grid.
        ImportesCuadre importes;
        int fila, columna;
        double celda;
        double iva;   // VAT of row 0 after the balance
    };
    // The expected cell is the total less the other amounts. In "empate" 121.02 - 21 = 100.02
    // against bases of 50 + 50, so row 0 takes both cents and ends at 50.02. In "no gravado" 100 -
    // 50 exempt = 50, so 49.5 becomes 50. In "iva" the base already agrees and only the VAT cell
    // moves, from 20.99 to 21.
    const Caso casos[] = {
        // total 121.01 = 100.00 + 21.00: the base takes the cent
        {"base", Tasas({{"1", "21", "100", "0", "21"}}), {121.01, 100, 0, 0, 21}, 0, 2, 100.01, 21},
        // equal largest bases: the earlier row takes it
        {"empate", Tasas({{"1", "21", "50", "0", "10.5"}, {"2", "21", "50", "0", "10.5"}}), {121.02, 100, 0, 0, 21}, 0, 2, 50.02, 10.5},
        // the grids' VAT is brought to the voucher's VAT
        {"iva", Tasas({{"1", "21", "100", "0", "20.99"}}), {121, 100, 0, 0, 21}, 0, 2, 100, 21},
        // no taxed base, no non-taxed: exempt column
        {"exento", Tasas({{"1", "21", "", "", "", "", "99.99"}}), {100, 0, 0, 99.99, 0}, 0, 6, 100, 0},
        // no taxed base, non-taxed 50: non-taxed column
        {"no gravado", Tasas({{"1", "21", "", "49.5", "", "", "50"}}), {100, 0, 49.5, 50, 0}, 0, 3, 50, 0},
    };
    for (const auto& c : casos) {
        // CuadraTasas changes both grids and both sets of amounts in place, so it gets copies and
        // the case stays intact. Local and foreign start out equal and must end equal.
        TablaTexto ml = c.ml, me = c.ml;
        ImportesCuadre iml = c.importes, ime = c.importes;
        CuadraTasas(ml, me, iml, ime);
        EXPECT_DOUBLE_EQ(N(ml(c.fila, c.columna)), c.celda) << c.nombre;
        EXPECT_DOUBLE_EQ(N(me(c.fila, c.columna)), c.celda) << c.nombre;
        EXPECT_DOUBLE_EQ(N(ml(0, 4)), c.iva) << c.nombre;
    }
    // the amount handed in becomes the remainder of the total
    TablaTexto ml = Tasas({{"1", "21", "100", "0", "21"}}), me = ml;
    // 121.01 - 21 of VAT leaves 100.01, which replaces the 100 passed in. A caller that still
    // needs its original amount has to save it before the call.
    ImportesCuadre a{121.01, 100, 0, 0, 21}, b = a;
    CuadraTasas(ml, me, a, b);
    EXPECT_DOUBLE_EQ(a[Gravado], 100.01);
    // Brazil: only rounded
    ParametrosEmpresa.Pais = QStringLiteral("Z");
    // 100.004 rounds to 100. Balancing against the total of 121.01 would have given 100.01, so the
    // 100 expected below shows that no cent was moved.
    ml = Tasas({{"1", "21", "100.004", "0", "21"}});
    me = ml;
    a = {121.01, 100, 0, 0, 21};
    b = a;
    CuadraTasas(ml, me, a, b);
    EXPECT_EQ(ml(0, 2), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(a[Gravado], 100);
}

TEST_F(Reglas, AssignmentByRateAndByImpliedAliquot)
{
    // Two rates are loaded and the other rows stay free. The calls below accumulate on the same
    // two grids, so their order matters for the expected values.
    TablaTexto ml = Tasas({{"1", "21"}, {"2", "10.5"}}), me = ml;
    // The amounts start with taxed base, non-taxed and VAT. 10.6 on 100 implies 10.6 %, which is
    // close enough to 10.5 to land in row 1. The foreign amounts follow into the same row of the
    // other grid.
    AsignaImportesPorAlicuota(ml, me, {100, 0, 10.6, 0, 0}, {1, 0, 0.106, 0, 0});
    EXPECT_EQ(ml(1, 2), QStringLiteral("100"));
    EXPECT_EQ(me(1, 4), QStringLiteral("0.106"));
    // 27.5 on 100 implies 27.5 %, which fits neither 21 nor 10.5. The amounts go to the last row,
    // 5, which receives code 4 and the implied aliquot in both grids.
    AsignaImportesPorAlicuota(ml, me, {100, 0, 27.5, 0, 0}, {0, 0, 0, 0, 0});
    EXPECT_EQ(ml(5, 0), QStringLiteral("4"));
    EXPECT_EQ(ml(5, 1), QStringLiteral("27.5"));
    EXPECT_EQ(me(5, 0), QStringLiteral("4"));
    EXPECT_EQ(ml(5, 2), QStringLiteral("100"));
    // foreign amounts give the aliquot when the local base is 0
    AsignaImportesPorAlicuota(ml, me, {0, 0, 0, 0, 0}, {10, 0, 2.1, 0, 0});
    // 2.1 on 10 implies 21 %, so row 0 is chosen from the foreign side.
    EXPECT_EQ(me(0, 2), QStringLiteral("10"));
    // Here the row is found by its code in column 0, not by aliquot. The amounts are added to what
    // the row holds: 100 from the first call plus 1 gives 101. The fifth amount lands in column 6.
    AsignaImportesTasa(QStringLiteral("2"), ml, me, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0});
    EXPECT_EQ(ml(1, 2), QStringLiteral("101"));
    EXPECT_EQ(ml(1, 6), QStringLiteral("5"));
    AsignaImportesTasa(QStringLiteral("9"), ml, me, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0});   // no row: nothing
    // The key is looked up in column 0 and the value comes from column 1. A missing key gives 0,
    // which a caller cannot tell from a rate of 0 %.
    EXPECT_DOUBLE_EQ(ValorDeClave(QStringLiteral("2"), ml), 10.5);
    EXPECT_DOUBLE_EQ(ValorDeClave(QStringLiteral("7"), ml), 0);
    TablaTexto g = Tasas({{"1", "21", "30"}, {"2", "10.5", "80"}, {"3", "27", ""}});
    // The difference goes to the row with the largest value, here 80 in row 1. 80.004 rounds back
    // to 80, so less than half a cent leaves no trace.
    AjustaRedondeoMayor(g, 2, 2, 0.004);
    EXPECT_EQ(g(1, 2), QStringLiteral("80"));
    // 80 - 0.015 = 79.985, which rounds to 79.99. Rounding the difference to 0.02 first would have
    // given 79.98.
    AjustaRedondeoMayor(g, 2, 2, -0.015);
    EXPECT_EQ(g(1, 2), QStringLiteral("79.99"));
}

TEST_F(Reglas, AliquotControlAsksBeyondFiveUnitsOfTheLastDecimal)
{
    ControlGrillaTasas control;
    // Two headings carry outer blanks on purpose: the message expected below has "Neto Gravado"
    // and "IVA" without them.
    control.Titulos = {"Tasa", "Alic.", "Neto Gravado ", "No Gravado", " IVA "};
    // 21 % of 100 is 21, so 21.05 is off by exactly five cents and still passes without a
    // question, while 21.06 asks. With no decimals the unit is 1, so 215 against 210 passes in the
    // same way.
    EXPECT_TRUE(ControlaAlicuotasTasas(Tasas({{"1", "21", "100", "0", "21.05"}}), 2, control, QStringLiteral("Factura")));
    EXPECT_TRUE(ui().cajas.empty());
    // The answer is queued before the call because the message box is answered from this list. The
    // result of the control is the user's choice: No gives false and Yes gives true.
    ui().respuestas = {Interfaz::vbNo};
    EXPECT_FALSE(ControlaAlicuotasTasas(Tasas({{"1", "21", "100", "0", "21.06"}}), 2, control, QStringLiteral("Factura")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Alicuotas"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El Importe del IVA no se corresponde con el Neto Gravado por la Alícuota "
                                                  "para la Tasa 1 en la Factura.\r\n\r\nDesea Continuar ?"));
    // The second button, No, is the default, so confirming without reading does not accept the
    // mismatch.
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbYesNo | Interfaz::vbInformation | Interfaz::vbDefaultButton2);
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_TRUE(ControlaAlicuotasTasas(Tasas({{"1", "21", "100", "0", "21.06"}}), 2, control, QStringLiteral("Factura")));
    // no decimals: a tolerance of 5
    EXPECT_TRUE(ControlaAlicuotasTasas(Tasas({{"1", "21", "1000", "0", "215"}}), 0, control, QStringLiteral("Factura")));
    // Uruguay: rate 4 belongs in the taxed base
    ParametrosEmpresa.Pais = QStringLiteral("U");
    // The 10 sits in the non-taxed column of rate 4 and the taxed base is 0, which is what this
    // country's control objects to.
    EXPECT_FALSE(ControlaAlicuotasTasas(Tasas({{"4", "0", "0", "10"}}), 2, control, QStringLiteral("Factura")));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("El Importe Total de la Tasa 4 (IVA en suspenso)")));
    // 99 of VAT on 100 at 21 % passes here: the comparison with the aliquot is not applied under
    // country "U".
    EXPECT_TRUE(ControlaAlicuotasTasas(Tasas({{"1", "21", "100", "0", "99"}}), 2, control, QStringLiteral("Factura")));
}

TEST_F(Reglas, PerceptionOfOneJurisdictionByBaseKind)
{
    // jurisdiction, name, situation, minimum, aliquot, ML, ME, coefficient, base kind
    TablaTexto g = Llena(6, 9, {{"BA", "Buenos Aires", "1", "0", "3", "", "", "50", "T"},
                                {"CF", "CABA", "1", "0", "3", "", "", "100", "I"},
                                {"CB", "Cordoba", "1", "0", "3", "", "", "100", "G"},
                                {"TU", "Tucuman", "1", "0", "3", "", "", "100", "S"},
                                {"", "", "", "", "3", "", "", "100", "S"}});
    // base 1,000, total 1,210, base plus internal taxes 1,100, amount G 900
    const std::vector<double> importes = {1000, 1210, 1100, 900};
    // Kind "T" works on the total: 1210 at a coefficient of 50 % is 605, and 3 % of that is 18.15.
    EXPECT_NEAR(CalculaPercepcionJurisdiccion("C", 0, importes, g, {}, {}), 18.15, 1e-9);
    // Kind "I" takes the third amount: 3 % of 1100 is 33. The two lines below do the same with 900
    // for "G", giving 27, and with 1000 for "S", giving 30.
    EXPECT_NEAR(CalculaPercepcionJurisdiccion("C", 1, importes, g, {}, {}), 33, 1e-9);
    EXPECT_NEAR(CalculaPercepcionJurisdiccion("C", 2, importes, g, {}, {}), 27, 1e-9);
    EXPECT_NEAR(CalculaPercepcionJurisdiccion("C", 3, importes, g, {}, {}), 30, 1e-9);
    // The last row has an aliquot and a coefficient but neither jurisdiction nor situation, so it
    // yields 0 instead of 30.
    EXPECT_EQ(CalculaPercepcionJurisdiccion("C", 4, importes, g, {}, {}), 0);
    // This routine takes the total before the base, the reverse of the vector above. Kind "I" adds
    // the internal taxes itself: 1000 + 50 = 1050. An unknown kind such as "X" falls back to the
    // plain base of 1000.
    EXPECT_EQ(BaseCalculoPercepcion("I", 1210, 1000, 900, 50), 1050);
    EXPECT_EQ(BaseCalculoPercepcion("X", 1210, 1000, 900, 50), 1000);
}

TEST_F(Reglas, MinimumCancelsAJurisdictionAndRecomputesTheLines)
{
    // 3 % of an implied base of exactly 1,000 against a minimum of 1,000
    TablaTexto g = Llena(6, 9, {{"BA", "Buenos Aires", "1", "1000", "3", "30", "", "100", "S"},
                                {"CF", "CABA", "1", "1000", "3", "30.0003", "", "100", "S"}});
    // The base is worked back from amount and aliquot: 30 / 3 % = 1000 does not exceed the minimum
    // of 1000, while 30.0003 / 3 % = 1000.01 does. Only the second row is counted.
    EXPECT_NEAR(SumaPercepcionesSobreMinimo("L", 1, g), 30.0003, 1e-9);
    // The line total already includes its perception: 1000 of base plus 45. The adjustment must
    // therefore correct both vectors together to keep them consistent.
    std::vector<double> totales = {1045, 0}, percepciones = {45, 0};
    const std::vector<double> a = {1000, 0}, b = {0, 0}, c = {0, 0}, d = {0, 0};
    const TablaTexto lineas = Llena(2, 2, {{"1", "ART1"}, {"2", ""}});
    ClsArticulo articulo;   // read only by the installations with their own aliquots
    AjustaPercepcionesMinimo("C", "L", 1, g, totales, percepciones, a, b, c, d, lineas, articulo, {});
    // A cancelled jurisdiction loses its aliquot as well as its amount, so the recomputation of
    // the lines no longer counts it. CF keeps its 3 %: 3 % of 1000 is 30, and the total becomes
    // 1030.
    EXPECT_EQ(g(0, 4), QStringLiteral("0"));
    EXPECT_EQ(g(0, 5), QStringLiteral("0"));
    EXPECT_EQ(g(1, 4), QStringLiteral("3"));
    EXPECT_NEAR(percepciones[0], 30, 1e-9);   // only CF stays
    EXPECT_NEAR(totales[0], 1030, 1e-9);
    // nothing cancelled: nothing changes
    TablaTexto h = Llena(6, 9, {{"BA", "Buenos Aires", "1", "1000", "3", "30.0003", "", "100", "S"}});
    totales = {1045};
    // 45 is deliberately not the 30 that a recomputation would give, so any rewriting of the line
    // would show.
    percepciones = {45};
    AjustaPercepcionesMinimo("C", "L", 1, h, totales, percepciones, a, b, c, d, lineas, articulo, {});
    EXPECT_EQ(percepciones[0], 45);
    // a foreign voucher: the implied base at the rate
    TablaTexto e = Llena(6, 9, {{"BA", "Buenos Aires", "1", "1000", "3", "0.3", "", "100", "S"}});
    // The minimum is in local currency: 0.3 / 3 % = 10 foreign units, and at a rate of 100 that is
    // 1000, not above the minimum. At 101 it is 1010, and the sum returned is still the foreign
    // 0.3.
    EXPECT_NEAR(SumaPercepcionesSobreMinimo("E", 100, e), 0, 1e-12);
    EXPECT_NEAR(SumaPercepcionesSobreMinimo("E", 101, e), 0.3, 1e-12);
}

TEST_F(Reglas, PrintDistributionOfPerceptions)
{
    // Column 5 holds the local amount and column 6 the foreign one. CF has zeros and takes no
    // print slot, so Cordoba moves up to the second one.
    TablaTexto g = Llena(7, 9, {{"BA", "Buenos Aires ", "1", "", "3", "10", "1"},
                                {"CF", "CABA", "1", "", "3", "0", "0"},
                                {"CB", "Cordoba", "1", "", "3", "20", "2"},
                                {"MI", "Misiones", "1", "", "3", "30", "3"},
                                {"TU", "Tucuman", "1", "", "3", "40", "4"},
                                {"JU", "Jujuy", "1", "", "3", "50", "5"},
                                {"SF", "Santa Fe", "1", "", "3", "60", "6"}});
    // Both vectors start with a marker, 9 and "x", so a field that was cleared can be told from
    // one that was not written.
    std::vector<double> n(80, 9);
    std::vector<QString> t(40, QStringLiteral("x"));
    // six jurisdictions with amounts: five reach the fields, totals count all
    DistribuyePercepciones("L", "L", g, 10, 1, n, t, "S");
    // The slots are not contiguous. The first jurisdiction uses 47 and 48, the second starts at 35
    // and the fifth uses 69 and 70, with the names in texts 32 to 36.
    EXPECT_EQ(n[47], 10);
    EXPECT_EQ(n[48], 1);
    EXPECT_EQ(n[35], 20);
    EXPECT_EQ(n[69], 50);
    EXPECT_EQ(n[70], 5);
    // The totals include Santa Fe although it has no slot: 10 + 20 + 30 + 40 + 50 + 60 = 210 and 1
    // + 2 + 3 + 4 + 5 + 6 = 21. The five printed amounts therefore add up to less than the total.
    EXPECT_EQ(n[61], 210);
    EXPECT_EQ(n[62], 21);
    // The grid holds "Buenos Aires " with a trailing blank, and the name is trimmed on its way to
    // the field.
    EXPECT_EQ(t[32], QStringLiteral("Buenos Aires"));
    EXPECT_EQ(t[33], QStringLiteral("Cordoba"));
    EXPECT_EQ(t[36], QStringLiteral("Jujuy"));
    // issue in foreign currency with both currencies: swapped
    DistribuyePercepciones("L", "E", g, 10, 1, n, t, "S");
    EXPECT_EQ(n[47], 1);
    EXPECT_EQ(n[61], 21);
    // one currency: local voucher issued in local currency
    DistribuyePercepciones("L", "L", g, 10, 1, n, t, "N");
    // The field of the issue currency keeps the local 10 and the other one shows it at the rate of
    // 10, which is 1. For the totals, 210 / 10 = 21.
    EXPECT_EQ(n[47], 10);
    EXPECT_EQ(n[48], 1);
    EXPECT_EQ(n[62], 21);
    // local voucher issued in foreign currency
    DistribuyePercepciones("L", "E", g, 10, 1, n, t, "N");
    EXPECT_EQ(n[47], 1);
    EXPECT_EQ(n[48], 10);
    EXPECT_EQ(n[61], 21);
    EXPECT_EQ(n[62], 210);
    // a rate of 0 is never divided by
    DistribuyePercepciones("L", "E", g, 0, 1, n, t, "N");
    // Only the converted fields drop to 0. The local 10 in the other field needs no rate and is
    // still printed.
    EXPECT_EQ(n[47], 0);
    EXPECT_EQ(n[48], 10);
    EXPECT_EQ(n[61], 0);
    EXPECT_TRUE(std::isfinite(n[62]));
    // amount 0: everything cleared
    DistribuyePercepciones("L", "L", g, 10, 0, n, t, "S");
    // These are the five pairs of amounts plus the two totals. They must be cleared because the
    // vectors still hold the values of the previous call.
    for (int i : {35, 36, 37, 38, 47, 48, 61, 62, 67, 68, 69, 70}) EXPECT_EQ(n[static_cast<size_t>(i)], 0) << i;
    for (int i = 32; i <= 36; ++i) EXPECT_TRUE(t[static_cast<size_t>(i)].isEmpty()) << i;
    EXPECT_EQ(n[40], 9);   // other fields untouched
}

TEST_F(Reglas, FooterOfAGridOfProvinces)
{
    ControlGrillaTasas control;
    control.Formatos = {"", "", "###,##0.00"};
    control.Alineaciones[2] = 1;
    // Column 0 is the selection mark. Both "1" and "-1" count as selected, while "0" and blank do
    // not, so the footer shows two provinces and 1234.5 + 0.25 = 1,234.75.
    const TablaTexto t = Llena(4, 3, {{"1", "BA", "1234.5"}, {"-1", "CF", "0.25"}, {"0", "CB", "99"}, {"", "", "5"}});
    TotalizaGrillaPercepciones(control, t, 2);
    EXPECT_EQ(control.Pies[1], QStringLiteral("Total 2 Pcia(s)"));
    EXPECT_EQ(control.AlineacionPies[1], 2);
    EXPECT_EQ(control.Pies[2], QStringLiteral("1,234.75"));
    // The amount's footer takes the alignment set for its column, whereas the count's footer gets
    // 2 without the column having been given one.
    EXPECT_EQ(control.AlineacionPies[2], 1);
    // With no row selected the amount footer is left blank rather than showing "0.00".
    TotalizaGrillaPercepciones(control, Llena(1, 3, {{"0", "BA", "5"}}), 2);
    EXPECT_TRUE(control.Pies[2].isEmpty());
    // SumaColumna ignores the selection mark and adds the four rows, so it differs from the footer
    // above. Exact comparison works because these values have exact binary forms.
    EXPECT_EQ(SumaColumna(t, 2), 1234.5 + 0.25 + 99 + 5);
}

TEST_F(Reglas, PriceConversionsByCountry)
{
    struct Caso { const char* pais; const char* incluye; double precio; const char* fijo; double importeFijo;
                  double t1, t2, t3; const char* tipo3; double esperado; };
    // Under " " the rates add up: 100 x (1 + 0.21 + 0.105) = 131.5. A fixed amount is added after
    // the rate, 100 x 1.21 + 5 = 126, and taken off first on the way back. "B" leaves the price
    // alone. Under "P" the second value is the taxed share: 100 x (1 + 0.10 x 0.5) = 105. With
    // type "A" that share is ignored when the tax is removed: 105 / 1.10 = 95.4545.
    const Caso casos[] = {
        {" ", "N", 100, "N", 0, 0.21, 0, 0.105, "", 131.5},
        {" ", "S", 131.5, "N", 0, 0.21, 0, 0.105, "", 100},
        {" ", "N", 100, "S", 5, 0.21, 0, 0, "", 126},
        {" ", "S", 126, "S", 5, 0.21, 0, 0, "", 100},
        {"B", "N", 100, "N", 0, 0.13, 0, 0, "", 100},
        {"B", "S", 100, "N", 0, 0.13, 0, 0, "", 100},
        {"P", "N", 100, "N", 0, 0.10, 0.5, 0, "", 105},
        {"P", "S", 105, "N", 0, 0.10, 0.5, 0, "C", 100},
        {"P", "S", 105, "N", 0, 0.10, 0.5, 0, "A", 95.454545454545},
    };
    for (const auto& c : casos) {
        ParametrosEmpresa.Pais = QString::fromLatin1(c.pais);
        EXPECT_NEAR(ConvierteIvaIncluido(c.incluye, c.precio, c.fijo, c.importeFijo, c.t1, c.t2, c.t3, c.tipo3), c.esperado, 1e-9)
            << c.pais << c.incluye << c.precio;
    }
    // The discount is a fraction here, 0.1 for 10 %, while CalculaCoeficienteInverso takes the
    // percentage itself: 10 gives 1 / 0.9 = 1.1111.
    EXPECT_EQ(AplicaDescuento(200, 0.1), 180);
    EXPECT_EQ(AplicaDescuento(200, 0), 200);
    EXPECT_NEAR(CalculaCoeficienteInverso(10), 1.111111111111, 1e-9);
    // 100 % or more restores nothing: refused, not infinite nor negative
    for (double p : {100.0, 150.0}) {
        // The list is emptied so that the count below proves one message per refused value. The
        // check on the count is an ASSERT because Ultima() is read right after it.
        ui().cajas.clear();
        EXPECT_EQ(CalculaCoeficienteInverso(p), 0) << p;
        ASSERT_EQ(ui().cajas.size(), 1u) << p;
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Coeficiente Inverso"));
    }
    EXPECT_EQ(Multiplica(3, 4), 12);
    ParametrosEmpresa.Pais = QStringLiteral(" ");
    MatrizNumeros tasas(10, 3);
    FijaSegundaTasaImpuesto(3, tasas);
    // The 3 is stored as a negative fraction, -0.03. A later call with 0 clears the cell, so a
    // former rate does not linger. Under "P" the same 3 leaves it at 0.
    EXPECT_DOUBLE_EQ(tasas(2, 2), -0.03);
    FijaSegundaTasaImpuesto(0, tasas);
    EXPECT_EQ(tasas(2, 2), 0);
    ParametrosEmpresa.Pais = QStringLiteral("P");
    FijaSegundaTasaImpuesto(3, tasas);
    EXPECT_EQ(tasas(2, 2), 0);
}

TEST_F(Reglas, DecimalsOfQuantityControls)
{
    ParametrosEmpresa.DecimalesCantidad = 2;
    ParametrosEmpresa.DecimalesBultos = 1;
    Plataforma::ControlNumericoSimple c;
    // The configured decimals act as a ceiling: 4 is cut to 2 and, with type "B", 3 is cut to 1. A
    // smaller request is respected, including 0, and -1 takes the configured value.
    const struct { int pedido; const char* tipo; int esperado; } casos[] = {
        {4, "", 2}, {-1, "", 2}, {1, "", 1}, {3, "B", 1}, {0, "B", 0}, {-1, "B", 1}};
    for (const auto& k : casos) {
        FijaDecimalesControl(c, k.pedido, k.tipo);
        EXPECT_EQ(c.Decimales(), k.esperado) << k.pedido << k.tipo;
    }
}

TEST_F(Reglas, ParaguayanTotalRounding)
{
    ParametrosEmpresa.Pais = QStringLiteral("P");
    ParametrosEmpresa.DecimalesImporte = 0;
    ParametrosEmpresa.RedondeoTotalComprobante = 50;
    struct Caso { const char* mc; const char* me; const char* tipo; const char* letra; double total; double redondeado; double redondeo; };
    // The total goes down to a multiple of the step and the rest is returned apart: 12345 gives
    // 12300 and 45. A foreign voucher, letter "E" and type "RE" keep their total with a rest of 0.
    const Caso casos[] = {
        {"L", "L", "FC", "A", 12375, 12350, 25}, {"L", "L", "FC", "A", 12345, 12300, 45},
        {"L", "L", "TQ", "B", 12350, 12350, 0},  {"E", "L", "FC", "A", 12375, 12375, 0},
        {"L", "L", "FC", "E", 12375, 12375, 0},  {"L", "L", "RE", "A", 12375, 12375, 0},
    };
    for (const auto& c : casos) {
        // Both outputs start at -1, a value no case expects, so the routine must set them even
        // when it does not round.
        double r = -1, d = -1;
        RedondeaTotalComprobante(c.mc, c.me, c.tipo, {}, c.letra, c.total, r, d);
        EXPECT_EQ(r, c.redondeado) << c.total << c.tipo << c.letra;
        EXPECT_EQ(d, c.redondeo) << c.total << c.tipo << c.letra;
    }
    ParametrosEmpresa.RedondeoTotalComprobante = 500;
    double r, d;
    RedondeaTotalComprobante("L", "L", "FC", {}, "A", 12375, r, d);
    // The step is now 500: 12375 goes down to 12000 and leaves 375.
    EXPECT_EQ(d, 375);
    // steps of cents: a total already on the step keeps it whole
    ParametrosEmpresa.DecimalesImporte = 2;
    // Binary division can land just below a whole number of steps: 0.30 / 0.10 gives
    // 2.9999999999999996. Plain truncation would turn 0.30 into 0.20 with a false rest of 0.10.
    // 12.79 is really off the step and gives 12.70 and 0.09.
    const struct { double paso, total, redondeado, redondeo; } centavos[] = {
        {0.10, 12.70, 12.70, 0}, {0.05, 1.15, 1.15, 0}, {0.10, 12.79, 12.70, 0.09},
        {0.05, 1.19, 1.15, 0.04}, {0.25, 10.50, 10.50, 0}, {0.10, 0.30, 0.30, 0},
    };
    for (const auto& c : centavos) {
        ParametrosEmpresa.RedondeoTotalComprobante = c.paso;
        RedondeaTotalComprobante("L", "L", "FC", {}, "A", c.total, r, d);
        EXPECT_DOUBLE_EQ(r, c.redondeado) << c.paso << " " << c.total;
        EXPECT_DOUBLE_EQ(d, c.redondeo) << c.paso << " " << c.total;
    }
    ParametrosEmpresa.DecimalesImporte = 0;
    ParametrosEmpresa.RedondeoTotalComprobante = 500;
    ParametrosEmpresa.Pais = QStringLiteral(" ");
    // The step of 500 is still set, but the rounding depends on the country, so the total comes
    // back unchanged.
    RedondeaTotalComprobante("L", "L", "FC", {}, "A", 12375, r, d);
    EXPECT_EQ(r, 12375);
    EXPECT_EQ(d, 0);
}

TEST_F(Reglas, ConditionCodesAndLegends)
{
    // The first argument selects the direction. The two tables are not exact inverses: "3", "4"
    // and "9" all become "2", and "2" comes back as "9". A code without an entry of its own, such
    // as "Z", becomes "1".
    const char* const ida[][2] = {{"3", "2"}, {"4", "2"}, {"9", "2"}, {"A", "3"}, {"B", "4"}, {"C", "5"}, {"D", "6"}, {"1", "1"}, {"Z", "1"}};
    for (const auto& p : ida) EXPECT_EQ(ConvierteCodigoCondicion("XX", p[0]), QString::fromLatin1(p[1])) << p[0];
    const char* const vuelta[][2] = {{"2", "9"}, {"3", "A"}, {"4", "B"}, {"5", "C"}, {"6", "D"}, {"1", "8"}, {"", "8"}};
    for (const auto& p : vuelta) EXPECT_EQ(ConvierteCodigoCondicion("FA", p[0]), QString::fromLatin1(p[1])) << p[0];

    std::vector<QString> t(70, QStringLiteral("x"));
    // Mode "C" writes the code, its text and a two-line note to 58 to 61. Mode "P" uses 45 and 46,
    // so the "x" left in 45 shows that the modes do not touch each other's fields.
    LeyendaRechazoCAE("10", "C", t);
    EXPECT_EQ(t[58], QStringLiteral("10"));
    EXPECT_EQ(t[59], QStringLiteral("LA CUIT DEL COMPRADOR NO CORRESPONDE A UN RESPONSABLE INSCRIPTO EN EL IVA ACTIVO"));
    EXPECT_EQ(t[60], QStringLiteral("El impuesto discriminado en este comprobante no podrá computarse"));
    EXPECT_EQ(t[61], QStringLiteral("como crédito fiscal del impuesto al valor agregado."));
    EXPECT_EQ(t[45], QStringLiteral("x"));
    // A code without a legend must clear the four fields, otherwise the text of the previous
    // voucher would be printed again.
    LeyendaRechazoCAE("11", "C", t);
    for (int i = 58; i <= 61; ++i) EXPECT_TRUE(t[static_cast<size_t>(i)].isEmpty());
    // Only the first two characters count as the code, so trailing characters do no harm.
    LeyendaRechazoCAE("08XX", "P", t);
    EXPECT_EQ(t[45], QStringLiteral("08"));
    EXPECT_EQ(t[46], QStringLiteral("LA CUIT DEL COMPRADOR ES INVALIDA"));
    LeyendaRechazoCAE(" ", "P", t);
    EXPECT_TRUE(t[45].isEmpty());

    LeyendaRegimenSostenimiento("A", "06", "P", t);
    EXPECT_EQ(t[66], QStringLiteral("El crédito fiscal discriminado en el presente"));
    EXPECT_EQ(t[67], QStringLiteral("comprobante, sólo podrá ser computado a efectos"));
    EXPECT_EQ(t[68], QStringLiteral("del Régimen de Sostenimiento e Inclusión Fiscal"));
    EXPECT_EQ(t[69], QStringLiteral("para Pequeños Contribuyentes de la Ley Nº 27.618."));
    // A letter other than "A" clears the fields in mode "P". In mode "C" they are left as they
    // were, which the "y" below shows.
    LeyendaRegimenSostenimiento("B", "06", "P", t);
    EXPECT_TRUE(t[66].isEmpty() && t[69].isEmpty());
    t[66] = QStringLiteral("y");
    LeyendaRegimenSostenimiento("A", "06", "C", t);
    EXPECT_EQ(t[66], QStringLiteral("y"));
    ParametrosEmpresa.Pais = QStringLiteral("P");
    LeyendaRegimenSostenimiento("A", "06", "P", t);
    EXPECT_TRUE(t[66].isEmpty());
}

TEST_F(Reglas, RateCodesAndCheckDigits)
{
    // The match is by range, not by exact value: 11 is treated like 10.5, 28 like 27, and 2 or 3
    // like 2.5. Values in the gaps, such as 15 and 3.5, fall back to "3", the same code as 0.
    const std::pair<double, const char*> codigos[] = {{10.5, "4"}, {21, "5"}, {0, "3"}, {15, "3"}, {2.5, "9"}, {5, "8"},
                                                      {27, "6"}, {2, "9"}, {3, "9"}, {11, "4"}, {28, "6"}, {3.5, "3"}};
    for (const auto& [p, c] : codigos) EXPECT_EQ(CodigoAlicuotaIva(p), QString::fromLatin1(c)) << p;
    // real EAN-13 codes: the 13th digit from the 12 data digits
    for (const char* ean : {"4006381333931", "5901234123457", "7790895000997", "9780306406157"}) {
        const QString e = QString::fromLatin1(ean);
        EXPECT_EQ(DigitoVerificadorGS1(e.left(12)), e.right(1)) << ean;
    }
    // A sum of 0 must give digit 0. Computing 10 minus the remainder without a final modulo would
    // give 10.
    EXPECT_EQ(DigitoVerificadorGS1("0"), QStringLiteral("0"));
    EXPECT_EQ(DigitoVerificadorMod10("0"), QStringLiteral("0"));
    // weights 1, 3, 1, 3 from the first: 1 + 6 + 3 + 12 = 22 -> 8
    EXPECT_EQ(DigitoVerificadorMod10("1234"), QStringLiteral("8"));
    // A letter counts as 0 but keeps its place in the weights: 1 + 0 + 3 + 12 = 16 gives 4.
    // Skipping it would shift the weights and give 6.
    EXPECT_EQ(DigitoVerificadorMod10("1a34"), QStringLiteral("4"));
    MatrizTexto tabla(3, 3);
    EXPECT_NEAR(AplicaIvaPrecio("N", 100, 0.10, 0.5, 0, tabla), 105, 1e-9);
    EXPECT_NEAR(AplicaIvaPrecio("S", 105, 0.10, 0.5, 0, tabla), 100, 1e-9);
    // The mark "C" in this cell turns the tax off, so the price of 100 that became 105 above now
    // stays at 100.
    tabla(1, 2) = QStringLiteral("C");
    EXPECT_EQ(AplicaIvaPrecio("N", 100, 0.10, 0.5, 0, tabla), 100);
}

TEST_F(Reglas, DiscountsIntoPrintFields)
{
    std::vector<double> n(80, 7);
    // Entry 4 is an input: the total discount to be split. 10 % of 1000 is 100 and 5 % of the
    // remaining 900 is 45, together 145.
    n[4] = 145;
    DistribuyeBonificaciones("L", 1000, n, 10, 5, 0, "N");
    EXPECT_DOUBLE_EQ(n[63], 100);   // 10 : 4.5 of the combined 14.5
    EXPECT_DOUBLE_EQ(n[64], 45);
    EXPECT_EQ(n[65], 10);
    EXPECT_EQ(n[66], 5);
    EXPECT_EQ(n[78], 0);
    DistribuyeBonificaciones("L", 1000, n, 10, 0, 5, "N");
    // The third discount weighs 5 of 10 + 5 parts: 145 x 5 / 15 = 48.33. The other fields take the
    // remaining 96.67, so the parts still add up to 145 after rounding.
    EXPECT_DOUBLE_EQ(n[78], 48.33);
    EXPECT_DOUBLE_EQ(n[63] + n[64] + n[78], 145);
    // With "S" the discount is not split: the first field takes the 145 and the second is set to
    // 0.
    DistribuyeBonificaciones("L", 1000, n, 10, 5, 0, "S");
    EXPECT_EQ(n[63], 145);
    EXPECT_EQ(n[64], 0);
    // no percentage at all: the whole discount is the first one
    DistribuyeBonificaciones("L", 1000, n, 0, 0, 0, "N");
    EXPECT_EQ(n[63], 145);
    EXPECT_EQ(n[78], 0);
    // With a base of 0 the discount field becomes 0 although entry 4 still holds 145.
    DistribuyeBonificaciones("L", 0, n, 10, 5, 0, "N");
    EXPECT_EQ(n[63], 0);
}

TEST_F(Reglas, TablesOfVoucherScreens)
{
    // Rows 0 to 2, so the table has room for three codes.
    TablaTexto t(2, 6);
    bool agregado = false;
    AcumulaImportesCodigo(t, "A", "uno", "1", 10.004, 1.004, agregado);
    EXPECT_TRUE(agregado);
    // A repeated code adds to its row instead of taking a new one: 10.004 + 5 is stored as 15 and
    // 1.004 + 0.5 as 1.5. The description and the text in column 4 are replaced by the latest
    // ones.
    AcumulaImportesCodigo(t, "A", "otro", "2", 5, 0.5, agregado);
    EXPECT_FALSE(agregado);
    EXPECT_EQ(t(0, 2), QStringLiteral("otro"));
    EXPECT_EQ(t(0, 4), QStringLiteral("2"));
    EXPECT_EQ(t(0, 5), QStringLiteral("15"));
    EXPECT_EQ(t(0, 6), QStringLiteral("1.5"));
    AcumulaImportesCodigo(t, "B", "", "", 1, 1, agregado);
    AcumulaImportesCodigo(t, "C", "", "", 1, 1, agregado);
    // The flag is false both for a code already present and for one that found no room, so it does
    // not tell these two cases apart.
    AcumulaImportesCodigo(t, "D", "", "", 1, 1, agregado);   // full
    EXPECT_FALSE(agregado);

    double p1 = 0, p2 = 0, p3 = 0, s1 = 0, s2 = 0, s3 = 0;
    // A foreign 1 at a rate of 100 adds 100 to the first set. With "12", position 1 feeds only the
    // first set and position 2 only the second, where a local 100 issued in foreign currency
    // counts as 1.
    AcumulaImportesPosicion(1, "E", "L", 100, 1, 2, 3, p1, p2, p3, s1, s2, s3, "12");
    EXPECT_EQ(p1, 100);
    EXPECT_EQ(s1, 0);
    AcumulaImportesPosicion(2, "L", "E", 100, 100, 0, 0, p1, p2, p3, s1, s2, s3, "12");
    EXPECT_EQ(s1, 1);
    // With "33" the amount goes to both sets, unconverted because the two currencies agree: 100 +
    // 5 = 105 and 1 + 5 = 6.
    AcumulaImportesPosicion(3, "L", "L", 100, 5, 0, 0, p1, p2, p3, s1, s2, s3, "33");
    EXPECT_EQ(p1, 105);
    EXPECT_EQ(s1, 6);

    MatrizTexto tt(4, 4);
    MatrizNumeros nn(6, 4);
    nn(2, 2) = 10;
    nn(4, 2) = 0;
    nn(4, 3) = 7;
    // Column 2 is carried into column 3 only where it is not zero: the 10 is copied, while the 0
    // in row 4 does not overwrite the 7.
    AjustaImportesPorLetra("C", tt, nn);
    EXPECT_EQ(nn(2, 3), 10);
    EXPECT_EQ(nn(4, 3), 7);
    ParametrosEmpresa.Pais = QStringLiteral("P");
    nn(2, 3) = 3;
    // Under "P" with blank letters the copy does not happen, and the former 3 is reset to 0. Once
    // the letters below are filled in, the same call copies the 10 again.
    AjustaImportesPorLetra("C", tt, nn);
    EXPECT_EQ(nn(2, 3), 0);
    tt(2, 2) = QStringLiteral("A");
    tt(3, 2) = QStringLiteral("A");
    tt(3, 3) = QStringLiteral("D");
    AjustaImportesPorLetra("C", tt, nn);
    EXPECT_EQ(nn(2, 3), 10);
    EXPECT_EQ(tt(1, 3), QStringLiteral("C"));

    std::vector<QString> c(10);
    c.resize(60);
    // Equal dates in 17 and 18 mark field 52 and different dates mark 53. The vector is reused, so
    // the second call must also remove the first mark.
    c[17] = c[18] = QStringLiteral("01/02/26");
    MarcaCondicionVenta(c);
    EXPECT_EQ(c[52], QStringLiteral("X"));
    EXPECT_TRUE(c[53].isEmpty());
    c[18] = QStringLiteral("03/03/26");
    MarcaCondicionVenta(c);
    EXPECT_TRUE(c[52].isEmpty());
    EXPECT_EQ(c[53], QStringLiteral("X"));
}

TEST_F(Reglas, SelectionOfAGridKeptInAStore)
{
    TablaTexto grilla(2, 10), almacen(1, 7);
    grilla(0, 10) = QStringLiteral("BA");
    grilla(1, 10) = QStringLiteral("CF");
    grilla(2, 10) = QStringLiteral("CB");
    grilla(0, 0) = QStringLiteral("1");
    grilla(0, 1) = QStringLiteral("Buenos Aires");
    grilla(0, 2) = QStringLiteral("a");
    grilla(0, 3) = QStringLiteral("b");
    grilla(0, 4) = QStringLiteral("c");
    grilla(0, 5) = QStringLiteral("d");
    grilla(0, 6) = QStringLiteral("e");
    grilla(2, 0) = QStringLiteral("-1");
    grilla(1, 0) = QStringLiteral("0");
    // Rows 0 and 2 are selected, by "1" and "-1", and row 1 is not. They are stored without a gap,
    // so grid row 2 becomes store row 1. Mode "C" also reorders the columns: grid 6 goes to store
    // 3 and grid 5 to store 7.
    GuardaSeleccionGrilla("C", "K1", almacen, grilla);
    EXPECT_EQ(almacen(0, 0), QStringLiteral("K1"));
    EXPECT_EQ(almacen(0, 1), QStringLiteral("BA"));
    EXPECT_EQ(almacen(0, 6), QStringLiteral("Buenos Aires"));
    EXPECT_EQ(almacen(0, 3), QStringLiteral("e"));
    EXPECT_EQ(almacen(0, 7), QStringLiteral("d"));
    EXPECT_EQ(almacen(1, 1), QStringLiteral("CB"));
    TablaTexto otra = grilla;
    // Rows are matched by the code in column 10, not by position, so store row 1 finds its way
    // back to grid row 2. Loading also normalises the marks: "-1" becomes "1" and an unselected
    // "0" becomes blank.
    CargaSeleccionGrilla("C", "K1", almacen, otra);
    for (int c : {0, 2, 3, 4, 5, 6}) EXPECT_EQ(otra(0, c), c == 0 ? QStringLiteral("1") : grilla(0, c)) << c;
    EXPECT_EQ(otra(2, 0), QStringLiteral("1"));
    EXPECT_TRUE(otra(1, 0).isEmpty());
    // a full store keeps what fits
    TablaTexto chico(0, 7);
    GuardaSeleccionGrilla("P", "K2", chico, grilla);
    EXPECT_EQ(chico(0, 1), QStringLiteral("BA"));
    // Mode "P" has its own column layout: store column 2 receives grid column 3.
    EXPECT_EQ(chico(0, 2), QStringLiteral("b"));
    // Nothing is stored under a blank key, so loading it clears the selection left by the previous
    // load.
    CargaSeleccionGrilla("P", " ", almacen, otra);
    EXPECT_TRUE(otra(0, 0).isEmpty());
}

TEST_F(Reglas, QuantityAndCostRounding)
{
    auto& p = ParametrosEmpresa;
    p.DecimalesCantidad = 2;
    EXPECT_EQ(RedondeaCantidad(0), 0);
    // 2.675 has no exact binary form and lies slightly below the half, so plain rounding would
    // give 2.67. The allowance that corrects this must stay small: 2.674999 still has to round
    // down.
    EXPECT_DOUBLE_EQ(RedondeaCantidad(2.675), 2.68);
    EXPECT_DOUBLE_EQ(RedondeaCantidad(2.674999), 2.67);
    p.DecimalesBultos = 0;
    p.DecimalesCostoML = 0;
    p.DecimalesCostoME = 0;
    p.DecimalesCantidad = 0;
    // The four functions share one rule: halves go away from zero, so -2.5 gives -3. The last two
    // checks fix the allowance between 0.0000002 and 0.0000003: 1.4999998 is lifted to 2 and
    // 1.4999997 is not.
    for (auto f : {&RedondeaCostoML, &RedondeaCostoME, &RedondeaCantidad, &RedondeaBultos}) {
        EXPECT_EQ(f(0), 0);
        EXPECT_EQ(f(-2.5), -3);
        EXPECT_EQ(f(2.5), 3);
        EXPECT_EQ(f(1.4999997), 1);
        EXPECT_EQ(f(1.4999998), 2);
    }
    p.DecimalesCostoML = 3;
    p.DecimalesCostoME = 1;
    EXPECT_DOUBLE_EQ(RedondeaCostoML(1.23456), 1.235);
    EXPECT_DOUBLE_EQ(RedondeaCostoME(1.25), 1.3);
    // "+" goes to the next multiple away from zero and "-" to the one towards zero: 10.01 becomes
    // 10.05 or 10, and -10.01 with "+" becomes -10.05. A value already on a multiple must not move
    // up a step, as the 10 below shows.
    EXPECT_DOUBLE_EQ(RedondeaMultiplo(10.01, 0.05, "+"), 10.05);
    EXPECT_DOUBLE_EQ(RedondeaMultiplo(10.01, 0.05, "-"), 10);
    EXPECT_DOUBLE_EQ(RedondeaMultiplo(-10.01, 0.05, "+"), -10.05);
    EXPECT_DOUBLE_EQ(RedondeaMultiplo(10, 0.05, "+"), 10);
    EXPECT_DOUBLE_EQ(RedondeaMultiplo(10.2, 1, "+"), 11);
    EXPECT_DOUBLE_EQ(RedondeaMultiplo(10.2, 1, "-"), 10);
    EXPECT_EQ(RedondeaMultiplo(0, 1, "+"), 0);
}

TEST_F(Reglas, RetentionSumsAndKeyChecks)
{
    // description, province, certificate, regime, base, amount, foreign, type, jurisdiction
    const TablaTexto g = Llena(4, 13, {{"Ingresos Brutos", "", "", "", "", "10", "", "B", "CF"},
                                       {"Ingresos Brutos", "", "", "", "", "20", "", "B", "BA"},
                                       {"I.V.A.", "", "", "", "", "5.005", "", "I", "CF"},
                                       {"I.V.A.", "", "", "", "", "1", "", "I", "BA"}});
    // For type "B" a blank jurisdiction does not mean the whole type: the 10 of CF is left out and
    // the result is 20, not 30. Type "I" ignores the jurisdiction: 5.005 + 1 = 6.005, rounded to
    // 6.01.
    EXPECT_EQ(SumaRetencionesPorTipo(g, "B", ""), 20);
    EXPECT_EQ(SumaRetencionesPorTipo(g, "B", "CF"), 10);
    EXPECT_EQ(SumaRetencionesPorTipo(g, "I", "CF"), 6.01);
    EXPECT_EQ(SumaRetencionesPorTipo(g, "G", ""), 0);
    // delivery, jurisdiction, key, due date, coefficient, aliquot, name
    const TablaTexto bien = Llena(3, 11, {{"1", "BA", "BA1", "", "", "", "Buenos Aires"}, {"", "CF", "", "", "", "", "CABA"}});
    // -1 means that no row failed; otherwise the result is the index of the first bad row. Row 0
    // is a valid failure, so callers must compare with -1 and not with 0. The second row here
    // lacks a key but is not marked in column 0, so it is skipped.
    EXPECT_EQ(ControlaCodigoRetencion(bien), -1);
    const TablaTexto mal = Llena(3, 11, {{"1", "BA", "BA1", "", "", "", "Buenos Aires"}, {"1", "CF", "BA1", "", "", "", "CABA"}});
    // "BA1" fits jurisdiction BA but not CF, so the second row fails. An empty key on a marked row
    // fails too.
    EXPECT_EQ(ControlaCodigoRetencion(mal), 1);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El código de retención No corresponde o No se ingresó para la Jurisdicción CABA"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control del Código de Retención"));
    const TablaTexto vacia = Llena(1, 11, {{"1", "CF", "", "", "", "", "CABA"}});
    EXPECT_EQ(ControlaCodigoRetencion(vacia), 0);
    // delivery, jurisdiction, ..., situation (5), name (6)
    const TablaTexto s = Llena(3, 7, {{"1", "BA", "", "", "", "1", "Buenos Aires"}, {"1", "CF", "", "", "", "", "CABA"}});
    // The second argument is the column that holds the situation. The result follows the same
    // convention: row index or -1.
    EXPECT_EQ(ControlaSituacionJurisdiccion(s, 5), 1);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No se ingresó la Situación para la Jurisdicción CABA"));
    EXPECT_EQ(ControlaSituacionJurisdiccion(Llena(1, 7, {{"1", "BA", "", "", "", "1"}}), 5), -1);
    ParametrosEmpresa.Pais = QStringLiteral("B");
    EXPECT_EQ(DescripcionTipoRetencion("B"), QStringLiteral("IT"));
    EXPECT_EQ(DescripcionTipoRetencion("O"), QStringLiteral("Otras Retenciones"));
    EXPECT_EQ(NombreProvincia("SE"), QStringLiteral("SANTIAGO DEL ESTERO"));
}

TEST_F(Reglas, ModulePeriodsWithoutUserOptions)
{
    auto& p = ParametrosEmpresa;
    p.FechaDesdeVentas = 46000;
    p.FechaHastaVentas = 46030;
    // Stock gets an empty period, so any current date fails for it. The first two calls below pass
    // only because their flags leave that module out.
    p.FechaDesdeStock = 0;
    p.FechaHastaStock = 0;
    p.FechaDesdeProveedores = 46000;
    p.FechaHastaProveedores = 46030;
    p.FechaDesdeFondos = 46000;
    p.FechaHastaFondos = 46030;
    EXPECT_TRUE(ControlaFechasModulos(46000, true, true, true, false, false));
    // The fraction is the time of day and is dropped before comparing, so the last day of the
    // period counts in full.
    EXPECT_TRUE(ControlaFechasModulos(46030.7, true, true, true, false, false));
    EXPECT_TRUE(ui().cajas.empty());
    // Ventas and Stock are both asked for and both fail, but only one message appears: the check
    // stops at the first module outside its period.
    EXPECT_FALSE(ControlaFechasModulos(46031, true, false, false, true, false));
    EXPECT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("La fecha de emisión o contabilización para el módulo Ventas no se encuentra "
                                                  "dentro del rango permitido en:\r\n\r\nOpciones --> Contabilidad --> Control de Fechas"));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
    EXPECT_FALSE(ControlaFechasModulos(46010, false, false, false, true, false));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("módulo Stock ")));
    EXPECT_FALSE(ControlaFechasModulos(45999, false, false, true, false, false));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("módulo Fondos ")));
    // The flag is read at index 66 of the combo text, so the description is padded to exactly that
    // width. A shorter padding would put the "S" in the wrong place.
    const QString fila = QStringLiteral("Factura A").leftJustified(66, QLatin1Char(' '));
    // The last argument only decides whether the message is shown. The result is true either way,
    // and the three boxes are those of the period checks above.
    EXPECT_TRUE(ControlaMovimientoInhabilitado("X", fila + QStringLiteral("S"), false));
    EXPECT_EQ(ui().cajas.size(), 3u);
    EXPECT_TRUE(ControlaMovimientoInhabilitado("X", fila + QStringLiteral("S  "), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Código de Movimiento o Comprobante Inhabilitado."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Código de Movimiento"));
    EXPECT_FALSE(ControlaMovimientoInhabilitado("X", fila + QStringLiteral("N"), true));
}

// Entries 17 and 18 are read back in mode "R" though the hand-over never
// fills them: a form that leaves them, or no form, must not hand back what a
// former caller left there as the mode and argument 19.
TEST_F(Reglas, OccasionalCustomerModeRKeepsModeAndArgument19WhenTheFormLeavesThem)
{
    std::array<QString, 18> datos;
    // Element i stands for argument i + 3 of the hand-over, and the text carries the argument
    // number so that a misplaced field can be recognised.
    for (int i = 0; i < 18; ++i) datos[static_cast<size_t>(i)] = QStringLiteral("d%1").arg(i + 3);
    for (const bool conFormulario : {false, true}) {
        SCOPED_TRACE(conFormulario);
        MuestraClienteOcasional = nullptr;
        if (conFormulario) MuestraClienteOcasional = [] { RutinasGenerales::AuxiliarAlfa[0] = QStringLiteral("otro"); };
        // These are the leftovers of a former caller. If the hand-over did not overwrite them
        // before reading back, "X" would return as the mode and "viejo" as argument 19.
        RutinasGenerales::AuxiliarAlfa[17] = QStringLiteral("X");
        RutinasGenerales::AuxiliarAlfa[18] = QStringLiteral("viejo");
        QString modo = QStringLiteral("R"), cliente = QStringLiteral("000123");
        double numero = 1;
        auto copia = datos;
        GuardaClienteOcasional(modo, cliente, copia, numero);
        EXPECT_EQ(modo, QStringLiteral("R"));
        EXPECT_EQ(cliente, QStringLiteral("000123"));
        EXPECT_EQ(copia[16], QStringLiteral("d19"));
        // Without a form the data returns as it was sent. With one, what it wrote in entry 0 comes
        // back as argument 3.
        EXPECT_EQ(copia[0], conFormulario ? QStringLiteral("otro") : QStringLiteral("d3"));
    }
}

TEST_F(Reglas, OccasionalCustomerHandOver)
{
    std::array<QString, 18> datos;
    // The trailing blank shows where trimming happens: the form receives the text untrimmed, and
    // what it returns is trimmed.
    for (int i = 0; i < 18; ++i) datos[static_cast<size_t>(i)] = QStringLiteral("d%1 ").arg(i + 3);
    // In mode "A" it is the leading "99" of the customer code that opens the form.
    QString modo = QStringLiteral("A"), cliente = QStringLiteral("990001");
    double numero = 21;
    QStringList visto;
    // Stands in for the form: it first records what it was given, entries 0 to 20 followed by the
    // number and the response, and then overwrites the entries so that the read-back can be traced
    // by index.
    MuestraClienteOcasional = [&] {
        for (int i = 0; i <= 20; ++i) visto << RutinasGenerales::AuxiliarAlfa[static_cast<size_t>(i)];
        visto << QString::number(RutinasGenerales::AuxiliarNume[0]) << RutinasGenerales::RespuestaFormulario;
        for (int i = 0; i <= 20; ++i) RutinasGenerales::AuxiliarAlfa[static_cast<size_t>(i)] = QStringLiteral(" n%1 ").arg(i);
    };
    GuardaClienteOcasional(modo, cliente, datos, numero);
    // The entries do not follow the argument order. Argument 7 is missing between "d6" and "d8"
    // because it travels in entry 20, and entry 6 carries the customer code.
    EXPECT_EQ(visto.mid(0, 8), (QStringList{"d3 ", "d4 ", "d5 ", "d6 ", "d8 ", "d9 ", "990001", "d10 "}));
    EXPECT_EQ(visto[16], QStringLiteral("d19 "));
    EXPECT_EQ(visto[19], QStringLiteral("d20 "));
    EXPECT_EQ(visto[20], QStringLiteral("d7 "));
    EXPECT_EQ(visto[21], QStringLiteral("21"));
    EXPECT_EQ(visto[22], QStringLiteral("A"));
    // back, trimmed; the number and mode stay outside mode "R"
    EXPECT_EQ(datos[0], QStringLiteral("n0"));
    EXPECT_EQ(datos[4], QStringLiteral("n20"));   // argument 7
    EXPECT_EQ(datos[5], QStringLiteral("n4"));    // argument 8
    EXPECT_EQ(datos[7], QStringLiteral("d10 "));  // argument 10: mode "R" only
    EXPECT_EQ(datos[16], QStringLiteral("n16"));  // argument 19
    EXPECT_EQ(cliente, QStringLiteral("990001"));
    EXPECT_EQ(modo, QStringLiteral("A"));
    // Mode "R" opens the form for a code without "99" and also reads back the customer, the mode
    // and argument 10, which stayed as they were in mode "A". Argument 19 now comes from entry 18
    // instead of 16.
    modo = QStringLiteral("R");
    cliente = QStringLiteral("000123");
    GuardaClienteOcasional(modo, cliente, datos, numero);
    EXPECT_EQ(cliente, QStringLiteral("n6"));
    EXPECT_EQ(modo, QStringLiteral("n17"));
    EXPECT_EQ(datos[7], QStringLiteral("n7"));
    EXPECT_EQ(datos[16], QStringLiteral("n18"));
    EXPECT_EQ(datos[17], QStringLiteral("n19"));
    // neither "99" nor "R": nothing
    modo = QStringLiteral("A");
    cliente = QStringLiteral("000123");
    visto.clear();
    GuardaClienteOcasional(modo, cliente, datos, numero);
    // An empty record proves that the form was not opened, since the hook is still installed.
    EXPECT_TRUE(visto.isEmpty());
}
