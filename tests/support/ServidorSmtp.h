#pragma once
// A local SMTP server for mail tests (python3 with aiosmtpd), on 127.0.0.1
// and a free port; optionally offering STARTTLS with a certificate made for
// the test and asking for a user and password. Stopped when destroyed.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace Soporte {

class ServidorSmtp {
public:
    // conTls: makes a self-signed certificate for 127.0.0.1 (openssl) and
    // offers STARTTLS. credencial: "user:password" to require, or empty.
    explicit ServidorSmtp(bool conTls = false, const QString& credencial = {});
    ~ServidorSmtp();
    bool Iniciado() const { return puerto_ > 0; }
    int Puerto() const { return puerto_; }
    QString Certificado() const;   // PEM to trust (empty without TLS)
    QString Error() const { return error_; }
    // Messages received so far: "de", "para" (array), "tls", "autenticado", "datos".
    QList<QJsonObject> Mensajes() const;

private:
    QTemporaryDir dir_;
    QProcess proceso_;
    int puerto_ = 0;
    bool tls_ = false;
    QString error_;
};

} // namespace Soporte
