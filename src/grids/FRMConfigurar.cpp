/*
 * Lets the user change how the active grid looks and keep the result. Column alignment goes
 * straight to GrillaActiva through AplicarAlineacion, while fonts, colours and dividers are tried
 * on the preview TDBGrid1 and reach the grid when AplicarColores copies them. Guardar then stores
 * the active grid under titulo_, and cambiado_ records whether something applied is still unsaved,
 * which Cancelar asks about. The third tab works apart from this: TDBGrid2 holds the general look
 * and has its own save and reset buttons. The constructor needs GrillaActiva, ClonGrilla and
 * RG::AuxiliarAlfa[0] set beforehand.
 */
#include "grids/FRMConfigurar.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesFormularios.h"
#include "grids/ComandosGrilla.h"
#include "grids/ListaOpciones.h"
#include "grids/TDBGrid.h"
#include "platform/Interfaz.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace RutinasGrilla;
namespace RG = RutinasGenerales;

// Asks for a font, starting from the one given. Returns false on cancel and leaves l as it was.
// Being a std::function, it can be replaced by another way of asking.
std::function<bool(LetraGrilla&)> FRMConfigurar::PideLetra = [](LetraGrilla& l) {
    QFont f(l.Nombre);
    f.setPointSizeF(l.Tamanio);
    f.setBold(l.Negrita);
    bool ok = false;
    const QFont r = QFontDialog::getFont(&ok, f);
    if (!ok) return false;
    l.Nombre = r.family();
    l.Tamanio = r.pointSizeF();
    l.Negrita = r.bold();
    return true;
};
// Colours are kept with red in the lowest byte, then green, then blue. 0xFF8000 therefore opens as
// red 0, green 128, blue 255, and choosing the same colour packs back to 0xFF8000. On cancel the
// original number is returned untouched.
std::function<qint64(qint64)> FRMConfigurar::PideColor = [](qint64 c) {
    const QColor q = QColorDialog::getColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    if (!q.isValid()) return c;
    return qint64(q.red()) | (qint64(q.green()) << 8) | (qint64(q.blue()) << 16);
};

namespace {
QPushButton* Boton(const QString& t, QWidget* p) { return new QPushButton(t, p); }
// A label whose access key moves to its control.
QLabel* Etiqueta(const QString& t, QWidget* control, QWidget* p)
{
    auto* l = new QLabel(t, p);
    l->setBuddy(control);
    return l;
}
// Turns the alignment option into the grid's code, where 0 is left, 1 is right and 2 is centre;
// options "1" and "2" thus come out swapped. For the automatic option the field type decides: 7,
// 133 and 135 are centred, text goes left and the rest goes right. With no field behind the column
// (hay false) it is left.
int Alinear(const QString& opcion, int tipo, bool hay)
{
    if (opcion == QLatin1String("0")) return 0;
    if (opcion == QLatin1String("1")) return 2;
    if (opcion == QLatin1String("2")) return 1;
    if (!hay) return 0;
    if (tipo == 7 || tipo == 133 || tipo == 135) return 2;
    if (TipoCampo::EsTexto(tipo)) return 0;
    return 1;
}
} // namespace

// Fills a divider list and selects valor. The style number travels as item data, so the order of
// the entries is free. A number not listed, such as 5, selects entry "6".
void FRMConfigurar::LlenaDivisores(QComboBox* c, int valor)
{
    c->clear();
    const char* items[][2] = {{"Sin Divisiones", "0"}, {"Negro", "1"}, {"Gris Oscuro", "2"},
                              {"Sobre Relieve", "3"}, {"Bajo Relieve", "4"}, {"Gris Claro", "6"}};
    for (auto& it : items) c->addItem(QString::fromUtf8(it[0]), QString::fromLatin1(it[1]));
    const int i = c->findData(QString::number(valor));
    c->setCurrentIndex(i >= 0 ? i : c->findData(QStringLiteral("6")));
}

// Builds the three tabs, loads both previews from their grids, and connects the signals last, so
// that setting the initial values does not write back into the previews.
FRMConfigurar::FRMConfigurar(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMConfigurar"));
    Interfaz::RelojArena(true);
    Grilla* g = GrillaActiva;
    TABDatos = new QTabWidget(this);
    // tab 0
    auto* t0 = new QWidget;
    LSTColumnas = new QListWidget(t0);
    CMDMarcar = Boton(QStringLiteral("&Marcar Todas"), t0);
    CMDDesmarca = Boton(QStringLiteral("&Desmarcar Todas"), t0);
    CMDSeleccionadas = Boton(QStringLiteral("Ma&rcar Seleccionadas"), t0);
    OPTAlineacion = new ListaOpciones(QStringLiteral("Al&ineación"), t0);
    OPTAlineacion->Agrega(QStringLiteral("0"), QStringLiteral("A Izquierda"));
    OPTAlineacion->Agrega(QStringLiteral("1"), QStringLiteral("Centrado"));
    OPTAlineacion->Agrega(QStringLiteral("2"), QStringLiteral("A Derecha"));
    // Automatic alignment; disabled further down when no field types can be read.
    OPTAlineacion->Agrega(QStringLiteral("3"), QStringLiteral("Automático"));
    OPTSector = new ListaOpciones(QStringLiteral("&Sectores"), t0);
    // These letters are tested by AplicarAlineacion: E touches the header, F the rows and footer,
    // A both.
    OPTSector->Agrega(QStringLiteral("E"), QStringLiteral("Encabezado"));
    OPTSector->Agrega(QStringLiteral("F"), QStringLiteral("Renglónes"));
    OPTSector->Agrega(QStringLiteral("A"), QStringLiteral("Ambos"));
    CMDAceptar = Boton(QStringLiteral("&Aplicar"), t0);
    auto* l0 = new QGridLayout(t0);
    l0->addWidget(LSTColumnas, 0, 0, 4, 1);
    l0->addWidget(CMDMarcar, 0, 1);
    l0->addWidget(CMDDesmarca, 1, 1);
    l0->addWidget(CMDSeleccionadas, 2, 1);
    l0->addWidget(OPTAlineacion, 0, 2, 2, 1);
    l0->addWidget(OPTSector, 2, 2, 2, 1);
    l0->addWidget(CMDAceptar, 4, 2);
    TABDatos->addTab(t0, QStringLiteral("Ali&near Columnas"));
    // tab 1
    auto* t1 = new QWidget;
    TDBGrid1 = new TDBGrid(t1);
    CMDLetraHead = Boton(QStringLiteral("Letra &Título Columnas"), t1);
    CMDLetraRows = Boton(QStringLiteral("Letra &Renglónes"), t1);
    CMDColorFondo = Boton(QStringLiteral("Color &Renglónes"), t1);
    CMDColorFondoAlternado = Boton(QStringLiteral("Color &Renglónes Alternados"), t1);
    CMDColorSeleccionada = Boton(QStringLiteral("Color Renglón &Seleccionado"), t1);
    CHKAlternarEstilo = new QCheckBox(QStringLiteral("Al&ternar los Renglónes"), t1);
    COMEstiloFilas = new QComboBox(t1);
    COMEstiloColumnas = new QComboBox(t1);
    SPNLineas = new QSpinBox(t1);
    // A grid with more header lines than 2 shows 2 here; the preview keeps its own number until
    // the user changes this box.
    SPNLineas->setRange(1, 2);
    CMDAceptarColor = Boton(QStringLiteral("&Aplicar"), t1);
    CMDRestablecer = Boton(QStringLiteral("&Valores por Defecto"), t1);
    auto* l1 = new QGridLayout(t1);
    l1->addWidget(TDBGrid1, 0, 0, 6, 1);
    int f = 0;
    // The list order gives the layout rows, 0 to 5, beside the preview.
    for (QWidget* w : std::initializer_list<QWidget*>{CMDLetraHead, CMDLetraRows, CMDColorFondo, CMDColorFondoAlternado,
                                                      CMDColorSeleccionada, CHKAlternarEstilo})
        l1->addWidget(w, f++, 1);
    l1->addWidget(Etiqueta(QStringLiteral("&Divisor de Renglónes"), COMEstiloFilas, t1), 6, 0);
    l1->addWidget(COMEstiloFilas, 6, 1);
    l1->addWidget(Etiqueta(QStringLiteral("&Divisor de Columnas"), COMEstiloColumnas, t1), 7, 0);
    l1->addWidget(COMEstiloColumnas, 7, 1);
    l1->addWidget(Etiqueta(QStringLiteral("Líneas Encabe&zado"), SPNLineas, t1), 8, 0);
    l1->addWidget(SPNLineas, 8, 1);
    l1->addWidget(CMDAceptarColor, 9, 0);
    l1->addWidget(CMDRestablecer, 9, 1);
    TABDatos->addTab(t1, QStringLiteral("&Letras y Colores"));
    // tab 2
    auto* t2 = new QWidget;
    TDBGrid2 = new TDBGrid(t2);
    // The position in this array is the index in CMDColor, and the connections below tie each
    // index to one colour of the grid. Reordering the texts means reordering those connections;
    // the same goes for letras and CMDLetra.
    const char* colores[] = {"Color &Título de las Columnas", "Color Barra de &Filtro", "Color &Renglónes",
                             "Color Renglón &Seleccionado", "Color Area &Vacía", "Color &Renglónes Alternados"};
    const char* letras[] = {"Letra &Título Columnas", "Letra Barra de &Filtro", "Letra &Renglónes", "Letra Renglón del &Pie"};
    auto* l2 = new QGridLayout(t2);
    l2->addWidget(TDBGrid2, 0, 0, 6, 1);
    for (int i = 0; i < 6; ++i) {
        CMDColor[i] = Boton(QString::fromUtf8(colores[i]), t2);
        l2->addWidget(CMDColor[i], i, 1);
    }
    for (int i = 0; i < 4; ++i) {
        CMDLetra[i] = Boton(QString::fromUtf8(letras[i]), t2);
        l2->addWidget(CMDLetra[i], i, 2);
    }
    CHKApariencia = new QCheckBox(QStringLiteral("Apariencia &3D"), t2);
    CHKAlternarEstilos = new QCheckBox(QStringLiteral("A&lternar los Renglónes"), t2);
    COMEstiloFilasGeneral = new QComboBox(t2);
    COMEstiloColumnasGeneral = new QComboBox(t2);
    CMDGuardarGeneral = Boton(QStringLiteral("G&uardar Configuración"), t2);
    CMDRestablecerGeneral = Boton(QStringLiteral("&Valores por Defecto"), t2);
    l2->addWidget(CHKApariencia, 6, 1);
    l2->addWidget(CHKAlternarEstilos, 6, 2);
    l2->addWidget(Etiqueta(QStringLiteral("&Divisor de Renlónes"), COMEstiloFilasGeneral, t2), 7, 1);
    l2->addWidget(COMEstiloFilasGeneral, 7, 2);
    l2->addWidget(Etiqueta(QStringLiteral("&Divisor de Columnas"), COMEstiloColumnasGeneral, t2), 8, 1);
    l2->addWidget(COMEstiloColumnasGeneral, 8, 2);
    l2->addWidget(CMDGuardarGeneral, 9, 1);
    l2->addWidget(CMDRestablecerGeneral, 9, 2);
    TABDatos->addTab(t2, QStringLiteral("Con&figuración General "));
    CMDGuardar = Boton(QStringLiteral("&Guardar"), this);
    CMDCancelar = Boton(QStringLiteral("&Cancelar"), this);
    auto* l = new QGridLayout(this);
    l->addWidget(TABDatos, 0, 0, 1, 3);
    l->addWidget(CMDGuardar, 1, 1);
    l->addWidget(CMDCancelar, 1, 2);

    RG::InicioFormulario(this, false);
    // Runs before the general tab's boxes are set, because they take their state from this grid.
    RutinasGrilla::IniciaGrilla(TDBGrid2->grilla());
    // The automatic option needs the field type from ClonGrilla, so it is offered only for a grid
    // in DataMode 0 with the recordset open.
    if (!g || g->DataMode != 0 || !ClonGrilla.IsOpen()) OPTAlineacion->Opcion(QStringLiteral("3"))->setEnabled(false);
    TABDatos->setCurrentIndex(0);
    // Besides the window title, this text is the name under which the grid's configuration is
    // saved and erased, so the caller must set it before opening the dialog.
    titulo_ = RG::AuxiliarAlfa[0].trimmed();
    setWindowTitle(QStringLiteral("Configurar Grilla [") + titulo_ + QLatin1Char(']'));

    // the grid's own preview: its looks and its first two columns
    Grilla& p = TDBGrid1->grilla();
    p.DataMode = 1;
    if (g) {
        p.HeadFont = g->HeadFont;
        p.Font = g->Font;
        p.AlternatingRowStyle = g->AlternatingRowStyle;
        p.BackColor = g->BackColor;
        p.EvenRowBackColor = g->EvenRowBackColor;
        p.HeadLines = g->HeadLines;
        p.RowDividerStyle = g->RowDividerStyle;
        p.SelectedBackColor = g->SelectedBackColor;
        p.HighlightBackColor = g->HighlightBackColor;
        // The arguments are the highest indexes: one row, 0, with columns 0 and 1.
        p.Arreglo.Redim(0, 1);
        for (int i = 0; i < 2 && i < g->CantidadColumnas(); ++i) {
            auto& c = p.AgregaColumna(g->Columna(i).Caption, g->Columna(i).DataField);
            c.Width = g->Columna(i).Width;
            c.HeadAlignment = g->Columna(i).HeadAlignment;
            c.Alignment = g->Columna(i).Alignment;
            // One divider style serves the whole grid, so it is read from the first column;
            // AplicarColores writes it back to every column.
            c.DividerStyle = g->Columna(0).DividerStyle;
            // Shows the current row's text as the sample, or row 0 when the grid has no current
            // row.
            p.Arreglo(0, i) = g->TextoCelda(std::max(0, g->FilaActual()), i);
        }
        p.ApproxCount = p.Arreglo.UBoundFilas();
        // Lists the columns in display order, finding for each position k the column whose Order
        // is k. Orders 1, 0, 2 list column 1, then 0, then 2. Hidden columns and those with a
        // blank caption are left out.
        for (int k = 0; k < g->CantidadColumnas(); ++k) {
            int i = -1;
            for (int x = 0; x < g->CantidadColumnas() && i < 0; ++x)
                if (g->Columna(x).Order == k) i = x;
            if (i < 0 || !g->Columna(i).Visible || g->Columna(i).Caption.trimmed().isEmpty()) continue;
            // Passing the list as parent inserts the item and makes the list its owner. Two spaces
            // are added to the caption, which is why later comparisons trim both sides.
            auto* it = new QListWidgetItem(g->Columna(i).Caption + QStringLiteral("  "), LSTColumnas);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
    }
    p.AvisaDatos();
    CHKAlternarEstilo->setChecked(p.AlternatingRowStyle);
    SPNLineas->setValue(p.HeadLines);
    // A SelStartCol of -1 means no columns are selected in the grid; otherwise they start out
    // checked.
    if (!g || g->SelStartCol == -1) CMDSeleccionadas->setEnabled(false);
    else MarcarSeleccionadas();
    LlenaDivisores(COMEstiloFilas, p.RowDividerStyle);
    // With no columns there is no divider to read and 2 is used, the same fallback as in
    // AplicarColores.
    LlenaDivisores(COMEstiloColumnas, p.CantidadColumnas() > 0 ? p.Columna(0).DividerStyle : 2);
    Grilla& q = TDBGrid2->grilla();
    q.DataMode = 1;
    // A single cell is enough: this preview has one column and one row, with a footer and filter
    // text so that those parts can be seen too.
    q.Arreglo.Redim(0, 0);
    q.Arreglo(0, 0) = QStringLiteral("Renglón Seleccionado");
    q.AgregaColumna(QStringLiteral("Título de la Columna"), QString()).FooterText = QStringLiteral("Renglón del Pie");
    q.Columna(0).FilterText = QStringLiteral("Barra de Filtro");
    q.AvisaDatos();
    CHKApariencia->setChecked(q.Appearance == 1);
    CHKAlternarEstilos->setChecked(q.AlternatingRowStyle);
    LlenaDivisores(COMEstiloFilasGeneral, q.RowDividerStyle);
    LlenaDivisores(COMEstiloColumnasGeneral, q.Columna(0).DividerStyle);

    // The general tab has its own save button, so the grid's Guardar is switched off while it is
    // shown.
    connect(TABDatos, &QTabWidget::currentChanged, this, [this](int t) { CMDGuardar->setEnabled(t != 2); });
    connect(CMDMarcar, &QPushButton::clicked, this, [this]() {
        for (int i = 0; i < LSTColumnas->count(); ++i) LSTColumnas->item(i)->setCheckState(Qt::Checked);
        LSTColumnas->setCurrentRow(0);
    });
    connect(CMDDesmarca, &QPushButton::clicked, this, [this]() {
        for (int i = 0; i < LSTColumnas->count(); ++i) LSTColumnas->item(i)->setCheckState(Qt::Unchecked);
        LSTColumnas->setCurrentRow(0);
    });
    connect(CMDSeleccionadas, &QPushButton::clicked, this, &FRMConfigurar::MarcarSeleccionadas);
    connect(CMDAceptar, &QPushButton::clicked, this, &FRMConfigurar::AplicarAlineacion);
    // Works on a copy and assigns it only on success, so a cancelled choice cannot leave the grid
    // with a half-changed font.
    auto letra = [this](LetraGrilla& l) {
        LetraGrilla x = l;
        if (PideLetra && PideLetra(x)) l = x;
    };
    // Needs no success flag: PideColor returns the old colour when the choice is cancelled.
    auto color = [](qint64& c) {
        if (PideColor) c = PideColor(c);
    };
    // From here to the header lines box the handlers change just the preview; the active grid
    // stays as it is until CMDAceptarColor is pressed.
    connect(CMDLetraHead, &QPushButton::clicked, this, [this, letra]() { letra(TDBGrid1->grilla().HeadFont); TDBGrid1->grilla().AvisaColumnas(); });
    connect(CMDLetraRows, &QPushButton::clicked, this, [this, letra]() { letra(TDBGrid1->grilla().Font); TDBGrid1->grilla().AvisaColumnas(); });
    connect(CMDColorFondo, &QPushButton::clicked, this, [this, color]() { color(TDBGrid1->grilla().BackColor); TDBGrid1->grilla().AvisaColumnas(); });
    connect(CMDColorFondoAlternado, &QPushButton::clicked, this, [this, color]() { color(TDBGrid1->grilla().EvenRowBackColor); TDBGrid1->grilla().AvisaColumnas(); });
    connect(CMDColorSeleccionada, &QPushButton::clicked, this, [this, color]() { color(TDBGrid1->grilla().SelectedBackColor); TDBGrid1->grilla().AvisaColumnas(); });
    connect(CHKAlternarEstilo, &QCheckBox::toggled, this, [this](bool v) { TDBGrid1->grilla().AlternatingRowStyle = v; TDBGrid1->grilla().AvisaColumnas(); });
    connect(COMEstiloFilas, &QComboBox::currentIndexChanged, this, [this]() { TDBGrid1->grilla().RowDividerStyle = COMEstiloFilas->currentData().toInt(); });
    // Writes the style to each preview column; AplicarColores later reads it from column 0.
    connect(COMEstiloColumnas, &QComboBox::currentIndexChanged, this, [this]() {
        for (int i = 0; i < TDBGrid1->grilla().CantidadColumnas(); ++i) TDBGrid1->grilla().Columna(i).DividerStyle = COMEstiloColumnas->currentData().toInt();
    });
    connect(SPNLineas, &QSpinBox::valueChanged, this, [this](int v) { TDBGrid1->grilla().HeadLines = v; });
    connect(CMDAceptarColor, &QPushButton::clicked, this, &FRMConfigurar::AplicarColores);
    connect(CMDRestablecer, &QPushButton::clicked, this, &FRMConfigurar::Restablecer);
    // Captured by pointer in the handlers below. It belongs to TDBGrid2, a child of this dialog,
    // so it lives as long as the connections do.
    Grilla* gen = &TDBGrid2->grilla();
    // The footer has no button of its own and takes the header's colour.
    connect(CMDColor[0], &QPushButton::clicked, this, [gen, color]() { color(gen->HeadBackColor); gen->FooterBackColor = gen->HeadBackColor; gen->AvisaColumnas(); });
    connect(CMDColor[1], &QPushButton::clicked, this, [gen, color]() { color(gen->FilterBarBackColor); gen->AvisaColumnas(); });
    connect(CMDColor[2], &QPushButton::clicked, this, [gen, color]() { color(gen->BackColor); gen->AvisaColumnas(); });
    connect(CMDColor[3], &QPushButton::clicked, this, [gen, color]() { color(gen->SelectedBackColor); gen->AvisaColumnas(); });
    connect(CMDColor[4], &QPushButton::clicked, this, [gen, color]() { color(gen->DeadAreaBackColor); gen->AvisaColumnas(); });
    connect(CMDColor[5], &QPushButton::clicked, this, [gen, color]() { color(gen->EvenRowBackColor); gen->AvisaColumnas(); });
    connect(CMDLetra[0], &QPushButton::clicked, this, [gen, letra]() { letra(gen->HeadFont); gen->AvisaColumnas(); });
    connect(CMDLetra[1], &QPushButton::clicked, this, [gen, letra]() { letra(gen->FilterBarFont); gen->AvisaColumnas(); });
    connect(CMDLetra[2], &QPushButton::clicked, this, [gen, letra]() { letra(gen->Font); gen->AvisaColumnas(); });
    connect(CMDLetra[3], &QPushButton::clicked, this, [gen, letra]() { letra(gen->FooterFont); gen->AvisaColumnas(); });
    connect(CHKApariencia, &QCheckBox::toggled, this, [gen](bool v) { gen->Appearance = v ? 1 : 0; gen->AvisaColumnas(); });
    connect(CHKAlternarEstilos, &QCheckBox::toggled, this, [gen](bool v) { gen->AlternatingRowStyle = v; gen->AvisaColumnas(); });
    connect(COMEstiloFilasGeneral, &QComboBox::currentIndexChanged, this, [this, gen]() { gen->RowDividerStyle = COMEstiloFilasGeneral->currentData().toInt(); });
    connect(COMEstiloColumnasGeneral, &QComboBox::currentIndexChanged, this, [this, gen]() {
        for (int i = 0; i < gen->CantidadColumnas(); ++i) gen->Columna(i).DividerStyle = COMEstiloColumnasGeneral->currentData().toInt();
    });
    // Saves the general look at once from the preview, without passing through Guardar or
    // cambiado_.
    connect(CMDGuardarGeneral, &QPushButton::clicked, this, [gen]() { GuardaConfiguracionGeneral(*gen); });
    connect(CMDRestablecerGeneral, &QPushButton::clicked, this, &FRMConfigurar::RestablecerGeneral);
    connect(CMDGuardar, &QPushButton::clicked, this, &FRMConfigurar::Guardar);
    connect(CMDCancelar, &QPushButton::clicked, this, &FRMConfigurar::Cancelar);
    Interfaz::RelojArena(false);
}

// Replaces the checks with the columns now selected in the grid. It serves both the button and the
// constructor.
void FRMConfigurar::MarcarSeleccionadas()
{
    Grilla* g = GrillaActiva;
    for (int i = 0; i < LSTColumnas->count(); ++i) LSTColumnas->item(i)->setCheckState(Qt::Unchecked);
    if (!g) return;
    // The selection is held in display positions, so each one is translated to a column index
    // first. Positions 1 to 3 visit three columns wherever they sit in the collection. With a
    // start of -1 the loop does not run and nothing is checked.
    for (int p = g->SelStartCol; p >= 0 && p <= g->SelEndCol; ++p) {
        const int c = g->ColumnaEnPosicion(p);
        if (c < 0) continue;
        // List rows and grid columns have no common index, since the list skips some and follows
        // display order; the trimmed caption links them.
        for (int i = 0; i < LSTColumnas->count(); ++i)
            if (LSTColumnas->item(i)->text().trimmed() == g->Columna(c).Caption.trimmed()) {
                LSTColumnas->item(i)->setCheckState(Qt::Checked);
                break;
            }
    }
}

// Applies the chosen alignment to the checked columns of the active grid directly, without going
// through the preview, and then copies the result to the preview.
void FRMConfigurar::AplicarAlineacion()
{
    Grilla* g = GrillaActiva;
    bool alguna = false;
    for (int i = 0; i < LSTColumnas->count(); ++i) alguna = alguna || LSTColumnas->item(i)->checkState() == Qt::Checked;
    // With nothing checked, or no active grid, it only tells the user; cambiado_ stays as it was.
    if (!alguna || !g) {
        Interfaz::MsgBox(QStringLiteral("No se ha seleccionado ninguna columna para alinear."), Interfaz::vbInformation, windowTitle());
        LSTColumnas->setFocus();
        return;
    }
    for (int k = 0; k < LSTColumnas->count(); ++k) {
        auto* it = LSTColumnas->item(k);
        if (it->checkState() != Qt::Checked) continue;
        for (int i = 0; i < g->CantidadColumnas(); ++i) {
            auto& c = g->Columna(i);
            if (c.Caption.trimmed() != it->text().trimmed()) continue;
            const int f = ClonGrilla.FieldIndex(c.DataField);
            // A column with no field in ClonGrilla passes type 0 and false, which the automatic
            // option turns into left.
            const int a = Alinear(OPTAlineacion->Valor(), f >= 0 ? ClonGrilla.Campo(f).Type : 0, f >= 0);
            const QString s = OPTSector->Valor();
            // Excluding one letter in each test lets "A" pass both, so it sets header and rows.
            if (s != QLatin1String("F")) c.HeadAlignment = a;
            if (s != QLatin1String("E")) {
                c.Alignment = a;
                // The footer follows the rows, but only when the grid shows footers.
                if (g->ColumnFooters) c.FooterAlignment = a;
            }
            break;
        }
        // Cleared once applied, so the next use starts from a fresh choice.
        it->setCheckState(Qt::Unchecked);
    }
    Grilla& p = TDBGrid1->grilla();
    // Preview columns 0 and 1 are copies of the grid's columns 0 and 1, so the same index fits
    // both. The limits cover grids with fewer than two columns.
    for (int i = 0; i < 2 && i < p.CantidadColumnas() && i < g->CantidadColumnas(); ++i) {
        p.Columna(i).HeadAlignment = g->Columna(i).HeadAlignment;
        p.Columna(i).Alignment = g->Columna(i).Alignment;
    }
    g->AvisaColumnas();
    p.AvisaColumnas();
    // Set after the change so that Cancelar warns about leaving without saving.
    cambiado_ = true;
}

// Copies the preview's look to the active grid, the reverse of what the constructor did. A
// property added to one of the two lists has to be added to the other.
void FRMConfigurar::AplicarColores()
{
    Grilla* g = GrillaActiva;
    if (!g) return;
    const Grilla& p = TDBGrid1->grilla();
    g->HeadFont = p.HeadFont;
    g->Font = p.Font;
    g->BackColor = p.BackColor;
    g->EvenRowBackColor = p.EvenRowBackColor;
    g->HeadLines = p.HeadLines;
    g->RowDividerStyle = p.RowDividerStyle;
    g->SelectedBackColor = p.SelectedBackColor;
    g->HighlightBackColor = p.HighlightBackColor;
    g->AlternatingRowStyle = p.AlternatingRowStyle;
    const int div = p.CantidadColumnas() > 0 ? p.Columna(0).DividerStyle : 2;
    for (int i = 0; i < g->CantidadColumnas(); ++i) g->Columna(i).DividerStyle = div;
    // The preview offers no font choice for these two parts: a visible footer follows the header's
    // font and a visible filter bar the rows' font.
    if (g->ColumnFooters) g->FooterFont = p.HeadFont;
    if (g->FilterBar) g->FilterBarFont = p.Font;
    g->AvisaColumnas();
    Interfaz::DoEvents();
    cambiado_ = true;
}

// Asks first, with No as the default button, then erases the saved configuration, resets the
// preview and sends it to the active grid.
void FRMConfigurar::Restablecer()
{
    if (Interfaz::MsgBox(QStringLiteral("Está seguro que desea restablecer la configuración de la grilla ") + titulo_
                             + QStringLiteral(" a los valores por defecto ?"),
                         Interfaz::vbQuestion | Interfaz::vbYesNo | Interfaz::vbDefaultButton2, windowTitle())
        != Interfaz::vbYes)
        return;
    BorraConfiguracion(titulo_);
    RutinasGrilla::IniciaGrilla(TDBGrid1->grilla());
    // Reuses the normal apply path, so the preview must already have been reset by IniciaGrilla.
    AplicarColores();
    // Has to follow AplicarColores, which sets the flag; otherwise Cancelar would ask about
    // unsaved changes right after a reset.
    cambiado_ = false;
    Interfaz::MsgBox(QStringLiteral("La configuración de la grilla ") + titulo_ + QStringLiteral(" ha sido restablecida a los valores por defecto."),
                     Interfaz::vbInformation, QStringLiteral("Valores por Defecto"));
    CMDCancelar->setFocus();
}

// Does the same for the general look, also after a confirmation that defaults to No. The stored
// values are erased before AplicaConfiguracionGeneral runs, and the preview is initialised last.
// cambiado_ is left alone because it concerns the active grid.
void FRMConfigurar::RestablecerGeneral()
{
    if (Interfaz::MsgBox(QStringLiteral("Está seguro que desea restablecer la configuración general de la grilla a los valores por defecto ?"),
                         Interfaz::vbQuestion | Interfaz::vbYesNo | Interfaz::vbDefaultButton2, windowTitle())
        != Interfaz::vbYes)
        return;
    BorraConfiguracionGeneral();
    AplicaConfiguracionGeneral();
    RutinasGrilla::IniciaGrilla(TDBGrid2->grilla());
    Interfaz::MsgBox(QStringLiteral("La configuración general de la grilla ha sido restablecida a los valores por defecto."),
                     Interfaz::vbInformation, QStringLiteral("Valores por Defecto"));
    CMDCancelar->setFocus();
}

// Stores the active grid, not the preview, so colours or fonts that were tried but not applied are
// not saved. The dialog stays open, and the cleared flag lets Cancelar leave without asking.
void FRMConfigurar::Guardar()
{
    if (GrillaActiva) GuardaConfiguracion(*GrillaActiva, titulo_, true);
    cambiado_ = false;
}

// Closes the dialog, asking first when applied changes were not saved. Leaving does not undo them:
// the active grid keeps its present look and just nothing is stored. Any answer but Yes keeps the
// dialog open with the focus on Guardar.
void FRMConfigurar::Cancelar()
{
    if (cambiado_
        && Interfaz::MsgBox(QStringLiteral("Se ha configurado la grilla y no se guardó la configuración. Está seguro que desea salir "
                                           "de esta opción sin guardar la configuración ?"),
                            Interfaz::vbQuestion | Interfaz::vbYesNo | Interfaz::vbDefaultButton2, windowTitle())
               != Interfaz::vbYes) {
        CMDGuardar->setFocus();
        return;
    }
    // The base class must be named here: the overridden reject calls this method, and going
    // through it would recurse without end.
    QDialog::reject();
}

// Qt calls reject for the Esc key and for closing the window, so those ways out ask the same
// question as the Cancelar button.
void FRMConfigurar::reject() { Cancelar(); }
