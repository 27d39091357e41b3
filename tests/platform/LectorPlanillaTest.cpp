// The workbook reader on hostile and damaged files: every one is refused
// with a reason, nothing is read outside the format's grid and no part is
// trusted for its size.
#include "platform/LectorPlanilla.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <zip.h>

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using Partes = std::map<QString, QByteArray>;

// The sheet is found through a chain of names: the workbook lists Datos with r:id rId1, and this
// relationship turns rId1 into worksheets/sheet1.xml, relative to xl/. Both constants have to keep
// the same id, or the sheet is left without a part.
const QByteArray kRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
const QByteArray kLibro = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets><sheet name=\"Datos\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

// The rows go in as raw XML, without escaping, so a caller can pass attributes and values that a
// spreadsheet program would not write.
QByteArray Hoja(const QByteArray& filas)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           + filas + "</sheetData></worksheet>";
}

// Styles: cell format 0 general, 1 the custom format given (id 164).
QByteArray Estilos(const QByteArray& formato)
{
    // The ampersand is replaced first; done later, it would also escape the ones that the other
    // replacements bring in. So 0 "días" becomes 0 &quot;días&quot; and not 0
    // &amp;quot;días&amp;quot;.
    QByteArray f = formato;
    f.replace('&', "&amp;").replace('"', "&quot;").replace('<', "&lt;");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" + f + "\"/></numFmts>"
           "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
}

// The smallest workbook the tests use: one sheet, with neither styles nor shared texts. Tests add,
// replace or erase entries of the returned map before writing it, so each one departs from a book
// that reads well.
Partes Libro(const QByteArray& filas)
{
    return {{"xl/workbook.xml", kLibro}, {"xl/_rels/workbook.xml.rels", kRels}, {"xl/worksheets/sheet1.xml", Hoja(filas)}};
}

// Gives each test a temporary folder, removed with the fixture, and keeps the outcome of the last
// read in hojas and error. The usual path is Libro to build the parts, Escribe to zip them, Lee to
// read the file and Celda to look at values.
class LectorPlanillaTest : public ::testing::Test {
protected:
    QString Ruta(const QString& nombre) const { return dir_.path() + QLatin1Char('/') + nombre; }
    // Writes the parts as a zip and returns its path. A previous file of that name is removed
    // first, so a test can call it repeatedly and no part of the earlier book remains.
    QString Escribe(const Partes& partes, const QString& nombre = QStringLiteral("libro.xlsx"))
    {
        const QString ruta = Ruta(nombre);
        QFile::remove(ruta);
        int e = 0;
        zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
        EXPECT_NE(z, nullptr);
        for (const auto& [n, datos] : partes) {
            // libzip takes over this block and releases it with free, as the last argument of
            // zip_source_buffer asks, hence malloc and no free here. The minimum of 1 keeps an
            // empty part from asking for zero bytes, for which malloc may return null.
            void* copia = malloc(size_t(std::max<qsizetype>(1, datos.size())));
            memcpy(copia, datos.constData(), size_t(datos.size()));
            zip_source_t* s = zip_source_buffer(z, copia, zip_uint64_t(datos.size()), 1);
            EXPECT_GE(zip_file_add(z, n.toUtf8().constData(), s, ZIP_FL_OVERWRITE), 0);
        }
        // The parts are compressed and written only at this point, so the copies handed over above
        // must stay valid until now.
        EXPECT_EQ(zip_close(z), 0);
        return ruta;
    }
    // Clears both results first, so that whatever they hold afterwards comes from this read. The
    // tests of refused books rely on it when they require hojas to be empty.
    bool Lee(const QString& ruta)
    {
        error.clear();
        hojas.clear();
        return LectorPlanilla::Leer(ruta, hojas, &error);
    }
    // Looks only at the first sheet, with row and column counted from zero: Celda(0, 1) is B1. A
    // position outside the rows read gives an invalid QVariant instead of an access past the end,
    // so a missing cell shows up as a failed comparison.
    QVariant Celda(size_t f, size_t c) const
    {
        if (hojas.empty() || f >= hojas[0].filas.size() || c >= hojas[0].filas[f].size()) return {};
        return hojas[0].filas[f][c];
    }
    QTemporaryDir dir_;
    std::vector<HojaPlanilla> hojas;
    QString error;
};

// One refused sheet: caso becomes the test's name, filas is the content of sheetData, and motivo
// has to appear somewhere in the error.
struct Refusal {
    const char* caso;
    QByteArray filas;
    const char* motivo;   // part of the message
};

class CeldasFueraDelFormato : public LectorPlanillaTest, public ::testing::WithParamInterface<Refusal> {};

// Besides the reason, the message must name the sheet, and a refusal must leave no partly read
// sheets behind.
TEST_P(CeldasFueraDelFormato, SeRechazanConUnMensaje)
{
    ASSERT_FALSE(Lee(Escribe(Libro(GetParam().filas))));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().motivo))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Datos"))) << error.toStdString();
    EXPECT_TRUE(hojas.empty());
}

// The values sit just past the grid or overflow on the way to a number. XFD is column 24*676 +
// 6*26 + 4 = 16384, the last one, so XFE is 16385; row 1048577 is one past the last. AAAAAAAB
// would be a column above 8000 million and 99999999999 a row, both too large for 32 bits. The
// function at the end names each test after caso, which must therefore be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    LectorPlanilla, CeldasFueraDelFormato,
    ::testing::Values(
        Refusal{"RefSinLetras", "<row r=\"1\"><c r=\"1\"><v>5</v></c></row>", "Referencia de celda inválida \"1\""},
        Refusal{"RefSinLetras2", "<row r=\"1\"><c r=\"12\"><v>5</v></c></row>", "Referencia de celda inválida \"12\""},
        Refusal{"RefSinFila", "<row r=\"1\"><c r=\"B\"><v>5</v></c></row>", "Referencia de celda inválida"},
        Refusal{"LetrasLargas", "<row r=\"1\"><c r=\"AAAAAAAB1\"><v>5</v></c></row>", "Referencia de celda inválida"},
        Refusal{"ColumnaXFE", "<row r=\"1\"><c r=\"XFE1\"><v>5</v></c></row>", "Referencia de celda inválida"},
        Refusal{"FilaDeLaRefFuera", "<row r=\"1\"><c r=\"A1048577\"><v>5</v></c></row>", "Referencia de celda inválida"},
        Refusal{"FilaMinima", "<row r=\"-2147483648\"><c r=\"A1\"><v>5</v></c></row>", "Número de fila inválido"},
        Refusal{"FilaMaxima", "<row r=\"2147483647\"><c r=\"A1\"><v>5</v></c></row>", "Número de fila inválido"},
        Refusal{"FilaDesbordada", "<row r=\"99999999999\"><c><v>5</v></c></row>", "Número de fila inválido"},
        Refusal{"CincuentaMillones", "<row r=\"50000000\"><c><v>5</v></c></row>", "Número de fila inválido"},
        Refusal{"FilaCero", "<row r=\"0\"><c><v>5</v></c></row>", "Número de fila inválido"},
        Refusal{"Infinito", "<row r=\"1\"><c r=\"A1\"><v>inf</v></c></row>", "no tiene un número válido: inf"},
        Refusal{"NoNumero", "<row r=\"1\"><c r=\"B1\"><v>NaN</v></c></row>", "La celda B1 de la hoja Datos no tiene un número válido"},
        Refusal{"Texto", "<row r=\"1\"><c r=\"C1\"><v>doce</v></c></row>", "no tiene un número válido: doce"},
        Refusal{"CompartidoSinTabla", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "texto compartido 0, que no existe"}),
    [](const auto& i) { return std::string(i.param.caso); });

TEST_F(LectorPlanillaTest, LosLimitesDelFormatoSeLeen)
{
    // The column letters are in lower case on purpose. The second row has no number and follows
    // row 3, so it is row 4, and its two cells fall in A4 and B4.
    ASSERT_TRUE(Lee(Escribe(Libro("<row r=\"3\"><c r=\"xfd3\"><v>7</v></c></row><row><c><v>8</v></c><c><v>9</v></c></row>"))))
        << error.toStdString();
    ASSERT_EQ(hojas.size(), 1u);
    // Rows 1 and 2 are not in the file but still take their place, so that an index is the row
    // number less one.
    EXPECT_EQ(hojas[0].filas.size(), 4u);
    EXPECT_EQ(hojas[0].filas[2].size(), 16384u);
    EXPECT_EQ(Celda(2, 16383).toDouble(), 7.0);
    EXPECT_EQ(Celda(3, 1).toDouble(), 9.0);   // a row and cells without references follow the last ones
    // A single cell in the last permitted row gives a sheet of 1048576 rows, all but the last
    // without data.
    ASSERT_TRUE(Lee(Escribe(Libro("<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>")))) << error.toStdString();
    EXPECT_EQ(hojas[0].filas.size(), 1048576u);
}

TEST_F(LectorPlanillaTest, TextosCompartidosFueraDeLaTablaSeRechazan)
{
    // The cells cite the table in reverse, A1 the second text and B1 the first, so that reading
    // the texts in order of appearance would fail. The second text is split into two runs, "do"
    // and "s", which have to come out joined.
    Partes p = Libro("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>");
    p["xl/sharedStrings.xml"] = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<si><t>uno</t></si><si><r><t>do</t></r><r><t>s</t></r></si></sst>";
    ASSERT_TRUE(Lee(Escribe(p))) << error.toStdString();
    EXPECT_EQ(Celda(0, 0).toString(), QStringLiteral("dos"));
    EXPECT_EQ(Celda(0, 1).toString(), QStringLiteral("uno"));
    // With two texts the valid indexes are 0 and 1: 2 is the first past the end, -1 lies before
    // the start and x is no number. All three must be reported with the cell that cites them.
    for (const QByteArray& indice : {QByteArray("2"), QByteArray("-1"), QByteArray("x")}) {
        p["xl/worksheets/sheet1.xml"] = Hoja("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + indice + "</v></c></row>");
        EXPECT_FALSE(Lee(Escribe(p))) << indice.constData();
        EXPECT_TRUE(error.contains(QStringLiteral("La celda A1 de la hoja Datos"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("que no existe"))) << error.toStdString();
    }
}

// The head of a sheet (what tells a usable sheet) agrees with the sheet read whole.
TEST_F(LectorPlanillaTest, LaCabezaDeUnaHojaEsElPrincipioDeLaHoja)
{
    // siguen is the expected answer to whether the sheet goes on past its second row.
    struct Caso {
        const char* filas;
        bool siguen;
    };
    // The head covers two rows. Data in row 3, 900 or 1048576 makes siguen true even when the rows
    // between are absent. In the case with row 5, its only cell has an empty value, so the sheet
    // still counts as ending at row 1 and siguen is false.
    for (const Caso& c : {Caso{"", false}, Caso{"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", false},
                          Caso{"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"B2\"><v>2</v></c></row>", false},
                          Caso{"<row r=\"1\"><c><v>1</v></c></row><row r=\"3\"><c><v>3</v></c></row>", true},
                          // empty rows and a cell without a value hold nothing
                          Caso{"<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"/><row r=\"5\"><c r=\"C5\"><v></v></c></row>", false},
                          Caso{"<row r=\"1\"><c><v>1</v></c></row><row r=\"900\"><c r=\"XFD900\"><v>9</v></c></row>", true},
                          Caso{"<row r=\"2\"><c><v>2</v></c></row><row r=\"1048576\"><c><v>4</v></c></row>", true}}) {
        const QString ruta = Escribe(Libro(c.filas));
        ASSERT_TRUE(Lee(ruta)) << c.filas << " " << error.toStdString();
        LectorPlanilla::Libro libro;
        ASSERT_TRUE(libro.Abrir(ruta, &error)) << error.toStdString();
        HojaPlanilla cabeza;
        // The last argument asks for the head alone; index 0 is the first sheet of the workbook.
        ASSERT_TRUE(libro.Leer(0, cabeza, &error, true)) << c.filas << " " << error.toStdString();
        EXPECT_EQ(cabeza.nombre, QStringLiteral("Datos"));
        EXPECT_EQ(cabeza.siguen, c.siguen) << c.filas;
        // Ties the quick answer to the full read above: siguen must be true exactly when reading
        // everything gives more than two rows.
        EXPECT_EQ(cabeza.siguen, hojas[0].filas.size() > 2) << c.filas;
        // A sheet may have fewer than two rows; for the empty one n is 0 and the head has to be
        // empty too.
        const size_t n = std::min<size_t>(2, hojas[0].filas.size());
        EXPECT_EQ(cabeza.filas, std::vector<std::vector<QVariant>>(hojas[0].filas.begin(), hojas[0].filas.begin() + n)) << c.filas;
    }
}

// A part named by several sheets counts once for each when the workbook is
// opened, before any of them is read.
TEST_F(LectorPlanillaTest, UnaParteDeVariasHojasCuentaPorCadaUna)
{
    QByteArray filas;
    for (int i = 0; i < 2000; ++i) filas += "<row><c><v>" + QByteArray::number(i) + "</v></c></row>";   // about 50 KB
    // Builds a workbook whose sheets H1, H2 and so on all use rId1. The zip holds the part once,
    // so the file stays small while the total to inflate grows with the number of sheets.
    auto libro = [&](int hojas) {
        QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
        QByteArray lista;
        for (int i = 1; i <= hojas; ++i)
            lista += "<sheet name=\"H" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
        Partes p = Libro(filas);
        p["xl/_rels/workbook.xml.rels"] = rels;
        p["xl/workbook.xml"] = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                               + lista + "</sheets></workbook>";
        return Escribe(p);
    };
    // The division rounds down, so one sheet more is the smallest count whose sum exceeds the
    // limit. Each sheet takes some 57,000 bytes, which against 512 MB gives about 9,400 sheets.
    const int pasan = int(LectorPlanilla::MaximoInflado / Hoja(filas).size()) + 1;
    LectorPlanilla::Libro l;
    EXPECT_FALSE(l.Abrir(libro(pasan), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("la parte xl/worksheets/sheet1.xml: el libro inflado supera el tamaño máximo de 512 MB")))
        << error.toStdString();
    // The same object is opened again after the refusal, and must then serve the new book with
    // nothing left from the failed one.
    ASSERT_TRUE(l.Abrir(libro(3), &error)) << error.toStdString();
    EXPECT_EQ(l.Hojas(), (QStringList{"H1", "H2", "H3"}));
    HojaPlanilla h;
    ASSERT_TRUE(l.Leer(2, h, &error)) << error.toStdString();
    EXPECT_EQ(h.nombre, QStringLiteral("H3"));
    EXPECT_EQ(h.filas.size(), 2000u);
}

// A sheet too large to be read at once is measured first, then read whole.
TEST_F(LectorPlanillaTest, UnaHojaGrandeSeLeeEntera)
{
    QByteArray filas;
    // CV is column 3*26 + 22 = 100, so each row is 100 cells wide with only the first and the last
    // filled. Rows carry no number and take their place by order, which must agree with the row
    // written in the CV reference.
    for (int f = 1; f <= 3000; ++f) filas += "<row><c><v>" + QByteArray::number(f) + "</v></c><c r=\"CV" + QByteArray::number(f) + "\"><v>2</v></c></row>";
    ASSERT_TRUE(Lee(Escribe(Libro(filas)))) << error.toStdString();
    ASSERT_EQ(hojas[0].filas.size(), 3000u);
    EXPECT_EQ(hojas[0].filas[2999].size(), 100u);
    EXPECT_EQ(hojas[0].filas[2999][99].toDouble(), 2.0);
    EXPECT_EQ(hojas[0].filas[2999][0].toDouble(), 3000.0);
}

// One damaged workbook: cambio alters the parts of a good book in place, and motivo has to appear
// in the error.
struct Danio {
    const char* caso;
    std::function<void(Partes&)> cambio;
    const char* motivo;
};

class LibrosDaniados : public LectorPlanillaTest, public ::testing::WithParamInterface<Danio> {};

// The starting book is valid and only cambio touches it, so the refusal comes from that one
// change.
TEST_P(LibrosDaniados, FallanConElMotivo)
{
    Partes p = Libro("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    GetParam().cambio(p);
    ASSERT_FALSE(Lee(Escribe(p)));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().motivo))) << error.toStdString();
    EXPECT_TRUE(hojas.empty());
}

INSTANTIATE_TEST_SUITE_P(
    LectorPlanilla, LibrosDaniados,
    ::testing::Values(
        Danio{"HojaQueNoEsXml", [](Partes& p) { p["xl/worksheets/sheet1.xml"] = "<worksheet><sheetData><row>"; },
              "la parte xl/worksheets/sheet1.xml no es un XML válido"},
        Danio{"RelacionAParteAusente", [](Partes& p) { p.erase("xl/worksheets/sheet1.xml"); },
              "la parte xl/worksheets/sheet1.xml no está en el archivo"},
        Danio{"HojaSinRelacion",
              [](Partes& p) { p["xl/_rels/workbook.xml.rels"] = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"; },
              "la hoja Datos no tiene su parte en el libro"},
        Danio{"SinLibro", [](Partes& p) { p.erase("xl/workbook.xml"); }, "la parte xl/workbook.xml no está en el archivo"},
        Danio{"TextosCompartidosRotos", [](Partes& p) { p["xl/sharedStrings.xml"] = "<sst><si>"; },
              "la parte xl/sharedStrings.xml no es un XML válido"},
        Danio{"EntidadesEnLaHoja",
              [](Partes& p) {
                  // Entity a is 10,000 characters, b is ten times a, and the cell cites b 2,000
                  // times: a part of under 20 KB would expand to 200 million characters. The
                  // expected message is about the declaration itself, so the refusal does not
                  // depend on how far the text would grow.
                  QByteArray dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE worksheet [<!ENTITY a \"" + QByteArray(10000, 'x')
                                   + "\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>";
                  QByteArray refs;
                  for (int i = 0; i < 2000; ++i) refs += "&b;";
                  p["xl/worksheets/sheet1.xml"] = dtd + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                                        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + refs
                                                  + "</t></is></c></row></sheetData></worksheet>";
              },
              "la parte xl/worksheets/sheet1.xml declara un DTD, que no se acepta"},
        Danio{"EntidadExterna",
              [](Partes& p) {
                  // The declaration comes after a comment and with no XML header before it, so it
                  // has to be found wherever it stands ahead of the root element. It also sits in
                  // the shared texts, which shows that the rule is not limited to sheets.
                  p["xl/sharedStrings.xml"] = "<!-- c --><!DOCTYPE sst [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                              "<sst><si><t>&e;</t></si></sst>";
              },
              "declara un DTD"}),
    [](const auto& i) { return std::string(i.param.caso); });

TEST_F(LectorPlanillaTest, FormatosDeFechaPorSusSimbolos)
{
    struct Caso {
        const char* formato;
        bool fecha;
    };
    // A d counts as a date symbol only when it stands for itself. Here it also appears inside
    // quotes, in a colour such as [Red], after a backslash and after an underscore, and those
    // formats stay numeric. The reverse holds as well: a quoted prefix, a colour or a locale such
    // as [$-409] does not stop dd/mm/yy from being a date.
    for (const Caso& c : {Caso{"#,##0.00;[Red]-#,##0.00", false}, Caso{"0 \"días\"", false}, Caso{"\"día \"0", false},
                          Caso{"[Blue]0.00", false}, Caso{"0\\d", false}, Caso{"0_d", false}, Caso{"dd/mm/yyyy", true},
                          Caso{"[$-409]d-mmm-yy;@", true}, Caso{"@", false}, Caso{"[$-409]d-mmm-yy", true}, Caso{"yyyy", true},
                          Caso{"\"Fecha: \"dd/mm/yy", true}, Caso{"[Red]DD/MM/YYYY", true}}) {
        // s="1" selects the second cell format, the one that carries the custom code. Day 0 is 30
        // December 1899, so 1234.5 is 1234 days later, 18 May 1903, and the half day is noon.
        Partes p = Libro("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1234.5</v></c></row>");
        p["xl/styles.xml"] = Estilos(c.formato);
        ASSERT_TRUE(Lee(Escribe(p))) << c.formato << " " << error.toStdString();
        const QVariant v = Celda(0, 0);
        if (c.fecha)
            EXPECT_EQ(v.toDateTime(), QDateTime(QDate(1903, 5, 18), QTime(12, 0))) << c.formato;
        else
            EXPECT_EQ(v.typeId(), QMetaType::Double) << c.formato;
    }
}

TEST_F(LectorPlanillaTest, FechasFueraDelCalendarioQuedanComoNumero)
{
    // All four cells have a date format. The two huge values have no day in the calendar and must
    // stay as numbers, while -1.5 is still a date: a day and a half before 30 December 1899 is
    // noon on the 28th.
    Partes p = Libro("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1e300</v></c><c r=\"B1\" s=\"1\"><v>-1e300</v></c>"
                     "<c r=\"C1\" s=\"1\"><v>45000</v></c><c r=\"D1\" s=\"1\"><v>-1.5</v></c></row>");
    p["xl/styles.xml"] = Estilos("dd/mm/yyyy");
    ASSERT_TRUE(Lee(Escribe(p))) << error.toStdString();
    EXPECT_EQ(Celda(0, 0).typeId(), QMetaType::Double);
    EXPECT_EQ(Celda(0, 0).toDouble(), 1e300);
    EXPECT_EQ(Celda(0, 1).toDouble(), -1e300);
    EXPECT_EQ(Celda(0, 2).toDate(), QDate(2023, 3, 15));
    EXPECT_EQ(Celda(0, 3).toDateTime(), QDateTime(QDate(1899, 12, 28), QTime(12, 0)));   // before the base day
}

// Zeros produced as they are asked for: a part far larger than the bound
// without holding it in memory.
zip_int64_t Ceros(void* estado, void* datos, zip_uint64_t largo, zip_source_cmd_t cmd)
{
    // The state is just the count of bytes still to be given, owned by the caller, which is why
    // opening, closing and freeing have nothing to do.
    auto* resto = static_cast<zip_uint64_t*>(estado);
    switch (cmd) {
    case ZIP_SOURCE_OPEN: return 0;
    case ZIP_SOURCE_READ: {
        // Gives as much as is asked for or as much as is left. Once the count reaches zero, this
        // returns 0, which libzip takes as the end of the data.
        const zip_uint64_t n = std::min(largo, *resto);
        memset(datos, '0', n);
        *resto -= n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        // The structure is only initialised, with no size marked as known, so the length of the
        // part comes out of reading it to the end.
        auto* st = static_cast<zip_stat_t*>(datos);
        zip_stat_init(st);
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return 0;
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

TEST_F(LectorPlanillaTest, UnaParteQueInflaSinLimiteSeCorta)
{
    const QString ruta = Escribe(Libro("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    int e = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), 0, &e);
    ASSERT_NE(z, nullptr);
    // The counter must live until zip_close, which is when Ceros is asked for the data. It is
    // assigned apart from its declaration because a static is initialised only once, and a
    // repeated run would find it used up.
    static zip_uint64_t resto;
    // One megabyte more than the 256 MB that a part may take.
    resto = 257ULL * 1024 * 1024;
    zip_source_t* s = zip_source_function(z, Ceros, &resto);
    const zip_int64_t i = zip_file_add(z, "xl/sharedStrings.xml", s, ZIP_FL_OVERWRITE);
    ASSERT_GE(i, 0);
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 1);
    ASSERT_EQ(zip_close(z), 0);
    // Confirms that the file on disk gives no hint of the size: the zeros compress to under 2 MB,
    // and only inflating the part shows how large it is.
    EXPECT_LT(QFile(ruta).size(), 2 * 1024 * 1024);
    ASSERT_FALSE(Lee(ruta));
    EXPECT_TRUE(error.contains(QStringLiteral("la parte xl/sharedStrings.xml supera el tamaño máximo de 256 MB")))
        << error.toStdString();
}

TEST_F(LectorPlanillaTest, ElTamanioQueDiceLaCabeceraNoSeCree)
{
    // the uncompressed size of the sheet, patched in both headers to 4 GB - 16
    Partes p = Libro("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    QByteArray b;
    {
        const QString ruta = Escribe(p);
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        b = f.readAll();
    }
    const QByteArray nombre = "xl/worksheets/sheet1.xml";
    int cambios = 0;
    // The part's name appears in its local header and again in the central directory. The
    // signature tells which one this is: the name starts 30 bytes into the first and 46 into the
    // second, and the uncompressed size is at offset 22 or 24. The bytes F0 FF FF FF, lowest
    // first, are 4294967280.
    for (qsizetype pos = b.indexOf(nombre); pos >= 0; pos = b.indexOf(nombre, pos + 1)) {
        const bool central = b.mid(pos - 46, 4) == QByteArray("PK\x01\x02", 4);
        const bool local = b.mid(pos - 30, 4) == QByteArray("PK\x03\x04", 4);
        if (central) memcpy(b.data() + pos - 46 + 24, "\xF0\xFF\xFF\xFF", 4), ++cambios;
        if (local) memcpy(b.data() + pos - 30 + 22, "\xF0\xFF\xFF\xFF", 4), ++cambios;
    }
    // Fewer than two changes would leave one header with the true size, and the test would no
    // longer check what it is meant to.
    ASSERT_EQ(cambios, 2);
    const QString ruta = Ruta(QStringLiteral("parcheado.xlsx"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    // read as far as the real data goes: the sheet (or a damaged part), never 4 GB
    if (Lee(ruta)) {
        ASSERT_EQ(hojas.size(), 1u);
        EXPECT_EQ(Celda(0, 0).toDouble(), 1.0);
    } else {
        // If the mismatch is taken as damage, the error still has to say which part failed.
        EXPECT_TRUE(error.contains(QStringLiteral("xl/worksheets/sheet1.xml"))) << error.toStdString();
    }
}

TEST_F(LectorPlanillaTest, SoloArchivosComunes)
{
    // Opening a pipe for reading waits until someone writes, and nobody does here, so the kind of
    // file has to be checked without such an open. /dev/zero, in turn, would never reach an end.
    const QString fifo = Ruta(QStringLiteral("tuberia.xlsx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& ruta : {fifo, QStringLiteral("/dev/zero"), dir_.path()}) {
        EXPECT_FALSE(Lee(ruta)) << ruta.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("no es un archivo común"))) << error.toStdString();
    }
    // A missing file has its own message, apart from the one for files of another kind.
    EXPECT_FALSE(Lee(Ruta(QStringLiteral("no-esta.xls"))));
    EXPECT_TRUE(error.startsWith(QStringLiteral("No existe el archivo "))) << error.toStdString();
}

// A BIFF2 sheet of one NUMBER record at a row and column with a format.
QByteArray Biff2(int fila, int col, int formato, double x)
{
    QByteArray b = QByteArray::fromHex("090004000200100003000F00");
    // Row and column go low byte first: column 300, 0x012C, is written as 2C 01.
    const char celda[] = {char(fila & 0xFF), char(fila >> 8), char(col & 0xFF), char(col >> 8), 0, char(formato), 0};
    // The length is explicit because the array contains zeros; without it the text constructor
    // would stop at the first one.
    b += QByteArray(celda, 7);
    b += QByteArray(reinterpret_cast<const char*>(&x), 8);
    b += QByteArray::fromHex("0A000000");
    return b;
}

TEST_F(LectorPlanillaTest, HojaBiff2ConNumerosQueNoLoSon)
{
    // Rewrites the same b2.xls for each case. The name matters: this format has a single sheet,
    // and the errors below call it b2, after the file.
    auto lee = [&](const QByteArray& b) {
        QFile f(Ruta(QStringLiteral("b2.xls")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
        f.close();
        return Lee(Ruta(QStringLiteral("b2.xls")));
    };
    ASSERT_TRUE(lee(Biff2(1, 2, 14, 45000))) << error.toStdString();
    EXPECT_EQ(Celda(1, 2).toDate(), QDate(2023, 3, 15));
    ASSERT_TRUE(lee(Biff2(0, 0, 14, 1e300))) << error.toStdString();
    EXPECT_EQ(Celda(0, 0).toDouble(), 1e300);   // past the calendar: the number as read
    // An infinity or a NaN is refused as no number at all, unlike 1e300 above, which is finite and
    // is kept even though it makes no date.
    for (const double x : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_FALSE(lee(Biff2(0, 0, 14, x)));
        EXPECT_TRUE(error.contains(QStringLiteral("La celda A1 de la hoja b2 no tiene un número válido"))) << error.toStdString();
    }
    // This format's grid is smaller, 256 columns by 16384 rows, so column 300 and row 20000 are
    // outside it although an xlsx sheet would accept both.
    EXPECT_FALSE(lee(Biff2(0, 300, 0, 1)));
    EXPECT_TRUE(error.contains(QStringLiteral("fuera de los límites del formato"))) << error.toStdString();
    EXPECT_FALSE(lee(Biff2(20000, 0, 0, 1)));
}

} // namespace
