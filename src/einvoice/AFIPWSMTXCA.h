#pragma once
// The item-voucher service of the tax authority: authorisation of a voucher
// with its items, of a VAT adjustment, and the voucher and last-number
// queries. A voucher with an earlier request row is asked about first and
// never sent twice.
#include <QString>

class ClsCtacliWSFE;

namespace AFIPWS {

// The service's namespace; a SOAPAction is it followed by the operation.
QString EspacioMTXCA();

bool SolicitarCAEWSMTXCA(ClsCtacliWSFE& registro);
bool SolicitarAjusteIVAWSMTXCA(ClsCtacliWSFE& registro);
// rechazo: when given, the reason an answer of the query was refused.
bool ConsultarComprobanteWSMTXCA(qint32 idLog, ClsCtacliWSFE& registro, QString* rechazo = nullptr);
bool UltimoComprobanteWSMTXCA(const QString& puntoVenta, const QString& tipoComprobante, QString& respuesta,
                              QString& numero, bool mostrar);

// The request documents, as posted (token and sign of ParametrosEmpresa).
// The invoice's builder applies the item changes of lines without quantity
// to the record and sets Cotizacion to 1 for pesos or none.
QString DocumentoAutorizarComprobante(ClsCtacliWSFE& registro);
QString DocumentoAutorizarAjusteIVA(ClsCtacliWSFE& registro);
QString DocumentoConsultarComprobanteMTXCA(const ClsCtacliWSFE& registro);

} // namespace AFIPWS
