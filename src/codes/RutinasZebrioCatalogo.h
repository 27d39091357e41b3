#pragma once
// The catalogue of parameter tables: the header row of every table kept in
// TABLAS, naming it and reserving its code width.
#include <QString>
#include <vector>

namespace RutinasZebrio {

struct EncabezadoTabla {
    const char* clave;
    const char16_t* titulo;
    const char* ancho;
};

// The header writes in their order (a key may appear twice; the later write
// decides its title).
const std::vector<EncabezadoTabla>& CatalogoTablas();

// Writes every header unless "SI67000000000" (the last one) already exists:
// missing headers are inserted, existing ones get their title and width
// rewritten and keep their side columns.
void CreaEncabezadosTablas();

} // namespace RutinasZebrio
