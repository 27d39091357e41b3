#pragma once
// The services' connectivity checks: each "dummy" operation answers the
// state of its application, database and authorisation servers (no ticket
// needed), and the version-0 service's last request identifier.
#include <QString>

namespace AFIPWS {

// True when the three servers answered OK; with mostrar, the states are shown.
bool FEDummy(QString& respuesta, bool mostrar);
bool MTXCADummy(QString& respuesta, bool mostrar);
bool FEXDummy(QString& respuesta, bool mostrar);
bool FCEDummy(QString& respuesta, bool mostrar);
bool ConstanciaInscripcionDummy(QString& respuesta, bool mostrar);
// True when an answer without error arrived; ultimo is its identifier.
bool FEUltNroRequest(QString& respuesta, qint64& ultimo, bool mostrar);

} // namespace AFIPWS
