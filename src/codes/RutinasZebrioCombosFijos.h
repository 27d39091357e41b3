#pragma once
// Combos and arrays of fixed vocabularies: note reasons, gross-income
// conditions, withholding regimes, departments of the geography table,
// retention kinds and jurisdictions, fiscal models, foreign trade and
// statistics groupings; value items of request and electronic-document
// states.
#include "codes/MatrizTexto.h"

#include <QString>

class QWidget;
class GrillaValores;

namespace RutinasZebrio {

void CargaComboMotivosNota(QWidget* combo);
void CargaComboCondicionesIIBB(QWidget* combo);
void CargaComboRegimenesRetencion(QWidget* combo);
// Departments of GEOGRAFICA; withAll adds ";Todos" first.
void CargaDepartamentos(QWidget* combo, bool conTodos);

// Retention kinds of the company's country.
void CargaComboRetencionesPais(QWidget* combo);
// Six columns: name, "00", three for the caller, letter.
void CargaTiposRetencion(MatrizTexto& tabla);
// Two columns (name, letter); the list gets the names, all selected.
void CargaListaTiposRetencion(QWidget* lista, MatrizTexto& tabla);
void CargaJurisdiccionesRetencion(QWidget* combo, bool noRetener, bool todas, bool ninguna, bool municipio);
// Kinds of a jurisdiction (SI531), keeping the current choice.
void CargaComboRetencionIIBB(const QString& jurisdiccion, QWidget* combo);

// Fiscal voucher models by country and mode ("I" printer set-up, "P", "R", "F").
void CargaModelosFiscales(QWidget* combo, const QString& modo);
void CargaComboConceptosCompra(QWidget* combo);
void CargaComboIncoterms(QWidget* combo);
void CargaComboTiposExportacion(QWidget* combo);
void CargaComboTiposOperacion(QWidget* combo, const QString& modo);
void CargaComboModosTransporte(QWidget* combo);
// Side "V" sales, else purchases; capitals rewrites every item upper-cased.
void CargaAgrupacionesEstadisticas(const QString& lado, QWidget* combo, bool mayusculas);
QString DescripcionModoTransporte(const QString& codigo);

// Value items of a column: environment, request state, electronic-document state.
void CargaEstadosAmbiente(GrillaValores& grilla, const QString& columna);
void CargaEstadosSolicitud(GrillaValores& grilla, const QString& columna);
void CargaEstadosSIFEN(GrillaValores& grilla, const QString& columna);

} // namespace RutinasZebrio
