// Lines through the print engine set against the same lines written without
// it, in the same run:
// - outputs "P" (page files) and "C" (comma-separated cells) against the
//   same lines written straight to a Windows-1252 CR LF file;
// - the built-in PDF printer against QPdfWriter drawing the same lines.
// Counters: lines per second through the engine, and the ratio engine time /
// floor time (targets: 2 for the files, 1.5 for the PDF printer).
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "platform/Ansi.h"
#include "platform/Impresoras.h"
#include "platform/Interfaz.h"
#include "printing/RutinasImpresion.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace RutinasImpresion;

namespace {

using Reloj = std::chrono::steady_clock;
// Seconds from a until now, on a clock that does not jump when the system time is changed.
double Segundos(Reloj::time_point a) { return std::chrono::duration<double>(Reloj::now() - a).count(); }

// The floors and the engine both take their text from here, so they carry the same lines. For i =
// 1000: the number in 7 places, client 3 (1000 % 997) in 5, 00001-00001000, and 2234.56 in 14
// places.
QString Renglon(int i)
{
    return QStringLiteral("%1 Cliente número %2   Factura A 00001-%3   %4")
        .arg(i, 7)
        .arg(i % 997, 5)
        .arg(i, 8, 10, QLatin1Char('0'))
        .arg(1234.56 + i, 14, 'f', 2);
}

// Pages of 60 lines through the engine.
void Listado(TrabajoImpresion& t, int lineas, bool celdas)
{
    for (int i = 0; i < lineas; ++i) {
        if (i % 60 == 0) {
            if (i > 0) SaltoHoja(t);
            EncabezaImpresion(t);
        }
        if (celdas) {
            // The cells are a shared global array, filled from index 1 and set again before each
            // ImprimeRenglon. The number and the date stand in the same positions as in the
            // floor's line.
            CeldasRenglon[1] = QString::number(i);
            CeldasRenglon[2] = QStringLiteral("Cliente número %1").arg(i % 997);
            CeldasRenglon[3] = QStringLiteral("#%1").arg(1234.56 + i, 0, 'f', 2);
            CeldasRenglon[4] = QStringLiteral("|31012024");
        } else {
            t.Linea = Renglon(i);
        }
        ImprimeRenglon(t);
    }
    SaltoHoja(t);
}

double PisoArchivo(const QString& ruta, int lineas, bool celdas)
{
    const auto t0 = Reloj::now();
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Looked up once, so that the loop pays for formatting the date and not for finding the
    // locale.
    const QLocale regional = QLocale::system();
    for (int i = 0; i < lineas; ++i) {
        // the same items as the engine: the number and the date formatted per line
        const QString l = celdas ? QString::number(i) + QStringLiteral(",Cliente número ") + QString::number(i % 997)
                + QLatin1Char(',') + QString::number(1234.56 + i, 'g', 15) + QLatin1Char(',')
                + regional.toString(QDate::fromString(QStringLiteral("31012024"), QStringLiteral("ddMMyyyy")), QLocale::ShortFormat)
                                 : Renglon(i);
        // Encoded and ended line by line, as the comparison is against a file in the same format.
        f.write(Ansi::Codificar(l) + "\r\n");
    }
    // Closing writes out what is still buffered, so it has to come before the time is taken.
    f.close();
    return Segundos(t0);
}

// Draws with Qt alone, on pages of 60 lines like those of Listado, and counts the closing of the
// document in the time.
double PisoPDF(const QString& ruta, int lineas)
{
    const auto t0 = Reloj::now();
    QPdfWriter w(ruta);
    w.setPageSize(QPageSize(QPageSize::A4));
    // Set before the painter starts, because the font and the line positions are worked out at
    // this resolution.
    w.setResolution(1200);
    QPainter p(&w);
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(10);
    p.setFont(f);
    // Measured against the writer, so the height is in its own units at 1200 dots per inch and not
    // in those of the screen.
    const double alto = QFontMetricsF(f, &w).height();
    for (int i = 0; i < lineas; ++i) {
        if (i > 0 && i % 60 == 0) w.newPage();
        p.drawText(QPointF(0, (i % 60 + 1) * alto), Renglon(i));
    }
    p.end();
    return Segundos(t0);
}

// Both times are in seconds and must not be zero. 10,000 lines in 0.5 s against a floor of 0.25 s
// give 20,000 lines per second and a ratio of 2.
void Informa(benchmark::State& state, double motor, double piso, int lineas)
{
    state.counters["lineas_por_s"] = lineas / motor;
    state.counters["razon"] = motor / piso;
}

// The first letter of salida chooses cells (C) or whole lines for the floor. The loop is not
// paused for the floor, so the benchmark's own time holds both sides; the counters are what
// separates them.
void Archivo(benchmark::State& state, const char* salida)
{
    QTemporaryDir dir;
    const int lineas = int(state.range(0));
    double motor = 0, piso = 0;
    for (auto _ : state) {
        // Assigned and not added up: with more than one iteration the counters would show the last
        // one.
        piso = PisoArchivo(dir.path() + QStringLiteral("/piso.txt"), lineas, salida[0] == 'C');
        TrabajoImpresion t;
        t.Salida = QString::fromLatin1(salida);
        t.Archivo = dir.path() + QStringLiteral("/motor.csv");
        t.Lineas = 60;
        const auto t0 = Reloj::now();
        AbreImpresora(t);
        Listado(t, lineas, t.Salida == QStringLiteral("C"));
        RutinasGenerales::RespuestaFormulario = QStringLiteral("FIN");   // no viewer, files removed
        FinImpresion(t);
        motor = Segundos(t0);
        // The reply is a global, so it is emptied before another job can find it.
        RutinasGenerales::RespuestaFormulario.clear();
    }
    Informa(state, motor, piso, lineas);
}

void Pantalla(benchmark::State& state) { Archivo(state, "P"); }
void Csv(benchmark::State& state) { Archivo(state, "C"); }

void ImpresoraPDF(benchmark::State& state)
{
    QTemporaryDir dir;
    const int lineas = int(state.range(0));
    double motor = 0, piso = 0;
    for (auto _ : state) {
        piso = PisoPDF(dir.path() + QStringLiteral("/piso.pdf"), lineas);
        // The printer is chosen before Actual() is asked for, and the output file is named before
        // the first line is printed.
        Impresoras::Predetermina(Impresoras::DispositivoPDFInterno);
        auto& p = Impresoras::Actual();
        p.ArchivoSalida(dir.path() + QStringLiteral("/motor.pdf"));
        TrabajoImpresion t;
        t.Salida = QStringLiteral("I");
        t.TipoImpresora = QStringLiteral("W");
        t.Forma = QStringLiteral("M");
        t.FontNormal = t.FontComprimida = QStringLiteral("Courier New");
        t.Lineas = 60;
        const auto t0 = Reloj::now();
        Listado(t, lineas, false);
        // Ends the document inside the time, as the floor does with its painter.
        p.EndDoc();
        motor = Segundos(t0);
    }
    Informa(state, motor, piso, lineas);
}

} // namespace

// One iteration per size, as each already repeats its work over thousands of lines.
BENCHMARK(Pantalla)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Csv)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ImpresoraPDF)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Interfaz::Establecer(std::make_shared<Interfaz::PuertoConsola>());
    // A comma between items and a point for decimals, matching what PisoArchivo writes by hand.
    RutinasGenerales::SeparadorLista = QStringLiteral(",");
    RutinasGenerales::SeparadorDecimal = QStringLiteral(".");
    // Replaced by an empty function, so that a call to it shows nothing and does not wait for a
    // user.
    MostrarFRMPantalla = [] {};
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
