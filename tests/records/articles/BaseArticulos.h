#pragma once
// The article tests run on the records' database fixture.
#include "records/BaseRegistros.h"

namespace PruebasArticulos {

class BaseArticulos : public PruebasRegistros::BaseRegistros {
protected:
    void SetUp() override
    {
        PruebasRegistros::BaseRegistros::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // the server's version, as the settings give it: ROUND is cast on it
        if (EsPostgres()) con->SetVersionBaseDeDatos(QStringLiteral("16.0"));
    }
    void TearDown() override
    {
        if (con) {
            con->SetNMOD(QString());
            con->SetPAIS(QString());
            con->SetTalle(false);
        }
        PruebasRegistros::BaseRegistros::TearDown();
    }
    QString Texto(const QString& s) { return Valor(s).toString(); }
    void Articulo(const char* numero, const char* extra = "", const char* valores = "")
    {
        Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP%1) VALUES ('%2','Art %2'%3)")
                .arg(QLatin1String(extra), QLatin1String(numero), QLatin1String(valores)));
    }
};

} // namespace PruebasArticulos
