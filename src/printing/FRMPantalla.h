#pragma once
// "Listado por pantalla": the pages of a report sent to the screen.
#include <QDialog>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QAction;

class FRMPantalla : public QDialog {
    Q_OBJECT
public:
    explicit FRMPantalla(QWidget* padre = nullptr);

    QPlainTextEdit* TXTPantalla;
    QSpinBox* CSPHojas;
    QLabel* LBLSpin;
    QLineEdit* TXTNroHoja;
    QPushButton* CMDIraHoja;
    QPushButton* CMDContinuar;
    QPushButton* CMDCancelar;
    QMenu* MNUPopUp;
    QAction* MNUItem[6] = {};   // 1..5

    void MuestraHoja(int hoja);
    void ColorINI(const QString& modo);
    void CMDIraHoja_Click();
    void CMDContinuar_Click();
    void CMDCancelar_Click();
    // The pop-up menu as the right button prepares it (items enabled by permission).
    void PreparaMenu();
    void MenuItem_Click(int indice);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CambiaHoja();
    QString archivo_;
    bool cerrado_ = false;
};
