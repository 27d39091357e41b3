#include "platform/Proceso.h"

#include <cstdio>
#include <cstdlib>

namespace Proceso {

namespace {
Manejador& Actual()
{
    static Manejador m;
    return m;
}
} // namespace

void Terminar(int codigo)
{
    std::fflush(nullptr);
    if (Actual()) Actual()(codigo);
    std::exit(codigo);
}

void EstablecerManejador(Manejador m) { Actual() = std::move(m); }
void RestablecerManejador() { Actual() = nullptr; }

} // namespace Proceso
