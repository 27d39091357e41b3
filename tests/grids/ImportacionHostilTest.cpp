// Imports of hostile files of a few hundred bytes to a few MB that claim
// gigabytes once inflated, padded or widened: each ends in its box, in a
// child process whose address space is bounded, so that a reader that
// exhausts memory is seen as a child ended by a signal.
#include "BaseGrilla.h"

#include "grids/RutinasBaseDatosImportacion.h"
#include "support/Hijo.h"
#include "support/LibroZip.h"

#include <QFile>

using namespace RutinasBaseDatos;

namespace {

constexpr qint64 kMB = 1024 * 1024;

using Soporte::EscribeZip;
using Soporte::HojaZip;
using Soporte::kEspacioPlanilla;
using Soporte::LibroZip;
using Soporte::ParteZip;
using Soporte::TextoZip;

struct Hostil {
    const char* caso;
    std::function<void(const QString& carpeta)> genera;
    std::function<bool(const QString& carpeta)> abre;   // true when the import answered success
    const char* motivo;                                 // part of its box
    qint64 memoria;                                     // address space the child may add
};

void PrintTo(const Hostil& h, std::ostream* os) { *os << h.caso; }

bool AbreLibro(const QString& carpeta)
{
    RecordsetGrilla rs;
    QString hoja = QStringLiteral("Hoja1$");
    return AbrirHojaExcel(rs, carpeta + QStringLiteral("hostil.xlsx"), hoja, QString());
}

bool AbreTexto(const QString& carpeta, const char* nombre)
{
    RecordsetGrilla rs;
    return AbrirArchivoTexto(rs, carpeta, QString(), QString::fromLatin1(nombre), -1);
}

// The shared texts of 15 million small elements: 250 MB once inflated.
void TextosCompartidos(const QString& carpeta, int nivel)
{
    auto p = LibroZip({"worksheets/sheet1.xml"});
    p["xl/worksheets/sheet1.xml"] = TextoZip(HojaZip("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
    p["xl/sharedStrings.xml"] = ParteZip{"<?xml version=\"1.0\"?><sst " + kEspacioPlanilla + ">", "<si><t>a</t></si>", 15000000, "</sst>", nivel};
    ASSERT_TRUE(EscribeZip(carpeta + QStringLiteral("hostil.xlsx"), p));
}

class ImportacionHostil : public PruebaGrilla::ConUi, public ::testing::WithParamInterface<Hostil> {};

} // namespace

TEST_P(ImportacionHostil, TerminaEnSuCajaConMemoriaAcotada)
{
    const Hostil& h = GetParam();
    const QString carpeta = Carpeta();
    h.genera(carpeta);
    if (HasFatalFailure()) return;
    // 0: refused with its box; 1: imported; 2: refused without the box
    const int r = Soporte::EnHijo({-1, h.memoria}, [&]() {
        if (h.abre(carpeta)) return 1;
        if (!ui().cajas.empty() && ui().Ultima().texto.contains(QString::fromUtf8(h.motivo))) return 0;
        std::fprintf(stderr, "box: %s\n", ui().cajas.empty() ? "(none)" : ui().Ultima().texto.toUtf8().constData());
        return 2;
    });
    EXPECT_EQ(r, 0) << "1: imported; 2: another box; 128 + n: ended by signal n (6: bad_alloc not caught)";
}

INSTANTIATE_TEST_SUITE_P(
    Importacion, ImportacionHostil,
    ::testing::Values(
        Hostil{"TextosCompartidosQueInflan250MB", [](const QString& c) { TextosCompartidos(c, 9); }, AbreLibro,
               "la parte xl/sharedStrings.xml declara inflarse", 256 * kMB},
        // compressed less than a bomb: read as a stream, bounded by the texts held
        Hostil{"TextosCompartidosPocoComprimidos", [](const QString& c) { TextosCompartidos(c, 1); }, AbreLibro,
               "en memoria; se pasan en xl/sharedStrings.xml", 1024 * kMB},
        Hostil{"UnaCeldaEnXFD1048576",
               [](const QString& c) {
                   auto p = LibroZip({"worksheets/sheet1.xml"});
                   p["xl/worksheets/sheet1.xml"] = TextoZip(HojaZip("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                              "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"));
                   ASSERT_TRUE(EscribeZip(c + QStringLiteral("hostil.xlsx"), p));
               },
               AbreLibro, "celdas, más de las 6000000 que se leen", 256 * kMB},
        Hostil{"OchoHojasDeUnaParte",
               [](const QString& c) {
                   // each sheet 1,220 rows as wide as the format: 19,988,480 cells
                   auto p = LibroZip(std::vector<QByteArray>(8, "worksheets/sheet1.xml"));
                   QByteArray filas;
                   for (int i = 1; i <= 1220; ++i)
                       filas += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"XFD" + QByteArray::number(i) + "\"><v>1</v></c></row>";
                   p["xl/worksheets/sheet1.xml"] = TextoZip(HojaZip(filas));
                   ASSERT_TRUE(EscribeZip(c + QStringLiteral("hostil.xlsx"), p));
                   ASSERT_LT(QFile(c + QStringLiteral("hostil.xlsx")).size(), 64 * 1024);
               },
               AbreLibro, "celdas (contando las vacías", 1280 * kMB},
        Hostil{"BombaDeDescompresion",
               [](const QString& c) {
                   auto p = LibroZip({"worksheets/sheet1.xml"});
                   p["xl/worksheets/sheet1.xml"] = ParteZip{"<?xml version=\"1.0\"?><worksheet " + kEspacioPlanilla + "><sheetData>", QByteArray(4096, ' '),
                                                            250 * kMB / 4096, "</sheetData></worksheet>", 9};
                   ASSERT_TRUE(EscribeZip(c + QStringLiteral("hostil.xlsx"), p));
                   ASSERT_LT(QFile(c + QStringLiteral("hostil.xlsx")).size(), 1024 * 1024);
               },
               AbreLibro, "la parte xl/worksheets/sheet1.xml declara inflarse", 256 * kMB},
        Hostil{"SchemaIniDeMedioMillonDeColumnas",
               [](const QString& c) {
                   QByteArray ini = "[datos.txt]\r\nColNameHeader=False\r\nFormat=Delimited(;)\r\n";
                   for (int i = 1; i <= 550000; ++i) ini += "Col" + QByteArray::number(i) + "=C" + QByteArray::number(i) + " Text\r\n";
                   Soporte::EscribirBytes(c + QStringLiteral("Schema.ini"), ini);
                   QByteArray datos;
                   for (int i = 0; i < 250; ++i) datos += "1;2;3\r\n";
                   Soporte::EscribirBytes(c + QStringLiteral("datos.txt"), datos);
               },
               [](const QString& c) { return AbreTexto(c, "datos.txt"); }, "Demasiadas columnas en la línea 16388", 256 * kMB},
        // within the cells, but every line as wide as the schema's 16,384 columns
        Hostil{"SchemaIniDeTodasLasColumnas",
               [](const QString& c) {
                   QByteArray ini = "[datos.txt]\r\nColNameHeader=False\r\nFormat=Delimited(;)\r\n";
                   for (int i = 1; i <= 16384; ++i) ini += "Col" + QByteArray::number(i) + "=C" + QByteArray::number(i) + " Text\r\n";
                   Soporte::EscribirBytes(c + QStringLiteral("Schema.ini"), ini);
                   Soporte::EscribirBytes(c + QStringLiteral("datos.txt"), QByteArray("1;2;3\r\n").repeated(300));
               },
               [](const QString& c) { return AbreTexto(c, "datos.txt"); },
               "tendría, con las columnas de su Schema.ini, 300 filas de 16384 columnas: ocuparían", 128 * kMB},
        Hostil{"CsvConUnaLineaAncha",
               [](const QString& c) {
                   QByteArray datos = "A";
                   for (int i = 1; i < 16384; ++i) datos += ",B";
                   datos += "\r\n";
                   for (int i = 0; i < 1500000; ++i) datos += "1\r\n";
                   Soporte::EscribirBytes(c + QStringLiteral("ancho.csv"), datos);
               },
               [](const QString& c) { return AbreTexto(c, "ancho.csv"); }, "celdas, más de las 6000000 que se leen", 768 * kMB},
        // 300 sheets naming one part of 1,000 x 100 numbers: counted 300 times before any is parsed
        Hostil{"TrescientasHojasDeUnaParte",
               [](const QString& c) {
                   ASSERT_TRUE(EscribeZip(c + QStringLiteral("hostil.xlsx"), Soporte::HojasDeUnaParte(300, 1000, 100)));
                   ASSERT_LT(QFile(c + QStringLiteral("hostil.xlsx")).size(), 64 * 1024);
               },
               AbreLibro, "la parte xl/worksheets/sheet1.xml: el libro inflado supera el tamaño máximo de 512 MB", 128 * kMB},
        Hostil{"UnaHojaDe1220FilasHastaXFD",
               [](const QString& c) {
                   ASSERT_TRUE(EscribeZip(c + QStringLiteral("hostil.xlsx"), Soporte::HojaHastaXFD(1220)));
                   ASSERT_LT(QFile(c + QStringLiteral("hostil.xlsx")).size(), 64 * 1024);
               },
               AbreLibro, "celdas (contando las vacías", 128 * kMB},
        // few cells read, but one as far out as the format goes makes every row of the recordset that wide
        Hostil{"UnaFilaHastaXFDSobreTrescientas",
               [](const QString& c) {
                   auto p = LibroZip({"worksheets/sheet1.xml"});
                   QByteArray filas = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>A</t></is></c><c r=\"XFD1\"><v>1</v></c></row>";
                   for (int i = 2; i <= 301; ++i)
                       filas += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\"><v>1</v></c></row>";
                   p["xl/worksheets/sheet1.xml"] = TextoZip(HojaZip(filas));
                   ASSERT_TRUE(EscribeZip(c + QStringLiteral("hostil.xlsx"), p));
               },
               AbreLibro, "300 filas de 16384 columnas: ocuparían 257 MB en memoria, más de los 192 MB que se leen", 128 * kMB}),
    [](const auto& i) { return std::string(i.param.caso); });

// 100 sheets naming one part of 1,000 x 100 numbers: within the bounds, so the
// chooser lists them all, told usable from their first rows, and the sheet
// chosen is the one sheet read.
TEST_F(ImportacionHostil, CienHojasDeUnaParteLeenSoloLaElegida)
{
    const QString ruta = Carpeta() + QStringLiteral("cien.xlsx");
    ASSERT_TRUE(EscribeZip(ruta, Soporte::HojasDeUnaParte(100, 1000, 100)));
    ASSERT_LT(QFile(ruta).size(), 64 * 1024);
    // 0: read; 1: another answer; 2: the chooser saw another list
    const int r = Soporte::EnHijo({-1, 128 * kMB}, [&]() {
        QStringList vistas;
        ElegirHoja = [&](const QString& lista) {
            vistas = lista.split(QChar(28));
            return QStringLiteral("Hoja50$");
        };
        RecordsetGrilla rs;
        QString hoja;
        if (!AbrirHojaExcel(rs, ruta, hoja, QString())) {
            std::fprintf(stderr, "box: %s\n", ui().cajas.empty() ? "(none)" : ui().Ultima().texto.toUtf8().constData());
            return 1;
        }
        if (vistas.size() != 100 || vistas.value(99) != QStringLiteral("Hoja100$")) return 2;
        rs.MoveLast();
        return hoja == QStringLiteral("Hoja50$") && rs.RecordCount() == 1000 && rs.FieldCount() == 100
                       && rs.FieldNames().value(99) == QStringLiteral("C100") && rs.Field(99).toDouble() == 1234567.0
                   ? 0
                   : 1;
    });
    EXPECT_EQ(r, 0) << "1: not read as it stands; 2: the chooser's list; 128 + n: ended by signal n";
}
