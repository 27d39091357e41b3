/*
 * Puts totals in grid footers, adapts a grid's columns to the kind of listing and the company's
 * country, and writes a grid's columns out as Visual Basic code for Windows Forms. The footer
 * routines read a text table by column number, add up its rows and leave formatted text in the
 * grid columns. For the country part, AdaptaColumnasGrilla picks a branch by kind, loads code
 * values while the columns still carry their original fields, and then lets Recorre rename,
 * re-point or remove columns from a rule table; some kinds are passed on to
 * ConfiguraColumnasGrilla. Masks and country are read from the shared ParametrosEmpresa at each
 * call, so it must be filled first.
 */
#include "grids/RutinasZebrioGrillas.h"

#include "codes/RutinasZebrioCombosFijos.h"
#include "codes/RutinasZebrioValores.h"
#include "data/Conexiones.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/TablasInicio.h"
#include "data/Types.h"
#include "platform/Archivos.h"
#include "rules/RutinasZebrioRedondeo.h"

#include <QDir>
#include <array>
#include <cmath>
#include <map>

namespace RutinasZebrio {

// When set, this hook replaces the built-in code tables of CargaCodigos for every column that
// Carga finds. Left empty, the built-in ones are used.
CargadorValores CargaValoresColumna;
// Used by kind "PC" alone, for the GASTOIMPORT column. While it is empty that step is skipped.
std::function<void(Grilla&, const QString&)> AtributosGastos;

namespace {

using Types::ParametrosEmpresa;
// Cells hold text, so each figure read from a table passes through this conversion before it is
// added.
double V(const QString& t) { return RutinasGenerales::ValorNumerico(t); }

// The alignment codes are those ExportaGrillaNet translates: 1 is right, 2 is centred.
void Pie(Grilla& g, int col, const QString& texto, int alineacion)
{
    // The callers use fixed column numbers, so a grid with fewer columns loses that footer instead
    // of being indexed out of range. It also covers a label column of -1.
    if (col < 0 || col >= g.CantidadColumnas()) return;
    g.Columna(col).FooterText = texto;
    g.Columna(col).FooterAlignment = alineacion;
}

// With conMascara the given mask is used even if it is empty; without it the total takes the
// column's own NumberFormat. The flag is needed because an empty mascara alone could not tell the
// two cases apart.
void PieTotal(Grilla& g, int col, double total, const QString& mascara = QString(), bool conMascara = false)
{
    if (col < 0 || col >= g.CantidadColumnas()) return;
    auto& c = g.Columna(col);
    c.FooterText = FormateaValorGrilla(total, conMascara ? mascara : c.NumberFormat);
    // The total lines up with the figures above it, whatever alignment the column has.
    c.FooterAlignment = c.Alignment;
}

// Column 0 decides whether a row counts. A row with amounts but a blank column 0 is left out by
// the totals that call this.
bool Lleno(const TablaTexto& t, int fila) { return !t(fila, 0).trimmed().isEmpty(); }

} // namespace

// ================================================================ footers

void TotalizaPieGrilla(Grilla& grilla, const TablaTexto& tabla, int primeraColumna, int ultimaColumna)
{
    // The label goes in the column just before the first total. With primeraColumna 0 that is
    // column -1, which Pie ignores, so the totals appear without a label.
    Pie(grilla, primeraColumna - 1, QStringLiteral("Totales"), 2);
    // Both column bounds are inclusive. The same number addresses the table and the grid, so the
    // two must share one column order.
    for (int c = primeraColumna; c <= ultimaColumna; ++c) {
        double s = 0;
        // UBoundFilas is the last row index, not a count, hence the <=. Here every row is added,
        // whether or not column 0 is filled, and the sum is only rounded by the format of the
        // footer.
        for (int f = 0; f <= tabla.UBoundFilas(); ++f) s += V(tabla(f, c));
        PieTotal(grilla, c, s);
    }
    // Called once, after the last footer is set, rather than once per column.
    grilla.AvisaColumnas();
}

void TotalizaPieDosMonedas(Grilla& grilla, const TablaTexto& tabla)
{
    // Running totals of columns 8 and 9. Each has its own rounding rule and its own mask, so the
    // two must not be swapped.
    double ml = 0, me = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (!Lleno(tabla, f)) continue;
        // Rounding after each row keeps binary fractions from piling up over a long table. It also
        // makes the result depend on the row steps: with rounding to two decimals, three cells of
        // 0.004 would total 0, while rounding only the final sum would give 0.01.
        ml = RutinasGenerales::RedondeaMonedaLocal(ml + V(tabla(f, 8)));
        me = RutinasGenerales::Redondea2(me + V(tabla(f, 9)));
    }
    Pie(grilla, 5, QStringLiteral("Totales"), 2);
    PieTotal(grilla, 8, ml, ParametrosEmpresa.MascaraImporte, true);
    PieTotal(grilla, 9, me, ParametrosEmpresa.MascaraImporte2, true);
    grilla.AvisaColumnas();
}

// Same scheme as TotalizaPieDosMonedas for columns 4, 5 and 6, but without the test on column 0,
// so amounts in rows with a blank first cell are added too. Columns 4 and 5 share the local
// currency rounding and MascaraImporte; column 6 uses the second pair.
void TotalizaPieTresColumnas(Grilla& grilla, const TablaTexto& tabla)
{
    double a = 0, b = 0, c = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        a = RutinasGenerales::RedondeaMonedaLocal(a + V(tabla(f, 4)));
        b = RutinasGenerales::RedondeaMonedaLocal(b + V(tabla(f, 5)));
        c = RutinasGenerales::Redondea2(c + V(tabla(f, 6)));
    }
    Pie(grilla, 2, QStringLiteral("Totales"), 2);
    PieTotal(grilla, 4, a, ParametrosEmpresa.MascaraImporte, true);
    PieTotal(grilla, 5, b, ParametrosEmpresa.MascaraImporte, true);
    PieTotal(grilla, 6, c, ParametrosEmpresa.MascaraImporte2, true);
    grilla.AvisaColumnas();
}

// Besides writing the footer, it hands the two balances back through saldoML and saldoME, so a
// caller can test whether the entry balances without reading footer text.
void TotalizaPieAsiento(Grilla& grilla, const TablaTexto& tabla, double& saldoML, double& saldoME)
{
    // Whatever the caller had in the two variables is dropped; a table with no filled rows gives 0
    // and 0.
    saldoML = saldoME = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (!Lleno(tabla, f)) continue;
        // Only "D" adds; any other mark, a blank one included, subtracts. A "D" row of 100 and an
        // "H" row of 60 leave a balance of 40.
        const double signo = tabla(f, 6).trimmed() == QLatin1String("D") ? 1 : -1;
        saldoML = RutinasGenerales::RedondeaMonedaLocal(saldoML + signo * V(tabla(f, 7)));
        saldoME = RutinasGenerales::Redondea2(saldoME + signo * V(tabla(f, 8)));
    }
    // The label goes to column 5 when the grid has it and it is visible, otherwise to column 1, so
    // that hiding column 5 does not hide the label. The count is tested first because Columna(5)
    // may only be asked for when it exists.
    const int etiqueta = grilla.CantidadColumnas() > 5 && grilla.Columna(5).Visible ? 5 : 1;
    Pie(grilla, etiqueta, QStringLiteral("Saldo del Asiento"), 1);
    PieTotal(grilla, 7, saldoML, ParametrosEmpresa.MascaraImporte, true);
    PieTotal(grilla, 8, saldoME, ParametrosEmpresa.MascaraImporte2, true);
    grilla.AvisaColumnas();
}

// Splits quantities (column 7) and packages (column 10) into incoming and outgoing sums, depending
// on which of columns 3 and 5 is filled. Columns 3 and 5 then show the two quantity sums, and
// columns 7 and 10 the net of in minus out.
void TotalizaPieMovimiento(Grilla& grilla, const TablaTexto& tabla, const QString& tipoMovimiento)
{
    double cantE = 0, cantS = 0, bulE = 0, bulS = 0, importe = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (!Lleno(tabla, f)) continue;
        // The two flags are independent. A row with both columns filled counts as in and as out: a
        // quantity of 10 adds 10 to each side and nothing to the net.
        const bool entrada = !tabla(f, 3).trimmed().isEmpty();
        const bool salida = !tabla(f, 5).trimmed().isEmpty();
        if (entrada) {
            cantE += V(tabla(f, 7));
            bulE += V(tabla(f, 10));
            // Amounts are taken from the incoming side for "E" and "T" and from the outgoing side
            // for "S". A "T" row with both sides filled therefore adds its amount once. With any
            // other type the amount total stays 0.
            if (tipoMovimiento == QLatin1String("E") || tipoMovimiento == QLatin1String("T"))
                importe = RutinasGenerales::RedondeaMonedaLocal(importe + V(tabla(f, 9)));
        }
        if (salida) {
            cantS += V(tabla(f, 7));
            bulS += V(tabla(f, 10));
            if (tipoMovimiento == QLatin1String("S")) importe = RutinasGenerales::RedondeaMonedaLocal(importe + V(tabla(f, 9)));
        }
        // Rounded on every filled row, for the same reason as the money totals: the sums stay at
        // their working precision while they grow.
        cantE = RedondeaCantidad(cantE);
        cantS = RedondeaCantidad(cantS);
        bulE = RedondeaBultos(bulE);
        bulS = RedondeaBultos(bulS);
    }
    Pie(grilla, 2, QStringLiteral("Totales"), 2);
    PieTotal(grilla, 3, cantE, ParametrosEmpresa.MascaraCantidad, true);
    PieTotal(grilla, 5, cantS, ParametrosEmpresa.MascaraCantidad, true);
    // The difference is rounded again, since subtracting two rounded doubles can bring back a tiny
    // remainder.
    PieTotal(grilla, 7, RedondeaCantidad(cantE - cantS), ParametrosEmpresa.MascaraCantidad, true);
    PieTotal(grilla, 9, importe, ParametrosEmpresa.MascaraImporte, true);
    PieTotal(grilla, 10, RedondeaBultos(bulE - bulS), ParametrosEmpresa.MascaraBultos, true);
    grilla.AvisaColumnas();
}

// Totals a document grid from a table keyed by document type. A type that is not in the table
// still gets its article count, but no sums.
void TotalizaPieComprobantes(Grilla& grilla, const TablaTexto& tabla, const QString& tipoComprobante)
{
    // For each type: the column of the "Totales" label, then the columns to add up. "OC", for
    // example, puts the label in column 8 and sums 9, 10, 11 and 13. None of the label or total
    // columns is 2, which is kept for the article count.
    static const std::map<QString, std::pair<int, std::vector<int>>> tipos = {
        {QStringLiteral("OC"), {8, {9, 10, 11, 13}}},
        {QStringLiteral("RE"), {5, {6, 8}}},
        {QStringLiteral("RI"), {4, {5, 6, 8}}},
        {QStringLiteral("FC"), {6, {8, 10}}},
        {QStringLiteral("PD"), {9, {11, 12, 13, 14, 15, 18, 20, 21}}},
        {QStringLiteral("TIA"), {5, {6, 7, 8, 9, 10}}},
    };
    // Counts rows with column 0 filled, the same rows that enter the sums below.
    int articulos = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (Lleno(tabla, f)) ++articulos;
    // The type is trimmed but compared with case, so the codes must arrive in capitals.
    const auto it = tipos.find(tipoComprobante.trimmed());
    if (it != tipos.end()) {
        Pie(grilla, it->second.first, QStringLiteral("Totales"), 2);
        for (int c : it->second.second) {
            double s = 0;
            for (int f = 0; f <= tabla.UBoundFilas(); ++f)
                if (Lleno(tabla, f)) s += V(tabla(f, c));
            // No mask is passed, so each total is shown in the NumberFormat of its own column.
            PieTotal(grilla, c, s);
        }
    }
    // Written for every type. The plural "s" is added from 2 up.
    Pie(grilla, 2, QString::number(articulos) + QStringLiteral(" Artículo") + (articulos > 1 ? QStringLiteral("s") : QString()), 2);
    grilla.AvisaColumnas();
}

// Shows columns 2 to 5 as locked and highlighted. A grid with fewer columns gets only those it
// has, thanks to the second test in the loop.
void HabilitaColumnasModulo(Grilla& grilla)
{
    for (int c = 2; c <= 5 && c < grilla.CantidadColumnas(); ++c) {
        grilla.Columna(c).Visible = true;
        grilla.Columna(c).Locked = true;
        grilla.Columna(c).Resaltada = true;
    }
    grilla.AvisaColumnas();
}

// Works out how many pages the rows need. It returns false, with nothing changed, when the rows do
// not fit and a page has no room left after giving up two rows.
bool CalculaCantidadPaginas(int filas, int& capacidad, int& primeraFila, int& paginas)
{
    // Everything fits on one page: primeraFila and paginas are left as they came, so the caller
    // must set them to its one-page values beforehand.
    if (filas <= capacidad) return true;
    if (capacidad <= 2) return false;
    // The caller's capacidad is reduced in place. Passing the same variable in again would take
    // off two more rows, so each calculation must start from the full capacity.
    capacidad -= 2;
    primeraFila = 2;
    // Integer division rounded up. 50 rows with a capacity of 20 leave 18 per page, and (50 + 17)
    // / 18 gives 3 pages; plain division would give 2 and drop the last 14 rows.
    paginas = (filas + capacidad - 1) / capacidad;
    return true;
}

// ================================================================ columns by kind and country

namespace {

// Country letters in table order.
const QString Paises = QStringLiteral(" PURBZMC");
const QString X = QStringLiteral("X");   // removed

// One rule covers one or more fields. An action is empty (leave the column alone), X (remove it),
// a text starting with # that is resolved when applied, or else the new caption. Field names must
// be in capitals, because Recorre compares them with the column's field in capitals.
struct Regla {
    QStringList campos;
    std::array<QString, 8> accion;   // by country, in the order of Paises; empty = unchanged
    QString fuera;                   // for a letter outside the eight
};

// Same action for every country but Argentina.
std::array<QString, 8> NoArgentina(const QString& a) { return {QString(), a, a, a, a, a, a, a}; }

// Resolves the # marks at the moment a caption is set. The rule tables are static and are built
// only once, so storing the legends in them directly would freeze the values of the first call.
// Text that is no known mark comes back unchanged.
QString Texto(const QString& a)
{
    if (a == QLatin1String("#CUIT")) return QStringLiteral("Número de ") + RutinasGenerales::LeyendaCuit;
    if (a == QLatin1String("#CODCUIT")) return QStringLiteral("Código ") + RutinasGenerales::LeyendaCuit;
    if (a == QLatin1String("#PROV")) return RutinasGenerales::LeyendaProvincia;
    if (a == QLatin1String("#LOC")) return RutinasGenerales::LeyendaLocalidad;
    if (a == QLatin1String("#IIBB")) return RutinasGenerales::LeyendaIIBB;
    return a;
}

// Walks the columns applying the rules; a removed column makes the same index
// be examined again.
void Recorre(Grilla& g, const std::vector<Regla>& reglas, const QString& pais)
{
    // An empty country is taken as the blank letter, index 0; otherwise only the first letter
    // counts. "B" gives 4, the fifth entry of every action list. A letter outside the eight gives
    // -1 and selects the rule's fuera action.
    const int k = Paises.indexOf(pais.isEmpty() ? QStringLiteral(" ") : pais.left(1));
    int i = 0;
    while (i < g.CantidadColumnas()) {
        const QString campo = g.Columna(i).DataField.trimmed().toUpper();
        QString accion;
        // The first rule that names the field wins and later ones are not looked at, so a field
        // should appear in one rule per table. A field with no rule keeps an empty action and
        // stays as it is.
        for (const auto& r : reglas)
            if (r.campos.contains(campo)) {
                accion = k >= 0 ? r.accion[k] : r.fuera;
                break;
            }
        if (accion == X) {
            g.QuitaColumna(i);
            continue;
        }
        if (accion.startsWith(QLatin1String("#FISCAL:"))) {
            // the column shows another field under its own caption
            g.Columna(i).Caption = QStringLiteral("Código Control");
            // The prefix "#FISCAL:" has 8 characters, so "#FISCAL:NROORDEN" leaves NROORDEN as the
            // new field. The index then moves on, so the rule of the new field is not applied to
            // this column.
            g.Columna(i).DataField = accion.mid(8);
            g.Columna(i).Width = 1725;
        } else if (!accion.isEmpty()) {
            g.Columna(i).Caption = Texto(accion);
        }
        // Reached only when the column stays. After a removal the next column has moved into index
        // i, and advancing would skip it.
        ++i;
    }
    g.AvisaColumnas();
}

// Without a third argument, fuera is empty and a country letter outside the eight leaves the
// column unchanged.
Regla R(const QStringList& campos, const std::array<QString, 8>& a, const QString& fuera = QString())
{
    return Regla{campos, a, fuera};
}

// Field names are read as Latin-1, which is enough for plain ASCII. Captions with accents must go
// through S or A, which read UTF-8.
QStringList L(std::initializer_list<const char*> l)
{
    QStringList r;
    for (const char* s : l) r << QString::fromLatin1(s);
    return r;
}
QString S(const char* s) { return QString::fromUtf8(s); }

// The list may be shorter than eight: the remaining countries keep an empty action, so A({"",
// "Timbrado"}) changes the caption for "P" alone. It must never be longer, since the index into
// the array is not checked.
std::array<QString, 8> A(std::initializer_list<const char*> l)
{
    std::array<QString, 8> a;
    int i = 0;
    for (const char* s : l) a[i++] = QString::fromUtf8(s);
    return a;
}

// Every country but one loses the column, letters outside the eight too.
Regla SalvoPais(const char* campo, QChar pais)
{
    // For 'P' this gives X, empty, then six times X. Passing a blank as the country keeps the
    // column for Argentina only.
    std::array<QString, 8> a;
    for (int i = 0; i < 8; ++i) a[i] = Paises[i] == pais ? QString() : X;
    return Regla{L({campo}), a, X};
}

// The code-table loader of that name on one column.
void CargaCodigos(Grilla& g, const QString& cargador, const QString& columna, const QString& argumento)
{
    using F = void (*)(GrillaValores&, const QString&);
    using G = void (*)(GrillaValores&, const QString&, const QString&);
    // The loaders come in two signatures, hence two maps. These take just the column, and an
    // argument given for one of them is dropped.
    static const std::map<QString, F> simples = {
        {QStringLiteral("CargaSiNo"), &RutinasZebrio::CargaSiNo},
        {QStringLiteral("CargaTiposFiscal"), &RutinasZebrio::CargaTiposFiscal},
        {QStringLiteral("CargaClasificaciones"), &RutinasZebrio::CargaClasificaciones},
        {QStringLiteral("CargaTiposFacturacion"), &RutinasZebrio::CargaTiposFacturacion},
        {QStringLiteral("CargaMonedasGrilla"), &RutinasZebrio::CargaMonedasGrilla},
        {QStringLiteral("CargaSituacionesIIBB"), &RutinasZebrio::CargaSituacionesIIBB},
        {QStringLiteral("CargaTiposPersona"), &RutinasZebrio::CargaTiposPersona},
        {QStringLiteral("CargaTiposContacto"), &RutinasZebrio::CargaTiposContacto},
        {QStringLiteral("CargaRegimenesRetencion"), &RutinasZebrio::CargaRegimenesRetencion},
        {QStringLiteral("CargaFormasEntregaPago"), &RutinasZebrio::CargaFormasEntregaPago},
        {QStringLiteral("CargaTiposContribuyentePY"), &RutinasZebrio::CargaTiposContribuyentePY},
        {QStringLiteral("CargaTiposPropiedad"), &RutinasZebrio::CargaTiposPropiedad},
        {QStringLiteral("CargaSegunCliente"), &RutinasZebrio::CargaSegunCliente},
        {QStringLiteral("CargaEstadosSolicitud"), &RutinasZebrio::CargaEstadosSolicitud},
    };
    static const std::map<QString, G> conArgumento = {
        {QStringLiteral("CargaEstadosFisco"), &RutinasZebrio::CargaEstadosFisco},
        {QStringLiteral("CargaCondicionesCompraVenta"), &RutinasZebrio::CargaCondicionesCompraVenta},
        {QStringLiteral("CargaCodigosAnulacion"), &RutinasZebrio::CargaCodigosAnulacion},
    };
    // A name found in neither map does nothing and reports nothing, so a misspelt loader name in a
    // Carga call shows up only as a column without its values.
    if (auto it = simples.find(cargador); it != simples.end()) it->second(g.Valores(), columna);
    else if (auto jt = conArgumento.find(cargador); jt != conArgumento.end()) jt->second(g.Valores(), columna, argumento);
}

// Runs one loader over several fields. Fields the grid does not have are skipped, so the callers
// can list every field a kind may show.
void Carga(Grilla& g, const char* cargador, const QStringList& columnas, const QString& argumento = QString())
{
    for (const auto& c : columnas) {
        if (!g.ColumnaPorCampo(c)) continue;
        if (CargaValoresColumna) CargaValoresColumna(g, QString::fromLatin1(cargador), c, argumento);
        else CargaCodigos(g, QString::fromLatin1(cargador), c, argumento);
    }
}

// Rules for kind "PC". Read each list by the position of its country: CAI stays as it is for
// Argentina, becomes "Timbrado" for P, "C.A.E." for U and "Nro.Autorización" for B, and is removed
// for R, Z, M and C. For a letter outside the eight, only the two SalvoPais rules at the end act.
const std::vector<Regla>& ReglasPC()
{
    static const std::vector<Regla> r = {
        R(L({"CUIT"}), NoArgentina(S("#CUIT"))),
        R(L({"CAI"}), A({"", "Timbrado", "C.A.E.", "X", "Nro.Autorización", "X", "X", "X"})),
        R(L({"VTOCAI"}), A({"", "Ini/Vto Timbrado", "Vencimiento C.A.E.", "X", "Vto.Autorización", "X", "X", "X"})),
        R(L({"MOTANULACION"}), A({"", "Motivo de Anulación o Disconformidad"})),
        R(L({"ESTADOFCE"}), A({"", "Ultima Notificación"})),
        R(L({"USRRECACEP"}), A({"", "Notificó"})),
        R(L({"FECRECACEP"}), A({"", "Notificado"})),
        R(L({"IMPINTML"}), A({"", "X", "X", "I.S.C. ML", "X", "X", "X", "X"})),
        R(L({"IMPINTME"}), A({"", "X", "X", "I.S.C. ME", "X", "X", "X", "X"})),
        R(L({"IVANOIT1ML"}), A({"", "X", "C.O.F.I.S. ML", "X", "X", "X", "X", "X"})),
        R(L({"IVANOIT1ME"}), A({"", "X", "C.O.F.I.S. ME", "X", "X", "X", "X", "X"})),
        R(L({"RECFINML", "RECFINME", "PERCIVAML", "PERCIVAME", "PERCIBML", "PERCIBME", "PERCADUML", "PERCADUME",
             "RETSERVPOR", "RETSERV", "RETCONS", "RETCONSARQ", "RETLIMPPOR", "RETLIMP", "EXENTOML", "EXENTOME"}),
          NoArgentina(X)),
        R(L({"RETENERIIBB"}), A({"", "X", "X", "Retener Solidaridad", "Retener IT", "X", "X", "X"})),
        R(L({"GRAVGANML"}), A({"", "Gravado Rentas ML", "Gravado Rentas ML", "Grav.4ta.Categoria ML", "Gravado IBE ML", "X", "",
                               "Gravado Rentas ML"})),
        R(L({"GRAVGANME"}), A({"", "Gravado Rentas ME", "Gravado Rentas ME", "Grav.4ta.Categoria ME", "Gravado IBE ME", "X", "",
                               "Gravado Rentas ME"})),
        R(L({"CODRETGAN"}), A({"", "Cod.Rentas", "Cod.Rentas", "4ta.Categoria", "IBE", "X", "", "Cod.Ret.Rentas"})),
        R(L({"NROORDEN"}), A({"X", "X", "Código de Seguridad", "X", "", "X", "X", "X"})),
        R(L({"ABSORCIONRENTA", "ABSORCIONIVA"}), A({"X", "", "X", "X", "X", "X", "X", "X"})),
        R(L({"FISCAL"}), A({"", "", "", "X", "#FISCAL:NROORDEN", "X", "X", ""})),
        R(L({"IVAT1ML"}), A({"", "", "", "I.G.V. ML", "", "I.C.M.S. ML", "", ""})),
        R(L({"IVAT1ME"}), A({"", "", "", "I.G.V. ME", "", "I.C.M.S. ME", "", ""})),
        R(L({"ESTADOFISCO"}), A({"X", "", "", "X", "X", "X", "X", "X"})),
        R(L({"GRAVT1ML"}), A({"", "", "", "", "", "Base Calculo ML", "", ""})),
        R(L({"GRAVT1ME"}), A({"", "", "", "", "", "Base Calculo ME", "", ""})),
        R(L({"NOGRAVT1ML"}), A({"", "", "", "", "", "Isentas ML", "", ""})),
        R(L({"NOGRAVT1ME"}), A({"", "", "", "", "", "Isentas ME", "", ""})),
        SalvoPais("CDC", QLatin1Char('P')),
        SalvoPais("OPCIONFCE", QLatin1Char(' ')),
    };
    return r;
}

// Close to the "PC" table but not interchangeable with it: the security code is in CONTROL instead
// of NROORDEN, FISCAL is re-pointed to CONTROL for B and also removed for C, and PERCIVAML and
// PERCIVAME are renamed for Z instead of being removed.
const std::vector<Regla>& ReglasCC()
{
    static const std::vector<Regla> r = {
        R(L({"CUIT"}), NoArgentina(S("#CUIT"))),
        R(L({"INGBRT"}), A({"", "Uso Particular", "Uso Particular", "Uso Particular", "Uso Particular", "#IIBB", "#IIBB",
                            "Uso Particular"})),
        R(L({"CAI"}), A({"", "Timbrado", "C.A.E.", "X", "Autorización", "X", "X", "X"})),
        R(L({"VTOCAI"}), A({"", "Ini/Vto Timbrado", "Vencimiento C.A.E.", "X", "Vto. Autorización", "X", "X", "X"})),
        R(L({"IMPINTML"}), A({"", "X", "X", "I.S.C. ML", "X", "X", "X", "X"})),
        R(L({"IMPINTME"}), A({"", "X", "X", "I.S.C. ME", "X", "X", "X", "X"})),
        R(L({"IVANOIT1ML"}), A({"", "X", "C.O.F.I.S. ML", "X", "X", "X", "X", "X"})),
        R(L({"IVANOIT1ME"}), A({"", "X", "C.O.F.I.S. ME", "X", "X", "X", "X", "X"})),
        R(L({"RECFINML", "RECFINME", "PERCIBML", "PERCIBME", "EXENTOML", "EXENTOME"}), NoArgentina(X)),
        R(L({"PERCIVAML"}), A({"", "X", "X", "X", "X", "I.C.M.S. Substit. ML", "X", "X"})),
        R(L({"PERCIVAME"}), A({"", "X", "X", "X", "X", "I.C.M.S. Substit. ME", "X", "X"})),
        R(L({"CONTROL"}), A({"X", "X", "Código de Seguridad", "X", "", "X", "X", "X"})),
        R(L({"FISCAL"}), A({"", "", "", "X", "#FISCAL:CONTROL", "X", "X", "X"})),
        R(L({"IVAT1ML"}), A({"", "", "", "I.G.V. ML", "", "I.C.M.S. ML", "", ""})),
        R(L({"IVAT1ME"}), A({"", "", "", "I.G.V. ME", "", "I.C.M.S. ME", "", ""})),
        R(L({"ESTADOFISCO"}), A({"X", "", "", "X", "X", "X", "X", "X"})),
        R(L({"GRAVT1ML"}), A({"", "", "", "", "", "Base Calculo ML", "", ""})),
        R(L({"GRAVT1ME"}), A({"", "", "", "", "", "Base Calculo ME", "", ""})),
        R(L({"NOGRAVT1ML"}), A({"", "", "", "", "", "Isentas ML", "", ""})),
        R(L({"NOGRAVT1ME"}), A({"", "", "", "", "", "Isentas ME", "", ""})),
        SalvoPais("CDC", QLatin1Char('P')),
    };
    return r;
}

// Rules for kind "AMC". ESTADOFISCO and FISCAL remain only for P and U, and RECFINAN only for
// Argentina.
const std::vector<Regla>& ReglasAMC()
{
    static const std::vector<Regla> r = {
        R(L({"CAI"}), A({"", "Timbrado", "C.A.E.", "X", "Nro.Autorización", "X", "X", "X"})),
        R(L({"VTOCAI"}), A({"", "Ini/Vto Timbrado", "Vencimiento C.A.E.", "X", "Vto.Autorización", "X", "X", "X"})),
        R(L({"CONTROL"}), A({"X", "X", "Código de Seguridad", "X", "", "X", "X", "X"})),
        R(L({"RECFINAN"}), A({"", "X", "X", "X", "X", "X", "X", "X"})),
        R(L({"ESTADOFISCO", "FISCAL"}), A({"X", "", "", "X", "X", "X", "X", "X"})),
        SalvoPais("CDC", QLatin1Char('P')),
    };
    return r;
}

// Every rule here has an empty first entry and no action for other letters, so only the seven
// countries after the blank are affected.
const std::vector<Regla>& ReglasAMI()
{
    // order of Paises: " ", P, U, R, B, Z, M, C
    static const std::vector<Regla> r = {
        R(L({"PERCIBML", "PERCIBME", "RECFINML", "RECFINME"}), NoArgentina(X)),
        R(L({"IMPINTML"}), A({"", "X", "X", "I.S.C. ML", "X", "X", "X", "X"})),
        R(L({"IMPINTME"}), A({"", "X", "X", "I.S.C. ME", "X", "X", "X", "X"})),
        R(L({"INTERNO"}), A({"", "X", "X", "I.S.C. ML", "X", "X", "X", "X"})),
        R(L({"PERCIVAML"}), A({"", "X", "X", "X", "X", "I.C.M.S. Substit. ML", "X", "X"})),
        R(L({"PERCIVAME"}), A({"", "X", "X", "X", "X", "I.C.M.S. Substit. ME", "X", "X"})),
        R(L({"IVANOIT1ML"}), A({"", "X", "C.O.F.I.S. ML", "X", "X", "X", "X", "X"})),
        R(L({"IVANOIT1ME"}), A({"", "X", "C.O.F.I.S. ME", "X", "X", "X", "X", "X"})),
        R(L({"EXENTOML", "EXENTOME"}), A({"", "X", "", "X", "X", "X", "X", "X"})),
        R(L({"IVAT1ML"}), A({"", "", "", "I.G.V. ML", "", "I.C.M.S. ML", "", ""})),
        R(L({"IVAT1ME"}), A({"", "", "", "I.G.V. ME", "", "I.C.M.S. ME", "", ""})),
        R(L({"GRAVT1ML"}), A({"", "", "", "", "", "Base Calculo ML", "", ""})),
        R(L({"GRAVT1ME"}), A({"", "", "", "", "", "Base Calculo ME", "", ""})),
        R(L({"NOGRAVT1ML"}), A({"", "", "", "", "", "Isentas ML", "", ""})),
        R(L({"NOGRAVT1ME"}), A({"", "", "", "", "", "Isentas ME", "", ""})),
    };
    return r;
}

// This table only renames: no rule in it removes a column. An empty entry, such as Z for RETGAN,
// keeps the caption the grid came with.
const std::vector<Regla>& ReglasOPTC()
{
    static const std::vector<Regla> r = {
        R(L({"CUIT"}), NoArgentina(S("#CUIT"))),
        R(L({"PROVINCIA"}), NoArgentina(S("#PROV"))),
        R(L({"LOCALIDAD"}), NoArgentina(S("#LOC"))),
        R(L({"INGBRT"}), NoArgentina(S("#IIBB"))),
        R(L({"RETGAN"}), A({"", "Rentas", "Rentas", "4ta.Categoria", "IBE", "", "IBE", "Rentas"})),
    };
    return r;
}

// The two short lists act for P alone; CUIT is renamed for every country but Argentina.
const std::vector<Regla>& ReglasFO()
{
    static const std::vector<Regla> r = {
        R(L({"CUIT"}), NoArgentina(S("#CUIT"))),
        R(L({"CAI"}), A({"", "Timbrado"})),
        R(L({"VTOCAI"}), A({"", "Vto.Timbrado"})),
    };
    return r;
}

// The length test matters because contains looks for a substring: "PU" and the empty text would
// both be found in the list without being one of its letters.
bool EsPais(const QString& p) { return p.size() == 1 && Paises.contains(p); }
// Blank and empty both mean Argentina here, although EsPais accepts only the blank. The tests for
// a foreign country therefore use both functions together.
bool Argentina(const QString& p) { return p == QLatin1String(" ") || p.isEmpty(); }

} // namespace

// Entry point for adapting a grid; an unknown kind leaves it untouched. The loaders look columns
// up by field, so in each branch they run before Recorre, which may re-point FISCAL to another
// field or remove columns.
void AdaptaColumnasGrilla(const QString& tipo, const QString& argumento, Grilla& grilla)
{
    const QString pais = ParametrosEmpresa.Pais;
    if (tipo == QLatin1String("PC")) {
        Carga(grilla, "CargaSiNo", L({"RETENERIIBB", "GENERADO", "ACTGASTOIMPORT"}));
        Carga(grilla, "CargaTiposFiscal", L({"FISCAL"}));
        Carga(grilla, "CargaClasificaciones", L({"CLASIFICACION"}));
        Carga(grilla, "CargaEstadosFisco", L({"ESTADOFISCO"}));
        // Both tests are needed: calling an empty std::function throws, and the hook should run
        // only when the grid has the column.
        if (AtributosGastos && grilla.ColumnaPorCampo(QStringLiteral("GASTOIMPORT")))
            AtributosGastos(grilla, QStringLiteral("GASTOIMPORT"));
        // The argument depends on the kind, not on the field: CONDCOMPRA is loaded with "C" here
        // and with "V" for "CC". For that reason the branches cannot share one call.
        Carga(grilla, "CargaCondicionesCompraVenta", L({"CONDCOMPRA"}), QStringLiteral("C"));
        Carga(grilla, "CargaCodigosAnulacion", L({"CODANULACION"}), QStringLiteral("CP"));
        Recorre(grilla, ReglasPC(), pais);
    } else if (tipo == QLatin1String("CC")) {
        Carga(grilla, "CargaTiposFiscal", L({"FISCAL"}));
        Carga(grilla, "CargaSiNo", L({"GENERADO"}));
        Carga(grilla, "CargaEstadosFisco", L({"ESTADOFISCO"}));
        Carga(grilla, "CargaCondicionesCompraVenta", L({"CONDCOMPRA"}), QStringLiteral("V"));
        Carga(grilla, "CargaTiposFacturacion", L({"TIPOFACTURACION"}));
        Carga(grilla, "CargaCodigosAnulacion", L({"CODANULACION"}), QStringLiteral("CC"));
        Recorre(grilla, ReglasCC(), pais);
    } else if (tipo == QLatin1String("AMC")) {
        Carga(grilla, "CargaTiposFiscal", L({"FISCAL"}));
        Carga(grilla, "CargaSiNo", L({"GENERADO"}));
        Carga(grilla, "CargaEstadosFisco", L({"ESTADOFISCO"}));
        Carga(grilla, "CargaCondicionesCompraVenta", L({"CONDVENTA"}));
        Carga(grilla, "CargaCodigosAnulacion", L({"CODANULACION"}));
        Recorre(grilla, ReglasAMC(), pais);
    } else if (tipo == QLatin1String("AMI")) {
        // All eight actions and fuera are X, so BULTOS goes for every country, letters outside the
        // table included. It needs its own walk because the one below is made only for foreign
        // countries.
        Recorre(grilla, {R(L({"BULTOS"}), A({"X", "X", "X", "X", "X", "X", "X", "X"}), X)}, pais);
        if (EsPais(pais) && !Argentina(pais)) Recorre(grilla, ReglasAMI(), pais);
    } else if (tipo == QLatin1String("OPTC")) {
        Carga(grilla, "CargaSiNo", L({"AUTORIZADA"}));
        Recorre(grilla, ReglasOPTC(), pais);
    } else if (tipo == QLatin1String("FO")) {
        Recorre(grilla, ReglasFO(), pais);
    } else if (tipo == QLatin1String("CCC") || tipo == QLatin1String("PCC") || tipo == QLatin1String("C")
               || tipo == QLatin1String("P") || tipo == QLatin1String("A") || tipo == QLatin1String("RT")) {
        // These kinds have their loaders and rules in ConfiguraColumnasGrilla, which calls Recorre
        // itself where it is needed.
        ConfiguraColumnasGrilla(tipo, argumento, grilla);
    }
}

// Handles the kinds AdaptaColumnasGrilla passes on, with the same order of loaders first and rules
// second. Not every kind ends in a walk of the columns: "CCC" only loads values.
void ConfiguraColumnasGrilla(const QString& tipo, const QString& argumento, Grilla& grilla)
{
    Q_UNUSED(argumento);
    const QString pais = ParametrosEmpresa.Pais;
    // True for the seven letters after the blank. An empty country or a letter outside the table
    // gives false, so "C", "P" and "A" then keep all their columns and captions.
    const bool otro = EsPais(pais) && !Argentina(pais);
    // Captions shared by kinds "C" and "P". Each copies the list and appends its own rules, so a
    // change here reaches both.
    const auto captions = std::vector<Regla>{
        R(L({"CUIT"}), NoArgentina(S("#CUIT"))),      R(L({"PROVINCIA"}), NoArgentina(S("#PROV"))),
        R(L({"LOCALIDAD"}), NoArgentina(S("#LOC"))),  R(L({"IGRBRT"}), NoArgentina(S("#IIBB"))),
        R(L({"CODIGOCUIT"}), NoArgentina(S("#CODCUIT"))),
    };
    if (tipo == QLatin1String("C")) {
        Carga(grilla, "CargaSiNo", L({"LISTAFIJA", "FACTURABLE", "GENERAEST", "DIFCAMBIO", "EXTERIOR", "VINCULADO"}));
        Carga(grilla, "CargaMonedasGrilla", L({"MONEMISION"}));
        Carga(grilla, "CargaSituacionesIIBB", L({"CALCPIBPR"}));
        Carga(grilla, "CargaEstadosSolicitud", L({"ESTADOCI"}));
        Carga(grilla, "CargaTiposPersona", L({"PERSONA"}));
        Carga(grilla, "CargaTiposFacturacion", L({"TIPOFACTURACION"}));
        Carga(grilla, "CargaCondicionesCompraVenta", L({"CONDVTA"}), QStringLiteral("V"));
        Carga(grilla, "CargaTiposContacto", L({"CATEGORIA"}));
        // The values are already loaded at this point; only the renames and removals are skipped.
        if (!otro) return;
        auto r = captions;
        // CALCPIBPR had its values loaded above, and the column is removed again for a foreign
        // country. The loaders do not look at the country.
        r.push_back(R(L({"IVALIBERAD", "PERCEPIVA", "FECVTOIVA", "CALCPIBPR"}), NoArgentina(X)));
        Recorre(grilla, r, pais);
    } else if (tipo == QLatin1String("P")) {
        Carga(grilla, "CargaSiNo", L({"GENERAEST", "RETSUS", "RETCONSTRU", "RETLIM", "RETSEGUR", "RETSUSS", "EXTERIOR"}));
        Carga(grilla, "CargaTiposFiscal", L({"FISCAL"}));
        Carga(grilla, "CargaRegimenesRetencion", L({"RETIVA"}));
        Carga(grilla, "CargaFormasEntregaPago", L({"FORMAPAGO"}));
        Carga(grilla, "CargaSituacionesIIBB", L({"CALCPIBPR"}));
        Carga(grilla, "CargaClasificaciones", L({"SERVICIOS"}));
        Carga(grilla, "CargaSiNo", L({"VINCULADO"}));
        Carga(grilla, "CargaTiposContribuyentePY", L({"SITUACIONTRIB"}));
        Carga(grilla, "CargaEstadosSolicitud", L({"ESTADOCI"}));
        Carga(grilla, "CargaTiposPersona", L({"PERSONA"}));
        Carga(grilla, "CargaCondicionesCompraVenta", L({"CONDCPA"}), QStringLiteral("C"));
        if (!otro) return;
        auto r = captions;
        // From here on the rules depend on the single country. RETGAN, for example, becomes
        // "Rentas" for P and U, "4ta.Categoria" for R and "IBE" for B, disappears for Z, and stays
        // as it is for M and C.
        r.push_back(R(L({"RETGAN"}), A({"", "Rentas", "Rentas", "4ta.Categoria", "IBE", "X", "", ""})));
        r.push_back(R(L({"FECVTOGAN"}), A({"", "Fecha Rentas", "Fecha Rentas", "Fecha Vto. 4ta.Cat.", "Fecha Vto. IBE", "X", "", ""})));
        r.push_back(R(L({"FECVTOEXG"}), A({"", "Exclusión Rentas", "Exclusión Rentas", "Fecha Vto. Exclu.4ta.Cat.",
                                           "Fecha Vto. Exclu.IBE", "X", "", ""})));
        r.push_back(R(L({"EXCLUSIONGAN"}), A({"", "% Exclusión Rentas", "% Exclusión Rentas", "% Exclusión 4ta.Cat.",
                                              "% Exclusión IBE", "X", "", ""})));
        r.push_back(R(L({"RETIVA", "FECVTOIVA", "FECVTOEXI", "EXCLUSIONIVA"}), A({"", "", "", "X", "X", "X", "", ""})));
        r.push_back(R(L({"FISCAL"}), A({"", "", "", "X", "Computarizado", "X", "", ""})));
        r.push_back(R(L({"RETSUS", "RETCONSTRU", "RETSUSS", "FECVTOSUSS", "CALCPIBPR"}), NoArgentina(X)));
        // Of the foreign countries only U keeps these two columns.
        r.push_back(R(L({"RETLIM", "RETSEGUR"}), A({"", "X", "", "X", "X", "X", "X", "X"})));
        Recorre(grilla, r, pais);
    } else if (tipo == QLatin1String("A")) {
        Carga(grilla, "CargaTiposPropiedad", L({"TIPO"}));
        Carga(grilla, "CargaSiNo", L({"DOBLEMED", "INVENTARIO", "DESPACHO", "PARTIDA", "NROSERIE", "MODIFDESCR", "IRRELEVANT",
                                      "INTERNOFIJO", "FACTURABLE", "GENERAEST", "KIT", "CATALOGO", "COMENTARIO"}));
        Carga(grilla, "CargaSegunCliente", L({"LISTAPRECIO"}));
        if (!otro) return;
        // No caption list here: the only change for a foreign country is the loss of these two
        // columns.
        Recorre(grilla, {R(L({"INTERNOFIJO", "INTERNOVALOR"}), NoArgentina(X))}, pais);
    } else if (tipo == QLatin1String("CCC")) {
        Carga(grilla, "CargaCondicionesCompraVenta", L({"CONDCOMPRA"}), QStringLiteral("V"));
    } else if (tipo == QLatin1String("PCC")) {
        Carga(grilla, "CargaCondicionesCompraVenta", L({"CONDCOMPRA"}), QStringLiteral("C"));
        // There is no early return for Argentina, because these rules act on it as well: it keeps
        // OPCIONFCE and loses CDC. A letter outside the table loses both.
        Recorre(grilla, {SalvoPais("OPCIONFCE", QLatin1Char(' ')), SalvoPais("CDC", QLatin1Char('P'))}, pais);
    } else if (tipo == QLatin1String("RT")) {
        Carga(grilla, "CargaTiposFiscal", L({"FISCAL"}));
        Carga(grilla, "CargaEstadosFisco", L({"ESTADOFISCO"}), QStringLiteral("R"));
        Carga(grilla, "CargaCodigosAnulacion", L({"CODANULACION"}), QStringLiteral("RT/CP/"));
        // a letter outside the table is taken as Argentina
        const QString p = EsPais(pais) ? pais : QStringLiteral(" ");
        // Here the first entry often does something, unlike in the other kinds: Argentina loses
        // CAI, VTOCAI, CONTROL, FISCAL, ESTADOFISCO and the ABSORCION group, while JURISDICCION
        // and COEFICIENTE stay. P is the only country that keeps the ABSORCION group.
        const std::vector<Regla> r = {
            R(L({"CARTA"}), A({"", "", "Resguardo"})),
            R(L({"CAI"}), A({"X", "", "C.A.E.", "X", "X", "X", "X", "X"})),
            R(L({"VTOCAI"}), A({"X", "", "Vencimiento C.A.E.", "X", "X", "X", "X", "X"})),
            R(L({"CONTROL"}), A({"X", "X", "Código de Seguridad", "X", "X", "X", "X", "X"})),
            R(L({"FISCAL"}), A({"X", "X", "", "X", "X", "X", "X", "X"})),
            R(L({"ESTADOFISCO"}), A({"X", "Estado", "", "X", "X", "X", "X", "X"})),
            R(L({"JURISDICCION"}), A({"", "X", "X", "", "", "X", "X", "X"})),
            R(L({"SITUACION"}), A({"", "", "", "", "", "X", "X", "X"})),
            R(L({"COEFICIENTE", "INTEGRANTE", "RAZSOC", "PARTICIPACION", "CERTIFICADOFISCO", "REMPLAZADOPOR", "REMPLAZAA",
                 "CODSEGFISCO", "FECGENSOP"}),
              A({"", "X", "X", "", "", "X", "X", "X"})),
            R(L({"ABSORCION", "IMPSUJRETT1", "IMPRETENT1", "IMPSUJRETT2", "IMPRETENT2"}), A({"X", "", "X", "X", "X", "X", "X", "X"})),
        };
        // Walks with p, not pais. With pais, an unlisted letter would select the empty fuera
        // actions and leave every column in place.
        Recorre(grilla, r, p);
    }
}

// ================================================================ code dump

QString CarpetaCodigoGrillas()
{
    // A setting made only of spaces counts as missing and falls back to the folder under the
    // installation.
    const QString c = Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Carpeta Codigo Grillas")).trimmed();
    // AgregaBarra is applied on both paths, since ExportaGrillaNet joins the file names directly
    // to the result.
    if (!c.isEmpty()) return RutinasGenerales::AgregaBarra(c);
    return RutinasGenerales::AgregaBarra(ConstantesInicio::CarpetaInstalacion + QStringLiteral("KelNet12"));
}

// Writes the grid's columns as designer code in four files: style declarations, column creation,
// column properties and field declarations. It returns false if any of the four cannot be opened,
// and writes nothing in that case. primerEstilo is the last style number already used, not the
// first to use.
bool ExportaGrillaNet(const Grilla& grilla, const QString& prefijo, int primerEstilo)
{
    const QString carpeta = CarpetaCodigoGrillas();
    // The folder has to exist before the files are opened in it.
    QDir().mkpath(Archivos::RutaLocal(carpeta));
    const QStringList nombres = {QStringLiteral("Tabla1DimCellStyle.txt"), QStringLiteral("Tabla2DimColumns.txt"),
                                 QStringLiteral("Tabla3DefCampos.txt"), QStringLiteral("Tabla4WithEvents.txt")};
    // The -1 marks a file that has not been opened, which is what the test after each open relies
    // on.
    int num[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        qint64 largo = 0;
        RutinasGenerales::AbrirArchivo(carpeta + nombres[k], QStringLiteral("A"), num[k], largo, true, true);
        if (num[k] < 0) {
            // Closes the files opened before the failing one, so that no handle stays open on the
            // early return.
            for (int j = 0; j < k; ++j) Archivos::Cerrar(num[j]);
            return false;
        }
    }
    const QString o8(8, QLatin1Char(' ')), o4(4, QLatin1Char(' '));
    int estilo = primerEstilo;
    QStringList lista;
    for (int i = 0; i < grilla.CantidadColumnas(); ++i) {
        const auto& c = grilla.Columna(i);
        // Only columns with alignment 1 or 2 or a number format need a style object. The later
        // lines that use nombreEstilo sit behind the same conditions, so it is never empty there.
        const bool conEstilo = c.Alignment == 1 || c.Alignment == 2 || !c.NumberFormat.isEmpty();
        QString nombreEstilo;
        if (conEstilo) {
            // Raised before use: with primerEstilo 5 the first style is DataGridViewCellStyle6.
            // Columns without a style do not use up a number.
            ++estilo;
            nombreEstilo = QStringLiteral("DataGridViewCellStyle") + QString::number(estilo);
            Archivos::EscribirLinea(num[0], o8 + QStringLiteral("Dim ") + nombreEstilo
                                                 + QStringLiteral(" As System.Windows.Forms.DataGridViewCellStyle = New "
                                                                  "System.Windows.Forms.DataGridViewCellStyle()"));
        }
        const QString campo = c.DataField.trimmed().toUpper();
        const QString col = prefijo + (campo.isEmpty() ? QStringLiteral("Columna") + QString::number(estilo) : campo);
        Archivos::EscribirLinea(num[1], o8 + QStringLiteral("Me.") + col
                                             + QStringLiteral(" = New System.Windows.Forms.DataGridViewTextBoxColumn()"));
        Archivos::EscribirLinea(num[3], o4 + QStringLiteral("Friend WithEvents ") + col
                                             + QStringLiteral(" As System.Windows.Forms.DataGridViewTextBoxColumn"));
        // Collects the names in column order for the single AddRange line written after the loop.
        lista << QStringLiteral("Me.") + col;
        const int f = num[2];
        Archivos::EscribirLinea(f, o8 + QLatin1Char('\''));
        Archivos::EscribirLinea(f, o8 + QLatin1Char('\'') + col);
        Archivos::EscribirLinea(f, o8 + QLatin1Char('\''));
        // Alignment 1 becomes MiddleRight and 2 becomes MiddleCenter. Other values write no line
        // and leave the target's default.
        if (c.Alignment == 1)
            Archivos::EscribirLinea(f, o8 + nombreEstilo + QStringLiteral(".Alignment = System.Windows.Forms.DataGridViewContentAlignment.MiddleRight"));
        else if (c.Alignment == 2)
            Archivos::EscribirLinea(f, o8 + nombreEstilo + QStringLiteral(".Alignment = System.Windows.Forms.DataGridViewContentAlignment.MiddleCenter"));
        if (!c.NumberFormat.isEmpty()) {
            Archivos::EscribirLinea(f, o8 + nombreEstilo + QStringLiteral(".Format = \"") + c.NumberFormat + QLatin1Char('"'));
            Archivos::EscribirLinea(f, o8 + nombreEstilo + QStringLiteral(".NullValue = Nothing"));
        }
        if (conEstilo) Archivos::EscribirLinea(f, o8 + QStringLiteral("Me.") + col + QStringLiteral(".DefaultCellStyle = ") + nombreEstilo);
        if (!campo.isEmpty())
            Archivos::EscribirLinea(f, o8 + QStringLiteral("Me.") + col + QStringLiteral(".DataPropertyName = \"") + campo + QLatin1Char('"'));
        QString cabecera = c.Caption;
        // These four record-keeping fields get a fixed header, whatever caption the grid shows.
        if (campo == QLatin1String("FECALTA")) cabecera = QStringLiteral("Agregado");
        else if (campo == QLatin1String("USUARIO")) cabecera = QStringLiteral("Agregó");
        else if (campo == QLatin1String("FECMOD")) cabecera = QStringLiteral("Modificado");
        else if (campo == QLatin1String("USRMOD")) cabecera = QStringLiteral("Modificó");
        Archivos::EscribirLinea(f, o8 + QStringLiteral("Me.") + col + QStringLiteral(".HeaderText = \"") + cabecera + QLatin1Char('"'));
        Archivos::EscribirLinea(f, o8 + QStringLiteral("Me.") + col + QStringLiteral(".Name = \"") + col + QLatin1Char('"'));
        Archivos::EscribirLinea(f, o8 + QStringLiteral("Me.") + col + QStringLiteral(".ReadOnly = True"));
        if (!c.Visible) Archivos::EscribirLinea(f, o8 + QStringLiteral("Me.") + col + QStringLiteral(".Visible = False"));
        // The width is cut to a whole number before and after scaling, never rounded: 1725 times
        // 0.073 is 125.925 and is written as 125.
        Archivos::EscribirLinea(f, o8 + QStringLiteral("Me.") + col + QStringLiteral(".Width = ")
                                       + QString::number(static_cast<long>(std::trunc(std::trunc(c.Width) * 0.073))));
    }
    // AddRange goes into the first file, after all the style declarations, and needs the complete
    // list, so it can only be written once the loop is over.
    Archivos::EscribirLinea(num[0], QString());
    Archivos::EscribirLinea(num[0], o8 + QStringLiteral("Me.") + grilla.Name
                                         + QStringLiteral(".Columns.AddRange(New System.Windows.Forms.DataGridViewColumn() {")
                                         + lista.join(QStringLiteral(", ")) + QStringLiteral("})"));
    for (int k = 0; k < 4; ++k) Archivos::Cerrar(num[k]);
    return true;
}

} // namespace RutinasZebrio
