/*
 * Holds the replaceable factory; Nuevo tests it first because calling an empty std::function
 * throws.
 */
#include "platform/ComponenteLogin.h"

namespace ComponenteLogin {

std::function<std::unique_ptr<Componente>(const QString& progId)> Crear;

std::unique_ptr<Componente> Nuevo(const QString& progId)
{
    return Crear ? Crear(progId) : nullptr;
}

} // namespace ComponenteLogin
