/*
 * Sends one mail while a small window asks the user to wait. Send first swaps each .ini attachment
 * for a stripped copy, then shows the window, takes the SMTP or the desktop-client route by the
 * company parameters, and returns that route's code.
 */
#include "data/FRMMailMAPI.h"

#include "data/RutinasGeneralesCorreo.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

FRMMailMAPI::FRMMailMAPI(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMMailMAPI"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::Tool);
    setFixedSize(4530 / 15, 1275 / 15);
    Animation1 = new QLabel(this);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setVisible(false);
    Label1 = new QLabel(QStringLiteral("Enviando el correo, espere ...."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(Animation1);
    capa->addWidget(Label1);
}

qint32 FRMMailMAPI::Send(const QString& destinatarios, const QString& asunto, const QString& cuerpo,
                         qint32 mostrarCliente, QString& resultado, const QString& adjuntos)
{
    // A settings file never leaves with its passwords.
    QStringList entradas = adjuntos.split(QLatin1Char(';'));
    QStringList copias;
    for (QString& e : entradas) {
        const QString t = e.trimmed();
        // The test ignores case and outer spaces, so " CONFIG.INI" is caught too.
        if (t.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive)) {
            const QString copia = RutinasGenerales::CopiaIniSinClaves(QString(t).replace(QLatin1Char('\\'), QLatin1Char('/')));
            e = copia;   // when no copy can be made the file is left out
            // Remembered because the whole folder holding each copy is removed after an SMTP send;
            // nothing else still needed may live there.
            if (!copia.isEmpty()) copias << copia;
        }
    }
    // A file left out stays as an empty entry: "a.pdf;x.ini;b.pdf" becomes "a.pdf;;b.pdf" when the
    // copy fails.
    const QString adjuntosSeguros = adjuntos.trimmed().isEmpty() ? adjuntos : entradas.join(QLatin1Char(';'));

    FRMMailMAPI ventana;
    RutinasGenerales::InicioFormulario(&ventana, true);
    QFont f = ventana.Label1->font();
    f.setBold(true);
    ventana.Label1->setFont(f);
    ventana.show();
    // The window is shown without a loop of its own, so pending events must run here for it to be
    // painted before the send occupies the thread.
    Interfaz::DoEvents();
    Interfaz::DoEvents();

    qint32 r;
    // Read once, so that the route taken and the later decision to delete the copies cannot
    // disagree.
    const bool smtp = Types::ParametrosEmpresa.MailUsaSMTP;
    if (smtp)
        r = RutinasGenerales::EnviaMailSMTP(Vb::Trim(RutinasGenerales::UsuarioActual.EMail), destinatarios, asunto,
                                            cuerpo, QStringLiteral("0"), resultado, adjuntosSeguros);
    else
        r = RutinasGenerales::EnviaMailMAPI(destinatarios, asunto, cuerpo, mostrarCliente, resultado, adjuntosSeguros);

    Interfaz::DoEvents();
    ventana.close();
    // The desktop client reads its attachments later: its copies stay in the
    // run's private folder, emptied when the run ends.
    if (smtp)
        for (const QString& c : copias) QDir(QFileInfo(c).absolutePath()).removeRecursively();
    return r;
}
