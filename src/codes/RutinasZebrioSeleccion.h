#pragma once
// Selections of multi-select lists, ";"-separated code lists and letter
// strings turned into SQL conditions; selection flips and check marks; the
// departments and sectors of a user as a condition; the combo routines that
// select by text and mark codes in use. A list item's code is its first two
// characters unless said otherwise.
#include "codes/MatrizTexto.h"

#include <QString>

class QWidget;

namespace RutinasZebrio {

// column + " IN (" + literals of prefix + each non-blank part + ")"; empty
// when no part is non-blank.
QString ArmaCondicionIn(const QString& lista, const QString& columna, const QString& prefijo);
// The same with one value per non-blank character.
QString ArmaCondicionInLetras(const QString& letras, const QString& columna, const QString& prefijo);
// Nothing selected gives a condition no code matches (prefix + "..").
QString ArmaCondicionSeleccion(const QWidget* lista, const QString& columna, const QString& prefijo);
// "Todos" when every item is selected, else the selected codes joined by "-".
QString TextoSeleccion(const QWidget* lista);
// The selected codes, two characters each, without separator.
QString CodigosSeleccionados(const QWidget* lista);
// Flips the selection of every item; mode 1 on a voucher-code list
// ("code-kind-name") flips only the items of the current item's kind.
void InvierteSeleccion(QWidget* lista, qint16 modo);
// Every check mark becomes the opposite of the current row's.
void InvierteMarcasLista(QWidget* lista);
// The user's departments or sectors (RUDITEMS); none gives column + " IN ('xz')".
QString CondicionDepartamentosUsuario(const QString& usuario, const QString& columna, const QString& prefijo);
QString CondicionSectoresUsuario(const QString& usuario, const QString& columna, const QString& prefijo);

// Selects the item of that text; a text no item has keeps the selection.
void SeleccionaTextoCombo(QWidget* combo, const QString& valor);
// Marks with "*" as 4th character the items whose first two characters are
// a code of the table (column 0); others lose the mark.
void MarcaItemsCombo(QWidget* combo, const MatrizTexto& tabla);
// Condition over the selected items' codes (their first largoCodigo
// characters, trimmed); empty when nothing is selected.
QString CondicionSeleccionLista(const QWidget* lista, const QString& columna, qint16 largoCodigo);

} // namespace RutinasZebrio
