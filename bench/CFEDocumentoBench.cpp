// The Uruguayan CFE requests as the voucher grows: the CFE document inside
// the UCFE 310 message, and the GFE inbox record inside its GRABAR message,
// each of 1,500 item lines built against one of 150 in the same run.
// Counters: messages per second and the ratio large / small (linear: 10).
// A message of 1,500 lines is about 2 MB: the allocator hands blocks that
// big out as fresh mappings whose first touch (page faults) costs more than
// writing the text, so each message is written into one buffer sized once.
// The run keeps the allocator's defaults: it measures the program as it runs.
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/DGIWSDocumentos.h"
#include "einvoice/py_uy/DGIWSValores.h"
#include "platform/Interfaz.h"

#include <QCoreApplication>
#include <QDateTime>
#include "PrincipalBench.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using Reloj = std::chrono::steady_clock;

struct Caso {
    ClsCtacliWSFE r;
    DGIWS::ValoresCFE v;
};

Caso Comprobante(int items)
{
    Caso c;
    auto& r = c.r;
    r.CODIGO = QStringLiteral("FCA");
    r.FecEmision = r.FECVENC = Vb::FechaOle(QDate(2026, 12, 14));
    r.CODIGOCUIT = QStringLiteral("RUT");
    r.CUIT = QStringLiteral("219999830019");
    r.SetRAZONSOCIAL(QStringLiteral("Ferretería López & Cía"));
    r.MONEDAEXPORTACION = QStringLiteral("UYU");
    r.Cotizacion = 1;
    double total = 0;
    for (int i = 0; i < items; ++i) {
        r.ITCODIGO.Fijar(i, QString::number(1000 + i));
        r.ITCODIGOMTX.Fijar(i, QStringLiteral("77300000%1").arg(i, 5, 10, QLatin1Char('0')));
        r.ITDESCRIPCION.Fijar(i, QStringLiteral("Artículo de prueba número %1\r\nColor & talle surtidos").arg(i));
        r.ITUNIDADMEDIDA.Fijar(i, QStringLiteral("UNID"));
        r.ITCANTIDAD.Fijar(i, 2);
        r.ITPRECIO.Fijar(i, 110.5);
        r.ITBONIFICACION.Fijar(i, 1.1);
        r.ITDESCUENTO.Fijar(i, 0.5);
        r.ITIMPORTE.Fijar(i, 219.9);
        r.ITINDICADOR.Fijar(i, QStringLiteral("3"));
        total += 219.9;
    }
    r.IVATASA.Fijar(0, QStringLiteral("1"));
    r.SetIVAAlic(0, 22);
    r.IVABaseImp.Fijar(0, total);
    r.IVAImporte.Fijar(0, total * 0.22);
    r.TOTALML = total * 1.22;
    auto& v = c.v;
    v.tipo = QStringLiteral("111");
    v.clase = QStringLiteral("FC");
    v.nodo = QStringLiteral("eFact");
    v.codigoDocumento = QStringLiteral("TER01-17");
    v.tipoDocReceptor = QStringLiteral("2");
    v.sello = QDateTime(QDate(2026, 12, 14), QTime(10, 30));
    return c;
}

// The values worked out and the message built, as the issuing does.
double Armar(const Caso& modelo, bool ucfe)
{
    Caso c = modelo;
    const auto t0 = Reloj::now();
    c.v.lineas = DGIWS::LineasItems(c.r, c.v.clase, c.v.tipo, c.v.tipoDocReceptor);
    c.v.totales = DGIWS::CalcularTotales(c.r, c.v.tipo, c.v.signo);
    QString m;
    if (ucfe)
        m = DGIWS::ArmarMensajeUCFE(c.r, c.v, QStringLiteral("   <soapenv:Header/>"));
    else
        m = DGIWS::ArmarMensajeGFE(c.r, c.v);
    benchmark::DoNotOptimize(m);
    return std::chrono::duration<double>(Reloj::now() - t0).count();
}

// Argument 0: UCFE (CFE document + Invoke 310), 1: GFE (inbox + GRABAR).
void MensajeCFE(benchmark::State& state)
{
    Types::ParametrosEmpresa.CuitNumerico = QStringLiteral("214444440018");
    const bool ucfe = state.range(1) == 0;
    const Caso grande = Comprobante(int(state.range(0)));
    const Caso chico = Comprobante(int(state.range(0)) / 10);
    double tGrande = 0, tChico = 0;
    for (auto _ : state) {
        tGrande += Armar(grande, ucfe);
        tChico += Armar(chico, ucfe);
    }
    state.counters["mensajes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["grande/chico"] = tChico > 0 ? tGrande / tChico : 0;
}

} // namespace

BENCHMARK(MensajeCFE)->ArgsProduct({{1500}, {0, 1}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
