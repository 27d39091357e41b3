#pragma once
// List boxes and combos of the entry forms filled from the parameter table,
// the salespeople and the voucher-type table, with a few lookups of the
// same data. Unless said otherwise a loader clears the control first and
// selects the first item.
#include <QString>

class QWidget;

namespace RutinasPelvor {

// Price lists ("description;code"), appended to what the combo holds; the
// lists the user may not use are then removed.
void CargaListasPrecios(QWidget* combo);
// Deposits offered for a usage ("LSTA", "DMOV", "DREC", "DCPR", "DFAC"; any
// other usage offers all): "description-code", each item selected as asked.
void CargaDepositos(QWidget* lista, const QString& uso, bool seleccionar);
// Every entry of a family: "description-code", each item selected.
void CargaRangoTablas(QWidget* lista, const QString& familia, qint16 largoCodigo, qint16 largoDescripcion);
// Code of the first presentation whose factor is 1; empty when none.
QString CargaListaSI011();

// Salespeople: "number - name" in a list; "name;number" in a combo, only
// the active ones when asked (an empty result is reported).
void CargaVendedores(QWidget* lista);
void CargaVendedoresActivos(QWidget* combo, bool soloActivos);

// Voucher types whose mark (1..3) is set: "name;code"; nothing is selected.
void LlenaListaComprobantes(QWidget* combo, int marca);
QString NombreComprobante(const QString& codigo, int marca);
// Some voucher-copy row begins "SI141" + the prefix.
bool ListaCodigosComprobante(const QString& prefijo);
// The statement that opens the copy rows of a voucher kind and letter.
QString CodigosComprobantePorTipo(const QString& tipo, const QString& letra);
// The electronic document's name in place of the placeholder "#DC#".
QString NombreTipoCFE(const QString& nombre, const QString& tipo, const QString& letra);

} // namespace RutinasPelvor
