#pragma once
// The attachments window of a record: the files of a folder whose names
// begin with the record's key, opened, copied in, new documents started and
// files mailed to the record's customer or supplier.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class FRMSeleccionarImagen : public QDialog {
    Q_OBJECT
public:
    explicit FRMSeleccionarImagen(QWidget* padre = nullptr);

    QComboBox* COMPathImagenes;
    QListWidget* LSTArchivos;
    QListWidget* LSTDocumentos;
    QListWidget* LSTMails;
    QLabel* LBLNombre;            // the yellow box: a blank and the record key
    QCheckBox* CHKMostrarCuadro;
    QPushButton* CMDEnviarMail;
    QPushButton* CMDCopiarImagen;
    QPushButton* CMDCancelar;

    QStringList Claves() const { return claves_; }
    QString CarpetaTrabajo() const;

    void CargoArchivosDeImagenes();
    void AnalizoArchivo();
    void CargoCuentas(const QString& tipo, const QString& numero);
    void AbreArchivo(const QString& nombre);
    void NuevoDocumento(const QString& entrada);
    void CopiarImagen();
    void EnviarMail();
    // A folder-list selection ("Otra ubicación ...." asks for one).
    void EligeCarpeta(int indice);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void AgregaCarpeta(const QString& carpeta);
    QStringList claves_;
    QString extensiones_;
    bool cargando_ = false;
};
