// What an acceptance of UCFE or GFE must hold to count, through the real
// client against the fake service, in every shape the providers write:
// the CAE, the number, the series and the due date in the DGI's forms (the
// due date not before the voucher), and one value for each leaf that
// decides the answer. Anything else leaves the row "E" with error 91, the
// dumps and a box, and the voucher without CAE or number. The queries and
// the reprocess check read their deciding leaves the same way.
#include "BaseCfe.h"
#include "TablaSenuelos.h"

#include "einvoice/AFIPWS.h"
#include "FormasCfe.h"

#include "einvoice/py_uy/DGIWS.h"

#include <QFile>

using namespace DGIWS;
using namespace FormasCfe;
using PruebaCfe::Motor;
using PruebaCfe::Xml;

namespace {

// What a case changes in the recorded answer before it takes its shape.
using Cambio = std::function<QString(const QString&)>;

const Cambio kNada = [](const QString& t) { return t; };

QString Hoja(const QString& hoja, const QString& valor)
{
    return QStringLiteral("<\\1") + hoja + QLatin1Char('>') + valor + QStringLiteral("</\\1") + hoja + QLatin1Char('>');
}

QRegularExpression Patron(const QString& hoja)
{
    return QRegularExpression(QStringLiteral("<((?:\\w+:)?)") + hoja + QStringLiteral(">[^<]*</\\1") + hoja + QLatin1Char('>'));
}

// The leaf holding another value.
Cambio Con(const QString& hoja, const QString& valor)
{
    return [=](const QString& t) { return QString(t).replace(Patron(hoja), Hoja(hoja, valor)); };
}

// The leaf written twice: a value, then another.
Cambio Dos(const QString& hoja, const QString& valor, const QString& otro)
{
    return [=](const QString& t) { return QString(t).replace(Patron(hoja), Hoja(hoja, valor) + Hoja(hoja, otro)); };
}

// One change, then another.
Cambio Y(const Cambio& a, const Cambio& b)
{
    return [=](const QString& t) { return b(a(t)); };
}

QString UcfeAceptada() { return PruebaCfe::AceptacionUCFE(QStringLiteral("0"), QStringLiteral("00")); }

// A GFE shape whose return structure and CFE are changed first.
FormaGfe Cambiada(const FormaGfe& f, const Cambio& retorno, const Cambio& cfe)
{
    FormaGfe g = f;
    g.retorno = [f, retorno](const QString& t) { return f.retorno(retorno(t)); };
    g.cfe = [f, cfe](const QString& t) { return f.cfe(cfe(t)); };
    return g;
}

// The outcome a case expects: refused naming the leaf (hoja), or accepted
// with this number, CAE and due date.
struct Caso {
    const char* que;
    Cambio cambio;
    const char* hoja;
    const char* numero = nullptr;
    const char* cae = nullptr;
    QDate vencimiento = {};
    Cambio cfe = kNada;   // GFE: the CFE inside the return structure
};

const QString k5000 = QString(5000, QLatin1Char('x'));

} // namespace

class AceptacionCfe : public PruebaCfe::ConImagenes {
protected:
    // Issues the voucher against the answer and checks what the case says.
    void Emitir(const QString& operacion, const QString& respuesta, const Caso& k)
    {
        ASSERT_TRUE(Apartar());
        servidor->Olvidar();
        servidor->Fijar(operacion, Xml(respuesta));
        ui().cajas.clear();
        ClsCtacliWSFE r = Voucher();
        const bool aceptado = SolicitarCFE(r);
        const qint32 id = base.Valor(QStringLiteral("SELECT MAX(ID) FROM UCFEWS")).toInt();
        const QString volcado = Carpeta() + QStringLiteral("WSFEResp") + QString::number(id) + QStringLiteral(".xml");
        const QString resultado = Fila(QStringLiteral("RESULTADO"), id).toString();
        if (!k.hoja) {
            EXPECT_TRUE(aceptado);
            EXPECT_EQ(resultado, QStringLiteral("A"));
            EXPECT_EQ(r.NROREAL, QLatin1String(k.numero));
            EXPECT_EQ(r.Cai, QLatin1String(k.cae));
            EXPECT_EQ(Fila(QStringLiteral("CAE"), id).toString(), QLatin1String(k.cae));
            EXPECT_EQ(Vb::DesdeOle(r.VTOCAI), k.vencimiento);
            EXPECT_TRUE(ui().cajas.empty()) << ui().cajas.front().texto.toStdString();
            return;
        }
        EXPECT_FALSE(aceptado);
        EXPECT_EQ(resultado, QStringLiteral("E"));
        EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR"), id).toInt(), 91);
        const QString descripcion = Fila(QStringLiteral("DESCRIPCIONERROR"), id).toString();
        EXPECT_TRUE(descripcion.contains(QString::fromUtf8(k.hoja))) << descripcion.toStdString();
        EXPECT_TRUE(Fila(QStringLiteral("CAE"), id).toString().trimmed().isEmpty());
        EXPECT_TRUE(Fila(QStringLiteral("ESTADO"), id).toString().trimmed().isEmpty());
        // the voucher keeps nothing of the answer
        EXPECT_TRUE(r.NROREAL.isEmpty()) << r.NROREAL.toStdString();
        EXPECT_TRUE(r.Cai.isEmpty()) << r.Cai.left(40).toStdString();
        EXPECT_EQ(r.VTOCAI, 0);
        EXPECT_TRUE(r.EstadoFisco.isEmpty());
        EXPECT_TRUE(QFile::exists(volcado));
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Solicitar CFE"));
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
        EXPECT_TRUE(ui().cajas[0].texto.contains(QString::fromUtf8(k.hoja)));
        QFile::remove(volcado);
    }
    // The same against GFE's acceptance of the e-Factura in a shape, changed
    // as the case says, naming the request the voucher is about to make.
    void EmitirGfe(const FormaGfe& f, const Caso& k)
    {
        Emitir(QStringLiteral("GRABAR"),
               Gfe(Cambiada(f, k.cambio, k.cfe), QStringLiteral("GRABAR"), QStringLiteral("1"), QString(),
                   PruebaCfe::DatosFactura(QStringLiteral("90260000002")), QString(), QString(), ProximoCodigo()),
               k);
    }
};

TEST_P(AceptacionCfe, UcfeAcceptsOnlyTheDgisFormsAndOneValuePerDecidingLeaf)
{
    const QDate fin(2027, 12, 31);
    const std::vector<Caso> casos = {
        {"recorded", kNada, nullptr, "0001A0000123", "90260000001", fin},
        // the forms of the DGI
        {"IdCae a word", Con(QStringLiteral("IdCae"), QStringLiteral("Aprobado")), "IdCae"},
        {"IdCae -1", Con(QStringLiteral("IdCae"), QStringLiteral("-1")), "IdCae"},
        {"IdCae NaN", Con(QStringLiteral("IdCae"), QStringLiteral("NaN")), "IdCae"},
        {"IdCae 5,000 x", Con(QStringLiteral("IdCae"), k5000), "IdCae"},
        {"IdCae of 12 digits", Con(QStringLiteral("IdCae"), QStringLiteral("902600000011")), "IdCae"},
        {"IdCae 0", Con(QStringLiteral("IdCae"), QStringLiteral("00000000000")), "IdCae"},
        {"NumeroCfe a word", Con(QStringLiteral("NumeroCfe"), QStringLiteral("APROBADO")), "NumeroCfe"},
        {"NumeroCfe 0", Con(QStringLiteral("NumeroCfe"), QStringLiteral("0")), "NumeroCfe"},
        {"NumeroCfe negative", Con(QStringLiteral("NumeroCfe"), QStringLiteral("-123")), "NumeroCfe"},
        {"NumeroCfe of 8 digits", Con(QStringLiteral("NumeroCfe"), QStringLiteral("12345678")), "NumeroCfe"},
        {"NumeroCfe with a decimal", Con(QStringLiteral("NumeroCfe"), QStringLiteral("123.5")), "NumeroCfe"},
        {"Serie a digit", Con(QStringLiteral("Serie"), QStringLiteral("1")), "Serie"},
        {"Serie lower case", Con(QStringLiteral("Serie"), QStringLiteral("a")), "Serie"},
        {"Serie of 3 letters", Con(QStringLiteral("Serie"), QStringLiteral("ABC")), "Serie"},
        {"no Serie", Con(QStringLiteral("Serie"), QString()), "Serie"},
        {"VencimientoCae of zeros", Con(QStringLiteral("VencimientoCae"), QStringLiteral("00000000")), "VencimientoCae"},
        {"VencimientoCae 30 February", Con(QStringLiteral("VencimientoCae"), QStringLiteral("2027-02-30")), "VencimientoCae"},
        {"VencimientoCae a word", Con(QStringLiteral("VencimientoCae"), QStringLiteral("pronto")), "VencimientoCae"},
        {"VencimientoCae before the voucher", Con(QStringLiteral("VencimientoCae"), QStringLiteral("2026-12-13")), "VencimientoCae"},
        // one value per deciding leaf
        {"CodRta 00, then Rechazado", Dos(QStringLiteral("CodRta"), QStringLiteral("00"), QStringLiteral("Rechazado")), "CodRta"},
        {"CodRta 00, then 05", Dos(QStringLiteral("CodRta"), QStringLiteral("00"), QStringLiteral("05")),
         "CodRta con más de un valor (\"00\" y \"05\")"},
        {"ErrorCode 0, then 1", Dos(QStringLiteral("ErrorCode"), QStringLiteral("0"), QStringLiteral("1")), "ErrorCode"},
        {"two IdCae", Dos(QStringLiteral("IdCae"), QStringLiteral("90260000001"), QStringLiteral("90260000009")), "IdCae"},
        {"two NumeroCfe", Dos(QStringLiteral("NumeroCfe"), QStringLiteral("123"), QStringLiteral("124")), "NumeroCfe"},
        {"two Serie", Dos(QStringLiteral("Serie"), QStringLiteral("A"), QStringLiteral("B")), "Serie"},
        {"two VencimientoCae", Dos(QStringLiteral("VencimientoCae"), QStringLiteral("2027-12-31"), QStringLiteral("2028-12-31")),
         "VencimientoCae"},
        {"a second Resp rejecting",
         [](const QString& t) {
             return QString(t).replace(QStringLiteral("</a:Resp>"), QStringLiteral("</a:Resp>\n<a:Resp><CodRta>05</CodRta></a:Resp>"));
         },
         "CodRta"},
        // what the forms allow
        {"NumeroCfe zero-filled", Con(QStringLiteral("NumeroCfe"), QStringLiteral("0000123")), nullptr, "0001A0000123", "90260000001",
         fin},
        {"VencimientoCae as eight digits", Con(QStringLiteral("VencimientoCae"), QStringLiteral("20271231")), nullptr, "0001A0000123",
         "90260000001", fin},
        {"VencimientoCae the voucher's day", Con(QStringLiteral("VencimientoCae"), QStringLiteral("2026-12-14")), nullptr,
         "0001A0000123", "90260000001", QDate(2026, 12, 14)},
        {"CodRta twice the same", Dos(QStringLiteral("CodRta"), QStringLiteral("00"), QStringLiteral(" 00 ")), nullptr, "0001A0000123",
         "90260000001", fin},
        {"series of two letters", Con(QStringLiteral("Serie"), QStringLiteral("AB")), nullptr, "0001AB000123", "90260000001", fin},
    };
    for (const auto& [forma, f] : FormasUcfe())
        for (const Caso& k : casos) {
            SCOPED_TRACE(std::string(forma) + ": " + k.que);
            Emitir(QStringLiteral("Invoke"), f(k.cambio(UcfeAceptada())), k);
        }
}

TEST_P(AceptacionCfe, GfeAcceptsOnlyTheDgisFormsAndOneValuePerDecidingLeaf)
{
    Types::ParametrosEmpresa.WSProveedor = QStringLiteral("GFE");
    const QDate fin(2027, 12, 31);
    const char* cae = "90260000002";
    const Cambio otroCfe = [](const QString& t) { return t + Con(QStringLiteral("CAE_ID"), QStringLiteral("90260000099"))(t); };
    const std::vector<Caso> casos = {
        {"recorded", kNada, nullptr, "0001A0000123", cae, fin},
        // the forms of the DGI
        {"CAE_ID a phrase", kNada, "CAE_ID", nullptr, nullptr, {}, Con(QStringLiteral("CAE_ID"), QStringLiteral("Aprobado con observación"))},
        {"CAE_ID -1", kNada, "CAE_ID", nullptr, nullptr, {}, Con(QStringLiteral("CAE_ID"), QStringLiteral("-1"))},
        {"CAE_ID 5,000 x", kNada, "CAE_ID", nullptr, nullptr, {}, Con(QStringLiteral("CAE_ID"), k5000)},
        {"CAE_ID of 12 digits", kNada, "CAE_ID", nullptr, nullptr, {}, Con(QStringLiteral("CAE_ID"), QStringLiteral("902600000021"))},
        {"Nro a date", kNada, "Nro", nullptr, nullptr, {}, Con(QStringLiteral("Nro"), QStringLiteral("2025-02-30"))},
        {"Nro a word", kNada, "Nro", nullptr, nullptr, {}, Con(QStringLiteral("Nro"), QStringLiteral("APROBADO"))},
        {"Nro 0", kNada, "Nro", nullptr, nullptr, {}, Con(QStringLiteral("Nro"), QStringLiteral("0"))},
        {"Serie a digit and a letter", kNada, "Serie", nullptr, nullptr, {}, Con(QStringLiteral("Serie"), QStringLiteral("1A"))},
        {"FecVenc 30 February", kNada, "FecVenc", nullptr, nullptr, {}, Con(QStringLiteral("FecVenc"), QStringLiteral("2027-02-30"))},
        {"FecVenc of zeros", kNada, "FecVenc", nullptr, nullptr, {}, Con(QStringLiteral("FecVenc"), QStringLiteral("0000-00-00"))},
        {"FecVenc before the voucher", kNada, "FecVenc", nullptr, nullptr, {}, Con(QStringLiteral("FecVenc"), QStringLiteral("1900-01-01"))},
        // one value per deciding leaf
        {"Resultado 1, then 2", Dos(QStringLiteral("Resultado"), QStringLiteral("1"), QStringLiteral("2")), "Resultado"},
        {"two CAE_ID", kNada, "CAE_ID", nullptr, nullptr, {},
         Dos(QStringLiteral("CAE_ID"), QStringLiteral("90260000002"), QStringLiteral("90260000003"))},
        {"two Nro", kNada, "Nro", nullptr, nullptr, {}, Dos(QStringLiteral("Nro"), QStringLiteral("123"), QStringLiteral("124"))},
        {"two Serie", kNada, "Serie", nullptr, nullptr, {}, Dos(QStringLiteral("Serie"), QStringLiteral("A"), QStringLiteral("B"))},
        {"two FecVenc", kNada, "FecVenc", nullptr, nullptr, {},
         Dos(QStringLiteral("FecVenc"), QStringLiteral("2027-12-31"), QStringLiteral("2028-12-31"))},
        {"a second CFE under another CAE", kNada, "CAE_ID", nullptr, nullptr, {}, otroCfe},
        // what the forms allow
        {"Nro zero-filled", kNada, nullptr, "0001A0000123", cae, fin, Con(QStringLiteral("Nro"), QStringLiteral("0000123"))},
        {"Resultado twice the same", Dos(QStringLiteral("Resultado"), QStringLiteral("1"), QStringLiteral("1")), nullptr,
         "0001A0000123", cae, fin},
    };
    for (const FormaGfe& f : FormasGfe()) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(std::string(f.que) + ": " + k.que);
            EmitirGfe(f, k);
        }
        // a result that is not a number counts 0: a rejection, not result 1
        SCOPED_TRACE(f.que);
        ASSERT_TRUE(Apartar());
        // (about the request sent: an answer about another decides nothing)
        servidor->Fijar(QStringLiteral("GRABAR"), Xml(Gfe(f, QStringLiteral("GRABAR"), QStringLiteral("1 con observaciones"), QString(),
                                                          PruebaCfe::DatosFactura(QStringLiteral("90260000002")), QString(),
                                                          QString(), ProximoCodigo())));
        ui().cajas.clear();
        ClsCtacliWSFE r = Voucher();
        EXPECT_FALSE(SolicitarCFE(r));
        EXPECT_TRUE(r.Cai.isEmpty());
        const qint32 id = base.Valor(QStringLiteral("SELECT MAX(ID) FROM UCFEWS")).toInt();
        EXPECT_EQ(Fila(QStringLiteral("CODIGORESPUESTA"), id).toString(), QStringLiteral("00"));
        EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Código de error = 0\r\n")));
    }
}

// The queries and the reprocess check: an answer that gives a deciding leaf
// two values, or a code that is no number, is read as no answer (the error
// box), never as its first value or as 0.
TEST_P(AceptacionCfe, QueriesAndTheReprocessCheckTakeNoAmbiguousLeaf)
{
    const QString cfe = PruebaCfe::CfeGFE(PruebaCfe::DatosFactura(QStringLiteral("90260000002")));
    auto fijar = [&](const QString& respuesta) {
        for (const char* operacion : {"Invoke", "CONSULTARCFE"}) servidor->Fijar(QLatin1String(operacion), Xml(respuesta));
    };
    auto reproceso = [&] {
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        r.XMLEnviado = QStringLiteral("<web:CfeXmlOTexto><![CDATA[") + cfe + QStringLiteral("]]></web:CfeXmlOTexto>");
        QString devuelta;
        qint16 estado = 0;
        return ConsultarCFEReproceso(7, r, devuelta, estado) != -1;
    };
    auto consultaDGI = [&] {
        qint16 estado = 0;
        QString texto;
        return ConsultarCFEDGI(7, QStringLiteral("111"), estado, texto);
    };
    auto consulta = [&] {
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        return ConsultarCFE(7, r);
    };
    const Valores factura = PruebaCfe::DatosFactura(QStringLiteral("90260000002"));
    const QString siete = QStringLiteral("<ESTADO>7</ESTADO>");
    struct {
        const char* que;
        bool ucfe;
        Cambio cambio;   // of UCFE's accepted answer, or of GFE's return structure
        std::function<bool()> llamada;
        const char* hoja;
        QString estado = {};   // GFE: the state element(s)
        QString resultado = QStringLiteral("1");
        Cambio cfe = kNada;
    } casos[] = {
        {"UCFE reprocess, CodRta 00 then 05", true, Dos(QStringLiteral("CodRta"), QStringLiteral("00"), QStringLiteral("05")), reproceso,
         "CodRta con más de un valor (\"00\" y \"05\")"},
        {"UCFE query, ErrorCode beyond 32 bits", true, Con(QStringLiteral("ErrorCode"), QStringLiteral("99999999999")), consultaDGI,
         "ErrorCode \"99999999999\", que no es un código numérico"},
        {"UCFE query, CodRta 11 then 01", true, Dos(QStringLiteral("CodRta"), QStringLiteral("11"), QStringLiteral("01")), consultaDGI,
         "CodRta"},
        {"UCFE query, ErrorCode 0 then 7", true, Dos(QStringLiteral("ErrorCode"), QStringLiteral("0"), QStringLiteral("7")), consulta,
         "ErrorCode"},
        {"UCFE query, CodRta a word", true, Con(QStringLiteral("CodRta"), QStringLiteral("Rechazado")), consultaDGI, "CodRta"},
        {"UCFE reprocess, empty CodRta", true, Con(QStringLiteral("CodRta"), QString()), reproceso, "CodRta"},
        // the state of another CFE is none of the one asked
        {"UCFE query, another Uuid", true, Con(QStringLiteral("Uuid"), QStringLiteral("T01-999")), consultaDGI,
         "Uuid \"T01-999\" y se envió \"T01-7\""},
        {"UCFE status query, another TipoCfe", true, Con(QStringLiteral("TipoCfe"), QStringLiteral("101")), consulta,
         "TipoCfe \"101\" y se envió"},
        {"UCFE reprocess, another Uuid", true, Con(QStringLiteral("Uuid"), QStringLiteral("T01-999")), reproceso, "Uuid \"T01-999\""},
        {"GFE reprocess, another DocCodERP", false, Con(QStringLiteral("DocCodERP"), QStringLiteral("T01-999")), reproceso,
         "DocCodERP \"T01-999\" y se envió \"T01-7\"", siete},
        {"GFE query, another RUCEmisor", false, kNada, consultaDGI, "RUCEmisor \"214444440018\"", siete, QStringLiteral("1"),
         Con(QStringLiteral("RUCEmisor"), QStringLiteral("214444440018"))},
        {"GFE reprocess, ESTADO 7 then 8", false, kNada, reproceso, "ESTADO con más de un valor (\"7\" y \"8\")",
         siete + QStringLiteral("<ESTADO>8</ESTADO>")},
        {"GFE reprocess, ESTADO a word", false, kNada, reproceso, "ESTADO \"siete\", que no es un código numérico",
         QStringLiteral("<ESTADO>siete</ESTADO>")},
        {"GFE query, ESTADO 7 then 8", false, kNada, consultaDGI, "ESTADO con más de un valor (\"7\" y \"8\")",
         siete + QStringLiteral("<ESTADO>8</ESTADO>")},
        {"GFE query, Resultado 1 then 4", false, Dos(QStringLiteral("Resultado"), QStringLiteral("1"), QStringLiteral("4")), consultaDGI,
         "Resultado", siete},
        {"GFE reprocess, Resultado 1 and a word", false, kNada, reproceso, "Resultado", siete, QStringLiteral("1 con observaciones")},
        {"GFE reprocess, two CFE emission dates", false, kNada, reproceso, "FchEmis", siete, QStringLiteral("1"),
         Dos(QStringLiteral("FchEmis"), QStringLiteral("2026-12-14"), QStringLiteral("2026-12-13"))},
    };
    ASSERT_EQ(FormasUcfe().size(), FormasGfe().size());
    for (int i = 0; i < int(FormasUcfe().size()); ++i)
        for (const auto& k : casos) {
            SCOPED_TRACE(std::string(k.ucfe ? FormasUcfe()[i].first : FormasGfe()[i].que) + ": " + k.que);
            Types::ParametrosEmpresa.WSProveedor = k.ucfe ? QStringLiteral("Uruware") : QStringLiteral("GFE");
            ui().cajas.clear();
            fijar(k.ucfe ? FormasUcfe()[i].second(k.cambio(UcfeAceptada()))
                         : Gfe(Cambiada(FormasGfe()[i], k.cambio, k.cfe), QStringLiteral("CONSULTARCFE"), k.resultado, k.estado, factura));
            EXPECT_FALSE(k.llamada());
            EXPECT_EQ(ui().cajas.size(), 1u);
            if (ui().cajas.empty()) continue;
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91"))) << ui().cajas[0].texto.toStdString();
            EXPECT_TRUE(ui().cajas[0].texto.contains(QString::fromUtf8(k.hoja))) << ui().cajas[0].texto.toStdString();
        }
}

// An acceptance that names another voucher than the one sent (its type,
// document code, company, terminal, issuer, receiver or date) is no
// acceptance: error 91 naming the leaf, the value sent and the one
// received. A leaf the answer leaves out keeps the reading.
TEST_P(AceptacionCfe, AnAcceptanceCountsOnlyForTheVoucherItNames)
{
    const QDate fin(2027, 12, 31);
    // the Uuid of the row the voucher is about to get
    const Cambio nuestro = [this](const QString& t) { return Con(QStringLiteral("Uuid"), ProximoCodigo())(t); };
    const std::vector<Caso> ucfe = {
        {"the request's Uuid and type", Y(nuestro, Con(QStringLiteral("TipoCfe"), QStringLiteral("111"))), nullptr, "0001A0000123",
         "90260000001", fin},
        {"TipoCfe zero-filled", Y(nuestro, Con(QStringLiteral("TipoCfe"), QStringLiteral("0111"))), nullptr, "0001A0000123",
         "90260000001", fin},
        {"no Uuid, no TipoCfe", Y(Con(QStringLiteral("TipoCfe"), QString()), Con(QStringLiteral("Uuid"), QString())), nullptr,
         "0001A0000123", "90260000001", fin},
        {"TipoCfe 101 for a 111 sent", Con(QStringLiteral("TipoCfe"), QStringLiteral("101")),
         "TipoCfe \"101\" y se envió \"111\""},
        {"another Uuid", Con(QStringLiteral("Uuid"), QStringLiteral("T01-999999")), "Uuid \"T01-999999\" y se envió \"T01-"},
        {"another CodTerminal", Con(QStringLiteral("CodTerminal"), QStringLiteral("T02")), "CodTerminal \"T02\" y se envió \"T01\""},
        {"another CodComercio", Con(QStringLiteral("CodComercio"), QStringLiteral("C02")), "CodComercio \"C02\" y se envió \"C01\""},
        {"every identity field changed",
         Y(Y(Con(QStringLiteral("TipoCfe"), QStringLiteral("101")), Con(QStringLiteral("Uuid"), QStringLiteral("T02-5"))),
           Con(QStringLiteral("CodTerminal"), QStringLiteral("T02"))),
         "TipoCfe \"101\" y se envió \"111\""},
        {"two TipoCfe", Dos(QStringLiteral("TipoCfe"), QStringLiteral("111"), QStringLiteral("101")),
         "TipoCfe con más de un valor (\"111\" y \"101\")"},
        // a UUID compares without case
        {"the Uuid in lower case", [this](const QString& t) { return Con(QStringLiteral("Uuid"), ProximoCodigo().toLower())(t); },
         nullptr, "0001A0000123", "90260000001", fin},
        {"TipoCfe twice, one value", Dos(QStringLiteral("TipoCfe"), QStringLiteral("111"), QStringLiteral("0111")), nullptr,
         "0001A0000123", "90260000001", fin},
    };
    for (const auto& [forma, f] : FormasUcfe())
        for (const Caso& k : ucfe) {
            SCOPED_TRACE(std::string(forma) + ": " + k.que);
            Emitir(QStringLiteral("Invoke"), f(k.cambio(UcfeAceptada())), k);
        }

    Types::ParametrosEmpresa.WSProveedor = QStringLiteral("GFE");
    const char* cae = "90260000002";
    const std::vector<Caso> gfe = {
        {"recorded, naming the request", kNada, nullptr, "0001A0000123", cae, fin},
        {"FchEmis as eight digits", kNada, nullptr, "0001A0000123", cae, fin, Con(QStringLiteral("FchEmis"), QStringLiteral("20261214"))},
        // a date with its time zone is that day
        {"FchEmis with a zone", kNada, nullptr, "0001A0000123", cae, fin, Con(QStringLiteral("FchEmis"), QStringLiteral("2026-12-14-03:00"))},
        {"FchEmis in UTC", kNada, nullptr, "0001A0000123", cae, fin, Con(QStringLiteral("FchEmis"), QStringLiteral("2026-12-14Z"))},
        {"another FchEmis with a zone", kNada, "FchEmis \"2026-12-13-03:00\" y se envió \"2026-12-14\"", nullptr, nullptr, {},
         Con(QStringLiteral("FchEmis"), QStringLiteral("2026-12-13-03:00"))},
        // the receiver's document compares as a document; empty is left out
        {"DocRecep with a zero and dashes", kNada, nullptr, "0001A0000123", cae, fin,
         Con(QStringLiteral("DocRecep"), QStringLiteral("0-21999983-0019"))},
        {"an empty DocRecep", kNada, nullptr, "0001A0000123", cae, fin, Con(QStringLiteral("DocRecep"), QStringLiteral(" "))},
        {"no DocCodERP", Con(QStringLiteral("DocCodERP"), QString()), nullptr, "0001A0000123", cae, fin},
        {"another DocCodERP", Con(QStringLiteral("DocCodERP"), QStringLiteral("T01-999999")),
         "DocCodERP \"T01-999999\" y se envió \"T01-"},
        {"TipoCFE 112 for a 111 sent", kNada, "TipoCFE \"112\" y se envió \"111\"", nullptr, nullptr, {},
         Con(QStringLiteral("TipoCFE"), QStringLiteral("112"))},
        {"another RUCEmisor", kNada, "RUCEmisor \"214444440018\" y se envió \"211234560019\"", nullptr, nullptr, {},
         Con(QStringLiteral("RUCEmisor"), QStringLiteral("214444440018"))},
        {"another DocRecep", kNada, "DocRecep \"217777770014\" y se envió \"219999830019\"", nullptr, nullptr, {},
         Con(QStringLiteral("DocRecep"), QStringLiteral("217777770014"))},
        {"another FchEmis", kNada, "FchEmis \"2026-12-13\" y se envió \"2026-12-14\"", nullptr, nullptr, {},
         Con(QStringLiteral("FchEmis"), QStringLiteral("2026-12-13"))},
        {"every identity field changed", Con(QStringLiteral("DocCodERP"), QStringLiteral("T02-5")), "DocCodERP \"T02-5\"", nullptr,
         nullptr, {},
         Y(Y(Con(QStringLiteral("TipoCFE"), QStringLiteral("112")), Con(QStringLiteral("RUCEmisor"), QStringLiteral("214444440018"))),
           Y(Con(QStringLiteral("DocRecep"), QStringLiteral("217777770014")), Con(QStringLiteral("FchEmis"), QStringLiteral("2026-12-01"))))},
    };
    for (const FormaGfe& f : FormasGfe())
        for (const Caso& k : gfe) {
            SCOPED_TRACE(std::string(f.que) + ": " + k.que);
            EmitirGfe(f, k);
        }
}

// Series and number share the voucher number's 8 characters: a number the
// provider gives that does not fit is refused whole (error 91 naming the
// series and number given, the row keeping the whole answer), never cut
// into another voucher's number.
TEST_P(AceptacionCfe, AProviderNumberThatDoesNotFitIsRefusedNeverCut)
{
    const QDate fin(2027, 12, 31);
    auto numero = [](const char* hojaSerie, const char* serie, const char* hojaNumero, const char* valor) {
        return Y(Con(QLatin1String(hojaSerie), QLatin1String(serie)), Con(QLatin1String(hojaNumero), QLatin1String(valor)));
    };
    struct {
        bool ucfe;
        Caso k;
    } casos[] = {
        {true, {"AB 1234567", numero("Serie", "AB", "NumeroCfe", "1234567"), "la serie AB y el número 1234567"}},
        {true, {"AB 2234567", numero("Serie", "AB", "NumeroCfe", "2234567"), "la serie AB y el número 2234567"}},
        {true, {"A 1234567", numero("Serie", "A", "NumeroCfe", "1234567"), nullptr, "0001A1234567", "90260000001", fin}},
        {true, {"AB 0234567", numero("Serie", "AB", "NumeroCfe", "0234567"), nullptr, "0001AB234567", "90260000001", fin}},
        {false, {"AB 1234567", kNada, "la serie AB y el número 1234567", nullptr, nullptr, {}, numero("Serie", "AB", "Nro", "1234567")}},
        {false, {"AB 2234567", kNada, "la serie AB y el número 2234567", nullptr, nullptr, {}, numero("Serie", "AB", "Nro", "2234567")}},
        {false, {"AB 123456", kNada, nullptr, "0001AB123456", "90260000002", fin, numero("Serie", "AB", "Nro", "123456")}},
    };
    for (const auto& [ucfe, k] : casos) {
        SCOPED_TRACE(std::string(ucfe ? "UCFE " : "GFE ") + k.que);
        Types::ParametrosEmpresa.WSProveedor = ucfe ? QStringLiteral("Uruware") : QStringLiteral("GFE");
        if (ucfe) Emitir(QStringLiteral("Invoke"), k.cambio(UcfeAceptada()), k);
        else EmitirGfe(FormasGfe().front(), k);
        if (!k.hoja) continue;
        // the row keeps the answer as it came, the number whole
        const qint32 id = base.Valor(QStringLiteral("SELECT MAX(ID) FROM UCFEWS")).toInt();
        const QString devuelto = Fila(QStringLiteral("XMLDEVUELTO1"), id).toString();
        EXPECT_TRUE(devuelto.contains(QString::fromUtf8(k.hoja).right(7))) << devuelto.toStdString();
        EXPECT_TRUE(Fila(QStringLiteral("COMPROBANTE"), id).toString().trimmed().isEmpty());
    }
}

// The decoy rows of the issuing: each provider's acceptance reads the same
// beside copies of its codes, messages, CAE, number, series, due date and
// security code with other values. GFE's return structure comes decoded, as
// the client reads it once the transport has decoded it.
const TablaSenuelos::Filas kFilasAceptacion{&Identidad::Op::UCFEEnviar, &Identidad::Op::GFEEnviar};

TEST_P(AceptacionCfe, DecoysBesideTheAnswerChangeNothing)
{
    auto leer = [&](const QString& operacion) {
        return [this, operacion](const QString& respuesta) {
            EXPECT_TRUE(Apartar());
            servidor->Olvidar();
            servidor->Fijar(operacion, Xml(respuesta));
            ClsCtacliWSFE r = Voucher();
            const bool aceptado = SolicitarCFE(r);
            const qint32 id = base.Valor(QStringLiteral("SELECT MAX(ID) FROM UCFEWS")).toInt();
            QStringList t{aceptado ? QStringLiteral("true") : QStringLiteral("false"), r.NROREAL, r.Cai,
                          QString::number(r.VTOCAI), r.CODIGOSEGURIDAD, r.EstadoFisco};
            for (const char* c : {"RESULTADO", "CODIGORESPUESTA", "MENSAJERESPUESTA", "CODIGOERROR", "DESCRIPCIONERROR", "CAE",
                                  "ESTADO", "CODIGOSEGURIDAD"})
                t << Fila(QString::fromLatin1(c), id).toString();
            for (const auto& c : ui().cajas) t << c.titulo + QLatin1Char(':') + c.texto;
            ui().cajas.clear();
            return t.join(QLatin1Char('|'));
        };
    };
    Senuelos::Pedido ucfe;
    ucfe.respuesta = UcfeAceptada();
    ucfe.hojas = {QStringLiteral("ErrorCode"), QStringLiteral("CodRta"), QStringLiteral("MensajeRta"), QStringLiteral("IdCae"),
                  QStringLiteral("Serie"), QStringLiteral("NumeroCfe"), QStringLiteral("VencimientoCae"),
                  QStringLiteral("CodigoSeguridad"), QStringLiteral("TipoCfe"), QStringLiteral("CodComercio"),
                  QStringLiteral("CodTerminal")};
    ucfe.nodo = QStringLiteral("Resp");
    TablaSenuelos::Comprobar(ucfe, leer(QStringLiteral("Invoke")));
    EXPECT_TRUE(leer(QStringLiteral("Invoke"))(ucfe.respuesta).startsWith(QStringLiteral("true|0001A0000123|90260000001|")));

    Types::ParametrosEmpresa.WSProveedor = QStringLiteral("GFE");
    const QString codigo = ProximoCodigo();
    Senuelos::Pedido gfe;
    gfe.respuesta = AFIPWS::ReemplazarEntidadesXML(
        false, Gfe(FormasGfe().front(), QStringLiteral("GRABAR"), QStringLiteral("1"), QString(),
                   PruebaCfe::DatosFactura(QStringLiteral("90260000002")), QString(), QString(), codigo));
    gfe.hojas = {QStringLiteral("Resultado"), QStringLiteral("Descripcion"), QStringLiteral("hashcfe"), QStringLiteral("CAE_ID"),
                 QStringLiteral("Serie"), QStringLiteral("Nro"), QStringLiteral("FecVenc"), QStringLiteral("TipoCFE"),
                 QStringLiteral("RUCEmisor"), QStringLiteral("DocRecep"), QStringLiteral("FchEmis")};
    gfe.nodo = QStringLiteral("XMLRetorno");
    // each attempt names the request it makes: the document code is the next row's
    auto leerGfe = [&](const QString& respuesta) {
        return leer(QStringLiteral("GRABAR"))(
            QString(respuesta).replace(QLatin1Char('>') + codigo + QLatin1Char('<'), QLatin1Char('>') + ProximoCodigo() + QLatin1Char('<')));
    };
    TablaSenuelos::Comprobar(gfe, leerGfe);
    EXPECT_TRUE(leerGfe(gfe.respuesta).startsWith(QStringLiteral("true|")));
}

INSTANTIATE_TEST_SUITE_P(Motores, AceptacionCfe, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         PruebaCfe::NombreMotor);
