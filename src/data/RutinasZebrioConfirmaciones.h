#pragma once
// The standard confirmations before a process that changes data: Yes/No,
// information icon, No preselected, a backup recommended.
#include <QString>

namespace RutinasZebrio {

// Empty message or title take the standard ones, which are handed back.
int ConfirmaProceso(QString& mensaje, QString& titulo);
int ConfirmaActualizacion(QString& mensaje, QString& titulo);
int ConfirmaDepuracion(QString& mensaje, QString& titulo);

} // namespace RutinasZebrio
