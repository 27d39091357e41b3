// Code-table routines without a database: worked examples, selection
// conditions over lists, fixed combos and value items.
#include "PaisGuard.h"
#include "codes/RutinasGrillaArreglos.h"
#include "codes/RutinasPelvorCuentas.h"
#include "codes/RutinasZebrioCampos.h"
#include "codes/RutinasZebrioCombosFijos.h"
#include "codes/RutinasZebrioSeleccion.h"
#include "codes/RutinasZebrioTextos.h"
#include "data/ConsultasSQL.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Vb.h"
#include "platform/ColumnaGrilla.h"
#include "platform/ControlesLista.h"
#include "support/Soporte.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace RutinasZebrio;
using RutinasBaseDatos::Comillas;

namespace {

QStringList Items(const QWidget* w)
{
    QStringList r;
    for (int i = 0; i < Controles::CantidadItems(w); ++i) r << Controles::TextoItem(w, i);
    return r;
}

// The selection mode has to be set first: in the default single mode, selecting a second row would
// drop the first. The positions must exist in items, because item() returns null beyond the end.
void Llenar(QListWidget& l, const QStringList& items, const QList<int>& marcados)
{
    l.setSelectionMode(QAbstractItemView::MultiSelection);
    l.addItems(items);
    for (int i : marcados) l.item(i)->setSelected(true);
}

} // namespace

TEST(Desglose, GrossToNetAndVat)
{
    ParametrosGuardados g;
    PonerPais(" ");
    // For 100 at 21 per cent, 100 / 1.21 is 82.6446, yet the expected net is 82.65 with 17.35 of
    // VAT: the parts must add up to the gross, and the net takes the odd cent. With a rate of 0,
    // the other amount is simply taken off, 50 - 10 = 40.
    struct Caso { double tasa, bruto, otro1, neto, iva; };
    for (const Caso& c : {Caso{21, 100, 0, 82.65, 17.35}, Caso{21, 121, 0, 100.00, 21.00}, Caso{0, 50, 10, 40, 0},
                          Caso{10.5, 221, 0, 200, 21}}) {
        double neto = -1, iva = -1;
        RutinasPelvor::DesglosaIVA(c.tasa, 2, c.bruto, neto, c.otro1, iva);
        EXPECT_DOUBLE_EQ(neto, c.neto) << c.bruto;
        EXPECT_DOUBLE_EQ(iva, c.iva) << c.bruto;
        // The sum is compared with a tolerance because adding doubles can leave a tiny remainder
        // even when each part is right.
        EXPECT_NEAR(neto + iva + c.otro1, c.bruto, 1e-9);
    }
    PonerPais("B");
    // For this country the routine returns without touching its output arguments, so callers must
    // give them a value beforehand.
    double neto = 7, iva = 8;
    RutinasPelvor::DesglosaIVA(21, 2, 100, neto, 0, iva);
    EXPECT_EQ(neto, 7);
    EXPECT_EQ(iva, 8);
}

TEST(Textos, WorkedExamples)
{
    // Whole percentages are written without decimals and others with two and a comma. Zeros are
    // left out, and the brackets appear when both of the first two are present.
    EXPECT_EQ(TextoPorcentajesEncadenados(10, 5, 2.5), "(10+5)+2,50");
    EXPECT_EQ(TextoPorcentajesEncadenados(0, 5, 0), "5");
    EXPECT_EQ(TextoPorcentajesEncadenados(0, 0, 0), "");
    EXPECT_EQ(TextoPorcentajesEncadenados(0, 0, 3), "3");
    EXPECT_EQ(TextoPorcentajesEncadenados(12.5, 0, 0), "12,50");

    QDate d, h;
    // Only the month of the given date matters, not its day. The cases cover the end of February
    // in a leap and a common year, and January, which goes back to December of the year before.
    PeriodoMesAnterior(QDate(2024, 3, 15), d, h);
    EXPECT_EQ(d, QDate(2024, 2, 1));
    EXPECT_EQ(h, QDate(2024, 2, 29));
    PeriodoMesAnterior(QDate(2023, 3, 15), d, h);
    EXPECT_EQ(h, QDate(2023, 2, 28));
    PeriodoMesAnterior(QDate(2023, 1, 31), d, h);
    EXPECT_EQ(d, QDate(2022, 12, 1));
    EXPECT_EQ(h, QDate(2022, 12, 31));

    ParametrosGuardados g;
    PonerPais(" ");
    // A 1 at a position adds that position, counted from 0, to the result: positions 1 and 2 give
    // 12, the first and the last give 09.
    EXPECT_EQ(ListaTasasUsadas("0110000000"), "12");
    EXPECT_EQ(ListaTasasUsadas("1000000001"), "09");
    EXPECT_EQ(ListaTasasUsadas("0000000000"), "");
    PonerPais("P");
    // With no flag set, this country falls back to 12 instead of an empty list.
    EXPECT_EQ(ListaTasasUsadas("0000000000"), "12");

    // Groups are formed from the left, so a short one ends up last. An exact multiple of four must
    // not leave a trailing blank.
    EXPECT_EQ(AgrupaDeACuatro("0123456789"), "0123 4567 89");
    EXPECT_EQ(AgrupaDeACuatro("01234567"), "0123 4567");
    EXPECT_EQ(AgrupaDeACuatro(""), "");
    // Just the part before the first semicolon is kept, and the blanks around it are removed.
    EXPECT_EQ(PrimerEmail("  a@b.c ; d@e.f"), "a@b.c");
    EXPECT_EQ(PrimerEmail(" x@y.z "), "x@y.z");
    EXPECT_EQ(PrimerEmail("   "), "");
}

TEST(Textos, VoucherDescriptionFieldWidth)
{
    ParametrosGuardados g;
    struct Caso { const char *pais, *codigo, *ancho; };
    // The width depends on the country and the code together: FC takes 38, 37 or 34, FP is 15
    // under the blank country but 37 under U, and PD stays at 15 in the three countries tried.
    for (const Caso& c : {Caso{" ", "FC", "38"}, Caso{"U", "FC", "37"}, Caso{"P", "FC", "34"}, Caso{" ", "FP", "15"},
                          Caso{"U", "FP", "37"}, Caso{" ", "PD", "15"}, Caso{"U", "PD", "15"}, Caso{"P", "PD", "15"}}) {
        PonerPais(c.pais);
        EXPECT_EQ(CampoDescripcionComprobante("14", c.codigo),
                  QString::fromUtf8("Descripción del Comprobante;A14") + QLatin1String(c.ancho))
            << c.pais << c.codigo;
    }
}

TEST(CodigoFijo, TableLookup)
{
    struct Caso { const char *a, *b, *defecto, *esperado; };
    // The two parts are joined before the lookup, so 0767 with 602 gives the same 13 as 0767602.
    // An unknown code gives the default, but an empty one gives an empty text. The code is not
    // trimmed: with a blank behind it, 0217022 is no longer found.
    for (const Caso& c : {Caso{"0767602", "", "ZZ", "13"}, Caso{"0767", "602", "ZZ", "13"}, Caso{"0217022", "", "ZZ", "00"},
                          Caso{"5109", "982", "ZZ", "00"}, Caso{"", "", "ZZ", ""}, Caso{"0217022 ", "", "ZZ", "ZZ"},
                          Caso{"9999999", "", "XX", "XX"}, Caso{"0767660", "", "ZZ", "00"}})
        EXPECT_EQ(BuscaCodigoFijo(c.a, c.b, c.defecto), QString::fromLatin1(c.esperado)) << c.a << c.b;
}

TEST(Placeholders, ExpandedOnceInAnyCase)
{
    using RutinasBaseDatos::ReemplazaVariablesFecha;
    // The dates are chosen so that each marker has its own answer: the range runs from 31 March to
    // 30 April, while today lies in May.
    const double desde = Vb::FechaOle(QDate(2024, 3, 31)), hasta = Vb::FechaOle(QDate(2024, 4, 30));
    const double hoy = Vb::FechaOle(QDate(2024, 5, 7));
    // The differences are 30 days, 1 month and 0 years, each with a leading blank where a negative
    // one has its minus sign. The month 5 can only come from today, since both ends of the range
    // lie in earlier months.
    EXPECT_EQ(ReemplazaVariablesFecha("{DD}|{DM}|{DA}|{AA}|{MA}", desde, hasta, "", "", false, hoy), " 30| 1| 0|2024|5");
    EXPECT_EQ(ReemplazaVariablesFecha("{dd}|{Dm}", hasta, desde, "", "", false, hoy), "-30|-1");
    // One month before 31 March has no day 31, so the result is held to the last day of February,
    // the 29th here and the 28th in the 2023 case below.
    EXPECT_EQ(ReemplazaVariablesFecha("{md}", desde, hasta, "", "", false, hoy),
              RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(2024, 2, 29)))));
    EXPECT_EQ(ReemplazaVariablesFecha("{MD}", Vb::FechaOle(QDate(2023, 3, 31)), hasta, "", "", false, hoy),
              RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(2023, 2, 28)))));
    // Gives the first day of the month of today, whatever the range is.
    EXPECT_EQ(ReemplazaVariablesFecha("{FI}", desde, hasta, "", "", false, hoy),
              RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(2024, 5, 1)))));
    // An empty value is written as NULL without quotes, a filled one as a quoted literal.
    EXPECT_EQ(ReemplazaVariablesFecha("X={TD} AND Y={th}", desde, hasta, "", "B", false, hoy), "X=NULL AND Y=" + Comillas("B"));
    // a value holding a marker is written as it is, not expanded again
    EXPECT_EQ(ReemplazaVariablesFecha("{TD}", desde, hasta, "{TD}", "", false, hoy), Comillas("{TD}"));
    EXPECT_EQ(ReemplazaVariablesFecha("{TD}{TH}", desde, hasta, "{TH}", "{TD}", false, hoy),
              Comillas("{TH}") + Comillas("{TD}"));
    EXPECT_TRUE(RutinasBaseDatos::TieneVariablesFecha("select {fa}"));
    // Braces alone are not enough; the name inside has to be a known marker.
    EXPECT_FALSE(RutinasBaseDatos::TieneVariablesFecha("select {XX}"));
}

class ListasSeleccion : public Soporte::PruebaConUi {};

TEST_F(ListasSeleccion, ConditionsFromListsAndSelections)
{
    // Empty and blank pieces are dropped and the prefix goes in front of each remaining code. When
    // nothing remains the result is empty, so the caller must not put an AND before it unchecked.
    EXPECT_EQ(ArmaCondicionIn("01;;03; ", "ZONA", "X"), "ZONA IN (" + Comillas("X01") + "," + Comillas("X03") + ")");
    EXPECT_EQ(ArmaCondicionIn(" ; ;", "ZONA", "X"), "");
    // Here each character is a value of its own and blanks are skipped, with no separator needed.
    EXPECT_EQ(ArmaCondicionInLetras("A C", "T", ""), "T IN (" + Comillas("A") + "," + Comillas("C") + ")");
    EXPECT_EQ(ArmaCondicionInLetras("  ", "T", ""), "");

    QListWidget l;
    Llenar(l, {"01-Norte", "02-Sur", "03-Este"}, {});
    // With nothing selected the two builders differ: this one still gives a condition, on the code
    // P.., while CondicionSeleccionLista gives an empty text, which means no condition. Swapping
    // one for the other changes what an empty selection does to a query.
    EXPECT_EQ(ArmaCondicionSeleccion(&l, "ZONA", "P"), "ZONA=" + Comillas("P.."));
    EXPECT_EQ(CondicionSeleccionLista(&l, "ZONA", 2), "");
    EXPECT_EQ(TextoSeleccion(&l), "");
    l.item(0)->setSelected(true);
    // One selected row gives an equality; from two on, the codes go into an IN list. The 2 is the
    // number of characters taken from the start of the item.
    EXPECT_EQ(CondicionSeleccionLista(&l, "ZONA", 2), "ZONA=" + Comillas("01"));
    EXPECT_EQ(ArmaCondicionSeleccion(&l, "ZONA", "P"), "ZONA=" + Comillas("P01"));
    l.item(2)->setSelected(true);
    EXPECT_EQ(CondicionSeleccionLista(&l, "ZONA", 2), "ZONA IN (" + Comillas("01") + "," + Comillas("03") + ")");
    EXPECT_EQ(ArmaCondicionSeleccion(&l, "ZONA", ""), "ZONA IN (" + Comillas("01") + "," + Comillas("03") + ")");
    EXPECT_EQ(TextoSeleccion(&l), "01-03");
    EXPECT_EQ(CodigosSeleccionados(&l), "0103");
    l.item(1)->setSelected(true);
    // When all rows are selected the codes are replaced by a single word. The empty list below
    // gives the same word, since it has no unselected row.
    EXPECT_EQ(TextoSeleccion(&l), "Todos");

    QListWidget vacia;
    EXPECT_EQ(TextoSeleccion(&vacia), "Todos");
}

TEST_F(ListasSeleccion, FlipsByVoucherKind)
{
    QListWidget l;
    Llenar(l, {"FC-FA-Factura A", "NC-FA-Nota A", "RE-RC-Recibo", "OP-OP-Orden"}, {2});
    // NoUpdate moves the current row without changing the selection. It matters because the
    // current row decides the kind to flip, and a normal move would disturb the marks being
    // tested.
    l.setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // With 1 the rows are matched by their second code. The current row has FA, so rows 0 and 1
    // are flipped on, and RE-RC keeps the selection it had.
    InvierteSeleccion(&l, 1);
    EXPECT_TRUE(l.item(0)->isSelected());
    EXPECT_TRUE(l.item(1)->isSelected());
    EXPECT_TRUE(l.item(2)->isSelected());
    EXPECT_FALSE(l.item(3)->isSelected());
    l.setCurrentRow(3, QItemSelectionModel::NoUpdate);
    // With 0 just the row of kind OP changes; had others been flipped, they would have lost their
    // selection. The current row is back at 0 afterwards.
    InvierteSeleccion(&l, 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(l.item(i)->isSelected()) << i;
    EXPECT_EQ(l.currentRow(), 0);

    QListWidget v;
    v.addItems({"a", "b"});
    Controles::TildarItem(&v, 0, true);
    Controles::TildarItem(&v, 1, false);
    v.setCurrentRow(0);
    InvierteMarcasLista(&v);
    EXPECT_FALSE(Controles::ItemTildado(&v, 0));
    EXPECT_FALSE(Controles::ItemTildado(&v, 1));
}

TEST_F(ListasSeleccion, MarksAndSelectsComboItems)
{
    QComboBox c;
    c.addItems({"01-Uno", "02-*Dos", "03-Tres"});
    c.setCurrentIndex(2);
    // The arguments are the last column and the last row, so this is one column with two rows,
    // addressed as column, row.
    MatrizTexto t(0, 1);
    t(0, 0) = "01";
    t(0, 1) = "03";
    MarcaItemsCombo(&c, t);
    // A listed code gets a star behind the dash and an unlisted one loses it, as 02 does. The
    // second call gives the same texts, so stars do not pile up.
    EXPECT_EQ(Items(&c), QStringList({"01-*Uno", "02-Dos", "03-*Tres"}));
    EXPECT_EQ(c.currentIndex(), 2);
    MarcaItemsCombo(&c, t);
    EXPECT_EQ(Items(&c), QStringList({"01-*Uno", "02-Dos", "03-*Tres"}));

    SeleccionaTextoCombo(&c, " 02-Dos ");
    // The text is trimmed before the comparison. An unknown or blank text keeps the previous
    // position instead of clearing it.
    EXPECT_EQ(c.currentIndex(), 1);
    SeleccionaTextoCombo(&c, "nada");
    EXPECT_EQ(c.currentIndex(), 1);
    SeleccionaTextoCombo(&c, "  ");
    EXPECT_EQ(c.currentIndex(), 1);
}

TEST_F(ListasSeleccion, FixedCombosByCountry)
{
    ParametrosGuardados g;
    QComboBox c;
    PonerPais(" ");
    CargaComboMotivosNota(&c);
    EXPECT_EQ(c.count(), 8);
    EXPECT_EQ(c.currentIndex(), 0);
    EXPECT_EQ(c.itemText(0), ";No Aplica");
    PonerPais("P");
    CargaComboMotivosNota(&c);
    // One reason more than under the blank country; the loader clears the combo first, otherwise
    // the counts would add up.
    EXPECT_EQ(c.count(), 9);

    PonerPais(" ");
    CargaComboCondicionesIIBB(&c);
    EXPECT_EQ(c.count(), 10);
    EXPECT_EQ(c.itemText(0), "No Inscripto;0");
    // Nothing is selected after this load, in contrast to the combo above, so the caller has to
    // set the position.
    EXPECT_EQ(c.currentIndex(), -1);
    for (const char* p : {"P", "U"}) {
        PonerPais(p);
        CargaComboCondicionesIIBB(&c);
        // For these two countries the old items are cleared and no new ones follow.
        EXPECT_EQ(c.count(), 0) << p;
    }

    PonerPais("P");
    CargaComboRegimenesRetencion(&c);
    EXPECT_EQ(c.itemText(1), "Agente Retentor;A");
    EXPECT_EQ(c.count(), 4);

    // Mexico: three kinds in the combo and the two-column array, 41 rows in the six-column one
    PonerPais("M");
    CargaComboRetencionesPais(&c);
    EXPECT_EQ(c.count(), 3);
    MatrizTexto seis, dos;
    CargaTiposRetencion(seis);
    EXPECT_EQ(seis.UBoundFilas(), 40);
    EXPECT_EQ(seis.UBoundColumnas(), 5);
    EXPECT_EQ(seis(5, 40), "B");
    EXPECT_EQ(seis(1, 40), "");
    EXPECT_EQ(seis(1, 7), "00");
    QListWidget lista;
    lista.setSelectionMode(QAbstractItemView::MultiSelection);
    CargaListaTiposRetencion(&lista, dos);
    EXPECT_EQ(dos.UBoundFilas(), 2);
    // The loader leaves the rows selected, which requires the multiple selection mode set before
    // the call.
    EXPECT_EQ(lista.selectedItems().size(), 3);
    PonerPais(" ");
    CargaListaTiposRetencion(&lista, dos);
    EXPECT_EQ(dos(0, 7), "General Contribuciones");
    PonerPais("U");
    CargaTiposRetencion(seis);
    // The same array shrinks from 41 rows to 3, so nothing of the earlier country is left at the
    // end.
    EXPECT_EQ(seis.UBoundFilas(), 2);

    // jurisdictions: both placeholders asked adds neither
    PonerPais(" ");
    Types::ParametrosEmpresa.JurisdiccionExtra = true;
    CargaJurisdiccionesRetencion(&c, true, true, true, true);
    EXPECT_EQ(c.count(), 1 + 24 + 1);
    PonerPais("U");
    CargaJurisdiccionesRetencion(&c, false, false, true, false);
    // This country has no jurisdictions to list, so just the requested placeholder remains, with
    // two blanks as its code.
    EXPECT_EQ(Items(&c), QStringList({QString::fromUtf8("  ;Sin Jurisdicción")}));
}

TEST_F(ListasSeleccion, FiscalModelsAndForeignTrade)
{
    ParametrosGuardados g;
    QComboBox c;
    PonerPais(" ");
    CargaModelosFiscales(&c, "I");
    EXPECT_EQ(c.count(), 3);
    PonerPais("P");
    CargaModelosFiscales(&c, "R");
    const QStringList r = Items(&c);
    EXPECT_TRUE(r.contains("Comprobante Virtual;V"));
    EXPECT_TRUE(r.contains("Ticket Máquina Registradora;1"));
    EXPECT_FALSE(r.contains(QString::fromUtf8("Auto Factura Electrónica;G")));
    EXPECT_FALSE(r.contains(QString::fromUtf8("Despacho de Importación;7")));
    // The loader joins several groups of models, fourteen in all for this kind. The kind P below
    // reaches sixteen.
    EXPECT_EQ(r.size(), 3 + 2 + 2 + 5 + 2);
    QStringList ordenados = r;
    // The expected order ignores case, so it is built with the same comparison instead of the
    // default one, which puts capitals before small letters.
    std::sort(ordenados.begin(), ordenados.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(r, ordenados);
    CargaModelosFiscales(&c, "P");
    EXPECT_EQ(c.count(), 3 + 2 + 2 + 1 + 5 + 1 + 2);

    CargaComboIncoterms(&c);
    EXPECT_EQ(c.currentText(), "FOB");
    // A transport code that is not in the table gives an empty description.
    EXPECT_EQ(DescripcionModoTransporte(" 1"), "");
}

TEST(EstadosValores, ByCountryAndColumn)
{
    ParametrosGuardados g;
    GrillaEnMemoria grilla({"AMBIENTE", "ESTADO"});
    PonerPais("P");
    CargaEstadosAmbiente(grilla, "AMBIENTE");
    CargaEstadosSIFEN(grilla, "ESTADO");
    EXPECT_EQ(grilla.Columna("AMBIENTE")->TextoMostrado("P"), "Producción");
    // The same letter P means something else in each column, so the items have to be attached to
    // the right one.
    EXPECT_EQ(grilla.Columna("ESTADO")->TextoMostrado("P"), "Rechazado parcial");
    EXPECT_EQ(grilla.Columna("ESTADO")->TextoMostrado("V"), "Informado al SIFEN");
    EXPECT_EQ(grilla.Columna("ESTADO")->CantidadItems(), 2 + 3 + 6 + 5);
    GrillaEnMemoria ar({"ESTADO"});
    PonerPais(" ");
    CargaEstadosSIFEN(ar, "ESTADO");
    // The blank country has no item for V, and a value without an item is shown as it is.
    EXPECT_EQ(ar.Columna("ESTADO")->TextoMostrado("V"), "V");
    EXPECT_EQ(ar.Columna("ESTADO")->TextoMostrado("A"), "Aprobado");
    PonerPais("U");
    GrillaEnMemoria uy({"ESTADO"});
    CargaEstadosSIFEN(uy, "ESTADO");
    EXPECT_EQ(uy.Columna("ESTADO")->TextoMostrado("A"), "Aceptado");
    // A column name the grid does not have is ignored, and the ten items of the existing column
    // are untouched.
    CargaEstadosSolicitud(uy, "NOESTA");
    EXPECT_EQ(uy.Columna("ESTADO")->CantidadItems(), 10);
}

TEST(Arreglos, EmptyRowsPastesAndDeletes)
{
    MatrizTexto a(1, 3);
    // A cell holding a blank is not empty for this search, so filling the column this way gives
    // -1.
    for (int f = 0; f <= 3; ++f) a(0, f) = " ";
    EXPECT_EQ(RutinasPelvor::BuscaFilaVacia(a, 0, 0), -1);
    a(0, 1) = "";
    a(0, 3) = "";
    EXPECT_EQ(RutinasPelvor::BuscaFilaVacia(a, 0, 0), 1);
    // Row 1 is empty too, but with 1 as the last argument it is passed over and the next empty
    // row, 3, is returned.
    EXPECT_EQ(RutinasPelvor::BuscaFilaVacia(a, 0, 1), 3);

    // Four columns form two slots of two cells in each row. Only the second cell of the first slot
    // is taken, so the date has to go to the second slot, while A and C can still fill the first
    // cells.
    MatrizTexto pares(3, 2);
    pares(1, 0) = "ocupado";
    PegaParesEnGrilla(pares, "\r\n15/03/2024\r\nA\tB\r\n  \r\nC\r\n");
    EXPECT_EQ(pares(3, 0), "15/03/2024");   // second column of the first slot whose second is free
    EXPECT_EQ(pares(0, 0), "A");            // B finds its cell taken and is dropped
    EXPECT_EQ(pares(1, 0), "ocupado");
    // C takes the first cell of the slot whose second one already holds the date; the blank line
    // before it uses up no cell.
    EXPECT_EQ(pares(2, 0), "C");
    EXPECT_EQ(pares(0, 1), "");

    // Five columns in a row, the first one taken. The lines fill the free cells from left to
    // right, and a tab within a line is removed without splitting it.
    MatrizTexto textos(4, 1);
    textos(0, 0) = "x";
    PegaTextosEnGrilla(textos, "uno\r\ndos\tmas\r\n");
    EXPECT_EQ(textos(1, 0), "uno");
    EXPECT_EQ(textos(2, 0), "dosmas");
}
