// The registry store on a hive that holds one 4 MB value of another
// program's, set against floors in the same run:
// - the demo as scripts/demo runs it (the company built, then lot 1001 run
//   without a display), its folder's machine hive holding that value,
//   against the same demo on a hive without it;
// - one registry write on such a hive (a small value changed) against
//   writing the same bytes to the file's place with plain statements
//   (a temporary beside it, written, synced, renamed).
// Counters: seconds of each run, and veces_el_piso = time / floor time.
#include "platform/AlmacenRegistro.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Reloj = std::chrono::steady_clock;

// A hive of another program's holding one value of 4 MB (quotes and a
// backslash here and there, escaped as the store writes them).
QByteArray HiveGrande()
{
    QByteArray valor;
    valor.reserve(4 * 1024 * 1024 + 64);
    while (valor.size() < 4 * 1024 * 1024) valor += "linea de otro programa \\\"entre comillas\\\" C:\\\\ruta; ";
    return "[SOFTWARE\\Otro programa\\Datos]\r\n\"Grande\"=\"" + valor + "\"\r\n";
}

// scripts/demo on a new folder, its machine hive holding hive (none when
// empty); the seconds it took, or -1 when it failed.
double Demo(const QByteArray& hive)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    if (!hive.isEmpty()) {
        QDir().mkpath(carpeta + QStringLiteral("/registro"));
        Soporte::EscribirBytes(carpeta + QStringLiteral("/registro/maquina.ini"), hive);
    }
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) env.remove(QLatin1String(v));
    env.insert(QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(RIVI12_BUILD_DIR));
    env.insert(QStringLiteral("RIVI12_DEMO_DIR"), carpeta);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    const auto t0 = Reloj::now();
    p.start(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), {});
    const bool fin = p.waitForFinished(600000);
    const double segundos = std::chrono::duration<double>(Reloj::now() - t0).count();
    const QByteArray salida = p.readAll();
    if (!fin || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0
        || !salida.contains("Cantidad de comprobantes guardados: 287")) {
        std::fprintf(stderr, "scripts/demo failed:\n%s\n", salida.constData());
        return -1;
    }
    return segundos;
}

void DemoConHiveGrande(benchmark::State& state)
{
    const QByteArray grande = HiveGrande();
    double con = 0, sin = 0;
    for (auto _ : state) {
        const double piso = Demo({}), medido = Demo(grande);
        if (piso < 0 || medido < 0) {
            state.SkipWithError("scripts/demo failed");
            return;
        }
        sin += piso;
        con += medido;
        state.SetIterationTime(medido);
    }
    const double n = double(state.iterations());
    state.counters["s_con_4MB"] = con / n;
    state.counters["s_sin"] = sin / n;
    state.counters["veces_el_piso"] = sin > 0 ? con / sin : 0;
}

// The file's bytes in its place as a plain program would put them.
void ReemplazoSimple(const QString& ruta, const QByteArray& bytes)
{
    const QByteArray destino = QFile::encodeName(ruta), temporal = destino + ".piso";
    const int fd = ::open(temporal.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    for (qsizetype hecho = 0; hecho < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + hecho, size_t(bytes.size() - hecho));
        if (n <= 0) break;
        hecho += n;
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporal.constData(), destino.constData());
}

void EscrituraEnHiveGrande(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString hive = dir.filePath(QStringLiteral("maquina.ini")), aparte = dir.filePath(QStringLiteral("piso.ini"));
    Soporte::EscribirBytes(hive, HiveGrande());
    qputenv("RIVI12_REGISTRO_MAQUINA", QFile::encodeName(hive));
    using namespace AlmacenRegistro;
    HKEY k = 0;
    if (CrearClave(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tarvesco Software\\Rivi12\\Impresoras\\P"), k) != 0) {
        state.SkipWithError("no hive");
        return;
    }
    double medido = 0, piso = 0;
    int i = 0;
    for (auto _ : state) {
        const auto t0 = Reloj::now();
        EscribirValor(k, QStringLiteral("Nombre"), REG_SZ, QStringLiteral("Impresora %1").arg(++i));
        const auto t1 = Reloj::now();
        // beside the hive: a change to the hive's file would have the store read it again
        const QByteArray bytes = Soporte::LeerBytes(hive);
        const auto t2 = Reloj::now();
        ReemplazoSimple(aparte, bytes);
        const auto t3 = Reloj::now();
        medido += std::chrono::duration<double>(t1 - t0).count();
        piso += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    CerrarClave(k);
    state.counters["ms_escritura"] = medido * 1000 / double(state.iterations());
    state.counters["ms_piso"] = piso * 1000 / double(state.iterations());
    state.counters["veces_el_piso"] = piso > 0 ? medido / piso : 0;
}

} // namespace

BENCHMARK(DemoConHiveGrande)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(EscrituraEnHiveGrande)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
