#pragma once
// What the start-up takes from the common routines (registry, users file,
// error mail, audit, notifications, connection wrappers), gathered in one
// place so the start-up reads as its steps.
#include <QString>
#include <memory>

class clsConexion;
struct AplicacionLlamadora;

namespace ConstantesInicio::Enlaces {

// The program as the connections name it in their logs.
AplicacionLlamadora AplicacionPrograma();
QString NombreComputadora();
QString UsuarioWindows();

// A new connection object named as given, with the program's identity.
std::shared_ptr<clsConexion> NuevaConexion(const QString& nombre);
bool AbrirBase(clsConexion& c, const QString& proveedor, const QString& servidor, const QString& archivo,
               const QString& usuario, const QString& clave, const QString& conexion, const QString& titulo,
               const QString& systemMdw, bool sspi);
void CierraConexiones();

// Registry: installation folder and hive choice (machine hive), and a value
// of the current hive.
void LeerRegistroInicial();
QString LeerRegistro(const QString& seccion, const QString& nombre);

// Current user.
void InicializaUsuarioActual();
QString CodigoUsuarioActual();
void BlanqueaCodigoUsuarioActual();
bool ValidaUsuario(const QString& usuario);

// Log-out steps; each acts only under the security and audit rules.
void RegistraFechaUsuario(const QString& usuario, const QString& tipo);
void GrabaAuditoriaSalida();
void NotificaSalida();

void CargaMailErrores();
// Sizes and clears the code-level tables.
void InicializaTablasNivel();

} // namespace ConstantesInicio::Enlaces
