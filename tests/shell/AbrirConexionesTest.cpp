// Opening the connections from the company settings file.
#include "data/Conexiones.h"
#include "data/RutinasBaseDatosClave.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "shell/ConstantesInicio.h"
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

namespace {

using Soporte::EmpresaPrueba;
using namespace ConstantesInicio;

class AbrirConexion : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        RestableceGlobales();
        Types::ParametrosEmpresa = {};
        empresa = std::make_unique<EmpresaPrueba>();
        ASSERT_TRUE(empresa->Valida()) << empresa->Error().toStdString();
        CargaConstantes();
        CarpetaEmpresa = empresa->CarpetaEmpresa();
    }
    void TearDown() override
    {
        RestableceGlobales();
        empresa.reset();
        PruebaConUi::TearDown();
    }
    // The company's own DATABASE section plus the given lines.
    bool Abrir(const QString& extra, const QString& otras = QString())
    {
        empresa->EscribirIni(empresa->SeccionBase() + extra + QStringLiteral("\n") + otras);
        return AbrirConexiones();
    }
    void CierraConexionesPrueba()
    {
        for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
            if (c) c->CloseDB();
    }
    std::unique_ptr<EmpresaPrueba> empresa;
};

TEST_F(AbrirConexion, SoloBaseYArchivoRelativo)
{
    empresa->EscribirIni(QStringLiteral("[DATABASE]\nBASE=access\nARCHIVO=Rivi12.db\n"));
    ASSERT_TRUE(AbrirConexiones());
    EXPECT_EQ(TipoBaseDatos, QStringLiteral("ACCESS"));
    EXPECT_EQ(ConexionGestion->DataSource(), empresa->CarpetaEmpresa() + QStringLiteral("Rivi12.db"));
    EXPECT_EQ(ConexionGestion->InitialCatalog(), QString());
    EXPECT_EQ(UbicacionCursorGestion, 2);
    EXPECT_EQ(UbicacionCursorDatos, 2);
    EXPECT_EQ(TipoCursorGestion, 3);
    EXPECT_EQ(TipoCursorDatos, 1);
    EXPECT_EQ(Comodin, QStringLiteral("%"));
    EXPECT_EQ(DelimitadorFecha, QStringLiteral("#"));
    EXPECT_EQ(SentenciaDeleteFrom, QStringLiteral("DELETE * FROM"));
    EXPECT_EQ(OperadorConcatenacion, QStringLiteral("&"));
    EXPECT_EQ(FormatoFechaSQL, QStringLiteral("MM/DD/YYYY"));
    EXPECT_EQ(ConexionGestion->ComandoTimeOut(), 90);
    EXPECT_FALSE(UsaTransacciones);
    EXPECT_TRUE(TipoBaseContable.isEmpty());
    EXPECT_EQ(ConexionGestion->State(), 1);
    EXPECT_EQ(ConexionGestionDatos->State(), 1);
    EXPECT_NE(ConexionGestion.get(), ConexionGestionDatos.get());
    EXPECT_EQ(ConexionGestion->Nombre(), QStringLiteral("Gestión"));
    EXPECT_EQ(ConexionContable->Nombre(), QStringLiteral("Contabilidad"));
    EXPECT_EQ(ConexionContable->State(), 0);
    EXPECT_EQ(ConexionGestion->ArchivoDeLog(), empresa->CarpetaEmpresa() + QStringLiteral("Rivi12.log"));
}

// The dialect and cursor keys, one settings file per case.
TEST_F(AbrirConexion, ClavesDelDialecto)
{
    struct Caso {
        const char* lineas;
        int cursor, cursorDatos;
        const char* comodinDatos;
        int timeOut;
        bool sspi, transacciones;
    } casos[] = {
        // ACCESS forces both cursor locations to 2 whatever the file says.
        {"CURSOR=3\nCURSORDATA=3\nWILDCARDATA=*", 2, 2, "%", 90, false, false},
        {"CURSOR=7\nCOMANDOTIMEOUT=0", 2, 2, "%", 90, false, false},
        {"CURSOR=abc\nCOMANDOTIMEOUT=-5\nSSPI=s\nTRANSACCIONES=s", 2, 2, "%", 90, false, true},
        {"SSPI=S\nCOMANDOTIMEOUT=30", 2, 2, "%", 30, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lineas);
        ASSERT_TRUE(Abrir(QString::fromUtf8(c.lineas)));
        EXPECT_EQ(UbicacionCursorGestion, c.cursor);
        EXPECT_EQ(UbicacionCursorDatos, c.cursorDatos);
        EXPECT_EQ(ComodinDatos, QString::fromUtf8(c.comodinDatos));
        EXPECT_EQ(ConexionGestion->ComandoTimeOut(), c.timeOut);
        EXPECT_EQ(ConexionGestion->SSPI(), c.sspi);
        EXPECT_EQ(UsaTransacciones, c.transacciones);
        EXPECT_EQ(ConexionGestion->Transacciones(), c.transacciones);
        CierraConexionesPrueba();
    }
}

// The DATA twins are read only when the cursor locations differ; that
// happens on engines other than ACCESS, so the reading is checked on the
// globals before the opening of a server engine fails.
TEST_F(AbrirConexion, DialectoDataSoloConCursoresDistintos)
{
    empresa->EscribirIni(QStringLiteral(
        "[DATABASE]\nBASE=MYSQL\nSERVER=127.0.0.1:1\nCURSOR=3\nCURSORDATA=3\nWILDCAR=%\nWILDCARDATA=*\n"));
    EXPECT_FALSE(AbrirConexiones());
    EXPECT_EQ(ComodinDatos, QStringLiteral("%"));
    empresa->EscribirIni(QStringLiteral(
        "[DATABASE]\nBASE=MYSQL\nSERVER=127.0.0.1:1\nCURSOR=2\nCURSORDATA=3\nWILDCAR=*\nFECHADATA='\n"));
    EXPECT_FALSE(AbrirConexiones());
    EXPECT_EQ(UbicacionCursorDatos, 3);
    EXPECT_EQ(ComodinDatos, QStringLiteral("*"));
    EXPECT_EQ(DelimitadorFechaDatos, QStringLiteral("'"));
    // A failed opening closes everything.
    EXPECT_EQ(ConexionGestion->State(), 0);
}

TEST_F(AbrirConexion, SinEnlaceContable)
{
    for (const char* contable : {"[CONTABILIDAD]\nBASE=SIN CONEXION\nARCHIVO=otra.db",
                                 "[CONTABILIDAD]\nARCHIVO=otra.db"}) {
        SCOPED_TRACE(contable);
        ASSERT_TRUE(Abrir(QString(), QString::fromUtf8(contable)));
        EXPECT_TRUE(TipoBaseContable.isEmpty());
        EXPECT_EQ(ConexionContable->State(), 0);
        CierraConexionesPrueba();
    }
}

TEST_F(AbrirConexion, ContabilidadIgualALaGestionCompartenObjeto)
{
    const QString mismos = QStringLiteral("[CONTABILIDAD]\nBASE=ACCESS\nARCHIVO=Rivi12.db\n");
    ASSERT_TRUE(Abrir(QString(), mismos));
    EXPECT_EQ(TipoBaseContable, QStringLiteral("ACCESS"));
    EXPECT_EQ(ConexionContable.get(), ConexionGestion.get());
    EXPECT_EQ(ConexionContableDatos.get(), ConexionGestionDatos.get());
}

TEST_F(AbrirConexion, ClaveDistintaSoloEnMayusculasAbreOtraConexion)
{
    const QString clave = RutinasBaseDatos::CodificaClave(QStringLiteral("secreto"), true);
    const QString otra = RutinasBaseDatos::CodificaClave(QStringLiteral("SECRETO"), true);
    ASSERT_TRUE(Abrir(QStringLiteral("PWD=") + clave,
                      QStringLiteral("[CONTABILIDAD]\nBASE=ACCESS\nARCHIVO=Rivi12.db\nPWD=") + otra));
    EXPECT_EQ(ConexionGestion->Password(), QStringLiteral("secreto"));
    EXPECT_EQ(ConexionContable->Password(), QStringLiteral("SECRETO"));
    EXPECT_NE(ConexionContable.get(), ConexionGestion.get());
    EXPECT_EQ(ConexionContable->State(), 1);
    EXPECT_EQ(ConexionContableDatos->State(), 1);
}

// The accounting database keeps its own engine kind (the management kind
// would open it with the wrong driver).
TEST_F(AbrirConexion, ContabilidadConSuPropioMotor)
{
    ASSERT_FALSE(Abrir(QString(), QStringLiteral("[CONTABILIDAD]\nBASE=mysql\nSERVER=127.0.0.1:1\nARCHIVO=conta\n")));
    EXPECT_EQ(TipoBaseContable, QStringLiteral("MYSQL"));
    EXPECT_EQ(ConexionContable->TipoDeBase(), QStringLiteral("MYSQL"));
    EXPECT_EQ(ConexionGestion->TipoDeBase(), QStringLiteral("ACCESS"));
    EXPECT_EQ(ConexionGestion->State(), 0);
}

TEST_F(AbrirConexion, ContabilidadEnPostgresConGestionSqlite)
{
    RIVI_REQUIERE_POSTGRES();
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("conta"));
    ASSERT_FALSE(base.isEmpty());
    ASSERT_TRUE(Abrir(QString(), QStringLiteral("[CONTABILIDAD]\nBASE=POSTGRESQL\nSERVER=%1:%2\nARCHIVO=%3\nUSUARIO=%4\n")
                                     .arg(Soporte::ValorPostgres(QStringLiteral("host")),
                                          Soporte::ValorPostgres(QStringLiteral("port")), base,
                                          Soporte::ValorPostgres(QStringLiteral("user")))))
        << ui().Ultima().texto.toStdString();
    EXPECT_EQ(ConexionContable->TipoDeBase(), QStringLiteral("POSTGRESQL"));
    EXPECT_EQ(ConexionContableDatos->TipoDeBase(), QStringLiteral("POSTGRESQL"));
    EXPECT_EQ(ConexionContable->State(), 1);
    EXPECT_EQ(ConexionContableDatos->State(), 1);
    EXPECT_EQ(ConexionGestion->TipoDeBase(), QStringLiteral("ACCESS"));
}

TEST_F(AbrirConexion, PrefijoDeTerceros)
{
    ASSERT_TRUE(Abrir(QString(), QStringLiteral("[TERCEROS]\nARCHIVO=\nBASEBLOCK= externa. \n")));
    EXPECT_EQ(BaseTerceros, QStringLiteral("externa."));
    EXPECT_EQ(ConexionGestion->DBNTerceros(), QStringLiteral("externa."));
    EXPECT_EQ(ConexionGestionDatos->DBNTerceros(), QStringLiteral("externa."));
    EXPECT_EQ(ConexionContable->DBNTerceros(), QString());
}

} // namespace
