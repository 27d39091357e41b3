#pragma once
// The printer configuration window: the logical printers defined, and the
// definition of one (Windows printer, text printer on a port or fiscal
// controller) with its output-file and mail page; this terminal's enabling.
#include "printing/ImpresorasLogicas.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TDBGrid;

class FRMImpresoras : public QDialog {
    Q_OBJECT
public:
    explicit FRMImpresoras(QWidget* padre = nullptr);
    ~FRMImpresoras() override;

    QLabel* LBLAviso;
    QTabWidget* TabDatos;
    QLabel* LBLEstado;
    QPushButton* CMDInhabilitar;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;
    TDBGrid* Grilla;
    // general panel
    QWidget* PNLGeneral;
    QComboBox* COMTipo;
    QLineEdit* TXTCodigo;
    QLineEdit* TXTDescripcion;
    QLabel* LBLDriver;
    // Windows panel
    QWidget* PNLWindows;
    QComboBox* COMImpresora;
    QLabel* LBLPuerto;
    QComboBox* COMAlimentacion;
    QComboBox* COMHoja;
    QSpinBox* SPNLineasW;
    QComboBox* COMFontNormal;
    QComboBox* COMFontComprimida;
    QComboBox* COMForma;
    QComboBox* COMOrientacion;
    QComboBox* COMCarroW;
    QComboBox* COMAltoRenglon;
    QComboBox* COMSizeNormal;
    QComboBox* COMSizeComprimida;
    QCheckBox* CHKHabilitarW;
    // DOS panel
    QWidget* PNLDos;
    std::array<QLineEdit*, 6> TXTCodigos;   // compressed on/off, emphasised on/off, 1/8, 1/6
    QComboBox* COMPuertoDOS;
    QSpinBox* SPNLineasD;
    QComboBox* COMCarroD;
    QCheckBox* CHKSalto;
    QCheckBox* CHKHabilitarD;
    // fiscal panel
    QWidget* PNLFiscal;
    QComboBox* COMMarca;
    QComboBox* COMModelo;
    QLineEdit* TXTPuntoVenta;
    QComboBox* COMPuertoFiscal;
    QComboBox* COMComprobante;
    QComboBox* COMCPI;
    QComboBox* COMTipoSalida;
    QLineEdit* TXTLeyenda;
    QSpinBox* SPNLineaLeyenda;
    QCheckBox* CHKLeyendaAC;
    QCheckBox* CHKLeyendaB;
    QCheckBox* CHKRecuadro;
    QCheckBox* CHKHabilitarF;
    // output file and mail
    QWidget* PNLArchivo;
    QCheckBox* CHKAutomatico;
    QLineEdit* TXTCarpeta;
    QComboBox* COMFormato;
    QCheckBox* CHKEnviarMail;
    QCheckBox* CHKAdjuntar;
    QCheckBox* CHKServicio;
    QLineEdit* TXTPara;
    QLineEdit* TXTConCopia;
    QLineEdit* TXTConCopiaOculta;
    QLineEdit* TXTAsunto;
    QLineEdit* TXTAdjunto;
    QPlainTextEdit* TXTTexto;

    QString Modo() const { return modo_; }
    const std::vector<ImpresorasLogicas::FilaLista>& Filas() const { return filas_; }

    void CargaImpresorasLogicas();
    void CambioFila(int fila);
    void PoneDatos();
    void EditaImpresora(const QString& modo);
    void EliminaImpresora();
    void Inhabilitar(const QList<int>& filas);
    void CambioTipo();
    void CambioMarca();
    void CambioModelo();
    void CambioImpresora();
    bool ControlaCodigo();
    // Checks and saves; false when a check failed or the save did not.
    bool Aceptar();
    void Cancelar();
    // The definition as the controls hold it.
    ImpresorasLogicas::Definicion Definicion() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;
    void reject() override;

public:
    // The list's menu with its command already chosen ("N", "E", "M", "C", "I").
    void ComandoMenu(const QString& comando);

private:
    void Menu(bool shift);

private:
    void Panel(bool editando);
    static void Selecciona(QComboBox* c, const QString& codigo);
    static QString Codigo(const QComboBox* c);
    std::vector<ImpresorasLogicas::FilaLista> filas_;
    int fila_ = -1;
    QString modo_;
    bool listo_ = false;
};
