#pragma once
// The generic lookup: one read-only grid over one kind of coded record,
// chosen by a letter, handing the chosen row back through the shared
// hand-over globals; and the launchers that wrap its call protocol.
#include "grids/RutinasGrilla.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDBGrid;

namespace ConsultaGeneral {

inline const QString Tipos = QStringLiteral("ACPVGXFMK");

struct Columna {
    QString campo, caption;
    QChar alineacion;   // 'L', 'R', 'C' or ' ' (grid default)
    QString formato;
};

// What a lookup of one kind is given.
struct Entrada {
    int tipo = 0;               // index in Tipos
    QString modo;               // ModoConsulta
    QString parametro;          // AuxiliarAlfa(0)
    QString cliente;            // AuxiliarAlfa(2), kind M
    QString remito;             // AuxiliarAlfa(10), kind M
    int largoCodigo = 0;        // AuxiliarEntero(0), kind G
    int largoDescripcion = 0;   // AuxiliarEntero(1), kind G
    bool sinCerrados = false;   // kind K option
};

// Caption and grid name (before lower-casing) of a kind.
void Titulos(int tipo, const QString& titulo, QString& caption, QString& nombreGrilla);
// The columns of a kind.
std::vector<Columna> Columnas(int tipo, const QString& modo = QString());
// The four statement parts of a kind; "campos" is the grid's fields joined.
void ProcesaSQL(const Entrada& e, const QString& campos, QString& base, QString& condicion, QString& filtro,
                QString& orden);
// The data fields of the columns, joined with "," (blank ones skipped).
QString Campos(const std::vector<Columna>& columnas);

} // namespace ConsultaGeneral

class FRMConsulta : public QDialog {
    Q_OBJECT
public:
    explicit FRMConsulta(QWidget* padre = nullptr);
    ~FRMConsulta() override;

    TDBGrid* Tabla;
    QPushButton* CMDAceptar;
    QPushButton* CMDCancelar;
    QCheckBox* CHKNoMostrarCerrados;

    int Tipo() const { return tipo_; }
    // False when the kind letter was unknown: the window closes at once.
    bool Valida() const { return tipo_ >= 0; }
    QString NombreGrilla() const { return nombreGrilla_; }
    ConsultaGrilla& Consulta() { return c_; }

    void ProcesaSQL();
    void Aceptar();
    void Activacion();
    int exec() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void Descarga();
    int tipo_ = -1;
    QString nombreGrilla_;
    ConsultaGeneral::Entrada entrada_;
    ConsultaGrilla c_;
    bool activado_ = false, layout_ = false, descargado_ = false;
};

namespace RutinasQuimel {

// Shows a form modally (tests replace it).
extern std::function<void(QDialog&)> MostrarFormulario;

void ConsultaTablas(QWidget* control, const QString& prefijo, int largoCodigo, int largoDescripcion);
void ConsultaCodigosComprobante(QWidget* control);
void MuestraFormularioModal(QWidget* control, QDialog& formulario);
void MuestraFormularioCampo(const QString& tipo, QWidget* control, QDialog& formulario);
void MuestraFormulario(const QString& texto0, const QString& texto1, QDialog& formulario);
// The date boxes are masked entries: an empty one reads "________".
void ConsultaDesdeFecha(QWidget* control, QLineEdit* fecha, const QString& modo, QDialog& formulario);
void ConsultaMovimientosFechas(QWidget* control, QLineEdit* desde, QLineEdit* hasta, QDialog& formulario);

} // namespace RutinasQuimel
