#include "shell/RutinasZebrioSeguridad.h"

#include "data/Conexiones.h"
#include "lookup/EnlacesConsultas.h"
#include "data/FRMMailMAPI.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"
#include "platform/Proceso.h"
#include "shell/FRMContrasenia.h"

#include <QLineEdit>
#include <QPushButton>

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

namespace {

// Without a display the password is asked on the terminal, and checked by
// the same form (never shown) as a typed one.
void ClaveEnTerminal(const QString& usuario)
{
    FRMContrasenia f;
    const QString pregunta = QStringLiteral("Ingrese la Contraseña del Usuario ") + usuario + QStringLiteral(": ");
    while (!Encontrado) {
        QString clave;
        const int r = Interfaz::Actual().PedirClaveTerminal(pregunta, clave);
        if (r < 0) {
            Interfaz::MsgBox(QStringLiteral("No hay pantalla ni terminal para pedir la Contraseña del Usuario ") + usuario
                                 + QStringLiteral(".") + Interfaz::DosLineas()
                                 + QStringLiteral("El sistema no puede continuar."),
                             Interfaz::vbCritical, ConstantesInicio::TituloSistema);
            return;
        }
        if (r == 0) return;   // given up
        f.TXTPassword->setText(clave);
        f.CMDAceptar->click();
    }
}

} // namespace

bool ControlaSeguridadInicio()
{
    Encontrado = false;
    SeguridadActiva = false;
    RegistroUsuario administrador;
    // The header and the security administrator are enough: users are
    // searched from record 2 to the last.
    const bool hallado = RegistrosUsuarios() >= 2 && BuscaUsuario(QString(), QStringLiteral("DOROZ"), administrador);
    if (!hallado) {
        // A users file without its administrator is damaged or tampered
        // with: no work is done with security off.
        Interfaz::MsgBox(QStringLiteral("¡¡¡ Archivo de CONTRASEÑAS Dañado !!!") + Interfaz::DosLineas()
                             + QStringLiteral("Consulte con el Administrador de Seguridad (Usuario DOROZ)."),
                         Interfaz::vbCritical, ConstantesInicio::TituloSistema);
        Interfaz::DoEvents();
        return false;
    }
    SeguridadActiva = !Vb::Trim(CodificaUsuario(0, administrador.Clave)).isEmpty();
    if (SeguridadActiva) {
        // The user of the command line logs in with its own password.
        if (Vb::Trim(UsuarioActual.Codigo).isEmpty()) ConstantesInicio::InicializaUsuarioActual();
        AuxiliarAlfa[0] = QStringLiteral("UF");
        AuxiliarAlfa[1] = Vb::Trim(UsuarioActual.Codigo);
        if (Interfaz::Actual().HayVentanas()) {
            FRMContrasenia f;
            f.exec();
        } else {
            ClaveEnTerminal(Vb::Trim(UsuarioActual.Codigo));
        }
        AuxiliarAlfa[0].clear();
        AuxiliarAlfa[1].clear();
    } else {
        // Security off: the run goes on as it was (the supervisor when nobody is set).
        if (Vb::Trim(UsuarioActual.Codigo).isEmpty()) ConstantesInicio::InicializaUsuarioActual();
        Encontrado = true;
    }
    Interfaz::DoEvents();
    return true;
}

} // namespace RutinasZebrio

#include "accounting/RutinasZebrioAsientosGenera.h"
#include "einvoice/AFIPWS.h"
#include "codes/RutinasPelvorValidadores.h"
#include "einvoice/AFIPWSFEX.h"
#include "einvoice/AFIPWSFEv1.h"
#include "einvoice/AFIPWSLogin.h"
#include "einvoice/AFIPWSMTXCA.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/DGIWS.h"
#include "einvoice/py_uy/RutinasPelvor.h"
#include "einvoice/py_uy/SETWSEmision.h"
#include "grids/ComandosGrilla.h"
#include "grids/RutinasZebrioGrillas.h"
#include "records/suppliers/RutinasImportacion.h"
#include "rules/RutinasZebrioKits.h"
#include "rules/RutinasZebrioNumeros.h"
#include "shell/FRMClienteOcasional.h"
#include "shell/SalidasPlanilla.h"

namespace EnlacesFormularios {

void Instalar()
{
    MuestraFormularioClave = [](const QString& modo) {
        if (!Interfaz::Actual().HayVentanas()) {
            // Nobody can unlock the system without a display: the run ends.
            Interfaz::MsgBox(QStringLiteral("No hay pantalla para pedir la Contraseña que desbloquea el sistema.")
                                 + Interfaz::DosLineas() + QStringLiteral("El sistema no puede continuar."),
                             Interfaz::vbCritical, ConstantesInicio::TituloSistema);
            Proceso::Terminar(1);
        }
        AuxiliarAlfa[0] = modo;
        Encontrado = false;
        FRMContrasenia f;
        f.exec();
    };
    ControlaBloqueoInicio = [] { ControlaBloqueoSistema(); };
    RutinasBaseDatos::FRMMailMAPISend = &FRMMailMAPI::Send;
    RutinasGrilla::EnlazaGanchos();
    SalidasPlanilla::Enlaza();
    EnlacesConsultas::Instalar();
    // the import-expense concepts of the supplier-voucher grids
    RutinasZebrio::AtributosGastos = [](Grilla& grilla, const QString& columna) {
        RutinasImportacion::AtributosGastos(grilla.Valores(), columna);
    };
    RutinasZebrio::MuestraClienteOcasional = &MostrarClienteOcasional;
    // the kit explosion posts the stock entries of its movements
    RutinasZebrio::GeneraAsientoStockKit = &RutinasZebrio::GeneraAsientoStock;
    // every tax-authority client takes its ticket here: cache, table, login
    AFIPWS::ObtenerTokenYSign = &AFIPWS::ObtenerTokenYSignTicket;
    // the items of an electronic voucher take their units from the presentation codes
    ClsCtacliWSFE::TextoPresentacion = [](const QString& codigo) {
        QString descripcion, fila;
        QVariant factor;
        RutinasPelvor::ValidaPresentacion(codigo, descripcion, factor, false, fila);
        return fila;
    };
    // the dispatch of a customer voucher reaches the six issuers
    RutinasPelvor::TablaEmisores& e = RutinasPelvor::Emisores();
    e.SolicitarCFE = &DGIWS::SolicitarCFE;
    e.EnviarDE = &SETWS::EnviarDE;
    e.SolicitarCAEWSFEX = &AFIPWS::SolicitarCAEWSFEX;
    e.SolicitarCAEWSMTXCA = &AFIPWS::SolicitarCAEWSMTXCA;
    e.SolicitarCAEWSFEv1 = &AFIPWS::SolicitarCAEWSFEv1;
    e.SolicitarCAEWSFE = &AFIPWS::SolicitarCAEWSFE;
}

} // namespace EnlacesFormularios
