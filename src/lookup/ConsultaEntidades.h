#pragma once
// The widget-free side of the customer and supplier lookups: one
// implementation over the table of differences between the two windows
// (names, tables, columns and conditions), with the statements of the list,
// of the current account and of the values, and their totals.
#include "grids/RecordsetGrilla.h"

#include <QString>
#include <QStringList>
#include <array>

namespace ConsultaEntidades {

struct Entidad {
    bool clientes = true;
    QString caption;          // "Consulta de Clientes"
    QString primeraPestania;  // "C&lientes"
    QString seccion;          // "Consulta Clientes": registry and grid names
    QString textoRango;       // the range check box
    QString tipoNivel;        // "C" or "P"
    QString rubroDesde, rubroHasta;
    QString tabla;            // CLIENTES or PROVEEDO
    QString tablaCuenta;      // CTACLI or CTAPRO
    QString columnaCuenta;    // CLIENTE or PROVEEDOR
    QString columnaFecha7;    // VENDEDOR or FECCONTAB
    QString caption7;
    QString captionImporteLocal;
    QString ordenPorFecha;    // menu item of the account's date order
};
const Entidad& Clientes();
const Entidad& Proveedores();

// The list statement with or without the balance columns.
QString ListaDeCampos(const Entidad& e, bool saldos);

struct FiltroLista {
    bool rangos = false;
    QString desde, hasta, rubro;
    bool facturable = false;    // customers only
    bool principales = false;   // customers only
};
// The list condition (ArmoWhereClientes / ArmoWhereProveedores).
QString ArmoWhere(const Entidad& e, const FiltroLista& f);
// The list condition at load (no range, no category).
QString CondicionInicial(const Entidad& e, const FiltroLista& f);
// Category combo entries "code;description", the "all" entry first.
QStringList CargaRubros(const Entidad& e);

// Balance filters of the account: < 0, > 0, = 0, <> 0 (all off = all rows).
using FiltrosSaldo = std::array<bool, 4>;
// A menu choice among "all" (0) and the four filters (1..4).
void EligeFiltroSaldo(bool& todos, FiltrosSaldo& f, int elegido);

// The account's statement, condition and ordering.
void PartesCuenta(const Entidad& e, const QString& numero, double desde, double hasta, bool ambasMonedas,
                  const FiltrosSaldo& filtros, bool porFecha, QString& base, QString& condicion, QString& orden);
// The account totals over a copy of its recordset.
void TotalesCuenta(RecordsetGrilla rs, double& local, double& extranjera);

struct FiltroValores {
    bool porEmision = true;
    bool enCartera = true;      // customers only
    bool cheques = true, documentos = true, tarjetas = true;
};
QString CondicionValores(const Entidad& e, const QString& numero, double desde, double hasta, const FiltroValores& f);
void TotalesValores(const QString& condicion, double& local, double& extranjera);

} // namespace ConsultaEntidades
