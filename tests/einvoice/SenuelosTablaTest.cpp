// The decoy table: for every Argentine operation, an answer its caller
// takes, and the same answer with copies of each deciding leaf, with other
// values, where nothing of ours lies (the SOAP Header, a sibling of the
// response, beside our node, another entry). The outcome, the stored row and
// the boxes are those of the answer without decoys. An operation joins by
// being in the table.
#include "Afip.h"
#include "EmisionPrueba.h"
#include "RespuestasAfip.h"
#include "Senuelos.h"

#include "einvoice/AFIPWSFEX.h"
#include "einvoice/AFIPWSEmision.h"
#include "einvoice/AFIPWSFCE.h"
#include "einvoice/AFIPWSFEv1.h"
#include "einvoice/AFIPWSMTXCA.h"
#include "einvoice/AFIPWSParametros.h"
#include "einvoice/Identidad.h"

using namespace AFIPWS;
using namespace PruebaEmision;
using PruebaLogs::Motor;

namespace {

// Hands out a reference to the settings the code under test reads, not a copy. What one run writes
// through it stays for the next run and for the next test, so each run in the tables calls Ajustes
// before it changes anything.
auto& P() { return Types::ParametrosEmpresa; }
const QString V1 = RespuestasAfip::NsWsfe;
const QString V0 = QStringLiteral("http://ar.gov.afip.dif.facturaelectronica/");

// Does two opposite jobs. Handed to Senuelos as an added leaf it lies outside our node and must
// change nothing; spliced after FeDetResp it lies inside the result, where it must keep an
// approval from being taken. The same text in both shows that the place alone makes the
// difference.
const QString Errores10016 = QStringLiteral("<Errors><Err><Code>10016</Code><Msg>Fecha fuera de rango</Msg></Err></Errors>");

// FECompConsultar's "not registered" (602) alone.
QString Consulta602()
{
    // The %1 is left for Sobre, which receives the namespace as its first argument. The result
    // holds the error and nothing else, so the tests that copy this result with the Errors removed
    // leave an empty copy, one that says neither registered nor unregistered.
    return RespuestasAfip::Sobre(V1, QStringLiteral("<FECompConsultarResponse xmlns=\"%1\"><FECompConsultarResult><Errors><Err><Code>602"
                                                    "</Code><Msg>No existen datos</Msg></Err></Errors></FECompConsultarResult>"
                                                    "</FECompConsultarResponse>"));
}

// Starts from an approval's frame around a detail that says R with observation 10015, then turns
// the header's result to R as well. The replaced text includes the Reproceso tag that follows, so
// it matches the header's Resultado and leaves the detail's alone. QString::replace does nothing
// when the text is not found, so this depends on Aprobacion writing those two leaves side by side.
QString Rechazo()
{
    RespuestasAfip::Comprobante c;
    return RespuestasAfip::Aprobacion(c, RespuestasAfip::Detalle(c, QStringLiteral("R"),
                                                                 QStringLiteral("<Observaciones><Obs><Code>10015</Code><Msg>El "
                                                                                "documento no es válido</Msg></Obs></Observaciones>")))
        .replace(QStringLiteral("<Resultado>A</Resultado><Reproceso>"), QStringLiteral("<Resultado>R</Resultado><Reproceso>"));
}

// Point of sale 3 and type 1 are those the callers below ask for, as "00003" and "1". An answer
// for another pair would not be ours, and the number 77 would not be comparable with a decoy's.
QString UltimoV1()
{
    return RespuestasAfip::Sobre(V1, QStringLiteral("<FECompUltimoAutorizadoResponse xmlns=\"%1\"><FECompUltimoAutorizadoResult>"
                                                    "<PtoVta>3</PtoVta><CbteTipo>1</CbteTipo><CbteNro>77</CbteNro>"
                                                    "</FECompUltimoAutorizadoResult></FECompUltimoAutorizadoResponse>"));
}

// The older service's answer, with lower-case leaf names and a result given twice: in FecResp for
// the request and in FEDetalleResponse for the voucher. The cuit is the one Ajustes sets and the
// voucher is 125. RError is present even on success, with percode 0, so this answer needs no added
// error to have a code that can be copied. Tests edit it by exact text, so a change of wording
// here must be followed there.
QString AutV0()
{
    return RespuestasAfip::Sobre(
        V0, QStringLiteral("<FEAutRequestResponse xmlns=\"%1\"><FEAutRequestResult><FecResp><id>1</id><cuit>20111111112</cuit>"
                           "<fecha_cae>20261214</fecha_cae><cantidadreg>1</cantidadreg><resultado>A</resultado><motivo>00</motivo>"
                           "<reproceso>N</reproceso></FecResp><FedResp><FEDetalleResponse><tipo_doc>80</tipo_doc><nro_doc>"
                           "30712345671</nro_doc><tipo_cbte>1</tipo_cbte><punto_vta>3</punto_vta><cbt_desde>125</cbt_desde>"
                           "<cbt_hasta>125</cbt_hasta><imp_total>1210</imp_total><cae>76501111111111</cae><resultado>A"
                           "</resultado><fecha_vto>20261224</fecha_vto><motivo>00</motivo></FEDetalleResponse></FedResp>"
                           "<RError><percode>0</percode><perrmsg>OK</perrmsg></RError></FEAutRequestResult>"
                           "</FEAutRequestResponse>"));
}

// Runs the real callers against a database, a fake service and a fake user interface. These three
// and the global settings outlive a single call, and the tests loop over many cases in one test
// body, so each loop clears what it inspects before or after a call. The parameter, given at the
// end of the file, is the database engine.
class TablaSenuelos : public Fixture {
public:
    void SetUp() override
    {
        Fixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here. Without the check the settings would be prepared over a fixture that
        // was never set up.
        if (IsSkipped() || HasFatalFailure()) return;
        Ajustes();
    }
    // What every row starts from: a row changes what its service needs.
    void Ajustes()
    {
        // Comes first, as the lines below replace some of the settings. This runs before each call
        // of a row and not only in SetUp: Exportador changes CuitNumerico to 30712345671, and a
        // WSFE row run after it would otherwise go out with that issuer while AutV0 answers for
        // 20111111112.
        Parametros();
        P().CuitNumerico = QStringLiteral("20111111112");
        P().WSVersionXML = QStringLiteral("1");
        P().WSRGFE = QStringLiteral("2485");
        P().WSModo = QStringLiteral("T");
    }
    // What a run left: the caller's outcome, the stored row and the boxes.
    QString Huella(const QString& salida)
    {
        // Builds the text that two runs are compared by: the caller's own outcome, then the stored
        // row, then each box with its title. With no row the second part is left out, so a run
        // that stores one differs from a run that does not. MOTIVO and DESCRIPCIONERROR go through
        // COALESCE because a null joined with || makes the whole line null.
        QString t = salida + QStringLiteral("\n");
        if (Filas() > 0)
            t += base.Valor(QStringLiteral("SELECT RESULTADO||'|'||COALESCE(MOTIVO,'')||'|'||CODIGOERROR||'|'||"
                                           "COALESCE(DESCRIPCIONERROR,'') FROM AFIPWSFE ORDER BY ID DESC"))
                     .toString() +
                 QStringLiteral("\n");
        // Titles and texts are both taken, in the order shown. A decoy that only adds a warning,
        // or swaps two boxes, is therefore a difference even when the voucher and the row come out
        // equal.
        for (const auto& c : ui().cajas) t += c.titulo + QStringLiteral(": ") + c.texto + QStringLiteral("\n");
        // each run starts alike: no row of an earlier one, no box
        base.Sql(QStringLiteral("DELETE FROM AFIPWSFE"));
        ui().cajas.clear();
        // The fake service drops what it remembers of this run too. The text t is complete by now;
        // clearing before it was built would empty the very things it reports.
        servidor->Olvidar();
        return t;
    }
    // Takes the voucher by value and returns the changed copy, so each call starts from a fresh
    // one. Issuing and querying write into the voucher, and reusing it would carry a CAE or a
    // result from one run into the next. The image directory points to the test's own folder.
    ClsCtacliWSFE Voucher(ClsCtacliWSFE r = PruebaAfip::Factura())
    {
        r.DirectorioImagen = Carpeta();
        return r;
    }
    // An answer that decided nothing: the row, when the caller wrote one,
    // says "E" with error 91 and no motive, and the one box says what the
    // row (else the query's refusal) says, with no error code of the answer.
    // What they said.
    QString SinDecision(const QString& rechazo)
    {
        // Serves both kinds of caller. An issue stores a row, and its description then replaces
        // this value; a query stores none, and the refusal text it handed back is kept. The
        // expected "E||91" reads as result E, an empty motive and error 91.
        QString dicho = rechazo;
        if (Filas() > 0) {
            EXPECT_EQ(base.Valor(QStringLiteral("SELECT RESULTADO||'|'||COALESCE(MOTIVO,'')||'|'||CODIGOERROR FROM AFIPWSFE")).toString(),
                      QStringLiteral("E||91"));
            dicho = base.Valor(QStringLiteral("SELECT DESCRIPCIONERROR FROM AFIPWSFE")).toString();
        }
        EXPECT_EQ(ui().cajas.size(), 1u);
        if (ui().cajas.size() == 1) {
            // section with start 1 drops what stands before the first ": " and keeps the rest:
            // "WS: a: b" leaves "a: b". The box is thus compared by the reason itself and not by
            // the heading the row or the refusal puts in front of it.
            EXPECT_TRUE(ui().cajas[0].texto.contains(dicho.section(QStringLiteral(": "), 1))) << ui().cajas[0].texto.toStdString();
            // That label is how a box presents an error code of the answer. Here no copy or entry
            // of the answer was accepted, so a box showing one would pass off as the service's
            // word something it did not clearly say.
            EXPECT_FALSE(ui().cajas[0].texto.contains(QStringLiteral("Código de Error"))) << ui().cajas[0].texto.toStdString();
        }
        return dicho;
    }
};

// Flattens what an issue or a query left in the voucher, in the order: returned value, result,
// CAE, its due date, motive, registered flag. The five values go in through one arg call, which
// replaces its markers in a single pass, so a % inside a motive is not taken for a marker.
QString Registro(bool ok, const ClsCtacliWSFE& r)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(ok ? QStringLiteral("ok") : QStringLiteral("no"))
        .arg(r.RESULTADO, r.Cai, QString::number(r.VTOCAI), r.MOTIVO, r.RegistradoEnAFIP ? QStringLiteral("S") : QStringLiteral("N"));
}

// A row: the operation, an answer its caller takes with the leaves that
// decide it, and the caller against the fake service.
struct FilaTabla {
    // A pointer to the operation's one definition. The completeness test at the end looks
    // operations up by this address, so a row must point to the entry in Identidad::Op and not to
    // a copy.
    const Identidad::Operacion* op;
    const char* nombre;
    Senuelos::Pedido pedido;
    // The name the answer is filed under in the fake service, which is not in every row the
    // operation's name: consultarComprobante is filed under consultaComprobanteRequest. With a
    // name the caller does not use, the prepared answer would not be the one it gets.
    const char* metodo;  // the fake service's operation
    const char* eco;     // the leaf of the request's id the answer names; nullptr: none
    // Called once for the clean answer, once for each variant and once for the combined answer, so
    // it must build its voucher anew each time. It returns the outcome as text, and Huella adds
    // the row and the boxes.
    std::function<QString(TablaSenuelos&)> llamar;
    // Must run after Ajustes, as it overrides some of the same settings. Rows that need no more
    // than Ajustes leave it empty, and the test checks that before calling it.
    std::function<void()> preparar = {};  // the settings of its service, after Ajustes
};

// The export and item-voucher services' recorded answers: their issuer and
// the export service's newer version (events are shown, as Ajustes leaves them).
void Exportador()
{
    // The recorded export and item-voucher answers name this issuer, which the gate compares with
    // what was sent. With the CUIT of Ajustes an answer would be taken for someone else's, and a
    // row would compare one refusal with another.
    P().CuitNumerico = QStringLiteral("30712345671");
    P().WSVersionXMLFEX = QStringLiteral("1");
}

// The outcome of queries that give one value and touch no voucher, such as a last number or a
// permit's state: "ok|41" or "no|" followed by whatever the caller left in the value.
QString Salida(bool ok, const QString& valor) { return (ok ? QStringLiteral("ok|") : QStringLiteral("no|")) + valor; }

// Builds the rows anew at each call, reading the recorded answers again. A row's leaves must be
// present in its answer, since Senuelos copies the first of each and fails the test on one it
// cannot find; what the answer lacks goes in the added markup. The node named is the one the
// decoys are put beside, so naming an inner node brings them closer to the real leaves.
QList<FilaTabla> Tabla()
{
    using S = QStringList;
    RespuestasAfip::Comprobante c;
    QList<FilaTabla> f;
    const QString obs = QStringLiteral("<Observaciones><Obs><Code>10048</Code><Msg>Otra</Msg></Obs></Observaciones>");
    // Four leaves and two added pieces in at most four places give up to 24 variants. This answer
    // has a detail entry, so one place is a copied FECAEDetResponse ahead of ours with another
    // CbteDesde. A reader that took the first entry instead of the one with our number would be
    // caught there.
    f << FilaTabla{&Identidad::Op::FEv1Autorizar, "FECAESolicitar aprobado",
              Senuelos::Armar(RespuestasAfip::Autorizado(c, QStringLiteral("76501234567890")), S{"Resultado", "CAE", "CAEFchVto", "Reproceso"},
                     S{Errores10016, obs}, "FECAESolicitarResult", "FECAEDetResponse", "CbteDesde"),
              "FECAESolicitar", nullptr, [](TablaSenuelos& t) {
                  ClsCtacliWSFE r = t.Voucher();
                  const bool ok = SolicitarCAEWSFEv1(r);
                  return Registro(ok, r);
              }};
    // A refusal has to survive decoys as well as an approval: a Resultado turned to A outside our
    // node must not rescue it. Code and Msg are copied here because the motive and its text reach
    // the row. No observation is added, as the detail already has one.
    f << FilaTabla{&Identidad::Op::FEv1Autorizar, "FECAESolicitar rechazado",
              Senuelos::Armar(Rechazo(), S{"Resultado", "Code", "Msg"}, S{Errores10016}, "FECAESolicitarResult", "FECAEDetResponse", "CbteDesde"),
              "FECAESolicitar", nullptr, [](TablaSenuelos& t) {
                  ClsCtacliWSFE r = t.Voucher();
                  const bool ok = SolicitarCAEWSFEv1(r);
                  return Registro(ok, r);
              }};
    // The added 602 is the dangerous one for a query: read from outside the result, it would turn
    // a registered voucher into an unregistered one. The refusal text is joined to the voucher's
    // fields so that a changed reason shows even when the returned value and the voucher are the
    // same.
    f << FilaTabla{&Identidad::Op::FEv1Consultar, "FECompConsultar",
              Senuelos::Armar(RespuestasAfip::Consulta(c, QStringLiteral("1210"), QStringLiteral("A"), QStringLiteral("76509999999999")),
                     S{"Resultado", "CodAutorizacion", "FchVto", "ImpTotal"},
                     S{QStringLiteral("<Errors><Err><Code>602</Code><Msg>No existen datos</Msg></Err></Errors>")},
                     "FECompConsultarResult"),
              "FECompConsultar", nullptr, [](TablaSenuelos& t) {
                  ClsCtacliWSFE r = t.Voucher();
                  QString rechazo;
                  const bool ok = ConsultarComprobanteWSFEv1(1, r, &rechazo);
                  return Registro(ok, r) + rechazo;
              }};
    // The node is the whole response, not the result inside it, so the decoys placed beside it lie
    // directly in the Body. There is no entry to copy, as a last number belongs to a point of sale
    // and type and not to one voucher in a list.
    f << FilaTabla{&Identidad::Op::FEv1Ultimo, "FECompUltimoAutorizado",
              Senuelos::Armar(UltimoV1(), S{"CbteNro"}, S{Errores10016}, "FECompUltimoAutorizadoResponse"), "FECompUltimoAutorizado", nullptr,
              [](TablaSenuelos&) {
                  QString respuesta, ultimo;
                  const bool ok = UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), respuesta, ultimo, false);
                  return (ok ? QStringLiteral("ok|") : QStringLiteral("no|")) + ultimo;
              }};
    // percode is copied and no error is added, since AutV0 already carries RError. The entry is
    // found by cbt_desde. The echo leaf is "id" in lower case here and "Id" for the export
    // service, and the names are matched as the answer writes them.
    f << FilaTabla{&Identidad::Op::WSFEAutorizar, "FEAutRequest",
              Senuelos::Armar(AutV0(), S{"resultado", "cae", "fecha_vto", "percode"}, S{}, "FEAutRequestResult", "FEDetalleResponse",
                     "cbt_desde"),
              "FEAutRequest", "id", [](TablaSenuelos& t) {
                  ClsCtacliWSFE r = t.Voucher();
                  const bool ok = SolicitarCAEWSFE(r);
                  return Registro(ok, r);
              }};
    // the export service: its authorisation, query, last number and permit
    const QString fexErr = QStringLiteral("<FEXErr><ErrCode>1020</ErrCode><ErrMsg>no existe</ErrMsg></FEXErr>");
    const QString fexEvento = QStringLiteral("<FEXEvents><EventCode>21</EventCode><EventMsg>otro</EventMsg></FEXEvents>");
    // The lambdas below that use this capture it by copy with [=]. They are stored in the rows and
    // run after Tabla has returned, so a capture by reference would point to a local that no
    // longer exists.
    auto exportacion = [](TablaSenuelos& t) { return t.Voucher(Exportacion()); };
    // This answer already holds an error and an event, given with code 0, so both are copied as
    // leaves and nothing is added. A copied ErrCode with another value looks like a real error
    // beside an approval, and it must not stop it.
    f << FilaTabla{&Identidad::Op::FEXAutorizar, "FEXAuthorize aprobado",
              Senuelos::Armar(Grabacion(QStringLiteral("fex"), QStringLiteral("authorizev1_A.xml")),
                     S{"Resultado", "Cae", "Fch_venc_Cae", "Reproceso", "Motivos_Obs", "Cbte_nro", "ErrCode", "EventCode"}, S{},
                     "FEXResultAuth"),
              "FEXAuthorize", "Id", [=](TablaSenuelos& t) {
                  ClsCtacliWSFE r = exportacion(t);
                  const bool ok = SolicitarCAEWSFEX(r);
                  return Registro(ok, r);
              }, Exportador};
    f << FilaTabla{&Identidad::Op::FEXAutorizar, "FEXAuthorize rechazado",
              Senuelos::Armar(Grabacion(QStringLiteral("fex"), QStringLiteral("authorizev1_R.xml")), S{"Resultado", "Motivos_Obs", "ErrCode"},
                     S{fexEvento}, "FEXResultAuth"),
              "FEXAuthorize", "Id", [=](TablaSenuelos& t) {
                  ClsCtacliWSFE r = exportacion(t);
                  const bool ok = SolicitarCAEWSFEX(r);
                  return Registro(ok, r);
              }, Exportador};
    // The node is FEXAuthorizeResult, not the inner FEXResultAuth of the two rows above: what
    // decides this answer is the error, and the decoys go outside the whole result that holds it.
    f << FilaTabla{&Identidad::Op::FEXAutorizar, "FEXAuthorize con error",
              Senuelos::Armar(Grabacion(QStringLiteral("fex"), QStringLiteral("authorizev1_error.xml")), S{"ErrCode", "ErrMsg"}, S{fexEvento},
                     "FEXAuthorizeResult"),
              "FEXAuthorize", "Id", [=](TablaSenuelos& t) {
                  ClsCtacliWSFE r = exportacion(t);
                  const bool ok = SolicitarCAEWSFEX(r);
                  return Registro(ok, r);
              }, Exportador};
    // An error 1020 is added as well as copying the ErrCode the answer has. It is the code this
    // query takes for "not registered", so it is tried outside the result of a voucher that is
    // registered.
    f << FilaTabla{&Identidad::Op::FEXConsultar, "FEXGetCMP",
              Senuelos::Armar(Grabacion(QStringLiteral("fex"), QStringLiteral("getcmpv1.xml")),
                     S{"Resultado", "Cae", "Fch_venc_Cae", "Imp_total", "Cuit_pais_cliente", "Fecha_cbte", "ErrCode"}, S{fexErr},
                     "FEXResultGet"),
              "FEXGetCMP", nullptr, [=](TablaSenuelos& t) {
                  ClsCtacliWSFE r = exportacion(t);
                  QString rechazo;
                  const bool ok = ConsultarComprobanteWSFEX(1, r, &rechazo);
                  return Registro(ok, r) + rechazo;
              }, Exportador};
    f << FilaTabla{&Identidad::Op::FEXConsultar, "FEXGetCMP no registrado",
              Senuelos::Armar(Grabacion(QStringLiteral("fex"), QStringLiteral("getcmpv1_1020.xml")), S{"ErrCode", "ErrMsg"}, S{fexEvento},
                     "FEXGetCMPResult"),
              "FEXGetCMP", nullptr, [=](TablaSenuelos& t) {
                  ClsCtacliWSFE r = exportacion(t);
                  // Starts as registered so that the "not registered" answer has something to
                  // undo. Had it begun as false, the fingerprint would be the same whether the
                  // caller understood the code or passed over it.
                  r.RegistradoEnAFIP = true;
                  QString rechazo;
                  const bool ok = ConsultarComprobanteWSFEX(1, r, &rechazo);
                  return Registro(ok, r) + rechazo;
              }, Exportador};
    f << FilaTabla{&Identidad::Op::FEXUltimo, "FEXGetLast_CMP",
              Senuelos::Armar(Grabacion(QStringLiteral("param"), QStringLiteral("FEXGetLast_CMP.xml")),
                     S{"Cbte_nro", "Cbte_fecha", "ErrCode", "EventCode"}, S{}, "FEXResult_LastCMP"),
              "FEXGetLast_CMP", nullptr, [](TablaSenuelos&) {
                  QString respuesta, numero;
                  const bool ok = FEXGetLast_CMP(QStringLiteral("00005"), QStringLiteral("19"), respuesta, numero, 1);
                  return Salida(ok, numero);
              }, Exportador};
    f << FilaTabla{&Identidad::Op::FEXPermiso, "FEXCheck_Permiso",
              Senuelos::Armar(Grabacion(QStringLiteral("param"), QStringLiteral("FEXCheck_Permiso.xml")), S{"Status", "ErrCode"}, S{fexEvento},
                     "FEXResultGet"),
              "FEXCheck_Permiso", nullptr, [](TablaSenuelos&) {
                  QString respuesta, estado;
                  const bool ok = FEXCheck_Permiso(respuesta, QStringLiteral("26001EC01000123X"), QStringLiteral("203"), estado, 1);
                  return Salida(ok, estado);
              }, Exportador};
    // the item-voucher service: its authorisation, query and last number
    const QString arrayErrores = QStringLiteral("<arrayErrores><codigoDescripcion><codigo>1503</codigo><descripcion>no existe"
                                                "</descripcion></codigoDescripcion></arrayErrores>");
    const QString arrayObservaciones = QStringLiteral("<arrayObservaciones><codigoDescripcion><codigo>2001</codigo><descripcion>"
                                                      "otra</descripcion></codigoDescripcion></arrayObservaciones>");
    const QString evento = QStringLiteral("<evento><codigo>12</codigo><descripcion>otro</descripcion></evento>");
    auto factura = [](TablaSenuelos& t) { return t.Voucher(FacturaMTXCA()); };
    // Errors, observations and events are all absent from the approval, so each is added as a
    // whole list. Together with the four leaves, and with no entry to copy, that is at most 7
    // times 3, or 21 variants.
    f << FilaTabla{&Identidad::Op::MTXCAAutorizar, "autorizarComprobante aprobado",
              Senuelos::Armar(Grabacion(QStringLiteral("mtxca"), QStringLiteral("autorizar_A.xml")),
                     S{"resultado", "CAE", "fechaVencimientoCAE", "numeroComprobante"}, S{arrayErrores, arrayObservaciones, evento},
                     "comprobanteResponse"),
              "autorizarComprobante", nullptr, [=](TablaSenuelos& t) {
                  ClsCtacliWSFE r = factura(t);
                  const bool ok = SolicitarCAEWSMTXCA(r);
                  return Registro(ok, r);
              }, Exportador};
    // The decoys go right after arrayErrores, inside the response: as near as they can be to the
    // real list without being in it. A reader that gathered codigo from the whole response, and
    // not from the list, would pick them up.
    f << FilaTabla{&Identidad::Op::MTXCAAutorizar, "autorizarComprobante rechazado",
              Senuelos::Armar(Grabacion(QStringLiteral("mtxca"), QStringLiteral("autorizar_R.xml")), S{"resultado", "codigo", "descripcion"},
                     S{arrayObservaciones, evento}, "arrayErrores"),
              "autorizarComprobante", nullptr, [=](TablaSenuelos& t) {
                  ClsCtacliWSFE r = factura(t);
                  const bool ok = SolicitarCAEWSMTXCA(r);
                  return Registro(ok, r);
              }, Exportador};
    f << FilaTabla{&Identidad::Op::MTXCAConsultar, "consultarComprobante",
              Senuelos::Armar(Grabacion(QStringLiteral("mtxca"), QStringLiteral("consultar.xml")),
                     S{"codigoAutorizacion", "fechaVencimiento", "importeTotal", "numeroDocumento", "fechaEmision"},
                     S{arrayErrores, evento}, "comprobante"),
              "consultaComprobanteRequest", nullptr, [=](TablaSenuelos& t) {
                  ClsCtacliWSFE r = factura(t);
                  QString rechazo;
                  const bool ok = ConsultarComprobanteWSMTXCA(1, r, &rechazo);
                  return Registro(ok, r) + rechazo;
              }, Exportador};
    f << FilaTabla{&Identidad::Op::MTXCAConsultar, "consultarComprobante no registrado",
              Senuelos::Armar(Grabacion(QStringLiteral("mtxca"), QStringLiteral("consultar_1503.xml")), S{"codigo", "descripcion"}, S{evento},
                     "arrayErrores"),
              "consultaComprobanteRequest", nullptr, [=](TablaSenuelos& t) {
                  ClsCtacliWSFE r = factura(t);
                  // As for the export query, the flag begins as true so that 1503 must visibly
                  // clear it in the voucher.
                  r.RegistradoEnAFIP = true;
                  QString rechazo;
                  const bool ok = ConsultarComprobanteWSMTXCA(1, r, &rechazo);
                  return Registro(ok, r) + rechazo;
              }, Exportador};
    // The recorded answer gives 0, which becomes 41 so that the row checks a last number that
    // names a voucher. The "<" at the end of the pattern ties it to a value of exactly 0. The leaf
    // is itself the node here, so a second numeroComprobante stands directly beside ours.
    f << FilaTabla{&Identidad::Op::MTXCAUltimo, "consultarUltimoComprobanteAutorizado",
              Senuelos::Armar(Grabacion(QStringLiteral("mtxca"), QStringLiteral("ultimo_0.xml"))
                         .replace(QStringLiteral("<numeroComprobante>0<"), QStringLiteral("<numeroComprobante>41<")),
                     S{"numeroComprobante", "codigo"}, S{arrayErrores}, "numeroComprobante"),
              "consultarUltimoComprobanteAutorizado", nullptr, [](TablaSenuelos&) {
                  QString respuesta, numero;
                  const bool ok = UltimoComprobanteWSMTXCA(QStringLiteral("00005"), QStringLiteral("1"), respuesta, numero, true);
                  return Salida(ok, numero);
              }, Exportador};
    return f;
}

// Operations whose callers run with decoys in their own fixtures (their
// vouchers, settings and tables): the test that runs them.
const QList<std::pair<const Identidad::Operacion*, const char*>> EnOtrasPruebas{
    {&Identidad::Op::FCEOperacion, "FCE.DecoysOutsideOurNodesChangeNothing"},
    {&Identidad::Op::FCERechazarNota, "FCE.DecoysOutsideOurNodesChangeNothing"},
    {&Identidad::Op::FCEHistorial, "FCE.DecoysOutsideOurNodesChangeNothing"},
    {&Identidad::Op::FCECtaCte, "FCE.DecoysOutsideOurNodesChangeNothing"},
    {&Identidad::Op::FCEComprobantes, "FCE.DecoysOutsideOurNodesChangeNothing"},
    {&Identidad::Op::A5Constancia, "PadronConsulta.DecoysOutsideTheRecordDecideNothing"},
    {&Identidad::Op::COT, "COTRespuesta.DecoysOutsideOurNoteDecideNothing"},
};

} // namespace

TEST_P(TablaSenuelos, DecoysOutsideOurNodesChangeNothing)
{
    for (const FilaTabla& f : Tabla()) {
        SCOPED_TRACE(f.nombre);
        // Files one answer under the row's method, replacing the one before. The row is captured
        // by reference, which is sound because both lambdas live no longer than this turn of the
        // loop.
        auto responder = [&](const QString& texto) {
            auto r = ServicioFalso::Respuesta::Texto(200, texto);
            // The answers carry a fixed request id (AutV0 says 1), while each request has its own.
            // The leaf named here lets the fake service answer for the request it got; otherwise
            // the answer would name another request and be refused before a decoy could matter.
            if (f.eco) r.eco = {QString::fromLatin1(f.eco)};
            servidor->Fijar(QString::fromLatin1(f.metodo), r);
        };
        // The order matters: common settings, then the row's own, then the call, then the
        // fingerprint. The call is Huella's argument, so it has finished before Huella reads the
        // row and the boxes. Huella clears them at its end, which leaves the next run the same
        // start.
        auto llamar = [&] {
            Ajustes();
            if (f.preparar) f.preparar();
            return Huella(f.llamar(*this)).toStdString();
        };
        // The clean answer goes first and its fingerprint is the yardstick for the rest of the
        // row. For the last-number row that means one clean run, at most six variants (one leaf
        // and one added error, in three places) and one with all the decoys.
        responder(f.pedido.respuesta);
        const std::string limpia = llamar();
        const QList<Senuelos::Variante> variantes = Senuelos::Variantes(f.pedido);
        // With no variants the loop below would pass without checking a thing. Being an ASSERT it
        // ends the whole test, so the rows after this one do not run either.
        ASSERT_FALSE(variantes.isEmpty());
        for (const Senuelos::Variante& v : variantes) {
            SCOPED_TRACE(v.nombre.toStdString());
            responder(v.texto);
            EXPECT_EQ(llamar(), limpia);
        }
        // The combined answer is tried too, since several decoys may agree among themselves: an
        // outside result, code and CAE that match each other could sway a reader which one stray
        // leaf would not.
        responder(Senuelos::Todos(f.pedido));
        EXPECT_EQ(llamar(), limpia) << "todos los señuelos juntos";
    }
}

namespace {

// The answer with its error element (the first of that local name) moved
// from the response to a SOAP Header.
QString EnCabecera(const QString& texto, const QString& elemento)
{
    // The prefix is optional in both tags, and the match is greedy: from the first opening tag to
    // the last closing tag of that name. The opening tag must have no attributes, and as "." does
    // not match a line break here, the element has to stand on one line.
    const QRegularExpression error(QStringLiteral("<(\\w+:)?") + elemento + QStringLiteral(">.*</(\\w+:)?") + elemento + QLatin1Char('>'));
    const QRegularExpressionMatch m = error.match(texto);
    EXPECT_TRUE(m.hasMatch()) << elemento.toStdString();
    QString t = texto;
    // The element is cut before the envelope is looked for, so the position used for the insertion
    // belongs to the shortened text. The match keeps the original text it was made from, so
    // captured(0) still gives the element after the cut.
    t.remove(m.capturedStart(), m.capturedLength());
    const QRegularExpressionMatch sobre = QRegularExpression(QStringLiteral("<(\\w+):Envelope[^>]*>")).match(t);
    EXPECT_TRUE(sobre.hasMatch());
    // The Header reuses the prefix the answer's own Envelope has, which keeps it in the SOAP
    // namespace whatever that prefix is. It is inserted right after the Envelope's opening tag and
    // so comes before the Body, where SOAP wants it.
    const QString h = sobre.captured(1) + QStringLiteral(":Header");
    t.insert(sobre.capturedEnd(), QLatin1Char('<') + h + QLatin1Char('>') + m.captured(0) + QStringLiteral("</") + h + QLatin1Char('>'));
    return t;
}

} // namespace

// A query's "not registered" code says it of ours only inside the result:
// in the SOAP Header it says nothing, and the voucher is not sent again.
TEST_P(TablaSenuelos, ANotRegisteredCodeOutsideTheResultSaysNothing)
{
    // Each case gives an answer whose error is the service's code for an unknown voucher, the name
    // of the element that holds it, and the query that reads it. Only the place of the element
    // changes between the two rounds.
    const struct {
        const char* caso;
        QString respuesta;
        const char* error;
        std::function<bool(ClsCtacliWSFE&)> consultar;
    } casos[] = {
        {"WSFEv1 602",
         RespuestasAfip::Sobre(V1, QStringLiteral("<FECompConsultarResponse xmlns=\"%1\"><FECompConsultarResult><Errors><Err><Code>602"
                                                  "</Code><Msg>No existen datos</Msg></Err></Errors></FECompConsultarResult>"
                                                  "</FECompConsultarResponse>")),
         "Errors", [](ClsCtacliWSFE& r) { return ConsultarComprobanteWSFEv1(1, r); }},
        {"WSFEX 1020", Grabacion(QStringLiteral("fex"), QStringLiteral("getcmpv1_1020.xml")), "FEXErr",
         [](ClsCtacliWSFE& r) { return ConsultarComprobanteWSFEX(1, r); }},
        {"WSMTXCA 1503", Grabacion(QStringLiteral("mtxca"), QStringLiteral("consultar_1503.xml")), "arrayErrores",
         [](ClsCtacliWSFE& r) { return ConsultarComprobanteWSMTXCA(1, r); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The first round leaves the error in the result and shows that the caller does know the
        // code. Without it the second round would also pass for a caller that never recognised it.
        for (const bool cabecera : {false, true}) {
            servidor->Responder(200, cabecera ? EnCabecera(c.respuesta, QString::fromLatin1(c.error)) : c.respuesta);
            ui().cajas.clear();
            ClsCtacliWSFE r = Voucher();
            // A caller that finds the voucher unregistered returns true and clears this flag.
            // Starting from true separates that from a query that merely failed, which the
            // expectation below tells apart by needing both at once.
            r.RegistradoEnAFIP = true;
            const bool ok = c.consultar(r);
            // in the result: not registered; in the header: no decision at all
            EXPECT_EQ(ok && !r.RegistradoEnAFIP, !cabecera);
        }
    }
}

// An error beside another voucher's approved detail is that answer's, not
// ours: the row takes error 91, never the code.
TEST_P(TablaSenuelos, AnErrorBesideAnotherVouchersDetailIsNotStoredOnOurRow)
{
    RespuestasAfip::Comprobante otro;
    // Ours is 125, so the only detail in this answer approves someone else's voucher, and the
    // error follows it in the same result. Neither the CAE nor 10016 may reach us: one is for
    // another number, and the other cannot be tied to our request.
    otro.numero = 126;
    servidor->Fijar(QStringLiteral("FECAESolicitar"),
                    ServicioFalso::Respuesta::Texto(200, RespuestasAfip::Autorizado(otro, QStringLiteral("76501234567890"))
                                                             .replace(QStringLiteral("</FeDetResp>"),
                                                                      QStringLiteral("</FeDetResp>") + Errores10016)));
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFEv1(r));
    EXPECT_TRUE(r.Cai.isEmpty());
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT RESULTADO||'|'||COALESCE(MOTIVO,'')||'|'||CODIGOERROR FROM AFIPWSFE")).toString(),
              QStringLiteral("E||91"));
}

// Another voucher's refused detail before ours: our row and boxes carry our
// observation, never the other's.
TEST_P(TablaSenuelos, AnotherVouchersRefusedDetailLendsUsNothing)
{
    RespuestasAfip::Comprobante otro;
    // One below ours, as in a batch where the previous voucher was refused too. Both details say
    // R, so the result alone does not tell them apart; only the number and the observation do.
    otro.numero = 124;
    const QString ajeno = RespuestasAfip::Detalle(otro, QStringLiteral("R"),
                                                  QStringLiteral("<Observaciones><Obs><Code>10048</Code><Msg>El campo ImpTotal"
                                                                 "</Msg></Obs></Observaciones>"));
    // Inserting right after the opening FeDetResp tag puts the other detail first. A reader that
    // takes the first entry would store 10048 and its text, while one that looks for number 125
    // passes on to 10015.
    servidor->Fijar(QStringLiteral("FECAESolicitar"),
                    ServicioFalso::Respuesta::Texto(200, Rechazo().replace(QStringLiteral("<FeDetResp>"),
                                                                           QStringLiteral("<FeDetResp>") + ajeno)));
    // The reply given if the caller puts a question to the user after the refusal. It is set
    // before the call, as the fake interface has nobody to wait for.
    ui().respuestas = {Interfaz::vbNo};
    ClsCtacliWSFE r = Voucher();
    EXPECT_FALSE(SolicitarCAEWSFEv1(r));
    // MOTIVO needs no COALESCE here, because a motive is expected. The whole line is compared, so
    // the code and its text must both come from our detail.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT RESULTADO||'|'||MOTIVO||'|'||DESCRIPCIONERROR FROM AFIPWSFE")).toString(),
              QStringLiteral("R|10015|El documento no es válido"));
    for (const auto& c : ui().cajas) EXPECT_FALSE(c.texto.contains(QStringLiteral("10048"))) << c.texto.toStdString();
}

// A SOAP fault in the body is a fault, though it says nothing in words, and
// so is one wrapped in the response: beside an approval it leaves the
// voucher unauthorised, never approved. With an error status, an answer
// whose Fault element is no SOAP fault is a failed exchange.
TEST_P(TablaSenuelos, AFaultBesideOrInsideAnApprovalIsStillAFault)
{
    RespuestasAfip::Comprobante c;
    const QString aprobada = RespuestasAfip::Autorizado(c, QStringLiteral("76501234567890"));
    // Where the fault is spliced into the approval: right after the Body opens, right before it
    // closes, or inside the response just before its end. The failure message prints it as a
    // number, 0, 1 or 2 in this order.
    enum Lugar { Antes, Despues, Dentro };
    // The approval is complete in each case, CAE included, so only the fault can stop it. The
    // empty and blank faults show that its presence counts and not its words. The last one has no
    // prefix and so is no SOAP fault: what fails it is status 500, which is why it is not tried
    // with 200.
    const struct {
        QString falla;
        Lugar lugar;
        int estado;
    } casos[] = {
        {QStringLiteral("<soap:Fault/>"), Antes, 200},
        {QStringLiteral("<soap:Fault/>"), Despues, 200},
        {QStringLiteral("<soap:Fault><faultcode></faultcode><faultstring></faultstring></soap:Fault>"), Despues, 200},
        {QStringLiteral("<soap:Fault><faultcode> </faultcode><faultstring>\n</faultstring></soap:Fault>"), Antes, 500},
        {QStringLiteral("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>caído</faultstring></soap:Fault>"), Dentro, 200},
        {QStringLiteral("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>caído</faultstring></soap:Fault>"), Dentro, 500},
        {QStringLiteral("<Fault><faultstring>caído</faultstring></Fault>"), Dentro, 500},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.falla.toStdString() + " " + std::to_string(int(k.lugar)) + " " + std::to_string(k.estado));
        // A fresh copy of the approval for each case, so faults do not pile up. The replacements
        // look for the tags exactly as Sobre writes them; if the envelope's prefix changed, the
        // text would stay a plain approval and the expectations below would fail.
        QString t = aprobada;
        if (k.lugar == Antes) t.replace(QStringLiteral("<soap:Body>"), QStringLiteral("<soap:Body>") + k.falla);
        else if (k.lugar == Despues) t.replace(QStringLiteral("</soap:Body>"), k.falla + QStringLiteral("</soap:Body>"));
        else t.replace(QStringLiteral("</FECAESolicitarResponse>"), k.falla + QStringLiteral("</FECAESolicitarResponse>"));
        servidor->Fijar(QStringLiteral("FECAESolicitar"), ServicioFalso::Respuesta::Texto(k.estado, t));
        ui().cajas.clear();
        ClsCtacliWSFE r = Voucher();
        EXPECT_FALSE(SolicitarCAEWSFEv1(r));
        EXPECT_TRUE(r.Cai.isEmpty());
        EXPECT_EQ(base.Valor(QStringLiteral("SELECT RESULTADO FROM AFIPWSFE ORDER BY ID DESC")).toString(), QStringLiteral("E"));
        // Leaves the table empty for the next case, whose result would otherwise be read beside
        // this one's.
        base.Sql(QStringLiteral("DELETE FROM AFIPWSFE"));
    }
}

namespace {

// The answer with its element (the first, by the name as written, its
// attributes kept) copied right after it, the copy's text de replaced by a.
QString Copia(const QString& t, const QString& elemento, const QString& de, const QString& a)
{
    // The character class ends the name, so "<ResultGet>" and "<ResultGet xmlns" match, but a
    // longer name that begins the same way does not. The name is taken with its prefix, as in
    // "ns1:autorizarComprobanteResponse", and escaped to be read literally.
    const QRegularExpression abre(QLatin1Char('<') + QRegularExpression::escape(elemento) + QStringLiteral("[ >]"));
    const QString cierra = QStringLiteral("</") + elemento + QLatin1Char('>');
    // i is where the element opens and f is just past its first closing tag. For "<x>1</x>" they
    // are 0 and 8. The element must not hold another of the same name, as the copy would end at
    // the inner closing tag.
    const qsizetype i = t.indexOf(abre), f = t.indexOf(cierra) + cierra.size();
    // Also requires that the text to change lies inside the element. Otherwise the copy would be
    // identical to the original, and the test would be about two copies that agree.
    EXPECT_TRUE(i >= 0 && f > i && t.mid(i, f - i).contains(de)) << elemento.toStdString() << " " << de.toStdString();
    // With "1" replaced by "2" the example becomes "<x>1</x><x>2</x>": the original stays first
    // and the copy follows. Each occurrence in the copy is replaced, while the text before and
    // after is untouched.
    return t.left(f) + t.mid(i, f - i).replace(de, a) + t.mid(f);
}

} // namespace

// A second copy of our own node (the same voucher) that gives another value
// of a leaf the caller reads decides nothing: the voucher is not approved,
// nor is a registered one confirmed.
TEST_P(TablaSenuelos, ASecondCopyOfOurNodeThatSaysOtherwiseDecidesNothing)
{
    RespuestasAfip::Comprobante c;
    const auto copia = Copia;
    const QString aprobada = RespuestasAfip::Autorizado(c, QStringLiteral("76501234567890")),
                  registrada = RespuestasAfip::Consulta(c, QStringLiteral("1210"), QStringLiteral("A"), QStringLiteral("76509999999999"));
    // Each case copies a node that is rightly ours, so identity does not settle it: both copies
    // name voucher 125 and differ in one leaf. The leaves chosen are ones a reader could pass over
    // because the result and the CAE agree: the reprocess mark, the total and the customer's
    // document.
    const struct {
        const char* caso;
        const char* metodo;
        QString limpia, doble;
        std::function<bool(ClsCtacliWSFE&)> llamar;
    } casos[] = {
        {"Reproceso", "FECAESolicitar", aprobada,
         copia(aprobada, QStringLiteral("FECAESolicitarResult"), QStringLiteral("<Reproceso>N</Reproceso>"),
               QStringLiteral("<Reproceso>S</Reproceso>")),
         [](ClsCtacliWSFE& r) { return SolicitarCAEWSFEv1(r); }},
        {"ImpTotal", "FECompConsultar", registrada,
         copia(registrada, QStringLiteral("ResultGet"), QStringLiteral("<ImpTotal>1210</ImpTotal>"), QStringLiteral("<ImpTotal>1</ImpTotal>")),
         [](ClsCtacliWSFE& r) { return ConsultarComprobanteWSFEv1(1, r); }},
        {"DocNro", "FECompConsultar", registrada,
         copia(registrada, QStringLiteral("ResultGet"), QStringLiteral("<DocNro>30712345671</DocNro>"),
               QStringLiteral("<DocNro>20111111112</DocNro>")),
         [](ClsCtacliWSFE& r) { return ConsultarComprobanteWSFEv1(1, r); }},
        {"reproceso", "FEAutRequest", AutV0(),
         copia(AutV0(), QStringLiteral("FEAutRequestResult"), QStringLiteral("<reproceso>N</reproceso>"),
               QStringLiteral("<reproceso>S</reproceso>")),
         [](ClsCtacliWSFE& r) { return SolicitarCAEWSFE(r); }},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        // The clean answer runs first in the same loop, which shows that the doubled one fails
        // because of its copy and not because of the settings or the voucher.
        for (const bool doble : {false, true}) {
            auto respuesta = ServicioFalso::Respuesta::Texto(200, doble ? k.doble : k.limpia);
            // QByteArray compares the characters; two const char pointers would be compared by
            // address. Only this service's answer has to repeat the request's id.
            if (QByteArray(k.metodo) == "FEAutRequest") respuesta.eco = {QStringLiteral("id")};
            servidor->Fijar(QString::fromLatin1(k.metodo), respuesta);
            ui().cajas.clear();
            base.Sql(QStringLiteral("DELETE FROM AFIPWSFE"));
            ClsCtacliWSFE r = Voucher();
            // the clean answer approves (or confirms); its copy that says otherwise, nothing
            EXPECT_EQ(k.llamar(r), !doble) << (doble ? "con la copia" : "limpia");
            // Checked for the queries too: confirming a registered voucher fills in its CAE from
            // the answer, so an undecided query must leave it empty just as an undecided issue
            // does.
            EXPECT_EQ(r.Cai.isEmpty(), doble) << r.Cai.toStdString();
        }
    }
}

// Copies of our node that disagree on anything a caller reads (a result, a
// motive, an error code or list) decide nothing in every caller that reads
// copies: no outcome, and no code or text of one copy on the row or in a
// box that passes for the answer's; the row and the box say the same.
TEST_P(TablaSenuelos, CopiesOfOurNodeThatDisagreeGiveNoOutcomeCodeOrText)
{
    RespuestasAfip::Comprobante c;
    const QString aprobada = RespuestasAfip::Autorizado(c, QStringLiteral("76501234567890"));
    // The replaced text starts at cantidadreg, which only the request's header has, so the header
    // becomes P while our detail still says A. The result for the whole request then cannot settle
    // which copy of the detail is right.
    const QString parcial = QString(AutV0()).replace(QStringLiteral("<cantidadreg>1</cantidadreg><resultado>A</resultado>"),
                                                     QStringLiteral("<cantidadreg>1</cantidadreg><resultado>P</resultado>"));
    // The first replacement turns both results to R, the header's and the detail's. The second is
    // tied to the detail's closing tag, so the detail gets motive 01 and the header keeps its 00.
    const QString rechazadaV0 = QString(AutV0())
                                    .replace(QStringLiteral("<resultado>A</resultado>"), QStringLiteral("<resultado>R</resultado>"))
                                    .replace(QStringLiteral("<motivo>00</motivo></FEDetalleResponse>"),
                                             QStringLiteral("<motivo>01</motivo></FEDetalleResponse>"));
    const QString consulta602 = Consulta602();
    const QString sin1020 = Grabacion(QStringLiteral("fex"), QStringLiteral("getcmpv1_1020.xml"));
    const QString sin1503 = Grabacion(QStringLiteral("mtxca"), QStringLiteral("consultar_1503.xml"));
    // Must equal the list in the recorded 1503 answer character for character: one case below
    // removes it from a copy by searching for this text, and Copia fails the test if it is not
    // found.
    const QString arrayErrores = QStringLiteral("<arrayErrores><codigoDescripcion><codigo>1503</codigo><descripcion>No existe un "
                                                "comprobante con los datos indicados.</descripcion></codigoDescripcion></arrayErrores>");
    auto solicitar = [](auto f) {
        // The second parameter is the refusal text that queries fill. An issue has none, and it is
        // left unused so that issues and queries share one signature.
        return [f](TablaSenuelos& t, QString&) {
            ClsCtacliWSFE r = t.Voucher();
            // make_pair takes the voucher by reference and copies it only after both arguments
            // have been evaluated. The pair therefore holds the voucher as the call left it,
            // whichever argument the compiler evaluates first.
            return std::make_pair(f(r), r);
        };
    };
    // Three ways to disagree: two values of a leaf, an error or list that only one copy has, and a
    // "not registered" beside an empty copy. In the last, silence also counts as another reading:
    // the copy that lists no error does not confirm that the voucher is missing, so the query may
    // not say so.
    const struct {
        const char* caso;
        const char* metodo;
        const char* eco;
        QString respuesta;
        std::function<void()> preparar;
        std::function<std::pair<bool, ClsCtacliWSFE>(TablaSenuelos&, QString&)> llamar;
    } casos[] = {
        {"WSFE v0: a partial result, our detail given A then R", "FEAutRequest", "id",
         Copia(parcial, QStringLiteral("FEDetalleResponse"), QStringLiteral("<resultado>A</resultado>"), QStringLiteral("<resultado>R</resultado>")),
         {}, solicitar([](ClsCtacliWSFE& r) { return SolicitarCAEWSFE(r); })},
        {"WSFE v0: two error codes", "FEAutRequest", "id",
         Copia(AutV0(), QStringLiteral("RError"), QStringLiteral("<percode>0</percode>"), QStringLiteral("<percode>1000</percode>")), {},
         solicitar([](ClsCtacliWSFE& r) { return SolicitarCAEWSFE(r); })},
        // one code, two texts: the row would keep the first copy's text unseen
        {"WSFE v0: one error code, two texts", "FEAutRequest", "id",
         Copia(QString(AutV0()).replace(QStringLiteral("<percode>0</percode><perrmsg>OK</perrmsg>"),
                                        QStringLiteral("<percode>1000</percode><perrmsg>Usuario no autorizado</perrmsg>")),
               QStringLiteral("RError"), QStringLiteral("<perrmsg>Usuario no autorizado</perrmsg>"),
               QStringLiteral("<perrmsg>CUIT no habilitada</perrmsg>")),
         {}, solicitar([](ClsCtacliWSFE& r) { return SolicitarCAEWSFE(r); })},
        {"WSFE v0: a rejection, our detail given two motives", "FEAutRequest", "id",
         Copia(rechazadaV0, QStringLiteral("FEDetalleResponse"), QStringLiteral("<motivo>01</motivo>"), QStringLiteral("<motivo>02</motivo>")),
         {}, solicitar([](ClsCtacliWSFE& r) { return SolicitarCAEWSFE(r); })},
        {"FECAESolicitar: an error in one copy of the result", "FECAESolicitar", nullptr,
         Copia(aprobada, QStringLiteral("FECAESolicitarResult"), QStringLiteral("</FeDetResp>"), QStringLiteral("</FeDetResp>") + Errores10016),
         {}, solicitar([](ClsCtacliWSFE& r) { return SolicitarCAEWSFEv1(r); })},
        {"FECAESolicitar: a rejection, our detail given two observations", "FECAESolicitar", nullptr,
         Copia(Rechazo(), QStringLiteral("FECAEDetResponse"), QStringLiteral("<Code>10015</Code>"), QStringLiteral("<Code>10016</Code>")),
         {}, solicitar([](ClsCtacliWSFE& r) { return SolicitarCAEWSFEv1(r); })},
        {"FEXAuthorize: a rejection given two reasons", "FEXAuthorize", "Id",
         Copia(Grabacion(QStringLiteral("fex"), QStringLiteral("authorizev1_R.xml")), QStringLiteral("FEXResultAuth"),
               QStringLiteral("<Motivos_Obs>01;05</Motivos_Obs>"), QStringLiteral("<Motivos_Obs>07</Motivos_Obs>")),
         Exportador, [](TablaSenuelos& t, QString&) {
             ClsCtacliWSFE r = t.Voucher(Exportacion());
             return std::make_pair(SolicitarCAEWSFEX(r), r);
         }},
        {"FEXAuthorize: an approval given two reasons", "FEXAuthorize", "Id",
         Copia(QString(Grabacion(QStringLiteral("fex"), QStringLiteral("authorizev1_A.xml")))
                   .replace(QStringLiteral("<Motivos_Obs></Motivos_Obs>"), QStringLiteral("<Motivos_Obs>01</Motivos_Obs>")),
               QStringLiteral("FEXResultAuth"), QStringLiteral("<Motivos_Obs>01</Motivos_Obs>"), QStringLiteral("<Motivos_Obs>07</Motivos_Obs>")),
         Exportador, [](TablaSenuelos& t, QString&) {
             ClsCtacliWSFE r = t.Voucher(Exportacion());
             return std::make_pair(SolicitarCAEWSFEX(r), r);
         }},
        {"FEXAuthorize: an error in one copy of the result", "FEXAuthorize", "Id",
         Copia(Grabacion(QStringLiteral("fex"), QStringLiteral("authorizev1_A.xml")), QStringLiteral("FEXAuthorizeResult"),
               QStringLiteral("<ErrCode>0</ErrCode><ErrMsg>OK</ErrMsg>"), QStringLiteral("<ErrCode>1000</ErrCode><ErrMsg>Otro</ErrMsg>")),
         Exportador, [](TablaSenuelos& t, QString&) {
             ClsCtacliWSFE r = t.Voucher(Exportacion());
             return std::make_pair(SolicitarCAEWSFEX(r), r);
         }},
        {"autorizarComprobante: an error in one copy of the response", "autorizarComprobante", nullptr,
         Copia(Grabacion(QStringLiteral("mtxca"), QStringLiteral("autorizar_A.xml")), QStringLiteral("ns1:autorizarComprobanteResponse"),
               QStringLiteral("<resultado>A</resultado>"), QStringLiteral("<resultado>A</resultado>") + arrayErrores),
         Exportador, [](TablaSenuelos& t, QString&) {
             ClsCtacliWSFE r = t.Voucher(FacturaMTXCA());
             return std::make_pair(SolicitarCAEWSMTXCA(r), r);
         }},
        // "not registered" said by one copy of the result alone: the voucher
        // is not taken for missing (it would be sent again)
        {"FECompConsultar: a 602 beside an empty copy of the result", "FECompConsultar", nullptr,
         Copia(consulta602, QStringLiteral("FECompConsultarResult"), QStringLiteral("<Errors><Err><Code>602</Code><Msg>No existen datos</Msg></Err></Errors>"),
               QString()),
         {}, [](TablaSenuelos& t, QString& rechazo) {
             ClsCtacliWSFE r = t.Voucher();
             // If the call wrongly accepted the 602 it would return true and clear this flag. The
             // loop checks the returned value, and the flag gives the caller the state of a
             // voucher believed to be registered.
             r.RegistradoEnAFIP = true;
             return std::make_pair(ConsultarComprobanteWSFEv1(1, r, &rechazo), r);
         }},
        {"FEXGetCMP: a 1020 beside an empty copy of the result", "FEXGetCMP", nullptr,
         Copia(sin1020, QStringLiteral("FEXGetCMPResult"), QStringLiteral("<FEXErr><ErrCode>1020</ErrCode><ErrMsg>No existe el comprobante</ErrMsg></FEXErr>"),
               QString()),
         Exportador, [](TablaSenuelos& t, QString& rechazo) {
             ClsCtacliWSFE r = t.Voucher(Exportacion());
             r.RegistradoEnAFIP = true;
             return std::make_pair(ConsultarComprobanteWSFEX(1, r, &rechazo), r);
         }},
        {"consultarComprobante: a 1503 beside an empty copy of the response", "consultaComprobanteRequest", nullptr,
         Copia(sin1503, QStringLiteral("ns1:consultarComprobanteResponse"), arrayErrores, QString()), Exportador,
         [](TablaSenuelos& t, QString& rechazo) {
             ClsCtacliWSFE r = t.Voucher(FacturaMTXCA());
             r.RegistradoEnAFIP = true;
             return std::make_pair(ConsultarComprobanteWSMTXCA(1, r, &rechazo), r);
         }},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        // Resets the settings in each turn, as the export and item-voucher cases switch the issuer
        // and WSFE cases would otherwise inherit it.
        Ajustes();
        if (k.preparar) k.preparar();
        auto respuesta = ServicioFalso::Respuesta::Texto(200, k.respuesta);
        if (k.eco) respuesta.eco = {QString::fromLatin1(k.eco)};
        servidor->Fijar(QString::fromLatin1(k.metodo), respuesta);
        ui().cajas.clear();
        // Given anew for each case: some callers may ask the user something after a failure, and a
        // reply left over from an earlier case is not to be relied on.
        ui().respuestas = {Interfaz::vbNo};
        base.Sql(QStringLiteral("DELETE FROM AFIPWSFE"));
        QString rechazo;
        const auto [ok, r] = k.llamar(*this, rechazo);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(r.Cai.isEmpty()) << r.Cai.toStdString();
        // The voucher itself must also say E with no motive, not just the row. A caller that
        // copied the first copy's motive into the voucher before finding the second would be seen
        // here.
        EXPECT_EQ(r.RESULTADO, QStringLiteral("E"));
        EXPECT_TRUE(r.MOTIVO.isEmpty()) << r.MOTIVO.toStdString();
        const QString dicho = SinDecision(rechazo);
        // The word the callers use when copies give different values. It tells this refusal apart
        // from others that also store E and 91, such as an answer for another voucher, so the case
        // fails for the right reason.
        EXPECT_TRUE(dicho.contains(QStringLiteral("distintos"))) << dicho.toStdString();
    }
}

// A list entry (an error, an observation, an event) that gives its code or
// its text twice with two values, in either order, decides nothing in every
// caller that reads it: no approval, no "done", no "not registered", no code
// or text of it on the row or in a box; one box says why, and the row (or
// the query's refusal) says the same.
TEST_P(TablaSenuelos, AListEntryGivingItsCodeOrTextTwiceDecidesNothing)
{
    RespuestasAfip::Comprobante c;
    const QString cae = QStringLiteral("76501234567890");
    const QString aprobada = RespuestasAfip::Autorizado(c, cae);
    // the text with que written right after donde
    auto tras = [](QString t, const QString& donde, const QString& que) { return t.replace(donde, donde + que); };
    // An approval that carries an observation: result A and a CAE, with 10048 in our detail. It
    // makes sure that doubling a code matters in a list which, read plainly, does not stand in the
    // way of approval.
    const QString observada = RespuestasAfip::Aprobacion(
        c, RespuestasAfip::Detalle(c, QStringLiteral("A"),
                                   RespuestasAfip::Cae(cae) + QStringLiteral("<Observaciones><Obs><Code>10048</Code><Msg>Otra</Msg></Obs>"
                                                                             "</Observaciones>")));
    const QString consulta602 = Consulta602();
    const QString fex = Grabacion(QStringLiteral("fex"), QStringLiteral("authorizev1_A.xml"));
    const QString mtxca = Grabacion(QStringLiteral("mtxca"), QStringLiteral("autorizar_A.xml"));
    const QString resultadoA = QStringLiteral("<resultado>A</resultado>");
    const QString cancelada = Grabacion(QStringLiteral("fce"), QStringLiteral("informarCancelacionTotalFECred_1107.xml"));
    using Llamada = std::function<std::pair<bool, ClsCtacliWSFE>(TablaSenuelos&, QString&)>;
    // an issue of the voucher, or a query of it (registered before)
    auto solicitar = [](ClsCtacliWSFE (*voucher)(), bool (*f)(ClsCtacliWSFE&)) -> Llamada {
        // Copies the two function pointers into the returned lambda, since the enclosing call has
        // ended when it runs. The voucher is made inside, at each call, because one case runs up
        // to six times.
        return [=](TablaSenuelos& t, QString&) {
            ClsCtacliWSFE r = t.Voucher(voucher());
            return std::make_pair(f(r), r);
        };
    };
    auto consultar = [](ClsCtacliWSFE (*voucher)(), bool (*f)(qint32, ClsCtacliWSFE&, QString*)) -> Llamada {
        return [=](TablaSenuelos& t, QString& rechazo) {
            ClsCtacliWSFE r = t.Voucher(voucher());
            // Set before the query for the same reason as in the tests above: only a voucher that
            // was registered can show that it was wrongly declared missing.
            r.RegistradoEnAFIP = true;
            return std::make_pair(f(1, r, &rechazo), r);
        };
    };
    const Llamada fev1 = solicitar(PruebaAfip::Factura, SolicitarCAEWSFEv1);
    const Llamada fev1Consulta = consultar(PruebaAfip::Factura, ConsultarComprobanteWSFEv1);
    const Llamada exportacion = solicitar(Exportacion, SolicitarCAEWSFEX);
    const Llamada exportacionConsulta = consultar(Exportacion, ConsultarComprobanteWSFEX);
    const Llamada items = solicitar(FacturaMTXCA, SolicitarCAEWSMTXCA);
    const Llamada itemsConsulta = consultar(FacturaMTXCA, ConsultarComprobanteWSMTXCA);
    // the credit invoice 3-45 whose total cancellation is informed (1107: already done)
    const Llamada cancelacion = [](TablaSenuelos& t, QString&) {
        ClsCtacliWSFE r = t.Voucher();
        r.CODIGO = QStringLiteral("FCE");
        r.CodigoAFIP = QStringLiteral("201");
        // Thirteen digits, five of point of sale and eight of number: 00003 and 00000045. With
        // type 201 and the issuer's CUIT they make up the invoice's identity.
        r.NROREAL = QStringLiteral("0000300000045");
        r.CLTEPROV = QStringLiteral("P");
        r.ACCION = QStringLiteral("FCE Cancelar");
        r.OpcionFCE = QStringLiteral("ADC");
        r.TOTALML = 0;
        return std::make_pair(InformarCancelacionTotalFCE(QStringLiteral("30-71111111-2"), r), r);
    };
    // hoja is the text the answer holds and otra the text put next to it, so one list entry ends
    // up with two codes or two texts. In the two cases that double FEXErr or FEXEvents it is the
    // whole element instead. Values include the harmless 0, since a code of 0 beside a real one
    // must not cancel it.
    const struct {
        const char* caso;
        const char* metodo;
        const char* eco;
        QString respuesta;
        QString hoja, otra;  // the leaf as the answer gives it, and its other value
        std::function<void()> preparar;
        Llamada llamar;
    } casos[] = {
        {"FEv1: an error's code beside our approval", "FECAESolicitar", nullptr, tras(aprobada, QStringLiteral("</FeDetResp>"), Errores10016),
         QStringLiteral("<Code>10016</Code>"), QStringLiteral("<Code>0</Code>"), {}, fev1},
        {"FEv1: an error's text", "FECAESolicitar", nullptr, tras(aprobada, QStringLiteral("</FeDetResp>"), Errores10016),
         QStringLiteral("<Msg>Fecha fuera de rango</Msg>"), QStringLiteral("<Msg>Otra</Msg>"), {}, fev1},
        {"FEv1: an observation's code in our rejected detail", "FECAESolicitar", nullptr, Rechazo(), QStringLiteral("<Code>10015</Code>"),
         QStringLiteral("<Code>10016</Code>"), {}, fev1},
        {"FEv1: an observation's code in our approved detail", "FECAESolicitar", nullptr, observada, QStringLiteral("<Code>10048</Code>"),
         QStringLiteral("<Code>10049</Code>"), {}, fev1},
        {"FEv1: an event's code beside our approval", "FECAESolicitar", nullptr,
         tras(aprobada, QStringLiteral("</FeDetResp>"), QStringLiteral("<Events><Evt><Code>12</Code><Msg>Aviso</Msg></Evt></Events>")),
         QStringLiteral("<Code>12</Code>"), QStringLiteral("<Code>13</Code>"), {}, fev1},
        {"FEv1: the query's not registered", "FECompConsultar", nullptr, consulta602, QStringLiteral("<Code>602</Code>"),
         QStringLiteral("<Code>10</Code>"), {}, fev1Consulta},
        {"WSFEX: the error's code beside our approval", "FEXAuthorize", "Id", fex, QStringLiteral("<ErrCode>0</ErrCode>"),
         QStringLiteral("<ErrCode>1000</ErrCode>"), Exportador, exportacion},
        {"WSFEX: the error's text", "FEXAuthorize", "Id", fex, QStringLiteral("<ErrMsg>OK</ErrMsg>"), QStringLiteral("<ErrMsg>Otro</ErrMsg>"),
         Exportador, exportacion},
        {"WSFEX: the event's code beside our approval", "FEXAuthorize", "Id", fex, QStringLiteral("<EventCode>0</EventCode>"),
         QStringLiteral("<EventCode>21</EventCode>"), Exportador, exportacion},
        // the result's error and events, which the schema gives once, given twice
        {"WSFEX: the error twice", "FEXAuthorize", "Id", fex, QStringLiteral("<FEXErr><ErrCode>0</ErrCode><ErrMsg>OK</ErrMsg></FEXErr>"),
         QStringLiteral("<FEXErr><ErrCode>1000</ErrCode><ErrMsg>Otro</ErrMsg></FEXErr>"), Exportador, exportacion},
        {"WSFEX: the events twice", "FEXAuthorize", "Id", fex,
         QStringLiteral("<FEXEvents><EventCode>0</EventCode><EventMsg>Ok</EventMsg></FEXEvents>"),
         QStringLiteral("<FEXEvents><EventCode>21</EventCode><EventMsg>Otro</EventMsg></FEXEvents>"), Exportador, exportacion},
        {"WSFEX: the query's not registered", "FEXGetCMP", nullptr, Grabacion(QStringLiteral("fex"), QStringLiteral("getcmpv1_1020.xml")),
         QStringLiteral("<ErrCode>1020</ErrCode>"), QStringLiteral("<ErrCode>1000</ErrCode>"), Exportador, exportacionConsulta},
        {"WSMTXCA: an error's code of our rejection", "autorizarComprobante", nullptr,
         Grabacion(QStringLiteral("mtxca"), QStringLiteral("autorizar_R.xml")), QStringLiteral("<codigo>1505</codigo>"),
         QStringLiteral("<codigo>1000</codigo>"), Exportador, items},
        {"WSMTXCA: an observation's code beside our approval", "autorizarComprobante", nullptr,
         tras(mtxca, resultadoA,
              QStringLiteral("<arrayObservaciones><codigoDescripcion><codigo>2001</codigo><descripcion>Otra</descripcion>"
                             "</codigoDescripcion></arrayObservaciones>")),
         QStringLiteral("<codigo>2001</codigo>"), QStringLiteral("<codigo>2002</codigo>"), Exportador, items},
        {"WSMTXCA: an event's text beside our approval", "autorizarComprobante", nullptr,
         tras(mtxca, resultadoA, QStringLiteral("<evento><codigo>12</codigo><descripcion>Aviso</descripcion></evento>")),
         QStringLiteral("<descripcion>Aviso</descripcion>"), QStringLiteral("<descripcion>Otro</descripcion>"), Exportador, items},
        {"WSMTXCA: the query's not registered", "consultaComprobanteRequest", nullptr,
         Grabacion(QStringLiteral("mtxca"), QStringLiteral("consultar_1503.xml")), QStringLiteral("<codigo>1503</codigo>"),
         QStringLiteral("<codigo>1000</codigo>"), Exportador, itemsConsulta},
        {"wsfecred: the cancellation's already done", "informarCancelacionTotalFECredRequest", nullptr, cancelada,
         QStringLiteral("<codigo>1107</codigo>"), QStringLiteral("<codigo>1108</codigo>"), {}, cancelacion},
        {"wsfecred: the already done's text", "informarCancelacionTotalFECredRequest", nullptr, cancelada,
         QStringLiteral("<descripcion>La factura ya se encuentra cancelada</descripcion>"), QStringLiteral("<descripcion>Otra</descripcion>"),
         {}, cancelacion},
    };
    for (const auto& k : casos) {
        // The replacement below acts on each occurrence. Were the leaf there twice, two entries
        // would be doubled, and the case would no longer be about a single one.
        ASSERT_EQ(k.respuesta.count(k.hoja), 1) << k.caso;
        // the other leaf as written, empty, and its value in a CDATA piece and a text
        QList<std::pair<const char*, QString>> formas{{"", k.otra}};
        // abre is the first position after the opening tag and cierra the start of the last
        // closing tag. In "<Code>0</Code>" they are 6 and 7, and the value is "0". Taking the last
        // closing tag makes the value of a nested element its whole inside, markup included.
        const qsizetype abre = k.otra.indexOf(QLatin1Char('>')) + 1, cierra = k.otra.lastIndexOf(QStringLiteral("</"));
        const QString valor = k.otra.mid(abre, cierra - abre);
        // Builds "<Code/>" from "<Code>0</Code>" by cutting the ">" and closing the tag at once.
        // An empty leaf beside a full one is still a second value. Nested elements are left out,
        // as their value holds a "<".
        if (!valor.isEmpty() && !valor.contains(QLatin1Char('<'))) formas.append({", empty", k.otra.left(abre - 1) + QStringLiteral("/>")});
        // "1000" becomes a CDATA piece with "1" followed by the text "000", which XML reads as the
        // one value 1000. A reader that took only the first piece would see 1. Values of a single
        // character cannot be split, so "0" gets no such form.
        if (valor.size() > 1 && !valor.contains(QLatin1Char('<'))) {
            formas.append({", in pieces", k.otra.left(abre) + QStringLiteral("<![CDATA[") + valor.left(1) + QStringLiteral("]]>") +
                                              valor.mid(1) + k.otra.mid(cierra)});
        }
        // Each form is tried with the other value after ours and before it, so neither taking the
        // first leaf nor taking the last passes. A plain leaf with a longer value makes 3 forms in
        // 2 orders, or 6 runs; a nested element makes 2.
        for (const auto& [forma, otra] : formas)
        for (const bool antes : {false, true}) {
            SCOPED_TRACE(std::string(k.caso) + forma + (antes ? ", the other value first" : ", the other value second"));
            Ajustes();
            if (k.preparar) k.preparar();
            auto respuesta = ServicioFalso::Respuesta::Texto(
                200, QString(k.respuesta).replace(k.hoja, antes ? otra + k.hoja : k.hoja + otra));
            if (k.eco) respuesta.eco = {QString::fromLatin1(k.eco)};
            servidor->Fijar(QString::fromLatin1(k.metodo), respuesta);
            // Resets the count of requests, so that the expectation of exactly one below concerns
            // this run alone.
            servidor->Olvidar();
            ui().cajas.clear();
            ui().respuestas = {Interfaz::vbNo};
            base.Sql(QStringLiteral("DELETE FROM AFIPWSFE"));
            QString rechazo;
            const auto [ok, r] = k.llamar(*this, rechazo);
            // One request proves that the caller did reach the service with this method, and that
            // an undecided answer did not make it send the voucher or the query a second time.
            EXPECT_EQ(servidor->Cuenta(QString::fromLatin1(k.metodo)), 1);
            EXPECT_FALSE(ok);
            EXPECT_TRUE(r.Cai.isEmpty()) << r.Cai.toStdString();
            const QString dicho = SinDecision(rechazo);
            // Two wordings are accepted because there are two findings: a leaf given with
            // different values, and an element given more than once where a single one is allowed.
            EXPECT_TRUE(dicho.contains(QStringLiteral("valores distintos de ")) || dicho.contains(QStringLiteral("más de una vez")))
                << dicho.toStdString();
            // These labels come before a code, a motive or an event in a box, or announce that the
            // voucher is missing. Finding one would mean that a value of the doubled entry was
            // read and shown as settled.
            for (const auto& caja : ui().cajas)
                for (const char* tomado : {"Código =", "Motivo =", "Código de Evento", "NO está registrado"})
                    EXPECT_FALSE(caja.texto.contains(QString::fromUtf8(tomado))) << caja.texto.toStdString();
        }
    }
}

// The same for the queries of tables and values and the CAE check: copies
// of the result that list other errors, or give the check other results,
// decide nothing, in either order: the query fails with one box that says
// so, never with a code of one copy, a table or a value of one copy, or
// "not valid".
TEST_P(TablaSenuelos, CopiesOfAQuerysResultThatDisagreeDecideNothing)
{
    const QString ok = QStringLiteral("<ErrCode>0</ErrCode><ErrMsg>OK</ErrMsg>");
    const QString error = QStringLiteral("<ErrCode>1000</ErrCode><ErrMsg>Otro</ErrMsg>");
    // the answer with its result copied, the copy's error (or the first's) changed
    auto fex = [&](const char* archivo, const char* resultado, bool errorPrimero) {
        // Copies the result with an error in the second copy or, when errorPrimero is set, in the
        // first.
        const QString t = Grabacion(QStringLiteral("param"), QString::fromLatin1(archivo));
        const QString r = QString::fromLatin1(resultado);
        // For the reverse order the error is first put in the answer itself and the copy gets the
        // clean text back, since Copia changes only the second copy. Both orders are needed: a
        // reader that stops at the first copy would fail in one and pass in the other.
        return errorPrimero ? Copia(QString(t).replace(ok, error), r, error, ok) : Copia(t, r, ok, error);
    };
    const QString consultaCae = QStringLiteral("<FEConsultaCAERequestResponse xmlns=\"%1\"><FEConsultaCAERequestResult><Resultado>1"
                                               "</Resultado><RError><percode>0</percode><perrmsg>OK</perrmsg></RError>"
                                               "</FEConsultaCAERequestResult></FEConsultaCAERequestResponse>");
    auto valido = [&](const char* primero, const char* segundo) {
        // The only ">1<" in the template is the Resultado, so this sets the first copy's value and
        // Copia then changes the second's: valido("1", "0") says valid and then not valid.
        return Copia(RespuestasAfip::Sobre(V0, QString(consultaCae).replace(QStringLiteral(">1<"), QLatin1Char('>') + QLatin1String(primero) + QLatin1Char('<'))),
                     QStringLiteral("FEConsultaCAERequestResult"), QStringLiteral("<Resultado>") + QLatin1String(primero),
                     QStringLiteral("<Resultado>") + QLatin1String(segundo));
    };
    // Shared by the lambdas below, which hold it by reference and overwrite it at each call. It is
    // declared before them so that it outlives them, and its content is not checked.
    QString respuesta;
    const struct {
        const char* caso;
        const char* metodo;
        QString respuesta;
        std::function<bool()> consultar;
    } casos[] = {
        {"FEXGetPARAM_MON: 0, then 1000", "FEXGetPARAM_MON", fex("FEXGetPARAM_MON.xml", "FEXGetPARAM_MONResult", false),
         [&] { return FEXGetPARAM_MON(respuesta); }},
        {"FEXGetPARAM_MON: 1000, then 0", "FEXGetPARAM_MON", fex("FEXGetPARAM_MON.xml", "FEXGetPARAM_MONResult", true),
         [&] { return FEXGetPARAM_MON(respuesta); }},
        {"FEXGetLast_ID: 0, then 1000", "FEXGetLast_ID", fex("FEXGetLast_ID.xml", "FEXGetLast_IDResult", false),
         [&] {
             // A place for the query to write to. It is not compared: what counts is that the
             // query returns false and shows no value.
             qint64 id = 0;
             return FEXGetLast_ID(respuesta, id, 1);
         }},
        {"FEXGetLast_ID: 1000, then 0", "FEXGetLast_ID", fex("FEXGetLast_ID.xml", "FEXGetLast_IDResult", true),
         [&] {
             qint64 id = 0;
             return FEXGetLast_ID(respuesta, id, 1);
         }},
        {"FEXGetPARAM_Ctz: 0, then 1000", "FEXGetPARAM_Ctz", fex("FEXGetPARAM_Ctz.xml", "FEXGetPARAM_CtzResult", false),
         [&] {
             double cotizacion = 0;
             return FEXGetPARAM_Ctz(respuesta, QStringLiteral("DOL"), cotizacion, 1);
         }},
        {"FEXGetPARAM_PtoVenta: 1000, then 0", "FEXGetPARAM_PtoVenta",
         fex("FEXGetPARAM_PtoVenta.xml", "FEXGetPARAM_PtoVentaResult", true), [&] { return FEXGetPARAM_PtoVenta(respuesta); }},
        {"FEXGetLast_CMP: 0, then 1000", "FEXGetLast_CMP", fex("FEXGetLast_CMP.xml", "FEXGetLast_CMPResult", false),
         [&] {
             QString numero;
             return FEXGetLast_CMP(QStringLiteral("00005"), QStringLiteral("19"), respuesta, numero, 1);
         }},
        {"FEParamGetTiposCbte: none, then 10016", "FEParamGetTiposCbte",
         Copia(Grabacion(QStringLiteral("param"), QStringLiteral("FEParamGetTiposCbte.xml")), QStringLiteral("FEParamGetTiposCbteResult"),
               QStringLiteral("</ResultGet>"), QStringLiteral("</ResultGet>") + Errores10016),
         [&] { return FEParamGetTiposCbte(respuesta); }},
        {"FECompUltimoAutorizado: none, then 10016", "FECompUltimoAutorizado",
         Copia(UltimoV1(), QStringLiteral("FECompUltimoAutorizadoResult"), QStringLiteral("<CbteNro>77</CbteNro>"),
               QStringLiteral("<CbteNro>77</CbteNro>") + Errores10016),
         [&] {
             QString ultimo;
             return UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), respuesta, ultimo, true);
         }},
        {"consultarUltimoComprobanteAutorizado: none, then 1503", "consultarUltimoComprobanteAutorizado",
         Copia(Grabacion(QStringLiteral("mtxca"), QStringLiteral("ultimo_0.xml")),
               QStringLiteral("ns1:consultarUltimoComprobanteAutorizadoResponse"), QStringLiteral("<numeroComprobante>0</numeroComprobante>"),
               QStringLiteral("<numeroComprobante>0</numeroComprobante><arrayErrores><codigoDescripcion><codigo>1503</codigo>"
                              "<descripcion>no existe</descripcion></codigoDescripcion></arrayErrores>")),
         [&] {
             QString numero;
             return UltimoComprobanteWSMTXCA(QStringLiteral("00005"), QStringLiteral("1"), respuesta, numero, true);
         }},
        {"FEConsultaCAERequest: valid, then not", "FEConsultaCAERequest", valido("1", "0"),
         [this] {
             ClsCtacliWSFE r = Voucher();
             // The check is about a CAE the voucher already has, so one must be set before the
             // call; a voucher from Voucher() alone has not been authorised.
             r.Cai = QStringLiteral("76501234567890");
             return ValidarCAE(r);
         }},
        {"FEConsultaCAERequest: not valid, then valid", "FEConsultaCAERequest", valido("0", "1"),
         [this] {
             ClsCtacliWSFE r = Voucher();
             r.Cai = QStringLiteral("76501234567890");
             return ValidarCAE(r);
         }},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        Ajustes();
        // Applied to all the cases, whichever service they use, so that they share one issuer.
        // Ajustes runs first and would otherwise undo it.
        Exportador();
        servidor->Fijar(QString::fromLatin1(k.metodo), ServicioFalso::Respuesta::Texto(200, k.respuesta));
        ui().cajas.clear();
        EXPECT_FALSE(k.consultar());
        // One box in total: a query that reported each copy separately, or added its own failure
        // to the reader's, would show two. This is not fatal, and the loop after it is sound for
        // an empty list.
        EXPECT_EQ(ui().cajas.size(), 1u);
        for (const auto& c : ui().cajas) {
            EXPECT_TRUE(c.texto.contains(QStringLiteral("distintos"))) << c.texto.toStdString();
            // These are the labels under which the callers show a code, a verdict on the CAE, a
            // rate or a last number. "NO Válido" matters most: with the copies at odds, the CAE is
            // neither confirmed nor denied.
            for (const char* dicho : {"Código de Error", "Código =", "Comprobante NO Válido", "Cotización =", "Número de Comprobante ="})
                EXPECT_FALSE(c.texto.contains(QString::fromUtf8(dicho))) << c.texto.toStdString();
        }
    }
}

namespace {

// What a reader takes from an answer through the gate: the verdict, every
// text below our nodes, the leaves of the result they lie in, and the lists
// of errors, observations and events read below it.
QString Lectura(const Identidad::Operacion& op, const QString& respuesta, const QStringList& enviados, const QStringList& hojas,
                Identidad::Clase clase)
{
    // Passes the answer through the gate alone, without the caller, the database or the service.
    // The result is one text for comparing two answers, so it needs only to be complete and
    // repeatable, not readable.
    DocumentoXml::Documento d;
    EXPECT_TRUE(d.Cargar(respuesta));
    const Identidad::Paso paso = Identidad::Revisar(op, d, enviados, clase);
    // An accepted answer has an empty motive, so the text then begins with the line break. The
    // test below relies on this to tell acceptance from refusal.
    QString t = Identidad::Motivo(paso.veredicto) + QLatin1Char('\n');
    for (const DocumentoXml::Nodo& n : paso.nodos)
        n.RecorrerTextos([&](const QString& texto, const QStringList& ancestros) {
            // Blank texts are left out, so the layout between elements does not count. Each value
            // is written with the first name in its list of ancestors; value(0) gives an empty
            // name and not an error if the list is empty.
            if (!texto.trimmed().isEmpty()) t += ancestros.value(0) + QLatin1Char('=') + texto.trimmed() + QLatin1Char(' ');
            return true;
        });
    for (const QString& h : hojas)
        for (const DocumentoXml::Nodo& n : AFIPWS::Emision::Copias(paso.errores, h)) t += h + QLatin1Char('=') + n.Texto() + QLatin1Char(' ');
    Codigos c;
    Mensajes m;
    // The same three readers the callers use for their lists, run on the gate's node for errors. A
    // decoy error that got past the gate would show here as an extra line with its code and text.
    // m.value tolerates a list of messages shorter than that of codes.
    for (const auto leer : {&AFIPWS::LeerErrores, &AFIPWS::LeerObservaciones, &AFIPWS::LeerEventos}) {
        leer(paso.errores, c, m);
        for (qsizetype i = 0; i < c.size(); ++i) t += QStringLiteral("\n%1 %2").arg(c[i]).arg(m.value(i));
    }
    return t;
}

// A recorded answer and what is needed to judge it without a caller: enviados holds the values the
// request would have sent, given directly to the gate, so they must be those the recording
// answers. For the export authorisation they start with the request's id, "00005123", and so take
// the place of the echo.
struct FilaPuerta {
    const Identidad::Operacion* op;
    const char* carpeta;
    const char* archivo;
    QStringList enviados;
    QStringList hojas, agregados;
    const char* nodo;
    // Empty by default, which means no copied entry. Only the invoice list names one, as it is the
    // only answer here with several objects to tell apart.
    const char* entrada = "";
    const char* clave = "";
};

} // namespace

// The operations whose callers run in their own fixtures with other
// vouchers: every value their readers take lies below the gate's nodes, and
// a decoy outside them changes none, for an answer and for a refusal.
TEST(TablaSenuelosPuerta, DecoysLeaveEveryValueBelowTheNodesAsItWas)
{
    // Code 1107 is the one taken elsewhere for a cancellation already done, so a decoy with it is
    // a meaningful error and not an arbitrary number.
    const QString arrayErrores = QStringLiteral("<arrayErrores><codigoDescripcion><codigo>1107</codigo><descripcion>ya"
                                                "</descripcion></codigoDescripcion></arrayErrores>");
    const QString fexErr = QStringLiteral("<FEXErr><ErrCode>1020</ErrCode><ErrMsg>no existe</ErrMsg></FEXErr>");
    const FilaPuerta filas[] = {
        {&Identidad::Op::FEXAutorizar, "fex", "authorizev1_A.xml",
         {"00005123", "30712345671", "19", "5", "42", "20191105"}, {"Resultado", "Cae", "Fch_venc_Cae", "ErrCode"}, {fexErr},
         "FEXAuthorizeResult"},
        {&Identidad::Op::FEXConsultar, "fex", "getcmpv1.xml", {"19", "5", "42"}, {"Resultado", "Cae", "Imp_total", "ErrCode"},
         {fexErr}, "FEXGetCMPResult"},
        {&Identidad::Op::MTXCAAutorizar, "mtxca", "autorizar_A.xml",
         {"30712345671", "1", "5", "42", "2019-11-05"}, {"resultado", "CAE", "fechaVencimientoCAE"}, {arrayErrores},
         "autorizarComprobanteResponse"},
        {&Identidad::Op::MTXCAConsultar, "mtxca", "consultar.xml", {"1", "5", "42"}, {"codigoAutorizacion", "importeTotal"},
         {arrayErrores}, "consultarComprobanteResponse"},
        {&Identidad::Op::FCERechazarNota, "fce", "rechazarNotaDC_A.xml", {"30711111112", "202", "3", "46"}, {"resultado"},
         {arrayErrores}, "rechazarNotaDCReturn"},
        {&Identidad::Op::FCEHistorial, "fce", "consultarHistorialEstados.xml", {"30711111112", "201", "3", "45"},
         {"estado", "fechaHoraEstado"}, {arrayErrores}, "consultarHistorialEstadosComprobanteReturn"},
        {&Identidad::Op::FCECtaCte, "fce", "consultarCtaCte_pes.xml", {"30711111112", "201", "3", "45"},
         {"saldoAceptado", "codMoneda", "estado", "opcionTransferencia"}, {arrayErrores}, "consultarCtaCteReturn"},
        {&Identidad::Op::FCEComprobantes, "fce", "consultarComprobantes.xml", {"30711111112", "201", "12", "123"},
         {"estado", "opcionTransferencia"}, {arrayErrores}, "consultarComprobantesReturn", "comprobante", "nroCmp"},
    };
    for (const FilaPuerta& f : filas) {
        SCOPED_TRACE(f.op->nombre.toStdString());
        Senuelos::Pedido p = Senuelos::Armar(Grabacion(QString::fromLatin1(f.carpeta), QString::fromLatin1(f.archivo)), f.hojas,
                                             f.agregados, f.nodo, f.entrada, f.clave);
        // the copied entry is the first, another voucher's: its new number must name none of ours either
        p.otro = Senuelos::OtroNroCmp;
        // The gate is asked twice, for an answer and for a refusal, as the kind may change which
        // nodes it hands over. Each kind has its own clean reading, and the variants are compared
        // only within it.
        for (Identidad::Clase clase : {Identidad::Clase::Respuesta, Identidad::Clase::Rechazo}) {
            const QString limpia = Lectura(*f.op, p.respuesta, f.enviados, f.hojas, clase);
            // Requires the clean answer to be accepted. If the values in enviados did not fit the
            // recording, the readings with and without decoys would be the same refusal, and the
            // comparison would prove nothing.
            EXPECT_TRUE(limpia.startsWith(QLatin1Char('\n'))) << limpia.toStdString();
            for (const Senuelos::Variante& v : Senuelos::Variantes(p))
                EXPECT_EQ(Lectura(*f.op, v.texto, f.enviados, f.hojas, clase), limpia) << v.nombre.toStdString();
            EXPECT_EQ(Lectura(*f.op, Senuelos::Todos(p), f.enviados, f.hojas, clase), limpia);
        }
    }
}

// Every Argentine operation is in the table: a row that runs its caller
// (here, or in its callers' tests), or the reason its answer names nothing.
// One whose gate hands over a node of its own runs its caller.
TEST(TablaSenuelosCompleta, EveryArgentineOperationHasARow)
{
    // Holds addresses, so the lookups below compare identity and not names. Tabla may give an
    // operation several times, once for each kind of answer, which does no harm in a list that is
    // only searched.
    QList<const Identidad::Operacion*> con;
    for (const FilaTabla& f : Tabla()) con << f.op;
    for (const auto& [op, prueba] : EnOtrasPruebas) con << op;
    for (const Identidad::Operacion* op : Identidad::Operaciones()) {
        if (op->pais != QLatin1String("AR")) continue;
        SCOPED_TRACE(op->nombre.toStdString());
        // sinIdentidad is the written reason why an answer names nothing, and an empty one is no
        // excuse. A new operation added to Identidad::Operaciones with neither a row nor a reason
        // fails here under its own name.
        EXPECT_TRUE(con.contains(op) || !op->sinIdentidad.isEmpty());
        // A stricter rule for operations with a node: there is something of ours for a decoy to be
        // mistaken for, so a reason does not do in place of a row.
        if (!op->nodo.isEmpty()) {
            EXPECT_TRUE(con.contains(op));
        }
    }
}

// Repeats the TablaSenuelos tests on each of the three engines, since they read what was really
// stored. The tests on the gate and on completeness are plain TESTs and run once, as they use no
// database. The function makes the engine part of each test's name, where GoogleTest wants
// distinct names.
INSTANTIATE_TEST_SUITE_P(Motores, TablaSenuelos, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });
