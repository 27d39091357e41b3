#pragma once
// The supplier-voucher batch form of task "00".
#include <QDialog>

class QPushButton;

class FRMAltaCtaPro : public QDialog {
    Q_OBJECT
public:
    explicit FRMAltaCtaPro(QWidget* parent = nullptr);

    QPushButton* CMDCancelar = nullptr;

private:
    void CMDCancelar_Click();
};
