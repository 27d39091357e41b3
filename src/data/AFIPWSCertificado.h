#pragma once
// The subject name of a client certificate file, used to pick the
// certificate of the tax-authority services.
#include <QString>

namespace AFIPWS {

// Empty at once when indicar is not "S" or the file name is empty. Otherwise
// loads the certificate file (PKCS#12, with the password when it is not
// blank) and gives its subject's DNS name, or its common name when it has
// none. A failure is shown titled "Obteniendo el CN del certificado " +
// etiqueta and gives an empty text.
QString LeerCNCertificado(const QString& archivo, const QString& clave, const QString& indicar,
                          const QString& etiqueta);

} // namespace AFIPWS
