#pragma once
// The Buenos Aires Province agency's transport-document upload: the request
// file goes as a multipart form with the service's user and password (or a
// city-agency login ticket), and the answer gives the permit number and its
// integrity code.
#include <QByteArray>
#include <QString>

#include "einvoice/Identidad.h"
#include "platform/TransporteHttp.h"

namespace ARBAWS {

// Endpoints and waits (settings). The machine-hive values Varios /
// "COT Servidor Produccion", "COT Servidor Pruebas" replace the hosts, and
// "COT Pruebas HTTP" = "S" allows a testing host over plain HTTP (never the
// production one): the credentials then travel in clear, so a warning is
// shown before each upload.
struct Ajustes {
    QString servidorProduccion = QStringLiteral("https://cot.arba.gov.ar");
    QString servidorPruebas = QStringLiteral("https://cot.test.arba.gov.ar");
    bool pruebasHttp = false;
    long msEspera = 120000;   // the whole upload, answer included
    QString archivoCA;        // empty: the system's authorities
};
extern Ajustes AjustesActuales;

inline constexpr const char* Frontera = "AaB03x";
inline constexpr const char* RutaUsuario = "/TransporteBienes/SeguridadCliente/presentarRemitos.do";
inline constexpr const char* RutaAgip = "/TransporteBienes/SeguridadCliente/presentarRemitosAgip.do";

// The whole file as text (Windows-1252); on failure the box "Abrir Archivo"
// and an empty text.
QString LeerArchivo(const QString& ruta);
// The agency's error text, a parse-error description, or empty.
QString LeerErrorARBA(const QString& respuesta);
QString LeerErrorARBA(const DocumentoXml::Documento& cargado);
// Permit number and integrity code when the remito was processed ("SI");
// otherwise the agency's error box and both empty.
// cuitEnviado: the company the lot's file names (its "01|" line); an answer
// about another company's lot gives no number (error 91 in its box).
// The permit of the one note sent (remito: its unique number as the file
// wrote it), read from its own entry of the answer once the company and
// that entry passed the check.
void LeerRespuestaCOT(const QString& respuesta, QString& numero, QString& codigo, const QString& cuitEnviado,
                      const QString& remito);
// The same, from the answer as the send loaded it (an answer that did not
// load: the parser's description in the box).
void LeerRespuestaCOT(const DocumentoXml::Documento& cargado, QString& numero, QString& codigo, const QString& cuitEnviado,
                      const QString& remito);
// The unique number of the file's note (its "02" line), empty when none.
QString RemitoDelArchivo(const QString& texto);

// The form: the two credential fields (names campo1 and campo2) and the
// file, every line ended by CR LF, as Windows-1252 bytes.
QByteArray FormularioCOT(const QString& campo1, const QString& valor1, const QString& campo2, const QString& valor2,
                         const QString& nombreArchivo, const QString& texto);
// The form with the credential values written "****", for dumps and traces.
QByteArray FormularioSinCredenciales(const QByteArray& formulario);
// The one place that posts the form (the transport takes it as a raw body
// with its boundary header). permitirHttp: a plain http:// url is sent too
// (a testing host the user has been warned about).
TransporteHttp::Respuesta EnviarFormulario(const Identidad::Operacion& op, const QString& url, const QByteArray& formulario, bool permitirHttp = false);

// Uploads folder + file; true when the agency returned a permit number.
// credencialUsuario/credencialClave: server credentials, unused here.
bool SolicitarCOT(const QString& carpeta, const QString& archivo, const QString& modo, const QString& agip,
                  const QString& usuario, const QString& clave, QString& numero, QString& codigo,
                  const QString& credencialUsuario = QString(), const QString& credencialClave = QString());

} // namespace ARBAWS
