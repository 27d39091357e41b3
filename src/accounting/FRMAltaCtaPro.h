#pragma once
// The supplier-voucher batch form of task "00".
#include <QDialog>

class QPushButton;

class FRMAltaCtaPro : public QDialog {
    Q_OBJECT
public:
    explicit FRMAltaCtaPro(QWidget* parent = nullptr);

    QPushButton* CMDCancelar = nullptr;

    // Without a display nobody can press a button: the form closes at once.
    int exec() override;

private:
    void CMDCancelar_Click();
};
