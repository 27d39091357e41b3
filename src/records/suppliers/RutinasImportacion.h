#pragma once
// Import orders as their screens show them: the containers, the expenses (one
// row per concept, with the supplier vouchers charged to it) and the items of
// one order, loaded into the text arrays their grids show, with the per-row
// figures and the footer totals; and the list of expense concepts for a combo
// and for a grid column's value items. Reads only.
//
// An order is named by three texts: order number, sequence and history.
// Amounts travel in the arrays as formatted text.
#include "codes/Tabla.h"
#include "platform/ColumnaGrilla.h"

#include <QString>

class QWidget;

namespace RutinasImportacion {

// Rows of the expense array: one per concept code 01 to 40.
inline constexpr int kConceptos = 40;

// The containers of the order into the caller's array (bounds kept): row
// number "01".., DESCRIPCION, TIPO, OBSERVACIONES. An order with more
// containers than the array has rows is reported and not loaded further
// (false).
bool CargaContenedores(const QString& orden, const QString& secuencia, const QString& historico,
                       TablaTexto& contenedores, GrillaValores& grilla);
// The expense concepts with the order's figures and linked vouchers; the
// array is dimensioned here (rows 0-39, columns 0-15). Ends with the totals.
void CargaGastos(const QString& orden, const QString& secuencia, const QString& historico, TablaTexto& gastos,
                 GrillaValores& grilla);
// The concepts as "code;description" items of a combo, then ";No Aplica";
// the first selected.
void CargaListaConceptos(QWidget* combo);
// The concepts as value items (code -> description) of the grid column of
// that name, translation on. Any failure ends it silently.
void AtributosGastos(GrillaValores& grilla, const QString& columna);
// The expense array with its initial values and the concept names (the
// "SI691" parameter rows rename them).
void ConceptosGastos(TablaTexto& gastos);
// The items of the order into the caller's array (bounds kept) and their
// sizes into the size array (as many rows as the item array). An order with
// more items than the array has rows is reported and not loaded further
// (false). Ends with the totals.
bool CargaItems(const QString& orden, const QString& secuencia, const QString& historico, TablaTexto& items,
                TablaTexto& talles, GrillaValores& grilla);
// Footer sums of the item array.
void TotalesItems(GrillaValores& grilla, const TablaTexto& items);
// Footer sums of the expense array and the shares of each concept (columns
// 10 and 13).
void TotalesGastos(GrillaValores& grilla, TablaTexto& gastos);
// The increase of CALCULADO over TOTAL (column 9) and CALCULADO per unit
// (column 10) of one item row.
void CalculaRenglonItem(TablaTexto& items, int fila);

} // namespace RutinasImportacion
