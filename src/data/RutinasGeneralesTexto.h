#pragma once
// Rounding, reading typed numbers, number masks, character filters and the
// small text routines used everywhere.
#include <QString>
#include <QVariant>

namespace RutinasGenerales {

// Half away from zero; the tiny bias absorbs the binary error of decimal
// fractions (1.005 rounds to 1.01).
double RedondeaDecimales(double importe, qint16 decimales);
// Rounded to the company's local-currency decimals.
double RedondeaMonedaLocal(double importe);
// Rounded to 2 decimals (foreign currency).
double Redondea2(double importe);

// A number typed with the regional separators; 0 when empty or not a number.
double ValorNumerico(const QString& texto);
// Text written with "," thousands and "." decimals.
double ValorPuntoDecimal(const QString& texto);
// Text written with "." thousands and "," decimals.
double ValorComaDecimal(const QString& texto);
// Either "." or "," taken as the decimal point.
double ValorCualquierSeparador(const QString& texto);

// Sets SeparadorDecimal, SeparadorMiles and SeparadorLista from the
// workstation's locale; False (after a notice) when both separators agree.
bool ControlaConfiguracionRegional();

// The amount with the given decimals, no grouping, regional decimal separator.
QString MascaraNumerica(double importe, int decimales);

double Mayor(double a, double b);
double Menor(double a, double b);

QString SoloDigitosYSeparadores(const QString& texto);
QString SoloLetras(const QString& texto);
QString SoloLetrasYNumeros(const QString& texto);
// Digits; in Paraguay also letters (its tax identifiers may hold them).
QString SoloDigitosCuit(const QString& texto);
bool TieneNoDigitos(const QString& texto);

// The text without the prefix (compared ignoring case), or unchanged.
QString QuitaPrefijo(const QString& texto, const QString& prefijo);
// The text before its first NUL character.
QString TextoHastaNulo(const QString& texto);
// A field of a ","-separated file: quoted with the flag, else commas blanked.
QString CampoTextoComas(const QString& texto, bool entrecomillar);

// Tax authority's three-digit country code of the company's country.
QString CodigoPaisEmpresa();

} // namespace RutinasGenerales

namespace RutinasQuimel {
// The value as text followed by blanks, cut to exactly the width.
QString RellenaDerecha(const QVariant& valor, int ancho);
} // namespace RutinasQuimel

namespace RutinasImpresion {
// Printout number: "." groups, "," decimals, right-aligned in the width (16
// when 0); at most `grupos` groups (3 when 0); blanks for zero unless asked.
QString FormateaNumero(int decimales, double importe, int ancho, int grupos, bool muestraCero);
} // namespace RutinasImpresion

namespace RutinasBaseDatos {
// A field of a ";"-separated file: trailing blanks and one line end removed,
// quotes doubled, quoted when it holds ";" or a quote.
QString CampoTextoCSV(const QString& texto);
} // namespace RutinasBaseDatos

namespace RutinasZebrio {
// Modulo-11 check digit; letters count as the digits of their character code.
QString DigitoVerificadorMod11(const QString& texto, int pesoMaximo);
// Tax authority's voucher code of a delivery note: "94" for letter "X", else "91".
QString CodigoAfipRemito(const QString& letra);
// Identifiers starting "77777701" are the authority's special ones.
bool EsCuitEspecial(const QString& cuit);
} // namespace RutinasZebrio
