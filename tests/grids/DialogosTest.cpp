// The grid dialogs and commands driven offscreen: find, sort, column filter,
// layout, the pop-up menu, the clipboard and the printer.
#include "BaseGrilla.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/MDIMenuPrincipal.h"
#include "data/Registry.h"
#include "grids/ComandosGrilla.h"
#include "grids/FRMBuscar.h"
#include "grids/FRMConfigurar.h"
#include "grids/FRMExcel.h"
#include "grids/FRMExcelSeleccionarHoja.h"
#include "grids/FRMExportar.h"
#include "grids/FRMFiltro.h"
#include "grids/FRMOrdenar.h"
#include "grids/ListaOpciones.h"
#include "grids/TDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

using namespace RutinasGrilla;

namespace {

// Builds the six in-memory rows the tests count on. SUR occurs in zero-based rows 1, 3 and 5, at
// the start of SURTIDOR and SURCOS but at the end of DEL SUR, so the match modes give different
// hits. SALDO falls as CODIGO rises: C1 has 60, C2 has 50, down to C6 with 10. The first row is
// left current.
RecordsetGrilla Clientes()
{
    std::vector<CampoGrilla> campos(3);
    campos[0] = {QStringLiteral("CODIGO"), TipoCampo::Texto, 10, {}};
    campos[1] = {QStringLiteral("NOMBRE"), TipoCampo::Texto, 80, {}};
    campos[2] = {QStringLiteral("SALDO"), TipoCampo::Doble, 0, {}};
    RecordsetGrilla rs = RecordsetGrilla::EnMemoria(campos);
    const char* nombres[] = {"NORTE SA", "SURTIDOR", "ESTE", "DEL SUR", "OESTE", "SURCOS"};
    for (int i = 0; i < 6; ++i)
        rs.AgregarFila({QStringLiteral("C%1").arg(i + 1), QString::fromLatin1(nombres[i]), double(10 * (6 - i))});
    rs.MoveFirst();
    return rs;
}

// Fixture with a three-column grid bound to the rows of Clientes. Tests run a grid command, let a
// hook play the user, then read the result from rs, from the grid or from the message boxes
// recorded by ui().
class Dialogos : public PruebaGrilla::ConUi {
protected:
    void SetUp() override
    {
        PruebaGrilla::ConUi::SetUp();
        vista = std::make_unique<TDBGrid>();
        vista->resize(600, 300);
        g().AgregaColumna(QStringLiteral("Código"), QStringLiteral("CODIGO"));
        g().AgregaColumna(QStringLiteral("Nombre"), QStringLiteral("NOMBRE"));
        g().AgregaColumna(QStringLiteral("Saldo"), QStringLiteral("SALDO"));
        rs = Clientes();
        g().Enlaza(rs);
    }
    void TearDown() override
    {
        // The grid goes before the base fixture is taken down, the reverse of the order in SetUp.
        vista.reset();
        PruebaGrilla::ConUi::TearDown();
    }
    Grilla& g() { return vista->grilla(); }
    std::unique_ptr<TDBGrid> vista;
    RecordsetGrilla rs;
    // A default-constructed connection for the commands that ask for one; the rows under test live
    // in memory.
    clsConexion nadie;
};

// Installs a hook that plays the user on the next dialog of type F. F has to be named in the call,
// because it cannot be deduced from a lambda. The hook stays installed until another replaces it.
template <class F>
void Conduce(std::function<void(F&)> accion)
{
    // The action is captured by value because the hook runs after this function has returned.
    AlMostrarDialogo = [accion](QDialog& d) {
        auto* f = dynamic_cast<F*>(&d);
        // A failed ASSERT returns from this lambda only: the action is skipped, but the test body
        // goes on.
        ASSERT_NE(f, nullptr);
        accion(*f);
        // An action that presses no closing button still gets its dialog ended, with 0, which is
        // QDialog::Rejected.
        if (d.isVisible()) d.done(0);
    };
}

} // namespace

TEST_F(Dialogos, BuscarPrimeroSiguienteYNinguno)
{
    // The grid's current column decides which field the dialog offers first, here NOMBRE.
    g().Col = 1;
    Conduce<FRMBuscar>([&](FRMBuscar& f) {
        EXPECT_EQ(f.COMCampo->currentData().toString(), QStringLiteral("NOMBRE"));
        // Index 2 matches the text anywhere in the value; without it DEL SUR would not be the
        // second hit.
        f.COMCompara->setCurrentIndex(2);
        f.COMBuscar->setEditText(QStringLiteral("SUR"));
        f.CMDFindFirst->click();
        EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("SURTIDOR"));
        EXPECT_EQ(g().FilaActual(), 1);
        EXPECT_TRUE(f.CMDFindNext->isEnabled());
        f.CMDFindNext->click();
        EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("DEL SUR"));
        f.CMDFindNext->click();
        EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("SURCOS"));
        // The three hits are used up, so this press shows a message, leaves SURCOS current and
        // disables the button until a new first search.
        f.CMDFindNext->click();
        EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No existen más ocurrencias para SUR"));
        EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("SURCOS"));
        EXPECT_FALSE(f.CMDFindNext->isEnabled());
        // a value that is not there
        f.COMBuscar->setEditText(QStringLiteral("OESTE SA"));
        f.COMCompara->setCurrentIndex(0);
        f.CMDFindFirst->click();
        EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No existe el valor buscado OESTE SA"));
        // A failed first search ends on record 1, not on the SURCOS row it started from.
        // AbsolutePosition counts from 1, while FilaActual above counts from 0.
        EXPECT_EQ(rs.AbsolutePosition(), 1);
        // backward from the last row, current row not skipped
        f.COMCompara->setCurrentIndex(1);
        f.COMDireccion->setCurrentIndex(1);
        f.COMBuscar->setEditText(QStringLiteral("SUR"));
        f.CMDFindFirst->click();
        EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("SURCOS"));
        // an empty number searches 0
        f.COMCampo->setCurrentIndex(2);
        f.COMBuscar->setEditText(QString());
        // BuscaValor gives the condition as text without running it; for a numeric field the value
        // goes in without quotes.
        EXPECT_EQ(f.BuscaValor(), QStringLiteral("SALDO = 0"));
    });
    BuscarEnGrilla(g(), rs);
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Busqueda"), QStringLiteral("00")), QStringLiteral("SUR"));
    // The test last chose mode 1, yet 0 is stored: the numeric field SALDO was picked after that.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Busqueda"), QStringLiteral("Compara")), QStringLiteral("0"));
}

// The find is read by the recordset, never by an engine: a backslash the
// MariaDB literal would double is still found.
TEST_F(Dialogos, BuscarSinLosEscapesDelMotor)
{
    // The engine name is global state, so it is kept here and put back after the search for the
    // tests that follow.
    const QString antes = ConstantesInicio::TipoBaseDatos;
    ConstantesInicio::TipoBaseDatos = QStringLiteral("MYSQL");
    rs.AgregarFila({QStringLiteral("C7"), QStringLiteral("A\\B"), 5.0});
    rs.MoveFirst();
    g().Col = 1;
    Conduce<FRMBuscar>([&](FRMBuscar& f) {
        for (int modo : {0, 1, 2}) {
            f.COMCompara->setCurrentIndex(modo);
            f.COMBuscar->setEditText(modo == 0 ? QStringLiteral("A\\B") : QStringLiteral("A\\"));
            f.CMDFindFirst->click();
            EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("A\\B")) << modo;
        }
    });
    BuscarEnGrilla(g(), rs);
    ConstantesInicio::TipoBaseDatos = antes;
    // A search without a hit shows a message box, so an empty list confirms that all three modes
    // found the row.
    EXPECT_EQ(ui().cajas.size(), 0u) << (ui().cajas.empty() ? std::string() : ui().Ultima().texto.toStdString());
}

TEST_F(Dialogos, HistorialDeVeintiunValores)
{
    // Fills slots 00 to 20 with V0 to V20. The key is padded to two digits, so 7 becomes 07.
    for (int i = 0; i <= 20; ++i)
        Registry::GrabaValor(QStringLiteral("Busqueda"), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("V%1").arg(i));
    Conduce<FRMBuscar>([&](FRMBuscar& f) {
        EXPECT_EQ(f.COMBuscar->count(), 21);
        f.COMBuscar->setEditText(QStringLiteral("NUEVO"));
        f.CMDFindFirst->click();
        EXPECT_EQ(f.COMBuscar->count(), 22);
    });
    BuscarEnGrilla(g(), rs);
    // The combo grew to 22 entries, but the store ends at slot 20: V20 keeps its place and slot 21
    // is not written.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Busqueda"), QStringLiteral("20")), QStringLiteral("V20"));
    EXPECT_TRUE(Registry::LeerValor(QStringLiteral("Busqueda"), QStringLiteral("21")).isEmpty());
    CampoGrilla a;
    a.Name = QStringLiteral("A");
    RecordsetGrilla vacio = RecordsetGrilla::EnMemoria({a});
    // With no rows the command answers with a message instead of a search.
    BuscarEnGrilla(g(), vacio);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No hay renglónes para buscar"));
}

TEST_F(Dialogos, OrdenarPorElDialogo)
{
    // The text before ORDER BY has to survive: the command replaces or removes the sort clause and
    // leaves GROUP BY X as it was.
    QString filtro, orden = QStringLiteral("GROUP BY X ORDER BY CODIGO");
    Conduce<FRMOrdenar>([&](FRMOrdenar& f) {
        ASSERT_EQ(f.LSTColumnas->count(), 3);
        f.LSTColumnas->setCurrentRow(1);
        // Button 1 adds the selected column in descending order, button 0 in ascending order.
        f.CMDAgregar[1]->click();
        f.LSTColumnas->setCurrentRow(1);
        f.CMDAgregar[0]->click();   // the same column again: refused
        EXPECT_EQ(f.LSTOrden->count(), 1);
        EXPECT_EQ(f.LSTOrden->item(0)->text(), QStringLiteral("Nombre DESC"));
        f.CMDAceptar->click();
    });
    OrdenarGrilla(nullptr, g(), rs, nadie, QStringLiteral("SELECT"), QString(), filtro, orden, nullptr);
    EXPECT_EQ(orden, QStringLiteral("GROUP BY X ORDER BY NOMBRE DESC"));
    rs.MoveFirst();
    // The rows themselves were sorted too. In descending order SURTIDOR comes before SURCOS,
    // because T is greater than C at the fourth letter.
    EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("SURTIDOR"));
    // cancel changes nothing; an empty list removes the clause
    Conduce<FRMOrdenar>([&](FRMOrdenar& f) { f.CMDCancelar->click(); });
    OrdenarGrilla(nullptr, g(), rs, nadie, QStringLiteral("SELECT"), QString(), filtro, orden, nullptr);
    EXPECT_EQ(orden, QStringLiteral("GROUP BY X ORDER BY NOMBRE DESC"));
    // The dialog does not start from the order applied earlier, so accepting it untouched means
    // accepting an empty list.
    Conduce<FRMOrdenar>([&](FRMOrdenar& f) { f.CMDAceptar->click(); });
    OrdenarGrilla(nullptr, g(), rs, nadie, QStringLiteral("SELECT"), QString(), filtro, orden, nullptr);
    EXPECT_EQ(orden, QStringLiteral("GROUP BY X"));
}

TEST_F(Dialogos, FiltroDeUnaColumna)
{
    QString filtro;
    Conduce<FRMFiltro>([&](FRMFiltro& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Filtrado por Nombre"));
        // NOMBRE is 80 characters wide, but the box takes at most 50.
        EXPECT_EQ(f.TXTDesdeT->maxLength(), 50);
        // Mode 2 compares with a single value instead of a range, and the first label changes its
        // text to say so.
        f.COMCompara->setCurrentIndex(2);
        EXPECT_EQ(f.Label[0]->text(), QStringLiteral("Filtrar el &valor"));
        f.TXTDesdeT->setText(QStringLiteral("SUR"));
        f.CMDFiltrar->click();
    });
    FiltroColumna(nullptr, g(), rs, nadie, QStringLiteral("SELECT"), QString(), filtro, QString(), 1, nullptr);
    // The column keeps its filter as one text, the value followed by the mode, and this is what
    // the grid holds between dialogs.
    EXPECT_EQ(g().Columna(1).FilterText, QStringLiteral("SUR | LIKE [%%]"));
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Filtrar"), QStringLiteral("Compara")), QStringLiteral("2"));
    // a number column: mode 0, the combo locked, a range
    Conduce<FRMFiltro>([&](FRMFiltro& f) {
        EXPECT_FALSE(f.COMCompara->isEnabled());
        // Both ends of the range belong to it: 30 and 50 are among the rows counted at the end.
        f.TXTDesdeN->setText(QStringLiteral("30"));
        f.TXTHastaN->setText(QStringLiteral("50"));
        f.CMDAceptar->click();
    });
    FiltroColumna(nullptr, g(), rs, nadie, QStringLiteral("SELECT"), QString(), filtro, QString(), 2, nullptr);
    EXPECT_EQ(g().Columna(2).FilterText, QStringLiteral("30 | 50"));
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Filtrar"), QStringLiteral("Compara")), QStringLiteral("0"));
    // "Anular y Filtrar" empties the column's text and filters again
    Conduce<FRMFiltro>([&](FRMFiltro& f) { f.Command1->click(); });
    FiltroColumna(nullptr, g(), rs, nadie, QStringLiteral("SELECT"), QString(), filtro, QString(), 1, nullptr);
    EXPECT_TRUE(g().Columna(1).FilterText.isEmpty());
    // Only the range on SALDO is left. C3, with 40, is back although its name has no SUR, so the
    // filter ran over all the rows and not over those the earlier filter had left.
    EXPECT_EQ(rs.RecordCount(), 3);   // 30, 40, 50
}

TEST_F(Dialogos, ConfigurarYCancelarDespuesDeAplicar)
{
    g().SelStartCol = 2;
    g().SelEndCol = 2;
    // The answers are used in order: No for the first press of cancel, Yes for the second.
    ui().respuestas = {Interfaz::vbNo, Interfaz::vbYes};
    bool seQuedo = false;
    Conduce<FRMConfigurar>([&](FRMConfigurar& f) {
        // The caption is passed in lower case and the title shows each word with a capital.
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Configurar Grilla [Lista De Clientes]"));
        ASSERT_EQ(f.LSTColumnas->count(), 3);
        EXPECT_EQ(f.LSTColumnas->item(2)->checkState(), Qt::Checked);   // the selected column
        f.OPTAlineacion->SetValor(QStringLiteral("3"));
        f.OPTSector->SetValor(QStringLiteral("A"));
        f.CMDAceptar->click();
        EXPECT_TRUE(f.Cambiado());
        f.CMDCancelar->click();   // No: stays
        // Noted here and checked after the command returns, since by then the second press has
        // closed the dialog.
        seQuedo = f.isVisible();
        f.CMDCancelar->click();   // Yes: leaves
    });
    ConfigurarGrilla(g(), rs, QStringLiteral("lista de clientes"));
    EXPECT_TRUE(seQuedo);
    // What was applied stays although the dialog was left through cancel. Option 3 is resolved by
    // the field's type, and for SALDO, a Doble, it gives 1; sector A reaches both the cells and
    // the heading.
    EXPECT_EQ(g().Columna(2).Alignment, 1);   // a number goes right
    EXPECT_EQ(g().Columna(2).HeadAlignment, 1);
    EXPECT_TRUE(RutinasGenerales::AuxiliarAlfa[0].isEmpty());
}

// A label with an access key and no control to hand it to shows a literal
// "&" ("A&rchivo", "&Nombre de la Hoja", "&Desde").
TEST_F(Dialogos, EtiquetasConTeclaDeAccesoTienenSuControl)
{
    // Returns the texts of the labels that have an access key but no buddy. Qt shows && as a plain
    // ampersand, so those pairs are removed first: "A && B" is not reported, "&Desde" without a
    // buddy is.
    auto sinControl = [](QWidget& f) {
        QStringList r;
        for (QLabel* l : f.findChildren<QLabel*>())
            if (QString(l->text()).remove(QStringLiteral("&&")).contains(QLatin1Char('&')) && !l->buddy()) r << l->text();
        return r;
    };
    FRMExcel excel;
    FRMExportar exportar;
    FRMExcelSeleccionarHoja hoja;
    FRMConfigurar configurar;
    FRMFiltro filtro;
    // The list type is spelled out because pointers to five different classes have no common type
    // to deduce. Comparing with an empty list makes a failure print the labels at fault.
    for (QWidget* f : std::initializer_list<QWidget*>{&excel, &exportar, &hoja, &configurar, &filtro})
        EXPECT_EQ(sinControl(*f), QStringList()) << f->objectName().toStdString();
}

TEST_F(Dialogos, MenuYPortapapeles)
{
    auto& m = MDIMenuPrincipal::Instancia();
    bool habilitadoSort = true;
    // Stands in for the user while the menu is open. The enabled state has to be read here,
    // because the items are all enabled again once the menu closes.
    MostrarMenu = [&](QMenu&) {
        habilitadoSort = m.XMenu3[1]->isEnabled();
        m.XMenu3[15]->trigger();
    };
    // Row 1 is marked before row 0, and the copied text keeps that order: C2 comes before C1.
    g().SelBookmarks = {g().MarcaDeFila(1), g().MarcaDeFila(0)};
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbNo};
    QString filtro, orden;
    MenuGrilla(nullptr, g(), rs, QStringLiteral("Clientes"), nadie, QStringLiteral("SELECT"), QString(), filtro, orden, nullptr);
    EXPECT_TRUE(habilitadoSort);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("C2\tSURTIDOR\t50\r\nC1\tNORTE SA\t60\r\n"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Se ha(n) copiado 2 renglón(es) al Portapapeles."));
    EXPECT_TRUE(RutinasGenerales::ComandoMenuGrilla.isEmpty());
    EXPECT_TRUE(m.XMenu3[13]->isEnabled());   // every item enabled again after the menu
    // a dismissed menu runs nothing
    const size_t cajas = ui().cajas.size();
    MostrarMenu = [](QMenu&) {};
    MenuGrilla(nullptr, g(), rs, QStringLiteral("Clientes"), nadie, QStringLiteral("SELECT"), QString(), filtro, orden, nullptr);
    // No new message box means that no command ran, the one triggered earlier included.
    EXPECT_EQ(ui().cajas.size(), cajas);
    // one cell
    g().Col = 1;
    // Rows count from 0, so 3 is the fourth one, C4, and with column 1 the cell is DEL SUR.
    g().SetFilaActual(3);
    CopiaCeldaPortapapeles(g());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("DEL SUR"));
}

TEST_F(Dialogos, ImprimeEnPdf)
{
    const QString pdf = Carpeta() + QStringLiteral("grilla.pdf");
    // The hook sends the print job to a PDF file, so no printer is needed. It captures pdf by
    // reference and is therefore cleared as soon as the job is done.
    PreparaImpresora = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    ExportarImpresora(g(), QStringLiteral("Clientes"));
    PreparaImpresora = nullptr;
    QProcess t;
    // The final "-" makes pdftotext write to standard output, and -layout keeps the text of one
    // printed row together.
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The printing has already run at this point; without the tool only the check of its text is
    // skipped.
    if (!t.waitForStarted(5000)) GTEST_SKIP() << "pdftotext missing";
    ASSERT_TRUE(t.waitForFinished(30000));
    const QString texto = QString::fromUtf8(t.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Clientes"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Fecha y Hora:")));
    EXPECT_TRUE(texto.contains(QStringLiteral("SURTIDOR")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Page: 1")));
}
