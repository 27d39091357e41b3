#pragma once
// Choice of the sheet of a workbook: the list comes in RespuestaFormulario
// (names joined by character 28), the choice + "$" or "Cancelo" goes back there.
#include <QDialog>

class QComboBox;
class QPushButton;

class FRMExcelSeleccionarHoja : public QDialog {
    Q_OBJECT
public:
    explicit FRMExcelSeleccionarHoja(QWidget* padre = nullptr);
    QComboBox* COMHojas;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;
};
