#pragma once
// The find dialog: moves the grid's recordset to the next row whose value in
// a column matches, first or next, forward or backward, with a per-user
// history of the values searched (21 at most) and the last compare mode.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class EditorFecha;

class FRMBuscar : public QDialog {
    Q_OBJECT
public:
    explicit FRMBuscar(QWidget* padre = nullptr);
    ~FRMBuscar() override;

    QComboBox* COMCampo;
    QComboBox* COMBuscar;
    EditorFecha* TXTFecha;
    QComboBox* COMCompara;
    QComboBox* COMDireccion;
    QCheckBox* CHKDesde;
    QPushButton* CMDFindFirst;
    QPushButton* CMDFindNext;
    QPushButton* CMDCancelar;

    QString BuscaValor();
    void FindFirstJET();
    void FindNextJET();
    void CambioColumna();

private:
    void Cambio();
    int Direccion() const;
    QString campo_, criterio_, mostrado_;
    int tipo_ = 0;   // 1 date, 2 text, 3 number
};
