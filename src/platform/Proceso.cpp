#include "platform/Proceso.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Proceso {

namespace {
Manejador& Actual()
{
    static Manejador m;
    return m;
}

std::vector<std::function<void()>>& Cierres()
{
    static std::vector<std::function<void()>> c;
    return c;
}
} // namespace

void AlTerminar(std::function<void()> cierre)
{
    if (cierre) Cierres().push_back(std::move(cierre));
}

void EjecutarCierres()
{
    static bool enCurso = false;
    if (enCurso) return;   // a hook that ends the process again
    enCurso = true;
    const auto cierres = Cierres();
    for (auto it = cierres.rbegin(); it != cierres.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
        }
    }
    enCurso = false;
}

void Terminar(int codigo)
{
    if (codigo == 0) codigo = 1;   // a fatal end is never reported as success
    if (Actual()) Actual()(codigo);
    EjecutarCierres();
    std::fflush(nullptr);
    std::exit(codigo);
}

void EstablecerManejador(Manejador m) { Actual() = std::move(m); }
void RestablecerManejador() { Actual() = nullptr; }

} // namespace Proceso
