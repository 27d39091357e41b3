#pragma once
// The article lookup: the article list in three views (plain, stock per
// article, stock per deposit) narrowed by category or a number range, the
// detail tabs of the current article, the stock sub-grids and (in one
// installation) the substitutes pane. It hands the chosen article back
// through the shared hand-over globals.
#include "grids/RutinasGrilla.h"
#include "lookup/ConsultaArticulos.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBGrid;

class FRMConsultaArticulos : public QDialog {
    Q_OBJECT
public:
    explicit FRMConsultaArticulos(QWidget* padre = nullptr);
    ~FRMConsultaArticulos() override;

    QTabWidget* TabDatos;
    QCheckBox* CHKPedirRangos;
    std::array<QLineEdit*, 2> TXTDHArticulo;
    QPushButton* CMDContinuar;
    QComboBox* COMRubros;
    QPushButton* CMDRubros;
    TDBGrid* Tabla;
    TDBGrid* TablaSustitutos;
    TDBGrid* TListas;
    TDBGrid* TablaDepT;
    TDBGrid* TablaDespacho;
    TDBGrid* TablaSerie;
    QLabel* LabelSeries;          // the series summary under the series grid
    TDBGrid* TablaMovimientos;
    TDBGrid* TablaComponentes;
    TDBGrid* TablaStock;          // sub-grid of the list and the substitutes
    TDBGrid* TablaStockDesp;      // sub-grid of the dispatch grid
    TDBGrid* TablaUbicaciones;    // sub-grid of the stock by deposit
    QLabel* LBLTexto;
    QLabel* LBLStock;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;

    // ---- state ----
    QString ArticuloActual() const { return articulo_; }
    QString Cliente() const { return cliente_; }
    QString Sucursal() const { return sucursal_; }
    double Cotizacion() const { return cotizacion_; }
    bool Facturable() const { return facturable_; }
    ConsultaArticulos::Vista VistaLista() const;
    ConsultaArticulos::Vista VistaDespachos() const;
    ConsultaGrilla& Lista() { return lista_; }
    const std::vector<ConsultaArticulos::Fila>& FilasListas() const { return listas_; }
    const std::vector<ConsultaArticulos::Fila>& FilasDepositos() const { return depositos_; }
    const std::array<QString, 15>& Talles() const { return talles_; }

    // ---- operations ----
    void PreparaArticulos();
    void Articulos();
    QString ArmoWhereArticulos() const;
    void CargaRubros();
    // A change of the list's current row.
    void CambioFila();
    // Shows a tab (and loads it when its article changed).
    void MuestraTab(int indice);
    void ListasPrecios();
    void Depositos();
    void Despachos();
    void Series();
    void Movimientos();
    void Componentes();
    void PreparaDespachos();
    void ArticulosSustitutos();
    void TotalStock();
    // A substitute chosen in the pane becomes the current article.
    void EligeSustituto(int fila);
    // The form menu of the list, with its command already chosen.
    void ComandoLista(const QString& comando);
    void ComandoDespachos(const QString& comando);
    // Opens a row's stock sub-grid; false when it is refused.
    bool AbreStockArticulo();
    bool AbreStockDespacho(int fila);
    bool AbreUbicaciones(int fila);
    // The search mode of the first activation.
    void Activacion();
    void Aceptar();
    // Queries run by the tabs, for the once-per-article rule.
    int ConsultasTab(int indice) const { return consultas_.at(indice); }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void Descarga();
    void MenuLista(bool shift);
    void MenuDespachos(bool shift);
    void ConfiguroGrillasMasStock(TDBGrid* g);
    void AplicaVista(TDBGrid* g, ConsultaArticulos::Vista v, bool lista);
    QString ValorLista(const QString& campo) const;

    QString articulo_, cliente_, sucursal_, posicionar_, opciones_, talleCargado_;
    double cotizacion_ = 1;
    bool facturable_ = false;
    bool depositosLista_ = false, stockLista_ = false, depositosDesp_ = false, stockDesp_ = false;
    bool activado_ = false, descargado_ = false, jolt_ = false;
    std::array<bool, 7> refrescar_{};
    std::array<int, 7> consultas_{};
    ConsultaGrilla lista_, despachos_, series_, movimientos_, componentes_, sustitutos_, stock_, stockDespacho_, ubicaciones_;
    std::vector<ConsultaArticulos::Fila> listas_, depositos_;
    std::array<QString, 15> talles_;
};
