#pragma once
// The values both Uruguayan request documents (the UCFE CFE and the GFE inbox
// record) share, worked out once, each by a function of its own, before any
// document is built; the writers (DGIWSDocumentos) only place them. The
// value holders (ValoresCFE, LineaCFE, ReferenciaCFE, CasoTotales,
// TotalesCFE) are the writers' own.
#include "einvoice/py_uy/DGIWSDocumentos.h"

#include <QString>
#include <vector>

class ClsCtacliWSFE;

namespace DGIWS {

// ---- the UCFE envelope (DGIWS.cpp) ----
// Namespace of the UCFE inbox web service (prefix web:); the SOAP action of
// every UCFE request is this + "/ICfeService/Invoke".
extern const QString NamespaceUCFE;
QString AccionUCFE();
// The SOAP header of every UCFE request, with the password element empty:
// only the transport fills it, in the copy it posts.
QString CabeceraSeguridad();

// ---- CFE type groups ----
bool EsExportacion(const QString& tipo);        // 121..124, 221..224
bool EsRemito(const QString& tipo);             // 181, 281
bool EsRemitoExportacion(const QString& tipo);  // 124, 224
bool EsResguardo(const QString& tipo);          // 182, 282
bool EsBoleta(const QString& tipo);             // ending in 51, 52, 53
bool EsContingencia(const QString& tipo);       // beginning with 2

// ---- text forms ----
// Rounded half away from zero to `decimales` and written in the plain number
// text (".5", "-.25", "3", no grouping).
QString TextoMonto(double valor, int decimales);
// A rate as it is, in the same text (no rounding).
QString TextoTasa(double valor);
// "yyyy-mm-dd"; empty for a date of 0.
QString TextoFechaCFE(double fecha);

// ---- the request stamp ----
// Now plus ParametrosEmpresa.WSCambioHorario hours; `ahora` invalid: the clock.
QDateTime SelloSolicitud(const QDateTime& ahora = QDateTime());
// "yyyymmdd", "hhnnss" and "yyyy-MM-ddTHH:mm:ss" of a stamp.
QString SelloFecha(const QDateTime& sello);
QString SelloHora(const QDateTime& sello);
QString SelloFechaHora(const QDateTime& sello);

// ---- receiver and places ----
// Receiver document type of a tax-ID type code: "2", "3", "4", "5", "6", "7".
QString TipoDocumentoReceptor(const QString& codigoCuit);
// Types "2" and "3" are national documents (DocRecep), the rest foreign.
bool DocumentoNacional(const QString& tipoDocumento);
// Digits of the postal code, "0000" before them, the last five.
QString CodigoPostalCFE(const QString& codPostal);
// First 20 characters, trimmed, of the province's "SI031" row.
QString NombreProvincia(const QString& codigo);
// The delivery place from DOMENT, LOCENT, CPOENT, PROVENT and PAISENT; empty
// when DOMENT is blank; at most 100 characters.
QString LugarEntrega(const ClsCtacliWSFE& r);
// The addendum lines of COMENTARIO (three lines or more), joined by CR LF.
QString TextoAdenda(const QString& comentario);
// True when the provider numbers the voucher (type not contingency and
// numbering delegated).
bool NumeraProveedor(const QString& tipo);
// Value date of a withholding voucher: the first referenced voucher whose
// date differs from FecEmision; 0 when none.
double FechaValorResguardo(const ClsCtacliWSFE& r);

// ---- item lines ----
// Every item index that is a line, in order. Sets ITINDICADOR (and the
// footer-discount totals through AcumularBonificacion) and ITDESCRIPCION "."
// for an empty one, in the record.
QVector<LineaCFE> LineasItems(ClsCtacliWSFE& r, const QString& clase, const QString& tipo,
                              const QString& tipoDocumento);

// ---- references ----
QVector<ReferenciaCFE> Referencias(const ClsCtacliWSFE& r, const QString& tipo, const QString& tipoReferido,
                                   const QString& claseReferida);
// Whether the reference block is written at all.
bool ConReferencias(const ClsCtacliWSFE& r);

// ---- totals ----
// The case of a type and letter.
CasoTotales CasoDeTotales(const QString& tipo, const QString& letra);

// Runs AjustarUruguay on the record first (once: CalcularValores calls it).
TotalesCFE CalcularTotales(ClsCtacliWSFE& r, const QString& tipo, int signo);

// ---- a withholding line that cannot be written ----
// The index of the first RetCod line with a retention and a base of 0 (its
// rate would divide by zero); -1 when none.
int RetencionSinBase(const ClsCtacliWSFE& r);

// ---- everything the two documents take ----
// Fills the values of ValoresCFE that come from the record and the company
// (tipo, clase, signo, nodo and codigoDocumento come in set), applying to
// the record what the flow writes: Cotizacion 1 for "UYU" or 0, CONDVENTA
// trimmed or "Contado", item indicators and names, footer discounts, the
// VAT adjustment. `sello` invalid takes the clock. The totals come back in
// `totales`.
void CalcularValores(ClsCtacliWSFE& r, const QString& tipoReferido, const QString& claseReferida,
                     ValoresCFE& v, TotalesCFE& totales, const QDateTime& sello = QDateTime());

} // namespace DGIWS
