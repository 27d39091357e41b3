// The check-digit and cipher building blocks of the invoice control code,
// checked against published vectors, an independent Verhoeff validator and
// OpenSSL's own RC4; then the control code by country and voucher kind.
#include "BaseLogs.h"

#include "data/Globales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/EncriptaBarras.h"
#include "einvoice/RutinasGeneralesCodigoControl.h"
#include "platform/Ansi.h"

#include <QDate>
#include <QRegularExpression>
#include <tuple>
#include <openssl/evp.h>
#include <openssl/provider.h>

using namespace RutinasGenerales;
using PruebaLogs::Motor;

namespace {

// Verhoeff validation written from the group's definition (rotations and
// reflections of a pentagon) rather than from the published tables.
int Diedro(int a, int b)
{
    // Values 0 to 4 are rotations and 5 to 9 reflections. Two rotations add up modulo 5, so 3 and
    // 4 give 2.
    if (a < 5 && b < 5) return (a + b) % 5;
    // A rotation followed by a reflection stays a reflection, in 5 to 9: 1 and 5 give 6.
    if (a < 5) return (a + b - 5) % 5 + 5;
    // The operands cannot be exchanged: 5 and 1 give 9, while 1 and 5 give 6. That asymmetry lets
    // the code notice swapped neighbours. The inner "+ 5" is needed because C++ keeps the sign of
    // a negative remainder: here -1 becomes 4 before the final 5 is added.
    if (b < 5) return ((a - 5 - b) % 5 + 5) % 5 + 5;
    // Two reflections cancel into a rotation: 5 and 6 give 4, and a reflection with itself gives
    // 0, the neutral element.
    return ((a - b) % 5 + 5) % 5;
}
int Permutacion(int veces, int x)
{
    // Applying this table repeatedly runs through one cycle of eight digits (0, 1, 5, 8, 9, 4, 2,
    // 7) and one of two (3, 6). Eight applications therefore restore any digit, which is why the
    // count can be reduced modulo 8.
    static const int p1[10] = {1, 5, 7, 6, 2, 8, 3, 0, 9, 4};
    for (int i = 0; i < veces % 8; ++i) x = p1[x];
    return x;
}
bool VerhoeffValido(const QString& t)
{
    // Starts at the neutral element, so an empty text counts as valid. The text must hold digits
    // only, because their values index the permutation table unchecked.
    int c = 0;
    // Reads from the right, so the check digit is at position 0 and is not permuted. For "2363"
    // the permuted digits are 3, 3, 3 and 1, and c goes 3, 1, 4, 0: valid.
    for (int i = 0; i < t.size(); ++i) c = Diedro(c, Permutacion(i, t[t.size() - 1 - i].unicode() - '0'));
    return c == 0;
}

// RC4 through OpenSSL's legacy provider; false when that provider is absent.
bool Rc4OpenSsl(const QByteArray& clave, const QByteArray& mensaje, QByteArray& salida)
{
    // Static, so the providers are loaded on the first call and stay loaded for the rest of the
    // process.
    static OSSL_PROVIDER* legado = OSSL_PROVIDER_load(nullptr, "legacy");
    // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself.
    // Without this line, other code in the same process that relies on the default algorithms
    // could stop finding them.
    static OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
    (void)base;
    // False means "nothing to compare with", not a mismatch: the caller passes over the pair and
    // skips the test if no pair could be compared.
    if (!legado) return false;
    EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", "provider=legacy");
    if (!rc4) return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The order matters. The cipher is set first without a key, then the key length, then the key
    // itself, because RC4 otherwise assumes 16 bytes and the keys used here have 30, 1 and 40.
    bool ok = EVP_CipherInit_ex2(ctx, rc4, nullptr, nullptr, 1, nullptr) &&
              EVP_CIPHER_CTX_set_key_length(ctx, int(clave.size())) &&
              EVP_CipherInit_ex2(ctx, nullptr, reinterpret_cast<const unsigned char*>(clave.constData()), nullptr, 1,
                                 nullptr);
    // RC4 is a stream cipher: the output is exactly as long as the message, with no padding and no
    // final block to collect.
    salida.resize(mensaje.size());
    int n = 0;
    // An empty message skips the update and leaves an empty output with the result of the set-up.
    if (ok && !mensaje.isEmpty())
        ok = EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(salida.data()), &n,
                              reinterpret_cast<const unsigned char*>(mensaje.constData()), int(mensaje.size()));
    // Both objects are released on the failing path too, since ok is only returned afterwards.
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(rc4);
    return ok;
}

// Only the first character of sep is used; a null pointer becomes the zero character, which Qt's
// toHex takes as no separator. Bytes BB F3 give "BBF3" or, with "-", "BB-F3".
QString Hex(const QByteArray& b, const char* sep) { return QString::fromLatin1(b.toHex(sep ? *sep : '\0').toUpper()); }

} // namespace

// Fixed digits show that the tables match the published ones; the validator above, which shares no
// table with the tested code's headers, then checks the error-catching property on many numbers.
TEST(Verhoeff, PublishedDigitsAndIndependentValidator)
{
    struct Caso { const char* numero; const char* digito; };
    // "15031" is "1503" with its own digit 1 appended, so the pair covers a digit taken over a
    // number that already carries one. The empty number gives 0, the neutral element.
    for (const auto& c : {Caso{"236", "3"}, Caso{"12345", "1"}, Caso{"123456789012", "0"}, Caso{"1503", "1"},
                          Caso{"15031", "2"}, Caso{"", "0"}})
        EXPECT_EQ(DigitoVerhoeff(QString::fromLatin1(c.numero)), QString::fromLatin1(c.digito)) << c.numero;
    // a non-digit reads as 0
    EXPECT_EQ(DigitoVerhoeff(QStringLiteral("2a6")), DigitoVerhoeff(QStringLiteral("206")));
    TablasVerhoeff();   // a second build changes nothing
    EXPECT_EQ(DigitoVerhoeff(QStringLiteral("236")), QStringLiteral("3"));

    // every number with its digit validates; every single-digit error and
    // every swap of neighbours is then caught
    quint32 semilla = 12345;
    // The generator starts from a fixed seed and wraps at 32 bits, so a failing number turns up
    // again on the next run.
    for (int n = 0; n < 300; ++n) {
        semilla = semilla * 1103515245u + 12345u;
        const QString numero = QString::number(semilla % 100000000u + n);
        const QString completo = numero + DigitoVerhoeff(numero);
        // Stops at the first invalid number, because the altered copies below prove nothing unless
        // the unaltered one validates.
        ASSERT_TRUE(VerhoeffValido(completo)) << completo.toStdString();
        for (int i = 0; i < completo.size(); ++i) {
            QString otro = completo;
            // The shift is 1 + n % 9, between 1 and 9, so the new digit can never equal the old
            // one. With n = 4 a 7 becomes (7 + 5) % 10 = 2.
            otro[i] = QChar('0' + (completo[i].unicode() - '0' + 1 + n % 9) % 10);
            EXPECT_FALSE(VerhoeffValido(otro)) << otro.toStdString();
            // Equal neighbours are left out: swapping them gives the same, still valid, number.
            // The last pair tested includes the check digit itself.
            if (i + 1 < completo.size() && completo[i] != completo[i + 1]) {
                QString cambiado = completo;
                std::swap(cambiado[i], cambiado[i + 1]);
                EXPECT_FALSE(VerhoeffValido(cambiado)) << cambiado.toStdString();
            }
        }
    }
}

// The two functions are tested together because they must give the same bytes, one as plain
// hexadecimal and the other with a hyphen between pairs.
TEST(RC4, PublishedVectorsOpenSslAndWindows1252Bytes)
{
    struct Caso { const char* clave; const char* mensaje; const char* hex; };
    for (const auto& c : {Caso{"Key", "Plaintext", "BBF316E8D940AF0AD3"}, Caso{"Wiki", "pedia", "1021BF0420"},
                          Caso{"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"}}) {
        const QString hex = QString::fromLatin1(c.hex);
        EXPECT_EQ(CifradoRC4Hex(QString::fromLatin1(c.mensaje), QString::fromLatin1(c.clave)), hex);
        QStringList pares;
        // Cuts the expected text into byte pairs, so "1021BF0420" becomes "10-21-BF-04-20" and one
        // vector serves both forms.
        for (int i = 0; i < hex.size(); i += 2) pares << hex.mid(i, 2);
        EXPECT_EQ(CifradoRC4(QString::fromLatin1(c.mensaje), QString::fromLatin1(c.clave)), pares.join(QLatin1Char('-')));
    }
    EXPECT_EQ(CifradoRC4Hex(QString(), QStringLiteral("Key")), QString());
    EXPECT_EQ(CifradoRC4(QString(), QStringLiteral("Key")), QString());
    // An empty key gives an empty text even when there is a message; RC4's key schedule has no
    // meaning without at least one key byte.
    EXPECT_EQ(CifradoRC4(QStringLiteral("x"), QString()), QString());

    // the same bytes as OpenSSL's RC4, non-ASCII characters as their
    // Windows-1252 codes (ñ 0xF1, € 0x80), and a key longer than the message
    const QString mensajes[] = {QStringLiteral("Año 2026: 100 € por ítem"), QStringLiteral("z"),
                                QString(300, QLatin1Char('q'))};
    // The keys encode to 30, 1 and 40 bytes: the euro sign is one byte in Windows-1252, not three
    // as in UTF-8. Together with the 300-character message, which passes RC4's 256-byte state,
    // they cover index wrap-around on both sides.
    const QString claves[] = {QStringLiteral("9rCB7Sv4X29d)5k7N%3ab89p-3(5[A"), QStringLiteral("ñ"),
                              QString(40, QChar(0x20AC))};
    bool comparado = false;
    for (const auto& m : mensajes)
        for (const auto& k : claves) {
            QByteArray esperado;
            // Both texts are encoded before OpenSSL sees them, since it works on bytes while the
            // tested functions take QString.
            if (!Rc4OpenSsl(Ansi::Codificar(k), Ansi::Codificar(m), esperado)) continue;
            comparado = true;
            EXPECT_EQ(CifradoRC4Hex(m, k), Hex(esperado, nullptr));
            EXPECT_EQ(CifradoRC4(m, k), Hex(esperado, "-"));
        }
    // Skips only if no pair at all was compared. The published vectors above have been checked by
    // then in any case.
    if (!comparado) GTEST_SKIP() << "OpenSSL's legacy provider (RC4) is not installed";
}

TEST(CodigoControlPiezas, Base64NumeroAndSums)
{
    struct Caso { qint64 n; const char* texto; };
    // Digits run 0-9, A-Z, a-z, "+", "/", most significant first and without padding, so this is a
    // number base and not the usual Base64 of bytes. 4095 is 63 * 64 + 63, hence "//"; 64 is "10";
    // a negative number gives "0".
    for (const auto& c : {Caso{0, "0"}, Caso{9, "9"}, Caso{10, "A"}, Caso{36, "a"}, Caso{62, "+"}, Caso{63, "/"},
                          Caso{64, "10"}, Caso{4096, "100"}, Caso{4095, "//"}, Caso{-5, "0"},
                          Caso{2147483647, "1/////"}})
        EXPECT_EQ(Base64Numero(c.n), QString::fromLatin1(c.texto)) << c.n;

    EXPECT_EQ(SumaCodigosAscii(QStringLiteral("AB")), 131);
    EXPECT_EQ(SumaCodigosAscii(QString()), 0);
    EXPECT_EQ(SumaCodigosAscii(QStringLiteral("é")), 0xE9);   // one Windows-1252 byte
    // past 16 bits: 1,000 "z" are 122,000
    EXPECT_EQ(SumaCodigosAscii(QString(1000, QLatin1Char('z'))), 122000);
    // The second argument is a starting position counted from 1, and the sum then takes every
    // fifth character. Position 5 lies past the end of "ABCD", so nothing is added.
    EXPECT_EQ(SumaParcialAscii(QStringLiteral("ABCD"), QStringLiteral("5")), 0);
    EXPECT_EQ(SumaParcialAscii(QStringLiteral("ABCDEFGHIJK"), QStringLiteral("1")), 65 + 70 + 75);
    // Start 2 takes B and G; the next position, 12, is past the eleven characters. Start 0 below
    // gives the same sum as start 1.
    EXPECT_EQ(SumaParcialAscii(QStringLiteral("ABCDEFGHIJK"), QStringLiteral("2")), 66 + 71);
    EXPECT_EQ(SumaParcialAscii(QStringLiteral("ABCDEFGHIJK"), QStringLiteral("0")), 65 + 70 + 75);
}

// Sets the company parameters that the control code reads from global state: country "B" and the
// key of the published example.
class CodigoControlPrueba : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.Pais = QStringLiteral("B");
        Types::ParametrosEmpresa.ClaveCodigoControl = QStringLiteral("9rCB7Sv4X29d)5k7N%3ab89p-3(5[A");
    }
    void TearDown() override
    {
        // The parameters are global and outlive the fixture, so they are cleared to keep the
        // country and key from reaching other tests.
        Types::ParametrosEmpresa = {};
        Soporte::PruebaConUi::TearDown();
    }
    // Fixes everything but the amount and currencies to the published example. With both
    // currencies "L" and a rate of 1 the amount is used unconverted.
    static QString Codigo(double importe, const QString& monedaComprobante = QStringLiteral("L"),
                          const QString& monedaCodigo = QStringLiteral("L"), double cotizacion = 1)
    {
        return CodigoControl(QStringLiteral("29040011007"), QStringLiteral("1503"), QStringLiteral("4189179011"),
                             QStringLiteral("20070702"), importe, cotizacion, monedaComprobante, monedaCodigo);
    }
};

TEST_F(CodigoControlPrueba, PublishedExampleAmountsAndKeys)
{
    // the tax authority's published example
    EXPECT_EQ(Codigo(2500), QStringLiteral("6A-DC-53-05-14"));
    // formatting of the inputs does not matter: only their digits count
    EXPECT_EQ(CodigoControl(QStringLiteral("2904-0011-007"), QStringLiteral("0001503"), QStringLiteral("4189179011"),
                            QStringLiteral("2007/07/02"), 2500, 1, QStringLiteral("L"), QStringLiteral("L")),
              QStringLiteral("6A-DC-53-05-14"));
    // halves round away from zero before the digits are added
    EXPECT_EQ(Codigo(10.50), Codigo(11));
    // 10.49 rounds down to 10 while 10.50 above goes up to 11; the next line shows that the two
    // whole amounts do give different codes, so these equalities mean something.
    EXPECT_EQ(Codigo(10.49), Codigo(10));
    EXPECT_NE(Codigo(10), Codigo(11));
    // foreign vouchers are coded in local currency and the reverse
    EXPECT_EQ(Codigo(100, QStringLiteral("E"), QStringLiteral("L"), 6.96), Codigo(696));
    // The local amount is divided by the rate, 696 / 6.96 = 100, and must match 100 given with
    // both currencies foreign, where no conversion takes place.
    EXPECT_EQ(Codigo(696, QStringLiteral("L"), QStringLiteral("E"), 6.96), Codigo(100, QStringLiteral("E"), QStringLiteral("E")));
    // A zero rate counts the amount as 0 instead of dividing by it.
    EXPECT_EQ(Codigo(696, QStringLiteral("L"), QStringLiteral("E"), 0), Codigo(0));
    // a key shorter than the pieces: the last pieces are empty, the code is still made
    Types::ParametrosEmpresa.ClaveCodigoControl = QStringLiteral("K");
    const QString corto = Codigo(2500);
    // No reference value is available for this key, so only the form is checked: uppercase pairs
    // joined by hyphens.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{2}(-[0-9A-F]{2})*$")).match(corto).hasMatch()) << corto.toStdString();
    EXPECT_NE(corto, QStringLiteral("6A-DC-53-05-14"));
    // no key: no code
    Types::ParametrosEmpresa.ClaveCodigoControl = QStringLiteral("   ");
    // A key made only of blanks counts as no key, and the user is not told: no box has been shown
    // in the whole test.
    EXPECT_EQ(Codigo(2500), QString());
    EXPECT_TRUE(ui().cajas.empty());
}

// Runs the voucher-level function, which looks the movement code up in a database, once for each
// engine. Its own Codigo hides the one inherited from the base fixture.
class CodigoComprobante : public CodigoControlPrueba, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override
    {
        CodigoControlPrueba::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        // Numbers whose first five digits are this branch get no code. The rows inserted next are
        // the movement codes the lookup will find; ZZZ is left out on purpose.
        RutinasGenerales::SucursalInterna = QStringLiteral("88888");
        // voucher codes: kind at 16-17, the authority's type source at 29-30
        for (const auto& [codigo, clase, tipo] :
             {std::tuple{"FCA", "FC", "01"}, std::tuple{"NCA", "NC", "03"}, std::tuple{"REM", "RE", "  "},
              std::tuple{"REC", "RC", "  "}, std::tuple{"FXX", "FC", "04"}})
            ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI121%1','%2')")
                                     .arg(QLatin1String(codigo),
                                          QStringLiteral("Descripcion    %1           %2").arg(QLatin1String(clase), QLatin1String(tipo)))));
    }
    // The 13-digit number is five digits of branch and eight of voucher: 00003 and 00001503. The
    // last date passed is the expiry, which only the Argentine barcodes below show.
    QString Codigo(const QString& codigo, const QString& letra, const QString& numero = QStringLiteral("0000300001503"),
                   const QString& autorizacion = QStringLiteral("29040011007"))
    {
        return CodigoControlComprobante(codigo, letra, numero, Vb::FechaOle(QDate(2007, 7, 2)), QStringLiteral("4189179011"),
                                        2500, 1, QStringLiteral("L"), QStringLiteral("L"), autorizacion,
                                        Vb::FechaOle(QDate(2026, 12, 31)));
    }
    PruebaLogs::Base base;
};

TEST_P(CodigoComprobante, ByCountryAndKind)
{
    // Bolivia: invoices only, not export letters, not the internal branch
    const QString boliviano = Codigo(QStringLiteral("FCA"), QStringLiteral("A"));
    EXPECT_EQ(boliviano, CodigoControl(QStringLiteral("29040011007"), QStringLiteral("300001503"), QStringLiteral("4189179011"),
                                       QStringLiteral("20070702"), 2500, 1, QStringLiteral("L"), QStringLiteral("L")));
    // Needed besides the comparison above, which two empty texts would also pass.
    EXPECT_FALSE(boliviano.isEmpty());
    EXPECT_EQ(Codigo(QStringLiteral("NCA"), QStringLiteral("A")), QString());
    EXPECT_EQ(Codigo(QStringLiteral("FCA"), QStringLiteral("E")), QString());
    EXPECT_EQ(Codigo(QStringLiteral("FCA"), QStringLiteral("Z")), QString());
    EXPECT_EQ(Codigo(QStringLiteral("REM"), QStringLiteral("R")), QString());
    EXPECT_EQ(Codigo(QStringLiteral("FCA"), QStringLiteral("A"), QStringLiteral("8888800001503")), QString());
    EXPECT_EQ(Codigo(QStringLiteral("FCA"), QStringLiteral("A"), QStringLiteral("0000300001503"), QStringLiteral(" ")), QString());
    // An empty key gives no code quietly. It is set again below so that the missing code for ZZZ
    // comes from the unknown movement code and not from the key.
    Types::ParametrosEmpresa.ClaveCodigoControl = QString();
    EXPECT_EQ(Codigo(QStringLiteral("FCA"), QStringLiteral("A")), QString());
    EXPECT_TRUE(ui().cajas.empty());
    Types::ParametrosEmpresa.ClaveCodigoControl = QStringLiteral("clave");
    EXPECT_EQ(Codigo(QStringLiteral("ZZZ"), QStringLiteral("A")), QString());
    // The refusals above showed no box; an unknown movement code is the one Bolivian case here
    // that warns the user.
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Código de Control"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Código de movimiento ZZZ Inexistente."));

    // another country: nothing, no box
    Types::ParametrosEmpresa.Pais = QStringLiteral("U");
    EXPECT_EQ(Codigo(QStringLiteral("ZZZ"), QStringLiteral("A")), QString());
    EXPECT_EQ(ui().cajas.size(), 1u);

    // Argentina: the barcode digits
    Types::ParametrosEmpresa.Pais = QStringLiteral(" ");
    Types::ParametrosEmpresa.CuitNumerico = QStringLiteral("30712345671");
    const QString barras = Codigo(QStringLiteral("FCA"), QStringLiteral("A"), QStringLiteral("0000300001503"),
                                  QStringLiteral("71234567890123"));
    // 11 digits of CUIT, 3 of type, 5 of branch, 14 of authorisation and 8 of date make 41, plus
    // the check digit. It must hold before index 41 is read below.
    ASSERT_EQ(barras.size(), 42);
    EXPECT_EQ(barras.left(41), QStringLiteral("30712345671") + QStringLiteral("001") + QStringLiteral("00003") +
                                   QStringLiteral("71234567890123") + QStringLiteral("20261231"));
    int impares = 0, pares = 0;
    // Index 0 is the first, odd, position and weighs 3. Here the odd positions add up to 64 and
    // the even ones to 54: 64 * 3 + 54 = 246, so the check digit is 4, reaching 250.
    for (int i = 0; i < 41; ++i) (i % 2 == 0 ? impares : pares) += barras[i].unicode() - '0';
    EXPECT_EQ((impares * 3 + pares + (barras[41].unicode() - '0')) % 10, 0);
    // credit note A is type 003; a kind without a code gets none
    EXPECT_EQ(Codigo(QStringLiteral("NCA"), QStringLiteral("A")).mid(11, 3), QStringLiteral("003"));
    // REC was stored with a blank type, so no barcode can be formed.
    EXPECT_EQ(Codigo(QStringLiteral("REC"), QStringLiteral("A")), QString());
    // a delivery note takes the delivery-note barcode
    EXPECT_EQ(Codigo(QStringLiteral("REM"), QStringLiteral("R")),
              DigitoBarrasAfip(QStringLiteral("R"), QStringLiteral("0000300001503"), QStringLiteral("29040011007"),
                               Vb::FechaOle(QDate(2026, 12, 31))));
    // Counts from here, so that boxes shown earlier do not matter. The same unknown code is now
    // reported under the barcode's title instead of the control code's.
    const size_t antes = ui().cajas.size();
    EXPECT_EQ(Codigo(QStringLiteral("ZZZ"), QStringLiteral("A")), QString());
    ASSERT_EQ(ui().cajas.size(), antes + 1);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Código de Barras AFIP"));
    // FXX exists but its stored type, 04, yields no voucher type with letter E, so the box speaks
    // of the type and not of the movement code.
    EXPECT_EQ(Codigo(QStringLiteral("FXX"), QStringLiteral("E")), QString());
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Código de tipo de comprobante Inexistente."));
}

// The name function puts the engine into the test name, so a failure shows which database it came
// from.
INSTANTIATE_TEST_SUITE_P(Motores, CodigoComprobante, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });
