#include "grids/TDBGrid.h"

#include "data/RutinasGeneralesFormularios.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <set>
#include <vector>

namespace {

QColor Color(qint64 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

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
    f.setPointSizeF(l.Tamanio > 0 ? l.Tamanio : 8.25);
    f.setBold(l.Negrita);
    f.setItalic(l.Cursiva);
    return f;
}

std::vector<TDBGrid*>& Vistas()
{
    static std::vector<TDBGrid*> v;
    return v;
}

} // namespace

// ================================================================ model

ModeloGrilla::ModeloGrilla(Grilla& grilla, QObject* padre) : QAbstractTableModel(padre), g_(grilla) {}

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
        if (a == 3) {
            const int t = g_.ValorCelda(i.row(), i.column()).typeId();
            a = t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong ? 1 : 0;
        }
        return QVariant::fromValue(Alineacion(a));
    }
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
    if (o != Qt::Horizontal || s < 0 || s >= g_.CantidadColumnas()) return QAbstractTableModel::headerData(s, o, rol);
    const auto& c = g_.Columna(s);
    switch (rol) {
    case Qt::DisplayRole: {
        QString t = c.Caption;
        if (c.HeadPicture == QLatin1String("SortUp")) t += QStringLiteral(" \u25B2");
        else if (c.HeadPicture == QLatin1String("SortDown")) t += QStringLiteral(" \u25BC");
        if (g_.FilterBar && !c.FilterText.trimmed().isEmpty()) t += QStringLiteral("\n[") + c.FilterText + QLatin1Char(']');
        return t;
    }
    case Qt::UserRole: return c.DataField;
    case Qt::TextAlignmentRole: return QVariant::fromValue(Alineacion(c.HeadAlignment));
    case Qt::FontRole: return Letra(g_.HeadFont);
    case Qt::BackgroundRole: return Color(g_.HeadBackColor);
    case Qt::ToolTipRole: return c.FooterText.isEmpty() ? QVariant() : QVariant(c.FooterText);
    default: return {};
    }
}

bool ModeloGrilla::canFetchMore(const QModelIndex& padre) const
{
    if (padre.isValid()) return false;
    if (filas_ < g_.FilasMostradas()) return true;
    return g_.DataMode == 0 && g_.DataSource.PuedeLeerMas();
}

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
    if (i.isValid() && g_.DataMode != 0 && !g_.Columna(i.column()).Locked) f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloGrilla::setData(const QModelIndex& i, const QVariant& v, int rol)
{
    if (rol != Qt::EditRole || g_.DataMode == 0) return false;
    g_.Arreglo(i.row(), i.column()) = v.toString();
    Q_EMIT dataChanged(i, i);
    return true;
}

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
    setModel(modelo_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setDefaultSectionSize(20);
    grilla_->AlCambiarColumnas = [this]() {
        if (!aplicando_) AplicaColumnas();
    };
    grilla_->AlCambiarDatos = [this]() {
        modelo_->Recarga();
        AplicaColumnas();
        SincronizaActual();
    };
    grilla_->AlMoverActual = [this]() { SincronizaActual(); };
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::ClickCabecera);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int s) { Q_EMIT FiltroPedido(s); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
        if (aplicando_) return;
        for (int i = 0; i < grilla_->CantidadColumnas(); ++i)
            grilla_->Columna(i).Order = horizontalHeader()->visualIndex(i);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int s, int, int nuevo) {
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

TDBGrid* TDBGrid::DeGrilla(const Grilla& g)
{
    for (auto* v : Vistas())
        if (&v->grilla() == &g) return v;
    return nullptr;
}

void TDBGrid::AplicaColumnas()
{
    aplicando_ = true;
    Grilla& g = *grilla_;
    if (modelo_->columnCount() != horizontalHeader()->count()) modelo_->Recarga();
    Q_EMIT modelo_->headerDataChanged(Qt::Horizontal, 0, std::max(0, g.CantidadColumnas() - 1));
    auto* h = horizontalHeader();
    // display positions
    std::vector<int> orden(g.CantidadColumnas());
    for (int i = 0; i < g.CantidadColumnas(); ++i) orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return g.Columna(a).Order < g.Columna(b).Order; });
    for (int p = 0; p < int(orden.size()); ++p) {
        const int desde = h->visualIndex(orden[p]);
        if (desde != p && desde >= 0) h->moveSection(desde, p);
    }
    for (int i = 0; i < g.CantidadColumnas(); ++i) {
        setColumnHidden(i, !g.Columna(i).Visible);
        if (g.Columna(i).Width > 0) setColumnWidth(i, int(g.Columna(i).Width / 15.0));
    }
    h->setMinimumHeight(g.HeadLines > 1 || g.FilterBar ? 36 : 0);
    QPalette p = palette();
    p.setColor(QPalette::Highlight, Color(g.SelectedBackColor));
    p.setColor(QPalette::Base, Color(g.DeadAreaBackColor));
    setPalette(p);
    setFont(Letra(g.Font));
    setAlternatingRowColors(false);
    setShowGrid(g.RowDividerStyle != 0);
    h->setVisible(g.ColumnHeaders);
    viewport()->update();
    aplicando_ = false;
}

void TDBGrid::SincronizaActual()
{
    const int f = grilla_->FilaActual();
    if (f < 0) return;
    while (f >= modelo_->rowCount() && modelo_->canFetchMore(QModelIndex())) modelo_->fetchMore(QModelIndex());
    int c = grilla_->Col >= 0 ? grilla_->Col : std::max(0, currentIndex().column());
    const QModelIndex i = modelo_->index(f, c);
    if (!i.isValid()) return;
    aplicando_ = true;
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    aplicando_ = false;
    scrollTo(i);
}

void TDBGrid::currentChanged(const QModelIndex& actual, const QModelIndex& anterior)
{
    QTableView::currentChanged(actual, anterior);
    if (aplicando_ || !actual.isValid()) return;
    grilla_->Col = actual.column();
    if (grilla_->DataMode == 0) grilla_->DataSource.SetAbsolutePosition(actual.row() + 1);
    else grilla_->SetFilaActual(actual.row());
}

void TDBGrid::selectionChanged(const QItemSelection& sel, const QItemSelection& desel)
{
    QTableView::selectionChanged(sel, desel);
    auto& g = *grilla_;
    // rows with any selected cell, in the order they were taken
    std::set<int> vistas;
    std::vector<QVariant> marcas;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        if (vistas.insert(i.row()).second) marcas.push_back(g.MarcaDeFila(i.row()));
    g.SelBookmarks = marcas;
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
    grilla_->PrimeraFilaVisible = std::max(0, rowAt(0));
}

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
    if (e->button() == Qt::RightButton) Q_EMIT MenuPedido(e->globalPosition().toPoint());
}

void TDBGrid::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Menu) {
        Q_EMIT MenuPedido(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        return;
    }
    QTableView::keyPressEvent(e);
}
