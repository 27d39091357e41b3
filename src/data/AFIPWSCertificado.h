#pragma once
// The subject name of a client certificate file, used to pick the
// certificate of the tax-authority services.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace AFIPWS {

// Empty at once when indicar is not "S" or the file name is empty. Otherwise
// loads the certificate file (PKCS#12, with the password when it is not
// blank) and gives its subject's DNS name, or its common name when it has
// none. A failure is shown titled "Obteniendo el CN del certificado " +
// etiqueta and gives an empty text.
QString LeerCNCertificado(const QString& archivo, const QString& clave, const QString& indicar,
                          const QString& etiqueta);

// What the expiry warning shows of a certificate file.
struct DatosCertificado {
    QDateTime desde, hasta;   // local time
    QString sujeto, emisor;   // one line each, "CN=..., O=..."
};
// Loads the PKCS#12 file (with the password when it is not blank) and reads
// its dates and names. False with the reason in error.
bool LeerDatosCertificado(const QString& archivo, const QString& clave, DatosCertificado& datos, QString& error);

// The attached CMS signed-data of contenido made with the certificate and key
// of the PKCS#12 file, its chain included, DER in Base64 without line ends.
// False with the reason in error.
bool FirmarCMS(const QString& archivo, const QString& clave, const QByteArray& contenido, QString& base64,
               QString& error);

} // namespace AFIPWS
