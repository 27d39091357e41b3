// PDF output of the built-in PDF printer, its file formats and its mail.
#include "printing/RutinasImpresion.h"
#include "printing/RutinasImpresionInterno.h"

#include "data/Conexiones.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesCorreo.h"
#include "data/Vb.h"
#include "platform/Archivos.h"
#include "platform/Impresoras.h"
#include "platform/Interfaz.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

namespace RutinasImpresion {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The position in the list is the format number that Convierte switches on, so both must change
// together. A number outside the list gives an empty text, which GeneraPDF turns into format 0.
QString Extension(qint32 formato)
{
    static const QStringList ext = {QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("jpg"),
                                    QStringLiteral("bmp"), QStringLiteral("pcx"), QStringLiteral("tif"),
                                    QStringLiteral("ps"),  QStringLiteral("eps"), QStringLiteral("txt")};
    return formato >= 0 && formato < ext.size() ? ext[formato] : QString();
}

// The tests run in order and a later match replaces an earlier one, so the device name outweighs a
// driver that starts with ADOBE. With no match the built-in driver's name is returned.
QString DriverDe(const QString& driver, const QString& dispositivo)
{
    const QString d = driver.toUpper(), n = dispositivo.toUpper();
    QString r;
    if (d.startsWith(QStringLiteral("ADOBE"))) r = QStringLiteral("ADOBE");
    if (n.startsWith(QStringLiteral("PDFCREATOR"))) r = QStringLiteral("PDFCREATOR");
    if (n.startsWith(QStringLiteral("BULLZIP PDF"))) r = QStringLiteral("BULLZIP PDF PRINTER");
    if (n.startsWith(QStringLiteral("PDF WRITER"))) r = QStringLiteral("PDF WRITER - BIOPDF");
    if (r.isEmpty()) r = Impresoras::DriverPDFInterno;
    return r;
}

// Runs a converter and blocks until it ends: up to 10 seconds to start and 120 to finish. Only a
// normal exit with code 0 counts as success, so a missing program and a failed conversion look the
// same to Convierte.
bool Ejecuta(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForStarted(10000)) return false;
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Gives the killed process a moment to end before the QProcess object is destroyed.
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// 24-bit PCX, run-length encoded, one plane per colour.
bool GuardaPCX(const QImage& origen, const QString& ruta)
{
    // A fixed layout of three bytes per pixel, red first, is what the plane loop below relies on.
    // A null source stays null and is refused.
    const QImage img = origen.convertToFormat(QImage::Format_RGB888);
    if (img.isNull()) return false;
    const int ancho = img.width(), alto = img.height();
    // PCX lines have an even number of bytes: a width of 101 is stored as 102. The extra byte
    // stays zero, because the pixel loop never writes to it.
    const int bytesLinea = ancho + (ancho % 2);
    QByteArray cab(128, '\0');
    // Header numbers are 16 bits with the low byte first.
    auto w16 = [&](int pos, int v) {
        cab[pos] = static_cast<char>(v & 0xFF);
        cab[pos + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    // The PCX signature, followed by version 5, run-length encoding and 8 bits per pixel in each
    // plane.
    cab[0] = 10;
    cab[1] = 5;
    cab[2] = 1;
    cab[3] = 8;
    w16(4, 0);
    w16(6, 0);
    // The header holds the last coordinates and not the sizes: a width of 100 is stored as 99.
    w16(8, ancho - 1);
    w16(10, alto - 1);
    // The same 150 dpi that Convierte asks of pdftoppm; if one changes, the printed size of the
    // picture is wrong until the other follows.
    w16(12, 150);
    w16(14, 150);
    cab[65] = 3;
    w16(66, bytesLinea);
    w16(68, 1);
    QByteArray datos = cab;
    QByteArray plano(bytesLinea, '\0');
    for (int y = 0; y < alto; ++y) {
        const uchar* linea = img.constScanLine(y);
        for (int c = 0; c < 3; ++c) {
            // Picks one colour out of the interleaved pixels: for c = 1 it reads bytes 1, 4, 7 and
            // so on, the green ones.
            for (int x = 0; x < ancho; ++x) plano[x] = static_cast<char>(linea[x * 3 + c]);
            // The count starts again for each plane of each line, so a run never crosses from one
            // into the next.
            int i = 0;
            while (i < bytesLinea) {
                const char b = plano[i];
                int n = 1;
                while (i + n < bytesLinea && plano[i + n] == b && n < 63) ++n;
                // A byte with its two top bits set announces a run, and the six bits left limit it
                // to 63. Three bytes 05 become C3 05 and a single 05 stays 05, but a single FF
                // must be written as C1 FF or it would be read as a count.
                if (n > 1 || (static_cast<uchar>(b) & 0xC0) == 0xC0) datos += static_cast<char>(0xC0 | n);
                datos += b;
                i += n;
            }
        }
    }
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(datos) == datos.size();
}

// Makes the saved file in its format from the printed PDF.
bool Convierte(const QString& pdf, const QString& destino, qint32 formato)
{
    // QFile::copy refuses to overwrite, so an older file has to go first. It also keeps GeneraPDF,
    // which waits for this file to appear, from taking the old one for the new.
    QFile::remove(destino);
    if (formato == 0) return QFile::copy(pdf, destino);
    // The folder and the intermediate pictures disappear when this object goes out of scope, on
    // every return below.
    QTemporaryDir dir;
    if (!dir.isValid()) return false;
    const QString base = dir.path() + QStringLiteral("/pagina");
    switch (formato) {
    case 1:
    case 3:
    case 4: {
        // With -singlefile only the first page is converted, and the output is the base name plus
        // the extension, without a page number.
        if (!Ejecuta(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                  QStringLiteral("-r"), QStringLiteral("150"), pdf, base}))
            return false;
        const QString png = base + QStringLiteral(".png");
        if (formato == 1) return QFile::copy(png, destino);
        // BMP and PCX are made from the PNG, which is read back here; a PNG that cannot be read
        // makes the save fail.
        const QImage img(png);
        if (formato == 3) return img.save(destino, "BMP");
        return GuardaPCX(img, destino);
    }
    case 2:
        return Ejecuta(QStringLiteral("pdftoppm"), {QStringLiteral("-jpeg"), QStringLiteral("-singlefile"),
                                                    QStringLiteral("-r"), QStringLiteral("150"), pdf, base})
            && QFile::copy(base + QStringLiteral(".jpg"), destino);
    case 5:
        return Ejecuta(QStringLiteral("pdftoppm"), {QStringLiteral("-tiff"), QStringLiteral("-singlefile"),
                                                    QStringLiteral("-r"), QStringLiteral("150"), pdf, base})
            && QFile::copy(base + QStringLiteral(".tif"), destino);
    case 6: return Ejecuta(QStringLiteral("pdftops"), {pdf, destino});
    case 7:
        // An EPS file holds a single page, so the range is limited to page 1.
        return Ejecuta(QStringLiteral("pdftops"),
                       {QStringLiteral("-eps"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                        QStringLiteral("1"), pdf, destino});
    case 8: return Ejecuta(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, destino});
    default: return false;
    }
}

// The marks are replaced one after another over the whole text, so a value that itself contains a
// later mark has that one replaced too. The mark #TQR# is left as it stands in the subject.
QString Reemplaza(QString texto, const TrabajoImpresion& t, bool cuerpo)
{
    static const char* marcas[] = {"#DC#", "#NC#", "#EC#", "#CN#", "#RS#", "#CDC#"};
    // Marcadores 0 to 5 follow the order of marcas, and 6 belongs to #TQR#.
    for (int i = 0; i < 6; ++i) texto.replace(QString::fromLatin1(marcas[i]), t.Marcadores[static_cast<size_t>(i)]);
    if (cuerpo) texto.replace(QStringLiteral("#TQR#"), t.Marcadores[6]);
    return texto;
}

// A file name the job may write into its folder: no folder parts.
bool NombreValido(const QString& nombre)
{
    // The name is joined to the folder as plain text, so a separator would lead elsewhere. Two
    // dots are refused in any position, so "a..b" is not accepted either.
    return !nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\'))
        && !nombre.contains(QStringLiteral("..")) && !nombre.contains(QChar(0));
}

// The printed document without an automatic name: the person names the file.
void GuardaConNombre(TrabajoImpresion& t, const QString& temporal)
{
    auto& p = Impresoras::Actual();
    // The document is finished first: only then is the temporary file complete enough to be
    // converted.
    p.EndDoc();
    Interfaz::DoEvents();
    if (p.EsPDF() && QFileInfo::exists(temporal)) {
        const QString carpeta = Vb::Trim(t.PDFCarpeta).isEmpty() ? ConstantesInicio::CarpetaEmpresa : t.PDFCarpeta;
        const QString ext = t.ExtensionPDF.isEmpty() ? QStringLiteral("pdf") : t.ExtensionPDF;
        const QString destino = Interfaz::Actual().ElegirArchivo(QStringLiteral("Guardar como"), carpeta,
                                                                 QStringLiteral("*.") + ext, true);
        // An empty name means that nothing was chosen: no file is made and the temporary one is
        // still removed below.
        if (!destino.isEmpty()) Convierte(temporal, Archivos::RutaLocal(destino), t.PDFFormato);
    }
    QFile::remove(temporal);
    t.HojaEnBlanco = true;
}

} // namespace

QString MensajeArchivoNoGuardado(const TrabajoImpresion& t, const QString& notas)
{
    // Works on a copy, because the job's own folder needs its final separator when the file name
    // is added to it.
    QString carpeta = t.PDFCarpeta;
    while (carpeta.endsWith(QLatin1Char('\\')) || carpeta.endsWith(QLatin1Char('/'))) carpeta.chop(1);
    QStringList l;
    l << QStringLiteral("No se pudo guardar el archivo ") + t.ArchivoPDF + QLatin1Char('.') + t.ExtensionPDF
      << QStringLiteral("en: ") + carpeta << QString() << QStringLiteral("Posibles causas:") << QString()
      << QStringLiteral("-La carpeta ") + carpeta + QStringLiteral(" no existe.")
      << QStringLiteral("-La carpeta ") + carpeta + QStringLiteral(" no tiene permisos de lectura y escritura.")
      << QStringLiteral("-Problemas de red para acceder a la carpeta ") + carpeta + QLatin1Char('.')
      << QStringLiteral("-Poco espacio libre en la unidad.") << QStringLiteral("-Demasiados archivos temporales.")
      << QStringLiteral("-El contenido del archivo ") + t.ExtensionPDF + QStringLiteral(" esta vacío (hoja en blanco).")
      << QStringLiteral("-El nombre del archivo tiene caracteres no validos.");
    if (!notas.isEmpty()) l << QString() << notas;
    l << QString()
      << QStringLiteral("Si esta emitiendo un comprobante seleccione 'No' ante la pregunta 'Impresión Correcta ?' para volver a intentar guardar el archivo PDF.");
    return l.join(kCrLf);
}

// Called twice for a job, by AbreImpresora with inicio true and by FinImpresion with false. For a
// text printer it opens and closes the port; for a Windows printer it prepares the device and
// later finishes the document, saves it and mails it. The fiscal type passes through untouched.
void GeneraPDF(TrabajoImpresion& t, bool inicio)
{
    if (t.TipoImpresora == QStringLiteral("D")) {
        if (inicio) {
            Interno::AbrePuertoDOS(t);
        } else if (t.NumeroArchivo != 0) {
            Interno::CierraSalida(t.NumeroArchivo);
            t.NumeroArchivo = 0;
        }
        return;
    }
    if (t.TipoImpresora != QStringLiteral("W")) return;
    if (inicio) {
        t.Cancelado = false;
        for (;;) {
            // The question is asked only when an installed printer could not be selected. Giving
            // up returns with Cancelado set by ErrorPreparacion, which AbreImpresora checks before
            // it measures the page.
            if (PredeterminaImpresora(Vb::Trim(t.Nombre)) || !Impresoras::BuscaInstalada(Vb::Trim(t.Nombre))) break;
            if (!Interno::ErrorPreparacion(t, QStringLiteral("No se pudo asignar la impresora."), 482)) return;
        }
        auto& p = Impresoras::Actual();
        p.CurrentX = p.CurrentY = 0;
        t.PosicionY = 0;
        if (EsImpresoraPDF(p.NombreDriver(), p.NombreDispositivo())) {
            t.DriverPDF = DriverDe(p.NombreDriver(), p.NombreDispositivo());
            t.ImpresoraPDF = true;
            if (t.PDFAutomatico) {
                // A blank folder becomes CarpetaImagenes; any other is completed from
                // CarpetaEmpresa. The final separator matters, because folder and file name are
                // later joined with nothing between them.
                t.PDFCarpeta = Vb::Trim(t.PDFCarpeta).isEmpty()
                    ? ConstantesInicio::CarpetaImagenes
                    : RutinasGenerales::RutaCompleta(t.PDFCarpeta, ConstantesInicio::CarpetaEmpresa);
                t.PDFCarpeta = RutinasGenerales::AgregaBarra(t.PDFCarpeta);
            }
            t.ExtensionPDF = Extension(t.PDFFormato);
            // An unknown format is saved as PDF, with number and extension kept in step.
            if (t.ExtensionPDF.isEmpty()) {
                t.PDFFormato = 0;
                t.ExtensionPDF = QStringLiteral("pdf");
            }
        } else {
            // On a printer that makes no PDF all four are switched off, so the end of the job
            // takes the plain EndDoc path whatever the definition says.
            t.ImpresoraPDF = t.PDFAutomatico = t.EnviarMail = t.UsarServicioPDF = false;
        }
        // Each job prints to a temporary file with a unique name, so two running at once cannot
        // overwrite each other. The end of the job asks the printer for this path again.
        if (p.EsPDF())
            p.ArchivoSalida(QDir::tempPath() + QStringLiteral("/rivi12-") + QUuid::createUuid().toString(QUuid::Id128)
                            + QStringLiteral(".pdf"));
        // From here on, zero or blank means that the printer keeps its own setting, and a value is
        // sent only when it differs from the current one.
        if (t.Hoja != 0 && t.Hoja != p.PaperSize()) p.SetPaperSize(t.Hoja);
        if (!Vb::Trim(t.FontNormal).isEmpty() && Vb::Trim(t.FontNormal).compare(p.FontName(), Qt::CaseInsensitive) != 0)
            p.SetFontName(Vb::Trim(t.FontNormal));
        if (t.Forma == QStringLiteral("T") && t.FontSizeNormal != 0 && t.FontSizeNormal != p.FontSize())
            p.SetFontSize(t.FontSizeNormal);
        if (t.Alimentacion != 0 && t.Alimentacion != p.PaperBin()) p.SetPaperBin(t.Alimentacion);
        if (!Vb::Trim(t.Orientacion).isEmpty()) {
            // "P" and "1" give orientation 1; any other text that is not blank gives 2.
            const int o = (t.Orientacion == QStringLiteral("P") || t.Orientacion == QStringLiteral("1")) ? 1 : 2;
            if (o != p.Orientation()) p.SetOrientation(o);
        }
        return;
    }

    // End of a Windows job.
    t.Cancelado = false;
    auto& p = Impresoras::Actual();
    // Taken before EndDoc, as the path is needed afterwards to convert the file and to delete it.
    const QString temporal = p.ArchivoSalida();
    if (!t.PDFAutomatico) {
        if (p.EsPDF()) {
            GuardaConNombre(t, temporal);
        } else {
            p.EndDoc();
            Interfaz::DoEvents();
            t.HojaEnBlanco = true;
        }
        return;
    }
    t.AsuntoMail = Reemplaza(t.Asunto, t, false);
    t.TextoMail = Reemplaza(t.Texto, t, true);
    t.ArchivoPDF = Vb::Trim(t.ArchivoPDF);
    // Automatic saving without a file name falls back to asking the person, and in that case
    // nothing is mailed.
    if (t.ArchivoPDF.isEmpty()) {
        GuardaConNombre(t, temporal);
        return;
    }
    // These two marks wait until here because the file name has just been trimmed; only the body
    // of the mail takes them.
    t.TextoMail.replace(QStringLiteral("#PF#"), t.PDFCarpeta);
    t.TextoMail.replace(QStringLiteral("#FN#"), t.ArchivoPDF + QLatin1Char('.') + t.ExtensionPDF);
    Interfaz::RelojArena(true);
    // Read before EndDoc closes the document. Both conditions are needed: the job noted some
    // output and the printer really drew something.
    const bool impreso = !t.HojaEnBlanco && p.Dibujado();
    p.EndDoc();
    Interfaz::DoEvents();
    bool guardado = false;
    const QString destino = Archivos::RutaLocal(t.PDFCarpeta + t.ArchivoPDF + QLatin1Char('.') + t.ExtensionPDF);
    // A blank document, or a name that leaves the folder, is never saved.
    if (impreso && NombreValido(t.ArchivoPDF) && QFileInfo::exists(temporal)) {
        Convierte(temporal, destino, t.PDFFormato);
        // The presence of the file is tested at least once and then until EsperaArchivoPDFMs runs
        // out, letting window events through meanwhile.
        QElapsedTimer reloj;
        reloj.start();
        while (!(guardado = QFileInfo::exists(destino)) && reloj.elapsed() < EsperaArchivoPDFMs) Interfaz::DoEvents();
    }
    QFile::remove(temporal);
    Interfaz::RelojArena(false);
    if (!guardado) {
        Interfaz::MsgBox(MensajeArchivoNoGuardado(t, QString()), Interfaz::vbInformation,
                         QStringLiteral("Guardando el archivo PDF"));
        // Tells the caller that the document was not kept; the mail is not attempted.
        t.Cancelado = true;
    } else {
        EnviaComprobanteMail(t);
    }
    Interfaz::DoEvents();
    t.HojaEnBlanco = true;
}

// Uses the subject and text that GeneraPDF has already filled in. Without EnviarMail or without
// any recipient it returns quietly and Cancelado stays as it was.
void EnviaComprobanteMail(TrabajoImpresion& t)
{
    if (!t.EnviarMail) return;
    QString para = Vb::Trim(t.Destinatarios);
    auto agrega = [&](const QString& prefijo, const QString& valor) {
        if (Vb::Trim(valor).isEmpty()) return;
        // All recipients go in one text: Para "a" and ConCopia "b" give "a;CC:b". Blank values add
        // neither prefix nor separator.
        para += (para.isEmpty() ? QString() : QStringLiteral(";")) + prefijo + Vb::Trim(valor);
    };
    agrega(QString(), t.Para);
    agrega(QStringLiteral("CC:"), t.ConCopia);
    agrega(QStringLiteral("CCO:"), t.ConCopiaOculta);
    if (Vb::Trim(para).isEmpty()) return;
    QStringList partes;
    if (!Vb::Trim(t.PDFCarpeta).isEmpty() && !Vb::Trim(t.ArchivoPDF).isEmpty() && t.AdjuntarPDF)
        partes << t.PDFCarpeta + t.ArchivoPDF + QLatin1Char('.') + t.ExtensionPDF;
    partes << Vb::Trim(t.Adjuntos) << Vb::Trim(t.AdjuntosAdicionales);
    QStringList adjuntos;
    // Each field may itself hold several names separated by semicolons, so all are joined and
    // split again: "x;;y" leaves x and y.
    for (const QString& p : partes.join(QLatin1Char(';')).split(QLatin1Char(';')))
        if (!Vb::Trim(p).isEmpty()) adjuntos << Archivos::RutaLocal(Vb::Trim(p));
    QString resultado;
    qint32 r;
    // Repeats while the person answers yes. The last result stays in r, so the code after the loop
    // can tell a sent mail from one given up.
    while ((r = RutinasGenerales::EnviaMailMAPI(para, t.AsuntoMail, t.TextoMail, 0, resultado,
                                                adjuntos.join(QLatin1Char(';'))))
           != 0) {
        if (Interfaz::MsgBox(resultado + kCrLf + kCrLf + QStringLiteral("Desea Reintentar ?"),
                             Interfaz::vbQuestion | Interfaz::vbYesNo, QStringLiteral("Envío del Comprobante por correo"))
            != Interfaz::vbYes)
            break;
    }
    if (r != 0) {
        t.Cancelado = true;
        // Returning here keeps the saved file after a failed mail, even with BorrarArchivo set.
        return;
    }
    if (t.BorrarArchivo && !Vb::Trim(t.ArchivoPDF).isEmpty())
        QFile::remove(Archivos::RutaLocal(t.PDFCarpeta + t.ArchivoPDF + QLatin1Char('.') + t.ExtensionPDF));
}

} // namespace RutinasImpresion
