#pragma once
// Login tickets in text that leaves the database: the contents of token and
// sign elements (plain or escaped inside another document) written "****".
// Used for dumps, mail, the request columns and the data-access trace and
// error log.
#include <QString>

namespace Credenciales {

QString Ocultar(const QString& texto);

} // namespace Credenciales
