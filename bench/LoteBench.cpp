// The batch import of task "00" as the lot grows (1,000 and 10,000 vouchers),
// on SQLite and (when RIVI12_TEST_PG is set) on PostgreSQL, set against the
// floor: plain inserts of the same rows with one transaction per voucher, in
// the same run. Counters: vouchers per second of the import and of the
// floor, and their ratio (import time / floor time).
#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "shell/ConstantesInicio.h"
#include "support/BaseLote.h"
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using Motor = Soporte::EmpresaPrueba::Motor;
using namespace ConstantesInicio;

namespace {

using PruebasLote::Funcion;

constexpr int kProveedores = 20;

// A company with its parameter rows and n source rows of lot 1.
class Empresa {
public:
    Empresa(Motor motor, int n) : motor_(motor)
    {
        RestableceGlobales();
        Types::ParametrosEmpresa = {};
        empresa_ = std::make_unique<Soporte::EmpresaPrueba>(motor);
        if (!empresa_->Valida()) return;
        CargaConstantes();
        CarpetaEmpresa = empresa_->CarpetaEmpresa();
        nombreFuente_ = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128);
        QString error;
        if (!PruebasLote::PreparaTerceros(*empresa_, motor, nombreFuente_, error)) return;
        QSqlDatabase fuente = motor == Motor::Postgres ? empresa_->Base() : QSqlDatabase::database(nombreFuente_);
        QStringList sql;
        sql << QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI021A01','%1')")
                   .arg(Funcion({{26, QStringLiteral("21")}, {61, QStringLiteral("1")}}))
            << QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA02) VALUES ('SI121FCA','%1','FP')")
                   .arg(Funcion({{16, QStringLiteral("FP")}, {50, QStringLiteral("P01")}}))
            << QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI5610100000 01','%1')")
                   .arg(Funcion({{1, QStringLiteral("/")}, {16, QStringLiteral("HD")}}))
            << QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI5610100000 02','%1')")
                   .arg(Funcion({{1, QStringLiteral("5.1.01.001")}, {16, QStringLiteral("DD")}}))
            << QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI081CC','%1')")
                   .arg(Funcion({{1, QStringLiteral("Cuenta corriente")}, {31, QStringLiteral("N")}}))
            << QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI37120261101','%1')")
                   .arg(Funcion({{1, QStringLiteral("    950.00")}}))
            << QStringLiteral("INSERT INTO TABLASI09 (CLAVE,FUNCION) VALUES ('SI091FP00001A','%1')")
                   .arg(Funcion({{1, QStringLiteral("00000000")}}));
        for (int p = 1; p <= kProveedores; ++p)
            sql << QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC,CUIT,CODFACT,CONDCPA,FISCAL,IMPUTACML) VALUES "
                                  "('P%1','Proveedor %1','30-7000%1-1','FCA','CC','I','2.1.01.001')")
                       .arg(p, 3, 10, QLatin1Char('0'));
        for (const QString& s : sql) empresa_->Ejecutar(s);
        const QString tabla = motor == Motor::Postgres ? QStringLiteral("terc.SalidaTrvs_2") : QStringLiteral("SalidaTrvs_2");
        fuente.transaction();
        QSqlQuery q(fuente);
        for (int i = 0; i < n; ++i) {
            const int dia = 1 + i % 28;
            q.exec(QStringLiteral("INSERT INTO %1 (NroLote,NroProveedor,FeContabilizacion,FeEmision,FeVencimiento,Clase,"
                                  "NroFactura,CAI_CAE,ImporteTotal) VALUES (1,'P%2','2026-12-%3','2026-12-%3','2027-01-%3',"
                                  "'A','0001-%4','',%5)")
                       .arg(tabla)
                       .arg(1 + i % kProveedores, 3, 10, QLatin1Char('0'))
                       .arg(dia, 2, 10, QLatin1Char('0'))
                       .arg(i + 1, 8, 10, QLatin1Char('0'))
                       .arg(1000 + i * 1.21, 0, 'f', 2));
        }
        fuente.commit();
        valida_ = AbrirConexiones();
        auto& p = Types::ParametrosEmpresa;
        p.Pais = QStringLiteral(" ");
        p.LongitudSucursal = 5;
        p.Sucursal = QStringLiteral("00001");
        p.DecimalesImporte = 2;
        p.MascaraImporte = QStringLiteral("###########,##0.00");
        p.MascaraImporte2 = QStringLiteral("##########,##0.00");
    }
    ~Empresa()
    {
        for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
            if (c) c->CloseDB();
        RestableceGlobales();
        if (!nombreFuente_.isEmpty() && QSqlDatabase::contains(nombreFuente_)) {
            QSqlDatabase::database(nombreFuente_).close();
            QSqlDatabase::removeDatabase(nombreFuente_);
        }
    }
    bool Valida() const { return valida_; }
    int Cuenta(const QString& tabla)
    {
        QSqlQuery q(empresa_->Base());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + tabla);
        return q.next() ? q.value(0).toInt() : -1;
    }

private:
    Motor motor_;
    std::unique_ptr<Soporte::EmpresaPrueba> empresa_;
    QString nombreFuente_;
    bool valida_ = false;
};

// The same rows as the import writes, as plain statements.
void Piso(int n)
{
    clsConexion& c = *ConexionGestion;
    for (int i = 0; i < n; ++i) {
        const QString prov = QStringLiteral("P%1").arg(1 + i % kProveedores, 3, 10, QLatin1Char('0'));
        const QString interno = QStringLiteral("00001%1").arg(i + 1, 8, 10, QLatin1Char('0'));
        const QString real = QStringLiteral("00001%1").arg(i + 1, 8, 10, QLatin1Char('0'));
        const QString total = QString::number(1000 + i * 1.21, 'f', 2);
        const QString fecha = QStringLiteral("'2026-12-%1'").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        c.Transaction(0);
        c.Execute(QStringLiteral("UPDATE TABLASI09 SET FUNCION='%1' WHERE CLAVE='SI091FP00001A'")
                      .arg(Funcion({{1, interno.right(8)}})));
        c.Execute(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO,NROREAL,LETRA,FECCONTAB,FECEMISION,"
                                 "FECVENC,TOTALML,TOTALME,NOGRAVT1ML,COTIZACION,REFERENCIA) VALUES ('%1','%2','FCA','%3','A',"
                                 "%4,%4,%4,%5,1.05,%5,950,'1')")
                      .arg(prov, interno, real, fecha, total));
        c.Execute(QStringLiteral("INSERT INTO CTAPRO (PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,NROINTERNO,NROREAL,LETRA,"
                                 "FECCONTAB,FECEMISION,FECVENC,TOTALML,SALDOML,TOTALME,SALDOME,REFERENCIA) VALUES "
                                 "('%1','%2','FCA','0000000000000','FCA','%2','%3','A',%4,%4,%4,%5,%5,1.05,1.05,'1')")
                      .arg(prov, interno, real, fecha, total));
        c.Execute(QStringLiteral("INSERT INTO CTAPROTASAS (PROVEEDOR,NROINTERNO,CODIGO,TASA,ALICUOTA,NOGRAVADOML,NOGRAVADOME) "
                                 "VALUES ('%1','%2','FCA','1',21,%3,1.05)")
                      .arg(prov, interno, total));
        for (int r = 1; r <= 2; ++r)
            c.Execute(QStringLiteral("INSERT INTO CTAPROASTO (PROVEEDOR,NROINTERNO,CODIGO,RENGLON,IMPUTACION,DH,IMPORTEML,"
                                     "IMPORTEME) VALUES ('%1','%2','FCA','00%3','%4','%5',%6,1.05)")
                          .arg(prov, interno, QString::number(r), r == 1 ? QStringLiteral("5.1.01.001") : QStringLiteral("2.1.01.001"),
                               r == 1 ? QStringLiteral("D") : QStringLiteral("H"), total));
        c.Transaction(1);
    }
}

void Lote(benchmark::State& state, Motor motor)
{
    if (motor == Motor::Postgres && Soporte::OpcionesPostgres().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_PG not set");
        return;
    }
    const int n = int(state.range(0));
    Soporte::EntornoGuionado ui;
    double segundosLote = 0, segundosPiso = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Empresa e(motor, n);
            if (!e.Valida()) {
                state.SkipWithError("no se pudo preparar la empresa");
                return;
            }
            FRMAltaCtaPro form;
            form.TXTLote->setText(QStringLiteral("1"));
            ui.ui().respuestas = {Interfaz::vbYes};
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            form.CMDAceptar_Click();
            segundosLote += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.PauseTiming();
            if (e.Cuenta(QStringLiteral("CTAPROCOMP")) != n) {
                state.SkipWithError("la importación no guardó todos los comprobantes");
                return;
            }
        }
        {
            Empresa e(motor, 0);
            const auto t0 = std::chrono::steady_clock::now();
            Piso(n);
            segundosPiso += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (e.Cuenta(QStringLiteral("CTAPROCOMP")) != n) {
                state.SkipWithError("el piso no guardó todas las filas");
                return;
            }
        }
        state.ResumeTiming();
    }
    const double it = double(state.iterations());
    state.counters["comprobantes_s"] = n * it / segundosLote;
    state.counters["piso_comprobantes_s"] = n * it / segundosPiso;
    state.counters["veces_el_piso"] = segundosLote / segundosPiso;
    state.counters["us_por_comprobante"] = 1e6 * segundosLote / (n * it);
}

} // namespace

BENCHMARK_CAPTURE(Lote, sqlite, Motor::Sqlite)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Lote, postgresql, Motor::Postgres)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
