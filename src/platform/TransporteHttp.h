#pragma once
// Synchronous HTTPS for the web-service clients, on libcurl.
// Certificate and host-name checks stay on (the CA file is a setting), TLS
// 1.2 at least, redirects are not followed, plain http:// only when the
// caller asks for it, and the answer is bounded in size. The time-outs and
// the bound are settings so that tests can shorten them. Transport failures
// are handed back with the numbers the callers' error boxes know (the old
// network error codes). Nothing here writes a dump or a trace: the callers
// hide the secrets of what they dump.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace DocumentoXml {
class Documento;
}

namespace TransporteHttp {

struct Ajustes {
    QString archivoCA;                 // PEM bundle to trust; empty: the system's
    long msConexion = 30000;           // connect time-out (name resolution included)
    long msTotal = 180000;             // whole exchange
    // An exchange slower than bytesBajaVelocidad per second for
    // sBajaVelocidad seconds is given up as timed out (0: no such check).
    long sBajaVelocidad = 60;
    long bytesBajaVelocidad = 1;
    qint64 maximoRespuesta = 8 * 1024 * 1024; // bytes of answer body kept at most
};
// Filled from the settings at start-up.
extern Ajustes AjustesActuales;

// Network error numbers as the callers show them.
inline constexpr qint32 ErrorTiempoAgotado = -2147012894;   // 12002
inline constexpr qint32 ErrorNombreNoResuelto = -2147012889; // 12007
inline constexpr qint32 ErrorEsquemaNoReconocido = -2147012890; // 12006: not https
inline constexpr qint32 ErrorConexionAbortada = -2147012866; // 12030
inline constexpr qint32 ErrorCertificado = -2147012721;     // 12175 security failure
inline constexpr qint32 ErrorRecursoNoEncontrado = -2146697211;
inline constexpr qint32 ErrorDescarga = -2146697208;
inline constexpr qint32 ErrorEstadoHttp = -2147012744;      // 12152: the server's answer is no valid answer

using Cabeceras = QList<QPair<QByteArray, QByteArray>>;

// What one call may add to the settings.
struct Opciones {
    // Client certificate: a PKCS#12 file and its password.
    QString certificadoP12;
    QString claveP12;
    // Plain http:// allowed (testing hosts that have no TLS; the caller has
    // warned the user).
    bool permitirHttp = false;
};

struct Respuesta {
    bool enviado = false;              // an HTTP answer arrived (any status)
    long estado = 0;                   // HTTP status
    QString textoEstado;               // the reason phrase of the status line, as received
    QByteArray cuerpo;
    Cabeceras cabeceras;               // the answer's headers, as received
    QString ContentType;               // the Content-Type header
    QString Charset;                   // its charset parameter, unquoted; empty when none
    qint32 numeroError = 0;            // when not enviado
    QString descripcionError;
    // The first header of that name (any letter case); empty when none.
    QByteArray Cabecera(const QByteArray& nombre) const;
};

// Posts cuerpo to url with exactly the given headers.
Respuesta Post(const QString& url, const Cabeceras& cabeceras, const QByteArray& cuerpo,
               const Ajustes& ajustes = AjustesActuales, const Opciones& opciones = {});
Respuesta Get(const QString& url, const Cabeceras& cabeceras = {}, const Ajustes& ajustes = AjustesActuales,
              const Opciones& opciones = {});

// The one SOAP post every service uses. SOAP 1.1 sends "text/xml; charset=" +
// charset and the SOAPAction header with the action as given; SOAP 1.2 sends
// "application/soap+xml; charset=" + charset + "; action=\"...\"" (no action
// parameter when the action is empty) and no SOAPAction header.
enum class VersionSoap { Soap11, Soap12 };
Respuesta PostSoap(const QString& url, VersionSoap version, const QByteArray& accion, const QByteArray& sobre,
                   const QByteArray& charset = "utf-8", const Ajustes& ajustes = AjustesActuales,
                   const Opciones& opciones = {});
// PostSoap for the services' clients: an answer whose status is not 2xx is
// a failure naming the status (numeroError ErrorEstadoHttp, the body kept)
// unless its body is a SOAP fault, which the caller reports as the service's
// own answer, an HTML page that is not XML, which the caller reports by its
// heading or the parser's error, or, for a caller that reads pages
// (leePaginas), a well-formed HTML page with a heading, reported by it.
Respuesta PostSoapServicio(const QString& url, VersionSoap version, const QByteArray& accion, const QByteArray& sobre,
                           const QByteArray& charset = "utf-8", const Ajustes& ajustes = AjustesActuales,
                           const Opciones& opciones = {}, bool leePaginas = true);
// What PostSoapServicio makes of an answer received.
void ExigirEstadoSoap(Respuesta& r, bool leePaginas = true);
// The same judged on the body the caller loaded already (cargado: the
// document of the body's text as received, or its parser's error), so that
// the answer is parsed once.
void ExigirEstadoSoap(Respuesta& r, const DocumentoXml::Documento& cargado, bool leePaginas = true);
// The Content-Type header PostSoap sends.
QByteArray TipoSoap(VersionSoap version, const QByteArray& accion, const QByteArray& charset = "utf-8");

// A part of a multipart form: a field, or a file when archivo is given.
struct ParteFormulario {
    QByteArray nombre;
    QByteArray contenido;
    QByteArray archivo;                // file name sent; empty: a plain field
    QByteArray tipo;                   // its Content-Type; empty: none
};
// A multipart form body built by libcurl (its own boundary).
Respuesta PostFormulario(const QString& url, const QList<ParteFormulario>& partes, const Cabeceras& cabeceras = {},
                         const Ajustes& ajustes = AjustesActuales, const Opciones& opciones = {});
// The body of a multipart form with a given boundary, byte for byte: each
// part opens with "--" + limite, its Content-Disposition line (with
// "; filename=" for a file), its Content-Type line when given, an empty line
// and the content; the body closes with "--" + limite + "--". Every line ends
// with CR LF, the last one included. Post it with the header of
// TipoFormulario(limite).
QByteArray CuerpoFormulario(const QByteArray& limite, const QList<ParteFormulario>& partes);
QByteArray TipoFormulario(const QByteArray& limite);

} // namespace TransporteHttp
