// The dump of an answer that is no document (an HTML error page) as it
// grows, the page full of references (named, decimal, hexadecimal, zero
// padded) and markup, the run's secrets registered, against two floors of
// the same run: the dump of a plain page of the same bytes (each "&" a
// letter: no reference to read) and the same bytes copied to a file as they
// are. Counters: the page's bytes, its references, and the ratios dump /
// plain dump and dump / copy, which stay flat while the dump reads the page
// once. CrecimientoVolcado and CrecimientoOcultar check it: each hostile page
// (references, "&" that ends none, "<", "<!--", a comment full of "--",
// multipart header lines never ended) dumped or masked at 6 MB costs at
// most its share of the growth from a sixteenth of it, the caches' share
// taken off as a plain pass over the page's bytes grows it, and at 2 MB at
// most a bound of the same page without them (the run fails otherwise).
#include "data/Credenciales.h"
#include "platform/Interfaz.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include "CrecimientoBench.h"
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

// A hostile page of the dump of about the given bytes: 0 the page of
// references, 1 "&" that ends no reference, 2 "<" that opens no tag, 3
// "<!--" over and over, 4 one comment full of "--".
QString PaginaHostil(int tipo, qsizetype bytes)
{
    switch (tipo) {
    case 1: return QStringLiteral("x&ampy &#x41 &nbsp&lt &").repeated(bytes / 24);
    case 2: return QStringLiteral("a<b <c=\"").repeated(bytes / 9);
    case 3: return QStringLiteral("<!--").repeated(bytes / 4);
    case 4: return QStringLiteral("<html><!--") + QStringLiteral("-- x ").repeated(bytes / 5) + QStringLiteral("--></html>");
    default: return Pagina(bytes);
    }
}

// The same page without its markup and references: letters where they were.
QString SinMarcas(const QString& pagina)
{
    QString r = pagina;
    for (QChar& c : r)
        if (c == QLatin1Char('<') || c == QLatin1Char('!') || c == QLatin1Char('-') || c == QLatin1Char('&')) c = QLatin1Char('x');
    return r;
}

void Registrar()
{
    Credenciales::RegistrarSecreto(QStringLiteral("Clave&Del<Certificado>"));
    Credenciales::RegistrarSecreto(QStringLiteral("clave-de-la-base"));
}

std::function<void()> Volcar(const QString& pagina)
{
    return [pagina] { benchmark::DoNotOptimize(Credenciales::VolcadoTexto(pagina)); };
}

std::function<void()> Ocultar(const QString& pagina)
{
    return [pagina] { benchmark::DoNotOptimize(Credenciales::Ocultar(pagina)); };
}

using CrecimientoBench::kDosMegas;
using CrecimientoBench::kGrande;

void CrecimientoVolcado(benchmark::State& estado)
{
    static const char* const nombres[] = {"referencias", "ampersands", "menores", "comentarios", "guiones"};
    const int tipo = int(estado.range(0));
    Registrar();
    for (auto _ : estado) {
        auto armar = [tipo](qint64 n) { return Volcar(PaginaHostil(tipo, n)); };
        auto pase = [tipo](qint64 n) { return CrecimientoBench::Pase(PaginaHostil(tipo, n)); };
        if (!CrecimientoBench::Lineal(estado, nombres[tipo], kGrande / 16, kGrande, armar, 1.5, pase)) continue;
        const QString pagina = PaginaHostil(tipo, kDosMegas);
        CrecimientoBench::Cota(estado, std::string(nombres[tipo]) + "_2MB", Volcar(pagina), Volcar(SinMarcas(pagina)), 10);
    }
}

// A page the masking reads whole (it names a secret's element): 0 "<!--"
// over and over, 1 one comment full of "--", 2 multipart header lines
// naming a secret's field with no empty line after them (bytes: lines).
QString PaginaOculta(int tipo, qsizetype bytes)
{
    switch (tipo) {
    case 0: return QStringLiteral("<token>T</token>") + QStringLiteral("<!--").repeated(bytes / 4);
    case 1: return QStringLiteral("<token>T</token><!--") + QStringLiteral("-- x ").repeated(bytes / 5) + QStringLiteral("-->");
    default: return QStringLiteral("<token>T</token>\r\n") + QStringLiteral("Content-Disposition: form-data; name=\"token\"\r\n").repeated(bytes);
    }
}

// The same page without what makes the masking read it whole: markup and
// references as letters, the header lines naming a field that holds no
// secret.
QString PaginaOcultaLlana(int tipo, qsizetype bytes)
{
    const QString pagina = PaginaOculta(tipo, bytes);
    return tipo == 2 ? QString(pagina).replace(QStringLiteral("name=\"token\""), QStringLiteral("name=\"datos\""))
                     : QStringLiteral("<token>T</token>") + SinMarcas(pagina.mid(16));
}

// Header lines in so many characters.
qint64 Lineas(qint64 caracteres) { return caracteres / 48; }

void CrecimientoOcultar(benchmark::State& estado)
{
    static const char* const nombres[] = {"comentarios", "guiones", "multiparte"};
    const int tipo = int(estado.range(0));
    Registrar();
    for (auto _ : estado) {
        auto armar = [tipo](qint64 n) { return Ocultar(PaginaOculta(tipo, n)); };
        auto llana = [tipo](qint64 n) { return Ocultar(PaginaOcultaLlana(tipo, n)); };
        auto pase = [tipo](qint64 n) { return CrecimientoBench::Pase(PaginaOculta(tipo, n)); };
        const bool lineas = tipo == 2;
        const qint64 mayor = lineas ? Lineas(kGrande) : kGrande;
        if (!CrecimientoBench::Lineal(estado, nombres[tipo], mayor / 16, mayor, armar, 1.5, pase)) continue;
        const qint64 dos = lineas ? Lineas(kDosMegas) : kDosMegas;
        CrecimientoBench::Cota(estado, std::string(nombres[tipo]) + "_llano", armar(dos), llana(dos), 10);
    }
}

} // namespace

BENCHMARK(CrecimientoVolcado)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CrecimientoOcultar)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(VolcadoAperturas)->Arg(100000)->Arg(400000)->Arg(1600000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(VolcadoPagina)->Arg(100000)->Arg(400000)->Arg(1600000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
