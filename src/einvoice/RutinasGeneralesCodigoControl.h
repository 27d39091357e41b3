#pragma once
// The fiscal verification code printed on invoices: the Bolivian control
// code (Verhoeff digits, RC4 under the dosage key, a base-64 number) and,
// for Argentina, the digits of the authority's voucher barcode. The small
// routines are pure: character codes are Windows-1252 bytes throughout.
#include <QString>

namespace RutinasGenerales {

// Builds the three Verhoeff tables once; later calls do nothing.
void TablasVerhoeff();
// The Verhoeff check digit of a digit text (a non-digit reads as 0).
QString DigitoVerhoeff(const QString& digitos);

// RC4 of the message under the key, each byte as two uppercase hexadecimal
// digits: joined by "-" / one after the other. An empty key gives an empty
// text (the cipher needs at least one key byte).
QString CifradoRC4(const QString& mensaje, const QString& clave);
QString CifradoRC4Hex(const QString& mensaje, const QString& clave);

// n in base 64 with the digits 0-9, A-Z, a-z, "+", "/"; 0 is "0".
// A negative number is taken as 0.
QString Base64Numero(qint64 numero);

// Sums of the character codes; kept in 32 bits (the original's 16 were
// enough only for the texts the control code sums).
qint32 SumaCodigosAscii(const QString& texto);
// The codes at positions inicio, inicio + 5, ... (counted from 1; a start
// below 1 is taken as 1).
qint32 SumaParcialAscii(const QString& texto, const QString& inicio);

// The Bolivian control code ("6A-DC-53-05-14"); empty without a dosage key
// (ParametrosEmpresa.ClaveCodigoControl). fecha is "yyyymmdd"; currencies
// are "L" (local) or "E" (foreign).
QString CodigoControl(const QString& autorizacion, const QString& numero, const QString& cuit, const QString& fecha,
                      double importe, double cotizacion, const QString& monedaComprobante,
                      const QString& monedaCodigo);

// The code a printed voucher carries by country: Bolivian control code for
// invoices, the Argentine barcode digits (42 with an 11-digit tax ID) for
// invoices and delivery notes; empty when none applies. fecha and
// vencimiento are day numbers.
QString CodigoControlComprobante(const QString& codigo, const QString& letra, const QString& numero, double fecha,
                                 const QString& cuit, double importe, double cotizacion,
                                 const QString& monedaComprobante, const QString& monedaCodigo,
                                 const QString& autorizacion, double vencimiento);

} // namespace RutinasGenerales
