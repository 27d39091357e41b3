/*
 * Builds the SOAP requests of the tax authority's domestic invoice services, posts them, and
 * decides from each answer what the voucher's record and its request row take. An authorisation
 * assigns the AFIP codes, gets a ticket, inserts the row, sends the request through Enviar, passes
 * the answer through the identity gate, then fills the record and updates the row. A voucher that
 * already has a row is queried first in version 1 and resent under the row's own id in version 0.
 * The settings behind P() are shared state: they hold the token, the issuer and the version in
 * use, so the ticket must come before a request is built. Other functions query a voucher, ask for
 * the last number authorised or check a CAE, and export or itemised vouchers are routed to their
 * own services.
 */
#include "einvoice/AFIPWSFEv1.h"
#include "einvoice/AFIPWSEmision.h"
#include "einvoice/Identidad.h"
#include "einvoice/AFIPWSFEX.h"
#include "einvoice/AFIPWSMTXCA.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EscritorLineas.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <cstdlib>

namespace AFIPWS {

using namespace Interfaz;
namespace CI = ConstantesInicio;


namespace {

const QString CRLF = QStringLiteral("\r\n");
// Each namespace ends in a slash because the SOAPAction is made by appending the operation's name
// to it directly; without the slash the action would run the two together.
const QString NsWSFEv1 = QStringLiteral("http://ar.gov.afip.dif.FEV1/");
const QString NsWSFE = QStringLiteral("http://ar.gov.afip.dif.facturaelectronica/");
const QString NsWSFEX = QStringLiteral("http://ar.gov.afip.dif.fex/");
const QString NsWSFEXv1 = QStringLiteral("http://ar.gov.afip.dif.fexv1/");
const QString NsMTXCA = QStringLiteral("http://impl.service.wsmtxca.afip.gov.ar/service/");
const QString TituloSolicitar = QStringLiteral("Error al Solicitar el CAE");
const QString TituloConsultar = QStringLiteral("Consultar Comprobante en la AFIP");

// Returns a reference to the global settings, not a copy: a write through it, as in ValidarCAE, is
// seen by the whole program.
Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }

// Codes and texts the record keeps unescaped go into the XML escaped once.
QString X(const QString& t)
{
    // The ampersand has to be replaced first. Done later, it would escape the entities made by the
    // other replacements: "<" would become "&lt;" and then "&amp;lt;".
    QString s = t;
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return s;
}

// A full voucher number is the point of sale followed by the number, cut at LongitudSucursal
// characters. With a length of 4, "000100001234" gives "0001" and "00001234"; leading zeros stay
// in both parts.
QString PuntoVenta(const QString& numero) { return numero.left(P().LongitudSucursal); }
QString Numero(const QString& numero) { return numero.mid(P().LongitudSucursal); }
QString TextoFecha(double f) { return Vb::DesdeOle(f).toString(QStringLiteral("yyyyMMdd")); }
// Pads on the left to the width of relleno. Four zeros and "12" give "0012"; a value longer than
// the filler loses its leftmost characters, so "12345" would come out as "2345".
QString Derecha(const QString& relleno, const QString& valor) { return (relleno + valor).right(relleno.size()); }
// Brings the digits of the document to eleven places, so a shorter document gets leading zeros.
// The requests and the lists of sent values both use it, which keeps the two comparable.
QString Documento(const QString& cuit) { return Derecha(QStringLiteral("00000000000"), RutinasGenerales::SoloDigitosCuit(cuit)); }
// "yyyymmdd" as a date; 0 when it is not one.
double FechaDeTexto(const QString& t)
{
    // Text that is too short or not numeric turns into zeros through toInt, and QDate rejects a
    // month or day of 0, so it ends as 0 like an impossible date. "20240131" is accepted,
    // "20240231" is not; anything after the eighth character is ignored.
    const QDate d(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
    return d.isValid() ? Vb::FechaOle(d) : 0;
}

// Compares the whole text exactly, so "2" and "02" are different codes and a list has to name each
// spelling it accepts.
bool Entre(const QString& codigo, std::initializer_list<const char*> lista)
{
    for (const char* c : lista)
        if (codigo == QLatin1String(c)) return true;
    return false;
}
// This list and the one of EsNotaFCE share no code. The request relies on that when it chooses
// between their optional data, and version 0 refuses the codes of both.
bool EsFCE(const QString& c) { return Entre(c, {"201", "206", "211"}); }
bool EsNotaFCE(const QString& c) { return Entre(c, {"202", "207", "212", "203", "208", "213"}); }
// Concepts 2 and 3 need service dates, with or without the leading zero. Whatever else the record
// holds, an empty text included, is handled as products.
bool EsServicio(const QString& concepto) { return Entre(concepto, {"2", "02", "3", "03"}); }

// The SOAP 1.1 envelope of the domestic services around a body.
class Pedido {
public:
    // Opens the envelope and the body at once, so a caller only adds its operation element,
    // indented from 4, and ends with Cerrar.
    Pedido()
    {
        e.Linea(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"))
            .Linea(0, QStringLiteral("<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                     "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                     "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"))
            .Abre(2, QStringLiteral("soap:Body"));
    }
    // Call it once and last: it writes the closing tags of what the constructor opened, inner one
    // first, and returns the whole text.
    QString Cerrar()
    {
        e.Cierra(2, QStringLiteral("soap:Body")).Cierra(0, QStringLiteral("soap:Envelope"));
        return e.Texto();
    }
    // The authentication block under the names a service uses.
    void Auth(int s, const QString& bloque, const QString& cuit)
    {
        // Token and sign are read from the settings at this moment, so the ticket must have been
        // obtained before. The names of the block and of the issuer's element are parameters
        // because version 0 uses "argAuth" and "cuit" where version 1 uses "Auth" and "Cuit", and
        // XML names are case-sensitive.
        e.Abre(s, bloque)
            .Hoja(s + 2, QStringLiteral("Token"), P().WSToken.trimmed())
            .Hoja(s + 2, QStringLiteral("Sign"), P().WSSign.trimmed())
            .Hoja(s + 2, cuit, P().CuitNumerico)
            .Cierra(s, bloque);
    }
    // Public on purpose of use: the operations write their elements straight into it between the
    // constructor and Cerrar.
    EscritorLineas e;
};

QString Informacion(const ClsCtacliWSFE& r)
{
    // Starts with two line breaks because it is appended to the text of a message or passed on as
    // its tail.
    return CRLF + CRLF + QStringLiteral("Cliente = ") + r.NROREALCLI + CRLF + QStringLiteral("Razón Social = ") +
           r.RAZONSOCIALREAL() + CRLF + QStringLiteral("Comprobante = ") + RutinasZebrio::FormatoNroComprobante(r.NROREAL) +
           CRLF + QStringLiteral("Codigo = ") + r.CODIGO;
}

// cargado: the answer as the send loaded it (not parsed again for the dump)
void Volcar(const QString& pedido, const QString& respuesta, qint32 id, const DocumentoXml::Documento* cargado = nullptr)
{
    Emision::Volcar(QStringLiteral("WSFE"), id, pedido, respuesta, cargado);
}

// The row takes "E" and the reason; the box is the one every issuer shows.
void ResultadoDesconocido(QString& resultado, const DocumentoXml::Lectura& leido, QString& descripcion, const QString& pedido,
                          const QString& respuesta, const DocumentoXml::Documento& d, qint32 id, const QString& info)
{
    // Only the texts and the result are set here, through the caller's variables. The caller still
    // has to mark its own outcome as failed and write the row.
    descripcion = QStringLiteral("La AFIP respondió sin errores pero con un resultado desconocido: \"") + Emision::Texto(leido) +
                  QStringLiteral("\".");
    Emision::ResultadoInvalido(Emision::Texto(leido), info);
    resultado = QStringLiteral("E");
    Volcar(pedido, respuesta, id, &d);
}

// An authorisation's answer about another voucher (ajeno: why): nothing of
// it is ours, not even its errors; the row takes "E" and error 91, told in
// one box.
void RespuestaDeOtro(const QString& ajeno, QString& resultado, qint32& numero, QString& descripcion, const QString& pedido,
                     const QString& respuesta, const DocumentoXml::Documento& d, qint32 id)
{
    // Both callers come here before reading a CAE or a due date, so those are still empty when the
    // record is filled and nothing of the foreign answer is taken over.
    Volcar(pedido, respuesta, id, &d);
    resultado = QStringLiteral("E");
    numero = Emision::ErrorOtroComprobante;
    descripcion = Emision::RechazoAjeno(ajeno);
}

// An "A" without a well-formed authorisation of the voucher sent: the row
// takes "E" and the reason, as for an unknown result.
void AprobacionInvalida(QString& resultado, QString& descripcion, const QString& motivo, const QString& pedido,
                        const QString& respuesta, const DocumentoXml::Documento& d, qint32 id, const QString& info,
                        const QString& titulo = TituloSolicitar)
{
    // The title is a parameter because the voucher query reports the same fault under its own
    // heading. As in ResultadoDesconocido, the caller clears its CAE and sets its own outcome.
    descripcion = QStringLiteral("La AFIP aprobó sin una autorización válida: ") + motivo + QLatin1Char('.');
    Emision::AutorizacionInvalida(motivo, info, titulo);
    resultado = QStringLiteral("E");
    Volcar(pedido, respuesta, id, &d);
}

// What an FECAESolicitar request sent that its answer names: the issuer,
// point of sale and type of the header; the number (CbteDesde and
// CbteHasta: one voucher, never a range), receiver and date of the detail.
QStringList EnviadoFECAE(const ClsCtacliWSFE& r)
{
    // The gate compares these texts with the answer by position, so the order has to stay that of
    // the operation. They come from the same helpers as the request: a date as "20240131" and a
    // document of eleven digits.
    return {P().CuitNumerico,      PuntoVenta(r.NROREAL), r.CodigoAFIP,          Numero(r.NROREAL),
            Numero(r.NROREAL),     Documento(r.CUIT),     TextoFecha(r.FecEmision)};
}

// What an FEAutRequest request sent that its answer names: the request's
// id (built as FEX's), the issuer, and the voucher, receiver and date of the detail.
QStringList EnviadoFEAut(const ClsCtacliWSFE& r, const QString& idSolicitud)
{
    // The id must be the one really posted. For a row sent before it may differ from the one
    // Emision::IdSolicitud would build now, which is why it is passed in rather than computed
    // here.
    return {idSolicitud, P().CuitNumerico, r.CodigoAFIP, PuntoVenta(r.NROREAL), Numero(r.NROREAL),
            Numero(r.NROREAL), Documento(r.CUIT), TextoFecha(r.FecEmision)};
}

// The reading of a deciding leaf below the nodes the gate handed back, every copy read.
DocumentoXml::Lectura Decisivo(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta, bool estado = false)
{
    // Gathers the leaf from each node before deciding, so two copies with different values show up
    // as ambiguous instead of the first one winning.
    return Emision::Decisivo(Emision::Copias(nodos, ruta), estado);
}

// Why an approval whose result copies disagree on the reprocess mark
// authorises nothing: without one mark the earlier authorisation cannot be
// told apart from a new one.
QString Reprocesos(const DocumentoXml::Lectura& reprocesado)
{
    return QStringLiteral("la respuesta trae valores distintos de Reproceso (") + reprocesado.motivo + QLatin1Char(')');
}

// An error code of a version-0 answer: missing, twice or not a number, it is
// an error still, never the 0 of success.
qint32 CodigoError(const DocumentoXml::Lectura& leido)
{
    return leido.Unica() ? Codigo(leido.valor) : -1;
}

// The error of a version-0 answer (RError below each copy of its result):
// one code and one message across every copy. Copies that disagree give no
// code of one of them: distintos says why (codigo -1, an error still).
struct ErrorV0 {
    // Starts as an error: an ErrorV0 that nobody fills never reads as success. Whoever wants "no
    // error" has to say so, as SolicitarCAEWSFE does with ErrorV0{0, {}, {}}.
    qint32 codigo = -1;
    QString mensaje, distintos;
};
// Callers have to look at distintos before codigo. The -1 of a disagreement is the same number a
// missing or repeated code gives, and only distintos tells the two apart.
ErrorV0 LeerErrorV0(const QList<DocumentoXml::Nodo>& bases)
{
    ErrorV0 e;
    // Registrado leaves its reason in distintos when the copies of the message differ. A
    // disagreement about the code, read next, overwrites that reason, since the code weighs more.
    e.mensaje = Emision::Registrado(bases, QStringLiteral("RError/perrmsg"), e.distintos);
    const DocumentoXml::Lectura codigo = Decisivo(bases, QStringLiteral("RError/percode"));
    if (codigo.Ambigua())
        e.distintos = QStringLiteral("la respuesta trae valores distintos de RError/percode (") + codigo.motivo + QLatin1Char(')');
    // On disagreement the message is dropped and the code stays -1. With one copy saying 0 and
    // another 500, neither number is reported.
    if (!e.distintos.isEmpty()) e.mensaje.clear();
    else e.codigo = CodigoError(codigo);
    return e;
}

// The ticket function is a hook that may not be installed; without it the answer is a plain false,
// and the callers stop before they create a row or send anything.
bool Ticket(const QString& servicio) { return ObtenerTokenYSign && ObtenerTokenYSign(servicio); }

// The answer loaded once, in d: every reading goes through the gate on it.
bool Enviar(const Identidad::Operacion& op, const QString& selector, const QString& accion, const QString& pedido,
            QString& respuesta, DocumentoXml::Documento& d, qint32& numero, QString& descripcion)
{
    // Clearing the text first keeps an older answer from passing for a new one. True means only
    // that some text came back, be it an approval, a rejection or an error; the reason for a
    // failed send is in numero and descripcion.
    respuesta.clear();
    ConsumirServicioWeb(op, selector, accion, pedido, respuesta, numero, descripcion, &d);
    return !respuesta.isEmpty();
}

// CAE due date and QR of an authorised voucher.
void Vencimiento(ClsCtacliWSFE& r, const QString& vto)
{
    // Without a due date there was no accepted authorisation, so the record keeps its date and no
    // QR image is stored.
    if (vto.isEmpty()) return;
    // The date goes into the record before the QR value is built from that record. For the same
    // reason the callers assign r.Cai before they call this.
    r.VTOCAI = FechaDeTexto(vto);
    const QString qr = ArmarValorQR(r);
    if (!qr.isEmpty()) r.GuardarQRImagen(qr, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
}

void Opcional(EscritorLineas& e, int s, const QString& id, const QString& valor)
{
    // The value is escaped here, so callers hand it over raw; escaping it beforehand would do it
    // twice.
    e.Abre(s, QStringLiteral("Opcional")).Hoja(s + 2, QStringLiteral("Id"), id).Hoja(s + 2, QStringLiteral("Valor"), X(valor)).Cierra(s, QStringLiteral("Opcional"));
}

void Asociado(EscritorLineas& e, int s, const QString& tipo, const QString& numero, double fecha)
{
    // The issuer written is our own, since the associated vouchers are taken as issued by this
    // same company. The number arrives whole and is split into point of sale and number like the
    // main one.
    e.Abre(s, QStringLiteral("CbteAsoc"))
        .Hoja(s + 2, QStringLiteral("Tipo"), X(tipo))
        .Hoja(s + 2, QStringLiteral("PtoVta"), X(PuntoVenta(numero)))
        .Hoja(s + 2, QStringLiteral("Nro"), X(Numero(numero)))
        .Hoja(s + 2, QStringLiteral("Cuit"), P().CuitNumerico);
    // A date of 0 means "not known" and leaves the element out; the list of delivery notes passes
    // 0 for that reason.
    if (fecha > 0) e.Hoja(s + 2, QStringLiteral("CbteFch"), TextoFecha(fecha));
    e.Cierra(s, QStringLiteral("CbteAsoc"));
}

void Tributo(EscritorLineas& e, int s, const QString& id, const QString& desc, double base, const QString& alic, double importe)
{
    // The rate arrives already formatted as text, because some callers have a stored rate and
    // others derive it with Alicuota. The base and the amount are formatted here.
    e.Abre(s, QStringLiteral("Tributo"))
        .Hoja(s + 2, QStringLiteral("Id"), X(id))
        .Hoja(s + 2, QStringLiteral("Desc"), X(desc))
        .Hoja(s + 2, QStringLiteral("BaseImp"), TextoImporte(base))
        .Hoja(s + 2, QStringLiteral("Alic"), alic)
        .Hoja(s + 2, QStringLiteral("Importe"), TextoImporte(importe))
        .Cierra(s, QStringLiteral("Tributo"));
}

// Derives the percentage from the amounts: 30 on a base of 1000 gives 3. A base of 0 gives "0"
// instead of a division by zero.
QString Alicuota(double importe, double base) { return base == 0 ? QStringLiteral("0") : TextoImporte(importe / base * 100); }

} // namespace

// ------------------------------------------------------------------ requests

QString PedidoFECompConsultar(const ClsCtacliWSFE& r)
{
    // Uses the type code as the record holds it, so the AFIP codes must have been assigned before.
    Pedido p;
    p.e.Linea(4, QStringLiteral("<FECompConsultar xmlns=\"") + NsWSFEv1 + QStringLiteral("\">"));
    p.Auth(6, QStringLiteral("Auth"), QStringLiteral("Cuit"));
    p.e.Abre(6, QStringLiteral("FeCompConsReq"))
        .Hoja(8, QStringLiteral("CbteTipo"), X(r.CodigoAFIP))
        .Hoja(8, QStringLiteral("CbteNro"), X(Numero(r.NROREAL)))
        .Hoja(8, QStringLiteral("PtoVta"), X(PuntoVenta(r.NROREAL)))
        .Cierra(6, QStringLiteral("FeCompConsReq"))
        .Cierra(4, QStringLiteral("FECompConsultar"));
    return p.Cerrar();
}

// The concept must come in two digits, "01", "02" or "03", and the two dates matter only when it
// is not "01". The currency rate is written as the record has it; SolicitarCAEWSFEv1 corrects it
// before calling.
QString PedidoFECAESolicitar(const ClsCtacliWSFE& r, const QString& concepto, double desde, double hasta)
{
    // Letter C carries no VAT breakdown. The untaxed, exempt and VAT totals and the Iva block are
    // left out, and the net amount comes from the subtotal instead of the taxed amount.
    const bool c = r.LETRA == QLatin1String("C");
    const bool fce = EsFCE(r.CodigoAFIP), notaFce = EsNotaFCE(r.CodigoAFIP);
    // Exact comparison with the padded form: a concept passed as "1" would be treated as a service
    // and would send service dates.
    const bool productos = concepto == QLatin1String("01");
    Pedido p;
    EscritorLineas& e = p.e;
    e.Linea(4, QStringLiteral("<FECAESolicitar xmlns=\"") + NsWSFEv1 + QStringLiteral("\">"));
    p.Auth(6, QStringLiteral("Auth"), QStringLiteral("Cuit"));
    // One voucher per request. The reading of the answer depends on it, as EnviadoFECAE describes
    // a single detail with the same number at both ends of the range.
    e.Abre(6, QStringLiteral("FeCAEReq"))
        .Abre(8, QStringLiteral("FeCabReq"))
        .Hoja(10, QStringLiteral("CantReg"), QStringLiteral("1"))
        .Hoja(10, QStringLiteral("PtoVta"), X(PuntoVenta(r.NROREAL)))
        .Hoja(10, QStringLiteral("CbteTipo"), X(r.CodigoAFIP))
        .Cierra(8, QStringLiteral("FeCabReq"))
        .Abre(8, QStringLiteral("FeDetReq"))
        .Abre(10, QStringLiteral("FECAEDetRequest"));
    const int s = 12;
    e.Hoja(s, QStringLiteral("Concepto"), concepto)
        .Hoja(s, QStringLiteral("DocTipo"), X(r.CODIGOCUIT))
        .Hoja(s, QStringLiteral("DocNro"), Documento(r.CUIT))
        .Hoja(s, QStringLiteral("CbteDesde"), X(Numero(r.NROREAL)))
        .Hoja(s, QStringLiteral("CbteHasta"), X(Numero(r.NROREAL)))
        .Hoja(s, QStringLiteral("CbteFch"), TextoFecha(r.FecEmision))
        .Hoja(s, QStringLiteral("ImpTotal"), TextoImporte(r.TOTALML));
    if (!c) e.Hoja(s, QStringLiteral("ImpTotConc"), TextoImporte(r.NOGRAVT1ML));
    // For letter C the net is the subtotal, because no untaxed or exempt amount is sent beside it
    // to make up the total.
    e.Hoja(s, QStringLiteral("ImpNeto"), TextoImporte(c ? r.SUBTOTALML : r.GRAVT1ML));
    if (!c) e.Hoja(s, QStringLiteral("ImpOpEx"), TextoImporte(r.EXENTOML)).Hoja(s, QStringLiteral("ImpIVA"), TextoImporte(r.IVAT1ML));
    e.Hoja(s, QStringLiteral("ImpTrib"), TextoImporte(r.TRIBUTOML));
    // Service dates go only with concepts that include services; for products the two arguments
    // are ignored, so the caller can leave them at 0.
    if (!productos)
        e.Hoja(s, QStringLiteral("FchServDesde"), TextoFecha(desde)).Hoja(s, QStringLiteral("FchServHasta"), TextoFecha(hasta));
    // The payment due date goes with the codes of EsFCE whatever the concept, and with services
    // unless the code is one of EsNotaFCE. So "201" with concept "01" sends it, "203" with "02"
    // does not, and an ordinary code sends it with "02" but not with "01".
    if (fce || (!productos && !notaFce)) e.Hoja(s, QStringLiteral("FchVtoPago"), TextoFecha(r.FECVENC));
    e.Hoja(s, QStringLiteral("MonId"), X(r.MONEDAEXPORTACION)).Hoja(s, QStringLiteral("MonCotiz"), TextoNumero(r.Cotizacion));

    // An applied voucher needs both its number and its code. The letters then decide how it is
    // named: the same letter as ours gives an associated voucher here, another letter gives a
    // period further down, never both.
    const bool aplicado = !r.APLICADO.isEmpty() && !r.CODAPLICADO.isEmpty();
    const bool mismoTipo = aplicado && r.LETRAAPLICADO == r.LETRA;
    // The single delivery note of the record is associated only for the codes of EsFCE, apart from
    // the list of delivery notes tested next.
    const bool remito = fce && !r.Remito.isEmpty();
    // The first slot decides for the whole list: when it is empty, the later ones are not looked
    // at. Concept "02", services alone, sends no delivery notes.
    const bool remitos = (concepto == QLatin1String("01") || concepto == QLatin1String("03")) && !r.REMITOS(0).isEmpty();
    // The three sources share one CbtesAsoc element, so it is opened once here if at least one of
    // them applies and closed after the last.
    if (mismoTipo || remito || remitos) {
        e.Abre(s, QStringLiteral("CbtesAsoc"));
        if (mismoTipo) Asociado(e, s + 2, r.CodigoAplicadoAFIP, r.APLICADO, r.EMISAPLICADO);
        if (remito) Asociado(e, s + 2, r.CodigoRemitoAFIP, r.Remito, r.REMITOEMISION);
        // Walks slots 0 to 100 and skips those without a code or a number, so gaps in the list do
        // no harm. These entries go without a date.
        if (remitos)
            for (int i = 0; i <= 100; ++i)
                if (!r.REMITOSCODIGOAFIP(i).trimmed().isEmpty() && !r.REMITOS(i).trimmed().isEmpty())
                    Asociado(e, s + 2, r.REMITOSCODIGOAFIP(i), r.REMITOS(i), 0);
        e.Cierra(s, QStringLiteral("CbtesAsoc"));
    }
    // With a different letter the applied voucher is not named; the calendar month of its issue is
    // sent instead. One issued on 15 March 2024 gives 20240301 to 20240331.
    if (aplicado && r.LETRAAPLICADO != r.LETRA) {
        const QDate d = Vb::DesdeOle(r.EMISAPLICADO);
        // The last day is found by going to the first of the next month and back one day, which
        // handles the length of each month: from 1 February 2024 to 1 March and back to 29
        // February.
        const QDate primero(d.year(), d.month(), 1);
        e.Abre(s, QStringLiteral("PeriodoAsoc"))
            .Hoja(s + 2, QStringLiteral("FchDesde"), TextoFecha(Vb::FechaOle(primero)))
            .Hoja(s + 2, QStringLiteral("FchHasta"), TextoFecha(Vb::FechaOle(primero.addMonths(1).addDays(-1))))
            .Cierra(s, QStringLiteral("PeriodoAsoc"));
    }
    // These three totals decide whether the block exists. PERCIBML only helps to open it and has
    // no line of its own; the detailed lines come from the slots.
    if (r.IMPINTML != 0 || r.PERCIBML != 0 || r.PERCIVAML != 0) {
        e.Abre(s, QStringLiteral("Tributos"));
        // Slots 0 to 50, of which those with a zero amount are skipped. Here the rate is the
        // stored one, not derived from the amounts.
        for (int i = 0; i <= 50; ++i)
            if (r.TributoImporte(i) != 0)
                Tributo(e, s + 2, r.TributoId(i), r.TributoDesc(i), r.TributoBaseImp(i), TextoImporte(r.TributoAlic(i)),
                        r.TributoImporte(i));
        // Internal taxes have a total and a base but no stored rate, so the percentage is worked
        // out from the two, and a zero base gives a rate of "0".
        if (r.IMPINTML != 0)
            Tributo(e, s + 2, QStringLiteral("4"), QStringLiteral("Impuestos Internos"), r.BASEIMPINTML,
                    Alicuota(r.IMPINTML, r.BASEIMPINTML), r.IMPINTML);
        if (r.PERCIVAML != 0) {
            // Tax status "07" changes both the id and the description of the VAT perception, 13
            // instead of 6; the two must change together.
            const bool nc = r.IMPUESTOAFIP == QLatin1String("07");
            Tributo(e, s + 2, nc ? QStringLiteral("13") : QStringLiteral("6"),
                    nc ? QStringLiteral("Percepción de IVA a no Categorizado") : QStringLiteral("Percepción de IVA"),
                    r.BASEPERCIVAML, Alicuota(r.PERCIVAML, r.BASEPERCIVAML), r.PERCIVAML);
        }
        e.Cierra(s, QStringLiteral("Tributos"));
    }
    // Letter C has no VAT block at all, and for the other letters it appears only when there is a
    // taxed amount or a VAT amount.
    if ((r.GRAVT1ML != 0 || r.IVAT1ML != 0) && !c) {
        e.Abre(s, QStringLiteral("Iva"));
        for (int i = 0; i <= 50; ++i) {
            // A slot is left out only when base and tax are both zero. A base without tax still
            // has to be declared and goes on.
            if (r.IVABaseImp(i) == 0 && r.IVAImporte(i) == 0) continue;
            // A slot with a rate and a base whose tax came out as zero goes under Id "3" instead
            // of its own id. It happens with tiny bases: 0.02 at 21 % is 0.0042, which is 0.00 in
            // two decimals, and the slot's own id would promise a tax that is not there.
            const bool cero = r.IVAAlic(i) != 0 && r.IVABaseImp(i) != 0 && r.IVAImporte(i) == 0;
            e.Abre(s + 2, QStringLiteral("AlicIva"))
                .Hoja(s + 4, QStringLiteral("Id"), cero ? QStringLiteral("3") : X(r.IVAId(i)))
                .Hoja(s + 4, QStringLiteral("BaseImp"), TextoImporte(r.IVABaseImp(i)))
                .Hoja(s + 4, QStringLiteral("Importe"), TextoImporte(r.IVAImporte(i)))
                .Cierra(s + 2, QStringLiteral("AlicIva"));
        }
        e.Cierra(s, QStringLiteral("Iva"));
    }
    // The two families send different optional data: the first sends ids 2101 and 27, the notes
    // send only id 22 with the annulment mark. Since the code lists share no element, the else can
    // only be a note.
    if (fce || notaFce) {
        e.Abre(s, QStringLiteral("Opcionales"));
        if (fce) {
            Opcional(e, s + 2, QStringLiteral("2101"), P().DatoDG14b.trimmed());
            Opcional(e, s + 2, QStringLiteral("27"), r.OpcionFCE);
        } else {
            Opcional(e, s + 2, QStringLiteral("22"), r.ESANULACION);
        }
        e.Cierra(s, QStringLiteral("Opcionales"));
    }
    // Only these two installations declare an activity, and only when goods move with delivery
    // notes: concept "01" or "03" with the first slot filled. The activity's id comes from the
    // settings.
    const QString instalacion = P().CodigoInstalacion;
    if ((instalacion == QLatin1String("VUSK") || instalacion == QLatin1String("MIDO")) &&
        (concepto == QLatin1String("01") || concepto == QLatin1String("03")) && !r.REMITOS(0).isEmpty())
        e.Abre(s, QStringLiteral("Actividades"))
            .Abre(s + 2, QStringLiteral("Actividad"))
            .Hoja(s + 4, QStringLiteral("Id"), X(P().DatoDG56a.trimmed()))
            .Cierra(s + 2, QStringLiteral("Actividad"))
            .Cierra(s, QStringLiteral("Actividades"));
    e.Cierra(10, QStringLiteral("FECAEDetRequest"))
        .Cierra(8, QStringLiteral("FeDetReq"))
        .Cierra(6, QStringLiteral("FeCAEReq"))
        .Cierra(4, QStringLiteral("FECAESolicitar"));
    return p.Cerrar();
}

namespace {

// The service mark as version 0 writes it, "0" or "1", with both dates as OLE day numbers.
struct Servicio {
    QString presta;
    double desde = 0, hasta = 0;
};

// Version 0: products send the issue date as both service dates.
Servicio ServicioV0(const ClsCtacliWSFE& r)
{
    // Version 0 is always sent both dates. A service without a start date takes the issue date,
    // and without an end date it takes the start: issued on the 10th with no period, both are the
    // 10th.
    if (!EsServicio(r.Concepto())) return {QStringLiteral("0"), r.FecEmision, r.FecEmision};
    const double desde = r.PeriodoDesde != 0 ? r.PeriodoDesde : r.FecEmision;
    return {QStringLiteral("1"), desde, r.PeriodoHasta != 0 ? r.PeriodoHasta : desde};
}

} // namespace

// For a first request, whose id is built from the voucher's number and the row. The other overload
// takes an id already known, which is what a repeated request needs.
QString PedidoFEAutRequest(const ClsCtacliWSFE& r, qint32 id) { return PedidoFEAutRequest(r, Emision::IdSolicitud(r.NROREAL, id)); }

// Unlike the request of version 1, the set of elements is fixed: the service dates and the payment
// due date go for products too, and letter C gets no different treatment.
QString PedidoFEAutRequest(const ClsCtacliWSFE& r, const QString& idSolicitud)
{
    const Servicio sv = ServicioV0(r);
    // Status "07" has its VAT perception reported in this same amount, so it is added in. Rounding
    // after the sum removes the residue of binary addition, such as 0.1 + 0.2 giving
    // 0.30000000000000004, before TextoNumero writes the figure.
    double rni = r.IVANOIT1ML;
    if (r.IMPUESTOAFIP == QLatin1String("07")) rni += r.PERCIVAML;
    rni = RutinasGenerales::RedondeaDecimales(rni, 2);
    Pedido p;
    EscritorLineas& e = p.e;
    e.Linea(4, QStringLiteral("<FEAutRequest xmlns=\"") + NsWSFE + QStringLiteral("\">"));
    p.Auth(6, QStringLiteral("argAuth"), QStringLiteral("cuit"));
    // Only indentation: the elements below are written at s - 2, that is 12, two places inside
    // FEDetalleRequest.
    const int s = 14;
    e.Abre(6, QStringLiteral("Fer"))
        .Abre(8, QStringLiteral("Fecr"))
        .Hoja(10, QStringLiteral("id"), X(idSolicitud))
        .Hoja(10, QStringLiteral("cantidadreg"), QStringLiteral("1"))
        .Hoja(10, QStringLiteral("presta_serv"), sv.presta)
        .Cierra(8, QStringLiteral("Fecr"))
        .Abre(8, QStringLiteral("Fedr"))
        .Abre(10, QStringLiteral("FEDetalleRequest"))
        .Hoja(s - 2, QStringLiteral("tipo_doc"), X(r.CODIGOCUIT))
        .Hoja(s - 2, QStringLiteral("nro_doc"), Documento(r.CUIT))
        .Hoja(s - 2, QStringLiteral("tipo_cbte"), X(r.CodigoAFIP))
        .Hoja(s - 2, QStringLiteral("punto_vta"), X(PuntoVenta(r.NROREAL)))
        .Hoja(s - 2, QStringLiteral("cbt_desde"), X(Numero(r.NROREAL)))
        .Hoja(s - 2, QStringLiteral("cbt_hasta"), X(Numero(r.NROREAL)))
        .Hoja(s - 2, QStringLiteral("imp_total"), TextoImporte(r.TOTALML))
        .Hoja(s - 2, QStringLiteral("imp_tot_conc"), TextoImporte(r.NOGRAVT1ML))
        .Hoja(s - 2, QStringLiteral("imp_neto"), TextoImporte(r.GRAVT1ML))
        .Hoja(s - 2, QStringLiteral("impto_liq"), TextoImporte(r.IVAT1ML))
        .Hoja(s - 2, QStringLiteral("impto_liq_rni"), TextoNumero(rni))
        .Hoja(s - 2, QStringLiteral("imp_op_ex"), TextoImporte(r.EXENTOML))
        .Hoja(s - 2, QStringLiteral("fecha_cbte"), TextoFecha(r.FecEmision))
        .Hoja(s - 2, QStringLiteral("fecha_serv_desde"), TextoFecha(sv.desde))
        .Hoja(s - 2, QStringLiteral("fecha_serv_hasta"), TextoFecha(sv.hasta))
        .Hoja(s - 2, QStringLiteral("fecha_venc_pago"), TextoFecha(r.FECVENC))
        .Cierra(10, QStringLiteral("FEDetalleRequest"))
        .Cierra(8, QStringLiteral("Fedr"))
        .Cierra(6, QStringLiteral("Fer"))
        .Cierra(4, QStringLiteral("FEAutRequest"));
    return p.Cerrar();
}

// ------------------------------------------------------------------ WSFEv1 query

bool ConsultarComprobanteWSFEv1(qint32 id, ClsCtacliWSFE& r, QString* rechazo)
{
    // True has two meanings that callers tell apart by r.RegistradoEnAFIP: the authority has no
    // such voucher, or it has it and its data match ours. A lost answer, an error, an answer about
    // another voucher or different data all give false, with the reason in rechazo except when the
    // answer was lost.
    QString resultado = QStringLiteral("E"), reproceso, cae, vto, respuesta, descripcion;
    qint32 numero = 0;
    const QString pedido = PedidoFECompConsultar(r);
    r.XMLEnviado = pedido;
    // Emptied before sending because SolicitarCAEWSFEv1 later tests it: still empty after a failed
    // query means that no answer was received.
    r.XMLRecibido.clear();
    DocumentoXml::Documento d;
    if (!Enviar(Identidad::Op::FEv1Consultar, r.LETRA, NsWSFEv1 + QStringLiteral("FECompConsultar"), pedido, respuesta, d, numero,
                descripcion)) {
        // a lost answer is no rejection
        r.RESULTADO = resultado;
        return false;
    }
    // The number goes twice, for both ends of the range, and the point of sale comes before the
    // type; the comparison is by position.
    const QStringList enviado{PuntoVenta(r.NROREAL), r.CodigoAFIP, Numero(r.NROREAL), Numero(r.NROREAL)};
    // 602 is the code by which this service says it does not have the voucher. It is kept apart
    // from the other errors because it is a valid reply to the question asked.
    const Emision::Consulta consulta = Emision::LeerConsulta(Identidad::Op::FEv1Consultar, d, enviado, 602, r);
    const Codigos& c = consulta.errores;
    const Mensajes& m = consulta.mensajes;
    QString ajena = consulta.ajena;
    // The question was answered, so this is a success. It leaves before the common ending, which
    // would otherwise write "E" and an empty CAE into the record.
    if (consulta.noRegistrado) {
        r.RegistradoEnAFIP = false;
        return true;
    }
    bool resultadoOk = false;
    if (!ajena.isEmpty()) {
        // the error may be another voucher's: nothing of ours is decided
        Volcar(pedido, respuesta, id, &d);
        r.RegistradoEnAFIP = false;
        Emision::ConsultaAjena(ajena, respuesta, r, resultado, cae, vto, rechazo);
    } else if (c.value(0) != 0) {
        // An error other than "not registered" settles nothing about the voucher. The user sees
        // all the errors, while rechazo is built from the first one only.
        Volcar(pedido, respuesta, id, &d);
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        MuestraErroresWS(cajas, c, m, QString(), QStringLiteral("Respuesta de la AFIP"));
        r.XMLRecibido = respuesta;
        if (rechazo) *rechazo = Emision::ErrorDeConsulta(c.value(0), m.value(0));
    } else {
        const QList<DocumentoXml::Nodo>& bases = consulta.paso.operacion;
        // what the reprocess check compares, every copy of the result read:
        // copies that disagree decide nothing
        QString distintos;
        // Returns the value even when the copies disagree, so nothing read through it may be used
        // until distintos has been checked. Only the first disagreement is kept as the reason.
        auto v = [&](const char* hoja) {
            const DocumentoXml::Lectura l = Decisivo(bases, QLatin1String(hoja));
            if (l.Ambigua() && distintos.isEmpty())
                distintos = QStringLiteral("la respuesta trae valores distintos de ") + QLatin1String(hoja) + QStringLiteral(" (") +
                            l.motivo + QLatin1Char(')');
            return l.valor;
        };
        // All the leaves are read before any verdict, so that distintos is complete when it is
        // tested below.
        const QString documento = v("DocNro"), tipo = v("CbteTipo"), puntoVenta = v("PtoVta"), desde = v("CbteDesde"),
                      fecha = v("CbteFch"), total = v("ImpTotal");
        const DocumentoXml::Lectura leido = Emision::Decisivo(Emision::Copias(bases, QStringLiteral("Resultado")), true);
        resultado = leido.valor;
        // A voucher found by the query was authorised earlier, so it is marked as reprocessed
        // whatever the answer itself says.
        reproceso = QStringLiteral("S");
        // Provisional: it is taken back below if the answer turns out to concern another voucher
        // or its copies disagree.
        r.RegistradoEnAFIP = true;
        // The CAE and its due date are read only for an accepted voucher. An empty text means both
        // were well formed; otherwise it holds the reason.
        const QString falla = resultado == QLatin1String("A")
                                  ? Emision::LeerAutorizacion(bases, QStringLiteral("CodAutorizacion"), QStringLiteral("FchVto"),
                                                              false, r.FecEmision, cae, vto)
                                  : QString();
        // what the answer names of the voucher asked, every copy read
        ajena = Emision::ConsultaSinDecision(Identidad::Revisar(Identidad::Op::FEv1Consultar, d, enviado).veredicto, r);
        // An answer about another voucher takes precedence; a disagreement between copies is
        // reported only when the identity itself raised no objection.
        if (ajena.isEmpty()) ajena = distintos;
        if (!ajena.isEmpty()) {
            Volcar(pedido, respuesta, id, &d);
            r.RegistradoEnAFIP = false;
            Emision::ConsultaAjena(ajena, respuesta, r, resultado, cae, vto, rechazo);
        } else if (resultado != QLatin1String("A")) {
            // Registered but with another result, a rejection or none at all. The box is shown
            // here, and the quoted result is cut to 80 characters for the row.
            Volcar(pedido, respuesta, id, &d);
            MsgBox(QStringLiteral("El comprobante ") + r.NROREAL + QStringLiteral(" no está aceptado."), vbCritical,
                   QStringLiteral("Respuesta de la AFIP"));
            r.XMLRecibido = respuesta;
            if (rechazo)
                *rechazo = QStringLiteral("La AFIP no registra el comprobante como aceptado (Resultado = \"") +
                           Emision::Texto(leido).left(80) +
                           QStringLiteral("\").");
        } else if (!falla.isEmpty()) {
            // registered without a well-formed CAE: nothing is taken over
            AprobacionInvalida(resultado, descripcion, falla, pedido, respuesta, d, id, QString(),
                               QStringLiteral("Respuesta de la AFIP"));
            r.XMLRecibido = respuesta;
            if (rechazo) *rechazo = descripcion;
        } else {
            r.XMLRecibido = respuesta;
            // The last test compares the registered data with the record: receiver, type, point of
            // sale, number, date and total. The number may have been used for a different sale,
            // and then its CAE is not ours.
            resultadoOk = ControlarDatosReproceso(r, documento, tipo, puntoVenta, desde, fecha, Vb::Val(total));
            if (!resultadoOk) {
                Volcar(pedido, respuesta, id, &d);
                // Gets the result, the CAE and the due date by name because the ending below
                // copies them into the record; they have to be settled before that.
                Emision::RegistroDeOtro(resultado, cae, vto);
                if (rechazo) *rechazo = Emision::DatosDistintos();
            }
        }
    }
    // Common ending for each answer except "not registered". After an error the CAE is still the
    // empty text it started as, so an older one in the record is erased.
    r.Cai = cae;
    // The due date is replaced only when one was read; a refused query leaves the record's
    // previous date.
    if (!vto.isEmpty()) r.VTOCAI = FechaDeTexto(vto);
    r.REPROCESO = reproceso;
    r.RESULTADO = resultado;
    r.MOTIVO.clear();
    if (P().WSGuardarXML == QLatin1String("S") && resultado == QLatin1String("A"))
        r.GuardarXML(respuesta, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
    return resultadoOk;
}

// ------------------------------------------------------------------ WSFEv1 authorisation

bool SolicitarCAEWSFEv1(ClsCtacliWSFE& r)
{
    // Returns true only for a voucher with an authorisation, whether just given, confirmed after a
    // reprocess or found by the first query. Once the request has been sent, the row is updated on
    // every path, failures included.
    QString resultado = QStringLiteral("E");
    // Comes first because the row and both requests use the AFIP codes it assigns.
    AsignarCodigosAFIP(r);
    if (!Ticket(QStringLiteral("wsfe"))) return false;
    // The sign of the result carries meaning: positive is a new row, negative is the id of a row
    // that already existed, and 0 is a failure. Hence the abs below and the test for a negative
    // value.
    const qint32 fila = InsertarAFIPWSFE(r, QStringLiteral("S"));
    if (fila == 0) return false;
    const qint32 id = std::abs(fila);
    if (fila < 0) {
        // sent before: ask what the authority registered, never send blindly
        QString rechazo;
        // While the query cannot decide, nothing is sent: the first request may have been
        // authorised with only its answer lost, and a second one would ask for the same number
        // again.
        if (!ConsultarComprobanteWSFEv1(id, r, &rechazo)) {
            // the query's refusal replaces the lost answer's transport text
            if (!rechazo.isEmpty())
                ActualizoAFIPWSFE(id, QString(), r.XMLRecibido, QStringLiteral("E"), QString(), r.REPROCESO, 0, rechazo, r);
            return false;
        }
        // A CAE means the earlier request did succeed: the row is closed with "C" and nothing is
        // sent. When the query says the voucher is not registered, the flow goes on to a normal
        // request on the same row.
        if (!r.Cai.trimmed().isEmpty()) {
            ActualizoAFIPWSFE(id, QString(), r.XMLRecibido, QStringLiteral("C"), QString(), QStringLiteral("N"), 0, QString(), r);
            const QString qr = ArmarValorQR(r);
            if (!qr.isEmpty()) r.GuardarQRImagen(qr, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
            return true;
        }
    }
    // Products by default, with both dates at 0, which PedidoFECAESolicitar does not write for
    // this concept.
    QString concepto = QStringLiteral("01");
    double desde = 0, hasta = 0;
    if (EsServicio(r.Concepto())) {
        // Pads to two digits, the form the request compares with: "2" becomes "002" and then "02",
        // while "03" becomes "0003" and then "03".
        concepto = (QStringLiteral("00") + r.Concepto()).right(2);
        // The start falls back to the issue date and the end falls back to the start, the same
        // defaults as ServicioV0.
        desde = r.PeriodoDesde != 0 ? r.PeriodoDesde : r.FecEmision;
        hasta = r.PeriodoHasta != 0 ? r.PeriodoHasta : desde;
    }
    // Pesos have a rate of 1 by definition, and a missing rate is sent as 1 too. The record itself
    // is changed, so later readers see the corrected value.
    if (r.MONEDAEXPORTACION == QLatin1String("PES") || r.Cotizacion == 0) r.Cotizacion = 1;
    const QString pedido = PedidoFECAESolicitar(r, concepto, desde, hasta);
    r.XMLEnviado = pedido;
    r.XMLRecibido.clear();
    QString respuesta, descripcion, motivo, reproceso;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    // At this point it only says that an answer arrived. From here on the same variable is turned
    // to false by each branch that does not end in an authorisation.
    bool resultadoOk = Enviar(Identidad::Op::FEv1Autorizar, r.LETRA, NsWSFEv1 + QStringLiteral("FECAESolicitar"), pedido, respuesta, d,
                              numero, descripcion);
    if (resultadoOk) {
        const QString info = Informacion(r);
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        // the gate first: the detail of this voucher, or a refusal naming
        // none; every value below the nodes it hands back
        const Emision::Autorizacion gate = Emision::RevisarAutorizacion(Identidad::Op::FEv1Autorizar, d, EnviadoFECAE(r), r);
        const Identidad::Paso& paso = gate.paso;
        Codigos c, ce;
        Mensajes m, me;
        // an answer that decides nothing tells nothing, not even its events
        if (gate.ajeno.isEmpty()) {
            LeerErrores(paso.errores, c, m);
            LeerEventos(paso.errores, ce, me);
        }
        QString cae, vto;
        // The order of the tests matters: whose answer it is, then its errors, and only then its
        // result. An error list in an answer about another voucher would otherwise be charged to
        // this one.
        if (!gate.ajeno.isEmpty()) {
            RespuestaDeOtro(gate.ajeno, resultado, numero, descripcion, pedido, respuesta, d, id);
            resultadoOk = false;
        } else if (c.value(0) != 0) {
            Volcar(pedido, respuesta, id, &d);
            // The row has room for one reason and takes the first error; the box and the mail give
            // the user the rest.
            motivo = QString::number(c.value(0));
            descripcion = m.value(0);
            MuestraErroresWS(cajas, c, m, info, TituloSolicitar);
            EnviarErrorPorEmail(QStringLiteral("Solicitando CAE"), pedido, respuesta, info);
            resultadoOk = false;
        } else {
            const DocumentoXml::Lectura leido = Decisivo(paso.operacion, QStringLiteral("FeCabResp/Resultado"), true);
            resultado = leido.valor;
            // every copy of our result: two values of it say nothing of the earlier authorisation
            const DocumentoXml::Lectura reprocesado = Decisivo(paso.operacion, QStringLiteral("FeCabResp/Reproceso"), true);
            reproceso = reprocesado.valor;
            // a partial result is this voucher's detail: a rejection, or
            // read as strictly as an approval; another voucher's CAE is never
            // taken, and every detail of this one is read (two that disagree
            // authorise nothing)
            QString falla = gate.falla;
            DocumentoXml::Lectura propio;
            // If the gate objected to the detail, the list is left empty, so that no value of that
            // detail can be read by mistake further down.
            const QList<DocumentoXml::Nodo> det = falla.isEmpty() ? paso.nodos : QList<DocumentoXml::Nodo>{};
            if (resultado == QLatin1String("A") || resultado == QLatin1String("P")) {
                if (!det.isEmpty()) propio = Emision::Decisivo(Emision::Copias(det, QStringLiteral("Resultado")), true);
                // A partial answer is decided by our own detail. Header "P" with detail "R"
                // becomes "R" and goes to the rejection branch; header "P" with detail "A" stays
                // "P" and has to pass the same checks as a full approval.
                if (resultado == QLatin1String("P") && propio.valor == QLatin1String("R")) resultado = propio.valor;
            }
            // The checks go from the gate's objection to the detail's own result, then the
            // reprocess mark, then the CAE. The first one that fails gives the reason, and the CAE
            // is read only if the others passed.
            if (resultado == QLatin1String("A") || resultado == QLatin1String("P")) {
                // only the detail of this voucher, by this issuer to this
                // receiver on this date, itself approved, with a CAE and a due date
                if (!falla.isEmpty()) numero = Emision::ErrorOtroComprobante;
                else
                    falla = propio.valor != QLatin1String("A")
                                ? QStringLiteral("el detalle del comprobante no está aprobado (Resultado = \"") +
                                      Emision::Texto(propio).left(80) + QStringLiteral("\")")
                            : reprocesado.Ambigua()
                                ? Reprocesos(reprocesado)
                                : Emision::LeerAutorizacion(det, QStringLiteral("CAE"), QStringLiteral("CAEFchVto"), false,
                                                            r.FecEmision, cae, vto);
                // Whatever was read of the CAE and its date is dropped, because the code after the
                // branches copies both variables into the record without asking again.
                if (!falla.isEmpty()) {
                    cae.clear();
                    vto.clear();
                    AprobacionInvalida(resultado, descripcion, falla, pedido, respuesta, d, id, info);
                    resultadoOk = false;
                } else {
                    // A partial answer whose detail passed becomes "A": the row, the record and
                    // the saving of the XML only know the full approval.
                    resultado = QStringLiteral("A");
                    if (reproceso == QLatin1String("S")) {
                        // an earlier authorisation counts only as the register confirms it
                        QString rechazo;
                        // The query overwrites the record's CAE, result and XML texts. That is
                        // harmless here, as the CAE and the result are assigned again from the
                        // local variables below, but the XML texts stay those of the query.
                        const bool consulta = ConsultarComprobanteWSFEv1(id, r, &rechazo);
                        // An empty text is the confirmation. Anything else is the reason for
                        // refusing, and it goes to the row as its description.
                        descripcion = Emision::ReprocesoConfirmado(consulta, rechazo, r, cae, info);
                        resultadoOk = descripcion.isEmpty();
                        // One dump per failure. If the query received nothing, the authorisation's
                        // answer is kept; if the query succeeded but did not confirm, its own
                        // exchange is; if the query refused, it already wrote one.
                        if (!resultadoOk) {
                            // a refusing query dumped its own answer; else the one at hand
                            if (r.XMLRecibido.isEmpty()) Volcar(pedido, respuesta, id, &d);
                            else if (consulta) Volcar(r.XMLEnviado, r.XMLRecibido, id);
                            // Without confirmation the earlier CAE is not stored, even though the
                            // answer carried it, and the row ends as an error that can be tried
                            // again.
                            cae.clear();
                            vto.clear();
                            resultado = QStringLiteral("E");
                        }
                    }
                }
            } else if (const QString distintos = resultado == QLatin1String("R")
                                                     ? ListaDistinta(paso.nodos, LeerObservaciones, QStringLiteral("observaciones"))
                                                     : QString();
                       !distintos.isEmpty()) {
                // copies of our detail that give other reasons decide nothing:
                // no rejection, nor a code or text of one of them
                Volcar(pedido, respuesta, id, &d);
                // The result read was "R", but the copies give different grounds for it, so the
                // row takes an error and not a rejection.
                resultado = QStringLiteral("E");
                numero = Emision::ErrorOtroComprobante;
                descripcion = Emision::CopiasDistintas(distintos, TituloSolicitar, info);
                resultadoOk = false;
            } else if (resultado == QLatin1String("R")) {
                Volcar(pedido, respuesta, id, &d);
                resultadoOk = false;
                // the observations of this voucher's detail, never another one's
                Codigos co;
                Mensajes mo;
                LeerObservaciones(paso.nodos, co, mo);
                // The reason stays empty when there is no observation code, rather than showing a
                // 0 that looks like a code.
                motivo = co.value(0) != 0 ? QString::number(co.value(0)) : QString();
                descripcion = mo.value(0);
                MostrarCodigos(cajas, QStringLiteral("       ¡¡¡ Solicitud Rechazada por la AFIP !!!"), co, mo, info,
                               QStringLiteral("Recházo al Solicitar el CAE"));
                EnviarErrorPorEmail(QStringLiteral("Solicitando CAE"), pedido, respuesta, info);
            } else {
                // an answer without errors and without a known result authorises nothing
                ResultadoDesconocido(resultado, leido, descripcion, pedido, respuesta, d, id, info);
                resultadoOk = false;
            }
        }
        // Copied from the local variables, which each failing branch leaves empty. This also
        // undoes what a reprocess query may have written to the record.
        r.Cai = cae;
        // Runs after the CAE is in place, because the QR value is built from the record.
        Vencimiento(r, vto);
        r.REPROCESO = reproceso;
        r.RESULTADO = resultado;
        r.MOTIVO = motivo;
        if (P().WSGuardarXML == QLatin1String("S") && resultado == QLatin1String("A"))
            r.GuardarXML(respuesta, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
        // Events are shown last, after the box with the outcome. For an answer about another
        // voucher the lists were never filled.
        MostrarEventos(cajas, ce, me);
    } else {
        Emision::SinRespuesta(r);
    }
    // Also reached when no answer came: the row then keeps "E" with the number and text of the
    // failed send.
    ActualizoAFIPWSFE(id, pedido, respuesta, resultado, motivo, reproceso, numero, descripcion, r);
    return resultadoOk;
}

// ------------------------------------------------------------------ version 0

bool SolicitarCAEWSFE(ClsCtacliWSFE& r)
{
    // Version 0 makes no query before repeating a request. It relies on the request id instead, so
    // the id sent and the id looked for in the answer have to be the same one.
    QString resultado = QStringLiteral("E");
    AsignarCodigosAFIP(r);
    // Refused before asking for a ticket or inserting a row, so such a voucher leaves no trace of
    // a request that was never made.
    if (EsFCE(r.CodigoAFIP) || EsNotaFCE(r.CodigoAFIP)) {
        MsgBox(QStringLiteral("El Web-Service versión 0 no contempla comprobantes electrónicos de crédito MiPyME.") + CRLF + CRLF +
                   QStringLiteral("Configure el sistema para utilizar el Web-Service versión 1 para la RG 2485."),
               vbCritical, TituloSolicitar);
        return false;
    }
    if (!Ticket(QStringLiteral("wsfe"))) return false;
    // a repeated request goes out with the same id: the service answers the
    // earlier result (a row's own id, even of a form older than the present
    // one); a rejected request's row and id are its own, a later one gets others
    const qint32 fila = InsertarAFIPWSFE(r, QStringLiteral("S"), true);
    if (fila == 0) return false;
    const qint32 id = std::abs(fila);
    QString idSolicitud = Emision::IdSolicitud(r.NROREAL, id);
    // For an existing row the id built above is replaced by the one the row was sent with. If that
    // cannot be recovered, nothing is sent: another id would make a new request out of a repeated
    // one.
    if (fila < 0 && !Emision::IdDeLaFila(r.NROREAL, id, QStringLiteral("id"), idSolicitud)) return false;
    const QString pedido = PedidoFEAutRequest(r, idSolicitud);
    r.XMLEnviado = pedido;
    r.XMLRecibido.clear();
    QString respuesta, descripcion, motivo, reproceso;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    bool resultadoOk = Enviar(Identidad::Op::WSFEAutorizar, r.LETRA, NsWSFE + QStringLiteral("FEAutRequest"), pedido, respuesta, d,
                              numero, descripcion);
    if (resultadoOk) {
        const QString info = Informacion(r);
        // the gate first: the detail of this voucher (the request's id as
        // FEX's), or a refusal naming none; every value below its nodes
        const Emision::Autorizacion gate = Emision::RevisarAutorizacion(Identidad::Op::WSFEAutorizar, d, EnviadoFEAut(r, idSolicitud), r);
        const QList<DocumentoXml::Nodo>& base = gate.paso.operacion;
        // the detail of this voucher, never another one's
        const QList<DocumentoXml::Nodo>& detalles = gate.paso.nodos;
        // For another voucher's answer the error is set to 0 by hand, as its errors must not be
        // read and a default ErrorV0 would count as one.
        const ErrorV0 error = gate.ajeno.isEmpty() ? LeerErrorV0(base) : ErrorV0{0, {}, {}};
        // every leaf read in every copy of our nodes: the first that
        // disagrees leaves its reason here, and the answer decides nothing
        QString distintos = error.distintos;
        QString cae, vto;
        auto leer = [&](const QList<DocumentoXml::Nodo>& nodos, const char* hoja) {
            return Emision::Registrado(nodos, QLatin1String(hoja), distintos);
        };
        // Undoes everything read so far, since a disagreement may be discovered after the CAE and
        // the reason are already in their variables.
        auto copiasDistintas = [&] {
            Volcar(pedido, respuesta, id, &d);
            cae.clear();
            vto.clear();
            motivo.clear();
            resultado = QStringLiteral("E");
            numero = Emision::ErrorOtroComprobante;
            descripcion = Emision::CopiasDistintas(distintos, TituloSolicitar, info);
            resultadoOk = false;
        };
        if (!gate.ajeno.isEmpty()) {
            RespuestaDeOtro(gate.ajeno, resultado, numero, descripcion, pedido, respuesta, d, id);
            resultadoOk = false;
        } else if (!error.distintos.isEmpty()) {
            copiasDistintas();
        } else if (error.codigo != 0) {
            Volcar(pedido, respuesta, id, &d);
            MsgBox(QStringLiteral("Código de Error = ") + QString::number(error.codigo) + CRLF + CRLF +
                       QStringLiteral("Descripción del Error = ") + error.mensaje + info,
                   vbCritical, TituloSolicitar);
            EnviarErrorPorEmail(QStringLiteral("Solicitando CAE"), pedido, respuesta, info);
            numero = error.codigo;
            descripcion = error.mensaje;
            resultadoOk = false;
        } else {
            const DocumentoXml::Lectura leido = Decisivo(base, QStringLiteral("FecResp/resultado"), true);
            resultado = leido.valor;
            // Both reasons are read now, even though only one will be kept, so that a disagreement
            // in either is known before the result is acted on. The header's is the starting
            // value.
            const QString motivoCabecera = leer(base, "FecResp/motivo"), motivoDetalle = leer(detalles, "motivo");
            motivo = motivoCabecera;
            const DocumentoXml::Lectura reprocesado = Decisivo(base, QStringLiteral("FecResp/reproceso"), true);
            reproceso = reprocesado.valor;
            // Disagreeing copies matter only for a result we would act on; an unknown one goes to
            // ResultadoDesconocido in any case.
            const bool conocido = resultado == QLatin1String("A") || resultado == QLatin1String("R") || resultado == QLatin1String("P");
            // a partial result is the detail's own, read in every copy of it
            const QString parcial = resultado == QLatin1String("P") ? leer(detalles, "resultado") : QString();
            if (conocido && !distintos.isEmpty()) {
                copiasDistintas();
            } else if (resultado == QLatin1String("A")) {
                motivo = motivoDetalle;
                // the detail of this voucher, itself approved, with a CAE and a due date
                // by this issuer to this receiver on this date, as the WSFEv1 path
                QString falla = gate.falla;
                if (!falla.isEmpty()) numero = Emision::ErrorOtroComprobante;
                if (falla.isEmpty() &&
                    Emision::Decisivo(Emision::Copias(detalles, QStringLiteral("resultado")), true).valor != QLatin1String("A"))
                    falla = QStringLiteral("el detalle del comprobante no está aprobado");
                if (falla.isEmpty() && reprocesado.Ambigua()) falla = Reprocesos(reprocesado);
                if (falla.isEmpty())
                    falla = Emision::LeerAutorizacion(detalles, QStringLiteral("cae"), QStringLiteral("fecha_vto"), false,
                                                      r.FecEmision, cae, vto);
                if (!falla.isEmpty()) {
                    cae.clear();
                    vto.clear();
                    motivo.clear();
                    AprobacionInvalida(resultado, descripcion, falla, pedido, respuesta, d, id, info);
                    resultadoOk = false;
                } else if (reproceso == QLatin1String("S")) {
                    // A repeated request is checked against the detail itself, with no separate
                    // query as in version 1. The total is not among the values read, so -1 goes in
                    // its place.
                    const QString documento = leer(detalles, "nro_doc"), tipo = leer(detalles, "tipo_cbte"),
                                  puntoVenta = leer(detalles, "punto_vta"), desde = leer(detalles, "cbt_desde"),
                                  fecha = leer(detalles, "fecha_cbte");
                    // These leaves are read after the earlier test of distintos, so it is tested
                    // again; a disagreement also removes the CAE already read.
                    if (!distintos.isEmpty()) copiasDistintas();
                    else resultadoOk = ControlarDatosReproceso(r, documento, tipo, puntoVenta, desde, fecha, -1);
                }
            } else if (resultado == QLatin1String("R") || resultado == QLatin1String("P")) {
                Volcar(pedido, respuesta, id, &d);
                resultadoOk = false;
                if (resultado == QLatin1String("R")) {
                    // The detail's reason wins unless it is empty or "00", which count as no
                    // reason. Header "01" with detail "05" gives "05", while header "01" with
                    // detail "00" keeps "01".
                    if (!motivoDetalle.isEmpty() && motivoDetalle != QLatin1String("00")) motivo = motivoDetalle;
                } else {
                    resultado = parcial;
                    motivo = motivoDetalle;
                }
                CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
                MostrarMotivosRechazo(cajas, motivo, info);
                EnviarErrorPorEmail(QStringLiteral("Solicitando CAE"), pedido, respuesta, info);
            } else {
                // an answer without errors and without a known result authorises nothing
                ResultadoDesconocido(resultado, leido, descripcion, pedido, respuesta, d, id, info);
                resultadoOk = false;
            }
        }
        // The same ending as in version 1: the CAE goes in first, then the due date and the QR
        // that depend on it.
        r.Cai = cae;
        Vencimiento(r, vto);
        r.REPROCESO = reproceso;
        r.RESULTADO = resultado;
        r.MOTIVO = motivo;
        if (P().WSGuardarXML == QLatin1String("S") && resultado == QLatin1String("A"))
            r.GuardarXML(respuesta, QStringLiteral("FC"), RutinasGenerales::LetraRemitos);
    } else {
        Emision::SinRespuesta(r);
    }
    ActualizoAFIPWSFE(id, pedido, respuesta, resultado, motivo, reproceso, numero, descripcion, r);
    return resultadoOk;
}

// ------------------------------------------------------------------ registration checks

bool ConsultarComprobanteAFIP(ClsCtacliWSFE& r)
{
    // True lets the caller go on registering the voucher. It is given when the authority has it,
    // when the user accepts a missing one, and also in version 0, where no query is made.
    AsignarCodigosAFIP(r);
    const bool exportacion = r.LETRA == QLatin1String("E") || r.LETRA == QLatin1String("Z");
    // The itemised service is chosen by this setting, but letters E and Z are tested first
    // everywhere below, so an export voucher goes to the export service in either case.
    const bool items = P().WSRGFE == QLatin1String("2904");
    const QString servicio = exportacion ? QStringLiteral("wsfex") : items ? QStringLiteral("wsmtxca") : QStringLiteral("wsfe");
    if (!Ticket(servicio)) return false;
    // Inserted as kind "G", while the authorisations use "S". New or existing makes no difference
    // here, so only the absolute id is used.
    const qint32 fila = InsertarAFIPWSFE(r, QStringLiteral("G"));
    if (fila == 0) return false;
    const qint32 id = std::abs(fila);
    // Assigned on each path that goes on; the version 0 path returns first, after its row has been
    // inserted.
    bool consulta;
    if (exportacion) consulta = ConsultarComprobanteWSFEX(id, r);
    else if (items) consulta = ConsultarComprobanteWSMTXCA(id, r);
    else if (P().WSVersionXML != QLatin1String("1")) return true;
    else consulta = ConsultarComprobanteWSFEv1(id, r);
    // a query that failed decides nothing: not even that the voucher is missing
    if (!consulta) return false;
    if (r.RegistradoEnAFIP) return true;
    // The second button, "No", is the default, so pressing Enter without reading does not register
    // a voucher the authority lacks. Only an explicit "Yes" gives true.
    return MsgBox(QStringLiteral("El comprobante:") + CRLF + CRLF + QStringLiteral("Número: ") +
                      RutinasZebrio::FormatoNroComprobante(r.NROREAL) + QStringLiteral("  Código AFIP: ") + r.CodigoAFIP +
                      CRLF + CRLF + QStringLiteral("NO está registrado en la AFIP.") + CRLF + CRLF +
                      QStringLiteral("Si el comprobante fue emitido por la página de la AFIP puede ser que no pueda ser "
                                     "consultado por esta opción.") +
                      CRLF +
                      QStringLiteral("Si este es el caso seleccione 'Si' para registrar el comprobante en el sistema caso "
                                     "contrario seleccione 'No'.") +
                      CRLF + CRLF + QStringLiteral("Desea registrar el comprobante en el sistema ?"),
                  vbYesNo | vbQuestion | vbDefaultButton2, TituloConsultar) == vbYes;
}

bool VerificarComprobanteAFIP(qint32 id, ClsCtacliWSFE& r)
{
    // Meant for looking at an answer: r.XMLRecibido takes it, but no CAE or result is copied into
    // the record here. True means an answer came, even if it says the voucher is not registered or
    // is about another one.
    const bool exportacion = r.LETRA == QLatin1String("E") || r.LETRA == QLatin1String("Z");
    const bool items = !exportacion && P().WSRGFE == QLatin1String("2904");
    QString servicio = QStringLiteral("wsfe"), pedido, accion, selector = r.LETRA;
    // the answer is shown, not taken: its operation is the voucher query's
    const Identidad::Operacion* op = exportacion ? &Identidad::Op::FEXConsultar
                                     : items     ? &Identidad::Op::MTXCAConsultar
                                                 : &Identidad::Op::FEv1Consultar;
    // Stays 0 for version 0, which has no voucher query; the answer is then stored without being
    // examined.
    qint32 noRegistrado = 0;
    if (exportacion) servicio = QStringLiteral("wsfex");
    else if (items) servicio = QStringLiteral("wsmtxca");
    if (!Ticket(servicio)) return false;
    const QString pv = PuntoVenta(r.NROREAL), nro = Numero(r.NROREAL);
    // what the query's answer names of the voucher, in its operation's order
    const QStringList enviado = exportacion || items ? QStringList{r.CodigoAFIP, pv, nro} : QStringList{pv, r.CodigoAFIP, nro, nro};
    if (exportacion) {
        // The two export versions differ in the namespace and in the name of the type element,
        // "Cbte_tipo" against "Tipo_cbte"; the rest of the request is the same.
        const bool v1 = P().WSVersionXMLFEX == QLatin1String("1");
        const QString ns = v1 ? NsWSFEXv1 : NsWSFEX;
        Pedido p;
        p.e.Linea(4, QStringLiteral("<FEXGetCMP xmlns=\"") + ns + QStringLiteral("\">"));
        p.Auth(6, QStringLiteral("Auth"), QStringLiteral("Cuit"));
        p.e.Abre(6, QStringLiteral("Cmp"))
            .Hoja(8, v1 ? QStringLiteral("Cbte_tipo") : QStringLiteral("Tipo_cbte"), X(r.CodigoAFIP))
            .Hoja(8, QStringLiteral("Punto_vta"), X(pv))
            .Hoja(8, QStringLiteral("Cbte_nro"), X(nro))
            .Cierra(6, QStringLiteral("Cmp"))
            .Cierra(4, QStringLiteral("FEXGetCMP"));
        pedido = p.Cerrar();
        accion = ns + QStringLiteral("FEXGetCMP");
        // Export letters are sent under a single selector, so a voucher of letter Z goes out as
        // "E" too.
        selector = QStringLiteral("E");
        noRegistrado = 1020;
    } else if (items) {
        // This service gets its own envelope, with a header element and the "soapenv" prefix, so
        // Pedido cannot be used for it.
        EscritorLineas e;
        e.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ser=\"") +
                       NsMTXCA + QStringLiteral("\">"))
            .Linea(2, QStringLiteral("<soapenv:Header/>"))
            .Abre(2, QStringLiteral("soapenv:Body"))
            .Abre(4, QStringLiteral("ser:consultarComprobanteRequest"))
            .Abre(6, QStringLiteral("authRequest"))
            .Hoja(8, QStringLiteral("token"), P().WSToken.trimmed())
            .Hoja(8, QStringLiteral("sign"), P().WSSign.trimmed())
            .Hoja(8, QStringLiteral("cuitRepresentada"), P().CuitNumerico)
            .Cierra(6, QStringLiteral("authRequest"))
            .Abre(6, QStringLiteral("consultaComprobanteRequest"))
            .Hoja(8, QStringLiteral("codigoTipoComprobante"), X(r.CodigoAFIP))
            .Hoja(8, QStringLiteral("numeroPuntoVenta"), X(pv))
            .Hoja(8, QStringLiteral("numeroComprobante"), X(nro))
            .Cierra(6, QStringLiteral("consultaComprobanteRequest"))
            .Cierra(4, QStringLiteral("ser:consultarComprobanteRequest"))
            .Cierra(2, QStringLiteral("soapenv:Body"))
            .Cierra(0, QStringLiteral("soapenv:Envelope"));
        pedido = e.Texto();
        accion = NsMTXCA + QStringLiteral("consultaComprobanteRequest");
        noRegistrado = 1503;
    } else if (P().WSVersionXML == QLatin1String("1")) {
        pedido = PedidoFECompConsultar(r);
        accion = NsWSFEv1 + QStringLiteral("FECompConsultar");
        noRegistrado = 602;
    } else {
        QString idSolicitud;
        // Version 0 is asked by repeating the row's request id with the header alone and no
        // detail. Without the row's id there is nothing to ask about, so it stops here.
        if (!Emision::IdDeLaFila(r.NROREAL, id, QStringLiteral("id"), idSolicitud)) return false;
        Pedido p;
        p.e.Linea(4, QStringLiteral("<FEAutRequest xmlns=\"") + NsWSFE + QStringLiteral("\">"));
        p.Auth(6, QStringLiteral("argAuth"), QStringLiteral("cuit"));
        p.e.Abre(6, QStringLiteral("Fer"))
            .Abre(8, QStringLiteral("Fecr"))
            .Hoja(10, QStringLiteral("id"), X(idSolicitud))
            .Hoja(10, QStringLiteral("cantidadreg"), QStringLiteral("1"))
            .Hoja(10, QStringLiteral("presta_serv"), QStringLiteral("0"))
            .Cierra(8, QStringLiteral("Fecr"))
            .Cierra(6, QStringLiteral("Fer"))
            .Cierra(4, QStringLiteral("FEAutRequest"));
        pedido = p.Cerrar();
        accion = NsWSFE + QStringLiteral("FEAutRequest");
    }
    r.XMLEnviado = pedido;
    r.XMLRecibido.clear();
    QString respuesta, descripcion;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    if (!Enviar(*op, selector, accion, pedido, respuesta, d, numero, descripcion)) return false;
    r.XMLRecibido = respuesta;
    // Only the queries with a "not registered" code are interpreted: either of two situations
    // opens a box, and a normal answer is left for the caller to show.
    if (noRegistrado != 0) {
        const Emision::Consulta consulta = Emision::LeerConsulta(*op, d, enviado, noRegistrado, r);
        const QString& ajena = consulta.ajena;
        if (consulta.noRegistrado)
            MsgBox(QStringLiteral("El comprobante:") + CRLF + CRLF + QStringLiteral("Número: ") +
                       RutinasZebrio::FormatoNroComprobante(r.NROREAL) + CRLF + QStringLiteral("Código AFIP: ") +
                       r.CodigoAFIP + CRLF + CRLF + QStringLiteral("NO está registrado en la AFIP."),
                   vbInformation, TituloConsultar);
        else if (!ajena.isEmpty())
            Emision::RespuestaAjena(ajena, TituloConsultar);
    }
    return true;
}

// The answer's number goes into ultimo. False covers a failed send as well as an answer that
// cannot be used, so ultimo is to be read only after a true.
bool UltimoComprobanteWSFE(const QString& puntoVenta, const QString& tipo, QString& respuesta, QString& ultimo, bool mostrar)
{
    if (P().WSRGFE == QLatin1String("2904")) {
        return UltimoComprobanteWSMTXCA(puntoVenta, tipo, respuesta, ultimo, mostrar);
    }
    // Emptied before anything can fail, so that a number from an earlier call is not taken for the
    // present one.
    ultimo.clear();
    if (!Ticket(QStringLiteral("wsfe"))) return false;
    const bool v1 = P().WSVersionXML == QLatin1String("1");
    Pedido p;
    QString accion;
    if (!v1) {
        p.e.Linea(4, QStringLiteral("<FERecuperaLastCMPRequest xmlns=\"") + NsWSFE + QStringLiteral("\">"));
        p.Auth(6, QStringLiteral("argAuth"), QStringLiteral("cuit"));
        p.e.Abre(6, QStringLiteral("argTCMP"))
            .Hoja(8, QStringLiteral("PtoVta"), X(puntoVenta))
            .Hoja(8, QStringLiteral("TipoCbte"), X(tipo))
            .Cierra(6, QStringLiteral("argTCMP"))
            .Cierra(4, QStringLiteral("FERecuperaLastCMPRequest"));
        accion = NsWSFE + QStringLiteral("FERecuperaLastCMPRequest");
    } else {
        p.e.Linea(4, QStringLiteral("<FECompUltimoAutorizado xmlns=\"") + NsWSFEv1 + QStringLiteral("\">"));
        p.Auth(6, QStringLiteral("Auth"), QStringLiteral("Cuit"));
        p.e.Hoja(6, QStringLiteral("PtoVta"), X(puntoVenta))
            .Hoja(6, QStringLiteral("CbteTipo"), X(tipo))
            .Cierra(4, QStringLiteral("FECompUltimoAutorizado"));
        accion = NsWSFEv1 + QStringLiteral("FECompUltimoAutorizado");
    }
    const QString pedido = p.Cerrar();
    QString descripcion;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    // There is no voucher and so no letter of its own; "A" is passed as a fixed selector.
    if (!Enviar(v1 ? Identidad::Op::FEv1Ultimo : Identidad::Op::WSFEUltimo, QStringLiteral("A"), accion, pedido, respuesta, d,
                numero, descripcion))
        return false;
    const QString titulo = QStringLiteral("Consultar Ultimo Comprobante Autorizado");
    bool ok;
    if (v1) {
        // the errors of the response (a refusal names zeros, not our series);
        // the last number of another point of sale or type numbers nothing of ours
        const QStringList enviado{puntoVenta, tipo};
        // The answer is looked at twice. This first look finds the response and its errors without
        // comparing the series; the comparison with the point of sale and type comes further down
        // and counts only if there were no errors.
        const Identidad::Paso rechazo = RevisarRespuesta(Identidad::Op::FEv1Ultimo, d, QStringLiteral("FECompUltimoAutorizadoResponse"));
        Codigos c, ce;
        Mensajes m, me;
        LeerErrores(rechazo.errores, c, m);
        LeerEventos(rechazo.errores, ce, me);
        // copies of the result that list other errors or events, or an
        // entry that gives its code or text twice, decide nothing
        const QString distintos = rechazo.Abierto() ? ListasDistintas(rechazo.errores) : QString();
        ok = c.value(0) == 0 && distintos.isEmpty();
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        const Identidad::Paso paso = Identidad::Revisar(Identidad::Op::FEv1Ultimo, d, enviado);
        // Three cases: no usable response gives its own reason, a clean one is compared with the
        // series asked for, and one with errors gives nothing here, so that the errors are shown
        // rather than a mismatch.
        const QString otro = !rechazo.Abierto() ? Identidad::Motivo(rechazo.veredicto)
                             : ok              ? Identidad::Motivo(paso.veredicto)
                                               : QString();
        if (!otro.isEmpty()) {
            ok = false;
            Emision::RespuestaAjena(otro, titulo);
        } else if (!distintos.isEmpty()) {
            Emision::CopiasDistintas(distintos, titulo);
            // Leaves at once, without showing events, since the copies may disagree about those as
            // well.
            return false;
        } else if (!ok) MuestraErroresWS(cajas, c, m, QString(), titulo);
        else if (const QString malo = Emision::UltimoNumero(Emision::Copias(paso.operacion, QStringLiteral("CbteNro")), true, ultimo);
                 !malo.isEmpty()) {
            // a number missing or unreadable is no "nothing issued yet"
            ok = false;
            Emision::UltimoInvalido(malo, titulo);
        }
        MostrarEventos(cajas, ce, me);
    } else {
        // a number that names nothing of the request: read in the method's result
        const Identidad::Paso paso = RevisarRespuesta(Identidad::Op::WSFEUltimo, d, QStringLiteral("FERecuperaLastCMPRequestResponse"));
        const QList<DocumentoXml::Nodo> base = Emision::Copias(paso.operacion, QStringLiteral("FERecuperaLastCMPRequestResult"));
        const ErrorV0 error = LeerErrorV0(base);
        // A disagreement needs no test of its own here: LeerErrorV0 leaves the code at -1 in that
        // case, which already makes this false.
        ok = paso.Abierto() && error.codigo == 0;
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        // Goes from the general to the particular, and each failure opens one box: wrong response,
        // copies that differ, the service's error, and at last an unusable number.
        if (!paso.Abierto()) Emision::RespuestaAjena(Identidad::Motivo(paso.veredicto), titulo);
        else if (!error.distintos.isEmpty()) Emision::CopiasDistintas(error.distintos, titulo);
        else if (!ok)
            MuestraErroresWS(cajas, Codigos{error.codigo}, Mensajes{error.mensaje}, QString(), titulo);
        else if (const QString malo = Emision::UltimoNumero(Emision::Copias(base, QStringLiteral("cbte_nro")), true, ultimo);
                 !malo.isEmpty()) {
            // a number missing or unreadable numbers nothing
            ok = false;
            Emision::UltimoInvalido(malo, titulo);
        }
    }
    if (ok && mostrar)
        MsgBox(QStringLiteral("Ultimo Número de Comprobante = ") + RutinasZebrio::FormatoNroComprobante(puntoVenta + ultimo),
               vbInformation, QStringLiteral("Ultimo Comprobante Autorizado y Registrado en la AFIP"));
    return ok;
}

// True means the authority gave a verdict, not that the voucher is valid: the box tells the user
// which. False means that no verdict was obtained.
bool ValidarCAE(ClsCtacliWSFE& r)
{
    AsignarCodigosAFIP(r);
    if (!Ticket(QStringLiteral("wsfe"))) return false;
    Pedido p;
    p.e.Linea(4, QStringLiteral("<FEConsultaCAERequest xmlns=\"") + NsWSFE + QStringLiteral("\">"));
    p.Auth(6, QStringLiteral("argAuth"), QStringLiteral("cuit"));
    // Here the record's CUIT is sent as the issuer of the voucher under test, while the
    // authentication carries ours. The number is split at its last eight characters, not at
    // LongitudSucursal: "000500000123" gives "0005" and "00000123". With fewer than eight, qMax
    // yields an empty point of sale; a negative length would make left return the whole text.
    p.e.Abre(6, QStringLiteral("argCAERequest"))
        .Hoja(8, QStringLiteral("cuit_emisor"), Documento(r.CUIT))
        .Hoja(8, QStringLiteral("tipo_cbte"), X(r.CodigoAFIP))
        .Hoja(8, QStringLiteral("punto_vta"), X(r.NROREAL.left(qMax(0, int(r.NROREAL.size()) - 8))))
        .Hoja(8, QStringLiteral("cbt_nro"), X(r.NROREAL.right(8)))
        .Hoja(8, QStringLiteral("imp_total"), TextoNumero(r.TOTALML))
        .Hoja(8, QStringLiteral("cae"), X(r.Cai))
        .Hoja(8, QStringLiteral("fecha_cbte"), TextoFecha(r.FecEmision))
        .Cierra(6, QStringLiteral("argCAERequest"))
        .Cierra(4, QStringLiteral("FEConsultaCAERequest"));
    const QString pedido = p.Cerrar();
    // the version-0 endpoint: the settings that choose it are set for the send only
    auto& par = P();
    // Kept to be put back right after the send. These are the program's shared settings, so other
    // calls would go to the wrong service if they stayed empty.
    const QString version = par.WSVersionXML, rg = par.WSRGFE;
    par.WSVersionXML.clear();
    par.WSRGFE.clear();
    QString respuesta, descripcion;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    const bool hay = Enviar(Identidad::Op::WSFEValidar, QStringLiteral("A"), NsWSFE + QStringLiteral("FEConsultaCAERequest"), pedido, respuesta, d,
                            numero, descripcion);
    // Restored before the result of the send is looked at, so that the early return below cannot
    // leave them empty.
    par.WSVersionXML = version;
    par.WSRGFE = rg;
    if (!hay) return false;
    const QString tituloError = QStringLiteral("Error al Consultar el Comprobante");
    const Identidad::Paso paso = RevisarRespuesta(Identidad::Op::WSFEValidar, d, QStringLiteral("FEConsultaCAERequestResponse"));
    if (!paso.Abierto()) {
        Emision::RespuestaAjena(Identidad::Motivo(paso.veredicto), tituloError);
        return false;
    }
    const QList<DocumentoXml::Nodo> base = Emision::Copias(paso.operacion, QStringLiteral("FEConsultaCAERequestResult"));
    const ErrorV0 error = LeerErrorV0(base);
    // Tested before the code because a disagreement also gives -1, which the next test would show
    // as an error number of the service.
    if (!error.distintos.isEmpty()) {
        Emision::CopiasDistintas(error.distintos, tituloError);
        return false;
    }
    if (error.codigo != 0) {
        MsgBox(QStringLiteral("Código de Error = ") + QString::number(error.codigo) + CRLF + CRLF +
                   QStringLiteral("Descripción del Error = ") + error.mensaje,
               vbCritical, tituloError);
        return false;
    }
    qint64 valido = 0;
    const DocumentoXml::Lectura leido = Decisivo(base, QStringLiteral("Resultado"));
    if (leido.Ambigua()) {
        // copies that say valid and not valid decide nothing
        Emision::CopiasDistintas(QStringLiteral("la respuesta trae valores distintos de Resultado (") + leido.motivo + QLatin1Char(')'),
                                 tituloError);
        return false;
    }
    // Only a single, readable value equal to 1 counts as valid. A missing result, one that is not
    // a number or any other number falls to the other box, which also warns that some types cannot
    // be checked this way.
    if (leido.Unica() && DocumentoXml::Entero(leido.valor, valido) && valido == 1)
        MsgBox(QStringLiteral("¡¡¡ Comprobante Válido !!!"), vbInformation, QStringLiteral("Consultar/Validar el Comprobante"));
    else
        MsgBox(QStringLiteral("                         ¡¡¡ Comprobante NO Válido !!!") + CRLF + CRLF +
                   QStringLiteral("Verifique los datos ingresados. Si los mismos son correctos puede ser que no se pueda "
                                  "Verificar la Validez de este tipo de Comprobante por esta opción."),
               vbCritical, QStringLiteral("Consultar/Validar el Comprobante"));
    return true;
}

} // namespace AFIPWS
