// Start-up from the command line: company list, user check, the settings
// file, the four connections and the task dispatch.
#include "data/Conexiones.h"
#include "data/Registry.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "platform/ObjetoPDF.h"
#include "shell/ConstantesInicio.h"
#include "shell/Modificaciones.h"
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

using Soporte::EmpresaPrueba;

// What the dispatch saw when it ran the task.
struct Despacho {
    int veces = 0;
    QString tarea, empresa, usuario, carpeta;
    bool gestionAbierta = false, datosAbierta = false;
    QString usuarioConexion;
};

class Inicio : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        ConstantesInicio::RestableceGlobales();
        Types::ParametrosEmpresa = {};
        Registry::RaizRegistro = 0;
        ConstantesInicio::EsperaImpresoraPDFMs = 1;
        anterior_ = Modificaciones::MostrarAltaCtaPro;
        Modificaciones::MostrarAltaCtaPro = [this] {
            ++despacho.veces;
            despacho.tarea = ConstantesInicio::TareaComando;
            despacho.empresa = ConstantesInicio::CodigoEmpresa;
            despacho.usuario = ConstantesInicio::UsuarioComando;
            despacho.carpeta = ConstantesInicio::CarpetaEmpresa;
            auto& g = ConstantesInicio::ConexionGestion;
            auto& d = ConstantesInicio::ConexionGestionDatos;
            despacho.gestionAbierta = g && g->State() == 1;
            despacho.datosAbierta = d && d->State() == 1;
            despacho.usuarioConexion = g ? g->AppUserLoggin() : QString();
        };
    }
    void TearDown() override
    {
        Modificaciones::MostrarAltaCtaPro = anterior_;
        ConstantesInicio::RestableceGlobales();
        PruebaConUi::TearDown();
    }

    // Runs the whole start-up; the exit code, or the code of the fatal end.
    int Ejecutar(const QString& comando)
    {
        try {
            return ConstantesInicio::Main(comando);
        } catch (const Proceso::FinInterceptado& f) {
            terminado = true;
            return f.codigo;
        }
    }

    Despacho despacho;
    bool terminado = false;

private:
    std::function<void()> anterior_;
};

// Refused start-ups stay silent but end with a non-zero status.
TEST_F(Inicio, SinComandoTerminaEnSilencio)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    EXPECT_EQ(Ejecutar(QString()), ConstantesInicio::SalidaRechazada);
    EXPECT_EQ(despacho.veces, 0);
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_FALSE(QFile::exists(e.CarpetaEmpresa() + QStringLiteral("Rivi12.log")));
}

TEST_F(Inicio, EmpresaDesconocidaTerminaEnSilencio)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    EXPECT_EQ(Ejecutar(QStringLiteral("00/OTRA/DEMO")), ConstantesInicio::SalidaRechazada);
    EXPECT_EQ(despacho.veces, 0);
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_TRUE(ConstantesInicio::CarpetaEmpresa.isEmpty());
}

TEST_F(Inicio, IniSinBaseMuestraElAvisoYTermina)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    e.EscribirIni(QStringLiteral("[DATABASE]\nARCHIVO=Rivi12.db\n"));
    EXPECT_EQ(Ejecutar(QStringLiteral("00/PRUEBA/DEMO")), 1);
    EXPECT_TRUE(terminado);
    EXPECT_EQ(despacho.veces, 0);
    ASSERT_EQ(ui().cajas.size(), 1u);
    const auto caja = ui().Ultima();
    EXPECT_EQ(caja.titulo, QStringLiteral("TARVESCO SOFTWARE - Sistema de Merovan"));
    EXPECT_EQ(caja.estilo, Interfaz::vbInformation);
    EXPECT_EQ(caja.texto,
              QStringLiteral("No se ha definido el Tipo de Base de Datos en el archivo Kel2Base.ini.\r\n\r\n"
                             "Ingrese a Archivo --> Configurar Conexión a la Base de Datos y verifique "
                             "los parametros de conexión. Si los valores mostrados son correctos oprima "
                             "Aceptar para actualizarlos."));
    EXPECT_EQ(ConstantesInicio::ConexionGestion->State(), 0);
}

// A missing settings file is named by its full path, not taken for one
// without an engine kind.
TEST_F(Inicio, IniQueFaltaDiceSuRutaYTermina)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    ASSERT_TRUE(QFile::remove(e.RutaIni()));
    EXPECT_EQ(Ejecutar(QStringLiteral("00/PRUEBA/DEMO")), 1);
    EXPECT_TRUE(terminado);
    EXPECT_EQ(despacho.veces, 0);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("No existe el archivo ") + e.RutaIni() + QLatin1Char(',')))
        << ui().Ultima().texto.toStdString();
    EXPECT_FALSE(ui().Ultima().texto.contains(QStringLiteral("Configurar Conexión"))) << ui().Ultima().texto.toStdString();
}

TEST_F(Inicio, AbreLasConexionesYDespachaLaTarea)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    EXPECT_EQ(Ejecutar(QStringLiteral("00/PRUEBA/DEMO")), 0);
    EXPECT_FALSE(terminado);
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
    ASSERT_EQ(despacho.veces, 1);
    EXPECT_EQ(despacho.tarea, QStringLiteral("00"));
    EXPECT_EQ(despacho.empresa, QStringLiteral("PRUEBA"));
    EXPECT_EQ(despacho.carpeta, e.CarpetaEmpresa());
    EXPECT_TRUE(despacho.gestionAbierta);
    EXPECT_TRUE(despacho.datosAbierta);
    EXPECT_EQ(despacho.usuarioConexion, QStringLiteral("DEMO"));
    // Shut-down released the connections.
    EXPECT_FALSE(ConstantesInicio::ConexionGestion);
}

TEST_F(Inicio, AbreLasConexionesEnPostgres)
{
    RIVI_REQUIERE_POSTGRES();
    EmpresaPrueba e(EmpresaPrueba::Motor::Postgres);
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    EXPECT_EQ(Ejecutar(QStringLiteral("00/PRUEBA/DEMO")), 0);
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
    ASSERT_EQ(despacho.veces, 1);
    EXPECT_TRUE(despacho.gestionAbierta);
    EXPECT_TRUE(despacho.datosAbierta);
}

TEST_F(Inicio, AbreLasConexionesEnMysql)
{
    RIVI_REQUIERE_MYSQL();
    EmpresaPrueba e(EmpresaPrueba::Motor::Mysql);
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    EXPECT_EQ(Ejecutar(QStringLiteral("00/PRUEBA/DEMO")), 0);
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
    ASSERT_EQ(despacho.veces, 1);
    EXPECT_TRUE(despacho.gestionAbierta);
    EXPECT_TRUE(despacho.datosAbierta);
}

// Command-line forms that reach the dispatch, and those that do not.
TEST_F(Inicio, FormasDelComando)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    struct Caso {
        const char* comando;
        int despachos;
    } casos[] = {
        {"0\t0/PRUEBA/DEMO", 1},          // tabs dropped before the split
        {"00/ prueba /DEMO/extra", 1},   // company in any case and blanks; 4th part ignored
        {"00\t/PRUEBA\t/DEMO", 1},
        {"01/PRUEBA/DEMO", 0},           // another task: nothing shown
        {"00/PRUEBA", 0},                // no user
        {"/PRUEBA/DEMO", 0},             // no task
        {"00/PRUEBA/demo", 0},           // user codes are matched exactly
        {"00/PRUEBA/OTRO", 0},           // not in the users file
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        ConstantesInicio::RestableceGlobales();
        despacho = {};
        // A start-up that got to the dispatch of a task the program does not
        // have goes on to the normal shut-down, but ends as refused.
        const bool aceptado = c.despachos > 0;
        EXPECT_EQ(Ejecutar(QString::fromUtf8(c.comando)), aceptado ? 0 : ConstantesInicio::SalidaRechazada);
        EXPECT_EQ(despacho.veces, c.despachos);
        EXPECT_TRUE(ui().cajas.empty());
    }
}

TEST_F(Inicio, EmpresaYUsuarioDelRegistro)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    Registry::GrabaValorMaquina(QStringLiteral("Varios"), QStringLiteral("Empresa"), QStringLiteral("PRUEBA"));
    Registry::GrabaValorMaquina(QStringLiteral("Varios"), QStringLiteral("Usuario"), QStringLiteral("DEMO"));
    EXPECT_EQ(Ejecutar(QStringLiteral("00")), 0);
    ASSERT_EQ(despacho.veces, 1);
    EXPECT_EQ(despacho.empresa, QStringLiteral("PRUEBA"));
    EXPECT_EQ(despacho.usuario, QStringLiteral("DEMO"));
}

TEST_F(Inicio, ListaDeEmpresas)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    Soporte::EscribirBytes(e.CarpetaInstalacion() + QStringLiteral("Kel2Emp.dat"),
                           "SIN COMA\r\n"
                           " Alfa , C:\\Rivi\\Alfa\\ \r\n"
                           "ALFA,/otra/\r\n"
                           "BETA,/carpeta,con,comas/\r\n");
    ConstantesInicio::CargaConstantes();
    ConstantesInicio::CarpetaInstalacion = e.CarpetaInstalacion();
    EXPECT_EQ(RutinasGenerales::LeeEmpresa(QStringLiteral(" alfa ")), QStringLiteral("C:\\Rivi\\Alfa\\"));
    EXPECT_EQ(RutinasGenerales::LeeEmpresa(QStringLiteral("BETA")), QStringLiteral("/carpeta,con,comas/"));
    EXPECT_EQ(RutinasGenerales::LeeEmpresa(QStringLiteral("SIN COMA")), QString());
    EXPECT_EQ(RutinasGenerales::LeeEmpresa(QStringLiteral("  ")), QString());
    EXPECT_TRUE(ui().cajas.empty());
}

// A folder written without its trailing separator gets one (files are joined
// to it with one separator); a folder with a NUL or another control
// character is refused with a message, and nothing is created anywhere.
TEST_F(Inicio, CarpetasDeLaListaSeguras)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    QByteArray lista = "SINBARRA," + e.CarpetaEmpresa().chopped(1).toUtf8() + "\r\n"
                       "CONNUL," + e.CarpetaInstalacion().toUtf8() + "DEMO" + QByteArray(1, '\0') + "X/\r\n";
    Soporte::EscribirBytes(e.CarpetaInstalacion() + QStringLiteral("Kel2Emp.dat"), lista);
    ConstantesInicio::CargaConstantes();
    ConstantesInicio::CarpetaInstalacion = e.CarpetaInstalacion();
    EXPECT_EQ(RutinasGenerales::LeeEmpresa(QStringLiteral("SINBARRA")), e.CarpetaEmpresa());
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(RutinasGenerales::LeeEmpresa(QStringLiteral("CONNUL")), QString());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("caracteres de control")));

    // The whole start-up with both: the task runs on the right folder; the
    // other is refused; no stray file appears beside the folders.
    const QStringList antes = QDir(e.CarpetaInstalacion()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ConstantesInicio::RestableceGlobales();
    EXPECT_EQ(Ejecutar(QStringLiteral("00/SINBARRA/DEMO")), 0);
    EXPECT_EQ(despacho.veces, 1);
    EXPECT_EQ(despacho.carpeta, e.CarpetaEmpresa());
    ConstantesInicio::RestableceGlobales();
    EXPECT_EQ(Ejecutar(QStringLiteral("00/CONNUL/DEMO")), ConstantesInicio::SalidaRechazada);
    EXPECT_EQ(despacho.veces, 1);
    EXPECT_EQ(QDir(e.CarpetaInstalacion()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), antes);
}

TEST_F(Inicio, ListaDeEjemplo)
{
    ConstantesInicio::CargaConstantes();
    ConstantesInicio::CarpetaInstalacion = Carpeta();
    ASSERT_TRUE(RutinasGenerales::CreaArchivoEmpresas());
    const QByteArray esperado = "Empresa Modelo," + Carpeta().toUtf8() + "Modelo\\\r\n"
                                "Empresa Modelo Con Talle," + Carpeta().toUtf8() + "ModeloConTalle\\\r\n";
    EXPECT_EQ(Soporte::LeerBytes(Carpeta() + QStringLiteral("Kel2Emp.dat")), esperado);
    // A list that holds companies is left as it is.
    ASSERT_TRUE(RutinasGenerales::CreaArchivoEmpresas());
    EXPECT_EQ(Soporte::LeerBytes(Carpeta() + QStringLiteral("Kel2Emp.dat")), esperado);
}

// A PDF driver that never stops: the shut-down polls it four times at most.
TEST_F(Inicio, ImpresoraPdfQueNoTermina)
{
    struct Pdf : AutomatizacionPDF {
        int cierres = 0, sondeos = 0;
        bool cClose() override { ++cierres; return true; }
        bool cProgramIsRunning() override { ++sondeos; return true; }
    };
    auto pdf = std::make_shared<Pdf>();
    ConstantesInicio::ObjetoPDF = pdf;
    ConstantesInicio::ObjetoPDFCreado = true;
    ConstantesInicio::CierraImpresoraPDF();
    EXPECT_EQ(pdf->cierres, 1);
    EXPECT_EQ(pdf->sondeos, 4);
    EXPECT_FALSE(ConstantesInicio::ObjetoPDF);
    ConstantesInicio::ObjetoPDFCreado = false;
}

} // namespace
