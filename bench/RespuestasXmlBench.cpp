// Loading a web service's answer as its attributes grow: one element with
// N attributes (up to the bound the reader admits, and 100,000, which it
// refuses before parsing), set against an answer of the same size whose
// bytes are element text. Counter: the ratio load time / same-size text
// load time; the refused answer should cost about one pass over its bytes.
// CrecimientoCarga checks the load is linear: a plain answer, a page of
// "<!--" and a long comment full of "--" at 6 MB cost at most their share
// of the growth from a sixteenth of it, and the hostile pages of 2 MB at
// most a few times the plain answer of that size (the run fails otherwise).
#include "platform/DocumentoXml.h"

#include "CrecimientoBench.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

QString ConAtributos(int n)
{
    QString t = QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><r");
    for (int i = 1; i <= n; ++i) t += QStringLiteral(" a%1=\"x\"").arg(i);
    return t + QStringLiteral("/></soap:Body></soap:Envelope>");
}

QString MismoLargo(qsizetype largo)
{
    const QString a = QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><r>");
    const QString z = QStringLiteral("</r></soap:Body></soap:Envelope>");
    return a + QString(std::max<qsizetype>(0, largo - a.size() - z.size()), QLatin1Char('x')) + z;
}

void CargarRespuesta(benchmark::State& estado)
{
    const int n = int(estado.range(0));
    const QString conAtributos = ConAtributos(n);
    const QString texto = MismoLargo(conAtributos.size());
    const bool admitida = n <= DocumentoXml::MaximoAtributos;
    double tAtributos = 0, tTexto = 0;
    for (auto _ : estado) {
        using Reloj = std::chrono::steady_clock;
        const auto a = Reloj::now();
        DocumentoXml::Documento d;
        if (d.Cargar(conAtributos) != admitida) estado.SkipWithError("unexpected outcome");
        const auto b = Reloj::now();
        DocumentoXml::Documento e;
        if (!e.Cargar(texto)) estado.SkipWithError("text answer refused");
        const auto c = Reloj::now();
        tAtributos += std::chrono::duration<double>(b - a).count();
        tTexto += std::chrono::duration<double>(c - b).count();
    }
    estado.counters["bytes"] = double(conAtributos.size());
    estado.counters["ratio_atributos_texto"] = tTexto > 0 ? tAtributos / tTexto : 0;
}

// A page of the given kind and about the given bytes: 0 a plain answer, 1
// "<!--" over and over, 2 one comment full of "--".
QString Pagina(int tipo, qsizetype bytes)
{
    switch (tipo) {
    case 1: return QStringLiteral("<!--").repeated(bytes / 4);
    case 2: return QStringLiteral("<r><!--") + QStringLiteral("-- x ").repeated(bytes / 5) + QStringLiteral("--></r>");
    default: return MismoLargo(bytes);
    }
}

void CrecimientoCarga(benchmark::State& estado)
{
    const int tipo = int(estado.range(0));
    static const char* const nombres[] = {"llana", "comentarios", "guiones"};
    auto cargar = [](const QString& texto) {
        return [texto] {
            DocumentoXml::Documento d;
            benchmark::DoNotOptimize(d.Cargar(texto));
        };
    };
    for (auto _ : estado) {
        auto armar = [&](qint64 n) -> std::function<void()> { return cargar(Pagina(tipo, n)); };
        constexpr qint64 mayor = CrecimientoBench::kGrande;
        if (!CrecimientoBench::Lineal(estado, nombres[tipo], mayor / 16, mayor, armar)) continue;
        // 2 MB of it against the plain answer of that size
        constexpr qsizetype dos = CrecimientoBench::kDosMegas;
        CrecimientoBench::Cota(estado, std::string(nombres[tipo]) + "_2MB", cargar(Pagina(tipo, dos)), cargar(Pagina(0, dos)), 5);
    }
}

} // namespace

BENCHMARK(CargarRespuesta)->Arg(16)->Arg(64)->Arg(DocumentoXml::MaximoAtributos)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CrecimientoCarga)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
