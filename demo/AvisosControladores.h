#pragma once
// Qt's lines about its SQL drivers ("QPSQLDriver::rollbackTransaction:
// Database not open", after a lost connection) are not for the person at the
// terminal, who reads the tool's own message: the demo tools send them to a
// log file.
#include <QString>
#include <functional>

namespace AvisosControladores {

// From here on the drivers' lines go to the file destino names (appended,
// readable by owner and group only); while it names none they wait in memory.
// Qt's other lines go on as before.
void AlRegistro(std::function<QString()> destino);

// Writes the lines waiting to the file destino names now (a tool's end).
void Guardar();

} // namespace AvisosControladores
