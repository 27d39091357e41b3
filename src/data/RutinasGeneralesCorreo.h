#pragma once
// Mail: by SMTP (our client), through the maker's component layer when the
// server needs TLS, or through the desktop's mail client; and the
// error-report addresses of the company settings file.
#include "data/Globales.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace RutinasGenerales {

// Every sender returns 0 when the mail was handed over, else an error number,
// and leaves the outcome text for the caller to show.
qint32 EnviaMailMAPI(const QString& destinatarios, const QString& asunto, const QString& cuerpo,
                     qint32 mostrarCliente, QString& resultado, const QString& adjuntos);
qint32 EnviaMailSMTP(const QString& remitente, const QString& destinatarios, const QString& asunto,
                     const QString& cuerpo, const QString& prioridad, QString& resultado, const QString& adjuntos);
qint32 EnviaMailNet(const QString& remitente, const QString& destinatarios, const QString& asunto,
                    const QString& cuerpo, const QString& prioridad, QString& resultado, const QString& adjuntos);
void CargaMailErrores();

// The error-report settings it sets (MailErrores, PreguntaMailErrores,
// MailVentas) are declared in Globales.h.

// Addresses of the support organisation (settings of the installation).
extern QString MailVentasSoporte;
extern QString MailVentasSoporteParaguay;
extern QString MailPostventaSoporte;
extern QString MailPostventaSoporteParaguay;
extern QString DominioSoporte;

// Starts the desktop's mail client with a composed message. The default
// runs "xdg-email" (attachments allowed) or, without it, opens a mailto:
// address. Tests replace it.
struct CorreoCliente {
    QStringList Para, CC, CCO;
    QString Asunto, Cuerpo;
    QStringList Adjuntos;
};
extern std::function<bool(const CorreoCliente& correo, QString& error)> LanzadorClienteCorreo;

// A copy of a settings file with every password value written as "****",
// readable by the owner only, in the run's private folder; empty when it
// cannot be made.
QString CopiaIniSinClaves(const QString& ruta);
// The run's private folder (owner only) for copies handed to other programs;
// empty when it cannot be made.
QString CarpetaCopiasCorreo();
// Removes that folder with everything in it (the end of the run).
void VaciaCopiasCorreo();

} // namespace RutinasGenerales
