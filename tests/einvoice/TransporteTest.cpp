// The two SOAP posts against a fake service on 127.0.0.1 over TLS from a
// test CA: every kind of answer, the dumps, the endpoint and the headers.
#include "ServicioFalso.h"
#include "support/Soporte.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ARBAWS.h"
#include "platform/Interfaz.h"
#include "platform/TransporteHttp.h"

#include <QFile>
#include <memory>

using namespace AFIPWS;

namespace {

// The token and the sign both contain SECRETO, so one search of a dump finds either of them. The
// Cuit is the part a dump must keep. The success test also compares this text with the posted
// body, so it must arrive unchanged.
const QString kPedido = QStringLiteral(
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ar=\"http://ar.gov.afip.dif.FEV1/\">"
    "<soap:Body><ar:FECAESolicitar><ar:Auth><ar:Token>SECRETO-TOKEN</ar:Token><ar:Sign>SECRETO-SIGN</ar:Sign>"
    "<ar:Cuit>20111111112</ar:Cuit></ar:Auth></ar:FECAESolicitar></soap:Body></soap:Envelope>");

// Wraps the inner part of a FECAESolicitar result in its envelope. An empty argument gives a
// well-formed answer whose result element is empty, which the tests use when only the trip
// matters.
QString Sobre(const QString& cuerpo)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                          "envelope/\"><soap:Body><FECAESolicitarResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\">"
                          "<FECAESolicitarResult>") +
           cuerpo + QStringLiteral("</FECAESolicitarResult></FECAESolicitarResponse></soap:Body></soap:Envelope>");
}

// A file that cannot be opened reads as an empty string. A check that some text is absent
// therefore passes on a missing file too, and needs a check beside it that the file has content or
// exists.
QString Leer(const QString& f)
{
    QFile a(f);
    return a.open(QIODevice::ReadOnly) ? QString::fromUtf8(a.readAll()) : QString();
}

} // namespace

// Points the program's global settings at one fake service shared by the whole suite. SetUp resets
// the service and sets hosts, certificate authority, time limits and dump folder again for each
// test, so a test may change them freely; TearDown puts the defaults back for the hosts, the
// transport settings and the folder.
class Transporte : public Soporte::PruebaConUi {
protected:
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // A fatal failure here makes the test framework skip the test body, so a service that did
        // not start is reported with its own error and not as a string of connection errors.
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        servidor->Reiniciar();
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.WSModo = QStringLiteral("T");
        Types::ParametrosEmpresa.WSVersionXML = QStringLiteral("1");
        const QString b = servidor->Base();
        // Names under .invalid never resolve. The tests run in mode T, which takes the second host
        // of the pair, so a call that took the first one would fail to connect and never reach a
        // real service.
        const ParHosts par{QStringLiteral("https://nadie.invalid"), b};
        HostsActuales = {par, par, par, par, par};
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
        // The dumps are written to this folder, and the tests look for them through Carpeta().
        ConstantesInicio::CarpetaEmpresa = Carpeta();
    }
    void TearDown() override
    {
        // These are globals of the whole test program: left as they are, they would send later
        // tests to this suite's service and folder.
        HostsActuales = {};
        TransporteHttp::AjustesActuales = {};
        ConstantesInicio::CarpetaEmpresa.clear();
        Soporte::PruebaConUi::TearDown();
    }
    // Makes the business post with known values in the output arguments. The answer starts as
    // "previa", so a test that expects it empty after a failure proves that the call cleared it.
    bool Consumir(const QString& tipo = QStringLiteral("A"))
    {
        respuesta = QStringLiteral("previa");
        numero = 0;
        descripcion.clear();
        return ConsumirServicioWeb(Identidad::Op::FEv1Autorizar, tipo, QStringLiteral("http://ar.gov.afip.dif.FEV1/FECAESolicitar"), kPedido, respuesta,
                                   numero, descripcion);
    }
    // Checks what a failed post leaves on disk: the request with its Cuit but without token or
    // sign, and the answer's file beside it.
    void EsperaDumpsSinSecretos()
    {
        const QString env = Leer(Carpeta() + QStringLiteral("WSAFIPEnv.xml"));
        // Finding the Cuit first shows that the dump exists and was read; without it the next
        // check would pass on a missing file.
        EXPECT_TRUE(env.contains(QStringLiteral("20111111112")));
        EXPECT_FALSE(env.contains(QStringLiteral("SECRETO")));
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSAFIPResp.xml")));
        // Other users of the machine get no read permission on the dumped request.
        EXPECT_FALSE(QFile::permissions(Carpeta() + QStringLiteral("WSAFIPEnv.xml")) & QFile::ReadOther);
    }
    static std::unique_ptr<ServicioFalso> servidor;
    QString respuesta, descripcion;
    qint32 numero = 0;
};
std::unique_ptr<ServicioFalso> Transporte::servidor;

TEST_F(Transporte, AcceptedAnswerIsCleanedAndPostedWithTheTwoHeaders)
{
    servidor->Responder(200, Sobre(QStringLiteral("<FeCabResp><Resultado>A</Resultado></FeCabResp>")));
    ASSERT_TRUE(Consumir());
    // The accepted answer is laid out again with a CRLF between neighbouring tags, while an
    // element that holds only text stays on one line.
    EXPECT_TRUE(respuesta.contains(QStringLiteral("<FeCabResp>\r\n<Resultado>A</Resultado>\r\n</FeCabResp>")));
    EXPECT_TRUE(ui().cajas.empty());
    // A dump belongs to a failure; an accepted answer leaves none.
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("WSAFIPEnv.xml")));
    const auto p = servidor->Pedidos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].ruta, QStringLiteral("/wsfev1/service.asmx"));
    EXPECT_EQ(p[0].Cabecera("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    // The action travels as it was given, without quotes around it.
    EXPECT_EQ(p[0].Cabecera("SOAPAction"), QByteArray("http://ar.gov.afip.dif.FEV1/FECAESolicitar"));
    EXPECT_EQ(p[0].Texto(), kPedido);
}

TEST_F(Transporte, ErrorsObservationsAndEventsArriveAsAnswers)
{
    servidor->Responder(200, Sobre(QStringLiteral("<FeDetResp><FECAEDetResponse><Observaciones><Obs><Code>10217</Code><Msg>obs"
                                                  "</Msg></Obs></Observaciones></FECAEDetResponse></FeDetResp><Errors><Err><Code>"
                                                  "10016</Code><Msg>err</Msg></Err></Errors><Events><Evt><Code>1111</Code><Msg>x"
                                                  "</Msg></Evt><Evt><Code>44</Code><Msg>ev</Msg></Evt></Events>")));
    // Business errors inside a 200 answer do not make the post fail. It returns true, and the
    // caller reads errors, observations and events from the answer.
    ASSERT_TRUE(Consumir());
    Codigos c;
    Mensajes m;
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(respuesta));
    // The readers get the children of Body, whatever the response element is called, so the same
    // call serves other operations.
    const QList<DocumentoXml::Nodo> cuerpo = d.TodosLocal(QStringLiteral("/Envelope/Body/*"));
    LeerErrores(cuerpo, c, m);
    EXPECT_EQ(c[0], 10016);
    // the observations are the detail's: read below it, never from the response
    LeerObservaciones(cuerpo, c, m);
    // Slot 0 held 10016 from the call before. Its return to 0 shows that a reader clears the old
    // codes even when it finds nothing.
    EXPECT_EQ(c[0], 0);
    LeerObservaciones(d.TodosLocal(QStringLiteral("//FECAEDetResponse")), c, m);
    EXPECT_EQ(c[0], 10217);
    LeerEventos(cuerpo, c, m);
    // The answer lists event 1111 before event 44, yet slot 0 ends up with 44.
    EXPECT_EQ(c[0], 44);
    EXPECT_EQ(m[0], QStringLiteral("ev"));
}

// The answer is loaded once, as it came: the fault and the dump read that
// one document (the request's dump is the one other load), and the dump
// hides what it hid when it parsed the text again, in the same bytes.
TEST_F(Transporte, FaultsAreReportedAndDumpedWithoutSecrets)
{
    // One failing answer, with the start of the message the user sees and the number of document
    // loads the call may add to the global counter.
    struct Caso {
        int estado;
        QString cuerpo;
        QString esperado;
        qint64 cargas;
    };
    // The first two cases cost two loads, one for the answer and one for the request's dump. An
    // empty body has nothing to load, so only the request's dump counts. The 503 page leaves its
    // hr and p open, so it is not XML; its message joins the heading and the paragraph with a
    // blank line and leaves the title out.
    const Caso casos[] = {
        {500,
         QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault><faultcode>"
                        "soap:Client</faultcode><faultstring>Token invalido</faultstring><detail><ar:Token xmlns:ar=\"u\">"
                        "SECRETO-ECO</ar:Token></detail></soap:Fault></soap:Body></soap:Envelope>"),
         QStringLiteral("Error o respuesta = Token invalido"), 2},
        {503, QStringLiteral("<html><head><title>503</title></head><body><h1>Service Unavailable</h1><hr><p>Mantenimiento</p>"),
         QStringLiteral("Error o respuesta = Service Unavailable\r\n\r\nMantenimiento"), 2},
        {200, QString(), QStringLiteral("Error o respuesta = Error Nº: "), 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        ui().cajas.clear();
        // Without this, the file from the case before would satisfy the dump checks for a case
        // that wrote none.
        QFile::remove(Carpeta() + QStringLiteral("WSAFIPEnv.xml"));
        servidor->Responder(c.estado, c.cuerpo);
        // The counter is global and keeps growing, so only the difference across the call means
        // anything. The extra load at the end of the loop comes after the comparison and does not
        // disturb it.
        const qint64 antes = DocumentoXml::Interno::Cargas;
        EXPECT_FALSE(Consumir());
        EXPECT_EQ(DocumentoXml::Interno::Cargas - antes, c.cargas);
        EXPECT_TRUE(respuesta.isEmpty());
        EXPECT_EQ(numero, 0);
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().Ultima().texto.startsWith(c.esperado)) << ui().Ultima().texto.toStdString();
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error al Consumir o Respuesta del WS"));
        // The prefix "Error o respuesta = " is 20 characters long, so mid(20) is the message
        // without it, which is what the caller receives.
        EXPECT_EQ(descripcion, ui().Ultima().texto.mid(20));
        EsperaDumpsSinSecretos();
        if (c.cuerpo.isEmpty()) continue;
        const QString volcado = Leer(Carpeta() + QStringLiteral("WSAFIPResp.xml"));
        EXPECT_FALSE(volcado.contains(QStringLiteral("SECRETO"))) << volcado.toStdString();
        // Only the first body contains "Token". There the element keeps its prefix and namespace
        // and its text becomes four asterisks; in the page no such element may appear.
        EXPECT_EQ(volcado.contains(QStringLiteral("<ar:Token xmlns:ar=\"u\">****</ar:Token>")), c.cuerpo.contains(QStringLiteral("Token")));
        // what the dump of the text wrote: a document as it came (it is
        // loaded before it is laid out), a page that is none as it is kept
        DocumentoXml::Documento d;
        // The file name is given without its extension; the saved file is read back with .xml
        // added.
        GuardarArchivoXML(d.Cargar(c.cuerpo) ? c.cuerpo : FormatearXML(c.cuerpo), Carpeta() + QStringLiteral("WSAFIPTexto"));
        EXPECT_EQ(volcado, Leer(Carpeta() + QStringLiteral("WSAFIPTexto.xml")));
    }
}

TEST_F(Transporte, TimeOutAndUntrustedCertificateAreConnectionErrors)
{
    // The service waits 1.5 seconds and the client gives up after 0.3, so the request does arrive,
    // as the count of one below shows, but its answer comes too late.
    TransporteHttp::AjustesActuales.msTotal = 300;
    servidor->Responder(200, Sobre(QString()), 1.5);
    EXPECT_FALSE(Consumir());
    EXPECT_EQ(numero, TransporteHttp::ErrorTiempoAgotado);
    EXPECT_EQ(servidor->Pedidos().size(), 1);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consumiendo Servicio Web"));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Error Nº: -2147012894")));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Posibles causas:")));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Línea de Proceso: Enviando el XML")));

    ui().cajas.clear();
    // The request that timed out is still on record and would spoil the check that the next call
    // sends none.
    servidor->Olvidar();
    // Assigning the whole struct also undoes the 300 ms limit, so the second failure can only come
    // from the certificate. The service's certificate is not signed by this authority, so the TLS
    // handshake fails before any HTTP request is sent.
    TransporteHttp::AjustesActuales = {servidor->OtraCA(), 3000, 5000};
    servidor->Responder(200, Sobre(QString()));
    EXPECT_FALSE(Consumir());
    EXPECT_EQ(numero, TransporteHttp::ErrorCertificado);
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    EXPECT_EQ(ui().cajas.size(), 1u);
}

TEST_F(Transporte, AnAnswerPastTheSizeBoundIsADownloadErrorAndIsNotDumped)
{
    // The body is 4 MiB against a limit of 64 KiB, 64 times as much. The call must drop what it
    // had already received: the answer is empty and no answer file is written.
    TransporteHttp::AjustesActuales.maximoRespuesta = 64 * 1024;
    ServicioFalso::Respuesta r;
    r.relleno = 4 * 1024 * 1024;
    r.sinLargo = true;
    servidor->Responder(r);
    EXPECT_FALSE(Consumir());
    EXPECT_EQ(numero, TransporteHttp::ErrorDescarga);
    EXPECT_TRUE(respuesta.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consumiendo Servicio Web"));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("tamaño máximo")));
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("WSAFIPResp.xml")));
}

TEST_F(Transporte, RegisterKindGoesToTheRegisterPathInTesting)
{
    servidor->Responder(200, Sobre(QString()));
    ASSERT_TRUE(Consumir(QStringLiteral("CI")));
    // value(0) gives an empty request when none arrived, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(servidor->Pedidos().value(0).ruta, QStringLiteral("/sr-padron/webservices/personaServiceA5"));
}

TEST_F(Transporte, LoginAnswerIsUnescapedAndUnauthorisedComputerNamesTheService)
{
    const QString ticket = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><loginTicketResponse version=\"1.0\"><header>"
        "<generationTime>2026-01-01T10:00:00-03:00</generationTime><expirationTime>2026-01-01T22:00:00-03:00"
        "</expirationTime></header><credentials><token>TK</token><sign>SG</sign></credentials></loginTicketResponse>");
    // The login ticket is itself an XML document, carried as escaped text inside loginCmsReturn.
    // Token and sign can be read afterwards only if the call has unescaped it.
    servidor->Responder(200, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://"
                                            "schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><loginCmsResponse xmlns=\"http://"
                                            "wsaa.view.sua.dvadac.desein.afip.gov\"><loginCmsReturn>") +
                                 ReemplazarEntidadesXML(true, ticket) +
                                 QStringLiteral("</loginCmsReturn></loginCmsResponse></soapenv:Body></soapenv:Envelope>"));
    const QString url = EndpointLogin(QStringLiteral("AFIP"), QStringLiteral("T"));
    // The address posted to carries the query ?ID=7 and the one after it does not; the path the
    // service records shows that the query is sent.
    ASSERT_TRUE(ConsumirWSLoginCMS(Identidad::Op::WSAA, url + QStringLiteral("?ID=7"), url, QStringLiteral("wsfe"), QStringLiteral("<cms/>"),
                                   respuesta, numero, descripcion));
    EXPECT_EQ(LeerToken(respuesta), QStringLiteral("TK"));
    EXPECT_EQ(LeerSign(respuesta), QStringLiteral("SG"));
    EXPECT_EQ(servidor->Pedidos().value(0).ruta, QStringLiteral("/ws/services/LoginCms?ID=7"));
    EXPECT_EQ(servidor->Pedidos().value(0).Cabecera("Content-Type"), QByteArray("text/xml; charset=UTF-8"));

    servidor->Responder(500, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"s\"><soapenv:Body><soapenv:Fault><faultstring>"
                                            "Computador no autorizado a acceder al servicio</faultstring></soapenv:Fault>"
                                            "</soapenv:Body></soapenv:Envelope>"));
    EXPECT_FALSE(ConsumirWSLoginCMS(Identidad::Op::WSAA, url, url, QStringLiteral("wsfe"), QStringLiteral("<cms/>"), respuesta, numero, descripcion));
    EXPECT_TRUE(respuesta.isEmpty());
    // For this fault the message also explains that the certificate must be associated with a
    // service, and ends with the service name passed to the call, here wsfe.
    EXPECT_TRUE(ui().Ultima().texto.endsWith(
        QStringLiteral("\r\n\r\nDebe asociar el certificado digital al web service de negocio (WSN):\r\n\r\nwsfe")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error al Consumir el servicio web LoginCMS"));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSAAEnviado.xml")));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSAARecibido.xml")));
}

// A status outside 2xx without a SOAP fault is no answer: a transport error
// naming the status, in the business post and in the login's.
TEST_F(Transporte, AStatusWithoutAFaultIsATransportErrorNamingIt)
{
    ServicioFalso::Respuesta movido = ServicioFalso::Respuesta::Texto(301, QString());
    // The target is a host that cannot resolve. Expecting status 301 in the error shows that the
    // redirect is reported and not followed.
    movido.cabeceras = {{"Location", "https://otro.invalid/wsfev1/service.asmx"}};
    const struct {
        const char* caso;
        ServicioFalso::Respuesta respuesta;
        const char* estado;
    } casos[] = {
        {"500 with an answer", ServicioFalso::Respuesta::Texto(500, Sobre(QStringLiteral("<FeCabResp><Resultado>A</Resultado></FeCabResp>"))),
         "500"},
        {"503 empty", ServicioFalso::Respuesta::Texto(503, QString()), "503"},
        {"301", movido, "301"},
    };
    // Three answers through two posts make six runs, and both posts must report the same error
    // number.
    for (bool login : {false, true}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.caso) + (login ? " login" : ""));
            ui().cajas.clear();
            servidor->Responder(c.respuesta);
            // The login branch does not pass through Consumir(), so the outputs are set here for
            // both.
            respuesta = QStringLiteral("previa");
            numero = 0;
            const QString url = EndpointLogin(QStringLiteral("AFIP"), QStringLiteral("T"));
            EXPECT_FALSE(login ? ConsumirWSLoginCMS(Identidad::Op::WSAA, url + QStringLiteral("?ID=7"), url, QStringLiteral("wsfe"),
                                                    QStringLiteral("<cms/>"), respuesta, numero, descripcion)
                               : Consumir());
            EXPECT_TRUE(respuesta.isEmpty());
            EXPECT_EQ(numero, TransporteHttp::ErrorEstadoHttp);
            EXPECT_TRUE(descripcion.contains(QStringLiteral("estado HTTP ") + QLatin1String(c.estado))) << descripcion.toStdString();
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_EQ(ui().cajas[0].titulo, login ? QStringLiteral("Consumiendo Servicio Web LoginCMS")
                                                  : QStringLiteral("Consumiendo Servicio Web"));
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Posibles causas:")));
        }
    }
}

// An error status carrying a page nobody can report, or a fault in an
// encoding the reader knows only from its mark or not at all: the page is a
// transport error naming the status, the fault is shown by its own text.
TEST_F(Transporte, AnErrorStatusIsReportedByTheFaultInAnyEncodingOrByTheStatus)
{
    const QString fault = QStringLiteral(
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
        "<faultcode>soap:Server</faultcode><faultstring>Cuit no habilitado ñ</faultstring></soap:Fault></soap:Body>"
        "</soap:Envelope>");
    // The two pages with a null text have nothing to show: one has only a paragraph, the other a
    // title holding a single space. A heading is enough to be shown, as in the 502 case. The two
    // faults must give the same text, ñ included, whether the bytes are UTF-32 or the declaration
    // names an encoding that does not exist.
    const struct {
        const char* caso;
        ServicioFalso::Respuesta respuesta;
        const char* falla;   // the fault text shown; null: a transport error naming 500
    } casos[] = {
        {"page without a heading",
         ServicioFalso::Respuesta::Texto(500, QStringLiteral("<html><body><p>Algo falló</p></body></html>"), "text/html"), nullptr},
        {"page with an empty title",
         ServicioFalso::Respuesta::Texto(500, QStringLiteral("<html><head><title> </title></head><body/></html>"), "text/html"),
         nullptr},
        {"fault in UTF-32 with its mark", ServicioFalso::Respuesta::Texto(500, fault, "text/xml", "utf-32"),
         "Cuit no habilitado ñ"},
        {"fault in an unknown encoding",
         ServicioFalso::Respuesta::Texto(500, QStringLiteral("<?xml version=\"1.0\" encoding=\"x-rivi-desconocida\"?>") + fault),
         "Cuit no habilitado ñ"},
        {"page with a heading", ServicioFalso::Respuesta::Texto(502, QStringLiteral("<html><body><h1>Bad Gateway</h1></body></html>"),
                                                                "text/html"),
         "Bad Gateway"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor->Responder(c.respuesta);
        EXPECT_FALSE(Consumir());
        EXPECT_TRUE(respuesta.isEmpty());
        ASSERT_EQ(ui().cajas.size(), 1u);
        // A null text selects the transport error. That branch looks for status 500 literally, so
        // a new case without a text must also use 500.
        if (c.falla) {
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Consumir o Respuesta del WS"));
            EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Error o respuesta = ") + QString::fromUtf8(c.falla));
            EXPECT_EQ(descripcion, QString::fromUtf8(c.falla));
        } else {
            EXPECT_EQ(numero, TransporteHttp::ErrorEstadoHttp);
            EXPECT_TRUE(descripcion.contains(QStringLiteral("estado HTTP 500"))) << descripcion.toStdString();
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consumiendo Servicio Web"));
        }
    }
}

// Every Argentine transport tells the identity table what it sends before
// it sends it (the services' post, the login's, the agency's form): a
// transport that skipped it would send undescribed.
TEST_F(Transporte, EveryArgentineTransportAnnouncesItsOperation)
{
    QList<const Identidad::Operacion*> vistos;
    const auto previo = Identidad::ObservadorEnvios;
    // The observer already installed is still called, so whatever it records goes on. The lambda
    // holds a reference to a local list, so it must be taken out before the test ends.
    Identidad::ObservadorEnvios = [&](const Identidad::Operacion& op) {
        vistos << &op;
        if (previo) previo(op);
    };
    servidor->Responder(200, Sobre(QStringLiteral("<FeCabResp><Resultado>A</Resultado></FeCabResp>")));
    // The results are ignored on purpose: all three calls get the same invoice answer, which is no
    // login ticket. Only the announcement and the sending count.
    Consumir();
    const QString url = servidor->Base() + QStringLiteral("/ws/services/LoginCms");
    ConsumirWSLoginCMS(Identidad::Op::WSAA, url, url, QStringLiteral("wsfe"), QStringLiteral("<cms/>"), respuesta, numero, descripcion);
    ARBAWS::EnviarFormulario(Identidad::Op::COT, servidor->Base() + QStringLiteral("/cot"), QByteArray("x"));
    Identidad::ObservadorEnvios = previo;
    // Operations are compared by address, so each transport must announce the very object it was
    // given, once and in the order of the calls.
    EXPECT_EQ(vistos, (QList<const Identidad::Operacion*>{&Identidad::Op::FEv1Autorizar, &Identidad::Op::WSAA, &Identidad::Op::COT}));
    // and each went out after it was told
    EXPECT_EQ(servidor->Pedidos().size(), 3);
}
