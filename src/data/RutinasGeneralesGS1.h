#pragma once
// GS1 element strings (the text of a GS1-128 or GS1 DataMatrix barcode):
// application identifiers followed by their data.
#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace RutinasGenerales {

// One identifier read from the string: identifier, description, value.
struct FilaGS1 {
    QString identificador;
    QString descripcion;
    QString valor;
};
// Always 101 rows (0 to 100); rows after the last one filled stay empty.
using TablaGS1 = std::vector<FilaGS1>;
inline constexpr int FilasGS1 = 101;

// Splits the string into the table (recreated empty each time). Texts shorter
// than 24 characters once trimmed are not read; the first unknown identifier
// ends the reading, and so does a full table.
void IdentificadoresGS1(const QString& CodigoGS1, TablaGS1& Descompuesto);
// The value of the first occurrence of the identifier; the dates "11", "15"
// and "17" as dd/mm/yyyy (year or month 00: today's; day 00: the month's last
// day). hoy defaults to the current date.
QString ValorIdentificadorGS1(const QString& CodigoGS1, const QString& Dato, const QDate& hoy = QDate());
// The expiry date ("17") as dd/mm/yyyy, or the text itself when it has none.
QString VencimientoGS1(const QString& CodigoGS1, const QDate& hoy = QDate());
// The serial number ("21"), or the text itself when it has none; trimmed and
// cut to its last 15 characters.
QString SerieGS1(const QString& CodigoGS1);
// The full year of a two-digit GS1 year: within 49 years ahead and 50 years
// behind the current one.
int AnioGS1(int aa, const QDate& hoy);

} // namespace RutinasGenerales
