// Grid loads and exports as the rows grow, on SQLite and (when RIVI12_TEST_PG
// is set) on PostgreSQL: 10,000 and 100,000 supplier rows of 20 columns; on
// MariaDB (when RIVI12_TEST_MYSQL is set) the grid loads of 60,000 rows.
// Each figure is the best of 3 runs, set against its floor in the same run:
// - grid: open to the first screen, and a full fetch through the grid's
//   model, against a plain forward-only QSqlQuery reading every value of the
//   same rows (target: full fetch <= 2x the floor);
// - exports: csv and txt of 100,000 rows and xls of 65,000 (the format's
//   limit), against the plain read plus one buffered write of the same bytes
//   (target <= 3x);
// - growth: the full fetch of 100,000 rows against 10 times that of 10,000
//   (target <= 11x the 10,000 figure); the floor's own growth is printed
//   beside it (a 100,000-row file outgrows the engine's page cache).
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/clsConexion.h"
#include "grids/ExportacionGrilla.h"
#include "grids/RutinasGrilla.h"
#include "grids/TDBGrid.h"
#include "platform/Interfaz.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace CI = ConstantesInicio;

namespace {

// Twenty names, in the order Llenar binds its values; the twenty placeholders there and the loops
// to 20 in the floor reads depend on that count. No spaces after the commas, because Motor splits
// at them and hands each piece to the grid as a column name.
const QString kColumnas = QStringLiteral(
    "NUMERO,RAZONSOC,DIRECCION,LOCALIDAD,CODPOSTAL,PROVINCIA,PAIS,GLN,IMPUESTO,CUIT,IGRBRT,CALCPIBPR,TELEFONOS,"
    "DESCUENTO,CODFACT,CONDCPA,TRANSPORTE,FECULTVTA,FECVALCON,IMPUTACML");

// Keeps the fastest of the runs, so a pause of the machine in one of them does not spoil the
// figure. Whatever f builds and destroys inside itself is timed too. With veces at 0 the result is
// the starting 1e99.
double Mejor(int veces, const std::function<void()>& f)
{
    double mejor = 1e99;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        // Nanoseconds to milliseconds with the fraction kept: 2,500,000 ns gives 2.5.
        mejor = std::min(mejor, t.nsecsElapsed() / 1e6);
    }
    return mejor;
}

// One engine's connection and test table. Abrir must succeed first, then Llenar, and the reads
// after it; the sqlite flag set by Abrir later decides how Llenar binds its dates.
struct Base {
    std::shared_ptr<clsConexion> con;
    bool sqlite = true;
    // Gives up with false at the first step that fails. The globals are reset before anything is
    // set, since the branches below write engine values into them. When esSqlite is true, mysql is
    // not looked at.
    bool Abrir(bool esSqlite, const QString& carpeta, bool mysql = false)
    {
        sqlite = esSqlite;
        CI::RestableceGlobales();
        con = std::make_shared<clsConexion>();
        con->SetMostrarErrores(true);
        if (sqlite) {
            // The name is appended as it is, so carpeta has to end in a slash.
            const QString archivo = carpeta + QStringLiteral("bench.db");
            QFile f(archivo);
            // Opening for writing creates the file or empties it, and SQLite takes a file of zero
            // bytes as a new, empty database.
            if (!f.open(QIODevice::WriteOnly)) return false;
            f.close();
            con->SetTipoDeBase(QStringLiteral("ACCESS"));
            con->SetDataSource(archivo);
            CI::TipoBaseDatos = QStringLiteral("ACCESS");
        } else if (mysql) {
            const QString nombre = Soporte::CrearBaseMysql(QStringLiteral("bgrilla"));
            if (nombre.isEmpty()) return false;
            Soporte::ApuntaMysql(*con, nombre);
            Soporte::DialectoServidor(*con);
        } else {
            const QString nombre = Soporte::CrearBasePostgres(QStringLiteral("bgrilla"));
            if (nombre.isEmpty()) return false;
            Soporte::ApuntaPostgres(*con, nombre);
            con->SetProvider(QStringLiteral("PostgreSQL"));
            con->SetPassword(QString());
            con->SetDeleteFrom(QStringLiteral("DELETE FROM"));
            con->SetEntrecomilladorFecha(QStringLiteral("'"));
            con->SetVersionBaseDeDatos(QStringLiteral("15"));
            CI::TipoBaseDatos = QStringLiteral("POSTGRESQL");
            CI::VersionBaseDatos = QStringLiteral("15");
        }
        CI::TipoCursorDatos = 1;
        CI::UbicacionCursorDatos = 3;
        if (!con->OpenDB(QStringLiteral("Bench"))) return false;
        // Both globals and con share one connection object, so Motor has to release the globals as
        // well when it finishes.
        CI::ConexionGestion = CI::ConexionGestionDatos = con;
        QString e;
        // The tables are created last, over the open connection. The path of the scripts is fixed
        // at build time through RIVI_SOURCE_DIR.
        return EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &e);
    }
    // Replaces the table's contents with n rows built from i alone, so runs are repeatable. Row
    // 1000 gets NUMERO 00001000, Calle 3 (1000 % 997), V0-96 to V9-96 (1000 % 113), discount 0,
    // F14, C0, T1, both dates 2024-09-27 (270 days after 1 January) and 1.1.0.
    void Llenar(int n)
    {
        QSqlDatabase db = con->ConexionActiva();
        QSqlQuery borra(db);
        // The numbering starts again at 00000000 for each size, so the rows of the previous size
        // have to go first.
        borra.exec(QStringLiteral("DELETE FROM PROVEEDO"));
        // One transaction for the whole load; otherwise each INSERT would be committed by itself,
        // which is far slower on a file database.
        db.transaction();
        QSqlQuery q(db);
        // Prepared once and run n times. exec() sets the binding position back to the first
        // placeholder, so each pass of the loop fills the same twenty again.
        q.prepare(QStringLiteral("INSERT INTO PROVEEDO (") + kColumnas
                  + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < n; ++i) {
            // Padded to eight digits so that text order equals numeric order: 00000009 sorts
            // before 00000010, where 9 would sort after 10.
            q.addBindValue(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Proveedor número %1 S.A.").arg(i));
            q.addBindValue(QStringLiteral("Calle %1").arg(i % 997));
            // Fills the ten text columns from LOCALIDAD to TELEFONOS.
            for (int k = 0; k < 10; ++k) q.addBindValue(QStringLiteral("V%1-%2").arg(k).arg(i % 113));
            // Dividing by 7 leaves long fractions (1 gives 0.142857...), so reading the column as
            // text has real digits to format.
            q.addBindValue(double(i % 1000) / 7.0);
            q.addBindValue(QStringLiteral("F%1").arg(i % 17));
            q.addBindValue(QStringLiteral("C%1").arg(i % 5));
            q.addBindValue(QStringLiteral("T%1").arg(i % 9));
            const QDateTime d(QDate(2024, 1, 1).addDays(i % 365), QTime(0, 0));
            // SQLite has no date type of its own, so it receives ISO text; the servers receive a
            // date and time value.
            q.addBindValue(sqlite ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(d));
            q.addBindValue(sqlite ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(d));
            q.addBindValue(QStringLiteral("1.1.%1").arg(i % 50));
            q.exec();
        }
        db.commit();
    }
    // The plain read runs this text whole. The grid loads cut it at " ORDER BY" and pass the order
    // as a separate argument, so that word must stay in this form.
    QString Sql() const { return QStringLiteral("SELECT ") + kColumnas + QStringLiteral(" FROM PROVEEDO ORDER BY NUMERO"); }
    // The floor: every value of every row through a plain forward-only query.
    qint64 LecturaPlana(QByteArray* bytes = nullptr, QChar sep = QLatin1Char(';'))
    {
        QSqlQuery q(con->ConexionActiva());
        // Forward-only lets the driver drop rows already passed instead of keeping them for moving
        // back.
        q.setForwardOnly(true);
        q.exec(con->SentenciaParaMotor(Sql()));
        qint64 n = 0;
        while (q.next()) {
            QString linea;
            for (int i = 0; i < 20; ++i) {
                // Each value is fetched even when no bytes are asked for, as the fetch is the cost
                // being measured; the text is built just when bytes is given.
                const QVariant v = q.value(i);
                if (bytes) {
                    if (i) linea += sep;
                    linea += v.toString();
                }
            }
            // Appends to what the caller's array already holds; it is not cleared here.
            if (bytes) *bytes += linea.toLatin1() + "\r\n";
            ++n;
        }
        return n;
    }
};

// The ratio is ms over piso: 150 ms against 100 ms prints 1.50. The target is printed for the
// reader and fails nothing. It is shown without decimals, so 1.1 would appear as 1; the growth
// lines in Motor therefore have their own format.
void Linea(const char* motor, const char* que, int n, double ms, double piso, double objetivo)
{
    std::printf("%-10s %-34s %7d rows  %9.1f ms  floor %9.1f ms  ratio %5.2f  (target <= %.0f)\n", motor, que, n, ms, piso,
                ms / piso, objetivo);
}

// Runs one engine from an empty database to its closing. For each size it fills the table, times
// the floor, then the grid on the same rows. A database that cannot be built is reported and the
// other engines still run.
void Motor(bool sqlite, bool mysql = false)
{
    const char* nombre = sqlite ? "sqlite" : mysql ? "mariadb" : "postgresql";
    // Declared before b so that it is destroyed after it: the SQLite file lives in this directory,
    // which is deleted with the object.
    QTemporaryDir dir;
    const QString carpeta = dir.path() + QLatin1Char('/');
    Base b;
    if (!b.Abrir(sqlite, carpeta, mysql)) {
        std::printf("%s: could not build the database\n", nombre);
        return;
    }
    double completa10 = 0, piso10 = 0;
    // RIVI12_BENCH_BREVE=1: the smaller size alone, to see the run end
    const std::vector<int> tamanos = mysql ? std::vector<int>{60000}
                                     : qEnvironmentVariableIntValue("RIVI12_BENCH_BREVE") == 1 ? std::vector<int>{10000}
                                                                                               : std::vector<int>{10000, 100000};
    for (int n : tamanos) {
        // Filling stays outside the timed functions.
        b.Llenar(n);
        const double piso = Mejor(3, [&] { b.LecturaPlana(); });
        TDBGrid vista;
        Grilla& g = vista.grilla();
        // The columns are added once per size, before the timed loads, so their creation is in no
        // figure.
        for (const QString& c : kColumnas.split(QLatin1Char(','))) g.AgregaColumna(c, c);
        // Opens the query without asking the model for more rows. The recordset is local to the
        // function, so its creation and destruction are in the time.
        const double primera = Mejor(3, [&] {
            RecordsetGrilla rs;
            QString filtro;
            RutinasGrilla::AbreConsultaGrilla(g, rs, *b.con, b.Sql().section(QStringLiteral(" ORDER BY"), 0, 0), QString(),
                                              filtro, QStringLiteral("ORDER BY NUMERO"));
            // The grid is unlinked while rs still exists, since rs is destroyed on leaving this
            // function.
            g.Desenlaza();
        });
        // The same opening as above, followed by canFetchMore and fetchMore until the model has
        // nothing left, which is what a view does as it is scrolled to the end.
        const double completa = Mejor(3, [&] {
            RecordsetGrilla rs;
            QString filtro;
            RutinasGrilla::AbreConsultaGrilla(g, rs, *b.con, b.Sql().section(QStringLiteral(" ORDER BY"), 0, 0), QString(),
                                              filtro, QStringLiteral("ORDER BY NUMERO"));
            while (vista.modelo()->canFetchMore(QModelIndex())) vista.modelo()->fetchMore(QModelIndex());
            g.Desenlaza();
        });
        Linea(nombre, "grid open to its first screen", n, primera, piso, 2);
        Linea(nombre, "grid full fetch through the model", n, completa, piso, 2);
        // MariaDB has one size, so there is no 10,000 figure to compare with, and its exports are
        // not timed.
        if (mysql) continue;
        if (n == 10000) {
            completa10 = completa;
            piso10 = piso;
        } else {
            // Example: 50 ms at 10,000 and 520 ms at 100,000 give 520 / 500 = 1.04.
            std::printf("%-10s %-34s %7d rows  %9.1f ms  10x the 10,000 figure %9.1f ms  ratio %5.2f  (target <= 1.1)\n", nombre,
                        "growth of the full fetch", n, completa, completa10 * 10, completa / (completa10 * 10));
            std::printf("%-10s %-34s %7d rows  %9.1f ms  10x the 10,000 figure %9.1f ms  ratio %5.2f\n", nombre,
                        "growth of the floor", n, piso, piso10 * 10, piso / (piso10 * 10));
        }
        // The exports need the 100,000 rows, so the short run ends here without them.
        if (n != 100000) continue;
        // exports
        for (const char* salida : {"C", "T", "X"}) {
            const bool xls = QLatin1String(salida) == QLatin1String("X");
            const int filas = xls ? 65000 : n;
            const QString sql = b.Sql().section(QStringLiteral(" ORDER BY"), 0, 0);
            // The limit travels with the order clause, so the floor and the xls export read the
            // same first 65,000 rows.
            const QString orden = QStringLiteral("ORDER BY NUMERO") + (xls ? QStringLiteral(" LIMIT 65000") : QString());
            QByteArray bytes;
            const double pisoExp = Mejor(3, [&] {
                // The array outlives the three runs; without this the second would write the first
                // one's bytes again.
                bytes.clear();
                QSqlQuery q(b.con->ConexionActiva());
                q.setForwardOnly(true);
                q.exec(b.con->SentenciaParaMotor(sql + QLatin1Char(' ') + orden));
                while (q.next()) {
                    QString linea;
                    for (int i = 0; i < 20; ++i) {
                        if (i) linea += QLatin1Char(';');
                        linea += q.value(i).toString();
                    }
                    bytes += linea.toLatin1() + "\r\n";
                }
                QFile f(carpeta + QStringLiteral("piso.bin"));
                // Opening for writing empties the file, so each run writes it whole. It is closed
                // on leaving the function, inside the time.
                f.open(QIODevice::WriteOnly);
                f.write(bytes);
            });
            // Times opening the query through the grid as well as the export, as the floor also
            // runs its own query.
            const double exp = Mejor(3, [&] {
                RecordsetGrilla rs;
                QString filtro;
                RutinasGrilla::AbreConsultaGrilla(g, rs, *b.con, sql, QString(), filtro, orden);
                ExportacionGrilla::ProcesoExcel p;
                p.salida = QString::fromLatin1(salida);
                p.archivo = carpeta + QStringLiteral("exportacion");
                // The columns come from the fields of the open recordset, so this has to follow
                // the opening.
                for (int i = 0; i < rs.FieldCount(); ++i) p.columnas.push_back({rs.Campo(i).Name, rs.Campo(i).Name, rs.Campo(i).Type});
                p.anunciados = filas;
                QString pedido, error;
                ExportacionGrilla::Ejecuta(p, rs, pedido, &error, nullptr);
                g.Desenlaza();
            });
            const char* que = xls ? "xls export" : (QLatin1String(salida) == QLatin1String("C") ? "csv export" : "txt export");
            Linea(nombre, que, filas, exp, pisoExp, 3);
        }
    }
    b.con->CloseDB();
    // These two share ownership with b.con and would keep the connection object alive after b is
    // gone.
    CI::ConexionGestion.reset();
    CI::ConexionGestionDatos.reset();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is built, so it is set before. A value already in
    // the environment is respected.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Interfaz::Establecer(std::make_shared<Interfaz::PuertoGuionado>());
    RutinasGenerales::SeparadorLista = QStringLiteral(";");
    // RIVI12_BENCH_MOTOR=sqlite or postgresql runs one engine only
    const QString solo = qEnvironmentVariable("RIVI12_BENCH_MOTOR");
    if (solo.isEmpty() || solo == QLatin1String("sqlite")) Motor(true);
    // The server engines are skipped without a message. A name that matches none of the three runs
    // nothing and still ends with 0.
    if (solo == QLatin1String("sqlite")) return 0;
    if (solo.isEmpty() || solo == QLatin1String("postgresql")) {
        if (!Soporte::OpcionesPostgres().isEmpty()) Motor(false);
        else std::printf("postgresql: RIVI12_TEST_PG not set, skipped\n");
    }
    if (solo.isEmpty() || solo == QLatin1String("mariadb")) {
        if (!Soporte::OpcionesMysql().isEmpty()) Motor(false, true);
        else std::printf("mariadb: RIVI12_TEST_MYSQL not set, skipped\n");
    }
    return 0;
}
