#pragma once
// The print-job record a caller owns and passes to every routine of the print
// engine, and the engine's own job filled by the output dialog.
#include <QString>
#include <array>

// Global like the fiscal hooks' declaration of it.
struct TrabajoImpresion {
    QString Codigo;                        // logical printer code, 2 characters
    QString Descripcion;                   // 50
    QString Nombre;                        // device name of the Windows printer
    QString Puerto;
    qint16 Alimentacion = 0;               // paper bin, 0 = printer default
    QString TipoImpresora = QStringLiteral("W");   // "W", "D" or "F"
    QString Forma = QStringLiteral("M");   // "M" common, "T" TrueType
    QString Orientacion = QStringLiteral("P");
    QString SaltoAutomatico = QStringLiteral("N");
    QString Carro = QStringLiteral("A");
    QString SaltoRenglon = QStringLiteral("6");
    qint16 Lineas = 0;
    qint16 Columnas = 79;
    qint16 Hoja = 0;                       // paper size code
    QString FontNormal;
    QString FontComprimida;
    float FontSizeNormal = 0;
    float FontSizeComprimida = 0;
    QString ResaltadaON, ResaltadaOFF, Salto18, Salto16;
    qint32 NumeroHoja = 0;
    QString Salida;                        // output letter
    qint16 NumeroArchivo = 0;              // open output file or port, 0 = none
    float PosicionY = 0;                   // twips
    qint32 FilaPlanilla = 0;
    qint16 FilaTitulos = 1;
    bool HojaEnBlanco = true;
    QString Archivo;
    qint16 HojasPantalla = 0;
    qint16 Renglon = 0;                    // 999 = no page begun
    qint16 HojaPorHoja = 0;
    qint16 ExportarTotales = 0;
    qint32 DesdeHoja = 0;
    QString FechaListado;
    qint32 HastaHoja = 0;
    qint16 Desplazamiento = 0;
    QString Linea;
    bool Cancelado = false;
    qint16 FechaHoraUsuario = 0;
    bool ImagenFondo = false;
    bool SegundaCopia = false;
    QString MarcaFiscal, ModeloFiscal, PVFiscal, ComprobanteFiscal;
    qint32 Reservado1 = 0;
    double Reservado2 = 0;
    QString Recuadro = QStringLiteral("N");
    qint16 Reservado3 = 0, Reservado4 = 0, Reservado5 = 0, Reservado6 = 0, Reservado7 = 0;
    QString CPIFiscal = QStringLiteral("17");
    QString LeyendaFijaAlPie;
    QString LineaLeyendaFijaAlPie = QStringLiteral("9");
    QString ComprobantesLeyendaFijaAlPie;
    QString TipoSalidaFiscal = QStringLiteral("C");
    QString DriverPDF;
    bool ImpresoraPDF = false;
    bool PDFAutomatico = false;
    bool EnviarMail = false;
    bool UsarServicioPDF = false;
    bool AdjuntarPDF = false;
    QString Destinatarios, Para, ConCopia, ConCopiaOculta, AsuntoMail, AdjuntosAdicionales, TextoMail;
    QString PDFCarpeta;
    QString ArchivoPDF;
    bool BorrarArchivo = false;
    std::array<QString, 21> Marcadores;
    QString Asunto, Texto, Adjuntos;
    qint32 PDFFormato = 0;
    QString ExtensionPDF = QStringLiteral("pdf");
    float AltoQR = 0;
    // Lines sent to a fiscal controller: counted, not printed.
    qint32 RenglonesFiscales = 0;
};

namespace RutinasImpresion {
using ::TrabajoImpresion;
} // namespace RutinasImpresion
