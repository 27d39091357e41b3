// The server build's promise to a signal, in time: SIGINT while the builder
// waits on a server that took the link and stays silent (a relay holds the
// answer to its checks, or to a statement of its scripts while a new link is
// answered, where the undo then runs), and the time from the signal to the
// builder's end. The set-up promises that the build stops, undoes and ends
// within a second whatever the server does; each signal here must end the
// build within kCotaMs, that second with as much again for a loaded machine
// (the undo alone may take most of its second there, and the process still
// has to end), or the run fails with status 1. A build that waits the
// server out, ends otherwise or never reaches the silence fails it too.
// On PostgreSQL (RIVI12_TEST_PG) and MariaDB (RIVI12_TEST_MYSQL): a server
// not named is skipped with the reason, and under CI=true fails the run.
#include "support/CompaniaServidor.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// The most a signal may take to end the build, in ms.
constexpr qint64 kCotaMs = 2000;
// How long a build past its bound is still waited for, to say when it ended.
constexpr int kEsperaMs = 10000;

int gFallas = 0;

std::string gCaso;   // the case running, for its failures

// A broken promise or a case that could not measure it: said, the case
// stopped and the run marked failed.
void Falla(benchmark::State& state, const std::string& motivo, const QString& salida = {})
{
    std::fprintf(stderr, "DemoSenalBench, %s: %s\n", gCaso.c_str(), motivo.c_str());
    if (!salida.isEmpty()) std::fprintf(stderr, "the builder said:\n%s\n", qPrintable(salida));
    ++gFallas;
    state.SkipWithError(motivo.c_str());
}

// One build stopped so: the ms from the signal to its end, or -1 with the
// failure said when it could not be measured or the build did not end by
// the signal.
qint64 SenalEnSilencio(benchmark::State& state, const Soporte::CompaniaServidor& compania, const QByteArray& silencio,
                       bool otros)
{
    Soporte::Relevo relevo(Soporte::Valor(compania.mysql, "host"), Soporte::Valor(compania.mysql, "port").toInt());
    relevo.RetenerTras(silencio, 60000);
    if (otros) relevo.OtrosPasan();
    QProcess p;
    Soporte::LanzarConClave(p, QStringLiteral(RIVI12_DEMO), compania.Argumentos(QStringLiteral("127.0.0.1"), relevo.Puerto()), compania.clave);
    for (int i = 0; i < 6000 && relevo.RetenidoDesde() <= 0 && p.state() != QProcess::NotRunning; ++i) p.waitForFinished(10);
    if (relevo.RetenidoDesde() <= 0) {
        const bool vivo = p.state() != QProcess::NotRunning;
        if (vivo) ::kill(pid_t(p.processId()), SIGKILL), p.waitForFinished();
        Falla(state, vivo ? "the server was not silenced within 60 s: nothing measured"
                          : "the build ended before the server went silent: nothing measured",
              QString::fromLocal8Bit(p.readAll()));
        return -1;
    }
    // the call on its way
    p.waitForFinished(300);
    if (p.state() == QProcess::NotRunning) {
        Falla(state, "the build ended by itself while the server was silent: nothing measured", QString::fromLocal8Bit(p.readAll()));
        return -1;
    }
    QElapsedTimer reloj;
    reloj.start();
    ::kill(pid_t(p.processId()), SIGINT);
    const bool acabo = p.waitForFinished(int(kCotaMs) + kEsperaMs);
    const qint64 ms = reloj.elapsed();
    if (!acabo) {
        // its own session (LanzarConClave): the whole group goes
        ::kill(-pid_t(p.processId()), SIGKILL);
        p.waitForFinished();
        Falla(state, "the build had not ended " + std::to_string(ms) + " ms after SIGINT (bound " + std::to_string(kCotaMs) + " ms)",
              QString::fromLocal8Bit(p.readAll()));
        return -1;
    }
    const QString salida = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() != QProcess::CrashExit || p.exitCode() != SIGINT || relevo.Soltado()) {
        Falla(state, "the build did not end by the signal (" + std::string(relevo.Soltado() ? "it waited the server out" : "status")
                         + " " + std::to_string(p.exitCode()) + ")",
              salida);
        return -1;
    }
    if (ms > kCotaMs) {
        Falla(state, "the build ended " + std::to_string(ms) + " ms after SIGINT, past its bound of " + std::to_string(kCotaMs) + " ms",
              salida);
        return -1;
    }
    return ms;
}

// silencio: what the builder sends as the server goes silent; otros: a new link is answered
void SenalConServidorMudo(benchmark::State& state, bool mysql, const char* silencio, bool otros)
{
    gCaso = std::string(mysql ? "MariaDB" : "PostgreSQL") + ", silent after \"" + silencio + "\"";
    const QString falta = Soporte::FaltaServidor(mysql ? QStringLiteral("mysql") : QStringLiteral("postgresql"));
    if (!falta.isEmpty()) {
        if (Soporte::EnCI()) Falla(state, falta.toStdString() + " under CI");
        else state.SkipWithError(falta.toStdString().c_str());
        return;
    }
    const Soporte::CompaniaServidor compania(mysql, QStringLiteral("banco"), true);
    if (!compania.listo) {
        Falla(state, "the test company could not be made on the server");
        return;
    }
    double total = 0, mayor = 0;
    for (auto _ : state) {
        const qint64 ms = SenalEnSilencio(state, compania, QByteArray(silencio), otros);
        if (ms < 0) return;
        total += double(ms);
        mayor = std::max(mayor, double(ms));
        state.SetIterationTime(double(ms) / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["ms_senal_al_fin"] = total / n;
    state.counters["ms_mayor"] = mayor;
    state.counters["veces_el_segundo"] = total / n / 1000.0;
}

} // namespace

BENCHMARK_CAPTURE(SenalConServidorMudo, postgresql_controles, false, "relkind", false)
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SenalConServidorMudo, mysql_controles, true, "information_schema", false)
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SenalConServidorMudo, postgresql_guion, false, "CREATE TABLE", true)
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SenalConServidorMudo, mysql_guion, true, "CREATE TABLE", true)
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Soporte::BorrarBasesCreadas();
    if (gFallas > 0) std::fprintf(stderr, "DemoSenalBench: %d case(s) failed\n", gFallas);
    return gFallas > 0 ? 1 : 0;
}
