// The one transport of both Uruguayan providers against the fake service:
// the password only in the bytes posted (escaped, over https), never in a
// dump, row or box; the user name escaped too; the provider's SOAP action
// and namespace; the provider's certificate emptied; faults of any prefix
// and SOAP version, an HTML page, an empty body and a time-out.
#include "BaseCfe.h"

#include "data/Credenciales.h"
#include "einvoice/py_uy/DGIWS.h"
#include "platform/DocumentoXml.h"

#include <QDir>

using namespace DGIWS;
using PruebaCfe::Motor;
using PruebaCfe::Xml;

// Fixture run once per database engine given at the end of the file. Postear and EcoUCFE both go
// through the company parameters and the fake service held by the base, so a test changes the
// parameters before posting and reads the recorded requests afterwards.
class TransporteCfe : public PruebaCfe::Base {
protected:
    // Posts one fixed query ("820") whatever the action, so a difference between two calls comes
    // from the action, the decoding flag or the parameters, not from the message. numero and
    // descripcion are reset first, so what a test reads in them belongs to this call; documento is
    // handed on as it was left.
    bool Postear(const QString& accion, bool decodificar, QString& respuesta)
    {
        numero = 0;
        descripcion.clear();
        return ConsumirServicioCFE(Identidad::Op::UCFEEco, accion, MensajeConsultaUCFE(QStringLiteral("820"), QString(),
                                                                                       QString(), SelloSolicitud()),
                                   respuesta, decodificar, numero, descripcion, documento);
    }
    // Every file the run left in the company folder.
    QString Archivos()
    {
        // Joins the files of the folder itself, not of subfolders, into one text, so a single
        // search covers the dumps together.
        QString t;
        for (const QFileInfo& f : QDir(Carpeta()).entryInfoList(QDir::Files)) t += QString::fromUtf8(Soporte::LeerBytes(f.filePath()));
        return t;
    }
    qint32 numero = 0;
    QString descripcion;
    DocumentoXml::Documento documento;
};

TEST_P(TransporteCfe, PasswordTravelsEscapedOnlyInThePostedCopy)
{
    servidor->Fijar(QStringLiteral("Invoke"), Xml(PruebaCfe::RespuestaUCFE({{QStringLiteral("ERROR"), QStringLiteral("0")},
                                                                            {QStringLiteral("CODRTA"), QStringLiteral("00")}})));
    // The request stays in a local so that it can be searched after the post: the transport must
    // fill in the password on its own copy.
    const QString pedido = MensajeConsultaUCFE(QStringLiteral("820"), QString(), QString(), SelloSolicitud());
    QString respuesta;
    ASSERT_TRUE(ConsumirServicioCFE(Identidad::Op::UCFEEco, AccionUCFE(), pedido, respuesta, false, numero, descripcion,
                                    documento));
    // Stops the test here if nothing arrived, because first() on an empty list is not allowed. It
    // also proves that one call makes one post.
    ASSERT_EQ(servidor->Pedidos().size(), 1);
    const ServicioFalso::Pedido p = servidor->Pedidos().first();
    EXPECT_TRUE(p.tls);
    EXPECT_EQ(p.Cabecera("SOAPAction"), AccionUCFE().toUtf8());
    EXPECT_EQ(p.Cabecera("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    // The configured password is Cla&ve<9>: & becomes &amp;, < becomes &lt; and > becomes &gt;,
    // giving Cla&amp;ve&lt;9&gt; on the wire.
    EXPECT_TRUE(p.Texto().contains(QStringLiteral("<wsse:Password>Cla&amp;ve&lt;9&gt;</wsse:Password>"))) << p.Texto().toStdString();
    EXPECT_TRUE(p.Texto().contains(QStringLiteral("<wsse:Username>T01@usuario</wsse:Username>")));
    // the caller's text still has the empty element; the secret is registered
    EXPECT_TRUE(pedido.contains(QStringLiteral("<wsse:Password></wsse:Password>")));
    // Ocultar gets the plain, unescaped password inside other words, so the masking has to work on
    // part of a text and not just on an exact match.
    EXPECT_FALSE(Credenciales::Ocultar(QStringLiteral("x Cla&ve<9> y")).contains(QStringLiteral("Cla&ve<9>")));
    // the provider's certificate is not kept
    EXPECT_TRUE(respuesta.contains(QStringLiteral("<Certificado></Certificado>")));
    // The emptied element alone would not rule out a copy elsewhere in the answer, hence the
    // search for the certificate's own text.
    EXPECT_FALSE(respuesta.contains(QStringLiteral("MIIDdzCC")));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(TransporteCfe, FaultsPagesAndEmptyBodiesLeaveDumpsWithoutThePassword)
{
    struct Caso {
        const char* que;
        QString cuerpo;
        int estado;
        bool decodificar;
        // Compared with startsWith, so it holds just the beginning of the box text. It is read as
        // UTF-8 because some entries contain º.
        const char* enCaja;
    };
    const QString gfeFault = PruebaCfe::Grabacion(QStringLiteral("gfe_fault.xml"));
    // The expected texts show the order of choice: the fault's own text, then its code
    // (e:Receiver) when it has no text, then an error number when the body holds no fault. The
    // last row fails although its status is 200, since an empty body is no answer.
    const std::vector<Caso> casos = {
        {"ucfe fault", PruebaCfe::Grabacion(QStringLiteral("ucfe_fault.xml")), 500, false,
         "Error de respuesta = At least one security token"},
        {"gfe fault", gfeFault, 500, true, "Error de respuesta = Empresa no habilitada en GFE"},
        {"soap 1.1 fault of another prefix",
         QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                        "<faultcode>soap:Client</faultcode><faultstring>Usuario bloqueado</faultstring></soap:Fault>"
                        "</soap:Body></soap:Envelope>"),
         500, false, "Error de respuesta = Usuario bloqueado"},
        {"soap 1.2 fault", PruebaCfe::Grabacion(QStringLiteral("ucfe_fault12.xml")), 500, false,
         "Error de respuesta = The message with Action '' cannot be processed"},
        {"fault without its text",
         QStringLiteral("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><e:Fault><e:Code>"
                        "<e:Value>e:Receiver</e:Value></e:Code></e:Fault></e:Body></e:Envelope>"),
         500, false, "Error de respuesta = e:Receiver"},
        {"html", PruebaCfe::Grabacion(QStringLiteral("pagina_error.html")), 502, false, "Error de respuesta = Error Nº: "},
        {"vacio", QString(), 200, false, "Error de respuesta = Error Nº: "},
    };
    for (const Caso& c : casos) {
        servidor->Reiniciar();
        ui().cajas.clear();
        // The folder is emptied for each case so that the dumps searched below are those of this
        // post, and made again at once because the dumps are written into it.
        QDir(Carpeta()).removeRecursively();
        QDir().mkpath(Carpeta());
        servidor->Fijar(QStringLiteral("*"), Xml(c.cuerpo, c.estado));
        // A value left from before shows that a failed call empties the answer rather than leaving
        // it untouched.
        QString respuesta = QStringLiteral("previa");
        EXPECT_FALSE(Postear(QStringLiteral("GRABAR"), c.decodificar, respuesta)) << c.que;
        EXPECT_TRUE(respuesta.isEmpty()) << c.que;
        ASSERT_EQ(ui().cajas.size(), 1u) << c.que;
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error al Consumir el WS")) << c.que;
        EXPECT_TRUE(ui().Ultima().texto.startsWith(QString::fromUtf8(c.enCaja))) << c.que << ": " << ui().Ultima().texto.toStdString();
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSDGIFEEnv.xml"))) << c.que;
        const QString archivos = Archivos();
        // Guards the next check: without dumps that really hold the Password element, the search
        // for the password would pass on empty text.
        EXPECT_TRUE(archivos.contains(QStringLiteral("Password"))) << c.que;
        // "Cla&" finds the plain password and also the escaped one, which starts with Cla&amp;.
        // "ve&lt;9" finds the tail of the escaped form should the start be cut.
        EXPECT_FALSE(archivos.contains(QStringLiteral("Cla&")) || archivos.contains(QStringLiteral("ve&lt;9"))) << c.que;
    }
}

TEST_P(TransporteCfe, TimeOutAndAddressesOutsideHttpsAreTransportErrors)
{
    // The limit of 800 ms has to stay well below the delay given to the answer, or the post would
    // succeed.
    TransporteHttp::AjustesActuales.msTotal = 800;
    ServicioFalso::Respuesta lenta = Xml(PruebaCfe::RespuestaUCFE({}));
    lenta.demora = 3;
    servidor->Fijar(QStringLiteral("*"), lenta);
    QString respuesta;
    EXPECT_FALSE(Postear(AccionUCFE(), false, respuesta));
    EXPECT_EQ(numero, TransporteHttp::ErrorTiempoAgotado);
    ASSERT_EQ(ui().cajas.size(), 1u);
    // A transport error has its own title, different from the one used when the service answers
    // with a fault.
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consumiendo Servicio Web"));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Línea de Proceso: Enviando el XML")));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSDGIFEEnv.xml")));

    // plain http: refused before anything is sent, saying why
    servidor->Olvidar();
    ui().cajas.clear();
    // Just the scheme changes: the address still belongs to the running fake service, so a request
    // that did go out would be recorded.
    Types::ParametrosEmpresa.WSURLTesting = servidor->BaseHttp() + QStringLiteral("/inbox");
    EXPECT_FALSE(Postear(AccionUCFE(), false, respuesta));
    EXPECT_EQ(numero, TransporteHttp::ErrorEsquemaNoReconocido);
    // Meaningful only because the list was cleared above; the slow post may have left its request
    // there.
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("no se envía sin cifrar")));
}

TEST_P(TransporteCfe, OnlyGfeAnswersAreDecoded)
{
    const QString gfe = PruebaCfe::RespuestaGFE(QStringLiteral("CONSULTARCFE"), {{QStringLiteral("RESULTADO"), QStringLiteral("1")},
                                                                                  {QStringLiteral("DESCRIPCION"), QStringLiteral("A &amp; B")}});
    servidor->Fijar(QStringLiteral("*"), Xml(gfe));
    QString respuesta;
    // With decoding on, the XML that travels as escaped text inside the answer comes back as
    // markup. The same answer read with decoding off, below, keeps its &lt; and &gt;.
    ASSERT_TRUE(Postear(QStringLiteral("CONSULTARCFE"), true, respuesta));
    EXPECT_TRUE(respuesta.contains(QStringLiteral("<Resultado>1</Resultado>")));
    ASSERT_TRUE(Postear(QStringLiteral("CONSULTARCFE"), false, respuesta));
    EXPECT_TRUE(respuesta.contains(QStringLiteral("&lt;Resultado&gt;1&lt;/Resultado&gt;")));
    // without user and password the header is empty
    Types::ParametrosEmpresa.WSUsuario.clear();
    Types::ParametrosEmpresa.WSClaveSecreta.clear();
    ASSERT_TRUE(Postear(AccionUCFE(), false, respuesta));
    // Matched with its line breaks and indentation, so a change in the envelope's layout breaks
    // this check too.
    EXPECT_TRUE(servidor->Pedidos().last().Texto().contains(QStringLiteral("\r\n   <soapenv:Header/>\r\n   <soapenv:Body>")));
    EXPECT_FALSE(servidor->Pedidos().last().Texto().contains(QStringLiteral("wsse")));
}

TEST_P(TransporteCfe, RequestsCarryTheProvidersActionAndNamespace)
{
    servidor->Fijar(QStringLiteral("Invoke"), Xml(PruebaCfe::RespuestaUCFE({{QStringLiteral("ERROR"), QStringLiteral("0")},
                                                                            {QStringLiteral("CODRTA"), QStringLiteral("00")}})));
    QString respuesta;
    // Goes through EcoUCFE instead of Postear, so the action is the one the program picks and not
    // one given by the test.
    ASSERT_TRUE(EcoUCFE(respuesta, false));
    ASSERT_EQ(servidor->Pedidos().size(), 1);
    ServicioFalso::Pedido p = servidor->Pedidos().first();
    // Written out instead of calling AccionUCFE(), which would agree with itself even after a
    // wrong change.
    EXPECT_EQ(p.Cabecera("SOAPAction"), QByteArray("http://www.uruware.com/ucfe/inbox/webservice/ICfeService/Invoke"));
    // The helper returns an empty text for a request it accepts and otherwise the reason, which
    // the comparison then prints.
    EXPECT_EQ(HerramientasCfe::PedidoUCFEAjeno(p).toStdString(), "");
    // what the service refuses: the placeholder namespace in the action or
    // in the body
    ServicioFalso::Pedido otro = p;
    otro.cabeceras = {{"SOAPAction", "http://tempuri.org/ICfeService/Invoke"}};
    EXPECT_NE(HerramientasCfe::PedidoUCFEAjeno(otro), QString());
    // Starts again from the good request, so the header is right and the body alone causes the
    // refusal.
    otro = p;
    otro.cuerpo.replace("http://www.uruware.com/ucfe/inbox/webservice", "http://tempuri.org");
    EXPECT_TRUE(HerramientasCfe::PedidoUCFEAjeno(otro).startsWith(QStringLiteral("body element Envelope/Body/Invoke")));
}

TEST_P(TransporteCfe, AUserNameWithMarkupIsEscapedLikeThePassword)
{
    Types::ParametrosEmpresa.WSUsuario = QStringLiteral("ventas&cobros<1>");
    servidor->Fijar(QStringLiteral("Invoke"), Xml(PruebaCfe::RespuestaUCFE({{QStringLiteral("ERROR"), QStringLiteral("0")},
                                                                            {QStringLiteral("CODRTA"), QStringLiteral("00")}})));
    QString respuesta;
    // The box text is printed on failure, but Ultima() is asked for only when there is a box.
    ASSERT_TRUE(EcoUCFE(respuesta, false)) << (ui().cajas.empty() ? std::string() : ui().Ultima().texto.toStdString());
    ASSERT_EQ(servidor->Pedidos().size(), 1);
    DocumentoXml::Documento d;
    // Loading the posted text proves it well formed: a raw <1> in the user name would open a tag.
    // Reading the value back then gives the original characters, with the T01@ that the request
    // puts before the user.
    ASSERT_TRUE(d.Cargar(servidor->Pedidos().first().Texto()));
    EXPECT_EQ(d.Texto(QStringLiteral("soapenv:Envelope/soapenv:Header/wsse:Security/wsse:UsernameToken/wsse:Username")),
              QStringLiteral("T01@ventas&cobros<1>"));
    EXPECT_TRUE(ui().cajas.empty());
}

// A single engine is listed, so each test of the suite runs once.
INSTANTIATE_TEST_SUITE_P(Motores, TransporteCfe, ::testing::Values(Motor::Sqlite), PruebaCfe::NombreMotor);
