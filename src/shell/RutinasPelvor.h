#pragma once
// Company parameters and the tables loaded with them at start-up.

namespace RutinasPelvor {

// Fills the company parameters record, the VAT rates, the code levels and
// today's exchange rate.
void CargaParametrosEmpresa();
// Loads the voucher-type table.
void CargaTablaComprobantes();

} // namespace RutinasPelvor
