/*
 * Fills combos, check lists, text matrices and grid columns with lists that are mostly fixed in
 * code and often chosen by the company's country. A typical combo loader clears the control, sets
 * its columns and order, gathers the items in a QStringList, inserts them at once and then sets
 * the selection. TiposRetencion supplies the retention kinds to several loaders, and
 * AgregarValores puts letter and text pairs into a grid column. Other lists come from matrices
 * loaded elsewhere or from queries on TABLAS and GEOGRAFICA. The letter stored for an item can
 * mean different things in different countries.
 */
#include "codes/RutinasZebrioCombosFijos.h"

#include "codes/FilasParametros.h"
#include "codes/RutinasZebrioTablas.h"
#include "data/Recordset.h"
#include "data/TablasInicio.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ColumnaGrilla.h"
#include "platform/ControlesLista.h"

#include <utility>
#include <vector>

using Vb::Trim;

namespace RutinasZebrio {

namespace {

using Par = std::pair<const char*, const char*>;

// Read afresh on each call, so a change of company shows at the next load. The value " " is a
// country in its own right here, not a missing one.
QString Pais() { return Types::ParametrosEmpresa.Pais; }

// The literals hold accented letters, so they must be decoded as UTF-8; a Latin-1 conversion would
// break "Régimen".
QString S(const char* t) { return QString::fromUtf8(t); }

// Inserts the whole list in one call, so a sorted combo need not sort after each item.
void Agregar(QWidget* combo, std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* t : items) l << S(t);
    Controles::AgregarItems(combo, l);
}

// An empty combo is left without a selection.
void PrimeroActual(QWidget* combo)
{
    if (Controles::CantidadItems(combo) > 0) Controles::Seleccionar(combo, 0);
}

// Retention kinds of the country (letter, name); the two-column array
// names T without "de".
std::vector<Par> TiposRetencion(bool sinDe)
{
    // The country chooses the list, and its order is the order of rows for the callers. Each list
    // has at least two entries, so callers may use size - 1 as an upper bound.
    const QString p = Pais();
    if (p == QLatin1String("R")) return {{"G", "4ta.Categoria"}, {"B", "Solidaridad"}, {"O", "Otras Retenciones"}};
    if (p == QLatin1String("P"))
        return {{"G", "Rentas"}, {"I", "I.V.A."}, {"S", "Cont.Public.Art 41"}, {"O", "Otras Retenciones"}};
    if (p == QLatin1String("U")) return {{"G", "Rentas"}, {"I", "I.V.A."}, {"O", "Otras Retenciones"}};
    if (p == QLatin1String("B")) return {{"G", "IBE"}, {"B", "IT"}, {"O", "Otras Retenciones"}};
    if (p == QLatin1String("C")) return {{"G", "Rentas"}, {"O", "Otras Retenciones"}};
    if (p == QLatin1String("M")) return {{"G", "Ganancias"}, {"I", "I.V.A."}, {"O", "Otras Retenciones"}};
    // Taken by " " and by any letter not tested above. sinDe matters only here, as the other lists
    // have no T.
    return {{"G", "Ganancias"},
            {"I", "I.V.A."},
            {"B", "Ingresos Brutos"},
            {"S", "Empresas Constructoras"},
            {"N", "Servicios Eventuales"},
            {"L", "Servicios de Limpieza"},
            {"D", "Servicios de Seguridad"},
            {"T", sinDe ? "General Contribuciones" : "General de Contribuciones"},
            {"O", "Otras Retenciones"}};
}

void AgregarValores(GrillaValores& grilla, const QString& columna, const std::vector<Par>& items)
{
    // A column name the grid does not know is passed over in silence, so a grid may lack the
    // column.
    ColumnaGrilla* c = grilla.Columna(columna);
    if (!c) return;
    for (const auto& [valor, texto] : items) c->AgregarItem({S(valor), S(texto)});
    // Turned on once the pairs are in place, so that cells show the text for the letter they hold.
    c->SetTranslate(true);
}

} // namespace

void CargaComboMotivosNota(QWidget* combo)
{
    MatrizTexto tabla;
    // Column 0 of the matrix is the code and column 1 the text.
    CargaMotivosNota(tabla);
    Controles::Limpiar(combo);
    Controles::Ordenar(combo, true);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::PonerAnchosColumnas(combo, QStringLiteral("1;21"));
    Controles::PonerBusquedaAutomatica(combo, 2);
    Controles::PonerAlturaFilasEnteras(combo, true);
    // The empty code stands for no reason chosen. It is inserted together with the rest, and rows
    // without a code are skipped so that no second empty code appears.
    QStringList items{QStringLiteral(";No Aplica")};
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (!tabla(0, f).isEmpty()) items << tabla(0, f) + QLatin1Char(';') + tabla(1, f);
    Controles::AgregarItems(combo, items);
    Controles::Seleccionar(combo, 0);
}

void CargaComboCondicionesIIBB(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::Ordenar(combo, false);
    // Here the text comes first and the code second, and the call passes 1; the loaders with
    // "code;text" pass 0. Item layout and this number have to change together.
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 1);
    Controles::PonerAlturaFilasEnteras(combo, true);
    Controles::PonerAnchoDesplegable(combo, 185);
    const QString p = Pais();
    // For other countries the combo ends up cleared and set up but empty. The return comes after
    // the setup, so entries of an earlier load are gone.
    if (p != QLatin1String(" ") && p != QLatin1String("B") && p != QLatin1String("R")) return;
    MatrizTexto tabla;
    CargaCondicionesIIBB(tabla);
    QStringList items;
    // The matrix has the code in column 0 and the text in column 1, so the two are swapped to give
    // "text;code". Rows with a blank code are dropped.
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (!Trim(tabla(0, f)).isEmpty()) items << tabla(1, f) + QLatin1Char(';') + tabla(0, f);
    Controles::AgregarItems(combo, items);
    // Leaves nothing selected, so the user has to make a choice.
    Controles::Seleccionar(combo, -1);
}

void CargaComboRegimenesRetencion(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::Ordenar(combo, false);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 1);
    Controles::PonerAlturaFilasEnteras(combo, true);
    // Unsorted, so the items stay in this order. Only the wording of A depends on the country; its
    // code is the same in both.
    Agregar(combo, {"No Retener;N", Pais() == QLatin1String("P") ? "Agente Retentor;A" : "Agente de Retención;A",
                    "Régimen 1 General;1", "Régimen 2 Sustitutiva (100%);2"});
    Controles::Seleccionar(combo, -1);
}

void CargaDepartamentos(QWidget* combo, bool conTodos)
{
    Controles::Limpiar(combo);
    Controles::Ordenar(combo, true);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::PonerBusquedaAutomatica(combo, 2);
    QStringList items;
    // Has an empty code and goes into the same insertion as the departments, so the combo orders
    // it along with them.
    if (conTodos) items << QStringLiteral(";Todos");
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT CODDEP,DEPARTAMENTO FROM GEOGRAFICA GROUP BY CODDEP,DEPARTAMENTO"
                                                  " ORDER BY CODDEP,DEPARTAMENTO")))
        for (; !rs.Eof(); rs.MoveNext())
            items << Trim(rs.Texto(QStringLiteral("CODDEP"))) + QLatin1Char(';') + Trim(rs.Texto(QStringLiteral("DEPARTAMENTO")));
    rs.Close();
    Controles::AgregarItems(combo, items);
    PrimeroActual(combo);
}

void CargaComboRetencionesPais(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::Ordenar(combo, false);
    // The letter column has width 0, so the user sees the name alone while the item still carries
    // its letter.
    Controles::PonerAnchosColumnas(combo, QStringLiteral("0;15"));
    Controles::PonerAlturaFilasEnteras(combo, true);
    QStringList items;
    // Uses the wording with "de" for T, unlike the check list of CargaListaTiposRetencion.
    for (const auto& [letra, nombre] : TiposRetencion(false)) items << S(letra) + QLatin1Char(';') + S(nombre);
    Controles::AgregarItems(combo, items);
    Controles::Seleccionar(combo, -1);
}

void CargaTiposRetencion(MatrizTexto& tabla)
{
    const QString p = Pais();
    // True for M and for each country outside R, P, U, B and C. M is named separately although
    // TiposRetencion has a list for it, because here it takes the long fixed layout.
    const bool otro = p == QLatin1String("M")
                      || !(p == QLatin1String("R") || p == QLatin1String("P") || p == QLatin1String("U")
                           || p == QLatin1String("B") || p == QLatin1String("C"));
    if (otro) {
        // The gross-income kind B is missing on purpose of the layout: it fills the rows after
        // these eight.
        static const Par fijos[] = {{"G", "Ganancias"},
                                    {"I", "I.V.A."},
                                    {"S", "Empresas Constructoras"},
                                    {"N", "Servicios Eventuales"},
                                    {"L", "Servicios de Limpieza"},
                                    {"D", "Servicios de Seguridad"},
                                    {"T", "General de Contribuciones"},
                                    {"O", "Otras Retenciones"}};
        // Bounds are inclusive: columns 0-5 and rows 0-40, which is 41 rows. Rows 0-7 take the
        // fixed kinds and 8-40 the 33 gross-income ones.
        tabla.Redim(5, 40);
        for (int f = 0; f < 8; ++f) {
            tabla(0, f) = S(fijos[f].second);
            tabla(1, f) = QStringLiteral("00");
            tabla(5, f) = S(fijos[f].first);
        }
        // These rows all get the same name and letter. Column 1 is not written here, whereas the
        // fixed rows carry "00" in it.
        for (int f = 8; f <= 40; ++f) {
            tabla(0, f) = QStringLiteral("Ingresos Brutos");
            tabla(5, f) = QStringLiteral("B");
        }
        return;
    }
    const auto tipos = TiposRetencion(false);
    // The size follows the country: R has three kinds and so gets rows 0 to 2. The columns are the
    // same as in the long layout: name in 0, "00" in 1 and letter in 5.
    tabla.Redim(5, int(tipos.size()) - 1);
    for (int f = 0; f < int(tipos.size()); ++f) {
        tabla(0, f) = S(tipos[f].second);
        tabla(1, f) = QStringLiteral("00");
        tabla(5, f) = S(tipos[f].first);
    }
}

void CargaListaTiposRetencion(QWidget* lista, MatrizTexto& tabla)
{
    // Asks for the T wording without "de". The matrix has the name in column 0 and the letter in
    // column 1, the reverse of the pairs themselves.
    const auto tipos = TiposRetencion(true);
    tabla.Redim(1, int(tipos.size()) - 1);
    Controles::Limpiar(lista);
    for (int f = 0; f < int(tipos.size()); ++f) {
        tabla(0, f) = S(tipos[f].second);
        tabla(1, f) = S(tipos[f].first);
        // Item f of the list and row f of the matrix describe the same kind, and the next line
        // marks by that index too. The list must therefore keep the order of insertion; sorting it
        // would break the link.
        Controles::AgregarItem(lista, tabla(0, f));
        Controles::MarcarItem(lista, f, true);
    }
    PrimeroActual(lista);
}

void CargaJurisdiccionesRetencion(QWidget* combo, bool noRetener, bool todas, bool ninguna, bool municipio)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::Ordenar(combo, true);
    Controles::PonerAnchosColumnas(combo, QStringLiteral("0;20"));
    Controles::PonerBusquedaAutomatica(combo, 2);
    QStringList items;
    // Its code is empty, while the two choices below carry a code of two spaces, so they can be
    // told apart after the choice as long as the code is not trimmed.
    if (noRetener) items << QStringLiteral(";NO RETENER");
    // The two flags cancel each other: with both set, neither the "all" row nor the "none" row is
    // added.
    if (todas && !ninguna) items << QStringLiteral("  ;Todas las Provincias");
    if (ninguna && !todas) items << S("  ;Sin Jurisdicción");
    const QString p = Pais();
    if (p == QLatin1String(" ")) {
        for (const char* j : {"BA;BUENOS AIRES", "CA;CATAMARCA", "CB;CORDOBA", "CF;CABA", "CH;CHACO", "CO;CORRIENTES",
                              "CU;CHUBUT", "ER;ENTRE RIOS", "FO;FORMOSA", "JU;JUJUY", "LP;LA PAMPA", "LR;LA RIOJA",
                              "ME;MENDOZA", "MI;MISIONES", "NE;NEUQUEN", "RN;RIO NEGRO", "SA;SALTA", "SC;SANTA CRUZ",
                              "SE;SANTIAGO DEL ESTERO", "SF;SANTA FE", "SJ;SAN JUAN", "SL;SAN LUIS",
                              "TF;TIERRA DEL FUEGO", "TU;TUCUMAN"})
            items << S(j);
        // Needs both the company's setting and the caller's flag; either one alone adds nothing.
        if (Types::ParametrosEmpresa.JurisdiccionExtra && municipio) items << QStringLiteral("ZP;Municipio de La Plata");
    } else if (p == QLatin1String("R")) {
        // Peru and Bolivia have a single row for the whole country. A country not named here gets
        // just the special rows asked for above, which may be none.
        items << QStringLiteral("PE;PERU");
    } else if (p == QLatin1String("B")) {
        items << QStringLiteral("BO;BOLIVIA");
    }
    Controles::AgregarItems(combo, items);
    PrimeroActual(combo);
}

void CargaComboRetencionIIBB(const QString& jurisdiccion, QWidget* combo)
{
    // Taken before the combo is cleared, because clearing loses the text; it is used below to find
    // the same choice again.
    const QString recordado = Trim(Controles::Texto(combo));
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::Ordenar(combo, true);
    Controles::PonerBusquedaAutomatica(combo, 2);
    // With a blank jurisdiction nothing is read and the combo stays empty.
    if (!Trim(jurisdiccion).isEmpty()) {
        QStringList items;
        Recordset rs;
        if (FilasParametros::Abrir(rs, QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE ")
                                           + FilasParametros::Prefijo(QStringLiteral("SI531") + jurisdiccion)
                                           + QStringLiteral(" ORDER BY CLAVE")))
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString clave = rs.Texto(QStringLiteral("CLAVE"));
                // With a two-character jurisdiction the key runs "SI531", jurisdiction at 6-7 and
                // code at 8. Text from position 9 on marks a row of another level, which is
                // skipped. The first 15 characters of FUNCION are the name.
                if (Trim(Vb::Mid(clave, 9)).isEmpty())
                    items << Vb::Mid(clave, 8, 1) + QLatin1Char(';') + Vb::Left(rs.Texto(QStringLiteral("FUNCION")), 15);
            }
        rs.Close();
        Controles::AgregarItems(combo, items);
        // Clears any selection first, so that the last line of the method can tell whether the
        // remembered choice was found again.
        Controles::Seleccionar(combo, -1);
        for (int i = 0; i < Controles::CantidadItems(combo); ++i)
            if (Trim(Controles::TextoItem(combo, i)) == recordado) Controles::Seleccionar(combo, i);
    }
    // Falls back to the first item when the earlier choice is not offered for this jurisdiction or
    // there was none.
    if (Controles::CantidadItems(combo) > 0 && Controles::IndiceSeleccionado(combo) < 0) Controles::Seleccionar(combo, 0);
}

void CargaModelosFiscales(QWidget* combo, const QString& modo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 1);
    Controles::Ordenar(combo, true);
    const QString p = Pais();
    const bool noI = modo != QLatin1String("I");
    const bool prf = modo == QLatin1String("P") || modo == QLatin1String("R") || modo == QLatin1String("F");
    const bool soloP = modo == QLatin1String("P");
    QStringList l;
    auto add = [&](bool si, std::initializer_list<const char*> items) {
        if (si)
            for (const char* t : items) l << S(t);
    };
    // The letters belong to the country: C is a fiscal invoice under " ", a computerised one under
    // B and a contingency voucher under U. A stored letter can be read only together with the
    // country.
    if (p == QLatin1String("P")) {
        add(true, {"Tique No Timbrado;T", "Tique Timbrado;F", "Comprobante No Timbrado;S"});
        add(noI, {"Comprobante Timbrado;N", "Comprobante Electrónico;E"});
        add(prf, {"Comprobante Virtual;V", "Auto Factura;A"});
        add(soloP, {"Auto Factura Electrónica;G"});
        add(prf, {"Boleta Transporte Público;2", "Boleta de Venta;3", "Boleta Resimple;4", "Boletos de Lotería;5",
                  "Boleto o Ticket Transporte Aéreo;6"});
        add(soloP, {"Despacho de Importación;7"});
        add(prf, {"Entrada a Espectáculos Públicos;8", "Ticket Máquina Registradora;1"});
    } else if (p == QLatin1String("C")) {
        add(true, {"Comprobante No Timbrado;S"});
        add(noI, {"Comprobante Timbrado;N", "Comprobante Electrónico;E"});
    } else if (p == QLatin1String(" ")) {
        add(true, {"Tique Fiscal;T", "Tique-Factura Fiscal;F", "Factura/Crédito/Débito Fiscal;C"});
        add(noI, {"Comprobante No Fiscal;N", "Liquidación;L", "Comprobante Electrónico;E"});
        add(soloP, {"Extracto/Liquidación Bancaria;B", "Comprobante Sin CAI;S", "Electrónico de Crédito MiPyME;J"});
    } else if (p == QLatin1String("B")) {
        add(true, {"Computarizado/Registradora;C"});
        add(noI, {"Comprobante Manual;N"});
    } else if (p == QLatin1String("U")) {
        add(true, {"Comprobante Sin CAE;S"});
        add(noI, {"Comprobante Contingencia;C", "Comprobante Electrónico;E", "Comprobante Tradicional;N"});
        add(soloP, {"Boleta Electrónica;G", "Boleta Contingencia;H"});
    } else {
        // Any other country gets this one model, whatever the mode.
        add(true, {"Comprobante No Fiscal;N"});
    }
    // The combo is sorted, so the order in which the groups were added need not be the order
    // shown, and the item selected next is the first by text.
    Controles::AgregarItems(combo, l);
    PrimeroActual(combo);
}

void CargaComboConceptosCompra(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    // Sorting is off so the concepts appear as listed, with Otros at the end.
    Controles::Ordenar(combo, false);
    Controles::PonerAnchosColumnas(combo, QStringLiteral("0;15"));
    Controles::PonerAlturaFilasEnteras(combo, true);
    Agregar(combo, {"BU;Bienes de Uso o Activo Fijo", "BC;Bienes de Cambio o Materia Prima", "PR;Productos",
                    "SE;Servicios", "SP;Servicios Públicos", "LO;Locaciones", "GV;Gastos Varios", "OT;Otros"});
    // No default: the user has to pick the concept.
    Controles::Seleccionar(combo, -1);
}

void CargaComboIncoterms(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::Ordenar(combo, true);
    // One width, because the items have no semicolon: the term is both code and text.
    Controles::PonerAnchosColumnas(combo, QStringLiteral("3"));
    Controles::PonerBusquedaAutomatica(combo, 2);
    Agregar(combo, {"EXW", "FCA", "FAS", "FOB", "CFR", "CIF", "CPT", "CIP", "DAF", "DAP", "DAT", "DES", "DEQ", "DDU", "DDP"});
    if (Pais() == QLatin1String("U")) Agregar(combo, {"N/A"});
    // Sorting moves the items, so FOB is looked for by its text instead of by its place in the
    // list above.
    for (int i = 0; i < Controles::CantidadItems(combo); ++i)
        if (Controles::TextoItem(combo, i) == QLatin1String("FOB")) Controles::Seleccionar(combo, i);
}

void CargaComboTiposExportacion(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::Ordenar(combo, true);
    Controles::PonerAnchosColumnas(combo, QStringLiteral("2;20"));
    Controles::PonerBusquedaAutomatica(combo, 2);
    Controles::PonerAlturaFilasEnteras(combo, true);
    // The same number means different things: 2 is Consignación for U and Servicios elsewhere. The
    // general list goes from 2 to 4 without a 3.
    if (Pais() == QLatin1String("U"))
        Agregar(combo, {"1;Régimen General", "2;Consignación", "3;Precio Revisable", "4;Bienes Propios a Exclaves Aduaneros",
                        "90;Régimen General Exportación de Servicios", "99;Otras Transacciones"});
    else
        Agregar(combo, {"1;Bienes", "2;Servicios", "4;Otros"});
    PrimeroActual(combo);
}

void CargaComboTiposOperacion(QWidget* combo, const QString& modo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    // Keeps the order of the matrix, so its first row with a code becomes the selected item.
    Controles::Ordenar(combo, false);
    Controles::PonerAnchosColumnas(combo, QStringLiteral("2;22"));
    Controles::PonerAlturaFilasEnteras(combo, true);
    Controles::PonerAnchoDesplegable(combo, modo == QLatin1String("P") ? 210 : 215);
    MatrizTexto tabla;
    // The mode chooses the rows as well as the width set above, so both have to be given the same
    // value.
    CargaTiposOperacion(modo, tabla);
    QStringList items;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (!tabla(0, f).isEmpty()) items << tabla(0, f) + QLatin1Char(';') + tabla(1, f);
    Controles::AgregarItems(combo, items);
    PrimeroActual(combo);
}

void CargaComboModosTransporte(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    Controles::Ordenar(combo, true);
    Controles::PonerAnchosColumnas(combo, QStringLiteral("1;20"));
    Controles::PonerBusquedaAutomatica(combo, 2);
    Controles::PonerAlturaFilasEnteras(combo, true);
    MatrizTexto tabla;
    // Also read by DescripcionModoTransporte, so the combo and the description agree on codes and
    // texts.
    CargaModosTransporte(tabla);
    QStringList items;
    // Rows with an empty code are unused places of the matrix and would otherwise show up as bare
    // semicolons.
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (!tabla(0, f).isEmpty()) items << tabla(0, f) + QLatin1Char(';') + tabla(1, f);
    Controles::AgregarItems(combo, items);
    PrimeroActual(combo);
}

void CargaAgrupacionesEstadisticas(const QString& lado, QWidget* combo, bool mayusculas)
{
    // Neither columns nor order are set here, unlike in the other loaders, so the caller has to
    // configure the combo for "text;code" items.
    Controles::Limpiar(combo);
    QStringList l;
    if (lado == QLatin1String("V")) {
        // The word for province comes from the configuration and is put in capitals to match the
        // other sales texts.
        const QString c = RutinasGenerales::LeyendaProvincia.toUpper();
        l << QStringLiteral("CLIENTE;A") << QStringLiteral("CLIENTE/ARTICULO;L") << c + QStringLiteral("/CLIENTE;Q")
          << c + QStringLiteral("/CODIGO POSTAL;B") << c + QStringLiteral(" DE ENTREGA/CLIENTE;W")
          << c + QStringLiteral("/FABRICACION DEL ARTICULO;N")
          << c + QStringLiteral(" DE ENTREGA/CODIGO POSTAL DE ENTREGA;S")
          << c + QStringLiteral(" DE ENTREGA/FABRICACION DEL ARTICULO;T");
        for (const char* t : {"VENDEDOR/CLIENTE;C", "VENDEDOR/ARTICULO;M", "CONDICION DE VENTA;D",
                              "TIPO DE COMPROBANTE/CODIGO;E", "PRESENTACION DE VENTA;R", "ARTICULO;F", "ARTICULO/CLIENTE;G",
                              "ARTICULO/DEPOSITO;H", "ARTICULO/VENDEDOR;I", "ARTICULO/CODIGO DE COMPROBANTE;J",
                              "DEPOSITO/ARTICULO;K", "UBICACION/ARTICULO;X", "MARCA/CLIENTE;P", "MARCA/ARTICULO;O",
                              "SUCURSAL/CLIENTE;U", "SUCURSAL/ARTICULO;V"})
            l << S(t);
    } else {
        const QString c = RutinasGenerales::LeyendaProvincia;
        l << QStringLiteral("Proveedor;A") << QStringLiteral("Proveedor/Articulo;L") << c + QStringLiteral("/Proveedor;Q")
          << c + QStringLiteral("/Codigo Postal;B") << c + QStringLiteral("/Fabricacion del Articulo;N");
        for (const char* t : {"Condicion de Compra;D", "Tipo de Comprobante/Codigo;E", "Presentacion de Compra;R",
                              "Articulo;F", "Articulo/Proveedor;G", "Articulo/Deposito;H",
                              "Articulo/Codigo de Comprobante;J", "Deposito/Articulo;K", "Marca/Proveedor;P",
                              "Marca/Articulo;O", "Sucursal/Proveedor;U", "Sucursal/Articulo;V"})
            l << S(t);
    }
    // Matters for the purchase texts, as the sales ones are in capitals already. The whole item is
    // converted, which leaves the codes alone because they are capital letters too.
    if (mayusculas)
        for (QString& t : l) t = t.toUpper();
    Controles::AgregarItems(combo, l);
    PrimeroActual(combo);
}

QString DescripcionModoTransporte(const QString& codigo)
{
    // Loads the matrix again on each call, so a caller with many codes does better to load it
    // once. The match is exact, and an unknown code gives an empty text.
    MatrizTexto tabla;
    CargaModosTransporte(tabla);
    for (int f = 0; f <= tabla.UBoundFilas(); ++f)
        if (tabla(0, f) == codigo) return tabla(1, f);
    return {};
}

void CargaEstadosAmbiente(GrillaValores& grilla, const QString& columna)
{
    // The cells keep the letter, and the column shows the text for it. In CargaEstadosSolicitud
    // the same column setup is used with other letters.
    AgregarValores(grilla, columna, {{"T", "Homologación"}, {"P", "Producción"}});
}

void CargaEstadosSolicitud(GrillaValores& grilla, const QString& columna)
{
    AgregarValores(grilla, columna,
                   {{"S", "Solicitando"}, {"A", "Activo"}, {"I", "Inactivo"}, {"E", "Error"}, {"N", "Indeterminado"}});
}

void CargaEstadosSIFEN(GrillaValores& grilla, const QString& columna)
{
    // Built in three steps: two opening states, those worded by country, and five closing ones
    // common to all. That gives 16 states for P and 10 for any other country.
    std::vector<Par> items{{"I", "Iniciando"}, {"S", "Solicitando"}};
    const QString p = Pais();
    if (p == QLatin1String("U")) {
        // The letters A, O and C are the same as in the other branch and only the wording differs,
        // so stored states need no conversion between countries.
        items.insert(items.end(), {{"A", "Aceptado"}, {"O", "Aceptado-Observado"}, {"C", "Aceptado-Consultado"}});
    } else {
        items.insert(items.end(), {{"A", "Aprobado"}, {"O", "Aprobado-Observado"}, {"C", "Aprobado-Consultado"}});
        // Six more states that only P uses; none of their letters appears in the common groups,
        // which matters because a letter must lead to one text.
        if (p == QLatin1String("P"))
            items.insert(items.end(), {{"N", "Aún no informado al SIFEN"},
                                       {"F", "Envío al SIFEN fallido"},
                                       {"V", "Informado al SIFEN"},
                                       {"T", "En procesamiento"},
                                       {"L", "Consulta lote fallido"},
                                       {"U", "Número Inutilizado"}});
    }
    items.insert(items.end(),
                 {{"R", "Rechazado"}, {"B", "Recibido"}, {"E", "Error"}, {"G", "Registración"}, {"P", "Rechazado parcial"}});
    AgregarValores(grilla, columna, items);
}

} // namespace RutinasZebrio
