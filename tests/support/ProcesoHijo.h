#pragma once
// Entry points that a test program runs as a child process of one of its
// tests ("<program> --hijo=<name>"), kept out of the test list.
#include <functional>

namespace Soporte {

// Registers an entry point (at static initialisation); its result is the exit status.
bool RegistraHijo(const char* nombre, std::function<int()> funcion);
// In main: true when the command line names a registered child; `codigo` is its status.
bool CorreHijo(int argc, char** argv, int& codigo);

} // namespace Soporte
