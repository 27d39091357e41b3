#pragma once
// Accounting imputations of supplier vouchers (table CTAPROASTO): the
// suggested lines from the entry model of the voucher code and the
// supplier's accounts, the rounding fix, saving, deleting and reading the
// rows, the account / cost-centre pairing checks and two voucher lookups.
#include "codes/Tabla.h"
#include "data/FormatoMascara.h"

#include <QString>
#include <QStringList>
#include <map>

class ClsProveedo;

namespace RutinasZebrio {

inline constexpr int UltimaFilaImputaciones = 300;
inline constexpr int UltimaColumnaImputaciones = 11;

// Entry-model lines (FUNCION texts) by model and branch, read once by a caller
// that suggests many entries in one run.
using LineasModelos = std::map<QString, QStringList>;

// Amount table: columns 0..100 (rows of the Tabla) x currency 0 local, 1 foreign.
void SugiereAsientoProveedor(const QString& modelo, const QString& sucursal, const QString& signo,
                             const QString& cuentaComprobante, TablaTexto& tabla, TablaImportes& importes,
                             const TablaTexto& jurisdicciones, bool omiteCeros, const QString& moneda,
                             ClsProveedo& proveedor, LineasModelos* modelos = nullptr);
void AjustaRedondeoAsiento(TablaTexto& tabla);
bool GrabaImputacionesProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                                const TablaTexto& tabla);
bool EliminaImputacionesProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo);
void CargaAsientoProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                           TablaTexto& tabla);
void LeeAsientoProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                         TablaTexto& tabla);
bool ControlaCentroCostoCuenta(const QString& cuenta, const QString& centroCosto);
bool ControlaAreaNegocioCuenta(const QString& cuenta, const QString& areaNegocio);
QString LeeNroRealComprobante(const QString& lado, const QString& parte, const QString& nroInterno,
                              const QString& codigo);
void LeeCabezaComprobante(const QString& lado, const QString& parte, const QString& nroInterno,
                          const QString& codigo, QString& cabeza, QString& codigoCabeza);

} // namespace RutinasZebrio
