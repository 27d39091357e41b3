#pragma once
// The Paraguayan services beyond the single issue: batches of queued
// documents and their results, the issuer's and the receiver's events, and
// the document and taxpayer queries. The request texts and the answer
// readers are pure functions; the operations post through ConsumirServicioSIFEN
// and log every request in its SIFENWSFE row.
#include <QString>
#include <QStringList>
#include <QVector>

#include "platform/DocumentoXml.h"

class ClsCtacliWSFE;
class ClsSIFENWSFE;

namespace SETWS {

// ---- batches ----
// The program's own folder for batch work files, one per company under one
// per user: owner only (0700), made when missing; empty when it cannot be
// made safely (a link, another owner).
QString CarpetaLotes();
// The receive-batch request of a Base64 archive.
QString PedidoLote(const QString& dId, const QString& Base64Zip);
// The signed rDE of a stored receive request wrapped as a batch; empty when
// the request holds none.
QString ContenidoLote(const QString& XMLEnviado);
// The file's bytes in Base64; empty (with its box) when it cannot be read.
QString LeerZipBase64(const QString& Archivo);

// A waiting document sent as a batch of its own. True when SIFEN answered or
// the document already went out in a received batch.
bool EnviarLoteDE(ClsSIFENWSFE& Registro, const QString& RazonSocial, bool MostrarMensajes);
// A batch the caller built. True when SIFEN answered.
bool EnviarLoteXML(const QString& XMLGuardar, const QString& ContenidoLote, const QString& TipoPunto, bool MostrarMensajes,
                   qint32& NumeroError, QString& DescripcionError, QString& Resultado, QString& CodigoRespuesta,
                   QString& MensajeRespuesta, QString& Lote);

// ---- batch results ----
QString PedidoConsultaLote(const QString& dId, const QString& Lote);
// The waiting document's batch result. True when SIFEN answered or a
// finished query was found.
bool ConsultarLote(ClsSIFENWSFE& Registro, const QString& RazonSocial, bool MostrarMensajes);
// Any batch number; the record passed is not changed. True when SIFEN answered.
bool ConsultarLoteSinMensajes(const ClsSIFENWSFE& Registro, bool MostrarMensajes, qint32& NumeroError,
                              QString& DescripcionError, QString& Resultado, QString& CodigoRespuesta,
                              QString& MensajeRespuesta, QString& Respuesta);

// ---- events ----
// The result letter of a document or event state, read trimmed and in any
// case: "Aprobado" "A", "Aprobado con observación" "O", "Rechazado" "R".
// Any other text (empty, "Pendiente", "Error", a number) is no acceptance: "E".
QString LetraEstado(const QString& Estado);
// The state (dEstRes) of an answer, from every copy in the part read.
struct EstadoRespuesta {
    QString letra;   // of LetraEstado; "E" when missing or ambiguous
    QString texto;   // as received, trimmed; empty when missing
    QString razon;   // why a state that is there decides nothing (a word the authority does not use, two values)
};
EstadoRespuesta LeerEstado(const QList<DocumentoXml::Nodo>& Copias);
// The state of the copies of our result (the nodes the gate hands: protocols
// or event groups) and its processing results, as every send reads them:
// copies that give other states, codes or messages decide nothing ("E", razon
// says why), nor does an approval of an answer that names nothing of what was
// sent (SinId); a state that decides nothing keeps no code or message (entry
// 0 empty).
EstadoRespuesta EstadoCopias(const QList<DocumentoXml::Nodo>& Copias, bool SinId, QStringList& Codigos, QStringList& Mensajes);
// The state of an event answer (the event's result, else the document's) for
// the event sent (its rEve Id) about the document CDC: an answer whose result
// names another event, or another document, decides nothing (razon says
// what was sent and what came back), nor do copies of ours that disagree
// (EstadoCopias). Nodos gets the nodes the gate hands (the event's result
// groups, else the document's protocol); Codigos and Mensajes their
// processing results, none when the state decides nothing.
EstadoRespuesta EstadoEvento(const DocumentoXml::Documento& Respuesta, qint32 IdEvento, const QString& CDC,
                             QList<DocumentoXml::Nodo>* Nodos = nullptr, QStringList* Codigos = nullptr,
                             QStringList* Mensajes = nullptr);
// The event request around one event group (already built), unsigned.
QString PedidoEvento(const QString& dId, qint32 IdRegistro, const QString& FechaFirma, const QString& Grupo);

bool EnviarCancelacion(ClsCtacliWSFE& Comprobante);
bool EnviarInutilizacion(ClsCtacliWSFE& Comprobante);
bool EnviarConformidad(ClsCtacliWSFE& Comprobante);
bool EnviarDisconformidad(ClsCtacliWSFE& Comprobante);
bool EnviarDesconocimiento(ClsCtacliWSFE& Comprobante);
bool EnviarNotificacionRecepcion(ClsCtacliWSFE& Comprobante);

// ---- queries ----
QString PedidoConsultaDocumento(const QString& dId, const QString& CDC);
QString PedidoConsultaContribuyente(const QString& dId, const QString& RUC);

bool ConsultarDE(ClsCtacliWSFE& Comprobante);
bool ConsultarRUC(const QString& RUC, QString& Respuesta);
bool VerificarFuncionamiento();
bool ConsultarRUCSET(const QString& RUC, QString& Nombre, QString& RUCDV, bool OfrecerActualizar, bool& Actualizado,
                     bool MostrarMensajes);

} // namespace SETWS
