/*
 * Runs a Python SMTP server as a child process and reads what it received from JSON files in a
 * temporary folder. The constructor does all the starting, in order: certificate if asked,
 * process, then the port, which the child prints as its first line. A failure on the way leaves
 * puerto_ at 0 and the reason in error_, so callers check Iniciado before using the rest.
 */
#include "support/ServidorSmtp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace Soporte {

ServidorSmtp::ServidorSmtp(bool conTls, const QString& credencial) : tls_(conTls)
{
    QDir().mkpath(dir_.path() + QStringLiteral("/correo"));
    QString cert, clave;
    if (conTls) {
        cert = dir_.path() + QStringLiteral("/cert.pem");
        clave = dir_.path() + QStringLiteral("/clave.pem");
        QProcess o;
        o.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), clave, QStringLiteral("-out"), cert,
                 QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        if (!o.waitForFinished(60000) || o.exitCode() != 0) {
            error_ = QStringLiteral("openssl: ") + QString::fromLocal8Bit(o.readAllStandardError());
            return;
        }
    }
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    // Standard error stays apart, or a warning could be taken for the port line.
    proceso_.setProcessChannelMode(QProcess::SeparateChannels);
    // The arguments go by position: without TLS, cert and clave are passed as empty texts so that
    // credencial keeps its place.
    proceso_.start(python, {QStringLiteral(RIVI_SOURCE_DIR "/tests/support/servidor_smtp.py"),
                            dir_.path() + QStringLiteral("/correo"), cert, clave, credencial});
    if (!proceso_.waitForStarted(10000)) {
        error_ = QStringLiteral("python3 did not start");
        return;
    }
    // Waits for a whole line, since the port's digits could arrive in pieces.
    while (!proceso_.canReadLine()) {
        if (!proceso_.waitForReadyRead(15000)) {
            error_ = QStringLiteral("SMTP server: ") + QString::fromLocal8Bit(proceso_.readAllStandardError());
            return;
        }
    }
    puerto_ = QString::fromLatin1(proceso_.readLine()).trimmed().toInt();
}

ServidorSmtp::~ServidorSmtp()
{
    if (proceso_.state() != QProcess::NotRunning) {
        // The child's standard input is closed first, to let it end by itself; it is killed only
        // after 5 s.
        proceso_.closeWriteChannel();
        if (!proceso_.waitForFinished(5000)) {
            proceso_.kill();
            proceso_.waitForFinished(2000);
        }
    }
}

QString ServidorSmtp::Certificado() const
{
    // The path of the file, not its contents.
    return tls_ ? dir_.path() + QStringLiteral("/cert.pem") : QString();
}

QList<QJsonObject> ServidorSmtp::Mensajes() const
{
    QList<QJsonObject> r;
    QDir d(dir_.path() + QStringLiteral("/correo"));
    // Time puts the newest first and Reversed turns that round, so messages come oldest first. A
    // file that does not parse gives an empty object.
    for (const QFileInfo& f : d.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile a(f.absoluteFilePath());
        if (a.open(QIODevice::ReadOnly)) r << QJsonDocument::fromJson(a.readAll()).object();
    }
    return r;
}

} // namespace Soporte
