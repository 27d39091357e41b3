/*
 * Forks, applies the limits asked for, runs a function in the child and turns the way it ended
 * into one number.
 */
#include "support/Hijo.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Soporte {

qint64 MemoriaVirtual()
{
    // The first field of statm is the total size in pages: 25000 pages of 4096 bytes give
    // 102400000.
    std::ifstream f("/proc/self/statm");
    long long paginas = 0;
    f >> paginas;
    return qint64(paginas) * ::sysconf(_SC_PAGESIZE);
}

int EnHijo(const LimitesHijo& limites, const std::function<int()>& f)
{
    // Unflushed output would be copied by the fork and printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Groups go before the user, since after setuid the process may no longer change them.
        if (limites.sinPrivilegios && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(kUsuarioNadie) != 0 || ::setuid(kUsuarioNadie) != 0
                || ::geteuid() == 0))
            ::_exit(126);
        if (limites.tamanioArchivo >= 0) {
            // Ignored, the signal gives way to a failed write with EFBIG.
            std::signal(SIGXFSZ, limites.muereAlLimite ? SIG_DFL : SIG_IGN);
            const rlimit r{rlim_t(limites.tamanioArchivo), rlim_t(limites.tamanioArchivo)};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        if (limites.memoriaExtra >= 0) {
            const rlim_t tope = rlim_t(MemoriaVirtual() + limites.memoriaExtra);
            const rlimit r{tope, tope};
            ::setrlimit(RLIMIT_AS, &r);
        }
        const int codigo = f();
        // _exit does not flush stdio.
        std::fflush(nullptr);
        ::_exit(codigo);
    }
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(estado)) return WEXITSTATUS(estado);
    // An abort, signal 6, gives 134.
    if (WIFSIGNALED(estado)) return 128 + WTERMSIG(estado);
    return -1;
}

} // namespace Soporte
