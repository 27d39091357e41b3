/*
 * Writes the rows of GrillaActiva to a file through ExportacionGrilla, in the format picked in
 * OPTArchivo. CambioTipo keeps the option boxes and the default Extension in step with that
 * format. Aceptar then settles the path, counts the rows, asks for confirmation and calls the
 * writer directly on the grid. The grid is looked up once while building, to preselect the rows,
 * and again in Aceptar.
 */
#include "grids/FRMExportar.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasTablasParametros.h"
#include "data/clsConexion.h"
#include "grids/ComandosGrilla.h"
#include "grids/ExportacionGrilla.h"
#include "grids/ListaOpciones.h"
#include "platform/Interfaz.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace RutinasGrilla;
namespace RG = RutinasGenerales;
namespace CI = ConstantesInicio;

namespace {
// False for a null connection or a State other than 1; the last path is then neither read nor
// saved.
bool ConexionAbierta() { return CI::ConexionGestion && CI::ConexionGestion->State() == 1; }
} // namespace

FRMExportar::FRMExportar(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMExportar"));
    setWindowTitle(QStringLiteral("Exportación de datos a Archivo"));
    Interfaz::RelojArena(true);
    OPTArchivo = new ListaOpciones(QStringLiteral("&Tipo de Archivo"), this);
    OPTArchivo->Agrega(QStringLiteral("D"), QStringLiteral("Delimitado por Caracteres"));
    OPTArchivo->Agrega(QStringLiteral("T"), QStringLiteral("Delimitado por Tabulaciones"));
    OPTArchivo->Agrega(QStringLiteral("H"), QStringLiteral("HTML"));
    OPTArchivo->Agrega(QStringLiteral("X"), QStringLiteral("XLS"));
    OPTRegistros = new ListaOpciones(QStringLiteral("&Renglones a Exportar"), this);
    OPTRegistros->Agrega(QStringLiteral("0"), QStringLiteral("Todos los renglones"));
    OPTRegistros->Agrega(QStringLiteral("1"), QStringLiteral("Solo los renglones seleccionados"));
    OPTRegistros->Agrega(QStringLiteral("2"), QStringLiteral("Solo el renglón activo"));
    TXTArchivo = new QLineEdit(this);
    CMDExaminar = new QPushButton(QStringLiteral("..."), this);
    TXTSeparador = new QLineEdit(this);
    TXTEntrecomillado = new QLineEdit(this);
    CHKEncabezado = new QCheckBox(QStringLiteral("&Línea de encabezado  "), this);
    CHKEncabezado->setChecked(true);
    TXTTag = new QLineEdit(this);
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setProperty("Tag", QStringLiteral("EXIT"));
    Label1 = new QLabel(this);
    Label1->setStyleSheet(QStringLiteral("background-color: yellow"));
    Label1->setAlignment(Qt::AlignCenter);
    etiquetas_[0] = new QLabel(QStringLiteral("&Delimitador de campos"), this);
    etiquetas_[1] = new QLabel(QStringLiteral("Caracter &entrecomillado"), this);
    etiquetas_[2] = new QLabel(QStringLiteral("&Nombre del TAG"), this);
    etiquetas_[2]->setEnabled(false);
    auto* l = new QGridLayout(this);
    l->addWidget(OPTArchivo, 0, 0);
    l->addWidget(OPTRegistros, 0, 1);
    auto* etiquetaArchivo = new QLabel(QStringLiteral("A&rchivo"), this);
    etiquetaArchivo->setBuddy(TXTArchivo);
    etiquetas_[0]->setBuddy(TXTSeparador);
    etiquetas_[1]->setBuddy(TXTEntrecomillado);
    etiquetas_[2]->setBuddy(TXTTag);
    l->addWidget(etiquetaArchivo, 1, 0);
    l->addWidget(TXTArchivo, 1, 1);
    l->addWidget(CMDExaminar, 1, 2);
    l->addWidget(etiquetas_[0], 2, 0);
    l->addWidget(TXTSeparador, 2, 1);
    l->addWidget(etiquetas_[1], 3, 0);
    l->addWidget(TXTEntrecomillado, 3, 1);
    l->addWidget(CHKEncabezado, 4, 0, 1, 2);
    l->addWidget(etiquetas_[2], 5, 0);
    l->addWidget(TXTTag, 5, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(CMDAceptar);
    b->addWidget(CMDCancelar);
    l->addLayout(b, 6, 0, 1, 3);
    l->addWidget(Label1, 7, 0, 1, 3);

    if (ConexionAbierta()) TXTArchivo->setText(RG::LeeParametroUsuario(QStringLiteral("CA138"), CI::CarpetaEmpresa));
    RG::InicioFormulario(this, false);
    Label1->hide();
    // The separator starts as SeparadorLista, or a comma when that is empty.
    TXTSeparador->setText(RG::SeparadorLista.isEmpty() ? QStringLiteral(",") : RG::SeparadorLista);
    // CambioTipo is connected further down and not called here, so the constructor sets the
    // starting state itself: extension TXT and the tag box off, as CambioTipo would for "D".
    Extension = QStringLiteral("TXT");
    TXTTag->setEnabled(false);
    if (Grilla* g = GrillaActiva) {
        // With exactly one marked row the "1" option is disabled and the active row preselected;
        // with two or more, the marked rows are preselected.
        if (g->SelBookmarks.size() == 1) {
            OPTRegistros->Opcion(QStringLiteral("1"))->setEnabled(false);
            OPTRegistros->SetValor(QStringLiteral("2"));
        } else if (g->SelBookmarks.size() > 1) {
            OPTRegistros->SetValor(QStringLiteral("1"));
        }
    }
    connect(OPTArchivo, &ListaOpciones::Cambio, this, &FRMExportar::CambioTipo);
    connect(CMDExaminar, &QPushButton::clicked, this, [this]() {
        QString destino = TXTArchivo->text();
        if (RG::SeleccionaArchivo(QStringLiteral("A"), destino, CI::CarpetaEmpresa)) {
            TXTArchivo->setText(destino);
            CMDAceptar->setFocus();
        }
    });
    connect(CMDAceptar, &QPushButton::clicked, this, &FRMExportar::Aceptar);
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
    Interfaz::RelojArena(false);
}

// Opens just the boxes the chosen format uses: "D" takes separator, quote and heading; "T" quote
// and heading; "X" the heading; "H" the tag name. Extension follows as TXT, TXT, XLS and HTM, and
// is used by Aceptar when the user types none.
void FRMExportar::CambioTipo()
{
    const QString t = OPTArchivo->Valor();
    const bool d = t == QLatin1String("D"), tab = t == QLatin1String("T"), h = t == QLatin1String("H");
    etiquetas_[0]->setEnabled(d);
    TXTSeparador->setEnabled(d);
    etiquetas_[1]->setEnabled(d || tab);
    TXTEntrecomillado->setEnabled(d || tab);
    CHKEncabezado->setEnabled(!h);
    etiquetas_[2]->setEnabled(h);
    TXTTag->setEnabled(h);
    Extension = h ? QStringLiteral("HTM") : t == QLatin1String("X") ? QStringLiteral("XLS") : QStringLiteral("TXT");
}

// Runs the checks, the confirmation and the export in one call. The early returns leave the dialog
// open; after the writer has run it closes, even on an error.
void FRMExportar::Aceptar()
{
    if (TXTSeparador->text().trimmed().isEmpty()) {
        TXTSeparador->setFocus();
        return;
    }
    QString nombre = TXTArchivo->text().trimmed();
    if (nombre.isEmpty()) {
        TXTArchivo->setFocus();
        return;
    }
    if (!RG::ControlaNombreArchivo(nombre)) {
        TXTArchivo->setFocus();
        return;
    }
    QString ext = Extension;
    // a typed extension comes from the file's own name, never from a folder
    const int barra = std::max(nombre.lastIndexOf(QLatin1Char('/')), nombre.lastIndexOf(QLatin1Char('\\')));
    // A typed extension wins over the default. "C:\v1.2\lista.csv" has barra 7 and punto 13, so
    // ext becomes "csv" and nombre "C:\v1.2\lista"; a plain "lista" with type "D" becomes
    // "lista.TXT". The cut is at the first dot of the name, so "lista.a.b" gives the extension
    // "a.b".
    const int punto = nombre.indexOf(QLatin1Char('.'), barra + 1);
    if (punto >= 0) {
        ext = nombre.mid(punto + 1);
        nombre = nombre.left(punto);
    }
    // Comes after the cut, so a folder followed by just an extension is refused too.
    if (nombre.endsWith(QLatin1Char('\\')) || nombre.endsWith(QLatin1Char('/'))) {
        Interfaz::MsgBox(QStringLiteral("No se ha Ingresado el Nombre del Archivo."), Interfaz::vbInformation, windowTitle());
        return;
    }
    const QString ruta = nombre + QLatin1Char('.') + ext;
    if (QFileInfo::exists(ruta)
        && Interfaz::MsgBox(QStringLiteral("El archivo ") + ruta + QStringLiteral(" ya Existe.\r\n\r\nDesea Reemplazarlo ?."),
                            Interfaz::vbQuestion | Interfaz::vbYesNo | Interfaz::vbDefaultButton2, windowTitle())
               != Interfaz::vbYes)
        return;
    // Stored without the extension, so next time the chosen type supplies it. It is saved before
    // the row count question and stays saved if the user answers No.
    if (ConexionAbierta()) RG::GrabaParametroUsuario(QStringLiteral("CA138"), nombre, CI::CarpetaEmpresa);
    Grilla* g = GrillaActiva;
    if (!g) return;
    const int registros = OPTRegistros->Valor().toInt();
    // Stays 1 for the active row, the choice that neither branch below handles.
    int numero = 1;
    if (registros == 0) {
        // In DataMode 0 LeerTodo has to run before FilasMostradas, so that the count is taken
        // after the load.
        if (g->DataMode == 0) g->DataSource.LeerTodo();
        numero = g->FilasMostradas();
        // When the grid reports no shown rows, the number of marked rows is used for the question
        // instead.
        if (numero == 0) numero = int(g->SelBookmarks.size());
    } else if (registros == 1) {
        numero = int(g->SelBookmarks.size());
    }
    if (Interfaz::MsgBox(QStringLiteral("Existe(n) ") + QString::number(numero) + QStringLiteral(" renglón(es). Desea continuar ?"),
                         Interfaz::vbQuestion | Interfaz::vbYesNo, QStringLiteral("Exportar a Archivo"))
        != Interfaz::vbYes) {
        CMDAceptar->setFocus();
        return;
    }
    Label1->show();
    OPTArchivo->setEnabled(false);
    OPTRegistros->setEnabled(false);
    // Locked before DoEvents, which would otherwise let a second click start the export again or
    // close the dialog.
    CMDAceptar->setEnabled(false);
    CMDCancelar->setEnabled(false);
    Interfaz::DoEvents();
    Interfaz::RelojArena(true);
    Label1->setText(QStringLiteral("Generando archivo ") + ruta);
    Interfaz::DoEvents();
    const QString tipo = OPTArchivo->Valor();
    QString error;
    int escritos;
    // The format follows the chosen type, not the extension: type "D" with a typed ".htm" still
    // writes delimited text. "X" is delimited text too, with tabs and no quote character, and "T"
    // differs from it by using the quote the user typed.
    if (tipo == QLatin1String("H"))
        escritos = ExportacionGrilla::EscribeHtml(*g, ruta, TXTTag->text().trimmed(), registros, &error);
    else if (tipo == QLatin1String("X"))
        escritos = ExportacionGrilla::EscribeDelimitado(*g, ruta, QStringLiteral("\t"), QString(), CHKEncabezado->isChecked(),
                                                       registros, &error);
    else
        escritos = ExportacionGrilla::EscribeDelimitado(
            *g, ruta, tipo == QLatin1String("T") ? QStringLiteral("\t") : TXTSeparador->text().trimmed(),
            TXTEntrecomillado->text().trimmed(), CHKEncabezado->isChecked(), registros, &error);
    Label1->clear();
    Interfaz::RelojArena(false);
    // The writers report failure with a negative result, and error then holds the text to show;
    // zero or more counts as finished.
    if (escritos < 0)
        Interfaz::MsgBox(error + QStringLiteral("\r\n\r\nError Nº: 75"), Interfaz::vbCritical, windowTitle());
    else
        Interfaz::MsgBox(QStringLiteral("Proceso terminado.\r\n\r\nSe ha(n) exportado ") + QString::number(numero)
                             + QStringLiteral(" renglón(es)."),
                         Interfaz::vbInformation, windowTitle());
    accept();
}
