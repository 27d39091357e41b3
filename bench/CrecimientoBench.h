#pragma once
// A linear promise checked by the run that measures it: the same work at
// two sizes, the larger allowed its share of the growth with some slack (a
// ratio of this run's own times, never a time). A run that breaks it is
// reported and ends with a non-zero status (PrincipalBench::EnConsola).
#include "PrincipalBench.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <malloc.h>
#include <string>

namespace CrecimientoBench {

// The allocator keeps what it was given: a large block handed back to the
// system at each free would be faulted in again at each run, a cost of the
// allocator's thresholds (paid above them only), not of the work.
inline void AsentarMemoria()
{
    static const bool hecho = [] {
        mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
        return true;
    }();
    (void)hecho;
}

// The least thread CPU time of the work over a few runs: the machine is
// shared, and the least is the work's own.
inline double Minimo(const std::function<void()>& trabajo, int veces = 5)
{
    double minimo = std::numeric_limits<double>::max();
    for (int i = 0; i < veces; ++i) {
        const double a = PrincipalBench::TiempoHilo();
        trabajo();
        minimo = std::min(minimo, PrincipalBench::TiempoHilo() - a);
    }
    return minimo;
}

// Whether the work at the larger size costs at most (grande / chico) ·
// holgura times its cost at the smaller one. armar builds the work for a
// size (its input made outside the time). The counter crecimiento_<que> is
// the growth over the linear one (1: linear). A failure skips the
// benchmark with the reason and marks the run failed.
inline bool Lineal(benchmark::State& estado, const std::string& que, qint64 chico, qint64 grande,
                   const std::function<std::function<void()>(qint64)>& armar, double holgura = 3)
{
    AsentarMemoria();
    const std::function<void()> menor = armar(chico), mayor = armar(grande);
    // once each before the times (the allocator settles on the sizes), then
    // taken in turns: a slow spell of the machine falls on both
    menor();
    mayor();
    double tMenor = std::numeric_limits<double>::max(), tMayor = tMenor;
    for (int i = 0; i < 3; ++i) {
        tMenor = std::min(tMenor, Minimo(menor, 3));
        tMayor = std::min(tMayor, Minimo(mayor, 1));
    }
    const double lineal = double(grande) / double(chico);
    const double crecimiento = tMenor > 0 ? tMayor / tMenor / lineal : 0;
    estado.counters["crecimiento_" + que] = crecimiento;
    if (crecimiento <= holgura) return true;
    const std::string motivo = que + ": " + std::to_string(grande) + " cuesta " + std::to_string(tMayor / tMenor) + " veces " +
                               std::to_string(chico) + " (lineal: " + std::to_string(lineal) + ", tope " +
                               std::to_string(lineal * holgura) + ")";
    std::fprintf(stderr, "CRECIMIENTO NO LINEAL %s\n", motivo.c_str());
    ++PrincipalBench::Fallas();
    estado.SkipWithError(motivo.c_str());
    return false;
}

// Whether the work on a hostile input costs at most cota times the same
// work on a plain input of the same size (both built outside the time).
inline bool Cota(benchmark::State& estado, const std::string& que, const std::function<void()>& hostil,
                 const std::function<void()>& llano, double cota)
{
    AsentarMemoria();
    hostil();
    llano();
    const double tHostil = Minimo(hostil, 3), tLlano = Minimo(llano, 3);
    const double razon = tLlano > 0 ? tHostil / tLlano : 0;
    estado.counters["ratio_" + que] = razon;
    if (razon <= cota) return true;
    const std::string motivo = que + ": " + std::to_string(razon) + " veces el texto llano (tope " + std::to_string(cota) + ")";
    std::fprintf(stderr, "COTA SUPERADA %s\n", motivo.c_str());
    ++PrincipalBench::Fallas();
    estado.SkipWithError(motivo.c_str());
    return false;
}

} // namespace CrecimientoBench
