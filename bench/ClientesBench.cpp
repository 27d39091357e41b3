// Customer look-ups and reads as the table grows (10,000 and 100,000
// customers, one delivery address each), on SQLite and, when RIVI12_TEST_PG
// names a server, on PostgreSQL. Each figure is set against a floor run in
// the same process:
// (a) Buscar by tax number and ExisteMismaCUIT against Leer by NUMERO;
// (b) LeerDeRecordset over every customer (which reads its delivery address)
//     against the plain walk of the same rows, and against that walk plus a
//     plain keyed read of each address.
// Prints microseconds per operation and the ratios.
#include "BaseBench.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"
#include "records/customers/ClsClientes.h"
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

namespace {

using Reloj = std::chrono::steady_clock;

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

QString Numero(int i) { return QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')); }
QString Cuit(int i) { return QStringLiteral("20-%1-3").arg(i, 8, 10, QLatin1Char('0')); }

std::shared_ptr<clsConexion> Abrir(const QString& motor, QTemporaryDir& dir) { return BaseBench::AbrirEmpresa(motor, dir); }

bool Llenar(clsConexion& con, int cantidad)
{
    QSqlDatabase db = con.ConexionActiva();
    db.transaction();
    QSqlQuery c(db), d(db);
    c.prepare(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC,DIRECCION,LOCALIDAD,CUIT,IGRBRT,CODOTRSIS,"
                             "NUMCTACTE,FECALTA,USUARIO,TIPOFACTURACION,MONEDAEXPORTACION,DESCUENTO,IMPCREDITO) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    d.prepare(QStringLiteral("INSERT INTO CLTESENTREGA (CLIENTE,RENGLON,TIPO,DIRECCION,LOCALIDAD,TRANSPORTE,"
                             "HABILITADO,PREDETERMINADO) VALUES (?,'001','Deposito',?,'Ciudad','T1','S','S')"));
    for (int i = 0; i < cantidad; ++i) {
        const QString n = Numero(i);
        c.addBindValue(n);
        c.addBindValue(QStringLiteral("Cliente número %1 S.A.").arg(i));
        c.addBindValue(QStringLiteral("Calle %1").arg(i));
        c.addBindValue(QStringLiteral("Ciudad"));
        c.addBindValue(Cuit(i));
        c.addBindValue(QStringLiteral("IB%1").arg(i));
        c.addBindValue(QStringLiteral("X%1").arg(i));
        c.addBindValue(n);
        c.addBindValue(QStringLiteral("2024-01-01 10:00:00"));
        c.addBindValue(QStringLiteral("BENCH"));
        c.addBindValue(QStringLiteral("1"));
        c.addBindValue(QStringLiteral("DOL"));
        c.addBindValue(1.5);
        c.addBindValue(1000.0 + i);
        if (!c.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(c.lastError().text()));
            return false;
        }
        d.addBindValue(n);
        d.addBindValue(QStringLiteral("Entrega %1").arg(i));
        if (!d.exec()) return false;
    }
    db.commit();
    if (con.Provider() == QLatin1String("PostgreSQL")) QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    return true;
}

void Medir(const QString& motor, int cantidad)
{
    QTemporaryDir dir;
    auto con = Abrir(motor, dir);
    if (!con || !Llenar(*con, cantidad)) {
        std::printf("%-10s %7d  skipped (no database)\n", qPrintable(motor), cantidad);
        return;
    }
    std::mt19937 azar(7);
    std::uniform_int_distribution<int> cual(0, cantidad - 1);
    const int consultas = 3000;
    std::vector<int> elegidos(consultas);
    for (int& e : elegidos) e = cual(azar);

    ClsClientes c;
    c.ConexionActiva(con);
    // (a) look-ups
    auto t = Reloj::now();
    for (int e : elegidos) c.Leer(Numero(e));
    const double leer = Segundos(t) / consultas * 1e6;
    t = Reloj::now();
    for (int e : elegidos) c.Buscar(Cuit(e));
    const double buscar = Segundos(t) / consultas * 1e6;
    t = Reloj::now();
    for (int e : elegidos) c.ExisteMismaCUIT(Numero(e), Cuit(e), QStringLiteral("20%1").arg(e));
    const double misma = Segundos(t) / consultas * 1e6;

    // (b) every customer through the record
    t = Reloj::now();
    {
        Recordset rs;
        con->OpenRecordset(QStringLiteral("SELECT * FROM CLIENTES"), rs, con->TipoDeCursor(), con->UbicacionCursor(),
                           QString());
        while (!rs.Eof()) {
            c.LeerDeRecordset(rs);
            rs.MoveNext();
        }
        con->CloseRecordset(rs);
    }
    const double registro = Segundos(t) / cantidad * 1e6;
    // floor: the plain walk of the same rows, every field by index
    t = Reloj::now();
    size_t suma = 0;
    {
        Recordset rs;
        con->OpenRecordset(QStringLiteral("SELECT * FROM CLIENTES"), rs, con->TipoDeCursor(), con->UbicacionCursor(),
                           QString());
        const int campos = rs.FieldCount();
        while (!rs.Eof()) {
            for (int f = 0; f < campos; ++f) suma += size_t(rs.Field(f).toString().size());
            rs.MoveNext();
        }
        con->CloseRecordset(rs);
    }
    const double plano = Segundos(t) / cantidad * 1e6;
    // floor with the address: the same walk plus a plain keyed read of it
    t = Reloj::now();
    {
        // read whole first: one connection streams one result at a time
        QSqlQuery q(con->ConexionActiva());
        q.exec(QStringLiteral("SELECT * FROM CLIENTES"));
        QSqlQuery d(con->ConexionActiva());
        d.setForwardOnly(true);
        d.prepare(QStringLiteral("SELECT * FROM CLTESENTREGA WHERE CLIENTE = ? AND PREDETERMINADO = 'S' AND "
                                 "HABILITADO = 'S' ORDER BY RENGLON"));
        while (q.next()) {
            for (int f = 0; f < 97; ++f) suma += size_t(q.value(f).toString().size());
            d.addBindValue(q.value(0));
            d.exec();
            if (d.next())
                for (int f = 0; f < 16; ++f) suma += size_t(d.value(f).toString().size());
        }
    }
    const double planoDomicilio = Segundos(t) / cantidad * 1e6;

    std::printf("%-10s %7d  Leer %7.1f us  Buscar(CUIT) %7.1f us (%.2fx)  ExisteMismaCUIT %7.1f us (%.2fx)\n",
                qPrintable(motor), cantidad, leer, buscar, buscar / leer, misma, misma / leer);
    std::printf("%-10s %7d  LeerDeRecordset %7.1f us/customer  walk %6.1f us (%.1fx)  walk+address %6.1f us (%.2fx)"
                "  [%zu]\n",
                qPrintable(motor), cantidad, registro, plano, registro / plano, planoDomicilio,
                registro / planoDomicilio, suma % 10);
    std::fflush(stdout);
    ConstantesInicio::ConexionGestion.reset();
    con->CloseDB();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList motores{QStringLiteral("sqlite")};
    if (!Soporte::OpcionesPostgres().isEmpty()) motores << QStringLiteral("postgresql");
    QList<int> tamanos{10000, 100000};
    if (argc > 1) tamanos = {QString::fromLatin1(argv[1]).toInt()};
    for (const QString& m : motores)
        for (int n : tamanos) Medir(m, n);
    return 0;
}
