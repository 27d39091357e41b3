/*
 * Checks the loaders that fill the value list of a grid column, where each item pairs a stored
 * value with the text shown for it. Some lists are fixed or depend on the company settings held in
 * globals, which must be set before the loader runs; others are read from parameter rows. Loaders
 * that take a column name add to what is there, while the two that take a position empty the
 * column first. Valores and Textos flatten a column so that content and order are compared
 * together.
 */
#include "BaseCodigos.h"
#include "support/BaseLote.h"
#include "codes/RutinasZebrioValores.h"
#include "platform/ColumnaGrilla.h"

#include <functional>

using namespace RutinasZebrio;

namespace {

// Gives the stored values in list order, as text. The conversion hides the type of the value, so a
// test that cares about it has to look at the item itself.
QStringList Valores(const ColumnaGrilla* c)
{
    QStringList r;
    for (const ValueItem& i : c->ValueItems()) r << i.Value.toString();
    return r;
}
// Gives the shown texts in the same order as Valores, so equal indexes describe the same item.
QStringList Textos(const ColumnaGrilla* c)
{
    QStringList r;
    for (const ValueItem& i : c->ValueItems()) r << i.DisplayValue;
    return r;
}

} // namespace

TEST(ValoresGrilla, MissingColumnAddsNothingAndLoadersDoNotEmpty)
{
    GrillaEnMemoria g({QStringLiteral("PERSONA"), QStringLiteral("OTRA")});
    CargaSiNo(g, "NOEXISTE");
    CargaEstadosFisco(g, "NOEXISTE", "");
    // Summing both columns shows that an unknown name neither fails nor falls through to some
    // other column.
    EXPECT_EQ(g.Columna(0)->CantidadItems() + g.Columna(1)->CantidadItems(), 0);

    // the name is found whatever its case; a second load lists everything twice
    CargaTiposPersona(g, "persona");
    CargaTiposPersona(g, "PERSONA");
    auto* c = g.Columna("PERSONA");
    EXPECT_EQ(Valores(c), QStringList({"F", "J", "F", "J"}));
    EXPECT_TRUE(c->Translate());
    // With translation on, a listed value shows its text and an unlisted one shows itself; with it
    // off, the stored value is shown as it is.
    EXPECT_EQ(c->TextoMostrado("J"), "Jurídica");
    EXPECT_EQ(c->TextoMostrado("X"), "X");
    c->SetTranslate(false);
    EXPECT_EQ(c->TextoMostrado("J"), "J");
}

TEST(ValoresGrilla, FixedAndCompanyListsByCountry)
{
    ParametrosGuardados guardados;
    // One line of the table: the settings in force, the loader to run and what the column must
    // then hold.
    struct Caso {
        const char* pais;
        const char* proveedor;
        std::function<void(GrillaValores&)> carga;
        QStringList valores;
        QStringList textos; // checked when given
    };
    // Builds a loader bound to one side. The pointer is captured by value and outlives the call
    // because the arguments are string literals.
    auto fisco = [](const char* lado) { return [lado](GrillaValores& g) { CargaEstadosFisco(g, "C", lado); }; };
    // The order of the values is part of what is expected. The same loader answers by country,
    // provider and side: U gives four states for Uruware with a blank side and fifteen for another
    // provider with side R, while P gives three for R and nine for C. An empty value can be a real
    // entry, as in the P list between "00" and "11", and differs from an empty list.
    const std::vector<Caso> casos = {
        {"U", "Uruware", fisco(""), {"00", "01", "05", "11"}, {}},
        {"U", "Otro", fisco("R"),
         {"01", "03", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "16", "17"}, {}},
        {" ", "", fisco(""), {}, {}},
        {"P", "", fisco("R"), {"00", "", "11"}, {"Respuesta procesada", "Aún no generado", "Generado"}},
        {"P", "", fisco("C"), {"A", "O", "C", "R", "N", "F", "V", "T", "L"}, {}},
        {"C", "", [](GrillaValores& g) { CargaTiposFiscal(g, "C"); }, {"S", "N", "E"}, {}},
        {"R", "", [](GrillaValores& g) { CargaTiposFiscal(g, "C"); }, {"N"}, {"Comprobante No Fiscal"}},
        {" ", "", [](GrillaValores& g) { CargaTiposFacturacion(g, "C"); }, {"1", "2", "3"}, {}},
        {"P", "", [](GrillaValores& g) { CargaTiposFacturacion(g, "C"); },
         {"1", "2", "3", "4", "5", "6", "7", "8", "12", "13"}, {}},
        {"P", "", [](GrillaValores& g) { CargaRegimenesRetencion(g, "C"); }, {"N", "A", "1", "2"},
         {"No Retener", "Agente Retentor", "Régimen 1 General", "Régimen 2 Sustitutiva"}},
        {" ", "", [](GrillaValores& g) { CargaRegimenesRetencion(g, "C"); }, {"N", "A", "1", "2"},
         {"No Retener", "Agente de Retención", "Régimen 1 General", "Régimen 2 Sustitutiva"}},
        {"P", "", [](GrillaValores& g) { CargaTiposContribuyentePY(g, "C"); }, {"00", "01", "02"},
         {"No Contribuyente", "Contribuyente", "No Domiciliado"}},
        {"U", "", [](GrillaValores& g) { CargaTiposContribuyentePY(g, "C"); }, {"00", "01", "02"},
         {"Ninguna", "Contribuyente", "No Contribuyente"}},
        {"B", "", [](GrillaValores& g) { CargaTiposImpuestoRetencion(g, "C"); }, {"G", "B"}, {"IBE", "IT"}},
        {"C", "", [](GrillaValores& g) { CargaTiposImpuestoRetencion(g, "C"); }, {"G"}, {"Rentas"}},
        {"M", "", [](GrillaValores& g) { CargaTiposImpuestoRetencion(g, "C"); },
         {"G", "I", "B", "S", "N", "L", "D", "T", "Z"}, {}},
        {" ", "", [](GrillaValores& g) { CargaSituacionesIIBB(g, "C"); }, {"N", "0", "1", "2"},
         {"No Contribuyente", "No Inscripto", "Local", "Multilateral"}},
        {" ", "", [](GrillaValores& g) { CargaSegunCliente(g, "C"); }, {""}, {"Según Cliente"}},
        {" ", "", [](GrillaValores& g) { CargaFormasEntregaPago(g, "C"); },
         {"SC", "CB", "SB", "CO", "AC", "AB", "TC", "TB", "TI", "CE"}, {}},
        {" ", "", [](GrillaValores& g) { CargaEstadosPedido(g, "C"); },
         {"FP", "FPP", "FR", "DPF", "DPP", "DRF", "RP", "RE", "DR", "DPR"}, {}},
        {" ", "", [](GrillaValores& g) { CargaCondicionesIIBBGrilla(g, "C"); },
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, {}},
    };
    for (const Caso& caso : casos) {
        // The loaders take country and provider from the global settings and not as arguments, so
        // both are set anew for each case before loading.
        PonerPais(caso.pais);
        Types::ParametrosEmpresa.WSProveedor = QString::fromLatin1(caso.proveedor);
        // Loaders add to the column, so a grid shared between cases would pile up the lists.
        GrillaEnMemoria g({QStringLiteral("C")});
        caso.carga(g);
        const auto* c = g.Columna("C");
        // Names the case in a failure message. value(0) gives an empty string for the cases that
        // expect no items, where indexing would go out of range.
        const QString que = QStringLiteral("country '%1' provider '%2' first %3")
                                .arg(caso.pais, caso.proveedor, caso.valores.value(0));
        EXPECT_EQ(Valores(c), caso.valores) << que.toStdString();
        // An empty text list means that the texts are not compared, not that none are expected.
        if (!caso.textos.isEmpty()) { EXPECT_EQ(Textos(c), caso.textos) << que.toStdString(); }
        // an empty list leaves the switch as it was
        EXPECT_EQ(c->Translate(), !caso.valores.isEmpty()) << que.toStdString();
    }
}

TEST(ValoresGrilla, CurrenciesOfTheCompanyAndMonths)
{
    ParametrosGuardados guardados;
    // The company's currency names arrive padded to a fixed width: the first must be trimmed, and
    // the blank second one replaced by a general name.
    Types::ParametrosEmpresa.MonedaLocal = "Pesos     ";
    Types::ParametrosEmpresa.MonedaExtranjera = "          ";
    GrillaEnMemoria g({QStringLiteral("M"), QStringLiteral("MES")});
    CargaMonedasEmpresa(g, "M");
    EXPECT_EQ(Textos(g.Columna("M")), QStringList({"Pesos", "Extranjera"}));

    CargaMesesGrilla(g, "MES");
    const auto items = g.Columna("MES")->ValueItems();
    // Stops here on a wrong count, because the lines below index the list directly.
    ASSERT_EQ(items.size(), 12);
    // Months are stored as short integers; the lookup of 12 below passes a plain int and must
    // still match.
    EXPECT_EQ(items[0].Value.userType(), QMetaType::Short);
    EXPECT_EQ(items[0].Value.toInt(), 1);
    EXPECT_EQ(items[0].DisplayValue, "Enero");
    EXPECT_EQ(items[8].DisplayValue, "Septiembre");
    EXPECT_EQ(g.Columna("MES")->TextoMostrado(12), "Diciembre");
}

TEST(ValoresGrilla, UruguayanVoucherTypesFollowTheAuthorityCodes)
{
    // the authority's electronic voucher types; a contingency form is the
    // same type plus 100
    const std::vector<std::pair<int, QString>> tipos = {
        {101, "Ticket"},
        {111, "Factura"},
        {121, "Factura Exportación"},
        {151, "Boleta de Entrada"},
        {103, "Nota de Debito Ticket"},
        {113, "Nota de Debito Factura"},
        {123, "Nota de Debito Factura Exportación"},
        {153, "Nota de Debito Boleta Entrada"},
        {102, "Nota de Crédito Ticket"},
        {112, "Nota de Crédito Factura"},
        {122, "Nota de Crédito Factura Exportación"},
        {152, "Nota de Crédito Boleta Entrada"},
        {124, "Remito Exportación"},
        {181, "Remito"},
        {182, "Resguardo"},
    };
    GrillaEnMemoria g({QStringLiteral("CFE")});
    CargaTiposCFE(g, "CFE");
    const auto items = g.Columna("CFE")->ValueItems();
    // Fifteen types, each listed plain and as contingency, make 30 items.
    ASSERT_EQ(items.size(), 30);
    // Type i occupies places 2i and 2i+1. For i = 1 that is 111 "Factura" at 2 and 211 "Factura
    // Contingencia" at 3.
    for (size_t i = 0; i < tipos.size(); ++i) {
        EXPECT_EQ(items[int(2 * i)].Value.toString(), QString::number(tipos[i].first));
        EXPECT_EQ(items[int(2 * i)].DisplayValue, tipos[i].second);
        EXPECT_EQ(items[int(2 * i + 1)].Value.toString(), QString::number(tipos[i].first + 100));
        EXPECT_EQ(items[int(2 * i + 1)].DisplayValue, tipos[i].second + " Contingencia");
    }
}

// Adds nothing to BaseCodigos; it gives the tests on table-driven lists a fixture name of their
// own.
class ValoresTablas : public BaseCodigos {};

EN_AMBOS_MOTORES(ValoresTablas, ParameterTableLists)
{
    // annulment codes: kind at FUNCION 41-42 after trimming
    Fila("SI6710001", Texto({{1, "ANULA COMPRA"}, {41, "CP"}}));
    Fila("SI6710002", Texto({{1, "ANULA RETENCION"}, {41, "RT"}}));
    Fila("SI6710003", Texto({{1, "ANULA VENTA"}, {41, "CC"}}));
    // sale/purchase conditions: side at 38
    Fila("SI08101", Texto({{1, "CONTADO"}}));
    // The row before has nothing at 38, so it belongs to both sides and must appear under every
    // filter; this one and the next belong to one side each.
    Fila("SI08102", Texto({{1, "30 DIAS COMPRA"}, {38, "C"}}));
    Fila("SI08103", Texto({{1, "30 DIAS VENTA"}, {38, "V"}}));
    // gross-income withholdings: only three-character codes
    Fila("SI531BAA", Texto({{1, "BUENOS AIRES GENERAL"}}));
    // A four-character code under BAA and the two-character CF below surround the valid length,
    // and both must be left out.
    Fila("SI531BAA1", Texto({{1, "SUBFILA"}}));
    Fila("SI531CF", Texto({{1, "SIN TIPO"}}));
    Fila("SI531CFB", Texto({{1, "CABA"}}));
    Fila("SI50101", "BONIF. ESPECIAL");
    // a wildcard in a neighbouring family must not leak in
    Fila("SI67X0009", Texto({{1, "OTRA"}, {41, "CP"}}));

    struct Caso {
        std::function<void(GrillaValores&)> carga;
        QStringList valores;
    };
    // The annulment filter takes one kind or several separated by slashes, and the result follows
    // the key order: "RT/CP/" still lists 0001, the CP row, first. A blank filter means different
    // things: for annulments it lists all the rows, for conditions only those without a side,
    // where "A" is what lists them all.
    const std::vector<Caso> casos = {
        {[](GrillaValores& g) { CargaCodigosAnulacion(g, "C", "CP"); }, {"0001"}},
        {[](GrillaValores& g) { CargaCodigosAnulacion(g, "C", "RT/CP/"); }, {"0001", "0002"}},
        {[](GrillaValores& g) { CargaCodigosAnulacion(g, "C", ""); }, {"0001", "0002", "0003"}},
        {[](GrillaValores& g) { CargaCondicionesCompraVenta(g, "C", "C"); }, {"01", "02"}},
        {[](GrillaValores& g) { CargaCondicionesCompraVenta(g, "C", "V"); }, {"01", "03"}},
        {[](GrillaValores& g) { CargaCondicionesCompraVenta(g, "C", "A"); }, {"01", "02", "03"}},
        {[](GrillaValores& g) { CargaCondicionesCompraVenta(g, "C", ""); }, {"01"}},
        {[](GrillaValores& g) { CargaMotivosBonificacion(g, "C"); }, {"01"}},
    };
    for (const Caso& caso : casos) {
        GrillaEnMemoria g({QStringLiteral("C")});
        caso.carga(g);
        EXPECT_EQ(Valores(g.Columna("C")), caso.valores) << caso.valores.join(',').toStdString();
        EXPECT_TRUE(g.Columna("C")->Translate());
    }
    GrillaEnMemoria g({QStringLiteral("C")});
    CargaCondicionesCompraVenta(g, "C", "V");
    EXPECT_EQ(Textos(g.Columna("C")), QStringList({"CONTADO", "30 DIAS VENTA"}));

    // by position: emptied first, three-character codes only
    GrillaEnMemoria r({QStringLiteral("A"), QStringLiteral("IIBB")});
    // An old item is planted so that its absence afterwards proves that the column was emptied.
    r.Columna(1)->AgregarItem({QStringLiteral("viejo"), QStringLiteral("viejo")});
    ASSERT_TRUE(CargaRetencionesIIBBGrilla(r, 1));
    EXPECT_EQ(Valores(r.Columna(1)), QStringList({"BAA", "CFB"}));
    // The text is the third character of the code, a dash and the first 15 characters of the name:
    // BAA with "BUENOS AIRES GENERAL" gives "A-BUENOS AIRES GE".
    EXPECT_EQ(Textos(r.Columna(1)), QStringList({"A-BUENOS AIRES GE", "B-CABA"}));
    EXPECT_EQ(r.Columna(1)->MaxComboItems(), 10);
    EXPECT_FALSE(r.Columna(1)->Translate());
    // The grid has columns 0 and 1, so position 2 is past the end and is answered with false.
    EXPECT_FALSE(CargaRetencionesIIBBGrilla(r, 2));

    // an empty family adds nothing and leaves the switch alone
    GrillaEnMemoria vacia({QStringLiteral("C")});
    CargaCodigosAnulacion(vacia, "C", "XX");
    EXPECT_EQ(vacia.Columna("C")->CantidadItems(), 0);
    EXPECT_FALSE(vacia.Columna("C")->Translate());
}

EN_AMBOS_MOTORES(ValoresTablas, PriceListsFollowThePermissions)
{
    Fila("SI20101", "LISTA MAYORISTA");
    Fila("SI20102", "LISTA MINORISTA");
    Fila("SI201 3", "LISTA ESPECIAL");
    // The key joins the user padded to eight characters, the letter L and the list code. The row's
    // presence alone takes list 02 away from ANA; its text is empty.
    Fila("SI631ANA     L02", "");
    Usuario("ANA");
    GrillaEnMemoria g({QStringLiteral("A"), QStringLiteral("LISTA")});
    ASSERT_TRUE(CargaListasPrecioGrilla(g, 1));
    auto* c = g.Columna(1);
    // List 3 is stored as " 3", and a blank sorts before a digit, so it comes ahead of 01; the
    // blank is then trimmed from both value and text.
    EXPECT_EQ(Valores(c), QStringList({"3", "01"}));
    EXPECT_EQ(Textos(c), QStringList({"3 - LISTA ESPECIAL", "01 - LISTA MAYORISTA"}));
    EXPECT_EQ(c->Presentation(), ColumnaGrilla::PresentacionCombo);
    EXPECT_EQ(c->MaxComboItems(), 12);
    EXPECT_TRUE(c->Translate());

    Usuario("DOVOZ");
    ASSERT_TRUE(CargaListasPrecioGrilla(g, 1));
    // DOVOZ has no row taking a list away and gets all three. A count of 3 and not 5 also shows
    // that the second load replaced the two items of the first.
    EXPECT_EQ(c->CantidadItems(), 3);
    EXPECT_FALSE(CargaListasPrecioGrilla(g, 5));
}

EN_AMBOS_MOTORES(ValoresTablas, ColumnsOfAGridKind)
{
    ParametrosGuardados guardados;
    PonerPais(" ");
    Fila("SI08101", Texto({{1, "CONTADO"}}));
    Fila("SI08102", Texto({{1, "30 DIAS COMPRA"}, {38, "C"}}));
    Fila("SI6710001", Texto({{1, "ANULA"}, {41, "CP"}}));
    Fila("SI6710002", Texto({{1, "ANULA"}, {41, "RT"}}));
    GrillaEnMemoria g({"FISCAL", "RETENERIIBB", "CONDCOMPRA", "CODANULACION", "ESTADOFISCO", "OTRA"});
    // Fills each column by its name, with the grid kind choosing the filter: PC limits the
    // conditions to the purchase side plus those without a side, and the annulments to kind CP.
    CargaValoresTipoGrilla(g, "PC");
    EXPECT_EQ(g.Columna("FISCAL")->CantidadItems(), 9);
    EXPECT_EQ(Valores(g.Columna("RETENERIIBB")), QStringList({"S", "N"}));
    EXPECT_EQ(Valores(g.Columna("CONDCOMPRA")), QStringList({"01", "02"}));
    EXPECT_EQ(Valores(g.Columna("CODANULACION")), QStringList({"0001"}));
    // The column is recognised, but the blank country has no list of states, so it stays empty;
    // OTRA stays empty because its name matches no list.
    EXPECT_EQ(g.Columna("ESTADOFISCO")->CantidadItems(), 0);
    EXPECT_EQ(g.Columna("OTRA")->CantidadItems(), 0);
    // Kind RT admits both kinds of annulment. The grid has just one column, so the loader must
    // also cope with the absence of the others.
    GrillaEnMemoria rt({"CODANULACION"});
    CargaValoresTipoGrilla(rt, "RT");
    EXPECT_EQ(Valores(rt.Columna(0)), QStringList({"0001", "0002"}));
}
