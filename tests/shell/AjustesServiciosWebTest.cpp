// The service hosts and transport settings read at start-up from the machine
// hive: set values replace the defaults, malformed ones keep them.
#include "data/Registry.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/TransporteHttp.h"
#include "shell/AjustesServiciosWeb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Redirects the machine settings to a private file, so that Grabar writes and
// LeerAjustesServiciosWeb reads there instead of in the real machine store. The values read land
// in process-wide globals, which must be put back before the next test.
class AjustesServiciosWeb : public ::testing::Test {
protected:
    void SetUp() override
    {
        anterior_ = qgetenv("RIVI12_REGISTRO_MAQUINA");
        // qgetenv returns an empty array both for an unset variable and for an empty one; this
        // flag lets TearDown tell whether to restore or to unset.
        habia_ = qEnvironmentVariableIsSet("RIVI12_REGISTRO_MAQUINA");
        qputenv("RIVI12_REGISTRO_MAQUINA", (dir_.path() + QStringLiteral("/maquina.ini")).toUtf8());
    }
    void TearDown() override
    {
        if (habia_) qputenv("RIVI12_REGISTRO_MAQUINA", anterior_);
        else qunsetenv("RIVI12_REGISTRO_MAQUINA");
        AFIPWS::HostsActuales = {};
        TransporteHttp::AjustesActuales = {};
    }
    // Writes under the same key that the start-up reading uses. Call it before
    // LeerAjustesServiciosWeb, since the globals change only when that runs.
    static void Grabar(const QString& nombre, const QString& valor)
    {
        Registry::GrabaValorMaquina(ConstantesInicio::ClaveServiciosWeb, nombre, valor);
    }
    // GoogleTest builds a new fixture for each test, so each gets its own folder and no setting
    // carries over to the next.
    QTemporaryDir dir_;
    QByteArray anterior_;
    bool habia_ = false;
};

TEST_F(AjustesServiciosWeb, NothingSetKeepsTheBuiltInValues)
{
    // Values that no default holds: if the reading merely skipped missing settings, they would
    // survive and the comparisons below would fail.
    AFIPWS::HostsActuales.login.produccion = QStringLiteral("https://queda.invalid");
    TransporteHttp::AjustesActuales.msTotal = 1;
    ConstantesInicio::LeerAjustesServiciosWeb();
    const AFIPWS::Hosts h;
    EXPECT_EQ(AFIPWS::HostsActuales.login.produccion, h.login.produccion);
    EXPECT_EQ(AFIPWS::HostsActuales.tercero.testing, h.tercero.testing);
    EXPECT_TRUE(AFIPWS::HostsActuales.loginCiudad.produccion.isEmpty());
    EXPECT_EQ(TransporteHttp::AjustesActuales.msTotal, TransporteHttp::Ajustes{}.msTotal);
    EXPECT_EQ(TransporteHttp::AjustesActuales.maximoRespuesta, TransporteHttp::Ajustes{}.maximoRespuesta);
}

TEST_F(AjustesServiciosWeb, SetValuesReplaceTheDefaultsAndMalformedOnesAreIgnored)
{
    // The surrounding spaces and the final slash must be removed, while the port stays.
    Grabar(QStringLiteral("Host Login Produccion"), QStringLiteral(" https://login.example:8443/ "));
    // A host setting may not carry a path, so this one is ignored, as is the one below without a
    // scheme.
    Grabar(QStringLiteral("Host Login Testing"), QStringLiteral("https://host.example/con/ruta"));
    Grabar(QStringLiteral("Host Login Ciudad Testing"), QStringLiteral("https://ciudad.example"));
    Grabar(QStringLiteral("Host Tercero Produccion"), QStringLiteral("sin-esquema.example"));
    Grabar(QStringLiteral("Host Primero Testing"), QStringLiteral("https://primero.example"));
    Grabar(QStringLiteral("Archivo CA"), QStringLiteral("/etc/rivi12/ca.pem"));
    Grabar(QStringLiteral("Tiempo Conexion"), QStringLiteral("2500"));
    Grabar(QStringLiteral("Tiempo Total"), QStringLiteral("diez"));
    // Zero is accepted here, whereas the negative size on the next line and the word given as
    // total time keep their defaults.
    Grabar(QStringLiteral("Tiempo Baja Velocidad"), QStringLiteral("0"));
    Grabar(QStringLiteral("Maximo Respuesta"), QStringLiteral("-5"));
    ConstantesInicio::LeerAjustesServiciosWeb();

    const AFIPWS::Hosts defecto;
    const AFIPWS::Hosts& h = AFIPWS::HostsActuales;
    EXPECT_EQ(h.login.produccion, QStringLiteral("https://login.example:8443"));
    EXPECT_EQ(h.login.testing, defecto.login.testing);
    EXPECT_EQ(h.loginCiudad.testing, QStringLiteral("https://ciudad.example"));
    EXPECT_EQ(h.tercero.produccion, defecto.tercero.produccion);
    EXPECT_EQ(h.primero.testing, QStringLiteral("https://primero.example"));

    const TransporteHttp::Ajustes defectoT;
    const TransporteHttp::Ajustes& a = TransporteHttp::AjustesActuales;
    EXPECT_EQ(a.archivoCA, QStringLiteral("/etc/rivi12/ca.pem"));
    EXPECT_EQ(a.msConexion, 2500);
    EXPECT_EQ(a.msTotal, defectoT.msTotal);
    EXPECT_EQ(a.sBajaVelocidad, 0);
    EXPECT_EQ(a.maximoRespuesta, defectoT.maximoRespuesta);

    // The endpoint joins the configured host to a fixed path. AGIP with T takes the city testing
    // host, AFIP with P the general production one; a slash left on the host would be doubled
    // here.
    EXPECT_EQ(AFIPWS::EndpointLogin(QStringLiteral("AGIP"), QStringLiteral("T")),
              QStringLiteral("https://ciudad.example/claveciudad/webservice/LoginWS"));
    EXPECT_EQ(AFIPWS::EndpointLogin(QStringLiteral("AFIP"), QStringLiteral("P")),
              QStringLiteral("https://login.example:8443/ws/services/LoginCms"));
}

} // namespace

TEST_F(AjustesServiciosWeb, ParaguayanHostsAreSettingsToo)
{
    Grabar(QStringLiteral("Host SIFEN Testing"), QStringLiteral("https://sifen.example:9443"));
    // Without a scheme, so the default production host must remain.
    Grabar(QStringLiteral("Host SIFEN Produccion"), QStringLiteral("sifen.example"));
    Grabar(QStringLiteral("Host Pagina SET"), QStringLiteral("https://pagina.example/"));
    ConstantesInicio::LeerAjustesServiciosWeb();
    const SETWS::HostsSifen defecto;
    EXPECT_EQ(SETWS::HostsActuales.testing, QStringLiteral("https://sifen.example:9443"));
    EXPECT_EQ(SETWS::HostsActuales.produccion, defecto.produccion);
    EXPECT_EQ(SETWS::HostsActuales.paginaSET, QStringLiteral("https://pagina.example"));
    // TearDown resets the AFIPWS and TransporteHttp globals but not this one, so the test restores
    // it itself.
    SETWS::HostsActuales = {};
}
