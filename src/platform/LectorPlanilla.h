#pragma once
// Reading of spreadsheet workbooks: ".xls" (BIFF 2 to 8) and ".xlsx" (the
// sheet XML and the shared strings inside the zip). A sheet comes back as
// rows of values (texts, numbers, dates), the first row as it stands.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct HojaPlanilla {
    QString nombre;
    std::vector<std::vector<QVariant>> filas;   // row 0 first; trailing empty cells dropped
};

namespace LectorPlanilla {

// Largest workbook file read.
inline constexpr qint64 MaximoPlanilla = 256LL * 1024 * 1024;

// The workbook's sheets in their order. False with the reason when the file
// cannot be read: not a regular file, too large, damaged, a part missing or
// not XML, a DTD, a cell outside the format's grid, a shared text that does
// not exist or a number that is not one.
bool Leer(const QString& archivo, std::vector<HojaPlanilla>& hojas, QString* error);

} // namespace LectorPlanilla
