#include "shell/RutinasPelvor.h"

namespace RutinasPelvor {

void CargaParametrosEmpresa() {}
void CargaTablaComprobantes() {}

} // namespace RutinasPelvor
