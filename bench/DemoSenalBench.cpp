// The server build's promise to a signal, in time: SIGINT while the builder
// waits on a server that took the link and stays silent (a relay holds the
// answer to its checks, or to a statement of its scripts while a new link is
// answered, where the undo then runs), and the time from the signal to the
// builder's end, against the second the set-up promises (veces_el_segundo =
// ms / 1000). The tests check that the builder never waits for the silent
// server; this measures how long it takes, which a loaded machine stretches.
// On PostgreSQL (RIVI12_TEST_PG) and MariaDB (RIVI12_TEST_MYSQL); a server
// not named is skipped.
#include "support/CompaniaServidor.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

// One build stopped so: the ms from the signal to its end, or -1 when it
// never waited on the server or did not end by the signal.
qint64 SenalEnSilencio(const Soporte::CompaniaServidor& compania, const QByteArray& silencio, bool otros)
{
    Soporte::Relevo relevo(Soporte::Valor(compania.mysql, "host"), Soporte::Valor(compania.mysql, "port").toInt());
    relevo.RetenerTras(silencio, 60000);
    if (otros) relevo.OtrosPasan();
    QProcess p;
    Soporte::LanzarConClave(p, QStringLiteral(RIVI12_DEMO), compania.Argumentos(QStringLiteral("127.0.0.1"), relevo.Puerto()), compania.clave);
    for (int i = 0; i < 6000 && relevo.RetenidoDesde() <= 0 && p.state() != QProcess::NotRunning; ++i) p.waitForFinished(10);
    if (p.state() == QProcess::NotRunning) return -1;
    // the call on its way
    p.waitForFinished(300);
    QElapsedTimer reloj;
    reloj.start();
    ::kill(pid_t(p.processId()), SIGINT);
    const Soporte::Corrida c = Soporte::Acabar(p);
    const qint64 ms = reloj.elapsed();
    if (c.senal != SIGINT || relevo.Soltado()) {
        std::fprintf(stderr, "the build did not end by the signal:\n%s\n", qPrintable(c.salida));
        return -1;
    }
    return ms;
}

// silencio: what the builder sends as the server goes silent; otros: a new link is answered
void SenalConServidorMudo(benchmark::State& state, bool mysql, const char* silencio, bool otros)
{
    if (qEnvironmentVariableIsEmpty(mysql ? "RIVI12_TEST_MYSQL" : "RIVI12_TEST_PG")) {
        state.SkipWithError(mysql ? "no MariaDB server (RIVI12_TEST_MYSQL)" : "no PostgreSQL server (RIVI12_TEST_PG)");
        return;
    }
    const Soporte::CompaniaServidor compania(mysql, QStringLiteral("banco"), true);
    if (!compania.listo) {
        state.SkipWithError("the test company could not be made on the server");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const qint64 ms = SenalEnSilencio(compania, QByteArray(silencio), otros);
        if (ms < 0) {
            state.SkipWithError("the build did not wait on the server, or did not end by the signal");
            return;
        }
        total += double(ms);
        state.SetIterationTime(double(ms) / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["ms_senal_al_fin"] = total / n;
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
    return 0;
}
