/*
 * Rounds on the absolute value and puts the sign back afterwards, so negative figures mirror
 * positive ones.
 */
#include "rules/RutinasZebrioRedondeo.h"

#include "data/Types.h"

#include <cmath>

namespace RutinasZebrio {

namespace {
double Signo(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }
} // namespace

double RedondeaA(double valor, int decimales)
{
    const double f = std::pow(10.0, decimales);
    // The small extra lifts halves that binary arithmetic leaves just short: 1.005 * 100 is
    // 100.49999999999999, yet the result is 1.01.
    return Signo(valor) * std::trunc(std::fabs(valor) * f + 0.5 + 0.00000025) / f;
}

double RedondeaCostoML(double valor) { return RedondeaA(valor, Types::ParametrosEmpresa.DecimalesCostoML); }
double RedondeaCostoME(double valor) { return RedondeaA(valor, Types::ParametrosEmpresa.DecimalesCostoME); }
double RedondeaCantidad(double valor) { return RedondeaA(valor, Types::ParametrosEmpresa.DecimalesCantidad); }
double RedondeaBultos(double valor) { return RedondeaA(valor, Types::ParametrosEmpresa.DecimalesBultos); }

double RedondeaMultiplo(double valor, double paso, const QString& sentido)
{
    if (paso == 0) return valor;
    // Adding just under 1 keeps exact multiples: with step 5, 10.2 goes to 15 and 10 stays 10.
    if (sentido == QLatin1String("+"))
        return Signo(valor) * std::trunc(std::fabs(valor) / paso + 0.9999999) * paso;
    return Signo(valor) * std::trunc(std::fabs(valor) / paso) * paso;
}

} // namespace RutinasZebrio
