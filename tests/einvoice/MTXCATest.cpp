// The item-voucher service: golden requests of both authorisations and the
// query, the answers (boxes, dumps, rows, answer files) and the rule that a
// voucher with an earlier request is asked about and never sent twice.
#include "EmisionPrueba.h"

#include "einvoice/AFIPWSMTXCA.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EscritorLineas.h"

using namespace AFIPWS;
using namespace PruebaEmision;
using PruebaLogs::Motor;

namespace {

// Passed first to Dorado, Grabacion and Responder, so the golden requests and the recorded answers
// of these tests are looked up under one and the same name.
const QString D = QStringLiteral("mtxca");


// The document tests run without the fixture, so each calls this before it builds a request. The
// ticket is written after Parametros(), so these two values stand whatever that call sets.
void ConTicket()
{
    Parametros();
    Types::ParametrosEmpresa.WSToken = Token;
    Types::ParametrosEmpresa.WSSign = Firma;
}

} // namespace

// ---------------------------------------------------------------- requests

TEST(MTXCADocumentos, DiscountLineLosesItsQuantityAndTurnsNegative)
{
    // Building the document also rewrites the record it is given. Item 1 goes in with amount 100,
    // VAT 21, quantity 1, price 100, bonus 3 and a code, none of them zero or empty, so every
    // value checked after the call shows a change made by DocumentoAutorizarComprobante and not a
    // default.
    ConTicket();
    ClsCtacliWSFE r = FacturaMTXCA();
    r.ITDESCRIPCION.Fijar(1, QStringLiteral("Descuento"));
    r.ITPRESENTACIONFISCO.Fijar(1, QStringLiteral("99"));
    r.ITIMPORTE.Fijar(1, 100);
    r.ITIVA.Fijar(1, 21);
    r.ITCANTIDAD.Fijar(1, 1);
    r.ITPRECIO.Fijar(1, 100);
    r.ITBONIFICACION.Fijar(1, 3);
    r.ITCANTIDADMTX.Fijar(1, 1);
    r.ITCODIGOMTX.Fijar(1, QStringLiteral("X"));
    EXPECT_TRUE(Dorado(D, QStringLiteral("unidad_99.xml"), DocumentoAutorizarComprobante(r)));
    // Read only after the document is built: the sign is turned in the record itself (100 becomes
    // -100, 21 becomes -21), so a caller that goes on using the record sees the negative amounts.
    EXPECT_EQ(r.ITIMPORTE(1), -100);
    EXPECT_EQ(r.ITIVA(1), -21);
    EXPECT_EQ(r.ITCANTIDAD(1), 0);
    EXPECT_EQ(r.ITPRECIO(1), 0);
    EXPECT_EQ(r.ITBONIFICACION(1), 0);
    EXPECT_TRUE(r.ITCODIGOMTX(1).isEmpty());
    // pesos go at rate 1, in the record too
    EXPECT_EQ(r.Cotizacion, 1);
}

TEST(MTXCADocumentos, ExemptItemUnderLetterB)
{
    // Two items cover two ways to carry no VAT amount under letter B: item 0 through its own
    // letter "E", item 1 through a VAT id with no VAT beside it. The letter and CodigoAFIP are
    // changed together, since both describe the same voucher.
    ConTicket();
    ClsCtacliWSFE r = FacturaMTXCA();
    r.LETRA = QStringLiteral("B");
    r.CodigoAFIP = QStringLiteral("6");
    r.LETRAIVA = QStringLiteral("F");
    r.ITLETRAIVA.Fijar(0, QStringLiteral("E"));
    // a taxed item with no VAT under B sends no amount either
    r.ITCODIGO.Fijar(1, QStringLiteral("B2"));
    r.ITDESCRIPCION.Fijar(1, QStringLiteral("Servicio"));
    r.ITIMPORTE.Fijar(1, 10);
    r.ITIVAId.Fijar(1, QStringLiteral("3"));
    r.ITPRESENTACIONFISCO.Fijar(1, QStringLiteral("7"));
    // The total is zeroed by hand because neither item carries VAT any more; the record does not
    // add up its own items here.
    r.IVAT1ML = 0;
    EXPECT_TRUE(Dorado(D, QStringLiteral("item_E_en_B.xml"), DocumentoAutorizarComprobante(r)));
}

TEST(MTXCADocumentos, LetterBNoteOnALetterAInvoiceSendsThePeriod)
{
    ConTicket();
    ClsCtacliWSFE r = FacturaMTXCA();
    r.LETRA = QStringLiteral("B");
    r.CodigoAFIP = QStringLiteral("8");
    // Voucher numbers are one string of 13 digits, five of point of sale and eight of number:
    // "0000500000010" is point of sale 5, number 10. The applied voucher's letter, code and date
    // are set along with it, as the note refers to all of them.
    r.APLICADO = QStringLiteral("0000500000010");
    r.CODAPLICADO = QStringLiteral("FC");
    r.LETRAAPLICADO = QStringLiteral("A");
    r.CodigoAplicadoAFIP = QStringLiteral("1");
    r.EMISAPLICADO = Dia(2019, 3, 15);
    EXPECT_TRUE(Dorado(D, QStringLiteral("nota_B_sobre_A.xml"), DocumentoAutorizarComprobante(r)));
}

// The limit of 4000 applies to the text after XML escaping, not to the text in the record, and the
// cut steps back to the start of an entity that would be split.
TEST(MTXCADocumentos, LongDescriptionsAreCutWithoutSplittingAnEntity)
{
    ConTicket();
    ClsCtacliWSFE r = FacturaMTXCA();
    r.ITDESCRIPCION.Fijar(0, QString(5000, QLatin1Char('x')));
    r.ITCODIGO.Fijar(1, QStringLiteral("C3"));
    // The raw text is exactly 4000 characters long and would fit, but "&" is written as "&amp;",
    // which makes it 3998 + 5 + 1 = 4004. A plain cut at 4000 would leave "&a" at the end and the
    // XML would no longer parse.
    r.ITDESCRIPCION.Fijar(1, QString(3998, QLatin1Char('y')) + QStringLiteral("&z"));
    r.ITIMPORTE.Fijar(1, 1);
    r.ITPRESENTACIONFISCO.Fijar(1, QStringLiteral("7"));
    const QString doc = DocumentoAutorizarComprobante(r);
    EXPECT_TRUE(Dorado(D, QStringLiteral("texto_5000.xml"), doc));
    EXPECT_TRUE(doc.contains(QStringLiteral("<descripcion>") + QString(4000, QLatin1Char('x')) + QStringLiteral("</descripcion>")));
    // The entity does not fit whole, so it is dropped together with the "z" behind it: 3998
    // characters remain, not 4000.
    EXPECT_TRUE(doc.contains(QStringLiteral("<descripcion>") + QString(3998, QLatin1Char('y')) + QStringLiteral("</descripcion>")));
}

TEST(MTXCADocumentos, AmountsAndServicesOfACreditInvoice)
{
    ConTicket();
    // The blank at the end of this value, and the one at the start of the next, belong to the
    // input: the golden file fixes how they reach the request.
    Types::ParametrosEmpresa.DatoDG14b = QStringLiteral("0110012345678901234567 ");
    Types::ParametrosEmpresa.DatoDG14c = QStringLiteral(" ALIAS.DE.LA.EMPRESA");
    ClsCtacliWSFE r = FacturaMTXCA();
    r.CodigoAFIP = QStringLiteral("201");
    r.SetConcepto(QStringLiteral("02"));
    r.PeriodoDesde = Dia(2019, 10, 1);
    r.FECVENC = Dia(2019, 12, 5);
    // The amounts cover the shapes a number writer can get wrong: below one, negative, more than
    // two decimals, one decimal and none. 2.675 has no exact binary form and is stored slightly
    // below that value, so a change in the rounding shows up in the golden file.
    r.GRAVT1ML = 0.5;
    r.NOGRAVT1ML = -0.25;
    r.EXENTOML = 2.675;
    r.SUBTOTALML = 1234.5;
    r.TOTALML = 10;
    r.TRIBUTOML = 3;
    r.PERCIVAML = 3;
    r.BASEPERCIVAML = 100;
    r.IMPUESTOAFIP = QStringLiteral("07");
    r.Remito = QStringLiteral("0000300000007");
    r.CodigoRemitoAFIP = QStringLiteral("91");
    r.REMITOEMISION = Dia(2019, 11, 1);
    r.OpcionFCE = QStringLiteral("SCA");
    EXPECT_TRUE(Dorado(D, QStringLiteral("importes_fce.xml"), DocumentoAutorizarComprobante(r)));
}

TEST(MTXCADocumentos, VatAdjustment)
{
    ConTicket();
    ClsCtacliWSFE r = FacturaMTXCA();
    r.CodigoAFIP = QStringLiteral("03");
    r.LETRA = QStringLiteral("A");
    r.APLICADO = QStringLiteral("0000500000010");
    r.CODAPLICADO = QStringLiteral("FC");
    r.LETRAAPLICADO = QStringLiteral("B");
    r.CodigoAplicadoAFIP = QStringLiteral("06");
    r.EMISAPLICADO = Dia(2019, 3, 15);
    r.GRAVT1ML = 10.005;
    r.TOTALML = 0.5;
    // Clearing the only VAT amount is what empties the list of VAT subtotals checked further down.
    r.IVAImporte.Fijar(0, 0);
    r.ITIMPORTE.Fijar(0, 10.005);
    // not sent: no item code, or no amount
    r.ITCODIGO.Fijar(1, QStringLiteral("B2"));
    // Item 1 has an ITCODIGO and an amount but no ITCODIGOMTX, and item 2 has an ITCODIGOMTX but
    // no amount. Each lacks one of the two conditions, so only item 0 is left and the count of
    // items below is 1.
    r.ITIMPORTE.Fijar(1, 5);
    r.ITCODIGOMTX.Fijar(2, QStringLiteral("7790002"));
    const QString doc = DocumentoAutorizarAjusteIVA(r);
    EXPECT_TRUE(Dorado(D, QStringLiteral("ajuste_nota_03.xml"), doc));
    EXPECT_EQ(doc.count(QStringLiteral("<item>")), 1);
    EXPECT_TRUE(doc.contains(QStringLiteral("<codigoUnidadMedida>7</codigoUnidadMedida>")));
    // With no subtotal to send, the array is still written, as an opening and a closing tag. The
    // comparison includes the CRLF and the indentation, so a change of layout fails here as well.
    EXPECT_TRUE(doc.contains(QStringLiteral("<arraySubtotalesIVA>\r\n               </arraySubtotalesIVA>")));
    // an invoice sends no associated voucher
    r.CodigoAFIP = QStringLiteral("01");
    // Only CodigoAFIP differs from the call before; the applied voucher is still filled in. The
    // voucher code alone therefore decides whether the associated voucher is written.
    EXPECT_FALSE(DocumentoAutorizarAjusteIVA(r).contains(QStringLiteral("arrayComprobantesAsociados")));
}

// The query is built from the same record as the authorisation, so no separate set of data has to
// be kept in step with it.
TEST(MTXCADocumentos, VoucherQuery)
{
    ConTicket();
    ClsCtacliWSFE r = FacturaMTXCA();
    EXPECT_TRUE(Dorado(D, QStringLiteral("consultar_comprobante.xml"), DocumentoConsultarComprobanteMTXCA(r)));
}

// ---------------------------------------------------------------- flows

class MTXCA : public Fixture {
protected:
    // Prepares a fresh voucher and its own image folder inside the test's folder. Tests that
    // create further records point them to this folder too, so the files of an approval stay
    // inside it.
    void SetUp() override
    {
        Fixture::SetUp();
        // A skip or a fatal failure inside Fixture::SetUp() returns only from that function, so it
        // has to be asked for here; otherwise the rest would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure()) return;
        r = FacturaMTXCA();
        // The path keeps its closing slash, as Carpeta() is also joined straight to file names
        // elsewhere in these tests.
        r.DirectorioImagen = Carpeta() + QStringLiteral("imagenes/");
        QDir().mkpath(r.DirectorioImagen);
    }
    // GoogleTest builds a new fixture object for each test, so changes to this record do not carry
    // over. It is the voucher the recorded answers name: point of sale 5, number 42.
    ClsCtacliWSFE r;
};

// Follows one approval through all the places it leaves a trace: the record, the row, the request
// posted and the file stored. A second voucher then takes the observed answer.
TEST_P(MTXCA, ApprovedAndObservedAnswers)
{
    Types::ParametrosEmpresa.WSGuardarXML = QStringLiteral("S");
    Responder(QStringLiteral("autorizarComprobante"), D, QStringLiteral("autorizar_A.xml"));
    ASSERT_TRUE(SolicitarCAEWSMTXCA(r));
    // The row id is taken right after the call, while the newest row is still the one this request
    // wrote.
    const qint32 id = UltimaFila();
    EXPECT_EQ(r.Cai, QStringLiteral("69454123456789"));
    EXPECT_EQ(r.VTOCAI, Dia(2019, 11, 15));
    EXPECT_EQ(r.RESULTADO, QStringLiteral("A"));
    EXPECT_EQ(r.REPROCESO, QStringLiteral("N"));
    EXPECT_FALSE(r.ValorQR.isEmpty());
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id), QStringLiteral("A"));
    // what was posted is the request kept in the record, byte for byte
    const auto pedidos = servidor->Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    // XMLEnviado keeps the real ticket, since it equals the body posted; only the copy in the row
    // has the token masked. Code that logs or shows the record's text must mask it itself.
    EXPECT_EQ(pedidos[0].cuerpo, r.XMLEnviado.toUtf8());
    EXPECT_EQ(pedidos[0].Cabecera("SOAPAction"), QByteArray("http://impl.service.wsmtxca.afip.gov.ar/service/autorizarComprobante"));
    // the row keeps the request without the ticket
    const QString enviado = Fila(QStringLiteral("XMLENVIADO"), id);
    EXPECT_TRUE(enviado.contains(QStringLiteral("<token>****</token>")));
    EXPECT_FALSE(enviado.contains(Token));
    EXPECT_TRUE(QFileInfo::exists(r.XMLGuardado()));
    EXPECT_TRUE(ui().cajas.empty());

    // "O" is authorised too; its events are shown
    ClsCtacliWSFE o = FacturaMTXCA();
    // A second number is needed: voucher 42 already has a row, and a voucher with an earlier
    // request takes the path of the query instead of being sent.
    o.NROREAL = QStringLiteral("0000500000043");
    o.DirectorioImagen = r.DirectorioImagen;
    // the answer is the one of that voucher
    servidor->Fijar(QStringLiteral("autorizarComprobante"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("autorizar_O.xml"))
                                                             .replace(QStringLiteral("<numeroComprobante>42<"),
                                                                      QStringLiteral("<numeroComprobante>43<"))));
    // Scripts the user's reply for the boxes this call raises, so that a box that asks gets a No.
    ui().respuestas = {Interfaz::vbNo};
    ASSERT_TRUE(SolicitarCAEWSMTXCA(o));
    EXPECT_EQ(o.RESULTADO, QStringLiteral("O"));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), UltimaFila()), QStringLiteral("O"));
    EXPECT_TRUE(QFileInfo::exists(o.XMLGuardado()));
    // The two titles differ by one letter: "Mensaje" and "Mensajes" are separate boxes. Together
    // with the total of two this shows that nothing else was displayed, as the list was still
    // empty after the first voucher.
    EXPECT_EQ(Cajas(QStringLiteral("Mensaje de la AFIP")), 1);
    EXPECT_EQ(Cajas(QStringLiteral("Mensajes de la AFIP")), 1);
    EXPECT_EQ(ui().cajas.size(), 2u);
}

TEST_P(MTXCA, RejectionsShowOneBoxPerErrorAndDumpWithoutTheTicket)
{
    Types::ParametrosEmpresa.WSGuardarXML = QStringLiteral("S");
    Responder(QStringLiteral("autorizarComprobante"), D, QStringLiteral("autorizar_R.xml"));
    EXPECT_FALSE(SolicitarCAEWSMTXCA(r));
    const qint32 id = UltimaFila();
    // The answer carries two errors and each gets its own box, while the row has room for one: it
    // keeps 1505, the one shown first, with its description.
    EXPECT_EQ(Cajas(QStringLiteral("Rechazo de la Solicitud")), 2);
    // Stops the test when there is no box, because the next lines index the list.
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Motivo = 1505")));
    // The name is shown with a plain "&", so the box is written from the parsed values and not
    // from the escaped XML.
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Razón Social = Perez & Cia")));
    // Four columns are joined into one text, so a single read checks that they were written
    // together and in agreement.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||MOTIVO||'|'||REPROCESO||'|'||DESCRIPCIONERROR"), id),
              QStringLiteral("R|1505|N|El campo fechaEmision es inválido"));
    EXPECT_TRUE(r.Cai.isEmpty());
    // Dumps are named after the row id, which ties each pair of request and answer files to its
    // row and keeps vouchers from overwriting each other's.
    const QString env = Carpeta() + QStringLiteral("WSFEEnv") + QString::number(id) + QStringLiteral(".xml");
    ASSERT_TRUE(QFileInfo::exists(env));
    EXPECT_TRUE(Soporte::LeerBytes(env).contains("****"));
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("WSFEResp") + QString::number(id) + QStringLiteral(".xml")));
    // A rejected voucher leaves its XML only in the dumps: the record names no stored file and the
    // folder of the approved ones stays without any.
    EXPECT_TRUE(r.XMLGuardado().isEmpty());
    EXPECT_TRUE(QDir(r.DirectorioImagen).entryList({QStringLiteral("*.xml")}).isEmpty());
    SinSecretosEnCarpeta();
}

TEST_P(MTXCA, RejectionWithoutErrorsAndAResultTheServiceDoesNotDefine)
{
    Responder(QStringLiteral("autorizarComprobante"), D, QStringLiteral("autorizar_R_sin_errores.xml"));
    EXPECT_FALSE(SolicitarCAEWSMTXCA(r));
    // With no error list there is nothing to show or to keep: the motive falls back to 0 and no
    // box appears, yet the verdict is still "R".
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||MOTIVO"), UltimaFila()), QStringLiteral("R|0"));
    EXPECT_TRUE(ui().cajas.empty());
    // any other result is a failure, never a success without CAE
    ClsCtacliWSFE x = FacturaMTXCA();
    // Another number, so that this request is judged by its own answer and not by the row the
    // rejection left for voucher 42.
    x.NROREAL = QStringLiteral("0000500000044");
    Responder(QStringLiteral("autorizarComprobante"), D, QStringLiteral("autorizar_sin_resultado.xml"));
    EXPECT_FALSE(SolicitarCAEWSMTXCA(x));
    // The row and the record must agree on "E", the result for an undecided request, as opposed to
    // "R", which is the service's own verdict.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), UltimaFila()), QStringLiteral("E"));
    EXPECT_EQ(x.RESULTADO, QStringLiteral("E"));
    EXPECT_EQ(Cajas(QStringLiteral("Error al Solicitar el CAE")), 1);
}

// A refusal may name nothing of the voucher, never another one: another
// voucher's refusal decides nothing of ours (one box, error 91, "E").
TEST_P(MTXCA, ARefusalOfAnotherVoucherDecidesNothingOfOurs)
{
    const QString rechazo = Grabacion(D, QStringLiteral("autorizar_R.xml"));
    // The recorded refusal names no voucher, so this block is put in behind its result. The number
    // stays as %1 until each case fills in its own.
    const QString propio = QStringLiteral("<comprobanteResponse><cuit>30712345671</cuit><codigoTipoComprobante>1</codigoTipoComprobante>"
                                          "<numeroPuntoVenta>5</numeroPuntoVenta><numeroComprobante>%1</numeroComprobante>"
                                          "</comprobanteResponse>");
    // Each case swaps one part of the block before the number goes in. For "another voucher" the
    // whole ">%1<" becomes ">77<", so the later replacement finds nothing and the answer names 77
    // while 71 was sent. The last column is the result and the error code expected in the row.
    const struct {
        const char* caso;
        QString de, a;   // ours is %1
        QString fila;
    } casos[] = {
        {"another voucher", QStringLiteral(">%1<"), QStringLiteral(">77<"), QStringLiteral("E|91")},
        {"another issuer", QStringLiteral("30712345671"), QStringLiteral("20111111112"), QStringLiteral("E|91")},
        {"ours", QString(), QString(), QStringLiteral("R|0")},
    };
    int n = 70;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        QString nombra = propio;
        // An empty search text must not reach replace(): Qt would insert the new text around every
        // character. The case "ours" relies on this test to leave the block as it is.
        if (!c.de.isEmpty()) nombra.replace(c.de, c.a);
        servidor->Fijar(QStringLiteral("autorizarComprobante"),
                        ServicioFalso::Respuesta::Texto(
                            200, QString(rechazo).replace(QStringLiteral("<resultado>R</resultado>"),
                                                          QStringLiteral("<resultado>R</resultado>") +
                                                              nombra.replace(QStringLiteral("%1"), QString::number(n)))));
        ClsCtacliWSFE f = FacturaMTXCA();
        f.DirectorioImagen = r.DirectorioImagen;
        // The number is padded to eight digits behind the point of sale: 71 gives "0000500000071".
        // Each case has a voucher of its own, so no earlier row turns the request into a query.
        f.NROREAL = QStringLiteral("00005%1").arg(n, 8, 10, QLatin1Char('0'));
        EXPECT_FALSE(SolicitarCAEWSMTXCA(f));
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR"), UltimaFila()), c.fila);
        if (c.fila.startsWith(QLatin1Char('E'))) {
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
        }
    }
}

TEST_P(MTXCA, ATimedOutVoucherIsAskedAboutAndNeverSentTwice)
{
    // the service registers the voucher but answers too late
    auto tarde = ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("autorizar_A.xml")));
    // The delay has to be longer than the client's time limit, or the answer would arrive and the
    // voucher would simply be approved.
    tarde.demora = 3.5;
    servidor->Fijar(QStringLiteral("autorizarComprobante"), tarde);
    EXPECT_FALSE(SolicitarCAEWSMTXCA(r));
    // Kept because the second attempt must settle this very row instead of adding one.
    const qint32 id = UltimaFila();
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR"), id),
              QStringLiteral("E|") + QString::number(TransporteHttp::ErrorTiempoAgotado));
    // the record says what the row says, never a rejection
    EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
    // Drops the boxes of the failed attempt, so the check at the end speaks of the second one
    // alone.
    ui().cajas.clear();
    Responder(QStringLiteral("consultaComprobanteRequest"), D, QStringLiteral("consultar.xml"));
    // A new record of the same voucher, as after a restart: the earlier request is recognised
    // through its row and not through anything left in the object.
    ClsCtacliWSFE otra = FacturaMTXCA();
    otra.DirectorioImagen = r.DirectorioImagen;
    ASSERT_TRUE(SolicitarCAEWSMTXCA(otra));
    // This CAE is the one of the query's answer; the late approval carried 69454123456789. It
    // shows which of the two answers was used.
    EXPECT_EQ(otra.Cai, QStringLiteral("69454000000042"));
    // A voucher recovered by the query ends as "C" in its row, not as "A", so code that looks for
    // authorised rows has to know both.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||REPROCESO"), id), QStringLiteral("C|N"));
    EXPECT_EQ(Filas(), 1);
    // The count includes the request that timed out, so 1 means the second attempt did not send.
    EXPECT_EQ(servidor->Cuenta(QStringLiteral("autorizarComprobante")), 1);
    EXPECT_EQ(servidor->Cuenta(QStringLiteral("consultaComprobanteRequest")), 1);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(MTXCA, AVoucherTheServiceDoesNotHaveIsSentUnderTheSameRow)
{
    // The row is written without sending anything and plays the part of an earlier request, which
    // makes the service be asked first. Only its 1503 answer opens the way to sending.
    const qint32 id = InsertarAFIPWSFE(r, QStringLiteral("S"));
    ASSERT_GT(id, 0);
    Responder(QStringLiteral("consultaComprobanteRequest"), D, QStringLiteral("consultar_1503.xml"));
    Responder(QStringLiteral("autorizarComprobante"), D, QStringLiteral("autorizar_A.xml"));
    ASSERT_TRUE(SolicitarCAEWSMTXCA(r));
    EXPECT_EQ(Filas(), 1);
    // The approval is written to the row that was already there, under the same id; together with
    // the count of one this rules out a second row for the voucher.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id), QStringLiteral("A"));
    EXPECT_EQ(servidor->Cuenta(QStringLiteral("autorizarComprobante")), 1);
}

TEST_P(MTXCA, QueryOutcomes)
{
    // one cent off: the registration is another voucher's, none of it taken;
    // the outcome is False, nothing is sent
    ASSERT_GT(InsertarAFIPWSFE(r, QStringLiteral("S")), 0);
    Responder(QStringLiteral("consultaComprobanteRequest"), D, QStringLiteral("consultar_un_centavo.xml"));
    EXPECT_FALSE(SolicitarCAEWSMTXCA(r));
    EXPECT_TRUE(r.Cai.isEmpty());
    EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
    EXPECT_EQ(Cajas(QStringLiteral("Control de Datos de Reproceso")), 1);
    EXPECT_EQ(servidor->Cuenta(QStringLiteral("autorizarComprobante")), 0);
    // another voucher's record decides nothing of ours: error 91, not the reprocess check
    ClsCtacliWSFE o = FacturaMTXCA();
    ui().cajas.clear();
    servidor->Fijar(QStringLiteral("consultaComprobanteRequest"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("consultar.xml"))
                                                             .replace(QStringLiteral("<numeroComprobante>42<"),
                                                                      QStringLiteral("<numeroComprobante>43<"))));
    // The number is compared before the amounts: an answer naming voucher 43 ends with error 91,
    // while one naming ours with a different total ends in the reprocess check above.
    EXPECT_FALSE(ConsultarComprobanteWSMTXCA(1, o));
    EXPECT_TRUE(o.Cai.isEmpty());
    EXPECT_EQ(o.RESULTADO, QStringLiteral("E"));
    EXPECT_FALSE(o.RegistradoEnAFIP);
    EXPECT_EQ(Cajas(QStringLiteral("Control de Datos de Reproceso")), 0);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
    // not registered: untouched, True
    ClsCtacliWSFE n = FacturaMTXCA();
    // A recognisable old value tells "left alone" from "cleared": here it must survive, in the
    // error case below it must not.
    n.Cai = QStringLiteral("VIEJO");
    Responder(QStringLiteral("consultaComprobanteRequest"), D, QStringLiteral("consultar_1503.xml"));
    // True does not mean that there is a CAE. It also means that the voucher is not registered and
    // may be sent, and RegistradoEnAFIP is what tells the caller so.
    EXPECT_TRUE(ConsultarComprobanteWSMTXCA(1, n));
    EXPECT_FALSE(n.RegistradoEnAFIP);
    EXPECT_EQ(n.Cai, QStringLiteral("VIEJO"));
    // an error answer: CAE cleared, result "E", due date kept
    ClsCtacliWSFE e = FacturaMTXCA();
    e.Cai = QStringLiteral("VIEJO");
    // Any value would do, as long as it can be recognised afterwards: the error path clears the
    // CAE but must leave this field alone.
    e.VTOCAI = 5;
    ui().cajas.clear();
    Responder(QStringLiteral("consultaComprobanteRequest"), D, QStringLiteral("consultar_error.xml"));
    EXPECT_FALSE(ConsultarComprobanteWSMTXCA(9, e));
    EXPECT_TRUE(e.Cai.isEmpty());
    EXPECT_EQ(e.RESULTADO, QStringLiteral("E"));
    EXPECT_EQ(e.VTOCAI, 5);
    EXPECT_EQ(Cajas(QStringLiteral("Rechazo de la Solicitud")), 1);
    // The first argument of the query is the row id and names the dump, hence the 9.
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("WSFEResp9.xml")));
    SinSecretosEnCarpeta();
}

TEST_P(MTXCA, RejectedAdjustmentKeepsNoErrorDescription)
{
    Responder(QStringLiteral("autorizarAjusteIVA"), D, QStringLiteral("ajuste_R.xml"));
    EXPECT_FALSE(SolicitarAjusteIVAWSMTXCA(r));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||MOTIVO"), UltimaFila()), QStringLiteral("R|1505"));
    // The column must be NULL, not an empty text, unlike in a rejected authorisation, which stores
    // the description. The query has no WHERE and relies on this being the only row so far, so it
    // must run before the second adjustment.
    EXPECT_TRUE(base.Valor(QStringLiteral("SELECT DESCRIPCIONERROR FROM AFIPWSFE")).isNull());
    ClsCtacliWSFE a = FacturaMTXCA();
    a.NROREAL = QStringLiteral("0000500000050");
    a.DirectorioImagen = r.DirectorioImagen;   // its QR image goes with the others
    // The recorded answer names voucher 42; its number is changed to 50 so that it belongs to the
    // voucher sent.
    servidor->Fijar(QStringLiteral("autorizarAjusteIVA"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("ajuste_A.xml"))
                                                             .replace(QStringLiteral("<numeroComprobante>42<"),
                                                                      QStringLiteral("<numeroComprobante>50<"))));
    EXPECT_TRUE(SolicitarAjusteIVAWSMTXCA(a));
    EXPECT_EQ(a.Cai, QStringLiteral("69454123456789"));
}

TEST_P(MTXCA, LastNumber)
{
    Responder(QStringLiteral("consultarUltimoComprobanteAutorizado"), D, QStringLiteral("ultimo_0.xml"));
    QString respuesta, numero;
    ui().respuestas = {Interfaz::vbNo};
    // The last argument asks for the box with the number. The number itself comes back in the
    // output argument either way, padded to eight digits, so 0 gives "00000000".
    ASSERT_TRUE(UltimoComprobanteWSMTXCA(QStringLiteral("5"), QStringLiteral("1"), respuesta, numero, false));
    EXPECT_EQ(numero, QStringLiteral("00000000"));
    // no number box, but the events
    EXPECT_EQ(Cajas(QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP")), 0);
    EXPECT_EQ(Cajas(QStringLiteral("Mensaje de la AFIP")), 1);
    ui().cajas.clear();
    // With this parameter at 1 the box with the events no longer appears, though the answer is the
    // same one. The point of sale is also given padded this time, and both forms are accepted.
    Types::ParametrosEmpresa.WSMostrarEventos = 1;
    ASSERT_TRUE(UltimoComprobanteWSMTXCA(QStringLiteral("00005"), QStringLiteral("1"), respuesta, numero, true));
    EXPECT_EQ(Cajas(QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP")), 1);
    EXPECT_EQ(Cajas(QStringLiteral("Mensaje de la AFIP")), 0);
    // read by local names: other prefixes give the same number
    servidor->Fijar(QStringLiteral("consultarUltimoComprobanteAutorizado"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("ultimo_0.xml"))
                                                             .replace(QStringLiteral("soapenv:"), QStringLiteral("S:"))
                                                             .replace(QStringLiteral("xmlns:soapenv"), QStringLiteral("xmlns:S"))
                                                             .replace(QStringLiteral("ns1:"), QStringLiteral("m:"))
                                                             .replace(QStringLiteral("xmlns:ns1"), QStringLiteral("xmlns:m"))
                                                             .replace(QStringLiteral(">0</numeroComprobante>"),
                                                                      QStringLiteral(">41</numeroComprobante>"))));
    ASSERT_TRUE(UltimoComprobanteWSMTXCA(QStringLiteral("5"), QStringLiteral("1"), respuesta, numero, false));
    EXPECT_EQ(numero, QStringLiteral("00000041"));
    // the number is read whole and once: left out is none yet; two values or no number is no number
    const struct {
        const char* caso;
        QString numero;
        QString esperado;
    } casos[] = {
        {"left out", QString(), QStringLiteral("00000000")},
        {"twice alike", QStringLiteral("<numeroComprobante>41</numeroComprobante><numeroComprobante>41</numeroComprobante>"),
         QStringLiteral("00000041")},
        {"two values", QStringLiteral("<numeroComprobante>41</numeroComprobante><numeroComprobante>42</numeroComprobante>"),
         QString()},
        {"no number", QStringLiteral("<numeroComprobante>4x</numeroComprobante>"), QString()},
        // empty is no value: only a number left out means none issued
        {"empty", QStringLiteral("<numeroComprobante></numeroComprobante>"), QString()},
        {"blank", QStringLiteral("<numeroComprobante>  </numeroComprobante>"), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor->Fijar(QStringLiteral("consultarUltimoComprobanteAutorizado"),
                        ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("ultimo_0.xml"))
                                                                 .replace(QStringLiteral("<numeroComprobante>0</numeroComprobante>"),
                                                                          c.numero)));
        // The same output variable goes through all the cases, so a failure has to clear it:
        // before "two values" it still holds "00000041", and keeping that would pass an old number
        // off as the service's.
        EXPECT_EQ(UltimoComprobanteWSMTXCA(QStringLiteral("5"), QStringLiteral("1"), respuesta, numero, false),
                  !c.esperado.isEmpty());
        EXPECT_EQ(numero, c.esperado);
        // The box appears on failure although it was not asked for; the last argument silences
        // only the successful outcome.
        EXPECT_EQ(Cajas(QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP")), c.esperado.isEmpty() ? 1 : 0);
    }
    // without a ticket nothing is posted
    AFIPWS::ObtenerTokenYSign = [](const QString&) { return false; };
    // The requests of the calls above are forgotten first; otherwise the empty list below could
    // not show that nothing was posted.
    servidor->Olvidar();
    EXPECT_FALSE(UltimoComprobanteWSMTXCA(QStringLiteral("5"), QStringLiteral("1"), respuesta, numero, true));
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
}

// An "A" or "O" counts only with a CAE of 14 digits and a valid due date
// of the voucher sent; the query takes over nothing less.
TEST_P(MTXCA, AnApprovalWithoutAWellFormedCaeAuthorisesNothing)
{
    // Every case starts from the good approval and spoils one thing, so the refusal can only come
    // from that change.
    const QString aprobada = Grabacion(D, QStringLiteral("autorizar_A.xml"));
    // In "markup" the pieces "6945" and "4123456789" join up to the 14 digits of the good CAE, so
    // a reader that gathers the text of child elements would accept it. "2019-02-30" has the right
    // form but is no day, and "20191115" is a day in the wrong form.
    const struct {
        const char* caso;
        QString de, a;
    } casos[] = {
        {"NaN", QStringLiteral("<CAE>69454123456789</CAE>"), QStringLiteral("<CAE>NaN</CAE>")},
        {"no CAE", QStringLiteral("<CAE>69454123456789</CAE>"), QString()},
        {"markup", QStringLiteral("<CAE>69454123456789</CAE>"), QStringLiteral("<CAE>6945<x>4123456789</x></CAE>")},
        {"due date no date", QStringLiteral("2019-11-15</fechaVencimientoCAE>"), QStringLiteral("2019-02-30</fechaVencimientoCAE>")},
        {"due date in another form", QStringLiteral("2019-11-15</fechaVencimientoCAE>"), QStringLiteral("20191115</fechaVencimientoCAE>")},
        {"another voucher", QStringLiteral("<numeroPuntoVenta>5<"), QStringLiteral("<numeroPuntoVenta>6<")},
    };
    int n = 60;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        // each case its own voucher, the answer's number following it
        ++n;
        servidor->Fijar(QStringLiteral("autorizarComprobante"),
                        ServicioFalso::Respuesta::Texto(200, QString(aprobada).replace(c.de, c.a).replace(
                                                                 QStringLiteral("<numeroComprobante>42<"),
                                                                 QStringLiteral("<numeroComprobante>%1<").arg(n))));
        ClsCtacliWSFE f = FacturaMTXCA();
        f.DirectorioImagen = r.DirectorioImagen;
        f.NROREAL = QStringLiteral("00005%1").arg(n, 8, 10, QLatin1Char('0'));
        EXPECT_FALSE(SolicitarCAEWSMTXCA(f));
        EXPECT_TRUE(f.Cai.isEmpty());
        EXPECT_EQ(f.RESULTADO, QStringLiteral("E"));
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), UltimaFila()), QStringLiteral("E"));
        EXPECT_EQ(Cajas(QStringLiteral("Error al Solicitar el CAE")), 1);
    }
    ui().cajas.clear();
    // One digit is dropped, which leaves 13. The query applies the same demand to a CAE as the
    // authorisation does, but reports it in a box with another title.
    servidor->Fijar(QStringLiteral("consultaComprobanteRequest"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("consultar.xml"))
                                                             .replace(QStringLiteral("69454000000042"), QStringLiteral("6945400000004"))));
    EXPECT_FALSE(ConsultarComprobanteWSMTXCA(3, r));
    EXPECT_TRUE(r.Cai.isEmpty());
    EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
    EXPECT_EQ(Cajas(QStringLiteral("Respuesta de la AFIP")), 1);
}

// An approval counts only for the issuer and date sent, and a CAE of zeros
// is none: each refusal names what the answer gave; what the answer leaves
// out stands.
TEST_P(MTXCA, AnApprovalOfAnotherIssuerOrDateOrWithACaeOfZerosAuthorisesNothing)
{
    const QString aprobada = Grabacion(D, QStringLiteral("autorizar_A.xml"));
    // An answer that names the wrong voucher gives error 91, while one that is ours but carries an
    // unusable CAE gives 0. Dates are compared as the day written, without shifting it by the
    // zone: "2019-11-05-03:00" is still the 5th. A tail that is no zone, such as "-3", makes the
    // date differ.
    const struct {
        const char* caso;
        QString de, a, motivo;   // motivo empty: approved
        bool otro;               // another voucher's: error 91
    } casos[] = {
        {"another issuer", QStringLiteral("<cuit>30712345671</cuit>"), QStringLiteral("<cuit>20111111112</cuit>"),
         QStringLiteral("otro valor de CUIT del emisor (enviado \"30712345671\", recibido \"20111111112\")"), true},
        {"another date", QStringLiteral("<fechaEmision>2019-11-05</fechaEmision>"), QStringLiteral("<fechaEmision>2019-11-04</fechaEmision>"),
         QStringLiteral("otro valor de fecha de emisión (enviado \"2019-11-05\", recibido \"2019-11-04\")"), true},
        {"two dates", QStringLiteral("<fechaEmision>2019-11-05</fechaEmision>"),
         QStringLiteral("<fechaEmision>2019-11-05</fechaEmision><fechaEmision>2019-11-04</fechaEmision>"),
         QStringLiteral("valores distintos de fecha de emisión"), true},
        {"CAE of zeros", QStringLiteral("<CAE>69454123456789</CAE>"), QStringLiteral("<CAE>00000000000000</CAE>"),
         QStringLiteral("el CAE de la respuesta (\"00000000000000\") es de ceros"), false},
        {"issuer and date left out", QStringLiteral("<cuit>30712345671</cuit><codigoTipoComprobante>1</codigoTipoComprobante>"
                                                    "<numeroPuntoVenta>5</numeroPuntoVenta><numeroComprobante>42</numeroComprobante>"
                                                    "<fechaEmision>2019-11-05</fechaEmision>"),
         QStringLiteral("<codigoTipoComprobante>1</codigoTipoComprobante><numeroPuntoVenta>5</numeroPuntoVenta>"
                        "<numeroComprobante>42</numeroComprobante>"),
         QString(), false},
        // a date with its time zone (xs:date) is that day
        {"date with a zone", QStringLiteral("<fechaEmision>2019-11-05</fechaEmision>"),
         QStringLiteral("<fechaEmision>2019-11-05-03:00</fechaEmision>"), QString(), false},
        {"date in UTC", QStringLiteral("<fechaEmision>2019-11-05</fechaEmision>"), QStringLiteral("<fechaEmision>2019-11-05Z</fechaEmision>"),
         QString(), false},
        {"due date with a zone", QStringLiteral("<fechaVencimientoCAE>2019-11-15</fechaVencimientoCAE>"),
         QStringLiteral("<fechaVencimientoCAE>2019-11-15-03:00</fechaVencimientoCAE>"), QString(), false},
        {"another date with a zone", QStringLiteral("<fechaEmision>2019-11-05</fechaEmision>"),
         QStringLiteral("<fechaEmision>2019-11-04-03:00</fechaEmision>"),
         QStringLiteral("otro valor de fecha de emisión (enviado \"2019-11-05\", recibido \"2019-11-04-03:00\")"), true},
        {"a zone that is none", QStringLiteral("<fechaEmision>2019-11-05</fechaEmision>"),
         QStringLiteral("<fechaEmision>2019-11-05-3</fechaEmision>"), QStringLiteral("otro valor de fecha de emisión"), true},
    };
    int n = 90;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        const QString respuesta = QString(aprobada).replace(c.de, c.a);
        // Guards the table itself: if the text to replace were not in the recorded answer, the
        // case would run on the good approval and check nothing.
        ASSERT_NE(respuesta, aprobada);
        // The number is replaced after the case's own change, because one search text contains the
        // 42 and would no longer be found.
        servidor->Fijar(QStringLiteral("autorizarComprobante"),
                        ServicioFalso::Respuesta::Texto(200, QString(respuesta).replace(QStringLiteral("<numeroComprobante>42<"),
                                                                                       QStringLiteral("<numeroComprobante>%1<").arg(n))));
        ClsCtacliWSFE f = FacturaMTXCA();
        f.DirectorioImagen = r.DirectorioImagen;
        f.NROREAL = QStringLiteral("00005%1").arg(n, 8, 10, QLatin1Char('0'));
        const bool aprobado = c.motivo.isEmpty();
        EXPECT_EQ(SolicitarCAEWSMTXCA(f), aprobado);
        // A refusal must leave the record without a CAE even though the answer held a well-formed
        // one, as it does for another issuer.
        EXPECT_EQ(f.Cai, aprobado ? QStringLiteral("69454123456789") : QString());
        const qint32 id = UltimaFila();
        // An approval has neither reason nor box, so the checks of the refusal below do not apply
        // to it.
        if (aprobado) {
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        RechazadaConMotivo(id, c.motivo, QStringLiteral("Error al Solicitar el CAE"));
        EXPECT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.contains(c.motivo)) << ui().cajas[0].texto.toStdString();
        // The code in the row separates an answer that was not ours from one that was ours but
        // could not be used.
        EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR"), id), c.otro ? QStringLiteral("91") : QStringLiteral("0"));
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEResp") + QString::number(id) + QStringLiteral(".xml")));
    }
}

// A CAE due before its voucher, or two values of a leaf that decides, is no
// authorisation, whatever the prefixes; the query after a lost answer
// writes its refusal's reason to the row.
TEST_P(MTXCA, ADueDateBeforeTheVoucherOrTwoValuesOfADecidingLeafAuthoriseNothing)
{
    const QString aprobada = Grabacion(D, QStringLiteral("autorizar_A.xml"));
    // The due date is compared with the voucher's date, 5 November 2019, so a single day earlier
    // is already refused. Repeated leaves must agree: neither the first nor the last value wins,
    // which is why "A" followed by "R" authorises nothing.
    const struct {
        const char* caso;
        QString de, a, motivo;
    } casos[] = {
        {"due 1900", QStringLiteral("2019-11-15</"), QStringLiteral("1900-01-01</"),
         QStringLiteral("es anterior a la fecha del comprobante (05/11/2019)")},
        {"due the day before", QStringLiteral("2019-11-15</"), QStringLiteral("2019-11-04</"),
         QStringLiteral("es anterior a la fecha del comprobante (05/11/2019)")},
        {"result A then R", QStringLiteral("<resultado>A</resultado>"), QStringLiteral("<resultado>A</resultado><resultado>R</resultado>"),
         QStringLiteral("valores distintos")},
        {"two CAE", QStringLiteral("<CAE>69454123456789</CAE>"), QStringLiteral("<CAE>69454123456789</CAE><CAE>69454123456788</CAE>"),
         QStringLiteral("la respuesta trae CAE distintos")},
        {"two CAE, default namespace", QStringLiteral("<CAE>69454123456789</CAE>"),
         QStringLiteral("<CAE>69454123456789</CAE><CAE>69454123456788</CAE>"), QStringLiteral("la respuesta trae CAE distintos")},
    };
    int n = 80;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ++n;
        QString respuesta = QString(aprobada).replace(c.de, c.a);
        respuesta.replace(QStringLiteral("<numeroComprobante>42<"), QStringLiteral("<numeroComprobante>%1<").arg(n));
        // This case is picked by the end of its label, so renaming it would turn it silently into
        // a copy of the one before. Removing "ns1:" leaves "xmlns:ns1=" untouched, since "="
        // follows there; the second replacement then makes it the default namespace.
        if (QLatin1String(c.caso).endsWith(QLatin1String("default namespace")))
            respuesta.replace(QStringLiteral("ns1:"), QString()).replace(QStringLiteral("xmlns:ns1="), QStringLiteral("xmlns="));
        servidor->Fijar(QStringLiteral("autorizarComprobante"), ServicioFalso::Respuesta::Texto(200, respuesta));
        ClsCtacliWSFE e = FacturaMTXCA();
        e.DirectorioImagen = r.DirectorioImagen;
        e.NROREAL = QStringLiteral("00005%1").arg(n, 8, 10, QLatin1Char('0'));
        EXPECT_FALSE(SolicitarCAEWSMTXCA(e));
        EXPECT_TRUE(e.Cai.isEmpty());
        RechazadaConMotivo(UltimaFila(), c.motivo, QStringLiteral("Error al Solicitar el CAE"));
    }
    // a lost answer, then a query whose CAE is due before the voucher
    auto tarde = ServicioFalso::Respuesta::Texto(200, aprobada);
    tarde.demora = 3.5;
    // Only this one answer is queued, so the delay applies to the attempt that has to be lost.
    servidor->Encolar(QStringLiteral("autorizarComprobante"), {tarde});
    EXPECT_FALSE(SolicitarCAEWSMTXCA(r));
    const qint32 id = UltimaFila();
    ui().cajas.clear();
    servidor->Fijar(QStringLiteral("consultaComprobanteRequest"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("consultar.xml"))
                                                             .replace(QStringLiteral("2019-11-15</"), QStringLiteral("1900-01-01</"))));
    ClsCtacliWSFE otra = FacturaMTXCA();
    otra.DirectorioImagen = r.DirectorioImagen;
    EXPECT_FALSE(SolicitarCAEWSMTXCA(otra));
    EXPECT_TRUE(otra.Cai.isEmpty());
    // The code of the lost attempt does not stay in the row: the refusal of the query writes 0
    // over it, along with its own reason.
    EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR"), id), QStringLiteral("0"));
    RechazadaConMotivo(id, QStringLiteral("es anterior a la fecha del comprobante"), QStringLiteral("Respuesta de la AFIP"));
    // Five cases and the lost attempt. The last call adds nothing, because a query that was
    // refused must not lead to sending the voucher.
    EXPECT_EQ(servidor->Cuenta(QStringLiteral("autorizarComprobante")), 6);
}

// "Not registered" (1503) is the verdict of an answer that passed the gate
// with no result: only then is the voucher sent again.
TEST_P(MTXCA, NotRegisteredIsTheVerdictOfAnAnswerThatPassedTheGate)
{
    const QString registrada = Grabacion(D, QStringLiteral("consultar.xml"));
    // The 14 is the length of "</comprobante>", so the piece cut out includes its closing tag and
    // can be placed whole inside another answer.
    const qsizetype desde = registrada.indexOf(QStringLiteral("<comprobante>")),
                    hasta = registrada.indexOf(QStringLiteral("</comprobante>")) + 14;
    const QString nuestro = registrada.mid(desde, hasta - desde);
    const QString otro =
        QString(nuestro).replace(QStringLiteral("<numeroComprobante>42<"), QStringLiteral("<numeroComprobante>43<"));
    // An approval stands ready for the forms that do allow the voucher to be sent again.
    Responder(QStringLiteral("autorizarComprobante"), D, QStringLiteral("autorizar_A.xml"));
    // FormasNoRegistrada supplies variations of the 1503 answer, given our registered voucher and
    // that of another number, each with the verdict it must lead to.
    for (const auto& c : FormasNoRegistrada(Grabacion(D, QStringLiteral("consultar_1503.xml")), QStringLiteral("<arrayErrores>"), nuestro,
                                            otro, QStringLiteral("consultarComprobante"),
                                            QStringLiteral("consultarUltimoComprobanteAutorizado"), QStringLiteral("1503"))) {
        SCOPED_TRACE(c.caso);
        // Only this verdict makes the query return true, keep the old CAE and stay silent. Each
        // other one clears the CAE and shows a box.
        const bool ausente = c.veredicto == FormaNoRegistrada::NoRegistrado;
        servidor->Fijar(QStringLiteral("consultaComprobanteRequest"), ServicioFalso::Respuesta::Texto(200, c.respuesta));
        ui().cajas.clear();
        ClsCtacliWSFE e = FacturaMTXCA();
        e.Cai = QStringLiteral("VIEJO");
        QString rechazo;
        EXPECT_EQ(ConsultarComprobanteWSMTXCA(3, e, &rechazo), ausente);
        // The flag must tell an error apart from an answer about another voucher: both return
        // false, but only the error leaves it true.
        EXPECT_EQ(e.RegistradoEnAFIP, c.veredicto == FormaNoRegistrada::Error);
        EXPECT_EQ(e.Cai, ausente ? QStringLiteral("VIEJO") : QString());
        EXPECT_EQ(ui().cajas.empty(), ausente);
        if (c.veredicto == FormaNoRegistrada::Ajena) {
            EXPECT_TRUE(rechazo.contains(c.motivo)) << rechazo.toStdString();
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
        }
        // A second, unused record, because the query above has already changed the first. It goes
        // through the whole request, where the verdict decides whether the voucher is sent.
        ClsCtacliWSFE s = FacturaMTXCA();
        s.DirectorioImagen = r.DirectorioImagen;
        ReenvioYVerificacion(c, s, QStringLiteral("autorizarComprobante"), SolicitarCAEWSMTXCA);
    }
}

// The answer of the method sent is ours, its error list read entry by
// entry: another method's response beside it, or an entry without a
// description before "not registered", decide nothing of ours.
TEST_P(MTXCA, OnlyTheResponseOfTheMethodSentAndWholeErrorEntriesDecide)
{
    const QString ns = QStringLiteral(" xmlns:ns1=\"http://impl.service.wsmtxca.afip.gov.ar/service/\"");
    // A complete refusal by the adjustment method, with result, error and event. Any of them taken
    // into account would show, as another result or as a box.
    const QString ajuste = QStringLiteral("<ns1:autorizarAjusteIVAResponse") + ns +
                           QStringLiteral("><resultado>R</resultado><arrayErrores><codigoDescripcion><codigo>1505</codigo>"
                                          "<descripcion>otra</descripcion></codigoDescripcion></arrayErrores><evento><codigo>12"
                                          "</codigo><descripcion>otro</descripcion></evento></ns1:autorizarAjusteIVAResponse>");
    // The foreign response is put in just before the end of the body, so both stand side by side
    // and have to be told apart by the element's name, not by being the only one.
    servidor->Fijar(QStringLiteral("autorizarComprobante"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("autorizar_A.xml"))
                                                             .replace(QStringLiteral("</soapenv:Body>"),
                                                                      ajuste + QStringLiteral("</soapenv:Body>"))));
    ASSERT_TRUE(SolicitarCAEWSMTXCA(r));
    EXPECT_EQ(r.Cai, QStringLiteral("69454123456789"));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), UltimaFila()), QStringLiteral("A"));
    EXPECT_TRUE(ui().cajas.empty());

    servidor->Fijar(QStringLiteral("consultaComprobanteRequest"),
                    ServicioFalso::Respuesta::Texto(200, Grabacion(D, QStringLiteral("consultar_1503.xml"))
                                                             .replace(QStringLiteral("<arrayErrores>"),
                                                                      QStringLiteral("<arrayErrores><codigoDescripcion><codigo>1501"
                                                                                     "</codigo><descripcion/></codigoDescripcion>"))));
    ClsCtacliWSFE e = FacturaMTXCA();
    // Set beforehand, so that finding it unchanged shows that the query did not conclude the
    // voucher was absent.
    e.RegistradoEnAFIP = true;
    ui().cajas.clear();
    EXPECT_FALSE(ConsultarComprobanteWSMTXCA(3, e));
    EXPECT_TRUE(e.RegistradoEnAFIP);
    // One box for each entry: the one without a description is shown like the other.
    EXPECT_EQ(Cajas(QStringLiteral("Rechazo de la Solicitud")), 2);
}

// The registered data the reprocess check compares are read in every copy:
// two values of one are no match, never the first one's.
TEST_P(MTXCA, TwoValuesOfARegisteredDatumAreNoMatch)
{
    for (const char* otro : {"<importeTotal>1.00</importeTotal>", "<numeroDocumento>20111111112</numeroDocumento>"}) {
        SCOPED_TRACE(otro);
        // Cuts the opening tag out of the second copy: "<importeTotal>1.00</importeTotal>" gives
        // "<importeTotal>".
        const QString hoja = QString::fromLatin1(otro).section(QLatin1Char('>'), 0, 0) + QLatin1Char('>');
        QString t = Grabacion(D, QStringLiteral("consultar.xml"));
        // Builds the closing tag by putting "/" behind the "<", and finds where the first
        // registered value ends.
        const qsizetype fin = t.indexOf(hoja.mid(0, 1) + QLatin1Char('/') + hoja.mid(1));
        ASSERT_GT(fin, 0);
        // The closing tag is one character longer than the opening one, so this position lies
        // right behind it: 14 + 1 = 15 characters for "</importeTotal>". The right value thus
        // comes first and the wrong one second, and a reader that stops at the first copy would
        // accept the voucher.
        t.insert(fin + hoja.size() + 1, QString::fromLatin1(otro));
        servidor->Fijar(QStringLiteral("consultaComprobanteRequest"), ServicioFalso::Respuesta::Texto(200, t));
        ui().cajas.clear();
        ClsCtacliWSFE e = FacturaMTXCA();
        EXPECT_FALSE(ConsultarComprobanteWSMTXCA(1, e));
    }
}

// Every TEST_P above runs once against each of the three database engines, so the SQL in these
// tests has to work on all of them. The generator puts the engine's name into the test's name in
// place of an index.
INSTANTIATE_TEST_SUITE_P(Motores, MTXCA, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// Amounts are written in the short form; magnitudes it would write with an
// exponent take the fixed one: the same 15 significant digits either way.
TEST(MTXCANumeros, BothFormsGiveFifteenDigitsWithoutExponent)
{
    // No zero is written before the point and no zeros at the end of the decimals. Rounding to 15
    // digits shows in 99999.99999999999, whose 16 digits round up to 100000, and in
    // 123456.7890123456, which loses its last digit and ends in 346.
    const std::pair<double, const char*> casos[] = {
        {1e-7, ".0000001"},          {-2.5e-6, "-.0000025"},        {1e15, "1000000000000000"},
        {1.5e20, "150000000000000000000"}, {99999.99999999999, "100000"}, {123456.7890123456, "123456.789012346"},
        {0.000123, ".000123"},       {100000, "100000"},
    };
    for (const auto& [valor, texto] : casos) EXPECT_EQ(TextoNumero(valor), QLatin1String(texto)) << valor;
}
