#pragma once
// The generic loader of parameter-table pickers and the fixed combos built
// on it: branches, periodicity, gross-income situations, retention types,
// and the provinces that carry a department code.
#include "codes/MatrizTexto.h"

#include <QString>

class QWidget;

namespace RutinasZebrio {

// Fills a combo (QComboBox: "code;description", sorted) or a plain list
// (QListWidget: "code-description", each item selected) with the entries of
// table "SI" + tabla + "1", narrowed by the purpose. A purpose beginning
// "EXT" comes back as "EXT". When nothing fits the person is told which
// option to fill in (table "41" gets ";Sin Uso" instead).
void CargaCombo(QWidget* control, const QString& tabla, qint16 largoCodigo, qint16 largoDescripcion,
                QString& proposito, bool incluye);
void CargaCombo(QWidget* control, const QString& tabla, qint16 largoCodigo, qint16 largoDescripcion,
                const QString& proposito, bool incluye = true);

// Branches (table 26) with the company's branch length; withAll appends ";Todas".
void CargaComboSucursales(QWidget* combo, const QString& proposito, bool conTodas);
void CargaComboPeriodicidad(QWidget* combo);
void CargaComboSituacionesIIBB(QWidget* combo);
void CargaComboTiposRetencion(QWidget* combo, bool conTodas);
// Provinces whose row has a department code at 76-77: column 1 the name,
// column 10 the province code.
void CargaProvinciasConDepartamento(MatrizTexto& tabla);

} // namespace RutinasZebrio
