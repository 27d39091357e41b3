#pragma once
// What a reader gets back from an XML text, read by libxml2 itself (not by
// the program's document): for a test that a value is nowhere in a file
// whatever form it is written in.
#include <QByteArray>
#include <QStringList>

namespace Soporte {

// Every value the parser reads from the text: each text and character data
// alone, the texts of an element that holds no other joined (comments and
// instructions between them skipped, as a leaf is read), attribute values,
// namespace names, comments and instructions. Empty, with esXml false, when
// the text is no XML.
QStringList ValoresLeidos(const QByteArray& xml, bool* esXml = nullptr);

} // namespace Soporte
