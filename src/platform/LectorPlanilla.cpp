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
bool LeerBiff2(const QByteArray& b, const QString& nombre, HojaPlanilla& hoja, QString* error)
{
    // the format's own limits: 16,384 rows by 256 columns
    constexpr int kFilas = 16384, kColumnas = 256;
    hoja = HojaPlanilla();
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
    return true;
}

// The head of a sheet read whole: its first two rows, and whether more follow.
HojaPlanilla Cabeza(const HojaPlanilla& hoja)
{
    HojaPlanilla r;
    r.nombre = hoja.nombre;
    r.filas.assign(hoja.filas.begin(), hoja.filas.begin() + std::min<size_t>(2, hoja.filas.size()));
    r.siguen = hoja.filas.size() > 2;
    return r;
}

// One sheet of a workbook open in libfreexl; celdas counts over the sheets read.
bool HojaXls(const void* h, const QString& archivo, unsigned short i, HojaPlanilla& hoja, qint64& celdas, QString* error, bool cabeza)
{
    freexl_select_active_worksheet(h, i);
    unsigned int filas = 0;
    unsigned short columnas = 0;
    freexl_worksheet_dimensions(h, &filas, &columnas);
    const unsigned int leidas = cabeza ? std::min(filas, 2u) : filas;
    celdas += qint64(leidas) * (qint64(columnas) + 1);
    if (celdas > MaximoCeldas) {
        if (error)
            *error = QStringLiteral("La planilla ") + archivo + QStringLiteral(" tiene más de ") + QString::number(MaximoCeldas)
                     + QStringLiteral(" celdas (contando las vacías y todas sus hojas); se pasa en la hoja ") + hoja.nombre
                     + QLatin1Char('.');
        return false;
    }
    for (unsigned int f = 0; f < leidas; ++f) {
        std::vector<QVariant> fila(columnas);
        for (unsigned short c = 0; c < columnas; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, f, c, &v) != FREEXL_OK) continue;
            switch (v.type) {
            case FREEXL_CELL_INT: fila[c] = v.value.int_value; break;
            case FREEXL_CELL_DOUBLE:
                if (!std::isfinite(v.value.double_value)) {
                    if (error) *error = NoEsNumero(hoja.nombre, LetrasColumna(c) + QString::number(f + 1), QString::number(v.value.double_value));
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
    // a head: does any later row hold a value?
    for (unsigned int f = leidas; f < filas && !hoja.siguen; ++f)
        for (unsigned short c = 0; c < columnas && !hoja.siguen; ++c) {
            FreeXL_CellValue v;
            hoja.siguen = freexl_get_cell_value(h, f, c, &v) == FREEXL_OK && v.type != FREEXL_CELL_NULL;
        }
    if (hoja.siguen) hoja.filas.resize(2);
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
    // The sheets listed, the workbook's inflated size counted from what the
    // zip declares, the shared texts and styles read.
    bool Abrir();
    bool Hoja(size_t indice, HojaPlanilla& hoja, bool cabeza);
    // Each sheet's name and part, in the workbook's order.
    std::vector<std::pair<QString, QString>> lista;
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
    // Cells and texts held, counted over the sheets read; donde() names
    // where a bound is passed.
    template <class Donde>
    bool Celdas(qint64 n, const Donde& donde)
    {
        celdas_ += n;
        if (celdas_ <= kMaxCeldas) {
            if (topeSinMedir_ < 0 || celdas_ <= topeSinMedir_) return true;
            medirAntes_ = true;
            return false;
        }
        return Falla(QStringLiteral("La planilla ") + archivo_ + QStringLiteral(" tiene más de ") + QString::number(kMaxCeldas)
                     + QStringLiteral(" celdas (contando las vacías antes de cada celda y todas sus hojas); se pasa en ") + donde()
                     + QLatin1Char('.'));
    }
    template <class Donde>
    bool Texto(qint64 bytes, const Donde& donde)
    {
        texto_ += bytes;
        if (texto_ <= MaximoTexto) return true;
        return Falla(QStringLiteral("Los textos de la planilla ") + archivo_ + QStringLiteral(" superan ") + Megas(MaximoTexto)
                     + QStringLiteral(" en memoria; se pasan en ") + donde() + QLatin1Char('.'));
    }
    bool Compartidos();
    bool Estilos();
    bool Listar();
    bool Declarados();
    // A pass over a sheet: its rows read (cabeza: the first two), or only
    // measured (medir: the cells it would hold counted, nothing kept).
    bool Recorre(size_t indice, HojaPlanilla& hoja, bool cabeza, bool medir);
    zip_t* z_;
    QString archivo_;
    QStringList compartidos_;
    std::vector<bool> estiloFecha_;
    QHash<QString, HojaPlanilla> cabezas_;   // by part
    qint64 inflados_ = 0;
    qint64 celdas_ = 0;
    // A read past this many cells stops to measure the sheet first (-1: never).
    qint64 topeSinMedir_ = -1;
    bool medirAntes_ = false;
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
                    if (!Texto(CostoTexto(t), [&] { return parte; })) return false;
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
                if (!Texto(CostoTexto(t), [&] { return parte + QStringLiteral(" (texto ") + QString::number(compartidos_.size() + 1) + QLatin1Char(')'); }))
                    return false;
                compartidos_ << t;
            }
        } else if (enT && (tipo == XML_READER_TYPE_TEXT || tipo == XML_READER_TYPE_CDATA || tipo == XML_READER_TYPE_WHITESPACE
                           || tipo == XML_READER_TYPE_SIGNIFICANT_WHITESPACE)) {
            const QString v = QString::fromUtf8(p.Valor());
            if (texto_ + 2 * (qint64(t.size()) + v.size()) > MaximoTexto) return Texto(2 * (qint64(t.size()) + v.size()), [&] { return parte; });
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

bool Xlsx::Listar()
{
    // sheets in workbook order, through the relationships
    QHash<QString, QString> destinos;
    {
        Parte p(*this, QStringLiteral("xl/_rels/workbook.xml.rels"));
        for (int r; (r = p.Siguiente()) == 1;)
            if (p.Tipo() == XML_READER_TYPE_ELEMENT && p.Profundidad() == 1 && destinos.size() < 65536)
                destinos[p.Atributo("Id")] = p.Atributo("Target");
        if (!error.isEmpty()) return false;
    }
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
    return error.isEmpty();
}

// What reading the workbook inflates, from the sizes the zip declares and
// before any sheet is parsed: the shared texts, the styles and each sheet's
// part once for every sheet that names it (a few KB naming one part many
// times would otherwise pass every bound one sheet at a time).
bool Xlsx::Declarados()
{
    qint64 total = inflados_;
    auto declara = [&](const QString& parte, bool obligatoria) {
        const zip_int64_t i = zip_name_locate(z_, parte.toUtf8().constData(), 0);
        if (i < 0) return !obligatoria || Falla(EnParte(parte, QStringLiteral(" no está en el archivo.")));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z_, zip_uint64_t(i), 0, &st) != 0) return Falla(EnParte(parte, QStringLiteral(" está dañada.")));
        const QString motivo = Declarado(st, total);
        if (!motivo.isEmpty()) return Falla(EnParte(parte, motivo));
        if (st.valid & ZIP_STAT_SIZE) total += qint64(st.size);
        return true;
    };
    if (!declara(QStringLiteral("xl/sharedStrings.xml"), false) || !declara(QStringLiteral("xl/styles.xml"), false)) return false;
    for (const auto& [nombre, ruta] : lista) {
        if (ruta.isEmpty())
            return Falla(QStringLiteral("No se pudo leer la planilla ") + archivo_ + QStringLiteral(": la hoja ") + nombre
                         + QStringLiteral(" no tiene su parte en el libro."));
        if (!declara(ruta, true)) return false;
    }
    return true;
}

bool Xlsx::Abrir()
{
    return Listar() && Declarados() && Compartidos() && Estilos();
}

// Cells a sheet is read with at once: past them it is measured first.
constexpr qint64 kCeldasSinMedir = 250000;

bool Xlsx::Hoja(size_t indice, HojaPlanilla& hoja, bool cabeza)
{
    if (cabeza) {
        // sheets naming one part have one head: it is read once
        const QString& parte = lista[indice].second;
        const auto vista = cabezas_.constFind(parte);
        if (vista == cabezas_.cend()) {
            if (!Recorre(indice, hoja, true, false)) return false;
            cabezas_.insert(parte, hoja);
            return true;
        }
        error.clear();
        qint64 celdas = 0;
        for (const auto& f : vista->filas) celdas += 1 + qint64(f.size());
        if (!Celdas(celdas, [&] { return QStringLiteral("la hoja ") + lista[indice].first; })) return false;
        hoja = *vista;
        hoja.nombre = lista[indice].first;
        return true;
    }
    // A sheet is read at once up to kCeldasSinMedir cells; a larger one is
    // let go and measured first, so that one past the bounds (a few KB can
    // name cells far apart) is refused before its cells take memory, and
    // the time of taking it. What the passes before the read inflated and
    // held is not counted twice.
    const qint64 inflados = inflados_, celdas = celdas_, texto = texto_;
    topeSinMedir_ = celdas_ + kCeldasSinMedir;
    medirAntes_ = false;
    const bool leida = Recorre(indice, hoja, false, false);
    topeSinMedir_ = -1;
    if (leida || !medirAntes_) return leida;
    hoja = HojaPlanilla();
    inflados_ = inflados;
    celdas_ = celdas;
    texto_ = texto;
    const bool cabe = Recorre(indice, hoja, false, true);
    inflados_ = inflados;
    if (!cabe) return false;
    celdas_ = celdas;
    return Recorre(indice, hoja, false, false);
}

bool Xlsx::Recorre(size_t indice, HojaPlanilla& hoja, bool cabeza, bool medir)
{
    error.clear();
    hoja = HojaPlanilla();
    hoja.nombre = lista[indice].first;
    Parte p(*this, lista[indice].second);
    // a head keeps rows 0 and 1; a later row's cells go here, and the first stops the read
    std::vector<QVariant> despues;
    const QString enHoja = QStringLiteral(" de la hoja ") + hoja.nombre + QStringLiteral(" de la planilla ") + archivo_;
    // worksheet(0) / sheetData(1) / row(2) / c(3) / v or is(4) / t(5) or r(5) / t(6)
    bool enDatos = false, enValor = false;
    int profundidadValor = -1;
    std::vector<QVariant>* fila = nullptr;
    int idx = -1, siguiente = 0, col = -1, s = 0;
    // a measure keeps the number of rows and the width of the row it is in
    qint64 filasVistas = 0;
    int anchoFila = 0;
    QString ref, v;
    // the cell's kind, by its t attribute (a number when it names none)
    enum class Clase { Numero, Compartido, Texto, Logico } clase = Clase::Numero;
    bool hay = false;
    // a row left holds no room its cells did not take
    auto dejaFila = [&]() {
        if (fila && fila->capacity() > fila->size()) fila->shrink_to_fit();
        fila = nullptr;
    };
    // where a cell is, named only when a message needs it
    auto celda = [&] { return ref.isEmpty() ? LetrasColumna(col) + QString::number(idx + 1) : ref; };
    auto enCelda = [&] { return QStringLiteral("la celda ") + celda() + enHoja; };
    auto cierraCelda = [&]() -> bool {
        if (!hay) return true;
        if (medir) {
            // a number without a value holds nothing
            if ((clase == Clase::Numero && v.trimmed().isEmpty()) || anchoFila > col) return true;
            const qint64 n = col + 1 - anchoFila;
            anchoFila = col + 1;
            return Celdas(n, enCelda);
        }
        QVariant valor;
        if (clase == Clase::Compartido) {
            bool esIndice = false;
            const int i = v.trimmed().toInt(&esIndice);
            if (!esIndice || i < 0 || i >= compartidos_.size())
                return Falla(QStringLiteral("La celda ") + celda() + enHoja + QStringLiteral(" señala el texto compartido ") + v.left(20)
                             + QStringLiteral(", que no existe."));
            valor = compartidos_[i];
        } else if (clase == Clase::Texto) {
            if (!Texto(CostoTexto(v), enCelda)) return false;
            valor = v;
        } else if (clase == Clase::Logico) {
            valor = v == QLatin1String("1");
        } else {
            if (v.trimmed().isEmpty()) return true;
            bool esNumero = false;
            const double num = v.trimmed().toDouble(&esNumero);
            if (!esNumero || !std::isfinite(num))
                return Falla(NoEsNumero(hoja.nombre, celda(), v) + QStringLiteral(" (") + archivo_ + QLatin1Char(')'));
            // a date style on a number past the calendar keeps the number
            if (s >= 0 && s < int(estiloFecha_.size()) && estiloFecha_[s] && EnRangoFecha(num)) valor = FechaDeSerie(num);
            else valor = num;
        }
        if (int(fila->size()) <= col) {
            if (!Celdas(col + 1 - qint64(fila->size()), enCelda)) return false;
            fila->resize(size_t(col) + 1);
        }
        (*fila)[size_t(col)] = valor;
        if (fila == &despues) hoja.siguen = true;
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
                idx = medir ? int(filasVistas) : int(hoja.filas.size());
                if (!numero.isEmpty()) {
                    bool esNumero = false;
                    const int x = numero.toInt(&esNumero);
                    if (!esNumero || x < 1 || x > kMaxFilas)
                        return Falla(QStringLiteral("Número de fila inválido \"") + numero.left(20) + QLatin1Char('"') + enHoja);
                    idx = x - 1;
                } else if (idx >= kMaxFilas) {
                    return Falla(QStringLiteral("Hay más filas que las que admite el formato") + enHoja);
                }
                dejaFila();
                if (medir) {
                    if (filasVistas <= idx) {
                        if (!Celdas(idx + 1 - filasVistas, [&] { return QStringLiteral("la fila ") + QString::number(idx + 1) + enHoja; }))
                            return false;
                        filasVistas = idx + 1;
                    }
                    anchoFila = 0;
                    fila = &despues;
                    siguiente = 0;
                    continue;
                }
                if (cabeza && idx >= 2) {
                    despues.clear();
                    fila = &despues;
                    siguiente = 0;
                    continue;
                }
                // a row counts as a cell: a million empty rows hold memory too
                if (int(hoja.filas.size()) <= idx) {
                    if (!Celdas(idx + 1 - qint64(hoja.filas.size()), [&] { return QStringLiteral("la fila ") + QString::number(idx + 1) + enHoja; }))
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
                const QString t = p.Atributo("t");
                clase = t.isEmpty() || t == QLatin1String("n") ? Clase::Numero
                        : t == QLatin1String("s")              ? Clase::Compartido
                        : t == QLatin1String("str") || t == QLatin1String("inlineStr") ? Clase::Texto
                        : t == QLatin1String("b")                                       ? Clase::Logico
                                                                                        : Clase::Numero;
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
                dejaFila();
            } else if (d == 1) {
                enDatos = false;
            }
        } else if (enValor && (tipo == XML_READER_TYPE_TEXT || tipo == XML_READER_TYPE_CDATA || tipo == XML_READER_TYPE_WHITESPACE
                               || tipo == XML_READER_TYPE_SIGNIFICANT_WHITESPACE)) {
            const QString x = QString::fromUtf8(p.Valor());
            // a value being gathered holds memory before it is kept
            if (texto_ + 2 * (qint64(v.size()) + x.size()) > MaximoTexto) return Texto(2 * (qint64(v.size()) + x.size()), enCelda);
            v += x;
        }
        if (hoja.siguen) break;
    }
    dejaFila();
    while (!hoja.filas.empty() && hoja.filas.back().empty()) hoja.filas.pop_back();
    if (hoja.siguen) hoja.filas.resize(2);   // rows follow: the head's empty ones are rows too
    return error.isEmpty();
}

} // namespace

namespace {
QString SinMemoria(const QString& archivo)
{
    return QStringLiteral("No hay memoria suficiente para leer la planilla ") + archivo + QLatin1Char('.');
}
} // namespace

struct Libro::Datos {
    enum class Clase { Biff2, Xls, Xlsx };
    Clase clase = Clase::Xlsx;
    QString archivo;
    QByteArray bytes;      // the zip reads from it
    HojaPlanilla biff2;    // a bare BIFF2 sheet, read when opened
    const void* xls = nullptr;
    qint64 celdasXls = 0;
    QStringList nombres;
    zip_t* zip = nullptr;
    std::unique_ptr<Xlsx> xlsx;
    ~Datos()
    {
        xlsx.reset();
        if (zip) zip_discard(zip);
        if (xls) freexl_close(xls);
    }
};

Libro::Libro() = default;
Libro::~Libro() = default;

QStringList Libro::Hojas() const { return d_ ? d_->nombres : QStringList(); }

namespace {

bool AbrirXls(Libro::Datos& d, QString* error)
{
    if (d.bytes.startsWith(QByteArray::fromHex("0900"))) {
        QString motivo;
        if (LeerBiff2(d.bytes, QFileInfo(d.archivo).completeBaseName(), d.biff2, &motivo)) {
            d.clase = Libro::Datos::Clase::Biff2;
            d.nombres << d.biff2.nombre;
            return true;
        }
        d.biff2 = HojaPlanilla();
        if (!motivo.isEmpty()) {
            if (error) *error = motivo;
            return false;
        }
    }
    d.bytes.clear();   // the library reads the file itself
    d.clase = Libro::Datos::Clase::Xls;
    if (freexl_open(QFile::encodeName(d.archivo).constData(), &d.xls) != FREEXL_OK) {
        if (error) *error = QStringLiteral("No se pudo leer la planilla ") + d.archivo;
        return false;
    }
    unsigned int cantidad = 0;
    freexl_get_info(d.xls, FREEXL_BIFF_SHEET_COUNT, &cantidad);
    for (unsigned int i = 0; i < cantidad && i < 65535; ++i) {
        const char* nombre = nullptr;
        QString n;
        if (freexl_get_worksheet_name(d.xls, (unsigned short)i, &nombre) == FREEXL_OK && nombre) n = QString::fromUtf8(nombre);
        d.nombres << (n.isEmpty() ? QStringLiteral("Hoja%1").arg(i + 1) : n);
    }
    return true;
}

bool AbrirXlsx(Libro::Datos& d, QString* error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* fuente = zip_source_buffer_create(d.bytes.constData(), zip_uint64_t(d.bytes.size()), 0, &ze);
    d.zip = fuente ? zip_open_from_source(fuente, ZIP_RDONLY, &ze) : nullptr;
    zip_error_fini(&ze);
    if (!d.zip) {
        if (fuente) zip_source_free(fuente);
        if (error) *error = QStringLiteral("No se pudo leer la planilla ") + d.archivo;
        return false;
    }
    d.xlsx = std::make_unique<Xlsx>(d.zip, d.archivo);
    if (!d.xlsx->Abrir()) {
        if (error) *error = d.xlsx->error;
        return false;
    }
    for (const auto& h : d.xlsx->lista) d.nombres << h.first;
    return true;
}

} // namespace

bool Libro::Abrir(const QString& archivo, QString* error)
{
    d_ = std::make_unique<Datos>();
    d_->archivo = archivo;
    // only a regular file of a bounded size: never a device or a FIFO
    const Archivos::Lectura l = Archivos::LeerCompleto(archivo, d_->bytes, MaximoPlanilla);
    if (l == Archivos::Lectura::NoExiste) {
        if (error) *error = QStringLiteral("No existe el archivo ") + archivo;
        d_.reset();
        return false;
    }
    if (l != Archivos::Lectura::Leido) {
        if (error) *error = Archivos::MotivoLectura(l, archivo, MaximoPlanilla);
        d_.reset();
        return false;
    }
    bool ok = false;
    // a file never ends the program: the memory it asks for is refused
    try {
        ok = d_->bytes.startsWith("PK") ? AbrirXlsx(*d_, error) : AbrirXls(*d_, error);
    } catch (const std::bad_alloc&) {
        if (error) *error = SinMemoria(archivo);
    }
    if (!ok) d_.reset();
    return ok;
}

bool Libro::Leer(int indice, HojaPlanilla& hoja, QString* error, bool cabeza)
{
    hoja = HojaPlanilla();
    if (!d_ || indice < 0 || indice >= d_->nombres.size()) {
        if (error) *error = QStringLiteral("La planilla no tiene la hoja ") + QString::number(indice + 1);
        return false;
    }
    bool ok = false;
    try {
        switch (d_->clase) {
        case Datos::Clase::Biff2:
            hoja = cabeza ? Cabeza(d_->biff2) : d_->biff2;
            ok = true;
            break;
        case Datos::Clase::Xls:
            hoja.nombre = d_->nombres[indice];
            ok = HojaXls(d_->xls, d_->archivo, (unsigned short)indice, hoja, d_->celdasXls, error, cabeza);
            break;
        case Datos::Clase::Xlsx:
            ok = d_->xlsx->Hoja(size_t(indice), hoja, cabeza);
            if (!ok && error) *error = d_->xlsx->error;
            break;
        }
    } catch (const std::bad_alloc&) {
        if (error) *error = SinMemoria(d_->archivo);
        ok = false;
    }
    if (!ok) hoja = HojaPlanilla();
    return ok;
}

bool Leer(const QString& archivo, std::vector<HojaPlanilla>& hojas, QString* error)
{
    hojas.clear();
    Libro libro;
    if (!libro.Abrir(archivo, error)) return false;
    for (int i = 0; i < libro.Hojas().size(); ++i) {
        HojaPlanilla hoja;
        if (!libro.Leer(i, hoja, error)) {
            hojas.clear();
            return false;
        }
        hojas.push_back(std::move(hoja));
    }
    return true;
}

} // namespace LectorPlanilla
