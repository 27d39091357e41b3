#pragma once
// Journal-entry files of fixed-length records loaded into the accounting
// database in one transaction; records not imported go to "VRTRECH.DAT".
#include <QString>

namespace RutinasQuimel {

// Records an entry table of one run can hold.
inline constexpr int TopeAsientosImportacion = 20000;

// origen: the origin written for the older file kinds; tipoArchivo: "1" the
// current layout, "0", "8", "6", or any other kind for the 400-character
// layout; renumerar: new numbers, else the file's (existing entries skipped).
bool ImportaAsientos(const QString& origen, const QString& tipoArchivo, const QString& archivo, bool renumerar);

} // namespace RutinasQuimel
