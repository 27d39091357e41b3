#pragma once
// Authorisations of printed vouchers (the company's "SI271" rows: CAI,
// timbrado, authorisation, CAE range), the Uruguayan range legend, and the
// authorisations of each supplier's printed vouchers (PROVCAIS).
// Dates are whole day numbers; print fields grow when too short.
#include "codes/Tabla.h"

#include <QString>
#include <vector>

namespace RutinasGenerales {
bool ControlaAutorizacionVigente(const QString& tipo, const QString& sucursal, const QString& letra, double fecha);
}

namespace RutinasZebrio {

bool ControlaAutorizacionComprobante(const QString& tipo, const QString& numero, const QString& letra,
                                     const QString& fiscal, double fecha, QString& autorizacion, double& vencimiento,
                                     double& inicio, bool mostrar);
bool BuscaTimbrado(const QString& tipo, const QString& numero, const QString& letra, const QString& texto, double fecha,
                   QString& timbrado, double& fecha1, double& fecha2, bool mostrar);
void ControlaRangoCFE(const QString& numero, const QString& tipo, const QString& letra, const QString& cae,
                      double vencimientoCae, std::vector<QString>& textos);
int CantidadCAIsProveedor(const QString& proveedor);
// Grid columns: 0 TIPOCOMP, 1 LETRA, 2 SUCURSAL, 3 CAI, 4 VTOCAI "dd/mm/yyyy".
bool CargaCAIsProveedor(const QString& proveedor, TablaTexto& grilla);
void BuscaCAIProveedor(const QString& proveedor, const QString& tipo, const QString& letra, const QString& fiscal,
                       const QString& sucursal, double fecha, QString& cai, double& vencimiento);
bool GrabaCAIsProveedor(const QString& proveedor, const TablaTexto& grilla);

} // namespace RutinasZebrio
