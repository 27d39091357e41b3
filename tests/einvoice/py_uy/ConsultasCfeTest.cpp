// The queries to either provider (360, CONSULTARCFE, 650, 820, CONSULTACAE)
// and the reprocess check that decides whether an earlier request is sent
// again, against the fake service.
#include "BaseCfe.h"
#include "TablaSenuelos.h"

#include "einvoice/AFIPWS.h"

#include "einvoice/py_uy/DGIWS.h"
#include "einvoice/py_uy/DGIWSDocumentos.h"
#include "einvoice/py_uy/DGIWSValores.h"

#include <functional>

using namespace DGIWS;
using PruebaCfe::Motor;
using PruebaCfe::Xml;

namespace {

using Valores = QMap<QString, QString>;

// Builds an answer from UCFE with just the four values the queries turn into boxes and results.
// The error and the answer code are separate arguments because the error outranks the code: with
// error 7 and code 00 the tests below expect 7 and mensajeError, and with error 0 they expect the
// code and mensaje. The uuid and mensaje lambdas further down count on this text holding empty
// Uuid and TipoMensaje elements.
QString Ucfe(const QString& error, const QString& codigo, const QString& mensaje = QString(),
             const QString& mensajeError = QString())
{
    return PruebaCfe::RespuestaUCFE({{QStringLiteral("ERROR"), error},
                                     {QStringLiteral("CODRTA"), codigo},
                                     {QStringLiteral("MENSAJERTA"), mensaje},
                                     {QStringLiteral("MENSAJEERROR"), mensajeError}});
}

// The CFE of the e-Factura fixture as a provider keeps it.
Valores DatosFactura() { return PruebaCfe::DatosFactura(QStringLiteral("90260000001")); }

// Builds an answer from GFE about document T01-7. The estado argument is markup, not a number:
// "<ESTADO>7</ESTADO>" puts a state in, and an empty string leaves the element out, which is how a
// voucher GFE does not hold is played. Inside the fixture the member Gfe() hides this function, so
// the tests have to call it as ::Gfe.
QString Gfe(const QString& operacion, const QString& resultado, const QString& estado, const QString& cfe = QString(),
            const QString& descripcion = QString())
{
    return PruebaCfe::RespuestaGFE(operacion, {{QStringLiteral("RESULTADO"), resultado},
                                               {QStringLiteral("DESCRIPCION"), descripcion},
                                               {QStringLiteral("DOCUMENTO"), QStringLiteral("T01-7")},
                                               {QStringLiteral("ESTADO"), estado},
                                               {QStringLiteral("CFE"), cfe},
                                               {QStringLiteral("HASH"), QStringLiteral("AbC123xyz")}});
}

// The values of a voucher under the document code T01-7, as the issuer
// computes them (r gets its CFE type).
ValoresCFE ValoresT01(ClsCtacliWSFE& r)
{
    ValoresCFE v;
    // The type comes first because the next steps depend on it: NodoCFE picks the node from
    // v.tipo, and CalcularValores receives both r and v with the type already in place.
    TipoCFE(r.CODIGO, r.LETRA, r.FISCAL, v.clase, v.tipo);
    // Overwrites whatever CodigoAFIP the caller had set with the type derived from CODIGO, LETRA
    // and FISCAL.
    r.CodigoAFIP = v.tipo;
    v.nodo = NodoCFE(v.tipo);
    v.codigoDocumento = QStringLiteral("T01-7");
    TotalesCFE totales;
    CalcularValores(r, QString(), QString(), v, totales);
    return v;
}

// The GRABAR request of a voucher under T01-7, as the issuer builds and logs it.
QString PedidoGFE(ClsCtacliWSFE r)
{
    // r is a copy, so the type ValoresT01 writes into it reaches ArmarMensajeGFE but not the
    // caller's voucher.
    const ValoresCFE v = ValoresT01(r);
    return ArmarMensajeGFE(r, v);
}

// The sign-and-send request of a voucher under T01-7, as the issuer builds and logs it.
QString PedidoUCFE(ClsCtacliWSFE r)
{
    // Works on a copy of the voucher as PedidoGFE does. The two differ in the envelope, so a row's
    // earlier request has to be built with the function of the provider under test.
    const ValoresCFE v = ValoresT01(r);
    return ArmarMensajeUCFE(r, v, CabeceraSeguridad());
}

} // namespace

// Fixture of the query tests, run once per storage engine. The tests steer the code through two
// things: the provider name in Types::ParametrosEmpresa, a global read at each query, and the
// answer set in servidor. They then judge the return value, the boxes gathered in ui().cajas and
// the requests the fake service kept.
class ConsultasCfe : public PruebaCfe::Base {
protected:
    // Switches the queries that follow to GFE. A test that does not call it or set WSProveedor
    // relies on the base leaving a provider other than GFE.
    void Gfe() { Types::ParametrosEmpresa.WSProveedor = QStringLiteral("GFE"); }
    // Gives an empty string when nothing was sent, as last() must not be called on an empty list.
    // An EXPECT_FALSE on contains() would pass on that empty string, so such a check needs a
    // positive one on the same request beside it.
    QString UltimoPedido() { return servidor->Pedidos().isEmpty() ? QString() : servidor->Pedidos().last().Texto(); }
    // The e-Factura whose retry query finds the CFE given, in state 7.
    ClsCtacliWSFE Reintento(const Valores& cfe)
    {
        // The answer is set under "*" instead of an operation name, and it stays in place after
        // the return. The caller can therefore run the check right away, and a later call replaces
        // the answer.
        servidor->Fijar(QStringLiteral("*"), Xml(::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"),
                                                       QStringLiteral("<ESTADO>7</ESTADO>"), PruebaCfe::CfeGFE(cfe))));
        ClsCtacliWSFE r = Factura();
        // The check takes the voucher as its row holds it, so the type is set by hand here;
        // PedidoGFE below derives its own on a copy.
        r.CodigoAFIP = QStringLiteral("111");
        // the row's request was this voucher's
        r.XMLEnviado = PedidoGFE(Factura());
        return r;
    }
};

// Asks UCFE for the voucher with id 7 and compares the whole box, the request's markup and its
// SOAP action. No provider is chosen, so the base's default has to lead to UCFE.
TEST_P(ConsultasCfe, UcfeQueryOfAVoucher)
{
    struct Caso {
        QString respuesta;
        // The box's text after the "Respuesta de UCFE" heading, in UTF-8 because of its accents.
        const char* caja;
    };
    // The three rows cover the sources of the text. Code 11 comes with no message and gets a
    // wording of the query's own; code 01 is read as a number and shown as 1 with the provider's
    // message; error 7 replaces code 00, and its text comes from MENSAJEERROR.
    const std::vector<Caso> casos = {
        {Ucfe(QStringLiteral("0"), QStringLiteral("11")),
         "Código de Respuesta = 11\r\nMensaje = Aceptado por UCFE, pero aún falta la confirmación definitiva de la DGI"},
        {Ucfe(QStringLiteral("0"), QStringLiteral("01"), QStringLiteral("CFE rechazado")), "Código de Respuesta = 1\r\nMensaje = CFE rechazado"},
        {Ucfe(QStringLiteral("7"), QStringLiteral("00"), QString(), QStringLiteral("Uuid desconocido")),
         "Código de Respuesta = 7\r\nMensaje = Uuid desconocido"},
    };
    for (const Caso& c : casos) {
        servidor->Fijar(QStringLiteral("Invoke"), Xml(c.respuesta));
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        // The result is true even for the row with error 7: it says that the answer was read and
        // shown, not that the voucher was accepted.
        ASSERT_TRUE(ConsultarCFE(7, r));
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Comprobante"));
        EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Respuesta de UCFE\r\n\r\n") + QString::fromUtf8(c.caja));
        // The three elements are compared as one run of text, so their order, line ends and
        // indentation count too. The id 7 passed above appears as T01-7, the terminal's code in
        // front.
        EXPECT_TRUE(r.XMLEnviado.contains(QStringLiteral("<web:TipoCfe>111</web:TipoCfe>\r\n                   "
                                                         "<web:TipoMensaje>360</web:TipoMensaje>\r\n                   "
                                                         "<web:Uuid>T01-7</web:Uuid>")));
        EXPECT_FALSE(r.XMLRecibido.isEmpty());
    }
    EXPECT_EQ(servidor->Pedidos().last().Cabecera("SOAPAction"), QByteArray("http://www.uruware.com/ucfe/inbox/webservice/ICfeService/Invoke"));
}

// The same query through GFE, where success takes two values: RESULTADO says whether the query
// worked and ESTADO what became of the voucher. The three answers cover a state, no state and a
// failed query.
TEST_P(ConsultasCfe, GfeQueryOfAVoucher)
{
    Gfe();
    servidor->Fijar(QStringLiteral("CONSULTARCFE"), Xml(::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"),
                                                              QStringLiteral("<ESTADO>7</ESTADO>"))));
    ClsCtacliWSFE r = Factura();
    ASSERT_TRUE(ConsultarCFE(7, r));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Respuesta de GFE\r\n\r\nCódigo de Respuesta = 7\r\nMensaje = Aceptado por la DGI"));
    // the consultation document travels escaped
    const QString p = UltimoPedido();
    // In the request the inner document is text within the SOAP body, so its tags have to appear
    // as entities. A raw tag, as the check on Xmlparametros looks for, would make it part of the
    // envelope.
    EXPECT_TRUE(p.contains(QStringLiteral("&lt;DocCodERPInicial&gt;T01-7&lt;/DocCodERPInicial&gt;")));
    EXPECT_TRUE(p.contains(QStringLiteral("               &lt;Xmlentrada&gt;\r\n")));
    EXPECT_FALSE(p.contains(QStringLiteral("<Xmlparametros")));
    EXPECT_EQ(servidor->Pedidos().last().Cabecera("SOAPAction"), QByteArray("CONSULTARCFE"));

    // RESULTADO 1 without an ESTADO means the query worked but found no voucher. The box then
    // shows the 1 of RESULTADO as its code, which is not state 1.
    servidor->Fijar(QStringLiteral("CONSULTARCFE"), Xml(::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QString())));
    ASSERT_TRUE(ConsultarCFE(7, r));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Respuesta de GFE\r\n\r\nCódigo de Respuesta = 1\r\nMensaje = El comprobante no existe en GFE"));
    // With a RESULTADO other than 1 the box shows that number and GFE's DESCRIPCION, and the call
    // still returns true.
    servidor->Fijar(QStringLiteral("CONSULTARCFE"), Xml(::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("4"), QString(), QString(),
                                                              QStringLiteral("Empresa inexistente"))));
    ASSERT_TRUE(ConsultarCFE(7, r));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("Código de Respuesta = 4\r\nMensaje = Empresa inexistente")));
}

// ConsultarCFEDGI hands state and text back to its caller instead of showing them. A box appears
// just when the provider reports an error, and then the result is false and estado holds the
// error's number.
TEST_P(ConsultasCfe, StateForTheCaller)
{
    struct Caso {
        const char* que;
        bool gfe;
        QString respuesta;
        bool resultado;
        int estado;
        const char* texto;
        size_t cajas;
    };
    // The value -1 with a true result has two meanings that only the text tells apart: GFE does
    // not hold the voucher, or UCFE answered 1, rejected by the DGI. UCFE's 0 stays 0, so zero is
    // a real state here and not "nothing known".
    const std::vector<Caso> casos = {
        {"gfe 7", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<Estado>7</Estado>")), true, 7,
         "Aceptado por la DGI", 0},
        {"gfe sin estado", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QString()), true, -1,
         "El comprobante no existe en GFE", 0},
        {"gfe error", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("3"), QString(), QString(), QStringLiteral("Sin acceso")),
         false, 3, "Sin acceso", 1},
        {"ucfe 1", false, Ucfe(QStringLiteral("0"), QStringLiteral("1")), true, -1, "Rechazado por la DGI", 0},
        {"ucfe 0", false, Ucfe(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Ok")), true, 0, "Ok", 0},
        {"ucfe error", false, Ucfe(QStringLiteral("5"), QStringLiteral("0"), QString(), QStringLiteral("Terminal bloqueada")), false,
         5, "Terminal bloqueada", 1},
    };
    for (const Caso& c : casos) {
        ui().cajas.clear();
        Types::ParametrosEmpresa.WSProveedor = c.gfe ? QStringLiteral("GFE") : QStringLiteral("Uruware");
        servidor->Fijar(QStringLiteral("*"), Xml(c.respuesta));
        // No row expects 99, so a call that left estado unwritten would fail the comparison below.
        qint16 estado = 99;
        QString texto;
        EXPECT_EQ(ConsultarCFEDGI(7, QStringLiteral("111"), estado, texto), c.resultado) << c.que;
        EXPECT_EQ(estado, c.estado) << c.que;
        EXPECT_EQ(texto, QString::fromUtf8(c.texto)) << c.que;
        // This has to stop the test on a mismatch, because the next step reads the last box.
        ASSERT_EQ(ui().cajas.size(), c.cajas) << c.que;
        if (c.cajas) {
            EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Comprobante en la DGI")) << c.que;
        }
    }
}

// Covers the queries that are not about one voucher. The last argument of ConsultarProximoNumero
// and EcoUCFE decides whether the provider's reply is shown in a box; the reply itself comes back
// in respuesta.
TEST_P(ConsultasCfe, NextNumberEchoAndCaeQuery)
{
    servidor->Fijar(QStringLiteral("Invoke"), Xml(Ucfe(QStringLiteral("0"), QStringLiteral("0"))));
    QString respuesta;
    EXPECT_TRUE(ConsultarProximoNumero(QStringLiteral("111"), respuesta, true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Respuesta de UCFE\r\n\r\nEjecutando y respondiendo"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Próximo Número de Comprobante"));
    EXPECT_TRUE(UltimoPedido().contains(QStringLiteral("<web:TipoCfe>111</web:TipoCfe>")));
    EXPECT_TRUE(UltimoPedido().contains(QStringLiteral("<web:TipoMensaje>650</web:TipoMensaje>")));
    // The next number is asked for a CFE type, so the request names the type but no document code.
    EXPECT_FALSE(UltimoPedido().contains(QStringLiteral("web:Uuid")));
    EXPECT_FALSE(respuesta.isEmpty());
    // Error 0 with code 3 is an answer that was read, so the result stays true with or without a
    // box. The box calls the 3 "Código de Error", where the voucher query says "Código de
    // Respuesta".
    servidor->Fijar(QStringLiteral("Invoke"), Xml(Ucfe(QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("Sin rango"))));
    ui().cajas.clear();
    EXPECT_TRUE(ConsultarProximoNumero(QStringLiteral("111"), respuesta, false));
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_TRUE(ConsultarProximoNumero(QStringLiteral("111"), respuesta, true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Respuesta de UCFE\r\n\r\nCódigo de Error = 3\r\nMensaje = Sin rango"));

    servidor->Fijar(QStringLiteral("Invoke"), Xml(Ucfe(QStringLiteral("0"), QStringLiteral("0"))));
    ui().cajas.clear();
    EXPECT_TRUE(EcoUCFE(respuesta, false));
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_TRUE(UltimoPedido().contains(QStringLiteral("<web:TipoMensaje>820</web:TipoMensaje>")));
    // The echo concerns no voucher type, so the element must be absent, not empty.
    EXPECT_FALSE(UltimoPedido().contains(QStringLiteral("web:TipoCfe")));
    // Here the error itself is 5 and the echo returns false, unlike the next-number query above,
    // whose code 3 came with error 0.
    servidor->Fijar(QStringLiteral("Invoke"), Xml(Ucfe(QStringLiteral("5"), QStringLiteral("0"), QString(), QStringLiteral("Servicio detenido"))));
    EXPECT_FALSE(EcoUCFE(respuesta, true));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("WS ECO"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Respuesta de UCFE\r\n\r\nCódigo de Error = 5\r\nMensaje = Servicio detenido"));

    // an answer without the nodes read: the run-time box
    servidor->Fijar(QStringLiteral("Invoke"), Xml(QStringLiteral("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                                                 "<s:Body><Otra/></s:Body></s:Envelope>")));
    // The box appears although the last argument is false: that argument silences the provider's
    // replies, not a failure to read them.
    EXPECT_FALSE(EcoUCFE(respuesta, false));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error WS ECO"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Descripción: ")));

    // the CAE query posts its fixed document whatever the provider
    servidor->Fijar(QStringLiteral("CONSULTACAE"), Xml(::Gfe(QStringLiteral("CONSULTACAE"), QStringLiteral("1"), QString())));
    // The type 124 checked below belongs to the fixed document; the 111 passed to the earlier
    // queries plays no part in it.
    ConsultarCAEGFE();
    EXPECT_EQ(servidor->Pedidos().last().operacion, QStringLiteral("CONSULTACAE"));
    EXPECT_TRUE(UltimoPedido().contains(QStringLiteral("&lt;TipoCFE&gt;124&lt;/TipoCFE&gt;")));
}

// ConsultarCFEReproceso answers whether a voucher sent before may be sent again. For GFE, 1 means
// build and send again, a state such as 7 means the voucher stands, and -1 means stop. For UCFE
// the result is the answer code as a number, or -1. A first table varies the answer, a second one
// the request the row had kept.
TEST_P(ConsultasCfe, ReprocessCheckOutcomes)
{
    const QString cfe = PruebaCfe::CfeGFE(DatosFactura());
    struct Caso {
        const char* que;
        bool gfe;
        QString respuesta;
        int resultado;
        int estadoOut;   // 0: untouched
        size_t cajas;
        bool propio = false; // the row's request was this voucher's
    };
    // Compare the two "gfe 7" rows: held and accepted, the voucher is taken as done only when the
    // row's request was its own. For another's the result is -1, yet estado still tells 7. UCFE's
    // 11 and 0 need the voucher's own request in the same way, while the rejections 1 and 5 are
    // returned without it.
    const std::vector<Caso> casos = {
        {"gfe 8", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>8</ESTADO>"), cfe), 1, 0, 0},
        // held, neither found nor refused, and the row's request shows no
        // CFE of GFE's form: nothing is sent under its code
        {"gfe 11", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>11</ESTADO>"), cfe), -1, 0, 1},
        {"gfe 7", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"), cfe), 7, 7, 0,
         true},
        // held for another voucher's request: its values are told
        {"gfe 7, another's", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"), cfe),
         -1, 7, 0},
        {"gfe sin estado", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QString()), 1, 0, 0},
        // another CFE's answer decides nothing, least of all a re-send
        {"gfe sin estado, otro CFE", true,
         ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QString()).replace(QStringLiteral("T01-7"), QStringLiteral("T01-8")), -1,
         0, 1},
        {"gfe 8, otro CFE", true,
         ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>8</ESTADO>"), cfe)
             .replace(QStringLiteral("T01-7"), QStringLiteral("T01-8")),
         -1, 0, 1},
        {"gfe error", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("2"), QString(), QString(), QStringLiteral("No")), -1,
         0, 1},
        {"ucfe 11", false, Ucfe(QStringLiteral("0"), QStringLiteral("11")), 11, 0, 0, true},
        {"ucfe 0", false, Ucfe(QStringLiteral("0"), QStringLiteral("00")), 0, 0, 0, true},
        // another voucher's request whose compared values all agree
        {"ucfe 0, another's", false, Ucfe(QStringLiteral("0"), QStringLiteral("00")), -1, 0, 0},
        {"ucfe 1", false, Ucfe(QStringLiteral("0"), QStringLiteral("01")), 1, 0, 0},
        {"ucfe 5", false, Ucfe(QStringLiteral("0"), QStringLiteral("05")), 5, 0, 0},
        {"ucfe error", false, Ucfe(QStringLiteral("3"), QStringLiteral("00"), QString(), QStringLiteral("Sin datos")), -1, 0, 1},
        {"vacia", false, PruebaCfe::Grabacion(QStringLiteral("ucfe_fault.xml")), -1, 0, 1},
    };
    for (const Caso& c : casos) {
        ui().cajas.clear();
        Types::ParametrosEmpresa.WSProveedor = c.gfe ? QStringLiteral("GFE") : QStringLiteral("Uruware");
        // The comparison goes through std::string because two const char pointers would compare
        // addresses, not text. The recorded fault is served with status 500, the other answers
        // with 200.
        servidor->Fijar(QStringLiteral("*"), Xml(c.respuesta, c.que == std::string("vacia") ? 500 : 200));
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        // the request sent earlier, with its CFE: the voucher's own, or one
        // whose values all agree with it
        r.XMLEnviado = c.propio ? (c.gfe ? PedidoGFE(Factura()) : PedidoUCFE(Factura()))
                                : QStringLiteral("<web:CfeXmlOTexto><![CDATA[") + cfe + QStringLiteral("]]></web:CfeXmlOTexto>");
        QString respuesta;
        qint16 estado = 0;
        EXPECT_EQ(ConsultarCFEReproceso(7, r, respuesta, estado), c.resultado) << c.que;
        EXPECT_EQ(estado, c.estadoOut) << c.que;
        // The reply is handed back exactly when a state is: both are filled, or both are left as
        // they were.
        EXPECT_EQ(respuesta.isEmpty(), c.estadoOut == 0) << c.que;
        EXPECT_EQ(ui().cajas.size(), c.cajas) << c.que;
    }
    // GFE holding, neither found nor refused, the CFE the row's GRABAR
    // carried: 1 (built and sent again) only when that CFE is this voucher's
    ClsCtacliWSFE otra = Factura();
    // This voucher differs from the one in the answer in recipient and total: 200 of base plus 44
    // of tax, 22 %, gives 244 against 122. The line's price and amount follow the base so that the
    // request is consistent. Dates and line count stay equal, so two differences are told, which
    // with the state's box makes the 3 expected below.
    otra.CUIT = QStringLiteral("219999830027");
    otra.IVABaseImp.Fijar(0, 200);
    otra.IVAImporte.Fijar(0, 44);
    otra.ITPRECIO.Fijar(0, 200);
    otra.ITIMPORTE.Fijar(0, 200);
    otra.TOTALML = 244;
    struct Guardado {
        const char* que;
        const char* estado;
        QString pedido;
        int resultado;
        size_t cajas;   // a difference each, and the state's
    };
    // States 11, 1, 18 and an empty one all count as held but undecided. With the voucher's own
    // request each gives 1; with another's, or with no request at all, -1. The last row has
    // nothing to compare, so the state's box is its only one.
    const std::vector<Guardado> guardados = {
        {"gfe 11, its own", "11", PedidoGFE(Factura()), 1, 0},
        {"gfe 1, its own", "1", PedidoGFE(Factura()), 1, 0},
        {"gfe 18, its own", "18", PedidoGFE(Factura()), 1, 0},
        {"gfe vacio, its own", "", PedidoGFE(Factura()), 1, 0},
        {"gfe 11, another's", "11", PedidoGFE(otra), -1, 3},
        {"gfe 1, another's", "1", PedidoGFE(otra), -1, 3},
        {"gfe 11, none", "11", QString(), -1, 1},
    };
    Types::ParametrosEmpresa.WSProveedor = QStringLiteral("GFE");
    for (const Guardado& c : guardados) {
        ui().cajas.clear();
        // An empty estado leaves an empty ESTADO element here, while "gfe sin estado" in the table
        // above has no element. The first is a voucher held without a state, the second one not
        // found.
        servidor->Fijar(QStringLiteral("*"), Xml(::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"),
                                                       QStringLiteral("<ESTADO>") + QLatin1String(c.estado) +
                                                           QStringLiteral("</ESTADO>"),
                                                       cfe)));
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        r.XMLEnviado = c.pedido;
        QString respuesta;
        qint16 estado = 0;
        EXPECT_EQ(ConsultarCFEReproceso(7, r, respuesta, estado), c.resultado) << c.que;
        // No state is told for any of these rows, not even where the result is 1, so a caller
        // cannot read an undecided state as a final one.
        EXPECT_EQ(estado, 0) << c.que;
        EXPECT_TRUE(respuesta.isEmpty()) << c.que;
        EXPECT_EQ(ui().cajas.size(), c.cajas) << c.que;
    }
    // the check's own GFE form: one blank more on the body lines
    EXPECT_TRUE(servidor->Pedidos().first().Texto().contains(QStringLiteral("\r\n    <soapenv:Body>\r\n        <gfe:WSExterno.CONSULTARCFE>")));
    // The 7 in the file's name is the id passed to the check, which leaves its file in the test's
    // folder.
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEResp7.xml")));
}

// The check tells a CFE the provider or the DGI rejected (UCFE: answer
// codes 1, 5, 30 and 31; GFE: states 2, 4, 8 and 15), with the code and
// message its row keeps; a CFE held, one not found, a code that says
// nothing of the CFE, or a failed check is no rejection.
TEST_P(ConsultasCfe, ReprocessCheckTellsARejectedCfe)
{
    const QString cfe = PruebaCfe::CfeGFE(DatosFactura());
    // Takes the whole ESTADO element, so that an empty string gives an answer without one.
    auto gfe = [&](const char* estado) {
        return ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QString::fromLatin1(estado), cfe);
    };
    struct Caso {
        const char* que;
        bool gfe;
        QString respuesta;
        const char* codigo;   // null: no rejection
        const char* mensaje;
    };
    // The code is kept with two digits, so state 8 becomes "08". The message is the provider's own
    // when there is one: "ucfe 5" keeps its text, and "ucfe 1 sin mensaje" falls back on a
    // standard wording. In "ucfe error" the code is 05, a rejection by itself, but error 3 means
    // the query failed and the code is not used.
    const std::vector<Caso> casos = {
        {"gfe 8", true, gfe("<ESTADO>8</ESTADO>"), "08", "Rechazado por la DGI"},
        {"gfe 2", true, gfe("<ESTADO>2</ESTADO>"), "02", "Registrado en la bandeja \u2013 Error"},
        {"gfe 4", true, gfe("<ESTADO>4</ESTADO>"), "04", "Firmado \u2013 Error"},
        {"gfe 15", true, gfe("<ESTADO>15</ESTADO>"), "15", "Anulado Interno, uso interno de GFE"},
        {"gfe 1", true, gfe("<ESTADO>1</ESTADO>"), nullptr, nullptr},
        {"gfe 11", true, gfe("<ESTADO>11</ESTADO>"), nullptr, nullptr},
        {"gfe 7", true, gfe("<ESTADO>7</ESTADO>"), nullptr, nullptr},
        {"gfe sin estado", true, gfe(""), nullptr, nullptr},
        {"gfe error", true, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("2"), QString(), QString(), QStringLiteral("No")),
         nullptr, nullptr},
        {"ucfe 5", false, Ucfe(QStringLiteral("0"), QStringLiteral("05"), QStringLiteral("CFE rechazado: RUT")), "05",
         "CFE rechazado: RUT"},
        {"ucfe 1 sin mensaje", false, Ucfe(QStringLiteral("0"), QStringLiteral("01")), "01", "Rechazado por la DGI"},
        {"ucfe 31", false, Ucfe(QStringLiteral("0"), QStringLiteral("31"), QStringLiteral("Formato")), "31", "Formato"},
        {"ucfe 96", false, Ucfe(QStringLiteral("0"), QStringLiteral("96"), QStringLiteral("Error interno")), nullptr, nullptr},
        {"ucfe 0", false, Ucfe(QStringLiteral("0"), QStringLiteral("00")), nullptr, nullptr},
        {"ucfe 11", false, Ucfe(QStringLiteral("0"), QStringLiteral("11")), nullptr, nullptr},
        {"ucfe error", false, Ucfe(QStringLiteral("3"), QStringLiteral("05"), QString(), QStringLiteral("Sin datos")), nullptr,
         nullptr},
        // another CFE's rejection is none of this one's
        {"ucfe 5, otro CFE", false,
         Ucfe(QStringLiteral("0"), QStringLiteral("05"), QStringLiteral("Rechazado"))
             .replace(QStringLiteral("</a:Resp>"), QStringLiteral("<Uuid>T01-8</Uuid></a:Resp>")),
         nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        ui().cajas.clear();
        Types::ParametrosEmpresa.WSProveedor = c.gfe ? QStringLiteral("GFE") : QStringLiteral("Uruware");
        servidor->Fijar(QStringLiteral("*"), Xml(c.respuesta));
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        // None of the rows carries the voucher's own request, so these rejections are told without
        // that proof.
        r.XMLEnviado = QStringLiteral("<web:CfeXmlOTexto><![CDATA[") + cfe + QStringLiteral("]]></web:CfeXmlOTexto>");
        QString respuesta;
        qint16 estado = 0;
        DocumentoXml::Documento d;
        // Declared inside the loop so that a rejection told for one row cannot be taken for the
        // next one's.
        RechazoCFE rechazo;
        // The result is left unused here, as the outcomes test covers it; this longer call also
        // hands back the parsed answer and the rejection.
        ConsultarCFEReproceso(7, r, respuesta, estado, d, &rechazo);
        EXPECT_EQ(rechazo.hay, c.codigo != nullptr) << c.que;
        // The rest applies to rejections alone. Other rows may well show a box, as a failed query
        // does, so their boxes are not checked.
        if (!c.codigo) continue;
        EXPECT_EQ(rechazo.codigo, QLatin1String(c.codigo)) << c.que;
        EXPECT_EQ(rechazo.mensaje, QString::fromUtf8(c.mensaje)) << c.que;
        EXPECT_FALSE(rechazo.respuesta.isEmpty()) << c.que;
        EXPECT_TRUE(ui().cajas.empty()) << c.que;
    }
}

// Every query's answer passes the gate before anything of it is read: one
// about another request (its document code, message, terminal), whatever
// its code, is the run-time error 91, never a state, an error code or an
// echo of ours.
TEST_P(ConsultasCfe, AnAnswerAboutAnotherRequestDecidesNothing)
{
    // The text is taken by value because replace() changes the string it is called on. If the
    // answer had no empty Uuid element nothing would be replaced, and the row would fail for want
    // of error 91.
    auto uuid = [](QString t, const char* u) {
        return t.replace(QStringLiteral("<Uuid></Uuid>"),
                         QStringLiteral("<Uuid>") + QLatin1String(u) + QStringLiteral("</Uuid>"));
    };
    auto mensaje = [](QString t, const char* m) {
        return t.replace(QStringLiteral("<TipoMensaje></TipoMensaje>"),
                         QStringLiteral("<TipoMensaje>") + QLatin1String(m) + QStringLiteral("</TipoMensaje>"));
    };
    // The brackets around T01 limit the change to an element holding just the terminal; a document
    // code such as T01-7 is left alone.
    auto terminal = [](QString t) { return t.replace(QStringLiteral(">T01<"), QStringLiteral(">T02<")); };
    const QString gfeError = ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("2"), QString(), QString(),
                                   QStringLiteral("No"))
                                 .replace(QStringLiteral("T01-7"), QStringLiteral("T01-8"));
    struct Caso {
        const char* que;
        bool gfe;
        QString respuesta;
        // Each row brings its own call, brought down to a bool where false means that nothing was
        // decided. One loop can then check queries with different signatures.
        std::function<bool()> llamada;
        const char* titulo;
    };
    // The lambdas below hold these two by reference, so both have to be declared before the table
    // and live as long as it does.
    QString respuesta;
    qint16 estado = 0;
    // The check returns a number, so -1 is turned into false to fit the other calls.
    auto reproceso = [&] {
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        return ConsultarCFEReproceso(7, r, respuesta, estado) != -1;
    };
    auto consulta = [&] {
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        return ConsultarCFE(7, r);
    };
    auto dgi = [&] {
        QString texto;
        return ConsultarCFEDGI(7, QStringLiteral("111"), estado, texto);
    };
    // Each answer would have a meaning if it were read. The echo row with error 0 and code 0 would
    // pass as a working service, and the reprocess row with error 3 would show that code. The
    // title tells which query raised the box, and the rows for next number and echo ask for boxes,
    // so a provider's reply would show up as well.
    const std::vector<Caso> casos = {
        {"reprocess: UCFE's error about another CFE", false,
         uuid(Ucfe(QStringLiteral("3"), QStringLiteral("00"), QString(), QStringLiteral("Sin datos")), "T01-8"), reproceso,
         "Error al Consultar el Comprobante"},
        {"reprocess: GFE's error about another CFE", true, gfeError, reproceso, "Error al Consultar el Comprobante"},
        {"query: UCFE's error about another CFE", false,
         uuid(Ucfe(QStringLiteral("7"), QStringLiteral("00"), QString(), QStringLiteral("Uuid desconocido")), "T01-8"), consulta,
         "Consultar Comprobante"},
        {"query: GFE's error about another CFE", true, gfeError, consulta, "Consultar Comprobante"},
        {"state: UCFE's error about another CFE", false,
         uuid(Ucfe(QStringLiteral("5"), QStringLiteral("0"), QString(), QStringLiteral("Terminal bloqueada")), "T01-8"), dgi,
         "Consultar Comprobante en la DGI"},
        {"state: GFE's error about another CFE", true, gfeError, dgi, "Consultar Comprobante en la DGI"},
        {"next number: another message's answer", false, mensaje(Ucfe(QStringLiteral("0"), QStringLiteral("0")), "360"),
         [&] { return ConsultarProximoNumero(QStringLiteral("111"), respuesta,
                                             true); }, "Consultar Próximo Número de Comprobante"},
        {"next number: another terminal's", false, terminal(Ucfe(QStringLiteral("0"), QStringLiteral("3"),
                                                                 QStringLiteral("Sin rango"))),
         [&] { return ConsultarProximoNumero(QStringLiteral("111"), respuesta,
                                             true); }, "Consultar Próximo Número de Comprobante"},
        {"echo: another message's answer", false, mensaje(Ucfe(QStringLiteral("0"), QStringLiteral("0")), "650"),
         [&] { return EcoUCFE(respuesta, true); }, "Error WS ECO"},
        {"echo: another terminal's", false, terminal(Ucfe(QStringLiteral("0"), QStringLiteral("0"))),
         [&] { return EcoUCFE(respuesta, true); }, "Error WS ECO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ui().cajas.clear();
        Types::ParametrosEmpresa.WSProveedor = c.gfe ? QStringLiteral("GFE") : QStringLiteral("Uruware");
        servidor->Fijar(QStringLiteral("*"), Xml(c.respuesta));
        EXPECT_FALSE(c.llamada());
        // Exactly one box: the run-time error, with no provider message before or after it. The
        // test stops here otherwise, since the next lines read the first box.
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QString::fromUtf8(c.titulo));
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91"))) << ui().cajas[0].texto.toStdString();
    }
    // the same answers naming ours are read as before
    Types::ParametrosEmpresa.WSProveedor = QStringLiteral("Uruware");
    // Naming the right message, 820 for the echo and 650 for the next number, passes. The earlier
    // tests leave the element empty and pass too, so it is a different value that stops an answer,
    // not an empty one.
    servidor->Fijar(QStringLiteral("*"), Xml(mensaje(Ucfe(QStringLiteral("0"), QStringLiteral("0")), "820")));
    EXPECT_TRUE(EcoUCFE(respuesta, false));
    servidor->Fijar(QStringLiteral("*"), Xml(mensaje(Ucfe(QStringLiteral("0"), QStringLiteral("0")), "650")));
    EXPECT_TRUE(ConsultarProximoNumero(QStringLiteral("111"), respuesta, false));
}

// Shows which values are compared between the voucher and the CFE on record, and how strictly.
// Part of it runs the whole check through Reintento, and part calls ControlaDatosReproceso
// directly, where the date and amount texts can be chosen freely.
TEST_P(ConsultasCfe, ReprocessComparison)
{
    Gfe();
    // issue date and total differ: two boxes and -1
    Valores d = DatosFactura();
    // The voucher's own values are 2026-12-14 and 122, so both changes are real differences. Each
    // gets its own box, which shows that the comparison goes on after the first mismatch.
    d[QStringLiteral("EMISION")] = QStringLiteral("2026-12-13");
    d[QStringLiteral("TOTAL")] = QStringLiteral("121");
    ClsCtacliWSFE r = Reintento(d);
    QString respuesta;
    qint16 estado = 0;
    EXPECT_EQ(ConsultarCFEReproceso(7, r, respuesta, estado), -1);
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Control de Datos de Reproceso"));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("La fecha de emisión")));
    EXPECT_TRUE(ui().cajas[1].texto.startsWith(QStringLiteral("El total")));

    // 100.004 on record against 100.00 matches with two local decimals
    ClsCtacliWSFE t = Factura();
    t.CodigoAFIP = QStringLiteral("111");
    // Rounded to two decimals 100.004 is 100.00, so the texts agree. The record t is used again
    // for the dates and the withholding voucher below.
    t.TOTALML = 100.004;
    ui().cajas.clear();
    EXPECT_TRUE(ControlaDatosReproceso(t, QStringLiteral("2026-12-14"), QStringLiteral("2027-01-13"), QStringLiteral("219999830019"),
                                       QStringLiteral("1"), QStringLiteral("100.00")));
    EXPECT_TRUE(ui().cajas.empty());
    // a day compares as a day: a zone or a time of the same day is that day,
    // another day or no date is not
    const struct {
        const char* emision;
        const char* vencimiento;
        bool igual;
    } dias[] = {
        {"2026-12-14-03:00", "2027-01-13Z", true},
        {"2026-12-14T10:15:00-03:00", "20270113", true},
        {"2026-12-15-03:00", "2027-01-13", false},
        {"2026-12-14", "", false},
        {"hoy", "2027-01-13", false},
    };
    for (const auto& k : dias) {
        SCOPED_TRACE(k.emision);
        ui().cajas.clear();
        EXPECT_EQ(ControlaDatosReproceso(t, QString::fromLatin1(k.emision), QString::fromLatin1(k.vencimiento),
                                         QStringLiteral("219999830019"), QStringLiteral("1"), QStringLiteral("100.00")),
                  k.igual);
        // A box must appear exactly when the comparison fails, so a refusal is never silent.
        EXPECT_EQ(ui().cajas.empty(), k.igual);
    }
    // the retry query's CFE with a zoned date of the voucher's day stands
    Valores zonas = DatosFactura();
    zonas[QStringLiteral("EMISION")] = QStringLiteral("2026-12-14-03:00");
    zonas[QStringLiteral("VENCIMIENTO")] = QStringLiteral("2027-01-13-03:00");
    // 122 is the voucher's own total, so the zones in the two dates are the only thing that could
    // make a difference.
    zonas[QStringLiteral("TOTAL")] = QStringLiteral("122");
    ClsCtacliWSFE z = Reintento(zonas);
    ui().cajas.clear();
    EXPECT_EQ(ConsultarCFEReproceso(7, z, respuesta, estado), 7);
    EXPECT_TRUE(ui().cajas.empty()) << (ui().cajas.empty() ? std::string() : ui().cajas[0].texto.toStdString());
    ui().cajas.clear();

    // a withholding voucher: the line count is not compared
    t.CodigoAFIP = QStringLiteral("182");
    EXPECT_TRUE(ControlaDatosReproceso(t, QStringLiteral("2026-12-14"), QStringLiteral("2027-01-13"), QStringLiteral("219999830019"),
                                       QStringLiteral("9"), QStringLiteral("100")));

    // a delivery note: the total is not read and the record's becomes 0
    Valores rem = DatosFactura();
    rem[QStringLiteral("RAIZ")] = QStringLiteral("eRem");
    rem[QStringLiteral("TIPO")] = QStringLiteral("181");
    // A total of 999 would be told as a difference if it were read.
    rem[QStringLiteral("TOTAL")] = QStringLiteral("999");
    servidor->Fijar(QStringLiteral("*"), Xml(::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>6</ESTADO>"),
                                                   PruebaCfe::CfeGFE(rem))));
    ClsCtacliWSFE e = Factura();
    e.CodigoAFIP = QStringLiteral("181");
    // Cleared before PedidoGFE runs, so that the voucher and the request built from it agree on
    // having no due date.
    e.FECVENC = 0;
    e.XMLEnviado = PedidoGFE(e);
    ui().cajas.clear();
    EXPECT_EQ(ConsultarCFEReproceso(7, e, respuesta, estado), 6);
    // The voucher is passed by reference, so the zero the check writes is seen here.
    EXPECT_EQ(e.TOTALML, 0.0);
    EXPECT_TRUE(ui().cajas.empty());
}

// The decoy rows of the queries: the next number, the echo, and the query of
// a voucher's CFE read the same beside copies of their codes, messages,
// states and names with other values. GFE's return structure comes decoded,
// as the client reads it once the transport has decoded it.
const TablaSenuelos::Filas kFilasConsultasCfe{&Identidad::Op::UCFEProximo, &Identidad::Op::UCFEEco,
                                              &Identidad::Op::GFEConsultar};

// Reads each answer plain and with decoys, and expects the same outcome both times. An outcome is
// flattened into one string, so that TablaSenuelos can compare it without knowing the query.
TEST_P(ConsultasCfe, DecoysBesideTheAnswerChangeNothing)
{
    QString respuesta;
    // Turns a query into a function from answer text to outcome: it serves the text, makes the
    // call and joins the result with the title and text of each box. The inner lambda copies
    // llamada, since a reference to the parameter would be dead once leer has returned.
    auto leer = [&](const std::function<bool()>& llamada) {
        return [&, llamada](const QString& texto) {
            servidor->Fijar(QStringLiteral("*"), Xml(texto));
            QStringList t{llamada() ? QStringLiteral("true") : QStringLiteral("false")};
            for (const auto& c : ui().cajas) t << c.titulo + QLatin1Char(':') + c.texto;
            // Cleared after each reading; otherwise the boxes of one reading would be counted in
            // the next and equal answers would look different.
            ui().cajas.clear();
            return t.join(QLatin1Char('|'));
        };
    };
    const QStringList hojasUcfe{QStringLiteral("ErrorCode"),   QStringLiteral("ErrorMessage"), QStringLiteral("CodRta"),
                                QStringLiteral("MensajeRta"),  QStringLiteral("TipoCfe"),      QStringLiteral("CodComercio"),
                                QStringLiteral("CodTerminal")};
    Senuelos::Pedido proximo;
    // An answer with code and message is used, and the box is asked for, because then the values
    // read appear in the outcome. A bare success would hide a decoy read by mistake.
    proximo.respuesta = Ucfe(QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("Sin rango"));
    proximo.hojas = hojasUcfe;
    proximo.nodo = QStringLiteral("Resp");
    TablaSenuelos::Comprobar(proximo, leer([&] { return ConsultarProximoNumero(QStringLiteral("111"), respuesta, true); }));

    Senuelos::Pedido eco;
    eco.respuesta = Ucfe(QStringLiteral("5"), QStringLiteral("0"), QString(), QStringLiteral("Servicio detenido"));
    eco.hojas = hojasUcfe;
    eco.nodo = QStringLiteral("Resp");
    TablaSenuelos::Comprobar(eco, leer([&] { return EcoUCFE(respuesta, true); }));

    // The switch comes after the UCFE queries, because ConsultarCFE below looks at the provider.
    Gfe();
    Senuelos::Pedido gfe;
    // The answer is decoded before the decoys are added, as they go beside elements and in escaped
    // text there are none to go beside.
    gfe.respuesta = AFIPWS::ReemplazarEntidadesXML(
        false, ::Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"),
                     PruebaCfe::CfeGFE(DatosFactura())));
    gfe.hojas = {QStringLiteral("Resultado"), QStringLiteral("ESTADO"), QStringLiteral("DocCodERP"), QStringLiteral("TipoCFE"),
                 QStringLiteral("RUCEmisor")};
    gfe.nodo = QStringLiteral("XMLRetorno");
    // A new voucher for each reading, because ConsultarCFE stores its request and answer in the
    // one it is given. The reader has a name as it is needed twice.
    auto consulta = leer([&] {
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        return ConsultarCFE(7, r);
    });
    TablaSenuelos::Comprobar(gfe, consulta);
    // The comparison above proves only that the readings agree with each other; this one pins what
    // the plain answer says.
    EXPECT_TRUE(consulta(gfe.respuesta).endsWith(QStringLiteral("Código de Respuesta = 7\r\nMensaje = Aceptado por la DGI")));
}

// Runs the tests above on Sqlite. A further Motor value in the list would run each of them again
// on that engine, with NombreMotor naming the instances.
INSTANTIATE_TEST_SUITE_P(Motores, ConsultasCfe, ::testing::Values(Motor::Sqlite), PruebaCfe::NombreMotor);
