#pragma once
// Gross-income perceptions: the setup of each customer and supplier per
// delivery address and jurisdiction, the perception grid of a voucher (one
// row per jurisdiction: code, name, situation, minimum, aliquot, local and
// foreign perception, coefficient, base kind), the voucher's perception rows,
// the computation of the perceptions, their minimums and their print fields.
//
// Kind "P" selects the supplier tables (PROVPERCEP, CTAPROPERCEP, PROVEEDO);
// any other value the customer ones (CLTESPERCEP, CTACLIPERCEP, CLIENTES).
// Every statement runs on ConexionGestion inside the caller's transaction.
#include "rules/RutinasZebrioTasas.h"
#include "codes/Tabla.h"

#include <QString>
#include <functional>
#include <vector>

class ClsArticulo;

namespace RutinasZebrio {

// Rows of the jurisdiction table of the setup screens (0..500).
inline constexpr int UltimaFilaJurisdicciones = 500;

// False (after a box, the table emptied) when the entity has more setup
// rows than the table holds.
bool CargaJurisdiccionesPercepcion(const QString& tipo, const QString& entidad, TablaTexto& tabla);
bool GrabaJurisdiccionesPercepcion(const QString& tipo, const QString& entidad, const TablaTexto& tabla,
                                   const QString& calcula);
int ControlaSituacionJurisdiccion(const TablaTexto& tabla, int columna);
int CantidadJurisdiccionesPercepcion(const QString& tipo, const QString& entidad, const QString& entrega);
void ArmaPercepcionesEntrega(const QString& tipo, const QString& entidad, const QString& entrega,
                             const QString& calcula, TablaTexto& grilla);
void CargaGrillaPercepciones(const QString& tipo, const QString& entidad, const QString& nroInterno,
                             const QString& codigo, const QString& entrega, TablaTexto& grilla, double factorML,
                             double factorME, double& totalML, double& totalME);
void CargaPercepcionesComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                                  const QString& codigo, TablaTexto& grilla, const QString& combina);
int CantidadRenglonesPercepcion(const QString& tipo, const QString& entidad, const QString& nroInterno,
                                const QString& codigo);
bool GrabaPercepcionesComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                                  const QString& codigo, const TablaTexto& grilla);
void LimpiaColumnasPercepcion(TablaTexto& grilla);
double LeeAlicuotasPercepcion(const QString& tipo, const QString& entidad, const QString& jurisdiccion);

// amounts: 0 taxed base, 1 total, 2 taxed base plus internal taxes, 3 amount "G".
double CalculaPercepcionJurisdiccion(const QString& tipo, int fila, const std::vector<double>& importes,
                                     TablaTexto& grilla, const QString& clave1, const QString& clave2);
double BaseCalculoPercepcion(const QString& tipo, double total, double base, double importeG, double extra);
void AjustaPercepcionesMinimo(const QString& tipo, const QString& moneda, double cotizacion, TablaTexto& grilla,
                              std::vector<double>& totalesRenglon, std::vector<double>& percepcionesRenglon,
                              const std::vector<double>& renglonA, const std::vector<double>& renglonB,
                              const std::vector<double>& renglonC, const std::vector<double>& renglonD,
                              const TablaTexto& renglones, ClsArticulo& articulo, const QString& clave);
double SumaPercepcionesSobreMinimo(const QString& moneda, double cotizacion, const TablaTexto& grilla);
// Print fields are indexed by field number; they grow when too short.
void DistribuyePercepciones(const QString& monedaComprobante, const QString& monedaEmision, const TablaTexto& grilla,
                            double cotizacion, double importe, std::vector<double>& numericos,
                            std::vector<QString>& textos, const QString& ambasMonedas);
double SumaColumna(const TablaTexto& tabla, int columna);
void TotalizaGrillaPercepciones(ControlGrillaTasas& control, const TablaTexto& tabla, int columna);

// A number written with a display mask ("###,##0.00"): its decimals, and
// thousands groups when the mask has ","; regional separators.
QString TextoConMascara(double valor, const QString& mascara);

} // namespace RutinasZebrio
