/*
 * Checks tax and gross-income numbers under the rules of the company's country, and fills the list
 * of identity-document types. ValidaCUIT picks the country rule, gets the expected check digit
 * from DigitoVerificadorPais, and for Paraguay first has ValidaFormatoRUC look at the written
 * form. DigitoVerificadorPais only computes and compares, while the three Valida functions talk to
 * the user themselves, so a caller needs no message of its own. The qint16 results follow the
 * message box answers, 1 for OK and 2 for Cancel, which lets a prompt's answer be returned
 * directly as accept or refuse.
 */
#include "codes/RutinasPelvorIdentificadores.h"

#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"
#include "platform/Interfaz.h"

namespace RutinasPelvor {

namespace {

const QString kDosLineas = Interfaz::DosLineas();

// A blank or empty country counts as Argentina, so a company without a country set is held to the
// Argentine rules.
bool EsArgentina()
{
    const QString p = Types::ParametrosEmpresa.Pais;
    return p == QLatin1String(" ") || p == QLatin1String("A") || p.trimmed().isEmpty();
}

// Weighted sum of the first Len(d) - 1 digits, the check digit as text:
// "0" for remainder 0, else 11 - r (so remainder 1 gives "10", never a match).
QString DigitoPonderado(const QString& d, const int* inicio, int largoInicio, int cicloDesde)
{
    // For 20-12345678-6 the digits before the last, times 5 4 3 2 7 6 5 4 3 2, add up to 148; 148
    // mod 11 is 5, and 11 - 5 gives the check digit 6.
    int suma = 0;
    for (int i = 0; i < d.size() - 1; ++i) {
        int peso;
        // Past the initial weights the cycle falls from cicloDesde to 2 and restarts: with 4
        // initial weights and a cycle from 7, index 4 weighs 7, index 9 weighs 2 and index 10
        // weighs 7 again. cicloDesde must be above 1, or the modulo divides by zero.
        if (i < largoInicio) peso = inicio[i];
        else peso = cicloDesde - ((i - largoInicio) % (cicloDesde - 1));
        // digitValue gives -1 for a character that is not a digit, so d has to hold digits only.
        suma += d.at(i).digitValue() * peso;
    }
    const int r = suma % 11;
    return r == 0 ? QStringLiteral("0") : QString::number(11 - r);
}

QString AvisoDigito()
{
    return QStringLiteral("Dígito Verificador Incorrecto.") + kDosLineas
        + QStringLiteral("Si debe informar al fisco mediante soportes magnéticos o autorizar un comprobante electrónico ")
        + QStringLiteral("y el dígito verificador no es correcto la información enviada será rechazada.");
}

} // namespace

// digito receives the expected digit even when the result is false, and ValidaCUIT relies on that
// to show the correct one. A number that is too short for Uruguay or Paraguay leaves it unchanged.
bool DigitoVerificadorPais(const QString& identificador, QString& digito)
{
    const QString d = Vb::Trim(RutinasGenerales::SoloDigitosCuit(identificador));
    const QString pais = Types::ParametrosEmpresa.Pais;
    if (EsArgentina()) {
        // 5 4 3 2 from the left, then 7 6 5 4 3 2 over and over
        static const int inicio[] = {5, 4, 3, 2};
        // The length is not tested in this branch; ValidaCUIT asks for exactly 11 digits before it
        // calls.
        digito = DigitoPonderado(d, inicio, 4, 7);
    } else if (pais == QLatin1String("U")) {
        // At least one digit must stand before the check digit. A lone "0" would otherwise have an
        // empty sum, expect "0" and match itself.
        if (d.size() < 2) return false;
        // 4 3 2 from the left, then 9 8 7 6 5 4 3 2 over and over
        static const int inicio[] = {4, 3, 2};
        digito = DigitoPonderado(d, inicio, 3, 9);
    } else if (pais == QLatin1String("P")) {
        if (d.size() < 2) return false;
        digito = RutinasZebrio::DigitoVerificadorMod11(d.left(d.size() - 1), 11);
    } else {
        return false;
    }
    return digito == Vb::Right(d, 1);
}

// A wrong digit is a final refusal for Argentina and Paraguay, but for Uruguay the user may keep
// the number. Countries without a rule here accept whatever was typed.
qint16 ValidaCUIT(const QString& identificador)
{
    const QString d = Vb::Trim(RutinasGenerales::SoloDigitosCuit(identificador));
    // With no digits to check the identifier is accepted before any country rule runs, so a field
    // that must be filled has to be enforced by the caller.
    if (d.isEmpty()) return 1;
    const QString pais = Types::ParametrosEmpresa.Pais;
    QString digito;
    if (EsArgentina()) {
        if (d.size() == 11) {
            if (DigitoVerificadorPais(identificador, digito)) return 1;
            Interfaz::MsgBox(AvisoDigito() + kDosLineas + QStringLiteral("El Dígito Verificador Correcto es: ") + digito,
                             Interfaz::vbCritical, QStringLiteral("Número de C.U.I.T."));
        } else {
            Interfaz::MsgBox(QStringLiteral("Cantidad de dígitos numericos incorrecto !!") + kDosLineas
                                 + QStringLiteral("La C.U.I.T. debe tener 11 dígitos numéricos."),
                             Interfaz::vbCritical, QStringLiteral("Número de C.U.I.T."));
        }
        Interfaz::DoEvents();
        return 2;
    }
    if (pais == QLatin1String("P")) {
        // The format comes first because the digit check below works on the extracted digits and
        // cannot tell where the hyphen stood. ValidaFormatoRUC has already explained the problem,
        // so no second message follows.
        if (!ValidaFormatoRUC(identificador)) return 2;
        if (DigitoVerificadorPais(identificador, digito)) return 1;
        Interfaz::MsgBox(AvisoDigito() + kDosLineas + QStringLiteral("El Dígito Verificador Correcto es: ") + digito,
                         Interfaz::vbCritical, QStringLiteral("Número de R.U.C."));
        Interfaz::DoEvents();
        return 2;
    }
    if (pais == QLatin1String("U")) {
        if (DigitoVerificadorPais(identificador, digito)) return 1;
        // Cancel is the default button, so pressing Enter refuses the number; OK returns 1 and
        // keeps it despite the mismatch.
        const int r = Interfaz::MsgBox(AvisoDigito(),
                                       Interfaz::vbOKCancel | Interfaz::vbDefaultButton2 | Interfaz::vbInformation,
                                       QStringLiteral("Número de R.U.T."));
        Interfaz::DoEvents();
        return static_cast<qint16>(r);
    }
    return 1;
}

// The hyphen tests run in order and only the first failure is reported; the allowed characters are
// looked at once the shape is right. A blank identifier passes.
bool ValidaFormatoRUC(const QString& identificador)
{
    const QString titulo = QStringLiteral("Número de R.U.C.");
    if (Vb::Trim(identificador).isEmpty()) return true;
    QString motivo;
    const int guion = Vb::InStr(identificador, QStringLiteral("-"));
    // InStr counts from 1 and gives 0 for not found. In "1234567-8" guion is 8, so guion + 1
    // starts at the check digit, both for the second-hyphen search and for the length test.
    if (guion == 0) {
        motivo = QStringLiteral("El valor ingresado no contiene el guión del medio (-) para separar el número del dígito verificador.");
    } else if (Vb::InStr(guion + 1, identificador, QStringLiteral("-")) > 0) {
        motivo = QStringLiteral("El valor ingresado no puede contener mas de un guión del medio (-) para separar el número del dígito verificador.");
    } else if (Vb::Trim(Vb::Mid(identificador, guion + 1)).size() != 1) {
        motivo = QStringLiteral("El dígito verificador no fue ingresado o contiene más de un dígito.");
    }
    if (!motivo.isEmpty()) {
        Interfaz::MsgBox(motivo + kDosLineas
                             + QStringLiteral("Ingrese el RUC con el formato NNNNNNNN-V donde NNNNNNNN corresponde al número y V al dígito verificador."),
                         Interfaz::vbInformation, titulo);
        Interfaz::DoEvents();
        return false;
    }
    // This loop reads the text untrimmed, so a space before or after the number is refused here
    // even though the length test above trims it.
    for (QChar c : identificador) {
        const bool valido = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('A')
            || c == QLatin1Char('B') || c == QLatin1Char('C') || c == QLatin1Char('-');
        if (!valido) {
            Interfaz::MsgBox(QStringLiteral("El valor ingresado contiene datos inválidos, sólo se permite ingresar números, "
                                            "letras mayúsculas 'A', 'B' o 'C' y el guión del medio (-) para separar el número "
                                            "del dígito verificador."),
                             Interfaz::vbInformation, titulo);
            Interfaz::DoEvents();
            return false;
        }
    }
    return true;
}

// At most one prompt appears per call: an empty number returns before the check-digit test.
// Outside Argentina, or for another entity type, the answer is 1 without looking at the number.
qint16 ValidaIIBB(const QString& tipoEntidad, const QString& numero, const QString& condicion)
{
    if (!EsArgentina() || (tipoEntidad != QLatin1String("C") && tipoEntidad != QLatin1String("P"))) return 1;
    const QString titulo = QStringLiteral("Número de IIBB");
    const int estilo = Interfaz::vbOKCancel | Interfaz::vbDefaultButton2 | Interfaz::vbInformation;
    qint16 resultado = 1;
    const QString n = Vb::Trim(numero);
    // These four conditions require a number; under others an empty one passes silently.
    const bool conNumero = condicion == QLatin1String("1") || condicion == QLatin1String("2")
        || condicion == QLatin1String("3") || condicion == QLatin1String("4");
    if (conNumero && n.isEmpty()) {
        resultado = static_cast<qint16>(Interfaz::MsgBox(
            QStringLiteral("No se ha ingresado el Número de IIBB.") + kDosLineas
                + QStringLiteral("Si debe informar al fisco mediante soportes magnéticos y el Número de IIBB ")
                + QStringLiteral("no es correcto la información enviada será rechazada."),
            estilo, titulo));
        Interfaz::DoEvents();
    }
    if (n.isEmpty()) return resultado;

    QString d;
    for (QChar c : n)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
    // Only numbers starting with 9 are checked, and only when they have 10 digits or the condition
    // is "2"; others are accepted as typed.
    if (d.startsWith(QLatin1Char('9')) && (d.size() == 10 || condicion == QLatin1String("2"))) {
        static const int pesos[] = {1, 3, 9, 7, 1, 3};
        int h = 0;
        // Digits 4 to 9 are weighted. For 9021234563 they are 1 to 6, giving 1 + 6 + 27 + 28 + 5 +
        // 18 = 85; 85 mod 11 is 8, and 11 - 8 gives 3, the last digit.
        for (int i = 1; i <= 6; ++i) h += static_cast<int>(Vb::Val(Vb::Mid(d, 3 + i, 1))) * pesos[i - 1];
        // v runs from 1 to 11, and v % 10 brings the two-digit results down to one: 10 becomes 0
        // and 11 becomes 1.
        const int v = 11 - (h % 11);
        const QString esperado = QString::number(v % 10);
        if (esperado != Vb::Right(d, 1)) {
            resultado = static_cast<qint16>(Interfaz::MsgBox(
                QStringLiteral("Dígito Verificador Incorrecto.") + kDosLineas
                    + QStringLiteral("Si debe informar al fisco mediante soportes magnéticos y el digito verificador ")
                    + QStringLiteral("no es correcto la información enviada será rechazada."),
                estilo, titulo));
            Interfaz::DoEvents();
        }
    }
    return resultado;
}

void CargaTiposDocumento(QWidget* combo)
{
    // The order of this table is the order in which the entries are added, and the first one is
    // selected at the end.
    static const char16_t* const tipos[][2] = {
        {u"80", u"C.U.I.T."}, {u"86", u"C.U.I.L."}, {u"89", u"L.E."}, {u"90", u"L.C."},
        {u"94", u"Pasaporte"}, {u"96", u"D.N.I."}, {u"00", u"C.I. Policia Federal"},
        {u"01", u"C.I. Buenos Aires"}, {u"02", u"C.I. Catamarca"}, {u"03", u"C.I. Cordoba"},
        {u"04", u"C.I. Corrientes"}, {u"05", u"C.I. Entre Rios"}, {u"06", u"C.I. Jujuy"},
        {u"07", u"C.I. Mendoza"}, {u"08", u"C.I. La Rioja"}, {u"09", u"C.I. Salta"},
        {u"10", u"C.I. San Juan"}, {u"11", u"C.I. San Luis"}, {u"12", u"C.I. Santa Fe"},
        {u"13", u"C.I. Sgo. del Estero"}, {u"14", u"C.I. Tucuman"}, {u"16", u"C.I. Chaco"},
        {u"17", u"C.I. Chubut"}, {u"18", u"C.I. Formosa"}, {u"19", u"C.I. Misiones"},
        {u"20", u"C.I. Neuquen"}, {u"21", u"C.I. La Pampa"}, {u"22", u"C.I. Rio Negro"},
        {u"23", u"C.I. Santa Cruz"}, {u"24", u"C.I. Tierra del Fuego"},
    };
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    for (const auto& t : tipos)
        Controles::AgregarItem(combo, QString::fromUtf16(t[0]) + QLatin1Char(';') + QString::fromUtf16(t[1]));
    if (Controles::CantidadItems(combo) > 0) Controles::Seleccionar(combo, 0);
}

} // namespace RutinasPelvor
