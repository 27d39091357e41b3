#pragma once
// Voucher numbers as stored (branch + 8-character counter) and as shown per
// country, the tax authority's voucher-type codes, and the branch and letter
// helpers of the numbering.
#include <QString>

namespace RutinasZebrio {

// Display forms of a stored number, by the company's country.
QString FormatoNroComprobante(const QString& numero);
QString FormatoNroComprobanteEspaciado(const QString& numero);
QString FormatoNroComprobanteCorto(const QString& numero);
// Series letters (up to two) and digits of a Uruguayan number; "0" when no digit.
void SeparaSerieNumeroCFE(const QString& numero, QString& serie, QString& digitos);

// The Argentine authority's voucher-type code; empty when none applies.
QString CodigoComprobanteAFIP(const QString& tipoAfip, const QString& clase, const QString& letra,
                              const QString& marcaFiscal, const QString& marcaExtra);
// The same for a voucher code of the system (read from its "SI121" row);
// Argentina only. Reports a missing code or combination.
QString CodigoAfipMovimiento(const QString& codigo, const QString& letra);
// Whether the branch's "SI261" row enables electronic vouchers for the group.
bool SucursalHabilitadaLetra(const QString& sucursal, const QString& grupo);
// The branch suggested for a document type: registry, else the company's.
QString SucursalSugerida(const QString& tipoDocumento, const QString& clase);
// "R" when a delivery-note numbering row uses that letter (not in Uruguay), else "X".
QString LetraRemito();

} // namespace RutinasZebrio
