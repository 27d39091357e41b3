// The gate every answer passes (Identidad::Revisar) on hostile answers as
// they grow: an A5 record naming N different persons, a WSFEv1 detail with
// N range ends, and a COT answer of N delivery notes (ours last). Each is
// set against the floor of the same run: loading the answer and listing
// the leaves the gate reads. Counters: entries and the ratio gate time /
// floor time (it should stay flat as N grows: one pass over the copies).
// CrecimientoPuerta checks it: the judgement of 8 times the entries may
// cost at most its share of the growth (the run fails otherwise).
#include "einvoice/Identidad.h"
#include "platform/DocumentoXml.h"

#include "CrecimientoBench.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using namespace Identidad;

struct Caso {
    const Operacion* op;
    QString respuesta;
    QStringList enviados;
    QString hojas;   // the leaves the gate reads, for the floor
};

Caso Armar(int tipo, int n)
{
    QString t;
    switch (tipo) {
    case 0:
        for (int i = 0; i < n; ++i) t += QStringLiteral("<idPersona>%1</idPersona>").arg(20111111112LL + i);
        return {&Op::A5Constancia,
                QStringLiteral("<soap:Envelope xmlns:soap=\"urn:s\"><soap:Body><getPersona_v2Response><personaReturn><datosGenerales>") +
                    t + QStringLiteral("</datosGenerales></personaReturn></getPersona_v2Response></soap:Body></soap:Envelope>"),
                {QStringLiteral("20111111112")},
                QStringLiteral("/Envelope/Body/getPersona_v2Response/personaReturn/datosGenerales/idPersona")};
    case 1:
        for (int i = 0; i < n; ++i) t += QStringLiteral("<CbteHasta>%1</CbteHasta>").arg(125 + i);
        return {&Op::FEv1Autorizar,
                QStringLiteral("<Envelope><Body><FECAESolicitarResponse><FECAESolicitarResult><FeCabResp><Cuit>20111111112</Cuit>"
                               "<PtoVta>3</PtoVta><CbteTipo>1</CbteTipo></FeCabResp><FeDetResp><FECAEDetResponse>"
                               "<CbteDesde>125</CbteDesde><DocNro>30712345671</DocNro>") +
                    t + QStringLiteral("</FECAEDetResponse></FeDetResp></FECAESolicitarResult></FECAESolicitarResponse></Body></Envelope>"),
                {QStringLiteral("20111111112"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("125"), QStringLiteral("125"),
                 QStringLiteral("30712345671"), QString()},
                QStringLiteral("/Envelope/Body/FECAESolicitarResponse/FECAESolicitarResult/FeDetResp/FECAEDetResponse/CbteHasta")};
    case 3:
        // copies that all agree: every one is read, none ends the judgement early
        for (int i = 0; i < n; ++i) t += QStringLiteral("<idPersona>20111111112</idPersona>");
        return {&Op::A5Constancia,
                QStringLiteral("<soap:Envelope xmlns:soap=\"urn:s\"><soap:Body><getPersona_v2Response><personaReturn><datosGenerales>") +
                    t + QStringLiteral("</datosGenerales></personaReturn></getPersona_v2Response></soap:Body></soap:Envelope>"),
                {QStringLiteral("20111111112")},
                QStringLiteral("/Envelope/Body/getPersona_v2Response/personaReturn/datosGenerales/idPersona")};
    default:
        for (int i = 0; i < n; ++i)
            t += QStringLiteral("<remito><numeroUnico>%1</numeroUnico><procesado>SI</procesado></remito>").arg(910000000000000LL + i);
        return {&Op::COT,
                QStringLiteral("<TBCOMPROBANTE><cuitEmpresa>30712345671</cuitEmpresa><validacionesRemitos>") + t +
                    QStringLiteral("</validacionesRemitos></TBCOMPROBANTE>"),
                {QStringLiteral("30712345671"), QString::number(910000000000000LL + n - 1)},
                QStringLiteral("/TBCOMPROBANTE/validacionesRemitos/remito/numeroUnico")};
    }
}

void Puerta(benchmark::State& estado)
{
    const Caso c = Armar(int(estado.range(0)), int(estado.range(1)));
    double tPuerta = 0, tPiso = 0;
    for (auto _ : estado) {
        using Reloj = std::chrono::steady_clock;
        DocumentoXml::Documento d;
        if (!d.Cargar(c.respuesta)) estado.SkipWithError("answer refused");
        const auto b = Reloj::now();
        const Paso p = Revisar(*c.op, d, c.enviados);
        benchmark::DoNotOptimize(p);
        const auto e = Reloj::now();
        DocumentoXml::Documento f;
        f.Cargar(c.respuesta);
        qsizetype largo = 0;
        for (const DocumentoXml::Nodo& n : f.TodosLocal(c.hojas)) largo += n.Texto().size();
        benchmark::DoNotOptimize(largo);
        const auto g = Reloj::now();
        tPuerta += std::chrono::duration<double>(e - b).count();
        tPiso += std::chrono::duration<double>(g - e).count();
    }
    estado.counters["entradas"] = double(estado.range(1));
    estado.counters["ratio_puerta_piso"] = tPiso > 0 ? tPuerta / tPiso : 0;
}

// The judgement alone (the answer loaded outside the time) at 2,500 and
// 20,000 entries of each answer whose copies differ, at 250 and 2,000 copies
// that all agree.
void CrecimientoPuerta(benchmark::State& estado)
{
    const int tipo = int(estado.range(0));
    for (auto _ : estado) {
        auto armar = [tipo](qint64 n) -> std::function<void()> {
            const Caso c = Armar(tipo, int(n));
            auto d = std::make_shared<DocumentoXml::Documento>();
            d->Cargar(c.respuesta);
            return [c, d] { benchmark::DoNotOptimize(Revisar(*c.op, *d, c.enviados)); };
        };
        // a gate that compared each agreeing copy with every earlier one
        // would run for minutes at 20,000 copies: 2,000 already tell it
        // apart; a gate that grows with the square of the entries costs 8
        // times its share here, and the slack is 2
        const qint64 chico = tipo == 3 ? 250 : 2500;
        CrecimientoBench::Lineal(estado, "puerta", chico, chico * 8, armar, 2);
    }
}

} // namespace

BENCHMARK(Puerta)->ArgsProduct({{0, 1, 2}, {1000, 20000}})->Unit(benchmark::kMillisecond);
BENCHMARK(CrecimientoPuerta)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
