// Entry tables: order, balance, currency conversion, the rounding fix, the
// suggested supplier entry and its imputation rows.
#include "support/BaseLote.h"

#include "accounting/RutinasZebrioAsientos.h"
#include "accounting/RutinasZebrioImputaciones.h"
#include "data/Conexiones.h"
#include "data/Types.h"
#include "records/suppliers/ClsProveedo.h"

using namespace PruebasLote;
using namespace RutinasZebrio;

namespace {

// Holds the global company parameters for the length of a test. The constructor copies the whole
// structure before it sets two decimals and switches the balance check on. The destructor puts the
// copy back, so a test may change the globals further, as some below do with "N" or zero decimals,
// and later tests still see the old values even when an assertion ends the test early.
struct Parametros {
    Parametros()
    {
        auto& p = Types::ParametrosEmpresa;
        guardado = p;
        p.DecimalesImporte = 2;
        p.ControlaBalanceAsiento = QStringLiteral("S");
    }
    ~Parametros() { Types::ParametrosEmpresa = guardado; }
    Types::TipoParametrosEmpresa guardado;
};

// Puts the row index in front of each used row, so a comparison checks the position as well as the
// content. Rows with a blank account are left out, and the loop runs to UBoundFilas() inclusive
// because that is the last index, not a count.
QStringList Usadas(const TablaTexto& t)
{
    QStringList r;
    for (int f = 0; f <= t.UBoundFilas(); ++f)
        if (!t(f, 0).trimmed().isEmpty())
            r << QStringLiteral("%1:%2|%3|%4|%5|%6").arg(f).arg(t(f, 0), t(f, 2), t(f, 6), t(f, 7), t(f, 8));
    return r;
}

} // namespace

// Debit rows must come before credit rows, and within a side the account decides. Rows 0 and 2 are
// left blank on purpose: once several lines are used, sorting also has to close the gaps and push
// the blank rows to the end.
TEST(OrdenaRenglonesAsiento, SideThenAccountStable)
{
    TablaTexto t(5, 14);
    t(1, 0) = "1000"; t(1, 6) = "H";
    EXPECT_EQ(Usadas(t).size(), 1);
    // With a single used row the routine changes nothing, so the line stays at index 1 and the
    // blank row 0 above it is not closed up.
    OrdenaRenglonesAsiento(t);
    EXPECT_EQ(t(1, 0), QStringLiteral("1000"));   // one line stays where it was
    t(3, 0) = "2000"; t(3, 6) = "D";
    // The two long accounts differ only in their 13th character, which lies outside the compared
    // part. Column 9 carries a label to show that the other columns travel with their row.
    t(4, 0) = "123456789012A"; t(4, 6) = "D"; t(4, 9) = "primera";
    t(5, 0) = "123456789012B"; t(5, 6) = "D"; t(5, 9) = "segunda";
    OrdenaRenglonesAsiento(t);
    EXPECT_EQ(t(0, 0), QStringLiteral("123456789012A"));   // equal in 12 characters: order kept
    EXPECT_EQ(t(1, 0), QStringLiteral("123456789012B"));
    EXPECT_EQ(t(2, 0), QStringLiteral("2000"));
    EXPECT_EQ(t(3, 0), QStringLiteral("1000"));
    EXPECT_TRUE(t(4, 0).isEmpty() && t(5, 0).isEmpty());
    EXPECT_EQ(t(0, 9), QStringLiteral("primera"));
}

// Column 7 holds local amounts and column 8 foreign ones. The credit line is given 55 and 9, which
// match nothing, to show that only the debit side is measured against the two totals.
TEST(ControlaBalanceAsiento, DebitsAgainstTotals)
{
    Soporte::EntornoGuionado ui;
    Parametros p;
    TablaTexto t(3, 14);
    t(0, 0) = "1"; t(0, 6) = "D"; t(0, 7) = "100.00"; t(0, 8) = "1";
    t(1, 0) = "2"; t(1, 6) = "H"; t(1, 7) = "55"; t(1, 8) = "9";
    EXPECT_TRUE(ControlaBalanceAsiento(t, 100, 1));
    // Both totals are wrong here, the foreign one by 4, yet the last message is the local one. The
    // foreign difference is therefore not reported after a local failure.
    EXPECT_FALSE(ControlaBalanceAsiento(t, 100.01, 5));
    EXPECT_EQ(ui.ui().Ultima().texto, QStringLiteral("Total de Debitos en Moneda Local No coincide Con el Total del Comprobante.\r\n"
                                                     "Existe una diferencia de: 0.01"));
    EXPECT_EQ(ui.ui().Ultima().titulo, QStringLiteral("Asiento Contable"));
    EXPECT_FALSE(ControlaBalanceAsiento(t, 100, 1.5));
    EXPECT_TRUE(ui.ui().Ultima().texto.startsWith(QStringLiteral("Total de Debitos en Moneda Extranjera")));
    // With the control set to "N" the same table passes against totals that are both wrong.
    Types::ParametrosEmpresa.ControlaBalanceAsiento = QStringLiteral("N");
    EXPECT_TRUE(ControlaBalanceAsiento(t, 5, 5));
}

// Three local amounts of 10 become 3.33 each, which adds up to 9.99 against a foreign total of 10.
// The missing 0.01 goes to one line only, and since all three are equal the first of them takes it
// and ends at 3.34.
TEST(ConvierteMonedaAsiento, DifferenceOnTheFirstLargestLine)
{
    Parametros p;
    TablaTexto t(4, 6);
    for (int f = 0; f < 3; ++f) t(f, 5) = "10";
    double ml = 30, me = 10;
    ConvierteMonedaAsiento("L", 3, t, ml, me);
    EXPECT_EQ(t(0, 6), QStringLiteral("3.34"));
    EXPECT_EQ(t(1, 6), QStringLiteral("3.33"));
    EXPECT_EQ(t(2, 6), QStringLiteral("3.33"));
    // Row 3 was never filled, yet both of its amount columns come back as "0" rather than empty
    // text.
    EXPECT_EQ(t(3, 5), QStringLiteral("0"));
    EXPECT_EQ(t(3, 6), QStringLiteral("0"));
}

// Covers three small helpers that work on plain tables: the row with the largest rate in column 1,
// the completion of VAT amounts, and the currency that a set of lines counts as.
TEST(GrillasYMonedas, LargestRateVatCompletionAndCurrency)
{
    Parametros p;
    TablaTexto g(2, 7);
    g(0, 1) = "10.5"; g(1, 1) = "27"; g(2, 1) = "21";
    EXPECT_EQ(IndiceMayorImporte(g), 1);
    TablaTexto uno(0, 7);
    uno(0, 1) = "5";
    EXPECT_EQ(IndiceMayorImporte(uno), 0);
    // The amount starts in column 3 with no VAT beside it. Completion moves it to column 2, clears
    // column 3 and computes column 4 from the rate: 100 at 21 gives 21, and 0.1 at 21 gives 0.021,
    // rounded to 0.02.
    TablaTexto ml(0, 7), me(0, 7);
    ml(0, 1) = "21"; ml(0, 3) = "100"; ml(0, 4) = "0";
    me(0, 1) = "21"; me(0, 3) = "0.1";
    CompletaIvaTasas(ml, me);
    EXPECT_EQ(ml(0, 2), QStringLiteral("100"));
    EXPECT_EQ(ml(0, 4), QStringLiteral("21"));
    EXPECT_EQ(ml(0, 3), QStringLiteral("0"));
    EXPECT_EQ(me(0, 4), QStringLiteral("0.02"));
    // An empty table counts as local. A line marked "L" with a zero amount has no say, so the "E"
    // line decides; once that "L" line has an amount of 1, the mixed table counts as local again.
    TablaTexto m(3, 4);
    EXPECT_EQ(MonedaRenglones(m), QStringLiteral("L"));
    m(0, 0) = "a"; m(0, 3) = "E"; m(0, 4) = "5";
    m(1, 0) = "b"; m(1, 3) = "L"; m(1, 4) = "0";
    EXPECT_EQ(MonedaRenglones(m), QStringLiteral("E"));
    m(1, 4) = "1";
    EXPECT_EQ(MonedaRenglones(m), QStringLiteral("L"));
}

// The side with more lines is the one corrected, and its largest line takes the difference. The
// lambda builds one debit of 100.00 and two credits, of which only the second varies.
TEST(AjustaRedondeoAsiento, SmallImbalanceOnTheLargestMajorityLine)
{
    Parametros p;
    auto tabla = [](const char* h2) {
        TablaTexto t(3, 11);
        t(0, 0) = "1"; t(0, 6) = "D"; t(0, 7) = "100.00";
        t(1, 0) = "2"; t(1, 6) = "H"; t(1, 7) = "60.00";
        t(2, 0) = "3"; t(2, 6) = "H"; t(2, 7) = h2;
        return t;
    };
    // Credits add up to 60.00 + 39.95 = 99.95, so 0.05 is missing. Credit has two lines against
    // one, and its largest line goes from 60.00 to 60.05.
    TablaTexto t = tabla("39.95");
    AjustaRedondeoAsiento(t);
    EXPECT_EQ(t(1, 7), QStringLiteral("60.05"));
    EXPECT_EQ(t(0, 7), QStringLiteral("100"));
    // Here the gap is 0.15, too wide to count as rounding. The amounts keep their values, though
    // they are still rewritten without trailing zeros.
    t = tabla("39.85");
    AjustaRedondeoAsiento(t);
    EXPECT_EQ(t(1, 7), QStringLiteral("60"));
    // Both lines are debits, so the table is out by its full sum of 1003.5 and nothing is
    // corrected. The thousands comma has to be read properly, or the first amount would not come
    // back as 1000.5.
    TablaTexto un(1, 11);
    un(0, 0) = "1"; un(0, 6) = "D"; un(0, 7) = "1,000.50";
    un(1, 0) = "2"; un(1, 6) = "D"; un(1, 7) = "3";
    AjustaRedondeoAsiento(un);
    EXPECT_EQ(un(0, 7), QStringLiteral("1000.5"));   // rewritten plain, no fix
    Types::ParametrosEmpresa.DecimalesImporte = 0;
    TablaTexto cero(2, 11);
    cero(0, 0) = "1"; cero(0, 6) = "D"; cero(0, 7) = "100";
    cero(1, 0) = "2"; cero(1, 6) = "H"; cero(1, 7) = "99";
    AjustaRedondeoAsiento(cero);
    // a tie makes the credit side the majority; up to 1 is fixed without decimals
    EXPECT_EQ(cero(1, 7), QStringLiteral("100"));
}

TEST(FormatoMascara, GroupsAndDecimals)
{
    EXPECT_EQ(FormatoMascara(1234567.891, QStringLiteral("###########,##0.00")), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(FormatoMascara(-5.5, QStringLiteral("###########,##0")), QStringLiteral("-6"));
    EXPECT_EQ(FormatoMascara(0, QStringLiteral("##0.00")), QStringLiteral("0.00"));
}

namespace {

// Loads the sample company, stores entry models as rows of TABLAS and asks for the suggested
// supplier entry. It runs once per database engine.
class Sugerido : public LoteParam {
protected:
    void SetUp() override
    {
        LoteParam::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function. Without
        // this check the data would be loaded into a company that was never opened.
        if (IsSkipped() || HasFatalFailure()) return;
        CargarDatos();
        ASSERT_TRUE(Sql(QStringLiteral("UPDATE PROVEEDO SET IMPUTACRML='2.1.09' WHERE NUMERO='P001'")));
    }
    // Stores the lines under "SI561", the model, the branch padded to six characters and a
    // two-digit line number, for example "SI56105" + "00000 " + "01". Trimming matters: a line
    // whose last value is the side at position 16 really ends there, and the short-line case below
    // depends on that.
    void Modelo(const QString& modelo, const QString& sucursal, std::initializer_list<QString> lineas)
    {
        int n = 1;
        for (const QString& l : lineas)
            ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('%1','%2')")
                                .arg(QStringLiteral("SI561") + modelo + sucursal.leftJustified(6, QLatin1Char(' '))
                                         + QStringLiteral("%1").arg(n++, 2, 10, QLatin1Char('0')),
                                     l.trimmed())));
    }
    // Fills only two rows of the amounts table, column 0 local and column 1 foreign. The code
    // after the side in a model line picks the row: "D" reads row 13 (100 and 0.1) and "1" reads
    // row 1 (80 and 0.08). Other rows stay at zero, so lines that point to them drop out.
    TablaTexto Sugerir(const QString& modelo, const QString& signo, const QString& cuentaCodigo = QString())
    {
        ClsProveedo prov;
        prov.ConexionActiva(ConstantesInicio::ConexionGestion);
        EXPECT_TRUE(prov.Leer(QStringLiteral("P001"), false, QString()));
        TablaImportes imp(100, 1);
        imp(13, 0) = 100; imp(13, 1) = 0.1;
        imp(1, 0) = 80; imp(1, 1) = 0.08;
        TablaTexto jur(0, 10), t;
        SugiereAsientoProveedor(modelo, QStringLiteral("00001"), signo, cuentaCodigo, t, imp, jur, true,
                                QStringLiteral("L"), prov);
        return t;
    }
};

} // namespace

TEST_P(Sugerido, MergesEqualLinesSwapsSidesAndSkipsZeros)
{
    Modelo("05", "00000", {Funcion({{1, "/"}, {16, "HD"}}), Funcion({{1, "/"}, {16, "H1"}}),
                           Funcion({{1, "6.1"}, {16, "DD"}, {21, "25"}}), Funcion({{1, "6.1"}, {16, "DD"}, {21, "75"}}),
                           Funcion({{1, "6.2"}, {16, "D!"}}), Funcion({{1, "6.3"}, {16, "D"}}),
                           Funcion({{1, "*"}, {16, "DA"}})});
    // In foreign currency 25% of 0.1 rounds to 0.03 and 75% to 0.08, so the debits give 0.03 +
    // 0.08 + 0.08 = 0.19 against 0.18. Debit has more lines, and the first of its 0.08 lines is
    // lowered to 0.07.
    TablaTexto t = Sugerir("05", " ");
    // "/" lines merged (100 + 80); percentages keep two lines; "!" is no column;
    // a line that ends before the column takes column 1; column 10 is zero here
    // (the foreign rounding difference of 0.01 goes to the first largest majority line)
    EXPECT_EQ(Usadas(t), (QStringList{"0:6.1||D|25|0.03", "1:6.1||D|75|0.07", "2:6.3||D|80|0.08",
                                      "3:2.1.01.001||H|180|0.18"}));
    // The sign "-" swaps the sides before sorting, so the supplier line is now a debit and moves
    // to row 0.
    EXPECT_EQ(Usadas(Sugerir("05", "-")).join(QLatin1Char(';')),
              QStringLiteral("0:2.1.01.001||D|180|0.18;1:6.1||H|25|0.03;2:6.1||H|75|0.07;3:6.3||H|80|0.08"));
    // a supplier cost centre the account does not take: the "/" lines stay apart
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE PROVEEDO SET CCOSTOSML='CC1' WHERE NUMERO='P001'")));
    const QStringList conCentro = Usadas(Sugerir("05", " "));
    EXPECT_EQ(conCentro.filter(QStringLiteral("2.1.01.001")).size(), 2) << conCentro.join(QLatin1Char(';')).toStdString();
}

// Model 06 exists for branch 00000 and for 00001. The voucher's own branch wins completely:
// account 9.9 of the zero branch does not appear. A "*" line takes the account passed as the last
// argument, here 2.1.55.
TEST_P(Sugerido, BranchModelFirstThenZeroBranchAndSavedRows)
{
    Modelo("06", "00000", {Funcion({{1, "9.9"}, {16, "DD"}})});
    Modelo("06", "00001", {Funcion({{1, "7.1"}, {16, "DD"}}), Funcion({{1, "*"}, {16, "HD"}})});
    TablaTexto t = Sugerir("06", " ", QStringLiteral("2.1.55"));
    EXPECT_EQ(Usadas(t), (QStringList{"0:7.1||D|100|0.1", "1:2.1.55||H|100|0.1"}));
    // A model with no rows in either branch gives a table without used lines instead of an error.
    EXPECT_TRUE(Usadas(Sugerir("77", " ")).isEmpty());
    ASSERT_TRUE(GrabaImputacionesProveedor("P001", "0000100000005", "FCP", t));
    EXPECT_EQ(Filas(QStringLiteral("SELECT RENGLON,IMPUTACION,DH,IMPORTEML,IMPORTEME FROM CTAPROASTO ORDER BY RENGLON")),
              (QStringList{"001|7.1|D|100|0.1", "002|2.1.55|H|100|0.1"}));
    TablaTexto leido;
    LeeAsientoProveedor("P001", "0000100000005", "FCP", leido);
    EXPECT_EQ(leido(1, 0), QStringLiteral("2.1.55"));
    // Amounts read back from the database carry two decimals, "100.00", while the suggested table
    // held "100". Compare them as numbers, not as text.
    EXPECT_EQ(leido(1, 7), QStringLiteral("100.00"));
    // Saving a table with no used rows removes what was stored for the voucher, so a save replaces
    // the old rows instead of adding to them.
    TablaTexto vacia(UltimaFilaImputaciones, UltimaColumnaImputaciones);
    ASSERT_TRUE(GrabaImputacionesProveedor("P001", "0000100000005", "FCP", vacia));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROASTO")).toInt(), 0);
    EXPECT_EQ(LeeNroRealComprobante("P", "P001", "0000100000005", "FCP"), QStringLiteral("0000100000005"));
}

INSTANTIATE_TEST_SUITE_P(Motores, Sugerido, Motores(), NombreMotor);
