#include "data/Credenciales.h"

#include <QRegularExpression>

namespace Credenciales {

QString Ocultar(const QString& texto)
{
    // cheap test first: the trace passes every statement through here
    if (!texto.contains(QLatin1String("oken"), Qt::CaseInsensitive) &&
        !texto.contains(QLatin1String("ign"), Qt::CaseInsensitive))
        return texto;
    // <token>…</token>, <ns:Sign>…</ns:Sign>, escaped forms included
    static const QRegularExpression marcado(
        QStringLiteral("(<([A-Za-z0-9_.-]+:)?(token|sign|Token|Sign)(\\s[^>]*)?>)[^<]*(</)"));
    static const QRegularExpression escapado(
        QStringLiteral("(&lt;([A-Za-z0-9_.-]+:)?(token|sign|Token|Sign)&gt;).*?(&lt;/)"),
        QRegularExpression::DotMatchesEverythingOption);
    QString s = texto;
    s.replace(marcado, QStringLiteral("\\1****\\5"));
    s.replace(escapado, QStringLiteral("\\1****\\4"));
    return s;
}

} // namespace Credenciales
