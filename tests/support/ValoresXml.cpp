/*
 * Flattens what libxml2 parses from XML or HTML bytes into a plain list of strings, and works with
 * character references at text level. Both parsing functions build a libxml2 tree, hand its
 * top-level nodes to one recursive walk and free the tree afterwards, so the list holds copies
 * only. Two text helpers decode references and collapse blanks without a parser, and another
 * writes one value in several equivalent XML spellings.
 */
#include "support/ValoresXml.h"

#include <QHash>
#include <QRegularExpression>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace Soporte {

namespace {

QString Utf8(const xmlChar* c) { return c ? QString::fromUtf8(reinterpret_cast<const char*>(c)) : QString(); }

bool EsTexto(const xmlNode* n) { return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE; }

// Loops over siblings and recurses only into children. Starting from doc->children also covers
// comments and instructions outside the root element.
void Leer(const xmlNode* n, QStringList& r)
{
    for (; n; n = n->next) {
        if (EsTexto(n) || n->type == XML_COMMENT_NODE || n->type == XML_PI_NODE) r << Utf8(n->content);
        if (n->type != XML_ELEMENT_NODE) continue;
        // libxml2 keeps xmlns declarations in nsDef, apart from the attributes, so the loop over
        // properties would miss them.
        for (const xmlNs* ns = n->nsDef; ns; ns = ns->next) r << Utf8(ns->href);
        for (const xmlAttr* a = n->properties; a; a = a->next) {
            xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
            r << Utf8(v);
            xmlFree(v);
        }
        // Finds a value split across nodes: for "ab<!-- x -->cd" this adds "abcd", and the
        // recursion then adds "ab", " x " and "cd". The returned string is a copy that must be
        // freed.
        xmlChar* valor = xmlNodeGetContent(n);
        r << Utf8(valor);
        xmlFree(valor);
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

QStringList ValoresLeidosHtml(const QByteArray& html)
{
    QStringList r;
    // The HTML parser repairs bad markup instead of rejecting it, so there is no counterpart to
    // esXml.
    htmlDocPtr doc = htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    if (!doc) return r;
    Leer(doc->children, r);
    xmlFreeDoc(doc);
    return r;
}

QString LeidoComoTexto(const QString& texto)
{
    static const QRegularExpression referencia(QStringLiteral("&(?:#([0-9]+)|#[xX]([0-9a-fA-F]+)|([A-Za-z][A-Za-z0-9]*));"));
    QString r;
    qsizetype desde = 0;
    for (auto it = referencia.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        char32_t c = 0;
        // Capping before narrowing to 32 bits keeps 4294967361 from wrapping round to 65 ("A").
        // Digits too long for 64 bits convert to 0.
        if (m.hasCaptured(1)) c = char32_t(qMin<qulonglong>(m.captured(1).toULongLong(), 0x110000));
        else if (m.hasCaptured(2)) c = char32_t(qMin<qulonglong>(m.captured(2).toULongLong(nullptr, 16), 0x110000));
        else {
            const QString n = m.captured(3);
            static const QHash<QString, char32_t> xml{{QStringLiteral("amp"), U'&'}, {QStringLiteral("lt"), U'<'},
                                                      {QStringLiteral("gt"), U'>'}, {QStringLiteral("quot"), U'"'},
                                                      {QStringLiteral("apos"), U'\''}};
            const QByteArray b = n.toLatin1();
            const htmlEntityDesc* e = htmlEntityLookup(reinterpret_cast<const xmlChar*>(b.constData()));
            c = xml.value(n, e ? char32_t(e->value) : 0);
        }
        // Leaves desde alone, so the next copy includes the undecoded reference as written:
        // "a&foo;b&lt;c" becomes "a&foo;b<c".
        if (c == 0 || c > 0x10FFFF) continue;
        r += QStringView(texto).mid(desde, m.capturedStart() - desde);
        r += QString::fromUcs4(&c, 1);
        desde = m.capturedEnd();
    }
    r += QStringView(texto).mid(desde);
    return r;
}

QList<FormaValor> FormasEnPiezas(const QString& valor)
{
    auto texto = [](QStringView v) {
        // The ampersand goes first, or those of the new "&lt;" and "&gt;" would be escaped again.
        return v.toString().replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;"));
    };
    auto cdata = [](QStringView v) { return QStringLiteral("<![CDATA[") + v.toString() + QStringLiteral("]]>"); };
    auto referencias = [](QStringView v, bool hexa) {
        QString r;
        // Goes by code point, not UTF-16 unit, as XML forbids references to surrogate halves:
        // U+1F600 gives "&#128512;".
        for (const char32_t c : v.toUcs4())
            r += QStringLiteral("&#") + (hexa ? QStringLiteral("x") + QString::number(c, 16) : QString::number(c)) + QLatin1Char(';');
        return r;
    };
    const QStringView v(valor);
    // Integer division: for 8 units the halves are 4 and 4, the thirds 2, 2 and 4, the last piece
    // taking the remainder.
    const qsizetype medio = v.size() / 2, tercio = v.size() / 3;
    return {
        {"plain", texto(v)},
        {"character data", cdata(v)},
        {"text then character data", texto(v.first(medio)) + cdata(v.sliced(medio))},
        {"character data then text", cdata(v.first(medio)) + texto(v.sliced(medio))},
        {"decimal references", referencias(v, false)},
        {"hexadecimal references", referencias(v, true)},
        {"split by a comment", texto(v.first(medio)) + QStringLiteral("<!-- x -->") + texto(v.sliced(medio))},
        {"three pieces", texto(v.first(tercio)) + cdata(v.sliced(tercio, tercio)) + referencias(v.sliced(2 * tercio), false)},
    };
}

QString BlancosComoUno(const QString& texto)
{
    // Runs at the ends shrink to one blank but are not trimmed.
    static const QRegularExpression blancos(QStringLiteral("[ \\t\\r\\n\u00a0]+"));
    return QString(texto).replace(blancos, QStringLiteral(" "));
}

} // namespace Soporte
