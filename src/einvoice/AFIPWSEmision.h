#pragma once
// Pieces the item-voucher and export issuers share: escaping of the values
// the record keeps unescaped, the cut of a long escaped text, the split of a
// stored number, the dates of their answers and the texts of their boxes.
#include <QList>
#include <QString>

#include "einvoice/AFIPWS.h"
#include "einvoice/Identidad.h"
#include "platform/DocumentoXml.h"

class ClsCtacliWSFE;

namespace AFIPWS::Emision {

// A value the record keeps as typed (codes, foreign IDs, permits ...),
// escaped once for the request.
QString Escapar(const QString& valor);
// The first `largo` characters of an already escaped text, cut before an
// entity the limit would split.
QString Cortar(const QString& escapado, int largo);
// The last 11 characters of 11 zeros followed by the digits of the tax ID.
QString Once(const QString& cuit);
// The point of sale (first LongitudSucursal characters) and the rest.
QString PuntoVenta(const QString& numero);
QString Numero(const QString& numero);
// The request id of the services that carry one (export, version 0): the
// point of sale of the voucher number followed by the log row's ID in ten
// digits. The row names the request; the fixed width keeps two points of
// sale from giving one number (the service reads it as a long).
QString IdSolicitud(const QString& numero, qint32 fila);
// The request id the log row's request carried in its element elemento (a
// row sent before, in this form or the former one), else IdSolicitud; false
// when the row could not be read (no id is made up for it).
bool IdDeLaFila(const QString& numero, qint32 fila, const QString& elemento, QString& id);
// The date of the characters 1-4, a-(a+1) and b-(b+1) of a text ("yyyy-mm-dd":
// 6 and 9; "yyyymmdd": 5 and 7); 0 when they are no date.
double FechaDeTexto(const QString& texto, int mes, int dia);
// "yyyy-mm-dd" and "yyyymmdd" of a day number.
QString FechaGuiones(double fecha);
QString FechaCompacta(double fecha);
// The voucher identification text put after rejection boxes and in the mail.
QString Identificacion(const ClsCtacliWSFE& r);
// An answer without errors whose result is none the service defines: told
// to the user; the caller logs "E" and fails.
void ResultadoInvalido(const QString& resultado, const QString& detalle);
// Left-filled with zeros to `largo` characters (longer texts unchanged).
QString Ceros(const QString& texto, int largo);

// A whole number of an answer, read whole: digits with an optional sign,
// blanks around allowed, within 64 bits. False for anything else (never a
// silent 0).
bool Entero(const QString& texto, qint64& valor);
// A CAE as the authority issues it: 14 digits, not all zeros.
bool CaeValido(const QString& cae);
// The date of a "yyyymmdd" text (guiones: "yyyy-mm-dd"), exactly that form
// and a day of the calendar; 0 otherwise.
double FechaEstricta(const QString& texto, bool guiones);
// Every copy of a leaf at the path below each of the nodes, in order.
QList<DocumentoXml::Nodo> Copias(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta);
// The one value of a leaf the answer must hold, below the nodes the gate
// handed back (every copy): empty when it has one, else why not (left out,
// two values or markup); texto is the trimmed value.
QString Requerido(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta, QString& texto);
// The reading of a leaf that decides an answer (a result, a state): the
// trimmed text its copies agree on, nothing, or copies that disagree (and
// decide nothing). estado: a state word, read in any case (the one value
// upper-cased).
DocumentoXml::Lectura Decisivo(const QList<DocumentoXml::Nodo>& copias, bool estado = false);
// A reading for a box or the row: its value, or the values that disagree.
QString Texto(const DocumentoXml::Lectura& lectura);
// The CAE and its due date under an approved answer's node (or each copy of
// it): one value of each leaf, a CAE of 14 digits and a valid date not
// before the voucher's date (fecha, a day number; 0: not compared). Empty
// when they are sound, else the reason (cae and vencimiento then emptied).
QString LeerAutorizacion(const QList<DocumentoXml::Nodo>& nodos, const QString& elementoCae,
                         const QString& elementoVencimiento, bool guiones, double fecha, QString& cae,
                         QString& vencimiento);
QString LeerAutorizacion(const DocumentoXml::Nodo& nodo, const QString& elementoCae, const QString& elementoVencimiento,
                         bool guiones, double fecha, QString& cae, QString& vencimiento);
// Why an answer is not about the voucher sent, from the comparison of its
// operation's description (Identidad): empty when it names the voucher
// sent. Another type, point of sale or number is "la respuesta no trae el
// comprobante enviado"; another issuer, receiver or date names the field,
// the value sent and the value received.
QString OtroComprobante(const Identidad::Veredicto& v, const ClsCtacliWSFE& r);
// A voucher query's answer read through its operation's description: why it
// decides nothing (another voucher, a field named twice with two values, one
// it must name left out, a range for one voucher); empty otherwise. A single
// other value of the rest is left to the reprocess check.
QString ConsultaSinDecision(const Identidad::Veredicto& v, const ClsCtacliWSFE& r);
// A voucher query's answer through its gate: the errors are read below the
// nodes of a refusal of ours (or of none); one that names another voucher
// leaves the reason in ajena (for ConsultaAjena) and no error read. It says
// ours is not registered only when its only error is the service's code for
// that (noRegistrado) and, judged as an absence, it carries no result of
// the operation; an absence the gate refuses (two results, another
// voucher's, another operation's answer) leaves the reason in ajena too, and
// so do lists that decide nothing (ListasDistintas: copies of the result
// that list other errors or events, an entry giving a field twice; no error
// read then).
struct Consulta {
    Identidad::Paso paso;
    Codigos errores;
    Mensajes mensajes;
    bool noRegistrado = false;
    QString ajena;
};
Consulta LeerConsulta(const Identidad::Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviado,
                      qint32 noRegistrado, const ClsCtacliWSFE& r);
// A registered datum of a query's answer, for the reprocess check: the one
// value of the leaf below the nodes (every copy of each). Two values are no
// value: the first such leaf leaves its reason in distintos.
QString Registrado(const QList<DocumentoXml::Nodo>& nodos, const QString& hoja, QString& distintos);
// The last number an answer gives, as 8 digits: the one value of its copies,
// a whole number. Left out: "00000000" unless required; empty or holding
// markup: no value. Empty when sound, else the reason (numero then empty).
QString UltimoNumero(const QList<DocumentoXml::Nodo>& copias, bool requerido, QString& numero);
// A last number that is no number: told to the user; the caller fails.
void UltimoInvalido(const QString& motivo, const QString& titulo);
// A query's or a lookup's answer about something else than what was asked
// (motivo, from OtroComprobante or Identidad::Motivo): one box with the
// reason and error 91; the caller takes nothing from it.
void RespuestaAjena(const QString& motivo, const QString& titulo);
// A request whose answer was lost: the record says what the row says ("E",
// no CAE, motive or reprocess flag), never the rejection it starts with.
void SinRespuesta(ClsCtacliWSFE& r);
// The number registered with data other than the voucher's: none of that
// registration is ours (no CAE, no due date, no "A"); the result is "E".
void RegistroDeOtro(QString& resultado, QString& cae, QString& vencimiento);
// A voucher query's answer about another voucher (motivo, from
// ConsultaSinDecision): its box, and nothing of it taken over: the result is
// "E", no CAE, and the row keeps the answer. The caller has dumped the exchange.
void ConsultaAjena(const QString& motivo, const QString& respuesta, ClsCtacliWSFE& r, QString& resultado, QString& cae,
                   QString& vencimiento, QString* rechazo);
// An answer whose copies of our node disagree on a leaf the caller reads
// (motivo: which, and its values): it decides nothing, so nothing of it is
// taken, neither an outcome nor a code or text of one copy. One box with the
// reason and error 91 (detalle after it); the row's description. The caller
// logs "E" with numero 91 and no motive.
QString CopiasDistintas(const QString& motivo, const QString& titulo, const QString& detalle = {});
// The list below the copies the gate handed back (lector: LeerErrores,
// LeerObservaciones), read once, or false when copies of the result list
// other codes or texts: told in one box (CopiasDistintas), and no code of
// one of them is read. ErroresUnicos: the errors, once the observations
// and events beside them decide too (ListasDistintas).
bool ListaUnica(const QList<DocumentoXml::Nodo>& nodos, LectorLista lector, const QString& nombre, const QString& titulo,
                Codigos& codigos, Mensajes& mensajes);
bool ErroresUnicos(const QList<DocumentoXml::Nodo>& errores, const QString& titulo, Codigos& codigos, Mensajes& mensajes);
// The error of the row of an answer about another voucher.
inline constexpr qint32 ErrorOtroComprobante = 91;
// An authorisation's answer through its gate: first as an answer that
// names the voucher sent; when it does not, as a refusal, which may name
// nothing of it (the refusal of a whole request), never another one. falla:
// why it is no answer about ours (OtroComprobante), empty when it is one;
// the Paso's nodes are then the refusal's. ajeno: why even the refusal is
// another's (no node then, nothing is read), or why its lists decide
// nothing (ListasDistintas of the result, and the observations of the
// nodes: nothing is read).
struct Autorizacion {
    Identidad::Paso paso;
    QString falla, ajeno;
};
Autorizacion RevisarAutorizacion(const Identidad::Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviado,
                                 const ClsCtacliWSFE& r, const QList<DocumentoXml::Nodo>* nodos = nullptr);
// A refusal about another voucher (motivo, the ajeno above): told in one box
// with error 91; the row's description. The caller logs "E" with numero 91
// and no motive.
QString RechazoAjeno(const QString& motivo);
// An approval without a well-formed authorisation of the voucher sent:
// told to the user; the caller logs "E" and fails.
void AutorizacionInvalida(const QString& motivo, const QString& detalle,
                          const QString& titulo = QStringLiteral("Error al Solicitar el CAE"));
// A voucher query's refusals, for the row: an error list, and registered
// data that differ from the record.
QString ErrorDeConsulta(qint32 codigo, const QString& mensaje);
QString DatosDistintos();
// An approval the service says it re-processed counts only as the register
// confirms it: the query answered (consulta), the voucher registered with
// the same CAE. Empty then; else the row's reason: the query's refusal
// (rechazo, its box already shown) or one told here.
QString ReprocesoConfirmado(bool consulta, const QString& rechazo, const ClsCtacliWSFE& r, const QString& cae,
                            const QString& detalle);
// What was sent and received, kept in the company folder for a failure:
// <prefijo>Env<id> and <prefijo>Resp<id>.
// cargado: recibido's document as the send loaded it, written from there
// (not parsed again); without it, recibido is parsed for the dump.
void Volcar(const QString& prefijo, qint32 id, const QString& enviado, const QString& recibido,
            const DocumentoXml::Documento* cargado = nullptr);

} // namespace AFIPWS::Emision
