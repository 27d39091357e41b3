#pragma once
// A small XML document on libxml2 for the web-service clients: load a text
// (white space kept, no network, no entity expansion), the parser's error,
// element paths matched on the names as written (prefix included, no
// namespace resolution), a depth-first walk of the text nodes, and saving.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace DocumentoXml {

struct ErrorParser {
    int codigo = 0;
    QString razon;
    int linea = 0;
    int posicionLinea = 0;
    int posicionArchivo = 0;
    QString textoFuente;
};

class Documento {
public:
    Documento();
    ~Documento();
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    // True when the text is well-formed; otherwise Error() says why.
    bool Cargar(const QString& texto);
    bool Cargado() const;
    const ErrorParser& Error() const { return error_; }

    // Text of the first element at the path ("/a/b:c/d", or without the
    // leading "/", both from the document), or an empty text. encontrado
    // says whether an element matched.
    QString Texto(const QString& ruta, bool* encontrado = nullptr) const;
    // Markup of the first element at the path, or empty.
    QString Xml(const QString& ruta) const;

    // Visits every text node depth-first in document order, with the names
    // of its enclosing elements, nearest first. The walk ends when the
    // visitor returns false.
    void RecorrerTextos(const std::function<bool(const QString& texto, const QStringList& ancestros)>& visitor) const;

    // Writes the document to the file; false on failure.
    bool Guardar(const QString& archivo) const;

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
    ErrorParser error_;
};

} // namespace DocumentoXml
