// Every operation the library sends to an authority or a provider, and what
// its answer names of the request. Paths are by local names below the
// operation's node; a field the answer may repeat (a detail per voucher) is
// read in every copy.
#include "einvoice/Identidad.h"

namespace Identidad::Op {

namespace {
using F = Forma;
Campo Pide(const char* nombre, const char* ruta, Forma forma) { return {QString::fromUtf8(nombre), QString::fromUtf8(ruta), forma, true}; }
Campo Puede(const char* nombre, const char* ruta, Forma forma) { return {QString::fromUtf8(nombre), QString::fromUtf8(ruta), forma, false}; }
// a field that names the voucher itself: another value is another voucher
Campo Cbte(Campo c)
{
    c.comprobante = true;
    return c;
}
// A credit invoice or note as wsfecred names it below ruta: its issuer,
// type, point of sale and number (IdComprobanteType; ComprobanteType,
// minuscula, writes the issuer and point of sale in lower case). emisor: the
// issuer names the voucher too (among the entries of a search).
QList<Campo> IdComprobante(const QString& ruta, bool minuscula = false, bool emisor = false)
{
    auto c = [&](const char* nombre, const char* hoja, Forma f) {
        return Campo{QString::fromUtf8(nombre), ruta + QLatin1Char('/') + QLatin1String(hoja), f, true};
    };
    QList<Campo> l{c("CUIT del emisor", minuscula ? "cuitEmisor" : "CUITEmisor", F::Documento),
                   Cbte(c("tipo de comprobante", "codTipoCmp", F::Numero)),
                   Cbte(c("punto de venta", minuscula ? "ptovta" : "ptoVta", F::Numero)),
                   Cbte(c("número del comprobante", "nroCmp", F::Numero))};
    l[0].comprobante = emisor;
    return l;
}
Operacion Nada(const char* pais, const char* nombre, const char* porque)
{
    Operacion o;
    o.pais = QString::fromLatin1(pais);
    o.nombre = QString::fromUtf8(nombre);
    o.sinIdentidad = QString::fromUtf8(porque);
    return o;
}
// One whose values lie below a node of its result: the gate hands that node
// over (and the result, where its errors and events lie).
Operacion NadaEn(const char* pais, const char* nombre, const char* nodo, const char* errores, const char* porque)
{
    Operacion o = Nada(pais, nombre, porque);
    o.nodo = QString::fromLatin1(nodo);
    o.errores = QString::fromLatin1(errores);
    return o;
}
} // namespace

// ---------------------------------------------------------------- Argentina

const Operacion WSAA = Nada("AR", "WSAA loginCms",
                            "el ticket no nombra el servicio pedido ni un dato del pedido: vale para quien firmó");

const Operacion FEv1Autorizar{
    QStringLiteral("AR"), QStringLiteral("WSFEv1 FECAESolicitar"),
    QStringLiteral("/Envelope/Body/FECAESolicitarResponse/FECAESolicitarResult"),
    {Pide("CUIT del emisor", "FeCabResp/Cuit", F::Documento),
     Cbte(Pide("punto de venta", "FeCabResp/PtoVta", F::Numero)),
     Cbte(Pide("tipo de comprobante", "FeCabResp/CbteTipo", F::Numero)),
     Cbte(Pide("número del comprobante", "FeDetResp/FECAEDetResponse/CbteDesde", F::Numero)),
     Pide("último número del rango", "FeDetResp/FECAEDetResponse/CbteHasta", F::Numero),
     Pide("documento del receptor", "FeDetResp/FECAEDetResponse/DocNro", F::Documento),
     Puede("fecha del comprobante", "FeDetResp/FECAEDetResponse/CbteFch", F::Fecha)},
    QStringLiteral("FeDetResp/FECAEDetResponse"), 3, {}};

const Operacion FEv1Consultar{
    QStringLiteral("AR"), QStringLiteral("WSFEv1 FECompConsultar"),
    QStringLiteral("/Envelope/Body/FECompConsultarResponse/FECompConsultarResult/ResultGet"),
    {Cbte(Pide("punto de venta", "PtoVta", F::Numero)), Cbte(Pide("tipo de comprobante", "CbteTipo", F::Numero)),
     Cbte(Pide("número del comprobante", "CbteDesde", F::Numero)), Puede("último número del rango", "CbteHasta", F::Numero)},
    {}, -1, {}, false,
    // the errors ("not registered") come in the result, beside ResultGet
    QStringLiteral("/Envelope/Body/FECompConsultarResponse/FECompConsultarResult")};

const Operacion FEv1Ultimo{
    QStringLiteral("AR"), QStringLiteral("WSFEv1 FECompUltimoAutorizado"),
    QStringLiteral("/Envelope/Body/FECompUltimoAutorizadoResponse/FECompUltimoAutorizadoResult"),
    {Cbte(Pide("punto de venta", "PtoVta", F::Numero)), Cbte(Pide("tipo de comprobante", "CbteTipo", F::Numero))},
    {}, -1, {}};

const Operacion FEv1Parametros = Nada("AR", "WSFEv1, WSFEX y WSMTXCA: tablas de parámetros, cotizaciones, último Id",
                                      "una tabla de parámetros no nombra nada del pedido");

const Operacion WSFEAutorizar{
    QStringLiteral("AR"), QStringLiteral("WSFE FEAutRequest"),
    QStringLiteral("/Envelope/Body/FEAutRequestResponse/FEAutRequestResult"),
    // the request's id, built as FEX's Id, comes back in FecResp
    {Pide("Id de la solicitud", "FecResp/id", F::Numero), Puede("CUIT del emisor", "FecResp/cuit", F::Documento),
     Cbte(Pide("tipo de comprobante", "FedResp/FEDetalleResponse/tipo_cbte", F::Numero)),
     Cbte(Pide("punto de venta", "FedResp/FEDetalleResponse/punto_vta", F::Numero)),
     Cbte(Pide("número del comprobante", "FedResp/FEDetalleResponse/cbt_desde", F::Numero)),
     Puede("último número del rango", "FedResp/FEDetalleResponse/cbt_hasta", F::Numero),
     Puede("documento del receptor", "FedResp/FEDetalleResponse/nro_doc", F::Documento),
     Puede("fecha del comprobante", "FedResp/FEDetalleResponse/fecha_cbte", F::Fecha)},
    QStringLiteral("FedResp/FEDetalleResponse"), 4, {}};

const Operacion WSFEUltimo = Nada("AR", "WSFE FERecuperaLastCMPRequest",
                                  "la respuesta trae sólo el número (cbte_nro), sin punto de venta ni tipo");

const Operacion FEXAutorizar{
    QStringLiteral("AR"), QStringLiteral("WSFEX FEXAuthorize"),
    QStringLiteral("/Envelope/Body/FEXAuthorizeResponse/FEXAuthorizeResult/FEXResultAuth"),
    {Pide("Id de la solicitud", "Id", F::Numero), Pide("CUIT del emisor", "Cuit", F::Documento),
     // the version-0 answer names the type Tipo_cbte, version 1 Cbte_tipo
     Cbte(Pide("tipo de comprobante", "Cbte_tipo|Tipo_cbte", F::Numero)),
     Cbte(Pide("punto de venta", "Punto_vta", F::Numero)), Cbte(Pide("número del comprobante", "Cbte_nro", F::Numero)),
     Puede("fecha del comprobante", "Fch_cbte", F::Fecha)},
    {}, -1, {}, false, QStringLiteral("/Envelope/Body/FEXAuthorizeResponse/FEXAuthorizeResult")};

const Operacion FEXConsultar{
    QStringLiteral("AR"), QStringLiteral("WSFEX FEXGetCMP"),
    QStringLiteral("/Envelope/Body/FEXGetCMPResponse/FEXGetCMPResult/FEXResultGet"),
    {Cbte(Pide("tipo de comprobante", "Cbte_tipo|Tipo_cbte", F::Numero)), Cbte(Pide("punto de venta", "Punto_vta", F::Numero)),
     Cbte(Pide("número del comprobante", "Cbte_nro", F::Numero))},
    {}, -1, {}, false, QStringLiteral("/Envelope/Body/FEXGetCMPResponse/FEXGetCMPResult")};

const Operacion WSFEUltimoId = Nada("AR", "WSFE FEUltNroRequest",
                                    "la respuesta trae sólo el último número de solicitud que el servicio asignó");

const Operacion WSFEValidar = Nada("AR", "WSFE FEConsultaCAERequest",
                                   "la respuesta trae sólo si el comprobante y su CAE son válidos (Resultado)");

const Operacion Dummies = Nada("AR", "WSFEv1, WSFE, WSFEX, WSMTXCA y A5: dummy",
                               "la respuesta da el estado de los servidores del servicio, nada del pedido");

const Operacion FEXPermiso = NadaEn("AR", "WSFEX FEXCheck_Permiso",
                                    "/Envelope/Body/FEXCheck_PermisoResponse/FEXCheck_PermisoResult/FEXResultGet",
                                    "/Envelope/Body/FEXCheck_PermisoResponse/FEXCheck_PermisoResult",
                                    "la respuesta trae sólo el estado del permiso (Status)");

const Operacion FEXUltimo = NadaEn("AR", "WSFEX FEXGetLast_CMP",
                                   "/Envelope/Body/FEXGetLast_CMPResponse/FEXGetLast_CMPResult/FEXResult_LastCMP",
                                   "/Envelope/Body/FEXGetLast_CMPResponse/FEXGetLast_CMPResult",
                                   "la respuesta trae sólo el número y la fecha (Cbte_nro, Cbte_fecha)");

const Operacion MTXCAAutorizar{
    QStringLiteral("AR"), QStringLiteral("WSMTXCA autorizarComprobante y autorizarAjusteIVA"),
    QStringLiteral("/Envelope/Body/autorizarComprobanteResponse/comprobanteResponse|"
                   "/Envelope/Body/autorizarAjusteIVAResponse/comprobanteResponse"),
    {Puede("CUIT del emisor", "cuit", F::Documento), Cbte(Pide("tipo de comprobante", "codigoTipoComprobante", F::Numero)),
     Cbte(Pide("punto de venta", "numeroPuntoVenta", F::Numero)), Cbte(Pide("número del comprobante", "numeroComprobante", F::Numero)),
     Puede("fecha de emisión", "fechaEmision", F::Fecha)},
    {}, -1, {}, false,
    // the result, the errors and the observations come in the response, beside the voucher
    QStringLiteral("/Envelope/Body/autorizarComprobanteResponse|/Envelope/Body/autorizarAjusteIVAResponse")};

const Operacion MTXCAConsultar{
    QStringLiteral("AR"), QStringLiteral("WSMTXCA consultarComprobante"),
    QStringLiteral("/Envelope/Body/consultarComprobanteResponse/comprobante"),
    {Cbte(Pide("tipo de comprobante", "codigoTipoComprobante", F::Numero)), Cbte(Pide("punto de venta", "numeroPuntoVenta", F::Numero)),
     Cbte(Pide("número del comprobante", "numeroComprobante", F::Numero))},
    {}, -1, {}, false, QStringLiteral("/Envelope/Body/consultarComprobanteResponse")};

const Operacion MTXCAUltimo = Nada("AR", "WSMTXCA consultarUltimoComprobanteAutorizado",
                                   "la respuesta trae sólo el número (numeroComprobante)");

// The wsfecred operations on a credit invoice answer its current account by
// the invoice (idCtaCte/idFactura): an account named only by its code
// (codCtaCte, which the library never learns) names nothing it can check.
const Operacion FCEOperacion{
    QStringLiteral("AR"),
    QStringLiteral("wsfecred: aceptar, rechazar, informar cancelación total, informar al agente y modificar opción de "
                   "transferencia"),
    QStringLiteral("/Envelope/Body/aceptarFECredResponse/operacionFECredReturn|"
                   "/Envelope/Body/rechazarFECredResponse/operacionFECredReturn|"
                   "/Envelope/Body/informarCancelacionTotalFECredResponse/operacionFECredReturn|"
                   "/Envelope/Body/informarFacturaAgtDptoCltvResponse/operacionFECredReturn|"
                   "/Envelope/Body/modificarOpcionTransferenciaResponse/operacionFECredReturn"),
    IdComprobante(QStringLiteral("idCtaCte/idFactura")), {}, -1, {}};

const Operacion FCERechazarNota{
    QStringLiteral("AR"), QStringLiteral("wsfecred rechazarNotaDC"),
    QStringLiteral("/Envelope/Body/rechazarNotaDCResponse/rechazarNotaDCReturn"), IdComprobante(QStringLiteral("idComprobante")), {},
    -1, {}};

const Operacion FCEHistorial{
    QStringLiteral("AR"), QStringLiteral("wsfecred consultarHistorialEstadosComprobante"),
    QStringLiteral("/Envelope/Body/consultarHistorialEstadosComprobanteResponse/consultarHistorialEstadosComprobanteReturn"),
    IdComprobante(QStringLiteral("idComprobante")), {}, -1, {}};

// the account's invoice, as ComprobanteType writes it
const Operacion FCECtaCte{
    QStringLiteral("AR"), QStringLiteral("wsfecred consultarCtaCte"),
    QStringLiteral("/Envelope/Body/consultarCtaCteResponse/consultarCtaCteReturn/ctaCte"), IdComprobante(QStringLiteral("factura"), true),
    {}, -1, {}, false, QStringLiteral("/Envelope/Body/consultarCtaCteResponse/consultarCtaCteReturn")};

// one entry per voucher found: ours is the entry of its issuer, type, point
// of sale and number
const Operacion FCEComprobantes{
    QStringLiteral("AR"), QStringLiteral("wsfecred consultarComprobantes"),
    QStringLiteral("/Envelope/Body/consultarComprobantesResponse/*/arrayComprobantes"),
    IdComprobante(QStringLiteral("comprobante"), true, true), QStringLiteral("comprobante"), 3, {}, false,
    QStringLiteral("/Envelope/Body/consultarComprobantesResponse/consultarComprobantesReturn")};

const Operacion FCETablas = Nada("AR",
                                 "wsfecred: tablas (retenciones, motivos de rechazo, ajustes, formas de cancelación), "
                                 "cuentas comitente, obligado a recibir y monto obligado",
                                 "una tabla, o el estado de la CUIT consultada, no nombran un comprobante del pedido");

const Operacion A5Constancia{
    QStringLiteral("AR"), QStringLiteral("A5 getPersona_v2"),
    QStringLiteral("/Envelope/Body/getPersona_v2Response/personaReturn"),
    // the record of a person, or its error, must be of the one asked: the
    // service names it in either
    {Pide("CUIT consultada", "datosGenerales/idPersona|errorConstancia/idPersona", F::Documento)},
    {}, -1, {}};

// one entry per delivery note of the file: each note's own entry (its
// unique number as the file wrote it) decides for that note, and only one
const Operacion COT{
    QStringLiteral("AR"), QStringLiteral("COT (ARBA y AGIP): alta de remitos"),
    QStringLiteral("/TBCOMPROBANTE"),
    {Puede("CUIT de la empresa", "cuitEmpresa", F::Documento),
     Cbte(Pide("el remito enviado", "validacionesRemitos/remito/numeroUnico", F::Texto))},
    QStringLiteral("validacionesRemitos/remito"), 1, {}, true};

const Operacion ARBA = Nada("AR", "ARBA y AGIP: error de la agencia (TBError)",
                            "un error de la agencia no nombra el remito: no autoriza nada");

// ---------------------------------------------------------------- Paraguay

const Operacion SifenEnviarDE{
    QStringLiteral("PY"), QStringLiteral("SIFEN siRecepDE"),
    QStringLiteral("/Envelope/Body/rRetEnviDe/rProtDe"),
    // optional: a refusal of the message ("XML mal formado") names no
    // document; an approval that names none is no approval (SETWSEmision)
    {Puede("Id", "Id", F::Texto)},
    {}, -1, {}};

// names nothing of the request; its response is the node read
const Operacion SifenEnviarLote{
    QStringLiteral("PY"), QStringLiteral("SIFEN siRecepLoteDE"), QStringLiteral("/Envelope/Body/rResEnviLoteDe"), {}, {}, -1,
    QStringLiteral("la respuesta da el número de lote (dProtConsLote) que el SIFEN asigna")};

const Operacion SifenConsultarLote{
    QStringLiteral("PY"), QStringLiteral("SIFEN siConsLoteDE"),
    QStringLiteral("/Envelope/Body/rResEnviConsLoteDe"),
    // one group per document of the batch: each group is its own document's
    {Pide("id", "gResProcLote/id", F::Texto)},
    QStringLiteral("gResProcLote"), 0, {}};

const Operacion SifenConsultarDE{
    QStringLiteral("PY"), QStringLiteral("SIFEN siConsDE"),
    QStringLiteral("/rDE"),
    // the QR names the document from inside the data: its Id is the CDC too
    {Pide("Id del DE", "DE/@Id", F::Texto), Pide("dRucEm", "DE/gDatGralOpe/gEmis/dRucEm", F::Documento),
     Pide("Id del QR", "gCamFuFD/dCarQR?Id", F::Texto)},
    {}, -1, {}};

const Operacion SifenConsultarRUC{
    QStringLiteral("PY"), QStringLiteral("SIFEN siConsRUC"),
    QStringLiteral("/Envelope/Body/rResEnviConsRUC/xContRUC"),
    // required in the taxpayer's container, compared whenever the answer
    // brings one, whatever its code (0502 must bring it)
    {Pide("dRUCCons", "dRUCCons", F::Documento)},
    {}, -1, {}, false,
    // the code, the message and the results are the response's
    QStringLiteral("/Envelope/Body/rResEnviConsRUC")};

const Operacion SifenEvento{
    QStringLiteral("PY"), QStringLiteral("SIFEN siRecepEvento"),
    QStringLiteral("/Envelope/Body/rRetEnviEventoDe/gResProcEVe"),
    {Pide("id", "id", F::Numero)},
    {}, -1, {}};

const Operacion SifenEventoDE{
    QStringLiteral("PY"), QStringLiteral("SIFEN siRecepEvento (respuesta en la forma de un DE)"),
    QStringLiteral("/Envelope/Body/rRetEnviDe/rProtDe"),
    // optional in this form, as in the document's own answer (a refusal of
    // the message, "XML mal formado", names no document); an approval that
    // names none is no approval (SETWSEventos)
    {Puede("Id", "Id", F::Texto)},
    {}, -1, {}};

const Operacion SETPagina = Nada("PY", "SET: página pública del contribuyente (estado)",
                                 "una página JSON, no un documento: la persona ve el RUC que trae antes de tomarlo");

// ---------------------------------------------------------------- Uruguay

// UCFE answers every message in one InvokeResult, its codes and the Resp
// that names the message it answers
const Operacion UCFEEnviar{
    QStringLiteral("UY"), QStringLiteral("UCFE Invoke 310 (envío) y 360 (consulta)"),
    QStringLiteral("/Envelope/Body/InvokeResponse/InvokeResult"),
    {Puede("TipoCfe", "Resp/TipoCfe", F::Numero), Puede("Uuid", "Resp/Uuid", F::SinCaso),
     Puede("CodComercio", "Resp/CodComercio", F::Texto), Puede("CodTerminal", "Resp/CodTerminal", F::Texto)},
    {}, -1, {}};

const Operacion UCFEProximo{
    QStringLiteral("UY"), QStringLiteral("UCFE Invoke 650 (próximo número)"),
    QStringLiteral("/Envelope/Body/InvokeResponse/InvokeResult"),
    {Puede("TipoCfe", "Resp/TipoCfe", F::Numero), Puede("CodComercio", "Resp/CodComercio", F::Texto),
     Puede("CodTerminal", "Resp/CodTerminal", F::Texto), Puede("TipoMensaje", "Resp/TipoMensaje", F::Numero)},
    {}, -1, {}};

const Operacion UCFEEco{
    QStringLiteral("UY"), QStringLiteral("UCFE Invoke 820 (eco)"),
    QStringLiteral("/Envelope/Body/InvokeResponse/InvokeResult"),
    {Puede("CodComercio", "Resp/CodComercio", F::Texto), Puede("CodTerminal", "Resp/CodTerminal", F::Texto),
     Puede("TipoMensaje", "Resp/TipoMensaje", F::Numero)},
    {}, -1, {}};

// GFE returns its result and the CFE it keeps in its response's Xmlretorno;
// the request's document code names it
const Operacion GFEEnviar{
    QStringLiteral("UY"), QStringLiteral("GFE GRABAR"),
    QStringLiteral("/Envelope/Body/WSExterno.GRABARResponse/Xmlretorno"),
    {Puede("DocCodERP", "XMLRetorno//DocCodERP", F::Texto),
     Puede("TipoCFE", "XMLRetorno//CFE/*/Encabezado/IdDoc/TipoCFE", F::Numero),
     Puede("RUCEmisor", "XMLRetorno//CFE/*/Encabezado/Emisor/RUCEmisor", F::Documento),
     Puede("DocRecep", "XMLRetorno//CFE/*/Encabezado/Receptor/DocRecep", F::Documento),
     Puede("DocRecepExt", "XMLRetorno//CFE/*/Encabezado/Receptor/DocRecepExt", F::Documento),
     Puede("FchEmis", "XMLRetorno//CFE/*/Encabezado/IdDoc/FchEmis", F::Fecha)},
    {}, -1, {}};

// the query knows the request, not the voucher's receiver or date (the
// reprocess check compares those with its own boxes)
const Operacion GFEConsultar{
    QStringLiteral("UY"), QStringLiteral("GFE CONSULTARCFE"),
    QStringLiteral("/Envelope/Body/WSExterno.CONSULTARCFEResponse/Xmlretorno"),
    {Puede("DocCodERP", "XMLRetorno//DocCodERP", F::Texto),
     Puede("TipoCFE", "XMLRetorno//CFE/*/Encabezado/IdDoc/TipoCFE", F::Numero),
     Puede("RUCEmisor", "XMLRetorno//CFE/*/Encabezado/Emisor/RUCEmisor", F::Documento)},
    {}, -1, {}};

const Operacion GFECAE = Nada("UY", "GFE CONSULTACAE",
                              "la respuesta no se lee: la consulta de rangos de CAE no decide ni guarda nada");

} // namespace Identidad::Op

namespace Identidad {

QList<const Operacion*> Operaciones()
{
    using namespace Op;
    return {&WSAA,           &FEv1Autorizar,   &FEv1Consultar, &FEv1Ultimo,      &FEv1Parametros, &WSFEAutorizar,
            &WSFEUltimo,     &WSFEUltimoId,    &WSFEValidar,   &Dummies,         &FEXAutorizar,   &FEXConsultar,
            &FEXUltimo,      &FEXPermiso,      &MTXCAAutorizar, &MTXCAConsultar, &MTXCAUltimo,    &FCEOperacion,
            &FCERechazarNota, &FCEHistorial,   &FCECtaCte,     &FCEComprobantes, &FCETablas,      &A5Constancia,
            &COT,            &ARBA,            &SifenEnviarDE,
            &SifenEnviarLote, &SifenConsultarLote, &SifenConsultarDE, &SifenConsultarRUC, &SifenEvento, &SifenEventoDE,
            &SETPagina,     &UCFEEnviar,    &UCFEProximo,   &UCFEEco,         &GFEEnviar,         &GFEConsultar,
            &GFECAE};
}

} // namespace Identidad
