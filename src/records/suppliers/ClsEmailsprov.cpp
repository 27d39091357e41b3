/*
 * Ties the generic record EmailsPorTipo to the table EMAILSPROV, keyed by supplier and kind, by
 * handing its constructor the shared table description and a fixed set of parameters.
 */
#include "records/suppliers/ClsEmailsprov.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("EMAILSPROV"), QStringLiteral("Emails Proveedor"),
                 RIVI_DEFCOLUMNAS(CLSEMAILSPROV_COLUMNAS));
    d.clave = {ClsEmailsprov::cPROVEEDOR, ClsEmailsprov::cTIPO};
    return d.Preparar();
}

const ParametrosEmails kEmails{"PROVEEDOR", "Emails Proveedor ", "Emailsprov ", false};

} // namespace

const Definicion& ClsEmailsprov::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsEmailsprov::ClsEmailsprov() : EmailsPorTipo(Definicion(), kEmails) {}
