/*
 * Defines the shared PDF object, empty at first, and its flag.
 */
#include "platform/ObjetoPDF.h"

namespace ConstantesInicio {

std::shared_ptr<AutomatizacionPDF> ObjetoPDF;
bool ObjetoPDFCreado = false;

} // namespace ConstantesInicio
