// The filter bar of the grid view offscreen: texts typed into its cells or
// filled by the column filter dialog, applied and removed through the pop-up
// menu, give the rows of the same plain query.
#include "BaseGrilla.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/MDIMenuPrincipal.h"
#include "grids/ComandosGrilla.h"
#include "grids/FRMFiltro.h"
#include "grids/RutinasGrilla.h"
#include "grids/TDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>

using PruebaGrilla::Motor;

namespace {

// Three passes let work queued during one pass, such as a repaint after a layout change, be
// handled before the caller looks at the view.
void Procesa()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A left click at a point of a widget.
void Pulsa(QWidget* w, const QPoint& p)
{
    // sendEvent delivers at once, so both handlers have run when Pulsa returns. The release lists
    // no held buttons because the left one is already up.
    QMouseEvent pulsa(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &pulsa);
    QMouseEvent suelta(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &suelta);
}

// The tests start from 40 AUDITA rows. rs, filtro and orden belong to the fixture so that opening
// the query, the menu command and the dialog work on one shared state.
class BarraFiltro : public PruebaGrilla::ConBase {
protected:
    void SetUp() override
    {
        PruebaGrilla::ConBase::SetUp();
        // A failed assertion or a skip in the base SetUp leaves only that function; without this
        // check the rows would go to a connection that may not be open.
        if (HasFatalFailure() || IsSkipped()) return;
        // The four keys repeat, ten rows each: row 1 is ZONA SUR, row 2 NORTE, row 5 ZONA SUR
        // again. SUR occurs in three of them, and D'SUR AUSTRAL brings a quote into the filter
        // text.
        LlenaAudita(40, {QStringLiteral("ZONA SUR"), QStringLiteral("NORTE"), QStringLiteral("SURESTE"),
                         QStringLiteral("D'SUR AUSTRAL")});
    }
    void Prepara(TDBGrid& v)
    {
        v.resize(640, 400);
        Grilla& g = v.grilla();
        // Columns follow the field order of base, so the tests' index 0 is SECUENCIA and 3 is
        // CLAVE. Usuario gets no button, which BotonDelFiltroYEscape relies on.
        g.AgregaColumna(QStringLiteral("Nro"), QStringLiteral("SECUENCIA")).FilterButton = true;
        g.AgregaColumna(QStringLiteral("Usuario"), QStringLiteral("USUARIO"));
        g.AgregaColumna(QStringLiteral("Fecha"), QStringLiteral("FECHA"));
        g.AgregaColumna(QStringLiteral("Clave"), QStringLiteral("CLAVE")).FilterButton = true;
        for (int i = 0; i < 4; ++i) g.Columna(i).Width = 2000;
        g.FilterBar = true;
        g.AvisaColumnas();
        v.show();
        Procesa();
    }
    // A click on a column's filter cell, the text typed, then Enter or Escape.
    static void Teclea(TDBGrid& v, int columna, const QString& texto, int final = Qt::Key_Return)
    {
        auto* c = v.cabecera();
        const QRect celda = c->CeldaFiltro(columna);
        ASSERT_FALSE(celda.isEmpty());
        Pulsa(c->viewport(), QPoint(celda.left() + 4, celda.center().y()));
        QLineEdit* e = c->EditorFiltro();
        ASSERT_NE(e, nullptr);
        // Ctrl+A selects what the cell already holds, so the first typed character replaces it;
        // otherwise 99 would be mixed into an existing 10 | 12.
        QKeyEvent todo(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(e, &todo);
        for (QChar ch : texto) {
            // Key code 0 is enough because QLineEdit inserts the event's text, so characters such
            // as | and % need no code of their own.
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &k);
        }
        QKeyEvent fin(QEvent::KeyPress, final, Qt::NoModifier);
        QApplication::sendEvent(e, &fin);
        EXPECT_EQ(c->EditorFiltro(), nullptr);
        Procesa();
    }
    // The pop-up command: 3 "&Filtrar", 4 "&Eliminar los Filtros".
    void Comando(TDBGrid& v, int item)
    {
        auto& m = MDIMenuPrincipal::Instancia();
        // Stands in for the pop-up: it triggers the wanted action instead of waiting for a user.
        // It stays installed until the next call or TearDown.
        RutinasGrilla::MostrarMenu = [&m, item](QMenu&) { m.XMenu3[item]->trigger(); };
        RutinasGenerales::ComandoMenuGrilla.clear();
        RutinasGrilla::MenuGrilla(nullptr, v.grilla(), rs, QString(), *con, base, QString(), filtro, orden, nullptr);
        Procesa();
    }
    std::vector<int> Filas(TDBGrid& v)
    {
        // The model can hand over rows in portions and rowCount covers just those loaded, so the
        // rest is fetched first.
        auto* m = v.model();
        while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
        std::vector<int> r;
        for (int f = 0; f < m->rowCount(); ++f) r.push_back(m->data(m->index(f, 0), Qt::EditRole).toInt());
        return r;
    }
    std::vector<int> Consulta(const QString& donde)
    {
        std::vector<int> r;
        QSqlQuery q(con->ConexionActiva());
        // Sorted as orden sorts the grid, because the two vectors are compared element by element.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT SECUENCIA FROM AUDITA WHERE ") + donde + QStringLiteral(" ORDER BY SECUENCIA")));
        while (q.next()) r.push_back(q.value(0).toInt());
        return r;
    }
    RecordsetGrilla rs;
    QString filtro;
    QString orden = QStringLiteral("ORDER BY SECUENCIA");
    const QString base = QStringLiteral("SELECT SECUENCIA, USUARIO, FECHA, CLAVE FROM AUDITA");
};

} // namespace

TEST_P(BarraFiltro, TextosTecleadosFiltranComoLaConsulta)
{
    struct Caso {
        std::vector<std::pair<int, QString>> textos;   // column, typed text
        QString donde;                                 // the same rows as a plain query
    } casos[] = {
        {{{0, QStringLiteral("5 | 25")}, {3, QStringLiteral("SUR | LIKE [%%]")}},
         QStringLiteral("SECUENCIA BETWEEN 5 AND 25 AND CLAVE LIKE '%SUR%'")},
        {{{3, QStringLiteral("ZONA | LIKE [%]")}}, QStringLiteral("CLAVE LIKE 'ZONA%'")},
        {{{1, QStringLiteral("U012")}}, QStringLiteral("USUARIO = 'U012'")},
        {{{1, QStringLiteral("U003 | U020")}, {3, QStringLiteral("NORTE")}},
         QStringLiteral("USUARIO BETWEEN 'U003' AND 'U020' AND CLAVE = 'NORTE'")},
        {{{3, QStringLiteral("D'SUR | LIKE [%]")}}, QStringLiteral("CLAVE LIKE 'D''SUR%'")},
        // typed text stays a value: no row has this key, and the table is whole
        {{{3, QStringLiteral("x' OR '1'='1")}}, QStringLiteral("CLAVE = 'x'' OR ''1''=''1'")},
    };
    for (int ubicacion : {2, 3}) {
        ConstantesInicio::UbicacionCursorDatos = ubicacion;
        TDBGrid v;
        Prepara(v);
        // filtro outlives the view, so the second turn must not begin with what the first left in
        // it.
        filtro.clear();
        ASSERT_TRUE(RutinasGrilla::AbreConsultaGrilla(v.grilla(), rs, *con, base, QString(), filtro, orden));
        for (const auto& c : casos) {
            SCOPED_TRACE(c.donde.toStdString() + " ubicacion " + std::to_string(ubicacion));
            for (const auto& [columna, texto] : c.textos) Teclea(v, columna, texto);
            // Checked once all cells are typed, so a text lost while the next cell was being
            // edited is noticed.
            for (const auto& [columna, texto] : c.textos) EXPECT_EQ(v.grilla().Columna(columna).FilterText, texto);
            Comando(v, 3);
            // The plain query must drop at least one row, or a filter that did nothing would pass.
            // In the first case 21 rows lie between 5 and 25, and five of them (6, 10, 14, 18, 22)
            // are NORTE, which leaves 16.
            EXPECT_LT(Consulta(c.donde).size(), 40u);
            EXPECT_EQ(Filas(v), Consulta(c.donde));
            // "Eliminar los Filtros" empties exactly the bar's texts and shows every row
            Comando(v, 4);
            for (int i = 0; i < 4; ++i) EXPECT_TRUE(v.grilla().Columna(i).FilterText.isEmpty()) << i;
            EXPECT_EQ(Filas(v).size(), 40u);
        }
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AUDITA")).toInt(), 40);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(BarraFiltro, BotonDelFiltroYEscape)
{
    TDBGrid v;
    Prepara(v);
    ASSERT_TRUE(RutinasGrilla::AbreConsultaGrilla(v.grilla(), rs, *con, base, QString(), filtro, orden));
    // the column without a button has none; the owning form answers the button
    EXPECT_TRUE(v.cabecera()->BotonFiltro(1).isEmpty());
    const QRect boton = v.cabecera()->BotonFiltro(0);
    ASSERT_FALSE(boton.isEmpty());
    // The signal carries just the column; this lambda plays the form and opens the dialog with the
    // fixture's query. With v as context, the connection ends when the view does.
    QObject::connect(&v, &TDBGrid::FiltroPedido, &v, [&](int columna) {
        RutinasGrilla::FiltroColumna(nullptr, v.grilla(), rs, *con, base, QString(), filtro, orden, columna, nullptr);
    });
    RutinasGrilla::AlMostrarDialogo = [](QDialog& d) {
        auto* f = dynamic_cast<FRMFiltro*>(&d);
        ASSERT_NE(f, nullptr);
        f->TXTDesdeN->setText(QStringLiteral("10"));
        f->TXTHastaN->setText(QStringLiteral("12"));
        f->CMDAceptar->click();
        // If the accept button leaves the dialog open, it is closed here so that the run does not
        // wait on it; the text check further down then decides.
        if (d.isVisible()) d.done(0);
    };
    auto* c = v.cabecera();
    Pulsa(c->viewport(), boton.center());
    Procesa();
    EXPECT_EQ(v.grilla().Columna(0).FilterText, QStringLiteral("10 | 12"));
    EXPECT_EQ(c->EditorFiltro(), nullptr);
    // the bar's cell holds the dialog's text
    c->EditaFiltro(0);
    ASSERT_NE(c->EditorFiltro(), nullptr);
    EXPECT_EQ(c->EditorFiltro()->text(), QStringLiteral("10 | 12"));
    // Closed before Teclea clicks the same cell, so that the editor found there comes from its own
    // click.
    c->TerminaEdicion(false);
    // Escape drops what was typed; the dialog's text is the bar's own
    Teclea(v, 0, QStringLiteral("99"), Qt::Key_Escape);
    EXPECT_EQ(v.grilla().Columna(0).FilterText, QStringLiteral("10 | 12"));
    Comando(v, 3);
    // The dialog only wrote the text 10 | 12; command 3 turns it into a range with both ends
    // included.
    EXPECT_EQ(Filas(v), (std::vector<int>{10, 11, 12}));
}

// The third argument names each instance after its engine, sqlite or postgresql; googletest
// accepts just letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Motores, BarraFiltro, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaGrilla::NombreMotor(i.param)); });
