// Imports fed hostile or careless files: sheet ranges outside the grid, text
// files that are not regular files or lie outside the folder, schemas with
// impossible widths, and texts that must come back exactly as read.
#include "BaseGrilla.h"

#include "grids/RutinasBaseDatosImportacion.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <xlsxwriter.h>

using namespace RutinasBaseDatos;

namespace {

// Writes small workbooks and text files into the fixture's folder, imports them, and checks either
// the recordset obtained or the box shown on refusal. A typical test writes with Texto or Libro,
// opens with Abre or AbrirHojaExcel, then reads a whole column back with Columna or the last box
// with Mensaje. Boxes pile up in ui().cajas during a test, so loops over bad inputs empty it
// before each attempt. One recordset variable is often reused for several imports, and a test that
// needs a current row after Columna has to move back to one first.
class ImportacionEntrada : public PruebaGrilla::ConUi {
protected:
    // The name is joined to the folder without a separator, so Carpeta() has to end in one.
    // Writing a name again replaces its content, which the schema test uses to try several files
    // in turn.
    void Texto(const QString& nombre, const QByteArray& bytes) { Soporte::EscribirBytes(Carpeta() + nombre, bytes); }
    // Gives an empty text when no box was shown, so it can also be printed when an import fails
    // silently.
    QString Mensaje() { return ui().cajas.empty() ? QString() : ui().Ultima().texto; }
    bool Abre(const QString& nombre, RecordsetGrilla& rs) { return AbrirArchivoTexto(rs, Carpeta(), QString(), nombre, -1); }
    // Leaves the recordset at Eof. NULL is returned as a visible mark so that a missing value
    // cannot pass for an empty text.
    QStringList Columna(RecordsetGrilla& rs, int c)
    {
        QStringList r;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) r << (rs.Field(c).isNull() ? QStringLiteral("<null>") : rs.Field(c).toString());
        return r;
    }
    // A sheet "Datos" of 3 rows by 3 columns: a header and "r<row>c<col>".
    QString Libro()
    {
        const QString ruta = Carpeta() + QStringLiteral("rango.xlsx");
        // Rows and columns count from 0 in this library while the texts count from 1, so cell A1
        // holds r1c1. The file is complete on disk only after workbook_close, which also frees the
        // workbook.
        lxw_workbook* wb = workbook_new(QFile::encodeName(ruta).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Datos");
        for (int f = 0; f < 3; ++f)
            for (int c = 0; c < 3; ++c) worksheet_write_string(ws, f, c, QStringLiteral("r%1c%2").arg(f + 1).arg(c + 1).toUtf8().constData(), nullptr);
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return ruta;
    }
};

} // namespace

TEST_F(ImportacionEntrada, RangosDeHoja)
{
    const QString ruta = Libro();
    RecordsetGrilla rs;
    // A variable rather than a literal because the import takes the sheet name by reference and
    // can write the chosen sheet into it.
    QString hoja = QStringLiteral("Datos$");
    ASSERT_TRUE(AbrirHojaExcel(rs, ruta, hoja, QStringLiteral("B1:C3"))) << Mensaje().toStdString();
    // The first row of the range, not of the sheet, supplies the field names. B1:C3 therefore
    // gives two fields and two records, and field 1 is column C.
    EXPECT_EQ(rs.FieldNames(), (QStringList{"r1c2", "r1c3"}));
    EXPECT_EQ(Columna(rs, 1), (QStringList{"r2c3", "r3c3"}));
    // The last cell the format allows, in lower case, is still a valid range. Its only row is
    // taken as the header, so the import succeeds with no records.
    ASSERT_TRUE(AbrirHojaExcel(rs, ruta, hoja, QStringLiteral("xfd1048576")));
    EXPECT_EQ(rs.RecordCount(), 0);
    // Covers row 0, rows and columns just past the limits, corners in reverse order and incomplete
    // ranges. The long numbers test overflow: 4294967297 is 2^32 + 1 and would pass for row 1 if
    // cut to 32 bits, and the one of twenty digits does not fit in 64.
    for (const char* rango : {"A0", "A0:B2", "A2147483648", "A4294967297", "A99999999999999999999", "A1048577",
                              "AAAAAAA1", "AAAA1", "XFE1", "A1:XFE2", "B2:A1", "A3:A1", "1:2", "A", "A1:", "Hoja"}) {
        // Without this, a refusal that showed no box would be judged by the box of the previous
        // range.
        ui().cajas.clear();
        EXPECT_FALSE(AbrirHojaExcel(rs, ruta, hoja, QString::fromLatin1(rango))) << rango;
        EXPECT_TRUE(Mensaje().startsWith(QStringLiteral("Rango inválido: ") + QString::fromLatin1(rango))) << Mensaje().toStdString();
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abrir Planilla de Excel"));
    }
}

TEST_F(ImportacionEntrada, CsvSinEsquemaGuardaLosTextosComoSeLeyeron)
{
    Texto(QStringLiteral("mixta.csv"), QByteArray("COD,IMPORTE,RARO,NOMBRE\r\n0012,1.5,NaN,Mu\xC3\xB1oz\r\nABC,2,1,x\r\n-0, 3 ,inf,y\r\n"
                                                  "00123,,1e3,z\r\n 7 ,-4e-1,0x10,w\r\n"));
    RecordsetGrilla rs;
    ASSERT_TRUE(Abre(QStringLiteral("mixta.csv"), rs)) << Mensaje().toStdString();
    // The type comes from the whole column. COD contains ABC, so it is text, and 0012 and " 7 "
    // keep their zeros and blanks. IMPORTE holds only numbers and a gap, so it is Doble: " 3 "
    // reads as 3, -4e-1 as -0.4 and the gap as NULL. NaN, inf and 0x10 do not count as numbers, so
    // RARO is text and 1e3 stays as written.
    EXPECT_EQ(rs.Campo(0).Type, TipoCampo::Texto);
    EXPECT_EQ(rs.Campo(1).Type, TipoCampo::Doble);
    EXPECT_EQ(rs.Campo(2).Type, TipoCampo::Texto);
    EXPECT_EQ(Columna(rs, 0), (QStringList{"0012", "ABC", "-0", "00123", " 7 "}));
    EXPECT_EQ(Columna(rs, 1), (QStringList{"1.5", "2", "3", "<null>", "-0.4"}));
    EXPECT_EQ(Columna(rs, 2), (QStringList{"NaN", "1", "inf", "1e3", "0x10"}));
    // valid UTF-8 without a byte-order mark is read as UTF-8
    EXPECT_EQ(Columna(rs, 3).value(0), QStringLiteral("Muñoz"));
    // and a Windows-1252 file stays Windows-1252
    Texto(QStringLiteral("ansi.csv"), QByteArray("NOMBRE,N\r\nMu\xF1oz,1\r\n"));
    // The byte F1 followed by a plain o cannot occur in UTF-8, and that is what tells this file
    // from the previous one.
    ASSERT_TRUE(Abre(QStringLiteral("ansi.csv"), rs));
    EXPECT_EQ(Columna(rs, 0), QStringList{QStringLiteral("Muñoz")});
}

TEST_F(ImportacionEntrada, ComillasSinCerrarNombranLaLinea)
{
    Texto(QStringLiteral("comillas.csv"), QByteArray("A,B\r\n1,\"dos\r\nlineas\"\r\n2,\"abierta\r\n3,x\r\n4,y\r\n"));
    RecordsetGrilla rs;
    EXPECT_FALSE(Abre(QStringLiteral("comillas.csv"), rs));
    EXPECT_TRUE(Mensaje().contains(QStringLiteral("comillas.csv tiene unas comillas sin cerrar desde la línea 4"))) << Mensaje().toStdString();
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abrir Archivo de Texto"));
}

TEST_F(ImportacionEntrada, EsquemaConTiposYAnchos)
{
    // The section is found by the file's name. With ColNameHeader=False the names come from the
    // schema, and the first line of the file is already data.
    const QByteArray esquema = "[datos.txt]\r\nColNameHeader=False\r\nFormat=Delimited(;)\r\n"
                               "Col1=NUMERO Long\r\nCol2=IMPORTE Double\r\nCol3=FECHA Date\r\nCol4=NOMBRE Text Width 20\r\n";
    Texto(QStringLiteral("Schema.ini"), esquema);
    Texto(QStringLiteral("datos.txt"), QByteArray("00123;1.5;01/02/2024;a\r\n-0;NaN;;b\r\n12abc; 2 ;2024-03-05; c \r\n"));
    RecordsetGrilla rs;
    ASSERT_TRUE(Abre(QStringLiteral("datos.txt"), rs)) << Mensaje().toStdString();
    // The declared type is applied where the text allows it: 00123 becomes 123 and -0 becomes 0,
    // while 12abc remains a text instead of being cut to 12 or lost.
    EXPECT_EQ(Columna(rs, 0), (QStringList{"123", "0", "12abc"}));      // a text in a number column kept as read
    EXPECT_EQ(Columna(rs, 1), (QStringList{"1.5", "NaN", "2"}));
    // Columna has left the recordset at Eof, so there is no current row to read until this move.
    rs.MoveFirst();
    // Dates with slashes are read day first: 01/02/2024 is 1 February, not 2 January.
    EXPECT_EQ(rs.Field(2).toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(Columna(rs, 3).value(2), QStringLiteral(" c "));

    // a date that is no date names its line
    Texto(QStringLiteral("datos.txt"), QByteArray("1;1;01/02/2024;a\r\n\r\n2;2;31/02/2024;b\r\n"));
    EXPECT_FALSE(Abre(QStringLiteral("datos.txt"), rs));
    EXPECT_TRUE(Mensaje().contains(QStringLiteral("Fecha inválida en la línea 3 del archivo datos.txt, columna FECHA: 31/02/2024")))
        << Mensaje().toStdString();

    // widths that are no widths, in delimited and fixed sections
    for (const QByteArray& ancho : {QByteArray("-5"), QByteArray("0"), QByteArray("2147483647"), QByteArray("99999999999"), QByteArray("x")}) {
        // Col2 is the fifth line of this schema, hence the number in the box. The width 2147483647
        // fits in a 32-bit integer, but added to the 2 characters of column A it no longer does.
        Texto(QStringLiteral("Schema.ini"), "[fijo.txt]\r\nColNameHeader=False\r\nFormat=FixedLength\r\nCol1=A Text Width 2\r\nCol2=B Text Width "
                                                + ancho + "\r\n");
        Texto(QStringLiteral("fijo.txt"), QByteArray("AB123\r\n"));
        ui().cajas.clear();
        EXPECT_FALSE(Abre(QStringLiteral("fijo.txt"), rs)) << ancho.constData();
        EXPECT_TRUE(Mensaje().contains(QStringLiteral("Ancho de columna inválido en la línea 5 de Schema.ini: Col2=B Text Width ") + QString::fromLatin1(ancho)))
            << Mensaje().toStdString();
    }
    // A fixed-length column is located by adding up the widths before it and cut by its own, so
    // even a numeric one cannot do without a width.
    Texto(QStringLiteral("Schema.ini"), "[fijo.txt]\r\nColNameHeader=False\r\nFormat=FixedLength\r\nCol1=A Text Width 2\r\nCol2=B Long\r\n");
    EXPECT_FALSE(Abre(QStringLiteral("fijo.txt"), rs));
    EXPECT_TRUE(Mensaje().contains(QStringLiteral("La columna B de la sección [fijo.txt] de Schema.ini no tiene ancho"))) << Mensaje().toStdString();
}

TEST_F(ImportacionEntrada, SoloArchivosComunesDeLaCarpeta)
{
    RecordsetGrilla rs;
    // Opening a FIFO for reading waits until someone writes to it. The type has to be examined
    // before the open, or this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Carpeta() + QStringLiteral("tuberia.csv")).constData(), 0600), 0);
    EXPECT_FALSE(Abre(QStringLiteral("tuberia.csv"), rs));
    EXPECT_TRUE(Mensaje().contains(QStringLiteral("no es un archivo común"))) << Mensaje().toStdString();
    // /dev/zero has no end, so reading it until the end would not finish. The box speaks of the
    // link and not of the kind of file, so the link is judged first.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Carpeta() + QStringLiteral("ceros.csv")));
    EXPECT_FALSE(Abre(QStringLiteral("ceros.csv"), rs));
    EXPECT_TRUE(Mensaje().contains(QStringLiteral("es un enlace a otro lugar fuera de la carpeta"))) << Mensaje().toStdString();

    // a link to a file outside the chosen folder is not followed; one inside is
    ASSERT_TRUE(QDir(Carpeta()).mkdir(QStringLiteral("elegida")));
    // A subfolder serves as the chosen folder, which makes Carpeta() itself the outside place that
    // links may not reach.
    const QString elegida = Carpeta() + QStringLiteral("elegida/");
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("secreto.csv"), "CLAVE\r\nabc\r\n");
    Soporte::EscribirBytes(elegida + QStringLiteral("real.csv"), "CLAVE\r\nxyz\r\n");
    ASSERT_TRUE(QFile::link(Carpeta() + QStringLiteral("secreto.csv"), elegida + QStringLiteral("fuera.csv")));
    ASSERT_TRUE(QFile::link(QStringLiteral("real.csv"), elegida + QStringLiteral("dentro.csv")));
    // Called directly because Abre is tied to Carpeta(), where secreto.csv would count as inside.
    EXPECT_FALSE(AbrirArchivoTexto(rs, elegida, QString(), QStringLiteral("fuera.csv"), -1));
    EXPECT_TRUE(Mensaje().contains(QStringLiteral("El archivo fuera.csv es un enlace a otro lugar fuera de la carpeta"))) << Mensaje().toStdString();
    ASSERT_TRUE(AbrirArchivoTexto(rs, elegida, QString(), QStringLiteral("dentro.csv"), -1)) << Mensaje().toStdString();
    EXPECT_EQ(Columna(rs, 0), QStringList{QStringLiteral("xyz")});

    // Schema.ini: a FIFO or a link out of the folder is refused, never waited on
    ASSERT_EQ(::mkfifo(QFile::encodeName(elegida + QStringLiteral("schema.ini")).constData(), 0600), 0);
    // real.csv itself could be read a moment ago, so the refusal comes from the schema file alone.
    // It is recognised here in lower case and below as Schema.ini.
    EXPECT_FALSE(AbrirArchivoTexto(rs, elegida, QString(), QStringLiteral("real.csv"), -1));
    EXPECT_TRUE(Mensaje().contains(QStringLiteral("no es un archivo común"))) << Mensaje().toStdString();
    // The FIFO must go first, or it could be met again in place of the link and give the earlier
    // message.
    ASSERT_TRUE(QFile::remove(elegida + QStringLiteral("schema.ini")));
    // Its content is a proper schema for real.csv, so the only reason left to refuse it is where
    // the link leads.
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("otro.ini"), "[real.csv]\r\nColNameHeader=True\r\n");
    ASSERT_TRUE(QFile::link(Carpeta() + QStringLiteral("otro.ini"), elegida + QStringLiteral("Schema.ini")));
    EXPECT_FALSE(AbrirArchivoTexto(rs, elegida, QString(), QStringLiteral("real.csv"), -1));
    EXPECT_TRUE(Mensaje().contains(QStringLiteral("El archivo Schema.ini es un enlace a otro lugar fuera de la carpeta"))) << Mensaje().toStdString();
}

// The text import reads at most 256 MB: one byte more is refused before
// anything is read (the file is sparse, so the test writes nothing large).
TEST_F(ImportacionEntrada, TextoDeMasDe256MBSeRehusa)
{
    QFile f(Carpeta() + QStringLiteral("grande.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(256LL * 1024 * 1024 + 1));
    // Closed before the import so that the file already has its full length, 268435457 bytes, when
    // its size is looked at.
    f.close();
    RecordsetGrilla rs;
    EXPECT_FALSE(Abre(QStringLiteral("grande.csv"), rs));
    EXPECT_TRUE(Mensaje().contains(QStringLiteral("256 MB"))) << Mensaje().toStdString();
}
