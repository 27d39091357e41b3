#pragma once
// Entry builders: a voucher's or movement's entry table turned into the
// header and line records and posted on-line.
#include "accounting/RegistrosAsiento.h"
#include "codes/Tabla.h"

#include <QString>

class ClsCtaclicomp;
class ClsCtaprocomp;
class ClsItcabeza;

namespace RutinasZebrio {

// What every builder takes from its voucher or movement.
struct DatosAsiento {
    QString operacion;          // "N", "M", "E", "A", "F"
    QString codigoAsiento;      // the module's entry code
    double fecha = 0;           // entry date
    double fechaMov = 0;        // the voucher's emission date
    QString codigo, nroInterno, nroReal, letra, cltProv, origen, texto;
    double cotizacion = 0;
    double fecAlta = 0;
    QString usuario;
};

// Fills the header and the lines from the table (element i+1 from row i);
// "E" and "A" post an empty table.
void LlenaAsiento(const DatosAsiento& d, const TablaTexto& tabla, CabeceraAsiento& cabecera,
                  RenglonesAsiento& renglones);
// Whether a posting would be stopped by the accounting version: the voucher is
// then left unmarked.
bool PosteoDetenido();

// "N" new, "M" changed, "E" deleted, "A" annulled, "F" new with the caller's
// rate, code, branch and numbers in columns 10 to 14.
bool GeneraAsientoProveedor(const QString& operacion, ClsCtaprocomp& comprobante, TablaTexto& tabla,
                            const QString& texto);

// "N" new, "M" changed, "E" deleted, "A" annulled movement.
bool GeneraAsientoStock(const QString& operacion, ClsItcabeza& movimiento, TablaTexto& tabla, const QString& texto);
void ArmaRenglonesAsientoStock(double fecEmision, const QString& codMov, const QString& nroComp, const QString& letra,
                               TablaTexto& tabla);

// "N", "M", "E", "A", and "F" with the caller's lines.
bool GeneraAsientoCliente(const QString& operacion, ClsCtaclicomp& comprobante, TablaTexto& tabla,
                          const QString& texto);
void ArmaRenglonesAsientoCliente(const QString& cliente, const QString& nroInterno, const QString& codigo,
                                 TablaTexto& tabla);

} // namespace RutinasZebrio
