#pragma once
// The print engine: logical printers, print jobs on every output, pages and
// lines, PDF files and their mail, pictures, and the hooks through which it
// reaches forms and writers of later subsystems.
#include "printing/TrabajoImpresion.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>

namespace RutinasImpresion {

// ------------------------------------------------------------ module state
// The engine's own job: filled by the output dialog, read by the viewer.
extern TrabajoImpresion TrabajoSalida;
// Cells of the current line for the cell outputs (element 1 upward).
extern std::array<QString, 256> CeldasRenglon;
// One cell wrapped in its style codes (column styles).
extern QString TextoCelda;
// An output code the output dialog selects when it opens ("CR": the
// certificate memory).
extern QString SalidaPreseleccionada;
// Barcode font of the last loaded voucher format (read by the barcodes).
extern QString FuenteCodigoBarras;

// ----------------------------------------------------------------- hooks
// The printer configuration form; empty until the lookup subsystem fills it.
extern std::function<void()> MostrarFRMImpresoras;
// The output dialog shown modally with RespuestaFormulario holding the mode.
extern std::function<void()> MostrarFRMSalida;
// The screen viewer shown modally on TrabajoSalida.
extern std::function<void()> MostrarFRMPantalla;
// Opens a finished document with the desktop's program.
extern std::function<bool(const QString& ruta)> AbrirConEscritorio;

// The BIFF2 spreadsheet writer of the grids subsystem (output "X").
class ArchivoExcelBiff {
public:
    // The last row of the format's sheet.
    static constexpr int MaximoFilas = 65536;
    virtual ~ArchivoExcelBiff() = default;
    virtual bool CreateFile(const QString& archivo) = 0;
    // Each write returns 0 or the writer's error code.
    virtual int SetFont(const QString& nombre, int alto, int atributo) = 0;
    // tipo 0 integer, 1 number, 2 text; fuente 0 or 64; alineacion 1 left,
    // 2 centre, 3 right; fila and columna from 1; formato index (4, 12).
    virtual int WriteValue(int tipo, int fuente, int alineacion, int oculto, int fila, int columna,
                           const QVariant& valor, int formato) = 0;
    virtual int CloseFile() = 0;
};
extern std::function<std::unique_ptr<ArchivoExcelBiff>()> CreaArchivoExcel;

// The live workbook of output "E" (an .xlsx written by the grids subsystem).
class LibroExcel {
public:
    virtual ~LibroExcel() = default;
    // texto: "@" format; negrita; colores for the title row.
    virtual void Celda(int fila, int columna, const QVariant& valor, const QString& formato, bool negrita,
                       bool titulo) = 0;
    virtual void FormatoColumnaTexto(int columna) = 0;
    // Autofit, freeze below the titles, save and open with the desktop.
    virtual bool Mostrar(int filaTitulos) = 0;
    virtual void Descartar() = 0;
};
extern std::function<std::unique_ptr<LibroExcel>()> CreaLibroExcel;

// Waits of the PDF output (milliseconds); tests shorten them.
extern int EsperaArchivoPDFMs;

// -------------------------------------------------------- logical printers
QString LeerImpresoraLocal(const QString& codigo, const QString& nombreValor);
void GrabaImpresoraLocal(const QString& codigo, const QString& nombreValor, const QString& valor);
void BorraImpresoraLocal(const QString& codigo);
bool EsImpresoraPDF(const QString& driver, const QString& dispositivo);
QString BuscaImpresoraPDF();
void LeerCarpetasPDF(QStringList& lista);
bool PredeterminaImpresora(const QString& dispositivo);
bool ControlaPuerto(TrabajoImpresion& trabajo);
bool ControlaFuenteProporcional(const QString& fuente, QString& leyenda);

// ---------------------------------------------------------------- the job
void AbreImpresora(TrabajoImpresion& trabajo);
void FinImpresion(TrabajoImpresion& trabajo);
void EncabezaImpresion(TrabajoImpresion& trabajo);
void ImprimeRenglon(TrabajoImpresion& trabajo);
void SaltoHoja(TrabajoImpresion& trabajo);
void AplicaFuenteRenglon(TrabajoImpresion& trabajo, const QString& comando);
// estilos[0][col] start style, estilos[1][col] end style; celdas by column.
void AplicaEstiloColumna(const QString& modo, TrabajoImpresion& trabajo, std::array<QStringList, 2>& estilos,
                         int columna, QStringList& celdas);
QString ConvierteCodigos(const QString& texto);
QString QuitaAcentos(const QString& texto);
QString ArchivoTemporal();
bool CreaObjetoWord();
bool CreaObjetoExcel();
void MuestraPantalla(TrabajoImpresion& trabajo);

// ---------------------------------------------------------- PDF and mail
void GeneraPDF(TrabajoImpresion& trabajo, bool inicio);
void EnviaComprobanteMail(TrabajoImpresion& trabajo);
// The not-saved message of a PDF file, line by line.
QString MensajeArchivoNoGuardado(const TrabajoImpresion& trabajo, const QString& notas);

// -------------------------------------------------------------- pictures
void ImprimeImagen(TrabajoImpresion& trabajo, double x, double y, const QString& archivo);
void ImprimeLogo(TrabajoImpresion& trabajo, double x, double y);
void ImprimeImagenTexto(TrabajoImpresion& trabajo, const QString& archivo, double x, double y,
                        const QString& dosCopias, const QString& estirar);
void ImprimeQR(TrabajoImpresion& trabajo, double x, double y);

} // namespace RutinasImpresion

namespace RutinasQuimel {
void ImprimeLineasBlanco(TrabajoImpresion& trabajo, int cantidad);
} // namespace RutinasQuimel
