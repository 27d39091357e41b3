/*
 * Ties the CTAPRO table to the shared record engine. The column definition and the account
 * parameters are each built once, on first use, and handed to the base constructor; reading and
 * existence checks only pass their five key values on.
 */
#include "records/suppliers/ClsCtapro.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("CTAPRO"), QStringLiteral("Cuenta Corriente"),
                 RIVI_DEFCOLUMNAS(CLSCTAPRO_COLUMNAS));
    // The order matters: Leer and Existe pass their arguments by position in this same order.
    d.clave = {ClsCtapro::cPROVEEDOR, ClsCtapro::cCABEZA, ClsCtapro::cCODCABEZA, ClsCtapro::cAPLICADO,
               ClsCtapro::cCODAPLICAD};
    d.sellos = FormaSellos::Sentencia;
    d.sellosModificacion = true;
    // A change to this column alone gives "U" nothing to write, though Diferencias still lists it.
    d.columnas[ClsCtapro::cUSRANULACION].banderas |= SinComparar;
    d.columnas[ClsCtapro::cMONEDACAB].banderas |= SinDiferencias;
    return d.Preparar();
}

const ParametrosCuenta& Cuenta()
{
    static const ParametrosCuenta p{
        "CTAPRO", "PROVEEDOR", {{"TOTALML", "SALDOML"}, {"TOTALME", "SALDOME"}, {"TOTALMT", "SALDOMT"}}};
    return p;
}

} // namespace

const Definicion& ClsCtapro::Definicion()
{
    // Static because each object keeps a pointer to its definition, which must outlive it.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsCtapro::ClsCtapro() : CuentaCorriente(Definicion(), Cuenta()) {}

bool ClsCtapro::Leer(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza,
                     const QString& IDAplicado, const QString& IDCodaplicad, bool MensajeInexistente,
                     const QString& poClausula)
{
    return LeerClave({IDProveedor, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad}, MensajeInexistente, poClausula);
}

bool ClsCtapro::Existe(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza,
                       const QString& IDAplicado, const QString& IDCodaplicad, bool MensajeExistente)
{
    return ExisteClave({IDProveedor, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad}, MensajeExistente);
}

