/*
 * Sends one mail through libcurl, blocking the calling thread until the transfer ends or times
 * out. Enviar first checks server, addresses and attachments, so a bad message fails before any
 * connection is made; then it sets up the session, writes the headers, adds body and files as MIME
 * parts and turns libcurl's result into a Resultado. SeparaDestinatarios is a separate step that
 * prepares the recipient lists. The two global settings are read anew at each send.
 */
#include "platform/CorreoSmtp.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>
#include <curl/curl.h>
#include <memory>

namespace CorreoSmtp {

QString ArchivoCA;
long TiempoEsperaSegundos = 60;

void SeparaDestinatarios(const QString& lista, const QString& dominio, QStringList& para, QStringList& cc,
                         QStringList& cco)
{
    // The three lists are added to, not emptied first. With the domain D, the list "a@; cc: b@"
    // puts "a@D" in para and "b@D" in cc; a prefix with nothing after it adds no entry.
    QString l = lista;
    l.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    l.replace(QLatin1Char('\r'), QLatin1Char(';'));
    l.replace(QLatin1Char('\n'), QLatin1Char(';'));
    for (QString e : l.split(QLatin1Char(';'))) {
        e = e.trimmed();
        if (e.isEmpty()) continue;
        // Completion comes before the prefix test: "CC:juan@" copies juan at the domain.
        if (e.endsWith(QLatin1Char('@'))) e += dominio.trimmed();
        if (e.startsWith(QLatin1String("CCO:"), Qt::CaseInsensitive)) {
            e = e.mid(4).trimmed();
            if (!e.isEmpty()) cco << e;
        } else if (e.startsWith(QLatin1String("CC:"), Qt::CaseInsensitive)) {
            e = e.mid(3).trimmed();
            if (!e.isEmpty()) cc << e;
        } else {
            para << e;
        }
    }
}

namespace {

// Header values never carry line breaks: outside text cannot add headers.
QString UnaLinea(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r.trimmed();
}

// Not a full syntax check: it makes sure the address can stand between "<" and ">" in a header or
// an SMTP command. Codes below 33 rule out blanks and line breaks, and a comma would split a
// recipient list.
bool DireccionValida(const QString& d)
{
    if (d.isEmpty() || d.size() > 320) return false;
    for (QChar c : d)
        if (c.unicode() < 33 || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',')
            || c == QLatin1Char('"'))
            return false;
    return d.count(QLatin1Char('@')) == 1 && !d.startsWith(QLatin1Char('@')) && !d.endsWith(QLatin1Char('@'));
}

// RFC 2047 encoded word when the text is not plain ASCII.
QByteArray Codifica(const QString& s)
{
    const QString t = UnaLinea(s);
    bool ascii = true;
    for (QChar c : t)
        if (c.unicode() > 126) ascii = false;
    // Every character is below 127 here, so the Latin-1 conversion loses nothing. Otherwise "Año"
    // becomes "=?UTF-8?B?QcOxbw==?=".
    if (ascii) return t.toLatin1();
    return "=?UTF-8?B?" + t.toUtf8().toBase64() + "?=";
}

QByteArray Buzon(const QString& nombre, const QString& direccion)
{
    const QString n = UnaLinea(nombre);
    if (n.isEmpty()) return "<" + direccion.toUtf8() + ">";
    bool ascii = true;
    for (QChar c : n)
        if (c.unicode() > 126 || c == QLatin1Char('"') || c == QLatin1Char('\\')) ascii = false;
    const QByteArray nn = ascii ? "\"" + n.toLatin1() + "\"" : Codifica(n);
    return nn + " <" + direccion.toUtf8() + ">";
}

// Owns all that libcurl allocates for one send, so each early return in Enviar releases it.
// libcurl keeps only pointers to the two lists, which therefore have to live until the transfer is
// over.
struct Curl {
    CURL* h = curl_easy_init();
    curl_slist* destinos = nullptr;
    curl_slist* cabeceras = nullptr;
    curl_mime* mime = nullptr;
    ~Curl()
    {
        if (mime) curl_mime_free(mime);
        curl_slist_free_all(destinos);
        curl_slist_free_all(cabeceras);
        if (h) curl_easy_cleanup(h);
    }
};

Resultado Falla(int numero, const QString& descripcion, const QString& paso)
{
    // In a Resultado 0 means success, so a failure that arrives with 0 is reported as -1.
    return {numero == 0 ? -1 : numero, descripcion, paso};
}

} // namespace

Resultado Enviar(const Mensaje& m)
{
    // A static local is initialised once, even with several threads calling, and before the first
    // handle is created.
    static const bool iniciado = (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK);
    Q_UNUSED(iniciado);

    const QString servidor = m.Servidor.trimmed();
    // The name is pasted into the URL below, where a slash would begin a path.
    if (servidor.isEmpty() || servidor.contains(QLatin1Char('/')) || servidor.contains(QLatin1Char(' ')))
        return Falla(-1, QStringLiteral("Servidor SMTP no válido: ") + servidor, QStringLiteral("Servidor"));
    if (!DireccionValida(m.Remitente))
        return Falla(-1, QStringLiteral("Dirección del remitente no válida: ") + UnaLinea(m.Remitente),
                     QStringLiteral("Remitente"));
    QStringList todos;
    // One bad address in any of the three lists stops the whole send, so no recipient gets a
    // message that others miss for that reason.
    for (const QStringList* l : {&m.Para, &m.CC, &m.CCO})
        for (const QString& d : *l) {
            if (!DireccionValida(d))
                return Falla(-1, QStringLiteral("Dirección de destino no válida: ") + UnaLinea(d),
                             QStringLiteral("Destinatarios"));
            todos << d;
        }
    if (todos.isEmpty()) return Falla(-1, QStringLiteral("No hay destinatarios."), QStringLiteral("Destinatarios"));
    for (const QString& a : m.Adjuntos)
        if (!QFileInfo(a).isFile())
            return Falla(-1, QStringLiteral("No se encuentra el archivo adjunto: ") + a, QStringLiteral("Adjuntos"));

    Curl c;
    if (!c.h) return Falla(-1, QStringLiteral("No se pudo iniciar el cliente SMTP."), QStringLiteral("Inicio"));
    char error[CURL_ERROR_SIZE] = {0};
    // A port of 0 or less takes the usual one, 465 with SSL and 25 without. Mensaje starts with
    // 25, which counts as given, so a caller that sets SSL must set the port as well.
    const QByteArray url = (m.SSL ? "smtps://" : "smtp://") + servidor.toUtf8() + ":"
                           + QByteArray::number(m.Puerto > 0 ? m.Puerto : (m.SSL ? 465 : 25));
    curl_easy_setopt(c.h, CURLOPT_URL, url.constData());
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, error);
    // Keeps libcurl from using signals for its timeouts, which is not safe with several threads.
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, TiempoEsperaSegundos);
    // The whole transfer gets five times the connection limit: with 60 seconds, 300.
    curl_easy_setopt(c.h, CURLOPT_TIMEOUT, TiempoEsperaSegundos * 5);
    // A user and password never go in clear: with credentials TLS is required.
    const bool conCredenciales = !m.Usuario.trimmed().isEmpty();
    const bool exigeTLS = m.ExigeTLS || conCredenciales;
    // CURLUSESSL_ALL makes the send fail when the server cannot switch to TLS; CURLUSESSL_TRY goes
    // on without it.
    curl_easy_setopt(c.h, CURLOPT_USE_SSL, static_cast<long>(exigeTLS ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = ArchivoCA.toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(c.h, CURLOPT_CAINFO, ca.constData());
    const QByteArray usuario = m.Usuario.trimmed().toUtf8(), clave = m.Clave.toUtf8();
    // With a blank user nothing is sent to log in, even if there is a password.
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c.h, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c.h, CURLOPT_PASSWORD, clave.constData());
    }
    const QByteArray de = "<" + m.Remitente.toUtf8() + ">";
    curl_easy_setopt(c.h, CURLOPT_MAIL_FROM, de.constData());
    // These are the envelope recipients, the ones the server delivers to. Blind copies must be
    // here, since no header names them. The list copies each string, so the temporaries may go.
    for (const QString& d : todos) c.destinos = curl_slist_append(c.destinos, ("<" + d.toUtf8() + ">").constData());
    curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.destinos);

    // Headers: the blind copies appear in none.
    const QByteArray desde = Buzon(m.NombreRemitente, m.Remitente);
    QList<QByteArray> cab;
    cab << "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() << "From: " + desde << "Reply-To: " + desde;
    auto lista = [](const QStringList& l) {
        QByteArrayList r;
        for (const QString& d : l) r << "<" + d.toUtf8() + ">";
        return r.join(", ");
    };
    if (!m.Para.isEmpty()) cab << "To: " + lista(m.Para);
    if (!m.CC.isEmpty()) cab << "Cc: " + lista(m.CC);
    cab << "Subject: " + Codifica(m.Asunto);
    // DireccionValida has made sure of exactly one "@", so this is the whole domain.
    const QString dominio = m.Remitente.section(QLatin1Char('@'), 1);
    cab << "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + dominio.toUtf8() + ">";
    if (m.Prioridad.trimmed() == QLatin1String("2")) cab << "X-Priority: 1" << "Importance: High";
    else if (m.Prioridad.trimmed() == QLatin1String("4")) cab << "X-Priority: 5" << "Importance: Low";
    for (const QByteArray& h : cab) c.cabeceras = curl_slist_append(c.cabeceras, h.constData());
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.cabeceras);

    c.mime = curl_mime_init(c.h);
    curl_mimepart* texto = curl_mime_addpart(c.mime);
    const QByteArray cuerpo = m.Cuerpo.toUtf8();
    // The size is passed so that a NUL in the body does not cut it short.
    curl_mime_data(texto, cuerpo.constData(), static_cast<size_t>(cuerpo.size()));
    curl_mime_type(texto, "text/plain; charset=UTF-8");
    curl_mime_encoder(texto, "quoted-printable");
    for (const QString& a : m.Adjuntos) {
        curl_mimepart* p = curl_mime_addpart(c.mime);
        const QByteArray ruta = a.toLocal8Bit();
        // The path is in the local encoding because the file is opened by it; the name shown to
        // the recipient is then set apart, in UTF-8 and without folders.
        if (curl_mime_filedata(p, ruta.constData()) != CURLE_OK)
            return Falla(-1, QStringLiteral("No se pudo leer el archivo adjunto: ") + a, QStringLiteral("Adjuntos"));
        const QByteArray nombre = QFileInfo(a).fileName().toUtf8();
        curl_mime_filename(p, nombre.constData());
        curl_mime_type(p, "application/octet-stream");
        curl_mime_encoder(p, "base64");
    }
    curl_easy_setopt(c.h, CURLOPT_MIMEPOST, c.mime);

    const CURLcode r = curl_easy_perform(c.h);
    // Only a send that began in clear and could not change to TLS ends here, where the password is
    // the reason for refusing; other failures get libcurl's own text.
    if (r == CURLE_USE_SSL_FAILED && conCredenciales && !m.SSL)
        return Falla(static_cast<int>(r),
                     QStringLiteral("El servidor SMTP no ofrece una conexión cifrada (TLS): con usuario y contraseña "
                                    "el correo sólo se envía cifrado, para que la contraseña no viaje legible."),
                     QStringLiteral("Envío"));
    if (r != CURLE_OK) {
        QString d = QString::fromUtf8(curl_easy_strerror(r));
        const QString detalle = QString::fromUtf8(error).trimmed();
        // The buffer often says more than the general text, so it is added in parentheses unless
        // it is empty or the same.
        if (!detalle.isEmpty() && detalle != d) d += QStringLiteral(" (") + detalle + QLatin1Char(')');
        return Falla(static_cast<int>(r), d, QStringLiteral("Envío"));
    }
    // A default Resultado has Numero 0: the server took the message, which does not yet mean it
    // was delivered.
    return {};
}

} // namespace CorreoSmtp
