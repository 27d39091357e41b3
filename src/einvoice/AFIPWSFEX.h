#pragma once
// The export-invoice service of the tax authority, in its two versions
// (ParametrosEmpresa.WSVersionXMLFEX "1": the newer one): authorisation and
// the voucher query. A voucher with an earlier request row is asked about
// first and, when the authority does not have it, sent under the same
// request id.
#include <QString>

class ClsCtacliWSFE;

namespace AFIPWS {

// The namespace of the version in use; a SOAPAction is it followed by the operation.
QString EspacioFEX();

bool SolicitarCAEWSFEX(ClsCtacliWSFE& registro);
// rechazo: when given, the reason an answer of the query was refused.
bool ConsultarComprobanteWSFEX(qint32 idLog, ClsCtacliWSFE& registro, QString* rechazo = nullptr);

// The request documents, as posted. idSolicitud: the request's Id. The
// authorisation's builder zeroes quantity, price and discount of lines
// without quantity in the newer version, in the record too.
QString DocumentoFEXAuthorize(ClsCtacliWSFE& registro, const QString& idSolicitud);
QString DocumentoFEXGetCMP(const ClsCtacliWSFE& registro);

} // namespace AFIPWS
