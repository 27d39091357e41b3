/*
 * Copies the caller's properties into one CorreoSmtp::Mensaje, sends it, and turns the Resultado
 * into the Err fields read after the call. ErrLineaProceso names the current stage until a success
 * clears it or a failure puts the reported step there.
 */
#include "platform/EnviarCorreoSMTP.h"

#include "platform/CorreoSmtp.h"

#include <QStringList>

namespace ZozeZadiziZud {

void EnviarCorreoSMTP::EnviarCorreo()
{
    ErrNumero = 0;
    ErrDescripcion.clear();
    ErrLineaProceso = QStringLiteral("Preparando el mensaje");
    CorreoSmtp::Mensaje m;
    m.Servidor = ServidorSMTP;
    m.Puerto = Puerto.trimmed().toInt();
    m.SSL = SSL;
    // SSL alone is enough to demand encryption: with SSL true and TLS false this is still true.
    m.ExigeTLS = TLS || SSL;
    m.Usuario = USUARIO;
    m.Clave = Password;
    // A generic account always sends as the company.
    m.Remitente = (!CtaGenerica && !Envia.trimmed().isEmpty()) ? Envia.trimmed() : DE.trimmed();
    m.NombreRemitente = EnviaNombre;
    CorreoSmtp::SeparaDestinatarios(PARA, DominioCorreo, m.Para, m.CC, m.CCO);
    // Blank pieces are dropped: "a.pdf; ;b.pdf" attaches two files, an empty list none.
    for (const QString& a : Adjuntos.split(QLatin1Char(';')))
        if (!a.trimmed().isEmpty()) m.Adjuntos << a.trimmed();
    m.Asunto = Asunto;
    m.Cuerpo = Cuerpo;
    m.Prioridad = PRIORIDAD;
    ErrLineaProceso = QStringLiteral("Enviando el mensaje");
    const CorreoSmtp::Resultado r = CorreoSmtp::Enviar(m);
    ErrNumero = r.Numero;
    if (r.Numero == 0) {
        ErrDescripcion = QStringLiteral("El correo fue enviado correctamente al servidor SMTP.");
        ErrLineaProceso.clear();
    } else {
        ErrDescripcion = r.Descripcion;
        ErrLineaProceso = r.Paso;
    }
}

} // namespace ZozeZadiziZud
