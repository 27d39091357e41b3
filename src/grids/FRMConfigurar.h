#pragma once
// The layout dialog of one grid: column alignment, the grid's fonts and
// colours (applied to the grid, saved as its layout) and the general look of
// every grid.
#include "grids/Grilla.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ListaOpciones;
class TDBGrid;

class FRMConfigurar : public QDialog {
    Q_OBJECT
public:
    explicit FRMConfigurar(QWidget* padre = nullptr);

    QTabWidget* TABDatos;
    // tab 0
    QListWidget* LSTColumnas;
    QPushButton* CMDMarcar;
    QPushButton* CMDDesmarca;
    QPushButton* CMDSeleccionadas;
    ListaOpciones* OPTAlineacion;
    ListaOpciones* OPTSector;
    QPushButton* CMDAceptar;
    // tab 1
    TDBGrid* TDBGrid1;
    QPushButton* CMDLetraHead;
    QPushButton* CMDLetraRows;
    QPushButton* CMDColorFondo;
    QPushButton* CMDColorFondoAlternado;
    QPushButton* CMDColorSeleccionada;
    QCheckBox* CHKAlternarEstilo;
    QComboBox* COMEstiloFilas;
    QComboBox* COMEstiloColumnas;
    QSpinBox* SPNLineas;
    QPushButton* CMDAceptarColor;
    QPushButton* CMDRestablecer;
    // tab 2
    TDBGrid* TDBGrid2;
    QPushButton* CMDColor[6];
    QPushButton* CMDLetra[4];
    QCheckBox* CHKApariencia;
    QCheckBox* CHKAlternarEstilos;
    QComboBox* COMEstiloFilasGeneral;
    QComboBox* COMEstiloColumnasGeneral;
    QPushButton* CMDGuardarGeneral;
    QPushButton* CMDRestablecerGeneral;
    // below the tabs
    QPushButton* CMDGuardar;
    QPushButton* CMDCancelar;

    void AplicarAlineacion();
    void AplicarColores();
    void Guardar();
    void Cancelar();
    bool Cambiado() const { return cambiado_; }

    // Font and colour choosers (tests replace them). A font chooser returns
    // false on cancel; a colour chooser returns the colour chosen.
    static std::function<bool(LetraGrilla&)> PideLetra;
    static std::function<qint64(qint64)> PideColor;

protected:
    void reject() override;

private:
    void MarcarSeleccionadas();
    void Restablecer();
    void RestablecerGeneral();
    static void LlenaDivisores(QComboBox* c, int valor);
    QString titulo_;
    bool cambiado_ = false;
};
