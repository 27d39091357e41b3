// The batch import of task "00" on a company of real size, on SQLite and
// (when RIVI12_TEST_PG / RIVI12_TEST_MYSQL are set) on PostgreSQL and MariaDB.
//
// The company is built once per engine and size: 200,000 other parameter
// rows (other entry models, other families), ten years of daily exchange
// rates, 200,000 emission-control rows, 500 suppliers and 100,000 earlier
// vouchers of theirs (with their rate, imputation and authorisation-code
// rows); "x2" doubles every preloaded table. Each repetition
// imports a new lot of 1,000 or 10,000 vouchers, every source row with an
// authorisation code. The floor, in the same run on the same connection, is
// the same rows the import just wrote (all columns, same values, other
// internal numbers) sent as plain statements, one transaction per voucher,
// with the import's numbering update and authorisation-code read and update.
//
// Counters (take the "_min" rows): wall time of the import per voucher and
// vouchers per second, CPU time of this process per voucher, the floor's
// vouchers per second, and veces_el_piso = import time / floor time.
#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "shell/ConstantesInicio.h"
#include "support/BaseLote.h"
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <map>
#include <memory>
#include <vector>

using Motor = Soporte::EmpresaPrueba::Motor;
using namespace ConstantesInicio;
using PruebasLote::Funcion;

namespace {

constexpr int kProveedores = 500;

double CpuSegundos()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString Proveedor(int i) { return QStringLiteral("P%1").arg(1 + i % kProveedores, 4, 10, QLatin1Char('0')); }

QString Texto(const QString& s)
{
    QString t = s;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A value read back as a plain SQL literal.
QString Literal(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        return Texto(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QDate:
        return Texto(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    default:
        return Texto(v.toString());
    }
}

// Rows in multi-row INSERTs, in one transaction.
class Cargador {
public:
    Cargador(QSqlDatabase db, QString cabeza) : db_(std::move(db)), cabeza_(std::move(cabeza)) {}
    ~Cargador() { Vacia(); }
    void Fila(const QString& valores)
    {
        filas_ << QLatin1Char('(') + valores + QLatin1Char(')');
        if (filas_.size() >= 400) Vacia();
    }
    void Vacia()
    {
        if (filas_.isEmpty()) return;
        QSqlQuery q(db_);
        if (!q.exec(cabeza_ + QStringLiteral(" VALUES ") + filas_.join(QLatin1Char(','))))
            std::fprintf(stderr, "carga: %s\n", qPrintable(q.lastError().text()));
        filas_.clear();
    }

private:
    QSqlDatabase db_;
    QString cabeza_;
    QStringList filas_;
};

// A company of real size with its external table; `escala` multiplies the preloaded rows.
class Empresa {
public:
    Empresa(Motor motor, int escala) : motor_(motor), escala_(escala)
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
        Cargar();
        // the preloaded pages reach the disk now, not in the first timed checkpoint
        ::sync();
        valida_ = AbrirConexiones();
        auto& p = Types::ParametrosEmpresa;
        p.Pais = QStringLiteral(" ");
        p.LongitudSucursal = 5;
        p.Sucursal = QStringLiteral("00001");
        p.DecimalesImporte = 2;
        p.MascaraImporte = QStringLiteral("###########,##0.00");
        p.MascaraImporte2 = QStringLiteral("##########,##0.00");
        p.ControlaComprobanteDuplicado = QStringLiteral("S");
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
    Motor motor() const { return motor_; }
    int escala() const { return escala_; }

    // The source rows of a new lot; returns its number.
    int NuevoLote(int n)
    {
        const int lote = ++ultimoLote_;
        QSqlDatabase fuente = motor_ != Motor::Sqlite ? empresa_->Base() : QSqlDatabase::database(nombreFuente_);
        const QString tabla = motor_ != Motor::Sqlite
                                  ? PruebasLote::PrefijoTerceros(*empresa_, motor_) + QStringLiteral("SalidaTrvs_2")
                                  : QStringLiteral("SalidaTrvs_2");
        fuente.transaction();
        {
            Cargador c(fuente, QStringLiteral("INSERT INTO ") + tabla
                                   + QStringLiteral(" (NroLote,NroProveedor,FeContabilizacion,FeEmision,FeVencimiento,Clase,"
                                                    "NroFactura,CAI_CAE,ImporteTotal)"));
            for (int i = 0; i < n; ++i) {
                const QDate emision = QDate(2026, 1, 1).addDays(i % 360);
                const QString d = emision.toString(QStringLiteral("yyyy-MM-dd"));
                const auto factura = ++ultimaFactura_;
                c.Fila(QStringLiteral("%1,'%2','%3','%3','%4','A','0003-%5','%6',%7")
                           .arg(lote)
                           .arg(Proveedor(i), d, emision.addDays(30).toString(QStringLiteral("yyyy-MM-dd")))
                           .arg(factura, 8, 10, QLatin1Char('0'))
                           .arg(71000000000000LL + factura)
                           .arg(1000 + (i % 997) * 1.21, 0, 'f', 2));
            }
        }
        fuente.commit();
        return lote;
    }

    int Cuenta(const QString& sql)
    {
        QSqlQuery q(ConexionGestion->ConexionActiva());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    // One voucher of the floor: its statements in order.
    using Comprobante = QStringList;

    // The rows the import wrote for the lot, as plain statements with other internal numbers.
    std::vector<Comprobante> PisoDelLote(int lote)
    {
        QSqlDatabase db = ConexionGestion->ConexionActiva();
        std::map<QString, Comprobante> porClave;   // internal number sorts as the import numbered
        auto otro = [](const QString& interno) { return QStringLiteral("9") + interno.mid(1); };
        auto lee = [&](const QString& tabla, const QString& sql) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(sql)) {
                std::fprintf(stderr, "piso: %s\n", qPrintable(q.lastError().text()));
                return;
            }
            const QSqlRecord r = q.record();
            QStringList columnas;
            for (int i = 0; i < r.count(); ++i) columnas << r.fieldName(i);
            const int iInterno = r.indexOf(QStringLiteral("NROINTERNO")), iCabeza = r.indexOf(QStringLiteral("CABEZA"));
            while (q.next()) {
                const QString interno = q.value(iInterno).toString();
                QStringList valores;
                for (int i = 0; i < r.count(); ++i)
                    valores << ((i == iInterno || i == iCabeza) ? Texto(otro(q.value(i).toString())) : Literal(q.value(i)));
                Comprobante& c = porClave[interno];
                if (c.isEmpty()) {
                    // the numbering update and the authorisation-code row, as the import does them
                    c << QStringLiteral("UPDATE TABLASI09 SET FUNCION=") + Texto(Funcion({{1, interno.right(8)}}).trimmed())
                             + QStringLiteral(" WHERE CLAVE='SI091FP00001A'");
                }
                if (tabla == QLatin1String("CTAPROASTO") && !c.join(QString()).contains(QStringLiteral("DELETE FROM CTAPROASTO")))
                    c << QStringLiteral("DELETE FROM CTAPROASTO WHERE PROVEEDOR=") + Literal(q.value(QStringLiteral("PROVEEDOR")))
                             + QStringLiteral(" AND NROINTERNO=") + Texto(otro(interno)) + QStringLiteral(" AND CODIGO=")
                             + Literal(q.value(QStringLiteral("CODIGO")));
                c << QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas.join(QLatin1Char(','))
                         + QStringLiteral(") VALUES (") + valores.join(QLatin1Char(',')) + QLatin1Char(')');
                if (tabla == QLatin1String("CTAPROCOMP")) {
                    const QString donde = QStringLiteral(" WHERE PROVEEDOR=") + Literal(q.value(QStringLiteral("PROVEEDOR")))
                        + QStringLiteral(" AND TIPOCOMP='FP' AND LETRA='A' AND SUCURSAL=")
                        + Texto(q.value(QStringLiteral("NROREAL")).toString().left(5));
                    c << QStringLiteral("SELECT PROVEEDOR FROM PROVCAIS") + donde
                      << QStringLiteral("UPDATE PROVCAIS SET CAI=") + Literal(q.value(QStringLiteral("CAI")))
                             + QStringLiteral(",VTOCAI=") + Literal(q.value(QStringLiteral("VTOCAI"))) + donde;
                }
            }
        };
        const QString ref = QStringLiteral("'") + QString::number(lote) + QStringLiteral("'");
        lee(QStringLiteral("CTAPROCOMP"), QStringLiteral("SELECT * FROM CTAPROCOMP WHERE REFERENCIA=") + ref);
        lee(QStringLiteral("CTAPRO"), QStringLiteral("SELECT * FROM CTAPRO WHERE REFERENCIA=") + ref);
        for (const char* t : {"CTAPROTASAS", "CTAPROASTO"})
            lee(QString::fromLatin1(t), QStringLiteral("SELECT T.* FROM %1 T, CTAPROCOMP C WHERE C.REFERENCIA=%2 AND "
                                                       "T.PROVEEDOR=C.PROVEEDOR AND T.NROINTERNO=C.NROINTERNO AND "
                                                       "T.CODIGO=C.CODIGO")
                                            .arg(QString::fromLatin1(t), ref));
        std::vector<Comprobante> r;
        for (auto& [k, c] : porClave) r.push_back(std::move(c));
        return r;
    }

private:
    void Cargar()
    {
        QSqlDatabase db = empresa_->Base();
        const int e = escala_;
        db.transaction();
        {
            Cargador t(db, QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA02)"));
            auto fila = [&](const QString& clave, const QString& funcion, const QString& alfa02 = QString()) {
                t.Fila(Texto(clave) + QLatin1Char(',') + Texto(funcion) + QLatin1Char(',')
                       + (alfa02.isEmpty() ? QStringLiteral("NULL") : Texto(alfa02)));
            };
            fila(QStringLiteral("SI021A01"), Funcion({{26, QStringLiteral("21")}, {61, QStringLiteral("1")}}));
            fila(QStringLiteral("SI121FCA"), Funcion({{1, QStringLiteral("Factura A")}, {16, QStringLiteral("FP")}, {50, QStringLiteral("P01")}}),
                 QStringLiteral("FP"));
            fila(QStringLiteral("SI5610100000 01"), Funcion({{1, QStringLiteral("/")}, {16, QStringLiteral("HD")}}));
            fila(QStringLiteral("SI5610100000 02"), Funcion({{1, QStringLiteral("5.1.01.001")}, {16, QStringLiteral("DD")}}));
            fila(QStringLiteral("SI081CC"), Funcion({{1, QStringLiteral("Cuenta corriente")}, {31, QStringLiteral("N")}}));
            // ten years of daily rates up to the lot's dates
            for (QDate d(2017, 1, 1); d <= QDate(2026, 12, 31); d = d.addDays(1))
                fila(QStringLiteral("SI371") + d.toString(QStringLiteral("yyyyMMdd")),
                     QStringLiteral("%1").arg(900 + d.dayOfYear() / 4.0, 10, 'f', 2));
            // other rows: other entry models and branches beside ours, other families
            for (int i = 0; i < 200000 * e; ++i) {
                QString clave;
                switch (i % 4) {
                case 0: clave = QStringLiteral("SI561%1%2%3").arg(2 + (i / 4) % 98, 2, 10, QLatin1Char('0'))
                                    .arg((i / 400) % 1000, 6, 10, QLatin1Char('0')).arg(i % 100, 2, 10, QLatin1Char('0')); break;
                case 1: clave = QStringLiteral("SI841D%1").arg(i, 8, 10, QLatin1Char('0')); break;
                case 2: clave = QStringLiteral("SI0%1%2").arg(10 + i % 90).arg(i, 9, 10, QLatin1Char('0')); break;
                default: clave = QStringLiteral("SI9%1%2").arg(10 + i % 90).arg(i, 9, 10, QLatin1Char('0')); break;
                }
                fila(clave, Funcion({{1, QStringLiteral("Fila %1").arg(i)}}));
            }
        }
        empresa_->Ejecutar(QStringLiteral("INSERT INTO TABLASI09 (CLAVE,FUNCION) VALUES ('SI091FP00001A','%1')")
                               .arg(Funcion({{1, QStringLiteral("00000000")}})));
        {
            Cargador p(db, QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC,CUIT,CODFACT,CONDCPA,FISCAL,IMPUTACML,"
                                          "IMPUTACME,SERVICIOS,RETGAN,PROVINCIA)"));
            for (int i = 0; i < kProveedores; ++i)
                p.Fila(QStringLiteral("'%1','Proveedor %2','30-7%3-1','FCA','CC','I','2.1.01.001','2.1.01.002','B','01','01'")
                           .arg(Proveedor(i)).arg(i + 1).arg(i + 1, 7, 10, QLatin1Char('0')));
        }
        {
            Cargador c(db, QStringLiteral("INSERT INTO CONTROL (CONTROL,FECHA,USUARIO,CODIGO,TIPO,LETRA,COMPROBANTE,"
                                          "CLTEPROV,NUMERO,TOTALML)"));
            const char* tipos[] = {"FP", "FC", "RC", "OP"};
            const char* letras[] = {"A", "B", "C"};
            for (int i = 0; i < 200000 * e; ++i)
                c.Fila(QStringLiteral("%1,'2025-06-01','DEMO','FCA','%2','%3','%4','P','%5',100")
                           .arg(i + 1)
                           .arg(QLatin1String(tipos[i % 4]), QLatin1String(letras[i % 3]))
                           .arg(QStringLiteral("00004%1").arg(i, 8, 10, QLatin1Char('0')), Proveedor(i)));
        }
        {
            Cargador comp(db, QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO,NROREAL,LETRA,FECCONTAB,"
                                             "FECEMISION,FECVENC,TOTALML,TOTALME,NOGRAVT1ML,COTIZACION,CAI,VTOCAI,FISCAL,"
                                             "REFERENCIA)"));
            Cargador cta(db, QStringLiteral("INSERT INTO CTAPRO (PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,NROINTERNO,"
                                            "NROREAL,LETRA,FECCONTAB,FECEMISION,FECVENC,TOTALML,SALDOML,TOTALME,SALDOME,"
                                            "REFERENCIA)"));
            Cargador tasas(db, QStringLiteral("INSERT INTO CTAPROTASAS (PROVEEDOR,NROINTERNO,CODIGO,TASA,ALICUOTA,"
                                              "NOGRAVADOML,NOGRAVADOME)"));
            Cargador asto(db, QStringLiteral("INSERT INTO CTAPROASTO (PROVEEDOR,NROINTERNO,CODIGO,RENGLON,IMPUTACION,DH,"
                                             "IMPORTEML,IMPORTEME)"));
            for (int i = 0; i < 100000 * e; ++i) {
                const QString interno = QStringLiteral("00002%1").arg(i, 8, 10, QLatin1Char('0'));
                tasas.Fila(QStringLiteral("'%1','%2','FCA','1',21,100,0.1").arg(Proveedor(i), interno));
                asto.Fila(QStringLiteral("'%1','%2','FCA','001','5.1.01.001','D',100,0.1").arg(Proveedor(i), interno));
                asto.Fila(QStringLiteral("'%1','%2','FCA','002','2.1.01.001','H',100,0.1").arg(Proveedor(i), interno));
                const QString real = QStringLiteral("00002%1").arg(i, 8, 10, QLatin1Char('0'));
                const QString fecha = QStringLiteral("'%1'").arg(QDate(2020, 1, 1).addDays(i % 2000).toString(QStringLiteral("yyyy-MM-dd")));
                comp.Fila(QStringLiteral("'%1','%2','FCA','%3','A',%4,%4,%4,100,0.1,100,950,'%5',%4,'N','0'")
                              .arg(Proveedor(i), interno, real, fecha)
                              .arg(70000000000000LL + i));
                cta.Fila(QStringLiteral("'%1','%2','FCA','0000000000000','FCA','%2','%3','A',%4,%4,%4,100,100,0.1,0.1,'0'")
                             .arg(Proveedor(i), interno, real, fecha));
            }
        }
        {
            // the authorisation codes of earlier invoices, by branch of their printed numbers
            Cargador cais(db, QStringLiteral("INSERT INTO PROVCAIS (PROVEEDOR,TIPOCOMP,LETRA,SUCURSAL,CAI,VTOCAI)"));
            for (int i = 0; i < kProveedores; ++i)
                for (int s = 1; s <= 4 * e; ++s)
                    cais.Fila(QStringLiteral("'%1','FP','A','%2','7%3','2025-12-31'")
                                  .arg(Proveedor(i)).arg(s, 5, 10, QLatin1Char('0')).arg(i, 13, 10, QLatin1Char('0')));
        }
        db.commit();
        if (motor_ == Motor::Postgres) empresa_->Ejecutar(QStringLiteral("ANALYZE"));
        if (motor_ == Motor::Mysql)
            for (const char* t : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO", "TABLAS", "PROVCAIS"})
                empresa_->Ejecutar(QStringLiteral("ANALYZE TABLE ") + QLatin1String(t));
    }

    Motor motor_;
    int escala_;
    std::unique_ptr<Soporte::EmpresaPrueba> empresa_;
    QString nombreFuente_;
    bool valida_ = false;
    int ultimoLote_ = 0;
    int ultimaFactura_ = 0;
};

std::unique_ptr<Empresa> empresaActual;

Empresa* EmpresaDe(Motor motor, int escala)
{
    if (!empresaActual || empresaActual->motor() != motor || empresaActual->escala() != escala) {
        empresaActual.reset();
        const auto t0 = std::chrono::steady_clock::now();
        empresaActual = std::make_unique<Empresa>(motor, escala);
        std::fprintf(stderr, "empresa %s x%d preparada en %.1f s\n",
                     motor == Motor::Postgres ? "postgresql" : motor == Motor::Mysql ? "mariadb" : "sqlite",
                     escala, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return empresaActual->Valida() ? empresaActual.get() : nullptr;
}

void Lote(benchmark::State& state, Motor motor)
{
    if (motor == Motor::Postgres && Soporte::OpcionesPostgres().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_PG not set");
        return;
    }
    if (motor == Motor::Mysql && Soporte::OpcionesMysql().isEmpty()) {
        state.SkipWithError("RIVI12_TEST_MYSQL not set");
        return;
    }
    const int n = int(state.range(0));
    const int escala = int(state.range(1));
    Soporte::EntornoGuionado ui;
    Empresa* e = EmpresaDe(motor, escala);
    if (!e) {
        state.SkipWithError("no se pudo preparar la empresa");
        return;
    }
    double segundosLote = 0, segundosPiso = 0, cpuLote = 0, viajes = 0;
    for (auto _ : state) {
        const int lote = e->NuevoLote(n);
        FRMAltaCtaPro form;
        form.TXTLote->setText(QString::number(lote));
        ui.ui().respuestas = {Interfaz::vbYes};
        const double c0 = CpuSegundos();
        const auto t0 = std::chrono::steady_clock::now();
        // LOTE_PERF_CTL=<fifo>: profile the import alone, with
        // perf record -D -1 --control=fifo:<fifo> (the company, the source rows and the floor left out)
        static FILE* perf = qEnvironmentVariableIsSet("LOTE_PERF_CTL")
                                ? std::fopen(qgetenv("LOTE_PERF_CTL").constData(), "w") : nullptr;
        auto avisa = [](const char* orden) {
            if (!perf) return;
            std::fputs(orden, perf);
            std::fflush(perf);
        };
        avisa("enable\n");
        const qint64 v0 = ConexionGestion->ViajesAlServidor();
        form.CMDAceptar_Click();
        viajes += double(ConexionGestion->ViajesAlServidor() - v0);
        avisa("disable\n");
        const double lapso = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpuLote += CpuSegundos() - c0;
        segundosLote += lapso;
        state.SetIterationTime(lapso);
        if (e->Cuenta(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP WHERE REFERENCIA='%1'").arg(lote)) != n) {
            state.SkipWithError("la importación no guardó todos los comprobantes");
            return;
        }
        const auto piso = e->PisoDelLote(lote);
        QSqlDatabase db = ConexionGestion->ConexionActiva();
        QSqlQuery q(db);
        bool bien = true;
        const auto p0 = std::chrono::steady_clock::now();
        for (const auto& comprobante : piso) {
            bien = db.transaction() && bien;
            for (const QString& s : comprobante) {
                if (!q.exec(s)) {
                    bien = false;
                    std::fprintf(stderr, "piso: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(s));
                }
                while (q.next()) {}
            }
            bien = db.commit() && bien;
        }
        segundosPiso += std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
        if (!bien || int(piso.size()) != n) {
            state.SkipWithError("el piso no guardó todas las filas");
            return;
        }
    }
    const double it = double(state.iterations());
    state.counters["comprobantes_s"] = n * it / segundosLote;
    state.counters["piso_comprobantes_s"] = n * it / segundosPiso;
    state.counters["veces_el_piso"] = segundosLote / segundosPiso;
    state.counters["us_por_comprobante"] = 1e6 * segundosLote / (n * it);
    state.counters["cpu_us_por_comprobante"] = 1e6 * cpuLote / (n * it);
    // statements sent by the management connection, counted as the engine
    // receives them (on a server, one round trip each)
    state.counters["viajes_por_comprobante"] = viajes / (n * it);
}

double Minimo(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void Registra(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"lote", "escala"})
        ->Args({1000, 1})
        ->Args({10000, 1})
        ->Args({1000, 2})
        ->Args({10000, 2})
        ->Iterations(1)
        ->Repetitions(3)
        ->ComputeStatistics("min", Minimo)
        ->DisplayAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(Lote, sqlite, Motor::Sqlite)->Apply(Registra);
BENCHMARK_CAPTURE(Lote, postgresql, Motor::Postgres)->Apply(Registra);
BENCHMARK_CAPTURE(Lote, mariadb, Motor::Mysql)->Apply(Registra);

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // LOTE_SIN_REUSO=1: every statement compiled anew, to see what reusing them gains
    if (qEnvironmentVariableIntValue("LOTE_SIN_REUSO") == 1) clsConexion::ReusaSentencias = false;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    empresaActual.reset();
    // the companies built on the server go with the run
    Soporte::BorrarBasesCreadas();
    return 0;
}
