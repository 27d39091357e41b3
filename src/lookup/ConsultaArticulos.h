#pragma once
// The widget-free side of the article lookup: the statements of the article
// list in its three views and its condition, the price and deposit arrays of
// the detail tabs, the size captions, the stock statements of the sub-grids
// and the total stock of an article with its substitutes.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace ConsultaArticulos {

enum class Vista { Simple, PorArticulo, PorDeposito };

// The two stored view settings into a view (both on counts as both off).
Vista VistaDe(bool porDeposito, bool porArticulo);

// Statement, order part (with the GROUP BY of the stock views) and
// condition of the article list.
QString SentenciaArticulos(Vista v);
QString OrdenArticulos(Vista v);
struct FiltroArticulos {
    bool rangos = false;
    QString desde, hasta;     // as typed (trimmed here)
    QString rubro;            // category code; empty = all
    bool facturable = false;  // billable mode
};
QString ArmoWhereArticulos(const FiltroArticulos& f, Vista v);

// The category combo: items "description;code", sorted, the "all" item first.
QStringList CargaRubros();

// ---- prices ----
using Fila = std::vector<QString>;
// One row per price list not barred (13 columns).
std::vector<Fila> CargaListas(bool facturable, const QString& sucursal);
// Columns 4 to 8 of every row for the article.
void ListasPrecios(std::vector<Fila>& filas, const QString& articulo, const QString& cliente, double cotizacion);

// ---- stock by deposit ----
// Five rows per deposit of the parameter table (20 columns); one empty row
// when there is none.
std::vector<Fila> CargaDepositos();
// The size captions of a size code (15 entries); false when the code has no
// size row (the captions are then all empty).
bool CargaTalles(const QString& codigoTalle, std::array<QString, 15>& captions);
// Fills columns 3 and up for the article. A deposit with stock but no
// parameter row gets a block of its own under its code.
void Depositos(std::vector<Fila>& filas, const QString& articulo, const std::array<QString, 15>& captions);

// ---- stock sub-grids ----
// An article's stock grouped by deposit and location, narrowed to the
// dispatch, lot and deposit given.
QString SentenciaStockDeposito(const QString& articulo, const QString& despacho, const QString& partida,
                               const QString& deposito);

// ---- other tabs ----
void PartesDespachos(Vista v, const QString& articulo, QString& base, QString& condicion, QString& orden);
void PartesSeries(const QString& articulo, QString& base, QString& condicion, QString& orden);
void PartesMovimientos(const QString& articulo, QString& base, QString& condicion, QString& orden);
void PartesComponentes(const QString& articulo, QString& base, QString& condicion, QString& orden);

// ---- total stock of an article and its substitutes ----
// "Stock Total = " + the total; rojo when it is 0 or less (or no article).
QString TotalStock(const QString& articulo, bool& rojo, double* total = nullptr);

} // namespace ConsultaArticulos
