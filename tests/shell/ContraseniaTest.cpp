// The password form in its modes, with right, wrong and empty passwords, and
// the security switch with and without the administrator's password.
#include "data/BaseEmpresaPrueba.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "platform/Ansi.h"
#include "data/Registry.h"
#include "data/Types.h"
#include "shell/ConstantesInicio.h"
#include "shell/FRMContrasenia.h"
#include "shell/Modificaciones.h"
#include "support/EmpresaPrueba.h"
#include "shell/RutinasZebrioSeguridad.h"
#include "support/Soporte.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace RutinasGenerales;

namespace {

// The password goes in as plain text, since the record is handed to EscribeArchivoUsuarios or to
// DescifraUsuario afterwards. Ajustar comes once the fields are filled; a caller that changes a
// text field later calls it again, as Escribe does for ANA.
RegistroUsuario Usuario(const QString& codigo, const QString& clave)
{
    RegistroUsuario u;
    u.Codigo = codigo;
    u.Nombre = QStringLiteral("Nombre ") + codigo;
    u.Clave = clave;
    u.Nivel = QStringLiteral("5");
    u.Permisos2 = QString(168, Ansi::Caracter(128));
    u.Ajustar();
    return u;
}

// Runs the action on the next modal window that opens.
void AlAbrirModal(std::function<void(FRMContrasenia*)> accion)
{
    // The timer has no parent and frees itself at its first match. Call this before the exec() or
    // the start-up that opens the form, because those block and only their event loop lets the
    // timer fire. Arm it once for each form expected: one left unused goes on polling and acts on
    // the next password form.
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, accion]() {
        // With no modal window, or one of another class, the cast gives null and the next tick
        // looks again.
        if (auto* m = qobject_cast<FRMContrasenia*>(QApplication::activeModalWidget())) {
            // Stopped first, so that an action that runs an event loop is not started a second
            // time. deleteLater keeps the timer, and with it the captured action, alive until
            // control is back in the event loop.
            t->stop();
            t->deleteLater();
            accion(m);
        }
    });
    t->start();
}

// The user codes in the combo's own order: the part of each item before its first ";", or the
// whole item when it has none. The tests compare the full list, so they check the order as well as
// who is listed.
QStringList Codigos(const FRMContrasenia& f)
{
    QStringList r;
    for (int i = 0; i < f.COMUsuario->count(); ++i) r << f.COMUsuario->itemText(i).section(QLatin1Char(';'), 0, 0);
    return r;
}

// Fixture for the form on its own, with no database. The form takes its input from process-wide
// globals and leaves its result there, so what a test replaces is saved in SetUp and put back in
// TearDown; otherwise it would reach the next test.
class Contrasenia : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        ConstantesInicio::ArchivoUsuarios = QStringLiteral("Kel2Pas.dat");
        ConstantesInicio::TituloSistema = QStringLiteral("Sistema de Merovan");
        EstableceClaveUsuarios(QString());
        FRMContrasenia::EstableceClaveMaestra(QString());
        SeguridadActiva = false;
        // Saved before any test touches them: InterruptorDeSeguridad replaces the current user and
        // ModosDeLista the options reader.
        usuario_ = UsuarioActual;
        lectorOpciones_ = FRMContrasenia::LeeOpciones;
        Escribe(QStringLiteral("Adm1"));
    }
    void TearDown() override
    {
        SeguridadActiva = false;
        UsuarioActual = usuario_;
        FRMContrasenia::LeeOpciones = lectorOpciones_;
        AuxiliarAlfa[0].clear();
        AuxiliarAlfa[1].clear();
        ConstantesInicio::CarpetaEmpresa.clear();
        Soporte::PruebaConUi::TearDown();
    }
    // Writes the users file afresh, replacing the one before. The order counts, because the lists
    // expected in the tests follow it. DOROZ is the administrator, which conAdministrador = false
    // leaves out, and DOVOZ the supervisor; JUAN is an ordinary user, while PEDRO, LUIS and ANA
    // each differ from him in one property that decides whether a mode lists them.
    void Escribe(const QString& claveAdministrador, bool conAdministrador = true)
    {
        std::vector<RegistroUsuario> u;
        if (conAdministrador) u.push_back(Usuario(QStringLiteral("DOROZ"), claveAdministrador));
        u.push_back(Usuario(QStringLiteral("DOVOZ"), QStringLiteral("Super9")));
        u.push_back(Usuario(QStringLiteral("ZUREVA"), QStringLiteral("Temp7")));
        u.push_back(Usuario(QStringLiteral("JUAN"), QStringLiteral("Clave1")));
        RegistroUsuario vencido = Usuario(QStringLiteral("PEDRO"), QStringLiteral("Clave2"));
        // Yesterday, counted from the day of the run, so the user has expired whenever the test is
        // run.
        vencido.FechaVencimiento = Vb::Hoy() - 1;
        u.push_back(vencido);
        RegistroUsuario bloqueado = Usuario(QStringLiteral("LUIS"), QStringLiteral("Clave3"));
        // -1 is Visual Basic's True. No list expected in these tests includes LUIS.
        bloqueado.Bloqueado = -1;
        u.push_back(bloqueado);
        RegistroUsuario auxiliar = Usuario(QStringLiteral("ANA"), QStringLiteral("Clave4"));
        auxiliar.Auxiliar = QStringLiteral("V01");
        auxiliar.Ajustar();
        u.push_back(auxiliar);
        // A failed ASSERT returns from this helper only, not from the test that called it; the
        // failure is still recorded.
        ASSERT_TRUE(EscribeArchivoUsuarios(Carpeta() + QStringLiteral("Kel2Pas.dat"), CabeceraUsuarios(), u));
    }
    // Shows the form in a mode, typing each password in turn and pressing
    // Aceptar (Enter in the password box); an empty list of passwords cancels.
    FRMContrasenia* Muestra(const QString& modo, const QString& sub, const QStringList& claves,
                            std::function<void(FRMContrasenia*)> antes = {})
    {
        // The form reads its mode and sub-mode from these two entries while it is being
        // constructed, so they must be set before make_unique. The form also writes its answer
        // into entry 0, which is why each call sets both again.
        AuxiliarAlfa[0] = modo;
        AuxiliarAlfa[1] = sub;
        // Cleared here so that a true value after exec() can only come from this showing.
        Encontrado = false;
        // Held in a member because the tests read the combo, labels and counters after the form
        // has closed. The pointer returned is good until the next call of Muestra, which destroys
        // this form.
        form_ = std::make_unique<FRMContrasenia>();
        AlAbrirModal([claves, antes](FRMContrasenia* f) {
            if (antes) antes(f);
            for (const QString& c : claves) {
                // A right password closes the form, so any passwords left in the list are not
                // typed.
                if (!f->isVisible()) return;
                f->TXTPassword->setText(c);
                f->TXTPassword->setFocus();
                // sendEvent delivers the key at once: when it returns, the password has been
                // checked and isVisible tells the outcome for the next turn of the loop.
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(f->TXTPassword, &enter);
            }
            // Without this a form that refused every password would keep exec() waiting for ever.
            // When antes has already accepted the form it is no longer visible and nothing is
            // pressed.
            if (f->isVisible()) f->CMDCancelar->click();
        });
        form_->exec();
        return form_.get();
    }
    std::unique_ptr<FRMContrasenia> form_;
    RegistroUsuario usuario_;
    std::function<QString(const QString&, const QString&)> lectorOpciones_;
};

} // namespace

TEST_F(Contrasenia, ModosDeUnSoloUsuario)
{
    auto* f = Muestra(QStringLiteral("A"), QString(), {QStringLiteral("Adm1")});
    EXPECT_EQ(Codigos(*f), QStringList({QStringLiteral("DOROZ")}));
    // With a single possible user there is nothing to choose, so the combo is locked.
    EXPECT_FALSE(f->COMUsuario->isEnabled());
    EXPECT_TRUE(Encontrado);
    EXPECT_TRUE(AuxiliarAlfa[0].isEmpty());

    // Empty, wrong and differently-cased passwords keep the window open; the right one closes it.
    ui().cajas.clear();
    f = Muestra(QStringLiteral("UF"), QStringLiteral("JUAN"),
                {QStringLiteral("  "), QStringLiteral("otra"), QStringLiteral("clave1"), QStringLiteral("Clave1")});
    EXPECT_EQ(f->Label0->text(), QStringLiteral("Ingrese la Contraseña del Usuario JUAN"));
    EXPECT_EQ(Codigos(*f), QStringList({QStringLiteral("JUAN")}));
    ASSERT_EQ(ui().cajas.size(), 3u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("La Contraseña no puede estar en blanco."));
    EXPECT_EQ(ui().cajas[1].texto, QStringLiteral("Contraseña incorrecta !!!"));
    EXPECT_EQ(ui().cajas[2].texto, QStringLiteral("Contraseña incorrecta !!!"));
    // Four entries were typed and three raised a box, but only "otra" and "clave1" count as failed
    // attempts: the blank one is turned back before it is compared.
    EXPECT_EQ(f->IntentosFallidos(), 2);
    EXPECT_TRUE(Encontrado);

    // The master password opens it; it is a setting with the built-in default.
    f = Muestra(QStringLiteral("S"), QString(), {QStringLiteral("371526")});
    EXPECT_EQ(Codigos(*f), QStringList({QStringLiteral("DOVOZ")}));
    EXPECT_TRUE(Encontrado);
    FRMContrasenia::EstableceClaveMaestra(QStringLiteral("OtraMaestra"));
    f = Muestra(QStringLiteral("S"), QString(), {QStringLiteral("371526")});
    // The new setting holds from the next form on, and the former master password stops opening
    // it.
    EXPECT_FALSE(Encontrado);
    f = Muestra(QStringLiteral("S"), QString(), {QStringLiteral("OtraMaestra")});
    EXPECT_TRUE(Encontrado);

    // An expired user is not listed: Aceptar only asks to pick a user; Cancelar leaves nothing.
    ui().cajas.clear();
    f = Muestra(QStringLiteral("UF"), QStringLiteral("PEDRO"), {QStringLiteral("Clave2")});
    // The password typed is PEDRO's own, so it is the empty list that keeps him out, not the
    // comparison.
    EXPECT_TRUE(Codigos(*f).isEmpty());
    EXPECT_FALSE(Encontrado);
    EXPECT_TRUE(AuxiliarAlfa[0].isEmpty());
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("Seleccione el usuario de la lista desplegable.")));
}

TEST_F(Contrasenia, ModosDeLista)
{
    auto* f = Muestra(QStringLiteral("I"), QString(), {QStringLiteral("Temp7")}, [](FRMContrasenia* f) {
        // Matched by prefix because the item's text goes on after the code. The password is then
        // checked against the user picked here.
        f->COMUsuario->setCurrentIndex(f->COMUsuario->findText(QStringLiteral("ZUREVA"), Qt::MatchStartsWith));
    });
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sistema Inhabilitado"));
    EXPECT_EQ(Codigos(*f), QStringList({QStringLiteral("DOROZ"), QStringLiteral("DOVOZ"), QStringLiteral("ZUREVA")}));
    EXPECT_EQ(f->Label4->text(), QStringLiteral(" Nombre ZUREVA"));
    EXPECT_TRUE(Encontrado);

    f = Muestra(QStringLiteral("H"), QString(), {QStringLiteral("Clave1")});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Usuario Fuera de Horario"));
    EXPECT_FALSE(Encontrado);   // JUAN is not one of the three

    // Picking a user: no password asked, the code comes back.
    f = Muestra(QStringLiteral("UD"), QString(), {}, [](FRMContrasenia* f) {
        f->COMUsuario->setCurrentIndex(f->COMUsuario->findText(QStringLiteral("JUAN"), Qt::MatchStartsWith));
        f->CMDAceptar->click();
    });
    // isVisibleTo, not isVisible: the form is closed by now, and isVisible would be false for
    // every child of it, hidden or not.
    EXPECT_FALSE(f->TXTPassword->isVisibleTo(f));
    // Left out are the administrator, ZUREVA, the expired PEDRO and the locked LUIS.
    EXPECT_EQ(Codigos(*f), QStringList({QStringLiteral("DOVOZ"), QStringLiteral("JUAN"), QStringLiteral("ANA")}));
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(AuxiliarAlfa[0], QStringLiteral("JUAN"));

    // Other modes list the users with an auxiliary code and return it.
    f = Muestra(QStringLiteral("V"), QString(), {QStringLiteral("Clave4")});
    EXPECT_EQ(Codigos(*f), QStringList({QStringLiteral("ANA")}));
    // What comes back is ANA's auxiliary code, not her user code as in mode "UD".
    EXPECT_EQ(AuxiliarAlfa[0], QStringLiteral("V01"));

    // Approvers: a user whose flag refuses the approval is not listed; the supervisor is.
    FRMContrasenia::LeeOpciones = [](const QString& usuario, const QString& grupo) {
        // One flag per position, counted from 1 in the options text: index 7 is flag 8. "S" there
        // for group "FC" takes JUAN off the list that sub-mode "F" builds; the other users get all
        // "N".
        QString o(100, QLatin1Char('N'));
        if (usuario == QLatin1String("JUAN") && grupo == QLatin1String("FC")) o[7] = QLatin1Char('S');
        return o;
    };
    f = Muestra(QStringLiteral("CE"), QStringLiteral("F"), {QStringLiteral("Super9")});
    EXPECT_EQ(Codigos(*f), QStringList({QStringLiteral("DOVOZ"), QStringLiteral("ANA")}));
    EXPECT_EQ(AuxiliarAlfa[0], QStringLiteral("DOVOZ"));
    f = Muestra(QStringLiteral("CE"), QStringLiteral("X"), {});
    // A sub-mode with no approvers of its own lists nobody, whatever the flags say.
    EXPECT_TRUE(Codigos(*f).isEmpty());
}

TEST_F(Contrasenia, InterruptorDeSeguridad)
{
    UsuarioActual = Usuario(QStringLiteral("JUAN"), QStringLiteral("Clave1"));
    DescifraUsuario(UsuarioActual);
    // Set again after DescifraUsuario, so that the command-line user is plainly JUAN whatever that
    // call made of the field.
    UsuarioActual.Codigo = QStringLiteral("JUAN");

    // The administrator has no password: security off, nothing asked, the user stays.
    Escribe(QString());
    RutinasZebrio::ControlaSeguridadInicio();
    EXPECT_FALSE(SeguridadActiva);
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(Vb::Trim(UsuarioActual.Codigo), QStringLiteral("JUAN"));

    // With a password the command-line user must give its own.
    Escribe(QStringLiteral("Adm1"));
    QString modo;
    AlAbrirModal([&](FRMContrasenia* f) {
        // Noted while the form is open: it belongs to ControlaSeguridadInicio, and the test has no
        // pointer to it afterwards.
        modo = f->Modo();
        f->TXTPassword->setText(QStringLiteral("Adm1"));   // the administrator's is not the user's
        f->CMDAceptar->click();
        f->TXTPassword->setText(QStringLiteral("Clave1"));
        f->CMDAceptar->click();
    });
    RutinasZebrio::ControlaSeguridadInicio();
    EXPECT_EQ(modo, QStringLiteral("UF"));
    EXPECT_TRUE(SeguridadActiva);
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(Vb::Trim(UsuarioActual.Codigo), QStringLiteral("JUAN"));

    // Cancelled: security on and not found, so the start-up does no work.
    AlAbrirModal([](FRMContrasenia* f) { f->CMDCancelar->click(); });
    RutinasZebrio::ControlaSeguridadInicio();
    EXPECT_TRUE(SeguridadActiva);
    EXPECT_FALSE(Encontrado);

    // The header, the administrator and one user are enough for the switch:
    // with a password it is asked (it used to need a fourth record).
    ASSERT_TRUE(EscribeArchivoUsuarios(Carpeta() + QStringLiteral("Kel2Pas.dat"), CabeceraUsuarios(),
                                       {Usuario(QStringLiteral("DOROZ"), QStringLiteral("Adm1")),
                                        Usuario(QStringLiteral("JUAN"), QStringLiteral("Clave1"))}));
    AlAbrirModal([](FRMContrasenia* f) { f->CMDCancelar->click(); });
    // The return value and Encontrado say different things. True means the users file could be
    // used, even though the login was cancelled; false, as below, means there is no administrator
    // record. A caller has to look at both.
    EXPECT_TRUE(RutinasZebrio::ControlaSeguridadInicio());
    EXPECT_TRUE(SeguridadActiva);
    EXPECT_FALSE(Encontrado);

    // No administrator in the file: the damaged-file box and the run must end.
    Escribe(QString(), false);
    ui().cajas.clear();
    EXPECT_FALSE(RutinasZebrio::ControlaSeguridadInicio());
    EXPECT_FALSE(SeguridadActiva);
    EXPECT_FALSE(Encontrado);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("¡¡¡ Archivo de CONTRASEÑAS Dañado !!!")));
    EXPECT_EQ(ui().cajas[0].estilo, Interfaz::vbCritical);
}

// The same form with a company database behind it, run on each engine. These tests set the globals
// and build the form themselves, without Muestra.
class ContraseniaAuditada : public PruebasDatos::BaseEmpresa {};

TEST_P(ContraseniaAuditada, IntentosFallidosQuedanEnLaAuditoria)
{
    ConstantesInicio::CarpetaEmpresa = Carpeta();
    ConstantesInicio::ArchivoUsuarios = QStringLiteral("Kel2Pas.dat");
    EstableceClaveUsuarios(QString());
    FRMContrasenia::EstableceClaveMaestra(QString());
    ASSERT_TRUE(EscribeArchivoUsuarios(Carpeta() + QStringLiteral("Kel2Pas.dat"), CabeceraUsuarios(),
                                       {Usuario(QStringLiteral("DOROZ"), QStringLiteral("Adm1")),
                                        Usuario(QStringLiteral("JUAN"), QStringLiteral("Clave1"))}));
    AuxiliarAlfa[0] = QStringLiteral("UF");
    AuxiliarAlfa[1] = QStringLiteral("JUAN");
    FRMContrasenia f;
    AlAbrirModal([](FRMContrasenia* f) {
        for (const char* c : {"mala1", "mala2", "Clave1"}) {
            f->TXTPassword->setText(QString::fromLatin1(c));
            f->CMDAceptar->click();
        }
    });
    f.exec();
    EXPECT_TRUE(Encontrado);
    const auto filas = Filas(QStringLiteral("SELECT USUARIO,MENU,OPERACION,CLAVE,DETALLES FROM AUDITA ORDER BY SECUENCIA"));
    // Two rows for three entries: each wrong password leaves one, the right one leaves none.
    ASSERT_EQ(filas.size(), 2);
    // mid(1, 3) skips USUARIO and takes MENU, OPERACION and CLAVE; CLAVE holds the user whose
    // password was tried.
    EXPECT_EQ(filas[0].mid(1, 3), QStringList({QStringLiteral("LG"), QStringLiteral("F"), QStringLiteral("JUAN")}));
    // "mala" begins both wrong passwords, so this shows that no column read here keeps what was
    // typed.
    for (const auto& fila : filas) EXPECT_FALSE(fila.join(QLatin1Char(' ')).contains(QStringLiteral("mala")));
    AuxiliarAlfa[1].clear();
}

TEST_P(ContraseniaAuditada, AprobadoresSegunSusOpciones)
{
    ConstantesInicio::CarpetaEmpresa = Carpeta();
    ConstantesInicio::ArchivoUsuarios = QStringLiteral("Kel2Pas.dat");
    EstableceClaveUsuarios(QString());
    ASSERT_TRUE(EscribeArchivoUsuarios(Carpeta() + QStringLiteral("Kel2Pas.dat"), CabeceraUsuarios(),
                                       {Usuario(QStringLiteral("DOROZ"), QStringLiteral("Adm1")),
                                        Usuario(QStringLiteral("DOVOZ"), QStringLiteral("Super9")),
                                        Usuario(QStringLiteral("JUAN"), QStringLiteral("Clave1")),
                                        Usuario(QStringLiteral("ANA"), QStringLiteral("Clave4"))}));
    // Here the form's own options reader is at work, not a replacement. The key inserted is
    // "SI051", the user code filled with blanks to eight characters and the group "FC"; the eighth
    // character of the value is the "S" that refuses.
    QSqlQuery q(con_->ConexionActiva());
    // JUAN's "FC" flag 8 refuses the credit approval.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI051JUAN    FC','NNNNNNNS')")));
    AuxiliarAlfa[0] = QStringLiteral("CE");
    AuxiliarAlfa[1] = QStringLiteral("F");
    FRMContrasenia f;
    // The form is never shown: its list is already complete after construction.
    EXPECT_EQ(Codigos(f), QStringList({QStringLiteral("DOVOZ"), QStringLiteral("ANA")}));
    AuxiliarAlfa[1].clear();
}

INSTANTIATE_TEST_SUITE_P(Motores, ContraseniaAuditada, ::testing::Values("sqlite", "postgresql", "mysql"));

// The start-up with security on: the command-line user logs in before the task.
class InicioSeguro : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        ConstantesInicio::RestableceGlobales();
        Types::ParametrosEmpresa = {};
        Registry::RaizRegistro = 0;
        ConstantesInicio::EsperaImpresoraPDFMs = 1;
        EstableceClaveUsuarios(QString());
        FRMContrasenia::EstableceClaveMaestra(QString());
        anterior_ = Modificaciones::MostrarAltaCtaPro;
        // Stands in for the task's form. It counts the dispatches and notes the security switch at
        // that very moment, which shows whether the login came before the task.
        Modificaciones::MostrarAltaCtaPro = [this] {
            ++despachos;
            seguridadEnLaTarea = SeguridadActiva;
        };
    }
    void TearDown() override
    {
        // The replacement captures this fixture, so it must not outlive it in a process-wide hook.
        Modificaciones::MostrarAltaCtaPro = anterior_;
        ConstantesInicio::RestableceGlobales();
        SeguridadActiva = false;
        PruebaConUi::TearDown();
    }
    int despachos = 0;
    bool seguridadEnLaTarea = false;
    std::function<void()> anterior_;
};

TEST_F(InicioSeguro, ElUsuarioDaSuContraseniaAntesDeLaTarea)
{
    Soporte::EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    // Security off (the built-in administrator has no password): the task runs, nothing is asked.
    EXPECT_EQ(ConstantesInicio::Main(QStringLiteral("00/PRUEBA/DEMO")), 0);
    EXPECT_EQ(despachos, 1);
    EXPECT_FALSE(seguridadEnLaTarea);
    EXPECT_TRUE(ui().cajas.empty()) << qPrintable(ui().Ultima().texto);

    ASSERT_TRUE(EscribeArchivoUsuarios(e.CarpetaEmpresa() + QStringLiteral("Kel2Pas.dat"), CabeceraUsuarios(),
                                       {Usuario(QStringLiteral("DOROZ"), QStringLiteral("Adm1")),
                                        Usuario(QStringLiteral("DOVOZ"), QStringLiteral("Super9")),
                                        Usuario(QStringLiteral("DEMO"), QStringLiteral("Demo1"))}));
    QString usuarioPedido;
    AlAbrirModal([&](FRMContrasenia* f) {
        usuarioPedido = Codigos(*f).join(QLatin1Char(','));
        f->TXTPassword->setText(QStringLiteral("Demo1"));
        f->CMDAceptar->click();
    });
    // Main is run several times in one process; this puts the start-up's globals back so that each
    // run begins as a new one. The despachos counter is the fixture's and keeps adding up.
    ConstantesInicio::RestableceGlobales();
    EXPECT_EQ(ConstantesInicio::Main(QStringLiteral("00/PRUEBA/DEMO")), 0);
    EXPECT_EQ(usuarioPedido, QStringLiteral("DEMO"));
    EXPECT_EQ(despachos, 2);
    EXPECT_TRUE(seguridadEnLaTarea);

    // Cancelled: no work, and the run says it was refused.
    AlAbrirModal([](FRMContrasenia* f) { f->CMDCancelar->click(); });
    ConstantesInicio::RestableceGlobales();
    EXPECT_EQ(ConstantesInicio::Main(QStringLiteral("00/PRUEBA/DEMO")), ConstantesInicio::SalidaRechazada);
    // Still the 2 of the run before: the cancelled login dispatched nothing.
    EXPECT_EQ(despachos, 2);
}

// Without a display the password is asked on the terminal, without echo, and
// checked as in the form; with no terminal the run ends with a message.
TEST_F(InicioSeguro, SinPantallaLaContraseniaSePideEnLaTerminal)
{
    Soporte::EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    ASSERT_TRUE(EscribeArchivoUsuarios(e.CarpetaEmpresa() + QStringLiteral("Kel2Pas.dat"), CabeceraUsuarios(),
                                       {Usuario(QStringLiteral("DOROZ"), QStringLiteral("Adm1")),
                                        Usuario(QStringLiteral("DEMO"), QStringLiteral("Demo1"))}));
    ui().ventanas = false;
    // Answers are used up in order, one per question. This run takes both, so the next one, with
    // none added, meets the end of input.
    ui().clavesTerminal = {QStringLiteral("mala"), QStringLiteral("Demo1")};
    EXPECT_EQ(ConstantesInicio::Main(QStringLiteral("00/PRUEBA/DEMO")), 0);
    EXPECT_EQ(despachos, 1);
    EXPECT_TRUE(seguridadEnLaTarea);
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Contraseña incorrecta !!!")));
    int preguntas = 0;
    // The terminal's questions are recorded among the boxes under style -2; the wrong-password
    // message is there too, with another style. One question for "mala" and one for "Demo1" make
    // two.
    for (const auto& c : ui().cajas)
        if (c.estilo == -2) {
            ++preguntas;
            EXPECT_EQ(c.texto, QStringLiteral("Ingrese la Contraseña del Usuario DEMO: "));
        }
    EXPECT_EQ(preguntas, 2);

    // End of input: given up, no work.
    ConstantesInicio::RestableceGlobales();
    ui().cajas.clear();
    EXPECT_EQ(ConstantesInicio::Main(QStringLiteral("00/PRUEBA/DEMO")), ConstantesInicio::SalidaRechazada);
    EXPECT_EQ(despachos, 1);

    // No terminal either: a message, no work.
    ConstantesInicio::RestableceGlobales();
    ui().terminal = false;
    EXPECT_EQ(ConstantesInicio::Main(QStringLiteral("00/PRUEBA/DEMO")), ConstantesInicio::SalidaRechazada);
    EXPECT_EQ(despachos, 1);
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("No hay pantalla ni terminal")));
    // 0x70 keeps only the icon bits of a Visual Basic box style, so button bits in the same value
    // do not matter to the comparison.
    EXPECT_EQ(ui().Ultima().estilo & 0x70, Interfaz::vbCritical);
}

// The unlock form cannot be shown without a display: the run ends with a
// message instead of asking for ever.
TEST_F(Contrasenia, SinPantallaElDesbloqueoTerminaLaCorrida)
{
    // MuestraFormularioClave is a hook, and this test does not go through Main, so the links are
    // installed by hand before the call.
    EnlacesFormularios::Instalar();
    ui().ventanas = false;
    // The end of the process reaches the test as an exception carrying the exit code. The line
    // after the call is reached only if the call returns.
    try {
        MuestraFormularioClave(QStringLiteral("I"));
        ADD_FAILURE() << "the run went on";
    } catch (const Proceso::FinInterceptado& f) {
        EXPECT_EQ(f.codigo, 1);
    }
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("No hay pantalla")));
}
