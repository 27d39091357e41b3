/*
 * Lets the user list, define, copy, delete and disable logical printers, in a dialog with a list
 * tab, a properties tab and a file and mail tab. Moving in the list loads that row's definition
 * into the controls; an edit locks the list, and accepting checks the controls, gathers them into
 * one definition, saves it and reloads the list. The string modo_ steers this: blank while
 * browsing, N for a new printer, M for a change. Some combo handlers refill other combos, so
 * values must be set with the deciding combo first.
 */
#include "printing/FRMImpresoras.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/ImpresoraFiscal.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesRegistro.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/MDIMenuPrincipal.h"
#include "grids/ComandosGrilla.h"
#include "grids/RutinasGrilla.h"
#include "grids/TDBGrid.h"
#include "platform/Impresoras.h"
#include "platform/Interfaz.h"
#include "printing/ImpresoraLogica.h"
#include "printing/RutinasImpresion.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QMenu>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
namespace RI = RutinasImpresion;
namespace IL = ImpresorasLogicas;
using Interfaz::MsgBox;
using Types::ParametrosEmpresa;

namespace {
const QString kCaption = QStringLiteral("Impresoras Lógicas");

// Builds a combo from entries written as text;code, with the code in the item data where Codigo
// and Selecciona look for it. The cut is at the last semicolon: Windows;W shows Windows with the
// code W, and an entry with no semicolon serves as both.
QComboBox* Lista(QWidget* padre, const QStringList& items)
{
    auto* c = new QComboBox(padre);
    for (const QString& i : items) {
        const int p = i.lastIndexOf(QLatin1Char(';'));
        if (p < 0) c->addItem(i, i);
        else c->addItem(i.left(p), i.mid(p + 1));
    }
    return c;
}
} // namespace

// Chooses the entry whose code matches. A blank code falls back to the first entry if there is
// one, while an unknown code gives -1 and leaves nothing selected, which Codigo then reads as an
// empty string.
void FRMImpresoras::Selecciona(QComboBox* c, const QString& codigo)
{
    const int i = c->findData(codigo.trimmed());
    c->setCurrentIndex(i >= 0 ? i : (c->count() && codigo.trimmed().isEmpty() ? 0 : i));
}

QString FRMImpresoras::Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

FRMImpresoras::FRMImpresoras(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMImpresoras"));
    setWindowTitle(kCaption);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    Interfaz::RelojArena(true);
    auto* raiz = new QVBoxLayout(this);
    LBLAviso = new QLabel(this);
    LBLAviso->setStyleSheet(QStringLiteral("background-color: red; color: white;"));
    LBLAviso->setText(QStringLiteral("                Esta información se guarda en el registro del Sistema de Windows de cada computadora.\n"
                                     "                 Si modifica alguno de los valores también DEBERA hacerlo en las demás computadoras\n"
                                     "                 si desea que los cambios realizados se apliquen a las mismas."));
    raiz->addWidget(LBLAviso);
    TabDatos = new QTabWidget(this);
    raiz->addWidget(TabDatos, 1);
    auto* pie = new QHBoxLayout;
    LBLEstado = new QLabel(this);
    QFont negrita = LBLEstado->font();
    negrita.setBold(true);
    LBLEstado->setFont(negrita);
    CMDInhabilitar = new QPushButton(QStringLiteral("In&habilitar"), this);
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDInhabilitar->setEnabled(false);
    CMDAceptar->setEnabled(false);
    pie->addWidget(LBLEstado, 1);
    pie->addWidget(CMDInhabilitar);
    pie->addWidget(CMDAceptar);
    pie->addWidget(CMDCancelar);
    raiz->addLayout(pie);

    // tab 0: the list
    Grilla = new TDBGrid(TabDatos);
    Grilla->setObjectName(QStringLiteral("Grilla"));
    ::Grilla& g = Grilla->grilla();
    g.Name = QStringLiteral("Grilla Impresoras");
    g.DataMode = 1;
    for (const char* c : {"Código", "Descripción", "Tipo", "Observaciones"})
        g.AgregaColumna(QString::fromUtf8(c), QStringLiteral("C%1").arg(g.CantidadColumnas()));
    g.Columna(3).PatronEstilo = QStringLiteral("No Habilitada|No Encontrada");
    g.Columna(3).EstiloFrente = 0xFFFFFF;
    g.Columna(3).EstiloFondo = 0x0000FF;
    g.Arreglo.Redim(IL::MaximoImpresoras - 1, 3);
    g.ApproxCount = IL::MaximoImpresoras - 1;
    RutinasGrilla::AplicaConfiguracion(g, g.Name);
    Grilla->AplicaColumnas();
    TabDatos->addTab(Grilla, QStringLiteral("&Impresoras"));

    // tab 1: the definition
    auto* t1 = new QWidget(TabDatos);
    auto* v1 = new QVBoxLayout(t1);
    PNLGeneral = new QWidget(t1);
    auto* fg = new QFormLayout(PNLGeneral);
    // The letters W, D and F are the form's working codes: Panel, PoneDatos, Definicion and
    // Aceptar branch on them, so a further type needs a branch in each.
    COMTipo = Lista(PNLGeneral, {QStringLiteral("Windows;W"), QStringLiteral("D.O.S.;D"), QStringLiteral("Fiscal;F")});
    TXTCodigo = new QLineEdit(PNLGeneral);
    TXTCodigo->setMaxLength(2);
    TXTDescripcion = new QLineEdit(PNLGeneral);
    TXTDescripcion->setMaxLength(30);
    LBLDriver = new QLabel(PNLGeneral);
    LBLDriver->setFont(negrita);
    fg->addRow(QStringLiteral("&Tipo de Impresora"), COMTipo);
    fg->addRow(QStringLiteral("&Código"), TXTCodigo);
    fg->addRow(QStringLiteral("&Descripción"), TXTDescripcion);
    fg->addRow(LBLDriver);
    v1->addWidget(PNLGeneral);

    const QString habilitar = QStringLiteral("Habilitar la impresora en esta terminal");
    PNLWindows = new QWidget(t1);
    auto* fw = new QFormLayout(PNLWindows);
    QStringList dispositivos;
    for (const auto& i : Impresoras::Instaladas()) dispositivos << i.Dispositivo;
    COMImpresora = Lista(PNLWindows, dispositivos);
    LBLPuerto = new QLabel(PNLWindows);
    COMAlimentacion = new QComboBox(PNLWindows);
    COMHoja = new QComboBox(PNLWindows);
    SPNLineasW = new QSpinBox(PNLWindows);
    SPNLineasW->setRange(0, 99);
    SPNLineasW->setToolTip(QStringLiteral("El valor en cero indica que el sistema debe calcular la cantidad de renglones según el tamaño de la hoja y el alto del renglón"));
    COMFontNormal = new QComboBox(PNLWindows);
    COMFontComprimida = new QComboBox(PNLWindows);
    COMForma = Lista(PNLWindows, {QStringLiteral("Común;M"), QStringLiteral("True Type;T")});
    COMOrientacion = Lista(PNLWindows, {QStringLiteral("Vertical;P"), QStringLiteral("Horizontal;L")});
    COMCarroW = Lista(PNLWindows, {QStringLiteral("Angosto;A"), QStringLiteral("Largo;L")});
    COMAltoRenglon = Lista(PNLWindows, {QStringLiteral("1/6;6"), QStringLiteral("1/8;8")});
    COMSizeNormal = new QComboBox(PNLWindows);
    COMSizeComprimida = new QComboBox(PNLWindows);
    CHKHabilitarW = new QCheckBox(habilitar, PNLWindows);
    fw->addRow(QStringLiteral("&Impresora"), COMImpresora);
    fw->addRow(QStringLiteral("&Puerto"), LBLPuerto);
    fw->addRow(QStringLiteral("&Alimentación"), COMAlimentacion);
    fw->addRow(QStringLiteral("Tamaño de &Hoja"), COMHoja);
    fw->addRow(QStringLiteral("&Cantidad de Renglones"), SPNLineasW);
    fw->addRow(QStringLiteral("Fuente &Normal"), COMFontNormal);
    fw->addRow(QStringLiteral("Fuente &Comprimida"), COMFontComprimida);
    fw->addRow(QStringLiteral("Tipo de Impresión"), COMForma);
    fw->addRow(QStringLiteral("&Orientación"), COMOrientacion);
    fw->addRow(QStringLiteral("&Carro"), COMCarroW);
    fw->addRow(QStringLiteral("Alto del &Renglón"), COMAltoRenglon);
    fw->addRow(QStringLiteral("Tamaño Fuente &Normal"), COMSizeNormal);
    fw->addRow(QStringLiteral("Tamaño Fuente &Comprimida"), COMSizeComprimida);
    fw->addRow(CHKHabilitarW);
    v1->addWidget(PNLWindows);

    PNLDos = new QWidget(t1);
    auto* fd = new QFormLayout(PNLDos);
    // Position ties these together: captions, presets, the codigos array in PoneDatos and the
    // indexes in Definicion follow one order. Index 2, for example, is Resaltada ON with the
    // preset 027069 and is kept as resaltadaOn, so an entry moved here must be moved there too.
    static const char* captions[] = {"&Reducida ON", "&Reducida OFF", "&Resaltada ON", "&Resaltada OFF", "&Renglón 1/8\"", "&Renglón 1/6\""};
    static const char* presets[] = {"015", "018", "027069", "027070", "027048", "027050"};
    for (int i = 0; i < 6; ++i) {
        TXTCodigos[size_t(i)] = new QLineEdit(PNLDos);
        TXTCodigos[size_t(i)]->setToolTip(QStringLiteral("Consulte el manual de la impresora para configurar correctamente los códigos ASCII"));
        TXTCodigos[size_t(i)]->setProperty("preset", QString::fromLatin1(presets[i]));
        TXTCodigos[size_t(i)]->installEventFilter(this);
        fd->addRow(QString::fromUtf8(captions[i]), TXTCodigos[size_t(i)]);
    }
    COMPuertoDOS = Lista(PNLDos, IL::PuertosDOS());
    SPNLineasD = new QSpinBox(PNLDos);
    // Zero can be set here, but Aceptar refuses it for a D.O.S. printer; it does not ask for an
    // automatic count as in the Windows panel.
    SPNLineasD->setRange(0, 99);
    COMCarroD = Lista(PNLDos, {QStringLiteral("Angosto;A"), QStringLiteral("Largo;L")});
    CHKSalto = new QCheckBox(QStringLiteral("Salto Automático de hoja al finalizar el listado"), PNLDos);
    CHKHabilitarD = new QCheckBox(habilitar, PNLDos);
    fd->addRow(QStringLiteral("&Puerto"), COMPuertoDOS);
    fd->addRow(QStringLiteral("Cantidad de Renglones"), SPNLineasD);
    fd->addRow(QStringLiteral("&Carro"), COMCarroD);
    fd->addRow(CHKSalto);
    fd->addRow(CHKHabilitarD);
    v1->addWidget(PNLDos);

    PNLFiscal = new QWidget(t1);
    auto* ff = new QFormLayout(PNLFiscal);
    COMMarca = Lista(PNLFiscal, IL::Marcas());
    COMModelo = new QComboBox(PNLFiscal);
    TXTPuntoVenta = new QLineEdit(PNLFiscal);
    TXTPuntoVenta->setMaxLength(ParametrosEmpresa.LongitudSucursal);
    COMPuertoFiscal = Lista(PNLFiscal, IL::PuertosSerie());
    COMComprobante = new QComboBox(PNLFiscal);
    COMCPI = Lista(PNLFiscal, {QStringLiteral("10 CPI;10"), QStringLiteral("12 CPI;12"), QStringLiteral("17 CPI;17")});
    COMTipoSalida = Lista(PNLFiscal, {QStringLiteral("Formulario Continuo;C"), QStringLiteral("Hojas Sueltas;S")});
    TXTLeyenda = new QLineEdit(PNLFiscal);
    TXTLeyenda->setMaxLength(50);
    TXTLeyenda->setToolTip(QStringLiteral("Leyenda fija al pie, máximo 50 caracteres."));
    SPNLineaLeyenda = new QSpinBox(PNLFiscal);
    SPNLineaLeyenda->setRange(0, 10);
    SPNLineaLeyenda->setToolTip(QStringLiteral("Número de línea del pie para imprimir la leyenda fija."));
    CHKLeyendaAC = new QCheckBox(QStringLiteral("Comprobantes A o C"), PNLFiscal);
    CHKLeyendaAC->setToolTip(QStringLiteral("Tildado indíca que se imprime la leyenda fija en los comprobantes A o C"));
    CHKLeyendaB = new QCheckBox(QStringLiteral("Comprobantes B"), PNLFiscal);
    CHKLeyendaB->setToolTip(QStringLiteral("Tildado indíca que se imprime la leyenda fija en los comprobantes B"));
    CHKRecuadro = new QCheckBox(QStringLiteral("Imprimir Recuadro"), PNLFiscal);
    CHKHabilitarF = new QCheckBox(habilitar, PNLFiscal);
    ff->addRow(QStringLiteral("&Marca"), COMMarca);
    ff->addRow(QStringLiteral("M&odelo"), COMModelo);
    ff->addRow(QStringLiteral("Punto de &Venta"), TXTPuntoVenta);
    ff->addRow(QStringLiteral("&Puerto"), COMPuertoFiscal);
    ff->addRow(QStringLiteral("&Tipo de Comprobante"), COMComprobante);
    ff->addRow(QStringLiteral("Caracteres por Pulgada (CPI)"), COMCPI);
    ff->addRow(QStringLiteral("Tipo de Salida Impresa"), COMTipoSalida);
    ff->addRow(QStringLiteral("Leyenda Fija al Pie"), TXTLeyenda);
    ff->addRow(QStringLiteral("Número de Linea"), SPNLineaLeyenda);
    ff->addRow(CHKLeyendaAC);
    ff->addRow(CHKLeyendaB);
    ff->addRow(CHKRecuadro);
    ff->addRow(CHKHabilitarF);
    v1->addWidget(PNLFiscal);
    TabDatos->addTab(t1, QStringLiteral("&Propiedades"));

    // tab 2: output file and mail
    PNLArchivo = new QWidget(TabDatos);
    auto* fa = new QFormLayout(PNLArchivo);
    CHKAutomatico = new QCheckBox(QStringLiteral("&Guardar el Archivo Automáticamente (Requerido para adjuntar el archivo al E-Mail)"), PNLArchivo);
    TXTCarpeta = new QLineEdit(PNLArchivo);
    TXTCarpeta->setToolTip(QStringLiteral("Carpeta de Imágenes y/o Adjuntos: ") + CI::CarpetaImagenes);
    COMFormato = new QComboBox(PNLArchivo);
    // Definicion keeps the position in this list and not the text: PDF is 0, PNG is 1 and TXT is
    // 8. New formats belong at the end, since another order would change what a kept number means.
    COMFormato->addItems({"PDF", "PNG", "JPEG", "BMP", "PCX", "TIFF", "PS", "EPS", "TXT"});
    CHKEnviarMail = new QCheckBox(QStringLiteral("&Enviar un E-Mail"), PNLArchivo);
    CHKAdjuntar = new QCheckBox(QStringLiteral("Adjuntar el archivo &PDF al E-Mail"), PNLArchivo);
    CHKServicio = new QCheckBox(QStringLiteral("&Usar el Servicio de Generación del PDF para Enviar el E-Mail"), PNLArchivo);
    TXTPara = new QLineEdit(PNLArchivo);
    TXTConCopia = new QLineEdit(PNLArchivo);
    TXTConCopiaOculta = new QLineEdit(PNLArchivo);
    TXTAsunto = new QLineEdit(PNLArchivo);
    TXTAdjunto = new QLineEdit(PNLArchivo);
    TXTTexto = new QPlainTextEdit(PNLArchivo);
    fa->addRow(CHKAutomatico);
    fa->addRow(QStringLiteral("Carpeta para guardar el archivo (En blanco asumirá la carpeta para las imágenes y/o adjuntos)"), TXTCarpeta);
    fa->addRow(QStringLiteral("&Formato del archivo"), COMFormato);
    fa->addRow(CHKEnviarMail);
    fa->addRow(CHKAdjuntar);
    fa->addRow(CHKServicio);
    fa->addRow(QStringLiteral("&Para"), TXTPara);
    fa->addRow(QStringLiteral("Co&n Copia"), TXTConCopia);
    fa->addRow(QStringLiteral("Con Copia &Oculta"), TXTConCopiaOculta);
    fa->addRow(QStringLiteral("A&sunto"), TXTAsunto);
    fa->addRow(QStringLiteral("A&djunto adicional"), TXTAdjunto);
    fa->addRow(QStringLiteral("&Texto"), TXTTexto);
    TabDatos->addTab(PNLArchivo, QStringLiteral("Archivo PDF"));
    TabDatos->setTabEnabled(2, false);

    RG::InicioFormulario(this, false);
    // The fiscal type stays on offer only if the country is a single blank and the parameter table
    // is TABLAS; otherwise its entry is taken out before a printer is loaded.
    if (ParametrosEmpresa.Pais != QLatin1String(" ") || CI::TablaParametros != QLatin1String("TABLAS"))
        COMTipo->removeItem(COMTipo->findData(QStringLiteral("F")));
    // No signal is connected yet, so the handlers are called by hand. They come before
    // CargaImpresorasLogicas, which loads the first row into the controls: Selecciona can find a
    // model, tray or sheet only in a list that is already filled.
    CambioMarca();
    CambioImpresora();
    Panel(false);
    CargaImpresorasLogicas();
    Interfaz::RelojArena(false);
    listo_ = true;

    // Connected after the first load, so filling the combos above does not run handlers on a
    // half-built form. From here on a value set by code fires the same handlers as a choice by the
    // user, which PoneDatos has to allow for.
    connect(COMTipo, &QComboBox::currentIndexChanged, this, &FRMImpresoras::CambioTipo);
    connect(COMMarca, &QComboBox::currentIndexChanged, this, &FRMImpresoras::CambioMarca);
    connect(COMModelo, &QComboBox::currentIndexChanged, this, &FRMImpresoras::CambioModelo);
    connect(COMImpresora, &QComboBox::currentIndexChanged, this, &FRMImpresoras::CambioImpresora);
    connect(COMForma, &QComboBox::currentIndexChanged, this, [this] {
        const bool tt = Codigo(COMForma) == QLatin1String("T");
        if (!tt) Selecciona(COMOrientacion, QStringLiteral("P"));
        for (QWidget* w : {static_cast<QWidget*>(COMOrientacion), static_cast<QWidget*>(COMSizeNormal),
                           static_cast<QWidget*>(COMSizeComprimida), static_cast<QWidget*>(COMAltoRenglon)})
            w->setEnabled(tt);
    });
    connect(COMFontNormal, &QComboBox::currentTextChanged, this, [this](const QString& f) {
        COMSizeNormal->clear();
        if (Codigo(COMForma) == QLatin1String("T")) COMSizeNormal->addItems(IL::TamaniosFuente(f));
    });
    connect(COMFontComprimida, &QComboBox::currentTextChanged, this, [this](const QString& f) {
        COMSizeComprimida->clear();
        if (Codigo(COMForma) == QLatin1String("T")) COMSizeComprimida->addItems(IL::TamaniosFuente(f));
    });
    connect(CHKAutomatico, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(CHKEnviarMail), static_cast<QWidget*>(TXTCarpeta), static_cast<QWidget*>(COMFormato)})
            w->setEnabled(on);
    });
    connect(CHKServicio, &QCheckBox::toggled, this, [this](bool on) {
        TXTConCopia->setEnabled(!on);
        TXTConCopiaOculta->setEnabled(!on);
        TXTTexto->setEnabled(!on);
    });
    // Applies to a new printer, whose code must not exist yet. The check is skipped when the focus
    // has gone to Cancelar, otherwise a blank code would bring up a message just as the user gives
    // up the entry.
    connect(TXTCodigo, &QLineEdit::editingFinished, this, [this] {
        if (modo_ == QLatin1String("N") && focusWidget() != CMDCancelar) ControlaCodigo();
    });
    Grilla->grilla().AlMoverActual = [this] { CambioFila(Grilla->grilla().FilaActual()); };
    // A row with a code is opened for change, a blank one starts a new printer. fila_ is tested
    // first because it is -1 when no valid row is current, and filas_ must not be read with that
    // index.
    connect(Grilla, &QAbstractItemView::doubleClicked, this, [this] {
        EditaImpresora(fila_ >= 0 && !filas_[size_t(fila_)].codigo.isEmpty() ? QStringLiteral("M") : QStringLiteral("N"));
    });
    connect(Grilla, &TDBGrid::MenuPedido, this, [this] { Menu(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(CMDAceptar, &QPushButton::clicked, this, &FRMImpresoras::Aceptar);
    connect(CMDCancelar, &QPushButton::clicked, this, &FRMImpresoras::Cancelar);
    connect(CMDInhabilitar, &QPushButton::clicked, this, [this] {
        QList<int> sel;
        if (Grilla->selectionModel())
            for (const QModelIndex& i : Grilla->selectionModel()->selectedRows()) sel << i.row();
        Inhabilitar(sel);
    });
}

FRMImpresoras::~FRMImpresoras()
{
    CI::CierraImpresoraFiscal();
}

// Shows the one panel that fits the chosen type and unlocks it during an edit. With no type
// selected the three type panels stay hidden. Called with false, it makes the properties a
// read-only view of the current row.
void FRMImpresoras::Panel(bool editando)
{
    PNLGeneral->setEnabled(editando);
    const QString t = Codigo(COMTipo);
    PNLWindows->setVisible(t == QLatin1String("W"));
    PNLDos->setVisible(t == QLatin1String("D"));
    PNLFiscal->setVisible(t == QLatin1String("F"));
    // isVisibleTo is used because the form itself may not be on screen yet. A panel on a tab page
    // that is not in front still counts as hidden, so a call with true unlocks these panels only
    // once tab 1 is the current one.
    for (QWidget* p : {PNLWindows, PNLDos, PNLFiscal}) p->setEnabled(editando && p->isVisibleTo(this));
    PNLArchivo->setEnabled(editando);
    LBLDriver->setVisible(t == QLatin1String("W"));
    // A printer is read and saved by its code, so the code can be typed for a new one and stays
    // fixed in a change.
    TXTCodigo->setEnabled(editando && modo_ == QLatin1String("N"));
}

// Rebuilds filas_ and the grid, then shows the first row. Row f of the grid is element f of
// filas_, which lets the other methods use the grid's row as an index. It has to run after a
// printer is saved, deleted or disabled.
void FRMImpresoras::CargaImpresorasLogicas()
{
    LBLEstado->setText(QStringLiteral("Cargando Impresoras Logicas"));
    QStringList instaladas;
    for (const auto& i : Impresoras::Instaladas()) instaladas << i.Dispositivo;
    IL::CargaImpresorasLogicas(filas_, instaladas);
    TablaTexto& a = Grilla->grilla().Arreglo;
    a.Vaciar();
    for (int f = 0; f < int(filas_.size()); ++f) {
        a(f, 0) = filas_[size_t(f)].codigo;
        a(f, 1) = filas_[size_t(f)].descripcion;
        a(f, 2) = filas_[size_t(f)].tipo;
        a(f, 3) = filas_[size_t(f)].observaciones;
    }
    Grilla->grilla().AvisaDatos();
    fila_ = -1;
    LBLEstado->clear();
    if (!filas_.empty()) CambioFila(0);
}

// Makes a grid row the current one and shows its definition for reading. A row outside filas_
// becomes -1: with 3 printers, rows 0 to 2 are taken and 3 is not.
void FRMImpresoras::CambioFila(int fila)
{
    // The list tab is disabled during an edit. Without this exit a row move would blank modo_ and
    // load another printer over what the user is typing.
    if (!TabDatos->isTabEnabled(0)) return;
    modo_.clear();
    fila_ = fila >= 0 && fila < int(filas_.size()) ? fila : -1;
    TabDatos->setTabEnabled(2, false);
    if (fila_ < 0) return;
    PoneDatos();
    CMDInhabilitar->setEnabled(filas_[size_t(fila_)].observaciones != QLatin1String("No Habilitada"));
    Panel(false);
}

void FRMImpresoras::PoneDatos()
{
    if (fila_ < 0) return;
    Interfaz::RelojArena(true);
    const IL::Definicion d = IL::LeeDefinicion(filas_[size_t(fila_)].codigo);
    TXTCodigo->setText(d.codigo);
    TXTDescripcion->setText(filas_[size_t(fila_)].descripcion);
    Selecciona(COMTipo, filas_[size_t(fila_)].tipo.left(1) == QLatin1String("D") ? QStringLiteral("D")
                        : filas_[size_t(fila_)].tipo.left(1) == QLatin1String("F") ? QStringLiteral("F")
                                                                                    : QStringLiteral("W"));
    // Must follow the type, because CambioTipo ticks the box of a newly chosen type. For a
    // disabled Windows printer shown after a D.O.S. one, it ticks CHKHabilitarW and this line
    // takes the tick away, as d.habilitar is false.
    CHKHabilitarW->setChecked(d.habilitar && d.tipo == QLatin1String("W"));
    CHKHabilitarD->setChecked(d.habilitar && d.tipo == QLatin1String("D"));
    CHKHabilitarF->setChecked(d.habilitar && d.tipo == QLatin1String("F"));
    if (d.tipo == QLatin1String("W")) {
        // An exact match is tried first, then the first installed device that begins with the
        // saved name, so Oficina finds Oficina 2. A blank name skips that second search, because
        // every text begins with it.
        int i = COMImpresora->findText(d.nombre);
        for (int k = 0; i < 0 && k < COMImpresora->count() && !d.nombre.isEmpty(); ++k)
            if (COMImpresora->itemText(k).startsWith(d.nombre)) i = k;
        if (i >= 0) COMImpresora->setCurrentIndex(i);
        Selecciona(COMCarroW, d.carro);
        SPNLineasW->setValue(d.lineas);
        // The form goes in ahead of the fonts, whose handlers read it before they fill the size
        // lists; the sizes go in last because those handlers clear them.
        Selecciona(COMForma, d.forma);
        Selecciona(COMOrientacion, d.orientacion);
        Selecciona(COMAltoRenglon, d.saltoRenglon);
        // Sheet and tray can be looked up only now: choosing another printer above runs
        // CambioImpresora, which empties both lists and refills them for that printer.
        Selecciona(COMHoja, d.hoja);
        Selecciona(COMAlimentacion, d.alimentacion);
        COMFontNormal->setCurrentText(d.fontNormal);
        COMFontComprimida->setCurrentText(d.fontComprimida);
        COMSizeNormal->setCurrentText(d.sizeNormal);
        COMSizeComprimida->setCurrentText(d.sizeComprimida);
    } else if (d.tipo == QLatin1String("D")) {
        CHKSalto->setChecked(d.saltoAutomatico);
        Selecciona(COMCarroD, d.carro);
        SPNLineasD->setValue(d.lineas);
        Selecciona(COMPuertoDOS, d.port);
        const QString codigos[] = {d.reducidaOn, d.reducidaOff, d.resaltadaOn, d.resaltadaOff, d.salto18, d.salto16};
        for (int i = 0; i < 6; ++i) TXTCodigos[size_t(i)]->setText(codigos[i]);
    } else {
        Selecciona(COMPuertoFiscal, d.port);
        // Brand comes before model, since a new brand replaces the model list. The receipt type
        // waits until after CambioModelo, which would put the model's own type over the saved one.
        Selecciona(COMMarca, d.marca);
        Selecciona(COMModelo, d.modelo);
        TXTPuntoVenta->setText(d.pv);
        CHKRecuadro->setChecked(d.recuadro);
        if (!d.cpi.isEmpty()) Selecciona(COMCPI, d.cpi);
        if (!d.tipoSalida.isEmpty()) Selecciona(COMTipoSalida, d.tipoSalida);
        TXTLeyenda->setText(d.leyenda);
        SPNLineaLeyenda->setValue(d.lineaLeyenda);
        CHKLeyendaAC->setChecked(d.leyendaAC);
        CHKLeyendaB->setChecked(d.leyendaB);
        // Called directly because the handler does not run when the model was already selected. It
        // also takes back the tick of CHKRecuadro set above if the model does not offer that
        // option.
        CambioModelo();
        if (!d.comprobante.isEmpty()) Selecciona(COMComprobante, d.comprobante);
    }
    Interfaz::RelojArena(false);
}

// Switching type ticks the enable box of that type and clears the other two, so a new printer
// starts out enabled. CambioImpresora follows because the file and mail tab depends on the type
// too.
void FRMImpresoras::CambioTipo()
{
    const QString t = Codigo(COMTipo);
    CHKHabilitarW->setChecked(t == QLatin1String("W"));
    CHKHabilitarD->setChecked(t == QLatin1String("D"));
    CHKHabilitarF->setChecked(t == QLatin1String("F"));
    Panel(!modo_.isEmpty());
    CambioImpresora();
}

void FRMImpresoras::CambioMarca()
{
    const QString marca = Codigo(COMMarca);
    COMModelo->clear();
    for (const QString& m : IL::Modelos(marca)) COMModelo->addItem(m, m);
    COMModelo->setCurrentIndex(COMModelo->count() ? 0 : -1);
    COMComprobante->clear();
    for (const char* c : {"Tique Fiscal;T", "Tique-Factura Fiscal;F", "Factura/Crédito/Débito Fiscal;C"}) {
        const QString s = QString::fromUtf8(c);
        COMComprobante->addItem(s.section(QLatin1Char(';'), 0, 0), s.section(QLatin1Char(';'), 1));
    }
    COMComprobante->setCurrentIndex(0);
    const bool epson = marca == QLatin1String("EPSON");
    COMCPI->setEnabled(epson);
    COMTipoSalida->setEnabled(epson);
    if (COMCPI->currentIndex() < 0) Selecciona(COMCPI, QStringLiteral("12"));
    if (COMTipoSalida->currentIndex() < 0) Selecciona(COMTipoSalida, QStringLiteral("C"));
    // Refilling the models may already have run CambioModelo, but the receipt list was rebuilt
    // after that and stands at its first entry. This call sets the receipt type that suits the
    // selected model.
    CambioModelo();
}

void FRMImpresoras::CambioModelo()
{
    const IL::EfectoModelo e = IL::EfectoDeModelo(Codigo(COMModelo));
    if (e.comprobante.isEmpty()) return;
    CHKRecuadro->setEnabled(e.opciones);
    // Locking alone would not do: Definicion reads the box even when it is disabled, so an earlier
    // tick would be saved.
    if (!e.opciones) CHKRecuadro->setChecked(false);
    if (COMCPI->currentIndex() < 0) Selecciona(COMCPI, e.cpi);
    Selecciona(COMComprobante, e.comprobante);
}

// Brings what depends on the chosen device up to date: port, driver, trays, sheets and the file
// and mail tab. A device that is not installed gives a blank port and driver and closes that tab.
void FRMImpresoras::CambioImpresora()
{
    const QString nombre = COMImpresora->currentText();
    const auto inst = Impresoras::BuscaInstalada(nombre);
    LBLPuerto->setText(inst ? inst->Puerto : QString());
    COMAlimentacion->clear();
    COMHoja->clear();
    for (const QString& i : IL::Alimentaciones(nombre, 0)) COMAlimentacion->addItem(i.section(QLatin1Char(';'), 0, 0), i.section(QLatin1Char(';'), 1));
    for (const QString& i : IL::TiposHoja(nombre, 0)) COMHoja->addItem(i.section(QLatin1Char(';'), 0, 0), i.section(QLatin1Char(';'), 1));
    if (COMFontNormal->count() == 0) {
        const QStringList fuentes = IL::Fuentes();
        COMFontNormal->addItems(fuentes);
        COMFontComprimida->addItems(fuentes);
    }
    const bool pdf = inst && RI::EsImpresoraPDF(inst->Driver, inst->Dispositivo);
    LBLDriver->setText(QStringLiteral("Driver local: ") + (inst ? inst->Driver : QString()));
    // Needs three things at once: the Windows type, a PDF printer and an edit in progress. For the
    // last one, modo_ has to be set before this method runs.
    TabDatos->setTabEnabled(2, Codigo(COMTipo) == QLatin1String("W") && pdf && !modo_.isEmpty());
}

// Trims the typed code and refuses it if it is blank or in use, putting the focus back on the
// field. A code counts as used when the table entry named by its prefix plus 0 holds something.
bool FRMImpresoras::ControlaCodigo()
{
    const QString c = TXTCodigo->text().trimmed();
    TXTCodigo->setText(c);
    QString mensaje;
    if (c.isEmpty()) mensaje = QStringLiteral("El código no puede estar en blanco. Seleccione un código válido.");
    else if (!RutinasQuimel::LeerTablas(RI::PrefijoImpresora(c) + QStringLiteral("0")).isEmpty())
        mensaje = QStringLiteral("Ya existe una impresora con el código elegido. Seleccione otro código.");
    if (mensaje.isEmpty()) return true;
    MsgBox(mensaje, Interfaz::vbOKOnly, kCaption);
    RG::PonerFoco(TXTCodigo);
    return false;
}

// Starts an edit. N and C both become a new printer: the code is blanked, while texts such as the
// description stay from the row last shown and serve as the starting point of a copy. A change
// needs a row with a code; otherwise nothing happens.
void FRMImpresoras::EditaImpresora(const QString& modo)
{
    if (modo == QLatin1String("N") || modo == QLatin1String("C")) {
        TXTCodigo->clear();
        modo_ = QStringLiteral("N");
        CMDInhabilitar->setEnabled(false);
        // Comes after modo_ is set, since Panel and CambioImpresora, both called from CambioTipo,
        // ask whether an edit is under way. It also ticks the enable box, even if the copied
        // printer was disabled.
        CambioTipo();
    } else {
        if (fila_ < 0 || filas_[size_t(fila_)].codigo.isEmpty()) return;
        modo_ = QStringLiteral("M");
        PoneDatos();
    }
    // Tab 1 must be in front before Panel(true) runs, as Panel leaves the type panels locked while
    // their page is hidden.
    TabDatos->setCurrentIndex(1);
    TabDatos->setTabEnabled(0, false);
    CMDAceptar->setEnabled(true);
    Panel(true);
    RG::PonerFoco(modo_ == QLatin1String("N") ? static_cast<QWidget*>(TXTCodigo) : static_cast<QWidget*>(TXTDescripcion));
}

// Gathers the controls into a definition, filling the fields of the chosen type while the others
// keep their defaults. It checks nothing itself, so Aceptar has to do its checks first.
IL::Definicion FRMImpresoras::Definicion() const
{
    IL::Definicion d;
    d.codigo = TXTCodigo->text().trimmed();
    d.descripcion = TXTDescripcion->text().trimmed();
    d.tipo = Codigo(COMTipo);
    if (d.tipo == QLatin1String("W")) {
        d.habilitar = CHKHabilitarW->isChecked();
        d.nombre = COMImpresora->currentText();
        // Driver, port and PDF ability come from the installed device at the time of saving, not
        // from the labels on screen. If it is no longer installed they become blank, blank and
        // false.
        const auto inst = Impresoras::BuscaInstalada(d.nombre);
        d.driver = inst ? inst->Driver : QString();
        d.port = inst ? inst->Puerto : QString();
        d.pdf = inst && RI::EsImpresoraPDF(inst->Driver, inst->Dispositivo);
        d.lineas = SPNLineasW->value();
        d.carro = Codigo(COMCarroW);
        d.forma = Codigo(COMForma);
        d.orientacion = Codigo(COMOrientacion);
        d.saltoRenglon = Codigo(COMAltoRenglon);
        d.hoja = Codigo(COMHoja);
        d.alimentacion = Codigo(COMAlimentacion);
        d.fontNormal = COMFontNormal->currentText();
        d.fontComprimida = COMFontComprimida->currentText();
        d.sizeNormal = COMSizeNormal->currentText();
        d.sizeComprimida = COMSizeComprimida->currentText();
        d.pdfAutomatico = CHKAutomatico->isChecked();
        d.enviarMail = CHKEnviarMail->isChecked();
        d.usarServicio = CHKServicio->isChecked();
        d.adjuntarPdf = CHKAdjuntar->isChecked();
        d.pdfFormato = COMFormato->currentIndex();
        d.para = TXTPara->text();
        d.conCopia = TXTConCopia->text();
        d.conCopiaOculta = TXTConCopiaOculta->text();
        d.asunto = TXTAsunto->text();
        d.adjuntos = TXTAdjunto->text();
        d.texto = TXTTexto->toPlainText();
        d.pdfCarpeta = TXTCarpeta->text().trimmed();
    } else if (d.tipo == QLatin1String("D")) {
        d.habilitar = CHKHabilitarD->isChecked();
        d.port = Codigo(COMPuertoDOS);
        d.lineas = SPNLineasD->value();
        d.carro = Codigo(COMCarroD);
        d.saltoAutomatico = CHKSalto->isChecked();
        d.reducidaOn = TXTCodigos[0]->text();
        d.reducidaOff = TXTCodigos[1]->text();
        d.resaltadaOn = TXTCodigos[2]->text();
        d.resaltadaOff = TXTCodigos[3]->text();
        d.salto18 = TXTCodigos[4]->text();
        d.salto16 = TXTCodigos[5]->text();
    } else {
        d.habilitar = CHKHabilitarF->isChecked();
        d.port = Codigo(COMPuertoFiscal);
        d.marca = Codigo(COMMarca);
        d.modelo = Codigo(COMModelo);
        d.pv = TXTPuntoVenta->text();
        d.recuadro = CHKRecuadro->isChecked();
        d.comprobante = Codigo(COMComprobante);
        d.cpi = Codigo(COMCPI);
        d.tipoSalida = Codigo(COMTipoSalida);
        d.leyenda = TXTLeyenda->text().trimmed();
        d.lineaLeyenda = SPNLineaLeyenda->value();
        d.leyendaAC = CHKLeyendaAC->isChecked();
        d.leyendaB = CHKLeyendaB->isChecked();
    }
    return d;
}

// Checks the form, saves the definition and returns to the list. It gives false at the first
// missing value, with the edit still open; several checks show no message and just move the focus
// to the control concerned.
bool FRMImpresoras::Aceptar()
{
    auto falla = [this](QWidget* w, int pestania = 1) {
        TabDatos->setCurrentIndex(pestania);
        RG::PonerFoco(w);
        return false;
    };
    if (TXTCodigo->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Falta el código de la impresora"), Interfaz::vbExclamation, kCaption);
        return falla(TXTCodigo);
    }
    if (TXTDescripcion->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Falta la descripión de la impresora"), Interfaz::vbExclamation, kCaption);
        return falla(TXTDescripcion);
    }
    TXTCodigo->setText(TXTCodigo->text().trimmed());
    QString carpeta = TXTCarpeta->text().trimmed();
    if (!carpeta.isEmpty() && TabDatos->isTabEnabled(2)) {
        if (!carpeta.endsWith(QLatin1Char('\\')) && !carpeta.endsWith(QLatin1Char('/')))
            carpeta += carpeta.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
        TXTCarpeta->setText(carpeta);
        // a network (UNC) folder is taken as given
        if (!carpeta.startsWith(QLatin1String("\\\\")) && !carpeta.startsWith(QLatin1String("//"))
            && !QFileInfo(RG::RutaCompleta(carpeta, CI::CarpetaEmpresa)).isDir()) {
            MsgBox(QStringLiteral("No existe la carpeta para guardar el archivo pdf !!!."), Interfaz::vbExclamation, kCaption);
            return falla(TXTCarpeta, 2);
        }
    }
    const QString tipo = Codigo(COMTipo);
    if (tipo == QLatin1String("D")) {
        if (SPNLineasD->value() <= 0) return falla(SPNLineasD);
        if (COMPuertoDOS->currentIndex() < 0) return falla(COMPuertoDOS);
        if (COMCarroD->currentIndex() < 0) return falla(COMCarroD);
    } else if (tipo == QLatin1String("W")) {
        if (COMImpresora->currentIndex() < 0) return falla(COMImpresora);
        if (COMAlimentacion->currentIndex() < 0) return falla(COMAlimentacion);
        if (COMHoja->currentIndex() < 0) return falla(COMHoja);
        if (COMFontNormal->currentText().isEmpty()) return falla(COMFontNormal);
        if (COMFontComprimida->currentText().isEmpty()) return falla(COMFontComprimida);
        const bool tt = Codigo(COMForma) == QLatin1String("T");
        if (tt && COMSizeNormal->currentText().isEmpty()) return falla(COMSizeNormal);
        if (tt && COMSizeComprimida->currentText().isEmpty()) return falla(COMSizeComprimida);
        if (tt
            && !IL::ControlaSize(IL::AlturaTexto(COMFontNormal->currentText(), RG::ValorPuntoDecimal(COMSizeNormal->currentText())),
                                 IL::AlturaTexto(COMFontComprimida->currentText(), RG::ValorPuntoDecimal(COMSizeComprimida->currentText())),
                                 Codigo(COMAltoRenglon), kCaption))
            return false;
    } else if (tipo == QLatin1String("F")) {
        if (COMMarca->currentIndex() < 0) return falla(COMMarca);
        if (COMModelo->currentIndex() < 0) return falla(COMModelo);
        if (COMPuertoFiscal->currentIndex() < 0) return falla(COMPuertoFiscal);
        // PuntoDeVenta rewrites the typed text first, so the comparison with SucursalCero and the
        // saved value both use the rewritten form. That value is refused for an enabled printer; a
        // disabled one may keep it.
        TXTPuntoVenta->setText(IL::PuntoDeVenta(TXTPuntoVenta->text()));
        if (CHKHabilitarF->isChecked() && TXTPuntoVenta->text() == RG::SucursalCero) {
            MsgBox(QStringLiteral("El punto de venta no puede ser ") + TXTPuntoVenta->text(), Interfaz::vbExclamation, kCaption);
            return falla(TXTPuntoVenta);
        }
        if (COMComprobante->currentIndex() < 0) return falla(COMComprobante);
    } else {
        return falla(COMTipo);
    }
    Interfaz::RelojArena(true);
    const IL::Definicion d = Definicion();
    // modo_ goes along with the definition, so it may be blanked only afterwards. If saving fails,
    // the method leaves mode and tabs untouched and the user can try again.
    const bool ok = IL::GrabaDefinicion(d, modo_);
    Interfaz::RelojArena(false);
    if (!ok) return false;
    RG::ControlaPermisosRegistro(QStringLiteral("Impresoras\\Prueba Permisos\\Prueba Permisos"));
    if (d.tipo == QLatin1String("F") && d.habilitar && d.pv != ParametrosEmpresa.Sucursal.trimmed()
        && MsgBox(QStringLiteral("Desea asignar el punto de venta ") + d.pv + QStringLiteral(" como sucursal por defecto para esta terminal ?"),
                  Interfaz::vbQuestion | Interfaz::vbYesNo, kCaption)
               == Interfaz::vbYes)
        IL::AsignaSucursal(d.pv);
    CMDAceptar->setEnabled(false);
    // The list tab has to be enabled before CargaImpresorasLogicas is called, because CambioFila
    // leaves at once while it is disabled and the first row would not be loaded.
    TabDatos->setTabEnabled(0, true);
    TabDatos->setCurrentIndex(0);
    modo_.clear();
    Panel(false);
    CargaImpresorasLogicas();
    RG::PonerFoco(Grilla);
    return true;
}

// During an edit this drops the changes and goes back to the list; from the list it closes the
// form. Nothing has to be undone, as an edit writes nothing before Aceptar.
void FRMImpresoras::Cancelar()
{
    if (TabDatos->isTabEnabled(0) && modo_.isEmpty()) {
        // The base version is named on purpose: the form's own reject calls Cancelar, so an
        // unqualified call would loop without end.
        QDialog::reject();
        return;
    }
    CMDAceptar->setEnabled(false);
    modo_.clear();
    Panel(false);
    TabDatos->setTabEnabled(0, true);
    TabDatos->setCurrentIndex(0);
    RG::PonerFoco(Grilla);
}

// Escape and the window's close button reach a QDialog through reject, so during an edit they too
// go back to the list and the form stays open.
void FRMImpresoras::reject() { Cancelar(); }

void FRMImpresoras::EliminaImpresora()
{
    if (fila_ < 0 || filas_[size_t(fila_)].codigo.isEmpty()) return;
    if (IL::EliminaImpresora(filas_[size_t(fila_)].codigo, filas_[size_t(fila_)].descripcion, kCaption)) CargaImpresorasLogicas();
    RG::PonerFoco(Grilla);
}

// Turns grid rows into printer codes and disables them in one call. Rows beyond filas_ are
// dropped: rows 1 and 9 of a list of 4 give one code.
void FRMImpresoras::Inhabilitar(const QList<int>& filas)
{
    QStringList codigos;
    for (int f : filas)
        if (f >= 0 && f < int(filas_.size())) codigos << filas_[size_t(f)].codigo;
    if (!IL::Inhabilita(codigos)) return;
    CargaImpresorasLogicas();
}

bool FRMImpresoras::eventFilter(QObject* objeto, QEvent* e)
{
    // a double click on a code field fills in its preset code
    if (e->type() == QEvent::MouseButtonDblClick)
        if (auto* caja = qobject_cast<QLineEdit*>(objeto); caja && caja->property("preset").isValid()) {
            caja->setText(caja->property("preset").toString());
            // True ends the event here, so the field does not go on to select a word as it would
            // on a double click.
            return true;
        }
    return QDialog::eventFilter(objeto, e);
}

// Shows the grid's context menu, or with Shift its settings menu. The choice comes back through
// the shared RG::ComandoMenuGrilla, emptied first so that an old command cannot run again when the
// menu is closed without a choice.
void FRMImpresoras::Menu(bool shift)
{
    RG::ComandoMenuGrilla.clear();
    if (shift) {
        RecordsetGrilla ninguno;
        QString filtro, orden;
        RutinasGrilla::MenuGrilla(this, Grilla->grilla(), ninguno, Grilla->grilla().Name, *CI::ConexionGestion, QString(), QString(),
                                  filtro, orden, nullptr);
        return;
    }
    auto& m = MDIMenuPrincipal::Instancia();
    const bool conCodigo = fila_ >= 0 && !filas_[size_t(fila_)].codigo.isEmpty();
    // The menu belongs to the main window, so its entries are set anew for this form each time.
    // Entries 2 to 5 need a printer with a code, and 5 is also locked if that printer is already
    // disabled.
    for (int i = 2; i <= 5; ++i) m.XMenu2[size_t(i)]->setEnabled(conCodigo);
    m.XMenu2[5]->setText(QStringLiteral("Inhabilitar"));
    if (conCodigo) m.XMenu2[5]->setEnabled(filas_[size_t(fila_)].observaciones != QLatin1String("No Habilitada"));
    if (RutinasGrilla::MostrarMenu) RutinasGrilla::MostrarMenu(*m.zMenu2);
    else m.zMenu2->exec(QCursor::pos());
    const QString comando = RG::ComandoMenuGrilla;
    RG::MenuContextual();
    ComandoMenu(comando);
}

// Other commands, the blank one included, do nothing. Disabling goes through the button's click,
// which takes the selected rows and has no effect while the button is disabled.
void FRMImpresoras::ComandoMenu(const QString& comando)
{
    if (comando == QLatin1String("N") || comando == QLatin1String("M") || comando == QLatin1String("C")) EditaImpresora(comando);
    else if (comando == QLatin1String("E")) EliminaImpresora();
    else if (comando == QLatin1String("I")) CMDInhabilitar->click();
}

// In the grid Enter opens the row or starts a new printer, Insert starts one and Delete removes a
// row that has a code. Each returns at once so that the general rule for Enter below does not act
// as well.
void FRMImpresoras::keyPressEvent(QKeyEvent* e)
{
    if (focusWidget() == Grilla) {
        const bool conCodigo = fila_ >= 0 && !filas_[size_t(fila_)].codigo.isEmpty();
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            EditaImpresora(conCodigo ? QStringLiteral("M") : QStringLiteral("N"));
            return;
        }
        if (e->key() == Qt::Key_Insert) {
            EditaImpresora(QStringLiteral("N"));
            return;
        }
        if (e->key() == Qt::Key_Delete && conCodigo) {
            EliminaImpresora();
            return;
        }
    }
    // Elsewhere Enter moves on to the next control and does not press a default button, as QDialog
    // would have it. The mail text is left out because Enter makes a new line there.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() != TXTTexto) {
        RG::SiguienteControl(this);
        return;
    }
    QDialog::keyPressEvent(e);
}
