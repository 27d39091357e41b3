#pragma once
// The taxpayer-register lookup: one tax ID asked to the register (or taken
// from a still valid earlier answer kept in AFIPWSCI), the answer laid out in
// keyed lines, and the certificate check of a customer or supplier.
#include <QString>
#include <QVector>

class ClsCtacliWSFE;
class ClsClientes;
class ClsProveedo;
struct _xmlNode;

namespace AFIPWS {

// The register's namespace; the SOAPAction is it followed by "getPersona_v2".
QString EspacioPadronA5();
// The request of the record's CUIT (11 digits), as posted.
QString DocumentoGetPersona(const ClsCtacliWSFE& registro);

bool ConsultarConstanciaInscripcion(ClsCtacliWSFE& registro, bool usarCache);

// Walks a list of sibling nodes (the first is given) in document order: an
// element with children raises visitas; a leaf with text adds the line of its
// name (as written, prefix included, upper-cased) with its whole value (every
// text and character data piece); any other element is walked, but for
// another person's record (general data or error) nested in a block of
// ours, which is not read.
void RecorreNodoPadron(_xmlNode* nodos, int& visitas, QVector<QString>& lineas, int& cuenta, QVector<QString>& claves,
                       QString& estadoClave, double& fechaRespuesta, QString& error);

} // namespace AFIPWS

namespace RutinasZebrio {

// True when the operation may go on (tipo "C" customer, "P" supplier).
bool ControlaConstanciaInscripcion(const QString& tipo, ClsClientes& parte, const QString& nombre, const QString& cuit,
                                   double fechaOperacion, const QString& bloquea, const QString& notificacion, bool forzar);
bool ControlaConstanciaInscripcion(const QString& tipo, ClsProveedo& parte, const QString& nombre, const QString& cuit,
                                   double fechaOperacion, const QString& bloquea, const QString& notificacion, bool forzar);

} // namespace RutinasZebrio
