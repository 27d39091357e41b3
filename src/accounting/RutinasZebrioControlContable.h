#pragma once
// At the edge of the accounting link: the daily control row, the audit
// operations of the exchange-difference generation, and moving a voucher's
// entry to its new data.
#include "accounting/RegistrosAsiento.h"

#include <QString>

namespace RutinasZebrio {

// Two amounts in positions 1-10 and 16-25 of the row "CGUS1" + date.
bool GrabaControlContabilidad(double fecha, double importe1, double importe2);
void GrabaOperacionDiferenciaCambio();
// The header holds the voucher's former key, element 1 its new data.
bool ReenviaAsiento(CabeceraAsiento& cabecera, RenglonesAsiento& renglones);

} // namespace RutinasZebrio
