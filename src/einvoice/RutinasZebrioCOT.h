#pragma once
// The transport permit (C.O.T.) of the Buenos Aires Province agency for one
// stock movement: the request file and its upload.
#include <QString>

namespace RutinasZebrio {

// Decides whether the movement needs a transport permit, writes the request
// file "TB_..." and, when the settings say so, uploads it and stores the
// permit on the movement. True when nothing had to be done, when only the
// file was to be written, or when the permit was stored. automatico: not
// asked for by the user (explanations are silent, exclusions apply).
bool SolicitaCOT(double fechaEmision, const QString& codigoMovimiento, const QString& numero, const QString& letra,
                 bool automatico);

} // namespace RutinasZebrio
