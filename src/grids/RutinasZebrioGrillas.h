#pragma once
// Grid routines of the voucher screens: footer totals, the column set-up of
// voucher, movement and entity grids by kind and country, and the dump of a
// grid's columns as declaration code.
#include "grids/Grilla.h"
#include "codes/Tabla.h"

#include <QString>
#include <functional>

namespace RutinasZebrio {

// ---- value items of coded columns ----
// Fills the value items of a column through a code-table loader, named as in
// the code tables ("CargaSiNo", "CargaTiposFiscal", ...), with its argument
// (side or kind; empty when the loader takes none). Empty: the code tables'
// own loaders run; tests set it to see the calls.
using CargadorValores = std::function<void(Grilla& grilla, const QString& cargador, const QString& columna,
                                           const QString& argumento)>;
extern CargadorValores CargaValoresColumna;
// The gastos attribute list of import expenses (supplier voucher grids).
extern std::function<void(Grilla& grilla, const QString& columna)> AtributosGastos;

// ---- footers ----
void TotalizaPieGrilla(Grilla& grilla, const TablaTexto& tabla, int primeraColumna, int ultimaColumna);
void TotalizaPieDosMonedas(Grilla& grilla, const TablaTexto& tabla);
void TotalizaPieTresColumnas(Grilla& grilla, const TablaTexto& tabla);
void TotalizaPieAsiento(Grilla& grilla, const TablaTexto& tabla, double& saldoML, double& saldoME);
void TotalizaPieMovimiento(Grilla& grilla, const TablaTexto& tabla, const QString& tipoMovimiento);
void TotalizaPieComprobantes(Grilla& grilla, const TablaTexto& tabla, const QString& tipoComprobante);
void HabilitaColumnasModulo(Grilla& grilla);
// False (nothing changed) when the rows exceed a capacity of 2 or less.
bool CalculaCantidadPaginas(int filas, int& capacidad, int& primeraFila, int& paginas);

// ---- column set-up by kind and country ----
void AdaptaColumnasGrilla(const QString& tipo, const QString& argumento, Grilla& grilla);
void ConfiguraColumnasGrilla(const QString& tipo, const QString& argumento, Grilla& grilla);

// ---- code dump ----
// The folder of the four files: registry "Varios" value "Carpeta Codigo
// Grillas", else the installation folder's "KelNet12".
QString CarpetaCodigoGrillas();
// False when a file could not be opened (the dump stops).
bool ExportaGrillaNet(const Grilla& grilla, const QString& prefijo, int primerEstilo);

} // namespace RutinasZebrio
