#pragma once
// State the job routines share between their files.
#include "printing/RutinasImpresion.h"
#include "platform/Archivos.h"

#include <QTextDocument>
#include <memory>

namespace RutinasImpresion::Interno {
extern std::unique_ptr<ArchivoExcelBiff> ArchivoExcel;
extern std::unique_ptr<LibroExcel> Libro;
extern std::unique_ptr<QTextDocument> DocumentoWord;
extern int ColumnaPuerto;
// Writes to the port of a text printer (lines wrap at 255 characters).
bool EscribePuerto(TrabajoImpresion& t, const QString& texto, bool salto, Archivos::Error* e = nullptr);
// The Retry/Cancel box of the printer preparation; true = retry, false
// (Cancelado set) = give up.
bool ErrorPreparacion(TrabajoImpresion& t, const QString& descripcion, int numero);
// Checks and opens the port of a text printer.
void AbrePuertoDOS(TrabajoImpresion& t);
} // namespace RutinasImpresion::Interno
