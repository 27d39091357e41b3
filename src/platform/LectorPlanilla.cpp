#include "platform/LectorPlanilla.h"

#include "platform/Ansi.h"
#include "platform/Archivos.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <QHash>
#include <climits>
#include <cmath>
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

// Serial days the date conversion takes: 1 January 100 to 31 December 9999.
constexpr double kPrimerDia = -657434.0, kUltimoDia = 2958465.0;

bool EnRangoFecha(double x) { return std::isfinite(x) && x >= kPrimerDia && x < kUltimoDia + 1.0; }

// A serial day (the fraction is the time) as a date, or a date and time.
QVariant FechaDeSerie(double num)
{
    const qint64 dias = qint64(std::floor(num));
    const QDateTime dt = QDateTime(QDate(1899, 12, 30).addDays(dias), QTime(0, 0))
                             .addMSecs(qint64((num - double(dias)) * 86400000.0 + 0.5));
    return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
}

QString NoEsNumero(const QString& hoja, const QString& celda, const QString& texto)
{
    return QStringLiteral("La celda ") + celda + QStringLiteral(" de la hoja ") + hoja
           + QStringLiteral(" no tiene un número válido: ") + texto.left(40);
}

QString LetrasColumna(int c)
{
    QString r;
    for (++c; c > 0; c = (c - 1) / 26) r.prepend(QChar('A' + (c - 1) % 26));
    return r;
}

// A bare BIFF2 worksheet (no compound document around it), as the grid
// export writes it: labels, numbers and integers; numbers with a date format
// come back as dates.
bool LeerBiff2(const QByteArray& b, const QString& nombre, std::vector<HojaPlanilla>& hojas, QString* error)
{
    // the format's own limits: 16,384 rows by 256 columns
    constexpr int kFilas = 16384, kColumnas = 256;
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
            if (fila >= kFilas || col >= kColumnas) {
                if (error) *error = QStringLiteral("La planilla ") + nombre + QStringLiteral(" tiene una celda fuera de los límites del formato (fila ")
                                    + QString::number(fila + 1) + QStringLiteral(", columna ") + QString::number(col + 1) + QStringLiteral(").");
                return false;
            }
            const int formato = quint8(b[d + 5]) & 0x3F;
            QVariant v;
            if (op == 4 && largo >= 8) {
                const int n = quint8(b[d + 7]);
                v = Ansi::Decodificar(b.mid(d + 8, n));
            } else if (op == 3 && largo >= 15) {
                double x;
                memcpy(&x, b.constData() + d + 7, 8);
                if (!std::isfinite(x)) {
                    if (error) *error = NoEsNumero(nombre, LetrasColumna(col) + QString::number(fila + 1), QString::number(x));
                    return false;
                }
                if (formato >= 12 && formato <= 22 && formato != 18 && formato != 19 && formato != 21 && EnRangoFecha(x))
                    v = QDate(1899, 12, 30).addDays(qint64(std::floor(x)));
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

bool LeerXls(const QString& archivo, const QByteArray& b, std::vector<HojaPlanilla>& hojas, QString* error)
{
    if (b.startsWith(QByteArray::fromHex("0900"))) {
        QString motivo;
        if (LeerBiff2(b, QFileInfo(archivo).completeBaseName(), hojas, &motivo)) return true;
        hojas.clear();
        if (!motivo.isEmpty()) {
            if (error) *error = motivo;
            return false;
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
                case FREEXL_CELL_DOUBLE:
                    if (!std::isfinite(v.value.double_value)) {
                        if (error) *error = NoEsNumero(hoja.nombre, LetrasColumna(c) + QString::number(f + 1), QString::number(v.value.double_value));
                        freexl_close(h);
                        hojas.clear();
                        return false;
                    }
                    fila[c] = v.value.double_value;
                    break;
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

// Bounds of a workbook: the format's grid, the real inflated size of one
// part and the cells a sheet may hold in memory.
constexpr int kMaxFilas = 1048576, kMaxColumnas = 16384;
constexpr qint64 kMaxParte = 256LL * 1024 * 1024;
constexpr qint64 kMaxCeldas = 20000000;

enum class Parte { Leida, Falta, Grande, Error };

// A part of the zip, read in pieces up to the bound: the size the header
// claims is never trusted.
Parte Entrada(zip_t* z, const QString& nombre, QByteArray& b)
{
    b.clear();
    const QByteArray n = nombre.toUtf8();
    zip_file_t* f = zip_fopen(z, n.constData(), 0);
    if (!f) return zip_name_locate(z, n.constData(), 0) < 0 ? Parte::Falta : Parte::Error;
    Parte r = Parte::Leida;
    char tmp[65536];
    for (;;) {
        const zip_int64_t leidos = zip_fread(f, tmp, sizeof tmp);
        if (leidos < 0) {
            r = Parte::Error;
            break;
        }
        if (leidos == 0) break;
        if (b.size() + leidos > kMaxParte) {
            r = Parte::Grande;
            break;
        }
        b.append(tmp, qsizetype(leidos));
    }
    zip_fclose(f);
    if (r != Parte::Leida) b.clear();
    return r;
}

// True when the document declares a DTD before its root element (UTF-8 text).
bool ConDtd(const QByteArray& b)
{
    qsizetype p = b.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (p < b.size() && (b[p] == ' ' || b[p] == '\t' || b[p] == '\r' || b[p] == '\n')) ++p;
        if (b.mid(p, 2) == "<?") {
            const qsizetype f = b.indexOf("?>", p + 2);
            if (f < 0) return false;
            p = f + 2;
        } else if (b.mid(p, 4) == "<!--") {
            const qsizetype f = b.indexOf("-->", p + 4);
            if (f < 0) return false;
            p = f + 3;
        } else {
            return b.mid(p, 2) == "<!";
        }
    }
}

// A part parsed as XML. A document with a DTD is refused: its entities are
// never expanded, nor a network or file entity loaded.
xmlDocPtr Xml(const QByteArray& b)
{
    if (b.isEmpty() || b.size() > INT_MAX || ConDtd(b)) return nullptr;
    xmlDocPtr d = xmlReadMemory(b.constData(), int(b.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (d && (d->intSubset || d->extSubset || !xmlDocGetRootElement(d))) {
        xmlFreeDoc(d);
        return nullptr;
    }
    return d;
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

// The column (from 0) of a cell reference such as "B7" or "XFD1048576";
// -1 when it is not one inside the sheet's limits.
int ColumnaDe(const QString& ref)
{
    int c = 0, i = 0;
    for (; i < ref.size() && i < 3; ++i) {
        const QChar ch = ref[i];
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) c = c * 26 + (ch.unicode() - 'a' + 1);
        else if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) c = c * 26 + (ch.unicode() - 'A' + 1);
        else break;
    }
    if (i == 0 || c > kMaxColumnas) return -1;
    bool ok = false;
    const int fila = QStringView(ref).mid(i).toInt(&ok);
    if (!ok || fila < 1 || fila > kMaxFilas || !ref[i].isDigit()) return -1;
    return c - 1;
}

// A number format that shows a date: a day or year token outside quoted
// text, bracketed colours or conditions, and escaped or padding characters.
bool EsFormatoFecha(const QString& formato)
{
    for (int i = 0; i < formato.size(); ++i) {
        const QChar ch = formato[i];
        if (ch == QLatin1Char('"')) {
            const int f = formato.indexOf(QLatin1Char('"'), i + 1);
            if (f < 0) return false;
            i = f;
        } else if (ch == QLatin1Char('[')) {
            const int f = formato.indexOf(QLatin1Char(']'), i + 1);
            if (f < 0) return false;
            i = f;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i;
        } else {
            const QChar m = ch.toLower();
            if (m == QLatin1Char('d') || m == QLatin1Char('y')) return true;
        }
    }
    return false;
}

class Xlsx {
public:
    Xlsx(zip_t* z, const QString& archivo) : z_(z), archivo_(archivo) {}
    bool Leer(std::vector<HojaPlanilla>& hojas);
    QString error;

private:
    // The part parsed; a missing optional part gives null without error.
    xmlDocPtr Documento(const QString& parte, bool obligatoria, bool& ok);
    bool Falla(const QString& texto)
    {
        error = texto;
        return false;
    }
    bool Hoja(xmlDocPtr d, HojaPlanilla& hoja);
    zip_t* z_;
    QString archivo_;
    QStringList compartidos_;
    std::vector<bool> estiloFecha_;
};

xmlDocPtr Xlsx::Documento(const QString& parte, bool obligatoria, bool& ok)
{
    QByteArray b;
    const Parte r = Entrada(z_, parte, b);
    ok = true;
    if (r == Parte::Falta && !obligatoria) return nullptr;
    if (r != Parte::Leida) {
        ok = false;
        error = QStringLiteral("No se pudo leer la planilla ") + archivo_ + QStringLiteral(": la parte ") + parte
                + (r == Parte::Falta    ? QStringLiteral(" no está en el archivo.")
                   : r == Parte::Grande ? QStringLiteral(" supera el tamaño máximo de ") + QString::number(kMaxParte / (1024 * 1024))
                                              + QStringLiteral(" MB.")
                                        : QStringLiteral(" está dañada."));
        return nullptr;
    }
    xmlDocPtr d = Xml(b);
    if (!d) {
        ok = false;
        error = QStringLiteral("No se pudo leer la planilla ") + archivo_ + QStringLiteral(": la parte ") + parte
                + (ConDtd(b) ? QStringLiteral(" declara un DTD, que no se acepta.") : QStringLiteral(" no es un XML válido."));
    }
    return d;
}

bool Xlsx::Leer(std::vector<HojaPlanilla>& hojas)
{
    bool ok = true;
    // shared strings
    if (xmlDocPtr d = Documento(QStringLiteral("xl/sharedStrings.xml"), false, ok)) {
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
            compartidos_ << t;
        });
        xmlFreeDoc(d);
    }
    if (!ok) return false;
    // date styles: the cell formats whose number format is a date
    if (xmlDocPtr d = Documento(QStringLiteral("xl/styles.xml"), false, ok)) {
        QHash<int, bool> propios;
        Hijos(xmlDocGetRootElement(d), [&](xmlNodePtr n) {
            if (Nombre(n) == QLatin1String("numFmts"))
                Hijos(n, [&](xmlNodePtr f) { propios[Atributo(f, "numFmtId").toInt()] = EsFormatoFecha(Atributo(f, "formatCode")); });
            if (Nombre(n) == QLatin1String("cellXfs"))
                Hijos(n, [&](xmlNodePtr xf) {
                    const int id = Atributo(xf, "numFmtId").toInt();
                    estiloFecha_.push_back((id >= 14 && id <= 22) || propios.value(id, false));
                });
        });
        xmlFreeDoc(d);
    }
    if (!ok) return false;
    // sheets in workbook order, through the relationships
    QHash<QString, QString> destinos;
    if (xmlDocPtr d = Documento(QStringLiteral("xl/_rels/workbook.xml.rels"), true, ok)) {
        Hijos(xmlDocGetRootElement(d), [&](xmlNodePtr r) { destinos[Atributo(r, "Id")] = Atributo(r, "Target"); });
        xmlFreeDoc(d);
    }
    if (!ok) return false;
    std::vector<std::pair<QString, QString>> lista;
    xmlDocPtr libro = Documento(QStringLiteral("xl/workbook.xml"), true, ok);
    if (!ok) return false;
    Hijos(xmlDocGetRootElement(libro), [&](xmlNodePtr n) {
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
            if (destino.isEmpty()) {
            } else if (destino.startsWith(QLatin1Char('/'))) destino = destino.mid(1);
            else destino = QStringLiteral("xl/") + destino;
            lista.emplace_back(Atributo(s, "name"), destino);
        });
    });
    xmlFreeDoc(libro);
    for (const auto& [nombre, ruta] : lista) {
        if (ruta.isEmpty())
            return Falla(QStringLiteral("No se pudo leer la planilla ") + archivo_ + QStringLiteral(": la hoja ") + nombre
                         + QStringLiteral(" no tiene su parte en el libro."));
        HojaPlanilla hoja;
        hoja.nombre = nombre;
        xmlDocPtr d = Documento(ruta, true, ok);
        if (!ok) return false;
        const bool leida = Hoja(d, hoja);
        xmlFreeDoc(d);
        if (!leida) return false;
        while (!hoja.filas.empty() && hoja.filas.back().empty()) hoja.filas.pop_back();
        hojas.push_back(std::move(hoja));
    }
    return true;
}

bool Xlsx::Hoja(xmlDocPtr d, HojaPlanilla& hoja)
{
    qint64 celdas = 0;
    bool ok = true;
    auto falla = [&](const QString& texto) {
        if (ok) error = texto;
        ok = false;
    };
    const QString enHoja = QStringLiteral(" de la hoja ") + hoja.nombre + QStringLiteral(" de la planilla ") + archivo_;
    Hijos(xmlDocGetRootElement(d), [&](xmlNodePtr n) {
        if (!ok || Nombre(n) != QLatin1String("sheetData")) return;
        Hijos(n, [&](xmlNodePtr row) {
            if (!ok || Nombre(row) != QLatin1String("row")) return;
            const QString r = Atributo(row, "r");
            int idx = int(hoja.filas.size());
            if (!r.isEmpty()) {
                bool esNumero = false;
                const int numero = r.toInt(&esNumero);
                if (!esNumero || numero < 1 || numero > kMaxFilas)
                    return falla(QStringLiteral("Número de fila inválido \"") + r.left(20) + QLatin1Char('"') + enHoja);
                idx = numero - 1;
            } else if (idx >= kMaxFilas) {
                return falla(QStringLiteral("Hay más filas que las que admite el formato") + enHoja);
            }
            if (int(hoja.filas.size()) <= idx) hoja.filas.resize(idx + 1);
            auto& fila = hoja.filas[idx];
            int siguiente = 0;
            Hijos(row, [&](xmlNodePtr c) {
                if (!ok || Nombre(c) != QLatin1String("c")) return;
                const QString ref = Atributo(c, "r");
                const int col = ref.isEmpty() ? siguiente : ColumnaDe(ref);
                if (col < 0 || col >= kMaxColumnas)
                    return falla(QStringLiteral("Referencia de celda inválida \"") + (ref.isEmpty() ? LetrasColumna(col) : ref.left(20))
                                 + QLatin1Char('"') + enHoja);
                siguiente = col + 1;
                const QString celda = ref.isEmpty() ? LetrasColumna(col) + QString::number(idx + 1) : ref;
                const QString t = Atributo(c, "t");
                const int s = Atributo(c, "s").toInt();
                QString v;
                bool hay = false;
                Hijos(c, [&](xmlNodePtr x) {
                    if (Nombre(x) == QLatin1String("v") || Nombre(x) == QLatin1String("is")) {
                        v = TextoNodo(x);
                        hay = true;
                    }
                });
                if (!hay) return;
                QVariant valor;
                if (t == QLatin1String("s")) {
                    bool esIndice = false;
                    const int i = v.trimmed().toInt(&esIndice);
                    if (!esIndice || i < 0 || i >= compartidos_.size())
                        return falla(QStringLiteral("La celda ") + celda + enHoja + QStringLiteral(" señala el texto compartido ")
                                     + v.left(20) + QStringLiteral(", que no existe."));
                    valor = compartidos_[i];
                } else if (t == QLatin1String("str") || t == QLatin1String("inlineStr")) {
                    valor = v;
                } else if (t == QLatin1String("b")) {
                    valor = v == QLatin1String("1");
                } else {
                    if (v.trimmed().isEmpty()) return;
                    bool esNumero = false;
                    const double num = v.trimmed().toDouble(&esNumero);
                    if (!esNumero || !std::isfinite(num)) return falla(NoEsNumero(hoja.nombre, celda, v) + QStringLiteral(" (") + archivo_ + QLatin1Char(')'));
                    // a date style on a number past the calendar keeps the number
                    if (s >= 0 && s < int(estiloFecha_.size()) && estiloFecha_[s] && EnRangoFecha(num)) valor = FechaDeSerie(num);
                    else valor = num;
                }
                if (int(fila.size()) <= col) {
                    celdas += col + 1 - qint64(fila.size());
                    if (celdas > kMaxCeldas)
                        return falla(QStringLiteral("La hoja ") + hoja.nombre + QStringLiteral(" de la planilla ") + archivo_
                                     + QStringLiteral(" tiene más de ") + QString::number(kMaxCeldas) + QStringLiteral(" celdas."));
                    fila.resize(col + 1);
                }
                fila[col] = valor;
            });
        });
    });
    return ok;
}

} // namespace

bool Leer(const QString& archivo, std::vector<HojaPlanilla>& hojas, QString* error)
{
    hojas.clear();
    // only a regular file of a bounded size: never a device or a FIFO
    QByteArray b;
    const Archivos::Lectura l = Archivos::LeerCompleto(archivo, b, MaximoPlanilla);
    if (l == Archivos::Lectura::NoExiste) {
        if (error) *error = QStringLiteral("No existe el archivo ") + archivo;
        return false;
    }
    if (l != Archivos::Lectura::Leido) {
        if (error) *error = Archivos::MotivoLectura(l, archivo, MaximoPlanilla);
        return false;
    }
    if (!b.startsWith("PK")) return LeerXls(archivo, b, hojas, error);
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* fuente = zip_source_buffer_create(b.constData(), zip_uint64_t(b.size()), 0, &ze);
    zip_t* z = fuente ? zip_open_from_source(fuente, ZIP_RDONLY, &ze) : nullptr;
    zip_error_fini(&ze);
    if (!z) {
        if (fuente) zip_source_free(fuente);
        if (error) *error = QStringLiteral("No se pudo leer la planilla ") + archivo;
        return false;
    }
    Xlsx x(z, archivo);
    const bool ok = x.Leer(hojas);
    zip_discard(z);
    if (!ok) {
        hojas.clear();
        if (error) *error = x.error;
    }
    return ok;
}

} // namespace LectorPlanilla
