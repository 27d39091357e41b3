#pragma once
// INI (private-profile) settings files: the company settings file and the
// few files the system writes in that format.
#include <QString>

namespace RutinasGenerales {

// The value, trimmed and cut to 255 characters; empty when the file,
// section or key is missing. Section and key match without regard to case.
QString LeerValorIni(const QString& seccion, const QString& clave, const QString& ruta);
// Non-zero on success; 0 on failure (the failure is shown in a box).
int GrabarValorIni(const QString& seccion, const QString& clave, const QString& valor, const QString& ruta);
// Removes the key; non-zero on success, 0 on failure (shown in a box).
int BorrarValorIni(const QString& seccion, const QString& clave, const QString& ruta);

} // namespace RutinasGenerales
