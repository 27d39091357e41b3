#pragma once
// The sort dialog: the person picks columns and directions; the new order
// text goes back in AuxiliarTexto (cancel leaves the initial order there).
#include <QDialog>

class QListWidget;
class QPushButton;

class FRMOrdenar : public QDialog {
    Q_OBJECT
public:
    explicit FRMOrdenar(QWidget* padre = nullptr);

    QListWidget* LSTColumnas;
    QListWidget* LSTOrden;
    QPushButton* CMDAgregar[2];
    QPushButton* CMDBorra;
    QPushButton* CMDBorraTodo;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;

    void Agregar(bool descendente);
    void Borra();
    void Aceptar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString inicial_;
    bool ctrl_ = false;
};
