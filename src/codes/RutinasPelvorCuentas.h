#pragma once
// Current-account rules: applications of a head voucher, whether all of a
// voucher's applications are cancelled, the gross-to-net VAT split and the
// fiscal mark of a supplier voucher.
#include <QString>

class Recordset;

namespace RutinasPelvor {

// True when the head has applications; side "P" supplier, else customer.
bool ExisteMovimientoCuenta(const QString& lado, const QString& cuenta, const QString& cabeza,
                            const QString& codigoCabeza);
// True when every application of the voucher (the current row) is
// cancelled, or there is none; a cancelled voucher is never free.
bool CuentaMovimientosVigentes(const QString& lado, const QString& porCodigo, const Recordset& comprobante);
// Splits gross into net and VAT rounded to the decimals; the net takes the
// rounding difference. Brazil and Bolivia leave the outputs alone.
void DesglosaIVA(double tasa, qint16 decimales, double bruto, double& neto, double otro1, double& iva,
                 double otro2 = 0, double otro3 = 0, double otro4 = 0, double otro5 = 0);
// FISCAL of the supplier voucher, trimmed; empty when it does not exist.
QString LeerFiscalComprobanteProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo);

} // namespace RutinasPelvor
