#include "platform/TransporteHttp.h"

#include <curl/curl.h>
#include <mutex>

namespace TransporteHttp {

Ajustes AjustesActuales;

namespace {

size_t Recibir(char* datos, size_t tam, size_t n, void* destino)
{
    static_cast<QByteArray*>(destino)->append(datos, qsizetype(tam * n));
    return tam * n;
}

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

} // namespace

Respuesta Post(const QString& url, const QList<QPair<QByteArray, QByteArray>>& cabeceras, const QByteArray& cuerpo,
               const Ajustes& ajustes)
{
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Respuesta r;
    CURL* h = curl_easy_init();
    if (!h) {
        r.numeroError = ErrorDescarga;
        r.descripcionError = QStringLiteral("No se pudo crear la conexión HTTP");
        return r;
    }
    char error[CURL_ERROR_SIZE] = {0};
    const QByteArray u = url.toUtf8();
    const QByteArray ca = ajustes.archivoCA.toLocal8Bit();
    curl_slist* lista = nullptr;
    // no "Expect: 100-continue" and no "Accept": only the headers asked for
    lista = curl_slist_append(lista, "Expect:");
    lista = curl_slist_append(lista, "Accept:");
    for (const auto& [n, v] : cabeceras) lista = curl_slist_append(lista, (n + ": " + v).constData());
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, cuerpo.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(cuerpo.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, lista);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https,http");
    if (!ca.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ajustes.msConexion);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ajustes.msTotal);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Recibir);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &r.cuerpo);
    const CURLcode c = curl_easy_perform(h);
    if (c == CURLE_OK) {
        r.enviado = true;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.estado);
    } else {
        r.numeroError = NumeroDe(c);
        r.descripcionError = QString::fromUtf8(error[0] ? error : curl_easy_strerror(c));
        r.cuerpo.clear();
    }
    curl_slist_free_all(lista);
    curl_easy_cleanup(h);
    return r;
}

} // namespace TransporteHttp
