#pragma once
// Synchronous HTTPS POST for the web-service clients, on libcurl.
// Certificate checks stay on (the CA file is a setting), redirects are not
// followed, and the time-outs are settings so that tests can shorten them.
// Transport failures are handed back with the numbers the callers' error
// boxes know (the old network error codes).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace TransporteHttp {

struct Ajustes {
    QString archivoCA;                 // PEM bundle to trust; empty: the system's
    long msConexion = 30000;           // connect time-out
    long msTotal = 180000;             // whole exchange
};
extern Ajustes AjustesActuales;

// Network error numbers as the callers show them.
inline constexpr qint32 ErrorTiempoAgotado = -2147012894;   // 12002
inline constexpr qint32 ErrorNombreNoResuelto = -2147012889; // 12007
inline constexpr qint32 ErrorConexionAbortada = -2147012866; // 12030
inline constexpr qint32 ErrorCertificado = -2147012721;     // 12175 security failure
inline constexpr qint32 ErrorRecursoNoEncontrado = -2146697211;
inline constexpr qint32 ErrorDescarga = -2146697208;

struct Respuesta {
    bool enviado = false;              // an HTTP answer arrived (any status)
    long estado = 0;                   // HTTP status
    QByteArray cuerpo;
    qint32 numeroError = 0;            // when not enviado
    QString descripcionError;
};

// Posts cuerpo to url with exactly the given headers.
Respuesta Post(const QString& url, const QList<QPair<QByteArray, QByteArray>>& cabeceras,
               const QByteArray& cuerpo, const Ajustes& ajustes = AjustesActuales);

} // namespace TransporteHttp
