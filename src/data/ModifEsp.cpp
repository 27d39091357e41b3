/*
 * The hooks ignore their arguments, so the article and item passed by reference come back
 * unchanged.
 */
#include "data/ModifEsp.h"

namespace ModifEsp {

bool ProcesaItemAlta(const QString&, const QString&, ClsArticulo&, ClsItitems&) { return false; }

bool ProcesaItemCosto(const QString&, const QString&, const QString&, ClsArticulo&, ClsItitems&)
{
    return false;
}

void AjustaItemPrecio(ClsItitems&) {}

} // namespace ModifEsp
