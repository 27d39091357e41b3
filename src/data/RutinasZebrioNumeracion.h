#pragma once
// The numbering engine: numbering rows of TABLASI09 (nine 8-character
// counters in FUNCION), the key fall-backs, taking, giving back and raising
// numbers under the row lock of a transaction, internal numbers, and the
// check that a number is not used yet.
#include <QString>
#include <array>

class Recordset;

namespace RutinasZebrio {

// The number after the text; after the all-nines value of `ancho` digits, 1.
qint32 IncrementaNumero(const QString& texto, int ancho);
// The counter text that follows `contador` for the numbering code (Paraguayan
// leading character + 7 digits, Uruguayan series + digits, else 8 digits).
QString SiguienteContador(const QString& contador, const QString& codigo);

// Takes the next number. The key is in and out: it ends as the key of the row
// used. Counter outside 1..9 is taken (and returned) as 1. Empty when no
// number was taken. Always runs inside a transaction: the caller's, or one of
// its own that it begins even when the settings file turns transactions off.
QString ObtieneNumeracion(QString& clave, qint16& contador, qint16 noUsado = 0);
// Gives a stored number (branch + 8) back when it is still the counter's last.
void ActualizaNumeracion(QString& clave, qint16& contador, const QString& numero);
// Raises the counter to the greater of the two numbers when it is behind.
void AdelantaNumeracion(QString& clave, qint16& contador, const QString& numero1, const QString& numero2);
// Stored number (branch + number) of a withholding certificate; empty when none.
QString ObtieneNumeroCertificado(const QString& tipo, const QString& sucursal, qint16& contador,
                                 const QString& letra);
// Internal number (branch + 8 digits) for a voucher's numbering key, or empty.
QString ProximoNumeroInterno(const QString& clave, qint16& contador, qint16 noUsado = 0);
// The older two-step form on a counter row of TABLAS held open by the caller:
// opens (adding the row when missing) and puts it in edit mode, returning
// counter k + 1 as 8 digits; then writes the number into counter k.
QString AltaNumeracion(const QString& clave, qint16& contador, Recordset& rs);
bool ModificaNumeracion(const QString& numero, qint16& contador, bool aviso, Recordset& rs);
// Next invoice numbers of a branch, as the captions of three labels.
void ListaProximosNumeros(const QString& sucursal, std::array<QString, 3>& etiquetas);
// Whether a number is used already; optionally says where.
bool ComprobanteEnUso(const QString& tipoCuenta, const QString& cuenta, const QString& numero,
                      const QString& codigo, const QString& numeroCabeza, const QString& codigoCabeza,
                      const QString& clienteRemito, double fechaEmision, const QString& letra,
                      const QString& clase, bool muestraMensaje);

} // namespace RutinasZebrio
