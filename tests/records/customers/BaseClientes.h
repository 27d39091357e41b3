#pragma once
// The customer tests run on the records' database fixture, with the main
// dialect's concatenation set as the start-up sets it.
#include "records/BaseRegistros.h"

#include "data/Conexiones.h"
#include "data/Types.h"

namespace PruebasClientes {

class BaseClientes : public PruebasRegistros::BaseRegistros {
protected:
    void SetUp() override
    {
        PruebasRegistros::BaseRegistros::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (EsPostgres()) ConstantesInicio::OperadorConcatenacion = QStringLiteral("||");
        paisAnterior_ = Types::ParametrosEmpresa.Pais;
    }
    void TearDown() override
    {
        Types::ParametrosEmpresa.Pais = paisAnterior_;
        PruebasRegistros::BaseRegistros::TearDown();
    }
    QString Texto(const QString& s) { return Valor(s).toString(); }

private:
    QString paisAnterior_;
};

} // namespace PruebasClientes
