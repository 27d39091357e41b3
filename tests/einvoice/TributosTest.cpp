// Tribute lines from the perception grid, and fixed-width numbers.
#include "support/Soporte.h"

#include "data/Types.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/RutinasZebrioWSFE.h"

using namespace RutinasZebrio;

// Loads the same five-row grid twice, by the amounts in column 5 and then by those in column 6,
// and checks which tribute slots are filled. A row with amount 0 is passed over and leaves its
// slot as it was, which the values set beforehand make visible.
TEST(Tributos, LinesFromThePerceptionGrid)
{
    Types::ParametrosEmpresa = {};
    ClsCtacliWSFE r;
    r.MONEDAEXPORTACION = QStringLiteral("PES");
    r.TributoBaseImp.Fijar(1, 77);
    r.TributoAlic.Fijar(3, 9);
    // the grid as the voucher rules load it: rows of nine columns
    TablaTexto g(4, 8);
    auto fila = [&g](int f, const char* jur, const char* alic, const char* ml, const char* me) {
        g(f, 0) = QLatin1String(jur);
        g(f, 4) = QLatin1String(alic);
        g(f, 5) = QLatin1String(ml);
        g(f, 6) = QLatin1String(me);
    };
    fila(0, "BA", "3", "150", "1.5");
    fila(1, "ZP", "0", "20", "0");
    fila(2, "zp", "2", "10", "0");
    fila(3, "ZP", "5", "0", "0");
    fila(4, " ZP", "1", "1", "0");
    CargaTributosWSFE(r, g, 5);
    EXPECT_EQ(r.TributoId(0), QStringLiteral("2"));
    EXPECT_EQ(r.TributoDesc(0), QStringLiteral("Impuestos Provinciales"));
    // 150 at 3 per cent comes from a base of 150 * 100 / 3 = 5000.
    EXPECT_EQ(r.TributoBaseImp(0), 5000);
    EXPECT_EQ(r.TributoImporte(0), 150);
    EXPECT_EQ(r.TributoId(1), QStringLiteral("3"));
    EXPECT_EQ(r.TributoDesc(1), QStringLiteral("Impuestos Municipales"));
    EXPECT_EQ(r.TributoBaseImp(1), 77);   // rate 0 leaves the base
    EXPECT_EQ(r.TributoImporte(1), 20);
    // The municipal code must match exactly: zp in lower case, and ZP after a blank below, count
    // as provincial.
    EXPECT_EQ(r.TributoId(2), QStringLiteral("2"));
    EXPECT_EQ(r.TributoId(3), QString());   // amount 0: untouched
    EXPECT_EQ(r.TributoAlic(3), 9);
    EXPECT_EQ(r.TributoId(4), QStringLiteral("2"));

    ClsCtacliWSFE d;
    CargaTributosWSFE(d, g, 6);
    EXPECT_EQ(d.TributoImporte(0), 1.5);
    EXPECT_EQ(d.TributoBaseImp(0), 50);
    EXPECT_EQ(d.TributoId(1), QString());
}

TEST(Tributos, FixedWidthNumbers)
{
    EXPECT_EQ(FormatoNumeroFijo(1234.5, 12, 2, QString()), QStringLiteral("00000000123450"));
    // The sign takes one of the 12 + 2 positions.
    EXPECT_EQ(FormatoNumeroFijo(-1234.5, 12, 2, QString()), QStringLiteral("-0000000123450"));
    // Rounds to zero first, so no sign is left.
    EXPECT_EQ(FormatoNumeroFijo(-0.004, 3, 2, QString()), QStringLiteral("00000"));
    EXPECT_EQ(FormatoNumeroFijo(0.005, 1, 2, QStringLiteral(",")), QStringLiteral("0,01"));
    EXPECT_EQ(FormatoNumeroFijo(12.6, 4, 0, QStringLiteral(",")), QStringLiteral("0013"));
    // Too many digits widen the result instead of being cut.
    EXPECT_EQ(FormatoNumeroFijo(123456, 2, 0, QString()), QStringLiteral("123456"));
}
