#include "einvoice/EscritorLineas.h"

#include "data/RutinasGeneralesTexto.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <cmath>

namespace AFIPWS {

QString TextoNumero(double valor)
{
    if (!std::isfinite(valor) || valor == 0.0) return QStringLiteral("0");
    // 15 significant digits, written without the locale machinery:
    // requests carry thousands of amounts. %g's form already drops the
    // trailing zeros; only magnitudes it writes with an exponent take the
    // fixed form with the decimals that leave 15 digits
    char b[400];
    auto r = std::to_chars(b, b + sizeof b, valor, std::chars_format::general, 15);
    if (r.ec != std::errc()) return QStringLiteral("0");
    if (std::find(b, r.ptr, 'e') != r.ptr) {
        const int exponente = int(std::floor(std::log10(std::fabs(valor))));
        const int decimales = std::clamp(14 - exponente, 0, 30);
        r = std::to_chars(b, b + sizeof b, valor, std::chars_format::fixed, decimales);
        if (r.ec != std::errc()) return QStringLiteral("0");
    }
    const char* inicio = b;
    const char* fin = r.ptr;
    if (std::find(inicio, fin, '.') != fin) {
        while (fin > inicio && fin[-1] == '0') --fin;
        if (fin > inicio && fin[-1] == '.') --fin;
    }
    QString t = QString::fromLatin1(inicio, fin - inicio);
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    if (t == QLatin1String("-0") || t.isEmpty() || t == QLatin1String("-")) return QStringLiteral("0");
    return t;
}

QString TextoImporte(double valor) { return TextoNumero(RutinasGenerales::RedondeaDecimales(valor, 2)); }

namespace {

// Room for n more characters at the end of the text; the caller fills it.
QChar* Espacio(QString& t, qsizetype n)
{
    const qsizetype pos = t.size();
    if (t.capacity() < pos + n) t.reserve(qMax(pos + n, 2 * t.capacity()));
    t.resize(pos + n);
    return t.data() + pos;
}

QChar* Copiar(QChar* p, QStringView v)
{
    std::copy(v.begin(), v.end(), p);
    return p + v.size();
}

QChar* Copiar(QChar* p, char c)
{
    *p = QLatin1Char(c);
    return p + 1;
}

// The entity of a character that needs one, or null.
const char* Entidad(char16_t c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return nullptr;
    }
}

} // namespace

qsizetype EscritorLineas::Largo(QStringView v) const
{
    if (!escapar_) return v.size();
    qsizetype n = v.size();
    for (const QChar c : v)
        if (const char* e = Entidad(c.unicode())) n += qsizetype(std::char_traits<char>::length(e)) - 1;
    return n;
}

qsizetype EscritorLineas::Largo(char c) const
{
    const char* e = escapar_ ? Entidad(char16_t(c)) : nullptr;
    return e ? qsizetype(std::char_traits<char>::length(e)) : 1;
}

QChar* EscritorLineas::Poner(QChar* p, QStringView v) const
{
    if (!escapar_) return Copiar(p, v);
    for (const QChar c : v) {
        if (const char* e = Entidad(c.unicode()))
            while (*e) *p++ = QLatin1Char(*e++);
        else
            *p++ = c;
    }
    return p;
}

QChar* EscritorLineas::Poner(QChar* p, char c) const
{
    const char* e = escapar_ ? Entidad(char16_t(c)) : nullptr;
    if (!e) return Copiar(p, c);
    while (*e) *p++ = QLatin1Char(*e++);
    return p;
}

// The line end before every line but the first, and the indentation; the
// line's own text follows in the same room (resto characters). A line that
// joins the last one gets neither.
QChar* EscritorLineas::Empezar(int sangria, qsizetype resto)
{
    const bool unir = unir_ && cantidad_ > 0;
    unir_ = false;
    const int blancos = unir ? 0 : qMax(0, sangria);
    const bool fin = cantidad_++ > 0 && !unir;
    QChar* p = Espacio(texto_, (fin ? 2 : 0) + blancos + resto);
    if (fin) p = Copiar(Copiar(p, '\r'), '\n');
    std::fill(p, p + blancos, QLatin1Char(' '));
    return p + blancos;
}

EscritorLineas& EscritorLineas::Linea(int sangria, const QString& texto)
{
    Poner(Empezar(sangria, Largo(texto)), texto);
    return *this;
}

EscritorLineas& EscritorLineas::Hoja(int sangria, const QString& nombre, const QString& valor)
{
    const qsizetype n = Largo(nombre), a = Largo('<'), c = Largo('>'), b = Largo('/');
    QChar* p = Empezar(sangria, 2 * n + Largo(valor) + 2 * a + 2 * c + b);
    p = Poner(Poner(Poner(p, '<'), nombre), '>');
    p = Poner(Poner(Poner(Poner(p, valor), '<'), '/'), nombre);
    Poner(p, '>');
    return *this;
}

EscritorLineas& EscritorLineas::Abre(int sangria, const QString& nombre)
{
    Poner(Poner(Poner(Empezar(sangria, Largo(nombre) + Largo('<') + Largo('>')), '<'), nombre), '>');
    return *this;
}

EscritorLineas& EscritorLineas::Cierra(int sangria, const QString& nombre)
{
    Poner(Poner(Poner(Poner(Empezar(sangria, Largo(nombre) + Largo('<') + Largo('/') + Largo('>')), '<'), '/'), nombre),
          '>');
    return *this;
}

EscritorLineas& EscritorLineas::Agregar(const QString& texto)
{
    Poner(Espacio(texto_, Largo(texto)), texto);
    return *this;
}

EscritorLineas& EscritorLineas::Unir()
{
    unir_ = true;
    return *this;
}

QString EscritorLineas::Texto() const { return texto_; }

} // namespace AFIPWS
