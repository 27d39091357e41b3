/*
 * Converts between text and numbers, rounds amounts, filters characters and lays out fields for
 * printing and for separated files. The number functions share the global separators, which
 * ControlaConfiguracionRegional sets from the system locale, so it has to run before text is
 * parsed or shown with them. The other parsers translate their separators and end in
 * ValorNumerico, which gives 0 for text it cannot read. RedondeaDecimales is the common rounding
 * step behind the money and formatting functions.
 */
#include "data/RutinasGeneralesTexto.h"

#include "data/Globales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace RutinasGenerales {

// Rounds halves away from zero by working on the absolute value and putting the sign back. The
// small extra amount makes up for halves that binary fractions hold slightly low: 1.005 with 2
// decimals becomes about 100.49999999999999, then just over 101, and gives 1.01. A negative
// decimales rounds to tens or hundreds, so 1250 with -2 gives 1300.
double RedondeaDecimales(double importe, qint16 decimales)
{
    if (importe == 0.0) return 0.0;
    const double p = std::pow(10.0, decimales);
    const double signo = importe < 0 ? -1.0 : 1.0;
    return signo * std::trunc(std::fabs(importe) * p + 0.5 + 0.00000025) / p;
}

double RedondeaMonedaLocal(double importe)
{
    return RedondeaDecimales(importe, static_cast<qint16>(Types::ParametrosEmpresa.DecimalesImporte));
}

double Redondea2(double importe) { return RedondeaDecimales(importe, 2); }

// Rewrites the text with a point as decimal mark before converting it. With "," for decimals and
// "." for thousands, "1.234,50" becomes "1234.50" and gives 1234.5.
double ValorNumerico(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty()) return 0.0;
    const QString dec = SeparadorDecimal.isEmpty() ? QStringLiteral(".") : SeparadorDecimal;
    const QString mil = SeparadorMiles;
    QString n;
    n.reserve(t.size());
    for (QChar c : t) {
        // The decimal mark is tested first, so when both separators are the same character it
        // counts as decimal.
        if (dec.size() == 1 && c == dec[0]) n += QLatin1Char('.');
        else if (mil.size() == 1 && c == mil[0] && mil != dec) continue; // thousands are accepted anywhere
        else if (c == QLatin1Char('.') && dec != QStringLiteral(".")) return 0.0;
        else n += c;
    }
    static const QRegularExpression re(
        QStringLiteral("^[+-]?\\s*(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    auto m = re.match(n);
    if (!m.hasMatch()) return 0.0;
    n.remove(QLatin1Char(' '));
    bool ok = false;
    double v = n.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

namespace {
// Maps both characters at once: doing it in two passes would turn the
// thousands marks into decimals when the separators are swapped.
QString Mapea(const QString& texto, QChar a, const QString& haciaA, QChar b, const QString& haciaB)
{
    QString r;
    for (QChar c : texto) {
        if (c == a) r += haciaA;
        else if (c == b) r += haciaB;
        else r += c;
    }
    return r;
}
} // namespace

// For text written with a decimal point whatever the local settings are. With "," as the local
// decimal mark and "." for thousands, "1,234.5" turns into "1.234,5" and gives 1234.5.
double ValorPuntoDecimal(const QString& texto)
{
    return ValorNumerico(Mapea(texto.trimmed(), QLatin1Char(','), SeparadorMiles, QLatin1Char('.'), SeparadorDecimal));
}

double ValorComaDecimal(const QString& texto)
{
    return ValorNumerico(Mapea(texto, QLatin1Char('.'), SeparadorMiles, QLatin1Char(','), SeparadorDecimal));
}

// Both marks are read as decimal, so "1,5" and "1.5" give the same value. Text holding both, such
// as "1.234,5", ends up with two decimal marks and gives 0.
double ValorCualquierSeparador(const QString& texto)
{
    return ValorNumerico(Mapea(texto, QLatin1Char('.'), SeparadorDecimal, QLatin1Char(','), SeparadorDecimal));
}

bool ControlaConfiguracionRegional()
{
    const QLocale loc = QLocale::system();
    QString dec = loc.decimalPoint().left(1);
    QString mil = loc.groupSeparator().left(1);
    // A missing separator takes the value of the other, which makes them equal and leads to the
    // warning below.
    if (dec.isEmpty()) dec = mil;
    if (mil.isEmpty()) mil = dec;
    SeparadorDecimal = dec;
    SeparadorMiles = mil;
    // The list separator must differ from the decimal mark, so a decimal comma calls for a
    // semicolon.
    SeparadorLista = dec == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
    if (dec != mil) return true;
    Interfaz::MsgBox(QStringLiteral("    ¡¡¡ Configuración Regional !!!") + Interfaz::DosLineas()
                         + QStringLiteral("El símbolo para el separador decimal y el de miles es el mismo.")
                         + Interfaz::DosLineas()
                         + QStringLiteral("Ingrese a la Configuración Regional dentro del Panel de Control y cambie")
                         + Interfaz::Linea() + QStringLiteral("el símbolo del separador decimales o el de miles.")
                         + Interfaz::DosLineas()
                         + QStringLiteral("Si no cambia alguno de ellos la información visualizada en la pantalla será "
                                          "incorrecta."),
                     Interfaz::vbInformation);
    Interfaz::DoEvents();
    return false;
}

QString MascaraNumerica(double importe, int decimales)
{
    if (decimales < 0) decimales = 0;
    // Rounding first also settles the sign: -0.001 with 2 decimals becomes zero and is shown as
    // "0.00" without a minus. No thousands marks are added.
    const double v = RedondeaDecimales(importe, static_cast<qint16>(decimales));
    QString t = QString::number(std::fabs(v), 'f', decimales);
    if (v < 0) t.prepend(QLatin1Char('-'));
    if (decimales > 0 && !SeparadorDecimal.isEmpty()) t.replace(QLatin1Char('.'), SeparadorDecimal);
    return t.trimmed();
}

double Mayor(double a, double b) { return a > b ? a : b; }
double Menor(double a, double b) { return a < b ? a : b; }

namespace {
bool EsDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// Besides the plain alphabet only Ñ and ñ count as letters; accented vowels are filtered out.
bool EsLetra(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || c == QChar(0x00D1) || c == QChar(0x00F1);
}
template <class F> QString Filtra(const QString& t, F guarda)
{
    QString r;
    for (QChar c : t)
        if (guarda(c)) r += c;
    return r;
}
} // namespace

QString SoloDigitosYSeparadores(const QString& texto)
{
    return Filtra(texto, [](QChar c) { return EsDigito(c) || c == QLatin1Char('.') || c == QLatin1Char(','); });
}

QString SoloLetras(const QString& texto) { return Vb::Trim(Filtra(texto, EsLetra)); }

QString SoloLetrasYNumeros(const QString& texto)
{
    return Vb::Trim(Filtra(texto, [](QChar c) { return EsLetra(c) || EsDigito(c); }));
}

// Keeps the digits, and for country "P" the letters A to Z in both cases as well, but not Ñ.
QString SoloDigitosCuit(const QString& texto)
{
    const bool paraguay = Types::ParametrosEmpresa.Pais == QStringLiteral("P");
    return Filtra(texto, [paraguay](QChar c) {
        if (EsDigito(c)) return true;
        return paraguay && ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')));
    });
}

// Blanks at the ends are ignored but one inside counts as a non-digit. An empty text gives false.
bool TieneNoDigitos(const QString& texto)
{
    for (QChar c : Vb::Trim(texto))
        if (!EsDigito(c)) return true;
    return false;
}

QString QuitaPrefijo(const QString& texto, const QString& prefijo)
{
    if (texto.isEmpty()) return texto;
    if (texto.startsWith(prefijo, Qt::CaseInsensitive)) return texto.mid(prefijo.size());
    return texto;
}

QString TextoHastaNulo(const QString& texto)
{
    const qsizetype p = texto.indexOf(QChar(0));
    return p < 0 ? texto : texto.left(p);
}

// Text without a comma is only trimmed. With one, it is either put in quotes or has each comma
// changed to a blank, so that the comma cannot split the field.
QString CampoTextoComas(const QString& texto, bool entrecomillar)
{
    QString t = Vb::Trim(texto);
    if (t.contains(QLatin1Char(','))) {
        if (entrecomillar) t = QLatin1Char('"') + t + QLatin1Char('"');
        else t.replace(QLatin1Char(','), QLatin1Char(' '));
    }
    return Vb::Trim(t);
}

QString CodigoPaisEmpresa()
{
    const QString p = Types::ParametrosEmpresa.Pais;
    if (p == QStringLiteral("P")) return QStringLiteral("221");
    if (p == QStringLiteral("B")) return QStringLiteral("202");
    if (p == QStringLiteral("U")) return QStringLiteral("225");
    if (p == QStringLiteral("R")) return QStringLiteral("222");
    if (p == QStringLiteral("Z")) return QStringLiteral("203");
    if (p == QStringLiteral("M")) return QStringLiteral("218");
    if (p == QStringLiteral("C")) return QStringLiteral("208");
    // Any country letter not listed above, a blank one included, gets this code.
    return QStringLiteral("200");
}

} // namespace RutinasGenerales

namespace RutinasQuimel {

QString RellenaDerecha(const QVariant& valor, int ancho)
{
    // A negative width is taken as 0.
    return Vb::Fijo(valor.toString(), ancho < 0 ? 0 : ancho);
}

} // namespace RutinasQuimel

namespace RutinasImpresion {

// Prints a number right-aligned with points for thousands and a decimal comma, whatever the local
// separators are. It works on the amount scaled to a whole number: 1234.5 with 2 decimals becomes
// 123450, is split into "1234" and "50", and gives "1.234,50" after a blank in the sign place. A
// zero ancho means 16 characters and a zero grupos means up to 3 thousands marks.
QString FormateaNumero(int decimales, double importe, int ancho, int grupos, bool muestraCero)
{
    if (decimales < 0) decimales = 0;
    const double v = RutinasGenerales::RedondeaDecimales(importe * std::pow(10.0, decimales), 0);
    const int w = ancho == 0 ? 16 : ancho;
    // A hidden zero still fills the whole width, so the columns after it stay in line. The test
    // comes after rounding, so an amount that rounds to zero is blank too.
    if (v == 0.0 && !muestraCero) return Vb::Space(w);
    const QString signo = v < 0 ? QStringLiteral("-") : QStringLiteral(" ");
    QString digitos = QString::number(std::fabs(v), 'f', 0);
    // Zeros in front guarantee at least one whole digit: 0.05 with 2 decimals is "5", becomes
    // "005" and prints as "0,05".
    if (digitos.size() < decimales + 1) digitos = QString(decimales + 1 - digitos.size(), QLatin1Char('0')) + digitos;
    QString entero = digitos.left(digitos.size() - decimales);
    const QString fraccion = digitos.right(decimales);
    const int maxGrupos = grupos == 0 ? 3 : grupos;
    int puestos = 0;
    // Moves from right to left, so each point inserted leaves the positions still to come
    // unchanged.
    for (qsizetype p = entero.size() - 3; p > 0 && puestos < maxGrupos; p -= 3, ++puestos)
        entero.insert(p, QLatin1Char('.'));
    QString texto = signo + entero;
    if (decimales > 0) texto += QLatin1Char(',') + fraccion;
    // Text longer than the width keeps its rightmost characters.
    return Vb::Right(Vb::Space(w) + texto, w);
}

} // namespace RutinasImpresion

namespace RutinasBaseDatos {

QString CampoTextoCSV(const QString& texto)
{
    QString t = Vb::RTrim(texto);
    if (!t.isEmpty()) {
        t.replace(QChar(0), QLatin1Char(' '));
        t.replace(QChar(255), QLatin1Char(' '));
        t = Vb::RTrim(t);
        // Removes at most one line break and one tab from the end; breaks inside the text remain.
        if (t.endsWith(QStringLiteral("\r\n"))) t.chop(2);
        if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
        if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
        if (t.endsWith(QLatin1Char('\t'))) t.chop(1);
        t = Vb::RTrim(t);
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    }
    // Inner quotes are already doubled here. Adding the outer ones earlier would have doubled them
    // too. A text such as a;b leaves as "a;b" in quotes.
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"'))) t = QLatin1Char('"') + t + QLatin1Char('"');
    return t;
}

} // namespace RutinasBaseDatos

namespace RutinasZebrio {

// Each character that is not a digit is replaced by the decimal code of its capital, so "A" and
// "a" both count as "65". Weights run from the right, starting at 2 and going back to 2 after
// pesoMaximo. For "123" with 9 the sum is 3*2 + 2*3 + 1*4 = 16, the remainder 5 and the digit 6.
QString DigitoVerificadorMod11(const QString& texto, int pesoMaximo)
{
    QString digitos;
    for (QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
        else digitos += QString::number(c.toUpper().unicode());
    }
    int suma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        suma += (digitos[i].unicode() - '0') * peso;
        peso = peso < pesoMaximo ? peso + 1 : 2;
    }
    const int r = suma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both give 0.
    return QString::number(r < 2 ? 0 : 11 - r);
}

QString CodigoAfipRemito(const QString& letra)
{
    return letra == QStringLiteral("X") ? QStringLiteral("94") : QStringLiteral("91");
}

// Only the first eight characters left after filtering are compared, so hyphens and the digits
// that follow make no difference.
bool EsCuitEspecial(const QString& cuit)
{
    return RutinasGenerales::SoloDigitosCuit(Vb::Trim(cuit)).left(8) == QStringLiteral("77777701");
}

} // namespace RutinasZebrio
