// The Uruguayan request log as it grows: the row of a voucher numbered by
// the system (found by its number) and of one the provider numbers (found,
// still without a number, by its customer, code and date), each set against
// a read of one row by its key with a plain statement in the same run.
// Arguments: rows (100,000 and 1,000,000) and engine (0 SQLite, 1 PostgreSQL
// when RIVI12_TEST_PG is set). Counters: lookups per second and the ratio
// lookup time / key-read time.
#include "BaseBench.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/ClsUcfews.h"
#include "einvoice/py_uy/DGIWS.h"
#include "platform/Interfaz.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "PrincipalBench.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

namespace CI = ConstantesInicio;
using Reloj = std::chrono::steady_clock;

struct Base : BaseBench::EmpresaLogs {
    int filas = 0;


    Base(int n, bool pg) : EmpresaLogs(pg, QStringLiteral("benchucfe"), false, true), filas(n)
    {
        if (!ok) return;
        ok = false;
        QSqlQuery q(datos->ConexionActiva());
        const QString serie = BaseBench::Serie(pg, n);
        const QString pad = BaseBench::Relleno(pg, QStringLiteral("i"), 7);
        const QString par = pg ? QStringLiteral("i % 2 = 0") : QStringLiteral("i % 2 = 0");
        // one request per voucher with its answer; the even rows numbered,
        // the odd ones still waiting for the provider's number
        if (!q.exec(QStringLiteral("INSERT INTO UCFEWS (ID,MODO,FISCAL,MENSAJE,COMERCIO,TERMINAL,PUNTOEMISION,SUCURSALDGI,"
                                   "CLIENTE,CLTEPROV,LETRA,COMPROBANTE,CODIGO,FECHAEMISION,CODIGODGI,XMLENVIADO1,"
                                   "XMLDEVUELTO1,RESULTADO,REPROCESO,CODIGOERROR,USUARIO,COMPUTADORA,FECHAALTA) "
                                   "SELECT i,'P','E','310','C01','T01','1','1','C'||i,'C','A',CASE WHEN ") +
                    par + QStringLiteral(" THEN '0001A'||") + pad +
                    QStringLiteral(" ELSE NULL END,'FCA','2026-12-14 00:00:00','111','<CFE>'||") + pad +
                    QStringLiteral("||'</CFE>','<s:Envelope/>','A','N',0,'U','BENCH','2026-12-14 10:00:00' FROM (") + serie +
                    QStringLiteral(") t"))) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return;
        }
        Analiza(q, {"SELECT setval('UCFEWS_ID', (SELECT MAX(ID) FROM UCFEWS))"});
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.WSModo = QStringLiteral("P");
        Types::ParametrosEmpresa.WSCodigoTerminal = QStringLiteral("T01");
        Types::ParametrosEmpresa.LongitudSucursal = 4;
        ok = true;
    }
};

double LecturaClave(Base& b, int k)
{
    const auto t0 = Reloj::now();
    QSqlQuery q(b.datos->ConexionActiva());
    q.exec(QStringLiteral("SELECT * FROM UCFEWS WHERE ID=") + QString::number(k));
    q.next();
    benchmark::DoNotOptimize(q.value(0));
    return std::chrono::duration<double>(Reloj::now() - t0).count();
}

// impar: the rows still without a number (odd keys), else the numbered ones
template <typename F>
void Medir(benchmark::State& state, bool impar, F&& buscar)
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
        const int clave = k * 2 - (impar ? 1 : 0);
        const auto t0 = Reloj::now();
        buscar(b, clave);
        nuestro += std::chrono::duration<double>(Reloj::now() - t0).count();
        piso += LecturaClave(b, clave);
    }
    state.counters["busquedas/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["busqueda/clave"] = piso > 0 ? nuestro / piso : 0;
}

ClsCtacliWSFE Comprobante()
{
    ClsCtacliWSFE c;
    c.CodigoAFIP = QStringLiteral("111");
    c.CODIGO = QStringLiteral("FCA");
    c.CLTEPROV = QStringLiteral("C");
    c.FecEmision = Vb::FechaOle(QDate(2026, 12, 14));
    return c;
}

void FilaPorNumero(benchmark::State& state)
{
    ClsCtacliWSFE c = Comprobante();
    ClsUcfews r;
    Medir(state, false, [&](Base& b, int k) {
        Types::ParametrosEmpresa.WSDelegarNumeraciones = QStringLiteral("N");
        r.ConexionActiva(b.datos);
        c.NROREAL = QStringLiteral("0001A%1").arg(k, 7, 10, QLatin1Char('0'));
        c.NROREALCLI = QStringLiteral("C%1").arg(k);
        if (DGIWS::BuscaRegistroUCFE(c, r, QStringLiteral("310")) != -k) std::abort();
    });
}

void FilaSinNumero(benchmark::State& state)
{
    ClsCtacliWSFE c = Comprobante();
    ClsUcfews r;
    Medir(state, true, [&](Base& b, int k) {
        Types::ParametrosEmpresa.WSDelegarNumeraciones = QStringLiteral("S");
        r.ConexionActiva(b.datos);
        c.NROREAL.clear();
        c.NROREALCLI = QStringLiteral("C%1").arg(k);
        if (DGIWS::BuscaRegistroUCFE(c, r, QStringLiteral("310")) != -k) std::abort();
    });
}

} // namespace

BENCHMARK(FilaPorNumero)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(FilaSinNumero)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
