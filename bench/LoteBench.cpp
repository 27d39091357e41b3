// The batch import of task "00" on a company of real size, on SQLite and
// (when RIVI12_TEST_PG / RIVI12_TEST_MYSQL are set) on PostgreSQL and MariaDB.
//
// The company is built once per engine and size: 200,000 other parameter
// rows (other entry models, other families), ten years of daily exchange
// rates, 200,000 emission-control rows, 500 suppliers and 100,000 earlier
// vouchers of theirs (with their rate, imputation and authorisation-code
// rows); "x2" doubles every preloaded table. Each repetition
// imports a new lot of 1,000 or 10,000 vouchers, every source row with an
// authorisation code. The floor, in the same run on the same connection,
// sends the statements the import sends (same texts; the rows it just wrote,
// other internal numbers) as a hand-written client would: once per lot the
// source rows and the parameter rows; per voucher, one text per round trip
// where a statement needs an earlier answer, every answer read:
//   1. BEGIN, the supplier row when the supplier changes, its lock (FOR
//      UPDATE), the duplicate check, the rate when the date is new, the
//      numbering row's check;
//   2. the numbering update and its read;
//   3. the new number's in-use reads (CTAPRO, CTAPROCOMP, CONTROL);
//   4. the voucher row and the authorisation-code read;
//   5. the authorisation-code update, the account row, its balance read;
//   6. the balance update (with the values read), the currency read;
//   7. the currency update (with the value read), the rate and entry rows
//      (each DELETE first), the numbering update, COMMIT.
// SQLite takes one statement a call.
//
// Counters (take the "_median" rows of the 3 runs, with carga_1min, the
// machine's load when each run started): wall time of the import per voucher and
// vouchers per second, CPU time of this process per voucher, the floor's
// vouchers per second and CPU time, veces_el_piso = import time / floor
// time, and the round trips per voucher of both.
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
#include <QSet>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <map>
#include <memory>
#include <vector>

using Motor = Soporte::EmpresaPrueba::Motor;
using namespace ConstantesInicio;
using PruebasLote::Funcion;

namespace {

constexpr int kProveedores = 500;

// The system's load average over the last minute; 0 when it cannot be read.
double CargaDelSistema()
{
    double carga[1] = {0};
    return getloadavg(carga, 1) == 1 ? carga[0] : 0;
}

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

    // One round trip of the floor: its statements, sent as one text.
    using Viaje = QStringList;

    // One voucher of the floor. The statements that hang on an answer
    // (the balance and the currency read back) are written when it comes.
    struct Comprobante {
        Viaje abre;            // supplier row, lock, duplicate check, rate, numbering row
        Viaje numera;          // numbering update and read
        Viaje enUso;           // the new number in use
        Viaje cabeza;          // voucher row, authorisation-code row
        Viaje cuenta;          // authorisation-code update, account row, its balance
        QString saldo;         // "UPDATE CTAPRO SET SALDOML = %1,SALDOME= %2,SALDOMT= %3 WHERE ..."
        QString moneda;        // its currency read
        QString cabMoneda;     // "UPDATE CTAPRO SET MONEDACAB = %1 WHERE ..."
        Viaje cierra;          // rates, entry, numbering, commit
    };

    struct Piso {
        Viaje lote;            // the lot's source rows and parameter rows
        std::vector<Comprobante> comprobantes;
    };

    // The import's statements for the lot, as a hand-written client sends
    // them: same texts, the rows it wrote with other internal numbers.
    Piso PisoDelLote(int lote)
    {
        QSqlDatabase db = ConexionGestion->ConexionActiva();
        const bool mysql = motor_ == Motor::Mysql, sqlite = motor_ == Motor::Sqlite;
        Piso piso;
        const QString fuente = motor_ != Motor::Sqlite
                                   ? PruebasLote::PrefijoTerceros(*empresa_, motor_) + QStringLiteral("SalidaTrvs_2")
                                   : QString();
        if (!fuente.isEmpty())
            piso.lote << QStringLiteral("SELECT * FROM %1 WHERE NroLote=%2 ORDER BY NroProveedor,FeContabilizacion,NroFactura")
                             .arg(fuente).arg(lote);
        const QString substr = mysql ? QStringLiteral("SUBSTRING") : QStringLiteral("SUBSTR");
        piso.lote << QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE >= 'SI021A' AND CLAVE < 'SI021B' AND CLAVE LIKE "
                                    "'SI021A%' ORDER BY  %1(FUNCION,61,1),CLAVE").arg(substr)
                  << QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI121FCA'")
                  << QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI081CC'");
        for (const char* m : {"SI5610100001", "SI5610100000"})
            piso.lote << QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE >= '%1' AND CLAVE < '%1!' AND CLAVE LIKE '%1 %' "
                                        "AND  %2(CLAVE,14,2)<>'00' ORDER BY CLAVE").arg(QLatin1String(m), substr);

        std::map<QString, Comprobante> porClave;   // internal number sorts as the import numbered
        auto otro = [](const QString& interno) { return QStringLiteral("9") + interno.mid(1); };
        auto inserta = [](const QString& tabla, const QSqlRecord& r, const std::function<QString(int)>& valor) {
            QStringList columnas, valores;
            for (int i = 0; i < r.count(); ++i) {
                columnas << r.fieldName(i);
                valores << valor(i);
            }
            return QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas.join(QLatin1Char(','))
                + QStringLiteral(") VALUES (") + valores.join(QLatin1Char(',')) + QLatin1Char(')');
        };
        auto lee = [&](const QString& tabla, const QString& sql) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(sql)) {
                std::fprintf(stderr, "piso: %s\n", qPrintable(q.lastError().text()));
                return;
            }
            const QSqlRecord r = q.record();
            const int iInterno = r.indexOf(QStringLiteral("NROINTERNO")), iCabeza = r.indexOf(QStringLiteral("CABEZA"));
            while (q.next()) {
                const QString interno = q.value(iInterno).toString();
                const QString nuevo = Texto(otro(interno));
                const QString prov = Literal(q.value(QStringLiteral("PROVEEDOR")));
                const QString fila = inserta(tabla, r, [&](int i) {
                    return (i == iInterno || i == iCabeza) ? Texto(otro(q.value(i).toString())) : Literal(q.value(i));
                });
                Comprobante& c = porClave[interno];
                if (tabla == QLatin1String("CTAPROCOMP")) {
                    const QString real = q.value(QStringLiteral("NROREAL")).toString();
                    const QString letra = Literal(q.value(QStringLiteral("LETRA")));
                    const QString cai = Literal(q.value(QStringLiteral("CAI")));
                    c.abre << QStringLiteral("SELECT NUMERO FROM PROVEEDO WHERE NUMERO=%1%2").arg(prov, sqlite ? QString() : QStringLiteral(" FOR UPDATE"))
                           << QStringLiteral("SELECT CTAPROCOMP.PROVEEDOR FROM CTAPROCOMP,TABLAS WHERE (CTAPROCOMP.NROREAL=%1 OR "
                                             "CTAPROCOMP.NROREAL=%2) AND CTAPROCOMP.PROVEEDOR=%3 AND CTAPROCOMP.LETRA=%4 AND "
                                             "CTAPROCOMP.CAI=%5 AND TABLAS.CLAVE=%6 AND (TABLAS.ALFA02='FP' OR TABLAS.ALFA02='FF')")
                                  .arg(Texto(real), Texto(real.mid(1)), prov, letra, cai,
                                       mysql ? QStringLiteral("CONCAT('SI121',CTAPROCOMP.CODIGO)")
                                             : QStringLiteral("'SI121' || CTAPROCOMP.CODIGO"));
                    // the rate is read once per new date
                    c.abre << QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE > 'SI371' AND CLAVE <= 'SI371%1' ORDER BY CLAVE DESC LIMIT 1")
                                  .arg(q.value(QStringLiteral("FECCONTAB")).toDate().toString(QStringLiteral("yyyyMMdd")))
                           << QStringLiteral("SELECT CLAVE FROM TABLASI09 WHERE CLAVE='SI091FP00001A'");
                    c.numera << QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI091FP00001A'")
                             << QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091FP00001A'");
                    c.enUso << QStringLiteral("SELECT PROVEEDOR FROM CTAPRO WHERE PROVEEDOR = %1 AND CABEZA = %2 AND CODCABEZA = 'FCA' "
                                              "AND APLICADO = '0000000000000' AND CODAPLICAD = 'FCA'").arg(prov, nuevo)
                            << QStringLiteral("SELECT PROVEEDOR FROM CTAPROCOMP WHERE PROVEEDOR = %1 AND NROINTERNO = %2 AND CODIGO = 'FCA'")
                                   .arg(prov, nuevo)
                            << QStringLiteral("SELECT COMPROBANTE FROM CONTROL WHERE TIPO='FP' AND LETRA=%1 AND COMPROBANTE=%2").arg(letra, nuevo);
                    const QString donde = QStringLiteral(" WHERE PROVEEDOR=%1 AND TIPOCOMP='FP' AND LETRA=%2 AND SUCURSAL=%3")
                                              .arg(prov, letra, Texto(real.left(5)));
                    const QString vto = Texto(q.value(QStringLiteral("VTOCAI")).toDate().toString(QStringLiteral("yyyy-MM-dd")));
                    c.cabeza << fila << QStringLiteral("SELECT PROVEEDOR FROM PROVCAIS") + donde;
                    c.cuenta.prepend(QStringLiteral("UPDATE PROVCAIS SET CAI=%1,VTOCAI=%2").arg(cai, vto) + donde
                                     + QStringLiteral(" AND VTOCAI<=") + vto);
                    const QString cuenta = QStringLiteral(" WHERE PROVEEDOR = %1 AND CABEZA = %2 AND CODCABEZA = 'FCA'").arg(prov, nuevo);
                    c.saldo = QStringLiteral("UPDATE CTAPRO SET SALDOML = %1,SALDOME= %2,SALDOMT= %3") + cuenta
                        + QStringLiteral(" AND APLICADO = '0000000000000' AND CODAPLICAD = 'FCA'");
                    c.moneda = QStringLiteral("SELECT MONEDAORIG FROM CTAPRO") + cuenta
                        + QStringLiteral(" AND CODAPLICAD = 'FCA' ORDER BY PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD");
                    c.cabMoneda = QStringLiteral("UPDATE CTAPRO SET MONEDACAB = %1") + cuenta
                        + QStringLiteral(" AND (MONEDACAB <> %1 OR MONEDACAB IS NULL)");
                    c.cierra.prepend(QStringLiteral("UPDATE TABLASI09 SET FUNCION=") + Texto(Funcion({{1, interno.right(8)}}).trimmed())
                                     + QStringLiteral(",NUME10=0 WHERE CLAVE='SI091FP00001A'"));
                } else if (tabla == QLatin1String("CTAPRO")) {
                    c.cuenta << fila
                             << QStringLiteral("SELECT SUM(TOTALML * SIGNO * SIGNOSALDO) AS SALML, SUM(TOTALME * SIGNO * SIGNOSALDO) AS "
                                               "SALME, SUM(TOTALMT * SIGNO * SIGNOSALDO) AS SALMT FROM CTAPRO WHERE PROVEEDOR = %1 "
                                               "AND CABEZA = %2 AND CODCABEZA = 'FCA'").arg(prov, nuevo);
                } else {
                    const QString borra = QStringLiteral("DELETE FROM %1 WHERE PROVEEDOR = %2 AND NROINTERNO = %3 AND CODIGO = %4")
                                              .arg(tabla, prov, nuevo, Literal(q.value(QStringLiteral("CODIGO"))));
                    // the numbering update stays last, before the commit
                    const QString numero = c.cierra.isEmpty() ? QString() : c.cierra.takeLast();
                    if (!c.cierra.contains(borra)) c.cierra << borra;
                    c.cierra << fila;
                    if (!numero.isEmpty()) c.cierra << numero;
                }
            }
        };
        const QString ref = QStringLiteral("'") + QString::number(lote) + QStringLiteral("'");
        lee(QStringLiteral("CTAPROCOMP"), QStringLiteral("SELECT * FROM CTAPROCOMP WHERE REFERENCIA=") + ref);
        lee(QStringLiteral("CTAPRO"), QStringLiteral("SELECT * FROM CTAPRO WHERE REFERENCIA=") + ref);
        for (const char* t : {"CTAPROTASAS", "CTAPROASTO"})
            lee(QString::fromLatin1(t), QStringLiteral("SELECT T.* FROM %1 T, CTAPROCOMP C WHERE C.REFERENCIA=%2 AND "
                                                       "T.PROVEEDOR=C.PROVEEDOR AND T.NROINTERNO=C.NROINTERNO AND "
                                                       "T.CODIGO=C.CODIGO ORDER BY T.PROVEEDOR,T.NROINTERNO,T.CODIGO%3")
                                            .arg(QString::fromLatin1(t), ref,
                                                 QLatin1String(t) == QLatin1String("CTAPROASTO") ? QStringLiteral(",T.RENGLON") : QString()));
        // the supplier row is read when the supplier changes, the rate when the date is new
        QString ultimo;
        QSet<QString> fechas;
        for (auto& [k, c] : porClave) {
            const QString prov = c.abre.value(0).section(QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0);
            const QString tasa = c.abre.value(2);
            if (fechas.contains(tasa)) c.abre.removeAt(2);
            fechas.insert(tasa);
            if (prov != ultimo) c.abre.prepend(QStringLiteral("SELECT * FROM PROVEEDO WHERE NUMERO = ") + prov);
            ultimo = prov;
            c.abre.prepend(mysql ? QStringLiteral("START TRANSACTION") : QStringLiteral("BEGIN"));
            c.cierra << QStringLiteral("COMMIT");
            piso.comprobantes.push_back(std::move(c));
        }
        return piso;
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
    double segundosLote = 0, segundosPiso = 0, cpuLote = 0, viajes = 0, viajesDelPiso = 0, cpuPiso = 0;
    // the machine's load when the run starts, beside its times (a shared machine slows both sides)
    state.counters["carga_1min"] = CargaDelSistema();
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
        const bool sqlite = motor == Motor::Sqlite;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        bool bien = true;
        qint64 viajesPiso = 0;
        // one text per round trip (SQLite takes one statement a call); every
        // answer is read; the rows of the last one are returned
        auto envia = [&](const QStringList& sentencias) {
            std::vector<QVariantList> filas;
            const QStringList textos = sqlite ? sentencias : QStringList{sentencias.join(QStringLiteral(";\n"))};
            for (const QString& texto : textos) {
                ++viajesPiso;
                if (!q.exec(texto)) {
                    bien = false;
                    std::fprintf(stderr, "piso: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(texto));
                    continue;
                }
                do {
                    filas.clear();
                    const int columnas = q.isSelect() ? q.record().count() : 0;
                    while (q.next()) {
                        QVariantList f;
                        for (int i = 0; i < columnas; ++i) f << q.value(i);
                        filas.push_back(std::move(f));
                    }
                } while (q.nextResult());
                if (q.lastError().isValid()) {
                    bien = false;
                    std::fprintf(stderr, "piso: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(texto));
                }
            }
            return filas;
        };
        const double cp0 = CpuSegundos();
        const auto p0 = std::chrono::steady_clock::now();
        envia(piso.lote);
        for (const auto& c : piso.comprobantes) {
            envia(c.abre);
            envia(c.numera);
            envia(c.enUso);
            envia(c.cabeza);
            const auto saldo = envia(c.cuenta);
            const QVariantList s = saldo.empty() ? QVariantList{0, 0, 0} : saldo.front();
            const auto moneda = envia({c.saldo.arg(Literal(s.value(0)), Literal(s.value(1)), Literal(s.value(2))), c.moneda});
            QStringList cierra = c.cierra;
            cierra.prepend(c.cabMoneda.arg(Literal(moneda.empty() ? QVariant() : moneda.front().value(0))));
            envia(cierra);
        }
        segundosPiso += std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
        cpuPiso += CpuSegundos() - cp0;
        viajesDelPiso += double(viajesPiso);
        if (!bien || int(piso.comprobantes.size()) != n) {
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
    state.counters["piso_cpu_us_por_comprobante"] = 1e6 * cpuPiso / (n * it);
    state.counters["piso_viajes_por_comprobante"] = viajesDelPiso / (n * it);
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
