#pragma once
// Next receipt numbers of a customer, next free codes within the code
// levels, the printed number of an applied voucher and the hand-over of an
// occasional customer's data to its data form.
#include <QString>
#include <array>
#include <functional>

class ClsCtaclicomp;

namespace RutinasZebrio {

// Branch + 8 digits not yet held by a voucher of the customer with that code,
// looked up through the voucher record given (on the caller's connection;
// the management one when it has none); empty when the numbering engine
// gives no number.
QString ProximoNumeroComprobante(const QString& sucursal, const QString& cliente, const QString& codigo,
                                 ClsCtaclicomp& comprobante);
// Kind "P" supplier, "C" customer, "A" article, any other salesperson. Empty
// (after a box) when the last level under the prefix is full.
QString ProximoCodigo(const QString& tipo, const QString& codigoActual, const QString& prefijo);
QString LeeNroRealAplicado(const QString& cliente, const QString& nroInterno, const QString& codigo,
                           const QString& aplicado, const QString& texto);
// Arguments 3 to 20 of the hand-over are datos[0] to datos[17].
void GuardaClienteOcasional(QString& modo, QString& cliente, std::array<QString, 18>& datos, double& numero);

// The numbering engine the receipt numbers are taken from (key in/out,
// counter); empty when it gives no number.
extern std::function<QString(QString& clave, qint16& contador)> NumeradorRecibos;
// The occasional-customer data form, shown modally on the hand-over entries.
extern std::function<void()> MuestraClienteOcasional;

} // namespace RutinasZebrio
