/*
 * Gets the authorisation (CAE) of export vouchers from the tax authority's web service and looks
 * up vouchers it already has registered. A request is first logged as a row, then built as SOAP
 * text from the voucher, sent, checked to be about this very voucher, and its outcome written both
 * to the voucher and to the row. The lookup serves that path twice: before sending, when the row
 * is an earlier one, and after an approval marked as re-processed. Both documents take token,
 * issuer and service version from the shared company settings, so a token must be there before
 * either is built.
 */
#include "einvoice/AFIPWSFEX.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSEmision.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EscritorLineas.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

namespace AFIPWS {

using namespace Emision;
using namespace Interfaz;

namespace {

const QString Declaracion = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
// Leaves the envelope element open: both document builders start with this text and must close
// soap:Envelope themselves as their last step.
const QString Sobre = QStringLiteral(
    "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">");

// A reference to the shared settings, not a copy, so a token renewed by ObtenerTokenYSign is seen
// by the next document built.
Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }
// Only the exact text "1" selects the newer service; an empty or different setting means the older
// one. The namespace, several tag names and some fields hang on this answer, so it must not change
// between building a document and reading its reply.
bool V1() { return P().WSVersionXMLFEX == QLatin1String("1"); }

// Writes the credentials inside an Auth element that the caller has opened and will close. It
// takes whatever the settings hold at that moment and does not check that a token is present.
void Autenticacion(EscritorLineas& e)
{
    e.Hoja(15, QStringLiteral("Token"), Escapar(P().WSToken.trimmed()))
        .Hoja(15, QStringLiteral("Sign"), Escapar(P().WSSign.trimmed()))
        .Hoja(15, QStringLiteral("Cuit"), Escapar(P().CuitNumerico));
}

bool Es(const QString& v, const char* a, const char* b) { return v == QLatin1String(a) || v == QLatin1String(b); }

// The authorisation of the voucher sent under the request's Id, by this
// issuer on this date: empty when it is, else why not.
QStringList Enviado(const ClsCtacliWSFE& r, const QString& idSolicitud)
{
    // The values are matched by position, so their order is part of the contract with
    // RevisarAutorizacion: request Id, issuer, voucher type, point of sale, number, date. The
    // lookup passes a shorter list of its own, with type, point of sale and number.
    return {idSolicitud, Types::ParametrosEmpresa.CuitNumerico, r.CodigoAFIP, PuntoVenta(r.NROREAL), Numero(r.NROREAL),
            FechaCompacta(r.FecEmision)};
}

// Call it only once the CAE and its due date are in the voucher; both callers do so. ArmarValorQR
// has to run first, because the image is made from the ValorQR of the same voucher.
void GuardarQR(ClsCtacliWSFE& r)
{
    ArmarValorQR(r);
    r.GuardarQRImagen(r.ValorQR, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
}

} // namespace

// Keep the trailing slash: callers append the operation's name straight to this text, and the
// builders use it unchanged as the namespace of the request.
QString EspacioFEX()
{
    return V1() ? QStringLiteral("http://ar.gov.afip.dif.fexv1/") : QStringLiteral("http://ar.gov.afip.dif.fex/");
}

// Builds the authorisation request from the voucher and the Id given. It is not a pure reader: for
// some units of measure it sets item values of r to zero, and the voucher keeps them after the
// call. Currency and rate must be settled beforehand, since they are written as found.
QString DocumentoFEXAuthorize(ClsCtacliWSFE& r, const QString& id)
{
    const bool v1 = V1();
    const QString codigo = r.CodigoAFIP.trimmed();
    const QString tipoExpo = r.TIPOEXPORTACION.trimmed();
    // Codes 20 and 21 take the notes' path: the permit field stays empty, and they alone may name
    // the voucher they apply to.
    const bool nota = Es(codigo, "20", "21");
    EscritorLineas e;
    e.Linea(0, Declaracion).Linea(0, Sobre).Abre(3, QStringLiteral("soap:Body"));
    e.Linea(7, QStringLiteral("<FEXAuthorize xmlns=\"") + EspacioFEX() + QStringLiteral("\">")).Abre(11, QStringLiteral("Auth"));
    Autenticacion(e);
    e.Cierra(12, QStringLiteral("Auth")).Abre(12, QStringLiteral("Cmp"));
    const int s = 15;
    // Tag names differ between service versions even in their capitals, and XML tells capitals
    // apart. The newer type tag is Cbte_Tipo here but Cbte_tipo in the associated voucher and in
    // the lookup, so these names must not be unified.
    e.Hoja(s, QStringLiteral("Id"), id)
        .Hoja(s, QStringLiteral("Fecha_cbte"), FechaCompacta(r.FecEmision))
        .Hoja(s, v1 ? QStringLiteral("Cbte_Tipo") : QStringLiteral("Tipo_cbte"), Escapar(r.CodigoAFIP))
        .Hoja(s, QStringLiteral("Punto_vta"), Escapar(PuntoVenta(r.NROREAL)))
        .Hoja(s, QStringLiteral("Cbte_nro"), Escapar(Numero(r.NROREAL)))
        .Hoja(s, QStringLiteral("Tipo_expo"), Escapar(r.TIPOEXPORTACION));
    // Three outcomes: an empty field for notes and export types 2 and 4, "S" with a permit block
    // when Despacho has text, "N" alone otherwise. For example, code 19 with type 1 and a blank
    // Despacho gives "N" and no Permisos element.
    if (nota || Es(tipoExpo, "2", "4")) {
        e.Hoja(s, QStringLiteral("Permiso_existente"), QString());
    } else {
        const bool existe = !r.Despacho.trimmed().isEmpty();
        e.Hoja(s, QStringLiteral("Permiso_existente"), existe ? QStringLiteral("S") : QStringLiteral("N"));
        if (existe)
            e.Abre(19, QStringLiteral("Permisos"))
                .Abre(23, QStringLiteral("Permiso"))
                .Hoja(27, QStringLiteral("Id_permiso"), Escapar(r.Despacho))
                .Hoja(27, QStringLiteral("Dst_merc"), Escapar(r.PAISDESTINO))
                .Cierra(23, QStringLiteral("Permiso"))
                .Cierra(19, QStringLiteral("Permisos"));
    }
    // The two tax identifiers travel in one field, joined by a space; the trim removes that space
    // when either of them is empty.
    e.Hoja(s, QStringLiteral("Dst_cmp"), Escapar(r.CodPais))
        .Hoja(s, QStringLiteral("Cliente"), r.RAZONSOCIAL())
        .Hoja(s, QStringLiteral("Cuit_pais_cliente"), Once(r.CUIT))
        .Hoja(s, QStringLiteral("Domicilio_cliente"), r.DOMICILIO().trimmed())
        .Hoja(s, QStringLiteral("Id_impositivo"), Escapar((r.IDTRIBUTARIA1 + QLatin1Char(' ') + r.IDTRIBUTARIA2).trimmed()))
        .Hoja(s, QStringLiteral("Moneda_Id"), Escapar(r.MONEDAEXPORTACION))
        .Hoja(s, QStringLiteral("Moneda_ctz"), TextoNumero(r.Cotizacion))
        .Hoja(s, QStringLiteral("Obs_comerciales"), QString())
        .Hoja(s, QStringLiteral("Imp_total"), TextoNumero(r.TOTALML))
        .Hoja(s, QStringLiteral("Obs"), r.COMENTARIO());
    // CODAPLICADO only decides whether the block is written; the type sent is CodigoAplicadoAFIP.
    // A note without an applied voucher goes out with no Cmps_asoc element at all.
    if (!r.APLICADO.isEmpty() && !r.CODAPLICADO.isEmpty() && nota) {
        e.Abre(s, QStringLiteral("Cmps_asoc"))
            .Abre(19, QStringLiteral("Cmp_asoc"))
            .Hoja(23, v1 ? QStringLiteral("Cbte_tipo") : QStringLiteral("CBte_tipo"), Escapar(r.CodigoAplicadoAFIP))
            .Hoja(23, QStringLiteral("Cbte_punto_vta"), Escapar(PuntoVenta(r.APLICADO)))
            .Hoja(23, QStringLiteral("Cbte_nro"), Escapar(Numero(r.APLICADO)));
        // The associated voucher's issuer is the company itself, and only the newer version
        // carries this field.
        if (v1) e.Hoja(23, QStringLiteral("Cbte_cuit"), Escapar(P().CuitNumerico));
        e.Cierra(19, QStringLiteral("Cmp_asoc")).Cierra(s, QStringLiteral("Cmps_asoc"));
    }
    // "I" gives 2 and "P" gives 3; anything else, an empty language included, falls back to 1.
    const QString idioma = r.IDIOMACOMP == QLatin1String("I") ? QStringLiteral("2")
                           : r.IDIOMACOMP == QLatin1String("P") ? QStringLiteral("3")
                                                                : QStringLiteral("1");
    e.Hoja(s, QStringLiteral("Forma_pago"), r.CONDVENTA())
        .Hoja(s, QStringLiteral("Incoterms"), Escapar(r.INCOTERMS))
        .Hoja(s, QStringLiteral("Incoterms_Ds"), QString())
        .Hoja(s, QStringLiteral("Idioma_cbte"), idioma)
        .Abre(s, QStringLiteral("Items"));
    const int si = v1 ? 18 : 19;
    const int sh = si + 4;
    // The upper bound is inclusive, so ITCount is itself an index that gets read.
    for (int i = 0; i <= ClsCtacliWSFE::ITCount; ++i) {
        // One filled value is enough to send a row, so a line with only a description goes out
        // with zero amounts. A row with nothing but a discount counts only in the newer version,
        // as the older one has no field to carry it.
        const bool enviado = !r.ITCODIGO(i).isEmpty() || !r.ITDESCRIPCION(i).isEmpty() || r.ITIMPORTE(i) != 0 ||
                             (v1 && r.ITBONIFICACION(i) != 0);
        if (!enviado) continue;
        const QString unidad = r.ITPRESENTACIONFISCOEX(i);
        // For these three units the newer request carries zero quantity, price and discount, while
        // the item total is still sent. The zeros are stored in the voucher before the item is
        // written, because the lines below read the values back from it.
        if (v1 && (unidad == QLatin1String("00") || unidad == QLatin1String("97") || unidad == QLatin1String("99"))) {
            r.ITCANTIDAD.Fijar(i, 0);
            r.ITPRECIO.Fijar(i, 0);
            r.ITBONIFICACION.Fijar(i, 0);
        }
        e.Abre(si, QStringLiteral("Item"))
            .Hoja(sh, QStringLiteral("Pro_codigo"), r.ITCODIGO(i))
            .Hoja(sh, QStringLiteral("Pro_ds"), v1 ? Cortar(r.ITDESCRIPCION(i).trimmed(), 4000) : r.ITDESCRIPCION(i))
            .Hoja(sh, QStringLiteral("Pro_qty"), TextoNumero(r.ITCANTIDAD(i)))
            .Hoja(sh, QStringLiteral("Pro_umed"), Escapar(unidad))
            .Hoja(sh, QStringLiteral("Pro_precio_uni"), TextoNumero(r.ITPRECIO(i)));
        if (v1) e.Hoja(sh, QStringLiteral("Pro_bonificacion"), TextoNumero(r.ITBONIFICACION(i)));
        e.Hoja(sh, QStringLiteral("Pro_total_item"), TextoNumero(r.ITIMPORTE(i))).Cierra(si, QStringLiteral("Item"));
    }
    e.Cierra(s, QStringLiteral("Items"));
    // Comparing text works as comparing dates because year, month and day stand in that order with
    // fixed width: "20191031" sorts before "20191101" and gets no payment date, while "20191101"
    // itself gets one. All conditions must hold, so notes never carry the field.
    if (v1 && codigo.toInt() == 19 && Es(tipoExpo, "2", "4") && FechaCompacta(r.FecEmision) >= QLatin1String("20191101"))
        e.Hoja(s, QStringLiteral("Fecha_pago"), FechaCompacta(r.FECVENC));
    e.Cierra(v1 ? 11 : 12, QStringLiteral("Cmp"))
        .Cierra(8, QStringLiteral("FEXAuthorize"))
        .Cierra(4, QStringLiteral("soap:Body"))
        .Cierra(0, QStringLiteral("soap:Envelope"));
    return e.Texto();
}

// Asks for one voucher by type, point of sale and number alone. Neither the request's Id nor the
// date is sent, so the caller has to compare the rest of the data with the answer.
QString DocumentoFEXGetCMP(const ClsCtacliWSFE& r)
{
    EscritorLineas e;
    e.Linea(0, Declaracion).Linea(0, Sobre).Abre(3, QStringLiteral("soap:Body"));
    e.Linea(7, QStringLiteral("<FEXGetCMP xmlns=\"") + EspacioFEX() + QStringLiteral("\">")).Abre(11, QStringLiteral("Auth"));
    Autenticacion(e);
    e.Cierra(11, QStringLiteral("Auth"))
        .Abre(11, QStringLiteral("Cmp"))
        .Hoja(15, V1() ? QStringLiteral("Cbte_tipo") : QStringLiteral("Tipo_cbte"), Escapar(r.CodigoAFIP))
        .Hoja(15, QStringLiteral("Punto_vta"), Escapar(PuntoVenta(r.NROREAL)))
        .Hoja(15, QStringLiteral("Cbte_nro"), Escapar(Numero(r.NROREAL)))
        .Cierra(11, QStringLiteral("Cmp"))
        .Cierra(7, QStringLiteral("FEXGetCMP"))
        .Cierra(3, QStringLiteral("soap:Body"))
        .Cierra(0, QStringLiteral("soap:Envelope"));
    return e.Texto();
}

// Returns true only when the voucher ends up authorised, either by this request or because an
// earlier one turns out to be registered. Rejections, lost answers and doubtful approvals all
// return false. Once the request has been sent, the row is updated at the end whatever the
// outcome.
bool SolicitarCAEWSFEX(ClsCtacliWSFE& r)
{
    // Has to come first: the row, the request and the identity check all read the voucher's codes.
    AsignarCodigosAFIP(r);
    // A failure until the answer proves otherwise: the branch for service errors relies on this
    // value and does not set it again.
    QString resultado = QStringLiteral("E");
    // The hook may be unset, which also counts as failure. Asking for the token before inserting
    // the row means that a failed login leaves no row behind.
    if (!ObtenerTokenYSign || !ObtenerTokenYSign(QStringLiteral("wsfex"))) return false;
    // a rejected request's row and Id are its own: a later one gets others
    qint32 id = InsertarAFIPWSFE(r, QStringLiteral("S"), true);
    if (id == 0) return false;
    const bool previa = id < 0;
    if (previa) {
        id = -id;
        // asked about before: never sent twice
        QString rechazo;
        // A true result does not yet mean authorised, since the lookup also returns true when the
        // voucher is not registered. In that case the code goes on and sends the request under the
        // existing row.
        if (!ConsultarComprobanteWSFEX(id, r, &rechazo)) {
            // the query's refusal replaces the lost answer's transport text
            if (!rechazo.isEmpty())
                ActualizoAFIPWSFE(id, QString(), r.XMLRecibido, QStringLiteral("E"), QString(), r.REPROCESO, 0, rechazo, r);
            return false;
        }
        // Registered with a CAE: the row is closed as "C" and the voucher counts as authorised
        // without a new request. The lookup has already put the CAE into r, as the QR needs.
        if (r.RegistradoEnAFIP && !r.Cai.trimmed().isEmpty()) {
            ActualizoAFIPWSFE(id, QString(), r.XMLRecibido, QStringLiteral("C"), QString(), QStringLiteral("N"), 0, QString(), r);
            GuardarQR(r);
            return true;
        }
    }
    // the same Id on every attempt under this row
    QString idSolicitud = IdSolicitud(r.NROREAL, id);
    // An existing row must go out under the Id belonging to it, so a failure to obtain that Id
    // stops here, before anything is sent.
    if (previa && !IdDeLaFila(r.NROREAL, id, QStringLiteral("Id"), idSolicitud)) return false;
    // Pesos and a missing rate both become 1. This must precede the building of the document,
    // which writes the rate, and the change stays in the voucher.
    if (r.MONEDAEXPORTACION == QLatin1String("PES") || r.Cotizacion == 0) r.Cotizacion = 1;
    const QString documento = DocumentoFEXAuthorize(r, idSolicitud);
    r.XMLEnviado = documento;
    r.XMLRecibido.clear();
    QString respuesta, descripcion, motivo, reproceso, cae, vencimiento;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    ConsumirServicioWeb(Identidad::Op::FEXAutorizar, r.LETRA, EspacioFEX() + QStringLiteral("FEXAuthorize"), documento, respuesta, numero,
                        descripcion, &d);
    bool ok = false;
    const bool respondio = !respuesta.isEmpty();
    if (respondio) {
        ok = true;
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        // the gate first: the authorisation of this voucher under the
        // request's Id, or a refusal naming none; every value below its nodes
        const Autorizacion gate = RevisarAutorizacion(Identidad::Op::FEXAutorizar, d, Enviado(r, idSolicitud), r);
        Codigos errores, eventos;
        Mensajes mensajes, textos;
        // an answer that decides nothing tells nothing, not even its events
        if (gate.ajeno.isEmpty()) {
            // Skipped for an answer about another voucher, so both pairs of lists stay empty and
            // the event display at the end has nothing to show.
            LeerErrores(gate.paso.errores, errores, mensajes);
            LeerEventos(gate.paso.errores, eventos, textos);
        }
        const QString ident = Identificacion(r);
        if (!gate.ajeno.isEmpty()) {
            // another voucher's answer decides nothing of ours, not even its errors
            Volcar(QStringLiteral("WSFEX"), id, documento, respuesta, &d);
            descripcion = RechazoAjeno(gate.ajeno);
            numero = ErrorOtroComprobante;
            resultado = QStringLiteral("E");
            ok = false;
        } else if (errores.value(0) != 0) {
            // Every error is shown to the user, but only the first one is kept, its code as the
            // reason and its message as the description of the row.
            Volcar(QStringLiteral("WSFEX"), id, documento, respuesta, &d);
            motivo = QString::number(errores.value(0));
            descripcion = mensajes.value(0);
            MuestraErroresWS(cajas, errores, mensajes, ident, QStringLiteral("Error al Solicitar el CAE"));
            EnviarErrorPorEmail(QStringLiteral("Solicitando CAE"), documento, respuesta, ident);
            ok = false;
        } else {
            const QList<DocumentoXml::Nodo>& bases = gate.paso.operacion;
            const DocumentoXml::Lectura leido = Decisivo(Copias(bases, QStringLiteral("Resultado")), true);
            resultado = leido.valor;
            const DocumentoXml::Lectura motivos = Decisivo(Copias(bases, QStringLiteral("Motivos_Obs")));
            motivo = Texto(motivos);
            // said both ways, the register confirms it as a re-processed approval
            const DocumentoXml::Lectura otraVez = Decisivo(Copias(bases, QStringLiteral("Reproceso")), true);
            // Contradictory copies count as "S", the stricter reading, since it forces the lookup
            // before the approval is accepted.
            reproceso = otraVez.Ambigua() ? QStringLiteral("S") : otraVez.valor;
            QString falla;
            // The CAE is read only for an approval, so a rejection leaves it empty. The gate's own
            // complaint goes first: when it has one, the CAE is not even looked at.
            if (resultado == QLatin1String("A")) {
                falla = gate.falla;
                if (!falla.isEmpty()) numero = ErrorOtroComprobante;
                else
                    falla = LeerAutorizacion(bases, QStringLiteral("Cae"), QStringLiteral("Fch_venc_Cae"), false, r.FecEmision,
                                             cae, vencimiento);
            }
            if (!falla.isEmpty()) {
                // an approval without a well-formed CAE of this voucher authorises nothing
                Volcar(QStringLiteral("WSFEX"), id, documento, respuesta, &d);
                descripcion = QStringLiteral("La AFIP aprobó sin una autorización válida: ") + falla + QLatin1Char('.');
                AutorizacionInvalida(falla, ident);
                resultado = QStringLiteral("E");
                motivo.clear();
                ok = false;
            } else if (motivos.Ambigua() && (resultado == QLatin1String("A") || resultado == QLatin1String("R"))) {
                // copies that give other reasons decide nothing: no outcome,
                // nor the reasons of one of them
                Volcar(QStringLiteral("WSFEX"), id, documento, respuesta, &d);
                descripcion = CopiasDistintas(QStringLiteral("la respuesta trae valores distintos de Motivos_Obs (") + motivos.motivo +
                                                  QLatin1Char(')'),
                                              QStringLiteral("Error al Solicitar el CAE"), ident);
                numero = ErrorOtroComprobante;
                // The CAE may already have been read without fault, so it is dropped here;
                // otherwise the common ending would store it and save a QR for an undecided
                // voucher.
                cae.clear();
                vencimiento.clear();
                resultado = QStringLiteral("E");
                motivo.clear();
                ok = false;
            } else if (resultado == QLatin1String("A")) {
                if (reproceso == QLatin1String("S")) {
                    // the Id was used before: the registered voucher must be this one, with this CAE
                    QString rechazo;
                    // The lookup overwrites fields of r, among them the CAE, result and both XML
                    // texts. The locals of this method still hold the authorisation's own values
                    // and are copied into r at the end.
                    const bool consulta = ConsultarComprobanteWSFEX(id, r, &rechazo);
                    // Puts back the authorisation request, which the lookup replaced with its own
                    // document.
                    r.XMLEnviado = documento;
                    // Here r.Cai comes from the lookup and cae from the authorisation, so the two
                    // can be compared. An empty text means confirmed; any other text withdraws the
                    // approval and becomes the row's description.
                    descripcion = ReprocesoConfirmado(consulta, rechazo, r, cae, ident);
                    if (!descripcion.isEmpty()) {
                        Volcar(QStringLiteral("WSFEX"), id, documento, respuesta, &d);
                        cae.clear();
                        vencimiento.clear();
                        resultado = QStringLiteral("E");
                        motivo.clear();
                        ok = false;
                    }
                }
            } else {
                Volcar(QStringLiteral("WSFEX"), id, documento, respuesta, &d);
                // "R" is kept as the result, with its reasons in motivo. An unknown or missing
                // value is reported with its original text first and only then turned into "E".
                if (resultado == QLatin1String("R")) {
                    MostrarMotivosRechazo(cajas, motivo, ident);
                } else {
                    // no result the service defines: a failure, never a success without CAE
                    descripcion = QStringLiteral("La AFIP respondió sin errores pero con un resultado desconocido: \"") +
                                  Texto(leido) + QStringLiteral("\".");
                    ResultadoInvalido(Texto(leido), ident);
                    resultado = QStringLiteral("E");
                }
                EnviarErrorPorEmail(QStringLiteral("Solicitando CAE"), documento, respuesta, ident);
                ok = false;
            }
        }
        // Assigned even when empty, so a failed request also wipes a CAE the voucher held before.
        r.Cai = cae;
        if (!vencimiento.isEmpty()) {
            r.VTOCAI = FechaDeTexto(vencimiento, 5, 7);
            GuardarQR(r);
        }
        r.REPROCESO = reproceso;
        r.RESULTADO = resultado;
        r.MOTIVO = motivo;
        MostrarEventos(cajas, eventos, textos);
    } else {
        SinRespuesta(r);
    }
    // Reached with or without an answer. A lost one is logged as "E" with an empty response, and
    // the row remains to be looked up on a later attempt.
    ActualizoAFIPWSFE(id, documento, respuesta, respondio ? resultado : QStringLiteral("E"), motivo, reproceso, numero,
                      descripcion, r);
    return ok;
}

// Returns true in two cases: the voucher is not registered, or it is and its data match. The
// caller tells them apart by RegistradoEnAFIP, which means something only after a true result. A
// refusal is explained in rechazo, which may be null; a lost answer leaves it untouched, and that
// is how the caller knows the difference.
bool ConsultarComprobanteWSFEX(qint32 idLog, ClsCtacliWSFE& r, QString* rechazo)
{
    // Cleared first so that a lost answer does not leave an older response in the voucher.
    r.XMLRecibido.clear();
    const QString documento = DocumentoFEXGetCMP(r);
    r.XMLEnviado = documento;
    QString respuesta, descripcion;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    ConsumirServicioWeb(Identidad::Op::FEXConsultar, QStringLiteral("E"), EspacioFEX() + QStringLiteral("FEXGetCMP"), documento, respuesta, numero,
                        descripcion, &d);
    if (respuesta.isEmpty()) {
        // a lost answer is no rejection
        r.RESULTADO = QStringLiteral("E");
        return false;
    }
    const QStringList enviado{r.CodigoAFIP, PuntoVenta(r.NROREAL), Numero(r.NROREAL)};
    const Consulta consulta = LeerConsulta(Identidad::Op::FEXConsultar, d, enviado, 1020, r);
    const Codigos& errores = consulta.errores;
    const Mensajes& mensajes = consulta.mensajes;
    QString ajena = consulta.ajena;
    // Leaves before the common ending, so the voucher's CAE, due date and result stay as they
    // were.
    if (consulta.noRegistrado) {
        r.RegistradoEnAFIP = false;
        return true;
    }
    bool ok = false;
    QString resultado, reproceso, cae, vencimiento;
    // The checks run from the least to the most specific: an answer about another voucher, a
    // service error, then the registered data. Each one only makes sense once those before it have
    // passed.
    if (!ajena.isEmpty()) {
        // the error may be another voucher's: nothing of ours is decided
        Volcar(QStringLiteral("WSFE"), idLog, documento, respuesta, &d);
        ConsultaAjena(ajena, respuesta, r, resultado, cae, vencimiento, rechazo);
    } else if (errores.value(0) != 0) {
        Volcar(QStringLiteral("WSFE"), idLog, documento, respuesta, &d);
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        MuestraErroresWS(cajas, errores, mensajes, QString(), QStringLiteral("Respuesta de la AFIP"));
        r.XMLRecibido = respuesta;
        if (rechazo) *rechazo = ErrorDeConsulta(errores.value(0), mensajes.value(0));
    } else {
        const QList<DocumentoXml::Nodo>& bases = consulta.paso.operacion;
        // the registered data, every copy read: two values of one are no match
        QString distintos;
        const bool v1 = V1();
        // Each read can add a conflict to distintos, so that text is complete only after the last
        // of them and must not be tested earlier.
        auto v = [&](const QString& hoja) { return Registrado(bases, hoja, distintos); };
        const QString cliente = v(QStringLiteral("Cuit_pais_cliente")),
                      tipo = v(v1 ? QStringLiteral("Cbte_tipo") : QStringLiteral("Tipo_cbte")),
                      puntoVenta = v(QStringLiteral("Punto_vta")), numeroCbte = v(QStringLiteral("Cbte_nro")),
                      fecha = v(QStringLiteral("Fecha_cbte")), importe = v1 ? v(QStringLiteral("Imp_total")) : QString();
        const DocumentoXml::Lectura leido = Decisivo(Copias(bases, QStringLiteral("Resultado")), true);
        resultado = leido.valor;
        // Whatever a lookup finds was registered by an earlier request, so it is marked as
        // re-processed.
        reproceso = QStringLiteral("S");
        const QString falla = resultado == QLatin1String("A")
                                  ? LeerAutorizacion(bases, QStringLiteral("Cae"), QStringLiteral("Fch_venc_Cae"), false,
                                                     r.FecEmision, cae, vencimiento)
                                  : QString();
        // what the answer names of the voucher asked, every copy read
        ajena = ConsultaSinDecision(Identidad::Revisar(Identidad::Op::FEXConsultar, d, enviado).veredicto, r);
        if (ajena.isEmpty()) ajena = distintos;
        if (!ajena.isEmpty()) {
            Volcar(QStringLiteral("WSFE"), idLog, documento, respuesta, &d);
            ConsultaAjena(ajena, respuesta, r, resultado, cae, vencimiento, rechazo);
        } else if (resultado != QLatin1String("A")) {
            Volcar(QStringLiteral("WSFE"), idLog, documento, respuesta, &d);
            MsgBox(QStringLiteral("El comprobante ") + r.NROREAL + QStringLiteral(" no está aceptado."), vbCritical,
                   QStringLiteral("Respuesta de la AFIP"));
            r.XMLRecibido = respuesta;
            if (rechazo)
                *rechazo = QStringLiteral("La AFIP no registra el comprobante como aceptado (Resultado = \"") + Texto(leido).left(80) +
                           QStringLiteral("\").");
        } else if (!falla.isEmpty()) {
            // registered without a well-formed CAE: nothing is taken over
            Volcar(QStringLiteral("WSFE"), idLog, documento, respuesta, &d);
            AutorizacionInvalida(falla, QString(), QStringLiteral("Respuesta de la AFIP"));
            resultado = QStringLiteral("E");
            r.XMLRecibido = respuesta;
            if (rechazo) *rechazo = QStringLiteral("La AFIP aprobó sin una autorización válida: ") + falla + QLatin1Char('.');
        } else {
            r.XMLRecibido = respuesta;
            // Set before the data are compared, so it stays true even when the comparison fails
            // and the method returns false.
            r.RegistradoEnAFIP = true;
            // The older version's amount is not read from the answer, so -1 is passed in place of
            // a total.
            const double total = v1 ? RutinasGenerales::ValorNumerico(importe) : -1;
            ok = ControlarDatosReproceso(r, cliente, tipo, puntoVenta, numeroCbte, fecha, total);
            if (!ok) {
                Volcar(QStringLiteral("WSFE"), idLog, documento, respuesta, &d);
                // Has to run before the values are copied into r below, since whatever it leaves
                // in them is what the voucher receives.
                RegistroDeOtro(resultado, cae, vencimiento);
                if (rechazo) *rechazo = DatosDistintos();
            }
        }
    }
    // Shared by every outcome that got this far. A refused lookup therefore replaces an earlier
    // CAE with an empty one, while the due date changes only when a new one was read.
    r.Cai = cae;
    if (!vencimiento.isEmpty()) r.VTOCAI = FechaDeTexto(vencimiento, 5, 7);
    r.REPROCESO = reproceso;
    r.RESULTADO = resultado;
    r.MOTIVO.clear();
    // Tests the result as the branches above left it, so an approval they turned into something
    // else is not saved.
    if (P().WSGuardarXML == QLatin1String("S") && resultado == QLatin1String("A"))
        r.GuardarXML(respuesta, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
    return ok;
}

} // namespace AFIPWS
