/*
 * Maps customer withholdings to the record engine under a five-part key: the voucher's customer,
 * number and code, then kind and jurisdiction. Leer and Existe pass the whole key to the engine,
 * while Eliminar uses just the voucher's three parts and writes its own statement. All records
 * share one definition, built on first use.
 */
#include "records/customers/ClsCtaclireten.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    using C = ClsCtaclireten;
    Definicion d(QStringLiteral("CTACLIRETEN"), QStringLiteral("Retenciones Clientes"),
                 RIVI_DEFCOLUMNAS(CLSCTACLIRETEN_COLUMNAS));
    // This order is a contract: Leer and Existe list their values in the same order, and Eliminar
    // relies on the voucher's three columns coming first when it cuts the list with mid(0, 3).
    d.clave = {C::cCLIENTE, C::cNROINTERNO, C::cCODIGO, C::cTIPO, C::cJURISDICCION};
    // kinds such as "G" carry no jurisdiction: the blank is stored as NULL
    d.Columna(C::cJURISDICCION).banderas |= ClaveNula;
    return d.Preparar();
}

} // namespace

const Definicion& ClsCtaclireten::Definicion()
{
    // The static is built at the first call and lives until the program ends, so records can keep
    // referring to it. Registros:: is required because inside the class the bare name Definicion
    // means this method.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsCtaclireten::ClsCtaclireten() : RegistroEntidad(Definicion()) {}

QString ClsCtaclireten::TextoInexistente(const QStringList& claves) const
{
    // The values are joined as they come, so "C1", "55", "FA", "G" and a blank jurisdiction leave
    // two spaces before the last word.
    return QStringLiteral(" Retención ") + claves.join(QLatin1Char(' ')) + QStringLiteral(" Inexistente.");
}

QString ClsCtaclireten::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Retención ") + claves.join(QLatin1Char(' ')) + QStringLiteral(" Existente.");
}

bool ClsCtaclireten::Leer(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                          const QString& IDTipo, const QString& IDJurisdiccion, bool MensajeInexistente,
                          const QString& poClausula)
{
    return LeerClave({IDCliente, IDNrointerno, IDCodigo, IDTipo, IDJurisdiccion}, MensajeInexistente, poClausula);
}

bool ClsCtaclireten::Existe(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                            const QString& IDTipo, const QString& IDJurisdiccion, bool MensajeExistente)
{
    return ExisteClave({IDCliente, IDNrointerno, IDCodigo, IDTipo, IDJurisdiccion}, MensajeExistente);
}

bool ClsCtaclireten::Eliminar(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo)
{
    const QString titulo = QStringLiteral("Eliminando Retenciones Clientes");
    const QStringList k = ResolverClaves({IDCliente, IDNrointerno, IDCodigo}).mid(0, 3);
    // An incomplete key returns false here, before any delete is built.
    if (!ClaveCompleta(k, titulo)) return false;
    // TIPO and JURISDICCION stay out of the condition, so rows whose jurisdiction is NULL are
    // deleted too; an "=" comparison would never match them.
    return EjecutarEscritura(BorraDe() + QStringLiteral(" CTACLIRETEN WHERE CLIENTE = ") + Comillas(k[0]) +
                                 QStringLiteral(" AND NROINTERNO = ") + Comillas(k[1]) +
                                 QStringLiteral(" AND CODIGO = ") + Comillas(k[2]),
                             titulo);
}
