/*
 * Shows a Grilla on screen as a Qt table view with a heading row, an optional filter bar and an
 * optional footer row. The Grilla holds the state; the body, heading and footer read their text,
 * colours and fonts from it. Changes in the Grilla come in through its callbacks, which reload the
 * model, lay the columns out again or move the current cell. User actions go back the other way,
 * as widths, order, filter texts, selection and position. The flag aplicando_ parts the two
 * directions, so that what the view applies is not written back as a user's change.
 */
#include "grids/TDBGrid.h"

#include "data/RutinasGeneralesFormularios.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOption>
#include <utility>
#include <set>
#include <vector>

namespace {

// The lowest byte is red, then green, then blue: 255 gives pure red and 65280 (255 * 256) pure
// green. Higher bits are dropped, so callers test for a negative "no colour" value themselves.
QColor Color(qint64 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Value 3, the general alignment, has no case here and falls to the left. The cell and footer
// models turn it into 0 or 1 first; a heading passes it as it is.
Qt::Alignment Alineacion(int a)
{
    switch (a) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QFont Letra(const LetraGrilla& l)
{
    QFont f(l.Nombre);
    // Qt refuses a point size of zero or less, so an unset size falls back to 8.25.
    f.setPointSizeF(l.Tamanio > 0 ? l.Tamanio : 8.25);
    f.setBold(l.Negrita);
    f.setItalic(l.Cursiva);
    return f;
}

// The list is built at its first use, so it exists before the first view enters itself. Views are
// held by plain pointer: the constructor adds and the destructor removes, and DeGrilla relies on
// both.
std::vector<TDBGrid*>& Vistas()
{
    static std::vector<TDBGrid*> v;
    return v;
}

// The footer row only shows: the columns are resized and moved from the headings.
class PieGrilla : public QHeaderView {
public:
    explicit PieGrilla(QWidget* padre) : QHeaderView(Qt::Horizontal, padre)
    {
        setSectionsClickable(false);
        setSectionsMovable(false);
        setFocusPolicy(Qt::NoFocus);
        setHighlightSections(false);
    }

protected:
    // The mouse events stop here without reaching QHeaderView, so no resize or move can start from
    // the footer.
    void mousePressEvent(QMouseEvent* e) override { e->ignore(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->ignore(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->ignore(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->ignore(); }
};

} // namespace

// ================================================================ footers

int ModeloPie::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : columnas_; }

// The footer's column count is a stored copy that changes only inside a reset. The header built on
// it thus never sees a count it was not told about; SincronizaPie calls this when the grid's count
// differs.
void ModeloPie::Recarga()
{
    beginResetModel();
    columnas_ = g_.CantidadColumnas();
    endResetModel();
}

QVariant ModeloPie::headerData(int s, Qt::Orientation o, int rol) const
{
    // The check is against the grid's live count, since the stored one can lag behind after
    // columns are removed.
    if (o != Qt::Horizontal || s < 0 || s >= g_.CantidadColumnas()) return {};
    const auto& c = g_.Columna(s);
    switch (rol) {
    case Qt::DisplayRole: return c.FooterText;
    case Qt::TextAlignmentRole: {
        int a = c.FooterAlignment;
        // general: totals to the right, labels to the left
        static const QRegularExpression numero(QStringLiteral("^[-+$ \\d.,]*\\d[-+$ \\d.,]*$"));
        // A text counts as a total when it has at least one digit and otherwise only signs, $,
        // spaces, dots and commas: "1.234,50" goes right, while "Total 5" and an empty text go
        // left.
        if (a == 3) a = numero.match(c.FooterText.trimmed()).hasMatch() ? 1 : 0;
        return QVariant::fromValue(Alineacion(a));
    }
    case Qt::FontRole: return Letra(g_.FooterFont);
    case Qt::BackgroundRole: return Color(g_.FooterBackColor);
    default: return {};
    }
}

// ================================================================ headings and filter bar

CabeceraGrilla::CabeceraGrilla(Grilla& grilla, QWidget* padre) : QHeaderView(Qt::Horizontal, padre), g_(grilla)
{
    // the editor follows its cell
    connect(this, &QHeaderView::sectionResized, this, [this](int, int, int) { ColocaEditor(); });
    connect(this, &QHeaderView::sectionMoved, this, [this](int, int, int) { ColocaEditor(); });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { ColocaEditor(); });
}

// Zero means that there is no filter bar, and the other methods test for it. Otherwise the height
// follows the bar's font, plus 8 pixels of padding.
int CabeceraGrilla::AlturaBarra() const
{
    return g_.FilterBar ? QFontMetrics(Letra(g_.FilterBarFont)).height() + 8 : 0;
}

QSize CabeceraGrilla::sizeHint() const
{
    // More than one heading line asks for at least 36 pixels, and the bar is added after that: a
    // base height of 22 with two lines and a bar of 21 gives 36 + 21 = 57.
    QSize s = QHeaderView::sizeHint();
    if (g_.HeadLines > 1) s.setHeight(std::max(s.height(), 36));
    s.rheight() += AlturaBarra();
    return s;
}

bool CabeceraGrilla::EnBarra(const QPoint& p) const
{
    const int b = AlturaBarra();
    return b > 0 && p.y() >= viewport()->height() - b;
}

// The cell is in viewport coordinates, at the bottom of the header. An empty rectangle stands for
// no bar, a column out of range or a hidden one, and callers must test for it.
QRect CabeceraGrilla::CeldaFiltro(int columna) const
{
    const int b = AlturaBarra();
    if (b == 0 || columna < 0 || columna >= count() || isSectionHidden(columna)) return {};
    return QRect(sectionViewportPosition(columna), viewport()->height() - b, sectionSize(columna), b);
}

// The button is a square at the cell's right end, narrower only if the column is. QRect::right()
// is the last pixel inside, hence the + 1: a cell at x 100, 80 wide and 20 high, has right() 179
// and its button starts at 160.
QRect CabeceraGrilla::BotonFiltro(int columna) const
{
    const QRect c = CeldaFiltro(columna);
    if (c.isEmpty() || columna >= g_.CantidadColumnas() || !g_.Columna(columna).FilterButton) return {};
    const int lado = std::min(c.height(), c.width());
    return QRect(c.right() + 1 - lado, c.top(), lado, c.height());
}

// With a bar, the base class paints the heading in the upper part only and the filter cell is
// drawn below it. The geometry must agree with CeldaFiltro and BotonFiltro, or clicks would miss
// what is painted.
void CabeceraGrilla::paintSection(QPainter* p, const QRect& r, int columna) const
{
    const int b = AlturaBarra();
    if (b == 0) {
        QHeaderView::paintSection(p, r, columna);
        return;
    }
    // The base painting may leave the painter's font or pen changed, so its state is restored
    // before the bar is drawn.
    p->save();
    QHeaderView::paintSection(p, QRect(r.x(), r.y(), r.width(), r.height() - b), columna);
    p->restore();
    // The header can still have sections for columns the grid has dropped, until the model is
    // reset.
    if (columna >= g_.CantidadColumnas()) return;
    const QRect celda(r.x(), r.bottom() + 1 - b, r.width(), b);
    p->save();
    p->fillRect(celda, Color(g_.FilterBarBackColor));
    p->setPen(palette().color(QPalette::Mid));
    p->drawRect(celda.adjusted(0, 0, -1, -1));
    QRect texto = celda.adjusted(3, 0, -3, 0);
    if (g_.Columna(columna).FilterButton) {
        const int lado = std::min(celda.height(), celda.width());
        QStyleOptionButton boton;
        boton.initFrom(this);
        boton.rect = QRect(celda.right() + 1 - lado, celda.top(), lado, celda.height()).adjusted(1, 1, -1, -1);
        boton.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &boton, p, this);
        QStyleOption flecha = boton;
        flecha.rect = boton.rect.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &flecha, p, this);
        texto.setRight(boton.rect.left() - 2);
    }
    // The stored text is left out under the open editor, which shows its own.
    if (columna != columnaEditada_ || !editor_) {
        p->setFont(Letra(g_.FilterBarFont));
        p->setPen(palette().color(QPalette::Text));
        p->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(g_.Columna(columna).FilterText, Qt::ElideRight, texto.width()));
    }
    p->restore();
}

void CabeceraGrilla::EditaFiltro(int columna)
{
    // The open edit is stored first. That can set off a new column layout through AvisaColumnas,
    // so the cell is checked only afterwards.
    if (editor_) TerminaEdicion(true);
    if (CeldaFiltro(columna).isEmpty() || columna >= g_.CantidadColumnas()) return;
    columnaEditada_ = columna;
    editor_ = new QLineEdit(viewport());
    editor_->setFrame(false);
    editor_->setFont(Letra(g_.FilterBarFont));
    // the view's base colour is its dead area: the cell keeps the bar's colour
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Base, Color(g_.FilterBarBackColor));
    pal.setColor(QPalette::Text, Qt::black);
    editor_->setPalette(pal);
    editor_->setText(g_.Columna(columna).FilterText);
    editor_->installEventFilter(this);
    // Enter and loss of focus both end here and store the text; Escape is caught earlier in
    // eventFilter and drops it.
    connect(editor_, &QLineEdit::editingFinished, this, [this] { TerminaEdicion(true); });
    ColocaEditor();
    editor_->show();
    editor_->setFocus(Qt::MouseFocusReason);
    viewport()->update();
}

// Runs after each change that can shift the cell: resize, move, new geometry or sideways scroll.
// If the cell is gone, for instance because its column was hidden, the edit is closed and its text
// kept.
void CabeceraGrilla::ColocaEditor()
{
    if (!editor_) return;
    QRect c = CeldaFiltro(columnaEditada_);
    if (c.isEmpty()) {
        TerminaEdicion(true);
        return;
    }
    const QRect b = BotonFiltro(columnaEditada_);
    // The editor stops short of the button so that the button stays clickable.
    if (!b.isEmpty()) c.setRight(b.left() - 1);
    editor_->setGeometry(c.adjusted(1, 1, -1, -1));
}

// Closes the editor, storing its text when guardar is true. Both members are cleared before
// anything else happens, so a nested call finds no editor and returns at once.
void CabeceraGrilla::TerminaEdicion(bool guardar)
{
    if (!editor_) return;
    // hiding the editor finishes its editing again: it is let go first
    QLineEdit* e = std::exchange(editor_, nullptr);
    const int columna = std::exchange(columnaEditada_, -1);
    const QString texto = e->text();
    e->removeEventFilter(this);
    e->disconnect(this);
    // The focus is read before hide(), which takes it away. It goes back to the grid only if the
    // editor had it, so a click on another control keeps its focus there.
    const bool teniaFoco = e->hasFocus();
    e->hide();
    // This can run inside the editor's own signal or event, so the object must outlive the call
    // and is deleted later.
    e->deleteLater();
    if (teniaFoco && parentWidget()) parentWidget()->setFocus();
    // AvisaColumnas is called only for a text that really changed; opening and leaving a cell
    // tells nobody.
    if (guardar && columna < g_.CantidadColumnas() && g_.Columna(columna).FilterText != texto) {
        g_.Columna(columna).FilterText = texto;
        g_.AvisaColumnas();
    }
    viewport()->update();
}

bool CabeceraGrilla::eventFilter(QObject* o, QEvent* e)
{
    if (o == editor_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        TerminaEdicion(false);
        // Returning true consumes the key, as the editor it was meant for has just been let go.
        return true;
    }
    return QHeaderView::eventFilter(o, e);
}

void CabeceraGrilla::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // The flag remembers where the press fell, because the release may come at another place and
    // must be handled by the same side.
    pulsadoEnBarra_ = EnBarra(p);
    if (!pulsadoEnBarra_) {
        QHeaderView::mousePressEvent(e);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const int columna = logicalIndexAt(p);
    // To the right of the last column there is no section, and the index is -1.
    if (columna < 0) return;
    if (BotonFiltro(columna).contains(p)) {
        // The text being typed is stored before the signal goes out, so whoever answers it reads
        // the current FilterText.
        TerminaEdicion(true);
        Q_EMIT BotonPulsado(columna);
        return;
    }
    EditaFiltro(columna);
}

void CabeceraGrilla::mouseReleaseEvent(QMouseEvent* e)
{
    // A release that belongs to a press in the bar is swallowed, since the base class never saw
    // that press. The exchange clears the flag for the next one.
    if (std::exchange(pulsadoEnBarra_, false)) return;
    QHeaderView::mouseReleaseEvent(e);
}

// Qt sends a double click in place of the second press. On the button it only marks the coming
// release as the bar's, so BotonPulsado goes out once; elsewhere in the bar it acts as a plain
// press.
void CabeceraGrilla::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (EnBarra(p)) {
        // the button answered the first click already
        if (BotonFiltro(logicalIndexAt(p)).contains(p)) pulsadoEnBarra_ = true;
        else mousePressEvent(e);
        return;
    }
    QHeaderView::mouseDoubleClickEvent(e);
}

// ================================================================ model

ModeloGrilla::ModeloGrilla(Grilla& grilla, QObject* padre) : QAbstractTableModel(padre), g_(grilla) {}

// filas_ is the number of rows the view has been told of, which may be lower than the number the
// grid already holds.
int ModeloGrilla::rowCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : filas_; }
int ModeloGrilla::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : g_.CantidadColumnas(); }

QVariant ModeloGrilla::data(const QModelIndex& i, int rol) const
{
    if (!i.isValid() || i.column() >= g_.CantidadColumnas()) return {};
    const auto& c = g_.Columna(i.column());
    switch (rol) {
    case Qt::DisplayRole: return g_.TextoCelda(i.row(), i.column());
    case Qt::EditRole: return g_.ValorCelda(i.row(), i.column());
    case Qt::TextAlignmentRole: {
        int a = c.Alignment;
        // General alignment goes by the value's type, not its text: doubles and integers to the
        // right, and a number held as a string to the left.
        if (a == 3) {
            const int t = g_.ValorCelda(i.row(), i.column()).typeId();
            a = t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong ? 1 : 0;
        }
        return QVariant::fromValue(Alineacion(a));
    }
    // The first rule that fits wins: the column's pattern colour, then the alternate row colour,
    // then the grid's. The pattern may match anywhere in the shown text, so "^-" picks out
    // "-5,00". Rows count from 0, so the "even" colour falls on row 1, the second one shown.
    case Qt::BackgroundRole: {
        if (!c.PatronEstilo.isEmpty() && c.EstiloFondo >= 0
            && QRegularExpression(c.PatronEstilo).match(g_.TextoCelda(i.row(), i.column())).hasMatch())
            return Color(c.EstiloFondo);
        if (g_.AlternatingRowStyle && i.row() % 2 == 1) return Color(g_.EvenRowBackColor);
        return Color(g_.BackColor);
    }
    case Qt::ForegroundRole:
        if (!c.PatronEstilo.isEmpty() && c.EstiloFrente >= 0
            && QRegularExpression(c.PatronEstilo).match(g_.TextoCelda(i.row(), i.column())).hasMatch())
            return Color(c.EstiloFrente);
        return {};
    case Qt::FontRole: return Letra(g_.Font);
    default: return {};
    }
}

QVariant ModeloGrilla::headerData(int s, Qt::Orientation o, int rol) const
{
    // Row headings, and columns out of range, get the base model's answer, which numbers the rows
    // from 1.
    if (o != Qt::Horizontal || s < 0 || s >= g_.CantidadColumnas()) return QAbstractTableModel::headerData(s, o, rol);
    const auto& c = g_.Columna(s);
    switch (rol) {
    case Qt::DisplayRole: {
        QString t = c.Caption;
        if (c.HeadPicture == QLatin1String("SortUp")) t += QStringLiteral(" \u25B2");
        else if (c.HeadPicture == QLatin1String("SortDown")) t += QStringLiteral(" \u25BC");
        return t;
    }
    case Qt::UserRole: return c.DataField;
    case Qt::TextAlignmentRole: return QVariant::fromValue(Alineacion(c.HeadAlignment));
    case Qt::FontRole: return Letra(g_.HeadFont);
    case Qt::BackgroundRole: return Color(g_.HeadBackColor);
    default: return {};
    }
}

// There are two reserves: rows the grid holds but the view does not know yet and, in DataMode 0,
// rows the data source can still read.
bool ModeloGrilla::canFetchMore(const QModelIndex& padre) const
{
    if (padre.isValid()) return false;
    if (filas_ < g_.FilasMostradas()) return true;
    return g_.DataMode == 0 && g_.DataSource.PuedeLeerMas();
}

// Reads a new batch only when the view has caught up with the grid. With filas_ at 50 and 80 rows
// held, it adds rows 50 to 79 without reading; with 80 and 80 it calls LeerMas first, and adds
// nothing if no row came.
void ModeloGrilla::fetchMore(const QModelIndex& padre)
{
    if (padre.isValid()) return;
    if (g_.DataMode == 0 && filas_ >= g_.FilasMostradas()) g_.DataSource.LeerMas(LoteFilas);
    const int n = g_.FilasMostradas();
    if (n <= filas_) return;
    beginInsertRows(QModelIndex(), filas_, n - 1);
    filas_ = n;
    endInsertRows();
}

Qt::ItemFlags ModeloGrilla::flags(const QModelIndex& i) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    // In DataMode 0 the cells are read-only; in the other modes only the Locked columns are.
    if (i.isValid() && g_.DataMode != 0 && !g_.Columna(i.column()).Locked) f |= Qt::ItemIsEditable;
    return f;
}

// The new value goes into the grid's array as text, and the view repaints just that cell.
bool ModeloGrilla::setData(const QModelIndex& i, const QVariant& v, int rol)
{
    if (rol != Qt::EditRole || g_.DataMode == 0) return false;
    g_.Arreglo(i.row(), i.column()) = v.toString();
    Q_EMIT dataChanged(i, i);
    return true;
}

// Starts the view afresh. In DataMode 0 at most LoteFilas rows are announced even if more are
// held, and fetchMore brings the rest; other modes announce all rows at once.
void ModeloGrilla::Recarga()
{
    beginResetModel();
    if (g_.DataMode == 0) {
        // the first screen: one batch of rows, more as the view scrolls
        if (g_.FilasMostradas() < LoteFilas && g_.DataSource.PuedeLeerMas())
            g_.DataSource.LeerMas(LoteFilas - g_.FilasMostradas());
        filas_ = std::min(g_.FilasMostradas(), LoteFilas);
    } else {
        filas_ = g_.FilasMostradas();
    }
    endResetModel();
}

// ================================================================ view

TDBGrid::TDBGrid(QWidget* padre) : QTableView(padre), grilla_(std::make_unique<Grilla>())
{
    modelo_ = new ModeloGrilla(*grilla_, this);
    cabecera_ = new CabeceraGrilla(*grilla_, this);
    setHorizontalHeader(cabecera_);
    setModel(modelo_);
    modeloPie_ = new ModeloPie(*grilla_, this);
    pie_ = new PieGrilla(this);
    pie_->setModel(modeloPie_);
    pie_->hide();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setDefaultSectionSize(20);
    // The callbacks hold a plain pointer to this view, so the destructor clears them. The
    // aplicando_ test keeps AplicaColumnas from calling itself when the layout sets off a column
    // notice.
    grilla_->AlCambiarColumnas = [this]() {
        if (!aplicando_) AplicaColumnas();
    };
    // The order matters: the model takes its new size first, then the columns are laid out on it,
    // and last the current row is looked up in it.
    grilla_->AlCambiarDatos = [this]() {
        modelo_->Recarga();
        AplicaColumnas();
        SincronizaActual();
    };
    grilla_->AlMoverActual = [this]() { SincronizaActual(); };
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::ClickCabecera);
    connect(cabecera_, &CabeceraGrilla::BotonPulsado, this, &TDBGrid::FiltroPedido);
    // a grid without the filter bar still asks for a column's filter from its heading
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int s) {
        if (!grilla_->FilterBar) Q_EMIT FiltroPedido(s);
    });
    // The footer repeats the same move while both rows have equal counts. One drag shifts other
    // columns too, so each Order is rewritten: moving the first of three columns to the end gives
    // 2, 0, 1.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int desde, int hacia) {
        if (pie_->count() == horizontalHeader()->count()) pie_->moveSection(desde, hacia);
        if (aplicando_) return;
        for (int i = 0; i < grilla_->CantidadColumnas(); ++i)
            grilla_->Columna(i).Order = horizontalHeader()->visualIndex(i);
    });
    // Width holds 15 units to a pixel, so 100 pixels are stored as 1500. While aplicando_ is set
    // nothing is stored: a Width of 1000 is shown as 66 pixels and would come back as 990, and
    // hiding a column would report 0.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int s, int, int nuevo) {
        if (s < pie_->count()) pie_->resizeSection(s, nuevo);
        if (!aplicando_ && s < grilla_->CantidadColumnas()) grilla_->Columna(s).Width = nuevo * 15.0;
    });
    Vistas().push_back(this);
}

TDBGrid::~TDBGrid()
{
    auto& v = Vistas();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    grilla_->AlCambiarColumnas = nullptr;
    grilla_->AlCambiarDatos = nullptr;
    grilla_->AlMoverActual = nullptr;
}

// Finds the view by the address of its Grilla, so a copy of the grid finds nothing; null when no
// live view owns it.
TDBGrid* TDBGrid::DeGrilla(const Grilla& g)
{
    for (auto* v : Vistas())
        if (&v->grilla() == &g) return v;
    return nullptr;
}

// Brings the view into line with the Grilla: column order, visibility and widths, then colours,
// fonts and footer. It can be called again at any time, and aplicando_ stays set throughout so the
// header's signals write nothing back.
void TDBGrid::AplicaColumnas()
{
    aplicando_ = true;
    Grilla& g = *grilla_;
    // The model answers with the live column count while the header keeps that of the last reset,
    // so a difference means columns were added or removed.
    if (modelo_->columnCount() != horizontalHeader()->count()) modelo_->Recarga();
    Q_EMIT modelo_->headerDataChanged(Qt::Horizontal, 0, std::max(0, g.CantidadColumnas() - 1));
    auto* h = horizontalHeader();
    // display positions
    std::vector<int> orden(g.CantidadColumnas());
    for (int i = 0; i < g.CantidadColumnas(); ++i) orden[i] = i;
    // Columns with equal Order keep their index order. Orders 2, 0, 1 give the sequence 1, 2, 0.
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return g.Columna(a).Order < g.Columna(b).Order; });
    // Positions are filled from the left. Each move takes a section from further right, so the
    // positions already filled stay as they are.
    for (int p = 0; p < int(orden.size()); ++p) {
        const int desde = h->visualIndex(orden[p]);
        if (desde != p && desde >= 0) h->moveSection(desde, p);
    }
    for (int i = 0; i < g.CantidadColumnas(); ++i) {
        setColumnHidden(i, !g.Columna(i).Visible);
        // A Width of zero or less leaves the column as wide as it is.
        if (g.Columna(i).Width > 0) setColumnWidth(i, int(g.Columna(i).Width / 15.0));
    }
    h->setMinimumHeight(0);   // the header's own size counts the heading lines and the filter bar
    h->updateGeometry();
    QPalette p = palette();
    p.setColor(QPalette::Highlight, Color(g.SelectedBackColor));
    p.setColor(QPalette::Base, Color(g.DeadAreaBackColor));
    setPalette(p);
    setFont(Letra(g.Font));
    setAlternatingRowColors(false);
    setShowGrid(g.RowDividerStyle != 0);
    h->setVisible(g.ColumnHeaders);
    // Without a bar the editor has no cell; passing false closes it without storing the text or
    // sending a column notice.
    if (!g.FilterBar) cabecera_->TerminaEdicion(false);
    h->viewport()->update();
    viewport()->update();
    // The footer's sections are matched first, since updateGeometries then places and shows it
    // through ColocaPie.
    SincronizaPie();
    updateGeometries();
    aplicando_ = false;
}

// A footer text is enough to show the row even with ColumnFooters off, and the text of a hidden
// column counts too.
bool TDBGrid::MuestraPie() const
{
    const Grilla& g = *grilla_;
    if (g.ColumnFooters) return true;
    for (int i = 0; i < g.CantidadColumnas(); ++i)
        if (!g.Columna(i).FooterText.isEmpty()) return true;
    return false;
}

void TDBGrid::SincronizaPie()
{
    auto* h = horizontalHeader();
    if (modeloPie_->columnCount() != grilla_->CantidadColumnas()) modeloPie_->Recarga();
    Q_EMIT modeloPie_->headerDataChanged(Qt::Horizontal, 0, std::max(0, modeloPie_->columnCount() - 1));
    // Sections can be paired only when both headers have the same count; otherwise the footer
    // waits for the next layout.
    if (pie_->count() != h->count()) return;
    for (int p = 0; p < h->count(); ++p) {
        const int desde = pie_->visualIndex(h->logicalIndex(p));
        if (desde != p) pie_->moveSection(desde, p);
    }
    for (int i = 0; i < h->count(); ++i) {
        pie_->setSectionHidden(i, h->isSectionHidden(i));
        // The size is set after the section is shown again, because Qt only remembers a size given
        // to a hidden section.
        if (!h->isSectionHidden(i)) pie_->resizeSection(i, h->sectionSize(i));
    }
    pie_->setOffset(h->offset());
    pie_->viewport()->update();
}

void TDBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The constructor sets the header and model before it makes pie_, so a layout in that span has
    // no footer to place.
    if (pie_) ColocaPie();
}

void TDBGrid::ColocaPie()
{
    // the base view keeps no bottom margin: the room for the footer is put back each time
    const bool ver = MuestraPie();
    const int alto = ver ? pie_->sizeHint().height() : 0;
    const QMargins m = viewportMargins();
    if (m.bottom() != alto) setViewportMargins(m.left(), m.top(), m.right(), alto);
    if (!ver) {
        pie_->hide();
        return;
    }
    // The viewport is measured after the margin is set, as the margin shrinks it. With a last
    // pixel row at 299 the footer starts at 300, directly below the cells.
    const QRect v = viewport()->geometry();
    pie_->setGeometry(v.left(), v.bottom() + 1, v.width(), alto);
    pie_->setOffset(horizontalHeader()->offset());
    pie_->show();
}

void TDBGrid::SincronizaActual()
{
    // A negative row means no current row. A row not yet announced is fetched batch by batch until
    // the model reaches it or has no more; if it is still out of reach, the index is invalid and
    // nothing moves.
    const int f = grilla_->FilaActual();
    if (f < 0) return;
    while (f >= modelo_->rowCount() && modelo_->canFetchMore(QModelIndex())) modelo_->fetchMore(QModelIndex());
    // With no column set in the grid the view's current one is kept, or column 0 when there is
    // none.
    int c = grilla_->Col >= 0 ? grilla_->Col : std::max(0, currentIndex().column());
    const QModelIndex i = modelo_->index(f, c);
    if (!i.isValid()) return;
    aplicando_ = true;
    // NoUpdate moves the current cell and leaves the selection alone. The flag around it stops
    // currentChanged from sending the position back to the grid.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    aplicando_ = false;
    scrollTo(i);
}

void TDBGrid::currentChanged(const QModelIndex& actual, const QModelIndex& anterior)
{
    QTableView::currentChanged(actual, anterior);
    if (aplicando_ || !actual.isValid()) return;
    // Col is set before the row moves, so a SincronizaActual set off by that move already finds
    // the new column.
    grilla_->Col = actual.column();
    // The data source counts from 1, so view row 0 is position 1; SetFilaActual takes the row as
    // it is.
    if (grilla_->DataMode == 0) grilla_->DataSource.SetAbsolutePosition(actual.row() + 1);
    else grilla_->SetFilaActual(actual.row());
}

void TDBGrid::selectionChanged(const QItemSelection& sel, const QItemSelection& desel)
{
    QTableView::selectionChanged(sel, desel);
    auto& g = *grilla_;
    // rows with any selected cell, in the order they were taken
    std::set<int> vistas;
    // Each row gives one mark however many of its cells are selected: cells in rows 2, 2 and 5
    // give two marks.
    std::vector<QVariant> marcas;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        if (vistas.insert(i.row()).second) marcas.push_back(g.MarcaDeFila(i.row()));
    g.SelBookmarks = marcas;
    // Both ends stay -1 unless a whole column is selected. They are display positions, not column
    // indexes: columns shown at 3 and 1 give start 1 and end 3, whatever lies between.
    g.SelStartCol = g.SelEndCol = -1;
    for (const QModelIndex& i : selectionModel()->selectedColumns()) {
        const int p = horizontalHeader()->visualIndex(i.column());
        g.SelStartCol = g.SelStartCol < 0 ? p : std::min(g.SelStartCol, p);
        g.SelEndCol = std::max(g.SelEndCol, p);
    }
}

void TDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // rowAt gives -1 when no row lies at the top, as in an empty grid, and that becomes 0.
    grilla_->PrimeraFilaVisible = std::max(0, rowAt(0));
    // The footer and the filter editor do not scroll with the cells, so a sideways scroll has to
    // move them by hand.
    if (dx != 0) {
        pie_->setOffset(horizontalHeader()->offset());
        cabecera_->ColocaEditor();
    }
}

// Only a click with Shift groups. The column enters GroupColumns once, but the signal goes out on
// each such click, even for a column already grouped.
void TDBGrid::ClickCabecera(int seccion)
{
    if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier)) return;
    auto& g = *grilla_;
    if (std::find(g.GroupColumns.begin(), g.GroupColumns.end(), seccion) == g.GroupColumns.end())
        g.GroupColumns.push_back(seccion);
    Q_EMIT ColumnaAgrupada(seccion);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    // The base class handles the release first, so the selection is up to date when the menu is
    // asked for.
    if (e->button() == Qt::RightButton) Q_EMIT MenuPedido(e->globalPosition().toPoint());
}

void TDBGrid::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Menu) {
        // From the keyboard there is no pointer position, so the menu is asked for at the centre
        // of the current cell.
        Q_EMIT MenuPedido(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        return;
    }
    QTableView::keyPressEvent(e);
}
