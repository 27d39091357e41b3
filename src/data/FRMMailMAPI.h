#pragma once
// The small "sending" window shown while a mail is handed over, and the one
// entry point of every mail of the system.
#include <QDialog>

class QLabel;

class FRMMailMAPI : public QDialog {
    Q_OBJECT
public:
    explicit FRMMailMAPI(QWidget* padre = nullptr);
    QLabel* Animation1;
    QLabel* Label1;

    // By SMTP when the company says so (the current user's address as
    // sender), else through the desktop's mail client. Settings files among
    // the attachments go as copies without their passwords.
    static qint32 Send(const QString& destinatarios, const QString& asunto, const QString& cuerpo,
                       qint32 mostrarCliente, QString& resultado, const QString& adjuntos);
};
