#include "data/Credenciales.h"

#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <utility>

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
    // forms Ocultar knows (a line end or a tab as a reference)
    return Ocultar(QString::fromUtf8(d.SerializadoSin(valores, Mascara))).toUtf8();
}

QString VolcadoTexto(const QString& texto)
{
    const QString s = Ocultar(texto);
    if (!s.contains(QLatin1Char('&'))) return s;
    QStringList valores;
    {
        QMutexLocker l(&Cerrojo());
        valores = Valores();
    }
    // the text as a reader of its references takes it: each character read
    // with where it starts in the text (the end last)
    static const QRegularExpression referencia(QStringLiteral("&(?:#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6})|(amp|lt|gt|quot|apos));"));
    QString leido;
    QList<qsizetype> inicio;
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] == QLatin1Char('&')) {
            const QRegularExpressionMatch m = referencia.match(s, i, QRegularExpression::NormalMatch,
                                                               QRegularExpression::AnchorAtOffsetMatchOption);
            char32_t c = 0;
            if (m.hasMatch()) {
                if (m.hasCaptured(1)) c = m.captured(1).toUInt();
                else if (m.hasCaptured(2)) c = m.captured(2).toUInt(nullptr, 16);
                else c = QStringLiteral("&<>\"'").at(QStringList{QStringLiteral("amp"), QStringLiteral("lt"), QStringLiteral("gt"),
                                                               QStringLiteral("quot"), QStringLiteral("apos")}
                                                               .indexOf(m.captured(3)))
                             .unicode();
            }
            if (c != 0 && c <= 0x10FFFF) {
                for (const QChar u : QString::fromUcs4(&c, 1)) {
                    leido += u;
                    inicio << i;
                }
                i += m.capturedLength();
                continue;
            }
        }
        leido += s[i];
        inicio << i++;
    }
    inicio << s.size();
    // the spans of the text a value is read from, hidden right to left
    QList<std::pair<qsizetype, qsizetype>> tramos;
    for (const QString& v : valores)
        for (qsizetype j = leido.indexOf(v); j >= 0; j = leido.indexOf(v, j + 1)) tramos.append({inicio[j], inicio[j + v.size()]});
    if (tramos.isEmpty()) return s;
    std::sort(tramos.begin(), tramos.end());
    QList<std::pair<qsizetype, qsizetype>> unidos;
    for (const auto& t : tramos)
        if (!unidos.isEmpty() && t.first <= unidos.last().second) unidos.last().second = std::max(unidos.last().second, t.second);
        else unidos.append(t);
    QString r = s;
    for (auto t = unidos.crbegin(); t != unidos.crend(); ++t) r.replace(t->first, t->second - t->first, Mascara);
    return r;
}

QString Ocultar(const QString& texto)
{
    QString s = texto;
    {
        QMutexLocker l(&Cerrojo());
        for (const QString& v : Registrados())
            if (s.contains(v)) s.replace(v, Mascara);
    }
    // cheap test first: the trace passes every statement through here
    static const QRegularExpression indicio(QStringLiteral("oken|ign|ass|pwd|clave|contrase|secret"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!s.contains(indicio)) return s;

    constexpr auto opciones = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
                              QRegularExpression::UseUnicodePropertiesOption;
    // an element (prefix and attributes allowed), its content plain or
    // CDATA-wrapped, up to the next closing tag; the same markup escaped
    static const QRegularExpression elemento(
        QStringLiteral("(") + kMenor + QStringLiteral("(?:[\\w.-]+:)?(?:") + kNombres + QStringLiteral(")(?:\\s(?:(?!") +
            kMayor + QStringLiteral(").)*?)?(?<!/)") + kMayor + QStringLiteral(")(?:") + kMenor +
            QStringLiteral("!\\[CDATA\\[.*?\\]\\]") + kMayor + QStringLiteral("|.*?)(") + kMenor + QStringLiteral("/)"),
        opciones);
    // a multipart field: its headers, an empty line, the value's line
    static const QRegularExpression multiparte(
        QStringLiteral("(Content-Disposition:[^\\r\\n]*\\bname=\"?(?:") + kNombres +
            QStringLiteral(")\"?(?:;[^\\r\\n]*)?\\r?\\n(?:[^\\r\\n]+\\r?\\n)*\\r?\\n)[^\\r\\n]*"),
        opciones);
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
    s.replace(elemento, QStringLiteral("\\1****\\2"));
    s.replace(multiparte, QStringLiteral("\\1****"));
    s.replace(json, QStringLiteral("\\1****\\2"));
    s.replace(cadena, QStringLiteral("\\1\\2****"));
    s.replace(campo, QStringLiteral("\\1****"));
    return s;
}

} // namespace Credenciales
