#pragma once
// A zip archive of one file, written with libzip (deflate, level 9): the
// batches of electronic documents travel that way.
#include <QByteArray>
#include <QString>

namespace ArchivoZip {

// Writes the archive rutaZip holding contenido under nombreInterno, in
// place of any file there. False, with the reason in *error, when the
// archive could not be written whole (no partial archive is left).
bool ComprimirUno(const QString& rutaZip, const QString& nombreInterno, const QByteArray& contenido,
                  QString* error = nullptr);

} // namespace ArchivoZip
