/*
 * Covers the path helpers, the file routines built on numbered files, the fixed-width sort, the
 * file chooser and the renaming of a record's images. AbrirArchivo returns a file number and a
 * size through reference arguments, and the caller then reads or writes by that number and closes
 * it. Boxes and their answers are simulated: a test queues the answers first and afterwards
 * inspects which boxes appeared. Files are compared as bytes, since text is written in
 * Windows-1252 with CR LF line ends.
 */
#include "data/Conexiones.h"
#include "data/RutinasGeneralesArchivos.h"
#include "platform/Archivos.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <QLineEdit>

using namespace RutinasGenerales;

class ArchivosRutinas : public Soporte::PruebaConUi {
protected:
    // File number returned by AbrirArchivo: above zero when the file opened, -1 when it did not.
    int numero = 0;
    // Returns the size of the file after opening; for random access it also carries the record
    // length in.
    qint64 largo = 0;
};

TEST(RutasRutinas, CompletionAndSplitting)
{
    const QString base = QStringLiteral("/srv/empresa/");
    struct Caso { QString ruta; QString esperado; };
    // A relative path is trimmed and joined to the base, and a leading "..\" or "../" is dropped
    // instead of climbing a folder. Paths with a drive letter, a network share or an initial slash
    // stay as they are, and a blank path gives the base itself. Separators inside the path are not
    // converted.
    const Caso casos[] = {
        {QStringLiteral("  Datos.mdb "), base + QStringLiteral("Datos.mdb")},
        {QStringLiteral("..\\Datos.mdb"), base + QStringLiteral("Datos.mdb")},
        {QStringLiteral("../Datos.mdb"), base + QStringLiteral("Datos.mdb")},
        {QStringLiteral("Sub\\Datos.mdb"), base + QStringLiteral("Sub\\Datos.mdb")},
        {QStringLiteral("C:\\Datos\\x.mdb"), QStringLiteral("C:\\Datos\\x.mdb")},
        {QStringLiteral("d:/Datos/x.mdb"), QStringLiteral("d:/Datos/x.mdb")},
        {QStringLiteral("\\\\server\\share\\x.mdb"), QStringLiteral("\\\\server\\share\\x.mdb")},
        {QStringLiteral("/var/lib/x.db"), QStringLiteral("/var/lib/x.db")},
        {QStringLiteral("   "), base},
    };
    for (const auto& c : casos) EXPECT_EQ(RutaCompleta(c.ruta, base), c.esperado) << c.ruta.toStdString();

    EXPECT_EQ(NombreArchivo(QStringLiteral("C:\\a\\b\\Lote1.txt ")), QStringLiteral("Lote1.txt"));
    EXPECT_EQ(NombreArchivo(QStringLiteral("/a/b/Lote1.txt")), QStringLiteral("Lote1.txt"));
    EXPECT_EQ(NombreArchivo(QStringLiteral("Lote1.txt")), QStringLiteral("Lote1.txt"));
    EXPECT_EQ(NombreArchivo(QStringLiteral("  ")), QString());
    // Two edge cases to know before using the result as a folder: an empty path gives "C:", and a
    // bare file name comes back unchanged.
    EXPECT_EQ(CarpetaArchivo(QStringLiteral("")), QStringLiteral("C:"));
    EXPECT_EQ(CarpetaArchivo(QStringLiteral("Lote1.txt")), QStringLiteral("Lote1.txt"));
    EXPECT_EQ(CarpetaArchivo(QStringLiteral("C:\\a\\b\\x.txt")), QStringLiteral("C:\\a\\b"));
    EXPECT_EQ(CarpetaArchivo(QStringLiteral("/a/b/x.txt")), QStringLiteral("/a/b"));
    EXPECT_EQ(NombreArchivoURL(QStringLiteral("https://h/x/qr.png")), QStringLiteral("qr.png"));
    // The bar added is the kind that the path already uses, and a path that ends in one gets no
    // second.
    EXPECT_EQ(AgregaBarra(QStringLiteral("C:\\x")), QStringLiteral("C:\\x\\"));
    EXPECT_EQ(AgregaBarra(QStringLiteral("/x")), QStringLiteral("/x/"));
    EXPECT_EQ(AgregaBarra(QStringLiteral("/x/")), QStringLiteral("/x/"));
    EXPECT_TRUE(DirectorioTemporal().endsWith(QLatin1Char('/')));
}

TEST_F(ArchivosRutinas, AppendKeepsDataUnlessTheAnswerIsYes)
{
    const QString ruta = Carpeta() + QStringLiteral("Lote1.txt");
    // Missing: created.
    AbrirArchivo(ruta, QStringLiteral("a"), numero, largo, true, true);
    ASSERT_GT(numero, 0);
    EXPECT_EQ(largo, 0);
    // Eight characters plus CR LF make the ten bytes on which the question below depends.
    Archivos::EscribirLinea(numero, QStringLiteral("12345678"));
    Archivos::Cerrar(numero);
    EXPECT_TRUE(ui().cajas.empty());

    // Ten bytes, asked, No: appended.
    ui().respuestas = {Interfaz::vbNo};
    AbrirArchivo(ruta, QStringLiteral("A"), numero, largo, true, true);
    ASSERT_GT(numero, 0);
    EXPECT_EQ(largo, 10);
    Archivos::EscribirLinea(numero, QStringLiteral("más"));
    Archivos::Cerrar(numero);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Abrir Archivo"));
    // The second button, No, is the default, so accepting the box without choosing keeps the data.
    EXPECT_EQ(ui().cajas[0].estilo, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2);
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("El Archivo: \r\n\r\nLote1.txt\r\n\r\nen: ")));
    // "más" takes one byte per letter in Windows-1252, so the line adds 5 bytes to the first 10,
    // which gives the 15 checked further down.
    EXPECT_EQ(Soporte::LeerBytes(ruta), QByteArrayLiteral("12345678\r\nm\xe1s\r\n"));

    // Not asked: appended silently.
    AbrirArchivo(ruta, QStringLiteral("A"), numero, largo, false, true);
    Archivos::Cerrar(numero);
    // The count is still one: with asking turned off, no new box appeared.
    EXPECT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(Soporte::LeerBytes(ruta).size(), 15);

    // Yes: emptied and opened anew.
    ui().respuestas = {Interfaz::vbYes};
    AbrirArchivo(ruta, QStringLiteral("A"), numero, largo, true, true);
    ASSERT_GT(numero, 0);
    EXPECT_EQ(largo, 0);
    Archivos::Cerrar(numero);
    EXPECT_EQ(Soporte::LeerBytes(ruta).size(), 0);
}

TEST_F(ArchivosRutinas, AppendNeverEmptiesASmallFile)
{
    const QString ruta = Carpeta() + QStringLiteral("chico.txt");
    Soporte::EscribirBytes(ruta, "12345");
    AbrirArchivo(ruta, QStringLiteral("A"), numero, largo, true, true);
    ASSERT_GT(numero, 0);
    // Asking is on, but five bytes are too few to raise the question: the file is kept, its size
    // is reported and the text goes at the end.
    EXPECT_EQ(largo, 5);
    // Escribir adds no line end, unlike EscribirLinea, so exactly one byte is added.
    Archivos::Escribir(numero, QStringLiteral("6"));
    Archivos::Cerrar(numero);
    EXPECT_EQ(Soporte::LeerBytes(ruta), QByteArrayLiteral("123456"));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(ArchivosRutinas, ModesUtf8RandomInputOutput)
{
    const QString ruta = Carpeta() + QStringLiteral("u.txt");
    Soporte::EscribirBytes(ruta, "viejo contenido");
    AbrirArchivo(ruta, QStringLiteral("U"), numero, largo, true, true);
    ASSERT_GT(numero, 0);
    // UTF-8 mode discards the old content and writes the three-byte mark at once, so the reported
    // size is already 3.
    EXPECT_EQ(largo, 3);
    Archivos::EscribirDatos(numero, "ok");
    Archivos::Cerrar(numero);
    EXPECT_EQ(Soporte::LeerBytes(ruta), QByteArrayLiteral("\xEF\xBB\xBFok"));

    // Random: the size returned is the file length, not the record length.
    const QString r = Carpeta() + QStringLiteral("r.dat");
    Soporte::EscribirBytes(r, QByteArray(21000, 'x'));
    // On entry this is the record length and on return the file length: 21000 bytes, or three
    // records of 7000. A caller that needs the record length later must keep its own copy.
    largo = 7000;
    AbrirArchivo(r, QStringLiteral("R"), numero, largo, false, true);
    ASSERT_GT(numero, 0);
    EXPECT_EQ(largo, 21000);
    EXPECT_EQ(Archivos::LargoRegistro(numero), 7000);
    Archivos::Cerrar(numero);

    // Output empties; input reads lines in Windows-1252 with any line end.
    const QString o = Carpeta() + QStringLiteral("o.txt");
    // The three lines end in CR LF, in LF alone and in nothing, and the second holds a
    // Windows-1252 é.
    Soporte::EscribirBytes(o, "abc\r\nd\xe9\nfin");
    AbrirArchivo(o, QStringLiteral("I"), numero, largo, false, true);
    QString l1, l2, l3, l4;
    EXPECT_TRUE(Archivos::LeerLinea(numero, l1));
    EXPECT_TRUE(Archivos::LeerLinea(numero, l2));
    EXPECT_TRUE(Archivos::LeerLinea(numero, l3));
    // The end is reported once the last line is read, even though it has no line end; one more
    // read returns false instead of an empty line.
    EXPECT_TRUE(Archivos::Fin(numero));
    EXPECT_FALSE(Archivos::LeerLinea(numero, l4));
    Archivos::Cerrar(numero);
    EXPECT_EQ(l1, QStringLiteral("abc"));
    EXPECT_EQ(l2, QStringLiteral("dé"));
    EXPECT_EQ(l3, QStringLiteral("fin"));
    // A letter that is none of the modes above opens the file for output: the size is 0 and no
    // question is asked, even with asking on.
    AbrirArchivo(o, QStringLiteral("x"), numero, largo, true, true);
    EXPECT_EQ(largo, 0);
    Archivos::Cerrar(numero);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(ArchivosRutinas, FailedOpenGivesMinusOneAndTheBoxOnlyWhenAsked)
{
    const QString ruta = Carpeta() + QStringLiteral("falta.txt");
    // The last argument decides whether a failure shows a box; the file number is -1 either way,
    // so callers have to check it.
    AbrirArchivo(ruta, QStringLiteral("I"), numero, largo, false, false);
    EXPECT_EQ(numero, -1);
    EXPECT_TRUE(ui().cajas.empty());
    AbrirArchivo(ruta, QStringLiteral("I"), numero, largo, false, true);
    EXPECT_EQ(numero, -1);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Abrir Archivo"));
    EXPECT_EQ(ui().cajas[0].texto,
              QStringLiteral("No se encontró el archivo\r\n\r\nError Nº: 53\r\n\r\nArchivo: \r\n\r\nfalta.txt\r\n\r\nen: "
                             "\r\n\r\n")
                  + Carpeta().chopped(1));
}

TEST_F(ArchivosRutinas, SortsFixedWidthFiles)
{
    const QString ruta = Carpeta() + QStringLiteral("f.txt");
    // The date starts at position 5 of each line and is ordered as a date: as plain text,
    // 01/01/2024 would come before 15/06/2023. Blank lines are dropped from the result, and of the
    // two lines with equal dates a stays ahead of d.
    Soporte::EscribirBytes(ruta, "b   31/12/2023 x\r\n\r\na   01/01/2024 y\r\n   \r\nc   15/06/2023 z\r\nd   01/01/2024 w\r\n");
    OrdenaArchivoTextoFecha(ruta);
    EXPECT_EQ(Soporte::LeerBytes(ruta), QByteArrayLiteral("c   15/06/2023 z\r\nb   31/12/2023 x\r\n"
                                                          "a   01/01/2024 y\r\nd   01/01/2024 w\r\n"));
    // One non-blank line: untouched, blank lines and all.
    Soporte::EscribirBytes(ruta, "\r\nuna\r\n\r\n");
    OrdenaArchivoTexto(ruta);
    EXPECT_EQ(Soporte::LeerBytes(ruta), QByteArrayLiteral("\r\nuna\r\n\r\n"));
}

TEST_F(ArchivosRutinas, ReservedNamesAndChoosers)
{
    EXPECT_FALSE(ControlaNombreArchivo(QStringLiteral("/tmp/x/kel2base.INI")));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El archivo no puede llamarse kel2base.INI"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Archivo"));
    EXPECT_TRUE(ControlaNombreArchivo(QStringLiteral("C:\\x\\Export.txt")));
    EXPECT_TRUE(ControlaNombreArchivo(QString()));

    QString destino = QStringLiteral("viejo.txt;otra cosa");
    // In folder mode the choice comes back with a final slash and replaces the whole old value.
    ui().archivos = {QStringLiteral("/datos/salidas")};
    EXPECT_TRUE(SeleccionaArchivo(QStringLiteral("C"), destino, Carpeta()));
    EXPECT_EQ(destino, QStringLiteral("/datos/salidas/"));
    // An empty answer stands for a cancelled chooser: the result is false and the previous value
    // stays.
    ui().archivos = {QString()};
    EXPECT_FALSE(SeleccionaArchivo(QStringLiteral("A"), destino, Carpeta()));
    EXPECT_EQ(destino, QStringLiteral("/datos/salidas/"));

    // A long choice goes into a limited edit in its short form (here the path itself when it exists).
    QLineEdit edit;
    // QLineEdit cuts a longer text silently, which would leave a wrong path in the box, so the
    // length has to be checked before the text is set.
    edit.setMaxLength(64);
    // Fills the name so that the whole path measures 60 characters and fits in 64; this needs a
    // test folder whose path is shorter than 60.
    const QString largoNombre = Carpeta() + QString(60 - Carpeta().size(), QLatin1Char('n'));
    Soporte::EscribirBytes(largoNombre, "x");
    ui().archivos = {largoNombre};
    EXPECT_TRUE(SeleccionaArchivo(QStringLiteral("A"), &edit, Carpeta()));
    EXPECT_EQ(edit.text(), largoNombre);

    // A path the box cannot hold is refused: the box keeps its value.
    const QString demasiado = Carpeta() + QString(80 - Carpeta().size(), QLatin1Char('m'));
    Soporte::EscribirBytes(demasiado, "x");
    ui().cajas.clear();
    ui().archivos = {demasiado};
    EXPECT_FALSE(SeleccionaArchivo(QStringLiteral("A"), &edit, Carpeta()));
    EXPECT_EQ(edit.text(), largoNombre);
    ASSERT_EQ(ui().cajas.size(), 2u);   // the chooser, then the box
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Seleccione el Archivo"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("La ruta elegida es demasiado larga para este dato (máximo 64")));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(demasiado));
}

// Paths with control characters (a NUL cuts the path short) are refused, and
// a FIFO or a device is never waited on nor read as a file.
TEST_F(ArchivosRutinas, ControlCharactersAndSpecialFilesAreRefused)
{
    Archivos::Error e;
    const int n = Archivos::LibreArchivo();
    // System calls end a path at the NUL, so without the check this would create or open a file
    // called "a".
    const QString conNul = Carpeta() + QStringLiteral("a") + QChar(0) + QStringLiteral("b.dat");
    for (auto modo : {Archivos::Modo::Entrada, Archivos::Modo::Salida, Archivos::Modo::Agregar, Archivos::Modo::Aleatorio}) {
        EXPECT_FALSE(Archivos::Abrir(n, conNul, modo, 128, Archivos::Bloqueo::Ninguno, &e));
        EXPECT_EQ(e.numero, Archivos::ErrNumeroIncorrecto);
        EXPECT_FALSE(Archivos::Abrir(n, Carpeta() + QStringLiteral("linea\nnueva.dat"), modo, 128, Archivos::Bloqueo::Ninguno, &e));
    }
    // Neither the shortened name nor any other file may be left behind by the refused openings.
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("a")));
    EXPECT_TRUE(QDir(Carpeta()).entryList(QDir::Files).isEmpty());

    const QString fifo = Carpeta() + QStringLiteral("tuberia");
    // Opening a FIFO for reading normally waits until someone writes to it, so without the refusal
    // this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (auto modo : {Archivos::Modo::Entrada, Archivos::Modo::Aleatorio, Archivos::Modo::Salida}) {
        EXPECT_FALSE(Archivos::Abrir(n, fifo, modo, 128, Archivos::Bloqueo::Ninguno, &e));
        // /dev/zero never reaches an end. Output to a device is allowed, so the output round tries
        // input here instead.
        EXPECT_FALSE(Archivos::Abrir(n, QStringLiteral("/dev/zero"), modo == Archivos::Modo::Salida ? Archivos::Modo::Entrada : modo,
                                     128, Archivos::Bloqueo::Ninguno, &e));
    }
    // Output may still go to a device (a printer port).
    ASSERT_TRUE(Archivos::Abrir(n, QStringLiteral("/dev/null"), Archivos::Modo::Agregar, 128, Archivos::Bloqueo::Ninguno, &e));
    Archivos::Cerrar(n);

    QByteArray datos;
    EXPECT_EQ(Archivos::LeerCompleto(QStringLiteral("/dev/zero"), datos), Archivos::Lectura::NoRegular);
    EXPECT_EQ(Archivos::LeerCompleto(fifo, datos), Archivos::Lectura::NoRegular);
    // A folder counts as not regular, while a missing path has its own result, so callers can tell
    // the two apart.
    EXPECT_EQ(Archivos::LeerCompleto(Carpeta(), datos), Archivos::Lectura::NoRegular);
    EXPECT_EQ(Archivos::LeerCompleto(Carpeta() + QStringLiteral("falta"), datos), Archivos::Lectura::NoExiste);
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("grande"), QByteArray(2048, 'x'));
    // The last argument is the largest size accepted, in bytes: 2048 is over 1024 and refused, and
    // fits within 4096.
    EXPECT_EQ(Archivos::LeerCompleto(Carpeta() + QStringLiteral("grande"), datos, 1024), Archivos::Lectura::Grande);
    EXPECT_EQ(Archivos::LeerCompleto(Carpeta() + QStringLiteral("grande"), datos, 4096), Archivos::Lectura::Leido);
    EXPECT_EQ(datos.size(), 2048);
    EXPECT_TRUE(Archivos::MotivoLectura(Archivos::Lectura::NoRegular, fifo).contains(QStringLiteral("no es un archivo común")));
}

TEST_F(ArchivosRutinas, RenamesAttachmentsOfARecord)
{
    ConstantesInicio::CarpetaImagenes = Carpeta();
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("A001.jpg"), "1");
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("A001.pdf"), "2");
    // This name also begins with A001 but belongs to code 0011, so matching by prefix alone would
    // rename it wrongly.
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("A0011.jpg"), "3");
    // Renames the files for code 001 whatever their extension: the jpg and the pdf both become
    // AXYZ.
    RenombraImagenes(QStringLiteral("A"), QStringLiteral("001"), QStringLiteral("XYZ"));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("AXYZ.jpg")));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("AXYZ.pdf")));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("A0011.jpg")));
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("A001.jpg")));
    // The folder is a global, so it is cleared to keep later tests from working on this test's
    // folder.
    ConstantesInicio::CarpetaImagenes.clear();
}
