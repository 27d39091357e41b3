/*
 * Keeps a list of closing hooks and one replaceable handler. Terminar calls the handler, runs the
 * hooks, flushes the C streams and exits; CierreMientras takes its own hook out of the list when
 * destroyed.
 */
#include "platform/Proceso.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Proceso {

namespace {
Manejador& Actual()
{
    // Built on first use, so it is ready even for other files' static initialisers.
    static Manejador m;
    return m;
}

struct Cierre {
    unsigned long id;   // 0: for the whole process
    std::function<void()> funcion;
};

std::vector<Cierre>& Cierres()
{
    static std::vector<Cierre> c;
    return c;
}

unsigned long Registra(std::function<void()> cierre, bool temporal)
{
    static unsigned long siguiente = 0;
    // An empty function is not stored; id 0 tells the destructor there is nothing to remove.
    if (!cierre) return 0;
    const unsigned long id = temporal ? ++siguiente : 0;
    Cierres().push_back({id, std::move(cierre)});
    return id;
}
} // namespace

void AlTerminar(std::function<void()> cierre) { Registra(std::move(cierre), false); }

CierreMientras::CierreMientras(std::function<void()> cierre) : id_(Registra(std::move(cierre), true)) {}

CierreMientras::~CierreMientras()
{
    if (id_ == 0) return;
    auto& c = Cierres();
    for (auto it = c.begin(); it != c.end(); ++it)
        if (it->id == id_) {
            c.erase(it);
            break;
        }
}

void EjecutarCierres()
{
    static bool enCurso = false;
    if (enCurso) return;   // a hook that ends the process again
    enCurso = true;
    // Works on a copy, since a hook may add or remove hooks while running.
    const auto cierres = Cierres();
    for (auto it = cierres.rbegin(); it != cierres.rend(); ++it) {
        try {
            it->funcion();
        } catch (...) {
        }
    }
    enCurso = false;
}

void Terminar(int codigo)
{
    if (codigo == 0) codigo = 1;   // a fatal end is never reported as success
    // A handler that throws leaves here, before any hook runs.
    if (Actual()) Actual()(codigo);
    EjecutarCierres();
    std::fflush(nullptr);
    std::exit(codigo);
}

void EstablecerManejador(Manejador m) { Actual() = std::move(m); }
void RestablecerManejador() { Actual() = nullptr; }

} // namespace Proceso
