/*
 * Sends SOAP requests to SIFEN and turns what comes back into either a loaded document or an error
 * already shown to the user. A request wrapped in its envelope goes out through one of two
 * transports, chosen by the company's parameters, and the answer is parsed once and checked for
 * faults before a caller sees it. The result groups are then read from the nodes of that document
 * into parallel lists of codes and messages, which the error boxes walk by index. Hosts and time
 * limits are shared variables read at each call, so a change applies from the next request on.
 */
#include "einvoice/py_uy/SETWSTransporte.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/py_uy/SETWSComun.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"
#include "platform/ZozeZadiziZud.h"

#include <QDateTime>
#include <algorithm>
#include <libxml/tree.h>
#include <cmath>

namespace SETWS {

using namespace Interfaz;
namespace CI = ConstantesInicio;
using Types::ParametrosEmpresa;

HostsSifen HostsActuales;
Tiempos TiemposActuales;

namespace {

const QString CRLF = QStringLiteral("\r\n");

using Comun::Dumps;

} // namespace

// Maps a service name to its path. An unknown name gives an empty path, which Endpoint would turn
// into the bare host.
QString RutaServicio(const QString& servicio)
{
    if (servicio == ServicioRecepDE) return RutaRecepDE;
    if (servicio == ServicioRecepLoteDE) return RutaRecepLoteDE;
    if (servicio == ServicioResultLoteDE) return RutaResultLoteDE;
    if (servicio == ServicioConsDE) return RutaConsDE;
    if (servicio == ServicioConsRUC) return RutaConsRUC;
    if (servicio == ServicioRecepEvento) return RutaRecepEvento;
    return {};
}

QString Endpoint(const QString& ruta)
{
    // Only "T" selects the testing host; any other value, blank included, goes to production. Host
    // and path are joined with no separator, so exactly one of them has to bring the slash.
    return (ParametrosEmpresa.WSModo == QLatin1String("T") ? HostsActuales.testing : HostsActuales.produccion) + ruta;
}

// The request is inserted as it is, so it must already be well formed and escaped. The envelope's
// namespace is that of SOAP 1.2 and has to agree with the Soap12 version used when posting.
QString SobreSIFEN(const QString& pedido)
{
    return QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header/><soap:Body>") +
           pedido + QStringLiteral("</soap:Body></soap:Envelope>");
}

QString IdentificadorConsulta(qint32& Segundos)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    // Seconds since midnight, rounded: 10:00:00.600 gives 36001, and the last half second of the
    // day gives 86400. The caller also gets this number, to identify the request in its dumps.
    Segundos = qint32(std::lround(ahora.time().msecsSinceStartOfDay() / 1000.0));
    // Days counted from the zero of OLE dates. Branch "001", day 45000 and second 36001 give
    // "0014500036001"; the seconds are not padded, so the length varies with the hour.
    const qint64 dia = QDate(1899, 12, 30).daysTo(ahora.date());
    return Vb::Left(ParametrosEmpresa.SucursalFE, 3) + QString::number(dia) + QString::number(Segundos);
}

TransporteHttp::Ajustes AjustesTransporte()
{
    const Tiempos& t = TiemposActuales;
    // Starts from a copy of the current settings, so whatever is not replaced below is kept and
    // the shared settings do not change.
    TransporteHttp::Ajustes a = TransporteHttp::AjustesActuales;
    a.msConexion = t.resolucion + t.conexion;
    a.msTotal = t.resolucion + t.conexion + t.envio + t.recepcion;
    // a send or a receive that stalls longer than its own bound is given up
    a.sBajaVelocidad = (std::max(t.envio, t.recepcion) + 999) / 1000;
    a.bytesBajaVelocidad = 1;
    return a;
}

// Sends through the other transport. The error outputs are written only on failure, so they keep
// the caller's values after a success. A failure has already been shown when this returns.
bool ConsumirWSNet(const Identidad::Operacion& Op, const QString& URL, const QString& SoapAction, const QString& Pedido,
                   QString& Respuesta, qint32& NumeroError, QString& DescripcionError, QString& LineaProceso)
{
    Identidad::Enviando(Op);
    ZozeZadiziZud::ConsumirWS ws;
    Respuesta.clear();
    if (ParametrosEmpresa.WSIndicarCertificado == QLatin1String("S")) {
        ws.CertificadoArchivo = ParametrosEmpresa.WSCertificado;
        ws.CertificadoContrasenia = ParametrosEmpresa.WSCertificadoClave;
    }
    ws.URL = URL;
    ws.SOAPAction = SoapAction;
    ws.XMLEnviar = Pedido;
    ws.TLSValor = ParametrosEmpresa.WSVersionTLS;
    ws.Ajustes = AjustesTransporte();
    const bool ok = ws.Consumir();
    if (ok) {
        Respuesta = ws.XMLRespuesta;
    } else {
        NumeroError = ws.ErrNumero;
        DescripcionError = ws.ErrDescripcion;
        LineaProceso = ws.ErrLineaProceso;
        AFIPWS::MensajeErrorConexion(QStringLiteral("Consumiendo Servicio Web Lib NET"), NumeroError, DescripcionError,
                                     SoapAction);
    }
    return ok;
}

// An empty result means no fault. The order matters: without a loaded document there is nothing to
// search, and an HTML page that happens to parse holds no SOAP fault, so its heading has to be
// looked for before the fault is read.
QString FallaSIFEN(const DocumentoXml::Documento& Documento, const QString& Texto)
{
    // no XML: the page's heading or the parser's error, read from the one load
    if (!Documento.Cargado()) return AFIPWS::LeerFaultCode(Documento, Texto);
    if (const QString pagina = Documento.EncabezadoHtml(); !pagina.isEmpty()) return pagina;
    return Documento.Fault(true).Descripcion();
}

// Returns true only with an answer that parsed and holds no fault. On false, Documento and
// Respuesta are empty and the user has seen a message, so callers need not show another. A fault
// fills DescripcionError but does not itself set NumeroError.
bool ConsumirServicioSIFEN(const Identidad::Operacion& Op, const QString& URL, const QString& Servicio, qint32 IdSolicitud,
                           const QString& Pedido, QString& Respuesta, DocumentoXml::Documento& Documento, qint32& NumeroError,
                           QString& DescripcionError)
{
    // Emptied before sending, so a failed call cannot leave an earlier answer in the caller's
    // document.
    Documento.Cargar(QString());
    RelojArena(true);
    QString linea = Servicio;
    Respuesta.clear();
    if (ParametrosEmpresa.WSLibreriasNET != QLatin1String("S")) {
        Identidad::Enviando(Op);
        TransporteHttp::Opciones opciones;
        if (ParametrosEmpresa.WSIndicarCertificado == QLatin1String("S") && !ParametrosEmpresa.WSCertificadoSujeto.isEmpty()) {
            // the company's certificate file stands for the one chosen by its subject
            opciones.certificadoP12 = ParametrosEmpresa.WSCertificado;
            opciones.claveP12 = ParametrosEmpresa.WSCertificadoClave;
        }
        TransporteHttp::Respuesta r = TransporteHttp::PostSoap(URL, TransporteHttp::VersionSoap::Soap12, Servicio.toUtf8(),
                                                               Pedido.toUtf8(), "utf-8", AjustesTransporte(), opciones);
        // loaded once: an error status is judged on the answer's document
        const bool recibida = r.enviado;
        // Kept apart because r.enviado is tested again after ExigirEstadoSoap receives r. It tells
        // an answer that came with a refused status from no answer at all, and so whether the dump
        // gets a document.
        if (recibida) {
            Respuesta = DocumentoXml::Decodificar(r.cuerpo, r.Charset).trimmed();
            Documento.Cargar(Respuesta);
            TransporteHttp::ExigirEstadoSoap(r, Documento);
        }
        if (!r.enviado) {
            RelojArena(false);
            NumeroError = r.numeroError;
            DescripcionError = r.descripcionError;
            // The dump has to come before the two lines that empty the document and the text, or
            // it would have nothing to record.
            Dumps(IdSolicitud, Pedido, DocumentoXml::Decodificar(r.cuerpo, r.Charset), recibida ? &Documento : nullptr);
            Documento.Cargar(QString());
            Respuesta.clear();
            AFIPWS::MensajeErrorConexion(QStringLiteral("Consumiendo Servicio Web del SIFEN"), NumeroError, DescripcionError,
                                         linea);
            return false;
        }
    } else {
        QString lineaNet;
        if (!ConsumirWSNet(Op, URL, Servicio, Pedido, Respuesta, NumeroError, DescripcionError, lineaNet)) linea = lineaNet;
        Respuesta = Respuesta.trimmed();
        Documento.Cargar(Respuesta);
    }
    const QString falla = FallaSIFEN(Documento, Respuesta);
    // The wait cursor goes off before the message box below, and on the successful exit too.
    RelojArena(false);
    if (falla.isEmpty()) return true;
    Dumps(IdSolicitud, Pedido, Respuesta, &Documento);
    Documento.Cargar(QString());
    MsgBox(QStringLiteral("Error o respuesta = ") + falla, vbCritical,
           QStringLiteral("Error o Respuesta al Consumir el Servicio Web del SIFEN"));
    DescripcionError = falla;
    Respuesta.clear();
    return false;
}

// Contador is the index of the entry being filled. A code is stored there, and its message goes to
// the same index and closes the entry by advancing it. After one pair Contador is 1, and the next
// code makes both lists grow to two. A message with no entry to go to returns false, which tells
// the caller to stop.
bool RecorreResultadosProceso(const QString& Texto, const QStringList& Ancestros, qsizetype& Contador, QStringList& Codigos,
                              QStringList& Mensajes)
{
    // by local names: the prefix (or a default namespace) is the answer's choice
    auto local = [](const QString& nombre) { return QStringView(nombre).mid(nombre.indexOf(QLatin1Char(':')) + 1); };
    // Ancestros runs from the text outward: first the element that holds it, then that element's
    // parent. Text outside a result group is ignored, and the walk goes on.
    if (Ancestros.size() < 2 || local(Ancestros[1]) != QLatin1String("gResProc")) return true;
    const QStringView padre = local(Ancestros[0]);
    if (padre == QLatin1String("dCodRes")) {
        while (Codigos.size() <= Contador) {
            Codigos.append(QString());
            Mensajes.append(QString());
        }
        Codigos[Contador] = Texto.trimmed();
    } else if (padre == QLatin1String("dMsgRes")) {
        if (Contador >= Mensajes.size()) return false;
        Mensajes[Contador] = Texto.trimmed();
        ++Contador;
    }
    return true;
}

// Both lists start with one empty entry, so callers can test the first code to learn whether there
// was a result. False is returned only for a code or message repeated inside a group; when the
// walk stops early, the entries read so far are kept and the result is true.
bool LeerResultadosProceso(const QList<DocumentoXml::Nodo>& Nodos, QStringList& Codigos, QStringList& Mensajes)
{
    Codigos = QStringList{QString()};
    Mensajes = QStringList{QString()};
    qsizetype contador = 0;
    // the groups right below each node: a group nested deeper is not one of
    // its results; SIFEN's, whatever prefix (or default namespace) names it
    const QByteArray espacio = EspacioSifen.toUtf8();
    auto sifen = [&](const DocumentoXml::Nodo& g) {
        const xmlNode* e = g.Manejador();
        return e && e->ns && e->ns->href && espacio == reinterpret_cast<const char*>(e->ns->href);
    };
    // each code and message read whole (every text and CDATA piece): a
    // value the peer wrote in pieces is one value, never its last piece
    const QString grupo = QStringLiteral("gResProc");
    for (const DocumentoXml::Nodo& n : Nodos)
        for (const DocumentoXml::Nodo& g : n.Todos(grupo)) {
            if (!sifen(g)) continue;
            // a code or a message given twice in one group names no one
            // result, whatever their values (empty or holding markup alike)
            int codigos = 0, mensajes = 0;
            for (const DocumentoXml::Nodo& h : g.Todos(QStringLiteral("*"))) {
                const QString nombre = h.Nombre();
                if ((nombre == QLatin1String("dCodRes") && ++codigos > 1) || (nombre == QLatin1String("dMsgRes") && ++mensajes > 1)) {
                    Codigos = QStringList{QString()};
                    Mensajes = QStringList{QString()};
                    return false;
                }
                // an empty element gives no value; one holding markup none either
                QString texto;
                int piezas = 0;
                // An element that gives no text is passed over without moving the index, so its
                // entry stays blank.
                if (DocumentoXml::ValorDe(h.Manejador(), texto, &piezas) && piezas > 0 &&
                    !RecorreResultadosProceso(texto, {nombre, grupo}, contador, Codigos, Mensajes))
                    return true;
            }
        }
    return true;
}

// The first copy sets the lists and the others must match it exactly, in codes, messages and
// order. With no copies the result is true with one blank entry. A disagreement leaves the same
// blank entry, so the return value must be checked before a blank code is read as no error.
bool LeerResultadosCopias(const QList<DocumentoXml::Nodo>& Copias, QStringList& Codigos, QStringList& Mensajes)
{
    bool unicos = LeerResultadosProceso(Copias.mid(0, 1), Codigos, Mensajes);
    for (qsizetype i = 1; unicos && i < Copias.size(); ++i) {
        QStringList c, m;
        if (!LeerResultadosProceso({Copias[i]}, c, m) || c != Codigos || m != Mensajes) unicos = false;
    }
    if (!unicos) {
        Codigos = QStringList{QString()};
        Mensajes = QStringList{QString()};
    }
    return unicos;
}

AFIPWS::CajasRespuesta CajasSIFEN(const QString& Respuesta, qint32 IdSolicitud)
{
    // Uses the same folder and name pattern as the file that ControlaDatosReproceso saves for a
    // text that does not parse.
    return AFIPWS::CajasRespuesta(Respuesta, CI::CarpetaEmpresa + QStringLiteral("WSSIFENResp") + QString::number(IdSolicitud));
}

void MostrarErroresSIFEN(const QString& Respuesta, qint32 IdSolicitud, const QString& Encabezado, const QStringList& Codigos,
                         const QStringList& Mensajes, const QString& Detalle, const QString& Titulo)
{
    AFIPWS::CajasRespuesta cajas = CajasSIFEN(Respuesta, IdSolicitud);
    MostrarErroresSIFEN(cajas, Encabezado, Codigos, Mensajes, Detalle, Titulo);
}

void MostrarErroresSIFEN(AFIPWS::CajasRespuesta& Cajas, const QString& Encabezado, const QStringList& Codigos,
                         const QStringList& Mensajes, const QString& Detalle, const QString& Titulo)
{
    // Entries with an empty code are filtered out, so the initial blank entry shows no box.
    // Mensajes is read with value, which gives an empty text if that list is shorter than the
    // codes.
    Cajas.CajasPorEntrada(
        Codigos.size(), [&](qsizetype i) { return !Codigos[i].isEmpty(); },
        [&](qsizetype i) {
            MsgBox(Encabezado + QStringLiteral("Código de Error = ") + Codigos[i] + CRLF + CRLF +
                       QStringLiteral("Descripción del Error = ") + Mensajes.value(i) + Detalle,
                   vbCritical, Titulo);
        },
        Titulo, vbCritical);
}

} // namespace SETWS
