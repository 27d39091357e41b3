#pragma once
// The on-line posting of one journal entry into the accounting tables, on the
// management connection and inside the caller's transaction.
#include "accounting/RegistrosAsiento.h"

#include <QString>
#include <memory>

class clsConexion;

namespace RutinasQuimel {

// The header's Modo says what to do with the voucher's entry: "I" new, "M"/"U"
// replace its lines, "D" delete, "A" empty, "W" text, "J"/"V"/"B" one line,
// "R" move to new voucher data; any other letter adds the lines to the entry
// named by FECHA and ASIENTO. True when done or nothing to do.
bool GeneraAsientoOnLine(CabeceraAsiento& cabecera, RenglonesAsiento& renglones);

// The masters of the accounting side a posted or imported line requires,
// created with the default values on the connection given.
struct Cuenta {
    bool existe = false;
    QString genCCosto, genANegoc;
};
bool ExisteFila(const QString& sql, const std::shared_ptr<clsConexion>& con);
Cuenta LeeCuenta(const QString& cuenta, const std::shared_ptr<clsConexion>& con);
bool GrabaCuenta(const QString& cuenta, bool conCCosto, bool conANegoc, const std::shared_ptr<clsConexion>& con);
// CCOSTOS or CCOSTO2.
bool GrabaCodigoContable(const QString& tabla, const QString& codigo, const std::shared_ptr<clsConexion>& con);
bool ExisteCodigoComprobante(const QString& codigo, const std::shared_ptr<clsConexion>& con);
// From the voucher-code row (or the values code); false when neither exists.
bool GrabaCodigoComprobante(const QString& codigo, const std::shared_ptr<clsConexion>& con, bool avisa);

} // namespace RutinasQuimel
