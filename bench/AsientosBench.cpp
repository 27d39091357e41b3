// Journal entries on a company of real size, on SQLite and (when
// RIVI12_TEST_PG is set) PostgreSQL; the header table holds 500,000 earlier
// entries and the accounts 500 rows.
//
// - posteo900: one on-line posting of 900 lines inside a transaction,
//   against the floor: the same header and 900 lines sent as plain inserts
//   in one transaction on the same connection.
// - importa: a file of 100,000 records (20,000 entries of 5 lines) and one
//   of 10,000 (2,000 entries) imported, against the floor: the same headers
//   and lines as plain inserts in one transaction.
// - proximo: the next entry number among the 500,000 headers, against a
//   plain read of the latest header of the date.
// Each figure is the best of 3 runs; the rows written by a run are deleted
// before the next. The PostgreSQL database is dropped at the end.
#include "BaseBench.h"

#include "accounting/RutinasQuimelContable.h"
#include "accounting/RutinasQuimelImporta.h"
#include "accounting/RutinasQuimelOnLine.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Proceso.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ConstantesInicio;

namespace {

// At 250 headers a day from 2020-01-01, 500,000 headers fill 2,000 days and end on 2025-06-22.
// They have to stay below the 2026-01-01 cut of Limpia, which day 2,192 reaches: a count above
// 548,000 would have part of the earlier entries deleted before the first run.
constexpr int kCabeceras = 500000;
constexpr int kCuentas = 500;

// The index wraps at kCuentas, so a caller may pass any line or record counter from 0 up and still
// get an account that Preparar inserted: 503 gives "1.0003".
QString Cuenta(int i) { return QStringLiteral("1.%1").arg(i % kCuentas, 4, 10, QLatin1Char('0')); }

bool Sql(const QString& sql)
{
    // Statements go straight to the driver as text on the connection of the posting, past the data
    // layer, which is what makes the callers' figures a floor. A failure is printed with the first
    // 300 characters of the statement and returned, leaving any open transaction to the caller.
    QSqlQuery q(ConexionGestion->ConexionActiva());
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
    return false;
}

// Gives the shortest of the runs in milliseconds, or -1 as soon as one fails, without trying the
// rest. Since antes runs before a run and not after it, the rows of the last run are still in the
// tables on return.
double Mejor(int veces, const std::function<void()>& antes, const std::function<bool()>& corrida)
{
    double mejor = 1e100;
    for (int i = 0; i < veces; ++i) {
        antes();
        // Started after antes, so that deleting the previous run's rows stays out of the figure.
        QElapsedTimer t;
        t.start();
        if (!corrida()) {
            std::fprintf(stderr, "run failed\n");
            return -1;
        }
        mejor = std::min(mejor, t.nsecsElapsed() / 1e6);
    }
    return mejor;
}

bool Preparar(bool postgres)
{
    // These globals have to be set after BaseBench::AbrirEmpresa, which resets the globals and
    // then fills TipoBaseDatos and ConexionGestion, both read below.
    auto& p = Types::ParametrosEmpresa;
    p.TipoEnlaceContable = QStringLiteral("O");
    p.AsientoConUsuarioOrigen = true;
    p.CodigoAsientoFondos = QStringLiteral("FO");
    p.UsuarioContable = QStringLiteral("9.9.99");
    p.DecimalesImporte = 2;
    p.LongitudSucursal = 5;
    RutinasGenerales::SeparadorDecimal = QStringLiteral(".");
    RutinasGenerales::SeparadorMiles = QStringLiteral(",");
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("BENCH");
    TipoBaseContable = TipoBaseDatos;
    // the literal routines follow the engine as the settings file would say
    if (postgres) {
        DelimitadorFecha = QStringLiteral("'");
        FormatoFechaSQL = QStringLiteral("YYYY-MM-DD");
        SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
    }
    // Accounting and management share one connection object, so a transaction begun on
    // ConexionGestion also covers what is sent through ConexionContable.
    ConexionContable = ConexionGestion;
    QString error;
    if (!EsquemaSql::EjecutarCarpeta(ConexionGestion->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db/contabilidad"), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    // One transaction holds all the filling; otherwise each of the single-row inserts below would
    // be committed on its own.
    if (!Sql(QStringLiteral("BEGIN"))) return false;
    for (int i = 0; i < kCuentas; ++i)
        if (!Sql(QStringLiteral("INSERT INTO CUENTAS (NROCUENTA, NOMCUENTA, GENCCOSTO, GENANEGOC) VALUES ('%1', 'Cuenta', 'N', 'N')").arg(Cuenta(i))))
            return false;
    // The same number as p.UsuarioContable above, so that the configured account exists in the
    // table.
    if (!Sql(QStringLiteral("INSERT INTO CUENTAS (NROCUENTA, GENCCOSTO, GENANEGOC) VALUES ('9.9.99', 'N', 'N')"))) return false;
    if (!Sql(QStringLiteral("INSERT INTO TABLASC (CLAVE, FUNCION) VALUES ('CG011FA', 'Factura')"))) return false;
    // Both forms derive a header from its serial g. For g = 751: 751 / 250 = 3 gives 2020-01-04,
    // 751 % 3 = 1 gives VE and 751 % 250 = 1 gives 0001, so the entry is VE0001 with NUMERO
    // 00000751. As g % 250 does not repeat within a day, no two headers share date and entry. The
    // SQLite form appends 00:00:00 because dates are text there and have to compare alike.
    const QString cabeceras = postgres
        ? QStringLiteral("INSERT INTO ASIENTOC (FECHA, ASIENTO, CODIGO, CASA, NUMERO, LETRA, FECHAMOV, TEXTO) "
                         "SELECT DATE '2020-01-01' + (g / 250), CASE g % 3 WHEN 0 THEN 'PR' WHEN 1 THEN 'VE' ELSE 'ST' END "
                         "|| lpad((g % 250)::text, 4, '0'), 'FA', '00001', lpad(g::text, 8, '0'), 'A', DATE '2020-01-01' + (g / 250), "
                         "'Asiento anterior' FROM generate_series(0, %1) g")
        : QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 0 UNION ALL SELECT g + 1 FROM s WHERE g < %1) "
                         "INSERT INTO ASIENTOC (FECHA, ASIENTO, CODIGO, CASA, NUMERO, LETRA, FECHAMOV, TEXTO) "
                         "SELECT date('2020-01-01', '+' || (g / 250) || ' days') || ' 00:00:00', "
                         "CASE g % 3 WHEN 0 THEN 'PR' WHEN 1 THEN 'VE' ELSE 'ST' END || printf('%04d', g % 250), 'FA', '00001', "
                         "printf('%08d', g), 'A', date('2020-01-01', '+' || (g / 250) || ' days') || ' 00:00:00', 'Asiento anterior' FROM s");
    // The series starts at 0, hence the limit of kCabeceras - 1. A single arg() replaces just the
    // lowest-numbered marker, %1, so the %04d and %08d of SQLite's printf come through untouched;
    // a second arg() would hit them.
    if (!Sql(cabeceras.arg(kCabeceras - 1))) return false;
    if (!Sql(QStringLiteral("COMMIT"))) return false;
    // Run after the commit, so that the planner of either engine knows the size of the header
    // table before anything is timed.
    return Sql(QStringLiteral("ANALYZE"));
}

// Takes the tables back to what Preparar left. Preparar inserts no lines, so ASIENTOI can be
// emptied whole, while the headers are cut by date: the earlier ones end in 2025 and the runs
// write on 2026-12-01.
void Limpia()
{
    Sql(QStringLiteral("DELETE FROM ASIENTOI"));
    Sql(QStringLiteral("DELETE FROM ASIENTOC WHERE FECHA >= ") + RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(2026, 1, 1)))));
}

// The date of the rows the runs write, as an SQL literal. It must agree with the "20261201" in
// Posteo and Archivo and stay on or after the cut in Limpia.
QString Fecha() { return RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(2026, 12, 1)))); }

// The plain inserts of one entry: header and lines.
bool Piso(const QString& asiento, int lineas, const QString& numero)
{
    // Taken once and reused, so that building the date literal is not paid again for each of the
    // 900 lines.
    const QString f = Fecha();
    if (!Sql(QStringLiteral(" INSERT INTO ASIENTOC (FECHA,ASIENTO,CODIGO,CASA,NUMERO,NROREAL,TEXTO,CODTEXT,REVERSION,REPETICION,"
                            "ORIGEN,FECHAMOV,LETRA,CLTEPROV,FECALTA,USUARIO,FECMODI,USRMODI,FECORIG,USRORIG,FILLER) VALUES (%1,'%2',"
                            "'FA','00001','%3','%3','Texto',NULL,NULL,NULL,'PR',%1,'A','1000',%1,'BENCH',%1,'BENCH',%1,'BENCH',NULL)")
                 .arg(f, asiento, numero)))
        return false;
    for (int i = 1; i <= lineas; ++i) {
        // Odd lines are debits and even ones credits of 10.5, so an even number of lines balances:
        // 900 lines give 4,725 on each side. IMPLOCAL stays positive and IMPSLOCAL carries the
        // sign, -10.5 for H.
        const bool d = i % 2;
        if (!Sql(QStringLiteral(" INSERT INTO ASIENTOI (FECHA,ASIENTO,RNG,CUENTA,CCOSTO,ANEGOC,CODIGO,CASA,NUMERO,NROREAL,DH,"
                                "IMPLOCAL,IMPEXTR,IMPSLOCAL,IMPSEXTR,COTIZACION,CONCEPTO,LETRA,IMPORTE,FECHAMOV,SUBDIARIO,FAJUSTE,"
                                "FECALTA,USUARIO,FECMODI,USRMODI) VALUES (%1,'%2','%3','%4',NULL,NULL,'FA','00001','%5','%5','%6',"
                                "10.5,0,%7,0,1,'Concepto','A',0,%1,NULL,%1,%1,'BENCH',%1,'BENCH')")
                     .arg(f, asiento, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), Cuenta(i / 2), numero,
                          d ? QStringLiteral("D") : QStringLiteral("H"), d ? QStringLiteral("10.5") : QStringLiteral("-10.5"))))
            return false;
    }
    return true;
}

bool Posteo(int lineas, const QString& numero)
{
    // The header and lines carry the date, document and amounts that Piso writes, so both send
    // comparable entries. ASIENTO holds just the prefix PR here, where Piso is given a complete
    // PR9000.
    CabeceraAsiento c;
    c.Modo = QStringLiteral("I");
    c.FECHA = QStringLiteral("20261201");
    c.FECHAMOV = QStringLiteral("20261201");
    c.ASIENTO = QStringLiteral("PR");
    c.CODIGO = QStringLiteral("FA");
    c.CASA = QStringLiteral("00001");
    c.NUMERO = numero;
    c.LETRA = QStringLiteral("A");
    c.CLTEPROV = QStringLiteral("1000");
    c.ORIGEN = QStringLiteral("PR");
    c.TEXTO = QStringLiteral("Texto");
    // Lines are filled from index 1, hence one element more than lineas; element 0 keeps its
    // default values.
    RenglonesAsiento r(size_t(lineas + 1));
    for (int i = 1; i <= lineas; ++i) {
        RenglonAsiento& l = r[size_t(i)];
        l.CUENTA = Cuenta(i / 2);
        l.DH = i % 2 ? QStringLiteral("D") : QStringLiteral("H");
        // Positive on both sides; DH alone tells debit from credit.
        l.IMPLOCAL = 10.5;
        l.COTIZACION = 1;
        l.CODIGO = QStringLiteral("FA");
        l.CASA = QStringLiteral("00001");
        l.NUMERO = numero;
        l.LETRA = QStringLiteral("A");
        l.CONCEPTO = QStringLiteral("Concepto");
        l.FECHAMOV = QStringLiteral("20261201");
    }
    return RutinasQuimel::GeneraAsientoOnLine(c, r);
}

// A file of the current layout: entries of 5 lines.
QString Archivo(const QString& carpeta, int registros)
{
    const QString ruta = carpeta + QStringLiteral("/asientos%1.dat").arg(registros);
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Records are 618 bytes and follow one another with no line break. The buffer is reused, so it
    // is blanked at the start of each pass.
    QByteArray r(618, ' ');
    for (int n = 0; n < registros; ++n) {
        r.fill(' ');
        // Positions count from 1, and a value replaces as many bytes as it has, which keeps the
        // record length: pon(11, "I00003") overwrites bytes 10 to 15 of the array.
        auto pon = [&](int pos, const QByteArray& v) { r.replace(pos - 1, v.size(), v); };
        const int asiento = n / 5;
        pon(1, "1");
        pon(3, "20261201");
        // Five digits fill positions 11 to 16, right up to the line number at 17. From 500,000
        // records on, the entry number would take a sixth digit, which the next field overwrites.
        pon(11, QStringLiteral("I%1").arg(asiento, 5, 10, QLatin1Char('0')).toLatin1());
        pon(17, QStringLiteral("%1").arg(n % 5 + 1, 4, 10, QLatin1Char('0')).toLatin1());
        pon(21, Cuenta(n).toLatin1());
        pon(69, "FA00001");
        pon(77, QStringLiteral("%1").arg(asiento, 8, 10, QLatin1Char('0')).toLatin1());
        // Four debits of 10.50 against one credit of 42.00 balance the entry. Amounts are 16
        // digits with the last two as decimals: 1050 stands for the 10.5 that PisoImportacion
        // inserts.
        pon(93, n % 5 == 4 ? "H" : "D");
        pon(94, n % 5 == 4 ? "0000000000004200" : "0000000000001050");
        pon(142, "Concepto");
        pon(421, "Texto del asiento");
        pon(477, "FA00001");
        f.write(r);
    }
    // The file object is destroyed on return, which flushes and closes the file before the import
    // reads it.
    return ruta;
}

// The rows the import writes, as plain inserts: the same columns and values.
bool PisoImportacion(int registros)
{
    const QString f = Fecha();
    Sql(QStringLiteral("BEGIN"));
    // Expects a multiple of 5; a remainder would be in the file but not among these inserts.
    for (int e = 0; e < registros / 5; ++e) {
        const QString asiento = QStringLiteral("I%1").arg(e, 5, 10, QLatin1Char('0'));
        const QString numero = QStringLiteral("%1").arg(e, 8, 10, QLatin1Char('0'));
        if (!Sql(QStringLiteral(" INSERT INTO ASIENTOC (FECHA,ASIENTO,CODIGO,CASA,NUMERO,NROREAL,TEXTO,CODTEXT,REVERSION,REPETICION,"
                                "ORIGEN,FECHAMOV,LETRA,CLTEPROV,FECALTA,USUARIO,FECMODI,USRMODI,FECORIG,USRORIG,FILLER) VALUES "
                                "(%1,'%2','FA','00001','%3','%3','Texto del asiento',NULL,NULL,NULL,NULL,NULL,NULL,NULL,%1,'BENCH',"
                                "%1,'BENCH',%1,'BENCH',NULL)")
                     .arg(f, asiento, numero)))
            return false;
        for (int k = 0; k < 5; ++k) {
            // The record's index in Archivo, so that Cuenta(n) yields the same account as the
            // file: entry 2, k = 1 is record 11, account 1.0011.
            const int n = e * 5 + k;
            const bool d = k != 4;
            if (!Sql(QStringLiteral(" INSERT INTO ASIENTOI (FECHA,ASIENTO,RNG,CUENTA,CCOSTO,ANEGOC,CODIGO,CASA,NUMERO,NROREAL,DH,IMPLOCAL,"
                                    "IMPEXTR,IMPSLOCAL,IMPSEXTR,COTIZACION,CONCEPTO,LETRA,IMPORTE,FECHAMOV,SUBDIARIO,NETOGRAVADO,"
                                    "NOGRAVADO,IMPINTERNO,IVA,IVANOINS,PRECIVA,PERCIBTOS,RETIVA,FECEMISION,TASAIVA,FAJUSTE,FECALTA,"
                                    "FECMODI,USUARIO,USRMODI) VALUES (%1,'%2','%3','%4',NULL,NULL,'FA','00001','%5','%5','%6',%7,0,"
                                    "%8,0,0,'Concepto',NULL,0,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,%1,%1,%1,"
                                    "'BENCH','BENCH')")
                         .arg(f, asiento, QStringLiteral("%1").arg(k + 1, 4, 10, QLatin1Char('0')), Cuenta(n), numero,
                              d ? QStringLiteral("D") : QStringLiteral("H"), d ? QStringLiteral("10.5") : QStringLiteral("42"),
                              d ? QStringLiteral("10.5") : QStringLiteral("-42"))))
                return false;
        }
    }
    return Sql(QStringLiteral("COMMIT"));
}

QString basePostgres;   // dropped even when a run ends on the fatal path

void BorraBase(const QString& nombre)
{
    basePostgres.clear();
    {
        // PostgreSQL cannot drop the database a session is connected to, so this connection goes
        // to the server's postgres database.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
        db.setHostName(Soporte::ValorPostgres(QStringLiteral("host")));
        db.setPort(Soporte::ValorPostgres(QStringLiteral("port")).toInt());
        db.setUserName(Soporte::ValorPostgres(QStringLiteral("user")));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre);
        db.close();
    }
    // Has to come after the block above: Qt wants every QSqlDatabase copy and query of a
    // connection gone before its name is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
}

void Motor(const QString& motor)
{
    // Holds the SQLite company and, on both engines, the import files; the folder is deleted when
    // Motor returns.
    QTemporaryDir dir;
    const bool postgres = motor == QLatin1String("postgresql");
    auto con = BaseBench::AbrirEmpresa(motor, dir);
    if (!con) {
        std::printf("%s: no database, skipped\n", qPrintable(motor));
        return;
    }
    // Read while the connection is open, because the drop at the end comes after CloseDB.
    const QString base = postgres ? con->ConexionActiva().databaseName() : QString();
    basePostgres = base;
    if (!Preparar(postgres)) {
        if (postgres) BorraBase(base);
        return;
    }

    const double posteo = Mejor(3, Limpia, [] {
        // Opening and closing the transaction are part of the timed run, as BEGIN and COMMIT are
        // in the floor.
        RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"), true);
        const bool ok = Posteo(900, QStringLiteral("00000001"));
        RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("C"), true);
        return ok;
    });
    const double pisoPosteo = Mejor(3, Limpia, [] {
        Sql(QStringLiteral("BEGIN"));
        const bool ok = Piso(QStringLiteral("PR9000"), 900, QStringLiteral("00000001"));
        // COMMIT stands first so that it is sent even when Piso failed; with ok in front, the
        // short circuit would skip it and leave the transaction open for the statements that
        // follow.
        return Sql(QStringLiteral("COMMIT")) && ok;
    });
    std::printf("%-10s posteo 900 renglones: %8.1f ms  piso %8.1f ms  veces_el_piso %.2f\n", qPrintable(motor), posteo,
                pisoPosteo, posteo / pisoPosteo);

    // One place per file size, in the order of tamanos, so that list may not grow past two sizes
    // without enlarging this array.
    double importa[2] = {0, 0};
    int i = 0;
    // RIVI12_BENCH_BREVE=1: the smaller file alone, to see the run end
    const bool breve = qEnvironmentVariableIntValue("RIVI12_BENCH_BREVE") == 1;
    const std::vector<int> tamanos = breve ? std::vector<int>{10000} : std::vector<int>{10000, 100000};
    for (int registros : tamanos) {
        const QString ruta = Archivo(dir.path(), registros);
        // No transaction is opened around the import here, whereas PisoImportacion begins and
        // commits its own.
        const double t = Mejor(3, Limpia, [&] {
            return RutinasQuimel::ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), ruta, false);
        });
        const double piso = Mejor(3, Limpia, [&] { return PisoImportacion(registros); });
        importa[i++] = t;
        std::printf("%-10s importa %6d registros (%5d asientos): %9.1f ms  piso %9.1f ms  veces_el_piso %.2f\n",
                    qPrintable(motor), registros, registros / 5, t, piso, t / piso);
    }
    // Ten times the records, so a result near 10 means the time grows in line with the file and a
    // clearly larger one that it grows faster. The short run fills just importa[0] and has nothing
    // to compare.
    if (!breve) std::printf("%-10s importa 100000 / 10000: %.2f\n", qPrintable(motor), importa[1] / importa[0]);

    // Mejor clears before a run, not after, so the last import floor is still in the tables;
    // without this the search would run over more than the 500,000 earlier headers.
    Limpia();
    // With k % 300 the calls step back from 2024-06-01 as far as 2023-08-07, dates that all have
    // 250 headers and many later ones behind them, so the search does not simply land at the end
    // of the table.
    const double dia = Vb::FechaOle(QDate(2024, 6, 1));
    const int llamadas = 2000;
    QString numero;
    const double proximo = Mejor(3, [] {}, [&] {
        for (int k = 0; k < llamadas; ++k) numero = RutinasQuimel::ProximoAsiento(dia - k % 300, QStringLiteral("VE"));
        // Checks the number of the last call alone, enough to notice a routine that returns
        // nothing.
        return !numero.isEmpty();
    });
    const double pisoProximo = Mejor(3, [] {}, [&] {
        for (int k = 0; k < llamadas; ++k) {
            QSqlQuery q(ConexionGestion->ConexionActiva());
            // Takes the latest header up to the date whatever its prefix, so the floor is one
            // ordered read and does not look for VE.
            q.exec(QStringLiteral("SELECT FECHA, ASIENTO FROM ASIENTOC WHERE FECHA <= %1 ORDER BY FECHA DESC, ASIENTO DESC LIMIT 1")
                       .arg(RutinasBaseDatos::FechaSQL(qint32(dia - k % 300))));
            if (!q.next()) return false;
        }
        return true;
    });
    // The best run is in milliseconds for 2,000 calls: 40 ms would print as 40 * 1000 / 2000 = 20
    // us per call.
    std::printf("%-10s proximo asiento entre %d cabeceras: %.1f us por llamada  piso %.1f us  veces_el_piso %.2f\n",
                qPrintable(motor), kCabeceras, proximo * 1000 / llamadas, pisoProximo * 1000 / llamadas,
                proximo / pisoProximo);

    // Closed before BorraBase, since PostgreSQL refuses to drop a database that still has
    // sessions. The two globals share ownership of the connection and are released as well, so
    // that the next engine starts without them.
    con->CloseDB();
    ConexionGestion.reset();
    ConexionContable.reset();
    if (postgres) BorraBase(base);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering shows each result as soon as it is ready, even when the output goes to a file
    // or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Declared outside the try block because the handler reads the message boxes it gathered.
    Soporte::EntornoGuionado entorno;
    try {
        Motor(QStringLiteral("sqlite"));
        if (!Soporte::OpcionesPostgres().isEmpty()) Motor(QStringLiteral("postgresql"));
    } catch (const Proceso::FinInterceptado&) {
        for (const auto& c : entorno.ui().cajas) std::fprintf(stderr, "%s: %s\n", qPrintable(c.titulo), qPrintable(c.texto));
        if (ConexionGestion) ConexionGestion->CloseDB();
        if (!basePostgres.isEmpty()) BorraBase(basePostgres);
        return 1;
    }
    RestableceGlobales();
    // A skipped engine or a failed run shows in the output but still ends here with 0; status 1 is
    // kept for the intercepted end above.
    return 0;
}
