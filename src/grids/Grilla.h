#pragma once
// The data grid as the grid routines see it, without any widget: its columns
// (caption, field, display position, width in twips, alignments, footer,
// visibility, number format, filter-bar text, value items), its looks, its
// selection and current row, and what it shows: a RecordsetGrilla (DataMode 0)
// or a text array (any other DataMode). The Qt view (TDBGrid) draws one of
// these and writes the person's actions back into it; tests and headless
// callers use it alone.
//
// Alignment codes: 0 left, 1 right, 2 centred, 3 general.
// Colours are Windows values (red in the low byte).
#include "grids/RecordsetGrilla.h"
#include "platform/ColumnaGrilla.h"
#include "codes/Tabla.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct LetraGrilla {
    QString Nombre = QStringLiteral("Tahoma");
    double Tamanio = 8.25;
    bool Negrita = false;
    bool Cursiva = false;
    bool operator==(const LetraGrilla&) const = default;
};

class ColumnaDatos : public ColumnaGrilla {
public:
    QString Caption;
    QString DataField;
    int Order = 0;              // display position
    double Width = 1440;        // twips
    int HeadAlignment = 0;
    int Alignment = 3;
    int FooterAlignment = 3;
    QString FooterText;
    bool Visible = true;
    QString NumberFormat;
    int DividerStyle = 2;
    bool Locked = false;
    bool AllowFocus = true;
    QString FilterText;
    bool FilterButton = false;
    bool Exportable = false;    // offered by the spreadsheet export while hidden
    bool Resaltada = false;     // the column attribute of MarcaColumnas
    QString HeadPicture;        // sort arrow shown in the heading
    // cell highlight: cells whose text matches the pattern
    QString PatronEstilo;
    qint64 EstiloFrente = -1, EstiloFondo = -1;

    // The text shown for a value: the item's display value when translation
    // is on and an item matches (compared as text), else the value in the
    // column's number format.
    QString Texto(const QVariant& valor) const;

    // value items (the code-table loaders fill them)
    QString Nombre() const override { return DataField; }
    int CantidadItems() const override { return int(items_.size()); }
    ValueItem Item(int indice) const override { return items_.value(indice); }
    void AgregarItem(const ValueItem& item) override { items_.append(item); }
    void LimpiarItems() override { items_.clear(); }
    bool Translate() const override { return translate_; }
    void SetTranslate(bool activa) override { translate_ = activa; }
    int MaxComboItems() const override { return maxCombo_; }
    void SetMaxComboItems(int filas) override { maxCombo_ = filas; }
    int Presentation() const override { return presentacion_; }
    void SetPresentation(int p) override { presentacion_ = p; }

private:
    QVector<ValueItem> items_;
    bool translate_ = false;
    int maxCombo_ = 0;
    int presentacion_ = PresentacionNormal;
};

class Grilla;
// The grid's columns as the code-table loaders see them.
class ValoresGrilla : public GrillaValores {
public:
    explicit ValoresGrilla(Grilla& g) : g_(g) {}
    int CantidadColumnas() const override;
    ColumnaGrilla* Columna(const QString& nombre) override;
    ColumnaGrilla* Columna(int posicion) override;
    void SetPie(int columna, const QString& texto, int alineacion) override;
    QString Pie(int columna) const override;
    int AlineacionPie(int columna) const override;
    // The view re-reads the rows (of the array, for an array-backed grid).
    void Refrescar() override;

private:
    Grilla& g_;
};

class Grilla {
public:
    Grilla();
    ~Grilla();
    Grilla(const Grilla&) = delete;
    Grilla& operator=(const Grilla&) = delete;

    // ---- columns ----
    int CantidadColumnas() const { return int(columnas_.size()); }
    // The value-item interface over these columns.
    GrillaValores& Valores() { return valores_; }
    ColumnaDatos& Columna(int i) { return *columnas_.at(i); }
    const ColumnaDatos& Columna(int i) const { return *columnas_.at(i); }
    ColumnaDatos* ColumnaPorCampo(const QString& campo);   // case-insensitive, first match
    ColumnaDatos& AgregaColumna(const QString& caption, const QString& campo);
    void QuitaColumna(int i);
    void QuitaColumnas();
    // The first visible column shown at a display position, -1 when none.
    int ColumnaEnPosicion(int posicion) const;
    // Moves column i to a display position, shifting the others.
    void SetOrden(int i, int posicion);
    // Renumbers the display positions 0..n-1 keeping their order (ties by index).
    void NormalizaOrden();
    // One column per field of the data source, in field order.
    void ColumnasDesdeOrigen();

    // ---- what it shows ----
    int DataMode = 0;                 // 0 bound to DataSource; else served from Arreglo
    RecordsetGrilla DataSource;       // closed when unbound
    bool Enlazada() const { return DataSource.IsOpen(); }
    void Enlaza(const RecordsetGrilla& rs);   // bind (or rebind after a sort or filter)
    void Desenlaza();
    TablaTexto Arreglo;               // rows of an array-backed grid
    int ApproxCount = 0;
    int FilasMostradas() const;       // rows the view has (read so far)
    QVariant ValorCelda(int fila, int columna) const;   // raw value
    QString TextoCelda(int fila, int columna) const;    // as shown (items, formats)
    QString TextoCeldaMarca(const QVariant& marca, int columna) const;
    QVariant MarcaDeFila(int fila) const;
    int FilaDeMarca(const QVariant& marca) const;

    // ---- current place and selection ----
    int Col = -1;                     // current column, -1 none
    int PrimeraFilaVisible = 0;       // 0-based row at the top of the view
    int FilaActual() const;           // 0-based current row, -1 none
    void SetFilaActual(int fila);
    QVariant Bookmark() const;
    void SetBookmark(const QVariant& marca);
    int Row() const { return FilaActual() < 0 ? -1 : FilaActual() - PrimeraFilaVisible; }
    std::vector<QVariant> SelBookmarks;
    int SelStartCol = -1, SelEndCol = -1;   // display positions, -1 none
    bool BloqueSeleccionado() const { return SelStartCol >= 0; }
    bool EditActive = false;

    // ---- looks and switches ----
    QString Name;                     // the control's name
    QString Caption;
    QString Tag;
    bool FilterBar = false;
    int Splits = 1;
    bool ColumnFooters = false;
    bool ColumnHeaders = true;
    int HeadLines = 1;
    int DataView = 0;                 // 2 group view
    std::vector<int> GroupColumns;    // columns in the grouping area
    QString GroupByCaption;
    int CellTips = 0;
    int Appearance = 0;
    int BorderStyle = 0;
    bool AlternatingRowStyle = true;
    int RowDividerStyle = 2;
    qint64 BackColor = 0xFFFF9F, HeadBackColor = 0xFFA8A8, FooterBackColor = 0xFFA8A8,
           DeadAreaBackColor = 0xC0C0C0, EvenRowBackColor = 0xFFFF04, FilterBarBackColor = 0xC0FFC0,
           SelectedBackColor = 0xFF0000, HighlightBackColor = 0xC08000;
    LetraGrilla HeadFont, Font, FooterFont, FilterBarFont;
    double AlturaFila = 240;          // twips
    QString PageHeader, PageFooter;

    // The view listens here: columns or looks changed, data rebound, current moved.
    std::function<void()> AlCambiarColumnas;
    std::function<void()> AlCambiarDatos;
    std::function<void()> AlMoverActual;
    void AvisaColumnas();
    void AvisaDatos();

private:
    std::vector<std::unique_ptr<ColumnaDatos>> columnas_;
    int filaArreglo_ = -1;
    ValoresGrilla valores_{*this};
};

// Number format of a grid column applied to a value: "#,##0.00"-style masks,
// "0.0000", "&&&&-&&&&&&&&" text masks, "dd/mm/yyyy"; empty shows the value.
QString FormateaValorGrilla(const QVariant& valor, const QString& formato);
