// Exchange-difference notes on a company of real size, on SQLite and (when
// RIVI12_TEST_PG is set) PostgreSQL: 100,000 earlier vouchers (half of
// customers, half of suppliers, each with its rate row).
//
// - notas N: one note for each of N account rows (half customers, half
//   suppliers; not electronic), inside one transaction, against the floor:
//   the rows the notes write (voucher, account row, rate row) sent as plain
//   inserts in one transaction on the same connection.
// The notes run as the program runs them: each statement under its own save
// point ("-agrupa": grouped writes without save points, for a caller that rolls
// the transaction back whole on any failure).
// Each figure is the best of 3 runs; the notes of a run are deleted and the
// numbering reset before the next. The PostgreSQL database is dropped at the end.
#include "BaseBench.h"

#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/py_uy/RutinasPelvor.h"
#include "platform/Proceso.h"
#include "records/customers/ClsCtacli.h"
#include "records/suppliers/ClsCtapro.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ConstantesInicio;

namespace {

// Each side gets half, numbered 0 to 49999. Notas and Piso use voucher i / 2, so up to 100,000
// notes find a voucher of their own.
constexpr int kComprobantes = 100000;   // earlier vouchers, half each side
// The load SQL in Preparar repeats this value as a literal 500, so the two must change together.
constexpr int kPartes = 500;
int veces = 3;   // runs per figure ("-una": one)
// "-agrupa": grouped writes without save points (the program runs the notes
// with a save point per statement)
bool agrupa = false;

// Runs one statement on the global ConexionGestion. A failure is printed with the first 300
// characters of the statement and returned as false; Limpia ignores that result, while Preparar
// stops at it.
bool Sql(const QString& sql)
{
    QSqlQuery q(ConexionGestion->ConexionActiva());
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
    return false;
}

// Calls antes before each run and outside the clock, so the clean-up is not counted. The first
// failed run ends the measure with -1, even if earlier runs succeeded. The parameter hides the
// global of the same name, which lets a caller ask for a single run.
double Mejor(int veces, const std::function<void()>& antes, const std::function<bool()>& corrida)
{
    double mejor = 1e100;
    for (int i = 0; i < veces; ++i) {
        antes();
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

// Builds a fixed-width record of 100 blanks and overwrites it at positions counted from 1: {16,
// "FC"} lands on indexes 15 and 16. The width stays 100 as long as each text ends within it.
QString Funcion(std::initializer_list<std::pair<int, QString>> partes)
{
    QString f(100, QLatin1Char(' '));
    for (const auto& [pos, texto] : partes) f.replace(pos - 1, texto.size(), texto);
    return f;
}

// Voucher number of 13 characters: Interno(7) is 0000100000007. Preparar builds the same text in
// SQL, and the notes find their vouchers by it.
QString Interno(int i) { return QStringLiteral("00001%1").arg(i, 8, 10, QLatin1Char('0')); }
// Party code that wraps at kPartes: Parte("C", 503) is C0003. The vouchers loaded by Preparar are
// spread over the parties by the same remainder.
QString Parte(const char* prefijo, int i) { return QLatin1String(prefijo) + QStringLiteral("%1").arg(i % kPartes, 4, 10, QLatin1Char('0')); }

// Sets the company parameters held in globals, then loads codes, parties and vouchers in one
// transaction. The steps are chained through ok, so the first failure skips the rest and the
// function returns false.
bool Preparar(bool postgres)
{
    auto& p = Types::ParametrosEmpresa;
    p.Pais = QStringLiteral(" ");
    p.LongitudSucursal = 5;
    p.DecimalesImporte = 2;
    p.MascaraImporte = QStringLiteral("###########,##0.00");
    p.MascaraImporte2 = QStringLiteral("##########,##0.00");
    // These four codes tie the set-up together: they get their TABLAS rows below, Limpia deletes
    // by them, and Piso writes NK for customers and DX for suppliers.
    p.CodigoDG07p41 = QStringLiteral("NK");
    p.CodigoDG07p43 = QStringLiteral("DK");
    p.CodigoDG07p45 = QStringLiteral("CX");
    p.CodigoDG07p47 = QStringLiteral("DX");
    p.OpcionDifCambio1 = p.OpcionDifCambio2 = QStringLiteral("G");
    p.OpcionDifCambio3 = QStringLiteral("N");
    p.OpcionDG06p55 = p.OpcionDG06p55b = QStringLiteral("S");
    p.NotasConNumeracionFactura = p.NotasConNumeracionFacturaOriginal = QStringLiteral("N");
    p.OpcionDG06p65 = p.OpcionDG06p65b = QStringLiteral("N");
    p.OpcionDG06p32 = p.OpcionDG06p32b = QStringLiteral(" ");
    p.CondicionVentaDefecto = p.CondicionCompraDefecto = QStringLiteral("CC");
    // Thirteen zeros, the same width as a voucher number from Interno.
    RutinasGenerales::AplicadoVacio = QString(13, QLatin1Char('0'));
    RutinasGenerales::SucursalInterna = QStringLiteral("88888");
    RutinasGenerales::SucursalCero = QStringLiteral("00000");
    RutinasGenerales::SeparadorDecimal = QStringLiteral(".");
    RutinasGenerales::SeparadorMiles = QStringLiteral(",");
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("BENCH");
    // Overrides made for PostgreSQL alone. They are globals and would stay in force for a later
    // engine; main runs SQLite first, so its run does not meet them.
    if (postgres) {
        DelimitadorFecha = QStringLiteral("'");
        FormatoFechaSQL = QStringLiteral("YYYY-MM-DD");
        SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
        OperadorConcatenacion = QStringLiteral("||");
    }
    const QString tablas = QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('%1', '%2')");
    // One transaction around the whole load; otherwise each of the single inserts below would
    // commit by itself, which is slow on both engines.
    if (!Sql(QStringLiteral("BEGIN"))) return false;
    bool ok = Sql(tablas.arg(QStringLiteral("SI121FE"), Funcion({{1, QStringLiteral("Factura")}, {16, QStringLiteral("FC")}})))
              && Sql(tablas.arg(QStringLiteral("SI121FP"), Funcion({{1, QStringLiteral("Factura proveedor")}, {16, QStringLiteral("FP")}})))
              && Sql(tablas.arg(QStringLiteral("SI021CRI"), Funcion({{1, QStringLiteral("Inscripto")}, {18, QStringLiteral("A")}})))
              && Sql(tablas.arg(QStringLiteral("SI081CC"), Funcion({{1, QStringLiteral("Cuenta corriente")}})));
    // Pairs each note code with the voucher type stored at position 16 of its record. Limpia
    // builds its numbering keys from the same types: NK has type NC, whose key is SI091NC00001A.
    const std::pair<const char*, const char*> codigos[] = {{"NK", "NC"}, {"DK", "ND"}, {"CX", "CP"}, {"DX", "DP"}};
    for (const auto& [codigo, tipo] : codigos)
        ok = ok && Sql(tablas.arg(QStringLiteral("SI121") + QLatin1String(codigo),
                                  Funcion({{1, QStringLiteral("Nota")}, {16, QLatin1String(tipo)}, {19, QStringLiteral("1")},
                                           {60, QStringLiteral("+")}})));
    for (int i = 0; ok && i < kPartes; ++i) {
        ok = Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO, RAZONSOC, IMPUESTO, CUIT) VALUES ('%1', 'Cliente', 'RI', '30-1')")
                     .arg(Parte("C", i)))
             && Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO, RAZONSOC, CUIT) VALUES ('%1', 'Proveedor', '30-2')").arg(Parte("P", i)));
    }
    // Both forms yield 0 to 49999, ends included: generate_series takes in its upper bound, and
    // the recursive query adds its last row while g is still 49998.
    const QString serie = postgres ? QStringLiteral("SELECT g FROM generate_series(0, %1) g").arg(kComprobantes / 2 - 1)
                                   : QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 0 UNION ALL SELECT g + 1 FROM s WHERE g < %1) "
                                                    "SELECT g FROM s").arg(kComprobantes / 2 - 1);
    // Must give the same text as Interno(g), or the notes would look for vouchers that were not
    // loaded.
    const QString interno = postgres ? QStringLiteral("'00001' || lpad(g::text, 8, '0')") : QStringLiteral("'00001' || printf('%08d', g)");
    // The %1 is filled later with C or P. The result must match Parte(), so the remainder and the
    // four digits follow it.
    const QString parte = postgres ? QStringLiteral("'%1' || lpad((g % 500)::text, 4, '0')") : QStringLiteral("'%1' || printf('%04d', g % 500)");
    // Integer division puts 200 vouchers of each side on a day: g = 49999 gives day 249,
    // 2025-09-07, so the whole load is dated before the notes of December 2026. The SQLite form is
    // text with a time part.
    const QString fecha = postgres ? QStringLiteral("DATE '2025-01-01' + (g / 200)")
                                   : QStringLiteral("date('2025-01-01', '+' || (g / 200) || ' days') || ' 00:00:00'");
    const QString desde = QStringLiteral(" FROM (") + serie + QStringLiteral(") t");
    // One INSERT ... SELECT per table, not a round trip per row. The amounts agree with each
    // other: 1000 plus 21% is 1210, and at the rate of 100 that is 10 + 2.1 = 12.1 in the ME
    // columns.
    ok = ok
         && Sql(QStringLiteral("INSERT INTO CTACLICOMP (CLIENTE, NROINTERNO, CODIGO, LETRA, NROREAL, NROREALCLI, MONEDAORIG, FECEMISION, "
                               "COTIZACION, GRAVT1ML, IVAT1ML, TOTALML, GRAVT1ME, IVAT1ME, TOTALME, RAZSOCIAL) SELECT ")
                + parte.arg(QStringLiteral("C")) + QStringLiteral(", ") + interno + QStringLiteral(", 'FE', 'A', ") + interno
                + QStringLiteral(", ") + parte.arg(QStringLiteral("C")) + QStringLiteral(", 'E', ") + fecha
                + QStringLiteral(", 100, 1000, 210, 1210, 10, 2.1, 12.1, 'Cliente'") + desde)
         && Sql(QStringLiteral("INSERT INTO CTACLITASAS (CLIENTE, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, IVAML, GRAVADOME, IVAME) "
                               "SELECT ")
                + parte.arg(QStringLiteral("C")) + QStringLiteral(", ") + interno + QStringLiteral(", 'FE', '1', 21, 1000, 210, 10, 2.1")
                + desde)
         && Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR, NROINTERNO, CODIGO, LETRA, NROREAL, MONEDAORIG, FECEMISION, "
                               "COTIZACION, GRAVT1ML, IVAT1ML, TOTALML, GRAVT1ME, IVAT1ME, TOTALME, RAZSOCIAL) SELECT ")
                + parte.arg(QStringLiteral("P")) + QStringLiteral(", ") + interno + QStringLiteral(", 'FP', 'A', ") + interno
                + QStringLiteral(", 'E', ") + fecha + QStringLiteral(", 100, 1000, 210, 1210, 10, 2.1, 12.1, 'Proveedor'") + desde)
         && Sql(QStringLiteral("INSERT INTO CTAPROTASAS (PROVEEDOR, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, IVAML, GRAVADOME, IVAME) "
                               "SELECT ")
                + parte.arg(QStringLiteral("P")) + QStringLiteral(", ") + interno + QStringLiteral(", 'FP', '1', 21, 1000, 210, 10, 2.1")
                + desde);
    ok = ok && Sql(QStringLiteral("COMMIT"));
    // Refreshes the planner's statistics after the bulk load, so that the timed queries are
    // planned for full tables and not for empty ones.
    return ok && Sql(QStringLiteral("ANALYZE"));
}

// Takes away what either Notas or Piso left, since both write the same codes, and keeps the loaded
// FE and FP vouchers. It runs before each timed run, so each starts from the same rows.
void Limpia()
{
    for (const char* t : {"CTACLICOMP", "CTACLITASAS", "CTACLIPERCEP"})
        Sql(QStringLiteral("DELETE FROM %1 WHERE CODIGO IN ('NK','DK')").arg(QLatin1String(t)));
    // In the account tables the note's code stands in CODAPLICAD, while CODCABEZA holds the code
    // of the earlier voucher; filtering by the latter would miss the point of the clean-up.
    Sql(QStringLiteral("DELETE FROM CTACLI WHERE CODAPLICAD IN ('NK','DK')"));
    for (const char* t : {"CTAPROCOMP", "CTAPROTASAS", "CTAPROPERCEP", "CTAPROASTO"})
        Sql(QStringLiteral("DELETE FROM %1 WHERE CODIGO IN ('CX','DX')").arg(QLatin1String(t)));
    Sql(QStringLiteral("DELETE FROM CTAPRO WHERE CODAPLICAD IN ('CX','DX')"));
    // The numbering is emptied and written anew, one row per note type, with 00100000 at the start
    // of the record. That lies above the loaded numbers, which end at 49999, so new notes stay
    // clear of them.
    Sql(QStringLiteral("DELETE FROM TABLASI09"));
    for (const char* tipo : {"NC", "ND", "CP", "DP"})
        Sql(QStringLiteral("INSERT INTO TABLASI09 (CLAVE, FUNCION) VALUES ('SI091") + QLatin1String(tipo)
            + QStringLiteral("00001A', '") + Funcion({{1, QStringLiteral("00100000")}}) + QStringLiteral("')"));
}

// N notes: customers at even rows, suppliers at odd ones, each on its own
// earlier voucher; one transaction, or one every `lote` rows.
bool Notas(int n, int lote = 0)
{
    // the run rolls back whole on any failure: no statement needs its own undo
    ConexionGestion->SetAgrupaEscrituras(agrupa);
    // Opened through the program's own routine and not a plain BEGIN; the batch commits and the
    // closing call below use the same routine.
    RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"), true);
    qint16 respuesta = 0;
    bool ok = true;
    for (int i = 0; ok && i < n; ++i) {
        QString signo;
        double ml = 0, me = 0;
        // Rows 0 and 1 both give k = 0, but one is a customer voucher and the other a supplier
        // one, so no voucher is used twice.
        const int k = i / 2;
        if (i % 2 == 0) {
            // A fresh record for each row, so nothing carries over from the note before. The
            // voucher is 10 at a rate of 100, that is 1000; at the new rate of 120 it is worth
            // 1200, a difference of 200.
            ClsCtacli f;
            f.Cliente(Parte("C", k));
            f.Cabeza(Interno(k));
            f.CODCABEZA(QStringLiteral("FE"));
            f.APLICADO(QStringLiteral("0000190000001"));
            f.CODAPLICAD(QStringLiteral("RC"));
            f.Cotizacion(100);
            f.TOTALML(1000);
            f.TOTALME(10);
            f.FecEmision(Vb::FechaOle(QDate(2026, 12, 1)));
            ok = RutinasPelvor::GeneraDiferenciaCambio(respuesta, QStringLiteral("C"), f, Vb::FechaOle(QDate(2026, 12, 10)), signo,
                                                       120, 1, ml, me);
        } else {
            // The supplier side moves the other way: 10 at the new rate of 80 is 800 against 1000,
            // again a difference of 200 in size.
            ClsCtapro f;
            f.Proveedor(Parte("P", k));
            f.Cabeza(Interno(k));
            f.CODCABEZA(QStringLiteral("FP"));
            f.APLICADO(QStringLiteral("0000190000001"));
            f.CODAPLICAD(QStringLiteral("OP"));
            f.Cotizacion(100);
            f.TOTALML(1000);
            f.TOTALME(10);
            f.FecEmision(Vb::FechaOle(QDate(2026, 12, 1)));
            ok = RutinasPelvor::GeneraDiferenciaCambio(respuesta, QStringLiteral("P"), f, Vb::FechaOle(QDate(2026, 12, 10)), signo,
                                                       80, 1, ml, me);
        }
        // Checks the amount as well as the return value: both sides must give 200 without a sign.
        // A wrong figure ends the loop and rolls back, so a run that computes something else is
        // not reported as a time.
        ok = ok && ml == 200;
        // With n = 10000 and lote = 1000 this commits after rows 1000 to 9000; the last batch is
        // left to the closing call. Batches already committed are not undone if a later row fails,
        // and Limpia removes them before the next run.
        if (ok && lote > 0 && (i + 1) % lote == 0 && i + 1 < n) {
            RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("C"), true);
            RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"), true);
        }
    }
    RutinasBaseDatos::Transaccion(ConexionGestion, ok ? QStringLiteral("C") : QStringLiteral("R"), true);
    // An error still raised on the connection after the commit or rollback fails the run, even
    // when each note returned true.
    ok = ok && !ConexionGestion->ErrorLevantado();
    ConexionGestion->SetAgrupaEscrituras(false);
    return ok;
}

// The rows the notes write, as plain inserts.
bool Piso(int n, bool postgres)
{
    Sql(QStringLiteral("BEGIN"));
    // Worked out once, outside the loop. The inserts below place it without quotes of their own,
    // so it has to come back as a complete SQL literal.
    const QString f = RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(2026, 12, 10))));
    for (int i = 0; i < n; ++i) {
        const int k = i / 2;
        // Starts one past the 00100000 that Limpia writes: k = 0 gives 0000100100001. A customer
        // and a supplier note may share a number because they go to different tables.
        const QString numero = QStringLiteral("00001%1").arg(100001 + k, 8, 10, QLatin1Char('0'));
        bool ok;
        // Three inserts per note, as in the supplier branch. The 200 is split at 21%: 200 / 1.21 =
        // 165.29, leaving 34.71. USOINTERNO is the CODAPLICAD and APLICADO that Notas sets,
        // joined.
        if (i % 2 == 0)
            ok = Sql(QStringLiteral("INSERT INTO CTACLICOMP (CLIENTE, NROINTERNO, CODIGO, LETRA, NROREAL, NROREALCLI, MONEDAORIG, MONEDAIMP, "
                                    "FECEMISION, FECVENC, FECENTREGA, GRAVT1ML, IVAT1ML, TOTALML, SIGNO, SIGNOSALDO, CONDCOMPRA, "
                                    "MOTEMISION, CONCEPTO, NROASOCIADO, CODASOCIADO, USOINTERNO, RAZSOCIAL) VALUES ('%1', '%2', 'NK', "
                                    "'A', '%2', '%1', 'L', 'L', %3, %3, %3, 165.29, 34.71, 200, 1, 1, 'CC', '8', 'Diferencia', '%4', "
                                    "'FE', 'RC0000190000001', 'Cliente')")
                         .arg(Parte("C", k), numero, f, Interno(k)))
                 && Sql(QStringLiteral("INSERT INTO CTACLI (CLIENTE, CABEZA, CODCABEZA, NROINTERNO, APLICADO, CODAPLICAD, NROREAL, LETRA, "
                                       "FECEMISION, FECVENC, TOTALML, TOTALME, SIGNO, SIGNOSALDO, MONEDAORIG) VALUES ('%1', '%3', 'FE', "
                                       "'%2', '%2', 'NK', '%2', 'A', %4, %4, 200, 0, 1, 1, 'L')")
                            .arg(Parte("C", k), numero, Interno(k), f))
                 && Sql(QStringLiteral("INSERT INTO CTACLITASAS (CLIENTE, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, IVAML, GRAVADOME, "
                                       "IVAME) VALUES ('%1', '%2', 'NK', '1', 21, 165.29, 34.71, 0, 0)")
                            .arg(Parte("C", k), numero));
        else
            ok = Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR, NROINTERNO, CODIGO, LETRA, NROREAL, MONEDAORIG, MONEDAIMP, "
                                    "FECEMISION, FECVENC, FECCONTAB, GRAVT1ML, IVAT1ML, TOTALML, SIGNO, SIGNOSALDO, CONDCOMPRA, "
                                    "MOTEMISION, CONCEPTO, NROASOCIADO, CODASOCIADO, USOINTERNO, RAZSOCIAL) VALUES ('%1', '%2', 'DX', "
                                    "'A', '%2', 'L', 'L', %3, %3, %3, 165.29, 34.71, 200, 1, 1, 'CC', '8', 'Diferencia', '%4', "
                                    "'FP', 'OP0000190000001', 'Proveedor')")
                         .arg(Parte("P", k), numero, f, Interno(k)))
                 && Sql(QStringLiteral("INSERT INTO CTAPRO (PROVEEDOR, CABEZA, CODCABEZA, NROINTERNO, APLICADO, CODAPLICAD, NROREAL, LETRA, "
                                       "FECEMISION, FECVENC, FECCONTAB, TOTALML, TOTALME, SIGNO, SIGNOSALDO, MONEDAORIG) VALUES ('%1', "
                                       "'%3', 'FP', '%2', '%2', 'DX', '%2', 'A', %4, %4, %4, 200, 0, 1, 1, 'L')")
                            .arg(Parte("P", k), numero, Interno(k), f))
                 && Sql(QStringLiteral("INSERT INTO CTAPROTASAS (PROVEEDOR, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, IVAML, "
                                       "GRAVADOME, IVAME) VALUES ('%1', '%2', 'DX', '1', 21, 165.29, 34.71, 0, 0)")
                            .arg(Parte("P", k), numero));
        if (!ok) return false;
    }
    (void)postgres;
    // The commit falls inside the timed part, as it does in Notas, so both figures include the
    // cost of making the rows durable.
    return Sql(QStringLiteral("COMMIT"));
}

// Name of the PostgreSQL database in use, empty for SQLite. It is global because the handler in
// main runs when the locals of Motor are already gone.
QString basePostgres;

void BorraBase(const QString& nombre)
{
    basePostgres.clear();
    {
        // Connects to the postgres database because a session cannot drop the one it is connected
        // to. The inner block makes db go out of scope before removeDatabase, which Qt requires of
        // a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
        db.setHostName(Soporte::ValorPostgres(QStringLiteral("host")));
        db.setPort(Soporte::ValorPostgres(QStringLiteral("port")).toInt());
        db.setUserName(Soporte::ValorPostgres(QStringLiteral("user")));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
}

// Measures one engine from start to end: opens and loads a company, times notes and floor for each
// size, compares the sizes, then closes. The sizes are expected in ascending order, since the
// first is the base of the ratios and the last is taken as the largest.
void Motor(const QString& motor, const std::vector<int>& tamanos, bool porLotes)
{
    // Declared before the connection, so it is destroyed after it: the directory outlives con.
    QTemporaryDir dir;
    const bool postgres = motor == QLatin1String("postgresql");
    auto con = BaseBench::AbrirEmpresa(motor, dir);
    if (!con) {
        std::printf("%s: no database, skipped\n", qPrintable(motor));
        return;
    }
    con->SetTransacciones(true);
    // Read while the connection is open, because the name is still needed after it has been closed
    // and reset.
    const QString base = postgres ? con->ConexionActiva().databaseName() : QString();
    basePostgres = base;
    if (!Preparar(postgres)) {
        if (postgres) BorraBase(base);
        return;
    }
    std::vector<double> tiempos;
    for (int n : tamanos) {
        // Notes and floor get the same clean-up and the same number of runs, so their quotient
        // compares like with like.
        const double t = Mejor(veces, Limpia, [n] { return Notas(n); });
        const double piso = Mejor(veces, Limpia, [n, postgres] { return Piso(n, postgres); });
        tiempos.push_back(t);
        std::printf("%-10s notas %5d filas (%d comprobantes anteriores): %9.1f ms (%.1f us/fila)  piso %9.1f ms  "
                    "veces_el_piso %.2f\n",
                    qPrintable(motor), n, kComprobantes, t, t * 1000 / n, piso, t / piso);
    }
    // Growth against the first size. If 1000 notes take 100 ms and 10000 take 1100 ms, the ratio
    // is 11.00 and per row 1.10; a per-row figure near 1 means the cost grows in line with the
    // rows.
    for (size_t k = 1; k < tamanos.size(); ++k)
        std::printf("%-10s notas %d / %d: %.2f (por fila %.2f)\n", qPrintable(motor), tamanos[k], tamanos[0],
                    tiempos[k] / tiempos[0], tiempos[k] / tiempos[0] * tamanos[0] / tamanos[k]);
    // the largest run committed every 1,000 rows: what one long transaction
    // costs by itself
    if (porLotes && tamanos.back() > 1000) {
        // Run once, not best of several, and set against the best single-transaction time of the
        // same size; small differences between the two may be noise.
        const int n = tamanos.back();
        const double t = Mejor(1, Limpia, [n] { return Notas(n, 1000); });
        std::printf("%-10s notas %d filas en transacciones de 1000: %9.1f ms (%.1f us/fila)  / una transaccion: %.2f\n",
                    qPrintable(motor), n, t, t * 1000 / n, t / tiempos.back());
    }
    // Closed before the drop: PostgreSQL refuses to drop a database that still has sessions.
    con->CloseDB();
    ConexionGestion.reset();
    if (postgres) BorraBase(base);
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before the database drivers are loaded, as Qt finds its
    // plugins through it.
    QCoreApplication app(argc, argv);
    // Line buffering shows each result as it is ready, also when the output goes to a file or a
    // pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Lives outside the try block so that the handler can still read the message boxes it
    // collected.
    Soporte::EntornoGuionado entorno;
    try {
        // optional arguments: the engine alone ("sqlite", "postgresql"), then
        // the numbers of notes (default 1000 10000), "-sinlotes" and "-una"
        const QStringList args = QCoreApplication::arguments().mid(1);
        // The first argument names the engine unless it starts with a digit or a dash: "postgresql
        // 500 -una" runs PostgreSQL alone with 500 notes, once per figure.
        const QString solo = !args.isEmpty() && !args[0].at(0).isDigit() && !args[0].startsWith(QLatin1Char('-')) ? args[0] : QString();
        std::vector<int> tamanos;
        bool porLotes = true;
        // Words that are not a known option count as sizes only if they convert to a number above
        // zero, so the engine name passes through here without effect. Sizes keep the order given.
        for (const QString& a : args) {
            if (a == QLatin1String("-sinlotes")) porLotes = false;
            else if (a == QLatin1String("-una")) veces = 1;
            else if (a == QLatin1String("-agrupa")) agrupa = true;
            else if (a.toInt() > 0) tamanos.push_back(a.toInt());
        }
        if (tamanos.empty()) tamanos = {1000, 10000};
        if (solo.isEmpty() || solo == QLatin1String("sqlite")) Motor(QStringLiteral("sqlite"), tamanos, porLotes);
        if ((solo.isEmpty() || solo == QLatin1String("postgresql")) && !Soporte::OpcionesPostgres().isEmpty())
            Motor(QStringLiteral("postgresql"), tamanos, porLotes);
    } catch (const Proceso::FinInterceptado&) {
        // An intercepted program end arrives here as an exception. The boxes it would have shown
        // are printed, as they are what tells the reason, and the run ends with status 1.
        for (const auto& c : entorno.ui().cajas) std::fprintf(stderr, "%s: %s\n", qPrintable(c.titulo), qPrintable(c.texto));
        if (ConexionGestion) ConexionGestion->CloseDB();
        if (!basePostgres.isEmpty()) BorraBase(basePostgres);
        return 1;
    }
    RestableceGlobales();
    return 0;
}
