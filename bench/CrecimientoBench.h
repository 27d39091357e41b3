#pragma once
// A linear promise checked by the run that measures it: the same work at
// two sizes, the larger allowed its share of the growth with some slack (a
// ratio of this run's own times, never a time). A run that breaks it is
// reported and ends with a non-zero status (PrincipalBench::EnConsola).
//
// The allocator is the program's, as it comes: no setting is made. It
// serves a block from memory it kept, or maps it afresh (and pays a fault
// for each page) when the block is as large as the largest it has given
// back, a threshold that rises with the blocks the program frees. Two sizes
// on either side of it measure the allocator, not the work. So each size
// is measured after the work has run once on a larger input (a quarter
// more than the larger size): both sizes then lie below the threshold, as
// they do in a program that has met a larger answer. A block beyond the
// threshold's own ceiling (32 MiB) is mapped afresh whatever came before:
// the texts' larger size is the largest whose blocks stay below it in every
// work measured here (6 MB of text; kGrande), and the smaller one a
// sixteenth of it. A quadratic term that doubles the cost at the largest
// answer the transport keeps (8 MB) costs 1.75 times the linear one at 6 MB
// and grows the ratio by 1.67 between the two sizes; the slack is 1.5.
#include "PrincipalBench.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace CrecimientoBench {

// The larger size of the checks, in characters (the largest answer body
// the transport keeps is 8 MB: TransporteHttp::Ajustes).
inline constexpr qint64 kGrande = 6 * 1024 * 1024;
inline constexpr qint64 kDosMegas = 2 * 1024 * 1024;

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

// A failed check: reported, the benchmark skipped with the reason and the
// run marked failed.
inline bool Falla(benchmark::State& estado, const char* titulo, const std::string& motivo)
{
    std::fprintf(stderr, "%s %s\n", titulo, motivo.c_str());
    ++PrincipalBench::Fallas();
    estado.SkipWithError(motivo.c_str());
    return false;
}

// Whether the work at the larger size costs at most (grande / chico) ·
// holgura times its cost at the smaller one. armar builds the work for a
// size (its input made outside the time). The counter crecimiento_<que> is
// the growth over the linear one (1: linear).
inline bool Lineal(benchmark::State& estado, const std::string& que, qint64 chico, qint64 grande,
                   const std::function<std::function<void()>(qint64)>& armar, double holgura = 1.5)
{
    // the larger input first, then each size once: the blocks of both come
    // from memory the allocator keeps
    armar(grande + grande / 4)();
    // the smaller work on as many inputs of its own as fit in the larger
    // one, timed as one: on a busy machine both then run as long, are cut
    // as often and stream as much memory
    const qint64 veces = std::max<qint64>(1, grande / chico);
    std::vector<std::function<void()>> menor;
    for (qint64 i = 0; i < veces; ++i) menor.push_back(armar(chico));
    const std::function<void()> mayor = armar(grande);
    const std::function<void()> menores = [&] {
        for (const std::function<void()>& m : menor) m();
    };
    menores();
    mayor();
    // taken in turns: a slow spell of the machine falls on both. A growth
    // over the slack is measured again up to twice: a busy spell of a
    // shared machine does not come back alike, a term of the work does
    double tMenores = std::numeric_limits<double>::max(), tMayor = tMenores;
    const double lineal = double(grande) / double(chico);
    double crecimiento = 0;
    for (int intento = 0; intento < 3; ++intento) {
        tMenores = tMayor = std::numeric_limits<double>::max();
        for (int i = 0; i < 5; ++i) {
            tMenores = std::min(tMenores, Minimo(menores, 2));
            tMayor = std::min(tMayor, Minimo(mayor, 2));
        }
        const double tMenor = tMenores / double(veces);
        crecimiento = tMenor > 0 ? tMayor / tMenor / lineal : 0;
        if (crecimiento <= holgura) break;
    }
    estado.counters["crecimiento_" + que] = crecimiento;
    if (crecimiento <= holgura) return true;
    return Falla(estado, "CRECIMIENTO NO LINEAL",
                 que + ": " + std::to_string(grande) + " cuesta " + std::to_string(crecimiento * lineal) + " veces " + std::to_string(chico) +
                     " (lineal: " + std::to_string(lineal) + ", tope " + std::to_string(lineal * holgura) + ")");
}

// Whether the work on a hostile input costs at most cota times the same
// work on a plain input of the same size (both built outside the time, both
// run once before, so that they meet the allocator alike).
inline bool Cota(benchmark::State& estado, const std::string& que, const std::function<void()>& hostil,
                 const std::function<void()>& llano, double cota)
{
    hostil();
    llano();
    double tHostil = std::numeric_limits<double>::max(), tLlano = tHostil;
    for (int i = 0; i < 2; ++i) {
        tHostil = std::min(tHostil, Minimo(hostil, 3));
        tLlano = std::min(tLlano, Minimo(llano, 3));
    }
    const double razon = tLlano > 0 ? tHostil / tLlano : 0;
    estado.counters["ratio_" + que] = razon;
    if (razon <= cota) return true;
    return Falla(estado, "COTA SUPERADA", que + ": " + std::to_string(razon) + " veces el texto llano (tope " + std::to_string(cota) + ")");
}

} // namespace CrecimientoBench
