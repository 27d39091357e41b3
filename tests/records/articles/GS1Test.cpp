/*
 * Checks how a GS1 barcode text is split into identifier and value pairs, and how a single value,
 * the expiry date or the serial number is taken from it. IdentificadoresGS1 fills a table that the
 * caller passes in, with rows in the order of the code, while the other functions return one text.
 * The V helper gives the lookups one fixed day, so results that depend on today stay the same.
 * Neither the database nor the interface takes part.
 */
#include "data/RutinasGeneralesGS1.h"

#include <gtest/gtest.h>

using namespace RutinasGenerales;

namespace {

const QChar GS(0x1D);
// The day taken as today. The all-zero date and the choice of century both count from it, so
// moving it changes expected values below.
const QDate kHoy(2026, 12, 13);

QString V(const QString& codigo, const char* dato) { return ValorIdentificadorGS1(codigo, QLatin1String(dato), kHoy); }

} // namespace

TEST(GS1, DescomponeLosCuatroIdentificadoresSinElSeparador)
{
    // 01 takes 14 digits and 17 takes six, so neither needs a separator. The lot after 10 has no
    // fixed length: without GS it would swallow the 21 and its serial.
    const QString codigo = QStringLiteral("0107791234567890") + QStringLiteral("17261231") + QStringLiteral("10L123") +
                           GS + QStringLiteral("21S9");
    TablaGS1 t;
    IdentificadoresGS1(codigo, t);
    // The table has its full number of rows even for four identifiers; the unused ones are blank,
    // as row 4 shows.
    ASSERT_EQ(t.size(), size_t(FilasGS1));
    EXPECT_EQ(t[0].identificador, QStringLiteral("01"));
    EXPECT_EQ(t[0].valor, QStringLiteral("07791234567890"));
    EXPECT_EQ(t[0].descripcion, QStringLiteral("Número Mundial de Artículo Comercial"));
    EXPECT_EQ(t[1].valor, QStringLiteral("261231"));
    EXPECT_EQ(t[2].identificador, QStringLiteral("10"));
    EXPECT_EQ(t[2].valor, QStringLiteral("L123"));
    EXPECT_EQ(t[3].identificador, QStringLiteral("21"));
    EXPECT_EQ(t[3].valor, QStringLiteral("S9"));
    EXPECT_TRUE(t[4].identificador.isEmpty());
    // the two other separators a scanner may send
    for (const QChar sep : {QChar(0xCA), QChar(0xE8)}) {
        // The table still holds the first code, so row 1 must change from the expiry date to the
        // lot.
        IdentificadoresGS1(QStringLiteral("010779123456789010LOTE7") + sep + QStringLiteral("21SERIE"), t);
        EXPECT_EQ(t[1].valor, QStringLiteral("LOTE7"));
        EXPECT_EQ(t[2].valor, QStringLiteral("SERIE"));
    }
}

TEST(GS1, CasosDeLecturaYFechas)
{
    const QString gtin = QStringLiteral("0107791234567890");
    struct Caso {
        QString codigo;
        const char* dato;
        QString esperado;
        // Printed when a row fails, as the rows have no other name.
        const char* porque;
    } casos[] = {
        {QStringLiteral("01077912345678901726123"), "01", QString(), "23 characters are not read"},
        {QStringLiteral("7791234567890"), "01", QString(), "a plain EAN"},
        {gtin + QStringLiteral("10LOTE-SIN-FIN"), "10", QStringLiteral("LOTE-SIN-FIN"), "lot up to the end"},
        {gtin + GS + QStringLiteral("10LOTE99999"), "10", QString(), "a separator after a fixed value ends it"},
        {gtin + QStringLiteral("99XYZ10LOTE99999"), "10", QString(), "an unknown identifier ends it"},
        {gtin + QStringLiteral("99XYZ10LOTE99999"), "01", QStringLiteral("07791234567890"), "what came before stays"},
        {gtin + QStringLiteral("11240101172402001055") + GS + QStringLiteral("21SER"), "21", QStringLiteral("SER"),
         "the fifth identifier is found"},
        {gtin + QStringLiteral("17240200") + QStringLiteral("10AAAAAAAA"), "17", QStringLiteral("29/02/2024"),
         "day 00 in a leap February"},
        {gtin + QStringLiteral("17230231") + QStringLiteral("10AAAAAAAA"), "17", QStringLiteral("03/03/2023"),
         "31 February rolls forward"},
        {gtin + QStringLiteral("17240231") + QStringLiteral("10AAAAAAAA"), "17", QStringLiteral("02/03/2024"),
         "31 February of a leap year"},
        {gtin + QStringLiteral("17000000") + QStringLiteral("10AAAAAAAA"), "17", QStringLiteral("31/12/2026"),
         "all zeros: the current month's last day"},
        {gtin + QStringLiteral("17241300") + QStringLiteral("10AAAAAAAA"), "17", QStringLiteral("31/01/2025"),
         "month 13 is January of the next year"},
        {gtin + QStringLiteral("13240200") + QStringLiteral("10AAAAAAAA"), "13", QStringLiteral("240200"),
         "packing date stays raw"},
        {gtin + QStringLiteral("17300115") + QStringLiteral("10AAAAAAAA"), "17", QStringLiteral("15/01/2030"),
         "year 30 is 2030"},
        {gtin + QStringLiteral("17770115") + QStringLiteral("10AAAAAAAA"), "17", QStringLiteral("15/01/1977"),
         "more than fifty years ahead is last century"},
        {gtin + QStringLiteral("10PRIMERO") + GS + QStringLiteral("10SEGUNDO"), "10", QStringLiteral("PRIMERO"),
         "the first occurrence wins"},
    };
    // An empty expected text means that nothing was found. For the century, with today in 2026,
    // year 30 is four years ahead and stays 2030, while 2077 would be 51 years ahead and becomes
    // 1977.
    for (const Caso& c : casos) EXPECT_EQ(V(c.codigo, c.dato), c.esperado) << c.porque;
}

TEST(GS1, SerieVencimientoYTablaLlena)
{
    const QString conSerie = QStringLiteral("010779123456789017261231") + QStringLiteral("21NUMERO-DE-SERIE-LARGO");
    // The serial has 21 characters and the last 15 are kept, here "-DE-SERIE-LARGO".
    EXPECT_EQ(SerieGS1(conSerie), QStringLiteral("NUMERO-DE-SERIE-LARGO").right(15));
    // Text that is not a GS1 code is taken as the serial itself. It is trimmed before the cut, or
    // the two trailing blanks would use up two of the 15 places.
    EXPECT_EQ(SerieGS1(QStringLiteral("  ABCDEFGHIJKLMNOPQRST  ")), QStringLiteral("FGHIJKLMNOPQRST"));
    EXPECT_EQ(VencimientoGS1(conSerie, kHoy), QStringLiteral("31/12/2026"));
    // With no expiry to read, the text comes back as it was given.
    EXPECT_EQ(VencimientoGS1(QStringLiteral("7791234567890"), kHoy), QStringLiteral("7791234567890"));

    // reading stops when the table is full
    QString muchos = QStringLiteral("0107791234567890");
    // Each 2099 is identifier 20 with the value 99, so together with the 01 the code holds 151
    // pairs.
    for (int i = 0; i < 150; ++i) muchos += QStringLiteral("2099");
    TablaGS1 t;
    IdentificadoresGS1(muchos, t);
    ASSERT_EQ(t.size(), size_t(FilasGS1));
    EXPECT_EQ(t[100].identificador, QStringLiteral("20"));
}
