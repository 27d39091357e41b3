/*
 * Gathers the user's choices into one ProcesoExcel, hands it to ExportacionGrilla::Ejecuta and
 * shows its progress. columnas_ is the master copy of the columns and their order: Reconstruye
 * redraws the list widget from it, and ticks made by hand reach it through LeeMarcas. The
 * constructor fills it from GrillaActiva, so that pointer has to be set before the dialog is
 * built, and ClonGrilla has to hold the rows before Aceptar. While Ejecuta runs, the two stop
 * buttons speak to it through Pedido, which it reads by a callback.
 */
#include "grids/FRMExcel.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasTablasParametros.h"
#include "data/TablasInicio.h"
#include "data/clsConexion.h"
#include "grids/ClsExcelFile.h"
#include "grids/ComandosGrilla.h"
#include "grids/ExportacionGrilla.h"
#include "grids/ListaOpciones.h"
#include "platform/Interfaz.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

using namespace RutinasGrilla;
namespace RG = RutinasGenerales;
namespace CI = ConstantesInicio;

namespace {
// Guards the reading and saving of the user's last path. A null connection, or a State other than
// 1, gives false; the dialog then starts from CarpetaEmpresa and saves nothing.
bool ConexionAbierta() { return CI::ConexionGestion && CI::ConexionGestion->State() == 1; }
} // namespace

FRMExcel::FRMExcel(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMExcel"));
    setWindowTitle(QStringLiteral("Exportación de datos a Microsoft Excel"));
    Interfaz::RelojArena(true);
    LSTColumnas = new QListWidget(this);
    CMDSubirBajar[0] = new QPushButton(QStringLiteral("Subir"), this);
    CMDSubirBajar[1] = new QPushButton(QStringLiteral("Bajar"), this);
    CMDSubirBajar[0]->setToolTip(QStringLiteral("Sube un renglón la columna seleccionada "));
    CMDSubirBajar[1]->setToolTip(QStringLiteral("Baja un renglón la columna seleccionada "));
    CMDMarcar = new QPushButton(QStringLiteral("&Marcar Todas"), this);
    CMDDesmarca = new QPushButton(QStringLiteral("&Desmarcar Todas"), this);
    CMDSeleccionadas = new QPushButton(QStringLiteral("Marcar Se&leccionadas"), this);
    OPTColumnas = new ListaOpciones(QString(), this);
    OPTColumnas->Agrega(QStringLiteral("1"), QStringLiteral("Títulos de Columnas"));
    OPTColumnas->Agrega(QStringLiteral("0"), QStringLiteral("Nombres de Columnas"));
    COMImpresoras = new QComboBox(this);
    TXTArchivo = new QLineEdit(this);
    CMDExaminar = new QPushButton(QStringLiteral("..."), this);
    TXTNombreHoja = new QLineEdit(this);
    OPTRegistros = new ListaOpciones(QStringLiteral("&Renglones a Exportar"), this);
    OPTRegistros->Agrega(QStringLiteral("0"), QStringLiteral("Todos los renglones"));
    OPTRegistros->Agrega(QStringLiteral("1"), QStringLiteral("Solo los renglones seleccionados"));
    OPTRegistros->Agrega(QStringLiteral("2"), QStringLiteral("Solo el renglón activo"));
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setProperty("Tag", QStringLiteral("EXIT"));
    CMDGrabacionParcial = new QPushButton(QStringLiteral("Exportación &Parcial"), this);
    CMDCancelarGrabacion = new QPushButton(QStringLiteral("Ca&ncelar Exportación"), this);
    CMDGrabacionParcial->setEnabled(false);
    CMDCancelarGrabacion->setEnabled(false);
    ProgressBar = new QProgressBar(this);
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("background-color: yellow"));

    auto* l = new QGridLayout(this);
    auto* marco = new QGroupBox(QStringLiteral("C&olumnas a Exportar"), this);
    auto* lm = new QGridLayout(marco);
    lm->addWidget(LSTColumnas, 0, 0, 5, 1);
    lm->addWidget(CMDSubirBajar[0], 0, 1);
    lm->addWidget(CMDSubirBajar[1], 1, 1);
    lm->addWidget(CMDMarcar, 2, 1);
    lm->addWidget(CMDDesmarca, 3, 1);
    lm->addWidget(CMDSeleccionadas, 4, 1);
    l->addWidget(marco, 0, 0, 1, 3);
    l->addWidget(OPTColumnas, 1, 0);
    auto* salida = new QGroupBox(QStringLiteral("&Salida"), this);
    auto* ls = new QGridLayout(salida);
    ls->addWidget(COMImpresoras, 0, 0, 1, 2);
    auto* etiquetaArchivo = new QLabel(QStringLiteral("A&rchivo"), salida);
    etiquetaArchivo->setBuddy(TXTArchivo);
    ls->addWidget(etiquetaArchivo, 1, 0);
    ls->addWidget(TXTArchivo, 1, 1);
    ls->addWidget(CMDExaminar, 1, 2);
    auto* etiquetaHoja = new QLabel(QStringLiteral("&Nombre de la Hoja"), salida);
    etiquetaHoja->setBuddy(TXTNombreHoja);
    ls->addWidget(etiquetaHoja, 2, 0);
    ls->addWidget(TXTNombreHoja, 2, 1);
    l->addWidget(salida, 1, 1, 1, 2);
    l->addWidget(OPTRegistros, 2, 0);
    auto* b = new QHBoxLayout;
    for (QPushButton* x : {CMDAceptar, CMDCancelar, CMDGrabacionParcial, CMDCancelarGrabacion}) b->addWidget(x);
    l->addLayout(b, 3, 0, 1, 3);
    l->addWidget(ProgressBar, 4, 0, 1, 3);
    l->addWidget(Label1, 5, 0, 1, 3);

    // Has to be set before CambioSalida runs below, which copies it into TXTArchivo.
    if (ConexionAbierta()) ultimoArchivo_ = RG::LeeParametroUsuario(QStringLiteral("CA137"), CI::CarpetaEmpresa);
    else ultimoArchivo_ = CI::CarpetaEmpresa;
    // the progress rows keep their room while hidden: the form does not
    // grow past the screen's edge when they show
    for (QWidget* w : std::initializer_list<QWidget*>{ProgressBar, Label1}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }
    ProgressBar->hide();
    Label1->hide();
    RG::InicioFormulario(this, false);
    COMImpresoras->clear();
    // The first entry is the one preselected: "E" when VersionExcel is not zero, otherwise the csv
    // file.
    if (RG::VersionExcel != 0) COMImpresoras->addItem(QStringLiteral("Directo a Excel"), QStringLiteral("E"));
    COMImpresoras->addItem(QStringLiteral("Archivo csv"), QStringLiteral("C"));
    COMImpresoras->addItem(QStringLiteral("Archivo prn"), QStringLiteral("R"));
    COMImpresoras->addItem(QStringLiteral("Archivo txt"), QStringLiteral("T"));
    COMImpresoras->addItem(QStringLiteral("Archivo xls"), QStringLiteral("X"));
    // Connected after the entries are added, so filling the combo does not fire CambioSalida.
    // Index 0 is already current by then and setting it again emits no signal, hence the direct
    // call that puts the path and sheet boxes in their starting state.
    connect(COMImpresoras, &QComboBox::currentIndexChanged, this, &FRMExcel::CambioSalida);
    COMImpresoras->setCurrentIndex(0);
    CambioSalida();

    Grilla* g = GrillaActiva;
    if (g) {
        // With no marked rows the option "1" has nothing to export and is disabled; with marked
        // rows it becomes the starting choice.
        if (g->SelBookmarks.empty()) OPTRegistros->Opcion(QStringLiteral("1"))->setEnabled(false);
        else OPTRegistros->SetValor(QStringLiteral("1"));
        for (int i = 0; i < g->CantidadColumnas(); ++i) {
            const auto& c = g->Columna(i);
            // A hidden column is offered too if it is Exportable. Entries keep the grid's column
            // index order, not the order on screen, until the user moves them.
            if (c.Visible || c.Exportable) columnas_.push_back({c.DataField, c.Caption, true});
        }
    }
    Reconstruye(0);
    // SelStartCol -1 means no column is selected in the grid: every entry starts ticked. With a
    // selection, just the selected columns start ticked.
    if (!g || g->SelStartCol == -1) {
        CMDSeleccionadas->setEnabled(false);
        Marcar(true);
    } else {
        MarcarSeleccionadas();
    }
    connect(CMDMarcar, &QPushButton::clicked, this, [this]() { Marcar(true); });
    connect(CMDDesmarca, &QPushButton::clicked, this, [this]() { Marcar(false); });
    connect(CMDSeleccionadas, &QPushButton::clicked, this, &FRMExcel::MarcarSeleccionadas);
    connect(CMDSubirBajar[0], &QPushButton::clicked, this, [this]() { SubirBajar(0); });
    connect(CMDSubirBajar[1], &QPushButton::clicked, this, [this]() { SubirBajar(1); });
    // Each button is enabled just where a move is possible: with 4 entries, row 0 can only go
    // down, row 3 only up, and row -1 (nothing current) disables both.
    connect(LSTColumnas, &QListWidget::currentRowChanged, this, [this](int r) {
        CMDSubirBajar[0]->setEnabled(r > 0);
        CMDSubirBajar[1]->setEnabled(r >= 0 && r < LSTColumnas->count() - 1);
    });
    connect(CMDExaminar, &QPushButton::clicked, this, [this]() {
        const QString ext = ExportacionGrilla::ExtensionSalida(COMImpresoras->currentData().toString());
        QString destino = TXTArchivo->text();
        if (RG::SeleccionaArchivo(QStringLiteral("A"), destino, CI::CarpetaEmpresa)) {
            TXTArchivo->setText(destino);
            OPTRegistros->setFocus();
        }
        Q_UNUSED(ext);
    });
    connect(CMDAceptar, &QPushButton::clicked, this, &FRMExcel::Aceptar);
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Leaves a request and returns; the export learns of it when it next calls p.pedido.
    connect(CMDGrabacionParcial, &QPushButton::clicked, this, [this]() { Pedido = QStringLiteral("G"); });
    connect(CMDCancelarGrabacion, &QPushButton::clicked, this, &FRMExcel::CancelarGrabacion);
    Interfaz::RelojArena(false);
}

// Redraws the list from columnas_, one item per entry in the same order, which is what lets the
// other methods use a row number as an index into columnas_. Ticks not yet copied by LeeMarcas are
// lost here. The row asked for is clamped: with 4 entries, 7 selects row 3; an empty list selects
// nothing.
void FRMExcel::Reconstruye(int actual)
{
    LSTColumnas->clear();
    for (const auto& e : columnas_) {
        auto* it = new QListWidgetItem(e.titulo, LSTColumnas);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(e.marcada ? Qt::Checked : Qt::Unchecked);
    }
    if (LSTColumnas->count() > 0) LSTColumnas->setCurrentRow(std::clamp(actual, 0, LSTColumnas->count() - 1));
}

// Copies the ticks from the widget back to columnas_, matching item and entry by index. Call it
// before using marcada or before a Reconstruye that must keep the user's ticks.
void FRMExcel::LeeMarcas()
{
    for (int i = 0; i < LSTColumnas->count() && i < int(columnas_.size()); ++i)
        columnas_[i].marcada = LSTColumnas->item(i)->checkState() == Qt::Checked;
}

// Needs no LeeMarcas first, since it overwrites the mark of every entry.
void FRMExcel::Marcar(bool marca)
{
    for (auto& e : columnas_) e.marcada = marca;
    Reconstruye(0);
}

// Replaces the ticks with the grid's selected columns. The selection is a range of screen
// positions, so each position is first turned into a column index through Order: for SelStartCol 2
// and SelEndCol 3 the columns with Order 2 and 3 are ticked, whatever their index. A start of -1
// or a null GrillaActiva leaves all unticked.
void FRMExcel::MarcarSeleccionadas()
{
    for (auto& e : columnas_) e.marcada = false;
    if (Grilla* g = GrillaActiva)
        for (int p = g->SelStartCol; p <= g->SelEndCol && p >= 0; ++p) {
            int i = -1;
            for (int k = 0; k < g->CantidadColumnas() && i < 0; ++k)
                if (g->Columna(k).Order == p) i = k;
            // A position no column holds is passed over; so is a column without an entry in
            // columnas_, because the search below finds no equal field.
            if (i < 0) continue;
            for (auto& e : columnas_)
                if (e.campo == g->Columna(i).DataField) {
                    e.marcada = true;
                    break;
                }
        }
    Reconstruye(0);
}

// Swaps the current entry with its neighbour: indice 0 takes the one above, any other value the
// one below. The ticks are read first because Reconstruye would drop them. From row 2 with indice
// 0, entries 2 and 1 change places and row 1 becomes current, so repeated clicks keep moving the
// same column.
void FRMExcel::SubirBajar(int indice)
{
    LeeMarcas();
    const int r = LSTColumnas->currentRow();
    const int otro = indice == 0 ? r - 1 : r + 1;
    // r is tested apart from otro: with no current row, r is -1 and going down gives otro 0, which
    // alone would pass as valid.
    if (r < 0 || otro < 0 || otro >= int(columnas_.size())) return;
    std::swap(columnas_[r], columnas_[otro]);
    Reconstruye(otro);
}

// "E" is the output without a file of its own, so the path is emptied and locked and the sheet
// name opened. Any other output puts back ultimoArchivo_, replacing what was typed in the box.
void FRMExcel::CambioSalida()
{
    const bool libro = COMImpresoras->currentData().toString() == QLatin1String("E");
    TXTArchivo->setEnabled(!libro);
    CMDExaminar->setEnabled(!libro);
    if (libro) TXTArchivo->clear();
    else TXTArchivo->setText(ultimoArchivo_);
    TXTNombreHoja->setEnabled(libro && RG::VersionExcel != 0);
}

// Asks first, with No as the default button. Yes just sets Pedido to "C"; the dialog stays open
// until Ejecuta returns to Aceptar.
void FRMExcel::CancelarGrabacion()
{
    if (Interfaz::MsgBox(QStringLiteral("Está seguro que desea cancelar la exportación a Excel ?"),
                         Interfaz::vbQuestion | Interfaz::vbYesNo | Interfaz::vbDefaultButton2, windowTitle())
        == Interfaz::vbYes)
        Pedido = QStringLiteral("C");
}

// Checks the choices, asks for confirmation, then runs the export inside this call. Each check
// that fails returns with the dialog still open; once the export has run, the dialog closes
// whatever the result.
void FRMExcel::Aceptar()
{
    LeeMarcas();
    ExportacionGrilla::ProcesoExcel p;
    for (const auto& e : columnas_) {
        if (!e.marcada) continue;
        // The type comes from ClonGrilla, matched by field name; a field not found there is passed
        // with type 200.
        const int k = ClonGrilla.FieldIndex(e.campo);
        p.columnas.push_back({e.campo, e.titulo, k >= 0 ? ClonGrilla.Campo(k).Type : 200});
    }
    if (p.columnas.empty()) {
        Interfaz::MsgBox(QStringLiteral("No se ha seleccionado ningúna columna para exportar."), Interfaz::vbInformation,
                         windowTitle());
        LSTColumnas->setFocus();
        return;
    }
    p.salida = COMImpresoras->currentData().toString();
    const QString ext = ExportacionGrilla::ExtensionSalida(p.salida);
    QString nombre = TXTArchivo->text().trimmed();
    TXTArchivo->setText(nombre);
    if (p.salida != QLatin1String("E")) {
        if (nombre.isEmpty()) {
            TXTArchivo->setFocus();
            return;
        }
        // a typed extension is dropped; a dot of a folder is part of the folder
        const int barra = std::max(nombre.lastIndexOf(QLatin1Char('/')), nombre.lastIndexOf(QLatin1Char('\\')));
        // The search starts after the last slash and cuts at the first dot: in
        // "C:\v1.2\ventas.norte.csv" barra is 7 and punto 14, leaving "C:\v1.2\ventas". Without a
        // slash barra is -1 and the search starts at 0.
        const int punto = nombre.indexOf(QLatin1Char('.'), barra + 1);
        if (punto >= 0) nombre = nombre.left(punto);
        // Tested after the cut, so a folder followed by just an extension, such as
        // "C:\datos\.csv", is caught as well as a bare folder.
        if (nombre.endsWith(QLatin1Char('\\')) || nombre.endsWith(QLatin1Char('/'))) {
            Interfaz::MsgBox(QStringLiteral("No se ha Ingresado el Nombre del Archivo."), Interfaz::vbInformation,
                             QStringLiteral("Salida archivo para Excel"));
            return;
        }
        const QString completo = nombre + QLatin1Char('.') + ext;
        if (QFileInfo::exists(completo)
            && Interfaz::MsgBox(QStringLiteral("El archivo ") + completo + QStringLiteral(" ya Existe.\r\n\r\nDesea Reemplazarlo ?."),
                                Interfaz::vbQuestion | Interfaz::vbYesNo | Interfaz::vbDefaultButton2,
                                QStringLiteral("Salida archivo para Excel"))
                   != Interfaz::vbYes)
            return;
        // Saved without its extension, so the next export can use it for another file type. This
        // comes before the row count question: answering No there still leaves the path saved.
        if (ConexionAbierta()) RG::GrabaParametroUsuario(QStringLiteral("CA137"), nombre, CI::CarpetaEmpresa);
    }
    p.archivo = nombre;
    p.hoja = TXTNombreHoja->text();
    p.registros = OPTRegistros->Valor().toInt();
    Grilla* g = GrillaActiva;
    if (g) {
        p.marcas = g->SelBookmarks;
        p.tituloGrilla = g->Caption;
    }
    // The expected number of rows: the whole of ClonGrilla for 0, the marked rows for 1, otherwise
    // the single active row. It feeds the xls limit, the question to the user and the range of the
    // progress bar.
    p.anunciados = p.registros == 0 ? ClonGrilla.RecordCount() : p.registros == 1 ? int(p.marcas.size()) : 1;
    if (OPTColumnas->Valor() == QLatin1String("0"))
        for (auto& c : p.columnas) c.titulo = c.campo;
    // The + 1 is the heading row. MaximoFilas - 1 data rows just fit, which is the figure the
    // message gives.
    if (p.salida == QLatin1String("X") && p.anunciados + 1 > ClsExcelFile::MaximoFilas) {
        Interfaz::MsgBox(QStringLiteral("La planilla xls admite hasta ") + QString::number(ClsExcelFile::MaximoFilas - 1)
                             + QStringLiteral(" renglónes de datos.\r\nExisten ") + QString::number(p.anunciados)
                             + QStringLiteral(" renglónes: elija otra salida o menos renglónes."),
                         Interfaz::vbInformation, windowTitle());
        return;
    }
    if (Interfaz::MsgBox(QStringLiteral("Existe(n) ") + QString::number(p.anunciados) + QStringLiteral(" renglón(es). Desea continuar ?"),
                         Interfaz::vbQuestion | Interfaz::vbYesNo, QStringLiteral("Exportar a Excel"))
        != Interfaz::vbYes) {
        CMDAceptar->setFocus();
        return;
    }
    ProgressBar->show();
    Label1->show();
    OPTColumnas->setEnabled(false);
    OPTRegistros->setEnabled(false);
    // Locked so that a click handled during the run cannot start a second export or close the
    // dialog; the two stop buttons take over.
    CMDAceptar->setEnabled(false);
    CMDCancelar->setEnabled(false);
    CMDGrabacionParcial->setEnabled(true);
    CMDCancelarGrabacion->setEnabled(true);
    for (int i = 0; i < 5; ++i) Interfaz::DoEvents();
    CMDGrabacionParcial->setFocus();

    Interfaz::RelojArena(true);
    // A request left from before would stop the new run at once.
    Pedido.clear();
    // Keeps the range usable for small counts: 5 rows give 1 to 5, a single row gives 0 to 1 so
    // the bar can still move, and 0 rows give 1 to 1, because Qt shows a 0 to 0 range as a busy
    // indicator.
    ProgressBar->setMinimum(p.anunciados == 1 ? 0 : 1);
    ProgressBar->setMaximum(std::max(ProgressBar->minimum(), p.anunciados));
    ProgressBar->setValue(ProgressBar->minimum());
    Label1->setText(p.salida == QLatin1String("E") ? QStringLiteral("Creando un objeto Microsoft Excel")
                                                   : QStringLiteral("Generando archivo ") + nombre + QLatin1Char('.') + ext);
    // Holds p by reference, which is valid because p lives in this function until Ejecuta has
    // returned. The counter is capped at the maximum, since QProgressBar ignores values out of
    // range.
    p.progreso = [this, &p](int contador, const QString& etiqueta) {
        if (p.anunciados >= 1) ProgressBar->setValue(std::min(contador, ProgressBar->maximum()));
        Label1->setText(etiqueta);
    };
    p.pedido = [this]() { return Pedido; };
    QString pedido, error, archivo;
    const bool ok = ExportacionGrilla::Ejecuta(p, ClonGrilla, pedido, &error, &archivo);
    Interfaz::RelojArena(false);
    if (!ok) {
        // Failure shows the error text. A finished file export gets a closing message, "Proceso
        // Cancelado" when the returned pedido is "C"; a successful "E" output closes without one.
        Interfaz::MsgBox(error, Interfaz::vbCritical, windowTitle());
    } else if (p.salida != QLatin1String("E")) {
        Interfaz::MsgBox(pedido == QLatin1String("C") ? QStringLiteral("Proceso Cancelado") : QStringLiteral("Proceso Terminado"),
                         Interfaz::vbInformation, QStringLiteral("Exportación a Excel"));
    }
    accept();
}
