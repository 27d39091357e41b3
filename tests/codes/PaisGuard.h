#pragma once
// Restores the company parameters a test changes.
#include "data/Types.h"

struct ParametrosGuardados {
    Types::TipoParametrosEmpresa copia = Types::ParametrosEmpresa;
    ~ParametrosGuardados() { Types::ParametrosEmpresa = copia; }
};

inline void PonerPais(const char* letra) { Types::ParametrosEmpresa.Pais = QString::fromLatin1(letra); }
