#pragma once
// Spreadsheet and text-file imports as read-only, disconnected recordsets:
// a workbook's sheet (".xls" or ".xlsx"), a delimited or fixed-width text
// file of a folder (its Schema.ini section describes it when present, else it
// is read as CSV with a header row), the check of a source table's columns
// against a destination, the copy of rows by field name and the access of a
// sheet's fields by column letter.
// Bounds: a workbook is read within the bounds of LectorPlanilla.h, and an
// import reads the one sheet it opens; the recordset of a sheet, a range or
// a text file holds at most LectorPlanilla::MaximoCeldas cells and
// LectorPlanilla::MaximoMemoriaCeldas bytes (rows times fields, every row as
// wide as the widest, and the texts made of numbers in a text column,
// counted before it is built), a text file at most 256 MB, 16,384 fields a
// line and 16,384 columns in its Schema.ini section. The rows read are let go
// as the recordset takes them. Past a bound, or when memory runs out, the
// import ends with its box and answers False; it never ends the program.
#include "grids/RecordsetGrilla.h"
#include "platform/LectorPlanilla.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class clsConexion;

namespace RutinasBaseDatos {

// An open workbook.
struct ConexionPlanilla {
    QString archivo;
    QString proveedor;     // "Microsoft.ACE.OLEDB.12.0" for .xlsx, else "Microsoft.Jet.OLEDB.4.0"
    QString propiedades;   // "Excel 12.0 Xml;HDR=Yes;IMEX=1" or "Excel 8.0;HDR=Yes;IMEX=1"
    std::shared_ptr<LectorPlanilla::Libro> libro;
    // Each sheet's head (its first two rows and whether more follow): what
    // tells a usable sheet, read without reading the sheets whole.
    std::vector<HojaPlanilla> hojas;
    bool abierta = false;
    void Close();
};

// An open folder of text files.
struct ConexionArchivoTexto {
    QString carpeta;
    QString propiedades;
    bool abierta = false;
    void Close() { abierta = false; }
};

bool ConexionExcel(ConexionPlanilla& con, const QString& archivo);
bool ConexionTexto(ConexionArchivoTexto& con, const QString& carpeta, const QString& propiedades);
// Sheet names as the workbook lists them: name + "$", in apostrophes when
// the name holds a blank.
QStringList TablasPlanilla(const ConexionPlanilla& con);
QString SeleccionaHojaExcel(ConexionPlanilla& con, const QString& rango);
bool AbrirHojaExcel(RecordsetGrilla& rs, const QString& archivo, QString& hoja, const QString& rango);
bool AbrirArchivoTexto(RecordsetGrilla& rs, const QString& carpeta, const QString& propiedades, const QString& archivo,
                       int indiceOptimizar);
bool ControlaCampos(clsConexion& destino, clsConexion& origen, const QString& tabla);
void CopiaCampos(RecordsetGrilla& destino, RecordsetGrilla& origen, int modo);
QString ValorColumnaPlanilla(const RecordsetGrilla& rs, const QString& letra);
QString NombreColumnaPlanilla(const RecordsetGrilla& rs, const QString& letra);

// The sheet chooser: the list of names joined by character 28 in, the
// chosen name + "$" (or "Cancelo") out. Filled by the sheet dialog.
extern std::function<QString(const QString& lista)> ElegirHoja;

// A recordset from a sheet's rows: the first row names the fields; a column
// whose values are all numbers (or all dates) keeps that kind, any other
// column is read as text. Every row is as wide as the widest, so rows times
// that width must stay within LectorPlanilla::MaximoCeldas, and what they
// take within LectorPlanilla::MaximoMemoriaCeldas: false with the reason
// otherwise, before anything is built. Each row is let go as it is taken.
bool RecordsetDeFilas(std::vector<std::vector<QVariant>>&& filas, bool encabezado, RecordsetGrilla& rs,
                      QString* error = nullptr);

} // namespace RutinasBaseDatos
