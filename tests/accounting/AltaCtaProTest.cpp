// The supplier-voucher batch import end to end: source rows of a lot through
// the form into CTAPROCOMP, CTAPRO, CTAPROTASAS, CTAPROASTO and the
// numbering rows, with the report file of the run.
#include "support/BaseLote.h"

#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Proceso.h"
#include "shell/ConstantesInicio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace PruebasLote;
using ConstantesInicio::CarpetaEmpresa;
using ConstantesInicio::ConexionGestion;

namespace {

const QString kRaya(80, QLatin1Char('-'));

const char* const kVarCarpeta = "RIVI12_FIN_CARPETA";
const char* const kVarModo = "RIVI12_FIN_MODO";

// A run of lot 30 in a process of its own (the company the test built) that
// ends under the run once supplier P003's voucher is decided, as the next
// one starts: "fatal" takes the supplier table away, so the next supplier
// read takes the program's own fatal path; "muerte" kills the process.
int ImportaHastaElFin()
{
    Soporte::EntornoGuionado entorno;
    Proceso::RestablecerManejador();   // the fatal end is the real one: its hooks, then the exit
    // as the program's start-up does: the connections go while their drivers still exist
    Proceso::AlTerminar([] {
        for (auto* c : {&ConexionGestion, &ConstantesInicio::ConexionGestionDatos, &ConstantesInicio::ConexionContable,
                        &ConstantesInicio::ConexionContableDatos})
            c->reset();
    });
    ConstantesInicio::RestableceGlobales();
    Types::ParametrosEmpresa = {};
    ConstantesInicio::CargaConstantes();
    CarpetaEmpresa = qEnvironmentVariable(kVarCarpeta);
    if (!ConstantesInicio::AbrirConexiones()) return 2;
    ParametrosDeLote();
    FRMAltaCtaPro form;
    const bool muerte = qEnvironmentVariable(kVarModo) == QLatin1String("muerte");
    bool hecho = false;
    entorno.ui().alProcesarEventos = [&] {
        if (hecho || form.Label1[0]->text() != QLatin1String("P003")) return;
        hecho = true;
        if (muerte) ::raise(SIGKILL);
        ConexionGestion->Execute(QStringLiteral("DROP TABLE PROVEEDO"));
    };
    form.TXTLote->setText(QStringLiteral("30"));
    entorno.ui().respuestas = {Interfaz::vbYes};
    form.CMDAceptar_Click();
    return 0;   // the run was to end under itself
}

const Soporte::Trabajador importaHastaElFin(QStringLiteral("importa-hasta-el-fin"), ImportaHastaElFin);

QStringList Cabecera(const QString& lote)
{
    return {kRaya, QStringLiteral("Fecha de proceso: *"), QStringLiteral("Lote: ") + lote, QString()};
}

QStringList Cierre(int leidos, int guardados, int rechazados, const QString& resultado)
{
    return {QString(), QStringLiteral("Cantidad de comprobantes leidos: %1").arg(leidos),
            QStringLiteral("Cantidad de comprobantes guardados: %1").arg(guardados),
            QStringLiteral("Cantidad de comprobantes rechazados: %1").arg(rechazados),
            QStringLiteral("** ") + resultado + QStringLiteral(" **")};
}

class AltaCtaPro : public LoteParam {
protected:
    void SetUp() override
    {
        LoteParam::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CargarDatos();
    }
    // The demo-like lot 7.
    void LoteSiete()
    {
        ASSERT_TRUE(Fuente(7, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00001234", "71234567890123", "1210.5"));
        ASSERT_TRUE(Fuente(7, "P001", "2026-12-02", "2026-12-01", "2026-12-31", "A", "0001-00001235", "", "500"));
        ASSERT_TRUE(Fuente(7, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "00001-00000077", "", "121"));
        ASSERT_TRUE(Fuente(7, "P003", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0002-00000001", "", "100"));
        ASSERT_TRUE(Fuente(7, "P004", "2026-11-01", "2026-11-01", "2026-11-30", "B", "0003-00000010", "", "0"));
        ASSERT_TRUE(Fuente(7, "P999", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0004-00000002", "", "80"));
        ASSERT_TRUE(Fuente(7, "P001", "2026-12-03", "2026-12-03", "2026-12-31", "A", "0001-00001234", "71234567890123", "1210.5"));
        ASSERT_TRUE(Fuente(7, "P001", "2026-12-04", "2026-12-04", "2026-12-31", "A", "0001-00009999", "", ""));
        // another lot is not read
        ASSERT_TRUE(Fuente(8, "P001", "2026-12-04", "2026-12-04", "2026-12-31", "A", "0001-00005555", "", "10"));
    }
    QString Mostrado(const char* n) { return RutinasZebrio::FormatoNroComprobante(QString::fromLatin1(n)); }
    // The run stopped at its first voucher (P001, class A): that voucher's line
    // with the engine's reason, the counters and the cancelled end; nothing of
    // it saved, its number neither taken nor left marked.
    void FalloElPrimero(const QString& lote, const char* numero, const QRegularExpression& motivo)
    {
        QStringList informe = Informe(lote);
        const QString fallido = QStringLiteral("Comprobante, Proveedor: P001 Clase: A Numero: ") + Mostrado(numero)
            + QStringLiteral(" Error al grabar: ");
        ASSERT_GT(informe.size(), 4);
        EXPECT_TRUE(informe[4].startsWith(fallido) && informe[4].contains(motivo)) << informe[4].toStdString();
        informe.removeAt(4);
        QStringList esperado = Cabecera(lote);
        esperado << Cierre(1, 0, 0, QStringLiteral("Proceso Cancelado")) << QString();
        EXPECT_EQ(informe, esperado);
        for (const char* t : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO", "PROVCAIS"})
            EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)).toInt(), 0) << t;
        EXPECT_EQ(Filas(QStringLiteral("SELECT FUNCION,COALESCE(NUME10,0) FROM TABLASI09 WHERE CLAVE='SI091FP00001A'")),
                  QStringList{QStringLiteral("00000100|0")});
        EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Cancelado.")));
    }
    // Rows with every date cut to YYYY-MM-DD, whatever form the engine keeps it in.
    QStringList FilasConFechas(const QString& sql)
    {
        static const QRegularExpression fecha(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d)[T ]00:00:00(\\.000)?$"));
        QStringList filas = Filas(sql);
        for (QString& f : filas) {
            QStringList c = f.split(QLatin1Char('|'));
            for (QString& v : c) v.replace(fecha, QStringLiteral("\\1"));
            f = c.join(QLatin1Char('|'));
        }
        return filas;
    }
};

} // namespace

TEST_P(AltaCtaPro, ImportsTheLotAndWritesTheReport)
{
    LoteSiete();
    Correr(QStringLiteral("7"));
    QStringList esperado = Cabecera(QStringLiteral("7"));
    esperado << QStringLiteral("Comprobante, Proveedor: P001 Clase: A Numero: ") + Mostrado("0000100001234")
                    + QStringLiteral(" CAI/CAE: 71234567890123 Duplicado")
             << QStringLiteral("Comprobante, Proveedor: P001 Clase: A Numero: ") + Mostrado("0000100009999")
                    + QStringLiteral(" Datos incompletos")
             << QStringLiteral("Código de Comprobante: ZZZ Inexistente")
             << QStringLiteral("Proveedor: P999 Inexistente");
    esperado << Cierre(8, 4, 4, QStringLiteral("Proceso Terminado")) << QString();
    EXPECT_EQ(Informe(QStringLiteral("7")), esperado);
    // the file is Windows-1252 text with CR LF line ends
    const QByteArray bytes = Soporte::LeerBytes(CarpetaEmpresa + QStringLiteral("Lote7.txt"));
    EXPECT_TRUE(bytes.contains("C\xf3" "digo de Comprobante: ZZZ Inexistente\r\n"));

    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR,NROINTERNO,CODIGO,NROREAL,LETRA,SIGNO,SIGNOSALDO,TOTALML,TOTALME,"
                                   "NOGRAVT1ML,GRAVGANML,COTIZACION,CAI,FISCAL,REFERENCIA,OPERACION,CUIT,MONEDAIMP "
                                   "FROM CTAPROCOMP ORDER BY PROVEEDOR,NROINTERNO")),
              (QStringList{
                  "P001|0000100000101|FCP|0000100001234|A|1|1|1210.5|1.27|1210.5|1210.5|950|71234567890123|N|7|01|30-71234567-8|L",
                  "P001|0000100000102|FCP|0000100001235|A|1|1|500|0.53|500|500|950|NULL|N|7|01|30-71234567-8|L",
                  "P002|0000100000201|NCP|0000100000077|A|-1|0|121|0.13|121|121|950|NULL|N|7|01|30-70987654-3|L",
                  "P004|0000100000001|FSA|0000300000010|B|1|1|0|0|0|0|0|NULL|E|7|01|20-12345678-6|L"}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,NROINTERNO,MONEDAORIG,MONEDACAB,"
                                   "CONDCOMPRA,SIGNO,TOTALML,TOTALME,REFERENCIA,RAZSOCIAL FROM CTAPRO ORDER BY PROVEEDOR,CABEZA")),
              (QStringList{
                  "P001|0000100000101|FCP|0000000000000|FCP|0000100000101|L|L|CC|1|1210.5|1.27|7|Ferreteria Industrial SA",
                  "P001|0000100000102|FCP|0000000000000|FCP|0000100000102|L|L|CC|1|500|0.53|7|Ferreteria Industrial SA",
                  "P002|0000100000201|NCP|0000000000000|NCP|0000100000201|L|L|CO|-1|121|0.13|7|Transportes del Sur SRL",
                  "P004|0000100000001|FSA|0000000000000|FSA|0000100000001|L|L|CC|1|0|0|7|Servicios Generales"}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR,NROINTERNO,CODIGO,TASA,ALICUOTA,GRAVADOML,NOGRAVADOML,IVAML,IVANOIML,"
                                   "EXENTOML,GRAVADOME,NOGRAVADOME,IVAME,IVANOIME,EXENTOME FROM CTAPROTASAS "
                                   "ORDER BY PROVEEDOR,NROINTERNO")),
              (QStringList{"P001|0000100000101|FCP|1|21|0|1210.5|0|0|0|0|1.27|0|0|0",
                           "P001|0000100000102|FCP|1|21|0|500|0|0|0|0|0.53|0|0|0",
                           "P002|0000100000201|NCP|1|21|0|121|0|0|0|0|0.13|0|0|0"}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR,NROINTERNO,CODIGO,RENGLON,IMPUTACION,CCOSTOS,ANEGOCIO,DH,IMPORTEML,"
                                   "IMPORTEME,CONCEPTO FROM CTAPROASTO ORDER BY PROVEEDOR,NROINTERNO,RENGLON")),
              (QStringList{"P001|0000100000101|FCP|001|5.1.01.001|NULL|NULL|D|1210.5|1.27|NULL",
                           "P001|0000100000101|FCP|002|2.1.01.001|NULL|NULL|H|1210.5|1.27|NULL",
                           "P001|0000100000102|FCP|001|5.1.01.001|NULL|NULL|D|500|0.53|NULL",
                           "P001|0000100000102|FCP|002|2.1.01.001|NULL|NULL|H|500|0.53|NULL",
                           // the credit note's sign swaps debit and credit
                           "P002|0000100000201|NCP|001|2.1.01.001|NULL|NULL|D|121|0.13|NULL",
                           "P002|0000100000201|NCP|002|5.1.01.001|NULL|NULL|H|121|0.13|NULL"}));
    // the dates as read, the authorisation due date 30 days after issue (10 for an exempt supplier), one sheet
    EXPECT_EQ(FilasConFechas(QStringLiteral("SELECT PROVEEDOR,NROINTERNO,FECCONTAB,FECEMISION,FECVENC,VTOCAI,HOJAS "
                                            "FROM CTAPROCOMP ORDER BY PROVEEDOR,NROINTERNO")),
              (QStringList{"P001|0000100000101|2026-12-01|2026-12-01|2026-12-31|2026-12-31|1",
                           "P001|0000100000102|2026-12-02|2026-12-01|2026-12-31|2026-12-31|1",
                           "P002|0000100000201|2026-12-01|2026-12-01|2026-12-31|2026-12-31|1",
                           "P004|0000100000001|2026-11-01|2026-11-01|2026-11-30|2026-11-11|1"}));
    EXPECT_EQ(FilasConFechas(QStringLiteral("SELECT PROVEEDOR,FECCONTAB,FECEMISION,FECVENC FROM CTAPRO "
                                            "ORDER BY PROVEEDOR,CABEZA")),
              (QStringList{"P001|2026-12-01|2026-12-01|2026-12-31", "P001|2026-12-02|2026-12-01|2026-12-31",
                           "P002|2026-12-01|2026-12-01|2026-12-31", "P004|2026-11-01|2026-11-01|2026-11-30"}));
    // the authorisation code of the only voucher that has one, by branch of its printed number
    EXPECT_EQ(FilasConFechas(QStringLiteral("SELECT PROVEEDOR,TIPOCOMP,LETRA,SUCURSAL,CAI,VTOCAI FROM PROVCAIS")),
              QStringList{"P001|FP|A|00001|71234567890123|2026-12-31"});
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091FP00001A'")).toString().left(8),
              QStringLiteral("00000102"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091CP00001A'")).toString().left(8),
              QStringLiteral("00000201"));
    // the run's date line is today's
    const QStringList crudo = QString::fromLatin1(Soporte::LeerBytes(CarpetaEmpresa + QStringLiteral("Lote7.txt"))).split(QStringLiteral("\r\n"));
    ASSERT_GT(crudo.size(), 1);
    EXPECT_TRUE(crudo[1].startsWith(QStringLiteral("Fecha de proceso: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << crudo[1].toStdString();
    const auto caja = ui().Ultima();
    EXPECT_EQ(caja.titulo, QStringLiteral("Alta Automática de Cuenta Corriente Acreedora"));
    EXPECT_EQ(caja.texto, QStringLiteral("Proceso Terminado.\r\n\r\nSe guardó el archivo Lote7.txt\r\n\r\nEn ") + CarpetaEmpresa
                              + QStringLiteral("\r\n\r\nCon las novedades del proceso."));
    EXPECT_EQ(caja.estilo, Interfaz::vbExclamation);
    EXPECT_TRUE(form->CMDAceptar->isEnabled());
    EXPECT_FALSE(form->CancelarProceso);
}

TEST_P(AltaCtaPro, SecondRunOfTheSameLotFindsDuplicates)
{
    ASSERT_TRUE(Fuente(3, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000010", "", "100"));
    ASSERT_TRUE(Fuente(3, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000011", "", "50"));
    Correr(QStringLiteral("3"));
    Correr(QStringLiteral("3"));
    QStringList esperado = Cabecera(QStringLiteral("3"));
    esperado << Cierre(2, 2, 0, QStringLiteral("Proceso Terminado")) << Cabecera(QStringLiteral("3"));
    // a 4-digit branch typed now matches the 5-digit one stored
    esperado << QStringLiteral("Comprobante, Proveedor: P001 Clase: A Numero: ") + Mostrado("0000100000010")
                    + QStringLiteral(" CAI/CAE:  Duplicado")
             << QStringLiteral("Comprobante, Proveedor: P002 Clase: A Numero: ") + Mostrado("0000100000011")
                    + QStringLiteral(" CAI/CAE:  Duplicado");
    esperado << Cierre(2, 0, 2, QStringLiteral("Proceso Terminado")) << QString();
    EXPECT_EQ(Informe(QStringLiteral("3")), esperado);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), 2);
}

TEST_P(AltaCtaPro, EmptyLot)
{
    Correr(QStringLiteral("99"));
    QStringList esperado = Cabecera(QStringLiteral("99"));
    esperado << Cierre(0, 0, 0, QStringLiteral("Proceso Terminado")) << QString();
    EXPECT_EQ(Informe(QStringLiteral("99")), esperado);
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Terminado.")));
}

// Two terminals start the same lot at once: each invoice is saved once, and
// the terminal that comes second reports it as a duplicate.
TEST_P(AltaCtaPro, TheSameLotOnTwoTerminalsSavesEachInvoiceOnce)
{
    constexpr int kFacturas = 200;
    for (int i = 0; i < kFacturas; ++i)
        ASSERT_TRUE(Fuente(21, i % 2 ? "P002" : "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A",
                           QStringLiteral("0001-%1").arg(1000 + i, 8, 10, QLatin1Char('0')), "", "100"));
    int partida[2];
    ASSERT_EQ(pipe(partida), 0);
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        // The other terminal: connections of its own. The parent's are never
        // closed here (that would end the parent's sessions on the server).
        for (const auto& c : {ConstantesInicio::ConexionGestion, ConstantesInicio::ConexionGestionDatos,
                              ConstantesInicio::ConexionContable, ConstantesInicio::ConexionContableDatos})
            new std::shared_ptr<clsConexion>(c);
        int codigo = 2;
        if (ConstantesInicio::AbrirConexiones()) {
            ParametrosDeLote();
            char c = 0;
            if (read(partida[0], &c, 1) == 1) {
                Correr(QStringLiteral("21"));
                codigo = ui().Ultima().texto.startsWith(QStringLiteral("Proceso Terminado.")) ? 0 : 1;
            }
        }
        std::fflush(nullptr);
        _exit(codigo);
    }
    close(partida[0]);
    ASSERT_EQ(write(partida[1], "y", 1), 1);
    close(partida[1]);
    Correr(QStringLiteral("21"));
    const bool terminado = ui().Ultima().texto.startsWith(QStringLiteral("Proceso Terminado."));
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    EXPECT_TRUE(terminado) << ui().Ultima().texto.toStdString();
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP WHERE REFERENCIA='21'")).toInt(), kFacturas);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPRO WHERE REFERENCIA='21'")).toInt(), kFacturas);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT PROVEEDOR,NROREAL FROM CTAPROCOMP) T")).toInt(),
              kFacturas);
    // every invoice was read by both: saved by one, a duplicate for the other
    const QString informe = Informe(QStringLiteral("21")).join(QLatin1Char('\n'));
    EXPECT_EQ(informe.count(QStringLiteral(" Duplicado")), kFacturas);
}

INSTANTIATE_TEST_SUITE_P(Motores, AltaCtaPro, Motores(), NombreMotor);

namespace {

class AltaCtaProSqlite : public AltaCtaPro {};

} // namespace

TEST_P(AltaCtaPro, NumberInUseIsSkipped)
{
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO) VALUES ('P001','0000100000101','FCP')")));
    ASSERT_TRUE(Fuente(4, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000020", "", "100"));
    Correr(QStringLiteral("4"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROINTERNO,NROREAL FROM CTAPROCOMP WHERE NROREAL IS NOT NULL")),
              QStringList{"0000100000102|0000100000020"});
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091FP00001A'")).toString().left(8),
              QStringLiteral("00000102"));
}

TEST_P(AltaCtaPro, MissingNumeratorStopsTheRunKeepingEarlierVouchers)
{
    ASSERT_TRUE(Fuente(5, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000030", "", "100"));
    ASSERT_TRUE(Fuente(5, "P005", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000031", "", "100"));
    ASSERT_TRUE(Fuente(5, "P006", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000032", "", "100"));
    Correr(QStringLiteral("5"));
    QStringList esperado = Cabecera(QStringLiteral("5"));
    esperado << QStringLiteral("Numerador inexistente, agregar numerador en Opciones > Comprobantes > Numeradores");
    esperado << Cierre(2, 1, 1, QStringLiteral("Proceso Cancelado")) << QString();
    EXPECT_EQ(Informe(QStringLiteral("5")), esperado);
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR FROM CTAPROCOMP")), QStringList{"P001"});
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Cancelado.")));
}

TEST_P(AltaCtaPro, FailedSaveRollsBackThatVoucherOnly)
{
    // the rate rows of the second supplier cannot be written
    ASSERT_TRUE(Falla(QStringLiteral("CTAPROTASAS"), QStringLiteral("PROVEEDOR"), QStringLiteral("P002")));
    ASSERT_TRUE(Fuente(6, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000040", "", "100"));
    ASSERT_TRUE(Fuente(6, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000041", "", "100"));
    ASSERT_TRUE(Fuente(6, "P004", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000042", "", "100"));
    Correr(QStringLiteral("6"));
    QStringList informe = Informe(QStringLiteral("6"));
    // the failed voucher is named, with the engine's error
    const QString fallido = QStringLiteral("Comprobante, Proveedor: P002 Clase: A Numero: ") + Mostrado("0000100000041")
        + QStringLiteral(" Error al grabar: ");
    ASSERT_GT(informe.size(), 4);
    EXPECT_TRUE(informe[4].startsWith(fallido) && informe[4].contains(QStringLiteral("falla_inyectada"))) << informe[4].toStdString();
    informe.removeAt(4);
    QStringList esperado = Cabecera(QStringLiteral("6"));
    esperado << Cierre(2, 1, 0, QStringLiteral("Proceso Cancelado")) << QString();
    EXPECT_EQ(informe, esperado);
    for (const char* t : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO"})
        EXPECT_EQ(Filas(QStringLiteral("SELECT DISTINCT PROVEEDOR FROM ") + QString::fromLatin1(t)), QStringList{"P001"}) << t;
    // the numbers taken by the rolled-back voucher are given back with it
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091CP00001A'")).toString().left(8),
              QStringLiteral("00000200"));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("falla_inyectada")));
}

// Another terminal holds the supplier's row past the lock bound: that voucher
// fails with the engine's reason, nothing of it is saved, and the run ends as
// cancelled with its counters, the program still running.
TEST_P(AltaCtaPro, SupplierHeldByAnotherTerminalFailsThatVoucher)
{
    ASSERT_TRUE(Fuente(14, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000110", "", "100"));
    ASSERT_TRUE(Fuente(14, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000111", "", "100"));
    QSqlDatabase otra = empresa->Base();
    ASSERT_TRUE(otra.transaction());
    QSqlQuery q(otra);
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE PROVEEDO SET NUMERO=NUMERO WHERE NUMERO='P001'")));
    EXPECT_NO_THROW(Correr(QStringLiteral("14")));
    otra.rollback();
    const QString motivo = motor == Motor::Postgres ? QStringLiteral("lock timeout")
                           : motor == Motor::Mysql  ? QStringLiteral("Lock wait timeout exceeded")
                                                    : QStringLiteral("database is locked");
    FalloElPrimero(QStringLiteral("14"), "0000100000110", QRegularExpression(motivo));
}

// Another terminal holds the voucher's numbering row past a short command
// time-out: the counter read that travelled with the held-back mark failed,
// so no number is built from it; that voucher's line names the engine's
// reason, nothing of it is saved, and the run ends as cancelled.
TEST_P(AltaCtaPro, NumberingRowHeldByAnotherTerminalFailsThatVoucher)
{
    ASSERT_TRUE(Fuente(16, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000120", "", "100"));
    ASSERT_TRUE(Fuente(16, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000121", "", "100"));
    if (motor != Motor::Sqlite) {
        // the command time-out is the bound: one second
        clsConexion::LimiteBloqueoMs = 30000;
        const QString ini = empresa->RutaIni();
        QByteArray texto = Soporte::LeerBytes(ini);
        ASSERT_TRUE(texto.contains("TRANSACCIONES=S"));
        texto.replace("TRANSACCIONES=S", "COMANDOTIMEOUT=1\r\nTRANSACCIONES=S");
        Soporte::EscribirBytes(ini, texto);
        ConstantesInicio::CierraConexiones();
        ASSERT_TRUE(ConstantesInicio::AbrirConexiones());
        ParametrosDeLote();
    }
    QSqlDatabase otra = empresa->Base();
    ASSERT_TRUE(otra.transaction());
    QSqlQuery q(otra);
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10 WHERE CLAVE='SI091FP00001A'")));
    EXPECT_NO_THROW(Correr(QStringLiteral("16")));
    otra.rollback();
    const QRegularExpression motivo(motor == Motor::Postgres ? QStringLiteral("(lock|statement) timeout")
                                    : motor == Motor::Mysql  ? QStringLiteral("Lock wait timeout exceeded|max_statement_time")
                                                             : QStringLiteral("database is locked"));
    FalloElPrimero(QStringLiteral("16"), "0000100000120", motivo);
}

TEST_P(AltaCtaPro, FailedAuditRowRollsBackTheVoucher)
{
    Types::ParametrosEmpresa.AuditaOperaciones = true;
    RutinasGenerales::SeguridadActiva = true;
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
    // no audit row can be written: the voucher goes with it
    ASSERT_TRUE(Falla(QStringLiteral("AUDITA"), QStringLiteral("TABLA"), QStringLiteral("CTAPRO")));
    ASSERT_TRUE(Fuente(12, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000080", "71234567890123", "100"));
    ASSERT_TRUE(Fuente(12, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000081", "", "100"));
    Correr(QStringLiteral("12"));
    const QStringList informe = Informe(QStringLiteral("12"));
    EXPECT_EQ(informe.filter(QStringLiteral("Comprobante, Proveedor: P001 Clase: A Numero: ") + Mostrado("0000100000080")
                             + QStringLiteral(" Error al grabar: ")).size(), 1);
    EXPECT_TRUE(informe.contains(QStringLiteral("** Proceso Cancelado **")));
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes guardados: 0")));
    for (const char* t : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO", "PROVCAIS", "AUDITA"})
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)).toInt(), 0) << t;
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091FP00001A'")).toString().left(8),
              QStringLiteral("00000100"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Cancelado.")));
}

// Rows that cannot become a voucher as they stand are named and counted as
// rejected; the rows after them are still imported.
TEST_P(AltaCtaPro, BadSourceRowsAreRejectedAndTheRunGoesOn)
{
    struct Fila { const char* clase; const char* factura; const char* emision; const char* venc; const char* total; const char* motivo; };
    std::vector<Fila> filas = {
        {"", "0001-00000090", "2026-12-01", "2026-12-31", "100", "Datos incompletos"},
        {" ", "0001-00000091", "2026-12-01", "2026-12-31", "100", "Datos incompletos"},
        {"A", "", "2026-12-01", "2026-12-31", "100", "Datos incompletos"},
        {"A", "ABC-XYZ", "2026-12-01", "2026-12-31", "100", "Datos incompletos"},
        {"A", "0001-00000094", "2026-12-01", "2026-12-31", "1e300", "Importe inválido"},
        {"A", "0001-00000095", "2026-12-01", "2026-12-31", "-1e300", "Importe inválido"},
        {"A", "0001-00000096", "9999-12-31", "9999-12-31", "100", "Fecha fuera de rango"},
    };
    if (motor == Motor::Sqlite) {
        filas.push_back({"A", "0001-00000097", "2026-12-01", "2026-12-31", "9e999", "Importe inválido"});
        filas.push_back({"A", "0001-00000098", "2026-12-01", "2026-12-31", "'mucho'", "Importe inválido"});
    } else if (motor == Motor::Postgres) {
        filas.push_back({"A", "0001-00000097", "2026-12-01", "2026-12-31", "'Infinity'", "Importe inválido"});
    }
    for (const auto& f : filas)
        ASSERT_TRUE(Fuente(13, "P001", "2026-12-01", f.emision, f.venc, f.clase, f.factura, "", f.total));
    ASSERT_TRUE(Fuente(13, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000099", "", "100"));
    Correr(QStringLiteral("13"));
    const QStringList informe = Informe(QStringLiteral("13"));
    for (const auto& f : filas) {
        const QString numero = RutinasZebrio::FormatoNroComprobante(
            Vb::Right(QStringLiteral("00000000000000") + RutinasGenerales::SoloDigitosCuit(QString::fromLatin1(f.factura)), 13));
        const QString l = QStringLiteral("Comprobante, Proveedor: P001 Clase: ") + QString::fromLatin1(f.clase).trimmed()
            + QStringLiteral(" Numero: ") + numero + QLatin1Char(' ') + QString::fromUtf8(f.motivo);
        EXPECT_TRUE(informe.contains(l)) << l.toStdString();
    }
    const int n = int(filas.size());
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes leidos: %1").arg(n + 1)));
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes guardados: 1")));
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes rechazados: %1").arg(n)));
    EXPECT_TRUE(informe.contains(QStringLiteral("** Proceso Terminado **")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR,NROREAL,TOTALML FROM CTAPROCOMP")), QStringList{"P002|0000100000099|100"});
    // the rejected rows took no number
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091FP00001A'")).toString().left(8),
              QStringLiteral("00000100"));
}

// The process ends under the run: the report keeps the header and the whole
// line of every voucher decided before the end, in order. The program's own
// fatal end also writes the line of the voucher it cut and the end lines of a
// cancelled run; a kill can write nothing more.
TEST_P(AltaCtaPro, AnEndUnderTheRunLeavesTheLinesOfEveryDecidedVoucher)
{
    const QString lote = QStringLiteral("30");
    ASSERT_TRUE(Fuente(30, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000301", "", "100"));
    ASSERT_TRUE(Fuente(30, "P001", "2026-12-02", "2026-12-01", "2026-12-31", "A", "0001-00000302", "", ""));
    ASSERT_TRUE(Fuente(30, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000303", "", "121"));
    ASSERT_TRUE(Fuente(30, "P003", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0002-00000304", "", "100"));
    ASSERT_TRUE(Fuente(30, "P004", "2026-11-01", "2026-11-01", "2026-11-30", "B", "0003-00000305", "", "50"));
    ASSERT_TRUE(Fuente(30, "P999", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0004-00000306", "", "80"));
    const QString decididas[] = {
        QStringLiteral("Comprobante, Proveedor: P001 Clase: A Numero: ") + Mostrado("0000100000302")
            + QStringLiteral(" Datos incompletos"),
        QStringLiteral("Código de Comprobante: ZZZ Inexistente")};
    const QString cortado = QStringLiteral("Comprobante, Proveedor: P004 Clase: B Numero: ") + Mostrado("0000300000305")
        + QStringLiteral(" Error al grabar: ");
    // an earlier run's report stays as it was
    const QByteArray anterior = "Cantidad de comprobantes guardados: 9\r\n";
    struct Caso {
        const char* modo;
        bool fatal;
    } casos[] = {{"muerte", false}, {"fatal", true}};   // the fatal case takes the supplier table away
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.modo);
        const QString archivo = CarpetaEmpresa + QStringLiteral("Lote30.txt");
        Soporte::EscribirBytes(archivo, anterior);
        for (const char* t : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO", "PROVCAIS"})
            ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t)));
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kVarCarpeta), CarpetaEmpresa);
        env.insert(QLatin1String(kVarModo), QLatin1String(caso.modo));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trabajador=importa-hasta-el-fin")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const std::string salida = p.readAll().toStdString();
        if (caso.fatal) {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << salida;
            EXPECT_EQ(p.exitCode(), 1) << salida;
        } else {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << salida;
        }
        // the vouchers saved before the end stay saved
        EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR FROM CTAPROCOMP ORDER BY PROVEEDOR")),
                  (QStringList{"P001", "P002"}));
        const QByteArray bytes = Soporte::LeerBytes(archivo);
        ASSERT_TRUE(bytes.startsWith(anterior));
        QStringList informe = Informe(lote).mid(1);
        QStringList esperado = Cabecera(lote);
        for (const QString& l : decididas) esperado << l;
        if (caso.fatal) {
            ASSERT_GT(informe.size(), 6);
            EXPECT_TRUE(informe[6].startsWith(cortado) && informe[6].contains(QRegularExpression(QStringLiteral("(?i)proveedo"))))
                << informe[6].toStdString();
            informe.removeAt(6);
            esperado << Cierre(5, 2, 2, QStringLiteral("Proceso Cancelado"));
        }
        esperado << QString();
        EXPECT_EQ(informe, esperado);
        // Windows-1252 and CR LF, each line whole
        EXPECT_TRUE(bytes.contains("\r\nC\xf3" "digo de Comprobante: ZZZ Inexistente\r\n"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        if (HasFailure()) return;
    }
}

// A report that cannot be written is said in a box, once, and the run takes
// no more vouchers: without its header nothing is read; a voucher's line that
// fails ends the run after that voucher, as cancelled. The file is left with
// whole lines only.
TEST_P(AltaCtaPro, AReportWriteThatFailsIsBoxedAndStopsTheRun)
{
    ASSERT_TRUE(Fuente(31, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000311", "", "100"));
    ASSERT_TRUE(Fuente(31, "P001", "2026-12-02", "2026-12-01", "2026-12-31", "A", "0001-00000312", "", ""));
    ASSERT_TRUE(Fuente(31, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000313", "", "121"));
    const QString lote = QStringLiteral("31");
    const QString archivo = CarpetaEmpresa + QStringLiteral("Lote31.txt");
    // From now on every write to the open report fails as on a full disk.
    const auto llenaDisco = [&] {
        const QString propio = QFileInfo(archivo).canonicalFilePath();
        const int lleno = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(lleno, 0);
        bool hallado = false;
        for (int fd = 3; fd < 1024; ++fd) {
            char destino[4096];
            const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), destino, sizeof destino);
            if (n > 0 && QFile::decodeName(QByteArray(destino, int(n))) == propio) hallado = ::dup2(lleno, fd) >= 0;
        }
        ::close(lleno);
        ASSERT_TRUE(hallado);
    };
    const QString motivo = QStringLiteral("No se pudo escribir en el archivo ") + archivo + QLatin1Char('.');
    struct Caso {
        const char* nombre;
        bool cabecera;           // the header already fails; else the second voucher's line
        QStringList guardados;
    } casos[] = {{"header", true, {}}, {"voucher line", false, {"P001"}}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        for (const char* t : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO"})
            ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t)));
        QFile::remove(archivo);
        ui().cajas.clear();
        form = std::make_unique<FRMAltaCtaPro>();
        bool lleno = false;
        if (caso.cabecera) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), archivo));
        } else {
            // once the first voucher is saved, as the second one starts
            ui().alProcesarEventos = [&] {
                if (lleno || !form->Label1[1]->text().endsWith(Mostrado("0000100000311"))) return;
                lleno = true;
                llenaDisco();
            };
        }
        Correr(lote);
        ui().alProcesarEventos = nullptr;
        int cajas = 0;
        for (const auto& c : ui().cajas)
            if (c.texto.startsWith(motivo)) {
                ++cajas;
                EXPECT_EQ(c.estilo, Interfaz::vbCritical);
            }
        EXPECT_EQ(cajas, 1);
        EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR FROM CTAPROCOMP")), caso.guardados);
        if (caso.cabecera) {
            EXPECT_TRUE(ui().Ultima().texto.startsWith(motivo)) << ui().Ultima().texto.toStdString();
            ASSERT_TRUE(QFile::remove(archivo));
        } else {
            EXPECT_TRUE(lleno);
            EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Cancelado."))) << ui().Ultima().texto.toStdString();
            EXPECT_EQ(Informe(lote), Cabecera(lote) << QString());
        }
    }
}

TEST_P(AltaCtaProSqlite, NoEntryFlagOrZeroTotalSavesNoImputations)
{
    ASSERT_TRUE(Fuente(9, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000050", "", "0"));
    ASSERT_TRUE(Fuente(9, "P004", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000051", "", "100"));
    Correr(QStringLiteral("9"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROASTO")).toInt(), 0);
    // the rate row of the voucher with an amount is there, the zero one has none
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR,NOGRAVADOML FROM CTAPROTASAS")), QStringList{"P004|100"});
}

TEST_P(AltaCtaProSqlite, CancelAnsweredNoThenYes)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Fuente(10, "P001", QStringLiteral("2026-12-0%1").arg(i + 1), "2026-12-01", "2026-12-31", "A",
                           QStringLiteral("0001-0000006%1").arg(i), "", "100"));
    form = std::make_unique<FRMAltaCtaPro>();
    // Cancel is pressed as the run starts (answered No: the first row is
    // processed) and again once the second row is shown (answered Yes).
    bool primera = false, segunda = false;
    ui().alProcesarEventos = [&] {
        if (!form || form->CMDAceptar->isEnabled()) return;
        if (!primera) {
            primera = true;
            form->CMDCancelar->click();
        } else if (!segunda && form->Label1[1]->text().contains(QStringLiteral("00000061"))) {
            segunda = true;
            form->CMDCancelar->click();
        }
    };
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbNo, Interfaz::vbYes};
    form->TXTLote->setText(QStringLiteral("10"));
    form->CMDAceptar_Click();
    int preguntas = 0;
    for (const auto& c : ui().cajas)
        if (c.texto == QStringLiteral("Está seguro que desea cancelar el proceso ?.")) {
            ++preguntas;
            EXPECT_EQ(c.estilo, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2);
        }
    EXPECT_EQ(preguntas, 2);
    QStringList esperado = Cabecera(QStringLiteral("10"));
    esperado << Cierre(2, 2, 0, QStringLiteral("Proceso Cancelado")) << QString();
    EXPECT_EQ(Informe(QStringLiteral("10")), esperado);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), 2);
    EXPECT_FALSE(form->CancelarProceso);
    EXPECT_TRUE(form->CMDAceptar->isEnabled());
}

TEST_P(AltaCtaProSqlite, LotMustBeAWholeNumber)
{
    form = std::make_unique<FRMAltaCtaPro>();
    for (const char* lote : {"", "7 OR 1=1", "1.5", "../x", "-3"}) {
        ui().cajas.clear();
        form->TXTLote->setText(QString::fromLatin1(lote));
        form->CMDAceptar_Click();
        ASSERT_EQ(ui().cajas.size(), 1u) << lote;
        EXPECT_EQ(ui().cajas[0].texto, *lote ? QStringLiteral("El número de lote debe ser un número entero")
                                              : QStringLiteral("Ingrese el número de lote"));
        EXPECT_EQ(ui().cajas[0].estilo, Interfaz::vbExclamation);
    }
    EXPECT_TRUE(QDir(CarpetaEmpresa).entryList({QStringLiteral("Lote*")}).isEmpty());
}

TEST_P(AltaCtaProSqlite, ConfirmationAnsweredNoRunsNothing)
{
    ASSERT_TRUE(Fuente(11, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000070", "", "100"));
    form = std::make_unique<FRMAltaCtaPro>();
    ui().respuestas = {Interfaz::vbNo};
    form->TXTLote->setText(QStringLiteral(" 11 "));
    form->CMDAceptar_Click();
    EXPECT_EQ(form->TXTLote->text(), QStringLiteral("11"));
    EXPECT_FALSE(QFile::exists(CarpetaEmpresa + QStringLiteral("Lote11.txt")));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("Está seguro que desea Ejecutar este Proceso ?.")));
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Alta Automática de Cuenta Corriente Acreedora"));
}

// The amounts are the same when the desktop writes decimals with a comma.
TEST_P(AltaCtaProSqlite, CommaAsDecimalSeparator)
{
    RutinasGenerales::SeparadorDecimal = QStringLiteral(",");
    RutinasGenerales::SeparadorMiles = QStringLiteral(".");
    ASSERT_TRUE(Fuente(14, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000100", "", "1234567.89"));
    ASSERT_TRUE(Fuente(14, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000101", "", "1210.5"));
    Correr(QStringLiteral("14"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR,TOTALML,TOTALME,NOGRAVT1ML FROM CTAPROCOMP ORDER BY PROVEEDOR")),
              (QStringList{"P001|1234567.89|1299.55|1234567.89", "P002|1210.5|1.27|1210.5"}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR,NOGRAVADOML,NOGRAVADOME FROM CTAPROTASAS ORDER BY PROVEEDOR")),
              (QStringList{"P001|1234567.89|1299.55", "P002|1210.5|1.27"}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR,RENGLON,DH,IMPORTEML,IMPORTEME FROM CTAPROASTO ORDER BY PROVEEDOR,RENGLON")),
              (QStringList{"P001|001|D|1234567.89|1299.55", "P001|002|H|1234567.89|1299.55", "P002|001|D|1210.5|1.27",
                           "P002|002|H|1210.5|1.27"}));
}

// Without its external database the run still ends with its box, and can be started again.
TEST_P(AltaCtaProSqlite, MissingExternalDatabaseEndsWithTheClosingBox)
{
    QSqlDatabase::database(conexionFuente).close();
    QSqlDatabase::removeDatabase(conexionFuente);
    conexionFuente.clear();
    ASSERT_TRUE(QFile::remove(CarpetaEmpresa + QStringLiteral("TERC.db")));
    form = std::make_unique<FRMAltaCtaPro>();
    form->CancelarProceso = true;
    Correr(QStringLiteral("15"));
    QStringList esperado = Cabecera(QStringLiteral("15"));
    esperado << Cierre(0, 0, 0, QStringLiteral("Proceso Cancelado")) << QString();
    EXPECT_EQ(Informe(QStringLiteral("15")), esperado);
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("TERC.db")));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Cancelado.\r\n\r\nSe guardó el archivo Lote15.txt")));
    EXPECT_FALSE(form->CancelarProceso);
    EXPECT_TRUE(form->CMDAceptar->isEnabled());
}

// The run itself refuses a lot that is not a whole number, whoever calls it.
TEST_P(AltaCtaProSqlite, ProcesoChecksTheLot)
{
    form = std::make_unique<FRMAltaCtaPro>();
    form->TXTLote->setText(QStringLiteral("1 OR 1=1"));
    form->Proceso();
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("El número de lote debe ser un número entero"));
    EXPECT_TRUE(QDir(CarpetaEmpresa).entryList({QStringLiteral("Lote*")}).isEmpty());
}

namespace {

// The engine refuses one kind of access to one table (any column when none is
// given): the step of the voucher that needs it fails, whatever kind it is.
struct Negado {
    int accion = 0;
    const char* tabla = nullptr;
    const char* columna = nullptr;
};
Negado negado;

int Autoriza(void*, int accion, const char* a, const char* b, const char*, const char*)
{
    if (negado.tabla && accion == negado.accion && a && qstricmp(a, negado.tabla) == 0
        && (!negado.columna || (b && qstricmp(b, negado.columna) == 0)))
        return SQLITE_DENY;
    return SQLITE_OK;
}

sqlite3* Manejador(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
}

} // namespace

// Whatever step of a voucher's transaction fails (the supplier lock, the
// duplicate check, the numbering row, the in-use reads, a write), that voucher
// leaves no row, its line names the engine's reason, the counters and the
// cancelled end follow, and the program goes on.
TEST_P(AltaCtaProSqlite, EveryFailedStepEndsItsVoucher)
{
    struct Paso {
        const char* nombre;
        Negado negado;
    };
    const Paso pasos[] = {
        {"supplier lock", {SQLITE_UPDATE, "PROVEEDO", nullptr}},
        {"duplicate check", {SQLITE_READ, "CTAPROCOMP", nullptr}},
        {"numbering key", {SQLITE_READ, "TABLASI09", "CLAVE"}},
        {"counter read", {SQLITE_READ, "TABLASI09", "FUNCION"}},
        {"counter mark", {SQLITE_UPDATE, "TABLASI09", "NUME10"}},
        {"counter write", {SQLITE_UPDATE, "TABLASI09", "FUNCION"}},
        {"in-use read of the account", {SQLITE_READ, "CTAPRO", nullptr}},
        {"in-use read of the control file", {SQLITE_READ, "CONTROL", nullptr}},
        {"voucher row", {SQLITE_INSERT, "CTAPROCOMP", nullptr}},
        {"account row", {SQLITE_INSERT, "CTAPRO", nullptr}},
        {"imputation rows", {SQLITE_INSERT, "CTAPROASTO", nullptr}},
    };
    ASSERT_TRUE(Fuente(17, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000130", "", "100"));
    ASSERT_TRUE(Fuente(17, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000131", "", "100"));
    sqlite3* db = Manejador(ConexionGestion->ConexionActiva());
    ASSERT_TRUE(db);
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.nombre);
        negado = p.negado;
        // setting it again sends the statements kept compiled through it again
        ASSERT_EQ(sqlite3_set_authorizer(db, Autoriza, nullptr), SQLITE_OK);
        ui().cajas.clear();
        EXPECT_NO_THROW(Correr(QStringLiteral("17")));
        negado = {};
        // the engine's own words: a refused read names the column, a refused write does not
        const QString motivo = p.negado.accion == SQLITE_READ
                                   ? QStringLiteral("access to main.%1.").arg(QLatin1String(p.negado.tabla))
                                   : QStringLiteral("not authorized");
        FalloElPrimero(QStringLiteral("17"), "0000100000130", QRegularExpression(QRegularExpression::escape(motivo)));
        QFile::remove(CarpetaEmpresa + QStringLiteral("Lote17.txt"));
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    // the connection is whole afterwards: the same lot now goes through
    Correr(QStringLiteral("17"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), 2);
}

// The counter a rolled-back voucher took is not written by a later
// transaction, not even one of connections opened anew.
TEST_P(AltaCtaProSqlite, CounterOfARolledBackVoucherIsNeverWritten)
{
    ASSERT_TRUE(Falla(QStringLiteral("CTAPROTASAS"), QStringLiteral("PROVEEDOR"), QStringLiteral("P001")));
    ASSERT_TRUE(Fuente(20, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000140", "", "100"));
    ASSERT_TRUE(Fuente(21, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000141", "", "100"));
    Correr(QStringLiteral("20"));
    ASSERT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), 0);
    ASSERT_TRUE(Sql(QStringLiteral("DROP TRIGGER falla_CTAPROTASAS")));
    ConstantesInicio::CierraConexiones();
    ASSERT_TRUE(ConstantesInicio::AbrirConexiones());
    ParametrosDeLote();
    Correr(QStringLiteral("21"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR FROM CTAPROCOMP")), QStringList{QStringLiteral("P002")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT CLAVE,FUNCION FROM TABLASI09 WHERE CLAVE LIKE 'SI091%00001A' ORDER BY CLAVE")),
              (QStringList{QStringLiteral("SI091CP00001A|00000201"), QStringLiteral("SI091FP00001A|00000100")}));
}

// The disk fills up in the middle of a lot: the vouchers saved before are
// whole, the one that met the full disk leaves nothing, and the run ends as
// cancelled with its report, the program still running.
TEST_P(AltaCtaProSqlite, FullDiskFailsThatVoucherKeepingTheOthersWhole)
{
    constexpr int kFacturas = 60;
    for (int i = 0; i < kFacturas; ++i)
        ASSERT_TRUE(Fuente(18, i % 2 ? "P002" : "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A",
                           QStringLiteral("0001-%1").arg(2000 + i, 8, 10, QLatin1Char('0')), "", "100"));
    // the engine's own size limit stands for the disk: a few pages more than the file has
    QSqlQuery q(ConexionGestion->ConexionActiva());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const qint64 paginas = q.value(0).toLongLong();
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(paginas + 4)));
    EXPECT_NO_THROW(Correr(QStringLiteral("18")));
    q.exec(QStringLiteral("PRAGMA max_page_count=1073741823"));
    const QStringList informe = Informe(QStringLiteral("18"));
    const int guardados = Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt();
    ASSERT_LT(guardados, kFacturas);
    const QStringList error = informe.filter(QStringLiteral(" Error al grabar: "));
    ASSERT_EQ(error.size(), 1) << informe.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(error[0].contains(QStringLiteral("database or disk is full"))) << error[0].toStdString();
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes leidos: %1").arg(guardados + 1)));
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes guardados: %1").arg(guardados)));
    EXPECT_TRUE(informe.contains(QStringLiteral("** Proceso Cancelado **")));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Cancelado.")));
    // every saved voucher whole, with the numbers it took and no more
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPRO")).toInt(), guardados);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROTASAS")).toInt(), guardados);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROASTO")).toInt(), 2 * guardados);
    const int deP001 = Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP WHERE PROVEEDOR='P001'")).toInt();
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091FP00001A'")).toString().left(8),
              QStringLiteral("%1").arg(100 + deP001, 8, 10, QLatin1Char('0')));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TABLASI09 WHERE NUME10<>0")).toInt(), 0);
}

// The write-ahead log stays a few megabytes during a lot, whatever its size:
// nothing keeps a read open across the lot's commits, and the log starts again
// once copied back.
TEST_P(AltaCtaProSqlite, WriteAheadLogStaysBoundedDuringALot)
{
    constexpr int kFacturas = 400;
    constexpr qint64 kTope = 6 * 1024 * 1024;
    for (int i = 0; i < kFacturas; ++i)
        ASSERT_TRUE(Fuente(19, i % 2 ? "P002" : "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A",
                           QStringLiteral("0001-%1").arg(3000 + i, 8, 10, QLatin1Char('0')), "", "100"));
    const QString wal = ConexionGestion->ConexionActiva().databaseName() + QStringLiteral("-wal");
    qint64 mayor = 0;
    ui().alProcesarEventos = [&] { mayor = std::max(mayor, QFileInfo(wal).size()); };
    Correr(QStringLiteral("19"));
    ui().alProcesarEventos = nullptr;
    mayor = std::max(mayor, QFileInfo(wal).size());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), kFacturas);
    EXPECT_GT(mayor, 0);
    EXPECT_LT(mayor, kTope) << "the log reached " << mayor << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Motores, AltaCtaProSqlite, ::testing::Values(Motor::Sqlite), NombreMotor);

namespace {

class DemoLote : public LoteParam {};

} // namespace

// The demo company's data and lot 1001 go through whole: every row is saved
// or rejected with its line, and a second run finds only duplicates.
TEST_P(DemoLote, Lot1001)
{
    QString error;
    ASSERT_TRUE(EsquemaSql::EjecutarArchivo(empresa->Base(), QStringLiteral(RIVI_SOURCE_DIR "/demo/lote.sql"), &error))
        << error.toStdString();
    ASSERT_TRUE(EsquemaSql::EjecutarArchivo(QSqlDatabase::database(conexionFuente),
                                            QStringLiteral(RIVI_SOURCE_DIR "/demo/terceros.sql"), &error))
        << error.toStdString();
    Correr(QStringLiteral("1001"));
    const QStringList informe = Informe(QStringLiteral("1001"));
    const int guardados = Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt();
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes leidos: 311")));
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes guardados: %1").arg(guardados)));
    EXPECT_TRUE(informe.contains(QStringLiteral("Cantidad de comprobantes rechazados: %1").arg(311 - guardados)));
    EXPECT_TRUE(informe.contains(QStringLiteral("** Proceso Terminado **")));
    EXPECT_GT(guardados, 250);
    EXPECT_EQ(informe.filter(QStringLiteral("Proveedor: 00999 Inexistente")).size(), 4);
    EXPECT_FALSE(informe.filter(QStringLiteral("Código de Comprobante: FXX Inexistente")).isEmpty());
    EXPECT_FALSE(informe.filter(QStringLiteral(" Duplicado")).isEmpty());
    EXPECT_EQ(informe.filter(QStringLiteral("Datos incompletos")).size(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPRO")).toInt(), guardados);
    EXPECT_GT(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROASTO")).toInt(), guardados);
    ui().cajas.clear();
    Correr(QStringLiteral("1001"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), guardados);
    EXPECT_TRUE(Informe(QStringLiteral("1001")).contains(QStringLiteral("Cantidad de comprobantes guardados: 0")));
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoLote, ::testing::Values(Motor::Sqlite), NombreMotor);
