// Issuing a CFE end to end against the fake service acting as UCFE or GFE,
// on SQLite, PostgreSQL and MariaDB: the answers, the decision on an earlier
// request (new, mismatch, not held, held), a time-out followed by a second
// call (also on another date), answers without their codes, the CFE the
// provider receives against the DGI's schema, and the refusals that happen
// before anything is built.
#include "BaseCfe.h"

#include "einvoice/py_uy/ClsUcfews.h"
#include "einvoice/py_uy/DGIWS.h"

#include <QDir>

using namespace DGIWS;
using PruebaCfe::Motor;
using PruebaCfe::Xml;

namespace {

using Valores = QMap<QString, QString>;

// The first argument is the provider's error number and the second its answer code, and they are
// judged apart: 0 with 05 ends as a rejection, 1 with 00 as an error even though the code alone
// would pass.
QString Ucfe(const QString& error, const QString& codigo, const QString& mensaje = QString(), const QString& qr = QString())
{
    return PruebaCfe::AceptacionUCFE(error, codigo, mensaje, qr);
}

// In the tests below RESULTADO 1 is taken as accepted and 2 as rejected, with DESCRIPCION shown to
// the user. The CAE and the hash are fixed, so callers can expect 90260000002 and a security code
// cut from the hash.
QString Gfe(const QString& operacion, const QString& resultado, const QString& estado, const QString& pdf = QString(),
            const QString& descripcion = QString())
{
    return PruebaCfe::RespuestaGFE(operacion, {{QStringLiteral("RESULTADO"), resultado},
                                               {QStringLiteral("DESCRIPCION"), descripcion},
                                               {QStringLiteral("ESTADO"), estado},
                                               {QStringLiteral("CFE"), PruebaCfe::CfeGFE(PruebaCfe::DatosFactura(QStringLiteral("90260000002")))},
                                               {QStringLiteral("HASH"), QStringLiteral("XyZ789restodelhash")},
                                               {QStringLiteral("PDF"), pdf}});
}

} // namespace

// The tests judge each call from three sides: the value it returns, the row it leaves in UCFEWS
// and the requests the fake service recorded. The helpers read the last two, so a test that makes
// several calls has to clear the records or tell the vouchers apart.
class SolicitarCfe : public PruebaCfe::ConImagenes {
protected:
    // A first attempt the provider receives but whose answer comes too late.
    qint32 SinRespuestaATiempo()
    {
        // The limit must stay below the delay of the answer, or the call would succeed and leave
        // no waiting row. It is a shared setting, so it goes back to 5000 before the follow-up
        // call, which needs a normal limit.
        TransporteHttp::AjustesActuales.msTotal = 800;
        ServicioFalso::Respuesta lenta = Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00")));
        lenta.demora = 2;
        // Queued rather than fixed, so that the slow answer serves this attempt and the caller can
        // queue what the next call receives.
        servidor->Encolar(QStringLiteral("Invoke"), {lenta});
        ClsCtacliWSFE r = Voucher();
        // An EXPECT lets the limit be restored even when the check fails; an ASSERT would not
        // compile in a function that returns a value.
        EXPECT_FALSE(SolicitarCFE(r));
        TransporteHttp::AjustesActuales.msTotal = 5000;
        return UltimaFila();
    }
    // Gives the full text of the recorded requests of one message type, in the order they are
    // listed: 310 asks for a CFE to be signed, 360 queries an earlier one. Requests dropped by
    // Olvidar no longer count.
    QStringList Mensajes(const QString& tipo)
    {
        QStringList r;
        for (const auto& p : servidor->Pedidos())
            if (p.Texto().contains(QStringLiteral("<web:TipoMensaje>") + tipo + QStringLiteral("</web:TipoMensaje>"))) r << p.Texto();
        return r;
    }
    // Takes the highest ID as the latest request. With no rows MAX gives null, which toInt turns
    // into 0. A re-sent request keeps its row, so after a retry this still gives the first
    // attempt's id.
    qint32 UltimaFila() { return base.Valor(QStringLiteral("SELECT MAX(ID) FROM UCFEWS")).toInt(); }
};

TEST_P(SolicitarCfe, UcfeAnswers)
{
    // The last three fields are the values expected in the row's columns, and resultado is what
    // SolicitarCFE returns. For an accepted answer estado is also the voucher's EstadoFisco.
    struct Caso {
        const char* que;
        QString respuesta;
        bool resultado;
        const char* resultadoFila;
        const char* codigoRespuesta;
        const char* estado;
    };
    // Codes 00 and 11 both count as accepted and are copied to ESTADO. A rejection keeps its code
    // 05 but leaves ESTADO empty. In the last case the error number wins: the row holds 01, not
    // the 00 that came with it.
    const std::vector<Caso> casos = {
        {"0", Ucfe(QStringLiteral("0"), QStringLiteral("00")), true, "A", "00", "00"},
        {"11", Ucfe(QStringLiteral("0"), QStringLiteral("11")), true, "A", "11", "11"},
        {"5", Ucfe(QStringLiteral("0"), QStringLiteral("05"), QStringLiteral("Rechazado por la DGI")), false, "R", "05", ""},
        {"error 1", Ucfe(QStringLiteral("1"), QStringLiteral("00"), QStringLiteral("Firma no valida")), false, "E", "01", ""},
    };
    int n = 0;
    for (const Caso& c : casos) {
        // Boxes and recorded requests pile up across the loop, so both are cleared for the checks
        // on no boxes and on exactly one 310 to speak of this case alone.
        ui().cajas.clear();
        servidor->Olvidar();
        // a voucher of its own each time: no earlier request of the type waits
        ASSERT_TRUE(base.Sql(QStringLiteral("DELETE FROM UCFEWS")));
        servidor->Fijar(QStringLiteral("Invoke"), Xml(c.respuesta));
        ClsCtacliWSFE r = Voucher();
        r.NROREALCLI = QStringLiteral("C%1").arg(++n);   // a voucher of its own each time
        EXPECT_EQ(SolicitarCFE(r), c.resultado) << c.que;
        const qint32 id = UltimaFila();
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id).toString(), QLatin1String(c.resultadoFila)) << c.que;
        EXPECT_EQ(Fila(QStringLiteral("CODIGORESPUESTA"), id).toString(), QLatin1String(c.codigoRespuesta)) << c.que;
        EXPECT_EQ(Fila(QStringLiteral("ESTADO"), id).toString(), QLatin1String(c.estado)) << c.que;
        // Stops here when nothing was posted, since first() on an empty list is invalid.
        ASSERT_EQ(Mensajes(QStringLiteral("310")).size(), 1) << c.que;
        const QString enviado = Mensajes(QStringLiteral("310")).first();
        // The Uuid is built from the row's ID, so row 7 goes out as T01-7. The row therefore has
        // to exist before the request is built, and a retry can be matched to it.
        EXPECT_TRUE(enviado.contains(QStringLiteral("<web:Uuid>T01-") + QString::number(id) + QStringLiteral("</web:Uuid>"))) << c.que;
        // The password holds &, < and >, so it must be escaped in the envelope; unescaped it would
        // break the XML.
        EXPECT_TRUE(enviado.contains(QStringLiteral("<wsse:Password>Cla&amp;ve&lt;9&gt;</wsse:Password>"))) << c.que;
        // the row keeps the request without the password
        const QString fila = Fila(QStringLiteral("XMLENVIADO1"), id).toString();
        EXPECT_TRUE(fila.contains(QStringLiteral("<web:Uuid>T01-") + QString::number(id))) << c.que;
        // Two fragments are looked for because a partial removal could leave either end: "Cla&"
        // matches the start both raw and escaped, "ve&lt;9" a tail left behind.
        EXPECT_FALSE(fila.contains(QStringLiteral("Cla&")) || fila.contains(QStringLiteral("ve&lt;9"))) << c.que;
        if (c.resultado) {
            EXPECT_EQ(r.Cai, QStringLiteral("90260000001")) << c.que;
            EXPECT_EQ(r.NROREAL, QStringLiteral("0001A0000123")) << c.que;
            EXPECT_EQ(r.EstadoFisco, QLatin1String(c.estado)) << c.que;
            EXPECT_EQ(Fila(QStringLiteral("COMPROBANTE"), id).toString(), QStringLiteral("0001A0000123")) << c.que;
            EXPECT_EQ(Fila(QStringLiteral("CAE"), id).toString(), QStringLiteral("90260000001")) << c.que;
            EXPECT_FALSE(Fila(QStringLiteral("XMLDEVUELTO1"), id).toString().contains(QStringLiteral("Qk0eAAAA"))) << c.que;
            EXPECT_TRUE(ui().cajas.empty()) << c.que;
        } else {
            EXPECT_TRUE(r.Cai.isEmpty()) << c.que;
            // A rejection and an error end alike for the user: no CAE, a box, and the answer saved
            // in a file named after the row, such as WSFEResp7.xml for row 7.
            EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("¡¡¡ Respuesta con Error !!!"))) << c.que;
            EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSFEResp") + QString::number(id) + QStringLiteral(".xml"))) << c.que;
        }
    }
}

// The provider's answer is read as the parser gives it, in character data
// too: the voucher and the row keep the security code as sent, never as the
// kept text lays it out.
TEST_P(SolicitarCfe, TheValuesKeptAreReadAsTheParserGivesThem)
{
    const QString respuesta = PruebaCfe::AceptacionUCFE(QStringLiteral("0"), QStringLiteral("00"))
                                  .replace(QStringLiteral(">Ab12Cd<"), QStringLiteral("><![CDATA[Ab12Cd]]><"));
    // Without this check a change in the sample answer could make the replacement do nothing, and
    // the test would pass on plain text.
    ASSERT_TRUE(respuesta.contains(QStringLiteral("<![CDATA[Ab12Cd]]>")));
    servidor->Fijar(QStringLiteral("Invoke"), Xml(respuesta));
    ClsCtacliWSFE r = Voucher();
    EXPECT_TRUE(SolicitarCFE(r));
    EXPECT_EQ(r.CODIGOSEGURIDAD, QStringLiteral("Ab12Cd"));
    const qint32 id = UltimaFila();
    EXPECT_EQ(Fila(QStringLiteral("CODIGOSEGURIDAD"), id).toString(), QStringLiteral("Ab12Cd"));
}

TEST_P(SolicitarCfe, ThePasswordReachesNoRowDumpOrTrace)
{
    auto& d = ConstantesInicio::ConexionGestionDatos;
    // The log is directed into the same folder that is read back below, so one pass over its files
    // covers both the traces and any dump of the answer.
    d->SetDirectorioEmpresa(Carpeta());
    d->SetArchivoDeLog(Carpeta() + QStringLiteral("errores.log"));
    d->SetTrazaInsert(true);
    d->SetTrazaUpdate(true);
    d->SetTrazaSelect(true);
    // A rejected answer is used because that path also writes the response file and shows boxes,
    // which gives more places where the password could appear.
    servidor->Fijar(QStringLiteral("Invoke"), Xml(Ucfe(QStringLiteral("0"), QStringLiteral("05"), QStringLiteral("Rechazado"))));
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCFE(r));
    // Proves that the password was really sent. Otherwise its absence everywhere else would show
    // nothing.
    ASSERT_TRUE(Mensajes(QStringLiteral("310")).first().contains(QStringLiteral("Cla&amp;ve&lt;9&gt;")));
    QString todo;
    for (const QFileInfo& f : QDir(Carpeta()).entryInfoList(QDir::Files)) todo += QString::fromUtf8(Soporte::LeerBytes(f.filePath()));
    // This and the next check keep the search from passing on empty text: the insert was traced,
    // and the password element is there without its value.
    EXPECT_TRUE(todo.contains(QStringLiteral("INSERT INTO UCFEWS"))) << "no trace written";
    EXPECT_TRUE(todo.contains(QStringLiteral("wsse:Password")));
    // The row, the files and the voucher's own copy of the request are searched for the password
    // both raw and escaped.
    for (const QString& fila : {Fila(QStringLiteral("XMLENVIADO1"), UltimaFila()).toString(), todo, r.XMLEnviado})
        EXPECT_FALSE(fila.contains(QStringLiteral("Cla&ve")) || fila.contains(QStringLiteral("Cla&amp;ve")));
    for (const auto& c : ui().cajas) EXPECT_FALSE(c.texto.contains(QStringLiteral("Cla&")));
}

TEST_P(SolicitarCfe, AcceptedWithABadQrStaysAccepted)
{
    // The asterisks are outside the base64 alphabet, so the QR image cannot be decoded. The
    // provider has already accepted the CFE by then, so a failure with the image may warn but must
    // not turn the result into a refusal.
    servidor->Fijar(QStringLiteral("Invoke"), Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00"), QString(), QStringLiteral("no*es*base64"))));
    ClsCtacliWSFE r = Voucher();
    EXPECT_TRUE(SolicitarCFE(r));
    EXPECT_EQ(r.Cai, QStringLiteral("90260000001"));
    EXPECT_FALSE(ui().cajas.empty());   // the file step's warning
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), UltimaFila()).toString(), QStringLiteral("A"));
    // a second call for the accepted voucher opens a new request, never re-sends this one
    EXPECT_EQ(Fila(QStringLiteral("COMPROBANTE"), UltimaFila()).toString(), QStringLiteral("0001A0000123"));
}

TEST_P(SolicitarCfe, RefusedBeforeAnythingIsBuilt)
{
    // a voucher kind without a CFE type
    ClsCtacliWSFE r = Voucher();
    // No CFE type corresponds to this code, so the call stops with a box before it stores or posts
    // anything.
    r.CODIGO = QStringLiteral("REC");
    EXPECT_FALSE(SolicitarCFE(r));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error al Solicitar CFE"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Comprobante no incluido en la emisión electrónica")));
    // a withholding line with a retention on a base of 0
    ClsCtacliWSFE w = Voucher();
    w.CODIGO = QStringLiteral("OPG");
    w.RetTotalRetencion = 5;
    // The amount of 5 agrees with the total set above; what is refused is an amount withheld on a
    // base of 0. The box names the retention code so that the user can find the line.
    w.AsignarRetencion(QStringLiteral("2183115"), 0, 5);
    ui().cajas.clear();
    EXPECT_FALSE(SolicitarCFE(w));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("2183115")));
    // Checked after both refusals: neither left a row that a later call would take for an earlier
    // request, and neither reached the provider.
    EXPECT_EQ(Filas(), 0);
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
}

TEST_P(SolicitarCfe, TimeOutThenASecondCallLeavesOneCfeAtTheProvider)
{
    const qint32 id = SinRespuestaATiempo();
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id).toString(), QStringLiteral("E"));
    // The row tells a time-out from an answer that reports an error by storing the transport's own
    // code. Compared as 64-bit values so that neither side is narrowed.
    EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR"), id).toLongLong(), qint64(TransporteHttp::ErrorTiempoAgotado));
    // The number stays null, not empty text, because the outcome at the provider is still unknown.
    EXPECT_TRUE(Fila(QStringLiteral("COMPROBANTE"), id).isNull());

    // the provider got it: the query says so, the stored request goes again
    servidor->Encolar(QStringLiteral("Invoke"), {Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00"))),
                                                 Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00")))});
    ClsCtacliWSFE s = Voucher();
    ui().cajas.clear();
    EXPECT_TRUE(SolicitarCFE(s));
    EXPECT_EQ(Filas(), 1);
    const QStringList envios = Mensajes(QStringLiteral("310"));
    ASSERT_EQ(envios.size(), 2);
    // The whole texts match although the row keeps the request without its password, so the
    // password has to be put back when the stored request is sent again.
    EXPECT_EQ(envios[0], envios[1]);   // the same request, stamp and Uuid
    EXPECT_EQ(Mensajes(QStringLiteral("360")).size(), 1);
    // the provider holds one CFE: one document code among its sign requests
    QStringList codigos = PruebaCfe::CodigosRecibidos(servidor->Pedidos());
    // The code is listed once for each sign request, and two were sent. Reduced to distinct
    // values, a single one remains, which is what keeps the provider from holding two CFEs.
    codigos.removeDuplicates();
    EXPECT_EQ(codigos, QStringList{QStringLiteral("T01-") + QString::number(id)});
    EXPECT_EQ(Fila(QStringLiteral("REPROCESO"), id).toString(), QStringLiteral("S"));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id).toString(), QStringLiteral("A"));
}

TEST_P(SolicitarCfe, EarlierRowDecisions)
{
    // first attempt rejected with an error: the row waits
    servidor->Encolar(QStringLiteral("Invoke"), {Xml(Ucfe(QStringLiteral("1"), QStringLiteral("00"), QStringLiteral("Caido")))});
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCFE(r));
    const qint32 id = UltimaFila();
    // Kept to show at the end that the later calls did not overwrite the first request.
    const QString primero = Fila(QStringLiteral("XMLENVIADO1"), id).toString();

    // a mismatch: the boxes, -1, nothing posted
    servidor->Olvidar();
    servidor->Encolar(QStringLiteral("Invoke"), {Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00")))});
    ClsCtacliWSFE m = Voucher();
    // Differs from the total of the first attempt. The query finds the earlier request, but
    // re-sending it would issue a CFE for another amount, so the call stops.
    m.TOTALML = 150;
    ui().cajas.clear();
    EXPECT_FALSE(SolicitarCFE(m));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("El total del comprobante informado no coincide")));
    EXPECT_TRUE(Mensajes(QStringLiteral("310")).isEmpty());

    // an error answer to the query: -1 and its box
    servidor->Olvidar();
    // When the query itself fails it is not known whether the provider holds the CFE, so neither a
    // repeat nor a new request goes out.
    servidor->Encolar(QStringLiteral("Invoke"), {Xml(Ucfe(QStringLiteral("3"), QStringLiteral("00"), QStringLiteral("Sin datos")))});
    ui().cajas.clear();
    ClsCtacliWSFE e = Voucher();
    EXPECT_FALSE(SolicitarCFE(e));
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_EQ(ui().cajas.front().titulo, QStringLiteral("Consultar Comprobante"));
    EXPECT_TRUE(Mensajes(QStringLiteral("310")).isEmpty());

    // rejected by the DGI (1): the earlier row says so and keeps its
    // request; the voucher's CFE goes out under a code of its own
    servidor->Olvidar();
    // The first answer settles the earlier request as rejected, and the second accepts the new
    // one. Compare a query answered 00, where the stored request is sent again under its old code.
    servidor->Encolar(QStringLiteral("Invoke"), {Xml(Ucfe(QStringLiteral("0"), QStringLiteral("01"), QStringLiteral("Rechazado por la DGI"))),
                                                 Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00")))});
    ClsCtacliWSFE n = Voucher();
    ui().cajas.clear();
    EXPECT_TRUE(SolicitarCFE(n));
    ASSERT_EQ(Mensajes(QStringLiteral("310")).size(), 1);
    const qint32 nueva = UltimaFila();
    // A rejected code is not used again: the voucher gets a new row, and with it a new Uuid.
    EXPECT_NE(nueva, id);
    EXPECT_TRUE(Mensajes(QStringLiteral("310")).first().contains(QStringLiteral("<web:Uuid>T01-") + QString::number(nueva) +
                                                                 QStringLiteral("</web:Uuid>")));
    // The first attempt and the new request. The two refused calls in between added no row.
    EXPECT_EQ(Filas(), 2);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id).toString(), QStringLiteral("R"));
    EXPECT_EQ(Fila(QStringLiteral("CODIGORESPUESTA"), id).toString(), QStringLiteral("01"));
    EXPECT_EQ(Fila(QStringLiteral("XMLENVIADO1"), id).toString(), primero);
    // Rules out that the comparison above held because both texts were empty.
    EXPECT_FALSE(primero.isEmpty());
}

TEST_P(SolicitarCfe, GfeAcceptedRejectedAndTakenFromTheQuery)
{
    auto& p = Types::ParametrosEmpresa;
    // The provider is chosen from the shared company parameters, so the same SolicitarCFE now
    // posts GRABAR and CONSULTARCFE in place of Invoke.
    p.WSProveedor = QStringLiteral("GFE");
    p.WSDelegarEnvioPDF = QStringLiteral("S");
    // GFE leaves the PDF in the folder the request named
    const QString pdf = imagenes + QStringLiteral("gfe-123.pdf");
    // The file has to exist before the call, because the answer gives only its path. After the
    // acceptance it is gone from that folder.
    Soporte::EscribirBytes(pdf, "%PDF-1.4\n%%EOF\n");
    servidor->Fijar(QStringLiteral("GRABAR"), Xml(Gfe(QStringLiteral("GRABAR"), QStringLiteral("1"), QString(), pdf)));
    ClsCtacliWSFE r = Voucher();
    EXPECT_TRUE(SolicitarCFE(r));
    // The answer carries an empty ESTADO, yet the accepted voucher ends with 03.
    EXPECT_EQ(r.EstadoFisco, QStringLiteral("03"));
    // The first six characters of the hash XyZ789restodelhash.
    EXPECT_EQ(r.CODIGOSEGURIDAD, QStringLiteral("XyZ789"));
    EXPECT_EQ(r.Cai, QStringLiteral("90260000002"));
    EXPECT_FALSE(QFile::exists(pdf));
    const QString pedido = servidor->Pedidos().last().Texto();
    // The 16 skips the opening tag, which is 16 characters long. The text up to the closing tag
    // may hold no "<", so the inner XML must travel escaped as plain text and not as child
    // elements.
    EXPECT_FALSE(pedido.mid(pedido.indexOf(QStringLiteral("<gfe:Xmlentrada>")) + 16).section(QStringLiteral("</gfe:Xmlentrada>"), 0, 0).contains(QLatin1Char('<')));

    // rejected
    servidor->Fijar(QStringLiteral("GRABAR"), Xml(Gfe(QStringLiteral("GRABAR"), QStringLiteral("2"), QString(), QString(),
                                                      QStringLiteral("RUT receptor invalido"))));
    ClsCtacliWSFE x = Voucher();
    // A different client number makes this a voucher apart from the accepted one.
    x.NROREALCLI = QStringLiteral("C777");
    ui().cajas.clear();
    EXPECT_FALSE(SolicitarCFE(x));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("RUT receptor invalido")));

    // a time-out on GRABAR, then the query finds state 7: taken without a post
    // (the rejected request is settled first: a new voucher would find it)
    ASSERT_TRUE(base.Sql(QStringLiteral("DELETE FROM UCFEWS")));
    TransporteHttp::AjustesActuales.msTotal = 800;
    ServicioFalso::Respuesta lenta = Xml(Gfe(QStringLiteral("GRABAR"), QStringLiteral("1"), QString()));
    lenta.demora = 2;
    servidor->Fijar(QStringLiteral("GRABAR"), lenta);
    ClsCtacliWSFE t = Voucher();
    t.NROREALCLI = QStringLiteral("C888");
    EXPECT_FALSE(SolicitarCFE(t));
    TransporteHttp::AjustesActuales.msTotal = 5000;
    // Drops the record of the timed-out GRABAR, so that the count of 0 below speaks of the second
    // call alone.
    servidor->Olvidar();
    // State 7 comes back as 07: the voucher keeps states in two digits.
    servidor->Fijar(QStringLiteral("CONSULTARCFE"), Xml(Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"),
                                                            QStringLiteral("<ESTADO>7</ESTADO>"))));
    ClsCtacliWSFE u = Voucher();
    // The same client number as the timed-out voucher, so that its waiting row is found.
    u.NROREALCLI = QStringLiteral("C888");
    ui().cajas.clear();
    EXPECT_TRUE(SolicitarCFE(u));
    // Here the query already brings the result, so nothing is posted again, unlike UCFE, where the
    // stored request is repeated after the query.
    EXPECT_EQ(servidor->Cuenta(QStringLiteral("GRABAR")), 0);
    EXPECT_EQ(u.EstadoFisco, QStringLiteral("07"));
    EXPECT_EQ(Fila(QStringLiteral("REPROCESO"), UltimaFila()).toString(), QStringLiteral("S"));
}

TEST_P(SolicitarCfe, TheProviderReceivesACfeTheSchemaAccepts)
{
    // Both the schema set and the xmllint tool are needed. Their absence fails the run in CI,
    // where it would otherwise hide a lost check, and merely skips the test elsewhere.
    if (HerramientasCfe::EsquemasCFE().isEmpty() || !HerramientasSifen::Instalado("xmllint")) {
        if (Soporte::EnCI()) FAIL() << "the DGI schema set or xmllint is missing";
        GTEST_SKIP() << "the DGI schema set uy-cfe or xmllint is missing" << HerramientasSifen::kDondeReferencia;
    }
    servidor->Fijar(QStringLiteral("Invoke"), Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00"))));
    ClsCtacliWSFE r = Voucher();
    // dated today, as issued
    r.FecEmision = r.FECVENC = Vb::FechaOle(QDate::currentDate());
    ASSERT_TRUE(SolicitarCFE(r));
    const QStringList envios = Mensajes(QStringLiteral("310"));
    ASSERT_EQ(envios.size(), 1);
    // The CFE is taken out of the posted envelope, so what is validated is what the provider
    // receives and not an intermediate text.
    const QString cfe = HerramientasCfe::CFEDelPedido(envios.first());
    ASSERT_TRUE(cfe.startsWith(QStringLiteral("<CFE"))) << envios.first().toStdString();
    // An empty result means the validator had nothing to report. Otherwise its messages are
    // printed together with the CFE.
    EXPECT_EQ(HerramientasCfe::ValidarCFE(Carpeta(), cfe).toStdString(), "") << cfe.toStdString();
}

TEST_P(SolicitarCfe, AnAnswerWithoutItsCodesIsNoAcceptance)
{
    // a maintenance notice: well-formed, neither an error nor an answer code
    servidor->Fijar(QStringLiteral("Invoke"),
                    Xml(QStringLiteral("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                       "<InvokeResponse xmlns=\"http://www.uruware.com/ucfe/inbox/webservice\"><InvokeResult "
                                       "xmlns:a=\"http://schemas.datacontract.org/2004/07/Uruware.Ucfe.Inbox.WebService\">"
                                       "<a:ErrorMessage>Servicio en mantenimiento</a:ErrorMessage><a:Resp/></InvokeResult>"
                                       "</InvokeResponse></s:Body></s:Envelope>")));
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCFE(r));
    EXPECT_TRUE(r.Cai.isEmpty());
    EXPECT_TRUE(r.NROREAL.isEmpty()) << r.NROREAL.toStdString();
    const qint32 id = UltimaFila();
    // Missing codes must not be read as 0 and 00, which would mean accepted. The row ends as an
    // error, so the request can still be queried and repeated.
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id).toString(), QStringLiteral("E"));
    EXPECT_TRUE(Fila(QStringLiteral("COMPROBANTE"), id).isNull()) << Fila(QStringLiteral("COMPROBANTE"), id).toString().toStdString();
    EXPECT_TRUE(Fila(QStringLiteral("CAE"), id).toString().trimmed().isEmpty());
    // The answer has no code of its own, so 91 is set on this side.
    EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR"), id).toInt(), 91);
    // The answer is kept even though it could not be used, so the provider's notice can be read
    // later.
    EXPECT_TRUE(Fila(QStringLiteral("XMLDEVUELTO1"), id).toString().contains(QStringLiteral("mantenimiento")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error al Solicitar CFE"));

    // the provider answers for real later (it holds the CFE): the same
    // request, the same identity
    servidor->Olvidar();
    // The first answer is for the query and the second for the repeated request, which now brings
    // the number the notice lacked.
    servidor->Encolar(QStringLiteral("Invoke"), {Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00"))),
                                                 Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00")))});
    ClsCtacliWSFE s = Voucher();
    EXPECT_TRUE(SolicitarCFE(s));
    EXPECT_EQ(s.NROREAL, QStringLiteral("0001A0000123"));
    EXPECT_EQ(Filas(), 1);
}

TEST_P(SolicitarCfe, ARetryOnAnotherDateFindsTheEarlierRequestAndSendsNoSecondCfe)
{
    const qint32 id = SinRespuestaATiempo();

    // run again the next day: the earlier request is found and checked
    servidor->Encolar(QStringLiteral("Invoke"), {Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00"))),
                                                 Xml(Ucfe(QStringLiteral("0"), QStringLiteral("00")))});
    // Both dates move by one day, as the fields count days. The waiting request must be found
    // without relying on the date, or a second CFE would go out for the same sale.
    ClsCtacliWSFE manana = Voucher();
    manana.FecEmision += 1;
    manana.FECVENC += 1;
    ui().cajas.clear();
    // Refused although the provider answers 00 to the query: the stored request carries
    // yesterday's date and does not describe this voucher. The second queued answer is there so
    // that a wrong repeat would succeed and be noticed.
    EXPECT_FALSE(SolicitarCFE(manana));
    EXPECT_EQ(Mensajes(QStringLiteral("360")).size(), 1);
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("La fecha de emisión del comprobante informado no coincide")));
    // one request identity at the provider, one row
    EXPECT_EQ(Mensajes(QStringLiteral("310")).size(), 1);
    EXPECT_EQ(PruebaCfe::CodigosRecibidos(servidor->Pedidos()), QStringList{QStringLiteral("T01-") + QString::number(id)});
    EXPECT_EQ(Filas(), 1);
    EXPECT_TRUE(manana.Cai.isEmpty());
}

// Each test runs once per engine, so the row checks, such as null against empty text, must hold on
// all three.
INSTANTIATE_TEST_SUITE_P(Motores, SolicitarCfe, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         PruebaCfe::NombreMotor);
