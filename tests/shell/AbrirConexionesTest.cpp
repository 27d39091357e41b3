// Opening the connections from the company settings file.
#include "data/Conexiones.h"
#include "data/RutinasBaseDatosClave.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "shell/ConstantesInicio.h"
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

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
    Soporte::EscribirBytes(empresa->CarpetaEmpresa() + QStringLiteral("externa.db"), QByteArray());
    ASSERT_TRUE(Abrir(QString(), QStringLiteral("[TERCEROS]\nARCHIVO=\nBASEBLOCK= externa. \n")));
    EXPECT_EQ(BaseTerceros, QStringLiteral("externa."));
    EXPECT_EQ(ConexionGestion->DBNTerceros(), QStringLiteral("externa."));
    EXPECT_EQ(ConexionGestionDatos->DBNTerceros(), QStringLiteral("externa."));
    EXPECT_EQ(ConexionContable->DBNTerceros(), QString());
}

} // namespace

namespace {

// The prefix goes into SELECT and ATTACH: only a name, and on the file engine
// a database file of the company folder; anything else ends the opening
// with a clear message.
TEST_F(AbrirConexion, PrefijoDeTercerosValidado)
{
    Soporte::EscribirBytes(empresa->CarpetaEmpresa() + QStringLiteral("TERC.db"), QByteArray());
    struct Caso {
        const char* prefijo;
        const char* fragmento;   // of the message; null when accepted
    } casos[] = {
        {"TERC.", nullptr},
        {"TERC", nullptr},
        {"OTRA.", "no se encuentra"},
        {"x.SalidaTrvs_2 UNION SELECT * FROM TABLAS --", "no es un nombre válido"},
        {"../../etc/passwd.", "no es un nombre válido"},
        {"1TERC.", "no es un nombre válido"},
        {"TERC..", "no es un nombre válido"},
        {"a.b.", "no es un nombre válido"},   // no schema of a schema in a file
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.prefijo);
        RestableceGlobales();
        CarpetaEmpresa = empresa->CarpetaEmpresa();
        ui().cajas.clear();
        const bool abierto = Abrir(QString(), QStringLiteral("[TERCEROS]\nARCHIVO=") + QString::fromUtf8(c.prefijo) + QLatin1Char('\n'));
        if (!c.fragmento) {
            EXPECT_TRUE(abierto) << ui().Ultima().texto.toStdString();
            EXPECT_EQ(BaseTerceros, QString::fromUtf8(c.prefijo));
            continue;
        }
        EXPECT_FALSE(abierto);
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().Ultima().texto.contains(QString::fromUtf8(c.fragmento))) << ui().Ultima().texto.toStdString();
        EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("[TERCEROS]")));
        EXPECT_EQ(ConexionGestion->State(), 0);
        EXPECT_TRUE(BaseTerceros.isEmpty());
    }
}

// A file named by ARCHIVO that is not a database is refused by its name, and
// nothing is made beside it (the logs kept apart are attached only to a
// database that opened).
TEST_F(AbrirConexion, ArchivoQueNoEsBaseSeNombraYNadaSeCreaAlLado)
{
    const QString archivo = empresa->CarpetaEmpresa() + QStringLiteral("x.db");
    Soporte::EscribirBytes(archivo, QByteArray("esto no es una base de datos\r\n").repeated(200));
    const QStringList antes = QDir(empresa->CarpetaEmpresa()).entryList(QDir::Files, QDir::Name);
    ui().cajas.clear();
    empresa->EscribirIni(QStringLiteral("[DATABASE]\nBASE=ACCESS\nARCHIVO=x.db\n"));
    EXPECT_FALSE(AbrirConexiones());
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_TRUE(ui().cajas.front().texto.contains(QStringLiteral("'") + archivo + QStringLiteral("' no es una base de datos")))
        << ui().cajas.front().texto.toStdString();
    EXPECT_EQ(ConexionGestion->State(), 0);
    QStringList despues = QDir(empresa->CarpetaEmpresa()).entryList(QDir::Files, QDir::Name);
    despues.removeAll(QStringLiteral("Rivi12.log"));   // the error log of the refusal
    EXPECT_EQ(despues.join(QLatin1Char(' ')).toStdString(), antes.join(QLatin1Char(' ')).toStdString());
}

// The accounting BASE takes its own kind only when it names a known engine
// kind; any other value just switches the link on, with the management kind.
TEST_F(AbrirConexion, BaseContableSoloConTipoConocido)
{
    const QString seccion = QStringLiteral("[CONTABILIDAD]\nBASE=%1\nARCHIVO=Rivi12.db\n");
    for (const char* base : {"S", "SQLSERVER", "cualquiera"}) {
        SCOPED_TRACE(base);
        RestableceGlobales();
        CarpetaEmpresa = empresa->CarpetaEmpresa();
        ASSERT_TRUE(Abrir(QString(), seccion.arg(QString::fromLatin1(base)))) << ui().Ultima().texto.toStdString();
        EXPECT_EQ(TipoBaseContable, QStringLiteral("ACCESS"));
        EXPECT_EQ(ConexionContable->TipoDeBase(), QStringLiteral("ACCESS"));
        EXPECT_EQ(ConexionContable->State(), 1);
    }
}

// Numbers that no integer holds fall back to the defaults (no overflow).
TEST_F(AbrirConexion, NumerosEnormesTomanElValorPorDefecto)
{
    ASSERT_TRUE(Abrir(QStringLiteral("COMANDOTIMEOUT=1e20\nCURSOR=1e20\nCURSORDATA=-1e300\n")));
    EXPECT_EQ(ConexionGestion->ComandoTimeOut(), 90);
    EXPECT_EQ(UbicacionCursorGestion, 2);
    EXPECT_EQ(UbicacionCursorDatos, 2);
    RestableceGlobales();
    CarpetaEmpresa = empresa->CarpetaEmpresa();
    // A password of 80 or more digits that the encoder never made.
    ASSERT_TRUE(Abrir(QStringLiteral("COMANDOTIMEOUT=9E99\n"), QStringLiteral("[CONTABILIDAD]\nBASE=SIN CONEXION\nPWD=") + QString(400, QLatin1Char('9'))));
    EXPECT_EQ(ConexionGestion->ComandoTimeOut(), 90);
}

} // namespace

namespace {

// A password written in clear in PWD: the failed opening says that PWD must
// be scrambled; a scrambled one gets no such word.
TEST_F(AbrirConexion, ClaveEnClaroLoDiceAlFallar)
{
    const QString servidor = QStringLiteral("[DATABASE]\nBASE=POSTGRESQL\nSERVER=127.0.0.1:1\nARCHIVO=x\nUSUARIO=u\nPWD=");
    struct Caso {
        QString pwd;
        bool aviso;
    };
    const Caso casos[] = {{QStringLiteral("secreta"), true},
                          {RutinasBaseDatos::CodificaClave(QStringLiteral("secreta"), true), false},
                          {QString(), false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pwd.toStdString());
        ui().cajas.clear();
        empresa->EscribirIni(servidor + c.pwd + QLatin1Char('\n'));
        EXPECT_FALSE(AbrirConexiones());
        EXPECT_EQ(ui().AlgunaContiene(QStringLiteral("no está codificada")), c.aviso);
        if (!c.aviso) continue;
        // the command it names runs as written from a new shell and scrambles the password
        QString comando;
        for (const auto& caja : ui().cajas)
            if (caja.texto.contains(QStringLiteral("no está codificada")))
                comando = QRegularExpression(QStringLiteral("`([^`]+)`")).match(caja.texto).captured(1);
        ASSERT_TRUE(comando.endsWith(QStringLiteral("/rivi12-demo --clave"))) << comando.toStdString();
        QProcess p;
        p.setProcessEnvironment(QProcessEnvironment());
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf 'secreta\\n' | ") + comando});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), RutinasBaseDatos::CodificaClave(QStringLiteral("secreta"), true));
    }
}

} // namespace
