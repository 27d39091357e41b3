// The data layer's own cost per statement, set against the same statements
// through a bare QSqlQuery on the same connection in the same run, on SQLite,
// PostgreSQL and MariaDB, over a supplier voucher table of 200,000 rows
// (124 columns, 200 suppliers of 1,000 vouchers each):
// - Lectura: 1,000 keyed reads of four fields (by name through the recordset,
//   by index on the floor);
// - Actualizacion: 1,000 keyed updates, each committed on its own and all
//   inside one transaction;
// - Recorrido: a walk of one supplier's 1,000 rows, five fields each;
// - Registro: 1,000 reads of the whole record through the record engine
//   against a hand-written read of the same 124 columns into the same values;
// - Propiedad: every column of the record by name against its typed accessor,
//   and a recordset's fields by name against the same fields by index.
// Counter "capa/piso": data layer time over floor time.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "records/suppliers/ClsCtaprocomp.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// The engine a run is measured on. It keys g_bases, so each value has at most one database, and
// Base turns it into a connection and a dialect of SQL. Each benchmark hands it to Prepara and
// gets back a filled base, or null with the run already marked as skipped.
enum class Motor { Sqlite, Postgres, Mysql };

// A multiple of kPorProveedor, so that the last supplier is as full as the others: Recorrido
// counts on 1,000 rows from whichever one it walks. The row generator in Base reaches 999,999,
// which bounds this number at a million.
constexpr int kFilas = 200000;
constexpr int kPorProveedor = 1000;
// Keyed statements in one pass of the timing loop. It is also the divisor that brings their time
// to one statement in Informa, so Claves must return exactly this many.
constexpr int kVeces = 1000;

using Reloj = std::chrono::steady_clock;
double Desde(Reloj::time_point t0) { return std::chrono::duration<double>(Reloj::now() - t0).count(); }

// Integer division groups the rows: row 4321 belongs to P4 and is voucher N00004321. Both
// functions must give the same text as the INSERT in Base, or the keyed statements find nothing.
QString Proveedor(int i) { return QStringLiteral("P%1").arg(i / kPorProveedor); }
QString Interno(int i) { return QStringLiteral("N%1").arg(i, 8, 10, QLatin1Char('0')); }

// One database per engine for the whole run.
class Base {
public:
    // Builds, opens and fills the database in one go. A step that fails returns at once and leaves
    // valida_ false, so a half-made base is never handed out by BaseDe.
    explicit Base(Motor motor)
    {
        con_ = std::make_shared<clsConexion>();
        // Comes before the branches, so that a global set for the engine, such as TipoBaseDatos
        // below, is not reset after it.
        ConstantesInicio::RestableceGlobales();
        if (motor == Motor::Postgres) {
            servidor_ = Soporte::CrearBasePostgres(QStringLiteral("benchdatos"));
            if (servidor_.isEmpty()) return;
            Soporte::ApuntaPostgresEmpresa(*con_, servidor_);
        } else if (motor == Motor::Mysql) {
            servidor_ = Soporte::CrearBaseMysql(QStringLiteral("benchdatos"));
            if (servidor_.isEmpty()) return;
            Soporte::ApuntaMysql(*con_, servidor_);
            Soporte::DialectoServidor(*con_);
        } else {
            if (!Soporte::ApuntaSqlite(*con_, dir_.path() + QStringLiteral("/gestion.db"))) return;
            ConstantesInicio::TipoBaseDatos = QStringLiteral("ACCESS");
        }
        con_->SetDirectorioEmpresa(dir_.path() + QLatin1Char('/'));
        if (!con_->OpenDB(QStringLiteral("bench"))) return;
        con_->SetMostrarErrores(false);
        con_->SetAppUserLoggin(QStringLiteral("BENCH"));
        QString error;
        // The schema must exist before the rows: the INSERT below names eight columns of
        // CTAPROCOMP and leaves the others to what the table gives them.
        if (!EsquemaSql::EjecutarCarpeta(con_->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return;
        }
        ConstantesInicio::ConexionGestion = con_;
        // the rows, made by the engine from a table of digits
        const QString digitos = QStringLiteral("(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 "
                                               "UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL "
                                               "SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)");
        // Six crossed copies of the ten digits give every number from 0 to 999,999 once, one digit
        // per copy. The outer WHERE keeps those below kFilas, so no row is sent from here.
        QString serie = QStringLiteral("SELECT a.d + 10*b.d + 100*c.d + 1000*e.d + 10000*f.d + 100000*g.d AS i FROM ");
        for (const char* t : {"a", "b", "c", "e", "f", "g"})
            serie += digitos + QLatin1Char(' ') + QLatin1String(t) + (qstrcmp(t, "g") ? QStringLiteral(", ") : QString());
        const bool my = motor == Motor::Mysql;
        // MariaDB reads || as a logical OR unless its SQL mode says otherwise, so the texts are
        // joined with CONCAT there.
        auto une = [&](const QString& a, const QString& b) {
            return my ? QStringLiteral("CONCAT(%1, %2)").arg(a, b) : a + QStringLiteral(" || ") + b;
        };
        // The number padded to eight digits, as Interno does it. SQLite has its own way here: for
        // 4321, seven zeros joined in front give 00000004321, and the last eight characters are
        // 00004321. Seven zeros are enough even for a single digit.
        const QString relleno = my ? QStringLiteral("LPAD(s.i, 8, '0')")
                                : motor == Motor::Postgres ? QStringLiteral("LPAD(CAST(s.i AS TEXT), 8, '0')")
                                                           : QStringLiteral("SUBSTR('0000000' || s.i, -8, 8)");
        // DIV is needed on MariaDB because its / yields a decimal, while the other two divide
        // integers to an integer. Row 4321 becomes P4, N00004321, real number 0001-00004321 and a
        // total of 5401.25.
        const QString sql =
            QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR, NROINTERNO, CODIGO, LETRA, NROREAL, FECEMISION, TOTALML, "
                           "COMENTARIO) SELECT ") +
            une(QStringLiteral("'P'"), (my ? QStringLiteral("s.i DIV %1") : QStringLiteral("(s.i / %1)")).arg(kPorProveedor)) +
            QStringLiteral(", ") + une(QStringLiteral("'N'"), relleno) +
            QStringLiteral(", 'FA', 'A', ") + une(QStringLiteral("'0001-'"), relleno) +
            QStringLiteral(", '2024-03-01 00:00:00', s.i * 1.25, ") + une(QStringLiteral("'Comentario '"), relleno) +
            QStringLiteral(" FROM (") + serie + QStringLiteral(") s WHERE s.i < %1").arg(kFilas);
        QSqlQuery q(con_->ConexionActiva());
        if (!q.exec(sql)) {
            std::fprintf(stderr, "rows: %s\n", qPrintable(q.lastError().text()));
            return;
        }
        // Refreshes the planner's statistics after the bulk load, so that plans are chosen for the
        // full table and not for an empty one. Its result is not looked at: a failure here still
        // leaves the base valid.
        q.exec(motor == Motor::Mysql ? QStringLiteral("ANALYZE TABLE CTAPROCOMP") : QStringLiteral("ANALYZE"));
        valida_ = true;
    }
    // The global lets go of the connection before it is closed, so nothing reaches a closed one
    // through it. The members go afterwards in reverse order, which removes the folder with the
    // SQLite file last.
    ~Base()
    {
        ConstantesInicio::ConexionGestion.reset();
        if (con_) con_->CloseDB();
        con_.reset();
    }
    bool Valida() const { return valida_; }
    clsConexion& Con() { return *con_; }
    // Shares ownership, for a record that keeps the connection itself. Such a record has to end
    // before the base does, since the destructor closes the connection whoever still holds it.
    std::shared_ptr<clsConexion> Compartida() { return con_; }
    // A QSqlDatabase is a handle, so the copy speaks through the very connection the data layer
    // uses: floor and layer share one session.
    QSqlDatabase Db() const { return con_->ConexionActiva(); }

private:
    QTemporaryDir dir_;
    std::shared_ptr<clsConexion> con_;
    // Stays empty on SQLite. On a server, an empty value means that the database could not be
    // created, and the constructor stops there.
    QString servidor_;
    bool valida_ = false;
};

// The bases live for the whole run: built on first use, closed before the
// server databases are dropped.
std::map<Motor, std::unique_ptr<Base>> g_bases;

// A base that failed stays in the map as not valid, so later benchmarks on that engine get null at
// once instead of trying the costly build again.
Base* BaseDe(Motor m)
{
    auto& b = g_bases[m];
    if (!b) b = std::make_unique<Base>(m);
    return b->Valida() ? b.get() : nullptr;
}

// The server's options are checked before BaseDe, so that without them no build is attempted. On
// null the state already carries its reason and the caller has only to return.
Base* Prepara(benchmark::State& state, Motor m)
{
    if (m == Motor::Postgres && Soporte::OpcionesPostgres().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_PG not set");
        return nullptr;
    }
    if (m == Motor::Mysql && Soporte::OpcionesMysql().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_MYSQL not set");
        return nullptr;
    }
    Base* b = BaseDe(m);
    if (!b) state.SkipWithError("the database could not be prepared");
    return b;
}

// A spread of keys over the whole table, the same in every run.
std::vector<int> Claves()
{
    std::vector<int> r;
    r.reserve(kVeces);
    // A linear congruential generator that wraps at 32 bits. Its low bits repeat with short
    // periods, so eight are dropped before the remainder. The first step gives x = 3554416254,
    // then 13884438 after the shift, and key 84438: voucher N00084438 of supplier P84. Keys may
    // repeat.
    quint32 x = 12345;
    for (int k = 0; k < kVeces; ++k) {
        x = x * 1103515245u + 12345u;
        r.push_back(int((x >> 8) % kFilas));
    }
    return r;
}

// Names the supplier, the voucher and the code together. The fill gives each row its own
// NROINTERNO, so the condition meets exactly one row, which the count in Actualizacion relies on.
QString Condicion(int i)
{
    return QStringLiteral(" WHERE PROVEEDOR = '") + Proveedor(i) + QStringLiteral("' AND NROINTERNO = '") + Interno(i) +
           QStringLiteral("' AND CODIGO = 'FA'");
}

// Takes the seconds summed over all iterations and brings them to microseconds per unit: 0.05 s
// over 10 iterations of 1,000 statements is 5 us. It must be called after the timing loop, when
// the iteration count is final.
void Informa(benchmark::State& state, double capa, double piso, double unidades)
{
    const double n = double(state.iterations());
    state.counters["capa_us"] = 1e6 * capa / n / unidades;
    state.counters["piso_us"] = 1e6 * piso / n / unidades;
    state.counters["capa/piso"] = piso > 0 ? capa / piso : 0;
}

void Lectura(benchmark::State& state, Motor m)
{
    Base* b = Prepara(state, m);
    if (!b) return;
    std::vector<QString> sentencias;
    // The statements are made ahead of the loop, so the time holds only their execution and the
    // reading of fields.
    for (int i : Claves())
        sentencias.push_back(QStringLiteral("SELECT PROVEEDOR, NROINTERNO, TOTALML, COMENTARIO FROM CTAPROCOMP") +
                             Condicion(i));
    clsConexion& con = b->Con();
    const QString proveedor = QStringLiteral("PROVEEDOR"), interno = QStringLiteral("NROINTERNO"),
                  total = QStringLiteral("TOTALML"), comentario = QStringLiteral("COMENTARIO");
    // What is read is added up here and given to DoNotOptimize at the end, so the compiler can't
    // drop the reads as unused.
    double capa = 0, piso = 0, suma = 0;
    // one statement through each in turn, so that both meet the server alike
    for (auto _ : state) {
        for (const QString& s : sentencias) {
            auto t0 = Reloj::now();
            Recordset rs;
            if (con.OpenRecordset(s, rs, con.TipoDeCursor(), con.UbicacionCursor())) {
                suma += rs.Texto(proveedor).size() + rs.Texto(interno).size() + rs.Numero(total) +
                        rs.Texto(comentario).size();
            }
            rs.Close();
            capa += Desde(t0);
            t0 = Reloj::now();
            QSqlQuery q(b->Db());
            // Forward only spares the driver from keeping rows for moving back, which keeps the
            // floor as low as a plain query can be.
            q.setForwardOnly(true);
            if (q.exec(s) && q.next())
                suma += q.value(0).toString().size() + q.value(1).toString().size() + q.value(2).toDouble() +
                        q.value(3).toString().size();
            piso += Desde(t0);
        }
    }
    benchmark::DoNotOptimize(suma);
    Informa(state, capa, piso, kVeces);
}

void Actualizacion(benchmark::State& state, Motor m)
{
    Base* b = Prepara(state, m);
    if (!b) return;
    // The benchmark's Arg: 0 commits each statement on its own, 1 puts each batch inside one
    // transaction.
    const bool transaccion = state.range(0) != 0;
    std::vector<QString> sentencias;
    int k = 0;
    // Each row gets its place in the batch as total and its own number in the comment. Only these
    // two columns change, so the keys and row counts the other benchmarks rely on stay as they
    // were.
    for (int i : Claves())
        sentencias.push_back(QStringLiteral("UPDATE CTAPROCOMP SET TOTALML = %1, COMENTARIO = 'Cambiado %2'").arg(k++).arg(i) +
                             Condicion(i));
    clsConexion& con = b->Con();
    QSqlDatabase db = b->Db();
    double capa = 0, piso = 0;
    qint64 filas = 0;
    // each committed on its own: one statement through each in turn, so that
    // both meet the disk alike; in a transaction: the whole batch each
    for (auto _ : state) {
        if (!transaccion) {
            for (const QString& s : sentencias) {
                auto t0 = Reloj::now();
                qint32 n = 0;
                if (!con.Execute(s, QString(), &n)) std::fprintf(stderr, "%s\n", qPrintable(con.ErrDescription()));
                filas += n;
                capa += Desde(t0);
                t0 = Reloj::now();
                QSqlQuery q(db);
                if (q.exec(s)) filas += q.numRowsAffected();
                else std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                piso += Desde(t0);
            }
            continue;
        }
        auto t0 = Reloj::now();
        // The layer's transaction has to be closed by Transaction(1) before the floor opens its
        // own: both run on the same connection. Opening and committing count in the time of each
        // side.
        con.Transaction(0);
        for (const QString& s : sentencias) {
            qint32 n = 0;
            con.Execute(s, QString(), &n);
            filas += n;
        }
        con.Transaction(1);
        capa += Desde(t0);
        t0 = Reloj::now();
        db.transaction();
        for (const QString& s : sentencias) {
            QSqlQuery q(db);
            if (q.exec(s)) filas += q.numRowsAffected();
        }
        db.commit();
        piso += Desde(t0);
    }
    // Each statement runs once through the layer and once through the floor and meets one row, so
    // an iteration must add 2,000. This also catches the statements that fail inside the
    // transaction, where no error is printed.
    if (filas != qint64(state.iterations()) * 2 * kVeces) state.SkipWithError("an update reached no row");
    Informa(state, capa, piso, kVeces);
}

void Recorrido(benchmark::State& state, Motor m)
{
    Base* b = Prepara(state, m);
    if (!b) return;
    clsConexion& con = b->Con();
    const QString proveedor = QStringLiteral("PROVEEDOR"), interno = QStringLiteral("NROINTERNO"),
                  total = QStringLiteral("TOTALML"), fecha = QStringLiteral("FECEMISION"),
                  comentario = QStringLiteral("COMENTARIO");
    double capa = 0, piso = 0, suma = 0;
    int vuelta = 0;
    qint64 filas = 0;
    // The two walks read the same five fields of the same rows, by name here and by index in
    // porPiso, and both add to filas, which is checked after the loop.
    auto porCapa = [&](const QString& s) {
        Recordset rs;
        if (con.OpenRecordset(s, rs, con.TipoDeCursor(), con.UbicacionCursor())) {
            for (; !rs.Eof(); rs.MoveNext()) {
                suma += rs.Texto(proveedor).size() + rs.Texto(interno).size() + rs.Numero(total) +
                        rs.Field(fecha).toDateTime().date().day() + rs.Texto(comentario).size();
                ++filas;
            }
        }
        rs.Close();
    };
    auto porPiso = [&](const QString& s) {
        QSqlQuery q(b->Db());
        q.setForwardOnly(true);
        q.exec(s);
        while (q.next()) {
            suma += q.value(0).toString().size() + q.value(1).toString().size() + q.value(2).toDouble() +
                    q.value(3).toDateTime().date().day() + q.value(4).toString().size();
            ++filas;
        }
    };
    for (auto _ : state) {
        // 37 shares no factor with the 200 suppliers, so the walks go P0, P37, P74, P111, P148,
        // P185, P22 and so on, and meet every supplier once before any comes back. The product
        // with kPorProveedor is the supplier's first row, as Proveedor expects a row number.
        const QString s = QStringLiteral("SELECT PROVEEDOR, NROINTERNO, TOTALML, FECEMISION, COMENTARIO FROM CTAPROCOMP "
                                         "WHERE PROVEEDOR = '") +
                          Proveedor((vuelta * 37 % (kFilas / kPorProveedor)) * kPorProveedor) +
                          QStringLiteral("' ORDER BY NROINTERNO");
        // the first walk of a supplier reads its pages into the engine's
        // cache for the second: each goes first in turn
        const bool capaPrimero = vuelta++ % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const auto t0 = Reloj::now();
            // With capaPrimero true the layer runs at k = 0 and the floor at k = 1; with false the
            // comparison flips and the floor runs first.
            if ((k == 0) == capaPrimero) {
                porCapa(s);
                capa += Desde(t0);
            } else {
                porPiso(s);
                piso += Desde(t0);
            }
        }
    }
    if (filas != qint64(state.iterations()) * 2 * kPorProveedor) {
        std::fprintf(stderr, "walk: %lld rows of %lld\n", filas, qint64(state.iterations()) * 2 * kPorProveedor);
        state.SkipWithError("a walk missed rows");
    }
    benchmark::DoNotOptimize(suma);
    // One unit per iteration: these counters are microseconds for a whole walk of 1,000 rows, not
    // for one row.
    Informa(state, capa, piso, 1);
}

// The hand-written read of a voucher: every column into the value the record keeps.
void LeerAMano(QSqlQuery& q, const Registros::Definicion& def, std::vector<QVariant>& valores)
{
    const int n = int(def.columnas.size());
    for (int i = 0; i < n; ++i) {
        const QVariant v = q.value(i);
        switch (def.columnas[size_t(i)].tipo) {
        case Registros::TipoCampo::Texto: valores[size_t(i)] = Vb::Trim(v.toString()); break;
        case Registros::TipoCampo::Fecha:
            valores[size_t(i)] = v.isNull() ? 0.0 : Vb::FechaOle(v.toDateTime());
            break;
        default: valores[size_t(i)] = v.toDouble(); break;
        }
    }
}

void Registro(benchmark::State& state, Motor m)
{
    Base* b = Prepara(state, m);
    if (!b) return;
    const auto& def = ClsCtaprocomp::Definicion();
    // the floor selects the columns in the record's order, so that column i is value i
    QStringList nombres;
    for (const auto& c : def.columnas) nombres << QLatin1String(c.nombre);
    const std::vector<int> claves = Claves();
    ClsCtaprocomp c;
    // The record shares ownership of the connection. It is local to this function, so it is gone
    // before main closes the bases.
    c.ConexionActiva(b->Compartida());
    std::vector<QVariant> valores(def.columnas.size());
    double capa = 0, piso = 0, suma = 0;
    for (auto _ : state) {
        auto t0 = Reloj::now();
        for (int i : claves) {
            if (c.Leer(Proveedor(i), Interno(i), QStringLiteral("FA"))) suma += c.TOTALML();
        }
        capa += Desde(t0);
        t0 = Reloj::now();
        for (int i : claves) {
            // the statement is made here as the record makes its own
            const QString s = QStringLiteral("SELECT ") + nombres.join(QLatin1Char(',')) +
                              QStringLiteral(" FROM CTAPROCOMP") + Condicion(i);
            QSqlQuery q(b->Db());
            q.setForwardOnly(true);
            if (q.exec(s) && q.next()) {
                LeerAMano(q, def, valores);
                suma += valores[0].toString().size();
            }
        }
        piso += Desde(t0);
    }
    benchmark::DoNotOptimize(suma);
    Informa(state, capa, piso, kVeces);
}

// Needs no database: the record is never read, and only the cost of reaching a value is measured.
// The floor picks the accessor by the column's type, with dates falling to LeeDoble, as they are
// kept as numbers.
void PropiedadPorNombre(benchmark::State& state)
{
    ClsCtaprocomp c;
    const auto& columnas = ClsCtaprocomp::Definicion().columnas;
    QStringList nombres;
    // as callers write them: any case
    for (const auto& col : columnas) nombres << QString::fromLatin1(col.nombre).toLower();
    double capa = 0, piso = 0, suma = 0;
    for (auto _ : state) {
        auto t0 = Reloj::now();
        for (const QString& n : nombres) suma += c.Propiedad(n).isNull() ? 0 : 1;
        capa += Desde(t0);
        t0 = Reloj::now();
        for (int i = 0; i < int(columnas.size()); ++i) {
            switch (columnas[size_t(i)].tipo) {
            case Registros::TipoCampo::Texto: suma += c.LeeTexto(i).isNull() ? 0 : 1; break;
            case Registros::TipoCampo::Simple: suma += c.LeeSimple(i) ? 0 : 1; break;
            case Registros::TipoCampo::Entero: suma += c.LeeEntero(i) ? 0 : 1; break;
            case Registros::TipoCampo::Largo: suma += c.LeeLargo(i) ? 0 : 1; break;
            default: suma += c.LeeDoble(i) ? 0 : 1; break;
            }
        }
        piso += Desde(t0);
    }
    benchmark::DoNotOptimize(suma);
    Informa(state, capa, piso, double(columnas.size()));
}

void CampoPorNombre(benchmark::State& state, Motor m)
{
    Base* b = Prepara(state, m);
    if (!b) return;
    clsConexion& con = b->Con();
    Recordset rs;
    // Row 4321 is voucher N00004321 of supplier P4. It is opened once, outside the time, and the
    // recordset stays on that row, so the loop measures the lookup of fields and no statement.
    con.OpenRecordset(QStringLiteral("SELECT * FROM CTAPROCOMP") + Condicion(4321), rs, con.TipoDeCursor(),
                      con.UbicacionCursor());
    QStringList nombres = rs.FieldNames();
    for (QString& n : nombres) n = n.toLower();
    double capa = 0, piso = 0, suma = 0;
    for (auto _ : state) {
        auto t0 = Reloj::now();
        for (const QString& n : nombres) suma += rs.Field(n).isNull() ? 0 : 1;
        capa += Desde(t0);
        t0 = Reloj::now();
        // FieldNames is taken to follow the order of the indexes, so both loops touch the same
        // fields.
        for (int i = 0; i < nombres.size(); ++i) suma += rs.Field(i).isNull() ? 0 : 1;
        piso += Desde(t0);
    }
    benchmark::DoNotOptimize(suma);
    Informa(state, capa, piso, double(nombres.size()));
}

} // namespace

// Registers one benchmark per engine, named such as Lectura/sqlite. The last line has no
// semicolon: the place of use supplies it.
#define DATOS(f)                                                                                                       \
    BENCHMARK_CAPTURE(f, sqlite, Motor::Sqlite)->Unit(benchmark::kMillisecond);                                        \
    BENCHMARK_CAPTURE(f, postgresql, Motor::Postgres)->Unit(benchmark::kMillisecond);                                  \
    BENCHMARK_CAPTURE(f, mariadb, Motor::Mysql)->Unit(benchmark::kMillisecond)

DATOS(Lectura);
BENCHMARK_CAPTURE(Actualizacion, sqlite, Motor::Sqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// On the servers the iterations are fixed, so the library does not add more to reach its minimum
// time: three of them already make 6,000 updates, and with Arg(0) each is a commit of its own.
BENCHMARK_CAPTURE(Actualizacion, postgresql, Motor::Postgres)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Actualizacion, mariadb, Motor::Mysql)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
DATOS(Recorrido);
DATOS(Registro);
BENCHMARK(PropiedadPorNombre);
DATOS(CampoPorNombre);

int main(int argc, char** argv)
{
    // Must exist before the first connection, since Qt finds its SQL driver plugins through it.
    // The bases are built later, by the first benchmark that asks for them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the connections while the application object still lives, and ahead of the drop
    // below: PostgreSQL refuses to drop a database that still has sessions open.
    g_bases.clear();
    Soporte::BorrarBasesCreadas();
    return 0;
}
