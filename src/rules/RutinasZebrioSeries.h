#pragma once
// Serial numbers of voucher lines: agreement with their stored dispatch, lot
// and location, their history (ITSERIE) and entry or exit data (NROSERIE),
// the queries on a voucher's serial numbers, the assignment to an order line
// and their copy into the printed description lines.
//
// A serial list holds the numbers in fields of 15 characters; a due-date list
// the expiry dates of the entering numbers in fields of 10, day first.
#include "codes/MatrizTexto.h"

#include <QString>
#include <vector>

class ClsArticulo;
class ClsItitems;
class Recordset;

namespace RutinasZebrio {

bool ControlaNroSerie(const QString& tipo, const QString& articulo, const QString& despacho, const QString& partida,
                      const QString& ubicacion, const MatrizTexto& series);
bool GrabaHistoricoSerie(const QString& tipo, const QString& series, const QString& vencimientos, const QString& itemPedido,
                         const QString& codigoTercero, const QString& nombreTercero, ClsArticulo& articulo,
                         ClsItitems& item, const QString& comprobanteFiscal);
bool ComprobanteTieneSeries(double fecha, const QString& codMov, const QString& nroComp, const QString& letra,
                            const QString& item);
bool SerieConMovimientos(const QString& articulo, const QString& serie);
bool SeriesMovidasDespues(double fecha, const QString& codMov, const QString& nroComp, const QString& letra,
                          const QString& item);
bool SeriesComprobanteSalidas(double fecha, const QString& codMov, const QString& nroComp, const QString& letra,
                              const QString& item);
// The caller's recordset keeps its position.
QString ResumenNrosSerie(Recordset& rs);
void CargaSeriesAsignadas(const QString& cliente, const QString& pedido, const QString& item);
bool EliminaAsignacionSeries(const QString& cliente, const QString& pedido, const QString& item);
void ObservacionNroSerie(const QString& series, std::vector<QString>& lineas, int primera, int lineaObservacion,
                         const QString& articulo);

} // namespace RutinasZebrio
