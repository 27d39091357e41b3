#pragma once
// The Paraguayan electronic-document services (SIFEN): document types, the
// control code (CDC) and security code, and the request rows.
#include <QDate>
#include <QString>
#include <functional>

class ClsCtacliWSFE;
class ClsSIFENWSFE;

namespace SETWS {

// --- document types ---
// The voucher kind of a voucher code: positions 16-17 of its "SI121" row,
// trimmed (empty without a row).
QString ClaseComprobante(const QString& Codigo);
// The SIFEN type of an own voucher (fiscal kind of the associated voucher
// empty), or of the printed voucher a note refers to (a fiscal kind other
// than "E"); with "E" both outputs stay empty.
void TipoDESIFEN(const QString& Codigo, const QString& Letra, const QString& FiscalAplicado, QString& Tipo,
                 QString& Descripcion, QString& Clase);
// The SIFEN type of a voucher received from a supplier.
void TipoDERecibido(const QString& Codigo, QString& Tipo);

// --- control code ---
// Nine decimal digits from OpenSSL's generator (uniform: draws above the
// largest multiple of 10^9 are thrown away). Empty when the generator fails.
QString CodigoSeguridad();
// The 43 digits before the check digit, from the voucher and the company
// settings (CuitNumerico, TipoPersona, LongitudSucursal).
QString CuerpoCDC(const QString& CodigoAFIP, const QString& NROREAL, double FecEmision, const QString& FISCAL,
                  const QString& Seguridad);
// The 44-digit control code: the body and its modulo-11 check digit.
QString CodigoControl(const QString& CodigoAFIP, const QString& NROREAL, double FecEmision, const QString& FISCAL,
                      const QString& Seguridad);
// dId of a request: the establishment (first 3 characters of NROREAL) and
// the request row's ID, as a whole number.
QString IdentificadorSolicitud(const QString& NROREAL, qint32 ID);

// --- the document (DE) ---
// A place of the receiver, of delivery or of departure: codes as whole
// numbers, names trimmed.
struct Lugar {
    QString departamento, distrito, ciudad;
    QString nombreDepartamento, nombreDistrito, nombreCiudad;
};
// What the issuing prepares once for the document.
struct DatosDE {
    QString dId;                 // request identifier
    QString codigoSeguridad;
    QString tipoDescripcion;     // of CodigoAFIP
    QString clase;               // voucher kind of the voucher code
    QString asociadoDescripcion; // of CodigoAplicadoAFIP
    QString monedaDescripcion;
    // receiver's identity: kind letter ("C" taxpayer), SIFEN kind and description, number
    QString claseIdentidad, iTipIDRec, dDTipIDRec, numeroIdentidad;
    QString email, telefono;
    Lugar receptor, entrega, salida;
    double periodoDesde = 0, periodoHasta = 0;
};
// Number text of the documents: "." as decimal point, no grouping, only the
// digits needed, no zero before the point (".5", "-.25").
QString TextoNumero(double valor);
// A code as a whole number without leading zeros ("007" gives "7").
QString CodigoNumero(const QString& codigo);
// Identity, e-mail, telephone, currency and service period of the voucher
// (the values of DatosDE that come from the voucher alone); sets MONEDAISO
// and, for an unnamed receiver, RAZONSOCIAL "Sin Nombre".
void PrepararDatosDE(ClsCtacliWSFE& Comprobante, DatosDE& Datos);
// A required field of the receiver (of the seller in a self-invoice) that
// the schema would refuse, in words that name the field; empty when the
// document can be built. Optional fields that cannot be valid are left out
// of the document instead.
QString ReceptorRechazado(const ClsCtacliWSFE& Comprobante, const DatosDE& Datos);
// The receive request with the unsigned document, as text without line
// breaks. Normalises the item and payment fields of the voucher as it goes.
// Values the voucher does not hold escaped are escaped here.
QString ArmarDE(ClsCtacliWSFE& Comprobante, const DatosDE& Datos);
// Today's date for the rules that start on a given day (tests set it).
extern std::function<QDate()> Hoy;
// Base of the public QR address of the mode ("T" testing).
QString BaseQR(const QString& Modo);

// --- request rows (on ConexionGestionDatos, each save in its own transaction) ---
// The newest row of the voucher's document type, number, mode and method
// (and event) held by Registro, or a new one; its ID, 0 when none could be made.
qint32 BuscaRegistroSIFEN(ClsCtacliWSFE& Comprobante, ClsSIFENWSFE& Registro, const QString& Metodo,
                          const QString& Evento);
qint32 NuevoRegistroSIFEN(ClsCtacliWSFE& Comprobante, ClsSIFENWSFE& Registro, const QString& Metodo,
                          const QString& Evento);
bool GrabarRegistroSIFEN(ClsSIFENWSFE& Registro);
// The emission date and time under which a voucher was approved on that day; 0 when none.
double FechaEmisionAprobada(const QString& ClteProv, const QString& Numero, const QString& Comprobante,
                            const QString& Codigo, double Dia);

} // namespace SETWS
