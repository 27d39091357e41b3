#pragma once
// The registry of our own: a tree of keys holding named values, in two
// files standing for the machine hive and the user hive. The files are
// INI-style: one "[key path]" section per key and one line per value,
//     "Name"="text"      (text: \\ \" \r \n escaped)
//     "Name"=dword:0000000a
//     "Name"=hex:01,02,ff
// Key paths and value names are matched without regard to case. The file
// of each hive comes from RIVI12_REGISTRO_MAQUINA / RIVI12_REGISTRO_USUARIO,
// else /etc/rivi12/registro.ini and $XDG_CONFIG_HOME/rivi12/registro.ini.
// A hive is parsed once (in one linear pass) and kept, line by line; it is
// parsed again only when its file changed (size, times, inode) under another
// program's hand. A change rewrites the file whole under a lock, so several
// programs can share it, from the lines kept (none is analysed again), and
// what it wrote stays the parsed hive: a write costs what it writes. Only
// a regular file of a sane size is read: anything else is refused with a
// message and reads as not accessible.
#include <QByteArray>
#include <QString>
#include <functional>
#include <QVariant>

namespace AlmacenRegistro {

using HKEY = quint32;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr int REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4;

// Result codes are the system's (ErroresSistema.h): 0 success, 2 missing,
// 5 access denied, 6 invalid handle, 13 invalid data.
QString RutaArchivo(HKEY raiz);
// Set by the test programs: called with the path of the machine's or the
// user's own hive (the default paths, or those spelled out) when a run is
// about to use it; the hive used instead is the one it returns.
std::function<QString(const QString&)>& DesvioHiveDelSistema();

long AbrirClave(HKEY raiz, const QString& subclave, HKEY& clave);
// Creates the key and every missing level above it. A name holding a line
// feed is refused (13): a key's section is one line of its file.
long CrearClave(HKEY raiz, const QString& subclave, HKEY& clave);
long CerrarClave(HKEY clave);
// A text for REG_SZ, an unsigned 32-bit number for REG_DWORD, bytes otherwise.
long LeerValor(HKEY clave, const QString& nombre, int& tipo, QVariant& valor);
long EscribirValor(HKEY clave, const QString& nombre, int tipo, const QVariant& valor);
long BorrarValor(HKEY clave, const QString& nombre);
// Deletes a key that has no sub-keys.
long BorrarClave(HKEY raiz, const QString& subclave);
// A hive file put back whole, under the store's lock and by an atomic
// replace: the bytes given, or no file when bytes is null. 0 or the errno.
int ReponerArchivo(const QString& archivo, const QByteArray& bytes);
// The file nuevo renamed over the hive file, under the store's lock: a
// hive made whole elsewhere on its file system takes its place in one act.
// 0 or the errno.
int PonerArchivo(const QString& archivo, const QString& nuevo);
// The text of a value (REG_SZ) in a hive file, read apart from the store:
// nothing kept nor counted. Empty when the file, key or value is not there.
QString ValorEnArchivo(const QString& archivo, const QString& clave, const QString& nombre);
// How many times a hive file was parsed in this process (a diagnostic).
long HivesAnalizados();
// How many bytes of hive lines were analysed in this process (a diagnostic).
qint64 BytesAnalizados();

} // namespace AlmacenRegistro
