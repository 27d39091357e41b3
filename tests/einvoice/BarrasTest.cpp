// Barcode font texts, Base64 and the tax authority's barcode.
#include "support/Soporte.h"

#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/EncriptaBarras.h"
#include "printing/RutinasImpresion.h"

#include <QDate>
#include <zint.h>

using namespace EncriptaBarras;

// The company parameters are rebuilt before each test, so a country set by one test can't reach
// the next. The barcode font is a separate global that SetUp leaves alone, which is why TearDown
// clears it.
class Barras : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.CuitNumerico = QStringLiteral("20111111112");
    }
    void TearDown() override
    {
        RutinasImpresion::FuenteCodigoBarras.clear();
        Soporte::PruebaConUi::TearDown();
    }
};

TEST_F(Barras, FontTexts)
{
    QString d = QStringLiteral(" 1234567 ");
    // 3x(1+3+5+7) + (2+4+6) = 60: check digit 0; pairs 12 34 56 70
    EXPECT_EQ(CodificarInterleavedDV(d), QStringLiteral("{") + QChar(12 + 33) + QChar(34 + 33) + QChar(56 + 33) + QChar(70 + 33) +
                                             QStringLiteral("} "));
    // The function takes its argument by reference and leaves it trimmed, so the caller's string
    // loses its blanks too.
    EXPECT_EQ(d, QStringLiteral("1234567"));
    QString t = QStringLiteral("123");
    // Without a check digit an odd count is filled with a zero on the left: 123 becomes the pairs
    // 01 and 23.
    EXPECT_EQ(CodificarInterleavedSinDV(t), QStringLiteral("{") + QChar(1 + 33) + QChar(23 + 33) + QStringLiteral("} "));
    QString noventa = QStringLiteral("95");
    // Pairs from 90 up use an offset of 71 instead of 33: 95 + 71 = 166, where 33 would have given
    // 128.
    EXPECT_EQ(CodificarInterleavedSinDV(noventa), QStringLiteral("{") + QChar(166) + QStringLiteral("} "));
    // This variant has other delimiters and offsets: 12 + 48 = 60 and 99 + 142 = 241.
    EXPECT_EQ(CodificarInterleaved(QStringLiteral("1299")), QStringLiteral("(") + QChar(60) + QChar(241) + QStringLiteral(")"));

    EXPECT_EQ(CodificarBarras(QStringLiteral("   ")), QString());
    RutinasImpresion::FuenteCodigoBarras = QStringLiteral("128AB");
    EXPECT_EQ(CodificarBarras(QStringLiteral(" 12 ")), QStringLiteral("{12~ "));
    Types::ParametrosEmpresa.Pais = QStringLiteral("U");
    // With country U the trimmed digits come back bare, although the font is still the one that
    // gave the framed text above.
    EXPECT_EQ(CodificarBarras(QStringLiteral(" 12 ")), QStringLiteral("12"));
    Types::ParametrosEmpresa.Pais = QStringLiteral(" ");
    RutinasImpresion::FuenteCodigoBarras = QStringLiteral("IIIBRASKOVE3");
    // Again an odd count gets a leading zero, and this font adds 140: 01 gives 141 and 23 gives
    // 163.
    EXPECT_EQ(CodificarBarras(QStringLiteral("123")), QStringLiteral("<") + QChar(141) + QChar(163) + QStringLiteral(">"));
}

TEST_F(Barras, Base64)
{
    EXPECT_EQ(Base64Encode("abc"), QStringLiteral("YWJj"));
    EXPECT_EQ(Base64Encode("ab"), QStringLiteral("YWI="));
    EXPECT_EQ(Base64Encode("a"), QStringLiteral("YQ=="));
    EXPECT_EQ(Base64Encode(QByteArray()), QString());
    QByteArray b;
    qint32 n = 0;
    QString e;
    // Line breaks and blanks inside the text are skipped before the groups of four are decoded.
    EXPECT_TRUE(Base64Decode(QStringLiteral("YW\r\nI= "), b, n, e));
    EXPECT_EQ(b, QByteArray("ab"));
    // Error number 1 stands for a length that is not a multiple of four, and 2, below, for a
    // character outside the alphabet.
    EXPECT_FALSE(Base64Decode(QStringLiteral("YWJ"), b, n, e));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(e, QStringLiteral("Bad Base64 string."));
    EXPECT_FALSE(Base64Decode(QStringLiteral("YW*j"), b, n, e));
    EXPECT_EQ(n, 2);
}

TEST_F(Barras, AuthorityCheckDigitAndLayout)
{
    // totals 137 and 140
    EXPECT_EQ(DigitoVerificadorAfip(QStringLiteral("989990904")), 3);   // 3 x 40 + 17
    // A total that is already a multiple of ten, 140 here, must give 0 and not 10.
    EXPECT_EQ(DigitoVerificadorAfip(QStringLiteral("999992904")), 0);   // 3 x 40 + 20
    // A letter adds nothing but keeps its place, so both ones still weigh 3: the total is 6 and
    // the digit 4.
    EXPECT_EQ(DigitoVerificadorAfip(QStringLiteral("1A1")), 4);   // 3 x 2 + 0

    const QString codigo =
        RutinasGenerales::DigitoBarrasAfip(QStringLiteral("R"), QStringLiteral("0000400000012"), QStringLiteral("71234567890123"),
                                           Vb::FechaOle(QDate(2026, 3, 15)));
    // 11 digits of CUIT, 3 of voucher code, 5 of branch, 14 of authorisation number and 8 of date
    // make 41; the check digit is the 42nd.
    ASSERT_EQ(codigo.size(), 42);
    EXPECT_EQ(codigo.left(41), QStringLiteral("20111111112") + QStringLiteral("091") + QStringLiteral("00004") +
                                   QStringLiteral("71234567890123") + QStringLiteral("20260315"));
    EXPECT_EQ(codigo.right(1).toInt(), DigitoVerificadorAfip(codigo.left(41)));
    EXPECT_EQ(RutinasGenerales::DigitoBarrasAfip(QStringLiteral("X"), QStringLiteral("0000400000012"), QStringLiteral("1"), 46000)
                  .mid(11, 3),
              QStringLiteral("094"));
    // Without an authorisation number there is no barcode at all, and the same holds for country P
    // below.
    EXPECT_EQ(RutinasGenerales::DigitoBarrasAfip(QStringLiteral("R"), QStringLiteral("0000400000012"), QString(), 46000), QString());
    Types::ParametrosEmpresa.Pais = QStringLiteral("P");
    EXPECT_EQ(RutinasGenerales::DigitoBarrasAfip(QStringLiteral("R"), QStringLiteral("0000400000012"), QStringLiteral("1"), 46000),
              QString());
}

namespace {

// The check digit libzint appends to an interleaved 2 of 5 symbol (the last
// character of its human-readable text); -1 when it refuses the data.
int DigitoZint(const QString& digitos)
{
    // The symbol is freed on the single path through the function, after its text has been copied
    // into a QString, because the text lives inside the symbol. Results below ZINT_ERROR are only
    // warnings and still count as success.
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_C25INTER;
    s->option_2 = 1;   // add the mod-10 check digit and show it
    const QByteArray d = digitos.toLatin1();
    const int r = ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(d.constData()), int(d.size()));
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
    ZBarcode_Delete(s);
    if (r >= ZINT_ERROR || texto.isEmpty()) return -1;
    return texto.right(1).toInt();
}

} // namespace

TEST_F(Barras, InterleavedCheckDigitsAgreeWithLibzint)
{
    // odd lengths, as the authority's 41 digits: the weight 3 falls on the
    // first digit from either end
    const QStringList casos = {QStringLiteral("1234567"), QStringLiteral("989990904"), QStringLiteral("999992904"),
                               QStringLiteral("0"), QStringLiteral("9"), QStringLiteral("000"),
                               QStringLiteral("20111111112091000047123456789012320260315"),
                               QStringLiteral("30999999994001000120000000000000019991231")};
    for (const QString& c : casos) {
        SCOPED_TRACE(c.toStdString());
        // With an even length the two ends would disagree on which digit weighs 3, so an even case
        // added to the list stops the test here.
        ASSERT_EQ(c.size() % 2, 1);
        EXPECT_EQ(DigitoVerificadorAfip(c), DigitoZint(c));
    }
    // the font text with check digit carries the same digit in its last pair
    for (const QString& c : {QStringLiteral("1234567"), QStringLiteral("123456"), QStringLiteral("98")}) {
        SCOPED_TRACE(c.toStdString());
        QString d = c;
        const QString texto = CodificarInterleavedDV(d);
        // The text ends in a closing brace and a blank, so the last pair is the third character
        // from the end.
        const int ultimo = texto.at(texto.size() - 3).unicode();
        // Undoes the font's two offsets: 123 is the first code of the upper range, 90 + 33. For
        // 1234567 the last character is 103, which gives back 70 and so the digit 0.
        const int par = ultimo >= 33 + 90 ? ultimo - 71 : ultimo - 33;
        EXPECT_EQ(par % 10, DigitoZint(c));
    }
    // and the whole barcode of a transfer record
    const QString codigo =
        RutinasGenerales::DigitoBarrasAfip(QStringLiteral("R"), QStringLiteral("0000400000012"), QStringLiteral("71234567890123"),
                                           Vb::FechaOle(QDate(2026, 3, 15)));
    ASSERT_EQ(codigo.size(), 42);
    EXPECT_EQ(codigo.right(1).toInt(), DigitoZint(codigo.left(41)));
}
