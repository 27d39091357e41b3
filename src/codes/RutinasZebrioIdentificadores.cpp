/*
 * Turns stored identification, tax condition and province codes into the forms shown or reported
 * elsewhere. Most functions read a fixed-width parameter row by a family prefix plus the code, cut
 * out a field by its 1-based position and fall back to a default when it is blank. The
 * identification type letter drives both the document name and the mask, while provinces combine
 * their row with a built-in table. The last two functions restrict what a control accepts,
 * according to the company's country.
 */
#include "codes/RutinasZebrioIdentificadores.h"

#include "codes/FilasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"

using Vb::Mid;
using Vb::Trim;

namespace RutinasZebrio {

namespace {

// The identifier through a mask of "&" placeholders filled from the right;
// literals left of the first filled placeholder are dropped, characters
// beyond the mask stay in front.
QString AplicaMascara(const QString& identificador, const QString& mascara)
{
    QString resultado;
    QString literales;
    int k = identificador.size() - 1;
    // Going from the right keeps the final groups aligned when the identifier is short. With mask
    // "&&&.&&&.&&&-&&", "12345" gives "123-45": the dash is held until the 3 is placed, and the
    // next dot is never written because no character remains.
    for (int i = mascara.size() - 1; i >= 0; --i) {
        if (mascara.at(i) == QLatin1Char('&')) {
            if (k < 0) continue;
            resultado.prepend(literales);
            literales.clear();
            resultado.prepend(identificador.at(k--));
        } else {
            literales.prepend(mascara.at(i));
        }
    }
    // k + 1 characters are left over here. Sixteen characters against the fourteen places of
    // "&&.&&&.&&&/&&&&-&&" keep their first two in front, as in "9912.345.678/0001-95".
    if (k >= 0) resultado.prepend(identificador.left(k + 1));
    return resultado;
}

struct Provincia {
    const char* codigo;
    const char* afip;
    const char* jurisdiccion;
    const char* iso;
};

// Index 0 is the City of Buenos Aires: any code outside the table.
const Provincia kProvincias[] = {
    {"", "00", "901", "C"},  {"BA", "01", "902", "B"}, {"CA", "02", "903", "K"}, {"CB", "03", "904", "X"},
    {"CO", "04", "905", "W"}, {"CH", "16", "906", "H"}, {"CU", "17", "907", "U"}, {"ER", "05", "908", "E"},
    {"FO", "18", "909", "P"}, {"JU", "06", "910", "Y"}, {"LP", "21", "911", "L"}, {"LR", "08", "912", "F"},
    {"ME", "07", "913", "M"}, {"MI", "19", "914", "N"}, {"NE", "20", "915", "Q"}, {"RN", "22", "916", "R"},
    {"SA", "09", "917", "A"}, {"SJ", "10", "918", "J"}, {"SL", "11", "919", "D"}, {"SC", "23", "920", "Z"},
    {"SF", "12", "921", "S"}, {"SE", "13", "922", "G"}, {"TF", "24", "923", "V"}, {"TU", "14", "924", "T"},
};

const Provincia& PorCodigo(const QString& codigo)
{
    // The first entry is skipped for its empty code, but an empty argument still reaches it
    // through the fallback.
    for (const auto& p : kProvincias)
        if (*p.codigo && codigo == QLatin1String(p.codigo)) return p;
    return kProvincias[0];
}

const Provincia& PorCodigoOAfip(const QString& codigo)
{
    // Accepts either form because a province row may store the letters or the two digits: "BA" and
    // "01" both find the entry with 902. The two forms cannot clash, since one is all letters and
    // the other all digits.
    for (const auto& p : kProvincias)
        if (*p.codigo && (codigo == QLatin1String(p.codigo) || codigo == QLatin1String(p.afip))) return p;
    return kProvincias[0];
}

} // namespace

QString TipoCodigoCuit(const QString& tipoCodigo)
{
    // A missing row or a blank position 21 counts as type "C", so callers always get a letter to
    // compare.
    const QString tipo = Trim(Mid(FilasParametros::LeerSinMarca(QStringLiteral("SI211") + tipoCodigo), 21, 1));
    return tipo.isEmpty() ? QStringLiteral("C") : tipo;
}

QString DescripcionCodigoCuit(const QString& tipoCodigo)
{
    return Trim(Mid(FilasParametros::LeerSinMarca(QStringLiteral("SI211") + tipoCodigo), 1, 15));
}

QString TipoDocumentoIdentidad(const QString& tipoCodigo)
{
    // The digits are compared as text. A type with no row arrives here as "C" and yields CUIT,
    // whereas a letter not listed yields OTR.
    const QString tipo = TipoCodigoCuit(tipoCodigo);
    static const char* const pares[][2] = {{"C", "CUIT"}, {"L", "CUIL"}, {"0", "LE"}, {"1", "LC"}, {"2", "DNI"},
                                            {"3", "PAS"}, {"4", "CI"},   {"P", "CPF"}, {"G", "OTR"}};
    for (const auto& p : pares)
        if (tipo == QLatin1String(p[0])) return QString::fromLatin1(p[1]);
    return QStringLiteral("OTR");
}

// The identifier must come without separators, because every character takes a place in the mask.
// Type "P" turns "12345678909" into "123.456.789-09"; types other than "C" and "P" come back
// unchanged.
QString MascaraIdentificacion(const QString& identificador, const QString& tipoCodigo)
{
    const QString tipo = TipoCodigoCuit(tipoCodigo);
    if (tipo == QLatin1String("C")) return AplicaMascara(identificador, QStringLiteral("&&.&&&.&&&/&&&&-&&"));
    if (tipo == QLatin1String("P")) return AplicaMascara(identificador, QStringLiteral("&&&.&&&.&&&-&&"));
    return identificador;
}

QString CodigoAfipCondicionIva(const QString& tipo, const QString& condicion)
{
    // Positions 16 and 17 hold this code, and position 18 of the same row holds the letter read by
    // the next function, so both depend on one row layout.
    const QString codigo = Trim(Mid(FilasParametros::LeerSinMarca(QStringLiteral("SI021") + tipo + condicion), 16, 2));
    return codigo.isEmpty() ? QStringLiteral("01") : codigo;
}

QString LetraCondicionIva(const QString& tipo, const QString& condicion)
{
    const QString letra = Trim(Mid(FilasParametros::LeerSinMarca(QStringLiteral("SI021") + tipo + condicion), 18, 1));
    return letra.isEmpty() ? QStringLiteral("A") : letra;
}

// Fills nombre and requiereRemito in every mode, then returns what modo asks for. For "BA" with a
// row whose stored code is blank, "A" gives "01", "S" gives "902" and "P" gives "B"; another mode
// returns the stored code, here empty.
QString CodigoProvincia(const QString& provincia, QString& nombre, const QString& modo, bool& requiereRemito)
{
    const QString fila = FilasParametros::LeerSinMarca(QStringLiteral("SI031") + provincia);
    QString guardado, marca;
    if (!fila.isEmpty()) {
        nombre = Trim(Mid(fila, 1, 20));
        guardado = Trim(Mid(fila, 76, 2));
        marca = Trim(Mid(fila, 79, 1));
        requiereRemito = marca == QLatin1String("S");
    } else {
        nombre = QStringLiteral("Capital Federal");
        requiereRemito = false;
    }
    if (modo == QLatin1String("A"))
        return guardado.isEmpty() ? QString::fromLatin1(PorCodigo(provincia).afip) : guardado;
    // The stored code takes precedence over the province passed in, and since it may be letters or
    // digits the lookups below accept both.
    const QString buscado = guardado.isEmpty() ? provincia : guardado;
    if (modo == QLatin1String("S")) return QString::fromLatin1(PorCodigoOAfip(buscado).jurisdiccion);
    if (modo == QLatin1String("P")) {
        const QString iso = QString::fromLatin1(PorCodigoOAfip(buscado).iso);
        // Only a blank mark lets the province letter decide, replacing the false set above. A mark
        // other than "S" therefore stays false even for B, M, S or C.
        if (marca.isEmpty())
            requiereRemito = iso == QLatin1String("B") || iso == QLatin1String("M") || iso == QLatin1String("S")
                || iso == QLatin1String("C");
        return iso;
    }
    return guardado;
}

void LimitaCaracteresCuit(QWidget* control)
{
    // A blank country counts as Argentina. The country is read at the moment of the call, so the
    // company's parameters must be loaded before the control is set up.
    const QString p = Types::ParametrosEmpresa.Pais;
    const bool argentina = p == QLatin1String(" ") || p == QLatin1String("A") || Trim(p).isEmpty();
    Controles::LimitarCaracteres(control, argentina ? QStringLiteral("0123456789.-/") : QString());
}

void LimitaCaracteresIdentificacion(QWidget* control)
{
    // Same country rule as for the CUIT, but the accepted set also has the space and five letters
    // in both cases, so the field can hold some text besides a number.
    const QString p = Types::ParametrosEmpresa.Pais;
    const bool argentina = p == QLatin1String(" ") || p == QLatin1String("A") || Trim(p).isEmpty();
    Controles::LimitarCaracteres(control, argentina ? QStringLiteral("0123456789.-/ NnOoSsEePp") : QString());
}

} // namespace RutinasZebrio
