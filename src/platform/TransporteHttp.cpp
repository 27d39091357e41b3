/*
 * Runs one blocking HTTP exchange per call through libcurl and turns its outcome into a Respuesta.
 * Get, Post and PostFormulario differ only in a small callback that sets the method and body;
 * Ejecutar checks the address, sets the common options, performs the transfer and fills in either
 * the answer or an error number with a Spanish description. Body and header bytes arrive through
 * two libcurl callbacks that write into the same Respuesta and can stop the transfer by size. The
 * SOAP calls sit on top of Post, and PostSoapServicio then judges a non-2xx answer by its body.
 */
#include "platform/TransporteHttp.h"

#include "platform/DocumentoXml.h"

#include <QFileInfo>
#include <curl/curl.h>
#include <functional>
#include <mutex>

namespace TransporteHttp {

// Default argument of the request functions, read anew at each call, so a change made here reaches
// later calls that pass no settings of their own.
Ajustes AjustesActuales;

namespace {

// Header lines kept at most: a server cannot make us hold more than this.
constexpr qsizetype kMaximoCabeceras = 256 * 1024;

// State shared by the two libcurl callbacks of one transfer. The Respuesta it points at lives in
// Ejecutar's frame and must stay there until the transfer ends.
struct Recepcion {
    Respuesta* r;
    // Body limit in bytes; zero or less means no limit.
    qint64 maximo;
    // Set by a callback just before it stops the transfer. libcurl reports such a stop only as a
    // general write error, so Ejecutar needs this flag to choose the message.
    bool excedido = false;
    // Counts over the whole transfer: it is not reset when a new status line clears the headers,
    // so a long run of interim answers is bounded too.
    qsizetype bytesCabeceras = 0;
};

// libcurl hands the body over in pieces. Returning fewer bytes than received makes it abort the
// transfer.
size_t Recibir(char* datos, size_t tam, size_t n, void* destino)
{
    auto* rc = static_cast<Recepcion*>(destino);
    const qint64 llega = qint64(tam * n);
    // Tested before appending, so the body cannot pass the limit: with a limit of 100 and 90 bytes
    // held, a piece of 10 is kept and one of 11 ends the transfer. This also covers answers that
    // announce no length.
    if (rc->maximo > 0 && rc->r->cuerpo.size() + llega > rc->maximo) {
        // stop here: the answer is given up, not kept in part
        rc->excedido = true;
        return 0;
    }
    rc->r->cuerpo.append(datos, qsizetype(llega));
    return tam * n;
}

size_t RecibirCabecera(char* datos, size_t tam, size_t n, void* destino)
{
    auto* rc = static_cast<Recepcion*>(destino);
    const qsizetype largo = qsizetype(tam * n);
    // The raw length counts, line end included, before the line is trimmed.
    rc->bytesCabeceras += largo;
    if (rc->bytesCabeceras > kMaximoCabeceras) {
        rc->excedido = true;
        return 0;
    }
    const QByteArray linea = QByteArray(datos, largo).trimmed();
    // a new status line (after an interim answer) starts a new header set
    if (linea.startsWith("HTTP/")) {
        rc->r->cabeceras.clear();
        // "HTTP/1.1 503 Service Unavailable": the phrase after the code
        const QList<QByteArray> partes = linea.split(' ');
        // The pieces from the third on are joined again: "HTTP/1.1", "503", "Service",
        // "Unavailable" give "Service Unavailable". A status line without a phrase gives an empty
        // text.
        rc->r->textoEstado = QString::fromLatin1(partes.mid(2).join(' ')).left(200);
        return tam * n;
    }
    const qsizetype dos = linea.indexOf(':');
    if (dos > 0) rc->r->cabeceras.append({linea.left(dos).trimmed(), linea.mid(dos + 1).trimmed()});
    return tam * n;
}

// Groups libcurl's codes into the few numbers the callers know; a code not listed becomes
// ErrorDescarga. The finer detail survives in the description, which Ejecutar takes from libcurl.
qint32 NumeroDe(CURLcode c)
{
    switch (c) {
    case CURLE_OPERATION_TIMEDOUT:
        return ErrorTiempoAgotado;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ErrorNombreNoResuelto;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    // An empty answer, or a body shorter than announced, counts as a connection cut off.
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return ErrorConexionAbortada;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return ErrorCertificado;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ErrorRecursoNoEncontrado;
    default:
        return ErrorDescarga;
    }
}

// Scheme and host of an address, without path and query (which may carry
// keys): what a message may show.
QString Origen(const QString& url)
{
    const qsizetype esquema = url.indexOf(QStringLiteral("://"));
    // Without "://" there is no host to pick out, so the text before the "?" is shown, at most 200
    // characters of it.
    if (esquema < 0) return url.section(QLatin1Char('?'), 0, 0).left(200);
    const qsizetype fin = url.indexOf(QLatin1Char('/'), esquema + 3);
    QString o = (fin < 0 ? url : url.left(fin)).section(QLatin1Char('?'), 0, 0);
    // user and password written into the address stay out of it too
    const qsizetype arroba = o.lastIndexOf(QLatin1Char('@'));
    if (arroba > esquema) o.remove(esquema + 3, arroba - esquema - 2);
    return o;
}

Respuesta Falla(qint32 numero, const QString& descripcion)
{
    Respuesta r;
    r.numeroError = numero;
    r.descripcionError = descripcion;
    return r;
}

// The address is refused before any connection unless it is https (or http
// when the call allows it).
bool DireccionAdmitida(const QString& url, const Opciones& o, Respuesta& r)
{
    const QString esquema = url.section(QStringLiteral("://"), 0, 0).trimmed().toLower();
    const bool tieneEsquema = url.contains(QStringLiteral("://"));
    if (tieneEsquema && esquema == QLatin1String("https")) return true;
    if (tieneEsquema && esquema == QLatin1String("http")) {
        if (o.permitirHttp) return true;
        r = Falla(ErrorEsquemaNoReconocido,
                  QStringLiteral("La dirección del servicio web no usa una conexión segura (https): ") + Origen(url) +
                      QStringLiteral(". La comunicación no se realizó."));
        return false;
    }
    r = Falla(ErrorRecursoNoEncontrado,
              QStringLiteral("La dirección del servicio web no es válida: \"") + Origen(url) +
                  QStringLiteral("\". Revise la configuración de los servicios web."));
    return false;
}

// Works on the stored headers, so it runs after the transfer. From "text/xml; charset="utf-8"" the
// first piece has no "=" and is skipped, and the second gives utf-8 without its quotes. The first
// charset parameter wins.
void LeerTipo(Respuesta& r)
{
    const QByteArray tipo = r.Cabecera("Content-Type");
    r.ContentType = QString::fromLatin1(tipo);
    r.Charset.clear();
    for (const QByteArray& parametro : tipo.split(';')) {
        const qsizetype igual = parametro.indexOf('=');
        if (igual < 0 || parametro.left(igual).trimmed().toLower() != "charset") continue;
        QByteArray valor = parametro.mid(igual + 1).trimmed();
        if (valor.size() >= 2 && valor.startsWith('"') && valor.endsWith('"')) valor = valor.mid(1, valor.size() - 2);
        r.Charset = QString::fromLatin1(valor.trimmed());
        break;
    }
}

// Overwrites the bytes before the memory is released. fill works in place only while no other
// QByteArray shares the buffer, so do not copy the secret before calling this.
void Borrar(QByteArray& secreto)
{
    secreto.fill('\0');
    secreto.clear();
}

// The path shared by all requests. preparar runs after the common options and just before the
// transfer; what it hands to libcurl by pointer must live until this returns. It is not called
// when the address, the certificate file or the creation of the handle fails.
Respuesta Ejecutar(const QString& url, const Cabeceras& cabeceras, const Ajustes& ajustes, const Opciones& opciones,
                   const std::function<void(CURL*)>& preparar)
{
    static std::once_flag iniciado;
    // libcurl's global start-up must come before the first handle, and call_once keeps two threads
    // making their first request from running it twice.
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Respuesta r;
    if (!DireccionAdmitida(url, opciones, r)) return r;
    const QString p12 = opciones.certificadoP12.trimmed();
    if (!p12.isEmpty() && !QFileInfo(p12).isFile())
        return Falla(ErrorCertificado, QStringLiteral("No se encuentra el certificado digital: ") + p12);
    CURL* h = curl_easy_init();
    if (!h) return Falla(ErrorDescarga, QStringLiteral("No se pudo crear la conexión HTTP"));
    // libcurl writes its detailed message here during the transfer. It starts empty so that the
    // failure branch can tell whether there is one.
    char error[CURL_ERROR_SIZE] = {0};
    const QByteArray u = url.toUtf8();
    const QByteArray ca = ajustes.archivoCA.toLocal8Bit();
    const QByteArray certificado = p12.toLocal8Bit();
    QByteArray clave = opciones.claveP12.toUtf8();
    Recepcion recepcion{&r, ajustes.maximoRespuesta};
    curl_slist* lista = nullptr;
    // no "Expect: 100-continue" and no "Accept": only the headers asked for
    lista = curl_slist_append(lista, "Expect:");
    // A header name with a colon and no value tells libcurl to leave out the header it would add
    // by itself.
    lista = curl_slist_append(lista, "Accept:");
    for (const auto& [n, v] : cabeceras) lista = curl_slist_append(lista, (n + ": " + v).constData());
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, lista);
    // A 3xx therefore comes back as an ordinary answer with its Location header, which
    // ExigirEstadoSoap names in its message.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Holds libcurl itself to the schemes that DireccionAdmitida lets through.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, opciones.permitirHttp ? "https,http" : "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host; checking the chain alone would accept
    // a valid certificate of some other host.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!ca.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    if (!certificado.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_SSLCERT, certificado.constData());
        curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "P12");
        curl_easy_setopt(h, CURLOPT_KEYPASSWD, clave.constData());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ajustes.msConexion);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ajustes.msTotal);
    if (ajustes.sBajaVelocidad > 0) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, ajustes.sBajaVelocidad);
        // Time and limit work as a pair. The limit is kept at 1 or more, because 0 would switch
        // the check off.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, ajustes.bytesBajaVelocidad));
    }
    // Refuses early an answer that announces too large a length; Recibir covers the others.
    if (ajustes.maximoRespuesta > 0)
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(ajustes.maximoRespuesta));
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Recibir);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &recepcion);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &RecibirCabecera);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &recepcion);
    preparar(h);
    const CURLcode c = curl_easy_perform(h);
    if (c == CURLE_OK) {
        // CURLE_OK says that the exchange was completed, not that the status is good: a 404 or a
        // 500 arrives here as well.
        r.enviado = true;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.estado);
        LeerTipo(r);
    } else {
        // The two ways a limit shows itself: a callback stopped the transfer, or libcurl refused
        // it by length.
        const bool excedido = recepcion.excedido || c == CURLE_FILESIZE_EXCEEDED;
        // Drops the body and headers received so far, so that no half answer travels with the
        // error.
        r = Respuesta();
        if (excedido) {
            r.numeroError = ErrorDescarga;
            r.descripcionError = QStringLiteral("La respuesta del servidor supera el tamaño máximo admitido (") +
                                 QString::number(ajustes.maximoRespuesta) +
                                 QStringLiteral(" bytes): se interrumpió la recepción y se descartó.");
        } else {
            r.numeroError = NumeroDe(c);
            // The buffer is more specific but is not filled for every error; the general text of
            // the code stands in for it.
            r.descripcionError = QString::fromUtf8(error[0] ? error : curl_easy_strerror(c));
        }
    }
    // libcurl does not copy the header list, so it is freed only once the transfer is over.
    curl_slist_free_all(lista);
    curl_easy_cleanup(h);
    Borrar(clave);
    return r;
}

} // namespace

QByteArray Respuesta::Cabecera(const QByteArray& nombre) const
{
    for (const auto& [n, v] : cabeceras)
        if (n.compare(nombre, Qt::CaseInsensitive) == 0) return v;
    return {};
}

Respuesta Post(const QString& url, const Cabeceras& cabeceras, const QByteArray& cuerpo, const Ajustes& ajustes,
               const Opciones& opciones)
{
    return Ejecutar(url, cabeceras, ajustes, opciones, [&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl does not copy this body but reads it during the transfer, which ends before Post
        // returns. The explicit size lets it hold zero bytes.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, cuerpo.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(cuerpo.size()));
    });
}

Respuesta Get(const QString& url, const Cabeceras& cabeceras, const Ajustes& ajustes, const Opciones& opciones)
{
    return Ejecutar(url, cabeceras, ajustes, opciones, [](CURL* h) { curl_easy_setopt(h, CURLOPT_HTTPGET, 1L); });
}

void ExigirEstadoSoap(Respuesta& r, bool leePaginas)
{
    // The same test as in the other overload, made here first to spare parsing a body that needs
    // no judging.
    if (!r.enviado || (r.estado >= 200 && r.estado < 300)) return;
    DocumentoXml::Documento d;
    // The result is not looked at here: the other overload asks the document whether it was
    // loaded.
    d.Cargar(r.cuerpo, r.Charset);
    ExigirEstadoSoap(r, d, leePaginas);
}

void ExigirEstadoSoap(Respuesta& r, const DocumentoXml::Documento& d, bool leePaginas)
{
    if (!r.enviado || (r.estado >= 200 && r.estado < 300)) return;
    // a fault is the service's own answer; a well-formed HTML error page
    // passes only to a caller that reports it by its heading, and only when
    // it has one: else the caller finds no fault and takes it for an answer
    QString pagina;
    if (d.Cargado()) {
        // a Fault under any envelope's namespace, or anywhere in the Body as
        // one provider writes it: every caller reads it as the fault it is
        if (d.Fault(true).hay) return;
        if (d.Local(QStringLiteral("/html")).Existe()) {
            // Kept even when the page is not let through, since the heading then closes the error
            // description.
            pagina = d.EncabezadoHtml();
            if (leePaginas && !pagina.isEmpty()) return;
        }
    } else {
        // not XML: every caller reports it, by its heading or the parser's error
        const QString inicio = DocumentoXml::Decodificar(r.cuerpo.left(512), r.Charset).trimmed().left(14).toLower();
        // The 14 characters compared are just the length of "<!doctype html", the longer opening.
        // Such a page returns with enviado still true; other text that is not XML goes on to
        // become a failure.
        if (inicio.startsWith(QLatin1String("<html")) || inicio.startsWith(QLatin1String("<!doctype html"))) return;
    }
    QString descripcion = QStringLiteral("El servidor respondió con el estado HTTP ") + QString::number(r.estado);
    if (!r.textoEstado.trimmed().isEmpty()) descripcion += QStringLiteral(" (") + r.textoEstado.trimmed() + QLatin1Char(')');
    if (r.estado >= 300 && r.estado < 400) {
        const QString destino = QString::fromLatin1(r.Cabecera("Location")).trimmed();
        // Origen keeps keys in the target out of the message: a relative "/login?k=1" is shown as
        // "/login".
        if (!destino.isEmpty()) descripcion += QStringLiteral(" hacia ") + Origen(destino);
    }
    descripcion += QStringLiteral(" y sin una respuesta del servicio (SOAP Fault): la comunicación falló.");
    if (!pagina.isEmpty()) descripcion += QStringLiteral(" Página de error: ") + pagina.left(200);
    // the body stays for the dumps; the exchange failed
    r.enviado = false;
    r.numeroError = ErrorEstadoHttp;
    r.descripcionError = descripcion;
}

Respuesta PostSoapServicio(const QString& url, VersionSoap version, const QByteArray& accion, const QByteArray& sobre,
                           const QByteArray& charset, const Ajustes& ajustes, const Opciones& opciones, bool leePaginas)
{
    Respuesta r = PostSoap(url, version, accion, sobre, charset, ajustes, opciones);
    ExigirEstadoSoap(r, leePaginas);
    return r;
}

QByteArray TipoSoap(VersionSoap version, const QByteArray& accion, const QByteArray& charset)
{
    if (version == VersionSoap::Soap11) return "text/xml; charset=" + charset;
    QByteArray t = "application/soap+xml; charset=" + charset;
    if (!accion.isEmpty()) t += "; action=\"" + accion + '"';
    return t;
}

Respuesta PostSoap(const QString& url, VersionSoap version, const QByteArray& accion, const QByteArray& sobre,
                   const QByteArray& charset, const Ajustes& ajustes, const Opciones& opciones)
{
    Cabeceras c{{"Content-Type", TipoSoap(version, accion, charset)}};
    if (version == VersionSoap::Soap11) c.append({"SOAPAction", accion});
    return Post(url, c, sobre, ajustes, opciones);
}

Respuesta PostFormulario(const QString& url, const QList<ParteFormulario>& partes, const Cabeceras& cabeceras,
                         const Ajustes& ajustes, const Opciones& opciones)
{
    // Declared outside the callback because libcurl reads the form during the transfer, so it is
    // freed only after Ejecutar has finished with the handle. It stays null when Ejecutar returns
    // early, which curl_mime_free accepts.
    curl_mime* formulario = nullptr;
    Respuesta r = Ejecutar(url, cabeceras, ajustes, opciones, [&](CURL* h) {
        formulario = curl_mime_init(h);
        for (const ParteFormulario& p : partes) {
            curl_mimepart* parte = curl_mime_addpart(formulario);
            curl_mime_name(parte, p.nombre.constData());
            // The size is passed so that file contents with zero bytes go whole.
            curl_mime_data(parte, p.contenido.constData(), size_t(p.contenido.size()));
            if (!p.archivo.isEmpty()) curl_mime_filename(parte, p.archivo.constData());
            if (!p.tipo.isEmpty()) curl_mime_type(parte, p.tipo.constData());
        }
        curl_easy_setopt(h, CURLOPT_MIMEPOST, formulario);
    });
    curl_mime_free(formulario);
    return r;
}

QByteArray TipoFormulario(const QByteArray& limite) { return "multipart/form-data; boundary=" + limite; }

// Names and contents are written as given, with no escaping, so limite must be a text that does
// not occur in the contents.
QByteArray CuerpoFormulario(const QByteArray& limite, const QList<ParteFormulario>& partes)
{
    QByteArray c;
    for (const ParteFormulario& p : partes) {
        c += "--" + limite + "\r\n";
        c += "Content-Disposition: form-data; name=\"" + p.nombre + '"';
        if (!p.archivo.isEmpty()) c += "; filename=\"" + p.archivo + '"';
        c += "\r\n";
        if (!p.tipo.isEmpty()) c += "Content-Type: " + p.tipo + "\r\n";
        c += "\r\n" + p.contenido + "\r\n";
    }
    c += "--" + limite + "--\r\n";
    return c;
}

} // namespace TransporteHttp
