#pragma once
// A piece of a test run in a forked child under resource limits (a file-size
// limit, a bound on the address space), so that a write cut by the system or
// an allocation that exhausts memory is seen from outside, not by the test
// program itself.
#include <functional>
#include <QtGlobal>

namespace Soporte {

struct LimitesHijo {
    qint64 tamanioArchivo = -1;   // bytes a file may reach (SIGXFSZ ignored); -1 none
    qint64 memoriaExtra = -1;     // bytes of address space beyond what the test program has; -1 none
    bool muereAlLimite = false;   // SIGXFSZ keeps its default: the write past the size limit ends the child
    bool sinPrivilegios = false;  // as root, the child runs as "nobody", so that file permissions bind it
};

// The user a child without privileges runs as.
constexpr unsigned kUsuarioNadie = 65534;

// The child's exit code (what f returned, 0-125), 128 + the signal that
// ended it (an uncaught bad_alloc aborts), or -1 when no child could start;
// 126 when it could not give up root.
int EnHijo(const LimitesHijo& limites, const std::function<int()>& f);

// The address space this process holds now, in bytes.
qint64 MemoriaVirtual();

} // namespace Soporte
