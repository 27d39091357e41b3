#pragma once
// Task "00": imports one lot of supplier vouchers from the external table
// SalidaTrvs_2 into the supplier current accounts, one transaction per
// voucher, and writes the report file Lote<lot>.txt in the company folder.
#include "accounting/RutinasZebrioImputaciones.h"
#include "codes/Tabla.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class ClsProveedo;
class ClsCtaprocomp;

class FRMAltaCtaPro : public QDialog {
    Q_OBJECT
public:
    explicit FRMAltaCtaPro(QWidget* parent = nullptr);
    ~FRMAltaCtaPro() override;

    // The lines this form's runs wrote to the lot's report, each with its
    // CR LF: the file is shared by every run of the lot, and a runner shows its own.
    const QString& InformeEscrito() const { return informeEscrito_; }

    QWidget* Panel = nullptr;
    QGroupBox* Frame[2] = {nullptr, nullptr};
    QLabel* Label2 = nullptr;
    QLineEdit* TXTLote = nullptr;
    QLabel* Label = nullptr;
    QLabel* Label1[2] = {nullptr, nullptr};
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* CMDAceptar = nullptr;
    QPushButton* CMDCancelar = nullptr;

    bool CancelarProceso = false;
    TablaTexto GrillaTasasML;
    TablaTexto GrillaTasasME;
    TablaTexto TablaAsiento;

    void CMDAceptar_Click();
    void CMDCancelar_Click();
    // One run for the lot in TXTLote.
    void Proceso();
    void AsientoSugiere(QString& marcaAsiento, QString& modelo, QString& signo, QString& cuentaComprobante,
                        ClsProveedo& proveedor, ClsCtaprocomp& comprobante);

    // On SQLite the external tables live in their own file, attached under
    // the prefix's schema name: <company folder><schema>.db. Does nothing
    // elsewhere or when already attached; false after the connection's report.
    static bool AdjuntaBaseTerceros();

    // Without a display nobody can press a button: the form closes at once.
    int exec() override;

protected:
    // Entry-model lines read in this run: they do not change while it lasts.
    RutinasZebrio::LineasModelos modelosDelProceso_;
    QString informeEscrito_;

    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
};
