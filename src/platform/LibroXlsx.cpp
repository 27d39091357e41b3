/*
 * Builds an .xlsx workbook through libxlsxwriter, keeping beside it what the library does not
 * track: formats already made, the widest text per column, the text columns, and what was cut or
 * left out. Crear opens the workbook, Escribir and Combinar fill it, and Cerrar sets the widths
 * and produces the file. ColumnaTexto has to come after Crear, which starts a fresh state, and
 * before the cells it should affect. Failures along the way are remembered and make Cerrar remove
 * the file.
 */
#include "platform/LibroXlsx.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QMap>
#include <algorithm>
#include <map>
#include <xlsxwriter.h>

// State of one workbook. The library pointers are null when none is open, and the counts outlive
// Cerrar so that Recortes can still report them.
struct LibroXlsx::Datos {
    lxw_workbook* libro = nullptr;
    lxw_worksheet* hoja = nullptr;
    QString archivo;
    std::map<QString, lxw_format*> formatos;
    // Longest content seen per column, in characters, the column counting from 1.
    std::map<int, double> anchos;
    // Only the presence of a column is looked at, not its value.
    std::map<int, bool> texto;
    lxw_format* formatoTexto = nullptr;
    // what was cut or left out, and the first failed write
    int textosCortados = 0, filaTexto = 0, columnaTexto = 0;
    int filasFuera = 0, ultimaFilaFuera = 0, celdasFuera = 0;
    QString fallo;

    // Keeps the first failure alone, with the name of the library call; later ones still return
    // false but do not replace it.
    bool Resultado(lxw_error e, const char* paso)
    {
        if (e == LXW_NO_ERROR) return true;
        if (fallo.isEmpty()) fallo = QString::fromLatin1(paso) + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(e));
        return false;
    }
    // False (and counted) for a cell outside the sheet.
    bool Dentro(int fila, int columna)
    {
        if (fila >= 1 && fila <= MaximoFilas && columna >= 1 && columna <= MaximoColumnas) return true;
        if (fila > MaximoFilas) {
            // Compares with the last excess row only, so a row's cells count it once when they
            // come one after another: three cells of row 1048577 add 1 to filasFuera.
            if (fila != ultimaFilaFuera) ++filasFuera;
            ultimaFilaFuera = fila;
        } else {
            ++celdasFuera;
        }
        return false;
    }
    // The text cut to the format's length (counted in characters, as the format does).
    QByteArray Texto(const QString& t, int fila, int columna, bool& cortado)
    {
        cortado = false;
        // Characters are never more than UTF-16 units, so a text this short needs no counting.
        // 20000 characters outside the basic plane take 40000 units, yet pass the second test
        // whole.
        if (t.size() <= MaximoTexto) return t.toUtf8();
        const QList<uint> u = t.toUcs4();
        if (u.size() <= MaximoTexto) return t.toUtf8();
        cortado = true;
        if (textosCortados++ == 0) {
            filaTexto = fila;
            columnaTexto = columna;
        }
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()), MaximoTexto).toUtf8();
    }

    // Gives equal styles one shared format instead of a new one per cell. The number format comes
    // apart from the style because dates and text columns impose their own.
    lxw_format* Formato(const EstiloCeldaXlsx& e, const QString& numero)
    {
        // The number format goes in last, so a percent sign in it is not taken for a place marker.
        const QString clave = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                  .arg(e.tamanio).arg(e.negrita).arg(e.centrada).arg(e.fondo).arg(e.letra).arg(numero);
        auto it = formatos.find(clave);
        if (it != formatos.end()) return it->second;
        lxw_format* f = workbook_add_format(libro);
        format_set_font_size(f, e.tamanio);
        if (e.negrita) format_set_bold(f);
        if (e.centrada) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        }
        // Swaps the red and blue bytes, since the library wants red in the high one: 0x0000FF
        // (red) becomes 0xFF0000.
        auto rgb = [](qint64 c) {
            return lxw_color_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        };
        if (e.fondo >= 0) {
            format_set_bg_color(f, rgb(e.fondo));
            format_set_pattern(f, LXW_PATTERN_SOLID);
        }
        if (e.letra >= 0) format_set_font_color(f, rgb(e.letra));
        if (!numero.isEmpty()) format_set_num_format(f, numero.toUtf8().constData());
        formatos[clave] = f;
        return f;
    }
    void Ancho(int col, int largo) { anchos[col] = std::max(anchos[col], double(largo)); }
};

LibroXlsx::LibroXlsx() : d_(std::make_unique<Datos>()) {}
// A workbook never passed to Cerrar is discarded along with its file.
LibroXlsx::~LibroXlsx() { Descartar(); }

bool LibroXlsx::Crear(const QString& archivo, const QString& hoja, QString* error)
{
    // Drops a workbook still open, file included; the new Datos also forgets widths, text columns
    // and counts.
    Descartar();
    d_ = std::make_unique<Datos>();
    d_->archivo = archivo;
    d_->libro = workbook_new(QFile::encodeName(archivo).constData());
    if (!d_->libro) {
        if (error) *error = QStringLiteral("No se pudo crear el libro ") + archivo;
        return false;
    }
    const QByteArray n = hoja.trimmed().toUtf8();
    d_->hoja = workbook_add_worksheet(d_->libro, n.isEmpty() ? nullptr : n.constData());
    // The library refuses some names, such as those over 31 characters or holding a slash; the
    // sheet then takes its default name.
    if (!d_->hoja) d_->hoja = workbook_add_worksheet(d_->libro, nullptr);
    return d_->hoja != nullptr;
}

bool LibroXlsx::Escribir(int fila, int columna, const QVariant& valor, const EstiloCeldaXlsx& estilo)
{
    // An empty value counts as written, but leaves no cell and no style behind.
    if (!d_->hoja || valor.isNull() || !valor.isValid()) return true;
    if (!d_->Dentro(fila, columna)) return false;
    const lxw_row_t r = lxw_row_t(fila - 1);
    const lxw_col_t c = lxw_col_t(columna - 1);
    const bool columnaTexto = d_->texto.count(columna) > 0;
    switch (valor.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A plain date becomes midnight, and midnight is shown without a time, so a QDateTime at
        // 00:00:00 also looks like a date. Dates stay dates even in a text column, and the style's
        // own number format is not used.
        const QDateTime t = valor.typeId() == QMetaType::QDate ? QDateTime(valor.toDate(), QTime(0, 0)) : valor.toDateTime();
        lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                        double(t.time().second())};
        const QString f = t.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
        d_->Ancho(columna, f.size());
        return d_->Resultado(worksheet_write_datetime(d_->hoja, r, c, &dt, d_->Formato(estilo, f)), "worksheet_write_datetime");
    }
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        // In a text column the number goes on to the text branch, so it is stored as its digits.
        if (!columnaTexto) {
            d_->Ancho(columna, valor.toString().size());
            return d_->Resultado(worksheet_write_number(d_->hoja, r, c, valor.toDouble(), d_->Formato(estilo, estilo.formato)),
                                 "worksheet_write_number");
        }
        [[fallthrough]];
    default: {
        if (valor.typeId() == QMetaType::Bool && !columnaTexto) {
            // Room for the longest of the two values, FALSE.
            d_->Ancho(columna, 5);
            return d_->Resultado(worksheet_write_boolean(d_->hoja, r, c, valor.toBool(), d_->Formato(estilo, estilo.formato)),
                                 "worksheet_write_boolean");
        }
        const QString t = valor.toString();
        EstiloCeldaXlsx e = estilo;
        // Set on a copy, over whatever number format the caller's style had.
        if (columnaTexto) e.formato = QStringLiteral("@");
        bool cortado = false;
        const QByteArray u = d_->Texto(t, fila, columna, cortado);
        // Only the first line counts for the width, so a long note under a short heading does not
        // widen the column.
        d_->Ancho(columna, int(t.section(QLatin1Char('\n'), 0, 0).size()));
        const bool ok = d_->Resultado(worksheet_write_string(d_->hoja, r, c, u.constData(), d_->Formato(e, e.formato)),
                                      "worksheet_write_string");
        return ok && !cortado;
    }
    }
}

// Columns primera to ultima are both included. The text is not counted in the widths, so a long
// title over several columns does not stretch the first one.
bool LibroXlsx::Combinar(int fila, int primera, int ultima, const QString& texto, const EstiloCeldaXlsx& estilo)
{
    if (!d_->hoja) return true;
    if (!d_->Dentro(fila, primera)) return false;
    // A range running past the last column is shortened rather than refused.
    ultima = std::min(ultima, MaximoColumnas);
    lxw_format* f = d_->Formato(estilo, estilo.formato);
    bool cortado = false;
    const QByteArray u = d_->Texto(texto, fila, primera, cortado);
    bool ok;
    // The library rejects a merge of a single cell, so that case is an ordinary text.
    if (ultima > primera)
        ok = d_->Resultado(worksheet_merge_range(d_->hoja, lxw_row_t(fila - 1), lxw_col_t(primera - 1), lxw_row_t(fila - 1),
                                                 lxw_col_t(ultima - 1), u.constData(), f),
                           "worksheet_merge_range");
    else
        ok = d_->Resultado(worksheet_write_string(d_->hoja, lxw_row_t(fila - 1), lxw_col_t(primera - 1), u.constData(), f),
                           "worksheet_write_string");
    return ok && !cortado;
}

// One line per kind of loss, with figures in Argentine style (32767 as 32.767).
QString LibroXlsx::Recortes() const
{
    const QLocale es(QLocale::Spanish, QLocale::Argentina);
    QStringList r;
    if (d_->textosCortados > 0)
        r << (d_->textosCortados == 1 ? QStringLiteral("Se cortó 1 texto") : QStringLiteral("Se cortaron %1 textos").arg(d_->textosCortados))
                 + QStringLiteral(" de más de %1 caracteres (el primero en el renglón %2, columna %3): la planilla no admite textos más largos.")
                       .arg(es.toString(MaximoTexto), es.toString(d_->filaTexto)).arg(d_->columnaTexto);
    if (d_->filasFuera > 0)
        r << QStringLiteral("No se escribieron %1 renglón(es) posteriores al %2: la planilla no admite más renglones.")
                 .arg(es.toString(d_->filasFuera), es.toString(MaximoFilas));
    if (d_->celdasFuera > 0)
        r << QStringLiteral("No se escribieron %1 celda(s) fuera de las %2 columnas de la hoja.")
                 .arg(es.toString(d_->celdasFuera), es.toString(MaximoColumnas));
    return r.join(QStringLiteral("\r\n"));
}

void LibroXlsx::ColumnaTexto(int columna) { d_->texto[columna] = true; }

// The cell given is the first that scrolls: row 2, column 1 keeps only the top row fixed.
void LibroXlsx::Inmovilizar(int fila, int columna)
{
    if (d_->hoja) worksheet_freeze_panes(d_->hoja, lxw_row_t(fila - 1), lxw_col_t(columna - 1));
}

bool LibroXlsx::Cerrar(QString* error)
{
    if (!d_->libro) return false;
    EstiloCeldaXlsx texto;
    // Two characters of margin, up to 80: a longest text of 30 gives 32, one of 100 gives 80. In
    // text columns the format also covers cells left empty, so what is typed there later stays
    // text.
    for (const auto& [col, ancho] : d_->anchos) {
        lxw_format* f = d_->texto.count(col) ? d_->Formato(texto, QStringLiteral("@")) : nullptr;
        d_->Resultado(worksheet_set_column(d_->hoja, lxw_col_t(col - 1), lxw_col_t(col - 1), std::min(ancho + 2, 80.0), f),
                      "worksheet_set_column");
    }
    // Text columns that received no cell get a fixed width. Their numbers come straight from
    // ColumnaTexto, so the range is checked here; those in anchos already passed Dentro.
    for (const auto& [col, si] : d_->texto)
        if (!d_->anchos.count(col) && col >= 1 && col <= MaximoColumnas)
            d_->Resultado(worksheet_set_column(d_->hoja, lxw_col_t(col - 1), lxw_col_t(col - 1), 10,
                                               d_->Formato(texto, QStringLiteral("@"))),
                          "worksheet_set_column");
    // Writes the file and frees the workbook with its sheet and formats, even on failure, so the
    // pointers kept here must go too.
    const lxw_error e = workbook_close(d_->libro);
    d_->libro = nullptr;
    d_->hoja = nullptr;
    d_->formatos.clear();
    QString fallo = d_->fallo;
    // A failure to close takes precedence over an earlier failed write.
    if (e != LXW_NO_ERROR) fallo = QString::fromUtf8(lxw_strerror(e));
    if (!fallo.isEmpty()) {
        // a workbook with a failed write is not left behind as if whole
        QFile::remove(d_->archivo);
        if (error) *error = QStringLiteral("Error al escribir el libro ") + d_->archivo + QStringLiteral(": ") + fallo;
        return false;
    }
    return true;
}

void LibroXlsx::Descartar()
{
    // After Cerrar there is no workbook, which keeps the destructor from removing the finished
    // file.
    if (!d_->libro) return;
    // libxlsxwriter has no discard: write to the file and remove it
    workbook_close(d_->libro);
    d_->libro = nullptr;
    d_->hoja = nullptr;
    d_->formatos.clear();
    QFile::remove(d_->archivo);
}
