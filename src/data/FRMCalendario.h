#pragma once
// The calendar of the date pop-up: the date comes in and goes out through
// AuxiliarFecha(0); Encontrado tells that it was accepted.
#include <QDialog>

class QCalendarWidget;
class QPushButton;

class FRMCalendario : public QDialog {
    Q_OBJECT
public:
    explicit FRMCalendario(QWidget* padre = nullptr);
    QCalendarWidget* Calendar1;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;

private:
    void Aceptar();
};
