// Voucher print formats: the field catalogue, loading a layout and building
// the lines of one section, and the serial-number check.
#include "printing/RutinasImpresion.h"
#include "printing/RutinasZebrioImpresion.h"

#include "codes/RutinasPelvorListas.h"
#include "codes/RutinasZebrioCampos.h"
#include "data/CondicionLike.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/TablasInicio.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Ansi.h"

#include <QHash>
#include <QRegularExpression>
#include <map>

namespace RutinasZebrio {

namespace {

// Covers voucher layouts from field catalogue to printable lines. The catalogue text built into
// the program is parsed once into rules, which are then combined by document type, country,
// installation and regime into the list of fields a layout may use. A saved layout is read from
// TABLAS into a FormatoComprobante, which also works out line widths and sets the shared barcode
// font. The line builder depends on those widths, so a layout has to be loaded before its sections
// are built. A separate check reads item rows straight from TABLAS to decide on the use of serial
// numbers.
const char* const kCatalogo =
#include "printing/CatalogoCampos.inc"
    ;

using Lista = std::map<int, QString>;

// One edit to a field list: inclusive index ranges to remove (sin) and entries to add or overwrite
// (con). For base lists tipos stays empty, as the type is held in the rule.
struct Cambio {
    QStringList tipos;
    QList<QPair<int, int>> sin;
    Lista con;
};
// One catalogue line after parsing; clase decides which of the other fields are filled. Rules keep
// catalogue order, so when two of the same pass set one index, the later wins.
struct Regla {
    QChar clase;        // 'B' base list, 'V' country, 'N' installation, 'G' regime
    QString seccion;
    QString tipo;       // base lists: the document type
    QString base;       // base lists: the list they derive from (empty = full list)
    QString paises;     // "*" or letters separated by ","
    QString codigo;     // installation code or regime
    Cambio cambio;
};

// Turns "1 Foo · 12 Bar" into {1: "Foo", 12: "Bar"}. A piece that does not start with a number and
// a space is dropped, and a repeated number keeps its last text.
Lista Entradas(const QString& texto)
{
    Lista l;
    static const QRegularExpression re(QStringLiteral("^(\\d+) (.*)$"));
    for (const QString& e : texto.split(QStringLiteral(" \u00B7 "))) {
        const auto m = re.match(e.trimmed().isEmpty() ? QString() : e);
        if (m.hasMatch()) l[m.captured(1).toInt()] = m.captured(2);
    }
    return l;
}

// "- ranges + entries" after the words already read.
void LeeCambio(const QString& resto, Cambio& c)
{
    // For "- 3,10-12 + 5 Foo" this yields the ranges (3,3) and (10,12) and the entry 5 "Foo". The
    // ranges end at the first space, so they must be written without spaces between them.
    QString r = resto.trimmed();
    if (r.startsWith(QStringLiteral("- "))) {
        r = r.mid(2);
        const int fin = r.indexOf(QLatin1Char(' '));
        const QString rangos = fin < 0 ? r : r.left(fin);
        r = fin < 0 ? QString() : r.mid(fin + 1).trimmed();
        for (const QString& x : rangos.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // A single number has no dash, so first and last are the same element and the range
            // covers one index.
            const QStringList p = x.split(QLatin1Char('-'));
            c.sin << qMakePair(p.first().toInt(), p.last().toInt());
        }
    }
    if (r.startsWith(QStringLiteral("+ "))) c.con = Entradas(r.mid(2));
}

// The catalogue is parsed on the first call and the same vector is returned from then on, so
// callers may hold the reference.
const std::vector<Regla>& Reglas()
{
    static const std::vector<Regla> reglas = [] {
        std::vector<Regla> v;
        for (const QString& linea : QString::fromUtf8(kCatalogo).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (linea.startsWith(QStringLiteral("//"))) continue;
            // Words are found by position, so the leading words must be separated by exactly one
            // space.
            QStringList w = linea.split(QLatin1Char(' '));
            Regla r;
            r.clase = linea.at(0);
            if (r.clase == QLatin1Char('C') || r.clase == QLatin1Char('I') || r.clase == QLatin1Char('P')) {
                r.seccion = w[0];
                r.tipo = w[1];
                const QString resto = linea.section(QLatin1Char(' '), 3);
                // "C XX := 1 Foo · 2 Bar" is a complete list. With any other third word, the
                // fourth names the list to start from and the change begins at the fifth.
                if (w[2] == QStringLiteral(":=")) {
                    r.cambio.con = Entradas(resto);
                } else {
                    r.base = w[3];
                    LeeCambio(linea.section(QLatin1Char(' '), 4), r.cambio);
                }
                // Replaces the section letter, already kept in seccion, so that later code can
                // pick out base lists by a single class.
                r.clase = QLatin1Char('B');
            } else if (r.clase == QLatin1Char('V')) {
                r.paises = w[1];
                r.seccion = w[2];
                r.cambio.tipos = w[3].split(QLatin1Char(','));
                LeeCambio(linea.section(QLatin1Char(' '), 4), r.cambio);
            } else {
                r.codigo = w[1];
                int i = 2;
                // Only installation rules carry a countries word, so i shifts the rest: the change
                // starts at word index 5 for 'N' and at 4 for 'G'.
                if (r.clase == QLatin1Char('N')) r.paises = w[i++];
                r.seccion = w[i++];
                r.cambio.tipos = w[i++].split(QLatin1Char(','));
                LeeCambio(linea.section(QLatin1Char(' '), i), r.cambio);
            }
            v.push_back(r);
        }
        return v;
    }();
    return reglas;
}

// Removal runs first, so an index that is both removed and added ends up with the new text.
void Aplica(Lista& l, const Cambio& c)
{
    for (const auto& [desde, hasta] : c.sin)
        for (int i = desde; i <= hasta; ++i) l.erase(i);
    for (const auto& [i, e] : c.con) l[i] = e;
}

// Builds the ancestor list first and then applies this rule's change, so a derived list overrides
// its base. The first matching rule is used, and the result is false if the type or one of its
// ancestors is not in the section. The chain of bases must not loop, or the recursion would not
// end.
bool ListaBase(const QString& seccion, const QString& tipo, Lista& l)
{
    for (const Regla& r : Reglas()) {
        if (r.clase != QLatin1Char('B') || r.seccion != seccion || r.tipo != tipo) continue;
        if (!r.base.isEmpty() && !ListaBase(seccion, r.base, l)) return false;
        Aplica(l, r.cambio);
        return true;
    }
    return false;
}

bool PaisCorresponde(const QString& paises, const QString& pais, bool todosIncluyeArgentina)
{
    if (paises == QStringLiteral("*")) return todosIncluyeArgentina || pais != QStringLiteral(" ");
    return paises.split(QLatin1Char(',')).contains(pais);
}

// Fills the caption placeholders from company settings, which lets one catalogue text serve
// installations with different captions.
QString Leyendas(QString e)
{
    using namespace RutinasGenerales;
    e.replace(QStringLiteral("{Provincia}"), LeyendaProvincia);
    e.replace(QStringLiteral("{Localidad}"), LeyendaLocalidad);
    e.replace(QStringLiteral("{CUIT}"), LeyendaCuit);
    e.replace(QStringLiteral("{IIBB}"), LeyendaIIBB);
    e.replace(QStringLiteral("{Patente}"), LeyendaPatente);
    e.replace(QStringLiteral("{Tasa3}"), Types::ParametrosEmpresa.CaptionTasa3);
    e.replace(QStringLiteral("{Tasa4}"), Types::ParametrosEmpresa.CaptionTasa4);
    return e;
}

// Layout rows are read by fixed position, for example fn.at(11), without length checks, and rely
// on this width.
QString Fila100(const QString& s) { return Vb::Fijo(s, 100); }

// A character's position plus one is the print line: '1' is 1, 'A' is 10, 'a' is 36 and 'y' is 60.
const QString kAlfabeto60 = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxy");
const QString kAlfabetoItems = QStringLiteral("123456789ABCDEFGHIJK");

// Writes the text in place from the 1-based column; nothing past the width.
void Escribe(QString& linea, int columna, const QString& texto)
{
    for (int i = 0; i < texto.size(); ++i) {
        const int pos = columna - 1 + i;
        // Text that starts left of column 1 loses its leading characters: a 15-character label
        // placed at column -5 drops six and fills columns 1 to 9.
        if (pos < 0) continue;
        if (pos >= linea.size()) break;
        linea[pos] = texto.at(i);
    }
}

// Reads the two-character field number at index 5. A capital letter extends the range past 99:
// "48" is 48, "A3" is 103 and "B0" is 110; a second character that is not a digit counts as 0.
int NumeroTexto(const QString& entrada)
{
    const QChar c6 = entrada.size() > 5 ? entrada.at(5) : QLatin1Char(' ');
    const QChar c7 = entrada.size() > 6 ? entrada.at(6) : QLatin1Char(' ');
    if (c6 >= QLatin1Char('A') && c6 <= QLatin1Char('Z'))
        return 100 + 10 * (c6.unicode() - 'A') + (c7.isDigit() ? c7.digitValue() : 0);
    return static_cast<int>(Vb::Val(entrada.mid(5, 2)));
}

// Numeric fields have no letter extension; a row that is too short or has no digit at index 5
// refers to number 0.
int NumeroNumerico(const QString& entrada)
{
    if (entrada.size() < 6 || !entrada.at(5).isDigit()) return 0;
    return static_cast<int>(Vb::Val(entrada.mid(5, 2)));
}

// A digit fixes the decimals in the layout itself, while the four letters follow the company
// settings; other characters mean none.
int Decimales(const QChar c)
{
    const auto& p = Types::ParametrosEmpresa;
    if (c.isDigit()) return c.digitValue();
    if (c == QLatin1Char('I')) return p.DecimalesImporte;
    if (c == QLatin1Char('P')) return p.DecimalesCostoML;
    if (c == QLatin1Char('C')) return p.DecimalesCantidad;
    if (c == QLatin1Char('B')) return p.DecimalesBultos;
    return 0;
}

} // namespace

// Fills lista by field number, leaving unused numbers empty. The order is base list, country
// rules, installation and regime rules, and last the texts that depend on the company. An unknown
// document type leaves the whole list empty.
void CargaCamposFormato(const QString& tipoDocumento, const QString& seccion, std::array<QString, 171>& lista)
{
    for (auto& e : lista) e.clear();
    // Any section code other than "C" or "I" is handled as the footer "P".
    QString sec = seccion == QStringLiteral("C") ? QStringLiteral("C")
        : seccion == QStringLiteral("I")        ? QStringLiteral("I")
                                                 : QStringLiteral("P");
    // For "RC" that fallback does not apply: only an explicit "P" gets footer fields.
    if (tipoDocumento == QStringLiteral("RC") && sec == QStringLiteral("P") && seccion != QStringLiteral("P")) return;
    Lista l;
    if (!ListaBase(sec, tipoDocumento, l)) return;
    const auto& p = Types::ParametrosEmpresa;
    const QString instalacion = Vb::Trim(p.CodigoInstalacion);
    // Country rules get a full pass of their own, so installation and regime rules override them
    // wherever they stand in the catalogue.
    for (const Regla& r : Reglas()) {
        if (r.seccion != sec || !r.cambio.tipos.contains(tipoDocumento)) continue;
        if (r.clase == QLatin1Char('V') && PaisCorresponde(r.paises, p.Pais, false)) Aplica(l, r.cambio);
    }
    for (const Regla& r : Reglas()) {
        if (r.seccion != sec || !r.cambio.tipos.contains(tipoDocumento)) continue;
        if (r.clase == QLatin1Char('N') && r.codigo == instalacion && PaisCorresponde(r.paises, p.Pais, true))
            Aplica(l, r.cambio);
        // A regime rule only rewords fields already in the list; it neither adds nor removes any.
        if (r.clase == QLatin1Char('G') && r.codigo == Vb::Trim(p.WSRGFE))
            for (const auto& [i, e] : r.cambio.con)
                if (l.count(i)) l[i] = e;
    }
    // Auxiliary field names of the company.
    QHash<QString, std::array<QString, 11>> nombres;
    static const QRegularExpression aux(QStringLiteral("^(1er|2do|3er|4to) Campo Auxiliar de (Clientes|Proveedores|Artículos);"));
    for (auto& [i, e] : l) {
        // The prefix is 29 characters long, so mid(29, 2) is the two-character field number after
        // the "A".
        if (e.startsWith(QStringLiteral("Descripción del Comprobante;A")))
            e = CampoDescripcionComprobante(e.mid(29, 2), tipoDocumento);
        const auto m = aux.match(e);
        if (m.hasMatch()) {
            const QString entidad = m.captured(2) == QStringLiteral("Clientes") ? QStringLiteral("C")
                : m.captured(2) == QStringLiteral("Proveedores")             ? QStringLiteral("P")
                                                                            : QStringLiteral("A");
            // The names are fetched once per entity and reused for its other auxiliary fields.
            if (!nombres.contains(entidad)) ListaCamposAuxiliares(entidad, nombres[entidad]);
            // Each ordinal takes two characters of the key string, so "3er" is found at 4 and
            // gives index 2.
            const int n = QStringLiteral("1e2d3e4t").indexOf(m.captured(1).left(2)) / 2;
            const QString nombre = nombres[entidad][static_cast<size_t>(n)];
            // The name goes in ahead of the last six characters, so the entry's tail must keep
            // that length for it to land before the semicolon.
            if (!nombre.isEmpty()) e.insert(e.size() - 6, QStringLiteral(" (") + nombre + QLatin1Char(')'));
        }
        if (i >= 0 && i <= 170) lista[static_cast<size_t>(i)] = Leyendas(e);
    }
    // Fixed text is offered as field 0 only in sections that have a field 1 and no field 0 of
    // their own.
    if (!lista[1].isEmpty() && lista[0].isEmpty()) lista[0] = QStringLiteral("Texto Fijo;L");
}

// Replaces f with the layout stored under prefijo. In each key, index 6 holds the section and the
// next three characters the sequence. "B" rows carry general options; "C", "I" and "P" rows
// describe header, items and footer.
void LeeFormatoComprobante(const QString& prefijo, FormatoComprobante& f)
{
    f = FormatoComprobante();
    // Element 0 of each list is a filler, so rows count from 1 here and in the line builder.
    f.Cabecera.resize(1);
    f.Items.resize(1);
    f.Pie.resize(1);
    std::array<std::array<QString, 61>, 3> controlAnterior;
    Recordset rs;
    const QString sql = QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE ")
        + CondicionLike::Prefijo(prefijo, ConstantesInicio::Comodin) + QStringLiteral(" ORDER BY CLAVE");
    RutinasBaseDatos::AbrirRecordset(rs, sql, ConstantesInicio::TipoCursorGestion,
                                     ConstantesInicio::UbicacionCursorGestion, ConstantesInicio::ConexionGestion);
    while (rs.IsOpen() && !rs.Eof()) {
        const QString clave = rs.Texto(QStringLiteral("CLAVE"));
        const QString fn = Fila100(rs.Texto(QStringLiteral("FUNCION")));
        // Moves on as soon as the values are read, so each continue below already stands on the
        // next row.
        rs.MoveNext();
        const QString seccion = clave.mid(6, 1);
        const QString secuencia = clave.mid(7, 3);
        if (seccion == QStringLiteral("B")) {
            if (secuencia == QStringLiteral("000")) {
                f.Ruta = RutinasGenerales::RutaCompleta(Vb::Trim(fn.mid(1, 87)), ConstantesInicio::CarpetaEmpresa);
                f.Opcion89 = fn.mid(88, 1) == QStringLiteral("S") ? QStringLiteral("S") : QStringLiteral("N");
                f.Opcion90 = fn.mid(89, 1) == QStringLiteral("S") ? QStringLiteral("S") : QStringLiteral("N");
                f.Numero1 = RutinasGenerales::ValorNumerico(fn.mid(90, 5));
                f.Numero2 = RutinasGenerales::ValorNumerico(fn.mid(95, 5));
            } else if (secuencia == QStringLiteral("020")) {
                f.Posicion1 = Vb::Val(Vb::Trim(fn.mid(1, 6)));
                f.Posicion2 = Vb::Val(Vb::Trim(fn.mid(8, 6)));
            }
            continue;
        }
        int s;
        if (seccion == QStringLiteral("C")) s = 0;
        else if (seccion == QStringLiteral("I")) s = 1;
        else if (seccion == QStringLiteral("P")) s = 2;
        else continue;
        const QString& alfabeto = s == 1 ? kAlfabetoItems : kAlfabeto60;
        const int linea = alfabeto.indexOf(fn.at(0)) + 1;
        // A character outside the alphabet gives -1 + 1 = 0, and the row is ignored.
        if (linea <= 0) continue;
        auto& lista = s == 0 ? f.Cabecera : s == 1 ? f.Items : f.Pie;
        // With the filler at 0, this keeps at most 100 item rows and 200 header or footer rows.
        if ((s == 1 && lista.size() > 100) || (s != 1 && lista.size() > 200)) continue;
        const int columna = static_cast<int>(Vb::Val(fn.mid(1, 3)));
        const int ancho = static_cast<int>(Vb::Val(fn.mid(7, 2)));
        QString texto;
        // Columns 0 and 999 are not print positions; they mark rows that hold printer control
        // text.
        if (columna != 0 && columna != 999) {
            // Keeps the rightmost column used on the line: column 10 with width 20 ends at 29. The
            // line builder makes its blank line this wide and cuts whatever goes beyond.
            f.Anchos[static_cast<size_t>(linea)][static_cast<size_t>(s)] =
                std::max(f.Anchos[static_cast<size_t>(linea)][static_cast<size_t>(s)], columna + ancho - 1);
            if (fn.at(4) == QLatin1Char('L')) {
                texto = fn.mid(11, std::min(ancho, 89));
                // With "S" the character at index 11 is repeated over the width, so '-' with width
                // 80 draws a rule of 80 dashes.
                if (fn.at(10) == QLatin1Char('S') && ancho > 0) texto = QString(ancho, fn.at(11));
            } else {
                // For fields these 15 characters are a label; the line builder prints it to the
                // left of the value.
                texto = fn.mid(11, 15);
                if (Vb::Trim(texto).isEmpty()) texto.clear();
            }
        } else {
            texto = fn.mid(11, 89);
            if (Vb::Trim(texto).isEmpty()) texto.clear();
        }
        int& lineas = s == 0 ? f.LineasCabecera : s == 1 ? f.LineasItems : f.LineasPie;
        lineas = std::max(lineas, linea);
        // The first 11 characters are kept as stored, so the line builder reads the same offsets
        // as this loop.
        lista.push_back(fn.left(11) + texto);
        // Remembers the last column 0 control text of each header and footer line for the barcode
        // font search below.
        if (s != 1 && columna == 0) controlAnterior[static_cast<size_t>(s)][static_cast<size_t>(linea)] = texto;
    }
    rs.Close();
    // Barcode font: the control text of the barcode field's line.
    RutinasImpresion::FuenteCodigoBarras.clear();
    // The font comes from the control text on the line that holds header field A48. The footer
    // search for A31 runs afterwards, so its result replaces this one when both exist.
    for (size_t i = 1; i < f.Cabecera.size(); ++i)
        if (f.Cabecera[i].mid(4, 3) == QStringLiteral("A48")) {
            const int l = kAlfabeto60.indexOf(f.Cabecera[i].at(0)) + 1;
            RutinasImpresion::FuenteCodigoBarras = Vb::Trim(controlAnterior[0][static_cast<size_t>(l)]);
            break;
        }
    for (size_t i = 1; i < f.Pie.size(); ++i)
        if (f.Pie[i].mid(4, 3) == QStringLiteral("A31")) {
            const int l = kAlfabeto60.indexOf(f.Pie[i].at(0)) + 1;
            RutinasImpresion::FuenteCodigoBarras = Vb::Trim(controlAnterior[2][static_cast<size_t>(l)]);
            break;
        }
    QString& fuente = RutinasImpresion::FuenteCodigoBarras;
    const int k = fuente.indexOf(QStringLiteral("SIZE:"), 0, Qt::CaseInsensitive);
    // Keeps just the font name: "Foo SIZE:12" becomes "Foo".
    if (k >= 0) fuente = Vb::Trim(fuente.left(k));
}

// Lays rows 1 to cantidad of one section onto blank lines by column; where rows overlap, the later
// one overwrites. Control rows go to Controles instead, under the same line number. Values are
// looked up by field number, and a number past the end of its vector counts as 0 or as empty text.
void ArmaLineasFormato(int cantidad, QString& seccion, const FormatoComprobante& f, LineasFormato& salida,
                       const std::vector<double>& numerosCabeceraPie, const std::vector<double>& numerosItems,
                       const std::vector<QString>& textos)
{
    salida = LineasFormato();
    bool continuado = false;
    if (seccion == QStringLiteral("T")) {
        // "T" asks for a continued footer. seccion is a reference, so the caller sees "P"
        // afterwards.
        seccion = QStringLiteral("P");
        continuado = true;
    }
    const int s = seccion == QStringLiteral("C") ? 0 : seccion == QStringLiteral("I") ? 1 : 2;
    const auto& lista = s == 0 ? f.Cabecera : s == 1 ? f.Items : f.Pie;
    const auto& numeros = s == 1 ? numerosItems : numerosCabeceraPie;
    // Compares the untrimmed code, so the trailing blank is part of the match.
    const bool xep = Types::ParametrosEmpresa.CodigoInstalacion == QStringLiteral("XEP ");
    for (int n = 1; n <= cantidad && n < static_cast<int>(lista.size()); ++n) {
        const QString e = lista[static_cast<size_t>(n)];
        const int linea = kAlfabeto60.indexOf(e.at(0)) + 1;
        if (linea <= 0 || linea > 60) continue;
        QString& texto = salida.Lineas[static_cast<size_t>(linea)];
        if (texto.isEmpty()) {
            texto = QString(f.Anchos[static_cast<size_t>(linea)][static_cast<size_t>(s)], QLatin1Char(' '));
            salida.Controles[1][static_cast<size_t>(linea)].clear();
            salida.Controles[2][static_cast<size_t>(linea)].clear();
        }
        const int columna = static_cast<int>(Vb::Val(e.mid(1, 3)));
        if (columna != 0 && columna != 999) {
            // A continued footer prints only rows with "S" at index 5; control rows do not pass
            // through this test.
            if (continuado && e.mid(5, 1) != QStringLiteral("S")) continue;
            const QChar tipo = e.at(4);
            const int ancho = static_cast<int>(Vb::Val(e.mid(7, 2)));
            const QChar opcion = e.size() > 10 ? e.at(10) : QLatin1Char(' ');
            QString escrito;
            if (tipo == QLatin1Char('L')) {
                Escribe(texto, columna, e.mid(11));
                continue;
            }
            if (tipo != QLatin1Char('A')) {
                const int num = NumeroNumerico(e);
                const double v = num < static_cast<int>(numeros.size()) ? numeros[static_cast<size_t>(num)] : 0;
                escrito = RutinasImpresion::FormateaNumero(Decimales(e.size() > 9 ? e.at(9) : QLatin1Char(' ')), v,
                                                           ancho == 0 ? 16 : ancho, opcion == QLatin1Char('N') ? -1 : 0,
                                                           false);
                Escribe(texto, columna, escrito);
            } else {
                const int num = NumeroTexto(e);
                const QString v = num < static_cast<int>(textos.size()) ? textos[static_cast<size_t>(num)] : QString();
                // A blank value leaves at once, so its label is not printed either.
                if (Vb::Trim(v).isEmpty()) continue;
                if (opcion == QLatin1Char('D') || opcion == QLatin1Char('C')) {
                    escrito = Vb::Trim(Vb::Trim(v).left(ancho));
                    // "D" aligns right and "C" centres. "ABC" at column 10 with width 8 starts at
                    // 15 for "D" and, as 5 / 2 is 2, at 12 for "C".
                    const int inicio = opcion == QLatin1Char('D')
                        ? columna + ancho - escrito.size()
                        : columna + std::max(0, (ancho - static_cast<int>(escrito.size())) / 2);
                    Escribe(texto, inicio, escrito);
                } else {
                    escrito = v.left(ancho);
                    Escribe(texto, columna, escrito);
                }
            }
            // A number that formats to blanks also goes without its label.
            if (Vb::Trim(escrito).isEmpty()) continue;
            const QString etiqueta = e.mid(11, 15);
            // The label ends in the column just before the value.
            if (!Vb::Trim(etiqueta).isEmpty()) Escribe(texto, columna - static_cast<int>(etiqueta.size()), etiqueta);
            continue;
        }
        // control row
        const QString crudo = Vb::Trim(e.mid(11));
        QString control;
        static const QRegularExpression letra(QStringLiteral("[A-Za-z]"));
        // Text with any letter is kept as written. Otherwise it is read as decimal codes in groups
        // of three characters: "027038" gives ESC and '&'. Groups that are not a number from 0 to
        // 255 are dropped.
        if (crudo.contains(letra)) {
            control = crudo;
        } else {
            for (int i = 0; i < crudo.size(); i += 3) {
                const QString g = crudo.mid(i, 3);
                if (Vb::Trim(g).isEmpty()) continue;
                bool ok = false;
                const int c = Vb::Trim(g).toInt(&ok);
                if (ok && c >= 0 && c <= 255) control += Ansi::Caracter(c);
            }
        }
        if (columna == 0) {
            // For this installation a lone code 1 or 2 stands for a PCL sequence that runs macro
            // 12 or 13 and then sets the top margin and the cursor position.
            if (xep && (control == QString(QChar(1)) || control == QString(QChar(2)))) {
                const QString esc(QChar(27));
                const QString macro = control == QString(QChar(1)) ? QStringLiteral("12") : QStringLiteral("13");
                control = esc + QStringLiteral("&f") + macro + QStringLiteral("Y") + esc + QStringLiteral("&f2X") + esc
                    + QStringLiteral("&l2E") + esc + QStringLiteral("&a1R") + esc + QStringLiteral("&a1C");
            }
            salida.Controles[1][static_cast<size_t>(linea)] = control;
        } else {
            salida.Controles[2][static_cast<size_t>(linea)] = control;
        }
    }
}

// Sets usaSeries to "S" as soon as one of the layouts tied to the code has an item text field in
// the wanted range, and then limits the series to 40 instead of 1200.
void FormatoUsaCamposItem(const QString& tipoDocumento, const QString& configuracion, const QString& codigo,
                          const QString& reemplazoO, const QString& reemplazoI, bool familiaElectronica,
                          QString& usaSeries, int& limiteSeries)
{
    // Set first, so the early return leaves valid defaults.
    usaSeries = QStringLiteral("N");
    limiteSeries = 1200;
    if (Vb::Trim(codigo).isEmpty() || Types::ParametrosEmpresa.UsaNumerosSerie == QStringLiteral("N")) return;
    // The range is ten fields wide: 13 to 22 for "VP" and 19 to 28 for other types.
    const int desde = tipoDocumento == QStringLiteral("VP") ? 13 : 19;
    const int hasta = desde + 9;
    QString c = codigo;
    // The order matters: an "O" replaced by "I" is replaced again by the next line.
    if (c == QStringLiteral("O")) c = reemplazoO;
    if (c == QStringLiteral("I")) c = reemplazoI;
    const QString sql = familiaElectronica
        ? RutinasPelvor::CodigosComprobantePorTipo(tipoDocumento, c)
        : QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE ")
            + CondicionLike::Prefijo(QStringLiteral("SI141") + tipoDocumento + c, ConstantesInicio::Comodin)
            + QStringLiteral(" ORDER BY CLAVE");
    Recordset rs;
    QStringList formatos;
    if (RutinasBaseDatos::AbrirRecordset(rs, sql, ConstantesInicio::TipoCursorGestion,
                                         ConstantesInicio::UbicacionCursorGestion, ConstantesInicio::ConexionGestion))
        for (; !rs.Eof(); rs.MoveNext())
            formatos << Fila100(rs.Texto(QStringLiteral("FUNCION"))).mid(configuracion == QStringLiteral("B") ? 50 : 23, 1);
    rs.Close();
    for (const QString& formato : formatos) {
        Recordset items;
        const QString s = QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE ")
            + CondicionLike::Prefijo(QStringLiteral("SI641") + formato + QStringLiteral("I"), ConstantesInicio::Comodin)
            + QStringLiteral(" ORDER BY CLAVE");
        if (RutinasBaseDatos::AbrirRecordset(items, s, ConstantesInicio::TipoCursorGestion,
                                             ConstantesInicio::UbicacionCursorGestion, ConstantesInicio::ConexionGestion))
            for (; !items.Eof(); items.MoveNext()) {
                const QString fn = Fila100(items.Texto(QStringLiteral("FUNCION")));
                const QString campo = fn.mid(5, 2);
                bool ok = false;
                const int n = campo.toInt(&ok);
                // Field numbers written with a letter fail toInt, so they cannot match the range.
                if (fn.at(4) == QLatin1Char('A') && ok && n >= desde && n <= hasta) {
                    usaSeries = QStringLiteral("S");
                    break;
                }
            }
        items.Close();
        if (usaSeries == QStringLiteral("S")) break;
    }
    limiteSeries = usaSeries == QStringLiteral("S") ? 40 : 1200;
}

} // namespace RutinasZebrio
