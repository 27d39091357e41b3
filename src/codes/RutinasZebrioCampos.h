#pragma once
// Catalogue helpers of the voucher print formats: the voucher-description
// entry and the names of the auxiliary fields of customers, suppliers and
// articles.
#include <QString>
#include <array>

namespace RutinasZebrio {

// "Descripción del Comprobante;A" + field number + width (15, or by
// country for the document types FC, NC, ND, RE, FO, RS and FP).
QString CampoDescripcionComprobante(const QString& numeroCampo, const QString& tipoDocumento);
// Names of the first four auxiliary fields of an entity kind ("C", "P", "A")
// in entries 0 to 3; the other entries empty.
void ListaCamposAuxiliares(const QString& tipo, std::array<QString, 11>& nombres);

} // namespace RutinasZebrio
