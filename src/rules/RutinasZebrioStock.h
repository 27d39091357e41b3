#pragma once
// Stock on hand, pending orders and production, the stock controls of a
// voucher line and the dispatch and lot proposal.
//
// A deposit list is a text of 2-character deposit codes one after another
// ("0102"); blank pairs are skipped and an empty list means every deposit.
// Size quantities are 16 doubles: element i (1 to 15) holds size i - 1
// ("00" to "14"), element 0 stays 0.
#include <QString>
#include <array>

class ClsArticulo;

namespace Plataforma {
class EntradaTexto;
class ListaSeleccion;
class GrillaTalles;
}

namespace RutinasZebrio {

using Talles = std::array<double, 16>;

// --- orders and production still pending ---
void CantidadPendientePedidos(const QString& articulo, const QString& depositos, double fecha, double& bultos,
                              double& cantidad, Talles& talles);
void CantidadPendienteCompras(const QString& articulo, const QString& depositos, double fecha, double& bultos,
                              double& cantidad, Talles& talles);
void CantidadPendienteProduccion(const QString& articulo, const QString& depositos, double fecha, double& cantidad,
                                 Talles& talles);
void CantidadPendienteConsumo(const QString& articulo, const QString& depositos, double& cantidad, Talles& talles);
void CantidadAIngresar(const QString& articulo, const QString& depositos, double fecha, double& bultos,
                       double& cantidad, Talles& talles);
double ValorizaPedidosPendientes(const QString& tipo, const QString& cliente, double cotizacion);
double ValorizaPedidosCliente(const QString& cliente, double numero, const QString& bandera, double cotizacion);

// --- stock on hand ---
void CantidadEnStock(const QString& articulo, const QString& despacho, const QString& partida,
                     const QString& depositos, const QString& ubicacion, double& bultos, double& cantidad,
                     Talles& talles);
// An empty location means no location here.
void StockDepositoUbicacion(const QString& articulo, const QString& despacho, const QString& partida,
                            const QString& deposito, const QString& ubicacion, double& bultos, double& cantidad);
// The stock as it stood at the end of the date.
void MovimientosPosteriores(const QString& articulo, const QString& despacho, const QString& partida,
                            const QString& depositos, const QString& ubicacion, double fecha, double& bultos,
                            double& cantidad, Talles& talles);
double StockMinimoDepositos(const QString& articulo, const QString& depositos);
double StockMaximoDepositos(const QString& articulo, const QString& depositos);
// The statement of the stock grid by deposit and location.
void ArmoSqlStockDeposito(QString& sql, const QString& articulo, const QString& despacho, const QString& partida,
                          const QString& deposito);
// Kinds "UMOV", "UREC", "UCPR", "UFAC" leave out the locations flagged "N" for them.
void CargaUbicacionesStock(Plataforma::ListaSeleccion& combo, const QString& articulo, const QString& deposito,
                           const QString& operacion);

// --- stock controls ---
// Mode "P": article, deposit, dispatch, lot, location; "D": article,
// deposit, location; other: article alone. The entry `excluir` is left out.
double CantidadEnComprobante(const QString& modo, const QString& articulo, const QString& deposito,
                             const QString& despacho, const QString& partida, const QString& ubicacion, int excluir);
bool ControlaStock(const QString& tipo, ClsArticulo& articulo, const QString& deposito, const QString& texto1,
                   const QString& texto2, const QString& ubicacion, int indice, double cantidad,
                   const QString& noNegativo1, const QString& modoControl, const QString& noNegativo2,
                   const QString& modoRespuesta, const QString& codigoComprobante);
bool ControlaStockNegativo(const QString& tipo, const QString& articulo, const QString& deposito,
                           const QString& despacho, const QString& partida, int indice, const QString& ubicacion,
                           double cantidad, const QString& modoRespuesta, const QString& rechaza,
                           Plataforma::GrillaTalles& grilla);
bool ControlaFechaCierrePPP(ClsArticulo& articulo, double fecha);

// --- dispatch and lot ---
void AsignaDespachoFIFO(const QString& articulo, Plataforma::EntradaTexto& despacho, Plataforma::EntradaTexto& partida,
                        const QString& deposito, const QString& ubicacion, double cantidad, const QString& es,
                        const QString& nroComp, const QString& codMov, double fecEmision, const QString& letra);
void UltimoDespachoArticulo(const QString& articulo, QString& despacho, QString& partida);

} // namespace RutinasZebrio
