#pragma once
// The port through which business code talks to the person. Business code
// never includes a widget header: it calls these routines, and the program
// chooses at start-up whether boxes are Qt windows, console text, or (in
// tests) scripted answers.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Interfaz {

// Buttons, icons, default button and answers keep the original's values so
// that callers can combine and compare them as numbers.
inline constexpr int vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3,
                     vbYesNo = 4, vbRetryCancel = 5;
inline constexpr int vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512,
                     vbDefaultButton4 = 768;
enum Respuesta : int {
    vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7
};

// Line breaks in box texts: always CR LF, the form the original wrote and
// the logs keep; the Qt and console ports show them as plain line breaks.
inline QString Linea() { return QStringLiteral("\r\n"); }
inline QString DosLineas() { return QStringLiteral("\r\n\r\n"); }
// A box text as a screen or terminal shows it (CR LF and lone CR as LF).
QString TextoParaMostrar(const QString& texto);

// The answers a box with these buttons can give, in button order.
std::vector<Respuesta> RespuestasDe(int estilo);
// The answer taken when the person just confirms (the default button).
Respuesta RespuestaPorDefecto(int estilo);
// Texts of the buttons ("Aceptar", "Sí", ...), for logs and console.
QString TextoBotones(int estilo);

struct Caja {
    QString titulo;
    QString texto;
    int estilo = 0;   // buttons | icon | default button
};

class Puerto {
public:
    virtual ~Puerto() = default;
    // MsgBox: returns one of Respuesta.
    virtual int MsgBox(const QString& texto, int estilo, const QString& titulo) = 0;
    // InputBox: returns the text typed, or an empty text on cancel.
    virtual QString InputBox(const QString& texto, const QString& titulo, const QString& defecto) = 0;
    // File and folder choosers: an empty text when cancelled.
    virtual QString ElegirArchivo(const QString& titulo, const QString& carpeta,
                                  const QString& filtro, bool guardar) = 0;
    virtual QString ElegirCarpeta(const QString& titulo, const QString& carpeta) = 0;
    // Hourglass pointer on/off.
    virtual void RelojArena(bool activo) = 0;
    // DoEvents: process pending window events.
    virtual void ProcesarEventos() = 0;
    // False when no window can be shown to the person (no display).
    virtual bool HayVentanas() const { return true; }
    // Asks a password on the terminal without echo. 1: typed (in clave);
    // 0: given up (end of input); -1: there is no terminal to ask on.
    virtual int PedirClaveTerminal(const QString& texto, QString& clave) { return -1; }
};

// The port in use. Never null: a console port is used until one is set.
Puerto& Actual();
void Establecer(std::shared_ptr<Puerto> puerto);
// Chooses Qt when a display is available (a QApplication must exist), else
// the console port.
void EstablecerSegunEntorno();

// Called before the QApplication is made, unless QT_QPA_PLATFORM chooses:
// with no display named the run is offscreen; a display named by DISPLAY or
// WAYLAND_DISPLAY is tried, and one that cannot be opened leaves the run
// offscreen instead of ending the process. Returns the display named
// ("DISPLAY=:0"), empty when none was tried.
QString ElegirPlataforma();
// Called after: true when the display named could not be opened.
bool PantallaNoAbierta(const QString& nombrada);

// Applied to the text and title of every box the shorthands show: the
// data library hides the run's secrets there. Empty: texts as given.
std::function<QString(const QString&)>& FiltroTexto();

// Shorthands.
int MsgBox(const QString& texto, int estilo = vbOKOnly, const QString& titulo = QString());
QString InputBox(const QString& texto, const QString& titulo = QString(), const QString& defecto = QString());
void DoEvents();
void RelojArena(bool activo);

// Console port: prints to standard error and takes the default button.
class PuertoConsola : public Puerto {
public:
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override;
    QString InputBox(const QString& texto, const QString& titulo, const QString& defecto) override;
    QString ElegirArchivo(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString ElegirCarpeta(const QString&, const QString&) override { return {}; }
    void RelojArena(bool) override {}
    void ProcesarEventos() override;
    bool HayVentanas() const override { return false; }
    int PedirClaveTerminal(const QString& texto, QString& clave) override;

protected:
    // Prints the box with the answer it takes, and returns that answer.
    static int Mostrar(const QString& texto, int estilo, const QString& titulo, int respuesta);
};

// Scripted port for tests: answers are queued; every box shown is logged.
class PuertoGuionado : public Puerto {
public:
    std::vector<Caja> cajas;            // every box shown, in order
    std::vector<int> respuestas;        // queued MsgBox answers (front first)
    QStringList textos;                 // queued InputBox answers
    QStringList archivos;               // queued chooser answers
    int eventosProcesados = 0;
    bool reloj = false;
    // Called for every DoEvents, so a test can act "while the process runs".
    std::function<void()> alProcesarEventos;
    bool ventanas = true;               // HayVentanas
    bool terminal = true;               // a terminal to ask passwords on
    QStringList clavesTerminal;         // queued terminal answers; none left = end of input

    int MsgBox(const QString& texto, int estilo, const QString& titulo) override;
    QString InputBox(const QString& texto, const QString& titulo, const QString& defecto) override;
    QString ElegirArchivo(const QString&, const QString&, const QString&, bool) override;
    QString ElegirCarpeta(const QString&, const QString&) override;
    void RelojArena(bool activo) override { reloj = activo; }
    void ProcesarEventos() override;
    bool HayVentanas() const override { return ventanas; }
    // Logged as a box with estilo -2.
    int PedirClaveTerminal(const QString& texto, QString& clave) override;

    // The last box, or an empty one.
    Caja Ultima() const { return cajas.empty() ? Caja{} : cajas.back(); }
    bool AlgunaContiene(const QString& fragmento) const;
};

// Qt port: real message boxes and dialogs.
class PuertoQt : public Puerto {
public:
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override;
    QString InputBox(const QString& texto, const QString& titulo, const QString& defecto) override;
    QString ElegirArchivo(const QString& titulo, const QString& carpeta, const QString& filtro, bool guardar) override;
    QString ElegirCarpeta(const QString& titulo, const QString& carpeta) override;
    void RelojArena(bool activo) override;
    void ProcesarEventos() override;
};

} // namespace Interfaz
