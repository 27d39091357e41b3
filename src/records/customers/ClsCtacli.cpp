/*
 * Binds the CTACLI table to the shared account engine. The column list becomes one Definicion,
 * built on first use, which the constructor hands to the base class. Leer and Existe pass the five
 * key parts on, and AntesDeInsertar fills missing numbers before a row is written.
 * BlanqueoCobranza and ActualizaVendedor bypass the full record update and send their own narrow
 * UPDATE statements.
 */
#include "records/customers/ClsCtacli.h"

#include "data/Vb.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    using C = ClsCtacli;
    Definicion d(QStringLiteral("CTACLI"), QStringLiteral("Cuenta Corriente"), RIVI_DEFCOLUMNAS(CLSCTACLI_COLUMNAS));
    // Leer and Existe list their key values in this same order, so a change in one has to be made
    // in the others.
    d.clave = {C::cCLIENTE, C::cCABEZA, C::cCODCABEZA, C::cAPLICADO, C::cCODAPLICAD};
    d.sellos = FormaSellos::Sentencia;
    d.sellosModificacion = true;
    d.Columna(C::cUSRANULACION).banderas |= SinComparar;
    for (int c : {C::cMONEDACAB, C::cCOMISIONML, C::cCOMISIONME}) d.Columna(c).banderas |= SinDiferencias;
    return d.Preparar();
}

const ParametrosCuenta& Cuenta()
{
    static const ParametrosCuenta p{"CTACLI", "CLIENTE", {{"TOTALML", "SALDOML"}, {"TOTALME", "SALDOME"}},
                                      "Cuenta Corriente "};
    return p;
}

} // namespace

const Definicion& ClsCtacli::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsCtacli::ClsCtacli() : CuentaCorriente(Definicion(), Cuenta()) {}

bool ClsCtacli::Leer(const QString& IDCliente, const QString& IDCabeza, const QString& IDCodcabeza,
                     const QString& IDAplicado, const QString& IDCodaplicad, bool MensajeInexistente,
                     const QString& poClausula)
{
    return LeerClave({IDCliente, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad}, MensajeInexistente, poClausula);
}

bool ClsCtacli::Existe(const QString& IDCliente, const QString& IDCabeza, const QString& IDCodcabeza,
                       const QString& IDAplicado, const QString& IDCodaplicad, bool MensajeExistente)
{
    return ExisteClave({IDCliente, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad}, MensajeExistente);
}

void ClsCtacli::AntesDeInsertar()
{
    // The base class hook runs first, so the fallbacks below see whatever it has set.
    CuentaCorriente::AntesDeInsertar();
    if (NROREAL().isEmpty()) NROREAL(NROINTERNO());
    if (Vb::Trim(NROREALCLI()).isEmpty()) NROREALCLI(Cliente());
}

bool ClsCtacli::BlanqueoCobranza(const QString& IDCliente, const QString& IDCabeza, const QString& IDCodcabeza)
{
    // Date 0 and empty text stand for no assignment. The last condition narrows the rows under the
    // head to the head row itself.
    return EjecutarEscritura(QStringLiteral("UPDATE CTACLI SET FECCOBRANZA = ") + LiteralFecha(0) +
                                 QStringLiteral(",COBASIGNADO = ") + Comillas(QString()) +
                                 CondicionCabeza(IDCliente, IDCabeza, IDCodcabeza) +
                                 CondicionFilaCabeza(IDCabeza, IDCodcabeza),
                             QStringLiteral("Blanqueando la Cobranza Asignada"));
}

bool ClsCtacli::ActualizaVendedor()
{
    QString lista;
    // Each changed column adds a piece with a leading comma, which mid(1) later drops: a new
    // salesperson 7 gives ,VENDEDOR='7' and then VENDEDOR='7'. With no change the method succeeds
    // without writing.
    for (int c : {cFECVENC, cVENDEDOR, cREFERENCIA, cXFILLER})
        if (Cambio(c)) lista += QLatin1Char(',') + QLatin1String(Def().columnas[size_t(c)].nombre) + QLatin1Char('=') + Literal(c);
    if (lista.isEmpty()) return true;
    return EjecutarEscritura(QStringLiteral("UPDATE CTACLI SET ") + lista.mid(1) + QStringLiteral(",USRMOD=") +
                                 Comillas(Usuario()) + QStringLiteral(",FECMOD=") + FechaHoraNow() +
                                 QStringLiteral(" WHERE CLIENTE = ") + Comillas(Cliente()) +
                                 QStringLiteral(" AND NROINTERNO = ") + Comillas(NROINTERNO()) +
                                 QStringLiteral(" AND CODAPLICAD = ") + Comillas(CODAPLICAD()),
                             QStringLiteral("Actualizando Cuenta Corriente"));
}
