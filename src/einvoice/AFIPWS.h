#pragma once
// The Argentine tax-authority clients' plumbing: the two SOAP posts, the XML
// utilities, the fault and error-list readers, the answer readers and their
// message boxes, and the login-ticket and request logs.
#include <QString>
#include <QVector>
#include <functional>

#include "einvoice/Identidad.h"
#include "platform/TransporteHttp.h"

class ClsCtacliWSFE;

namespace AFIPWS {

// ---- endpoints (settings; tests point them at local servers) ----
// Each pair: production and testing base URL ("https://host[:port]").
struct ParHosts {
    QString produccion;
    QString testing;
};
struct Hosts {
    ParHosts primero{QStringLiteral("https://serviciosjava.afip.gob.ar"), QStringLiteral("https://fwshomo.afip.gov.ar")};
    ParHosts segundo{QStringLiteral("https://aws.afip.gov.ar"), QStringLiteral("https://awshomo.afip.gov.ar")};
    ParHosts tercero{QStringLiteral("https://servicios1.afip.gov.ar"), QStringLiteral("https://wswhomo.afip.gov.ar")};
    // the login ticket services: the authority's, and the city agency's
    // (no built-in host: the settings give it)
    ParHosts login{QStringLiteral("https://wsaa.afip.gov.ar"), QStringLiteral("https://wsaahomo.afip.gov.ar")};
    ParHosts loginCiudad;
};
// Filled from the settings at start-up.
extern Hosts HostsActuales;

// The endpoint of a service kind under the company's settings.
QString Endpoint(const QString& tipoServicio);
// The login endpoint of a set ("AGIP": the city agency's) in an environment
// ("T" testing, else production).
QString EndpointLogin(const QString& conjunto, const QString& modo);

// ---- ticket lookup: filled by the login library at start-up ----
// True when a valid ticket for the service is in ParametrosEmpresa.WSToken,
// WSSign, WSIdTicket, WSExpiracion and WSServicio.
extern std::function<bool(const QString& servicio)> ObtenerTokenYSign;

// ---- transport ----
// Every request goes out under the description of its operation (what its
// answer names of it): the one way to reach a service.
// The answer is loaded once: documento (when given) receives it, the same
// document the fault and the ticket's refusal were read from; empty when the
// send failed.
bool ConsumirServicioWeb(const Identidad::Operacion& op, const QString& tipoServicio, const QString& soapAction, const QString& request,
                         QString& respuesta, qint32& numeroError, QString& descripcionError,
                         DocumentoXml::Documento* documento = nullptr);
// cargado, when given, holds the answer as it was loaded (the ticket is read
// from it, not from a second load).
bool ConsumirWSLoginCMS(const Identidad::Operacion& op, const QString& url, const QString& soapAction, const QString& servicio,
                        const QString& request, QString& respuesta, qint32& numeroError,
                        QString& descripcionError, DocumentoXml::Documento* cargado = nullptr);

// ---- XML utilities ----
QString FormatearXML(const QString& texto);
QString ReemplazarEntidadesXML(bool escapar, const QString& texto);
void GuardarArchivoXML(const QString& texto, const QString& rutaSinExtension);
// The dump of an answer already loaded (cargado: the document of texto, or
// its parser's error): written from that document, not parsed again; the
// text as it came when it was no XML. Without a document, the one above.
void GuardarArchivoXML(const DocumentoXml::Documento* cargado, const QString& texto, const QString& rutaSinExtension);
void EnviarErrorPorEmail(const QString& asunto, const QString& xmlEnviado, const QString& xmlRecibido,
                         const QString& detalle);
// The text with the contents of token and sign elements written as "****".
QString SinCredenciales(const QString& xml);
// The final component of a file name: refused (false) when it holds a path
// separator or "..".
bool ComponenteArchivoValido(const QString& nombre);

// ---- faults and connection errors ----
QString LeerFaultCode(const QString& respuesta);
// The same of an answer already loaded (d: the document of respuesta, or
// the parser's error when it was no XML).
QString LeerFaultCode(const DocumentoXml::Documento& d, const QString& respuesta);
void MensajeErrorConexion(const QString& titulo, qint32 numero, QString& descripcion, const QString& paso);

// A code of an answer (DocumentoXml::Entero within 32 bits); -1 for anything
// else, so that a code that is no number is an error still, never the 0 of
// success.
qint32 Codigo(const QString& texto);

// ---- answer readers: parallel arrays, index 0 code 0 means none ----
// Read below the nodes the gate handed back (Identidad::Paso): a list
// elsewhere in the answer is no list of ours. Each field of an entry (its
// code, its message) is read as every deciding leaf is: copies of it in the
// entry that agree are one value; two values decide nothing, and neither
// does the list: the reason comes back (empty when the list is read) and
// the list is one entry, code -1 with the reason, never the 0 of none.
using Codigos = QVector<qint32>;
using Mensajes = QVector<QString>;
QString LeerErrores(const QList<DocumentoXml::Nodo>& nodos, Codigos& codigos, Mensajes& mensajes);
QString LeerObservaciones(const QList<DocumentoXml::Nodo>& nodos, Codigos& codigos, Mensajes& mensajes);
QString LeerEventos(const QList<DocumentoXml::Nodo>& nodos, Codigos& codigos, Mensajes& mensajes);
// Whether the list of the nodes decides: every copy of them (each read
// alone by lector: LeerErrores, LeerObservaciones, LeerEventos; of a
// method's response, each copy of the result it holds) gives the same list,
// codes and texts, and none gives a field twice in an entry. Empty when
// it decides (one copy that reads, or none, does), else why not: the
// reader's reason, or one naming the list (nombre) and the lists of the
// first copies that differ. A list that does not decide gives no code.
using LectorLista = QString (*)(const QList<DocumentoXml::Nodo>&, Codigos&, Mensajes&);
QString ListaDistinta(const QList<DocumentoXml::Nodo>& nodos, LectorLista lector, const QString& nombre);
// The same of the errors, the observations and the events of the nodes: the
// first reason, or empty when all three decide.
QString ListasDistintas(const QList<DocumentoXml::Nodo>& nodos);
// The list of the copies by that rule: read once when it decides (a list
// read in every copy would be told as many times); else none of them is
// read (codigos {0}) and why not comes back, as ListaDistinta says it.
QString ListaDeCopias(const QList<DocumentoXml::Nodo>& nodos, LectorLista lector, const QString& nombre, Codigos& codigos,
                      Mensajes& mensajes);
// The gate of an answer that names nothing of the request (a table, a
// number, a state): the nodes handed back are the method's response
// (elemento, by local name, every copy of it), and everything is read below
// them. Without it the answer is refused (Abierto false, no node): another
// element in its place is another operation's answer, none a response left
// out; the caller reads nothing and fails.
Identidad::Paso RevisarRespuesta(const Identidad::Operacion& op, const DocumentoXml::Documento& d, const QString& elemento);
// True when the answer's errors are that code alone (once or repeated): a
// code that decides what follows (not registered, ticket refused) decides
// nothing beside another error.
bool SoloError(const Codigos& codigos, qint32 codigo);

// One answer opens at most MaximoCajasPorRespuesta boxes of its entries in
// all its lists (errors, observations, events, results); the rest are told
// in one box.
inline constexpr int MaximoCajasPorRespuesta = 10;
// The boxes of one answer. The answer and the dump file that keeps it (path
// without ".xml"; empty: none) come with it, so no transport has to leave
// them behind for the displays.
class CajasRespuesta {
public:
    CajasRespuesta(QString respuesta, QString volcado);
    // shows the box of the entries left, when Resto did not
    ~CajasRespuesta();
    CajasRespuesta(const CajasRespuesta&) = delete;
    CajasRespuesta& operator=(const CajasRespuesta&) = delete;
    // An Argentine service's answer: its dump is "WSAFIPResp" in the company folder.
    static CajasRespuesta AFIP(const QString& respuesta);
    // Shows caja(i) for each of the n entries that hay(i) admits while the
    // answer's bound lasts, and counts the others. The boxes shown.
    qsizetype CajasPorEntrada(qsizetype n, const std::function<bool(qsizetype)>& hay,
                              const std::function<void(qsizetype)>& caja, const QString& titulo, int icono);
    // When entries were left: writes the answer to its dump and shows one box
    // (title and icon of the first list that had some) with their number and
    // that file.
    void Resto();

private:
    QString respuesta_, volcado_, titulo_;
    int icono_ = 0;
    qsizetype mostradas_ = 0, quedan_ = 0;
};

void MuestraErroresWS(CajasRespuesta& cajas, const Codigos& codigos, const Mensajes& mensajes, const QString& detalle,
                      const QString& titulo);
void MostrarCodigos(CajasRespuesta& cajas, const QString& encabezado, const Codigos& codigos, const Mensajes& mensajes,
                    const QString& detalle, const QString& titulo);
void MostrarRechazo(CajasRespuesta& cajas, const Codigos& codigos, const Mensajes& mensajes, const QString& detalle);
// The events come last: the entries left are told before the question.
void MostrarEventos(CajasRespuesta& cajas, const Codigos& codigos, const Mensajes& mensajes);
void MostrarMotivosRechazo(CajasRespuesta& cajas, const QString& motivos, const QString& detalle);
void MuestraRespuestaDummy(const QString& appServer, const QString& dbServer, const QString& authServer,
                           const QString& titulo);
// The rejection messages of the version-0 service (entries 1 to 13): the
// voucher rules' table unless replaced.
extern std::function<QString(int motivo)> MensajeRechazoCAE;

// ---- login-ticket log ----
// The name of the lock between processes (BloqueoNombrado) a login for one
// service and mode runs under: the authority gives one ticket per
// certificate and service at a time, so a second terminal waits and then
// reads the first one's ticket from AFIPWSAA.
QString NombreBloqueoLogin(const QString& servicio, const QString& modo);
qint32 InsertarAFIPWSAA(const QString& servicio, const QString& modo);
bool ActualizoAFIPWSAA(qint32 uniqueId, double generacion, double expiracion, const QString& xmlEnviado,
                       const QString& xmlRecibido, qint32 numeroError, const QString& descripcionError);
QString LeerToken(const QString& respuesta);
QString LeerSign(const QString& respuesta);
QString LeerGenerationTime(const QString& respuesta);
QString LeerExpirationTime(const QString& respuesta);
// The same from the answer as it was loaded once.
struct TicketLeido {
    QString token, sign, generacion, expiracion;
};
// The four at once: the ticket inside the answer is loaded once.
TicketLeido LeerTicket(const DocumentoXml::Documento& cargado);
QString LeerToken(const DocumentoXml::Documento& cargado);
QString LeerSign(const DocumentoXml::Documento& cargado);
QString LeerGenerationTime(const DocumentoXml::Documento& cargado);
QString LeerExpirationTime(const DocumentoXml::Documento& cargado);

// ---- request log ----
// The find-and-insert of a request log on ConexionGestionDatos: the key
// (campoClave) of the first row of buscar, negated, when there is one;
// else, under a write lock on tabla (a forced transaction; on MySQL and
// MariaDB the named lock nombreBloqueo around it), the search again and
// then insertar, giving the new key. 0 on failure (reported). Two processes
// asking for one voucher get one new row and one re-send.
qint32 BuscarEInsertar(const QString& tabla, const QString& campoClave, const QString& buscar, const QString& insertar,
                       const QString& nombreBloqueo);
// trasRechazo: a row the authority rejected is passed over (a request that
// names its row by an id gets a row of its own after a rejection).
qint32 InsertarAFIPWSFE(const ClsCtacliWSFE& registro, const QString& resultadoInicial, bool trasRechazo = false);
// The request a log row keeps (XMLENVIADO; empty when it keeps none); false
// when the row could not be read.
bool EnviadoAFIPWSFE(qint32 id, QString& enviado);
bool ActualizoAFIPWSFE(qint32 id, const QString& xmlEnviado, const QString& xmlRecibido, const QString& resultado,
                       const QString& motivo, const QString& reproceso, qint32 numeroError,
                       const QString& descripcionError, const ClsCtacliWSFE& registro);
bool InsertarAFIPWSFEXML(const ClsCtacliWSFE& registro, const QString& xmlEnviado, const QString& xmlRecibido,
                         const QString& resultado, const QString& motivo, const QString& reproceso,
                         qint32 numeroError, const QString& descripcionError);

} // namespace AFIPWS

namespace AFIPWS {

// ---- voucher codes, QR value and reprocess control ----
QString LeeCodigoComprobanteAFIP(const QString& codigo, const QString& letra, const QString& fiscal);
void AsignarCodigosAFIP(ClsCtacliWSFE& registro);
void SeparaPuntoVentaNumero(const QString& numero, QString& puntoVenta, QString& nro);
QString ArmarURLQR(const QString& json);
QString ArmarValorQR(ClsCtacliWSFE& registro);
bool ControlarDatosReproceso(const ClsCtacliWSFE& registro, const QString& documento, const QString& tipo,
                             const QString& puntoVenta, const QString& numero, const QString& emision, double total);

} // namespace AFIPWS

class ClsAFIPWSCI;

namespace AFIPWS {

// ---- taxpayer-register cache ----
qint32 BuscarAFIPWSCI(ClsCtacliWSFE& registro, ClsAFIPWSCI& fila, bool reutilizar);
bool GrabarAFIPWSCI(ClsAFIPWSCI& fila);
// Lines and keys of a register answer; cuenta is the last index used (-1: none).
void LeerRespuestaPadron(const QString& respuesta, QVector<QString>& lineas, QVector<QString>& claves, int& cuenta,
                         QString& estadoClave, double& fechaRespuesta, QString& error);
// The same below the nodes the gate handed back (the record of the CUIT
// asked): nothing beside them is shown or kept.
void LeerRespuestaPadron(const QList<DocumentoXml::Nodo>& nodos, QVector<QString>& lineas, QVector<QString>& claves, int& cuenta,
                         QString& estadoClave, double& fechaRespuesta, QString& error);
void AgregaLineaPadron(QVector<QString>& lineas, QVector<QString>& claves, int& cuenta, const QString& linea,
                       const QString& clave);
void OrdenaLineasPadron(QVector<QString>& claves, QVector<int>& orden);

} // namespace AFIPWS
