/*
 * Lists the printers, draws a document in twips on the chosen one through QPrinter and QPainter,
 * and opens or queries raw ports. A device must be set first; the first drawing call then opens
 * the painter through Comenzar, which applies paper, orientation and output file, and EndDoc or
 * KillDoc closes it. One current document is shared by the program and replaced whole by
 * Predetermina. The fake list, the fake port query and the dialog functions are globals that can
 * be swapped at run time.
 */
#include "platform/Impresoras.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Impresoras {

const QString DispositivoPDFInterno = QStringLiteral("Rivi12 PDF");
const QString DriverPDFInterno = QStringLiteral("RIVI12 PDF");
std::optional<std::vector<Instalada>> Falsas;
std::function<int(const QString&, quint32&)> EstadoPuertoFalso;

namespace {
// False also when no application object exists or it is not a widgets one: the dialogs below then
// count as cancelled instead of being opened.
bool HayAplicacionGrafica() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }
}

std::vector<Instalada> Instaladas()
{
    // The fake list replaces everything, the built-in PDF printer included, so it may be empty.
    if (Falsas) return *Falsas;
    std::vector<Instalada> lista;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters()) {
        Instalada i;
        i.Dispositivo = p.printerName();
        i.Driver = p.makeAndModel().isEmpty() ? p.printerName() : p.makeAndModel();
        i.Puerto = p.location();
        for (const QPageSize& s : p.supportedPageSizes()) i.Papeles << s.name();
        lista.push_back(i);
    }
    // Added last, so a real queue comes first and the PDF printer becomes Actual's default only
    // when there is none.
    lista.push_back({DispositivoPDFInterno, DriverPDFInterno, QStringLiteral("FILE:"),
                     {QStringLiteral("A4"), QStringLiteral("Letter"), QStringLiteral("Legal")}, {}});
    return lista;
}

// Exact, case-sensitive match on the device name; each call reads the printer list anew and
// returns a copy.
std::optional<Instalada> BuscaInstalada(const QString& dispositivo)
{
    for (const Instalada& i : Instaladas())
        if (i.Dispositivo == dispositivo) return i;
    return std::nullopt;
}

QStringList Fuentes() { return QFontDatabase::families(); }

// ---------------------------------------------------------------- Documento

namespace {
// Windows paper-size codes the definitions use.
std::optional<QPageSize> TamanioDeCodigo(int codigo)
{
    switch (codigo) {
    case 1: return QPageSize(QPageSize::Letter);
    case 5: return QPageSize(QPageSize::Legal);
    case 7: return QPageSize(QPageSize::Executive);
    case 8: return QPageSize(QPageSize::A3);
    case 9: return QPageSize(QPageSize::A4);
    case 11: return QPageSize(QPageSize::A5);
    // Any other code, such as the initial 0, leaves the printer's page size as it is.
    default: return std::nullopt;
    }
}
}

Documento::Documento()
{
    fuente_ = QFont(QStringLiteral("Courier New"));
    fuente_.setPointSizeF(10);
}

Documento::~Documento() { KillDoc(); }

bool Documento::Dispositivo(const QString& nombre)
{
    // Looked up before anything is touched: an unknown name leaves the current device and its open
    // document alone.
    auto i = BuscaInstalada(nombre);
    if (!i) return false;
    // The open painter draws on impresora_, so it must be closed before that printer is replaced
    // below.
    KillDoc();
    dispositivo_ = i->Dispositivo;
    driver_ = i->Driver;
    puerto_ = i->Puerto;
    // With a fake list every device writes a PDF, so nothing reaches a real queue.
    esPdf_ = Falsas.has_value() || dispositivo_ == DispositivoPDFInterno;
    if (esPdf_) {
        impresora_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        impresora_->setOutputFormat(QPrinter::PdfFormat);
    } else {
        impresora_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(dispositivo_), QPrinter::HighResolution);
    }
    // A4 stands until Comenzar applies the code of SetPaperSize.
    impresora_->setPageSize(QPageSize(QPageSize::A4));
    // A PDF page has no unprintable border: twips count from the page's corner.
    impresora_->setFullPage(esPdf_);
    return true;
}

void Documento::SetFontName(const QString& nombre)
{
    // pointSizeF is -1 for a font sized in pixels; such a size is not set again.
    const double t = fuente_.pointSizeF();
    fuente_.setFamily(nombre);
    if (t > 0) fuente_.setPointSizeF(t);
}

void Documento::SetFontSize(double puntos)
{
    if (puntos > 0) fuente_.setPointSizeF(puntos);
}

double Documento::PxX(double twips) const
{
    // At 600 dots per inch 720 twips are 300 pixels. Without a printer 96 per inch is assumed,
    // 1440 / 96 = 15 twips a pixel.
    return impresora_ ? twips * impresora_->resolution() / TwipsPorPulgada : twips / 15.0;
}
double Documento::PxY(double twips) const { return PxX(twips); }

double Documento::ScaleWidth() const
{
    if (!impresora_) return 11906;   // A4 at 1440 per inch
    const QRectF r = impresora_->pageLayout().paintRectPoints();
    // The orientation reaches the printer only in Comenzar, so before the first drawing the
    // rectangle may still be upright. Taking the longer side gives the landscape width either way:
    // A4 at 595 x 842 points gives 842 * 20 = 16840 twips.
    const bool apaisada = orientacion_ == 2;
    return (apaisada ? std::max(r.width(), r.height()) : r.width()) * 20.0;
}

double Documento::ScaleHeight() const
{
    if (!impresora_) return 16838;
    const QRectF r = impresora_->pageLayout().paintRectPoints();
    const bool apaisada = orientacion_ == 2;
    return (apaisada ? std::min(r.width(), r.height()) : r.height()) * 20.0;
}

double Documento::TextWidth(const QString& texto) const
{
    // Measured on the printer when there is one, so that the width agrees with what PrintSinSalto
    // draws; the pixels are then turned back into twips.
    QFontMetricsF m(fuente_, impresora_ ? static_cast<QPaintDevice*>(impresora_.get()) : nullptr);
    const double dpi = impresora_ ? impresora_->resolution() : 96.0;
    return m.horizontalAdvance(texto) * TwipsPorPulgada / dpi;
}

double Documento::TextHeight(const QString&) const
{
    QFontMetricsF m(fuente_, impresora_ ? static_cast<QPaintDevice*>(impresora_.get()) : nullptr);
    const double dpi = impresora_ ? impresora_->resolution() : 96.0;
    return m.height() * TwipsPorPulgada / dpi;
}

// Run before each drawing. The first call opens the painter, later ones only start a page NewPage
// left pending. False means nothing can be drawn: no device, a PDF without a file name, or a
// painter that did not begin.
bool Documento::Comenzar()
{
    if (pintor_) {
        if (paginaPendiente_) {
            paginaPendiente_ = false;
            impresora_->newPage();
            ++paginas_;
        }
        return true;
    }
    if (!impresora_) return false;
    // Paper and orientation are read only here, so changing them while a document is open takes
    // effect with the next one.
    if (auto t = TamanioDeCodigo(papel_)) impresora_->setPageSize(*t);
    impresora_->setPageOrientation(orientacion_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (esPdf_) {
        if (archivo_.isEmpty()) return false;
        impresora_->setOutputFileName(archivo_);
    }
    pintor_ = std::make_unique<QPainter>();
    if (!pintor_->begin(impresora_.get())) {
        // A painter kept here would make the next call take the document for open.
        pintor_.reset();
        return false;
    }
    pintor_->setBackgroundMode(Qt::TransparentMode);
    paginas_ = 1;
    paginaPendiente_ = false;
    return true;
}

void Documento::Print(const QString& texto)
{
    // a line that does not fit goes to a new page, as the printer object did,
    // instead of being drawn past the bottom edge
    const double alto = TextHeight(QStringLiteral("A"));
    // NewPage also sets CurrentX to 0, so a line that moves to a new page starts at its left edge.
    if (!Cabe(alto)) NewPage();
    PrintSinSalto(texto);
    CurrentY += alto;
    CurrentX = 0;
}

// At the top of a page everything fits; otherwise a line taller than the page would ask for a new
// page each time. On a page of 16840 twips a line of 200 still fits at 16640, not at 16641.
bool Documento::Cabe(double alto) const { return CurrentY <= 0 || CurrentY + alto <= ScaleHeight(); }

void Documento::PrintSinSalto(const QString& texto)
{
    // Empty text neither opens the document nor starts a pending page.
    if (!texto.isEmpty() && Comenzar()) {
        pintor_->setFont(fuente_);
        pintor_->setPen(Qt::black);
        QFontMetricsF m(fuente_, impresora_.get());
        // drawText takes the baseline, so the ascent is added to make CurrentY the top of the
        // line.
        pintor_->drawText(QPointF(PxX(CurrentX), PxY(CurrentY) + m.ascent()), texto);
        dibujado_ = true;
    }
    // The position moves even when nothing could be drawn.
    CurrentX += TextWidth(texto);
}

void Documento::NewPage()
{
    // A page is only started when something is drawn on it, so a final page
    // break leaves no blank page.
    if (pintor_) paginaPendiente_ = true;
    CurrentX = 0;
    CurrentY = 0;
}

void Documento::PaintPicture(const QImage& imagen, double x, double y, double ancho, double alto)
{
    if (imagen.isNull() || !Comenzar()) return;
    // One negative measure is enough for both to be replaced by the image's natural size. An image
    // of 300 pixels at 11811 dots per metre (300 per inch) is 1440 twips wide; without a
    // resolution 96 per inch is assumed. CurrentX and CurrentY do not move.
    if (ancho < 0 || alto < 0) {
        const double dpmX = imagen.dotsPerMeterX() > 0 ? imagen.dotsPerMeterX() : 96 / 0.0254;
        const double dpmY = imagen.dotsPerMeterY() > 0 ? imagen.dotsPerMeterY() : 96 / 0.0254;
        ancho = imagen.width() / dpmX / 0.0254 * TwipsPorPulgada;
        alto = imagen.height() / dpmY / 0.0254 * TwipsPorPulgada;
    }
    pintor_->drawImage(QRectF(PxX(x), PxY(y), PxX(ancho), PxY(alto)), imagen);
    dibujado_ = true;
}

bool Documento::EndDoc()
{
    // With nothing drawn there is no painter: the result is true, yet no file is written. paginas_
    // keeps its count for reading afterwards.
    bool ok = true;
    if (pintor_) ok = pintor_->end();
    pintor_.reset();
    paginaPendiente_ = false;
    dibujado_ = false;
    CurrentX = CurrentY = 0;
    return ok;
}

void Documento::KillDoc()
{
    // Only an open document loses its file. After EndDoc the painter is gone, so the destructor or
    // a change of device leaves the finished PDF in place. The painter ends first, since ending it
    // writes to that file.
    if (pintor_) {
        pintor_->end();
        pintor_.reset();
        if (esPdf_ && !archivo_.isEmpty()) QFile::remove(archivo_);
    }
    paginaPendiente_ = false;
    dibujado_ = false;
}

namespace {
std::unique_ptr<Documento>& ActualPtr()
{
    static std::unique_ptr<Documento> d;
    return d;
}
}

// Created on first use with the first installed printer. The reference is good only until
// Predetermina, which destroys the object behind it.
Documento& Actual()
{
    auto& d = ActualPtr();
    if (!d) {
        d = std::make_unique<Documento>();
        const auto lista = Instaladas();
        if (!lista.empty()) d->Dispositivo(lista.front().Dispositivo);
    }
    return *d;
}

bool Predetermina(const QString& dispositivo)
{
    if (!BuscaInstalada(dispositivo)) return false;
    auto& d = ActualPtr();
    // Copied before the old object is destroyed, which also drops its unfinished document. Family,
    // size and bold carry over; paper, orientation and output file start afresh.
    QFont f = d ? d->Fuente() : QFont();
    d = std::make_unique<Documento>();
    if (f != QFont()) {
        d->SetFontName(f.family());
        d->SetFontSize(f.pointSizeF());
        d->SetFontBold(f.bold());
    }
    return d->Dispositivo(dispositivo);
}

// --------------------------------------------------------------------- ports

QString RutaPuerto(const QString& puerto)
{
    const QString p = puerto.trimmed();
    static const QRegularExpression nombre(QStringLiteral("^(LPT|COM)(\\d{1,3}):?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = nombre.match(p);
    if (m.hasMatch()) {
        // Ports count from 1 and devices from 0: "LPT1:" gives /dev/lp0, "com2" gives /dev/ttyS1,
        // and "LPT0" is refused.
        const int n = m.captured(2).toInt();
        if (n < 1) return {};
        const bool paralelo = m.captured(1).compare(QStringLiteral("LPT"), Qt::CaseInsensitive) == 0;
        return (paralelo ? QStringLiteral("/dev/lp%1") : QStringLiteral("/dev/ttyS%1")).arg(n - 1);
    }
    // a device or an absolute file; "../" steps are resolved, not followed blindly
    if (p.startsWith(QLatin1Char('/')) && !p.startsWith(QStringLiteral("//"))) {
        // AbrirPuerto tells a device by its prefix, so the steps must be resolved first:
        // "/tmp/../dev/lp0" becomes "/dev/lp0". A path that comes down to "/" is refused.
        const QString limpia = QDir::cleanPath(p);
        if (limpia != QStringLiteral("/")) return limpia;
    }
    return {};
}

std::unique_ptr<QFile> AbrirPuerto(const QString& puerto, QString* error)
{
    const QString ruta = RutaPuerto(puerto);
    if (ruta.isEmpty()) {
        if (error)
            *error = QStringLiteral("El puerto [") + puerto.trimmed()
                     + QStringLiteral("] no es un dispositivo (LPT1, COM1, /dev/...) ni la ruta completa de un archivo.");
        return nullptr;
    }
    // The caller owns the open file, and destroying it closes the port.
    auto f = std::make_unique<QFile>(ruta);
    const bool dispositivo = ruta.startsWith(QStringLiteral("/dev/"));
    // a device that is not there is not created as a file
    const QIODevice::OpenMode modo = dispositivo ? QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::ExistingOnly
                                                 : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!f->open(modo)) {
        if (error) *error = f->errorString();
        return nullptr;
    }
    return f;
}

int EstadoPuerto(const QString& puerto, quint32& banderas)
{
    banderas = 0;
    if (EstadoPuertoFalso) return EstadoPuertoFalso(puerto, banderas);
    const QString camino = RutaPuerto(puerto);
    if (camino.isEmpty()) return -1;
    const QByteArray ruta = QFile::encodeName(camino);
    // Non-blocking, so that opening does not wait for a device that is not ready. Both read and
    // write permission are needed.
    const int fd = ::open(ruta.constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0) return -1;
    int estado = 0;
    const int r = ::ioctl(fd, LPGETSTATUS, &estado);
    ::close(fd);
    // The path opened but does not answer the printer query, as with an ordinary file.
    if (r < 0) return 0;
    // The first two bits are set when all is well, so their absence raises a flag; the paper bit
    // is set when paper is out. A status with only LP_POUTPA gives 0x400 + 0x800 + 0x1000 =
    // 0x1C00.
    if (!(estado & LP_PERRORP)) banderas |= 0x400;
    if (!(estado & LP_PSELECD)) banderas |= 0x800;
    if (estado & LP_POUTPA) banderas |= 0x1000;
    return 1;
}

// ------------------------------------------------------------------ dialogs

std::function<bool(QFont&)> ElegirFuente = [](QFont& fuente) {
    if (!HayAplicacionGrafica()) return false;
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, fuente);
    // The caller's font changes only when the dialog is accepted.
    if (ok) fuente = f;
    return ok;
};

std::function<bool(unsigned int&)> ElegirColor = [](unsigned int& color) {
    if (!HayAplicacionGrafica()) return false;
    // Red is the lowest byte: 0x0080FF opens the dialog on red 255, green 128, blue 0. The result
    // is packed in the same order.
    const QColor inicial(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(inicial);
    // A cancelled dialog returns an invalid colour, and color keeps its value.
    if (!c.isValid()) return false;
    color = static_cast<unsigned int>(c.red()) | (static_cast<unsigned int>(c.green()) << 8)
        | (static_cast<unsigned int>(c.blue()) << 16);
    return true;
};

std::function<bool(QString&)> ElegirImpresora = [](QString& dispositivo) {
    if (!HayAplicacionGrafica()) return false;
    QStringList nombres;
    for (const Instalada& i : Instaladas()) nombres << i.Dispositivo;
    bool ok = false;
    // A device not in the list has index -1, raised to 0 so that the first printer is preselected.
    // The list is not editable, so the answer is one of its names.
    const QString n = QInputDialog::getItem(nullptr, QStringLiteral("Imprimir"), QStringLiteral("Impresora"), nombres,
                                            std::max<qsizetype>(0, nombres.indexOf(dispositivo)), false, &ok);
    if (ok) dispositivo = n;
    return ok;
};

} // namespace Impresoras
