#pragma once
// The request-log fixture with the Paraguayan and Uruguayan logs: on MariaDB
// the log fixture makes only a few tables, so their script is added there.
#include "BaseLogs.h"

#include "data/EsquemaSql.h"

namespace PruebaSifen {

inline bool Crear(PruebaLogs::Base& base, PruebaLogs::Motor motor, const QString& carpeta, QString* error)
{
    if (!base.Crear(motor, carpeta, error)) return false;
    if (motor != PruebaLogs::Motor::Mysql) return true;
    return EsquemaSql::EjecutarArchivo(base.gestion->ConexionActiva(),
                                       QStringLiteral(RIVI_SOURCE_DIR "/db/13_py_uy.sql"), error);
}

} // namespace PruebaSifen
