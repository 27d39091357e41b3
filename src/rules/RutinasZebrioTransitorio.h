#pragma once
// The transitory stock movement of a voucher being entered: a movement with
// an internal number whose lines take their goods out of stock while the
// voucher is typed. Its identity is kept in the registry per screen and
// company so that one left behind is removed the next time.
#include <QString>
#include <functional>

class ClsItcabeza;
class ClsItitems;

namespace RutinasZebrio {

// "AC" open, "AI" add the line, "BI" remove the line, "BT" remove the movement
// of the arguments, "BC" remove the screen's, "BL" remove those of the
// screens "MS", "FC" and "FM", "BZ" delete only the header.
bool MantieneITTransitorio(const QString& operacion, const QString& pantalla, double fecEmision, const QString& codMov,
                           QString& nroComp, const QString& letra, ClsItcabeza& cabeza, ClsItitems& item);

// Registry key of a screen's transitory movement.
QString ClaveITTransitorio(const QString& pantalla);

// Called with the number drawn, just before the header is written (tests
// use it to stand for another terminal).
extern std::function<void(const QString& numero)> AntesDeGrabarTransitorio;

} // namespace RutinasZebrio
