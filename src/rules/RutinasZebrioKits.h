#pragma once
// A kit sold as one unit turned into two internal stock movements: its
// components out of stock at their average cost, and the kit in at their sum.
#include "codes/Tabla.h"

#include <QString>
#include <functional>

class ClsArticulo;
class ClsItcabeza;
class ClsItitems;

namespace RutinasZebrio {

// The stock entry of a movement ("A" annul, "N" new); filled at start-up,
// since the accounting entries build on these rules.
extern std::function<bool(const QString& operacion, ClsItcabeza& movimiento, TablaTexto& tabla, const QString& texto)>
    GeneraAsientoStockKit;
// The stock and cost posting of a movement line (moment, update last purchase
// "S", update average cost "S"): the cost routine; tests put their own in.
// Unset: the movements are written without stock posting.
extern std::function<bool(const QString& momento, const QString& actualizaUltimaCompra, const QString& actualizaPPP,
                          ClsArticulo& articulo, ClsItitems& item)>
    ActualizaCostoArticuloKit;

// The voucher's header and the kit's line; sets the line's costs (the caller saves it).
bool GeneraMovimientosKit(ClsItcabeza& comprobante, ClsItitems& linea);

} // namespace RutinasZebrio
