// The Paraguayan request log as it grows: the row of a voucher (the re-use
// lookup by document type, number, mode and method) and the rows of a
// control code, each set against a read of one row by its key with a plain
// statement in the same run. Arguments: rows (100,000 and 1,000,000) and
// engine (0 SQLite, 1 PostgreSQL when RIVI12_TEST_PG is set). Counters:
// lookups per second and the ratio lookup time / key-read time.
// Then a document of 1,500 items built and signed against one of 150.
#include "BaseBench.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/ClsSIFENWSFE.h"
#include "einvoice/py_uy/SETWS.h"
#include "platform/Interfaz.h"
#include "platform/ZozeZadiziZud.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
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

// Adds a filled SIFENWSFE to the company that EmpresaLogs opens. IDs run from 1 to filas, and the
// other key columns are derived from the same number, so a benchmark can work out which ID a
// lookup must return.
struct Base : BaseBench::EmpresaLogs {
    int filas = 0;


    Base(int n, bool pg) : EmpresaLogs(pg, QStringLiteral("benchsifen"), false, true), filas(n)
    {
        if (!ok) return;
        // ok arrives true from the base class and is taken back until the rows are in, so a failed
        // insert leaves the object marked unusable.
        ok = false;
        QSqlQuery q(datos->ConexionActiva());
        const QString serie = BaseBench::Serie(pg, n);
        // The document number and the control code both embed the row number in eight digits: row
        // 42 gets COMPROBANTE 00100100000042 and a CDC with 00000042 in its middle.
        // FilaDelComprobante and FilaDelCDC rebuild these strings, so a change of format here must
        // be made there too.
        const QString pad = BaseBench::Relleno(pg, QStringLiteral("i"), 8);
        // one document per row, with its signed request (a few kilobytes)
        if (!q.exec(QStringLiteral("INSERT INTO SIFENWSFE (ID,MODO,FISCAL,METODO,EVENTO,SUCURSAL,CLTEPROV,NUMERO,LETRA,"
                                   "COMPROBANTE,CODIGO,CODIGOSIFEN,XMLENVIADO1,RESULTADO,REPROCESO,CODIGOERROR,CDC,TIPOWS,"
                                   "USUARIO,COMPUTADORA,FECHAALTA) SELECT i,'P','E','SiRecepDE',NULL,'001001','C','C1','A',"
                                   "'001001'||") +
                    pad + QStringLiteral(",'FCA','1','<rDE>'||") + pad +
                    QStringLiteral("||'</rDE>','A','N',0,'0180069563100100'||") + pad +
                    QStringLiteral("||'120261214179999999','S','U','BENCH','2026-01-01 10:00:00' FROM (") + serie +
                    QStringLiteral(") t"))) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return;
        }
        // Rows inserted with explicit IDs do not advance a PostgreSQL sequence. setval moves it to
        // the highest ID, so that a number taken from it later does not collide with a row already
        // there.
        Analiza(q, {"SELECT setval('SIFENWSFE_ID', (SELECT MAX(ID) FROM SIFENWSFE))"});
        // These parameters are global: they are cleared of what an earlier benchmark set, then
        // given the mode P that the rows carry in MODO.
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.WSModo = QStringLiteral("P");
        ok = true;
    }
};

// The floor builds and runs a new statement on each call, so its time includes the preparation as
// well as the fetch of the row.
double LecturaClave(Base& b, int k)
{
    const auto t0 = Reloj::now();
    QSqlQuery q(b.datos->ConexionActiva());
    q.exec(QStringLiteral("SELECT * FROM SIFENWSFE WHERE ID=") + QString::number(k));
    q.next();
    benchmark::DoNotOptimize(q.value(0));
    return std::chrono::duration<double>(Reloj::now() - t0).count();
}

// Runs buscar(base, id) and the key read on the same row in turn and adds up the two times apart.
// buscar must check for itself that it found that id.
template <typename F>
void Medir(benchmark::State& state, F&& buscar)
{
    // Tested before Base is built, so a run without a PostgreSQL server skips these cases instead
    // of trying to fill one.
    const bool pg = state.range(1) == 1;
    if (pg && Soporte::OpcionesPostgres().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_PG not set");
        return;
    }
    // Built outside the timed loop, but again each time the library calls this function, which it
    // may do several times while it settles the number of iterations.
    Base b(int(state.range(0)), pg);
    if (!b.ok) {
        state.SkipWithError("no database");
        return;
    }
    double nuestro = 0, piso = 0;
    int k = 0;
    for (auto _ : state) {
        // Walks the even IDs and wraps: with 100,000 rows k goes from 1 to 50,000, so the IDs are
        // 2, 4 up to 100,000, and then 2 again. filas must be at least 2, or the remainder would
        // divide by zero.
        k = k % (b.filas / 2) + 1;
        const auto t0 = Reloj::now();
        buscar(b, k * 2);
        nuestro += std::chrono::duration<double>(Reloj::now() - t0).count();
        piso += LecturaClave(b, k * 2);
    }
    state.counters["busquedas/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Compare this ratio between the two table sizes: a lookup that scanned the table would make
    // it grow about tenfold from 100,000 to 1,000,000 rows.
    state.counters["busqueda/clave"] = piso > 0 ? nuestro / piso : 0;
}

void FilaDelComprobante(benchmark::State& state)
{
    ClsCtacliWSFE c;
    c.CodigoAFIP = QStringLiteral("1");
    ClsSIFENWSFE r;
    Medir(state, [&](Base& b, int k) {
        // Medir makes the Base, so the connection can only be set in here, and this assignment
        // counts in the lookup's time.
        r.ConexionActiva(b.datos);
        c.NROREAL = QStringLiteral("001001%1").arg(k, 8, 10, QLatin1Char('0'));
        c.HASTAFAC.clear();
        // A lookup that misses or finds another row ends the program, since its time would mean
        // nothing.
        if (SETWS::BuscaRegistroSIFEN(c, r, QStringLiteral("SiRecepDE"), QString()) != k) std::abort();
    });
}

void FilaDelCDC(benchmark::State& state)
{
    ClsSIFENWSFE r;
    Medir(state, [&](Base& b, int k) {
        r.ConexionActiva(b.datos);
        // The same prefix, eight digits and suffix as in the insert of Base; k is the ID expected
        // back.
        const QString cdc = QStringLiteral("0180069563100100") + QStringLiteral("%1").arg(k, 8, 10, QLatin1Char('0')) +
                            QStringLiteral("120261214179999999");
        if (!r.LeerPorCDC(cdc, QStringLiteral("SiRecepDE")) || r.ID() != k) std::abort();
    });
}

// ---------------------------------------------------------------- document

struct Firma {
    // Owns the key, the certificate and the p12 file, which vanish with it, so a Firma must
    // outlive every signature made with its p12.
    QTemporaryDir dir;
    QString p12;
    bool ok = false;
    Firma()
    {
        const QString d = dir.path() + QLatin1Char('/');
        p12 = d + QStringLiteral("f.p12");
        // The second command needs the two files of the first, and && skips it if that one failed.
        // -nodes leaves the key without a passphrase, so the export does not stop to ask for one.
        // The export password must equal the one ArmarYFirmar gives the signer. ok also stays
        // false when openssl cannot be started.
        ok = QProcess::execute(QStringLiteral("openssl"),
                               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                QStringLiteral("-nodes"), QStringLiteral("-keyout"), d + QStringLiteral("k.pem"), QStringLiteral("-out"),
                                d + QStringLiteral("c.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                QStringLiteral("/CN=BENCH")}) == 0 &&
             QProcess::execute(QStringLiteral("openssl"),
                               {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), d + QStringLiteral("k.pem"),
                                QStringLiteral("-in"), d + QStringLiteral("c.pem"), QStringLiteral("-out"), p12,
                                QStringLiteral("-passout"), QStringLiteral("pass:b")}) == 0;
    }
};

// A voucher whose lines add up: 2 units at 11,000 make 22,000, which is 20,000 net plus 2,000 of
// tax at 10%. Amounts are whole because the currency is set to zero decimals.
ClsCtacliWSFE Comprobante(int items)
{
    ClsCtacliWSFE c;
    c.CodigoAFIP = QStringLiteral("1");
    c.NROREAL = QStringLiteral("00100100000006");
    c.CDC = QStringLiteral("01800695631001001000000612021112917595714694");
    c.FecEmision = c.FECVENC = c.FECHAFIRMA = Vb::FechaOle(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    c.MONEDAISO = QStringLiteral("PYG");
    c.DecimalesMonOrig = c.DecimalesMonLocal = 0;
    for (int i = 0; i < items; ++i) {
        c.ITCODIGO.Fijar(i, QString::number(1000 + i));
        c.ITDESCRIPCION.Fijar(i, QStringLiteral("Artículo de prueba número %1").arg(i));
        c.ITCANTIDAD.Fijar(i, 2);
        c.ITPRECIO.Fijar(i, 11000);
        c.ITIMPBRUTO.Fijar(i, 22000);
        c.ITIMPORTE.Fijar(i, 22000);
        c.ITGRAVADO.Fijar(i, 20000);
        c.ITIVA.Fijar(i, 2000);
        c.SetITIVAAlic(i, 10);
    }
    return c;
}

double ArmarYFirmar(const Firma& f, int items)
{
    ClsCtacliWSFE c = Comprobante(items);
    SETWS::DatosDE d;
    d.claseIdentidad = QStringLiteral("C");
    d.numeroIdentidad = QStringLiteral("800214770");
    // The clock starts after the voucher is filled, so only building the XML and signing it are
    // measured.
    const auto t0 = Reloj::now();
    ZozeZadiziZud::FirmarXMLSIFEN s;
    s.CSCId = QStringLiteral("0001");
    s.CSCValor = QStringLiteral("ABCD");
    s.CertificadoArchivo = f.p12;
    s.CertificadoContrasenia = QStringLiteral("b");
    s.XMLFirmar = SETWS::ArmarDE(c, d);
    s.FirmarXML();
    if (s.ErrNumero != 0) std::abort();
    benchmark::DoNotOptimize(s.XMLFirmado);
    return std::chrono::duration<double>(Reloj::now() - t0).count();
}

void DocumentoFirmado(benchmark::State& state)
{
    Firma f;
    if (!f.ok) {
        state.SkipWithError("openssl could not make the certificate");
        return;
    }
    // the document reads its parameter rows on the company's connection
    Base b(10, false);
    if (!b.ok) {
        state.SkipWithError("no database");
        return;
    }
    // Must follow the construction of Base, which clears ParametrosEmpresa.
    Types::ParametrosEmpresa.CuitNumerico = QStringLiteral("800695631");
    double grande = 0, chico = 0;
    for (auto _ : state) {
        grande += ArmarYFirmar(f, int(state.range(0)));
        chico += ArmarYFirmar(f, int(state.range(0)) / 10);
    }
    state.counters["documentos/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // About 10 means the cost is linear in the items (1,500 against 150). Less shows a fixed share
    // per document, and a quadratic step would push it towards 100.
    state.counters["grande/chico"] = chico > 0 ? grande / chico : 0;
}

} // namespace

// The first list is range(0), the rows, and the second range(1), the engine, in the order Medir
// reads them.
BENCHMARK(FilaDelComprobante)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(FilaDelCDC)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(DocumentoFirmado)->Arg(1500)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
