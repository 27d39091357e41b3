#pragma once
// Tribute lines of the authorisation request and fixed-width numbers.
#include "codes/Tabla.h"

#include <QString>

class ClsCtacliWSFE;

namespace RutinasZebrio {

// Fills tribute line r of the record from row r of the voucher's perception
// grid (as the voucher rules load it: 0 jurisdiction, 4 rate, 5 local
// amount, 6 foreign amount); columnaImporte is 5
// (local currency) or 6 (foreign currency). Rows beyond the record's 51
// lines are not taken.
void CargaTributosWSFE(ClsCtacliWSFE& registro, const TablaTexto& grilla, qint16 columnaImporte);

QString FormatoNumeroFijo(double valor, qint16 enteros, qint16 decimales, const QString& separador);

} // namespace RutinasZebrio
