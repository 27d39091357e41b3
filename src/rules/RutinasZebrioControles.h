#pragma once
// Controls voucher entry runs before it accepts a voucher: the module
// periods, disabled voucher codes, disabled suppliers and salespeople.
// Dates are whole day numbers.
#include <QString>

namespace RutinasZebrio {

bool ControlaFechasModulos(double fecha, bool ventas, bool proveedores, bool fondos, bool stock, bool opcionesUsuario);
bool ControlaMovimientoInhabilitado(const QString& codigo, const QString& fila, bool mostrar);
bool ControlaProveedorInhabilitado(const QString& proveedor, bool mostrar);
bool ControlaVendedorInhabilitado(double fecha, const QString& vendedor);

} // namespace RutinasZebrio
