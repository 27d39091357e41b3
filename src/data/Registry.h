#pragma once
// The program's registry settings, below ConstantesInicio::ClaveRegistroBase,
// in the machine or the user hive (see platform/AlmacenRegistro.h).
// Section paths and value names are normalised by every operation: parts
// trimmed, empty parts dropped, each word proper-cased.
#include "platform/AlmacenRegistro.h"

#include <QString>
#include <QVariant>

namespace Registry {

using AlmacenRegistro::HKEY;
inline constexpr qint32 HKEY_CURRENT_USER = static_cast<qint32>(AlmacenRegistro::HKEY_CURRENT_USER);
inline constexpr qint32 HKEY_LOCAL_MACHINE = static_cast<qint32>(AlmacenRegistro::HKEY_LOCAL_MACHINE);

// Hive of every access that does not force one; 0 counts as the machine hive.
extern qint32 RaizRegistro;

QString LeerValor(const QString& seccion, const QString& nombre);
QString LeerValorUsuario(const QString& seccion, const QString& nombre);
QString LeerValorMaquina(const QString& seccion, const QString& nombre);
void GrabaValor(const QString& seccion, const QString& nombre, const QString& texto);
void GrabaValorUsuario(const QString& seccion, const QString& nombre, const QString& texto);
void GrabaValorMaquina(const QString& seccion, const QString& nombre, const QString& texto);
// 0 when there was nothing to delete (a missing or empty value).
long BorraValor(const QString& seccion, const QString& nombre);
void BorraClave(const QString& seccion);
void CreaClave(const QString& seccion);
bool ExisteClave(const QString& seccion);
// Reads a value of an open key: a text for type 1, the number for type 4;
// -1 for any other type (the value is then empty).
long ConsultaValor(HKEY clave, const QString& nombre, QVariant& valor);
// Full key path below the hive; tipo 1 text, 4 32-bit number.
long AbreYGrabaValor(const QString& ruta, const QString& nombre, const QVariant& valor, int tipo);
long EstableceValor(HKEY clave, const QString& nombre, int tipo, const QVariant& valor);
QString NormalizaClave(const QString& ruta);
qint32 RaizActual();
void MuestraErrorSistema(long codigo, const QString& titulo, const QString& texto);

} // namespace Registry
