#pragma once
// The parameter table: rows of TABLAS (and of TABLASI09 for the numbering
// keys "SI091...") read and written by key, prefix scans, the header-row
// description, remembered file paths and the general company row "SI00100".
// Everything works on ConexionGestion through the data-access wrappers.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace RutinasQuimel {

// FUNCION of the key's row as exactly 100 characters; empty when no row.
QString LeerTablas(const QString& clave);
// Writes FUNCION of the key (update when present, else insert); returns the
// mode used, "U" or "I". Side columns are left alone.
QString GrabaClaveTablas(const QString& clave, const QString& funcion);

} // namespace RutinasQuimel

namespace RutinasZebrio {

// Side columns given explicitly: a column left unset keeps its stored value
// on update (and is NULL on insert).
struct ColumnasTablas {
    std::array<std::optional<QString>, 16> Alfa;    // 1..15
    std::array<std::optional<double>, 11> Nume;     // 1..10
};

// Full-row writer: "I" insert, "U" update, "D" delete the key, "L" delete
// every key beginning with the key (trailing blanks removed), "LSRT" the same
// with the key as given. Side columns come from AuxiliarAlfa(1..15) and
// AuxiliarNume(1..10); on update only the entries the caller filled (a text
// not blank, a number not 0) are written, so the others keep their values.
// The hand-over arrays are cleared afterwards, whatever happened.
bool GrabaTablas(const QString& modo, const QString& clave, const QString& funcion);
// The same with the side columns given explicitly (arrays untouched but cleared).
bool GrabaTablas(const QString& modo, const QString& clave, const QString& funcion,
                 const ColumnasTablas& columnas);
// Title of a parameter table from its header row; empty when none.
QString DescripcionTablaGeneral(const QString& tabla);

} // namespace RutinasZebrio

namespace RutinasGenerales {

// "TABLASI09" for the numbering keys, else "TABLAS".
QString TablaDeClave(const QString& clave);
// Keys of the table beginning with the prefix, in key order.
QStringList ClavesConPrefijo(const QString& tabla, const QString& prefijo);

// Remembered path of a setting ("SI" + code), completed against the base folder.
QString LeeParametroUsuario(const QString& codigo, const QString& carpetaBase);
// Stores the path, relative to the base folder when it lies inside it.
void GrabaParametroUsuario(const QString& codigo, const QString& ruta, const QString& carpetaBase);
// Code at 85-87 (kind "P") or 88-90 (other kinds) of "SI00100".
void GrabaCodigoDatosGenerales(const QString& codigo, const QString& tipo);
QString LeeCodigoDatosGenerales(const QString& tipo);
// Position 80 of "SI00100": "E", else "G".
QString LeeIndicadorDatosGenerales();
// Sets ParametrosEmpresa.HayPadronRUC (Paraguay with a filled SETRUCS table).
void ControlaPadronRUC();

} // namespace RutinasGenerales
