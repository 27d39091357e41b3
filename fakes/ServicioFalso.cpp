/*
 * Runs a Python script as a child process and talks to it in JSON, one object per line, over its
 * standard input and output. The constructor waits for a first line that carries the two ports.
 * After that each command goes through Orden, which writes one line and reads one line back.
 * Received requests take another path: they are read from a log file in the folder both processes
 * share. Failures of the start and of commands leave their reason in error_.
 */
#include "ServicioFalso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The environment variable replaces the script at run time; otherwise its path is put together at
// compile time from the RIVI_FAKES_DIR macro.
QString Script()
{
    const QString env = qEnvironmentVariable("RIVI12_SERVICIO_FALSO");
    if (!env.isEmpty()) return env;
    return QStringLiteral(RIVI_FAKES_DIR "/servicio_falso.py");
}

// Headers travel as an array of [name, value] pairs and not as a JSON object, so their order and
// repeated names survive.
QJsonArray ACabeceras(const ServicioFalso::Cabeceras& c)
{
    QJsonArray a;
    for (const auto& [n, v] : c) a.append(QJsonArray{QString::fromLatin1(n), QString::fromLatin1(v)});
    return a;
}

// The body goes in just one of three forms: archivo wins over codificacion, and codificacion over
// the raw cuerpo. Raw bytes go in base64, since a JSON string cannot hold arbitrary bytes.
QJsonObject AJson(const ServicioFalso::Respuesta& r)
{
    QJsonObject o{{QStringLiteral("estado"), r.estado},
                  {QStringLiteral("cabeceras"), ACabeceras(r.cabeceras)},
                  {QStringLiteral("demora"), r.demora},
                  {QStringLiteral("cortar"), r.cortar},
                  {QStringLiteral("relleno"), double(r.relleno)},
                  {QStringLiteral("sin_largo"), r.sinLargo}};
    // An empty type is sent as an explicit null, so the key is there even when no Content-Type is
    // wanted.
    o.insert(QStringLiteral("tipo"), r.tipo.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(r.tipo)));
    if (!r.eco.isEmpty()) o.insert(QStringLiteral("eco"), QJsonArray::fromStringList(r.eco));
    if (!r.archivo.isEmpty()) o.insert(QStringLiteral("archivo"), r.archivo);
    else if (!r.codificacion.isEmpty()) {
        o.insert(QStringLiteral("cuerpo"), r.texto);
        o.insert(QStringLiteral("codificacion"), QString::fromLatin1(r.codificacion));
        QJsonArray ecos;
        for (const auto& [marca, patron] : r.ecos) ecos.append(QJsonArray{marca, patron});
        if (!ecos.isEmpty()) o.insert(QStringLiteral("ecos"), ecos);
    } else
        o.insert(QStringLiteral("cuerpo64"), QString::fromLatin1(r.cuerpo.toBase64()));
    return o;
}

} // namespace

// An empty codificacion becomes utf-8 because AJson looks at that field to choose the text form;
// left empty, it would send cuerpo, which is not set here, and texto would be lost.
ServicioFalso::Respuesta ServicioFalso::Respuesta::Texto(int estado, const QString& texto, const QByteArray& tipo,
                                                         const QByteArray& codificacion)
{
    Respuesta r;
    r.estado = estado;
    r.tipo = tipo;
    r.texto = texto;
    r.codificacion = codificacion.isEmpty() ? QByteArray("utf-8") : codificacion;
    return r;
}

// An absent header and one with an empty value both give an empty result.
QByteArray ServicioFalso::Pedido::Cabecera(const QByteArray& nombre) const
{
    for (const auto& [n, v] : cabeceras)
        if (n.compare(nombre, Qt::CaseInsensitive) == 0) return v;
    return {};
}

ServicioFalso::ServicioFalso(const QString& carpeta)
{
    if (carpeta.isEmpty()) {
        temporal_ = std::make_unique<QTemporaryDir>();
        carpeta_ = temporal_->path();
    } else {
        carpeta_ = QDir(carpeta).absolutePath();
        QDir().mkpath(carpeta_);
    }
    // The fixed path is preferred; without it the bare name is looked up in PATH.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    // Standard error stays apart so that its text cannot mix with the JSON lines, and can be
    // quoted when a wait fails.
    proceso_.setProcessChannelMode(QProcess::SeparateChannels);
    proceso_.start(python, {Script(), carpeta_});
    if (!proceso_.waitForStarted(10000)) {
        error_ = QStringLiteral("python3 did not start");
        return;
    }
    // the first run makes the certificates: openssl takes a few seconds
    while (!proceso_.canReadLine()) {
        // The limit applies to each wait, not to the whole start: output without a line end yet
        // begins another 60 seconds. The wait also fails if the process ends, so a script that
        // dies early is reported without using up the time.
        if (!proceso_.waitForReadyRead(60000)) {
            error_ = QStringLiteral("fake service: ") + QString::fromLocal8Bit(proceso_.readAllStandardError());
            return;
        }
    }
    // A line that is not a JSON object gives an empty object and so port 0, which the check below
    // turns into an error and Iniciado() reports as not started.
    const QJsonObject o = QJsonDocument::fromJson(proceso_.readLine()).object();
    puertoHttp_ = o.value(QStringLiteral("http")).toInt();
    puerto_ = o.value(QStringLiteral("https")).toInt();
    if (puerto_ <= 0) error_ = QStringLiteral("fake service: no port");
}

// Closing the script's input gives it the chance to end by itself; it is killed only after five
// seconds. This is done in the body, before the members go, so the process is stopped before
// temporal_ removes the folder it works in.
ServicioFalso::~ServicioFalso()
{
    if (proceso_.state() != QProcess::NotRunning) {
        proceso_.closeWriteChannel();
        if (!proceso_.waitForFinished(5000)) {
            proceso_.kill();
            proceso_.waitForFinished(2000);
        }
    }
}

// Commands run strictly one at a time: the next line read is taken as the answer to the one just
// written. True needs "ok": true in that answer; otherwise error_ takes the answer's own text. It
// can be const because proceso_ and error_ are mutable.
bool ServicioFalso::Orden(const QByteArray& json, QByteArray* respuesta) const
{
    if (proceso_.state() != QProcess::Running) {
        error_ = QStringLiteral("fake service not running");
        return false;
    }
    proceso_.write(json + '\n');
    proceso_.waitForBytesWritten(5000);
    while (!proceso_.canReadLine()) {
        if (!proceso_.waitForReadyRead(15000)) {
            error_ = QStringLiteral("fake service does not answer: ") + QString::fromLocal8Bit(proceso_.readAllStandardError());
            return false;
        }
    }
    const QByteArray linea = proceso_.readLine();
    const QJsonObject o = QJsonDocument::fromJson(linea).object();
    if (!o.value(QStringLiteral("ok")).toBool()) {
        error_ = o.value(QStringLiteral("error")).toString();
        return false;
    }
    if (respuesta) *respuesta = linea;
    return true;
}

// Surrounding white space, such as a final line end, is not part of the password. Empty when the
// file cannot be opened.
QString ServicioFalso::ClaveCliente() const
{
    QFile f(carpeta_ + QStringLiteral("/cliente.clave"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

bool ServicioFalso::Fijar(const QString& clave, const Respuesta& r)
{
    // The compact form matters here and in the other commands: indented JSON would hold line
    // breaks, and Orden's protocol ends a command at the first one.
    return Orden(QJsonDocument(QJsonObject{{QStringLiteral("orden"), QStringLiteral("fijar")},
                                           {QStringLiteral("clave"), clave},
                                           {QStringLiteral("respuesta"), AJson(r)}})
                     .toJson(QJsonDocument::Compact));
}

bool ServicioFalso::Encolar(const QString& clave, const QList<Respuesta>& r)
{
    QJsonArray a;
    for (const Respuesta& x : r) a.append(AJson(x));
    return Orden(QJsonDocument(QJsonObject{{QStringLiteral("orden"), QStringLiteral("encolar")},
                                           {QStringLiteral("clave"), clave},
                                           {QStringLiteral("respuestas"), a}})
                     .toJson(QJsonDocument::Compact));
}

// Goes through the one-argument overload, so it sets the answer of the "*" key.
bool ServicioFalso::Responder(int estado, const QString& cuerpo, double demora, const QString& tipo)
{
    Respuesta r = Respuesta::Texto(estado, cuerpo, tipo.toLatin1());
    r.demora = demora;
    return Responder(r);
}

bool ServicioFalso::CargarGrabaciones(const QString& carpeta)
{
    // Made absolute here, so that the meaning of the path does not depend on the script's working
    // folder.
    return Orden(QJsonDocument(QJsonObject{{QStringLiteral("orden"), QStringLiteral("grabaciones")},
                                           {QStringLiteral("carpeta"), QDir(carpeta).absolutePath()}})
                     .toJson(QJsonDocument::Compact));
}

bool ServicioFalso::ExigirCertificadoCliente(bool exigir)
{
    return Orden(QJsonDocument(QJsonObject{{QStringLiteral("orden"), QStringLiteral("exigir_certificado")},
                                           {QStringLiteral("valor"), exigir}})
                     .toJson(QJsonDocument::Compact));
}

bool ServicioFalso::CertificadoDeOtroHost(bool otro)
{
    return Orden(QJsonDocument(QJsonObject{{QStringLiteral("orden"), QStringLiteral("certificado")},
                                           {QStringLiteral("nombre"), otro ? QStringLiteral("otro") : QStringLiteral("srv")}})
                     .toJson(QJsonDocument::Compact));
}

// Sends no command, so it does not need the process to be running. A log that cannot be opened
// gives an empty list.
QList<ServicioFalso::Pedido> ServicioFalso::Pedidos() const
{
    QList<Pedido> r;
    QFile f(carpeta_ + QStringLiteral("/pedidos.jsonl"));
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(l).object();
        // A line that does not parse as a JSON object, such as one only partly written, is
        // skipped.
        if (o.isEmpty()) continue;
        Pedido p;
        p.numero = o.value(QStringLiteral("n")).toInt();
        p.metodo = o.value(QStringLiteral("metodo")).toString();
        p.ruta = o.value(QStringLiteral("ruta")).toString();
        p.operacion = o.value(QStringLiteral("operacion")).toString();
        for (const QJsonValue& c : o.value(QStringLiteral("cabeceras")).toArray()) {
            const QJsonArray par = c.toArray();
            p.cabeceras.append({par.at(0).toString().toLatin1(), par.at(1).toString().toLatin1()});
        }
        p.cuerpo = QByteArray::fromBase64(o.value(QStringLiteral("cuerpo64")).toString().toLatin1());
        p.certificadoCliente = o.value(QStringLiteral("certificado")).toString();
        p.tls = o.value(QStringLiteral("tls")).toBool();
        r.append(p);
    }
    return r;
}

// A key with no count gives 0, while -1 means the command itself failed, so a test expecting 0
// does not pass on a dead service.
int ServicioFalso::Cuenta(const QString& clave) const
{
    QByteArray linea;
    if (!Orden(R"({"orden":"cuentas"})", &linea)) return -1;
    return QJsonDocument::fromJson(linea).object().value(QStringLiteral("cuentas")).toObject().value(clave).toInt();
}

void ServicioFalso::Olvidar() { Orden(R"({"orden":"olvidar"})"); }

void ServicioFalso::Reiniciar() { Orden(R"({"orden":"reiniciar"})"); }
