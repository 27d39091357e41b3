// The whole start-up against a company whose users file holds users the
// check must refuse: only an accepted user reaches the task dispatch.
#include "data/Conexiones.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Ansi.h"
#include "shell/ConstantesInicio.h"
#include "shell/Modificaciones.h"
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

#include <QFile>

namespace {

using RutinasGenerales::RegistroUsuario;
using Soporte::EmpresaPrueba;

// Runs the program's entry point in-process and checks whether a user named on the command line
// gets as far as the task. The fixture swaps the dispatch hook for a lambda that counts calls and
// copies the user and connection state into its own fields. One test writes a users file with
// mixed records and tries names in turn; the other deletes the file. Each test needs its company
// set up first, then the users file changed, then the run, and reads the fields last.
RegistroUsuario Usuario(const QString& codigo)
{
    RegistroUsuario u;
    u.Codigo = codigo;
    u.Nombre = QStringLiteral("Nombre ") + codigo;
    u.Nivel = QStringLiteral("5");
    u.Permisos2 = QString(168, Ansi::Caracter(128));
    u.Ajustar();
    return u;
}

class InicioUsuarios : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        ConstantesInicio::RestableceGlobales();
        Types::ParametrosEmpresa = {};
        Registry::RaizRegistro = 0;
        ConstantesInicio::EsperaImpresoraPDFMs = 1;
        RutinasGenerales::EstableceClaveUsuarios(QString());   // the product key
        anterior_ = Modificaciones::MostrarAltaCtaPro;
        // Copies the globals at the moment of dispatch, so the checks do not depend on what Main
        // leaves behind. A null connection counts as not open.
        Modificaciones::MostrarAltaCtaPro = [this] {
            ++despachos;
            usuario = ConstantesInicio::UsuarioComando;
            nombre = Vb::Trim(RutinasGenerales::UsuarioActual.Nombre);
            auto& g = ConstantesInicio::ConexionGestion;
            gestionAbierta = g && g->State() == 1;
        };
    }
    void TearDown() override
    {
        // The replacement lambda captures this fixture, so left in place it would outlive the
        // object it points to.
        Modificaciones::MostrarAltaCtaPro = anterior_;
        ConstantesInicio::RestableceGlobales();
        PruebaConUi::TearDown();
    }

    // Turns both ways a start can end, a return from Main or an intercepted process end, into one
    // exit code.
    int Ejecutar(const QString& comando)
    {
        try {
            return ConstantesInicio::Main(comando);
        } catch (const Proceso::FinInterceptado& f) {
            return f.codigo;
        }
    }

    int despachos = 0;
    QString usuario, nombre;
    bool gestionAbierta = false;

private:
    std::function<void()> anterior_;
};

TEST_F(InicioUsuarios, SoloUnUsuarioAceptadoLlegaALaTarea)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    RegistroUsuario bloqueado = Usuario(QStringLiteral("BLOQ"));
    bloqueado.Bloqueado = 1;
    RegistroUsuario rechazado = Usuario(QStringLiteral("RECH"));
    rechazado.Rechazado = QStringLiteral("S");
    RegistroUsuario ayer = Usuario(QStringLiteral("AYER"));
    // The three dates straddle the limit: a user expiring today still enters, one that expired
    // yesterday does not.
    ayer.FechaVencimiento = Vb::Hoy() - 1;
    RegistroUsuario hoy = Usuario(QStringLiteral("HOY"));
    hoy.FechaVencimiento = Vb::Hoy();
    RegistroUsuario manana = Usuario(QStringLiteral("MANANA"));
    manana.FechaVencimiento = Vb::Hoy() + 1;
    ASSERT_TRUE(RutinasGenerales::EscribeArchivoUsuarios(
        e.CarpetaEmpresa() + QStringLiteral("Kel2Pas.dat"), RutinasGenerales::CabeceraUsuarios{},
        {Usuario(QStringLiteral("DOVOZ")), Usuario(QStringLiteral("DOROZ")), bloqueado, rechazado, ayer, hoy, manana, Usuario(QStringLiteral("VALIDO"))}));

    // "valido" differs from the accepted "VALIDO" only in case, so the match must be
    // case-sensitive.
    struct Caso {
        const char* usuario;
        bool aceptado;
    } casos[] = {
        {"VALIDO", true}, {"HOY", true},     {"MANANA", true}, {"BLOQ", false},  {"RECH", false},
        {"AYER", false},  {"valido", false}, {"NADIE", false}, {"DEMO", false},   // not in this file
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.usuario);
        // All the starts share one process; without these resets an accepted user's globals and
        // fields would carry over into the next case.
        ConstantesInicio::RestableceGlobales();
        despachos = 0;
        usuario.clear();
        nombre.clear();
        gestionAbierta = false;
        ui().cajas.clear();
        EXPECT_EQ(Ejecutar(QStringLiteral("00/PRUEBA/") + QString::fromLatin1(c.usuario)),
                  c.aceptado ? 0 : ConstantesInicio::SalidaRechazada);
        EXPECT_EQ(despachos, c.aceptado ? 1 : 0);
        // Holds for refusals too: they show no message box and are told apart only by the exit
        // code.
        EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
        if (c.aceptado) {
            EXPECT_EQ(usuario, QString::fromLatin1(c.usuario));
            EXPECT_EQ(nombre, QStringLiteral("Nombre ") + QString::fromLatin1(c.usuario));
            EXPECT_TRUE(gestionAbierta);
        }
    }
}

TEST_F(InicioUsuarios, SinArchivoDeUsuariosNadieEntra)
{
    EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    ASSERT_TRUE(QFile::remove(e.CarpetaEmpresa() + QStringLiteral("Kel2Pas.dat")));
    // The exit code is ignored here; only the absence of a dispatch is checked.
    Ejecutar(QStringLiteral("00/PRUEBA/DEMO"));
    EXPECT_EQ(despachos, 0);
}

} // namespace
