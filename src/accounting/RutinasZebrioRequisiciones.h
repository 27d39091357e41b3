#pragma once
// The requisition line behind a purchase-order line: its imputation, sector,
// buyer and approvers, brought into a purchase item's data.
#include <QString>
#include <vector>

namespace RutinasZebrio {

// Item data of a purchase line; the lookups write the entries 29..56 and the
// extra description from 57 on (the array grows to hold it).
using DatosItemCompra = std::vector<QString>;

void LeeImputacionRequisicion(DatosItemCompra& datos, const QString& proveedor, const QString& numero,
                              const QString& item, const QString& cuenta, const QString& ccosto,
                              const QString& anegoc);
void LeeAprobadoresRequisicion(DatosItemCompra& datos, const QString& proveedor, const QString& numero,
                               const QString& item);
void LeeImputacionItemRequisicion(QString& cuenta, QString& ccosto, QString& anegoc, const QString& departamento,
                                  const QString& numero, const QString& item);

} // namespace RutinasZebrio
