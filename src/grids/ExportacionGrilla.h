#pragma once
// The writing side of the grid exports, without widgets: the spreadsheet
// dialog's process (workbook, csv, prn, txt, xls) over the rows of a
// recordset, and the file dialog's delimited, tab, "XLS" and HTML files over
// the rows of a grid. The dialogs gather the choices and call these.
#include "grids/Grilla.h"
#include "grids/RecordsetGrilla.h"

#include <QString>
#include <functional>
#include <vector>

namespace ExportacionGrilla {

struct Columna {
    QString campo;
    QString titulo;
    int tipo = 200;
};

// The extension of an output letter of the spreadsheet dialog.
QString ExtensionSalida(const QString& letra);
// One value as the text outputs write it (dates dd/mm/yyyy, regional decimals,
// trailing blanks removed; empty for no value).
QString TextoValor(const QVariant& valor);
// One line of a text output: quotes doubled; a field holding the list
// separator, the line's own separator, a quote, CR or LF is enclosed in quotes.
QString LineaTexto(const QStringList& campos, const QString& separador, const QString& separadorLista);

// The file-name part taken from a typed sheet name: letters, digits, blanks,
// "-" and "_" only; "Exportacion" when nothing is left.
QString NombreArchivoHoja(const QString& hoja);

struct ProcesoExcel {
    QString salida;               // "E", "C", "R", "T", "X"
    QString archivo;              // file outputs: the name without extension
    QString hoja;                 // workbook: the sheet's name
    QString tituloGrilla;         // the grid's caption (title row of the workbook)
    std::vector<Columna> columnas;
    int registros = 0;            // 0 all rows, 1 the selected rows, 2 the active row
    std::vector<QVariant> marcas; // the grid's selected bookmarks, in their order
    int anunciados = 0;
    // before each row: the counter and the label text
    std::function<void(int contador, const QString& etiqueta)> progreso;
    // after each row: "" go on, "G" stop keeping, "C" stop discarding
    std::function<QString()> pedido;
    // workbook output: the folder the .xlsx is written into (temporary when empty)
    QString carpetaLibro;
};

// Runs the export. Returns the stop request ("", "G" or "C"); on a failure
// false with the reason, and nothing is left of a file output.
bool Ejecuta(ProcesoExcel& p, RecordsetGrilla& rs, QString& pedido, QString* error, QString* archivoEscrito);

// The file dialog's outputs over the grid's rows: registros 0 all rows, 1 the
// selected rows, 2 the current row. Returns the rows written, -1 on failure.
int EscribeDelimitado(Grilla& grilla, const QString& ruta, const QString& delimitador, const QString& entrecomillado,
                      bool encabezado, int registros, QString* error);
int EscribeHtml(Grilla& grilla, const QString& ruta, const QString& tag, int registros, QString* error);
// Rows of the grid in the order the dialog writes them.
std::vector<int> FilasGrilla(Grilla& grilla, int registros);
QString EscapaHtml(const QString& texto);

} // namespace ExportacionGrilla
