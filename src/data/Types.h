#pragma once
// The company parameters record: one instance for the run, filled by the
// company parameters load at the end of opening the connections.
#include <QString>

namespace Types {

struct TipoParametrosEmpresa {
    // Country letter: " " Argentina, "P" Paraguay, "U" Uruguay, "B" Bolivia,
    // "R" Peru, "Z" Brazil, "M" Mexico, "C" Chile.
    QString Pais = QStringLiteral(" ");
    QString NombrePais = QStringLiteral("Argentina");
    QString NombreEmpresa;
    QString NombreEmpresa2;
    QString NombreEmpresa3;
    int DecimalesImporte = 0;     // decimals of local-currency amounts
    // Further fields are added by the loader's owner, named as the record's fields.
};

extern TipoParametrosEmpresa ParametrosEmpresa;

} // namespace Types
