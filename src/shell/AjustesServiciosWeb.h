#pragma once
// The hosts of the tax-authority services and the transport settings, read
// at start-up from the machine hive, key "Servicios Web" (installation
// settings: a user's own hive cannot move an endpoint or the trusted CA).
// A missing, empty or malformed value keeps the built-in default.
//
//   "Host Primero Produccion" / "Host Primero Testing"   (also Segundo,
//   Tercero, Login, Login Ciudad, SIFEN): "https://host[:port]"
//   "Host Pagina SET"          the public taxpayer page, "https://host[:port]"
//   "Archivo CA"               PEM bundle to trust instead of the system's
//   "Tiempo Conexion"          milliseconds
//   "Tiempo Total"             milliseconds
//   "Tiempo Baja Velocidad"    seconds (0: no low-speed check)
//   "Bytes Baja Velocidad"     bytes per second
//   "Maximo Respuesta"         bytes of an answer kept at most
#include <QString>

namespace ConstantesInicio {

inline const QString ClaveServiciosWeb = QStringLiteral("Servicios Web");

void LeerAjustesServiciosWeb();

} // namespace ConstantesInicio
