#include "einvoice/EscritorLineas.h"

#include "data/RutinasGeneralesTexto.h"

#include <cmath>

namespace AFIPWS {

QString TextoNumero(double valor)
{
    if (!std::isfinite(valor) || valor == 0.0) return QStringLiteral("0");
    // decimals that leave 15 significant digits
    const int exponente = int(std::floor(std::log10(std::fabs(valor))));
    const int decimales = std::clamp(14 - exponente, 0, 30);
    QString t = QString::number(valor, 'f', decimales);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    if (t == QLatin1String("-0") || t.isEmpty() || t == QLatin1String("-")) return QStringLiteral("0");
    return t;
}

QString TextoImporte(double valor) { return TextoNumero(RutinasGenerales::RedondeaDecimales(valor, 2)); }

EscritorLineas& EscritorLineas::Linea(int sangria, const QString& texto)
{
    QString l;
    l.reserve(qMax(0, sangria) + texto.size());
    l.fill(QLatin1Char(' '), qMax(0, sangria));
    l.append(texto);
    lineas_ << l;
    return *this;
}

EscritorLineas& EscritorLineas::Hoja(int sangria, const QString& nombre, const QString& valor)
{
    // one allocation: a value may be a whole document (a CDATA section)
    QString l;
    l.reserve(qMax(0, sangria) + 2 * nombre.size() + valor.size() + 5);
    l.fill(QLatin1Char(' '), qMax(0, sangria));
    l.append(QLatin1Char('<')).append(nombre).append(QLatin1Char('>')).append(valor);
    l.append(QLatin1String("</")).append(nombre).append(QLatin1Char('>'));
    lineas_ << l;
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
