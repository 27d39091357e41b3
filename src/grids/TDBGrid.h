#pragma once
// The data grid on screen: a QTableView over a model of ours that reads a
// Grilla (its columns, looks and data source). Rows of a bound grid are read
// as the view scrolls (canFetchMore/fetchMore). The view writes the person's
// current cell, selection, column moves and widths back into the Grilla.
//
// The column header gives the field name under Qt::UserRole (the type-ahead
// search reads it). A right click emits MenuPedido; a Shift+click on a
// heading puts the column in the grouping area and emits ColumnaAgrupada.
//
// With FilterBar on, the header carries one filter cell per column under the
// headings: a click edits the column's FilterText in place (Enter or leaving
// the cell keeps it, Escape drops it); the cell's button, on columns with
// FilterButton, emits FiltroPedido. Applying the texts is the pop-up
// command's work, not the bar's.
//
// The footer row (ColumnFooters on, or any column with a footer text) lies
// under the rows and follows the columns' widths, order, visibility and
// horizontal scroll.
#include "grids/Grilla.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <memory>

class QLineEdit;

class ModeloGrilla : public QAbstractTableModel, public GrillaValores {
    Q_OBJECT
public:
    explicit ModeloGrilla(Grilla& grilla, QObject* padre = nullptr);
    // the value-item interface: the grid's columns by field name or position
    int CantidadColumnas() const override { return g_.CantidadColumnas(); }
    ColumnaGrilla* Columna(const QString& nombre) override { return g_.Valores().Columna(nombre); }
    ColumnaGrilla* Columna(int posicion) override { return g_.Valores().Columna(posicion); }
    void SetPie(int columna, const QString& texto, int alineacion) override
    {
        g_.Valores().SetPie(columna, texto, alineacion);
    }
    QString Pie(int columna) const override { return g_.Valores().Pie(columna); }
    int AlineacionPie(int columna) const override { return g_.Valores().AlineacionPie(columna); }
    void Refrescar() override { g_.Valores().Refrescar(); }
    int rowCount(const QModelIndex& padre = QModelIndex()) const override;
    int columnCount(const QModelIndex& padre = QModelIndex()) const override;
    QVariant data(const QModelIndex& i, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& padre) const override;
    void fetchMore(const QModelIndex& padre) override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    bool setData(const QModelIndex& i, const QVariant& v, int rol = Qt::EditRole) override;
    void Recarga();
    static constexpr int LoteFilas = 256;

private:
    Grilla& g_;
    int filas_ = 0;
};

// The headings with the filter bar under them.
class CabeceraGrilla : public QHeaderView {
    Q_OBJECT
public:
    CabeceraGrilla(Grilla& grilla, QWidget* padre);
    int AlturaBarra() const;                 // 0 without a filter bar
    QRect CeldaFiltro(int columna) const;    // in viewport coordinates; empty when not shown
    QRect BotonFiltro(int columna) const;    // empty when the column has no button
    // Opens the in-place editor on a column's filter cell.
    void EditaFiltro(int columna);
    QLineEdit* EditorFiltro() const { return editor_; }
    // Closes the editor, keeping its text in the column or dropping it.
    void TerminaEdicion(bool guardar);
    void ColocaEditor();
    QSize sizeHint() const override;

Q_SIGNALS:
    void BotonPulsado(int columna);

protected:
    void paintSection(QPainter* p, const QRect& r, int columna) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool EnBarra(const QPoint& p) const;
    Grilla& g_;
    QLineEdit* editor_ = nullptr;
    int columnaEditada_ = -1;
    bool pulsadoEnBarra_ = false;
};

// The footers as the footer row reads them: one section per column.
class ModeloPie : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloPie(Grilla& grilla, QObject* padre = nullptr) : QAbstractTableModel(padre), g_(grilla) {}
    int rowCount(const QModelIndex&) const override { return 0; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    int columnCount(const QModelIndex& padre = QModelIndex()) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol = Qt::DisplayRole) const override;
    void Recarga();

private:
    Grilla& g_;
    int columnas_ = 0;
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* padre = nullptr);
    ~TDBGrid() override;

    Grilla& grilla() { return *grilla_; }
    const Grilla& grilla() const { return *grilla_; }
    ModeloGrilla* modelo() const { return modelo_; }

    // Applies the Grilla's columns and looks to the view.
    void AplicaColumnas();
    // Moves the view to the Grilla's current row.
    void SincronizaActual();

    // Finds the view of a Grilla (when it has one).
    static TDBGrid* DeGrilla(const Grilla& g);

    CabeceraGrilla* cabecera() const { return cabecera_; }
    // The footer row (hidden when the grid shows no footers).
    QHeaderView* pie() const { return pie_; }
    bool MuestraPie() const;

Q_SIGNALS:
    void MenuPedido(QPoint posicion);
    void ColumnaAgrupada(int columna);
    void FiltroPedido(int columna);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& actual, const QModelIndex& anterior) override;
    void selectionChanged(const QItemSelection& sel, const QItemSelection& desel) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void ClickCabecera(int seccion);
    void ColocaPie();
    void SincronizaPie();
    std::unique_ptr<Grilla> grilla_;
    ModeloGrilla* modelo_ = nullptr;
    CabeceraGrilla* cabecera_ = nullptr;
    ModeloPie* modeloPie_ = nullptr;
    QHeaderView* pie_ = nullptr;
    bool aplicando_ = false;
};
