#pragma once
// Gross-income taxpayer rolls of the provincial agencies: recognising a
// downloaded roll and confirming it, writing its reduced copy (one line per
// taxpayer, fields separated by ";", Windows-1252 with CR LF, byte for byte
// from the roll), describing the copy in Schema.ini, and the supplier
// embargo roll looked up by CUIT.
#include <QString>

namespace RutinasZebrio {
// Regime "P", "R", "C" (Tucumán coefficients), "PC" (Tucumán contributors)
// or any other for rolls without regime. A blank title gives the default.
bool ValidaPadronIIBB(const QString& ruta, const QString& jurisdiccion, const QString& regimen, const QString& titulo);
// False only when the supplier is in the embargo roll of the month before
// the date and the person chose not to go on.
bool ControlaEmbargoProveedor(const QString& cuit, double fecha);
// The embargo roll of the month before the date, or empty.
QString PadronEmbargo(double fecha);
// Looks an 11-digit CUIT up in an embargo roll: by halving over 154-byte
// records when the first line is 152 characters long, else line by line.
// `lecturas` gets the records (or lines) read.
bool BuscaEnPadronEmbargo(const QString& ruta, const QString& cuit, double& importe, int& lecturas);
} // namespace RutinasZebrio

namespace RutinasPelvor {
bool CopiaPadronIIBB(QString& ruta, const QString& jurisdiccion, const QString& regimen);
bool CopiaPadronRetenciones(const QString& ruta, QString& copiaPercepciones, QString& copiaRetenciones);
bool CopiaPadronCoeficientes(const QString& padronCoeficientes, const QString& padronContribuyentes,
                             QString& copiaCoeficientes, QString& copiaContribuyentes);
bool GrabaSchemaIni(const QString& copia, const QString& tipo);
QString CopiaArchivo(const QString& origen, const QString& nuevoNombre);
} // namespace RutinasPelvor
