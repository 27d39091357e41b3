#pragma once
// The one way the program ends itself on a fatal error. Tests replace the
// handler so that the fatal path can be observed without losing the process.
#include <functional>

namespace Proceso {

// Ends the process (by default std::exit with the given code).
[[noreturn]] void Terminar(int codigo = 1);

// The handler must not return; a test's handler throws FinInterceptado.
using Manejador = std::function<void(int)>;
void EstablecerManejador(Manejador m);
void RestablecerManejador();

struct FinInterceptado {
    int codigo;
};

// Runs a process-wide hook (for example closing connections) before ending.
} // namespace Proceso
