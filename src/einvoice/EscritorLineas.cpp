#include "einvoice/EscritorLineas.h"

#include "data/RutinasGeneralesTexto.h"

#include <algorithm>
#include <charconv>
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
QChar* Agregar(QString& t, qsizetype n)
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

} // namespace

// The line end before every line but the first, and the indentation; the
// line's own text follows in the same room (resto characters).
QChar* EscritorLineas::Empezar(int sangria, qsizetype resto)
{
    const int blancos = qMax(0, sangria);
    const bool fin = cantidad_++ > 0;
    QChar* p = Agregar(texto_, (fin ? 2 : 0) + blancos + resto);
    if (fin) p = Copiar(Copiar(p, '\r'), '\n');
    std::fill(p, p + blancos, QLatin1Char(' '));
    return p + blancos;
}

EscritorLineas& EscritorLineas::Linea(int sangria, const QString& texto)
{
    Copiar(Empezar(sangria, texto.size()), texto);
    return *this;
}

EscritorLineas& EscritorLineas::Hoja(int sangria, const QString& nombre, const QString& valor)
{
    QChar* p = Empezar(sangria, 2 * nombre.size() + valor.size() + 5);
    p = Copiar(Copiar(Copiar(p, '<'), nombre), '>');
    p = Copiar(Copiar(Copiar(Copiar(p, valor), '<'), '/'), nombre);
    Copiar(p, '>');
    return *this;
}

EscritorLineas& EscritorLineas::Abre(int sangria, const QString& nombre)
{
    Copiar(Copiar(Copiar(Empezar(sangria, nombre.size() + 2), '<'), nombre), '>');
    return *this;
}

EscritorLineas& EscritorLineas::Cierra(int sangria, const QString& nombre)
{
    Copiar(Copiar(Copiar(Copiar(Empezar(sangria, nombre.size() + 3), '<'), '/'), nombre), '>');
    return *this;
}

QString EscritorLineas::Texto() const { return texto_; }

} // namespace AFIPWS
