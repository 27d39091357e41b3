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

EscritorLineas& EscritorLineas::Linea(int sangria, const QString& texto)
{
    lineas_ << QString(qMax(0, sangria), QLatin1Char(' ')) + texto;
    return *this;
}

EscritorLineas& EscritorLineas::Hoja(int sangria, const QString& nombre, const QString& valor)
{
    // one allocation a line
    QString l;
    l.reserve(qMax(0, sangria) + 2 * nombre.size() + valor.size() + 5);
    l.fill(QLatin1Char(' '), qMax(0, sangria));
    l.append(QLatin1Char('<')).append(nombre).append(QLatin1Char('>')).append(valor).append(QLatin1String("</"))
        .append(nombre).append(QLatin1Char('>'));
    lineas_ << std::move(l);
    return *this;
}

EscritorLineas& EscritorLineas::Abre(int sangria, const QString& nombre)
{
    return Linea(sangria, QLatin1Char('<') + nombre + QLatin1Char('>'));
}

EscritorLineas& EscritorLineas::Cierra(int sangria, const QString& nombre)
{
    return Linea(sangria, QStringLiteral("</") + nombre + QLatin1Char('>'));
}

QString EscritorLineas::Texto() const { return lineas_.join(QStringLiteral("\r\n")); }

} // namespace AFIPWS
