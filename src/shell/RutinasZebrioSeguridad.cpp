#include "shell/RutinasZebrioSeguridad.h"

#include "data/Conexiones.h"
#include "data/FRMMailMAPI.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"
#include "shell/FRMContrasenia.h"

using namespace RutinasGenerales;

namespace RutinasZebrio {

namespace {

// Records in the users file; 0 when it cannot be opened.
int RegistrosUsuarios()
{
    int n = -1;
    qint16 registros = 0;
    if (!AbrirUsuarios(QString(), n, registros, QStringLiteral("R"))) return 0;
    Archivos::Cerrar(n);
    return registros;
}

} // namespace

void ControlaSeguridadInicio()
{
    Encontrado = false;
    SeguridadActiva = false;
    RegistroUsuario administrador;
    const bool hallado = RegistrosUsuarios() > 3 && BuscaUsuario(QString(), QStringLiteral("DOROZ"), administrador);
    if (hallado) {
        SeguridadActiva = !Vb::Trim(CodificaUsuario(0, administrador.Clave)).isEmpty();
        if (SeguridadActiva) {
            // The user of the command line logs in with its own password.
            if (Vb::Trim(UsuarioActual.Codigo).isEmpty()) ConstantesInicio::InicializaUsuarioActual();
            AuxiliarAlfa[0] = QStringLiteral("UF");
            AuxiliarAlfa[1] = Vb::Trim(UsuarioActual.Codigo);
            FRMContrasenia f;
            f.exec();
            AuxiliarAlfa[0].clear();
            AuxiliarAlfa[1].clear();
        } else {
            // Security off: the run goes on as it was (the supervisor when nobody is set).
            if (Vb::Trim(UsuarioActual.Codigo).isEmpty()) ConstantesInicio::InicializaUsuarioActual();
            Encontrado = true;
        }
    } else {
        Interfaz::MsgBox(QStringLiteral("¡¡¡ Archivo de CONTRASEÑAS Dañado !!!\r\n\r\n"
                                        "Consulte con el Administrador de Seguridad (Usuario DOROZ)."),
                         Interfaz::vbCritical, ConstantesInicio::TituloSistema);
    }
    Interfaz::DoEvents();
}

} // namespace RutinasZebrio

#include "grids/ComandosGrilla.h"

namespace EnlacesFormularios {

void Instalar()
{
    MuestraFormularioClave = [](const QString& modo) {
        AuxiliarAlfa[0] = modo;
        Encontrado = false;
        FRMContrasenia f;
        f.exec();
    };
    ControlaBloqueoInicio = [] { ControlaBloqueoSistema(); };
    RutinasBaseDatos::FRMMailMAPISend = &FRMMailMAPI::Send;
    RutinasGrilla::EnlazaGanchos();
}

} // namespace EnlacesFormularios
