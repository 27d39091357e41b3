// Imports of hostile files of a few hundred bytes to a few MB that claim
// gigabytes once inflated, padded or widened: each ends in its box, in a
// child process whose address space is bounded, so that a reader that
// exhausts memory is seen as a child ended by a signal.
#include "BaseGrilla.h"

#include "grids/RutinasBaseDatosImportacion.h"
#include "support/Hijo.h"

#include <QFile>
#include <cstring>
#include <zip.h>

using namespace RutinasBaseDatos;

namespace {

constexpr qint64 kMB = 1024 * 1024;

// A part of the workbook: the text as is, or a head, a unit repeated and a
// tail produced as libzip asks for them (never held whole).
struct ParteZip {
    QByteArray cabeza;
    QByteArray unidad;
    qint64 veces = 0;
    QByteArray cola;
    int nivel = 9;   // deflate level
};

// cabeza + unidad x veces + cola, produced in turn
struct Generador {
    const ParteZip* p = nullptr;
    qint64 pos = 0, total = 0;
};

zip_int64_t Producir(void* estado, void* destino, zip_uint64_t largo, zip_source_cmd_t cmd)
{
    auto* g = static_cast<Generador*>(estado);
    switch (cmd) {
    case ZIP_SOURCE_OPEN: g->pos = 0; return 0;
    case ZIP_SOURCE_READ: {
        const ParteZip& p = *g->p;
        char* d = static_cast<char*>(destino);
        const qint64 cuerpo = p.unidad.size() * p.veces;
        zip_uint64_t hecho = 0;
        while (hecho < largo && g->pos < g->total) {
            const qint64 resto = qint64(largo - hecho);
            qint64 n;
            if (g->pos < p.cabeza.size()) {
                n = std::min<qint64>(resto, p.cabeza.size() - g->pos);
                memcpy(d + hecho, p.cabeza.constData() + g->pos, size_t(n));
            } else if (g->pos - p.cabeza.size() < cuerpo) {
                const qint64 en = (g->pos - p.cabeza.size()) % p.unidad.size();
                n = std::min<qint64>({resto, p.unidad.size() - en, cuerpo - (g->pos - p.cabeza.size())});
                memcpy(d + hecho, p.unidad.constData() + en, size_t(n));
            } else {
                const qint64 en = g->pos - p.cabeza.size() - cuerpo;
                n = std::min<qint64>(resto, p.cola.size() - en);
                memcpy(d + hecho, p.cola.constData() + en, size_t(n));
            }
            hecho += zip_uint64_t(n);
            g->pos += n;
        }
        return zip_int64_t(hecho);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(destino);
        zip_stat_init(st);
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return 0;
    case ZIP_SOURCE_FREE: delete g; return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

bool EscribeZip(const QString& ruta, const std::map<QByteArray, ParteZip>& partes)
{
    int e = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    if (!z) return false;
    for (const auto& [nombre, p] : partes) {
        auto* g = new Generador;
        g->p = &p;
        g->total = p.cabeza.size() + p.unidad.size() * p.veces + p.cola.size();
        zip_source_t* s = zip_source_function(z, Producir, g);
        const zip_int64_t i = zip_file_add(z, nombre.constData(), s, ZIP_FL_OVERWRITE);
        if (i < 0) return false;
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, zip_uint32_t(p.nivel));
    }
    return zip_close(z) == 0;
}

const QByteArray kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

ParteZip Texto(const QByteArray& t) { return ParteZip{t, {}, 0, {}, 9}; }

// A workbook of sheets that all name the parts given by their targets.
std::map<QByteArray, ParteZip> Libro(const std::vector<QByteArray>& destinos)
{
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray hojas;
    for (size_t i = 0; i < destinos.size(); ++i) {
        const QByteArray id = "rId" + QByteArray::number(qulonglong(i + 1));
        rels += "<Relationship Id=\"" + id + "\" Type=\"worksheet\" Target=\"" + destinos[i] + "\"/>";
        hojas += "<sheet name=\"Hoja" + QByteArray::number(qulonglong(i + 1)) + "\" sheetId=\"" + QByteArray::number(qulonglong(i + 1))
                 + "\" r:id=\"" + id + "\"/>";
    }
    rels += "</Relationships>";
    return {{"xl/workbook.xml",
             Texto("<?xml version=\"1.0\"?><workbook " + kNs
                   + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" + hojas
                   + "</sheets></workbook>")},
            {"xl/_rels/workbook.xml.rels", Texto(rels)}};
}

QByteArray Hoja(const QByteArray& filas)
{
    return "<?xml version=\"1.0\"?><worksheet " + kNs + "><sheetData>" + filas + "</sheetData></worksheet>";
}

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
    auto p = Libro({"worksheets/sheet1.xml"});
    p["xl/worksheets/sheet1.xml"] = Texto(Hoja("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
    p["xl/sharedStrings.xml"] = ParteZip{"<?xml version=\"1.0\"?><sst " + kNs + ">", "<si><t>a</t></si>", 15000000, "</sst>", nivel};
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
                   auto p = Libro({"worksheets/sheet1.xml"});
                   p["xl/worksheets/sheet1.xml"] = Texto(Hoja("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                              "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"));
                   ASSERT_TRUE(EscribeZip(c + QStringLiteral("hostil.xlsx"), p));
               },
               AbreLibro, "celdas, más de las 20000000 que se leen", 256 * kMB},
        Hostil{"OchoHojasDeUnaParte",
               [](const QString& c) {
                   // each sheet 1,220 rows as wide as the format: 19,988,480 cells
                   auto p = Libro(std::vector<QByteArray>(8, "worksheets/sheet1.xml"));
                   QByteArray filas;
                   for (int i = 1; i <= 1220; ++i)
                       filas += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"XFD" + QByteArray::number(i) + "\"><v>1</v></c></row>";
                   p["xl/worksheets/sheet1.xml"] = Texto(Hoja(filas));
                   ASSERT_TRUE(EscribeZip(c + QStringLiteral("hostil.xlsx"), p));
                   ASSERT_LT(QFile(c + QStringLiteral("hostil.xlsx")).size(), 64 * 1024);
               },
               AbreLibro, "celdas (contando las vacías", 1280 * kMB},
        Hostil{"BombaDeDescompresion",
               [](const QString& c) {
                   auto p = Libro({"worksheets/sheet1.xml"});
                   p["xl/worksheets/sheet1.xml"] = ParteZip{"<?xml version=\"1.0\"?><worksheet " + kNs + "><sheetData>", QByteArray(4096, ' '),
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
        Hostil{"CsvConUnaLineaAncha",
               [](const QString& c) {
                   QByteArray datos = "A";
                   for (int i = 1; i < 16384; ++i) datos += ",B";
                   datos += "\r\n";
                   for (int i = 0; i < 1500000; ++i) datos += "1\r\n";
                   Soporte::EscribirBytes(c + QStringLiteral("ancho.csv"), datos);
               },
               [](const QString& c) { return AbreTexto(c, "ancho.csv"); }, "celdas, más de las 20000000 que se leen", 768 * kMB}),
    [](const auto& i) { return std::string(i.param.caso); });
