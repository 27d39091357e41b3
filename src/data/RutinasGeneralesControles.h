#pragma once
// Small utilities forms use on their controls: progress bars, spin ranges,
// text selection, multi-line limits, coded list entries, search hints, the
// loaded-form test and a timed wait.
#include <QString>

class QWidget;

// Controls are reached through the control port (platform/ControlesLista,
// platform/ControlesFormulario): a progress bar, spin or text box is passed
// as the QWidget it is.
namespace RutinasZebrio {
void ActualizaBarraProgreso(QWidget* barra, qint32 total, qint32 hecho);
} // namespace RutinasZebrio

namespace RutinasGenerales {

void IniciaProgreso(QWidget* barra, qint32 maximo);
void AvanzaProgreso(QWidget* barra, qint16 paso);
qint16 ControlaRangoSpin(QWidget* spin, const QString& valor, bool usaValorActual);
void SeleccionaTexto(QWidget* texto);
// Text of a multi-line box (QPlainTextEdit, QTextEdit or QLineEdit). Lines
// are counted, not line breaks: a last line break ends the last line.
bool ControlaLineasTexto(QWidget* texto, const QString& titulo, qint16 maximoLineas, qint16 maximoCaracteres);
bool ControlaLineasTexto(const QString& texto, const QString& titulo, qint16 maximoLineas, qint16 maximoCaracteres);
// List boxes (QComboBox or QListWidget) whose items hold description ";"
// code; the box's property "CodigoPrimero" = true marks items that begin
// with the code instead.
void AsignaValorLista(QWidget* lista, const QString& texto);
void SeleccionaCodigoLista(QWidget* lista, const QString& codigo);
void AyudaBusqueda(const QString& tipo, QWidget* control);
bool FormularioCargado(const QString& nombre);
void Espera(qint16 segundos);

} // namespace RutinasGenerales
