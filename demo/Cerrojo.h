#pragma once
// One build at a time per installation folder: a lock on the folder itself
// (while it is not made, a lock file beside it, in its parent, taken before
// it is made); and the signals a build heeds, with the steps tests cut at.
#include <QString>
#include <csignal>

namespace Instalacion {

class Cerrojo {
public:
    // carpeta: the installation folder, with its "/" (made once the lock is held).
    explicit Cerrojo(QString carpeta);
    ~Cerrojo();   // the lock goes
    Cerrojo(const Cerrojo&) = delete;
    Cerrojo& operator=(const Cerrojo&) = delete;

    // The folder's lock, without waiting: false with one line in *error when
    // another build holds it or it cannot be taken. A folder not yet made is
    // held by the file beside it; TomarCarpeta then holds the folder itself
    // once it is there.
    bool Tomar(QString* error);
    bool TomarCarpeta(QString* error);

private:
    QString carpeta_, cerrojo_;
    int fd_ = -1, fdCarpeta_ = -1;
};

// The signal that stopped the build (SIGINT, SIGTERM, SIGHUP), 0 while none:
// the handlers only note it; the build stops at its next step.
int SenalRecibida();
// "La creación se interrumpió (SIGINT)." for the signal noted.
QString Interrupcion();
// The build took the signals noted so far and undoes: its waits on a server
// run under their bounds again, until another signal cuts them.
void SenalAtendida();
// Those handlers while it lives; the earlier ones come back with its end,
// the signal noted stays noted (a second one does not replace it). A signal cuts
// the wait on a server in course, and every one begun until the build takes
// it, as the wait's bound would.
class AtencionSenales {
public:
    AtencionSenales();
    ~AtencionSenales();
    AtencionSenales(const AtencionSenales&) = delete;
    AtencionSenales& operator=(const AtencionSenales&) = delete;

private:
    struct sigaction* antes_;
};
// Tests stop the build at a step: RIVI12_INSTALACION_SENAL="step:N" sends
// signal N to the process group when the step named is done.
void Paso(const char* nombre);

} // namespace Instalacion
