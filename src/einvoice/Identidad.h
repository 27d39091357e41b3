#pragma once
// What an answer names of the request it answers, and the one comparison
// every country's clients make of it: an answer decides only about the
// voucher, document, event or taxpayer it names.
//
// Each operation sent to an authority or a provider is described once
// (IdentidadOperaciones.cpp): the answer's fields that name what was asked,
// how each compares, and whether the answer may leave it out. One rule for
// all of them: a field left out or empty names nothing (the value sent
// stands, unless the field is required); copies that agree, once written
// alike, are one value; two different values are another.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

#include "platform/DocumentoXml.h"

namespace Identidad {

// How a value the answer gives compares with the value sent.
enum class Forma {
    Numero,     // by value: "0111" is 111 (a value that is no whole number compares as text)
    Documento,  // a tax or identity document in the written forms of its country: digits
                // by value ("020111111112"), a CUIT's dashes ("20-11111111-2"), a Uruguayan
                // RUC's ("21-999983-0019"); a check digit after one dash stays apart (the
                // Paraguayan RUC "8006956-3" is not 80069563), but for a Uruguayan CI
                // ("1.234.567-8" is 12345678); anything else is its text in any case, so
                // a sign is never a separator ("-20111111112" is no CUIT), but a plus
                // before the digits is a number's ("+20111111112", as xs:long allows)
    Fecha,      // a day: yyyy-mm-dd or yyyymmdd, a time or a time zone after it changes nothing
    Texto,      // the trimmed text as it stands
    SinCaso,    // the trimmed text in any case (a UUID)
};

struct Campo {
    QString nombre;          // how a reason names it
    QString ruta;            // below the answer's node, by local names ("a|b": either name;
                             // "a?p": parameter p of the address leaf a holds)
    Forma forma = Forma::Texto;
    bool requerido = false;  // an answer that leaves it out names nothing it could decide on
    bool comprobante = false;  // names the voucher itself (type, point of sale, number)
};

struct Operacion {
    QString pais;     // "AR", "PY", "UY"
    QString nombre;   // the service and its method
    QString nodo;     // the answer's node the fields lie below, from the document ("a|b": at
                      // either path, for one description of several methods)
    QList<Campo> campos;
    // An answer of several details (one per voucher or document) is read in
    // the details whose field clave names the one sent (all of them when
    // none does): detalle is their path below nodo, and the fields below it
    // start with it.
    QString detalle;
    int clave = -1;
    // An operation whose answer names nothing of the request says why here
    // (a parameter table, a number the service gives): campos is empty then.
    QString sinIdentidad;
    // The answer holds one entry per object sent (detalle), and exactly one
    // names ours: none, or two, decide nothing.
    bool unico = false;
    // Where the answer's errors, events and codes lie, from the document
    // ("a|b" as nodo), when not below nodo (the result that holds nodo):
    // empty, nodo.
    QString errores{};
};

enum class Estado { Mismo, Omitido, Otro };

struct Veredicto {
    Estado estado = Estado::Mismo;
    QString campo;      // the field, when Otro (or Omitido of a required field)
    QString enviado;    // the value sent, trimmed
    QString recibido;   // the value received (shown short), or the values found when two
    bool varios = false;  // recibido lists two different values
    bool falta = false;   // a required field left out
    bool comprobante = false;  // the field names the voucher itself
    bool repetido = false;  // two entries name the one sent (an operation whose entry is unico)
    bool ajena = false;     // the answer is another operation's: recibido names its element
    bool Otro() const { return estado == Estado::Otro; }
};

// Whether two writings are the same value in the form, for a document in the
// forms of the country ("AR", "PY", "UY"; empty: none of a country's own).
bool Iguales(Forma forma, const QString& a, const QString& b, const QString& pais = {});
// The day of a date in any form Fecha takes; invalid when none.
QDate Dia(const QString& texto);

// One field: the copies of its leaf in the answer against the value sent.
// Linear in the copies: it stops at the second value.
Veredicto Comparar(const Campo& campo, const QString& enviado, const QList<DocumentoXml::Nodo>& copias,
                   const QString& pais = {});

// What the caller takes an answer for.
enum class Clase {
    Respuesta,  // an answer: every field compares as described (a required one must be there)
    Rechazo,    // a refusal: it may name nothing (the refusal of a whole request names no
                // voucher), but a field it names must be the value sent
    Ausencia,   // "not registered": a refusal of an operation whose answer is one node; the
                // caller may draw the absence only when operacion comes back empty. A node
                // that names another value, two nodes, or another operation's answer are
                // refused: the error may be another object's
};

// What the gate hands back: the verdict and, when it lets the answer
// through, the nodes the caller reads everything below. Nothing of an
// answer is read elsewhere: a value beside them (the SOAP Header, a sibling
// of the response, another entry) says nothing about ours.
struct Paso {
    Veredicto veredicto;
    QList<DocumentoXml::Nodo> nodos;      // the entries that name what was sent (the one entry,
                                          // when unico; all when none does), or the operation's nodes
    QList<DocumentoXml::Nodo> operacion;  // the operation's nodes (every copy)
    QList<DocumentoXml::Nodo> errores;    // where the answer's errors, events and codes lie: the
                                          // operation's nodes, or the result they lie in (errores)
    qsizetype entradas = -1;              // of an answer of entries: how many name what was sent
    bool Abierto() const { return !veredicto.Otro(); }
};

// The gate, the one way a caller learns anything from a service's answer:
// the loaded answer, the operation and the values sent (in the order of the
// operation's fields; a field the caller has no value for compares with
// nothing sent), judged as clase says; the fields are read below the
// operation's node (every copy of it), or below the nodes given (the group
// of one document among several); a path from "/" is read from the
// document, one with "@" is an attribute. The entries that name what was
// sent are matched once. An answer that names another value is refused
// (Abierto false) with no node; one that names nothing is Omitido.
Paso Revisar(const Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviados,
             Clase clase = Clase::Respuesta, const QList<DocumentoXml::Nodo>* nodos = nullptr);

// The description of the one method sent of an operation described for
// several ("a|b" in nodo and errores, one alternative per method): the
// alternatives below the body's element respuesta (the method's response).
// Another method's response beside it is no node of ours. An operation of
// one method comes back as it is.
Operacion Metodo(const Operacion& op, const QString& respuesta);

// A reason in plain words, for the row and the box, in the words of the
// Argentine issuers ("la respuesta nombra otro valor de ...").
QString Motivo(const Veredicto& v);

// Every operation the library sends, described once.
namespace Op {
// Argentina
extern const Operacion WSAA;
extern const Operacion FEv1Autorizar;
extern const Operacion FEv1Consultar;
extern const Operacion FEv1Ultimo;
extern const Operacion FEv1Parametros;
extern const Operacion WSFEAutorizar;
extern const Operacion WSFEUltimo;
extern const Operacion WSFEUltimoId;
extern const Operacion WSFEValidar;
extern const Operacion Dummies;
extern const Operacion FEXAutorizar;
extern const Operacion FEXConsultar;
extern const Operacion FEXUltimo;
extern const Operacion FEXPermiso;
extern const Operacion MTXCAAutorizar;
extern const Operacion MTXCAConsultar;
extern const Operacion MTXCAUltimo;
extern const Operacion FCEOperacion;
extern const Operacion FCERechazarNota;
extern const Operacion FCEHistorial;
extern const Operacion FCECtaCte;
extern const Operacion FCEComprobantes;
extern const Operacion FCETablas;
extern const Operacion A5Constancia;
extern const Operacion COT;
extern const Operacion ARBA;
// Paraguay
extern const Operacion SifenEnviarDE;
extern const Operacion SifenEnviarLote;
extern const Operacion SifenConsultarLote;
extern const Operacion SifenConsultarDE;
extern const Operacion SifenConsultarRUC;
extern const Operacion SifenEvento;
extern const Operacion SifenEventoDE;
extern const Operacion SETPagina;
// Uruguay
extern const Operacion UCFEEnviar;
extern const Operacion UCFEProximo;
extern const Operacion UCFEEco;
extern const Operacion GFEEnviar;
extern const Operacion GFEConsultar;
extern const Operacion GFECAE;
} // namespace Op

QList<const Operacion*> Operaciones();

// Every request to an authority or a provider goes out through a send that
// takes its operation; the send calls Enviando first, so that what is sent
// is always described. Tests watch it through ObservadorEnvios.
void Enviando(const Operacion& op);
extern std::function<void(const Operacion&)> ObservadorEnvios;

} // namespace Identidad
