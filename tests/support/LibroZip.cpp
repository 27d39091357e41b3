/*
 * Writes small workbooks as zip files through libzip, with parts that can inflate to a great size.
 * Builders such as HojasDeUnaParte return a map from part name to ParteZip, which a test may
 * change before giving it to EscribeZip. There each part gets a Generador, and libzip calls
 * Producir to pull its bytes while the zip is being closed. The map must therefore stay unchanged
 * until EscribeZip returns.
 */
#include "support/LibroZip.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <zip.h>

namespace Soporte {

const QByteArray kEspacioPlanilla = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

namespace {

// cabeza + unidad x veces + cola, produced in turn
struct Generador {
    const ParteZip* p = nullptr;
    qint64 pos = 0, total = 0;
};

// Answers libzip's commands for one part. pos counts bytes of the inflated part, and each READ
// goes on from where the last one stopped, whatever the buffer size.
zip_int64_t Producir(void* estado, void* destino, zip_uint64_t largo, zip_source_cmd_t cmd)
{
    auto* g = static_cast<Generador*>(estado);
    switch (cmd) {
    // Rewinds, so that a source opened again starts from the first byte.
    case ZIP_SOURCE_OPEN: g->pos = 0; return 0;
    case ZIP_SOURCE_READ: {
        const ParteZip& p = *g->p;
        char* d = static_cast<char*>(destino);
        const qint64 cuerpo = p.unidad.size() * p.veces;
        zip_uint64_t hecho = 0;
        // Each turn copies one run from the head, one unit or the tail. With a head of 10, a unit
        // of 4 repeated 3 times and a tail of 5, cuerpo is 12 and total 27; at pos 15 the offset
        // in the unit is 5 % 4 = 1, so at most 3 bytes are copied. An empty unit or zero repeats
        // make cuerpo 0, and the modulo is never reached.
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
        // No size is declared, so libzip learns it by reading to the end.
        zip_stat_init(st);
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return 0;
    // The source owns its Generador, which is deleted here and nowhere else.
    case ZIP_SOURCE_FREE: delete g; return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

} // namespace

bool EscribeZip(const QString& ruta, const std::map<QByteArray, ParteZip>& partes)
{
    int e = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    if (!z) return false;
    for (const auto& [nombre, p] : partes) {
        auto* g = new Generador;
        // Points into the caller's map; the part is not copied.
        g->p = &p;
        g->total = p.cabeza.size() + p.unidad.size() * p.veces + p.cola.size();
        zip_source_t* s = zip_source_function(z, Producir, g);
        const zip_int64_t i = zip_file_add(z, nombre.constData(), s, ZIP_FL_OVERWRITE);
        if (i < 0) {
            // After a failed add the source still belongs to the caller, and freeing it also
            // deletes g through ZIP_SOURCE_FREE.
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, zip_uint32_t(p.nivel));
    }
    // The parts are read, compressed and written here, so a full disk shows up at this point.
    return zip_close(z) == 0;
}

std::map<QByteArray, ParteZip> LibroZip(const std::vector<QByteArray>& destinos)
{
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray hojas;
    for (size_t i = 0; i < destinos.size(); ++i) {
        // The id ties a sheet to its part: the first target gets rId1, used both in its
        // relationship and in the entry for Hoja1. Targets go in unescaped, so they must be valid
        // inside an XML attribute.
        const QByteArray id = "rId" + QByteArray::number(qulonglong(i + 1));
        rels += "<Relationship Id=\"" + id + "\" Type=\"worksheet\" Target=\"" + destinos[i] + "\"/>";
        hojas += "<sheet name=\"Hoja" + QByteArray::number(qulonglong(i + 1)) + "\" sheetId=\"" + QByteArray::number(qulonglong(i + 1))
                 + "\" r:id=\"" + id + "\"/>";
    }
    rels += "</Relationships>";
    return {{"xl/workbook.xml",
             TextoZip("<?xml version=\"1.0\"?><workbook " + kEspacioPlanilla
                      + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" + hojas
                      + "</sheets></workbook>")},
            {"xl/_rels/workbook.xml.rels", TextoZip(rels)}};
}

QByteArray HojaZip(const QByteArray& filas)
{
    return "<?xml version=\"1.0\"?><worksheet " + kEspacioPlanilla + "><sheetData>" + filas + "</sheetData></worksheet>";
}

std::map<QByteArray, ParteZip> HojasDeUnaParte(int hojas, int filas, int columnas)
{
    auto p = LibroZip(std::vector<QByteArray>(size_t(hojas), "worksheets/sheet1.xml"));
    QByteArray encabezado = "<row>", fila = "<row>";
    for (int c = 1; c <= columnas; ++c) {
        encabezado += "<c t=\"inlineStr\"><is><t>C" + QByteArray::number(c) + "</t></is></c>";
        fila += "<c><v>1234567</v></c>";
    }
    encabezado += "</row>";
    fila += "</row>";
    // "@" marks where the repeated rows go; the text before it becomes the head and the text after
    // it the tail. It works because nothing earlier in the sheet contains an "@".
    const QByteArray hoja = HojaZip(encabezado + "@");
    const qsizetype en = hoja.indexOf('@');
    // With 100 columns a row takes 5 + 100 * 21 + 6 = 2111 bytes, so 100000 rows inflate to about
    // 211 MB while only one row is held in memory.
    p["xl/worksheets/sheet1.xml"] = ParteZip{hoja.left(en), fila, filas, hoja.mid(en + 1), 9};
    return p;
}

// XFD is column 24 * 676 + 6 * 26 + 4 = 16384. Unlike HojasDeUnaParte, the rows differ in their
// numbers, so the whole sheet is built in memory.
std::map<QByteArray, ParteZip> HojaHastaXFD(int filas)
{
    auto p = LibroZip({"worksheets/sheet1.xml"});
    QByteArray x;
    for (int i = 1; i <= filas; ++i)
        x += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"XFD" + QByteArray::number(i) + "\"><v>1</v></c></row>";
    p["xl/worksheets/sheet1.xml"] = TextoZip(HojaZip(x));
    return p;
}

} // namespace Soporte
