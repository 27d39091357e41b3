/*
 * Checks the routines that fill combos and lists from table rows, from the salespeople table and
 * from fixed values that depend on the country. A test stores its rows or sets the company
 * parameters, runs a loader and compares the items, the selection and the message boxes. The same
 * widget is often passed to several loaders in a row, so the checks also show which of them
 * replace the contents and which append. Parameters and tables that are global are saved first and
 * put back, because later tests read them too.
 */
#include "BaseCodigos.h"
#include "support/BaseLote.h"
#include "codes/RutinasPelvorListas.h"
#include "codes/RutinasZebrioCombos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/TablasInicio.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"

#include <QComboBox>
#include <QListWidget>

using namespace RutinasPelvor;
using namespace RutinasZebrio;

namespace {
// Reads through Controles, so the same comparison serves combos and list widgets.
QStringList Items(const QWidget* w)
{
    QStringList r;
    for (int i = 0; i < Controles::CantidadItems(w); ++i) r << Controles::TextoItem(w, i);
    return r;
}
// One flag per row, taken from the selection and not from a check mark.
QList<bool> Marcas(const QListWidget& l)
{
    QList<bool> r;
    for (int i = 0; i < l.count(); ++i) r << l.item(i)->isSelected();
    return r;
}
} // namespace

class Listas : public BaseCodigos {};

EN_AMBOS_MOTORES(Listas, DepositsRangesAndPresentations)
{
    // The pairs give a column and the text placed there. With N at 23 and S at 25, CENTRAL drops
    // out of the DREC list but stays in the DFAC one, while SUCURSAL has neither mark and appears
    // in both.
    Fila("SI15101", Texto({{1, "CENTRAL"}, {23, "N"}, {25, "S"}}));
    Fila("SI15102", "SUCURSAL");
    Fila("SI151", "SIN CODIGO");
    Fila("SI16101", "NO ES DEPOSITO");
    QListWidget lista;
    lista.setSelectionMode(QAbstractItemView::MultiSelection);
    CargaDepositos(&lista, "DREC", true);
    // A key without a code is still listed, with two blanks in the place of the code. The true
    // passed as last argument leaves the loaded rows selected.
    EXPECT_EQ(Items(&lista), QStringList({"SIN CODIGO-  ", "SUCURSAL-02"}));
    EXPECT_EQ(Marcas(lista), QList<bool>({true, true}));
    EXPECT_EQ(lista.currentRow(), 0);
    CargaDepositos(&lista, "DFAC", false);
    EXPECT_EQ(Items(&lista), QStringList({"SIN CODIGO-  ", "CENTRAL-01", "SUCURSAL-02"}));
    EXPECT_EQ(Marcas(lista), QList<bool>({false, false, false}));
    CargaDepositos(&lista, "OTRO", true);
    // A kind the routine does not know filters nothing, so the three deposits remain.
    EXPECT_EQ(lista.count(), 3);

    // The 3 is the width of the code and the 4 the number of characters kept of the description:
    // CENTRAL with code 01 becomes "CENT-01 ". SIN CODIGO is cut to "SIN " and loses its trailing
    // blank.
    CargaRangoTablas(&lista, "15", 3, 4);
    EXPECT_EQ(Items(&lista), QStringList({"SIN-   ", "CENT-01 ", "SUCU-02 "}));
    // the family reaches the statement as a literal
    CargaRangoTablas(&lista, "1' OR '1'='1", 2, 4);
    EXPECT_EQ(lista.count(), 0);

    Fila("SI01101", Texto({{1, "CAJA X 12"}, {21, "12"}}));
    Fila("SI01102", Texto({{1, "UNIDAD"}, {21, "1.00"}}));
    Fila("SI01103", Texto({{1, "OTRA UNIDAD"}, {21, "1"}}));
    // The figure at column 21 is compared as a number, so 1.00 counts as one. Row 01 holds 12 and
    // is passed over, and 02 wins over 03 because it comes first.
    EXPECT_EQ(CargaListaSI011(), "02");

    // provinces with a department code at 76-77
    Fila("SI031BA", Texto({{1, "BUENOS AIRES"}}));
    Fila("SI031CO", Texto({{1, "CONCEPCION"}, {76, "01"}}));
    Fila("SI031GU", Texto({{1, "GUAIRA"}, {76, "04"}}));
    MatrizTexto t;
    CargaProvinciasConDepartamento(t);
    // Bounds are last indexes, so this means eleven columns and two rows. BUENOS AIRES has no
    // department code and is left out; the name goes to column 1 and the province code to column
    // 10.
    ASSERT_EQ(t.UBoundColumnas(), 10);
    ASSERT_EQ(t.UBoundFilas(), 1);
    EXPECT_EQ(t(1, 0) + "/" + t(10, 0) + "/" + t(1, 1) + "/" + t(10, 1), "CONCEPCION/CO/GUAIRA/GU");
    ConstantesInicio::ConexionGestion->Execute("DELETE FROM TABLAS WHERE CLAVE LIKE 'SI031%'");
    CargaProvinciasConDepartamento(t);
    // With nothing to load the array still has row 0, with empty cells, so a bound of 0 alone does
    // not prove that a province was found.
    EXPECT_EQ(t.UBoundFilas(), 0);
    EXPECT_TRUE(t(10, 0).isEmpty());
}

EN_AMBOS_MOTORES(Listas, PriceListsAndSalespeople)
{
    Fila("SI20101", "MAYORISTA");
    Fila("SI20102", "MINORISTA");
    // The user name is padded to eight characters in the key, followed by L and the list number.
    // This row takes list 01 away from ANA, which leaves just MINORISTA for her.
    Fila("SI631ANA     L01", "");
    Usuario("ANA");
    QComboBox combo;
    // An item already present must stay in front: this loader appends and does not clear the
    // combo.
    combo.addItem("PREVIA;00");
    CargaListasPrecios(&combo);
    EXPECT_EQ(Items(&combo), QStringList({"PREVIA;00", "MINORISTA;02"}));
    EXPECT_EQ(combo.currentIndex(), 0);

    auto& c = *ConstantesInicio::ConexionGestion;
    ASSERT_TRUE(c.Execute("INSERT INTO VENDEDOR (NUMERO,APEYNOM,FECINHAB) VALUES ('2','PEREZ JUAN',NULL)"));
    // Date serial 2 lies at the start of 1900, so this person is already disabled. A null date, or
    // one 30 days ahead as in the next row, still counts as active.
    ASSERT_TRUE(c.Execute("INSERT INTO VENDEDOR (NUMERO,APEYNOM,FECINHAB) VALUES ('1','GOMEZ ANA'," + RutinasBaseDatos::FechaSQL(2) + ")"));
    ASSERT_TRUE(c.Execute("INSERT INTO VENDEDOR (NUMERO,APEYNOM,FECINHAB) VALUES ('3','RUIZ LUIS',"
                          + RutinasBaseDatos::FechaSQL(qint32(Vb::Hoy()) + 30) + ")"));
    QListWidget lista;
    CargaVendedores(&lista);
    EXPECT_EQ(Items(&lista), QStringList({"1 - GOMEZ ANA", "2 - PEREZ JUAN", "3 - RUIZ LUIS"}));
    // Unlike the price lists, this loader replaces what the combo held.
    CargaVendedoresActivos(&combo, true);
    EXPECT_EQ(Items(&combo), QStringList({"PEREZ JUAN;2", "RUIZ LUIS;3"}));
    CargaVendedoresActivos(&combo, false);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_TRUE(ui().cajas.empty());
    ASSERT_TRUE(c.Execute("DELETE FROM VENDEDOR"));
    CargaVendedoresActivos(&combo, true);
    EXPECT_EQ(combo.count(), 0);
    // The earlier loads raised no box, so this single one comes from the load on the empty table.
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().texto, "No existen Vendedores");
    EXPECT_EQ(ui().Ultima().titulo, "Carga de Vendedores");
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
}

EN_AMBOS_MOTORES(Listas, VoucherTypesAndCopyGroups)
{
    // Builds a table line: the name padded to 30 characters, the code and three marks, separated
    // by bars. The number given to the list routines picks one of the three marks.
    const auto fila = [](const char* nombre, const char* codigo, const char* m1, const char* m2, const char* m3) {
        return Vb::Fijo(nombre, 30) + "| " + codigo + " | " + m1 + " | " + m2 + " | " + m3 + " |";
    };
    // The table is a global shared with other tests. Just EXPECT checks stand between here and the
    // line that puts it back, so a mismatch does not skip the restore.
    const auto guardada = RutinasGenerales::TablaComprobantes;
    // The empty entry in the middle must be skipped without ending the loop, and the small x in
    // the third mark of FACTURA must count like a capital one.
    RutinasGenerales::TablaComprobantes = {fila("FACTURA", "FC", "X", " ", "x"), QString(), fila("RECIBO", "RC", " ", "X", " "),
                                           fila("NOTA DE CREDITO", "NC", "X", "X", " ")};
    QComboBox combo;
    LlenaListaComprobantes(&combo, 1);
    EXPECT_EQ(Items(&combo), QStringList({"FACTURA;FC", "NOTA DE CREDITO;NC"}));
    EXPECT_EQ(combo.currentIndex(), -1);
    LlenaListaComprobantes(&combo, 3);
    EXPECT_EQ(Items(&combo), QStringList({"FACTURA;FC"}));
    EXPECT_EQ(NombreComprobante("RC", 2), "RECIBO");
    // RECIBO has no mark in the first column, so its code is unknown there although the table
    // holds it.
    EXPECT_EQ(NombreComprobante("RC", 1), "");
    RutinasGenerales::TablaComprobantes = guardada;

    Fila("SI141EFA01", "COPIA");
    Fila("SI141ECB01", "COPIA");
    struct Caso {
        const char* tipo;
        const char* letra;
        const char* grupo;
    };
    // The group depends on both the kind and the letter: FC with A searches SI141EFA%, while FC
    // with B searches SI141CEB%.
    for (const Caso& c : std::vector<Caso>{{"FC", "A", "EF"}, {"FR", "A", "EF"}, {"FC", "B", "CE"}, {"CJ", "B", "EC"},
                                           {"NC", "A", "CE"}, {"ND", "A", "CE"}, {"OP", "A", "CE"}}) {
        const QString sql = CodigosComprobantePorTipo(c.tipo, c.letra);
        EXPECT_TRUE(sql.contains(QStringLiteral("'SI141") + c.grupo + c.letra + "%'")) << c.tipo << c.letra << " " << sql.toStdString();
        EXPECT_TRUE(sql.startsWith("SELECT FUNCION FROM TABLAS WHERE CLAVE LIKE ")) << sql.toStdString();
    }
    EXPECT_TRUE(ListaCodigosComprobante("EF"));
    // In a LIKE pattern the underscore would stand for one character and match the EF and EC rows;
    // the false result shows it is taken literally.
    EXPECT_FALSE(ListaCodigosComprobante("E_"));
}

TEST(ListasFijas, ElectronicDocumentNamesByCountry)
{
    ParametrosGuardados g;
    struct Caso {
        const char* pais;
        const char* tipo;
        const char* letra;
        QString nombre;
    };
    // The same kind and letter change their name with the country, and an empty name marks a kind
    // the country does not have: FO is RECIBO under the blank country and nothing under U. The
    // letter can matter as well, as FC under U shows with three different names.
    const std::vector<Caso> casos = {
        {"U", "FC", "B", "e-Ticket"},
        {"U", "FC", "E", "e-Factura Exportación"},
        {"U", "FC", "A", "e-Factura"},
        {"U", "ND", "B", "Nota de Débito e-Ticket"},
        {"U", "NC", "E", "Nota de Crédito e-Factura Exportación"},
        {"U", "RP", "E", "e-Remito de Exportación"},
        {"U", "DR", "A", "e-Remito"},
        {"U", "FP", "E", "e-Boleta de Entrada"},
        {"U", "DP", "A", "Nota de Débito e-Boleta de Entrada"},
        {"U", "CP", "A", "Nota de Crédito e-Boleta de Entrada"},
        {"U", "FO", "A", ""},
        {"P", "FC", "Z", "Factura electrónica (exportación)"},
        {"P", "FC", "A", "Factura electrónica"},
        {"P", "NC", "E", "Nota de crédito electrónica"},
        {"P", "RE", "A", "Nota de remisión electrónica"},
        {"P", "FP", "A", "Autofactura electrónica"},
        {" ", "FC", "A", "FACTURA"},
        {" ", "FO", "A", "RECIBO"},
        {" ", "DJ", "A", "NOTA DE DÉBITO ELECTRÓNICA MiPyMEs"},
        {" ", "RE", "A", ""},
        {"C", "NC", "A", "NOTA DE CREDITO"},
    };
    for (const Caso& c : casos) {
        PonerPais(c.pais);
        // The marker #DC#, even with blanks around it, asks for the built-in name. Another text is
        // given back trimmed, as the check after the loop shows.
        EXPECT_EQ(NombreTipoCFE(" #DC# ", c.tipo, c.letra), c.nombre) << c.pais << c.tipo << c.letra;
    }
    EXPECT_EQ(NombreTipoCFE(" MI FACTURA ", "FC", "A"), "MI FACTURA");
}

TEST(ListasFijas, FixedCombos)
{
    ParametrosGuardados g;
    QComboBox combo;
    CargaComboPeriodicidad(&combo);
    EXPECT_EQ(combo.count(), 7);
    EXPECT_EQ(combo.currentText(), "Mensual;M");
    CargaComboSituacionesIIBB(&combo);
    EXPECT_EQ(Items(&combo), QStringList({"N;No Contribuyente", "0;No Inscripto", "1;Local", "2;Multilateral"}));
    EXPECT_EQ(combo.currentIndex(), 0);

    PonerPais("C");
    // No kinds exist for this country, so the list is just the entry for all, or empty when that
    // is not asked for.
    CargaComboTiposRetencion(&combo, true);
    EXPECT_EQ(Items(&combo), QStringList({";Todas"}));
    CargaComboTiposRetencion(&combo, false);
    EXPECT_EQ(combo.count(), 0);
    PonerPais(" ");
    // This installation code adds the kind Z to the eight common ones, which makes nine. The other
    // code below also reaches nine, but through the entry for all.
    Types::ParametrosEmpresa.CodigoInstalacion = "GRUX";
    CargaComboTiposRetencion(&combo, false);
    EXPECT_EQ(combo.count(), 9);
    EXPECT_EQ(combo.itemText(8), "Z;Cereales");
    Types::ParametrosEmpresa.CodigoInstalacion = "ABCD";
    CargaComboTiposRetencion(&combo, true);
    EXPECT_EQ(combo.count(), 9);
    EXPECT_EQ(combo.currentText(), ";Todas");
    PonerPais("X");
    CargaComboTiposRetencion(&combo, false);
    EXPECT_EQ(Items(&combo), QStringList({"G;Rentas"}));
}

EN_AMBOS_MOTORES(Listas, BranchCombo)
{
    ParametrosGuardados g;
    Fila("SI2610001", "CASA CENTRAL");
    Fila("SI2610002", "NORTE");
    Fila("SI261001001", "ASUNCION");
    QComboBox combo;
    struct Caso {
        int largo;
        QString anchos;
        QStringList items;
    };
    // The third key carries the six-digit branch 001001. With a length of 4 it is cut to 0010,
    // with 6 it is kept whole; the four-digit codes stay the same, and the first column is one
    // unit wider for the longer length.
    for (const Caso& c : std::vector<Caso>{{4, "3;20", {";Todas", "0001;CASA CENTRAL", "0002;NORTE", "0010;ASUNCION"}},
                                           {6, "4;20", {";Todas", "0001;CASA CENTRAL", "0002;NORTE", "001001;ASUNCION"}}}) {
        Types::ParametrosEmpresa.LongitudSucursal = c.largo;
        // Put back to 120 in each round, so that the 200 checked below must come from this load
        // and not from the one before.
        Controles::PonerAnchoDesplegable(&combo, 120);
        CargaComboSucursales(&combo, QString(), true);
        EXPECT_EQ(Controles::AnchosColumnas(&combo), c.anchos);
        EXPECT_EQ(Controles::AnchoDesplegable(&combo), 200);
        EXPECT_EQ(Items(&combo), c.items);
        EXPECT_EQ(combo.currentIndex(), 0);
    }
    CargaComboSucursales(&combo, QString(), false);
    EXPECT_EQ(combo.itemText(0), "0001;CASA CENTRAL");
}
