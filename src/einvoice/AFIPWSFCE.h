#pragma once
// The buyer's and the issuer's side of the electronic credit invoice at the
// tax authority's credit-invoice service: its code tables and voucher
// queries with their readers, the acceptance and the rejections, the
// notices (total cancellation, deposit agent, transfer option), and the
// search and obligation queries.
#include <QString>

class ClsCtacliWSFE;

namespace AFIPWS {

// ---- queries that hand back the whole answer ----
bool ConsultarTiposRetencionesFCE(QString& respuesta);
bool ConsultarMotivosRechazoFCE(QString& respuesta);
bool ConsultarTiposAjustesFCE(QString& respuesta);
bool ConsultarFormasCancelacionFCE(QString& respuesta);
bool ConsultarCuentasComitenteFCE(QString& respuesta);
bool ConsultarHistorialEstadosFCE(QString& respuesta, const QString& cuitEmisor, const QString& codTipoCmp,
                                  const QString& puntoVenta, const QString& numero);
bool ConsultarCtaCteFCE(QString& respuesta, const QString& cuitEmisor, const QString& codTipoCmp,
                        const QString& puntoVenta, const QString& numero);

// ---- readers of one voucher of the system ----
bool HistorialEstadosComprobanteFCE(const QString& cuitEmisor, const QString& codigo, const QString& letra,
                                    const QString& fiscal, const QString& nroReal, QString& estado);
// The latest state of a state-history answer (ConsultarHistorialEstadosFCE)
// about the voucher asked, given as it was asked: read only once the answer
// names it. False, with the state empty, when the answer cannot be loaded,
// names another voucher or none, or has two states at the latest time; no box.
bool LeerHistorialEstadosFCE(const QString& respuesta, const QString& cuitEmisor, const QString& codTipoCmp,
                             const QString& puntoVenta, const QString& numero, QString& estado);
bool EstadoComprobanteFCE(const QString& rol, const QString& cuitContraparte, const QString& codigo, const QString& letra,
                          const QString& fiscal, const QString& nroReal, double fechaEmision, QString& estado,
                          QString& opcionTransferencia);
bool LeerSaldoCtaCteFCE(const QString& cuitEmisor, const QString& codigo, const QString& letra, const QString& fiscal,
                        const QString& nroReal, double& saldo, double& saldoAceptado);
bool LeerCotizacionCtaCteFCE(const QString& cuitEmisor, const QString& codigo, const QString& letra,
                             const QString& fiscal, const QString& nroReal, double& cotizacion);
bool LeerEstadoCtaCteFCE(const QString& cuitEmisor, const QString& codigo, const QString& letra, const QString& fiscal,
                         const QString& nroReal, QString& estado, QString& tipoAceptacion, QString& opcionTransferencia);

// ---- operations that change data at the service (logged in AFIPWSFE) ----
bool AceptarFCE(const QString& cuitEmisor, ClsCtacliWSFE& registro);
bool RechazarFCE(const QString& cuitEmisor, ClsCtacliWSFE& registro, const QString& codigoMotivo,
                 const QString& descripcionMotivo, const QString& justificacion);
bool RechazarNotaDCFCE(const QString& cuitEmisor, ClsCtacliWSFE& registro, const QString& codigoMotivo,
                       const QString& descripcionMotivo, const QString& justificacion);
bool InformarCancelacionTotalFCE(const QString& cuitEmisor, ClsCtacliWSFE& registro);
bool InformarFacturaAgtDptoCltvFCE(ClsCtacliWSFE& registro, const QString& cuentaDepositante,
                                   const QString& subcuentaComitente, const QString& denominacion);
bool ModificarOpcionTransferenciaFCE(ClsCtacliWSFE& registro);

// ---- searches ----
// On success respuesta holds the markup of the one voucher found.
bool ConsultarComprobantesFCE(QString& respuesta, const QString& rol, const QString& cuitContraparte,
                              const QString& codigo, const QString& letra, const QString& fiscal, const QString& nroReal,
                              double fechaEmision);
bool ConsultarMontoObligadoFCE(const QString& cuit, double fecha, double& monto);
// respuesta: "S" obliged, "N" not, "I" unknown.
bool ConsultarObligadoRecepcion(const QString& tipoCodigoCuit, const QString& cuit, double fechaConsulta,
                                QString& respuesta, double& desdeFecha, double& monto, bool mostrar);

} // namespace AFIPWS
