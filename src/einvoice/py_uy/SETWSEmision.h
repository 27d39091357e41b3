#pragma once
// Issuing one Paraguayan electronic document, the checks before a document
// is issued again, the taxpayer check, and the document by mail.
#include <QString>

#include "platform/DocumentoXml.h"

class ClsCtacliWSFE;
class ClsSIFENWSFE;

namespace SETWS {

// Issues the voucher's document: built, signed, saved with its row, then
// sent at once or left queued. True when approved, queued, or found at
// SIFEN identical to the voucher on a repeated issue.
bool EnviarDE(ClsCtacliWSFE& Comprobante);

// Before a document is issued again: True when the voucher's document can be
// taken (found and identical, or queued and identical) or must be issued
// anew (the row's CDC is then cleared); False: do not issue.
bool ConsultarDEReproceso(ClsSIFENWSFE& Registro, ClsCtacliWSFE& Comprobante);
// Why the document a query by CDC returns (code 0422) is not the one asked:
// its Id another CDC, its issuer another taxpayer, its QR naming another
// CDC, or no document that loads; empty when it is ours.
QString OtroDocumento(const QString& Respuesta, const QString& CDC);
// The gate of every answer to a query by CDC, before anything of it is
// read: the registered document it carries (Devuelto, Cargado), whatever
// the answer's code, is the one asked; why not, else empty (also when it
// carries none).
QString PuertaConsultaDE(const QString& Respuesta, const QString& CDC, DocumentoXml::Documento& Devuelto, bool& Cargado);
// The registered document held by Texto against the voucher; one box per
// difference. IdSolicitud names the dump of a document that does not load.
bool ControlaDatosReproceso(ClsCtacliWSFE& Comprobante, const QString& Texto, qint32 IdSolicitud);
// 1: SIFEN has the document (Respuesta holds it); -1: refused, results
// reported, no answer, a code SIFEN does not document here, or a document
// that is not the one asked (Motivo then says why); 0: SIFEN does not have it.
qint16 ConsultarDESinMensajes(const QString& CDC, QString& Respuesta, QString* Motivo = nullptr);
// Whether a document may be issued to the taxpayer (SIFEN's taxpayer
// query); FacturadorElectronico gets "S"/"N" from SIFEN, "N" when not
// asked, "I" when the query gave none.
bool ConsultarFacturadorElectronico(const QString& NoUsado1, const QString& NoUsado2, const QString& Omitir,
                                    const QString& TipoDocumento, const QString& RUC, QString& FacturadorElectronico,
                                    bool Preguntar);

// The document's general total after the company's cash rounding (guaraní
// documents whose voucher asks for it), and the rounding itself: what
// dTotGralOpe and dRedon hold.
void RedondeoCajaDE(const ClsCtacliWSFE& Comprobante, const QString& Clase, double Total, double& Redondeado,
                    double& Diferencia);

// Mails the document's XML file; 0 when handed over (or nothing to send),
// else the error number of the last attempt.
qint32 EnviarDEPorCorreo(const QString& Archivo, const QString& Destinatario, const QString& CDC);
// Host of SIFEN's public consultation page named in the mail.
extern QString HostConsultas;

} // namespace SETWS
