// The Uruguayan voucher types and state texts, and the values both request
// documents share: stamps, amounts, receiver, places, addendum, item lines
// and their indicators, references and the five totals cases.
#include "BaseCfe.h"

#include "einvoice/py_uy/DGIWS.h"

using namespace DGIWS;
using PruebaCfe::Motor;

// The functions under test read the company settings from Types::ParametrosEmpresa and not from an
// argument, so a test changes the settings there before it calls them. Factura gives a fresh
// voucher with one item, at index 0, which each test then alters.
class TiposCfe : public PruebaCfe::Base {};

TEST_P(TiposCfe, VoucherKindLetterAndModeGiveTheType)
{
    struct Caso {
        const char* codigo;
        const char* letra;
        const char* fiscal;
        const char* clase;
        const char* tipo;
    };
    // In these rows the first digit is 1 for modes E and G and 2 for C and H. For invoices, the
    // letter gives the middle digit and the kind the last: NDA with letter E in mode E is 1, 2, 3,
    // so 123. An empty type means that the combination has none, which can happen with a known
    // kind, as in REC.
    const Caso casos[] = {
        {"FCA", "A", "E", "FC", "111"}, {"FCA", "A", "C", "FC", "211"}, {"FCA", "A", "X", "FC", ""},
        {"FCA", "Z", "E", "FC", "111"}, {"FCA", "B", "E", "FC", "101"}, {"FCA", "E", "E", "FC", "121"},
        {"FCA", "M", "E", "FC", ""},    {"FCA", "M", "C", "FC", ""},    {"FPR", "M", "G", "FP", "151"},
        {"FPR", "M", "H", "FP", "251"}, {"FPR", "M", "E", "FP", ""},    {"NCA", "B", "G", "NC", "102"},
        {"CPR", "A", "G", "CP", "152"}, {"DPR", "B", "H", "DP", "253"}, {"NDA", "E", "E", "ND", "123"},
        {"TQA", "M", "E", "TQ", "101"}, {"REM", "E", "C", "RE", "224"}, {"DRE", "A", "E", "DR", "181"},
        {"DRE", "E", "E", "DR", "124"}, {"REM", "M", "E", "RE", "181"}, {"OPG", "M", "E", "OP", "182"},
        {"OPG", "A", "H", "OP", "282"}, {"REC", "A", "E", "RC", ""},    {"NOHAY", "A", "E", "", ""},
    };
    for (const Caso& c : casos) {
        // Both must start empty in every round, because a kind left over from the case before
        // would be used instead of looked up.
        QString clase, tipo;
        TipoCFE(QLatin1String(c.codigo), QLatin1String(c.letra), QLatin1String(c.fiscal), clase, tipo);
        EXPECT_EQ(clase, QLatin1String(c.clase)) << c.codigo;
        EXPECT_EQ(tipo, QLatin1String(c.tipo)) << c.codigo << " " << c.letra << " " << c.fiscal;
    }
    // a kind handed in is not looked up
    QString clase = QStringLiteral("NC"), tipo;
    // FCA alone would give 111; the kind NC handed in wins and makes it 112.
    TipoCFE(QStringLiteral("FCA"), QStringLiteral("A"), QStringLiteral("E"), clase, tipo);
    EXPECT_EQ(tipo, QStringLiteral("112"));
}

TEST_P(TiposCfe, RootElementsAndStateTexts)
{
    // The first digit may be 1 or 2 without changing the element. 311 and 114 resemble valid types
    // but have no element, so a function that looked at only part of the number would fail here.
    const std::pair<const char*, const char*> nodos[] = {
        {"101", "eTck"},  {"203", "eTck"},      {"111", "eFact"},    {"213", "eFact"},  {"121", "eFact_Exp"},
        {"223", "eFact_Exp"}, {"124", "eRem_Exp"}, {"224", "eRem_Exp"}, {"151", "eBoleta"}, {"253", "eBoleta"},
        {"181", "eRem"},  {"281", "eRem"},      {"182", "eResg"},    {"282", "eResg"},  {"999", ""},
        {"311", ""},      {"", ""},             {"114", ""}};
    for (const auto& [tipo, nodo] : nodos) EXPECT_EQ(NodoCFE(QLatin1String(tipo)), QLatin1String(nodo)) << tipo;

    QVector<QString> e;
    CargaEstadosCFE(QStringLiteral("GFE"), e);
    // The state number is the index, so the list must reach 100. Numbers without a text stay empty
    // instead of being left out, which would shift the ones after them.
    ASSERT_EQ(e.size(), 101);
    EXPECT_EQ(e[2], QStringLiteral("Registrado en la bandeja \u2013 Error"));
    EXPECT_EQ(e[4], QStringLiteral("Firmado \u2013 Error"));
    EXPECT_EQ(e[7], QStringLiteral("Aceptado por la DGI"));
    EXPECT_EQ(e[16], QStringLiteral("No requirió envío a la DGI por no superar las 10000 UI"));
    EXPECT_TRUE(e[0].isEmpty());
    EXPECT_TRUE(e[18].isEmpty());
    // The same list is filled again on purpose. Index 7 had a text in the first load and must now
    // be empty, so loading has to clear what was there before.
    CargaEstadosCFE(QStringLiteral("Uruware"), e);
    EXPECT_EQ(e[0], QStringLiteral("Aceptado por la DGI"));
    EXPECT_EQ(e[11], QStringLiteral("Aceptado por UCFE, pero aún falta la confirmación definitiva de la DGI"));
    EXPECT_EQ(e[89], e[3]);
    EXPECT_TRUE(e[7].isEmpty());
    EXPECT_TRUE(e[100].isEmpty());
}

TEST_P(TiposCfe, StampsAmountsAndPlaces)
{
    auto& p = Types::ParametrosEmpresa;
    p.WSCambioHorario = 1;
    // The setting is a number of hours added to the local time. 23:30 plus one hour is 00:30 of
    // the next day, so date and time must both be taken from the shifted stamp.
    QDateTime s = SelloSolicitud(QDateTime(QDate(2026, 12, 14), QTime(23, 30, 0)));
    EXPECT_EQ(SelloFecha(s), QStringLiteral("20261215"));
    EXPECT_EQ(SelloHora(s), QStringLiteral("003000"));
    EXPECT_EQ(SelloFechaHora(s), QStringLiteral("2026-12-15T00:30:00"));
    p.WSCambioHorario = 2;
    // Two hours after 23:10 on 31 December is 01:10 on 1 January, so the year changes too.
    s = SelloSolicitud(QDateTime(QDate(2026, 12, 31), QTime(23, 10, 0)));
    EXPECT_EQ(SelloFecha(s), QStringLiteral("20270101"));
    EXPECT_EQ(SelloHora(s), QStringLiteral("011000"));

    // Amounts lose the zero before the point and the zeros at the end, but a plain 0 stays. Halves
    // round away from zero on both sides: 0.005 gives .01 and -0.005 gives -.01.
    const std::tuple<double, int, const char*> montos[] = {
        {0.5, 2, ".5"}, {-0.25, 2, "-.25"}, {0.005, 2, ".01"}, {-0.005, 2, "-.01"}, {122, 2, "122"},
        {1234567.891, 2, "1234567.89"}, {37.1234, 3, "37.123"}, {0, 2, "0"}, {2.5, 0, "3"}};
    for (const auto& [v, d, t] : montos) EXPECT_EQ(TextoMonto(v, d), QLatin1String(t)) << v;
    EXPECT_EQ(TextoTasa(22), QStringLiteral("22"));
    EXPECT_EQ(TextoTasa(0.125), QStringLiteral(".125"));
    EXPECT_EQ(TextoFechaCFE(Vb::FechaOle(QDate(2026, 1, 5))), QStringLiteral("2026-01-05"));

    for (const auto& [codigo, tipo] : std::vector<std::pair<const char*, const char*>>{
             {"80", "2"}, {"96", "3"}, {"94", "5"}, {"99", "2"}})
        EXPECT_EQ(TipoDocumentoReceptor(QLatin1String(codigo)), QLatin1String(tipo)) << codigo;
    // The argument is the receiver type that TipoDocumentoReceptor returns, not the document code
    // it starts from.
    EXPECT_TRUE(DocumentoNacional(QStringLiteral("2")));
    EXPECT_TRUE(DocumentoNacional(QStringLiteral("3")));
    EXPECT_FALSE(DocumentoNacional(QStringLiteral("4")));

    // Only the digits are kept, then filled with zeros on the left up to five: 91 becomes 00091.
    // An empty code is a case of its own and gives four zeros.
    EXPECT_EQ(CodigoPostalCFE(QStringLiteral("CP 11.200")), QStringLiteral("11200"));
    EXPECT_EQ(CodigoPostalCFE(QStringLiteral("91")), QStringLiteral("00091"));
    EXPECT_EQ(CodigoPostalCFE(QString()), QStringLiteral("0000"));

    ClsCtacliWSFE c = Factura();
    EXPECT_TRUE(LugarEntrega(c).isEmpty());
    c.SetDOMENT(QStringLiteral("  Ruta 5 km 30 "));
    c.SetLOCENT(QStringLiteral("Progreso"));
    c.CPOENT = QStringLiteral("90000");
    c.PROVENT = QStringLiteral("CA");
    c.PAISENT = QStringLiteral("858");
    // Each part is trimmed and joined with one blank, and the province and country codes are
    // replaced by their names. The province name comes out with 20 characters, in the middle of a
    // word.
    EXPECT_EQ(LugarEntrega(c), QStringLiteral("Ruta 5 km 30 Progreso 90000 Canelones con un nom Uruguay"));
    c.SetDOMENT(QString(120, QLatin1Char('x')));
    // The limit of 100 applies to the joined text, so a long street leaves no room for the parts
    // after it.
    EXPECT_EQ(LugarEntrega(c).size(), 100);
}

TEST_P(TiposCfe, AddendumTakesTheConfiguredLinesOfLongComments)
{
    auto& p = Types::ParametrosEmpresa;
    QStringList l;
    for (int i = 1; i <= 25; ++i) l << QStringLiteral(" linea %1 ").arg(i);
    // A blank line inside the first ten is dropped from the result but still counts as one of the
    // ten.
    l[4] = QStringLiteral("   ");
    const QString largo = l.join(QStringLiteral("\r\n"));
    p.WSComentarioCabezaAdenda = QStringLiteral("S");
    p.WSComentarioPieAdenda = QStringLiteral("N");
    EXPECT_EQ(TextoAdenda(largo).split(QStringLiteral("\r\n")).size(), 9);
    EXPECT_TRUE(TextoAdenda(largo).startsWith(QStringLiteral("linea 1\r\nlinea 2")));
    p.WSComentarioPieAdenda = QStringLiteral("S");
    const QStringList ambas = TextoAdenda(largo).split(QStringLiteral("\r\n"));
    EXPECT_EQ(ambas.size(), 19);
    EXPECT_EQ(ambas.last(), QStringLiteral("linea 20"));
    // Both parts are switched on here, so the empty result comes from the comment being short.
    EXPECT_TRUE(TextoAdenda(QStringLiteral("una\r\ndos")).isEmpty());
    p.WSComentarioCabezaAdenda = QStringLiteral("N");
    EXPECT_EQ(TextoAdenda(largo).split(QStringLiteral("\r\n")).first(), QStringLiteral("linea 11"));
}

TEST_P(TiposCfe, ItemLinesTheirIndicatorsAndFooterDiscounts)
{
    ClsCtacliWSFE c = Factura();
    // index 1 empty (skipped, no number used), index 2 only a quantity,
    // index 3 free of charge, index 4 a description on three lines
    c.ITCANTIDAD.Fijar(2, 3);
    c.ITDESCRIPCION.Fijar(3, QStringLiteral("Regalo"));
    c.ITINDICADOR.Fijar(3, QStringLiteral("3"));
    c.ITDESCRIPCION.Fijar(4, QStringLiteral(" Caja \r\n  de 12 \r\n unidades "));
    c.ITPRECIO.Fijar(4, 10);
    c.ITIMPORTE.Fijar(4, 10);
    c.ITINDICADOR.Fijar(4, QStringLiteral("3"));
    c.ITBONITE.Fijar(4, 1.5);
    // LineasItems also writes into the voucher: it fills in missing descriptions, corrects
    // indicators and adds up the discounts for the footer. The checks below therefore look at c as
    // well as at the lines returned.
    QVector<LineaCFE> l = LineasItems(c, QStringLiteral("FC"), QStringLiteral("111"), QStringLiteral("2"));
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[1].indice, 2);
    EXPECT_EQ(l[1].numero, 2);
    EXPECT_EQ(l[1].nombre, QStringLiteral("."));
    EXPECT_EQ(c.ITDESCRIPCION(2), QStringLiteral("."));
    EXPECT_EQ(l[1].indicador, QStringLiteral("5"));
    // Item 3 came with indicator 3 but has no amount, so it becomes 5, in the line and in the
    // voucher.
    EXPECT_EQ(l[2].indicador, QStringLiteral("5"));
    EXPECT_EQ(c.ITINDICADOR(3), QStringLiteral("5"));
    EXPECT_EQ(l[0].indicador, QStringLiteral("3"));
    // The first line of the text is the name and the others form the description, each trimmed on
    // its own.
    EXPECT_EQ(l[3].nombre, QStringLiteral("Caja"));
    EXPECT_EQ(l[3].descripcion, QStringLiteral("de 12\r\nunidades"));
    EXPECT_TRUE(l[0].descripcion.isEmpty());
    EXPECT_EQ(c.PIEindfact(0), QStringLiteral("3"));
    // The discount of item 4 is added under that item's indicator, which is why footer entry 0
    // holds indicator 3 and 1.5.
    EXPECT_DOUBLE_EQ(c.PIEBONIFICACION(0), 1.5);

    // e-Boleta: 14 for a RUT, 13 otherwise; export letters: 10 or 5
    ClsCtacliWSFE b = Factura();
    EXPECT_EQ(LineasItems(b, QStringLiteral("FP"), QStringLiteral("151"), QStringLiteral("2"))[0].indicador, QStringLiteral("14"));
    EXPECT_EQ(LineasItems(b, QStringLiteral("FP"), QStringLiteral("151"), QStringLiteral("3"))[0].indicador, QStringLiteral("13"));
    b.LETRA = QStringLiteral("E");
    EXPECT_EQ(LineasItems(b, QStringLiteral("FC"), QStringLiteral("121"), QStringLiteral("4"))[0].indicador, QStringLiteral("10"));
    // kind DR: every line 8, nothing accumulated; delivery notes: no indicator
    ClsCtacliWSFE d = Factura();
    // A discount is set so that the empty footer below means something: for another kind it would
    // have been accumulated.
    d.ITBONITE.Fijar(0, 2);
    for (const LineaCFE& x : LineasItems(d, QStringLiteral("DR"), QStringLiteral("124"), QStringLiteral("2"))) {
        EXPECT_TRUE(x.conIndicador);
        EXPECT_EQ(x.indicador, QStringLiteral("8"));
    }
    EXPECT_TRUE(d.PIEindfact(0).isEmpty());
    EXPECT_FALSE(LineasItems(d, QStringLiteral("RE"), QStringLiteral("181"), QStringLiteral("2"))[0].conIndicador);
    // The 8 exists only in the returned lines; the voucher keeps its own indicator.
    EXPECT_EQ(d.ITINDICADOR(0), QStringLiteral("3"));
}

TEST_P(TiposCfe, ReferencesToVouchersRemitsAndWithholdings)
{
    ClsCtacliWSFE c = Factura();
    c.CODIGO = QStringLiteral("NCA");
    c.APLICADO = QStringLiteral("0001B000004567");
    c.CODAPLICADO = QStringLiteral("FCA");
    c.EMISAPLICADO = Vb::FechaOle(QDate(2026, 12, 1));
    c.Remito = QStringLiteral("000112345678");
    c.REMITOEMISION = Vb::FechaOle(QDate(2026, 12, 2));
    EXPECT_TRUE(ConReferencias(c));
    // The last three arguments are the type of this voucher, then the type and kind of the one it
    // applies to. The applied voucher comes first in the result and the remit second.
    QVector<ReferenciaCFE> r = Referencias(c, QStringLiteral("112"), QStringLiteral("111"), QStringLiteral("FC"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_FALSE(r[0].global);
    EXPECT_EQ(r[0].tipo, QStringLiteral("111"));
    // The letter inside 0001B000004567 is the series, and the last seven digits are the number.
    EXPECT_EQ(r[0].serie, QStringLiteral("B"));
    EXPECT_EQ(r[0].numero, QStringLiteral("0004567"));
    EXPECT_EQ(r[1].tipo, QStringLiteral("181"));
    // The remit number has no letter, so the series is A, and 000112345678 is cut to its last
    // seven digits, 2345678.
    EXPECT_EQ(r[1].serie, QStringLiteral("A"));
    EXPECT_EQ(r[1].numero, QStringLiteral("2345678"));
    // a referenced voucher without a CFE type: the global indicator and its reason
    r = Referencias(c, QStringLiteral("112"), QString(), QStringLiteral("RC"));
    // Without a type there is no voucher to point at, so the reason is the name of the kind, RC
    // here.
    EXPECT_TRUE(r[0].global);
    EXPECT_EQ(r[0].razon, QStringLiteral("Recibo"));
    c.LETRA = QStringLiteral("E");
    // Letter E turns the remit from 181 into 224, the export delivery note.
    EXPECT_EQ(Referencias(c, QStringLiteral("222"), QString(), QStringLiteral("FC"))[1].tipo, QStringLiteral("224"));

    ClsCtacliWSFE w = Factura();
    w.CODIGO = QStringLiteral("OPG");
    // Each index of the Ret arrays describes one voucher of the payment order, so all five values
    // must be set at the same index.
    w.RetAPLICADO.Fijar(0, QStringLiteral("0001A0000010"));
    w.RetCODAPLICADO.Fijar(0, QStringLiteral("FCA"));
    w.RetLETRAAPLICADO.Fijar(0, QStringLiteral("A"));
    w.RetFISCALAPLICADO.Fijar(0, QStringLiteral("E"));
    w.RetEMISAPLICADO.Fijar(0, w.FecEmision);
    w.RetAPLICADO.Fijar(1, QStringLiteral("0001A0000011"));
    w.RetCODAPLICADO.Fijar(1, QStringLiteral("OPG"));
    w.RetLETRAAPLICADO.Fijar(1, QStringLiteral("A"));
    w.RetFISCALAPLICADO.Fijar(1, QStringLiteral("E"));
    w.RetEMISAPLICADO.Fijar(1, Vb::FechaOle(QDate(2026, 11, 30)));
    // The type and kind are passed empty because every withheld voucher brings its own code,
    // letter and mode: FCA, A and E give 111. The one with code OPG comes out as a global
    // reference with a reason.
    r = Referencias(w, QStringLiteral("182"), QString(), QString());
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].tipo, QStringLiteral("111"));
    EXPECT_TRUE(r[1].global);
    EXPECT_EQ(r[1].razon, QStringLiteral("Orden de Pago"));
    EXPECT_EQ(FechaValorResguardo(w), Vb::FechaOle(QDate(2026, 11, 30)));
    EXPECT_FALSE(ConReferencias(Factura()));
}

TEST_P(TiposCfe, TheFiveTotalsCases)
{
    ClsCtacliWSFE c = Factura();
    c.IVATASA.Fijar(1, QStringLiteral("2"));
    c.SetIVAAlic(1, 10);
    c.IVABaseImp.Fijar(1, 0);
    c.TOTALML = 122.5;   // the largest base takes up the difference
    TotalesCFE t = CalcularTotales(c, QStringLiteral("111"), 1);
    EXPECT_EQ(t.caso, CasoTotales::Domestico);
    EXPECT_EQ(t.moneda, QStringLiteral("UYU"));
    EXPECT_FALSE(t.conCotizacion);
    EXPECT_TRUE(t.basica.hay);
    // The tax stays as it was and the base moves: 100.5 plus 22 of tax makes the total of 122.5.
    EXPECT_DOUBLE_EQ(t.basica.base, 100.5);
    EXPECT_DOUBLE_EQ(t.basica.alicuota, 22);
    EXPECT_FALSE(t.minima.hay);   // a line with base 0 writes nothing
    EXPECT_FALSE(t.suspenso.hay);
    EXPECT_EQ(t.lineas, 1);
    EXPECT_DOUBLE_EQ(t.pagar, 122.5);
    c.MONEDAEXPORTACION = QStringLiteral("USD");
    // A currency other than the peso makes the exchange rate necessary.
    EXPECT_TRUE(CalcularTotales(c, QStringLiteral("101"), 1).conCotizacion);

    c.LETRA = QStringLiteral("Z");
    // The type is still 111; the letter Z alone changes the case and puts the whole total in the
    // export amount.
    t = CalcularTotales(c, QStringLiteral("111"), 1);
    EXPECT_EQ(t.caso, CasoTotales::DomesticoZ);
    EXPECT_EQ(t.moneda, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(t.exportacion, 122.5);

    // The voucher still has letter Z, so the type 181 decides before the letter does.
    EXPECT_EQ(CalcularTotales(c, QStringLiteral("181"), 1).caso, CasoTotales::Remito);
    // The last argument is the sign. It turns the total and the export amount negative, but the
    // amount to pay stays positive.
    t = CalcularTotales(c, QStringLiteral("124"), -1);
    EXPECT_EQ(t.caso, CasoTotales::Exportacion);
    EXPECT_DOUBLE_EQ(t.total, -122.5);
    EXPECT_DOUBLE_EQ(t.exportacion, -122.5);
    EXPECT_DOUBLE_EQ(t.pagar, 122.5);

    ClsCtacliWSFE w = Factura();
    w.AsignarRetencion(QStringLiteral("2183114"), 1000, 30);
    t = CalcularTotales(w, QStringLiteral("282"), 1);
    EXPECT_EQ(t.caso, CasoTotales::Retencion);
    EXPECT_EQ(t.moneda, QStringLiteral("UYU"));
    EXPECT_EQ(t.lineas, 1);
    EXPECT_DOUBLE_EQ(t.totalRetenido, 30);
    // The result is the position of a withholding that has an amount but no base, or -1 if there
    // is none. The first has base 1000; the one added next has 0 with an amount of 5.
    EXPECT_EQ(RetencionSinBase(w), -1);
    w.AsignarRetencion(QStringLiteral("2183115"), 0, 5);
    EXPECT_GE(RetencionSinBase(w), 0);
}

TEST_P(TiposCfe, SecurityHeaderWithAndWithoutUser)
{
    auto& p = Types::ParametrosEmpresa;
    const QString h = CabeceraSeguridad();
    const QStringList l = h.split(QStringLiteral("\r\n"));
    // Eight pieces also mean that the header does not end in a line break, which would add an
    // empty ninth.
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(l[0], QStringLiteral("   <soapenv:Header>"));
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("       <wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
                                               "oasis-200401-wss-wssecurity-secext-1.0.xsd\" xmlns:wsu=")));
    EXPECT_EQ(l[3], QStringLiteral("               <wsse:Username>T01@usuario</wsse:Username>"));
    EXPECT_EQ(l[4], QStringLiteral("               <wsse:Password></wsse:Password>"));
    EXPECT_EQ(l[7], QStringLiteral("   </soapenv:Header>"));
    // The user is still set at this point, so an empty password does not shorten the header. Only
    // a user that is blank after trimming, as set next, reduces it to the empty element.
    p.WSClaveSecreta.clear();
    EXPECT_EQ(CabeceraSeguridad().split(QStringLiteral("\r\n")).size(), 8);
    p.WSUsuario = QStringLiteral("  ");
    EXPECT_EQ(CabeceraSeguridad(), QStringLiteral("   <soapenv:Header/>"));
}

TEST_P(TiposCfe, EmptyingAnElement)
{
    // Each row is an element name, a text and the expected result. The text around is trimmed even
    // when nothing is emptied, and only the first match is emptied. The text stays as it is when
    // the opening tag has attributes, the closing tag comes first, the prefixes differ or the name
    // is only the end of a longer one.
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"Certificado", "  <a><Certificado>MIIB</Certificado><b/></a> ", "<a><Certificado></Certificado><b/></a>"},
        {"Certificado", "<a><Certificado x=\"1\">MIIB</Certificado></a>", "<a><Certificado x=\"1\">MIIB</Certificado></a>"},
        {"Certificado", "<a><Certificado>1</Certificado><Certificado>2</Certificado></a>",
         "<a><Certificado></Certificado><Certificado>2</Certificado></a>"},
        {"", " <a/> ", "<a/>"},
        {"Certificado", "<a></Certificado><Certificado>x</a>", "<a></Certificado><Certificado>x</a>"},
        // under the prefix the peer chose, the same on both tags
        {"ImagenQr", "<a:Resp><a:ImagenQr>Qk0e</a:ImagenQr></a:Resp>", "<a:Resp><a:ImagenQr></a:ImagenQr></a:Resp>"},
        {"ImagenQr", "<b:ImagenQr>Qk0e</c:ImagenQr>", "<b:ImagenQr>Qk0e</c:ImagenQr>"},
        {"ImagenQr", "<xImagenQr>Qk0e</xImagenQr>", "<xImagenQr>Qk0e</xImagenQr>"}};
    for (const auto& [n, t, r] : casos) EXPECT_EQ(VaciarElementoXML(QLatin1String(n), QString::fromUtf8(t)), QString::fromUtf8(r)) << t;
}

// The fixture takes an engine as its parameter, so these tests run only through an instantiation;
// one engine is listed here.
INSTANTIATE_TEST_SUITE_P(Motores, TiposCfe, ::testing::Values(Motor::Sqlite), PruebaCfe::NombreMotor);
