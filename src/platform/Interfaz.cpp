/*
 * Sends message boxes, input prompts, pointer changes and event processing to one replaceable
 * port, shared through a function-local static. The free MsgBox and InputBox run their texts
 * through the installed filter and then call the port in use, which prints to standard error,
 * replays queued answers or opens Qt dialogs. The helpers that decode the style number are shared
 * by the ports, so buttons and defaults agree between them. At start-up the order matters:
 * ElegirPlataforma before the QApplication exists, then PantallaNoAbierta with its result, and
 * EstablecerSegunEntorno once Qt has settled on a platform.
 */
#include "platform/Interfaz.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace Interfaz {

namespace {
std::shared_ptr<Puerto>& Instancia()
{
    // Built on first use, so a call made during static initialisation still finds a port.
    static std::shared_ptr<Puerto> p = std::make_shared<PuertoConsola>();
    return p;
}
} // namespace

std::vector<Respuesta> RespuestasDe(int estilo)
{
    // The low three bits hold the button set: 292 (vbYesNo + vbQuestion + vbDefaultButton2) & 7 =
    // 4, Yes and No. The unnamed values 6 and 7 get a lone OK.
    switch (estilo & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

Respuesta RespuestaPorDefecto(int estilo)
{
    auto r = RespuestasDe(estilo);
    // Bits 8 and 9 hold the position of the default button, from 0: 292 & 0x300 = 256, shifted
    // gives 1, so a Yes/No box defaults to vbNo.
    size_t i = static_cast<size_t>((estilo & 0x300) >> 8);
    // A position past the last button falls back to the first: vbYesNo + vbDefaultButton3 gives 2
    // with two buttons, hence vbYes.
    if (i >= r.size()) i = 0;
    return r[i];
}

static QString TextoRespuesta(Respuesta r)
{
    switch (r) {
    case vbOK: return QStringLiteral("Aceptar");
    case vbCancel: return QStringLiteral("Cancelar");
    case vbAbort: return QStringLiteral("Anular");
    case vbRetry: return QStringLiteral("Reintentar");
    case vbIgnore: return QStringLiteral("Omitir");
    case vbYes: return QStringLiteral("Sí");
    case vbNo: return QStringLiteral("No");
    }
    // Reached by a number outside the enum, which Mostrar can cast to Respuesta.
    return {};
}

QString TextoBotones(int estilo)
{
    QStringList l;
    for (auto r : RespuestasDe(estilo)) l << TextoRespuesta(r);
    return l.join(QLatin1Char('/'));
}

QString TextoParaMostrar(const QString& texto)
{
    QString t = texto;
    // CR LF must go first: replacing lone CRs before it would turn each pair into two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// The reference does not keep the port alive: once Establecer replaces it, it lives on only if
// someone else holds a shared_ptr to it.
Puerto& Actual() { return *Instancia(); }

void Establecer(std::shared_ptr<Puerto> puerto)
{
    // A null argument puts a fresh console port back, which keeps the dereference in Actual valid.
    Instancia() = puerto ? std::move(puerto) : std::make_shared<PuertoConsola>();
}

void EstablecerSegunEntorno()
{
    // The cast gives null with no application object or one that is not a QApplication, so the
    // platform name is asked for only when widgets can be used.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())
        && QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal"))
        Establecer(std::make_shared<PuertoQt>());
    else
        Establecer(std::make_shared<PuertoConsola>());
}

QString ElegirPlataforma()
{
    // A platform set from outside is left alone; the empty result makes PantallaNoAbierta leave
    // the variable alone too.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return {};
    const QString x11 = qEnvironmentVariable("DISPLAY"), wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (x11.isEmpty() && wayland.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return {};
    }
    // Qt ends the process when no platform in its list opens: offscreen
    // comes last, so the caller can say so and go on without a screen.
    const bool waylandPrimero = !wayland.isEmpty() && (x11.isEmpty() || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"));
    // Qt tries the list from left to right. With both displays named, a session type of wayland
    // gives "wayland;xcb;offscreen", and another type "xcb;wayland;offscreen".
    QStringList lista, nombres;
    if (waylandPrimero) lista << QStringLiteral("wayland");
    if (!x11.isEmpty()) lista << QStringLiteral("xcb");
    if (!waylandPrimero && !wayland.isEmpty()) lista << QStringLiteral("wayland");
    lista << QStringLiteral("offscreen");
    qputenv("QT_QPA_PLATFORM", lista.join(QLatin1Char(';')).toLatin1());
    if (!x11.isEmpty()) nombres << QStringLiteral("DISPLAY=") + x11;
    if (!wayland.isEmpty()) nombres << QStringLiteral("WAYLAND_DISPLAY=") + wayland;
    return nombres.join(QLatin1Char(' '));
}

bool PantallaNoAbierta(const QString& nombrada)
{
    if (nombrada.isEmpty()) return false;
    // programs started from here choose for themselves
    qunsetenv("QT_QPA_PLATFORM");
    // Offscreen was last in the list, so running on it means the displays before it failed to
    // open.
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

std::function<QString(const QString&)>& FiltroTexto()
{
    static std::function<QString(const QString&)> f;
    return f;
}

namespace {
// Calling an empty std::function throws, hence the test first.
QString Filtrado(const QString& t) { return FiltroTexto() ? FiltroTexto()(t) : t; }
} // namespace

int MsgBox(const QString& texto, int estilo, const QString& titulo)
{
    return Actual().MsgBox(Filtrado(texto), estilo, Filtrado(titulo));
}
QString InputBox(const QString& texto, const QString& titulo, const QString& defecto)
{
    // The default goes unfiltered because a port may return it as the answer, and a filtered one
    // would change the caller's data.
    return Actual().InputBox(Filtrado(texto), Filtrado(titulo), defecto);
}
void DoEvents() { Actual().ProcesarEventos(); }
void RelojArena(bool activo) { Actual().RelojArena(activo); }

// ---- console ----
int PuertoConsola::MsgBox(const QString& texto, int estilo, const QString& titulo)
{
    return Mostrar(texto, estilo, titulo, RespuestaPorDefecto(estilo));
}
int PuertoConsola::Mostrar(const QString& texto, int estilo, const QString& titulo, int respuesta)
{
    std::fprintf(stderr, "[%s] %s (%s -> %s)\n", qUtf8Printable(titulo), qUtf8Printable(TextoParaMostrar(texto)),
                 qUtf8Printable(TextoBotones(estilo)), qUtf8Printable(TextoRespuesta(Respuesta(respuesta))));
    return respuesta;
}
QString PuertoConsola::InputBox(const QString& texto, const QString& titulo, const QString& defecto)
{
    std::fprintf(stderr, "[%s] %s -> %s\n", qUtf8Printable(titulo), qUtf8Printable(TextoParaMostrar(texto)),
                 qUtf8Printable(defecto));
    return defecto;
}
int PuertoConsola::PedirClaveTerminal(const QString& texto, QString& clave)
{
    // Cleared first, so results -1 and 0 leave no earlier password in the caller's variable.
    clave.clear();
    // The controlling terminal, whatever standard input is.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    termios antes {};
    const bool conModo = ::tcgetattr(fd, &antes) == 0;
    if (!conModo) {
        ::close(fd);
        return -1;
    }
    // Echo off before the question shows, so nothing typed after it echoes.
    termios sinEco = antes;
    sinEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still echoes the Enter key's line break, so later output starts on a new line.
    sinEco.c_lflag |= ECHONL;
    ::tcsetattr(fd, TCSAFLUSH, &sinEco);
    const QByteArray pregunta = texto.toLocal8Bit();
    // Once echo is off, each way out must restore the saved mode, or the terminal stays silent
    // after the call.
    if (::write(fd, pregunta.constData(), static_cast<size_t>(pregunta.size())) < 0) {
        ::tcsetattr(fd, TCSAFLUSH, &antes);
        ::close(fd);
        return -1;
    }
    QByteArray linea;
    bool fin = false;
    for (;;) {
        char c = 0;
        const ssize_t r = ::read(fd, &c, 1);
        // A signal that interrupts the read is not end of input.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            fin = true;
            break;
        }
        if (c == '\n' || c == '\r') break;
        // Bytes past 4096 are dropped but still read, so the rest of a long line is not left for
        // the terminal's next reader.
        if (linea.size() < 4096) linea.append(c);
    }
    ::tcsetattr(fd, TCSANOW, &antes);
    // End of input echoes no line break of its own, so one is written here.
    if (fin && ::write(fd, "\n", 1) < 0) {
        // nothing more to tell on a terminal that is gone
    }
    ::close(fd);
    // Only end of input with nothing typed counts as giving up; a bare Enter returns 1 with an
    // empty password.
    if (fin && linea.isEmpty()) return 0;
    clave = QString::fromLocal8Bit(linea);
    return 1;
}

void PuertoConsola::ProcesarEventos()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// ---- scripted ----
int PuertoGuionado::MsgBox(const QString& texto, int estilo, const QString& titulo)
{
    // Logged before an answer is chosen, with the text as received: line breaks stay CR LF here.
    cajas.push_back({titulo, texto, estilo});
    if (!respuestas.empty()) {
        // A queued answer is returned as it is, without checking that the box offers that button.
        int r = respuestas.front();
        respuestas.erase(respuestas.begin());
        return r;
    }
    return RespuestaPorDefecto(estilo);
}
QString PuertoGuionado::InputBox(const QString& texto, const QString& titulo, const QString& defecto)
{
    // Style -1 marks input boxes and choosers in the log, apart from message boxes.
    cajas.push_back({titulo, texto, -1});
    if (!textos.isEmpty()) return textos.takeFirst();
    return defecto;
}
QString PuertoGuionado::ElegirArchivo(const QString& titulo, const QString&, const QString&, bool)
{
    cajas.push_back({titulo, QStringLiteral("<archivo>"), -1});
    return archivos.isEmpty() ? QString() : archivos.takeFirst();
}
QString PuertoGuionado::ElegirCarpeta(const QString& titulo, const QString&)
{
    cajas.push_back({titulo, QStringLiteral("<carpeta>"), -1});
    // Shares its queue with ElegirArchivo, so a test queues files and folders in the order they
    // will be asked for.
    return archivos.isEmpty() ? QString() : archivos.takeFirst();
}
void PuertoGuionado::ProcesarEventos()
{
    ++eventosProcesados;
    // Runs after the count, so the callback sees this call included, and before Qt's events, so
    // events it posts can be delivered in the same call.
    if (alProcesarEventos) alProcesarEventos();
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}
int PuertoGuionado::PedirClaveTerminal(const QString& texto, QString& clave)
{
    clave.clear();
    if (!terminal) return -1;
    // Logged even when no answer is queued, but not when the test has no terminal.
    cajas.push_back({QString(), texto, -2});
    if (clavesTerminal.isEmpty()) return 0;
    clave = clavesTerminal.takeFirst();
    return 1;
}
bool PuertoGuionado::AlgunaContiene(const QString& fragmento) const
{
    for (const auto& c : cajas)
        if (c.texto.contains(fragmento) || c.titulo.contains(fragmento)) return true;
    return false;
}

// ---- Qt ----
int PuertoQt::MsgBox(const QString& texto, int estilo, const QString& titulo)
{
    QMessageBox caja(QApplication::activeWindow());
    caja.setWindowTitle(titulo.isEmpty() ? QCoreApplication::applicationName() : titulo);
    caja.setText(TextoParaMostrar(texto));
    // The icon is compared as a whole value, not bit by bit: vbExclamation (48) is vbCritical (16)
    // and vbQuestion (32) combined.
    switch (estilo & 0x70) {
    case vbCritical: caja.setIcon(QMessageBox::Critical); break;
    case vbQuestion: caja.setIcon(QMessageBox::Question); break;
    case vbExclamation: caja.setIcon(QMessageBox::Warning); break;
    case vbInformation: caja.setIcon(QMessageBox::Information); break;
    default: break;
    }
    auto respuestas = RespuestasDe(estilo);
    std::vector<std::pair<QPushButton*, Respuesta>> botones;
    for (auto r : respuestas) {
        QMessageBox::ButtonRole rol = (r == vbCancel || r == vbNo || r == vbAbort)
                                          ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        botones.push_back({caja.addButton(TextoRespuesta(r), rol), r});
    }
    Respuesta def = RespuestaPorDefecto(estilo);
    for (auto& [b, r] : botones) {
        if (r == def) caja.setDefaultButton(b);
        // Escape means Cancel, No when only two buttons exist, or the sole button.
        // Abort/Retry/Ignore sets none here, and Qt then takes the only button with a reject role,
        // Abort.
        if (r == vbCancel || (r == vbNo && respuestas.size() == 2) || respuestas.size() == 1)
            caja.setEscapeButton(b);
    }
    caja.exec();
    for (auto& [b, r] : botones)
        if (caja.clickedButton() == b) return r;
    // Reached when the clicked button matches none of those added.
    return respuestas.size() == 1 ? vbOK : vbCancel;
}
QString PuertoQt::InputBox(const QString& texto, const QString& titulo, const QString& defecto)
{
    bool ok = false;
    QString r = QInputDialog::getText(QApplication::activeWindow(), titulo, TextoParaMostrar(texto), QLineEdit::Normal, defecto, &ok);
    // Cancelling and accepting an empty field look the same to the caller.
    return ok ? r : QString();
}
QString PuertoQt::ElegirArchivo(const QString& titulo, const QString& carpeta, const QString& filtro, bool guardar)
{
    return guardar ? QFileDialog::getSaveFileName(QApplication::activeWindow(), titulo, carpeta, filtro)
                   : QFileDialog::getOpenFileName(QApplication::activeWindow(), titulo, carpeta, filtro);
}
QString PuertoQt::ElegirCarpeta(const QString& titulo, const QString& carpeta)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), titulo, carpeta);
}
void PuertoQt::RelojArena(bool activo)
{
    // Qt stacks override cursors and each activation pushes one; switching off pops them all, so
    // one call ends any number of activations.
    if (activo) QApplication::setOverrideCursor(Qt::WaitCursor);
    else while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}
void PuertoQt::ProcesarEventos() { QCoreApplication::processEvents(); }

} // namespace Interfaz
