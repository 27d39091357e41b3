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

// The workbook's sheets in their order. False with the reason when the file
// cannot be read.
bool Leer(const QString& archivo, std::vector<HojaPlanilla>& hojas, QString* error);

} // namespace LectorPlanilla
