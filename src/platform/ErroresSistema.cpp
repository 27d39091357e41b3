/*
 * Turns a C errno into a system error number, and such a number into its Spanish text. Both are
 * plain switches without state, and each number DesdeErrno can return has a text in Mensaje.
 */
#include "platform/ErroresSistema.h"

#include <cerrno>

namespace ErroresSistema {

QString Mensaje(long codigo)
{
    switch (codigo) {
    case ERROR_SUCCESS: return QStringLiteral("La operación se completó correctamente.");
    case ERROR_FILE_NOT_FOUND: return QStringLiteral("El sistema no puede encontrar el archivo especificado.");
    case ERROR_PATH_NOT_FOUND: return QStringLiteral("El sistema no puede encontrar la ruta especificada.");
    case ERROR_ACCESS_DENIED: return QStringLiteral("Acceso denegado.");
    case ERROR_INVALID_HANDLE: return QStringLiteral("Controlador no válido.");
    case ERROR_INVALID_DATA: return QStringLiteral("Datos no válidos.");
    case ERROR_SHARING_VIOLATION:
        return QStringLiteral("El proceso no tiene acceso al archivo porque está siendo utilizado por otro proceso.");
    case ERROR_DISK_FULL: return QStringLiteral("No hay espacio suficiente en el disco.");
    case ERROR_MORE_DATA: return QStringLiteral("Hay más datos disponibles.");
    case ERROR_BADDB: return QStringLiteral("La base de datos de configuración está dañada.");
    default: return {};
    }
}

long DesdeErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return ERROR_DISK_FULL;
    // On Linux this is the same value as EAGAIN, which a non-blocking lock gives while another
    // process holds the file; a separate EAGAIN case would not compile.
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    // Every other errno counts as bad data: EIO comes back as 13.
    default: return ERROR_INVALID_DATA;
    }
}

} // namespace ErroresSistema
