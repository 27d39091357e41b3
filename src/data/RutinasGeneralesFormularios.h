#pragma once
// The common form routines: start (position and standard look), key
// handling, focus, the date pop-up, the grid type-ahead search and the
// record pop-up menu. Only forms call them.
#include <QString>
#include <qnamespace.h>
#include <functional>

class QWidget;
class QTableView;
class EditorFecha;

namespace RutinasGenerales {

// Windows virtual-key codes the key handler works with, and the shift mask.
namespace Tecla {
inline constexpr int Enter = 13, Inicio = 36, I = 73, Numerico9 = 105, MasNumerico = 107,
                     MenosNumerico = 109, PuntoNumerico = 110, Coma = 188, Punto = 190,
                     F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118,
                     F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
inline constexpr int Shift = 1, Ctrl = 2, Alt = 4;
} // namespace Tecla

// Kinds of control the routines recognise.
enum class TipoControl {
    Otro, Texto, Fecha, Moneda, Numero, Combo, Grilla, Etiqueta, Spin, Panel, Marco, Solapas, Progreso
};
TipoControl Tipo(const QWidget* control);

// Hooks filled by later libraries (grids, lookups, language captions) and
// by the users file (system lock and working hours). Empty = nothing to do.
extern std::function<void()> ControlaBloqueoInicio;   // system lock and working hours
extern std::function<void()> AplicaConfiguracionGeneral;          // general grid look
extern std::function<void(QTableView*)> IniciaGrilla;              // initial grid setup
extern std::function<void(QTableView*)> BuscarEnGrilla;            // find form of a grid (F3)
extern std::function<void()> MostrarConsultaArticulos;             // article lookup (F2)
extern std::function<void()> MostrarSeleccionarImagen;             // attachments form
extern std::function<void(QWidget* formulario)> GrabaIdioma;       // language capture (Ctrl+I)

void InicioFormulario(QWidget* formulario, bool controla);
void PosicionaFormulario(QWidget* formulario);
void FormatoControles(QWidget* formulario);

// Common key handling on the form's active control: key code and shift
// state are Windows codes, in and out (0 = the key is consumed).
void ManejoTeclas(QWidget* control, int& KeyCode, int& Shift);
// Installs the key preview on a form (InicioFormulario does it): every
// key-down of its controls passes through ManejoTeclas first; Enter in a
// combo box moves to the next control.
void InstalaManejoTeclas(QWidget* formulario);

bool PonerFoco(QWidget* control);
void SiguienteControl(QWidget* formulario);
int IndiceTabulacion(const QWidget* control);

void MuestraCalendario(QWidget* formulario, EditorFecha* fecha);
void MenuContextual();
void SeleccionaImagen(const QString& clave);
void HabilitaFormulario(QWidget* formulario);
// Type-ahead search in the grid's current column (the grid's model stands
// for the recordset bound to it). The grid's "Tag" property "*" marks a reload.
void BuscaEnGrilla(int caracter, QTableView* grilla);
bool OperacionInhabilitada(int posicion, const QString& permisos);

// Conversions between Qt keys and the Windows codes above.
int CodigoTecla(int teclaQt, Qt::KeyboardModifiers mods);
int EstadoShift(Qt::KeyboardModifiers mods);

struct EstadoBusquedaGrilla {
    QString Frase;
    qint16 Columna = -1;
    QString CampoDatos;
    QString NombreGrilla;
};
extern EstadoBusquedaGrilla BusquedaGrilla;

} // namespace RutinasGenerales
