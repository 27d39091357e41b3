#pragma once
// The one way the program ends itself on a fatal error. Tests replace the
// handler so that the fatal path can be observed without losing the process.
#include <functional>

namespace Proceso {

// Runs the closing hooks (last registered first), then ends the process
// (by default std::exit with the given code).
[[noreturn]] void Terminar(int codigo = 1);

// The handler must not return; a test's handler throws FinInterceptado.
using Manejador = std::function<void(int)>;
void EstablecerManejador(Manejador m);
void RestablecerManejador();

struct FinInterceptado {
    int codigo;
};

// A process-wide hook run before the process ends (for example closing the
// database connections while their drivers still exist). Hooks must be
// harmless when run again.
void AlTerminar(std::function<void()> cierre);
// Runs every hook, last registered first.
void EjecutarCierres();

// A hook in force while the object lives: what a piece of work in progress
// must still do if the process ends under it (a report file's last lines).
class CierreMientras {
public:
    explicit CierreMientras(std::function<void()> cierre);
    ~CierreMientras();
    CierreMientras(const CierreMientras&) = delete;
    CierreMientras& operator=(const CierreMientras&) = delete;

private:
    unsigned long id_;
};

} // namespace Proceso
