#pragma once
// Decoys: copies of an answer's deciding leaves, with other values, placed
// where no reader of ours may look: in the SOAP Header, in a sibling after
// the response, beside our node inside the response, and in another entry.
// An answer with decoys must read as the answer without them.
//
//   Senuelos::Pedido p;
//   p.respuesta = aprobada;                       // an answer the caller takes
//   p.hojas = {"Resultado", "CAE", "CAEFchVto"};  // local names of its deciding leaves
//   p.agregados = {"<Errors><Err><Code>1107</Code><Msg>x</Msg></Err></Errors>"};  // leaves it lacks
//   p.nodo = "FECAESolicitarResult";              // our node: decoys go beside it
//   p.entrada = "FECAEDetResponse";               // optional: a copy of the entry, before
//   p.clave = "CbteDesde";                        //   ours, naming another object
//   for (const Senuelos::Variante& v : Senuelos::Variantes(p))
//       EXPECT_EQ(Leer(v.texto), Leer(p.respuesta)) << v.nombre.toStdString();
//   // Senuelos::Todos(p): one answer carrying every decoy at once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Senuelos {

enum class Lugar {
    Cabecera,  // a SOAP Header before the Body, under the response's own name
    Hermano,   // an element after the response, inside the Body
    Fuera,     // inside the response (or the root), right after our node
    Entrada,   // a copy of the first entry, before it, naming another object (with
               // the lists added nested in it)
};

struct Pedido {
    QString respuesta;      // a well-formed answer that passes
    QStringList hojas;      // local names of deciding leaves it holds (the first of each is copied)
    QStringList agregados;  // markup of leaves it lacks (an error, a code), placed as written
                            // (in another entry too: nested there it is that entry's)
    QString nodo;           // local name of our node (its first element)
    QString entrada;        // local name of an entry, and of the leaf in it that names
    QString clave;          //   the object: empty, no entry decoy
    // another value for a leaf (local name, value); by default another
    // number of the same length, another result letter, NO for SI, or the
    // text marked
    std::function<QString(const QString& hoja, const QString& valor)> otro;
};

struct Variante {
    Lugar lugar;
    QString hoja;    // the leaf copied, or the markup added
    QString nombre;  // for a failing test's message
    QString texto;   // the answer with this decoy
};

// Another value of a leaf, as Pedido::otro does by default.
QString Otro(const QString& valor);
// Pedido::otro of a wsfecred answer: the copied entry's voucher number
// (nroCmp) becomes 999, which names none of ours; the rest as Otro.
QString OtroNroCmp(const QString& hoja, const QString& valor);

// A request from its parts (local names as the answer writes them).
Pedido Armar(const QString& respuesta, const QStringList& hojas, const QStringList& agregados, const char* nodo,
             const char* entrada = "", const char* clave = "");

// One variant per leaf (and per markup added) and place; a place the
// answer has not (no envelope, no entry) gives none. A leaf the answer
// lacks fails the calling test.
QList<Variante> Variantes(const Pedido& p);
// The answer with every decoy at once.
QString Todos(const Pedido& p);

} // namespace Senuelos
