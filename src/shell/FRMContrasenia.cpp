/*
 * Builds the modal password dialog and decides, from the mode left in AuxiliarAlfa(0), which users
 * it lists, whether a password is asked and what goes back to the caller. The constructor takes
 * the mode, CargaUsuarios reads the user file into usuarios_ and the combo box, and FijaTextosModo
 * adapts captions and controls. Each combo item carries its index in usuarios_, which is how
 * SeleccionaUsuario and Aceptar find the chosen record. Aceptar and Cancelar end the dialog and
 * set Encontrado; for the modes that return a user, Aceptar also writes a code to AuxiliarAlfa(0).
 */
#include "shell/FRMContrasenia.h"

#include "codes/RutinasZebrioPermisos.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasPelvorAuditoria.h"
#include "data/Vb.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <map>

using namespace RutinasGenerales;

namespace {

// Highest index of usuarios_. The table has one entry more, because index 0 is kept for the modes
// that offer a single fixed user and the other modes start at 1.
constexpr int MaximoUsuarios = 400;
const QString ClaveMaestraDefecto = QStringLiteral("371526");
QString gClaveMaestra;
bool gClaveMaestraLeida = false;

bool Valido(const RegistroUsuario& r)
{
    if (Vb::Trim(r.Codigo).isEmpty()) return false;
    if (r.Bloqueado != 0 || r.Rechazado == QLatin1String("S")) return false;
    // A zero expiry date means the user does not expire. The floor drops the time of day, so an
    // expiry of 45000.75 still passes on day 45000 and fails on day 45001.
    return r.FechaVencimiento == 0 || std::floor(r.FechaVencimiento) >= Vb::Hoy();
}

// Compares without outer blanks and without regard to case, so a code padded to its field width
// still matches.
bool Es(const RegistroUsuario& r, const char* codigo)
{
    return Vb::Trim(r.Codigo).compare(QLatin1String(codigo), Qt::CaseInsensitive) == 0;
}

// Option group and flag position of the approvers by mode and sub-code.
bool OpcionAprobador(const QString& modo, const QString& sub, QString& grupo, int& posicion)
{
    // Mode "D" with sub-code "MA" gives group "FC" and position 32. The position is one-based, as
    // CargaUsuarios passes it to Vb::Mid on the option letters.
    static const std::map<QString, std::map<QString, std::pair<const char*, int>>> tabla = {
        {QStringLiteral("D"), {{QStringLiteral("MA"), {"FC", 32}}, {QStringLiteral("MO"), {"FM", 18}},
                               {QStringLiteral("P"), {"PE", 33}}, {QStringLiteral("S"), {"PS", 33}},
                               {QStringLiteral("R"), {"RE", 33}}}},
        {QStringLiteral("C"), {{QStringLiteral("MA"), {"FC", 33}}, {QStringLiteral("MO"), {"FM", 19}}}},
        {QStringLiteral("M"), {{QStringLiteral("MA"), {"FC", 34}}, {QStringLiteral("MO"), {"FM", 20}}}},
        {QStringLiteral("E"), {{QStringLiteral("MA"), {"FC", 35}}, {QStringLiteral("MO"), {"FM", 21}}}},
        {QStringLiteral("PP"), {{QStringLiteral("MA"), {"FC", 36}}, {QStringLiteral("MO"), {"FM", 22}}}},
        {QStringLiteral("PU"), {{QStringLiteral("MA"), {"FC", 37}}, {QStringLiteral("MO"), {"FM", 23}}}},
        {QStringLiteral("INC"), {{QStringLiteral("MA"), {"FC", 32}}, {QStringLiteral("MO"), {"FM", 25}}}},
        {QStringLiteral("IN"), {{QStringLiteral("MA"), {"FC", 50}}, {QStringLiteral("MO"), {"FM", 50}}}},
        {QStringLiteral("PC"), {{QStringLiteral("MA"), {"FC", 24}}, {QStringLiteral("MO"), {"FM", 10}}}},
        {QStringLiteral("CE"), {{QStringLiteral("F"), {"FC", 8}}, {QStringLiteral("M"), {"FM", 7}},
                                {QStringLiteral("P"), {"PE", 24}}, {QStringLiteral("C"), {"CC", 13}}}},
        {QStringLiteral("FV"), {{QStringLiteral("F"), {"FC", 45}}, {QStringLiteral("M"), {"FM", 45}},
                                {QStringLiteral("P"), {"PE", 45}}}},
        {QStringLiteral("RED"), {{QStringLiteral("RC"), {"RC", 10}}, {QStringLiteral("OP"), {"OP", 20}}}},
    };
    // An unknown mode or sub-code returns false and leaves grupo and posicion untouched. In an
    // approval mode CargaUsuarios then lists nobody.
    const auto m = tabla.find(modo);
    if (m == tabla.end()) return false;
    const auto s = m->second.find(sub);
    if (s == m->second.end()) return false;
    grupo = QString::fromLatin1(s->second.first);
    posicion = s->second.second;
    return true;
}

bool EsAprobacion(const QString& modo)
{
    // Must hold the same modes as the keys of the table in OpcionAprobador. A mode found only
    // there would be treated by CargaUsuarios as one that lists users with an auxiliary code, and
    // a mode found only here would give an empty list.
    static const QStringList modos = {QStringLiteral("D"),  QStringLiteral("CE"), QStringLiteral("RED"),
                                      QStringLiteral("C"),  QStringLiteral("M"),  QStringLiteral("E"),
                                      QStringLiteral("PP"), QStringLiteral("PU"), QStringLiteral("INC"),
                                      QStringLiteral("FV"), QStringLiteral("IN"), QStringLiteral("PC")};
    return modos.contains(modo);
}

} // namespace

int FRMContrasenia::IntentosFallidosTotales = 0;
std::function<QString(const QString&, const QString&)> FRMContrasenia::LeeOpciones =
    [](const QString& usuario, const QString& grupo) {
        QString u = usuario, opciones;
        RutinasZebrio::LeeOpcionesUsuario(u, grupo, opciones);
        return opciones;
    };

QString FRMContrasenia::ClaveMaestra()
{
    // The flag is raised even when the setting turns out blank, so the registry is read at most
    // once in a run.
    if (!gClaveMaestraLeida) {
        gClaveMaestraLeida = true;
        gClaveMaestra = Vb::Trim(Registry::LeerValorMaquina(QStringLiteral("Varios"), QStringLiteral("Clave Maestra")));
    }
    return gClaveMaestra.isEmpty() ? ClaveMaestraDefecto : gClaveMaestra;
}

void FRMContrasenia::EstableceClaveMaestra(const QString& clave)
{
    gClaveMaestra = clave;
    gClaveMaestraLeida = true;
}

FRMContrasenia::FRMContrasenia(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMContrasenia"));
    setWindowTitle(QStringLiteral("Contraseña"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    Label0 = new QLabel(QStringLiteral("Ingrese la Contraseña del Usuario"), this);
    Label0->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(QStringLiteral("&Usuario"), this);
    COMUsuario = new QComboBox(this);
    COMUsuario->setObjectName(QStringLiteral("COMUsuario"));
    Label2->setBuddy(COMUsuario);
    Label4 = new QLabel(QStringLiteral(" "), this);
    Label4->setFrameShape(QFrame::Box);
    Label4->setStyleSheet(QStringLiteral("background-color: #FFFFC0;"));
    Label1 = new QLabel(QStringLiteral("C&ontraseña Actual"), this);
    TXTPassword = new QLineEdit(this);
    TXTPassword->setObjectName(QStringLiteral("TXTPassword"));
    TXTPassword->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(TXTPassword);
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDAceptar->setObjectName(QStringLiteral("CMDAceptar"));
    // Without autoDefault the dialog does not press a button by itself on Enter; eventFilter
    // decides what that key does.
    CMDAceptar->setAutoDefault(false);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setObjectName(QStringLiteral("CMDCancelar"));
    CMDCancelar->setAutoDefault(false);

    auto* rejilla = new QGridLayout;
    rejilla->addWidget(Label2, 0, 0);
    rejilla->addWidget(COMUsuario, 0, 1);
    rejilla->addWidget(Label4, 1, 1);
    rejilla->addWidget(Label1, 2, 0);
    rejilla->addWidget(TXTPassword, 2, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CMDAceptar);
    botones->addWidget(CMDCancelar);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(Label0);
    capa->addLayout(rejilla);
    capa->addLayout(botones);

    connect(CMDAceptar, &QPushButton::clicked, this, &FRMContrasenia::Aceptar);
    connect(CMDCancelar, &QPushButton::clicked, this, &FRMContrasenia::Cancelar);
    connect(COMUsuario, &QComboBox::currentIndexChanged, this, &FRMContrasenia::SeleccionaUsuario);

    Interfaz::RelojArena(true);
    InicioFormulario(this, false);
    QFont f = Label0->font();
    f.setBold(true);
    Label0->setFont(f);
    Label4->setFont(f);
    // The mode has to be copied before the entry is cleared, because CargaUsuarios and
    // FijaTextosModo work from modo_. Clearing it means the caller finds an empty AuxiliarAlfa(0)
    // unless Aceptar fills it. AuxiliarAlfa(1) stays as it came, since both methods still read it.
    modo_ = Vb::Trim(AuxiliarAlfa[0]);
    AuxiliarAlfa[0].clear();
    CargaUsuarios();
    FijaTextosModo();
    Encontrado = false;
    // Enter is handled here before the controls see it.
    for (QWidget* w : {static_cast<QWidget*>(COMUsuario), static_cast<QWidget*>(TXTPassword),
                       static_cast<QWidget*>(CMDAceptar), static_cast<QWidget*>(CMDCancelar)})
        w->installEventFilter(this);
    Interfaz::RelojArena(false);
}

void FRMContrasenia::FijaTextosModo()
{
    // These modes work on one user fixed beforehand, so the combo box is only shown, not operated.
    // CargaUsuarios stops after one match for the same three modes, and the two tests must agree.
    const bool unico = modo_ == QLatin1String("A") || modo_ == QLatin1String("S") || modo_ == QLatin1String("UF");
    if (unico) {
        COMUsuario->setEnabled(false);
        Label2->setEnabled(false);
        if (modo_ == QLatin1String("UF"))
            Label0->setText(QStringLiteral("Ingrese la Contraseña del Usuario ") + Vb::Trim(AuxiliarAlfa[1]));
        return;
    }
    const QString seleccione = QStringLiteral("Seleccione el Usuario e Ingrese la Contraseña");
    if (modo_ == QLatin1String("I")) {
        setWindowTitle(QStringLiteral("Sistema Inhabilitado"));
        Label0->setText(seleccione);
    } else if (modo_ == QLatin1String("H")) {
        setWindowTitle(QStringLiteral("Usuario Fuera de Horario"));
        Label0->setText(seleccione);
    } else if (modo_ == QLatin1String("UD") || modo_ == QLatin1String("UH")) {
        const bool desde = modo_ == QLatin1String("UD");
        setWindowTitle(desde ? QStringLiteral("Desde Usuario") : QStringLiteral("Hasta Usuario"));
        Label0->setText(desde ? QStringLiteral("Seleccione el Usuario Desde") : QStringLiteral("Seleccione el Usuario Hasta"));
        // Hiding the field is also what turns the password check off: Aceptar skips it when
        // TXTPassword is hidden.
        TXTPassword->setVisible(false);
        Label1->setVisible(false);
    } else {
        Label0->setText(seleccione);
    }
}

QString FRMContrasenia::UsuarioOpciones(const RegistroUsuario& r) const
{
    // Options are looked up under the profile user when the record names one, otherwise under the
    // user's own code.
    const QString perfil = Vb::Trim(r.UsuarioPerfil);
    return perfil.isEmpty() ? Vb::Trim(r.Codigo) : perfil;
}

void FRMContrasenia::CargaUsuarios()
{
    // The combo box is already connected to SeleccionaUsuario here. Blocking its signals keeps
    // that slot from running on a half-filled list.
    COMUsuario->blockSignals(true);
    COMUsuario->clear();
    usuarios_.assign(MaximoUsuarios + 1, RegistroUsuario());
    int n = -1;
    qint16 registros = 0;
    // When the file does not open the list simply stays empty, and Aceptar then asks for a
    // selection instead of closing.
    if (AbrirUsuarios(QString(), n, registros, QStringLiteral("R"))) {
        const QString sub = Vb::Trim(AuxiliarAlfa[1]);
        QString grupo;
        int posicion = 0;
        const bool conAprobadores = OpcionAprobador(modo_, sub, grupo, posicion);
        int siguiente = 1;
        // Record 1 is not read as a user. A record that cannot be read ends the loading, while one
        // with a blank code is only passed over.
        for (int i = 2; i <= registros; ++i) {
            QByteArray datos;
            if (!Archivos::LeerRegistro(n, i, datos)) break;
            RegistroUsuario r = RegistroUsuario::DesdeBytes(datos);
            if (Vb::Trim(r.Codigo).isEmpty()) continue;
            // The record is deciphered before it is tested and stored, because Aceptar compares
            // the typed text directly with the Clave kept in usuarios_.
            DescifraUsuario(r);
            bool listar = false;
            int indice = siguiente;
            if (modo_ == QLatin1String("A") || modo_ == QLatin1String("S") || modo_ == QLatin1String("UF")) {
                indice = 0;
                if (modo_ == QLatin1String("A")) listar = Es(r, "DOROZ");
                else if (modo_ == QLatin1String("S")) listar = Es(r, "DOVOZ");
                else listar = Valido(r) && Vb::Trim(r.Codigo).compare(Vb::Trim(AuxiliarAlfa[1]), Qt::CaseInsensitive) == 0;
            } else if (modo_ == QLatin1String("I") || modo_ == QLatin1String("H")) {
                listar = Valido(r) && (Es(r, "DOROZ") || Es(r, "ZUREVA") || Es(r, "DOVOZ"));
            } else if (modo_ == QLatin1String("UD") || modo_ == QLatin1String("UH")) {
                // The range modes keep the position in the file as the index: record 5 goes to
                // entry 4 even if earlier records were left out, so the table may have gaps.
                listar = Valido(r) && !Es(r, "DOROZ") && !Es(r, "ZUREVA");
                indice = i - 1;
            } else if (EsAprobacion(modo_)) {
                if (conAprobadores && LeeOpciones && Valido(r) && !Es(r, "DOROZ") && !Es(r, "ZUREVA")) {
                    // The supervisor's flags are all "N".
                    const QString usuario = UsuarioOpciones(r);
                    const QString opciones = usuario.compare(QLatin1String("DOVOZ"), Qt::CaseInsensitive) == 0
                                                 ? QString(100, QLatin1Char('N'))
                                                 : LeeOpciones(usuario, grupo);
                    // A letter "S" at the position excludes the user; any other letter lists it.
                    // For mode "D" and sub-code "MA" that is letter 32 of group "FC". The all-"N"
                    // string above therefore always passes.
                    listar = Vb::Mid(opciones, posicion, 1) != QLatin1String("S");
                }
            } else {
                // Other modes list the users with an auxiliary code.
                listar = Valido(r) && !Es(r, "DOROZ") && !Es(r, "ZUREVA") && !Vb::Trim(r.Auxiliar).isEmpty();
            }
            // The bound protects the fixed-size table. Once siguiente reaches 401, further users
            // of the consecutively numbered modes are dropped without a message.
            if (!listar || indice < 0 || indice > MaximoUsuarios) continue;
            usuarios_[static_cast<size_t>(indice)] = r;
            COMUsuario->addItem(Vb::Left(Vb::Trim(r.Codigo), 8) + QLatin1Char(';') + Vb::Trim(r.Nombre)
                                    + QLatin1Char(';') + QString::number(indice),
                                indice);
            // Advances only when the consecutive index was used, so users that were not listed
            // leave no gaps in those modes.
            if (indice == siguiente) ++siguiente;
            if (modo_ == QLatin1String("A") || modo_ == QLatin1String("S") || modo_ == QLatin1String("UF")) break;
        }
        Archivos::Cerrar(n);
    }
    // Selecting nothing first, while signals are blocked, makes the later selection of row 0 a
    // real change. The signal then fires and SeleccionaUsuario fills in the name.
    COMUsuario->setCurrentIndex(-1);
    COMUsuario->blockSignals(false);
    if (COMUsuario->count() > 0) COMUsuario->setCurrentIndex(0);
}

int FRMContrasenia::IndiceSeleccionado() const
{
    // Returns the index into usuarios_ stored as item data, not the row of the combo box; the two
    // differ as soon as the list starts at 1 or has gaps. With no selection the result is -1.
    if (COMUsuario->currentIndex() < 0) return -1;
    return COMUsuario->currentData().toInt();
}

void FRMContrasenia::SeleccionaUsuario()
{
    const int i = IndiceSeleccionado();
    if (i < 0) return;
    Label4->setText(QLatin1Char(' ') + Vb::Trim(usuarios_[static_cast<size_t>(i)].Nombre));
    // Text typed for one user must not remain in the field when another one is chosen.
    TXTPassword->clear();
    TXTPassword->setEnabled(true);
}

bool FRMContrasenia::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter confirms only from the password field; from the combo box or the buttons it
            // moves to the next control. Returning true keeps the key from the control itself.
            if (o == TXTPassword) CMDAceptar->click();
            else SiguienteControl(this);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // Goes through the button so that Cancelar clears Encontrado. The default handling of
            // Escape in QDialog would call reject without it.
            CMDCancelar->click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void FRMContrasenia::Cancelar()
{
    Encontrado = false;
    reject();
}

void FRMContrasenia::Aceptar()
{
    const int i = IndiceSeleccionado();
    if (i < 0) {
        Interfaz::MsgBox(QStringLiteral("Seleccione el usuario de la lista desplegable. Si la lista esta vacía o no se "
                                        "visualiza el usuario consulte con el Administrador de Seguridad (Usuario DOROZ)."),
                         Interfaz::vbInformation, windowTitle());
        PonerFoco(COMUsuario);
        return;
    }
    const RegistroUsuario& u = usuarios_[static_cast<size_t>(i)];
    // isHidden is true only after an explicit hide, as in modes "UD" and "UH". Unlike a test of
    // visibility, it does not depend on whether the dialog is on screen.
    if (!TXTPassword->isHidden()) {
        const QString clave = Vb::Trim(TXTPassword->text());
        if (clave.isEmpty()) {
            Interfaz::MsgBox(QStringLiteral("La Contraseña no puede estar en blanco."), Interfaz::vbInformation, windowTitle());
            PonerFoco(TXTPassword);
            return;
        }
        if (clave != Vb::Trim(u.Clave) && clave != ClaveMaestra()) {
            // Two counts are kept: one for this window, which also goes into the audit text, and
            // one for the whole run. The dialog stays open after a failure and sets no limit
            // itself.
            ++intentos_;
            ++IntentosFallidosTotales;
            // With security on every failed attempt is recorded (never the text typed).
            if (SeguridadActiva && ConstantesInicio::ConexionGestion)
                RutinasBaseDatos::InsertaAuditoria(QStringLiteral("LG"), QStringLiteral("F"), Vb::Trim(u.Codigo),
                                                   QStringLiteral("Contraseña incorrecta (modo ") + modo_
                                                       + QStringLiteral(", intento ") + QString::number(intentos_)
                                                       + QLatin1Char(')'),
                                                   QString());
            Interfaz::MsgBox(QStringLiteral("Contraseña incorrecta !!!"), Interfaz::vbInformation, windowTitle());
            TXTPassword->clear();
            PonerFoco(TXTPassword);
            return;
        }
    }
    // Reached only once the password has been accepted or none was asked.
    ConstantesInicio::RegistraFechaUsuario(Vb::Trim(u.Codigo), QStringLiteral("AA"));
    // These modes return the user's code and the auxiliary-code modes return Auxiliar. The
    // remaining approval modes and the modes "A", "S", "UF", "I" and "H" leave the entry empty, so
    // there Encontrado alone carries the answer.
    if (modo_ == QLatin1String("UD") || modo_ == QLatin1String("UH") || modo_ == QLatin1String("D")
        || modo_ == QLatin1String("CE") || modo_ == QLatin1String("RED"))
        AuxiliarAlfa[0] = Vb::Trim(u.Codigo);
    else if (!EsAprobacion(modo_) && modo_ != QLatin1String("A") && modo_ != QLatin1String("S")
             && modo_ != QLatin1String("UF") && modo_ != QLatin1String("I") && modo_ != QLatin1String("H"))
        AuxiliarAlfa[0] = Vb::Trim(u.Auxiliar);
    Encontrado = true;
    accept();
}
