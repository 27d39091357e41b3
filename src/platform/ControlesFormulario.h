#pragma once
// The rest of the control port: what the business routines do on check
// boxes, spins, progress bars, text boxes and whole forms, so that they
// never include a widget header (the list operations are in ControlesLista).
#include <QRect>
#include <QString>
#include <QVariant>

class QWidget;

namespace Controles {

// A property kept on the control (column set-up, the code-first mark, ...).
QVariant Propiedad(const QWidget* control, const char* nombre);
void PonerPropiedad(QWidget* control, const char* nombre, const QVariant& valor);
// The hint shown over the control.
void PonerAyuda(QWidget* control, const QString& texto);

// Text of a text box with its line breaks as CR LF (QLineEdit,
// QPlainTextEdit, QTextEdit); empty for anything else.
QString TextoLineas(const QWidget* control);
// Maximum length of an edit box; 0 when it has none.
int LargoMaximo(const QWidget* control);
// Selects the first largo characters of an edit or text box (all of a spin);
// false when the control is hidden, disabled or no text control.
bool SeleccionarInicio(QWidget* control, int largo);

// Check boxes.
bool Marcada(const QWidget* casilla);
void Marcar(QWidget* casilla, bool marcada);

// Spins: false when the control is no spin.
bool RangoSpin(const QWidget* spin, int& minimo, int& maximo, int& valor);

// Progress bars: false when the control is no progress bar.
bool Progreso(const QWidget* barra, int& minimo, int& maximo, int& valor);
void PonerMaximoProgreso(QWidget* barra, int maximo);
void PonerValorProgreso(QWidget* barra, int valor);

// Forms: position and size in pixels, and whether the person can resize it.
struct Geometria {
    QRect rectangulo;
    bool minimizado = false, maximizado = false, redimensionable = false;
};
bool LeerGeometria(const QWidget* formulario, Geometria& g);
void PonerGeometria(QWidget* formulario, const QRect& rectangulo);
// True when a top-level window of that object name (any case) exists.
bool FormularioAbierto(const QString& nombre);

} // namespace Controles
