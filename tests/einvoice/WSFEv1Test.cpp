// The domestic services: the requests byte for byte, the answers of each
// kind into the record, the row and the boxes, a voucher never authorised
// twice, and the registration checks, last number and CAE validation.
#include "Afip.h"
#include "DigitosJuntos.h"

#include "data/Globales.h"
#include "einvoice/AFIPWSFEv1.h"
#include "einvoice/ClsCtacliWSFE.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

using namespace AFIPWS;
using namespace PruebaAfip;
using PruebaLogs::Motor;

namespace {

// A reference to the one global settings object, not a copy: what a test writes through P() is
// what the code under test reads, and it outlives the test. Both fixtures therefore set it up anew
// in SetUp, and a test that changes a setting midway changes it for all the calls that follow.
auto& P() { return Types::ParametrosEmpresa; }
// The source directory comes from a macro set at build time, so the golden files are found
// whatever directory the tests run from. The value ends in a slash because Dorado appends the bare
// file name to it.
const QString Datos = QStringLiteral(RIVI_SOURCE_DIR "/tests/einvoice/datos/wsfe/");

// Records hold dates as doubles, so an expected date goes through the same conversion and can be
// compared with EXPECT_EQ.
double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }

using RespuestasAfip::Sobre;
// The namespaces of the two generations of the service. The bodies handed to Sobre write their
// xmlns as %1, the place where this text goes. Any %1 a test needs for a voucher number is
// therefore put in after Sobre has built the answer.
const QString V1 = QStringLiteral("http://ar.gov.afip.dif.FEV1/");
const QString V0 = QStringLiteral("http://ar.gov.afip.dif.facturaelectronica/");

// One error in the service's Errors list, without a namespace of its own: it takes that of the
// element it is placed in, so the same text serves the answers of different operations.
QString Errores(const QString& codigo, const QString& mensaje)
{
    return QStringLiteral("<Errors><Err><Code>") + codigo + QStringLiteral("</Code><Msg>") + mensaje +
           QStringLiteral("</Msg></Err></Errors>");
}

// FECAESolicitar's answer: header result, detail result, reprocess flag, extra.
QString Solicitud(const QString& cab, const QString& det, const QString& reproceso = QStringLiteral("N"),
                  const QString& extra = QString())
{
    // The detail alone decides what follows: exactly "A" brings a CAE and a due date, anything
    // else brings two observations, 10048 and 10051, and empty CAE elements. The header plays no
    // part, so Solicitud("X", "A") is an unknown header result over a detail that does carry a
    // CAE.
    const bool a = det == QLatin1String("A");
    // The answer is about one voucher: issuer 20111111112, point of sale 3, type 1, number 125,
    // receiver 30712345671, dated 20261214. A test that sends another number has to replace the
    // 125 in CbteDesde and CbteHasta, or the answer is taken as another voucher's and refused with
    // error 91.
    return Sobre(V1, QStringLiteral("<FECAESolicitarResponse xmlns=\"%1\"><FECAESolicitarResult><FeCabResp><Cuit>20111111112</Cuit>"
                                    "<PtoVta>3</PtoVta><CbteTipo>1</CbteTipo><FchProceso>20261214110000</FchProceso><CantReg>1"
                                    "</CantReg><Resultado>") +
                         cab + QStringLiteral("</Resultado><Reproceso>") + reproceso +
                         QStringLiteral("</Reproceso></FeCabResp><FeDetResp><FECAEDetResponse><Concepto>1</Concepto><DocTipo>80"
                                        "</DocTipo><DocNro>30712345671</DocNro><CbteDesde>125</CbteDesde><CbteHasta>125</CbteHasta>"
                                        "<CbteFch>20261214</CbteFch><Resultado>") +
                         det + QStringLiteral("</Resultado>") +
                         (a ? QStringLiteral("<CAE>76501234567890</CAE><CAEFchVto>20261224</CAEFchVto>")
                            : QStringLiteral("<Observaciones><Obs><Code>10048</Code><Msg>El campo ImpTotal no es correcto"
                                             "</Msg></Obs><Obs><Code>10051</Code><Msg>Otra observación</Msg></Obs>"
                                             "</Observaciones><CAE></CAE><CAEFchVto></CAEFchVto>")) +
                         QStringLiteral("</FECAEDetResponse></FeDetResp>") + extra +
                         QStringLiteral("</FECAESolicitarResult></FECAESolicitarResponse>"));
}

QString ErrorSolicitud(const QString& codigo)
{
    // An answer with errors and neither header nor detail, so no result and no voucher can be read
    // from it.
    return Sobre(V1, QStringLiteral("<FECAESolicitarResponse xmlns=\"%1\"><FECAESolicitarResult>") +
                         Errores(codigo, QStringLiteral("Campo CbteDesde no se corresponde con el próximo a autorizar")) +
                         QStringLiteral("</FECAESolicitarResult></FECAESolicitarResponse>"));
}

// FECompConsultar's answer for the voucher with a total.
QString Consulta(const QString& total, const QString& resultado = QStringLiteral("A"))
{
    // The CAE here, 76509999999999, differs on purpose-built grounds from the 76501234567890 of
    // Solicitud: the CAE a record ends up with tells whether it came from the query or from the
    // authorisation.
    return RespuestasAfip::Consulta({}, total, resultado, QStringLiteral("76509999999999"));
}

// "Not registered" as the service says it: error 602 and no ResultGet element at all. The later
// tests build on that absence, adding a result beside the error to see that 602 no longer counts
// by itself.
QString Consulta602()
{
    return Sobre(V1, QStringLiteral("<FECompConsultarResponse xmlns=\"%1\"><FECompConsultarResult>") +
                         Errores(QStringLiteral("602"), QStringLiteral("No existen datos en nuestros registros para los parametros ingresados.")) +
                         QStringLiteral("</FECompConsultarResult></FECompConsultarResponse>"));
}

// An approving FECAESolicitar answer for point of sale ptoVta and type 1
// with the given FECAEDetResponse elements.
QString Aprobacion(const QString& detalles, const QString& ptoVta = QStringLiteral("3"))
{
    // The fields not set here keep the defaults of Comprobante, which agree with the voucher of
    // Factura; only the point of sale of the header can be varied, as the case "another point of
    // sale" does with 4.
    RespuestasAfip::Comprobante c;
    c.puntoVenta = ptoVta.toInt();
    return RespuestasAfip::Aprobacion(c, detalles);
}
QString Detalle(int numero, const QString& resultado, const QString& autorizacion)
{
    // Both texts go into the detail as markup, without escaping, and tests rely on it: a result of
    // "A</Resultado><Resultado>R" yields two Resultado elements, and an authorisation may be
    // Cae(...), a list of observations, or a CAE followed by one more element.
    RespuestasAfip::Comprobante c;
    c.numero = numero;
    return RespuestasAfip::Detalle(c, resultado, autorizacion);
}
using RespuestasAfip::Cae;
// The same answer as the services write it qualified: every element of the
// service with the prefix "ns1", the envelope with "soapenv".
QString Prefijada(QString t)
{
    // The optional slash is captured first so that opening and closing tags are both renamed:
    // <CAE> becomes <ns1:CAE> and </CAE> becomes </ns1:CAE>. The lookahead leaves the envelope's
    // soap: tags and the XML declaration alone. Static, so the expression is compiled once for all
    // the calls.
    static const QRegularExpression elemento(QStringLiteral("<(/?)(?!soap:|\\?)([A-Za-z])"));
    t.replace(elemento, QStringLiteral("<\\1ns1:\\2"));
    // The default namespace turns into the declaration of ns1. Without it the prefix just written
    // on the elements would be bound to nothing and the text would not be namespace-correct XML.
    t.replace(QStringLiteral("xmlns=\""), QStringLiteral("xmlns:ns1=\""));
    // Two replacements are needed because the tags write "soap:" while the declaration writes
    // "xmlns:soap=", where no colon follows the prefix. Missing the second would leave soapenv
    // undeclared.
    return t.replace(QStringLiteral("soap:"), QStringLiteral("soapenv:")).replace(QStringLiteral("xmlns:soap="),
                                                                              QStringLiteral("xmlns:soapenv="));
}

// The version-0 last number's answer: 77, with that error code element.
QString UltimoV0(const QString& codigo)
{
    // The code is passed as a whole element, not as its value, so that a test can also leave it
    // out: an empty text gives an RError with a message and no percode.
    return Sobre(V0, QStringLiteral("<FERecuperaLastCMPRequestResponse xmlns=\"%1\"><FERecuperaLastCMPRequestResult><RError>") +
                         codigo +
                         QStringLiteral("<perrmsg>OK</perrmsg></RError><cbte_nro>77</cbte_nro></FERecuperaLastCMPRequestResult>"
                                        "</FERecuperaLastCMPRequestResponse>"));
}

QString AutV0(const QString& resultado, const QString& motivo, const QString& motivoDetalle)
{
    // The first motive goes into the header and the second into the detail. The CAE,
    // 76501111111111, and its due date are filled for "A" and left empty otherwise. The id of 1 is
    // a filler: Xml has the fake service put the request's own id there, and an answer sent
    // without that echo counts as another request's.
    return Sobre(V0, QStringLiteral("<FEAutRequestResponse xmlns=\"%1\"><FEAutRequestResult><FecResp><id>1</id><cuit>20111111112</cuit>"
                                    "<fecha_cae>20261214</fecha_cae><cantidadreg>1</cantidadreg><resultado>") +
                         resultado + QStringLiteral("</resultado><motivo>") + motivo +
                         QStringLiteral("</motivo><reproceso>N</reproceso></FecResp><FedResp><FEDetalleResponse><tipo_doc>80"
                                        "</tipo_doc><nro_doc>30712345671</nro_doc><tipo_cbte>1</tipo_cbte><punto_vta>3"
                                        "</punto_vta><cbt_desde>125</cbt_desde><cbt_hasta>125</cbt_hasta><imp_total>1210"
                                        "</imp_total><cae>") +
                         (resultado == QLatin1String("A") ? QStringLiteral("76501111111111") : QString()) +
                         QStringLiteral("</cae><resultado>") + resultado + QStringLiteral("</resultado><fecha_vto>") +
                         (resultado == QLatin1String("A") ? QStringLiteral("20261224") : QString()) +
                         QStringLiteral("</fecha_vto><motivo>") + motivoDetalle +
                         QStringLiteral("</motivo></FEDetalleResponse></FedResp><RError><percode>0</percode><perrmsg>OK"
                                        "</perrmsg></RError></FEAutRequestResult></FEAutRequestResponse>"));
}

ServicioFalso::Respuesta Xml(const QString& t)
{
    // Status 200, the case in which the transport hands the text on to be read. The echo is set
    // for version 1 answers too, which have no id element for it to act on.
    auto r = ServicioFalso::Respuesta::Texto(200, t);
    // a version-0 answer names its request by the request's id
    r.eco = {QStringLiteral("id")};
    return r;
}
ServicioFalso::Respuesta Lenta(const QString& t)
{
    auto r = Xml(t);
    // Longer than the wait the fixture sets with Apuntar(servidor, 1500), so the caller ends with
    // ErrorTiempoAgotado although the service did get the request. The text is not read by the
    // caller in time, which is why Lenta(QString()) does as well as a full answer.
    r.demora = 2.5;
    return r;
}

// A golden request: the bytes of datos/wsfe/<name>; with RIVI_GRABAR_DORADOS set, rewritten.
void Dorado(const QString& nombre, const QString& pedido)
{
    const QString ruta = Datos + nombre;
    // When recording, the file is written just before it is read back, so the comparison below
    // holds whatever the request is. A change in a request then shows in the data files and not as
    // a failed test; without the variable the stored bytes are the reference.
    if (qEnvironmentVariableIsSet("RIVI_GRABAR_DORADOS")) Soporte::EscribirBytes(ruta, pedido.toUtf8());
    EXPECT_EQ(QString::fromUtf8(Soporte::LeerBytes(ruta)), pedido) << nombre.toStdString();
}

void TicketFijo()
{
    // Replaces the function that obtains the ticket, so no test needs the authentication service.
    // Both values contain SECRETO, the word the tests search for in rows, dumps and boxes to see
    // that the ticket did not leak. The ticket id 5 is what the row's IDWSAA column must show.
    AFIPWS::ObtenerTokenYSign = [](const QString&) {
        P().WSToken = QStringLiteral("TOKEN-SECRETO");
        P().WSSign = QStringLiteral("SIGN-SECRETO");
        P().WSIdTicket = 5;
        return true;
    };
}

} // namespace

// ---------------------------------------------------------------------------
// Requests from fixture records.

class PedidosWsfe : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        // The base goes first, and the settings are emptied before being filled, so nothing set by
        // an earlier test gets into a golden request. The blanks around TOKEN are deliberate
        // input: the golden files pin down how the request writes a token that comes with them.
        Soporte::PruebaConUi::SetUp();
        P() = {};
        P().CuitNumerico = QStringLiteral("20111111112");
        P().LongitudSucursal = 5;
        P().WSToken = QStringLiteral(" TOKEN ");
        P().WSSign = QStringLiteral("SIGN");
    }
    void TearDown() override
    {
        // The settings are global and outlast this object, so they are emptied here for the tests
        // that run next, before the base is torn down.
        P() = {};
        Soporte::PruebaConUi::TearDown();
    }
};

TEST_F(PedidosWsfe, FECAESolicitar)
{
    struct Caso {
        // The name is both the golden file and the trace label. The function changes the fresh
        // record of the case, and the remaining members are the arguments of PedidoFECAESolicitar:
        // unless a case gives them, concept 01 with zero for both dates.
        const char* nombre;
        std::function<void(ClsCtacliWSFE&)> preparar;
        QString concepto = QStringLiteral("01");
        double desde = 0, hasta = 0;
    };
    const std::vector<Caso> casos = {
        {"fecae_a.xml", [](ClsCtacliWSFE&) {}},
        {"fecae_letra_c.xml",
         [](ClsCtacliWSFE& r) {
             // Letter C with type 11: the subtotal is raised to the total, both 1210, so the
             // amounts carry no separate VAT.
             r.LETRA = QStringLiteral("C");
             r.CodigoAFIP = QStringLiteral("11");
             r.TOTALML = r.SUBTOTALML = 1210;
         }},
        // concept 02 without period dates: the issue date twice, and the payment due date
        {"fecae_servicios.xml", [](ClsCtacliWSFE&) {}, QStringLiteral("02"), Dia(2026, 12, 14), Dia(2026, 12, 14)},
        {"fecae_dol_1250.xml",
         [](ClsCtacliWSFE& r) {
             // A foreign currency with a rate that has decimals, so the golden file shows how
             // 1250.25 is written. In pesos the rate sent is 1 whatever the record says, as a test
             // further down checks.
             r.MONEDAEXPORTACION = QStringLiteral("DOL");
             r.Cotizacion = 1250.25;
         }},
        {"fecae_iva_cero.xml",
         [](ClsCtacliWSFE& r) {
             // The VAT is cleared in both places the record keeps it, the entry at index 0 and the
             // total IVAT1ML, and the voucher total goes down with it to 1000. Changing one and
             // not the others would make a request whose amounts do not add up.
             r.IVAImporte.Fijar(0, 0);
             r.IVAT1ML = 0;
             r.TOTALML = 1000;
         }},
        {"fecae_internos.xml",
         [](ClsCtacliWSFE& r) {
             // Internal taxes of 10 on a base of 40. The same 10 is entered as the tribute total
             // and added to the voucher total, 1210 plus 10 making 1220, so the amounts still add
             // up.
             r.IMPINTML = 10;
             r.BASEIMPINTML = 40;
             r.TRIBUTOML = 10;
             r.TOTALML = 1220;
         }},
        {"fecae_internos_base_cero.xml",
         [](ClsCtacliWSFE& r) {
             // The same tax and total as the case before, but with the base not given. A rate
             // taken as tax over base would be 10 over 40 there and would have no divisor here,
             // which is why this case has a golden file of its own.
             r.IMPINTML = 10;
             r.TRIBUTOML = 10;
             r.TOTALML = 1220;
         }},
        {"fecae_fce_remito_aplicado.xml",
         [](ClsCtacliWSFE& r) {
             // Type 201 with everything optional filled at once: the applied voucher with its type
             // and date, the delivery note with its own, and the two settings that concern this
             // type. A golden file for the full set shows the order in which the blocks are
             // written.
             r.CodigoAFIP = QStringLiteral("201");
             r.APLICADO = QStringLiteral("0000300000100");
             r.CODAPLICADO = QStringLiteral("FC");
             r.LETRAAPLICADO = QStringLiteral("A");
             r.CodigoAplicadoAFIP = QStringLiteral("201");
             r.EMISAPLICADO = Dia(2026, 11, 30);
             r.Remito = QStringLiteral("0000100000077");
             r.CodigoRemitoAFIP = QStringLiteral("91");
             r.REMITOEMISION = Dia(2026, 12, 1);
             // This writes to the global settings, not to the record, so it stays in force for the
             // case that follows: the golden file of the credit note is made with it set. Moving
             // the cases around would change what that request is built from. The blanks on both
             // ends are part of the input.
             P().DatoDG14b = QStringLiteral(" 0140000001100000000001 ");
             r.OpcionFCE = QStringLiteral("SCA");
         }},
        {"fecae_nota_credito_fce.xml",
         [](ClsCtacliWSFE& r) {
             // The applied voucher is of letter B, and its AFIP code is not given here, unlike in
             // the case before. ESANULACION set to "S" marks the note as a cancellation.
             r.CodigoAFIP = QStringLiteral("203");
             r.APLICADO = QStringLiteral("0000300000100");
             r.CODAPLICADO = QStringLiteral("FC");
             r.LETRAAPLICADO = QStringLiteral("B");
             r.EMISAPLICADO = Dia(2026, 2, 10);
             r.ESANULACION = QStringLiteral("S");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new record for each case, so what one case changes does not reach the next.
        ClsCtacliWSFE r = Factura();
        c.preparar(r);
        Dorado(QString::fromLatin1(c.nombre), PedidoFECAESolicitar(r, c.concepto, c.desde, c.hasta));
    }
}

TEST_F(PedidosWsfe, FEAutRequestAndQueries)
{
    ClsCtacliWSFE r = Factura();
    // 4711 stands for the row's ID. The assertion on <id> further down shows what becomes of it:
    // the point of sale 00003 followed by the number filled to ten digits, 000030000004711.
    Dorado(QStringLiteral("feaut_productos.xml"), PedidoFEAutRequest(r, 4711));
    // The same record goes on as a services voucher, with the start of the period alone given; the
    // golden file holds what the request writes for the dates that were not set.
    r.SetConcepto(QStringLiteral("2"));
    r.PeriodoDesde = Dia(2026, 12, 1);
    Dorado(QStringLiteral("feaut_servicios.xml"), PedidoFEAutRequest(r, 4711));
    ClsCtacliWSFE rni = Factura();
    rni.IMPUESTOAFIP = QStringLiteral("07");
    // For this receiver the VAT not itemised and the VAT perception travel in one amount: 100 plus
    // 15.5 must come out as 115.5, with no trailing zeros.
    rni.IVANOIT1ML = 100;
    rni.PERCIVAML = 15.5;
    const QString t = PedidoFEAutRequest(rni, 4711);
    EXPECT_TRUE(t.contains(QStringLiteral("<impto_liq_rni>115.5</impto_liq_rni>")));
    EXPECT_TRUE(t.contains(QStringLiteral("<id>000030000004711</id>")));
    Dorado(QStringLiteral("fecompconsultar.xml"), PedidoFECompConsultar(Factura()));
}

// ---------------------------------------------------------------------------
// Against the fake service.

class Wsfe : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // The engine is checked before base.Crear needs it. A fatal failure in the assertions
        // after it ends SetUp, and GoogleTest then leaves out the body of the test, so no test
        // runs against a half-built database or a service that did not start.
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        ASSERT_TRUE(servidor.Iniciado()) << servidor.Error().toStdString();
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        // Sends the calls of the code under test to the fake service and sets 1500 as the wait. It
        // goes with the 2.5 of Lenta: raising one without the other would let the slow answers
        // arrive and the tests of lost answers would stop testing that.
        Apuntar(servidor, 1500);
        Empresa(servidor);
        // "1" selects WSFEv1. Tests of the older service set "0" themselves, and those that mix
        // both have to put "1" back before the next version 1 call.
        P().WSVersionXML = QStringLiteral("1");
        P().WSRGFE = QStringLiteral("2485");
        P().QRURLBase = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
        RutinasGenerales::MailErrores = QStringLiteral("NULL");
        // After Empresa, so that the ticket of the tests is the one in force when a request is
        // built.
        TicketFijo();
    }
    void TearDown() override
    {
        // The addresses, settings and functions replaced in SetUp are global, so they are put back
        // before the base fixture goes.
        Restablecer();
        Soporte::PruebaConUi::TearDown();
    }
    ClsCtacliWSFE Voucher()
    {
        // Each call gives an independent record of the same voucher, number 125 of point of sale
        // 3. Two calls in one test thus stand for two attempts at one sale, the second knowing
        // nothing of the first except through the database row. The folder is the test's own, so
        // the XML files written can be counted there.
        ClsCtacliWSFE r = Factura();
        r.DirectorioImagen = Carpeta();
        return r;
    }
    // A voucher of its own for case n of a table: the answer carries its number.
    ClsCtacliWSFE Voucher(int n)
    {
        ClsCtacliWSFE r = Voucher();
        // Point of sale in five digits, then the number in eight: Voucher(301) has NROREAL
        // 0000300000301. Tables give each case its own number because a row left by one case would
        // otherwise be found by the next and turn its request into a retry.
        r.NROREAL = QStringLiteral("00003%1").arg(n, 8, 10, QLatin1Char('0'));
        return r;
    }
    QString Fila(const QString& columnas)
    {
        // Reads the newest row. The argument is any SQL expression, so several columns can be
        // joined with || and compared as one text, such as "A|N|0|5". In SQL a NULL joined this
        // way makes the whole expression NULL, which arrives here as an empty text.
        return base.Valor(QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM AFIPWSFE ORDER BY ID DESC")).toString();
    }
    // How many requests the fake service received for an operation. It is the evidence that a
    // voucher went out once, since the database would not show a second sending.
    int Cuenta(const char* op) const { return servidor.Cuenta(QLatin1String(op)); }
    QStringList Titulos() const
    {
        QStringList t;
        // The const_cast is needed because ui() is not const; nothing is changed through it. The
        // titles keep the order in which the boxes were shown, so comparing the list also checks
        // the number of boxes.
        for (const auto& c : const_cast<Wsfe*>(this)->ui().cajas) t << c.titulo;
        return t;
    }
    // GoogleTest builds a new fixture object for each test, so the database and the service start
    // out empty and the counts of rows and requests begin at zero.
    PruebaLogs::Base base;
    ServicioFalso servidor;
};

// Follows one approval to all the places it must reach: the record, the row, the XML sent, the
// boxes and, if the setting asks for it, a file on disk.
TEST_P(Wsfe, AnApprovedAnswerFillsTheRecordAndTheRow)
{
    servidor.Fijar(QStringLiteral("FECAESolicitar"),
                   Xml(Solicitud(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("N"),
                                 QStringLiteral("<Events><Evt><Code>35</Code><Msg>Aviso</Msg></Evt></Events>"))));
    // The answer the fake interface gives to a box that asks something.
    ui().respuestas = {Interfaz::vbNo};
    ClsCtacliWSFE r = Voucher();
    r.Cotizacion = 1250;   // pesos go at 1 whatever the record says
    ASSERT_TRUE(SolicitarCAEWSFEv1(r));
    // The request and the record must agree, so the 1250 is replaced in the record too and not
    // merely ignored in the XML.
    EXPECT_EQ(r.Cotizacion, 1);
    EXPECT_TRUE(r.XMLEnviado.contains(QStringLiteral("<MonId>PES</MonId>\r\n            <MonCotiz>1</MonCotiz>")));
    EXPECT_EQ(r.Cai, QStringLiteral("76501234567890"));
    EXPECT_EQ(r.VTOCAI, Dia(2026, 12, 24));
    EXPECT_EQ(r.RESULTADO, QStringLiteral("A"));
    EXPECT_FALSE(r.ValorQR.isEmpty());
    // Result A, not a reprocess, error code 0, and 5, the ticket id that TicketFijo set.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||REPROCESO||'|'||CODIGOERROR||'|'||IDWSAA")), QStringLiteral("A|N|0|5"));
    const QString enviado = Fila(QStringLiteral("XMLENVIADO"));
    // The row keeps the request with the ticket hidden, while the check further down on the
    // service's side shows that the real one was sent. Together they prove the hiding is done on
    // the copy and not on the request itself.
    EXPECT_TRUE(enviado.contains(QStringLiteral("<Token>****</Token>")));
    EXPECT_FALSE(enviado.contains(QStringLiteral("SECRETO")));
    // the service got the ticket; only the event box was shown
    EXPECT_TRUE(servidor.Pedidos().constLast().Texto().contains(QStringLiteral("<Token>TOKEN-SECRETO</Token>")));
    EXPECT_EQ(Titulos(), (QStringList{QStringLiteral("Mensaje de la AFIP"), QStringLiteral("Mensajes de la AFIP")}));
    // no answer file unless asked; asked, only an approved answer is kept
    EXPECT_TRUE(QDir(Carpeta()).entryList({QStringLiteral("CC*.xml")}).isEmpty());
    P().WSGuardarXML = QStringLiteral("S");
    ClsCtacliWSFE otra = Voucher();
    // Another number is needed: 125 is already approved in its row, and this part is about a new
    // authorisation with the setting on.
    otra.NROREAL = QStringLiteral("0000300000126");
    // the answer is the one of that voucher
    servidor.Fijar(QStringLiteral("FECAESolicitar"),
                   Xml(Solicitud(QStringLiteral("A"), QStringLiteral("A"))
                           .replace(QStringLiteral("125</CbteDesde><CbteHasta>125"), QStringLiteral("126</CbteDesde><CbteHasta>126"))));
    ASSERT_TRUE(SolicitarCAEWSFEv1(otra));
    EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("CC*.xml")}).size(), 1);
    servidor.Fijar(QStringLiteral("FECAESolicitar"), Xml(Solicitud(QStringLiteral("R"), QStringLiteral("R"))));
    ClsCtacliWSFE rechazada = Voucher();
    rechazada.NROREAL = QStringLiteral("0000300000127");
    EXPECT_FALSE(SolicitarCAEWSFEv1(rechazada));
    EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("CC*.xml")}).size(), 1);
}

TEST_P(Wsfe, ALostAnswerIsAskedAboutAndNeverSentTwice)
{
    // One slow answer in the queue: the service receives the request, the program does not learn
    // the outcome.
    servidor.Encolar(QStringLiteral("FECAESolicitar"), {Lenta(Solicitud(QStringLiteral("A"), QStringLiteral("A")))});
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFEv1(r));
    // A timeout is recorded as "E" with the transport's code, not as a rejection. The row in this
    // state is what makes the next attempt ask before sending.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR")),
              QStringLiteral("E|") + QString::number(TransporteHttp::ErrorTiempoAgotado));
    ui().cajas.clear();
    // the authority registered it: the next attempt only asks
    servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(Consulta(QStringLiteral("1210"))));
    // Same number, new record: the program finds the unfinished row and sends FECompConsultar in
    // place of a second FECAESolicitar.
    ClsCtacliWSFE otra = Voucher();
    ASSERT_TRUE(SolicitarCAEWSFEv1(otra));
    // This CAE exists only in the query's answer. Had the voucher been sent again, the record
    // would hold another one.
    EXPECT_EQ(otra.Cai, QStringLiteral("76509999999999"));
    EXPECT_EQ(otra.VTOCAI, Dia(2026, 12, 24));
    // "C" marks an authorisation taken over from the query, as opposed to "A", given by the answer
    // to the request. There is still one row, the one the first attempt made.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||REPROCESO")), QStringLiteral("C|N"));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE")).toInt(), 1);
    EXPECT_EQ(Cuenta("FECAESolicitar"), 1);
    EXPECT_EQ(Cuenta("FECompConsultar"), 1);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(Wsfe, AVoucherTheAuthorityDoesNotKnowIsSentAgainUnderTheSameRow)
{
    // The answers are handed out in order: the first attempt gets the slow one, the second the
    // approval.
    servidor.Encolar(QStringLiteral("FECAESolicitar"), {Lenta(QString()), Xml(Solicitud(QStringLiteral("A"), QStringLiteral("A")))});
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFEv1(r));
    const QString id = Fila(QStringLiteral("ID"));
    servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(Consulta602()));
    ClsCtacliWSFE otra = Voucher();
    ASSERT_TRUE(SolicitarCAEWSFEv1(otra));
    EXPECT_EQ(otra.Cai, QStringLiteral("76501234567890"));
    // The ID noted after the first attempt is found again: the second sending reuses the row, so
    // one voucher has one row however many times it had to go out.
    EXPECT_EQ(Fila(QStringLiteral("ID||'|'||RESULTADO")), id + QStringLiteral("|A"));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE")).toInt(), 1);
    EXPECT_EQ(Cuenta("FECAESolicitar"), 2);
}

TEST_P(Wsfe, ARegisteredTotalOneCentApartIsRefused)
{
    servidor.Encolar(QStringLiteral("FECAESolicitar"), {Lenta(QString())});
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFEv1(r));
    ui().cajas.clear();
    // The voucher's total is 1210. One cent apart is enough for the registration to be taken as a
    // different voucher, so no rounding margin may be added to this comparison.
    servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(Consulta(QStringLiteral("1210.01"))));
    ClsCtacliWSFE otra = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFEv1(otra));
    // the registration is another voucher's: none of it taken
    EXPECT_TRUE(otra.Cai.isEmpty());
    EXPECT_EQ(otra.RESULTADO, QStringLiteral("E"));
    // One box and no second sending: the number is taken at the authority, so a new request could
    // not help, and the row stays "E".
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Control de Datos de Reproceso"));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(
        QStringLiteral("El importe total del comprobante informado no coincide con el registrado en la AFIP.")));
    EXPECT_EQ(Cuenta("FECAESolicitar"), 1);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), QStringLiteral("E"));
}

TEST_P(Wsfe, AnswersThatAuthoriseNothing)
{
    // The columns expected for each case: the row's RESULTADO and MOTIVO, and the titles of the
    // boxes in order.
    struct Caso {
        const char* nombre;
        QString respuesta;
        QString resultado, motivo;
        QStringList titulos;
    };
    const QString rechazo = QStringLiteral("Recházo al Solicitar el CAE");
    // A rejection made by Solicitud has two observations, 10048 and 10051: each gets a box, hence
    // the title twice, while MOTIVO keeps the first code. In "desconocido" the detail is approved
    // and has a CAE, and yet the unknown "X" in the header is enough to end as "E".
    const std::vector<Caso> casos = {
        {"errores", ErrorSolicitud(QStringLiteral("10016")), QStringLiteral("E"), QStringLiteral("10016"),
         {QStringLiteral("Error al Solicitar el CAE")}},
        {"rechazo", Solicitud(QStringLiteral("R"), QStringLiteral("R")), QStringLiteral("R"), QStringLiteral("10048"),
         {rechazo, rechazo}},
        {"parcial", Solicitud(QStringLiteral("P"), QStringLiteral("R")), QStringLiteral("R"), QStringLiteral("10048"),
         {rechazo, rechazo}},
        // a result the service does not define is no authorisation
        {"desconocido", Solicitud(QStringLiteral("X"), QStringLiteral("A")), QStringLiteral("E"), QString(),
         {QStringLiteral("Error al Solicitar el CAE")}},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        ClsCtacliWSFE r = Voucher();
        // The cases use 201, 202 and so on: for n = 1 the voucher is 0000300000201 and the
        // answer's 125 becomes 201. Both must move together, or the refusals would be refused as
        // another voucher's and the case would test something else.
        r.NROREAL = QStringLiteral("00003000002%1").arg(++n, 2, 10, QLatin1Char('0'));
        // the answer is about the voucher sent
        servidor.Fijar(QStringLiteral("FECAESolicitar"),
                       Xml(QString(c.respuesta).replace(QStringLiteral("125</CbteDesde><CbteHasta>125"),
                                                        QStringLiteral("2%1</CbteDesde><CbteHasta>2%1").arg(n, 2, 10, QLatin1Char('0')))));
        EXPECT_FALSE(SolicitarCAEWSFEv1(r));
        EXPECT_TRUE(r.Cai.isEmpty());
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), c.resultado);
        EXPECT_EQ(Fila(QStringLiteral("MOTIVO")), c.motivo);
        EXPECT_EQ(Titulos(), c.titulos);
        const QString id = Fila(QStringLiteral("ID"));
        // dumps of the request and the answer, the ticket hidden
        const QString volcado = QString::fromUtf8(Soporte::LeerBytes(Carpeta() + QStringLiteral("WSFEEnv") + id + QStringLiteral(".xml")));
        // The names of the dumps end in the row's ID, so each attempt's files can be traced back
        // to its row. The asterisks show that the ticket was replaced, and the next check that no
        // part of it is left.
        EXPECT_TRUE(volcado.contains(QStringLiteral("****"))) << volcado.toStdString();
        EXPECT_FALSE(volcado.contains(QStringLiteral("SECRETO")));
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEResp") + id + QStringLiteral(".xml")));
        // The boxes show parts of what was sent and received, so they are searched for the ticket
        // as well.
        for (const auto& caja : ui().cajas) EXPECT_FALSE(caja.texto.contains(QStringLiteral("SECRETO")));
    }
}

// A refusal is dumped from the answer the send loaded: the answer is parsed
// once (the request's dump is the one other load), and a ticket the answer
// echoes is hidden in its dump as it was when the dump parsed the text.
TEST_P(Wsfe, ARefusalIsDumpedFromTheAnswerLoadedOnce)
{
    // Puts a header with a token ahead of the body, as a service would that repeats the
    // credentials it was sent.
    const QString eco = QStringLiteral("<soap:Header><Token>SECRETO-ECO</Token></soap:Header><soap:Body>");
    const QString enviada = Solicitud(QStringLiteral("R"), QStringLiteral("R")).replace(QStringLiteral("<soap:Body>"), eco);
    servidor.Fijar(QStringLiteral("FECAESolicitar"), Xml(enviada));
    ClsCtacliWSFE r = Voucher();
    // The counter is shared by the whole process, so only its growth during the call says
    // anything.
    const qint64 antes = DocumentoXml::Interno::Cargas;
    EXPECT_FALSE(SolicitarCAEWSFEv1(r));
    // One load for the answer and one for the dump of the request. A third would mean the answer
    // is being parsed again for its dump.
    EXPECT_EQ(DocumentoXml::Interno::Cargas - antes, 2);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), QStringLiteral("R"));
    const QString id = Fila(QStringLiteral("ID"));
    const QString volcado = QString::fromUtf8(Soporte::LeerBytes(Carpeta() + QStringLiteral("WSFEResp") + id + QStringLiteral(".xml")));
    EXPECT_TRUE(volcado.contains(QStringLiteral("<Token>****</Token>"))) << volcado.toStdString();
    EXPECT_FALSE(volcado.contains(QStringLiteral("SECRETO")));
    // the bytes the dump of the answer's text wrote: the answer as it came,
    // as it was loaded (the row keeps it a tag a line)
    EXPECT_EQ(Fila(QStringLiteral("XMLDEVUELTO")), FormatearXML(enviada));
    // Dumps the same text through the path that starts from text, and then compares both files
    // whole: writing the answer from the document already loaded must give the same bytes.
    GuardarArchivoXML(enviada, Carpeta() + QStringLiteral("WSFETexto"));
    EXPECT_EQ(volcado, QString::fromUtf8(Soporte::LeerBytes(Carpeta() + QStringLiteral("WSFETexto.xml"))));
}

TEST_P(Wsfe, ReprocessOfAnApprovedAnswerIsTheQuerysVerdict)
{
    // The flag "S" in the approval makes the program ask the register. The total registered is
    // 1300 against the 1210 of the voucher, so the approval is not accepted although it came with
    // a CAE.
    servidor.Fijar(QStringLiteral("FECAESolicitar"), Xml(Solicitud(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("S"))));
    servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(Consulta(QStringLiteral("1300"))));
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFEv1(r));
    EXPECT_EQ(Cuenta("FECompConsultar"), 1);
    EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Control de Datos de Reproceso")});
}

// An approval the service says it re-processed is the register's to confirm:
// anything short of this voucher registered with this CAE leaves the row and
// the record "E" with the reason, the dumps and a box, never "A" with the
// answer's CAE.
TEST_P(Wsfe, AReprocessedApprovalCountsOnlyAsTheRegisterConfirmsIt)
{
    const QString cae = QStringLiteral("76501234567890");
    // The register's answer with the same CAE that Solicitud gives. This is the one combination
    // that confirms; the cases below start from it and spoil one thing at a time, so each failure
    // has a single cause.
    const QString registrada = Consulta(QStringLiteral("1210")).replace(QStringLiteral("76509999999999"), cae);
    const QString respuestaAfip = QStringLiteral("Respuesta de la AFIP");
    // An empty motivo stands for the confirmed case; otherwise it is a piece of text that the
    // row's DESCRIPCIONERROR must contain, and titulo is that of the one box expected.
    const struct {
        const char* caso;
        QString consulta;
        QString motivo, titulo;
    } casos[] = {
        {"confirmed", registrada, {}, {}},
        {"query CAE NaN", QString(registrada).replace(cae, QStringLiteral("NaN")), QStringLiteral("no tiene 14 dígitos"), respuestaAfip},
        {"query due 1900",
         QString(registrada).replace(QStringLiteral("<FchVto>20261224</FchVto>"), QStringLiteral("<FchVto>19000101</FchVto>")),
         QStringLiteral("es anterior a la fecha del comprobante"), respuestaAfip},
        {"query with two CAE",
         QString(registrada).replace(QStringLiteral("</CodAutorizacion>"),
                                     QStringLiteral("</CodAutorizacion><CodAutorizacion>76508888888888</CodAutorizacion>")),
         QStringLiteral("la respuesta trae CAE distintos"), respuestaAfip},
        {"query result A then R",
         QString(registrada).replace(QStringLiteral("<Resultado>A</Resultado>"),
                                     QStringLiteral("<Resultado>A</Resultado><Resultado>R</Resultado>")),
         QStringLiteral("no registra el comprobante como aceptado"), respuestaAfip},
        {"query errors",
         Sobre(V1, QStringLiteral("<FECompConsultarResponse xmlns=\"%1\"><FECompConsultarResult>") +
                       Errores(QStringLiteral("10000"), QStringLiteral("Error interno")) +
                       QStringLiteral("</FECompConsultarResult></FECompConsultarResponse>")),
         QStringLiteral("devolvió el error 10000"), respuestaAfip},
        {"registered total differs", QString(registrada).replace(QStringLiteral("<ImpTotal>1210"), QStringLiteral("<ImpTotal>1300")),
         QStringLiteral("no coinciden"), QStringLiteral("Control de Datos de Reproceso")},
        {"another CAE registered", Consulta(QStringLiteral("1210")), QStringLiteral("registra otro CAE (\"76509999999999\")"),
         QStringLiteral("Error al Solicitar el CAE")},
        {"not registered", Consulta602(), QStringLiteral("no registra el comprobante reprocesado"),
         QStringLiteral("Error al Solicitar el CAE")},
    };
    int n = 900;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        // Replacing "125</" catches the two elements that hold the number, whatever their names,
        // in both the approval and the query. For the first case 125 becomes 901 in both, so the
        // two answers and the voucher speak of the same number.
        const QString numero = QStringLiteral("%1</").arg(n);
        servidor.Fijar(QStringLiteral("FECAESolicitar"),
                       Xml(Solicitud(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("S")).replace(QStringLiteral("125</"), numero)));
        servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(QString(c.consulta).replace(QStringLiteral("125</"), numero)));
        ClsCtacliWSFE r = Voucher(n);
        const bool confirmada = c.motivo.isEmpty();
        EXPECT_EQ(SolicitarCAEWSFEv1(r), confirmada);
        // The CAE was in the approval in all the cases; it reaches the record only if the register
        // confirms it, and otherwise the record's stays empty.
        EXPECT_EQ(r.Cai, confirmada ? cae : QString());
        EXPECT_EQ(r.RESULTADO, confirmada ? QStringLiteral("A") : QStringLiteral("E"));
        // REPROCESO keeps the "S" of the answer in either outcome, so the row shows that the
        // register was asked because of it.
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||REPROCESO")), confirmada ? QStringLiteral("A|S") : QStringLiteral("E|S"));
        if (confirmada) {
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        const QString descripcion = Fila(QStringLiteral("DESCRIPCIONERROR"));
        EXPECT_TRUE(descripcion.contains(c.motivo)) << descripcion.toStdString();
        EXPECT_EQ(Titulos(), QStringList{c.titulo});
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEResp") + Fila(QStringLiteral("ID")) + QStringLiteral(".xml")));
    }
}

// A partial result is this voucher's detail: a rejection ("R" in any case)
// or read as strictly as an approval; anything else authorises nothing.
TEST_P(Wsfe, APartialResultIsThisVouchersDetailReadAsStrictlyAsAnApproval)
{
    // The good CAE of this table. The second one in the case with two CAE differs from it, so a
    // reader that took either would be noticed.
    const QString bueno = QStringLiteral("76502222222222");
    const QString observaciones = QStringLiteral("<Observaciones><Obs><Code>10048</Code><Msg>El campo ImpTotal no es correcto</Msg>"
                                                 "</Obs></Observaciones>");
    const QString rechazo = QStringLiteral("Recházo al Solicitar el CAE"), error = QStringLiteral("Error al Solicitar el CAE");
    const struct {
        // The result and the authorisation are the markup given to Detalle, so "A then R" can
        // close the element and open another. The motive is either the code kept in MOTIVO, such
        // as 10048, or a piece of DESCRIPCIONERROR, and the check at the end of the loop accepts
        // it in either.
        const char* caso;
        QString resultado, autorizacion;
        int otro;   // the detail is of another number
        QString fila, motivo;
        QStringList titulos;
    } casos[] = {
        {"rejected", QStringLiteral("R"), observaciones, 0, QStringLiteral("R"), QStringLiteral("10048"), {rechazo}},
        {"rejected, blanks and lower case", QStringLiteral(" r "), observaciones, 0, QStringLiteral("R"), QStringLiteral("10048"),
         {rechazo}},
        {"approved", QStringLiteral("A"), Cae(bueno), 0, QStringLiteral("A"), {}, {}},
        {"approved, blanks and lower case", QStringLiteral(" a "), Cae(bueno), 0, QStringLiteral("A"), {}, {}},
        {"approved, CAE NaN", QStringLiteral("A"), Cae(QStringLiteral("NaN")), 0, QStringLiteral("E"),
         QStringLiteral("no tiene 14 dígitos"), {error}},
        {"approved, due 1900", QStringLiteral("A"), Cae(bueno, QStringLiteral("19000101")), 0, QStringLiteral("E"),
         QStringLiteral("es anterior a la fecha del comprobante"), {error}},
        {"approved, two CAE", QStringLiteral("A"), Cae(bueno) + QStringLiteral("<CAE>76503333333333</CAE>"), 0, QStringLiteral("E"),
         QStringLiteral("la respuesta trae CAE distintos"), {error}},
        {"A then R", QStringLiteral("A</Resultado><Resultado>R"), Cae(bueno), 0, QStringLiteral("E"),
         QStringLiteral("valores distintos"), {error}},
        {"unknown", QStringLiteral("Pendiente"), QString(), 0, QStringLiteral("E"), QStringLiteral("\"PENDIENTE\""), {error}},
        {"another voucher's approval", QStringLiteral("A"), Cae(bueno), 1, QStringLiteral("E"),
         QStringLiteral("la respuesta no trae el comprobante enviado"), {error}},
        {"another voucher's rejection", QStringLiteral("R"), observaciones, 1, QStringLiteral("E"),
         QStringLiteral("la respuesta no trae el comprobante enviado"), {error}},
    };
    int n = 950;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        // Aprobacion writes "A" in the header. The text replaced includes the Reproceso that
        // follows it there, so only the header turns into "P" and the detail keeps the result of
        // the case. With otro = 1 the detail is of number n + 1, while the voucher sent is n.
        servidor.Fijar(QStringLiteral("FECAESolicitar"),
                       Xml(Aprobacion(Detalle(n + c.otro, c.resultado, c.autorizacion))
                               .replace(QStringLiteral("<Resultado>A</Resultado><Reproceso>"),
                                        QStringLiteral("<Resultado>P</Resultado><Reproceso>"))));
        ClsCtacliWSFE r = Voucher(n);
        // The detail decides: under the same "P" of the header the voucher ends as A, R or E
        // according to its own result.
        const bool aprobada = c.fila == QLatin1String("A");
        EXPECT_EQ(SolicitarCAEWSFEv1(r), aprobada);
        EXPECT_EQ(r.Cai, aprobada ? bueno : QString());
        EXPECT_EQ(r.RESULTADO, c.fila);
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), c.fila);
        EXPECT_EQ(Titulos(), c.titulos);
        if (aprobada) continue;
        const QString motivo = Fila(QStringLiteral("MOTIVO")), descripcion = Fila(QStringLiteral("DESCRIPCIONERROR"));
        EXPECT_TRUE(motivo == c.motivo || descripcion.contains(c.motivo)) << descripcion.toStdString();
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEResp") + Fila(QStringLiteral("ID")) + QStringLiteral(".xml")));
    }
}

TEST_P(Wsfe, VersionZero)
{
    // The setting is changed for the whole test, and the calls go to SolicitarCAEWSFE, which is
    // used for this version.
    P().WSVersionXML = QStringLiteral("0");
    // credit-invoice types are refused before any row
    ClsCtacliWSFE fce = Voucher();
    fce.CodigoAFIP = QStringLiteral("201");
    EXPECT_FALSE(SolicitarCAEWSFE(fce));
    // Counting the rows proves that the refusal comes before anything is written or sent, so no ID
    // is used up.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE")).toInt(), 0);
    ASSERT_EQ(Titulos(), QStringList{QStringLiteral("Error al Solicitar el CAE")});
    ui().cajas.clear();

    // a lost answer: the same request id goes out again
    servidor.Encolar(QStringLiteral("FEAutRequest"), {Lenta(QString()), Xml(AutV0(QStringLiteral("A"), QStringLiteral("00"), QStringLiteral("00")))});
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFE(r));
    // the record says what the row says, never a rejection
    EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
    ClsCtacliWSFE otra = Voucher();
    ASSERT_TRUE(SolicitarCAEWSFE(otra));
    EXPECT_EQ(otra.Cai, QStringLiteral("76501111111111"));
    // The request id is built from the point of sale and the row's ID filled to ten digits: row 1
    // of point of sale 3 gives 000030000000001. Since the retry reuses the row, it reuses the id
    // too.
    const QString id = QStringLiteral("<id>00003%1</id>").arg(Fila(QStringLiteral("ID")).toInt(), 10, 10, QLatin1Char('0'));
    const auto pedidos = servidor.Pedidos();
    // Two requests, both with that id. This version has no query in between: the repeated id is
    // what ties the second sending to the first.
    ASSERT_EQ(pedidos.size(), 2);
    for (const auto& p : pedidos) EXPECT_TRUE(p.Texto().contains(id));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), QStringLiteral("A"));

    // a rejection with two motives: one box each, both kept
    ui().cajas.clear();
    servidor.Fijar(QStringLiteral("FEAutRequest"), Xml(AutV0(QStringLiteral("R"), QStringLiteral("01"), QStringLiteral("01;05"))
                                                          .replace(QStringLiteral(">125<"), QStringLiteral(">126<"))));
    ClsCtacliWSFE rechazo = Voucher();
    // 125 was approved just above, so the rejection needs a number of its own, and the answer is
    // changed to it.
    rechazo.NROREAL = QStringLiteral("0000300000126");
    EXPECT_FALSE(SolicitarCAEWSFE(rechazo));
    EXPECT_EQ(rechazo.MOTIVO, QStringLiteral("01;05"));
    EXPECT_EQ(Fila(QStringLiteral("MOTIVO||'|'||RESULTADO")), QStringLiteral("01;05|R"));
    // The detail's motive "01;05" is split at the semicolon for the boxes, while the record and
    // the row keep it whole.
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_TRUE(ui().cajas[1].texto.contains(QStringLiteral("Motivo = 05")));
}

// The version-0 request id as the export one: point of sale 12, then point
// of sale 1 a score of rows later on one day's log, each under an id of its
// own, a long, both approved.
TEST_P(Wsfe, VersionZeroPointsOfSaleWhoseDigitsRunTogetherSendIdsOfTheirOwn)
{
    P().WSVersionXML = QStringLiteral("0");
    auto aprueba = Xml(AutV0(QStringLiteral("A"), QStringLiteral("00"), QStringLiteral("00")));
    // The service copies these elements from the request into the answer, so one answer fits both
    // vouchers, whose points of sale differ.
    aprueba.eco << QStringLiteral("punto_vta") << QStringLiteral("cbt_desde") << QStringLiteral("cbt_hasta");
    servidor.Fijar(QStringLiteral("FEAutRequest"), aprueba);
    // Builds a voucher from a point of sale in five digits and a number, for example 00012 and 125
    // giving 0001200000125.
    auto factura = [&](const QString& puntoVenta, int numero) {
        ClsCtacliWSFE f = Voucher();
        f.NROREAL = puntoVenta + QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'));
        return f;
    };
    auto ultima = [&] { return base.Valor(QStringLiteral("SELECT MAX(ID) FROM AFIPWSFE")).toInt(); };
    ClsCtacliWSFE doce = factura(QStringLiteral("00012"), 125);
    ASSERT_TRUE(SolicitarCAEWSFE(doce));
    const qint32 filaDoce = ultima();
    // The row at which the two ids would meet if the digits were simply joined. With row 5, point
    // of sale 12 gives 125, and point of sale 1 gives that same 125 at row 25, twenty rows later.
    // Filling the row's ID to ten digits keeps them apart.
    const qint32 filaUno = PruebaLogs::FilaJunta(filaDoce);
    // Uses up the IDs in between with vouchers of point of sale 3, so that the next row is the one
    // wanted. They send no FEAutRequest, as the count of two requests below shows.
    ASSERT_TRUE(PruebaLogs::ConsultasHasta(base, filaUno, [&](int n) { return factura(QStringLiteral("00003"), 300 + n); }));
    ClsCtacliWSFE uno = factura(QStringLiteral("00001"), 125);
    ASSERT_TRUE(SolicitarCAEWSFE(uno));
    // Without this the test could pass for the wrong reason: in any other row the joined digits
    // would not coincide.
    ASSERT_EQ(ultima(), filaUno);
    const auto pedidos = servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    bool largoDoce = false, largoUno = false;
    // The conversion must succeed, which shows that the id is made of digits and fits in 64 bits.
    // Compared as numbers, two ids that differ in leading zeros alone would be found equal.
    const qint64 idDoce = PruebaLogs::Elemento(pedidos[0].Texto(), QStringLiteral("id")).toLongLong(&largoDoce);
    const qint64 idUno = PruebaLogs::Elemento(pedidos[1].Texto(), QStringLiteral("id")).toLongLong(&largoUno);
    EXPECT_TRUE(largoDoce && largoUno);
    EXPECT_NE(idDoce, idUno);
    EXPECT_EQ(doce.Cai, QStringLiteral("76501111111111"));
    EXPECT_EQ(uno.Cai, QStringLiteral("76501111111111"));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE WHERE RESULTADO='A'")).toInt(), 2);
}

// A row whose request went out under the id's former form (the point of
// sale followed by the row's ID as it is) and whose answer was lost: the
// voucher goes out again under that id, which the service knows.
TEST_P(Wsfe, VersionZeroResendsTheIdARowsRequestCarried)
{
    P().WSVersionXML = QStringLiteral("0");
    ClsCtacliWSFE r = Voucher();
    // Makes by hand the row that an earlier attempt would have left; the ID returned must be
    // positive for the rest to mean anything.
    const qint32 fila = InsertarAFIPWSFE(r, QStringLiteral("S"));
    ASSERT_GT(fila, 0);
    // The former form has no filling: row 1 gives 000031, where the present form gives
    // 000030000000001. PedidoFEAutRequest takes this text as the id as it stands.
    const QString anterior = QStringLiteral("00003") + QString::number(fila);
    // Leaves the row as a timeout does: result "E", the transport's code, no answer, and the
    // request as it was sent. The stored request is the one place that holds the old id.
    ASSERT_TRUE(ActualizoAFIPWSFE(fila, PedidoFEAutRequest(r, anterior), QString(), QStringLiteral("E"), QString(), QString(),
                                  TransporteHttp::ErrorTiempoAgotado, QString(), r));
    servidor.Fijar(QStringLiteral("FEAutRequest"), Xml(AutV0(QStringLiteral("A"), QStringLiteral("00"), QStringLiteral("00"))));
    ClsCtacliWSFE otra = Voucher();
    ASSERT_TRUE(SolicitarCAEWSFE(otra));
    // The id is taken from the request kept in the row, not built again from its ID. Building it
    // again would give the service an id it has not seen, and with it a second voucher.
    EXPECT_EQ(PruebaLogs::Elemento(servidor.Pedidos().constLast().Texto(), QStringLiteral("id")), anterior);
    EXPECT_EQ(Fila(QStringLiteral("ID||'|'||RESULTADO")), QString::number(fila) + QStringLiteral("|A"));
}

// One day's log in version 0: y rejected; z, the next sale, takes the
// number the authority never took, and goes out under a row and an id of its
// own (the service answers a known id with its earlier result); y's row
// keeps its rejection. The check of a row whose request went out under the
// id's former form asks under that id.
TEST_P(Wsfe, VersionZeroARejectedRowIsTakenUpByNoLaterRequest)
{
    P().WSVersionXML = QStringLiteral("0");
    // The id of the last request the service received, read from its text and not from the
    // database.
    const auto ultimoId = [&] { return PruebaLogs::Elemento(servidor.Pedidos().constLast().Texto(), QStringLiteral("id")); };
    auto ultimaFila = [&] { return base.Valor(QStringLiteral("SELECT MAX(ID) FROM AFIPWSFE")).toInt(); };
    servidor.Fijar(QStringLiteral("FEAutRequest"), Xml(AutV0(QStringLiteral("R"), QStringLiteral("01"), QStringLiteral("01;05"))));
    ClsCtacliWSFE y = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFE(y));
    const qint32 filaY = ultimaFila();
    const QString idY = ultimoId();
    // A picture of the rejected row, customer included, to be compared after the next sale has
    // gone through.
    const QString rechazo = Fila(QStringLiteral("ID||'|'||RESULTADO||'|'||MOTIVO||'|'||CLIENTE"));
    const QString respuestaY = Fila(QStringLiteral("XMLDEVUELTO"));
    ASSERT_EQ(rechazo, QString::number(filaY) + QStringLiteral("|R|01;05|") + y.NROREALCLI);
    servidor.Fijar(QStringLiteral("FEAutRequest"), Xml(AutV0(QStringLiteral("A"), QStringLiteral("00"), QStringLiteral("00"))));
    // The same number 125 as y but another customer: a rejected number was not used, so the next
    // sale takes it.
    ClsCtacliWSFE z = Voucher();
    z.NROREALCLI = QStringLiteral("C777");
    ASSERT_TRUE(SolicitarCAEWSFE(z));
    // A new id and a new row. Under y's id the service would answer with y's rejection, and z
    // would be refused for a reason that was not its own.
    EXPECT_NE(ultimoId(), idY);
    EXPECT_NE(ultimaFila(), filaY);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CLIENTE")), QStringLiteral("A|C777"));
    // Asked for by ID, because Fila now reads the row of z.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT ID||'|'||RESULTADO||'|'||MOTIVO||'|'||CLIENTE FROM AFIPWSFE WHERE ID=") +
                         QString::number(filaY))
                  .toString(),
              rechazo);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT XMLDEVUELTO FROM AFIPWSFE WHERE ID=") + QString::number(filaY)).toString(), respuestaY);

    // the check of a row of the former form
    ClsCtacliWSFE v = Voucher(126);
    // A row in the state of a lost answer, with a request under the unfilled id, as in the test
    // before; this time it is the check that has to find the id, not a new sending.
    const qint32 fila = InsertarAFIPWSFE(v, QStringLiteral("S"));
    ASSERT_GT(fila, 0);
    const QString anterior = QStringLiteral("00003") + QString::number(fila);
    ASSERT_TRUE(ActualizoAFIPWSFE(fila, PedidoFEAutRequest(v, anterior), QString(), QStringLiteral("E"), QString(), QString(),
                                  TransporteHttp::ErrorTiempoAgotado, QString(), v));
    // In this version the check sends a request to the service, and the id it carries must be the
    // one stored in the row.
    ASSERT_TRUE(VerificarComprobanteAFIP(fila, v));
    EXPECT_EQ(ultimoId(), anterior);
}

TEST_P(Wsfe, LastNumber)
{
    // Both operations are prepared with different numbers, 125 and 77, so the result tells which
    // service was asked.
    servidor.Fijar(QStringLiteral("FECompUltimoAutorizado"),
                   Xml(Sobre(V1, QStringLiteral("<FECompUltimoAutorizadoResponse xmlns=\"%1\"><FECompUltimoAutorizadoResult>"
                                                "<PtoVta>3</PtoVta><CbteTipo>1</CbteTipo><CbteNro>125</CbteNro>"
                                                "</FECompUltimoAutorizadoResult></FECompUltimoAutorizadoResponse>"))));
    servidor.Fijar(QStringLiteral("FERecuperaLastCMPRequest"),
                   Xml(UltimoV0(QStringLiteral("<percode>0</percode>"))));
    QString respuesta, ultimo;
    // The last argument asks for the number to be told in a box. The number comes back filled to
    // eight digits, the width it has inside NROREAL, and without the point of sale.
    ASSERT_TRUE(UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), respuesta, ultimo, true));
    EXPECT_EQ(ultimo, QStringLiteral("00000125"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP"));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("Ultimo Número de Comprobante = ")));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("00000125")));
    const QString pedido = servidor.Pedidos().constLast().Texto();
    // The point of sale is sent with its zeros, as it was given. The line break and the indent are
    // part of the text compared.
    EXPECT_TRUE(pedido.contains(QStringLiteral("<PtoVta>00003</PtoVta>\r\n      <CbteTipo>1</CbteTipo>")));
    P().WSVersionXML = QStringLiteral("0");
    ASSERT_TRUE(UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), respuesta, ultimo, false));
    EXPECT_EQ(ultimo, QStringLiteral("00000077"));
    // An element that belongs to the version 0 request, so the change of setting alone moved the
    // call to the other service.
    EXPECT_TRUE(servidor.Pedidos().constLast().Texto().contains(QStringLiteral("<argTCMP>")));
}

TEST_P(Wsfe, RegistrationChecks)
{
    // version 0: true at once, nothing asked
    P().WSVersionXML = QStringLiteral("0");
    ClsCtacliWSFE r = Voucher();
    EXPECT_TRUE(ConsultarComprobanteAFIP(r));
    EXPECT_TRUE(servidor.Pedidos().isEmpty());
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), QStringLiteral("G"));
    // WSFEv1 and 602: asked, No gives false
    P().WSVersionXML = QStringLiteral("1");
    servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(Consulta602()));
    // The first round answers No to the question whether to go on with a voucher that is not
    // registered, the second Yes. The result of the call is the user's answer, since the service
    // says the same both times.
    ui().respuestas = {Interfaz::vbNo};
    ClsCtacliWSFE n = Voucher();
    EXPECT_FALSE(ConsultarComprobanteAFIP(n));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consultar Comprobante en la AFIP"));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("NO está registrado en la AFIP.")));
    // The mask keeps the bits of the style that choose the default button. The second button must
    // be the default, so pressing Enter without reading does not go on.
    EXPECT_EQ(ui().cajas[0].estilo & 0xF00, Interfaz::vbDefaultButton2);
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_TRUE(ConsultarComprobanteAFIP(n));
    // the plain check tells in a box and hands the answer back
    ui().cajas.clear();
    ClsCtacliWSFE v = Voucher();
    // True means that an answer was obtained and told, not that the voucher is registered: the
    // answer here is 602. The 9 is a row number that this test did not create.
    ASSERT_TRUE(VerificarComprobanteAFIP(9, v));
    EXPECT_TRUE(v.XMLRecibido.contains(QStringLiteral("<Code>602</Code>")));
    EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Consultar Comprobante en la AFIP")});
}

TEST_P(Wsfe, ValidarCAE)
{
    // The opening of the answer, shared by the two below. Inside this test the name hides the
    // fixture's database, which is not needed here.
    const QString base = QStringLiteral("<FEConsultaCAERequestResponse xmlns=\"%1\"><FEConsultaCAERequestResult>");
    // The first call gets error 1001 and the second the approval, so the test also covers that an
    // error leaves the next call able to work.
    servidor.Encolar(QStringLiteral("FEConsultaCAERequest"),
                     {Xml(Sobre(V0, base + QStringLiteral("<Resultado>0</Resultado><RError><percode>1001</percode><perrmsg>CUIT "
                                                          "invalida</perrmsg></RError></FEConsultaCAERequestResult>"
                                                          "</FEConsultaCAERequestResponse>"))),
                      Xml(Sobre(V0, base + QStringLiteral("<Resultado>1</Resultado><RError><percode>0</percode><perrmsg>OK"
                                                          "</perrmsg></RError></FEConsultaCAERequestResult>"
                                                          "</FEConsultaCAERequestResponse>")))});
    ClsCtacliWSFE r = Voucher();
    r.Cai = QStringLiteral("76501234567890");
    // Half a cent more than the voucher's total, so the golden request fixes how an amount with
    // three decimals is written.
    r.TOTALML = 1210.005;
    EXPECT_FALSE(ValidarCAE(r));
    // the settings that chose the endpoint are back, also after the error
    EXPECT_EQ(P().WSVersionXML, QStringLiteral("1"));
    EXPECT_EQ(P().WSRGFE, QStringLiteral("2485"));
    // The CAE is validated by the version 0 service even though the settings say version 1, which
    // is why the settings are switched during the call and put back afterwards.
    EXPECT_EQ(servidor.Pedidos().constLast().ruta, QStringLiteral("/wsfe/service.asmx"));
    EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Error al Consultar el Comprobante")});
    // The golden file is compared with what arrived at the service, the real request with the
    // ticket of TicketFijo in it.
    Dorado(QStringLiteral("feconsultacae.xml"), servidor.Pedidos().constLast().Texto());
    ui().cajas.clear();
    EXPECT_TRUE(ValidarCAE(r));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("¡¡¡ Comprobante Válido !!!"));
}

// Only the detail of the voucher sent, itself approved, with a CAE of 14
// digits and a valid due date, authorises; in either shape of the answer.
TEST_P(Wsfe, AnApprovalCountsOnlyWithAWellFormedCaeOfTheVoucherSent)
{
    struct Caso {
        const char* nombre;
        // A function of the number and not a text, because each case sends its own voucher and the
        // answer must name it.
        std::function<QString(int numero)> respuesta;
        QString cae;   // empty: nothing authorised
    };
    // The CAE of the answers in which it is not itself at fault. Several cases that must authorise
    // nothing carry it too, so there the refusal can come only from the element that was changed.
    const QString bueno = QStringLiteral("76502222222222");
    const std::vector<Caso> casos = {
        {"default namespace", [&](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno))); }, bueno},
        {"prefixed", [&](int n) { return Prefijada(Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno)))); }, bueno},
        {"another voucher's detail first",
         [&](int n) {
             // The detail of the voucher before comes first, with a valid CAE of its own. Taking
             // the first detail, or the first CAE in the text, would give this voucher the
             // authorisation of the other.
             return Aprobacion(Detalle(n - 1, QStringLiteral("A"), Cae(QStringLiteral("76500000000001"))) +
                               Detalle(n, QStringLiteral("A"), Cae(bueno)));
         },
         bueno},
        {"no CAE", [](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), QStringLiteral("<CAEFchVto>20261224</CAEFchVto>"))); }, {}},
        {"empty CAE", [](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(QString()))); }, {}},
        {"NaN", [](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(QStringLiteral("NaN")))); }, {}},
        // the old reader joined the children into 14 digits
        {"markup", [](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(QStringLiteral("7650<b>1234</b>567890")))); }, {}},
        {"13 digits", [](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(QStringLiteral("7650123456789")))); }, {}},
        {"due date no date",
         [](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(QStringLiteral("76501234567890"), QStringLiteral("20261332")))); },
         {}},
        {"no due date",
         [](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), QStringLiteral("<CAE>76501234567890</CAE>"))); }, {}},
        {"detail rejected", [](int n) { return Aprobacion(Detalle(n, QStringLiteral("R"), Cae(QStringLiteral("76501234567890")))); }, {}},
        {"another voucher only",
         [](int n) { return Aprobacion(Detalle(n + 1, QStringLiteral("A"), Cae(QStringLiteral("76501234567890")))); }, {}},
        {"another point of sale",
         [](int n) {
             // Number, result and CAE are right; the point of sale stands in the header, so the
             // reader has to check the header as well as the detail.
             return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(QStringLiteral("76501234567890"))), QStringLiteral("4"));
         },
         {}},
        {"CAE of zeros", [](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(QStringLiteral("00000000000000")))); }, {}},
        // the issuer, receiver and date the answer names are the voucher's;
        // a date it leaves out, or what it writes its own way, stands
        {"another issuer",
         [&](int n) {
             // One digit group changed in the issuer, with the detail left untouched: an approval
             // addressed to another company must not authorise ours.
             return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno)))
                 .replace(QStringLiteral("<Cuit>20111111112</Cuit>"), QStringLiteral("<Cuit>20222222223</Cuit>"));
         },
         {}},
        {"another receiver",
         [&](int n) {
             return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno)))
                 .replace(QStringLiteral("<DocNro>30712345671</DocNro>"), QStringLiteral("<DocNro>30712345672</DocNro>"));
         },
         {}},
        {"another date",
         [&](int n) {
             return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno)))
                 .replace(QStringLiteral("<CbteFch>20261214</CbteFch>"), QStringLiteral("<CbteFch>20261213</CbteFch>"));
         },
         {}},
        {"two receivers",
         [&](int n) {
             // The second receiver is added after the CAE, inside the same detail. It is not
             // enough that one of the two values is right: a field that names two values names
             // none.
             return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno) + QStringLiteral("<DocNro>20111111112</DocNro>")));
         },
         {}},
        {"date left out",
         [&](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno))).remove(QStringLiteral("<CbteFch>20261214</CbteFch>")); },
         bueno},
        // the service always names the issuer, the receiver and the range's end
        {"issuer left out",
         [&](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno))).remove(QStringLiteral("<Cuit>20111111112</Cuit>")); },
         {}},
        {"receiver left out",
         [&](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno))).remove(QStringLiteral("<DocNro>30712345671</DocNro>")); },
         {}},
        {"range end left out",
         [&](int n) {
             // The element is removed with the number of the case in it, since Detalle has already
             // written n there. The start of the range alone does not say that the approval covers
             // a single voucher.
             return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno))).remove(QStringLiteral("<CbteHasta>%1</CbteHasta>").arg(n));
         },
         {}},
        {"issuer prefixed, receiver zero-filled",
         [&](int n) {
             // The prefix is put on first, so the text to replace has to be searched with ns1.
             // 030712345671 and 30712345671 are the same number, and the comparison must not turn
             // on the zero.
             return Prefijada(Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno))))
                 .replace(QStringLiteral("30712345671</ns1:DocNro>"), QStringLiteral("030712345671</ns1:DocNro>"));
         },
         bueno},
    };
    // what each refusal names: the field, the value sent and the value received
    const std::map<std::string, QString> nombrados = {
        {"CAE of zeros", QStringLiteral("el CAE de la respuesta (\"00000000000000\") es de ceros")},
        {"another issuer", QStringLiteral("la respuesta nombra otro valor de CUIT del emisor (enviado \"20111111112\", recibido \"20222222223\")")},
        {"another receiver",
         QStringLiteral("la respuesta nombra otro valor de documento del receptor (enviado \"30712345671\", recibido \"30712345672\")")},
        {"another date", QStringLiteral("la respuesta nombra otro valor de fecha del comprobante (enviado \"20261214\", recibido \"20261213\")")},
        {"two receivers", QStringLiteral("la respuesta trae valores distintos de documento del receptor")},
        {"issuer left out", QStringLiteral("la respuesta no trae CUIT del emisor")},
        {"receiver left out", QStringLiteral("la respuesta no trae documento del receptor")},
        {"range end left out", QStringLiteral("la respuesta no trae último número del rango")},
    };
    // The cases whose answer is about something else, told with error 91. The remaining refusals
    // concern our voucher but bring no usable authorisation, or leave out what they must name, and
    // have a different text.
    const std::set<std::string> ajenas = {"another voucher only", "another point of sale", "another issuer",
                                          "another receiver", "another date", "two receivers"};
    int n = 300;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        ++n;
        servidor.Fijar(QStringLiteral("FECAESolicitar"), Xml(c.respuesta(n)));
        ClsCtacliWSFE r = Voucher(n);
        // Whether a case approves follows from its CAE: an empty one means the call must return
        // false and leave the record without any.
        EXPECT_EQ(SolicitarCAEWSFEv1(r), !c.cae.isEmpty());
        EXPECT_EQ(r.Cai, c.cae);
        if (!c.cae.isEmpty()) {
            EXPECT_EQ(r.VTOCAI, Dia(2026, 12, 24));
            EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), QStringLiteral("A"));
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
        // The record and the row must tell the same result: one is what the program goes on with,
        // the other what the next attempt reads.
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), QStringLiteral("E"));
        EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Error al Solicitar el CAE")});
        ASSERT_EQ(ui().cajas.size(), 1u);
        // an answer that names another voucher, issuer, receiver or date is
        // no answer about ours, whatever result it gives: refused as another's
        // (error 91), as a refusal of another voucher is; an approval of ours
        // without a well-formed authorisation is told as such
        if (ajenas.count(c.nombre)) {
            EXPECT_TRUE(Fila(QStringLiteral("DESCRIPCIONERROR")).startsWith(QStringLiteral("La respuesta de la AFIP no corresponde a lo enviado: ")));
            EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR")), QStringLiteral("91"));
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
            // The answer of another voucher must not even leave its reason in our record.
            EXPECT_TRUE(r.MOTIVO.isEmpty());
        } else {
            EXPECT_TRUE(Fila(QStringLiteral("DESCRIPCIONERROR")).startsWith(QStringLiteral("La AFIP aprobó sin una autorización válida")));
            EXPECT_TRUE(ui().cajas[0].texto.startsWith(
                QStringLiteral("La respuesta de la AFIP aprueba el comprobante pero no trae una autorización válida: ")));
        }
        if (QLatin1String(c.nombre) == QLatin1String("NaN")) {
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("el CAE de la respuesta (\"NaN\") no tiene 14 dígitos")));
        }
        // Only the cases in the map have an exact text to check. It has to be in the box the user
        // sees and also in the row, where it can be read later.
        if (const auto i = nombrados.find(c.nombre); i != nombrados.end()) {
            EXPECT_TRUE(ui().cajas[0].texto.contains(i->second)) << ui().cajas[0].texto.toStdString();
            EXPECT_TRUE(Fila(QStringLiteral("DESCRIPCIONERROR")).contains(i->second));
        }
        // The answer that was refused is kept on disk under the row's ID, so what the service
        // really said can be looked up.
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEResp") + Fila(QStringLiteral("ID")) + QStringLiteral(".xml")));
    }
}

// The query takes over only a well-formed authorisation.
TEST_P(Wsfe, AQueryWithoutAWellFormedCaeTakesNothingOver)
{
    // Three ways of having no CAE: a text that is no number, an empty element, and an element with
    // markup inside, whose pieces would make 14 digits if they were joined.
    for (const QString& malo : {QStringLiteral("NaN"), QString(), QStringLiteral("7650<b>9999999999</b>")}) {
        SCOPED_TRACE(malo.toStdString());
        ui().cajas.clear();
        servidor.Fijar(QStringLiteral("FECompConsultar"),
                       Xml(Consulta(QStringLiteral("1210")).replace(QStringLiteral("76509999999999"), malo)));
        ClsCtacliWSFE r = Voucher();
        // The query is called directly, with a row number of 7. No row is needed for it to judge
        // the answer and fill or clear the record.
        EXPECT_FALSE(ConsultarComprobanteWSFEv1(7, r));
        EXPECT_TRUE(r.Cai.isEmpty());
        EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
        EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Respuesta de la AFIP")});
    }
    // The counterpart: the same query with a good CAE and prefixed names is accepted, so the
    // refusals above are due to the CAE.
    servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(Prefijada(Consulta(QStringLiteral("1210")))));
    ClsCtacliWSFE r = Voucher();
    EXPECT_TRUE(ConsultarComprobanteWSFEv1(7, r));
    EXPECT_EQ(r.Cai, QStringLiteral("76509999999999"));
}

// A status the transport does not call an answer, and an answer no parser
// should spend minutes on, leave the row "E" with the reason.
TEST_P(Wsfe, TransportFailuresOfStatusAndOfTooManyAttributesLeaveTheRowE)
{
    QString atributos;
    // The names all differ, a0 to a99999, because a repeated attribute is an error in XML and the
    // text would be refused for that reason and not for the number of attributes.
    for (int i = 0; i < 100000; ++i) atributos += QStringLiteral(" a%1=\"x\"").arg(i);
    // For each answer, the code the row must hold and the text the box must show. The 500 has a
    // complete approval in its body: with that status it is not read, so no CAE is taken. The last
    // case arrives with status 200 and fails later, when it is parsed, so its transport code is 0.
    const struct {
        const char* caso;
        ServicioFalso::Respuesta respuesta;
        qint32 numero;
        QString enCaja;
    } casos[] = {
        {"503", ServicioFalso::Respuesta::Texto(503, QString()), TransporteHttp::ErrorEstadoHttp,
         QStringLiteral("El servidor respondió con el estado HTTP 503")},
        {"500 with an approval", ServicioFalso::Respuesta::Texto(500, Solicitud(QStringLiteral("A"), QStringLiteral("A"))),
         TransporteHttp::ErrorEstadoHttp, QStringLiteral("El servidor respondió con el estado HTTP 500")},
        {"100,000 attributes",
         Xml(Sobre(V1, QStringLiteral("<FECAESolicitarResponse xmlns=\"%1\"") + atributos + QStringLiteral("/>"))), 0,
         QStringLiteral("256 atributos")},
    };
    int n = 400;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor.Fijar(QStringLiteral("FECAESolicitar"), c.respuesta);
        ClsCtacliWSFE r = Voucher();
        // Numbers 401 to 403. With one number for all, the second case would find the row of the
        // first and ask about it in place of sending.
        r.NROREAL = QStringLiteral("00003%1").arg(++n, 8, 10, QLatin1Char('0'));
        EXPECT_FALSE(SolicitarCAEWSFEv1(r));
        EXPECT_TRUE(r.Cai.isEmpty());
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), QStringLiteral("E|") + QString::number(c.numero));
        ASSERT_EQ(ui().cajas.size(), 1u);
        // The box text is cut to 300 characters in the failure message, since the answer of the
        // last case is very long.
        EXPECT_TRUE(ui().cajas[0].texto.contains(c.enCaja)) << ui().cajas[0].texto.left(300).toStdString();
    }
}

// Version 0 alike: an error code that is missing or no number is an error,
// never the 0 that lets an approval through; an approval needs a CAE of the
// voucher sent.
TEST_P(Wsfe, VersionZeroErrorCodesAndApprovalsAreReadWhole)
{
    P().WSVersionXML = QStringLiteral("0");
    const QString aprobada = AutV0(QStringLiteral("A"), QStringLiteral("00"), QStringLiteral("00"));
    // The text to replace, its replacement, and the result and error code expected in the row. A
    // code that cannot be read is stored as -1, so it cannot pass for the 0 that means no error.
    const struct {
        const char* caso;
        QString de, a, fila;
    } casos[] = {
        {"code NaN", QStringLiteral("<percode>0</percode>"), QStringLiteral("<percode>NaN</percode>"), QStringLiteral("E|-1")},
        {"no code", QStringLiteral("<percode>0</percode>"), QString(), QStringLiteral("E|-1")},
        {"CAE NaN", QStringLiteral("<cae>76501111111111</cae>"), QStringLiteral("<cae>NaN</cae>"), QStringLiteral("E|0")},
        {"another voucher", QStringLiteral("<cbt_desde>125</cbt_desde>"), QStringLiteral("<cbt_desde>124</cbt_desde>"),
         QStringLiteral("E|91")},
    };
    int n = 124;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        // each case its own voucher, the answer's number following it
        ++n;
        // The change of the case goes in first because it looks for the 125 of the original
        // answer. For "another voucher" it puts 124, which the replacement by n no longer finds,
        // so that number stays wrong while the end of the range becomes 128, the voucher's.
        QString respuesta = QString(aprobada).replace(c.de, c.a);
        respuesta.replace(QStringLiteral("<cbt_desde>125</cbt_desde>"), QStringLiteral("<cbt_desde>%1</cbt_desde>").arg(n));
        respuesta.replace(QStringLiteral("<cbt_hasta>125</cbt_hasta>"), QStringLiteral("<cbt_hasta>%1</cbt_hasta>").arg(n));
        servidor.Fijar(QStringLiteral("FEAutRequest"), Xml(respuesta));
        ClsCtacliWSFE r = Voucher(n);
        EXPECT_FALSE(SolicitarCAEWSFE(r));
        EXPECT_TRUE(r.Cai.isEmpty());
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), c.fila);
        EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Error al Solicitar el CAE")});
    }
    // the answer of another request (its id, built as FEX's): nothing taken
    ui().cajas.clear();
    ++n;
    // Built with Texto and not with Xml, so the service does not copy the request's id: the answer
    // keeps its id of 1. The voucher's numbers do match, which leaves the id as the cause of the
    // refusal.
    servidor.Fijar(QStringLiteral("FEAutRequest"),
                   ServicioFalso::Respuesta::Texto(
                       200, QString(aprobada)
                                .replace(QStringLiteral("<cbt_desde>125</cbt_desde>"), QStringLiteral("<cbt_desde>%1</cbt_desde>").arg(n))
                                .replace(QStringLiteral("<cbt_hasta>125</cbt_hasta>"), QStringLiteral("<cbt_hasta>%1</cbt_hasta>").arg(n))));
    ClsCtacliWSFE otra = Voucher(n);
    EXPECT_FALSE(SolicitarCAEWSFE(otra));
    EXPECT_TRUE(otra.Cai.isEmpty());
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), QStringLiteral("E|91"));
    // The last number follows the same rule: the answer has a number, 77, but no error code, and
    // so it counts as an error and gives no number.
    servidor.Fijar(QStringLiteral("FERecuperaLastCMPRequest"),
                   Xml(UltimoV0(QString())));
    QString respuesta, ultimo;
    EXPECT_FALSE(UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), respuesta, ultimo, false));
    EXPECT_TRUE(ultimo.isEmpty());
}

// A CAE due before the voucher's date is no authorisation, in the
// authorisation, the query and version 0 alike; one due the same day is.
TEST_P(Wsfe, ACaeDueBeforeItsVoucherAuthorisesNothing)
{
    const QString bueno = QStringLiteral("76502222222222");
    struct Caso {
        const char* nombre;
        // Each case makes its own call, since three different operations are tested for the same
        // rule.
        std::function<bool(ClsCtacliWSFE&, int n)> pedir;
        bool aprobada;
    };
    auto solicitar = [&](const QString& vto, bool prefijada) {
        // The inner function runs after the outer one has returned, when the references to its
        // arguments are gone, so the texts are captured by value.
        return [=, this](ClsCtacliWSFE& r, int n) {
            const QString t = Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno, vto)));
            servidor.Fijar(QStringLiteral("FECAESolicitar"), Xml(prefijada ? Prefijada(t) : t));
            return SolicitarCAEWSFEv1(r);
        };
    };
    auto consultar = [&](const QString& vto) {
        return [=, this](ClsCtacliWSFE& r, int n) {
            QString t = Consulta(QStringLiteral("1210")).replace(QStringLiteral("<FchVto>20261224</FchVto>"),
                                                                  QStringLiteral("<FchVto>") + vto + QStringLiteral("</FchVto>"));
            // The query must name the voucher of the case, or it would be refused as another's
            // before its due date mattered.
            t.replace(QStringLiteral("125</CbteDesde><CbteHasta>125"), QStringLiteral("%1</CbteDesde><CbteHasta>%1").arg(n));
            servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(t));
            return ConsultarComprobanteWSFEv1(n, r);
        };
    };
    auto version0 = [&](const QString& vto) {
        return [=, this](ClsCtacliWSFE& r, int n) {
            // The setting is global, so it is put back to "1" before returning; the cases of the
            // table would otherwise depend on their order.
            P().WSVersionXML = QStringLiteral("0");
            QString t = AutV0(QStringLiteral("A"), QStringLiteral("00"), QStringLiteral("00"))
                            .replace(QStringLiteral("<fecha_vto>20261224</fecha_vto>"),
                                     QStringLiteral("<fecha_vto>") + vto + QStringLiteral("</fecha_vto>"));
            t.replace(QStringLiteral("<cbt_desde>125</cbt_desde>"), QStringLiteral("<cbt_desde>%1</cbt_desde>").arg(n));
            t.replace(QStringLiteral("<cbt_hasta>125</cbt_hasta>"), QStringLiteral("<cbt_hasta>%1</cbt_hasta>").arg(n));
            servidor.Fijar(QStringLiteral("FEAutRequest"), Xml(t));
            const bool ok = SolicitarCAEWSFE(r);
            P().WSVersionXML = QStringLiteral("1");
            return ok;
        };
    };
    // The voucher is dated 20261214. The 13th is refused and the 14th accepted, so the limit is
    // exactly that day, and the year 1900 stands for a date that is valid but far too early.
    const std::vector<Caso> casos = {
        {"authorisation, 1900", solicitar(QStringLiteral("19000101"), false), false},
        {"authorisation, the day before", solicitar(QStringLiteral("20261213"), false), false},
        {"authorisation prefixed, 1900", solicitar(QStringLiteral("19000101"), true), false},
        {"authorisation, the voucher's day", solicitar(QStringLiteral("20261214"), false), true},
        {"query, 1900", consultar(QStringLiteral("19000101")), false},
        {"query, the voucher's day", consultar(QStringLiteral("20261214")), true},
        {"version 0, 1900", version0(QStringLiteral("19000101")), false},
        {"version 0, the voucher's day", version0(QStringLiteral("20261214")), true},
    };
    int n = 500;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        ++n;
        ClsCtacliWSFE r = Voucher(n);
        EXPECT_EQ(c.pedir(r, n), c.aprobada);
        if (c.aprobada) {
            // The approved cases are those due on the voucher's own day, so all of them leave the
            // same date in the record.
            EXPECT_EQ(r.VTOCAI, Dia(2026, 12, 14));
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        EXPECT_TRUE(r.Cai.isEmpty());
        EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
        ASSERT_EQ(ui().cajas.size(), 1u);
        // The box writes the voucher's date for the reader, 14/12/2026, while the date received is
        // quoted as it came.
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("es anterior a la fecha del comprobante (14/12/2026)")))
            << ui().cajas[0].texto.toStdString();
    }
    // the authorisations' rows keep the reason
    EXPECT_TRUE(base.Valor(QStringLiteral("SELECT DESCRIPCIONERROR FROM AFIPWSFE WHERE COMPROBANTE='0000300000501'"))
                    .toString()
                    .contains(QStringLiteral("(\"19000101\") es anterior a la fecha del comprobante")));
    // Five of the eight cases are refused, but four rows: authorisation 1900, the day before,
    // prefixed 1900, and version 0 1900. The refused query was called on its own and did not
    // create a row.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE WHERE RESULTADO='E'")).toInt(), 4);
}

// After a lost answer the query's refusal, not the transport's old text,
// is what the row keeps.
TEST_P(Wsfe, TheQuerysRefusalAfterALostAnswerIsWrittenToTheRow)
{
    const QString consulta = Consulta(QStringLiteral("1210"));
    const struct {
        const char* caso;
        QString respuesta;
        // Part of the reason that must replace the transport's message in the row.
        QString motivo;
    } casos[] = {
        {"no CAE", QString(consulta).replace(QStringLiteral("76509999999999"), QStringLiteral("NaN")),
         QStringLiteral("el CAE de la respuesta (\"NaN\") no tiene 14 dígitos")},
        {"due before the voucher",
         QString(consulta).replace(QStringLiteral("<FchVto>20261224</FchVto>"), QStringLiteral("<FchVto>19000101</FchVto>")),
         QStringLiteral("es anterior a la fecha del comprobante")},
        {"two CAE, prefixed",
         Prefijada(QString(consulta).replace(QStringLiteral("<CodAutorizacion>76509999999999</CodAutorizacion>"),
                                             QStringLiteral("<CodAutorizacion>76509999999999</CodAutorizacion>"
                                                            "<CodAutorizacion>76508888888888</CodAutorizacion>"))),
         QStringLiteral("la respuesta trae CAE distintos")},
    };
    int n = 600;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Makes the service forget the requests and answers of the case before, so the count of
        // one sending at the end of the loop is that of this case.
        servidor.Olvidar();
        ++n;
        servidor.Encolar(QStringLiteral("FECAESolicitar"), {Lenta(QString())});
        ClsCtacliWSFE r = Voucher(n);
        EXPECT_FALSE(SolicitarCAEWSFEv1(r));
        // The ID of the row with the lost answer, to see that the retry writes its reason there
        // and not in a new one.
        const QString id = Fila(QStringLiteral("ID"));
        EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR")), QString::number(TransporteHttp::ErrorTiempoAgotado));
        ui().cajas.clear();
        servidor.Fijar(QStringLiteral("FECompConsultar"),
                       Xml(QString(c.respuesta).replace(QStringLiteral("125</"), QStringLiteral("%1</").arg(n))));
        ClsCtacliWSFE otra = Voucher();
        // The retry has to be for the same voucher, or the program would not find the row and
        // would send a new request.
        otra.NROREAL = r.NROREAL;
        EXPECT_FALSE(SolicitarCAEWSFEv1(otra));
        EXPECT_TRUE(otra.Cai.isEmpty());
        // The error code goes from the timeout's to 0: the service did answer this time, and what
        // failed is the content. The result stays "E".
        EXPECT_EQ(Fila(QStringLiteral("ID||'|'||RESULTADO||'|'||CODIGOERROR")), id + QStringLiteral("|E|0"));
        const QString descripcion = Fila(QStringLiteral("DESCRIPCIONERROR"));
        EXPECT_TRUE(descripcion.startsWith(QStringLiteral("La AFIP aprobó sin una autorización válida: "))) << descripcion.toStdString();
        EXPECT_TRUE(descripcion.contains(c.motivo)) << descripcion.toStdString();
        // The answer kept is the query's, since the request itself never got one.
        EXPECT_TRUE(Fila(QStringLiteral("XMLDEVUELTO")).contains(QStringLiteral("FECompConsultarResponse")));
        EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Respuesta de la AFIP")});
        // never sent twice
        EXPECT_EQ(Cuenta("FECAESolicitar"), 1);
    }
}

// One day on one log: a call that returns false leaves in the record no
// CAE, due date or result of the registration of another voucher under its
// number, and a lost answer reads "E" in the record as in the row, never the
// rejection a record starts with.
TEST_P(Wsfe, AFalseCallLeavesNothingOfAnotherVouchersRegistrationInTheRecord)
{
    // Number 401 registered to a different receiver. The total, 1210, is the same as ours, so the
    // receiver is what gives the difference away.
    RespuestasAfip::Comprobante otro;
    otro.numero = 401;
    otro.docNro = QStringLiteral("20222222223");
    const QString deOtro = RespuestasAfip::Consulta(otro, QStringLiteral("1210"), QStringLiteral("A"), QStringLiteral("76509999999999"));
    // the authorisation's answer lost
    servidor.Encolar(QStringLiteral("FECAESolicitar"), {Lenta(QString())});
    ClsCtacliWSFE r = Voucher(401);
    EXPECT_FALSE(SolicitarCAEWSFEv1(r));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), QStringLiteral("E"));
    EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
    EXPECT_TRUE(r.Cai.isEmpty());
    // its retry finds the number registered to another receiver
    ui().cajas.clear();
    servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(deOtro));
    ClsCtacliWSFE otraVez = Voucher(401);
    // The record's due date before the call. Comparing with it afterwards shows that the 20261224
    // of the other registration was not copied, even for a record whose date is not zero at the
    // start.
    const double vencimiento = otraVez.VTOCAI;
    EXPECT_FALSE(SolicitarCAEWSFEv1(otraVez));
    EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Control de Datos de Reproceso")});
    EXPECT_TRUE(otraVez.Cai.isEmpty());
    EXPECT_EQ(otraVez.VTOCAI, vencimiento);
    EXPECT_EQ(otraVez.RESULTADO, QStringLiteral("E"));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), QStringLiteral("E"));
    EXPECT_EQ(Cuenta("FECAESolicitar"), 1);
    // the query on its own, and the registration check through it
    ClsCtacliWSFE consultada = Voucher(401);
    // The same registration reached by two more ways, the query itself and the registration check
    // that uses it: in each the record is left without a CAE and with "E".
    EXPECT_FALSE(ConsultarComprobanteWSFEv1(Fila(QStringLiteral("ID")).toInt(), consultada));
    EXPECT_TRUE(consultada.Cai.isEmpty());
    EXPECT_EQ(consultada.RESULTADO, QStringLiteral("E"));
    ClsCtacliWSFE revisada = Voucher(401);
    EXPECT_FALSE(ConsultarComprobanteAFIP(revisada));
    EXPECT_TRUE(revisada.Cai.isEmpty());
    EXPECT_EQ(revisada.RESULTADO, QStringLiteral("E"));
    // the query's own answer lost: no rejection either
    servidor.Encolar(QStringLiteral("FECompConsultar"), {Lenta(QString())});
    // A lost answer to the question leaves things as they were: it is not known whether the
    // voucher is registered, so it is not sent again and the count stays at one.
    ClsCtacliWSFE sinRespuesta = Voucher(401);
    EXPECT_FALSE(SolicitarCAEWSFEv1(sinRespuesta));
    EXPECT_EQ(sinRespuesta.RESULTADO, QStringLiteral("E"));
    EXPECT_TRUE(sinRespuesta.Cai.isEmpty());
    EXPECT_EQ(Cuenta("FECAESolicitar"), 1);
}

// Two different values of a leaf that decides, in the part of the answer
// that is read, are no approval; the same value twice is one value.
TEST_P(Wsfe, TwoValuesOfADecidingLeafAreNoApproval)
{
    const QString bueno = QStringLiteral("76502222222222"), otro = QStringLiteral("76503333333333");
    // In the header the result is followed by Reproceso. Using both as the text to replace keeps
    // the change out of the detail, which has a Resultado too.
    const QString cabeceraA = QStringLiteral("<Resultado>A</Resultado><Reproceso>");
    struct Caso {
        const char* nombre;
        std::function<QString(int n)> respuesta;
        bool aprobada;
    };
    auto dosEnCabecera = [&](const QString& segundo) {
        // The values are captured by copy because the function returned is stored in the table and
        // called later. The second result is written as given: " A " differs from "A" in blanks
        // alone and counts as the same value.
        return [=](int n) {
            return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno)))
                .replace(cabeceraA, QStringLiteral("<Resultado>A</Resultado><Resultado>") + segundo +
                                        QStringLiteral("</Resultado><Reproceso>"));
        };
    };
    // the voucher's approved detail with one more leaf after its authorisation
    auto conMas = [&](const QString& hoja, bool prefijada) {
        // The extra element goes after the authorisation, inside the detail of the voucher. The
        // prefix is put on the finished answer, so the added element gets it as well.
        return [=](int n) {
            const QString t = Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno) + hoja));
            return prefijada ? Prefijada(t) : t;
        };
    };
    // Each value that decides is doubled in turn: the result in header and detail, the CAE, the
    // due date, and the detail itself. The pairs with equal values are approved, which shows that
    // it is the contradiction that is refused and not the repetition.
    const std::vector<Caso> casos = {
        {"header A then R", dosEnCabecera(QStringLiteral("R")), false},
        {"header A then A", dosEnCabecera(QStringLiteral(" A ")), true},
        {"header A then R, prefixed", [&](int n) { return Prefijada(dosEnCabecera(QStringLiteral("R"))(n)); }, false},
        {"detail A then R",
         [&](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), QStringLiteral("<Resultado>R</Resultado>") + Cae(bueno))); },
         false},
        {"two CAE", conMas(QStringLiteral("<CAE>") + otro + QStringLiteral("</CAE>"), false), false},
        {"two CAE, prefixed", conMas(QStringLiteral("<CAE>") + otro + QStringLiteral("</CAE>"), true), false},
        {"the same CAE twice", conMas(QStringLiteral("<CAE>") + bueno + QStringLiteral("</CAE>"), false), true},
        {"two due dates", conMas(QStringLiteral("<CAEFchVto>20261230</CAEFchVto>"), false), false},
        {"two details of the voucher",
         [&](int n) { return Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno)) + Detalle(n, QStringLiteral("A"), Cae(otro))); },
         false},
    };
    int n = 700;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        ++n;
        servidor.Fijar(QStringLiteral("FECAESolicitar"), Xml(c.respuesta(n)));
        ClsCtacliWSFE r = Voucher(n);
        EXPECT_EQ(SolicitarCAEWSFEv1(r), c.aprobada);
        EXPECT_EQ(r.Cai, c.aprobada ? bueno : QString());
        // The first of two values would have been enough to approve in each refused case, so an
        // "A" here would mean that the reader stopped at the first.
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), c.aprobada ? QStringLiteral("A") : QStringLiteral("E"));
        if (c.aprobada) continue;
        EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Error al Solicitar el CAE")});
        EXPECT_FALSE(Fila(QStringLiteral("DESCRIPCIONERROR")).isEmpty());
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEResp") + Fila(QStringLiteral("ID")) + QStringLiteral(".xml")));
    }
}

// The query and version 0 alike; an error that decides (602: not
// registered, so sent again) decides nothing beside another error.
TEST_P(Wsfe, TwoValuesOfADecidingLeafAreNoApprovalInTheQueryAndVersionZero)
{
    const QString consulta = Consulta(QStringLiteral("1210"));
    // 602 comes first and 10000 after it. Seen alone, the first would send the voucher again;
    // together the answer is an error that says nothing about the registration.
    const QString dosErrores =
        Consulta602().replace(QStringLiteral("</Err></Errors>"),
                              QStringLiteral("</Err><Err><Code>10000</Code><Msg>Otro error</Msg></Err></Errors>"));
    const struct {
        const char* caso;
        QString respuesta;
    } consultas[] = {
        {"result A then R", QString(consulta).replace(QStringLiteral("<Resultado>A</Resultado>"),
                                                     QStringLiteral("<Resultado>A</Resultado><Resultado>R</Resultado>"))},
        {"two due dates, prefixed", Prefijada(QString(consulta).replace(QStringLiteral("<FchVto>20261224</FchVto>"),
                                                                        QStringLiteral("<FchVto>20261224</FchVto><FchVto>20261230</FchVto>")))},
        {"two results", QString(consulta).replace(QStringLiteral("</ResultGet>"),
                                                 QStringLiteral("</ResultGet><ResultGet><Resultado>R</Resultado></ResultGet>"))},
        {"602 and another error", dosErrores},
    };
    for (const auto& c : consultas) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(c.respuesta));
        ClsCtacliWSFE r = Voucher();
        // All these answers are about number 125, the voucher asked for, so the refusal is due to
        // the doubled value. No row is needed for the call.
        EXPECT_FALSE(ConsultarComprobanteWSFEv1(7, r));
        EXPECT_TRUE(r.Cai.isEmpty());
        EXPECT_FALSE(Titulos().isEmpty());
    }
    // a lost answer asked about with 602 beside another error is not sent again
    servidor.Encolar(QStringLiteral("FECAESolicitar"), {Lenta(QString())});
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFEv1(r));
    servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(dosErrores));
    ClsCtacliWSFE otra = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFEv1(otra));
    // Sending again on such an answer could register the voucher twice, so the count must stay at
    // the one request whose answer was lost.
    EXPECT_EQ(Cuenta("FECAESolicitar"), 1);

    P().WSVersionXML = QStringLiteral("0");
    const QString v0 = AutV0(QStringLiteral("A"), QStringLiteral("00"), QStringLiteral("00"));
    // For "prefixed" the replacement changes nothing; its answer is turned into the prefixed form
    // further down, and it is the case that must be approved.
    const struct {
        const char* caso;
        QString de, a;
        bool aprobada;
    } casos[] = {
        {"header A then R", QStringLiteral("<resultado>A</resultado><motivo>"),
         QStringLiteral("<resultado>A</resultado><resultado>R</resultado><motivo>"), false},
        {"two CAE", QStringLiteral("<cae>76501111111111</cae>"), QStringLiteral("<cae>76501111111111</cae><cae>76501111111112</cae>"),
         false},
        {"error code 0 then 1", QStringLiteral("<percode>0</percode>"), QStringLiteral("<percode>0</percode><percode>1</percode>"),
         false},
        {"prefixed", QStringLiteral("<soap:"), QStringLiteral("<soap:"), true},
    };
    int n = 800;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        // The change of the case is made first and the numbers after it, for the same reason as
        // before: the texts to replace are those of the original answer.
        QString t = QString(v0).replace(c.de, c.a).replace(QStringLiteral("<cbt_desde>125</cbt_desde>"),
                                                            QStringLiteral("<cbt_desde>%1</cbt_desde>").arg(n));
        t.replace(QStringLiteral("<cbt_hasta>125</cbt_hasta>"), QStringLiteral("<cbt_hasta>%1</cbt_hasta>").arg(n));
        // After the numbers have been put in, since the prefix would change the names of the
        // elements those replacements look for.
        if (c.aprobada) t = Prefijada(t);
        servidor.Fijar(QStringLiteral("FEAutRequest"), Xml(t));
        ClsCtacliWSFE v = Voucher(n);
        EXPECT_EQ(SolicitarCAEWSFE(v), c.aprobada);
        EXPECT_EQ(v.Cai.isEmpty(), !c.aprobada);
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), c.aprobada ? QStringLiteral("A") : QStringLiteral("E"));
        EXPECT_EQ(Titulos().size(), c.aprobada ? 0 : 1);
    }
}

// The last number of another point of sale or type numbers nothing of ours:
// refused with one box and error 91; the same point of sale and type
// written with zeros or prefixes is ours. The number is read whole, once.
TEST_P(Wsfe, TheLastNumberOfAnotherSeriesIsNoneOfOurs)
{
    // The elements that name the series and the one with the number are given separately, so a
    // case can spoil, repeat or leave out either.
    auto ultimo = [](const QString& cabecera, const QString& numero = QStringLiteral("<CbteNro>125</CbteNro>")) {
        return Sobre(V1, QStringLiteral("<FECompUltimoAutorizadoResponse xmlns=\"%1\"><FECompUltimoAutorizadoResult>") + cabecera +
                             numero + QStringLiteral("</FECompUltimoAutorizadoResult></FECompUltimoAutorizadoResponse>"));
    };
    const QString serie = QStringLiteral("<PtoVta>3</PtoVta><CbteTipo>1</CbteTipo>");
    const struct {
        const char* caso;
        QString respuesta;
        // Whether the answer is about point of sale 3 and type 1 and has one readable number. The
        // text of the box, error 91 unless given, matters for the refused cases alone.
        bool nuestra;
        QString caja = QStringLiteral("Error Nº: 91");
    } casos[] = {
        {"another point of sale", ultimo(QStringLiteral("<PtoVta>4</PtoVta><CbteTipo>1</CbteTipo>")), false},
        {"another type", ultimo(QStringLiteral("<PtoVta>3</PtoVta><CbteTipo>6</CbteTipo>")), false},
        {"two points of sale", ultimo(QStringLiteral("<PtoVta>3</PtoVta><PtoVta>4</PtoVta><CbteTipo>1</CbteTipo>")), false},
        {"zeros and blanks", ultimo(QStringLiteral("<PtoVta> 0003 </PtoVta><CbteTipo>001</CbteTipo>")), true},
        {"prefixed", Prefijada(ultimo(QStringLiteral("<PtoVta>3</PtoVta><CbteTipo>1</CbteTipo>"))), true},
        // the service always names the series: an answer without it names no series of ours
        {"left out and empty", ultimo(QStringLiteral("<CbteTipo></CbteTipo>")), false},
        {"no type", ultimo(QStringLiteral("<PtoVta>3</PtoVta>")), false},
        // a number missing or unreadable is no "none issued yet"
        {"no number", ultimo(serie, QString()), false, QStringLiteral("no trae el último número autorizado")},
        {"an empty number", ultimo(serie, QStringLiteral("<CbteNro></CbteNro>")), false, QStringLiteral("no trae el último número")},
        {"a number that is no number", ultimo(serie, QStringLiteral("<CbteNro>12a</CbteNro>")), false,
         QStringLiteral("(\"12a\") no es un número válido")},
        {"two numbers", ultimo(serie, QStringLiteral("<CbteNro>125</CbteNro><CbteNro>126</CbteNro>")), false,
         QStringLiteral("últimos números distintos")},
        {"the same number twice", ultimo(serie, QStringLiteral("<CbteNro>125</CbteNro><CbteNro>125</CbteNro>")), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor.Fijar(QStringLiteral("FECompUltimoAutorizado"), Xml(c.respuesta));
        QString respuesta, numero;
        EXPECT_EQ(UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), respuesta, numero, false), c.nuestra);
        // A refused answer leaves the number empty and not zero: zero would read as "none issued
        // yet" and the next voucher would be numbered 1.
        EXPECT_EQ(numero, c.nuestra ? QStringLiteral("00000125") : QString());
        if (c.nuestra) {
            // The call asks for no box on success, so here a box would mean an error.
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.contains(c.caja)) << ui().cajas[0].texto.toStdString();
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("la respuesta")));
    }
}

// The version-0 last number is read as every last number: a value that is
// no number, or two, numbers nothing.
TEST_P(Wsfe, TheVersionZeroLastNumberIsANumberOrNothing)
{
    P().WSVersionXML = QStringLiteral("0");
    const struct {
        const char* caso;
        // The whole element, so it can be left out or doubled. An empty leido means that nothing
        // may be read: " 0125 " gives 00000125, while "12a", "-1" and a number of 19 digits give
        // none, without keeping the digits that could be read.
        QString numero;
        QString leido;
    } casos[] = {
        {"a number with blanks and zeros", QStringLiteral("<cbte_nro> 0125 </cbte_nro>"), QStringLiteral("00000125")},
        {"letters after the digits", QStringLiteral("<cbte_nro>12a</cbte_nro>"), QString()},
        {"a negative number", QStringLiteral("<cbte_nro>-1</cbte_nro>"), QString()},
        {"more digits than a number has", QStringLiteral("<cbte_nro>1234567890123456789</cbte_nro>"), QString()},
        {"empty", QStringLiteral("<cbte_nro></cbte_nro>"), QString()},
        {"left out", QString(), QString()},
        {"two values", QStringLiteral("<cbte_nro>125</cbte_nro><cbte_nro>126</cbte_nro>"), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor.Fijar(QStringLiteral("FERecuperaLastCMPRequest"),
                       Xml(UltimoV0(QStringLiteral("<percode>0</percode>")).replace(QStringLiteral("<cbte_nro>77</cbte_nro>"), c.numero)));
        QString respuesta, ultimo;
        EXPECT_EQ(UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), respuesta, ultimo, false), !c.leido.isEmpty());
        EXPECT_EQ(ultimo, c.leido);
        // One box for each refusal, although the call asked for none on success.
        EXPECT_EQ(ui().cajas.size(), c.leido.isEmpty() ? 1u : 0u);
    }
}

// A refusal may name nothing of the voucher (the refusal of the whole
// request), never another one: another voucher's refusal, or a partial
// result whose other detail is approved, decides nothing of ours.
TEST_P(Wsfe, ARefusalOfAnotherVoucherDecidesNothingOfOurs)
{
    const QString v1 = Solicitud(QStringLiteral("R"), QStringLiteral("R"));
    const QString v0 = AutV0(QStringLiteral("R"), QStringLiteral("01"), QStringLiteral("01"));
    // Both expressions take the details from the first opening tag to the last closing one. The
    // first serves to remove them, which leaves a refusal that names no voucher; the second to
    // take one out and put it in another answer.
    static const QRegularExpression detalleV1(QStringLiteral("<FeDetResp>.*</FeDetResp>"));
    static const QRegularExpression detalleV0(QStringLiteral("<FEDetalleResponse>.*</FEDetalleResponse>"));
    // An approved detail of voucher 125. In the partial result it is put in ahead of ours after
    // our numbers have been replaced, so it keeps its 125, and a reader that took the first detail
    // would find an approval.
    const QString otroV0 = detalleV0.match(AutV0(QStringLiteral("A"), QStringLiteral("00"), QStringLiteral("00"))).captured(0);
    const struct {
        const char* caso;
        bool version0;
        QString respuesta;  // about voucher 125; ours is %1
        // Result and error code as the row holds them: "R|0" for a refusal that is ours, "E|91"
        // for an answer that is about something else.
        QString fila;
    } casos[] = {
        {"v1, another voucher's refusal", false, v1, QStringLiteral("E|91")},
        {"v1, our refusal", false, QString(v1).replace(QStringLiteral(">125<"), QStringLiteral(">%1<")), QStringLiteral("R|0")},
        {"v1, a refusal naming no voucher", false, QString(v1).remove(detalleV1), QStringLiteral("R|0")},
        {"v1, a refusal of another issuer", false,
         QString(v1).replace(QStringLiteral(">125<"), QStringLiteral(">%1<")).replace(QStringLiteral("20111111112"), QStringLiteral("20222222223")),
         QStringLiteral("E|91")},
        {"v0, another voucher's refusal", true, v0, QStringLiteral("E|91")},
        {"v0, our refusal", true, QString(v0).replace(QStringLiteral(">125<"), QStringLiteral(">%1<")), QStringLiteral("R|0")},
        // ours refused beside another voucher's approval: ours decides
        {"v0, a partial result", true,
         QString(v0)
             .replace(QStringLiteral(">125<"), QStringLiteral(">%1<"))
             .replace(QStringLiteral("<resultado>R</resultado><motivo>01</motivo><reproceso>"),
                      QStringLiteral("<resultado>P</resultado><motivo>01</motivo><reproceso>"))
             .replace(QStringLiteral("<FedResp>"), QStringLiteral("<FedResp>") + otroV0),
         QStringLiteral("R|0")},
    };
    int n = 1950;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        // Set in each round, since the table mixes both versions and the setting stays from one
        // round to the next.
        P().WSVersionXML = c.version0 ? QStringLiteral("0") : QStringLiteral("1");
        servidor.Fijar(c.version0 ? QStringLiteral("FEAutRequest") : QStringLiteral("FECAESolicitar"),
                       Xml(QString(c.respuesta).replace(QStringLiteral("%1"), QString::number(n))));
        ClsCtacliWSFE r = Voucher(n);
        EXPECT_FALSE(c.version0 ? SolicitarCAEWSFE(r) : SolicitarCAEWSFEv1(r));
        EXPECT_TRUE(r.Cai.isEmpty());
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), c.fila);
        // The record must show the same letter as the row: the first character of the expected
        // text.
        EXPECT_EQ(r.RESULTADO, c.fila.left(1));
        if (c.fila.startsWith(QLatin1Char('E'))) {
            // The refusal of another voucher has a motive, but it is not ours and must not be
            // shown as such.
            EXPECT_TRUE(r.MOTIVO.isEmpty());
            EXPECT_TRUE(Fila(QStringLiteral("DESCRIPCIONERROR")).contains(QStringLiteral("no corresponde a lo enviado")));
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
        }
    }
}

// An approval whose detail spans a range is no approval of the one voucher
// sent; version 0 compares the issuer, receiver and date as version 1 does.
TEST_P(Wsfe, AnApprovalOfARangeOrOfAnotherIssuerReceiverOrDateAuthorisesNothing)
{
    const QString bueno = QStringLiteral("76502222222222");
    const QString aprobada = AutV0(QStringLiteral("A"), QStringLiteral("00"), QStringLiteral("00"));
    const struct {
        const char* caso;
        bool v0;
        // In these texts %1 stands for the voucher's number and %2 for a number three higher. An
        // empty nombrado means that the answer is good and must be approved.
        QString de, a, nombrado;
    } casos[] = {
        {"v1, a range", false, QStringLiteral("</CbteDesde><CbteHasta>%1"), QStringLiteral("</CbteDesde><CbteHasta>%2"),
         QStringLiteral("último número del rango")},
        {"v1, range and single twice", false, QStringLiteral("</CbteHasta>"), QStringLiteral("</CbteHasta><CbteHasta>%2</CbteHasta>"),
         QStringLiteral("valores distintos de último número del rango")},
        {"v0, a range", true, QStringLiteral("<cbt_hasta>%1"), QStringLiteral("<cbt_hasta>%2"), QStringLiteral("último número del rango")},
        {"v0, another issuer", true, QStringLiteral("<cuit>20111111112"), QStringLiteral("<cuit>20222222223"),
         QStringLiteral("CUIT del emisor (enviado \"20111111112\", recibido \"20222222223\")")},
        {"v0, another receiver", true, QStringLiteral("<nro_doc>30712345671"), QStringLiteral("<nro_doc>30712345672"),
         QStringLiteral("documento del receptor (enviado \"30712345671\", recibido \"30712345672\")")},
        {"v0, another date", true, QStringLiteral("<fecha_cae>20261214</fecha_cae>"),
         QStringLiteral("<fecha_cae>20261214</fecha_cae>"), QString()},
        {"v0, same issuer, receiver and number written otherwise", true, QStringLiteral("<nro_doc>30712345671"),
         QStringLiteral("<nro_doc>030712345671"), QString()},
    };
    int n = 1836;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        P().WSVersionXML = c.v0 ? QStringLiteral("0") : QStringLiteral("1");
        // The version 0 answer is a pattern with %1 for the numbers, and gets the voucher's date
        // in fecha_cbte, which AutV0 does not write. The version 1 answer comes with its number
        // already in it.
        QString t = c.v0 ? QString(aprobada)
                               .replace(QStringLiteral("<cbt_desde>125</cbt_desde><cbt_hasta>125"),
                                        QStringLiteral("<cbt_desde>%1</cbt_desde><cbt_hasta>%1"))
                               .replace(QStringLiteral("<fecha_vto>"), QStringLiteral("<fecha_cbte>20261214</fecha_cbte><fecha_vto>"))
                         : Aprobacion(Detalle(n, QStringLiteral("A"), Cae(bueno)));
        // Puts the numbers into a text: for n = 1837, %1 becomes 1837 and %2 becomes 1840. The
        // text comes by value, so the entries of the table stay as they are.
        auto numeros = [n](QString x) {
            return x.replace(QStringLiteral("%1"), QString::number(n)).replace(QStringLiteral("%2"), QString::number(n + 3));
        };
        // The answer and both texts of the case are numbered first, so that the text to replace is
        // found. In the first case the range then runs from 1837 to 1840, and an approval of four
        // vouchers is none of ours.
        t = numeros(t).replace(numeros(c.de), numeros(c.a));
        if (c.v0) servidor.Fijar(QStringLiteral("FEAutRequest"), Xml(t));
        else servidor.Fijar(QStringLiteral("FECAESolicitar"), Xml(t));
        ClsCtacliWSFE r = Voucher(n);
        const bool aprueba = c.nombrado.isEmpty();
        EXPECT_EQ(c.v0 ? SolicitarCAEWSFE(r) : SolicitarCAEWSFEv1(r), aprueba);
        EXPECT_EQ(r.Cai.isEmpty(), !aprueba);
        if (aprueba) {
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), QStringLiteral("E|91"));
        EXPECT_TRUE(Fila(QStringLiteral("DESCRIPCIONERROR")).contains(c.nombrado)) << Fila(QStringLiteral("DESCRIPCIONERROR")).toStdString();
        EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Error al Solicitar el CAE")});
    }
    // the date of a version-0 detail
    ui().cajas.clear();
    P().WSVersionXML = QStringLiteral("0");
    ++n;
    // The date of the voucher's detail set one day before the date sent. The loop's version 0
    // cases carry the right one, so this is the check that the field is compared at all.
    servidor.Fijar(QStringLiteral("FEAutRequest"),
                   Xml(QString(aprobada)
                           .replace(QStringLiteral("<cbt_desde>125</cbt_desde><cbt_hasta>125"),
                                    QStringLiteral("<cbt_desde>%1</cbt_desde><cbt_hasta>%1").arg(n))
                           .replace(QStringLiteral("<fecha_vto>"), QStringLiteral("<fecha_cbte>20261213</fecha_cbte><fecha_vto>"))));
    ClsCtacliWSFE r = Voucher(n);
    EXPECT_FALSE(SolicitarCAEWSFE(r));
    EXPECT_TRUE(Fila(QStringLiteral("DESCRIPCIONERROR"))
                    .contains(QStringLiteral("fecha del comprobante (enviado \"20261214\", recibido \"20261213\")")));
}

// A query's answer that names the voucher twice with two values, or leaves
// out what it must name, decides nothing: one box with error 91, no CAE
// taken; the same voucher written with zeros or prefixes is the one asked.
TEST_P(Wsfe, AQueryNamingTwoVouchersOrNoneTakesNothingOver)
{
    // A query's answer is accepted only if it names number, range, type and point of sale, each
    // once and as asked. The cases with result "R" show that this comes before the result: the
    // refusal of another voucher is not told as a refusal of ours.
    const struct {
        const char* caso;
        QString respuesta;
        bool nuestra;
    } casos[] = {
        {"two numbers", Consulta(QStringLiteral("1210")).replace(QStringLiteral("<CbteDesde>125</CbteDesde>"),
                                                                 QStringLiteral("<CbteDesde>125</CbteDesde><CbteDesde>126</CbteDesde>")),
         false},
        {"a range", Consulta(QStringLiteral("1210")).replace(QStringLiteral("<CbteHasta>125"), QStringLiteral("<CbteHasta>128")), false},
        {"no point of sale", Consulta(QStringLiteral("1210")).remove(QStringLiteral("<PtoVta>3</PtoVta>")), false},
        // another voucher decides nothing of ours, whatever its result
        {"another number, refused", Consulta(QStringLiteral("1210"), QStringLiteral("R")).replace(QStringLiteral(">125<"), QStringLiteral(">126<")),
         false},
        {"another type, refused", Consulta(QStringLiteral("1210"), QStringLiteral("R")).replace(QStringLiteral("<CbteTipo>1<"), QStringLiteral("<CbteTipo>6<")),
         false},
        {"another point of sale, approved", Consulta(QStringLiteral("1210")).replace(QStringLiteral("<PtoVta>3<"), QStringLiteral("<PtoVta>4<")),
         false},
        {"zeros and prefixes", Prefijada(Consulta(QStringLiteral("1210")).replace(QStringLiteral("<PtoVta>3<"), QStringLiteral("<PtoVta>0003<"))),
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(c.respuesta));
        ClsCtacliWSFE r = Voucher();
        QString rechazo;
        // The third argument receives the reason of the refusal, which a caller can write to the
        // row. Row 7 is not one this test created.
        const bool ok = ConsultarComprobanteWSFEv1(7, r, &rechazo);
        if (c.nuestra) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(r.Cai, QStringLiteral("76509999999999"));
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(r.Cai.isEmpty());
        EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
        // The record must not say that the voucher is registered on the strength of an answer that
        // speaks of another.
        EXPECT_FALSE(r.RegistradoEnAFIP);
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
        EXPECT_TRUE(rechazo.startsWith(QStringLiteral("La respuesta de la AFIP no corresponde a lo consultado")));
    }
}

// "Not registered" (602) is the verdict of an answer that passed the gate
// with no result: one beside the error that is another voucher's, two, or
// an error in another operation's answer decide nothing (error 91), and one
// of ours beside it makes an error answer like any. Only a true absence
// lets the voucher go out again or asks to register it without a CAE.
TEST_P(Wsfe, NotRegisteredIsTheVerdictOfAnAnswerThatPassedTheGate)
{
    // What the answer amounts to: our voucher is truly absent, the answer cannot be taken as one
    // about our voucher, or it is ours but reports an error.
    enum Veredicto { NoRegistrado, Ajena, Error };
    const QString consulta = Consulta(QStringLiteral("1210"));
    // Cuts the result out of a good answer, tags included: 12 is the length of </ResultGet>, added
    // because indexOf gives the place where the closing tag begins.
    const qsizetype desde = consulta.indexOf(QStringLiteral("<ResultGet>")),
                    hasta = consulta.indexOf(QStringLiteral("</ResultGet>")) + 12;
    const QString nuestro = consulta.mid(desde, hasta - desde);
    const QString otro = QString(nuestro).replace(QStringLiteral(">125<"), QStringLiteral(">126<"));
    // Puts something before or after the Errors element of the 602 answer, since the order in
    // which the two come must not change the verdict.
    auto con = [](const QString& antes, const QString& despues = {}) {
        return Consulta602().replace(QStringLiteral("<Errors>"), antes + QStringLiteral("<Errors>"))
            .replace(QStringLiteral("</Errors>"), QStringLiteral("</Errors>") + despues);
    };
    const struct {
        const char* caso;
        QString respuesta;
        Veredicto veredicto;
        QString motivo;
    } casos[] = {
        {"alone", Consulta602(), NoRegistrado, {}},
        {"alone, prefixed", Prefijada(Consulta602()), NoRegistrado, {}},
        {"another voucher's result", con(otro), Ajena, QStringLiteral("no trae el comprobante enviado")},
        {"another voucher's result, prefixed", Prefijada(con(otro)), Ajena, QStringLiteral("no trae el comprobante enviado")},
        {"another voucher's result after the errors", con({}, otro), Ajena, QStringLiteral("no trae el comprobante enviado")},
        {"another type's result",
         con(QString(nuestro).replace(QStringLiteral("<CbteTipo>1<"), QStringLiteral("<CbteTipo>6<"))), Ajena,
         QStringLiteral("tipo de comprobante")},
        {"ours and another's", con(nuestro + otro), Ajena, QStringLiteral("valores distintos")},
        {"two of ours", con(nuestro + nuestro), Ajena, QStringLiteral("nombra más de una vez número del comprobante")},
        {"another operation's answer",
         Consulta602().replace(QStringLiteral("FECompConsultar"), QStringLiteral("FECompUltimoAutorizado")), Ajena,
         QStringLiteral("es de otra operación (FECompUltimoAutorizadoResponse)")},
        {"ours", con(nuestro), Error, QStringLiteral("devolvió el error 602")},
    };
    int n = 300;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++n;
        // Turns the 125 of our result into the number of the case and leaves the 126 of the other
        // one. The search ends at "</", before the name of the element, so it works for prefixed
        // answers too.
        const QString respuesta = QString(c.respuesta).replace(QStringLiteral("125</"), QStringLiteral("%1</").arg(n));
        servidor.Fijar(QStringLiteral("FECompConsultar"), Xml(respuesta));
        // An approval is ready in all the cases. If the program did send the voucher when it
        // should not, it would get a CAE and the test would see it.
        servidor.Fijar(QStringLiteral("FECAESolicitar"),
                       Xml(Aprobacion(Detalle(n, QStringLiteral("A"), Cae(QStringLiteral("76501234567890"))))));
        const bool ausente = c.veredicto == NoRegistrado;
        // the query
        ui().cajas.clear();
        ClsCtacliWSFE r = Voucher(n);
        // A mark to tell "left alone" from "cleared": a true absence does not touch the CAE the
        // record had, while the other verdicts empty it.
        r.Cai = QStringLiteral("VIEJO");
        QString rechazo;
        // For the query, true covers the voucher that is not registered: the question was
        // answered. What sets it apart is RegistradoEnAFIP, which stays false.
        EXPECT_EQ(ConsultarComprobanteWSFEv1(7, r, &rechazo), ausente);
        // True in the one case where the answer does bring our voucher's result beside the error:
        // it cannot then be said to be absent.
        EXPECT_EQ(r.RegistradoEnAFIP, c.veredicto == Error);
        if (ausente) {
            EXPECT_EQ(r.Cai, QStringLiteral("VIEJO"));
            EXPECT_TRUE(ui().cajas.empty());
        } else {
            EXPECT_TRUE(r.Cai.isEmpty());
            EXPECT_TRUE(rechazo.contains(c.motivo)) << rechazo.toStdString();
            EXPECT_FALSE(ui().cajas.empty());
        }
        if (c.veredicto == Ajena) {
            EXPECT_TRUE(rechazo.startsWith(QStringLiteral("La respuesta de la AFIP no corresponde a lo consultado: ")));
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
            EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
        }
        // sent before: only a true absence sends it again, under its row
        ui().cajas.clear();
        ClsCtacliWSFE e = Voucher(n);
        // A row with no answer in it, as if the program had stopped after sending, so the call
        // that follows has to ask first.
        ASSERT_GT(InsertarAFIPWSFE(e, QStringLiteral("S")), 0);
        // The count runs through all the cases, so the number before the call is kept and the
        // difference is checked: one more for a true absence, none for the rest.
        const int enviadas = Cuenta("FECAESolicitar");
        EXPECT_EQ(SolicitarCAEWSFEv1(e), ausente);
        EXPECT_EQ(Cuenta("FECAESolicitar"), enviadas + (ausente ? 1 : 0));
        EXPECT_EQ(e.Cai.isEmpty(), !ausente);
        if (!ausente) {
            EXPECT_EQ(Fila(QStringLiteral("RESULTADO")), QStringLiteral("E"));
            EXPECT_TRUE(Fila(QStringLiteral("DESCRIPCIONERROR")).contains(c.motivo));
        }
        // the registration check asks to register it without a CAE only when it is absent
        ui().cajas.clear();
        ui().respuestas = {Interfaz::vbNo};
        ClsCtacliWSFE g = Voucher(n);
        // False in all the cases, for different reasons: when the voucher is absent the user is
        // asked and says No, otherwise the check itself fails. The question in a box is what tells
        // them apart.
        EXPECT_FALSE(ConsultarComprobanteAFIP(g));
        bool pregunta = false;
        for (const auto& caja : ui().cajas) pregunta = pregunta || caja.texto.contains(QStringLiteral("NO está registrado en la AFIP."));
        EXPECT_EQ(pregunta, ausente);
        // the plain check tells the same, and hands the answer back
        ui().cajas.clear();
        ClsCtacliWSFE v = Voucher(n);
        ASSERT_TRUE(VerificarComprobanteAFIP(9, v));
        // Without the opening bracket, so that both <Code> and <ns1:Code> are found.
        EXPECT_TRUE(v.XMLRecibido.contains(QStringLiteral("Code>602</")));
        pregunta = false;
        bool ajena = false;
        for (const auto& caja : ui().cajas) {
            pregunta = pregunta || caja.texto.contains(QStringLiteral("NO está registrado en la AFIP."));
            // The reason and the error number have to stand in the same box, not spread over two.
            ajena = ajena || (caja.texto.contains(c.motivo) && caja.texto.contains(QStringLiteral("Error Nº: 91")));
        }
        EXPECT_EQ(pregunta, ausente);
        EXPECT_EQ(ajena, c.veredicto == Ajena);
        // With our own result beside the 602 the plain check shows no box of this title, nor any
        // other.
        EXPECT_EQ(Titulos(), ausente || c.veredicto == Ajena ? QStringList{QStringLiteral("Consultar Comprobante en la AFIP")}
                                                              : QStringList{});
    }
}

// Runs each TEST_P of the fixture once per engine, and so also checks that the SQL used by Fila
// works in both. The last argument names the runs after the engine; GoogleTest requires such names
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Motores, Wsfe, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });
