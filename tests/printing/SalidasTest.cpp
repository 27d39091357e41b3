// One job per output: files byte for byte, the screen's page files, the
// text printer's port, the PDF printer read back with poppler-utils, the
// cell writers, and the opening's messages.
#include "BaseImpresion.h"

#include "data/Vb.h"
#include "platform/Ansi.h"
#include "shell/SalidasPlanilla.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

using namespace RutinasImpresion;

namespace {
QByteArray Bytes(const QString& ruta) { return Soporte::LeerBytes(ruta); }

void Linea(TrabajoImpresion& t, const QString& texto)
{
    t.Linea = texto;
    ImprimeRenglon(t);
}

// Cells are numbered from 1, so slot 0 is left alone. Columns beyond the given list are not
// cleared here; the tests rely on ImprimeRenglon emptying the cells after each line, even on a
// page that is not written.
void Celdas(TrabajoImpresion& t, const QStringList& celdas)
{
    for (int i = 0; i < celdas.size(); ++i) CeldasRenglon[static_cast<size_t>(i + 1)] = celdas[i];
    ImprimeRenglon(t);
}

// A recording BIFF writer in place of the grids subsystem's.
struct ExcelFalso : ArchivoExcelBiff {
    QStringList* registro;
    explicit ExcelFalso(QStringList* r) : registro(r) {}
    bool CreateFile(const QString& a) override
    {
        *registro << QStringLiteral("crear ") + a;
        return true;
    }
    int SetFont(const QString& n, int alto, int atributo) override
    {
        *registro << QStringLiteral("fuente %1 %2 %3").arg(n).arg(alto).arg(atributo);
        return 0;
    }
    // The log keeps the arguments in call order except the unnamed fourth, which is ignored: type,
    // font, alignment, row and column, value, format. The write is logged before the result is
    // decided, so a failing one appears in the list as well.
    int WriteValue(int tipo, int fuente, int al, int, int fila, int col, const QVariant& v, int formato) override
    {
        *registro << QStringLiteral("%1 %2 %3 f%4c%5 %6 %7").arg(tipo).arg(fuente).arg(al).arg(fila).arg(col).arg(v.toString()).arg(formato);
        // Counts down before comparing: starting at 3 it goes 2, 1, 0, and the third write returns
        // 57, a non-zero code that the job takes as an error. Starting at -1 it moves away from
        // zero and the writes succeed.
        return --escriturasHastaFallo == 0 ? 57 : 0;
    }
    int CloseFile() override
    {
        *registro << QStringLiteral("cerrar");
        return 0;
    }
    int escriturasHastaFallo = -1;   // the write that fails (counted from 1); never when negative
};
} // namespace

// The page length of 66 comes from the opening, not from the caller, and SaltoHoja pads the first
// page: 2 printed lines and 64 empty ones. FinImpresion adds nothing, so the file ends right
// behind "Hoja 2".
TEST_F(BaseImpresion, ArchivoDeTextoPaginaA66Renglones)
{
    TrabajoImpresion t;
    t.Salida = QStringLiteral("A");
    t.Archivo = Carpeta() + QStringLiteral("listado.txt");
    AbreImpresora(t);
    ASSERT_FALSE(t.Cancelado);
    EXPECT_EQ(t.Lineas, 66);
    EncabezaImpresion(t);
    Linea(t, QStringLiteral("Año 2024   "));
    Linea(t, QStringLiteral("Segunda"));
    SaltoHoja(t);
    EncabezaImpresion(t);
    Linea(t, QStringLiteral("Hoja 2"));
    FinImpresion(t);
    // The three blanks after 2024 are gone from the expected bytes: trailing blanks are cut from a
    // printed line. Codificar turns the ñ into a single byte, where UTF-8 would give two.
    QByteArray esperado = Ansi::Codificar(QStringLiteral("Año 2024")) + "\r\nSegunda\r\n";
    for (int i = 0; i < 64; ++i) esperado += "\r\n";
    esperado += "Hoja 2\r\n";
    EXPECT_EQ(Bytes(t.Archivo), esperado);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Generando reporte en archivo"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Se ha generado el archivo: \r\n\r\n") + t.Archivo);
}

TEST_F(BaseImpresion, ArchivosDeCeldas)
{
    // Dates in the program's form whatever the machine's locale (a Spanish
    // ";" file once got "25 Dec 2024"); a cell holding a line break is one
    // quoted field, as the grid export writes it.
    struct Caso {
        const char* letra;
        QString separador, decimal;
        QByteArray esperado;
    };
    // Cell marks drive the expected text: # starts a number, written with the configured decimal
    // mark, | a date, and $ keeps the rest as text, so $#12 comes out as #12. With a comma as list
    // separator "Perez, Juan" is quoted, in the tab file too; with a semicolon it stays bare.
    // Inner quotes are doubled without quoting the cell.
    const Caso casos[] = {
        {"C", QStringLiteral(","), QStringLiteral("."),
         "Cliente,Importe,Fecha\r\n\"Perez, Juan\",1234.5,25/12/2024\r\nDijo \"\"hola\"\",#12\r\n"
         "\"Calle 1\r\nPiso 2\",1\r\nTOTAL GENERAL,,10\r\n"},
        {"R", QStringLiteral(";"), QStringLiteral(","),
         "Cliente;Importe;Fecha\r\nPerez, Juan;1234,5;25/12/2024\r\nDijo \"\"hola\"\";#12\r\n"
         "\"Calle 1\r\nPiso 2\";1\r\nTOTAL GENERAL;;10\r\n"},
        {"T", QStringLiteral(","), QStringLiteral("."),
         "Cliente\tImporte\tFecha\r\n\"Perez, Juan\"\t1234.5\t25/12/2024\r\nDijo \"\"hola\"\"\t#12\r\n"
         "\"Calle 1\nPiso 2\"\t1\r\nTOTAL GENERAL\t\t10\r\n"},
    };
    // The default locale is shared by the whole process, so it is kept and set again after the
    // loop; the checks in the loop are EXPECT, so a failure does not skip that step.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Caso& c : casos) {
        RutinasGenerales::SeparadorLista = c.separador;
        RutinasGenerales::SeparadorDecimal = c.decimal;
        TrabajoImpresion t;
        t.Salida = QString::fromLatin1(c.letra);
        t.Archivo = Carpeta() + QStringLiteral("celdas.") + t.Salida;
        // Pages before this one run through the same calls as the rest: their lines move the
        // counter and empty the cells, but nothing reaches the file. The expected bytes therefore
        // start at Cliente, without "no sale".
        t.DesdeHoja = 2;
        AbreImpresora(t);
        EncabezaImpresion(t);   // page 1: counted, not written
        Celdas(t, {QStringLiteral("no sale")});
        EXPECT_EQ(t.Renglon, 2);
        EXPECT_TRUE(CeldasRenglon[1].isEmpty());
        SaltoHoja(t);
        EncabezaImpresion(t);
        Celdas(t, {QStringLiteral("Cliente"), QStringLiteral("Importe"), QStringLiteral("Fecha")});
        Celdas(t, {QStringLiteral("Perez, Juan"), QStringLiteral("#1234.5"), QStringLiteral("|25/12/2024")});
        Celdas(t, {QStringLiteral("Dijo \"hola\""), QStringLiteral("$#12")});
        // Wrapping the literal in a QByteArray compares the text; two plain char pointers would
        // compare addresses. The tab file gets a bare line feed in its cell and the other two a
        // carriage return with line feed, and both come out unchanged inside the quotes.
        Celdas(t, {c.letra == QByteArray("T") ? QStringLiteral("Calle 1\nPiso 2") : QStringLiteral("Calle 1\r\nPiso 2"),
                   QStringLiteral("#1")});
        const int previo = t.Renglon;
        Celdas(t, {QStringLiteral("  "), QString()});
        EXPECT_EQ(t.Renglon, previo);   // a blank line writes nothing and does not count
        Celdas(t, {QStringLiteral("TOTAL GENERAL"), QString(), QStringLiteral("#10")});
        FinImpresion(t);
        EXPECT_EQ(Bytes(t.Archivo), c.esperado) << c.letra;
    }
    QLocale::setDefault(antes);
    // A cancelled listing deletes its file.
    TrabajoImpresion t;
    t.Salida = QStringLiteral("C");
    t.Archivo = Carpeta() + QStringLiteral("cancelado.csv");
    AbreImpresora(t);
    EncabezaImpresion(t);
    Celdas(t, {QStringLiteral("algo")});
    ASSERT_TRUE(QFileInfo::exists(t.Archivo));
    // FIN in this shared answer is how a listing is cancelled: FinImpresion sees it, removes the
    // file just checked and shows no message, so the count of boxes must not change.
    RutinasGenerales::RespuestaFormulario = QStringLiteral("FIN");
    const size_t cajas = ui().cajas.size();
    FinImpresion(t);
    EXPECT_FALSE(QFileInfo::exists(t.Archivo));
    EXPECT_EQ(ui().cajas.size(), cajas);
}

TEST_F(BaseImpresion, PantallaHojaPorHojaYArchivosBorrados)
{
    TrabajoImpresion t;
    t.Salida = QStringLiteral("P");
    t.HojaPorHoja = 1;
    t.Lineas = 20;
    AbreImpresora(t);
    EXPECT_EQ(t.Lineas, 20);
    QStringList vistos;
    // Plays the part of the screen form. It notes the page count with ModoConsulta stuck to it,
    // checks that the page's own file already exists on disk, named with three digits such as
    // .001, and answers C so the listing goes on.
    MostrarFRMPantalla = [&] {
        vistos << QString::number(TrabajoSalida.HojasPantalla) + RutinasGenerales::ModoConsulta;
        const QString pagina = Vb::Trim(TrabajoSalida.Archivo) + QStringLiteral(".%1").arg(TrabajoSalida.HojasPantalla, 3, 10, QLatin1Char('0'));
        EXPECT_TRUE(QFileInfo::exists(pagina)) << pagina.toStdString();
        RutinasGenerales::RespuestaFormulario = QStringLiteral("C");
    };
    for (int h = 1; h <= 2; ++h) {
        EncabezaImpresion(t);
        Linea(t, QStringLiteral("Hoja %1").arg(h));
        SaltoHoja(t);
        EXPECT_EQ(RutinasGenerales::RespuestaFormulario, QStringLiteral("C"));
    }
    const QString base = t.Archivo;
    EXPECT_EQ(Bytes(base + QStringLiteral(".002")), QByteArray("Hoja 2\r\n"));
    RutinasGenerales::RespuestaFormulario.clear();
    FinImpresion(t);
    // Page by page the form appears at each SaltoHoja, giving 1 and 2, and once more from
    // FinImpresion with F in ModoConsulta, giving 2F. The mode is emptied again afterwards and the
    // page files are deleted.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2F")}));
    EXPECT_TRUE(RutinasGenerales::ModoConsulta.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".001")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".002")));
}

EN_AMBOS_MOTORES(BaseImpresion, ImpresoraDOSEnUnPuertoArchivo)
{
    const QString puerto = Carpeta() + QStringLiteral("puerto.prn");
    ImpresoraDOS(QStringLiteral("M"), puerto, QStringLiteral("S"));
    TrabajoImpresion t;
    t.Salida = QStringLiteral("I");
    t.Codigo = QStringLiteral("M ");
    // Two blanks go in front of each printed line but not in front of the empty lines that fill a
    // page. The offset is back at 0 once the job has closed.
    t.Desplazamiento = 2;
    AbreImpresora(t);
    ASSERT_FALSE(t.Cancelado);
    EXPECT_EQ(t.TipoImpresora, QStringLiteral("D"));
    EXPECT_EQ(t.Lineas, 10);
    EncabezaImpresion(t);
    // The null character must reach the port as a blank, and the two blanks at the end of the line
    // must not reach it.
    Linea(t, QStringLiteral("Hola") + QChar(0) + QStringLiteral("mundo  "));
    Linea(t, QStringLiteral("Señor"));
    SaltoHoja(t);   // fills the page to 10 lines
    EncabezaImpresion(t);
    Linea(t, QStringLiteral("Fin"));
    FinImpresion(t);   // eject: empty lines to the end of the page
    // The literals are split before the 2 because a hex escape takes as many hex digits as follow
    // it, so \x1b2 would be read as one number instead of an escape and a 2.
    QByteArray e = "\x12\x1b" "2";           // normal font and 1/6 inch at the opening
    e += "\x0f\x1b" "2";                     // each page starts compressed
    e += "  Hola mundo\r\n  " + Ansi::Codificar(QStringLiteral("Señor")) + "\r\n";
    // Filling: 2 printed and 8 empty lines make the 10 of the first page; later 1 and 9 make the
    // second. On that last page the return to the normal font goes out before the empty lines.
    for (int i = 0; i < 8; ++i) e += "\r\n";
    e += "\x0f\x1b" "2  Fin\r\n";
    e += "\x12\x1b" "2";
    for (int i = 0; i < 9; ++i) e += "\r\n";
    EXPECT_EQ(Bytes(puerto), e);
    EXPECT_EQ(t.Desplazamiento, 0);
}

EN_AMBOS_MOTORES(BaseImpresion, ImpresoraPDFGuardaElArchivo)
{
    ImpresoraWindows(QStringLiteral("P"), QStringLiteral("PDF de facturas"), Impresoras::DispositivoPDFInterno,
                     Texto({{1, QStringLiteral("SN")}}));
    TrabajoImpresion t;
    t.Salida = QStringLiteral("I");
    t.Codigo = QStringLiteral("P ");
    AbreImpresora(t);
    ASSERT_FALSE(t.Cancelado);
    EXPECT_TRUE(t.ImpresoraPDF);
    EXPECT_TRUE(t.PDFAutomatico);
    EXPECT_EQ(t.PDFCarpeta, ConstantesInicio::CarpetaImagenes);
    EXPECT_EQ(t.Lineas, 60);
    EXPECT_GT(t.Columnas, 60);
    t.ArchivoPDF = QStringLiteral(" Factura-A-00001-00000123 ");
    EncabezaImpresion(t);
    Linea(t, QStringLiteral("FACTURA A  Nro 00001-00000123"));
    Linea(t, QStringLiteral("Cliente: Perez Juan"));
    SaltoHoja(t);
    EncabezaImpresion(t);
    Linea(t, QStringLiteral("TOTAL          1.234,56"));
    // A page break with no heading after it must not leave a blank third page, so pdfinfo still
    // has to report 2.
    SaltoHoja(t);
    FinImpresion(t);
    EXPECT_FALSE(t.Cancelado);
    const QString pdf = ConstantesInicio::CarpetaImagenes + QStringLiteral("Factura-A-00001-00000123.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(Ejecuta(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const QString texto = Ejecuta(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("FACTURA A +Nro 00001-00000123")))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Cliente: Perez Juan")));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("TOTAL +1.234,56"))));
    // pdftotext ends each page with a form feed, so text found before the first one lies on page
    // 1. A missing Cliente would give -1 and pass here, which is why its presence has a check of
    // its own above.
    EXPECT_TRUE(texto.indexOf(QStringLiteral("Cliente")) < texto.indexOf(QLatin1Char('\f')));
}

TEST_F(BaseImpresion, FormatosDelArchivoGuardado)
{
    ASSERT_TRUE(AbrirGestion(false));
    ImpresoraWindows(QStringLiteral("P"), QStringLiteral("PDF"), Impresoras::DispositivoPDFInterno,
                     Texto({{1, QStringLiteral("SN")}}));
    struct Caso {
        int formato;
        const char* extension;
        QByteArray cabecera;
    };
    // Each format number goes with an extension and the bytes its file has to begin with. Format 9
    // is not one of the picture, PostScript or text formats: the opening turns it into 0 and the
    // result is a PDF.
    const Caso casos[] = {{1, "png", "\x89PNG"}, {2, "jpg", "\xff\xd8"}, {3, "bmp", "BM"}, {4, "pcx", "\x0a\x05\x01\x08"},
                          {5, "tif", "II"},      {6, "ps", "%!PS"},       {7, "eps", "%!PS"}, {8, "txt", "Renglon"},
                          {9, "pdf", "%PDF"}};
    for (const Caso& c : casos) {
        GrabaImpresoraLocal(QStringLiteral("P"), QStringLiteral("PDFAutomatico"), QStringLiteral("S"));
        GrabaImpresoraLocal(QStringLiteral("P"), QStringLiteral("PDFFormato"), QString::number(c.formato));
        TrabajoImpresion t;
        t.Salida = QStringLiteral("I");
        t.Codigo = QStringLiteral("P ");
        AbreImpresora(t);
        EXPECT_EQ(t.ExtensionPDF, QString::fromLatin1(c.extension));
        if (c.formato == 9) { EXPECT_EQ(t.PDFFormato, 0); }
        t.ArchivoPDF = QStringLiteral("salida");
        EncabezaImpresion(t);
        Linea(t, QStringLiteral("Renglon de prueba"));
        FinImpresion(t);
        const QString archivo = ConstantesInicio::CarpetaImagenes + QStringLiteral("salida.") + QString::fromLatin1(c.extension);
        // The plain comparison is needed for PCX, whose first byte, 0x0a, is a line feed that
        // trimmed would remove. The trimmed one lets a text file have blank lines or a margin
        // before its first line.
        EXPECT_TRUE(Bytes(archivo).startsWith(c.cabecera) || Bytes(archivo).trimmed().startsWith(c.cabecera)) << c.extension << " " << Bytes(archivo).left(8).toHex().toStdString();
    }
    // PCX and BMP read back as pictures of the page.
    EXPECT_FALSE(QImage(ConstantesInicio::CarpetaImagenes + QStringLiteral("salida.bmp")).isNull());
}

TEST_F(BaseImpresion, DocumentoEnBlancoONombreFueraDeLaCarpetaNoSeGuarda)
{
    ASSERT_TRUE(AbrirGestion(false));
    ImpresoraWindows(QStringLiteral("P"), QStringLiteral("PDF"), Impresoras::DispositivoPDFInterno,
                     Texto({{1, QStringLiteral("SS")}}));
    // A relative folder is placed under Carpeta() and loses its final backslash, as the expected
    // message shows: the folder named there is Carpeta() plus pdf.
    GrabaImpresoraLocal(QStringLiteral("P"), QStringLiteral("PDFCarpeta"), QStringLiteral("pdf\\"));
    GrabaImpresoraLocal(QStringLiteral("P"), QStringLiteral("Para"), QStringLiteral("nadie@ejemplo.com"));
    // The first name is valid but its job prints nothing, so it fails as a blank document; the
    // other two print a line and fail because the name contains a path separator.
    for (const QString& nombre : {QStringLiteral("vacio"), QStringLiteral("../fuera"), QStringLiteral("a/b")}) {
        ui().cajas.clear();
        TrabajoImpresion t;
        t.Salida = QStringLiteral("I");
        t.Codigo = QStringLiteral("P ");
        AbreImpresora(t);
        t.ArchivoPDF = nombre;
        EncabezaImpresion(t);
        if (nombre != QStringLiteral("vacio")) Linea(t, QStringLiteral("algo impreso"));
        FinImpresion(t);
        EXPECT_TRUE(t.Cancelado) << nombre.toStdString();
        ASSERT_EQ(ui().cajas.size(), 1u) << nombre.toStdString();   // no mail attempt
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Guardando el archivo PDF"));
        const QString carpeta = Carpeta() + QStringLiteral("pdf");
        const QStringList lineas = ui().cajas[0].texto.split(QStringLiteral("\r\n"));
        const QStringList esperadas = {
            QStringLiteral("No se pudo guardar el archivo ") + nombre + QStringLiteral(".pdf"),
            QStringLiteral("en: ") + carpeta,
            QString(),
            QStringLiteral("Posibles causas:"),
            QString(),
            QStringLiteral("-La carpeta ") + carpeta + QStringLiteral(" no existe."),
            QStringLiteral("-La carpeta ") + carpeta + QStringLiteral(" no tiene permisos de lectura y escritura."),
            QStringLiteral("-Problemas de red para acceder a la carpeta ") + carpeta + QStringLiteral("."),
            QStringLiteral("-Poco espacio libre en la unidad."),
            QStringLiteral("-Demasiados archivos temporales."),
            QStringLiteral("-El contenido del archivo pdf esta vacío (hoja en blanco)."),
            QStringLiteral("-El nombre del archivo tiene caracteres no validos."),
            QString(),
            QStringLiteral("Si esta emitiendo un comprobante seleccione 'No' ante la pregunta 'Impresión Correcta ?' para volver a intentar guardar el archivo PDF."),
        };
        EXPECT_EQ(lineas, esperadas);
    }
    // From the folder pdf, ../fuera would land one level up, in Carpeta(), so that is where a
    // stray file is looked for.
    EXPECT_FALSE(QFileInfo::exists(Carpeta() + QStringLiteral("fuera.pdf")));
}

EN_AMBOS_MOTORES(BaseImpresion, AperturaSinHabilitarSinInstalarYLetraErronea)
{
    // Not enabled here, no configuration form: the job ends cancelled.
    ImpresoraWindows(QStringLiteral("N"), QStringLiteral("No habilitada"), QStringLiteral("Laser Oficina"), QString(),
                     QString(), false);
    TrabajoImpresion t;
    t.Salida = QStringLiteral("I");
    t.Codigo = QStringLiteral("N ");
    AbreImpresora(t);
    EXPECT_TRUE(t.Cancelado);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto,
              QStringLiteral("La impresora [N] que desea utilizar no está habilitada en esta computadora.\r\n\r\n"
                             "Habilite la impresora en esta computadora o seleccione una impresora habilitada."));
    // With the form, which enables it, the opening reads the rows again.
    ui().cajas.clear();
    // What the opening needs from the form is the row for this computer: once it is written, the
    // same AbreImpresora call reads the printer again and goes on, with no second attempt by the
    // caller.
    MostrarFRMImpresoras = [] { GrabaImpresoraLocal(QStringLiteral("N"), QStringLiteral("Habilitada ahora"), QString()); };
    t = TrabajoImpresion();
    t.Salida = QStringLiteral("I");
    t.Codigo = QStringLiteral("N ");
    AbreImpresora(t);
    EXPECT_FALSE(t.Cancelado);
    EXPECT_EQ(t.Nombre, QStringLiteral("Laser Oficina"));
    // The opening succeeded and left a document begun on the shared printer. Nothing will be
    // printed, so KillDoc drops it before the next job opens.
    Impresoras::Actual().KillDoc();

    // Not installed: the message, then the printer-only choice.
    ui().cajas.clear();
    ImpresoraWindows(QStringLiteral("Z"), QStringLiteral("Remota"), QStringLiteral("Impresora de otra oficina"));
    ImpresoraWindows(QStringLiteral("P"), QStringLiteral("PDF"), Impresoras::DispositivoPDFInterno);
    QStringList modos;
    // The answer variable works both ways: on entry it tells the form what to offer, X here for
    // printers alone, and on return ACEPTAR makes the job take its output and printer from
    // TrabajoSalida. The page number 4 is not carried over.
    MostrarFRMSalida = [&] {
        modos << RutinasGenerales::RespuestaFormulario;
        TrabajoSalida = TrabajoImpresion();
        TrabajoSalida.Salida = QStringLiteral("I");
        TrabajoSalida.Codigo = QStringLiteral("P ");
        TrabajoSalida.NumeroHoja = 4;
        RutinasGenerales::RespuestaFormulario = QStringLiteral("ACEPTAR");
    };
    t = TrabajoImpresion();
    t.Salida = QStringLiteral("I");
    t.Codigo = QStringLiteral("Z ");
    AbreImpresora(t);
    EXPECT_FALSE(t.Cancelado);
    EXPECT_EQ(modos, QStringList{QStringLiteral("X")});
    EXPECT_EQ(t.Codigo, QStringLiteral("P "));
    EXPECT_EQ(t.NumeroHoja, 0);
    ASSERT_GE(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto,
              QStringLiteral("La impresora [Z - Remota] que desea utilizar no está instalada en esta computadora.\r\n\r\n"
                             "Instale la impresora en esta computadora o seleccione una impresora instalada y habilitada."));
    Impresoras::Actual().KillDoc();
    // The printer-only choice closed without a printer: cancelled, not asked for ever.
    MostrarFRMSalida = [] { RutinasGenerales::RespuestaFormulario.clear(); };
    t = TrabajoImpresion();
    t.Salida = QStringLiteral("I");
    AbreImpresora(t);
    EXPECT_TRUE(t.Cancelado);

    ui().cajas.clear();
    t = TrabajoImpresion();
    t.Salida = QStringLiteral("Q");
    AbreImpresora(t);
    EXPECT_TRUE(t.Cancelado);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Tipo de salida [Q] errónea."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo impresora"));
}

TEST_F(BaseImpresion, PlanillaXlsPorElEscritor)
{
    TrabajoImpresion t;
    t.Salida = QStringLiteral("X");
    t.Archivo = Carpeta() + QStringLiteral("planilla.xls");
    CreaArchivoExcel = nullptr;
    AbreImpresora(t);
    EXPECT_TRUE(t.Cancelado);   // no writer: a clear failure
    QStringList r;
    // The job gets its writer from this factory during the opening and owns it. The log stays in
    // the test, so the factory is taken down after FinImpresion, before r goes out of scope.
    CreaArchivoExcel = [&] { return std::make_unique<ExcelFalso>(&r); };
    t = TrabajoImpresion();
    t.Salida = QStringLiteral("X");
    t.Archivo = Carpeta() + QStringLiteral("planilla.xls");
    AbreImpresora(t);
    ASSERT_FALSE(t.Cancelado);
    EncabezaImpresion(t);
    Celdas(t, {QStringLiteral("Cliente"), QStringLiteral("Importe")});
    Celdas(t, {QStringLiteral("Perez"), QStringLiteral("#12.5"), QStringLiteral("|31/01/2024"), QStringLiteral("|")});
    // The word total at the start, in lower case and behind a blank, is enough for the row to be
    // written in the heading font. The empty second cell is skipped, yet the amount keeps its
    // place in column 3.
    Celdas(t, {QStringLiteral(" total general"), QString(), QStringLiteral("#12.5")});
    FinImpresion(t);
    CreaArchivoExcel = nullptr;
    const QString fecha = QStringLiteral("45322");   // 31/01/2024 counted from 30/12/1899
    // In the log type 2 is text and 1 a number or date. Font 0 marks headings and totals, and 64
    // the ordinary row. Text goes with alignment 1, numbers with 3 and format 4, dates with 2 and
    // format 12. The lone | of the second row writes nothing.
    EXPECT_EQ(r, (QStringList{QStringLiteral("crear ") + t.Archivo, QStringLiteral("fuente Arial 8 1"),
                              QStringLiteral("fuente Arial 8 0"), QStringLiteral("2 0 1 f1c1 Cliente 0"),
                              QStringLiteral("2 0 1 f1c2 Importe 0"), QStringLiteral("2 64 1 f2c1 Perez 0"),
                              QStringLiteral("1 64 3 f2c2 12.5 4"), QStringLiteral("1 64 2 f2c3 ") + fecha + QStringLiteral(" 12"),
                              QStringLiteral("2 0 1 f3c1 total general 0"), QStringLiteral("1 0 3 f3c3 12.5 4"),
                              QStringLiteral("cerrar")}));
}

// The "X" file stops with a message, and is not announced as written, when
// the listing passes the sheet's last row or the writer fails: the rows it
// could not hold were once dropped under "Se ha generado el archivo".
TEST_F(BaseImpresion, PlanillaXlsSeDetieneSinAnunciarseGenerada)
{
    struct Caso {
        const char* nombre;
        int filas;        // rows the caller writes
        int falla;        // the write that fails (0: none)
        int escritas;     // rows written before the stop
        const char* inicio;
    };
    // The first case has one row more than the sheet holds, so its last row is refused by the job
    // itself. In the second the writer fails on its third call; with one cell per row, that leaves
    // two good rows.
    const Caso casos[] = {
        {"limite", ArchivoExcelBiff::MaximoFilas + 1, 0, ArchivoExcelBiff::MaximoFilas,
         "La planilla xls admite hasta 65536 renglones y el listado tiene más."},
        {"escritura", 10, 3, 2, "Error al escribir "},
    };
    for (const Caso& c : casos) {
        QStringList r;
        ExcelFalso* escritor = nullptr;
        CreaArchivoExcel = [&] {
            auto e = std::make_unique<ExcelFalso>(&r);
            e->escriturasHastaFallo = c.falla > 0 ? c.falla : -1;
            escritor = e.get();
            return e;
        };
        TrabajoImpresion t;
        t.Salida = QStringLiteral("X");
        t.Archivo = Carpeta() + QStringLiteral("planilla.xls");
        // The recording writer creates nothing on disk, so without this file the later check that
        // it is gone would pass by itself.
        Soporte::EscribirBytes(t.Archivo, "parcial");   // stands for what the writer left
        AbreImpresora(t);
        ASSERT_FALSE(t.Cancelado) << c.nombre;
        ASSERT_NE(escritor, nullptr);
        EncabezaImpresion(t);
        const size_t cajas = ui().cajas.size();
        int fila = 1;
        for (; fila <= c.filas; ++fila) {
            CeldasRenglon[1] = QStringLiteral("#%1").arg(fila);
            ImprimeRenglon(t);
            // Leaving before the increment keeps fila on the refused row, so fila - 1 counts the
            // good ones: refused at 3, written 2. With no stop the loop would end at filas + 1 and
            // the count would be filas.
            if (t.Cancelado) break;
        }
        EXPECT_EQ(fila - 1, c.escritas) << c.nombre;
        EXPECT_TRUE(t.Cancelado) << c.nombre;
        ASSERT_EQ(ui().cajas.size(), cajas + 1) << c.nombre;
        EXPECT_TRUE(ui().Ultima().texto.startsWith(QString::fromUtf8(c.inicio))) << ui().Ultima().texto.toStdString();
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Generando reporte en archivo"));
        // A failing write is logged too, so row escritas + 1 may be there; the row after it must
        // not. With two good rows the text searched for is "1 64 3 f4c1 4 4", the number filling
        // both places of %1.
        EXPECT_FALSE(r.contains(QStringLiteral("1 64 3 f%1c1 %1 4").arg(c.escritas + 2))) << c.nombre;
        // the caller stops at the page end; the close announces nothing
        SaltoHoja(t);
        EXPECT_EQ(RutinasGenerales::RespuestaFormulario, QStringLiteral("FIN")) << c.nombre;
        FinImpresion(t);
        EXPECT_EQ(ui().cajas.size(), cajas + 1) << c.nombre;
        EXPECT_FALSE(QFileInfo::exists(t.Archivo)) << c.nombre;
        // FIN is global and would cancel the next listing at its close, as it does for the
        // cancelled cell file above.
        RutinasGenerales::RespuestaFormulario.clear();
    }
    CreaArchivoExcel = nullptr;
    // a listing that fits is written and announced
    QStringList r;
    CreaArchivoExcel = [&] { return std::make_unique<ExcelFalso>(&r); };
    TrabajoImpresion t;
    t.Salida = QStringLiteral("X");
    t.Archivo = Carpeta() + QStringLiteral("entera.xls");
    AbreImpresora(t);
    EncabezaImpresion(t);
    Celdas(t, {QStringLiteral("#1")});
    FinImpresion(t);
    CreaArchivoExcel = nullptr;
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Se ha generado el archivo: \r\n\r\n") + t.Archivo);
}

// The PDF printer keeps every line: a line that does not fit below the last
// one starts a new page, whether the caller gives no page breaks or a page
// length longer than the paper (the lines past the bottom were lost).
EN_AMBOS_MOTORES(BaseImpresion, RenglonesQueNoCabenPasanALaHojaSiguiente)
{
    struct Caso {
        const char* lineas;   // lines per page of the definition
        int hojas;            // the caller's pages
        int porHoja;          // lines the caller writes on each
    };
    // Page length 0 gives no breaks, so 130 lines come in one page of the caller; 90 is more than
    // the paper takes, so two pages of 90 make 180 lines. Both cases have to come out on more
    // sheets than the caller asked for.
    const Caso casos[] = {{"0", 1, 130}, {"90", 2, 90}};
    for (const Caso& c : casos) {
        const QString codigo = c.hojas == 1 ? QStringLiteral("P") : QStringLiteral("Q");
        ImpresoraWindows(codigo, QStringLiteral("PDF"), Impresoras::DispositivoPDFInterno, Texto({{1, QStringLiteral("SN")}}),
                         QString(), true, QString::fromLatin1(c.lineas));
        TrabajoImpresion t;
        t.Salida = QStringLiteral("I");
        t.Codigo = codigo + QLatin1Char(' ');
        AbreImpresora(t);
        ASSERT_FALSE(t.Cancelado);
        const QString nombre = QStringLiteral("renglones-") + QString::fromLatin1(c.lineas);
        t.ArchivoPDF = nombre;
        int n = 0;
        for (int h = 0; h < c.hojas; ++h) {
            EncabezaImpresion(t);
            for (int i = 0; i < c.porHoja; ++i) Linea(t, QStringLiteral("Renglon %1 fin").arg(++n, 3, 10, QLatin1Char('0')));
            if (h + 1 < c.hojas) SaltoHoja(t);
        }
        FinImpresion(t);
        const QString pdf = ConstantesInicio::CarpetaImagenes + nombre + QStringLiteral(".pdf");
        ASSERT_TRUE(QFileInfo::exists(pdf)) << c.lineas;
        const QString info = Ejecuta(QStringLiteral("pdfinfo"), {pdf});
        const auto paginas = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        ASSERT_TRUE(paginas.hasMatch()) << info.toStdString();
        // no page of A4 holds 90 lines of this font
        EXPECT_GT(paginas.captured(1).toInt(), c.hojas) << c.lineas;
        const QString texto = Ejecuta(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Collects a line that is missing and also one printed twice, since either gives a count
        // other than 1.
        QStringList faltan;
        for (int i = 1; i <= n; ++i)
            if (texto.count(QStringLiteral("Renglon %1 fin").arg(i, 3, 10, QLatin1Char('0'))) != 1) faltan << QString::number(i);
        EXPECT_TRUE(faltan.isEmpty()) << c.lineas << ": " << faltan.join(QLatin1Char(',')).toStdString();
        // lines keep their order across the pages
        EXPECT_LT(texto.indexOf(QStringLiteral("Renglon 074 fin")), texto.indexOf(QStringLiteral("Renglon 075 fin")));
    }
}

TEST_F(BaseImpresion, DocumentoDeTextoODF)
{
    QString abierto;
    // Takes the place of the desktop: it keeps the path and reports success, so no program is
    // started and the test can look at the file, which it then deletes itself.
    AbrirConEscritorio = [&](const QString& ruta) {
        abierto = ruta;
        return true;
    };
    TrabajoImpresion t;
    t.Salida = QStringLiteral("W");
    AbreImpresora(t);
    ASSERT_FALSE(t.Cancelado);
    EncabezaImpresion(t);
    Linea(t, QStringLiteral("Listado de clientes"));
    Linea(t, QStringLiteral("Perez Juan"));
    FinImpresion(t);
    ASSERT_FALSE(abierto.isEmpty());
    EXPECT_TRUE(abierto.endsWith(QStringLiteral(".odt")));
    const QByteArray odt = Bytes(abierto);
    EXPECT_TRUE(odt.startsWith("PK"));
    QFile::remove(abierto);
    // Cancelled: nothing is opened.
    abierto.clear();
    t = TrabajoImpresion();
    t.Salida = QStringLiteral("W");
    AbreImpresora(t);
    EncabezaImpresion(t);
    Linea(t, QStringLiteral("x"));
    RutinasGenerales::RespuestaFormulario = QStringLiteral("FIN");
    FinImpresion(t);
    EXPECT_TRUE(abierto.isEmpty());
}

EN_AMBOS_MOTORES(BaseImpresion, FondoDosCopiasYQR)
{
    ImpresoraWindows(QStringLiteral("P"), QStringLiteral("PDF"), Impresoras::DispositivoPDFInterno,
                     Texto({{1, QStringLiteral("SN")}}));
    QImage fondo(200, 100, QImage::Format_RGB32);
    fondo.fill(Qt::red);
    fondo.save(Carpeta() + QStringLiteral("fondo.png"));
    QImage qr(50, 50, QImage::Format_RGB32);
    qr.fill(Qt::blue);
    // 3780 dots per metre are 96 per inch, so the 50 pixel square measures 50 / 96 inch, or 750
    // twips at 1440 per inch.
    qr.setDotsPerMeterX(3780);
    qr.setDotsPerMeterY(3780);
    // Written under the point of sale without its first digit (Argentina).
    qr.save(ConstantesInicio::CarpetaImagenes + QStringLiteral("FC-A-000100000007-QR.bmp"));
    Types::ParametrosEmpresa.Pais = QStringLiteral(" ");
    // With five digits for the point of sale, the document 0000100000007 splits into 00001 and
    // 00000007; dropping the first zero gives 0001, and so the 000100000007 in the name of the QR
    // file saved above.
    Types::ParametrosEmpresa.LongitudSucursal = 5;
    Types::ParametrosEmpresa.QRMedidaImpresion = 0;

    TrabajoImpresion t;
    t.Salida = QStringLiteral("I");
    t.Codigo = QStringLiteral("P ");
    AbreImpresora(t);
    t.ArchivoPDF = QStringLiteral("FC-A-0000100000007");
    EncabezaImpresion(t);
    // These calls alternate: the first prints the form and leaves a second copy pending, the next
    // puts that copy lower on the same page and clears the flag, and the third begins page 2
    // without any SaltoHoja.
    ImprimeImagenTexto(t, Carpeta() + QStringLiteral("fondo.png"), 100, 100, QStringLiteral("S"), QStringLiteral("N"));
    EXPECT_TRUE(t.SegundaCopia);
    EXPECT_TRUE(t.ImagenFondo);
    Linea(t, QStringLiteral("Primera copia"));
    ImprimeImagenTexto(t, Carpeta() + QStringLiteral("fondo.png"), 100, 100, QStringLiteral("S"), QStringLiteral("N"));
    EXPECT_FALSE(t.SegundaCopia);
    ImprimeQR(t, 0, 500);
    EXPECT_EQ(t.AltoQR, 0);
    ImprimeQR(t, 500, 500);
    // 50 pixels at 96 per inch: 1.32 cm, 748 twips
    EXPECT_NEAR(t.AltoQR, 750, 5);
    ImprimeImagenTexto(t, Carpeta() + QStringLiteral("fondo.png"), 100, 100, QStringLiteral("S"), QStringLiteral("N"));
    Linea(t, QStringLiteral("Segunda hoja"));
    FinImpresion(t);
    const QString pdf = ConstantesInicio::CarpetaImagenes + QStringLiteral("FC-A-0000100000007.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(Ejecuta(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const QString imagenes = Ejecuta(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // Rows of the pdfimages table begin with the page number, so this counts the pictures on page
    // 1: the form twice and the QR. The third form is on page 2.
    EXPECT_EQ(imagenes.count(QRegularExpression(QStringLiteral("\\n\\s+1\\s+\\d+\\s+image"))), 3) << imagenes.toStdString();
    // The first page: the form twice (red at the top and lower down) and the QR (blue).
    const QString png = Carpeta() + QStringLiteral("pagina");
    // At 72 dots per inch a pixel is one point, or 20 twips, hence the division in px. The
    // -singlefile option writes pagina.png with no page number in the name.
    Ejecuta(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png});
    const QImage pagina(png + QStringLiteral(".png"));
    ASSERT_FALSE(pagina.isNull());
    auto px = [&](double twx, double twy) { return pagina.pixelColor(int(twx / 20), int(twy / 20)); };
    auto rojo = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    auto azul = [](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    EXPECT_TRUE(rojo(px(2500, 1000)));                       // the first copy
    // 1500 twips for the form and two lines of 1/6 inch: 1500 + 2 * 1440 / 6 = 1980. The point
    // then tried is 1000 + 1980 + 800 = 3780 twips down, pixel row 189.
    const double segunda = 1500 + 2 * Impresoras::TwipsPorPulgada / 6;
    EXPECT_FALSE(rojo(px(2500, 1000 + segunda + 800)));      // nothing below the second copy
    EXPECT_TRUE(azul(px(800, 800)));                         // the QR
}

// The start-up hands the job the grid library's writers: a real BIFF2 file
// for "X" and an .xlsx workbook opened with the desktop for "E".
TEST_F(BaseImpresion, PlanillasConLosEscritoresDeLasGrillas)
{
    // Sets both factories used below, CreaArchivoExcel and CreaLibroExcel; they are emptied after
    // the second job so later tests do not inherit the real writers.
    SalidasPlanilla::Enlaza();
    TrabajoImpresion t;
    t.Salida = QStringLiteral("X");
    t.Archivo = Carpeta() + QStringLiteral("planilla.xls");
    AbreImpresora(t);
    ASSERT_FALSE(t.Cancelado);
    EncabezaImpresion(t);
    Celdas(t, {QStringLiteral("Cliente"), QStringLiteral("Importe")});
    Celdas(t, {QStringLiteral("Perez"), QStringLiteral("#12.5")});
    FinImpresion(t);
    const QByteArray xls = Bytes(t.Archivo);
    EXPECT_TRUE(xls.startsWith(QByteArray::fromHex("09000400")));   // BIFF2 beginning of file
    EXPECT_TRUE(xls.contains("Perez"));

    QString abierto;
    AbrirConEscritorio = [&](const QString& ruta) {
        abierto = ruta;
        return true;
    };
    t = TrabajoImpresion();
    t.Salida = QStringLiteral("E");
    AbreImpresora(t);
    ASSERT_FALSE(t.Cancelado);
    EncabezaImpresion(t);
    Celdas(t, {QStringLiteral("Cliente"), QStringLiteral("Importe")});
    Celdas(t, {QStringLiteral("Perez"), QStringLiteral("#12.5")});
    FinImpresion(t);
    CreaArchivoExcel = nullptr;
    CreaLibroExcel = nullptr;
    ASSERT_TRUE(abierto.endsWith(QStringLiteral(".xlsx")));
    QProcess p;
    const QString py = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    // openpyxl reads the workbook independently of the code that wrote it and prints one line per
    // row with the cells joined by |. Without Python or that package the output is empty and both
    // checks on it fail.
    p.start(py, {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys\n"
                                "for r in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
                                "    print('|'.join('' if v is None else str(v) for v in r))\n"),
                 abierto});
    p.waitForFinished(60000);
    const QString salida = QString::fromUtf8(p.readAllStandardOutput());
    QFile::remove(abierto);
    EXPECT_TRUE(salida.contains(QStringLiteral("Cliente|Importe"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Perez|12.5"))) << salida.toStdString();
}

// Number cells read as Vb::Val reads them (blanks skipped, the longest number
// at the start, 0 for none), and lines in Windows-1252 with "?" for what it lacks.
TEST_F(BaseImpresion, NumerosDeCeldasYLetrasDelArchivo)
{
    struct Caso {
        const char* celda;
        const char* texto;
    };
    // Some traces: #1e gives 1 because an exponent without digits does not count; #1,5 stops at
    // the comma; #1 000 loses its blank and reads 1000; #1.2.3 ends before the second point. A
    // digit from another script is no digit here and gives 0.
    const Caso casos[] = {
        {"#1234.5", "1234.5"}, {"#-0.5", "-0.5"},   {"# 12 ", "12"},   {"#.5", "0.5"},      {"#1e3", "1000"},
        {"#1e", "1"},          {"#2.5E-1", "0.25"}, {"#abc", "0"},     {"#12abc", "12"},    {"#+3.", "3"},
        {"#1,5", "1"},         {"#1 000", "1000"},  {"#-", "0"},       {"#", "0"},          {"#0012", "12"},
        {"#1.2.3", "1.2"},     {"#\xd9\xa1", "0"},  {"#7\xc3\xa9", "7"},
    };
    RutinasGenerales::SeparadorLista = QStringLiteral(",");
    RutinasGenerales::SeparadorDecimal = QStringLiteral(".");
    TrabajoImpresion t;
    t.Salida = QStringLiteral("C");
    t.Archivo = Carpeta() + QStringLiteral("numeros.csv");
    AbreImpresora(t);
    EncabezaImpresion(t);
    QByteArray esperado;
    for (const Caso& c : casos) {
        Celdas(t, {QString::fromUtf8(c.celda), QStringLiteral("x")});
        esperado += QByteArray(c.texto) + ",x\r\n";
    }
    FinImpresion(t);
    EXPECT_EQ(Bytes(t.Archivo), esperado);

    TrabajoImpresion a;
    a.Salida = QStringLiteral("A");
    a.Archivo = Carpeta() + QStringLiteral("letras.txt");
    AbreImpresora(a);
    EncabezaImpresion(a);
    Linea(a, QString::fromUtf8("\xe2\x82\xac 1 \xc3\xb1 \xc5\xa7 \xe2\x80\x9c"));
    FinImpresion(a);
    // The expected text is 11 bytes. Taking 12 makes one extra byte at the end of the file count
    // as a difference.
    EXPECT_EQ(Bytes(a.Archivo).left(12), QByteArray("\x80 1 \xf1 ? \x93\r\n"));
}
