// Rate grids, rate rows and the duplicate controls of vouchers.
#include "support/BaseLote.h"

#include "data/Types.h"
#include "rules/RutinasZebrioDuplicados.h"
#include "rules/RutinasZebrioTasas.h"

using namespace PruebasLote;
using namespace RutinasZebrio;

namespace {

// Builds a grid with the full rate bounds however few rows are given, so a test can list just the
// leading cells it needs. Cells fill from row 0 and column 0, and the rest stay as the constructor
// left them. A list longer than the bounds would index outside the grid.
TablaTexto Grilla(std::initializer_list<std::initializer_list<const char*>> filas)
{
    TablaTexto g(UltimaFilaTasas, UltimaColumnaTasas);
    int f = 0;
    for (const auto& fila : filas) {
        int c = 0;
        for (const char* v : fila) g(f, c++) = QString::fromLatin1(v);
        ++f;
    }
    return g;
}

} // namespace

TEST(ImporteTasaAsiento, ComponentsByRateAndLetter)
{
    // rate, aliquot, taxed, not taxed, VAT, surcharge, exempt
    const TablaTexto g = Grilla({{"1", "21", "100", "5", "21", "1", "7"},
                                 {"2", "10.5", "200", "0", "0", "0", "0"},
                                 {"3", "27", "300", "0", "81", "0", "0"},
                                 {"5", "2.5", "40", "0", "1", "0", "0"}});
    // For letter A, indice is matched against the rate in column 0, not the row position: index 4
    // gives 0 although the fourth row exists, because that row holds rate 5. For letter B it is a
    // position among the rows with VAT, so index 2 skips rate 2 and lands on rate 3 with 300.
    // Component names match in either case, and an unknown one gives 0. SI with index 0 yields
    // 200, the taxed amount of the row whose VAT is 0.
    struct Caso { int indice; const char* comp; const char* letra; double esperado; };
    const Caso casos[] = {
        {1, "GR", "A", 100}, {1, "gr", "A", 100}, {1, "NG", "A", 5}, {1, "IV", "A", 21}, {1, "NI", "A", 1},
        {1, "EX", "A", 7}, {1, "XX", "A", 0}, {2, "GR", "A", 200}, {4, "GR", "A", 0}, {7, "GR", "A", 0},
        // other letters count only rates with VAT: 1, 3, 5
        {1, "GR", "B", 100}, {2, "GR", "B", 300}, {3, "GR", "B", 40}, {4, "GR", "B", 0},
        {0, "SI", "A", 200}, {0, "NG", "A", 5},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(ImporteTasaAsiento(c.indice, g, QString::fromLatin1(c.comp), QString::fromLatin1(c.letra)), c.esperado)
            << c.indice << c.comp << c.letra;
}

TEST(TotalizaTasas, SumsAndRoundsEachTotal)
{
    // The taxed column adds up to 10.006 and must come out as 10.01; the VAT column adds up to
    // 2.104 and must come out as 2.1.
    const TablaTexto g = Grilla({{"1", "21", "10.005", "1", "2.1", "0.4", "3"}, {"2", "10.5", "0.001", "2", "0.004", "0", "0"}});
    double gr, ng, ex, iva, ivani;
    // The output order is not the column order: exempt comes from column 6 but is returned before
    // VAT (column 4) and surcharge (column 5).
    TotalizaTasas(g, 2, gr, ng, ex, iva, ivani);
    EXPECT_DOUBLE_EQ(gr, 10.01);
    EXPECT_DOUBLE_EQ(ng, 3);
    EXPECT_DOUBLE_EQ(ex, 3);
    EXPECT_DOUBLE_EQ(iva, 2.1);
    EXPECT_DOUBLE_EQ(ivani, 0.4);
}

TEST(LimpiaGrillaTasas, KeepsRatesAndAliquots)
{
    // The eighth cell, x, fills the last column, so the check also proves that the clearing
    // reaches column 7. Columns 0 and 1 identify the rate and must survive in both grids.
    TablaTexto ml = Grilla({{"1", "21", "100", "5", "21", "1", "7", "x"}});
    TablaTexto me = ml;
    LimpiaGrillaTasas(ml, me);
    for (int c = 2; c <= 7; ++c) EXPECT_TRUE(ml(0, c).isEmpty() && me(0, c).isEmpty()) << c;
    EXPECT_EQ(ml(0, 0), QStringLiteral("1"));
    EXPECT_EQ(me(0, 1), QStringLiteral("21"));
}

namespace {

// Adds nothing to LoteParam; it gives the parameterized tests below their suite name, which the
// instantiation ties to the engines.
class Tasas : public LoteParam {};

} // namespace

TEST_P(Tasas, RateListTakesTheFirstAliquotAndAtMostSixRates)
{
    const QString sql = QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('%1','%2')");
    // Rows in key order. Rate 2 comes twice, first with 10.5 and then with 21, and 10.5 must win.
    // Rate 0 is not a rate and is dropped, and 7 and 8 fall beyond the six that fit. In FUNCION,
    // position 26 carries the aliquot and 61 the rate.
    const struct { const char* clave; const char* alicuota; const char* tasa; } filas[] = {
        {"SI021A01", "21", "1"}, {"SI021A02", "10.5", "2"}, {"SI021A03", "21", "2"}, {"SI021A04", "27", "3"},
        {"SI021A05", "0", "0"},  {"SI021A06", "5", "4"},    {"SI021A07", "2.5", "5"}, {"SI021A08", "9", "6"},
        {"SI021A09", "1", "7"},  {"SI021A10", "19", "8"}};
    for (const auto& f : filas)
        ASSERT_TRUE(Sql(sql.arg(QString::fromLatin1(f.clave),
                                Funcion({{26, QString::fromLatin1(f.alicuota)}, {61, QString::fromLatin1(f.tasa)}}))));
    // Declared without bounds: ControlaNumerosTasas gives them their size, six rows by eight
    // columns counted from 0.
    TablaTexto ml, me;
    ControlaNumerosTasas(ml, me);
    EXPECT_EQ(ml.UBoundFilas(), 5);
    EXPECT_EQ(ml.UBoundColumnas(), 7);
    QStringList tasas;
    for (int f = 0; f <= 5; ++f) tasas << ml(f, 0) + QLatin1Char('=') + ml(f, 1);
    EXPECT_EQ(tasas, (QStringList{"1=21", "2=10.5", "3=27", "4=5", "5=2.5", "6=9"}));
    EXPECT_EQ(me(1, 1), QStringLiteral("10.5"));
    // The conflict over rate 2 must be reported in one box, not once per row read.
    int avisos = 0;
    for (const auto& c : ui().cajas)
        if (c.titulo == QStringLiteral("Tasas y Alicuotas")) ++avisos;
    EXPECT_EQ(avisos, 1);
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Existen inconsistencias en los números de tasas y sus alícuotas !!!\r\n\r\n")));
}

TEST_P(Tasas, SaveReplacesTheRowsAndKeepsAskedRates)
{
    // Three kinds of row: one with amounts, one with explicit zeros and one with its amounts left
    // blank. The first alone is stored, as a zero and a blank both count as no amount.
    TablaTexto ml = Grilla({{"1", "21", "100", "0", "21", "0", "0"}, {"2", "10.5", "0", "0", "0", "0", "0"}, {"3", "27"}});
    TablaTexto me = Grilla({{"1", "21", "0.1", "0", "0.02", "0", "0"}, {"2", "10.5"}, {"3", "27"}});
    ASSERT_TRUE(GrabaTasasComprobante("P", "P001", "0000100000001", "FCP", ml, me, QString()));
    // Local and foreign amounts come from two grids but end up in one table row, in the ML and ME
    // columns.
    EXPECT_EQ(Filas(QStringLiteral("SELECT TASA,ALICUOTA,GRAVADOML,IVAML,GRAVADOME,IVAME FROM CTAPROTASAS")),
              QStringList{"1|21|100|21|0.1|0.02"});
    // all zero: the old rows go and none is written, unless kept
    TablaTexto cero = Grilla({{"1", "21"}, {"2", "10.5"}});
    ASSERT_TRUE(GrabaTasasComprobante("P", "P001", "0000100000001", "FCP", cero, cero, QString()));
    EXPECT_TRUE(Filas(QStringLiteral("SELECT TASA FROM CTAPROTASAS")).isEmpty());
    // The last argument lists the rates to keep as single digits run together: 12 means rates 1
    // and 2, not a rate twelve. Both are then written with amount 0 although the grids hold no
    // amounts.
    ASSERT_TRUE(GrabaTasasComprobante("P", "P001", "0000100000001", "FCP", cero, cero, QStringLiteral("12")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT TASA,GRAVADOML FROM CTAPROTASAS ORDER BY TASA")), (QStringList{"1|0", "2|0"}));
    // customer side and reading back
    ASSERT_TRUE(GrabaTasasComprobante("C", "C01", "0000100000009", "FCA", ml, me, QString()));
    TablaTexto lml(UltimaFilaTasas, UltimaColumnaTasas), lme(UltimaFilaTasas, UltimaColumnaTasas);
    ASSERT_TRUE(LeeTasasComprobante("C", "C01", "0000100000009", "FCA", lml, lme));
    EXPECT_EQ(lml(0, 0), QStringLiteral("1"));
    EXPECT_EQ(lml(0, 2), QStringLiteral("100"));
    EXPECT_EQ(lme(0, 4), QStringLiteral("0.02"));
    // Rate 2 had no amounts when saved, so no row exists for it and the second grid row comes back
    // empty.
    EXPECT_TRUE(lml(1, 0).isEmpty());
    // scaled load: local amounts doubled, foreign zeroed
    ASSERT_TRUE(CargaGrillaTasas("C", "C01", "0000100000009", "FCA", lml, lme, 2, 0));
    // The two factors apply separately: 100 times 2 gives 200 in the local grid, while a factor of
    // 0 leaves the text 0 in the foreign one, not an empty cell.
    EXPECT_EQ(lml(0, 2), QStringLiteral("200"));
    EXPECT_EQ(lme(0, 2), QStringLiteral("0"));
    // a voucher without rows loads the rate list
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI021A01','%1')")
                        .arg(Funcion({{26, QStringLiteral("21")}, {61, QStringLiteral("1")}}))));
    // With no stored rows, the load still succeeds and offers the rates from TABLAS with blank
    // amounts. The 200 left in the grid by the previous load must be gone.
    ASSERT_TRUE(CargaGrillaTasas("C", "C02", "X", "FCA", lml, lme, 1, 1));
    EXPECT_EQ(lml(0, 0), QStringLiteral("1"));
    EXPECT_TRUE(lml(0, 2).isEmpty());
    // LeeTasasComprobante has no such fallback: it also returns true when nothing is stored, but
    // empties the grid, including the rate just loaded.
    ASSERT_TRUE(LeeTasasComprobante("C", "C02", "X", "FCA", lml, lme));
    EXPECT_TRUE(lml(0, 0).isEmpty());
}

TEST_P(Tasas, DuplicateControlOfSupplierVouchers)
{
    CargarDatos();
    // The SI121 rows map a voucher code to its kind through ALFA02, so FFX counts as FF and OPX as
    // OP. The duplicate search asks by kind while CTAPROCOMP stores the code.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,ALFA02) VALUES ('SI121FFX','FF')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,ALFA02) VALUES ('SI121OPX','OP')")));
    const QString comp = QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO,NROREAL,LETRA,CAI) VALUES "
                                        "('%1','%2','%3','%4','%5','%6')");
    ASSERT_TRUE(Sql(comp.arg("P001", "0000100000001", "FCP", "000100000123", "A", "111")));   // 4-digit branch
    ASSERT_TRUE(Sql(comp.arg("P002", "0000100000002", "FFX", "0000100000500", "A", "222")));
    ASSERT_TRUE(Sql(comp.arg("P003", "0000100000003", "OPX", "0000100000900", "X", "")));
    // A reference to the global settings, so assigning through p changes what the control does.
    // The field ControlaComprobanteDuplicado shares its name with the function called at the end
    // of this test; S makes the CAI part of the comparison and N leaves it out.
    auto& p = Types::ParametrosEmpresa;
    struct Caso { const char* parte; const char* numero; const char* tipo; const char* letra; const char* cai; const char* control; bool esperado; };
    // A 13-digit number is a 5-digit branch plus 8 digits: 0000100000123 is branch 00001, number
    // 00000123. The stored 000100000123 is the same voucher with branch 0001, so both spellings
    // must find it.
    const Caso casos[] = {
        {"P001", "0000100000123", "FP", "A", "", "N", true},     // 5-digit branch finds the 4-digit one
        {"P001", "000100000123", "FP", "A", "", "N", true},
        {"P001", "0000100000123", "FP", "B", "", "N", false},    // other letter
        {"P002", "0000100000123", "FP", "A", "", "N", false},    // other supplier
        {"P001", "0000100000123", "CP", "A", "", "N", false},    // other kind
        {"P002", "0000100000500", "FP", "A", "", "N", true},     // FP and FF share the numbering
        {"P002", "0000100000500", "FF", "A", "", "N", true},
        {"P001", "0000100000123", "FF", "A", "", "N", true},
        {"P001", "0000100000123", "FP", "A", "999", "S", false}, // other CAI, compared
        {"P001", "0000100000123", "FP", "A", "111", "S", true},
        {"P001", "0000100000123", "FP", "A", "999", "N", true},  // CAI not compared
        {"P009", "0000100000900", "OP", "X", "", "N", true},     // payment orders of any supplier
        {"P001", "0000100000123", "PR", "A", "", "N", false},
    };
    for (const auto& c : casos) {
        p.ControlaComprobanteDuplicado = QString::fromLatin1(c.control);
        // The final false asks for the answer without a message, which the empty box list after
        // the loop confirms even for the duplicates found.
        EXPECT_EQ(ControlaNroRealDuplicado(c.parte, c.numero, c.tipo, 1, c.letra, "N", c.cai, false), c.esperado)
            << c.parte << " " << c.numero << " " << c.tipo << " " << c.letra << " " << c.cai;
    }
    EXPECT_TRUE(ui().cajas.empty());
    p.ControlaComprobanteDuplicado = QStringLiteral("S");
    EXPECT_TRUE(ControlaNroRealDuplicado("P001", "0000100000123", "FP", 1, "A", "N", "111", true));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Comprobante"));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral(" con el Nº CAI/CAE 111 esta duplicado para el proveedor P001")));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
    // Payment orders are searched across suppliers, so the message names P003, who holds the
    // order, and not P009, who was asked about.
    EXPECT_TRUE(ControlaNroRealDuplicado("P009", "0000100000900", "OP", 1, "X", "N", "", true));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral(" esta duplicado en el proveedor P003")));
    // editing: the voucher itself is not its own duplicate
    EXPECT_FALSE(ControlaComprobanteDuplicado("P001", "0000100000001", "FCP", "0000100000123", "FP", "A", "", "", false));
    // The same real number under another internal number is a duplicate, since the stored voucher
    // is no longer the one being edited.
    EXPECT_TRUE(ControlaComprobanteDuplicado("P001", "0000100000099", "FCP", "0000100000123", "FP", "A", "", "", false));
    EXPECT_FALSE(ControlaComprobanteDuplicado("P001", "0000100000099", "FCP", "0000100000123", "RE", "A", "", "", false));
}

TEST_P(Tasas, RetentionCertificates)
{
    // The certificate belongs to P007 but is looked up for P001: kind CU searches RETENCIO by
    // number, whoever the supplier is.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO RETENCIO (PROVEEDOR,CARTA,CAI) VALUES ('P007','0000100000044','77')")));
    Types::ParametrosEmpresa.ControlaComprobanteDuplicado = QStringLiteral("S");
    // With the CAI control on, an empty CAI still matches the stored 77. A different one, such as
    // 78 below, rules the match out.
    EXPECT_TRUE(ControlaNroRealDuplicado("P001", "0000100000044", "CU", 1, "", "", "", true));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Certificado"));
    EXPECT_FALSE(ControlaNroRealDuplicado("P001", "0000100000044", "CU", 1, "", "", "78", false));
}

// Runs the Tasas tests once for each engine that Motores() supplies, with NombreMotor naming the
// instances.
INSTANTIATE_TEST_SUITE_P(Motores, Tasas, Motores(), NombreMotor);

TEST(CargaMensajesRechazoCAE, FillsThirteenMotives)
{
    std::array<QString, 21> t;
    // A leftover text in the last slot shows that the function clears old entries as well as
    // writing its own. Slots 0 and 14 stay empty, so the motives are indexed from 1.
    t[20] = QStringLiteral("x");
    CargaMensajesRechazoCAE(t);
    EXPECT_EQ(t[8], QStringLiteral("LA CUIT DEL COMPRADOR ES INVALIDA"));
    EXPECT_TRUE(t[6].endsWith(QStringLiteral("CLASE \"A\"")));
    EXPECT_TRUE(t[0].isEmpty());
    EXPECT_TRUE(t[14].isEmpty());
    EXPECT_TRUE(t[20].isEmpty());
}
