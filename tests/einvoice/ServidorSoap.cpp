/*
 * Runs a Python HTTPS service as a child process and steers it through files in a temporary
 * directory. The constructor makes the certificates, writes a first answer, starts the script and
 * reads the port from its first output line. Any early return leaves the port at 0, so callers
 * check Iniciado() before they use Base(). From then on respuesta.json carries the answer to the
 * script, and pedidos.jsonl brings back the requests it received.
 */
#include "ServidorSoap.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

// A missing program, a run past 60 seconds and a nonzero exit code all give false, with whatever
// openssl wrote to stderr kept for Error().
bool ServidorSoap::Openssl(const QStringList& args)
{
    QProcess o;
    o.start(QStringLiteral("openssl"), args);
    if (!o.waitForFinished(60000) || o.exitCode() != 0) {
        error_ = QStringLiteral("openssl: ") + QString::fromLocal8Bit(o.readAllStandardError());
        return false;
    }
    return true;
}

ServidorSoap::ServidorSoap()
{
    const QString d = dir_.path() + QLatin1Char('/');
    {
        // The inner block closes the file, so its text is on disk before openssl reads it through
        // -extfile.
        QFile ext(d + QStringLiteral("ext.cnf"));
        if (!ext.open(QIODevice::WriteOnly)) return;
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    }
    const QString e = QStringLiteral("ec"), curva = QStringLiteral("ec_paramgen_curve:P-256");
    // The order matters: the last command signs srv.csr with ca.key, both made by earlier ones,
    // and the chain stops at the first failure. -nodes leaves the keys unencrypted, so no command
    // waits for a passphrase.
    if (!Openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), e, QStringLiteral("-pkeyopt"), curva,
                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), d + QStringLiteral("ca.key"), QStringLiteral("-out"),
                  d + QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=CA de prueba")}) ||
        !Openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), e, QStringLiteral("-pkeyopt"), curva,
                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), d + QStringLiteral("otra.key"), QStringLiteral("-out"),
                  d + QStringLiteral("otra.pem"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=Otra CA")}) ||
        !Openssl({QStringLiteral("req"), QStringLiteral("-newkey"), e, QStringLiteral("-pkeyopt"), curva, QStringLiteral("-nodes"),
                  QStringLiteral("-keyout"), d + QStringLiteral("srv.key"), QStringLiteral("-out"), d + QStringLiteral("srv.csr"),
                  QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) ||
        !Openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), d + QStringLiteral("srv.csr"),
                  QStringLiteral("-CA"), d + QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), d + QStringLiteral("ca.key"),
                  QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), d + QStringLiteral("srv.pem"),
                  QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-extfile"), d + QStringLiteral("ext.cnf")}))
        return;
    // Written before the script starts, so there is an answer on disk from the first request on.
    Responder(200, QString());
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    proceso_.start(python, {QStringLiteral(RIVI_SOURCE_DIR "/tests/einvoice/servidor_soap.py"), dir_.path(),
                            d + QStringLiteral("srv.pem"), d + QStringLiteral("srv.key")});
    if (!proceso_.waitForStarted(10000)) {
        error_ = QStringLiteral("python3 did not start");
        return;
    }
    // Output may arrive in pieces, so this waits for a whole line. A line that is not a number
    // becomes port 0, the same as not started.
    while (!proceso_.canReadLine()) {
        if (!proceso_.waitForReadyRead(15000)) {
            error_ = QStringLiteral("SOAP server: ") + QString::fromLocal8Bit(proceso_.readAllStandardError());
            return;
        }
    }
    puerto_ = QString::fromLatin1(proceso_.readLine()).trimmed().toInt();
}

ServidorSoap::~ServidorSoap()
{
    if (proceso_.state() != QProcess::NotRunning) {
        // The script first gets its input closed and five seconds to end; kill() is the fallback.
        // Both happen while dir_ still exists.
        proceso_.closeWriteChannel();
        if (!proceso_.waitForFinished(5000)) {
            proceso_.kill();
            proceso_.waitForFinished(2000);
        }
    }
}

void ServidorSoap::Responder(int estado, const QString& cuerpo, double demora, const QString& tipo)
{
    QJsonObject o{{QStringLiteral("estado"), estado}, {QStringLiteral("cuerpo"), cuerpo},
                  {QStringLiteral("demora"), demora}, {QStringLiteral("tipo"), tipo}};
    QFile f(dir_.path() + QStringLiteral("/respuesta.json.tmp"));
    if (f.open(QIODevice::WriteOnly)) f.write(QJsonDocument(o).toJson());
    f.close();
    // QFile::rename does not overwrite, so the old answer goes first. The temporary name keeps a
    // half-written answer out of respuesta.json.
    QFile::remove(dir_.path() + QStringLiteral("/respuesta.json"));
    f.rename(dir_.path() + QStringLiteral("/respuesta.json"));
}

QList<QJsonObject> ServidorSoap::Pedidos() const
{
    QList<QJsonObject> r;
    QFile f(dir_.path() + QStringLiteral("/pedidos.jsonl"));
    if (!f.open(QIODevice::ReadOnly)) return r;
    // The newline after the last request leaves an empty piece, which is skipped.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty()) r << QJsonDocument::fromJson(l).object();
    return r;
}

void ServidorSoap::Olvidar() { QFile::remove(dir_.path() + QStringLiteral("/pedidos.jsonl")); }
