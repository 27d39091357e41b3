/*
 * Carries out the commands of the grids' context menu: sorting, searching, filtering, column
 * set-up, exports, printing and the clipboard. MenuGrilla shows the menu, reads the code left in
 * RG::ComandoMenuGrilla and calls the matching function. The dialogs exchange data with their
 * callers through globals (GrillaActiva, ClonGrilla, AuxiliarTexto and the RG auxiliaries), filled
 * just before MostrarModal and read right after it, so two such dialogs must not overlap.
 * EnlazaGanchos fills the function hooks through which other modules reach these commands, and has
 * to run before they are used.
 */
#include "grids/ComandosGrilla.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/MDIMenuPrincipal.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/clsConexion.h"
#include "grids/FRMBuscar.h"
#include "grids/FRMConfigurar.h"
#include "grids/FRMExcel.h"
#include "grids/FRMExcelSeleccionarHoja.h"
#include "grids/FRMExportar.h"
#include "grids/FRMFiltro.h"
#include "grids/FRMOrdenar.h"
#include "grids/RutinasBaseDatosImportacion.h"
#include "grids/TDBGrid.h"
#include "platform/Interfaz.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QTimer>

namespace RutinasGrilla {

// Not owned. Each function that opens a dialog on a grid sets it first.
Grilla* GrillaActiva = nullptr;
// The recordset the dialogs work on: a clone for sorting and for the recordset export to Excel,
// the caller's own for searching, filtering and configuring, and a temporary one for array grids.
RecordsetGrilla ClonGrilla;
// Carries the sort order into FRMOrdenar and the chosen one back.
QString AuxiliarTexto;
// These three are optional and may stay empty. AlMostrarDialogo gets each dialog shown through
// MostrarModal, MostrarMenu replaces the menu's own exec, and PreparaImpresora adjusts the printer
// before painting starts.
std::function<void(QDialog&)> AlMostrarDialogo;
std::function<void(QMenu&)> MostrarMenu;
std::function<void(QPrinter&)> PreparaImpresora;

using Interfaz::MsgBox;
namespace RG = RutinasGenerales;

int MostrarModal(QDialog& dialogo)
{
    if (AlMostrarDialogo) {
        auto f = AlMostrarDialogo;
        QDialog* d = &dialogo;
        // exec blocks, so the call is queued beforehand and runs inside the dialog's own event
        // loop. With the dialog as context, the timer is dropped if the dialog is destroyed first,
        // and the copy of the hook stays valid even if the global is replaced meanwhile.
        QTimer::singleShot(0, d, [f, d]() { f(*d); });
    }
    return dialogo.exec();
}

namespace {
void Foco(Grilla& g)
{
    // A grid that has no view is skipped.
    if (auto* v = TDBGrid::DeGrilla(g)) RG::PonerFoco(v);
}
} // namespace

// ================================================================ menu

void MenuGrilla(QWidget* formulario, Grilla& grilla, RecordsetGrilla& rs, const QString& nombreGrilla,
                clsConexion& con, const QString& base, const QString& condicion, QString& filtro, QString& orden,
                RecordsetGrilla* clon)
{
    Interfaz::DoEvents();
    auto& m = MDIMenuPrincipal::Instancia();
    // The flags are worked out afresh from the grid's state at each opening. Entry 0 is not
    // touched, and entries from 18 on keep their state.
    const auto h = HabilitacionMenu(EstadoMenu(grilla, rs, base, nombreGrilla));
    for (int i = 1; i < int(m.XMenu3.size()) && i < 18; ++i)
        if (m.XMenu3[i]) m.XMenu3[i]->setEnabled(h[i]);
    if (MostrarMenu) MostrarMenu(*m.zMenu3);
    else m.zMenu3->exec(QCursor::pos());
    // Copied before dispatch because the commands run dialogs and process events, during which the
    // global could change. It is empty when the menu closed without a choice, and then no branch
    // below matches.
    const QString comando = RG::ComandoMenuGrilla;
    // The menu belongs to the main window and is not this grid's own, so the entries disabled
    // above are enabled again before the command runs.
    for (int i = 1; i < int(m.XMenu3.size()); ++i)
        if (m.XMenu3[i]) m.XMenu3[i]->setEnabled(true);
    // filtro and orden are references: sorting, filtering and refreshing get the caller's own
    // strings. Codes "F" and "L" share one function, as do "I" and "V", and the code is passed on
    // to tell them apart.
    if (comando == QLatin1String("O")) OrdenarGrilla(formulario, grilla, rs, con, base, condicion, filtro, orden, clon);
    else if (comando == QLatin1String("B")) BuscarEnGrilla(grilla, rs);
    else if (comando == QLatin1String("F") || comando == QLatin1String("L"))
        FiltrarGrilla(grilla, rs, con, base, condicion, filtro, orden, comando, clon);
    else if (comando == QLatin1String("R")) RefrescaGrilla(rs, grilla, con, base, condicion, filtro, orden, clon);
    else if (comando == QLatin1String("I") || comando == QLatin1String("V")) OcultaColumnas(grilla, comando);
    else if (comando == QLatin1String("C")) ConfigurarGrilla(grilla, rs, nombreGrilla);
    else if (comando == QLatin1String("G")) GuardaConfiguracion(grilla, nombreGrilla, true);
    else if (comando == QLatin1String("S")) RestableceConfiguracion(grilla, nombreGrilla, true);
    else if (comando == QLatin1String("E")) {
        // With a DataMode other than 0 the rows come from the grid's array and there is no
        // recordset to export.
        if (grilla.DataMode != 0) ExportarExcelArreglo(grilla);
        else ExportarExcel(rs, grilla);
    } else if (comando == QLatin1String("T")) ExportarArchivo(grilla);
    else if (comando == QLatin1String("15")) ExportarPortapapeles(grilla);
    else if (comando == QLatin1String("16")) ExportarImpresora(grilla, nombreGrilla);
    else if (comando == QLatin1String("17")) CopiaCeldaPortapapeles(grilla);
    // After "E" the focus is not handed back to the grid; in the other cases, a menu closed
    // without a choice included, it is.
    if (comando != QLatin1String("E")) Foco(grilla);
    // Otherwise closing the next menu without a choice could find this command still set and run
    // it again.
    RG::ComandoMenuGrilla.clear();
}

void MenuGrilla(QWidget* formulario, Grilla& grilla, ConsultaGrilla& c, clsConexion& con)
{
    // The filter and order go by reference, so changes stay in c for the next command. The clone
    // is passed only when c uses one; a null pointer means none.
    MenuGrilla(formulario, grilla, c.Recordset, c.NombreGrilla, con, c.Base, c.Condicion, c.Filtro, c.Orden,
               c.ConClon ? &c.Clon : nullptr);
}

// ================================================================ dialogs

void OrdenarGrilla(QWidget* formulario, Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                   const QString& condicion, QString& filtro, QString& orden, RecordsetGrilla* clon)
{
    if (!rs.IsOpen() || rs.Eof()) {
        MsgBox(QStringLiteral("No hay renglónes para ordenar"), Interfaz::vbInformation, QStringLiteral("Ordenar"));
        Interfaz::DoEvents();
        return;
    }
    ClonGrilla = rs.Clone();
    GrillaActiva = &grilla;
    // The current order is preloaded, and the result of MostrarModal is not looked at: a dialog
    // that leaves the text alone makes the old order come back as the new one.
    AuxiliarTexto = orden;
    {
        // The inner block destroys the dialog before events are processed and the new order is
        // applied.
        FRMOrdenar f(formulario);
        MostrarModal(f);
    }
    Interfaz::DoEvents();
    const QString nuevo = AuxiliarTexto.trimmed();
    AuxiliarTexto.clear();
    // Both the order in force and the new one are passed, and orden is a reference, so AplicaOrden
    // can compare them and update the caller's.
    AplicaOrden(grilla, rs, con, base, condicion, filtro, orden, nuevo, clon);
    grilla.AvisaColumnas();
}

void BuscarEnGrilla(Grilla& grilla, RecordsetGrilla& rs)
{
    if (!rs.IsOpen() || rs.Eof()) {
        MsgBox(QStringLiteral("No hay renglónes para buscar"), Interfaz::vbInformation, QStringLiteral("Buscar"));
    } else {
        // Unlike sorting, the search gets the caller's recordset and not a clone.
        ClonGrilla = rs;
        GrillaActiva = &grilla;
        FRMBuscar f(TDBGrid::DeGrilla(grilla));
        MostrarModal(f);
    }
    Interfaz::DoEvents();
}

void FiltroColumna(QWidget* formulario, Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                   const QString& condicion, QString& filtro, const QString& orden, int columna, RecordsetGrilla* clon)
{
    if (!rs.IsOpen() || rs.Eof()) {
        MsgBox(QStringLiteral("No hay renglónes para filtrar"), Interfaz::vbInformation, QStringLiteral("Filtrar"));
        Interfaz::DoEvents();
        return;
    }
    ClonGrilla = rs;
    GrillaActiva = &grilla;
    // The column goes in through AuxiliarEntero[0] and the answer comes back in AuxiliarAlfa[0].
    // The answer is cleared first, so that an "F" left by another use cannot start a filter by
    // itself.
    RG::AuxiliarEntero[0] = columna;
    RG::AuxiliarAlfa[0].clear();
    {
        FRMFiltro f(formulario);
        MostrarModal(f);
    }
    Interfaz::DoEvents();
    // Sets the grid's current row again from its own bookmark once the dialog is gone.
    grilla.SetBookmark(grilla.Bookmark());
    RG::AuxiliarEntero[0] = 0;
    // The filter runs only if the dialog answered "F"; any other text, or none, leaves filter and
    // rows as they are.
    if (RG::AuxiliarAlfa[0].trimmed() == QLatin1String("F"))
        FiltrarGrilla(grilla, rs, con, base, condicion, filtro, orden, QStringLiteral("F"), clon);
    RG::AuxiliarAlfa[0].clear();
    grilla.AvisaColumnas();
}

void ConfigurarGrilla(Grilla& grilla, RecordsetGrilla& rs, const QString& nombreGrilla)
{
    ClonGrilla = rs;
    GrillaActiva = &grilla;
    // Lowers the whole name, then raises the first letter and each letter after a space: "STOCK
    // ACTUAL" becomes "Stock Actual". The dialog receives it through AuxiliarAlfa[0].
    QString nombre = nombreGrilla.trimmed().toLower();
    for (int i = 0; i < nombre.size(); ++i)
        if (i == 0 || nombre[i - 1].isSpace()) nombre[i] = nombre[i].toUpper();
    RG::AuxiliarAlfa[0] = nombre;
    {
        FRMConfigurar f(TDBGrid::DeGrilla(grilla));
        MostrarModal(f);
    }
    RG::AuxiliarAlfa[0].clear();
    Interfaz::DoEvents();
}

// ================================================================ exports

void ExportarExcel(RecordsetGrilla& rs, Grilla& grilla)
{
    if (!rs.IsOpen() || rs.Eof()) {
        MsgBox(QStringLiteral("No hay renglónes para exportar."), Interfaz::vbInformation, QStringLiteral("Exportar a Excel"));
        return;
    }
    ClonGrilla = rs.Clone();
    // The clone is given the filter, order and current row of the grid's recordset, so that the
    // export matches what the user sees. The bookmark comes last because filtering or sorting can
    // move the current row.
    ClonGrilla.SetFilter(rs.Filter());
    ClonGrilla.SetSort(rs.Sort());
    ClonGrilla.SetBookmark(rs.Bookmark());
    GrillaActiva = &grilla;
    {
        FRMExcel f(TDBGrid::DeGrilla(grilla));
        MostrarModal(f);
    }
    Interfaz::DoEvents();
}

void ExportarExcelArreglo(Grilla& grilla)
{
    // the array's rows as a recordset, so the spreadsheet dialog reads them as any other
    std::vector<CampoGrilla> campos;
    for (int i = 0; i < grilla.CantidadColumnas(); ++i) {
        CampoGrilla c;
        // A column bound to no field still needs a name: the one at index 2 becomes "Columna2".
        c.Name = grilla.Columna(i).DataField.isEmpty() ? QStringLiteral("Columna%1").arg(i) : grilla.Columna(i).DataField;
        campos.push_back(c);
    }
    RecordsetGrilla rs = RecordsetGrilla::EnMemoria(campos);
    // The upper bound is the last valid index, not a count, hence the <=.
    for (int f = 0; f <= grilla.Arreglo.UBoundFilas(); ++f) {
        std::vector<QVariant> v;
        for (int i = 0; i < grilla.CantidadColumnas(); ++i) v.push_back(grilla.Arreglo(f, i));
        rs.AgregarFila(v);
    }
    rs.MoveFirst();
    const int actual = grilla.FilaActual();
    // Grid rows count from 0 and recordset positions from 1, so row 4 becomes position 5. With no
    // current row the recordset stays on its first row.
    if (actual >= 0) rs.SetAbsolutePosition(actual + 1);
    ClonGrilla = rs;
    GrillaActiva = &grilla;
    {
        FRMExcel f(TDBGrid::DeGrilla(grilla));
        MostrarModal(f);
    }
    Interfaz::DoEvents();
}

void ExportarArchivo(Grilla& grilla)
{
    // This export needs selected rows; it does not fall back to all rows as printing does.
    if (!grilla.SelBookmarks.empty()) {
        GrillaActiva = &grilla;
        FRMExportar f(TDBGrid::DeGrilla(grilla));
        MostrarModal(f);
    } else {
        MsgBox(QStringLiteral("No hay renglónes para exportar."), Interfaz::vbInformation, QStringLiteral("Exportar a Archivo"));
    }
    Interfaz::DoEvents();
}

void ExportarPortapapeles(Grilla& grilla)
{
    const QString titulo = QStringLiteral("Copiar al Portapapeles");
    const int n = int(grilla.SelBookmarks.size());
    if (n == 0) {
        MsgBox(QStringLiteral("No se han seleccionado renglónes para copiar."), Interfaz::vbInformation, titulo);
        return;
    }
    if (MsgBox(QStringLiteral("Existe(n) ") + QString::number(n) + QStringLiteral(" renglón(es). Desea continuar ?"),
               Interfaz::vbQuestion | Interfaz::vbYesNo, titulo)
        != Interfaz::vbYes)
        return;
    // The wait cursor set here is taken off after the copy, so no return may be added between the
    // two calls. Answering no to the next question does not cancel the copy; it just leaves out
    // the column titles.
    Interfaz::RelojArena(true);
    const bool titulos = MsgBox(QStringLiteral("Desea copiar los títulos de las columnas ?"),
                                Interfaz::vbQuestion | Interfaz::vbYesNo, titulo) == Interfaz::vbYes;
    const QString texto = TextoPortapapeles(grilla, titulos);
    if (auto* c = QGuiApplication::clipboard()) {
        c->clear();
        c->setText(texto);
    }
    Interfaz::RelojArena(false);
    MsgBox(QStringLiteral("Se ha(n) copiado ") + QString::number(n) + QStringLiteral(" renglón(es) al Portapapeles."),
           Interfaz::vbInformation, titulo);
}

void ExportarImpresora(Grilla& grilla, const QString& titulo)
{
    const bool bloque = grilla.BloqueSeleccionado();
    // The separators are the two characters backslash and t, not a tab. They split the header into
    // left, centre and right: the title, an empty centre, and the date and time.
    grilla.PageHeader = titulo + QStringLiteral("\\t\\tFecha y Hora:") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    grilla.PageFooter = QStringLiteral("\\tPage: \\p");
    QPrinter impresora(QPrinter::HighResolution);
    // Runs before begin because settings such as the output file or the page size must be in place
    // when painting starts.
    if (PreparaImpresora) PreparaImpresora(impresora);
    QPainter p;
    if (!p.begin(&impresora)) {
        MsgBox(QStringLiteral("No se pudo iniciar la impresión.\r\n\r\nError Nº: 482"), Interfaz::vbCritical,
               QStringLiteral("Exportar a la Impresora"));
        return;
    }
    // columns in display order; the rows the grid shows, or the selected ones
    std::vector<int> cols;
    // Follows the order on screen, which may differ from the column indexes. Positions without a
    // column give a negative index and are skipped.
    for (int pos = 0; pos < grilla.CantidadColumnas(); ++pos) {
        const int i = grilla.ColumnaEnPosicion(pos);
        if (i >= 0) cols.push_back(i);
    }
    std::vector<int> filas;
    if (bloque) {
        // Bookmarks are turned into displayed row numbers, which is what TextoCelda takes below.
        for (const auto& m : grilla.SelBookmarks) filas.push_back(grilla.FilaDeMarca(m));
    } else {
        // A recordset grid first reads all its rows, so that FilasMostradas counts the whole set.
        if (grilla.DataMode == 0) grilla.DataSource.LeerTodo();
        for (int f = 0; f < grilla.FilasMostradas(); ++f) filas.push_back(f);
    }
    const QRect area = impresora.pageLayout().paintRectPixels(impresora.resolution());
    QFont letra(grilla.Font.Nombre);
    letra.setPointSizeF(8);
    QFont cabeza = letra;
    cabeza.setItalic(true);
    // Measured against the printer and not the screen, as the line height must be in the printer's
    // pixels.
    const int alto = QFontMetrics(letra, &impresora).height() + 4;
    double total = 0;
    // The columns are stretched or shrunk together to fill the page: widths 100 and 300 on 2000
    // pixels give a scale of 5, hence 500 and 1500. The minimum of 1 keeps a zero-width column
    // from making the total zero.
    for (int i : cols) total += std::max(1.0, grilla.Columna(i).Width);
    const double escala = area.width() / total;
    const QString partes = grilla.PageHeader;
    const QString izquierda = partes.section(QStringLiteral("\\t"), 0, 0);
    // Section 2 is the right-hand part, since section 1 is the empty centre.
    const QString derecha = partes.section(QStringLiteral("\\t"), 2, 2);
    int pagina = 1;
    size_t k = 0;
    // The test comes at the end, so a grid without rows still prints one page with its headings. k
    // runs on across pages, while y starts again on each.
    do {
        if (pagina > 1) impresora.newPage();
        int y = area.top();
        p.setFont(cabeza);
        p.drawText(QRect(area.left(), y, area.width(), alto), Qt::AlignLeft, izquierda);
        p.drawText(QRect(area.left(), y, area.width(), alto), Qt::AlignRight, derecha);
        y += alto * 2;
        p.setFont(letra);
        int x = area.left();
        for (int i : cols) {
            const int w = int(std::max(1.0, grilla.Columna(i).Width) * escala);
            p.drawText(QRect(x, y, w, alto), Qt::AlignLeft | Qt::AlignVCenter, grilla.Columna(i).Caption);
            x += w;
        }
        y += alto;
        // Keeps room for the page number on the last line. With lines of 50 and a bottom at 3000,
        // a row must start above 2850, so it ends above 2900 and the footer begins at 2950.
        while (k < filas.size() && y + alto * 3 < area.bottom()) {
            x = area.left();
            for (int i : cols) {
                const int w = int(std::max(1.0, grilla.Columna(i).Width) * escala);
                p.drawText(QRect(x, y, w, alto), Qt::AlignLeft | Qt::AlignVCenter, grilla.TextoCelda(filas[k], i));
                x += w;
            }
            y += alto;
            ++k;
        }
        p.setFont(cabeza);
        p.drawText(QRect(area.left(), area.bottom() - alto, area.width(), alto), Qt::AlignHCenter,
                   QStringLiteral("Page: ") + QString::number(pagina));
        ++pagina;
    } while (k < filas.size());
    p.end();
}

void CopiaCeldaPortapapeles(Grilla& grilla)
{
    // Without a valid current column there is nothing to copy, and no message is shown.
    if (grilla.Col < 0 || grilla.Col >= grilla.CantidadColumnas()) return;
    if (auto* c = QGuiApplication::clipboard()) {
        c->clear();
        c->setText(grilla.TextoCelda(grilla.FilaActual(), grilla.Col));
    }
    MsgBox(QStringLiteral("Se ha copiado la celda al Portapapeles."), Interfaz::vbInformation,
           QStringLiteral("Copiar la celda al Portapapeles"));
}

// ================================================================ hooks

void EnlazaGanchos()
{
    RG::AplicaConfiguracionGeneral = []() { RutinasGrilla::AplicaConfiguracionGeneral(); };
    RG::IniciaGrilla = [](QTableView* v) {
        // The hook receives a plain table view; one that is not a TDBGrid is ignored.
        if (auto* g = dynamic_cast<TDBGrid*>(v)) RutinasGrilla::IniciaGrilla(g->grilla());
    };
    RG::BuscarEnGrilla = [](QTableView* v) {
        auto* g = dynamic_cast<TDBGrid*>(v);
        // Searching is limited to recordset grids that show column headers; for other grids the
        // call does nothing.
        if (g && g->grilla().DataMode == 0 && g->grilla().ColumnHeaders) {
            RecordsetGrilla rs = g->grilla().DataSource;
            RutinasGrilla::BuscarEnGrilla(g->grilla(), rs);
        }
    };
    PonerFocoGrilla = [](Grilla& g) {
        if (auto* v = TDBGrid::DeGrilla(g)) RG::PonerFoco(v);
    };
    RutinasBaseDatos::ElegirHoja = [](const QString& lista) {
        // The same global takes the list of sheets in and brings the choice back. It is copied
        // before being cleared, so the answer survives and the next form does not find it.
        RG::RespuestaFormulario = lista;
        {
            FRMExcelSeleccionarHoja f(nullptr);
            MostrarModal(f);
        }
        const QString r = RG::RespuestaFormulario;
        RG::RespuestaFormulario.clear();
        return r;
    };
}

} // namespace RutinasGrilla
