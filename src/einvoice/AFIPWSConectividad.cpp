/*
 * Builds the SOAP requests of the connectivity checks, sends them and turns each answer into a yes
 * or no. The dummy checks differ in their data alone: each fills a Dummy with its action, envelope
 * and element names and hands it to Consulta, which sends it, passes the answer through
 * RevisarRespuesta and reads the states with Elemento. FEUltNroRequest keeps the same order of
 * send, load check, gate and reading, but needs a ticket first and must rule out a service error
 * before its number counts. An empty answer ends without a box from here; failures found in an
 * answer that did arrive are told in one.
 */
#include "einvoice/AFIPWSConectividad.h"

#include "data/Types.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSEmision.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QStringList>

namespace AFIPWS {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Declaracion = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
const QString Soap11 = QStringLiteral(
    "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">");
const QString SobreSoapenv = QStringLiteral("xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"");
const QString NsWSFE = QStringLiteral("http://ar.gov.afip.dif.facturaelectronica/");
const QString NsWSFEv1 = QStringLiteral("http://ar.gov.afip.dif.FEV1/");
const QString NsWSFEX = QStringLiteral("http://ar.gov.afip.dif.fex/");
const QString NsWSFEXv1 = QStringLiteral("http://ar.gov.afip.dif.fexv1/");
const QString NsMTXCA = QStringLiteral("http://impl.service.wsmtxca.afip.gov.ar/service/");
const QString NsFCE = QStringLiteral("http://ar.gob.afip.wsfecred/FECredService/");
const QString NsA5 = QStringLiteral("http://a5.soap.ws.server.puc.sr/");

// A reference to the shared settings, not a copy, so FEUltNroRequest reads the token and sign as
// they stand after ObtenerTokenYSign has run.
const Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }

// Wraps the lines of cuerpo in the declaration, envelope and body, joined by CRLF; a body of one
// line gives six. The lines go in as they are, so values inside them must already be fit for XML.
QString SobreSoap11(const QStringList& cuerpo)
{
    return (QStringList{Declaracion, Soap11, QStringLiteral("<soap:Body>")} + cuerpo +
            QStringList{QStringLiteral("</soap:Body>"), QStringLiteral("</soap:Envelope>")})
        .join(CRLF);
}

// A missing element is the check's run-time failure.
struct Falla {
    qint32 numero;
    QString descripcion;
};

void MuestraFalla(const Falla& f, const QString& titulo)
{
    Interfaz::MsgBox(QStringLiteral("Descripción: ") + f.descripcion + Interfaz::DosLineas() + QStringLiteral("Error Nº: ") +
                         QString::number(f.numero),
                     Interfaz::vbCritical, titulo);
}

// The one value of a leaf below the method's response the gate handed back
// (every copy), as written: left out, or two values, is a failure.
bool Elemento(const Identidad::Paso& paso, const QString& ruta, QString& texto, Falla& falla)
{
    // Requerido goes first because it reports a leaf left out and copies that differ once trimmed.
    // It leaves the trimmed text in texto, which is replaced below by the text as written.
    const QString motivo = Emision::Requerido(paso.operacion, ruta, texto);
    if (!motivo.isEmpty()) {
        falla = {91, motivo};
        return false;
    }
    // as written: a state with a blank is no "OK", so copies that differ
    // only in a blank are two values, whichever comes first
    const QList<DocumentoXml::Nodo> copias = Emision::Copias(paso.operacion, ruta);
    texto = copias.value(0).Texto();
    for (const DocumentoXml::Nodo& c : copias)
        if (const QString otro = c.Texto(); otro != texto) {
            falla = {91, QStringLiteral("La respuesta trae valores distintos de ") + ruta + QStringLiteral(" (\"") + texto.left(40) +
                             QStringLiteral("\" y \"") + otro.left(40) + QStringLiteral("\")")};
            return false;
        }
    return true;
}

struct Dummy {
    // Callers fill this struct by position and its first fields are all QString, so a field added
    // or moved in the middle would shift the values after it without a compile error.
    QString tipo, accion, request;
    // raiz is put straight before each state's name, so it has to end in a slash unless it is
    // empty: "FEDummyResult/" and "AppServer" give "FEDummyResult/AppServer".
    QString respuesta, raiz;  // the method's response, and the states' path below it
    QString titulo, error;
    // Needs three names, in the order application, database, authorisation: Consulta takes the
    // values by index and compares them joined.
    QStringList estados;
};

bool Consulta(const Dummy& m, QString& respuesta, bool mostrar)
{
    qint32 numero = 0;
    QString descripcion;
    // Emptied before the send, so an answer the caller still holds from an earlier check cannot
    // pass the isEmpty test as this one's.
    respuesta.clear();
    // loaded once, by the send
    DocumentoXml::Documento d;
    ConsumirServicioWeb(Identidad::Op::Dummies, m.tipo, m.accion, m.request, respuesta, numero, descripcion, &d);
    // the transport has already said why
    if (respuesta.isEmpty()) return false;
    if (!d.Cargado()) {
        const auto& e = d.Error();
        MuestraFalla({e.codigo, e.razon}, m.error);
        return false;
    }
    // The states are then read below the nodes this gate hands back, not searched for in the whole
    // document, so a like-named element elsewhere does not count.
    const Identidad::Paso paso = RevisarRespuesta(Identidad::Op::Dummies, d, m.respuesta);
    if (!paso.Abierto()) {
        MuestraFalla({91, Identidad::Motivo(paso.veredicto)}, m.error);
        return false;
    }
    QStringList valores;
    Falla falla;
    for (const QString& e : m.estados) {
        QString v;
        // The first state that cannot be read ends the check with one box, and the states already
        // read are not shown, even with mostrar.
        if (!Elemento(paso, m.raiz + e, v, falla)) {
            MuestraFalla(falla, m.error);
            return false;
        }
        valores << v.toUpper();
    }
    // Shown before the verdict, so the user also sees which server is down when the check is about
    // to return false. The loop has added one value per name, which is what makes these indexes
    // valid.
    if (mostrar) MuestraRespuestaDummy(valores[0], valores[1], valores[2], m.titulo);
    // Three states of "OK" join to "OKOKOK". A lower-case "ok" was raised above and passes, but a
    // blank was kept: "OK ", "OK", "OK" join to "OK OKOK" and fail.
    return valores.join(QString()) == QLatin1String("OKOKOK");
}

// XML names are case-sensitive, so a service read with the other list would seem to have left out
// its states.
const QStringList EstadosMinusculas{QStringLiteral("appserver"), QStringLiteral("dbserver"), QStringLiteral("authserver")};
const QStringList EstadosMayusculas{QStringLiteral("AppServer"), QStringLiteral("DbServer"), QStringLiteral("AuthServer")};

} // namespace

bool FEDummy(QString& respuesta, bool mostrar)
{
    // This setting sends the check to the other service before the version is looked at, so
    // WSVersionXML has no say here.
    if (P().WSRGFE == QLatin1String("2904")) return MTXCADummy(respuesta, mostrar);
    // The version decides the namespace, the action and the case of the state names together;
    // changing one of them alone would break the request or the reading.
    const bool v1 = P().WSVersionXML == QLatin1String("1");
    const QString ns = v1 ? NsWSFEv1 : NsWSFE;
    return Consulta({QStringLiteral("A"), ns + QStringLiteral("FEDummy"),
                     SobreSoap11({QStringLiteral("<FEDummy xmlns=\"") + ns + QStringLiteral("\" />")}),
                     QStringLiteral("FEDummyResponse"), QStringLiteral("FEDummyResult/"), QStringLiteral("FEDummy"),
                     QStringLiteral("Error FEDummy"), v1 ? EstadosMayusculas : EstadosMinusculas},
                    respuesta, mostrar);
}

bool MTXCADummy(QString& respuesta, bool mostrar)
{
    // The body is empty, so the action passed below is what names the operation.
    const QString request = QStringList{QStringLiteral("<soapenv:Envelope ") + SobreSoapenv + QStringLiteral(" xmlns:ser=\"") + NsMTXCA +
                                            QStringLiteral("\">"),
                                        QStringLiteral("<soapenv:Header/>"), QStringLiteral("<soapenv:Body/>"),
                                        QStringLiteral("</soapenv:Envelope>")}
                                .join(CRLF);
    // The empty path means the states stand directly below dummyResponse, with no result element
    // between.
    return Consulta({QStringLiteral("A"), NsMTXCA + QStringLiteral("dummy"), request,
                     QStringLiteral("dummyResponse"), QString(), QStringLiteral("MTXCADummy"),
                     QStringLiteral("Error MTXCADummy"), EstadosMinusculas},
                    respuesta, mostrar);
}

bool FEXDummy(QString& respuesta, bool mostrar)
{
    // The export service has a version setting of its own. Both versions spell the states alike,
    // so the namespace is all that changes.
    const QString ns = P().WSVersionXMLFEX == QLatin1String("1") ? NsWSFEXv1 : NsWSFEX;
    return Consulta({QStringLiteral("E"), ns + QStringLiteral("FEXDummy"),
                     SobreSoap11({QStringLiteral("<FEXDummy xmlns=\"") + ns + QStringLiteral("\" />")}),
                     QStringLiteral("FEXDummyResponse"), QStringLiteral("FEXDummyResult/"), QStringLiteral("FEXDummy"),
                     QStringLiteral("Error FEXDummy"), EstadosMayusculas},
                    respuesta, mostrar);
}

bool FCEDummy(QString& respuesta, bool mostrar)
{
    const QString request =
        QStringList{Declaracion, QStringLiteral("<soapenv:Envelope ") + SobreSoapenv + QStringLiteral(">"),
                    QStringLiteral("<soapenv:Header/>"), QStringLiteral("<soapenv:Body/>"), QStringLiteral("</soapenv:Envelope>")}
            .join(CRLF);
    return Consulta({QStringLiteral("FCE"), NsFCE + QStringLiteral("dummy"), request,
                     QStringLiteral("dummyResponse"), QStringLiteral("dummyReturn/"), QStringLiteral("FCEDummy"),
                     QStringLiteral("Error FCEDummy"), EstadosMinusculas},
                    respuesta, mostrar);
}

bool ConstanciaInscripcionDummy(QString& respuesta, bool mostrar)
{
    // Here the action is empty and the body's a5:dummy element names the operation, the reverse of
    // MTXCADummy and FCEDummy.
    const QString request = QStringList{QStringLiteral("<soapenv:Envelope ") + SobreSoapenv + QStringLiteral(" xmlns:a5=\"") + NsA5 +
                                            QStringLiteral("\">"),
                                        QStringLiteral("<soapenv:Header/>"), QStringLiteral("<soapenv:Body>"),
                                        QStringLiteral("<a5:dummy/>"), QStringLiteral("</soapenv:Body>"),
                                        QStringLiteral("</soapenv:Envelope>")}
                                .join(CRLF);
    return Consulta({QStringLiteral("CI"), QString(), request, QStringLiteral("dummyResponse"), QStringLiteral("return/"),
                     QStringLiteral("Constancia Inscripción Dummy"), QStringLiteral("Error Constancia Inscripción Dummy"),
                     EstadosMinusculas},
                    respuesta, mostrar);
}

bool FEUltNroRequest(QString& respuesta, qint64& ultimo, bool mostrar)
{
    // Zeroed first, so the early returns below leave 0 and not the caller's former number.
    ultimo = 0;
    respuesta.clear();
    const QString titulo = QStringLiteral("FEUltNroRequest");
    // The callable may be unset, hence the test before the call. It has to run before the request
    // is built, since the token and sign go into the text.
    if (!ObtenerTokenYSign || !ObtenerTokenYSign(QStringLiteral("wsfe"))) return false;
    const QString request = SobreSoap11(
        {QStringLiteral("<FEUltNroRequest xmlns=\"") + NsWSFE + QStringLiteral("\">"), QStringLiteral("<argAuth>"),
         QStringLiteral("<Token>") + P().WSToken.trimmed() + QStringLiteral("</Token>"),
         QStringLiteral("<Sign>") + P().WSSign.trimmed() + QStringLiteral("</Sign>"),
         QStringLiteral("<cuit>") + P().CuitNumerico + QStringLiteral("</cuit>"), QStringLiteral("</argAuth>"),
         QStringLiteral("</FEUltNroRequest>")});
    qint32 numero = 0;
    QString descripcion;
    DocumentoXml::Documento d;
    ConsumirServicioWeb(Identidad::Op::WSFEUltimoId, QStringLiteral("A"), NsWSFE + QStringLiteral("FEUltNroRequest"), request, respuesta, numero,
                        descripcion, &d);
    if (respuesta.isEmpty()) return false;
    const QString error = QStringLiteral("Error FEUltNroRequest");
    if (!d.Cargado()) {
        MuestraFalla({d.Error().codigo, d.Error().razon}, error);
        return false;
    }
    // a number that names nothing of the request: read in the method's response
    const Identidad::Paso paso = RevisarRespuesta(Identidad::Op::WSFEUltimoId, d, QStringLiteral("FEUltNroRequestResponse"));
    if (!paso.Abierto()) {
        MuestraFalla({91, Identidad::Motivo(paso.veredicto)}, error);
        return false;
    }
    const QString raiz = QStringLiteral("FEUltNroRequestResult/");
    QString codigo, mensaje, valor;
    Falla falla;
    // Both error elements are required even in a good answer: one without percode is a failure,
    // not a success. The second is not read when the first fails, so falla tells of the first.
    if (!Elemento(paso, raiz + QStringLiteral("RError/percode"), codigo, falla) ||
        !Elemento(paso, raiz + QStringLiteral("RError/perrmsg"), mensaje, falla)) {
        MuestraFalla(falla, error);
        return false;
    }
    // a code that is no number is an error still, never the 0 of success
    const qint32 nCodigo = Codigo(codigo);
    if (nCodigo != 0) {
        Interfaz::MsgBox(QStringLiteral("Código de Error = ") + QString::number(nCodigo) + Interfaz::DosLineas() +
                             QStringLiteral("Descripción del Error = ") + mensaje,
                         Interfaz::vbCritical, titulo);
        return false;
    }
    // Read after the code has proved to be 0, so a number that comes beside an error is not handed
    // out.
    if (!Elemento(paso, raiz + QStringLiteral("nro/value"), valor, falla)) {
        MuestraFalla(falla, error);
        return false;
    }
    bool ok = false;
    // Elemento gives the text as written, so blanks are cut here: " 15 " gives 15, while "15a"
    // leaves ok false. 64 bits are needed, since IdSolicitud can build 00050000000123, beyond a
    // 32-bit number.
    ultimo = valor.trimmed().toLongLong(&ok);
    if (!ok) {
        ultimo = 0;
        MuestraFalla({13, QStringLiteral("El identificador no es un número: ") + valor}, error);
        return false;
    }
    if (mostrar)
        Interfaz::MsgBox(QStringLiteral("Ultimo Número ID de Lote = ") + QString::number(ultimo), Interfaz::vbInformation, titulo);
    return true;
}

} // namespace AFIPWS
