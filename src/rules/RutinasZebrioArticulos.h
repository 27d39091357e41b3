#pragma once
// Article rules of voucher lines: size curves and the size lines of a printed
// line, a party's own code and description of an article, whether an article
// may be used in a kind of voucher, the last-sale dates stamped at saving,
// the requisition data of a purchase line and the page carry-over caption.
#include "codes/MatrizTexto.h"

#include <QString>
#include <vector>

class ClsArticulo;

namespace RutinasZebrio {

// Entries 1 to 50 get the size names (60 characters) of each curve.
void CargaTalles(int usaTalles, int& cantidad, std::vector<QString>& talles);
// Position of the curve's size names in the list; -1 when absent, 0 without sizes.
int IndiceTalle(int usaTalles, const std::vector<QString>& talles, const QString& curva);
// Print entries 16 (curve), 17 (size names) and 18 (quantities of the line,
// sizes 0 to 14 by line).
void DescripcionTalleArticulo(ClsArticulo& articulo, std::vector<QString>& renglon, const Matriz<float>& cantidades,
                              int linea);
void DescripcionArticuloTercero(const QString& articulo, const QString& tipo, const QString& tercero, QString& codigo,
                                QString& descripcion);
// Print entries 38 (code) and 39 onward (description lines).
void DescripcionArticuloRenglon(std::vector<QString>& renglon, ClsArticulo& articulo, const QString& tipo,
                                const QString& tercero);

bool ControlaArticuloHabilitado(const QString& tipoComprobante, ClsArticulo& articulo, const QString& titulo);
bool ActualizaFechaUltimaVenta(const QString& tipoTercero, const QString& tipoComprobante, const QString& tercero,
                               const QString& titular, double fecha);
bool ActualizaFechaUltimaVentaArticulo(const QString& tipoComprobante, const QString& articulo, double fecha);
void LeeDatosRequisicion(const QString& departamento, const QString& numero, const QString& item,
                         QString& descripcionDepartamento, QString& sector, QString& descripcionSector,
                         QString& solicitante, QString& descripcionAdicional);
QString LeyendaTransporteHoja(int pagina, int modo);

} // namespace RutinasZebrio
