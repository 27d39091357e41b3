/*
 * Ties the customer e-mail table, keyed by customer and kind, to the shared EmailsPorTipo logic,
 * handing it a definition built once on first use and the customer's own column name and texts.
 */
#include "records/customers/ClsEmailsclte.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("EMAILSCLTE"), QStringLiteral("Emails Cliente"),
                 RIVI_DEFCOLUMNAS(CLSEMAILSCLTE_COLUMNAS));
    d.clave = {ClsEmailsclte::cCLIENTE, ClsEmailsclte::cTIPO};
    return d.Preparar();
}

const ParametrosEmails kEmails{"CLIENTE", "Email Cliente ", "Emails Cliente ", true};

} // namespace

const Definicion& ClsEmailsclte::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsEmailsclte::ClsEmailsclte() : EmailsPorTipo(Definicion(), kEmails) {}
