#pragma once
// Fixed code tables of the system: lists prescribed by the tax authorities
// and the electronic-document formats of each country, and a few states of
// the program's own documents. Every builder reads the company's country on
// each call; nothing is cached.
#include "codes/MatrizTexto.h"

#include <QString>

namespace RutinasZebrio {

// Jurisdictions: 11 columns, code in column 10, name in column 1.
void CargaJurisdicciones(MatrizTexto& tabla);
// Credit and debit note reasons: code in column 0, description in column 1.
void CargaMotivosNota(MatrizTexto& tabla);
QString DescripcionMotivoNota(const QString& codigo);
// Gross-income-tax conditions.
void CargaCondicionesIIBB(MatrizTexto& tabla);
QString DescripcionCondicionIIBB(const QString& codigo);
// Gross-income-tax situations (kind of registration).
void CargaTablaSituacionesIIBB(MatrizTexto& tabla);
// Operation kinds; side "P" purchases, anything else sales.
void CargaTiposOperacion(const QString& lado, MatrizTexto& tabla);
QString DescripcionTipoOperacion(const QString& lado, const QString& codigo);
// Transport modes.
void CargaModosTransporte(MatrizTexto& tabla);
// Fiscal kinds of vouchers: description in column 0, code in column 1.
void CargaTiposComprobante(MatrizTexto& tabla);
QString DescripcionTipoComprobante(const QString& tipo);
// States of a quotation.
QString DescripcionEstadoPresupuesto(const QString& estado);
// Payment delivery methods.
QString DescripcionFormaEntregaPago(const QString& forma);
// True when the trimmed value is empty or is a code (column 0) with a
// non-empty description (column 1) in the table.
bool ExisteCodigoEnTabla(const QString& valor, const MatrizTexto& tabla);

} // namespace RutinasZebrio
