#pragma once
// The printers of this computer and the program's current printer, in place
// of the Windows printer object: installed printers (CUPS queues through
// QtPrintSupport, plus a built-in PDF printer), a document drawn in twips,
// raw bytes for text printers, and the status of a parallel port.
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;
class QFile;

namespace Impresoras {

inline constexpr double TwipsPorPulgada = 1440.0;

struct Instalada {
    QString Dispositivo;   // device name
    QString Driver;
    QString Puerto;
    QStringList Papeles;
    QStringList Bandejas;
};

// The built-in PDF printer: always installed; its documents are PDF files.
extern const QString DispositivoPDFInterno;   // "Rivi12 PDF"
extern const QString DriverPDFInterno;        // "RIVI12 PDF"

// Installed printers in order. Tests set a fixed list in Falsas.
std::vector<Instalada> Instaladas();
extern std::optional<std::vector<Instalada>> Falsas;
std::optional<Instalada> BuscaInstalada(const QString& dispositivo);
// Font families the printers can use.
QStringList Fuentes();

// A printed document in twips from the page's top left corner. Kind of
// output by the device: the built-in PDF printer (and every printer of a
// fake list) writes a PDF file; a CUPS queue gets the pages natively.
class Documento {
public:
    Documento();
    ~Documento();
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    // The device the next document goes to; false when not installed.
    bool Dispositivo(const QString& nombre);
    QString NombreDispositivo() const { return dispositivo_; }
    QString NombreDriver() const { return driver_; }
    QString NombrePuerto() const { return puerto_; }
    bool EsPDF() const { return esPdf_; }
    // PDF documents are written here (a temporary file until the job names it).
    void ArchivoSalida(const QString& ruta) { archivo_ = ruta; }
    QString ArchivoSalida() const { return archivo_; }

    // Page set-up, applied before the first page is drawn.
    int PaperSize() const { return papel_; }
    void SetPaperSize(int codigo) { papel_ = codigo; }
    int PaperBin() const { return bandeja_; }
    void SetPaperBin(int codigo) { bandeja_ = codigo; }
    int Orientation() const { return orientacion_; }   // 1 portrait, 2 landscape
    void SetOrientation(int o) { orientacion_ = o; }

    QString FontName() const { return fuente_.family(); }
    void SetFontName(const QString& nombre);
    double FontSize() const { return fuente_.pointSizeF(); }
    void SetFontSize(double puntos);
    bool FontBold() const { return fuente_.bold(); }
    void SetFontBold(bool b) { fuente_.setBold(b); }
    QFont Fuente() const { return fuente_; }

    double CurrentX = 0;
    double CurrentY = 0;
    // Printable page in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;
    double TextWidth(const QString& texto) const;
    double TextHeight(const QString& texto) const;

    // Prints the text at the current position and moves to the next line;
    // a line that does not fit below the current position starts a new page.
    void Print(const QString& texto);
    // Whether a line of that height fits below the current position.
    bool Cabe(double alto) const;
    // Prints without moving to the next line (the position moves right).
    void PrintSinSalto(const QString& texto);
    void NewPage();
    void PaintPicture(const QImage& imagen, double x, double y, double ancho = -1, double alto = -1);
    // Ends the document: the file is complete. False when it failed.
    bool EndDoc();
    // Drops the document without output.
    void KillDoc();
    bool Dibujado() const { return dibujado_; }
    int Paginas() const { return paginas_; }

private:
    bool Comenzar();
    double PxX(double twips) const;
    double PxY(double twips) const;
    std::unique_ptr<QPrinter> impresora_;
    std::unique_ptr<QPainter> pintor_;
    QString dispositivo_, driver_, puerto_, archivo_;
    bool esPdf_ = false, dibujado_ = false, paginaPendiente_ = false;
    int papel_ = 0, bandeja_ = 0, orientacion_ = 1, paginas_ = 0;
    QFont fuente_;
};

// The program's current printer (the one the next document goes to).
Documento& Actual();
// Starts a fresh current printer object on the named device, keeping fonts.
bool Predetermina(const QString& dispositivo);

// Raw output to a text printer's port. A port is a device path ("/dev/..."),
// "LPTn" or "COMn" (n from 1, a final ":" allowed) for /dev/lp(n-1) and
// /dev/ttyS(n-1), or an absolute file path. RutaPuerto gives an empty text
// for anything else ("PRN", "FILE:", relative paths): such a port is refused,
// never created in the folder the program was started from. AbrirPuerto
// gives null when the port is refused or cannot be opened (the reason in
// error); a device must exist, a file is created or emptied.
std::unique_ptr<QFile> AbrirPuerto(const QString& puerto, QString* error = nullptr);
QString RutaPuerto(const QString& puerto);

// Error flags of a parallel port as the original reported them: 0x10
// generic, 0x200 time-out, 0x400 input/output, 0x800 not selected (off),
// 0x1000 out of paper. Returns -1 when the port cannot be opened, 0 when the
// status query failed, 1 with the flags set.
int EstadoPuerto(const QString& puerto, quint32& banderas);
// Tests replace the device query.
extern std::function<int(const QString& puerto, quint32& banderas)> EstadoPuertoFalso;

// Common dialogs of the printing forms (font, colour, printer); tests
// replace them. Each returns false when cancelled.
extern std::function<bool(QFont& fuente)> ElegirFuente;
extern std::function<bool(unsigned int& color)> ElegirColor;   // 0x00BBGGRR
extern std::function<bool(QString& dispositivo)> ElegirImpresora;

} // namespace Impresoras
