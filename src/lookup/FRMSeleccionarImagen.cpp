/*
 * Builds and runs a dialog that lists the files of one folder belonging to a set of record keys,
 * and lets the user open, add or mail them. The keys arrive through a global hand-over text that
 * the constructor reads once. From then on the folder combo decides everything: its current text
 * is the working folder, and a change of it reloads the file list and, from the extensions found,
 * the list of new documents. The first key alone names copied files and selects the mail accounts.
 * Opening, copying and mailing build their paths by putting a file name straight after the working
 * folder, so folders must end in a separator.
 */
#include "lookup/FRMSeleccionarImagen.h"

#include "data/Conexiones.h"
#include "data/FRMMailMAPI.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "lookup/Adjuntos.h"
#include "platform/Interfaz.h"
#include "platform/Programas.h"
#include "printing/RutinasImpresion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using Types::ParametrosEmpresa;

namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
using Interfaz::MsgBox;

namespace {
// Serves both as the visible combo entry and as the marker that CarpetaTrabajo and EligeCarpeta
// compare against, so both uses must keep the same text.
const QString kOtra = QStringLiteral("Otra ubicación ....");
const QString kTitulo = QStringLiteral("Seleccionar Imágen o Documento");
const QString kCopiar = QStringLiteral("Copiar Imagen o Documento");
const QString kAyudaArchivos =
    QStringLiteral("Haga Doble Click sobre la imagen o documento para abrirlo con la aplicación asociada.");
const QString kAyudaDocumentos =
    QStringLiteral("Haga Doble Click sobre el tipo de documento para abrir la aplicación asociada.");

// Cuts the last character without looking at it, so the folder must end in a separator:
// "/datos/img/" becomes "/datos/img". It is used for messages only, not for building paths.
QString SinSeparadorFinal(const QString& carpeta)
{
    return carpeta.isEmpty() ? carpeta : carpeta.left(carpeta.size() - 1);
}
} // namespace

// Works in a fixed order: create the widgets, take the keys, fill the folder combo, load the
// lists, and connect the signals last. The lists depend on both the keys and the selected folder,
// so neither step can move after the loading.
FRMSeleccionarImagen::FRMSeleccionarImagen(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMSeleccionarImagen"));
    setWindowTitle(kTitulo);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Imágenes o documentos disponibles en:"), this), 0, 0);
    COMPathImagenes = new QComboBox(this);
    COMPathImagenes->setObjectName(QStringLiteral("COMPathImagenes"));
    grid->addWidget(COMPathImagenes, 1, 0, 1, 2);
    LSTArchivos = new QListWidget(this);
    LSTArchivos->setObjectName(QStringLiteral("LSTArchivos"));
    // Several files can be chosen at once, and EnviarMail attaches each selected one.
    LSTArchivos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LSTArchivos->setSortingEnabled(true);
    grid->addWidget(LSTArchivos, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Nueva imágen o documento:"), this), 3, 0);
    LBLNombre = new QLabel(this);
    LBLNombre->setObjectName(QStringLiteral("LBLNombre"));
    LBLNombre->setStyleSheet(QStringLiteral("background-color: yellow;"));
    grid->addWidget(LBLNombre, 3, 1);
    LSTDocumentos = new QListWidget(this);
    LSTDocumentos->setObjectName(QStringLiteral("LSTDocumentos"));
    grid->addWidget(LSTDocumentos, 4, 0, 1, 2);

    auto* marco = new QGroupBox(QStringLiteral("Enviar las imágenes o documentos por E-Mail"), this);
    auto* vm = new QVBoxLayout(marco);
    vm->addWidget(new QLabel(QStringLiteral("Seleccione la(s) cuenta(s) de E-Mail "), marco));
    LSTMails = new QListWidget(marco);
    LSTMails->setObjectName(QStringLiteral("LSTMails"));
    LSTMails->setSelectionMode(QAbstractItemView::MultiSelection);
    LSTMails->setSortingEnabled(true);
    vm->addWidget(LSTMails);
    CHKMostrarCuadro = new QCheckBox(QStringLiteral("&Mostrar el cuadro de diálogo de Outlook"), marco);
    CHKMostrarCuadro->setObjectName(QStringLiteral("CHKMostrarCuadro"));
    CHKMostrarCuadro->setChecked(true);
    vm->addWidget(CHKMostrarCuadro);
    CMDEnviarMail = new QPushButton(QStringLiteral("&Enviar E-Mail"), marco);
    CMDEnviarMail->setObjectName(QStringLiteral("CMDEnviarMail"));
    vm->addWidget(CMDEnviarMail);
    grid->addWidget(marco, 0, 2, 5, 1);

    CMDCopiarImagen = new QPushButton(QStringLiteral("Copiar la imágen o el documento desde otra ubicación"), this);
    CMDCopiarImagen->setObjectName(QStringLiteral("CMDCopiarImagen"));
    grid->addWidget(CMDCopiarImagen, 5, 0, 1, 2);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setObjectName(QStringLiteral("CMDCancelar"));
    grid->addWidget(CMDCancelar, 5, 2);

    // Loading: the key list is taken and the hand-over emptied.
    claves_ = Adjuntos::Claves(RG::RespuestaFormulario);
    // Emptied once the keys are copied into claves_, so the same text is not taken again as the
    // answer of this window or the input of another.
    RG::RespuestaFormulario.clear();
    RG::InicioFormulario(this, false);
    QStringList malas;
    // Unusable keys are reported together in one message, but they stay in claves_ and the window
    // still opens. CopiarImagen tests the first key again before it builds a file name from it.
    for (const QString& c : claves_)
        if (!Adjuntos::ClaveValida(c)) malas << c;
    if (!malas.isEmpty())
        MsgBox(QStringLiteral("La clave ") + malas.join(QStringLiteral(", ")) +
                   QStringLiteral(" no puede usarse como nombre de archivo: contiene una barra, \"..\" o un comodín."),
               Interfaz::vbExclamation, kTitulo);

    cargando_ = true;
    LSTArchivos->clear();
    COMPathImagenes->clear();
    COMPathImagenes->addItem(kOtra);
    AgregaCarpeta(CI::CarpetaImagenes);
    if (CI::CarpetaEmpresa != CI::CarpetaImagenes) AgregaCarpeta(CI::CarpetaEmpresa);
    const QString configurada = Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI00115")), 1, 97).trimmed();
    // The configured folder is compared as it was written, before RutaCompleta works on it.
    // AgregaCarpeta then checks the resulting path against the entries already listed.
    if (!configurada.isEmpty() && configurada != CI::CarpetaImagenes && configurada != CI::CarpetaEmpresa)
        AgregaCarpeta(RG::RutaCompleta(configurada, CI::CarpetaEmpresa));
    QStringList pdf;
    RutinasImpresion::LeerCarpetasPDF(pdf);
    for (const QString& p : pdf) AgregaCarpeta(p);
    // Sorting moves the entries, the "Otra ubicación" one included, so positions mean nothing
    // afterwards and the code finds a folder by its text.
    COMPathImagenes->model()->sort(0);
    cargando_ = false;
    // If the images folder is empty it was not added, findText gives -1 and the combo is left with
    // no selection. CarpetaTrabajo then returns an empty text.
    COMPathImagenes->setCurrentIndex(COMPathImagenes->findText(CI::CarpetaImagenes));
    // Called directly because the combo's signal is not connected yet, so the selection above
    // loads nothing by itself.
    CargoArchivosDeImagenes();

    // The box matters only when mail goes through the mail client: with SMTP, EnviarMail returns
    // before reading it.
    CHKMostrarCuadro->setEnabled(!ParametrosEmpresa.MailUsaSMTP);
    AnalizoArchivo();

    // The guard drops the index changes that EligeCarpeta causes while it inserts and selects a
    // folder. Without it, each of them would start another load.
    connect(COMPathImagenes, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!cargando_) EligeCarpeta(i);
    });
    connect(LSTArchivos, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { AbreArchivo(it->text()); });
    connect(LSTDocumentos, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { NuevoDocumento(it->text()); });
    connect(CMDCopiarImagen, &QPushButton::clicked, this, &FRMSeleccionarImagen::CopiarImagen);
    connect(CMDEnviarMail, &QPushButton::clicked, this, &FRMSeleccionarImagen::EnviarMail);
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Ignores empty folders and ones already listed, so callers can offer the same folder twice. The
// comparison is exact and case-sensitive: "/Img/" and "/img/" give two entries.
void FRMSeleccionarImagen::AgregaCarpeta(const QString& carpeta)
{
    if (carpeta.isEmpty() || COMPathImagenes->findText(carpeta) >= 0) return;
    COMPathImagenes->addItem(carpeta);
}

// An empty result means that no real folder is selected. Otherwise the text comes back unchanged,
// and callers append the file name without adding a separator.
QString FRMSeleccionarImagen::CarpetaTrabajo() const
{
    const QString t = COMPathImagenes->currentText();
    return t == kOtra ? QString() : t;
}

// Either entry ends in the same reload. For the "Otra ubicación" entry, the folder is first asked
// for and put in the combo; cancelling that question returns without reloading the lists.
void FRMSeleccionarImagen::EligeCarpeta(int indice)
{
    if (COMPathImagenes->itemText(indice) == kOtra) {
        QString elegida;
        if (!RG::SeleccionaArchivo(QStringLiteral("C"), elegida, CI::CarpetaEmpresa)) {
            RG::PonerFoco(COMPathImagenes);
            return;
        }
        // Brings the chosen path to the form the other methods need: "C:\docs\img" becomes
        // "C:/docs/img/". Without the final slash, a file name would run into the folder's name.
        elegida.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!elegida.endsWith(QLatin1Char('/'))) elegida += QLatin1Char('/');
        // Selecting the new entry emits the combo's signal, which would call this method again.
        // With the flag set the signal is ignored, and the single load below does the work. A
        // folder that was already listed is simply selected.
        cargando_ = true;
        AgregaCarpeta(elegida);
        COMPathImagenes->setCurrentIndex(COMPathImagenes->findText(elegida));
        cargando_ = false;
    }
    CargoArchivosDeImagenes();
}

// Rebuilds both lists from the working folder. The file search also returns the extensions, which
// are kept in extensiones_ and decide which new documents are offered, so the file list has to be
// filled first.
void FRMSeleccionarImagen::CargoArchivosDeImagenes()
{
    // value(0) gives an empty text when there are no keys, so the label then shows just the blank
    // instead of failing on an index.
    LBLNombre->setText(QStringLiteral(" ") + claves_.value(0));
    LSTArchivos->setEnabled(true);
    LSTArchivos->clear();
    const auto r = Adjuntos::ArchivosDeClaves(CarpetaTrabajo(), claves_, ParametrosEmpresa.Pais == QLatin1String(" "),
                                              ParametrosEmpresa.LongitudSucursal);
    extensiones_ = r.extensiones;
    LSTArchivos->addItems(r.archivos);
    if (LSTArchivos->count() == 0) {
        LSTArchivos->setEnabled(false);
        LSTArchivos->setToolTip(QString());
    } else {
        // In this selection mode the current row is also selected, so the first file counts as an
        // attachment for EnviarMail until the user changes the selection.
        LSTArchivos->setCurrentRow(0);
        LSTArchivos->setToolTip(kAyudaArchivos);
    }
    LSTDocumentos->setEnabled(true);
    LSTDocumentos->clear();
    LSTDocumentos->addItems(Adjuntos::DocumentosNuevos(extensiones_));
    if (LSTDocumentos->count() == 0) {
        LSTDocumentos->setEnabled(false);
        LSTDocumentos->setToolTip(QString());
    } else {
        LSTDocumentos->setCurrentRow(0);
        LSTDocumentos->setToolTip(kAyudaDocumentos);
    }
}

// The list is cleared before the key is examined, so a key that yields no account leaves it empty
// instead of showing earlier addresses.
void FRMSeleccionarImagen::AnalizoArchivo()
{
    QString tipo, numero;
    LSTMails->clear();
    if (Adjuntos::CuentaDeClave(claves_.value(0), tipo, numero)) CargoCuentas(tipo, numero);
}

void FRMSeleccionarImagen::CargoCuentas(const QString& tipo, const QString& numero)
{
    LSTMails->clear();
    LSTMails->addItems(Adjuntos::CargoCuentas(tipo, numero, ParametrosEmpresa.Pais));
}

void FRMSeleccionarImagen::AbreArchivo(const QString& nombre)
{
    if (nombre.isEmpty()) return;
    const QString ruta = CarpetaTrabajo() + nombre;
    // Tested before either way of opening, so a file recognised as executable reaches neither the
    // editor nor the associated application.
    if (Programas::EsEjecutable(ruta)) {
        MsgBox(QStringLiteral("El archivo ") + nombre +
                   QStringLiteral(" es un programa o un lanzador y no se abre desde esta ventana."),
               Interfaz::vbExclamation, kTitulo);
        return;
    }
    bool ok;
    QString programa;
    // The name is upper-cased first, so "nota.txt" and "NOTA.TXT" both go to the text editor.
    // Other files go to the application associated with them.
    if (nombre.toUpper().endsWith(QLatin1String("TXT"))) {
        QStringList args;
        // The editor setting may carry arguments of its own, so it is split into program and
        // arguments. The file's path is then added as one separate argument, which keeps a path
        // with blanks in one piece.
        Programas::PartirComando(Adjuntos::EditorTexto(), programa, args);
        ok = Programas::IniciarPrograma(programa, args << ruta, CarpetaTrabajo());
    } else {
        ok = Programas::AbrirConAsociada(ruta);
    }
    // programa stays empty on the associated-application branch, and the message then leaves out
    // the "con" part.
    if (!ok)
        MsgBox(QStringLiteral("No se pudo abrir el archivo ") + ruta + (programa.isEmpty() ? QString() : QStringLiteral(" con ") + programa) +
                   QStringLiteral("."),
               Interfaz::vbCritical, kTitulo);
}

void FRMSeleccionarImagen::NuevoDocumento(const QString& entrada)
{
    QString programa;
    QStringList args;
    Programas::PartirComando(Adjuntos::ProgramaNuevoDocumento(entrada), programa, args);
    // An entry without a program is ignored silently; only a program that fails to start gives a
    // message.
    if (programa.isEmpty()) return;
    if (!Programas::IniciarPrograma(programa, args, QDir::homePath()))
        MsgBox(QStringLiteral("No se pudo iniciar el programa.") + Interfaz::DosLineas() + QStringLiteral("Archivo: ") +
                   programa + Interfaz::DosLineas() + QStringLiteral("Error Nº: ") + QString::number(2),
               Interfaz::vbCritical, QStringLiteral("Nuevo Documento"));
}

// Asks for a file and copies it into the working folder under a name derived from the first key.
// Every check comes before the confirmation, so the user is asked only about a copy that can be
// attempted, and nothing is written until the answer is yes.
void FRMSeleccionarImagen::CopiarImagen()
{
    QString elegido;
    if (!RG::SeleccionaArchivo(QStringLiteral("A"), elegido, CI::CarpetaEmpresa)) return;
    const QString clave = claves_.value(0);
    const QString carpeta = CarpetaTrabajo();
    // With an empty folder the target would be a bare file name, resolved against the process's
    // current directory.
    if (!Adjuntos::ClaveValida(clave) || carpeta.isEmpty()) {
        MsgBox(QStringLiteral("La clave ") + clave + QStringLiteral(" no puede usarse como nombre de archivo."),
               Interfaz::vbCritical, kCopiar);
        RG::PonerFoco(CMDCopiarImagen);
        return;
    }
    const QString nuevo = Adjuntos::NombreCopia(clave, elegido);
    const QString destino = carpeta + nuevo;
    // the target must stay a plain file of the working folder
    if (QFileInfo(destino).absolutePath() != QFileInfo(carpeta + QStringLiteral("x")).absolutePath()) {
        // Reached when the name carries a folder part: with "/img/" and "a/b.jpg" the target's
        // folder is "/img/a", not "/img". The dummy "x" lets both folders be worked out in the
        // same way.
        MsgBox(QStringLiteral("El nombre ") + nuevo + QStringLiteral(" no es un nombre de archivo válido."), Interfaz::vbCritical,
               kCopiar);
        RG::PonerFoco(CMDCopiarImagen);
        return;
    }
    // QFile::copy does not overwrite and would just fail, so an existing name is reported here
    // with a clearer message.
    if (QFileInfo::exists(destino)) {
        MsgBox(QStringLiteral("El archivo ") + nuevo + QStringLiteral(" ya existe en la carpeta ") + SinSeparadorFinal(carpeta),
               Interfaz::vbCritical, kCopiar);
        RG::PonerFoco(CMDCopiarImagen);
        return;
    }
    // The second button, No, is the default, so a stray Enter does not copy.
    const int r = MsgBox(QStringLiteral("Está seguro que desea copiar el archivo ") + elegido + QStringLiteral(" a la carpeta ") +
                             SinSeparadorFinal(carpeta) + QStringLiteral(" con el nombre ") + nuevo,
                         Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2, kCopiar);
    if (r != Interfaz::vbYes) {
        RG::PonerFoco(CMDCopiarImagen);
        return;
    }
    QFile origen(elegido);
    if (!origen.copy(destino)) {
        // copy() records its failure in the source object, so the error text is read from origen.
        MsgBox(origen.errorString() + Interfaz::DosLineas() + QStringLiteral("Error Nº: ") + QString::number(int(origen.error())),
               Interfaz::vbCritical, kCopiar);
        return;
    }
    // The list was disabled if the folder had no matching files, and now it has at least one
    // entry. The new name is added directly, without reading the folder again.
    LSTArchivos->setEnabled(true);
    LSTArchivos->addItem(nuevo);
    LSTArchivos->setCurrentRow(0);
    LSTArchivos->setToolTip(kAyudaArchivos);
    RG::SiguienteControl(this);
}

// Gathers the selected files as full paths, joined with ";", and the selected accounts as
// recipients. Mail then goes either by SMTP, whose result is always shown, or through the mail
// client.
void FRMSeleccionarImagen::EnviarMail()
{
    QStringList adjuntos, items;
    for (auto* it : LSTArchivos->selectedItems()) adjuntos << CarpetaTrabajo() + it->text();
    for (auto* it : LSTMails->selectedItems()) items << it->text();
    const QString para = Adjuntos::Destinatarios(items);
    QString asunto = QStringLiteral("Información Importante !!!");
    QString cuerpo = QStringLiteral("Este correo puede contener adjuntos.");
    QString resultado;
    if (ParametrosEmpresa.MailUsaSMTP) {
        Interfaz::RelojArena(true);
        FRMMailMAPI::Send(para, asunto, cuerpo, 0, resultado, adjuntos.join(QLatin1Char(';')));
        Interfaz::RelojArena(false);
        MsgBox(resultado, Interfaz::vbInformation, QStringLiteral("Envío de correo vía SMTP"));
        return;
    }
    const bool mostrar = CHKMostrarCuadro->isChecked();
    // When the mail client's own dialog is to appear, the standard subject and body are cleared so
    // that it opens with both blank.
    if (mostrar) {
        asunto.clear();
        cuerpo.clear();
    }
    const qint32 r = FRMMailMAPI::Send(para, asunto, cuerpo, mostrar ? 1 : 0, resultado, adjuntos.join(QLatin1Char(';')));
    // No result is announced when the client's dialog was requested; without it, the text is shown
    // if Send returned 0.
    if (!mostrar && r == 0)
        MsgBox(resultado, Interfaz::vbInformation, QStringLiteral("Envío de correo vía cliente de correo"));
}

// Enter opens the current entry of whichever list has the focus, and elsewhere moves to the next
// control. It is not passed on, because QDialog would press its default button; other keys, Escape
// among them, keep their usual effect.
void FRMSeleccionarImagen::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QWidget* f = focusWidget();
        if (f == LSTArchivos && LSTArchivos->currentItem()) AbreArchivo(LSTArchivos->currentItem()->text());
        else if (f == LSTDocumentos && LSTDocumentos->currentItem()) NuevoDocumento(LSTDocumentos->currentItem()->text());
        else RG::SiguienteControl(this);
        return;
    }
    QDialog::keyPressEvent(e);
}
