// Logical printers: the company rows, the terminal layer, the PDF-printer
// routines, the port test and the control codes.
#include "BaseImpresion.h"

#include "data/Registry.h"
#include "printing/ImpresoraLogica.h"

#include <QFileInfo>

using namespace RutinasImpresion;

// A logical printer has two layers: four fixed-position rows per company and the values of this
// terminal in the registry. The cases here fix which of them wins for each kind of datum.
EN_AMBOS_MOTORES(BaseImpresion, LecturaDeFilasYValoresDeTerminal)
{
    // One-character code: the key carries a blank; kind "3" is all blank (NULL).
    ImpresoraWindows(QStringLiteral("A"), QStringLiteral("Laser de la oficina"), QStringLiteral("Laser Oficina"),
                     Texto({{1, QStringLiteral("S")}}), QString(), true);
    // An old definition with its bin only at 60-61, and a "DOS" type value on a kind "9" row.
    Fila(QStringLiteral("LPTS1B 0"), Texto({{1, QStringLiteral("Vieja")}, {36, QStringLiteral("9")},
                                            {37, QStringLiteral("Laser Oficina")}, {60, QStringLiteral("02")}}));
    // Text for this terminal only. Habilitada() returns it further down in place of the row's
    // "Vieja".
    GrabaImpresoraLocal(QStringLiteral("B"), QStringLiteral("Vieja aqui"), QString());
    // A contradictory terminal value: the row says "9", and TipoImpresora() must still answer "9".
    GrabaImpresoraLocal(QStringLiteral("B"), QStringLiteral("Tipo"), QStringLiteral("DOS"));
    // Written straight to the registry so that the three blanks survive; GrabaImpresoraLocal
    // trims, as " LPT1 " shows below.
    Registry::GrabaValor(QStringLiteral("Impresoras\\PRUEBA\\B"), QStringLiteral("Carro"), QStringLiteral("   "));

    const ImpresoraLogica a = LeerImpresoraLogica(QStringLiteral("A"));
    EXPECT_TRUE(a.Existe);
    // The null text comes back as 100 blanks, so fields can still be cut out of it by position.
    EXPECT_EQ(a.Filas[3], QString(100, QLatin1Char(' ')));
    EXPECT_EQ(a.Descripcion(), QStringLiteral("Laser de la oficina"));
    EXPECT_EQ(a.Habilitada(), QStringLiteral("Laser de la oficina"));
    // The arguments are row, position counted from 1, and length: the first character of row 2.
    EXPECT_EQ(a.Pos(2, 1, 1), QStringLiteral("S"));

    const ImpresoraLogica b = LeerImpresoraLogica(QStringLiteral("B"));
    // The two characters "02" found at 60-61 are widened to three digits, "002".
    EXPECT_EQ(b.Alimentacion(), QStringLiteral("002"));
    EXPECT_EQ(b.TipoImpresora(), QStringLiteral("9"));
    EXPECT_EQ(b.Campo(QStringLiteral("Carro"), 0, 33, 1), QString());   // blank terminal value: the row applies
    EXPECT_EQ(b.Habilitada(), QStringLiteral("Vieja aqui"));

    // The company key first, then the general key.
    Registry::GrabaValor(QStringLiteral("Impresoras\\C"), QStringLiteral("Port"), QStringLiteral("LPT2:"));
    // No company value exists yet for C, so the reading falls back to the general key.
    EXPECT_EQ(LeerImpresoraLocal(QStringLiteral("C"), QStringLiteral("Port")), QStringLiteral("LPT2:"));
    // Writing goes to the company key and trims the blanks. The general key still holds "LPT2:",
    // and the last reading returns "LPT1" because the company value hides it.
    GrabaImpresoraLocal(QStringLiteral("C"), QStringLiteral("Port"), QStringLiteral(" LPT1 "));
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Impresoras\\PRUEBA\\C"), QStringLiteral("Port")), QStringLiteral("LPT1"));
    EXPECT_EQ(LeerImpresoraLocal(QStringLiteral("C"), QStringLiteral("Port")), QStringLiteral("LPT1"));

    // Deleting the terminal layer leaves the printer not enabled here.
    BorraImpresoraLocal(QStringLiteral("A"));
    // Asked without a value name, the function returns the terminal's own text for the printer,
    // and an empty one means not enabled here. The named values disappear with it.
    EXPECT_EQ(LeerImpresoraLocal(QStringLiteral("A"), QString()), QString());
    EXPECT_EQ(LeerImpresoraLocal(QStringLiteral("A"), QStringLiteral("Nombre")), QString());
}

EN_AMBOS_MOTORES(BaseImpresion, ImpresoraPDFYCarpetas)
{
    ImpresoraWindows(QStringLiteral("L"), QStringLiteral("Laser"), QStringLiteral("Laser Oficina"));
    // P1 has the right device but is not enabled here, and P2 is enabled but its device is not
    // installed. The search must pass over both, and over L, to reach P3.
    ImpresoraWindows(QStringLiteral("P1"), QStringLiteral("PDF sin habilitar"), Impresoras::DispositivoPDFInterno,
                     QString(), QString(), false);
    ImpresoraWindows(QStringLiteral("P2"), QStringLiteral("PDF no instalada"), QStringLiteral("PDFCreator"));
    ImpresoraWindows(QStringLiteral("P3"), QStringLiteral("PDF"), Impresoras::DispositivoPDFInterno);
    EXPECT_EQ(BuscaImpresoraPDF(), QStringLiteral("P3"));

    GrabaImpresoraLocal(QStringLiteral("P3"), QStringLiteral("PDFAutomatico"), QStringLiteral("S"));
    GrabaImpresoraLocal(QStringLiteral("P3"), QStringLiteral("PDFCarpeta"), QStringLiteral("facturas\\"));
    // L gets the same PDF settings as P3 but prints to an ordinary device. The folder must appear
    // once in the result.
    GrabaImpresoraLocal(QStringLiteral("L"), QStringLiteral("PDFAutomatico"), QStringLiteral("S"));
    GrabaImpresoraLocal(QStringLiteral("L"), QStringLiteral("PDFCarpeta"), QStringLiteral("facturas\\"));
    // The list starts with one folder to show that LeerCarpetasPDF adds to what the caller passes
    // and does not replace it. The relative "facturas\" comes out under the company folder.
    QStringList carpetas{ConstantesInicio::CarpetaImagenes};
    LeerCarpetasPDF(carpetas);
    EXPECT_EQ(carpetas, (QStringList{ConstantesInicio::CarpetaImagenes, Carpeta() + QStringLiteral("facturas\\")}));

    // Driver and device name are judged separately and one match is enough: the first case is
    // recognised by its driver despite an unrelated device, the next two by the device with no
    // driver given.
    EXPECT_TRUE(EsImpresoraPDF(QStringLiteral("Adobe PDF Converter"), QStringLiteral("Cualquiera")));
    EXPECT_TRUE(EsImpresoraPDF(QString(), QStringLiteral("Bullzip PDF Printer")));
    EXPECT_TRUE(EsImpresoraPDF(QString(), QStringLiteral("pdf writer - bioPDF")));
    EXPECT_TRUE(EsImpresoraPDF(Impresoras::DriverPDFInterno, Impresoras::DispositivoPDFInterno));
    EXPECT_FALSE(EsImpresoraPDF(QStringLiteral("HP LaserJet"), QStringLiteral("Laser Oficina")));
}

// The name is trimmed before the lookup, choosing the current printer again succeeds, and an
// unknown name returns false without disturbing the current one.
TEST_F(BaseImpresion, PredeterminaImpresora)
{
    EXPECT_TRUE(PredeterminaImpresora(QStringLiteral(" Laser Oficina ")));
    EXPECT_EQ(Impresoras::Actual().NombreDispositivo(), QStringLiteral("Laser Oficina"));
    EXPECT_TRUE(PredeterminaImpresora(QStringLiteral("Laser Oficina")));
    EXPECT_FALSE(PredeterminaImpresora(QStringLiteral("No existe")));
    EXPECT_EQ(Impresoras::Actual().NombreDispositivo(), QStringLiteral("Laser Oficina"));
}

TEST_F(BaseImpresion, ControlaPuertoInformaCadaCondicion)
{
    TrabajoImpresion t;
    t.Descripcion = QStringLiteral("Matricial");
    // Not a parallel port, or one that cannot be opened: go on.
    t.Puerto = QStringLiteral("COM1");
    // COM1 is tried before any fake port state is installed and must pass without a question.
    EXPECT_TRUE(ControlaPuerto(t));
    QStringList abiertos;
    // Two conditions at once: 0x800 is 2048 and 0x1000 is 4096, together the 6144 that the message
    // shows.
    quint32 banderas = 0x800 | 0x1000;
    int resultado = 1;
    Impresoras::EstadoPuertoFalso = [&](const QString& p, quint32& b) {
        abiertos << p;
        b = banderas;
        return resultado;
    };
    t.Puerto = QStringLiteral("LPT2:");
    ui().respuestas = {Interfaz::vbIgnore, Interfaz::vbRetry};
    banderas = 0x800 | 0x1000;
    // First round: two boxes, the last answer (Retry) repeats; second round clean.
    ui().respuestas = {Interfaz::vbIgnore, Interfaz::vbRetry};
    // Counts the queries, so that the first one reports both flags and any later one reports none.
    // Without the change Retry would keep finding the same errors.
    int llamadas = 0;
    Impresoras::EstadoPuertoFalso = [&](const QString& p, quint32& b) {
        abiertos << p;
        b = llamadas++ == 0 ? banderas : 0;
        return 1;
    };
    // Both boxes of the first round are shown before anything is decided. Ignore on the first does
    // not end the test; Retry on the second repeats the query, which now finds nothing and lets
    // printing go on.
    EXPECT_TRUE(ControlaPuerto(t));
    ASSERT_EQ(ui().cajas.size(), 2u);
    // The port is opened without its colon, while the message quotes it as configured, "LPT2:".
    EXPECT_EQ(abiertos.first(), QStringLiteral("LPT2"));
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Control impresora"));
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Impresora Apagada\r\n\r\nImpresora: Matricial\r\nPuerto: LPT2:\r\n\r\n"
                                                  "Error Nº: 6144"));
    EXPECT_TRUE(ui().cajas[1].texto.startsWith(QStringLiteral("Impresora Sin papel")));
    EXPECT_EQ(ui().cajas[0].estilo, Interfaz::vbAbortRetryIgnore | Interfaz::vbCritical | Interfaz::vbDefaultButton2);
    // A failed query, then Abort: cancelled.
    ui().cajas.clear();
    // A result of 0 means the query itself failed. It must raise a box even though no flag is set;
    // 1 is a successful query and -1 a port that could not be opened.
    Impresoras::EstadoPuertoFalso = [&](const QString&, quint32& b) {
        b = 0;
        return 0;
    };
    ui().respuestas = {Interfaz::vbAbort};
    // Abort both returns false and marks the job, so callers can test either.
    EXPECT_FALSE(ControlaPuerto(t));
    EXPECT_TRUE(t.Cancelado);
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("Error en ClearCommError")));
    // The device cannot be opened: go on.
    Impresoras::EstadoPuertoFalso = [&](const QString&, quint32&) { return -1; };
    EXPECT_TRUE(ControlaPuerto(t));
    // The mark left by the Abort above is gone: ControlaPuerto clears it on the same job when the
    // port lets printing go on.
    EXPECT_FALSE(t.Cancelado);
}

// A port is a device, a parallel or serial name mapped to its device, or an
// absolute file; anything else once became a file in the folder the program
// was started from ("COM1", "PRN", "FILE:", "../x"), and "LPT0" /dev/lp-1.
TEST(Puertos, RutaDeCadaPuerto)
{
    // Pairs of port and expected path. Names count from 1 and devices from 0, so " LPT10 " gives
    // /dev/lp9 and "com3:" gives /dev/ttyS2; case, outer blanks and a final colon do not matter.
    // Absolute paths are normalised, "/tmp/a/../b.prn" to "/tmp/b.prn". Network paths are turned
    // down with either kind of slash, and so is the root alone.
    const std::pair<const char*, const char*> casos[] = {
        {"LPT1", "/dev/lp0"},         {"lpt2:", "/dev/lp1"},          {" LPT10 ", "/dev/lp9"},
        {"COM1", "/dev/ttyS0"},       {"com3:", "/dev/ttyS2"},        {"/dev/usb/lp1", "/dev/usb/lp1"},
        {"/var/tmp/x.prn", "/var/tmp/x.prn"}, {"/tmp/a/../b.prn", "/tmp/b.prn"},
        {"LPT0", ""},                 {"COM0", ""},                   {"LPT", ""},
        {"PRN", ""},                  {"FILE:", ""},                  {"../x", ""},
        {"x.prn", ""},                {"USB001", ""},                 {"C:\\x.prn", ""},
        {"\\\\servidor\\matricial", ""}, {"//servidor/matricial", ""}, {"/", ""},
        {"", ""},                     {"LPT1x", ""},                  {"COM-1", ""},
    };
    // EXPECT lets the remaining ports run after a failure, and the streamed name tells which one
    // it was.
    for (const auto& [puerto, ruta] : casos)
        EXPECT_EQ(Impresoras::RutaPuerto(QString::fromLatin1(puerto)), QString::fromLatin1(ruta)) << puerto;
}

TEST_F(BaseImpresion, PuertoNoValidoSeRechazaNombrandoLaImpresora)
{
    ASSERT_TRUE(AbrirGestion(false));
    // started from a folder of its own: nothing may appear there
    const QString arranque = Carpeta() + QStringLiteral("arranque/");
    QDir().mkpath(arranque);
    // The working folder belongs to the whole process, so it is kept here to be put back after the
    // loop. Relative ports such as "salida.prn" would resolve against it.
    const QString previa = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(arranque));
    int n = 0;
    for (const char* p : {"PRN", "FILE:", "../fuera.prn", "salida.prn", "LPT0", "COM0"}) {
        // Codes M1 to M6, one printer per port, all within the two characters the row key has for
        // a code.
        const QString codigo = QStringLiteral("M%1").arg(++n);
        ImpresoraDOS(codigo, QString::fromLatin1(p));
        TrabajoImpresion t;
        t.Salida = QStringLiteral("I");
        t.Codigo = codigo;
        // Taken before each opening, because the boxes accumulate over the loop and each bad port
        // must add exactly one.
        const size_t cajas = ui().cajas.size();
        // The refusal comes back in the job itself: Cancelado is set and NumeroArchivo stays 0, so
        // there is no open file to write to or close.
        AbreImpresora(t);
        EXPECT_TRUE(t.Cancelado) << p;
        EXPECT_EQ(t.NumeroArchivo, 0) << p;
        ASSERT_EQ(ui().cajas.size(), cajas + 1) << p;
        EXPECT_EQ(ui().Ultima().texto,
                  QStringLiteral("El puerto [") + QString::fromLatin1(p) + QStringLiteral("] de la impresora [") + codigo
                      + QStringLiteral(" - Matricial] no es válido.\r\n\r\n"
                                       "Indique un dispositivo (LPT1, COM1, /dev/...) o la ruta completa de un archivo."));
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error al predeterminar la impresora"));
    }
    QDir::setCurrent(previa);
    // Hidden entries are listed too. "../fuera.prn" would have landed one level up, in the test
    // folder, which is why that file is looked for separately.
    EXPECT_TRUE(QDir(arranque).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Carpeta() + QStringLiteral("fuera.prn")));
    // a device that is not there is not made a file
    const QString ausente = QStringLiteral("/dev/rivi12-no-existe");
    QString error;
    // Opening a missing path for writing could create a plain file under /dev; here the result
    // must be a null pointer, an error text and no file.
    EXPECT_EQ(Impresoras::AbrirPuerto(ausente, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ausente));
    // The text for an invalid name replaces the previous error in the same variable and quotes the
    // port in brackets.
    EXPECT_EQ(Impresoras::AbrirPuerto(QStringLiteral("PRN"), &error), nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("El puerto [PRN]"))) << error.toStdString();
}

TEST(CodigosControl, Conversiones)
{
    struct Caso {
        const char* texto;
        QString esperado;
    };
    // Codes are read in groups of three characters as decimal numbers. "027069   015" gives 27 and
    // 69, skips the blank group and gives 15. A group that is not a character code is dropped
    // without losing the rest: 300 is too large and "0xx" is no number, yet the group after each
    // still converts.
    const Caso casos[] = {
        {"027069   015", QString(QChar(27)) + QChar(69) + QChar(15)},
        {"300027", QString(QChar(27))},
        {"", QString()},
        {"  7065", QString(QChar(65))},   // "  7" is 7, then "065"
        {"0xx065", QString(QChar(65))},
    };
    for (const auto& c : casos) {
        QString esperado = c.esperado;
        // For this text the expected result is set here: the group "  7" is character 7, followed
        // by 65.
        if (QString::fromLatin1(c.texto) == QStringLiteral("  7065")) esperado = QString(QChar(7)) + QChar(65);
        EXPECT_EQ(ConvierteCodigos(QString::fromLatin1(c.texto)), esperado) << c.texto;
    }
    // Only the lower-case accents are removed; the capital in "Álvaro" stays as it is.
    EXPECT_EQ(QuitaAcentos(QStringLiteral("Álvaro pidió más café y azúcar en él")),
              QStringLiteral("Álvaro pidio mas cafe y azucar en el"));
}

TEST_F(BaseImpresion, FuenteProporcional)
{
    // A reference to the program's current printer, so the font set here is the one the check has
    // to leave in place.
    auto& p = Impresoras::Actual();
    p.SetFontName(QStringLiteral("Liberation Mono"));
    QString leyenda = QStringLiteral("fuente normal");
    // A fixed-pitch font returns false with no question, meaning that no other font is needed.
    EXPECT_FALSE(ControlaFuenteProporcional(QStringLiteral("Courier New"), leyenda));
    EXPECT_TRUE(ui().cajas.empty());
    // Emptied so that the function has to supply its own wording: it comes back as "fuente".
    leyenda.clear();
    ui().respuestas = {Interfaz::vbYes};
    // True means the user wants to choose again, not that the font was accepted.
    EXPECT_TRUE(ControlaFuenteProporcional(QStringLiteral("DejaVu Sans"), leyenda));
    EXPECT_EQ(leyenda, QStringLiteral("fuente"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Control de Fuente No Proporcional"));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("    ¡¡¡ La fuente seleccionada es proporcional !!!.")));
    EXPECT_TRUE(ui().cajas[0].texto.endsWith(QStringLiteral("Desea seleccionar otra fuente ?.")));
    // Testing another font must not change the printer's own one.
    EXPECT_EQ(p.FontName(), QStringLiteral("Liberation Mono"));
}
