#pragma once
// Drives the fake web service (servicio_falso.py) for the tests and the demo
// programs: starts it on 127.0.0.1 with a test CA made at run time, scripts
// its answers by SOAP operation or path, and reads back what it received.
// Only Qt Core: any program of the build can link it.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class ServicioFalso {
public:
    using Cabeceras = QList<QPair<QByteArray, QByteArray>>;

    struct Respuesta {
        int estado = 200;
        QByteArray cuerpo;                          // bytes sent as they are
        QByteArray tipo = "text/xml; charset=utf-8"; // Content-Type; empty: none sent
        Cabeceras cabeceras;
        double demora = 0;                          // seconds before answering
        bool cortar = false;                        // close without answering
        qint64 relleno = 0;                         // this many filler bytes as the body
        bool sinLargo = false;                      // no Content-Length: the body ends with the connection
        QString archivo;                            // body read from this file (relative: the recordings folder)
        // With a codec of Python's ("latin-1", "utf-16" with its byte-order
        // mark, "utf-8-sig", "cp1252" ...), the body is texto in that codec.
        QByteArray codificacion;
        QString texto;
        // In texto, each mark becomes the first group of the pattern (a
        // Python regular expression) found in the request's body: the answer
        // names what was sent. A pattern not found leaves its mark.
        QList<QPair<QString, QString>> ecos;
        // Elements of the answer that take the request's text of the element
        // of the same local name (the identifiers a service echoes).
        QStringList eco;

        static Respuesta Texto(int estado, const QString& texto, const QByteArray& tipo = "text/xml; charset=utf-8",
                               const QByteArray& codificacion = "utf-8");
    };

    struct Pedido {
        int numero = 0;
        QString metodo;
        QString ruta;                               // path and query
        QString operacion;                          // SOAP operation; empty: none
        Cabeceras cabeceras;
        QByteArray cuerpo;
        QString certificadoCliente;                 // subject of the client certificate; empty: none
        bool tls = false;
        QByteArray Cabecera(const QByteArray& nombre) const; // first of that name, any case
        QString Texto() const { return QString::fromUtf8(cuerpo); }
    };

    // carpeta: where the certificates and the request log live (kept and
    // reused); empty: a temporary folder removed at the end.
    explicit ServicioFalso(const QString& carpeta = QString());
    ~ServicioFalso();
    ServicioFalso(const ServicioFalso&) = delete;
    ServicioFalso& operator=(const ServicioFalso&) = delete;

    bool Iniciado() const { return puerto_ > 0; }
    QString Error() const { return error_; }
    QString Base() const { return QStringLiteral("https://127.0.0.1:%1").arg(puerto_); }
    QString BaseHttp() const { return QStringLiteral("http://127.0.0.1:%1").arg(puertoHttp_); }
    QString Carpeta() const { return carpeta_; }
    QString CA() const { return carpeta_ + QStringLiteral("/ca.pem"); }
    QString OtraCA() const { return carpeta_ + QStringLiteral("/otra.pem"); }
    // Client certificates (PKCS#12) of the test CA and of the other CA, and
    // their password.
    QString CertificadoCliente() const { return carpeta_ + QStringLiteral("/cliente.p12"); }
    QString CertificadoClienteOtraCA() const { return carpeta_ + QStringLiteral("/cliente_otra.p12"); }
    QString ClaveCliente() const;

    // Answers. A key is a SOAP operation, a path (with or without query) or
    // "*" for any request; queued answers go first, once each.
    bool Fijar(const QString& clave, const Respuesta& r);
    bool Encolar(const QString& clave, const QList<Respuesta>& r);
    bool Responder(const Respuesta& r) { return Fijar(QStringLiteral("*"), r); }
    bool Responder(int estado, const QString& cuerpo, double demora = 0,
                   const QString& tipo = QStringLiteral("text/xml; charset=utf-8"));
    // Recordings: carpeta/grabaciones.json maps keys to an answer (fixed) or
    // a list of answers (queued); bodies may name files of that folder.
    bool CargarGrabaciones(const QString& carpeta);

    bool ExigirCertificadoCliente(bool exigir);
    // New connections get a certificate of the test CA for another host name.
    bool CertificadoDeOtroHost(bool otro);

    QList<Pedido> Pedidos() const;
    // Requests received whose operation or path (without query) is clave.
    int Cuenta(const QString& clave) const;
    void Olvidar();                                 // the requests received
    void Reiniciar();                               // requests, answers and the certificate options

private:
    bool Orden(const QByteArray& json, QByteArray* respuesta = nullptr) const;
    std::unique_ptr<QTemporaryDir> temporal_;
    QString carpeta_;
    mutable QProcess proceso_;
    int puerto_ = 0;
    int puertoHttp_ = 0;
    mutable QString error_;
};
