#include "platform/LibroXlsx.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <algorithm>
#include <map>
#include <xlsxwriter.h>

struct LibroXlsx::Datos {
    lxw_workbook* libro = nullptr;
    lxw_worksheet* hoja = nullptr;
    QString archivo;
    std::map<QString, lxw_format*> formatos;
    std::map<int, double> anchos;
    std::map<int, bool> texto;
    lxw_format* formatoTexto = nullptr;

    lxw_format* Formato(const EstiloCeldaXlsx& e, const QString& numero)
    {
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
LibroXlsx::~LibroXlsx() { Descartar(); }

bool LibroXlsx::Crear(const QString& archivo, const QString& hoja, QString* error)
{
    Descartar();
    d_->archivo = archivo;
    d_->libro = workbook_new(QFile::encodeName(archivo).constData());
    if (!d_->libro) {
        if (error) *error = QStringLiteral("No se pudo crear el libro ") + archivo;
        return false;
    }
    const QByteArray n = hoja.trimmed().toUtf8();
    d_->hoja = workbook_add_worksheet(d_->libro, n.isEmpty() ? nullptr : n.constData());
    if (!d_->hoja) d_->hoja = workbook_add_worksheet(d_->libro, nullptr);
    return d_->hoja != nullptr;
}

void LibroXlsx::Escribir(int fila, int columna, const QVariant& valor, const EstiloCeldaXlsx& estilo)
{
    if (!d_->hoja || valor.isNull() || !valor.isValid()) return;
    const lxw_row_t r = lxw_row_t(fila - 1);
    const lxw_col_t c = lxw_col_t(columna - 1);
    const bool columnaTexto = d_->texto.count(columna) > 0;
    switch (valor.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime t = valor.typeId() == QMetaType::QDate ? QDateTime(valor.toDate(), QTime(0, 0)) : valor.toDateTime();
        lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                        double(t.time().second())};
        const QString f = t.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
        worksheet_write_datetime(d_->hoja, r, c, &dt, d_->Formato(estilo, f));
        d_->Ancho(columna, f.size());
        break;
    }
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        if (!columnaTexto) {
            worksheet_write_number(d_->hoja, r, c, valor.toDouble(), d_->Formato(estilo, estilo.formato));
            d_->Ancho(columna, valor.toString().size());
            break;
        }
        [[fallthrough]];
    default: {
        if (valor.typeId() == QMetaType::Bool && !columnaTexto) {
            worksheet_write_boolean(d_->hoja, r, c, valor.toBool(), d_->Formato(estilo, estilo.formato));
            d_->Ancho(columna, 5);
            break;
        }
        const QString t = valor.toString();
        EstiloCeldaXlsx e = estilo;
        if (columnaTexto) e.formato = QStringLiteral("@");
        worksheet_write_string(d_->hoja, r, c, t.toUtf8().constData(), d_->Formato(e, e.formato));
        d_->Ancho(columna, int(t.section(QLatin1Char('\n'), 0, 0).size()));
    }
    }
}

void LibroXlsx::Combinar(int fila, int primera, int ultima, const QString& texto, const EstiloCeldaXlsx& estilo)
{
    if (!d_->hoja) return;
    lxw_format* f = d_->Formato(estilo, estilo.formato);
    if (ultima > primera)
        worksheet_merge_range(d_->hoja, lxw_row_t(fila - 1), lxw_col_t(primera - 1), lxw_row_t(fila - 1),
                              lxw_col_t(ultima - 1), texto.toUtf8().constData(), f);
    else
        worksheet_write_string(d_->hoja, lxw_row_t(fila - 1), lxw_col_t(primera - 1), texto.toUtf8().constData(), f);
}

void LibroXlsx::ColumnaTexto(int columna) { d_->texto[columna] = true; }

void LibroXlsx::Inmovilizar(int fila, int columna)
{
    if (d_->hoja) worksheet_freeze_panes(d_->hoja, lxw_row_t(fila - 1), lxw_col_t(columna - 1));
}

bool LibroXlsx::Cerrar(QString* error)
{
    if (!d_->libro) return false;
    EstiloCeldaXlsx texto;
    for (const auto& [col, ancho] : d_->anchos) {
        lxw_format* f = d_->texto.count(col) ? d_->Formato(texto, QStringLiteral("@")) : nullptr;
        worksheet_set_column(d_->hoja, lxw_col_t(col - 1), lxw_col_t(col - 1), std::min(ancho + 2, 80.0), f);
    }
    for (const auto& [col, si] : d_->texto)
        if (!d_->anchos.count(col))
            worksheet_set_column(d_->hoja, lxw_col_t(col - 1), lxw_col_t(col - 1), 10, d_->Formato(texto, QStringLiteral("@")));
    const lxw_error e = workbook_close(d_->libro);
    d_->libro = nullptr;
    d_->hoja = nullptr;
    d_->formatos.clear();
    if (e != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(e));
        return false;
    }
    return true;
}

void LibroXlsx::Descartar()
{
    if (!d_->libro) return;
    // libxlsxwriter has no discard: write to the file and remove it
    workbook_close(d_->libro);
    d_->libro = nullptr;
    d_->hoja = nullptr;
    d_->formatos.clear();
    QFile::remove(d_->archivo);
}
