#pragma once
#include "codes/Tabla.h"
