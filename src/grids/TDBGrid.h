#pragma once
// The data grid on screen: a QTableView over a model of ours that reads a
// Grilla (its columns, looks and data source). Rows of a bound grid are read
// as the view scrolls (canFetchMore/fetchMore). The view writes the person's
// current cell, selection, column moves and widths back into the Grilla.
//
// The column header gives the field name under Qt::UserRole (the type-ahead
// search reads it). A right click emits MenuPedido; a Shift+click on a
// heading puts the column in the grouping area and emits ColumnaAgrupada;
// a double click on a heading emits FiltroPedido (the filter-bar button).
#include "grids/Grilla.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <memory>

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

private:
    void ClickCabecera(int seccion);
    std::unique_ptr<Grilla> grilla_;
    ModeloGrilla* modelo_ = nullptr;
    bool aplicando_ = false;
};
