#pragma once
// Readers of parameter families that the company-parameter load needs:
// exchange rates by date, currency rates by date, whether stock locations
// exist, and the longest instalment term of a payment plan.
#include <QString>

namespace RutinasPelvor {

// The exchange rate in force on a date ("YYYYMMDD"): the latest rate row
// not after it. Sets Encontrado; a missing selling rate takes the buying one.
void LeerCotizacion(const QString& fecha, double& compra, double& venta, QString& fila);
// The currency's rate in force on a date; the second value is not defaulted.
void LeerValorSI841(const QString& moneda, const QString& fecha, double& primero, double& segundo, QString& fila);

} // namespace RutinasPelvor

namespace RutinasZebrio {

// True when at least one stock location with a code exists.
bool CargaUbicaciones();
// The longest instalment term of a plan, in days; 0 when none.
qint16 MaximoPlazoCuotas(const QString& plan);

} // namespace RutinasZebrio
