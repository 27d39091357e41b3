#pragma once
// The one window that asks a user for a password: approvals by a superior,
// unlocking the system, picking a user. The caller puts the mode in
// AuxiliarAlfa(0) (and a sub-code in AuxiliarAlfa(1)), shows it modally and
// reads Encontrado and, for some modes, AuxiliarAlfa(0).
#include "data/RutinasGeneralesUsuarios.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FRMContrasenia : public QDialog {
    Q_OBJECT
public:
    explicit FRMContrasenia(QWidget* padre = nullptr);

    QLabel* Label0;      // Label(0)
    QLabel* Label1;      // Label(1)
    QLabel* Label2;      // Label(2)
    QLabel* Label4;      // Label(4)
    QComboBox* COMUsuario;
    QLineEdit* TXTPassword;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;

    void CargaUsuarios();
    QString UsuarioOpciones(const RutinasGenerales::RegistroUsuario& r) const;
    QString Modo() const { return modo_; }
    // Wrong passwords typed in this window.
    int IntentosFallidos() const { return intentos_; }

    // The master password that opens every mode: setting "Varios" / "Clave
    // Maestra" of the machine hive, the built-in value when not set.
    static QString ClaveMaestra();
    static void EstableceClaveMaestra(const QString& clave);   // tests
    // Wrong passwords of the whole run.
    static int IntentosFallidosTotales;
    // The 100 option letters of a user (or its profile user) for an option
    // group: the user restrictions' reader (tests replace it).
    static std::function<QString(const QString& usuario, const QString& grupo)> LeeOpciones;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Aceptar();
    void Cancelar();
    void SeleccionaUsuario();
    int IndiceSeleccionado() const;
    void FijaTextosModo();

    QString modo_;
    std::vector<RutinasGenerales::RegistroUsuario> usuarios_;   // entries 0..400
    int intentos_ = 0;
};
