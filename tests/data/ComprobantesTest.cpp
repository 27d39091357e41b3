/*
 * Table-driven checks of voucher numbering, number display and authority code lookup in
 * RutinasZebrio. The first two tests set country and branch length in the global
 * Types::ParametrosEmpresa through a scoped guard, then compare each row's result with its
 * expected text. The code lookup test sets no country, so it runs with whatever the globals hold.
 */
#include "support/Soporte.h"

#include "data/RutinasZebrioComprobantes.h"
#include "data/RutinasZebrioNumeracion.h"
#include "data/Types.h"

namespace RZ = RutinasZebrio;

namespace {
// Sets the country and branch length for one test and restores them.
struct PaisPrueba {
    // Default member initializers run before the constructor body, so these two fields hold the
    // old settings by the time the body overwrites the globals.
    QString pais = Types::ParametrosEmpresa.Pais;
    int largo = Types::ParametrosEmpresa.LongitudSucursal;
    PaisPrueba(const char* p, int l)
    {
        Types::ParametrosEmpresa.Pais = QString::fromLatin1(p);
        Types::ParametrosEmpresa.LongitudSucursal = l;
    }
    // Restoring in the destructor undoes the change at the end of each loop pass, so one row's
    // country can't leak into the next row or test.
    ~PaisPrueba()
    {
        Types::ParametrosEmpresa.Pais = pais;
        Types::ParametrosEmpresa.LongitudSucursal = largo;
    }
};
} // namespace

TEST(Numeracion, NextCounterByCountry)
{
    struct Caso { const char* pais; int largo; const char* codigo; const char* contador; const char* siguiente; };
    // Wrapping skips zero and leaves the prefix alone: 99999999 gives 00000001, P keeps its first
    // digit (19999999 to 10000001), and U keeps its letters (AB999999 to AB000001). An empty
    // counter starts at 1, and padding spaces are ignored.
    const Caso casos[] = {
        {" ", 5, "FC", "99999999", "00000001"},
        {" ", 5, "FC", "", "00000001"},
        {" ", 5, "FC", "00000123", "00000124"},
        {" ", 5, "OP", "  42", "00000043"},
        {"P", 6, "FC", "19999999", "10000001"},
        {"P", 6, "FC", "", "00000001"},
        {"P", 6, "FC", "20000041", "20000042"},
        {"P", 6, "OP", "19999999", "20000000"},   // not a Paraguayan list code: 8 digits
        {"U", 4, "FC", "A0000123", "A0000124"},
        {"U", 4, "FC", "AB999999", "AB000001"},
        {"U", 4, "FC", "00000099", "00000100"},
        {"U", 4, "FC", "", "00000001"},
    };
    for (const auto& c : casos) {
        PaisPrueba p(c.pais, c.largo);
        EXPECT_EQ(RZ::SiguienteContador(QString::fromLatin1(c.contador), QString::fromLatin1(c.codigo)),
                  QString::fromLatin1(c.siguiente))
            << "[" << c.pais << "] " << c.codigo << " " << c.contador;
    }
    // The row guards are gone here, so these calls run under the restored settings.
    EXPECT_EQ(RZ::IncrementaNumero(QStringLiteral("9999999"), 7), 1);
    // The sign is dropped: -5 counts as 5 and gives 6, not -4.
    EXPECT_EQ(RZ::IncrementaNumero(QStringLiteral("-5"), 8), 6);
    EXPECT_EQ(RZ::IncrementaNumero(QStringLiteral("123999"), 3), 1);   // wider counters lose their leading digits
}

TEST(Comprobantes, DisplayForms)
{
    struct Caso { const char* pais; int largo; const char* numero; const char* normal; const char* espaciado; const char* corto; };
    // In the P row the branch takes six characters and the counter's first digit is not shown:
    // 10000456 appears as 0000456. For U, the normal form omits the branch and the other two keep
    // it. A blank number gives empty text in all three forms.
    const Caso casos[] = {
        {" ", 5, "0000300000123", "00003-00000123", "00003-00000123", "00003-00000123"},
        {" ", 5, "3123", "03123-00003123", "03123-00003123", "03123-00003123"}, // short: both parts come from the same text,
        {" ", 5, "   ", "", "", ""},
        {"P", 6, "00100210000456", "001-002-0000456", "001-002-0000456", "001002-0000456"},
        {"B", 4, "000100000012", "000100000012", "0001 00000012", "000100000012"},
        {"U", 4, "0001A0000123", "A-0000123", "0001-A0000123", "0001-A0000123"},
        {"U", 4, "000100000123", "00000123", "0001-00000123", "0001-00000123"},
        {"R", 4, "000200000009", "0002-00000009", "0002-00000009", "0002-00000009"},
    };
    for (const auto& c : casos) {
        PaisPrueba p(c.pais, c.largo);
        const QString n = QString::fromLatin1(c.numero);
        EXPECT_EQ(RZ::FormatoNroComprobante(n), QString::fromLatin1(c.normal)) << c.numero;
        EXPECT_EQ(RZ::FormatoNroComprobanteEspaciado(n), QString::fromLatin1(c.espaciado)) << c.numero;
        EXPECT_EQ(RZ::FormatoNroComprobanteCorto(n), QString::fromLatin1(c.corto)) << c.numero;
    }
    // This guard lasts to the end of the test, so both splits below run with country U.
    PaisPrueba p("U", 4);
    QString serie, digitos;
    RZ::SeparaSerieNumeroCFE(QStringLiteral("ab12-34"), serie, digitos);
    EXPECT_EQ(serie, QStringLiteral("AB"));
    EXPECT_EQ(digitos, QStringLiteral("1234"));
    // The same output variables are reused, so this also checks that old contents are replaced.
    // The series stops at two letters, and a text without digits yields "0".
    RZ::SeparaSerieNumeroCFE(QStringLiteral("XYZ"), serie, digitos);
    EXPECT_EQ(serie, QStringLiteral("XY"));
    EXPECT_EQ(digitos, QStringLiteral("0"));
}

TEST(Comprobantes, AuthorityVoucherCodes)
{
    struct Caso { const char* tipo; const char* clase; const char* letra; const char* fiscal; const char* extra; const char* codigo; };
    // A filled tipo is the starting point and the letter can change it: 48 with B gives 43, while
    // 99 stays 99. A blank tipo, even a single space, falls back to clase, letra, fiscal and
    // extra. Combinations without a code expect empty text.
    const Caso casos[] = {
        {"48", "", "B", "", "", "43"},
        {"01", "", "T", "", "", "195"},
        {"04", "", "E", "", "", ""},
        {"99", "", "Q", "", "", "99"},
        {" ", "FC", "A", "L", "", "63"},
        {"", "FC", "A", "", "", "01"},
        {"", "FC", "B", "F", "", "82"},
        {"", "FC", "Q", "", "", ""},
        {"", "NC", "C", "J", "SP", "85"},
        {"", "NC", "Q", "B", "", "95"},
        {"", "FP", "A", "B", "", "94"},
        {"", "FP", "E", "", "SE", "67"},
        {"", "FF", "M", "L", "", "59"},
        {"", "FP", "T", "", "SP", "84"},
        {"", "DP", "A", "J", "", "202"},
        {"", "ND", "T", "", "", "196"},
        {"", "FR", "B", "", "", "206"},
        {"", "FO", "T", "", "", "195"},
        {"", "RF", "T", "", "", ""},
        {"", "TQ", "Z", "", "", "83"},
        {"", "RE", "X", "", "", "94"},
        {"", "RP", "R", "", "", "91"},
        {"", "OP", "A", "", "", ""},
    };
    // EXPECT_EQ doesn't stop the loop, so the inputs are streamed to tell failing rows apart.
    for (const auto& c : casos)
        EXPECT_EQ(RZ::CodigoComprobanteAFIP(QString::fromLatin1(c.tipo), QString::fromLatin1(c.clase),
                                            QString::fromLatin1(c.letra), QString::fromLatin1(c.fiscal),
                                            QString::fromLatin1(c.extra)),
                  QString::fromLatin1(c.codigo))
            << c.tipo << "/" << c.clase << "/" << c.letra << "/" << c.fiscal << "/" << c.extra;
}
