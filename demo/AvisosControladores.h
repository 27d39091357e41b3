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

// While it lives, every line Qt gives on this thread is a driver's: a
// driver's opening, whose lines after a lost link carry no name of theirs
// ("This version of PostgreSQL is not supported", libpq's "server closed
// the connection unexpectedly") and would blame a server that did nothing.
class EnApertura {
public:
    EnApertura();
    ~EnApertura();
    EnApertura(const EnApertura&) = delete;
    EnApertura& operator=(const EnApertura&) = delete;

private:
    const bool antes_;
};

} // namespace AvisosControladores
