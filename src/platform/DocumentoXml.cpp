#include "platform/DocumentoXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

namespace DocumentoXml {

struct Documento::Datos {
    xmlDocPtr doc = nullptr;
};

namespace {

QString NombreEscrito(const xmlNode* n)
{
    const QString local = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
    if (n->ns && n->ns->prefix) return QString::fromUtf8(reinterpret_cast<const char*>(n->ns->prefix)) + QLatin1Char(':') + local;
    return local;
}

const xmlNode* Buscar(const xmlNode* padre, const QStringList& pasos, int i)
{
    for (const xmlNode* n = padre; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || NombreEscrito(n) != pasos[i]) continue;
        if (i + 1 == pasos.size()) return n;
        if (const xmlNode* r = Buscar(n->children, pasos, i + 1)) return r;
    }
    return nullptr;
}

void SinMensajes(void*, const char*, ...) {}

} // namespace

Documento::Documento() : d_(std::make_unique<Datos>()) {}

Documento::~Documento()
{
    if (d_->doc) xmlFreeDoc(d_->doc);
}

bool Documento::Cargado() const { return d_->doc != nullptr; }

bool Documento::Cargar(const QString& texto)
{
    if (d_->doc) xmlFreeDoc(d_->doc);
    d_->doc = nullptr;
    error_ = {};
    const QByteArray b = texto.toUtf8();
    xmlParserCtxtPtr ctx = xmlNewParserCtxt();
    if (!ctx) {
        error_.codigo = -1;
        error_.razon = QStringLiteral("sin memoria");
        return false;
    }
    xmlSetGenericErrorFunc(nullptr, &SinMensajes);
    xmlDocPtr doc = xmlCtxtReadMemory(ctx, b.constData(), int(b.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const xmlError* e = xmlCtxtGetLastError(ctx);
    const bool fatal = !doc || !ctx->wellFormed;
    if (fatal) {
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
        if (e) {
            error_.codigo = e->code;
            error_.razon = QString::fromUtf8(e->message).trimmed();
            error_.linea = e->line;
            error_.posicionLinea = e->int2;
        } else {
            error_.codigo = -1;
            error_.razon = QStringLiteral("Document is empty");
        }
        // position in the text and the offending line
        int pos = 0, linea = 1;
        while (pos < b.size() && linea < error_.linea) {
            if (b[pos] == '\n') ++linea;
            ++pos;
        }
        const qsizetype fin = b.indexOf('\n', pos);
        error_.textoFuente = QString::fromUtf8(b.mid(pos, fin < 0 ? -1 : fin - pos)).remove(QLatin1Char('\r'));
        error_.posicionArchivo = pos + (error_.posicionLinea > 0 ? error_.posicionLinea - 1 : 0);
    }
    xmlFreeParserCtxt(ctx);
    d_->doc = doc;
    return doc != nullptr;
}

QString Documento::Texto(const QString& ruta, bool* encontrado) const
{
    if (encontrado) *encontrado = false;
    if (!d_->doc) return {};
    const QStringList pasos = ruta.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pasos.isEmpty()) return {};
    const xmlNode* n = Buscar(d_->doc->children, pasos, 0);
    if (!n) return {};
    if (encontrado) *encontrado = true;
    xmlChar* c = xmlNodeGetContent(n);
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(c));
    xmlFree(c);
    return r;
}

QString Documento::Xml(const QString& ruta) const
{
    if (!d_->doc) return {};
    const QStringList pasos = ruta.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pasos.isEmpty()) return {};
    const xmlNode* n = Buscar(d_->doc->children, pasos, 0);
    if (!n) return {};
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, d_->doc, const_cast<xmlNode*>(n), 0, 0);
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)));
    xmlBufferFree(buf);
    return r;
}

void Documento::RecorrerTextos(
    const std::function<bool(const QString& texto, const QStringList& ancestros)>& visitor) const
{
    if (!d_->doc) return;
    QStringList ancestros;
    std::function<bool(const xmlNode*)> recorrer = [&](const xmlNode* n) -> bool {
        for (; n; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                if (!visitor(QString::fromUtf8(reinterpret_cast<const char*>(n->content)), ancestros)) return false;
            } else if (n->type == XML_ELEMENT_NODE) {
                ancestros.prepend(NombreEscrito(n));
                const bool seguir = recorrer(n->children);
                ancestros.removeFirst();
                if (!seguir) return false;
            }
        }
        return true;
    };
    recorrer(d_->doc->children);
}

bool Documento::Guardar(const QString& archivo) const
{
    if (!d_->doc) return false;
    return xmlSaveFileEnc(archivo.toLocal8Bit().constData(), d_->doc, "UTF-8") >= 0;
}

} // namespace DocumentoXml
