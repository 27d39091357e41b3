// The dump of an answer that is no document (an HTML error page) as it
// grows, the page full of references (named, decimal, hexadecimal, zero
// padded) and markup, the run's secrets registered, against two floors of
// the same run: the dump of a plain page of the same bytes (each "&" a
// letter: no reference to read) and the same bytes copied to a file as they
// are. Counters: the page's bytes, its references, and the ratios dump /
// plain dump and dump / copy, which stay flat while the dump reads the page
// once.
#include "data/Credenciales.h"
#include "platform/Interfaz.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include "PrincipalBench.h"
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

const auto Ahora = PrincipalBench::TiempoHilo;

// A page of about the given bytes, references in every line.
QString Pagina(qsizetype bytes)
{
    const QString linea = QStringLiteral(
        "<tr><td class=\"c&amp;d\">Servicio&nbsp;no&nbsp;disponible &#8212; intente m&aacute;s tarde &amp; "
        "verifique &lt;Auth&gt; &#x00041;&#0000066; &quot;C&oacute;digo&quot; &#233;&#xE9;</td></tr>\r\n");
    QString t = QStringLiteral("<!DOCTYPE html><html><head><title>Error 503</title></head><body><table>\r\n");
    t.reserve(bytes + linea.size());
    while (t.size() < bytes) t += linea;
    return t + QStringLiteral("</table></body></html>");
}

void Escribir(const QString& archivo, const QByteArray& bytes)
{
    QFile f(archivo);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

void VolcadoPagina(benchmark::State& estado)
{
    const qsizetype bytes = estado.range(0);
    QTemporaryDir dir;
    // the run's secrets, as the start-up and the login register them
    Credenciales::RegistrarSecreto(QStringLiteral("Clave&Del<Certificado>"));
    Credenciales::RegistrarSecreto(QStringLiteral("clave-de-la-base"));
    const QString pagina = Pagina(bytes);
    const QString llana = QString(pagina).replace(QLatin1Char('&'), QLatin1Char('y'));
    double tVolcado = 0, tLlano = 0, tCopia = 0;
    for (auto _ : estado) {
        const double a = Ahora();
        Escribir(dir.filePath(QStringLiteral("Volcado.xml")), Credenciales::VolcadoTexto(pagina).toUtf8());
        const double b = Ahora();
        Escribir(dir.filePath(QStringLiteral("Llano.xml")), Credenciales::VolcadoTexto(llana).toUtf8());
        const double c = Ahora();
        Escribir(dir.filePath(QStringLiteral("Copia.xml")), pagina.toUtf8());
        tVolcado += b - a;
        tLlano += c - b;
        tCopia += Ahora() - c;
    }
    estado.counters["bytes"] = double(pagina.size());
    estado.counters["referencias"] = double(pagina.count(QLatin1Char('&')));
    estado.counters["ratio_volcado_llano"] = tLlano > 0 ? tVolcado / tLlano : 0;
    estado.counters["ratio_volcado_copia"] = tCopia > 0 ? tVolcado / tCopia : 0;
}

// A page of openers of a secret's element never closed (a name the hiding
// looks for, raw and escaped), against its plain copy: each opener once.
void VolcadoAperturas(benchmark::State& estado)
{
    const qsizetype bytes = estado.range(0);
    QTemporaryDir dir;
    QString pagina = QStringLiteral("<html><body>");
    pagina.reserve(bytes + 64);
    while (pagina.size() < bytes) pagina += QStringLiteral("<token>&lt;password a=1&gt;&lt;sign b=2 <sign><![CDATA[ x ");
    double tVolcado = 0, tCopia = 0;
    for (auto _ : estado) {
        const double a = Ahora();
        Escribir(dir.filePath(QStringLiteral("Volcado.xml")), Credenciales::VolcadoTexto(pagina).toUtf8());
        const double b = Ahora();
        Escribir(dir.filePath(QStringLiteral("Copia.xml")), pagina.toUtf8());
        tVolcado += b - a;
        tCopia += Ahora() - b;
    }
    estado.counters["bytes"] = double(pagina.size());
    estado.counters["ratio_volcado_copia"] = tCopia > 0 ? tVolcado / tCopia : 0;
}

} // namespace

BENCHMARK(VolcadoAperturas)->Arg(100000)->Arg(400000)->Arg(1600000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(VolcadoPagina)->Arg(100000)->Arg(400000)->Arg(1600000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
