/*
 * Reads, checks, deletes and renumbers rows of PLANCTAS, whose key is NROCUENTA, on top of the
 * general record class. The table's definition is built once and shared by all instances. Most
 * methods pass the caller's key through ResolverClaves before quoting it into their SQL. Rows of
 * MOVFDOSI point to an account by CUENTA, so deletion and renumbering have to take that table into
 * account.
 */
#include "accounting/ClsPlanctas.h"

#include "data/Vb.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    using P = ClsPlanctas;
    Definicion d(QStringLiteral("PLANCTAS"), QStringLiteral("Ctas de Fondos"), RIVI_DEFCOLUMNAS(CLSPLANCTAS_COLUMNAS));
    d.clave = {P::cNROCUENTA};
    d.sellos = FormaSellos::Sentencia;
    d.sellosModificacion = true;
    // These are the same two columns that Renumerar fills by hand, since it writes its own UPDATE
    // statement.
    d.selloFecMod = QStringLiteral("FECMODI");
    d.selloUsrMod = QStringLiteral("USRMODI");
    // The flag is added with |= so that those the column already has are kept.
    d.Columna(P::cFECALTA).banderas |= ConHora;
    d.Columna(P::cFECMODI).banderas |= ConHora;
    return d.Preparar();
}

} // namespace

const Definicion& ClsPlanctas::Definicion()
{
    // Built on the first call and kept until the program ends, so the reference handed to the base
    // class stays valid.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsPlanctas::ClsPlanctas() : RegistroEntidad(Definicion()) {}

QString ClsPlanctas::TextoInexistente(const QStringList& claves) const
{
    return QStringLiteral("Cuenta ") + claves.value(0) + QStringLiteral(" Inexistente.");
}

QString ClsPlanctas::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Cuenta ") + claves.value(0) + QStringLiteral(" Existente.");
}

// A new row starts with no modification date or user, even if the object still holds those of a
// row read before.
void ClsPlanctas::AntesDeInsertar()
{
    FECMODI(0);
    USRMODI(QString());
}

bool ClsPlanctas::Leer(const QString& IDNroCuenta, bool MensajeInexistente, const QString& poClausula)
{
    if (!Vb::Trim(poClausula).isEmpty()) return LeerClave({IDNroCuenta}, MensajeInexistente, poClausula);
    const QString clave = ResolverClaves({IDNroCuenta}).value(0);
    // A key with "=" in front searches by EQUIVALENC: "=1105" looks for EQUIVALENC 1105, while
    // "1105" looks for NROCUENTA 1105. A lone "=", or one followed only by blanks, is taken as an
    // account number.
    if (clave.startsWith(QLatin1Char('=')) && !Vb::Trim(clave.mid(1)).isEmpty())
        return LeerSentencia(QStringLiteral("SELECT * FROM PLANCTAS WHERE EQUIVALENC = ") + Comillas(clave.mid(1)),
                             TituloLeer(), MensajeInexistente, TextoInexistente({clave}));
    return LeerSentencia(QStringLiteral("SELECT * FROM PLANCTAS WHERE NROCUENTA = ") + Comillas(clave), TituloLeer(),
                         MensajeInexistente, TextoInexistente({clave}));
}

bool ClsPlanctas::Existe(const QString& IDNroCuenta, bool MensajeExistente)
{
    return ExisteClave({IDNroCuenta}, MensajeExistente);
}

// Does not look at MOVFDOSI itself; VerificarEliminacion is the method that does, and has to be
// called first.
bool ClsPlanctas::Eliminar(const QString& IDNroCuenta)
{
    const QString clave = ResolverClaves({IDNroCuenta}).value(0);
    return EjecutarEscritura(BorraDe() + QStringLiteral(" PLANCTAS WHERE NROCUENTA = ") + Comillas(clave),
                             QStringLiteral("Eliminando Cuenta de Fondos"));
}

bool ClsPlanctas::VerificarEliminacion(const QString& IDNroCuenta, bool MensajeEliminacion)
{
    const QString clave = ResolverClaves({IDNroCuenta}).value(0);
    return VerificarEnOrden({{QStringLiteral("SELECT CUENTA FROM MOVFDOSI WHERE CUENTA = ") + Comillas(clave),
                              QStringLiteral("Cuenta ") + clave + QStringLiteral(" con Movimientos. No puede ser Eliminada.")}},
                            MensajeEliminacion);
}

// The movements are moved to the new number first, and if that fails PLANCTAS is not touched. The
// account row then takes the number together with its modification date and user.
bool ClsPlanctas::Renumerar(const QString& NroAnterior, const QString& NroNuevo)
{
    const QString nuevo = ResolverClaves({NroNuevo}).value(0);
    const QString error = QStringLiteral("Renumerando Cuenta de Fondos");
    if (!EjecutarEscritura(QStringLiteral("UPDATE MOVFDOSI SET CUENTA = ") + Comillas(nuevo) +
                               QStringLiteral(" WHERE CUENTA = ") + Comillas(NroAnterior),
                           QStringLiteral("Renumerando Cuenta - Renglones"), nullptr, error))
        return false;
    return EjecutarEscritura(QStringLiteral("UPDATE PLANCTAS SET NROCUENTA = ") + Comillas(nuevo) + QStringLiteral(" ,") +
                                 QStringLiteral(" FECMODI=") + FechaHoraNow() + QStringLiteral(",") +
                                 QStringLiteral(" USRMODI=") + Comillas(Usuario()) +
                                 QStringLiteral(" WHERE NROCUENTA = ") + Comillas(NroAnterior),
                             QStringLiteral("Renumerando Cuenta"), nullptr, error);
}
