#pragma once
// Check of the database improvements each version needs: an improvement
// found applied is recorded in the parameter table; one neither recorded
// nor applied is warned about on every run.
#include <QString>
#include <vector>

namespace RutinasGenerales {

struct Mejora {
    QString version, tabla, columna;
};
// The improvements checked, in order.
const std::vector<Mejora>& ListaMejoras();
void ControlaMejoras();

} // namespace RutinasGenerales
