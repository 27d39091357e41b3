// Exchange-difference notes and a dispatched voucher reaching the real
// issuers, each against the fake service on loopback: the authority's or the
// provider's numbers end up in the voucher, its account row and the request
// log; the CFE the provider receives passes the DGI's schema and carries the
// note's rate. SQLite and PostgreSQL.
#include "BaseCfe.h"
#include "BaseDiferencia.h"
#include "EmpresaSifen.h"
#include "HerramientasCfe.h"
#include "HerramientasSifen.h"
#include "ServicioFalso.h"

#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSFEX.h"
#include "einvoice/AFIPWSFEv1.h"
#include "einvoice/AFIPWSMTXCA.h"
#include "einvoice/py_uy/DGIWS.h"
#include "einvoice/py_uy/SETWSEmision.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "records/customers/ClsClientes.h"
#include "records/customers/ClsCtaclicomp.h"
#include "platform/TransporteHttp.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

using namespace PruebasDiferencia;
using Types::ParametrosEmpresa;

namespace {

// FECAESolicitar's answer authorising the note.
const QString CaeAutorizado = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap:Body><FECAESolicitarResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FECAESolicitarResult><FeCabResp>"
    "<Cuit>20111111112</Cuit><PtoVta>5</PtoVta><CbteTipo>3</CbteTipo>"
    "<Resultado>A</Resultado><Reproceso>N</Reproceso></FeCabResp><FeDetResp><FECAEDetResponse>"
    "<DocNro>0</DocNro><CbteDesde>701</CbteDesde><CbteHasta>701</CbteHasta><Resultado>A</Resultado>"
    "<CAE>76501234567890</CAE><CAEFchVto>20261224</CAEFchVto></FECAEDetResponse></FeDetResp></FECAESolicitarResult>"
    "</FECAESolicitarResponse></soap:Body></soap:Envelope>");

// Runs the real issuers against one fake HTTPS service shared by the suite. SetUp clears that
// service, points the transport at it, installs the issuers and seeds an invoice plus the
// definition of a credit note. A test then chooses the country, loads the canned answer, triggers
// the note or the dispatch, and compares the request received with the rows written. Hosts,
// timeouts and the ticket function are globals that TearDown puts back.
class DespachoServicios : public BaseDiferencia {
protected:
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        BaseDiferencia::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before using a database that may not be ready.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        // The server outlives each test; without this reset an earlier test's requests could upset
        // checks such as a count of exactly 1.
        servidor->Reiniciar();
        // The transport is given the server's own certificate authority so that it accepts the
        // loopback connection.
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
        RutinasGenerales::MailErrores = QStringLiteral("NULL");
        // the issuers the start-up installs
        auto& e = RutinasPelvor::Emisores();
        e.SolicitarCFE = &DGIWS::SolicitarCFE;
        e.EnviarDE = &SETWS::EnviarDE;
        e.SolicitarCAEWSFEX = &AFIPWS::SolicitarCAEWSFEX;
        e.SolicitarCAEWSMTXCA = &AFIPWS::SolicitarCAEWSMTXCA;
        e.SolicitarCAEWSFEv1 = &AFIPWS::SolicitarCAEWSFEv1;
        e.SolicitarCAEWSFE = &AFIPWS::SolicitarCAEWSFE;
        // an electronic credit note on branch 00005, the customer in the "FE" list
        auto& p = ParametrosEmpresa;
        p.HabilitarFE = QStringLiteral("S");
        p.UsarWS = QStringLiteral("S");
        // The old NK row goes first, so that the definition added next is the only one under that
        // key.
        ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLAS WHERE CLAVE = 'SI121NK'")));
        ASSERT_TRUE(Codigo(QStringLiteral("NK"), QStringLiteral("NC"), QStringLiteral("-"), QStringLiteral("S")));
        // The last number used is 700, so the next note on branch 00005 must be 701, as the
        // Argentine test expects.
        ASSERT_TRUE(Numerador(QStringLiteral("SI091NC00005A"), QStringLiteral("00000700")));
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE, TIPO, EMAIL) VALUES ('C1', 'FE', 'a@b.c')")));
        // Creates the invoice stored under code 'FE', which the Uruguayan tests later update in
        // place.
        FacturaCliente(QStringLiteral("E"));
    }
    void TearDown() override
    {
        AFIPWS::HostsActuales = {};
        AFIPWS::ObtenerTokenYSign = nullptr;
        SETWS::HostsActuales = {};
        SETWS::TiemposActuales = {};
        TransporteHttp::AjustesActuales = {};
        RutinasGenerales::MailErrores.clear();
        BaseDiferencia::TearDown();
    }
    void Pais(const QString& pais)
    {
        // The country is held both in the company settings and in the open connection; changing
        // one alone would leave them disagreeing.
        ParametrosEmpresa.Pais = pais;
        ConstantesInicio::ConexionGestion->SetPAIS(pais);
    }
    // The note's row and its account row, for comparing numbers.
    QStringList Nota() { return Filas(QStringLiteral("SELECT NROINTERNO, NROREAL, CAI, FISCAL FROM CTACLICOMP WHERE CODIGO = 'NK'")); }
    // The request logs: on SQLite a file attached to the program's connections only.
    QStringList Registro(const QString& sql)
    {
        QStringList r;
        QSqlQuery q(ConstantesInicio::ConexionGestionDatos->ConexionActiva());
        // The function returns a value, so a fatal assertion cannot be used here; a failed query
        // is reported and yields an empty list.
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList f;
            // Trimming removes the padding of fixed-width columns, so the same expected text, for
            // example 0000500000701|A, fits both database engines.
            for (int i = 0; i < q.record().count(); ++i) f << q.value(i).toString().trimmed();
            r << f.join(QLatin1Char('|'));
        }
        return r;
    }
    QStringList Cuenta() { return Filas(QStringLiteral("SELECT NROINTERNO, APLICADO, CODAPLICAD FROM CTACLI WHERE CODAPLICAD = 'NK'")); }
    // A Uruguayan company on UCFE, a RUT customer of Montevideo, and the
    // provider accepting a CFE of the type given.
    void Uruguay(const QString& tipo)
    {
        Pais(QStringLiteral("U"));
        PruebaCfe::Empresa(servidor->Base() + QStringLiteral("/inbox"));
        // The assertions here only leave this helper, which is why its callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. The ends of the three keys match the customer updated below:
        // document 80, country 858 and province 10.
        ASSERT_TRUE(Tabla(QStringLiteral("SI21180"), QStringLiteral("RUT                 C")));
        ASSERT_TRUE(Tabla(QStringLiteral("SI281858"), PruebaCfe::kFilaUruguay));
        ASSERT_TRUE(Tabla(QStringLiteral("SI03110"), QStringLiteral("Montevideo")));
        ASSERT_TRUE(Sql(QStringLiteral("UPDATE CLIENTES SET CUIT = '219999830019', CODIGOCUIT = '80', CODPAIS = '858', "
                                       "PROVINCIA = '10', LOCALIDAD = 'Montevideo', CODPOSTAL = '11800' WHERE NUMERO = 'C1'")));
        // the invoice at Uruguay's basic rate, 22 %
        ASSERT_TRUE(Sql(QStringLiteral("UPDATE CTACLICOMP SET IVAT1ML = 220, TOTALML = 1220, IVAT1ME = 2.2, TOTALME = 12.2 "
                                       "WHERE CODIGO = 'FE'")));
        // The rate row must agree with the voucher's head: 22 % of 1,000 is 220 and of 10 is 2.2,
        // the same VAT set there in each currency.
        ASSERT_TRUE(Sql(QStringLiteral("UPDATE CTACLITASAS SET ALICUOTA = 22, IVAML = 220, IVAME = 2.2 WHERE CODIGO = 'FE'")));
        // The tests look for these values again: series A and number 123 become A0000123, the CAE
        // finds the log row, and SEGURIDAD ends up in the voucher's CONTROL. The type varies with
        // the test, 112 or 113.
        servidor->Fijar(QStringLiteral("Invoke"), PruebaCfe::Xml(PruebaCfe::RespuestaUCFE({{QStringLiteral("ERROR"), QStringLiteral("0")},
                                                                                            {QStringLiteral("CODRTA"), QStringLiteral("00")},
                                                                                            {QStringLiteral("SERIE"), QStringLiteral("A")},
                                                                                            {QStringLiteral("NUMERO"), QStringLiteral("123")},
                                                                                            {QStringLiteral("CAE"), QStringLiteral("90260000001")},
                                                                                            {QStringLiteral("VENCIMIENTO"), QStringLiteral("2027-12-31")},
                                                                                            {QStringLiteral("SEGURIDAD"), QStringLiteral("Ab12Cd")},
                                                                                            {QStringLiteral("TIPO"), tipo}})));
    }
    // The CFE the provider received, checked as the service and the DGI
    // check it; returned for more checks.
    QString ValidarCFERecibido()
    {
        QString cfe;
        for (const auto& pedido : servidor->Pedidos()) {
            if (pedido.operacion != QLatin1String("Invoke")) continue;
            // An empty text means no objection; comparing with "" makes a failure print the
            // objection itself.
            EXPECT_EQ(HerramientasCfe::PedidoUCFEAjeno(pedido).toStdString(), "");
            // Each Invoke request is checked, but the document of the last one is what gets
            // validated and returned.
            cfe = HerramientasCfe::CFEDelPedido(pedido.Texto());
        }
        EXPECT_FALSE(cfe.isEmpty()) << "no CFE reached the provider";
        // Without the schemas or xmllint a developer's machine skips the validation, while CI
        // reports a failure. The document is returned either way, so the caller's own checks still
        // run.
        if (HerramientasCfe::EsquemasCFE().isEmpty() || !HerramientasSifen::Instalado("xmllint")) {
            if (Soporte::EnCI()) ADD_FAILURE() << "the DGI schema set or xmllint is missing";
            return cfe;
        }
        EXPECT_EQ(HerramientasCfe::ValidarCFE(Carpeta(), cfe).toStdString(), "") << cfe.toStdString();
        return cfe;
    }

    // Static because the suite's set-up and tear-down functions are static; it is null outside
    // them.
    inline static std::unique_ptr<ServicioFalso> servidor;
};

} // namespace

TEST_P(DespachoServicios, ArgentineNoteAuthorisedByWsfev1)
{
    // The blank code stands for Argentina here, as U and P do for the other two countries.
    Pais(QStringLiteral(" "));
    auto& p = ParametrosEmpresa;
    p.WSRGFE = QStringLiteral("2485");
    p.WSVersionXML = QStringLiteral("1");
    p.WSModo = QStringLiteral("T");
    p.WSDllInterna = QStringLiteral("S");
    p.CuitNumerico = QStringLiteral("20111111112");
    p.QRURLBase = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
    const QString b = servidor->Base();
    // Both hosts of all five pairs point to the fake server, so whichever pair the issuer picks,
    // the request stays on loopback.
    AFIPWS::HostsActuales = {{b, b}, {b, b}, {b, b}, {b, b}, {b, b}};
    // a live ticket: the login itself has tests of its own
    AFIPWS::ObtenerTokenYSign = [](const QString&) {
        ParametrosEmpresa.WSToken = QStringLiteral("TOKEN");
        ParametrosEmpresa.WSSign = QStringLiteral("SIGN");
        ParametrosEmpresa.WSIdTicket = 1;
        return true;
    };
    // the service names the receiver it was sent
    ServicioFalso::Respuesta autorizada = ServicioFalso::Respuesta::Texto(200, CaeAutorizado);
    // The canned answer carries DocNro 0, so this field is listed to be echoed from the request
    // instead.
    autorizada.eco = QStringList{QStringLiteral("DocNro")};
    servidor->Fijar(QStringLiteral("FECAESolicitar"), autorizada);
    // 10.00 at a rate of 120 come to 1,200.00 against the original 1,000.00; the difference of
    // 200.00 is the ImpTotal checked below.
    ASSERT_TRUE(Cliente(1000, 10, 120, 1)) << Cajas();
    EXPECT_EQ(servidor->Cuenta(QStringLiteral("FECAESolicitar")), 1);
    // the note of 200.00 for branch 5, number 701
    const QString pedido = servidor->Pedidos().last().Texto();
    for (const char* campo : {"<PtoVta>00005</PtoVta>", "<CbteDesde>00000701</CbteDesde>", "<ImpTotal>200</ImpTotal>"})
        EXPECT_TRUE(pedido.contains(QLatin1String(campo))) << campo << "\n" << pedido.toStdString();
    // Branch 00005 and number 00000701 joined make 0000500000701, stored as both internal and real
    // number, with the CAE from the answer in CAI.
    EXPECT_EQ(Nota(), QStringList{QStringLiteral("0000500000701|0000500000701|76501234567890|E")});
    EXPECT_EQ(Cuenta(), QStringList{QStringLiteral("0000500000701|0000500000701|NK")});
    EXPECT_EQ(Registro(QStringLiteral("SELECT COMPROBANTE, RESULTADO FROM AFIPWSFE")),
              QStringList{QStringLiteral("0000500000701|A")});
    // The counter moved from 700 to 701 with the authorised note. Only the start is compared, so
    // whatever follows the number in that column does not matter.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE = 'SI091NC00005A'")).toString().startsWith(QStringLiteral("00000701")));
}

TEST_P(DespachoServicios, UruguayanNoteTakesTheProvidersNumbers)
{
    ASSERT_NO_FATAL_FAILURE(Uruguay(QStringLiteral("112")));
    ASSERT_TRUE(Cliente(1000, 10, 120, 1)) << Cajas();
    // The row is found by the CAE of the canned answer, since the full voucher number is not known
    // beforehand.
    const QStringList filas = Registro(QStringLiteral("SELECT COMPROBANTE, RESULTADO FROM UCFEWS WHERE CAE = '90260000001'"));
    ASSERT_EQ(filas.size(), 1);
    // The number is taken from the log and only its ending is checked; the voucher and the account
    // row must then repeat it in full.
    const QString numero = filas[0].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(filas[0].section(QLatin1Char('|'), 1), QStringLiteral("A"));
    EXPECT_TRUE(numero.endsWith(QStringLiteral("A0000123"))) << numero.toStdString();
    // the provider's number replaces ours in the voucher and in its account row
    EXPECT_EQ(Nota(), QStringList{numero + QStringLiteral("|") + numero + QStringLiteral("|90260000001|E")});
    EXPECT_EQ(Cuenta(), QStringList{numero + QStringLiteral("|") + numero + QStringLiteral("|NK")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONTROL FROM CTACLICOMP WHERE CODIGO = 'NK'")).toString(), QStringLiteral("Ab12Cd"));
    // The returned document is not needed here: the helper itself records any failure of the
    // checks.
    ValidarCFERecibido();
}

TEST_P(DespachoServicios, UruguayanForeignCurrencyNoteGoesAtTheRateOfItsDifference)
{
    ASSERT_NO_FATAL_FAILURE(Uruguay(QStringLiteral("113")));
    // a head in pesos: the note is in dollars
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE CTACLICOMP SET MONEDAORIG = 'L' WHERE CODIGO = 'FE'")));
    // As with NK in SetUp, the existing DL row is removed so that the debit note defined next is
    // the one used.
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLAS WHERE CLAVE = 'SI121DL'")));
    ASSERT_TRUE(Codigo(QStringLiteral("DL"), QStringLiteral("ND"), QStringLiteral("+"), QStringLiteral("S")));
    // 10.00 were 1,000.00; at 125 the 1,000.00 are worth 8.00: a debit note of 2.00
    ASSERT_TRUE(Cliente(1000, 10, 125, 1)) << Cajas();
    EXPECT_DOUBLE_EQ(totalME, 2);
    const QString cfe = ValidarCFERecibido();
    EXPECT_TRUE(cfe.contains(QStringLiteral("<TpoMoneda>USD</TpoMoneda>"))) << cfe.toStdString();
    // The invoice's own rate was 100 (1,000.00 for 10.00), so finding 125 shows that the document
    // carries the rate of the difference.
    EXPECT_TRUE(cfe.contains(QStringLiteral("<TpoCambio>125</TpoCambio>"))) << cfe.toStdString();
    // The voucher must keep the same rate that was sent to the provider.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COTIZACION FROM CTACLICOMP WHERE CODIGO = 'DL'")).toDouble(), 125);
}

TEST_P(DespachoServicios, ParaguayanVoucherThroughTheDispatch)
{
    // The signing certificate is made on the spot with openssl, so without it the test cannot run
    // and is skipped instead of failing.
    if (!HerramientasSifen::Instalado("openssl")) GTEST_SKIP() << "openssl is not installed";
    QString cert, p12;
    // An empty text means success; cert and p12 receive the paths of the files created, and the
    // password must match the one given to Empresa below.
    ASSERT_EQ(HerramientasSifen::CrearCertificado(Carpeta(), QStringLiteral("clave"), cert, p12), QString());
    EmpresaSifen::Empresa(p12, QStringLiteral("clave"));
    Pais(QStringLiteral("P"));
    for (const QString& sql : EmpresaSifen::Tablas()) ASSERT_TRUE(Sql(sql));
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE CLIENTES SET CODIGOCUIT = 'RUC', CUIT = '80021477-0', CODPAIS = '586', PROVINCIA = '1', "
                                   "CODPOSTAL = '0010001' WHERE NUMERO = 'C1'")));
    // Names under .invalid never resolve, so a request to the first host could not succeed; the
    // approval has to come from the second, the fake server.
    SETWS::HostsActuales = {QStringLiteral("https://nadie.invalid"), servidor->Base()};
    SETWS::TiemposActuales = {300, 700, 500, 500};
    servidor->Fijar(SETWS::ServicioRecepDE,
                    HerramientasSifen::RespuestaRecepcion(HerramientasSifen::Datos(QStringLiteral("sifen_recepde_aprobado.xml"))));
    ClsClientes cliente;
    // The connection must be set before Leer, which reads the customer updated above.
    cliente.ConexionActiva(ConstantesInicio::ConexionGestion);
    ASSERT_TRUE(cliente.Leer(QStringLiteral("C1")));
    // a guaraní invoice of 120,030: 109,118 taxed at 10 % and 10,912 VAT
    ClsCtaclicomp factura, aplicado;
    factura.Cliente(QStringLiteral("C1"));
    factura.CODIGO(QStringLiteral("FCA"));
    factura.LETRA(QStringLiteral("A"));
    // Establishment 001, point 001 and number 00000006 in one text. The document splits it again
    // into dEst, dPunExp and dNumDoc, the last with seven digits: 0000006.
    factura.NROREAL(QStringLiteral("00100100000006"));
    factura.NROREALCLI(QStringLiteral("C1"));
    factura.CUIT(QStringLiteral("80021477-0"));
    factura.MONEDAORIG(QStringLiteral("L"));
    factura.Concepto(QStringLiteral("Venta de mercadería"));
    factura.TIPOFACTURACION(QStringLiteral("1"));
    // This number must come back as dNumTim in the document sent.
    factura.Cai(QStringLiteral("12557693"));
    factura.VTOCAI(D(2026, 1, 1));
    factura.FecEmision(Vb::FechaOle(QDate::currentDate()));
    factura.FECVENC(factura.FecEmision());
    // The three amounts have to add up: 109,118 plus 10,912 is 120,030.
    factura.GRAVT1ML(109118);
    factura.IVAT1ML(10912);
    factura.TOTALML(120030);
    TablaTexto gML, gME, gP;
    gML.Redim(0, 7);
    gME.Redim(0, 7);
    const QString fila[] = {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("109118"), QStringLiteral("0"),
                            QStringLiteral("10912"), QStringLiteral("0"), QStringLiteral("0")};
    // Both grids receive the same single row, which repeats the voucher's rate, net amount and
    // VAT; gP is passed on unfilled.
    for (int c = 0; c < 7; ++c) gML(0, c) = gME(0, c) = fila[c];
    // The branch 001001 is the same as the first six digits of the voucher's number.
    ASSERT_TRUE(RutinasPelvor::ArmaWSFEDiferenciaCambio(factura, cliente, gML, gME, gP, aplicado, QStringLiteral("001001"),
                                                        QStringLiteral("FC")))
        << Cajas();
    EXPECT_EQ(servidor->Cuenta(SETWS::ServicioRecepDE), 1);
    EXPECT_EQ(factura.EstadoFisco(), QStringLiteral("A"));
    // Fatal because the log check at the end compares with this code; an empty one there would
    // prove little.
    ASSERT_EQ(factura.CDC().size(), 44);
    // the document's number and place are the voucher's
    const QString enviado = servidor->Pedidos().last().Texto();
    for (const char* campo : {"<dEst>001</dEst>", "<dPunExp>001</dPunExp>", "<dNumDoc>0000006</dNumDoc>", "<dNumTim>12557693</dNumTim>"})
        EXPECT_TRUE(enviado.contains(QLatin1String(campo))) << campo;
    // The test never sets the internal number, so this value must have been filled in during the
    // dispatch, equal to the real number.
    EXPECT_EQ(factura.NROINTERNO(), QStringLiteral("00100100000006"));
    // The filter on METODO leaves out log rows of other calls; the one left must carry the same
    // control code as the voucher.
    EXPECT_EQ(Registro(QStringLiteral("SELECT COMPROBANTE, RESULTADO, CDC FROM SIFENWSFE WHERE METODO = 'SiRecepDE'")),
              QStringList{QStringLiteral("00100100000006|A|") + factura.CDC()});
}

// Each test above runs once per engine, with the engine's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Motores, DespachoServicios,
                         ::testing::Values(PruebasContables::Motor::Sqlite, PruebasContables::Motor::Postgres),
                         PruebasContables::NombreMotor);
