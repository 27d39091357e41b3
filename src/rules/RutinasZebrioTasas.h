#pragma once
// VAT-rate breakdown of current-account vouchers: the pair of rate grids
// (local and foreign currency, rows = rates, columns TASA, ALICUOTA,
// GRAVADO, NOGRAVADO, IVA, IVANOI, EXENTO and one spare), the rate list that
// fills them, the rate rows of CTAPROTASAS / CTACLITASAS, the totals and the
// per-rate amounts asked for by entry models.
//
// Kind "P" selects the supplier tables; any other value the customer ones.
// Every statement runs on ConexionGestion and opens no transaction of its own.
#include "codes/Tabla.h"

#include <QString>
#include <functional>

namespace RutinasZebrio {

// Rows 0..5 and columns 0..7 of the rate list.
inline constexpr int UltimaFilaTasas = 5;
inline constexpr int UltimaColumnaTasas = 7;

// The grid control a user types into: its current row, the text of its
// current cell, and a refresh.
struct ControlGrillaTasas {
    int FilaActual = 0;
    QString TextoCelda;
    std::function<void()> Refrescar;
};

void ControlaNumerosTasas(TablaTexto& grillaML, TablaTexto& grillaME);
void LimpiaGrillaTasas(TablaTexto& grillaML, TablaTexto& grillaME);
// False (after an error box) when the voucher has more rate rows than the
// grids have rows; the grids are then left as far as they were filled.
bool CargaGrillaTasas(const QString& tipo, const QString& entidad, const QString& nroInterno,
                      const QString& codigo, TablaTexto& grillaML, TablaTexto& grillaME,
                      double factorML, double factorME);
bool LeeTasasComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                         const QString& codigo, TablaTexto& grillaML, TablaTexto& grillaME);
void TotalizaTasas(const TablaTexto& grilla, int decimales, double& gravado, double& noGravado,
                   double& exento, double& iva, double& ivaNoInscripto);
bool GrabaTasasComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                           const QString& codigo, const TablaTexto& grillaML, const TablaTexto& grillaME,
                           const QString& tasasAConservar);
bool EliminaTasasComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                             const QString& codigo);
double ImporteTasaAsiento(int indice, const TablaTexto& grilla, const QString& componente,
                          const QString& letra);
void RecalculaRenglonTasa(TablaTexto& grilla, const QString& modo, double factorRecargo, int decimales,
                          ControlGrillaTasas& control);
void RecalculaRenglonTasaPais(TablaTexto& grilla, int decimales, ControlGrillaTasas& control);

// The digits of the rates marked "1" in a ten-character flag text (position
// rate + 1), ascending; always "12" in Paraguay.
QString ListaTasasUsadasGrilla(const QString& marcas);
// A number as the default conversion writes it: regional decimal separator,
// no grouping.
QString TextoImporte(double valor);
// A number as SQL takes it: "." decimal point, no grouping.
QString NumeroSQL(double valor);

} // namespace RutinasZebrio
