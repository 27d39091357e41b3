/*
 * Declares a dialog that works from the Entidad object handed to its constructor. The base class
 * holds the widgets, the three grid states and the option values, and the two subclasses add no
 * state of their own, only a constructor. The option members are public and keep their values
 * between calls, so code outside the class can set them before it invokes an operation.
 */
#pragma once
// The customer and supplier lookups: one window over the table of
// differences of ConsultaEntidades, with the list, the current account and
// the values of the chosen customer or supplier.
#include "grids/RutinasGrilla.h"
#include "lookup/ConsultaEntidades.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBGrid;

class FRMConsultaEntidad : public QDialog {
    Q_OBJECT
public:
    FRMConsultaEntidad(const ConsultaEntidades::Entidad& entidad, QWidget* padre = nullptr);
    ~FRMConsultaEntidad() override;

    // The widget pointers have no initialiser, so the constructor must assign them before any
    // method reads one.
    QTabWidget* TabDatos;
    QCheckBox* CHKPedirRangos;
    QGroupBox* Frame;
    std::array<QLineEdit*, 2> TXTDHCliente;
    QPushButton* CMDContinuar;
    QGroupBox* Frame1;
    QComboBox* COMRubros;
    QPushButton* CMDRubros;
    QCheckBox* CHKClientePrincipal;
    TDBGrid* Tabla;
    QLineEdit* TXTDesde;
    QLineEdit* TXTHasta;
    QPushButton* CMDActualizaCtaCte;
    TDBGrid* Tabla2;
    QLineEdit* TXTDesdeV;
    QLineEdit* TXTHastaV;
    QPushButton* CMDActualizaValores;
    TDBGrid* Tabla3;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;
    QLabel* LBLTexto;

    const ConsultaEntidades::Entidad& Entidad() const { return e_; }
    ConsultaGrilla& Lista() { return lista_; }
    ConsultaGrilla& Cuenta() { return cuenta_; }
    ConsultaGrilla& Valores() { return valores_; }
    bool VerSaldos() const { return saldos_; }

    // ---- operations ----
    void PreparaListaDeCampos();
    QString ArmoWhere() const;
    void CargaRubros();
    // Range and category buttons, main-customers box.
    void Continuar();
    void ActualizaCtaCte();
    void ActualizaValores();
    void CambioPestania(int indice);
    void Aceptar();
    void Activacion();
    // The grids' own menus with the command already chosen.
    void ComandoLista(const QString& comando);
    void ComandoCuenta(const QString& comando);
    void ComandoValores(const QString& comando);

    // options
    bool todos_ = true;
    ConsultaEntidades::FiltrosSaldo filtros_{};
    bool ambasMonedas_ = true, porFecha_ = true;
    ConsultaEntidades::FiltroValores filtroValores_;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // QDialog routes both accept() and reject() through done(), so this override sees either way
    // of closing the window.
    void done(int r) override;

private:
    void Descarga();
    void Menu(int grilla, bool shift);
    double FechaCaja(QLineEdit* caja, double defecto) const;
    QString NumeroActual() const;

    // Held by reference, not copied: the object given to the constructor must outlive the window,
    // and a temporary passed there would leave this dangling.
    const ConsultaEntidades::Entidad& e_;
    QString modoSeleccion_, preset_;
    bool facturable_ = false, saldos_ = false, filaCambiada_ = false, activado_ = false, descargado_ = false;
    ConsultaGrilla lista_, cuenta_, valores_;
};

class FRMConsultaClientes : public FRMConsultaEntidad {
    Q_OBJECT
public:
    // Only the parent is a parameter. The base has no default constructor, so this one must supply
    // the Entidad itself.
    explicit FRMConsultaClientes(QWidget* padre = nullptr);
};

class FRMConsultaProveedores : public FRMConsultaEntidad {
    Q_OBJECT
public:
    explicit FRMConsultaProveedores(QWidget* padre = nullptr);
};
