#pragma once
// Texts for barcode fonts, the Base64 coder, and the tax authority's
// voucher barcode with its check digit.
#include <QByteArray>
#include <QString>
#include <functional>

namespace EncriptaBarras {

QString CodificarBarras(const QString& digitos);
QString CodificarInterleaved(const QString& digitos);
QString CodificarInterleavedSinDV(QString& digitos);
QString CodificarInterleavedDV(QString& digitos);
QString CodificarBraskove(const QString& digitos);
QString Base64Encode(const QByteArray& bytes);
// False with error 1 ("Bad Base64 string.") or 2 (an invalid character);
// the source of both is "Base64Decode".
bool Base64Decode(const QString& texto, QByteArray& bytes, qint32& numeroError, QString& descripcion);
int CodigoCaracter(const QString& caracter);
QString CodificarKarf(QString& texto);

// The mod-10 digit of the authority's barcode (3 for odd positions, 1 for
// even; a character that is not a digit counts as 0).
int DigitoVerificadorAfip(const QString& digitos);
// The digits followed by their check digit.
QString ConDigitoVerificadorAfip(const QString& digitos);
// The digits of the authority's voucher barcode: the issuer's tax ID, the
// voucher type (3 digits), the point of sale (5), the CAI or CAE (14) and
// its due date as yyyymmdd, then the check digit. Longer parts keep their
// last digits.
QString DigitosBarrasAfip(const QString& cuit, const QString& tipo, const QString& puntoVenta, const QString& cai,
                          const QString& vencimiento);

} // namespace EncriptaBarras

namespace RutinasGenerales {

QString CodigoBarrasAfip(const QString& codigo, const QString& letra, const QString& sucursal, const QString& cai,
                         const QString& vencimiento, const QString& fiscal);
QString DigitoBarrasAfip(const QString& letraRemito, const QString& numero, const QString& cai, double vencimiento);

} // namespace RutinasGenerales
