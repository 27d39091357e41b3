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
// machine's caches alone grow it as much (kCaches): a work may be judged
// with what a plain pass over its buffers, none of its code run, takes
// beyond its share taken off.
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
};

// How much more a linear work may cost at the larger size than its share
// from the machine alone, about twice: the smaller input's passes stay in
// the caches, the larger one's stream from memory (the slack comes on top
// of it). Measured on the machine that runs the checks: a plain page dumped
// costs up to 1.99 times its share at 6 MB, 2.08 with four more runs beside
// it; alone, 1.56, and only 1.12 more at 12 MB, where a quadratic term would
// double.
inline constexpr double kCaches = 2;

// A plain pass over a text, none of the code judged: each character read
// and written into a text of its length, as a work that reads the text and
// writes what it makes of it.
inline std::function<void()> Pase(const QString& texto)
{
    return [texto] {
        QString copia(texto.size(), Qt::Uninitialized);
        QChar* destino = copia.data();
        for (const QChar c : texto) *destino++ = c;
        benchmark::DoNotOptimize(copia.constData());
        benchmark::ClobberMemory();
    };
}

// Whether the work at the larger size costs at most (grande / chico) ·
// holgura times its cost at the smaller one. armar builds the work for a
// size.
//
// With armarPase, a plain pass over the work's buffers at each size (Pase:
// the same bytes read and written, none of the work's code run) is measured
// in turns with it. The pass does nothing but stream those bytes, so the
// caches slow it at the larger size at least as much as they slow the work:
// its growth beyond the linear one is taken off the work's before judging
// it, never more than kCaches allows. It runs no code of the work, so a
// term of any path the work takes shows whole. A work whose caches' share
// is small is better judged without one. The counters: crecimiento_<que>,
// the growth judged over the linear one (1: linear);
// crecimiento_<que>_pase, the pass's own.
inline bool Lineal(benchmark::State& estado, const std::string& que, qint64 chico, qint64 grande,
                   const std::function<std::function<void()>(qint64)>& armar, double holgura = 1.5,
                   const std::function<std::function<void()>(qint64)>& armarPase = {})
{
    // the larger inputs first, then each size once: the blocks of both come
    // from memory the allocator keeps
    armar(grande + grande / 4)();
    if (armarPase) armarPase(grande + grande / 4)();
    // the smaller work on inputs of its own that add up to the larger one:
    // on a busy machine both then run as long, are cut as often and stream
    // as much memory
    DosTamanos obra(chico, grande, armar);
    std::optional<DosTamanos> pase;
    if (armarPase) pase.emplace(chico, grande, armarPase);
    // taken in turns: a slow spell of the machine falls on all. A growth
    // over the slack is measured again up to twice: a busy spell of a
    // shared machine does not come back alike, a term of the work does
    const double lineal = double(grande) / double(chico);
    const auto texto = [](auto x) { return std::to_string(x); };
    double crecimiento = 0, crecimientoPase = 1;
    std::string motivo;
    for (int intento = 0; intento < 3; ++intento) {
        obra.Empezar();
        if (pase) pase->Empezar();
        for (int i = 0; i < 5; ++i) {
            obra.Medir();
            if (pase) pase->Medir();
        }
        const double cuota = lineal * obra.Menor();
        if (pase) crecimientoPase = pase->Crecimiento(lineal);
        // the caches' share of the work's time at the larger size
        const double caches = pase ? std::clamp(crecimientoPase - 1, 0.0, kCaches - 1) * cuota : 0;
        crecimiento = cuota > 0 ? (obra.tMayor - caches) / cuota : 0;
        motivo.clear();
        if (crecimiento > holgura)
            motivo = que + ": " + texto(grande) + " cuesta " + texto(crecimiento * lineal) + " veces " + texto(chico) +
                     (pase ? ", quitadas las " + texto(caches / obra.Menor()) + " que un pase llano pasa de lo lineal" : std::string()) +
                     " (lineal: " + texto(lineal) + ", tope " + texto(lineal * holgura) + ")";
        if (motivo.empty()) break;
    }
    estado.counters["crecimiento_" + que] = crecimiento;
    if (pase) estado.counters["crecimiento_" + que + "_pase"] = crecimientoPase;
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
