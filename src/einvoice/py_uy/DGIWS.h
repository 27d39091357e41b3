#pragma once
// The Uruguayan electronic fiscal vouchers (CFE) through the company's
// provider (UCFE or GFE): type codes and state texts, the one transport, the
// request rows, the issuing flow, the queries, the reprocess check, the next
// number and the echo. The request documents are DGIWSDocumentos', the values
// they share DGIWSValores'.
#include "einvoice/Identidad.h"
#include "einvoice/py_uy/DGIWSValores.h"

#include <QString>
#include <QVector>

class ClsCtacliWSFE;
class ClsUcfews;

namespace DGIWS {

// ---- type codes and state texts ----
// The CFE type of a voucher (code, letter, fiscal mode); an empty kind is
// read from the voucher code and handed back. "" when the voucher has none.
void TipoCFE(const QString& codigo, const QString& letra, const QString& fiscal, QString& clase, QString& tipo);
// Root element below CFE of a type; "" for an unknown type.
QString NodoCFE(const QString& tipo);
// The provider's state texts, indexes 0 to 100 ("Uruware": UCFE's codes).
void CargaEstadosCFE(const QString& proveedor, QVector<QString>& estados);
// The company's provider is UCFE.
bool EsUCFE();

// ---- transport ----
// Posts a SOAP 1.1 request to the provider's address of the company's mode;
// the password enters only the copy posted. True with the cleaned answer
// when one arrived without a fault, loaded once in documento: the fault
// check and every reading of the answer use that one document. op is the
// operation sent: what its answer names of the request (Identidad).
bool ConsumirServicioCFE(const Identidad::Operacion& op, const QString& accion, const QString& request, QString& respuesta,
                         bool decodificar, qint32& numeroError, QString& descripcionError,
                         DocumentoXml::Documento& documento);
// The fault text of a loaded answer, the parse error of one that is not XML,
// or "".
QString LeerErrorRespuesta(const DocumentoXml::Documento& respuesta);
// The trimmed text with the content of the first <nombre>...</nombre> emptied
// (any prefix, the same on both tags).
QString VaciarElementoXML(const QString& nombre, const QString& xml);

// ---- request rows (ConexionGestionDatos, each save its own transaction) ----
// Minus the ID of the voucher's earlier row (fila then holds it and the
// record's XMLEnviado its stored request), the ID of a new row, 0 on failure.
qint32 BuscaRegistroUCFE(ClsCtacliWSFE& registro, ClsUcfews& fila, const QString& mensaje);
// The lock a process holds while it issues a CFE: the request identity the
// lookup finds its row by (type, terminal and mode, and the voucher's own
// number unless the provider numbers it: numero empty).
QString NombreTurnoCFE(const QString& tipo, const QString& numero = QString());
bool GrabarRegistroUCFE(ClsUcfews& fila);

// ---- issuing ----
bool SolicitarCFE(ClsCtacliWSFE& registro);

// ---- queries ----
// Terminal code + "-" + the row's ID: the provider's identity of the request.
QString CodigoDocumento(qint32 id);
// The GFE consultation document of a document code (unescaped).
QString DocumentoConsultaGFE(const QString& codigoDocumento);
// The GFE envelope of an operation around an inner document (escaped here);
// `sangria` adds to the indentation of the body lines (the reprocess check's
// form has one blank more).
QString SobreGFE(const QString& operacion, const QString& interno, int sangria = 0);
// The UCFE query message of a type ("360", "650", "820").
QString MensajeConsultaUCFE(const QString& tipoMensaje, const QString& tipoCfe, const QString& uuid,
                            const QDateTime& sello);
// The state of a GFE answer: the code of its ESTADO element at any depth of
// the return structure, by local name; false without one (or an answer that is not XML); `cerrado`
// false when the element holds markup instead of a value; `motivo` says why
// the state cannot be read (copies that do not give one value, a value that
// is no code), empty otherwise.
// Read below the nodes the gate hands (GFE's Xmlretorno).
bool EstadoGFE(const QList<DocumentoXml::Nodo>& nodos, qint16& estado, bool& cerrado, QString* motivo = nullptr);
// A code of a provider's answer: an optional sign and digits only, within
// 32 bits (DocumentoXml::Entero); false for anything else.
bool CodigoEntero(const QString& texto, qint32& codigo);
// A UCFE answer code that refuses the CFE: rejected by the DGI (1, 5) or
// its data or form refused (30, 31). 0 and 11 hold it; any other code (the
// provider's configuration, its own failure, one it has not published)
// says nothing of it.
bool RechazaUCFE(qint32 codigo);

bool ConsultarCFE(qint32 id, ClsCtacliWSFE& registro);
bool ConsultarCFEDGI(qint32 id, const QString& tipoCfe, qint16& estado, QString& texto);
void ConsultarCAEGFE();

// ---- reprocess check ----
// The provider's word that the CFE of an earlier request was rejected (by
// it or by the DGI): that document code names a refused CFE, so the row is
// settled with this code and message and never sent again.
struct RechazoCFE {
    bool hay = false;
    QString codigo;    // two digits: UCFE's answer code, GFE's state
    QString mensaje;
    QString respuesta; // the query's answer
};
// What the provider's answer about an earlier row's document code says,
// one action each.
enum class Veredicto {
    Pendiente, // no verdict yet (an error, a code or state that settles
               // nothing): nothing goes, the row waits
    Propio,    // it holds this voucher's CFE: go on with it
    Ajeno,     // it holds another voucher's: nothing of this one goes
               // under the code
    Nada,      // it holds nothing under the code, and the row's request
               // was this voucher's: it goes under the code
    NadaAjeno, // it holds nothing under the code, and the row's request
               // was another's: that row stands aside, never received
    Rechazado, // refused or voided: the row is settled, never an approval
};
// documento: the answer as loaded, read again by the issuing when the check
// found the CFE; rechazo, when given, tells a rejected CFE; veredicto, when
// given, which of the five the answer is.
qint16 ConsultarCFEReproceso(qint32 id, ClsCtacliWSFE& registro, QString& respuesta, qint16& estado,
                             DocumentoXml::Documento& documento, RechazoCFE* rechazo = nullptr,
                             Veredicto* veredicto = nullptr);
qint16 ConsultarCFEReproceso(qint32 id, ClsCtacliWSFE& registro, QString& respuesta, qint16& estado);
// Whether the request stored for an earlier row carried the CFE this
// voucher gives, compared whole (UCFE: the CFE inside the request; GFE: its
// inbox record), without what changes from one attempt to the next.
bool MismoCFE(const ClsCtacliWSFE& registro, const QString& pedido);
// The CFE of a stored request as the comparison reads it ("" when it
// carries none).
QString CFEDelPedido(const QString& pedido);
// The same of the request the voucher gives.
QString CFEDelComprobante(const ClsCtacliWSFE& registro);
bool ControlaDatosReproceso(ClsCtacliWSFE& registro, const QString& emision, const QString& vencimiento,
                            const QString& documento, const QString& lineas, const QString& total);

// ---- next number and echo (UCFE) ----
bool ConsultarProximoNumero(const QString& tipoCfe, QString& respuesta, bool mostrar);
bool EcoUCFE(QString& respuesta, bool mostrar);

} // namespace DGIWS
