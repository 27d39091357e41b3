#pragma once
// Texts of the system error codes the settings stores report (the codes of
// the original platform, so callers and messages keep their numbers).
#include <QString>

namespace ErroresSistema {

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_PATH_NOT_FOUND = 3;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_DATA = 13;
inline constexpr long ERROR_SHARING_VIOLATION = 32;
inline constexpr long ERROR_DISK_FULL = 112;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_BADDB = 1009;

// The message of a code; empty when the code has none.
QString Mensaje(long codigo);
// The code for a C errno value met while reading or writing a store file.
long DesdeErrno(int err);

} // namespace ErroresSistema
