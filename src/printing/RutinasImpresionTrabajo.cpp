// Print jobs: opening, pages, lines and closing on every output.
#include "printing/ImpresoraLogica.h"
#include "printing/RutinasImpresion.h"
#include "printing/RutinasImpresionInterno.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/ImpresoraFiscal.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/TablasInicio.h"
#include "data/Vb.h"
#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "platform/Impresoras.h"
#include "platform/Interfaz.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QThread>
#include <map>
#include <cmath>

namespace RutinasImpresion {

// The job as the forms see it: EligeImpresora takes the dialog's choice from here, and
// MuestraPantalla leaves a copy for the viewer.
TrabajoImpresion TrabajoSalida;
// Cells of the line for the spreadsheet and delimited outputs, used from index 1. The first
// character can give the type: # a number, | a date, $ a text; a cell without one is text. They
// are emptied once written, so the caller fills them again for each line.
std::array<QString, 256> CeldasRenglon;
// Left here by AplicaEstiloColumna in its "C" mode: the cell, with printer codes around it on a
// text printer.
QString TextoCelda;
QString SalidaPreseleccionada;
QString FuenteCodigoBarras;

// The forms and file makers are plugged in from outside. Until then these are empty, and the code
// tests them before calling.
std::function<void()> MostrarFRMImpresoras;
std::function<std::unique_ptr<ArchivoExcelBiff>()> CreaArchivoExcel;
std::function<std::unique_ptr<LibroExcel>()> CreaLibroExcel;
// Returns false when no opener has been plugged in.
std::function<bool(const QString&)> AbrirConEscritorio = [](const QString& ruta) {
    QString error;
    return RutinasGenerales::AbridorExterno && RutinasGenerales::AbridorExterno(ruta, error);
};
int EsperaArchivoPDFMs = 6000;

namespace Interno {
// Each object belongs to the job being printed and is released by FinImpresion. There is one of
// each, so two jobs of the same output cannot be open together.
std::unique_ptr<ArchivoExcelBiff> ArchivoExcel;
std::unique_ptr<LibroExcel> Libro;
std::unique_ptr<QTextDocument> DocumentoWord;
// Characters sent to the port since the last line break, kept between calls because one line may
// be written in pieces.
int ColumnaPuerto = 0;
bool PlanillaDetenida = false;
} // namespace Interno

using namespace Interno;
using RutinasGenerales::RespuestaFormulario;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The answer "FIN" marks a listing given up by the person or stopped by an error; FinImpresion
// then discards the result instead of showing it.
bool Fin() { return RespuestaFormulario == QStringLiteral("FIN"); }

// The output letter as one character (0 for any other text): the line
// routines test it on every line.
char16_t Letra(const QString& salida) { return salida.size() == 1 ? salida[0].unicode() : 0; }

// Pending window events every few milliseconds rather than on every line:
// the cancel button answers as fast, and a long listing is not slowed down
// by the event loop. A job's first page always lets them through.
QElapsedTimer relojEventos;
void EventosPendientes()
{
    // AbreImpresora invalidates the clock, so the first call of a job lets events through at once;
    // after that they pass at most every 20 ms.
    if (!relojEventos.isValid() || relojEventos.elapsed() >= 20) {
        Interfaz::DoEvents();
        relojEventos.start();
    }
}

// Opening values: every field but the ones the caller (the dialog) gives.
void ValoresApertura(TrabajoImpresion& t)
{
    // Starts from a new job and copies only what the caller decides, so nothing of an earlier
    // printing survives. A field added to the structure that the caller sets must be copied here
    // too, or it is lost on opening.
    TrabajoImpresion n;
    n.Codigo = t.Codigo;
    n.Salida = t.Salida;
    n.Forma = t.Forma;
    n.SaltoRenglon = t.SaltoRenglon;
    // Only the screen output respects the caller's page length. The rest start at 72, which the
    // printer definition or output "A" replaces later.
    if (t.Salida == QStringLiteral("P")) n.Lineas = t.Lineas;
    else n.Lineas = 72;
    n.FontSizeNormal = t.FontSizeNormal;
    n.FontSizeComprimida = t.FontSizeComprimida;
    n.NumeroHoja = t.NumeroHoja;
    n.Archivo = t.Archivo;
    n.HojaPorHoja = t.HojaPorHoja;
    n.ExportarTotales = t.ExportarTotales;
    n.DesdeHoja = t.DesdeHoja;
    n.FechaListado = t.FechaListado;
    n.HastaHoja = t.HastaHoja;
    n.Desplazamiento = t.Desplazamiento;
    n.FechaHoraUsuario = t.FechaHoraUsuario;
    n.Reservado1 = t.Reservado1;
    n.Reservado2 = t.Reservado2;
    n.Descripcion = QStringLiteral("Inexistente");
    n.Nombre = QStringLiteral("Inexistente");
    n.Puerto = QStringLiteral("LPT1");
    n.FontNormal = QStringLiteral("Courier New");
    n.FontComprimida = QStringLiteral("Courier New");
    n.PVFiscal = RutinasGenerales::SucursalCero;
    n.Reservado3 = 20;
    n.Reservado4 = 4;
    n.Reservado5 = 1;
    // Sizes have a meaning only with Forma "T"; in the others zero leaves the printer's size
    // alone.
    if (n.Forma != QStringLiteral("T")) n.FontSizeNormal = n.FontSizeComprimida = 0;
    t = n;
}

// Reduces the stored code to the letter the other routines test. Whatever is neither "1" nor "5",
// a blank included, is handled as a Windows printer.
QString TipoDeCodigo(const QString& codigo)
{
    if (codigo == QStringLiteral("1")) return QStringLiteral("D");
    if (codigo == QStringLiteral("5")) return QStringLiteral("F");
    return QStringLiteral("W");
}

qint16 Numero(const QString& s) { return static_cast<qint16>(Vb::Val(s)); }

// The output dialog in printer-only mode until a printer is accepted; false
// when the person closes it without choosing.
bool EligeImpresora(TrabajoImpresion& t)
{
    // Set before the dialog opens, so that closing it without an answer cannot be mistaken for an
    // earlier "ACEPTAR".
    RespuestaFormulario = QStringLiteral("X");
    if (MostrarFRMSalida) MostrarFRMSalida();
    Interfaz::DoEvents();
    if (RespuestaFormulario != QStringLiteral("ACEPTAR")) {
        RespuestaFormulario.clear();
        return false;
    }
    RespuestaFormulario.clear();
    // The whole job is replaced by the one the dialog prepared, and the sheet counters go back to
    // zero so that printing starts at the first page.
    t = TrabajoSalida;
    t.NumeroHoja = 0;
    t.DesdeHoja = 0;
    return true;
}

// Reads a definition into the job; false to start the opening again.
enum class Lectura { Lista, Reintentar, Cancelada };

// Reads the stored definition first and lays the values of this computer over it, field by field.
// Lista lets AbreImpresora go on, Reintentar makes it start again with a blank code, and Cancelada
// ends the job.
Lectura LeeDefinicion(TrabajoImpresion& t)
{
    ImpresoraLogica imp;
    for (;;) {
        imp = LeerImpresoraLogica(t.Codigo);
        // The loop is left with an enabled printer or with one that has no definition; otherwise
        // the person may enable it in the form, and it is read again.
        if (!imp.Existe || !imp.Habilitada().isEmpty()) break;
        const int r = Interfaz::MsgBox(
            QStringLiteral("La impresora [") + Vb::Trim(t.Codigo)
                + QStringLiteral("] que desea utilizar no está habilitada en esta computadora.") + kCrLf + kCrLf
                + QStringLiteral("Habilite la impresora en esta computadora o seleccione una impresora habilitada."),
            Interfaz::vbInformation | Interfaz::vbOKCancel, QStringLiteral("Leyendo impresora"));
        // Without the configuration form, or when the person gives up, the
        // job ends cancelled instead of asking for ever.
        if (r == Interfaz::vbCancel || !MostrarFRMImpresoras) {
            t.Cancelado = true;
            return Lectura::Cancelada;
        }
        MostrarFRMImpresoras();
        Interfaz::DoEvents();
    }
    const QString c = imp.Codigo;
    if (imp.Existe) {
        // kind 0
        t.Descripcion = imp.Pos(0, 1, 30);
        t.Nombre = t.Descripcion;
        t.Forma = imp.Pos(0, 31, 1);
        // The three-character field at 84 wins; when it is blank, the two-character one at 60 is
        // used.
        t.Alimentacion = Numero(imp.Pos(0, 84, 3).trimmed().isEmpty() ? imp.Pos(0, 60, 2) : imp.Pos(0, 84, 3));
        t.Orientacion = imp.Pos(0, 62, 1);
        t.SaltoAutomatico = imp.Pos(0, 32, 1);
        t.Carro = imp.Pos(0, 33, 1);
        t.Lineas = Numero(imp.Pos(0, 34, 2));
        t.SaltoRenglon = imp.Pos(0, 80, 1);
        t.Hoja = Numero(imp.Pos(0, 81, 3));
        // Decides which of the three branches below reads the rest of the definition; the same
        // columns hold other data in each of them.
        t.TipoImpresora = TipoDeCodigo(imp.TipoImpresora());
        t.Puerto = LeerImpresoraLocal(c, QStringLiteral("Port"));
        auto local = [&](const char* n) { return LeerImpresoraLocal(c, QString::fromLatin1(n)); };
        if (t.TipoImpresora == QStringLiteral("W")) {
            t.Nombre = local("Nombre");
            if (t.Nombre.isEmpty()) t.Nombre = Vb::Trim(imp.Pos(0, 37, 23));
            // From here an empty local value means "not set here" and leaves the stored one in
            // place.
            if (!local("Lineas").isEmpty()) t.Lineas = Numero(local("Lineas"));
            if (!local("Alimentacion").isEmpty()) t.Alimentacion = Numero(local("Alimentacion"));
            if (!local("Hoja").isEmpty()) t.Hoja = Numero(local("Hoja"));
            if (!local("Carro").isEmpty()) t.Carro = local("Carro");
            if (!local("Orientacion").isEmpty()) t.Orientacion = local("Orientacion");
            if (!local("Forma").isEmpty()) t.Forma = local("Forma");
            if (!local("Salto Renglon").isEmpty()) t.SaltoRenglon = local("Salto Renglon");
            // kind 1
            t.FontComprimida = imp.Campo(QStringLiteral("FontComprimida"), 1, 1, 35);
            t.FontNormal = imp.Campo(QStringLiteral("FontNormal"), 1, 36, 35);
            if (t.Forma == QStringLiteral("T")) {
                // Read with a decimal point whatever the regional settings of the machine.
                t.FontSizeNormal = static_cast<float>(
                    RutinasGenerales::ValorPuntoDecimal(imp.Campo(QStringLiteral("FontSizeNormal"), 1, 80, 5)));
                t.FontSizeComprimida = static_cast<float>(
                    RutinasGenerales::ValorPuntoDecimal(imp.Campo(QStringLiteral("FontSizeComprimida"), 1, 90, 5)));
            } else {
                t.FontSizeNormal = t.FontSizeComprimida = 0;
            }
            // kind 2
            t.PDFAutomatico = imp.Pos(2, 1, 1) == QStringLiteral("S");
            if (t.PDFAutomatico) {
                t.EnviarMail = imp.Pos(2, 2, 1) == QStringLiteral("S");
                if (t.EnviarMail) {
                    t.UsarServicioPDF = imp.Pos(2, 3, 1) == QStringLiteral("S");
                    // Attaching is the default: only an explicit "N" turns it off, so a blank
                    // position attaches the file.
                    t.AdjuntarPDF = imp.Pos(2, 4, 1) != QStringLiteral("N");
                    t.Asunto = Vb::Trim(imp.Pos(2, 10, 50));
                }
                t.PDFFormato = static_cast<qint32>(Vb::Val(imp.Pos(2, 5, 1)));
            }
            // kind 3
            if (t.PDFAutomatico && t.EnviarMail) t.Texto = Vb::Trim(imp.Filas[3]);
        } else if (t.TipoImpresora == QStringLiteral("D")) {
            if (!local("Salto").isEmpty()) t.SaltoAutomatico = local("Salto");
            if (!local("Lineas").isEmpty()) t.Lineas = Numero(local("Lineas"));
            if (!local("Carro").isEmpty()) t.Carro = local("Carro");
            // Takes the local code if there is one, otherwise the stored one, and turns its groups
            // of digits into the characters that are sent to the printer.
            auto codigos = [&](const char* n, int fila, int ini) {
                const QString v = local(n);
                return ConvierteCodigos(v.isEmpty() ? imp.Pos(fila, ini, 35) : v);
            };
            t.FontComprimida = codigos("ReducidaON", 1, 1);
            t.FontNormal = codigos("ReducidaOFF", 1, 36);
            t.ResaltadaON = codigos("ResaltadaON", 2, 1);
            t.ResaltadaOFF = codigos("ResaltadaOFF", 2, 36);
            t.Salto18 = codigos("Salto 1/8", 3, 1);
            t.Salto16 = codigos("Salto 1/6", 3, 36);
        } else {
            t.MarcaFiscal = imp.Campo(QStringLiteral("Marca"), 2, 71, 10);
            t.ModeloFiscal = imp.Campo(QStringLiteral("Modelo"), 2, 86, 15);
            t.PVFiscal = imp.Campo(QStringLiteral("PV"), 2, 81, 5);
            t.Recuadro = imp.Recuadro() ? QStringLiteral("S") : QStringLiteral("N");
            ConstantesInicio::ConfiguraImpresoraFiscal(t);
            t.CPIFiscal = local("CPI Fiscal");
            if (t.CPIFiscal.isEmpty()) {
                const QString m = Vb::Trim(t.ModeloFiscal);
                // Without a local value two models get 12 and the others 17.
                t.CPIFiscal = (m == QStringLiteral("LX-300F") || m == QStringLiteral("LX-300F+")) ? QStringLiteral("12")
                                                                                                  : QStringLiteral("17");
            }
            t.ComprobanteFiscal = local("Comprobante");
            if (t.ComprobanteFiscal.isEmpty()) t.ComprobanteFiscal = QStringLiteral("C");
            t.TipoSalidaFiscal = local("Tipo de Salida");
            if (t.TipoSalidaFiscal.isEmpty()) t.TipoSalidaFiscal = QStringLiteral("C");
            t.LeyendaFijaAlPie = local("LeyendaFijaAlPie");
            t.LineaLeyendaFijaAlPie = local("LineaLeyendaFijaAlPie");
            t.ComprobantesLeyendaFijaAlPie = local("ComprobantesLeyendaFijaAlPie");
        }
    }
    if (t.TipoImpresora != QStringLiteral("W")) return Lectura::Lista;
    // A Windows printer must be installed here.
    if (!Impresoras::BuscaInstalada(Vb::Trim(t.Nombre))) {
        Interfaz::MsgBox(QStringLiteral("La impresora [") + Vb::Trim(t.Codigo) + QStringLiteral(" - ")
                             + Vb::Trim(t.Descripcion)
                             + QStringLiteral("] que desea utilizar no está instalada en esta computadora.") + kCrLf
                             + kCrLf
                             + QStringLiteral("Instale la impresora en esta computadora o seleccione una impresora instalada y habilitada."),
                         Interfaz::vbInformation, QStringLiteral("Leyendo impresora"));
        // With a blank code the next pass of AbreImpresora opens the printer dialog instead of
        // failing again on the same name.
        t.Codigo = QStringLiteral("  ");
        return Lectura::Reintentar;
    }
    // PDF values of this terminal.
    auto local = [&](const char* n) { return LeerImpresoraLocal(c, QString::fromLatin1(n)); };
    // This comes after the stored PDF values so that the terminal has the last word, in both
    // directions: a local "N" switches off a stored "S".
    if (!local("PDFAutomatico").isEmpty()) t.PDFAutomatico = local("PDFAutomatico") == QStringLiteral("S");
    if (t.PDFAutomatico) {
        // Taken even when empty; GeneraPDF replaces an empty folder with its default.
        t.PDFCarpeta = local("PDFCarpeta");
        if (!local("PDFFormato").isEmpty()) t.PDFFormato = static_cast<qint32>(Vb::Val(local("PDFFormato")));
        if (!local("EnviarMail").isEmpty()) t.EnviarMail = local("EnviarMail") == QStringLiteral("S");
    }
    if (t.EnviarMail) {
        t.AdjuntarPDF = local("AdjuntarPDF") != QStringLiteral("N");
        t.Para = local("Para");
        if (!local("Asunto").isEmpty()) t.Asunto = local("Asunto");
        if (!local("UsarServicioPDF").isEmpty()) t.UsarServicioPDF = local("UsarServicioPDF") == QStringLiteral("S");
        // Copies, extra attachments and a local text are read only when the mail does not go
        // through the PDF service.
        if (!t.UsarServicioPDF) {
            t.ConCopia = local("Con Copia");
            t.ConCopiaOculta = local("Con Copia Oculta");
            t.AdjuntosAdicionales = local("Adjuntos Adicionales");
            if (!local("Texto").isEmpty()) t.Texto = local("Texto");
        }
    }
    return Lectura::Lista;
}

// Lines per page and characters per line of a Windows printer.
void MedidasWindows(TrabajoImpresion& t)
{
    auto& p = Impresoras::Actual();
    // TextHeight and TextWidth measure with the font in use, so the normal font has to be set
    // before anything is calculated.
    AplicaFuenteRenglon(t, QStringLiteral("N"));
    // A page length from the definition is respected; only zero is worked out from the paper.
    if (t.Lineas == 0) {
        double alto;
        if (t.Forma == QStringLiteral("T")) {
            if (Vb::Val(t.SaltoRenglon) <= 0) t.SaltoRenglon = QStringLiteral("6");
            // SaltoRenglon is lines per inch: 6 gives 240 twips per line, so a printable height of
            // 15840 holds 66 lines. The fraction of a line is cut off.
            alto = std::floor(1440.0 / Vb::Val(t.SaltoRenglon));
        } else {
            alto = p.TextHeight(QStringLiteral("A"));
        }
        if (alto > 0) t.Lineas = static_cast<qint16>(p.ScaleHeight() / alto);
    }
    const double ancho = std::floor(p.TextWidth(QStringLiteral("A")));
    // One character is kept back as a margin: a width of 12240 with letters of 120 gives 101
    // columns and not 102.
    if (ancho > 0) t.Columnas = static_cast<qint16>(p.ScaleWidth() / ancho - 1);
}

bool EsTotal(const QString& celda)
{
    // most cells start with a character no upper-casing turns into "T", "$"
    // or a blank: no copy for them
    if (celda.isEmpty()) return false;
    // Characters outside ASCII go on to the full test below.
    const char16_t p = celda[0].unicode();
    if (p < 0x80 && p != u't' && p != u'T' && p != u'$' && p != u' ') return false;
    // Eight characters are enough for the longest prefix. The blank after the word is required:
    // "Total general" is a total and "Totales" is not.
    const QString c = celda.left(8).toUpper();
    return c.startsWith(QStringLiteral("TOTAL ")) || c.startsWith(QStringLiteral(" TOTAL "))
        || c.startsWith(QStringLiteral("$TOTAL ")) || c.startsWith(QStringLiteral("$ TOTAL "));
}

// An empty text counts as blank. Only the space character does, so a cell with a tab has content.
bool EnBlanco(const QString& s)
{
    for (const QChar c : s)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

// Searches from the end, so blank cells in the middle stay part of the line. Returns 0 when there
// is nothing from cell 1 on; cell 0 is never looked at.
int UltimaCelda()
{
    for (int i = static_cast<int>(CeldasRenglon.size()) - 1; i >= 1; --i)
        if (!EnBlanco(CeldasRenglon[static_cast<size_t>(i)])) return i;
    return 0;
}

// Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 gives 0.3. With a
// comma as separator, 1234.5 becomes "1234,5".
QString NumeroRegional(double v)
{
    QString s = QString::number(v, 'g', 15);
    if (!RutinasGenerales::SeparadorDecimal.isEmpty()) s.replace(QLatin1Char('.'), RutinasGenerales::SeparadorDecimal);
    return s;
}

// A text that gives no positive date comes back as an invalid QDate, and the callers leave the
// cell empty.
QDate FechaCelda(const QString& resto)
{
    const double f = RutinasGenerales::FechaDeMascara(resto, QStringLiteral("D"));
    return f > 0 ? Vb::DesdeOle(f) : QDate();
}

// Vb::Val of a cell: a plain ASCII number without blanks is read here (the
// same prefix converted the same way); anything else goes to Vb::Val.
double ValorCelda(QStringView t)
{
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        // Blanks, tabs and characters outside ASCII need the treatment of Vb::Val, so the whole
        // cell is handed over.
        if (c >= 0x80 || c == u' ' || c == u'\t') return Vb::Val(t.toString());
    }
    auto digito = [&](qsizetype i) { return i < n && t[i] >= u'0' && t[i] <= u'9'; };
    qsizetype i = 0;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    const qsizetype inicio = i;
    while (digito(i)) ++i;
    // Digits may be followed by a point with nothing behind it, but a number that starts with the
    // point needs a digit after it: "5." gives 5, "." gives 0.
    if (i > inicio) {
        if (i < n && t[i] == u'.') {
            ++i;
            while (digito(i)) ++i;
        }
    } else if (i < n && t[i] == u'.' && digito(i + 1)) {
        ++i;
        while (digito(i)) ++i;
    } else {
        return 0.0;
    }
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == u'+' || t[j] == u'-')) ++j;
        // The exponent counts only if it has digits: "12e3" is 12000, while "12e" and "12e+" stop
        // at 12.
        if (digito(j)) {
            while (digito(j)) ++j;
            i = j;
        }
    }
    // Only the prefix recognised above is converted, so "12abc" gives 12.
    return t.left(i).toDouble();
}

// A date as dd/MM/yyyy, written by hand for the years of four digits (the
// formatter of QDate costs more than the rest of the line).
void AgregaFecha(QString& linea, const QDate& f)
{
    const int a = f.year(), m = f.month(), d = f.day();
    if (a < 1000 || a > 9999) {
        linea += f.toString(QStringLiteral("dd/MM/yyyy"));
        return;
    }
    // Each digit is taken out by division: for 2024 the year gives 2, then 20 % 10 = 0, 202 % 10 =
    // 2 and 2024 % 10 = 4. It depends on the year having four digits, which the check above
    // ensures.
    const char16_t texto[10] = {char16_t(u'0' + d / 10), char16_t(u'0' + d % 10), u'/',
                                char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u'/',
                                char16_t(u'0' + a / 1000), char16_t(u'0' + a / 100 % 10),
                                char16_t(u'0' + a / 10 % 10), char16_t(u'0' + a % 10)};
    linea.append(reinterpret_cast<const QChar*>(texto), 10);
}

// Stops the "X" file: the message, the file closed and removed, the job
// cancelled for its caller.
void DetienePlanilla(TrabajoImpresion& t, const QString& texto)
{
    Interfaz::MsgBox(texto, Interfaz::vbCritical, QStringLiteral("Generando reporte en archivo"));
    // The file is closed before it is deleted, since Windows does not delete one that is still
    // open.
    if (ArchivoExcel) ArchivoExcel->CloseFile();
    ArchivoExcel.reset();
    QFile::remove(Archivos::RutaLocal(Vb::Trim(t.Archivo)));
    // From here ImprimeRenglon and SaltoHoja answer as cancelled without writing, and FinImpresion
    // skips its final message.
    PlanillaDetenida = true;
    t.Cancelado = true;
    RespuestaFormulario = QStringLiteral("FIN");
}

QString ErrorPlanilla(const TrabajoImpresion& t, const QString& paso, int codigo)
{
    return QStringLiteral("Error al escribir ") + Vb::Trim(t.Archivo) + QStringLiteral(" (") + paso
           + QStringLiteral(")") + kCrLf + QStringLiteral("Error Nº: ") + QString::number(codigo);
}

bool EscribeArchivo(TrabajoImpresion& t, const QString& texto, Archivos::Error& e)
{
    return EscribeLineaSalida(t.NumeroArchivo, texto, &e);
}

// Writes the current line to its output; false with the error when it failed.
bool EscribeRenglon(TrabajoImpresion& t, Archivos::Error& e, bool& cuenta)
{
    // The caller sets cuenta to true beforehand; it is turned off here for lines that must not
    // advance Renglon. Returning true with cuenta off means that there was nothing to write or
    // that the error has already been shown.
    const QString s = t.Salida;
    const char16_t k = Letra(s);
    if (k == u'P' || k == u'A') return EscribeArchivo(t, Vb::RTrim(t.Linea), e);
    if (k == u'W') {
        if (DocumentoWord) {
            QTextCursor cur(DocumentoWord.get());
            cur.movePosition(QTextCursor::End);
            // The first line goes into the empty paragraph a new document already has; a block for
            // it would leave a blank line at the top.
            if (!DocumentoWord->isEmpty()) cur.insertBlock();
            cur.insertText(Vb::RTrim(t.Linea));
        }
        return true;
    }
    if (s == QStringLiteral("I")) {
        // The left shift is stored in the job's own line. ImprimeRenglon puts the original back
        // before a retry, otherwise each attempt would shift the text further.
        t.Linea = QString(std::max<int>(0, t.Desplazamiento), QLatin1Char(' ')) + Vb::RTrim(t.Linea);
        const QString linea = Vb::RTrim(t.Linea);
        if (t.TipoImpresora == QStringLiteral("W")) {
            auto& p = Impresoras::Actual();
            // the caller's page may be longer than the paper: a line that does
            // not fit starts the next page rather than falling off this one
            if (!p.Cabe(p.TextHeight(linea))) {
                p.NewPage();
                t.PosicionY = 0;
            }
            // Outside Forma "T" the advance is left to the printer's own line height.
            if (t.Forma != QStringLiteral("T")) {
                p.Print(linea);
            } else {
                const double y = p.CurrentY;
                // Over a background form the line is drawn character by character. Blanks only
                // move x forward, so nothing is drawn over the form where the text has a gap.
                if (!t.ImagenFondo) {
                    p.CurrentX = 0;
                    p.Print(linea);
                } else {
                    if (!Vb::Trim(linea).isEmpty()) {
                        double x = 0;
                        for (const QChar ch : linea) {
                            if (ch == QLatin1Char(' ')) {
                                x += p.TextWidth(QStringLiteral(" "));
                                continue;
                            }
                            p.CurrentX = x;
                            p.CurrentY = y;
                            p.PrintSinSalto(QString(ch));
                            x += p.TextWidth(QString(ch));
                        }
                    }
                    p.CurrentX = 0;
                    // Back to the height at which the line began; the empty Print then makes the
                    // same advance as a normal line would.
                    p.CurrentY = y;
                    p.Print(QString());
                }
                const double h = std::round(p.TextHeight(linea));
                double lpi = Vb::Val(t.SaltoRenglon);
                if (lpi <= 0) lpi = 6;
                const double paso = std::round(1440.0 / lpi);
                // Completes the line up to the requested spacing: at 6 lines per inch the step is
                // 240 twips, so a font 200 high gets 40 more. A font taller than the step keeps
                // its own height.
                if (paso - h > 0) p.CurrentY += paso - h;
                t.PosicionY = static_cast<float>(p.CurrentY);
            }
            if (!Vb::Trim(linea).isEmpty()) t.HojaEnBlanco = false;
            return true;
        }
        if (t.TipoImpresora == QStringLiteral("D")) {
            QString l = linea;
            // A zero character would reach the printer as a control code, so it is sent as a
            // blank.
            l.replace(QChar(0), QLatin1Char(' '));
            return EscribePuerto(t, l, true, &e);
        }
        // For the remaining printer type the line is only counted; nothing is written here.
        ++t.RenglonesFiscales;
        return true;
    }
    if (k == u'E' || k == u'X' || k == u'C' || k == u'R' || k == u'T') {
        const int ultima = UltimaCelda();
        // A line without cells makes no row and does not use up a line of the page.
        if (ultima == 0) {
            cuenta = false;
            return true;
        }
        // A total is recognised by its label in cell 1 or 2 with the other of the two blank. Only
        // the look of the row depends on it.
        const bool total = (EsTotal(CeldasRenglon[1]) && Vb::Trim(CeldasRenglon[2]).isEmpty())
            || (EsTotal(CeldasRenglon[2]) && Vb::Trim(CeldasRenglon[1]).isEmpty());
        if (s == QStringLiteral("X") && ArchivoExcel && t.FilaPlanilla + 1 > ArchivoExcelBiff::MaximoFilas) {
            // checked before writing, as the grid export does: no file is
            // passed off as the whole listing
            for (int i = 1; i <= ultima; ++i) CeldasRenglon[static_cast<size_t>(i)].clear();
            DetienePlanilla(t, QStringLiteral("La planilla xls admite hasta ")
                                   + QString::number(ArchivoExcelBiff::MaximoFilas)
                                   + QStringLiteral(" renglones y el listado tiene más.") + kCrLf + kCrLf
                                   + QStringLiteral("No se generó el archivo ") + Vb::Trim(t.Archivo)
                                   + QStringLiteral(": elija otra salida o menos renglones."));
            cuenta = false;
            return true;
        }
        // After a first failure no more cells are written, but the loop goes on so that all of
        // them are emptied.
        int errorPlanilla = 0;
        // the text outputs' line, built in place (the same text as joining
        // the items with the separator)
        const bool esTexto = k == u'C' || k == u'R' || k == u'T';
        const QString& separador = k == u'T' ? QStringLiteral("\t") : RutinasGenerales::SeparadorLista;
        QString linea;
        // Advanced before the cells are written, so the comparisons with FilaTitulos below refer
        // to the row in hand.
        if (k == u'E' || k == u'X') ++t.FilaPlanilla;
        for (int i = 1; i <= ultima; ++i) {
            QString& celda = CeldasRenglon[static_cast<size_t>(i)];
            const QChar tipo = celda.isEmpty() ? QChar() : celda.at(0);
            if (esTexto) {
                // Blank cells keep their separator, so the columns stay aligned: "a", nothing and
                // "c" give "a;;c" when the separator is a semicolon.
                if (i > 1) linea += separador;
                if (tipo == QLatin1Char('#')) {
                    linea += NumeroRegional(ValorCelda(QStringView(celda).mid(1)));
                } else if (tipo == QLatin1Char('|')) {
                    // the program's date form, as numbers take its decimal
                    // separator: the machine's locale would give "15 Mar 2024"
                    const QDate f = FechaCelda(celda.mid(1));
                    // An invalid date leaves the field empty instead of writing a false one.
                    if (f.isValid()) AgregaFecha(linea, f);
                } else {
                    // The $ mark is removed and the rest is kept as text, so "$00123" is written
                    // with its leading zeros.
                    QString texto = Vb::RTrim(tipo == QLatin1Char('$') ? celda.mid(1) : celda);
                    if (texto.contains(QLatin1Char('"'))) texto.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                    const QString& sep = RutinasGenerales::SeparadorLista;
                    // a line break inside the cell stays inside the field
                    const bool encerrar = (!sep.isEmpty() && texto.contains(sep)) || texto.contains(QLatin1Char('\r'))
                        || texto.contains(QLatin1Char('\n'));
                    // With a semicolon as separator, a;b is written between quotes so that it is
                    // still read as one field.
                    if (encerrar) linea += QLatin1Char('"');
                    linea += texto;
                    if (encerrar) linea += QLatin1Char('"');
                }
                // Emptied as soon as it is used, or a shorter next line would carry the remains of
                // this one.
                celda.clear();
                continue;
            }
            const QString resto = celda.mid(1);
            if (k == u'X') {
                const int fuente = (total || t.FilaPlanilla == t.FilaTitulos) ? 0 : 64;
                if (ArchivoExcel && errorPlanilla == 0) {
                    if (tipo == QLatin1Char('#'))
                        errorPlanilla = ArchivoExcel->WriteValue(1, fuente, 3, 0, t.FilaPlanilla, i, Vb::Val(resto), 4);
                    else if (tipo == QLatin1Char('|')) {
                        const double f = RutinasGenerales::FechaDeMascara(resto, QStringLiteral("D"));
                        if (!Vb::Trim(resto).isEmpty())
                            errorPlanilla = ArchivoExcel->WriteValue(1, fuente, 2, 0, t.FilaPlanilla, i, f, 12);
                    } else {
                        const QString texto = Vb::Trim(tipo == QLatin1Char('$') ? resto : celda);
                        if (!texto.isEmpty())
                            errorPlanilla = ArchivoExcel->WriteValue(2, fuente, 1, 0, t.FilaPlanilla, i, texto, 0);
                    }
                }
            } else if (k == u'E') {
                if (Libro) {
                    const bool titulos = t.FilaPlanilla == t.FilaTitulos;
                    // The first row under the titles decides: a column whose cell there is neither
                    // a number nor a date is set to text before its value is written, so codes
                    // that look like numbers are not converted.
                    if (t.FilaPlanilla == t.FilaTitulos + 1 && tipo != QLatin1Char('#') && tipo != QLatin1Char('|'))
                        Libro->FormatoColumnaTexto(i);
                    if (tipo == QLatin1Char('#'))
                        Libro->Celda(t.FilaPlanilla, i, Vb::Val(resto), QString(), total || titulos, titulos);
                    else if (tipo == QLatin1Char('|')) {
                        const QDate f = FechaCelda(resto);
                        if (f.isValid())
                            Libro->Celda(t.FilaPlanilla, i, f, QStringLiteral("dd/mm/yyyy"), total || titulos, titulos);
                    } else {
                        const QString texto = Vb::Trim(tipo == QLatin1Char('$') ? resto : celda);
                        // The titles carry the format "@", which is text in a spreadsheet.
                        if (!texto.isEmpty())
                            Libro->Celda(t.FilaPlanilla, i, texto, titulos ? QStringLiteral("@") : QString(),
                                         total || titulos, titulos);
                    }
                }
            }
            celda.clear();
        }
        if (errorPlanilla != 0) {
            // The message and the clean-up are done there, so the function returns true: a retry
            // would find the file already removed.
            DetienePlanilla(t, ErrorPlanilla(t, QStringLiteral("WriteValue"), errorPlanilla));
            cuenta = false;
            return true;
        }
        // The line can still be empty, for instance when the only cell is a date that is not
        // valid. Nothing is written then, although the line is counted.
        if (esTexto && !linea.isEmpty()) return EscribeArchivo(t, linea, e);
        return true;
    }
    return true;
}

} // namespace

namespace {
std::map<qint16, std::unique_ptr<QFile>>& Salidas()
{
    // Built on first use, so it does not depend on the order in which the globals of other files
    // are created.
    static std::map<qint16, std::unique_ptr<QFile>> s;
    return s;
}
} // namespace

namespace {
qint16 RegistraSalida(std::unique_ptr<QFile> f)
{
    // The lowest free number is taken, so one that has been closed is given out again. The table
    // owns the file from here on.
    qint16 n = 1000;
    while (Salidas().count(n)) ++n;
    Salidas()[n] = std::move(f);
    return n;
}
} // namespace

bool Interno::AbreSalida(const QString& ruta, qint16& numero, Archivos::Error* e)
{
    const QString local = Archivos::RutaLocal(ruta);
    auto f = std::make_unique<QFile>(local);
    // A device is opened without buffering and without truncation; an ordinary file is emptied
    // first.
    const bool dispositivo = local.startsWith(QStringLiteral("/dev/"));
    if (local.trimmed().isEmpty()
        || !f->open(dispositivo ? QIODevice::WriteOnly | QIODevice::Unbuffered : QIODevice::WriteOnly | QIODevice::Truncate)) {
        // A blank path ends here too, without any attempt to open it. The number is left untouched
        // on failure.
        if (e) *e = {Archivos::ErrRutaNoEncontrada, f->errorString()};
        return false;
    }
    numero = RegistraSalida(std::move(f));
    return true;
}

bool Interno::EscribeSalida(qint16 numero, const QByteArray& datos, Archivos::Error* e)
{
    auto i = Salidas().find(numero);
    // A job whose output was never opened still has number 0, which is not in the table, and gets
    // this error instead of a lost line.
    if (i == Salidas().end()) {
        if (e) *e = {Archivos::ErrNumeroIncorrecto, Archivos::DescripcionError(Archivos::ErrNumeroIncorrecto)};
        return false;
    }
    // A partial write counts as a failure.
    if (i->second->write(datos) == datos.size()) return true;
    if (e) *e = {Archivos::ErrEntradaSalida, i->second->errorString()};
    return false;
}

bool Interno::EscribeLineaSalida(qint16 numero, const QString& texto, Archivos::Error* e)
{
    // one buffer for every line: no allocation per line
    static QByteArray linea;
    // resize(0) empties the text but keeps the memory already reserved.
    linea.resize(0);
    Ansi::Agregar(linea, texto);
    linea += "\r\n";
    return EscribeSalida(numero, linea, e);
}

// A number that is not open is ignored, so closing twice does no harm by itself. The caller has to
// set its own copy to zero, because the number may be given to another file.
void Interno::CierraSalida(qint16 numero)
{
    auto i = Salidas().find(numero);
    if (i == Salidas().end()) return;
    i->second->close();
    Salidas().erase(i);
}

bool Interno::EscribePuerto(TrabajoImpresion& t, const QString& texto, bool salto, Archivos::Error* e)
{
    // The port is a text output whose lines wrap at 255 characters.
    QByteArray datos;
    for (const QChar ch : texto) {
        // The break is placed before the character that would be number 256. A text of 300
        // characters starting at column 0 goes out as 255 and 45, and the column stays at 45 for
        // the next piece.
        if (ColumnaPuerto >= 255) {
            datos += "\r\n";
            ColumnaPuerto = 0;
        }
        // Printer codes pass through here as well and count as columns.
        datos += static_cast<char>(Ansi::Codigo(ch));
        ++ColumnaPuerto;
    }
    if (salto) {
        datos += "\r\n";
        ColumnaPuerto = 0;
    }
    return EscribeSalida(t.NumeroArchivo, datos, e);
}

// The Retry/Cancel box of the printer preparation; true = retry.
bool Interno::ErrorPreparacion(TrabajoImpresion& t, const QString& descripcion, int numero)
{
    // Cancel is the default button, so pressing Enter does not retry against a printer that is
    // still not ready.
    const int r = Interfaz::MsgBox(descripcion + kCrLf + kCrLf + QStringLiteral("Impresora: ") + Vb::Trim(t.Descripcion)
                                       + kCrLf + QStringLiteral("Puerto: ") + Vb::Trim(t.Puerto) + kCrLf + kCrLf
                                       + QStringLiteral("Error Nº: ") + QString::number(numero),
                                   Interfaz::vbRetryCancel | Interfaz::vbCritical | Interfaz::vbDefaultButton2,
                                   QStringLiteral("Error al predeterminar la impresora"));
    if (r == Interfaz::vbRetry) return true;
    t.Cancelado = true;
    return false;
}

void Interno::AbrePuertoDOS(TrabajoImpresion& t)
{
    const QString puerto = Vb::Trim(t.Puerto);
    if (Impresoras::RutaPuerto(puerto).isEmpty()) {
        // nothing is written to a name that is no device and no full path
        Interfaz::MsgBox(QStringLiteral("El puerto [") + puerto + QStringLiteral("] de la impresora [") + Vb::Trim(t.Codigo)
                             + QStringLiteral(" - ") + Vb::Trim(t.Descripcion)
                             + QStringLiteral("] no es válido.") + kCrLf + kCrLf
                             + QStringLiteral("Indique un dispositivo (LPT1, COM1, /dev/...) o la ruta completa de un archivo."),
                         Interfaz::vbCritical, QStringLiteral("Error al predeterminar la impresora"));
        t.Cancelado = true;
        return;
    }
    // ControlaPuerto runs before the port is opened; if it says no, nothing is opened.
    if (!ControlaPuerto(t)) return;
    for (;;) {
        QString error;
        if (std::unique_ptr<QFile> f = Impresoras::AbrirPuerto(puerto, &error)) {
            // The port joins the same table as the files, so EscribePuerto and CierraSalida reach
            // it through NumeroArchivo.
            t.NumeroArchivo = RegistraSalida(std::move(f));
            ColumnaPuerto = 0;
            // Sets the normal font and 1/6 spacing without a line break, so the paper does not
            // move before the first page.
            EscribePuerto(t, Vb::Trim(t.FontNormal) + Vb::Trim(t.Salto16), false);
            return;
        }
        if (!ErrorPreparacion(t, error, Archivos::ErrRutaNoEncontrada)) return;
    }
}

// ------------------------------------------------------------------ opening

void AbreImpresora(TrabajoImpresion& t)
{
    // A previous job may have been stopped without being closed, so its mark is cleared before
    // anything else.
    PlanillaDetenida = false;
    relojEventos.invalidate();
    // The loop repeats only when the chosen printer is not installed; each of the other cases
    // returns. Every pass starts from the opening values, so nothing read from the rejected
    // definition remains.
    for (;;) {
        ValoresApertura(t);
        const QString s = t.Salida;
        if (s == QStringLiteral("P")) {
            // Just the base name: EncabezaImpresion adds the number of each page and opens the
            // file.
            t.Archivo = ArchivoTemporal();
            return;
        }
        if (s == QStringLiteral("I")) {
            if (Vb::Trim(t.Codigo).isEmpty()) {
                if (!EligeImpresora(t)) {
                    t.Cancelado = true;
                    return;
                }
                // The dialog hands over a complete job, which is brought back to the opening
                // values before the definition is read.
                ValoresApertura(t);
            }
            const Lectura l = LeeDefinicion(t);
            if (l == Lectura::Cancelada) return;
            if (l == Lectura::Reintentar) continue;
            if (t.TipoImpresora == QStringLiteral("W")) {
                GeneraPDF(t, true);
                // A cancelled preparation may not have selected the printer, so there is nothing
                // valid to measure.
                if (t.Cancelado) return;
                MedidasWindows(t);
            } else if (t.TipoImpresora == QStringLiteral("D")) {
                // For a text printer this opens the port; a refusal reaches the caller in
                // Cancelado.
                GeneraPDF(t, true);
            }
            return;
        }
        if (s == QStringLiteral("E")) {
            if (!CreaObjetoExcel()) t.Cancelado = true;
            return;
        }
        if (s == QStringLiteral("W")) {
            if (!CreaObjetoWord()) t.Cancelado = true;
            return;
        }
        // Nothing is opened yet: these files are created by EncabezaImpresion with the first page
        // that is really written.
        if (s == QStringLiteral("C") || s == QStringLiteral("R") || s == QStringLiteral("T")) return;
        if (s == QStringLiteral("X")) {
            ArchivoExcel = CreaArchivoExcel ? CreaArchivoExcel() : nullptr;
            if (!ArchivoExcel || !ArchivoExcel->CreateFile(Vb::Trim(t.Archivo))) {
                ArchivoExcel.reset();
                Interfaz::MsgBox(QStringLiteral("No se pudo crear el archivo ") + Vb::Trim(t.Archivo) + kCrLf + kCrLf
                                     + QStringLiteral("Error Nº: 429"),
                                 Interfaz::vbCritical, QStringLiteral("Generando reporte en archivo"));
                t.Cancelado = true;
                return;
            }
            int e = ArchivoExcel->SetFont(QStringLiteral("Arial"), 8, 1);
            if (e == 0) e = ArchivoExcel->SetFont(QStringLiteral("Arial"), 8, 0);
            if (e != 0) {
                DetienePlanilla(t, ErrorPlanilla(t, QStringLiteral("SetFont"), e));
                // The stop leaves "FIN" as the answer, which is cleared here during opening.
                // Cancelado and PlanillaDetenida stay set, so later lines are still refused.
                RespuestaFormulario.clear();
            }
            return;
        }
        if (s == QStringLiteral("A")) {
            t.Lineas = 66;
            return;
        }
        Interfaz::MsgBox(QStringLiteral("Tipo de salida [") + s + QStringLiteral("] errónea."), Interfaz::vbInformation,
                         QStringLiteral("Leyendo impresora"));
        t.Cancelado = true;
        return;
    }
}

bool CreaObjetoWord()
{
    // Replaces the document of an earlier job, if one was left. The fixed-width font keeps the
    // columns of the listing aligned.
    DocumentoWord = std::make_unique<QTextDocument>();
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(8);
    DocumentoWord->setDefaultFont(f);
    return true;
}

// The message is the same whether no maker has been plugged in or the maker gave nothing;
// AbreImpresora then cancels the job.
bool CreaObjetoExcel()
{
    Libro = CreaLibroExcel ? CreaLibroExcel() : nullptr;
    if (Libro) return true;
    Interfaz::MsgBox(QStringLiteral("No se puede crear el objeto de la planilla de cálculo.") + kCrLf + kCrLf
                         + QStringLiteral("Error Nº: 429"),
                     Interfaz::vbCritical, QStringLiteral("Creando Objeto de Excel"));
    return false;
}

// ------------------------------------------------------------------ closing

void FinImpresion(TrabajoImpresion& t)
{
    const QString s = t.Salida;
    if (s == QStringLiteral("P")) {
        // The last page is closed first, so that the viewer finds it complete on disk.
        if (t.NumeroArchivo != 0) CierraSalida(t.NumeroArchivo);
        t.NumeroArchivo = 0;
        if (!Fin()) {
            // The mode holds only while the viewer is open and is cleared straight after, so other
            // screens do not inherit it.
            RutinasGenerales::ModoConsulta = QStringLiteral("F");
            MuestraPantalla(t);
            RutinasGenerales::ModoConsulta.clear();
        }
        // The page files last only as long as the viewing: with three pages, the base name plus
        // .001, .002 and .003 are deleted, also after a cancelled listing.
        for (int i = 1; i <= t.HojasPantalla; ++i)
            QFile::remove(Archivos::RutaLocal(Vb::Trim(t.Archivo) + QStringLiteral(".%1").arg(i, 3, 10, QLatin1Char('0'))));
    } else if (s == QStringLiteral("I")) {
        if (t.TipoImpresora == QStringLiteral("D") && !t.Cancelado && t.NumeroArchivo != 0) {
            // Leaves the printer in its normal font and spacing for whoever uses it next.
            EscribePuerto(t, Vb::Trim(t.FontNormal) + Vb::Trim(t.Salto16), false);
            if (t.SaltoAutomatico == QStringLiteral("S")) {
                const int hasta = t.Lineas;
                // Feeds the paper to the end of the page: with Lineas 72 and Renglon 70 three
                // blank lines go out. It counts with its own r because ImprimeRenglon advances
                // t.Renglon by itself.
                for (int r = t.Renglon; r <= hasta && !t.Cancelado; ++r) {
                    t.Linea.clear();
                    ImprimeRenglon(t);
                }
            }
        }
        if (t.TipoImpresora == QStringLiteral("W")) AplicaFuenteRenglon(t, QStringLiteral("N"));
        // The port is closed here, or the Windows document finished, so it has to come after the
        // blank lines and the font change.
        GeneraPDF(t, false);
        t.Desplazamiento = 0;
        t.FechaHoraUsuario = 0;
    } else if (s == QStringLiteral("E")) {
        if (Libro) {
            // A finished listing is shown, while a cancelled one is thrown away before the object
            // is released.
            if (!Fin()) Libro->Mostrar(t.FilaTitulos);
            else Libro->Descartar();
        }
        Libro.reset();
    } else if (s == QStringLiteral("W")) {
        if (DocumentoWord && !Fin()) {
            // The file is not deleted here, since the program that opens it goes on using it after
            // this routine returns.
            const QString ruta = Archivos::RutaLocal(ArchivoTemporal()) + QStringLiteral(".odt");
            QTextDocumentWriter w(ruta, "odf");
            if (w.write(DocumentoWord.get()) && AbrirConEscritorio) AbrirConEscritorio(ruta);
        }
        DocumentoWord.reset();
    } else if (s == QStringLiteral("C") || s == QStringLiteral("R") || s == QStringLiteral("T") || s == QStringLiteral("A")
               || s == QStringLiteral("X")) {
        if (s == QStringLiteral("X")) {
            if (PlanillaDetenida) {
                // stopped and already reported: nothing to announce
                PlanillaDetenida = false;
                ArchivoExcel.reset();
                Interfaz::DoEvents();
                return;
            }
            const int e = ArchivoExcel ? ArchivoExcel->CloseFile() : 0;
            ArchivoExcel.reset();
            // After a cancelled listing a failed close is not reported, because the file is
            // deleted below anyway.
            if (e != 0 && !Fin()) {
                DetienePlanilla(t, ErrorPlanilla(t, QStringLiteral("CloseFile"), e));
                // The job ends here, so the mark set by the stop has no later lines to hold back
                // and is cleared.
                PlanillaDetenida = false;
                Interfaz::DoEvents();
                return;
            }
        } else if (t.NumeroArchivo != 0) {
            CierraSalida(t.NumeroArchivo);
            t.NumeroArchivo = 0;
        }
        // The file is announced only for a complete listing; a cancelled one leaves no
        // half-written file behind.
        if (!Fin())
            Interfaz::MsgBox(QStringLiteral("Se ha generado el archivo: ") + kCrLf + kCrLf + Vb::Trim(t.Archivo),
                             Interfaz::vbInformation, QStringLiteral("Generando reporte en archivo"));
        else
            QFile::remove(Archivos::RutaLocal(Vb::Trim(t.Archivo)));
    }
    Interfaz::DoEvents();
}

// -------------------------------------------------------------- pages, lines

void EncabezaImpresion(TrabajoImpresion& t)
{
    EventosPendientes();
    t.Cancelado = false;
    // Pages before DesdeHoja are counted but not opened: with DesdeHoja 3, the first two calls
    // only move the counters, so page numbers stay those of the full listing.
    ++t.NumeroHoja;
    t.Renglon = 1;
    if (t.NumeroHoja < t.DesdeHoja) return;
    Archivos::Error e;
    bool ok = true;
    const QString s = t.Salida;
    if (s == QStringLiteral("P")) {
        // On screen each page has its own file, so the previous one is closed before the next is
        // opened.
        if (t.NumeroArchivo != 0) CierraSalida(t.NumeroArchivo);
        t.NumeroArchivo = 0;
        ++t.HojasPantalla;
        ok = AbreSalida(Vb::Trim(t.Archivo) + QStringLiteral(".%1").arg(t.HojasPantalla, 3, 10, QLatin1Char('0')),
                        t.NumeroArchivo, &e);
    } else if (s == QStringLiteral("I")) {
        if (t.TipoImpresora == QStringLiteral("W")) AplicaFuenteRenglon(t, QStringLiteral("C"));
        else if (t.TipoImpresora == QStringLiteral("D") && t.NumeroArchivo != 0)
            ok = EscribePuerto(t, Vb::Trim(t.FontComprimida) + Vb::Trim(t.Salto16), false, &e);
    } else if (s == QStringLiteral("C") || s == QStringLiteral("R") || s == QStringLiteral("T") || s == QStringLiteral("A")) {
        // Opened once; later pages find the number set and go on in the same file. Opening again
        // would truncate what has been written.
        if (t.NumeroArchivo == 0) ok = AbreSalida(Vb::Trim(t.Archivo), t.NumeroArchivo, &e);
    }
    if (ok && t.FechaHoraUsuario == 1) {
        t.Linea = QStringLiteral("Fecha y Hora Actual : ")
            + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" Usuario : ")
            + Vb::Trim(RutinasGenerales::UsuarioActual.Codigo);
        // Goes through the normal line routine, so it takes a line of the page like any other.
        ImprimeRenglon(t);
    }
    if (!ok) {
        // Covers a failure that brought no error number, so the message always has one.
        if (e.numero == 0) e = {67, QStringLiteral("Demasiados archivos")};
        Interfaz::MsgBox(e.descripcion + kCrLf + kCrLf + QStringLiteral("Error Nº: ") + QString::number(e.numero),
                         Interfaz::vbCritical, QStringLiteral("Error al encabezar impresión"));
        t.Cancelado = true;
    }
}

void ImprimeRenglon(TrabajoImpresion& t)
{
    EventosPendientes();
    t.Cancelado = false;
    // The cells are emptied even though nothing is written, and the answer tells the caller to
    // stop the listing.
    if (PlanillaDetenida) {
        for (auto& c : CeldasRenglon) c.clear();
        t.Cancelado = true;
        RespuestaFormulario = QStringLiteral("FIN");
        return;
    }
    if (t.NumeroHoja < t.DesdeHoja) {
        for (auto& c : CeldasRenglon) c.clear();
        // Lines of skipped pages still count, so page breaks fall in the same places as in a full
        // listing.
        ++t.Renglon;
        return;
    }
    for (;;) {
        Archivos::Error e;
        bool cuenta = true;
        // Kept because EscribeRenglon changes the line when it adds the left shift; it is put back
        // before a retry.
        const QString linea = t.Linea;
        if (EscribeRenglon(t, e, cuenta)) {
            // Renglon moves only after a successful write, so a failed line that is tried again is
            // counted once.
            if (cuenta) ++t.Renglon;
            return;
        }
        t.Linea = linea;
        QString texto = e.descripcion;
        if (t.Salida == QStringLiteral("I") && t.TipoImpresora == QStringLiteral("D"))
            texto += kCrLf + kCrLf + QStringLiteral("Impresora: ") + Vb::Trim(t.Descripcion) + kCrLf
                + QStringLiteral("Puerto: ") + Vb::Trim(t.Puerto);
        const int r = Interfaz::MsgBox(texto + kCrLf + kCrLf + QStringLiteral("Error Nº: ") + QString::number(e.numero),
                                       Interfaz::vbRetryCancel | Interfaz::vbCritical | Interfaz::vbDefaultButton2,
                                       QStringLiteral("Error al imprimir renglón"));
        // Giving up sets only Cancelado; it is up to the caller to look at it and stop.
        if (r != Interfaz::vbRetry) {
            t.Cancelado = true;
            return;
        }
    }
}

void SaltoHoja(TrabajoImpresion& t)
{
    // Cleared at the start so that "FIN" after this call can only come from this page break.
    RespuestaFormulario.clear();
    t.Cancelado = false;
    if (PlanillaDetenida) {
        // the caller stops as after a cancelled listing
        RespuestaFormulario = QStringLiteral("FIN");
        t.Cancelado = true;
        return;
    }
    // A Renglon of 999 is the caller's way of asking for no page break; pages before DesdeHoja
    // need none because nothing was printed.
    if (t.Renglon == 999 || t.NumeroHoja < t.DesdeHoja) return;
    const QString s = t.Salida;
    // Shows each page as soon as it is complete. Without HojaPorHoja there is nothing to do here,
    // as the next EncabezaImpresion changes the file.
    if (s == QStringLiteral("P") && t.HojaPorHoja == 1) {
        MuestraPantalla(t);
    } else if (s == QStringLiteral("I") && t.TipoImpresora == QStringLiteral("W")) {
        Impresoras::Actual().NewPage();
        t.PosicionY = 0;
    } else if ((s == QStringLiteral("I") && t.TipoImpresora == QStringLiteral("D")) || s == QStringLiteral("A")) {
        // Worked out once, before the loop, because each blank line advances Renglon. With 72
        // lines and Renglon at 60 it sends 13; on a page already full it sends none.
        const int veces = t.Lineas - t.Renglon + 1;
        for (int i = 0; i < veces; ++i) {
            t.Linea.clear();
            ImprimeRenglon(t);
            if (t.Cancelado) {
                RespuestaFormulario = QStringLiteral("FIN");
                break;
            }
        }
    }
}

// Takes two kinds of command: a long one with a font name, size and weight, and a short one of one
// or two letters: N normal, C condensed, B bold on, U bold off. Printers that are not Windows ones
// are left alone.
void AplicaFuenteRenglon(TrabajoImpresion& t, const QString& comando)
{
    if (t.TipoImpresora != QStringLiteral("W")) return;
    auto& p = Impresoras::Actual();
    QString c = Vb::Trim(comando);
    if (c.isEmpty()) return;
    if (c.size() > 2) {
        double tamanio = p.FontSize();
        bool negrita = false;
        // The weight is taken off the end before the size is read. "Arial SIZE:10 BOLD" gives the
        // name Arial, size 10 and bold; without the word at the end, bold is switched off.
        if (Vb::Trim(c.right(4)).toUpper() == QStringLiteral("BOLD")) {
            negrita = true;
            c = c.left(c.size() - 4);
        }
        const int i = c.indexOf(QStringLiteral("SIZE:"), 0, Qt::CaseInsensitive);
        if (i >= 0) {
            const QString nombre = Vb::Trim(c.left(i));
            const double n = Vb::Val(Vb::Trim(c.mid(i + 5)));
            // A missing or zero size keeps the one in use.
            if (n != 0) tamanio = n;
            p.SetFontName(nombre);
        }
        p.SetFontSize(tamanio);
        p.SetFontBold(negrita);
        return;
    }
    const QString u = c.toUpper();
    const bool tt = t.Forma == QStringLiteral("T");
    if (u.contains(QLatin1Char('N'))) {
        if (tt && p.FontSize() < 8) p.SetFontSize(t.FontSizeNormal);
        p.SetFontName(Vb::Trim(t.FontNormal));
        // Set after the name, so that the new font ends up with the size of the definition.
        if (tt) p.SetFontSize(t.FontSizeNormal);
    }
    // The letters are tested in a fixed order and not in that of the text, so C prevails over N
    // and U over B.
    if (u.contains(QLatin1Char('C'))) {
        if (tt && p.FontSize() < 8) p.SetFontSize(t.FontSizeComprimida);
        p.SetFontName(Vb::Trim(t.FontComprimida));
        if (tt) p.SetFontSize(t.FontSizeComprimida);
    }
    if (u.contains(QLatin1Char('B'))) p.SetFontBold(true);
    if (u.contains(QLatin1Char('U'))) p.SetFontBold(false);
}

// Works in two steps around the printing of a cell: "C" applies the opening style and leaves the
// text in TextoCelda, and "F" applies the closing style and clears cell and styles for the next
// line. Row 0 of estilos is the opening one and row 1 the closing one.
void AplicaEstiloColumna(const QString& modo, TrabajoImpresion& t, std::array<QStringList, 2>& estilos, int columna,
                         QStringList& celdas)
{
    auto estilo = [&](int fila) -> QString {
        const QStringList& l = estilos[static_cast<size_t>(fila)];
        // A column without a style gives an empty text, which AplicaFuenteRenglon ignores.
        return columna >= 0 && columna < l.size() ? l[columna] : QString();
    };
    const QString celda = columna >= 0 && columna < celdas.size() ? celdas[columna] : QString();
    if (modo == QStringLiteral("C")) {
        if (t.TipoImpresora == QStringLiteral("W")) {
            AplicaFuenteRenglon(t, estilo(0));
            TextoCelda = celda;
        } else if (t.TipoImpresora == QStringLiteral("D")) {
            auto codigos = [&](const QString& e) {
                QString r;
                // Only the first two characters are read as letters, and each adds its code in the
                // order written.
                for (const QChar ch : e.left(2)) {
                    if (ch == QLatin1Char('N')) r += Vb::Trim(t.FontNormal);
                    else if (ch == QLatin1Char('C')) r += Vb::Trim(t.FontComprimida);
                    else if (ch == QLatin1Char('B')) r += Vb::Trim(t.ResaltadaON);
                    else if (ch == QLatin1Char('U')) r += Vb::Trim(t.ResaltadaOFF);
                }
                // A style that yields no codes is sent as it stands, so it may hold the printer's
                // own sequence.
                if (r.isEmpty() && !e.isEmpty()) r = e;
                return r;
            };
            TextoCelda = codigos(estilo(0)) + celda + codigos(estilo(1));
        } else {
            TextoCelda = celda;
        }
    } else if (modo == QStringLiteral("F")) {
        if (t.TipoImpresora == QStringLiteral("W")) AplicaFuenteRenglon(t, estilo(1));
        if (columna >= 0 && columna < celdas.size()) celdas[columna].clear();
        // The styles last for one line; the caller has to set them again for the next.
        for (auto& l : estilos)
            if (columna >= 0 && columna < l.size()) l[columna].clear();
    }
}

QString ConvierteCodigos(const QString& texto)
{
    QString r;
    const int largo = Vb::Trim(texto).size();
    // Codes are written as groups of three digits: "027015" gives the characters 27 and 15. Blank
    // groups are skipped, and those that are not a number from 0 to 255 are dropped without a
    // message.
    for (int i = 0; i < largo; i += 3) {
        const QString g = texto.mid(i, 3);
        if (Vb::Trim(g).isEmpty()) continue;
        bool ok = false;
        const int n = Vb::Trim(g).toInt(&ok);
        if (ok && n >= 0 && n <= 255) r += Ansi::Caracter(n);
    }
    return r;
}

// Covers the five lower-case vowels with an acute accent; capitals, ñ and ü pass unchanged.
QString QuitaAcentos(const QString& texto)
{
    QString r = texto;
    r.replace(QChar(0xE1), QLatin1Char('a'));
    r.replace(QChar(0xE9), QLatin1Char('e'));
    r.replace(QChar(0xED), QLatin1Char('i'));
    r.replace(QChar(0xF3), QLatin1Char('o'));
    r.replace(QChar(0xFA), QLatin1Char('u'));
    return r;
}

QString ArchivoTemporal()
{
    const QString carpeta = RutinasGenerales::DirectorioTemporal();
    for (int intento = 0;; ++intento) {
        const QString base = carpeta + QDateTime::currentDateTime().toString(QStringLiteral("ddHHmmss"));
        // The name has a resolution of one second, so when the first page of another listing
        // already uses it, waiting brings a new name. After about five seconds of tries the last
        // one is returned even if taken, so the loop always ends.
        if (!QFileInfo::exists(Archivos::RutaLocal(base + QStringLiteral(".001"))) || intento > 50) return base;
        QThread::msleep(100);
    }
}

void MuestraPantalla(TrabajoImpresion& t)
{
    if (t.NumeroHoja < t.DesdeHoja) return;
    // The viewer reads the page being written: it is completed first.
    if (t.NumeroArchivo != 0) CierraSalida(t.NumeroArchivo);
    // The viewer works on this copy, so later changes to the job do not reach it until the next
    // call.
    TrabajoSalida = t;
    if (MostrarFRMPantalla) MostrarFRMPantalla();
    Interfaz::DoEvents();
}

} // namespace RutinasImpresion

namespace RutinasQuimel {

void ImprimeLineasBlanco(TrabajoImpresion& t, int cantidad)
{
    if (t.Salida != QStringLiteral("I") || cantidad <= 0) return;
    if (t.TipoImpresora == QStringLiteral("W")) {
        // On a Windows printer any positive amount means one new page; the number itself matters
        // only for a text printer.
        Impresoras::Actual().NewPage();
        return;
    }
    if (t.TipoImpresora != QStringLiteral("D")) return;
    for (int i = 0; i < cantidad; ++i) {
        t.Linea.clear();
        // Cleared along with the line, so the text of the last cell does not remain after the
        // blank lines.
        RutinasImpresion::TextoCelda.clear();
        RutinasImpresion::ImprimeRenglon(t);
        // Once the person gives up on an error, the remaining lines would only ask again.
        if (t.Cancelado) break;
    }
}

} // namespace RutinasQuimel
