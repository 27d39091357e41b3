// The lookup windows' first page as the data grows, on SQLite and (when
// RIVI12_TEST_PG is set) on PostgreSQL:
// - the article list on 10,000 and 100,000 articles (two stock rows each),
//   plain view and per-deposit view;
// - the customer list with balances on 50,000 customers and 1,000,000
//   account rows.
// Each figure is the best of 3 opens through the grid layer up to the first
// 256 rows shown, set against its floor in the same run: the same statement
// (in the engine's dialect) limited to 256 rows and read through a plain
// forward-only QSqlQuery. Target: within 3x, and flat as the data grows.
// The PostgreSQL databases are dropped at the end.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "grids/Grilla.h"
#include "grids/RutinasGrilla.h"
#include "lookup/ConsultaArticulos.h"
#include "lookup/ConsultaEntidades.h"
#include "platform/Interfaz.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace CI = ConstantesInicio;
namespace CA = ConsultaArticulos;
namespace CE = ConsultaEntidades;
using Types::ParametrosEmpresa;

namespace {

// Shared by the grid read and by the LIMIT of the floor; the ratio means something only while both
// use the same page size.
constexpr int kPagina = 256;

// Returns the shortest run in milliseconds (2,500,000 ns gives 2.5), so a first run on cold caches
// or a passing disturbance does not set the figure. veces must be at least 1, or the starting 1e99
// comes back.
double Mejor(int veces, const std::function<void()>& f)
{
    double mejor = 1e99;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        mejor = std::min(mejor, t.nsecsElapsed() / 1e6);
    }
    return mejor;
}

// Connects to the "postgres" database because a session cannot drop the database it is connected
// to. The name goes unquoted into the SQL, so it has to be a plain lower-case identifier. If the
// connection fails, the drop is skipped without a message.
void BorraBasePostgres(const QString& nombre)
{
    // The inner block destroys the QSqlDatabase handle before removeDatabase, which would
    // otherwise warn that the connection is still in use.
    const QString c = QStringLiteral("bench_admin_") + nombre;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), c);
        db.setHostName(Soporte::ValorPostgres(QStringLiteral("host")));
        db.setPort(Soporte::ValorPostgres(QStringLiteral("port")).toInt());
        db.setUserName(Soporte::ValorPostgres(QStringLiteral("user")));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre + QStringLiteral(" WITH (FORCE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(c);
}

// One database under test. Abrir has to succeed first, since con is null until then; Articulos and
// Clientes fill it, Grilla and Piso time reads on it, and Cerrar ends its use. basePg stays empty
// on SQLite, which is how Cerrar knows there is no server database to drop.
struct Base {
    std::shared_ptr<clsConexion> con;
    bool sqlite = true;
    QString basePg;

    bool Abrir(bool esSqlite, const QString& carpeta)
    {
        sqlite = esSqlite;
        // Comes before the assignments to the same globals below, so that it cannot undo them.
        CI::RestableceGlobales();
        con = std::make_shared<clsConexion>();
        con->SetMostrarErrores(true);
        if (sqlite) {
            // The file name is appended directly, so carpeta has to end with a separator, as the
            // caller provides.
            if (!Soporte::ApuntaSqlite(*con, carpeta + QStringLiteral("consultas.db"))) return false;
            CI::TipoBaseDatos = QStringLiteral("ACCESS");
        } else {
            basePg = Soporte::CrearBasePostgres(QStringLiteral("bconsultas"));
            if (basePg.isEmpty()) return false;
            Soporte::ApuntaPostgresEmpresa(*con, basePg);
        }
        CI::TipoCursorGestion = 3;
        CI::UbicacionCursorGestion = 3;
        CI::TipoCursorDatos = 1;
        CI::UbicacionCursorDatos = 3;
        if (!con->OpenDB(QStringLiteral("Gestion"))) return false;
        CI::ConexionGestion = con;
        CI::ConexionGestionDatos = con;
        QString e;
        if (!EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &e)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(e));
            return false;
        }
        QSqlQuery q(con->ConexionActiva());
        // The keys of these three rows end in codes that the seeded data uses: brand 01 and unit
        // UN in the articles, voucher FC in the account rows.
        q.exec(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01) VALUES ('SI40101','Marca','Marca')"));
        q.exec(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01) VALUES ('SI011UN','Unidad','Unidad')"));
        q.exec(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01) VALUES ('SI121FC','Factura','Factura')"));
        return true;
    }
    // Closes the connection and lets go of the shared pointers, the two globals included, before
    // the server database is dropped.
    void Cerrar()
    {
        con->CloseDB();
        con.reset();
        CI::ConexionGestion.reset();
        CI::ConexionGestionDatos.reset();
        if (!basePg.isEmpty()) BorraBasePostgres(basePg);
    }
    // Adds articles desde up to but not including hasta, so that a later call can extend the
    // table: 0 to 10,000 and then 10,000 to 100,000 leaves neither gaps nor duplicates.
    void Articulos(int desde, int hasta)
    {
        QSqlDatabase db = con->ConexionActiva();
        db.transaction();
        QSqlQuery a(db), s(db);
        a.prepare(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP,MARCA,PRESVENTA,PRESCOMPRA,FACTURABLE) VALUES (?,?,'01','UN','UN','S')"));
        s.prepare(QStringLiteral("INSERT INTO STOCKS (IDSTOCK,ARTICULO,DEPOSITO,UNIDADES,BULTOS) VALUES (?,?,?,?,1)"));
        for (int i = desde; i < hasta; ++i) {
            // Zero padding to eight digits makes text order agree with numeric order.
            const QString n = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            a.addBindValue(n);
            a.addBindValue(QStringLiteral("Artículo %1").arg(i));
            a.exec();
            for (int d = 0; d < 2; ++d) {
                // Two consecutive ids per article, unique across calls: article 0 takes 1 and 2,
                // article 9,999 takes 19,999 and 20,000, and article 10,000 goes on at 20,001.
                s.addBindValue(i * 2 + d + 1);
                s.addBindValue(n);
                s.addBindValue(QStringLiteral("0%1").arg(d + 1));
                s.addBindValue(double(i % 50));
                s.exec();
            }
        }
        db.commit();
        // Repeated after each growth, so that the planner works from statistics for the present
        // size.
        QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    }
    // Writes n customers and n * cuentasPorCliente account rows in one transaction; 50,000 with 20
    // each gives 1,000,000.
    void Clientes(int n, int cuentasPorCliente)
    {
        QSqlDatabase db = con->ConexionActiva();
        db.transaction();
        QSqlQuery c(db), k(db);
        c.prepare(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC,NUMCTACTE) VALUES (?,?,?)"));
        k.prepare(QStringLiteral("INSERT INTO CTACLI (CLIENTE,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,MONEDAORIG,SALDOML,SALDOME,TOTALML,SIGNO) "
                                 "VALUES (?,?,'FC','0000000000000','FC',?,?,?,?,1)"));
        for (int i = 0; i < n; ++i) {
            const QString num = QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
            c.addBindValue(num);
            c.addBindValue(QStringLiteral("Cliente %1 S.A.").arg(i));
            c.addBindValue(num);
            c.exec();
            for (int j = 0; j < cuentasPorCliente; ++j) {
                k.addBindValue(num);
                // The number has 13 characters, such as 0000100000003 for j = 3. It restarts for
                // each customer, so the customer number is needed to tell rows apart.
                k.addBindValue(QStringLiteral("00001%1").arg(j, 8, 10, QLatin1Char('0')));
                // Every fourth row is E and the rest L: with 20 rows, j = 0, 4, 8, 12 and 16 make
                // five E rows and fifteen L rows.
                k.addBindValue(j % 4 ? QStringLiteral("L") : QStringLiteral("E"));
                // The binds follow the column order SALDOML, SALDOME, TOTALML. For j = 19 they are
                // 57, 5 and 57; over 20 rows SALDOML adds up to 570 for each customer.
                k.addBindValue(double(j * 3 % 100));
                k.addBindValue(double(j % 7));
                k.addBindValue(double(j * 3 % 100));
                k.exec();
            }
        }
        db.commit();
        QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    }
    // Open through the grid layer and show the first page.
    double Grilla(const QString& base, const QString& condicion, const QString& orden)
    {
        // Grid and query are new in each run, so no rows carry over from the one before. Opening,
        // reading the cells and closing are all timed.
        return Mejor(3, [&] {
            ::Grilla g;
            ConsultaGrilla c;
            c.Base = base;
            c.Condicion = condicion;
            c.Orden = orden;
            RutinasGrilla::AbreConsultaGrilla(g, c, *con);
            // Asks for one page; the loop below is bounded by FilasLeidas as well, so a table with
            // fewer rows is not read past its end.
            c.Recordset.LeerMas(kPagina);
            for (int f = 0; f < std::min(kPagina, c.Recordset.FilasLeidas()); ++f)
                for (int col = 0; col < c.Recordset.FieldCount(); ++col) (void)c.Recordset.Valor(f, col);
            c.Recordset.Close();
        });
    }
    // The floor: the same page by a plain query.
    double Piso(const QString& sql)
    {
        return Mejor(3, [&] {
            QSqlQuery q(con->ConexionActiva());
            q.setForwardOnly(true);
            // LIMIT goes at the very end, after the statement is adapted to the engine, so sql
            // must not carry a LIMIT of its own. It should end in the grid's ORDER BY, or the two
            // sides may read different rows.
            q.exec(con->SentenciaParaMotor(sql) + QStringLiteral(" LIMIT %1").arg(kPagina));
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i) (void)q.value(i);
        });
    }
};

void Linea(const char* motor, const char* que, int n, double ms, double piso)
{
    // The floor is raised to at least 0.001 ms to avoid dividing by zero. 6 ms over 2 ms prints
    // 3.00 unmarked, while 6.2 ms prints 3.10 with the mark. The mark is informative and does not
    // alter the exit code.
    std::printf("%-10s %-34s %8d rows  first page %8.2f ms  floor %8.2f ms  ratio %5.2f%s\n", motor, que, n, ms, piso,
                ms / std::max(piso, 0.001), ms / std::max(piso, 0.001) <= 3.0 ? "" : "  (over 3x)");
    std::fflush(stdout);
}

void Motor(bool sqlite)
{
    const char* nombre = sqlite ? "sqlite" : "postgresql";
    // Declared before b and so destroyed after it, which keeps the SQLite file's folder in place
    // while the connection exists.
    QTemporaryDir dir;
    Base b;
    if (!b.Abrir(sqlite, dir.path() + QLatin1Char('/'))) {
        std::printf("%s: cannot open\n", nombre);
        return;
    }
    ParametrosEmpresa.DecimalesImporte = 2;
    int hecho = 0;
    // RIVI12_BENCH_BREVE=1: the smaller size alone, to see the run end
    const bool breve = qEnvironmentVariableIntValue("RIVI12_BENCH_BREVE") == 1;
    // An unset or non-numeric variable reads as 0, so the short run needs the value 1.
    const std::vector<int> tamanos = breve ? std::vector<int>{10000} : std::vector<int>{10000, 100000};
    for (int n : tamanos) {
        // hecho holds how many articles exist already, so the second size adds the missing 90,000
        // instead of loading again from zero.
        b.Articulos(hecho, n);
        hecho = n;
        for (auto v : {CA::Vista::Simple, CA::Vista::PorDeposito}) {
            CA::FiltroArticulos f;
            // Both sides are built from these three pieces, so grid and floor run the same
            // statement; the floor joins them with blanks.
            const QString base = CA::SentenciaArticulos(v), cond = CA::ArmoWhereArticulos(f, v), orden = CA::OrdenArticulos(v);
            const double ms = b.Grilla(base, cond, orden);
            const double piso = b.Piso(base + QLatin1Char(' ') + cond + QLatin1Char(' ') + orden);
            Linea(nombre, v == CA::Vista::Simple ? "articles, plain view" : "articles, per-deposit view", n, ms, piso);
        }
    }
    // The short run stops before the million account rows, yet still has to go through Cerrar so
    // that a PostgreSQL database is dropped.
    if (breve) {
        b.Cerrar();
        return;
    }
    b.Clientes(50000, 20);
    const QString base = CE::ListaDeCampos(CE::Clientes(), true);
    const double ms = b.Grilla(base, QString(), QStringLiteral(" ORDER BY NUMERO"));
    const double piso = b.Piso(base + QStringLiteral(" ORDER BY NUMERO"));
    Linea(nombre, "customers with balances (1M rows)", 50000, ms, piso);
    b.Cerrar();
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Interfaz::Establecer(std::make_shared<Interfaz::PuertoGuionado>());
    const QString solo = qEnvironmentVariable("RIVI12_BENCH_MOTOR");
    // An empty variable runs both engines and "sqlite" runs that one alone. Any other value leaves
    // SQLite out and goes on to PostgreSQL, which still needs its connection options.
    if (solo.isEmpty() || solo == QLatin1String("sqlite")) Motor(true);
    if (solo == QLatin1String("sqlite")) return 0;
    if (!Soporte::OpcionesPostgres().isEmpty()) Motor(false);
    else std::printf("postgresql: RIVI12_TEST_PG not set, skipped\n");
    return 0;
}
