#pragma once
// The traceability file of one stock movement: its barcoded items (one line
// per serial number) for the outside traceability service.
#include <QString>

namespace RutinasZebrio {

// Writes the CSV file of the movement for the operation "FC", "MM", "RM" or
// "RI" into the company folder's "Verifarma" folder (made when missing).
// False only when the file could not be written; True also when there was
// nothing to write (then no file and no number is taken).
bool GeneraArchivoTrazabilidad(double fechaEmision, const QString& codigoMovimiento, const QString& numero,
                               const QString& letra, const QString& operacion);

} // namespace RutinasZebrio
