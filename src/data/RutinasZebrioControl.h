#pragma once
// The emission control log (table CONTROL): one row per voucher or run of
// vouchers issued, with who, when, where and for whom.
#include <QString>

namespace RutinasZebrio {

// Adds a row; its identifier as 8 digits, or empty when the log is off or
// the row could not be written (or identified).
QString GrabaControl(const QString& codigo, const QString& descripcion, const QString& opcion, double fechaEmision,
                     const QString& clase, const QString& letra, const QString& numero, const QString& tipoCuenta,
                     const QString& cuenta, const QString& razonSocial, double totalML, double totalME);
// Sets the final number and the last number of the run on the row.
bool ActualizaControl(const QString& identificador, const QString& numero, const QString& ultimoNumero);
// Deletes the row.
bool EliminaControl(const QString& identificador);

} // namespace RutinasZebrio
