/*
 * Forwards start-up and shut-down requests to the registry, user, audit, mail and database
 * routines, mostly with one call each. The state lives in globals of other modules, so the order
 * of calls matters: LeerRegistroInicial chooses the hive that LeerRegistro reads from afterwards,
 * and NuevaConexion stamps each connection with names already held in session globals.
 */
#include "shell/EnlacesInicio.h"

#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesCorreo.h"
#include "data/RutinasGeneralesMensajes.h"
#include "data/RutinasPelvorAuditoria.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "codes/RutinasPelvorNiveles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ConstantesInicio::Enlaces {

// Both path calls need the QCoreApplication object to exist. completeBaseName drops just the last
// suffix: "a.b.exe" gives "a.b".
AplicacionLlamadora AplicacionPrograma()
{
    AplicacionLlamadora a;
    a.Path = QCoreApplication::applicationDirPath();
    a.EXEName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    a.Major = 1;
    return a;
}

QString NombreComputadora() { return RutinasBaseDatos::NombreComputadora(); }
QString UsuarioWindows() { return RutinasBaseDatos::UsuarioWindows(); }

// The names come from the session globals, not from NombreComputadora() and UsuarioWindows()
// above, so those globals must be filled before a connection is made.
std::shared_ptr<clsConexion> NuevaConexion(const QString& nombre)
{
    auto c = std::make_shared<clsConexion>();
    c->SetAppLlamadora(AplicacionPrograma());
    c->SetComputerName(NombreComputadoraSesion);
    c->SetUserName(UsuarioWindowsSesion);
    c->SetNombre(nombre);
    return c;
}

bool AbrirBase(clsConexion& c, const QString& proveedor, const QString& servidor, const QString& archivo,
               const QString& usuario, const QString& clave, const QString& conexion, const QString& titulo,
               const QString& systemMdw, bool sspi)
{
    return RutinasBaseDatos::AbrirBase(c, proveedor, servidor, archivo, usuario, clave, conexion, titulo, systemMdw,
                                       sspi);
}

// The ConstantesInicio:: prefix is essential: the bare name would find this wrapper itself and
// recurse without end. The same holds for the other wrappers that share a name with their target.
void CierraConexiones() { ConstantesInicio::CierraConexiones(); }

void LeerRegistroInicial()
{
    const QString varios = QStringLiteral("Varios");
    CarpetaInstalacion = Registry::LeerValorMaquina(varios, QStringLiteral("Directorio"));
    // File names are appended to the folder: a value written without its
    // final separator still names the folder.
    if (!Vb::Trim(CarpetaInstalacion).isEmpty()) CarpetaInstalacion = RutinasGenerales::AgregaBarra(CarpetaInstalacion);
    // Read from the machine hive, as the folder is, because RaizRegistro is not chosen until the
    // next line. An exact "S" selects the user hive; "s", "N" or an empty value selects the
    // machine hive.
    RegistroPorUsuario = Registry::LeerValorMaquina(varios, QStringLiteral("Registry Por Usuario")) == QLatin1String("S");
    Registry::RaizRegistro = RegistroPorUsuario ? Registry::HKEY_CURRENT_USER : Registry::HKEY_LOCAL_MACHINE;
}

QString LeerRegistro(const QString& seccion, const QString& nombre)
{
    return Registry::LeerValor(seccion, nombre);
}

void InicializaUsuarioActual() { ConstantesInicio::InicializaUsuarioActual(); }
QString CodigoUsuarioActual() { return RutinasGenerales::UsuarioActual.Codigo; }
// Clears the code alone; the other fields of UsuarioActual stay as they are.
void BlanqueaCodigoUsuarioActual() { RutinasGenerales::UsuarioActual.Codigo.clear(); }
bool ValidaUsuario(const QString& usuario) { return ConstantesInicio::ValidaUsuarioComando(usuario); }

void RegistraFechaUsuario(const QString& usuario, const QString& tipo)
{
    ConstantesInicio::RegistraFechaUsuario(usuario, tipo);
}
void GrabaAuditoriaSalida()
{
    RutinasPelvor::GrabaAuditoria(QStringLiteral("LG"), QStringLiteral("O"), QString(), QStringLiteral("Egreso del Sistema"),
                                  QString());
}
void NotificaSalida() { RutinasGenerales::NotificaAccion(QStringLiteral("0010102"), QString()); }
void CargaMailErrores() { RutinasGenerales::CargaMailErrores(); }
void InicializaTablasNivel()
{
    RutinasPelvor::LongitudesNivel.fill(0);
    RutinasPelvor::NombresNivel.fill(QString());
}

} // namespace ConstantesInicio::Enlaces
