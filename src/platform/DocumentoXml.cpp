#include "platform/DocumentoXml.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <string>
#include <string_view>
#include <vector>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

namespace DocumentoXml {

struct Documento::Datos {
    xmlDocPtr doc = nullptr;
};

namespace {

const char* const kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

QString Utf8(const xmlChar* c) { return QString::fromUtf8(reinterpret_cast<const char*>(c)); }

QString NombreEscrito(const xmlNode* n)
{
    const QString local = Utf8(n->name);
    if (n->ns && n->ns->prefix) return Utf8(n->ns->prefix) + QLatin1Char(':') + local;
    return local;
}

const xmlNode* Buscar(const xmlNode* padre, const QStringList& pasos, int i);

// The step i matched on one node.
const xmlNode* BuscarEn(const xmlNode* n, const QStringList& pasos, int i)
{
    if (n->type != XML_ELEMENT_NODE || NombreEscrito(n) != pasos[i]) return nullptr;
    if (i + 1 == pasos.size()) return n;
    return Buscar(n->children, pasos, i + 1);
}

// An empty step stands for "//": the next step at any depth below.
const xmlNode* Buscar(const xmlNode* padre, const QStringList& pasos, int i)
{
    const bool profundo = pasos[i].isEmpty();
    if (profundo && i + 1 == pasos.size()) return nullptr;
    for (const xmlNode* n = padre; n; n = n->next) {
        if (!profundo) {
            if (const xmlNode* r = BuscarEn(n, pasos, i)) return r;
            continue;
        }
        if (n->type != XML_ELEMENT_NODE) continue;
        if (const xmlNode* r = BuscarEn(n, pasos, i + 1)) return r;
        if (const xmlNode* r = Buscar(n->children, pasos, i)) return r;
    }
    return nullptr;
}

// "/a/b//c": the steps, "//" kept as one empty step.
QStringList Pasos(const QString& ruta)
{
    QStringList pasos = ruta.split(QLatin1Char('/'));
    while (!pasos.isEmpty() && pasos.first().isEmpty()) pasos.removeFirst();
    while (!pasos.isEmpty() && pasos.last().isEmpty()) pasos.removeLast();
    for (int i = pasos.size() - 1; i > 0; --i)
        if (pasos[i].isEmpty() && pasos[i - 1].isEmpty()) pasos.removeAt(i);
    return pasos;
}

void SinMensajes(void*, const char*, ...) {}

// What a parse met on its way: a DOCTYPE, and the first error that ended it.
struct Parada {
    bool dtd = false;
    bool error = false;
    int codigo = 0;
    QString razon;
    int linea = 0;
    int columna = 0;
};

// The parser stops at the DOCTYPE, before any declaration of its subset is read.
void AlEncontrarDtd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* c = static_cast<xmlParserCtxtPtr>(ctx);
    if (c->_private) static_cast<Parada*>(c->_private)->dtd = true;
    xmlStopParser(c);
}

// A text that is not well-formed is no document: the parse ends at its
// first error. Going on would gain nothing, and the parser copies what it
// has read at each error (a comment full of "--" costs the square of its
// length). The level tells a fatal error; one that only marked the text
// not well-formed stops it at the next report.
void AlPrimerError(void* ctx, xmlErrorPtr e)
{
    auto* c = static_cast<xmlParserCtxtPtr>(ctx);
    if (!e || (e->level != XML_ERR_FATAL && c->wellFormed)) return;
    // the error that ended it is the one reported: a halted parse may add
    // others of its own (a tag it sees no end of)
    if (auto* p = static_cast<Parada*>(c->_private); p && !p->error) {
        p->error = true;
        p->codigo = e->code;
        p->razon = QString::fromUtf8(e->message).trimmed();
        p->linea = e->line;
        p->columna = e->int2;
    }
    xmlStopParser(c);
}

enum class Bom { Ninguna, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

Bom MarcaDeOrden(const QByteArray& d, int* largo = nullptr)
{
    auto es = [&](const char* m, int n) { return d.size() >= n && memcmp(d.constData(), m, size_t(n)) == 0; };
    int l = 0;
    Bom b = Bom::Ninguna;
    if (es("\xEF\xBB\xBF", 3)) { b = Bom::Utf8; l = 3; }
    else if (es("\xFF\xFE\x00\x00", 4)) { b = Bom::Utf32LE; l = 4; }
    else if (es("\x00\x00\xFE\xFF", 4)) { b = Bom::Utf32BE; l = 4; }
    else if (es("\xFF\xFE", 2)) { b = Bom::Utf16LE; l = 2; }
    else if (es("\xFE\xFF", 2)) { b = Bom::Utf16BE; l = 2; }
    if (largo) *largo = l;
    return b;
}

// UTF-16 without a mark, told by its first "<?" (the way the XML rules detect it).
Bom Utf16SinMarca(const QByteArray& d)
{
    if (d.size() >= 4 && d[0] == '<' && d[1] == 0 && d[2] == '?' && d[3] == 0) return Bom::Utf16LE;
    if (d.size() >= 4 && d[0] == 0 && d[1] == '<' && d[2] == 0 && d[3] == '?') return Bom::Utf16BE;
    return Bom::Ninguna;
}

// The encoding named by an XML declaration written in an ASCII-compatible encoding.
QString CodificacionDeclarada(const QByteArray& d)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*<\?xml\s[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    const auto m = re.match(QString::fromLatin1(d.left(256)));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString ConIconv(const QByteArray& d, const QString& nombre, bool* ok)
{
    *ok = false;
    iconv_t cd = iconv_open("UTF-8", nombre.toLatin1().constData());
    if (cd == iconv_t(-1)) return {};
    QByteArray salida;
    salida.resize(d.size() * 4 + 16);
    char* entrada = const_cast<char*>(d.constData());
    size_t quedan = size_t(d.size());
    char* destino = salida.data();
    size_t libres = size_t(salida.size());
    const size_t r = iconv(cd, &entrada, &quedan, &destino, &libres);
    iconv_close(cd);
    if (r == size_t(-1)) return {};
    salida.truncate(salida.size() - qsizetype(libres));
    *ok = true;
    return QString::fromUtf8(salida);
}

// The line of the first start tag with more than MaximoAtributos
// attributes, or 0. One pass over the text: comments, character data,
// processing instructions and declarations are skipped whole, quoted values
// are passed over, and each "=" outside them in a start tag is one attribute.
int LineaConDemasiadosAtributos(const QByteArray& t)
{
    const char* const inicio = t.constData();
    const char* const fin = inicio + t.size();
    const char* p = inicio;
    int linea = 1;
    // to the end of the marker, counting the lines passed; false: never closed
    auto saltarHasta = [&](const char* marca) {
        const size_t largo = strlen(marca);
        const char* f = std::search(p, fin, marca, marca + largo);
        linea += int(std::count(p, f, '\n'));
        p = f == fin ? fin : f + largo;
        return f != fin;
    };
    auto empieza = [&](const char* marca) {
        const size_t largo = strlen(marca);
        return size_t(fin - p) >= largo && memcmp(p, marca, largo) == 0;
    };
    while (p < fin) {
        const char* menor = static_cast<const char*>(memchr(p, '<', size_t(fin - p)));
        if (!menor) break;
        linea += int(std::count(p, menor, '\n'));
        p = menor;
        if (empieza("<!--")) {
            p += 4;
            if (!saltarHasta("-->")) break;
        } else if (empieza("<![CDATA[")) {
            p += 9;
            if (!saltarHasta("]]>")) break;
        } else if (empieza("<?") || empieza("<!") || empieza("</")) {
            const bool instruccion = empieza("<?");
            p += 2;
            if (!saltarHasta(instruccion ? "?>" : ">")) break;
        } else {
            ++p;
            int atributos = 0;
            char comilla = 0;
            for (; p < fin; ++p) {
                const char c = *p;
                if (c == '\n') ++linea;
                if (comilla) {
                    if (c == comilla) comilla = 0;
                } else if (c == '"' || c == '\'') {
                    comilla = c;
                } else if (c == '=') {
                    if (++atributos > MaximoAtributos) return linea;
                } else if (c == '>') {
                    ++p;
                    break;
                }
            }
        }
    }
    return 0;
}

QByteArray SinPrefijo(const QString& paso)
{
    const qsizetype dos = paso.indexOf(QLatin1Char(':'));
    return (dos < 0 ? paso : paso.mid(dos + 1)).toUtf8();
}

// The elements at the local-name steps from i on, among the siblings from
// primero; an empty step stands for "//". uno: the first match is enough.
void Juntar(const xmlNode* primero, const QList<QByteArray>& pasos, int i, QList<const xmlNode*>& salida, bool uno)
{
    const bool profundo = pasos[i].isEmpty();
    if (profundo && i + 1 == pasos.size()) return;
    for (const xmlNode* n = primero; n; n = n->next) {
        if (uno && !salida.isEmpty()) return;
        if (n->type != XML_ELEMENT_NODE) continue;
        const int paso = profundo ? i + 1 : i;
        // "*": any element, where the answer's element is named by the operation
        if (pasos[paso] == "*" || xmlStrcmp(n->name, BAD_CAST pasos[paso].constData()) == 0) {
            if (paso + 1 == pasos.size()) salida.append(n);
            else Juntar(n->children, pasos, paso + 1, salida, uno);
        }
        if (profundo) Juntar(n->children, pasos, i, salida, uno);
    }
}

QList<const xmlNode*> BuscarLocal(const xmlNode* primero, const QString& ruta, bool uno)
{
    QList<QByteArray> pasos;
    // "//x": x at any depth from the start
    if (ruta.startsWith(QStringLiteral("//"))) pasos.append(QByteArray());
    for (const QString& p : Pasos(ruta)) pasos.append(SinPrefijo(p));
    QList<const xmlNode*> salida;
    if (!pasos.isEmpty()) Juntar(primero, pasos, 0, salida, uno);
    return salida;
}

} // namespace

QString TextoErrorDTD()
{
    return QStringLiteral("El documento XML trae una declaración DOCTYPE (DTD): no se admite en un mensaje de un servicio web.");
}

QString TextoErrorAtributos()
{
    return QStringLiteral("Un elemento del documento XML trae más de ") + QString::number(MaximoAtributos) +
           QStringLiteral(" atributos: no se admite en un mensaje de un servicio web.");
}

namespace {

#include "platform/NombresHtml.inc"

const NombreHtml* BuscarNombre(QStringView nombre)
{
    if (nombre.isEmpty() || nombre.size() > 32) return nullptr;
    const QByteArray n = nombre.toLatin1();
    const auto e = std::lower_bound(std::begin(kNombresHtml), std::end(kNombresHtml), n,
                                    [](const NombreHtml& a, const QByteArray& b) { return std::strcmp(a.nombre, b.constData()) < 0; });
    return e != std::end(kNombresHtml) && n == e->nombre ? e : nullptr;
}

} // namespace

char32_t CaracterNombrado(QStringView nombre)
{
    // XML's five first: "apos" is no name of an older page
    static const std::pair<QLatin1String, char32_t> xml[] = {{QLatin1String("amp"), U'&'},   {QLatin1String("lt"), U'<'},
                                                             {QLatin1String("gt"), U'>'},    {QLatin1String("quot"), U'"'},
                                                             {QLatin1String("apos"), U'\''}};
    for (const auto& [n, c] : xml)
        if (nombre == n) return c;
    const NombreHtml* e = BuscarNombre(nombre);
    return e ? e->primero : 0;
}

char32_t PrefijoNombrado(QStringView texto, qsizetype& largo)
{
    // the longest of those names has six letters
    for (qsizetype n = std::min<qsizetype>(texto.size(), 6); n >= 2; --n)
        if (const NombreHtml* e = BuscarNombre(texto.first(n)); e && e->sinPuntoYComa) {
            largo = n;
            return e->primero;
        }
    return 0;
}

QString Decodificar(const QByteArray& datos, const QString& charset)
{
    int largo = 0;
    Bom b = MarcaDeOrden(datos, &largo);
    if (b == Bom::Ninguna) b = Utf16SinMarca(datos);
    const QByteArray resto = datos.mid(largo);
    switch (b) {
    case Bom::Utf8: return QString::fromUtf8(resto);
    case Bom::Utf16LE: return QStringDecoder(QStringDecoder::Utf16LE).decode(resto);
    case Bom::Utf16BE: return QStringDecoder(QStringDecoder::Utf16BE).decode(resto);
    case Bom::Utf32LE: return QStringDecoder(QStringDecoder::Utf32LE).decode(resto);
    case Bom::Utf32BE: return QStringDecoder(QStringDecoder::Utf32BE).decode(resto);
    case Bom::Ninguna: break;
    }
    QString nombre = CodificacionDeclarada(datos);
    if (nombre.isEmpty()) nombre = charset.trimmed();
    if (nombre.isEmpty() || nombre.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
        nombre.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(datos);
    if (nombre.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) == 0 ||
        nombre.compare(QLatin1String("latin1"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(datos);
    bool ok = false;
    const QString t = ConIconv(datos, nombre, &ok);
    // an encoding nobody knows: read as UTF-8, as without a name
    return ok ? t : QString::fromUtf8(datos);
}

Documento::Documento() : d_(std::make_unique<Datos>()) {}

Documento::~Documento()
{
    if (d_->doc) xmlFreeDoc(d_->doc);
}

bool Documento::Cargado() const { return d_->doc != nullptr; }

namespace {

// UTF-8 already: named to the parser it would pass through a converter, one
// more copy of an answer of megabytes. Unnamed, though, the parser guesses
// UTF-16 or UCS-4 from NULs among the first bytes: such a text is named, so
// it loads as the text it is (none, NUL is no XML), not as those bytes.
const char* NombreParaParser(const QByteArray& b)
{
    return QByteArrayView(b).first(std::min<qsizetype>(b.size(), 4)).contains('\0') ? "UTF-8" : nullptr;
}

} // namespace

bool Documento::Cargar(const QString& texto)
{
    const QByteArray b = texto.toUtf8();
    return Parsear(b, NombreParaParser(b), XML_PARSE_IGNORE_ENC, b);
}

bool Documento::Cargar(const QByteArray& datos, const QString& charset)
{
    // the text Decodificar gives, which the callers keep: every encoding it
    // reads (UTF-32, a name only iconv knows, an unknown one read as UTF-8)
    // loads here as it loads there
    const QByteArray b = Decodificar(datos, charset).toUtf8();
    return Parsear(b, NombreParaParser(b), XML_PARSE_IGNORE_ENC, b);
}

bool Documento::Parsear(const QByteArray& b, const char* codificacion, int opciones, const QByteArray& fuente)
{
    if (d_->doc) xmlFreeDoc(d_->doc);
    d_->doc = nullptr;
    error_ = {};
    if (!fuente.isEmpty()) ++Interno::Cargas;
    if (const int linea = LineaConDemasiadosAtributos(fuente)) {
        error_.codigo = ErrorAtributos;
        error_.razon = TextoErrorAtributos();
        error_.linea = linea;
        UbicarError(fuente);
        return false;
    }
    xmlParserCtxtPtr ctx = xmlNewParserCtxt();
    if (!ctx) {
        error_.codigo = -1;
        error_.razon = QStringLiteral("sin memoria");
        return false;
    }
    Parada parada;
    ctx->_private = &parada;
    if (ctx->sax) {
        ctx->sax->internalSubset = &AlEncontrarDtd;
        ctx->sax->serror = &AlPrimerError;
    }
    xmlSetGenericErrorFunc(nullptr, &SinMensajes);
    // no NOENT, no DTDLOAD: entities stay references and nothing is fetched
    // COMPACT keeps short texts inside their nodes (an answer of megabytes is
    // mostly short texts and line ends): a loaded document is only read
    xmlDocPtr doc = xmlCtxtReadMemory(ctx, b.constData(), int(b.size()), nullptr, codificacion,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT | opciones);
    const xmlError* e = xmlCtxtGetLastError(ctx);
    const bool fatal = parada.dtd || parada.error || !doc || !ctx->wellFormed;
    if (fatal) {
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
        if (parada.dtd) {
            error_.codigo = ErrorDTD;
            error_.razon = TextoErrorDTD();
            error_.linea = e ? e->line : 1;
        } else if (parada.error) {
            error_.codigo = parada.codigo;
            error_.razon = parada.razon;
            error_.linea = parada.linea;
            error_.posicionLinea = parada.columna;
        } else if (e) {
            error_.codigo = e->code;
            error_.razon = QString::fromUtf8(e->message).trimmed();
            error_.linea = e->line;
            error_.posicionLinea = e->int2;
        } else {
            error_.codigo = -1;
            error_.razon = QStringLiteral("Document is empty");
        }
        UbicarError(fuente);
    }
    ctx->_private = nullptr;
    xmlFreeParserCtxt(ctx);
    d_->doc = doc;
    return doc != nullptr;
}

// The position of the error's line in the text, and that line (cut: a line
// may be the whole answer).
void Documento::UbicarError(const QByteArray& fuente)
{
    int pos = 0, linea = 1;
    while (pos < fuente.size() && linea < error_.linea) {
        if (fuente[pos] == '\n') ++linea;
        ++pos;
    }
    const qsizetype fin = fuente.indexOf('\n', pos);
    error_.textoFuente =
        QString::fromUtf8(fuente.mid(pos, std::min<qsizetype>(fin < 0 ? fuente.size() - pos : fin - pos, 1000)))
            .remove(QLatin1Char('\r'));
    error_.posicionArchivo = pos + (error_.posicionLinea > 0 ? error_.posicionLinea - 1 : 0);
}

Nodo Documento::Local(const QString& ruta) const
{
    if (!d_->doc) return {};
    const auto r = BuscarLocal(d_->doc->children, ruta, true);
    return r.isEmpty() ? Nodo() : Nodo(r.first());
}

QList<Nodo> Documento::TodosLocal(const QString& ruta) const
{
    QList<Nodo> r;
    if (!d_->doc) return r;
    for (const xmlNode* n : BuscarLocal(d_->doc->children, ruta, false)) r.append(Nodo(n));
    return r;
}

QString Nodo::Nombre() const { return n_ ? Utf8(n_->name) : QString(); }

Nodo Nodo::Ruta(const QString& ruta) const
{
    if (!n_) return {};
    const auto r = BuscarLocal(n_->children, ruta, true);
    return r.isEmpty() ? Nodo() : Nodo(r.first());
}

QList<Nodo> Nodo::Todos(const QString& ruta) const
{
    QList<Nodo> r;
    if (!n_) return r;
    for (const xmlNode* n : BuscarLocal(n_->children, ruta, false)) r.append(Nodo(n));
    return r;
}

bool ValorDe(const _xmlNode* e, QString& texto, int* piezas)
{
    texto.clear();
    if (piezas) *piezas = 0;
    if (!e) return false;
    QByteArray b;
    int n = 0;
    for (const xmlNode* c = e->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            ++n;
            if (c->content) b += reinterpret_cast<const char*>(c->content);
        } else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) {
            return false;   // an element or an entity reference: markup, not a value
        }
    }
    texto = QString::fromUtf8(b);
    if (piezas) *piezas = n;
    return true;
}

bool Nodo::Hoja(QString& texto) const { return ValorDe(n_, texto); }

bool Nodo::Atributo(const QString& nombre, QString& texto) const
{
    texto.clear();
    if (!n_ || n_->type != XML_ELEMENT_NODE) return false;
    const QByteArray local = nombre.toUtf8();
    for (const xmlAttr* a = n_->properties; a; a = a->next) {
        if (xmlStrcmp(a->name, BAD_CAST local.constData()) != 0) continue;
        xmlChar* c = xmlNodeListGetString(n_->doc, a->children, 1);
        texto = Utf8(c);
        xmlFree(c);
        return true;
    }
    return false;
}

QString Nodo::Texto() const
{
    QString t;
    Hoja(t);
    return t;
}

Decisiva HojaDecisiva(const QList<Nodo>& copias, QString& texto)
{
    texto.clear();
    if (copias.isEmpty()) return Decisiva::Falta;
    QString primero;
    for (qsizetype i = 0; i < copias.size(); ++i) {
        QString t;
        if (!copias[i].Hoja(t)) return Decisiva::Ambigua;
        t = t.trimmed();
        if (i == 0) primero = t;
        else if (t != primero) return Decisiva::Ambigua;
    }
    texto = primero;
    return Decisiva::Unica;
}

Lectura LeerDecisiva(const QList<Nodo>& copias)
{
    Lectura r;
    r.estado = HojaDecisiva(copias, r.valor);
    if (r.estado != Decisiva::Ambigua) return r;
    // a few values tell why; a hostile answer's thousands would only slow
    // the reading and fill the box
    constexpr qsizetype maximo = 3;
    QStringList vistos;
    for (const Nodo& n : copias) {
        QString t;
        if (!n.Hoja(t)) {
            // a copy holding markup is shown as such, never as an empty value
            t = QLatin1Char('<') + n.Nombre() + QStringLiteral(">...");
        } else {
            t = t.trimmed();
            // an answer may bring a value of any length: the reason shows its start
            if (t.size() > 40) t = t.left(40) + QStringLiteral("...");
            t = QLatin1Char('"') + t + QLatin1Char('"');
        }
        if (vistos.contains(t)) continue;
        if (vistos.size() == maximo) {
            vistos << QStringLiteral("otros");
            break;
        }
        vistos << t;
    }
    r.motivo = vistos.join(QStringLiteral(" y "));
    return r;
}

bool Entero(const QString& texto, qint64& valor)
{
    const QString t = texto.trimmed();
    const qsizetype signo = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (t.size() <= signo) return false;
    for (qsizetype i = signo; i < t.size(); ++i)
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);   // false beyond 64 bits
    if (ok) valor = v;
    return ok;
}

QString Documento::Texto(const QString& ruta, bool* encontrado) const
{
    if (encontrado) *encontrado = false;
    if (!d_->doc) return {};
    const QStringList pasos = Pasos(ruta);
    if (pasos.isEmpty()) return {};
    const xmlNode* n = Buscar(d_->doc->children, pasos, 0);
    if (!n) return {};
    if (encontrado) *encontrado = true;
    xmlChar* c = xmlNodeGetContent(n);
    const QString r = Utf8(c);
    xmlFree(c);
    return r;
}

QString Documento::EncabezadoHtml() const
{
    for (const char* ruta : {"/h1", "/html//h1", "/html/head/title"}) {
        const QString t = Texto(QString::fromLatin1(ruta)).trimmed();
        if (!t.isEmpty()) return t;
    }
    return {};
}

QString Documento::Xml(const QString& ruta) const
{
    if (!d_->doc) return {};
    const QStringList pasos = Pasos(ruta);
    if (pasos.isEmpty()) return {};
    return Nodo(Buscar(d_->doc->children, pasos, 0)).Xml();
}

QString Nodo::Xml() const
{
    if (!n_) return {};
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, n_->doc, const_cast<xmlNode*>(n_), 0, 0);
    const QString r = Utf8(xmlBufferContent(buf));
    xmlBufferFree(buf);
    return r;
}

namespace {

// The text nodes below the first of n and its siblings, depth-first, with
// the names of their enclosing elements (nearest first, from ancestros on).
bool RecorrerDesde(const xmlNode* n, QStringList& ancestros,
                   const std::function<bool(const QString& texto, const QStringList& ancestros)>& visitor)
{
    for (; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (!visitor(Utf8(n->content), ancestros)) return false;
        } else if (n->type == XML_ELEMENT_NODE) {
            ancestros.prepend(NombreEscrito(n));
            const bool seguir = RecorrerDesde(n->children, ancestros, visitor);
            ancestros.removeFirst();
            if (!seguir) return false;
        }
    }
    return true;
}

} // namespace

void Documento::RecorrerTextos(
    const std::function<bool(const QString& texto, const QStringList& ancestros)>& visitor) const
{
    if (!d_->doc) return;
    QStringList ancestros;
    RecorrerDesde(d_->doc->children, ancestros, visitor);
}

bool Nodo::RecorrerTextos(const std::function<bool(const QString& texto, const QStringList& ancestros)>& visitor) const
{
    if (!n_) return true;
    QStringList ancestros;
    for (const xmlNode* p = n_; p && p->type == XML_ELEMENT_NODE; p = p->parent) ancestros << NombreEscrito(p);
    return RecorrerDesde(n_->children, ancestros, visitor);
}

namespace {

bool EnEspacio(const xmlNode* n, const char* espacio)
{
    return n->ns && n->ns->href && strcmp(reinterpret_cast<const char*>(n->ns->href), espacio) == 0;
}

const xmlNode* Hijo(const xmlNode* padre, const char* local)
{
    for (const xmlNode* n = padre ? padre->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST local) == 0) return n;
    return nullptr;
}

QString Contenido(const xmlNode* n)
{
    if (!n) return {};
    xmlChar* c = xmlNodeGetContent(n);
    const QString r = Utf8(c).trimmed();
    xmlFree(c);
    return r;
}

// The Fault of the envelope's Body: Envelope/Body/Fault in one of the two namespaces.
const xmlNode* BuscarFault(const xmlDoc* doc, int& version)
{
    const xmlNode* sobre = xmlDocGetRootElement(const_cast<xmlDoc*>(doc));
    if (!sobre || xmlStrcmp(sobre->name, BAD_CAST "Envelope") != 0) return nullptr;
    const char* espacio = EnEspacio(sobre, kSoap11) ? kSoap11 : EnEspacio(sobre, kSoap12) ? kSoap12 : nullptr;
    if (!espacio) return nullptr;
    version = espacio == kSoap11 ? 11 : 12;
    for (const xmlNode* c = sobre->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || xmlStrcmp(c->name, BAD_CAST "Body") != 0 || !EnEspacio(c, espacio)) continue;
        for (const xmlNode* f = c->children; f; f = f->next)
            if (f->type == XML_ELEMENT_NODE && xmlStrcmp(f->name, BAD_CAST "Fault") == 0 && EnEspacio(f, espacio))
                return f;
    }
    return nullptr;
}

} // namespace

FaultSoap Documento::Fault(bool envuelto) const
{
    FaultSoap r;
    if (!d_->doc) return r;
    int version = 0;
    const xmlNode* f = BuscarFault(d_->doc, version);
    if (!f && envuelto) {
        // by local names, as the other readers of an answer: 1.2 has a Code or a Reason
        f = Local(QStringLiteral("/Envelope/Body//Fault")).Manejador();
        version = Hijo(f, "Code") || Hijo(f, "Reason") ? 12 : 11;
    }
    if (!f) return r;
    r.hay = true;
    r.version = version;
    if (version == 11) {
        r.codigo = Contenido(Hijo(f, "faultcode"));
        r.texto = Contenido(Hijo(f, "faultstring"));
    } else {
        r.codigo = Contenido(Hijo(Hijo(f, "Code"), "Value"));
        r.texto = Contenido(Hijo(Hijo(f, "Reason"), "Text"));
    }
    return r;
}

QString FaultSoap::Descripcion() const
{
    if (!hay) return {};
    if (!texto.trimmed().isEmpty()) return texto.trimmed();
    if (!codigo.trimmed().isEmpty()) return codigo.trimmed();
    return QStringLiteral("SOAP Fault");
}

_xmlDoc* Documento::Manejador() const { return d_->doc; }

bool Documento::Guardar(const QString& archivo) const
{
    if (!d_->doc) return false;
    return xmlSaveFileEnc(archivo.toLocal8Bit().constData(), d_->doc, "UTF-8") >= 0;
}

namespace {

QByteArray Escrito(xmlDocPtr doc)
{
    xmlChar* b = nullptr;
    int largo = 0;
    xmlDocDumpMemoryEnc(doc, &b, &largo, "UTF-8");
    QByteArray r(reinterpret_cast<const char*>(b), b ? largo : 0);
    xmlFree(b);
    return r;
}

// The values to hide in a document's decoded texts (UTF-8, the longest
// first: one that contains another is replaced whole). Each also as the
// parser normalises it where the peer wrote it plainly: its line ends (CR
// LF, CR) a line feed, and in an attribute its blanks (tab, line end) one
// blank each.
class Ocultador {
public:
    Ocultador(const QStringList& valores, const QString& mascara) : mascara_(mascara.toStdString())
    {
        for (const QString& v : valores) {
            if (v.isEmpty()) continue;
            QString lineas = v;
            lineas.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            QString blancos = lineas;
            blancos.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            // a normalised form too short to be a secret would hide every line end
            for (const QString& f : {v, lineas, blancos})
                if ((f == v || f.size() >= 4) && std::find(valores_.begin(), valores_.end(), f.toStdString()) == valores_.end()) valores_.push_back(f.toStdString());
        }
        std::sort(valores_.begin(), valores_.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        minimo_ = valores_.empty() ? 0 : valores_.back().size();
    }
    bool Vacio() const { return valores_.empty(); }
    bool Contiene(std::string_view s) const
    {
        if (s.size() < minimo_) return false;
        for (const std::string& v : valores_)
            if (s.find(v) != std::string_view::npos) return true;
        return false;
    }
    std::string Oculto(std::string_view s) const
    {
        std::string r(s);
        for (const std::string& v : valores_)
            for (size_t i = r.find(v); i != std::string::npos; i = r.find(v, i + mascara_.size())) r.replace(i, v.size(), mascara_);
        return r;
    }
    // Where the values are in s, as joined spans [from, to), in order.
    std::vector<std::pair<size_t, size_t>> Tramos(std::string_view s) const
    {
        std::vector<std::pair<size_t, size_t>> t;
        if (s.size() < minimo_) return t;
        for (const std::string& v : valores_)
            for (size_t i = s.find(v); i != std::string_view::npos; i = s.find(v, i + 1)) t.emplace_back(i, i + v.size());
        std::sort(t.begin(), t.end());
        std::vector<std::pair<size_t, size_t>> unidos;
        for (const auto& x : t)
            if (!unidos.empty() && x.first < unidos.back().second) unidos.back().second = std::max(unidos.back().second, x.second);
            else unidos.push_back(x);
        return unidos;
    }
    const std::string& Mascara() const { return mascara_; }

private:
    std::vector<std::string> valores_;
    std::string mascara_;
    size_t minimo_ = 0;
};

std::string_view Vista(const xmlChar* c) { return c ? std::string_view(reinterpret_cast<const char*>(c)) : std::string_view(); }

bool EsTexto(const xmlNode* n) { return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE; }

// The value of an attribute (its texts joined).
std::string_view ValorAtributo(const xmlAttr* a, std::string& junto)
{
    if (!a->children) return {};
    if (!a->children->next) return Vista(a->children->content);
    junto.clear();
    for (const xmlNode* t = a->children; t; t = t->next) junto += Vista(t->content);
    return junto;
}

xmlNode* Texto(xmlDocPtr doc, const std::string& v) { return xmlNewDocText(doc, reinterpret_cast<const xmlChar*>(v.c_str())); }

// A namespace name as a reader takes it: libxml2 keeps its "&" as "&#38;"
// (and writes and reads it back so), a reader of the references sees "&".
std::string NombreLeido(std::string_view h)
{
    std::string r;
    r.reserve(h.size());
    for (size_t i = 0; i < h.size(); ++i) {
        if (h.compare(i, 5, "&#38;") == 0) {
            r += '&';
            i += 4;
        } else {
            r += h[i];
        }
    }
    return r;
}

// A namespace name as the writer must be given it: it is copied between
// quotes as it is, so its "&" as libxml2 keeps it and its "<" escaped (a
// raw one would make the dump unreadable).
std::string NombreEscrito(std::string_view leido)
{
    std::string r;
    r.reserve(leido.size() + 8);
    for (const char c : leido) r += c == '&' ? std::string_view("&#38;") : c == '<' ? std::string_view("&lt;") : std::string_view(&c, 1);
    return r;
}

// The texts of the document in order (character data too): every element's
// value is a run of them, so the values are looked for in them joined, and
// one split by a child element or a comment is hidden too. The pieces of a
// span are cut from their texts: the first written as the mask, the others
// dropped (an emptied text goes), the markup between them kept.
bool OcultarTextos(const std::vector<xmlNode*>& textos, const std::string& junto, const std::vector<size_t>& inicios,
                   const Ocultador& o, bool cambiar)
{
    const auto tramos = o.Tramos(junto);
    if (tramos.empty() || !cambiar) return !tramos.empty();
    size_t t = 0;
    for (size_t i = 0; i < textos.size() && t < tramos.size(); ++i) {
        const size_t desde = inicios[i], hasta = i + 1 < inicios.size() ? inicios[i + 1] : junto.size();
        if (tramos[t].first >= hasta) continue;
        std::string nuevo;
        size_t x = desde;
        for (; t < tramos.size() && tramos[t].first < hasta; ++t) {
            const size_t a = std::max(tramos[t].first, desde), b = std::min(tramos[t].second, hasta);
            nuevo.append(junto, x, a - x);
            if (tramos[t].first >= desde) nuevo += o.Mascara();
            x = b;
            if (tramos[t].second > hasta) break;   // goes on in the next text
        }
        if (x < hasta) nuevo.append(junto, x, hasta - x);
        if (nuevo.empty()) {
            xmlUnlinkNode(textos[i]);
            xmlFreeNode(textos[i]);
        } else {
            xmlNodeSetContent(textos[i], reinterpret_cast<const xmlChar*>(nuevo.c_str()));
        }
    }
    return true;
}

// Walks every value of the document the parser reads (see SerializadoSin);
// with cambiar, writes the hidden ones hidden. True when one held a value
// (or a namespace name must be written escaped).
bool Ocultar(xmlDocPtr doc, const Ocultador& o, bool cambiar)
{
    bool hallado = false;
    std::string junto;
    auto revisar = [&](std::string_view v) {
        if (!o.Contiene(v)) return false;
        hallado = true;
        return cambiar;
    };
    std::vector<xmlNode*> textos;
    std::vector<size_t> inicios;
    std::string todos;
    xmlNode* n = doc->children;
    while (n) {
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlNs* ns = n->nsDef; ns; ns = ns->next) {
                const std::string leido = NombreLeido(Vista(ns->href));
                const bool escapar = leido.find('<') != std::string::npos;
                hallado = hallado || escapar;
                if (!revisar(leido) && !(escapar && cambiar)) continue;
                const std::string nuevo = NombreEscrito(o.Oculto(leido));
                xmlFree(const_cast<xmlChar*>(ns->href));
                ns->href = xmlStrdup(reinterpret_cast<const xmlChar*>(nuevo.c_str()));
            }
            for (xmlAttr* a = n->properties; a; a = a->next) {
                const std::string_view valor = ValorAtributo(a, junto);
                if (!revisar(valor)) continue;
                // the value as one text (what xmlSetNsProp does, without reading references in it)
                xmlNode* t = Texto(doc, o.Oculto(valor));
                if (!t) return hallado;
                xmlFreeNodeList(a->children);
                a->children = a->last = t;
                t->parent = reinterpret_cast<xmlNode*>(a);
            }
        } else if (EsTexto(n)) {
            textos.push_back(n);
            inicios.push_back(todos.size());
            todos += Vista(n->content);
        } else if (n->type == XML_COMMENT_NODE || n->type == XML_PI_NODE) {
            if (revisar(Vista(n->content))) xmlNodeSetContent(n, reinterpret_cast<const xmlChar*>(o.Oculto(Vista(n->content)).c_str()));
        }
        // depth first: the children, else the next, else the next of an ancestor
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && !n->next) {
            n = n->parent;
            if (n && n->type != XML_ELEMENT_NODE) n = nullptr;
        }
        if (n) n = n->next;
    }
    return OcultarTextos(textos, todos, inicios, o, cambiar) || hallado;
}

} // namespace

QByteArray Documento::Serializado() const
{
    if (!d_->doc) return {};
    return Escrito(d_->doc);
}

QByteArray Documento::SerializadoSin(const QStringList& valores, const QString& mascara) const
{
    if (!d_->doc) return {};
    const Ocultador o(valores, mascara);
    // the document is read first: a copy only when it holds a value
    if (o.Vacio() || !Ocultar(d_->doc, o, false)) return Escrito(d_->doc);
    xmlDocPtr copia = xmlCopyDoc(d_->doc, 1);
    if (!copia) return {};
    Ocultar(copia, o, true);
    QByteArray r = Escrito(copia);
    xmlFreeDoc(copia);
    return r;
}

} // namespace DocumentoXml
