#pragma once
// What the batch, event and query operations share: answer reading by path,
// the dumps, the voucher detail of the refusal boxes, and the run-time error
// that ends an operation inside its own routine.
#include <QString>
#include <QStringList>

#include "data/Conexiones.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/Identidad.h"
#include "einvoice/py_uy/ClsSIFENWSFE.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

namespace SETWS::Comun {

inline const QString CRLF = QStringLiteral("\r\n");
inline const QString kCuerpo = QStringLiteral("/env:Envelope/env:Body/");

// Raised and caught inside one operation: its error box and saved row.
struct ErrorEjecucion {
    qint32 numero = 0;
    QString descripcion;
};
// The number an answer lacking an element is reported under.
inline constexpr qint32 kFaltaElemento = 91;

// Codes compare by value ("0300" is 300); an empty or odd code is 0.
inline qint64 ValorCodigo(const QString& codigo)
{
    qint64 v = 0;
    return DocumentoXml::Entero(codigo, v) ? v : 0;
}

// The answer's response element of that local name, right below the SOAP
// body (every copy): what a code or a message of the response is read below.
inline QList<DocumentoXml::Nodo> Respuesta(const DocumentoXml::Documento& d, const QString& nombre)
{
    return d.TodosLocal(QStringLiteral("/Envelope/Body/") + nombre);
}

// Where the processing results of an answer lie: below the nodes of the
// response, or, in its place, in the form SIFEN refuses a message it cannot
// read with, whatever the service (a document's protocol,
// rRetEnviDe/rProtDe). Beside the response that form is another message's
// and says nothing of ours.
inline QList<DocumentoXml::Nodo> Resultados(const DocumentoXml::Documento& d, const QList<DocumentoXml::Nodo>& nodos)
{
    return !nodos.isEmpty() ? nodos : d.TodosLocal(QStringLiteral("/Envelope/Body/rRetEnviDe/rProtDe"));
}

// Every copy of the leaf at the path below each of the nodes.
inline QList<DocumentoXml::Nodo> Hojas(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta)
{
    QList<DocumentoXml::Nodo> r;
    for (const DocumentoXml::Nodo& n : nodos) r += n.Todos(ruta);
    return r;
}

// Why a leaf read in two values decides nothing: the values found.
inline QString ValoresDistintos(const QString& nombre, const QString& motivo)
{
    return QStringLiteral("La respuesta del SIFEN trae valores distintos en ") + nombre + QStringLiteral(" (") + motivo +
           QStringLiteral("): no se toma como resultado");
}

// The one value of a leaf that decides the outcome (a code, a number), every
// copy at the path read: two different values decide nothing, and neither
// does a missing one when it is required.
inline QString Decisivo(const QList<DocumentoXml::Nodo>& copias, const QString& nombre, bool requerido = true)
{
    const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(copias);
    if (l.Ambigua()) throw ErrorEjecucion{kFaltaElemento, ValoresDistintos(nombre, l.motivo)};
    if (l.Falta() && requerido)
        throw ErrorEjecucion{kFaltaElemento, QStringLiteral("La respuesta del SIFEN no contiene ") + nombre};
    return l.valor;
}
// The same below the nodes.
inline QString Decisivo(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta, const QString& nombre,
                        bool requerido = true)
{
    return Decisivo(Hojas(nodos, ruta), nombre, requerido);
}

// Why an answer is no outcome of the request sent, from the comparison of
// its operation's description (Identidad): it names another CDC, event or
// taxpayer, two of them, or leaves out one it must name; empty when it
// names the one sent (or leaves out one it may).
inline QString OtroQueElEnviado(const Identidad::Veredicto& v)
{
    if (!v.Otro()) return {};
    if (v.varios) return ValoresDistintos(v.campo, v.recibido);
    if (v.falta)
        return QStringLiteral("La respuesta del SIFEN no nombra lo enviado (no trae ") + v.campo +
               QStringLiteral("): no se toma como resultado.");
    return QStringLiteral("La respuesta del SIFEN no corresponde a lo enviado (") + v.campo + QStringLiteral("): se envió \"") +
           v.enviado + QStringLiteral("\" y la respuesta trae \"") + v.recibido + QStringLiteral("\": no se toma como resultado.");
}

// Why copies of our result that give other codes or messages, or a result
// that gives its code or message twice, decide nothing.
inline QString ResultadosDistintos()
{
    return QStringLiteral("La respuesta del SIFEN trae resultados distintos en sus copias (dCodRes, dMsgRes), o un dCodRes o "
                          "dMsgRes más de una vez en un resultado: no se toma como resultado.");
}

// The trimmed text of the leaf below the nodes (a message, a name), every
// copy read: copies that give two decide nothing (the run-time error); left
// out, empty.
inline QString Texto(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta)
{
    return Decisivo(nodos, ruta, ruta, false);
}

// The processing results of the copies of our response (or of the refusal
// form in its place), each copy read alone: copies that give other codes or
// messages decide nothing (the run-time error), and none of theirs is read.
inline void ResultadosUnicos(const DocumentoXml::Documento& d, const QList<DocumentoXml::Nodo>& nodos, QStringList& codigos,
                             QStringList& mensajes)
{
    if (!LeerResultadosCopias(Resultados(d, nodos), codigos, mensajes)) throw ErrorEjecucion{kFaltaElemento, ResultadosDistintos()};
}

// Why an approval in a document's protocol that names no document (no Id)
// is none: an approval is of the document it names.
inline QString AprobacionSinId()
{
    return QStringLiteral("La respuesta del SIFEN aprueba sin nombrar lo enviado (no trae Id): no se toma como aprobación.");
}

// The gate of an answer whose described node comes only with the data (a
// taxpayer's container), judged as a refusal: when the node is there it
// names what was sent, whatever the answer's code or results; without it
// the answer names nothing, and only its code, message and results are read
// (below the gate's errores). The run-time error otherwise.
inline Identidad::Paso Puerta(const Identidad::Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviados)
{
    Identidad::Paso p = Identidad::Revisar(op, d, enviados, Identidad::Clase::Rechazo);
    if (!p.Abierto()) throw ErrorEjecucion{kFaltaElemento, OtroQueElEnviado(p.veredicto)};
    return p;
}

// The same judged as the answer asked for (a taxpayer found comes with its
// data): the nodes that are ours.
inline QList<DocumentoXml::Nodo> Nuestros(const Identidad::Operacion& op, const DocumentoXml::Documento& d,
                                          const QStringList& enviados)
{
    const Identidad::Paso p = Identidad::Revisar(op, d, enviados);
    if (!p.Abierto()) throw ErrorEjecucion{kFaltaElemento, OtroQueElEnviado(p.veredicto)};
    return p.nodos;
}

// cargado: the answer as the send loaded it, written from there (not parsed
// again); without it, the text is parsed for the dump.
inline void Dumps(qint32 id, const QString& pedido, const QString& respuesta, const DocumentoXml::Documento* cargado = nullptr)
{
    const QString carpeta = ConstantesInicio::CarpetaEmpresa;
    AFIPWS::GuardarArchivoXML(pedido, carpeta + QStringLiteral("WSSIFENEnv") + QString::number(id));
    AFIPWS::GuardarArchivoXML(cargado, respuesta, carpeta + QStringLiteral("WSSIFENResp") + QString::number(id));
}

inline void CajaError(const ErrorEjecucion& e, const QString& titulo)
{
    Interfaz::MsgBox(QStringLiteral("Descripción: ") + e.descripcion + Interfaz::DosLineas() + QStringLiteral("Error Nº: ") +
                         QString::number(e.numero),
                     Interfaz::vbCritical, titulo);
}

// The voucher lines under a refusal: a blank line, then customer (or
// supplier), name, voucher number in display form and voucher code.
inline QString DetalleComprobante(const QString& clteProv, const QString& numero, const QString& razon,
                                  const QString& comprobante, const QString& codigo)
{
    return Interfaz::DosLineas() +
           (clteProv == QLatin1String("P") ? QStringLiteral("Proveedor = ") : QStringLiteral("Cliente = ")) + numero +
           CRLF + QStringLiteral("Razón Social = ") + razon + CRLF + QStringLiteral("Comprobante = ") +
           RutinasZebrio::FormatoNroComprobante(comprobante) + CRLF + QStringLiteral("Codigo = ") + codigo;
}

// The transfer record that carries a request row's voucher into the row lookup.
inline ClsCtacliWSFE TransferenciaDe(const ClsSIFENWSFE& r, const QString& razon)
{
    ClsCtacliWSFE c;
    c.CODIGO = r.CODIGO();
    c.FecEmision = r.FechaEmision();
    c.NROREAL = r.COMPROBANTE();
    c.HASTAFAC = r.HASTANUMERO();
    c.CDC = r.CDC();
    c.CodigoAFIP = r.CodigoSifen();
    c.FISCAL = r.FISCAL();
    c.NROREALCLI = r.Numero();
    c.CLTEPROV = r.CLTEPROV();
    c.SUCURSALEMISION = r.Sucursal();
    c.CUIT = r.RUC();
    c.LETRA = r.LETRA();
    c.SetRAZONSOCIAL(razon);
    return c;
}

// The row as it goes out: the request, its results cleared, the voucher's
// fields, "S".
inline void PrepararEnvio(ClsSIFENWSFE& r, const ClsCtacliWSFE& c, const QString& pedido)
{
    r.XMLEnviado(pedido);
    r.CODIGOERROR(0);
    r.DESCRIPCIONERROR(QString());
    r.CodigoRespuesta(QString());
    r.MENSAJERESPUESTA(QString());
    r.XMLDEVUELTO(QString());
    r.FechaEmision(c.FecEmision);
    r.FISCAL(c.FISCAL);
    r.Numero(c.NROREALCLI);
    r.CLTEPROV(c.CLTEPROV);
    r.RUC(c.CUIT);
    r.LETRA(c.LETRA);
    r.CODIGO(c.CODIGO);
    r.RESULTADO(QStringLiteral("S"));
}

// After the call: what the transport said and what the answer gave.
inline void GuardarResultado(ClsSIFENWSFE& r, qint32 numero, const QString& descripcion, const QString& respuesta,
                             const QString& letra, const QString& codigo, const QString& mensaje)
{
    r.CODIGOERROR(numero);
    r.DESCRIPCIONERROR(descripcion);
    r.XMLDEVUELTO(respuesta);
    r.RESULTADO(letra);
    r.CodigoRespuesta(codigo);
    r.MENSAJERESPUESTA(mensaje);
}

} // namespace SETWS::Comun
