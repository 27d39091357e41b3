// Building the item-voucher authorisation (autorizarComprobante) and the
// export authorisation (FEXAuthorize, newer version) with 150 and 1,500
// items, against a floor in the same run: the same bytes written into one
// reserved buffer. Counters: the ratio build time / floor time, and the
// bytes of the document.
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWSFEX.h"
#include "einvoice/AFIPWSMTXCA.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/Interfaz.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>
#include "PrincipalBench.h"
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// Measures how long two request builders take on a made-up voucher of a given item count, set
// against merely copying the same text. Registro fills the process-wide company parameters and
// returns the voucher; Medir builds the document once to learn its lines, then times a fresh build
// and a copy, one after the other, in each iteration. The two benchmark functions differ only in
// the builder they hand to Medir.
const auto Ahora = PrincipalBench::TiempoHilo;

ClsCtacliWSFE Registro(int items)
{
    auto& p = Types::ParametrosEmpresa;
    p.CuitNumerico = QStringLiteral("30712345671");
    p.LongitudSucursal = 5;
    p.WSToken = QString(800, QLatin1Char('T'));
    p.WSSign = QString(172, QLatin1Char('S'));
    p.WSVersionXMLFEX = QStringLiteral("1");
    ClsCtacliWSFE r;
    r.CodigoAFIP = QStringLiteral("1");
    r.NROREAL = QStringLiteral("0000500000042");
    r.CUIT = QStringLiteral("20123456786");
    r.SetRAZONSOCIAL(QStringLiteral("Perez & Cia"));
    r.FecEmision = Vb::FechaOle(QDate(2019, 11, 5));
    r.MONEDAEXPORTACION = QStringLiteral("PES");
    r.IVAT1ML = 21;
    r.IVAImporte.Fijar(0, 21);
    r.IVAId.Fijar(0, QStringLiteral("5"));
    // Everything derives from the index, so equal counts give equal items. Item 10 has quantity 1
    // + 10 % 7 = 4, price 20.25, amount 81 and tax 0.21 * 81 = 17.01.
    for (int i = 0; i < items; ++i) {
        r.ITCODIGO.Fijar(i, QStringLiteral("ART%1").arg(i));
        r.ITDESCRIPCION.Fijar(i, QStringLiteral("Artículo número %1 de la lista de precios").arg(i));
        r.ITCANTIDAD.Fijar(i, 1 + i % 7);
        r.ITCANTIDADMTX.Fijar(i, 1 + i % 7);
        r.ITCODIGOMTX.Fijar(i, QStringLiteral("779%1").arg(i, 10, 10, QLatin1Char('0')));
        r.ITPRECIO.Fijar(i, 10.25 + i);
        r.ITIMPORTE.Fijar(i, (10.25 + i) * (1 + i % 7));
        r.ITIVA.Fijar(i, 0.21 * (10.25 + i) * (1 + i % 7));
        r.ITIVAId.Fijar(i, QStringLiteral("5"));
        r.ITPRESENTACIONFISCO.Fijar(i, QStringLiteral("7"));
        r.ITPRESENTACIONFISCOEX.Fijar(i, QStringLiteral("7"));
    }
    return r;
}

template <typename Construir>
void Medir(benchmark::State& state, Construir construir)
{
    ClsCtacliWSFE r = Registro(int(state.range(0)));
    // This first build is not timed; it supplies the lines the floor copies and the size its
    // buffer reserves.
    const QString documento = construir(r);
    // the floor: the document's lines written into one reserved buffer
    const QStringList lineas = documento.split(QStringLiteral("\r\n"));
    const QString crlf = QStringLiteral("\r\n");
    double construccion = 0, piso = 0;
    QString buffer;
    buffer.reserve(documento.size());
    for (auto _ : state) {
        const double a = Ahora();
        QString t = construir(r);
        const double b = Ahora();
        // Emptying with resize keeps the reserved memory, so the copy does not have to grow the
        // buffer, whereas t is a new string in each iteration.
        buffer.resize(0);
        for (qsizetype i = 0; i < lineas.size(); ++i) {
            if (i) buffer += crlf;
            buffer += lineas[i];
        }
        const double c = Ahora();
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(buffer);
        // Splitting at CR LF and joining with it restores the first document, so a different
        // length means that this build did not match that one. Only lengths are compared, outside
        // both timed spans.
        if (t.size() != buffer.size()) state.SkipWithError("different documents");
        construccion += b - a;
        piso += c - b;
    }
    // Both sums cover the same iterations, so their quotient equals that of the averages: 300 us
    // against 100 us gives 3.
    state.counters["ratio"] = construccion / piso;
    state.counters["bytes"] = double(documento.size());
    state.counters["us_build"] = construccion / double(state.iterations()) * 1e6;
    state.counters["us_floor"] = piso / double(state.iterations()) * 1e6;
}

void AutorizarComprobante(benchmark::State& state)
{
    Medir(state, [](ClsCtacliWSFE& r) { return AFIPWS::DocumentoAutorizarComprobante(r); });
}

void FEXAuthorize(benchmark::State& state)
{
    Medir(state, [](ClsCtacliWSFE& r) { return AFIPWS::DocumentoFEXAuthorize(r, QStringLiteral("00005123")); });
}

} // namespace

BENCHMARK(AutorizarComprobante)->Arg(150)->Arg(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(FEXAuthorize)->Arg(150)->Arg(1500)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
