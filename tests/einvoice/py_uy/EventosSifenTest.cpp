// Events against the fake service: the signed event request (verified by
// xmlsec1, validated against the v150 schemas), the event state of each
// answer, the codes that count as accepted, and the receiver's events.
#include "OperacionesSifen.h"
#include "TablaSenuelos.h"

#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/SETWSOperaciones.h"

#include <QDateTime>
#include <array>

using namespace HerramientasSifen;

namespace {

const QString kRutaEvento = QStringLiteral("/de/ws/eventos/evento.wsdl");
// The document the cancellations name. The tests that answer in the document's form put this value
// in place of the recorded one, so that the answer names what was sent.
const QString kCDC = QStringLiteral("01800695631001001000000612021112917595714694");

// An event's answer; its id "{ID}" is the event sent (the fixture's service
// gives it as SIFEN does).
QString Evento(const QString& estado, const QString& codigo, const QString& mensaje = QStringLiteral("Mensaje"),
               const QString& id = QStringLiteral("{ID}"))
{
    // Fills the recorded answer by plain text replacement. Passing a placeholder as its own value,
    // such as "{ESTADO}", leaves it in the text, and some tests rely on that to put several
    // elements in its place later. The default id stays as "{ID}" until the fake service answers.
    QString t = HerramientasSifen::Datos(QStringLiteral("sifen_evento.xml"));
    t.replace(QStringLiteral("{ESTADO}"), estado);
    t.replace(QStringLiteral("{CODIGO}"), codigo);
    t.replace(QStringLiteral("{MENSAJE}"), mensaje);
    t.replace(QStringLiteral("{ID}"), id);
    return t;
}

} // namespace

class EventosSifen : public OperacionesSifen {
protected:
    void SetUp() override
    {
        OperacionesSifen::SetUp();
        // A fatal failure or a skip in the base's SetUp only returns from that function, so it has
        // to be asked for here before the database is used.
        if (HasFatalFailure() || IsSkipped()) return;
        // an own invoice, and a supplier's invoice received
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI121FCA', 'Factura        FC')")));
        // The supplier's invoice and the receipt have rows as well. The receipt "RCB" is thus a
        // known voucher kind, and its refusal in the tests comes from its kind and not from a
        // missing row.
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI121FPR', 'Factura prov.  FP')")));
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI121RCB', 'Recibo         RC')")));
    }
    // The number is padded to eight digits after branch and point of issue: 6 gives
    // "00100100000006". Looping tests raise it for each case, so that each one is a new voucher
    // and not a retry of the one before.
    ClsCtacliWSFE Factura(int numero = 6)
    {
        ClsCtacliWSFE c;
        c.CODIGO = QStringLiteral("FCA");
        c.LETRA = QStringLiteral("A");
        c.NROREAL = QStringLiteral("001001%1").arg(numero, 8, 10, QLatin1Char('0'));
        c.CDC = kCDC;
        c.Cai = QStringLiteral("12557693");
        c.FecEmision = Vb::FechaOle(QDateTime(QDate(2026, 12, 10), QTime(9, 15, 0)));
        c.NROREALCLI = QStringLiteral("C001");
        c.CUIT = QStringLiteral("80021477-0");
        c.SetRAZONSOCIAL(QStringLiteral("Cliente & Asociados S.A."));
        return c;
    }
    // The receiver's events take their data from here: FecEmision becomes dFecEmi, FECVENC becomes
    // dFecRecep and TOTALML becomes dTotalGs. The "<Uno>" in the name shows whether a text was
    // escaped.
    ClsCtacliWSFE Recibida()
    {
        ClsCtacliWSFE c;
        c.CODIGO = QStringLiteral("FPR");
        c.CLTEPROV = QStringLiteral("P");
        c.CDC = QStringLiteral("01800021477001002000012312026120910123456785");
        c.NROREAL = QStringLiteral("00100200000123");
        c.SUCURSALEMISION = QStringLiteral("001002");
        c.FecEmision = Vb::FechaOle(QDateTime(QDate(2026, 12, 9), QTime(10, 12, 34)));
        c.FECVENC = Vb::FechaOle(QDateTime(QDate(2026, 12, 11), QTime(8, 0, 0)));
        c.TOTALML = 1234.5;
        c.NROREALCLI = QStringLiteral("P077");
        c.SetRAZONSOCIAL(QStringLiteral("Proveedor <Uno>"));
        return c;
    }
    // The text of the i-th request posted to the event path, or an empty text when there are
    // fewer, so a missing send shows as a failed check and not as an access past the end.
    QString Enviado(int i = 0)
    {
        const auto p = Pedidos(kRutaEvento);
        return i < p.size() ? p[i].Texto() : QString();
    }
    // The newest event row, taken as the one of the send just made. With no rows MAX gives null,
    // which reads as 0; the test that sends nothing relies on it.
    qint32 Fila() { return base.Valor(QStringLiteral("SELECT MAX(ID) FROM SIFENWSFE WHERE METODO='SiRecepEvento'")).toInt(); }
    // The answer, "{ID}" in it the Id of the event the request carries.
    void Responder(const QString& ruta, const QString& cuerpo)
    {
        ServicioFalso::Respuesta r = ServicioFalso::Respuesta::Texto(200, cuerpo);
        // The service takes the digits of rEve's Id out of the request it receives and writes them
        // wherever the answer says "{ID}". The id is the number of a row that does not exist until
        // the send, so the test cannot write it beforehand.
        r.ecos = {{QStringLiteral("{ID}"), QStringLiteral("<rEve Id=\"(\\d+)\"")}};
        servidor->Fijar(ruta, r);
    }
};

// Follows one cancellation all the way: the voucher's fields, the row, the request as posted, its
// signature, a second attempt that must not be sent, and last the schema.
TEST_P(EventosSifen, ApprovedCancellationIsSignedValidAndFinal)
{
    ClsCtacliWSFE c = Factura();
    Responder(kRutaEvento, Evento(QStringLiteral("Aprobado"), QStringLiteral("0600"), QStringLiteral("Evento registrado correctamente")));
    ASSERT_TRUE(SETWS::EnviarCancelacion(c));
    EXPECT_TRUE(ui().cajas.empty()) << Titulos().join(QLatin1Char('|')).toStdString();
    // the default reason stays in the voucher; the date takes the time of the event
    EXPECT_EQ(c.MOTIVOEVENTO, QStringLiteral("Condiciones incorrecctas"));
    EXPECT_EQ(c.CodigoAFIP, QStringLiteral("1"));
    EXPECT_EQ(Vb::DesdeOle(c.FecEmision), QDate(2026, 12, 10));
    EXPECT_GT(c.FECHAFIRMA, 0.0);
    const qint32 id = Fila();
    EXPECT_EQ(Letra(id), QStringLiteral("A"));
    EXPECT_EQ(Valor(QStringLiteral("EVENTO"), id).toString(), QStringLiteral("CA"));
    EXPECT_EQ(Valor(QStringLiteral("CODIGORESPUESTA"), id).toString(), QStringLiteral("0600"));
    const QString pedido = Enviado();
    // The row must keep the request exactly as it was posted, signature included.
    EXPECT_EQ(Valor(QStringLiteral("XMLENVIADO1"), id).toString(), pedido);
    // The request's dId is a "1" put before the row's number, so row 57 goes out as 157. The
    // event's own Id, checked next, is the row's number alone, and that is the one an answer must
    // name.
    EXPECT_TRUE(pedido.contains(QStringLiteral("<rEnviEventoDe xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><dId>1") +
                                QString::number(id) + QStringLiteral("</dId><dEvReg><gGroupGesEve ")))
        << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(QStringLiteral("<rGesEve><rEve Id=\"") + QString::number(id) + QStringLiteral("\"><dFecFirma>")));
    EXPECT_TRUE(pedido.contains(QStringLiteral("<gGroupTiEvt><rGeVeCan><Id>") + kCDC +
                                QStringLiteral("</Id><mOtEve>Condiciones incorrecctas</mOtEve></rGeVeCan></gGroupTiEvt></rEve>")));
    Salida v = Verificar(Carpeta(), cert, Unidad(pedido), QStringLiteral("rEve"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
    // a changed reason no longer verifies
    Salida m = Verificar(Carpeta(), cert, Unidad(pedido).replace(QStringLiteral("incorrecctas"), QStringLiteral("correctas")),
                         QStringLiteral("rEve"));
    // The counterpart of the check above: without it, a verifier that accepted any document would
    // pass too.
    EXPECT_NE(m.codigo, 0);

    // approved before: nothing sent
    ClsCtacliWSFE otra = Factura();
    // The same voucher number again. The approved row is found, the call reports success without a
    // second post, and the row is marked as reprocessed.
    EXPECT_TRUE(SETWS::EnviarCancelacion(otra));
    EXPECT_EQ(Pedidos(kRutaEvento).size(), 1);
    EXPECT_EQ(Valor(QStringLiteral("REPROCESO"), id).toString(), QStringLiteral("S"));

    // Placed after the other checks because only the schema validation below needs the schema
    // files.
    RIVI_REQUIERE_ESQUEMAS();
    // Only the event request goes to the validator, cut out of its SOAP envelope, which the schema
    // does not describe.
    v = Validar(Carpeta(), Entre(pedido, QStringLiteral("<rEnviEventoDe"), QStringLiteral("</rEnviEventoDe>")),
                QStringLiteral("WS_SiRecepEvento_v150.xsd"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
}

TEST_P(EventosSifen, EventStateAndCodesGiveTheOutcome)
{
    // Letter and result are separate: a refusal whose code says the thing was already done returns
    // true and still leaves "R" in the row.
    struct Caso {
        const char* nombre;
        bool anular;           // the number void, else the cancellation
        QString respuesta;
        bool resultado;
        const char* letra;
        QStringList titulos;
        // Whether the answer must have been written to a file for the user to consult.
        bool dumps;
    };
    const QString tituloCan = QStringLiteral("Error al Enviar la Cancelación al SIFEN");
    const QString tituloInu = QStringLiteral("Error al Enviar Números Inutilizados al SIFEN");
    // Code 4003 turns a refusal into success for a cancellation, and 4066 does so for a void; 4003
    // on a void stays a failure. The code alone is not enough: with the state "Error", 4003 gives
    // "E" and false. The successful refusals still show a box, titled "Respuesta al..." instead of
    // "Error al...".
    const std::vector<Caso> casos = {
        {"cancellation 4003 rejected", false, Evento(QStringLiteral("Rechazado"), QStringLiteral("4003")), true, "R",
         {QStringLiteral("Respuesta al Enviar la Cancelación al SIFEN")}, true},
        {"cancellation 4003 error", false, Evento(QStringLiteral("Error"), QStringLiteral("4003")), false, "E", {tituloCan}, true},
        {"cancellation rejected", false, Evento(QStringLiteral("Rechazado"), QStringLiteral("4000")), false, "R", {tituloCan}, true},
        // the code that makes a refusal count as done, contradicted in its own result:
        // a code given twice in one result decides nothing, a refusal neither
        {"cancellation 4003 contradicted", false,
         Evento(QStringLiteral("Rechazado"), QStringLiteral("4000"))
             .replace(QStringLiteral("<ns2:dCodRes>4000</ns2:dCodRes>"),
                      QStringLiteral("<ns2:dCodRes>4000</ns2:dCodRes><ns2:dCodRes>4003</ns2:dCodRes>")),
         false, "E", {tituloCan}, true},
        {"void 4066 rejected", true, Evento(QStringLiteral("Rechazado"), QStringLiteral("4066")), true, "R",
         {QStringLiteral("Respuesta al Enviar Números Inutilizados al SIFEN")}, true},
        {"void 4003 rejected", true, Evento(QStringLiteral("Rechazado"), QStringLiteral("4003")), false, "R", {tituloInu}, true},
        {"void observed state", true, Evento(QStringLiteral("Aprobado con observación"), QStringLiteral("0601")), true, "O", {}, false},
        {"no state", false, Datos(QStringLiteral("sifen_evento_sin_estado.xml")), false, "E", {}, false},
    };
    // Raised before each use, so the first case is voucher 11. A number already approved would be
    // answered from its row without a post.
    int numero = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        ClsCtacliWSFE f = Factura(++numero);
        Responder(kRutaEvento, c.respuesta);
        EXPECT_EQ(c.anular ? SETWS::EnviarInutilizacion(f) : SETWS::EnviarCancelacion(f), c.resultado);
        const qint32 id = Fila();
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.letra));
        EXPECT_EQ(Valor(QStringLiteral("EVENTO"), id).toString(), c.anular ? QStringLiteral("NI") : QStringLiteral("CA"));
        EXPECT_EQ(Titulos(), c.titulos);
        EXPECT_EQ(Existe(QStringLiteral("WSSIFENResp") + QString::number(id) + QStringLiteral(".xml")), c.dumps);
        for (const auto& caja : ui().cajas) {
            const bool voidEv = c.anular;
            // The boxes of a cancellation name the customer, with the "&" as typed. A void
            // concerns a number and not a customer, so its boxes must not carry that line.
            EXPECT_EQ(caja.texto.contains(QStringLiteral("Razón Social = Cliente & Asociados S.A.")), !voidEv)
                << caja.texto.toStdString();
        }
    }
}

TEST_P(EventosSifen, OnlyTheAuthoritysStateWordsDecideAndOnlyWithOneValue)
{
    struct Caso {
        const char* nombre;
        bool receptor;        // the notice of receipt, else the cancellation
        int forma;
        // Each entry becomes one dEstRes element in the same result, so two entries make an answer
        // that states two outcomes.
        QStringList estados;
        bool resultado;
        const char* letra;
        const char* razon;    // in the row and the box; empty: no such box
    };
    // Case and surrounding blanks are ignored in the authority's words, line breaks included. Any
    // other text gives "E" and is quoted in the reason, even when empty, and two different states
    // give "E" whichever comes first.
    const std::vector<Caso> casos = {
        {"approved, lower case", false, 1, {QStringLiteral("aprobado")}, true, "A", ""},
        {"observed, spaced", true, 2, {QStringLiteral("  Aprobado con Observación ")}, true, "O", ""},
        {"rejected on an indented line", false, 0, {QStringLiteral("\n      Rechazado\n    ")}, false, "R", ""},
        {"rejected, spaced", true, 1, {QStringLiteral(" Rechazado ")}, false, "R", ""},
        {"empty", false, 2, {QString()}, false, "E", "\"\""},
        {"pending", true, 0, {QStringLiteral("Pendiente")}, false, "E", "\"Pendiente\""},
        {"zero", false, 1, {QStringLiteral("0")}, false, "E", "\"0\""},
        {"NaN", true, 2, {QStringLiteral("NaN")}, false, "E", "\"NaN\""},
        {"approved, then rejected", false, 0, {QStringLiteral("Aprobado"), QStringLiteral("Rechazado")}, false, "E",
         "más de un estado"},
        {"rejected, then approved", true, 1, {QStringLiteral("Rechazado"), QStringLiteral("Aprobado")}, false, "E",
         "más de un estado"},
    };
    int numero = 30;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        servidor->Olvidar();
        QString estado;
        for (const QString& e : c.estados) estado += QStringLiteral("<ns2:dEstRes>") + e + QStringLiteral("</ns2:dEstRes>");
        // The state goes in as its own placeholder so that the whole element survives to be
        // replaced by the ones built above. Forma then rewrites the finished answer in the form
        // the case asks for.
        Responder(kRutaEvento, Forma(Evento(QStringLiteral("{ESTADO}"), QStringLiteral("0600"))
                                         .replace(QStringLiteral("<ns2:dEstRes>{ESTADO}</ns2:dEstRes>"), estado),
                                     c.forma));
        ClsCtacliWSFE f = c.receptor ? Recibida() : Factura(++numero);
        // A receiver's event is looked up by its CDC, so each case needs a different one. The
        // counter fills the last four digits: it reaches 32 in the second case, and the CDC ends
        // in "0032".
        if (c.receptor) f.CDC = QStringLiteral("0180002147700100200001231202612091012345%1").arg(++numero, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(c.receptor ? SETWS::EnviarNotificacionRecepcion(f) : SETWS::EnviarCancelacion(f), c.resultado);
        const qint32 id = Fila();
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.letra));
        // The receiver's events also hand the letter back in the voucher, which must match the
        // row; that is not checked for the cancellation.
        if (c.receptor) {
            EXPECT_EQ(f.EstadoFisco, QString::fromLatin1(c.letra));
        }
        const QString razon = QString::fromUtf8(c.razon);
        // States that were understood, refusals among them, end here: the checks below are for
        // answers that decide nothing.
        if (razon.isEmpty()) continue;
        // An answer that cannot be trusted to decide is kept as error 91 with its reason in the
        // row, and the same reason is shown in the single box.
        EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 91);
        EXPECT_TRUE(Valor(QStringLiteral("DESCRIPCIONERROR"), id).toString().contains(razon));
        ASSERT_EQ(ui().cajas.size(), 1u) << Titulos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ui().cajas[0].titulo, c.receptor ? QStringLiteral("Error al Enviar la Recepción al SIFEN")
                                                   : QStringLiteral("Error al Enviar la Cancelación al SIFEN"));
        EXPECT_TRUE(ui().cajas[0].texto.contains(razon)) << ui().cajas[0].texto.toStdString();
        EXPECT_TRUE(Existe(QStringLiteral("WSSIFENResp") + QString::number(id) + QStringLiteral(".xml")));
    }
}

TEST_P(EventosSifen, AnAnswerNamingAnotherEventOrDocumentIsNoOutcome)
{
    // An id that the rows of this test do not reach, so it cannot match the event sent by chance.
    const QString otro = QStringLiteral("987654");
    // One result group with its surrounding tags and "{ID}" still in it. Swapping the id and
    // appending it after ours builds an answer that speaks of two events.
    const QString grupo = Entre(Evento(QStringLiteral("Aprobado"), QStringLiteral("0600")), QStringLiteral("<ns2:gResProcEVe>"),
                                QStringLiteral("</ns2:gResProcEVe>"));
    const QString documento = Datos(QStringLiteral("sifen_recepde_aprobado.xml"));
    struct Caso {
        const char* nombre;
        bool receptor;         // the notice of receipt, else the cancellation
        QString respuesta;
        const char* letra;
        const char* razon;     // in the row and the one box; empty: the answer is ours
    };
    // The answer has two forms. In the event's form the id must be the number sent; in the
    // document's form the Id must be the CDC. A value that differs, two values that conflict, or
    // none at all gives "E" even when the state says approved. Blank ids beside a good one are
    // ignored, and "057" equals 57.
    const std::vector<Caso> casos = {
        {"another event approved", false, Evento(QStringLiteral("Aprobado"), QStringLiteral("0600"), QStringLiteral("Mensaje"), otro),
         "E", "(id): se envió"},
        // the refusal that counts as done, of another event
        {"another event already cancelled", false,
         Evento(QStringLiteral("Rechazado"), QStringLiteral("4003"), QStringLiteral("Mensaje"), otro), "E", "(id): se envió"},
        {"another event's receipt", true, Evento(QStringLiteral("Aprobado"), QStringLiteral("0600"), QStringLiteral("Mensaje"), otro),
         "E", "(id): se envió"},
        {"ours and another's", false,
         Evento(QStringLiteral("Aprobado"), QStringLiteral("0600"))
             .replace(QStringLiteral("</ns2:gResProcEVe>"),
                      QStringLiteral("</ns2:gResProcEVe>") + QString(grupo).replace(QStringLiteral("{ID}"), otro)),
         "E", "(id): se envió"},
        {"two ids", false,
         Evento(QStringLiteral("Aprobado"), QStringLiteral("0600"))
             .replace(QStringLiteral("<ns2:id>{ID}</ns2:id>"),
                      QStringLiteral("<ns2:id>{ID}</ns2:id><ns2:id>") + otro + QStringLiteral("</ns2:id>")),
         "E", "valores distintos en id"},
        // a document's answer: its Id is the CDC the event names
        {"another document's approval", false, documento, "E", "(Id): se envió"},
        {"the document's approval", false, QString(documento).replace(kCdcGrabado, kCDC), "A", ""},
        // in that form only a refusal may name nothing
        {"the document's approval without its Id", false,
         QString(documento).remove(QStringLiteral("<ns2:Id>") + kCdcGrabado + QStringLiteral("</ns2:Id>")), "E",
         "sin nombrar lo enviado"},
        {"the document's approval with an empty Id", false,
         QString(documento).replace(QStringLiteral("<ns2:Id>") + kCdcGrabado + QStringLiteral("</ns2:Id>"),
                                    QStringLiteral("<ns2:Id> </ns2:Id>")),
         "E", "sin nombrar lo enviado"},
        // numbers compare by value
        {"ours with a leading zero", false,
         Evento(QStringLiteral("Aprobado"), QStringLiteral("0600"), QStringLiteral("Mensaje"), QStringLiteral("0{ID}")), "A", ""},
        {"ours with other prefixes", true, Forma(Evento(QStringLiteral("Aprobado"), QStringLiteral("0600")), 1), "A", ""},
        {"ours and an empty id", false,
         Evento(QStringLiteral("Aprobado"), QStringLiteral("0600"))
             .replace(QStringLiteral("<ns2:id>{ID}</ns2:id>"), QStringLiteral("<ns2:id>{ID}</ns2:id><ns2:id> </ns2:id>")),
         "A", ""},
        // the schema's required id left out, empty, or under another name:
        // an answer that does not name the event decides nothing
        {"no id", false,
         Evento(QStringLiteral("Aprobado"), QStringLiteral("0600")).remove(QStringLiteral("<ns2:id>{ID}</ns2:id>")), "E",
         "no trae id"},
        {"an empty id", false,
         Evento(QStringLiteral("Aprobado"), QStringLiteral("0600")).replace(QStringLiteral("<ns2:id>{ID}</ns2:id>"),
                                                                         QStringLiteral("<ns2:id></ns2:id>")),
         "E", "no trae id"},
        {"the id under another name", false,
         Evento(QStringLiteral("Aprobado"), QStringLiteral("0600"))
             .replace(QStringLiteral("<ns2:id>{ID}</ns2:id>"), QStringLiteral("<ns2:idEvento>{ID}</ns2:idEvento>")),
         "E", "no trae id"},
    };
    int numero = 50;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        Responder(kRutaEvento, c.respuesta);
        ClsCtacliWSFE f = c.receptor ? Recibida() : Factura(++numero);
        // A fresh CDC for each receipt, so an approval from an earlier case is not found in its
        // place; the cancellations differ by voucher number and keep the CDC that the document's
        // answers name.
        if (c.receptor) f.CDC = QStringLiteral("0180002147700100200001231202612091012345%1").arg(++numero, 4, 10, QLatin1Char('0'));
        else f.CDC = kCDC;
        // An empty reason marks the answers that do name what was sent. In this table all of them
        // are approvals, so the same flag serves as the expected result.
        const bool nuestra = QString::fromLatin1(c.razon).isEmpty();
        EXPECT_EQ(c.receptor ? SETWS::EnviarNotificacionRecepcion(f) : SETWS::EnviarCancelacion(f), nuestra)
            << Titulos().join(QLatin1Char('|')).toStdString();
        const qint32 id = Fila();
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.letra));
        if (c.receptor) {
            EXPECT_EQ(f.EstadoFisco, QString::fromLatin1(c.letra));
        }
        // An accepted answer must be silent; the checks after this one are for the answers turned
        // down.
        if (nuestra) {
            EXPECT_TRUE(ui().cajas.empty()) << Titulos().join(QLatin1Char('|')).toStdString();
            continue;
        }
        const QString razon = QString::fromUtf8(c.razon);
        const QString descripcion = Valor(QStringLiteral("DESCRIPCIONERROR"), id).toString();
        EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 91);
        EXPECT_TRUE(descripcion.contains(razon)) << descripcion.toStdString();
        if (razon == QLatin1String("(id): se envió")) {
            EXPECT_TRUE(descripcion.contains(QStringLiteral("se envió \"") + QString::number(id) +
                                             QStringLiteral("\" y la respuesta trae \"") + otro))
                << descripcion.toStdString();
        }
        ASSERT_EQ(ui().cajas.size(), 1u) << Titulos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ui().cajas[0].titulo, c.receptor ? QStringLiteral("Error al Enviar la Recepción al SIFEN")
                                                   : QStringLiteral("Error al Enviar la Cancelación al SIFEN"));
        // The box opens with the same sentence the row keeps, so the user and the record tell the
        // same story.
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(descripcion)) << ui().cajas[0].texto.toStdString();
        // Both sides of the exchange must be on disk under the row's number, since the user needs
        // them to see which event the answer spoke of.
        EXPECT_TRUE(Existe(QStringLiteral("WSSIFENEnv") + QString::number(id) + QStringLiteral(".xml")));
        EXPECT_TRUE(Existe(QStringLiteral("WSSIFENResp") + QString::number(id) + QStringLiteral(".xml")));
    }
    // a refusal in the document's form may name nothing: it is one
    ui().cajas.clear();
    Responder(kRutaEvento, Datos(QStringLiteral("sifen_recepde_rechazado.xml"))
                               .remove(QStringLiteral("<ns2:Id>") + kCdcGrabado + QStringLiteral("</ns2:Id>")));
    ClsCtacliWSFE f = Factura(++numero);
    f.CDC = kCDC;
    // The call fails as it does for the unnamed approval, but for another reason: the row says "R"
    // with error 0, a real refusal, and not "E" with 91.
    EXPECT_FALSE(SETWS::EnviarCancelacion(f));
    EXPECT_EQ(Letra(Fila()), QStringLiteral("R"));
    EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), Fila()).toInt(), 0);
}

TEST_P(EventosSifen, VoidOfOneNumberAndItsGroup)
{
    ClsCtacliWSFE c = Factura(123);
    // A reason made of blanks counts as none, so the request must carry the default text for
    // voids.
    c.MOTIVOEVENTO = QStringLiteral("   ");
    Responder(kRutaEvento, Evento(QStringLiteral("Aprobado"), QStringLiteral("0600")));
    ASSERT_TRUE(SETWS::EnviarInutilizacion(c));
    // With no upper number given, the range ends where it starts and the voucher receives it,
    // eight digits long.
    EXPECT_EQ(c.HASTAFAC, QStringLiteral("00000123"));
    const QString pedido = Enviado();
    // The voucher number "00100100000123" is taken apart here: 001 and 001 for the place of issue,
    // then the number in seven digits, 0000123, as both ends of the range. The stamp number comes
    // from Cai.
    EXPECT_TRUE(pedido.contains(QStringLiteral("<rGeVeInu><dNumTim>12557693</dNumTim><dEst>001</dEst><dPunExp>001</dPunExp>"
                                               "<dNumIn>0000123</dNumIn><dNumFin>0000123</dNumFin><iTiDE>1</iTiDE>"
                                               "<mOtEve>Fallas en los contadores internos del ERP</mOtEve></rGeVeInu>")))
        << pedido.toStdString();
    Salida v = Verificar(Carpeta(), cert, Unidad(pedido), QStringLiteral("rEve"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
    RIVI_REQUIERE_ESQUEMAS();
    v = Validar(Carpeta(), Entre(pedido, QStringLiteral("<rEnviEventoDe"), QStringLiteral("</rEnviEventoDe>")),
                QStringLiteral("WS_SiRecepEvento_v150.xsd"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
}

TEST_P(EventosSifen, VoucherOutsideTheDocumentsSendsNothing)
{
    // Checks the refusal in both families of events, the issuer's and the receiver's, since each
    // has its own message for a kind of voucher it does not take.
    ClsCtacliWSFE c = Factura();
    c.CODIGO = QStringLiteral("RCB");
    EXPECT_FALSE(SETWS::EnviarCancelacion(c));
    ClsCtacliWSFE r = Recibida();
    r.CODIGO = QStringLiteral("RCB");
    EXPECT_FALSE(SETWS::EnviarConformidad(r));
    ASSERT_EQ(Titulos(), (QStringList{QStringLiteral("Error al Enviar la Cancelación al SIFEN"),
                                      QStringLiteral("Error al Enviar el Evento de Conformidad al SIFEN")}));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("Comprobante no incluido en la emisión electrónica")));
    EXPECT_TRUE(ui().cajas[1].texto.startsWith(QStringLiteral("Comprobante no incluido en los eventos del receptor !!!")));
    // The refusal comes before anything is recorded: there is no event row and no request reached
    // the service.
    EXPECT_EQ(Fila(), 0);
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
}

TEST_P(EventosSifen, ReceiverEventsCarryTheirGroupsAndState)
{
    struct Caso {
        const char* nombre;
        // The four receiver's operations share this signature, so one loop can run them all.
        bool (*operacion)(ClsCtacliWSFE&);
        const char* evento;
        QString grupo;        // the group as sent, without the dates
    };
    // The company is the receiver in these events. Its name must arrive escaped for XML, and its
    // tax number split into the number and its check digit.
    const QString receptor = QStringLiteral("<iTipRec>1</iTipRec><dNomRec>Empresa &amp; Cía S.A.</dNomRec><dRucRec>80069563</dRucRec>"
                                            "<dDVRec>1</dDVRec>");
    // The emission and reception moments of Recibida(), in ISO form with seconds. Only
    // non-recognition and the notice of receipt carry them.
    const QString fechas = QStringLiteral("<dFecEmi>2026-12-09T10:12:34</dFecEmi><dFecRecep>2026-12-11T08:00:00</dFecRecep>");
    const QString id = QStringLiteral("<Id>01800021477001002000012312026120910123456785</Id>");
    // Conformity carries a type and no reason; disconformity and non-recognition carry their
    // default reasons, since the voucher gives none; the receipt carries the total instead.
    const std::vector<Caso> casos = {
        {"conformity", &SETWS::EnviarConformidad, "CO",
         QStringLiteral("<rGeVeConf>") + id + QStringLiteral("<iTipConf>1</iTipConf></rGeVeConf>")},
        {"disconformity", &SETWS::EnviarDisconformidad, "DI",
         QStringLiteral("<rGeVeDisconf>") + id + QStringLiteral("<mOtEve>Disconforme con el documento electrónico</mOtEve></rGeVeDisconf>")},
        {"non-recognition", &SETWS::EnviarDesconocimiento, "DE",
         QStringLiteral("<rGeVeDescon>") + id + fechas + receptor +
             QStringLiteral("<mOtEve>Desconozco el documento electrónico</mOtEve></rGeVeDescon>")},
        {"receipt", &SETWS::EnviarNotificacionRecepcion, "NR",
         QStringLiteral("<rGeVeNotRec>") + id + fechas + receptor + QStringLiteral("<dTotalGs>1234.5</dTotalGs></rGeVeNotRec>")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Clears the requests of the case before, so the count of one at the end of the loop is
        // about this event alone.
        servidor->Olvidar();
        ClsCtacliWSFE r = Recibida();
        Responder(kRutaEvento, Evento(QStringLiteral("Aprobado"), QStringLiteral("0600")));
        // All four cases use the same document, so an approved event of one kind must not stop the
        // others from being sent.
        ASSERT_TRUE(c.operacion(r));
        EXPECT_EQ(r.EstadoFisco, QStringLiteral("A"));
        EXPECT_EQ(r.CodigoAFIP, QStringLiteral("1"));
        const qint32 fila = Fila();
        EXPECT_EQ(Valor(QStringLiteral("EVENTO"), fila).toString(), QString::fromLatin1(c.evento));
        EXPECT_EQ(Valor(QStringLiteral("CDC"), fila).toString(), r.CDC);
        const QString pedido = Enviado();
        EXPECT_TRUE(pedido.contains(QStringLiteral("<dId>1") + QString::number(fila) + QStringLiteral("</dId>")))
            << pedido.toStdString();
        EXPECT_TRUE(pedido.contains(QStringLiteral("<gGroupTiEvt>") + c.grupo + QStringLiteral("</gGroupTiEvt>")))
            << pedido.toStdString();
        Salida v = Verificar(Carpeta(), cert, Unidad(pedido), QStringLiteral("rEve"));
        EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
        // the published v150 schema predates the total of the notice of receipt
        if (HayEsquemas() && QString::fromLatin1(c.evento) != QLatin1String("NR")) {
            v = Validar(Carpeta(), Entre(pedido, QStringLiteral("<rEnviEventoDe"), QStringLiteral("</rEnviEventoDe>")),
                        QStringLiteral("WS_SiRecepEvento_v150.xsd"));
            EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
        }
        // approved: found by the CDC, never sent again
        ClsCtacliWSFE otra = Recibida();
        // A new voucher object with the same CDC: the call must succeed and bring back "A" from
        // the earlier record, with no further request.
        EXPECT_TRUE(c.operacion(otra));
        EXPECT_EQ(otra.EstadoFisco, QStringLiteral("A"));
        EXPECT_EQ(Pedidos(kRutaEvento).size(), 1);
    }
    EXPECT_TRUE(ui().cajas.empty()) << Titulos().join(QLatin1Char('|')).toStdString();
}

TEST_P(EventosSifen, ReceiverEventRefusedOrUnansweredIsAFailure)
{
    ClsCtacliWSFE r = Recibida();
    // The code that counts as done for a cancellation has no such effect here: with 4003 a
    // receiver's event stays refused and returns false.
    Responder(kRutaEvento, Evento(QStringLiteral("Rechazado"), QStringLiteral("4003"), QStringLiteral("Ya registrado")));
    EXPECT_FALSE(SETWS::EnviarDesconocimiento(r));
    EXPECT_EQ(r.EstadoFisco, QStringLiteral("R"));
    ASSERT_EQ(Titulos(), QStringList{QStringLiteral("Error al Enviar el Desconocimiento al SIFEN")});
    // The box is plain text, so the supplier's name appears as typed, with its angle brackets and
    // without XML escapes.
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Proveedor = P077\r\nRazón Social = Proveedor <Uno>\r\n")))
        << ui().cajas[0].texto.toStdString();
    EXPECT_TRUE(Existe(QStringLiteral("WSSIFENResp") + QString::number(Fila()) + QStringLiteral(".xml")));
    // the refused record is taken up again, and "E" when nothing comes back
    ui().cajas.clear();
    // Kept to show that the second attempt reuses the refused row: the newest id must stay the
    // same while its letter goes from "R" to "E".
    const qint32 fila = Fila();
    // Status 200 with an empty body: the post itself succeeds, but there is no answer in it to
    // read.
    servidor->Fijar(kRutaEvento, ServicioFalso::Respuesta::Texto(200, QString()));
    ClsCtacliWSFE otra = Recibida();
    EXPECT_FALSE(SETWS::EnviarDesconocimiento(otra));
    EXPECT_EQ(otra.EstadoFisco, QStringLiteral("E"));
    EXPECT_EQ(Fila(), fila);
    EXPECT_EQ(Letra(fila), QStringLiteral("E"));
}

// The event's answer with one result group of ours for each state, code
// and message given (the schema takes up to 15 groups).
QString Grupos(const std::vector<std::array<const char*, 3>>& grupos)
{
    // The three values go in as their own placeholders, giving a model answer whose group can be
    // cut out and filled once for each entry.
    const QString evento = Evento(QStringLiteral("{ESTADO}"), QStringLiteral("{CODIGO}"), QStringLiteral("{MENSAJE}"));
    const QString grupo = Entre(evento, QStringLiteral("<ns2:gResProcEVe>"), QStringLiteral("</ns2:gResProcEVe>"));
    QString todos;
    for (const auto& [estado, codigo, mensaje] : grupos)
        todos += QString(grupo)
                     .replace(QStringLiteral("{ESTADO}"), QString::fromUtf8(estado))
                     .replace(QStringLiteral("{CODIGO}"), QString::fromUtf8(codigo))
                     .replace(QStringLiteral("{MENSAJE}"), QString::fromUtf8(mensaje));
    // The single model group is replaced by the filled ones. "{ID}" remains in all of them, so the
    // service gives every copy the id of the event sent and they differ only in state, code or
    // message.
    return QString(evento).replace(grupo, todos);
}

// Copies of our result group, on every engine.
class CopiasEventoSifen : public EventosSifen {};

// Copies of our result that give other results or codes decide nothing, in
// either order, as at the send: "E", error 91, one box, and no code of one
// of them on the row; nor does any row that decides nothing keep a code.
// Copies that agree are one result.
TEST_P(CopiasEventoSifen, CopiesThatDisagreeDecideNothingAndKeepNoCode)
{
    // The document's approval made to name our CDC. Its one use here then removes that Id, leaving
    // an approval that names nothing.
    const QString documento = QString(Datos(QStringLiteral("sifen_recepde_aprobado.xml"))).replace(kCdcGrabado, kCDC);
    const QString tituloCan = QStringLiteral("Error al Enviar la Cancelación al SIFEN");
    struct Caso {
        const char* nombre;
        bool anular;         // the number void, else the cancellation
        QString respuesta;
        bool resultado;
        const char* letra;
        const char* codigo;  // the row's; empty: none
        const char* razon;   // in the row and the one box; empty: the answer decides
        QStringList titulos;
    };
    // Copies must agree in state, code and message. The same refusal with two messages decides
    // nothing, nor do two approvals with codes 0600 and 0601. Only identical copies count as one
    // result, and then the usual rules apply: 4003 twice is a cancellation already done, true with
    // "R".
    const std::vector<Caso> casos = {
        {"already cancelled, then refused", false,
         Grupos({{"Rechazado", "4003", "Ya cancelado"}, {"Rechazado", "4000", "Ya cancelado"}}), false, "E", "",
         "resultados distintos", {tituloCan}},
        {"refused, then already cancelled", false,
         Grupos({{"Rechazado", "4000", "Ya cancelado"}, {"Rechazado", "4003", "Ya cancelado"}}), false, "E", "",
         "resultados distintos", {tituloCan}},
        {"void: already void, then refused", true,
         Grupos({{"Rechazado", "4066", "Ya inutilizado"}, {"Rechazado", "4000", "Ya inutilizado"}}), false, "E", "",
         "resultados distintos", {QStringLiteral("Error al Enviar Números Inutilizados al SIFEN")}},
        {"already cancelled, other messages", false,
         Grupos({{"Rechazado", "4003", "Ya cancelado"}, {"Rechazado", "4003", "Otro motivo"}}), false, "E", "",
         "resultados distintos", {tituloCan}},
        {"approved, then refused", false, Grupos({{"Aprobado", "0600", "Registrado"}, {"Rechazado", "4000", "No"}}), false, "E",
         "", "más de un estado", {tituloCan}},
        {"approved with other codes", false, Grupos({{"Aprobado", "0600", "Registrado"}, {"Aprobado", "0601", "Registrado"}}),
         false, "E", "", "resultados distintos", {tituloCan}},
        {"a state that is no outcome", false, Grupos({{"Pendiente", "0600", "Registrado"}}), false, "E", "", "\"Pendiente\"",
         {tituloCan}},
        {"the document's approval naming none", false,
         QString(documento).remove(QStringLiteral("<ns2:Id>") + kCDC + QStringLiteral("</ns2:Id>")), false, "E", "",
         "sin nombrar lo enviado", {tituloCan}},
        // copies that agree are one result
        {"already cancelled twice", false,
         Grupos({{"Rechazado", "4003", "Ya cancelado"}, {"Rechazado", "4003", "Ya cancelado"}}), true, "R", "4003", "",
         {QStringLiteral("Respuesta al Enviar la Cancelación al SIFEN")}},
        {"approved twice", false, Grupos({{"Aprobado", "0600", "Registrado"}, {"Aprobado", "0600", "Registrado"}}), true, "A",
         "0600", "", {}},
        {"refused twice", false, Grupos({{"Rechazado", "4000", "No"}, {"Rechazado", "4000", "No"}}), false, "R", "4000", "",
         {tituloCan}},
    };
    int numero = 90;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        Responder(kRutaEvento, c.respuesta);
        ClsCtacliWSFE f = Factura(++numero);
        EXPECT_EQ(c.anular ? SETWS::EnviarInutilizacion(f) : SETWS::EnviarCancelacion(f), c.resultado)
            << Titulos().join(QLatin1Char('|')).toStdString();
        const qint32 id = Fila();
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.letra));
        // An undecided row must show no code, because whoever reads 4003 or 0600 there would take
        // it for the outcome.
        EXPECT_EQ(Valor(QStringLiteral("CODIGORESPUESTA"), id).toString(), QString::fromLatin1(c.codigo));
        EXPECT_EQ(Titulos(), c.titulos);
        const QString razon = QString::fromUtf8(c.razon);
        // No reason means the answer decided, whether for or against, so the row must hold no
        // error.
        if (razon.isEmpty()) {
            EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 0);
            continue;
        }
        // The message goes the same way as the code: keeping that of one copy would pick a side
        // between answers that contradict each other.
        EXPECT_TRUE(Valor(QStringLiteral("MENSAJERESPUESTA"), id).toString().isEmpty());
        EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 91);
        const QString descripcion = Valor(QStringLiteral("DESCRIPCIONERROR"), id).toString();
        EXPECT_TRUE(descripcion.contains(razon)) << descripcion.toStdString();
        // The titles were compared without stopping the test, so the count is asked again before
        // the first box is read.
        if (ui().cajas.size() == 1) {
            EXPECT_TRUE(ui().cajas[0].texto.startsWith(descripcion)) << ui().cajas[0].texto.toStdString();
        }
        EXPECT_TRUE(Existe(QStringLiteral("WSSIFENResp") + QString::number(id) + QStringLiteral(".xml")));
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, CopiasEventoSifen,
                         ::testing::Values(PruebaLogs::Motor::Sqlite, PruebaLogs::Motor::Postgres, PruebaLogs::Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// The decoy rows of the event's answer in both its forms: the approval of
// the cancellation sent reads the same beside copies of its state, id,
// codes and messages with other values, and beside a refusal's results.
const TablaSenuelos::Filas kFilasEventos{&Identidad::Op::SifenEvento, &Identidad::Op::SifenEventoDE};

TEST_P(EventosSifen, DecoysBesideTheAnswerChangeNothing)
{
    int numero = 70;
    // Sends one cancellation against the answer given and sums up the result and the row in a line
    // of text. The number rises on each call; with the same voucher, the first approval would be
    // found and later answers would not be read at all.
    auto leer = [&](const QString& respuesta) {
        Responder(kRutaEvento, respuesta);
        ClsCtacliWSFE f = Factura(++numero);
        f.CDC = kCDC;
        const bool r = SETWS::EnviarCancelacion(f);
        return Resumen(r, Fila());
    };
    Senuelos::Pedido evento;
    evento.respuesta = Evento(QStringLiteral("Aprobado"), QStringLiteral("0600"), QStringLiteral("Evento registrado"));
    // The leaves to be copied with other values. In this form the event is named by "id"; the
    // document's form below uses "Id", so each list has to follow the spelling of its own answer.
    evento.hojas = {QStringLiteral("dEstRes"), QStringLiteral("id"), QStringLiteral("dProtAut"), QStringLiteral("dCodRes"),
                    QStringLiteral("dMsgRes")};
    // A whole refusal result with the code that means already cancelled, the one most able to
    // change the outcome if the reader picked it up.
    evento.agregados = {TablaSenuelos::ResultadoSifen("4003", "Ya registrado")};
    evento.nodo = QStringLiteral("gResProcEVe");
    TablaSenuelos::Comprobar(evento, leer);
    // Fixes what the undisturbed answer reads as. Comparing readings only with each other would
    // also pass if all of them failed alike.
    EXPECT_TRUE(leer(evento.respuesta).startsWith(QStringLiteral("true|A|0600|Evento registrado|0||")));

    Senuelos::Pedido documento;
    // Given our CDC, since an approval in the document's form is turned down unless it names the
    // document of the event.
    documento.respuesta = QString(Datos(QStringLiteral("sifen_recepde_aprobado.xml"))).replace(kCdcGrabado, kCDC);
    documento.hojas = {QStringLiteral("dEstRes"), QStringLiteral("Id"), QStringLiteral("dProtAut"), QStringLiteral("dCodRes"),
                       QStringLiteral("dMsgRes")};
    documento.agregados = {TablaSenuelos::ResultadoSifen("4003", "Ya registrado")};
    documento.nodo = QStringLiteral("rProtDe");
    TablaSenuelos::Comprobar(documento, leer);
    EXPECT_TRUE(leer(documento.respuesta).startsWith(QStringLiteral("true|A|")));
}

RIVI_MOTORES_SIFEN(EventosSifen);

TEST(PedidoEventoSifen, TheUnsignedRequestAsBuilt)
{
    // Compared character by character, so attribute order, namespaces and the absence of spaces
    // all count. The first argument becomes dId and the second the Id of rEve: 157 and 57, the
    // same "1" before the row's number that the service tests check.
    EXPECT_EQ(SETWS::PedidoEvento(QStringLiteral("157"), 57, QStringLiteral("2026-12-14T10:00:00"), QStringLiteral("<rGeVeCan/>")),
              QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header/><soap:Body>"
                             "<rEnviEventoDe xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><dId>157</dId><dEvReg><gGroupGesEve "
                             "xsi:schemaLocation=\"http://ekuatia.set.gov.py/sifen/xsd siRecepEvento_v150.xsd\" "
                             "xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                             "<rGesEve><rEve Id=\"57\"><dFecFirma>2026-12-14T10:00:00</dFecFirma><dVerFor>150</dVerFor><gGroupTiEvt>"
                             "<rGeVeCan/></gGroupTiEvt></rEve></rGesEve></gGroupGesEve></dEvReg></rEnviEventoDe></soap:Body>"
                             "</soap:Envelope>"));
}

// The state reader and the letters, without a service.
TEST(EstadoEventoSifen, StatesAndLetters)
{
    // The state as the reader gives it back, and the letter drawn from it. The text keeps the case
    // it was written in, "rechazado", but loses its outer blanks, and it is kept even when it
    // gives no outcome, as "Error" does.
    struct Caso {
        QString respuesta;
        const char* estado;
        const char* letra;
    };
    const std::vector<Caso> casos = {
        {Evento(QStringLiteral("Aprobado"), QStringLiteral("0600")), "Aprobado", "A"},
        {Evento(QStringLiteral("rechazado"), QStringLiteral("4003")), "rechazado", "R"},
        // not a word of the authority's: no outcome
        {Evento(QStringLiteral("Error"), QStringLiteral("1")), "Error", "E"},
        {Evento(QStringLiteral(" Aprobado "), QStringLiteral("1")), "Aprobado", "A"},
        {HerramientasSifen::Datos(QStringLiteral("sifen_evento_sin_estado.xml")), "", "E"},
        {HerramientasSifen::Datos(QStringLiteral("sifen_lote_resultados.xml")), "Rechazado", "R"},
        {QStringLiteral("no es xml"), "", "E"},
    };
    for (const Caso& c : casos) {
        DocumentoXml::Documento d;
        // No service is there to fill in the id, so the test writes 7 itself, the same number it
        // then gives the reader as the event sent. Text that is not XML is loaded too, and must
        // end as an empty state with "E".
        d.Cargar(QString(c.respuesta).replace(QStringLiteral("{ID}"), QStringLiteral("7")));
        const SETWS::EstadoRespuesta e = SETWS::EstadoEvento(d, 7, kCDC);
        EXPECT_EQ(e.texto, QString::fromLatin1(c.estado));
        EXPECT_EQ(e.letra, QString::fromLatin1(c.letra));
    }
}
