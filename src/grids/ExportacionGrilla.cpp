/*
 * Writes grid data out along two separate paths. Ejecuta takes a ProcesoExcel and a recordset,
 * picks a workbook, xls or text branch by the output letter, and lets Recorre drive the row loop,
 * with each branch passing a callback that writes one row. Recorre also reports progress and polls
 * for a stop request, so the branches tell a stop from a failure by whether the request text is
 * empty. EscribeDelimitado and EscribeHtml work instead from the grid's displayed cells, taking
 * rows from FilasGrilla and columns in display order, and report success only once Confirmar
 * returns 0.
 */
#include "grids/ExportacionGrilla.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesArchivos.h"
#include "grids/ClsExcelFile.h"
#include "grids/RutinasGrilla.h"
#include "platform/Ansi.h"
#include "platform/Interfaz.h"
#include "platform/LibroXlsx.h"
#include "platform/Reemplazo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>

namespace ExportacionGrilla {

QString ExtensionSalida(const QString& letra)
{
    if (letra == QLatin1String("C")) return QStringLiteral("csv");
    if (letra == QLatin1String("R")) return QStringLiteral("prn");
    if (letra == QLatin1String("X")) return QStringLiteral("xls");
    return QStringLiteral("txt");
}

QString TextoValor(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return {};
    QString t;
    switch (v.typeId()) {
    case QMetaType::QDate:
        t = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case QMetaType::QDateTime: {
        // one conversion of the moment (each one asks the time zone)
        t = v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // A date-time at exactly midnight is written as a plain date: "05/03/2024 00:00:00" loses
        // its last nine characters and becomes "05/03/2024".
        if (t.endsWith(QLatin1String(" 00:00:00"))) t.chop(9);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 gives "0.3". The
        // result always has a point, which is then swapped for the regional separator: 1234.5
        // becomes "1234,5" where that is a comma.
        t = QString::number(v.toDouble(), 'g', 15);
        const QString sd = RutinasGenerales::SeparadorDecimal;
        if (!sd.isEmpty() && sd != QLatin1String(".")) t.replace(QLatin1Char('.'), sd);
        break;
    }
    case QMetaType::Bool:
        t = v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
        break;
    default:
        t = v.toString();
    }
    while (!t.isEmpty() && t.back() == QLatin1Char(' ')) t.chop(1);
    return t;
}

namespace {

// The separators of a text line, looked at once per file.
struct Separadores {
    QString separador, separadorLista;
    // Single-character copies of the separators, which let AgregaCampo test them in its one pass
    // over the field. They stay null when the separator is empty or longer than one character, and
    // the whole-string searches take over.
    QChar sep, sepLista;
    Separadores(const QString& s, const QString& l)
        : separador(s), separadorLista(l), sep(s.size() == 1 ? s[0] : QChar()), sepLista(l.size() == 1 ? l[0] : QChar())
    {
    }
};

// One field of a text line appended to it (quoted when it must be).
void AgregaCampo(QString& linea, const QString& c, const Separadores& s)
{
    // Two separate decisions: encerrar wraps the field in quotes, comillas also doubles the quotes
    // inside it. A quote sets both, while a separator or line break sets only encerrar, which
    // spares those fields the copy made by replace.
    bool encerrar = false, comillas = false;
    for (const QChar ch : c) {
        if (ch == QLatin1Char('"')) comillas = encerrar = true;
        else if (ch == s.sepLista || ch == s.sep || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) encerrar = true;
    }
    // Reached only for a separator that is not one character long, since the loop above could not
    // have recognised it.
    if (!encerrar && s.sep.isNull() && c.contains(s.separador)) encerrar = true;
    if (!encerrar && s.sepLista.isNull() && !s.separadorLista.isEmpty() && c.contains(s.separadorLista)) encerrar = true;
    if (encerrar) linea += QLatin1Char('"');
    // A field holding 5" pipe comes out as "5"" pipe". The doubling works on a copy, so the
    // caller's text is unchanged.
    if (comillas) linea += QString(c).replace(QStringLiteral("\""), QStringLiteral("\"\""));
    else linea += c;
    if (encerrar) linea += QLatin1Char('"');
}

} // namespace

// Builds the line with the same AgregaCampo that Ejecuta uses, so both quote alike. No line ending
// is added: the fields a;b and c with ";" as separator give "a;b";c.
QString LineaTexto(const QStringList& campos, const QString& separador, const QString& separadorLista)
{
    QString linea;
    const Separadores s(separador, separadorLista);
    bool primero = true;
    for (const QString& c : campos) {
        if (!primero) linea += separador;
        primero = false;
        AgregaCampo(linea, c, s);
    }
    return linea;
}

QString NombreArchivoHoja(const QString& hoja)
{
    // the typed sheet name is part of a file name: no separators, no "..",
    // no characters a file name should not carry
    QString r;
    // Dropping every other character also removes dots and slashes, so "../Ventas 2024" becomes
    // "Ventas 2024". Accented letters stay, because the test is Unicode's and not ASCII's.
    for (const QChar c : hoja.trimmed())
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')) r += c;
    // Trimmed again after the cut to 64 characters, as the cut can fall just after a blank.
    r = r.trimmed().left(64).trimmed();
    return r.isEmpty() ? QStringLiteral("Exportacion") : r;
}

namespace {

// Walks the rows of the chosen kind; fila() is called with rs on each row.
// Returns false when the walk was stopped by a request or a failure.
bool Recorre(ProcesoExcel& p, RecordsetGrilla& rs, int& contador, QString& pedido,
             const std::function<bool()>& fila)
{
    // pending window events are processed every few milliseconds rather than
    // per row: the stop buttons answer as fast, and long exports are not
    // slowed down by the event loop
    QElapsedTimer reloj;
    reloj.start();
    // Handles one row for all three kinds of walk. The order matters: count and label first, then
    // window events, then the row itself, and only then the stop request, so the row in hand is
    // already written when a stop takes effect.
    auto una = [&]() {
        ++contador;
        if (p.progreso)
            p.progreso(contador, QString::number(contador) + QStringLiteral(" de ") + QString::number(p.anunciados)
                                     + QStringLiteral(" renglónes"));
        // The first row processes events at once, so the progress display can appear without
        // waiting out the 25 ms interval.
        if (contador == 1 || reloj.elapsed() >= 25) {
            Interfaz::DoEvents();
            reloj.restart();
        }
        // A failing row leaves before the request is polled, so pedido stays empty. Callers rely
        // on that to tell a failure from a stop by the user.
        if (!fila()) return false;
        if (p.pedido) pedido = p.pedido();
        return pedido.isEmpty();
    };
    if (p.registros == 0) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (!una()) return false;
    } else if (p.registros == 1) {
        for (const QVariant& m : p.marcas) {
            // A bookmark the recordset cannot go to is skipped without being counted, so the final
            // count can be lower than the number of marks.
            if (!rs.SetBookmark(m)) continue;
            if (!una()) return false;
        }
    } else if (!rs.Eof() && !rs.Bof()) {
        // The active row is wherever the recordset stands on entry; nothing here positions it. At
        // Bof or Eof no row is written and the walk still counts as successful.
        return una();
    }
    return true;
}

} // namespace

// Returns true for a discarded export too, so callers must look at pedido as well as the result. A
// "G" request ends the walk early but goes on to the normal closing steps, keeping the rows
// written so far.
bool Ejecuta(ProcesoExcel& p, RecordsetGrilla& rs, QString& pedido, QString* error, QString* archivoEscrito)
{
    pedido.clear();
    int contador = 0;
    const QString ext = ExtensionSalida(p.salida);
    std::vector<int> indices;
    // Field positions are looked up once, before the walk, and kept parallel to p.columnas.
    for (const auto& c : p.columnas) indices.push_back(rs.FieldIndex(c.campo));
    // Finds the column's index by pointer subtraction, so the argument must be a reference to an
    // element of p.columnas itself. A copy of a Columna would give a meaningless index.
    auto campoIdx = [&](const Columna& c) { return indices[&c - p.columnas.data()]; };
    // Stores the reason and yields false, so a failing step can simply return its result.
    auto fallo = [&](const QString& m) {
        if (error) *error = m;
        return false;
    };

    if (p.salida == QLatin1String("E")) {
        QString carpeta = p.carpetaLibro.isEmpty() ? RutinasGenerales::DirectorioTemporal() : p.carpetaLibro;
        if (!carpeta.endsWith(QLatin1Char('/')) && !carpeta.endsWith(QLatin1Char('\\'))) carpeta += QLatin1Char('/');
        const QString nombre = NombreArchivoHoja(p.hoja);
        // The time stamp goes down to the millisecond, so repeated exports of one sheet get
        // different names, such as Ventas_20240305143015123.xlsx.
        const QString ruta = carpeta + nombre + QStringLiteral("_")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".xlsx");
        LibroXlsx libro;
        QString e;
        if (!libro.Crear(ruta, p.hoja, &e)) return fallo(e);
        int fila = 1;
        const int n = int(p.columnas.size());
        const qint64 azul = 16711680, blanco = 16777215;
        EstiloCeldaXlsx cabeza;
        cabeza.negrita = true;
        cabeza.fondo = azul;
        cabeza.letra = blanco;
        // The optional title takes row 1 across all n columns and pushes the headings to row 2.
        // Later rows count from fila, so nothing else depends on whether it is there.
        if (!p.tituloGrilla.isEmpty()) {
            EstiloCeldaXlsx t = cabeza;
            t.centrada = true;
            libro.Combinar(fila, 1, n, p.tituloGrilla, t);
            ++fila;
        }
        for (int j = 0; j < n; ++j) {
            if (TipoCampo::EsTexto(p.columnas[j].tipo)) libro.ColumnaTexto(j + 1);
            EstiloCeldaXlsx t = cabeza;
            // "@" is Excel's text format, which keeps a heading that looks like a number or a date
            // as typed.
            t.formato = QStringLiteral("@");
            libro.Escribir(fila, j + 1, p.columnas[j].titulo, t);
        }
        // Taken before the walk advances fila: 3 with a title row, 2 without one.
        const int primeraDatos = fila + 1;
        EstiloCeldaXlsx normal;
        // The result can be ignored because this callback never fails; only a stop request can end
        // the walk early, and pedido tells which one.
        Recorre(p, rs, contador, pedido, [&]() {
            ++fila;
            for (int j = 0; j < n; ++j) libro.Escribir(fila, j + 1, rs.Field(campoIdx(p.columnas[j])), normal);
            return true;
        });
        if (pedido == QLatin1String("C")) {
            libro.Descartar();
            return true;
        }
        libro.Inmovilizar(primeraDatos, 1);
        if (!libro.Cerrar(&e)) return fallo(e);
        // Set only after the workbook has closed without error, so a discarded or failed workbook
        // reports no path.
        if (archivoEscrito) *archivoEscrito = ruta;
        // the workbook is shown with what fits; the person is told what did not
        const QString recortes = libro.Recortes();
        if (!recortes.isEmpty())
            Interfaz::MsgBox(recortes, Interfaz::vbExclamation, QStringLiteral("Exportación a Excel"));
        QString err;
        // The opener is optional. If it fails, the export returns false although the workbook has
        // been written and its path already handed back.
        if (RutinasGenerales::AbridorExterno && !RutinasGenerales::AbridorExterno(ruta, err)) return fallo(err);
        return true;
    }

    const QString ruta = p.archivo + QLatin1Char('.') + ext;
    // Unlike the workbook branch, the path is handed back before anything is written, so its
    // presence does not prove that the file exists.
    if (archivoEscrito) *archivoEscrito = ruta;

    if (p.salida == QLatin1String("X")) {
        // a BIFF2 sheet holds 65,536 rows: the title row and the data must fit
        if (p.anunciados + 1 > ClsExcelFile::MaximoFilas)
            return fallo(QStringLiteral("La planilla xls admite hasta ") + QString::number(ClsExcelFile::MaximoFilas - 1)
                         + QStringLiteral(" renglónes de datos; se pidieron ") + QString::number(p.anunciados) + QLatin1Char('.'));
        // Created only after the row limit check, so a refused export does not touch an existing
        // file of that name.
        ClsExcelFile x;
        int cod = x.CreateFile(ruta);
        // Turns a step's return code into a bool, 0 being success, and composes the error text
        // with the step's name. Chained with && it stops at the first failure.
        auto codigo = [&](int c, const QString& paso) {
            if (c == 0) return true;
            cod = c;
            if (error) *error = QStringLiteral("Error al escribir ") + ruta + QStringLiteral(" (") + paso
                                + QStringLiteral(")\r\nError Nº: ") + QString::number(c);
            return false;
        };
        // The bold font is set first and the plain one second, matching the use of xlsFont0 for
        // the headings and xlsFont1 for the data below.
        bool ok = codigo(cod, QStringLiteral("CreateFile"))
                  && codigo(x.SetFont(QStringLiteral("Arial"), 8, ClsExcelFile::xlsBold), QStringLiteral("SetFont"))
                  && codigo(x.SetFont(QStringLiteral("Arial"), 8, ClsExcelFile::xlsNoFormat), QStringLiteral("SetFont"));
        for (int j = 0; ok && j < int(p.columnas.size()); ++j)
            ok = codigo(x.WriteValue(ClsExcelFile::xlsText, ClsExcelFile::xlsFont0, ClsExcelFile::xlsLeftAlign,
                                     ClsExcelFile::xlsNormal, 1, j + 1, p.columnas[j].titulo, 0),
                        QStringLiteral("WriteValue"));
        int fila = 1;
        // Recorre returns false both for a stop and for a failed write. Adding the test on pedido
        // makes a stop count as success, while a write error, which leaves pedido empty, stays a
        // failure.
        if (ok)
            ok = Recorre(p, rs, contador, pedido, [&]() {
                ++fila;
                for (int j = 0; j < int(p.columnas.size()); ++j) {
                    const QVariant v = rs.Field(campoIdx(p.columnas[j]));
                    const int t = p.columnas[j].tipo;
                    int c = 0;
                    if (TipoCampo::EsFecha(t) || t == 134) {
                        // Skipping a value leaves its cell blank. The other columns keep their
                        // places because the column number comes from j and not from a running
                        // count.
                        if (v.isNull() || !v.isValid()) continue;
                        c = x.WriteValue(ClsExcelFile::xlsNumber, ClsExcelFile::xlsFont1, ClsExcelFile::xlsCentreAlign,
                                         ClsExcelFile::xlsNormal, fila, j + 1, v, 12);
                    } else if (TipoCampo::EsTexto(t)) {
                        if (v.isNull() || !v.isValid() || v.toString().isEmpty()) continue;
                        c = x.WriteValue(ClsExcelFile::xlsText, ClsExcelFile::xlsFont1, ClsExcelFile::xlsLeftAlign,
                                         ClsExcelFile::xlsNormal, fila, j + 1, v, 0);
                    } else {
                        bool num = false;
                        // Booleans need their own test: their text is "true" or "false", which
                        // would not convert to a number. Other values whose text is not numeric
                        // leave the cell blank.
                        if (v.typeId() == QMetaType::Bool) num = true;
                        else v.toString().trimmed().toDouble(&num);
                        if (v.isNull() || !v.isValid() || !num) continue;
                        c = x.WriteValue(ClsExcelFile::xlsNumber, ClsExcelFile::xlsFont1, ClsExcelFile::xlsRightAlign,
                                         ClsExcelFile::xlsNormal, fila, j + 1, v, 4);
                    }
                    if (!codigo(c, QStringLiteral("WriteValue"))) return false;
                }
                return true;
            }) || !pedido.isEmpty();
        // The file is closed even after a failure, because it has to be closed before it is
        // removed. The closing code is reported only when nothing failed earlier, so the first
        // error is not overwritten.
        const int cierre = x.CloseFile();
        if (ok) ok = codigo(cierre, QStringLiteral("CloseFile"));
        if (!ok || pedido == QLatin1String("C")) QFile::remove(ruta);
        return ok;
    }

    // csv, prn, txt
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fallo(QStringLiteral("No se pudo crear el archivo ") + ruta + QStringLiteral("\r\n") + f.errorString());
    const QString lista = RutinasGenerales::SeparadorLista.isEmpty() ? QStringLiteral(",") : RutinasGenerales::SeparadorLista;
    // Only "T" separates with tabs; the csv and prn outputs both use the list separator.
    const QString sep = p.salida == QLatin1String("T") ? QStringLiteral("\t") : lista;
    bool ok = true;
    // Both separators are passed even for a tabbed file, so a field holding the list separator is
    // quoted there too.
    const Separadores separadores(sep, lista);
    // one line and one buffer for the whole file: nothing allocated per row
    QString linea;
    QByteArray buffer;
    // Room for the 1 MiB flush threshold plus 64 KiB, so the line that crosses the threshold
    // normally fits without the buffer growing.
    buffer.reserve((1 << 20) + (1 << 16));
    auto vuelca = [&]() {
        // A short write clears ok, and nothing sets it again, so one failed flush condemns the
        // whole file.
        if (!buffer.isEmpty() && f.write(buffer) != buffer.size()) ok = false;
        // resize(0) keeps the reserved memory for the next batch, which clear() would release.
        buffer.resize(0);
    };
    auto escribe = [&]() {
        linea += QLatin1String("\r\n");
        Ansi::Agregar(buffer, linea);
        linea.resize(0);
        if (buffer.size() > (1 << 20)) vuelca();
        // Returning ok makes Recorre stop at the first failed flush instead of walking the
        // remaining rows.
        return ok;
    };
    for (size_t j = 0; j < p.columnas.size(); ++j) {
        if (j) linea += sep;
        AgregaCampo(linea, p.columnas[j].titulo, separadores);
    }
    escribe();
    Recorre(p, rs, contador, pedido, [&]() {
        for (size_t j = 0; j < p.columnas.size(); ++j) {
            if (j) linea += sep;
            AgregaCampo(linea, TextoValor(rs.Field(indices[j])), separadores);
        }
        return escribe();
    });
    // Writes the last partial batch; a small export reaches the file only here.
    vuelca();
    f.close();
    // Checked after close(), since closing flushes QFile's own buffer and can still fail, for
    // instance on a full disk.
    if (!ok || f.error() != QFileDevice::NoError) {
        QFile::remove(ruta);
        return fallo(QStringLiteral("Error al escribir el archivo ") + ruta);
    }
    if (pedido == QLatin1String("C")) QFile::remove(ruta);
    return true;
}

// ---------------------------------------------------------------- file dialog outputs

std::vector<int> FilasGrilla(Grilla& grilla, int registros)
{
    std::vector<int> filas;
    if (registros == 0) {
        // In this mode the source is read to the end before the count below is taken, so that the
        // count covers every row.
        if (grilla.DataMode == 0) grilla.DataSource.LeerTodo();
        const int n = grilla.FilasMostradas();
        for (int f = 0; f < n; ++f) filas.push_back(f);
    } else if (registros == 1) {
        for (const auto& m : grilla.SelBookmarks) {
            const int f = grilla.FilaDeMarca(m);
            // Selected rows keep the order of the selection, not that of the screen. Marks that no
            // longer match a row are left out, so the caller's row count may be smaller than the
            // selection.
            if (f >= 0) filas.push_back(f);
        }
    } else if (grilla.FilaActual() >= 0) {
        filas.push_back(grilla.FilaActual());
    }
    return filas;
}

namespace {
// Lists column indices in display order, so a file follows the arrangement on screen. Positions
// that yield a negative index are left out.
std::vector<int> ColumnasVisibles(const Grilla& g)
{
    std::vector<int> r;
    for (int p = 0; p < g.CantidadColumnas(); ++p) {
        const int i = g.ColumnaEnPosicion(p);
        if (i >= 0) r.push_back(i);
    }
    return r;
}
} // namespace

int EscribeDelimitado(Grilla& grilla, const QString& ruta, const QString& delimitador, const QString& entrecomillado,
                      bool encabezado, int registros, QString* error)
{
    Reemplazo f(ruta);
    if (!f.Abierto()) {
        if (error) *error = FalloEscritura(ruta, f.Error());
        return -1;
    }
    const auto cols = ColumnasVisibles(grilla);
    // Takes its text by value because replace changes it in place. With a quote character every
    // field is enclosed, so O'Brien with ' gives 'O''Brien'.
    auto campo = [&](QString t) {
        if (!entrecomillado.isEmpty()) return entrecomillado + t.replace(entrecomillado, entrecomillado + entrecomillado) + entrecomillado;
        // without a quote character, a value that would break the line is quoted
        if (t.contains(delimitador) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n')))
            return QLatin1Char('"') + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
        return t;
    };
    auto linea = [&](const std::function<QString(int)>& celda) {
        QStringList l;
        for (int i : cols) l << campo(celda(i));
        f.Escribir(Ansi::Codificar(l.join(delimitador) + QStringLiteral("\r\n")));
    };
    // The headings pass through the same lambda as the data, so they are quoted and separated
    // alike. They are not part of the returned row count.
    if (encabezado) linea([&](int i) { return grilla.Columna(i).Caption; });
    const auto filas = FilasGrilla(grilla, registros);
    for (int r : filas) linea([&](int i) { return grilla.TextoCelda(r, i); });
    // Results of the single writes are not looked at; success is decided here, and the caller gets
    // the row count only after it.
    if (const int e = f.Confirmar(); e != 0) {
        if (error) *error = FalloEscritura(ruta, e);
        return -1;
    }
    return int(filas.size());
}

QString EscapaHtml(const QString& texto) { return texto.toHtmlEscaped(); }

// Builds the whole page in memory and writes it in one go, so memory use grows with the number of
// rows.
int EscribeHtml(Grilla& grilla, const QString& ruta, const QString& tag, int registros, QString* error)
{
    Reemplazo f(ruta);
    if (!f.Abierto()) {
        if (error) *error = FalloEscritura(ruta, f.Error());
        return -1;
    }
    const auto cols = ColumnasVisibles(grilla);
    QString h = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>")
                + EscapaHtml(tag) + QStringLiteral("</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n");
    // A blank tag leaves out the caption, while the title element above is written in any case.
    if (!tag.trimmed().isEmpty()) h += QStringLiteral("<caption>") + EscapaHtml(tag) + QStringLiteral("</caption>\r\n");
    h += QStringLiteral("<tr>");
    for (int i : cols) h += QStringLiteral("<th>") + EscapaHtml(grilla.Columna(i).Caption) + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\r\n");
    const auto filas = FilasGrilla(grilla, registros);
    for (int r : filas) {
        h += QStringLiteral("<tr>");
        for (int i : cols) h += QStringLiteral("<td>") + EscapaHtml(grilla.TextoCelda(r, i)) + QStringLiteral("</td>");
        h += QStringLiteral("</tr>\r\n");
    }
    h += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    // The encoding must stay in step with the charset declared in the page's head.
    f.Escribir(h.toUtf8());
    if (const int e = f.Confirmar(); e != 0) {
        if (error) *error = FalloEscritura(ruta, e);
        return -1;
    }
    return int(filas.size());
}

} // namespace ExportacionGrilla
