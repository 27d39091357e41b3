// The issuing flow of one CFE: type, request row, reprocess check, the
// request of the company's provider, the post, the answer and the row.
#include "einvoice/py_uy/DGIWS.h"

#include "data/BloqueoNombrado.h"
#include "data/Conexiones.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/ClsUcfews.h"
#include "einvoice/py_uy/DGIWSDocumentos.h"
#include "einvoice/py_uy/DGIWSValores.h"
#include "platform/Interfaz.h"

#include <QDate>
#include <QRegularExpression>

#include <cstdlib>

namespace DGIWS {

using namespace Interfaz;
using Types::ParametrosEmpresa;
namespace CI = ConstantesInicio;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kTitulo = QStringLiteral("Error al Solicitar CFE");

// The row after an attempt: the results and the voucher's fields again.
void ActualizarFila(ClsUcfews& fila, const ClsCtacliWSFE& r, const ResultadoCFE& res, qint32 numeroError,
                    const QString& descripcionError)
{
    fila.XMLDEVUELTO(res.XMLDEVUELTO);
    fila.COMPROBANTE(res.COMPROBANTE.isEmpty() ? r.NROREAL : res.COMPROBANTE);
    fila.RESULTADO(res.RESULTADO);
    fila.CodigoRespuesta(res.CodigoRespuesta);
    fila.MENSAJERESPUESTA(res.MENSAJERESPUESTA);
    fila.Estado(res.Estado);
    fila.REPROCESO(res.REPROCESO);
    fila.CAE(res.CAE);
    fila.VENCIMIENTOCAE(res.VENCIMIENTOCAE);
    fila.CODIGOSEGURIDAD(res.CODIGOSEGURIDAD);
    fila.CODIGOERROR(res.CODIGOERROR != 0 ? res.CODIGOERROR : numeroError);
    fila.DESCRIPCIONERROR(!res.DESCRIPCIONERROR.isEmpty() ? res.DESCRIPCIONERROR : descripcionError);
    fila.FISCAL(r.FISCAL);
    fila.COMERCIO(ParametrosEmpresa.WSCodigoComercio);
    fila.TERMINAL(ParametrosEmpresa.WSCodigoTerminal);
    fila.PUNTOEMISION(ParametrosEmpresa.WSPuntoEmision);
    fila.Cliente(r.NROREALCLI);
    fila.LETRA(r.LETRA);
    fila.CODIGO(r.CODIGO);
    fila.FechaEmision(r.FecEmision);
}

// An earlier row whose CFE the provider or the DGI rejected, as the query
// about it said: rejected with that code and message (an answer the row
// already kept stays), so no later request takes up its document code.
bool SaldarRechazo(ClsUcfews& fila, const RechazoCFE& k)
{
    fila.RESULTADO(QStringLiteral("R"));
    fila.CodigoRespuesta(k.codigo);
    fila.MENSAJERESPUESTA(k.mensaje);
    if (fila.XMLDEVUELTO().isEmpty()) fila.XMLDEVUELTO(k.respuesta);
    return GrabarRegistroUCFE(fila);
}

// An earlier row of another voucher whose document code the provider holds
// nothing under, by its word: the request never reached it. The row stays
// as it was logged, marked so that no later lookup finds it, and the
// voucher at hand gets a row and a code of its own.
bool ApartarNoRecibida(ClsUcfews& fila, const QString& respuesta)
{
    fila.RESULTADO(QStringLiteral("N"));
    fila.MENSAJERESPUESTA(QStringLiteral("El proveedor no tiene ningún comprobante con el código ") +
                          CodigoDocumento(fila.ID()) + QStringLiteral(": no recibió este pedido."));
    if (fila.XMLDEVUELTO().isEmpty()) fila.XMLDEVUELTO(respuesta);
    return GrabarRegistroUCFE(fila);
}

// The first value of any of the elements in a CFE as the comparison reads it.
QString ValorCFE(const QString& cfe, const QString& elementos)
{
    return QRegularExpression(QStringLiteral("<(?:") + elementos + QStringLiteral(")>([^<]*)</")).match(cfe).captured(1).trimmed();
}

// The sale of an earlier row that stands in the way, as the user finds it:
// customer, date and total of the CFE its request carried, and its
// document code.
QString VentaDeLaFila(const ClsUcfews& fila)
{
    const QString cfe = CFEDelPedido(fila.XMLEnviado());
    QString fecha = ValorCFE(cfe, QStringLiteral("FchEmis|BanFchCFE"));
    if (fecha.isEmpty()) fecha = TextoFechaCFE(fila.FechaEmision());
    const QDate dia = QDate::fromString(fecha.left(10), QStringLiteral("yyyy-MM-dd"));
    if (dia.isValid()) fecha = dia.toString(QStringLiteral("dd/MM/yyyy"));
    const QString total = ValorCFE(cfe, QStringLiteral("MntPagar|BanMonTotPag|MntTotRetenido|BanTotMonRet"));
    return QStringLiteral("Cliente = ") + fila.Cliente() + CRLF + QStringLiteral("Fecha = ") + fecha + CRLF +
           QStringLiteral("Total = ") + (total.isEmpty() ? QStringLiteral("0") : total) + CRLF +
           QStringLiteral("Código de documento = ") + CodigoDocumento(fila.ID());
}

// The one thing to do about an earlier row that stops the voucher at hand.
void MostrarCamino(const ClsUcfews& fila, Veredicto juicio)
{
    QString texto;
    if (juicio == Veredicto::Ajeno)
        texto = QStringLiteral("El proveedor ya tiene, con el código de documento ") + CodigoDocumento(fila.ID()) +
                QStringLiteral(", el CFE de otro comprobante enviado antes:") + CRLF + CRLF + VentaDeLaFila(fila) + CRLF + CRLF +
                QStringLiteral("Emita de nuevo ese comprobante, con su fecha y sus mismos datos, para que quede con ese CFE; ") +
                QStringLiteral("después se podrá emitir este.");
    else
        texto = QStringLiteral("El proveedor todavía no dijo qué tiene con el código de documento ") + CodigoDocumento(fila.ID()) +
                QStringLiteral(", del comprobante enviado antes:") + CRLF + CRLF + VentaDeLaFila(fila) + CRLF + CRLF +
                QStringLiteral("Vuelva a intentarlo más tarde: cuando el proveedor responda, ese comprobante se resuelve ") +
                QStringLiteral("y se podrá emitir este.");
    MsgBox(texto, vbExclamation, kTitulo);
    DoEvents();
}

} // namespace

bool SolicitarCFE(ClsCtacliWSFE& r)
{
    ClsUcfews fila;
    fila.ConexionActiva(CI::ConexionGestionDatos);
    const bool ucfe = EsUCFE();

    QString clase, tipo;
    TipoCFE(r.CODIGO, r.LETRA, r.FISCAL, clase, tipo);
    r.CodigoAFIP = tipo;
    const int signo = clase == QLatin1String("DR") ? -1 : 1;
    if (tipo.isEmpty()) {
        MsgBox(QStringLiteral("Comprobante no incluido en la emisión electrónica de comprobantes !!!") + CRLF + CRLF +
                   QStringLiteral("Consulte con su asesor técnico."),
               vbCritical, kTitulo);
        DoEvents();
        return false;
    }
    QString claseReferida, tipoReferido;
    if (!r.APLICADO.isEmpty() && !r.CODAPLICADO.isEmpty())
        TipoCFE(r.CODAPLICADO, r.LETRA, r.FiscalAplicado, claseReferida, tipoReferido);
    const QString nodo = NodoCFE(tipo);

    // a withholding line whose rate would divide by zero: refused before
    // any row or document exists
    if (EsResguardo(tipo)) {
        const int i = RetencionSinBase(r);
        if (i >= 0) {
            MsgBox(QStringLiteral("La retención ") + r.RetCod(i) + QStringLiteral(" (línea ") + QString::number(i + 1) +
                       QStringLiteral(") tiene un importe retenido de ") + TextoMonto(r.RetRetencion(i), 2) +
                       QStringLiteral(" sobre una base de 0: no se puede calcular su tasa.") + CRLF + CRLF +
                       QStringLiteral("Corrija el comprobante antes de solicitar el CFE."),
                   vbCritical, kTitulo);
            DoEvents();
            return false;
        }
    }

    // while another process waits on the request of the row this one would
    // find (the type's open row when the provider numbers, else the
    // voucher's), that row and its document code are its own: one at a time
    const BloqueoNombrado turno(CI::ConexionGestionDatos, NombreTurnoCFE(tipo, NumeraProveedor(tipo) ? QString() : r.NROREAL));
    if (!turno.Tomado()) return false;

    qint32 id = 0;
    bool anterior = false;
    QString respuesta;
    // the answer read below: the check's, when it found the CFE, else the send's
    DocumentoXml::Documento documento;
    qint16 estadoReproceso = 0, resultadoReproceso = 0;
    Veredicto juicio = Veredicto::Pendiente;
    // a rejected earlier row is settled, and another voucher's the provider
    // never received is set aside, and the lookup runs again, until a row
    // whose code holds this voucher's CFE or nothing (or a new one)
    for (;;) {
        respuesta.clear();
        estadoReproceso = resultadoReproceso = 0;
        juicio = Veredicto::Pendiente;
        id = BuscaRegistroUCFE(r, fila, QStringLiteral("310"));
        if (id == 0) return false;
        anterior = id < 0;
        id = std::abs(id);
        if (!anterior) break;
        // a row whose request was never stored never had one sent (it is
        // stored before it goes): nothing is under its code, whatever the
        // provider would say, and the voucher at hand takes the row up
        if (fila.XMLEnviado().isEmpty()) {
            anterior = false;
            // saved with the request: the row names the voucher whose
            // request it keeps from then on
            fila.Cliente(r.NROREALCLI);
            fila.CLTEPROV(r.CLTEPROV);
            fila.LETRA(r.LETRA);
            fila.CODIGO(r.CODIGO);
            fila.FechaEmision(r.FecEmision);
            break;
        }
        RechazoCFE rechazo;
        resultadoReproceso = ConsultarCFEReproceso(id, r, respuesta, estadoReproceso, documento, &rechazo, &juicio);
        if (juicio == Veredicto::NadaAjeno) {
            if (!ApartarNoRecibida(fila, rechazo.respuesta)) return false;
            continue;
        }
        if (resultadoReproceso == -1) {
            // the row in the way named, with the one thing to do
            if (juicio == Veredicto::Ajeno || juicio == Veredicto::Pendiente) MostrarCamino(fila, juicio);
            return false;
        }
        if (!rechazo.hay) break;
        if (!SaldarRechazo(fila, rechazo)) return false;
    }
    if (!turno.Vigente()) return false;   // a turn the server let go while this workstation was silent is another's now
    QString pedido = anterior ? r.XMLEnviado : QString();
    // the stored request goes again only with the CFE the check compared
    // with this voucher (UCFE) or the provider's answer about it (GFE)
    const bool comparado =
        anterior && (ucfe ? resultadoReproceso == 0 || resultadoReproceso == 11 : estadoReproceso != 0);

    ValoresCFE v;
    v.tipo = tipo;
    v.clase = clase;
    v.signo = signo;
    v.nodo = nodo;
    v.codigoDocumento = CodigoDocumento(id);
    if (!comparado) {
        TotalesCFE totales;
        CalcularValores(r, tipoReferido, claseReferida, v, totales);
        pedido = ucfe ? ArmarMensajeUCFE(r, v, CabeceraSeguridad()) : ArmarMensajeGFE(r, v);
        r.XMLEnviado = pedido;
        r.XMLRecibido.clear();
        fila.XMLEnviado(pedido);
        // a request the row does not keep never goes: a later retry could
        // not tell its CFE under the code from another's
        if (!GrabarRegistroUCFE(fila)) return false;
    }

    qint32 numeroError = 0;
    QString descripcionError;
    if (respuesta.isEmpty())
        ConsumirServicioCFE(ucfe ? Identidad::Op::UCFEEnviar : Identidad::Op::GFEEnviar,
                            ucfe ? AccionUCFE() : QStringLiteral("GRABAR"), pedido, respuesta, !ucfe, numeroError,
                            descripcionError, documento);
    bool resultado = !respuesta.isEmpty();
    ResultadoCFE res;
    if (resultado) {
        ContextoRespuesta ctx;
        ctx.tipo = tipo;
        ctx.clase = clase;
        ctx.nodo = nodo;
        ctx.id = id;
        ctx.filaAnterior = anterior;
        ctx.resultadoReproceso = resultadoReproceso;
        ctx.estadoReproceso = estadoReproceso;
        // GFE said it holds this voucher's CFE under the code, in a state
        // that settles nothing: an error answer to the GRABAR refuses nothing
        ctx.tenidoPorGFE = !ucfe && anterior && juicio == Veredicto::Propio && estadoReproceso == 0;
        ctx.xmlEnviado = pedido;
        resultado = ucfe ? LeerRespuestaUCFE(r, ctx, documento, respuesta, res)
                         : LeerRespuestaGFE(r, ctx, documento, respuesta, res);
    }
    ActualizarFila(fila, r, res, numeroError, descripcionError);
    GrabarRegistroUCFE(fila);
    DoEvents();
    return resultado;
}

} // namespace DGIWS
