// The supplier-voucher batch import end to end: source rows of a lot through
// the form into CTAPROCOMP, CTAPRO, CTAPROTASAS, CTAPROASTO and the
// numbering rows, with the report file of the run.
#include "support/BaseLote.h"

#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/RutinasZebrioComprobantes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>

using namespace PruebasLote;
using ConstantesInicio::CarpetaEmpresa;

namespace {

const QString kRaya(80, QLatin1Char('-'));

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
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091FP00001A'")).toString().left(8),
              QStringLiteral("00000102"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091CP00001A'")).toString().left(8),
              QStringLiteral("00000201"));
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

INSTANTIATE_TEST_SUITE_P(Motores, AltaCtaPro, Motores(), NombreMotor);

namespace {

class AltaCtaProSqlite : public AltaCtaPro {};

} // namespace

TEST_P(AltaCtaProSqlite, NumberInUseIsSkipped)
{
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO) VALUES ('P001','0000100000101','FCP')")));
    ASSERT_TRUE(Fuente(4, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000020", "", "100"));
    Correr(QStringLiteral("4"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROINTERNO,NROREAL FROM CTAPROCOMP WHERE NROREAL IS NOT NULL")),
              QStringList{"0000100000102|0000100000020"});
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091FP00001A'")).toString().left(8),
              QStringLiteral("00000102"));
}

TEST_P(AltaCtaProSqlite, MissingNumeratorStopsTheRunKeepingEarlierVouchers)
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

TEST_P(AltaCtaProSqlite, FailedSaveRollsBackThatVoucherOnly)
{
    // the rate rows of the second supplier cannot be written
    ASSERT_TRUE(Sql(QStringLiteral("CREATE TRIGGER FALLA BEFORE INSERT ON CTAPROTASAS WHEN NEW.PROVEEDOR='P002' "
                                   "BEGIN SELECT RAISE(ABORT,'falla inyectada'); END")));
    ASSERT_TRUE(Fuente(6, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000040", "", "100"));
    ASSERT_TRUE(Fuente(6, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000041", "", "100"));
    ASSERT_TRUE(Fuente(6, "P004", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000042", "", "100"));
    Correr(QStringLiteral("6"));
    QStringList esperado = Cabecera(QStringLiteral("6"));
    esperado << Cierre(2, 1, 0, QStringLiteral("Proceso Cancelado")) << QString();
    EXPECT_EQ(Informe(QStringLiteral("6")), esperado);
    for (const char* t : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO"})
        EXPECT_EQ(Filas(QStringLiteral("SELECT DISTINCT PROVEEDOR FROM ") + QString::fromLatin1(t)), QStringList{"P001"}) << t;
    // the numbers taken by the rolled-back voucher are given back with it
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091CP00001A'")).toString().left(8),
              QStringLiteral("00000200"));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("falla inyectada")));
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
