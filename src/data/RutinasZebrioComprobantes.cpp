/*
 * Turns a stored voucher number into the text shown for the company's country, and finds the tax
 * authority's type code for a voucher. The three format functions share one routine, which cuts
 * the number into zero-filled slices and joins those the country uses. CodigoAfipMovimiento reads
 * class and type from a parameter row and passes them to CodigoComprobanteAFIP, a pure lookup
 * without database access. The remaining functions answer branch and letter questions from
 * parameter rows, the registry and Types::ParametrosEmpresa, so the company settings must be
 * loaded before these calls.
 */
#include "data/RutinasZebrioComprobantes.h"

#include "data/Conexiones.h"
#include "data/CondicionLike.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "platform/Interfaz.h"
#include "data/Vb.h"

namespace RutinasZebrio {

namespace {

QString Pais() { return Types::ParametrosEmpresa.Pais; }
int L() { return Types::ParametrosEmpresa.LongitudSucursal; }
// Pads on the left but never cuts: a text already at the width, or longer, comes back unchanged.
QString Ceros(const QString& t, int ancho) { return t.size() >= ancho ? t : QString(ancho - t.size(), QLatin1Char('0')) + t; }

struct Partes {
    QString B, N8, N7, E, P, EP;
};

// The slices are cut independently from the same text and overlap; Formato picks the ones its
// country needs. With a branch length of 4, "000100000123" gives B "0001" and N8 "00000123".
// "0010020000123" gives E "001", P "002", EP "001002" and N7 "0000123".
Partes Parte(const QString& t)
{
    Partes p;
    p.B = Ceros(Vb::Left(t, L()), L());
    p.N8 = Ceros(Vb::Right(t, 8), 8);
    p.N7 = Ceros(Vb::Right(t, 7), 7);
    p.E = Ceros(Vb::Left(t, 3), 3);
    p.P = Ceros(Vb::Mid(t, 4, 3), 3);
    p.EP = Ceros(Vb::Left(t, 6), 6);
    return p;
}

enum class Forma { Normal, Espaciado, Corto };

QString Formato(const QString& numero, Forma forma)
{
    const QString t = Vb::Trim(numero);
    // Without this exit a blank number would be padded and shown as a row of zeros.
    if (t.isEmpty()) return {};
    const Partes p = Parte(t);
    const QString pais = Pais();
    if (pais == QStringLiteral("P"))
        return forma == Forma::Corto ? p.EP + QLatin1Char('-') + p.N7
                                     : p.E + QLatin1Char('-') + p.P + QLatin1Char('-') + p.N7;
    if (pais == QStringLiteral("B"))
        return forma == Forma::Espaciado ? p.B + QLatin1Char(' ') + p.N8 : p.B + p.N8;
    // Only the normal form splits off the series; the other two forms fall through to branch, dash
    // and counter. With a branch length of 4, "0001A0000123" is shown as "A-0000123", without its
    // branch.
    if (pais == QStringLiteral("U") && forma == Forma::Normal) {
        QString serie, digitos;
        SeparaSerieNumeroCFE(t, serie, digitos);
        return serie.isEmpty() ? digitos : serie + QLatin1Char('-') + digitos;
    }
    return p.B + QLatin1Char('-') + p.N8;
}

} // namespace

QString FormatoNroComprobante(const QString& numero) { return Formato(numero, Forma::Normal); }
QString FormatoNroComprobanteEspaciado(const QString& numero) { return Formato(numero, Forma::Espaciado); }
QString FormatoNroComprobanteCorto(const QString& numero) { return Formato(numero, Forma::Corto); }

void SeparaSerieNumeroCFE(const QString& numero, QString& serie, QString& digitos)
{
    // Under 9 characters the text is taken as a bare counter, which is how the numbering code
    // calls this; from 9 on, the first L() characters are dropped as the branch.
    QString t = numero.size() < 9 ? numero : Vb::Mid(numero, L() + 1);
    serie.clear();
    // Takes at most two leading letters, turned to upper case, and stops at the first other
    // character, a blank included. "ab000123" gives series "AB" and leaves "000123" for the
    // digits.
    while (serie.size() < 2 && !t.isEmpty()) {
        const QChar c = t[0].toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) break;
        serie += c;
        t.remove(0, 1);
    }
    digitos.clear();
    // Whatever is not 0 to 9 is dropped, so separators or further letters do not reach the number;
    // leading zeros stay.
    for (QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
    if (digitos.isEmpty()) digitos = QStringLiteral("0");
}

// A filled tipoAfip is decided by the table alone, and class and marks are then ignored. Otherwise
// the class picks a branch, the letter a code within it, and the marks refine that code. An empty
// result means no code for the combination.
QString CodigoComprobanteAFIP(const QString& tipoAfip, const QString& clase, const QString& letra,
                              const QString& marcaFiscal, const QString& marcaExtra)
{
    const QString tipo = Vb::Trim(tipoAfip);
    const QString f = marcaFiscal, x = marcaExtra, l = letra;
    auto S = [](const char* s) { return QString::fromLatin1(s); };

    if (!tipo.isEmpty()) {
        // Columns: A, B, C, E or Z, M, T; "" is no code.
        struct Fila { const char* tipo; const char* c[6]; };
        // The base type selects the row and the letter the column: type "03" with letter "B" gives
        // "08", while type "81" with letter "C" finds "" and so no code.
        static const Fila filas[] = {
            {"01", {"01", "06", "11", "19", "51", "195"}}, {"02", {"02", "07", "12", "20", "52", "196"}},
            {"03", {"03", "08", "13", "21", "53", "197"}}, {"04", {"04", "09", "15", "", "54", ""}},
            {"27", {"27", "28", "29", "", "", ""}},        {"34", {"34", "35", "36", "", "56", ""}},
            {"39", {"39", "40", "41", "", "57", ""}},      {"45", {"45", "46", "47", "", "", ""}},
            {"48", {"48", "43", "44", "", "", ""}},        {"60", {"60", "61", "62", "", "58", ""}},
            {"63", {"63", "64", "68", "", "59", ""}},      {"81", {"81", "82", "", "", "", ""}},
        };
        int col = -1;
        if (l == S("A")) col = 0;
        else if (l == S("B")) col = 1;
        else if (l == S("C")) col = 2;
        else if (l == S("E") || l == S("Z")) col = 3;
        else if (l == S("M")) col = 4;
        else if (l == S("T")) col = 5;
        // A listed type with an unlisted letter gives an empty result. A type missing from the
        // table is returned as it came, whatever the letter.
        for (const auto& fila : filas)
            if (tipo == S(fila.tipo)) return col < 0 ? QString() : S(fila.c[col]);
        return tipo;
    }

    const QString c = clase;
    auto en = [&](std::initializer_list<const char*> lista) {
        for (auto e : lista)
            if (c == S(e)) return true;
        return false;
    };
    QString r;
    if (c == S("FC")) {
        // The marks are tested in turn and an unknown one falls to the plain code: letter "B" with
        // mark "L" gives "64", with no mark "06". marcaExtra has no effect for this class.
        if (l == S("A")) r = f == S("F") ? S("81") : f == S("T") ? S("83") : f == S("L") ? S("63") : S("01");
        else if (l == S("B")) r = f == S("F") ? S("82") : f == S("T") ? S("83") : f == S("L") ? S("64") : S("06");
        else if (l == S("C")) r = f == S("T") ? S("83") : f == S("L") ? S("65") : S("11");
        else if (l == S("E") || l == S("Z")) r = S("19");
        else if (l == S("M")) r = S("51");
        else if (l == S("T")) r = S("195");
        return r;
    }
    if (en({"FP", "FF"})) {
        if (l == S("A")) r = f == S("F") ? S("81") : f == S("T") ? S("83") : f == S("L") ? S("63") : f == S("J") ? S("201") : S("01");
        else if (l == S("B")) r = f == S("F") ? S("82") : f == S("T") ? S("83") : f == S("L") ? S("64") : f == S("J") ? S("206") : S("06");
        else if (l == S("C")) r = f == S("T") ? S("83") : f == S("L") ? S("65") : f == S("J") ? S("211") : S("11");
        else if (l == S("E") || l == S("Z")) r = x == S("SE") ? S("67") : S("19");
        else if (l == S("M")) r = f == S("L") ? S("59") : S("51");
        // Both tests come after the letter, so they replace its code and also supply one where the
        // letter had none. The later test wins: "SP" together with mark "B" ends as "94", not
        // "84".
        if (x == S("SP")) r = S("84");
        if (f == S("B")) r = S("94");
        return r;
    }
    if (en({"ND", "DP"})) {
        if (l == S("A")) r = f == S("L") ? S("63") : f == S("J") ? S("202") : S("02");
        else if (l == S("B")) r = f == S("L") ? S("64") : f == S("J") ? S("207") : S("07");
        else if (l == S("C")) r = f == S("L") ? S("65") : f == S("J") ? S("212") : S("12");
        else if (l == S("E") || l == S("Z")) r = S("20");
        else if (l == S("M")) r = f == S("L") ? S("59") : S("52");
        else if (l == S("T")) r = S("196");
        if (x == S("SP")) r = S("86");
        if (f == S("B")) r = S("94");
        return r;
    }
    if (en({"NC", "CP", "FN"})) {
        if (l == S("A")) r = f == S("J") ? S("203") : S("03");
        else if (l == S("B")) r = f == S("J") ? S("208") : S("08");
        else if (l == S("C")) r = f == S("J") ? S("213") : S("13");
        else if (l == S("E") || l == S("Z")) r = S("21");
        else if (l == S("M")) r = S("53");
        else if (l == S("T")) r = S("197");
        // The same pair of overrides in the same order, but mark "B" leads to "95" here instead of
        // "94".
        if (x == S("SP")) r = S("85");
        if (f == S("B")) r = S("95");
        return r;
    }
    struct Simple { const char* clase; const char* c[5]; };   // A, B, C, M, T
    static const Simple simples[] = {
        {"FR", {"201", "206", "211", "", ""}}, {"DJ", {"202", "207", "212", "", ""}},
        {"CJ", {"203", "208", "213", "", ""}}, {"FO", {"04", "09", "15", "54", "195"}},
        {"RF", {"04", "09", "15", "54", ""}},
    };
    // The columns here run A, B, C, M, T, unlike the table above, so the indexes cannot be shared
    // between them. The marks are ignored, and a letter without a column, such as "E", gives no
    // code.
    for (const auto& s : simples) {
        if (c != S(s.clase)) continue;
        if (l == S("A")) return S(s.c[0]);
        if (l == S("B")) return S(s.c[1]);
        if (l == S("C")) return S(s.c[2]);
        if (l == S("M")) return S(s.c[3]);
        if (l == S("T")) return S(s.c[4]);
        return {};
    }
    if (c == S("TQ")) return S("83");
    if (en({"RE", "RP", "DR"})) return l == S("X") ? S("94") : S("91");
    return {};
}

QString CodigoAfipMovimiento(const QString& codigo, const QString& letra)
{
    // A single blank is the country value for Argentina; with another value the function leaves
    // without a message.
    if (Pais() != QLatin1String(" ")) return {};
    const QString titulo = QStringLiteral("Código de Comprobante AFIP");
    // An existing row comes back padded to 100 characters, so the blanks are trimmed before the
    // test. A row whose FUNCION is entirely blank is therefore reported as missing too.
    const QString fila = Vb::RTrim(RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigo));
    if (fila.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("Código de movimiento ") + codigo + QStringLiteral(" Inexistente."),
                         Interfaz::vbCritical, titulo);
        return {};
    }
    const QString clase = Vb::Trim(Vb::Mid(fila, 16, 2));
    const QString tipo = Vb::Trim(Vb::Mid(fila, 29, 2));
    // Other classes return empty without a message, so an empty result does not by itself mean an
    // error was reported.
    static const char* const clases[] = {"FC", "NC", "ND", "FO", "FR", "CJ", "DJ"};
    bool conCodigo = false;
    for (auto c : clases)
        if (clase == QLatin1String(c)) conCodigo = true;
    if (!conCodigo) return {};
    // No marks are passed, so only the plain codes can result: with a blank type, class "FC" and
    // letter "A" give "01", and class "FR" and letter "A" give "201".
    const QString r = CodigoComprobanteAFIP(tipo, clase, letra, QString(), QString());
    if (r.isEmpty())
        Interfaz::MsgBox(QStringLiteral("Código de comprobante Inexistente."), Interfaz::vbCritical, titulo);
    return r;
}

bool SucursalHabilitadaLetra(const QString& sucursal, const QString& grupo)
{
    // Three flags sit side by side in the row: position 35 covers letters A, B and C, position 36
    // covers E and Z, and position 37 answers the group "FEC". A missing row means not enabled.
    const QString f = RutinasQuimel::LeerTablas(QStringLiteral("SI261") + Vb::Trim(sucursal));
    if (f.isEmpty()) return false;
    const bool abc = Vb::Mid(f, 35, 1) == QLatin1String("S");
    const bool ez = Vb::Mid(f, 36, 1) == QLatin1String("S");
    if (grupo == QLatin1String("FEC")) return Vb::Mid(f, 37, 1) == QLatin1String("S");
    if (grupo == QLatin1String("A") || grupo == QLatin1String("B") || grupo == QLatin1String("C")) return abc;
    if (grupo == QLatin1String("E") || grupo == QLatin1String("Z")) return ez;
    // An unlisted group, including the empty one passed by ComprobanteEnUso, asks whether either
    // letter flag is set.
    return abc || ez;
}

QString SucursalSugerida(const QString& tipoDocumento, const QString& clase)
{
    // The registry entry is kept per company and document type, and when filled it wins over the
    // company settings whatever the class.
    const QString r = Vb::Trim(Registry::LeerValor(QStringLiteral("Varios\\SucursalSugerida\\") +
                                                       ConstantesInicio::CodigoEmpresa + QLatin1Char('\\') + tipoDocumento,
                                                   QStringLiteral("Sucursal")));
    if (!r.isEmpty()) return r;
    const auto& p = Types::ParametrosEmpresa;
    // The electronic branch needs all three: class "FC" or "CC", electronic vouchers enabled, and
    // its suggestion switched on. Otherwise the ordinary branch is returned.
    if ((clase == QLatin1String("FC") || clase == QLatin1String("CC")) && p.HabilitarFE == QLatin1String("S") &&
        p.SugerirSucursalFE == QLatin1String("S"))
        return p.SucursalFE;
    return p.Sucursal;
}

QString LetraRemito()
{
    if (Pais() == QLatin1String("U")) return QStringLiteral("X");
    Recordset rs;
    QString letra = QStringLiteral("X");
    // With no rows, or a read that fails, the default "X" set above stands.
    if (RutinasBaseDatos::AbrirRecordset(rs,
                                         QStringLiteral("SELECT CLAVE FROM TABLASI09 WHERE CLAVE ") +
                                             CondicionLike::Prefijo(QStringLiteral("SI091RE"), ConstantesInicio::Comodin) +
                                             QStringLiteral(" ORDER BY CLAVE"),
                                         ConstantesInicio::TipoCursorGestion, ConstantesInicio::UbicacionCursorGestion,
                                         ConstantesInicio::ConexionGestion)) {
        // The letter follows the code and the branch in the key: with a branch length of 4 it is
        // character 12, as in "SI091RE0001R". One such row in any branch settles the answer, so
        // the scan stops there.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (Vb::Mid(rs.Texto(QStringLiteral("CLAVE")), L() + 8, 1) == QLatin1String("R")) {
                letra = QStringLiteral("R");
                break;
            }
    }
    rs.Close();
    return letra;
}

} // namespace RutinasZebrio
