#include "einvoice/EscritorLineas.h"

#include "data/RutinasGeneralesTexto.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace AFIPWS {

QString TextoNumero(double valor)
{
    if (!std::isfinite(valor) || valor == 0.0) return QStringLiteral("0");
    // decimals that leave 15 significant digits; written without the
    // locale machinery: requests carry thousands of amounts
    const int exponente = int(std::floor(std::log10(std::fabs(valor))));
    const int decimales = std::clamp(14 - exponente, 0, 30);
    char b[400];
    const auto r = std::to_chars(b, b + sizeof b, valor, std::chars_format::fixed, decimales);
    if (r.ec != std::errc()) return QStringLiteral("0");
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

void EscritorLineas::Empezar(int sangria)
{
    if (cantidad_++ > 0) texto_.append(QLatin1String("\r\n"));
    static const QString blancos(64, QLatin1Char(' '));
    for (int n = qMax(0, sangria); n > 0; n -= 64) texto_.append(QStringView(blancos).left(qMin(n, 64)));
}

EscritorLineas& EscritorLineas::Linea(int sangria, const QString& texto)
{
    Empezar(sangria);
    texto_.append(texto);
    return *this;
}

EscritorLineas& EscritorLineas::Hoja(int sangria, const QString& nombre, const QString& valor)
{
    Empezar(sangria);
    texto_.append(QLatin1Char('<')).append(nombre).append(QLatin1Char('>')).append(valor).append(QLatin1String("</"))
        .append(nombre).append(QLatin1Char('>'));
    return *this;
}

EscritorLineas& EscritorLineas::Abre(int sangria, const QString& nombre)
{
    Empezar(sangria);
    texto_.append(QLatin1Char('<')).append(nombre).append(QLatin1Char('>'));
    return *this;
}

EscritorLineas& EscritorLineas::Cierra(int sangria, const QString& nombre)
{
    Empezar(sangria);
    texto_.append(QLatin1String("</")).append(nombre).append(QLatin1Char('>'));
    return *this;
}

QString EscritorLineas::Texto() const { return texto_; }

} // namespace AFIPWS
