// Loading pickers and coded grid columns from the parameter table as TABLAS
// grows: the generic list loader over a 500-row family and a value-item
// loader over another, each set against reading the same 500 rows by key
// range with a plain statement in the same run. The prefix scan's plan is
// printed so that a full scan shows.
#include "codes/FilasParametros.h"
#include "codes/RutinasZebrioCombos.h"
#include "codes/RutinasZebrioValores.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/clsConexion.h"
#include "platform/ColumnaGrilla.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// Chosen when the benchmark is registered and passed down unchanged: it decides how Base opens its
// database, which ANALYZE and EXPLAIN wording is sent, and whether Carga may skip.
enum class Motor { Sqlite, Postgres };

// Pads with blanks or cuts, so the result has exactly n characters; the fixed columns built below
// rely on that. "COMPROBANTE 5" gains two blanks at width 15, while "COMPROBANTE 123" already
// fills it.
QString Relleno(const QString& t, int n) { return t.leftJustified(n, QLatin1Char(' '), true); }

// A management database with `total` parameter rows: 500 voucher codes
// (SI121), 500 sale conditions (SI081) and the rest spread over other
// families before and after them.
class Base {
public:
    // Any failed step returns early and leaves valida_ false, so the caller has to check Valida()
    // before using the connection.
    Base(Motor motor, int total)
    {
        con_ = std::make_shared<clsConexion>();
        if (motor == Motor::Postgres) {
            const QString nombre = Soporte::CrearBasePostgres(QStringLiteral("benchcod"));
            if (nombre.isEmpty()) return;
            Soporte::ApuntaPostgres(*con_, nombre);
            con_->SetVersionBaseDeDatos(QStringLiteral("15"));
            con_->SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
            con_->SetEntrecomilladorFecha(QStringLiteral("'"));
        } else {
            Soporte::ApuntaSqlite(*con_, dir_.path() + QStringLiteral("/gestion.db"));
        }
        con_->SetDirectorioEmpresa(dir_.path() + QLatin1Char('/'));
        if (!con_->OpenDB(QStringLiteral("bench"))) return;
        QSqlDatabase db = con_->ConexionActiva();
        if (!EsquemaSql::EjecutarCarpeta(db, QStringLiteral(RIVI_SOURCE_DIR "/db"))) return;
        ConstantesInicio::TipoBaseDatos = con_->TipoDeBase();
        if (motor == Motor::Postgres) {
            ConstantesInicio::OperadorConcatenacion = QStringLiteral("||");
            ConstantesInicio::DelimitadorFecha = QStringLiteral("'");
            ConstantesInicio::FormatoFechaSQL = QStringLiteral("YYYY-MM-DD");
        }
        ConstantesInicio::VersionBaseDatos = con_->VersionBaseDeDatos();

        // One transaction around the whole load; otherwise each row would be committed by itself,
        // which is slow at 50,000 rows.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES (?,?)"));
        auto fila = [&q](const QString& clave, const QString& funcion) {
            q.addBindValue(clave);
            q.addBindValue(funcion);
            return q.exec();
        };
        static const char* const tipos[] = {"FC", "NC", "ND", "RC", "OP", "FP", "CP", "VM"};
        for (int i = 0; i < 500; ++i) {
            const QString codigo = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            // Builds FUNCION by position, counting from 0: name in 0 to 14, type in 15 and 16,
            // flag in 21, 'Z' in 99. For i = 10 the key is SI121010, the type is ND (10 % 8 = 2)
            // and the flag is S (10 % 3 = 1); i = 9 gives NC and a blank flag.
            QString f = Relleno(QStringLiteral("COMPROBANTE %1").arg(i), 15) + QString::fromLatin1(tipos[i % 8]);
            f = Relleno(f, 21) + (i % 3 ? QStringLiteral("S") : QStringLiteral(" "));
            fila(QStringLiteral("SI121") + codigo, Relleno(f, 99) + QLatin1Char('Z'));
            // The letter sits at position 37, V for odd i and C for even. Carga expects 500 value
            // items, so the loader has to accept both letters.
            fila(QStringLiteral("SI081") + codigo,
                 Relleno(QStringLiteral("CONDICION %1").arg(i), 37) + (i % 2 ? QStringLiteral("V") : QStringLiteral("C")));
        }
        // The 1,000 measured rows count towards the total: 2,000 leaves 1,000 filler rows and
        // 50,000 leaves 49,000.
        for (int i = 0; i < total - 1000; ++i) {
            // families on both sides of the two measured ones
            const QString familia = QStringLiteral("SI%1").arg(QString::number(i % 90 + 10).replace(QStringLiteral("12"), QStringLiteral("13"))
                                                                 .replace(QStringLiteral("08"), QStringLiteral("09")));
            // i % 90 + 10 runs from 10 to 99, and 12 is turned into 13. Without that, i = 2 would
            // give SI1210000002, which matches the SI121 prefix and spoils the count of 500; it
            // becomes SI1310000002. The running number keeps the keys distinct where families
            // merge.
            fila(familia + QStringLiteral("1%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("RELLENO %1").arg(i));
        }
        if (!db.commit()) return;
        // Run after the commit, so that the planner has statistics on the full table when the plan
        // is printed and the loads are timed.
        QSqlQuery analiza(db);
        analiza.exec(motor == Motor::Postgres ? QStringLiteral("ANALYZE TABLAS") : QStringLiteral("ANALYZE"));
        // The loaders are called without a connection, so it is published through this global, and
        // only once the data is complete.
        ConstantesInicio::ConexionGestion = con_;
        valida_ = true;
    }
    ~Base()
    {
        ConstantesInicio::ConexionGestion.reset();
        if (con_) con_->CloseDB();
    }
    bool Valida() const { return valida_; }
    QSqlDatabase Db() const { return con_->ConexionActiva(); }

    // The plan of the loaders' prefix scan, on one line.
    QString Plan(Motor motor) const
    {
        const QString sql = QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE LIKE 'SI121%' ORDER BY CLAVE");
        QSqlQuery q(Db());
        // PostgreSQL returns the plan text in column 0; SQLite's EXPLAIN QUERY PLAN puts its
        // detail text in column 3, hence the two indexes used when reading.
        q.exec((motor == Motor::Postgres ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql);
        QStringList r;
        while (q.next()) r << q.value(motor == Motor::Postgres ? 0 : 3).toString().trimmed();
        return r.join(QStringLiteral(" | "));
    }

private:
    // Declared before con_ and so destroyed after it: the connection object is released before the
    // folder holding the SQLite file is removed.
    QTemporaryDir dir_;
    std::shared_ptr<clsConexion> con_;
    bool valida_ = false;
};

// The floor: the same rows by key range, every field read.
int Leer(QSqlDatabase db, const QString& sql)
{
    // Returns the number of rows read. A statement that fails yields no rows and gives 0, which
    // the caller's check against 500 catches.
    QSqlQuery q(db);
    // Has to precede exec to take effect; it spares Qt from caching rows that are read once.
    q.setForwardOnly(true);
    q.exec(sql);
    int n = 0;
    while (q.next()) {
        benchmark::DoNotOptimize(q.value(0).toString());
        benchmark::DoNotOptimize(q.value(1).toString());
        ++n;
    }
    return n;
}
// The range is half open: SI121000 to SI121499 fall between SI121 and SI122, while the filler key
// SI1310000002 lies past the end. The bounds are pasted into the SQL text, so pass plain literals.
int Piso(QSqlDatabase db, const char* desde, const char* hasta)
{
    return Leer(db, QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE >= '%1' AND CLAVE < '%2' ORDER BY CLAVE")
                        .arg(QLatin1String(desde), QLatin1String(hasta)));
}

using Reloj = std::chrono::steady_clock;
double Desde(Reloj::time_point t0) { return std::chrono::duration<double>(Reloj::now() - t0).count(); }

// Times five reads separately within each iteration and reports them as counters. The time the
// library prints covers the whole loop body, so the counters are the figures to compare.
void Carga(benchmark::State& state, Motor motor)
{
    // SkipWithError does not leave the function, so the return is what keeps the database from
    // being created.
    if (motor == Motor::Postgres && Soporte::OpcionesPostgres().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_PG not set");
        return;
    }
    Soporte::EntornoGuionado ui;
    Base base(motor, int(state.range(0)));
    if (!base.Valida()) {
        state.SkipWithError("the database could not be prepared");
        return;
    }
    std::fprintf(stderr, "%s, %d rows, prefix scan plan: %s\n", motor == Motor::Postgres ? "postgresql" : "sqlite",
                 int(state.range(0)), qPrintable(base.Plan(motor)));
    QComboBox combo;
    double tCombo = 0, pisoCombo = 0, valores = 0, pisoValores = 0, prefijo = 0, envoltura = 0;
    int items = 0, filas = 0;
    for (auto _ : state) {
        auto t0 = Reloj::now();
        // The 3 and 15 agree with the seeded rows: three-digit codes and a name in the first 15
        // characters of FUNCION.
        RutinasZebrio::CargaCombo(&combo, QStringLiteral("12"), 3, 15, QString(), true);
        tCombo += Desde(t0);
        items = combo.count();

        t0 = Reloj::now();
        filas = Piso(base.Db(), "SI121", "SI122");
        pisoCombo += Desde(t0);

        // the loader's own statement read plainly: what the prefix plan costs
        t0 = Reloj::now();
        Leer(base.Db(), QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE LIKE 'SI121%' ORDER BY CLAVE"));
        prefijo += Desde(t0);

        // the same statement walked through the data-access wrapper alone
        t0 = Reloj::now();
        {
            // Opening, walking and closing all fall inside the timed span, so the wrapper's full
            // cost is counted.
            Recordset rs;
            if (FilasParametros::AbrirAdelante(rs, QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE LIKE 'SI121%' ORDER BY CLAVE")))
                for (; !rs.Eof(); rs.MoveNext()) {
                    benchmark::DoNotOptimize(rs.Field(0).toString());
                    benchmark::DoNotOptimize(rs.Field(1).toString());
                }
            rs.Close();
        }
        envoltura += Desde(t0);

        // A new grid per iteration, built before the clock restarts: its construction is not timed
        // and its item count starts from nothing.
        GrillaEnMemoria grilla({QStringLiteral("CONDCOMPRA")});
        t0 = Reloj::now();
        RutinasZebrio::CargaCondicionesCompraVenta(grilla, QStringLiteral("CONDCOMPRA"), QStringLiteral("A"));
        valores += Desde(t0);

        t0 = Reloj::now();
        Piso(base.Db(), "SI081", "SI082");
        pisoValores += Desde(t0);
        if (grilla.Columna(0)->CantidadItems() != 500) state.SkipWithError("the value items are incomplete");
    }
    // The combo is reused over all iterations, so this also shows that a load replaces the former
    // items: 30 loads that appended would leave 15,000.
    if (items != 500 || filas != 500) state.SkipWithError("the combo is incomplete");
    const double n = double(state.iterations());
    // Seconds summed over the run become milliseconds per iteration: 0.06 s over 30 iterations is
    // 2 ms. The ratios divide two sums, so the iteration count cancels out.
    state.counters["combo_ms"] = 1e3 * tCombo / n;
    state.counters["combo_floor_ms"] = 1e3 * pisoCombo / n;
    state.counters["combo_x_floor"] = tCombo / pisoCombo;
    state.counters["like_plain_x_floor"] = prefijo / pisoCombo;
    state.counters["like_wrapper_x_floor"] = envoltura / pisoCombo;
    state.counters["items_ms"] = 1e3 * valores / n;
    state.counters["items_floor_ms"] = 1e3 * pisoValores / n;
    state.counters["items_x_floor"] = valores / pisoValores;
}

} // namespace

// The measured families keep 500 rows at both sizes, so a ratio that rises from 2,000 to 50,000
// comes from the surrounding rows.
BENCHMARK_CAPTURE(Carga, sqlite, Motor::Sqlite)->Arg(2000)->Arg(50000)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Carga, postgresql, Motor::Postgres)->Arg(2000)->Arg(50000)->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first. A
    // value already set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
