#include "data/Types.h"

namespace Types {
TipoParametrosEmpresa ParametrosEmpresa;
} // namespace Types
