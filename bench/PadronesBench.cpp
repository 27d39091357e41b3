// Taxpayer rolls: looking a CUIT up in a generated embargo roll of 2,000,000
// records (by halving over fixed records, and line by line), against a plain
// sequential read of the same file; and the reduced copy of a 200 MB "BA"
// roll against a plain copy of it. Best of 3; the files live in a temporary
// folder that is removed at the end.
#include "rules/RutinasPadrones.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

// RIVI12_BENCH_BREVE=1: a short run, to see it end (the figures mean nothing then)
const bool kBreve = qEnvironmentVariableIntValue("RIVI12_BENCH_BREVE") == 1;
// The roll size drives both the generated files and the CUITs looked up, so the short run shrinks
// the searches as well as the generation.
const qint64 kRegistros = kBreve ? 20000 : 2000000;

// On Linux ru_maxrss is a high-water mark in kB: it never falls, so two readings differ only if
// the work between them went past the earlier peak.
long RssMaxKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Runs f three times and returns the fastest in milliseconds, since outside disturbance can only
// add time. The huge starting value is replaced by the first run.
double Mejor(const std::function<void()>& f)
{
    double mejor = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        mejor = std::min(mejor, t.nsecsElapsed() / 1e6);
    }
    return mejor;
}

// Steps of 3 keep the CUITs ascending, 11 digits long and with gaps: 20000000000, 20000000003, and
// so on. The "missing" case in main needs those gaps.
QByteArray Cuit(qint64 i) { return QByteArray::number(20000000000LL + i * 3); }

// Embargo records: 152 characters + CR LF, or 151 + CR LF for the line roll.
void GeneraEmbargo(const QString& ruta, int largo)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    QByteArray bloque;
    bloque.reserve(1 << 22);
    for (qint64 i = 0; i < kRegistros; ++i) {
        // The 8 + 11 + 13 characters put the CUIT at offset 8 and the amount at offset 19; record
        // 0 carries 0000000001000. Dashes then fill the 32 characters up to largo.
        QByteArray r = "00000001" + Cuit(i) + QByteArray::number(1000 + i % 9000).rightJustified(13, '0');
        r = r.leftJustified(largo, '-');
        bloque += r;
        bloque += "\r\n";
        // A record takes at most 154 bytes with its CR LF, so flushing 200 bytes early keeps each
        // block under 4 MB.
        if (bloque.size() > (1 << 22) - 200) {
            f.write(bloque);
            bloque.clear();
        }
    }
    f.write(bloque);
}

// Writes whole 56-byte records until the total reaches bytes, so the file may run slightly over:
// 209,715,200 asked for gives 3,744,915 records, or 209,715,240 bytes.
void GeneraBA(const QString& ruta, qint64 bytes)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    QByteArray bloque;
    for (qint64 i = 0, escritos = 0; escritos < bytes; ++i) {
        const QByteArray r = QByteArray("P;01062026;01072026;31072026;") + Cuit(i) + ";C;S;N;0,50;01\r\n";
        bloque += r;
        // Counts bytes generated, including those still waiting in bloque.
        escritos += r.size();
        if (bloque.size() > (1 << 22)) {
            f.write(bloque);
            bloque.clear();
        }
    }
    f.write(bloque);
}

void LecturaPlana(const QString& ruta)
{
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    qint64 suma = 0;
    for (;;) {
        const QByteArray b = f.read(1 << 20);
        if (b.isEmpty()) break;
        suma += b.count('\n');
    }
    // The sum can't be negative; testing it gives the count a use, so the scan isn't dropped as
    // dead work.
    if (suma < 0) std::puts("");
}

// Both files close when the function returns, so the final flush falls inside the measured time.
void CopiaPlana(const QString& origen, const QString& destino)
{
    QFile a(origen), b(destino);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (;;) {
        const QByteArray x = a.read(1 << 20);
        if (x.isEmpty()) break;
        b.write(x);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const QString fijo = dir.filePath("Padron_fijo.txt"), lineas = dir.filePath("Padron_lineas.txt");
    GeneraEmbargo(fijo, 152);
    GeneraEmbargo(lineas, 151);
    const long rssInicio = RssMaxKb();

    const double piso = Mejor([&] { LecturaPlana(lineas); });
    std::printf("Embargo roll, %lld records; plain sequential read %.1f ms\n", static_cast<long long>(kRegistros), piso);
    // With 2,000,000 records the missing CUIT is 20003000001, which falls between 20003000000 and
    // 20003000003, in the middle of the roll.
    const struct { const char* nombre; QByteArray cuit; } casos[] = {
        {"first", Cuit(0)}, {"last", Cuit(kRegistros - 1)},
        {"missing", QByteArray::number(Cuit(kRegistros / 2).toLongLong() + 1)}};
    for (const auto& c : casos) {
        const QByteArray cuit = c.cuit;
        double importe = 0;
        int lecturas = 0;
        bool hallado = false;
        // hallado and lecturas keep the values of the last of the three runs, while the time is
        // that of the fastest.
        const double tf = Mejor([&] { hallado = RutinasZebrio::BuscaEnPadronEmbargo(fijo, QString::fromLatin1(cuit), importe, lecturas); });
        std::printf("  fixed  %-7s found=%d records read=%2d  %.3f ms\n", c.nombre, hallado, lecturas, tf);
        const double tl = Mejor([&] { hallado = RutinasZebrio::BuscaEnPadronEmbargo(lineas, QString::fromLatin1(cuit), importe, lecturas); });
        std::printf("  lines  %-7s found=%d lines read=%7d  %.1f ms  ratio to floor %.2f\n", c.nombre, hallado, lecturas, tl,
                    tl / piso);
    }
    // Frees the disk space before the much larger BA roll and its copies are written.
    QFile::remove(fijo);
    QFile::remove(lineas);

    const QString ba = dir.filePath("PadronBA.txt");
    GeneraBA(ba, (kBreve ? 2LL : 200LL) * 1024 * 1024);
    const double pisoCopia = Mejor([&] { CopiaPlana(ba, dir.filePath("plana.txt")); });
    QString reducida;
    bool copiada = false;
    const double copia = Mejor([&] {
        // The path goes in through reducida and the result's size is read from it afterwards, so
        // each run must start again from the source roll.
        reducida = ba;
        copiada = RutinasPelvor::CopiaPadronIIBB(reducida, "BA", "P");
    });
    std::printf("BA roll 200 MB (%lld bytes): plain copy %.1f ms, reduced copy %.1f ms (ok=%d, %lld bytes), ratio %.2f\n",
                static_cast<long long>(QFile(ba).size()), pisoCopia, copia, copiada,
                static_cast<long long>(QFile(reducida).size()), copia / pisoCopia);
    std::printf("Peak memory: %ld kB after generating, %ld kB at the end\n", rssInicio, RssMaxKb());
    return 0;
}
