#pragma once
// Company parameters and the tables loaded with them at start-up.
#include "data/TablasInicio.h"

#include <QString>

namespace RutinasPelvor {

// Fills the company parameters record from the "SI001" rows, the tax
// authority rows "SICD1" and this computer's registry values, then the VAT
// rates, the default conditions, the module periods and the code levels.
void CargaParametrosEmpresa();
// The default sales and purchase payment conditions.
void CargaCondicionesCompra();
// Moves a module period forward by its rule letter and stores it when it
// changed. Dates are day numbers.
void LeerFechasCierre(const QString& modulo, const QString& regla, double& desde, double& hasta);

// The address of the tax authority's QR service (the encoded voucher data
// is appended).
extern QString DireccionQRAfip;

} // namespace RutinasPelvor
