// The record engine's own cost per row, on the widest record of the program
// (supplier vouchers, 124 columns), set against floors in the same run:
// - LeerDeRecordset against reading every field of the row by index;
// - Propiedad by name (write and read of every column) against the typed
//   accessors of the same columns.
// Counters: rows per second and the ratio engine time / floor time.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"
#include "records/suppliers/ClsCtaprocomp.h"
#include "support/ConexionPrueba.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using Reloj = std::chrono::steady_clock;

// A temporary company database on SQLite holding the given number of vouchers. The constructor
// returns at the first step that fails and leaves ok false, so callers must test ok before using
// con. dir is declared before con, so con is released first and the folder is removed after it.
struct Base {
    QTemporaryDir dir;
    std::shared_ptr<clsConexion> con = std::make_shared<clsConexion>();
    bool ok = false;

    explicit Base(int filas)
    {
        if (!Soporte::ApuntaSqlite(*con, dir.path() + QStringLiteral("/gestion.db"))) return;
        con->SetDirectorioEmpresa(dir.path() + QLatin1Char('/'));
        if (!con->OpenDB(QStringLiteral("Gestion"))) return;
        con->SetMostrarErrores(false);
        con->SetAppUserLoggin(QStringLiteral("BENCH"));
        // The scripts create the tables, so they run before the first Grabar. RIVI_SOURCE_DIR must
        // be a string literal, as it is joined to "/db" at compile time.
        if (!EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"))) return;
        // One transaction holds all the inserts: outside one, SQLite commits every statement by
        // itself, which would make the 10,000-row setup slow.
        con->Execute(QStringLiteral("BEGIN"));
        ClsCtaprocomp c;
        c.ConexionActiva(con);
        for (int i = 0; i < filas; ++i) {
            // Suppliers repeat every 50 rows while the internal number does not: rows 7 and 57 are
            // both P7, with 000000000007 and 000000000057.
            c.Proveedor(QStringLiteral("P%1").arg(i % 50));
            c.NROINTERNO(QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')));
            c.CODIGO(QStringLiteral("FA"));
            c.TOTALML(100.0 + i);
            c.FecEmision(45000 + i % 300);
            c.COMENTARIO(QStringLiteral("Comentario %1").arg(i));
            if (!c.Grabar(QStringLiteral("I"))) return;
        }
        con->Execute(QStringLiteral("COMMIT"));
        ok = true;
    }
};

void LeerDeRecordset(benchmark::State& state)
{
    Base b(int(state.range(0)));
    if (!b.ok) {
        state.SkipWithError("no database");
        return;
    }
    Recordset rs;
    b.con->OpenRecordset(QStringLiteral("SELECT * FROM CTAPROCOMP"), rs, 3, 3);
    ClsCtaprocomp c;
    double motor = 0, piso = 0;
    qint64 filas = 0;
    for (auto _ : state) {
        auto t0 = Reloj::now();
        // MoveFirst rewinds the recordset opened before the loop, so the query itself stays out of
        // both times.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            c.LeerDeRecordset(rs);
            ++filas;
        }
        auto t1 = Reloj::now();
        // One buffer serves all the rows, so the floor pays for its allocation once per pass and
        // then for one assignment per field.
        std::vector<QVariant> valores(size_t(rs.FieldCount()));
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            for (int f = 0; f < rs.FieldCount(); ++f) valores[size_t(f)] = rs.Field(f);
        auto t2 = Reloj::now();
        motor += std::chrono::duration<double>(t1 - t0).count();
        piso += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(c.TOTALML());
    }
    state.counters["filas/s"] = benchmark::Counter(double(filas), benchmark::Counter::kIsRate);
    // 1 means the engine costs as much as plain field reads, 3 three times as much.
    state.counters["motor/piso"] = piso > 0 ? motor / piso : 0;
}

void PropiedadPorNombre(benchmark::State& state)
{
    ClsCtaprocomp c;
    const auto& columnas = ClsCtaprocomp::Definicion().columnas;
    QStringList nombres;
    // Names are lowered here, outside the clock, so the timed part is the lookup and the access.
    for (const auto& col : columnas) nombres << QString::fromLatin1(col.nombre).toLower();
    double motor = 0, piso = 0;
    for (auto _ : state) {
        auto t0 = Reloj::now();
        for (const QString& n : nombres) {
            const QVariant v = c.Propiedad(n);
            c.Propiedad(n, v);
        }
        auto t1 = Reloj::now();
        for (int i = 0; i < int(columnas.size()); ++i) {
            // The accessor must match the column's type. Types without a case of their own go
            // through the double accessors, so a new TipoCampo would land there too.
            switch (columnas[size_t(i)].tipo) {
            case Registros::TipoCampo::Texto: c.PoneTexto(i, c.LeeTexto(i)); break;
            case Registros::TipoCampo::Simple: c.PoneSimple(i, c.LeeSimple(i)); break;
            case Registros::TipoCampo::Entero: c.PoneEntero(i, c.LeeEntero(i)); break;
            case Registros::TipoCampo::Largo: c.PoneLargo(i, c.LeeLargo(i)); break;
            default: c.PoneDoble(i, c.LeeDoble(i)); break;
            }
        }
        auto t2 = Reloj::now();
        motor += std::chrono::duration<double>(t1 - t0).count();
        piso += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["columnas/s"] =
        benchmark::Counter(double(state.iterations()) * double(columnas.size()), benchmark::Counter::kIsRate);
    state.counters["motor/piso"] = piso > 0 ? motor / piso : 0;
}

} // namespace

// Two sizes, so that a per-row cost that grows with the table shows as a change in the ratio.
BENCHMARK(LeerDeRecordset)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PropiedadPorNombre);

int main(int argc, char** argv)
{
    // Created before the benchmarks run because Qt loads its SQL drivers as plugins and needs the
    // application object for that.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
