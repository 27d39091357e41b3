#include "data/Credenciales.h"

#include "platform/Ansi.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <bitset>
#include <memory>
#include <utility>
#include <vector>

namespace Credenciales {

namespace {

// Names of the elements and fields that hold a secret.
const QString kNombres = QStringLiteral("token|sign|password|passwd|pwd|clave|contrase(?:n|ñ|&#241;|&#xf1;)a|secret|secreto");

// "<" and ">" as written, escaped, escaped twice or as character references.
const QString kMenor = QStringLiteral("(?:<|&lt;|&amp;lt;|&#0*60;|&#x0*3c;|&amp;#0*60;|&amp;#x0*3c;)");
const QString kMayor = QStringLiteral("(?:>|&gt;|&amp;gt;|&#0*62;|&#x0*3e;|&amp;#0*62;|&amp;#x0*3e;)");

QMutex& Cerrojo()
{
    static QMutex m;
    return m;
}

QStringList& Registrados()
{
    static QStringList l;
    return l;
}

// The secrets as registered, before their forms.
QStringList& Valores()
{
    static QStringList l;
    return l;
}

// The value with the first n of &, <, >, " and ' escaped: all five as
// written by hand; three in a text and four in an attribute as the XML
// writer of the dumps escapes them.
QString Escapado(const QString& s, int n = 5)
{
    static const std::pair<QChar, QLatin1String> escapes[] = {
        {QLatin1Char('&'), QLatin1String("&amp;")},   {QLatin1Char('<'), QLatin1String("&lt;")},
        {QLatin1Char('>'), QLatin1String("&gt;")},    {QLatin1Char('"'), QLatin1String("&quot;")},
        {QLatin1Char('\''), QLatin1String("&apos;")}};
    QString r = s;
    for (int i = 0; i < n; ++i) r.replace(escapes[i].first, escapes[i].second);
    return r;
}

// Whether s may hold a name the patterns of Ocultar need, each of which holds
// one of these words: token, sign, pass(word), pwd, clave, contrase(ña),
// secret(o). Any letter case; a character beyond ASCII stands for any letter
// (the patterns' case folding takes some as ASCII letters). One table look
// per character at the pair it starts; the words only where a pair may
// start one.
bool PuedeNombrar(QStringView s)
{
    struct Palabra {
        const char* letras;
        qsizetype largo;
    };
    static constexpr Palabra palabras[] = {{"token", 5}, {"sign", 4},     {"pass", 4},  {"pwd", 3},
                                           {"clave", 5}, {"contrase", 8}, {"secret", 6}};
    // a character as a 7-bit code: ASCII in lower case, anything else 0x7F
    const auto codigo = [](char16_t c) { return c < 0x80 ? unsigned(c | 0x20) & 0x7F : 0x7Fu; };
    static const std::bitset<0x4000> pares = [] {
        std::bitset<0x4000> b;
        for (const Palabra& w : palabras)
            for (const unsigned x : {unsigned(w.letras[0]), 0x7Fu})
                for (const unsigned y : {unsigned(w.letras[1]), 0x7Fu}) b.set(x << 7 | y);
        return b;
    }();
    const qsizetype n = s.size();
    const char16_t* t = s.utf16();
    const auto en = [&](const Palabra& w, qsizetype p) {
        if (p + w.largo > n) return false;
        for (qsizetype k = 0; k < w.largo; ++k) {
            const char16_t c = t[p + k];
            if (c < 0x80 && (c | 0x20) != w.letras[k]) return false;
        }
        return true;
    };
    if (n < 3) return false;
    unsigned par = codigo(t[0]);
    for (qsizetype i = 0; i + 3 <= n; ++i) {
        par = (par << 7 | codigo(t[i + 1])) & 0x3FFF;
        if (pares[par])
            for (const Palabra& w : palabras)
                if (en(w, i)) return true;
    }
    return false;
}

// Message boxes go through the same hiding (the port lives below this library).
[[maybe_unused]] const bool kFiltroInstalado = [] {
    Interfaz::FiltroTexto() = &Ocultar;
    return true;
}();

} // namespace

void RegistrarSecreto(const QString& valor)
{
    if (valor.size() < 4) return;
    QStringList formas{valor, Escapado(valor), Escapado(Escapado(valor)), Escapado(valor, 3), Escapado(valor, 4),
                       QString::fromLatin1(QUrl::toPercentEncoding(valor))};
    formas.removeDuplicates();
    QMutexLocker l(&Cerrojo());
    if (!Valores().contains(valor)) Valores() << valor;
    for (const QString& f : formas)
        if (!Registrados().contains(f)) Registrados() << f;
    // the longest first: a form that contains another is replaced whole
    std::sort(Registrados().begin(), Registrados().end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    Interfaz::FiltroTexto() = &Ocultar;
}

QByteArray Volcado(const DocumentoXml::Documento& d)
{
    QStringList valores;
    {
        QMutexLocker l(&Cerrojo());
        valores = Valores();
    }
    // the document's values first: the writer's forms of them are not all
    // forms Ocultar knows (a line end or a tab as a reference); then as the
    // text dump reads the bytes: blanks of another kind or count, references
    // the parser leaves as written (in a comment, an instruction)
    return VolcadoTexto(QString::fromUtf8(d.SerializadoSin(valores, Mascara))).toUtf8();
}

namespace {

bool Blanco(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0; }

// Read as written by both readings: no blank, no reference, no markup.
bool Llano(char16_t u) { return u > u' ' && u != u'&' && u != u'<' && u != 0xA0; }

// A text as its reader takes it: each character, and with Tramos the span of
// the text it is read from. Blanks of any kind (a line end, a tab, a no-break
// space) are read as one blank, a run of them as one: a parser normalises
// them, a page shows them so. A character of the text is read as at most
// one, a reference as at most two (a pair needs five digits): the reading
// fits in the text's length, allocated once.
template <bool Tramos>
class Lectura {
public:
    explicit Lectura(qsizetype largo) : texto_(std::make_unique_for_overwrite<char16_t[]>(size_t(largo) + 1))
    {
        if constexpr (Tramos) {
            inicio_ = std::make_unique_for_overwrite<qsizetype[]>(size_t(largo) + 1);
            fin_ = std::make_unique_for_overwrite<qsizetype[]>(size_t(largo) + 1);
        }
    }
    void Agregar(char32_t c, qsizetype desde, qsizetype hasta)
    {
        if ((c <= U' ' || c == 0xA0) && Blanco(c)) {
            if (n_ > 0 && texto_[size_t(n_ - 1)] == u' ') {
                if constexpr (Tramos)
                    if (fin_[size_t(n_ - 1)] == desde) fin_[size_t(n_ - 1)] = hasta;
                return;
            }
            c = U' ';
        }
        if (c < 0x10000) {
            Uno(char16_t(c), desde, hasta);
            return;
        }
        Uno(char16_t(0xD800 + ((c - 0x10000) >> 10)), desde, hasta);
        Uno(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), desde, hasta);
    }
    // Where the next characters go; Llanos then counts those written there,
    // the text's [desde, hasta) each read as written.
    char16_t* Cola() { return texto_.get() + n_; }
    void Llanos(qsizetype desde, qsizetype hasta)
    {
        if constexpr (Tramos)
            for (qsizetype i = desde; i < hasta; ++i) {
                inicio_[size_t(n_ + i - desde)] = i;
                fin_[size_t(n_ + i - desde)] = i + 1;
            }
        n_ += hasta - desde;
    }
    QStringView Texto() const { return QStringView(texto_.get(), n_); }
    bool Contiene(const QStringList& valores) const
    {
        const QStringView t = Texto();
        return std::any_of(valores.begin(), valores.end(), [&](const QString& v) { return t.indexOf(v) >= 0; });
    }
    // Marks the text read as each value: the first piece of each place it is
    // read from is written as the mask, the rest of it dropped (markup
    // between the pieces is kept).
    void Marcar(const QStringList& valores, std::vector<char>& oculto) const
        requires Tramos
    {
        const QStringView t = Texto();
        for (const QString& v : valores)
            for (qsizetype j = t.indexOf(v); j >= 0; j = t.indexOf(v, j + 1)) {
                const size_t k = size_t(j + v.size());
                oculto[size_t(inicio_[size_t(j)])] = 2;
                for (size_t i = size_t(j); i < k; ++i)
                    for (qsizetype x = inicio_[i]; x < fin_[i]; ++x)
                        if (!oculto[size_t(x)]) oculto[size_t(x)] = 1;
            }
    }

private:
    void Uno(char16_t u, qsizetype desde, qsizetype hasta)
    {
        texto_[size_t(n_)] = u;
        if constexpr (Tramos) {
            inicio_[size_t(n_)] = desde;
            fin_[size_t(n_)] = hasta;
        }
        ++n_;
    }
    std::unique_ptr<char16_t[]> texto_;
    std::unique_ptr<qsizetype[]> inicio_, fin_;
    qsizetype n_ = 0;
};

// The names of references already looked up: a page repeats a few names
// thousands of times, and the HTML table is searched one name at a time.
// Open addressing, nothing evicted; a name that finds no room is looked up.
class Nombres {
public:
    char32_t Caracter(QStringView nombre)
    {
        if (nombre.size() > 32) return DocumentoXml::CaracterNombrado(nombre);
        size_t h = 14695981039346656037ull;
        for (const QChar c : nombre) h = (h ^ c.unicode()) * 1099511628211ull;
        h ^= h >> 29;
        for (size_t k = 0; k < 8; ++k) {
            Entrada& e = tabla_[(h + k) % std::size(tabla_)];
            if (e.largo < 0) {
                e.largo = int(nombre.size());
                std::copy(nombre.begin(), nombre.end(), e.nombre);
                e.caracter = DocumentoXml::CaracterNombrado(nombre);
                return e.caracter;
            }
            if (e.largo == nombre.size() && std::equal(nombre.begin(), nombre.end(), e.nombre)) return e.caracter;
        }
        return DocumentoXml::CaracterNombrado(nombre);
    }

private:
    struct Entrada {
        int largo = -1;
        QChar nombre[32];
        char32_t caracter = 0;
    };
    Entrada tabla_[512];
};

// The reference at s[i] ("&" there): its character and length, or 0. Any
// number of digits (leading zeros), ";" left out after digits or a name as
// a page's reader allows; names of XML and HTML.
char32_t Referencia(QStringView s, qsizetype i, qsizetype& largo, Nombres& nombres)
{
    qsizetype j = i + 1;
    const qsizetype n = s.size();
    char32_t c = 0;
    if (j < n && s[j] == QLatin1Char('#')) {
        const bool hexa = j + 1 < n && (s[j + 1] == QLatin1Char('x') || s[j + 1] == QLatin1Char('X'));
        j += hexa ? 2 : 1;
        const qsizetype digitos = j;
        quint64 v = 0;
        for (; j < n; ++j) {
            const char16_t u = s[j].unicode();
            const int d = u >= u'0' && u <= u'9'           ? u - u'0'
                          : hexa && u >= u'a' && u <= u'f' ? u - u'a' + 10
                          : hexa && u >= u'A' && u <= u'F' ? u - u'A' + 10
                                                           : -1;
            if (d < 0) break;
            v = std::min<quint64>(v * (hexa ? 16 : 10) + quint64(d), 0x110000);
        }
        if (j == digitos) return 0;
        c = char32_t(v);
        // a page reads the numbers of C1 controls as Windows-1252 has them
        if (c >= 0x80 && c < 0xA0) c = Ansi::Caracter(int(c)).unicode();
    } else {
        const auto alfanumerico = [](char16_t u) {
            return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        };
        while (j < n && j - i <= 32 && alfanumerico(s[j].unicode())) ++j;
        if (j == i + 1) return 0;
        c = nombres.Caracter(s.mid(i + 1, j - i - 1));
        qsizetype prefijo = 0;
        if (!c && (c = DocumentoXml::PrefijoNombrado(s.mid(i + 1, j - i - 1), prefijo))) j = i + 1 + prefijo;
    }
    if (j < n && s[j] == QLatin1Char(';')) ++j;
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    largo = j - i;
    return c;
}

// The closers of markup no longer found: each search from further on fails
// too, so none is made twice (the text is read once). A tag not closed
// leaves every later "<" as text.
struct SinCierre {
    bool comentario = false, etiqueta = false, cdata = false, comillas = false, apostrofo = false;
};

// The end past a tag's ">" at s[i] on: a ">" in a quoted attribute value is
// no end; i when there is none.
qsizetype FinDeEtiqueta(QStringView s, qsizetype i, SinCierre& sin)
{
    if (sin.etiqueta) return i;
    char16_t antes = 0;   // the last character before j that is no blank
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        const char16_t u = s[j].unicode();
        if (u == u'>') return j + 1;
        if ((u == u'"' || u == u'\'') && antes == u'=') {
            bool& noHay = u == u'"' ? sin.comillas : sin.apostrofo;
            const qsizetype f = noHay ? -1 : s.indexOf(QChar(u), j + 1);
            if (f < 0) {
                noHay = true;
                break;
            }
            j = f;
        }
        if (!Blanco(u)) antes = u;
    }
    sin.etiqueta = true;
    return i;
}

// Where s[i] ("<" there) starts markup, the end past it; else i. A parser
// or a page shows no markup, so a value split by an element or a comment is
// read whole.
qsizetype FinDeMarca(QStringView s, qsizetype i, bool& cdata, SinCierre& sin)
{
    cdata = false;
    if (i + 1 >= s.size()) return i;
    const char16_t c = s[i + 1].unicode();
    const auto buscar = [&](auto cierre, qsizetype largo, bool& noHay) -> qsizetype {
        if (noHay) return i;
        const qsizetype f = s.indexOf(cierre, i + 1);
        if (f < 0) {
            noHay = true;
            return i;
        }
        return f + largo;
    };
    if (c == u'!') {
        if (s.mid(i, 4) == QLatin1String("<!--")) return buscar(QLatin1String("-->"), 3, sin.comentario);
        if (s.mid(i, 9) == QLatin1String("<![CDATA[")) {
            cdata = true;
            return i + 9;
        }
    } else if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'/' || c == u'?')) {
        return i;
    } else {
        return FinDeEtiqueta(s, i, sin);
    }
    return buscar(QChar(u'>'), 1, sin.etiqueta);
}

// Two readings in one pass: every character with its references read (in
// markup and comments too), and the content a parser or a page shows
// (markup skipped, character data as written).
template <bool Tramos>
void Leer(QStringView s, Lectura<Tramos>& todo, Lectura<Tramos>& contenido)
{
    Nombres nombres;
    SinCierre sin;
    enum class Zona { Texto, Marca, Cdata } zona = Zona::Texto;
    qsizetype hasta = 0, finCdata = -1;
    for (qsizetype i = 0; i < s.size();) {
        if (zona != Zona::Texto && i >= hasta) {
            if (finCdata >= 0) {
                // the opener read: character data up to its "]]>", which is markup
                zona = Zona::Cdata;
                hasta = finCdata;
                finCdata = -1;
            } else if (zona == Zona::Cdata) {
                zona = Zona::Marca;
                hasta = std::min(s.size(), i + 3);
            } else {
                zona = Zona::Texto;
            }
            continue;
        }
        // a run read as written (no blank, reference or markup) at once
        const qsizetype fin = zona == Zona::Texto ? s.size() : hasta;
        const char16_t* t = s.utf16();
        if (Llano(t[i])) {
            const qsizetype desde = i;
            char16_t* a = todo.Cola();
            if (zona == Zona::Marca) {
                for (; i < fin && Llano(t[i]); ++i) *a++ = t[i];
            } else {
                char16_t* b = contenido.Cola();
                for (; i < fin && Llano(t[i]); ++i) *a++ = *b++ = t[i];
                contenido.Llanos(desde, i);
            }
            todo.Llanos(desde, i);
            continue;
        }
        const char16_t u = t[i];
        if (zona == Zona::Texto && u == u'<') {
            bool cdata = false;
            const qsizetype f = FinDeMarca(s, i, cdata, sin);
            if (f > i) {
                zona = Zona::Marca;
                hasta = f;
                if (cdata) {
                    finCdata = sin.cdata ? -1 : s.indexOf(QLatin1String("]]>"), f);
                    if (finCdata < 0) {
                        sin.cdata = true;
                        finCdata = s.size();
                    }
                }
            }
        }
        qsizetype largo = 1;
        char32_t c = u == u'&' ? Referencia(s, i, largo, nombres) : 0;
        if (!c) c = u;
        todo.Agregar(c, i, i + largo);
        if (zona == Zona::Texto) contenido.Agregar(c, i, i + largo);
        else if (zona == Zona::Cdata)
            for (qsizetype x = i; x < i + largo; ++x) contenido.Agregar(s[x].unicode(), x, x + 1);
        i += largo;
    }
}

} // namespace

QString VolcadoTexto(const QString& texto)
{
    const QString s = Ocultar(texto);
    QStringList valores;
    {
        QMutexLocker l(&Cerrojo());
        valores = Valores();
    }
    // each value as it is read: its blanks as the reading gives them (one
    // that would be too short to register is left to Ocultar)
    QStringList leidos;
    for (const QString& v : std::as_const(valores)) {
        Lectura<false> l(v.size());
        for (qsizetype i = 0; i < v.size(); ++i) l.Agregar(v[i].unicode(), i, i + 1);
        if (l.Texto().size() >= 4) leidos << l.Texto().toString();
    }
    if (leidos.isEmpty()) return s;
    // the readings alone first: a page seldom holds a secret, and only then
    // are the spans needed
    {
        Lectura<false> todo(s.size()), contenido(s.size());
        Leer(s, todo, contenido);
        if (!todo.Contiene(leidos) && !contenido.Contiene(leidos)) return s;
    }
    Lectura<true> todo(s.size()), contenido(s.size());
    Leer(s, todo, contenido);
    std::vector<char> oculto(size_t(s.size()), 0);
    todo.Marcar(leidos, oculto);
    contenido.Marcar(leidos, oculto);
    if (std::find(oculto.begin(), oculto.end(), 2) == oculto.end()) return s;
    // each run of hidden text as the mask where a value starts in it, else dropped
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype desde = i;
        while (i < s.size() && !oculto[size_t(i)]) ++i;
        r += QStringView(s).mid(desde, i - desde);
        bool mascara = false;
        for (; i < s.size() && oculto[size_t(i)]; ++i) mascara = mascara || oculto[size_t(i)] == 2;
        if (mascara) r += Mascara;
    }
    return r;
}

QString VolcadoDeTexto(const QString& texto)
{
    DocumentoXml::Documento d;
    return d.Cargar(texto) ? QString::fromUtf8(Volcado(d)) : VolcadoTexto(texto);
}

namespace {

// The next match of e at or after desde, in the order one pass over the
// text finds them: each match is made once (a match made alone on a text
// checks the whole text first).
class Siguiente {
public:
    Siguiente(const QString& s, const QRegularExpression& e) : it_(e.globalMatch(s)) {}
    QRegularExpressionMatch En(qsizetype desde)
    {
        while (!m_.hasMatch() || m_.capturedStart() < desde) {
            if (!it_.hasNext()) return {};
            m_ = it_.next();
        }
        return m_;
    }

private:
    QRegularExpressionMatchIterator it_;
    QRegularExpressionMatch m_;
};

// Whether e matches s right at i (on a short copy: a match made on the
// whole text would check it whole).
bool Empieza(const QString& s, qsizetype i, const QRegularExpression& e, qsizetype& fin)
{
    const QRegularExpressionMatch m =
        e.match(s.mid(i, 16), 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (m.hasMatch()) fin = i + m.capturedEnd();
    return m.hasMatch();
}

// The content of each element apertura opens written as the mask, up to the
// first closing tag after it (after its character data when the content is
// that alone). Each search runs ahead of the last: the text is read a
// bounded number of times.
QString SinContenidos(const QString& s, const QRegularExpression& apertura, const QRegularExpression& cierre,
                      const QRegularExpression& cdata, const QRegularExpression& finCdata)
{
    Siguiente abre(s, apertura), cierra(s, cierre), fin(s, finCdata);
    QString r;
    qsizetype copiado = 0;
    for (qsizetype desde = 0;;) {
        const QRegularExpressionMatch a = abre.En(desde);
        if (!a.hasMatch()) break;
        const qsizetype contenido = a.capturedEnd();
        // character data alone up to the closing tag, else the content up to the first one
        qsizetype finCierre = -1, x = 0;
        qsizetype inicioCierre = -1;
        if (Empieza(s, contenido, cdata, x))
            if (const QRegularExpressionMatch f = fin.En(x); f.hasMatch() && Empieza(s, f.capturedEnd(), cierre, finCierre))
                inicioCierre = f.capturedEnd();
        if (inicioCierre < 0) {
            const QRegularExpressionMatch c = cierra.En(contenido);
            if (!c.hasMatch()) break;
            inicioCierre = c.capturedStart();
            finCierre = c.capturedEnd();
        }
        if (r.isNull()) r.reserve(s.size());
        r += QStringView(s).mid(copiado, contenido - copiado);
        r += Mascara;
        copiado = inicioCierre;
        desde = finCierre;
    }
    if (r.isNull()) return s;
    r += QStringView(s).mid(copiado);
    return r;
}

// Whether c is a word character as the patterns' "\b" takes it.
bool DePalabra(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_') || c.category() == QChar::Punctuation_Connector;
}

// The value of each multipart field that names a secret written as the
// mask: a Content-Disposition line naming it (name="token"), its other
// header lines, an empty line, and the value's line. One pass over the
// lines: a header block that never ends is walked once, not once for each
// of its lines that names a field.
QString SinCamposMultiparte(const QString& s)
{
    static const QLatin1String disposicion("Content-Disposition:");
    static const QLatin1String nombre("name=");
    if (!s.contains(disposicion, Qt::CaseInsensitive)) return s;
    static const QRegularExpression campo(QStringLiteral("^name=\"?(?:") + kNombres + QStringLiteral(")\"?(?=;|\n)"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QStringView t(s);
    const qsizetype n = t.size();
    // whether the line's end [a, e) (no CR in it) holds a disposition naming
    // a secret: after its first "Content-Disposition:", a name= clause
    // ending the line or followed by ";"
    auto nombraSecreto = [&](qsizetype a, qsizetype e) {
        const qsizetype d = t.mid(a, e - a).indexOf(disposicion, 0, Qt::CaseInsensitive);
        if (d < 0) return false;
        for (qsizetype i = a + d + disposicion.size(); i < e;) {
            const qsizetype k = t.mid(i, e - i).indexOf(nombre, 0, Qt::CaseInsensitive);
            if (k < 0) return false;
            const qsizetype p = i + k;
            // the clause is short: a few characters past it say whether it ends the line
            if (p == 0 || !DePalabra(t[p - 1])) {
                const qsizetype largo = std::min<qsizetype>(e - p, 40);
                QString pedazo = t.mid(p, largo).toString();
                if (largo == e - p) pedazo += QLatin1Char('\n');
                if (campo.match(pedazo).hasMatch()) return true;
            }
            i = p + 1;
        }
        return false;
    };
    QString r;
    qsizetype copiado = 0;
    bool pendiente = false;   // a disposition naming a secret read, its block not ended
    for (qsizetype a = 0; a < n;) {
        const qsizetype nl = t.indexOf(QLatin1Char('\n'), a);
        // the line's content: up to its LF, a CR before it aside
        const qsizetype e = nl < 0 ? n : (nl > a && t[nl - 1] == QLatin1Char('\r') ? nl - 1 : nl);
        const qsizetype cr = t.mid(a, e - a).lastIndexOf(QLatin1Char('\r'));
        if (pendiente) {
            if (nl >= 0 && e == a) {
                // the empty line: the next line up to its end is the value
                const qsizetype v = nl + 1;
                qsizetype f = v;
                while (f < n && t[f] != QLatin1Char('\n') && t[f] != QLatin1Char('\r')) ++f;
                if (r.isNull()) r.reserve(n);
                r += t.mid(copiado, v - copiado);
                r += Mascara;
                copiado = f;
                pendiente = false;
                a = f;
                continue;
            }
            // another header line keeps the block open; a line with a CR of
            // its own, or the last one unended, closes it unmatched
            if (nl >= 0 && cr < 0) {
                a = nl + 1;
                continue;
            }
            pendiente = false;
        }
        if (nl < 0) break;
        pendiente = nombraSecreto(cr < 0 ? a : a + cr + 1, e);
        a = nl + 1;
    }
    if (r.isNull()) return s;
    r += t.mid(copiado);
    return r;
}

} // namespace

QString Ocultar(const QString& texto)
{
    QString s = texto;
    {
        QMutexLocker l(&Cerrojo());
        for (const QString& v : Registrados())
            if (s.contains(v)) s.replace(v, Mascara);
    }
    // cheap test first: the trace passes every statement through here
    if (!PuedeNombrar(s)) return s;
    static const QRegularExpression indicio(QStringLiteral("oken|ign|ass|pwd|clave|contrase|secret"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!s.contains(indicio)) return s;

    constexpr auto opciones = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
                              QRegularExpression::UseUnicodePropertiesOption;
    // an element (prefix and attributes allowed), its content plain or
    // CDATA-wrapped, up to the next closing tag; the same markup escaped.
    // Its attributes stop at the next such opener too: an opener never
    // closed costs the text up to the next one, not the rest of the text.
    static const QRegularExpression apertura(QStringLiteral("") + kMenor + QStringLiteral("(?:[\\w.-]+:)?(?:") + kNombres +
                                                 QStringLiteral(")(?:\\s(?:(?!") + kMayor + QStringLiteral("|") + kMenor +
                                                 QStringLiteral("(?:[\\w.-]+:)?(?:") + kNombres + QStringLiteral(")).)*?)?(?<!/)") +
                                                 kMayor,
                                             opciones);
    static const QRegularExpression cierre(kMenor + QStringLiteral("/"), opciones);
    static const QRegularExpression cdata(kMenor + QStringLiteral("!\\[CDATA\\["), opciones);
    static const QRegularExpression finCdata(QStringLiteral("\\]\\]") + kMayor, opciones);
    // a JSON member
    static const QRegularExpression json(QStringLiteral("(\"(?:") + kNombres + QStringLiteral(")\"\\s*:\\s*\")(?:[^\"\\\\]|\\\\.)*(\")"),
                                         opciones);
    // a form or query field
    static const QRegularExpression campo(
        QStringLiteral("((?<![\\w.-])(?:") + kNombres + QStringLiteral(")=)(?!\\*\\*\\*\\*)[^&;\\s\"'<>]+"), opciones);
    // PWD= and Password= of a connection string run to the ";"
    // (a value with blanks); "&" ends it too, as in a query
    static const QRegularExpression cadena(QStringLiteral(R"(\b(PWD|Password)(\s*=\s*)(?!\*\*\*\*)[^;&\r\n]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    s = SinContenidos(s, apertura, cierre, cdata, finCdata);
    s = SinCamposMultiparte(s);
    s.replace(json, QStringLiteral("\\1****\\2"));
    s.replace(cadena, QStringLiteral("\\1\\2****"));
    s.replace(campo, QStringLiteral("\\1****"));
    return s;
}

} // namespace Credenciales
