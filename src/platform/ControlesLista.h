#pragma once
// The few operations the list loaders and the permission routines need on
// list boxes, combos and text inputs, so that business code handles them
// without including widget headers. A list is a QComboBox or a QListWidget;
// a text input is a QLineEdit, an editable QComboBox or a QPlainTextEdit.
#include <QString>

class QWidget;

namespace Controles {

// True for a QComboBox or a QListWidget.
bool EsLista(const QWidget* control);
int CantidadItems(const QWidget* lista);
QString TextoItem(const QWidget* lista, int indice);
void AgregarItem(QWidget* lista, const QString& texto);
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

} // namespace Controles
