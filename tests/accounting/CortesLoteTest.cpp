// A batch import killed at any moment: a child process imports a lot on
// SQLite and is killed with SIGKILL while it runs, at several moments. Every
// committed voucher must be whole, nothing may remain of the one in progress,
// the numbering counter must match the last saved number, and running the lot
// again saves the rest with no voucher twice.
#include "support/BaseLote.h"

#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "shell/ConstantesInicio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

#include <csignal>

using namespace PruebasLote;
using namespace ConstantesInicio;

namespace {

const char* const kVarCarpeta = "RIVI12_CORTE_CARPETA";
const char* const kVarLote = "RIVI12_CORTE_LOTE";
constexpr int kComprobantes = 3000;

// The child: opens the company the test built and runs the lot to its end.
int ImportaLote()
{
    Soporte::EntornoGuionado entorno;
    RestableceGlobales();
    Types::ParametrosEmpresa = {};
    CargaConstantes();
    CarpetaEmpresa = qEnvironmentVariable(kVarCarpeta);
    if (!AbrirConexiones()) return 2;
    ParametrosDeLote();
    {
        FRMAltaCtaPro form;
        form.TXTLote->setText(qEnvironmentVariable(kVarLote));
        entorno.ui().respuestas = {Interfaz::vbYes};
        form.CMDAceptar_Click();
    }
    for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
        if (c) c->CloseDB();
    RestableceGlobales();
    return 0;
}

const Soporte::Trabajador importador(QStringLiteral("importa-lote"), ImportaLote);

class CortesLote : public LoteParam {
protected:
    void SetUp() override
    {
        LoteParam::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CargarDatos();
    }

    std::unique_ptr<QProcess> Arranca()
    {
        auto p = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kVarCarpeta), CarpetaEmpresa);
        env.insert(QLatin1String(kVarLote), QStringLiteral("20"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trabajador=importa-lote")});
        return p;
    }

    int Guardados() { return Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP WHERE REFERENCIA='20'")).toInt(); }

    // The state a killed run may leave: only whole vouchers, counters that match them.
    void ControlaIntegridad(const std::string& momento)
    {
        SCOPED_TRACE(momento);
        EXPECT_EQ(Valor(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const QString clave = QStringLiteral(" X.PROVEEDOR=C.PROVEEDOR AND X.NROINTERNO=C.NROINTERNO AND X.CODIGO=C.CODIGO");
        // every saved voucher is whole
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP C WHERE NOT EXISTS (SELECT 1 FROM CTAPRO X WHERE "
                                       "X.PROVEEDOR=C.PROVEEDOR AND X.CABEZA=C.NROINTERNO AND X.CODCABEZA=C.CODIGO)")).toInt(), 0);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP C WHERE NOT EXISTS (SELECT 1 FROM CTAPROTASAS X WHERE")
                        + clave + QStringLiteral(")")).toInt(), 0);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP C WHERE (SELECT COUNT(*) FROM CTAPROASTO X WHERE")
                        + clave + QStringLiteral(") <> 2")).toInt(), 0);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP C WHERE CAI IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                                       "PROVCAIS X WHERE X.PROVEEDOR=C.PROVEEDOR AND X.CAI IS NOT NULL)")).toInt(), 0);
        // no row belongs to a voucher that was not saved
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPRO X WHERE NOT EXISTS (SELECT 1 FROM CTAPROCOMP C WHERE "
                                       "X.PROVEEDOR=C.PROVEEDOR AND X.CABEZA=C.NROINTERNO AND X.CODCABEZA=C.CODIGO)")).toInt(), 0);
        for (const char* t : {"CTAPROTASAS", "CTAPROASTO"})
            EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM %1 X WHERE NOT EXISTS (SELECT 1 FROM CTAPROCOMP C WHERE")
                                .arg(QLatin1String(t))
                            + clave + QStringLiteral(")")).toInt(), 0) << t;
        // the counters stand at the last saved numbers, with no gap
        struct Numerador { const char* clave; const char* codigo; int inicio; };
        for (const auto& n : {Numerador{"SI091FP00001A", "FCP", 100}, Numerador{"SI091CP00001A", "NCP", 200}}) {
            const int cuantos = Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP WHERE CODIGO='%1'").arg(QLatin1String(n.codigo))).toInt();
            const QString ultimo = Valor(QStringLiteral("SELECT MAX(NROINTERNO) FROM CTAPROCOMP WHERE CODIGO='%1'")
                                             .arg(QLatin1String(n.codigo))).toString();
            const QString contador = Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='%1'")
                                               .arg(QLatin1String(n.clave))).toString().left(8);
            EXPECT_EQ(contador.toInt(), n.inicio + cuantos) << n.clave;
            if (cuantos > 0) { EXPECT_EQ(ultimo.right(8), contador) << n.clave; }
        }
        // no voucher twice
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT PROVEEDOR || NROREAL) FROM CTAPROCOMP")).toInt(), 0);
    }
};

} // namespace

TEST_P(CortesLote, KilledRunLeavesWholeVouchersAndARerunSavesTheRest)
{
    {
        // the source rows: invoices and credit notes, half with an authorisation code
        QSqlDatabase fuente = QSqlDatabase::database(conexionFuente);
        fuente.transaction();
        QSqlQuery q(fuente);
        for (int i = 0; i < kComprobantes; ++i) {
            const QString d = QDate(2026, 1, 1).addDays(i % 300).toString(QStringLiteral("yyyy-MM-dd"));
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO SalidaTrvs_2 (NroLote,NroProveedor,FeContabilizacion,FeEmision,"
                                              "FeVencimiento,Clase,NroFactura,CAI_CAE,ImporteTotal) VALUES (20,'%1','%2','%2',"
                                              "'%2','A','0001-%3',%4,%5)")
                                   .arg(i % 2 ? QStringLiteral("P002") : QStringLiteral("P001"), d)
                                   .arg(i + 1, 8, 10, QLatin1Char('0'))
                                   .arg(i % 2 ? QStringLiteral("NULL") : QStringLiteral("'7%1'").arg(i + 1, 13, 10, QLatin1Char('0')))
                                   .arg(100 + i)));
        }
        fuente.commit();
    }
    // killed at several moments of the run, each time from where the last one stopped
    int antes = 0;
    for (int objetivo : {1, kComprobantes / 3, 2 * kComprobantes / 3}) {
        auto p = Arranca();
        ASSERT_TRUE(p->waitForStarted(10000));
        QElapsedTimer reloj;
        reloj.start();
        while (Guardados() < objetivo && p->state() == QProcess::Running && reloj.elapsed() < 120000)
            QThread::usleep(500);
        // a few more commits go by, so the kill falls inside a voucher's transaction
        QThread::usleep(1000 + 700 * objetivo % 3000);
        ASSERT_EQ(p->state(), QProcess::Running) << "the run ended before it could be killed: "
                                                 << p->readAll().toStdString();
        ::kill(pid_t(p->processId()), SIGKILL);
        ASSERT_TRUE(p->waitForFinished(10000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
        const int ahora = Guardados();
        EXPECT_GT(ahora, antes);
        EXPECT_LT(ahora, kComprobantes);
        antes = ahora;
        ControlaIntegridad("killed with " + std::to_string(ahora) + " saved");
        if (HasFailure()) return;
    }
    // run to the end: the rest is saved, nothing twice
    auto p = Arranca();
    ASSERT_TRUE(p->waitForFinished(180000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    EXPECT_EQ(Guardados(), kComprobantes);
    ControlaIntegridad("after the rerun");
    const QStringList informe = Informe(QStringLiteral("20"));
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes guardados: %1").arg(kComprobantes - antes)));
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes rechazados: %1").arg(antes)));
    EXPECT_EQ(informe.lastIndexOf(QStringLiteral("** Proceso Terminado **")), informe.size() - 2);
}

INSTANTIATE_TEST_SUITE_P(Motores, CortesLote, ::testing::Values(Motor::Sqlite), NombreMotor);
