#pragma once
// The supplier tests run on the records' database fixture.
#include "records/BaseRegistros.h"

namespace PruebasProveedores {
using BaseProveedores = PruebasRegistros::BaseRegistros;
using PruebasRegistros::NombreMotor;
} // namespace PruebasProveedores
