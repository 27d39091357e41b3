// Footers (and the footer row of the grid view), page counts, quantity and cost rounding, the column set-up by
// kind and country and the column code dump.
#include "BaseGrilla.h"

#include "data/Conexiones.h"
#include "data/TablasInicio.h"
#include "data/Registry.h"
#include "data/Types.h"
#include "grids/RutinasZebrioGrillas.h"
#include "grids/TDBGrid.h"
#include "rules/RutinasZebrioRedondeo.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>

using namespace RutinasZebrio;
using Types::ParametrosEmpresa;

namespace {

// Reads the texts from the footer's own model, one per logical section. Sections that were moved
// or hidden keep their place in the list, so an index here is the grid's column index and not the
// position on screen.
QStringList TextosPie(const TDBGrid& v)
{
    QStringList r;
    for (int i = 0; i < v.pie()->count(); ++i)
        r << v.pie()->model()->headerData(i, Qt::Horizontal).toString();
    return r;
}

// The vertical flags are masked off, so the result can be compared with AlignRight or AlignHCenter
// alone.
Qt::Alignment AlineacionPie(const TDBGrid& v, int i)
{
    return v.pie()->model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
           & Qt::AlignHorizontal_Mask;
}

// The box of the dark pixels (the text) drawn inside a footer section.
QRect Tinta(const QImage& img, const QHeaderView& pie, int seccion)
{
    // x coordinates in the result count from the section's left edge, so they can be compared with
    // sectionSize() wherever the section lies: with x0 = 100, a dark pixel at image column 150 is
    // returned as x = 50. Widget positions index the image directly, which takes a device pixel
    // ratio of 1 for granted.
    const int x0 = pie.sectionViewportPosition(seccion), ancho = pie.sectionSize(seccion);
    QRect r;
    // Three pixels are left out on each side to keep the section's border lines out of the box.
    // The limits are also clipped to the image, so a section scrolled out of view gives an empty
    // rectangle.
    for (int x = std::max(0, x0 + 3); x < std::min(img.width(), x0 + ancho - 3); ++x)
        for (int y = 3; y < img.height() - 3; ++y)
            if (qGray(img.pixel(x, y)) < 90) r |= QRect(x - x0, y, 1, 1);
    return r;
}

void Procesa()
{
    // More than one round, because handling one event can post further ones (a resize that brings
    // a new layout, for example) and the checks need the settled state.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Fixture that pins the masks and decimals the expected texts depend on, and replaces the global
// value-list hooks with recorders. ParametrosEmpresa and both hooks are global state, so whatever
// SetUp changes, TearDown has to put back or clear.
class Zebrio : public PruebaGrilla::ConUi {
protected:
    void SetUp() override
    {
        PruebaGrilla::ConUi::SetUp();
        // The copy has to be taken before the first assignment below, or TearDown would restore
        // the test's values.
        guardados_ = ParametrosEmpresa;
        ParametrosEmpresa.MascaraImporte = QStringLiteral("#,##0.00");
        ParametrosEmpresa.MascaraImporte2 = QStringLiteral("##########,##0.00");
        ParametrosEmpresa.MascaraCantidad = QStringLiteral("#,##0.000");
        ParametrosEmpresa.MascaraBultos = QStringLiteral("#,##0");
        ParametrosEmpresa.DecimalesImporte = 2;
        ParametrosEmpresa.DecimalesCantidad = 3;
        ParametrosEmpresa.DecimalesBultos = 0;
        llamadas.clear();
        // Each call is noted as loader:column:argument; with an empty argument the text still ends
        // in a colon, as in "CargaSiNo:GENERADO:". The lambda holds this, so it must not outlive
        // the fixture.
        CargaValoresColumna = [this](Grilla&, const QString& c, const QString& col, const QString& arg) {
            llamadas << c + QLatin1Char(':') + col + QLatin1Char(':') + arg;
        };
        AtributosGastos = [this](Grilla&, const QString& col) { llamadas << QStringLiteral("AtributosGastos:") + col; };
    }
    void TearDown() override
    {
        ParametrosEmpresa = guardados_;
        // Both hooks captured the fixture, so they are emptied before it is destroyed; a later
        // call would otherwise reach a dead object.
        CargaValoresColumna = nullptr;
        AtributosGastos = nullptr;
        PruebaGrilla::ConUi::TearDown();
    }
    // The same text serves for both arguments of AgregaColumna, so a caption that differs
    // afterwards was set by the routine under test.
    static void Columnas(Grilla& g, const QStringList& campos)
    {
        for (const auto& c : campos) g.AgregaColumna(c, c);
    }
    static QStringList Campos(const Grilla& g)
    {
        QStringList r;
        for (int i = 0; i < g.CantidadColumnas(); ++i) r << g.Columna(i).DataField;
        return r;
    }
    // Recorded hook calls in the order they were made; it keeps growing within a test until
    // cleared.
    QStringList llamadas;

private:
    Types::TipoParametrosEmpresa guardados_;
};

} // namespace

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. 2.675 is stored in binary slightly
// below the half and must still give 2.68, so a small tolerance is expected. The last two cases
// fence it in: at 0 decimals 1.4999998 counts as a half and 1.4999997 does not.
TEST_F(Zebrio, Redondeos)
{
    struct Caso {
        double v;
        int d;
        double r;
    } casos[] = {{0, 2, 0}, {2.5, 0, 3}, {-2.5, 0, -3}, {2.675, 2, 2.68}, {2.674999, 2, 2.67}, {1.4999997, 0, 1}, {1.4999998, 0, 2}};
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(RedondeaA(c.v, c.d), c.r) << c.v;
    // RedondeaCantidad takes its decimals from the global parameters. With the fixture's 3
    // decimals 2.675 would stay as it is; with 2 it becomes 2.68.
    ParametrosEmpresa.DecimalesCantidad = 2;
    EXPECT_DOUBLE_EQ(RedondeaCantidad(2.675), 2.68);
    // 10.01 / 0.05 is 200.2, so "+" goes to 201 steps (10.05) and "-" to 200 steps (10.00). The
    // comparison has a margin because 0.05 has no exact binary form.
    EXPECT_NEAR(RedondeaMultiplo(10.01, 0.05, QStringLiteral("+")), 10.05, 1e-9);
    EXPECT_NEAR(RedondeaMultiplo(10.01, 0.05, QStringLiteral("-")), 10.0, 1e-9);
    // For a negative value "+" moves away from zero, to -10.05, and not up to -10.00.
    EXPECT_NEAR(RedondeaMultiplo(-10.01, 0.05, QStringLiteral("+")), -10.05, 1e-9);
    // A value that is already a multiple must stay put; a division landing a hair above 200 must
    // not push it to 10.05.
    EXPECT_NEAR(RedondeaMultiplo(10, 0.05, QStringLiteral("+")), 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(RedondeaMultiplo(10.2, 1, QStringLiteral("+")), 11);
    EXPECT_DOUBLE_EQ(RedondeaMultiplo(10.2, 1, QStringLiteral("-")), 10);
}

TEST_F(Zebrio, Pies)
{
    Grilla g;
    for (int i = 0; i < 12; ++i) g.AgregaColumna(QString::number(i), QString::number(i)).NumberFormat = QStringLiteral("#,##0.00");
    // The sizes of TablaTexto are the highest indexes, so this is 2 rows by 12 columns. Row 1 is
    // left blank and must not be counted, hence "1 Artículo" in the singular.
    TablaTexto t(1, 11);
    t(0, 0) = QStringLiteral("A1");
    // Cells hold text with a decimal comma. The total is parsed from it and written again in the
    // column's format, with a point for thousands: 1234,5 becomes 1.234,50.
    t(0, 8) = QStringLiteral("1234,5");
    t(0, 10) = QStringLiteral("2");
    TotalizaPieComprobantes(g, t, QStringLiteral("FC"));
    EXPECT_EQ(g.Columna(2).FooterText, QStringLiteral("1 Artículo"));
    EXPECT_EQ(g.Columna(6).FooterText, QStringLiteral("Totales"));
    EXPECT_EQ(g.Columna(8).FooterText, QStringLiteral("1.234,50"));
    EXPECT_EQ(g.Columna(10).FooterText, QStringLiteral("2,00"));
    Grilla h;
    for (int i = 0; i < 12; ++i) h.AgregaColumna(QString::number(i), QString::number(i));
    // Filling the first cell of row 1 makes it count, which brings the plural. With "ZZ" the count
    // is still written, but column 8 gets no total although t holds 1234,5 there.
    t(1, 0) = QStringLiteral("A2");
    TotalizaPieComprobantes(h, t, QStringLiteral("ZZ"));
    EXPECT_EQ(h.Columna(2).FooterText, QStringLiteral("2 Artículos"));
    EXPECT_TRUE(h.Columna(8).FooterText.isEmpty());
    // a zero total is written in the column's format
    Grilla z;
    for (int i = 0; i < 4; ++i) z.AgregaColumna(QString::number(i), QString::number(i)).NumberFormat = QStringLiteral("0.00");
    // Columns 2 and 3 are totalled and the label goes to the column just before the first of them.
    // FooterAlignment 2 is centred; 1, used further down for the entry's balance, is right.
    TotalizaPieGrilla(z, TablaTexto(2, 3), 2, 3);
    EXPECT_EQ(z.Columna(1).FooterText, QStringLiteral("Totales"));
    EXPECT_EQ(z.Columna(1).FooterAlignment, 2);
    EXPECT_EQ(z.Columna(2).FooterText, QStringLiteral("0,00"));
    // a balanced entry
    Grilla a;
    for (int i = 0; i < 9; ++i) a.AgregaColumna(QString::number(i), QString::number(i));
    TablaTexto e(1, 8);
    e(0, 0) = QStringLiteral("1");
    e(0, 6) = QStringLiteral("D");
    e(0, 7) = QStringLiteral("100,10");
    e(0, 8) = QStringLiteral("5");
    e(1, 0) = QStringLiteral("2");
    e(1, 6) = QStringLiteral("H");
    e(1, 7) = QStringLiteral("100,10");
    e(1, 8) = QStringLiteral("5");
    // Started at -1 so that a zero afterwards proves the routine wrote both balances.
    double ml = -1, me = -1;
    // Column 6 gives the side, and columns 7 and 8 the two amounts. D and H rows carry opposite
    // signs, so 100,10 against 100,10 and 5 against 5 both leave 0.
    TotalizaPieAsiento(a, e, ml, me);
    EXPECT_EQ(ml, 0);
    EXPECT_EQ(me, 0);
    EXPECT_EQ(a.Columna(5).FooterText, QStringLiteral("Saldo del Asiento"));
    EXPECT_EQ(a.Columna(5).FooterAlignment, 1);
    EXPECT_EQ(a.Columna(7).FooterText, QStringLiteral("0,00"));
    // a stock movement: entries minus exits, quantities rounded
    Grilla m;
    for (int i = 0; i < 11; ++i) m.AgregaColumna(QString::number(i), QString::number(i));
    TablaTexto mv(1, 10);
    mv(0, 0) = QStringLiteral("X");
    mv(0, 3) = QStringLiteral("01");
    mv(0, 7) = QStringLiteral("5,0004");
    mv(0, 9) = QStringLiteral("10");
    mv(0, 10) = QStringLiteral("2");
    mv(1, 0) = QStringLiteral("Y");
    mv(1, 5) = QStringLiteral("02");
    mv(1, 7) = QStringLiteral("1,5");
    mv(1, 10) = QStringLiteral("1");
    // Row 0 has column 3 filled and row 1 column 5, and that decides which footer takes the
    // quantity of column 7. 5,0004 rounds to 5,000 under column 3, 1,5 goes under column 5, and
    // column 7 shows the difference, 3,500. Column 10 nets the same way: 2 - 1 = 1.
    TotalizaPieMovimiento(m, mv, QStringLiteral("E"));
    EXPECT_EQ(m.Columna(3).FooterText, QStringLiteral("5,000"));
    EXPECT_EQ(m.Columna(5).FooterText, QStringLiteral("1,500"));
    EXPECT_EQ(m.Columna(7).FooterText, QStringLiteral("3,500"));
    EXPECT_EQ(m.Columna(9).FooterText, QStringLiteral("10,00"));
    EXPECT_EQ(m.Columna(10).FooterText, QStringLiteral("1"));
}

// Follows the footer from text to painted pixels and then through changes of the view. Eight wide
// columns and 30 rows overflow the small window in both directions, which the scrolling steps
// need.
TEST_F(Zebrio, PieDibujadoBajoLasColumnas)
{
    TDBGrid v;
    v.resize(420, 260);
    Grilla& g = v.grilla();
    for (int i = 0; i < 8; ++i) {
        auto& c = g.AgregaColumna(QStringLiteral("Col %1").arg(i), QStringLiteral("C%1").arg(i));
        c.NumberFormat = QStringLiteral("#,##0.00");
        c.Width = 1500;
    }
    // Only column 2 is right-aligned explicitly. Column 3 keeps the default, so the test covers
    // both ways a total can end up at the right.
    g.Columna(2).Alignment = 1;
    TablaTexto t(29, 7);
    // Thirty rows give 30 x 10,5 = 315,00 in column 2 and 30 x 1 = 30,00 in column 3.
    for (int f = 0; f <= 29; ++f) {
        t(f, 0) = QStringLiteral("A%1").arg(f);
        t(f, 2) = QStringLiteral("10,5");
        t(f, 3) = QStringLiteral("1");
    }
    g.DataMode = 1;
    g.Arreglo = t;
    g.AvisaDatos();
    v.show();
    Procesa();
    EXPECT_FALSE(v.pie()->isVisible());   // no footers asked for, none written

    // Writing the footer texts has to be enough to make the strip appear; no notice is sent to the
    // view here.
    TotalizaPieGrilla(g, t, 2, 3);
    Procesa();
    ASSERT_TRUE(v.pie()->isVisible());
    EXPECT_EQ(TextosPie(v), (QStringList{{}, QStringLiteral("Totales"), QStringLiteral("315,00"), QStringLiteral("30,00"),
                                         {}, {}, {}, {}}));
    EXPECT_EQ(AlineacionPie(v, 1), Qt::AlignHCenter);
    EXPECT_EQ(AlineacionPie(v, 2), Qt::AlignRight);
    EXPECT_EQ(AlineacionPie(v, 3), Qt::AlignRight);   // general: a total goes right
    // what is painted: the label in the middle of its column, the total at the right
    const QImage img = v.pie()->grab().toImage();
    // The painted pixels are checked as well as the model's alignment, since a header can report
    // an alignment and still paint its text elsewhere. The margins are loose to allow for
    // different fonts.
    const QRect etiqueta = Tinta(img, *v.pie(), 1), total = Tinta(img, *v.pie(), 2);
    ASSERT_FALSE(etiqueta.isEmpty());
    ASSERT_FALSE(total.isEmpty());
    EXPECT_NEAR(etiqueta.center().x(), v.pie()->sectionSize(1) / 2, 4);
    EXPECT_GT(total.left(), v.pie()->sectionSize(2) / 3);
    EXPECT_TRUE(Tinta(img, *v.pie(), 4).isEmpty());

    // the footer follows the columns, and the last row stays above it
    auto* h = v.horizontalHeader();
    // The steps build on one another and nothing is undone between them: by the end column 2 is
    // wider, column 3 comes first, column 1 is hidden and the view is smaller and scrolled. Their
    // order therefore matters.
    struct Paso {
        const char* que;
        std::function<void()> hace;
    } pasos[] = {
        {"inicio", [] {}},
        {"ancho", [&] { h->resizeSection(2, 160); }},
        {"orden", [&] { h->moveSection(3, 0); }},
        {"oculta", [&] {
             // Setting Visible changes only the grid's data; AvisaColumnas passes the change on to
             // the view.
             g.Columna(1).Visible = false;
             g.AvisaColumnas();
         }},
        {"desplaza", [&] { v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->maximum()); }},
        {"achica", [&] { v.resize(300, 200); }},
        {"abajo", [&] { v.scrollToBottom(); }},
    };
    for (const auto& p : pasos) {
        p.hace();
        Procesa();
        SCOPED_TRACE(p.que);
        const QRect vp = v.viewport()->geometry();
        // QRect::bottom() is the last pixel row inside the rectangle, so bottom() + 1 places the
        // footer directly below the viewport with neither gap nor overlap.
        EXPECT_EQ(v.pie()->geometry(), QRect(vp.left(), vp.bottom() + 1, vp.width(), v.pie()->height()));
        ASSERT_EQ(v.pie()->count(), h->count());
        for (int i = 0; i < h->count(); ++i) {
            EXPECT_EQ(v.pie()->isSectionHidden(i), h->isSectionHidden(i)) << i;
            if (h->isSectionHidden(i)) continue;
            // The viewport position includes the scroll offset and the order of the sections, so a
            // footer that missed a scroll or a move fails here even if its widths are right.
            EXPECT_EQ(v.pie()->sectionViewportPosition(i), h->sectionViewportPosition(i)) << i;
            EXPECT_EQ(v.pie()->sectionSize(i), h->sectionSize(i)) << i;
        }
    }
    // Makes sure the view really scrolled sideways; at offset 0 the position checks would prove
    // nothing about scrolling.
    EXPECT_GT(v.horizontalScrollBar()->value(), 0);
    // Row 29 is the last one. Once scrolled to the bottom it must lie wholly inside the viewport,
    // not behind the footer.
    const QRect ultima = v.visualRect(v.model()->index(29, 0));
    EXPECT_GE(ultima.top(), 0);
    EXPECT_LE(ultima.bottom(), v.viewport()->height() - 1);
    // Column 3 was moved to the front, but texts go by logical index, so column 2 still has its
    // own total.
    EXPECT_EQ(TextosPie(v)[2], QStringLiteral("315,00"));
}

// Runs each totalling routine on the same data in a view that is already shown, and checks that
// the view repeats the grid's footer texts with the label and the totals aligned as expected.
TEST_F(Zebrio, PieDeCadaTotalizador)
{
    struct Caso {
        const char* rutina;
        std::function<void(Grilla&, const TablaTexto&)> totaliza;
        int columnaEtiqueta;
        QString etiqueta;
        Qt::Alignment alineacion;
    } casos[] = {
        {"Grilla", [](Grilla& g, const TablaTexto& t) { TotalizaPieGrilla(g, t, 4, 6); }, 3, QStringLiteral("Totales"), Qt::AlignHCenter},
        {"DosMonedas", [](Grilla& g, const TablaTexto& t) { TotalizaPieDosMonedas(g, t); }, 5, QStringLiteral("Totales"), Qt::AlignHCenter},
        {"TresColumnas", [](Grilla& g, const TablaTexto& t) { TotalizaPieTresColumnas(g, t); }, 2, QStringLiteral("Totales"), Qt::AlignHCenter},
        {"Asiento", [](Grilla& g, const TablaTexto& t) {
             double ml = 0, me = 0;
             TotalizaPieAsiento(g, t, ml, me);
         }, 5, QStringLiteral("Saldo del Asiento"), Qt::AlignRight},
        {"Movimiento", [](Grilla& g, const TablaTexto& t) { TotalizaPieMovimiento(g, t, QStringLiteral("E")); }, 2, QStringLiteral("Totales"), Qt::AlignHCenter},
        {"Comprobantes", [](Grilla& g, const TablaTexto& t) { TotalizaPieComprobantes(g, t, QStringLiteral("FC")); }, 2, QStringLiteral("3 Artículos"), Qt::AlignHCenter},
    };
    TablaTexto t(2, 21);
    for (int f = 0; f <= 2; ++f) {
        // Each cell is row plus column, so column 8 holds 8, 9 and 10. Column 6 is then
        // overwritten with D, the side TotalizaPieAsiento reads; with all rows on one side its
        // balance does not cancel out.
        for (int c = 0; c <= 21; ++c) t(f, c) = QString::number(f + c);
        t(f, 6) = QStringLiteral("D");
    }
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rutina);
        TDBGrid v;
        v.resize(500, 200);
        // Every column is right-aligned, so a centred label proves that the footer's own alignment
        // wins over the column's.
        for (int i = 0; i < 22; ++i) v.grilla().AgregaColumna(QString::number(i), QString::number(i)).Alignment = 1;
        v.show();
        c.totaliza(v.grilla(), t);
        Procesa();
        ASSERT_TRUE(v.pie()->isVisible());
        const QStringList textos = TextosPie(v);
        ASSERT_EQ(textos.size(), 22);
        EXPECT_EQ(textos[c.columnaEtiqueta], c.etiqueta);
        EXPECT_EQ(AlineacionPie(v, c.columnaEtiqueta), c.alineacion);
        int totales = 0;
        for (int i = 0; i < 22; ++i) {
            EXPECT_EQ(textos[i], v.grilla().Columna(i).FooterText) << i;
            // Only texts made up of digits, points, commas and minus signs count as totals, which
            // keeps "3 Artículos" and the other labels out.
            if (i != c.columnaEtiqueta && !textos[i].isEmpty() && textos[i].contains(QRegularExpression(QStringLiteral("^[\\d.,-]+$")))) {
                ++totales;
                EXPECT_EQ(AlineacionPie(v, i), Qt::AlignRight) << i;
            }
        }
        // Without a minimum, a routine that wrote no totals would pass the loop above unnoticed.
        EXPECT_GE(totales, 2);
    }
}

TEST_F(Zebrio, Paginas)
{
    // The last three arguments are passed by reference and changed. 25 rows do not fit in 12, so
    // the capacity drops to 10, the first data row moves to 2, and 25 / 10 rounds up to 3 pages.
    int capacidad = 12, primera = 1, paginas = 1;
    EXPECT_TRUE(CalculaCantidadPaginas(25, capacidad, primera, paginas));
    EXPECT_EQ(capacidad, 10);
    EXPECT_EQ(primera, 2);
    EXPECT_EQ(paginas, 3);
    // The previous call changed these variables, so they are set again. Ten rows fit on one page
    // and the capacity stays at 12.
    capacidad = 12;
    primera = paginas = 1;
    EXPECT_TRUE(CalculaCantidadPaginas(10, capacidad, primera, paginas));
    EXPECT_EQ(capacidad, 12);
    EXPECT_EQ(paginas, 1);
    // With a capacity of 2, taking off the same two rows would leave no room for data, and the
    // call reports failure.
    capacidad = 2;
    EXPECT_FALSE(CalculaCantidadPaginas(5, capacidad, primera, paginas));
}

TEST_F(Zebrio, ColumnasPorTipoYPais)
{
    // This global text is what the caption of the CUIT column is built from further down: "Número
    // de RUC".
    RutinasGenerales::LeyendaCuit = QStringLiteral("RUC");
    struct Caso {
        const char* tipo;
        const char* pais;
        QStringList antes;
        QStringList despues;
    };
    // Each case gives the fields before and after for a kind and a country. Columns not meant for
    // the pair go and the rest keep their order. The first case drops five neighbours in a row,
    // which would show a column being skipped as indexes shift. For B the FISCAL column is turned
    // into another field instead: NROORDEN for PC, and CONTROL for CC, which then appears twice.
    const std::vector<Caso> casos = {
        {"PC", " ", {"CUIT", "NROORDEN", "ABSORCIONRENTA", "ABSORCIONIVA", "ESTADOFISCO", "CDC", "CAI", "OPCIONFCE"}, {"CUIT", "CAI", "OPCIONFCE"}},
        {"PC", "U", {"RECFINML", "RECFINME", "IVANOIT1ML", "CDC", "OPCIONFCE"}, {"IVANOIT1ML"}},
        {"PC", "B", {"FISCAL", "CAI"}, {"NROORDEN", "CAI"}},
        {"PC", "Q", {"CDC", "OPCIONFCE", "CAI", "RECFINML"}, {"CAI", "RECFINML"}},
        {"CC", "B", {"FISCAL", "CONTROL"}, {"CONTROL", "CONTROL"}},
        {"AMI", " ", {"BULTOS", "INTERNO"}, {"INTERNO"}},
        {"AMI", "R", {"BULTOS", "INTERNO", "IMPINTML", "PERCIBML"}, {"INTERNO", "IMPINTML"}},
        {"P", "U", {"RETLIM", "RETSEGUR", "RETSUS", "FISCAL"}, {"RETLIM", "RETSEGUR", "FISCAL"}},
        {"P", "P", {"RETLIM", "RETSEGUR", "FISCAL"}, {"FISCAL"}},
        {"P", "R", {"FISCAL", "RETGAN"}, {"RETGAN"}},
        {"RT", "P", {"CAI", "VTOCAI", "ESTADOFISCO", "ABSORCION", "IMPRETENT2", "JURISDICCION"}, {"CAI", "VTOCAI", "ESTADOFISCO", "ABSORCION", "IMPRETENT2"}},
        {"A", " ", {"INTERNOFIJO", "TIPO"}, {"INTERNOFIJO", "TIPO"}},
        {"A", "C", {"INTERNOFIJO", "INTERNOVALOR", "TIPO"}, {"TIPO"}},
    };
    for (const auto& c : casos) {
        // The country is read from the global parameters when the routine runs, so it is set
        // before each call.
        ParametrosEmpresa.Pais = QString::fromLatin1(c.pais);
        Grilla g;
        Columnas(g, c.antes);
        AdaptaColumnasGrilla(QString::fromLatin1(c.tipo), QString(), g);
        EXPECT_EQ(Campos(g), c.despues) << c.tipo << " '" << c.pais << "'";
    }
    ParametrosEmpresa.Pais = QStringLiteral("B");
    Grilla b;
    Columnas(b, {"FISCAL"});
    AdaptaColumnasGrilla(QStringLiteral("PC"), QString(), b);
    EXPECT_EQ(b.Columna(0).Caption, QStringLiteral("Código Control"));
    EXPECT_EQ(b.Columna(0).Width, 1725);
    Grilla p;
    Columnas(p, {"FISCAL", "CUIT"});
    // The country is still B here. For kind P the FISCAL column stays and is only given another
    // caption, unlike in kind PC above.
    ConfiguraColumnasGrilla(QStringLiteral("P"), QString(), p);
    EXPECT_EQ(p.Columna(0).Caption, QStringLiteral("Computarizado"));
    EXPECT_EQ(p.Columna(1).Caption, QStringLiteral("Número de RUC"));
    ParametrosEmpresa.Pais = QStringLiteral("R");
    Grilla r;
    Columnas(r, {"INTERNO", "IMPINTML"});
    AdaptaColumnasGrilla(QStringLiteral("AMI"), QString(), r);
    EXPECT_EQ(r.Columna(0).Caption, QStringLiteral("I.S.C. ML"));
    EXPECT_EQ(r.Columna(1).Caption, QStringLiteral("I.S.C. ML"));
    ParametrosEmpresa.Pais = QStringLiteral("P");
    Grilla t;
    Columnas(t, {"ESTADOFISCO"});
    ConfiguraColumnasGrilla(QStringLiteral("RT"), QString(), t);
    EXPECT_EQ(t.Columna(0).Caption, QStringLiteral("Estado"));
}

TEST_F(Zebrio, ListasDeValores)
{
    ParametrosEmpresa.Pais = QStringLiteral(" ");
    Grilla g;
    Columnas(g, {"GENERADO", "FISCAL", "GASTOIMPORT", "CONDCOMPRA", "CODANULACION"});
    AdaptaColumnasGrilla(QStringLiteral("PC"), QString(), g);
    // The calls come in column order, which this comparison also checks. GASTOIMPORT goes through
    // its own hook, so its entry has no argument part.
    EXPECT_EQ(llamadas, (QStringList{"CargaSiNo:GENERADO:", "CargaTiposFiscal:FISCAL:", "AtributosGastos:GASTOIMPORT",
                                     "CargaCondicionesCompraVenta:CONDCOMPRA:C", "CargaCodigosAnulacion:CODANULACION:CP"}));
    // The list accumulates, so the first grid's calls are removed before the second grid is set
    // up. CODANULACION now gets "RT/CP/" where the PC grid passed "CP": the argument depends on
    // the kind.
    llamadas.clear();
    Grilla r;
    Columnas(r, {"ESTADOFISCO", "CODANULACION"});
    AdaptaColumnasGrilla(QStringLiteral("RT"), QString(), r);
    EXPECT_EQ(llamadas, (QStringList{"CargaEstadosFisco:ESTADOFISCO:R", "CargaCodigosAnulacion:CODANULACION:RT/CP/"}));
}

// Without a test's loader the code tables' own run: the request states of the
// customer and supplier grids too.
TEST_F(Zebrio, EstadosDeSolicitudConLosCargadoresPropios)
{
    CargaValoresColumna = nullptr;
    ParametrosEmpresa.Pais = QStringLiteral(" ");
    for (const char* tipo : {"C", "P"}) {
        Grilla g;
        Columnas(g, {"ESTADOCI", "PERSONA"});
        ConfiguraColumnasGrilla(QString::fromLatin1(tipo), QString(), g);
        QStringList items;
        // Value and text are joined so that a single comparison covers the codes, their
        // descriptions and their order.
        for (const auto& i : g.Valores().Columna(QStringLiteral("ESTADOCI"))->ValueItems())
            items << i.Value.toString() + QLatin1Char('=') + i.DisplayValue;
        EXPECT_EQ(items, (QStringList{"S=Solicitando", "A=Activo", "I=Inactivo", "E=Error", "N=Indeterminado"})) << tipo;
        EXPECT_GT(g.Valores().Columna(QStringLiteral("PERSONA"))->CantidadItems(), 0) << tipo;
    }
}

TEST_F(Zebrio, CodigoDeColumnas)
{
    // ExportaGrillaNet finds its output folder through this registry value, so it has to be stored
    // before the export. It points inside the test's own folder, where leer picks the files up.
    Registry::GrabaValor(QStringLiteral("Varios"), QStringLiteral("Carpeta Codigo Grillas"), Carpeta() + QStringLiteral("net"));
    Grilla g;
    g.Name = QStringLiteral("TDBGrid1");
    g.AgregaColumna(QStringLiteral("Nombre"), QStringLiteral("razonsoc")).Alignment = 0;
    auto& imp = g.AgregaColumna(QStringLiteral("Importe"), QStringLiteral("IMPORTE"));
    imp.Alignment = 1;
    imp.NumberFormat = QStringLiteral("#,##0.00");
    imp.Width = 1440;
    auto& fec = g.AgregaColumna(QStringLiteral("Alta"), QStringLiteral("FECALTA"));
    fec.Visible = false;
    fec.Alignment = 0;
    ASSERT_TRUE(ExportaGrillaNet(g, QStringLiteral("col"), 0));
    auto leer = [&](const char* n) { return QString::fromLatin1(Soporte::LeerBytes(Carpeta() + QStringLiteral("net/") + QString::fromLatin1(n))); };
    const QString estilos = leer("Tabla1DimCellStyle.txt");
    // Three columns but one style: only IMPORTE has a format and right alignment, while the other
    // two stay at alignment 0 and need none.
    EXPECT_EQ(estilos.count(QStringLiteral("Dim DataGridViewCellStyle")), 1);
    // Control names are "col" plus the field in capitals, so razonsoc comes out as colRAZONSOC.
    // The hidden column is listed as well and gets Visible = False in the third file.
    EXPECT_TRUE(estilos.contains(QStringLiteral("Me.TDBGrid1.Columns.AddRange(New System.Windows.Forms.DataGridViewColumn() {Me.colRAZONSOC, Me.colIMPORTE, Me.colFECALTA})")));
    EXPECT_EQ(leer("Tabla2DimColumns.txt").count(QStringLiteral("= New System.Windows.Forms.DataGridViewTextBoxColumn()")), 3);
    const QString def = leer("Tabla3DefCampos.txt");
    EXPECT_TRUE(def.contains(QStringLiteral("        Me.colFECALTA.HeaderText = \"Agregado\"\r\n")));
    EXPECT_EQ(def.count(QStringLiteral(".Visible = False")), 1);
    EXPECT_TRUE(def.contains(QStringLiteral("Me.colIMPORTE.Width = 105\r\n")));
    EXPECT_TRUE(def.contains(QStringLiteral("DataGridViewCellStyle1.Format = \"#,##0.00\"")));
}

TEST_F(Zebrio, ListasDeLasTablasDeCodigos)
{
    CargaValoresColumna = nullptr;
    ParametrosEmpresa.Pais = QStringLiteral(" ");
    TDBGrid vista;
    Grilla& g = vista.grilla();
    Columnas(g, {"GENERADO", "CODIGO"});
    g.DataMode = 1;
    // Highest indexes again: one row and two columns.
    g.Arreglo.Redim(0, 1);
    g.Arreglo(0, 0) = QStringLiteral("S");
    AdaptaColumnasGrilla(QStringLiteral("PC"), QString(), g);
    // the model answers the value-item interface of the code tables
    ColumnaGrilla* c = vista.modelo()->Columna(QStringLiteral("generado"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(vista.modelo()->Columna(5), nullptr);
    ASSERT_GT(c->CantidadItems(), 0);
    EXPECT_TRUE(c->Translate());
    // The cell holds the code S but must show the text from the loaded list. The next check makes
    // sure that text differs from the code, so an untranslated cell cannot pass.
    EXPECT_EQ(g.TextoCelda(0, 0), c->TextoMostrado(QStringLiteral("S")));
    EXPECT_NE(g.TextoCelda(0, 0), QStringLiteral("S"));
    // CODIGO has no list of its own, so loading the one for GENERADO must leave it without items.
    EXPECT_EQ(g.Valores().Columna(QStringLiteral("CODIGO"))->CantidadItems(), 0);
}
