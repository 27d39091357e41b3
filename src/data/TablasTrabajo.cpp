/*
 * Holds the shared work tables with the routines that size or blank them, discarding earlier
 * contents, and that sort the action catalogue.
 */
#include "data/TablasTrabajo.h"

#include <utility>

namespace ConstantesInicio {

std::vector<QString> TablaTextos(51);
std::vector<std::array<QString, 2>> TablaOpciones;

void PreparaTablaOpciones()
{
    TablaOpciones.assign(112, {});
    OrdenaTablaOpciones();
}

void OrdenaTablaOpciones()
{
    bool cambio = true;
    while (cambio) {
        cambio = false;
        // Written as i + 1 < size() because size() is unsigned: on an empty table size() - 1 would
        // wrap around.
        for (size_t i = 0; i + 1 < TablaOpciones.size(); ++i) {
            // Equal codes are not swapped, so duplicates keep their order and the loop ends.
            if (TablaOpciones[i][0] > TablaOpciones[i + 1][0]) {
                std::swap(TablaOpciones[i], TablaOpciones[i + 1]);
                cambio = true;
            }
        }
    }
}

} // namespace ConstantesInicio

namespace RutinasZebrio {

std::vector<EntradaAcumStock> AcumuladoStock;

void LimpiaTablaTextos()
{
    auto& t = ConstantesInicio::TablaTextos;
    t.assign(t.size(), QString());
}

void InicializaAcumStock()
{
    AcumuladoStock.assign(8001, EntradaAcumStock{});
}

} // namespace RutinasZebrio

namespace RutinasPelvor {

std::vector<QString> TablaNumeros;
std::vector<QString> TablaNumeros2;

void InicializaTablasGlobales()
{
    TablaNumeros.assign(1201, QString());
    TablaNumeros2.assign(1201, QString());
}

} // namespace RutinasPelvor
