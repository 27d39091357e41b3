#pragma once
// What each user may not use (branches, deposits, price lists, voucher
// codes), what each branch does not offer, and the users' option flags, all
// kept as parameter rows. The supervisor DOVOZ is never restricted.
#include <QString>

class QWidget;

namespace RutinasZebrio {

// Code given to ParametrosEmpresa.CodigosPermitidos when the user may use no
// branch at all: no branch has it, so a condition built from it matches nothing.
inline const QString SinSucursales = QStringLiteral("-");

// The current user's key part: the profile user when set, else the code,
// first 8 characters, blank-padded.
QString UsuarioEfectivo();
// The current user or its profile user is the supervisor DOVOZ.
bool EsSupervisor();

// True when the current user may use the item (kind "S" branch, "D" deposit,
// "L" price list, any other letter a voucher code).
bool TienePermiso(const QString& tipo, const QString& codigo);
// True when the item is refused, after telling the person.
bool ControlaUsuarioHabilitado(const QString& tipo, const QString& codigo);
// Fills ParametrosEmpresa.CodigosPermitidos with the branches the user may use.
void CodigosPermitidosUsuario();
// Removes from the list the items the current user may not use; then
// selects the first item.
void QuitaItemsRestringidos(QWidget* lista, const QString& tipo, qint16 largo);
// Removes the items not offered in the branch; then selects the first item.
void QuitaItemsRestringidosSucursal(const QString& sucursal, QWidget* combo, const QString& tipo, qint16 largo);
// Security on and some user has a restriction row of the kind.
bool HayRestriccionesTipo(const QString& tipo);
// "B" removes every user's row for the item; any other mode forbids the
// item to every ordinary user that has no row for it yet.
void ActualizaPermisoUsuarios(const QString& modo, const QString& tipo, const QString& codigo);
// The 100 option letters of the user for the group ("N" when not granted).
// An empty user is the current one; `usuario` comes back as its 8-character key part.
void LeeOpcionesUsuario(QString& usuario, const QString& grupo, QString& opciones);
// Shows the current user's auxiliary value in the control and locks it.
void AsignaAuxiliarUsuario(QWidget* control);

} // namespace RutinasZebrio
