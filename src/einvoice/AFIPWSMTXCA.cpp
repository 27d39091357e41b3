/*
 * Builds the SOAP requests of the AFIP wsmtxca service as text, sends them through
 * ConsumirServicioWeb and carries the answers back into the voucher record. Both authorisations
 * share one flow: assign codes, get the token, insert a log row, ask about the voucher if it was
 * tried before, build, send, read, then update the row. The record is the shared state: the
 * builders read it and partly correct it, and the answer sets its CAE, due date, result and
 * reason. A true from the voucher query has two meanings, so RegistradoEnAFIP has to be read with
 * it.
 */
#include "einvoice/AFIPWSMTXCA.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSEmision.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EscritorLineas.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QDate>

namespace AFIPWS {

using namespace Emision;
using namespace Interfaz;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Declaracion = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

// Returns a reference to the global company parameters, so token, sign and tax ID are read at the
// moment a document is built and not earlier.
Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }

// Gives the opening tag alone. It goes out through Linea and not Abre, so each builder must close
// soapenv:Envelope itself at level 0.
QString Sobre()
{
    // The ser prefix is bound here to the service namespace; the request elements written as
    // ser:... depend on it.
    return QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ser=\"") +
           EspacioMTXCA() + QStringLiteral("\">");
}

// Token, sign and represented tax ID at the given indentation.
void Autenticacion(EscritorLineas& e, int sangria)
{
    // Writes whatever WSToken and WSSign hold now. Autorizar and UltimoComprobanteWSMTXCA call
    // ObtenerTokenYSign first; the voucher query does not, so its caller must have done it.
    e.Hoja(sangria, QStringLiteral("token"), Escapar(P().WSToken.trimmed()))
        .Hoja(sangria, QStringLiteral("sign"), Escapar(P().WSSign.trimmed()))
        .Hoja(sangria, QStringLiteral("cuitRepresentada"), Escapar(P().CuitNumerico));
}

// Credit-invoice class of a voucher type: "F" invoice, "D" debit note,
// "C" credit note, empty for any other voucher.
QString ClaseFCE(const QString& codigo)
{
    // Trimmed before comparing, so a padded code such as "201 " still counts as an invoice.
    const QString c = codigo.trimmed();
    if (c == QLatin1String("201") || c == QLatin1String("206") || c == QLatin1String("211")) return QStringLiteral("F");
    if (c == QLatin1String("202") || c == QLatin1String("207") || c == QLatin1String("212")) return QStringLiteral("D");
    if (c == QLatin1String("203") || c == QLatin1String("208") || c == QLatin1String("213")) return QStringLiteral("C");
    return {};
}

// Concept code with its service period. The defaults mean concept "01" without a period; a date of
// 0 stands for not set.
struct Concepto {
    QString codigo = QStringLiteral("01");
    double desde = 0, hasta = 0;
};

// Takes the concept and fills gaps in its period. A missing start becomes the issue date and a
// missing end becomes the start, so "3" with neither date gives "03" from FecEmision to
// FecEmision. Any value other than 2 or 3 keeps "01" and zero dates, which the builders do not
// write.
Concepto ConceptoDe(const ClsCtacliWSFE& r)
{
    Concepto c;
    const QString v = r.Concepto();
    if (v == QLatin1String("2") || v == QLatin1String("02") || v == QLatin1String("3") || v == QLatin1String("03")) {
        // Pads to two digits: "2" becomes "002" and then "02", while "02" becomes "0002" and stays
        // "02".
        c.codigo = (QStringLiteral("00") + v).right(2);
        c.desde = r.PeriodoDesde != 0 ? r.PeriodoDesde : r.FecEmision;
        // Falls back to c.desde, so the start has to be settled on the line before.
        c.hasta = r.PeriodoHasta != 0 ? r.PeriodoHasta : c.desde;
    }
    return c;
}

// Changes the record itself, not just the document: "PES" forces a rate of 1 whatever was stored,
// and a zero rate in another currency also becomes 1. The log update receives the same corrected
// rate.
void FijarCotizacion(ClsCtacliWSFE& r)
{
    if (r.MONEDAEXPORTACION == QLatin1String("PES") || r.Cotizacion == 0) r.Cotizacion = 1;
}

bool EsLetra(const QString& l, const char* a, const char* b) { return l == QLatin1String(a) || l == QLatin1String(b); }

// The VAT condition of an item and whether its VAT amount is written.
void CondicionIVA(const ClsCtacliWSFE& r, int i, QString& condicion, bool& conImporte)
{
    // Two letters count here, the item's and the voucher's LETRAIVA. A "C" or "E" in either one
    // overrides the item's own VAT id.
    const QString li = r.ITLETRAIVA(i);
    const QString lr = r.LETRAIVA;
    if (!EsLetra(li, "C", "E") && !EsLetra(lr, "C", "E")) {
        condicion = Escapar(r.ITIVAId(i));
        // A zero VAT amount is still written on a letter A voucher; on other letters it is left
        // out.
        conImporte = r.ITIVA(i) != 0 || r.LETRA == QLatin1String("A");
    } else {
        // "E" wins over "C": an item marked "C" on a voucher marked "E" gets condition "2".
        // Condition "1" remains for "C" alone.
        condicion = li == QLatin1String("E") || lr == QLatin1String("E") ? QStringLiteral("2") : QStringLiteral("1");
        conImporte = r.LETRA == QLatin1String("A");
    }
}

// Unit codes whose lines go out without quantity, price or discount. The comparison is exact, so
// the code must come as two digits without padding.
bool SinCantidad(const QString& unidad)
{
    return unidad == QLatin1String("00") || unidad == QLatin1String("97") || unidad == QLatin1String("99");
}

// One associated voucher. numero holds point of sale and number together, split when written; an
// empty cuit or fecha leaves its leaf out.
struct Asociado {
    QString tipo, numero, cuit, fecha;
};

// Shared by both builders, which indent differently, so the leaves are placed relative to sangria.
void EscribirAsociado(EscritorLineas& e, const Asociado& a, int sangria)
{
    e.Abre(sangria, QStringLiteral("comprobanteAsociado"));
    e.Hoja(sangria + 4, QStringLiteral("codigoTipoComprobante"), Escapar(a.tipo))
        .Hoja(sangria + 4, QStringLiteral("numeroPuntoVenta"), Escapar(PuntoVenta(a.numero)))
        .Hoja(sangria + 4, QStringLiteral("numeroComprobante"), Escapar(Numero(a.numero)));
    if (!a.cuit.isEmpty()) e.Hoja(sangria + 4, QStringLiteral("cuit"), Escapar(a.cuit));
    // Not escaped because the date is already formatted by FechaGuiones.
    if (!a.fecha.isEmpty()) e.Hoja(sangria + 4, QStringLiteral("fechaEmision"), a.fecha);
    e.Cierra(sangria, QStringLiteral("comprobanteAsociado"));
}

// The voucher's head, common to both authorisations: type, number, dates,
// receiver and the first amounts.
void Encabezado(EscritorLineas& e, const ClsCtacliWSFE& r, int s)
{
    // Stops at the receiver's document number. The callers write the amounts themselves, since one
    // formats them with TextoImporte and the other with TextoNumero.
    e.Hoja(s, QStringLiteral("codigoTipoComprobante"), Escapar(r.CodigoAFIP))
        .Hoja(s, QStringLiteral("numeroPuntoVenta"), Escapar(PuntoVenta(r.NROREAL)))
        .Hoja(s, QStringLiteral("numeroComprobante"), Escapar(Numero(r.NROREAL)))
        .Hoja(s, QStringLiteral("fechaEmision"), FechaGuiones(r.FecEmision))
        .Hoja(s, QStringLiteral("codigoTipoDocumento"), Escapar(r.CODIGOCUIT))
        .Hoja(s, QStringLiteral("numeroDocumento"), Once(r.CUIT));
}

// Result, CAE and due date of an authorisation answer; errors and events.
struct Respuesta {
    // Codes and messages are paired by position; the callers take entry 0 of both as the main
    // error, with code 0 meaning none.
    Codigos errores;
    Mensajes mensajes;
    Codigos eventos;
    Mensajes textosEventos;
    QString resultado, cae, vencimiento;
    QString leido;   // the result for a box: its value, or the values that disagree
    QString falla;   // an approval without a well-formed authorisation: why
    bool otro = false;   // the approval names another voucher
    QString ajeno;       // a refusal of another voucher: the row's description (its box shown)
};

// Reads an authorisation answer without touching the record. The caller decides from falla, ajeno
// and resultado, in that order of weight for an approval, a foreign refusal and the rest.
Respuesta LeerAutorizacion(const DocumentoXml::Documento& d, const QString& operacion, const ClsCtacliWSFE& r)
{
    Respuesta a;
    // the gate first: the authorisation of the voucher sent, by this issuer
    // on this date, or a refusal naming none; every value below its nodes
    const QList<DocumentoXml::Nodo> comprobantes =
        d.TodosLocal(QStringLiteral("/Envelope/Body/") + operacion + QStringLiteral("Response/comprobanteResponse"));
    // Compares the answer with what was sent: issuer, voucher type, point of sale, number and
    // issue date. The numbers are split from NROREAL with the same functions the request used, so
    // both sides have the same form.
    const Autorizacion gate = RevisarAutorizacion(Identidad::Metodo(Identidad::Op::MTXCAAutorizar, operacion + QStringLiteral("Response")), d,
                                                  {P().CuitNumerico, r.CodigoAFIP, PuntoVenta(r.NROREAL), Numero(r.NROREAL),
                                                   FechaGuiones(r.FecEmision)},
                                                  r, &comprobantes);
    if (!gate.ajeno.isEmpty()) {
        // Returns before any error or result is read. resultado stays empty, and that is what
        // leads Autorizar past its approval branches to the one for ajeno.
        a.ajeno = RechazoAjeno(gate.ajeno);
        return a;
    }
    LeerErrores(gate.paso.errores, a.errores, a.mensajes);
    LeerEventos(gate.paso.errores, a.eventos, a.textosEventos);
    // All copies of resultado are weighed together; the decided value drives the logic, while
    // leido keeps the text for the user.
    const DocumentoXml::Lectura leido = Decisivo(Copias(gate.paso.errores, QStringLiteral("resultado")), true);
    a.resultado = leido.valor;
    a.leido = Texto(leido);
    // Both "A" and "O" count as approval, here and in Autorizar; the two tests must stay alike.
    if (a.resultado == QLatin1String("A") || a.resultado == QLatin1String("O")) {
        // When the gate objects, the CAE is not read at all, so cae and vencimiento stay empty and
        // otro marks the voucher as another's.
        a.falla = gate.falla;
        a.otro = !a.falla.isEmpty();
        // The qualifier is needed because this function has the same name and would hide the one
        // in Emision. A reason returned here is a malformed CAE or date, so otro stays false.
        if (a.falla.isEmpty())
            a.falla = Emision::LeerAutorizacion(gate.paso.nodos, QStringLiteral("CAE"), QStringLiteral("fechaVencimientoCAE"), true,
                                                r.FecEmision, a.cae, a.vencimiento);
    }
    return a;
}

// The flow both authorisations share; ajuste: the VAT adjustment.
bool Autorizar(ClsCtacliWSFE& r, bool ajuste)
{
    // Comes first because the log row, the query and the documents all work from the codes in the
    // record, CodigoAFIP among them.
    AsignarCodigosAFIP(r);
    QString resultado = QStringLiteral("E");
    // ObtenerTokenYSign is a replaceable hook and may be unset. Without it or without a token
    // nothing is logged or sent.
    if (!ObtenerTokenYSign || !ObtenerTokenYSign(QStringLiteral("wsmtxca"))) return false;
    // The sign of the id carries a message: 0 means no row and stops here, a positive id is a new
    // request, and a negative one marks a voucher already asked about. For example -57 means row
    // 57, to be queried before sending.
    qint32 id = InsertarAFIPWSFE(r, QStringLiteral("S"));
    if (id == 0) return false;
    if (id < 0) {
        id = -id;
        // asked about before: never sent twice
        QString rechazo;
        // False means the state of the voucher is not settled, so sending again could duplicate
        // it. The log row is rewritten only if the query gave a refusal text; otherwise it keeps
        // what it had.
        if (!ConsultarComprobanteWSMTXCA(id, r, &rechazo)) {
            // the query's refusal replaces the lost answer's transport text
            if (!rechazo.isEmpty())
                ActualizoAFIPWSFE(id, QString(), r.XMLRecibido, QStringLiteral("E"), QString(), r.REPROCESO, 0, rechazo, r);
            return false;
        }
        // Registered with a CAE: the query has already put it in the record, so only the log, the
        // QR and the image remain. If the query found no registration, control falls through and
        // the voucher is sent now.
        if (r.RegistradoEnAFIP && !r.Cai.trimmed().isEmpty()) {
            if (!ajuste)
                ActualizoAFIPWSFE(id, QString(), r.XMLRecibido, QStringLiteral("C"), QString(), QStringLiteral("N"), 0, QString(), r);
            // ArmarValorQR must run before the image is saved, which takes r.ValorQR.
            ArmarValorQR(r);
            r.GuardarQRImagen(r.ValorQR, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
            return true;
        }
    }
    // This name is used three times and must match in each: it picks the SOAP action, the
    // document, and the response element, read as the name plus "Response".
    const QString operacion = ajuste ? QStringLiteral("autorizarAjusteIVA") : QStringLiteral("autorizarComprobante");
    const QString documento = ajuste ? DocumentoAutorizarAjusteIVA(r) : DocumentoAutorizarComprobante(r);
    r.XMLEnviado = documento;
    // Drops any answer the query left in the record, so it is not taken for the reply to this
    // request.
    r.XMLRecibido.clear();
    QString respuesta, descripcion, motivo, reproceso;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    // Fills the raw answer, the transport error and the parsed document. An empty respuesta is the
    // sign that no answer came.
    ConsumirServicioWeb(Identidad::Op::MTXCAAutorizar, r.LETRA, EspacioMTXCA() + operacion, documento, respuesta, numero, descripcion, &d);
    bool ok = false;
    const bool respondio = !respuesta.isEmpty();
    if (respondio) {
        const Respuesta a = LeerAutorizacion(d, operacion, r);
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        resultado = a.resultado;
        reproceso = QStringLiteral("N");
        QString cae;
        const QString ident = Identificacion(r);
        // Must be tested before the plain approval below, which looks at the result alone and
        // would accept it.
        if ((resultado == QLatin1String("A") || resultado == QLatin1String("O")) && !a.falla.isEmpty()) {
            // an approval without a well-formed CAE authorises nothing
            Volcar(QStringLiteral("WSFE"), id, documento, respuesta, &d);
            descripcion = QStringLiteral("La AFIP aprobó sin una autorización válida: ") + a.falla + QLatin1Char('.');
            // The number separates an approval naming another voucher from one whose CAE is
            // malformed; the latter keeps the number ConsumirServicioWeb gave.
            if (a.otro) numero = ErrorOtroComprobante;
            AutorizacionInvalida(a.falla, ident);
            resultado = QStringLiteral("E");
        } else if (resultado == QLatin1String("A") || resultado == QLatin1String("O")) {
            // The one place that makes the authorisation succeed. In all other branches cae stays
            // empty.
            ok = true;
            cae = a.cae;
        } else if (!a.ajeno.isEmpty()) {
            // another voucher's refusal decides nothing of ours
            Volcar(QStringLiteral("WSFE"), id, documento, respuesta, &d);
            descripcion = a.ajeno;
            numero = ErrorOtroComprobante;
            resultado = QStringLiteral("E");
        } else {
            // Gives "0" when the answer carried no error code.
            motivo = QString::number(a.errores.value(0));
            // For an adjustment the description stays as ConsumirServicioWeb left it.
            if (!ajuste) descripcion = a.mensajes.value(0);
            Volcar(QStringLiteral("WSFE"), id, documento, respuesta, &d);
            MostrarRechazo(cajas, a.errores, a.mensajes, ident);
            // a result the service does not define is no rejection either: a failure
            if (resultado != QLatin1String("R")) {
                // A message from the service is kept if there is one; the generic text fills the
                // gap only.
                if (descripcion.isEmpty())
                    descripcion = QStringLiteral("La AFIP respondió sin errores pero con un resultado desconocido: \"") +
                                  a.leido + QStringLiteral("\".");
                ResultadoInvalido(a.leido, ident);
                // Logged as "E", a failure, so that "R" in the log keeps meaning a real rejection
                // by the service.
                resultado = QStringLiteral("E");
            }
            EnviarErrorPorEmail(QStringLiteral("Solicitando CAE"), documento, respuesta, ident);
        }
        // Assigned on every answer, so a failed attempt also clears a CAE the record held before.
        r.Cai = cae;
        if (!a.vencimiento.isEmpty()) {
            r.VTOCAI = FechaDeTexto(a.vencimiento, 6, 9);
            // Runs after Cai and VTOCAI are set, so the QR value is built from a record that has
            // the new authorisation.
            ArmarValorQR(r);
            r.GuardarQRImagen(r.ValorQR, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
        }
        r.REPROCESO = reproceso;
        r.RESULTADO = resultado;
        r.MOTIVO = motivo;
        // The answer is filed just for an accepted approval; other answers are dumped in their
        // branches above.
        if (P().WSGuardarXML == QLatin1String("S") && ok)
            r.GuardarXML(respuesta, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
        // Shown whatever the result was, and after the boxes for the rejection.
        MostrarEventos(cajas, a.eventos, a.textosEventos);
    } else {
        SinRespuesta(r);
    }
    // Reached with or without an answer, so the row is closed in both cases. A lost answer is
    // logged as "E" with the transport number and description.
    ActualizoAFIPWSFE(id, documento, respuesta, respondio ? resultado : QStringLiteral("E"), motivo, reproceso, numero,
                      descripcion, r);
    return ok;
}

} // namespace

// Serves both as XML namespace and as the base of the SOAP action. The final slash matters, as the
// operation name is appended directly to it.
QString EspacioMTXCA() { return QStringLiteral("http://impl.service.wsmtxca.afip.gov.ar/service/"); }

// Builds the full voucher request and corrects the record on the way: the exchange rate, and the
// items without quantity. Building twice from the same record gives the same corrections, so a
// repeat is harmless to it.
QString DocumentoAutorizarComprobante(ClsCtacliWSFE& r)
{
    const QString clase = ClaseFCE(r.CodigoAFIP);
    const Concepto c = ConceptoDe(r);
    FijarCotizacion(r);
    // Delivery notes apply to concepts "01" and "03", and the first slot decides: if REMITOS(0) is
    // empty the later slots are not looked at. The activity block at the end depends on this flag
    // too.
    const bool conRemitos = (c.codigo == QLatin1String("01") || c.codigo == QLatin1String("03")) && !r.REMITOS(0).isEmpty();
    EscritorLineas e;
    e.Linea(0, Declaracion).Linea(0, Sobre()).Linea(0, QStringLiteral("<soapenv:Header/>"));
    e.Abre(4, QStringLiteral("soapenv:Body")).Abre(8, QStringLiteral("ser:autorizarComprobanteRequest"));
    e.Abre(12, QStringLiteral("authRequest"));
    Autenticacion(e, 16);
    e.Cierra(12, QStringLiteral("authRequest")).Abre(12, QStringLiteral("comprobanteCAERequest"));
    const int s = 16;
    Encabezado(e, r, s);
    e.Hoja(s, QStringLiteral("importeGravado"), TextoImporte(r.GRAVT1ML))
        .Hoja(s, QStringLiteral("importeNoGravado"), TextoImporte(r.NOGRAVT1ML))
        .Hoja(s, QStringLiteral("importeExento"), TextoImporte(r.EXENTOML))
        .Hoja(s, QStringLiteral("importeSubtotal"), TextoImporte(r.SUBTOTALML));
    // Left out when zero, unlike the other amounts, which are written even at zero.
    if (r.TRIBUTOML != 0) e.Hoja(s, QStringLiteral("importeOtrosTributos"), TextoImporte(r.TRIBUTOML));
    e.Hoja(s, QStringLiteral("importeTotal"), TextoImporte(r.TOTALML))
        .Hoja(s, QStringLiteral("codigoMoneda"), Escapar(r.MONEDAEXPORTACION))
        .Hoja(s, QStringLiteral("cotizacionMoneda"), TextoNumero(r.Cotizacion))
        .Hoja(s, QStringLiteral("codigoConcepto"), c.codigo);
    if (c.codigo != QLatin1String("01"))
        e.Hoja(s, QStringLiteral("fechaServicioDesde"), FechaGuiones(c.desde))
            .Hoja(s, QStringLiteral("fechaServicioHasta"), FechaGuiones(c.hasta));
    // A credit invoice needs the payment date even for concept "01". So type 201 with "01" writes
    // this date without a service period, while type 202 with "01" writes neither.
    if (c.codigo != QLatin1String("01") || clase == QLatin1String("F"))
        e.Hoja(s, QStringLiteral("fechaVencimientoPago"), FechaGuiones(r.FECVENC));

    // associated vouchers
    const bool aplicado = !r.APLICADO.isEmpty() && !r.CODAPLICADO.isEmpty();
    const QString cuit = P().CuitNumerico;
    QVector<Asociado> asociados;
    // An applied voucher of the same letter is named here. One of a different letter is covered by
    // a period further down, so a voucher never gets both for the same application.
    if (aplicado && r.LETRAAPLICADO == r.LETRA) {
        Asociado a{r.CodigoAplicadoAFIP, r.APLICADO, {}, {}};
        // Tax ID and issue date of the applied voucher go out for credit-invoice classes alone;
        // otherwise they stay empty and EscribirAsociado omits them.
        if (!clase.isEmpty()) {
            a.cuit = cuit;
            if (r.EMISAPLICADO > 0) a.fecha = FechaGuiones(r.EMISAPLICADO);
        }
        asociados << a;
    }
    if (clase == QLatin1String("F") && !r.Remito.isEmpty())
        asociados << Asociado{r.CodigoRemitoAFIP, r.Remito, cuit, r.REMITOEMISION > 0 ? FechaGuiones(r.REMITOEMISION) : QString()};
    // Slots 0 to 100 are walked and gaps skipped; a slot needs both its code and its number. These
    // entries carry the tax ID but no date.
    if (conRemitos)
        for (int i = 0; i <= 100; ++i)
            if (!r.REMITOSCODIGOAFIP(i).trimmed().isEmpty() && !r.REMITOS(i).trimmed().isEmpty())
                asociados << Asociado{r.REMITOSCODIGOAFIP(i), r.REMITOS(i), cuit, {}};
    // The list is collected first so that the array element is not opened when there is nothing to
    // put in it.
    if (!asociados.isEmpty()) {
        e.Abre(s, QStringLiteral("arrayComprobantesAsociados"));
        for (const Asociado& a : asociados) EscribirAsociado(e, a, 20);
        e.Cierra(s, QStringLiteral("arrayComprobantesAsociados"));
    }
    // The period is the whole calendar month of the applied voucher. Issued on 15 February of a
    // leap year, it runs from 1 to 29 February: first day, plus one month, minus one day.
    if (aplicado && r.LETRAAPLICADO != r.LETRA) {
        const QDate d = Vb::DesdeOle(r.EMISAPLICADO);
        const QDate primero(d.year(), d.month(), 1);
        e.Abre(s, QStringLiteral("periodoComprobantesAsociados"))
            .Hoja(20, QStringLiteral("fechaDesde"), primero.toString(QStringLiteral("yyyy-MM-dd")))
            .Hoja(20, QStringLiteral("fechaHasta"), primero.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")))
            .Cierra(s, QStringLiteral("periodoComprobantesAsociados"));
    }

    // other taxes
    if (r.IMPINTML != 0 || r.PERCIBML != 0 || r.PERCIVAML != 0) {
        // Writes codigo and descripcion as given, so callers must escape text that comes from the
        // record; the fixed texts below need no escaping.
        auto tributo = [&](const QString& codigo, const QString& descripcion, double base, double importe) {
            e.Abre(20, QStringLiteral("otroTributo"))
                .Hoja(24, QStringLiteral("codigo"), codigo)
                .Hoja(24, QStringLiteral("descripcion"), descripcion)
                .Hoja(24, QStringLiteral("baseImponible"), TextoImporte(base))
                .Hoja(24, QStringLiteral("importe"), TextoImporte(importe))
                .Cierra(20, QStringLiteral("otroTributo"));
        };
        e.Abre(s, QStringLiteral("arrayOtrosTributos"));
        // Slots with a zero amount are skipped; the base is written as stored.
        for (int i = 0; i <= 50; ++i)
            if (r.TributoImporte(i) != 0)
                tributo(Escapar(r.TributoId(i)), Escapar(r.TributoDesc(i)), r.TributoBaseImp(i), r.TributoImporte(i));
        if (r.IMPINTML != 0) tributo(QStringLiteral("4"), QStringLiteral("Impuestos Internos"), r.BASEIMPINTML, r.IMPINTML);
        if (r.PERCIVAML != 0) {
            // The receiver's tax category "07" changes both code and text of the VAT perception:
            // "13" in place of "6".
            const bool noCategorizado = r.IMPUESTOAFIP == QLatin1String("07");
            tributo(noCategorizado ? QStringLiteral("13") : QStringLiteral("6"),
                    noCategorizado ? QStringLiteral("Percepción de IVA a no Categorizado") : QStringLiteral("Percepción de IVA"),
                    r.BASEPERCIVAML, r.PERCIVAML);
        }
        e.Cierra(s, QStringLiteral("arrayOtrosTributos"));
    }

    // items: lines without quantity lose it in the record too; a discount is negative
    e.Abre(s, QStringLiteral("arrayItems"));
    // ITCount is the last index, not the size, hence the inclusive bound.
    for (int i = 0; i <= ClsCtacliWSFE::ITCount; ++i) {
        const QString unidad = r.ITPRESENTACIONFISCO(i);
        const bool sin = SinCantidad(unidad);
        // A line goes out if it has a code, a description or an amount. A discount alone is enough
        // only for a unit with quantity, since the others have theirs erased below.
        const bool enviado = !r.ITCODIGO(i).isEmpty() || !r.ITDESCRIPCION(i).isEmpty() || r.ITIMPORTE(i) != 0 ||
                             (!sin && r.ITBONIFICACION(i) != 0);
        if (!enviado) continue;
        // Written back with Fijar so the record, which the log update receives later, agrees with
        // the document sent.
        if (sin) {
            r.ITCANTIDAD.Fijar(i, 0);
            r.ITPRECIO.Fijar(i, 0);
            r.ITBONIFICACION.Fijar(i, 0);
            r.ITCANTIDADMTX.Fijar(i, 0);
            r.ITCODIGOMTX.Fijar(i, QString());
            if (unidad == QLatin1String("99")) {
                // Turns only positive values, so a discount already negative keeps its sign: 21
                // becomes -21, and a second build leaves it at -21. This has to happen before the
                // VAT and item amounts are written below.
                if (r.ITIVA(i) > 0) r.ITIVA.Fijar(i, -r.ITIVA(i));
                if (r.ITIMPORTE(i) > 0) r.ITIMPORTE.Fijar(i, -r.ITIMPORTE(i));
            }
        }
        e.Abre(20, QStringLiteral("item"));
        if (!sin)
            e.Hoja(24, QStringLiteral("unidadesMtx"), TextoNumero(r.ITCANTIDADMTX(i)))
                .Hoja(24, QStringLiteral("codigoMtx"), r.ITCODIGOMTX(i));
        // The description is trimmed before the cut, so outer spaces do not use up the 4000
        // characters.
        e.Hoja(24, QStringLiteral("codigo"), r.ITCODIGO(i))
            .Hoja(24, QStringLiteral("descripcion"), Cortar(r.ITDESCRIPCION(i).trimmed(), 4000));
        if (!sin) e.Hoja(24, QStringLiteral("cantidad"), TextoNumero(r.ITCANTIDAD(i)));
        e.Hoja(24, QStringLiteral("codigoUnidadMedida"), Escapar(unidad));
        if (!sin)
            e.Hoja(24, QStringLiteral("precioUnitario"), TextoNumero(r.ITPRECIO(i)))
                .Hoja(24, QStringLiteral("importeBonificacion"), TextoNumero(r.ITBONIFICACION(i)));
        QString condicion;
        bool conImporte = false;
        // Called after the corrections above, so it judges the VAT amount that is really sent.
        CondicionIVA(r, i, condicion, conImporte);
        e.Hoja(24, QStringLiteral("codigoCondicionIVA"), condicion);
        if (conImporte) e.Hoja(24, QStringLiteral("importeIVA"), TextoImporte(r.ITIVA(i)));
        e.Hoja(24, QStringLiteral("importeItem"), TextoImporte(r.ITIMPORTE(i))).Cierra(20, QStringLiteral("item"));
    }
    e.Cierra(s, QStringLiteral("arrayItems"));

    // The total decides whether the array exists; inside it, slots with a zero amount are skipped.
    if (r.IVAT1ML != 0) {
        e.Abre(s, QStringLiteral("arraySubtotalesIVA"));
        for (int i = 0; i <= 50; ++i)
            if (r.IVAImporte(i) != 0)
                e.Abre(20, QStringLiteral("subtotalIVA"))
                    .Hoja(24, QStringLiteral("codigo"), Escapar(r.IVAId(i)))
                    .Hoja(24, QStringLiteral("importe"), TextoImporte(r.IVAImporte(i)))
                    .Cierra(20, QStringLiteral("subtotalIVA"));
        e.Cierra(s, QStringLiteral("arraySubtotalesIVA"));
    }
    if (!clase.isEmpty()) {
        e.Abre(s, QStringLiteral("arrayDatosAdicionales"));
        // c2 is a pointer so that it can be absent: null leaves the leaf out, while an empty
        // string still writes an empty one.
        auto dato = [&](const char* t, const QString& c1, const QString* c2) {
            e.Abre(20, QStringLiteral("datoAdicional"))
                .Hoja(24, QStringLiteral("t"), QLatin1String(t))
                .Hoja(24, QStringLiteral("c1"), Escapar(c1));
            if (c2) e.Hoja(24, QStringLiteral("c2"), Escapar(*c2));
            e.Cierra(20, QStringLiteral("datoAdicional"));
        };
        // Invoices send entries "21" and "27"; debit and credit notes send the single entry "22"
        // from ESANULACION.
        if (clase == QLatin1String("F")) {
            const QString alias = P().DatoDG14c.trimmed();
            dato("21", P().DatoDG14b.trimmed(), &alias);
            dato("27", r.OpcionFCE, nullptr);
        } else {
            dato("22", r.ESANULACION, nullptr);
        }
        e.Cierra(s, QStringLiteral("arrayDatosAdicionales"));
    }
    // Two installation codes add an activity, and then only when the voucher carries delivery
    // notes.
    const QString instalacion = P().CodigoInstalacion;
    if ((instalacion == QLatin1String("VUSK") || instalacion == QLatin1String("MIDO")) && conRemitos)
        e.Abre(s, QStringLiteral("arrayActividades"))
            .Abre(20, QStringLiteral("actividad"))
            .Hoja(24, QStringLiteral("codigo"), Escapar(P().DatoDG56a.trimmed()))
            .Cierra(20, QStringLiteral("actividad"))
            .Cierra(s, QStringLiteral("arrayActividades"));
    e.Cierra(12, QStringLiteral("comprobanteCAERequest"))
        .Cierra(8, QStringLiteral("ser:autorizarComprobanteRequest"))
        .Cierra(4, QStringLiteral("soapenv:Body"))
        .Cierra(0, QStringLiteral("soapenv:Envelope"));
    return e.Texto();
}

// Builds the VAT adjustment request. It shares head and concept rules with the normal voucher but
// has no other taxes, additional data or activities, and formats amounts with TextoNumero. Of the
// record it changes just the exchange rate; the items are left as they are.
QString DocumentoAutorizarAjusteIVA(ClsCtacliWSFE& r)
{
    const bool factura = ClaseFCE(r.CodigoAFIP) == QLatin1String("F");
    const Concepto c = ConceptoDe(r);
    FijarCotizacion(r);
    EscritorLineas e;
    e.Linea(0, Declaracion).Linea(0, Sobre()).Linea(0, QStringLiteral("<soapenv:Header/>"));
    e.Abre(3, QStringLiteral("soapenv:Body")).Abre(7, QStringLiteral("ser:autorizarAjusteIVARequest"));
    e.Abre(11, QStringLiteral("authRequest"));
    Autenticacion(e, 15);
    e.Cierra(12, QStringLiteral("authRequest")).Abre(12, QStringLiteral("comprobanteCAERequest"));
    const int s = 15;
    Encabezado(e, r, s);
    e.Hoja(s, QStringLiteral("importeGravado"), TextoNumero(r.GRAVT1ML))
        .Hoja(s, QStringLiteral("importeNoGravado"), TextoNumero(r.NOGRAVT1ML))
        .Hoja(s, QStringLiteral("importeExento"), TextoNumero(r.EXENTOML))
        .Hoja(s, QStringLiteral("importeSubtotal"), TextoNumero(r.SUBTOTALML))
        .Hoja(s, QStringLiteral("importeTotal"), TextoNumero(r.TOTALML))
        .Hoja(s, QStringLiteral("codigoMoneda"), Escapar(r.MONEDAEXPORTACION))
        .Hoja(s, QStringLiteral("cotizacionMoneda"), TextoNumero(r.Cotizacion))
        .Hoja(s, QStringLiteral("codigoConcepto"), c.codigo);
    if (c.codigo != QLatin1String("01"))
        e.Hoja(s, QStringLiteral("fechaServicioDesde"), FechaGuiones(c.desde))
            .Hoja(s, QStringLiteral("fechaServicioHasta"), FechaGuiones(c.hasta));
    if (c.codigo != QLatin1String("01") || factura) e.Hoja(s, QStringLiteral("fechaVencimientoPago"), FechaGuiones(r.FECVENC));
    const QString t = r.CodigoAFIP.trimmed();
    // Only these four note types name the applied voucher. The code must have two digits, as "2"
    // would not match "02", and the letters are not compared here. Tax ID and date are left empty
    // and so are not written.
    if (!r.APLICADO.isEmpty() && !r.CODAPLICADO.isEmpty() &&
        (t == QLatin1String("02") || t == QLatin1String("03") || t == QLatin1String("07") || t == QLatin1String("08"))) {
        e.Abre(s, QStringLiteral("arrayComprobantesAsociados"));
        EscribirAsociado(e, Asociado{r.CodigoAplicadoAFIP, r.APLICADO, {}, {}}, 19);
        e.Cierra(s, QStringLiteral("arrayComprobantesAsociados"));
    }
    e.Abre(s, QStringLiteral("arrayItems"));
    for (int i = 0; i <= ClsCtacliWSFE::ITCount; ++i) {
        // Stricter than the normal request: a line needs both an MTX code and an amount, so
        // description-only lines are dropped.
        if (r.ITCODIGOMTX(i).isEmpty() || r.ITIMPORTE(i) == 0) continue;
        QString condicion;
        bool conImporte = false;
        CondicionIVA(r, i, condicion, conImporte);
        e.Abre(19, QStringLiteral("item"))
            .Hoja(23, QStringLiteral("unidadesMtx"), TextoNumero(r.ITCANTIDADMTX(i)))
            .Hoja(23, QStringLiteral("codigoMtx"), r.ITCODIGOMTX(i))
            .Hoja(23, QStringLiteral("codigo"), r.ITCODIGO(i))
            .Hoja(23, QStringLiteral("descripcion"), Cortar(r.ITDESCRIPCION(i).trimmed(), 4000))
            .Hoja(23, QStringLiteral("codigoUnidadMedida"), QStringLiteral("7"))
            .Hoja(23, QStringLiteral("codigoCondicionIVA"), condicion);
        if (conImporte) e.Hoja(23, QStringLiteral("importeIVA"), TextoNumero(r.ITIVA(i)));
        e.Hoja(23, QStringLiteral("importeItem"), TextoNumero(r.ITIMPORTE(i))).Cierra(19, QStringLiteral("item"));
    }
    // Written even when no slot has an amount, unlike in the normal request, where a zero VAT
    // total leaves the array out.
    e.Cierra(s, QStringLiteral("arrayItems")).Abre(s, QStringLiteral("arraySubtotalesIVA"));
    for (int i = 0; i <= 50; ++i)
        if (r.IVAImporte(i) != 0)
            e.Abre(19, QStringLiteral("subtotalIVA"))
                .Hoja(23, QStringLiteral("codigo"), Escapar(r.IVAId(i)))
                .Hoja(23, QStringLiteral("importe"), TextoNumero(r.IVAImporte(i)))
                .Cierra(19, QStringLiteral("subtotalIVA"));
    e.Cierra(s, QStringLiteral("arraySubtotalesIVA"))
        .Cierra(9, QStringLiteral("comprobanteCAERequest"))
        .Cierra(6, QStringLiteral("ser:autorizarAjusteIVARequest"))
        .Cierra(3, QStringLiteral("soapenv:Body"))
        .Cierra(0, QStringLiteral("soapenv:Envelope"));
    return e.Texto();
}

// Names a voucher by type, point of sale and number under the issuer's credentials. The record is
// const: asking changes nothing in it.
QString DocumentoConsultarComprobanteMTXCA(const ClsCtacliWSFE& r)
{
    EscritorLineas e;
    e.Linea(0, Sobre()).Linea(3, QStringLiteral("<soapenv:Header/>"));
    e.Abre(3, QStringLiteral("soapenv:Body")).Abre(7, QStringLiteral("ser:consultarComprobanteRequest"));
    e.Abre(11, QStringLiteral("authRequest"));
    Autenticacion(e, 15);
    e.Cierra(11, QStringLiteral("authRequest"))
        .Abre(11, QStringLiteral("consultaComprobanteRequest"))
        .Hoja(14, QStringLiteral("codigoTipoComprobante"), Escapar(r.CodigoAFIP))
        .Hoja(14, QStringLiteral("numeroPuntoVenta"), Escapar(PuntoVenta(r.NROREAL)))
        .Hoja(14, QStringLiteral("numeroComprobante"), Escapar(Numero(r.NROREAL)))
        .Cierra(11, QStringLiteral("consultaComprobanteRequest"))
        .Cierra(7, QStringLiteral("ser:consultarComprobanteRequest"))
        .Cierra(3, QStringLiteral("soapenv:Body"))
        .Cierra(0, QStringLiteral("soapenv:Envelope"));
    return e.Texto();
}

// The two public entries differ by this flag alone, which picks operation and document and adjusts
// what is logged.
bool SolicitarCAEWSMTXCA(ClsCtacliWSFE& r) { return Autorizar(r, false); }
bool SolicitarAjusteIVAWSMTXCA(ClsCtacliWSFE& r) { return Autorizar(r, true); }

// Returns true when the voucher is registered and matches the record, and also when it is not
// registered at all. The caller must look at RegistradoEnAFIP to tell the two apart. False means
// undecided or not ours, and rechazo, if given, may then hold the reason to log.
bool ConsultarComprobanteWSMTXCA(qint32 idLog, ClsCtacliWSFE& r, QString* rechazo)
{
    // Starts as "E" so that each path without an approval reports a failure.
    QString resultado = QStringLiteral("E"), reproceso, cae;
    const QString documento = DocumentoConsultarComprobanteMTXCA(r);
    r.XMLEnviado = documento;
    r.XMLRecibido.clear();
    QString respuesta, descripcion;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    ConsumirServicioWeb(Identidad::Op::MTXCAConsultar, r.LETRA, EspacioMTXCA() + QStringLiteral("consultaComprobanteRequest"), documento, respuesta, numero,
                        descripcion, &d);
    // Leaves Cai and rechazo alone, so Autorizar stops without overwriting the log row.
    if (respuesta.isEmpty()) {
        // a lost answer is no rejection
        r.RESULTADO = QStringLiteral("E");
        return false;
    }
    bool ok = false;
    QString vencimiento;
    const QStringList enviado{r.CodigoAFIP, PuntoVenta(r.NROREAL), Numero(r.NROREAL)};
    const Consulta consulta = LeerConsulta(Identidad::Op::MTXCAConsultar, d, enviado, 1503, r);
    const Codigos& errores = consulta.errores;
    const Mensajes& mensajes = consulta.mensajes;
    QString ajena = consulta.ajena;
    // True with the flag off is the signal to Autorizar that the voucher may be sent. Cai is left
    // as it was.
    if (consulta.noRegistrado) {
        r.RegistradoEnAFIP = false;
        return true;
    }
    // Captures by reference and is called in each branch that cannot accept the answer, so the raw
    // exchange is kept for those cases.
    const auto volcar = [&] { Volcar(QStringLiteral("WSFE"), idLog, documento, respuesta, &d); };
    if (!ajena.isEmpty()) {
        // the error may be another voucher's: nothing of ours is decided
        volcar();
        r.RegistradoEnAFIP = false;
        ConsultaAjena(ajena, respuesta, r, resultado, cae, vencimiento, rechazo);
    } else if (errores.value(0) != 0) {
        // An error of our own query: ok stays false and rechazo is not filled, so the caller
        // neither sends nor rewrites its log row.
        volcar();
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        MostrarRechazo(cajas, errores, mensajes, QString());
    } else {
        const QList<DocumentoXml::Nodo>& bases = consulta.paso.operacion;
        // the registered data, every copy read: two values of one are no match
        QString distintos;
        // Each read can add a disagreement to distintos, so all calls of v, emision included, have
        // to come before distintos is tested.
        auto v = [&](const char* hoja) { return Registrado(bases, QLatin1String(hoja), distintos); };
        const QString documentoCbte = v("numeroDocumento"), tipo = v("codigoTipoComprobante"), puntoVenta = v("numeroPuntoVenta"),
                      numeroCbte = v("numeroComprobante"), importe = v("importeTotal");
        // Same check as for a fresh authorisation, but the query names the CAE and its due date
        // differently.
        const QString falla = Emision::LeerAutorizacion(bases, QStringLiteral("codigoAutorizacion"),
                                                        QStringLiteral("fechaVencimiento"), true, r.FecEmision, cae, vencimiento);
        const QString emision = v("fechaEmision");
        // Provisional: the branches below take the approval back if the answer is another
        // voucher's or its CAE is malformed.
        resultado = QStringLiteral("A");
        reproceso = QStringLiteral("S");
        r.RegistradoEnAFIP = true;
        // what the answer names of the voucher asked, every copy read
        ajena = ConsultaSinDecision(Identidad::Revisar(Identidad::Op::MTXCAConsultar, d, enviado).veredicto, r);
        // A mismatch of identity takes precedence; disagreeing copies are reported only when the
        // identity raised nothing.
        if (ajena.isEmpty()) ajena = distintos;
        if (!ajena.isEmpty()) {
            volcar();
            r.RegistradoEnAFIP = false;
            ConsultaAjena(ajena, respuesta, r, resultado, cae, vencimiento, rechazo);
        } else if (!falla.isEmpty()) {
            // registered without a well-formed CAE: nothing is taken over
            volcar();
            AutorizacionInvalida(falla, QString(), QStringLiteral("Respuesta de la AFIP"));
            resultado = QStringLiteral("E");
            r.XMLRecibido = respuesta;
            // Autorizar logs this text in place of the earlier one. RegistradoEnAFIP stays true
            // here, but ok is false, so nothing is sent again.
            if (rechazo) *rechazo = QStringLiteral("La AFIP aprobó sin una autorización válida: ") + falla + QLatin1Char('.');
        } else {
            r.XMLRecibido = respuesta;
        }
        // The comparison with the record runs only if nothing was objected before. The date loses
        // its dashes for it: "2024-05-17" becomes "20240517".
        ok = falla.isEmpty() && ajena.isEmpty() && ControlarDatosReproceso(r, documentoCbte, tipo, puntoVenta, numeroCbte,
                                     emision.mid(0, 4) + emision.mid(5, 2) + emision.mid(8, 2),
                                     RutinasGenerales::ValorNumerico(importe));
        // The CAE is sound but the data differ from the record. This must come before the copies
        // into r below, because it is handed the result, CAE and date that they use.
        if (!ok && falla.isEmpty() && ajena.isEmpty()) RegistroDeOtro(resultado, cae, vencimiento);
    }
    // Copied even when empty, which clears an older CAE; the due date below is replaced only if
    // one was read.
    r.Cai = cae;
    if (!vencimiento.isEmpty()) r.VTOCAI = FechaDeTexto(vencimiento, 6, 9);
    r.REPROCESO = reproceso;
    r.RESULTADO = resultado;
    r.MOTIVO.clear();
    // Tests the final result, so an approval taken back above is not filed.
    if (P().WSGuardarXML == QLatin1String("S") && resultado == QLatin1String("A"))
        r.GuardarXML(respuesta, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
    return ok;
}

bool UltimoComprobanteWSMTXCA(const QString& puntoVenta, const QString& tipo, QString& respuesta, QString& numero,
                              bool mostrar)
{
    // Cleared before anything can fail, so the caller does not find an old number after a false.
    numero.clear();
    if (!ObtenerTokenYSign || !ObtenerTokenYSign(QStringLiteral("wsmtxca"))) return false;
    EscritorLineas e;
    e.Linea(0, Declaracion).Linea(0, Sobre()).Linea(0, QStringLiteral("<soapenv:Header/>"));
    e.Abre(3, QStringLiteral("soapenv:Body")).Abre(7, QStringLiteral("ser:consultarUltimoComprobanteAutorizadoRequest"));
    e.Abre(11, QStringLiteral("authRequest"));
    Autenticacion(e, 15);
    e.Cierra(11, QStringLiteral("authRequest"))
        .Abre(11, QStringLiteral("consultaUltimoComprobanteAutorizadoRequest"))
        .Hoja(15, QStringLiteral("codigoTipoComprobante"), Escapar(tipo))
        .Hoja(15, QStringLiteral("numeroPuntoVenta"), Escapar(puntoVenta))
        .Cierra(11, QStringLiteral("consultaUltimoComprobanteAutorizadoRequest"))
        .Cierra(7, QStringLiteral("ser:consultarUltimoComprobanteAutorizadoRequest"))
        .Cierra(3, QStringLiteral("soapenv:Body"))
        .Cierra(0, QStringLiteral("soapenv:Envelope"));
    QString descripcion;
    qint32 nroError = 0;
    respuesta.clear();
    DocumentoXml::Documento d;
    // There is no voucher behind this query, so a fixed letter is passed where the others use
    // r.LETRA.
    ConsumirServicioWeb(Identidad::Op::MTXCAUltimo, QStringLiteral("A"), EspacioMTXCA() + QStringLiteral("consultarUltimoComprobanteAutorizado"), e.Texto(),
                        respuesta, nroError, descripcion, &d);
    if (respuesta.isEmpty()) return false;
    // a number that names nothing of the request: read in the method's response
    const Identidad::Paso paso = RevisarRespuesta(Identidad::Op::MTXCAUltimo, d, QStringLiteral("consultarUltimoComprobanteAutorizadoResponse"));
    // The answer does not open as this method's response, so nothing in it is used as a number;
    // the reason is shown and the query fails.
    if (!paso.Abierto()) {
        Emision::RespuestaAjena(Identidad::Motivo(paso.veredicto), QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP"));
        return false;
    }
    Codigos errores, eventos;
    Mensajes mensajes, textos;
    if (!Emision::ErroresUnicos(paso.errores, QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP"), errores, mensajes))
        return false;
    LeerEventos(paso.errores, eventos, textos);
    bool ok = false;
    CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
    // With an error code the number is not read: numero stays empty and the result is false.
    if (errores.value(0) != 0) {
        MostrarRechazo(cajas, errores, mensajes, QString());
    } else {
        // left out when the series has none yet
        const QString malo = Emision::UltimoNumero(Copias(paso.operacion, QStringLiteral("numeroComprobante")), false, numero);
        // UltimoNumero returns the reason it objects to the number; an empty text means it is
        // accepted. mostrar governs just the success box, while failures are shown regardless.
        ok = malo.isEmpty();
        if (!ok) Emision::UltimoInvalido(malo, QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP"));
        else if (mostrar)
            MsgBox(QStringLiteral("Número de Comprobante = ") + RutinasZebrio::FormatoNroComprobante(puntoVenta + numero),
                   vbInformation, QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP"));
    }
    MostrarEventos(cajas, eventos, textos);
    return ok;
}

} // namespace AFIPWS
