#pragma once
// What the benchmarks that talk to no person share: a console in place of
// the boxes, and the CPU time of the running thread (the machine is shared,
// wall time is not ours).
#include "platform/Interfaz.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace PrincipalBench {

inline double TiempoHilo()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Checks of the run that failed (a growth beyond its bound): the run then
// ends with a non-zero status.
inline int& Fallas()
{
    static int n = 0;
    return n;
}

inline int EnConsola(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Interfaz::Establecer(std::make_shared<Interfaz::PuertoConsola>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return Fallas() > 0 ? 1 : 0;
}

} // namespace PrincipalBench
