#pragma once
// The spreadsheet export dialog: the grid's rows (read from ClonGrilla) with
// the columns marked, in the order arranged, to a workbook opened with the
// desktop's spreadsheet program, or to a csv, prn, txt or xls file; the run
// can be stopped keeping what was written or discarding it.
#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class ListaOpciones;

class FRMExcel : public QDialog {
    Q_OBJECT
public:
    explicit FRMExcel(QWidget* padre = nullptr);

    QListWidget* LSTColumnas;
    QPushButton* CMDSubirBajar[2];
    QPushButton* CMDMarcar;
    QPushButton* CMDDesmarca;
    QPushButton* CMDSeleccionadas;
    ListaOpciones* OPTColumnas;
    QComboBox* COMImpresoras;
    QLineEdit* TXTArchivo;
    QPushButton* CMDExaminar;
    QLineEdit* TXTNombreHoja;
    ListaOpciones* OPTRegistros;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;
    QPushButton* CMDGrabacionParcial;
    QPushButton* CMDCancelarGrabacion;
    QProgressBar* ProgressBar;
    QLabel* Label1;

    void Aceptar();
    void CambioSalida();
    void Marcar(bool marca);
    void MarcarSeleccionadas();
    void SubirBajar(int indice);
    void CancelarGrabacion();
    // The stop request of the running export: "", "G" or "C".
    QString Pedido;

private:
    struct Entrada {
        QString campo, titulo;
        bool marcada = true;
    };
    std::vector<Entrada> columnas_;
    void Reconstruye(int actual);
    void LeeMarcas();
    QString ultimoArchivo_;
    int altoDisenio_ = 5895;
};
