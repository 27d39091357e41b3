#pragma once
// The grid commands that open a dialog or a menu: the pop-up menu and its
// dispatch, sort, find, column filter, layout, the exports, the clipboard
// and the printer. Dialogs receive the grid in GrillaActiva and its rows in
// ClonGrilla.
#include "grids/Grilla.h"
#include "grids/RecordsetGrilla.h"
#include "grids/RutinasGrilla.h"

#include <QString>
#include <functional>

class QDialog;
class QMenu;
class QWidget;
class QPrinter;
class clsConexion;

namespace RutinasGrilla {

extern Grilla* GrillaActiva;
extern RecordsetGrilla ClonGrilla;
// The order text handed to and from the sort dialog.
extern QString AuxiliarTexto;

// Shows a dialog modally. Tests set AlMostrarDialogo to drive it (it runs
// just before the dialog's event loop starts).
int MostrarModal(QDialog& dialogo);
extern std::function<void(QDialog&)> AlMostrarDialogo;
// Shows the pop-up menu; tests replace it to pick an item.
extern std::function<void(QMenu&)> MostrarMenu;
// The printer of ExportarImpresora (a PDF file in tests); null = the default printer.
extern std::function<void(QPrinter&)> PreparaImpresora;

void MenuGrilla(QWidget* formulario, Grilla& grilla, RecordsetGrilla& rs, const QString& nombreGrilla,
                clsConexion& con, const QString& base, const QString& condicion, QString& filtro, QString& orden,
                RecordsetGrilla* clon);
void MenuGrilla(QWidget* formulario, Grilla& grilla, ConsultaGrilla& c, clsConexion& con);

void OrdenarGrilla(QWidget* formulario, Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                   const QString& condicion, QString& filtro, QString& orden, RecordsetGrilla* clon);
void BuscarEnGrilla(Grilla& grilla, RecordsetGrilla& rs);
void FiltroColumna(QWidget* formulario, Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                   const QString& condicion, QString& filtro, const QString& orden, int columna, RecordsetGrilla* clon);
void ConfigurarGrilla(Grilla& grilla, RecordsetGrilla& rs, const QString& nombreGrilla);
void ExportarExcel(RecordsetGrilla& rs, Grilla& grilla);
void ExportarExcelArreglo(Grilla& grilla);
void ExportarArchivo(Grilla& grilla);
void ExportarPortapapeles(Grilla& grilla);
void ExportarImpresora(Grilla& grilla, const QString& titulo);
void CopiaCeldaPortapapeles(Grilla& grilla);

// Fills the hooks of the common form routines (general look, initial setup,
// F3 find) and the sheet chooser of the imports.
void EnlazaGanchos();

} // namespace RutinasGrilla
