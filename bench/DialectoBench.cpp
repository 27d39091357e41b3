// SQL dialect translation as statements grow: the cost of translating a
// statement set against copying it, per engine.
#include "data/DialectoSqlite.h"
#include "data/clsConexion.h"

#include <benchmark/benchmark.h>

namespace {

// Each column adds six select items, so 16 columns give 96. The last item is a quoted literal
// holding LEN( and &, text that looks like code; the WHERE tail is joined after arg().
QString Sentencia(int columnas)
{
    QString s = QStringLiteral("SELECT ");
    for (int i = 0; i < columnas; ++i) {
        if (i) s += QStringLiteral(", ");
        s += QStringLiteral("LEFT$(C%1,3) AS A%1, RIGHT$(C%1,8), UCASE(N%1), YEAR(F%1), ROUND(I%1,2), 'LEN(%1) & x'").arg(i);
    }
    return s + QStringLiteral(" FROM T WHERE F >= #03/15/2024# AND N LIKE 'A%'");
}

void Copia(benchmark::State& estado)
{
    // The statement is built outside the timed loop. QString shares its data on copy, so without
    // detach() the loop would time a reference count and not the characters copied.
    const QString s = Sentencia(int(estado.range(0)));
    for (auto _ : estado) {
        QString c = s;
        c.detach();
        benchmark::DoNotOptimize(c);
    }
}

void Motor(benchmark::State& estado, const char* motor)
{
    // The connection is never opened here: type and version are set by hand and CorrigeSQL gets
    // only text.
    clsConexion con;
    con.SetTipoDeBase(QString::fromLatin1(motor));
    con.SetVersionBaseDeDatos(QStringLiteral("9.6"));
    const QString s = Sentencia(int(estado.range(0)));
    for (auto _ : estado) benchmark::DoNotOptimize(con.CorrigeSQL(s));
}

void Sqlite(benchmark::State& estado)
{
    // Two passes are timed together: CorrigeSQL as ACCESS, then Traducir on its result.
    clsConexion con;
    con.SetTipoDeBase(QStringLiteral("ACCESS"));
    const QString s = Sentencia(int(estado.range(0)));
    for (auto _ : estado) benchmark::DoNotOptimize(DialectoSqlite::Traducir(con.CorrigeSQL(s)));
}

} // namespace

BENCHMARK(Copia)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK_CAPTURE(Motor, postgresql, "POSTGRESQL")->Arg(1)->Arg(4)->Arg(16);
BENCHMARK_CAPTURE(Motor, sql_server, "SQL SERVER")->Arg(1)->Arg(4)->Arg(16);
BENCHMARK_CAPTURE(Motor, oracle, "ORACLE")->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(Sqlite)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK_MAIN();
