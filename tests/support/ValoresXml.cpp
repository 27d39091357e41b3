#include "support/ValoresXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace Soporte {

namespace {

QString Utf8(const xmlChar* c) { return c ? QString::fromUtf8(reinterpret_cast<const char*>(c)) : QString(); }

bool EsTexto(const xmlNode* n) { return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE; }

void Leer(const xmlNode* n, QStringList& r)
{
    for (; n; n = n->next) {
        if (EsTexto(n) || n->type == XML_COMMENT_NODE || n->type == XML_PI_NODE) r << Utf8(n->content);
        if (n->type != XML_ELEMENT_NODE) continue;
        for (const xmlNs* ns = n->nsDef; ns; ns = ns->next) r << Utf8(ns->href);
        for (const xmlAttr* a = n->properties; a; a = a->next) {
            xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
            r << Utf8(v);
            xmlFree(v);
        }
        QString hoja;
        bool esHoja = true;
        for (const xmlNode* c = n->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) esHoja = false;
            if (EsTexto(c)) hoja += Utf8(c->content);
        }
        if (esHoja) r << hoja;
        Leer(n->children, r);
    }
}

} // namespace

QStringList ValoresLeidos(const QByteArray& xml, bool* esXml)
{
    QStringList r;
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (esXml) *esXml = doc != nullptr;
    if (!doc) return r;
    Leer(doc->children, r);
    xmlFreeDoc(doc);
    return r;
}

} // namespace Soporte
