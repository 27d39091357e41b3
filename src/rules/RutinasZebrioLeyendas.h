#pragma once
// Fiscal legends of printed vouchers, the rounding of Paraguayan voucher
// totals and the conversion of condition codes between two code sets.
// Print fields are indexed by field number; they grow when too short.
#include <QString>
#include <vector>

namespace RutinasZebrio {

void LeyendaRechazoCAE(const QString& codigoObservacion, const QString& tipo, std::vector<QString>& textos);
void LeyendaRegimenSostenimiento(const QString& letra, const QString& codigoIvaComprador, const QString& tipo,
                                 std::vector<QString>& textos);
// The rounding is the remainder of the total by the step.
void RedondeaTotalComprobante(const QString& monedaComprobante, const QString& monedaEmision,
                              const QString& tipoComprobante, const QString& codigoImpuesto, const QString& letra,
                              double total, double& totalRedondeado, double& redondeo);
QString ConvierteCodigoCondicion(const QString& sentido, const QString& codigo);

} // namespace RutinasZebrio
