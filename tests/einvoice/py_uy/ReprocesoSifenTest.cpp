// The checks made before a document is issued again and before a document
// goes to a taxpayer: the field comparison with its tolerance, the document
// query without boxes, and the taxpayer query, against the fake service.
#include "BaseSifen.h"
#include "HerramientasSifen.h"
#include "ServicioFalso.h"
#include "support/Soporte.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/SETWSEmision.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/Interfaz.h"
#include "platform/TransporteHttp.h"

#include <QDate>
#include <memory>

using namespace HerramientasSifen;
using Types::ParametrosEmpresa;

namespace {

// A registered document as SIFEN keeps it, with the values a case changes.
QString Registrado(const QString& tipo, const QString& fecha, const QString& sub5, const QString& total,
                   const QString& moneda = QStringLiteral("PYG"), const QString& totalGs = QString())
{
    // The six slots are filled in one pass by the multi-argument arg(), so a value that itself
    // holds a percent sign and a digit is not expanded again. What has no slot is fixed for all
    // callers: establishment 1, point 001, number 0000006, receiver 80021477-0, and zero exempt
    // and 10 % subtotals. The QR is written with &amp; because it sits inside XML.
    QString t = QStringLiteral(
        "<rDE xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><DE Id=\"x\"><gTimb><iTiDE>%1</iTiDE><dDesTiDE>Factura electrónica"
        "</dDesTiDE><dEst>1</dEst><dPunExp>001</dPunExp><dNumDoc>0000006</dNumDoc></gTimb><gDatGralOpe><dFeEmiDE>%2T10:11:12"
        "</dFeEmiDE><gOpeCom><dDesTipTra>Venta de mercadería</dDesTipTra><cMoneOpe>%5</cMoneOpe></gOpeCom><gDatRec><iNatRec>1"
        "</iNatRec><dRucRec>80021477</dRucRec><dDVRec>0</dDVRec></gDatRec></gDatGralOpe><gTotSub><dSubExe>0</dSubExe><dSubExo>0"
        "</dSubExo><dSub5>%3</dSub5><dSub10>0</dSub10><dTotGralOpe>%4</dTotGralOpe>%6</gTotSub></DE><gCamFuFD><dCarQR>"
        "https://ekuatia.set.gov.py/consultas-test/qr?nVersion=150&amp;Id=x</dCarQR></gCamFuFD></rDE>");
    // The guaraní total is left out as a whole element when no value is given, rather than written
    // empty. The rows in PYG therefore have no dTotalGs node at all, and a row that wants that
    // check has to pass the sixth argument.
    return t.arg(tipo, fecha, sub5, total, moneda,
                 totalGs.isEmpty() ? QString() : QStringLiteral("<dTotalGs>") + totalGs + QStringLiteral("</dTotalGs>"));
}

// The voucher that agrees with Registrado("1", "2026-12-14", "1050", "1050"). Its NROREAL is six
// digits of branch, 001001, then eight of number, 00000006, while the registered document splits
// the same identity into 1, 001 and 0000006. A change here has to be matched in the template
// above, or the "identical" case stops being identical.
ClsCtacliWSFE Comprobante()
{
    ClsCtacliWSFE c;
    c.CodigoAFIP = QStringLiteral("1");
    c.NROREAL = QStringLiteral("00100100000006");
    c.FecEmision = Vb::FechaOle(QDate(2026, 12, 14));
    c.CUIT = QStringLiteral("80021477-0");
    c.MONEDAISO = QStringLiteral("PYG");
    c.ConceptoDescripcion = QStringLiteral("Venta de mercadería");
    c.DecimalesMonOrig = 2;
    // Base, tax and rate share index 0 and make one line of IVA: 1000 at 5 % gives 50, so the 5 %
    // subtotal and the total are both 1050. The tolerance cases are measured from that figure.
    c.IVABaseImp.Fijar(0, 1000);
    c.IVAImporte.Fijar(0, 50);
    c.SetIVAAlic(0, 5);
    return c;
}

} // namespace

// Runs the checks against one fake service that lives as long as the suite, with a new SQLite base
// and company settings for each test. The code under test reads its hosts, timeouts, company data
// and folder from globals, so SetUp and TearDown work as a pair: a global set in one has to be put
// back in the other.
class ReprocesoSifen : public Soporte::PruebaConUi {
protected:
    // The service is started once for the suite. What a test fixed on it would still be there for
    // the next one, which is why SetUp resets it each time.
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so a service that could
        // not start shows its own error instead of a row of failed queries. TearDown still runs
        // after that.
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        servidor->Reiniciar();
        QString error;
        ASSERT_TRUE(PruebaSifen::Crear(base, PruebaLogs::Motor::Sqlite, Carpeta(), &error)) << error.toStdString();
        // a foreign identity card: no taxpayer
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI211CI', '") +
                             QStringLiteral("Cedula").leftJustified(20) + QStringLiteral("1')")));
        // Emptied before it is filled, so that a field set by an earlier test in the same process
        // cannot change how these cases read the company.
        ParametrosEmpresa = {};
        ParametrosEmpresa.Pais = QStringLiteral("P");
        ParametrosEmpresa.WSModo = QStringLiteral("T");
        ParametrosEmpresa.SucursalFE = QStringLiteral("001001");
        ParametrosEmpresa.LongitudSucursal = 6;
        // The first host lies under .invalid, a top-level domain reserved so that it never
        // resolves; the second is the fake service. With WSModo "T" the queries are expected to
        // reach the second, and the cases that look at the requests received would fail if the
        // first were taken.
        SETWS::HostsActuales = {QStringLiteral("https://nadie.invalid"), servidor->Base()};
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
        SETWS::TiemposActuales = {500, 1500, 1000, 1000};
        // Answers that the code keeps on disk go to the test's own folder; the WSSIFENResp77.xml
        // looked for further down is one of them.
        ConstantesInicio::CarpetaEmpresa = Carpeta();
    }
    // Puts the globals back to their default values before the base class finishes. Without this,
    // later suites in the same process would go on pointing at the fake service, which is
    // destroyed when this suite ends.
    void TearDown() override
    {
        SETWS::HostsActuales = {};
        SETWS::TiemposActuales = {};
        TransporteHttp::AjustesActuales = {};
        ParametrosEmpresa = {};
        ConstantesInicio::CarpetaEmpresa.clear();
        Soporte::PruebaConUi::TearDown();
    }
    // The HTTP status is fixed at 200, so refusals, unknown codes and foreign documents reach the
    // code through the body and not as transport failures.
    void Responder(const QString& operacion, const QString& cuerpo)
    {
        servidor->Fijar(operacion, ServicioFalso::Respuesta::Texto(200, cuerpo));
    }
    static std::unique_ptr<ServicioFalso> servidor;
    // GoogleTest builds a new fixture object for each test, so this base is new every time, unlike
    // the static service above.
    PruebaLogs::Base base;
};
// A static member declared in the class needs this one definition to link. It starts null and
// holds nothing until SetUpTestSuite runs.
std::unique_ptr<ServicioFalso> ReprocesoSifen::servidor;

// Goes through registered documents that differ from the voucher in chosen fields, and checks the
// returned verdict, the number and order of the boxes, and the QR copied to the voucher. Two
// single calls follow: one for the block of registered data shown under a mismatch, one for a text
// that cannot be read as a document.
TEST_F(ReprocesoSifen, RegisteredDocumentIsComparedFieldByField)
{
    struct Caso {
        const char* nombre;
        QString registrado;
        bool igual;
        QStringList mensajes;   // starts of the boxes, in order
    };
    // The tolerance is pinned from both sides: against the voucher's 1050, a registered 1051 is
    // off by 1 and passes, while 1051.5 is off by 1.5 and gives a box. The row of type 5 with
    // total 2000 expects two boxes, which shows that a mismatch does not stop the later checks. In
    // the USD row the plain total still agrees at 1050, so just the currency and the guaraní total
    // complain; at the rate of 7000 set in the loop, 1050 comes to 7350000, far from 7000000.
    const Caso casos[] = {
        {"identical", Registrado("1", "2026-12-14", "1050", "1050"), true, {}},
        {"5 % off by 1 passes", Registrado("1", "2026-12-14", "1051", "1051"), true, {}},
        {"5 % off by 1.5 fails", Registrado("1", "2026-12-14", "1051.5", "1050"), false,
         {"El subtotal del IVA al 5% del comprobante no coincide"}},
        {"another day", Registrado("1", "2026-12-15", "1050", "1050"), false, {"La fecha de emisión del comprobante no coincide"}},
        {"another type, checks go on", Registrado("5", "2026-12-14", "1050", "2000"), false,
         {"El Tipo de Comprobante no coincide", "El TOTAL del comprobante no coincide"}},
        {"guaraní total last, alone", Registrado("1", "2026-12-14", "1050", "1050", "USD", "7000000"), false,
         {"La moneda del comprobante no coincide", "El TOTAL del comprobante en Guaranies no coincide"}},
        // the receiver's document compares as a document in the three countries
        {"the receiver zero-filled", Registrado("1", "2026-12-14", "1050", "1050").replace(QStringLiteral("<dRucRec>80021477<"),
                                                                                         QStringLiteral("<dRucRec>080021477<")),
         true, {}},
        {"another receiver", Registrado("1", "2026-12-14", "1050", "1050").replace(QStringLiteral("<dRucRec>80021477<"),
                                                                                 QStringLiteral("<dRucRec>80021478<")),
         false, {"El número de documento o R.U.C. no coincide"}},
        {"registered document inside the answer, escaped text around it",
         QStringLiteral("ruido <rDE") + Registrado("1", "2026-12-14", "1050", "1050").mid(4) + QStringLiteral(" ruido"), true, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // The box log is kept through the whole test, so it is emptied before each row; otherwise
        // the counts would add up from row to row.
        ui().cajas.clear();
        // A new voucher per row, because the call writes ValorQR into it. A reused one could pass
        // the QR check with the value left by the row before.
        ClsCtacliWSFE c = Comprobante();
        c.Cotizacion = 7000;
        EXPECT_EQ(SETWS::ControlaDatosReproceso(c, k.registrado, 5), k.igual);
        // Fatal on purpose: the loop below indexes the boxes by the position of the expected
        // messages and would read past the end if fewer had been shown.
        ASSERT_EQ(ui().cajas.size(), size_t(k.mensajes.size()));
        for (int i = 0; i < k.mensajes.size(); ++i) {
            EXPECT_TRUE(ui().cajas[size_t(i)].texto.startsWith(k.mensajes[i])) << ui().cajas[size_t(i)].texto.toStdString();
            EXPECT_EQ(ui().cajas[size_t(i)].titulo, QStringLiteral("Control de Datos de Reproceso"));
        }
        // Expected in the failing rows too: the QR is taken from the registered document whether
        // or not its fields agree. It must arrive with a plain &, not with the &amp; of the XML.
        EXPECT_EQ(c.ValorQR, QStringLiteral("https://ekuatia.set.gov.py/consultas-test/qr?nVersion=150&Id=x"));
    }
    // the data block
    ClsCtacliWSFE c = Comprobante();
    // The registered day is the 15th and the voucher's the 14th, so the single box can show which
    // of the two the block prints: it must be 15/12/2026, the registered one.
    SETWS::ControlaDatosReproceso(c, Registrado("1", "2026-12-15", "1050", "1050"), 5);
    ASSERT_EQ(ui().cajas.size(), 1u);
    const QString& t = ui().cajas[0].texto;
    EXPECT_TRUE(t.contains(QStringLiteral("\r\n\r\nDatos del comprobante registrado en el SIFEN\r\n\r\nTipo de Comprobante..."
                                          "................: 1 - Factura electrónica\r\n")));
    // The registered dEst is 1 and appears here as 001, so the establishment is zero-filled to
    // three digits on its way to the text.
    EXPECT_TRUE(t.contains(QStringLiteral("Número de Comprobante..............: 001-001-0000006\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("Fecha de Emisión.........................: 15/12/2026\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("RUC o Documento del Comprador: 80021477-0\r\n")));
    // a registered text that is not a document
    ui().cajas.clear();
    // The DE element is never closed, so this is not well-formed XML. The failure is shown under
    // the title of the query, not that of the comparison, and the 77 passed as the third argument
    // returns in the name of the file kept.
    EXPECT_FALSE(SETWS::ControlaDatosReproceso(c, QStringLiteral("<rDE><DE></rDE>"), 77));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consultar Comprobante al SIFEN"));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("Error Nº: ")));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSSIFENResp77.xml")));
}

// The QR is read below the registered document with the gate's rule for
// copies: a blank copy names nothing (it is never the QR stored), the QR
// reads the same written with entities or in CDATA, and two values are none.
TEST_F(ReprocesoSifen, TheQrIsReadWithTheGatesRuleForCopies)
{
    // The same address twice: qr as the voucher must store it, and nuestro as the template of
    // Registrado writes it, group and entity included. The two have to change together with that
    // template.
    const QString qr = QStringLiteral("https://ekuatia.set.gov.py/consultas-test/qr?nVersion=150&Id=x");
    const QString nuestro = QStringLiteral("<gCamFuFD><dCarQR>https://ekuatia.set.gov.py/consultas-test/qr?nVersion=150&amp;Id=x"
                                           "</dCarQR></gCamFuFD>");
    // Puts other fields in the place of the QR group. If nuestro no longer matched the template,
    // replace() would change nothing and the rows would silently test the plain document; the
    // ASSERT_NE in the loop guards against that.
    auto con = [&](const QString& campos) {
        return Registrado("1", "2026-12-14", "1050", "1050").replace(nuestro, campos);
    };
    struct Caso {
        const char* nombre;
        QString registrado;
        bool igual;
        QString valor;
    };
    const Caso casos[] = {
        {"a blank dCarQR before ours", con(QStringLiteral("<gCamFuFD><dCarQR> </dCarQR></gCamFuFD>") + nuestro), true, qr},
        {"an empty dCarQR before ours in the same group",
         con(QString(nuestro).replace(QStringLiteral("<gCamFuFD>"), QStringLiteral("<gCamFuFD><dCarQR></dCarQR>"))), true, qr},
        {"written with entities", con(QString(nuestro).replace(QStringLiteral("https:"), QStringLiteral("&#104;ttps:"))), true, qr},
        {"written in CDATA", con(QStringLiteral("<gCamFuFD><dCarQR><![CDATA[") + qr + QStringLiteral("]]></dCarQR></gCamFuFD>")), true,
         qr},
        {"two QRs", con(nuestro + QString(nuestro).replace(QStringLiteral("Id=x"), QStringLiteral("Id=y"))), false, QString()},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ui().cajas.clear();
        ClsCtacliWSFE c = Comprobante();
        ASSERT_NE(k.registrado, Registrado("1", "2026-12-14", "1050", "1050"));
        EXPECT_EQ(SETWS::ControlaDatosReproceso(c, k.registrado, 5), k.igual);
        // For two different QRs the expected value is empty: neither the first nor the last copy
        // may be stored, although all the other fields agree.
        EXPECT_EQ(c.ValorQR, k.valor);
        if (k.igual) {
            EXPECT_TRUE(ui().cajas.empty());
        } else {
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("valores distintos en dCarQR"))) << ui().cajas[0].texto.toStdString();
        }
    }
}

// Checks the three results of the silent query: 1 when the document asked for is registered, 0
// when it is absent, and -1 when the answer does not settle it. Reading a doubtful answer as 0
// would be the costly mistake, so most rows are doubtful ones that must give -1.
TEST_F(ReprocesoSifen, QueryWithoutBoxesTellsFoundAbsentOrUnknown)
{
    struct Caso {
        const char* nombre;
        QString respuesta;
        qint16 resultado;
    };
    const QString cdc = QStringLiteral("01800695631001001000000612026121411234567893");
    // The issuer's number with its check digit, the same nine digits that follow the leading 01 in
    // the CDC. The answers carry it without the last digit, as 80069563.
    ParametrosEmpresa.CuitNumerico = QStringLiteral("800695631");
    // found: the registered document, escaped in the answer
    const QString otro = QString(cdc).replace(QStringLiteral("893"), QStringLiteral("899"));
    // Builds a 422 answer around a document whose Id, issuer and QR can each be made to name
    // something else. The document is escaped before it replaces {DE}, because it travels as text
    // inside the response and not as child nodes.
    auto hallado = [&](const QString& id, const QString& ruc, const QString& qr) {
        return Datos(QStringLiteral("sifen_consde_422.xml"))
            .replace(QStringLiteral("{DE}"),
                     AFIPWS::ReemplazarEntidadesXML(true,
                                                    QStringLiteral("<rDE xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><DE Id=\"") +
                                                              id + QStringLiteral("\"><gDatGralOpe><gEmis><dRucEm>") + ruc +
                                                              QStringLiteral("</dRucEm></gEmis></gDatGralOpe></DE>") +
                                                              CamposFuera(qr) + QStringLiteral("</rDE>")));
    };
    const Caso casos[] = {
        {"422", hallado(cdc, QStringLiteral("80069563"), cdc), 1},
        // another document, or none, is not the one asked
        {"422 of another CDC", hallado(otro, QStringLiteral("80069563"), cdc), -1},
        {"422 of another issuer", hallado(cdc, QStringLiteral("80012345"), cdc), -1},
        {"422 whose QR names another CDC", hallado(cdc, QStringLiteral("80069563"), otro), -1},
        {"420 that carries another document",
         hallado(otro, QStringLiteral("80069563"), otro).replace(QStringLiteral(">0422<"), QStringLiteral(">0420<")), -1},
        {"422 without a document", Datos(QStringLiteral("sifen_consde_422.xml")).replace(QStringLiteral("{DE}"), QStringLiteral("x")), -1},
        {"420", Datos(QStringLiteral("sifen_consde_420.xml")), 0},
        {"421", Datos(QStringLiteral("sifen_consde_421.xml")), -1},
        {"a code the query does not document", Datos(QStringLiteral("sifen_consde_otro.xml")), -1},
        {"processing results", Datos(QStringLiteral("sifen_recepde_rechazado.xml")), -1},
        // copies of the response: those that give the code two messages are
        // no "absent"; those that agree are one answer
        {"420 in copies with other messages", DosRespuestas(QStringLiteral("Documento No Existe en SIFEN o ha sido Rechazado"),
                                                            QStringLiteral("Documento Rechazado")), -1},
        {"420 in copies alike", DosRespuestas(QStringLiteral("Documento No Existe en SIFEN o ha sido Rechazado"),
                                              QStringLiteral("Documento No Existe en SIFEN o ha sido Rechazado")), 0},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // The request list has to hold this row's query alone, since exactly one is expected and
        // its route and body are read from the first position.
        servidor->Olvidar();
        Responder(SETWS::ServicioConsDE, k.respuesta);
        QString respuesta;
        EXPECT_EQ(SETWS::ConsultarDESinMensajes(cdc, respuesta), k.resultado);
        // The raw answer is handed back whatever the result, also for -1, so the caller still has
        // the text when the query decides nothing.
        EXPECT_EQ(respuesta, k.respuesta);
        EXPECT_TRUE(ui().cajas.empty());
        const auto p = servidor->Pedidos();
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].ruta, SETWS::RutaConsDE);
        EXPECT_TRUE(p[0].Texto().contains(QStringLiteral("<dId>001")));
        EXPECT_TRUE(p[0].Texto().contains(QStringLiteral("<dCDC>01800695631001001000000612026121411234567893</dCDC>")));
    }
    // no answer: the transport's box, -1
    servidor->Fijar(SETWS::ServicioConsDE, ServicioFalso::Respuesta::Texto(200, QString()));
    QString respuesta;
    EXPECT_EQ(SETWS::ConsultarDESinMensajes(QStringLiteral("1"), respuesta), -1);
    // The loop expected no boxes and did not clear the log, so the one counted here can come just
    // from this call.
    EXPECT_EQ(ui().cajas.size(), 1u);
}

// Follows the check from the voucher's data to the answer of the service and the user's choice.
// Three things come out: whether issuing may go on, the invoicer flag, and the boxes shown. The
// flag is "N" when no query was made, the service's "S" when its answer is usable, and "I" when it
// is not.
TEST_F(ReprocesoSifen, TaxpayerCheckBeforeIssuing)
{
    // Fills the 0502 template with a state and its description. Both go through QLatin1String, so
    // they have to stay plain ASCII; an accented letter from this UTF-8 source would come out as
    // two characters.
    auto activo = [](const char* estado, const char* descripcion) {
        return Datos(QStringLiteral("sifen_consruc_502.xml"))
            .replace(QStringLiteral("{ESTADO}"), QLatin1String(estado))
            .replace(QStringLiteral("{DESCRIPCION}"), QLatin1String(descripcion));
    };
    struct Caso {
        const char* nombre;
        QString omitir, tipo, ruc;
        QString respuesta;          // empty: no query expected
        bool preguntar;
        std::vector<int> respuestas;
        bool resultado;
        const char* facturador;
        size_t cajas;
    };
    // The three suspended rows share one answer and differ in preguntar and the user's reply: not
    // asked goes on without a box, No stops, Yes goes on. The flag is "S" in all three, because it
    // comes from the service and not from the reply. "zeros" is the one row that is refused
    // without any query.
    const Caso casos[] = {
        {"skipped", QStringLiteral("S"), QStringLiteral("RUC"), QStringLiteral("80021477-0"), {}, true, {}, true, "N", 0},
        {"not a taxpayer", QStringLiteral("N"), QStringLiteral("CI"), QStringLiteral("1234567"), {}, true, {}, true, "N", 0},
        {"zeros", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("0000-0"), {}, true, {}, false, "N", 1},
        {"active", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"), activo("ACT", "ACTIVO"), true, {}, true,
         "S", 0},
        {"suspended, not asked", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"),
         activo("SUS", "SUSPENSION TEMPORAL"), false, {}, true, "S", 0},
        {"suspended, asked, No", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"),
         activo("SUS", "SUSPENSION TEMPORAL"), true, {Interfaz::vbNo}, false, "S", 1},
        {"suspended, asked, Yes", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"),
         activo("SUS", "SUSPENSION TEMPORAL"), true, {Interfaz::vbYes}, true, "S", 1},
        {"501", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"), Datos(QStringLiteral("sifen_consruc_501.xml")),
         true, {}, false, "I", 1},
        // the data of another taxpayer say nothing of the one asked
        {"another taxpayer", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"),
         activo("ACT", "ACTIVO").replace(QStringLiteral(">80021477<"), QStringLiteral(">80012345<")), true, {}, false, "I", 1},
        // whatever the code: another taxpayer's data under 0501 is no answer about ours
        {"another taxpayer under another code", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"),
         activo("ACT", "ACTIVO")
             .replace(QStringLiteral(">80021477<"), QStringLiteral(">80012345<"))
             .replace(QStringLiteral(">0502<"), QStringLiteral(">0501<")),
         true, {}, false, "I", 1},
        // read by local names; the same RUC with a leading zero
        {"ours, other prefixes and a zero", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"),
         activo("ACT", "ACTIVO")
             .replace(QStringLiteral(">80021477<"), QStringLiteral(">080021477<"))
             .replace(QStringLiteral("ns2:"), QStringLiteral("q:"))
             .replace(QStringLiteral("xmlns:ns2"), QStringLiteral("xmlns:q"))
             .replace(QStringLiteral("env:"), QStringLiteral("soap:"))
             .replace(QStringLiteral("xmlns:env"), QStringLiteral("xmlns:soap")),
         true, {}, true, "S", 0},
        // a deciding leaf in two values decides nothing
        {"two codes", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"),
         activo("ACT", "ACTIVO").replace(QStringLiteral("<ns2:dCodRes>0502</ns2:dCodRes>"),
                                         QStringLiteral("<ns2:dCodRes>0502</ns2:dCodRes><ns2:dCodRes>0501</ns2:dCodRes>")),
         true, {}, false, "I", 1},
        {"two invoicer flags", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"),
         activo("ACT", "ACTIVO").replace(QStringLiteral("<ns2:dRUCFactElec>S</ns2:dRUCFactElec>"),
                                         QStringLiteral("<ns2:dRUCFactElec>S</ns2:dRUCFactElec><ns2:dRUCFactElec>N</ns2:dRUCFactElec>")),
         true, {}, false, "I", 1},
        {"two states", QStringLiteral("N"), QStringLiteral("RUC"), QStringLiteral("80021477-0"),
         activo("ACT", "ACTIVO").replace(QStringLiteral("<ns2:dCodEstCons>ACT</ns2:dCodEstCons>"),
                                         QStringLiteral("<ns2:dCodEstCons>ACT</ns2:dCodEstCons><ns2:dCodEstCons>SUS</ns2:dCodEstCons>")),
         true, {}, false, "I", 1},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ui().cajas.clear();
        ui().respuestas = k.respuestas;
        servidor->Olvidar();
        // A row without an answer fixes nothing, and the request count at the end of the loop then
        // has to be 0. That tells a skipped query from one that was made and ignored.
        if (!k.respuesta.isEmpty()) Responder(SETWS::ServicioConsRUC, k.respuesta);
        QString facturador;
        EXPECT_EQ(SETWS::ConsultarFacturadorElectronico(QString(), QString(), k.omitir, k.tipo, k.ruc, facturador, k.preguntar),
                  k.resultado);
        EXPECT_EQ(facturador, QLatin1String(k.facturador));
        ASSERT_EQ(ui().cajas.size(), k.cajas);
        if (k.cajas > 0) { EXPECT_TRUE(ui().cajas[0].titulo.startsWith(QStringLiteral("Consultar si es Facturador Electr"))); }
        // These extra checks are chosen by the start of the row's name, as are those for "two "
        // below. Renaming a row drops them without any failure, so the wording of the names
        // matters.
        if (QLatin1String(k.nombre).startsWith(QLatin1String("another taxpayer"))) {
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("se envió \"80021477\" y la respuesta trae \"80012345\"")));
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
        }
        if (QLatin1String(k.nombre).startsWith(QLatin1String("two "))) {
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("valores distintos"))) << ui().cajas[0].texto.toStdString();
        }
        const auto p = servidor->Pedidos();
        ASSERT_EQ(p.size(), k.respuesta.isEmpty() ? 0 : 1);
        // The voucher carries 80021477-0, but the query must send the number alone, without the
        // hyphen and check digit.
        if (!p.isEmpty()) { EXPECT_TRUE(p[0].Texto().contains(QStringLiteral("<dRUCCons>80021477</dRUCCons>"))); }
    }
}
