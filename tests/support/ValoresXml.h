#pragma once
// What a reader gets back from an XML text, read by libxml2 itself (not by
// the program's document): for a test that a value is nowhere in a file
// whatever form it is written in.
#include <QByteArray>
#include <QList>
#include <QStringList>

namespace Soporte {

// Every value the parser reads from the text: each text and character data
// alone, the value of every element (the texts of all below it joined:
// comments, instructions and child elements between them skipped),
// attribute values, namespace names, comments and instructions. Empty, with
// esXml false, when the text is no XML.
QStringList ValoresLeidos(const QByteArray& xml, bool* esXml = nullptr);

// The same values as an HTML page's parser (libxml2's) reads them.
QStringList ValoresLeidosHtml(const QByteArray& html);

// A text as one who reads its references takes it: decimal and hexadecimal
// ones with any number of digits, XML's and HTML's names.
QString LeidoComoTexto(const QString& texto);

// The text with every run of blanks (blank, tab, line end, no-break space)
// as one blank, as a page shows it.
QString BlancosComoUno(const QString& texto);

// One way a peer may write an element's value.
struct FormaValor {
    const char* nombre;
    QString escrito;   // the element's content
};
// The forms of a value that a parser reads back as the value itself: plain
// (escaped), as character data, split between text and character data
// either way, with decimal and hexadecimal character references, split by a
// comment, and in three pieces (text, character data, references). The
// value may hold markup characters ("<", "&"): a text piece is escaped.
QList<FormaValor> FormasEnPiezas(const QString& valor);

} // namespace Soporte
