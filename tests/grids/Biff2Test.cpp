// The BIFF2 writer byte for byte, and its files read by independent readers.
#include "BaseGrilla.h"

#include "grids/ClsExcelFile.h"

#include <QDate>
#include <QFile>
#include <QProcess>

namespace {

class Biff2 : public PruebaGrilla::ConUi {
protected:
    QByteArray Bytes(const QString& n) { return Soporte::LeerBytes(Carpeta() + n); }
    // Spaces in the literal just part the bytes for the reader. The expected records are an
    // identifier and a length, two bytes each with the low byte first, then the body.
    static QByteArray H(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }
};

// A Python reader's output, or a skip reason.
QString Python(const QString& programa, const QStringList& args, QString* error)
{
    QProcess p;
    // the system's interpreter: its packages hold the readers
    const QString py = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    // With -c the program comes as text, and args reach it from sys.argv[1] on.
    p.start(py, QStringList{QStringLiteral("-c"), programa} + args);
    // A process that never started, one that ran over a minute and one with a non-zero exit code
    // all give an empty string; the callers tell a missing module from a real failure by the error
    // text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (error) *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(Biff2, RegistrosTrabajados)
{
    ClsExcelFile x;
    EXPECT_EQ(x.CloseFile(), 0);   // nothing open: nothing written
    const QString ruta = Carpeta() + QStringLiteral("a.xls");
    Soporte::EscribirBytes(ruta, QByteArray(5000, 'z'));   // an old file is replaced
    ASSERT_EQ(x.CreateFile(ruta), 0);
    ASSERT_EQ(x.SetFont(QStringLiteral("Arial"), 8, ClsExcelFile::xlsBold), 0);
    ASSERT_EQ(x.SetFont(QStringLiteral("Arial"), 8, ClsExcelFile::xlsNoFormat), 0);
    ASSERT_EQ(x.WriteValue(ClsExcelFile::xlsText, 0, ClsExcelFile::xlsLeftAlign, 0, 1, 1, QStringLiteral("abc"), 0), 0);
    ASSERT_EQ(x.CloseFile(), 0);
    const QByteArray b = Bytes(QStringLiteral("a.xls"));
    // Lengths can be checked by hand: in the last record 08 counts the byte 07 plus the seven
    // letters of General.
    EXPECT_TRUE(b.startsWith(H("09 00 04 00 02 00 0A 00 1F 00 02 00 17 00 1E 00 08 00 07") + "General"));
    // The height is stored in twentieths of a point: 8 times 20 is 160, hence A0. The following 01
    // is the bold flag.
    EXPECT_TRUE(b.contains(H("31 00 0A 00 A0 00 01 00 05 41 72 69 61 6C")));
    // Row 1, column 1 is stored as 0, 0. The body has 11 bytes (0B): four of position, three of
    // attributes, one of text length and three letters. An end record with no body closes the
    // file.
    EXPECT_TRUE(b.endsWith(H("04 00 0B 00 00 00 00 00 00 00 01 03 61 62 63 0A 00 00 00")));
    EXPECT_TRUE(b.contains(QByteArray("#,##0.00\\ \"$\";[Red]\\-#,##0.00\\ \"$\"")));

    ASSERT_EQ(x.CreateFile(Carpeta() + QStringLiteral("b.xls")), 0);
    ASSERT_EQ(x.WriteValue(ClsExcelFile::xlsNumber, ClsExcelFile::xlsFont1, ClsExcelFile::xlsRightAlign, 0, 3, 2, 1234.5, 4), 0);
    // Given out of order on purpose: the file must hold them sorted and counted from zero, so 10,
    // 20 and 30 become 09, 13 and 1D.
    for (int f : {30, 10, 20}) ASSERT_EQ(x.InsertHorizPageBreak(f), 0);
    ASSERT_EQ(x.CloseFile(), 0);
    const QByteArray c = Bytes(QStringLiteral("b.xls"));
    // Row 3, column 2 become 02 and 01. The byte 44 joins the font bits 40 with format 4, and the
    // last eight bytes are 1234.5 as a double, low byte first.
    EXPECT_TRUE(c.contains(H("03 00 0F 00 02 00 01 00 00 44 03 00 00 00 00 00 4A 93 40")));
    EXPECT_TRUE(c.endsWith(H("1B 00 08 00 03 00 09 00 13 00 1D 00 0A 00 00 00")));
}

TEST_F(Biff2, LimitesDeTextoYValores)
{
    ClsExcelFile x;
    ASSERT_EQ(x.CreateFile(Carpeta() + QStringLiteral("vacio.xls")), 0);
    ASSERT_EQ(x.CloseFile(), 0);
    // The size of a file without cells is the base for measuring what the calls below add.
    const qint64 antes = QFile(Carpeta() + QStringLiteral("vacio.xls")).size();
    ASSERT_EQ(x.CreateFile(Carpeta() + QStringLiteral("c.xls")), 0);
    EXPECT_EQ(x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 1, 1, QString(255, QLatin1Char('x'))), 0);
    // The text length is kept in a single byte, so 255 characters is the longest that fits.
    EXPECT_NE(x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 2, 1, QString(256, QLatin1Char('x'))), 0);
    // The refused calls cover text that is no number, an empty variant, an integer above 32767 and
    // an alignment too big for one byte. All aim at row 2, so the size check shows whether one of
    // them wrote something.
    EXPECT_NE(x.WriteValue(ClsExcelFile::xlsNumber, 0, 1, 0, 2, 1, QStringLiteral("abc")), 0);
    EXPECT_NE(x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 2, 1, QVariant()), 0);
    EXPECT_NE(x.WriteValue(ClsExcelFile::xlsInteger, 0, 1, 0, 2, 1, 40000), 0);
    EXPECT_NE(x.WriteValue(ClsExcelFile::xlsText, 0, 256, 0, 2, 1, QStringLiteral("a")), 0);
    // An unknown value type reports success but adds no record, as the size check confirms; the
    // same holds for the password call.
    EXPECT_EQ(x.WriteValue(7, 0, 1, 0, 2, 1, QStringLiteral("a")), 0);
    EXPECT_EQ(x.SetFilePassword(QStringLiteral("secreto")), 0);
    ASSERT_EQ(x.CloseFile(), 0);
    const QByteArray b = Bytes(QStringLiteral("c.xls"));
    // only the 255-character cell and the end record were added
    EXPECT_EQ(b.size() - antes, 4 + 263);
    EXPECT_TRUE(b.contains(QByteArray::fromHex("04000701") + QByteArray(5, '\0')));
    EXPECT_FALSE(b.contains("secreto"));
}

// The format's integer cell is unsigned: -5 written there read back as 65531
// in every reader. Negative whole numbers go as number cells.
TEST_F(Biff2, EnterosNegativosComoNumeros)
{
    const QString ruta = Carpeta() + QStringLiteral("enteros.xls");
    ClsExcelFile x;
    ASSERT_EQ(x.CreateFile(ruta), 0);
    // Both ends of the signed 16-bit range, one ordinary value of each sign, and zero. They fill
    // columns 1 to 5 of one row, so the column bytes in the records run from 00 to 04.
    const int valores[] = {-5, 7, -32768, 32767, 0};
    for (int c = 0; c < 5; ++c)
        ASSERT_EQ(x.WriteValue(ClsExcelFile::xlsInteger, 0, ClsExcelFile::xlsRightAlign, 0, 1, c + 1, valores[c]), 0) << valores[c];
    ASSERT_EQ(x.CloseFile(), 0);
    const QByteArray b = Soporte::LeerBytes(ruta);
    QByteArray menosCinco = H("03 00 0F 00 00 00 00 00 00 00 03");
    menosCinco += QByteArray::fromHex("00000000000014C0");   // -5.0
    EXPECT_TRUE(b.contains(menosCinco));
    EXPECT_TRUE(b.contains(H("02 00 09 00 00 00 01 00 00 00 03 07 00")));
    EXPECT_TRUE(b.contains(H("02 00 09 00 00 00 03 00 00 00 03 FF 7F")));
    // FB FF is -5 cut to 16 bits, the very pattern that reads back as 65531.
    EXPECT_FALSE(b.contains(H("02 00 09 00 00 00 00 00 00 00 03 FB FF")));

    QByteArray copia = b;
    copia.replace(6, 2, QByteArray::fromHex("1000"));   // xlrd's sheet type (see below)
    Soporte::EscribirBytes(ruta + QStringLiteral(".xlrd"), copia);
    QString error;
    const QString salida = Python(QStringLiteral("import sys, xlrd\n"
                                                 "s = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252').sheet_by_index(0)\n"
                                                 "print(s.row_values(0))\n"),
                                  {ruta + QStringLiteral(".xlrd")}, &error);
    // Just a missing xlrd skips; other reader failures reach the comparison and show their error
    // text. The byte checks above have already run by then.
    if (salida.isEmpty() && error.contains(QLatin1String("No module named"))) GTEST_SKIP() << "python3-xlrd missing";
    // xlrd returns numeric cells as floats, so integer records and number records look alike here.
    EXPECT_EQ(salida.trimmed(), QStringLiteral("[-5.0, 7.0, -32768.0, 32767.0, 0.0]")) << error.toStdString();
}

TEST_F(Biff2, LeidoPorOtrosLectores)
{
    const QString ruta = Carpeta() + QStringLiteral("d.xls");
    ClsExcelFile x;
    ASSERT_EQ(x.CreateFile(ruta), 0);
    // The first font is bold and the second plain. The headings pass 0 and so use the first; the
    // data rows pass 64, the bit that selects the second.
    x.SetFont(QStringLiteral("Arial"), 8, ClsExcelFile::xlsBold);
    x.SetFont(QStringLiteral("Arial"), 8, 0);
    x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 1, 1, QStringLiteral("Código"));
    x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 1, 2, QStringLiteral("Fecha"));
    x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 1, 3, QStringLiteral("Importe"));
    x.WriteValue(ClsExcelFile::xlsText, 64, 1, 0, 2, 1, QStringLiteral("0012"));
    // The date is stored as a day count, 45366 for 15 March 2024, and only format 12 makes it show
    // as a date.
    x.WriteValue(ClsExcelFile::xlsNumber, 64, 2, 0, 2, 2, QDate(2024, 3, 15), 12);
    x.WriteValue(ClsExcelFile::xlsNumber, 64, 3, 0, 2, 3, -1234.5, 4);
    ASSERT_EQ(x.CloseFile(), 0);
    // xlrd takes only the standard sheet type in the first record; the writer
    // keeps the type the program has always written (the spreadsheet programs
    // read it), so xlrd gets a copy with that one word changed
    QByteArray copia = Soporte::LeerBytes(ruta);
    // Makes sure the word about to be changed is where it is expected: after four header bytes and
    // two of version.
    ASSERT_EQ(copia.mid(6, 2), QByteArray::fromHex("0A00"));
    copia.replace(6, 2, QByteArray::fromHex("1000"));
    Soporte::EscribirBytes(ruta + QStringLiteral(".xlrd"), copia);
    QString error;
    const QString salida = Python(QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True, encoding_override='cp1252')\n"
        "s = b.sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    print('|'.join(repr(v) for v in s.row_values(r)))\n"
        "x = b.xf_list[s.cell_xf_index(1, 1)]\n"
        "print(b.format_map[x.format_key].format_str)\n"), {ruta + QStringLiteral(".xlrd")}, &error);
    if (salida.isEmpty() && error.contains(QLatin1String("No module named"))) GTEST_SKIP() << "python3-xlrd missing";
    ASSERT_FALSE(salida.isEmpty()) << error.toStdString();
    // value() gives an empty string past the end, so short output fails the comparisons instead of
    // reading out of range.
    const QStringList l = salida.split(QLatin1Char('\n'));
    EXPECT_EQ(l.value(0), QStringLiteral("'Código'|'Fecha'|'Importe'"));
    // repr puts quotes around texts, which proves that 0012 stayed a text while the date and the
    // amount are numbers.
    EXPECT_EQ(l.value(1), QStringLiteral("'0012'|45366.0|-1234.5"));
    // The script asks for cell (1, 1) counted from zero, which is the date in row 2, column 2.
    EXPECT_EQ(l.value(2), QStringLiteral("dd/mm/yy"));

    // the whole file as a spreadsheet program reads it
    QProcess lo;
    const QString salidaLo = Carpeta() + QStringLiteral("lo");
    // A profile inside the test folder keeps the run apart from the user's own settings and from
    // an office already open. In the filter options 44 and 34 are the codes of comma and double
    // quote, and 76 selects UTF-8, which the reading below expects. The input is the file as
    // written, not the copy changed for xlrd.
    lo.start(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + Carpeta() + QStringLiteral("perfil"),
                                         QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                         QStringLiteral("--outdir"), salidaLo, ruta});
    if (!lo.waitForStarted(10000)) GTEST_SKIP() << "LibreOffice not installed";
    ASSERT_TRUE(lo.waitForFinished(180000));
    const QString csv = QString::fromUtf8(Soporte::LeerBytes(salidaLo + QStringLiteral("/d.csv")));
    // the same cells: texts as texts (leading zeros kept), numbers as numbers
    EXPECT_EQ(csv, QStringLiteral("Código,Fecha,Importe\n0012,45366,-1234.5\n")) << csv.toStdString();
}
