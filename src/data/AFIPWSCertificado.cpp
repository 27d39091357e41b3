#include "data/AFIPWSCertificado.h"

#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QFile>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace AFIPWS {

namespace {

QString ErrorOpenSsl()
{
    const unsigned long e = ERR_get_error();
    if (e == 0) return QStringLiteral("Error desconocido");
    char texto[256];
    ERR_error_string_n(e, texto, sizeof texto);
    ERR_clear_error();
    return QString::fromLatin1(texto);
}

// The DNS name of the subject alternative names, else the common name.
QString NombreSujeto(X509* cert)
{
    QString nombre;
    auto* alternativos = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (alternativos) {
        for (int i = 0; i < sk_GENERAL_NAME_num(alternativos) && nombre.isEmpty(); ++i) {
            const GENERAL_NAME* g = sk_GENERAL_NAME_value(alternativos, i);
            if (g->type == GEN_DNS)
                nombre = QString::fromUtf8(reinterpret_cast<const char*>(ASN1_STRING_get0_data(g->d.dNSName)),
                                           ASN1_STRING_length(g->d.dNSName));
        }
        GENERAL_NAMES_free(alternativos);
    }
    if (nombre.isEmpty()) {
        X509_NAME* sujeto = X509_get_subject_name(cert);
        const int i = X509_NAME_get_index_by_NID(sujeto, NID_commonName, -1);
        if (i >= 0) {
            unsigned char* utf8 = nullptr;
            const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(sujeto, i)));
            if (n >= 0) nombre = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
            OPENSSL_free(utf8);
        }
    }
    return nombre;
}

} // namespace

QString LeerCNCertificado(const QString& archivo, const QString& clave, const QString& indicar,
                          const QString& etiqueta)
{
    if (indicar != QLatin1String("S") || archivo.isEmpty()) return {};
    QString paso = QStringLiteral("Cargando el Certificado Digital");
    QString error;
    int numero = 0;
    QString nombre;
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        numero = 53;
    } else {
        const QByteArray datos = f.readAll();
        const unsigned char* p = reinterpret_cast<const unsigned char*>(datos.constData());
        PKCS12* p12 = d2i_PKCS12(nullptr, &p, datos.size());
        EVP_PKEY* llave = nullptr;
        X509* cert = nullptr;
        const QByteArray pass = Vb::Trim(clave).isEmpty() ? QByteArray() : clave.toUtf8();
        if (!p12 || !PKCS12_parse(p12, pass.constData(), &llave, &cert, nullptr) || !cert) {
            error = ErrorOpenSsl();
            numero = -1;
        } else {
            paso = QStringLiteral("Leyendo el CN del Certificado Digital");
            nombre = NombreSujeto(cert);
        }
        X509_free(cert);
        EVP_PKEY_free(llave);
        PKCS12_free(p12);
    }
    if (numero != 0) {
        Interfaz::MsgBox(QStringLiteral("Descripción: ") + error + QStringLiteral("\r\n\r\nError Nº: ")
                             + QString::number(numero) + QStringLiteral("\r\n\r\nLínea de Proceso: ") + paso,
                         Interfaz::vbCritical, QStringLiteral("Obteniendo el CN del certificado ") + etiqueta);
        return {};
    }
    return nombre;
}

} // namespace AFIPWS
