// The services' connectivity checks against the fake service: the request
// of each member, the states read in capitals, the itemised regime's
// detour, answers without states, and the last request identifier.
#include "ServicioFalso.h"
#include "support/Soporte.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSConectividad.h"
#include "platform/TransporteHttp.h"

#include <functional>
#include <memory>

using namespace AFIPWS;

// Points the services' global settings at one local fake server and restores them after each test.
// A test queues an answer with Responder, calls the routine, then inspects the recorded request
// and the boxes shown.
class Conectividad : public Soporte::PruebaConUi {
protected:
    // One server is shared by all tests of the suite; Reiniciar in SetUp clears what the previous
    // test left in it.
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // Without a running server the remaining checks would only report connection failures, so
        // the test stops here with the server's own error.
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        servidor->Reiniciar();
        Types::ParametrosEmpresa = {};
        // With this mode the requests go to the second address of each pair below, the fake
        // server. The first one uses the reserved .invalid domain, which never resolves, so a
        // request sent to the wrong side fails instead of reaching a real service.
        Types::ParametrosEmpresa.WSModo = QStringLiteral("T");
        const QString b = servidor->Base();
        HostsActuales = {{QStringLiteral("https://nadie.invalid"), b}, {QStringLiteral("https://nadie.invalid"), b},
                         {QStringLiteral("https://nadie.invalid"), b}, {}, {}};
        // The fake server's own certificate authority has to be given to the transport, or the TLS
        // connection would be refused.
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
        ConstantesInicio::CarpetaEmpresa = Carpeta();
    }
    void TearDown() override
    {
        HostsActuales = {};
        TransporteHttp::AjustesActuales = {};
        // One test installs a lambda that holds references to its local variables. It must be
        // removed before anything else can call it, as those variables are gone once the test body
        // ends.
        ObtenerTokenYSign = nullptr;
        Types::ParametrosEmpresa = {};
        Soporte::PruebaConUi::TearDown();
    }
    // Builds an answer with three states between the given opening and closing text. Both lists
    // need at least three entries, and values go in unescaped, so a caller can pass a CDATA
    // section or a character reference.
    static QString Estados(const QString& abre, const QString& cierra, const QStringList& nombres, const QStringList& valores)
    {
        QString s = abre;
        for (int i = 0; i < 3; ++i)
            s += QLatin1Char('<') + nombres[i] + QLatin1Char('>') + valores[i] + QStringLiteral("</") + nombres[i] + QLatin1Char('>');
        return s + cierra;
    }
    // Gives the latest request, or an empty one if none arrived, so that a missing request fails a
    // comparison instead of reading past an empty list.
    ServicioFalso::Pedido Pedido() const
    {
        const auto p = servidor->Pedidos();
        return p.isEmpty() ? ServicioFalso::Pedido() : p.last();
    }
    static std::unique_ptr<ServicioFalso> servidor;
};
// The static member needs this one definition outside the class; it stays empty until
// SetUpTestSuite creates the server.
std::unique_ptr<ServicioFalso> Conectividad::servidor;

namespace {
const QString kSoap = QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>");
const QString kFinSoap = QStringLiteral("</soap:Body></soap:Envelope>");
// The services differ in how they write the names of the states: capitals in one list, small
// letters in the other. XML names are case-sensitive, so a member must be answered with the list
// it reads.
const QStringList kMayus{"AppServer", "DbServer", "AuthServer"};
const QStringList kMinus{"appserver", "dbserver", "authserver"};
} // namespace

TEST_F(Conectividad, DomesticCheckRequestAndStates)
{
    // Version "1" selects the path, namespace and capitalised state names checked below; version
    // "0" further down selects another set.
    Types::ParametrosEmpresa.WSVersionXML = QStringLiteral("1");
    auto respuesta = [](const QStringList& v) {
        return Estados(kSoap + QStringLiteral("<FEDummyResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FEDummyResult>"),
                       QStringLiteral("</FEDummyResult></FEDummyResponse>") + kFinSoap, kMayus, v);
    };
    QString r;
    // Three spellings of OK must count as good, and the box then shows them in capitals.
    servidor->Responder(200, respuesta({"ok", "Ok", "OK"}));
    EXPECT_TRUE(FEDummy(r, true));
    EXPECT_EQ(Pedido().ruta, QStringLiteral("/wsfev1/service.asmx"));
    EXPECT_EQ(QString::fromUtf8(Pedido().Cabecera("SOAPAction")),
              QStringLiteral("http://ar.gov.afip.dif.FEV1/FEDummy"));
    // The whole body is compared, line ends included, so a change in the layout of the request
    // shows up here.
    EXPECT_EQ(Pedido().Texto(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                             "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n<soap:Body>\r\n"
                             "<FEDummy xmlns=\"http://ar.gov.afip.dif.FEV1/\" />\r\n</soap:Body>\r\n</soap:Envelope>"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("FEDummy"));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Servidor de Aplicaciones = OK\r\n")));

    // a trailing blank is not OK; without mostrar nothing is shown
    servidor->Responder(200, respuesta({"OK", "OK ", "OK"}));
    // One state that is not exactly OK is enough for a false result, even with the other two in
    // order.
    EXPECT_FALSE(FEDummy(r, false));
    EXPECT_EQ(ui().cajas.size(), 1u);

    // version 0: its own namespace, states in small letters
    Types::ParametrosEmpresa.WSVersionXML = QStringLiteral("0");
    // This answer declares no namespace on the response, and is still accepted: the elements are
    // found by their local names.
    servidor->Responder(200, Estados(kSoap + QStringLiteral("<FEDummyResponse><FEDummyResult>"),
                                     QStringLiteral("</FEDummyResult></FEDummyResponse>") + kFinSoap, kMinus, {"OK", "OK", "OK"}));
    EXPECT_TRUE(FEDummy(r, false));
    EXPECT_EQ(Pedido().ruta, QStringLiteral("/wsfe/service.asmx"));
    EXPECT_TRUE(Pedido().Texto().contains(QStringLiteral("<FEDummy xmlns=\"http://ar.gov.afip.dif.facturaelectronica/\" />")));

    // an answer without the states: the error box, no states shown
    servidor->Responder(200, kSoap + QStringLiteral("<OtraResponse/>") + kFinSoap);
    // Emptied so that the count below covers this call alone.
    ui().cajas.clear();
    // The HTTP status is 200, so the failure comes only from the missing states. The box gets the
    // title "Error FEDummy" instead of the one used for showing states.
    EXPECT_FALSE(FEDummy(r, true));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error FEDummy"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Descripción: ")));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("\r\n\r\nError Nº: ")));
}

TEST_F(Conectividad, OtherMembersAndTheItemisedRegime)
{
    // One row holds a member with the path, action and body fragment it must send, a good answer,
    // and the box title it uses.
    struct Caso {
        std::function<bool(QString&, bool)> rutina;
        const char* ruta;
        const char* accion;
        QString respuesta;
        const char* titulo;
        const char* pedido;
    };
    // The answer for the itemised regime is kept apart from the table because that service is
    // reached through FEDummy as well as by its own member.
    const QString mtx = Estados(QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                                               "<ns1:dummyResponse xmlns:ns1=\"http://impl.service.wsmtxca.afip.gov.ar/service/\">"),
                                QStringLiteral("</ns1:dummyResponse></soapenv:Body></soapenv:Envelope>"), kMinus, {"OK", "OK", "OK"});
    const Caso casos[] = {
        {FEXDummy, "/wsfex/service.asmx", "http://ar.gov.afip.dif.fex/FEXDummy",
         Estados(kSoap + QStringLiteral("<FEXDummyResponse><FEXDummyResult>"), QStringLiteral("</FEXDummyResult></FEXDummyResponse>") + kFinSoap,
                 kMayus, {"OK", "OK", "OK"}),
         "FEXDummy", "<FEXDummy xmlns=\"http://ar.gov.afip.dif.fex/\" />"},
        {FCEDummy, "/wsfecred/FECredService", "http://ar.gob.afip.wsfecred/FECredService/dummy",
         Estados(QStringLiteral("<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><ns2:dummyResponse "
                                "xmlns:ns2=\"x\"><dummyReturn>"),
                 QStringLiteral("</dummyReturn></ns2:dummyResponse></S:Body></S:Envelope>"), kMinus, {"OK", "OK", "OK"}),
         "FCEDummy",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
         "<soapenv:Header/>\r\n<soapenv:Body/>\r\n</soapenv:Envelope>"},
        {ConstanciaInscripcionDummy, "/sr-padron/webservices/personaServiceA5", "",
         Estados(kSoap + QStringLiteral("<ns2:dummyResponse xmlns:ns2=\"http://a5.soap.ws.server.puc.sr/\"><return>"),
                 QStringLiteral("</return></ns2:dummyResponse>") + kFinSoap, kMinus, {"OK", "OK", "OK"}),
         "Constancia Inscripción Dummy", "<soapenv:Body>\r\n<a5:dummy/>\r\n</soapenv:Body>"},
    };
    // Each member is called twice with mostrar on: first with its good answer, then with an
    // envelope whose body is empty, which must change the title to the error one.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        QString r;
        servidor->Responder(200, c.respuesta);
        ui().cajas.clear();
        EXPECT_TRUE(c.rutina(r, true));
        EXPECT_EQ(Pedido().ruta, QLatin1String(c.ruta));
        // The registration-certificate check expects an empty SOAPAction, so for that row the
        // comparison proves that no action is sent.
        EXPECT_EQ(QString::fromUtf8(Pedido().Cabecera("SOAPAction")), QLatin1String(c.accion));
        EXPECT_TRUE(Pedido().Texto().contains(QString::fromUtf8(c.pedido)))
            << Pedido().Texto().toStdString();
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().Ultima().titulo, QString::fromUtf8(c.titulo));
        // the wrong answer: the member's error box
        servidor->Responder(200, kSoap + kFinSoap);
        EXPECT_FALSE(c.rutina(r, true));
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error ") + QString::fromUtf8(c.titulo));
    }
    // the itemised regime checks its own service under its own title
    Types::ParametrosEmpresa.WSRGFE = QStringLiteral("2904");
    // With this parameter set, FEDummy hands over to the itemised service. The answer queued is
    // that service's, and the path and title below prove which one was called.
    servidor->Responder(200, mtx);
    QString r;
    ui().cajas.clear();
    EXPECT_TRUE(FEDummy(r, true));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("MTXCADummy"));
    EXPECT_EQ(Pedido().ruta, QStringLiteral("/wsmtxca/services/MTXCAService"));
    EXPECT_EQ(QString::fromUtf8(Pedido().Cabecera("SOAPAction")),
              QStringLiteral("http://impl.service.wsmtxca.afip.gov.ar/service/dummy"));
    EXPECT_EQ(Pedido().Texto(),
              QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                             "xmlns:ser=\"http://impl.service.wsmtxca.afip.gov.ar/service/\">\r\n<soapenv:Header/>\r\n"
                             "<soapenv:Body/>\r\n</soapenv:Envelope>"));
    servidor->Responder(200, kSoap + kFinSoap);
    // Called directly here, not through FEDummy, and its error box still carries its own name.
    EXPECT_FALSE(MTXCADummy(r, true));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error MTXCADummy"));
    // an empty answer: the transport has spoken, no second box
    servidor->Responder(500, QString());
    // The transport may or may not show a box of its own for the failed request, so both outcomes
    // are accepted; what must not appear is a second box, or the member's own error title.
    const size_t antes = ui().cajas.size();
    EXPECT_FALSE(FCEDummy(r, true));
    EXPECT_LE(ui().cajas.size(), antes + 1);
    if (ui().cajas.size() == antes + 1) {
        EXPECT_NE(ui().Ultima().titulo, QStringLiteral("Error FCEDummy"));
    }
}

TEST_F(Conectividad, LastRequestIdentifier)
{
    QString r;
    // Starts at -1 so that the 0 expected after the failed call proves that the routine wrote the
    // result.
    qint64 ultimo = -1;
    bool hay = false;
    // Stands in for the login step. It captures hay by reference, so changing that variable later
    // turns a refused login into a granted one without installing it again.
    ObtenerTokenYSign = [&](const QString& s) {
        EXPECT_EQ(s, QStringLiteral("wsfe"));
        // The blanks around the token are there to show that they are trimmed: the request below
        // carries it as "TK".
        Types::ParametrosEmpresa.WSToken = QStringLiteral(" TK ");
        Types::ParametrosEmpresa.WSSign = QStringLiteral("SG");
        return hay;
    };
    Types::ParametrosEmpresa.CuitNumerico = QStringLiteral("30712345671");
    // Without a token the routine returns false and sends nothing, so the server has no request
    // recorded.
    EXPECT_FALSE(FEUltNroRequest(r, ultimo, true));
    EXPECT_EQ(ultimo, 0);
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    hay = true;
    // The value fills the first placeholder and the error code the second, the reverse of the
    // parameter order.
    auto respuesta = [](const char* codigo, const char* valor) {
        return kSoap + QStringLiteral("<FEUltNroRequestResponse xmlns=\"http://ar.gov.afip.dif.facturaelectronica/\"><FEUltNroRequestResult>"
                                      "<nro><value>%1</value></nro><RError><percode>%2</percode><perrmsg>Mensaje</perrmsg></RError>"
                                      "</FEUltNroRequestResult></FEUltNroRequestResponse>")
                           .arg(QLatin1String(valor), QLatin1String(codigo)) +
               kFinSoap;
    };
    // Thirteen digits do not fit in 32 bits, so this value also proves that the identifier is read
    // as a 64-bit number. Error code 0 means success.
    servidor->Responder(200, respuesta("0", "1234567890123"));
    EXPECT_TRUE(FEUltNroRequest(r, ultimo, true));
    EXPECT_EQ(ultimo, 1234567890123);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Ultimo Número ID de Lote = 1234567890123"));
    const QString cuerpo = Pedido().Texto();
    EXPECT_TRUE(cuerpo.contains(QStringLiteral("<argAuth>\r\n<Token>TK</Token>\r\n<Sign>SG</Sign>\r\n<cuit>30712345671</cuit>\r\n</argAuth>")));
    EXPECT_EQ(QString::fromUtf8(Pedido().Cabecera("SOAPAction")),
              QStringLiteral("http://ar.gov.afip.dif.facturaelectronica/FEUltNroRequest"));
    servidor->Responder(200, respuesta("1001", "0"));
    // The service's error is shown even with mostrar off; that flag only governs the message for a
    // good result.
    EXPECT_FALSE(FEUltNroRequest(r, ultimo, false));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Código de Error = 1001\r\n\r\nDescripción del Error = Mensaje"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("FEUltNroRequest"));
    // a code that is no number is an error still, not the 0 of success
    servidor->Responder(200, respuesta("x", "77"));
    // Qt's number conversion returns 0 for text that is no number, which would pass for success.
    // The code is reported as -1 instead, and the 77 in the answer is not accepted.
    EXPECT_FALSE(FEUltNroRequest(r, ultimo, false));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Código de Error = -1\r\n\r\nDescripción del Error = Mensaje"));
}

// The states and the last request's Id are read below the method's response
// by local names, whatever prefix the envelope takes, and once: a second
// copy with another value decides nothing.
TEST_F(Conectividad, ValuesAreReadOnceBelowTheResponseInAnyWriting)
{
    Types::ParametrosEmpresa.WSVersionXML = QStringLiteral("1");
    // Grants the login without filling in a token, which is enough because the fake server sends
    // its queued answer whatever the request holds.
    ObtenerTokenYSign = [](const QString&) { return true; };
    // The prefix is put in several places of the envelope while the inner response stays the same,
    // so only the writing of the envelope varies.
    auto sobre = [](const QString& prefijo, const QString& respuesta) {
        return QStringLiteral("<%1:Envelope xmlns:%1=\"http://schemas.xmlsoap.org/soap/envelope/\"><%1:Body>%2</%1:Body></%1:Envelope>")
            .arg(prefijo, respuesta);
    };
    const QString dummy = QStringLiteral("<FEDummyResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FEDummyResult><AppServer>OK"
                                         "</AppServer><DbServer>OK</DbServer><AuthServer>OK</AuthServer></FEDummyResult>"
                                         "</FEDummyResponse>");
    const QString ultimo = QStringLiteral("<FEUltNroRequestResponse xmlns=\"http://ar.gov.afip.dif.facturaelectronica/\">"
                                          "<FEUltNroRequestResult><nro><value>77</value></nro><RError><percode>0</percode>"
                                          "<perrmsg>OK</perrmsg></RError></FEUltNroRequestResult></FEUltNroRequestResponse>");
    // The replacement works on a copy, since QString::replace changes the text it is called on and
    // dummy is needed unaltered.
    const QString conBlanco = QString(dummy).replace(QStringLiteral("<DbServer>OK</DbServer>"), QStringLiteral("<DbServer>OK </DbServer>"));
    const auto dummyFalso = [] {
        QString r;
        return FEDummy(r, false);
    };
    // In the good answer, hoja is the piece to be doubled and otra the conflicting copy placed
    // beside it. In the first two rows hoja is the whole response, so the body ends up with two
    // responses instead of one response with two equal elements.
    const struct {
        const char* caso;
        QString respuesta, hoja, otra;
        std::function<bool()> leer;
        bool antes = false;   // the other copy comes first
    } casos[] = {
        // a state is read as written: copies of the response whose states
        // differ only in a blank give two states, whichever comes first
        {"dummy, a state, then the same with a blank", dummy, dummy, conBlanco, dummyFalso},
        {"dummy, a state with a blank, then the same", dummy, dummy, conBlanco, dummyFalso, true},
        {"dummy", dummy, QStringLiteral("<DbServer>OK</DbServer>"), QStringLiteral("<DbServer>NO</DbServer>"),
         [] {
             QString r;
             return FEDummy(r, false);
         }},
        {"último Id", ultimo, QStringLiteral("<value>77</value>"), QStringLiteral("<value>78</value>"),
         [] {
             QString r;
             qint64 n = 0;
             return FEUltNroRequest(r, n, false) && n == 77;
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The untouched answer must be accepted under both prefixes first; otherwise the refusal
        // below could have some other cause than the added copy.
        for (const char* prefijo : {"soap", "e"}) {
            servidor->Responder(200, sobre(QLatin1String(prefijo), c.respuesta));
            EXPECT_TRUE(c.leer()) << prefijo;
        }
        ui().cajas.clear();
        // For the last row this turns <value>77</value> into that element followed by
        // <value>78</value>. Taking either the first or the last one silently would be wrong, so
        // the routine must refuse.
        servidor->Responder(200, sobre(QStringLiteral("soap"), QString(c.respuesta).replace(c.hoja, c.antes ? c.otra + c.hoja : c.hoja + c.otra)));
        EXPECT_FALSE(c.leer());
        // The calls run with mostrar off, yet the conflict is reported, and in a single box.
        EXPECT_EQ(ui().cajas.size(), 1u);
        for (const auto& caja : ui().cajas)
            EXPECT_TRUE(caja.texto.contains(QStringLiteral("valores distintos"))) << caja.texto.toStdString();
    }
}

// A state is read as the parser gives it, in any form the schema allows
// (character data, a character reference, the two together), never as the
// kept text lays it out; a state with a blank is still no "OK".
TEST_F(Conectividad, TheStatesAreReadAsTheParserGivesThem)
{
    // Holds what is needed to wrap the same three states in each service's own response, so all
    // forms below can be tried on all four members.
    struct Miembro {
        const char* titulo;
        std::function<bool(QString&, bool)> rutina;
        QString abre, cierra;
        QStringList nombres;
    };
    // SetUp leaves WSVersionXML empty, and FEDummy then reads the names in small letters, as it
    // does for version "0". That is why its row uses kMinus.
    const Miembro miembros[] = {
        {"FEDummy", FEDummy, kSoap + QStringLiteral("<FEDummyResponse xmlns=\"http://ar.gov.afip.dif.facturaelectronica/\"><FEDummyResult>"),
         QStringLiteral("</FEDummyResult></FEDummyResponse>") + kFinSoap, kMinus},
        {"FEXDummy", FEXDummy, kSoap + QStringLiteral("<FEXDummyResponse><FEXDummyResult>"),
         QStringLiteral("</FEXDummyResult></FEXDummyResponse>") + kFinSoap, kMayus},
        {"MTXCADummy", MTXCADummy,
         kSoap + QStringLiteral("<ns1:dummyResponse xmlns:ns1=\"http://impl.service.wsmtxca.afip.gov.ar/service/\">"),
         QStringLiteral("</ns1:dummyResponse>") + kFinSoap, kMinus},
        {"Constancia Inscripción Dummy", ConstanciaInscripcionDummy,
         kSoap + QStringLiteral("<ns2:dummyResponse xmlns:ns2=\"http://a5.soap.ws.server.puc.sr/\"><return>"),
         QStringLiteral("</return></ns2:dummyResponse>") + kFinSoap, kMinus},
    };
    // The reference &#79; is the letter O, so "&#79;K" reads as OK, and so do text and a CDATA
    // section side by side once joined. Line breaks around a CDATA section belong to the value, so
    // the last form is not OK.
    const struct {
        const char* forma;
        QString estado;
        bool ok;
    } formas[] = {
        {"character data", QStringLiteral("<![CDATA[OK]]>"), true},
        {"a reference", QStringLiteral("&#79;K"), true},
        {"text and character data", QStringLiteral("O<![CDATA[K]]>"), true},
        {"character data in lower case", QStringLiteral("<![CDATA[ok]]>"), true},
        {"character data with a blank", QStringLiteral("<![CDATA[OK ]]>"), false},
        {"character data on its line", QStringLiteral("\n<![CDATA[OK]]>\n"), false},
    };
    for (const Miembro& m : miembros) {
        SCOPED_TRACE(m.titulo);
        for (const auto& f : formas) {
            SCOPED_TRACE(f.forma);
            // The first state is plain and the other two take the form under test, so an
            // unaccepted form alone decides the result.
            servidor->Responder(200, Estados(m.abre, m.cierra, m.nombres, {QStringLiteral("OK"), f.estado, f.estado}));
            ui().cajas.clear();
            QString r;
            EXPECT_EQ(m.rutina(r, true), f.ok);
            ASSERT_EQ(ui().cajas.size(), 1u);
            // The title has no "Error" in front even when the result is false: a state that was
            // read but is not OK is shown as a state, unlike an answer whose states are missing.
            EXPECT_EQ(ui().Ultima().titulo, QString::fromUtf8(m.titulo));
        }
    }
}
