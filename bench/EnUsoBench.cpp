// The code-in-use check for a code no record holds, so every chain runs
// whole, with each counted table at 10,000 and 100,000 rows, set against the
// floor: one plain indexed COUNT per (table, column) of the same chains in
// the same run. Families whose tables this database lacks are left out and
// named, as are families whose columns it lacks. The plan of one count is printed so that a full scan shows.
#include "codes/RutinasZebrioEnUso.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QApplication>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Times the check that tells whether a code is still referenced, on SQLite, PostgreSQL and
// MariaDB, against plain counts over the same columns. Base prepares a scratch database: it runs
// the schema, derives families and (table, column) pairs from RutinasZebrio::ReferenciasCodigos,
// fills the tables and publishes the connection through ConstantesInicio. EnUso then asks about a
// code that the generated rows do not contain, and runs one count per pair in the same iteration.
// Base must be valid before its plan or its lists are used, and main drops the created databases
// once the benchmarks have ended.
enum class Motor { Sqlite, Postgres, Mysql };

const char* Nombre(Motor m) { return m == Motor::Postgres ? "postgresql" : m == Motor::Mysql ? "mariadb" : "sqlite"; }

// A text and the row number joined in the engine's own way.
QString ConNumero(Motor m, const char* texto)
{
    // MariaDB by default reads || as a logical OR, so it needs CONCAT. With the text K, row 42
    // yields K42 either way; i is the column of the row series that the insert selects from.
    return m == Motor::Mysql ? QStringLiteral("CONCAT('%1', i)").arg(QLatin1String(texto))
                             : QStringLiteral("'%1' || i").arg(QLatin1String(texto));
}

// Columns a row needs besides the counted ones: filled from the row number.
const std::map<QString, QStringList> ColumnasClave = {
    {"CTAPROCOMP", {"PROVEEDOR", "NROINTERNO"}}, {"CTACLICOMP", {"CLIENTE", "NROINTERNO"}},
    {"PROVEEDO", {"NUMERO"}},                    {"OCCABEZA", {"PROVEEDOR", "NUMERO"}},
    {"STOCKS", {"IDSTOCK", "ARTICULO"}},         {"ARTICULO", {"NUMERO"}},
    {"PROVRETEN", {"PROVEEDOR", "ENTREGA"}},     {"CLIENTES", {"NUMERO"}},
    {"CLTESENTREGA", {"CLIENTE", "RENGLON"}},    {"RECLAMOS", {"NUMERO"}},
    {"DESPACHO", {"ARTICULO", "DESPACHO", "PARTIDA"}},
};

// The NOT NULL columns without a default, with a constant of their type.
QList<QPair<QString, QString>> Obligatorias(const QSqlDatabase& db, Motor motor, const QString& tabla)
{
    // Returns pairs of upper-case column name and SQL expression, ready to be appended to the
    // insert's two lists.
    QList<QPair<QString, QString>> r;
    QSqlQuery q(db);
    int largo = 0;
    // Reads largo by reference, so the caller must set it for the current column before each call.
    // A length of 0 means none was declared. The longest generated text, K100000, has 7 characters
    // and fits the limit of 8; a VARCHAR(3) gets 'X' instead.
    auto valor = [&](QString tipo) {
        tipo = tipo.toUpper();
        if (tipo.contains(QLatin1String("DATE")) || tipo.contains(QLatin1String("TIME")))
            return motor == Motor::Sqlite ? QStringLiteral("'2024-01-01'") : QStringLiteral("CAST('2024-01-01' AS DATE)");
        // texts long enough take the row number, so keys stay unique
        if (tipo.contains(QLatin1String("CHAR")) || tipo.contains(QLatin1String("TEXT")))
            return largo <= 0 || largo >= 8 ? ConNumero(motor, "K") : QStringLiteral("'X'");
        return QStringLiteral("0");
    };
    // MariaDB's information_schema spans every database on the server, hence the filter on the
    // current one. Its auto_increment columns are left out because the server numbers them itself.
    if (motor != Motor::Sqlite) {
        // PostgreSQL folds the names to lower case; MariaDB keeps them as created
        q.exec(QStringLiteral("SELECT UPPER(column_name), data_type, character_maximum_length FROM information_schema.columns "
                              "WHERE table_name = '")
               + (motor == Motor::Postgres ? tabla.toLower() : tabla)
               + QStringLiteral("' AND is_nullable = 'NO' AND column_default IS NULL")
               + (motor == Motor::Mysql ? QStringLiteral(" AND table_schema = DATABASE() AND extra NOT LIKE '%auto_increment%'")
                                        : QString()));
        while (q.next()) {
            // A type without a character length gives NULL here, which toInt turns into 0, the
            // value that stands for no limit.
            largo = q.value(2).toInt();
            r << qMakePair(q.value(0).toString(), valor(q.value(1).toString()));
        }
    } else {
        q.exec(QStringLiteral("PRAGMA table_info(") + tabla + QLatin1Char(')'));
        // In the rows of table_info, field 1 is the name, 2 the declared type, 3 the NOT NULL flag
        // and 4 the default.
        while (q.next())
            if (q.value(3).toInt() && q.value(4).isNull()) {
                const QString tipo = q.value(2).toString();
                const qsizetype a = tipo.indexOf(QLatin1Char('('));
                // SQLite keeps the length inside the type text: VARCHAR(20) gives 20, and a type
                // without parentheses gives 0. DECIMAL(10,2) also gives 0, as "10,2" is no
                // integer, but the length matters for text types only.
                largo = a < 0 ? 0 : tipo.mid(a + 1).section(QLatin1Char(')'), 0, 0).toInt();
                r << qMakePair(q.value(1).toString().toUpper(), valor(tipo));
            }
    }
    return r;
}

// Owns one filled database for one engine and row count. The constructor reports failure through
// Valida instead of throwing, so a caller has to test that first.
class Base {
public:
    // Each step relies on the one before: connection settings, opening, schema, choice of
    // families, rows, statistics. An early return at any of them leaves valida_ false.
    Base(Motor motor, int filas)
    {
        con_ = std::make_shared<clsConexion>();
        if (motor == Motor::Postgres) {
            const QString nombre = Soporte::CrearBasePostgres(QStringLiteral("benchenuso"));
            if (nombre.isEmpty()) return;
            Soporte::ApuntaPostgres(*con_, nombre);
            con_->SetVersionBaseDeDatos(QStringLiteral("15"));
        } else if (motor == Motor::Mysql) {
            const QString nombre = Soporte::CrearBaseMysql(QStringLiteral("benchenuso"));
            if (nombre.isEmpty()) return;
            Soporte::ApuntaMysql(*con_, nombre);
            Soporte::DialectoServidor(*con_);
        } else {
            Soporte::ApuntaSqlite(*con_, dir_.path() + QStringLiteral("/gestion.db"));
        }
        con_->SetDirectorioEmpresa(dir_.path() + QLatin1Char('/'));
        if (!con_->OpenDB(QStringLiteral("bench"))) return;
        QSqlDatabase db = con_->ConexionActiva();
        if (!EsquemaSql::EjecutarCarpeta(db, QStringLiteral(RIVI_SOURCE_DIR "/db"))) return;
        // These are process-wide values, so only one Base can be the current database at a time.
        // The destructor lets go of the connection again.
        ConstantesInicio::TipoBaseDatos = con_->TipoDeBase();
        ConstantesInicio::VersionBaseDatos = con_->VersionBaseDeDatos();
        ConstantesInicio::ConexionGestion = con_;

        // the families whose every table exists here
        QSet<QString> faltan;
        // A family is known by the first four characters of its name. One missing table or column
        // drops the whole family, so that no chain is timed in part; this needs a full pass before
        // the next loop starts collecting.
        for (const auto& r : RutinasZebrio::ReferenciasCodigos())
            if (!con_->ExisteTabla(QLatin1String(r.tabla)) || !con_->ExisteCampo(QLatin1String(r.tabla), QLatin1String(r.columna)))
                faltan.insert(QString::fromLatin1(r.familia).left(4));
        std::map<QString, QStringList> columnas;
        // Gathers two views of the same references: columnas lists each table's columns once, for
        // the insert, while pares_ takes an entry for every reference, so a column named by two
        // references is counted twice in the floor.
        for (const auto& r : RutinasZebrio::ReferenciasCodigos()) {
            const QString fam = QString::fromLatin1(r.familia).left(4);
            if (faltan.contains(fam)) continue;
            if (!familias_.contains(fam)) familias_ << fam;
            QStringList& c = columnas[QLatin1String(r.tabla)];
            if (!c.contains(QLatin1String(r.columna))) c << QLatin1String(r.columna);
            pares_ << qMakePair(QString::fromLatin1(r.tabla), QString::fromLatin1(r.columna));
        }
        columnas["ARTICULO"] << QStringLiteral("PRESCOMPRA");
        columnas["PROVRETEN"] << QStringLiteral("CODIGO");
        // the presentation query reads both columns; the withholding one is one
        // lookup on (JURISDICCION, CODIGO), as the floor's JURISDICCION count
        pares_ << qMakePair(QStringLiteral("ARTICULO"), QStringLiteral("PRESCOMPRA"));
        // Indexing the map creates an entry even for a table that no reference named; the fill
        // loop passes over tables the database lacks.
        if (!columnas.count("MOVFDOSI") || !columnas["MOVFDOSI"].contains("BANCO")) columnas["MOVFDOSI"] << QStringLiteral("BANCO");
        omitidas_ = QStringList(faltan.begin(), faltan.end());
        omitidas_.sort();

        // rows generated by the engine: N per table, codes cycling over 1,000 values
        const QString serie = motor == Motor::Postgres
                                  ? QStringLiteral(" FROM generate_series(1,%1) AS s(i)").arg(filas)
                                  : QStringLiteral(" FROM (WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<%1) SELECT i FROM s) n").arg(filas);
        // The limit belongs to the session, so it has to be raised on this same connection before
        // the first insert runs.
        if (motor == Motor::Mysql)   // the series is a recursive one of up to 100,000 steps
            QSqlQuery(db).exec(QStringLiteral("SET SESSION max_recursive_iterations = 1000000"));
        for (const auto& [tabla, cols] : columnas) {
            if (!con_->ExisteTabla(tabla)) continue;
            QStringList nombres, valores;
            const auto clave = ColumnasClave.find(tabla);
            // Key columns go first and take values that differ by row, because cycling codes would
            // repeat and break a unique key. In CLTESENTREGA the rows become (K1, 1), (K2, 1) and
            // so on, kept apart by CLIENTE alone.
            if (clave != ColumnasClave.end())
                for (const QString& k : clave->second) {
                    if (!con_->ExisteCampo(tabla, k)) continue;
                    nombres << k;
                    valores << (k == QLatin1String("IDSTOCK")   ? QStringLiteral("i")
                                : k == QLatin1String("RENGLON") ? QStringLiteral("'1'")   // three characters at most
                                                                : ConNumero(motor, "K"));
                }
            for (const QString& c : cols) {
                // A counted column that is also a key keeps its per-row value; naming it twice
                // would make the insert invalid. Other columns cycle through V0 to V999, so 10,000
                // rows hold each code ten times and 100,000 rows a hundred times.
                if (nombres.contains(c)) continue;
                nombres << c;
                // PROVRETEN keeps one-letter codes and two-letter jurisdictions
                if (tabla == QLatin1String("PROVRETEN") && c == QLatin1String("CODIGO")) valores << QStringLiteral("'G'");
                else if (tabla == QLatin1String("PROVRETEN")) valores << QStringLiteral("'J'");
                else valores << (motor == Motor::Mysql ? QStringLiteral("CONCAT('V', i % 1000)") : QStringLiteral("'V' || (i % 1000)"));
            }
            // the other columns the schema demands get a constant of their type
            for (const auto& [c, valor] : Obligatorias(db, motor, tabla))
                if (!nombres.contains(c, Qt::CaseInsensitive)) nombres << c, valores << valor;
            QSqlQuery q(db);
            // One statement fills the table: the expressions are evaluated for each i of the
            // series, as in INSERT INTO T (A) SELECT 'K' || i FROM the series. A failure is
            // printed with its table and leaves the object invalid.
            if (!q.exec(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + nombres.join(',') + QStringLiteral(") SELECT ")
                        + valores.join(',') + serie)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(tabla), qPrintable(q.lastError().text()));
                return;
            }
        }
        // Statistics are gathered after the rows are in, so that the planner chooses by the filled
        // tables. MariaDB wants each table named, while a bare ANALYZE covers the whole database
        // on the other two.
        QSqlQuery analiza(db);
        if (motor == Motor::Mysql) {
            for (const auto& t : columnas)
                if (con_->ExisteTabla(t.first)) analiza.exec(QStringLiteral("ANALYZE TABLE ") + t.first);
        } else {
            analiza.exec(QStringLiteral("ANALYZE"));
        }
        // Set last, so true means that every table present was filled.
        valida_ = true;
    }
    ~Base()
    {
        // The shared pointer is released before the connection closes, so ConstantesInicio is not
        // left holding a closed one. con_ is still open here even if the constructor returned
        // early after OpenDB.
        ConstantesInicio::ConexionGestion.reset();
        if (con_) con_->CloseDB();
    }
    bool Valida() const { return valida_; }
    QSqlDatabase Db() const { return con_->ConexionActiva(); }
    const QStringList& Familias() const { return familias_; }
    const QStringList& Omitidas() const { return omitidas_; }
    const QList<QPair<QString, QString>>& Pares() const { return pares_; }

    // The plan of every count whose table holds rows: a full scan shows.
    QString Plan(Motor motor) const
    {
        QStringList r;
        for (const auto& [tabla, columna] : pares_) {
            QSqlQuery q(Db());
            q.exec((motor == Motor::Sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN "))
                   + QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ") + tabla + QStringLiteral(" WHERE ") + columna
                   + QStringLiteral(" = 'ZZ9'"));
            QStringList p;
            while (q.next()) {
                // The engines lay out their plans differently: MariaDB has type, key and Extra in
                // fields 3, 5 and 9, PostgreSQL has one text field per line, and SQLite puts the
                // description in field 3.
                if (motor == Motor::Mysql)   // access type and key: "ALL" is a full scan
                    p << QStringLiteral("type=%1 key=%2 %3").arg(q.value(3).toString(), q.value(5).toString(), q.value(9).toString());
                else
                    p << q.value(motor == Motor::Postgres ? 0 : 3).toString().trimmed();
            }
            const QString plan = p.join(QStringLiteral(" | "));
            // SQLite writes SCAN for a walk through a whole table or index and SEARCH for a
            // lookup, so only the first is flagged. The startsWith tests look at the first plan
            // row, as the rows are joined in order.
            const bool completo = plan.contains(QLatin1String("Seq Scan")) || plan.startsWith(QLatin1String("SCAN ")) ||
                                  plan.startsWith(QLatin1String("type=ALL"));
            // Full scans are listed for whatever table they hit; plans that use an index appear
            // only for the client tables, as a sample.
            if (completo || tabla.startsWith(QLatin1String("CL")) || tabla == QLatin1String("CTACLICOMP"))
                r << tabla + QLatin1Char('.') + columna + QStringLiteral(": ") + plan;
        }
        return r.join(QStringLiteral("\n  "));
    }

private:
    // Declared before con_, so it is destroyed after it: the folder with the SQLite file outlasts
    // the connection.
    QTemporaryDir dir_;
    std::shared_ptr<clsConexion> con_;
    QStringList familias_, omitidas_;
    QList<QPair<QString, QString>> pares_;
    bool valida_ = false;
};

using Reloj = std::chrono::steady_clock;
// Gives seconds. The steady clock never runs backwards, and it includes the time spent waiting for
// a database server.
double Desde(Reloj::time_point t0) { return std::chrono::duration<double>(Reloj::now() - t0).count(); }

void EnUso(benchmark::State& state, Motor motor)
{
    // Without connection options for a server engine the benchmark is skipped with a message, and
    // the other engines still run.
    if (motor == Motor::Postgres && Soporte::OpcionesPostgres().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_PG not set");
        return;
    }
    if (motor == Motor::Mysql && Soporte::OpcionesMysql().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_MYSQL not set");
        return;
    }
    Soporte::EntornoGuionado ui;
    // Creating and filling the database happens before the loop, so none of it enters the times.
    Base base(motor, int(state.range(0)));
    if (!base.Valida()) {
        state.SkipWithError("the database could not be prepared");
        return;
    }
    std::fprintf(stderr, "%s, %d rows per table, %d families, %d counts; left out (tables or columns missing): %s\n  plan: %s\n",
                 Nombre(motor), int(state.range(0)), int(base.Familias().size()),
                 int(base.Pares().size()), qPrintable(base.Omitidas().join(' ')), qPrintable(base.Plan(motor)));
    double propio = 0, piso = 0;
    for (auto _ : state) {
        auto t0 = Reloj::now();
        for (const QString& f : base.Familias()) {
            // a tax code carries its kind letter in front
            const QString codigo = f == QLatin1String("SI02") ? QStringLiteral("AZZ9") : QStringLiteral("ZZ9");
            // The check returns true for a free code, so false is the failure here. ZZ9 cannot
            // match the generated values, which begin with V, K, J, G or X or are plain constants.
            if (!RutinasZebrio::CodigoTablaEnUso(f, codigo)) state.SkipWithError("a free code was found in use");
            // SI02 is asked three times, with A, P and C in front of the same code, and all three
            // calls count towards the check's time.
            if (f == QLatin1String("SI02")) {
                RutinasZebrio::CodigoTablaEnUso(f, QStringLiteral("PZZ9"));
                RutinasZebrio::CodigoTablaEnUso(f, QStringLiteral("CZZ9"));
            }
        }
        propio += Desde(t0);

        t0 = Reloj::now();
        QSqlQuery q(base.Db());
        for (const auto& [tabla, columna] : base.Pares()) {
            q.exec(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ") + tabla + QStringLiteral(" WHERE ") + columna
                   + QStringLiteral(" = 'ZZ9'"));
            // Fetching and reading the count makes the floor include the delivery of the result,
            // and DoNotOptimize keeps the value from being discarded.
            if (q.next()) benchmark::DoNotOptimize(q.value(0).toInt());
        }
        piso += Desde(t0);
    }
    const double n = double(state.iterations());
    // Sums are in seconds: 0.5 s over 50 iterations is 10 ms per pass, and with a floor of 0.25 s
    // the ratio is 2.
    state.counters["check_ms"] = 1e3 * propio / n;
    state.counters["floor_ms"] = 1e3 * piso / n;
    state.counters["check_x_floor"] = propio / piso;
}

} // namespace

// A fixed iteration count spares the library its trial runs, each of which would call EnUso again
// and so rebuild the database.
BENCHMARK_CAPTURE(EnUso, sqlite, Motor::Sqlite)->Arg(10000)->Arg(100000)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EnUso, postgresql, Motor::Postgres)->Arg(10000)->Arg(100000)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EnUso, mariadb, Motor::Mysql)->Arg(10000)->Arg(100000)->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The platform is read when QApplication is constructed, so the variable has to be set before.
    // A value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after the runs, when each Base has been destroyed and its connection closed; a server
    // may refuse to drop a database that is still in use.
    Soporte::BorrarBasesCreadas();
    return 0;
}
