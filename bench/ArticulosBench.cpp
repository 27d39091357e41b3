// Article look-ups and stock updates as the tables grow, on SQLite and, when
// RIVI12_TEST_PG names a server, on PostgreSQL. Each figure is set against a
// floor run in the same process:
// (a) Buscar of a GS1 string and of a code found only at the last step
//     (CODOTRSIS), 10,000 and 100,000 articles, against Leer by NUMERO;
// (b) ActualizarStock of 10,000 items into STOCKS of 1,000 and 100,000 rows,
//     in a transaction begun through the data layer as its callers do,
//     against the same update by key parts through a bare prepared query
//     (the target), and against updates by IDSTOCK read beforehand.
// Prints microseconds per operation and the ratios.
#include "BaseBench.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsItitems.h"
#include "records/articles/ClsStock.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using Reloj = std::chrono::steady_clock;

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

QString Numero(int i) { return QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0')); }
QString Gtin(int i) { return QStringLiteral("0779%1").arg(i, 10, 10, QLatin1Char('0')); }
QString Deposito(int i) { return QStringLiteral("D%1").arg(i % 10); }

std::shared_ptr<clsConexion> Abrir(const QString& motor, QTemporaryDir& dir) { return BaseBench::AbrirEmpresa(motor, dir); }

bool LlenarArticulos(clsConexion& con, int cantidad)
{
    QSqlDatabase db = con.ConexionActiva();
    db.transaction();
    QSqlQuery c(db);
    c.prepare(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP,CODBARRAS,EQUIVALENC,CODOTRSIS,PARTIDA,DESPACHO) "
                             "VALUES (?,?,?,?,?,'S','N')"));
    for (int i = 0; i < cantidad; ++i) {
        c.addBindValue(Numero(i));
        c.addBindValue(QStringLiteral("Articulo %1").arg(i));
        c.addBindValue(Gtin(i));
        c.addBindValue(QStringLiteral("EQ%1").arg(i));
        c.addBindValue(QStringLiteral("OS%1").arg(i));
        if (!c.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(c.lastError().text()));
            return false;
        }
    }
    db.commit();
    if (con.Provider() == QLatin1String("PostgreSQL")) QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    return true;
}

bool LlenarStocks(clsConexion& con, int filas)
{
    QSqlDatabase db = con.ConexionActiva();
    db.transaction();
    QSqlQuery c(db);
    c.prepare(QStringLiteral("INSERT INTO STOCKS (ARTICULO,DEPOSITO,UNIDADES,BULTOS) VALUES (?,?,0,0)"));
    for (int i = 0; i < filas; ++i) {
        c.addBindValue(Numero(i / 10));
        c.addBindValue(Deposito(i));
        if (!c.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(c.lastError().text()));
            return false;
        }
    }
    db.commit();
    if (con.Provider() == QLatin1String("PostgreSQL")) QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    return true;
}

void MedirBuscar(const QString& motor, int cantidad)
{
    QTemporaryDir dir;
    auto con = Abrir(motor, dir);
    if (!con || !LlenarArticulos(*con, cantidad)) {
        std::printf("%-10s %7d  skipped (no database)\n", qPrintable(motor), cantidad);
        return;
    }
    if (motor == QLatin1String("postgresql")) con->SetVersionBaseDeDatos(QStringLiteral("16.0"));
    std::mt19937 azar(7);
    std::uniform_int_distribution<int> cual(0, cantidad - 1);
    const int consultas = 2000;
    std::vector<int> elegidos(consultas);
    for (int& e : elegidos) e = cual(azar);
    ClsArticulo a;
    a.ConexionActiva(con);
    auto t = Reloj::now();
    for (int e : elegidos) a.Leer(Numero(e));
    const double leer = Segundos(t) / consultas * 1e6;
    t = Reloj::now();
    for (int e : elegidos) a.Buscar(QStringLiteral("01") + Gtin(e) + QStringLiteral("17261231") + QStringLiteral("10L%1").arg(e));
    const double gs1 = Segundos(t) / consultas * 1e6;
    t = Reloj::now();
    for (int e : elegidos) a.Buscar(QStringLiteral("OS%1").arg(e));
    const double ultimo = Segundos(t) / consultas * 1e6;
    std::printf("%-10s %7d articles  Leer %7.1f us  Buscar(GS1) %7.1f us (%.2fx)  Buscar(last step) %7.1f us (%.2fx)\n",
                qPrintable(motor), cantidad, leer, gs1, gs1 / leer, ultimo, ultimo / leer);
    std::fflush(stdout);
    const QString base = con->ConexionActiva().databaseName();
    ConstantesInicio::ConexionGestion.reset();
    con->CloseDB();
    con.reset();
    if (motor == QLatin1String("postgresql")) Soporte::BorrarBaseServidor(motor, base);
}

void MedirStock(const QString& motor, int filas)
{
    QTemporaryDir dir;
    auto con = Abrir(motor, dir);
    if (!con || !LlenarStocks(*con, filas)) {
        std::printf("%-10s %7d  skipped (no database)\n", qPrintable(motor), filas);
        return;
    }
    if (motor == QLatin1String("postgresql")) con->SetVersionBaseDeDatos(QStringLiteral("16.0"));
    const int items = 10000;
    std::mt19937 azar(11);
    std::uniform_int_distribution<int> cual(0, filas - 1);
    std::vector<int> elegidos(items);
    for (int& e : elegidos) e = cual(azar);
    QSqlDatabase db = con->ConexionActiva();
    // item lines prepared beforehand: only the stock update is timed
    std::vector<ClsItitems> lineas(items);
    for (int k = 0; k < items; ++k) {
        ClsItitems& i = lineas[size_t(k)];
        i.Articulo(Numero(elegidos[size_t(k)] / 10));
        i.REGISTRO(Deposito(elegidos[size_t(k)]));
        i.ES(QStringLiteral("E"));
        i.UNIDADES(1.5);
        i.PIEZAS(1);
    }
    // the routine runs inside its caller's transaction, begun through the
    // data layer (on PostgreSQL every statement then moves its save point)
    con->Transaction(0);
    auto t = Reloj::now();
    bool ok = true;
    for (ClsItitems& i : lineas) {
        ClsStock s;
        s.ConexionActiva(con);
        ok = s.ActualizarStock(QStringLiteral("A"), i, 0, 2) && ok;
    }
    const double registro = Segundos(t) / items * 1e6;
    ok = con->Transaction(1) && ok;
    // floor: the same updates by IDSTOCK with plain statements (keys read beforehand)
    std::vector<qlonglong> ids(items);
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT IDSTOCK FROM STOCKS WHERE ARTICULO = ? AND DEPOSITO = ? AND DESPACHO IS NULL "
                                 "AND PARTIDA IS NULL AND UBICACION IS NULL"));
        for (int k = 0; k < items; ++k) {
            q.addBindValue(Numero(elegidos[size_t(k)] / 10));
            q.addBindValue(Deposito(elegidos[size_t(k)]));
            q.exec();
            ids[size_t(k)] = q.next() ? q.value(0).toLongLong() : 0;
        }
    }
    int fallasPiso = 0;
    db.transaction();
    t = Reloj::now();
    {
        QSqlQuery u(db);
        for (int k = 0; k < items; ++k)
            if (!u.exec(QStringLiteral("UPDATE STOCKS SET UNIDADES=UNIDADES + 1.5,BULTOS=BULTOS + 1 WHERE IDSTOCK=%1")
                            .arg(ids[size_t(k)])) ||
                u.numRowsAffected() != 1)
                ++fallasPiso;
    }
    const double plano = Segundos(t) / items * 1e6;
    db.commit();
    // floor with the same writes: the row found by its key parts, as the
    // routine must (it does not know IDSTOCK), same sums, key given back
    db.transaction();
    t = Reloj::now();
    {
        // PostgreSQL rounds only NUMERIC to a number of places: the form the
        // routine's statement takes there (a floor that fails measures nothing)
        const bool pg = motor == QLatin1String("postgresql");
        const QString unidades = QStringLiteral("CASE WHEN UNIDADES IS NULL THEN 0 ELSE UNIDADES END + 1.5"),
                      bultos = QStringLiteral("CASE WHEN BULTOS IS NULL THEN 0 ELSE BULTOS END + 1");
        const auto redondeo = [pg](const QString& e) {
            return pg ? QStringLiteral("CAST(") + e + QStringLiteral(" AS NUMERIC)") : e;
        };
        QSqlQuery u(db);
        if (!u.prepare(QStringLiteral("UPDATE STOCKS SET UNIDADES=ROUND(") + redondeo(unidades) + QStringLiteral(",2),BULTOS=ROUND(") +
                       redondeo(bultos) + QStringLiteral(",0) WHERE ARTICULO = ? AND DEPOSITO = ? AND DESPACHO IS NULL AND "
                                                        "PARTIDA IS NULL AND UBICACION IS NULL RETURNING IDSTOCK")))
            ++fallasPiso;
        for (int k = 0; k < items; ++k) {
            u.addBindValue(Numero(elegidos[size_t(k)] / 10));
            u.addBindValue(Deposito(elegidos[size_t(k)]));
            if (u.exec() && u.next()) ids[size_t(k)] = u.value(0).toLongLong();
            else ++fallasPiso;
        }
    }
    const double mismo = Segundos(t) / items * 1e6;
    db.commit();
    std::printf("%-10s %7d stock rows  ActualizarStock %7.1f us/item  same update by key %7.1f us (%.2fx)  "
                "update by IDSTOCK %7.1f us (%.2fx)%s%s\n",
                qPrintable(motor), filas, registro, mismo, registro / mismo, plano, registro / plano,
                ok ? "" : "  [errors]", fallasPiso ? "  [floor errors]" : "");
    std::fflush(stdout);
    db = QSqlDatabase();
    const QString base = con->ConexionActiva().databaseName();
    ConstantesInicio::ConexionGestion.reset();
    con->CloseDB();
    con.reset();
    if (motor == QLatin1String("postgresql")) Soporte::BorrarBaseServidor(motor, base);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList motores{QStringLiteral("sqlite")};
    if (!Soporte::OpcionesPostgres().isEmpty()) motores << QStringLiteral("postgresql");
    // "buscar" or "stock" as the first argument runs that part alone
    const QString parte = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // RIVI12_BENCH_BREVE=1: the smaller sizes alone, to see the run end
    const bool breve = qEnvironmentVariableIntValue("RIVI12_BENCH_BREVE") == 1;
    const std::vector<int> articulos = breve ? std::vector<int>{10000} : std::vector<int>{10000, 100000};
    const std::vector<int> stock = breve ? std::vector<int>{1000} : std::vector<int>{1000, 100000};
    for (const QString& m : motores) {
        if (parte != QLatin1String("stock"))
            for (int n : articulos) MedirBuscar(m, n);
        if (parte != QLatin1String("buscar"))
            for (int n : stock) MedirStock(m, n);
    }
    return 0;
}
