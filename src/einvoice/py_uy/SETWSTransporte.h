#pragma once
// The SIFEN services' transport: one SOAP 1.2 post for every request, the
// fault check and dumps, and the reading of the processing results.
#include <QString>
#include <QStringList>
#include <QVector>

#include "einvoice/AFIPWS.h"
#include "einvoice/Identidad.h"
#include "platform/DocumentoXml.h"
#include "platform/TransporteHttp.h"

namespace SETWS {

// ---- services: the name is the SOAP action and the request row's method ----
inline const QString ServicioRecepDE = QStringLiteral("SiRecepDE");
inline const QString ServicioRecepLoteDE = QStringLiteral("SiRecepLoteDE");
inline const QString ServicioResultLoteDE = QStringLiteral("SiResultLoteDE");
inline const QString ServicioConsDE = QStringLiteral("SiConsDE");
inline const QString ServicioConsRUC = QStringLiteral("SiConsRUC");
inline const QString ServicioRecepEvento = QStringLiteral("SiRecepEvento");

inline const QString RutaRecepDE = QStringLiteral("/de/ws/sync/recibe.wsdl");
inline const QString RutaRecepLoteDE = QStringLiteral("/de/ws/async/recibe-lote.wsdl");
inline const QString RutaResultLoteDE = QStringLiteral("/de/ws/consultas/consulta-lote.wsdl");
inline const QString RutaConsDE = QStringLiteral("/de/ws/consultas/consulta.wsdl");
inline const QString RutaConsRUC = QStringLiteral("/de/ws/consultas/consulta-ruc.wsdl");
inline const QString RutaRecepEvento = QStringLiteral("/de/ws/eventos/evento.wsdl");

// The path of a service name; empty for an unknown one.
QString RutaServicio(const QString& servicio);

// ---- endpoints (settings "Host SIFEN Produccion" / "Host SIFEN Testing") ----
struct HostsSifen {
    QString produccion = QStringLiteral("https://sifen.set.gov.py");
    QString testing = QStringLiteral("https://sifen-test.set.gov.py");
    // the tax authority's public taxpayer page ("Host Pagina SET")
    QString paginaSET = QStringLiteral("https://servicios.set.gov.py");
};
extern HostsSifen HostsActuales;
// The mode's host ("T" testing, else production) followed by the path.
QString Endpoint(const QString& ruta);

// ---- time-outs of a post, in milliseconds ----
// Name resolution and connection bound the connect; sending and receiving
// bound a stalled exchange (no byte for the longer of the two); the whole
// exchange is bounded by the sum of the four.
struct Tiempos {
    long resolucion = 30000;
    long conexion = 60000;
    long envio = 30000;
    long recepcion = 45000;
};
extern Tiempos TiemposActuales;
// The transport's settings for a SIFEN post: the CA and the answer bound of
// the installation, the time-outs above.
TransporteHttp::Ajustes AjustesTransporte();

// ---- requests ----
// SIFEN's schema namespace, the default namespace of every request element.
inline const QString EspacioSifen = QStringLiteral("http://ekuatia.set.gov.py/sifen/xsd");
// The SOAP 1.2 frame around one request element, as sent (no declaration).
QString SobreSIFEN(const QString& pedido);
// The query identifier (dId) of the requests that have no row: the first 3
// characters of the company's e-invoice establishment, today as a day
// number and the seconds since midnight; Segundos gets those seconds (the
// dumps' request ID).
QString IdentificadorConsulta(qint32& Segundos);

// ---- the post ----
// True exactly when an answer came back without a fault; it is then in
// Respuesta, trimmed, and loaded in Documento: the send loads the answer
// once, and the fault check and every reading of it use that one document.
// On failure Respuesta is empty, DescripcionError holds the fault text or
// the transport's error, NumeroError that error's number (kept as given when
// only a fault text was found). Failures write the dumps "WSSIFENEnv" +
// IdSolicitud and "WSSIFENResp" + IdSolicitud into the company folder and
// show their box. Op is the operation sent: what its answer names of the
// request (Identidad).
bool ConsumirServicioSIFEN(const Identidad::Operacion& Op, const QString& URL, const QString& Servicio, qint32 IdSolicitud,
                           const QString& Pedido, QString& Respuesta, DocumentoXml::Documento& Documento, qint32& NumeroError,
                           QString& DescripcionError);
// One post through the companion component's transport class.
bool ConsumirWSNet(const Identidad::Operacion& Op, const QString& URL, const QString& SoapAction, const QString& Pedido,
                   QString& Respuesta, qint32& NumeroError, QString& DescripcionError, QString& LineaProceso);
// The fault text of a loaded answer (an HTML page's heading, a SOAP fault of
// any prefix), or of the text that did not load; empty when none.
QString FallaSIFEN(const DocumentoXml::Documento& Documento, const QString& Texto);

// ---- processing results ----
// Codes and messages of SIFEN's gResProc groups right below the nodes (those
// of the answer that are ours, as the gate hands them), from index 0; both
// hold at least entry 0 (empty when there is none). A group that gives its
// code or its message twice names no one result: false, and no code is kept
// (entry 0 empty).
bool LeerResultadosProceso(const QList<DocumentoXml::Nodo>& Nodos, QStringList& Codigos, QStringList& Mensajes);
// The same of the copies of one result (the gate's nodes: copies of our
// protocol or event group), each read alone: copies that agree are read once;
// copies whose codes or messages differ, or a copy that gives one twice in a
// group, decide nothing, and none of their codes is kept (entry 0 empty):
// false then.
bool LeerResultadosCopias(const QList<DocumentoXml::Nodo>& Copias, QStringList& Codigos, QStringList& Mensajes);
// One step of that walk: the value of an element below a group (all its
// text and character data), with its enclosing element names, nearest
// first, read by local names. A code waits at the counter; a message completes the pair
// and moves the counter on. False stops the walk (a message with no entry to
// go in: the rest of the answer is not read). The counter is as wide as the
// lists: an answer within the transport's bound holds far more than 32,767
// groups.
bool RecorreResultadosProceso(const QString& Texto, const QStringList& Ancestros, qsizetype& Contador, QStringList& Codigos,
                              QStringList& Mensajes);
// The boxes of an answer to the request IdSolicitud: its dump is
// "WSSIFENResp" + IdSolicitud in the company folder.
AFIPWS::CajasRespuesta CajasSIFEN(const QString& Respuesta, qint32 IdSolicitud);
// One critical box per non-empty code, within the answer's bound.
void MostrarErroresSIFEN(AFIPWS::CajasRespuesta& Cajas, const QString& Encabezado, const QStringList& Codigos,
                         const QStringList& Mensajes, const QString& Detalle, const QString& Titulo);
// The same for an answer that shows one list.
void MostrarErroresSIFEN(const QString& Respuesta, qint32 IdSolicitud, const QString& Encabezado, const QStringList& Codigos,
                         const QStringList& Mensajes, const QString& Detalle, const QString& Titulo);

// ---- the public taxpayer page ----
inline const QString RutaPaginaSET = QStringLiteral("/eset-publico/contribuyente/estado");
// Seconds the page may take, the whole request included (tests shorten it).
extern long SegundosPaginaSET;
// GET of the page for a RUC (query key "ruc"); True when an answer came (any
// status), then Texto holds it trimmed and Estado its HTTP status. The
// page's address without the query goes to Url for the error box.
bool ConsultarPaginaSET(const Identidad::Operacion& Op, const QString& RUC, QString& Texto, long& Estado, qint32& NumeroError,
                        QString& DescripcionError,
                        QString& Url);
// A member of the page's answer: its name and its value as text (a string
// unescaped, anything else as written).
struct MiembroJSON {
    QString nombre;
    QString valor;
};
// The members of the answer's JSON object, in their order. False when the
// text is not one flat JSON object (a member holding an object or a list
// included).
bool MiembrosJSON(const QString& Json, QList<MiembroJSON>& Miembros);
// The display text of the answer ("Respuesta de la SET", then a blank line
// and one line per member, the known ones under their captions), with the
// name, RUC and check digit it gives.
QString TextoRespuestaSET(const QList<MiembroJSON>& Miembros, QString& Nombre, QString& RUC, QString& DV);

} // namespace SETWS
