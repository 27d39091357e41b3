#pragma once
// Journal-entry tables in memory (rows = lines; columns: account, name, cost
// centre, name, business area, name, side "D"/"H", local amount, foreign
// amount, concept, marks): their order, the balance check against the
// voucher's totals, the conversion between currencies, and small routines on
// rate grids and currency-tagged tables.
#include "codes/Tabla.h"

#include <QString>

namespace RutinasZebrio {

// Used rows (account not blank) sorted by side, account, cost centre and
// business area (each cut or padded to 12), stable; written from row 0.
void OrdenaRenglonesAsiento(TablaTexto& tabla);
// True when the debits match the totals or the check is off.
bool ControlaBalanceAsiento(const TablaTexto& tabla, double totalML, double totalME);
// Column 5 the amount as entered, column 6 the other currency.
void ConvierteMonedaAsiento(const QString& moneda, double cotizacion, TablaTexto& tabla, double& totalML,
                            double& totalME);
int IndiceMayorImporte(const TablaTexto& grilla);
void CompletaIvaTasas(TablaTexto& grillaML, TablaTexto& grillaME);
// "E" when the amounts are all in foreign currency, else "L".
QString MonedaRenglones(const TablaTexto& tabla);

} // namespace RutinasZebrio
