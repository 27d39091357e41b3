// The lookups of the tax-authority logs as the tables grow: the re-send key
// of AFIPWSFE (InsertarAFIPWSFE finding an earlier request), the newest
// usable ticket of AFIPWSAA and the reusable register answer of AFIPWSCI
// (BuscarAFIPWSCI), each set against a read of one row by its key with a
// plain statement in the same run. Arguments: rows (100,000 and 1,000,000)
// and engine (0 SQLite, 1 PostgreSQL when RIVI12_TEST_PG is set).
// Counters: lookups per second and the ratio lookup time / key-read time.
#include "BaseBench.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSLogin.h"
#include "einvoice/ClsAFIPWSCI.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/Interfaz.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QTemporaryDir>
#include "PrincipalBench.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>

namespace {

namespace CI = ConstantesInicio;
using Reloj = std::chrono::steady_clock;

struct Base : BaseBench::EmpresaLogs {
    int filas = 0;


    Base(int n, bool pg) : EmpresaLogs(pg, QStringLiteral("benchafip"), true, true), filas(n)
    {
        if (!ok) return;
        ok = false;
        QSqlQuery q(gestion->ConexionActiva());
        const QString serie = BaseBench::Serie(pg, n);
        const QString cat = QStringLiteral("||");
        const QString ts = pg ? QStringLiteral("::timestamp") : QString();
        const QString pad = BaseBench::Relleno(pg, QStringLiteral("i"), 8);
        // one voucher per row, tickets of four services, register rows of n/2 tax IDs
        if (!q.exec(QStringLiteral("INSERT INTO AFIPWSFE (ID,IDWSAA,MODO,ACCION,CLTEPROV,CLIENTE,LETRA,COMPROBANTE,CODIGO,"
                                   "CODIGOAFIP,RESULTADO,CODIGOERROR,USUARIO,COMPUTADORA,FECHAALTA) ") +
                    QStringLiteral("SELECT i,1,'P','CAE Solicitar','C','C1','A','00001'") + cat + pad +
                    QStringLiteral(",'FC','1','A',0,'U','BENCH','2026-01-01 10:00:00' FROM (") + serie + QStringLiteral(") t")) ||
            !q.exec(QStringLiteral("INSERT INTO AFIPWSAA (UNIQUEID,SERVICIO,MODO,GENERATIONTIME,EXPIRATIONTIME,XMLDEVUELTO,"
                                   "CODIGOERROR,USUARIO,COMPUTADORA,FECHAALTA) SELECT i,CASE WHEN i%4=0 THEN 'wsfe' WHEN "
                                   "i%4=1 THEN 'wsfex' WHEN i%4=2 THEN 'wsmtxca' ELSE 'wsfecred' END,'P','2026-01-01 "
                                   "00:00:00',CASE WHEN i>") +
                        QString::number(n - 8) +
                        QStringLiteral(" THEN '2099-01-01 00:00:00'") + ts + QStringLiteral(" ELSE '2026-01-01 12:00:00'") + ts +
                        QStringLiteral(" END,'<loginTicketResponse><credentials><token>T</token><sign>S</sign></credentials></loginTicketResponse>',0,'U','BENCH','2026-01-01 00:00:00' FROM (") +
                        serie + QStringLiteral(") t")) ||
            !q.exec(QStringLiteral("INSERT INTO AFIPWSCI (ID,IDWSAA,MODO,CUIT,XMLDEVUELTO,RESULTADO,FECHAVALIDEZ,CODIGOERROR,"
                                   "USUARIO,COMPUTADORA,FECHAALTA) SELECT i,1,'P','20'") +
                    cat + pad + QStringLiteral(",'<r/>','A',CASE WHEN i%2=0 THEN '2099-01-01 00:00:00'") + ts +
                    QStringLiteral(" ELSE '2020-01-01 00:00:00'") + ts +
                    QStringLiteral(" END,0,'U','BENCH','2026-01-01 00:00:00' FROM (") +
                    serie + QStringLiteral(") t"))) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return;
        }
        Analiza(q, {"SELECT setval('AFIPWSFE_ID', (SELECT MAX(ID) FROM AFIPWSFE))",
                    "SELECT setval('AFIPWSAA_UNIQUEID', (SELECT MAX(UNIQUEID) FROM AFIPWSAA))",
                    "SELECT setval('AFIPWSCI_ID', (SELECT MAX(ID) FROM AFIPWSCI))"});
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.WSModo = QStringLiteral("P");
        ok = true;
    }
};

// The key read of the floor: one row of the table by its key, plain statement.
double LecturaClave(Base& b, const QString& tabla, const QString& clave, int k)
{
    const auto t0 = Reloj::now();
    QSqlQuery q(b.datos->ConexionActiva());
    q.exec(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE ") + clave + QLatin1Char('=') + QString::number(k));
    q.next();
    benchmark::DoNotOptimize(q.value(0));
    return std::chrono::duration<double>(Reloj::now() - t0).count();
}

template <typename F>
void Medir(benchmark::State& state, const QString& tabla, const QString& clave, F&& buscar)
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
    double nuestro = 0, piso = 0;
    int k = 0;
    for (auto _ : state) {
        k = k % (b.filas / 2) + 1;
        const auto t0 = Reloj::now();
        buscar(b, k * 2);
        nuestro += std::chrono::duration<double>(Reloj::now() - t0).count();
        piso += LecturaClave(b, tabla, clave, k * 2);
    }
    state.counters["busquedas/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["busqueda/clave"] = piso > 0 ? nuestro / piso : 0;
}

void ReenvioAFIPWSFE(benchmark::State& state)
{
    // the caller's transfer record exists already: only the lookup is timed
    ClsCtacliWSFE r;
    r.CodigoAFIP = QStringLiteral("1");
    Medir(state, QStringLiteral("AFIPWSFE"), QStringLiteral("ID"), [&r](Base&, int k) {
        r.NROREAL = QStringLiteral("00001%1").arg(k, 8, 10, QLatin1Char('0'));
        if (AFIPWS::InsertarAFIPWSFE(r, QStringLiteral("S")) >= 0) std::abort();
    });
}

void TicketAFIPWSAA(benchmark::State& state)
{
    auto& p = Types::ParametrosEmpresa;
    p.WSModo = QStringLiteral("P");
    p.WSCambioHorario = 0;
    Medir(state, QStringLiteral("AFIPWSAA"), QStringLiteral("UNIQUEID"), [&p](Base&, int) {
        // the ticket lookup itself, past its one-ticket cache: the newest
        // usable row of the service and mode, read and parsed
        p.WSExpiracion = 0;
        if (!AFIPWS::ObtenerTokenYSignTicket(QStringLiteral("wsfe"))) std::abort();
        benchmark::DoNotOptimize(p.WSToken);
    });
}

void ReusoAFIPWSCI(benchmark::State& state)
{
    ClsCtacliWSFE r;
    ClsAFIPWSCI f;
    Medir(state, QStringLiteral("AFIPWSCI"), QStringLiteral("ID"), [&r, &f](Base&, int k) {
        r.CUIT = QStringLiteral("20%1").arg(k, 8, 10, QLatin1Char('0'));
        if (AFIPWS::BuscarAFIPWSCI(r, f, true) >= 0) std::abort();
    });
}

} // namespace

BENCHMARK(ReenvioAFIPWSFE)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(TicketAFIPWSAA)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(ReusoAFIPWSCI)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
