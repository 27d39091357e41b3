#include "platform/LectorPlanilla.h"

#include "platform/Ansi.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <QHash>
#include <freexl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

namespace LectorPlanilla {

namespace {

QVariant FechaTexto(const char* t, int tipo)
{
    const QString s = QString::fromUtf8(t);
    if (tipo == FREEXL_CELL_DATE) return QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (tipo == FREEXL_CELL_DATETIME) return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return s;
}

// A bare BIFF2 worksheet (no compound document around it), as the grid
// export writes it: labels, numbers and integers; numbers with a date format
// come back as dates.
bool LeerBiff2(const QByteArray& b, const QString& nombre, std::vector<HojaPlanilla>& hojas)
{
    HojaPlanilla hoja;
    hoja.nombre = nombre;
    int p = 0;
    auto u16 = [&](int i) { return int(quint8(b[i])) | (int(quint8(b[i + 1])) << 8); };
    while (p + 4 <= b.size()) {
        const int op = u16(p), largo = u16(p + 2);
        const int d = p + 4;
        if (d + largo > b.size()) return false;
        if (op == 0x000A) break;
        if ((op == 2 || op == 3 || op == 4) && largo >= 7) {
            const int fila = u16(d), col = u16(d + 2);
            const int formato = quint8(b[d + 5]) & 0x3F;
            QVariant v;
            if (op == 4 && largo >= 8) {
                const int n = quint8(b[d + 7]);
                v = Ansi::Decodificar(b.mid(d + 8, n));
            } else if (op == 3 && largo >= 15) {
                double x;
                memcpy(&x, b.constData() + d + 7, 8);
                if (formato >= 12 && formato <= 22 && formato != 18 && formato != 19 && formato != 21)
                    v = QDate(1899, 12, 30).addDays(qint64(x));
                else
                    v = x;
            } else if (op == 2 && largo >= 9) {
                v = u16(d + 7);
            }
            if (int(hoja.filas.size()) <= fila) hoja.filas.resize(fila + 1);
            auto& f = hoja.filas[fila];
            if (int(f.size()) <= col) f.resize(col + 1);
            f[col] = v;
        }
        p = d + largo;
    }
    hojas.push_back(std::move(hoja));
    return true;
}

bool LeerXls(const QString& archivo, std::vector<HojaPlanilla>& hojas, QString* error)
{
    {
        QFile f(archivo);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray b = f.readAll();
            if (b.startsWith(QByteArray::fromHex("0900")) && LeerBiff2(b, QFileInfo(archivo).completeBaseName(), hojas)) return true;
        }
    }
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(archivo).constData(), &h) != FREEXL_OK) {
        if (error) *error = QStringLiteral("No se pudo leer la planilla ") + archivo;
        if (h) freexl_close(h);
        return false;
    }
    unsigned int cantidad = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &cantidad);
    for (unsigned short i = 0; i < cantidad; ++i) {
        HojaPlanilla hoja;
        const char* nombre = nullptr;
        if (freexl_get_worksheet_name(h, i, &nombre) == FREEXL_OK && nombre) hoja.nombre = QString::fromUtf8(nombre);
        if (hoja.nombre.isEmpty()) hoja.nombre = QStringLiteral("Hoja%1").arg(i + 1);
        freexl_select_active_worksheet(h, i);
        unsigned int filas = 0;
        unsigned short columnas = 0;
        freexl_worksheet_dimensions(h, &filas, &columnas);
        for (unsigned int f = 0; f < filas; ++f) {
            std::vector<QVariant> fila(columnas);
            for (unsigned short c = 0; c < columnas; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, f, c, &v) != FREEXL_OK) continue;
                switch (v.type) {
                case FREEXL_CELL_INT: fila[c] = v.value.int_value; break;
                case FREEXL_CELL_DOUBLE: fila[c] = v.value.double_value; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: fila[c] = QString::fromUtf8(v.value.text_value); break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: fila[c] = FechaTexto(v.value.text_value, v.type); break;
                default: break;
                }
            }
            while (!fila.empty() && fila.back().isNull()) fila.pop_back();
            hoja.filas.push_back(std::move(fila));
        }
        while (!hoja.filas.empty() && hoja.filas.back().empty()) hoja.filas.pop_back();
        hojas.push_back(std::move(hoja));
    }
    freexl_close(h);
    return true;
}

QByteArray Entrada(zip_t* z, const QString& nombre)
{
    zip_stat_t st;
    const QByteArray n = nombre.toUtf8();
    if (zip_stat(z, n.constData(), 0, &st) != 0) return {};
    zip_file_t* f = zip_fopen(z, n.constData(), 0);
    if (!f) return {};
    QByteArray b(qsizetype(st.size), '\0');
    const zip_int64_t leidos = zip_fread(f, b.data(), st.size);
    zip_fclose(f);
    if (leidos < 0) return {};
    b.resize(qsizetype(leidos));
    return b;
}

xmlDocPtr Xml(const QByteArray& b)
{
    return b.isEmpty() ? nullptr : xmlReadMemory(b.constData(), int(b.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
}

QString Nombre(xmlNodePtr n) { return QString::fromUtf8(reinterpret_cast<const char*>(n->name)); }
QString Atributo(xmlNodePtr n, const char* a)
{
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(a));
    if (!v) return {};
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return r;
}
QString TextoNodo(xmlNodePtr n)
{
    xmlChar* v = xmlNodeGetContent(n);
    const QString r = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    if (v) xmlFree(v);
    return r;
}
template <class F>
void Hijos(xmlNodePtr n, F f)
{
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) f(c);
}

int ColumnaDe(const QString& ref)
{
    int c = 0;
    for (const QChar ch : ref) {
        if (!ch.isLetter()) break;
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}

bool LeerXlsx(const QString& archivo, std::vector<HojaPlanilla>& hojas, QString* error)
{
    int e = 0;
    zip_t* z = zip_open(QFile::encodeName(archivo).constData(), ZIP_RDONLY, &e);
    if (!z) {
        if (error) *error = QStringLiteral("No se pudo leer la planilla ") + archivo;
        return false;
    }
    // shared strings
    QStringList compartidos;
    if (xmlDocPtr d = Xml(Entrada(z, QStringLiteral("xl/sharedStrings.xml")))) {
        Hijos(xmlDocGetRootElement(d), [&](xmlNodePtr si) {
            if (Nombre(si) != QLatin1String("si")) return;
            QString t;
            Hijos(si, [&](xmlNodePtr x) {
                if (Nombre(x) == QLatin1String("t")) t += TextoNodo(x);
                else if (Nombre(x) == QLatin1String("r"))
                    Hijos(x, [&](xmlNodePtr y) {
                        if (Nombre(y) == QLatin1String("t")) t += TextoNodo(y);
                    });
            });
            compartidos << t;
        });
        xmlFreeDoc(d);
    }
    // date styles: the cell formats whose number format is a date
    std::vector<bool> estiloFecha;
    if (xmlDocPtr d = Xml(Entrada(z, QStringLiteral("xl/styles.xml")))) {
        QHash<int, bool> propios;
        Hijos(xmlDocGetRootElement(d), [&](xmlNodePtr n) {
            if (Nombre(n) == QLatin1String("numFmts"))
                Hijos(n, [&](xmlNodePtr f) {
                    const QString code = Atributo(f, "formatCode").toLower();
                    const bool fecha = (code.contains(QLatin1Char('d')) || code.contains(QLatin1Char('y')))
                                       && !code.contains(QLatin1Char('@'));
                    propios[Atributo(f, "numFmtId").toInt()] = fecha;
                });
            if (Nombre(n) == QLatin1String("cellXfs"))
                Hijos(n, [&](xmlNodePtr xf) {
                    const int id = Atributo(xf, "numFmtId").toInt();
                    estiloFecha.push_back((id >= 14 && id <= 22) || propios.value(id, false));
                });
        });
        xmlFreeDoc(d);
    }
    // sheets in workbook order, through the relationships
    QHash<QString, QString> destinos;
    if (xmlDocPtr d = Xml(Entrada(z, QStringLiteral("xl/_rels/workbook.xml.rels")))) {
        Hijos(xmlDocGetRootElement(d), [&](xmlNodePtr r) { destinos[Atributo(r, "Id")] = Atributo(r, "Target"); });
        xmlFreeDoc(d);
    }
    std::vector<std::pair<QString, QString>> lista;
    if (xmlDocPtr d = Xml(Entrada(z, QStringLiteral("xl/workbook.xml")))) {
        Hijos(xmlDocGetRootElement(d), [&](xmlNodePtr n) {
            if (Nombre(n) != QLatin1String("sheets")) return;
            Hijos(n, [&](xmlNodePtr s) {
                QString id;
                for (xmlAttrPtr a = s->properties; a; a = a->next)
                    if (QString::fromUtf8(reinterpret_cast<const char*>(a->name)) == QLatin1String("id")) {
                        xmlChar* v = xmlNodeListGetString(s->doc, a->children, 1);
                        id = QString::fromUtf8(reinterpret_cast<const char*>(v));
                        xmlFree(v);
                    }
                QString destino = destinos.value(id);
                if (destino.startsWith(QLatin1Char('/'))) destino = destino.mid(1);
                else destino = QStringLiteral("xl/") + destino;
                lista.emplace_back(Atributo(s, "name"), destino);
            });
        });
        xmlFreeDoc(d);
    }
    const QDate base(1899, 12, 30);
    for (const auto& [nombre, ruta] : lista) {
        HojaPlanilla hoja;
        hoja.nombre = nombre;
        xmlDocPtr d = Xml(Entrada(z, ruta));
        if (!d) {
            hojas.push_back(hoja);
            continue;
        }
        Hijos(xmlDocGetRootElement(d), [&](xmlNodePtr n) {
            if (Nombre(n) != QLatin1String("sheetData")) return;
            Hijos(n, [&](xmlNodePtr row) {
                const int r = Atributo(row, "r").toInt() - 1;
                const int idx = r >= 0 ? r : int(hoja.filas.size());
                if (int(hoja.filas.size()) <= idx) hoja.filas.resize(idx + 1);
                auto& fila = hoja.filas[idx];
                int siguiente = 0;
                Hijos(row, [&](xmlNodePtr c) {
                    if (Nombre(c) != QLatin1String("c")) return;
                    const QString ref = Atributo(c, "r");
                    const int col = ref.isEmpty() ? siguiente : ColumnaDe(ref);
                    siguiente = col + 1;
                    const QString t = Atributo(c, "t");
                    const int s = Atributo(c, "s").toInt();
                    QString v;
                    bool hay = false;
                    Hijos(c, [&](xmlNodePtr x) {
                        if (Nombre(x) == QLatin1String("v")) {
                            v = TextoNodo(x);
                            hay = true;
                        } else if (Nombre(x) == QLatin1String("is")) {
                            v = TextoNodo(x);
                            hay = true;
                        }
                    });
                    if (!hay) return;
                    QVariant valor;
                    if (t == QLatin1String("s")) valor = compartidos.value(v.toInt());
                    else if (t == QLatin1String("str") || t == QLatin1String("inlineStr")) valor = v;
                    else if (t == QLatin1String("b")) valor = v == QLatin1String("1");
                    else {
                        const double num = v.toDouble();
                        if (s >= 0 && s < int(estiloFecha.size()) && estiloFecha[s]) {
                            const QDateTime dt = QDateTime(base.addDays(qint64(num)), QTime(0, 0))
                                                     .addMSecs(qint64((num - qint64(num)) * 86400000.0 + 0.5));
                            valor = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
                        } else {
                            valor = num;
                        }
                    }
                    if (int(fila.size()) <= col) fila.resize(col + 1);
                    fila[col] = valor;
                });
            });
        });
        xmlFreeDoc(d);
        while (!hoja.filas.empty() && hoja.filas.back().empty()) hoja.filas.pop_back();
        hojas.push_back(std::move(hoja));
    }
    zip_close(z);
    return true;
}

} // namespace

bool Leer(const QString& archivo, std::vector<HojaPlanilla>& hojas, QString* error)
{
    hojas.clear();
    if (!QFile::exists(archivo)) {
        if (error) *error = QStringLiteral("No existe el archivo ") + archivo;
        return false;
    }
    QFile f(archivo);
    QByteArray cabeza;
    if (f.open(QIODevice::ReadOnly)) cabeza = f.read(4);
    if (cabeza.startsWith("PK")) return LeerXlsx(archivo, hojas, error);
    return LeerXls(archivo, hojas, error);
}

} // namespace LectorPlanilla
