#pragma once
// Amounts written with a number mask, the one formatter of every mask the
// forms and lists use.
#include <QString>

namespace RutinasZebrio {

// An amount written with a number mask ("#", "0", "," grouping, "." decimals)
// in the regional separators.
QString FormatoMascara(double importe, const QString& mascara);

} // namespace RutinasZebrio
