/*
 * Maps 1-based text positions onto Qt's 0-based calls, reads numbers out of text, and converts
 * dates to day counts and back. A start position below 1 counts as 1, and one past the end finds
 * nothing. Both date directions measure from the one origin, with the time of day as a fraction,
 * so a whole number is midnight. The only state kept is constants built on first use.
 */
#include "data/Vb.h"

#include <QRegularExpression>
#include <cmath>

namespace Vb {

QString Mid(const QString& s, int inicio, int largo)
{
    if (inicio < 1) inicio = 1;
    if (inicio > s.size()) return {};
    // A negative length, the default, means the rest of the text; Mid("abcdef", 3, 2) gives "cd".
    if (largo < 0) return s.mid(inicio - 1);
    return s.mid(inicio - 1, largo);
}

QString Left(const QString& s, int n) { return n <= 0 ? QString() : s.left(n); }
QString Right(const QString& s, int n) { return n <= 0 ? QString() : s.right(n); }

int InStr(const QString& s, const QString& buscado) { return InStr(1, s, buscado); }

int InStr(int inicio, const QString& s, const QString& buscado)
{
    if (inicio < 1) inicio = 1;
    if (inicio > s.size() + 1) return 0;
    // Empty search text is found where the search starts, even one past the last character.
    if (buscado.isEmpty()) return inicio;
    qsizetype p = s.indexOf(buscado, inicio - 1);
    return p < 0 ? 0 : static_cast<int>(p) + 1;
}

int InStrRev(const QString& s, const QString& buscado)
{
    qsizetype p = s.lastIndexOf(buscado);
    return p < 0 ? 0 : static_cast<int>(p) + 1;
}

QString LTrim(const QString& s)
{
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
    return s.mid(i);
}

QString RTrim(const QString& s)
{
    int i = s.size();
    while (i > 0 && s[i - 1] == QLatin1Char(' ')) --i;
    return s.left(i);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

QString Space(int n) { return n <= 0 ? QString() : QString(n, QLatin1Char(' ')); }
QString String(int n, QChar c) { return n <= 0 ? QString() : QString(n, c); }

int EnteroAcotado(double valor, int siNo)
{
    // Rounding comes before the range test, so 2147483647.4 still fits; under the default rounding
    // mode halves go to the even number, 2.5 to 2.
    const double v = std::nearbyint(valor);
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return siNo;
    return static_cast<int>(v);
}

double Val(const QString& s)
{
    // Val skips blanks anywhere and stops at the first character that cannot continue a number.
    QString t;
    for (QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) t += c;
    // Only a point is a decimal mark here: "1 234,5" loses its blank and stops at the comma,
    // giving 1234.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    auto m = re.match(t);
    if (!m.hasMatch()) return 0.0;
    return m.captured(0).toDouble();
}

bool IsNumeric(const QString& s)
{
    // A comma passes too, so "1,5" is numeric although Val reads it as 1.
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+[.,]?\\d*|[.,]\\d+)([eE][+-]?\\d+)?\\s*$"));
    return re.match(s).hasMatch();
}

QString Fijo(const QString& s, int n)
{
    if (s.size() >= n) return s.left(n);
    return s + QString(n - s.size(), QLatin1Char(' '));
}

// A function-local origin, so callers in other files' static initialisers get it built.
static const QDate& Origen()
{
    static const QDate origen(1899, 12, 30);
    return origen;
}

double FechaOle(const QDate& d) { return d.isValid() ? static_cast<double>(Origen().daysTo(d)) : 0.0; }

double FechaOle(const QDateTime& dt)
{
    if (!dt.isValid()) return 0.0;
    double dias = static_cast<double>(Origen().daysTo(dt.date()));
    double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return dias + frac;
}

QDate DesdeOle(double dias) { return Origen().addDays(static_cast<qint64>(std::floor(dias))); }

QDateTime DesdeOleHora(double dias)
{
    double ent = std::floor(dias);
    QDate d = Origen().addDays(static_cast<qint64>(ent));
    int ms = static_cast<int>(std::llround((dias - ent) * 86400000.0));
    // Rounding can fill the day: a fraction of 0.999999999 becomes 86400000 ms, which QTime cannot
    // hold, so it carries to the next midnight.
    if (ms >= 86400000) { d = d.addDays(1); ms -= 86400000; }
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms));
}

double Hoy() { return FechaOle(QDate::currentDate()); }
double Ahora() { return FechaOle(QDateTime::currentDateTime()); }

} // namespace Vb
