#pragma once
// Duplicate controls of voucher numbers (supplier and customer vouchers,
// payment orders, retention certificates, delivery notes), optionally
// narrowed by the authorisation code, and the table of the tax authority's
// rejection motives.
#include <QString>
#include <array>

namespace RutinasZebrio {

// True when the number is already used for the party, letter and kind;
// False without reading anything for a kind outside the known lists.
// `entero` and `texto` are accepted and not consulted.
bool ControlaNroRealDuplicado(const QString& parte, const QString& numero, const QString& tipo, int entero,
                              const QString& letra, const QString& texto, const QString& autorizacion,
                              bool mostrar);
// The same for a supplier voucher being edited: its own rows do not count.
bool ControlaComprobanteDuplicado(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                                  const QString& numero, const QString& tipo, const QString& letra,
                                  const QString& texto, const QString& autorizacion, bool mostrar);
// Entries 0 to 20; 1 to 13 hold the motives.
void CargaMensajesRechazoCAE(std::array<QString, 21>& tabla);

// The same number written with the other branch width (Argentina only).
QString NumeroAlternativo(const QString& numero);

} // namespace RutinasZebrio
