#pragma once
// Secrets in text that leaves the program or the database: dumps, mail,
// the request columns, the data-access trace and error log, and message
// boxes all go through Ocultar.
//
// Hidden by form: the contents of the elements token, sign, password (and
// passwd, pwd, clave, contraseña, secret), any letter case, with a namespace
// prefix and attributes, plain, CDATA-wrapped, escaped once or twice or with
// numeric character references; form and query fields of those names
// (token=…&sign=…), a multipart field of those names, JSON members, and
// PWD=/Password= of connection strings.
// Hidden by value: every secret the run registered (certificate and
// providers' passwords, the database password), as written and in its
// escaped forms (by hand, and as the dumps' XML writer escapes a text or an
// attribute) and URL-encoded.
#include <QByteArray>
#include <QString>

namespace DocumentoXml {
class Documento;
}

namespace Credenciales {

inline const QString Mascara = QStringLiteral("****");

QString Ocultar(const QString& texto);

// Registers a secret of the run: from now on it is written "****" wherever
// it appears. Values shorter than 4 characters are not registered: hiding
// them would mangle every text without protecting anything.
void RegistrarSecreto(const QString& valor);

// The dump of a loaded document: its bytes as the XML writer writes them,
// hidden in what is written. A registered secret is "****" in every text
// and attribute the parser would read back as it (character references,
// quotes, line ends and blanks as the writer gives them or as the parser
// normalises them), then Ocultar. The document is left as it is.
QByteArray Volcado(const DocumentoXml::Documento& d);

// The dump of a text that is no document (an error page): Ocultar, and a
// registered secret "****" wherever a reader of the text or of its page
// reads it: written with character references (any number of digits) or
// names (XML's and HTML's), with its blanks as other blanks (a line end, a
// tab, a no-break space, a run of them), or split by markup (an element, a
// comment). The dump is linear in the text's length: it is read once, and
// once more where it holds a secret.
QString VolcadoTexto(const QString& texto);

// A text as received, for a mail: the dump of its document when it is one,
// else the text dump.
QString VolcadoDeTexto(const QString& texto);

} // namespace Credenciales
