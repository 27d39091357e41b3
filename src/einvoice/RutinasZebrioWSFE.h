#pragma once
// Tribute lines of the authorisation request and fixed-width numbers.
#include <QString>
#include <QStringList>
#include <vector>

class ClsCtacliWSFE;

namespace RutinasZebrio {

// The perception grid of a voucher: one row per perception, nine texts
// (0 jurisdiction, 4 rate, 5 local amount, 6 foreign amount).
using GrillaPercepciones = std::vector<QStringList>;

// Fills tribute line r of the record from grid row r; columnaImporte is 5
// (local currency) or 6 (foreign currency). Rows beyond the record's 51
// lines are not taken.
void CargaTributosWSFE(ClsCtacliWSFE& registro, const GrillaPercepciones& grilla, qint16 columnaImporte);

QString FormatoNumeroFijo(double valor, qint16 enteros, qint16 decimales, const QString& separador);

} // namespace RutinasZebrio
