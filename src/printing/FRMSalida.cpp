/*
 * Lets the user pick where a report goes and with which options, then hands the choice to the
 * print engine. The constructor takes a mode from RespuestaFormulario, turns it into a list of
 * output letters, trims a longer list by the user's permissions and fills the combo. An entry's
 * data string starts with the letter of its output, and COMImpresoras_Click uses that letter to
 * enable the matching fields. CMDAceptar_Click checks the fields, fills
 * RutinasImpresion::TrabajoSalida and sets RespuestaFormulario to ACEPTAR, while cancelling or
 * closing leaves it empty. Remembered choices live in the registry and in a user parameter.
 */
#include "printing/FRMSalida.h"
#include "printing/ImpresoraLogica.h"
#include "printing/RutinasImpresion.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasTablasParametros.h"
#include "data/TablasInicio.h"
#include "data/Vb.h"
#include "platform/Archivos.h"
#include "platform/Impresoras.h"
#include "platform/Interfaz.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using RutinasGenerales::RespuestaFormulario;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kCaption = QStringLiteral("Opciones de Salida");
// The cast drops any fraction, so a field holding 2.9 counts as 2.
int Entero(const QLineEdit* t) { return static_cast<int>(Vb::Val(t->text())); }
}

// Builds the widgets first, then works out the allowed outputs, fills the combo and selects an
// entry. The order matters: the saved file name and the options state must be set before
// COMImpresoras_Click runs at the end, because it reads both.
FRMSalida::FRMSalida(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMSalida"));
    setWindowTitle(kCaption);
    COMImpresoras = new QComboBox(this);
    COMImpresoras->setObjectName(QStringLiteral("COMImpresoras"));
    // The option fields are children of this group, so disabling the group disables them too.
    // CMDAceptar_Click relies on that: its isEnabled tests skip the page checks when the mode
    // allows no options.
    FRAOpciones = new QGroupBox(this);
    CHKParar = new QCheckBox(QStringLiteral("&Visualizar hoja por hoja"), FRAOpciones);
    CHKFechaHoraUsuario = new QCheckBox(QStringLiteral("Imprimir Fecha/Hora Actual y &Usuario"), FRAOpciones);
    CHKTotales = new QCheckBox(QStringLiteral("&Exportar Totales"), FRAOpciones);
    TXTFechaListado = new QLineEdit(FRAOpciones);
    TXTNroHoja = new QLineEdit(QStringLiteral("1"), FRAOpciones);
    TXTHojaInicial = new QLineEdit(QStringLiteral("1"), FRAOpciones);
    TXTHastaHoja = new QLineEdit(QStringLiteral("9999"), FRAOpciones);
    TXTDesplazamiento = new QLineEdit(QStringLiteral("0"), FRAOpciones);
    TXTLineas = new QLineEdit(QStringLiteral("0"), FRAOpciones);
    TXTArchivo = new QLineEdit(FRAOpciones);
    CMDExaminar = new QPushButton(QStringLiteral("..."), FRAOpciones);
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDImpresoras = new QPushButton(QStringLiteral("&Impresoras"), this);
    CHKParar->setChecked(true);
    CHKFechaHoraUsuario->setEnabled(false);
    CHKTotales->setChecked(true);
    CHKTotales->setEnabled(false);

    auto* form = new QFormLayout(FRAOpciones);
    form->addRow(CHKParar);
    form->addRow(CHKFechaHoraUsuario);
    form->addRow(CHKTotales);
    form->addRow(QStringLiteral("&Fecha del Listado"), TXTFechaListado);
    form->addRow(QStringLiteral("&Hoja Inicial"), TXTNroHoja);
    form->addRow(QStringLiteral("&Desde Hoja"), TXTHojaInicial);
    form->addRow(QStringLiteral("Has&ta Hoja"), TXTHastaHoja);
    form->addRow(QStringLiteral("Desplazamiento &Margen Izquierdo"), TXTDesplazamiento);
    form->addRow(QStringLiteral("Cantidad de &Renglones"), TXTLineas);
    auto* archivo = new QHBoxLayout;
    archivo->addWidget(TXTArchivo);
    archivo->addWidget(CMDExaminar);
    form->addRow(QStringLiteral("A&rchivo"), archivo);
    auto* botones = new QHBoxLayout;
    botones->addWidget(CMDImpresoras);
    botones->addStretch();
    botones->addWidget(CMDAceptar);
    botones->addWidget(CMDCancelar);
    auto* v = new QVBoxLayout(this);
    v->addWidget(COMImpresoras);
    v->addWidget(FRAOpciones);
    v->addLayout(botones);

    // Fires when the index really changes, so choosing the current entry again does nothing. The
    // constructor therefore calls COMImpresoras_Click itself once the first selection is settled.
    connect(COMImpresoras, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { COMImpresoras_Click(); });
    connect(CMDAceptar, &QPushButton::clicked, this, [this] { CMDAceptar_Click(); });
    connect(CMDCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(CMDExaminar, &QPushButton::clicked, this, [this] { CMDExaminar_Click(); });
    connect(CMDImpresoras, &QPushButton::clicked, this, [this] { CMDImpresoras_Click(); });
    // Keeps the start of the range in step with the first page number, since CMDAceptar_Click
    // rejects a start below it. Typing 5 here also puts 5 in TXTHojaInicial, which can still be
    // raised afterwards.
    connect(TXTNroHoja, &QLineEdit::textChanged, this, [this](const QString& t) { TXTHojaInicial->setText(t); });
    connect(TXTFechaListado, &QLineEdit::editingFinished, this, [this] { TXTFechaListado_Validar(); });
    CMDAceptar->setDefault(true);

    // Loading.
    Interfaz::RelojArena(true);
    const QString app = ConstantesInicio::CodigoAplicacion;
    // The main window's "&Impresoras" entry is disabled as designed.
    if (app == QStringLiteral("Rivi12") || app == QStringLiteral("Vrt12")) CMDImpresoras->setEnabled(false);
    // The last file name is parked in a property of the field and not in its text, because the
    // text is emptied for outputs that write no file. COMImpresoras_Click copies it back when a
    // file output is chosen.
    TXTArchivo->setProperty("CA139", RutinasGenerales::LeeParametroUsuario(QStringLiteral("CA139"),
                                                                           ConstantesInicio::CarpetaEmpresa));
    RutinasGenerales::InicioFormulario(this, false);
    // RespuestaFormulario carries the mode in and the answer out, so the mode is copied here
    // before the variable is cleared for the answer.
    const QString modo = RespuestaFormulario;
    bool opciones = true;
    // The letters give both the allowed outputs and their order in the combo. A mode other than X
    // or Y is taken as the list itself: PI would offer the screen first and then the printers.
    if (modo.isEmpty()) letras_ = QStringLiteral("PEAWI");
    else if (modo == QStringLiteral("X")) {
        // Modes X and Y both offer printers alone with the options disabled. They differ in that X
        // also forbids cancelling.
        letras_ = QStringLiteral("I");
        opciones = false;
        cancelable_ = false;
    } else if (modo == QStringLiteral("Y")) {
        letras_ = QStringLiteral("I");
        opciones = false;
    } else letras_ = modo;
    RespuestaFormulario.clear();
    FRAOpciones->setEnabled(opciones);
    CMDCancelar->setEnabled(cancelable_);
    // Permissions trim lists of two or more letters; a single letter stays as it is, so the modes
    // X and Y keep their printers. If the trimming leaves nothing, the combo stays empty and
    // CMDAceptar_Click answers with a message.
    if (letras_.size() > 1) {
        const auto& u = RutinasGenerales::UsuarioActual;
        if (u.PermisoPantalla == QStringLiteral("N")) letras_.remove(QLatin1Char('P'));
        // The file permission covers Excel, text files and Word together. Removing E takes away
        // its csv, prn, txt and xls entries as well.
        if (u.PermisoArchivos == QStringLiteral("N")) {
            letras_.remove(QLatin1Char('E'));
            letras_.remove(QLatin1Char('A'));
            letras_.remove(QLatin1Char('W'));
        }
        if (u.PermisoImprimir == QStringLiteral("N")) letras_.remove(QLatin1Char('I'));
    }
    TXTFechaListado->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    CargoCombo();
    QString& pre = RutinasImpresion::SalidaPreseleccionada;
    // CR is not the data of an entry but a switch: it makes this dialog remember its output under
    // a separate registry value. It is cleared at once so that the search below does not look for
    // it in the combo.
    if (pre == QStringLiteral("CR")) {
        memoria_ = QStringLiteral("Impresora Certificados");
        pre.clear();
    }
    // Signals are held back while the candidates are tried, so COMImpresoras_Click runs once for
    // the final entry. A preselected output found in the list wins over the remembered one, and
    // the first entry is the fallback.
    COMImpresoras->blockSignals(true);
    COMImpresoras->setCurrentIndex(-1);
    const QString recordado = Vb::Trim(Registry::LeerValor(QStringLiteral("Varios"), memoria_));
    // A remembered output that is no longer listed makes findData return -1, which leaves nothing
    // selected and lets the fallback to the first entry act.
    if (!recordado.isEmpty()) COMImpresoras->setCurrentIndex(COMImpresoras->findData(recordado));
    if (!pre.isEmpty()) {
        const int i = COMImpresoras->findData(pre);
        if (i >= 0) COMImpresoras->setCurrentIndex(i);
    }
    if (COMImpresoras->currentIndex() < 0 && COMImpresoras->count() > 0) COMImpresoras->setCurrentIndex(0);
    COMImpresoras->blockSignals(false);
    if (COMImpresoras->currentIndex() >= 0) COMImpresoras_Click();
    // The preselection serves one dialog; left in place, it would also decide the selection of the
    // next one.
    pre.clear();
    Interfaz::RelojArena(false);
}

void FRMSalida::CargoCombo()
{
    // Adding the first item to an empty combo selects it, which would run COMImpresoras_Click on a
    // half-filled list if signals were not blocked.
    COMImpresoras->blockSignals(true);
    COMImpresoras->clear();
    auto item = [&](const QString& texto) {
        // Splits at the last semicolon: "Pantalla;PP" shows Pantalla and stores PP as the data.
        const int i = texto.lastIndexOf(QLatin1Char(';'));
        COMImpresoras->addItem(texto.left(i), texto.mid(i + 1));
    };
    for (const QChar l : letras_) {
        if (l == QLatin1Char('A')) item(QStringLiteral("Archivo txt para Bloc de Notas;AA"));
        else if (l == QLatin1Char('P')) item(QStringLiteral("Pantalla;PP"));
        else if (l == QLatin1Char('E')) {
            // A version of 0 means Excel is not configured on this computer. The entry that needs
            // the program is then left out, while the file formats below it stay available.
            if (RutinasGenerales::VersionExcel != 0) item(QStringLiteral("Excel;EE"));
            item(QStringLiteral("Archivo csv para Excel;CC"));
            item(QStringLiteral("Archivo prn para Excel;RR"));
            item(QStringLiteral("Archivo txt para Excel;TT"));
            item(QStringLiteral("Archivo xls para Excel;XX"));
        } else if (l == QLatin1Char('W')) {
            if (RutinasGenerales::VersionWord != 0) item(QStringLiteral("Word;WW"));
        } else if (l == QLatin1Char('I')) {
            COMImpresoras->blockSignals(true);
            CargaImpresoras();
        }
    }
    if (COMImpresoras->count() > 0) COMImpresoras->setCurrentIndex(0);
    COMImpresoras->blockSignals(false);
}

// Adds the printers usable on this computer. A definition from the parameter table must also be
// enabled in the local registry, and one of type 9 must match an installed device by name.
void FRMSalida::CargaImpresoras()
{
    Interfaz::RelojArena(true);
    QStringList instaladas;
    for (const auto& i : Impresoras::Instaladas()) instaladas << i.Dispositivo;
    for (const auto& [codigo, funcion] : RutinasImpresion::ImpresorasDefinidas()) {
        const QString habilitada = RutinasImpresion::LeerImpresoraLocal(codigo, QString());
        // The local text both enables the printer and serves as its description in the combo; an
        // empty one means the printer is not enabled here.
        if (habilitada.isEmpty()) continue;
        const QString tipo = funcion.mid(35, 1);
        QString clase;
        if (tipo == QStringLiteral("1")) clase = QStringLiteral("DOS");
        else if (tipo == QStringLiteral("9")) {
            // The local name takes precedence; without one, the name comes from positions 37 to 59
            // of the definition row. ImpresoraLogica::Nombre reads the same positions, so both
            // must change together.
            QString nombre = RutinasImpresion::LeerImpresoraLocal(codigo, QStringLiteral("Nombre"));
            if (nombre.isEmpty()) nombre = Vb::Trim(funcion.mid(36, 23));
            if (!instaladas.contains(nombre)) continue;
            clase = QStringLiteral("WIN");
        } else continue;
        COMImpresoras->addItem(Vb::Fijo(codigo, 2) + QLatin1Char(' ') + clase + QLatin1Char(' ') + habilitada,
                               QStringLiteral("I") + codigo);
    }
    Interfaz::RelojArena(false);
}

// With nothing selected the data is an invalid variant, and the result is an empty string. Callers
// that test the letter with contains() must rule that out, since an empty string is contained in
// any text.
QString FRMSalida::Letra() const { return COMImpresoras->currentData().toString().left(1); }

QString FRMSalida::Extension(const QString& l) const
{
    if (l == QStringLiteral("C")) return QStringLiteral("csv");
    if (l == QStringLiteral("R")) return QStringLiteral("prn");
    if (l == QStringLiteral("X")) return QStringLiteral("xls");
    if (l == QStringLiteral("A") || l == QStringLiteral("T")) return QStringLiteral("txt");
    return {};
}

void FRMSalida::COMImpresoras_Click()
{
    // With the options disabled by the mode, the fields keep the values the constructor gave them.
    if (!FRAOpciones->isEnabled()) return;
    const QString l = Letra();
    CHKParar->setEnabled(l == QStringLiteral("P"));
    CHKTotales->setEnabled(QStringLiteral("ECRTX").contains(l) && !l.isEmpty());
    if (!(l == QStringLiteral("I") || l == QStringLiteral("A") || l == QStringLiteral("W"))) {
        CHKFechaHoraUsuario->setEnabled(false);
        CHKFechaHoraUsuario->setChecked(false);
    } else if (RutinasGenerales::UsuarioActual.FechaHoraUsuario == QStringLiteral("S")) {
        // A user set to S gets the date, time and user name printed without a choice, so the box
        // is checked and locked.
        CHKFechaHoraUsuario->setEnabled(false);
        CHKFechaHoraUsuario->setChecked(true);
    } else {
        CHKFechaHoraUsuario->setEnabled(true);
        // Where the user may choose, the box starts from the last choice saved by
        // CMDAceptar_Click.
        CHKFechaHoraUsuario->setChecked(Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("FechaHoraUsuario"))
                                        == QStringLiteral("1"));
    }
    TXTDesplazamiento->setEnabled(l == QStringLiteral("I"));
    // The left margin offset belongs to the printer, so it is read again for the one selected. For
    // I05 the lookup uses code 05.
    if (l == QStringLiteral("I"))
        TXTDesplazamiento->setText(QString::number(static_cast<int>(RutinasGenerales::ValorNumerico(
            RutinasImpresion::LeerImpresoraLocal(COMImpresoras->currentData().toString().mid(1), QStringLiteral("Desplazamiento"))))));
    TXTLineas->setEnabled(l == QStringLiteral("P"));
    if (l == QStringLiteral("P")) {
        int n = static_cast<int>(RutinasGenerales::ValorNumerico(
            Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("LineasPantalla"))));
        // A saved value outside 6 to 72 is replaced by 72: 40 stays 40, while 5 or 100 becomes 72.
        if (n < 6 || n > 72) n = 72;
        TXTLineas->setText(QString::number(n));
    } else {
        TXTLineas->setText(QStringLiteral("0"));
    }
    const bool archivo = !l.isEmpty() && QStringLiteral("ACRTX").contains(l);
    TXTArchivo->setEnabled(archivo);
    CMDExaminar->setEnabled(archivo);
    // Each change of output reloads the saved name, which replaces whatever had been typed, or
    // empties the field when no file is written.
    TXTArchivo->setText(archivo ? TXTArchivo->property("CA139").toString() : QString());
}

// Runs the checks from top to bottom and stops at the first failure, with the focus on the field
// concerned. TrabajoSalida and the answer are not touched until the checks have passed, so a
// refused attempt leaves the job as it was.
bool FRMSalida::CMDAceptar_Click()
{
    if (COMImpresoras->currentIndex() < 0) {
        Interfaz::MsgBox(QStringLiteral("No se ha seleccionado ningúna salida."), Interfaz::vbInformation, windowTitle());
        COMImpresoras->setFocus();
        return false;
    }
    if (TXTNroHoja->isEnabled() && Entero(TXTNroHoja) < 1) {
        TXTNroHoja->setFocus();
        return false;
    }
    // The three page fields must not decrease: first page 5, from 5, to 9999 passes, while first
    // page 5, from 3 is refused.
    if (TXTHojaInicial->isEnabled() && (Entero(TXTHojaInicial) < 1 || Entero(TXTHojaInicial) < Entero(TXTNroHoja))) {
        TXTHojaInicial->setFocus();
        return false;
    }
    if (TXTHastaHoja->isEnabled() && (Entero(TXTHastaHoja) < 1 || Entero(TXTHastaHoja) < Entero(TXTHojaInicial))) {
        TXTHastaHoja->setFocus();
        return false;
    }
    const QString l = Letra();
    // CargoCombo leaves this entry out when the version is 0; the test is repeated here at the
    // moment of accepting.
    if (l == QStringLiteral("E") && RutinasGenerales::VersionExcel == 0) {
        Interfaz::MsgBox(QStringLiteral("Para utilizar esta opción debe configurar ingresando a Opciones --> Datos Generales --> Solapa Registro Local la versión de Excel instalada en esta computadora."),
                         Interfaz::vbInformation, QStringLiteral("Salida a Excel"));
        COMImpresoras->setFocus();
        return false;
    }
    if (l == QStringLiteral("W") && RutinasGenerales::VersionWord == 0) {
        Interfaz::MsgBox(QStringLiteral("Para utilizar esta opción debe configurar ingresando a Opciones --> Datos Generales --> Solapa Registro Local la versión de Word instalada en esta computadora."),
                         Interfaz::vbInformation, QStringLiteral("Salida a Word"));
        COMImpresoras->setFocus();
        return false;
    }
    if (FRAOpciones->isEnabled() && TXTLineas->isEnabled() && Entero(TXTLineas) < 6) {
        Interfaz::MsgBox(QStringLiteral("Cantidad de Lineas Errónea. Debe ser mayor a 5."), Interfaz::vbInformation,
                         QStringLiteral("Salida a Pantalla"));
        TXTLineas->setFocus();
        return false;
    }
    QString nombre = Vb::Trim(TXTArchivo->text());
    TXTArchivo->setText(nombre);
    QString extension;
    if (!l.isEmpty() && QStringLiteral("ACRTX").contains(l)) {
        if (nombre.isEmpty()) {
            TXTArchivo->setFocus();
            return false;
        }
        // Only the last path component loses its extension.
        const int separador = std::max(nombre.lastIndexOf(QLatin1Char('\\')), nombre.lastIndexOf(QLatin1Char('/')));
        // Searches from the start of the last component, so a dot in a folder name is left alone
        // and the name is cut at its first dot: C:\a.b\rep.v1.txt becomes C:\a.b\rep.
        const int punto = nombre.indexOf(QLatin1Char('.'), separador + 1);
        if (punto >= 0) nombre = nombre.left(punto);
        if (nombre.endsWith(QLatin1Char('\\')) || nombre.endsWith(QLatin1Char('/'))) {
            Interfaz::MsgBox(QStringLiteral("No se ha Ingresado el Nombre del Archivo."), Interfaz::vbInformation,
                             QStringLiteral("Salida archivo para Excel"));
            TXTArchivo->setFocus();
            return false;
        }
        extension = Extension(l);
        const QString completo = nombre + QLatin1Char('.') + extension;
        // Tests the name with its final extension, the same text that goes into the job. The
        // second button, No, is the default, so pressing Enter does not replace the file.
        if (QFileInfo::exists(Archivos::RutaLocal(completo))
            && Interfaz::MsgBox(QStringLiteral("El archivo ") + completo + QStringLiteral(" ya Existe.") + kCrLf + kCrLf
                                    + QStringLiteral("Desea Reemplazarlo ?."),
                                Interfaz::vbQuestion | Interfaz::vbYesNo | Interfaz::vbDefaultButton2,
                                QStringLiteral("Salida archivo para Excel"))
                != Interfaz::vbYes) {
            TXTArchivo->setFocus();
            return false;
        }
        // Saved without extension, so that the same name can serve another file format next time.
        RutinasGenerales::GrabaParametroUsuario(QStringLiteral("CA139"), nombre, ConstantesInicio::CarpetaEmpresa);
    }
    RespuestaFormulario = QStringLiteral("ACEPTAR");
    auto& t = RutinasImpresion::TrabajoSalida;
    const QString codigo = COMImpresoras->currentData().toString();
    // Stored as one less than the first page number: 1 becomes 0 and 5 becomes 4.
    t.NumeroHoja = Entero(TXTNroHoja) - 1;
    t.Salida = l;
    t.HojaPorHoja = CHKParar->isChecked() ? 1 : 0;
    t.ExportarTotales = CHKTotales->isChecked() ? 1 : 0;
    t.DesdeHoja = Entero(TXTHojaInicial);
    t.HastaHoja = Entero(TXTHastaHoja);
    t.FechaListado = TXTFechaListado->text();
    t.Codigo = Vb::Fijo(codigo.mid(1, 2), 2);
    t.Desplazamiento = static_cast<qint16>(Entero(TXTDesplazamiento));
    t.Archivo = nombre + QLatin1Char('.') + extension;
    t.FechaHoraUsuario = CHKFechaHoraUsuario->isChecked() ? 1 : 0;
    // Preferences are saved for fields the user could change. In the modes without options nothing
    // in this block runs, and the saved values stay as they were.
    if (FRAOpciones->isEnabled()) {
        // A box locked by the user's setting or by the kind of output is not written, so the
        // registry keeps the last free choice.
        if (CHKFechaHoraUsuario->isEnabled())
            Registry::GrabaValor(QStringLiteral("Varios"), QStringLiteral("FechaHoraUsuario"),
                                 CHKFechaHoraUsuario->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        if (TXTLineas->isEnabled()) {
            t.Lineas = static_cast<qint16>(Entero(TXTLineas));
            Registry::GrabaValor(QStringLiteral("Varios"), QStringLiteral("LineasPantalla"), TXTLineas->text());
        }
        if (TXTDesplazamiento->isEnabled())
            RutinasImpresion::GrabaImpresoraLocal(codigo.mid(1), QStringLiteral("Desplazamiento"), TXTDesplazamiento->text());
    }
    // Saves the entry's full data, such as PP or I05, which is what the constructor looks up with
    // findData. memoria_ decides under which name.
    Registry::GrabaValor(QStringLiteral("Varios"), memoria_, codigo);
    setWindowTitle(kCaption);
    done(QDialog::Accepted);
    return true;
}

// The extension of the selected output filters the file list. Whatever extension the chosen name
// has, CMDAceptar_Click replaces it with the right one.
void FRMSalida::CMDExaminar_Click()
{
    const QString ext = Extension(Letra());
    QString valor = TXTArchivo->text();
    const QString elegido = Interfaz::Actual().ElegirArchivo(
        QStringLiteral("Seleccione el Archivo"),
        RutinasGenerales::CarpetaArchivo(RutinasGenerales::RutaCompleta(valor, ConstantesInicio::CarpetaEmpresa)),
        QStringLiteral("Todos los ") + ext + QStringLiteral(" (*.") + ext + QStringLiteral(")"), true);
    // An empty result means no file was chosen, and the name already typed is kept.
    if (elegido.isEmpty()) return;
    TXTArchivo->setText(elegido);
    CMDAceptar->setFocus();
}

void FRMSalida::CMDImpresoras_Click()
{
    // The hook may be unset, hence the test. The list is rebuilt afterwards because printers can
    // have been enabled or removed meanwhile.
    if (RutinasImpresion::MostrarFRMImpresoras) RutinasImpresion::MostrarFRMImpresoras();
    Interfaz::DoEvents();
    CargoCombo();
}

void FRMSalida::TXTFechaListado_Validar()
{
    // Leaving the field for the cancel button must not raise the message, or a wrong date would
    // get in the way of cancelling.
    if (CMDCancelar->hasFocus()) return;
    const QDate d = QDate::fromString(TXTFechaListado->text(), QStringLiteral("dd/MM/yyyy"));
    if (d.isValid()) return;
    Interfaz::MsgBox(QStringLiteral("Fecha inválida"), Interfaz::vbExclamation, windowTitle());
    TXTFechaListado->setFocus();
}

// The cancel button and the Escape key both end here. Returning early keeps the dialog open, and
// clearing the answer tells the caller that nothing was accepted.
void FRMSalida::reject()
{
    if (!cancelable_) return;   // the printer-only choice keeps asking
    RespuestaFormulario.clear();
    setWindowTitle(kCaption);
    QDialog::reject();
}

// Ends through done() and not reject(), which does nothing while cancelable_ is false and would
// keep the window open in mode X.
void FRMSalida::closeEvent(QCloseEvent* e)
{
    // Closing the window is always possible: the job then ends cancelled.
    RespuestaFormulario.clear();
    setWindowTitle(kCaption);
    done(QDialog::Rejected);
    e->accept();
}
