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
// and grows the ratio by 1.67 between the two sizes; the slack is 1.5. The
// machine's caches alone grow it as much (kCaches): a hostile input is
// judged with what a plain one of the same sizes takes beyond its share
// taken off.
#include "PrincipalBench.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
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

// A work measured at two sizes for the growth checks: built for a size (its
// input made outside the time), then the smaller work on as many inputs of
// its own as fit in the larger one, timed as one, and the larger one.
struct DosTamanos {
    qint64 veces;
    std::vector<std::function<void()>> menor;
    std::function<void()> mayor;
    double tMenores = 0, tMayor = 0;

    DosTamanos(qint64 chico, qint64 grande, const std::function<std::function<void()>(qint64)>& armar)
        : veces(std::max<qint64>(1, grande / chico))
    {
        for (qint64 i = 0; i < veces; ++i) menor.push_back(armar(chico));
        mayor = armar(grande);
    }
    void Menores() const
    {
        for (const std::function<void()>& m : menor) m();
    }
    void Medir()
    {
        tMenores = std::min(tMenores, Minimo([this] { Menores(); }, 2));
        tMayor = std::min(tMayor, Minimo(mayor, 2));
    }
    void Empezar()
    {
        Menores();
        mayor();
        tMenores = tMayor = std::numeric_limits<double>::max();
    }
    // the smaller work's cost for one input
    double Menor() const { return tMenores / double(veces); }
    // the larger cost over the smaller one's share of it (1: linear)
    double Crecimiento(double lineal) const { return Menor() > 0 ? tMayor / Menor() / lineal : 0; }
    // the time the larger work takes beyond the smaller one's share of it
    double Exceso(double lineal) const { return std::max(0.0, tMayor - lineal * Menor()); }
};

// How much more a linear work may cost at the larger size than its share
// from the machine alone, about twice: the smaller input's passes stay in
// the caches, the larger one's stream from memory (the slack comes on top
// of it). Measured on the machine that runs
// the checks, in turns with a hostile page: a plain page dumped costs up to
// 1.99 times its share at 6 MB, 2.08 with four more runs beside it; alone,
// 1.56, and only 1.12 more at 12 MB, where a quadratic term would double.
inline constexpr double kCaches = 2;

// Whether the work at the larger size costs at most (grande / chico) ·
// holgura times its cost at the smaller one. armar builds the work for a
// size.
//
// With armarLlano, the same work on a plain input of each size (none of
// what makes the other one hostile) is measured in turns with it: both
// stream the same buffers, so the time the plain one takes at the larger
// size beyond its share is the caches', and it is taken off the hostile
// one's before judging it (no more than the plain one's growth would give
// the hostile one). The plain one itself, caches included, may grow at most
// holgura · kCaches: a term of the common path is caught once it about
// triples the cost at the larger size. A work whose caches' share is small
// is better judged without one. The counters: crecimiento_<que>, the growth
// judged over the linear one (1: linear); crecimiento_<que>_llano, the
// plain one's.
inline bool Lineal(benchmark::State& estado, const std::string& que, qint64 chico, qint64 grande,
                   const std::function<std::function<void()>(qint64)>& armar, double holgura = 1.5,
                   const std::function<std::function<void()>(qint64)>& armarLlano = {})
{
    // the larger inputs first, then each size once: the blocks of both come
    // from memory the allocator keeps
    armar(grande + grande / 4)();
    if (armarLlano) armarLlano(grande + grande / 4)();
    // the smaller work on inputs of its own that add up to the larger one:
    // on a busy machine both then run as long, are cut as often and stream
    // as much memory
    DosTamanos obra(chico, grande, armar);
    std::optional<DosTamanos> llana;
    if (armarLlano) llana.emplace(chico, grande, armarLlano);
    // taken in turns: a slow spell of the machine falls on all. A growth
    // over the slack is measured again up to twice: a busy spell of a
    // shared machine does not come back alike, a term of the work does
    const double lineal = double(grande) / double(chico);
    const auto texto = [](auto x) { return std::to_string(x); };
    double crecimiento = 0, crecimientoLlano = 1;
    std::string motivo;
    for (int intento = 0; intento < 3; ++intento) {
        obra.Empezar();
        if (llana) llana->Empezar();
        for (int i = 0; i < 5; ++i) {
            obra.Medir();
            if (llana) llana->Medir();
        }
        const double cuota = lineal * obra.Menor();
        // the plain one's excess, but no more than its growth gives the
        // hostile one's share: a plain input that takes a costlier path
        // streams more, and would excuse a term of the hostile one
        const double caches =
            llana ? std::min(llana->Exceso(lineal), std::max(0.0, llana->Crecimiento(lineal) - 1) * cuota) : 0;
        crecimiento = cuota > 0 ? (obra.tMayor - caches) / cuota : 0;
        if (llana) crecimientoLlano = llana->Crecimiento(lineal);
        motivo.clear();
        if (llana && crecimientoLlano > holgura * kCaches)
            motivo = que + " llana: " + texto(grande) + " cuesta " + texto(crecimientoLlano * lineal) + " veces " + texto(chico) + " (lineal: " +
                     texto(lineal) + ", tope " + texto(lineal * holgura * kCaches) + ")";
        else if (crecimiento > holgura)
            motivo = que + ": " + texto(grande) + " cuesta " + texto(crecimiento * lineal) + " veces " + texto(chico) +
                     (llana ? ", quitadas las " + texto(caches / obra.Menor()) + " que la llana pasa de lo lineal" : std::string()) + " (lineal: " +
                     texto(lineal) + ", tope " + texto(lineal * holgura) + ")";
        if (motivo.empty()) break;
    }
    estado.counters["crecimiento_" + que] = crecimiento;
    if (llana) estado.counters["crecimiento_" + que + "_llano"] = crecimientoLlano;
    if (motivo.empty()) return true;
    return Falla(estado, "CRECIMIENTO NO LINEAL", motivo);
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
