// The SIFEN post against the fake service on 127.0.0.1 (TLS from its test
// CA, a client certificate demanded where a test says so): every kind of
// answer, the dumps, the headers, and the reading of processing results.
#include "HerramientasSifen.h"
#include "ServicioFalso.h"
#include "support/Soporte.h"
#include "support/ValoresXml.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/Interfaz.h"
#include "platform/TransporteHttp.h"

#include <QFile>
#include <list>
#include <memory>

using namespace SETWS;

namespace {

// Sent as it stands and compared whole with the text received, so the transport may not reformat
// it.
const QString kPedido = QStringLiteral(
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header/><soap:Body>"
    "<rEnviConsRUC xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><dId>1</dId><dRUCCons>80069563</dRUCCons></rEnviConsRUC>"
    "</soap:Body></soap:Envelope>");

// The response of a text (the Body's element, or the root without an
// envelope), as the node list the readers take (none when the text does not
// load); the document lives for the test program.
QList<DocumentoXml::Nodo> Raiz(const QString& texto)
{
    // A std::list does not move its elements when it grows, so nodes returned by earlier calls
    // stay tied to a document that is still in place. A vector would relocate the documents.
    static std::list<DocumentoXml::Documento> documentos;
    documentos.emplace_back().Cargar(texto);
    // Matches by local name, so the envelope may use any prefix. Without an Envelope the root
    // itself is returned, and a text that does not load gives an empty list because Cargar's
    // result is not looked at.
    const QList<DocumentoXml::Nodo> r = documentos.back().TodosLocal(QStringLiteral("/Envelope/Body/*"));
    return r.isEmpty() ? documentos.back().TodosLocal(QStringLiteral("/*")) : r;
}

} // namespace

// Fixture that points the program's global settings at one fake service shared by the suite. SetUp
// gives every test the same starting state and TearDown puts the globals back; between them a test
// sets an answer, calls Consumir and looks at the recorded requests, the boxes and the dump files.
class TransporteSifen : public Soporte::PruebaConUi {
protected:
    // The service is created once and outlives the single tests, so anything a test sets in it
    // carries over unless SetUp's Reiniciar clears it.
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test posts to a service
        // that did not start.
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        servidor->Reiniciar();
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.Pais = QStringLiteral("P");
        Types::ParametrosEmpresa.WSModo = QStringLiteral("T");
        // The production host comes first and the test host second. The .invalid domain is
        // reserved and never resolves, so a post that picked production by mistake would fail
        // instead of reaching a real server.
        HostsActuales = {QStringLiteral("https://nadie.invalid"), servidor->Base()};
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
        // Short limits that the slow answers of the time-out test have to outlast; raising them
        // means raising that delay as well.
        TiemposActuales = {500, 1500, 1000, 1000};
        ConstantesInicio::CarpetaEmpresa = Carpeta();
    }
    void TearDown() override
    {
        // These are globals of the whole test program, so values left here would reach the suites
        // that run afterwards.
        HostsActuales = {};
        TiemposActuales = {};
        // Put back by hand because the taxpayer page test lowers it to 1.
        SegundosPaginaSET = 15;
        TransporteHttp::AjustesActuales = {};
        Types::ParametrosEmpresa = {};
        ConstantesInicio::CarpetaEmpresa.clear();
        Soporte::PruebaConUi::TearDown();
    }
    // Makes the same RUC query for each test. The answer starts with a marker text and the error
    // fields empty, so the state afterwards is the work of this call. Endpoint is worked out on
    // every call, so a test can change WSModo between two of them.
    bool Consumir()
    {
        respuesta = QStringLiteral("previa");
        numero = 0;
        descripcion.clear();
        // The 7 ends up in the dump names, WSSIFENEnv7.xml and WSSIFENResp7.xml, which other tests
        // look for by name.
        return ConsumirServicioSIFEN(Identidad::Op::SifenConsultarRUC, Endpoint(RutaConsRUC), ServicioConsRUC, 7, kPedido,
                                     respuesta, documento, numero, descripcion);
    }
    // Sets the file and its key in both cases and varies the subject alone, so a different outcome
    // can be put down to the subject.
    void ConCertificado(bool sujeto)
    {
        auto& p = Types::ParametrosEmpresa;
        p.WSIndicarCertificado = QStringLiteral("S");
        p.WSCertificadoSujeto = sujeto ? QStringLiteral("CN=EMPRESA DE PRUEBA S.A.") : QString();
        p.WSCertificado = servidor->CertificadoCliente();
        p.WSCertificadoClave = servidor->ClaveCliente();
    }
    // True only when both the request and the answer dump exist; false can still mean that one of
    // them is there.
    bool HayDumps() const
    {
        return QFile::exists(Carpeta() + QStringLiteral("WSSIFENEnv7.xml")) &&
               QFile::exists(Carpeta() + QStringLiteral("WSSIFENResp7.xml"));
    }
    static std::unique_ptr<ServicioFalso> servidor;
    QString respuesta, descripcion;
    DocumentoXml::Documento documento;
    qint32 numero = 0;
};
std::unique_ptr<ServicioFalso> TransporteSifen::servidor;

TEST_F(TransporteSifen, AnswerComesBackTrimmedFromASoap12PostToTheModesHost)
{
    // The padding of line breaks and blanks is added here so that the comparison below shows it
    // gone while the answer itself is unchanged.
    servidor->Responder(200, QStringLiteral("\r\n  ") + HerramientasSifen::Datos(QStringLiteral("sifen_recepde_aprobado.xml")) +
                                 QStringLiteral("\r\n"));
    ASSERT_TRUE(Consumir());
    EXPECT_EQ(respuesta, HerramientasSifen::Datos(QStringLiteral("sifen_recepde_aprobado.xml")));
    EXPECT_TRUE(ui().cajas.empty());
    // A successful call does not leave the pair of dumps.
    EXPECT_FALSE(HayDumps());
    const auto p = servidor->Pedidos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].ruta, QStringLiteral("/de/ws/consultas/consulta-ruc.wsdl"));
    // SOAP 1.2 carries the action as a parameter of Content-Type, not in a SOAPAction header.
    EXPECT_EQ(p[0].Cabecera("Content-Type"), QByteArray("application/soap+xml; charset=utf-8; action=\"SiConsRUC\""));
    EXPECT_EQ(p[0].operacion, QStringLiteral("SiConsRUC"));
    EXPECT_EQ(p[0].Texto(), kPedido);
    EXPECT_TRUE(p[0].tls);
    // production mode goes to the production host
    Types::ParametrosEmpresa.WSModo = QStringLiteral("P");
    // Only the address is worked out; nothing is posted to the production host.
    EXPECT_EQ(Endpoint(RutaRecepDE), QStringLiteral("https://nadie.invalid/de/ws/sync/recibe.wsdl"));
}

TEST_F(TransporteSifen, RejectionIsAnAnswerNotAFault)
{
    servidor->Responder(200, HerramientasSifen::Datos(QStringLiteral("sifen_recepde_rechazado.xml")));
    // A refusal by the tax service still returns true. The caller must read the result codes to
    // tell approval from rejection, since false is kept for faults and failed connections.
    ASSERT_TRUE(Consumir());
    EXPECT_TRUE(ui().cajas.empty());
    QStringList c, m;
    // the send hands the answer loaded
    LeerResultadosProceso(documento.TodosLocal(QStringLiteral("/Envelope/Body/rRetEnviDe/rProtDe")), c, m);
    // The codes keep the order of the document, and each message sits at the same index as its
    // code: index 2 holds 1313 and its text.
    EXPECT_EQ(c, (QStringList{QStringLiteral("1000"), QStringLiteral("1001"), QStringLiteral("1313")}));
    // value() gives an empty text when the list is too short, so a missing message fails the check
    // instead of stopping the program.
    EXPECT_EQ(m.value(2), QStringLiteral("RUC del receptor inexistente"));
}

TEST_F(TransporteSifen, FaultsHtmlPagesAndEmptyBodiesFailWithDumpsAndOneBox)
{
    struct Caso {
        int estado;
        QString cuerpo;
        // Compared with startsWith against the description returned to the caller.
        QString falla;       // start of the fault text
    };
    // The cases differ in where the fault text comes from. The HTML page's title begins with 502,
    // so the title as a whole would not match "Bad Gateway". A fault whose code is blank falls
    // back to "SOAP Fault". The last two start from an approved answer with a fault added, first
    // as its sibling in the Body and then inside the response element, and in both the fault wins
    // over the approval.
    const Caso casos[] = {
        {500, HerramientasSifen::Datos(QStringLiteral("sifen_fault.xml")), QStringLiteral("Servicio no disponible temporalmente")},
        {502, QStringLiteral("<html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1></body></html>"),
         QStringLiteral("Bad Gateway")},
        {200, QString(), QStringLiteral("Error Nº: ")},
        // a fault without words beside an approval is still a fault
        {200,
         HerramientasSifen::Datos(QStringLiteral("sifen_recepde_aprobado.xml"))
             .replace(QStringLiteral("</env:Body>"), QStringLiteral("<env:Fault><env:Code><env:Value> </env:Value></env:Code>"
                                                                    "</env:Fault></env:Body>")),
         QStringLiteral("SOAP Fault")},
        // and so is one the response wraps, with any status
        {500,
         HerramientasSifen::Datos(QStringLiteral("sifen_recepde_aprobado.xml"))
             .replace(QStringLiteral("</ns2:rRetEnviDe>"), QStringLiteral("<env:Fault><env:Code><env:Value>env:Receiver</env:Value>"
                                                                          "</env:Code><env:Reason><env:Text>Servicio caído</env:Text>"
                                                                          "</env:Reason></env:Fault></ns2:rRetEnviDe>")),
         QStringLiteral("Servicio caído")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        ui().cajas.clear();
        // Both dumps of the previous case are removed, otherwise the empty answer would seem to
        // have left one.
        QFile::remove(Carpeta() + QStringLiteral("WSSIFENEnv7.xml"));
        QFile::remove(Carpeta() + QStringLiteral("WSSIFENResp7.xml"));
        servidor->Responder(c.estado, c.cuerpo);
        numero = 0;
        EXPECT_FALSE(Consumir());
        EXPECT_TRUE(respuesta.isEmpty());
        EXPECT_TRUE(descripcion.startsWith(c.falla)) << descripcion.toStdString();
        // The number stays 0 because the exchange itself worked; it is set when the connection
        // fails, as in the time-out test.
        EXPECT_EQ(numero, 0);
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error o Respuesta al Consumir el Servicio Web del SIFEN"));
        // The box shows exactly the description returned, so the user and the caller get the same
        // text.
        EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Error o respuesta = ") + descripcion);
        // The style combines several flags, so the critical one is tested with a mask instead of
        // comparing the whole value.
        EXPECT_TRUE(ui().cajas[0].estilo & Interfaz::vbCritical);
        // the empty answer leaves no answer dump (there is nothing to keep)
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSSIFENEnv7.xml")));
        EXPECT_EQ(QFile::exists(Carpeta() + QStringLiteral("WSSIFENResp7.xml")), !c.cuerpo.isEmpty());
    }
}

TEST_F(TransporteSifen, TimeOutIsAConnectionErrorWithTheSifenCauses)
{
    ServicioFalso::Respuesta lenta = ServicioFalso::Respuesta::Texto(200, QStringLiteral("<a/>"));
    // The body is harmless XML that would arrive with status 200; the delay alone makes the call
    // fail.
    lenta.demora = 4;
    servidor->Responder(lenta);
    EXPECT_FALSE(Consumir());
    EXPECT_EQ(numero, TransporteHttp::ErrorTiempoAgotado);
    EXPECT_TRUE(respuesta.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    // This title marks a failed connection; a fault that did arrive has the other one.
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consumiendo Servicio Web del SIFEN"));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Línea de Proceso: SiConsRUC")));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("-Los servidores web del SIFEN están saturados.")));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("-No hay conectividad a los servidores web del SIFEN.")));
    // The request is kept even when no answer came back.
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSSIFENEnv7.xml")));
}

TEST_F(TransporteSifen, ClientCertificateGoesOnlyWhenAskedWithASubject)
{
    // The demand is made during the TLS handshake, so a call without the certificate ends before
    // any request is recorded.
    servidor->ExigirCertificadoCliente(true);
    servidor->Responder(200, HerramientasSifen::Datos(QStringLiteral("sifen_recepde_aprobado.xml")));
    struct Caso {
        bool indicar;
        bool sujeto;
        bool llega;
    };
    for (const Caso c : {Caso{true, true, true}, Caso{true, false, false}, Caso{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.indicar << c.sujeto);
        ui().cajas.clear();
        // Clears the recorded requests, so that the empty list expected in the later cases is not
        // spoiled by the first one.
        servidor->Olvidar();
        ConCertificado(c.sujeto);
        // Must follow ConCertificado, which writes "S" each time.
        if (!c.indicar) Types::ParametrosEmpresa.WSIndicarCertificado = QStringLiteral("N");
        EXPECT_EQ(Consumir(), c.llega);
        const auto p = servidor->Pedidos();
        if (c.llega) {
            ASSERT_EQ(p.size(), 1);
            EXPECT_FALSE(p[0].certificadoCliente.isEmpty());
        } else {
            // No request and a connection box together show that the call stopped at the handshake
            // and was not answered with a fault.
            EXPECT_TRUE(p.isEmpty());
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consumiendo Servicio Web del SIFEN"));
        }
    }
}

TEST_F(TransporteSifen, ComponentTransportPostsTheSameAndReportsItsFailureTwice)
{
    // This switch selects the component transport; the rest of the call is the same as in the
    // other tests.
    Types::ParametrosEmpresa.WSLibreriasNET = QStringLiteral("S");
    servidor->ExigirCertificadoCliente(true);
    ConCertificado(false);   // the component needs no subject: the file is enough
    servidor->Responder(200, HerramientasSifen::Datos(QStringLiteral("sifen_recepde_observado.xml")));
    ASSERT_TRUE(Consumir());
    EXPECT_TRUE(respuesta.contains(QStringLiteral("Aprobado con observación")));
    auto p = servidor->Pedidos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].operacion, QStringLiteral("SiConsRUC"));
    // Here the certificate goes without a subject, while the direct transport of the previous test
    // sends none in that case.
    EXPECT_FALSE(p[0].certificadoCliente.isEmpty());

    // a failed post: the component's box, then the empty answer's fault box
    Types::ParametrosEmpresa.WSIndicarCertificado = QStringLiteral("N");
    // The service still demands a certificate and the setting now withholds it, so the post fails
    // in the connection.
    EXPECT_FALSE(Consumir());
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consumiendo Servicio Web Lib NET"));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Línea de Proceso: SiConsRUC")));
    EXPECT_EQ(ui().cajas[1].titulo, QStringLiteral("Error o Respuesta al Consumir el Servicio Web del SIFEN"));
    // The component's error number survives the fault handling that follows it, unlike a plain
    // fault, where it stays 0.
    EXPECT_NE(numero, 0);
    EXPECT_TRUE(respuesta.isEmpty());
}

TEST(ResultadosSifen, CodesPairWithTheMessageThatFollows)
{
    const QString g = QStringLiteral(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<ns2:r xmlns:ns2=\"http://ekuatia.set.gov.py/sifen/xsd\">%1</ns2:r></env:Body></env:Envelope>");
    // Builds one result group. A null text leaves the element out, which is how a code without a
    // message is made. The blanks around the code check the trimming: " 0160 " has to be read as
    // 0160.
    auto grupo = [](const QString& c, const QString& m) {
        QString s = QStringLiteral("<ns2:gResProc>");
        if (!c.isNull()) s += QStringLiteral("<ns2:dCodRes> ") + c + QStringLiteral(" </ns2:dCodRes>");
        if (!m.isNull()) s += QStringLiteral("<ns2:dMsgRes>") + m + QStringLiteral("</ns2:dMsgRes>");
        return s + QStringLiteral("</ns2:gResProc>");
    };
    struct Caso {
        const char* nombre;
        QString respuesta;
        QStringList codigos, mensajes;
    };
    // With no result to read, each list still gets one empty entry, so a caller may take the first
    // entry without checking the size. In the last case 7 has no message, so 8 replaces it before
    // "ocho" completes the pair, and one result comes out of two groups.
    const Caso casos[] = {
        {"none", g.arg(QString()), {QString()}, {QString()}},
        {"not xml", QStringLiteral("<roto"), {QString()}, {QString()}},
        {"other prefixes", QStringLiteral("<a xmlns:x=\"u\"><x:gResProc><x:dCodRes>1</x:dCodRes><x:dMsgRes>m</x:dMsgRes>"
                                          "</x:gResProc></a>"),
         {QString()}, {QString()}},
        {"three", g.arg(grupo("0160", "XML malformado") + grupo("1", "uno") + grupo("2", "dos")),
         {"0160", "1", "2"}, {"XML malformado", "uno", "dos"}},
        {"code without message is replaced by the next group's",
         g.arg(grupo("7", QString()) + grupo("8", "ocho")), {"8"}, {"ocho"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The list starts with an old entry to show that the reader clears it before filling it.
        QStringList cs{QStringLiteral("previo")}, ms;
        LeerResultadosProceso(Raiz(c.respuesta), cs, ms);
        EXPECT_EQ(cs, c.codigos);
        EXPECT_EQ(ms, c.mensajes);
    }
}

// A code and a message written in pieces (character data, references, a
// comment between) are read whole, as the same answer written plainly: a
// code "02<![CDATA[60]]>" is 0260, never 60; copies written one way and the
// other agree.
TEST(ResultadosSifen, ACodeOrMessageWrittenInPiecesIsReadWhole)
{
    // Holds two copies of the protocol element, %1 and %2, so a test can leave one empty or fill
    // both.
    const QString g = QStringLiteral(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<ns2:rRetEnviDe xmlns:ns2=\"http://ekuatia.set.gov.py/sifen/xsd\"><ns2:rProtDe>%1</ns2:rProtDe>"
        "<ns2:rProtDe>%2</ns2:rProtDe></ns2:rRetEnviDe></env:Body></env:Envelope>");
    auto grupo = [](const QString& c, const QString& m) {
        return QStringLiteral("<ns2:gResProc><ns2:dCodRes>") + c + QStringLiteral("</ns2:dCodRes><ns2:dMsgRes>") + m +
               QStringLiteral("</ns2:dMsgRes></ns2:gResProc>");
    };
    const struct {
        QString codigo, mensaje;
    } valores[] = {{QStringLiteral("0260"), QStringLiteral("Autorización del DE satisfactoria")},
                   {QStringLiteral("4003"), QStringLiteral("Evento registrado correctamente")}};
    for (const auto& v : valores) {
        // The two lists are walked with one index, so FormasEnPiezas must return the same number
        // of forms for a code as for a message.
        const QList<Soporte::FormaValor> codigos = Soporte::FormasEnPiezas(v.codigo), mensajes = Soporte::FormasEnPiezas(v.mensaje);
        const QString llano = grupo(v.codigo, v.mensaje);
        for (qsizetype i = 0; i < codigos.size(); ++i) {
            SCOPED_TRACE(v.codigo.toStdString() + ": " + codigos[i].nombre);
            const QString piezas = grupo(codigos[i].escrito, mensajes[i].escrito);
            QStringList c, m;
            // The second copy is empty and adds no result, so the lists hold just the pair written
            // in pieces.
            LeerResultadosProceso(Raiz(g.arg(piezas, QString())).first().Todos(QStringLiteral("rProtDe")), c, m);
            EXPECT_EQ(c, QStringList{v.codigo});
            EXPECT_EQ(m, QStringList{v.mensaje});
            // a copy in pieces beside one written plainly: one result
            const QList<DocumentoXml::Nodo> copias = Raiz(g.arg(llano, piezas)).first().Todos(QStringLiteral("rProtDe"));
            // Makes sure both copies were found; otherwise a single result below could simply mean
            // that one was missed.
            ASSERT_EQ(copias.size(), 2);
            // Returns true because the copies agree once read, and gives their result once instead
            // of twice. The lists still hold the previous reading, so they must be replaced and
            // not added to.
            EXPECT_TRUE(LeerResultadosCopias(copias, c, m));
            EXPECT_EQ(c, QStringList{v.codigo});
            EXPECT_EQ(m, QStringList{v.mensaje});
        }
    }
}

// A code or a message given twice in one result group names no one result:
// the answer decides nothing (an approval beside a rejection in the same
// group is neither).
TEST(ResultadosSifen, ALeafGivenTwiceInOneGroupDecidesNothing)
{
    const QString g = QStringLiteral(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<ns2:rRetEnviDe xmlns:ns2=\"http://ekuatia.set.gov.py/sifen/xsd\"><ns2:rProtDe><ns2:gResProc>%1</ns2:gResProc>"
        "</ns2:rProtDe></ns2:rRetEnviDe></env:Body></env:Envelope>");
    // The second case repeats the same code and is refused as well: it is the repetition that
    // counts, not a disagreement between the values.
    const struct {
        const char* nombre;
        QString grupo;
    } casos[] = {
        {"two codes", QStringLiteral("<ns2:dCodRes>0160</ns2:dCodRes><ns2:dCodRes>0260</ns2:dCodRes>"
                                     "<ns2:dMsgRes>Autorización del DE satisfactoria</ns2:dMsgRes>")},
        {"two codes that agree", QStringLiteral("<ns2:dCodRes>0260</ns2:dCodRes><ns2:dCodRes>0260</ns2:dCodRes>"
                                                "<ns2:dMsgRes>Autorización del DE satisfactoria</ns2:dMsgRes>")},
        {"two messages", QStringLiteral("<ns2:dCodRes>0260</ns2:dCodRes><ns2:dMsgRes>Autorización del DE satisfactoria</ns2:dMsgRes>"
                                        "<ns2:dMsgRes>XML malformado</ns2:dMsgRes>")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QStringList cs, ms;
        // The code does not choose the first or the last of the repeated elements; it returns
        // false.
        EXPECT_FALSE(LeerResultadosCopias(Raiz(g.arg(c.grupo)).first().Todos(QStringLiteral("rProtDe")), cs, ms));
        // One empty code is left, the same shape as an answer without results, so neither 0160 nor
        // 0260 can be taken from it.
        EXPECT_EQ(cs, QStringList{QString()});
    }
}

TEST(ResultadosSifen, MoreResultsThanASixteenBitCounterHolds)
{
    // 32,769 groups (2.9 MB, within the answer bound): the counter passes 32,767
    QString grupos;
    // The codes run from 1000 to 33768, each being 1000 plus its index, so a result lost or
    // repeated would show in the values checked below.
    for (int i = 0; i < 32769; ++i)
        grupos += QStringLiteral("<ns2:gResProc><ns2:dCodRes>") + QString::number(1000 + i) +
                  QStringLiteral("</ns2:dCodRes><ns2:dMsgRes>Mensaje del resultado ") + QString::number(i) +
                  QStringLiteral("</ns2:dMsgRes></ns2:gResProc>");
    const QString respuesta = QStringLiteral(
                                  "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
                                  "<ns2:rResEnviLoteDe xmlns:ns2=\"http://ekuatia.set.gov.py/sifen/xsd\">") +
                              grupos + QStringLiteral("</ns2:rResEnviLoteDe></env:Body></env:Envelope>");
    QStringList codigos, mensajes;
    LeerResultadosProceso(Raiz(respuesta), codigos, mensajes);
    // The sizes are asserted because the checks that follow index up to 32768.
    ASSERT_EQ(codigos.size(), 32769);
    ASSERT_EQ(mensajes.size(), 32769);
    EXPECT_EQ(codigos[0], QStringLiteral("1000"));
    // Index 32767 is the last that a signed 16-bit counter can hold (1000 + 32767 = 33767); the
    // next entry is the first one beyond it.
    EXPECT_EQ(codigos[32767], QStringLiteral("33767"));
    EXPECT_EQ(codigos[32768], QStringLiteral("33768"));
    EXPECT_EQ(mensajes[32768], QStringLiteral("Mensaje del resultado 32768"));
}

TEST_F(TransporteSifen, OneBoxPerCodeInOrder)
{
    // The second code is empty, so its message "dos" gets no box and the second box shows the
    // third result. The heading and the closing text bring their own line breaks, which the
    // function does not add around them.
    MostrarErroresSIFEN(QString(), 1, QStringLiteral("ENC\r\n\r\n"), {QStringLiteral("1"), QString(), QStringLiteral("3")},
                        {QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")}, QStringLiteral("\r\n\r\nDET"),
                        QStringLiteral("Titulo"));
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("ENC\r\n\r\nCódigo de Error = 1\r\n\r\nDescripción del Error = uno\r\n\r\nDET"));
    EXPECT_EQ(ui().cajas[1].texto, QStringLiteral("ENC\r\n\r\nCódigo de Error = 3\r\n\r\nDescripción del Error = tres\r\n\r\nDET"));
    EXPECT_EQ(ui().cajas[1].titulo, QStringLiteral("Titulo"));
}

TEST(PaginaSET, AnswerMembersKeepTheirOrderAndTheirWholeValues)
{
    struct Caso {
        const char* nombre;
        QString json;
        // Whether the text is accepted as one flat object; the remaining fields matter only when
        // it is.
        bool objeto;
        QString texto;
        QString nombreContribuyente, ruc, dv;
    };
    // Known members get a Spanish label and the others keep their own name, while true, 12 and
    // null are shown as written. In the second case the value holds the characters \",\" and is
    // read as A","B, so cutting the text at each "," would split it in two. The brackets of the
    // 100,000-deep case are balanced, so it is refused for its nesting and not for being cut.
    const Caso casos[] = {
        {"the page's answer",
         QStringLiteral("{\"ruc\":\"80021477\",\"dv\":\"0\",\"nombreCompleto\":\"CLIENTE, \\\"EL\\\" S.A.\",\"estado\":\"ACTIVO\","
                        "\"tipoContribuyente\":\"PERSONA JURIDICA\",\"facturaElectronica\":true,\"orden\":12,\"x\":null}"),
         true,
         QStringLiteral("Respuesta de la SET\r\n\r\nRUC = 80021477\r\n\r\nDV = 0\r\n\r\nNombre/Razón Social = CLIENTE, \"EL\" S.A.\r\n\r\n"
                        "Estado = ACTIVO\r\n\r\nTipo de Contribuyente = PERSONA JURIDICA\r\n\r\nfacturaElectronica = true\r\n\r\n"
                        "orden = 12\r\n\r\nx = null\r\n"),
         QStringLiteral("CLIENTE, \"EL\" S.A."), QStringLiteral("80021477"), QStringLiteral("0")},
        {"names in any case, a value holding the splitter",
         QStringLiteral(" { \"NombreCompleto\" : \"A\\\",\\\"B\" , \"RUC\":\"1\\u00f1\" } "), true,
         QStringLiteral("Respuesta de la SET\r\n\r\nNombre/Razón Social = A\",\"B\r\n\r\nRUC = 1ñ\r\n"), QStringLiteral("A\",\"B"),
         QStringLiteral("1ñ"), QString()},
        // the page answers one flat object: anything nested is not its answer
        {"a nested object", QStringLiteral("{\"a\":{\"b\":[1,\"}\"]}}"), false, {}, {}, {}, {}},
        {"a list", QStringLiteral("{\"ruc\":\"1\",\"a\":[]}"), false, {}, {}, {}, {}},
        {"100,000 deep", QStringLiteral("{\"a\":") + QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']')) +
                             QLatin1Char('}'),
         false, {}, {}, {}, {}},
        {"empty object", QStringLiteral("{}"), true, QStringLiteral("Respuesta de la SET\r\n"), QString(), QString(), QString()},
        {"an HTML page", QStringLiteral("<html><body>Error</body></html>"), false, {}, {}, {}, {}},
        {"an array", QStringLiteral("[{\"ruc\":\"1\"}]"), false, {}, {}, {}, {}},
        {"cut short", QStringLiteral("{\"ruc\":\"1\""), false, {}, {}, {}, {}},
        {"trailing text", QStringLiteral("{\"ruc\":\"1\"} x"), false, {}, {}, {}, {}},
        {"empty", QString(), false, {}, {}, {}, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        QList<MiembroJSON> m;
        ASSERT_EQ(MiembrosJSON(k.json, m), k.objeto);
        // A refused text has no members to format, so the expected fields of those rows are left
        // empty.
        if (!k.objeto) continue;
        // Fresh for each case, so a member the answer lacks, such as dv in the second one, stays
        // empty.
        QString nombre, ruc, dv;
        // One call builds the text for the user and picks out the three values, finding the
        // members whatever the case of their names.
        EXPECT_EQ(TextoRespuestaSET(m, nombre, ruc, dv), k.texto);
        EXPECT_EQ(nombre, k.nombreContribuyente);
        EXPECT_EQ(ruc, k.ruc);
        EXPECT_EQ(dv, k.dv);
    }
}

TEST_F(TransporteSifen, TaxpayerPageIsOneGetBoundedInTime)
{
    // The page has its own host setting, which SetUp does not fill, so it is pointed at the fake
    // service here.
    HostsActuales.paginaSET = servidor->Base();
    // Tied to the path of the page, with blanks and a line break around the JSON that must be gone
    // from the text returned.
    servidor->Fijar(RutaPaginaSET, ServicioFalso::Respuesta::Texto(200, QStringLiteral(" {\"ruc\":\"80021477\"}\r\n"),
                                                                   "application/json"));
    QString texto, descripcion, url;
    long estado = 0;
    // The RUC contains & and =, which would start a second parameter if sent raw. Encoded as %26
    // and %3D, the whole text stays the value of ruc.
    ASSERT_TRUE(ConsultarPaginaSET(Identidad::Op::SETPagina, QStringLiteral("80021477&x=1"), texto, estado, numero, descripcion,
                                   url));
    EXPECT_EQ(texto, QStringLiteral("{\"ruc\":\"80021477\"}"));
    EXPECT_EQ(estado, 200);
    // The address handed back leaves out the query, which appears only in the recorded request.
    EXPECT_EQ(url, servidor->Base() + QStringLiteral("/eset-publico/contribuyente/estado"));
    const auto p = servidor->Pedidos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].metodo, QStringLiteral("GET"));
    EXPECT_EQ(p[0].ruta, QStringLiteral("/eset-publico/contribuyente/estado?ruc=80021477%26x%3D1"));
    // a page slower than its bound is no answer
    SegundosPaginaSET = 1;
    ServicioFalso::Respuesta lenta = ServicioFalso::Respuesta::Texto(200, QStringLiteral("{}"));
    // The delay of 3 is longer than the limit of 1 just set, while the limits used by the SOAP
    // posts stay as they were.
    lenta.demora = 3;
    servidor->Fijar(RutaPaginaSET, lenta);
    EXPECT_FALSE(ConsultarPaginaSET(Identidad::Op::SETPagina, QStringLiteral("1"), texto, estado, numero, descripcion, url));
    EXPECT_EQ(numero, TransporteHttp::ErrorTiempoAgotado);
    // texto still held the first answer before this call, so finding it empty shows that a failed
    // query clears it.
    EXPECT_TRUE(texto.isEmpty());
}
