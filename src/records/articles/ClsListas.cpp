/*
 * Keeps prices in table LISTAS under the key article, customer and list. Reading and looking up
 * pass the three parts straight to the base class, while saving and deleting add checks of their
 * own. Grabar stops an update whose key no longer matches the row read, and Eliminar builds its
 * condition from the parts that are filled. EliminarPor deletes by a single column instead.
 */
#include "records/articles/ClsListas.h"

#include "data/Vb.h"
#include "data/clsConexion.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    using L = ClsListas;
    Definicion d(QStringLiteral("LISTAS"), QStringLiteral("Listas"), RIVI_DEFCOLUMNAS(CLSLISTAS_COLUMNAS));
    // Leer, Existe and Eliminar pass their parts in this order, and the column names in Eliminar
    // repeat it; change them together.
    d.clave = {L::cARTICULO, L::cCLIENTE, L::cLISTA};
    return d.Preparar();
}

const QString kEliminando = QStringLiteral("Eliminando Listas");

} // namespace

const Definicion& ClsListas::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsListas::ClsListas() : RegistroEntidad(Definicion()) {}

QString ClsListas::TextoInexistente(const QStringList& claves) const
{
    // Joins the parts with hyphens, so A1, 0 and 2 read "Listas A1-0-2 Inexistente."
    return QStringLiteral("Listas ") + claves.join(QLatin1Char('-')) + QStringLiteral(" Inexistente.");
}

QString ClsListas::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Listas ") + claves.join(QLatin1Char('-')) + QStringLiteral(" Existente.");
}

bool ClsListas::Leer(const QString& IDArticulo, const QString& IDCliente, const QString& IDLista,
                     bool MensajeInexistente, const QString& poClausula)
{
    return LeerClave({IDArticulo, IDCliente, IDLista}, MensajeInexistente, poClausula);
}

bool ClsListas::Existe(const QString& IDArticulo, const QString& IDCliente, const QString& IDLista,
                       bool MensajeExistente)
{
    return ExisteClave({IDArticulo, IDCliente, IDLista}, MensajeExistente);
}

bool ClsListas::Grabar(const QString& Opcion, const QString& poClausula)
{
    // An update keyed by a key changed since the read would write the read
    // row's prices into another row: refused.
    if (Vb::Trim(poClausula).isEmpty() && Opcion == QLatin1String("U") &&
        (Cambio(cARTICULO) || Cambio(cCLIENTE) || Cambio(cLISTA))) {
        // Guardado gives the key as it was read, so the message names the row that was loaded and
        // not the key typed since.
        Rechazo(QStringLiteral("Actualizando Listas"),
                QStringLiteral("La clave del precio cambió desde que se leyó (") + Guardado(cARTICULO).toString() +
                    QLatin1Char('-') + Guardado(cCLIENTE).toString() + QLatin1Char('-') + Guardado(cLISTA).toString() +
                    QStringLiteral("): no se actualiza otro precio."));
        return false;
    }
    // Inserts, and updates that bring their own clause, get here without the key check.
    return RegistroEntidad::Grabar(Opcion, poClausula);
}

bool ClsListas::Eliminar(const QString& IDArticulo, const QString& IDCliente, const QString& IDLista)
{
    const QStringList k = ResolverClaves({IDArticulo, IDCliente, IDLista});
    static const char* const columnas[] = {"ARTICULO", "CLIENTE", "LISTA"};
    QString condicion;
    for (int i = 0; i < 3; ++i) {
        // A blank part is left out, which widens the delete: article A1 and list 2 without a
        // customer remove that price for every customer.
        if (Vb::Trim(k[i]).isEmpty()) continue;
        condicion += (condicion.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
                     QLatin1String(columnas[i]) + QStringLiteral(" = ") + Comillas(k[i]);
    }
    // With all three parts blank there would be no WHERE, and the statement would empty the table.
    if (condicion.isEmpty()) {
        Rechazo(kEliminando, QStringLiteral("Sin artículo, cliente ni lista no se elimina ningún precio."));
        return false;
    }
    return EjecutarEscritura(BorraDe() + QStringLiteral(" LISTAS") + condicion, kEliminando);
}

bool ClsListas::EliminarPor(const QString& Opcion, const QString& IDClave)
{
    QString columna;
    if (Opcion == QLatin1String("A")) columna = QStringLiteral("ARTICULO");
    else if (Opcion == QLatin1String("C")) columna = QStringLiteral("CLIENTE");
    else if (Opcion == QLatin1String("L")) columna = QStringLiteral("LISTA");
    else return true;
    // IDClave is used as given, with no fallback to the object's key. An option other than "A",
    // "C" or "L" has already returned true without deleting.
    return EjecutarEscritura(BorraDe() + QStringLiteral(" LISTAS WHERE ") + columna + QStringLiteral(" = ") +
                                 Comillas(IDClave),
                             kEliminando);
}
