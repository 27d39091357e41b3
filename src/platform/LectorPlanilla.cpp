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
#include <libxml/xmlreader.h>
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
    qint64 celdas = 0;   // over the workbook
    for (unsigned short i = 0; i < cantidad; ++i) {
        HojaPlanilla hoja;
        const char* nombre = nullptr;
        if (freexl_get_worksheet_name(h, i, &nombre) == FREEXL_OK && nombre) hoja.nombre = QString::fromUtf8(nombre);
        if (hoja.nombre.isEmpty()) hoja.nombre = QStringLiteral("Hoja%1").arg(i + 1);
        freexl_select_active_worksheet(h, i);
        unsigned int filas = 0;
        unsigned short columnas = 0;
        freexl_worksheet_dimensions(h, &filas, &columnas);
        celdas += qint64(filas) * (qint64(columnas) + 1);
        if (celdas > MaximoCeldas) {
            if (error)
                *error = QStringLiteral("La planilla ") + archivo + QStringLiteral(" tiene más de ") + QString::number(MaximoCeldas)
                         + QStringLiteral(" celdas (contando las vacías y todas sus hojas); se pasa en la hoja ") + hoja.nombre
                         + QLatin1Char('.');
            freexl_close(h);
            hojas.clear();
            return false;
        }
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

constexpr int kMaxFilas = MaximoFilas, kMaxColumnas = MaximoColumnas;
constexpr qint64 kMaxParte = MaximoParte, kMaxCeldas = MaximoCeldas;
constexpr qint64 kMB = 1024 * 1024;

QString Megas(qint64 bytes) { return QString::number(bytes / kMB) + QStringLiteral(" MB"); }

// What a part costs before it is read, from the sizes the zip declares:
// empty when it may be read.
QString Declarado(const zip_stat_t& st, qint64 inflados)
{
    if (!(st.valid & ZIP_STAT_SIZE)) return {};
    const qint64 tamanio = qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(LLONG_MAX / 2)));
    if (tamanio > kMaxParte) return QStringLiteral(" supera el tamaño máximo de ") + Megas(kMaxParte) + QLatin1Char('.');
    if ((st.valid & ZIP_STAT_COMP_SIZE) && tamanio > LibreCompresion && tamanio > qint64(st.comp_size) * MaximaCompresion)
        return QStringLiteral(" declara inflarse ") + QString::number(tamanio / std::max<qint64>(1, qint64(st.comp_size)))
               + QStringLiteral(" veces su tamaño comprimido (una planilla no pasa de ") + QString::number(MaximaCompresion)
               + QStringLiteral("): es una bomba de descompresión y no se lee.");
    if (inflados + tamanio > MaximoInflado)
        return QStringLiteral(": el libro inflado supera el tamaño máximo de ") + Megas(MaximoInflado) + QLatin1Char('.');
    return {};
}

// True when the text declares a DTD before its root element (UTF-8 text).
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

class Xlsx;

// A part of the zip read as a stream of XML nodes: never inflated whole,
// never built into a tree. The bytes inflated are counted against the
// part's bounds and the workbook's as they come.
class Parte {
public:
    Parte(Xlsx& libro, const QString& nombre);
    ~Parte();
    Parte(const Parte&) = delete;
    Parte& operator=(const Parte&) = delete;
    // The part is absent from the zip (nothing else failed).
    bool Falta() const { return falta_; }
    // 1 at a node, 0 at the end of the document, -1 on a failure (in error).
    int Siguiente();
    int Tipo() const { return xmlTextReaderNodeType(r_); }
    int Profundidad() const { return xmlTextReaderDepth(r_); }
    bool Vacio() const { return xmlTextReaderIsEmptyElement(r_) == 1; }
    // The local name: a prefix or default namespace is the writer's choice.
    QByteArrayView Nombre() const
    {
        const xmlChar* n = xmlTextReaderConstLocalName(r_);
        return n ? QByteArrayView(reinterpret_cast<const char*>(n)) : QByteArrayView();
    }
    QString Atributo(const char* nombre) const;
    // The id attribute of any namespace (r:id).
    QString AtributoLocal(const char* local) const;
    const char* Valor() const { return reinterpret_cast<const char*>(xmlTextReaderConstValue(r_)); }

private:
    static int Leer(void* contexto, char* destino, int largo);
    Xlsx& libro_;
    QString nombre_;
    zip_file_t* f_ = nullptr;
    xmlTextReaderPtr r_ = nullptr;
    qint64 leidos_ = 0;
    qint64 declarado_ = -1;
    qint64 tope_ = kMaxParte;
    QByteArray cabeza_;   // the first bytes, to tell a DTD
    QString motivo_;      // why the stream stopped
    bool falta_ = false;
    bool fallo_ = false;
};

class Xlsx {
public:
    Xlsx(zip_t* z, const QString& archivo) : z_(z), archivo_(archivo) {}
    bool Leer(std::vector<HojaPlanilla>& hojas);
    QString error;

private:
    friend class Parte;
    bool Falla(const QString& texto)
    {
        if (error.isEmpty()) error = texto;
        return false;
    }
    QString EnParte(const QString& parte, const QString& texto) const
    {
        return QStringLiteral("No se pudo leer la planilla ") + archivo_ + QStringLiteral(": la parte ") + parte + texto;
    }
    // Cells and texts held, counted over the whole workbook.
    bool Celdas(qint64 n, const QString& donde);
    bool Texto(qint64 bytes, const QString& donde);
    bool Compartidos();
    bool Estilos();
    bool Hoja(const QString& parte, HojaPlanilla& hoja);
    zip_t* z_;
    QString archivo_;
    QStringList compartidos_;
    std::vector<bool> estiloFecha_;
    qint64 inflados_ = 0;
    qint64 celdas_ = 0;
    qint64 texto_ = 0;
};

Parte::Parte(Xlsx& libro, const QString& nombre) : libro_(libro), nombre_(nombre)
{
    const QByteArray n = nombre.toUtf8();
    const zip_int64_t i = zip_name_locate(libro.z_, n.constData(), 0);
    if (i < 0) {
        falta_ = true;
        return;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(libro.z_, zip_uint64_t(i), 0, &st) != 0) {
        motivo_ = QStringLiteral(" está dañada.");
        return;
    }
    // refused at once from the sizes the zip declares; then held to them
    motivo_ = Declarado(st, libro.inflados_);
    if (!motivo_.isEmpty()) return;
    if (st.valid & ZIP_STAT_SIZE) declarado_ = qint64(st.size);
    if (st.valid & ZIP_STAT_COMP_SIZE)
        tope_ = std::min(tope_, std::max<qint64>(LibreCompresion, qint64(st.comp_size) * MaximaCompresion));
    f_ = zip_fopen_index(libro.z_, zip_uint64_t(i), 0);
    if (!f_) {
        motivo_ = QStringLiteral(" está dañada.");
        return;
    }
    r_ = xmlReaderForIO(&Parte::Leer, nullptr, this, nullptr, nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
    if (!r_) motivo_ = QStringLiteral(" no es un XML válido.");
}

Parte::~Parte()
{
    if (r_) xmlFreeTextReader(r_);
    if (f_) zip_fclose(f_);
}

int Parte::Leer(void* contexto, char* destino, int largo)
{
    auto* p = static_cast<Parte*>(contexto);
    const zip_int64_t n = zip_fread(p->f_, destino, zip_uint64_t(std::max(largo, 0)));
    if (n < 0) {
        p->motivo_ = QStringLiteral(" está dañada.");
        return -1;
    }
    p->leidos_ += n;
    p->libro_.inflados_ += n;
    if (p->cabeza_.size() < 4096) p->cabeza_.append(destino, qsizetype(std::min<zip_int64_t>(n, 4096 - p->cabeza_.size())));
    if (p->declarado_ >= 0 && p->leidos_ > p->declarado_) p->motivo_ = QStringLiteral(" está dañada (da más bytes de los que declara).");
    else if (p->leidos_ > kMaxParte) p->motivo_ = QStringLiteral(" supera el tamaño máximo de ") + Megas(kMaxParte) + QLatin1Char('.');
    else if (p->leidos_ > p->tope_)
        p->motivo_ = QStringLiteral(" se infla más de ") + QString::number(MaximaCompresion)
                     + QStringLiteral(" veces su tamaño comprimido: es una bomba de descompresión y no se lee.");
    else if (p->libro_.inflados_ > MaximoInflado)
        p->motivo_ = QStringLiteral(": el libro inflado supera el tamaño máximo de ") + Megas(MaximoInflado) + QLatin1Char('.');
    return p->motivo_.isEmpty() ? int(n) : -1;
}

int Parte::Siguiente()
{
    if (fallo_) return -1;
    auto falla = [&](const QString& texto) {
        fallo_ = true;
        libro_.Falla(libro_.EnParte(nombre_, texto));
        return -1;
    };
    if (falta_) return falla(QStringLiteral(" no está en el archivo."));
    if (!r_) return falla(motivo_);
    const int r = xmlTextReaderRead(r_);
    if (r < 0 || (r == 0 && !motivo_.isEmpty()))
        return falla(!motivo_.isEmpty() ? motivo_
                     : ConDtd(cabeza_) ? QStringLiteral(" declara un DTD, que no se acepta.")
                                       : QStringLiteral(" no es un XML válido."));
    if (r == 0 && leidos_ == 0) return falla(QStringLiteral(" no es un XML válido."));
    // a DTD is refused: its entities are never expanded, nor an outside one loaded
    if (r == 1 && Tipo() == XML_READER_TYPE_DOCUMENT_TYPE) return falla(QStringLiteral(" declara un DTD, que no se acepta."));
    return r;
}

QString Parte::Atributo(const char* nombre) const
{
    xmlChar* v = xmlTextReaderGetAttribute(r_, reinterpret_cast<const xmlChar*>(nombre));
    if (!v) return {};
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return r;
}

QString Parte::AtributoLocal(const char* local) const
{
    QString r;
    if (xmlTextReaderMoveToFirstAttribute(r_) != 1) return r;
    do {
        if (QByteArrayView(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r_))) == QByteArrayView(local)) {
            r = QString::fromUtf8(reinterpret_cast<const char*>(xmlTextReaderConstValue(r_)));
            break;
        }
    } while (xmlTextReaderMoveToNextAttribute(r_) == 1);
    xmlTextReaderMoveToElement(r_);
    return r;
}

bool Xlsx::Celdas(qint64 n, const QString& donde)
{
    celdas_ += n;
    if (celdas_ <= kMaxCeldas) return true;
    return Falla(QStringLiteral("La planilla ") + archivo_ + QStringLiteral(" tiene más de ") + QString::number(kMaxCeldas)
                 + QStringLiteral(" celdas (contando las vacías antes de cada celda y todas sus hojas); se pasa en ") + donde
                 + QLatin1Char('.'));
}

bool Xlsx::Texto(qint64 bytes, const QString& donde)
{
    texto_ += bytes;
    if (texto_ <= MaximoTexto) return true;
    return Falla(QStringLiteral("Los textos de la planilla ") + archivo_ + QStringLiteral(" superan ") + Megas(MaximoTexto)
                 + QStringLiteral(" en memoria; se pasan en ") + donde + QLatin1Char('.'));
}

// What a text held costs: its characters and about what Qt keeps beside them.
qint64 CostoTexto(const QString& t) { return 2 * qint64(t.size()) + 96; }

bool Xlsx::Compartidos()
{
    const QString parte = QStringLiteral("xl/sharedStrings.xml");
    Parte p(*this, parte);
    if (p.Falta()) return true;
    // <sst><si><t/></si>, or runs <si><r><t/></r></si>; phonetic runs are not text
    QString t;
    QByteArray padre;   // the element of depth 2 inside the si
    bool enSi = false, enT = false;
    int profundidadT = -1;
    for (int r; (r = p.Siguiente()) == 1;) {
        const int tipo = p.Tipo();
        if (tipo == XML_READER_TYPE_ELEMENT) {
            const QByteArrayView n = p.Nombre();
            const int d = p.Profundidad();
            if (d == 1 && n == "si") {
                t.clear();
                enSi = !p.Vacio();
                if (!enSi) {
                    if (!Texto(CostoTexto(t), parte)) return false;
                    compartidos_ << QString();
                }
            } else if (enSi && d == 2) {
                padre = n.toByteArray();
                if (n == "t" && !p.Vacio()) {
                    enT = true;
                    profundidadT = d;
                }
            } else if (enSi && d == 3 && n == "t" && padre == "r" && !p.Vacio()) {
                enT = true;
                profundidadT = d;
            }
        } else if (tipo == XML_READER_TYPE_END_ELEMENT) {
            const int d = p.Profundidad();
            if (enT && d == profundidadT) enT = false;
            else if (enSi && d == 1) {
                enSi = false;
                if (!Texto(CostoTexto(t), parte + QStringLiteral(" (texto ") + QString::number(compartidos_.size() + 1) + QLatin1Char(')')))
                    return false;
                compartidos_ << t;
            }
        } else if (enT && (tipo == XML_READER_TYPE_TEXT || tipo == XML_READER_TYPE_CDATA || tipo == XML_READER_TYPE_WHITESPACE
                           || tipo == XML_READER_TYPE_SIGNIFICANT_WHITESPACE)) {
            const QString v = QString::fromUtf8(p.Valor());
            if (texto_ + 2 * (qint64(t.size()) + v.size()) > MaximoTexto) return Texto(2 * (qint64(t.size()) + v.size()), parte);
            t += v;
        }
    }
    return error.isEmpty();
}

bool Xlsx::Estilos()
{
    Parte p(*this, QStringLiteral("xl/styles.xml"));
    if (p.Falta()) return true;
    QHash<int, bool> propios;
    QByteArray nombreGrupo;
    for (int r; (r = p.Siguiente()) == 1;) {
        if (p.Tipo() != XML_READER_TYPE_ELEMENT) continue;
        const int d = p.Profundidad();
        const QByteArrayView n = p.Nombre();
        if (d == 1) {
            nombreGrupo = n.toByteArray();
        } else if (d == 2 && nombreGrupo == "numFmts" && n == "numFmt") {
            if (propios.size() < 65536) propios[p.Atributo("numFmtId").toInt()] = EsFormatoFecha(p.Atributo("formatCode"));
        } else if (d == 2 && nombreGrupo == "cellXfs" && n == "xf") {
            if (estiloFecha_.size() >= 65536) continue;   // the format's own bound on cell formats
            const int id = p.Atributo("numFmtId").toInt();
            estiloFecha_.push_back((id >= 14 && id <= 22) || propios.value(id, false));
        }
    }
    return error.isEmpty();
}

bool Xlsx::Leer(std::vector<HojaPlanilla>& hojas)
{
    if (!Compartidos() || !Estilos()) return false;
    // sheets in workbook order, through the relationships
    QHash<QString, QString> destinos;
    {
        Parte p(*this, QStringLiteral("xl/_rels/workbook.xml.rels"));
        for (int r; (r = p.Siguiente()) == 1;)
            if (p.Tipo() == XML_READER_TYPE_ELEMENT && p.Profundidad() == 1 && destinos.size() < 65536)
                destinos[p.Atributo("Id")] = p.Atributo("Target");
        if (!error.isEmpty()) return false;
    }
    std::vector<std::pair<QString, QString>> lista;
    {
        Parte p(*this, QStringLiteral("xl/workbook.xml"));
        bool enHojas = false;
        for (int r; (r = p.Siguiente()) == 1;) {
            if (p.Tipo() != XML_READER_TYPE_ELEMENT) continue;
            const int d = p.Profundidad();
            if (d == 1) enHojas = p.Nombre() == "sheets";
            if (!enHojas || d != 2) continue;
            QString destino = destinos.value(p.AtributoLocal("id"));
            if (destino.isEmpty()) {
            } else if (destino.startsWith(QLatin1Char('/'))) destino = destino.mid(1);
            else destino = QStringLiteral("xl/") + destino;
            if (lista.size() >= 65536) return Falla(QStringLiteral("La planilla ") + archivo_ + QStringLiteral(" tiene demasiadas hojas."));
            lista.emplace_back(p.Atributo("name"), destino);
        }
        if (!error.isEmpty()) return false;
    }
    for (const auto& [nombre, ruta] : lista) {
        if (ruta.isEmpty())
            return Falla(QStringLiteral("No se pudo leer la planilla ") + archivo_ + QStringLiteral(": la hoja ") + nombre
                         + QStringLiteral(" no tiene su parte en el libro."));
        HojaPlanilla hoja;
        hoja.nombre = nombre;
        if (!Hoja(ruta, hoja)) return false;
        while (!hoja.filas.empty() && hoja.filas.back().empty()) hoja.filas.pop_back();
        hojas.push_back(std::move(hoja));
    }
    return true;
}

bool Xlsx::Hoja(const QString& parte, HojaPlanilla& hoja)
{
    Parte p(*this, parte);
    const QString enHoja = QStringLiteral(" de la hoja ") + hoja.nombre + QStringLiteral(" de la planilla ") + archivo_;
    // worksheet(0) / sheetData(1) / row(2) / c(3) / v or is(4) / t(5) or r(5) / t(6)
    bool enDatos = false, enValor = false;
    int profundidadValor = -1;
    std::vector<QVariant>* fila = nullptr;
    int idx = -1, siguiente = 0, col = -1, s = 0;
    QString ref, t, v;
    bool hay = false;
    auto cierraCelda = [&]() -> bool {
        if (!hay) return true;
        const QString celda = ref.isEmpty() ? LetrasColumna(col) + QString::number(idx + 1) : ref;
        QVariant valor;
        if (t == QLatin1String("s")) {
            bool esIndice = false;
            const int i = v.trimmed().toInt(&esIndice);
            if (!esIndice || i < 0 || i >= compartidos_.size())
                return Falla(QStringLiteral("La celda ") + celda + enHoja + QStringLiteral(" señala el texto compartido ") + v.left(20)
                             + QStringLiteral(", que no existe."));
            valor = compartidos_[i];
        } else if (t == QLatin1String("str") || t == QLatin1String("inlineStr")) {
            if (!Texto(CostoTexto(v), QStringLiteral("la celda ") + celda + enHoja)) return false;
            valor = v;
        } else if (t == QLatin1String("b")) {
            valor = v == QLatin1String("1");
        } else {
            if (v.trimmed().isEmpty()) return true;
            bool esNumero = false;
            const double num = v.trimmed().toDouble(&esNumero);
            if (!esNumero || !std::isfinite(num))
                return Falla(NoEsNumero(hoja.nombre, celda, v) + QStringLiteral(" (") + archivo_ + QLatin1Char(')'));
            // a date style on a number past the calendar keeps the number
            if (s >= 0 && s < int(estiloFecha_.size()) && estiloFecha_[s] && EnRangoFecha(num)) valor = FechaDeSerie(num);
            else valor = num;
        }
        if (int(fila->size()) <= col) {
            if (!Celdas(col + 1 - qint64(fila->size()), QStringLiteral("la celda ") + celda + enHoja)) return false;
            fila->resize(size_t(col) + 1);
        }
        (*fila)[size_t(col)] = valor;
        return true;
    };
    for (int r; (r = p.Siguiente()) == 1;) {
        const int tipo = p.Tipo();
        const int d = p.Profundidad();
        if (tipo == XML_READER_TYPE_ELEMENT) {
            const QByteArrayView n = p.Nombre();
            if (d == 1) {
                enDatos = n == "sheetData";
            } else if (enDatos && d == 2 && n == "row") {
                const QString numero = p.Atributo("r");
                idx = int(hoja.filas.size());
                if (!numero.isEmpty()) {
                    bool esNumero = false;
                    const int x = numero.toInt(&esNumero);
                    if (!esNumero || x < 1 || x > kMaxFilas)
                        return Falla(QStringLiteral("Número de fila inválido \"") + numero.left(20) + QLatin1Char('"') + enHoja);
                    idx = x - 1;
                } else if (idx >= kMaxFilas) {
                    return Falla(QStringLiteral("Hay más filas que las que admite el formato") + enHoja);
                }
                // a row counts as a cell: a million empty rows hold memory too
                if (int(hoja.filas.size()) <= idx) {
                    if (!Celdas(idx + 1 - qint64(hoja.filas.size()), QStringLiteral("la fila ") + QString::number(idx + 1) + enHoja))
                        return false;
                    hoja.filas.resize(size_t(idx) + 1);
                }
                fila = &hoja.filas[size_t(idx)];
                siguiente = 0;
            } else if (fila && d == 3 && n == "c") {
                ref = p.Atributo("r");
                col = ref.isEmpty() ? siguiente : ColumnaDe(ref);
                if (col < 0 || col >= kMaxColumnas)
                    return Falla(QStringLiteral("Referencia de celda inválida \"") + (ref.isEmpty() ? LetrasColumna(col) : ref.left(20))
                                 + QLatin1Char('"') + enHoja);
                siguiente = col + 1;
                t = p.Atributo("t");
                s = p.Atributo("s").toInt();
                v.clear();
                hay = false;
                if (p.Vacio() && !cierraCelda()) return false;
            } else if (fila && col >= 0 && d == 4 && (n == "v" || n == "is")) {
                hay = true;
                v.clear();
                enValor = !p.Vacio();
                profundidadValor = d;
            }
        } else if (tipo == XML_READER_TYPE_END_ELEMENT) {
            if (enValor && d == profundidadValor) enValor = false;
            else if (fila && d == 3) {
                if (!cierraCelda()) return false;
                col = -1;
            } else if (d == 2) {
                fila = nullptr;
            } else if (d == 1) {
                enDatos = false;
            }
        } else if (enValor && (tipo == XML_READER_TYPE_TEXT || tipo == XML_READER_TYPE_CDATA || tipo == XML_READER_TYPE_WHITESPACE
                               || tipo == XML_READER_TYPE_SIGNIFICANT_WHITESPACE)) {
            const QString x = QString::fromUtf8(p.Valor());
            // a value being gathered holds memory before it is kept
            if (texto_ + 2 * (qint64(v.size()) + x.size()) > MaximoTexto)
                return Texto(2 * (qint64(v.size()) + x.size()),
                             QStringLiteral("la celda ") + (ref.isEmpty() ? LetrasColumna(col) + QString::number(idx + 1) : ref) + enHoja);
            v += x;
        }
    }
    return error.isEmpty();
}

} // namespace

namespace {
QString SinMemoria(const QString& archivo)
{
    return QStringLiteral("No hay memoria suficiente para leer la planilla ") + archivo + QLatin1Char('.');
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
    if (!b.startsWith("PK")) {
        // a file never ends the program: the memory it asks for is refused
        try {
            if (LeerXls(archivo, b, hojas, error)) return true;
        } catch (const std::bad_alloc&) {
            if (error) *error = SinMemoria(archivo);
        }
        hojas.clear();
        return false;
    }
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
    bool ok = false;
    QString motivo;
    try {
        Xlsx x(z, archivo);
        ok = x.Leer(hojas);
        motivo = x.error;
    } catch (const std::bad_alloc&) {
        motivo = SinMemoria(archivo);
    }
    zip_discard(z);
    if (!ok) {
        hojas.clear();
        if (error) *error = motivo;
    }
    return ok;
}

} // namespace LectorPlanilla
