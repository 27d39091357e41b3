#pragma once
// Price and amount routines of voucher lines: a price with or without its
// taxes by country and tax code, discounts, the coefficient that undoes a
// percentage, the decimals of quantity input controls.
#include "codes/MatrizTexto.h"

#include <QString>
#include <functional>

namespace Plataforma {
class ControlNumerico;
}

namespace RutinasZebrio {

// Rates are fractions (0.21 for 21 %).
double ConvierteIvaIncluido(const QString& incluyeIva, double precio, const QString& impuestoFijo,
                            double importeFijo, double tasa1, double tasa2, double tasa3, const QString& tipoTasa3);
double AplicaDescuento(double precio, double descuento);
double Multiplica(double a, double b);
// Percentages below 100 only: 100 or more (or NaN) gives 0 after a box.
double CalculaCoeficienteInverso(double porcentaje);
// Kind "B" caps at the package decimals, any other at the quantity decimals;
// a negative request takes the company's value.
void FijaDecimalesControl(Plataforma::ControlNumerico& control, int decimales, const QString& tipo);
// Element (2, 2) of a tax table filled as ValidaImpuesto fills it.
void FijaSegundaTasaImpuesto(double porcentaje, MatrizNumeros& tasas);
// The supplier-article relation, read through the supplier records.
bool ExisteArticuloProveedor(const QString& articulo, const QString& proveedor);

} // namespace RutinasZebrio
