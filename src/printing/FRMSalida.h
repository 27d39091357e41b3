#pragma once
// "Opciones de Salida": the choice of the output of a report and its options.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class FRMSalida : public QDialog {
    Q_OBJECT
public:
    // Takes the mode from RespuestaFormulario (see the table of modes).
    explicit FRMSalida(QWidget* padre = nullptr);

    QComboBox* COMImpresoras;
    QGroupBox* FRAOpciones;
    QCheckBox* CHKParar;
    QCheckBox* CHKFechaHoraUsuario;
    QCheckBox* CHKTotales;
    QLineEdit* TXTFechaListado;
    QLineEdit* TXTNroHoja;
    QLineEdit* TXTHojaInicial;
    QLineEdit* TXTHastaHoja;
    QLineEdit* TXTDesplazamiento;
    QLineEdit* TXTLineas;
    QLineEdit* TXTArchivo;
    QPushButton* CMDExaminar;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;
    QPushButton* CMDImpresoras;

    QString Letras() const { return letras_; }
    void CargoCombo();
    void CargaImpresoras();
    void COMImpresoras_Click();
    // Runs the checks; true when the dialog accepted and closed.
    bool CMDAceptar_Click();
    void CMDExaminar_Click();
    void CMDImpresoras_Click();
    void TXTFechaListado_Validar();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QString Letra() const;
    QString Extension(const QString& letra) const;
    QString letras_;
    QString memoria_ = QStringLiteral("Impresora");
    bool cancelable_ = true;
};
