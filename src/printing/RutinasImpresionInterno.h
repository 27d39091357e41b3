#pragma once
// State the job routines share between their files.
#include "printing/RutinasImpresion.h"
#include "platform/Archivos.h"

#include <memory>

class QTextDocument;   // the document of output "W", complete where it is made

namespace RutinasImpresion::Interno {
extern std::unique_ptr<ArchivoExcelBiff> ArchivoExcel;
extern std::unique_ptr<LibroExcel> Libro;
extern std::unique_ptr<QTextDocument> DocumentoWord;
extern int ColumnaPuerto;
// Set when the "X" file was stopped (row limit, a failed write): the job's
// later lines write nothing and its close removes the file.
extern bool PlanillaDetenida;
// Output files of a job (page files, text and delimited files, the port of
// a text printer), buffered; numbered from 1000 so that they never meet the
// numbered files of the common routines.
bool AbreSalida(const QString& ruta, qint16& numero, Archivos::Error* e);
bool EscribeSalida(qint16 numero, const QByteArray& datos, Archivos::Error* e);
bool EscribeLineaSalida(qint16 numero, const QString& texto, Archivos::Error* e);
void CierraSalida(qint16 numero);
// Writes to the port of a text printer (lines wrap at 255 characters).
bool EscribePuerto(TrabajoImpresion& t, const QString& texto, bool salto, Archivos::Error* e = nullptr);
// The Retry/Cancel box of the printer preparation; true = retry, false
// (Cancelado set) = give up.
bool ErrorPreparacion(TrabajoImpresion& t, const QString& descripcion, int numero);
// Checks and opens the port of a text printer.
void AbrePuertoDOS(TrabajoImpresion& t);
} // namespace RutinasImpresion::Interno
