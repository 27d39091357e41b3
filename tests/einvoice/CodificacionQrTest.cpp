// The texts of a QR request: UTF-8 bytes percent-encoded one by one, and
// colours as red, green and blue pairs.
#include "einvoice/ClsQrCode.h"

#include <gtest/gtest.h>

TEST(CodificacionQr, Utf8BytesAndColours)
{
    struct Caso { const char* texto; const char* codificado; };
    for (const auto& c : {Caso{"ñ", "%C3%B1"}, Caso{"A-1", "A%2D1"}, Caso{"a b+c", "a%20b%2Bc"}, Caso{"€", "%E2%82%AC"},
                          Caso{"", ""}, Caso{"https://x.y/?p=1", "https%3A%2F%2Fx%2Ey%2F%3Fp%3D1"}})
        EXPECT_EQ(ClsQrCode::CodificaURL(ClsQrCode::TextoUTF8(QString::fromUtf8(c.texto))), QString::fromLatin1(c.codificado))
            << c.texto;
    // colour values keep red in the low byte
    struct Color { quint32 valor; const char* hex; };
    for (const auto& c : {Color{0xFF000A, "0A00FF"}, Color{0, "000000"}, Color{0xFFFFFF, "FFFFFF"}, Color{0x00FF00, "00FF00"}})
        EXPECT_EQ(ClsQrCode::ConvierteColor(c.valor), QString::fromLatin1(c.hex));
}

// A picture is read back as the text drawn: accents in UTF-8 or Latin-1 are
// not taken for another character set.
TEST(CodificacionQr, AccentsAreReadBackInTheEncodingTheyWereDrawnIn)
{
    struct Caso { const char* texto; const char* codificacion; };
    for (const auto& c : {Caso{"ñandú Ñ €", "UTF-8"}, Caso{"ñandú año", "ISO-8859-1"}, Caso{"A-1 sin acentos", "UTF-8"},
                          Caso{"https://www.afip.gob.ar/fe/qr/?p=eyJ2ZXIiOjF9", "UTF-8"}}) {
        const QString texto = QString::fromUtf8(c.texto);
        const QImage i = ClsQrCode::GetPictureQrCode(texto, 0, 0, QString::fromLatin1(c.codificacion), QStringLiteral("M"), 0,
                                                     0xFFFFFF, 4, QStringLiteral("G"));
        ASSERT_FALSE(i.isNull()) << c.texto;
        QString leido;
        EXPECT_TRUE(ClsQrCode::DecodeFromPicture(i, leido)) << c.texto;
        EXPECT_EQ(leido.toStdString(), texto.toStdString()) << c.codificacion;
    }
}
