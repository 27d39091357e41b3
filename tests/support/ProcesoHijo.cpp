/*
 * Keeps a table of named functions and runs the one that a --hijo= argument asks for.
 */
#include "support/ProcesoHijo.h"

#include <cstring>
#include <map>
#include <string>

namespace Soporte {

namespace {

std::map<std::string, std::function<int()>>& Hijos()
{
    // Built on first use, so registrations from other files' static initialisers find it ready in
    // whatever order they run.
    static std::map<std::string, std::function<int()>> h;
    return h;
}

} // namespace

bool RegistraHijo(const char* nombre, std::function<int()> funcion)
{
    Hijos()[nombre] = std::move(funcion);
    return true;
}

bool CorreHijo(int argc, char** argv, int& codigo)
{
    static const char prefijo[] = "--hijo=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefijo, sizeof prefijo - 1) != 0) continue;
        const auto h = Hijos().find(argv[i] + sizeof prefijo - 1);
        // An unknown name still counts as handled, with status 3.
        if (h == Hijos().end()) {
            codigo = 3;
            return true;
        }
        codigo = h->second();
        return true;
    }
    return false;
}

} // namespace Soporte
