// Common form routines: confirmations, key handling, focus, calendar,
// progress and list utilities, driven offscreen.
#include "data/Controles.h"
#include "data/FRMCalendario.h"
#include "data/Globales.h"
#include "data/MDIMenuPrincipal.h"
#include "data/RutinasGeneralesControles.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasZebrioConfirmaciones.h"
#include "data/Vb.h"
#include "support/Soporte.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace RutinasGenerales;
namespace T = RutinasGenerales::Tecla;

namespace {

// Runs the action on the next modal window that opens.
void AlAbrirModal(std::function<void(QWidget*)> accion)
{
    // Has to be called before the code that opens the window: that call blocks in the window's own
    // event loop, where this timer keeps ticking until it sees a modal window. The caller's locals
    // are still alive then, so accion may capture them by reference. The timer stops before accion
    // runs, so a further tick can't run it twice, and its deletion is deferred because it is
    // inside its own signal.
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, accion]() {
        if (QWidget* m = QApplication::activeModalWidget()) {
            t->stop();
            t->deleteLater();
            accion(m);
        }
    });
    t->start();
}

// A form with the kinds of control the key and focus routines treat apart. form becomes the parent
// of the controls through its layout, so it deletes them. The order in which they are added
// matters: by tab index the label is 0, texto 1, fecha 2, moneda 3, combo 4, inhabilitado 5 and
// ultimo 6.
struct Formulario {
    QDialog form;
    QLineEdit* texto;
    EditorFecha* fecha;
    EditorNumero* moneda;
    QComboBox* combo;
    QLineEdit* inhabilitado;
    QLineEdit* ultimo;
    Formulario()
    {
        form.setObjectName(QStringLiteral("FRMPrueba"));
        auto* capa = new QVBoxLayout(&form);
        capa->addWidget(new QLabel(QStringLiteral("Etiqueta")));
        capa->addWidget(texto = new QLineEdit);
        capa->addWidget(fecha = new EditorFecha);
        capa->addWidget(moneda = new EditorNumero(nullptr, true));
        capa->addWidget(combo = new QComboBox);
        capa->addWidget(inhabilitado = new QLineEdit);
        capa->addWidget(ultimo = new QLineEdit);
        combo->addItems({QStringLiteral("Uno;1"), QStringLiteral("Dos;2")});
        inhabilitado->setEnabled(false);
        InicioFormulario(&form, true);
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
};

// sendEvent delivers at once, so the effect can be checked on the next line. texto is the
// character the key types: without it an edit has nothing to insert.
void Pulsa(QWidget* w, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = {})
{
    QKeyEvent e(QEvent::KeyPress, tecla, mods, texto);
    QApplication::sendEvent(w, &e);
    QKeyEvent s(QEvent::KeyRelease, tecla, mods, texto);
    QApplication::sendEvent(w, &s);
}

} // namespace

class Formularios : public Soporte::PruebaConUi {};

TEST_F(Formularios, ConfirmacionesPreseleccionanNoYRecomiendanCopia)
{
    struct Caso {
        int (*f)(QString&, QString&);
        const char* titulo;
        const char* fragmento;
    };
    const Caso casos[] = {
        {&RutinasZebrio::ConfirmaProceso, "Proceso", "Está seguro que desea Ejecutar este Proceso ?."},
        {&RutinasZebrio::ConfirmaActualizacion, "Actualización", "Proceso de Actualización ?."},
        {&RutinasZebrio::ConfirmaDepuracion, "Depuración", "Está seguro que desea Depurar ?."},
    };
    for (const auto& c : casos) {
        // Both strings are in-out parameters: an empty one receives the default text, one with
        // contents is kept, as the last case shows. They are declared inside the loop so that one
        // routine's defaults don't reach the next.
        QString mensaje, titulo;
        // Nothing queued: the person just presses Enter.
        EXPECT_EQ(c.f(mensaje, titulo), Interfaz::vbNo);
        const auto caja = ui().Ultima();
        EXPECT_EQ(caja.estilo, Interfaz::vbYesNo | Interfaz::vbInformation | Interfaz::vbDefaultButton2);
        EXPECT_EQ(titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(caja.titulo, titulo);
        EXPECT_TRUE(mensaje.startsWith(QString::fromUtf8(c.fragmento)) || mensaje.contains(QString::fromUtf8(c.fragmento)));
        EXPECT_TRUE(mensaje.contains(QStringLiteral("\r\n\r\nSe recomienda hacer una copia de seguridad de la base de datos antes de ")));
    }
    QString propio = QStringLiteral("¿Seguro?"), tituloPropio = QStringLiteral("Lote");
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_EQ(RutinasZebrio::ConfirmaProceso(propio, tituloPropio), Interfaz::vbYes);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("¿Seguro?"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Lote"));
}

TEST_F(Formularios, TablaDeTeclas)
{
    Formulario f;
    // Home empties each kind of edit.
    f.texto->setText(QStringLiteral("abc"));
    f.fecha->setValue(Vb::FechaOle(QDate(2024, 3, 10)));
    f.moneda->setValue(12.5);
    // ManejoTeclas takes the key and the modifiers by reference and answers through them: 0 means
    // consumed, another code replaces the key. That is why k is loaded again before each call.
    int k = T::Inicio, s = 0;
    ManejoTeclas(f.texto, k, s);
    EXPECT_EQ(f.texto->text(), QString());
    k = T::Inicio;
    ManejoTeclas(f.fecha, k, s);
    // The mask holds eight places, for day, month and year without separators; an empty date has
    // all of them blank and the value 0.
    EXPECT_EQ(f.fecha->RawData(), QStringLiteral("________"));
    EXPECT_EQ(f.fecha->Value(), 0);
    k = T::Inicio;
    ManejoTeclas(f.moneda, k, s);
    EXPECT_EQ(f.moneda->Value(), 0);

    // Keypad + and - move a date by one day, within its limits.
    f.fecha->setValue(Vb::FechaOle(QDate(2024, 3, 10)));
    k = T::MasNumerico;
    ManejoTeclas(f.fecha, k, s);
    EXPECT_EQ(Vb::DesdeOle(f.fecha->Value()), QDate(2024, 3, 11));
    // The limit is set to the value just reached, 11 March: the next + leaves the date there,
    // while - still goes back to the 10th.
    f.fecha->MaxValue = f.fecha->Value();
    k = T::MasNumerico;
    ManejoTeclas(f.fecha, k, s);
    EXPECT_EQ(Vb::DesdeOle(f.fecha->Value()), QDate(2024, 3, 11));
    k = T::MenosNumerico;
    ManejoTeclas(f.fecha, k, s);
    EXPECT_EQ(Vb::DesdeOle(f.fecha->Value()), QDate(2024, 3, 10));
    f.moneda->setValue(3);
    k = T::MenosNumerico;
    ManejoTeclas(f.moneda, k, s);
    EXPECT_EQ(f.moneda->Value(), 3);

    // The decimal key becomes a comma only in number edits with a comma separator.
    SeparadorDecimal = QStringLiteral(",");
    for (int tecla : {T::PuntoNumerico, T::Punto}) {
        k = tecla;
        ManejoTeclas(f.moneda, k, s);
        EXPECT_EQ(k, T::Coma);
        k = tecla;
        ManejoTeclas(f.texto, k, s);
        EXPECT_EQ(k, tecla);
    }
    SeparadorDecimal = QStringLiteral(".");
    k = T::Punto;
    ManejoTeclas(f.moneda, k, s);
    EXPECT_EQ(k, T::Punto);

    // Ctrl+I is consumed even with no language set; Ctrl+Shift+I is not the capture key.
    IdiomaActual.clear();
    int capturas = 0;
    // The hook captures a local by reference and outlives the test, so it is set back to null
    // before the end.
    GrabaIdioma = [&](QWidget*) { ++capturas; };
    k = T::I, s = T::Ctrl;
    ManejoTeclas(f.texto, k, s);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(s, 0);
    k = T::I, s = T::Ctrl | T::Shift;
    ManejoTeclas(f.texto, k, s);
    EXPECT_EQ(k, T::I);
    IdiomaActual = QStringLiteral("EN");
    k = T::Numerico9, s = T::Ctrl;
    ManejoTeclas(f.texto, k, s);
    // One capture in all: the two calls before had no language set, so the one with EN and Ctrl
    // plus keypad 9 is the first to reach the hook.
    EXPECT_EQ(capturas, 1);
    IdiomaActual.clear();
    GrabaIdioma = nullptr;

    // F10 in a text edit is swallowed and leaves its search mode; F12 with Ctrl is "BC".
    const std::pair<int, const char*> modos[] = {{T::F7, "FE"}, {T::F8, "BE"}, {T::F9, "FN"}, {T::F10, "FD"},
                                                 {T::F11, "BN"}, {T::F12, "BD"}};
    for (const auto& [tecla, modo] : modos) {
        k = tecla, s = 0;
        ManejoTeclas(f.texto, k, s);
        EXPECT_EQ(ModoBusquedaTecla, QString::fromLatin1(modo));
        EXPECT_EQ(k, tecla == T::F10 ? 0 : tecla);
    }
    k = T::F12, s = T::Ctrl;
    ManejoTeclas(f.texto, k, s);
    EXPECT_EQ(ModoBusquedaTecla, QStringLiteral("BC"));
    EXPECT_EQ(s, 0);
    ModoBusquedaTecla.clear();

    // F2 opens the article lookup on none of this program's forms.
    int consultas = 0;
    MostrarConsultaArticulos = [&]() { ++consultas; };
    k = T::F2, s = 0;
    ManejoTeclas(f.texto, k, s);
    EXPECT_EQ(consultas, 0);
    MostrarConsultaArticulos = nullptr;
}

TEST_F(Formularios, VistaPreviaDeTeclasEnElFormulario)
{
    Formulario f;
    // The decimal key typed into a currency edit arrives as a comma.
    SeparadorDecimal = QStringLiteral(",");
    // The edit has to read a comma as its decimal sign, as this locale does, for the translated
    // key to be accepted.
    f.moneda->setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
    f.moneda->setFocus();
    QApplication::processEvents();
    f.moneda->Editor()->clear();
    Pulsa(f.moneda, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    Pulsa(f.moneda, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    Pulsa(f.moneda, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    EXPECT_TRUE(f.moneda->Editor()->text().startsWith(QStringLiteral("1,5"))) << qPrintable(f.moneda->Editor()->text());
    SeparadorDecimal = QStringLiteral(".");

    // Enter in a combo box moves to the next control (the disabled one is skipped).
    f.combo->setFocus();
    QApplication::processEvents();
    Pulsa(f.combo, Qt::Key_Return);
    EXPECT_EQ(f.form.focusWidget(), f.ultimo);

    // F10 never reaches the text edit.
    f.texto->setFocus();
    QApplication::processEvents();
    f.texto->setText(QStringLiteral("x"));
    Pulsa(f.texto, Qt::Key_F10);
    EXPECT_EQ(ModoBusquedaTecla, QStringLiteral("FD"));
    ModoBusquedaTecla.clear();
}

TEST_F(Formularios, SiguienteControlSaltaYDaLaVueltaUnaSolaVez)
{
    Formulario f;
    f.texto->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(IndiceTabulacion(f.texto), 1);   // the label comes first
    ASSERT_EQ(f.form.focusWidget(), f.texto);
    SiguienteControl(&f.form);
    EXPECT_EQ(f.form.focusWidget(), f.fecha);
    // After the highest index it wraps to the first control that can take the focus.
    f.ultimo->setEnabled(false);
    f.combo->setFocus();
    QApplication::processEvents();
    SiguienteControl(&f.form);
    EXPECT_EQ(f.form.focusWidget(), f.texto);
    // When nothing else can take the focus the scan ends.
    for (QWidget* w : {static_cast<QWidget*>(f.texto), static_cast<QWidget*>(f.fecha),
                       static_cast<QWidget*>(f.moneda)})
        w->setEnabled(false);
    f.ultimo->setEnabled(false);
    // Disabling the control that holds the focus makes Qt move it, so combo is given it again
    // before the scan. With no other candidate the scan has to end and leave the focus there.
    f.combo->setFocus();
    QApplication::processEvents();
    SiguienteControl(&f.form);
    EXPECT_EQ(f.form.focusWidget(), f.combo);
    f.ultimo->setEnabled(true);
    f.ultimo->setFocus();
    QApplication::processEvents();
    // From the last control there is no next index: the focus stays.
    f.texto->setEnabled(true);
    SiguienteControl(&f.form);
    EXPECT_EQ(f.form.focusWidget(), f.ultimo);
    EXPECT_FALSE(PonerFoco(f.inhabilitado));
}

TEST_F(Formularios, CalendarioAceptaYCancela)
{
    Formulario f;
    // An incomplete date opens the calendar on today; cancel leaves the edit as it was.
    f.fecha->setRawData(QStringLiteral("12______"));
    QDate visto;
    // Armed before MuestraCalendario, which returns once the dialog is closed. The cast isn't
    // checked at run time, so the calendar must be the next modal window to open.
    AlAbrirModal([&](QWidget* m) {
        auto* cal = static_cast<FRMCalendario*>(m);
        visto = cal->Calendar1->selectedDate();
        cal->CMDCancelar->click();
    });
    MuestraCalendario(&f.form, f.fecha);
    EXPECT_EQ(visto, QDate::currentDate());
    EXPECT_FALSE(Encontrado);
    EXPECT_EQ(f.fecha->RawData(), QStringLiteral("12______"));
    EXPECT_TRUE(f.fecha->isEnabled());
    EXPECT_EQ(f.form.focusWidget(), f.fecha);

    // Accepting writes the chosen day and moves on.
    f.fecha->setValue(Vb::FechaOle(QDate(2023, 5, 20)));
    AlAbrirModal([&](QWidget* m) {
        auto* cal = static_cast<FRMCalendario*>(m);
        // The day proposed is read before it is changed: 20 May must come from the edit, 25 May is
        // the choice made here.
        visto = cal->Calendar1->selectedDate();
        cal->Calendar1->setSelectedDate(QDate(2023, 5, 25));
        cal->CMDAceptar->click();
    });
    MuestraCalendario(&f.form, f.fecha);
    EXPECT_EQ(visto, QDate(2023, 5, 20));
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(f.fecha->displayText(), QStringLiteral("25/05/2023"));
    EXPECT_EQ(f.form.focusWidget(), f.moneda);

    // The right button on a date edit opens it too; a double click on a day accepts.
    AlAbrirModal([&](QWidget* m) {
        auto* cal = static_cast<FRMCalendario*>(m);
        // activated is the calendar's signal for a double click or Enter on a day; the date it
        // carries, 1 June, is what has to reach the edit, without the selection being set first.
        emit cal->Calendar1->activated(QDate(2023, 6, 1));
    });
    QMouseEvent derecho(QEvent::MouseButtonPress, QPointF(1, 1), f.fecha->mapToGlobal(QPointF(1, 1)),
                        Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(f.fecha, &derecho);
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(f.fecha->displayText(), QStringLiteral("01/06/2023"));
}

TEST_F(Formularios, MenuDelRegistroYOperacionInhabilitada)
{
    auto& m = MDIMenuPrincipal::Instancia();
    ComandoMenuGrilla.clear();
    m.XMenu2[3]->trigger();
    EXPECT_EQ(ComandoMenuGrilla, QStringLiteral("M"));
    m.XMenu3[15]->trigger();
    EXPECT_EQ(ComandoMenuGrilla, QStringLiteral("15"));
    m.XMenu2[1]->setText(QStringLiteral("Otro"));
    m.XMenu2[2]->setVisible(false);
    QAction* extra = m.AgregaItemMenu2(QStringLiteral("Extra"));
    extra->trigger();
    EXPECT_EQ(ComandoMenuGrilla, QStringLiteral("7"));
    MenuContextual();
    // The added entry sits at index 6 and answered with 7, one more than its index. MenuContextual
    // hides it but keeps it in the vector, so the size stays 7 while the changed label and
    // visibility are restored.
    EXPECT_EQ(m.XMenu2.size(), 7u);
    EXPECT_EQ(m.XMenu2[1]->text(), QStringLiteral("Nuevo"));
    EXPECT_TRUE(m.XMenu2[2]->isVisible());
    EXPECT_FALSE(m.XMenu2[6]->isVisible());
    EXPECT_FALSE(m.MNUEnviarEmail->isEnabled());

    // The number is a position in the string, counted from 1, and an S there disables the
    // operation: position 2 of NN is enabled, of NS disabled. Position 9 lies past the end and
    // counts as enabled.
    EXPECT_FALSE(OperacionInhabilitada(2, QStringLiteral("NN")));
    EXPECT_TRUE(OperacionInhabilitada(2, QStringLiteral("NS")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Inhabilitación de la Operación"));
    EXPECT_FALSE(OperacionInhabilitada(9, QStringLiteral("NS")));
}

TEST_F(Formularios, BusquedaEnGrilla)
{
    QDialog form;
    auto* g = new QTableView(&form);
    g->setObjectName(QStringLiteral("Grilla1"));
    QStandardItemModel modelo(4, 2);
    const char* nombres[] = {"ALFA", "BETA", "BETINA", "GAMA"};
    for (int r = 0; r < 4; ++r) {
        modelo.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
        modelo.setItem(r, 1, new QStandardItem(QString::fromLatin1(nombres[r])));
    }
    modelo.setHeaderData(1, Qt::Horizontal, QStringLiteral("Nombre"));
    g->setModel(&modelo);
    g->setCurrentIndex(modelo.index(0, 1));
    // The phrase is kept in a global between keystrokes, so leftovers of another search would be
    // joined to this one.
    BusquedaGrilla = {};
    // Each key lengthens the phrase and searches the current column without regard to case: bet
    // stops at BETA, row 1, and one more letter, beti, at BETINA, row 2.
    for (QChar c : QStringLiteral("bet")) BuscaEnGrilla(c.unicode(), g);
    EXPECT_EQ(g->currentIndex().row(), 1);
    BuscaEnGrilla('i', g);
    EXPECT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(BusquedaGrilla.Frase, QStringLiteral("beti"));
    // Punctuation neither extends the phrase nor clears the reload mark.
    g->setProperty("Tag", QStringLiteral("x"));
    BuscaEnGrilla('.', g);
    EXPECT_EQ(BusquedaGrilla.Frase, QStringLiteral("beti"));
    EXPECT_EQ(g->property("Tag").toString(), QStringLiteral("x"));
    // Not found: message, first row, a new phrase.
    BuscaEnGrilla('z', g);
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("No se encontró coincidencia para la frase 'betiz' en la Columna 'Nombre'.")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Búsqueda"));
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_TRUE(BusquedaGrilla.Frase.isEmpty());
    // Another column starts a new phrase.
    BuscaEnGrilla('g', g);
    // Changing the column makes 4 a phrase of its own, not g4. The row is set back to 0 so that
    // ending on row 3 comes from the new search.
    g->setCurrentIndex(modelo.index(0, 0));
    BuscaEnGrilla('4', g);
    EXPECT_EQ(BusquedaGrilla.Frase, QStringLiteral("4"));
    EXPECT_EQ(g->currentIndex().row(), 3);
}

TEST_F(Formularios, ProgresoEspinYListas)
{
    QProgressBar barra;
    barra.setRange(0, 100);
    // The arguments are the total and the amount done. A total of 0 gives 0 instead of a division
    // by zero, 1 of 3 gives 33, and 9 of 3 is held at 100.
    RutinasZebrio::ActualizaBarraProgreso(&barra, 0, 5);
    EXPECT_EQ(barra.value(), 0);
    RutinasZebrio::ActualizaBarraProgreso(&barra, 3, 1);
    EXPECT_EQ(barra.value(), 33);
    RutinasZebrio::ActualizaBarraProgreso(&barra, 3, 9);
    EXPECT_EQ(barra.value(), 100);
    // QProgressBar takes a range of 0 to 0 as a busy indicator, so an empty job gets a maximum of
    // 1.
    IniciaProgreso(&barra, 0);
    EXPECT_EQ(barra.maximum(), 1);
    IniciaProgreso(&barra, 10);
    // The argument isn't a step to be added: the same 7 twice ends at 8, where two steps of 7
    // would pass the maximum of 10.
    AvanzaProgreso(&barra, 7);
    AvanzaProgreso(&barra, 7);
    EXPECT_EQ(barra.value(), 7);

    QSpinBox spin;
    spin.setRange(1, 20);
    spin.setValue(5);
    // 7.6 is rounded to 8. A value above the range 1 to 20 gives the minimum, or the spin box's
    // present value when the last argument is true; that value is still 5, so the calls answer
    // without changing it.
    EXPECT_EQ(ControlaRangoSpin(&spin, QStringLiteral("7.6"), false), 8);
    EXPECT_EQ(ControlaRangoSpin(&spin, QStringLiteral("30"), false), 1);
    EXPECT_EQ(ControlaRangoSpin(&spin, QStringLiteral("30"), true), 5);

    // Lines are counted, not breaks: three lines pass with or without a last
    // break; four lines never do.
    EXPECT_TRUE(ControlaLineasTexto(QStringLiteral("a\r\nb\r\nc\r\n"), QStringLiteral("Nota"), 3, 0));
    EXPECT_TRUE(ControlaLineasTexto(QStringLiteral("a\r\nb\r\nc"), QStringLiteral("Nota"), 3, 0));
    EXPECT_TRUE(ControlaLineasTexto(QString(), QStringLiteral("Nota"), 1, 0));
    ui().cajas.clear();
    EXPECT_FALSE(ControlaLineasTexto(QStringLiteral("a\r\nb\r\nc\r\nd"), QStringLiteral("Nota"), 3, 0));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El campo Nota NO puede tener mas de 3 lineas."));
    EXPECT_FALSE(ControlaLineasTexto(QStringLiteral("a\r\nb\r\nc\r\nd\r\n"), QStringLiteral("Nota"), 3, 0));
    // One closing break is forgiven, not two: the blank line between them is a second line, over
    // the limit of 1.
    EXPECT_FALSE(ControlaLineasTexto(QStringLiteral("a\r\n\r\n"), QStringLiteral("Nota"), 1, 0));
    QPlainTextEdit cuatro;
    cuatro.setPlainText(QStringLiteral("a\nb\nc\nd"));
    EXPECT_FALSE(ControlaLineasTexto(&cuatro, QStringLiteral("Nota"), 3, 0));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El campo Nota NO puede tener mas de 3 lineas."));
    // A limit of 0 isn't applied: here the number of lines is free and abcd, with 4 characters,
    // breaks the limit of 3.
    EXPECT_FALSE(ControlaLineasTexto(QStringLiteral("abcd\r\nb"), QStringLiteral("Nota"), 0, 3));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El campo Nota NO puede tener mas de 3 caracteres por linea."));

    QComboBox combo;
    combo.addItems({QStringLiteral("Uno;01"), QStringLiteral("Dos;02")});
    // The code is the part after the semicolon. SeleccionaCodigoLista leaves nothing selected when
    // no entry has it, while AsignaValorLista falls back to the first entry.
    SeleccionaCodigoLista(&combo, QStringLiteral("02"));
    EXPECT_EQ(combo.currentIndex(), 1);
    SeleccionaCodigoLista(&combo, QStringLiteral("09"));
    EXPECT_EQ(combo.currentIndex(), -1);
    AsignaValorLista(&combo, QStringLiteral("nada"));
    EXPECT_EQ(combo.currentIndex(), 0);
    QListWidget lista;
    // With this property set, the code is the part before the semicolon, as in the entries below.
    lista.setProperty("CodigoPrimero", true);
    lista.addItems({QStringLiteral("01;Uno"), QStringLiteral("02;Dos")});
    SeleccionaCodigoLista(&lista, QStringLiteral("02"));
    EXPECT_EQ(lista.currentRow(), 1);

    QLineEdit t;
    AyudaBusqueda(QStringLiteral("P"), &t);
    EXPECT_EQ(t.toolTip(), QStringLiteral("Haga clic en el botón secundario para ver los Proveedores o use el * para la búsqueda rápida"));
    AyudaBusqueda(QStringLiteral("X"), &t);
    EXPECT_TRUE(t.toolTip().contains(QStringLiteral("Proveedores")));

    QDialog d;
    d.setObjectName(QStringLiteral("FRMAlgo"));
    // The dialog was never shown: existing with that object name is enough, and upper or lower
    // case makes no difference.
    EXPECT_TRUE(FormularioCargado(QStringLiteral("frmalgo")));
    EXPECT_FALSE(FormularioCargado(QStringLiteral("FRMOtro")));
}
