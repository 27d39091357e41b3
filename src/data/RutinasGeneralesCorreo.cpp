/*
 * Sends mail by one of three routes and prepares what error reports need: addresses, a question
 * text, and copies of settings files with passwords masked. EnviaMailMAPI passes on to
 * EnviaMailSMTP when the company settings ask for SMTP, and that one to EnviaMailNet when they ask
 * for TLS, so the settings pick the route. The senders share ParametrosEmpresa and report alike,
 * with a number (0 for success) and a text in resultado. The copies live in one temporary folder
 * held by a static pointer, so VaciaCopiasCorreo belongs after the mail client has read its
 * attachments.
 */
#include "data/RutinasGeneralesCorreo.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesIni.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/CorreoSmtp.h"
#include "data/Credenciales.h"
#include "platform/EnviarCorreoSMTP.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

namespace RutinasGenerales {

// Writable defaults. CargaMailErrores copies from them, so a changed value takes effect only when
// it is set before that call.
QString MailVentasSoporte = QStringLiteral("ventas@tarvesco.com.ar");
QString MailVentasSoporteParaguay = QStringLiteral("ventas@tarvesco.com.py");
QString MailPostventaSoporte = QStringLiteral("soporte@tarvesco.com.ar");
QString MailPostventaSoporteParaguay = QStringLiteral("soporte@tarvesco.com.py");
QString DominioSoporte = QStringLiteral("tarvesco.com");

namespace {

const QString CrLf = QStringLiteral("\r\n");
using Types::ParametrosEmpresa;

// Tries xdg-email first because it can carry attachments. Without that program a mail with
// attachments is refused rather than sent incomplete, and one without attachments goes out as a
// mailto address. The error text is set only when false is returned.
bool LanzadorPorDefecto(const CorreoCliente& c, QString& error)
{
    const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!xdg.isEmpty()) {
        QStringList a;
        // Addresses, texts and file names travel as separate arguments with no shell in between,
        // so spaces or quotes in them need no escaping.
        for (const QString& d : c.CC) a << QStringLiteral("--cc") << d;
        for (const QString& d : c.CCO) a << QStringLiteral("--bcc") << d;
        a << QStringLiteral("--subject") << c.Asunto << QStringLiteral("--body") << c.Cuerpo;
        for (const QString& f : c.Adjuntos) a << QStringLiteral("--attach") << f;
        a << QStringLiteral("--utf8");
        a << c.Para;
        // A detached start tells only whether the program was launched; what the user then does
        // with the composed mail is not known here.
        if (!QProcess::startDetached(xdg, a)) {
            error = QStringLiteral("No se pudo iniciar el cliente de correo (xdg-email).");
            return false;
        }
        return true;
    }
    if (!c.Adjuntos.isEmpty()) {
        error = QStringLiteral("No se encontró xdg-email para adjuntar archivos al cliente de correo.");
        return false;
    }
    QUrl u;
    u.setScheme(QStringLiteral("mailto"));
    u.setPath(c.Para.join(QLatin1Char(',')));
    QUrlQuery q;
    if (!c.CC.isEmpty()) q.addQueryItem(QStringLiteral("cc"), c.CC.join(QLatin1Char(',')));
    if (!c.CCO.isEmpty()) q.addQueryItem(QStringLiteral("bcc"), c.CCO.join(QLatin1Char(',')));
    // QUrlQuery expects values already percent-encoded. Without this step a "&" or "%" in the
    // subject or body would be read as part of the address syntax and cut or change the text.
    q.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(c.Asunto)));
    q.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(c.Cuerpo)));
    u.setQuery(q);
    if (!QDesktopServices::openUrl(u)) {
        error = QStringLiteral("No hay un programa de correo predeterminado.");
        return false;
    }
    return true;
}

QString FallaSmtp(const QString& descripcion, qint32 numero)
{
    return QStringLiteral("El envío del correo al servidor SMTP falló.") + CrLf + CrLf + descripcion + CrLf + CrLf
           + QStringLiteral("Error Nº: ") + QString::number(numero);
}

// The name shown as sender: the user's for a personal account, the company's
// for a generic one.
QString NombreRemitente(const QString& remitente)
{
    if (!ParametrosEmpresa.MailCuentaGenerica && (!remitente.isEmpty() || SeguridadActiva))
        return Vb::Trim(UsuarioActual.Nombre);
    return Vb::Trim(ParametrosEmpresa.NombreEmpresa);
}

} // namespace

// EnviaMailMAPI counts an empty function here as a failed launch and does not call it.
std::function<bool(const CorreoCliente&, QString&)> LanzadorClienteCorreo = LanzadorPorDefecto;

// Checks for recipients, a sender and a server, in that order and reporting the first one missing,
// then either hands over to the TLS route or fills in blank texts and sends through CorreoSmtp.
qint32 EnviaMailSMTP(const QString& remitenteDado, const QString& destinatariosDados, const QString& asuntoOriginal,
                     const QString& cuerpoOriginal, const QString& prioridad, QString& resultado, const QString& adjuntos)
{
    // Done before the routes split, so neither transport receives the caller's original texts.
    const QString asuntoDado = Credenciales::Ocultar(asuntoOriginal);
    const QString cuerpoDado = Credenciales::Ocultar(cuerpoOriginal);
    const QString remitente = remitenteDado.trimmed();
    const QString destinatarios = destinatariosDados.trimmed();
    // Nothing to send is a failure the caller can see, never a success.
    QString falta;
    if (destinatarios.isEmpty()) falta = QStringLiteral("No hay destinatarios para el correo.");
    else if (remitente.isEmpty() && ParametrosEmpresa.MailRemitente.trimmed().isEmpty())
        falta = QStringLiteral("No hay remitente para el correo.");
    else if (ParametrosEmpresa.MailServidorSMTP.trimmed().isEmpty())
        falta = QStringLiteral("No hay servidor SMTP configurado.");
    // The number -1 marks a failure found here, before any connection is tried; later failures
    // carry the number the transport gave.
    if (!falta.isEmpty()) {
        resultado = FallaSmtp(falta, -1);
        return -1;
    }
    // This test stands after the checks above so that both routes share them.
    if (ParametrosEmpresa.MailTLS)
        return EnviaMailNet(remitenteDado, destinatariosDados, asuntoDado, cuerpoDado, prioridad, resultado, adjuntos);

    const bool hayAdjuntos = !adjuntos.trimmed().isEmpty();
    QString asunto = asuntoDado.trimmed();
    QString cuerpo = cuerpoDado.trimmed();
    // Both texts were trimmed, so one made only of spaces also counts as blank and gets the
    // default wording.
    if (asunto.isEmpty())
        asunto = hayAdjuntos ? QStringLiteral("Importante, contiene adjuntos") : QStringLiteral("Importante");
    if (cuerpo.isEmpty())
        cuerpo = hayAdjuntos ? QStringLiteral("Este correo contiene adjuntos.")
                             : QStringLiteral("Este correo no contiene adjuntos.");

    CorreoSmtp::Mensaje m;
    m.Servidor = ParametrosEmpresa.MailServidorSMTP.trimmed();
    m.Puerto = static_cast<int>(Vb::Val(ParametrosEmpresa.MailPuerto));
    m.SSL = ParametrosEmpresa.MailSSL;
    // User and password are set together or not at all. The password is tested trimmed but passed
    // on as stored, because spaces at its ends may belong to it.
    if (!ParametrosEmpresa.MailUsuario.trimmed().isEmpty() && !ParametrosEmpresa.MailClave.trimmed().isEmpty()) {
        m.Usuario = ParametrosEmpresa.MailUsuario.trimmed();
        m.Clave = ParametrosEmpresa.MailClave;
    }
    CorreoSmtp::SeparaDestinatarios(destinatarios, ParametrosEmpresa.DominioCorreo, m.Para, m.CC, m.CCO);
    // The caller's address is the sender only for a personal account. NombreRemitente uses a wider
    // test: with SeguridadActiva set and a blank remitente, the user's name goes out with the
    // company's address.
    const bool personal = !ParametrosEmpresa.MailCuentaGenerica && !remitente.isEmpty();
    m.Remitente = personal ? remitente : ParametrosEmpresa.MailRemitente.trimmed();
    m.NombreRemitente = NombreRemitente(remitente);
    m.Asunto = asunto;
    m.Cuerpo = cuerpo;
    // Splitting "a.pdf;;b.pdf" gives three pieces, and an empty string gives one empty piece; the
    // blank test keeps just the real names.
    for (const QString& a : adjuntos.split(QLatin1Char(';')))
        if (!a.trimmed().isEmpty()) m.Adjuntos << a.trimmed();
    const CorreoSmtp::Resultado r = CorreoSmtp::Enviar(m);
    if (r.Numero != 0) {
        resultado = FallaSmtp(r.Descripcion, r.Numero);
        return r.Numero;
    }
    resultado = QStringLiteral("El correo fue enviado correctamente al servidor SMTP.");
    return 0;
}

// Copies the company settings into the component, runs it and reads back its error fields. A
// direct call does not pass the checks of EnviaMailSMTP for recipients, sender and server. Subject
// and body go through Credenciales::Ocultar here as well, so a direct call gets the same
// treatment; coming from EnviaMailSMTP they pass it twice.
qint32 EnviaMailNet(const QString& remitente, const QString& destinatarios, const QString& asunto,
                    const QString& cuerpo, const QString& prioridad, QString& resultado, const QString& adjuntos)
{
    ZozeZadiziZud::EnviarCorreoSMTP c;
    c.ServidorSMTP = ParametrosEmpresa.MailServidorSMTP;
    c.USUARIO = ParametrosEmpresa.MailUsuario;
    c.Password = ParametrosEmpresa.MailClave;
    c.Puerto = ParametrosEmpresa.MailPuerto;
    c.SSL = ParametrosEmpresa.MailSSL;
    c.TLS = ParametrosEmpresa.MailTLS;
    c.DE = ParametrosEmpresa.MailRemitente;
    c.CtaGenerica = ParametrosEmpresa.MailCuentaGenerica;
    c.DominioCorreo = ParametrosEmpresa.DominioCorreo;
    c.Envia = remitente;
    c.EnviaNombre = NombreRemitente(remitente.trimmed());
    c.PARA = destinatarios;
    c.Adjuntos = adjuntos;
    c.Asunto = Credenciales::Ocultar(asunto);
    c.Cuerpo = Credenciales::Ocultar(cuerpo);
    c.PRIORIDAD = prioridad;
    c.EnviarCorreo();
    if (c.ErrNumero != 0) {
        resultado = FallaSmtp(c.ErrDescripcion, c.ErrNumero) + CrLf + CrLf + c.ErrLineaProceso;
        return c.ErrNumero;
    }
    // With error number 0 the component's description field holds the outcome text.
    resultado = c.ErrDescripcion;
    return 0;
}

// Builds a message for the desktop's mail client, unless the settings choose SMTP; then the
// current user's own address is offered as sender and no priority is given.
qint32 EnviaMailMAPI(const QString& destinatarios, const QString& asunto, const QString& cuerpoDado,
                     qint32 mostrarCliente, QString& resultado, const QString& adjuntos)
{
    Q_UNUSED(mostrarCliente);   // the desktop client always shows its own window
    if (ParametrosEmpresa.MailUsaSMTP)
        return EnviaMailSMTP(Vb::Trim(UsuarioActual.EMail), destinatarios, asunto, cuerpoDado, QString(), resultado,
                             adjuntos);
    const QStringList entradas = adjuntos.split(QLatin1Char(';'));
    QString cuerpo = cuerpoDado;
    // A blank body with attachments becomes one space per entry: "a.pdf;b.pdf" gives two spaces.
    if (Vb::Trim(cuerpo).isEmpty() && !Vb::Trim(adjuntos).isEmpty()) cuerpo = QString(entradas.size(), QLatin1Char(' '));

    CorreoCliente c;
    CorreoSmtp::SeparaDestinatarios(destinatarios, ParametrosEmpresa.DominioCorreo, c.Para, c.CC, c.CCO);
    c.Asunto = Credenciales::Ocultar(asunto);
    c.Cuerpo = Credenciales::Ocultar(cuerpo);
    for (const QString& e : entradas) {
        if (Vb::Trim(e).isEmpty()) continue;
        // A bare name is taken from the program's folder.
        QString ruta = e.trimmed();
        // Both kinds of slash are looked for before they are unified, so "docs\a.pdf" counts as a
        // path and only a name such as "a.pdf" gets the program's folder.
        if (!ruta.contains(QLatin1Char('/')) && !ruta.contains(QLatin1Char('\\')))
            ruta = QCoreApplication::applicationDirPath() + QLatin1Char('/') + ruta;
        ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Entries that are not existing files are left out. The path is made absolute because the
        // mail client may run in another working directory.
        if (QFileInfo(ruta).isFile()) c.Adjuntos << QFileInfo(ruta).absoluteFilePath();
    }
    QString error;
    const bool ok = LanzadorClienteCorreo && LanzadorClienteCorreo(c, error);
    if (!ok) {
        const qint32 numero = -1;
        resultado = QStringLiteral("El envío del correo a la bandeja de salida del cliente de correo falló.") + CrLf
                    + CrLf + error + CrLf + CrLf + QStringLiteral("Error Nº: ") + QString::number(numero) + CrLf
                    + CrLf + QStringLiteral("Posibles Causas:") + CrLf
                    + QStringLiteral("- No hay configurado un programa de correo predeterminado en Windows.") + CrLf
                    + QStringLiteral("- El programa de correo predeterminado en Windows no es un cliente de correo de "
                                     "Microsoft.")
                    + CrLf + QStringLiteral("- El cliente de correo de Microsoft no es de 32Bits.") + CrLf;
        return numero;
    }
    resultado = QStringLiteral("El correo fue enviado correctamente a la bandeja de salida del cliente de correo.");
    return 0;
}

// Tells a blank entry from the word NULL. A blank error address takes the default for the country,
// while NULL stays in MailErrores and leaves the question empty. For the sales address both mean
// the default.
void CargaMailErrores()
{
    const QString ini = ConstantesInicio::CarpetaEmpresa + ConstantesInicio::ArchivoIniBase;
    const bool paraguay = ParametrosEmpresa.Pais == QLatin1String("P");
    MailErrores = LeerValorIni(QStringLiteral("DATABASE"), QStringLiteral("E-MAIL"), ini);
    // Cleared ahead of the early return below, so a second load that finds NULL does not keep the
    // question of the first.
    PreguntaMailErrores.clear();
    MailVentas = LeerValorIni(QStringLiteral("DATABASE"), QStringLiteral("E-MAIL VENTAS"), ini);
    if (MailVentas.isEmpty() || MailVentas.toUpper() == QLatin1String("NULL"))
        MailVentas = paraguay ? MailVentasSoporteParaguay : MailVentasSoporte;
    if (MailErrores.toUpper() == QLatin1String("NULL")) return;
    if (MailErrores.isEmpty()) MailErrores = paraguay ? MailPostventaSoporteParaguay : MailPostventaSoporte;
    // The support organisation's own domain, also under a country suffix.
    const QString dominio = MailErrores.section(QLatin1Char('@'), 1).trimmed().toLower();
    const QString propioDominio = DominioSoporte.toLower();
    // Four forms count as own: the bare domain, the domain followed by a country suffix, the
    // domain under a subdomain, and both at once. Each test includes the dot, so a longer name
    // that merely ends in the same letters does not match.
    const bool propio = dominio == propioDominio || dominio.startsWith(propioDominio + QLatin1Char('.'))
                        || dominio.endsWith(QLatin1Char('.') + propioDominio)
                        || dominio.contains(QLatin1Char('.') + propioDominio + QLatin1Char('.'));
    PreguntaMailErrores = propio
        ? QStringLiteral("Desea enviar el error por e-mail al departamento técnico de Tarvesco & Zede. S.A. ?")
        : QStringLiteral("Desea enviar el error por e-mail al departamento técnico del distribuidor o asesor ?");
}

namespace {
// Destroying the held QTemporaryDir deletes its folder, so a normal program exit removes the
// copies even when VaciaCopiasCorreo was not called.
std::unique_ptr<QTemporaryDir>& CopiasCorreo()
{
    static std::unique_ptr<QTemporaryDir> d;
    return d;
}
} // namespace

// Creates the folder on the first call and returns the same path until VaciaCopiasCorreo; a call
// after that starts a new folder.
QString CarpetaCopiasCorreo()
{
    auto& d = CopiasCorreo();
    if (!d) {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
        d = std::make_unique<QTemporaryDir>(base + QStringLiteral("/rivi12-correo-XXXXXX"));
        if (!d->isValid()) {
            // The failed object is dropped so that the next call tries again.
            d.reset();
            return {};
        }
        QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return d->path();
}

void VaciaCopiasCorreo()
{
    CopiasCorreo().reset();   // removes the folder and everything in it
}

QString CopiaIniSinClaves(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Latin-1 keeps every byte of the Windows-1252 file as it was.
    QString texto = QString::fromLatin1(f.readAll());
    f.close();
    // Matches a whole line whose key, the part before its first "=", contains one of these words;
    // everything after that "=" is replaced.
    static const QRegularExpression claveLinea(
        QStringLiteral("^(\\s*[^=\\r\\n]*(PASSWORD|PASSW|CLAVE|PWD|CONTRASE|SECRET|TOKEN)[^=\\r\\n]*=)[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Matches a password inside a value, such as a connection string, up to the next ";" or the
    // line end.
    static const QRegularExpression claveCadena(
        QStringLiteral("((?:PASSWORD|PWD)\\s*=)[^;\\r\\n]*"), QRegularExpression::CaseInsensitiveOption);
    // "CONEXION=Server=x;PWD=abc;DB=y" becomes "CONEXION=Server=x;PWD=****;DB=y" in this pass, and
    // the line pass leaves it alone because its key is just CONEXION. "PASSWORD=a;b" first becomes
    // "PASSWORD=****;b", and the line pass then removes the rest.
    texto.replace(claveCadena, QStringLiteral("\\1****"));
    texto.replace(claveLinea, QStringLiteral("\\1****"));
    // One private folder per run (owner only), emptied when the run ends:
    // the desktop client reads its attachments after the send returns.
    const QString carpetaRun = CarpetaCopiasCorreo();
    if (carpetaRun.isEmpty()) return {};
    static int numero = 0;
    // A numbered subfolder for each copy lets it keep the original file name without overwriting
    // an earlier copy that a mail client may still be reading.
    const QString carpeta = carpetaRun + QStringLiteral("/%1").arg(++numero);
    if (!QDir().mkpath(carpeta)) return {};
    QFile::setPermissions(carpeta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString copia = carpeta + QLatin1Char('/') + QFileInfo(ruta).fileName();
    QFile o(copia);
    if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    // The permissions are narrowed while the file is still empty, before any text is written.
    o.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    o.write(texto.toLatin1());
    o.close();
    return copia;
}

} // namespace RutinasGenerales
