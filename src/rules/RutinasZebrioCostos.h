#pragma once
// Posting of a movement line to stock and the article's cost update (average
// cost and last purchase), the dispatch record of a new dispatch or lot, and
// the costs that stood on an article's latest movement up to a date. No
// transaction is opened here: the caller's holds every write.
#include <QString>

class ClsArticulo;
class ClsItitems;

namespace RutinasPelvor {

// "A" adds the line to stock, "B" takes it off.
bool ActualizaStockItem(const QString& opcion, ClsItitems& item);
// Moment "A" the line is being added, "B" removed. The texts from origin to
// supplier name only feed a new dispatch record (dates day first).
bool ActualizaCostoArticulo(const QString& momento, const QString& actualizaUltimaCompra, const QString& actualizaPPP,
                            const QString& origen, const QString& aduana, const QString& destinacion,
                            const QString& embarque, const QString& fechaVto, const QString& fechaDespacho,
                            const QString& anioDespacho, const QString& proveedor, const QString& razonSocial,
                            ClsArticulo& articulo, ClsItitems& item);

} // namespace RutinasPelvor

namespace RutinasZebrio {

// PPPML, PPPME, PUCML, PUCME of the latest movement line; zeros without one.
void CostosArticuloAFecha(const QString& articulo, const QString& deposito, double fecha, double& pppML, double& pppME,
                          double& pucML, double& pucME);

} // namespace RutinasZebrio
