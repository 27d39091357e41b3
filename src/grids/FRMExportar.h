#pragma once
// The file export dialog: the grid's rows as delimited text, tab-separated
// text, a tab-separated "XLS" file or an HTML table.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ListaOpciones;

class FRMExportar : public QDialog {
    Q_OBJECT
public:
    explicit FRMExportar(QWidget* padre = nullptr);

    ListaOpciones* OPTArchivo;
    ListaOpciones* OPTRegistros;
    QLineEdit* TXTArchivo;
    QPushButton* CMDExaminar;
    QLineEdit* TXTSeparador;
    QLineEdit* TXTEntrecomillado;
    QCheckBox* CHKEncabezado;
    QLineEdit* TXTTag;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;
    QLabel* Label1;

    void CambioTipo();
    void Aceptar();
    QString Extension;

private:
    QLabel* etiquetas_[3];
};
