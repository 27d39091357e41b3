#pragma once
// A small XML document on libxml2 for the web-service clients: load a text
// (white space kept, no network), the parser's error, element paths matched
// on the names as written (prefix included, no namespace resolution), a
// depth-first walk of the text nodes, SOAP faults, and saving.
//
// A document carrying a DTD (DOCTYPE, internal subset) is refused: no answer
// of a web service may carry one, and its entities are the way to make a
// reader eat memory. Entity references are therefore never expanded.
// An element with more than MaximoAtributos attributes (namespace
// declarations included) is refused before the parser sees it: the parser's
// check for repeated attributes grows with the square of their number.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace DocumentoXml {

struct ErrorParser {
    int codigo = 0;
    QString razon;
    int linea = 0;
    int posicionLinea = 0;
    int posicionArchivo = 0;
    QString textoFuente;
};

// The error number of a refused DTD.
inline constexpr int ErrorDTD = -2;
// Its fault text.
QString TextoErrorDTD();

// Attributes one element may carry at most: no answer of the services comes
// near it (a SOAP envelope declares a handful of namespaces).
inline constexpr int MaximoAtributos = 256;
// The error number of an element with more, and its fault text.
inline constexpr int ErrorAtributos = -3;
QString TextoErrorAtributos();

// An element of a loaded document, read by local names: a prefix or a
// default namespace is the peer's choice, so neither is compared. Empty
// (Existe() false) when nothing matched; valid while its document lives.
class Nodo {
public:
    Nodo() = default;
    bool Existe() const { return n_ != nullptr; }
    // Local name of the element.
    QString Nombre() const;
    // The first element at the path below this one ("a/b/c", local names;
    // a prefix written in a step is ignored; "*" is any element).
    Nodo Ruta(const QString& ruta) const;
    // Every element at the path below this one, in document order.
    QList<Nodo> Todos(const QString& ruta) const;
    // True when the element exists and holds text only (no child element,
    // no entity reference): its text, character data included. False
    // otherwise, with texto emptied: a value that holds markup is no value.
    bool Hoja(QString& texto) const;
    // The text of Hoja, or empty.
    QString Texto() const;
    // The element's markup, or empty.
    QString Xml() const;
    // The value of the attribute of that local name (any prefix); false
    // when the element has none.
    bool Atributo(const QString& nombre, QString& texto) const;
    // Visits every text node below the element depth-first, as
    // Documento::RecorrerTextos does (the ancestors go up to the root); false
    // when the visitor ended the walk.
    bool RecorrerTextos(const std::function<bool(const QString& texto, const QStringList& ancestros)>& visitor) const;
    // The libxml2 element (for a walker of its own); null when empty. It
    // stays owned by its document.
    const _xmlNode* Manejador() const { return n_; }

private:
    friend class Documento;
    explicit Nodo(const _xmlNode* n) : n_(n) {}
    const _xmlNode* n_ = nullptr;
};

// The value of an element as every reader takes it: all its text and
// character data pieces in one, references decoded as the parser gives
// them, comments and instructions between them skipped. False (texto empty)
// when it holds an element or an entity reference: a value that holds
// markup is no value. piezas, when given, counts its text and character
// data pieces (none: an empty element, which gives no value to a walk).
bool ValorDe(const _xmlNode* elemento, QString& texto, int* piezas = nullptr);

// How many values a leaf that decides an answer holds among its copies.
enum class Decisiva {
    Falta,     // no copy
    Unica,     // one value (every copy a leaf with the same text, trimmed)
    Ambigua,   // two different values, or a copy that holds markup
};
// The one value of a deciding leaf (a result, a code, a number): an answer
// that names it twice with different values decides nothing. texto is the
// trimmed value when Unica, else empty.
Decisiva HojaDecisiva(const QList<Nodo>& copias, QString& texto);

// The reading of a deciding leaf that every country's answers share: its one
// value, nothing, or two values with the reason that names them. A caller
// never takes the reason for a value.
struct Lectura {
    Decisiva estado = Decisiva::Falta;
    QString valor;    // trimmed, when Unica
    QString motivo;   // when Ambigua: the distinct values found, quoted and cut short
    bool Unica() const { return estado == Decisiva::Unica; }
    bool Falta() const { return estado == Decisiva::Falta; }
    bool Ambigua() const { return estado == Decisiva::Ambigua; }
};
Lectura LeerDecisiva(const QList<Nodo>& copias);

// A code or whole number of an answer: an optional sign and decimal digits,
// nothing else (no blanks inside, no decimals), within 64 bits. The value is
// left alone when false.
bool Entero(const QString& texto, qint64& valor);

// The text of an answer's bytes: a byte-order mark first, else the encoding
// of the XML declaration, else the charset of the answer's Content-Type,
// else UTF-8.
QString Decodificar(const QByteArray& datos, const QString& charset = QString());

// The character a named reference stands for (the name without "&" and
// ";"): XML's five and HTML's names, as an HTML page's reader takes them
// (the first of a name's two characters); 0 for a name neither knows.
char32_t CaracterNombrado(QStringView nombre);
// A page reads some names without their ";" even before other letters
// ("&ampx" is "&x"): the character of the longest such name texto starts
// with, and its length; 0 for none.
char32_t PrefijoNombrado(QStringView texto, qsizetype& largo);

// A SOAP fault (1.1: faultcode, faultstring; 1.2: Code/Value, Reason/Text),
// found by its envelope namespace whatever the prefixes.
struct FaultSoap {
    bool hay = false;
    int version = 0;     // 11 or 12
    QString codigo;
    QString texto;
    // What a caller reports: the text, else the code (trimmed), else that a
    // fault came: one without words is a fault all the same. Empty only
    // when there is none.
    QString Descripcion() const;
};

// Texts parsed so far by every Documento of this thread, an empty one (a
// document emptied) not counted: a count for tests that an answer is loaded
// once (a fake service's thread keeps its own).
namespace Interno {
inline thread_local qint64 Cargas = 0;
}

class Documento {
public:
    Documento();
    ~Documento();
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    // True when the text is well-formed and carries no DTD; otherwise
    // Error() says why: the parse ends at the first error, which is the
    // one reported (a text that is no document is no document however much
    // of it follows). An encoding named by the text's declaration is
    // ignored: the text is already decoded.
    bool Cargar(const QString& texto);
    // The bytes as received, read as the text Decodificar gives (charset:
    // the Content-Type's, used only without a byte-order mark or a declared
    // encoding).
    bool Cargar(const QByteArray& datos, const QString& charset = QString());
    bool Cargado() const;
    const ErrorParser& Error() const { return error_; }

    // Text of the first element at the path ("/a/b:c/d", or without the
    // leading "/", both from the document; "a//c" finds c at any depth
    // below a), or an empty text. encontrado
    // says whether an element matched.
    QString Texto(const QString& ruta, bool* encontrado = nullptr) const;
    // The heading of an HTML error page (its first h1 at any depth, else
    // its title), trimmed, or empty.
    QString EncabezadoHtml() const;
    // Markup of the first element at the path, or empty.
    QString Xml(const QString& ruta) const;

    // The first element at the path, matched by local names from the root
    // ("/Envelope/Body/x", or "//x" for x at any depth).
    Nodo Local(const QString& ruta) const;
    // Every element at the path, by local names, in document order.
    QList<Nodo> TodosLocal(const QString& ruta) const;

    // Visits every text node depth-first in document order, with the names
    // of its enclosing elements, nearest first. The walk ends when the
    // visitor returns false.
    void RecorrerTextos(const std::function<bool(const QString& texto, const QStringList& ancestros)>& visitor) const;

    // The SOAP fault of the document's body, if any. envuelto: else an
    // element named Fault anywhere in the Body, by local names (one provider
    // wraps it in the operation's answer, a careless one writes it in no
    // namespace): beside an answer, a fault all the same.
    FaultSoap Fault(bool envuelto = false) const;

    // The libxml2 document (for signing with xmlsec1); null when nothing is
    // loaded. It stays owned by this object.
    _xmlDoc* Manejador() const;

    // Writes the document to the file; false on failure.
    bool Guardar(const QString& archivo) const;
    // The bytes Guardar writes, or empty when nothing is loaded.
    QByteArray Serializado() const;
    // The same bytes with every value of valores written as mascara wherever
    // the parser would read it back from them: in a text (the texts and
    // character data of an element read as one, child elements and comments
    // between them skipped), an attribute, a namespace, a comment or a
    // processing instruction, after its references are decoded and its line
    // ends and blanks normalised (a value with CR LF or a tab is hidden as
    // the parser gives it back: a line feed, a blank). A namespace name is
    // written so that it reads back as it is ("&" and "<" escaped). The
    // document itself is left as it is: a copy is written when needed.
    QByteArray SerializadoSin(const QStringList& valores, const QString& mascara) const;

private:
    bool Parsear(const QByteArray& datos, const char* codificacion, int opciones, const QByteArray& fuenteUtf8);
    void UbicarError(const QByteArray& fuenteUtf8);

    struct Datos;
    std::unique_ptr<Datos> d_;
    ErrorParser error_;
};

} // namespace DocumentoXml
