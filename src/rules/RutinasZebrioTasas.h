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

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace RutinasZebrio {

// Rows 0..5 and columns 0..7 of the rate list.
inline constexpr int UltimaFilaTasas = 5;
inline constexpr int UltimaColumnaTasas = 7;

// The grid control a user types into: its current row, the text of its
// current cell, and a refresh; the captions, number formats and alignments
// of its columns, and the footers the routines write (by column).
struct ControlGrillaTasas {
    int FilaActual = 0;
    QString TextoCelda;
    std::function<void()> Refrescar;
    QStringList Titulos;
    QStringList Formatos;
    QMap<int, int> Alineaciones;   // 0 left, 1 right, 2 centre
    QMap<int, QString> Pies;
    QMap<int, int> AlineacionPies;
    QString Titulo(int columna) const { return Titulos.value(columna); }
};

// The amounts a voucher's total is made of, by index.
namespace Cuadre {
enum : int { Total = 0, Gravado, NoGravado, Exento, Iva, Otro1, Otro2, Otro3, Otro4, Otro5 };
}
using ImportesCuadre = std::array<double, 10>;
// GRAVADO, NOGRAVADO, IVA, IVANOI, EXENTO.
using ImportesTasa = std::array<double, 5>;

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

// Rounds the grids and the amounts, then balances the grids against the
// amounts: the remainder of the total goes to the largest row of the base
// (or non-taxed, or exempt) column, and in the taxed-base case the VAT of the
// grids is brought to the voucher's VAT.
void CuadraTasas(TablaTexto& grillaML, TablaTexto& grillaME, ImportesCuadre& importesML,
                 ImportesCuadre& importesME);
void AjustaRedondeoMayor(TablaTexto& grilla, int decimales, int columna, double diferencia);
void AsignaImportesTasa(const QString& tasa, TablaTexto& grillaML, TablaTexto& grillaME,
                        const ImportesTasa& importesML, const ImportesTasa& importesME);
void AsignaImportesPorAlicuota(TablaTexto& grillaML, TablaTexto& grillaME, const ImportesTasa& importesML,
                               const ImportesTasa& importesME);
// False when the person chose to stop (or Uruguay's rate 4 is misplaced).
bool ControlaAlicuotasTasas(const TablaTexto& grillaML, int decimales, const ControlGrillaTasas& control,
                            const QString& textoComprobante);
double ValorDeClave(const QString& clave, const TablaTexto& tabla);
void LeeGravadoTasaSuspenso(const QString& tipo, const QString& entidad, const QString& nroInterno,
                            const QString& codigo, double& gravadoML, double& gravadoME);
// The row the largest-row rule picks among the rows `considerar` accepts.
int FilaMayor(const TablaTexto& grilla, int columna, const std::function<bool(int)>& considerar);

// The digits of the rates marked "1" in a ten-character flag text (position
// rate + 1), ascending; always "12" in Paraguay.
QString ListaTasasUsadasGrilla(const QString& marcas);
// A number as the default conversion writes it: regional decimal separator,
// no grouping.
QString TextoImporte(double valor);
// A number as SQL takes it: "." decimal point, no grouping.
QString NumeroSQL(double valor);

} // namespace RutinasZebrio
