/*
 * Answers small questions from the TABLAS parameter table, reshapes short texts, and composes
 * captions for form controls. TABLAS keys start with a five-character prefix such as "SI071", and
 * the code follows from position 6; the queries here build or cut keys on that layout. Each query
 * starts from a fallback result, overwrites it when a suitable row turns up, and closes its
 * recordset on the way out. The caption functions build the whole text first and then hand it to
 * the control in one call.
 */
#include "codes/RutinasZebrioTextos.h"

#include "codes/FilasParametros.h"
#include "codes/RutinasPelvorValidadores.h"
#include "codes/RutinasZebrioIdentificadores.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesFormulario.h"
#include "platform/ControlesLista.h"

using RutinasBaseDatos::Comillas;
using Vb::Mid;
using Vb::Trim;

namespace RutinasZebrio {

// The key is family + "1" + code: family "SI67" with code "05" reads the row "SI67105". The code
// goes into the key untrimmed, so blanks around it take part in the match.
QString DescripcionCodigoTabla(const QString& familia, const QString& codigo, qint16 largo)
{
    if (Trim(codigo).isEmpty()) return {};
    Recordset rs;
    QString r;
    // FUNCION is cut before it is trimmed, so leading blanks count towards largo and the result
    // may be shorter. If the row cannot be opened, r stays empty.
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=")
                                       + Comillas(familia + QStringLiteral("1") + codigo)))
        r = Trim(Vb::Left(rs.Texto(QStringLiteral("FUNCION")), largo));
    rs.Close();
    return r;
}

QString PrimerTransporte()
{
    Recordset rs;
    QString r = QStringLiteral("000");
    // ORDER BY makes the first row the one with the lowest key. The code is the three characters
    // after the prefix: "SI071002" gives "002".
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT CLAVE FROM TABLAS WHERE CLAVE ")
                                       + FilasParametros::Prefijo(QStringLiteral("SI071")) + QStringLiteral(" ORDER BY CLAVE")))
        r = Trim(Mid(rs.Texto(QStringLiteral("CLAVE")), 6, 3));
    rs.Close();
    return r;
}

QString MonedaSinCotizacion()
{
    Recordset rs;
    QString r = QStringLiteral("P");
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE ")
                                       + FilasParametros::Prefijo(QStringLiteral("SI841")) + QStringLiteral(" ORDER BY CLAVE")))
        for (; !rs.Eof(); rs.MoveNext()) {
            // The row holds two numbers, at positions 1-10 and 12-21. Both must evaluate to zero
            // for the currency to qualify.
            const QString f = Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100);
            if (RutinasGenerales::ValorPuntoDecimal(Mid(f, 1, 10)) == 0
                && RutinasGenerales::ValorPuntoDecimal(Mid(f, 12, 10)) == 0) {
                // The letter is the single character after the prefix: "SI841D" gives "D". The
                // loop stops at the first match in key order; if no row qualifies, the preset "P"
                // is returned.
                r = Mid(rs.Texto(QStringLiteral("CLAVE")), 6, 1);
                break;
            }
        }
    rs.Close();
    return r;
}

QString PrimerEmail(const QString& direcciones)
{
    const QString t = Trim(direcciones);
    if (t.isEmpty()) return {};
    // Takes the part before the first semicolon: "uno; dos" gives "uno". Text that starts with a
    // semicolon gives an empty result, as the first part is then empty.
    return Trim(t.section(QLatin1Char(';'), 0, 0));
}

QString ListaTasasUsadas(const QString& tasas)
{
    // For this country the flags in tasas are not looked at.
    if (Types::ParametrosEmpresa.Pais == QLatin1String("P")) return QStringLiteral("12");
    QString r;
    // The zero-based position of a flag is the code itself: "0110" gives "12" and "1001" gives
    // "03". One digit per code holds for positions 0 to 9, so tasas should have no more than ten
    // flags.
    for (int i = 0; i < tasas.size(); ++i)
        if (tasas.at(i) == QLatin1Char('1')) r += QString::number(i);
    return r;
}

QString AgrupaDeACuatro(const QString& texto)
{
    QStringList grupos;
    // The last group may be shorter: "1234567890" becomes "1234 5678 90". Joining a list leaves no
    // blank at the end, and an empty text stays empty.
    for (int i = 0; i < texto.size(); i += 4) grupos << texto.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

void MuestraEstadoCuit(const QString& estado, QWidget* etiqueta)
{
    // These defaults serve any state other than the three letters below, which must match exactly.
    // "I" changes the text alone and keeps the yellow background.
    QString texto = QStringLiteral("Sin información");
    QString fondo = QStringLiteral("rgb(255, 255, 128)");
    QString letra = QStringLiteral("palette(window-text)");
    if (estado == QLatin1String("A")) {
        texto = QStringLiteral("Activo");
        fondo = QStringLiteral("rgb(128, 255, 128)");
    } else if (estado == QLatin1String("I")) {
        texto = QStringLiteral("Inactivo");
    } else if (estado == QLatin1String("N")) {
        texto = QStringLiteral("Indeterminado");
        fondo = QStringLiteral("rgb(255, 0, 0)");
        letra = QStringLiteral("white");
    }
    Controles::PonerPropiedad(etiqueta, "styleSheet",
                              QStringLiteral("font-weight: bold; background-color: %1; color: %2;").arg(fondo, letra));
    Controles::PonerLeyenda(etiqueta, QStringLiteral(" Estado: ") + texto);
}

// Shows four lines, the first indented by one blank and the others by two. Separators are written
// even when a part is empty, so an entity without texto3 and texto4 still shows a dash. The last
// line pairs the description of tipoCuit with the number as received.
void MuestraDatosEntidad(QWidget* control, const QString& texto1, const QString& texto2, const QString& texto3,
                         const QString& texto4, const QString& tipoCuit, const QString& cuit)
{
    const QString fin = QStringLiteral("\r\n");
    Controles::PonerLeyenda(control, QStringLiteral(" ") + texto1 + fin + QStringLiteral("  ") + texto2 + fin
                                         + QStringLiteral("  ") + texto3 + QStringLiteral(" - ") + texto4 + fin
                                         + QStringLiteral("  ") + DescripcionCodigoCuit(tipoCuit) + QStringLiteral(" ")
                                         + cuit);
}

void MuestraDomicilio(QWidget* control, const QString& texto1, const QString& texto2, const QString& texto3,
                      const QString& provincia, const QString& pais, const QString& distancia)
{
    // The province arrives as a code and is read under the key "SI031" + code; at most 20
    // characters of its row are shown.
    const QString nombreProvincia = Trim(Vb::Left(RutinasQuimel::LeerTablas(QStringLiteral("SI031") + provincia), 20));
    const QString nombrePais = RutinasPelvor::CodigoPaisISO(pais, QString());
    const QString fin = QStringLiteral("\r\n");
    // Four lines again: texto1; texto2 and texto3; province and country; distance. The distance is
    // printed as given, with no unit added.
    Controles::PonerLeyenda(control, QStringLiteral(" ") + texto1 + fin + QStringLiteral("  ") + texto2
                                         + QStringLiteral(" - ") + texto3 + fin + QStringLiteral("  ") + nombreProvincia
                                         + QStringLiteral(" - ") + nombrePais + fin + QStringLiteral("  Distancia: ")
                                         + distancia);
}

// The parts are joined before the search, so where the code is split does not matter: "076" +
// "7602" and "0767" + "602" both give "13". Nothing is trimmed or padded, and a code that has lost
// its leading zero ends in the default.
QString BuscaCodigoFijo(const QString& primera, const QString& segunda, const QString& defecto)
{
    struct Fila { const char* codigo; const char* clase; };
    // looked up in order: the empty row and the repeated codes are part of the table
    static const Fila tabla[] = {
        {"0172302", "00"}, {"0217022", "00"}, {"0217023", "00"}, {"0217024", "00"}, {"0217026", "00"}, {"0217028", "00"},
        {"0217046", "00"}, {"0217060", "00"}, {"0217061", "00"}, {"0217069", "00"}, {"0217070", "00"}, {"0217071", "00"},
        {"0217196", "00"}, {"0217237", "00"}, {"0217428", "00"}, {"0217429", "00"}, {"0217430", "00"}, {"0217592", "00"},
        {"0217594", "00"}, {"0217596", "00"}, {"0217598", "00"}, {"0217600", "00"}, {"0217730", "00"}, {"0217731", "00"},
        {"0217732", "00"}, {"0217775", "00"}, {"0217818", "00"}, {"0217854", "00"}, {"", ""}, {"0217861", "00"},
        {"0217862", "00"}, {"0217965", "00"}, {"0219591", "00"}, {"0219593", "00"}, {"0219595", "00"}, {"0219597", "00"},
        {"0219599", "00"}, {"0466434", "00"}, {"0767012", "00"}, {"0767013", "00"}, {"0767015", "00"}, {"0767016", "00"},
        {"0767017", "00"}, {"0767018", "00"}, {"0767121", "00"}, {"0767122", "00"}, {"0767123", "00"}, {"0767125", "00"},
        {"0767126", "00"}, {"0767127", "00"}, {"0767128", "00"}, {"0767129", "00"}, {"0767130", "00"}, {"0767131", "00"},
        {"0767136", "00"}, {"0767137", "00"}, {"0767138", "00"}, {"0767139", "00"}, {"0767140", "00"}, {"0767141", "00"},
        {"0767142", "00"}, {"0767143", "00"}, {"0767144", "00"}, {"0767145", "00"}, {"0767146", "00"}, {"0767147", "00"},
        {"0767150", "00"}, {"0767151", "00"}, {"0767152", "00"}, {"0767153", "00"}, {"0767154", "00"}, {"0767155", "00"},
        {"0767156", "00"}, {"0767157", "00"}, {"0767158", "00"}, {"0767181", "00"}, {"0767182", "00"}, {"0767183", "00"},
        {"0767184", "00"}, {"0767185", "00"}, {"0767186", "00"}, {"0767187", "00"}, {"0767188", "00"}, {"0767189", "00"},
        {"0767190", "00"}, {"0767201", "00"}, {"0767202", "00"}, {"0767203", "00"}, {"0767204", "00"}, {"0767205", "00"},
        {"0767206", "00"}, {"0767207", "00"}, {"0767208", "00"}, {"0767209", "00"}, {"0767210", "00"}, {"0767211", "00"},
        {"0767212", "00"}, {"0767214", "00"}, {"0767215", "00"}, {"0767216", "00"}, {"0767217", "00"}, {"0767218", "00"},
        {"0767219", "00"}, {"0767250", "00"}, {"0767263", "00"}, {"0767264", "00"}, {"0767280", "00"}, {"0767281", "00"},
        {"0767282", "00"}, {"0767283", "00"}, {"0767284", "00"}, {"0767285", "00"}, {"0767286", "00"}, {"0767287", "00"},
        {"0767288", "00"}, {"0767289", "00"}, {"0767290", "00"}, {"0767291", "00"}, {"0767292", "00"}, {"0767293", "00"},
        {"0767294", "00"}, {"0767295", "00"}, {"0767296", "00"}, {"0767297", "00"}, {"0767298", "00"}, {"0767299", "00"},
        {"0767300", "00"}, {"0767419", "00"}, {"0767420", "00"}, {"0767421", "00"}, {"0767422", "00"}, {"0767423", "00"},
        {"0767424", "00"}, {"0767425", "00"}, {"0767426", "00"}, {"0767427", "00"}, {"0767431", "00"}, {"0767432", "00"},
        {"0767433", "00"}, {"0767435", "00"}, {"0767436", "00"}, {"0767437", "00"}, {"0767438", "00"}, {"0767439", "00"},
        {"0767440", "00"}, {"0767441", "00"}, {"0767443", "00"}, {"0767444", "00"}, {"0767445", "00"}, {"0767493", "00"},
        {"0767583", "00"}, {"0767584", "00"}, {"0767585", "00"}, {"0767629", "00"}, {"0767660", "00"}, {"0767660", "00"},
        {"0767678", "00"}, {"0767678", "00"}, {"0767689", "00"}, {"0767690", "00"}, {"0767721", "00"}, {"0767722", "00"},
        {"0767723", "00"}, {"0767724", "00"}, {"0767725", "00"}, {"0767726", "00"}, {"0767727", "00"}, {"0767728", "00"},
        {"0767729", "00"}, {"0767777", "00"}, {"0767925", "00"}, {"0767956", "00"}, {"0767966", "00"}, {"0787056", "00"},
        {"0939988", "00"}, {"0939989", "00"}, {"0939990", "00"}, {"0939991", "00"}, {"0939992", "00"}, {"0939993", "00"},
        {"1027964", "00"}, {"5109982", "00"}, {"0767602", "13"},
    };
    const QString codigo = primera + segunda;
    // The first match wins. The repeated codes, 0767660 and 0767678, carry the same class in both
    // rows, so their order has no effect on the result.
    for (const Fila& f : tabla)
        if (codigo == QLatin1String(f.codigo)) return QString::fromLatin1(f.clase);
    return defecto;
}

} // namespace RutinasZebrio
