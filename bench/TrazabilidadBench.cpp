// The traceability file of one movement of 1,000 serialised items with
// 10,000 serial numbers while ITSERIE (and NROSERIE) hold 100,000 or
// 1,000,000 rows, set against a floor made in the same run of one joined
// read of the same rows with a plain statement plus one write of the same
// bytes. Arguments: rows and engine (0 SQLite, 1 PostgreSQL when
// RIVI12_TEST_PG is set). Counters: files per second and the ratio
// file time / floor time.
#include "BaseBench.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "einvoice/RutinasZebrioTrazabilidad.h"
#include "platform/Interfaz.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "PrincipalBench.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

namespace CI = ConstantesInicio;
using Reloj = std::chrono::steady_clock;

// The SQL in Base repeats these two sizes as plain numbers (%1000 for the article, /10 for the
// item), so changing a constant means changing those expressions as well.
const int kItems = 1000;
const int kSeriesPorItem = 10;

// A company with one movement dated 2026-12-10 and filler from other movements, so that ITSERIE
// and NROSERIE each hold n rows. As in the constructor's early returns, ok is true only when every
// statement ran.
struct Base : BaseBench::EmpresaLogs {
    // The same day as the literal f in the constructor. The two must agree, or the movement would
    // not be found by its date.
    double fecha = Vb::FechaOle(QDate(2026, 12, 10));


    Base(int n, bool pg) : EmpresaLogs(pg, QStringLiteral("benchtraza"), false, false)
    {
        if (!ok) return;
        ok = false;
        // A global path, set before the file is generated: ArchivoTrazabilidad looks for the
        // result in a folder under this one.
        CI::CarpetaEmpresa = dir.path() + QLatin1Char('/');
        QSqlQuery q(gestion->ConexionActiva());
        auto serie = [pg](int hasta) { return BaseBench::Serie(pg, hasta); };
        const QString pad4 = BaseBench::Relleno(pg, QStringLiteral("i"), 4);
        // Spreads the filler over the 1,000 articles in turn: i = 1 gives article 0001, i = 1,000
        // gives 1000 and i = 1,001 gives 0001 again.
        const QString padArt = BaseBench::Relleno(pg, QStringLiteral("(i-1)%1000+1"), 4);
        const QString padSerie = BaseBench::Relleno(pg, QStringLiteral("i"), 9);
        // Integer division groups the serials by ten: i = 1 to 10 give item 0001, i = 11 gives
        // 0002 and i = 10,000 gives 1000.
        const QString padItem = BaseBench::Relleno(pg, QStringLiteral("(i-1)/10+1"), 4);
        const QString f = QStringLiteral("'2026-12-10 00:00:00'");
        // The filler differs from the measured movement in date, in movement code and in the
        // serials' first letter (X against S), so it adds volume without adding rows to the
        // result.
        const QString otra = QStringLiteral("'2025-01-01 00:00:00'");
        // With n = 100,000 this leaves 90,000 filler rows beside the movement's 10,000. n must not
        // be below 10,000, or the count turns negative.
        const int otras = n - kItems * kSeriesPorItem;
        // Filler serials are grouped about fifty to a movement by i/50, padded to 13 digits in
        // each engine's own way. ANALYZE comes last so that the planner's statistics describe the
        // filled tables.
        const QStringList sentencias{
            QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI121ING','Ingreso        RM')"),
            QStringLiteral("INSERT INTO ITCABEZA (FECEMISION,CODMOV,NROCOMP,LETRA,NROREAL,CLIENTE) VALUES (") + f +
                QStringLiteral(",'ING','0000100000001','A','0000100000001','C1')"),
            QStringLiteral("INSERT INTO ARTICULO (NUMERO,CODBARRAS,NROSERIE,PARTIDA) SELECT 'A'||") + pad4 +
                QStringLiteral(",'0779000'||") + pad4 + QStringLiteral(",'S','N' FROM (") + serie(kItems) + QStringLiteral(") t"),
            QStringLiteral("INSERT INTO ITITEMS (FECEMISION,CODMOV,NROCOMP,LETRA,ITEM,ARTICULO,SIGNO,UNIDADES,PARTIDA) SELECT ") + f +
                QStringLiteral(",'ING','0000100000001','A',") + pad4 + QStringLiteral(",'A'||") + pad4 +
                QStringLiteral(",1,10,'L1' FROM (") + serie(kItems) + QStringLiteral(") t"),
            // the movement's serials: ten per item
            QStringLiteral("INSERT INTO ITSERIE (FECEMISION,CODMOV,NROCOMP,LETRA,ITEM,NROSERIE,ARTICULO) SELECT ") + f +
                QStringLiteral(",'ING','0000100000001','A',") + padItem + QStringLiteral(",'S'||") + padSerie +
                QStringLiteral(",'A'||") + padItem + QStringLiteral(" FROM (") + serie(kItems * kSeriesPorItem) + QStringLiteral(") t"),
            QStringLiteral("INSERT INTO NROSERIE (ARTICULO,NUMERO,FECHAVTO) SELECT 'A'||") + padItem + QStringLiteral(",'S'||") +
                padSerie + QStringLiteral(",'2028-01-31 00:00:00' FROM (") + serie(kItems * kSeriesPorItem) + QStringLiteral(") t"),
            // years of other movements
            QStringLiteral("INSERT INTO ITSERIE (FECEMISION,CODMOV,NROCOMP,LETRA,ITEM,NROSERIE,ARTICULO) SELECT ") + otra +
                QStringLiteral(",'VTA',") + (pg ? QStringLiteral("lpad((i/50)::text,13,'0')") : QStringLiteral("substr('0000000000000'||(i/50),-13,13)")) +
                QStringLiteral(",'A','0001','X'||") + padSerie + QStringLiteral(",'A'||") + padArt + QStringLiteral(" FROM (") +
                serie(otras) + QStringLiteral(") t"),
            QStringLiteral("INSERT INTO NROSERIE (ARTICULO,NUMERO,FECHAVTO) SELECT 'A'||") + padArt + QStringLiteral(",'X'||") +
                padSerie + QStringLiteral(",NULL FROM (") + serie(otras) + QStringLiteral(") t"),
            QStringLiteral("ANALYZE"),
        };
        // Stops at the first statement that fails and prints it with the engine's message; ok is
        // still false at that point.
        for (const QString& s : sentencias)
            if (!q.exec(s)) {
                std::fprintf(stderr, "%s\n%s\n", qPrintable(s), qPrintable(q.lastError().text()));
                return;
            }
        Types::ParametrosEmpresa = {};
        RutinasGenerales::LetraRemitos = QStringLiteral("R");
        ok = true;
    }
};

// The floor: the same rows in one joined read, and the same bytes written once.
double Piso(Base& b, const QByteArray& bytes)
{
    // The clock covers the query, the reading of its rows and the write, which together make the
    // floor.
    const auto t0 = Reloj::now();
    QSqlQuery q(b.gestion->ConexionActiva());
    // Forward-only spares Qt from caching rows already passed, which would add to the floor.
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ITITEMS.ITEM,ITITEMS.SIGNO,ITITEMS.UNIDADES,ITITEMS.PARTIDA,ARTICULO.CODBARRAS,ITSERIE.NROSERIE,"
                          "NROSERIE.FECHAVTO FROM ITITEMS,ARTICULO,ITSERIE,NROSERIE WHERE ITITEMS.FECEMISION='2026-12-10 00:00:00'"
                          " AND ITITEMS.CODMOV='ING' AND ITITEMS.NROCOMP='0000100000001' AND ITITEMS.LETRA='A'"
                          " AND ARTICULO.NUMERO=ITITEMS.ARTICULO AND ITSERIE.FECEMISION=ITITEMS.FECEMISION"
                          " AND ITSERIE.CODMOV=ITITEMS.CODMOV AND ITSERIE.NROCOMP=ITITEMS.NROCOMP AND ITSERIE.LETRA=ITITEMS.LETRA"
                          " AND ITSERIE.ITEM=ITITEMS.ITEM AND NROSERIE.ARTICULO=ITSERIE.ARTICULO AND NROSERIE.NUMERO=ITSERIE.NROSERIE"
                          " ORDER BY ITITEMS.ITEM,ITSERIE.NROSERIE"));
    int filas = 0;
    while (q.next()) {
        // Seven is the number of columns in the SELECT above; reading them all charges the floor
        // for fetching each value.
        for (int c = 0; c < 7; ++c) benchmark::DoNotOptimize(q.value(c));
        ++filas;
    }
    // The join must give one row per serial, 1,000 x 10. With fewer, the floor would be too cheap
    // and the ratio too high.
    if (filas != kItems * kSeriesPorItem) std::abort();
    QFile f(b.dir.path() + QStringLiteral("/piso.csv"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
    // Closing inside the clock makes the floor pay for flushing what QFile still buffers.
    f.close();
    return std::chrono::duration<double>(Reloj::now() - t0).count();
}

void ArchivoTrazabilidad(benchmark::State& state)
{
    const bool pg = state.range(1) == 1;
    if (pg && Soporte::OpcionesPostgres().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_PG not set");
        return;
    }
    Base b(int(state.range(0)), pg);
    if (!b.ok) {
        state.SkipWithError("no database");
        return;
    }
    const QString carpeta = b.dir.path() + QStringLiteral("/Verifarma");
    double nuestro = 0, piso = 0;
    for (auto _ : state) {
        const auto t0 = Reloj::now();
        if (!RutinasZebrio::GeneraArchivoTrazabilidad(b.fecha, QStringLiteral("ING"), QStringLiteral("0000100000001"),
                                                      QStringLiteral("A"), QStringLiteral("RM")))
            std::abort();
        // The time is taken before the checks below, so listing the folder and reading the file
        // back are not charged to the generator.
        nuestro += std::chrono::duration<double>(Reloj::now() - t0).count();
        const QStringList archivos = QDir(carpeta).entryList(QDir::Files);
        // Exactly one file is expected, which holds on every pass only because the file is removed
        // further down.
        if (archivos.size() != 1) std::abort();
        QFile f(carpeta + QLatin1Char('/') + archivos.first());
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        const QByteArray bytes = f.readAll();
        f.close();
        // One line per serial and one more: 10,001 line ends. This catches a file that is cut
        // short or has repeated rows.
        if (bytes.count('\n') != 1 + kItems * kSeriesPorItem) std::abort();
        QFile::remove(f.fileName());
        // The floor gets the very bytes just generated, so both sides write the same amount.
        piso += Piso(b, bytes);
    }
    state.counters["archivos/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["archivo/piso"] = piso > 0 ? nuestro / piso : 0;
}

} // namespace

// The fixed count of 5 avoids the library's trial runs, each of which would call the function anew
// and fill up to a million rows per table again.
BENCHMARK(ArchivoTrazabilidad)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // EnConsola creates the Qt application and puts a console in place of the message boxes, so an
    // error cannot leave the run waiting for a person.
    return PrincipalBench::EnConsola(argc, argv);
}
