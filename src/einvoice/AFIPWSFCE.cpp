/*
 * Talks SOAP to the AFIP credit invoice service: it builds the request envelope, sends it, checks
 * that the answer concerns what was asked, and turns it into values, message boxes, dumps and log
 * rows. Queries described in a table go through Consultar, operations that act on a credit invoice
 * or note through Operar, and the voucher search through Comprobantes; the two obligation queries
 * send their own requests. Each path asks for a ticket before the envelope is built, because Sobre
 * takes token and sign from the shared company settings. Answers about a voucher pass the
 * Identidad gate, and their values are read from the nodes it hands back, so the loaded document
 * has to live as long as those nodes. Copies of a value that disagree count as a failure and not
 * as a choice.
 */
#include "einvoice/AFIPWSFCE.h"

#include "codes/RutinasZebrioIdentificadores.h"
#include "data/Conexiones.h"
#include "data/FormatoMascara.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSEmision.h"
#include "einvoice/Identidad.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EscritorLineas.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <algorithm>
#include <functional>

namespace AFIPWS {

namespace {

namespace CI = ConstantesInicio;

const QString CRLF = QStringLiteral("\r\n");
const QString NsSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
// Serves twice: as the namespace of the fec prefix and as the start of each SOAPAction. The
// operation name is appended directly, so the closing slash has to stay.
const QString NsFCE = QStringLiteral("http://ar.gob.afip.wsfecred/FECredService/");
const QString RespuestaAfip = QStringLiteral("       ¡¡¡ Respuesta de la AFIP !!!");
// Differs from the heading above only in its opening marks. The transfer option change and the
// voucher search use this one; the queries and the other operations use the first.
const QString RespuestaAfipSimple = QStringLiteral("       !!! Respuesta de la AFIP !!!");

// Hands out a reference and not a copy, so each use sees the token, sign and settings current at
// that moment.
const Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }

// The hook is tested before it is called, so with none installed this is false and callers stop
// before building an envelope. Sobre does not check the ticket itself; any new request has to call
// this first.
bool HayTicket() { return ObtenerTokenYSign && ObtenerTokenYSign(QStringLiteral("wsfecred")); }

// Outside text placed in a request: escaped once, otherwise unchanged.
QString Escapar(const QString& t)
{
    QString s = t;
    // The ampersand has to go first. Done after the others, it would escape their output again:
    // "<" would become "&lt;" and then "&amp;lt;".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return s;
}

// A tax ID as the service takes it: its digits, zero-filled, the last 11.
QString Once(const QString& cuit) { return (QString(11, QLatin1Char('0')) + RutinasGenerales::SoloDigitosCuit(cuit)).right(11); }

// The ISO form goes into requests; the day-first form below is for the texts shown to the user.
// Swapping them would send the service a date in the wrong order.
QString FechaIso(double f) { return Vb::DesdeOle(f).toString(QStringLiteral("yyyy-MM-dd")); }
QString FechaDDMMAAAA(double f) { return Vb::DesdeOle(f).toString(QStringLiteral("dd/MM/yyyy")); }

// numero 0 means that nothing failed. Hoja, NumeroO and RequeridoEn tell a missing leaf from a
// contradictory one by that number alone, so a description set without a number would pass
// unnoticed.
struct Falla {
    qint32 numero = 0;
    QString descripcion;
};

void MuestraFalla(const Falla& f, const QString& titulo)
{
    Interfaz::MsgBox(QStringLiteral("Descripción: ") + f.descripcion + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                         QString::number(f.numero),
                     Interfaz::vbCritical, titulo);
}

// The one value of a leaf below the nodes the gate handed back: left out,
// or two values, are no value (false, the reason in falla).
bool Requerido(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta, QString& texto, Falla& falla)
{
    // An empty reason is success. falla is written on failure alone and otherwise keeps what it
    // held, unlike in Hoja, which resets it at each read.
    const QString motivo = Emision::Requerido(nodos, ruta, texto);
    if (!motivo.isEmpty()) falla = {91, motivo};
    return motivo.isEmpty();
}

// Keeps the pair of texts for diagnosis under fixed names. It is called when an answer is refused,
// contradicts itself or carries errors, so these files do not necessarily belong to the latest
// request.
void GuardarVolcados(const QString& request, const QString& respuesta)
{
    GuardarArchivoXML(request, CI::CarpetaEmpresa + QStringLiteral("WSFCEEnv"));
    GuardarArchivoXML(respuesta, CI::CarpetaEmpresa + QStringLiteral("WSFCEResp"));
}

// ---- the envelope: levels of indentation under the request element ----
constexpr int N1 = 9, N2 = 12, N3 = 15, N4 = 18;

// Wraps a request body in the envelope with the credentials in front. cuerpo runs after
// authRequest is closed and while the request element is still open, so it writes from level N1
// and must close whatever it opens. It is finished before this returns, which is why callers can
// let it capture their locals by reference.
QString Sobre(const QString& elemento, const std::function<void(EscritorLineas&)>& cuerpo)
{
    EscritorLineas e;
    e.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"") + NsSoap + QStringLiteral("\" xmlns:fec=\"") + NsFCE +
                   QStringLiteral("\">"))
        .Linea(3, QStringLiteral("<soapenv:Header/>"))
        .Abre(3, QStringLiteral("soapenv:Body"))
        .Abre(6, QStringLiteral("fec:") + elemento)
        .Abre(N1, QStringLiteral("authRequest"))
        .Hoja(N2, QStringLiteral("token"), P().WSToken.trimmed())
        .Hoja(N2, QStringLiteral("sign"), P().WSSign.trimmed())
        .Hoja(N2, QStringLiteral("cuitRepresentada"), P().CuitNumerico)
        .Cierra(N1, QStringLiteral("authRequest"));
    // An empty callback is allowed and gives a request with the credentials alone.
    if (cuerpo) cuerpo(e);
    e.Cierra(6, QStringLiteral("fec:") + elemento).Cierra(3, QStringLiteral("soapenv:Body")).Cierra(0, QStringLiteral("soapenv:Envelope"));
    return e.Texto();
}

// One voucher as the service names it.
struct IdVoucher {
    // cuit is already in the eleven-digit form of Once when a voucher is filled in, while the
    // other three are kept as received. That is why EscribeId escapes those three and not cuit,
    // and why the unescaped texts can be handed to the gate for comparison.
    QString cuit, tipo, puntoVenta, numero;
};

// The leaves go one level below nombre, in the same step of 3 as N1 to N4: a sangria of 12 puts
// them at 15.
void EscribeId(EscritorLineas& e, int sangria, const QString& nombre, const IdVoucher& id)
{
    e.Abre(sangria, nombre)
        .Hoja(sangria + 3, QStringLiteral("CUITEmisor"), id.cuit)
        .Hoja(sangria + 3, QStringLiteral("codTipoCmp"), Escapar(id.tipo))
        .Hoja(sangria + 3, QStringLiteral("ptoVta"), Escapar(id.puntoVenta))
        .Hoja(sangria + 3, QStringLiteral("nroCmp"), Escapar(id.numero))
        .Cierra(sangria, nombre);
}

// An account is named by its invoice: idCtaCte at level 9 wraps idFactura at 12. Requests about a
// single document call EscribeId at N1 instead, without this wrapper.
void EscribeIdCtaCte(EscritorLineas& e, const IdVoucher& id)
{
    e.Abre(N1, QStringLiteral("idCtaCte"));
    EscribeId(e, N2, QStringLiteral("idFactura"), id);
    e.Cierra(N1, QStringLiteral("idCtaCte"));
}

// Payment methods 0 to 10 with a code.
void EscribeFormasCancelacion(EscritorLineas& e, const ClsCtacliWSFE& r)
{
    e.Abre(N1, QStringLiteral("arrayFormasCancelacion"));
    for (int i = 0; i <= 10; ++i) {
        // A gap is skipped and does not end the list: codes in slots 0 and 3 with nothing between
        // them give two entries.
        if (r.MedioPagoCodigo(i).isEmpty()) continue;
        e.Abre(N2, QStringLiteral("codigoDescripcion"))
            .Hoja(N3, QStringLiteral("codigo"), Escapar(r.MedioPagoCodigo(i)))
            .Hoja(N3, QStringLiteral("descripcion"), Escapar(r.MedioPagoDescripcion(i)))
            .Cierra(N2, QStringLiteral("codigoDescripcion"));
    }
    e.Cierra(N1, QStringLiteral("arrayFormasCancelacion"));
}

// ------------------------------------------------------------------ queries

struct Consulta {
    // Written without the "fec:" prefix, which Sobre adds to both the opening and the closing tag.
    const char* elemento;
    // Goes after NsFCE to make the SOAPAction. For queries without a voucher it also gives, with
    // "Response" added, the name of the response element that is checked.
    const char* operacion;
    const char* titulo;        // "Respuesta al " + the operation's words
    bool observaciones;        // the custody accounts show the observations too
    const char* idNombre;      // nullptr: no voucher; else the element holding it
    bool ctaCte;               // the voucher sits in idCtaCte/idFactura
    // Tells the transport and the gate which answer to expect. It has to match the operation of
    // the same row, since the checks on the voucher are made against it.
    const Identidad::Operacion* descripcion;
};

// Rows are addressed by position: 0 to 4 are the code tables and custody accounts, 5 the history
// of a voucher and 6 its current account. Inserting or moving a row means changing the
// Consultas[n] uses further down, including those that take the title of row 5.
const Consulta Consultas[] = {
    {"consultarTiposRetencionesRequest", "consultarTiposRetenciones", "Respuesta al Consultar Tipos de Retenciones", false,
     nullptr, false, &Identidad::Op::FCETablas},
    {"consultarTiposMotivosRechazoRequest", "consultarTiposMotivosRechazo", "Respuesta al Consultar Motivos de Rechazo", false,
     nullptr, false, &Identidad::Op::FCETablas},
    {"consultarTiposAjustesOperacionRequest", "consultarTiposAjustesOperacion", "Respuesta al Consultar Ajustes Operación",
     false, nullptr, false, &Identidad::Op::FCETablas},
    {"consultarTiposFormasCancelacionRequest", "consultarTiposFormasCancelacion",
     "Respuesta al Consultar Formas de Cancelación", false, nullptr, false, &Identidad::Op::FCETablas},
    {"consultarCuentasComitenteRequest", "consultarCuentasComitente", "Respuesta al Consultar Cuentas Comitente", true, nullptr,
     false, &Identidad::Op::FCETablas},
    {"consultarHistorialEstadosComprobanteRequest", "consultarHistorialEstadosComprobante",
     "Respuesta al Consultar Historial Estados del Comprobante", false, "idComprobante", false, &Identidad::Op::FCEHistorial},
    {"consultarCtaCteRequest", "consultarCtaCte", "Respuesta al Consultar la Cuenta Corriente", false, "idFactura", true,
     &Identidad::Op::FCECtaCte},
};

// A query about one voucher answers only once its answer names it (issuer,
// type, point of sale, number): nodos then holds the checked node, the one
// every value is read from, and d the loaded answer it lives in.
bool Consultar(const Consulta& c, QString& respuesta, const IdVoucher& id = {}, DocumentoXml::Documento* d = nullptr,
               QList<DocumentoXml::Nodo>* nodos = nullptr)
{
    // Cleared before the ticket is tested, so a query that never went out cannot leave the caller
    // with the answer of an earlier one.
    respuesta.clear();
    if (!HayTicket()) return false;
    const QString request = Sobre(QString::fromLatin1(c.elemento), [&](EscritorLineas& e) {
        // The table queries have nothing to say beyond authRequest.
        if (!c.idNombre) return;
        if (c.ctaCte) EscribeIdCtaCte(e, id);
        else EscribeId(e, N1, QString::fromLatin1(c.idNombre), id);
    });
    qint32 numero = 0;
    QString descripcion;
    DocumentoXml::Documento propio;
    // propio ends with this call, and the nodes live in the document they were read from. A caller
    // that asks for nodos therefore has to pass d as well, or it would be left with nodes of a
    // destroyed document.
    DocumentoXml::Documento& doc = d ? *d : propio;
    ConsumirServicioWeb(*c.descripcion, QStringLiteral("FCE"), NsFCE + QString::fromLatin1(c.operacion), request, respuesta, numero,
                        descripcion, &doc);
    // No answer means nothing to check or dump; the query ends here without a box of its own.
    if (respuesta.isEmpty()) return false;
    // The titles contain accented letters and are decoded as UTF-8, while elemento and operacion
    // are plain ASCII and can be read as Latin-1.
    const QString titulo = QString::fromUtf8(c.titulo);
    // an error names no voucher or ours: read below the nodes of the refusal
    const QStringList enviado{id.cuit, id.tipo, id.puntoVenta, id.numero};
    // For a voucher query this is the first of two checks. The Rechazo class opens the way to the
    // errors, which must be readable even when the service names no voucher; no value is handed
    // out until the plain check further down has passed too. A table query has no voucher to
    // compare, so its response element is what gets checked.
    Identidad::Paso paso = c.idNombre ? Identidad::Revisar(*c.descripcion, doc, enviado, Identidad::Clase::Rechazo)
                                      : RevisarRespuesta(*c.descripcion, doc, QString::fromLatin1(c.operacion) + QStringLiteral("Response"));
    // Holds paso by reference, so when it is called after the second check it reports that verdict
    // and not the first one.
    auto ajena = [&] {
        GuardarVolcados(request, respuesta);
        Emision::RespuestaAjena(Identidad::Motivo(paso.veredicto), titulo);
        return false;
    };
    if (!paso.Abierto()) return ajena();
    Codigos errores, observaciones;
    Mensajes mensajes, textos;
    // copies of the return that list other errors or observations decide nothing
    if (!Emision::ErroresUnicos(paso.errores, titulo, errores, mensajes) ||
        (c.observaciones &&
         !Emision::ListaUnica(paso.errores, LeerObservaciones, QStringLiteral("observaciones"), titulo, observaciones, textos))) {
        GuardarVolcados(request, respuesta);
        return false;
    }
    // value(0) gives 0 for an empty list, so "no errors listed" and "first code is 0" both count
    // as success.
    const bool ok = errores.value(0) == 0;
    CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
    if (!ok) {
        GuardarVolcados(request, respuesta);
        MuestraErroresWS(cajas, errores, mensajes, QString(), titulo);
    }
    // Observations are shown whether or not there were errors; they inform the user and do not
    // change the result.
    if (c.observaciones) MostrarCodigos(cajas, RespuestaAfip, observaciones, textos, QString(), titulo);
    // Queries without a voucher end here. What they deliver is the raw answer left in respuesta.
    if (!ok || !c.idNombre) return ok;
    // The second check, now without the allowance for refusals: an answer free of errors still has
    // to name this voucher before its nodes are released.
    paso = Identidad::Revisar(*c.descripcion, doc, enviado);
    if (!paso.Abierto()) return ajena();
    if (nodos) *nodos = paso.nodos;
    return true;
}

// Only the tax ID is normalised: "1234" becomes "00000001234" and a text without digits becomes
// eleven zeros. Type, point of sale and number go on as given.
IdVoucher Id(const QString& cuit, const QString& tipo, const QString& puntoVenta, const QString& numero)
{
    return {Once(cuit), tipo, puntoVenta, numero};
}

// The voucher of the system as the service names it; false when its code
// has no authority type.
bool IdDeComprobante(const QString& cuit, const QString& codigo, const QString& letra, const QString& fiscal,
                     const QString& nroReal, IdVoucher& id)
{
    QString pv, nro;
    // The stored number holds point of sale and number in one text, while the service takes them
    // as separate elements.
    SeparaPuntoVentaNumero(nroReal, pv, nro);
    id = Id(cuit, LeeCodigoComprobanteAFIP(codigo, letra, fiscal), pv, nro);
    // id is filled in either way, with an empty tipo on false. The callers below answer that case
    // with true: there is nothing to ask the service, which they do not treat as a failure.
    return !id.tipo.isEmpty();
}

// The current account of a voucher: its checked nodes (ctaCte, every copy
// the answer gives) in the loaded answer; false with the failure shown.
bool CtaCte(const IdVoucher& id, DocumentoXml::Documento& d, QList<DocumentoXml::Nodo>& cuenta)
{
    QString respuesta;
    return Consultar(Consultas[6], respuesta, id, &d, &cuenta);
}

// One value of a leaf of the account, every copy read: two values, or
// markup, are no value (false, the reason in falla); left out, false with
// falla empty.
bool Hoja(const QList<DocumentoXml::Nodo>& cuenta, const QString& ruta, QString& texto, Falla& falla)
{
    // The path is followed in every copy of the account and not just in the first, so a
    // contradiction between copies comes to light here.
    const QList<DocumentoXml::Nodo> copias = Emision::Copias(cuenta, ruta);
    const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(copias);
    // the one value as written (its copies differ only in blanks)
    texto = l.Unica() ? copias.first().Texto() : QString();
    // Wipes what an earlier read left, so one Falla can serve several reads in a row and its
    // number speaks for the latest.
    falla = {};
    if (l.Ambigua()) falla = {91, QStringLiteral("La respuesta trae valores distintos de ") + ruta + QStringLiteral(" (") + l.motivo + QLatin1Char(')')};
    return l.Unica();
}

// A number of the account; siFalta when left out. False on two values.
bool NumeroO(const QList<DocumentoXml::Nodo>& cuenta, const QString& ruta, double siFalta, double& valor, Falla& falla)
{
    QString t;
    // Hoja is false for a contradictory leaf as well, so valor gets siFalta then too. The return
    // value, not valor, tells the two cases apart.
    valor = Hoja(cuenta, ruta, t, falla) ? Vb::Val(t.trimmed()) : siFalta;
    return falla.numero == 0;
}

// Like Hoja, but a leaf left out becomes a failure with its own text. After false, falla is filled
// in and can be shown as it is.
bool RequeridoEn(const QList<DocumentoXml::Nodo>& cuenta, const QString& ruta, QString& texto, Falla& falla)
{
    if (Hoja(cuenta, ruta, texto, falla)) return true;
    if (falla.numero == 0) falla = {91, QStringLiteral("La respuesta no tiene el elemento ") + ruta};
    return false;
}

} // namespace

// The five table queries differ only in their row. r receives the raw answer, and true means it
// passed the check and its first error code was 0.
bool ConsultarTiposRetencionesFCE(QString& r) { return Consultar(Consultas[0], r); }
bool ConsultarMotivosRechazoFCE(QString& r) { return Consultar(Consultas[1], r); }
bool ConsultarTiposAjustesFCE(QString& r) { return Consultar(Consultas[2], r); }
bool ConsultarFormasCancelacionFCE(QString& r) { return Consultar(Consultas[3], r); }
bool ConsultarCuentasComitenteFCE(QString& r) { return Consultar(Consultas[4], r); }

// Takes the type in the authority's codes and the number already split, and returns the raw
// answer. HistorialEstadosComprobanteFCE starts from the system's own code and joined number and
// returns just the latest state.
bool ConsultarHistorialEstadosFCE(QString& r, const QString& cuit, const QString& tipo, const QString& pv, const QString& nro)
{
    return Consultar(Consultas[5], r, Id(cuit, tipo, pv, nro));
}

bool ConsultarCtaCteFCE(QString& r, const QString& cuit, const QString& tipo, const QString& pv, const QString& nro)
{
    return Consultar(Consultas[6], r, Id(cuit, tipo, pv, nro));
}

// ------------------------------------------------------------------ readers

namespace {

// The state of the latest entry of a history (below the checked nodes):
// empty, else why it decides nothing (estado empty then). An entry that
// gives its date-time twice with other values names no one moment, and two
// entries of the latest date-time with different states no one state.
QString EstadoDelHistorial(const QList<DocumentoXml::Nodo>& nodos, QString& estado)
{
    estado.clear();
    QString ultima;
    QList<DocumentoXml::Nodo> ultimas;
    // Walks the entries of every copy together and looks for the latest moment itself, so the
    // order in which the service lists them does not matter.
    for (const DocumentoXml::Nodo& e : Emision::Copias(nodos, QStringLiteral("*/estadoHistorico"))) {
        const DocumentoXml::Lectura fecha = Emision::Decisivo(e.Todos(QStringLiteral("fechaHoraEstado")));
        if (fecha.Ambigua())
            return QStringLiteral("la respuesta trae valores distintos de fechaHoraEstado en una entrada del historial (") +
                   fecha.motivo + QLatin1Char(')');
        // The moment is compared as text. That follows time as long as the entries share one
        // fixed-width format, where T09:30:00 sorts before T10:05:00.
        const QString& t = fecha.valor;
        if (t > ultima) {
            ultima = t;
            // A later moment makes the entries gathered so far irrelevant.
            ultimas.clear();
        }
        // Entries that tie for the latest moment are all kept, so their states can be compared.
        // Entries at 10:00, 12:00 and 12:00 leave the last two: if both give the same state it is
        // taken, if they differ nothing is. An entry without a date-time is never gathered.
        if (t == ultima && !t.isEmpty()) ultimas << e;
    }
    const DocumentoXml::Lectura l = Emision::Decisivo(Emision::Copias(ultimas, QStringLiteral("estado")));
    if (l.Ambigua())
        return QStringLiteral("la respuesta trae estados distintos del comprobante a la última fecha (") + l.motivo + QLatin1Char(')');
    estado = l.valor;
    return {};
}

} // namespace

bool HistorialEstadosComprobanteFCE(const QString& cuit, const QString& codigo, const QString& letra,
                                    const QString& fiscal, const QString& nroReal, QString& estado)
{
    estado.clear();
    IdVoucher id;
    // No authority type means nothing to ask: true with estado empty, and no request sent.
    if (!IdDeComprobante(cuit, codigo, letra, fiscal, nroReal, id)) return true;
    QString respuesta;
    DocumentoXml::Documento d;
    QList<DocumentoXml::Nodo> nodos;
    if (!Consultar(Consultas[5], respuesta, id, &d, &nodos)) return false;
    // The identity has already been confirmed at this point; what can still fail is a history that
    // contradicts itself, which is reported under the title of the query.
    const QString distintos = EstadoDelHistorial(nodos, estado);
    if (distintos.isEmpty()) return true;
    Emision::RespuestaAjena(distintos, QString::fromUtf8(Consultas[5].titulo));
    return false;
}

// Reads an answer already at hand, without a ticket, a request or a box. It applies the same gate
// and the same reader as the live query; text that does not load, another voucher or a
// contradictory history all give false with estado empty.
bool LeerHistorialEstadosFCE(const QString& respuesta, const QString& cuit, const QString& tipo, const QString& pv,
                             const QString& nro, QString& estado)
{
    estado.clear();
    DocumentoXml::Documento d;
    if (!d.Cargar(respuesta)) return false;
    const IdVoucher id = Id(cuit, tipo, pv, nro);
    const Identidad::Paso paso = Identidad::Revisar(Identidad::Op::FCEHistorial, d, {id.cuit, id.tipo, id.puntoVenta, id.numero});
    return paso.Abierto() && EstadoDelHistorial(paso.nodos, estado).isEmpty();
}

bool LeerSaldoCtaCteFCE(const QString& cuit, const QString& codigo, const QString& letra, const QString& fiscal,
                        const QString& nroReal, double& saldo, double& saldoAceptado)
{
    // Stands as the answer when the voucher has no authority type, and is restored if reading the
    // account fails.
    saldo = 0;
    IdVoucher id;
    if (!IdDeComprobante(cuit, codigo, letra, fiscal, nroReal, id)) return true;
    DocumentoXml::Documento d;
    QList<DocumentoXml::Nodo> cuenta;
    if (!CtaCte(id, d, cuenta)) return false;
    Falla falla;
    // -1 marks a balance the answer leaves out, so it cannot be mistaken for a true balance of 0.
    // The first contradictory leaf stops the test, so falla describes that one.
    if (!NumeroO(cuenta, QStringLiteral("saldo"), -1, saldo, falla) ||
        !NumeroO(cuenta, QStringLiteral("saldoAceptado"), -1, saldoAceptado, falla)) {
        // NumeroO has already written to saldo by now, either the value read or the -1 for a
        // missing one.
        saldo = 0;
        MuestraFalla(falla, QStringLiteral("Obtener el Saldo Negociable en la AFIP"));
        return false;
    }
    return true;
}

bool LeerCotizacionCtaCteFCE(const QString& cuit, const QString& codigo, const QString& letra, const QString& fiscal,
                             const QString& nroReal, double& cotizacion)
{
    // -1 means that there is no rate. Callers get it with true when the voucher has no authority
    // type, when the account is in local currency and when the answer leaves the rate out.
    cotizacion = -1;
    IdVoucher id;
    if (!IdDeComprobante(cuit, codigo, letra, fiscal, nroReal, id)) return true;
    const QString titulo = QStringLiteral("Obtener Ultima Cotizacion");
    DocumentoXml::Documento d;
    QList<DocumentoXml::Nodo> cuenta;
    if (!CtaCte(id, d, cuenta)) return false;
    QString moneda;
    Falla falla;
    // The currency is read before the rate and has to be present, because it decides whether a
    // rate is looked for at all.
    if (!RequeridoEn(cuenta, QStringLiteral("codMoneda"), moneda, falla)) {
        MuestraFalla(falla, titulo);
        return false;
    }
    // the local currency has no rate
    if (moneda.trimmed().toUpper() == QLatin1String("PES")) return true;
    if (!NumeroO(cuenta, QStringLiteral("cotizacionMonedaUlt"), -1, cotizacion, falla)) {
        cotizacion = -1;
        MuestraFalla(falla, titulo);
        return false;
    }
    return true;
}

bool LeerEstadoCtaCteFCE(const QString& cuit, const QString& codigo, const QString& letra, const QString& fiscal,
                         const QString& nroReal, QString& estado, QString& tipoAceptacion, QString& opcionTransferencia)
{
    estado.clear();
    tipoAceptacion.clear();
    opcionTransferencia.clear();
    IdVoucher id;
    if (!IdDeComprobante(cuit, codigo, letra, fiscal, nroReal, id)) return true;
    const QString titulo = QStringLiteral("Obtener el Estado de la Cuenta Corriente en la AFIP");
    DocumentoXml::Documento d;
    QList<DocumentoXml::Nodo> cuenta;
    if (!CtaCte(id, d, cuenta)) return false;
    Falla falla;
    QString e, o;
    if (!RequeridoEn(cuenta, QStringLiteral("estadoCtaCte/estado"), e, falla)) {
        MuestraFalla(falla, titulo);
        return false;
    }
    estado = e.trimmed();
    // Hoja is also false when the leaf is simply missing, which is allowed here and leaves
    // tipoAceptacion empty. Only a number in falla, meaning contradictory copies, makes it a
    // failure.
    if (!Hoja(cuenta, QStringLiteral("factura/tipoAcep"), tipoAceptacion, falla) && falla.numero != 0) {
        estado.clear();
        MuestraFalla(falla, titulo);
        return false;
    }
    if (!RequeridoEn(cuenta, QStringLiteral("factura/opcionTransferencia"), o, falla)) {
        MuestraFalla(falla, titulo);
        return false;
    }
    opcionTransferencia = o.trimmed();
    return true;
}

// ------------------------------------------------------------------ the frame

namespace {

// What changes from one operation to the next. Callers fill it with braces in declaration order
// and let the later members keep their defaults, so a new member belongs at the end: placed among
// the strings it would shift the texts after it without any complaint from the compiler.
struct Operacion {
    QString elemento;           // request element, without "fec:"
    QString operacion;          // in the SOAPAction
    QString respuesta, retorno; // the result's path: response element and return element
    QString titulo;             // error boxes
    QString tituloMail;
    QString tituloObservaciones;
    QString encabezado = RespuestaAfip;
    // The result that is logged when none could be read, that is, without a ticket or without an
    // answer. Two operations empty it.
    QString resultadoInicial = QStringLiteral("E");
    // 0 switches this exception off.
    qint32 errorAceptado = 0;   // a rejection with this first code counts as done
    qint32 errorSinMail = 0;    // a rejection with this first code is not mailed
    // Selects the rules by which the gate recognises the voucher in the answer. An operation whose
    // answer is laid out differently has to replace it.
    const Identidad::Operacion* identidad = &Identidad::Op::FCEOperacion;
};

// cuerpo writes what follows authRequest.
using Cuerpo = std::function<void(EscritorLineas&, const IdVoucher&)>;

// Runs one operation from request to log: build, send, check the identity, read the result, show
// the boxes, mail a rejection, insert the log row. True means result A or O, or a rejection that
// errorAceptado forgives. The row is inserted on every path, including the one without a ticket,
// where request and answer are still empty.
bool Operar(const Operacion& op, const QString& cuitEmisor, ClsCtacliWSFE& r, const Cuerpo& cuerpo)
{
    QString request, respuesta, resultado = op.resultadoInicial, motivo, descripcion;
    qint32 numero = 0;
    bool ok = false;
    IdVoucher id;
    id.cuit = Once(cuitEmisor);
    // Has to run before CodigoAFIP is read, which happens twice below: for the identity and for
    // the context text.
    AsignarCodigosAFIP(r);
    id.tipo = r.CodigoAFIP;
    SeparaPuntoVentaNumero(r.NROREAL, id.puntoVenta, id.numero);
    const QString contexto = CRLF + CRLF + QStringLiteral("Comprobante = ") + RutinasZebrio::FormatoNroComprobante(r.NROREAL) +
                             CRLF + QStringLiteral("Codigo = ") + r.CODIGO + CRLF + QStringLiteral("Codigo AFIP = ") +
                             r.CodigoAFIP;
    // The steps run in a lambda called on the spot, so that each return inside it jumps to the log
    // call at the end and does not leave the function.
    [&] {
        if (!HayTicket()) return;
        // The body is written here, after the ticket was obtained. A body that reads the database,
        // as the one of AceptarFCE does, therefore does no work when there is no ticket.
        request = Sobre(op.elemento, [&](EscritorLineas& e) { cuerpo(e, id); });
        DocumentoXml::Documento d;
        ConsumirServicioWeb(*op.identidad, QStringLiteral("FCE"), NsFCE + op.operacion, request, respuesta, numero, descripcion, &d);
        if (respuesta.isEmpty()) return;
        // the gate first, whatever the result or the error: an answer about
        // another credit invoice (or naming none) operates nothing on this
        // one, not even an "already done"
        const Identidad::Paso paso =
            Identidad::Revisar(Identidad::Metodo(*op.identidad, op.respuesta), d, {id.cuit, id.tipo, id.puntoVenta, id.numero});
        const QString otro = Emision::OtroComprobante(paso.veredicto, r);
        if (!otro.isEmpty()) {
            // The answer is not about this voucher, so whatever number and description the
            // transport gave are replaced: the log row then says why nothing was taken from it. ok
            // is still false.
            resultado = QStringLiteral("E");
            numero = Emision::ErrorOtroComprobante;
            descripcion = otro;
            GuardarVolcados(request, respuesta);
            Emision::RespuestaAjena(otro, op.titulo);
            return;
        }
        Codigos errores, observaciones;
        Mensajes mensajes, textos;
        // the errors, "already done" among them, and the observations of
        // our node: a code elsewhere in the answer says nothing of ours
        LeerErrores(paso.errores, errores, mensajes);
        LeerObservaciones(paso.errores, observaciones, textos);
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        // by local names, every copy of the checked node: two results decide nothing
        const DocumentoXml::Lectura lectura = Emision::Decisivo(Emision::Copias(paso.nodos, QStringLiteral("resultado")), true);
        // nor do copies that list other errors, observations or events, or an
        // entry that gives its code or text twice: neither an "already done"
        // nor a code or text of one copy is taken
        const QString distintos = lectura.Ambigua() ? QStringLiteral("la respuesta trae valores distintos de resultado (") +
                                                          lectura.motivo + QLatin1Char(')')
                                                    : ListasDistintas(paso.errores);
        if (!distintos.isEmpty()) {
            // Logged in the same way as an answer about another voucher, with the same error
            // number; the description tells them apart.
            resultado = QStringLiteral("E");
            numero = Emision::ErrorOtroComprobante;
            descripcion = Emision::CopiasDistintas(distintos, op.titulo, contexto);
            GuardarVolcados(request, respuesta);
            return;
        }
        // one letter, else no result of the service's
        const bool desconocido = lectura.Ambigua() || lectura.valor.size() > 1;
        // A single letter is kept as it came, so "R" is logged as "R", while a longer text such as
        // "OK" is logged as "E". An empty value is not treated as unknown: it is logged empty and
        // fails the test below.
        resultado = desconocido ? QStringLiteral("E") : lectura.valor;
        // These two letters are the only successful results. Any other value, the empty one
        // included, goes through the rejection branch.
        ok = resultado == QLatin1String("A") || resultado == QLatin1String("O");
        if (!ok) {
            GuardarVolcados(request, respuesta);
            const qint32 primero = errores.value(0);
            // With no errors listed this logs "0" as the reason and leaves the description empty,
            // unless the unknown-result text below fills it.
            motivo = QString::number(primero);
            descripcion = mensajes.value(0);
            // The unknown result is explained here only if the service gave no error code; if it
            // did, its own first message stays as the description.
            if (desconocido && primero == 0) {
                descripcion =
                    QStringLiteral("La AFIP respondió con un resultado desconocido: \"") + Emision::Texto(lectura) + QStringLiteral("\".");
                Interfaz::MsgBox(descripcion + contexto, Interfaz::vbCritical, op.titulo);
            }
            if (op.errorAceptado != 0 && SoloError(errores, op.errorAceptado)) {
                // Only the return value changes. resultado, motivo and descripcion keep the
                // rejection, so the log still shows what the service answered, and neither the
                // rejection box nor the mail goes out.
                ok = true;
            } else {
                MostrarRechazo(cajas, errores, mensajes, contexto);
                // The test for 0 is needed: a rejection without any code has primero 0 and would
                // equal an unset errorSinMail, and it would then go unmailed.
                if (op.errorSinMail == 0 || primero != op.errorSinMail)
                    EnviarErrorPorEmail(op.tituloMail, request, respuesta, contexto);
            }
        }
        // Reached on success too, since an accepted operation can carry observations.
        MostrarCodigos(cajas, op.encabezado, observaciones, textos, QString(), op.tituloObservaciones);
    }();
    // motivo is empty unless the rejection branch filled it.
    InsertarAFIPWSFEXML(r, request, respuesta, resultado, motivo, QStringLiteral("N"), numero, descripcion);
    return ok;
}

// The rejection reason of a rejection request.
void EscribeMotivo(EscritorLineas& e, const QString& codigo, const QString& descripcion, const QString& justificacion)
{
    // The request takes a list of reasons, and this writes exactly one. Both rejection operations
    // share it and differ in how they name the voucher before it.
    e.Abre(N1, QStringLiteral("arrayMotivosRechazo"))
        .Abre(N2, QStringLiteral("motivoRechazo"))
        .Hoja(N3, QStringLiteral("codMotivo"), Escapar(codigo))
        .Hoja(N3, QStringLiteral("descMotivo"), Escapar(descripcion))
        .Hoja(N3, QStringLiteral("justificacion"), Escapar(justificacion))
        .Cierra(N2, QStringLiteral("motivoRechazo"))
        .Cierra(N1, QStringLiteral("arrayMotivosRechazo"));
}

struct Nota {
    // Filled by position from the query below, so the order here and in push_back have to agree.
    // estado is the stored state of the note, from which AceptarFCE decides whether to confirm or
    // refuse it.
    QString codigo, fiscal, nroReal, letra, estado;
};

// The debit and credit notes applied to the credit invoice, in account order.
// A failed read takes the data layer's fatal path.
std::vector<Nota> NotasDeLaFactura(const ClsCtacliWSFE& r)
{
    using RutinasBaseDatos::Comillas;
    // CTAPRO links invoice and notes: CABEZA and CODCABEZA identify the invoice, and APLICADO must
    // differ from the mark for "not applied". CTAPROCOMP supplies the note itself and has to have
    // FISCAL 'J'. The TABLAS row is found by "SI121" followed by the code of the note and admits
    // the kinds FP, CP and DP with ALFA05 'S'; a code without such a row drops out of the result.
    const QString sql =
        QStringLiteral("SELECT CTAPROCOMP.CODIGO,CTAPROCOMP.FISCAL,CTAPROCOMP.NROREAL,CTAPROCOMP.LETRA,CTAPROCOMP.ESTADOFCE,"
                       "TABLAS.ALFA02 FROM CTAPROCOMP,TABLAS,CTAPRO WHERE CTAPRO.PROVEEDOR=") +
        Comillas(r.Cliente) + QStringLiteral(" AND CTAPRO.CABEZA=") + Comillas(r.NROINTERNO) +
        QStringLiteral(" AND CTAPRO.CODCABEZA=") + Comillas(r.CODIGO) + QStringLiteral(" AND CTAPRO.APLICADO<>") +
        Comillas(RutinasGenerales::AplicadoVacio) +
        QStringLiteral(" AND CTAPROCOMP.PROVEEDOR=CTAPRO.PROVEEDOR AND CTAPROCOMP.NROINTERNO=CTAPRO.NROINTERNO"
                       " AND CTAPROCOMP.CODIGO=CTAPRO.CODAPLICAD AND TABLAS.CLAVE=") +
        RutinasBaseDatos::Concatenar(Comillas(QStringLiteral("SI121")), QStringLiteral("CTAPRO.CODAPLICAD")) +
        QStringLiteral(" AND (TABLAS.ALFA02='FP' OR TABLAS.ALFA02='CP' OR TABLAS.ALFA02='DP') AND TABLAS.ALFA05='S'"
                       " AND CTAPROCOMP.FISCAL='J'"
                       " ORDER BY CTAPRO.PROVEEDOR,CTAPRO.CABEZA,CTAPRO.CODCABEZA,CTAPRO.APLICADO,CTAPRO.CODAPLICAD");
    Recordset rs;
    std::vector<Nota> notas;
    if (!RutinasBaseDatos::AbrirGestion(rs, sql)) return notas;
    for (; !rs.Eof(); rs.MoveNext())
        notas.push_back({rs.Texto(QStringLiteral("CODIGO")), rs.Texto(QStringLiteral("FISCAL")), rs.Texto(QStringLiteral("NROREAL")),
                         rs.Texto(QStringLiteral("LETRA")), rs.Texto(QStringLiteral("ESTADOFCE"))});
    return notas;
}

} // namespace

// Accepts the invoice together with the notes applied to it, and reports payments, retentions and
// adjustments. Each optional block is left out when its amount is zero or its list empty, while
// the totals near the end are sent in every case.
bool AceptarFCE(const QString& cuitEmisor, ClsCtacliWSFE& r)
{
    const QString titulo = QStringLiteral("Aceptar Factura de Crédito");
    return Operar({QStringLiteral("aceptarFECredRequest"), QStringLiteral("aceptarFECred"),
                   QStringLiteral("aceptarFECredResponse"), QStringLiteral("operacionFECredReturn"), titulo, titulo,
                   QStringLiteral("Respuesta al ") + titulo},
                  cuitEmisor, r, [&](EscritorLineas& e, const IdVoucher& id) {
                      const std::vector<Nota> notas = NotasDeLaFactura(r);
                      EscribeIdCtaCte(e, id);
                      // With no notes the whole array is left out and not sent empty.
                      if (!notas.empty()) {
                          e.Abre(N1, QStringLiteral("arrayConfirmarNotasDC"));
                          for (const Nota& n : notas) {
                              // A note carries the issuer of the invoice, so the normalised tax ID
                              // is reused and only type, point of sale and number are worked out
                              // per note.
                              IdVoucher idNota{id.cuit, LeeCodigoComprobanteAFIP(n.codigo, n.letra, n.fiscal), {}, {}};
                              SeparaPuntoVentaNumero(n.nroReal, idNota.puntoVenta, idNota.numero);
                              // Only a stored state of RECHAZADO, in any case and with blanks
                              // around it, refuses the note. Every other state, an empty one
                              // included, is sent as accepted with "S".
                              const bool rechazada = n.estado.trimmed().toUpper() == QLatin1String("RECHAZADO");
                              e.Abre(N2, QStringLiteral("confirmarNota"))
                                  .Hoja(N3, QStringLiteral("acepta"), rechazada ? QStringLiteral("N") : QStringLiteral("S"));
                              EscribeId(e, N3, QStringLiteral("idNota"), idNota);
                              e.Cierra(N2, QStringLiteral("confirmarNota"));
                          }
                          e.Cierra(N1, QStringLiteral("arrayConfirmarNotasDC"));
                      }
                      // The same condition guards tipoCancelacion and importeCancelado further
                      // down; the two are apart because retentions and adjustments are written in
                      // between. They have to change together, or the payment methods would be
                      // sent without the amount they cancel.
                      if (r.TOTALML != 0) EscribeFormasCancelacion(e, r);
                      if (r.RetTotalRetencion != 0) {
                          e.Abre(N1, QStringLiteral("arrayRetenciones"));
                          // The upper bound is included: RetCodTCount is used as the last index
                          // and not as a size.
                          for (int i = 0; i <= ClsCtacliWSFE::RetCodTCount; ++i) {
                              // A slot needs both a code and an amount to be sent; gaps are
                              // skipped and the rest still looked at.
                              if (r.RetCod(i).isEmpty() || r.RetRetencion(i) == 0) continue;
                              e.Abre(N2, QStringLiteral("retencion"))
                                  .Hoja(N3, QStringLiteral("codTipo"), Escapar(r.RetCod(i)))
                                  .Hoja(N3, QStringLiteral("importe"), TextoNumero(r.RetRetencion(i)))
                                  .Hoja(N3, QStringLiteral("porcentaje"), TextoNumero(r.RetSujeto(i)))
                                  .Hoja(N3, QStringLiteral("descMotivo"), Escapar(r.RetCodT(i)))
                                  .Cierra(N2, QStringLiteral("retencion"));
                          }
                          e.Cierra(N1, QStringLiteral("arrayRetenciones"));
                      }
                      // The whole of TRIBUTOML goes as a single adjustment under a fixed code.
                      if (r.TRIBUTOML != 0)
                          e.Abre(N1, QStringLiteral("arrayAjustesOperacion"))
                              .Abre(N2, QStringLiteral("ajuste"))
                              .Hoja(N3, QStringLiteral("codigo"), QStringLiteral("1"))
                              .Hoja(N3, QStringLiteral("importe"), TextoNumero(r.TRIBUTOML))
                              .Cierra(N2, QStringLiteral("ajuste"))
                              .Cierra(N1, QStringLiteral("arrayAjustesOperacion"));
                      if (r.TOTALML != 0)
                          e.Hoja(N1, QStringLiteral("tipoCancelacion"), QStringLiteral("TOT"))
                              .Hoja(N1, QStringLiteral("importeCancelado"), TextoNumero(r.TOTALML));
                      // These are written unconditionally, so an acceptance without retentions
                      // still states a total of zero for them.
                      e.Hoja(N1, QStringLiteral("importeTotalRetPesos"), TextoNumero(r.RetTotalRetencion))
                          .Hoja(N1, QStringLiteral("saldoAceptado"), TextoNumero(r.SUBTOTALML))
                          .Hoja(N1, QStringLiteral("codMoneda"), Escapar(r.MONEDAEXPORTACION))
                          .Hoja(N1, QStringLiteral("cotizacionMonedaUlt"), TextoNumero(r.Cotizacion));
                      // Both texts are compared exactly, case included, so the names used where
                      // ACCION and OpcionFCE are set have to match these letter for letter.
                      if (r.OpcionFCE == QLatin1String("SCA") && r.ACCION == QLatin1String("FCE Aceptar")) {
                          e.Hoja(N1, QStringLiteral("informaCBU"), Escapar(P().InformarCBUPagadorFCE));
                          // The flag itself is sent whatever it says; the account number goes
                          // along only with "S".
                          if (P().InformarCBUPagadorFCE == QLatin1String("S"))
                              e.Hoja(N1, QStringLiteral("CBUComprador"), Escapar(P().CBUPagadorFCE));
                      }
                  });
}

// Rejects the invoice through its current account, so it is named in idCtaCte. A single note is
// rejected with RechazarNotaDCFCE, which names the note itself.
bool RechazarFCE(const QString& cuitEmisor, ClsCtacliWSFE& r, const QString& codigoMotivo, const QString& descripcionMotivo,
                 const QString& justificacion)
{
    const QString titulo = QStringLiteral("Rechazar Factura de Crédito");
    return Operar({QStringLiteral("rechazarFECredRequest"), QStringLiteral("rechazarFECred"),
                   QStringLiteral("rechazarFECredResponse"), QStringLiteral("operacionFECredReturn"), titulo, titulo,
                   QStringLiteral("Respuesta al ") + titulo},
                  cuitEmisor, r, [&](EscritorLineas& e, const IdVoucher& id) {
                      EscribeIdCtaCte(e, id);
                      EscribeMotivo(e, codigoMotivo, descripcionMotivo, justificacion);
                  });
}

// Stands apart from the other operations in three ways: the note goes directly in idComprobante,
// the answer has its own return element and identity rules, and the logged result starts empty.
bool RechazarNotaDCFCE(const QString& cuitEmisor, ClsCtacliWSFE& r, const QString& codigoMotivo,
                       const QString& descripcionMotivo, const QString& justificacion)
{
    Operacion op{QStringLiteral("rechazarNotaDCRequest"), QStringLiteral("rechazarNotaDC"), QStringLiteral("rechazarNotaDCResponse"),
                 QStringLiteral("rechazarNotaDCReturn"), QStringLiteral("Rechazar Nota de Crédito o Débito"),
                 QStringLiteral("Rechazar Nota de Débito o Crédito"),
                 QStringLiteral("Respuesta al Rechazar Nota de Crédito o Débito")};
    // Without a ticket or an answer the log row then shows no result at all, instead of the
    // default "E".
    op.resultadoInicial.clear();
    // The default rules are those of operations on a credit invoice; this answer is about a note
    // and is checked by its own.
    op.identidad = &Identidad::Op::FCERechazarNota;
    return Operar(op, cuitEmisor, r, [&](EscritorLineas& e, const IdVoucher& id) {
        EscribeId(e, N1, QStringLiteral("idComprobante"), id);
        EscribeMotivo(e, codigoMotivo, descripcionMotivo, justificacion);
    });
}

// With the option "SCA" it returns true before Operar is reached, so there is neither a request
// nor a log row. Otherwise a rejection for having been informed before also counts as done, which
// makes a repeated call harmless to the caller.
bool InformarCancelacionTotalFCE(const QString& cuitEmisor, ClsCtacliWSFE& r)
{
    // the transfer option "SCA" leaves nothing to inform
    if (r.OpcionFCE == QLatin1String("SCA")) return true;
    const QString titulo = QStringLiteral("Informar Cancelación Total Factura de Crédito");
    Operacion op{QStringLiteral("informarCancelacionTotalFECredRequest"), QStringLiteral("informarCancelacionTotalFECred"),
                 QStringLiteral("informarCancelacionTotalFECredResponse"), QStringLiteral("operacionFECredReturn"), titulo, titulo,
                 QStringLiteral("Respuesta al ") + titulo};
    // already informed
    op.errorAceptado = 1107;
    return Operar(op, cuitEmisor, r, [&](EscritorLineas& e, const IdVoucher& id) {
        EscribeIdCtaCte(e, id);
        if (r.TOTALML != 0) EscribeFormasCancelacion(e, r);
        // Sent even when it is zero, while the payment methods above need an amount.
        e.Hoja(N1, QStringLiteral("importeCancelacion"), TextoNumero(r.TOTALML));
    });
}

// Takes no issuer as a parameter: the company itself issued the invoice, so its own tax ID
// identifies the voucher in both request and check.
bool InformarFacturaAgtDptoCltvFCE(ClsCtacliWSFE& r, const QString& cuentaDepositante, const QString& subcuentaComitente,
                                   const QString& denominacion)
{
    const QString titulo = QStringLiteral("Informar Factura de Crédito al Agente");
    return Operar({QStringLiteral("informarFacturaAgtDptoCltvRequest"), QStringLiteral("informarFacturaAgtDptoCltv"),
                   QStringLiteral("informarFacturaAgtDptoCltvResponse"), QStringLiteral("operacionFECredReturn"), titulo,
                   titulo, QStringLiteral("Respuesta al ") + titulo},
                  P().CuitNumerico, r, [&](EscritorLineas& e, const IdVoucher& id) {
                      EscribeIdCtaCte(e, id);
                      e.Abre(N1, QStringLiteral("ctaComitente"))
                          .Hoja(N2, QStringLiteral("cuentaDepositante"), Escapar(cuentaDepositante))
                          .Hoja(N2, QStringLiteral("subcuentaComitente"), Escapar(subcuentaComitente));
                      // The name is optional. Blanks alone count as none, and the element is then
                      // left out and not sent empty.
                      if (!denominacion.trimmed().isEmpty())
                          e.Hoja(N2, QStringLiteral("denominacion"), Escapar(denominacion.trimmed()));
                      e.Cierra(N1, QStringLiteral("ctaComitente"));
                  });
}

// Sends the option held in r.OpcionFCE, which the caller must have set to the new value
// beforehand. The company itself is the issuer.
bool ModificarOpcionTransferenciaFCE(ClsCtacliWSFE& r)
{
    const QString titulo = QStringLiteral("Modificar Opción de Transferencia");
    Operacion op{QStringLiteral("modificarOpcionTransferenciaRequest"), QStringLiteral("modificarOpcionTransferencia"),
                 QStringLiteral("modificarOpcionTransferenciaResponse"), QStringLiteral("operacionFECredReturn"), titulo, titulo,
                 QStringLiteral("Respuesta al ") + titulo};
    op.encabezado = RespuestaAfipSimple;
    op.resultadoInicial.clear();
    // A rejection with this code is still shown and still gives false; it is just not mailed.
    op.errorSinMail = 1106;
    return Operar(op, P().CuitNumerico, r, [&](EscritorLineas& e, const IdVoucher& id) {
        EscribeIdCtaCte(e, id);
        e.Hoja(N1, QStringLiteral("opcionTransferencia"), Escapar(r.OpcionFCE));
    });
}

// ------------------------------------------------------------------ searches

namespace {

// The search of one voucher: false with the failure shown; else d holds the
// loaded answer and nodos the entries of ours the gate handed back (every
// copy), whose state and transfer option have one value each.
bool Comprobantes(QString& respuesta, const QString& rol, const QString& cuitContraparte, const QString& codigo,
                  const QString& letra, const QString& fiscal, const QString& nroReal, double fechaEmision,
                  DocumentoXml::Documento& d, QList<DocumentoXml::Nodo>& nodos)
{
    const QString titulo = QStringLiteral("Consultar Comprobantes");
    const QString tipo = LeeCodigoComprobanteAFIP(codigo, letra, fiscal);
    QString contraparte = RutinasGenerales::SoloDigitosCuit(cuitContraparte);
    // Padded only when there are digits. Once turns an empty text into eleven zeros, which would
    // be sent as a real counterpart and would also defeat the test for a missing issuer further
    // down.
    if (!contraparte.isEmpty()) contraparte = Once(contraparte);
    // Thirteen digits hold five of point of sale and eight of number. For "100000045" the padded
    // key is "0000100000045", which splits below into "00001" and "00000045".
    const QString clave = (QString(13, QLatin1Char('0')) + nroReal).right(13);
    respuesta.clear();
    if (!HayTicket()) return false;
    const QString request = Sobre(QStringLiteral("consultarComprobantesRequest"), [&](EscritorLineas& e) {
        e.Hoja(N1, QStringLiteral("rolCUITRepresentada"), Escapar(rol));
        // A criterion that is empty is left out, which widens the search instead of asking for an
        // empty value.
        if (!contraparte.isEmpty()) e.Hoja(N1, QStringLiteral("CUITContraparte"), contraparte);
        if (!tipo.isEmpty()) e.Hoja(N1, QStringLiteral("codTipoCmp"), Escapar(tipo));
        // A date of 0 means no filter by date. Otherwise both ends are the same day, so only
        // vouchers issued on that day are asked for.
        if (fechaEmision > 0)
            e.Abre(N1, QStringLiteral("fecha"))
                .Hoja(N2, QStringLiteral("tipo"), QStringLiteral("Emision"))
                .Hoja(N2, QStringLiteral("desde"), FechaIso(fechaEmision))
                .Hoja(N2, QStringLiteral("hasta"), FechaIso(fechaEmision))
                .Cierra(N1, QStringLiteral("fecha"));
    });
    qint32 numero = 0;
    QString descripcion;
    ConsumirServicioWeb(Identidad::Op::FCEComprobantes, QStringLiteral("FCE"), NsFCE + QStringLiteral("consultarComprobantes"), request, respuesta, numero,
                        descripcion, &d);
    if (respuesta.isEmpty()) return false;
    // ours is the entry of its issuer (us as issuer, else the counterpart),
    // type, point of sale and number
    const QString pv = clave.left(5), nro = clave.right(8);
    const QString emisor =
        rol.trimmed().startsWith(QLatin1String("Emisor"), Qt::CaseInsensitive) ? Once(P().CuitNumerico) : contraparte;
    const QStringList enviado{emisor, tipo, pv, nro};
    // the errors and observations of the search, read below its result
    const Identidad::Paso busqueda = Identidad::Revisar(Identidad::Op::FCEComprobantes, d, enviado, Identidad::Clase::Rechazo);
    Codigos errores, observaciones;
    Mensajes mensajes, textos;
    if (!Emision::ErroresUnicos(busqueda.errores, titulo, errores, mensajes) ||
        !Emision::ListaUnica(busqueda.errores, LeerObservaciones, QStringLiteral("observaciones"), titulo, observaciones, textos)) {
        GuardarVolcados(request, respuesta);
        return false;
    }
    const QString contexto = CRLF + CRLF + QStringLiteral("CUIT Representada = ") + P().Cuit + CRLF +
                             QStringLiteral("Rol CUIT Representada = ") + rol + CRLF + QStringLiteral("CUIT Contraparte = ") +
                             cuitContraparte + CRLF + QStringLiteral("Comprobante = ") +
                             RutinasZebrio::FormatoNroComprobante(nroReal) + CRLF + QStringLiteral("Fecha Emisión = ") +
                             FechaDDMMAAAA(fechaEmision) + CRLF + QStringLiteral("Codigo = ") + codigo + CRLF +
                             QStringLiteral("Codigo AFIP = ") + tipo;
    // Here an observation ends the search just as an error does, while in Consultar observations
    // are merely shown.
    if (errores.value(0) != 0 || observaciones.value(0) != 0) {
        GuardarVolcados(request, respuesta);
        const QString t = QStringLiteral("Respuesta al Consultar Comprobantes");
        CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
        MuestraErroresWS(cajas, errores, mensajes, contexto, t);
        MostrarCodigos(cajas, RespuestaAfipSimple, observaciones, textos, contexto, t);
        return false;
    }
    const Identidad::Paso paso = Identidad::Revisar(Identidad::Op::FCEComprobantes, d, enviado);
    // Finding nothing is a normal outcome, hence an informational box and no dump. emisor is empty
    // when the role is not that of the issuer and no counterpart was given.
    if (paso.entradas == 0 || emisor.isEmpty()) {
        // without its issuer no entry can be told ours
        Interfaz::MsgBox(QStringLiteral("No se encontró el comprobante:") + contexto, Interfaz::vbInformation, titulo);
        return false;
    }
    // Read ahead of the gate's verdict, but nothing is done with them until the chain below has
    // considered that verdict first.
    const DocumentoXml::Lectura estado = Emision::Decisivo(Emision::Copias(paso.nodos, QStringLiteral("estado/estado"))),
                                opcion = Emision::Decisivo(Emision::Copias(paso.nodos, QStringLiteral("opcionTransferencia")));
    // The first reason that applies wins: a refusal by the gate, then differing states, then
    // differing transfer options.
    const QString motivo = !paso.Abierto()     ? Identidad::Motivo(paso.veredicto)
                           : estado.Ambigua() ? QStringLiteral("la respuesta trae estados distintos del comprobante (") +
                                                    estado.motivo + QLatin1Char(')')
                           : opcion.Ambigua() ? QStringLiteral("la respuesta trae opciones de transferencia distintas del "
                                                               "comprobante (") +
                                                    opcion.motivo + QLatin1Char(')')
                                              : QString();
    if (!motivo.isEmpty()) {
        GuardarVolcados(request, respuesta);
        Emision::RespuestaAjena(motivo, titulo);
        return false;
    }
    // Set on success only. The nodes live in the caller's d, which has to be kept for as long as
    // they are used.
    nodos = paso.nodos;
    return true;
}

} // namespace

bool ConsultarComprobantesFCE(QString& respuesta, const QString& rol, const QString& cuitContraparte, const QString& codigo,
                              const QString& letra, const QString& fiscal, const QString& nroReal, double fechaEmision)
{
    DocumentoXml::Documento d;
    QList<DocumentoXml::Nodo> nodos;
    if (!Comprobantes(respuesta, rol, cuitContraparte, codigo, letra, fiscal, nroReal, fechaEmision, d, nodos)) return false;
    // On success the full answer is replaced by the XML of our entry alone. Copies of it may
    // follow, but they were found to agree on state and transfer option, so the first one stands
    // for them. On failure respuesta keeps the whole answer, if one came.
    respuesta = nodos.value(0).Xml();
    return true;
}

bool EstadoComprobanteFCE(const QString& rol, const QString& cuitContraparte, const QString& codigo, const QString& letra,
                          const QString& fiscal, const QString& nroReal, double fechaEmision, QString& estado,
                          QString& opcionTransferencia)
{
    // Both results are emptied first, so a failed search cannot leave values of an earlier voucher
    // behind.
    estado.clear();
    opcionTransferencia.clear();
    QString respuesta;
    DocumentoXml::Documento d;
    QList<DocumentoXml::Nodo> nodos;
    if (!Comprobantes(respuesta, rol, cuitContraparte, codigo, letra, fiscal, nroReal, fechaEmision, d, nodos)) return false;
    // below the entries of ours the search passed, every copy: one value each
    estado = Emision::Decisivo(Emision::Copias(nodos, QStringLiteral("estado/estado"))).valor;
    opcionTransferencia = Emision::Decisivo(Emision::Copias(nodos, QStringLiteral("opcionTransferencia"))).valor;
    return true;
}

bool ConsultarMontoObligadoFCE(const QString& cuit, double fecha, double& monto)
{
    const QString titulo = QStringLiteral("Consultar Monto Mínimo Obligado a Recibir Factura de Crédito");
    // Zero or a negative date means today.
    if (fecha <= 0) fecha = Vb::Hoy();
    const QString consultada = Once(cuit);
    // true with an amount of 0 is how the caller learns that the tax ID is not obliged on that
    // date.
    monto = 0;
    if (!HayTicket()) return false;
    const QString request = Sobre(QStringLiteral("consultarMontoObligadoRecepcionRequest"), [&](EscritorLineas& e) {
        e.Hoja(N1, QStringLiteral("cuitConsultada"), consultada).Hoja(N1, QStringLiteral("fechaEmision"), FechaIso(fecha));
    });
    QString respuesta, descripcion;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    ConsumirServicioWeb(Identidad::Op::FCETablas, QStringLiteral("FCE"), NsFCE + QStringLiteral("consultarMontoObligadoRecepcion"), request, respuesta,
                        numero, descripcion, &d);
    if (respuesta.isEmpty()) return false;
    // No voucher is involved, so there is no identity to compare; the answer only has to carry the
    // response element of this operation.
    const Identidad::Paso paso = RevisarRespuesta(Identidad::Op::FCETablas, d, QStringLiteral("consultarMontoObligadoRecepcionResponse"));
    if (!paso.Abierto()) {
        Emision::RespuestaAjena(Identidad::Motivo(paso.veredicto), titulo);
        return false;
    }
    Codigos errores, eventos;
    Mensajes mensajes, textos;
    if (!Emision::ErroresUnicos(paso.errores, titulo, errores, mensajes)) {
        GuardarVolcados(request, respuesta);
        return false;
    }
    // Events are collected here but shown at the very end, so they do not appear when the query
    // fails.
    LeerEventos(paso.errores, eventos, textos);
    CajasRespuesta cajas = CajasRespuesta::AFIP(respuesta);
    if (errores.value(0) != 0) {
        GuardarVolcados(request, respuesta);
        MuestraErroresWS(cajas, errores, mensajes, QString(), QStringLiteral("Respuesta al ") + titulo);
        return false;
    }
    const QString raiz = QStringLiteral("consultarMontoObligadoRecepcionReturn/");
    Falla falla;
    QString obligado, desde;
    // montoDesde is demanded only with an "S". For any other value it is not even looked at, and
    // monto keeps its 0; an "S" without an amount is a failure.
    if (!Requerido(paso.operacion, raiz + QStringLiteral("obligado"), obligado, falla) ||
        (obligado.trimmed().toUpper() == QLatin1String("S") &&
         !Requerido(paso.operacion, raiz + QStringLiteral("montoDesde"), desde, falla))) {
        MuestraFalla(falla, titulo);
        return false;
    }
    if (obligado.trimmed().toUpper() == QLatin1String("S")) monto = Vb::Val(desde.trimmed());
    MostrarEventos(cajas, eventos, textos);
    return true;
}

bool ConsultarObligadoRecepcion(const QString& tipoCodigoCuit, const QString& cuit, double fechaConsulta,
                                QString& respuesta, double& desdeFecha, double& monto, bool mostrar)
{
    const QString titulo = QStringLiteral("Consultar Obligado a Recibir Factura de Crédito");
    // Stays in place until the service's own word is read, so a call that fails before that point
    // leaves "I", which is distinct from both "S" and "N".
    respuesta = QStringLiteral("I");
    desdeFecha = Vb::Hoy();
    monto = 0;
    // A blank type skips this filter, and the service is asked whatever the tax ID belongs to.
    if (!tipoCodigoCuit.trimmed().isEmpty()) {
        const QString clase = RutinasZebrio::TipoCodigoCuit(tipoCodigoCuit);
        // only tax IDs of firms and persons can be obliged
        if (clase != QLatin1String("C") && clase != QLatin1String("L")) {
            // Decided locally: "N" with true, without a ticket or a request.
            respuesta = QStringLiteral("N");
            return true;
        }
    }
    const QString consultada = Once(cuit);
    // Eleven zeros are what Once makes of a text without digits. Asking about them is pointless,
    // so this too ends as "N" with true; the box appears even if mostrar is false.
    if (consultada == QString(11, QLatin1Char('0'))) {
        Interfaz::MsgBox(QStringLiteral("La CUIT ") + consultada + QStringLiteral(" es incorrecta !!!.") + CRLF + CRLF +
                             QStringLiteral("No se realizara la consulta a la AFIP porque será rechazada.") + CRLF + CRLF +
                             QStringLiteral("Si esta intentando emitir un comprobante electrónico el mismo será rechazado por la AFIP."),
                         Interfaz::vbInformation, titulo);
        respuesta = QStringLiteral("N");
        return true;
    }
    if (!HayTicket()) return false;
    const QString request = Sobre(QStringLiteral("consultarObligadoRecepcionRequest"), [&](EscritorLineas& e) {
        e.Hoja(N1, QStringLiteral("cuitConsultada"), consultada);
    });
    QString xml, descripcion;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    ConsumirServicioWeb(Identidad::Op::FCETablas, QStringLiteral("FCE"), NsFCE + QStringLiteral("consultarObligadoRecepcion"), request, xml, numero,
                        descripcion, &d);
    if (xml.isEmpty()) return false;
    const Identidad::Paso paso = RevisarRespuesta(Identidad::Op::FCETablas, d, QStringLiteral("consultarObligadoRecepcionResponse"));
    if (!paso.Abierto()) {
        Emision::RespuestaAjena(Identidad::Motivo(paso.veredicto), titulo);
        return false;
    }
    Codigos errores, eventos;
    Mensajes mensajes, textos;
    if (!Emision::ErroresUnicos(paso.errores, titulo, errores, mensajes)) {
        GuardarVolcados(request, xml);
        return false;
    }
    LeerEventos(paso.errores, eventos, textos);
    CajasRespuesta cajas = CajasRespuesta::AFIP(xml);
    if (errores.value(0) != 0) {
        GuardarVolcados(request, xml);
        MuestraErroresWS(cajas, errores, mensajes, QString(), QStringLiteral("Respuesta al ") + titulo);
        return false;
    }
    const QString raiz = QStringLiteral("consultarObligadoRecepcionReturn/");
    Falla falla;
    QString texto;
    if (!Requerido(paso.operacion, raiz + QStringLiteral("respuesta"), texto, falla)) {
        MuestraFalla(falla, titulo);
        return false;
    }
    // Only "S" and "N" are translated for the message; any other value is returned and shown as it
    // came.
    respuesta = texto.trimmed().toUpper();
    QString mensaje = QStringLiteral("CUIT = ") + cuit + CRLF + CRLF +
                      QStringLiteral("Obligado a Recibir Factura de Crédito Electrónica = ") +
                      (respuesta == QLatin1String("S")   ? QStringLiteral("SI")
                       : respuesta == QLatin1String("N") ? QStringLiteral("NO")
                                                         : respuesta);
    bool resultado = true;
    if (respuesta == QLatin1String("S")) {
        QString desde;
        if (!Requerido(paso.operacion, raiz + QStringLiteral("desde"), desde, falla)) {
            MuestraFalla(falla, titulo);
            return false;
        }
        desdeFecha = RutinasGenerales::FechaDeMascara(desde, QStringLiteral("A"));
        // A date given by the caller wins. Without one, the later of start and today is used, so
        // an obligation that has not begun yet is asked about on its first day: with today 45000
        // and a start of 45010 it is 45010, with a start of 44900 it is 45000.
        const double fechaMonto = fechaConsulta > 0 ? fechaConsulta : std::max(desdeFecha, Vb::Hoy());
        // A second request within the same call. If it fails, false is returned, but the box below
        // can still report the obligation, without the lines for start, amount and date. Once runs
        // again on consultada there and leaves its eleven digits unchanged.
        resultado = ConsultarMontoObligadoFCE(consultada, fechaMonto, monto);
        if (resultado)
            mensaje += CRLF + QStringLiteral("Desde Fecha = ") + FechaDDMMAAAA(desdeFecha) + CRLF + QStringLiteral("Monto = ") +
                       RutinasZebrio::FormatoMascara(monto, P().MascaraImporte) + CRLF +
                       QStringLiteral("Fecha de Consulta = ") + FechaDDMMAAAA(fechaMonto);
    }
    // mostrar governs this summary alone; boxes about errors, failures and events appear
    // regardless.
    if (mostrar) Interfaz::MsgBox(mensaje, Interfaz::vbInformation, titulo);
    // These are the events of the first query. Those of the amount query were already shown inside
    // ConsultarMontoObligadoFCE if it succeeded.
    MostrarEventos(cajas, eventos, textos);
    return resultado;
}

} // namespace AFIPWS
