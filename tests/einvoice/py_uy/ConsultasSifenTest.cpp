// The document and taxpayer queries against the fake service, the local
// taxpayer list by both tries, and the public taxpayer page's JSON.
#include "OperacionesSifen.h"
#include "TablaSenuelos.h"

#include "data/Types.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/SETWSOperaciones.h"
#include "support/ValoresXml.h"

using namespace HerramientasSifen;

namespace {

// The two routes the fake service answers on. Each test registers its answer under one of them and
// reads the requests received back from the same one, so document and taxpayer traffic are counted
// apart.
const QString kRutaConsDE = QStringLiteral("/de/ws/consultas/consulta.wsdl");
const QString kRutaConsRUC = QStringLiteral("/de/ws/consultas/consulta-ruc.wsdl");
// The code that the document queries here ask for. An answer counts as found only when the
// document inside it carries this same value, so the helpers below build their documents around
// it.
const QString kCDC = QStringLiteral("01800695631001001000000612021112917595714694");

} // namespace

// Fixture for the tests below: it builds answers around kCDC, sends a document query and hands
// back the id of the row it logged. Tests then read that row and the message boxes, since the
// outcome of a query is spread over its return value, its row and what the user was shown.
class ConsultasSifen : public OperacionesSifen {
protected:
    // The host settings are shared by the whole process, and the public page test points one of
    // them at the fake server. Resetting them here keeps a later test from inheriting that
    // address, even when a failed ASSERT ends the test early.
    void TearDown() override
    {
        SETWS::HostsActuales = {};
        OperacionesSifen::TearDown();
    }
    static QString ConsDE(const QString& codigo)
    {
        // The message is the same whatever the code, so an answer with 0420 also says "CDC
        // encontrado". A test that expects "not found" therefore proves that the code was read,
        // not the text.
        return Grabacion(QStringLiteral("sifen_consde.xml"),
                         {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("MENSAJE"), QStringLiteral("CDC encontrado")}});
    }
    // The query of kCDC answered with respuesta: its outcome, and its row's id.
    bool ConsultarDE(const QString& respuesta, qint32& id)
    {
        // The answer must be in place before the query, which sends its request and reads the
        // reply within the one call.
        Responder(kRutaConsDE, respuesta);
        ClsCtacliWSFE d;
        d.CDC = kCDC;
        // 001001 is also what kCDC holds in its positions 12 to 17, right after the issuer's
        // number and check digit, so the record and the code it asks for agree.
        d.SUCURSALEMISION = QStringLiteral("001001");
        const bool r = SETWS::ConsultarDE(d);
        // The newest row of this method is taken as the one just logged, which holds because the
        // tests query one at a time. With no such row, toInt gives 0 and the checks on that id
        // would fail.
        id = base.Valor(QStringLiteral("SELECT MAX(ID) FROM SIFENWSFE WHERE METODO='SiConsDE'")).toInt();
        return r;
    }
    // The registered document asked, as SIFEN keeps it.
    static QString DocumentoHallado()
    {
        // The issuer is written without its check digit, which is the last character of the
        // company number: 800695631 gives 80069563. A document that kept the check digit would
        // name another issuer.
        const QString ruc = Types::ParametrosEmpresa.CuitNumerico.left(Types::ParametrosEmpresa.CuitNumerico.size() - 1);
        // The document names itself in three places that the query compares: the Id of DE, the
        // issuer in dRucEm, and the fields that CamposFuera puts after DE, where the QR repeats
        // the code.
        return QStringLiteral("<rDE><DE Id=\"") + kCDC + QStringLiteral("\"><gDatGralOpe><gEmis><dRucEm>") + ruc +
               QStringLiteral("</dRucEm></gEmis></gDatGralOpe></DE>") + CamposFuera(kCDC) + QStringLiteral("</rDE>");
    }
    // A 0422 with these contents (each an xContenDE).
    static QString HalladoCon(const QStringList& contenidos)
    {
        QString c;
        // The contents go in exactly as given, so a caller must pass text already escaped for XML.
        // This is what lets a test choose how the same document is written.
        for (const QString& x : contenidos) c += QStringLiteral("<ns2:xContenDE>") + x + QStringLiteral("</ns2:xContenDE>");
        // The contents land right after the message element, inside the same response. An empty
        // list leaves a plain 0422 without a document.
        return ConsDE(QStringLiteral("0422")).replace(QStringLiteral("</ns2:dMsgRes>"), QStringLiteral("</ns2:dMsgRes>") + c);
    }
    // A 0422 that carries the document asked, as SIFEN keeps it (escaped).
    static QString Hallado() { return HalladoCon({AFIPWS::ReemplazarEntidadesXML(true, DocumentoHallado())}); }
};

// Runs one query per kind of answer and checks the three traces it leaves: the return value, the
// row with its letter and the text sent, and the boxes. The row must be complete for failures too,
// not just for documents found.
TEST_P(ConsultasSifen, DocumentQueryLogsEveryRequest)
{
    struct Caso {
        // An empty answer stands for a reply without a body, in which case the boxes belong to the
        // transport and are not compared.
        QString respuesta;
        bool resultado;
        // The letter expected on the logged row. It does not follow the result: a document found
        // and a plain 0420 both leave B, a refusal leaves R, and an answer that cannot be used
        // leaves E.
        const char* letra;
        QStringList titulos;
    };
    // The return value is true just for the three answers that carry the document. A 0422 without
    // it is an error, since the code alone does not say which document was found. Two different
    // codes give the error box but still leave B on the row.
    const std::vector<Caso> casos = {
        {Hallado(), true, "B", {}},
        // other prefixes, and the SIFEN namespace as the default one
        {Forma(Hallado(), 1), true, "B", {}},
        {Forma(Hallado(), 2), true, "B", {}},
        // found without the document: nothing that could be ours
        {ConsDE(QStringLiteral("0422")), false, "E", {QStringLiteral("Error Consultar Comprobante al SIFEN")}},
        // two different codes decide nothing
        {ConsDE(QStringLiteral("0422")).replace(QStringLiteral("<ns2:dCodRes>0422</ns2:dCodRes>"),
                                                QStringLiteral("<ns2:dCodRes>0422</ns2:dCodRes><ns2:dCodRes>0420</ns2:dCodRes>")),
         false, "B", {QStringLiteral("Error Consultar Comprobante al SIFEN")}},
        {ConsDE(QStringLiteral("0420")), false, "B", {QStringLiteral("Consultar Comprobante al SIFEN")}},
        {Datos(QStringLiteral("sifen_lote_resultados.xml")), false, "R", {QStringLiteral("Consultar Comprobante al SIFEN")}},
        {QString(), false, "E", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.letra);
        // Boxes and recorded requests pile up across cases, so both are emptied first. Otherwise
        // the count of one request and the list of titles would include the cases before.
        ui().cajas.clear();
        servidor->Olvidar();
        Responder(kRutaConsDE, c.respuesta);
        ClsCtacliWSFE d;
        d.CDC = kCDC;
        d.SUCURSALEMISION = QStringLiteral("001001");
        EXPECT_EQ(SETWS::ConsultarDE(d), c.resultado);
        const qint32 id = base.Valor(QStringLiteral("SELECT MAX(ID) FROM SIFENWSFE WHERE METODO='SiConsDE'")).toInt();
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.letra));
        // The raw answer is handed back unchanged whether or not it was usable, the empty one
        // included.
        EXPECT_EQ(d.XMLRecibido, c.respuesta);
        const auto p = Pedidos(kRutaConsDE);
        // Exactly one request per query: no retry follows even an empty or refused answer. The
        // ASSERT also stops the test before p[0] is read from an empty list.
        ASSERT_EQ(p.size(), 1);
        // The request's dId is a "1" followed by the id of the logged row, so row 57 sends 157.
        // The id must therefore be known before the request goes out, and a request can be traced
        // back to its row.
        EXPECT_EQ(p[0].Texto(), QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header/>"
                                               "<soap:Body><rEnviConsDeRequest xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><dId>1") +
                                    QString::number(id) + QStringLiteral("</dId><dCDC>") + kCDC +
                                    QStringLiteral("</dCDC></rEnviConsDeRequest></soap:Body></soap:Envelope>"));
        // The row keeps the very text that travelled, character for character, and not a second
        // rendering of it.
        EXPECT_EQ(Valor(QStringLiteral("XMLENVIADO1"), id).toString(), p[0].Texto());
        if (c.respuesta.isEmpty()) continue;   // the transport's own boxes
        ASSERT_EQ(Titulos(), c.titulos);
        // value(0) yields an empty string for a case without boxes, where indexing would fail. The
        // letter is needed as well as the title: the refusal shares this title but leaves R, so
        // only the 0420 case reaches the text check.
        if (c.titulos.value(0) == QLatin1String("Consultar Comprobante al SIFEN") &&
            QString::fromLatin1(c.letra) == QLatin1String("B")) {
            EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Respuesta del SIFEN\r\n\r\nCódigo de respuesta = 0420\r\n"
                                                          "Mensaje de respuesta = CDC encontrado"));
        }
    }
}

// A query by CDC that finds another document (its Id, its issuer), and a
// taxpayer query answered with another taxpayer, show nothing of it as the
// one asked: error 91 and one box.
TEST_P(ConsultasSifen, AnAnswerAboutAnotherDocumentOrTaxpayerIsNotShownAsTheOneAsked)
{
    const QString ruc = Types::ParametrosEmpresa.CuitNumerico.left(Types::ParametrosEmpresa.CuitNumerico.size() - 1);
    // Fills the recorded answer's {DE} mark with an escaped document whose Id, issuer and trailing
    // fields are chosen separately, so that a case can make just one of them disagree.
    auto encontrado = [](const QString& id, const QString& emisor, const QString& fuera) {
        return Datos(QStringLiteral("sifen_consde_422.xml"))
            .replace(QStringLiteral("{DE}"),
                     AFIPWS::ReemplazarEntidadesXML(true, QStringLiteral("<rDE><DE Id=\"") + id +
                                                              QStringLiteral("\"><gDatGralOpe><gEmis><dRucEm>") + emisor +
                                                              QStringLiteral("</dRucEm></gEmis></gDatGralOpe></DE>") + fuera +
                                                              QStringLiteral("</rDE>")));
    };
    // Same length as kCDC and equal to it in the first 28 of 44 characters, issuer and branch
    // included. A comparison that looked at the beginning of the code would take it for ours.
    const QString otro = QStringLiteral("01800695631001001000000612026121411234567899");
    const QString qr = CamposFuera(kCDC);
    // The first case is the control. The next ones spoil one thing each: the Id, the issuer, or
    // the QR, which may name another code, name none, or be absent. The last one shows that the
    // check on the document also runs under 0420, which otherwise leaves B and no error.
    const struct {
        const char* caso;
        QString respuesta;
        bool nuestra;
    } casos[] = {
        {"ours", encontrado(kCDC, ruc, qr), true},
        {"another CDC", encontrado(otro, ruc, qr), false},
        {"another issuer", encontrado(kCDC, QStringLiteral("80012345"), qr), false},
        // ours, but its QR names another document
        {"the QR of another CDC", encontrado(kCDC, ruc, CamposFuera(otro)), false},
        {"a QR that names no CDC", encontrado(kCDC, ruc, QString(qr).replace(QStringLiteral(";Id="), QStringLiteral(";Xd="))),
         false},
        {"no QR", encontrado(kCDC, ruc, QString()), false},
        // a refusal or "not found" that carries another document decides nothing either
        {"420 with another document",
         encontrado(otro, ruc, qr).replace(QStringLiteral(">0422<"), QStringLiteral(">0420<")), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        qint32 id = 0;
        EXPECT_EQ(ConsultarDE(c.respuesta, id), c.nuestra);
        // Our own document must pass silently. Without this branch a check that refused everything
        // would satisfy the rest of the table.
        if (c.nuestra) {
            EXPECT_EQ(Letra(id), QStringLiteral("B"));
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        EXPECT_EQ(Letra(id), QStringLiteral("E"));
        // 91 is the number kept for an answer that does not match its request. It is stored on the
        // row as well as shown, so the mismatch can be told from other failures afterwards.
        EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 91);
        ASSERT_EQ(Titulos(), QStringList{QStringLiteral("Error Consultar Comprobante al SIFEN")});
        // Two wordings are accepted because the cases differ in kind: some answers name something
        // else, others leave out the name altogether.
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("no corresponde a lo enviado")) ||
                    ui().cajas[0].texto.contains(QStringLiteral("no nombra lo enviado")))
            << ui().cajas[0].texto.toStdString();
    }
    ui().cajas.clear();
    // The taxpayer half of the rule: a valid 0502 answer in which just the number was changed, so
    // nothing but the comparison with the RUC sent can reject it.
    Responder(kRutaConsRUC, Datos(QStringLiteral("sifen_ruc_502.xml")).replace(QStringLiteral(">80021477<"), QStringLiteral(">80012345<")));
    QString respuesta;
    EXPECT_FALSE(SETWS::ConsultarRUC(QStringLiteral("80021477"), respuesta));
    ASSERT_EQ(Titulos(), QStringList{QStringLiteral("Error al Consultar RUC")});
    // The box quotes both numbers, the one sent and the one received, so the user can see which
    // taxpayer the answer was about.
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("se envió \"80021477\" y la respuesta trae \"80012345\"")));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
}

// The answer's content holds one registered document: ours beside another
// one, in the same content or in a second one, is no answer about ours.
TEST_P(ConsultasSifen, ASecondDocumentBesideOursDecidesNothing)
{
    const QString ruc = Types::ParametrosEmpresa.CuitNumerico.left(Types::ParametrosEmpresa.CuitNumerico.size() - 1);
    // Builds a document that is consistent in itself: its QR repeats its own Id and its issuer is
    // the company. The other document thus has no defect of its own, and what is tested is its
    // presence beside ours.
    auto rde = [&](const QString& id) {
        return QStringLiteral("<rDE><DE Id=\"") + id + QStringLiteral("\"><gDatGralOpe><gEmis><dRucEm>") + ruc +
               QStringLiteral("</dRucEm></gEmis></gDatGralOpe></DE>") + CamposFuera(id) + QStringLiteral("</rDE>");
    };
    const QString otro = QStringLiteral("01800695631001001000000612026121411234567899");
    const QString respuesta = Datos(QStringLiteral("sifen_consde_422.xml"));
    // Each document is escaped separately, so the two can be joined inside one content or placed
    // in two without changing either.
    const QString nuestro = AFIPWS::ReemplazarEntidadesXML(true, rde(kCDC)), ajeno = AFIPWS::ReemplazarEntidadesXML(true, rde(otro));
    const struct {
        const char* caso;
        QString respuesta;
        bool nuestra;
        // The two failures differ by one load. Two documents in one content are still tried as a
        // document, giving 3. Two contents that differ are turned down before any document is
        // parsed, giving 2.
        int cargas;   // the answer, the document it returns, and a failure's dump
    } casos[] = {
        {"ours alone", QString(respuesta).replace(QStringLiteral("{DE}"), nuestro), true, 2},
        {"ours, then another", QString(respuesta).replace(QStringLiteral("{DE}"), nuestro + ajeno), false, 3},
        // two contents that differ: no document is tried
        {"ours, then another in a second content",
         QString(respuesta).replace(QStringLiteral("{DE}"), nuestro + QStringLiteral("</ns2:xContenDE><ns2:xContenDE>") + ajeno), false, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        qint32 id = 0;
        // The load counter keeps growing through the process, so only the difference around one
        // query means anything. A change that parses the answer twice would show here even with
        // the right outcome.
        const qint64 cargas = DocumentoXml::Interno::Cargas;
        EXPECT_EQ(ConsultarDE(c.respuesta, id), c.nuestra);
        // the failure's dump reads the answer as it was loaded: no load more
        EXPECT_EQ(DocumentoXml::Interno::Cargas - cargas, c.cargas);
        EXPECT_EQ(Letra(id), c.nuestra ? QStringLiteral("B") : QStringLiteral("E"));
        // A row without an error reads as 0, since toInt turns a null into 0 as well.
        EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), c.nuestra ? 0 : 91);
        EXPECT_EQ(Titulos(), c.nuestra ? QStringList{} : QStringList{QStringLiteral("Error Consultar Comprobante al SIFEN")});
    }
}

// The registered document written in pieces (character data, references,
// a comment between) is the same document; two copies of it that agree,
// written one way and the other, are one document, never one text glued.
TEST_P(ConsultasSifen, TheDocumentWrittenInPiecesOrInAgreeingCopiesIsFound)
{
    // The document in its ordinary escaped form, the reference that the written-in-pieces forms
    // are paired with.
    const QString llano = AFIPWS::ReemplazarEntidadesXML(true, DocumentoHallado());
    for (const Soporte::FormaValor& f : Soporte::FormasEnPiezas(DocumentoHallado())) {
        // Three arrangements per form: the pieces alone, the plain copy followed by the pieces,
        // and the pieces twice. The second needs copies compared by the text they read as, not as
        // written. The third would yield two documents in one text if the contents were simply
        // joined.
        for (const QStringList& contenidos : {QStringList{f.escrito}, QStringList{llano, f.escrito}, QStringList{f.escrito, f.escrito}}) {
            SCOPED_TRACE(std::string(f.nombre) + ", " + std::to_string(contenidos.size()) + " copies");
            ui().cajas.clear();
            qint32 id = 0;
            // HalladoCon adds no escaping, so f.escrito must already be valid content for
            // xContenDE.
            EXPECT_TRUE(ConsultarDE(HalladoCon(contenidos), id));
            EXPECT_EQ(Letra(id), QStringLiteral("B"));
            EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 0);
            EXPECT_EQ(Titulos(), QStringList{});
        }
    }
}

TEST_P(ConsultasSifen, TaxpayerQueryShowsTheTaxpayer)
{
    Responder(kRutaConsRUC, Datos(QStringLiteral("sifen_ruc_502.xml")));
    QString respuesta;
    ASSERT_TRUE(SETWS::ConsultarRUC(QStringLiteral("80021477"), respuesta));
    // The out parameter receives the whole raw answer, not the summary shown in the box.
    EXPECT_EQ(respuesta, Datos(QStringLiteral("sifen_ruc_502.xml")));
    ASSERT_EQ(Titulos(), QStringList{QStringLiteral("Consultar RUC")});
    // The company name travels as "&amp;" and is shown as "&", so the box text is built from the
    // parsed value and not from the raw answer.
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Respuesta del SIFEN\r\n\r\nDatos del Contribuyente:\r\n\r\n"
                                                  "R.U.C. Consultado = 80021477\r\nRazón Social = CLIENTE & ASOCIADOS S.A.\r\n"
                                                  "Facturador Electrónico = SI\r\nCódigo Estado = ACT\r\nDescripción Estado = ACTIVO"));
    const auto p = Pedidos(kRutaConsRUC);
    ASSERT_EQ(p.size(), 1);
    // The closing tag is part of the expected text, which fixes the RUC as the last element of the
    // request.
    EXPECT_TRUE(p[0].Texto().contains(QStringLiteral("<dRUCCons>80021477</dRUCCons></rEnviConsRUC>"))) << p[0].Texto().toStdString();
    EXPECT_TRUE(p[0].Texto().contains(QStringLiteral("<rEnviConsRUC xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><dId>001")));
    // another code: its code and message
    ui().cajas.clear();
    Responder(kRutaConsRUC, Datos(QStringLiteral("sifen_ruc_501.xml")));
    // An answer of 0501 still returns true. The result says that SIFEN gave a usable answer about
    // this request, not that the taxpayer's data were obtained, so a caller must not take true as
    // "found".
    ASSERT_TRUE(SETWS::ConsultarRUC(QStringLiteral("80021477"), respuesta));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Respuesta del SIFEN\r\n\r\nCódigo de respuesta = 0501\r\n"
                                                  "Mensaje de respuesta = RUC sin permiso para consultar"));
}

// The taxpayer's data are shown only when the answer names the RUC sent,
// as it went out (its digits, the check digit among them when entered).
TEST_P(ConsultasSifen, TaxpayerAnswerMustNameTheRucSent)
{
    // The number sent is the entry without its hyphen: "80021477-0" goes out as 800214770. The
    // answer may add leading zeros, since 080021477 is accepted for 80021477, but it may not drop
    // the check digit that was sent: 80021477 is refused as an answer to 800214770.
    const struct {
        const char* caso;
        const char* ruc;       // as entered
        const char* enviado;   // dRUCCons of the request
        QString respuesta;
        const char* razon;     // empty: shown
    } casos[] = {
        {"as sent", "80021477", "80021477", Datos(QStringLiteral("sifen_ruc_502.xml")), ""},
        {"as sent, check digit included", "80021477-0", "800214770",
         Datos(QStringLiteral("sifen_ruc_502.xml")).replace(QStringLiteral(">80021477<"), QStringLiteral(">800214770<")), ""},
        {"zero-filled", "80021477", "80021477",
         Datos(QStringLiteral("sifen_ruc_502.xml")).replace(QStringLiteral(">80021477<"), QStringLiteral(">080021477<")), ""},
        {"without the check digit sent", "80021477-0", "800214770", Datos(QStringLiteral("sifen_ruc_502.xml")),
         "se envió \"800214770\" y la respuesta trae \"80021477\""},
        {"another RUC", "80021477", "80021477",
         Datos(QStringLiteral("sifen_ruc_502.xml")).replace(QStringLiteral(">80021477<"), QStringLiteral(">80012345<")),
         "se envió \"80021477\" y la respuesta trae \"80012345\""},
        // the gate runs whatever the code: another's data under 0501
        {"another RUC under another code", "80021477", "80021477",
         Datos(QStringLiteral("sifen_ruc_502.xml"))
             .replace(QStringLiteral(">80021477<"), QStringLiteral(">80012345<"))
             .replace(QStringLiteral(">0502<"), QStringLiteral(">0501<")),
         "se envió \"80021477\" y la respuesta trae \"80012345\""},
        {"the data without the RUC", "80021477", "80021477",
         Datos(QStringLiteral("sifen_ruc_502.xml")).remove(QStringLiteral("<ns2:dRUCCons>80021477</ns2:dRUCCons>")),
         "no trae dRUCCons"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor->Olvidar();
        Responder(kRutaConsRUC, c.respuesta);
        QString respuesta;
        // The reasons hold accented letters and need UTF-8, while the numbers are plain digits. An
        // empty reason marks the cases that must succeed, and the expected result is derived from
        // it.
        const QString razon = QString::fromUtf8(c.razon);
        EXPECT_EQ(SETWS::ConsultarRUC(QString::fromLatin1(c.ruc), respuesta), razon.isEmpty());
        ASSERT_EQ(Pedidos(kRutaConsRUC).size(), 1);
        // Checked before the outcome, so that a wrong request is not mistaken for a wrong
        // comparison of the answer.
        EXPECT_TRUE(Pedidos(kRutaConsRUC)[0].Texto().contains(QStringLiteral("<dRUCCons>") + QString::fromLatin1(c.enviado) +
                                                              QStringLiteral("</dRUCCons>")));
        ASSERT_EQ(ui().cajas.size(), 1u);
        if (razon.isEmpty()) {
            EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Consultar RUC")});
            // The name shows that the data reached the box. In the failing cases the one box
            // carries the reason and the error number instead.
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Razón Social = CLIENTE & ASOCIADOS S.A.")));
            continue;
        }
        EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Error al Consultar RUC")});
        EXPECT_TRUE(ui().cajas[0].texto.contains(razon)) << ui().cajas[0].texto.toStdString();
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
    }
}

// The check sends the company's own RUC and shows one box in every case. The return value tells
// whether the answer could be used: 501 returns true although its box is critical, and false is
// left for answers about another taxpayer and for refusals.
TEST_P(ConsultasSifen, OperationCheckFailsOnlyFor501)
{
    // the recorded taxpayer's answer, about the company's own RUC
    auto propio = [](QString t) { return t.replace(QStringLiteral(">80021477<"), QStringLiteral(">80069563<")); };
    struct Caso {
        QString respuesta;
        bool resultado;
        // The icon is compared apart from the result because the two do not move together: true
        // comes with an information icon for 0502 and 0500, and with a critical one for 0501.
        int icono;
        const char* inicio;
    };
    // An answer with taxpayer data must first be renamed to the company's RUC, or it is rejected
    // as another's. That rejection comes before the code is looked at: another taxpayer's data
    // under 0501 give the mismatch text, not the one about permissions.
    const std::vector<Caso> casos = {
        {Datos(QStringLiteral("sifen_ruc_501.xml")), true, Interfaz::vbCritical,
         "Respuesta del SIFEN !!!\r\n\r\nEl RUC 80069563-1 no tiene permisos para utilizar los Web-Service."},
        {propio(Datos(QStringLiteral("sifen_ruc_502.xml"))), true, Interfaz::vbInformation,
         "Verificación básica de funcionamiento satisfactoria !!!"},
        {propio(Datos(QStringLiteral("sifen_ruc_502.xml"))).replace(QStringLiteral("0502"), QStringLiteral("0500")), true,
         Interfaz::vbInformation, "Verificación básica de funcionamiento satisfactoria !!!"},
        // the data of another taxpayer answer another request, whatever the code
        {Datos(QStringLiteral("sifen_ruc_502.xml")), false, Interfaz::vbCritical,
         "Descripción: La respuesta del SIFEN no corresponde"},
        {Datos(QStringLiteral("sifen_ruc_502.xml")).replace(QStringLiteral("0502"), QStringLiteral("0501")), false,
         Interfaz::vbCritical, "Descripción: La respuesta del SIFEN no corresponde"},
        {Datos(QStringLiteral("sifen_lote_resultados.xml")), false, Interfaz::vbCritical, "Código de Error = 0160"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.inicio);
        ui().cajas.clear();
        servidor->Olvidar();
        Responder(kRutaConsRUC, c.respuesta);
        EXPECT_EQ(SETWS::VerificarFuncionamiento(), c.resultado);
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Verificación básica de funcionamiento"));
        // The style packs the buttons, the icon and the default button into one number. The mask
        // 0x70 keeps the icon bits, so vbInformation (64) and vbCritical (16) compare equal
        // whatever buttons go with them.
        EXPECT_EQ(ui().cajas[0].estilo & 0x70, c.icono);
        // Just the beginning is fixed, which is enough to tell the cases apart and leaves the rest
        // of the text free.
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(QString::fromUtf8(c.inicio))) << ui().cajas[0].texto.toStdString();
        // the company's own RUC without its check digit
        ASSERT_EQ(Pedidos(kRutaConsRUC).size(), 1);
        // The message names the company as 80069563-1, but the request carries the number without
        // its last part.
        EXPECT_TRUE(Pedidos(kRutaConsRUC)[0].Texto().contains(QStringLiteral("<dRUCCons>80069563</dRUCCons>")));
    }
}

TEST_P(ConsultasSifen, LocalListFindsARucWithOrWithoutItsCheckDigit)
{
    // The spaces around the name are deliberate: the lookup must return it trimmed, as the cases
    // below expect.
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO SETRUCS (RUC, DV, CONTRIBUYENTE) VALUES ('80021477', '0', ' CLIENTE S.A. ')")));
    // A row with a null check digit must still be found. Its combined form keeps the hyphen with
    // nothing after it, "4567-".
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO SETRUCS (RUC, DV, CONTRIBUYENTE) VALUES ('4567', NULL, 'SIN DV')")));
    // With this flag on, the lookup reads the SETRUCS table. The test of the public page does not
    // set it.
    Types::ParametrosEmpresa.HayPadronRUC = true;
    struct Caso {
        const char* ruc;
        bool encontrado;
        const char* nombre;
        const char* rucdv;
    };
    // The last entry holds a quote and a percent sign. It must be searched for as plain text and
    // match no row; pasted unescaped into the statement, it would change the condition.
    const std::vector<Caso> casos = {
        {"80021477-0", true, "CLIENTE S.A.", "80021477-0"},
        {"80021477", true, "CLIENTE S.A.", "80021477-0"},
        {"4567", true, "SIN DV", "4567-"},
        {"99999-9", false, "", ""},
        {"%' OR '1'='1", false, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruc);
        ui().cajas.clear();
        // Queues the answer for the next question box. A RUC that is not found gets a plain
        // notice, and its case leaves nombre as it was.
        ui().respuestas = {Interfaz::vbYes};
        // Recognisable starting values, so that an untouched output can be told from one that was
        // cleared. actualizado starts as true for the same reason: the false expected for a
        // missing RUC has to be written by the call.
        QString nombre = QStringLiteral("antes"), rucdv = QStringLiteral("antes");
        bool actualizado = true;
        // True comes back even when the RUC is not in the table. Whether the caller's values were
        // replaced is told by actualizado alone.
        EXPECT_TRUE(SETWS::ConsultarRUCSET(QString::fromLatin1(c.ruc), nombre, rucdv, true, actualizado, true));
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consultar el RUC en la tabla SETRUCS"));
        EXPECT_EQ(actualizado, c.encontrado);
        if (c.encontrado) {
            EXPECT_EQ(nombre, QString::fromLatin1(c.nombre));
            EXPECT_EQ(rucdv, QString::fromLatin1(c.rucdv));
            // The second button, No, is the default, so replacing the caller's data takes a
            // deliberate Yes.
            EXPECT_EQ(ui().cajas[0].estilo, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2);
        } else {
            EXPECT_EQ(nombre, QStringLiteral("antes"));
            EXPECT_EQ(ui().cajas[0].texto,
                      QStringLiteral("No existe información en la tabla SETRUCS para el RUC ") + QString::fromLatin1(c.ruc) +
                          QStringLiteral("\r\n"));
        }
    }
    // without the offer: shown only; without messages: nothing at all
    ui().cajas.clear();
    QString nombre, rucdv;
    bool actualizado = true;
    // The first flag offers to update the caller's values and the last one allows messages. With
    // the offer off the data are shown, nothing is asked, and actualizado comes back false.
    EXPECT_TRUE(SETWS::ConsultarRUCSET(QStringLiteral("80021477"), nombre, rucdv, false, actualizado, true));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Datos de la tabla SETRUCS\r\n\r\nNombre/Razón Social = CLIENTE S.A.\r\n\r\n"
                                                  "RUC = 80021477\r\n\r\nDV = 0"));
    EXPECT_FALSE(actualizado);
    ui().cajas.clear();
    // The offer is on, but with messages off the question cannot be put. The row exists and yet
    // the name stays empty: without a Yes nothing is copied.
    EXPECT_TRUE(SETWS::ConsultarRUCSET(QStringLiteral("80021477"), nombre, rucdv, true, actualizado, false));
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_TRUE(nombre.isEmpty());
    // a single character: nothing asked
    EXPECT_TRUE(SETWS::ConsultarRUCSET(QStringLiteral("8-"), nombre, rucdv, true, actualizado, true));
    // Messages were on for that call, and a missing RUC gets a notice, so an empty list shows that
    // the lookup ended before it reached the table.
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(ConsultasSifen, PublicPageIsReadAsJson)
{
    // Sends the page query to the fake server. TearDown undoes this.
    SETWS::HostsActuales.paginaSET = servidor->Base();
    const QString ruta = QStringLiteral("/eset-publico/contribuyente/estado");
    // The recorded name contains quotes and a comma, CLIENTE "SOL","LUNA" S.A., which looks like
    // the boundary between two JSON members. Cutting the page at such marks would split the name,
    // so it has to be parsed.
    servidor->Fijar(ruta, ServicioFalso::Respuesta::Texto(200, Datos(QStringLiteral("set_contribuyente.json")),
                                                          "application/json; charset=utf-8"));
    ui().respuestas = {Interfaz::vbYes};
    QString nombre, rucdv;
    bool actualizado = false;
    EXPECT_TRUE(SETWS::ConsultarRUCSET(QStringLiteral("80021477-0"), nombre, rucdv, true, actualizado, true));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consultar el RUC en la Página WEB de la SET"));
    // Members with a known meaning get a readable label, while facturadorElectronico and deuda
    // appear under their JSON names with the value as text.
    EXPECT_EQ(ui().cajas[0].texto,
              QStringLiteral("Respuesta de la SET\r\n\r\nNombre/Razón Social = CLIENTE \"SOL\",\"LUNA\" S.A.\r\n\r\nRUC = 80021477"
                             "\r\n\r\nDV = 0\r\n\r\nEstado = ACTIVO\r\n\r\nTipo de Contribuyente = PERSONA JURIDICA\r\n\r\n"
                             "facturadorElectronico = true\r\n\r\ndeuda = 0\r\n\r\n\r\n"
                             "Desea actualizar el Nombre/Razón Social y el RUC+DV con los datos obtenidos de la SET ?"));
    EXPECT_TRUE(actualizado);
    EXPECT_EQ(nombre, QStringLiteral("CLIENTE \"SOL\",\"LUNA\" S.A."));
    EXPECT_EQ(rucdv, QStringLiteral("80021477-0"));
    auto p = servidor->Pedidos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].metodo, QStringLiteral("GET"));
    // The hyphen is dropped for the page too, so the check digit travels as the last character of
    // the number.
    EXPECT_EQ(p[0].ruta, ruta + QStringLiteral("?ruc=800214770"));

    // an empty page: asked once more without the last character, then the causes
    struct Caso {
        const char* nombre;
        // What the page returns, with its status and content type, so that bad statuses and
        // foreign content can be tried along with bad bodies.
        ServicioFalso::Respuesta respuesta;
        int pedidos;
    };
    // Only the empty page leads to a second request. A status of 400, HTML, or JSON that is not
    // one flat object counts as a reply and is not asked again. The nested page must end in the
    // same notice, so the reader cannot follow the nesting with unbounded recursion.
    const std::vector<Caso> casos = {
        {"empty", ServicioFalso::Respuesta::Texto(200, QString(), "application/json"), 2},
        {"400", ServicioFalso::Respuesta::Texto(400, QStringLiteral("{\"error\":\"ruc\"}"), "application/json"), 1},
        {"not json", ServicioFalso::Respuesta::Texto(200, QStringLiteral("<html><h1>Bad gateway</h1></html>"), "text/html"), 1},
        {"not one flat object", ServicioFalso::Respuesta::Texto(200, QStringLiteral("{\"ruc\":{\"n\":\"1\"}}"), "application/json"), 1},
        // a 200 KB page nested 100,000 deep
        {"a member nested 100,000 deep",
         ServicioFalso::Respuesta::Texto(200,
                                         QStringLiteral("{\"ruc\":") + QString(100000, QLatin1Char('[')) +
                                             QString(100000, QLatin1Char(']')) + QLatin1Char('}'),
                                         "application/json"),
         1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        servidor->Olvidar();
        servidor->Fijar(ruta, c.respuesta);
        // Set back to true so that the false expected below must come from this call and not from
        // the one before.
        actualizado = true;
        // Any reply at all, even an unreadable one, returns true with a notice. False is kept for
        // the case at the end, where the page cannot be reached.
        EXPECT_TRUE(SETWS::ConsultarRUCSET(QStringLiteral("80021477-0"), nombre, rucdv, true, actualizado, true));
        EXPECT_FALSE(actualizado);
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(
            QStringLiteral("No existe información en la SET para el RUC 80021477-0 o no se recibio respuesta.\r\n\r\nPosibles causas:")));
        p = servidor->Pedidos();
        ASSERT_EQ(p.size(), c.pedidos);
        if (c.pedidos == 2) {
            // The retry drops the last character, 800214770 becoming 80021477, which asks for the
            // same taxpayer without the check digit.
            EXPECT_EQ(p[1].ruta, ruta + QStringLiteral("?ruc=80021477"));
        }
    }
    // no page at all: the error box with the address, and False
    ui().cajas.clear();
    // Nothing is expected to listen on this local port, so the connection itself fails, unlike the
    // cases above where the server did reply.
    SETWS::HostsActuales.paginaSET = QStringLiteral("https://127.0.0.1:1");
    EXPECT_FALSE(SETWS::ConsultarRUCSET(QStringLiteral("80021477-0"), nombre, rucdv, true, actualizado, true));
    ASSERT_EQ(ui().cajas.size(), 1u);
    // The address is shown without its query, which tells the user which page failed and leaves
    // the number out.
    EXPECT_TRUE(ui().cajas[0].texto.endsWith(QStringLiteral("URL:\r\nhttps://127.0.0.1:1/eset-publico/contribuyente/estado")));
}

// The decoy rows of the queries: the document found and the taxpayer found
// read the same beside copies of their codes, messages, data and returned
// document with other values (another document in xContenDE), and beside a
// refusal's results.
const TablaSenuelos::Filas kFilasConsultas{&Identidad::Op::SifenConsultarDE, &Identidad::Op::SifenConsultarRUC};

namespace {

// The answer with its element (prefixed name) copied after itself, the copy
// changed from de to a: two copies of the response in the body, as SOAP
// allows.
QString Copia(const QString& t, const QString& elemento, const QString& de, const QString& a)
{
    // The opening tag is searched for without its ">" so that attributes may follow the name. It
    // also matches the start of a longer name, so elemento must be the first element that begins
    // this way.
    const QString abre = QLatin1Char('<') + elemento, cierra = QStringLiteral("</") + elemento + QLatin1Char('>');
    const qsizetype i = t.indexOf(abre), f = t.indexOf(cierra) + cierra.size();
    // If the element or the text to change were missing, the copy would come out equal or
    // misplaced, and a test of differing copies would check nothing. The failure names both.
    EXPECT_TRUE(i >= 0 && f > i && t.mid(i, f - i).contains(de)) << elemento.toStdString() << " " << de.toStdString();
    // The original stays where it was and the changed copy follows it: "<a>1</a>z" with 1 changed
    // to 2 gives "<a>1</a><a>2</a>z". Passing the same text for de and a makes two copies that
    // agree.
    return t.left(f) + t.mid(i, f - i).replace(de, a) + t.mid(f);
}

} // namespace

// Copies of the query's answer that give other results, codes, messages or
// data decide nothing, in either order: error 91 and one box that says so,
// no code or message of one copy on the row, no taxpayer shown. Copies
// that agree are one answer.
TEST_P(ConsultasSifen, CopiesOfTheAnswerThatDisagreeDecideNothing)
{
    const QString protocolo = Datos(QStringLiteral("sifen_lote_resultados.xml"));
    const QString r0160 = QStringLiteral("<ns2:dCodRes>0160</ns2:dCodRes>"), r0161 = QStringLiteral("<ns2:dCodRes>0161</ns2:dCodRes>");
    // The same refusal with the other code, needed to build the pair in reverse order.
    const QString otraRespuesta = QString(protocolo).replace(r0160, r0161);
    const QString noEsta = ConsDE(QStringLiteral("0420"));
    // m1 is the message that ConsDE writes, so Copia will find it in noEsta.
    const QString m1 = QStringLiteral("<ns2:dMsgRes>CDC encontrado</ns2:dMsgRes>"),
                  m2 = QStringLiteral("<ns2:dMsgRes>CDC inexistente</ns2:dMsgRes>");
    struct Caso {
        const char* caso;
        QString respuesta;
        const char* letra;
        const char* codigo;   // the row's; empty with a reason
        bool decide;          // false: 91, one box saying the copies differ
    };
    // Each disagreement over codes, and the one over not-found messages, is tried in both orders,
    // because a reader that took the first copy or the last one would look right in one of them.
    // The letter still follows the kind of answer: E for refusals that differ, B for not-found
    // answers whose shared code is 0420.
    const std::vector<Caso> casos = {
        {"refused with 0160, then 0161", Copia(protocolo, QStringLiteral("ns2:rRetEnviDe"), r0160, r0161), "E", "", false},
        {"refused with 0161, then 0160", Copia(otraRespuesta, QStringLiteral("ns2:rRetEnviDe"), r0161, r0160), "E", "", false},
        {"refused, then another message",
         Copia(protocolo, QStringLiteral("ns2:rRetEnviDe"), QStringLiteral("XML mal formado"), QStringLiteral("Firma inválida")), "E",
         "", false},
        {"not found, two messages", Copia(noEsta, QStringLiteral("ns2:rEnviConsDeResponse"), m1, m2), "B", "", false},
        {"not found, two messages the other way",
         Copia(QString(noEsta).replace(m1, m2), QStringLiteral("ns2:rEnviConsDeResponse"), m2, m1), "B", "", false},
        // copies that agree are one answer
        {"refused twice alike", Copia(protocolo, QStringLiteral("ns2:rRetEnviDe"), r0160, r0160), "R", "0160", true},
        {"not found twice alike", Copia(noEsta, QStringLiteral("ns2:rEnviConsDeResponse"), m1, m1), "B", "0420", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        qint32 id = 0;
        // The result is false for all of these, copies that agree included, because none carries
        // the document. What separates agreement from disagreement is the row and the box.
        EXPECT_FALSE(ConsultarDE(c.respuesta, id));
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.letra));
        // COALESCE turns a null into an empty string, so a column left unset and one set to
        // nothing pass alike. What matters is that no copy's code was stored.
        EXPECT_EQ(Valor(QStringLiteral("COALESCE(CODIGORESPUESTA,'')"), id).toString(), QString::fromLatin1(c.codigo));
        EXPECT_EQ(ui().cajas.size(), 1u);
        // A missing box is reported above and the loop goes on, so one bad case does not hide the
        // ones after it.
        if (ui().cajas.empty()) continue;
        if (c.decide) {
            EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 0);
            // "distintos" is the word by which the box says that the copies differ. It must be
            // absent when they agree, or an ordinary refusal would be reported as a contradiction.
            EXPECT_FALSE(ui().cajas[0].texto.contains(QStringLiteral("distintos"))) << ui().cajas[0].texto.toStdString();
            continue;
        }
        EXPECT_EQ(Valor(QStringLiteral("COALESCE(MENSAJERESPUESTA,'')"), id).toString(), QString());
        EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 91);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error Consultar Comprobante al SIFEN"));
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("distintos"))) << ui().cajas[0].texto.toStdString();
    }

    // the taxpayer query
    const QString hallado = Datos(QStringLiteral("sifen_ruc_502.xml")), sinPermiso = Datos(QStringLiteral("sifen_ruc_501.xml"));
    // The name as it is written in the XML, with its reference. The decoded form would not be
    // found in the raw answer.
    const QString razon = QStringLiteral("CLIENTE &amp; ASOCIADOS S.A.");
    // Taken from the recording instead of being written out again, so that the text to change is
    // really in it.
    const QString msg501 = Entre(sinPermiso, QStringLiteral("<ns2:dMsgRes>"), QStringLiteral("</ns2:dMsgRes>"));
    const struct {
        const char* caso;
        QString respuesta;
        bool decide;
    } rucs[] = {
        {"found, another name", Copia(hallado, QStringLiteral("ns2:rResEnviConsRUC"), razon, QStringLiteral("OTRA S.A.")), false},
        {"found, another name first",
         Copia(QString(hallado).replace(razon, QStringLiteral("OTRA S.A.")), QStringLiteral("ns2:rResEnviConsRUC"),
               QStringLiteral("OTRA S.A."), razon),
         false},
        {"found, another state", Copia(hallado, QStringLiteral("ns2:rResEnviConsRUC"), QStringLiteral(">ACTIVO<"), QStringLiteral(">SUSPENDIDO<")),
         false},
        {"no permission, two messages",
         Copia(sinPermiso, QStringLiteral("ns2:rResEnviConsRUC"), msg501, QStringLiteral("<ns2:dMsgRes>Otro</ns2:dMsgRes>")), false},
        {"refused with 0160, then 0161", Copia(protocolo, QStringLiteral("ns2:rRetEnviDe"), r0160, r0161), false},
        {"found twice alike", Copia(hallado, QStringLiteral("ns2:rResEnviConsRUC"), razon, razon), true},
    };
    for (const auto& c : rucs) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        Responder(kRutaConsRUC, c.respuesta);
        QString respuesta;
        // Here the result does tell the two apart: an agreed answer returns true, while copies
        // that differ return false whatever they hold.
        EXPECT_EQ(SETWS::ConsultarRUC(QStringLiteral("80021477"), respuesta), c.decide);
        EXPECT_EQ(ui().cajas.size(), 1u);
        if (ui().cajas.empty()) continue;
        EXPECT_EQ(ui().cajas[0].texto.contains(QStringLiteral("distintos")), !c.decide) << ui().cajas[0].texto.toStdString();
        // Neither of two conflicting names may be shown, not even the right one, since nothing in
        // the answer says which to believe.
        EXPECT_EQ(ui().cajas[0].texto.contains(QStringLiteral("Razón Social = CLIENTE & ASOCIADOS S.A.")), c.decide);
    }
}

// Reads each answer through a function that reduces the outcome to one text, and hands that
// function to the shared decoy check, which feeds it altered answers. The text must hold all that
// the user or the row would show, as whatever is left out of it cannot be compared.
TEST_P(ConsultasSifen, DecoysBesideTheAnswerChangeNothing)
{
    const QString otro = QStringLiteral("01800695631001001000000612026121411234567899");
    Senuelos::Pedido de;
    de.respuesta = Hallado();
    de.hojas = {QStringLiteral("dCodRes"), QStringLiteral("dMsgRes"), QStringLiteral("xContenDE")};
    de.agregados = {TablaSenuelos::ResultadoSifen("0160", "XML malformado")};
    de.nodo = QStringLiteral("xContenDE");
    // For the content element the decoy is the same document under another CDC, so it remains a
    // well-formed document that could be mistaken for the answer. The other elements get a generic
    // different value.
    de.otro = [&](const QString& hoja, const QString& valor) {
        return hoja == QLatin1String("xContenDE") ? QString(valor).replace(kCDC, otro) : Senuelos::Otro(valor);
    };
    TablaSenuelos::Comprobar(de, [&](const QString& respuesta) {
        Responder(kRutaConsDE, respuesta);
        ClsCtacliWSFE d;
        d.CDC = kCDC;
        d.SUCURSALEMISION = QStringLiteral("001001");
        const bool r = SETWS::ConsultarDE(d);
        // The summary is made from the return value and the id of the row just logged, so each
        // reading looks at its own row.
        return Resumen(r, base.Valor(QStringLiteral("SELECT MAX(ID) FROM SIFENWSFE WHERE METODO='SiConsDE'")).toInt());
    });

    Senuelos::Pedido ruc;
    ruc.respuesta = Datos(QStringLiteral("sifen_ruc_502.xml"));
    ruc.hojas = {QStringLiteral("dCodRes"),     QStringLiteral("dMsgRes"),     QStringLiteral("dRUCCons"),
                 QStringLiteral("dRazCons"),    QStringLiteral("dCodEstCons"), QStringLiteral("dDesEstCons"),
                 QStringLiteral("dRUCFactElec")};
    ruc.agregados = {TablaSenuelos::ResultadoSifen("0160", "XML malformado")};
    ruc.nodo = QStringLiteral("xContRUC");
    auto leerRuc = [&](const QString& respuesta) {
        Responder(kRutaConsRUC, respuesta);
        QString recibida;
        const bool r = SETWS::ConsultarRUC(QStringLiteral("80021477"), recibida);
        // The result and the boxes are joined into one line, such as "true|Consultar RUC:"
        // followed by the box text, so a change in any of them makes the readings differ.
        QStringList t{r ? QStringLiteral("true") : QStringLiteral("false")};
        for (const auto& c : ui().cajas) t << c.titulo + QLatin1Char(':') + c.texto;
        // Emptied after each reading. Boxes left over would be added to the next text and make
        // equal outcomes look different.
        ui().cajas.clear();
        return t.join(QLatin1Char('|'));
    };
    TablaSenuelos::Comprobar(ruc, leerRuc);
    // Confirms that the plain answer does show the taxpayer. If each reading failed in the same
    // way, they would agree with one another and the comparison above would prove nothing.
    EXPECT_TRUE(leerRuc(ruc.respuesta).contains(QStringLiteral("Razón Social = CLIENTE & ASOCIADOS S.A.")));
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so the
// tests above depend on this line.
RIVI_MOTORES_SIFEN(ConsultasSifen);
