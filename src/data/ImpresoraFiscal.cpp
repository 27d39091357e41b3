/*
 * Gives the printing routines empty functions to call, so every argument passed by reference keeps
 * its contents.
 */
#include "data/ImpresoraFiscal.h"

namespace ConstantesInicio {

void CierraImpresoraFiscal() {}
void ConfiguraImpresoraFiscal(TrabajoImpresion&) {}
void ComandoImpresoraFiscal(const QString&, std::vector<double>&, std::vector<double>&,
                            std::vector<QString>&, std::vector<QString>&, QVariant&, const QString&)
{
}

} // namespace ConstantesInicio
