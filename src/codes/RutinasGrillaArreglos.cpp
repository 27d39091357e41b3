/*
 * Works on the arrays behind grids and on a few values shown beside them. One group finds empty
 * rows, and deletes selected rows and closes the gaps; another spreads clipboard text over the
 * free cells, with the parsing kept apart from the clipboard so that it also runs on a given text.
 * The rest builds a percentage text, computes the previous month's period and finds and shows an
 * article's picture.
 */
#include "codes/RutinasGrillaArreglos.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>

using Vb::Trim;

namespace RutinasPelvor {

// Returns the first row whose cell in the column is empty, searching from the last row up when
// desdeFinal is 1, or -1 if there is none. A cell holding only spaces counts as filled.
qint16 BuscaFilaVacia(const MatrizTexto& arreglo, int columna, qint16 desdeFinal)
{
    const int ultima = arreglo.UBoundFilas();
    if (desdeFinal == 1) {
        for (int f = ultima; f >= 0; --f)
            if (arreglo(columna, f).isEmpty()) return static_cast<qint16>(f);
    } else {
        for (int f = 0; f <= ultima; ++f)
            if (arreglo(columna, f).isEmpty()) return static_cast<qint16>(f);
    }
    return -1;
}

void EliminaRenglonesGrilla(GrillaArreglo& grilla, MatrizTexto& arreglo, MatrizTexto& segundo,
                            const QString& tambienSegundo)
{
    // If the current row is blank in column 0 nothing is asked, even when other rows are selected.
    if (Trim(arreglo(0, grilla.FilaActual())).isEmpty()) return;
    const int r = Interfaz::MsgBox(
        QStringLiteral("Está seguro que desea eliminar el(los) renglón(es) seleccionado(s) ?"),
        Interfaz::vbYesNo | Interfaz::vbDefaultButton2 | Interfaz::vbQuestion, QStringLiteral("Eliminar Renglónes"));
    if (r == Interfaz::vbYes) {
        const bool ambos = tambienSegundo == QLatin1String("S");
        // The selected rows are emptied first and the gaps closed afterwards, so the row numbers
        // in the selection stay valid throughout the loop.
        for (int fila : grilla.FilasSeleccionadas()) {
            for (int c = 0; c <= arreglo.UBoundColumnas(); ++c) arreglo(c, fila).clear();
            if (ambos)
                for (int c = 0; c <= segundo.UBoundColumnas(); ++c) segundo(c, fila).clear();
        }
        const int ultima = arreglo.UBoundFilas();
        int siguiente = 0;
        // Column 0 alone tells whether a row is free. siguiente looks for the next filled row and
        // never goes back, so the order is kept: with A, blank, blank, D, E, row 1 takes D from
        // row 3 and row 2 takes E from row 4. When no filled row is left the loop ends.
        for (int f = 0; f < ultima; ++f) {
            if (!arreglo(0, f).isEmpty()) continue;
            if (siguiente <= f) siguiente = f + 1;
            while (siguiente <= ultima && arreglo(0, siguiente).isEmpty()) ++siguiente;
            if (siguiente > ultima) break;
            for (int c = 0; c <= arreglo.UBoundColumnas(); ++c) {
                arreglo(c, f) = arreglo(c, siguiente);
                arreglo(c, siguiente).clear();
            }
            // The second array follows the moves of the first, without looking at its own
            // contents, so equal row numbers still belong together.
            if (ambos)
                for (int c = 0; c <= segundo.UBoundColumnas(); ++c) {
                    segundo(c, f) = segundo(c, siguiente);
                    segundo(c, siguiente).clear();
                }
        }
        grilla.Refrescar();
    }
    grilla.DarFoco();
}

} // namespace RutinasPelvor

namespace RutinasZebrio {

namespace {

QString Portapapeles()
{
    // The clipboard needs a GUI application; without one the text is empty and nothing is pasted.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    return QGuiApplication::clipboard()->text();
}

QStringList Lineas(const QString& texto)
{
    QStringList r;
    // Blank lines are dropped and so use up no slot in the grid.
    for (const QString& l : Trim(texto).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!Trim(l).isEmpty()) r << l;
    return r;
}

bool EsFecha(const QString& t)
{
    // The date has to exist as well as fit one of the forms: a 31 February is refused.
    for (const char* f : {"d/M/yyyy", "dd/MM/yyyy", "d/M/yy", "d-M-yyyy", "yyyy-MM-dd"})
        if (QDate::fromString(Trim(t), QLatin1String(f)).isValid()) return true;
    return false;
}

} // namespace

void PegaParesEnGrilla(MatrizTexto& arreglo) { PegaParesEnGrilla(arreglo, Portapapeles()); }

// Each row holds two pairs, in columns 0-1 and 2-3, so the array needs at least four columns. A
// line gives the first two tab-separated fields and ignores the rest. A line for which no free
// cell is left is dropped.
void PegaParesEnGrilla(MatrizTexto& arreglo, const QString& texto)
{
    for (const QString& linea : Lineas(texto)) {
        int fila = 0, par = 0;   // every line looks from the first slot
        const QStringList campos = linea.split(QLatin1Char('\t'));
        QString primero = RutinasBaseDatos::LimpiaTexto(campos.value(0));
        QString segundo;
        if (campos.size() == 1) {
            // A single field that is a date belongs in the second column of a pair; any other goes
            // in the first.
            if (EsFecha(primero)) {
                segundo = primero;
                primero.clear();
            }
        } else {
            segundo = RutinasBaseDatos::LimpiaTexto(campos.value(1));
        }
        bool puesto = false;
        while (!puesto && fila <= arreglo.UBoundFilas()) {
            const int c = par * 2;
            // The two halves are tested apart, each needing a blank cell and a value, and the line
            // is done as soon as either one lands.
            if (Trim(arreglo(c, fila)).isEmpty() && !primero.isEmpty()) {
                arreglo(c, fila) = primero;
                puesto = true;
            }
            if (Trim(arreglo(c + 1, fila)).isEmpty() && !segundo.isEmpty()) {
                arreglo(c + 1, fila) = segundo;
                puesto = true;
            }
            if (++par > 1) {
                par = 0;
                ++fila;
            }
        }
    }
}

void PegaTextosEnGrilla(MatrizTexto& arreglo) { PegaTextosEnGrilla(arreglo, Portapapeles()); }

void PegaTextosEnGrilla(MatrizTexto& arreglo, const QString& texto)
{
    for (QString linea : Lineas(texto)) {
        // Tabs are removed, not treated as separators, so the whole line goes into one cell.
        linea.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t'));
        bool puesto = false;
        // Starts over from the first cell for each line, going across columns 0 to 4 and then
        // down, so gaps are filled first. The array must have those five columns: a cell outside
        // it reads as empty and would swallow the line.
        for (int f = 0; f <= arreglo.UBoundFilas() && !puesto; ++f)
            for (int c = 0; c <= 4 && !puesto; ++c)
                if (Trim(arreglo(c, f)).isEmpty()) {
                    arreglo(c, f) = linea;
                    puesto = true;
                }
    }
}

// Joins up to three percentages as text. 10, 5 and 3 give "(10+5)+3"; an empty text is left out
// together with its sign, and the third stands without brackets when nothing comes before it.
QString TextoPorcentajesEncadenados(double primero, double segundo, double tercero)
{
    auto texto = [](double v) {
        QString t = Trim(RutinasImpresion::FormateaNumero(2, v, 6, 0, false));
        // Only a decimal part of zeros is cut, so "10,00" becomes "10" while "10,50" stays.
        if (t.endsWith(QLatin1String(",00"))) t.chop(3);
        return t;
    };
    const QString a = texto(primero), b = texto(segundo), c = texto(tercero);
    QString r = a;
    if (!b.isEmpty()) r = r.isEmpty() ? b : r + QLatin1Char('+') + b;
    if (!c.isEmpty()) r = r.isEmpty() ? c : QLatin1Char('(') + r + QStringLiteral(")+") + c;
    return r;
}

void PeriodoMesAnterior(const QDate& hoy, QDate& desde, QDate& hasta)
{
    // addMonths shortens the day when the target month lacks it, so 31 March still falls in
    // February, and January goes back to December of the year before. The end is the day before
    // the next month's first, which gives the right length for each month.
    const QDate d = hoy.addMonths(-1);
    desde = QDate(d.year(), d.month(), 1);
    hasta = desde.addMonths(1).addDays(-1);
}

void PeriodoMesAnterior(QObject* desde, QObject* hasta)
{
    QDate a, b;
    PeriodoMesAnterior(QDate::currentDate(), a, b);
    // Either control may be null and is then skipped.
    if (desde) desde->setProperty("date", a);
    if (hasta) hasta->setProperty("date", b);
}

QString ArchivoImagenArticulo(const QString& codigo, const QString& codigoImagen)
{
    const QString nombre = QStringLiteral("A") + (codigoImagen.isEmpty() ? codigo : codigoImagen);
    const QDir carpeta(ConstantesInicio::CarpetaImagenes);
    const QStringList presentes = carpeta.entryList(QDir::Files);
    // The order of the extensions is the order of preference when an article has several pictures.
    // Case is ignored in the comparison, and the name returned is the one built here, not the
    // spelling on disk.
    for (const char* ext : {".jpeg", ".jpg", ".bmp", ".gif"}) {
        const QString buscado = nombre + QLatin1String(ext);
        for (const QString& p : presentes)
            if (p.compare(buscado, Qt::CaseInsensitive) == 0) return buscado;
    }
    return {};
}

void MuestraImagenArticulo(const QString& mostrar, const QString& codigo, const QString& codigoImagen, QObject* imagen)
{
    // With any flag other than "S" the control keeps the picture it had.
    if (mostrar != QLatin1String("S") || !imagen) return;
    const QString archivo = ArchivoImagenArticulo(codigo, codigoImagen);
    QPixmap foto;
    // a missing or unreadable picture leaves the control empty
    if (!archivo.isEmpty()) {
        const QDir carpeta(ConstantesInicio::CarpetaImagenes);
        // The folder is searched again for the real spelling, which a case-sensitive file system
        // needs to open the file. If one match fails to load, the search goes on to the next.
        for (const QString& p : carpeta.entryList(QDir::Files))
            if (p.compare(archivo, Qt::CaseInsensitive) == 0 && foto.load(carpeta.filePath(p))) break;
    }
    imagen->setProperty("pixmap", foto);
}

} // namespace RutinasZebrio
