#pragma once
// Rounding of quantities, packages and unit costs to the decimals the company
// set for each kind of figure, and rounding of a price to a multiple of a step.
#include <QString>

namespace RutinasZebrio {

// sign(x) * trunc(|x| * 10^d + 0.5 + 0.00000025) / 10^d
double RedondeaA(double valor, int decimales);
double RedondeaCostoML(double valor);
double RedondeaCostoME(double valor);
double RedondeaCantidad(double valor);
double RedondeaBultos(double valor);
// "+" up to the next multiple (a multiple give or take noise stays), any
// other direction down to the multiple below; both away from/toward zero.
double RedondeaMultiplo(double valor, double paso, const QString& sentido);

} // namespace RutinasZebrio
