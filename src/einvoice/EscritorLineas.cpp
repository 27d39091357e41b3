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
    lineas_ << QString(qMax(0, sangria), QLatin1Char(' ')) + texto;
    return *this;
}

EscritorLineas& EscritorLineas::Hoja(int sangria, const QString& nombre, const QString& valor)
{
    return Linea(sangria, QLatin1Char('<') + nombre + QLatin1Char('>') + valor + QStringLiteral("</") + nombre +
                              QLatin1Char('>'));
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
