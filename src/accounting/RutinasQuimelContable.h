#pragma once
// Reading routines on the accounting side and the funds module: the next
// entry number, entry lookups, names of cost centres and business areas, fund
// accounts and their balances. None of them writes.
#include "accounting/RegistrosAsiento.h"

#include <QString>
#include <memory>

class ClsPlanctas;
class Recordset;
class clsConexion;

namespace RutinasQuimel {

// "YYYYMMDD" as a day number (0 when it is no date), and back.
double DiaDeTexto(const QString& aaaammdd);
QString TextoDeDia(double dia);

// The next entry number of the date under the prefix; empty without an
// accounting link, and when the last number has no following one (all 9).
// The connection read is the management one with the on-line link, else the
// accounting one, unless the caller names it.
QString ProximoAsiento(double fecha, const QString& prefijo, const std::shared_ptr<clsConexion>& conexion = nullptr);
bool ExisteAsiento(double fecha, const QString& asiento, const QString& tablaCabecera);
// Paraguay: the voucher's entry in ASIENTOC; FECHA and ASIENTO hold it.
bool BuscaAsientoComprobante(CabeceraAsiento& cabecera);
qint32 CantidadRegistros(Recordset& rs);
// NOMBRE padded to 30, or empty; sets Encontrado. The connection read is
// the accounting one unless the caller names another.
QString NombreCentroCosto(const QString& codigo, const std::shared_ptr<clsConexion>& con = nullptr);
QString NombreAreaNegocio(const QString& codigo, const std::shared_ptr<clsConexion>& con = nullptr);
// Non-zero when the fund-account query returned rows; the recordset stays open.
qint32 AbrePlanCuentas(Recordset& rs, const QString& cuenta, const QString& clausula);
void ExisteCuentaFondos(const QString& cuenta);
QString LeerNroCuenta(ClsPlanctas& plan, const QString& clave);
QString TextoMovimientoFondos(const QString& fechaSql, const QString& codigo, const QString& casa,
                              const QString& numero, const QString& letra);
bool SaldoCuentaFondos(const QString& fechaSql, const QString& cuenta, double& saldoML, double& saldoME,
                       const QString& tipoCuenta);

} // namespace RutinasQuimel
