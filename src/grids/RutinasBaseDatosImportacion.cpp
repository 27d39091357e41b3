/*
 * Reads Excel sheets and delimited or fixed-width text files into disconnected in-memory
 * recordsets, and checks or copies columns by name. Both readers take the same path: open the
 * source, collect rows as vectors of QVariant, measure them against the cell and memory limits,
 * then fill a RecordsetGrilla row by row. RecordsetDeFilas is the last stage for sheets and for
 * text whose columns no Schema.ini lists; listed columns take a typed path of their own. The
 * readers report a failure in a box and return false, and their public entry points turn a refused
 * allocation into the same result. When a workbook has several usable sheets, the choice goes
 * through the ElegirHoja callback, which has to be set beforehand.
 */
#include "grids/RutinasBaseDatosImportacion.h"

#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <map>
#include <new>

namespace RutinasBaseDatos {

// Receives the usable sheet names joined by character 28 and returns the chosen one. The answer
// "Cancelo" ends the import without a message.
std::function<QString(const QString&)> ElegirHoja;

namespace {

// Only reports. The caller still has to close what it opened and return false.
void CajaError(const QString& descripcion, int numero, const QString& titulo)
{
    Interfaz::MsgBox(descripcion + QStringLiteral("\r\n\r\nError Nº: ") + QString::number(numero)
                         + QStringLiteral("\r\n\r\n(Origen: Rivi12)\r\n"),
                     Interfaz::vbCritical, titulo);
}

// Judges by the stored type, not by the content: a QString "12" is no number here. That is why
// LeeArchivoTexto turns its numeric texts into doubles before RecordsetDeFilas types the columns.
bool EsNumero(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::Double || t == QMetaType::LongLong;
}
bool EsFecha(const QVariant& v) { return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime; }

// The text a cell takes in a text column or as a heading. Fifteen significant digits hide the
// binary tail of a double: 0.1 + 0.2 gives 0.3, and 12.0 gives 12. A QDateTime keeps its time even
// at midnight.
QString ComoTexto(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return v.toString();
}

// "Hoja 1$A1:D100" -> sheet "Hoja 1", range "A1:D100".
void SeparaHoja(const QString& tabla, QString& hoja, QString& rango)
{
    // The wrappers come off from the outside in. ['Hoja 1$'A1:D100] loses its brackets, then the
    // first quote, and is cut at the $; the quote left at the start of the range goes last.
    QString t = tabla.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) t = t.mid(1, t.size() - 2);
    if (t.startsWith(QLatin1Char('\''))) t.remove(0, 1);
    // The last $ divides, so a sheet name that holds one stays whole: A$B$A1 gives sheet A$B and
    // range A1. Without a $ the whole text is the sheet and the range is empty.
    const int p = t.lastIndexOf(QLatin1Char('$'));
    hoja = p >= 0 ? t.left(p) : t;
    if (hoja.endsWith(QLatin1Char('\''))) hoja.chop(1);
    rango = p >= 0 ? t.mid(p + 1) : QString();
    if (rango.startsWith(QLatin1Char('\''))) rango.remove(0, 1);
}

// Column (from 0) of one to three letters inside the sheet's 16,384; -1 otherwise.
int ColumnaLetras(const QString& s)
{
    // Letters are base 26 digits that start at 1: AA is 1*26+1 = 27, column 26, and XFD is
    // 24*676+6*26+4 = 16384, column 16383. The length test keeps the sum small. The caller must
    // pass letters only, as Recorta's expression ensures.
    if (s.isEmpty() || s.size() > 3) return -1;
    int c = 0;
    for (const QChar ch : s) c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    return c <= 16384 ? c - 1 : -1;
}

// Row (from 0) inside the sheet's 1,048,576; -1 otherwise.
int FilaNumero(const QString& s)
{
    // Read as 64 bits, so a number too long for an int is still compared with the limit instead of
    // wrapping; one too long even for that fails the conversion and gives -1.
    bool ok = false;
    const qlonglong f = s.toLongLong(&ok);
    return ok && f >= 1 && f <= 1048576 ? int(f - 1) : -1;
}

// The block of a range ("B2", "A1:D100"). False when the text is not a block
// inside the sheet, its corners in order.
bool Recorta(const std::vector<std::vector<QVariant>>& filas, const QString& rango, std::vector<std::vector<QVariant>>& r,
             QString& error)
{
    // Anchored at both ends, so trailing text or an absolute form such as $A$1 is refused. The
    // second corner is optional.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]+)(\\d+)(?::([A-Za-z]+)(\\d+))?$"));
    const auto m = re.match(rango.trimmed());
    if (!m.hasMatch()) return false;
    const int c1 = ColumnaLetras(m.captured(1)), f1 = FilaNumero(m.captured(2));
    // A missing corner repeats the first: B2 becomes columns 1 to 1 and rows 1 to 1, a block of
    // one cell.
    const int c2 = m.captured(3).isEmpty() ? c1 : ColumnaLetras(m.captured(3));
    const int f2 = m.captured(4).isEmpty() ? f1 : FilaNumero(m.captured(4));
    if (c1 < 0 || f1 < 0 || c2 < c1 || f2 < f1) return false;
    // Only rows the sheet has are counted. For A5:B1000 on a sheet of 10 rows, f1 is 4 and the end
    // is min(1000, 10), so 6 rows; a block that starts below the last row counts 0.
    const qint64 filasBloque = std::max<qint64>(0, std::min<qint64>(f2 + 1, qint64(filas.size())) - f1);
    // This is the one failure that fills error. A malformed range returns false with error
    // untouched, and LeeHojaExcel picks its message by that difference.
    if (filasBloque * (c2 - c1 + 1) > LectorPlanilla::MaximoCeldas) {
        error = QStringLiteral("El rango ") + rango.trimmed().left(40) + QStringLiteral(" abarca ")
                + QString::number(filasBloque * (c2 - c1 + 1)) + QStringLiteral(" celdas, más de las ")
                + QString::number(LectorPlanilla::MaximoCeldas) + QStringLiteral(" que se leen.");
        return false;
    }
    r.clear();
    // Rows past the end of the sheet are left out, but columns past the end of a short row are
    // filled with nulls, so each row of the block is exactly c2 - c1 + 1 cells wide.
    for (int f = f1; f <= f2 && f < int(filas.size()); ++f) {
        std::vector<QVariant> fila;
        fila.reserve(size_t(c2 - c1 + 1));
        for (int c = c1; c <= c2; ++c) fila.push_back(c < int(filas[f].size()) ? filas[f][c] : QVariant());
        r.push_back(std::move(fila));
    }
    return true;
}

} // namespace

// Drops the heads and this connection's hold on the workbook. archivo, proveedor and propiedades
// keep their last values.
void ConexionPlanilla::Close()
{
    hojas.clear();
    libro.reset();
    abierta = false;
}

namespace {

// A number or date a text column turns into text: some twenty characters and
// what Qt keeps beside them.
constexpr qint64 kCostoTextoNuevo = 96;

// Rounds up, so an amount just past a whole megabyte reads as the next one: 1,048,577 bytes show
// as 2 MB.
QString Megas(qint64 bytes) { return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + QStringLiteral(" MB"); }

// Empty when a dense recordset of these rows and fields fits the bounds;
// else why it does not.
QString ExcesoRecordset(qint64 filas, qint64 ancho, qint64 textosNuevos)
{
    // Adds the rows, the field descriptions and the strings that conversion will create: 1,000
    // numbers falling in text columns add 96,000 bytes. The returned text starts with the row
    // count so that callers can put their own words before it.
    const qint64 bytes = RecordsetGrilla::MemoriaFilas(filas, ancho) + ancho * qint64(sizeof(CampoGrilla))
                         + textosNuevos * kCostoTextoNuevo;
    if (bytes <= LectorPlanilla::MaximoMemoriaCeldas) return {};
    return QString::number(filas) + QStringLiteral(" filas de ") + QString::number(ancho) + QStringLiteral(" columnas: ocuparían ")
           + Megas(bytes) + QStringLiteral(" en memoria, más de los ") + Megas(LectorPlanilla::MaximoMemoriaCeldas)
           + QStringLiteral(" que se leen.");
}

} // namespace

// Consumes filas: each row is emptied as it is copied, so the caller must not use them after
// success. The order is fixed: count cells, type the columns in a full pass, measure memory,
// build. A false return happens before rs is assigned, so the caller's recordset is still the old
// one.
bool RecordsetDeFilas(std::vector<std::vector<QVariant>>&& filas, bool encabezado, RecordsetGrilla& rs, QString* error)
{
    size_t ancho = 0;
    for (const auto& f : filas) ancho = std::max(ancho, f.size());
    // An empty input has no heading to skip; testing for it also keeps filas.size() - primera from
    // wrapping below zero.
    const size_t primera = encabezado && !filas.empty() ? 1 : 0;
    // every row of the recordset is as wide as the widest: one cell far out
    // makes them all that wide, so the whole is measured before it is built
    const qint64 celdas = qint64(filas.size() - primera) * qint64(ancho);
    // Empty cells count too: 1,000 data rows of which a single one reaches column 200 are 200,000
    // cells.
    if (celdas > LectorPlanilla::MaximoCeldas) {
        if (error)
            *error = QStringLiteral("La hoja tiene ") + QString::number(filas.size() - primera) + QStringLiteral(" filas de ")
                     + QString::number(ancho) + QStringLiteral(" columnas: ") + QString::number(celdas)
                     + QStringLiteral(" celdas, más de las ") + QString::number(LectorPlanilla::MaximoCeldas)
                     + QStringLiteral(" que se leen.");
        return false;
    }
    std::vector<CampoGrilla> campos(ancho);
    qint64 textosNuevos = 0;
    for (size_t c = 0; c < ancho; ++c) {
        // A blank or absent heading becomes F and the position counted from 1, so an unnamed third
        // column is F3. Repeated headings are kept as they are.
        QString n = encabezado && !filas.empty() && c < filas[0].size() ? ComoTexto(filas[0][c]).trimmed() : QString();
        campos[c].Name = n.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : n;
        // The flags start true and cells can only turn them off, so a column without values would
        // pass for numeric; alguno tells that case apart.
        bool numeros = true, fechas = true, alguno = false;
        qint64 noTextos = 0;
        for (size_t f = primera; f < filas.size(); ++f) {
            if (c >= filas[f].size() || filas[f][c].isNull()) continue;
            alguno = true;
            numeros = numeros && EsNumero(filas[f][c]);
            fechas = fechas && EsFecha(filas[f][c]);
            // Counts cells that ComoTexto would have to turn into new strings. The count is used
            // only if the column ends up as text.
            if (filas[f][c].typeId() != QMetaType::QString) ++noTextos;
        }
        // 1, null and 2.5 make a double column; dates alone make a date column; numbers mixed with
        // dates, or with a single text, make a text column because neither flag survives. A column
        // with no values is text.
        campos[c].Type = !alguno ? TipoCampo::Texto : numeros ? TipoCampo::Doble : fechas ? 7 : TipoCampo::Texto;
        campos[c].DefinedSize = campos[c].Type == TipoCampo::Texto ? 255 : 0;
        if (campos[c].Type == TipoCampo::Texto) textosNuevos += noTextos;
    }
    // This second measure has to follow the typing, since the cost of new strings depends on which
    // columns became text.
    const QString exceso = ExcesoRecordset(qint64(filas.size() - primera), qint64(ancho), textosNuevos);
    if (!exceso.isEmpty()) {
        if (error) *error = QStringLiteral("La hoja tiene ") + exceso;
        return false;
    }
    rs = RecordsetGrilla::EnMemoria(campos, 3);
    for (size_t f = primera; f < filas.size(); ++f) {
        // Made at full width with null values, so null cells and cells missing from a short row
        // need no handling of their own.
        std::vector<QVariant> v(ancho);
        for (size_t c = 0; c < ancho && c < filas[f].size(); ++c) {
            QVariant& x = filas[f][c];
            if (x.isNull()) continue;
            // Each value is brought to its column's kind, so a text column holds strings even
            // where the sheet had numbers: 12.0 next to "x" is stored as "12". In the remaining
            // kind, dates, the value is moved unchanged.
            if (campos[c].Type == TipoCampo::Texto) v[c] = ComoTexto(x);
            else if (campos[c].Type == TipoCampo::Doble) v[c] = x.toDouble();
            else v[c] = std::move(x);
        }
        // the row read is let go as the recordset takes it
        std::vector<QVariant>().swap(filas[f]);
        rs.AgregarFila(v);
    }
    // The recordset is handed over positioned on its first row, which ValorColumnaPlanilla and
    // similar readers of the current row depend on.
    rs.MoveFirst();
    return true;
}

namespace {

// The workbook opened; with cabezas, each sheet's head read as well (what
// the sheet chooser needs), else no sheet is read yet.
bool AbreConexion(ConexionPlanilla& con, const QString& archivo, bool cabezas)
{
    // Closing first lets one connection object be used again for another workbook without keeping
    // heads of the earlier one.
    con.Close();
    con.archivo = archivo;
    // The extension only selects the provider and property texts recorded in con. The workbook
    // itself is opened by LectorPlanilla::Libro whichever they are.
    const bool xlsx = Vb::Right(archivo, 5).toUpper() == QLatin1String(".XLSX");
    con.proveedor = xlsx ? QStringLiteral("Microsoft.ACE.OLEDB.12.0") : QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    con.propiedades = (xlsx ? QStringLiteral("Excel 12.0 Xml") : QStringLiteral("Excel 8.0")) + QStringLiteral(";HDR=Yes;IMEX=1");
    QString error;
    // Held locally until the heads have been read as well, so con receives a workbook only when
    // the whole opening succeeded.
    auto libro = std::make_shared<LectorPlanilla::Libro>();
    bool ok = libro->Abrir(archivo, &error);
    // Stops at the first sheet that fails. The heads are stored in the order of Hojas(), and
    // SeleccionaHojaExcel pairs them with the names by index.
    for (int i = 0; ok && cabezas && i < libro->Hojas().size(); ++i) {
        HojaPlanilla h;
        ok = libro->Leer(i, h, &error, true);
        con.hojas.push_back(std::move(h));
    }
    if (!ok) {
        con.Close();
        CajaError(error, 3000, QStringLiteral("Abrir Conexión de Excel"));
        return false;
    }
    con.libro = std::move(libro);
    con.abierta = true;
    return true;
}

} // namespace

// Reads the heads too, because a caller may go on to SeleccionaHojaExcel, which judges the sheets
// by them.
bool ConexionExcel(ConexionPlanilla& con, const QString& archivo)
{
    return AbreConexion(con, archivo, true);
}

// Opens no file: it checks that the folder exists and records the settings. An empty propiedades
// becomes "TEXT;".
bool ConexionTexto(ConexionArchivoTexto& con, const QString& carpeta, const QString& propiedades)
{
    con.carpeta = carpeta;
    con.propiedades = propiedades.isEmpty() ? QStringLiteral("TEXT;") : propiedades;
    if (!QFileInfo(carpeta).isDir()) {
        CajaError(QStringLiteral("No existe la carpeta ") + carpeta, 3044, QStringLiteral("Abrir Conexión Archivo TXT"));
        return false;
    }
    con.abierta = true;
    return true;
}

// Gives names in table form: Datos becomes Datos$ and Hoja 1 becomes 'Hoja 1$'. SeparaHoja takes
// that form apart again. A closed connection gives an empty list.
QStringList TablasPlanilla(const ConexionPlanilla& con)
{
    QStringList r;
    for (const QString& nombre : con.libro ? con.libro->Hojas() : QStringList())
        r << (nombre.contains(QLatin1Char(' ')) ? QLatin1Char('\'') + nombre + QStringLiteral("$'") : nombre + QLatin1Char('$'));
    return r;
}

// Needs a connection opened with its heads. Returns an empty text when no sheet has data, the name
// itself when a single one has, and otherwise the chooser's answer. The names keep their final $,
// so a range can be appended directly: Hoja 1$ and A1:D100.
QString SeleccionaHojaExcel(ConexionPlanilla& con, const QString& rango)
{
    Q_UNUSED(rango);
    QStringList usables;
    const QStringList tablas = TablasPlanilla(con);
    // the heads are in the sheets' order
    for (qsizetype i = 0; i < tablas.size() && i < qsizetype(con.hojas.size()); ++i) {
        QString nombre = tablas[i];
        if (!nombre.endsWith(QLatin1Char('$')) && !nombre.endsWith(QStringLiteral("$'"))) continue;
        if (nombre.startsWith(QLatin1Char('\''))) nombre.remove(0, 1);
        if (nombre.endsWith(QLatin1Char('\''))) nombre.chop(1);
        // told from the sheet's head, without reading it whole
        const HojaPlanilla& h = con.hojas[size_t(i)];
        // The first row of the head is taken as headings, so n counts the data rows below it.
        const size_t n = h.filas.empty() ? 0 : h.filas.size() - 1;
        // A lone data row counts only if its first cell has text. A sheet with headings and one
        // row that is blank in column A is not offered.
        const bool primero = n == 1 && !h.filas[1].empty() && !h.filas[1][0].isNull() && !ComoTexto(h.filas[1][0]).isEmpty();
        if (n > 1 || h.siguen || primero) usables << nombre;
    }
    if (usables.isEmpty()) return {};
    if (usables.size() == 1) return usables[0];
    // With no chooser set, a workbook of several usable sheets therefore ends as if the user had
    // cancelled.
    QString respuesta = QStringLiteral("Cancelo");
    if (ElegirHoja) respuesta = ElegirHoja(usables.join(QChar(28)));
    return respuesta;
}

namespace {
// hoja works both ways: when blank on entry it receives the chosen sheet, or "Cancelo" if the
// choice was cancelled. Cancelling is the one false return without a message. A refused allocation
// passes through to AbrirHojaExcel.
bool LeeHojaExcel(RecordsetGrilla& rs, const QString& archivo, QString& hoja, const QString& rango)
{
    const QString titulo = QStringLiteral("Abrir Planilla de Excel");
    ConexionPlanilla con;
    // The heads are read only when a sheet has to be chosen; a named sheet saves touching the
    // others.
    const bool elegir = hoja.trimmed().isEmpty();
    if (!AbreConexion(con, archivo, elegir)) return false;
    if (elegir) {
        hoja = SeleccionaHojaExcel(con, rango);
        if (hoja == QLatin1String("Cancelo")) {
            con.Close();
            return false;
        }
        if (hoja.isEmpty()) {
            Interfaz::MsgBox(QStringLiteral("No se encontró ninguna hoja en la planilla ") + archivo, Interfaz::vbInformation, titulo);
            con.Close();
            return false;
        }
    }
    QString nombre, r;
    // Sheet and range are joined and then split again, so the range may arrive in either argument:
    // "Datos$A1:B5" with no range and "Datos$" with "A1:B5" both give Datos and A1:B5. The $ must
    // be present in the joined text for the split to work.
    SeparaHoja(hoja + (rango.trimmed().isEmpty() ? QString() : rango.trimmed()), nombre, r);
    const QStringList nombres = con.libro->Hojas();
    int indice = -1;
    // Case is ignored and the first match wins.
    for (int i = 0; i < nombres.size() && indice < 0; ++i)
        if (nombres[i].compare(nombre, Qt::CaseInsensitive) == 0) indice = i;
    if (indice < 0) {
        con.Close();
        CajaError(QStringLiteral("No existe la hoja ") + nombre + QStringLiteral(" en la planilla ") + archivo, 3078, titulo);
        return false;
    }
    // that sheet alone; the workbook is let go before the recordset is built
    HojaPlanilla h;
    QString error;
    // The result is kept so that the connection closes on both outcomes, before a box waits for
    // the user or a recordset takes more memory.
    const bool leida = con.libro->Leer(indice, h, &error);
    con.Close();
    if (!leida) {
        CajaError(error, 3000, titulo);
        return false;
    }
    bool ok = true;
    // In both branches the first row gives the column names: the sheet's first row, or the first
    // row of the block when there is a range.
    if (r.isEmpty()) {
        ok = RecordsetDeFilas(std::move(h.filas), true, rs, &error);
    } else {
        std::vector<std::vector<QVariant>> bloque;
        if (!Recorta(h.filas, r, bloque, error)) {
            CajaError(error.isEmpty() ? QStringLiteral("Rango inválido: ") + r.left(40) + QStringLiteral(" (una celda o un bloque como A1:D100, hasta la columna XFD y la fila 1048576)")
                                      : error,
                      3000, titulo);
            return false;
        }
        // The block holds its own copies, so the full sheet is released before the recordset is
        // built and the two do not add up in memory.
        std::vector<std::vector<QVariant>>().swap(h.filas);
        ok = RecordsetDeFilas(std::move(bloque), true, rs, &error);
    }
    if (!ok) {
        // Leaves the caller an empty recordset, not the rows of an earlier import.
        rs = RecordsetGrilla();
        CajaError(QStringLiteral("No se puede abrir la hoja ") + nombre + QStringLiteral(" de la planilla ") + archivo
                      + QStringLiteral(": ") + error,
                  3000, titulo);
    }
    return ok;
}

} // namespace

bool AbrirHojaExcel(RecordsetGrilla& rs, const QString& archivo, QString& hoja, const QString& rango)
{
    // a file never ends the program: the memory it asks for is refused
    try {
        return LeeHojaExcel(rs, archivo, hoja, rango);
    } catch (const std::bad_alloc&) {
        // Unwinding has already released the workbook and the rows; this drops a half-filled
        // recordset as well, before the box is shown.
        rs = RecordsetGrilla();
        CajaError(QStringLiteral("No hay memoria suficiente para leer la planilla ") + archivo, 7, QStringLiteral("Abrir Planilla de Excel"));
        return false;
    }
}

// ---------------------------------------------------------------- text files

namespace {

// The defaults are what a file without a Schema.ini section gets: a heading row, commas and a
// decimal point. Reading is driven by fijo and separador; formato just keeps the text of the
// setting.
struct Esquema {
    bool encabezado = true;
    QString formato = QStringLiteral("CSVDelimited");
    QChar separador = QLatin1Char(',');
    bool fijo = false;
    QString juego = QStringLiteral("ANSI");
    QChar decimal = QLatin1Char('.');
    // ancho stays 0 when the schema gives no Width, which only the fixed-length format refuses.
    struct Col {
        QString nombre;
        QString tipo;
        int ancho = 0;
    };
    // In the order of their ColN numbers. When empty, LeeArchivoTexto infers names and kinds from
    // the rows.
    std::vector<Col> columnas;
};

// Widest column a Schema.ini may give.
constexpr int kAnchoMaximo = 65535;
// Largest text file the import reads.
constexpr qint64 kMaximoTexto = 256LL * 1024 * 1024;

// The file of the folder, read whole when it is a regular file of a sane
// size that lies in the folder (a link out of it is not followed). False
// with the reason otherwise.
bool LeeDeCarpeta(const QString& carpeta, const QString& nombre, qint64 maximo, QByteArray& datos, QString& error)
{
    const QString ruta = QDir(carpeta).filePath(nombre);
    const QFileInfo fi(ruta);
    // Both paths are made canonical before they are compared, so relative parts and links inside
    // them do not affect the result.
    const QString dentro = QDir(carpeta).canonicalPath();
    const QString real = fi.canonicalFilePath();
    // The added slash makes the match end at a folder boundary: without it /datos2/x would pass as
    // lying in /datos. A broken link has an empty canonical path and is refused here too.
    if (fi.isSymLink() && (real.isEmpty() || dentro.isEmpty() || !real.startsWith(dentro + QLatin1Char('/')))) {
        error = QStringLiteral("El archivo ") + nombre + QStringLiteral(" es un enlace a otro lugar fuera de la carpeta ") + carpeta
                + QStringLiteral(": no se lee.");
        return false;
    }
    const Archivos::Lectura l = Archivos::LeerCompleto(ruta, datos, maximo);
    if (l == Archivos::Lectura::Leido) return true;
    error = l == Archivos::Lectura::NoExiste ? QStringLiteral("No se encontró el archivo ") + nombre
                                             : Archivos::MotivoLectura(l, ruta, maximo);
    return false;
}

// The section of the file in the folder's Schema.ini, when there is one.
// A Schema.ini that cannot be read, or a column width that is no width,
// leaves the reason in error.
bool LeeEsquema(const QString& carpeta, const QString& archivo, Esquema& e, QString& error)
{
    // There are three outcomes: true when the section was found, false with error empty when there
    // is no section, and false with error filled when the import must stop. Callers therefore have
    // to look at error, not only at the result.
    QDir d(carpeta);
    QString nombreIni;
    // The folder is listed because a file system that distinguishes case would not find SCHEMA.INI
    // under the usual spelling. If several spellings exist, the last one listed is used.
    for (const QString& n : d.entryList(QDir::Files | QDir::System))
        if (n.compare(QLatin1String("Schema.ini"), Qt::CaseInsensitive) == 0) nombreIni = n;
    if (nombreIni.isEmpty()) return false;
    QByteArray bytes;
    if (!LeeDeCarpeta(carpeta, nombreIni, Archivos::MaximoArchivoPropio, bytes, error)) return false;
    // CR LF is tried first so that it counts as one break; otherwise the line numbers in the
    // messages would run ahead.
    const QStringList lineas = Ansi::Decodificar(bytes).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    bool dentro = false, hallada = false;
    // Keyed by the number in ColN, so columns may be listed in any order and a repeated number
    // replaces the earlier entry.
    std::map<int, Esquema::Col> cols;
    int numero = 0;
    for (QString l : lineas) {
        ++numero;
        l = l.trimmed();
        if (l.startsWith(QLatin1Char('['))) {
            // For [ventas.csv] the bracket closes at index 11, so 10 characters are taken from
            // index 1. Each section line switches dentro on or off, and keys outside the file's
            // own section are passed over.
            dentro = l.mid(1, l.indexOf(QLatin1Char(']')) - 1).trimmed().compare(archivo, Qt::CaseInsensitive) == 0;
            hallada = hallada || dentro;
            continue;
        }
        if (!dentro) continue;
        const int p = l.indexOf(QLatin1Char('='));
        if (p <= 0) continue;
        const QString k = l.left(p).trimmed(), v = l.mid(p + 1).trimmed();
        if (k.compare(QLatin1String("ColNameHeader"), Qt::CaseInsensitive) == 0) {
            // Any value other than True, in any case, means the file has no heading row.
            e.encabezado = v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        } else if (k.compare(QLatin1String("Format"), Qt::CaseInsensitive) == 0) {
            e.formato = v;
            // "Delimited(" is 10 characters long, so v[10] is the separator: Delimited(;) has the
            // minimum 12 characters and gives the semicolon. Values not recognised leave the comma
            // in place.
            if (v.compare(QLatin1String("TabDelimited"), Qt::CaseInsensitive) == 0) e.separador = QLatin1Char('\t');
            else if (v.compare(QLatin1String("FixedLength"), Qt::CaseInsensitive) == 0) e.fijo = true;
            else if (v.startsWith(QLatin1String("Delimited("), Qt::CaseInsensitive) && v.size() >= 12) e.separador = v[10];
        } else if (k.compare(QLatin1String("CharacterSet"), Qt::CaseInsensitive) == 0) {
            e.juego = v;
        } else if (k.compare(QLatin1String("DecimalSymbol"), Qt::CaseInsensitive) == 0 && !v.isEmpty()) {
            e.decimal = v[0];
        } else if (k.startsWith(QLatin1String("Col"), Qt::CaseInsensitive) && k.mid(3).toInt() > 0) {
            // as many columns as a sheet holds: a schema of more describes no table
            if (k.mid(3).toInt() > LectorPlanilla::MaximoColumnas || cols.size() >= size_t(LectorPlanilla::MaximoColumnas)) {
                error = QStringLiteral("Demasiadas columnas en la línea ") + QString::number(numero) + QStringLiteral(" de ")
                        + nombreIni + QStringLiteral(": ") + l.left(80) + QStringLiteral(" (hasta ")
                        + QString::number(LectorPlanilla::MaximoColumnas) + QStringLiteral(" columnas, Col1 a Col")
                        + QString::number(LectorPlanilla::MaximoColumnas) + QLatin1Char(')');
                return false;
            }
            // "Importe Double Width 12" gives name Importe, type Double and width 12. Missing
            // words come back as empty texts, so a column may have no type.
            const QStringList w = v.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            Esquema::Col c;
            c.nombre = w.value(0);
            c.tipo = w.value(1);
            const int a = w.indexOf(QRegularExpression(QStringLiteral("^Width$"), QRegularExpression::CaseInsensitiveOption));
            if (a >= 0) {
                bool ok = false;
                c.ancho = w.value(a + 1).toInt(&ok);
                // A Width with nothing after it reads as an empty text, which fails the conversion
                // and is refused just like 0 or 65536.
                if (!ok || c.ancho < 1 || c.ancho > kAnchoMaximo) {
                    error = QStringLiteral("Ancho de columna inválido en la línea ") + QString::number(numero)
                            + QStringLiteral(" de ") + nombreIni + QStringLiteral(": ") + l.left(80)
                            + QStringLiteral(" (de 1 a ") + QString::number(kAnchoMaximo) + QLatin1Char(')');
                    return false;
                }
            }
            cols[k.mid(3).toInt()] = c;
        }
    }
    // The map yields ascending numbers and gaps close up: Col1 and Col3 become positions 0 and 1.
    for (const auto& [n, c] : cols) e.columnas.push_back(c);
    // Checked after the whole section because Format may come after the Col lines.
    if (hallada && e.fijo)
        for (const auto& c : e.columnas)
            if (c.ancho < 1) {
                error = QStringLiteral("La columna ") + c.nombre + QStringLiteral(" de la sección [") + archivo + QStringLiteral("] de ")
                        + nombreIni + QStringLiteral(" no tiene ancho (Width), que el formato FixedLength necesita.");
                return false;
            }
    return hallada;
}

// Splits one record that Registros has already isolated. With a semicolon, a;"b;c";"d ""e""" gives
// a, then b;c, then d "e". There is always at least one field, and a separator at the end adds an
// empty one.
QStringList PartirCsv(const QString& linea, QChar sep)
{
    QStringList r;
    QString campo;
    bool comillas = false;
    for (int i = 0; i < linea.size(); ++i) {
        const QChar ch = linea[i];
        if (comillas) {
            if (ch == QLatin1Char('"')) {
                // Two quotes inside a quoted field stand for one; the extra step skips the second,
                // which would otherwise close the field.
                if (i + 1 < linea.size() && linea[i + 1] == QLatin1Char('"')) {
                    campo += ch;
                    ++i;
                } else {
                    comillas = false;
                }
            } else {
                campo += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            comillas = true;
        } else if (ch == sep) {
            r << campo;
            campo.clear();
        } else {
            campo += ch;
        }
    }
    r << campo;
    return r;
}

// Records of a delimited text, handed one by one with the line of the file
// each starts on (a quoted field may hold line breaks); empty records are
// passed over. A quote still open at the end of the text gives the line
// where it opened in abierta (else 0). Stops when cada answers false.
void Registros(const QString& texto, int& abierta, const std::function<bool(const QString&, int)>& cada)
{
    // Quotes are followed only to know which line breaks end a record. They stay in the record,
    // and PartirCsv interprets them afterwards.
    QString actual;
    bool comillas = false;
    int linea = 1, inicio = 1;
    abierta = 0;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar ch = texto[i];
        if (ch == QLatin1Char('"')) {
            // A plain toggle also copes with doubled quotes: the first closes, the second reopens,
            // and the state is as before.
            comillas = !comillas;
            if (comillas) abierta = linea;
        }
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            const bool crlf = ch == QLatin1Char('\r') && i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\n');
            if (!comillas) {
                // Skips the LF of a CR LF pair, which would otherwise be counted as another line.
                if (crlf) ++i;
                if (!actual.isEmpty() && !cada(actual, inicio)) return;
                actual.clear();
                inicio = ++linea;
                continue;
            }
            // Inside quotes both characters of a CR LF stay in the field but count as one line:
            // the CR is passed over here and the LF adds the line. A lone CR counts by itself.
            if (ch == QLatin1Char('\n') || !crlf) ++linea;
        }
        actual += ch;
    }
    // abierta holds the line of the latest opening quote, so it is cleared once the text ends with
    // quotes closed. A return from inside the loop skips this and may leave a line behind.
    if (!comillas) abierta = 0;
    // Hands over a last record that has no line break after it; one with its quote still open is
    // held back.
    if (!actual.isEmpty() && !comillas) cada(actual, inicio);
}

// A plain decimal number (digits with an optional sign, point and exponent):
// "NaN", "inf" and hexadecimal forms are texts.
bool NumeroSimple(const QString& t, double& n, QChar decimal = QLatin1Char('.'))
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString x = t.trimmed();
    // With a decimal comma, 1,5 becomes 1.5. Thousands marks are not accepted: 1.234,5 becomes
    // 1.234.5, fails the expression and stays a text.
    if (decimal != QLatin1Char('.')) x.replace(decimal, QLatin1Char('.'));
    if (!re.match(x).hasMatch()) return false;
    bool ok = false;
    n = x.toDouble(&ok);
    // 1e999 has the right form but no finite value, so it is not taken as a number.
    return ok && std::isfinite(n);
}

// A value of a typed column. A text that is not of the column's kind keeps
// the text as read; a date that is no date leaves ok false.
QVariant Convierte(const QString& t, const QString& tipo, QChar decimal, bool& ok)
{
    ok = true;
    const QString v = t.trimmed();
    // Blank cells become null in typed and text columns alike, so an empty date is not reported as
    // invalid.
    if (v.isEmpty()) return {};
    const QString k = tipo.toLower();
    // "12" becomes 12, while "12.0" or a number beyond 64 bits comes back as the untrimmed text.
    if (k == QLatin1String("long") || k == QLatin1String("integer") || k == QLatin1String("short") || k == QLatin1String("byte")) {
        static const QRegularExpression entero(QStringLiteral("^[+-]?\\d+$"));
        bool es = false;
        const qlonglong n = v.toLongLong(&es);
        return es && entero.match(v).hasMatch() ? QVariant(n) : QVariant(t);
    }
    if (k == QLatin1String("double") || k == QLatin1String("single") || k == QLatin1String("float") || k == QLatin1String("currency")) {
        double n = 0;
        return NumeroSimple(v, n, decimal) ? QVariant(n) : QVariant(t);
    }
    if (k == QLatin1String("date") || k == QLatin1String("datetime")) {
        // The formats are tried in turn and must match the whole text. 31/02/2024 fits none, so ok
        // is cleared and the caller can refuse the file.
        for (const char* f : {"dd/MM/yyyy", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "yyyy-MM-dd HH:mm:ss"}) {
            const QDateTime d = QDateTime::fromString(v, QString::fromLatin1(f));
            // A time of midnight is dropped and a plain date is stored, so 05/03/2024 and
            // 05/03/2024 00:00:00 give the same value.
            if (d.isValid()) return d.time() == QTime(0, 0) ? QVariant(d.date()) : QVariant(d);
        }
        ok = false;
        return t;
    }
    // Unlike the other kinds there is no fallback to text: whatever is not 1 or true is false.
    if (k == QLatin1String("bit")) return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return t;
}


// The order of the stages matters: the schema is read before the bytes are decoded because it may
// set the character set, the separator and the fixed format. Apart from the folder check, which
// ConexionTexto reports, the failures after it show their own message here and return false.
bool LeeArchivoTexto(RecordsetGrilla& rs, const QString& carpeta, const QString& propiedades, const QString& archivo,
                     int indiceOptimizar)
{
    Q_UNUSED(indiceOptimizar);   // every field is searched in memory
    const QString titulo = QStringLiteral("Abrir Archivo de Texto");
    ConexionArchivoTexto con;
    if (!ConexionTexto(con, carpeta, propiedades)) return false;
    QString nombre = archivo.trimmed();
    // Accepts the table form of the name, [ventas.csv], as well as the bare one.
    if (nombre.startsWith(QLatin1Char('[')) && nombre.endsWith(QLatin1Char(']'))) nombre = nombre.mid(1, nombre.size() - 2);
    // the file must lie in the folder: a name is not a path
    if (nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\')) || nombre == QLatin1String("..")) {
        CajaError(QStringLiteral("Nombre de archivo inválido: ") + nombre, 3044, titulo);
        return false;
    }
    QByteArray bytes;
    QString error;
    if (!LeeDeCarpeta(carpeta, nombre, kMaximoTexto, bytes, error)) {
        CajaError(error, 3011, titulo);
        return false;
    }
    Esquema e;
    const bool conEsquema = LeeEsquema(carpeta, nombre, e, error);
    // The result of LeeEsquema is false both for no section and for an unreadable schema; only the
    // text tells them apart.
    if (!error.isEmpty()) {
        CajaError(error, 3011, titulo);
        return false;
    }
    QString texto;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // A schema section decides over a byte order mark: the mark alone selects UTF-8 only when
    // there is no section. When UTF-8 is chosen, the three bytes of the mark are cut so that they
    // do not end up in the first heading.
    if (e.juego.contains(QLatin1String("65001")) || e.juego.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || (!conEsquema && bom)) {
        texto = QString::fromUtf8(bom ? bytes.mid(3) : bytes);
    } else if (!conEsquema) {
        // without a schema a text that is valid UTF-8 is taken as UTF-8
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        texto = utf8.decode(bytes);
        // The whole text is decoded again, not just the bad part, so one file does not mix two
        // encodings.
        if (utf8.hasError()) texto = Ansi::Decodificar(bytes);
    } else {
        texto = Ansi::Decodificar(bytes);
    }
    // The raw bytes can be as large as the file limit, so they are released before the rows are
    // built.
    bytes.clear();
    std::vector<std::vector<QVariant>> filas;
    std::vector<int> lineas;   // line of the file each row starts on
    // the cells held are counted as the rows are split: a file of a few
    // hundred KB may hold millions of empty fields
    qint64 celdas = 0;
    // Filled by agrega when a limit is passed; while it is empty, splitting ended for some other
    // reason.
    QString exceso;
    // Shared by the fixed and delimited loops. Returning false tells either of them to stop, with
    // the reason left in exceso.
    auto agrega = [&](const QString& registro, int linea) {
        std::vector<QVariant> fila;
        if (e.fijo) {
            qsizetype p = 0;
            for (const auto& c : e.columnas) {
                // Cutting past the end of a short line gives an empty text: AB12 with widths 2, 2
                // and 5 yields AB, 12 and an empty field, so each row has a cell for each schema
                // column.
                fila.push_back(registro.mid(p, c.ancho));
                p += c.ancho;
            }
        } else {
            const QStringList campos = PartirCsv(registro, e.separador);
            if (campos.size() > LectorPlanilla::MaximoColumnas) {
                exceso = QStringLiteral("La línea ") + QString::number(linea) + QStringLiteral(" del archivo ") + nombre + QStringLiteral(" tiene ")
                         + QString::number(campos.size()) + QStringLiteral(" campos (hasta ")
                         + QString::number(LectorPlanilla::MaximoColumnas) + QStringLiteral(").");
                return false;
            }
            for (const QString& c : campos) fila.push_back(c);
        }
        // The extra one stands for the row itself, so 1,000 rows of 3 fields count 4,000 and a
        // file of very many tiny rows also meets the limit.
        celdas += qint64(fila.size()) + 1;
        if (celdas > LectorPlanilla::MaximoCeldas) {
            exceso = QStringLiteral("El archivo ") + nombre + QStringLiteral(" tiene más de ") + QString::number(LectorPlanilla::MaximoCeldas)
                     + QStringLiteral(" campos; se pasa en la línea ") + QString::number(linea) + QLatin1Char('.');
            return false;
        }
        filas.push_back(std::move(fila));
        // Kept index for index with filas, so a bad date can be reported by its line in the file
        // even after blank lines were skipped.
        lineas.push_back(linea);
        return true;
    };
    // In fixed format quotes mean nothing, so each physical line is a record and Registros is not
    // used.
    if (e.fijo) {
        int n = 0;
        qsizetype p = 0;
        while (p <= texto.size()) {
            // lines end in CR LF, LF or CR
            qsizetype f = p;
            while (f < texto.size() && texto[f] != QLatin1Char('\n') && texto[f] != QLatin1Char('\r')) ++f;
            // Empty lines are counted but not stored, which keeps the reported numbers equal to
            // those of the file.
            ++n;
            if (f > p && !agrega(texto.mid(p, f - p), n)) break;
            if (f + 1 < texto.size() && texto[f] == QLatin1Char('\r') && texto[f + 1] == QLatin1Char('\n')) ++f;
            p = f + 1;
        }
    } else {
        int abierta = 0;
        Registros(texto, abierta, agrega);
        // exceso is tested first because Registros, when stopped early, can leave in abierta the
        // line of a quote that was closed properly.
        if (exceso.isEmpty() && abierta > 0) {
            CajaError(QStringLiteral("El archivo ") + nombre + QStringLiteral(" tiene unas comillas sin cerrar desde la línea ")
                          + QString::number(abierta) + QStringLiteral(": no se lee."),
                      3011, titulo);
            return false;
        }
    }
    texto.clear();
    if (!exceso.isEmpty()) {
        CajaError(exceso, 3011, titulo);
        return false;
    }
    // A section that lists no columns goes to the other branch, still with its heading, separator
    // and format settings in force.
    if (conEsquema && !e.columnas.empty()) {
        // the schema names and types the columns
        std::vector<CampoGrilla> campos;
        for (const auto& c : e.columnas) {
            CampoGrilla k;
            k.Name = c.nombre;
            const QString t = c.tipo.toLower();
            k.Type = t == QLatin1String("text") || t == QLatin1String("char") || t == QLatin1String("memo") ? TipoCampo::Texto
                     : t == QLatin1String("date") || t == QLatin1String("datetime")                       ? 7
                     : t == QLatin1String("bit")                                                           ? TipoCampo::SiNo
                     : t == QLatin1String("double") || t == QLatin1String("single") || t == QLatin1String("float")
                             || t == QLatin1String("currency")
                         ? TipoCampo::Doble
                         : TipoCampo::Entero;
            // Stays 0 without a Width, which is the recordset's value for an unknown size.
            k.DefinedSize = c.ancho;
            campos.push_back(k);
        }
        // every row is as wide as the schema
        if (qint64(filas.size()) * qint64(campos.size()) > LectorPlanilla::MaximoCeldas) {
            CajaError(QStringLiteral("El archivo ") + nombre + QStringLiteral(" con las ") + QString::number(campos.size())
                          + QStringLiteral(" columnas de su Schema.ini daría más de ") + QString::number(LectorPlanilla::MaximoCeldas)
                          + QStringLiteral(" celdas."),
                      3011, titulo);
            return false;
        }
        // No new strings are counted, since the values are converted from cells that are already
        // texts.
        const QString exceso = ExcesoRecordset(qint64(filas.size()), qint64(campos.size()), 0);
        if (!exceso.isEmpty()) {
            CajaError(QStringLiteral("El archivo ") + nombre + QStringLiteral(" tendría, con las columnas de su Schema.ini, ") + exceso, 3011,
                      titulo);
            return false;
        }
        rs = RecordsetGrilla::EnMemoria(campos, 3);
        // The names come from the schema, so a heading line in the file is only skipped.
        for (size_t i = e.encabezado ? 1 : 0; i < filas.size(); ++i) {
            std::vector<QVariant> v(campos.size());
            // Fields beyond the schema are dropped, and those a short row lacks stay null.
            for (size_t c = 0; c < campos.size() && c < filas[i].size(); ++c) {
                bool ok = true;
                v[c] = Convierte(filas[i][c].toString(), e.columnas[c].tipo, e.decimal, ok);
                // One bad date rejects the whole file, whereas a bad number is kept as text. Rows
                // before it are already in rs, so rs is emptied before returning.
                if (!ok) {
                    CajaError(QStringLiteral("Fecha inválida en la línea ") + QString::number(lineas[i]) + QStringLiteral(" del archivo ")
                                  + nombre + QStringLiteral(", columna ") + e.columnas[c].nombre + QStringLiteral(": ")
                                  + filas[i][c].toString().left(40),
                              3011, titulo);
                    rs = RecordsetGrilla();
                    return false;
                }
            }
            // Each source row is freed as soon as it is converted, so the texts and the recordset
            // are not both held whole.
            std::vector<QVariant>().swap(filas[i]);
            rs.AgregarFila(v);
        }
        rs.MoveFirst();
    } else {
        // a CSV with its header row: a column of plain numbers is typed, any
        // other keeps its texts exactly as read
        // (row by row over the cells there are: a short row costs nothing)
        size_t ancho = 0;
        for (const auto& f : filas) ancho = std::max(ancho, f.size());
        const size_t primera = e.encabezado && !filas.empty() ? 1 : 0;
        // Starts at 1 and can only be cleared. Blanks do not clear it: 1, blank and 2.5 remain
        // numeric, while 1 and N/A make the column text.
        std::vector<char> numeros(ancho, 1);
        for (size_t f = primera; f < filas.size(); ++f)
            for (size_t c = 0; c < filas[f].size(); ++c) {
                if (!numeros[c]) continue;
                double n = 0;
                const QString t = filas[f][c].toString();
                numeros[c] = t.trimmed().isEmpty() || NumeroSimple(t, n);
            }
        // A second pass is needed because a column is known to be numeric only after its last row
        // has been seen.
        for (size_t f = 0; f < filas.size(); ++f)
            for (size_t c = 0; c < filas[f].size(); ++c) {
                QVariant& v = filas[f][c];
                const QString t = v.toString();
                double n = 0;
                // Blanks become null because RecordsetDeFilas skips nulls when typing, while an
                // empty string would turn a numeric column into text. Headings are not converted,
                // so one that reads 2024 stays a text.
                if (t.trimmed().isEmpty()) v = QVariant();
                else if (numeros[c] && f >= primera && NumeroSimple(t, n)) v = n;
            }
        QString error;
        if (!RecordsetDeFilas(std::move(filas), e.encabezado, rs, &error)) {
            rs = RecordsetGrilla();
            CajaError(QStringLiteral("No se puede leer el archivo ") + nombre + QStringLiteral(": ") + error, 3011, titulo);
            return false;
        }
    }
    // An empty file returns false like a failure, but here rs is left holding the recordset just
    // built, with its fields and no rows.
    if (rs.RecordCount() == 0) {
        Interfaz::MsgBox(QStringLiteral("El archivo: ") + nombre + QStringLiteral("\r\n\r\nen: ") + carpeta
                             + QStringLiteral("\r\n\r\nEsta vació o no contiene registros !!!"),
                         Interfaz::vbCritical, QStringLiteral("Abriendo Archivo de Texto"));
        return false;
    }
    return true;
}

} // namespace

// The try surrounds the whole read, so an allocation refused while reading, decoding, splitting or
// building ends in a box and an empty recordset.
bool AbrirArchivoTexto(RecordsetGrilla& rs, const QString& carpeta, const QString& propiedades, const QString& archivo,
                       int indiceOptimizar)
{
    try {
        return LeeArchivoTexto(rs, carpeta, propiedades, archivo, indiceOptimizar);
    } catch (const std::bad_alloc&) {
        rs = RecordsetGrilla();
        CajaError(QStringLiteral("No hay memoria suficiente para leer el archivo ") + archivo, 7,
                  QStringLiteral("Abrir Archivo de Texto"));
        return false;
    }
}

// ---------------------------------------------------------------- columns and copies

bool ControlaCampos(clsConexion& destino, clsConexion& origen, const QString& tabla)
{
    // the name reaches SQL unquoted: it must be a plain (optionally qualified) identifier
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!ident.match(tabla.trimmed()).hasMatch()) {
        Interfaz::MsgBox(QStringLiteral("Nombre de tabla inválido: ") + tabla, Interfaz::vbExclamation,
                         QStringLiteral("Control de Campos"));
        return false;
    }
    // The condition is never true, so the statement brings the column list of each table without
    // any rows.
    const QString sql = QStringLiteral("SELECT * FROM ") + tabla.trimmed() + QStringLiteral(" WHERE 1=2");
    Recordset d, o;
    AbrirRecordset(d, sql, 3, 3, destino);
    AbrirRecordset(o, sql, 3, 3, origen);
    const QStringList dest = d.FieldNames();
    QString faltan;
    for (const QString& campo : o.FieldNames()) {
        const QString c = campo.trimmed().toUpper();
        bool esta = false;
        // A destination name matches when it ends with the source name, case ignored: T.COD in the
        // destination answers for cod in the origin.
        for (const QString& x : dest)
            if (x.toUpper().endsWith(c)) esta = true;
        // The missing names are gathered in full, so one message lists them together.
        if (!esta) faltan += campo + QStringLiteral("\r\n");
    }
    // Both recordsets are closed before the message waits for the user.
    d.Close();
    o.Close();
    if (faltan.isEmpty()) return true;
    Interfaz::MsgBox(QStringLiteral("Los Siguientes Campos No Existen en la Tabla de Destino ") + tabla
                         + QStringLiteral("\r\n\r\n") + faltan,
                     Interfaz::vbExclamation, QStringLiteral("Control de Campos"));
    return false;
}

// Copies by field name and skips fields the destination lacks. With modo -1 it overwrites the
// destination's current row with the origin's current row, so both must be positioned; with other
// values it appends all the rows of origen.
void CopiaCampos(RecordsetGrilla& destino, RecordsetGrilla& origen, int modo)
{
    auto copia = [&]() {
        for (int i = 0; i < origen.FieldCount(); ++i) {
            const int k = destino.FieldIndex(origen.Campo(i).Name);
            if (k >= 0) destino.SetField(k, origen.Field(i));
        }
    };
    if (modo == -1) {
        copia();
        return;
    }
    for (origen.MoveFirst(); !origen.Eof(); origen.MoveNext()) {
        // SetField writes to the current row, so this relies on the row just added being the
        // current one. Fields without a match keep what the empty row gave them.
        destino.AgregarFila({});
        copia();
    }
    // The position origen had on entry is not restored; it ends on its first row.
    origen.MoveFirst();
}

namespace {
// Only the first character decides, as an upper-case letter: A is 65 - 65 = 0 and C is 2. A blank
// text or a position outside the fields gives -1.
int IndiceLetra(const RecordsetGrilla& rs, const QString& letra)
{
    if (letra.trimmed().isEmpty()) return -1;
    const int i = letra.trimmed()[0].unicode() - 65;
    return i < 0 || i >= rs.FieldCount() ? -1 : i;
}
} // namespace

// Reads the current row, so the caller moves through rs. A column that does not exist and a null
// value both give an empty text.
QString ValorColumnaPlanilla(const RecordsetGrilla& rs, const QString& letra)
{
    const int i = IndiceLetra(rs, letra);
    if (i < 0) return {};
    const QVariant v = rs.Field(i);
    if (v.isNull() || !v.isValid()) return {};
    // A date column shows the day without its time. A date in a text column was already turned
    // into text by ComoTexto when the sheet was loaded, and keeps its time.
    if (rs.Campo(i).Type == 7) {
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return ComoTexto(v).trimmed();
}

// Gives the heading under which the column was loaded, so a sheet column with a blank heading
// answers with its F name. A letter outside the fields gives an empty text.
QString NombreColumnaPlanilla(const RecordsetGrilla& rs, const QString& letra)
{
    const int i = IndiceLetra(rs, letra);
    return i < 0 ? QString() : rs.Campo(i).Name.trimmed();
}

} // namespace RutinasBaseDatos
