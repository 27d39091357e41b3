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
// The answer to a query by CDC as the gate passes it: the response's nodes
// (its code, message and processing results are read below them), the
// registered document it carries (Devuelto, loaded from the response's
// xContenDE) and the nodes of that document that are ours (Nodos). Otro says
// why the document is not the one asked (its Id another CDC, its issuer
// another taxpayer, its QR naming another CDC), whatever the answer's code;
// empty when it is ours or when the answer carries none (Cargado false).
struct ConsultaDE {
    QList<DocumentoXml::Nodo> respuesta;
    DocumentoXml::Documento devuelto;
    bool cargado = false;
    QList<DocumentoXml::Nodo> nodos;
    QString otro;
};
void PuertaConsultaDE(const DocumentoXml::Documento& Respuesta, const QString& CDC, ConsultaDE& Consulta);
// Why an answer that says it found the document (code 0422) brings none of
// it: no document that loads.
QString SinDocumento();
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
