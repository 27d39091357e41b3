#pragma once
// The parameter-table and accounting reads the supplier batch and its
// suggested entry need: purchase-condition flag, exchange rate of a date,
// lines of an entry model, and the account / cost-centre / business-area
// checks by the company's cost-centre mode.
#include <QString>

class Recordset;

namespace LecturasLote {

// Character 31 of the purchase condition's row "SI081" + code; "N" when absent or blank.
QString MarcaCondicionCompra(const QString& codigo);
// The buying rate in force on a date ("YYYYMMDD"): the latest "SI371" row not after it; 0 when none.
double Cotizacion(const QString& fecha);
// The lines of an entry model for the branch, or of the zero branch when the
// branch has none, in key order (the header line "00" left out).
void LineasModelo(const QString& modelo, const QString& sucursal, Recordset& rs);
// Account name ("INEXISTENTE" when not found; empty when the mode validates
// nothing); flags "S"/"N" whether the account takes a cost centre / business area.
QString ValidaCuenta(QString& cuenta, QString& generaCentroCosto, QString& generaAreaNegocio, bool& encontrado);
// Cost centre (CCOSTOS) or business area (CCOSTO2): the name, found or not.
QString ValidaCentro(bool areaNegocio, const QString& codigo, bool& encontrado);

} // namespace LecturasLote
