/*
 * Checks how values are read from, written to and deleted from INI files on disk, and how a
 * password is turned into digits and back. The file tests write exact bytes to a folder of their
 * own, go through LeerValorIni, GrabarValorIni or BorrarValorIni, and then look at the value, the
 * bytes left or the message boxes collected in ui().cajas. The CodificaClave tests need neither
 * folder nor boxes, so they use no fixture.
 */
#include "data/RutinasBaseDatosClave.h"
#include "data/RutinasGeneralesIni.h"
#include "support/Soporte.h"

using namespace RutinasGenerales;

class Ini : public Soporte::PruebaConUi {};

TEST_F(Ini, ReadsAsPrivateProfileFiles)
{
    const QString ruta = Carpeta() + QStringLiteral("Kel2Base.ini");
    // Longer than the 255 characters the LARGO case expects back, so the cut really happens.
    const QByteArray largo(300, 'x');
    // Written as bytes so that \xf3 stays a single byte and CRLF and LF can be mixed. A hex escape
    // takes in all hex digits that follow it: the "n" ends this one, while a letter from a to f
    // would be swallowed. "[ database ]" is the first section's name again once trimmed and
    // compared without case, so its BASE must not replace "access".
    Soporte::EscribirBytes(ruta, QByteArrayLiteral("; comentario\r\n"
                                                   "[DATABASE]\r\n"
                                                   "  base  =  access  \r\n"
                                                   "ARCHIVO=Datos\\Gestion.mdb\r\n"
                                                   "VACIA=\r\n"
                                                   "CITA=\" con blancos \"\r\n"
                                                   "CLAVE=a=b\r\n"
                                                   "ACENTO=Gesti\xf3n\r\n"
                                                   "LARGO=") + largo + QByteArrayLiteral("\r\n"
                                                   "[ database ]\r\n"
                                                   "BASE=segunda\r\n"
                                                   "SOLO=segunda\n"
                                                   "[Contabilidad]\n"
                                                   "BASE=SIN CONEXION\n"));
    struct Caso { const char* seccion; const char* clave; QString esperado; };
    // QString() equals an empty string in Qt, so an empty value, a missing key and a missing
    // section all expect the same result here.
    const Caso casos[] = {
        {"DATABASE", "BASE", QStringLiteral("access")},            // names trimmed, value trimmed
        {"database", "base", QStringLiteral("access")},            // section and key case
        {" DataBase ", "Base ", QStringLiteral("access")},
        {"DATABASE", "ARCHIVO", QStringLiteral("Datos\\Gestion.mdb")},
        {"DATABASE", "VACIA", QString()},
        {"DATABASE", "CITA", QStringLiteral("con blancos")},        // quotes removed, then trimmed
        {"DATABASE", "CLAVE", QStringLiteral("a=b")},               // first "=" splits
        {"DATABASE", "ACENTO", QStringLiteral("Gestión")},          // Windows-1252
        {"DATABASE", "LARGO", QString(255, QLatin1Char('x'))},      // cut to the buffer
        {"DATABASE", "SOLO", QString()},                           // only the first section counts
        {"DATABASE", "FALTA", QString()},
        {"TERCEROS", "ARCHIVO", QString()},
        {"CONTABILIDAD", "BASE", QStringLiteral("SIN CONEXION")},  // LF line ends
    };
    for (const auto& c : casos)
        EXPECT_EQ(LeerValorIni(QString::fromLatin1(c.seccion), QString::fromLatin1(c.clave), ruta), c.esperado)
            << c.seccion << "/" << c.clave;
    EXPECT_EQ(LeerValorIni(QStringLiteral("DATABASE"), QStringLiteral("BASE"), Carpeta() + QStringLiteral("no.ini")),
              QString());
    // Covers the missing file too: reading it gives an empty value and shows no box.
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Ini, WritesAndDeletesKeepingOtherLines)
{
    const QString ruta = Carpeta() + QStringLiteral("Schema.ini");
    Soporte::EscribirBytes(ruta, QByteArrayLiteral("[A]\r\n; nota\r\nUNO=1\r\n\r\n[B]\r\nDOS=2\r\n"));
    // Found without regard to case: only the value changes, and the file keeps its own spelling of
    // the key, giving "UNO=uno".
    EXPECT_NE(GrabarValorIni(QStringLiteral("a"), QStringLiteral("uno"), QStringLiteral("uno"), ruta), 0);
    // A new key goes after the last entry of its section, before the blank line that parts [A]
    // from [B].
    EXPECT_NE(GrabarValorIni(QStringLiteral("A"), QStringLiteral("TRES"), QStringLiteral("3"), ruta), 0);
    // A section not yet in the file goes to its end, after a blank line.
    EXPECT_NE(GrabarValorIni(QStringLiteral("C"), QStringLiteral("Col1"), QStringLiteral("Año"), ruta), 0);
    EXPECT_NE(BorrarValorIni(QStringLiteral("b"), QStringLiteral("dos"), ruta), 0);
    // Deleting a key that isn't there counts as success.
    EXPECT_NE(BorrarValorIni(QStringLiteral("B"), QStringLiteral("nada"), ruta), 0);
    // One comparison of the whole file judges the five calls above together, so changing their
    // order or values changes this text. [B] stays as an empty section after its only key is gone,
    // and "ñ" is stored as the single byte F1.
    EXPECT_EQ(Soporte::LeerBytes(ruta),
              QByteArrayLiteral("[A]\r\n; nota\r\nUNO=uno\r\nTRES=3\r\n\r\n[B]\r\n\r\n[C]\r\nCol1=A\xf1o\r\n"));
    // A new file is created.
    const QString nuevo = Carpeta() + QStringLiteral("nuevo.ini");
    EXPECT_NE(GrabarValorIni(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), nuevo), 0);
    EXPECT_EQ(LeerValorIni(QStringLiteral("s"), QStringLiteral("k"), nuevo), QStringLiteral("v"));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Ini, FailedWriteIsShownAndReturnsZero)
{
    // The folder doesn't exist, so the file can't be created.
    const QString ruta = Carpeta() + QStringLiteral("no/existe/x.ini");
    EXPECT_EQ(GrabarValorIni(QStringLiteral("Sec"), QStringLiteral("Cla"), QStringLiteral("v"), ruta), 0);
    // Stops the test here if there is no box, as the next lines index the first one.
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Guardando renglón Cla en la sección Sec del archivo ini"));
    EXPECT_TRUE(ui().cajas[0].texto.endsWith(QStringLiteral("\r\n\r\nArchivo: ") + ruta));
    // The mask keeps only the icon bits of the MsgBox style, so its buttons don't affect the
    // check.
    EXPECT_EQ(ui().cajas[0].estilo & 0x70, Interfaz::vbCritical);
}

TEST(CodificaClave, RoundTripAndShape)
{
    // Covers a single character, accents, a repeated character, characters outside ASCII and the
    // empty text, which must stay empty both ways.
    const QString claves[] = {QStringLiteral("secreta"), QStringLiteral("A"), QStringLiteral("Contraseña 2024!"),
                              QStringLiteral("~~~~~~~~~~~~~~~~~~~~"), QStringLiteral("ÿÿÿ€"), QString()};
    for (const auto& c : claves) {
        const QString s = RutinasBaseDatos::CodificaClave(c, true);
        // Each character becomes four digits: "secreta", with 7, gives 28.
        EXPECT_EQ(s.size(), 4 * c.size()) << c.toStdString();
        for (QChar ch : s) EXPECT_TRUE(ch.isDigit()) << c.toStdString();
        EXPECT_EQ(RutinasBaseDatos::CodificaClave(s, false), c) << c.toStdString();
    }
    // Neither the text nor its codes show through.
    EXPECT_NE(RutinasBaseDatos::CodificaClave(QStringLiteral("aaaa"), true),
              RutinasBaseDatos::CodificaClave(QStringLiteral("aaab"), true).left(12) + QStringLiteral("0000"));
    // Blanks around the clear text are lost, as the scrambled value is trimmed when read.
    EXPECT_EQ(RutinasBaseDatos::CodificaClave(RutinasBaseDatos::CodificaClave(QStringLiteral(" x "), true), false),
              QStringLiteral("x"));
    // A known value, so scrambled settings written today keep reading.
    EXPECT_EQ(RutinasBaseDatos::CodificaClave(QStringLiteral("ab"), true), QStringLiteral("54075603"));
}

// A long value the encoder never made (80 digits and more, exponents) is
// read as unknown characters: no integer overflows on the way.
TEST(CodificaClave, LongForeignValuesStayInBounds)
{
    // 81 is no multiple of four, so the last group is incomplete. The limit rounds up: (81 + 3) /
    // 4 = 21 characters, against 20 for 80 digits.
    for (int digitos : {80, 81, 400, 4000}) {
        const QString r = RutinasBaseDatos::CodificaClave(QString(digitos, QLatin1Char('9')), false);
        EXPECT_FALSE(r.isEmpty()) << digitos;
        EXPECT_LE(r.size(), (digitos + 3) / 4) << digitos;
    }
    // Cut in fours, this text is "9E99" forty times: a valid number in exponent form, but far
    // beyond any integer.
    EXPECT_FALSE(RutinasBaseDatos::CodificaClave(QStringLiteral("9E999E999E999E99").repeated(10), false).isEmpty());
    // A real value that long still reads back.
    const QString larga(60, QLatin1Char('x'));
    // 60 characters make 240 digits, well past the 80 where the foreign values above begin.
    EXPECT_EQ(RutinasBaseDatos::CodificaClave(RutinasBaseDatos::CodificaClave(larga, true), false), larga);
}
