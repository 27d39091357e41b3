/*
 * Gives forms their common look, position, keyboard handling and focus order. InicioFormulario and
 * PosicionaFormulario run FormatoControles, which also sets the global separators, and
 * InstalaManejoTeclas, whose event filter turns Qt keys into numeric codes and lets ManejoTeclas
 * act on them before the control does. Focus moves through SiguienteControl over a list built from
 * Qt's focus chain. Forms and dialogs exchange data through globals such as RespuestaFormulario
 * and AuxiliarFecha, so these must be filled before a dialog opens and read straight after it.
 * Work done elsewhere is reached through replaceable functions.
 */
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesIdioma.h"

#include "data/Controles.h"
#include "data/FRMCalendario.h"
#include "data/Globales.h"
#include "data/MDIMenuPrincipal.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QAbstractItemModel>
#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

namespace RutinasGenerales {

// Hooks to be filled from outside. Each is tested before it is called, so an unset one means its
// step is skipped; only GrabaIdioma has a default.
std::function<void()> ControlaBloqueoInicio;
std::function<void()> AplicaConfiguracionGeneral;
std::function<void(QTableView*)> IniciaGrilla;
std::function<void(QTableView*)> BuscarEnGrilla;
std::function<void()> MostrarConsultaArticulos;
std::function<void()> MostrarSeleccionarImagen;
std::function<void(QWidget*)> GrabaIdioma = [](QWidget* f) { Idiomas::GrabaIdioma(f); };
EstadoBusquedaGrilla BusquedaGrilla;

namespace {
// Sizes given in twips are divided by this: 975 twips are 65 pixels and 660 are 44.
constexpr int TwipsPorPixel = 15;
} // namespace

// The order of the tests matters, because the first match wins. A date editor is also a QLineEdit,
// so it must come before the text boxes. Labels, grids and multi-line editors are QFrames too, so
// Panel is tested last.
TipoControl Tipo(const QWidget* c)
{
    if (!c) return TipoControl::Otro;
    if (qobject_cast<const EditorFecha*>(c)) return TipoControl::Fecha;
    if (auto* n = qobject_cast<const EditorNumero*>(c))
        return n->EsMoneda() ? TipoControl::Moneda : TipoControl::Numero;
    if (qobject_cast<const QLineEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c)
        || qobject_cast<const QTextEdit*>(c))
        return TipoControl::Texto;
    if (qobject_cast<const QComboBox*>(c)) return TipoControl::Combo;
    if (qobject_cast<const QTableView*>(c)) return TipoControl::Grilla;
    if (qobject_cast<const QSpinBox*>(c)) return TipoControl::Spin;
    if (qobject_cast<const QProgressBar*>(c)) return TipoControl::Progreso;
    if (qobject_cast<const QLabel*>(c)) return TipoControl::Etiqueta;
    if (qobject_cast<const QTabWidget*>(c)) return TipoControl::Solapas;
    if (qobject_cast<const QGroupBox*>(c)) return TipoControl::Marco;
    if (qobject_cast<const QFrame*>(c)) return TipoControl::Panel;
    return TipoControl::Otro;
}

// ---------------------------------------------------------------- start and look

static QRect Pantalla(QWidget* f)
{
    // The available area leaves out task bars and docks. The fixed rectangle is used only when Qt
    // reports no screen at all.
    QScreen* s = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void InicioFormulario(QWidget* formulario, bool controla)
{
    if (!formulario) return;
    // The start check runs before anything on the form is changed. Formatting comes before
    // measuring below, because it changes fonts and the width of date boxes.
    if (controla && ControlaBloqueoInicio) ControlaBloqueoInicio();
    FormatoControles(formulario);
    InstalaManejoTeclas(formulario);
    // Centred at the size it opens with (a form sized by its layout has no
    // size of its own yet): on the window it was opened from when that one
    // is shown, else on the screen (the main window stays hidden), each
    // half-difference rounded to whole twips, and kept inside the screen.
    if (!formulario->testAttribute(Qt::WA_Resized)) formulario->adjustSize();
    else formulario->resize(formulario->size().expandedTo(formulario->minimumSizeHint()));
    const QRect p = Pantalla(formulario);
    QWidget* padre = formulario->parentWidget() ? formulario->parentWidget()->window() : nullptr;
    const QRect marco = padre && padre != formulario && padre->isVisible() ? padre->frameGeometry() : p;
    const QSize t = formulario->frameGeometry().size().expandedTo(formulario->size());
    // With a frame 1000 wide and a form 401 wide, the difference 599 becomes 8985 twips, half of
    // it rounds to 4493, and the division gives 299 pixels.
    const int izq = qRound((marco.width() - t.width()) * TwipsPorPixel / 2.0) / TwipsPorPixel;
    const int arr = qRound((marco.height() - t.height()) * TwipsPorPixel / 2.0) / TwipsPorPixel;
    // The outer maximum wins over the minimum, so a form larger than the screen keeps its left and
    // top edges visible and runs over on the right and bottom.
    const int x = std::max(p.left(), std::min(marco.left() + izq, p.left() + p.width() - t.width()));
    const int y = std::max(p.top(), std::min(marco.top() + arr, p.top() + p.height() - t.height()));
    formulario->move(x, y);
}

void PosicionaFormulario(QWidget* formulario)
{
    if (!formulario) return;
    // The hidden main window fills the screen; its toolbar has no height.
    const QRect p = Pantalla(formulario);
    // Centred across the screen at a fixed 44 pixels from the top; unlike in InicioFormulario, the
    // position is not limited to the screen.
    formulario->move(p.left() + (p.width() - formulario->width()) / 2, p.top() + 660 / TwipsPorPixel);
    FormatoControles(formulario);
    InstalaManejoTeclas(formulario);
}

// Visits all nested widgets of the form, also the inner parts of compound controls. It refreshes
// the global separators from the default locale on each call, and ManejoTeclas later relies on
// them for the decimal key.
void FormatoControles(QWidget* formulario)
{
    if (!formulario) return;
    const QLocale loc;
    SeparadorDecimal = loc.decimalPoint();
    SeparadorMiles = loc.groupSeparator();
    if (SeparadorMiles.isEmpty()) SeparadorMiles = QStringLiteral(",");
    bool configuracionGrillas = false;
    const auto controles = formulario->findChildren<QWidget*>();
    for (QWidget* c : controles) {
        QFont f = c->font();
        // The font is set only on widgets that are bold, so the others go on inheriting theirs.
        if (f.bold()) {
            f.setBold(false);
            c->setFont(f);
        }
        switch (Tipo(c)) {
        case TipoControl::Numero:
        case TipoControl::Moneda: {
            auto* n = static_cast<EditorNumero*>(c);
            // A locale whose decimal point is the regional one.
            n->setLocale(SeparadorDecimal == QLatin1String(",") ? QLocale(QLocale::Spanish, QLocale::Argentina)
                                                                  : QLocale::c());
            n->setPrefix(QString());
            break;
        }
        case TipoControl::Fecha:
            c->setFixedWidth(975 / TwipsPorPixel);
            c->setProperty("FocusSelect", false);
            static_cast<QLineEdit*>(c)->setAlignment(Qt::AlignRight);
            break;
        case TipoControl::Combo:
            // Integer division: at most 13 rows are shown before the list scrolls.
            static_cast<QComboBox*>(c)->setMaxVisibleItems(200 / 15);
            break;
        case TipoControl::Grilla:
            // The general settings are applied once per call, ahead of the first grid, and not at
            // all for a form without grids.
            if (!configuracionGrillas) {
                configuracionGrillas = true;
                if (AplicaConfiguracionGeneral) AplicaConfiguracionGeneral();
            }
            if (IniciaGrilla) IniciaGrilla(static_cast<QTableView*>(c));
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------- keys

int CodigoTecla(int k, Qt::KeyboardModifiers mods)
{
    const bool numerico = mods.testFlag(Qt::KeypadModifier);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return Tecla::F1 + (k - Qt::Key_F1);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return (numerico ? 96 : 48) + (k - Qt::Key_0);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return Tecla::Enter;
    case Qt::Key_Home: return Tecla::Inicio;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Plus: return numerico ? Tecla::MasNumerico : 187;
    case Qt::Key_Minus: return numerico ? Tecla::MenosNumerico : 189;
    case Qt::Key_Period: return numerico ? Tecla::PuntoNumerico : Tecla::Punto;
    // Both decimal keys of the keypad give the same code, so the regional separator is decided
    // later, in ManejoTeclas.
    case Qt::Key_Comma: return numerico ? Tecla::PuntoNumerico : Tecla::Coma;
    default: return 0;
    }
}

// The bits add up, so comparing the result with Tecla::Ctrl means Ctrl alone, without Shift or
// Alt.
int EstadoShift(Qt::KeyboardModifiers mods)
{
    int s = 0;
    if (mods.testFlag(Qt::ShiftModifier)) s |= Tecla::Shift;
    if (mods.testFlag(Qt::ControlModifier)) s |= Tecla::Ctrl;
    if (mods.testFlag(Qt::AltModifier)) s |= Tecla::Alt;
    return s;
}

static void EnviaRaton(QWidget* w, QEvent::Type tipo, Qt::MouseButton boton,
                       Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (!w) return;
    const QPointF p(0, 0);
    // The event is made up at the widget's top left corner and delivered before sendEvent returns.
    // On a release Qt reports the buttons still held, hence none.
    QMouseEvent e(tipo, p, w->mapToGlobal(p), boton,
                  tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(boton), mods);
    QApplication::sendEvent(w, &e);
}

static void BotonDerecho(QWidget* c)
{
    EnviaRaton(c, QEvent::MouseButtonPress, Qt::RightButton);
}

// Carries out the common meaning of a key. KeyCode and Shift are also results: a KeyCode set to 0
// tells the event filter that the key is used up, and a changed one asks for another key in its
// place. Keys left as they were still reach the control after the action here.
void ManejoTeclas(QWidget* control, int& KeyCode, int& Shift)
{
    if (!control) return;
    const TipoControl tipo = Tipo(control);
    auto* fecha = qobject_cast<EditorFecha*>(control);
    auto* numero = qobject_cast<EditorNumero*>(control);
    switch (KeyCode) {
    case Tecla::Inicio:
        // Home empties the control. Number and date come first because they have their own empty
        // values: 0 and eight underscores.
        if (numero) numero->setValue(0);
        else if (fecha) fecha->setRawData(QStringLiteral("________"));
        else if (auto* l = qobject_cast<QLineEdit*>(control)) l->setText(QString());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) p->setPlainText(QString());
        else if (auto* t = qobject_cast<QTextEdit*>(control)) t->setPlainText(QString());
        break;
    case Tecla::I:
    case Tecla::Numerico9:
        if (Shift == Tecla::Ctrl) {
            if (!Vb::Trim(IdiomaActual).isEmpty() && GrabaIdioma) GrabaIdioma(control->window());
            // The key is used up even when no language is set and nothing was saved.
            KeyCode = 0;
            Shift = 0;
        }
        break;
    case Tecla::MenosNumerico:
        // One day back, but not from an empty date (value 0) nor below the minimum. In number
        // editors the minus does nothing here, so it reaches the editor as an ordinary key.
        if (fecha && fecha->Value() > 0 && fecha->Value() > fecha->MinValue)
            fecha->setValue(fecha->Value() - 1);
        break;
    case Tecla::MasNumerico:
        if (fecha && fecha->Value() > 0 && fecha->Value() < fecha->MaxValue)
            fecha->setValue(fecha->Value() + 1);
        else if (numero && numero->Value() < numero->MaxValue())
            numero->setValue(numero->Value() + 1);
        break;
    case Tecla::PuntoNumerico:
    case Tecla::Punto:
        // Only the code is changed; the event filter sees the difference and sends the comma
        // itself.
        if (numero && SeparadorDecimal == QLatin1String(",")) KeyCode = Tecla::Coma;
        break;
    case Tecla::F2:
        if (Shift == 0) {
            QWidget* activo = QApplication::activeWindow() ? QApplication::activeWindow() : control->window();
            const QString n = activo ? activo->objectName() : QString();
            if (n == QLatin1String("FRMArtFacCarga") || n == QLatin1String("FRMFacturacion")
                || n == QLatin1String("FRMFacturacionMostrador")) {
                // Opens the article query from the three invoice forms. The shared values are
                // cleaned first and the slots filled afterwards, so the query starts with just
                // these; the same cleaning follows when it returns.
                ModoConsulta = QStringLiteral("F");
                RespuestaFormulario.clear();
                LimpiaVectores();
                if (n != QLatin1String("FRMArtFacCarga")) {
                    if (auto* s = activo->findChild<QComboBox*>(QStringLiteral("COMSucursal")))
                        AuxiliarAlfa[99] = s->currentText();
                }
                if (n == QLatin1String("FRMFacturacion")) {
                    if (auto* c = activo->findChild<EditorNumero*>(QStringLiteral("TXTCotizacion")))
                        AuxiliarNume[0] = c->Value();
                }
                if (MostrarConsultaArticulos) MostrarConsultaArticulos();
                Interfaz::DoEvents();
                RespuestaFormulario.clear();
                LimpiaVectores();
            }
        }
        break;
    case Tecla::F3:
        if (tipo == TipoControl::Grilla) {
            auto* g = static_cast<QTableView*>(control);
            // Without a model or a visible header there is nothing to search by, so the key has no
            // effect.
            if (g->model() && g->horizontalHeader()->isVisible() && BuscarEnGrilla) BuscarEnGrilla(g);
        }
        break;
    case Tecla::F4:
        if (tipo == TipoControl::Grilla) {
            auto* g = static_cast<QTableView*>(control);
            Interfaz::DoEvents();
            // The press goes to the viewport because that is the widget in which a table receives
            // its mouse events. Shift sets it apart from the plain right press of F6.
            EnviaRaton(g->viewport(), QEvent::MouseButtonPress, Qt::RightButton, Qt::ShiftModifier);
            Interfaz::DoEvents();
        }
        break;
    case Tecla::F5:
        // Plays a double click followed by a full single click, so that handlers of either kind
        // run.
        EnviaRaton(control, QEvent::MouseButtonDblClick, Qt::LeftButton);
        EnviaRaton(control, QEvent::MouseButtonPress, Qt::LeftButton);
        EnviaRaton(control, QEvent::MouseButtonRelease, Qt::LeftButton);
        break;
    case Tecla::F6:
        BotonDerecho(control);
        break;
    case Tecla::F7: case Tecla::F8: case Tecla::F9: case Tecla::F10: case Tecla::F11: case Tecla::F12: {
        // Search keys work only in text controls. Each sets ModoBusquedaTecla before the made-up
        // right press, so a handler of that press can read which search was asked for.
        if (tipo != TipoControl::Texto) break;
        QString modo;
        switch (KeyCode) {
        case Tecla::F7: modo = QStringLiteral("FE"); break;
        case Tecla::F8: modo = QStringLiteral("BE"); break;
        case Tecla::F9: modo = QStringLiteral("FN"); break;
        case Tecla::F10:
            // consumed first, so the window menu never opens
            KeyCode = 0;
            Shift = 0;
            modo = QStringLiteral("FD");
            break;
        case Tecla::F11: modo = QStringLiteral("BN"); break;
        default:
            if (Shift == Tecla::Ctrl) {
                Shift = 0;
                modo = QStringLiteral("BC");
            } else {
                modo = QStringLiteral("BD");
            }
        }
        // Set before the press below, which is handled at once.
        ModoBusquedaTecla = modo;
        BotonDerecho(control);
        break;
    }
    default:
        break;
    }
}

namespace {
// The form's key preview: every key-down of its controls goes through the
// common key handler before the control sees it.
class VistaPreviaTeclas : public QObject {
public:
    // The form is passed as parent and so owns the filter and deletes it along with itself.
    explicit VistaPreviaTeclas(QWidget* formulario) : QObject(formulario), form_(formulario) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // While enviando_ is set, the comma sent further down passes straight to the control
        // instead of being handled again.
        if (e->type() != QEvent::KeyPress || enviando_) return false;
        auto* w = qobject_cast<QWidget*>(o);
        // Widgets that belong to another window, such as a dialog opened from this form, are left
        // alone.
        if (!w || w->window() != form_) return false;
        // Events reach both the inner editor and its compound control: act once.
        QWidget* activo = form_->focusWidget() ? form_->focusWidget() : w;
        if (activo != w) return false;
        QWidget* control = activo;
        // Climbs to the outermost spin box, combo or table around the focus widget, so an editor
        // inside a grid cell is treated as the grid.
        for (QWidget* p = activo->parentWidget(); p && p != form_; p = p->parentWidget())
            if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)
                || qobject_cast<QTableView*>(p))
                control = p;
        auto* k = static_cast<QKeyEvent*>(e);
        const int original = CodigoTecla(k->key(), k->modifiers());
        int codigo = original;
        int shift = EstadoShift(k->modifiers());
        // Enter in a combo moves on to the next control and is not passed to the combo.
        if (codigo == Tecla::Enter && Tipo(control) == TipoControl::Combo) {
            SiguienteControl(form_);
            return true;
        }
        // Tested before the call because afterwards 0 has another meaning: first "no code", then
        // "used up".
        if (codigo == 0) return false;
        ManejoTeclas(control, codigo, shift);
        if (codigo == 0) return true;
        // Comparing with the original code lets a comma really typed go its normal way; only a
        // point turned into a comma is replaced.
        if (codigo == Tecla::Coma && original != Tecla::Coma) {
            // The decimal key arrives as the regional comma.
            QKeyEvent coma(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
            enviando_ = true;
            QApplication::sendEvent(w, &coma);
            enviando_ = false;
            return true;
        }
        return false;
    }

private:
    QWidget* form_;
    bool enviando_ = false;
};
} // namespace

// Marks the form with a property so that it gets a single filter. Controls created after a call
// are not covered until the next call, which takes in the new ones.
void InstalaManejoTeclas(QWidget* formulario)
{
    if (!formulario) return;
    if (formulario->property("ManejoTeclas").toBool()) {
        // new controls may have been added since
        auto* v = formulario->findChild<QObject*>(QStringLiteral("VistaPreviaTeclas"), Qt::FindDirectChildrenOnly);
        if (!v) return;
        // Removing before installing keeps the filter once on each control.
        for (QWidget* c : formulario->findChildren<QWidget*>()) c->removeEventFilter(v), c->installEventFilter(v);
        return;
    }
    auto* v = new VistaPreviaTeclas(formulario);
    v->setObjectName(QStringLiteral("VistaPreviaTeclas"));
    formulario->setProperty("ManejoTeclas", true);
    formulario->installEventFilter(v);
    for (QWidget* c : formulario->findChildren<QWidget*>()) c->installEventFilter(v);
}

// ---------------------------------------------------------------- focus

bool PonerFoco(QWidget* control)
{
    if (!control) return false;
    if (!control->isVisible() || !control->isEnabled()) return false;
    if (!(control->focusPolicy() & Qt::TabFocus)) return false;
    control->setFocus(Qt::OtherFocusReason);
    Interfaz::DoEvents();
    return true;
}

// The form's controls in tab order: the focus chain, with the inner parts of
// compound controls left out.
static QList<QWidget*> ControlesEnOrden(const QWidget* formulario)
{
    QList<QWidget*> lista;
    if (!formulario) return lista;
    // Looks upward through the parents for a compound control. Scroll areas count too, so the
    // viewport and the cell editors of a grid are not listed apart from the grid.
    auto interno = [&](QWidget* w) {
        for (QWidget* p = w->parentWidget(); p && p != formulario; p = p->parentWidget()) {
            if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)
                || qobject_cast<QAbstractScrollArea*>(p) || p->inherits("QCalendarWidget"))
                return true;
            // the tab bar and page stack of a tab control are its own parts
            if (qobject_cast<QTabWidget*>(p) && w->parentWidget() == p) return true;
        }
        return false;
    };
    QWidget* w = const_cast<QWidget*>(formulario)->nextInFocusChain();
    int guarda = 0;
    // The chain is circular and normally ends back at the form; the counter stops the walk if it
    // does not.
    while (w && w != formulario && guarda++ < 100000) {
        if (w->window() == formulario && !interno(w)) lista << w;
        w = w->nextInFocusChain();
    }
    return lista;
}

// Positions count all listed widgets, labels included, so they are useful for order and not as a
// count of input fields. Null or an unlisted control gives -1.
int IndiceTabulacion(const QWidget* control)
{
    if (!control) return -1;
    return static_cast<int>(ControlesEnOrden(control->window()).indexOf(const_cast<QWidget*>(control)));
}

void SiguienteControl(QWidget* formulario)
{
    if (!formulario) return;
    const QList<QWidget*> controles = ControlesEnOrden(formulario);
    const int n = static_cast<int>(controles.size());
    if (n == 0) return;
    QWidget* activo = formulario->focusWidget();
    while (activo && !controles.contains(activo)) activo = activo->parentWidget();
    // With no active control the index is -1 and the search begins at 0.
    int destino = IndiceTabulacion(activo) + 1;
    bool reinicio = false;
    bool segundaVuelta = false;
    int saltos = 0;
    // With controls 0, 1, 2, focus on 0 and control 1 disabled, the target goes from 1 to 2. When
    // a skipped control is the last, the target returns to 0. When the focus is already on the
    // last one, target 3 matches nothing in two passes and the focus stays.
    for (;;) {
        bool coincidio = false;
        for (QWidget* c : controles) {
            if (controles.indexOf(c) != destino) continue;
            coincidio = true;
            if (PonerFoco(c)) return;
            // One full pass over the indexes at most.
            if (++saltos >= n) return;
            ++destino;
            if (destino > n - 1) destino = 0;
            reinicio = true;
            break;
        }
        if (coincidio) continue;
        if (reinicio || segundaVuelta) return;
        segundaVuelta = true;
    }
}

// ---------------------------------------------------------------- calendar

void MuestraCalendario(QWidget* formulario, EditorFecha* fecha)
{
    if (!fecha) return;
    fecha->setEnabled(false);
    // An "_" in the shown text means an incomplete date, so the calendar starts at today.
    AuxiliarFecha[0] = fecha->displayText().contains(QLatin1Char('_')) ? Vb::Hoy() : fecha->Value();
    {
        FRMCalendario cal(formulario);
        cal.exec();
    }
    Interfaz::DoEvents();
    // Must come before PonerFoco, which refuses a disabled control.
    fecha->setEnabled(true);
    PonerFoco(fecha);
    // The box changes only when Encontrado is set after the dialog; otherwise it keeps its date
    // and the focus stays on it.
    if (Encontrado) {
        fecha->setValue(AuxiliarFecha[0]);
        SiguienteControl(formulario);
    }
}

// ---------------------------------------------------------------- menus and small helpers

void MenuContextual()
{
    auto& m = MDIMenuPrincipal::Instancia();
    static const char* captions[] = {"", "Nuevo", "Eliminar", "Modificar", "Copiar", "Imágenes o Adjuntos", "-"};
    for (int i = 1; i <= 6 && i < static_cast<int>(m.XMenu2.size()); ++i) {
        QAction* a = m.XMenu2[i];
        // Entry 6, the separator, starts hidden.
        a->setVisible(i != 6);
        a->setEnabled(true);
        a->setCheckable(false);
        a->setChecked(false);
        a->setText(QString::fromUtf8(captions[i]));
    }
    // Entries added beyond positions 0 to 6 are taken out of both the list and the menu. Deletion
    // is deferred, as the action may still be in the middle of its own signal.
    while (m.XMenu2.size() > 7) {
        QAction* a = m.XMenu2.back();
        m.XMenu2.pop_back();
        m.zMenu2->removeAction(a);
        a->deleteLater();
    }
    Interfaz::DoEvents();
}

// RespuestaFormulario carries the key to the image dialog, so it must be set before the hook runs.
void SeleccionaImagen(const QString& clave)
{
    RespuestaFormulario = clave;
    if (MostrarSeleccionarImagen) MostrarSeleccionarImagen();
    Interfaz::DoEvents();
}

void HabilitaFormulario(QWidget* formulario)
{
    // Pending events are handled first, while the form is still disabled, so clicks made during
    // the wait do not act on it.
    Interfaz::DoEvents();
    if (formulario) formulario->setEnabled(true);
}

// True means the operation is blocked and the caller must stop, after the user was told. Positions
// count from 1: with "NSN" only position 2 is blocked.
bool OperacionInhabilitada(int posicion, const QString& permisos)
{
    if (Vb::Mid(permisos, posicion, 1) == QLatin1String("S")) {
        Interfaz::MsgBox(QStringLiteral("Usted NO está habilitado para realizar esta operación, consulte con el "
                                        "Administrador de Seguridad (Usuario DOROZ)."),
                         Interfaz::vbInformation, QStringLiteral("Inhabilitación de la Operación"));
        return true;
    }
    return false;
}

// Search as you type: each call adds one character to a phrase kept in BusquedaGrilla and moves to
// the first row whose current column contains it.
void BuscaEnGrilla(int caracter, QTableView* grilla)
{
    if (!grilla) return;
    QAbstractItemModel* m = grilla->model();
    const QModelIndex actual = grilla->currentIndex();
    const int col = actual.isValid() ? actual.column() : 0;
    const QString campo = m ? m->headerData(col, Qt::Horizontal, Qt::UserRole).toString() : QString();
    // The phrase starts again when the column, its data field or the grid differs from the last
    // call, or when the grid's Tag is "*", by which other code can ask for a restart.
    if (col != BusquedaGrilla.Columna || campo != BusquedaGrilla.CampoDatos
        || grilla->objectName() != BusquedaGrilla.NombreGrilla
        || grilla->property("Tag").toString() == QLatin1String("*"))
        BusquedaGrilla.Frase.clear();

    const QChar ch(caracter);
    // Letters, digits, space and the Spanish N with tilde in both cases are accepted. Other
    // characters neither extend the phrase nor clear the Tag.
    const bool valido = (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
                        || ch == QChar(0xD1) || ch == QChar(0xF1) || ch.isDigit() || ch == QLatin1Char(' ');
    if (valido && m && actual.isValid()
        && !Vb::Trim(m->index(actual.row(), 0).data().toString()).isEmpty()) {
        BusquedaGrilla.Frase += ch;
        int hallada = -1;
        // Starts at the current row and not after it, so a row found with "M" remains selected
        // when "MA" still fits it. Rows above are not searched.
        for (int r = actual.row(); r < m->rowCount(); ++r) {
            if (m->index(r, col).data().toString().contains(BusquedaGrilla.Frase, Qt::CaseInsensitive)) {
                hallada = r;
                break;
            }
        }
        if (hallada >= 0) {
            grilla->setCurrentIndex(m->index(hallada, col));
        } else {
            const QString titulo = m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            Interfaz::MsgBox(QStringLiteral("No se encontró coincidencia para la frase '") + BusquedaGrilla.Frase
                                 + QStringLiteral("' en la Columna '") + titulo + QStringLiteral("'.\r\n\r\n")
                                 + QStringLiteral("Vuelva a tipear la Frase para comenzar la búsqueda desde el principio "
                                                  "o Seleccione otra Columna haciendo Click sobre la misma."),
                             Interfaz::vbInformation, QStringLiteral("Búsqueda"));
            // Back to the first row with an empty phrase, so the next character searches the whole
            // column.
            if (m->rowCount() > 0) grilla->setCurrentIndex(m->index(0, col));
            BusquedaGrilla.Frase.clear();
        }
        Interfaz::DoEvents();
    }
    if (valido) grilla->setProperty("Tag", QString());
    // Saved on every call, also for a refused character, so the next call compares with the latest
    // position.
    BusquedaGrilla.Columna = static_cast<qint16>(col);
    BusquedaGrilla.CampoDatos = campo;
    BusquedaGrilla.NombreGrilla = grilla->objectName();
}

} // namespace RutinasGenerales
