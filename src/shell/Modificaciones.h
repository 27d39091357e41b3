#pragma once
// The task dispatch: runs the one task named on the command line.
#include <QString>
#include <functional>

namespace Modificaciones {

// "00" shows the supplier-voucher batch form modally and returns when it is
// closed; any other code does nothing but say so on standard error.
void EjecutaTarea();
// Whether the program has the task of this code ("00" only).
bool ExisteTarea(const QString& codigo);

// Shows the form of task "00". Replaced by tests (and by nothing else) to
// observe the dispatch without a window.
extern std::function<void()> MostrarAltaCtaPro;

} // namespace Modificaciones
