#pragma once
// The few operations the list loaders and the permission routines need on
// list boxes, combos and text inputs, so that business code handles them
// without including widget headers. A list is a QComboBox or a QListWidget;
// a text input is a QLineEdit, an editable QComboBox or a QPlainTextEdit.
#include <QString>
#include <QStringList>

class QWidget;

namespace Controles {

// True for a QComboBox or a QListWidget.
bool EsLista(const QWidget* control);
int CantidadItems(const QWidget* lista);
QString TextoItem(const QWidget* lista, int indice);
void AgregarItem(QWidget* lista, const QString& texto);
// Several items at once (a sorted combo places them by its order).
void AgregarItems(QWidget* lista, const QStringList& textos);
void QuitarItem(QWidget* lista, int indice);
void Limpiar(QWidget* lista);
// -1 when nothing is selected.
int IndiceSeleccionado(const QWidget* lista);
void Seleccionar(QWidget* lista, int indice);
// Selected state of one item of a multi-select list box.
void MarcarItem(QWidget* lista, int indice, bool marcado);
bool ItemMarcado(const QWidget* lista, int indice);

// Multi-column combo set-up: items are columns joined by the delimiter; the
// value column says which column is the item's code (0 = code first). Kept
// as properties of the control ("ColDelim", "ValueCol", "CodigoPrimero").
void ConfigurarColumnas(QWidget* combo, const QString& delimitador, int columnaValor);

QString Texto(const QWidget* control);
void PonerTexto(QWidget* control, const QString& texto);
void Habilitar(QWidget* control, bool habilitado);
bool Habilitado(const QWidget* control);
// Only the characters of the table may be typed; an empty table lifts the
// restriction. The table is kept in the property "CharacterTable".
void LimitarCaracteres(QWidget* control, const QString& tabla);

// Settings of the multi-column combo (a QComboBox; any other list is a plain
// list). Kept as properties of the control so the view can apply them.
bool EsCombo(const QWidget* control);
// Sorted: items added afterwards go to their place by their first column
// (the text before the column delimiter), ignoring case (property "Sorted").
void Ordenar(QWidget* combo, bool ordenado);
bool Ordenado(const QWidget* combo);
// Column widths as the combo takes them, e.g. "1;25" (property "ColumnWidths").
void PonerAnchosColumnas(QWidget* combo, const QString& anchos);
QString AnchosColumnas(const QWidget* combo);
// Width of the drop-down list in pixels; 0 = as wide as the control.
void PonerAnchoDesplegable(QWidget* combo, int ancho);
int AnchoDesplegable(const QWidget* combo);
// Width of the control in twips (15 to the pixel), the unit forms were laid out in.
int AnchoTwips(const QWidget* control);
// Typing searches the items; mode 2 matches the typed prefix (property "AutoSearch").
void PonerBusquedaAutomatica(QWidget* combo, int modo);
// The drop-down shows whole rows only (property "IntegralHeight").
void PonerAlturaFilasEnteras(QWidget* combo, bool enteras);

// Replaces the text of one item, keeping its place and the selection.
void PonerTextoItem(QWidget* lista, int indice, const QString& texto);
// Check marks of a list view (a QListWidget whose items are checkable).
bool ItemTildado(const QWidget* lista, int indice);
void TildarItem(QWidget* lista, int indice, bool tildado);
// The caption of a label, frame, button or form.
QString Leyenda(const QWidget* control);
void PonerLeyenda(QWidget* control, const QString& texto);

void Mostrar(QWidget* control, bool visible);
bool Visible(const QWidget* control);

} // namespace Controles
