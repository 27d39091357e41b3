#pragma once
// Small routines of printed vouchers: sale-condition marks, the VAT-rate code
// of the electronic-invoice services, check digits, the split of the total
// discount into print fields, and the accumulation of amounts in the tables
// of voucher screens. Print fields are indexed by field number and grow
// when too short; MatrizTexto/MatrizNumeros tables are (column, row),
// TablaTexto tables (row, column).
#include "codes/MatrizTexto.h"
#include "codes/Tabla.h"

#include <QString>
#include <vector>

namespace RutinasZebrio {

void MarcaCondicionVenta(std::vector<QString>& textos);
QString CodigoAlicuotaIva(double porcentaje);
// Rate and untaxed share are fractions; the fifth argument is not consulted.
double AplicaIvaPrecio(const QString& incluyeIva, double precio, double tasa, double parteNoGravada, double numero,
                       const MatrizTexto& tabla);
QString DigitoVerificadorMod10(const QString& texto);
QString DigitoVerificadorGS1(const QString& texto);
bool ExistenListasHeredadas();
void DistribuyeBonificaciones(const QString& moneda, double importe, std::vector<double>& numericos,
                              double porcentaje1, double porcentaje2, double porcentajeEspecial,
                              const QString& bonificacionUnica);
void AjustaImportesPorLetra(const QString& letra, MatrizTexto& textos, MatrizNumeros& numeros);
// Table rows: 0 code, 2 description, 4 value, 5 local amount, 6 foreign amount.
void AcumulaImportesCodigo(TablaTexto& tabla, const QString& codigo, const QString& descripcion, const QString& valor,
                           double importeML, double importeME, bool& agregado);
void AcumulaImportesPosicion(int indice, const QString& monedaImporte, const QString& monedaTotales, double cotizacion,
                             double importe1, double importe2, double importe3, double& primero1, double& primero2,
                             double& primero3, double& segundo1, double& segundo2, double& segundo3,
                             const QString& marca);
void CargaSeleccionGrilla(const QString& tipoParte, const QString& clave, const TablaTexto& almacen, TablaTexto& grilla);
void GuardaSeleccionGrilla(const QString& tipoParte, const QString& clave, TablaTexto& almacen, const TablaTexto& grilla);

} // namespace RutinasZebrio
