#pragma once
// The fake SOAP service of the e-invoice tests (servidor_soap.py) with a
// test CA made by openssl: the server's certificate is signed by that CA,
// and a second, unrelated CA stands for an untrusted one.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class ServidorSoap {
public:
    ServidorSoap();
    ~ServidorSoap();
    bool Iniciado() const { return puerto_ > 0; }
    QString Error() const { return error_; }
    QString Base() const { return QStringLiteral("https://127.0.0.1:%1").arg(puerto_); }
    QString CA() const { return dir_.path() + QStringLiteral("/ca.pem"); }
    QString OtraCA() const { return dir_.path() + QStringLiteral("/otra.pem"); }
    // The next answers.
    void Responder(int estado, const QString& cuerpo, double demora = 0,
                   const QString& tipo = QStringLiteral("text/xml; charset=utf-8"));
    // Requests received: "ruta", "cabeceras", "cuerpo".
    QList<QJsonObject> Pedidos() const;
    void Olvidar();

private:
    bool Openssl(const QStringList& args);
    QTemporaryDir dir_;
    QProcess proceso_;
    int puerto_ = 0;
    QString error_;
};
