#pragma once
// Price lists: validity of a list, the list chosen by quantity, an article's
// price for a customer and the recalculation of the lists that inherit from a
// list when a general price changes.
#include <QString>

namespace Plataforma {
class EntradaTexto;
}

namespace RutinasZebrio {

bool ControlaVigenciaLista(const QString& lista, double fecha);
// The quantity's band for the article and customer: the smallest upper limit
// that covers it, else the highest below it.
void BuscaListaCantidad(const QString& articulo, const QString& cliente, double cantidad, Plataforma::EntradaTexto& lista,
                        bool& encontrado, float& descuento, bool& aplicaDescuento);
// The customer's own price, else that of the customer holding its account,
// else the general price; the discount keeps its value unless a row sets it.
void PrecioArticuloLista(const QString& articulo, const QString& cliente, const QString& lista, double& descuento,
                         double& precio);
bool ActualizaListasHeredadas(const QString& articulo, const QString& cliente, const QString& impuesto,
                              const QString& impuestoFijo, double importeFijo, const QString& listaPrincipal,
                              double precio, double cotizacion);

} // namespace RutinasZebrio
