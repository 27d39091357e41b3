#pragma once
// Value-item loaders of coded grid columns: each fills the value items of one
// column (stored code -> text shown) and turns translation on. None empties
// the column first except the two addressed by position and the gross-income
// conditions; a grid without the named column gets nothing and no error.
#include <QString>

class GrillaValores;

namespace RutinasZebrio {

// Fixed lists.
void CargaSiNo(GrillaValores& grilla, const QString& columna);
void CargaSiNoNumerico(GrillaValores& grilla, const QString& columna);
void CargaSegunCliente(GrillaValores& grilla, const QString& columna);
void CargaTiposPersona(GrillaValores& grilla, const QString& columna);
void CargaTiposPropiedad(GrillaValores& grilla, const QString& columna);
void CargaEntradaSalida(GrillaValores& grilla, const QString& columna);
void CargaTiposMes(GrillaValores& grilla, const QString& columna);
void CargaNoALaOrden(GrillaValores& grilla, const QString& columna);
void CargaMonedasGrilla(GrillaValores& grilla, const QString& columna);
void CargaTiposDocumentoComercial(GrillaValores& grilla, const QString& columna);
void CargaEstadosCheque(GrillaValores& grilla, const QString& columna);
void CargaTiposValor(GrillaValores& grilla, const QString& columna);
void CargaTiposContacto(GrillaValores& grilla, const QString& columna);
void CargaTiposOrigen(GrillaValores& grilla, const QString& columna);
void CargaCalculoImpuestos(GrillaValores& grilla, const QString& columna);
void CargaNivelesAprobacion(GrillaValores& grilla, const QString& columna);
void CargaEstadosPresupuesto(GrillaValores& grilla, const QString& columna);
void CargaClasificaciones(GrillaValores& grilla, const QString& columna);
void CargaFormasEntregaPago(GrillaValores& grilla, const QString& columna);
void CargaEstadosPedido(GrillaValores& grilla, const QString& columna);
// Uruguayan electronic fiscal voucher types.
void CargaTiposCFE(GrillaValores& grilla, const QString& columna);

// Lists that depend on the company.
void CargaMonedasEmpresa(GrillaValores& grilla, const QString& columna);
void CargaRegimenesRetencion(GrillaValores& grilla, const QString& columna);
void CargaTiposContribuyentePY(GrillaValores& grilla, const QString& columna);
void CargaTiposImpuestoRetencion(GrillaValores& grilla, const QString& columna);
// States of electronic vouchers by country; side "R" is the withholding
// voucher grid in Paraguay. Other countries add nothing.
void CargaEstadosFisco(GrillaValores& grilla, const QString& columna, const QString& lado);
void CargaTiposFiscal(GrillaValores& grilla, const QString& columna);
void CargaSituacionesIIBB(GrillaValores& grilla, const QString& columna);
void CargaTiposFacturacion(GrillaValores& grilla, const QString& columna);
// Values are the numbers 1..12, shown as the month names ("Enero").
void CargaMesesGrilla(GrillaValores& grilla, const QString& columna);

// Lists read from the parameter table.
// Kinds: one two-character kind ("CP") or several, each followed by "/"
// ("RT/CP/"); empty takes every row.
void CargaCodigosAnulacion(GrillaValores& grilla, const QString& columna, const QString& tipos);
// Side "C", "V", "A" (all) or empty (only rows without a side).
void CargaCondicionesCompraVenta(GrillaValores& grilla, const QString& columna, const QString& lado);
void CargaMotivosBonificacion(GrillaValores& grilla, const QString& columna);
// Column by position (from 0); both empty the list first. False when the
// grid has no column at that position (nothing is changed then).
bool CargaRetencionesIIBBGrilla(GrillaValores& grilla, int columna);
bool CargaListasPrecioGrilla(GrillaValores& grilla, int columna);

// Gross-income conditions: the column is emptied and refilled.
void CargaCondicionesIIBBGrilla(GrillaValores& grilla, const QString& columna);

// The coded columns the grid setup fills for a grid kind ("C" customers,
// "P" suppliers, "A" articles, "CCC", "PCC", "RT", "PC", "CC", "AMC",
// "OPTC"); columns the grid lacks are passed over. Other kinds fill nothing.
void CargaValoresTipoGrilla(GrillaValores& grilla, const QString& tipo);

} // namespace RutinasZebrio
