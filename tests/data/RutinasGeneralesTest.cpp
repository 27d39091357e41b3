/*
 * Runs tables of inputs through the rounding, number, text, check-digit and date routines and
 * compares each result with a fixed expected value. Several routines read the separators, the
 * country or the number of decimals from process-wide globals, so a test that sets them first
 * declares a Globales, whose destructor puts the old values back. Date results are compared as
 * serial numbers built by Ole, as QDate or as text. Tests on the FechasUi fixture also read the
 * message boxes recorded by ui(), and either clear that list or look at its last box so that an
 * earlier call's box is not mistaken for theirs.
 */
#include "support/Soporte.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"

#include <QDate>

namespace RG = RutinasGenerales;
namespace RQ = RutinasQuimel;

namespace {
// Restores the globals a test changes.
struct Globales {
    // The initializers copy the current values when the object is made, so it must be declared
    // before the test's first assignment. Declared later, it would save the changed values and
    // leave them to the next test.
    QString dec = RG::SeparadorDecimal, mil = RG::SeparadorMiles, pais = Types::ParametrosEmpresa.Pais;
    int decimales = Types::ParametrosEmpresa.DecimalesImporte;
    // Runs however the test body is left, including the early return of a failed ASSERT.
    ~Globales()
    {
        RG::SeparadorDecimal = dec;
        RG::SeparadorMiles = mil;
        Types::ParametrosEmpresa.Pais = pais;
        Types::ParametrosEmpresa.DecimalesImporte = decimales;
    }
};
// Gives a day as the double the date routines work with. Whole days are exact in a double, so
// EXPECT_EQ is enough and no tolerance is needed.
double Ole(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }
class FechasUi : public Soporte::PruebaConUi {};
} // namespace

// 1.005 is stored as a double slightly below 1.005, so rounding the stored value strictly would
// give 1.00; the expected 1.01 needs a small push away from zero. The push must stay tiny:
// 2.344999 is 234.4999 hundredths and still has to give 2.34. For -0.004 the sign of the zero does
// not matter, as EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal.
TEST(Redondeo, HalfAwayFromZeroWithBias)
{
    struct Caso { double x; int d; double esperado; };
    const Caso casos[] = {
        {1.005, 2, 1.01}, {-1.005, 2, -1.01}, {2.344999, 2, 2.34}, {0.125, 2, 0.13}, {-0.125, 2, -0.13},
        {0.124999, 2, 0.12}, {0.0, 2, 0.0}, {2.5, 0, 3.0}, {-2.5, 0, -3.0}, {1234.5678, 3, 1234.568},
        {-0.004, 2, 0.0}, {1e12 + 0.5, 0, 1e12 + 1},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(RG::RedondeaDecimales(c.x, static_cast<qint16>(c.d)), c.esperado) << c.x << " d=" << c.d;
    EXPECT_DOUBLE_EQ(RG::Redondea2(-0.125), -0.13);
}

TEST(Redondeo, LocalCurrencyUsesCompanyDecimals)
{
    Globales g;
    // Zero decimals is a real setting, not "unset": 1234.5 must become 1235, with no fallback to
    // two decimals.
    Types::ParametrosEmpresa.DecimalesImporte = 0;
    EXPECT_DOUBLE_EQ(RG::RedondeaMonedaLocal(1234.5), 1235.0);
    Types::ParametrosEmpresa.DecimalesImporte = 3;
    EXPECT_DOUBLE_EQ(RG::RedondeaMonedaLocal(-1.0005), -1.001);
}

TEST(Numeros, ReadingTypedNumbers)
{
    Globales g;
    RG::SeparadorDecimal = QStringLiteral(".");
    RG::SeparadorMiles = QStringLiteral(",");
    struct Caso { const char* t; double v; };
    // The whole text has to be a number, apart from blanks around it. "12abc" gives 0 and not its
    // leading 12, and "1.2.3" gives 0 as well, so a result of 0 does not tell a typed zero from
    // unreadable text.
    const Caso punto[] = {{"", 0}, {"abc", 0}, {"  12  ", 12}, {"1,234.5", 1234.5}, {"-3.25", -3.25},
                          {"12abc", 0}, {"1.2.3", 0}};
    for (const auto& c : punto) EXPECT_DOUBLE_EQ(RG::ValorNumerico(QString::fromUtf8(c.t)), c.v) << c.t;
    // These two fix the meaning of the separators by their name and not by the globals, which is
    // why the same texts are read again below with the separators swapped.
    EXPECT_DOUBLE_EQ(RG::ValorComaDecimal(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_DOUBLE_EQ(RG::ValorPuntoDecimal(QStringLiteral("1,234.5")), 1234.5);
    EXPECT_DOUBLE_EQ(RG::ValorCualquierSeparador(QStringLiteral("7,25")), 7.25);

    // Comma decimals: the swapped separators must not turn thousands into decimals.
    RG::SeparadorDecimal = QStringLiteral(",");
    RG::SeparadorMiles = QStringLiteral(".");
    EXPECT_DOUBLE_EQ(RG::ValorNumerico(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_DOUBLE_EQ(RG::ValorPuntoDecimal(QStringLiteral("1,234.5")), 1234.5);
    EXPECT_DOUBLE_EQ(RG::ValorComaDecimal(QStringLiteral("1.234,5")), 1234.5);
    // Both times this routine gets the mark that is not the configured decimal separator: "7,25"
    // under a point, "7.25" under a comma.
    EXPECT_DOUBLE_EQ(RG::ValorCualquierSeparador(QStringLiteral("7.25")), 7.25);
    EXPECT_EQ(RG::MascaraNumerica(1234.5, 2), QStringLiteral("1234,50"));
}

TEST(Numeros, MaskAndPrintoutFormat)
{
    Globales g;
    RG::SeparadorDecimal = QStringLiteral(".");
    EXPECT_EQ(RG::MascaraNumerica(1234.5, 2), QStringLiteral("1234.50"));
    EXPECT_EQ(RG::MascaraNumerica(-7.005, 2), QStringLiteral("-7.01"));
    EXPECT_EQ(RG::MascaraNumerica(7.6, 0), QStringLiteral("8"));

    // An ancho of 0 gives sixteen characters. A longer number keeps its right end, so 1.234.567,00
    // in a width of 5 comes out as 67,00. grupos limits the thousands points, counted from the
    // right: 1234567 with 1 gives 1234.567,00, while 0 sets no limit here. A value that rounds to
    // zero, such as 0.004 with two decimals, prints as blanks unless cero is true.
    struct Caso { int dec; double v; int ancho, grupos; bool cero; const char* esperado; };
    const Caso casos[] = {
        {2, 1234567.891, 0, 0, false, "    1.234.567,89"},
        {0, -5, 0, 0, false, "              -5"},
        {2, 1234567890123.0, 20, 3, false, "   1234.567.890.123,00"},
        {2, 1234567.0, 0, 1, false, "     1234.567,00"},
        {2, 0.004, 8, 0, false, "        "},
        {2, 0.0, 8, 0, true, "    0,00"},
        {2, 0.05, 6, 0, false, "  0,05"},
        {3, -0.5, 0, 0, false, "          -0,500"},
        {2, 1234567.0, 5, 0, false, "67,00"},
    };
    for (const auto& c : casos) {
        QString esperado = QString::fromUtf8(c.esperado);
        // The literal of the 20-wide case has 22 characters; cutting it from the left leaves one
        // blank before the 19 characters of the number.
        if (c.ancho == 20) esperado = esperado.right(20);
        // The comma decimals are expected although SeparadorDecimal is a point here: this format
        // does not follow that global.
        EXPECT_EQ(RutinasImpresion::FormateaNumero(c.dec, c.v, c.ancho, c.grupos, c.cero), esperado) << c.v;
    }
}

TEST(Texto, FiltersAndSmallRoutines)
{
    Globales g;
    EXPECT_EQ(RG::SoloDigitosYSeparadores(QStringLiteral("$ 1.234,5x")), QStringLiteral("1.234,5"));
    // The Ñ counts as a letter, but the accented ú is dropped along with the blank, the digits and
    // the hyphen.
    EXPECT_EQ(RG::SoloLetras(QStringLiteral("Ñandú 12-b")), QStringLiteral("Ñandb"));
    EXPECT_EQ(RG::SoloLetrasYNumeros(QStringLiteral("a-ñ 9")), QStringLiteral("añ9"));
    // The country decides whether letters survive: with a blank country the final A goes, with "P"
    // the final a stays, in its own case.
    Types::ParametrosEmpresa.Pais = QStringLiteral(" ");
    EXPECT_EQ(RG::SoloDigitosCuit(QStringLiteral("20-1234567-A")), QStringLiteral("201234567"));
    Types::ParametrosEmpresa.Pais = QStringLiteral("P");
    EXPECT_EQ(RG::SoloDigitosCuit(QStringLiteral("80012345-a")), QStringLiteral("80012345a"));
    EXPECT_TRUE(RutinasZebrio::EsCuitEspecial(QStringLiteral(" 77-777701-5 ")));
    EXPECT_FALSE(RutinasZebrio::EsCuitEspecial(QStringLiteral("7777770")));
    // Blanks at the ends are ignored, but one between digits counts as a non-digit. Empty text
    // gives false, so a false result does not mean that there is a number.
    EXPECT_FALSE(RG::TieneNoDigitos(QStringLiteral(" 123 ")));
    EXPECT_TRUE(RG::TieneNoDigitos(QStringLiteral("12 3")));
    EXPECT_FALSE(RG::TieneNoDigitos(QString()));
    EXPECT_EQ(RG::QuitaPrefijo(QStringLiteral("dbo.Tabla"), QStringLiteral("DBO.")), QStringLiteral("Tabla"));
    EXPECT_EQ(RG::QuitaPrefijo(QStringLiteral("Tabla"), QStringLiteral("DBO.")), QStringLiteral("Tabla"));
    // The width is exact: longer text is cut to it as well as shorter text padded.
    EXPECT_EQ(RQ::RellenaDerecha(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(RQ::RellenaDerecha(12, 4), QStringLiteral("12  "));
    EXPECT_EQ(RG::TextoHastaNulo(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), QStringLiteral("ab"));
    // With true the comma is kept and the field quoted; with false there are no quotes, so the
    // comma itself turns into a blank.
    EXPECT_EQ(RG::CampoTextoComas(QStringLiteral(" a,b "), true), QStringLiteral("\"a,b\""));
    EXPECT_EQ(RG::CampoTextoComas(QStringLiteral(" a,b "), false), QStringLiteral("a b"));
    EXPECT_EQ(RG::Mayor(-1, 2), 2);
    EXPECT_EQ(RG::Menor(-1, 2), -1);
}

// Trailing blanks, tabs, line ends and nulls go first. Then a semicolon or a quote in the text
// makes the field quoted, with inner quotes doubled. The all-blank case matches QString() because
// a null and an empty QString compare equal.
TEST(Texto, CsvField)
{
    struct Caso { QString entrada, esperado; };
    const Caso casos[] = {
        {QStringLiteral("linea\r\n"), QStringLiteral("linea")},
        {QStringLiteral("a;b"), QStringLiteral("\"a;b\"")},
        {QStringLiteral("di \"hola\"  "), QStringLiteral("\"di \"\"hola\"\"\"")},
        {QStringLiteral("x\t  "), QStringLiteral("x")},
        {QStringLiteral("x") + QChar(0), QStringLiteral("x")},
        {QStringLiteral("   "), QString()},
    };
    for (const auto& c : casos) EXPECT_EQ(RutinasBaseDatos::CampoTextoCSV(c.entrada), c.esperado) << c.entrada.toStdString();
}

TEST(Codigos, Mod11AndCountryCodes)
{
    Globales g;
    // With weights up to 11 none repeats over eight digits: 5*2+4*3+3*4+2*5+1*6+0+0+8*9 = 122, and
    // 122 mod 11 = 1. 11-1 would be 10, which is not one digit, so the result is 0.
    EXPECT_EQ(RutinasZebrio::DigitoVerificadorMod11(QStringLiteral("80012345"), 11), QStringLiteral("0"));
    // Weights 3,2,7,6,5,4,3,2 from the left: 8*3+0+0+6+10+12+12+10 = 74, 74 mod 11 = 8, digit 3.
    EXPECT_EQ(RutinasZebrio::DigitoVerificadorMod11(QStringLiteral("80012345"), 7), QStringLiteral("3"));
    // A letter counts as its code: "A1" is "651", weights 4,3,2: 24+15+2 = 41, 41 mod 11 = 8, digit 3.
    EXPECT_EQ(RutinasZebrio::DigitoVerificadorMod11(QStringLiteral("a1"), 11), QStringLiteral("3"));
    EXPECT_EQ(RutinasZebrio::CodigoAfipRemito(QStringLiteral("X")), QStringLiteral("94"));
    EXPECT_EQ(RutinasZebrio::CodigoAfipRemito(QStringLiteral("R")), QStringLiteral("91"));
    const std::pair<const char*, const char*> paises[] = {{"P", "221"}, {"B", "202"}, {"U", "225"}, {"R", "222"},
                                                          {"Z", "203"}, {"M", "218"}, {"C", "208"}, {" ", "200"}};
    for (auto [p, c] : paises) {
        Types::ParametrosEmpresa.Pais = QString::fromLatin1(p);
        EXPECT_EQ(RG::CodigoPaisEmpresa(), QString::fromLatin1(c)) << p;
    }
}

TEST(Fechas, ConversionsAndCenturyRule)
{
    // A two-digit year up to 50 belongs to 2000 and 51 to 1900, a different limit from
    // FechaDeMascara's below. Underscores left by an input mask are ignored, the format's case
    // does not matter, and an unknown format such as "otro" gives DDMMYYYY.
    struct Caso { const char* f; const char* fmt; const char* esperado; };
    const Caso casos[] = {
        {"150350", "YYYYMMDD", "20500315"}, {"150351", "YYYYMMDD", "19510315"},
        {"150300", "yymmdd", "000315"}, {"150324__", "DD/MM/YYYY", "15/03/2024"},
        {"01022024", "DD/MM/YY", "01/02/24"}, {"01022024", "MM/DD/YYYY", "02/01/2024"},
        {"01022024", "DDMMYY", "010224"}, {"010224", "otro", "01022024"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RQ::ConvierteFecha(QString::fromLatin1(c.f), QString::fromLatin1(c.fmt)), QString::fromLatin1(c.esperado)) << c.f;
    EXPECT_EQ(RQ::FormateaFecha(QStringLiteral("15/03/2024"), QStringLiteral("S"), QStringLiteral("-")), QStringLiteral("24-03-15"));
    EXPECT_EQ(RQ::FormateaFecha(QStringLiteral("150324__"), QString(), QString()), QStringLiteral("240315"));
    EXPECT_EQ(RG::FechaConBarras(QStringLiteral("20240315")), QStringLiteral("2024/03/15"));
}

TEST(Fechas, MaskedDatesAndMonthArithmetic)
{
    EXPECT_EQ(RG::FechaDeMascara(QStringLiteral("15/03/2024"), QStringLiteral("D")), Ole(2024, 3, 15));
    // Here the century changes between 29 and 30: 29 is 2029 and 30 is 1930.
    EXPECT_EQ(RG::FechaDeMascara(QStringLiteral("15/03/29"), QStringLiteral("D")), Ole(2029, 3, 15));
    EXPECT_EQ(RG::FechaDeMascara(QStringLiteral("15/03/30"), QStringLiteral("D")), Ole(1930, 3, 15));
    EXPECT_EQ(RG::FechaDeMascara(QStringLiteral("2024-03-15"), QStringLiteral("A")), Ole(2024, 3, 15));
    // A day past the month's end rolls over instead of failing: 32 December 2023 is 1 January
    // 2024. Callers that must refuse such a date need one of the validating routines.
    EXPECT_EQ(RG::FechaDeMascara(QStringLiteral("32/12/2023"), QStringLiteral("D")), Ole(2024, 1, 1));
    EXPECT_EQ(RG::FechaDeMascara(QStringLiteral("  /  /    "), QStringLiteral("D")), 0.0);
    EXPECT_EQ(RG::UltimoDiaMes(2, 2024), Ole(2024, 2, 29));
    // Month 13 carries into the next year, and NombreMes(13) likewise wraps to January.
    EXPECT_EQ(RG::UltimoDiaMes(13, 2023), Ole(2024, 1, 31));
    EXPECT_EQ(RG::DiasDelMes(2100, 2), 28);
    EXPECT_EQ(RG::DiasDelMes(2000, 2), 29);
    EXPECT_EQ(RG::NombreMes(13), QStringLiteral("ENERO"));
    EXPECT_EQ(RG::NombreMes(9), QStringLiteral("SEPTIEMBRE"));
    EXPECT_EQ(RG::FinDeAnioHaceSeisAnios(), Ole(QDate::currentDate().year() - 6, 12, 31));
}

TEST(Fechas, WorkingDays)
{
    // Counting starts on the day after desde: from Wednesday 13 March, five days are 14, 15, 18,
    // 19 and 20. A negative n leaves the date as it is and does not count backwards.
    struct Caso { QDate desde; int n; QDate esperado; };
    const Caso casos[] = {
        {QDate(2024, 3, 15), 1, QDate(2024, 3, 18)},   // Friday + 1 = Monday
        {QDate(2024, 3, 16), 1, QDate(2024, 3, 18)},   // Saturday + 1 = Monday
        {QDate(2024, 3, 16), 0, QDate(2024, 3, 16)},   // nothing to add, even on a weekend
        {QDate(2024, 3, 13), 5, QDate(2024, 3, 20)},
        {QDate(2024, 3, 13), -2, QDate(2024, 3, 13)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Vb::DesdeOle(RQ::SumaDiasHabiles(Vb::FechaOle(c.desde), c.n)), c.esperado) << c.desde.toString().toStdString();
}

TEST_F(FechasUi, ImpossibleDatesAreRefused)
{
    // f holds day, month and year without separators. An untouched mask is not invalid, but a gap
    // among the digits is.
    struct Caso { const char* f; bool invalida; };
    const Caso casos[] = {
        {"29022024", false}, {"29022023", true}, {"29022100", true}, {"29022000", false},
        {"31042024", true}, {"00012024", true}, {"01002024", true}, {"01132024", true},
        {"________", false}, {"______", false}, {"15_32024", true}, {"150324", false}, {"310224", true},
    };
    for (const auto& c : casos) EXPECT_EQ(RQ::FechaInvalida(QString::fromLatin1(c.f)), c.invalida) << c.f;

    // A null aviso means that no box may appear. That is not the same as valida: "15/03/24" is
    // refused in silence.
    struct Texto { const char* t; bool valida; const char* aviso; };
    const Texto textos[] = {
        {"15/03/2024", true, nullptr},
        {"29/02/2100", false, "Día inválido para el mes especificado"},
        {"29/02/2000", true, nullptr},
        {"00/03/2024", false, "Día inválido para el mes especificado"},
        {"15/00/2024", false, "Mes Inválido"},
        {"15/13/2024", false, "Mes Inválido"},
        {"15/03/24", false, nullptr},
    };
    for (const auto& c : textos) {
        ui().cajas.clear();
        EXPECT_EQ(RG::ValidaFechaTexto(QString::fromLatin1(c.t)), c.valida) << c.t;
        if (c.aviso) {
            // Fatal, because the next lines index the first box.
            ASSERT_EQ(ui().cajas.size(), 1u) << c.t;
            EXPECT_EQ(ui().cajas[0].texto, QString::fromUtf8(c.aviso));
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Control de Fecha"));
        } else {
            EXPECT_TRUE(ui().cajas.empty()) << c.t;
        }
    }

    ui().cajas.clear();
    // The result has the opposite sense to ValidaFechaTexto: true reports the impossible
    // 31/02/2024 and false lets the empty mask pass. The two calls together leave a single box.
    EXPECT_FALSE(RQ::ValidaFechaMascara(QStringLiteral("________"), QStringLiteral("__/__/____")));
    EXPECT_TRUE(RQ::ValidaFechaMascara(QStringLiteral("3102____"), QStringLiteral("31/02/2024")));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Fecha Inválida"));
}

TEST_F(FechasUi, DateRangeChecks)
{
    EXPECT_TRUE(RG::ControlaRangoFechas(10, 10));
    EXPECT_FALSE(RG::ControlaRangoFechas(11, 10));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("La Fecha Hasta es Menor a la Desde."));
    // A zero stands for a missing date. {5, 0} is also out of order, yet it expects the due date's
    // own message, so the zero checks come before the comparison.
    struct Caso { double e, v; const char* aviso; };
    const Caso casos[] = {{0, 5, "Fecha de Emisión Errónea"}, {5, 0, "Fecha de Vencimiento Errónea"},
                          {5, 4, "La Fecha de Vencimiento es Menor a la de Emisión."}};
    for (const auto& c : casos) {
        EXPECT_FALSE(RG::ControlaFechasEmisionVencimiento(c.e, c.v));
        EXPECT_EQ(ui().Ultima().texto, QString::fromUtf8(c.aviso));
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Fechas"));
    }
    EXPECT_TRUE(RG::ControlaFechasEmisionVencimiento(5, 5));
}
