/*
 * Builds the SOAP requests that ask the invoicing services for their code tables and for single
 * values, sends them, and turns the answers into a bool, the raw answer text and message boxes.
 * Every query takes the same path: ticket, envelope, transport, identity check of the answer,
 * errors, then events or the value. Table queries are rows of static arrays run by ConsultarTabla;
 * value queries describe themselves in a ConsultaValor run by Consultar, except the WSMTXCA rate,
 * which has a function of its own. Token, sign, CUIT, regime and export version are read from the
 * shared Types::ParametrosEmpresa at each call, so the ticket must be obtained before the envelope
 * is written.
 */
#include "einvoice/AFIPWSParametros.h"

#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSEmision.h"
#include "einvoice/EscritorLineas.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QRegularExpression>
#include <functional>

namespace AFIPWS {

namespace {

const QString CRLF = QStringLiteral("\r\n");
// The service namespaces serve both as the xmlns of the request and as the start of the
// SOAPAction. The operation name is appended with nothing between, so the closing slash must stay.
const QString NsWSFEv1 = QStringLiteral("http://ar.gov.afip.dif.FEV1/");
const QString NsWSFEX = QStringLiteral("http://ar.gov.afip.dif.fex/");
const QString NsWSFEXv1 = QStringLiteral("http://ar.gov.afip.dif.fexv1/");
const QString NsMTXCA = QStringLiteral("http://impl.service.wsmtxca.afip.gov.ar/service/");
const QString NsSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Hands out a reference, not a copy, so an envelope sees the token and sign as they stand when it
// is built.
const Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }

// The export service's namespace of the company's version: WSFEXv1 when
// ParametrosEmpresa.WSVersionXMLFEX is "1", the first version otherwise.
QString EspacioNombresFEX() { return P().WSVersionXMLFEX == QLatin1String("1") ? NsWSFEXv1 : NsWSFEX; }

// ObtenerTokenYSign is a hook that may be unset; it is tested before the call, and an unset hook
// counts as having no ticket. The queries then return false with respuesta empty and show no box
// themselves.
bool HayTicket(const QString& servicio) { return ObtenerTokenYSign && ObtenerTokenYSign(servicio); }

// A run-time failure of a query: what the original raised as an error.
struct Falla {
    // Numbers set here: 91 when a required leaf is left out or repeated, 13 when its text is not
    // in the expected form.
    qint32 numero = 0;
    QString descripcion;
};

void MuestraFalla(const Falla& f, const QString& titulo)
{
    Interfaz::MsgBox(QStringLiteral("Descripción: ") + f.descripcion + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                         QString::number(f.numero),
                     Interfaz::vbCritical, titulo);
}

// The one value of a leaf the answer must hold, read below the nodes the
// gate handed back (every copy): left out, or two values, is a failure.
bool Requerido(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta, QString& texto, Falla& falla)
{
    // Emision::Requerido answers with the reason for a failure, so an empty text means success.
    // falla is written only on failure.
    const QString motivo = Emision::Requerido(nodos, ruta, texto);
    if (!motivo.isEmpty()) falla = {91, motivo};
    return motivo.isEmpty();
}

// A rate as the schemas write it (xs:decimal: a sign, digits and a point,
// blanks around): anything else is no rate, never 0 or a number's start.
bool Cotizacion(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta, double& cotizacion, Falla& falla)
{
    QString texto;
    if (!Requerido(nodos, ruta, texto, falla)) return false;
    // The pattern is checked before the conversion because the whole text must be a number:
    // "1050.50", "-3" and ".5" pass, while "1,050", "1e3" and an empty text fail. The point is the
    // only decimal mark allowed.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = texto.trimmed();
    if (!decimal.match(t).hasMatch()) {
        // The offending text is cut to 40 characters to keep the box readable. cotizacion is left
        // as the caller had it.
        falla = {13, QStringLiteral("La cotización de la respuesta no es un número: \"") + t.left(40) + QLatin1Char('"')};
        return false;
    }
    cotizacion = t.toDouble();
    return true;
}

// "yyyymmdd" as "dd/mm/yyyy".
QString FechaDDMMAAAA(const QString& t) { return t.mid(6, 2) + QLatin1Char('/') + t.mid(4, 2) + QLatin1Char('/') + t.left(4); }

// ---- envelopes ----

// WSFEv1 and WSFEX: declaration, soap:Envelope, the operation in its
// namespace, Auth; extra writes the operation's own elements. The export
// permit check sits every level one blank deeper.
QString SobreSoap(const QString& operacion, const QString& ns, const QString& cuitNombre, int desplazo,
                  const std::function<void(EscritorLineas&, int dentroAuth, int trasAuth)>& extra = {})
{
    EscritorLineas e;
    // Blanks before each level. With desplazo 0 they are 3, 7, 11 and 15; with 1 they are 4, 8, 12
    // and 16. The declaration and the soap:Envelope tags stay at 0 in both cases.
    const int body = 3 + desplazo, op = 7 + desplazo, auth = 11 + desplazo, hoja = 15 + desplazo;
    e.Linea(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"))
        .Linea(0, QStringLiteral("<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap=\"") +
                      NsSoap + QStringLiteral("\">"))
        .Abre(body, QStringLiteral("soap:Body"))
        .Linea(op, QLatin1Char('<') + operacion + QStringLiteral(" xmlns=\"") + ns + QStringLiteral("\">"))
        .Abre(auth, QStringLiteral("Auth"))
        .Hoja(hoja, QStringLiteral("Token"), P().WSToken.trimmed())
        .Hoja(hoja, QStringLiteral("Sign"), P().WSSign.trimmed())
        .Hoja(hoja, cuitNombre, P().CuitNumerico);
    // extra is called twice, and the argument that is not negative tells it where it stands. This
    // first call comes while Auth is still open, with the leaf indent (15) and -1.
    if (extra) extra(e, hoja, -1);
    e.Cierra(auth, QStringLiteral("Auth"));
    // The second call comes after Auth is closed, with -1 and Auth's own indent (11), for elements
    // that are siblings of Auth. A callback has to test its argument, or it would write its
    // elements in both places.
    if (extra) extra(e, -1, auth);
    e.Cierra(op, operacion).Cierra(body, QStringLiteral("soap:Body")).Cierra(0, QStringLiteral("soap:Envelope"));
    return e.Texto();
}

// WSMTXCA: soapenv:Envelope with the service's prefix, authRequest first.
QString SobreMTXCA(const QString& elemento, const QString& codigoMoneda = QString(), bool conMoneda = false)
{
    EscritorLineas e;
    e.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"") + NsSoap + QStringLiteral("\" xmlns:ser=\"") + NsMTXCA +
                   QStringLiteral("\">"))
        .Linea(3, QStringLiteral("<soapenv:Header/>"))
        .Abre(3, QStringLiteral("soapenv:Body"))
        .Abre(6, QStringLiteral("ser:") + elemento)
        .Abre(9, QStringLiteral("authRequest"))
        .Hoja(12, QStringLiteral("token"), P().WSToken.trimmed())
        .Hoja(12, QStringLiteral("sign"), P().WSSign.trimmed())
        .Hoja(12, QStringLiteral("cuitRepresentada"), P().CuitNumerico)
        .Cierra(9, QStringLiteral("authRequest"));
    // The currency goes after authRequest, as its sibling. conMoneda decides and not the text, so
    // an empty code is still passed on to Hoja. The code comes from the caller and is escaped so
    // that it cannot break the XML.
    if (conMoneda) e.Hoja(9, QStringLiteral("codigoMoneda"), ReemplazarEntidadesXML(true, codigoMoneda.trimmed()));
    e.Cierra(6, QStringLiteral("ser:") + elemento).Cierra(3, QStringLiteral("soapenv:Body")).Cierra(0, QStringLiteral("soapenv:Envelope"));
    return e.Texto();
}

// ---- the table queries ----

enum class Servicio { FEv1, MTXCA, FEX };

// One row of a table query. The texts are plain literals: elemento is converted as Latin-1, titulo
// as UTF-8 because titles may carry accents ("Consultar Alícuotas de IVA").
struct Tabla {
    Servicio servicio;
    const char* elemento;   // the operation (WSMTXCA: its request element)
    const char* titulo;     // of the error boxes; nullptr: the rejection boxes
    bool eventos;           // the events are read and shown too
};

// The response element of a method's request element ("xRequest" or "x"):
// the node of its answer everything is read below.
QString ElementoRespuesta(const QString& pedido)
{
    // "Request" has 7 letters: "consultarMonedasRequest" gives "consultarMonedasResponse", and
    // "FEParamGetTiposCbte", without the suffix, gives "FEParamGetTiposCbteResponse".
    const QString metodo = pedido.endsWith(QLatin1String("Request")) ? pedido.chopped(7) : pedido;
    return metodo + QStringLiteral("Response");
}

// One table query: ticket, envelope, transport, errors (and events).
bool ConsultarTabla(const Tabla& t, QString& respuesta)
{
    // Cleared before anything can fail, so no earlier answer survives a missing ticket.
    respuesta.clear();
    const QString elemento = QString::fromLatin1(t.elemento);
    QString servicio, tipo, accion, request;
    // This first switch settles only what the ticket needs, plus the transport's type letter. The
    // envelope waits for the second switch, because it copies the token and sign that are in place
    // at that moment.
    switch (t.servicio) {
    case Servicio::FEv1:
        servicio = QStringLiteral("wsfe");
        tipo = QStringLiteral("A");
        break;
    case Servicio::MTXCA:
        servicio = QStringLiteral("wsmtxca");
        tipo = QStringLiteral("A");
        break;
    case Servicio::FEX:
        servicio = QStringLiteral("wsfex");
        tipo = QStringLiteral("E");
        break;
    }
    if (!HayTicket(servicio)) return false;
    switch (t.servicio) {
    case Servicio::FEv1:
        // The same name is the request element and the end of the SOAPAction. For WSMTXCA that
        // name keeps its "Request" ending in both; only the response name drops it.
        request = SobreSoap(elemento, NsWSFEv1, QStringLiteral("Cuit"), 0);
        accion = NsWSFEv1 + elemento;
        break;
    case Servicio::MTXCA:
        request = SobreMTXCA(elemento);
        accion = NsMTXCA + elemento;
        break;
    case Servicio::FEX:
        request = SobreSoap(elemento, EspacioNombresFEX(), QStringLiteral("Cuit"), 0);
        accion = EspacioNombresFEX() + elemento;
        break;
    }
    qint32 numero = 0;
    QString descripcion;
    DocumentoXml::Documento d;
    ConsumirServicioWeb(Identidad::Op::FEv1Parametros, tipo, accion, request, respuesta, numero, descripcion, &d);
    // An empty answer is the sign that the transport failed; no box is shown from here.
    if (respuesta.isEmpty()) return false;
    const Identidad::Paso paso = RevisarRespuesta(Identidad::Op::FEv1Parametros, d, ElementoRespuesta(elemento));
    // An answer that does not pass the identity check is reported and read no further. respuesta
    // keeps its text, so a caller must go by the returned bool and not by whether respuesta is
    // filled.
    if (!paso.Abierto()) {
        Emision::RespuestaAjena(Identidad::Motivo(paso.veredicto), t.titulo ? QString::fromUtf8(t.titulo) : elemento);
        return false;
    }
    Codigos errores, eventos;
    Mensajes mensajes, textosEventos;
    if (!Emision::ErroresUnicos(paso.errores, t.titulo ? QString::fromUtf8(t.titulo) : elemento, errores, mensajes)) return false;
    if (t.eventos) LeerEventos(paso.errores, eventos, textosEventos);
    // The entry at 0 alone decides the outcome; the others matter only to the boxes.
    const bool ok = errores.value(0) == 0;
    CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
    if (!ok) {
        // titulo has two uses: it names the error boxes, and its absence selects MostrarRechazo
        // instead. Giving a title to a row that has nullptr therefore changes which boxes the user
        // sees.
        if (t.titulo) MuestraErroresWS(cajas, errores, mensajes, QString(), QString::fromUtf8(t.titulo));
        else MostrarRechazo(cajas, errores, mensajes, QString());
    }
    // Events are shown after the errors and do not alter the result: a refused query with events
    // shows both and still returns false.
    if (t.eventos) MostrarEventos(cajas, eventos, textosEventos);
    return ok;
}

// Rows in the order of the WSFEv1 members; the WSMTXCA twin of a WSFEv1 row
// is the row at the same place of its block.
const Tabla TablasFE[] = {
    {Servicio::FEv1, "FEParamGetTiposCbte", "FEParamGetTiposCbte", false},
    {Servicio::FEv1, "FEParamGetTiposIva", "Consultar Alícuotas de IVA", false},
    {Servicio::FEv1, "FEParamGetTiposTributos", "FEParamGetTiposTributos", false},
    {Servicio::FEv1, "FEParamGetTiposMonedas", "FEParamGetTiposMonedas", false},
    {Servicio::FEv1, "FEParamGetTiposOpcional", "FEParamGetTiposOpcional", false},
    {Servicio::FEv1, "FEParamGetPtosVenta", "FEParamGetPtosVenta", false},
    {Servicio::FEv1, "FEParamGetActividades", "FEParamGetActividades", true},
};
// Seven rows, like TablasFE, and in the same order, because TablaFE picks from either array with
// one index. Under "2904", index 1 gives consultarAlicuotasIVARequest in place of
// FEParamGetTiposIva. A row added, removed or moved here needs the same change in TablasFE and in
// the indexes of both groups of functions below.
const Tabla TablasMTXCA[] = {
    {Servicio::MTXCA, "consultarTiposComprobanteRequest", nullptr, false},
    {Servicio::MTXCA, "consultarAlicuotasIVARequest", nullptr, false},
    {Servicio::MTXCA, "consultarTiposTributoRequest", nullptr, false},
    {Servicio::MTXCA, "consultarMonedasRequest", nullptr, false},
    {Servicio::MTXCA, "consultarTiposDatosAdicionalesRequest", "MTXCAParamGetTiposOpcional", false},
    {Servicio::MTXCA, "consultarPuntosVentaRequest", nullptr, false},
    {Servicio::MTXCA, "consultarActividadesVigentesRequest", nullptr, true},
};
// These rows have no twin in another service. Only the FEXGetPARAM functions below index them, so
// the order has to match those numbers alone.
const Tabla TablasFEX[] = {
    {Servicio::FEX, "FEXGetPARAM_MON", "FEXGetPARAM_MON", false},
    {Servicio::FEX, "FEXGetPARAM_DST_pais", "FEXGetPARAM_DST_pais", false},
    {Servicio::FEX, "FEXGetPARAM_UMed", "FEXGetPARAM_UMed", false},
    {Servicio::FEX, "FEXGetPARAM_Incoterms", "FEXGetPARAM_Incoterms", false},
    {Servicio::FEX, "FEXGetPARAM_Idiomas", "FEXGetPARAM_Idiomas", false},
    {Servicio::FEX, "FEXGetPARAM_Tipo_Expo", "FEXGetPARAM_Tipo_Expo", false},
    {Servicio::FEX, "FEXGetPARAM_Tipo_Cbte", "FEXGetPARAM_Tipo_Cbte", false},
    {Servicio::FEX, "FEXGetPARAM_DST_CUIT", "FEXGetPARAM_DST_CUIT", false},
};

bool Regimen2904() { return P().WSRGFE == QLatin1String("2904"); }

// A WSFEv1 table, or its WSMTXCA twin under the regime "2904".
bool TablaFE(int i, QString& respuesta)
{
    // i must be from 0 to 6; it is not checked. The regime is read at each call, so a change of
    // the company's parameters takes effect on the next query.
    return ConsultarTabla(Regimen2904() ? TablasMTXCA[i] : TablasFE[i], respuesta);
}

} // namespace

// The number is the row's place in TablasFE and, under the other regime, in TablasMTXCA.
bool FEParamGetTiposCbte(QString& r) { return TablaFE(0, r); }
bool FEParamGetTiposIva(QString& r) { return TablaFE(1, r); }
bool FEParamGetTiposTributos(QString& r) { return TablaFE(2, r); }
bool FEParamGetTiposMonedas(QString& r) { return TablaFE(3, r); }
bool FEParamGetTiposOpcional(QString& r) { return TablaFE(4, r); }
bool FEParamGetPtosVenta(QString& r) { return TablaFE(5, r); }
bool FEParamGetActividades(QString& r) { return TablaFE(6, r); }

// These go straight to WSMTXCA whatever the regime is.
bool MTXCAParamGetTiposCbte(QString& r) { return ConsultarTabla(TablasMTXCA[0], r); }
bool MTXCAParamGetTiposIva(QString& r) { return ConsultarTabla(TablasMTXCA[1], r); }
bool MTXCAParamGetTiposTributos(QString& r) { return ConsultarTabla(TablasMTXCA[2], r); }
bool MTXCAParamGetTiposMonedas(QString& r) { return ConsultarTabla(TablasMTXCA[3], r); }
bool MTXCAParamGetTiposOpcional(QString& r) { return ConsultarTabla(TablasMTXCA[4], r); }
bool MTXCAParamGetPtosVenta(QString& r) { return ConsultarTabla(TablasMTXCA[5], r); }
bool MTXCAParamGetActividades(QString& r) { return ConsultarTabla(TablasMTXCA[6], r); }

// The number is the row's place in TablasFEX; the regime plays no part.
bool FEXGetPARAM_MON(QString& r) { return ConsultarTabla(TablasFEX[0], r); }
bool FEXGetPARAM_DST_pais(QString& r) { return ConsultarTabla(TablasFEX[1], r); }
bool FEXGetPARAM_UMed(QString& r) { return ConsultarTabla(TablasFEX[2], r); }
bool FEXGetPARAM_Incoterms(QString& r) { return ConsultarTabla(TablasFEX[3], r); }
bool FEXGetPARAM_Idiomas(QString& r) { return ConsultarTabla(TablasFEX[4], r); }
bool FEXGetPARAM_Tipo_Expo(QString& r) { return ConsultarTabla(TablasFEX[5], r); }
bool FEXGetPARAM_Tipo_Cbte(QString& r) { return ConsultarTabla(TablasFEX[6], r); }
bool FEXGetPARAM_DST_CUIT(QString& r) { return ConsultarTabla(TablasFEX[7], r); }

// ------------------------------------------------------------------ values

bool MTXCAParamGetCotizacion(QString& respuesta, const QString& moneda, double& cotizacion, qint16 mostrar)
{
    const QString titulo = QStringLiteral("Consultar Cotización de la Moneda");
    respuesta.clear();
    if (!HayTicket(QStringLiteral("wsmtxca"))) return false;
    // Written with its "Request" ending, which the envelope and the SOAPAction use;
    // ElementoRespuesta drops it to find the answer's node.
    const QString elemento = QStringLiteral("consultarCotizacionMonedaRequest");
    qint32 numero = 0;
    QString descripcion;
    DocumentoXml::Documento d;
    ConsumirServicioWeb(Identidad::Op::FEv1Parametros, QStringLiteral("A"), NsMTXCA + elemento, SobreMTXCA(elemento, moneda, true), respuesta, numero,
                        descripcion, &d);
    if (respuesta.isEmpty()) return false;
    const Identidad::Paso paso = RevisarRespuesta(Identidad::Op::FEv1Parametros, d, ElementoRespuesta(elemento));
    if (!paso.Abierto()) {
        Emision::RespuestaAjena(Identidad::Motivo(paso.veredicto), titulo);
        return false;
    }
    Codigos errores;
    Mensajes mensajes;
    if (!Emision::ErroresUnicos(paso.errores, titulo, errores, mensajes)) return false;
    // A refusal returns before the rate is read, so cotizacion keeps the value the caller passed
    // in.
    if (errores.value(0) != 0) {
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        MostrarRechazo(cajas, errores, mensajes, QString());
        return false;
    }
    Falla falla;
    // The path is a single name because the leaf is looked up directly below the nodes the gate
    // returned, with no result node between as in the other two rate queries.
    if (!Cotizacion(paso.operacion, QStringLiteral("cotizacionMoneda"), cotizacion, falla)) {
        MuestraFalla(falla, titulo);
        return false;
    }
    if (mostrar)
        Interfaz::MsgBox(QStringLiteral("Cotización = ") + TextoNumero(cotizacion), Interfaz::vbInformation,
                         QStringLiteral("Cotización sugerida de la Aduana"));
    return true;
}

namespace {

// One of the value queries: what it sends and how it reads the answer.
struct ConsultaValor {
    // The callers fill this struct by position, so a field moved or inserted shifts their values;
    // new fields belong at the end, with a default. Consultar handles FEv1 and FEX only: anything
    // other than FEX is sent as WSFEv1.
    Servicio servicio;
    QString operacion;
    // tituloErrores heads the errors the service reports. tituloFalla heads what goes wrong on
    // this side: an answer that is not ours, or a value that is missing or malformed.
    QString tituloErrores, tituloFalla;
    bool eventos;           // false: return as soon as the error boxes were shown
    int desplazo = 0;       // blanks added to every level but the envelope
    // Called twice by SobreSoap, once inside Auth and once after it; the argument for the other
    // place is -1. It may be left empty when the operation has no elements of its own.
    std::function<void(EscritorLineas&, int dentroAuth, int trasAuth)> parametros;
    // Reads the values below the nodes the gate handed back and shows them;
    // false with falla on a missing element.
    std::function<bool(const QList<DocumentoXml::Nodo>&, Falla&)> leer;
    // What the answer is checked against. When the operation described here names a node, leer
    // receives that node and uses short paths ("Status"); otherwise it starts at the response
    // element and needs the full path from the result node.
    const Identidad::Operacion* descripcion = &Identidad::Op::FEv1Parametros;
};

bool Consultar(const ConsultaValor& c, QString& respuesta)
{
    respuesta.clear();
    const bool fex = c.servicio == Servicio::FEX;
    if (!HayTicket(fex ? QStringLiteral("wsfex") : QStringLiteral("wsfe"))) return false;
    // Taken once, so the envelope and the SOAPAction carry the same version of the export
    // namespace.
    const QString ns = fex ? EspacioNombresFEX() : NsWSFEv1;
    const QString request = SobreSoap(c.operacion, ns, QStringLiteral("Cuit"), c.desplazo, c.parametros);
    qint32 numero = 0;
    QString descripcion;
    DocumentoXml::Documento d;
    ConsumirServicioWeb(*c.descripcion, fex ? QStringLiteral("E") : QStringLiteral("A"), ns + c.operacion, request, respuesta, numero,
                        descripcion, &d);
    if (respuesta.isEmpty()) return false;
    // an operation that names its node has the gate hand it over; the rest
    // read below the method's response
    const Identidad::Paso paso = c.descripcion->nodo.isEmpty()
                                     ? RevisarRespuesta(*c.descripcion, d, ElementoRespuesta(c.operacion))
                                     : Identidad::Revisar(*c.descripcion, d, {});
    if (!paso.Abierto()) {
        Emision::RespuestaAjena(Identidad::Motivo(paso.veredicto), c.tituloFalla);
        return false;
    }
    Codigos errores, eventos;
    Mensajes mensajes, textosEventos;
    if (!Emision::ErroresUnicos(paso.errores, c.tituloFalla, errores, mensajes)) return false;
    LeerEventos(paso.errores, eventos, textosEventos);
    bool ok = errores.value(0) == 0;
    CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
    if (!ok) {
        MuestraErroresWS(cajas, errores, mensajes, QString(), c.tituloErrores);
        // With eventos false a refused query ends here and its events are not shown.
        if (!c.eventos) return false;
    } else {
        Falla falla;
        // Values are read only when the service reported no error. A failure here returns before
        // the events are shown, whatever eventos says.
        if (!c.leer(paso.operacion, falla)) {
            MuestraFalla(falla, c.tituloFalla);
            return false;
        }
    }
    if (c.eventos) MostrarEventos(cajas, eventos, textosEventos);
    return ok;
}

// The two exchange-rate queries read a rate and a date under one result node
// (raiz, below the response).
std::function<bool(const QList<DocumentoXml::Nodo>&, Falla&)> LeerCotizacion(const QString& raiz, const QString& valor,
                                                                               const QString& fecha, double& cotizacion,
                                                                               qint16 mostrar)
{
    // The texts are copied into the function, but cotizacion is held by reference: the caller's
    // variable must still exist when it runs. That holds here because Consultar calls it before
    // returning.
    return [=, &cotizacion](const QList<DocumentoXml::Nodo>& nodos, Falla& falla) {
        QString f;
        // raiz has to end in a slash, since the leaf name is appended directly:
        // "FEParamGetCotizacionResult/ResultGet/" and "MonCotiz". The rate is stored before the
        // date is looked up, so cotizacion counts only when the result is true.
        if (!Cotizacion(nodos, raiz + valor, cotizacion, falla) || !Requerido(nodos, raiz + fecha, f, falla)) return false;
        if (mostrar)
            Interfaz::MsgBox(QStringLiteral("Cotización = ") + TextoNumero(cotizacion) + CRLF + QStringLiteral("Fecha = ") +
                                 FechaDDMMAAAA(f.trimmed()),
                             Interfaz::vbInformation, QStringLiteral("Cotización sugerida de la Aduana"));
        return true;
    };
}

std::function<void(EscritorLineas&, int, int)> TrasAuth(const QString& nombre, const QString& valor)
{
    return [=](EscritorLineas& e, int, int tras) {
        // Writes on the second call only, when tras is Auth's indent; on the first it is -1 and
        // nothing is written.
        if (tras >= 0) e.Hoja(tras, nombre, ReemplazarEntidadesXML(true, valor.trimmed()));
    };
}

} // namespace

bool FEParamGetCotizacion(QString& respuesta, const QString& moneda, double& cotizacion, qint16 mostrar)
{
    // Under this regime the rate comes from WSMTXCA, whose envelope and answer differ too much for
    // Consultar.
    if (Regimen2904()) return MTXCAParamGetCotizacion(respuesta, moneda, cotizacion, mostrar);
    return Consultar({Servicio::FEv1, QStringLiteral("FEParamGetCotizacion"), QStringLiteral("Consultar Cotización"),
                      QStringLiteral("Error FEParamGetCotizacion"), false, 0, TrasAuth(QStringLiteral("MonId"), moneda),
                      LeerCotizacion(QStringLiteral("FEParamGetCotizacionResult/ResultGet/"),
                                     QStringLiteral("MonCotiz"), QStringLiteral("FchCotiz"), cotizacion, mostrar)},
                     respuesta);
}

bool FEXGetPARAM_Ctz(QString& respuesta, const QString& moneda, double& cotizacion, qint16 mostrar)
{
    return Consultar({Servicio::FEX, QStringLiteral("FEXGetPARAM_Ctz"), QStringLiteral("Consultar Cotización"),
                      QStringLiteral("Error FEXGetPARAM_Ctz"), false, 0, TrasAuth(QStringLiteral("Mon_id"), moneda),
                      LeerCotizacion(QStringLiteral("FEXGetPARAM_CtzResult/FEXResultGet/"),
                                     QStringLiteral("Mon_ctz"), QStringLiteral("Mon_fecha"), cotizacion, mostrar)},
                     respuesta);
}

bool FEXGetPARAM_PtoVenta(QString& respuesta)
{
    // No value is picked out: the reader accepts any answer without errors, and the caller works
    // from respuesta.
    return Consultar({Servicio::FEX, QStringLiteral("FEXGetPARAM_PtoVenta"), QStringLiteral("FEXGetPARAM_PtoVenta"),
                      QStringLiteral("Error FEXGetPARAM_PtoVenta"), true, 0, {},
                      [](const QList<DocumentoXml::Nodo>&, Falla&) { return true; }},
                     respuesta);
}

bool FEXGetLast_ID(QString& respuesta, qint64& ultimoId, qint16 mostrar)
{
    // Zero stands until a whole number has been read, so on false the caller finds 0.
    ultimoId = 0;
    return Consultar({Servicio::FEX, QStringLiteral("FEXGetLast_ID"), QStringLiteral("FEXGetLast_ID"),
                      QStringLiteral("Error FEXGetLast_ID"), true, 0, {},
                      [&](const QList<DocumentoXml::Nodo>& nodos, Falla& falla) {
                          QString v;
                          if (!Requerido(nodos, QStringLiteral("FEXGetLast_IDResult/FEXResultGet/Id"), v, falla)) return false;
                          // the whole number (the service's Ids pass 32 bits), never a silent 0
                          if (!Emision::Entero(v, ultimoId)) {
                              // Puts back the zero, whatever the conversion left behind.
                              ultimoId = 0;
                              falla = {13, QStringLiteral("El identificador no es un número: ") + v.left(40)};
                              return false;
                          }
                          if (mostrar)
                              Interfaz::MsgBox(QStringLiteral("Ultimo Número ID de Lote = ") + QString::number(ultimoId),
                                               Interfaz::vbInformation, QStringLiteral("FEXGetLast_ID"));
                          return true;
                      }},
                     respuesta);
}

bool FEXGetLast_CMP(const QString& puntoVenta, const QString& tipoComprobante, QString& respuesta, QString& numero,
                    qint16 mostrar)
{
    numero.clear();
    const QString titulo = QStringLiteral("Consultar Ultimo Comprobante Autorizado");
    // The name of the voucher type element depends on the export version: Cbte_Tipo with "1",
    // Tipo_cbte otherwise. It uses the same test as EspacioNombresFEX, and the two must agree.
    const bool v1 = P().WSVersionXMLFEX == QLatin1String("1");
    return Consultar(
        {Servicio::FEX, QStringLiteral("FEXGetLast_CMP"), titulo, titulo, true, 0,
         [&](EscritorLineas& e, int dentro, int) {
             // This operation takes its elements inside Auth, unlike the rate and permit queries,
             // so it writes on the first call and skips the second.
             if (dentro < 0) return;
             e.Hoja(dentro, QStringLiteral("Pto_venta"), ReemplazarEntidadesXML(true, puntoVenta))
                 .Hoja(dentro, v1 ? QStringLiteral("Cbte_Tipo") : QStringLiteral("Tipo_cbte"),
                       ReemplazarEntidadesXML(true, tipoComprobante));
         },
         [&](const QList<DocumentoXml::Nodo>& nodos, Falla& falla) {
             // below the node the gate handed over (FEXResult_LastCMP), read as
             // every last number is: one whole value of at most 8 digits
             if (const QString malo = Emision::UltimoNumero(Emision::Copias(nodos, QStringLiteral("Cbte_nro")), true, numero);
                 !malo.isEmpty()) {
                 falla = {13, QStringLiteral("La respuesta de la AFIP no trae un último número válido: ") + malo};
                 return false;
             }
             QString fecha;
             // "00000000" means that no voucher has been authorised yet, so no date is demanded
             // and the box shows it blank. For any other number, such as "00000123", a missing
             // date fails the query.
             if (numero != QLatin1String("00000000")) {
                 QString f;
                 if (!Requerido(nodos, QStringLiteral("Cbte_fecha"), f, falla)) {
                     // Without its date the number is withdrawn as well, so a false result does
                     // not leave a usable number behind.
                     numero.clear();
                     return false;
                 }
                 fecha = FechaDDMMAAAA(f);
             }
             if (mostrar)
                 Interfaz::MsgBox(QStringLiteral("Número de Comprobante = ") +
                                      RutinasZebrio::FormatoNroComprobante(puntoVenta + numero) + CRLF +
                                      QStringLiteral("Fecha del Comprobante   = ") + fecha,
                                  Interfaz::vbInformation, QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP"));
             return true;
         },
         &Identidad::Op::FEXUltimo},
        respuesta);
}

bool FEXCheck_Permiso(QString& respuesta, const QString& permiso, const QString& paisDestino, QString& estado,
                      qint16 mostrar)
{
    estado.clear();
    return Consultar({Servicio::FEX, QStringLiteral("FEXCheck_Permiso"), QStringLiteral("FEXCheck_Permiso"),
                      QStringLiteral("Error FEXCheck_Permiso"), true, 1,
                      [&](EscritorLineas& e, int, int tras) {
                          // The permit and its destination go after Auth. With the offset of 1
                          // used here, tras is 12 on the second call.
                          if (tras < 0) return;
                          e.Hoja(tras, QStringLiteral("ID_Permiso"), ReemplazarEntidadesXML(true, permiso.trimmed()))
                              .Hoja(tras, QStringLiteral("Dst_merc"), ReemplazarEntidadesXML(true, paisDestino.trimmed()));
                      },
                      [&](const QList<DocumentoXml::Nodo>& nodos, Falla& falla) {
                          // The status is handed back as received and not judged: true means that
                          // the query was answered, and the caller must look at estado to learn
                          // what was said of the permit.
                          if (!Requerido(nodos, QStringLiteral("Status"), estado, falla)) return false;
                          if (mostrar)
                              Interfaz::MsgBox(QStringLiteral("Permiso de Embarque Registrado en la Aduana = ") + estado,
                                               Interfaz::vbInformation, QStringLiteral("FEXCheck_Permiso"));
                          return true;
                      },
                      &Identidad::Op::FEXPermiso},
                     respuesta);
}

} // namespace AFIPWS
