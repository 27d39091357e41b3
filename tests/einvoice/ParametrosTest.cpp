// The code-table queries of the three invoicing services and the small value
// queries (exchange rates, export points of sale, last export request and
// voucher, export permit) against the fake service: golden requests per
// service and version, the itemised regime's hand-over, answers, boxes and
// errors.
#include "ServicioFalso.h"
#include "support/Soporte.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSParametros.h"
#include "platform/DocumentoXml.h"
#include "platform/TransporteHttp.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <memory>

using namespace AFIPWS;

namespace {

// The macro has to be a string literal, since it is joined to the rest of the path when compiling.
const QString kDatos = QStringLiteral(RIVI_SOURCE_DIR "/tests/einvoice/datos/param/");

// A golden file that cannot be opened gives "falta " and its name, so the comparison fails showing
// which file is needed instead of an empty text.
QString Golden(const QString& nombre)
{
    QFile f(kDatos + QStringLiteral("pedidos/") + nombre);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("falta ") + nombre;
}

ServicioFalso::Respuesta Grabacion(const QString& nombre)
{
    ServicioFalso::Respuesta r;
    r.archivo = kDatos + nombre;
    return r;
}

// A recording answered as the response of another method (its response
// element renamed): only the method's own response is read.
ServicioFalso::Respuesta Grabacion(const QString& nombre, const QString& respuesta, const QString& metodo)
{
    // "Request" has seven letters, so consultarMonedasRequest becomes consultarMonedasResponse; a
    // name without that ending, such as FEParamGetTiposIva, just gets "Response" added.
    const QString propia = (metodo.endsWith(QLatin1String("Request")) ? metodo.chopped(7) : metodo) + QStringLiteral("Response");
    // The replacement reaches both the opening and the closing tag, so the answer stays
    // well-formed. If respuesta is not in the recording nothing is renamed, so the name passed
    // must be the recorded one.
    return ServicioFalso::Respuesta::Texto(
        200, QString::fromUtf8(Soporte::LeerBytes(kDatos + nombre)).replace(respuesta, propia));
}

} // namespace

// One fake server serves the whole suite, while the members under test read their settings, hosts
// and ticket routine from process-wide variables. SetUp points those at the server and TearDown
// empties them. A test sets an answer with Responder, calls a member and then looks at the last
// request, the services that asked for a ticket and the boxes opened.
class Parametros : public Soporte::PruebaConUi {
protected:
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // Without a running server the requests would have nowhere to go, so the test body is
        // skipped with the server's own error as the message.
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        // The server outlives the test, so what the test before left in it must go first.
        servidor->Reiniciar();
        auto& p = Types::ParametrosEmpresa;
        p = {};
        p.WSModo = QStringLiteral("T");
        p.WSVersionXML = QStringLiteral("1");
        p.CuitNumerico = QStringLiteral("30712345671");
        p.LongitudSucursal = 4;
        const QString b = servidor->Base();
        HostsActuales = {};
        // The three services get the same pair of addresses. Names under ".invalid" are reserved
        // and never resolve, so a request in mode "T" that took the first address would fail
        // instead of reaching an outside host.
        HostsActuales.primero = HostsActuales.segundo = HostsActuales.tercero = {QStringLiteral("https://nadie.invalid"), b};
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        servicios.clear();
        // Stands in for the ticket routine: it notes the service that asked and, if conTicket
        // allows, fills in token and sign. It captures the fixture, so it must not outlive it.
        ObtenerTokenYSign = [this](const QString& s) {
            servicios << s;
            if (!conTicket) return false;
            // The blanks and the line end around the ticket are deliberate: the requests are
            // expected to carry it trimmed.
            Types::ParametrosEmpresa.WSToken = QStringLiteral("  TOKEN-XYZ ");
            Types::ParametrosEmpresa.WSSign = QStringLiteral(" FIRMA-XYZ\r\n");
            return true;
        };
    }
    void TearDown() override
    {
        HostsActuales = {};
        TransporteHttp::AjustesActuales = {};
        // The routine holds a pointer to this fixture, which is destroyed after the test; left in
        // place it would be called with a dangling pointer.
        ObtenerTokenYSign = nullptr;
        Types::ParametrosEmpresa = {};
        Soporte::PruebaConUi::TearDown();
    }
    // The last request, or an empty one when nothing was sent: last() needs a non-empty list, and
    // an empty request makes the comparisons fail plainly.
    ServicioFalso::Pedido Pedido() const
    {
        const auto p = servidor->Pedidos();
        return p.isEmpty() ? ServicioFalso::Pedido() : p.last();
    }
    QString Accion() const { return QString::fromUtf8(Pedido().Cabecera("SOAPAction")); }
    // No box ever shows the ticket.
    void SinTicketEnCajas()
    {
        // Looks for the ticket without its padding, which finds it trimmed or not. Only boxes
        // still in the list are seen, so a test that clears the list checks those opened since.
        for (const auto& c : ui().cajas) {
            EXPECT_FALSE(c.texto.contains(QStringLiteral("TOKEN-XYZ"))) << c.texto.toStdString();
            EXPECT_FALSE(c.texto.contains(QStringLiteral("FIRMA-XYZ"))) << c.texto.toStdString();
        }
    }
    static std::unique_ptr<ServicioFalso> servidor;
    // Services that asked for a ticket, in order of the calls; tests clear it to look at one call
    // alone.
    QStringList servicios;
    // Set to false to play a failed ticket: the routine still notes the service but returns false
    // and leaves token and sign alone.
    bool conTicket = true;
};
std::unique_ptr<ServicioFalso> Parametros::servidor;

// Every table member: its service's ticket, endpoint, SOAPAction and
// operation element; WSFEv1 members sent as WSFEv1 outside the regime "2904".
TEST_F(Parametros, EveryTableMemberAsksItsOwnServiceAndTable)
{
    struct Caso {
        std::function<bool(QString&)> rutina;
        const char* servicio;
        const char* ruta;
        const char* accion;
        const char* elemento;
    };
    const char* fev1 = "/wsfev1/service.asmx";
    const char* fex = "/wsfex/service.asmx";
    // The ticket and the SOAPAction follow the member, but the endpoint of the domestic ones
    // follows the regime: WSRGFE is empty here, so the WSMTXCA members too are expected at the
    // WSFEv1 path. Each element is given with the character or attribute after its name, so that a
    // longer name with the same start does not match.
    const Caso casos[] = {
        {FEParamGetTiposCbte, "wsfe", fev1, "http://ar.gov.afip.dif.FEV1/FEParamGetTiposCbte", "<FEParamGetTiposCbte xmlns="},
        {FEParamGetTiposIva, "wsfe", fev1, "http://ar.gov.afip.dif.FEV1/FEParamGetTiposIva", "<FEParamGetTiposIva xmlns="},
        {FEParamGetTiposTributos, "wsfe", fev1, "http://ar.gov.afip.dif.FEV1/FEParamGetTiposTributos", "<FEParamGetTiposTributos "},
        {FEParamGetTiposMonedas, "wsfe", fev1, "http://ar.gov.afip.dif.FEV1/FEParamGetTiposMonedas", "<FEParamGetTiposMonedas "},
        {FEParamGetTiposOpcional, "wsfe", fev1, "http://ar.gov.afip.dif.FEV1/FEParamGetTiposOpcional", "<FEParamGetTiposOpcional "},
        {FEParamGetPtosVenta, "wsfe", fev1, "http://ar.gov.afip.dif.FEV1/FEParamGetPtosVenta", "<FEParamGetPtosVenta "},
        {FEParamGetActividades, "wsfe", fev1, "http://ar.gov.afip.dif.FEV1/FEParamGetActividades", "<FEParamGetActividades "},
        {MTXCAParamGetTiposCbte, "wsmtxca", fev1, "http://impl.service.wsmtxca.afip.gov.ar/service/consultarTiposComprobanteRequest",
         "<ser:consultarTiposComprobanteRequest>"},
        {MTXCAParamGetTiposIva, "wsmtxca", fev1, "http://impl.service.wsmtxca.afip.gov.ar/service/consultarAlicuotasIVARequest",
         "<ser:consultarAlicuotasIVARequest>"},
        {MTXCAParamGetTiposTributos, "wsmtxca", fev1, "http://impl.service.wsmtxca.afip.gov.ar/service/consultarTiposTributoRequest",
         "<ser:consultarTiposTributoRequest>"},
        {MTXCAParamGetTiposMonedas, "wsmtxca", fev1, "http://impl.service.wsmtxca.afip.gov.ar/service/consultarMonedasRequest",
         "<ser:consultarMonedasRequest>"},
        {MTXCAParamGetTiposOpcional, "wsmtxca", fev1,
         "http://impl.service.wsmtxca.afip.gov.ar/service/consultarTiposDatosAdicionalesRequest",
         "<ser:consultarTiposDatosAdicionalesRequest>"},
        {MTXCAParamGetPtosVenta, "wsmtxca", fev1, "http://impl.service.wsmtxca.afip.gov.ar/service/consultarPuntosVentaRequest",
         "<ser:consultarPuntosVentaRequest>"},
        {MTXCAParamGetActividades, "wsmtxca", fev1,
         "http://impl.service.wsmtxca.afip.gov.ar/service/consultarActividadesVigentesRequest",
         "<ser:consultarActividadesVigentesRequest>"},
        {FEXGetPARAM_MON, "wsfex", fex, "http://ar.gov.afip.dif.fex/FEXGetPARAM_MON", "<FEXGetPARAM_MON xmlns="},
        {FEXGetPARAM_DST_pais, "wsfex", fex, "http://ar.gov.afip.dif.fex/FEXGetPARAM_DST_pais", "<FEXGetPARAM_DST_pais "},
        {FEXGetPARAM_UMed, "wsfex", fex, "http://ar.gov.afip.dif.fex/FEXGetPARAM_UMed", "<FEXGetPARAM_UMed "},
        {FEXGetPARAM_Incoterms, "wsfex", fex, "http://ar.gov.afip.dif.fex/FEXGetPARAM_Incoterms", "<FEXGetPARAM_Incoterms "},
        {FEXGetPARAM_Idiomas, "wsfex", fex, "http://ar.gov.afip.dif.fex/FEXGetPARAM_Idiomas", "<FEXGetPARAM_Idiomas "},
        {FEXGetPARAM_Tipo_Expo, "wsfex", fex, "http://ar.gov.afip.dif.fex/FEXGetPARAM_Tipo_Expo", "<FEXGetPARAM_Tipo_Expo "},
        {FEXGetPARAM_Tipo_Cbte, "wsfex", fex, "http://ar.gov.afip.dif.fex/FEXGetPARAM_Tipo_Cbte", "<FEXGetPARAM_Tipo_Cbte "},
        {FEXGetPARAM_DST_CUIT, "wsfex", fex, "http://ar.gov.afip.dif.fex/FEXGetPARAM_DST_CUIT", "<FEXGetPARAM_DST_CUIT "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.accion);
        // One recording serves every table. The part of the action after its last slash names the
        // method, and the response element is renamed to match; the rest of the recording stays as
        // it is.
        servidor->Responder(Grabacion(QStringLiteral("FEParamGetTiposCbte.xml"), QStringLiteral("FEParamGetTiposCbteResponse"),
                                      QString::fromLatin1(c.accion).section(QLatin1Char('/'), -1)));
        servicios.clear();
        // Seeded with other text, so a member that leaves r alone fails the check for "Factura A".
        QString r = QStringLiteral("anterior");
        EXPECT_TRUE(c.rutina(r));
        EXPECT_TRUE(r.contains(QStringLiteral("Factura A")));
        // Comparing the whole list also shows that a call asks for one ticket and no more.
        EXPECT_EQ(servicios, QStringList{QString::fromLatin1(c.servicio)});
        EXPECT_EQ(Pedido().ruta, QLatin1String(c.ruta));
        EXPECT_EQ(Accion(), QLatin1String(c.accion));
        EXPECT_TRUE(Pedido().Texto().contains(QLatin1String(c.elemento))) << Pedido().Texto().toStdString();
        // the ticket goes trimmed
        EXPECT_TRUE(Pedido().Texto().contains(QStringLiteral("TOKEN-XYZ</")));
        // The tags on both sides leave no room for the blank before the sign or the line end after
        // it.
        EXPECT_TRUE(Pedido().Texto().contains(QStringLiteral(">FIRMA-XYZ</")));
    }
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Parametros, GoldenTableRequestsPerServiceAndVersion)
{
    // golden has two meanings: a name ending in ".xml" is a file to compare with, any other is the
    // element that the twin's request must carry.
    struct Caso {
        const char* regimen;
        const char* versionFex;
        std::function<bool(QString&)> rutina;
        const char* respuesta;
        const char* golden;
        const char* ruta;
        const char* servicio;
    };
    // For the export service "0" and an empty version give the same request and path; only "1"
    // moves to wsfexv1. The regime matters to the domestic member alone.
    const Caso casos[] = {
        {"2485", "0", FEParamGetTiposCbte, "FEParamGetTiposCbte.xml", "FEParamGetTiposCbte.xml", "/wsfev1/service.asmx", "wsfe"},
        // the regime "2904" hands the WSFEv1 member over to its twin
        {"2904", "0", FEParamGetTiposCbte, "consultarTiposComprobante.xml", "consultarTiposComprobanteRequest", "/wsmtxca/services/MTXCAService",
         "wsmtxca"},
        {"2485", "0", FEXGetPARAM_MON, "FEXGetPARAM_MON.xml", "FEXGetPARAM_MON_v0.xml", "/wsfex/service.asmx", "wsfex"},
        {"2485", "", FEXGetPARAM_MON, "FEXGetPARAM_MON.xml", "FEXGetPARAM_MON_v0.xml", "/wsfex/service.asmx", "wsfex"},
        {"2485", "1", FEXGetPARAM_MON, "FEXGetPARAM_MON.xml", "FEXGetPARAM_MON_v1.xml", "/wsfexv1/service.asmx", "wsfex"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.golden) + " " + c.regimen + " v" + c.versionFex);
        Types::ParametrosEmpresa.WSRGFE = QLatin1String(c.regimen);
        Types::ParametrosEmpresa.WSVersionXMLFEX = QLatin1String(c.versionFex);
        // Earlier requests are dropped so that the count of one below speaks of this call: the
        // hand-over must not send a WSFEv1 request as well.
        servidor->Olvidar();
        servidor->Responder(Grabacion(QLatin1String(c.respuesta)));
        servicios.clear();
        QString r;
        EXPECT_TRUE(c.rutina(r));
        ASSERT_EQ(servidor->Pedidos().size(), 1);
        EXPECT_EQ(servicios, QStringList{QLatin1String(c.servicio)});
        EXPECT_EQ(Pedido().ruta, QLatin1String(c.ruta));
        // The recorded VAT request serves as a template for the twin: with
        // consultarAlicuotasIVARequest replaced by consultarTiposComprobanteRequest it must equal
        // the text sent.
        if (QLatin1String(c.golden).endsWith(QLatin1String(".xml"))) {
            EXPECT_EQ(Pedido().Texto(), Golden(QLatin1String(c.golden)));
        } else {
            // the twin's request: the WSMTXCA envelope with the table's element
            EXPECT_EQ(Pedido().Texto(),
                      Golden(QStringLiteral("consultarAlicuotasIVARequest.xml"))
                          .replace(QStringLiteral("consultarAlicuotasIVARequest"), QLatin1String(c.golden)));
        }
    }
    // the VAT twin byte for byte
    Types::ParametrosEmpresa.WSRGFE = QStringLiteral("2904");
    servidor->Responder(Grabacion(QStringLiteral("consultarTiposComprobante.xml"), QStringLiteral("consultarTiposComprobanteResponse"),
                                  QStringLiteral("consultarAlicuotasIVARequest")));
    QString r;
    // The WSFEv1 member is called on purpose: under "2904" it must send its twin's request,
    // compared here without any renaming.
    EXPECT_TRUE(FEParamGetTiposIva(r));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("consultarAlicuotasIVARequest.xml")));
    EXPECT_EQ(Accion(), QStringLiteral("http://impl.service.wsmtxca.afip.gov.ar/service/consultarAlicuotasIVARequest"));
}

TEST_F(Parametros, ErrorsRejectionsAndEvents)
{
    QString r;
    // the VAT table's own title
    servidor->Responder(Grabacion(QStringLiteral("FEParamGetTiposIva_error.xml")));
    EXPECT_FALSE(FEParamGetTiposIva(r));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Alícuotas de IVA"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Código de Error = 600\r\n\r\nDescripción del Error = ValidacionDeToken: No "
                                                  "aparecio CUIT en lista de relaciones: 30712345671"));
    // In a message box style the bits under 0x70 hold the icon; the mask leaves out the buttons.
    EXPECT_EQ(ui().Ultima().estilo & 0x70, Interfaz::vbCritical);
    // An error told by the service fails the call but still hands back the answer; a transport
    // fault, further down, leaves it empty.
    EXPECT_FALSE(r.isEmpty());

    // activities: the error boxes first, then the events, and false
    ui().cajas.clear();
    // Answers the question that follows the events. With No they keep being shown, as the events
    // of the next answer prove.
    ui().respuestas = {Interfaz::vbNo};
    servidor->Responder(Grabacion(QStringLiteral("FEParamGetActividades_errores_eventos.xml")));
    EXPECT_FALSE(FEParamGetActividades(r));
    // Two errors, one event and the closing question make four boxes. The title in the singular
    // belongs to an event, the one in the plural to the question.
    ASSERT_EQ(ui().cajas.size(), 4u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("FEParamGetActividades"));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("Código de Error = 501")));
    EXPECT_TRUE(ui().cajas[1].texto.startsWith(QStringLiteral("Código de Error = 502")));
    EXPECT_EQ(ui().cajas[2].titulo, QStringLiteral("Mensaje de la AFIP"));
    EXPECT_TRUE(ui().cajas[2].texto.startsWith(QStringLiteral("Código de Evento: 15")));
    EXPECT_EQ(ui().cajas[3].titulo, QStringLiteral("Mensajes de la AFIP"));

    // events alone do not fail
    ui().cajas.clear();
    ui().respuestas = {Interfaz::vbNo};
    servidor->Responder(Grabacion(QStringLiteral("FEParamGetActividades_eventos.xml")));
    EXPECT_TRUE(FEParamGetActividades(r));
    // One event and its question; with no error entry the call succeeds.
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Mensaje de la AFIP"));

    // WSMTXCA: rejection boxes, but the optional-data table its own title
    ui().cajas.clear();
    servidor->Responder(Grabacion(QStringLiteral("consultarAlicuotasIVA_rechazo.xml")));
    EXPECT_FALSE(MTXCAParamGetTiposIva(r));
    // Each rejection entry opens a box of its own, here two.
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Rechazo de la Solicitud"));
    EXPECT_EQ(ui().cajas[1].texto, QStringLiteral("       ¡¡¡ Solicitud Rechazada por la AFIP !!!\r\n\r\nMotivo = 3\r\n\r\n"
                                                  "Descripción = Firma inválida"));
    ui().cajas.clear();
    servidor->Responder(Grabacion(QStringLiteral("consultarTiposDatosAdicionales_error.xml")));
    EXPECT_FALSE(MTXCAParamGetTiposOpcional(r));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("MTXCAParamGetTiposOpcional"));
    SinTicketEnCajas();

    // no ticket: nothing is sent
    conTicket = false;
    servidor->Olvidar();
    ui().cajas.clear();
    EXPECT_FALSE(FEParamGetTiposCbte(r));
    EXPECT_FALSE(FEXGetPARAM_Idiomas(r));
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    EXPECT_TRUE(ui().cajas.empty());

    // a fault: the transport's box only, an empty answer
    conTicket = true;
    // A SOAP fault with status 500 is dealt with by the transport, whose title the single box
    // carries; the member adds none of its own.
    servidor->Responder(500, QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                            "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Caído</faultstring>"
                                            "</soap:Fault></soap:Body></soap:Envelope>"));
    EXPECT_FALSE(FEParamGetTiposMonedas(r));
    EXPECT_TRUE(r.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error al Consumir o Respuesta del WS"));
}

TEST_F(Parametros, ExchangeRateHandsOverUnderTheItemisedRegime)
{
    QString r;
    // A start value found in no recording, so the rate checked below must come from the answer.
    double cotizacion = -7;
    // "2485": the WSFEv1 document with the trimmed currency
    servidor->Responder(Grabacion(QStringLiteral("FEParamGetCotizacion.xml")));
    // The last argument is the show flag: 1 opens a box with the rate, 0 only fills the variable.
    EXPECT_TRUE(FEParamGetCotizacion(r, QStringLiteral(" DOL "), cotizacion, 1));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("FEParamGetCotizacion.xml")));
    EXPECT_EQ(Accion(), QStringLiteral("http://ar.gov.afip.dif.FEV1/FEParamGetCotizacion"));
    EXPECT_EQ(servicios, QStringList{QStringLiteral("wsfe")});
    EXPECT_DOUBLE_EQ(cotizacion, 1050.5);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Cotización sugerida de la Aduana"));
    // The rate is written with a decimal point and the date as day, month and year.
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cotización = 1050.5\r\nFecha = 11/12/2026"));
    // version 0 of the domestic service: its endpoint, the same document
    Types::ParametrosEmpresa.WSVersionXML = QStringLiteral("0");
    EXPECT_TRUE(FEParamGetCotizacion(r, QStringLiteral("DOL"), cotizacion, 0));
    EXPECT_EQ(Pedido().ruta, QStringLiteral("/wsfe/service.asmx"));

    // "2904": only the WSMTXCA request, with its ticket
    Types::ParametrosEmpresa.WSRGFE = QStringLiteral("2904");
    servidor->Olvidar();
    servicios.clear();
    ui().cajas.clear();
    servidor->Responder(Grabacion(QStringLiteral("consultarCotizacionMoneda.xml")));
    EXPECT_TRUE(FEParamGetCotizacion(r, QStringLiteral("DOL "), cotizacion, 1));
    // A single request shows that the hand-over happens before anything is sent to WSFEv1, and the
    // services noted show that no WSFEv1 ticket is asked for either.
    ASSERT_EQ(servidor->Pedidos().size(), 1);
    EXPECT_EQ(servicios, QStringList{QStringLiteral("wsmtxca")});
    EXPECT_EQ(Pedido().ruta, QStringLiteral("/wsmtxca/services/MTXCAService"));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("consultarCotizacionMonedaRequest.xml")));
    EXPECT_EQ(Accion(), QStringLiteral("http://impl.service.wsmtxca.afip.gov.ar/service/consultarCotizacionMonedaRequest"));
    // The caller of the WSFEv1 member gets the twin's answer as it came, so what it reads next
    // must expect the WSMTXCA element names.
    EXPECT_TRUE(r.contains(QStringLiteral("consultarCotizacionMonedaResponse")));
    EXPECT_DOUBLE_EQ(cotizacion, 1049.75);
    ASSERT_EQ(ui().cajas.size(), 1u);
    // Unlike the WSFEv1 box, this one has no date line.
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cotización = 1049.75"));
    // the show flag off: no box, the rate still filled
    cotizacion = 0;
    ui().cajas.clear();
    EXPECT_TRUE(MTXCAParamGetCotizacion(r, QStringLiteral("DOL"), cotizacion, 0));
    EXPECT_DOUBLE_EQ(cotizacion, 1049.75);
    EXPECT_TRUE(ui().cajas.empty());
    // rejected: rejection box, rate untouched
    servidor->Responder(Grabacion(QStringLiteral("consultarCotizacionMoneda_rechazo.xml")));
    EXPECT_FALSE(MTXCAParamGetCotizacion(r, QStringLiteral("XXX"), cotizacion, 1));
    // A failed query leaves the caller's rate as it was, so the result must be checked before the
    // variable is used: it may still hold an older rate.
    EXPECT_DOUBLE_EQ(cotizacion, 1049.75);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Rechazo de la Solicitud"));
    // an answer without the rate: the run-time box
    servidor->Responder(Grabacion(QStringLiteral("consultarTiposComprobante.xml"), QStringLiteral("consultarTiposComprobanteResponse"),
                                  QStringLiteral("consultarCotizacionMonedaRequest")));
    // The response has the right name but holds a table and no rate. That counts as a run-time
    // error, number 91 in Visual Basic's numbering (object variable not set), and not as a
    // rejection.
    EXPECT_FALSE(MTXCAParamGetCotizacion(r, QStringLiteral("DOL"), cotizacion, 1));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Cotización de la Moneda"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Descripción: ")));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("\r\n\r\nError Nº: 91")));
    // another method's response: nothing is read in its place, and the box says so
    servidor->Responder(Grabacion(QStringLiteral("consultarTiposComprobante.xml")));
    EXPECT_FALSE(MTXCAParamGetCotizacion(r, QStringLiteral("DOL"), cotizacion, 1));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Cotización de la Moneda"));
    // Here the recording keeps its own response name, and the box names the response that came, so
    // the two failures with number 91 can be told apart.
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("otra operación (consultarTiposComprobanteResponse)")))
        << ui().Ultima().texto.toStdString();
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("\r\n\r\nError Nº: 91")));
    SinTicketEnCajas();
}

TEST_F(Parametros, ExportQueriesGoldenRequestsAndAnswers)
{
    QString r;
    // points of sale: the answer handed back, the events shown
    ui().respuestas = {Interfaz::vbNo};
    servidor->Responder(Grabacion(QStringLiteral("FEXGetPARAM_PtoVenta.xml")));
    EXPECT_TRUE(FEXGetPARAM_PtoVenta(r));
    // The whole text is compared, so a change in spacing or in the order of elements fails as
    // well.
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("FEXGetPARAM_PtoVenta.xml")));
    EXPECT_EQ(Accion(), QStringLiteral("http://ar.gov.afip.dif.fex/FEXGetPARAM_PtoVenta"));
    EXPECT_TRUE(r.contains(QStringLiteral("<Pve_Nro>5</Pve_Nro>")));
    // One event and the question after it: a query that succeeds shows the events too.
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Código de Evento: 21\r\n\r\nMensaje: Mantenimiento programado"));

    // WSFEXv1: its namespace and the rate with its date; events not shown
    Types::ParametrosEmpresa.WSVersionXMLFEX = QStringLiteral("1");
    Types::ParametrosEmpresa.WSMostrarEventos = 0;
    ui().cajas.clear();
    double cotizacion = 0;
    servidor->Responder(Grabacion(QStringLiteral("FEXGetPARAM_Ctz.xml")));
    EXPECT_TRUE(FEXGetPARAM_Ctz(r, QStringLiteral("060 "), cotizacion, 1));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("FEXGetPARAM_Ctz.xml")));
    EXPECT_EQ(Pedido().ruta, QStringLiteral("/wsfexv1/service.asmx"));
    EXPECT_EQ(Accion(), QStringLiteral("http://ar.gov.afip.dif.fexv1/FEXGetPARAM_Ctz"));
    EXPECT_DOUBLE_EQ(cotizacion, 1048.25);
    ASSERT_EQ(ui().cajas.size(), 1u);
    // The recording gives the date as 20261210, which the box turns into 10/12/2026.
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cotización = 1048.25\r\nFecha = 10/12/2026"));
    // an error: its box and nothing else, the rate untouched
    ui().cajas.clear();
    servidor->Responder(Grabacion(QStringLiteral("FEXGetPARAM_Ctz_error.xml")));
    EXPECT_FALSE(FEXGetPARAM_Ctz(r, QStringLiteral("XXX"), cotizacion, 1));
    // As with the domestic rate, an error leaves the variable holding the rate read before.
    EXPECT_DOUBLE_EQ(cotizacion, 1048.25);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Cotización"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Código de Error = 1500\r\n\r\nDescripción del Error = Mon_id no existe"));

    // the last request ID: set without the show flag, events still shown
    ui().cajas.clear();
    // the event box, then Yes to hiding them
    ui().respuestas = {Interfaz::vbOK, Interfaz::vbYes};
    // Neither the recorded ID nor the 0 of a failure, so a member that does not write it is
    // noticed.
    qint64 id = -1;
    servidor->Responder(Grabacion(QStringLiteral("FEXGetLast_ID.xml")));
    // The flag 0 silences only the box with the ID; the event and its question still open, which
    // makes two.
    EXPECT_TRUE(FEXGetLast_ID(r, id, 0));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("FEXGetLast_ID.xml")));
    EXPECT_EQ(id, 5123);
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Mensaje de la AFIP"));
    // the user chose to hide the events: the ID box alone
    ui().cajas.clear();
    // The same recording with the same event is answered again. Only the ID box opens, so the Yes
    // given before holds for later calls.
    EXPECT_TRUE(FEXGetLast_ID(r, id, 1));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("FEXGetLast_ID"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Ultimo Número ID de Lote = 5123"));
    // no ID in the answer: the run-time box, the ID cleared
    ui().cajas.clear();
    servidor->Responder(Grabacion(QStringLiteral("FEXGetLast_ID_sin_id.xml")));
    EXPECT_FALSE(FEXGetLast_ID(r, id, 1));
    // Here a failure does write the variable: the ID goes to 0, whereas a failed rate keeps its
    // old value.
    EXPECT_EQ(id, 0);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error FEXGetLast_ID"));
    SinTicketEnCajas();
}

TEST_F(Parametros, LastExportVoucherAndPermit)
{
    // With 1 the events open no box, so the counts below speak of the query's own boxes.
    Types::ParametrosEmpresa.WSMostrarEventos = 1;
    struct Caso {
        const char* version;
        const char* golden;
    };
    // Both versions read the same recorded answer; what differs is the request, one golden file
    // for each.
    for (const Caso c : {Caso{"0", "FEXGetLast_CMP_v0.xml"}, Caso{"1", "FEXGetLast_CMP_v1.xml"}}) {
        SCOPED_TRACE(c.golden);
        Types::ParametrosEmpresa.WSVersionXMLFEX = QLatin1String(c.version);
        ui().cajas.clear();
        servidor->Responder(Grabacion(QStringLiteral("FEXGetLast_CMP.xml")));
        QString r, numero = QStringLiteral("x");
        EXPECT_TRUE(FEXGetLast_CMP(QStringLiteral("0005"), QStringLiteral("19"), r, numero, 1));
        EXPECT_EQ(Pedido().Texto(), Golden(QLatin1String(c.golden)));
        // The number comes back as text filled with zeros to eight places: 123 gives 00000123. The
        // box puts the point of sale before it.
        EXPECT_EQ(numero, QStringLiteral("00000123"));
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP"));
        EXPECT_EQ(ui().Ultima().texto,
                  QStringLiteral("Número de Comprobante = 0005-00000123\r\nFecha del Comprobante   = 30/11/2026"));
    }
    // no export voucher yet: eight zeros and no date
    Types::ParametrosEmpresa.WSVersionXMLFEX = QStringLiteral("0");
    ui().cajas.clear();
    servidor->Responder(Grabacion(QStringLiteral("FEXGetLast_CMP_cero.xml")));
    QString r, numero;
    EXPECT_TRUE(FEXGetLast_CMP(QStringLiteral("0005"), QStringLiteral("19"), r, numero, 1));
    // A zero in the answer is a valid number and the call succeeds; an empty numero is kept for
    // failures.
    EXPECT_EQ(numero, QStringLiteral("00000000"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Número de Comprobante = 0005-00000000\r\nFecha del Comprobante   = "));
    // the number read whole, once and by local names, as every last number:
    // the schema's writings of 125 are 125; anything else is no number
    const QString grabada = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("FEXGetLast_CMP.xml")));
    // Each case changes one thing in the good recording, on a copy because replace works in place.
    // The number of 19 digits would still fit a signed 64-bit integer, whose limit is
    // 9223372036854775807, so it is refused for its length and not for overflowing.
    const struct {
        const char* caso;
        QString respuesta;
        const char* esperado;   // empty: no number
    } casos[] = {
        {"blanks", QString(grabada).replace(QStringLiteral(">123<"), QStringLiteral("> 125 <")), "00000125"},
        {"sign", QString(grabada).replace(QStringLiteral(">123<"), QStringLiteral(">+125<")), "00000125"},
        {"other prefixes", QString(grabada).replace(QStringLiteral("soap:"), QStringLiteral("s:"))
                                .replace(QStringLiteral("xmlns:soap="), QStringLiteral("xmlns:s=")), "00000123"},
        {"letters", QString(grabada).replace(QStringLiteral(">123<"), QStringLiteral(">12a<")), ""},
        {"negative", QString(grabada).replace(QStringLiteral(">123<"), QStringLiteral(">-1<")), ""},
        {"19 digits", QString(grabada).replace(QStringLiteral(">123<"), QStringLiteral(">1234567890123456789<")), ""},
        {"two values", QString(grabada).replace(QStringLiteral("<Cbte_nro>123</Cbte_nro>"),
                                                QStringLiteral("<Cbte_nro>123</Cbte_nro><Cbte_nro>124</Cbte_nro>")), ""},
        {"empty", QString(grabada).replace(QStringLiteral(">123<"), QStringLiteral("><")), ""},
        {"left out", QString(grabada).replace(QStringLiteral("<Cbte_nro>123</Cbte_nro>"), QString()), ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, c.respuesta));
        // Starts as "x" so that a failure must clear it and a success must overwrite it.
        numero = QStringLiteral("x");
        // An empty expected text stands for failure and sets the three checks at once: the result,
        // the cleared number and the box.
        const bool hay = *c.esperado != 0;
        EXPECT_EQ(FEXGetLast_CMP(QStringLiteral("0005"), QStringLiteral("19"), r, numero, 0), hay);
        EXPECT_EQ(numero, hay ? QString::fromLatin1(c.esperado) : QString());
        // With the flag 0 a good number opens no box, but a failure still opens its own.
        EXPECT_EQ(ui().cajas.size(), hay ? 0u : 1u);
    }
    // an error: its title, the number cleared
    ui().cajas.clear();
    // An older number must not survive the error, or the caller could take it for the last
    // voucher.
    numero = QStringLiteral("99");
    servidor->Responder(Grabacion(QStringLiteral("FEXGetLast_CMP_error.xml")));
    EXPECT_FALSE(FEXGetLast_CMP(QStringLiteral("0005"), QStringLiteral("19"), r, numero, 1));
    EXPECT_TRUE(numero.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Ultimo Comprobante Autorizado"));

    // the permit, padded with blanks, goes trimmed and one level deeper
    ui().cajas.clear();
    servidor->Responder(Grabacion(QStringLiteral("FEXCheck_Permiso.xml")));
    QString estado = QStringLiteral("x");
    // The permit and the country code have blanks at different ends, and both must match the
    // golden request without them.
    EXPECT_TRUE(FEXCheck_Permiso(r, QStringLiteral("  26001EC01000123X "), QStringLiteral(" 203"), estado, 1));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("FEXCheck_Permiso.xml")));
    EXPECT_EQ(Accion(), QStringLiteral("http://ar.gov.afip.dif.fex/FEXCheck_Permiso"));
    EXPECT_EQ(estado, QStringLiteral("OK"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Permiso de Embarque Registrado en la Aduana = OK"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("FEXCheck_Permiso"));
    // a permit with markup characters arrives well-formed
    EXPECT_TRUE(FEXCheck_Permiso(r, QStringLiteral("A&B<1"), QStringLiteral("203"), estado, 0));
    DocumentoXml::Documento d;
    EXPECT_TRUE(d.Cargar(Pedido().Texto()));
    // Reading the sent text back gives the same characters, so they were escaped once: unescaped,
    // the document would not load, and escaped twice, it would give "A&amp;B&lt;1".
    EXPECT_EQ(d.Texto(QStringLiteral("/soap:Envelope/soap:Body/FEXCheck_Permiso/ID_Permiso")), QStringLiteral("A&B<1"));
    // no ticket: nothing sent, the status cleared
    conTicket = false;
    servidor->Olvidar();
    EXPECT_FALSE(FEXCheck_Permiso(r, QStringLiteral("1"), QStringLiteral("203"), estado, 1));
    // Even when the query stops before sending, the status is emptied, so the "OK" of an earlier
    // permit cannot be taken for this one.
    EXPECT_TRUE(estado.isEmpty());
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
}

// The value of a small query is read below the method's response by local
// names, whatever prefix the envelope takes, and once: two values of it are
// none (never the first copy).
TEST_F(Parametros, SmallQueriesReadOneValueBelowTheResponseInAnyWriting)
{
    Types::ParametrosEmpresa.WSVersionXMLFEX = QStringLiteral("1");
    // Each row pairs a recording with one of its leaves, a second leaf with another value, and a
    // call that gives the value read as text. The loop puts the answers to every query in the same
    // four writings: as recorded, with another prefix, with two values and with another response
    // name.
    const struct {
        const char* caso;
        const char* archivo;
        QString hoja;   // the leaf as recorded, and a copy with another value after it
        QString otra;
        std::function<QString(QString&)> leer;  // the value read; empty when it failed
    } casos[] = {
        {"permiso", "FEXCheck_Permiso.xml", QStringLiteral("<Status>OK</Status>"), QStringLiteral("<Status>NO</Status>"),
         [](QString& r) {
             // Result and value are folded into one text: the value when the call succeeds, an
             // empty text when it fails. The other readers do the same.
             QString estado;
             return FEXCheck_Permiso(r, QStringLiteral("1"), QStringLiteral("203"), estado, 0) ? estado : QString();
         }},
        {"cotización WSMTXCA", "consultarCotizacionMoneda.xml", QStringLiteral("<cotizacionMoneda> 1049.75 </cotizacionMoneda>"),
         QStringLiteral("<cotizacionMoneda>1</cotizacionMoneda>"),
         [](QString& r) {
             // A rate of 0 would give "0", not an empty text, so empty can only mean that the call
             // failed.
             double c = 0;
             return MTXCAParamGetCotizacion(r, QStringLiteral("DOL"), c, 0) ? QString::number(c) : QString();
         }},
        {"cotización WSFEv1", "FEParamGetCotizacion.xml", QStringLiteral("<MonCotiz>1050.5</MonCotiz>"),
         QStringLiteral("<MonCotiz>1</MonCotiz>"),
         [](QString& r) {
             double c = 0;
             return FEParamGetCotizacion(r, QStringLiteral("DOL"), c, 0) ? QString::number(c) : QString();
         }},
        {"cotización WSFEX", "FEXGetPARAM_Ctz.xml", QStringLiteral("<Mon_fecha>20261210</Mon_fecha>"),
         QStringLiteral("<Mon_fecha>20261211</Mon_fecha>"),
         [](QString& r) {
             // The leaf doubled for this query is the date, not the rate: two different dates make
             // the whole query fail, although the rate itself is single.
             double c = 0;
             return FEXGetPARAM_Ctz(r, QStringLiteral("DOL"), c, 0) ? QString::number(c) : QString();
         }},
        {"último Id WSFEX", "FEXGetLast_ID.xml", QStringLiteral("<Id>5123</Id>"), QStringLiteral("<Id>5124</Id>"),
         [](QString& r) {
             qint64 id = 0;
             return FEXGetLast_ID(r, id, 0) ? QString::number(id) : QString();
         }},
        {"último comprobante WSFEX", "FEXGetLast_CMP.xml", QStringLiteral("<Cbte_fecha>20261130</Cbte_fecha>"),
         QStringLiteral("<Cbte_fecha>20261201</Cbte_fecha>"),
         [](QString& r) {
             // Here too the date is the leaf doubled, and the number is refused along with it.
             QString numero;
             return FEXGetLast_CMP(QStringLiteral("0005"), QStringLiteral("19"), r, numero, 0) ? numero : QString();
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Types::ParametrosEmpresa.WSRGFE.clear();
        const QString grabada = QString::fromUtf8(Soporte::LeerBytes(kDatos + QLatin1String(c.archivo)));
        // Without this the replacement below would change nothing, and the answer with two values
        // would be the good one again.
        ASSERT_TRUE(grabada.contains(c.hoja));
        QString r;
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, grabada));
        const QString valor = c.leer(r);
        EXPECT_FALSE(valor.isEmpty());
        // another prefix of the envelope: the same value
        static const QRegularExpression sobre(QStringLiteral("(</?|xmlns:)soap(env)?([:=])"));
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, QString(grabada).replace(sobre, QStringLiteral("\\1e\\3"))));
        EXPECT_EQ(c.leer(r), valor);
        // two values: none, with the run-time box
        ui().cajas.clear();
        // The second leaf goes right after the first, under the same parent, so the two differ in
        // nothing but their value.
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, QString(grabada).replace(c.hoja, c.hoja + c.otra)));
        EXPECT_TRUE(c.leer(r).isEmpty());
        EXPECT_EQ(ui().cajas.size(), 1u);
        for (const auto& caja : ui().cajas)
            EXPECT_TRUE(caja.texto.contains(QStringLiteral("valores distintos"))) << caja.texto.toStdString();
        // the method's response under another name: nothing is read in its place
        ui().cajas.clear();
        // Opening and closing tags are both renamed: the document still loads and the value is
        // still in it, but under a name that is not the method's.
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, QString(grabada).replace(QStringLiteral("Response"), QStringLiteral("Respuesta"))));
        EXPECT_TRUE(c.leer(r).isEmpty());
        EXPECT_EQ(ui().cajas.size(), 1u);
    }
}

// Only the method's response is ours: another element in its place is
// another operation's answer, and none at all is a response left out;
// neither hands over a node to read.
TEST_F(Parametros, OnlyTheMethodsResponseIsReadBelow)
{
    const QString respuesta = QStringLiteral("FEParamGetCotizacionResponse");
    // The second case wraps the right response in another element: it must be the body's own
    // child, and finding it deeper does not count. The third leaves the body empty.
    const struct {
        const char* cuerpo;
        const char* motivo;  // empty: ours
    } casos[] = {
        {"<FEParamGetCotizacionResponse><MonCotiz>1</MonCotiz></FEParamGetCotizacionResponse>", ""},
        {"<Otra><FEParamGetCotizacionResponse><MonCotiz>1</MonCotiz></FEParamGetCotizacionResponse></Otra>",
         "la respuesta es de otra operación (Otra), no de la consultada"},
        {"", "la respuesta no trae FEParamGetCotizacionResponse"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cuerpo);
        DocumentoXml::Documento d;
        // The envelope has the prefix "s", so the check cannot lean on "soap".
        ASSERT_TRUE(d.Cargar(QStringLiteral("<s:Envelope xmlns:s=\"urn:s\"><s:Body>") + QString::fromLatin1(c.cuerpo) +
                             QStringLiteral("</s:Body></s:Envelope>")));
        // Called directly, without server or ticket: the step it returns carries the verdict and
        // the nodes that the readers go on from.
        const Identidad::Paso p = RevisarRespuesta(Identidad::Op::FEv1Parametros, d, respuesta);
        const bool nuestra = QByteArray(c.motivo).isEmpty();
        EXPECT_EQ(p.Abierto(), nuestra);
        // The reasons hold accented letters and are read as UTF-8; the bodies are plain ASCII, for
        // which Latin-1 does.
        EXPECT_EQ(Identidad::Motivo(p.veredicto), QString::fromUtf8(c.motivo));
        // For a response that is ours both lists hold one node; otherwise both are empty, so a
        // reader that ignored the verdict would still find nothing.
        EXPECT_EQ(p.operacion.size(), nuestra ? 1 : 0);
        EXPECT_EQ(p.errores.size(), nuestra ? 1 : 0);
    }
}

// An error entry is one entry whatever the order of its leaves, and each
// leaf is read whole (a comment or a character-data section inside it
// splits nothing): a table whose answer brings one is an error.
TEST_F(Parametros, AnErrorEntryIsReadWholeInAnyOrder)
{
    const QString tabla = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("FEXGetPARAM_MON.xml")));
    // The recorded table carries this entry although it is a good answer: code 0 is no error. The
    // cases put a real error in its place.
    const QString ok = QStringLiteral("<FEXErr><ErrCode>0</ErrCode><ErrMsg>OK</ErrMsg></FEXErr>");
    ASSERT_TRUE(tabla.contains(ok));
    const struct {
        const char* caso;
        const char* error;
    } casos[] = {
        {"message first", "<FEXErr><ErrMsg>Token vencido</ErrMsg><ErrCode>1000</ErrCode></FEXErr>"},
        {"a comment inside the code", "<FEXErr><ErrCode>10<!-- x -->00</ErrCode><ErrMsg>Token vencido</ErrMsg></FEXErr>"},
        {"the code in two sections", "<FEXErr><ErrCode><![CDATA[10]]>00</ErrCode><ErrMsg>Token vencido</ErrMsg></FEXErr>"},
    };
    // In the last two cases the code is split in "10" and "00". A reader that stopped at the first
    // piece of text would show 10; the box must show 1000.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, QString(tabla).replace(ok, QString::fromLatin1(c.error))));
        QString r;
        EXPECT_FALSE(FEXGetPARAM_MON(r));
        // One box for the one entry: code and message must not be taken for two errors when their
        // order changes.
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Código de Error = 1000\r\n\r\nDescripción del Error = Token vencido"));
    }
}

// A rate is a decimal number as the schema writes it (a sign, blanks around
// and zeros allowed): anything else, or nothing, is no rate, never a 0 or
// the start of a number.
TEST_F(Parametros, ARateThatIsNoDecimalNumberIsNoRate)
{
    Types::ParametrosEmpresa.WSVersionXMLFEX = QStringLiteral("1");
    Types::ParametrosEmpresa.WSMostrarEventos = 1;   // the recording's event box aside
    const QString grabada = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("FEXGetPARAM_Ctz.xml")));
    const QString hoja = QStringLiteral("<Mon_ctz>1048.25</Mon_ctz>");
    ASSERT_TRUE(grabada.contains(hoja));
    // " +01048.250 " is read as 1048.25. "1.048,25" must not end up as 1.048, nor "1048.25x" as
    // 1048.25. "1e3" is refused as well, though common number parsers would read it as 1000.
    const struct {
        const char* valor;
        bool ok;
        double cotizacion;
    } casos[] = {
        {"1048.25", true, 1048.25}, {" +01048.250 ", true, 1048.25}, {"1048", true, 1048}, {"", false, 0}, {"abc", false, 0},
        {"1.048,25", false, 0},     {"1048.25x", false, 0},        {"1 048.25", false, 0}, {"1e3", false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        ui().cajas.clear();
        servidor->Responder(ServicioFalso::Respuesta::Texto(
            200, QString(grabada).replace(hoja, QStringLiteral("<Mon_ctz>") + QString::fromLatin1(c.valor) + QStringLiteral("</Mon_ctz>"))));
        QString r;
        double cotizacion = -1;
        // The flag is 0, so a good rate opens no box and the single box of a bad one is the
        // error's.
        EXPECT_EQ(FEXGetPARAM_Ctz(r, QStringLiteral("DOL"), cotizacion, 0), c.ok);
        if (c.ok) EXPECT_EQ(cotizacion, c.cotizacion);
        else EXPECT_EQ(ui().cajas.size(), 1u);
    }
}

// The export service's Ids pass 32 bits: read whole, in either shape of the
// answer; a value that is no whole number fails instead of reading as 0.
TEST_F(Parametros, TheLastRequestIdIsReadWhole)
{
    QFile f(kDatos + QStringLiteral("FEXGetLast_ID.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString grabada = QString::fromUtf8(f.readAll());
    // Moves the response element from a default namespace to the prefix ns1 and leaves its
    // children without one; the ID must be found in both shapes.
    const QString prefijada = QString(grabada)
                                  .replace(QStringLiteral("<FEXGetLast_IDResponse xmlns="), QStringLiteral("<ns1:FEXGetLast_IDResponse xmlns:ns1="))
                                  .replace(QStringLiteral("</FEXGetLast_IDResponse>"), QStringLiteral("</ns1:FEXGetLast_IDResponse>"));
    Types::ParametrosEmpresa.WSMostrarEventos = 1;   // the recording's event box aside
    // 988888888888344 is far past 2147483647, the 32-bit limit, and 99999999999999999999 is past
    // 9223372036854775807, the 64-bit one. "51<b>23</b>" would be 5123 if its texts were joined;
    // with an element inside it is no number.
    const struct {
        const char* caso;
        QString respuesta;
        bool ok;
        qint64 id;
    } casos[] = {
        {"15 digits", QString(grabada).replace(QStringLiteral("<Id>5123</Id>"), QStringLiteral("<Id>988888888888344</Id>")), true,
         988888888888344},
        {"prefixed", QString(prefijada).replace(QStringLiteral("<Id>5123</Id>"), QStringLiteral("<Id>988888888888344</Id>")), true,
         988888888888344},
        {"not a number", QString(grabada).replace(QStringLiteral("<Id>5123</Id>"), QStringLiteral("<Id>98a</Id>")), false, 0},
        {"past 64 bits", QString(grabada).replace(QStringLiteral("<Id>5123</Id>"), QStringLiteral("<Id>99999999999999999999</Id>")),
         false, 0},
        {"markup", QString(grabada).replace(QStringLiteral("<Id>5123</Id>"), QStringLiteral("<Id>51<b>23</b></Id>")), false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        servidor->Responder(200, c.respuesta);
        QString r;
        // Starts at -1 so that the 0 expected after a failure has to be written by the call.
        qint64 id = -1;
        // The flag 1 makes a good call open the ID box, so both outcomes end in a box. The list is
        // not cleared between cases, which is why the last one is looked at.
        EXPECT_EQ(FEXGetLast_ID(r, id, 1), c.ok);
        EXPECT_EQ(id, c.id);
        ASSERT_FALSE(ui().cajas.empty());
        if (c.ok) EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Ultimo Número ID de Lote = 988888888888344"));
        else EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error FEXGetLast_ID"));
    }
}

// An answer of thousands of entries, in one list or several, opens a box for
// each of the first ten and one more with the number left and the answer's
// dump file, which holds them all; ten entries open their ten boxes and
// nothing else. (Codes from
// 2001: 1111 is an entry the readers drop.)
TEST_F(Parametros, AnAnswerOfManyEntriesShowsTenBoxesAndOneForTheRest)
{
    // n entries coded from desde on
    auto grupoFEv1 = [](const char* grupo, const char* entrada, int desde, int n) {
        // For "Errors", "Err", 2001 and 2 this gives one <Errors> list with two <Err> entries,
        // coded 2001 and 2002. Each message repeats its code, so a box can be matched to its
        // entry.
        QString t = QLatin1Char('<') + QLatin1String(grupo) + QLatin1Char('>');
        for (int i = 0; i < n; ++i)
            t += QStringLiteral("<%1><Code>%2</Code><Msg>Entrada %2</Msg></%1>").arg(QLatin1String(entrada)).arg(desde + i);
        return t + QStringLiteral("</") + QLatin1String(grupo) + QLatin1Char('>');
    };
    auto sobreFEv1 = [&](const QString& grupos) {
        // Takes one list or several joined together, so errors and events can come in a single
        // answer.
        return QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                              "<FEParamGetActividadesResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FEParamGetActividadesResult>") +
               grupos + QStringLiteral("</FEParamGetActividadesResult></FEParamGetActividadesResponse></soap:Body></soap:Envelope>");
    };
    auto rechazoMTXCA = [](int n) {
        QString t = QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                                   "<ns1:consultarAlicuotasIVAResponse xmlns:ns1=\"http://impl.service.wsmtxca.afip.gov.ar/service/\">"
                                   "<arrayErrores>");
        // i starts at 1, so the codes begin at 2001 as in the WSFEv1 lists and the same check fits
        // both.
        for (int i = 1; i <= n; ++i)
            t += QStringLiteral("<codigoDescripcion><codigo>%1</codigo><descripcion>Entrada %1</descripcion></codigoDescripcion>")
                     .arg(2000 + i);
        return t + QStringLiteral("</arrayErrores></ns1:consultarAlicuotasIVAResponse></soapenv:Body></soapenv:Envelope>");
    };
    // entradas counts the entries of all lists together, since the bound is set on the whole
    // answer. Codes have to run on from 2001 through the first ten boxes: that is why the five
    // events start at 2006, right after the errors 2001 to 2005.
    const struct {
        const char* caso;
        std::function<bool(QString&)> rutina;
        QString cuerpo;
        int entradas;
        const char* titulo;   // of every box (nullptr: of each list's own)
        size_t despues;       // boxes after the entries' (the events' question)
    } casos[] = {
        {"5,000 errors", FEParamGetActividades, sobreFEv1(grupoFEv1("Errors", "Err", 2001, 5000)), 5000, "FEParamGetActividades", 0},
        {"ten errors", FEParamGetActividades, sobreFEv1(grupoFEv1("Errors", "Err", 2001, 10)), 10, "FEParamGetActividades", 0},
        {"5,000 events", FEParamGetActividades, sobreFEv1(grupoFEv1("Events", "Evt", 2001, 5000)), 5000, "Mensaje de la AFIP", 1},
        // the bound is the answer's: the events wait with the errors left, and no question
        {"5,000 errors and 5,000 events", FEParamGetActividades,
         sobreFEv1(grupoFEv1("Errors", "Err", 2001, 5000) + grupoFEv1("Events", "Evt", 7001, 5000)), 10000,
         "FEParamGetActividades", 0},
        {"five errors and five events", FEParamGetActividades,
         sobreFEv1(grupoFEv1("Errors", "Err", 2001, 5) + grupoFEv1("Events", "Evt", 2006, 5)), 10, nullptr, 1},
        {"5,000 rejections", MTXCAParamGetTiposIva, rechazoMTXCA(5000), 5000, "Rechazo de la Solicitud", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ui().respuestas = {Interfaz::vbNo};
        // Each case starts with the events shown, whatever was chosen in the one before.
        Types::ParametrosEmpresa.WSMostrarEventos = 0;
        // A dump left by an earlier case would spoil the check that an answer of ten entries
        // writes none.
        QFile::remove(Carpeta() + QStringLiteral("WSAFIPResp.xml"));
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, c.cuerpo));
        QString r;
        // The result is not looked at because it differs between the cases: events alone succeed,
        // errors and rejections fail.
        c.rutina(r);
        const size_t resto = c.entradas > MaximoCajasPorRespuesta ? 1 : 0;
        // 5,000 errors give 10 + 1 + 0 = 11 boxes and 5,000 events 10 + 1 + 1 = 12, the last being
        // the question. Five errors and five events give 10 + 0 + 1 = 11, with no box for a rest.
        // It is an ASSERT because the boxes are indexed below.
        ASSERT_EQ(ui().cajas.size(), size_t(MaximoCajasPorRespuesta) + resto + c.despues);
        for (int i = 0; i < MaximoCajasPorRespuesta; ++i) {
            if (c.titulo) {
                EXPECT_EQ(ui().cajas[size_t(i)].titulo, QLatin1String(c.titulo));
            }
            // The i-th box must show the i-th code, so the entries come in the order of the
            // answer, errors before events.
            EXPECT_TRUE(ui().cajas[size_t(i)].texto.contains(QString::number(2001 + i))) << ui().cajas[size_t(i)].texto.toStdString();
        }
        const QString volcado = Carpeta() + QStringLiteral("WSAFIPResp.xml");
        // When every entry had its box there is nothing left to look up, so no dump is written.
        if (!resto) {
            EXPECT_FALSE(QFile::exists(volcado));
            continue;
        }
        // The box for the rest comes right after the ten entries and before the question, if there
        // is one.
        const auto& ultima = ui().cajas[size_t(MaximoCajasPorRespuesta)];
        // titulo is not null here: the one case without a title has ten entries and has already
        // left the loop.
        EXPECT_EQ(ultima.titulo, QLatin1String(c.titulo));
        // The number is what is left over, not the total: 4990 of 5,000 entries and 9990 of
        // 10,000.
        EXPECT_EQ(ultima.texto, QStringLiteral("Hay %1 mensajes más en la respuesta.\r\n\r\nVéalos en el archivo: ")
                                        .arg(c.entradas - MaximoCajasPorRespuesta) +
                                    volcado);
        QFile f(volcado);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The last code is 2000 plus the number of entries, 7000 or 12000. Finding it shows that
        // the dump reaches the end of the answer, events included.
        EXPECT_TRUE(f.readAll().contains(QByteArray::number(2000 + c.entradas)));
    }
}
