#pragma once
// The data form of an occasional customer. It edits the hand-over entries
// AuxiliarAlfa(0..20) in place; the mode is RespuestaFormulario and
// AuxiliarNume(0) the number the caller gives. Outside mode "R" the entries
// that do not go back to the caller (the customer, 7, 19) are shown but not
// editable, so nothing typed there is lost silently. Cancel leaves every
// entry as it came; Accept checks the name (and in mode "R" the customer)
// and writes the fields back, entry 17 = the mode and entry 18 = entry 16
// (the caller reads them in mode "R").
#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class FRMClienteOcasional : public QDialog {
public:
    explicit FRMClienteOcasional(QWidget* padre = nullptr);

    // One field per hand-over entry 0..20; entries 17 and 18 have none.
    static constexpr int Entradas = 21;
    std::array<QLineEdit*, Entradas> TXTDato{};
    QLabel* LBLNumero;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;

    // The field's caption of an entry; empty for 17 and 18.
    static QString Leyenda(int entrada);
    bool ModoR() const { return modoR_; }

    void CMDAceptar_Click();
    void CMDCancelar_Click();

private:
    bool modoR_ = false;
};

// The occasional-customer form shown modally on the hand-over entries. With
// no display it says so and leaves the entries as they are.
void MostrarClienteOcasional();
