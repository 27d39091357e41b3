#pragma once
// Hooks for particular installations; they do nothing in this program. They
// sit low so that the voucher rules and the accounting entries can call them.
#include <QString>

class ClsArticulo;
class ClsItitems;

namespace ModifEsp {

// Always false.
bool ProcesaItemAlta(const QString& a, const QString& b, ClsArticulo& articulo, ClsItitems& item);
// Always false.
bool ProcesaItemCosto(const QString& a, const QString& b, const QString& c, ClsArticulo& articulo,
                      ClsItitems& item);
void AjustaItemPrecio(ClsItitems& item);

} // namespace ModifEsp
