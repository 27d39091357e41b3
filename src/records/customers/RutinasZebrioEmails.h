#pragma once
// The e-mail lists of a customer or supplier in an editing grid: the kinds
// the grid offers, loading the stored lists and saving them back. A party
// "P" is a supplier, any other a customer.
#include "codes/Tabla.h"
#include "platform/ColumnaGrilla.h"

#include <QString>
#include <utility>
#include <vector>

namespace RutinasZebrio {

// The kinds of list offered to the party in the company's country, in order:
// (code, description).
std::vector<std::pair<QString, QString>> TiposEmail(const QString& Parte, const QString& Pais);
// Resets the array to rows 0 to 5 and offers the kinds of the company's
// country in the grid's first column, shown by their descriptions.
void CargaTiposEmail(const QString& Parte, TablaTexto& Grilla, GrillaValores& Columnas);
// Loads the stored lists of the code into rows 0 to 10 (kind, list).
void CargaEmails(const QString& Parte, const QString& Codigo, TablaTexto& Grilla);
// Replaces the stored lists of the code by the array's rows; a kind given
// twice is merged into one list.
bool GrabaEmails(const QString& Parte, const QString& Codigo, const TablaTexto& Grilla);

} // namespace RutinasZebrio
