#pragma once
// The filter dialog of one column: builds the column's filter-bar text from
// a compare mode and a from/to pair of the field's kind. "F" in
// AuxiliarAlfa(0) asks the caller to filter at once.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class EditorFecha;
class ColumnaDatos;

class FRMFiltro : public QDialog {
    Q_OBJECT
public:
    explicit FRMFiltro(QWidget* padre = nullptr);
    ~FRMFiltro() override;

    QComboBox* COMCompara;
    QLabel* Label[2];
    EditorFecha* TXTDesdeF;
    EditorFecha* TXTHastaF;
    QLineEdit* TXTDesdeT;
    QLineEdit* TXTHastaT;
    QLineEdit* TXTDesdeN;
    QLineEdit* TXTHastaN;
    QPushButton* CMDFiltrar;
    QPushButton* CMDAnular;
    QPushButton* Command1;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;

    void CambioModo();
    void Aceptar();
    // The quick fill of the from-text box: the to-text covers every text
    // beginning with the from-text, and the filter runs.
    void LlenadoRapidoDesde();
    QString Modo() const;

private:
    ColumnaDatos* columna_ = nullptr;
    int tipo_ = 0;   // 1 date, 2 text, 3 number
    int largo_ = 50;
};
