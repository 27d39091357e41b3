#pragma once
// Per-user registry values and form positions: the section is the caller's
// prefix followed by the current user's code, "/" read as "\".
#include <QString>

class QWidget;

namespace RutinasGenerales {

void GuardaValorUsuario(const QString& prefijo, const QString& nombre, const QString& texto);
QString LeeValorUsuario(const QString& prefijo, const QString& nombre);
void GuardaConfigFormulario(const QString& prefijo, const QString& nombre, bool valor);
// True for anything but "N", so a setting never written reads true.
bool LeeConfigFormulario(const QString& prefijo, const QString& nombre);
// casilla: a check box (reached through the control port).
void GuardaPedirRangos(QWidget* casilla, const QString& prefijo);
void LeePedirRangos(QWidget* casilla, const QString& prefijo);
// Positions are kept in twips (15 per pixel), as the settings of the
// Windows side hold them.
void GuardaPosicionFormulario(QWidget* formulario, const QString& prefijo);
void RestauraPosicionFormulario(QWidget* formulario, const QString& prefijo);
bool ControlaPermisosRegistro(const QString& seccion);

} // namespace RutinasGenerales
