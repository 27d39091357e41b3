#pragma once
// Small library routines: a customer's or supplier's name by code, the
// permitted-branch condition, the VAT totals of a supplier voucher, the
// compaction of the two work tables, line ends of text files, a dated
// backup copy and the Internet connection test.
#include <QString>
#include <vector>

class QWidget;

namespace RutinasQuimel {

// Kind "P" supplier or "C" customer; true when the code exists. The name
// control receives the name (first 20 characters) when it is empty.
bool NombreClienteProveedor(QWidget* tipo, QWidget* codigo, QWidget* nombre);

// Entries of the two work tables (1-based; entry 0 is not used). An entry
// whose trimmed key is empty is free.
struct EntradaTrabajo {
    QString Clave;   // 8
    QString Codigo;  // 2
    QString Numero;  // 8
    QString Campo;   // 1
    double Importe = 0;
    QString Texto;   // 29 in the first table, 4 in the second
};
extern std::vector<EntradaTrabajo> TablaTrabajo;
extern int CantidadTablaTrabajo;
extern std::vector<EntradaTrabajo> TablaTrabajoSecundaria;
extern int CantidadTablaTrabajoSecundaria;

// Moves the entries in use to the start, keeping their order.
void CompactaTabla();
void CompactaTablaSecundaria();

} // namespace RutinasQuimel

namespace RutinasGenerales {

// " WHERE " or " AND " + column + " IN (...) " over the user's permitted
// branches; empty when every branch is allowed.
QString CondicionCodigosPermitidos(const QString& columna, const QString& condicion);
// First rate, other rates and all rates, each local then foreign.
void TotalesIvaComprobanteProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                                    const QString& letra, double& primeraML, double& primeraME, double& otrasML,
                                    double& otrasME, double& totalML, double& totalME);
// Line ends of a text file; an empty destination converts in place and keeps
// the original as source + ".bac".
void ConvierteFinLineaCRLF(const QString& archivo, const QString& destino);
void ConvierteFinLineaLF(const QString& archivo, const QString& destino);
// Copy named path-without-extension + " yyyymmdd hhnnss" + extension.
void CopiaRespaldoFechada(const QString& archivo);
// True when an up, non-loopback network interface exists; texto names it,
// or tells that the computer is not connected.
bool ControlaConexionInternet(QString& texto);

} // namespace RutinasGenerales
