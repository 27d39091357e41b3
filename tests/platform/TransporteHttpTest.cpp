// The transport against the fake service on 127.0.0.1 (TLS from a test CA):
// host-name and CA checks, https only, no redirects, the answer-size bound,
// GET, client certificates, the SOAP headers and multipart bodies as the
// server receives them.
#include "ServicioFalso.h"

#include "platform/TransporteHttp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

using namespace TransporteHttp;

namespace {

long PicoMemoriaKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

class Transporte : public ::testing::Test {
protected:
    static void SetUpTestSuite() { servicio = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servicio.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(servicio->Iniciado()) << servicio->Error().toStdString();
        servicio->Reiniciar();
        ajustes = {};
        ajustes.archivoCA = servicio->CA();
        ajustes.msConexion = 5000;
        ajustes.msTotal = 20000;
    }
    QString Url(const QString& ruta) const { return servicio->Base() + ruta; }
    static std::unique_ptr<ServicioFalso> servicio;
    Ajustes ajustes;
};
std::unique_ptr<ServicioFalso> Transporte::servicio;

TEST_F(Transporte, GetKeepsTheRawBodyAndReadsTheContentType)
{
    struct Caso {
        QByteArray tipo, charset;
    };
    const Caso casos[] = {
        {"text/xml; charset=ISO-8859-1", "ISO-8859-1"},
        {"application/soap+xml; charset=\"utf-16\"; action=\"urn:x\"", "utf-16"},
        {"text/html", ""},
        {"", ""},
    };
    const QByteArray latin1 = "<f>C\xf3" "digo inv\xe1lido</f>";
    for (const Caso& c : casos) {
        ServicioFalso::Respuesta r;
        r.tipo = c.tipo;
        r.cuerpo = latin1;
        r.cabeceras = {{"X-Prueba", "uno"}};
        ASSERT_TRUE(servicio->Fijar(QStringLiteral("/consulta"), r));
        const Respuesta a = Get(Url(QStringLiteral("/consulta?cuit=20111111112")), {{"Accept", "text/xml"}}, ajustes);
        ASSERT_TRUE(a.enviado) << a.descripcionError.toStdString();
        EXPECT_EQ(a.estado, 200);
        EXPECT_EQ(a.cuerpo, latin1);
        EXPECT_EQ(a.ContentType, QString::fromLatin1(c.tipo));
        EXPECT_EQ(a.Charset, QString::fromLatin1(c.charset)) << c.tipo.constData();
        EXPECT_EQ(a.Cabecera("x-prueba"), QByteArray("uno"));
    }
    const auto p = servicio->Pedidos();
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0].metodo, QStringLiteral("GET"));
    EXPECT_EQ(p[0].ruta, QStringLiteral("/consulta?cuit=20111111112"));
    EXPECT_EQ(p[0].Cabecera("Accept"), QByteArray("text/xml"));
    EXPECT_TRUE(p[0].cuerpo.isEmpty());
}

TEST_F(Transporte, UntrustedOrMisnamedServerCertificatesAreRefusedBeforeAnyRequest)
{
    servicio->Responder(200, QStringLiteral("<r/>"));
    // a certificate of the trusted CA, but for another host name
    ASSERT_TRUE(servicio->CertificadoDeOtroHost(true));
    Respuesta a = PostSoap(Url(QStringLiteral("/ws")), VersionSoap::Soap11, "urn:x", "<e/>", "utf-8", ajustes);
    EXPECT_FALSE(a.enviado);
    EXPECT_EQ(a.numeroError, ErrorCertificado) << a.descripcionError.toStdString();
    ASSERT_TRUE(servicio->CertificadoDeOtroHost(false));
    // the right name, but a CA we do not trust
    Ajustes otra = ajustes;
    otra.archivoCA = servicio->OtraCA();
    a = PostSoap(Url(QStringLiteral("/ws")), VersionSoap::Soap11, "urn:x", "<e/>", "utf-8", otra);
    EXPECT_FALSE(a.enviado);
    EXPECT_EQ(a.numeroError, ErrorCertificado);
    EXPECT_TRUE(servicio->Pedidos().isEmpty());
    // and the good one goes through
    a = PostSoap(Url(QStringLiteral("/ws")), VersionSoap::Soap11, "urn:x", "<e/>", "utf-8", ajustes);
    EXPECT_TRUE(a.enviado) << a.descripcionError.toStdString();
}

TEST_F(Transporte, PlainHttpOnlyWithTheFlagOfTheCall)
{
    servicio->Responder(200, QStringLiteral("<r/>"));
    const QString url = servicio->BaseHttp() + QStringLiteral("/TransporteBienes/x.do");
    Respuesta a = Post(url, {}, "datos", ajustes);
    EXPECT_FALSE(a.enviado);
    EXPECT_EQ(a.numeroError, ErrorEsquemaNoReconocido);
    EXPECT_TRUE(a.descripcionError.contains(QStringLiteral("https"))) << a.descripcionError.toStdString();
    EXPECT_TRUE(servicio->Pedidos().isEmpty());

    Opciones o;
    o.permitirHttp = true;
    a = Post(url, {}, "datos", ajustes, o);
    ASSERT_TRUE(a.enviado) << a.descripcionError.toStdString();
    EXPECT_EQ(a.cuerpo, QByteArray("<r/>"));
    const auto p = servicio->Pedidos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_FALSE(p[0].tls);
    EXPECT_EQ(p[0].cuerpo, QByteArray("datos"));

    // no scheme, another scheme, or no host: refused with a message, the
    // query (which may carry keys) left out of it
    for (const QString& mala : {QStringLiteral("/ws/services/LoginCms?clave=SECRETA"), QStringLiteral("ftp://127.0.0.1/x"),
                                QStringLiteral("gopher://usuario:SECRETA@127.0.0.1/x"), QString()}) {
        a = Get(mala, {}, ajustes, o);
        EXPECT_FALSE(a.enviado);
        EXPECT_EQ(a.numeroError, ErrorRecursoNoEncontrado) << mala.toStdString();
        EXPECT_FALSE(a.descripcionError.isEmpty());
        EXPECT_FALSE(a.descripcionError.contains(QStringLiteral("SECRETA")));
    }
}

TEST_F(Transporte, ARedirectIsAnsweredNotFollowed)
{
    ServicioFalso::Respuesta movido = ServicioFalso::Respuesta::Texto(302, QStringLiteral("<html><h1>Moved</h1></html>"),
                                                                      "text/html");
    movido.cabeceras = {{"Location", servicio->Base().toLatin1() + "/otro"}};
    servicio->Fijar(QStringLiteral("/ws"), movido);
    servicio->Responder(200, QStringLiteral("<no-deberia/>"));
    const Respuesta a = PostSoap(Url(QStringLiteral("/ws")), VersionSoap::Soap11, "urn:x", "<e/>", "utf-8", ajustes);
    ASSERT_TRUE(a.enviado);
    EXPECT_EQ(a.estado, 302);
    EXPECT_EQ(a.Cabecera("Location"), servicio->Base().toLatin1() + "/otro");
    EXPECT_EQ(servicio->Pedidos().size(), 1);
}

TEST_F(Transporte, AnAnswerPastTheBoundIsDroppedWithoutHoldingIt)
{
    ajustes.maximoRespuesta = 1024 * 1024;
    struct Caso {
        const char* nombre;
        qint64 bytes;
        bool sinLargo;
        bool cabe;
    };
    const Caso casos[] = {
        {"64 MB with its length", 64LL * 1024 * 1024, false, false},
        {"64 MB ending with the connection", 64LL * 1024 * 1024, true, false},
        {"exactly the bound", 1024 * 1024, true, true},
    };
    for (const Caso& c : casos) {
        ServicioFalso::Respuesta r;
        r.relleno = c.bytes;
        r.sinLargo = c.sinLargo;
        servicio->Responder(r);
        const long antes = PicoMemoriaKb();
        const Respuesta a = PostSoap(Url(QStringLiteral("/ws")), VersionSoap::Soap11, "urn:x", "<e/>", "utf-8", ajustes);
        if (c.cabe) {
            EXPECT_TRUE(a.enviado) << c.nombre;
            EXPECT_EQ(a.cuerpo.size(), c.bytes) << c.nombre;
            continue;
        }
        EXPECT_FALSE(a.enviado) << c.nombre;
        EXPECT_EQ(a.numeroError, ErrorDescarga) << c.nombre;
        EXPECT_TRUE(a.descripcionError.contains(QStringLiteral("tamaño máximo"))) << a.descripcionError.toStdString();
        EXPECT_TRUE(a.cuerpo.isEmpty());
        // the answer was not gathered first: the peak grew by far less than it
        EXPECT_LT(PicoMemoriaKb() - antes, 16 * 1024) << c.nombre;
    }
}

TEST_F(Transporte, ClientCertificateDemandedGivenAndMissing)
{
    servicio->Responder(200, QStringLiteral("<r/>"));
    ASSERT_TRUE(servicio->ExigirCertificadoCliente(true));
    const QString clave = servicio->ClaveCliente();
    ASSERT_FALSE(clave.isEmpty());

    Opciones propio;
    propio.certificadoP12 = servicio->CertificadoCliente();
    propio.claveP12 = clave;
    Respuesta a = Get(Url(QStringLiteral("/con")), {}, ajustes, propio);
    ASSERT_TRUE(a.enviado) << a.descripcionError.toStdString();
    auto p = servicio->Pedidos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].certificadoCliente.contains(QStringLiteral("Cliente de prueba")));

    struct Caso {
        const char* nombre;
        Opciones o;
    };
    Opciones ajeno = propio;
    ajeno.certificadoP12 = servicio->CertificadoClienteOtraCA();
    Opciones malaClave = propio;
    malaClave.claveP12 = QStringLiteral("no-es-la-clave");
    Opciones sinArchivo = propio;
    sinArchivo.certificadoP12 = servicio->Carpeta() + QStringLiteral("/no-existe.p12");
    const Caso casos[] = {{"no certificate", Opciones{}}, {"another CA's", ajeno}, {"wrong password", malaClave},
                          {"missing file", sinArchivo}};
    for (const Caso& c : casos) {
        a = Get(Url(QStringLiteral("/sin")), {}, ajustes, c.o);
        EXPECT_FALSE(a.enviado) << c.nombre;
        EXPECT_NE(a.numeroError, 0) << c.nombre;
        EXPECT_FALSE(a.descripcionError.contains(clave)) << c.nombre;
    }
    EXPECT_EQ(servicio->Pedidos().size(), 1);
    EXPECT_EQ(Get(Url(QStringLiteral("/sin")), {}, ajustes, malaClave).numeroError, ErrorCertificado);
    EXPECT_TRUE(Get(Url(QStringLiteral("/sin")), {}, ajustes, sinArchivo)
                    .descripcionError.startsWith(QStringLiteral("No se encuentra el certificado digital")));
}

TEST_F(Transporte, SoapHeadersAsTheServerReceivesThem)
{
    struct Caso {
        VersionSoap version;
        QByteArray accion, charset;
        QByteArray tipo, soapAction;
        QString operacion;
    };
    const Caso casos[] = {
        {VersionSoap::Soap11, "http://ar.gov.afip.dif.FEV1/FECAESolicitar", "utf-8", "text/xml; charset=utf-8",
         "http://ar.gov.afip.dif.FEV1/FECAESolicitar", QStringLiteral("FECAESolicitar")},
        {VersionSoap::Soap11, "SiRecepDE", "utf-8", "text/xml; charset=utf-8", "SiRecepDE", QStringLiteral("SiRecepDE")},
        {VersionSoap::Soap12, "urn:Recepcion#Enviar", "UTF-8", "application/soap+xml; charset=UTF-8; action=\"urn:Recepcion#Enviar\"",
         "", QStringLiteral("Enviar")},
        {VersionSoap::Soap12, "", "utf-8", "application/soap+xml; charset=utf-8", "", QStringLiteral("rEnviDe")},
    };
    const QByteArray sobre = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header/>"
                             "<soap:Body><rEnviDe xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"/></soap:Body></soap:Envelope>";
    for (const Caso& c : casos) {
        servicio->Olvidar();
        ASSERT_TRUE(servicio->Fijar(c.operacion, ServicioFalso::Respuesta::Texto(200, QStringLiteral("<ok/>"))));
        const Respuesta a = PostSoap(Url(QStringLiteral("/ws")), c.version, c.accion, sobre, c.charset, ajustes);
        ASSERT_TRUE(a.enviado) << a.descripcionError.toStdString();
        EXPECT_EQ(a.cuerpo, QByteArray("<ok/>")) << c.tipo.constData();
        const auto p = servicio->Pedidos();
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].Cabecera("Content-Type"), c.tipo);
        EXPECT_EQ(p[0].Cabecera("SOAPAction"), c.soapAction);
        EXPECT_EQ(p[0].operacion, c.operacion);
        EXPECT_EQ(p[0].cuerpo, sobre);
        // only what was asked for: no Expect, no Accept
        EXPECT_TRUE(p[0].Cabecera("Expect").isEmpty());
        EXPECT_TRUE(p[0].Cabecera("Accept").isEmpty());
    }
}

TEST_F(Transporte, QueuedAnswersPerOperationAndLostAnswers)
{
    ASSERT_TRUE(servicio->Encolar(QStringLiteral("FECompUltimoAutorizado"),
                                  {ServicioFalso::Respuesta::Texto(500, QStringLiteral("<uno/>")),
                                   ServicioFalso::Respuesta::Texto(200, QStringLiteral("<dos/>"))}));
    ServicioFalso::Respuesta cortada;
    cortada.cortar = true;
    ASSERT_TRUE(servicio->Fijar(QStringLiteral("FECompUltimoAutorizado"), cortada));
    const auto Llamar = [&] {
        return PostSoap(Url(QStringLiteral("/wsfev1/service.asmx")), VersionSoap::Soap11,
                        "http://ar.gov.afip.dif.FEV1/FECompUltimoAutorizado", "<e/>", "utf-8", ajustes);
    };
    Respuesta a = Llamar();
    EXPECT_EQ(a.estado, 500);
    EXPECT_EQ(a.cuerpo, QByteArray("<uno/>"));
    a = Llamar();
    EXPECT_EQ(a.estado, 200);
    EXPECT_EQ(a.cuerpo, QByteArray("<dos/>"));
    a = Llamar();
    EXPECT_FALSE(a.enviado);
    EXPECT_EQ(a.numeroError, ErrorConexionAbortada) << a.descripcionError.toStdString();
    EXPECT_EQ(servicio->Cuenta(QStringLiteral("FECompUltimoAutorizado")), 3);
    EXPECT_EQ(servicio->Cuenta(QStringLiteral("/wsfev1/service.asmx")), 3);
}

TEST_F(Transporte, MultipartBodiesAsTheServerReceivesThem)
{
    servicio->Responder(200, QStringLiteral("<TBCOMPROBANTE/>"));
    const QList<ParteFormulario> partes = {{"user", "20111111112", {}, {}},
                                           {"password", "clave", {}, {}},
                                           {"file", "01|20111111112\r\n04|0000000001\r\n", "COT_1.txt", "text/plain"}};

    // the golden body of a fixed boundary, byte for byte
    Opciones o;
    o.permitirHttp = true;
    Respuesta a = Post(servicio->BaseHttp() + QStringLiteral("/TransporteBienes/SeguridadCliente/presentarRemitos.do"),
                       {{"Content-Type", TipoFormulario("AaB03x")}}, CuerpoFormulario("AaB03x", partes), ajustes, o);
    ASSERT_TRUE(a.enviado) << a.descripcionError.toStdString();
    auto p = servicio->Pedidos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].Cabecera("Content-Type"), QByteArray("multipart/form-data; boundary=AaB03x"));
    EXPECT_EQ(p[0].cuerpo, QByteArray("--AaB03x\r\n"
                                      "Content-Disposition: form-data; name=\"user\"\r\n"
                                      "\r\n"
                                      "20111111112\r\n"
                                      "--AaB03x\r\n"
                                      "Content-Disposition: form-data; name=\"password\"\r\n"
                                      "\r\n"
                                      "clave\r\n"
                                      "--AaB03x\r\n"
                                      "Content-Disposition: form-data; name=\"file\"; filename=\"COT_1.txt\"\r\n"
                                      "Content-Type: text/plain\r\n"
                                      "\r\n"
                                      "01|20111111112\r\n04|0000000001\r\n\r\n"
                                      "--AaB03x--\r\n"));

    // the library's own form: its boundary, the same parts
    servicio->Olvidar();
    a = PostFormulario(Url(QStringLiteral("/subir")), partes, {}, ajustes);
    ASSERT_TRUE(a.enviado) << a.descripcionError.toStdString();
    p = servicio->Pedidos();
    ASSERT_EQ(p.size(), 1);
    const QByteArray tipo = p[0].Cabecera("Content-Type");
    ASSERT_TRUE(tipo.startsWith("multipart/form-data; boundary=")) << tipo.constData();
    const QByteArray limite = tipo.mid(tipo.indexOf('=') + 1);
    EXPECT_TRUE(p[0].cuerpo.startsWith("--" + limite + "\r\n"));
    EXPECT_TRUE(p[0].cuerpo.endsWith("--" + limite + "--\r\n"));
    EXPECT_TRUE(p[0].cuerpo.contains("Content-Disposition: form-data; name=\"user\"\r\n\r\n20111111112\r\n"));
    EXPECT_TRUE(p[0].cuerpo.contains("Content-Disposition: form-data; name=\"password\"\r\n\r\nclave\r\n"));
    EXPECT_TRUE(p[0].cuerpo.contains("Content-Disposition: form-data; name=\"file\"; filename=\"COT_1.txt\"\r\n"
                                     "Content-Type: text/plain\r\n\r\n01|20111111112\r\n04|0000000001\r\n\r\n--" + limite));
    EXPECT_EQ(p[0].cuerpo.count("--" + limite), 4);
}

TEST_F(Transporte, RecordingsAnswerByOperationAndByPath)
{
    QTemporaryDir d;
    const QByteArray falla = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org"
                             "/soap/envelope/\"><soap:Body><soap:Fault><faultstring>C\xf3" "digo inv\xe1lido</faultstring>"
                             "</soap:Fault></soap:Body></soap:Envelope>";
    QFile f(d.path() + QStringLiteral("/falla.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(falla);
    f.close();
    QFile g(d.path() + QStringLiteral("/grabaciones.json"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(R"({"FECAESolicitar": [{"estado": 500, "archivo": "falla.xml", "tipo": "text/xml; charset=ISO-8859-1"},
                                   {"cuerpo": "<aprobado/>"}],
               "/padron": {"estado": 503, "tipo": "text/html", "cuerpo": "<html><h1>Service Unavailable</h1></html>"}})");
    g.close();
    ASSERT_TRUE(servicio->CargarGrabaciones(d.path())) << servicio->Error().toStdString();
    const auto Llamar = [&](const QString& ruta) {
        return PostSoap(Url(ruta), VersionSoap::Soap11, "http://ar.gov.afip.dif.FEV1/FECAESolicitar", "<e/>", "utf-8", ajustes);
    };
    Respuesta a = Llamar(QStringLiteral("/wsfev1/service.asmx"));
    EXPECT_EQ(a.estado, 500);
    EXPECT_EQ(a.cuerpo, falla);
    EXPECT_EQ(a.Charset, QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(Llamar(QStringLiteral("/wsfev1/service.asmx")).cuerpo, QByteArray("<aprobado/>"));
    a = Get(Url(QStringLiteral("/padron?id=1")), {}, ajustes);
    EXPECT_EQ(a.estado, 503);
    EXPECT_EQ(a.ContentType, QStringLiteral("text/html"));
    // a request nobody scripted gets a 404, and is counted all the same
    EXPECT_EQ(Get(Url(QStringLiteral("/otro")), {}, ajustes).estado, 404);
    EXPECT_EQ(servicio->Cuenta(QStringLiteral("FECAESolicitar")), 2);
    EXPECT_EQ(servicio->Cuenta(QStringLiteral("/otro")), 1);
}

// The services' post: a status that is not 2xx fails naming it, unless the
// body is a SOAP fault (the service's answer) or an HTML error page (read
// by its heading); the body stays for the dumps.
TEST_F(Transporte, AStatusOutside2xxIsAFailureNamingItUnlessTheBodyIsAFaultOrAPage)
{
    const QString aprobado = QStringLiteral(
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><FECAESolicitarResponse "
        "xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FECAESolicitarResult/></FECAESolicitarResponse></soap:Body></soap:Envelope>");
    const QString fault11 = QStringLiteral(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Server</faultcode>"
        "<faultstring>caído</faultstring></s:Fault></s:Body></s:Envelope>");
    const QString fault12 = QStringLiteral(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><env:Fault><env:Code><env:Value>"
        "env:Receiver</env:Value></env:Code><env:Reason><env:Text>caído</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>");
    ServicioFalso::Respuesta movido = ServicioFalso::Respuesta::Texto(301, QString());
    movido.cabeceras = {{"Location", "https://usuario:clave@otro.invalid/ws?token=SECRETO"}};
    const struct {
        const char* caso;
        ServicioFalso::Respuesta respuesta;
        bool enviado;
        const char* estado;
    } casos[] = {
        {"500 with an answer's body", ServicioFalso::Respuesta::Texto(500, aprobado), false, "500"},
        // a Fault the response wraps, in any namespace, as a provider writes
        // it: the callers read it as the service's fault
        {"500 SOAP 1.1 fault wrapped in the response",
         ServicioFalso::Respuesta::Texto(500, QString(fault11).replace(QStringLiteral("<s:Body>"), QStringLiteral("<s:Body><r>"))
                                                  .replace(QStringLiteral("</s:Body>"), QStringLiteral("</r></s:Body>"))),
         true, "500"},
        {"503 empty", ServicioFalso::Respuesta::Texto(503, QString()), false, "503"},
        {"503 plain text", ServicioFalso::Respuesta::Texto(503, QStringLiteral("Service Unavailable"), "text/plain"), false, "503"},
        {"301 moved", movido, false, "301"},
        {"404 xml", ServicioFalso::Respuesta::Texto(404, QStringLiteral("<error/>")), false, "404"},
        {"500 SOAP 1.1 fault", ServicioFalso::Respuesta::Texto(500, fault11), true, "500"},
        {"500 SOAP 1.2 fault", ServicioFalso::Respuesta::Texto(500, fault12, "application/soap+xml"), true, "500"},
        {"502 html page", ServicioFalso::Respuesta::Texto(502, QStringLiteral("<html><h1>Bad Gateway</h1></html>"), "text/html"),
         true, "502"},
        {"500 html page without a heading",
         ServicioFalso::Respuesta::Texto(500, QStringLiteral("<html><body><p>Algo falló</p></body></html>"), "text/html"), false, "500"},
        {"500 SOAP 1.1 fault in UTF-32", ServicioFalso::Respuesta::Texto(500, fault11, "text/xml", "utf-32"), true, "500"},
        {"500 SOAP 1.1 fault in an unknown encoding",
         ServicioFalso::Respuesta::Texto(500, QStringLiteral("<?xml version=\"1.0\" encoding=\"x-rivi-desconocida\"?>") + fault11),
         true, "500"},
        {"200 anything", ServicioFalso::Respuesta::Texto(200, QStringLiteral("no xml")), true, "200"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        servicio->Responder(c.respuesta);
        const Respuesta a = PostSoapServicio(Url(QStringLiteral("/ws")), VersionSoap::Soap11, "urn:x", "<e/>", "utf-8", ajustes);
        EXPECT_EQ(a.enviado, c.enviado);
        EXPECT_EQ(a.estado, QString::fromLatin1(c.estado).toLong());
        if (c.enviado) {
            EXPECT_EQ(a.numeroError, 0);
            continue;
        }
        EXPECT_EQ(a.numeroError, ErrorEstadoHttp);
        EXPECT_TRUE(a.descripcionError.startsWith(QStringLiteral("El servidor respondió con el estado HTTP ") +
                                                  QLatin1String(c.estado)))
            << a.descripcionError.toStdString();
        EXPECT_EQ(a.cuerpo, c.respuesta.texto.toUtf8());
        // where a redirect leads: the host only, never its user or query
        EXPECT_FALSE(a.descripcionError.contains(QStringLiteral("SECRETO")) || a.descripcionError.contains(QStringLiteral("clave")));
    }
}
