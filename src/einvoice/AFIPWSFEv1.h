#pragma once
// The domestic invoice services of the Argentine tax authority: WSFEv1
// (authorisation and query of one voucher) and the version-0 WSFE, and the
// registration checks, last number and CAE validation built on them. A
// voucher with a request row is asked about before it is sent again.
#include <QString>
#include <functional>

class ClsCtacliWSFE;

namespace AFIPWS {

// rechazo: when given, the reason an approval of the answer was refused.
bool ConsultarComprobanteWSFEv1(qint32 id, ClsCtacliWSFE& registro, QString* rechazo = nullptr);
bool SolicitarCAEWSFEv1(ClsCtacliWSFE& registro);
bool SolicitarCAEWSFE(ClsCtacliWSFE& registro);

bool ConsultarComprobanteAFIP(ClsCtacliWSFE& registro);
bool VerificarComprobanteAFIP(qint32 id, ClsCtacliWSFE& registro);
bool UltimoComprobanteWSFE(const QString& puntoVenta, const QString& tipo, QString& respuesta, QString& ultimo,
                           bool mostrar);
bool ValidarCAE(ClsCtacliWSFE& registro);

// The requests, as sent (tests compare them byte for byte).
QString PedidoFECAESolicitar(const ClsCtacliWSFE& registro, const QString& concepto, double servicioDesde,
                             double servicioHasta);
QString PedidoFEAutRequest(const ClsCtacliWSFE& registro, qint32 id);
// The same under a request id given as it is sent.
QString PedidoFEAutRequest(const ClsCtacliWSFE& registro, const QString& idSolicitud);
QString PedidoFECompConsultar(const ClsCtacliWSFE& registro);


} // namespace AFIPWS
