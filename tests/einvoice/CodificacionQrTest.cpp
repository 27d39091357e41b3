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
