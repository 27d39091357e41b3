#pragma once
// Retentions: the withholdings suffered on customer vouchers (CTACLIRETEN,
// edited in a grid of at least 13 columns) and the gross-income retention
// setup of suppliers (PROVRETEN, edited in a jurisdiction table of 501 rows
// by 11 columns), its key check and the condensed vectors of the payment
// computation. Every statement runs on ConexionGestion inside the caller's
// transaction.
#include "codes/Tabla.h"

#include <QString>
#include <array>

namespace RutinasZebrio {

// The vectors of CargaClavesRetencionProveedor: keys 0..100, slots 0..5.
struct ClavesRetencionProveedor {
    std::array<QString, 101> Claves;
    std::array<QString, 6> Jurisdicciones;
    std::array<QString, 6> Codigos;
    std::array<double, 6> Fechas{};
    std::array<double, 6> Alicuotas{};
    std::array<QString, 6> Descripciones;
    std::array<double, 6> Coeficientes{};
    std::array<QString, 6> Situaciones;
};

// False (after a box, the grid emptied) when the voucher has more rows than
// the grid holds, or the grid has fewer than 13 columns.
bool CargaRetencionesCliente(const QString& cliente, const QString& nroInterno, const QString& codigo,
                             double cotizacion, TablaTexto& grilla, QString& nroOp, double& fecReten);
bool GrabaRetencionesCliente(const QString& cliente, const QString& nroInterno, const QString& codigo,
                             const TablaTexto& grilla, double fecReten, const QString& nroOp);
double SumaRetencionesPorTipo(const TablaTexto& grilla, const QString& tipo, const QString& jurisdiccion);
// False (after a box, the table emptied) when the supplier has more setup
// rows than the table holds.
bool CargaRetencionesProveedor(const QString& proveedor, TablaTexto& tabla);
bool GrabaRetencionesProveedor(const QString& proveedor, const TablaTexto& tabla);
int ControlaCodigoRetencion(const TablaTexto& tabla);
void CargaClavesRetencionProveedor(const QString& proveedor, ClavesRetencionProveedor& claves);

// Description of a retention type in the company's country; empty when unknown.
QString DescripcionTipoRetencion(const QString& tipo);
// Argentine province name of a jurisdiction code; empty when unknown.
QString NombreProvincia(const QString& jurisdiccion);

} // namespace RutinasZebrio
