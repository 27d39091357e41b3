#pragma once
// Whether a parameter entry's code is still referred to by a business
// record before the entry is deleted.
#include <QString>
#include <QVector>

namespace RutinasZebrio {

// One reference of a family's chain: a table and its column holding the code.
struct ReferenciaCodigo {
    const char* familia;
    const char* tabla;
    const char* columna;
};
// Every reference, in the order each family's chain is tried.
const QVector<ReferenciaCodigo>& ReferenciasCodigos();

// True when no record refers to the code; otherwise tells the person
// ("Eliminar Código") and returns false.
bool CodigoTablaEnUso(const QString& familia, const QString& codigo);

} // namespace RutinasZebrio
