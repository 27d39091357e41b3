#pragma once
// Widget-free access to the coded columns of a data grid: each column keeps an
// ordered list of value items (stored value -> text shown in its place), a
// translation switch, a drop-down height and a presentation. The code-table
// loaders fill columns through this interface only; the grid library
// implements it on its model, and GrillaEnMemoria serves tests and headless
// callers.
//
// What an implementation must do:
// - GrillaValores::Columna(nombre) finds a column by its field name, ignoring
//   case; nullptr when the grid has no such column (never throws).
// - GrillaValores::Columna(posicion) counts from 0; nullptr outside the grid.
// - ColumnaGrilla keeps its items in the order they were added, duplicates
//   included; AgregarItem stores a copy; LimpiarItems empties the list and
//   touches nothing else (translation, height and presentation stay).
// - With Translate on, a cell whose value equals an item's value (compared as
//   text, so 1 and "1" match) shows that item's display value, and the
//   column's drop-down offers the display values; with it off the raw value
//   shows. Translate starts off.
// - MaxComboItems is the number of rows the drop-down shows (0 = the view's
//   default). Presentation 2 (PresentacionCombo) shows the column's editor as
//   a combo box of the items; 0 is the normal cell.
// - The column object stays valid as long as its grid; callers never delete it.
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QVector>

struct ValueItem {
    QVariant Value;       // the code as stored in the recordset (text or number)
    QString DisplayValue; // what the grid shows in its place
};

class ColumnaGrilla {
public:
    static constexpr int PresentacionNormal = 0;
    static constexpr int PresentacionCombo = 2;

    virtual ~ColumnaGrilla() = default;

    virtual QString Nombre() const = 0;

    // The value-item list.
    virtual int CantidadItems() const = 0;
    virtual ValueItem Item(int indice) const = 0;
    virtual void AgregarItem(const ValueItem& item) = 0;
    virtual void LimpiarItems() = 0;

    virtual bool Translate() const = 0;
    virtual void SetTranslate(bool activa) = 0;
    virtual int MaxComboItems() const = 0;
    virtual void SetMaxComboItems(int filas) = 0;
    virtual int Presentation() const = 0;
    virtual void SetPresentation(int presentacion) = 0;

    // All items in order (convenience over CantidadItems/Item).
    QVector<ValueItem> ValueItems() const;
    // The display text for a stored value under the current switch: the
    // item's display value when translation is on and an item matches,
    // otherwise the value as text.
    QString TextoMostrado(const QVariant& valor) const;
};

// Alignment codes of cells and footers.
enum AlineacionGrilla { AlineacionIzquierda = 0, AlineacionDerecha = 1, AlineacionCentro = 2, AlineacionGeneral = 3 };

class GrillaValores {
public:
    virtual ~GrillaValores() = default;
    virtual int CantidadColumnas() const = 0;
    virtual ColumnaGrilla* Columna(const QString& nombre) = 0;
    virtual ColumnaGrilla* Columna(int posicion) = 0;

    // The footer below a column (by position): its text and alignment. A
    // position outside the grid is ignored (reads give "" and general).
    virtual void SetPie(int columna, const QString& texto, int alineacion) = 0;
    virtual QString Pie(int columna) const = 0;
    virtual int AlineacionPie(int columna) const = 0;
    // Shows again what the grid holds: an array-backed grid re-reads the
    // text array it was given (its rows and cells may have changed).
    virtual void Refrescar() = 0;
};

// In-memory grid: a list of named columns and nothing else.
class ColumnaEnMemoria : public ColumnaGrilla {
public:
    explicit ColumnaEnMemoria(QString nombre) : nombre_(std::move(nombre)) {}
    QString Nombre() const override { return nombre_; }
    int CantidadItems() const override { return int(items_.size()); }
    ValueItem Item(int indice) const override { return items_.value(indice); }
    void AgregarItem(const ValueItem& item) override { items_.append(item); }
    void LimpiarItems() override { items_.clear(); }
    bool Translate() const override { return translate_; }
    void SetTranslate(bool activa) override { translate_ = activa; }
    int MaxComboItems() const override { return maxComboItems_; }
    void SetMaxComboItems(int filas) override { maxComboItems_ = filas; }
    int Presentation() const override { return presentation_; }
    void SetPresentation(int presentacion) override { presentation_ = presentacion; }

private:
    QString nombre_;
    QVector<ValueItem> items_;
    bool translate_ = false;
    int maxComboItems_ = 0;
    int presentation_ = PresentacionNormal;
};

class GrillaEnMemoria : public GrillaValores {
public:
    GrillaEnMemoria() = default;
    explicit GrillaEnMemoria(const QStringList& nombres);
    ~GrillaEnMemoria() override;
    GrillaEnMemoria(const GrillaEnMemoria&) = delete;
    GrillaEnMemoria& operator=(const GrillaEnMemoria&) = delete;

    ColumnaEnMemoria* AgregarColumna(const QString& nombre);
    int CantidadColumnas() const override { return int(columnas_.size()); }
    ColumnaGrilla* Columna(const QString& nombre) override;
    ColumnaGrilla* Columna(int posicion) override;
    void SetPie(int columna, const QString& texto, int alineacion) override;
    QString Pie(int columna) const override;
    int AlineacionPie(int columna) const override;
    void Refrescar() override { ++refrescos_; }
    // How many times it was refreshed.
    int Refrescos() const { return refrescos_; }

private:
    struct PieColumna {
        QString texto;
        int alineacion = AlineacionGeneral;
    };
    QVector<ColumnaEnMemoria*> columnas_;
    QVector<PieColumna> pies_;
    int refrescos_ = 0;
};
