#pragma once
// The prefix of the external database ([TERCEROS] of the company's settings
// file), which the program's statements carry as written.
#include <QString>

namespace ConstantesInicio {

// Whether the program takes the prefix: a name of letters, digits and "_",
// not starting with a digit, optionally ending in "."; on a server parts may
// be joined by ".", on the file engine (archivo) one only.
bool PrefijoTercerosValido(const QString& prefijo, bool archivo);

} // namespace ConstantesInicio
