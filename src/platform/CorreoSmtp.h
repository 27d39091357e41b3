#pragma once
// SMTP client on libcurl: one message with main, copy and blind-copy
// recipients, a text body and file attachments (MIME). TLS is used whenever
// the server offers it (STARTTLS), required when asked or when a user and
// password are given, or from the first byte on the SSL port; the server's
// certificate is always checked.
#include <QString>
#include <QStringList>

namespace CorreoSmtp {

struct Mensaje {
    QString Servidor;
    int Puerto = 25;
    bool SSL = false;          // TLS from the first byte (smtps)
    bool ExigeTLS = false;     // STARTTLS required, else the send fails (always with a user)
    QString Usuario;
    QString Clave;
    QString NombreRemitente;
    QString Remitente;         // From and Reply-To address
    QStringList Para, CC, CCO;
    QString Asunto;
    QString Cuerpo;
    QString Prioridad;         // "2" high, "4" low, anything else normal
    QStringList Adjuntos;      // file paths
};

struct Resultado {
    int Numero = 0;            // 0 = handed over to the server
    QString Descripcion;
    QString Paso;              // the step that failed
};

Resultado Enviar(const Mensaje& m);

// Certificate authorities to trust (a PEM file); empty = the system's.
extern QString ArchivoCA;
// Seconds to wait for the server.
extern long TiempoEsperaSegundos;

// Splits a recipient list the system's way: entries separated by ";" or
// line breaks, blanks skipped; an entry ending in "@" gets the domain; "CC:"
// and "CCO:" (any case) mark copies and blind copies.
void SeparaDestinatarios(const QString& lista, const QString& dominio, QStringList& para, QStringList& cc,
                         QStringList& cco);

} // namespace CorreoSmtp
