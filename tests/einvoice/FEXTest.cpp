// The export-invoice service in both versions: golden requests, answers,
// the query, and the rule that a voucher with an earlier request is asked
// about and, when the authority lacks it, sent again under its own Id.
#include "DigitosJuntos.h"
#include "EmisionPrueba.h"

#include "einvoice/AFIPWSFEX.h"
#include "einvoice/ClsCtacliWSFE.h"

using namespace AFIPWS;
using namespace PruebaEmision;
using PruebaLogs::Motor;

namespace {

// Passed as the first argument to Dorado, Grabacion and Responder, so every golden file and
// recorded answer used below is looked up under this one name.
const QString D = QStringLiteral("fex");


// Prepares the shared company parameters for building documents with no service running. The
// token, the signature and the version are written after Parametros(), so they hold whatever that
// call leaves in them. The parameters are global, so what is set here stays until something sets
// it again.
void Version(const char* v)
{
    Parametros();
    Types::ParametrosEmpresa.WSToken = Token;
    Types::ParametrosEmpresa.WSSign = Firma;
    Types::ParametrosEmpresa.WSVersionXMLFEX = QLatin1String(v);
}

// One variation of the export record. The name becomes part of the golden file's name, so renaming
// a case means renaming its file in both versions; preparar changes a fresh record just before the
// document is built.
struct Caso {
    const char* nombre;
    std::function<void(ClsCtacliWSFE&)> preparar;
};

} // namespace

// Compares documents only: no service and no log are involved. The parameter is the version text
// itself, "0" or "1", which goes both into the company parameters and into the golden file names.
class FEXDocumentos : public ::testing::TestWithParam<const char*> {};

// Each version builds five authorisation documents and one query document, so the two runs compare
// twelve golden files. The checks after each comparison state the escaping and quantity rules on
// their own, so that a golden file renewed by mistake does not hide a broken rule.
TEST_P(FEXDocumentos, GoldenRequests)
{
    const std::vector<Caso> casos = {
        {"permiso_S", [](ClsCtacliWSFE& r) {
             // The raw ampersand at the end makes this text need escaping, so the golden file also
             // pins how the permit is written and not just that it is present.
             r.Despacho = QStringLiteral("19001EC01000123X&");
             r.IDIOMACOMP = QStringLiteral("P");
         }},
        {"permiso_N", [](ClsCtacliWSFE&) {}},
        {"tipo_21", [](ClsCtacliWSFE& r) {
             // A voucher that refers to an earlier one: APLICADO has the same shape as NROREAL,
             // five digits for the point of sale and eight for the number, so this one points to
             // number 40 of point of sale 5.
             r.CodigoAFIP = QStringLiteral("21");
             r.Despacho = QStringLiteral("19001EC01000123X");
             r.APLICADO = QStringLiteral("0000500000040");
             r.CODAPLICADO = QStringLiteral("FE");
             r.CodigoAplicadoAFIP = QStringLiteral("19");
             r.IDIOMACOMP = QStringLiteral("I");
         }},
        {"servicios_20191031", [](ClsCtacliWSFE& r) {
             // This case and the next differ in nothing but the issue date, the last day of one
             // month and the first of the next. Whatever else differs between their golden files
             // is therefore decided by the date.
             r.TIPOEXPORTACION = QStringLiteral("2");
             r.FecEmision = Dia(2019, 10, 31);
         }},
        {"servicios_20191101", [](ClsCtacliWSFE& r) {
             r.TIPOEXPORTACION = QStringLiteral("2");
             r.FecEmision = Dia(2019, 11, 1);
         }},
    };
    const QString v = QLatin1String(GetParam());
    Version(GetParam());
    for (const Caso& c : casos) {
        ClsCtacliWSFE r = Exportacion();
        c.preparar(r);
        // The Id is a fixed text here so that the document is the same on every run; in the flows
        // below it depends on the log row, which a golden file could not hold.
        const QString doc = DocumentoFEXAuthorize(r, QStringLiteral("00005123"));
        EXPECT_TRUE(Dorado(D, QStringLiteral("authorize_v") + v + QLatin1Char('_') + QLatin1String(c.nombre) + QStringLiteral(".xml"), doc));
        // texts of the record escaped once, the others escaped here
        EXPECT_TRUE(doc.contains(QStringLiteral("<Cliente>Importadora do Brasil &amp; Cia</Cliente>")));
        EXPECT_TRUE(doc.contains(QStringLiteral("<Id_impositivo>CNPJ&lt;1&gt;</Id_impositivo>")));
        // Escaping a text that is already escaped would turn &amp; into &amp;amp;, so this catches
        // a field that passes through both places where escaping happens.
        EXPECT_FALSE(doc.contains(QStringLiteral("&amp;amp;")));
        if (v == QLatin1String("1")) {
            // a line without quantity loses it in the record too
            EXPECT_EQ(r.ITCANTIDAD(1), 0);
            EXPECT_EQ(r.ITPRECIO(1), 0);
        } else {
            // Version 0 leaves the record's line as it was, with its quantity of 1. The two
            // branches together pin that the change to the record belongs to version 1 alone.
            EXPECT_EQ(r.ITCANTIDAD(1), 1);
        }
    }
    // A new record again, because those of the loop were altered both by their case and by the
    // building of the document.
    ClsCtacliWSFE r = Exportacion();
    EXPECT_TRUE(Dorado(D, QStringLiteral("getcmp_v") + v + QStringLiteral(".xml"), DocumentoFEXGetCMP(r)));
}

INSTANTIATE_TEST_SUITE_P(Versiones, FEXDocumentos, ::testing::Values("0", "1"),
                         [](const auto& i) { return std::string("v") + i.param; });

// ---------------------------------------------------------------- flows

class FEX : public Fixture {
protected:
    // The service's answer to FEXAuthorize: it names the Id the request gave.
    static ServicioFalso::Respuesta Autoriza(const QString& texto)
    {
        ServicioFalso::Respuesta r = ServicioFalso::Respuesta::Texto(200, texto);
        // The Id sent depends on the log row, so a recorded answer cannot know it beforehand.
        // Echoing it from the request makes the answer belong to that request; without the echo
        // the approval would be refused as one for another Id.
        r.eco = QStringList{QStringLiteral("Id")};
        return r;
    }
    void SetUp() override
    {
        Fixture::SetUp();
        // A skip or a fatal failure inside Fixture::SetUp() only returns from that function, and
        // GoogleTest would let this one go on. Stopping here keeps the rest from running on a
        // fixture that is not ready.
        if (IsSkipped() || HasFatalFailure()) return;
        // Version 1 is the starting point of every flow; a test about version 0 sets it itself,
        // after this line has run.
        Types::ParametrosEmpresa.WSVersionXMLFEX = QStringLiteral("1");
        r = Exportacion();
        // The images get a folder of their own below the test's folder. ApprovedAnswer relies on
        // this to look for answer files there without meeting the dumps, which are written one
        // level up.
        r.DirectorioImagen = Carpeta() + QStringLiteral("imagenes/");
        QDir().mkpath(r.DirectorioImagen);
    }
    QString IdEnviado(int pedido)
    {
        // value() gives an empty request when the index is past the end, so asking for a request
        // that was never sent returns an empty Id and fails the caller's comparison instead of
        // crashing.
        const QString t = servidor->Pedidos().value(pedido).Texto();
        const qsizetype a = t.indexOf(QStringLiteral("<Id>"));
        // Skips the four characters of the opening tag and takes what lies before the closing one:
        // in "<Id>000051</Id>" the tags are found at 0 and 10, so six characters are taken from
        // position 4. Only the first Id of the request is read.
        return a < 0 ? QString() : t.mid(a + 4, t.indexOf(QStringLiteral("</Id>")) - a - 4);
    }
    // Asks for the CAE of voucher n of the export series, the service
    // answering the answer given with the voucher's number in it; the
    // voucher must end without a CAE. eco: the answer names the Id sent.
    void SinCaeParaElNumero(QString respuesta, int n, bool eco = true)
    {
        // The callers count the boxes of this one request, so those of the case before must go
        // first.
        ui().cajas.clear();
        // Makes the answer name voucher n, so that the number is not what gets it refused. An
        // answer whose number the caller already changed to 41 has no 42 left to replace, and so
        // stays another voucher's.
        respuesta.replace(QStringLiteral("<Cbte_nro>42</Cbte_nro>"), QStringLiteral("<Cbte_nro>%1</Cbte_nro>").arg(n));
        servidor->Fijar(QStringLiteral("FEXAuthorize"), eco ? Autoriza(respuesta) : ServicioFalso::Respuesta::Texto(200, respuesta));
        ClsCtacliWSFE e = Exportacion();
        e.DirectorioImagen = r.DirectorioImagen;
        // Pads the number to eight digits behind the point of sale: 61 gives "0000500000061".
        // Callers pass a new number each time, because a voucher with an earlier row would be
        // asked about first and the answer under test might never be reached.
        e.NROREAL = QStringLiteral("00005%1").arg(n, 8, 10, QLatin1Char('0'));
        EXPECT_FALSE(SolicitarCAEWSFEX(e));
        EXPECT_TRUE(e.Cai.isEmpty());
        // The record must say "E" and not "R": an approval that cannot be accepted is an error,
        // and the authority has not rejected the voucher.
        EXPECT_EQ(e.RESULTADO, QStringLiteral("E"));
    }
    // The export voucher number 42, which is the number the recorded answers name. Tests that need
    // another number build their own record and copy only the image folder from this one.
    ClsCtacliWSFE r;
};

TEST_P(FEX, ApprovedAnswer)
{
    // Saving of the XML is switched on so that the check for an empty image folder further down
    // has a meaning: no answer file appears there even with the setting on.
    Types::ParametrosEmpresa.WSGuardarXML = QStringLiteral("S");
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorizev1_A.xml"))));
    ASSERT_TRUE(SolicitarCAEWSFEX(r));
    const qint32 id = UltimaFila();
    // The Id is the point of sale followed by the row's ID padded to ten digits, so row 1 sends
    // "000050000000001". The fixed width is what keeps two points of sale from ever sharing an Id.
    EXPECT_EQ(IdEnviado(0), QStringLiteral("00005%1").arg(id, 10, 10, QLatin1Char('0')));
    EXPECT_EQ(r.Cai, QStringLiteral("69450000000019"));
    EXPECT_EQ(r.VTOCAI, Dia(2019, 11, 15));
    // Fila takes an SQL expression, so several columns can be compared as one text. The || must
    // join texts in all three engines; MySQL by default reads it as a logical or, so the
    // connection Fila uses has to have it set as concatenation.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||REPROCESO"), id), QStringLiteral("A|N"));
    // The action carries the namespace of version 1, so this also shows that the version parameter
    // reaches the transport header as well as the document.
    EXPECT_EQ(servidor->Pedidos().value(0).Cabecera("SOAPAction"), QByteArray("http://ar.gov.afip.dif.fexv1/FEXAuthorize"));
    // The request is kept in the log for later queries and resends, but the access token must not
    // be kept with it.
    EXPECT_FALSE(Fila(QStringLiteral("XMLENVIADO"), id).contains(Token));
    // the authorisation writes no answer file
    EXPECT_TRUE(QDir(r.DirectorioImagen).entryList({QStringLiteral("*.xml")}).isEmpty());
    EXPECT_TRUE(ui().cajas.empty());
}

// A fault in the body stays a fault beside an approval, however empty or in
// whichever namespace it is written: nothing of the answer is taken.
TEST_P(FEX, AFaultBesideAnApprovalIsAFault)
{
    // The three forms cover a fault with no content, one whose code and text are only blanks, and
    // one in the SOAP 1.2 namespace under a prefix of its own. Detecting a fault by its text, or
    // by the prefix "soap", would miss at least one of them.
    const char* faltas[] = {
        "<soap:Fault/>",
        "<soap:Fault><faultcode> </faultcode><faultstring> </faultstring></soap:Fault>",
        "<env:Fault xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Code><env:Value>env:Receiver</env:Value>"
        "</env:Code><env:Reason><env:Text>Caido</env:Text></env:Reason></env:Fault>",
    };
    int n = 42;
    for (const char* falta : faltas) {
        SCOPED_TRACE(falta);
        ui().cajas.clear();
        // The approval is made right for voucher n before the fault is added at the end of the
        // body. The fault is then the only thing wrong with the answer, and the refusal can come
        // from nothing else.
        servidor->Fijar(QStringLiteral("FEXAuthorize"),
                        Autoriza(Grabacion(D, QStringLiteral("authorizev1_A.xml"))
                                     .replace(QStringLiteral("<Cbte_nro>42</Cbte_nro>"), QStringLiteral("<Cbte_nro>%1</Cbte_nro>").arg(n))
                                     .replace(QStringLiteral("</soap:Body>"), QString::fromLatin1(falta) + QStringLiteral("</soap:Body>"))));
        ClsCtacliWSFE e = Exportacion();
        e.DirectorioImagen = r.DirectorioImagen;
        // The number moves on only here, after the answer was built with the same value, so the
        // record and the answer agree: 42, 43 and 44 in turn. A new number also keeps each case
        // clear of the row left by the one before.
        e.NROREAL = QStringLiteral("00005%1").arg(n++, 8, 10, QLatin1Char('0'));
        EXPECT_FALSE(SolicitarCAEWSFEX(e));
        EXPECT_TRUE(e.Cai.isEmpty());
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), UltimaFila()), QStringLiteral("E"));
        EXPECT_EQ(Cajas(QStringLiteral("Error al Consumir o Respuesta del WS")), 1);
    }
}

// Three outcomes that give no CAE, each with a voucher number of its own so that none finds an
// earlier row: a rejection with motives is stored as "R", an error of the service as "E" with its
// code and text, and a result that is neither approval nor rejection as "E" too.
TEST_P(FEX, RejectionsErrorsAndUndefinedResults)
{
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorizev1_R.xml"))));
    EXPECT_FALSE(SolicitarCAEWSFEX(r));
    qint32 id = UltimaFila();
    // one box per motive
    EXPECT_EQ(Cajas(QStringLiteral("Rechazo de la Solicitud")), 2);
    // Both motives go into one column joined by a semicolon, although each was shown in a box of
    // its own.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||MOTIVO"), id), QStringLiteral("R|01;05"));
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("WSFEXEnv") + QString::number(id) + QStringLiteral(".xml")));

    ui().cajas.clear();
    ClsCtacliWSFE e = Exportacion();
    e.NROREAL = QStringLiteral("0000500000043");
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorizev1_error.xml"))));
    EXPECT_FALSE(SolicitarCAEWSFEX(e));
    id = UltimaFila();
    EXPECT_EQ(Cajas(QStringLiteral("Error al Solicitar el CAE")), 1);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||MOTIVO||'|'||DESCRIPCIONERROR"), id),
              QStringLiteral("E|1535|El campo Dst_cmp es inválido"));
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("WSFEXResp") + QString::number(id) + QStringLiteral(".xml")));

    ui().cajas.clear();
    ClsCtacliWSFE p = Exportacion();
    p.NROREAL = QStringLiteral("0000500000044");
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorizev1_P.xml"))));
    EXPECT_FALSE(SolicitarCAEWSFEX(p));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), UltimaFila()), QStringLiteral("E"));
    EXPECT_TRUE(p.Cai.isEmpty());
    EXPECT_EQ(Cajas(QStringLiteral("Error al Solicitar el CAE")), 1);
    // Comes last on purpose: by now the rejection and the error have written their dumps, so there
    // are files in the folder to search for the token and the signature.
    SinSecretosEnCarpeta();
}

// A refusal may name nothing of the voucher, never another one: another
// voucher's refusal decides nothing of ours (one box, error 91, "E").
TEST_P(FEX, ARefusalOfAnotherVoucherDecidesNothingOfOurs)
{
    const QString rechazo = Grabacion(D, QStringLiteral("authorizev1_R.xml"));
    // Each case gives the text to add to the recorded refusal and the result and error code the
    // row must end with. The last case is the control: the same refusal naming our voucher is a
    // true rejection, so the addition itself is not what turns the others into errors.
    const struct {
        const char* caso;
        QString nombra;   // what the refusal names of the voucher (ours is %1)
        QString fila;
    } casos[] = {
        {"another voucher", QStringLiteral("<Cbte_nro>77</Cbte_nro>"), QStringLiteral("E|91")},
        {"another issuer", QStringLiteral("<Cuit>20111111112</Cuit><Cbte_nro>%1</Cbte_nro>"), QStringLiteral("E|91")},
        {"ours", QStringLiteral("<Cbte_nro>%1</Cbte_nro>"), QStringLiteral("R|0")},
    };
    int n = 60;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        // The added elements go right after the Id. The %1 in them becomes the current number,
        // from 61 onwards; "another voucher" has no %1 and keeps its 77, which none of the cases
        // uses.
        servidor->Fijar(QStringLiteral("FEXAuthorize"),
                        Autoriza(QString(rechazo).replace(QStringLiteral("</Id>"),
                                                          QStringLiteral("</Id>") + QString(c.nombra).replace(QStringLiteral("%1"), QString::number(n)))));
        ClsCtacliWSFE e = Exportacion();
        e.DirectorioImagen = r.DirectorioImagen;
        e.NROREAL = QStringLiteral("00005%1").arg(n, 8, 10, QLatin1Char('0'));
        EXPECT_FALSE(SolicitarCAEWSFEX(e));
        EXPECT_TRUE(e.Cai.isEmpty());
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR"), UltimaFila()), c.fila);
        // The motives of a refusal that is not ours must not reach the record either, or the user
        // would be told of faults in a voucher the authority did not judge.
        EXPECT_EQ(e.MOTIVO, c.fila.startsWith(QLatin1Char('E')) ? QString() : QStringLiteral("01;05"));
        if (c.fila.startsWith(QLatin1Char('E'))) {
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
        }
    }
}

TEST_P(FEX, ATimedOutVoucherIsAskedAboutAndNeverSentTwice)
{
    auto tarde = Autoriza(Grabacion(D, QStringLiteral("authorizev1_A.xml")));
    // The delay outlasts the client's wait, so the service has received the request but the caller
    // never learns the result. That is the state in which sending again without asking could
    // authorise a sale twice.
    tarde.demora = 3.5;
    servidor->Fijar(QStringLiteral("FEXAuthorize"), tarde);
    EXPECT_FALSE(SolicitarCAEWSFEX(r));
    const qint32 id = UltimaFila();
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id), QStringLiteral("E"));
    // the record says what the row says, never a rejection
    EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
    ui().cajas.clear();
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmpv1.xml"));
    // A new record with the same voucher number stands for a later attempt by the user. The row
    // left by the first attempt is what makes the code ask before it sends.
    ClsCtacliWSFE otra = Exportacion();
    otra.DirectorioImagen = r.DirectorioImagen;
    ASSERT_TRUE(SolicitarCAEWSFEX(otra));
    // The query's recording ends in 20 and the authorisation's in 19, so this CAE can only have
    // come from the register. The row ends as "C", not the "A" of a direct approval, and the
    // counts below show that no second row or request was made.
    EXPECT_EQ(otra.Cai, QStringLiteral("69450000000020"));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id), QStringLiteral("C"));
    EXPECT_EQ(Filas(), 1);
    EXPECT_EQ(servidor->Cuenta(QStringLiteral("FEXAuthorize")), 1);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(FEX, VersionZeroResendsItsIdWhenTheAuthorityLacksTheVoucher)
{
    Types::ParametrosEmpresa.WSVersionXMLFEX = QStringLiteral("0");
    auto tarde = Autoriza(Grabacion(D, QStringLiteral("authorize_A.xml")));
    tarde.demora = 3.5;
    // Only this one answer is late; a prompt one is set further down, before the second attempt,
    // so that the resend can succeed.
    servidor->Encolar(QStringLiteral("FEXAuthorize"), {tarde});
    EXPECT_FALSE(SolicitarCAEWSFEX(r));
    const qint32 id = UltimaFila();
    const QString primero = IdEnviado(0);
    EXPECT_EQ(primero, QStringLiteral("00005%1").arg(id, 10, 10, QLatin1Char('0')));
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmp_1020.xml"));
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorize_A.xml"))));
    ClsCtacliWSFE otra = Exportacion();
    otra.DirectorioImagen = r.DirectorioImagen;
    ASSERT_TRUE(SolicitarCAEWSFEX(otra));
    const auto pedidos = servidor->Pedidos();
    // The exact sequence is the point: the authorisation whose answer was lost, the query, and the
    // authorisation again. The indexes used below depend on this count.
    ASSERT_EQ(pedidos.size(), 3);
    EXPECT_EQ(pedidos[1].operacion, QStringLiteral("FEXGetCMP"));
    // The resend must carry the first Id. If the first request did reach the authority after all,
    // the service recognises the Id and gives its earlier result, where a new Id would ask for a
    // second voucher.
    EXPECT_EQ(IdEnviado(2), primero);
    EXPECT_EQ(Filas(), 1);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id), QStringLiteral("A"));
}

// Point of sale 12, then point of sale 1 a score of rows later, on one
// day's log: as text followed by the row their ids were one number, and the
// service answers a known id with its earlier result. Each goes out under
// an id of its own, a long, and both are approved.
TEST_P(FEX, PointsOfSaleWhoseDigitsRunTogetherSendIdsOfTheirOwn)
{
    auto aprueba = ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("authorizev1_A.xml")));
    // The vouchers here belong to points of sale 12 and 1, not to the recording's own, so the
    // answer has to echo the point of sale and the number besides the Id to count as theirs.
    aprueba.eco = QStringList{QStringLiteral("Id"), QStringLiteral("Punto_vta"), QStringLiteral("Cbte_nro")};
    servidor->Fijar(QStringLiteral("FEXAuthorize"), aprueba);
    auto exportacion = [&](const QString& puntoVenta, int numero) {
        ClsCtacliWSFE e = Exportacion();
        e.DirectorioImagen = r.DirectorioImagen;
        e.NROREAL = puntoVenta + QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'));
        return e;
    };
    ClsCtacliWSFE doce = exportacion(QStringLiteral("00012"), 42);
    ASSERT_TRUE(SolicitarCAEWSFEX(doce));
    const qint32 filaDoce = UltimaFila();
    // The row at which the unpadded forms would meet. If 12 had row 3, its Id would be 00012 and
    // 3, which is 123 as a number; point of sale 1 at row 23 gives 00001 and 23, also 123. Padded
    // to ten digits they are 120000000003 and 10000000023.
    const qint32 filaUno = PruebaLogs::FilaJunta(filaDoce);
    // Fills the log up to the row wanted, using vouchers of another point of sale so that neither
    // voucher under test gets an earlier row. None of this reaches the service, as the count of
    // two requests below confirms.
    ASSERT_TRUE(PruebaLogs::ConsultasHasta(base, filaUno, [&](int n) { return exportacion(QStringLiteral("00005"), 100 + n); }));
    ClsCtacliWSFE uno = exportacion(QStringLiteral("00001"), 42);
    ASSERT_TRUE(SolicitarCAEWSFEX(uno));
    ASSERT_EQ(UltimaFila(), filaUno);
    const auto pedidos = servidor->Pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    bool largoDoce = false, largoUno = false;
    // Compared as numbers and not as texts, because the clash is between numbers: "000123" and
    // "0000123" differ as texts but have the same value. The flags show that each Id converts to a
    // 64-bit integer whole.
    const qint64 idDoce = PruebaLogs::Elemento(pedidos[0].Texto(), QStringLiteral("Id")).toLongLong(&largoDoce);
    const qint64 idUno = PruebaLogs::Elemento(pedidos[1].Texto(), QStringLiteral("Id")).toLongLong(&largoUno);
    EXPECT_TRUE(largoDoce && largoUno);
    EXPECT_NE(idDoce, idUno);
    EXPECT_EQ(doce.Cai, QStringLiteral("69450000000019"));
    EXPECT_EQ(uno.Cai, QStringLiteral("69450000000019"));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), filaDoce), QStringLiteral("A"));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), filaUno), QStringLiteral("A"));
    // the same id again under each row
    servidor->Olvidar();
    // Asking again for a voucher that already has a row leads to a query. The register says it
    // lacks it, so the last request sent is the authorisation, which must repeat both the Id and
    // the row.
    ClsCtacliWSFE otraVez = exportacion(QStringLiteral("00001"), 42);
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmpv1_1020.xml"));
    ASSERT_TRUE(SolicitarCAEWSFEX(otraVez));
    EXPECT_EQ(PruebaLogs::Elemento(servidor->Pedidos().constLast().Texto(), QStringLiteral("Id")).toLongLong(), idUno);
    EXPECT_EQ(UltimaFila(), filaUno);
}

// One day's log: y rejected; z, the next sale, takes the number the
// authority never took, and goes out under a row and an Id of its own (a
// service answers a known Id with its earlier result); y's row keeps its
// rejection. A row whose request went out under the Id's former form (the
// point of sale followed by the row's ID as it is) and whose answer was
// lost goes out again under that Id.
TEST_P(FEX, ARejectedRowIsTakenUpByNoLaterRequestALostOneKeepsItsId)
{
    // Gives the Id of the latest authorisation: later requests overwrite earlier ones, and the
    // queries in between are passed over. It is empty when no authorisation was sent.
    const auto idAutorizacion = [&] {
        QString id;
        for (const auto& p : servidor->Pedidos())
            if (p.operacion == QLatin1String("FEXAuthorize")) id = PruebaLogs::Elemento(p.Texto(), QStringLiteral("Id"));
        return id;
    };
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorizev1_R.xml"))));
    EXPECT_FALSE(SolicitarCAEWSFEX(r));
    const qint32 filaY = UltimaFila();
    const QString idY = idAutorizacion();
    // The rejected row is copied before the next sale so that it can be compared afterwards. The
    // customer is included because it would show that the row had been taken over by the other
    // sale.
    const QString filaRechazada = Fila(QStringLiteral("RESULTADO||'|'||MOTIVO||'|'||CLIENTE"), filaY);
    const QString respuestaY = Fila(QStringLiteral("XMLDEVUELTO"), filaY);
    ASSERT_EQ(filaRechazada, QStringLiteral("R|01;05|E001"));
    // If the code asks about the number it learns that the authority does not have it, so the
    // query gives no reason to hold the new sale back.
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmpv1_1020.xml"));
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorizev1_A.xml"))));
    ClsCtacliWSFE z = Exportacion();
    z.DirectorioImagen = r.DirectorioImagen;
    // The voucher number stays that of the rejected one; only the customer changes. The two sales
    // can then be told apart in the log by CLIENTE alone.
    z.NROREALCLI = z.Cliente = QStringLiteral("E002");
    ASSERT_TRUE(SolicitarCAEWSFEX(z));
    EXPECT_NE(idAutorizacion(), idY);
    const qint32 filaZ = UltimaFila();
    EXPECT_NE(filaZ, filaY);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CLIENTE"), filaZ), QStringLiteral("A|E002"));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||MOTIVO||'|'||CLIENTE"), filaY), filaRechazada);
    EXPECT_EQ(Fila(QStringLiteral("XMLDEVUELTO"), filaY), respuestaY);

    // a row of the former form, its answer lost
    ClsCtacliWSFE v = Exportacion();
    v.DirectorioImagen = r.DirectorioImagen;
    v.NROREAL = QStringLiteral("0000500000043");
    // The row is made by hand, since the flow no longer produces the former Id: first an inserted
    // request, then an update that leaves it as a timed-out one, with its document, the result "E"
    // and no answer.
    const qint32 fila = InsertarAFIPWSFE(v, QStringLiteral("S"));
    ASSERT_GT(fila, 0);
    // Without padding, row 3 gives "000053", where the current form would be "000050000000003".
    // The resend is expected to use the former text, so the Id cannot simply be worked out again
    // from the row.
    const QString anterior = QStringLiteral("00005") + QString::number(fila);
    ASSERT_TRUE(ActualizoAFIPWSFE(fila, DocumentoFEXAuthorize(v, anterior), QString(), QStringLiteral("E"), QString(), QString(),
                                  TransporteHttp::ErrorTiempoAgotado, QString(), v));
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorizev1_A.xml"))
                                                                 .replace(QStringLiteral("<Cbte_nro>42</Cbte_nro>"),
                                                                          QStringLiteral("<Cbte_nro>43</Cbte_nro>"))));
    // Copied from the record that made the row, so the voucher is the same in every field and is
    // recognised as the one whose answer was lost.
    ClsCtacliWSFE otraVez = v;
    ASSERT_TRUE(SolicitarCAEWSFEX(otraVez));
    EXPECT_EQ(idAutorizacion(), anterior);
    EXPECT_EQ(UltimaFila(), fila);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), fila), QStringLiteral("A"));
}

TEST_P(FEX, QueryComparesTheTotalOnlyInTheNewerVersion)
{
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmpv1_un_centavo.xml"));
    // The result False here, against True for the version 0 recording below, is the whole
    // difference between the versions. The box is that of the reprocess check, so the answer was
    // read and compared and was not refused for its form.
    EXPECT_FALSE(ConsultarComprobanteWSFEX(3, r));
    // the registration is another voucher's: none of it taken
    EXPECT_TRUE(r.Cai.isEmpty());
    EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
    EXPECT_EQ(Cajas(QStringLiteral("Control de Datos de Reproceso")), 1);
    // Stays in force to the end of the test, so the query for a voucher the authority lacks also
    // runs in version 0.
    Types::ParametrosEmpresa.WSVersionXMLFEX = QStringLiteral("0");
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmp_un_centavo.xml"));
    ClsCtacliWSFE v0 = Exportacion();
    EXPECT_TRUE(ConsultarComprobanteWSFEX(3, v0));
    // the authority lacks it: True, not registered
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmp_1020.xml"));
    ClsCtacliWSFE n = Exportacion();
    EXPECT_TRUE(ConsultarComprobanteWSFEX(3, n));
    // The return value alone cannot tell a registered voucher from a missing one, since both give
    // True. A caller must look at this flag before it takes anything from the record.
    EXPECT_FALSE(n.RegistradoEnAFIP);
}

// The registered data the reprocess check compares are read in every copy
// of our node: two values of one (a leaf twice, or a second copy of the
// node) are no match, never the first one's.
TEST_P(FEX, TwoValuesOfARegisteredDatumAreNoMatch)
{
    const QString grabada = Grabacion(D, QStringLiteral("getcmpv1.xml"));
    // Cuts out the whole node with its tags; 15 is the length of the closing tag, which indexOf
    // leaves out because it gives the tag's start.
    const QString nodo = grabada.mid(grabada.indexOf(QStringLiteral("<FEXResultGet>")),
                                     grabada.indexOf(QStringLiteral("</FEXResultGet>")) + 15 - grabada.indexOf(QStringLiteral("<FEXResultGet>")));
    // In each case the first value is the right one and the second contradicts it. Reading only
    // the first would confirm the voucher, so these answers fail only if every copy is read.
    const struct {
        const char* caso;
        QString respuesta;
    } casos[] = {
        {"the total twice", QString(grabada).replace(QStringLiteral("<Imp_total>1500.00</Imp_total>"),
                                                     QStringLiteral("<Imp_total>1500.00</Imp_total><Imp_total>1.00</Imp_total>"))},
        {"the client twice", QString(grabada).replace(QStringLiteral("<Cuit_pais_cliente>50000000016</Cuit_pais_cliente>"),
                                                      QStringLiteral("<Cuit_pais_cliente>50000000016</Cuit_pais_cliente>"
                                                                     "<Cuit_pais_cliente>50000000024</Cuit_pais_cliente>"))},
        {"a second node of another date",
         QString(grabada).replace(nodo, nodo + QString(nodo).replace(QStringLiteral("<Fecha_cbte>20191105<"),
                                                                     QStringLiteral("<Fecha_cbte>20191106<")))},
    };
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmpv1.xml"));
    // The untouched recording is confirmed first. This proves that the refusals in the loop come
    // from the repeated values and not from something else in the recording.
    ASSERT_TRUE(ConsultarComprobanteWSFEX(3, r));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor->Fijar(QStringLiteral("FEXGetCMP"), ServicioFalso::Respuesta::Texto(200, c.respuesta));
        ClsCtacliWSFE e = Exportacion();
        // Receives the reason of the refusal. It has to be filled, because the authorisation flow
        // writes that reason to the row.
        QString rechazo;
        EXPECT_FALSE(ConsultarComprobanteWSFEX(3, e, &rechazo));
        EXPECT_FALSE(rechazo.isEmpty());
    }
}

TEST_P(FEX, AReprocessAnswerOfAnotherVoucherIsNoSuccess)
{
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorizev1_reproceso.xml"))));
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmpv1_otro_numero.xml"));
    EXPECT_FALSE(SolicitarCAEWSFEX(r));
    // neither the record nor the row keeps the unconfirmed approval
    EXPECT_TRUE(r.Cai.isEmpty());
    EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
    // an answer about another voucher decides nothing: error 91, not the reprocess check
    RechazadaConMotivo(UltimaFila(), QStringLiteral("no corresponde a lo consultado"), QStringLiteral("Respuesta de la AFIP"));
    EXPECT_EQ(Cajas(QStringLiteral("Control de Datos de Reproceso")), 0);
}

// An approval the service says it re-processed is the register's to confirm:
// anything short of this voucher registered with this CAE leaves the row and
// the record "E" with the reason, the dumps and a box.
// An approval that says both "re-processed" and "not", in two copies of its
// node or its leaf, is confirmed by the register as a re-processed one.
TEST_P(FEX, AReprocessSaidTwoWaysIsConfirmedByTheRegister)
{
    const QString aprobada = Grabacion(D, QStringLiteral("authorizev1_A.xml"));
    // The same cut as for the query's node, with 16 for the longer closing tag. Having the full
    // node allows a second copy to be placed beside the first.
    const QString nodo = aprobada.mid(aprobada.indexOf(QStringLiteral("<FEXResultAuth>")),
                                      aprobada.indexOf(QStringLiteral("</FEXResultAuth>")) + 16 - aprobada.indexOf(QStringLiteral("<FEXResultAuth>")));
    // Both answers say "N" first and "S" after it, once within a node and once across two nodes.
    // Taking the first value would accept the approval without asking the register.
    const QString casos[] = {
        QString(aprobada).replace(QStringLiteral("<Reproceso>N</Reproceso>"), QStringLiteral("<Reproceso>N</Reproceso><Reproceso>S</Reproceso>")),
        QString(aprobada).replace(nodo, nodo + QString(nodo).replace(QStringLiteral("<Reproceso>N<"), QStringLiteral("<Reproceso>S<"))),
    };
    // the register holds another CAE: the approval is no success
    Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmpv1.xml"));
    for (const QString& c : casos) {
        ui().cajas.clear();
        servidor->Olvidar();
        Responder(QStringLiteral("FEXGetCMP"), D, QStringLiteral("getcmpv1.xml"));
        servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(c));
        ClsCtacliWSFE e = Exportacion();
        e.DirectorioImagen = r.DirectorioImagen;
        EXPECT_FALSE(SolicitarCAEWSFEX(e));
        // One query proves that the register was asked. Without this check, a refusal caused by
        // the contradiction itself would look the same.
        EXPECT_EQ(servidor->Cuenta(QStringLiteral("FEXGetCMP")), 1);
        EXPECT_TRUE(e.Cai.isEmpty());
        // Both cases use voucher 42. If the row stayed, the next case would find an earlier
        // request and start with a query instead of the authorisation it means to test.
        base.Sql(QStringLiteral("DELETE FROM AFIPWSFE"));
    }
}

TEST_P(FEX, AReprocessedApprovalCountsOnlyAsTheRegisterConfirmsIt)
{
    const QString reproceso = Grabacion(D, QStringLiteral("authorizev1_reproceso.xml"));
    const QString cae = QStringLiteral("69450000000019");
    // The query's recording with its CAE changed to the one in the approval, so that register and
    // approval agree. The unchanged recording serves below as the register holding another CAE.
    const QString registrada = Grabacion(D, QStringLiteral("getcmpv1.xml")).replace(QStringLiteral("69450000000020"), cae);
    const QString respuestaAfip = QStringLiteral("Respuesta de la AFIP"), error = QStringLiteral("Error al Solicitar el CAE");
    // An empty motivo marks the one case that must be confirmed. The others give the reason
    // expected in the row and the title of the box, which tells whether the answer's form, the
    // comparison of data or the authorisation itself refused it.
    const struct {
        const char* caso;
        QString consulta;
        QString motivo, titulo;
    } casos[] = {
        {"confirmed", registrada, {}, {}},
        {"query CAE NaN", QString(registrada).replace(cae, QStringLiteral("NaN")), QStringLiteral("no tiene 14 dígitos"), respuestaAfip},
        {"query due 1900", QString(registrada).replace(QStringLiteral("20191115</Fch_venc_Cae>"), QStringLiteral("19000101</Fch_venc_Cae>")),
         QStringLiteral("es anterior a la fecha del comprobante"), respuestaAfip},
        {"query result A then R",
         QString(registrada).replace(QStringLiteral("<Resultado>A</Resultado>"),
                                     QStringLiteral("<Resultado>A</Resultado><Resultado>R</Resultado>")),
         QStringLiteral("no registra el comprobante como aceptado"), respuestaAfip},
        {"registered customer differs", QString(registrada).replace(QStringLiteral("50000000016"), QStringLiteral("50000000017")),
         QStringLiteral("no coinciden"), QStringLiteral("Control de Datos de Reproceso")},
        {"another CAE registered", Grabacion(D, QStringLiteral("getcmpv1.xml")), QStringLiteral("registra otro CAE (\"69450000000020\")"),
         error},
        {"not registered", Grabacion(D, QStringLiteral("getcmp_1020.xml")), QStringLiteral("no registra el comprobante reprocesado"),
         error},
    };
    int n = 80;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        // The same number goes into the approval and into the query's answer, so the only
        // disagreement between them is the one the case brings in.
        const QString numero = QStringLiteral("<Cbte_nro>%1</Cbte_nro>").arg(n);
        servidor->Fijar(QStringLiteral("FEXAuthorize"),
                        Autoriza(QString(reproceso).replace(QStringLiteral("<Cbte_nro>42</Cbte_nro>"), numero)));
        servidor->Fijar(QStringLiteral("FEXGetCMP"), ServicioFalso::Respuesta::Texto(
                                                         200, QString(c.consulta).replace(QStringLiteral("<Cbte_nro>42</Cbte_nro>"), numero)));
        ClsCtacliWSFE e = Exportacion();
        e.DirectorioImagen = r.DirectorioImagen;
        e.NROREAL = QStringLiteral("00005%1").arg(n, 8, 10, QLatin1Char('0'));
        const bool confirmada = c.motivo.isEmpty();
        EXPECT_EQ(SolicitarCAEWSFEX(e), confirmada);
        EXPECT_EQ(e.Cai, confirmada ? cae : QString());
        EXPECT_EQ(e.RESULTADO, confirmada ? QStringLiteral("A") : QStringLiteral("E"));
        const qint32 id = UltimaFila();
        // The row keeps the mark of a reprocess whether or not the register confirmed it, so a
        // refused row still shows why a query was made.
        EXPECT_EQ(Fila(QStringLiteral("REPROCESO"), id), QStringLiteral("S"));
        if (confirmada) {
            EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id), QStringLiteral("A"));
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        RechazadaConMotivo(id, c.motivo, c.titulo);
        EXPECT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEXResp") + QString::number(id) + QStringLiteral(".xml")));
    }
}

// An "A" counts only with a CAE of 14 digits, a valid due date and the
// voucher sent; the query takes over nothing less.
TEST_P(FEX, AnApprovalWithoutAWellFormedCaeOfTheVoucherSentAuthorisesNothing)
{
    const QString aprobada = Grabacion(D, QStringLiteral("authorizev1_A.xml"));
    // Each case replaces the text de by a in a good approval. The markup case splits the CAE so
    // that its pieces, if joined, would again give the 14 digits, and the due date falls on 31
    // November, which has eight digits but is no day.
    const struct {
        const char* caso;
        QString de, a;
    } casos[] = {
        {"NaN", QStringLiteral("<Cae>69450000000019</Cae>"), QStringLiteral("<Cae>NaN</Cae>")},
        {"empty", QStringLiteral("<Cae>69450000000019</Cae>"), QStringLiteral("<Cae></Cae>")},
        {"markup", QStringLiteral("<Cae>69450000000019</Cae>"), QStringLiteral("<Cae>6945<x>0000000019</x></Cae>")},
        {"due date no date", QStringLiteral("20191115</Fch_venc_Cae>"), QStringLiteral("20191131</Fch_venc_Cae>")},
        {"another voucher", QStringLiteral("<Cbte_nro>42</Cbte_nro>"), QStringLiteral("<Cbte_nro>41</Cbte_nro>")},
    };
    int n = 60;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        SinCaeParaElNumero(QString(aprobada).replace(c.de, c.a), ++n);
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), UltimaFila()), QStringLiteral("E"));
        EXPECT_EQ(Cajas(QStringLiteral("Error al Solicitar el CAE")), 1);
    }
    // the query
    ui().cajas.clear();
    servidor->Fijar(QStringLiteral("FEXGetCMP"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("getcmpv1.xml"))
                                                             .replace(QStringLiteral("69450000000020"), QStringLiteral("NaN"))));
    // The same rule holds when the CAE comes from the register: a query cannot bring in what an
    // authorisation would refuse. The box has another title here because the query, and not the
    // authorisation, refuses it.
    EXPECT_FALSE(ConsultarComprobanteWSFEX(3, r));
    EXPECT_TRUE(r.Cai.isEmpty());
    EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
    EXPECT_EQ(Cajas(QStringLiteral("Respuesta de la AFIP")), 1);
}

// An approval counts only for the Id, issuer and date sent, and a CAE of
// zeros is none: each refusal names what the answer gave.
TEST_P(FEX, AnApprovalOfAnotherIdIssuerOrDateOrWithACaeOfZerosAuthorisesNothing)
{
    const QString aprobada = Grabacion(D, QStringLiteral("authorizev1_A.xml"));
    // The flag otro separates an answer that belongs to another request, error 91, from one that
    // is ours but has no usable CAE, whose code stays 0. Two contradicting issuers count as the
    // first kind.
    const struct {
        const char* caso;
        QString de, a, motivo;
        bool otro;   // another voucher's: error 91
    } casos[] = {
        {"another issuer", QStringLiteral("<Cuit>30712345671</Cuit>"), QStringLiteral("<Cuit>30712345672</Cuit>"),
         QStringLiteral("otro valor de CUIT del emisor (enviado \"30712345671\", recibido \"30712345672\")"), true},
        {"another date", QStringLiteral("<Fch_cbte>20191105</Fch_cbte>"), QStringLiteral("<Fch_cbte>20191104</Fch_cbte>"),
         QStringLiteral("otro valor de fecha del comprobante (enviado \"20191105\", recibido \"20191104\")"), true},
        {"another Id", QString(), QString(), QStringLiteral("otro valor de Id de la solicitud (enviado \"00005"), true},
        {"two issuers", QStringLiteral("<Cuit>30712345671</Cuit>"), QStringLiteral("<Cuit>30712345671</Cuit><Cuit>20111111112</Cuit>"),
         QStringLiteral("valores distintos de CUIT del emisor (\"30712345671\" y \"20111111112\")"), true},
        {"CAE of zeros", QStringLiteral("<Cae>69450000000019</Cae>"), QStringLiteral("<Cae>00000000000000</Cae>"),
         QStringLiteral("el CAE de la respuesta (\"00000000000000\") es de ceros"), false},
        // the service always names the Id and the issuer
        {"no issuer", QStringLiteral("<Cuit>30712345671</Cuit>"), QString(), QStringLiteral("la respuesta no trae CUIT del emisor"), true},
        {"no Id", QStringLiteral("<Id>00005123</Id>"), QString(), QStringLiteral("la respuesta no trae Id de la solicitud"), true},
    };
    int n = 90;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // "another Id": the recorded answer's own, not the one sent
        SinCaeParaElNumero(c.de.isEmpty() ? aprobada : QString(aprobada).replace(c.de, c.a), ++n, !c.de.isEmpty());
        const qint32 id = UltimaFila();
        RechazadaConMotivo(id, c.motivo, QStringLiteral("Error al Solicitar el CAE"));
        EXPECT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.contains(c.motivo)) << ui().cajas[0].texto.toStdString();
        EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR"), id), c.otro ? QStringLiteral("91") : QStringLiteral("0"));
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEXResp") + QString::number(id) + QStringLiteral(".xml")));
    }
    // what the answer leaves out stands
    ui().cajas.clear();
    // The date may be missing, while a missing Id or issuer is refused above. Number 99 lies
    // beyond the 91 to 97 of the loop, so the voucher has no earlier row.
    servidor->Fijar(QStringLiteral("FEXAuthorize"),
                    Autoriza(QString(aprobada)
                                 .replace(QStringLiteral("<Cbte_nro>42</Cbte_nro>"), QStringLiteral("<Cbte_nro>99</Cbte_nro>"))
                                 .remove(QStringLiteral("<Fch_cbte>20191105</Fch_cbte>"))));
    ClsCtacliWSFE e = Exportacion();
    e.DirectorioImagen = r.DirectorioImagen;
    e.NROREAL = QStringLiteral("0000500000099");
    EXPECT_TRUE(SolicitarCAEWSFEX(e));
    EXPECT_EQ(e.Cai, QStringLiteral("69450000000019"));
    EXPECT_TRUE(ui().cajas.empty());
}

// A CAE due before its voucher, or two values of a leaf that decides, is no
// authorisation; the query after a lost answer writes its refusal's reason
// to the row.
TEST_P(FEX, ADueDateBeforeTheVoucherOrTwoValuesOfADecidingLeafAuthoriseNothing)
{
    const QString aprobada = Grabacion(D, QStringLiteral("authorizev1_A.xml"));
    // The second case sets the limit of the rule: a CAE due one day before the voucher's date is
    // already refused. In the last two cases the first value is good, so taking the first would
    // authorise the voucher.
    const struct {
        const char* caso;
        QString de, a, motivo;
    } casos[] = {
        {"due 1900", QStringLiteral("20191115</Fch_venc_Cae>"), QStringLiteral("19000101</Fch_venc_Cae>"),
         QStringLiteral("es anterior a la fecha del comprobante (05/11/2019)")},
        {"due the day before", QStringLiteral("20191115</Fch_venc_Cae>"), QStringLiteral("20191104</Fch_venc_Cae>"),
         QStringLiteral("es anterior a la fecha del comprobante (05/11/2019)")},
        {"result A then R", QStringLiteral("<Resultado>A</Resultado>"), QStringLiteral("<Resultado>A</Resultado><Resultado>R</Resultado>"),
         QStringLiteral("valores distintos: \"A\" y \"R\"")},
        {"two CAE", QStringLiteral("<Cae>69450000000019</Cae>"), QStringLiteral("<Cae>69450000000019</Cae><Cae>69450000000018</Cae>"),
         QStringLiteral("la respuesta trae CAE distintos")},
    };
    int n = 70;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        SinCaeParaElNumero(QString(aprobada).replace(c.de, c.a), ++n);
        RechazadaConMotivo(UltimaFila(), c.motivo, QStringLiteral("Error al Solicitar el CAE"));
    }
    // a lost answer, then a query whose CAE is due before the voucher
    auto tarde = Autoriza(aprobada);
    tarde.demora = 3.5;
    // Voucher 42 has no row yet, since the cases above used 71 to 74, so this goes out as a first
    // request and its answer is lost.
    servidor->Encolar(QStringLiteral("FEXAuthorize"), {tarde});
    EXPECT_FALSE(SolicitarCAEWSFEX(r));
    const qint32 id = UltimaFila();
    ui().cajas.clear();
    servidor->Fijar(QStringLiteral("FEXGetCMP"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("getcmpv1.xml"))
                                                             .replace(QStringLiteral("20191115</Fch_venc_Cae>"),
                                                                      QStringLiteral("19000101</Fch_venc_Cae>"))));
    ClsCtacliWSFE otra = Exportacion();
    otra.DirectorioImagen = r.DirectorioImagen;
    EXPECT_FALSE(SolicitarCAEWSFEX(otra));
    EXPECT_TRUE(otra.Cai.isEmpty());
    // The row had been left by the timeout; the query's refusal replaces the code with 0 and gives
    // its own reason, so the log tells of the latest failure and not of the first.
    EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR"), id), QStringLiteral("0"));
    RechazadaConMotivo(id, QStringLiteral("es anterior a la fecha del comprobante"), QStringLiteral("Respuesta de la AFIP"));
    // Four from the cases and the late one. The second attempt at voucher 42 sent only a query: a
    // doubtful registration is no proof that the authority lacks the voucher, so it must not be
    // sent again.
    EXPECT_EQ(servidor->Cuenta(QStringLiteral("FEXAuthorize")), 5);
}

// "Not registered" (1020) is the verdict of an answer that passed the gate
// with no result: only then is the voucher sent again.
TEST_P(FEX, NotRegisteredIsTheVerdictOfAnAnswerThatPassedTheGate)
{
    const QString registrada = Grabacion(D, QStringLiteral("getcmpv1.xml"));
    const qsizetype desde = registrada.indexOf(QStringLiteral("<FEXResultGet>")),
                    hasta = registrada.indexOf(QStringLiteral("</FEXResultGet>")) + 15;
    // Our registered node, and below it the same node for number 43. FormasNoRegistrada combines
    // them with the 1020 answer into answers that say "not registered" beside a result of ours or
    // of another voucher.
    const QString nuestro = registrada.mid(desde, hasta - desde);
    const QString otro = QString(nuestro).replace(QStringLiteral("<Cbte_nro>42<"), QStringLiteral("<Cbte_nro>43<"));
    servidor->Fijar(QStringLiteral("FEXAuthorize"), Autoriza(Grabacion(D, QStringLiteral("authorizev1_A.xml"))));
    for (const auto& c : FormasNoRegistrada(Grabacion(D, QStringLiteral("getcmp_1020.xml")), QStringLiteral("<FEXErr>"), nuestro, otro,
                                            QStringLiteral("FEXGetCMP"), QStringLiteral("FEXGetLast_CMP"), QStringLiteral("1020"))) {
        SCOPED_TRACE(c.caso);
        const bool ausente = c.veredicto == FormaNoRegistrada::NoRegistrado;
        servidor->Fijar(QStringLiteral("FEXGetCMP"), ServicioFalso::Respuesta::Texto(200, c.respuesta));
        ui().cajas.clear();
        ClsCtacliWSFE e = Exportacion();
        // An old value shows what the query does with the field: a plain "not registered" leaves
        // it as it was, while a refused answer clears it so that nobody mistakes it for a
        // confirmed CAE.
        e.Cai = QStringLiteral("VIEJO");
        QString rechazo;
        EXPECT_EQ(ConsultarComprobanteWSFEX(3, e, &rechazo), ausente);
        // A refused answer leaves the flag true although nothing was confirmed, so the flag means
        // something only together with a True result.
        EXPECT_EQ(e.RegistradoEnAFIP, !ausente);
        EXPECT_EQ(e.Cai, ausente ? QStringLiteral("VIEJO") : QString());
        EXPECT_EQ(ui().cajas.empty(), ausente);
        EXPECT_TRUE(rechazo.contains(c.motivo)) << rechazo.toStdString();
        if (c.veredicto == FormaNoRegistrada::Ajena) {
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
        }
        // A second record, since the query above has already changed the first. With it the same
        // answer goes through the whole authorisation, where the verdict decides whether the
        // voucher is sent again.
        ClsCtacliWSFE s = Exportacion();
        s.DirectorioImagen = r.DirectorioImagen;
        ReenvioYVerificacion(c, s, QStringLiteral("FEXAuthorize"), SolicitarCAEWSFEX);
    }
}

// Every flow runs once for each engine, because the rows, their IDs and the texts read back from
// them are part of what is tested. NombreMotor gives the suffix of the test's name, which
// GoogleTest requires to be unique for each parameter.
INSTANTIATE_TEST_SUITE_P(Motores, FEX, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });
