// The spreadsheet and file export dialogs offscreen; every output read back
// by an independent reader (Python's csv, xlrd and openpyxl).
#include "BaseGrilla.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/TablasInicio.h"
#include "grids/ComandosGrilla.h"
#include "grids/ExportacionGrilla.h"
#include "grids/FRMExcel.h"
#include "grids/FRMExportar.h"
#include "grids/ListaOpciones.h"
#include "grids/TDBGrid.h"
#include "platform/LibroXlsx.h"
#include "support/Hijo.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

using namespace RutinasGrilla;
using PruebaGrilla::Motor;

namespace {

// Runs a Python program given as text and returns its standard output followed by its errors, so a
// traceback shows up in the failed comparison. With -c the arguments start at sys.argv[1]. The
// interpreter in /usr/bin is preferred; the PATH decides only when that one does not exist.
QString Python(const QString& programa, const QStringList& args)
{
    QProcess p;
    const QString py = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    p.start(py, QStringList{QStringLiteral("-c"), programa} + args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Rows of a csv as Python's reader sees them, one line per row, fields joined by "|".
QString LeeCsv(const QString& ruta, const QString& sep)
{
    // newline='' hands line breaks to the csv reader untouched. A break inside a quoted field is
    // therefore printed as it is, and that row takes two lines of the result.
    return Python(QStringLiteral("import csv,sys\n"
                                 "for r in csv.reader(open(sys.argv[1], newline='', encoding='cp1252'), delimiter=sys.argv[2]):\n"
                                 "    print('|'.join(r))\n"),
                  {ruta, sep});
}

// Same helper as in the dialog tests, kept in this file's unnamed namespace so that the two
// definitions do not clash. It plays the user on a dialog of type F until another hook replaces
// it.
template <class F>
void Conduce(std::function<void(F&)> accion)
{
    AlMostrarDialogo = [accion](QDialog& d) {
        auto* f = dynamic_cast<F*>(&d);
        // Leaves only this lambda when another kind of dialog opens; the test body goes on.
        ASSERT_NE(f, nullptr);
        accion(*f);
        if (d.isVisible()) d.done(0);
    };
}

// Fixture with a 100-row recordset bound to a four-column grid, on top of a database that keeps
// the last file names. Tests drive a dialog, or call the writers directly, and read the output
// back from disk. The globals changed in SetUp or by a test affect the whole process, so TearDown
// resets those that would reach the next test.
class Exportacion : public PruebaGrilla::ConBase {
protected:
    void SetUp() override
    {
        PruebaGrilla::ConBase::SetUp();
        // An ASSERT or a skip in the base SetUp returns from that function only, so it has to be
        // asked about here before going on.
        if (HasFatalFailure() || IsSkipped()) return;
        // The file names stored in the database are relative to this folder, which is why the
        // tests expect just "salida" or "ventas".
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        RutinasGenerales::SeparadorLista = QStringLiteral(";");
        RutinasGenerales::SeparadorDecimal = QStringLiteral(",");
        RutinasGenerales::SeparadorMiles = QStringLiteral(".");
        // the dialogs read the separators again from the locale when they
        // open: the locale is fixed so that the expected texts are known
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        vista = std::make_unique<TDBGrid>();
        Grilla& g = vista->grilla();
        g.AgregaColumna(QStringLiteral("Código"), QStringLiteral("CODIGO"));
        g.AgregaColumna(QStringLiteral("Nombre"), QStringLiteral("NOMBRE"));
        g.AgregaColumna(QStringLiteral("Fecha"), QStringLiteral("FECHA"));
        g.AgregaColumna(QStringLiteral("Importe"), QStringLiteral("IMPORTE"));
        std::vector<CampoGrilla> campos = {{QStringLiteral("CODIGO"), TipoCampo::Texto, 10, {}},
                                           {QStringLiteral("NOMBRE"), TipoCampo::Texto, 60, {}},
                                           {QStringLiteral("FECHA"), TipoCampo::Fecha, 0, {}},
                                           {QStringLiteral("IMPORTE"), TipoCampo::Doble, 0, {}}};
        rs = RecordsetGrilla::EnMemoria(campos);
        // Codes are padded to four digits, 0001 to 0100, amounts are i * 1.5 and dates are January
        // 1 plus i days, so row 3 has 2024-01-04 and 4.5. Row 1 carries the separator, quotes and
        // a line break inside one value; row 2 has no date.
        for (int i = 1; i <= 100; ++i)
            rs.AgregarFila({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                            i == 1 ? QStringLiteral("a;b \"c\"\r\nd") : QStringLiteral("Nombre %1").arg(i),
                            i == 2 ? QVariant() : QVariant(QDate(2024, 1, 1).addDays(i)), i * 1.5});
        rs.MoveFirst();
        g.Enlaza(rs);
        // Zero is the starting point; the tests that want the workbook output set 16 themselves.
        RutinasGenerales::VersionExcel = 0;
    }
    void TearDown() override
    {
        QLocale::setDefault(localeAnterior_);
        vista.reset();
        // The tests install openers that hold references to their own local variables, which no
        // longer exist here.
        RutinasGenerales::AbridorExterno = nullptr;
        RutinasGenerales::VersionExcel = 0;
        PruebaGrilla::ConBase::TearDown();
    }
    // Runs the spreadsheet dialog with an output letter and a file name.
    void Excel(const QString& salida, const QString& archivo, const std::function<void(FRMExcel&)>& extra = {})
    {
        // Copies are captured because the hook outlives this call and the parameters are
        // references.
        Conduce<FRMExcel>([=](FRMExcel& f) {
            // The output is found by the letter stored with each item, so the order of the list
            // does not matter.
            f.COMImpresoras->setCurrentIndex(f.COMImpresoras->findData(salida));
            f.TXTArchivo->setText(archivo);
            f.OPTRegistros->SetValor(QStringLiteral("0"));
            // Runs after the common settings and before the export starts, so a test can change
            // them or connect to the dialog's signals.
            if (extra) extra(f);
            f.CMDAceptar->click();
        });
        ExportarExcel(rs, vista->grilla());
    }
    std::unique_ptr<TDBGrid> vista;
    RecordsetGrilla rs;
    // QLocale's default constructor takes the current default. The member is initialized when the
    // fixture is built, before SetUp changes that default, so it holds the one to restore.
    const QLocale localeAnterior_;
};

} // namespace

TEST_P(Exportacion, ArchivosDeTexto)
{
    ui().respuestas = {Interfaz::vbYes};
    // The extension typed by the user gives way to that of the output: salida.xyz is written as
    // salida.csv.
    Excel(QStringLiteral("C"), Carpeta() + QStringLiteral("salida.xyz"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Proceso Terminado"));
    const QStringList csv = LeeCsv(Carpeta() + QStringLiteral("salida.csv"), QStringLiteral(";")).split(QLatin1Char('\n'));
    EXPECT_EQ(csv.value(0), QStringLiteral("Código|Nombre|Fecha|Importe"));
    EXPECT_EQ(csv.value(1), QStringLiteral("0001|a;b \"c\"\r"));   // the value's line break stays inside the field
    // numbers in the regional form the form start reads (a comma here)
    EXPECT_EQ(csv.value(2), QStringLiteral("d|02/01/2024|1,5"));
    // Row 2 has no date and comes out as an empty field, and its amount, 3.0, is written without
    // decimals.
    EXPECT_EQ(csv.value(3), QStringLiteral("0002|Nombre 2||3"));
    EXPECT_EQ(csv.size(), 103);   // title, 100 rows (one of two lines), final newline
    // the last file name per company, relative to the company folder
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE='SICA137'")).toString().trimmed(), QStringLiteral("salida"));

    // tab output, the last column unmarked: no separator after the last field
    ui().respuestas = {Interfaz::vbYes};
    Excel(QStringLiteral("T"), Carpeta() + QStringLiteral("tab"), [](FRMExcel& f) {
        f.LSTColumnas->item(3)->setCheckState(Qt::Unchecked);
        // With this value the title row carries the field names, CODIGO, instead of the captions,
        // Código.
        f.OPTColumnas->SetValor(QStringLiteral("0"));
    });
    const QStringList tab = LeeCsv(Carpeta() + QStringLiteral("tab.txt"), QStringLiteral("\t")).split(QLatin1Char('\n'));
    EXPECT_EQ(tab.value(0), QStringLiteral("CODIGO|NOMBRE|FECHA"));
    EXPECT_EQ(tab.value(3), QStringLiteral("0002|Nombre 2|"));
    const QByteArray bytes = Soporte::LeerBytes(Carpeta() + QStringLiteral("tab.txt"));
    // Checked on the raw bytes: the empty date still gets its tab before it, and the line break
    // follows at once, with no tab for the unmarked column.
    EXPECT_TRUE(bytes.contains("0002\tNombre 2\t\r\n0003"));
}

TEST_P(Exportacion, XlsLeidoPorXlrd)
{
    ui().respuestas = {Interfaz::vbYes};
    Excel(QStringLiteral("X"), Carpeta() + QStringLiteral("hoja"));
    // The change for the reader goes into a copy under another name; hoja.xls stays as the export
    // wrote it.
    QByteArray copia = Soporte::LeerBytes(Carpeta() + QStringLiteral("hoja.xls"));
    ASSERT_FALSE(copia.isEmpty());
    copia.replace(6, 2, QByteArray::fromHex("1000"));   // xlrd's sheet type (see the BIFF2 tests)
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("hoja.xlrd"), copia);
    const QString s = Python(QStringLiteral("import sys, xlrd\n"
                                            "s = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252').sheet_by_index(0)\n"
                                            "print(s.nrows)\n"
                                            "for r in (0, 1, 2):\n"
                                            "    print(s.row_values(r))\n"),
                             {Carpeta() + QStringLiteral("hoja.xlrd")});
    const QStringList l = s.split(QLatin1Char('\n'));
    // The title row plus 100 rows of data.
    EXPECT_EQ(l.value(0), QStringLiteral("101")) << s.toStdString();
    EXPECT_EQ(l.value(1), QStringLiteral("['Código', 'Nombre', 'Fecha', 'Importe']"));
    EXPECT_EQ(l.value(3), QStringLiteral("['0002', 'Nombre 2', '', 3.0]"));
}

TEST_P(Exportacion, LibroXlsxLeidoPorOpenpyxl)
{
    RutinasGenerales::VersionExcel = 16;
    vista->grilla().Caption = QStringLiteral("Clientes");
    QString abierto;
    // Takes the place of the program that would open the workbook: it keeps the path for the
    // checks and reports success.
    RutinasGenerales::AbridorExterno = [&](const QString& r, QString&) {
        abierto = r;
        return true;
    };
    ui().respuestas = {Interfaz::vbYes};
    Conduce<FRMExcel>([&](FRMExcel& f) {
        // With VersionExcel at 16 the workbook is the first output offered, and this test does not
        // select another.
        EXPECT_EQ(f.COMImpresoras->itemData(0).toString(), QStringLiteral("E"));
        f.TXTNombreHoja->setText(QStringLiteral("Lista"));
        f.OPTRegistros->SetValor(QStringLiteral("0"));
        f.CMDAceptar->click();
    });
    ExportarExcel(rs, vista->grilla());
    ASSERT_TRUE(abierto.endsWith(QStringLiteral(".xlsx"))) << abierto.toStdString();
    const QString s = Python(QStringLiteral(
        "import sys, openpyxl\n"
        "w = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "print(w.title, w.max_row, w.freeze_panes, [str(r) for r in w.merged_cells.ranges])\n"
        "print(w['A1'].value, w['A1'].fill.fgColor.rgb, w['A2'].value, w['A2'].font.color.rgb, w['A2'].font.b)\n"
        "print(repr(w['A3'].value), w['A3'].number_format, w['C5'].value.date(), w['D5'].value, w['C4'].value)\n"), {abierto});
    const QStringList l = s.split(QLatin1Char('\n'));
    // The caption is merged over the four columns of row 1, the headings are in row 2 and the data
    // starts in row 3, which makes 102 rows. Freezing at A3 keeps the first two in view.
    EXPECT_EQ(l.value(0), QStringLiteral("Lista 102 A3 ['A1:D1']")) << s.toStdString();
    EXPECT_EQ(l.value(1), QStringLiteral("Clientes FF0000FF Código FFFFFFFF True"));
    // A3 is formatted as text, so 0001 keeps its zeros. Row 5 is the third record, with 2024-01-04
    // and 4.5; C4 belongs to the record without a date and stays empty.
    EXPECT_EQ(l.value(2), QStringLiteral("'0001' @ 2024-01-04 4.5 None")) << s.toStdString();
}

// The workbook's limits: a text over 32,767 characters came back as an
// empty cell and rows past 1,048,576 vanished, and the export answered ok.
// What does not fit is cut, kept out, and said.
TEST_P(Exportacion, LibroXlsxDiceLoQueNoCabe)
{
    const QString ruta = Carpeta() + QStringLiteral("limites.xlsx");
    LibroXlsx libro;
    ASSERT_TRUE(libro.Crear(ruta, QStringLiteral("Hoja")));
    const EstiloCeldaXlsx normal;
    // Exactly the maximum, 32,767 characters, still fits and is not counted as cut.
    EXPECT_TRUE(libro.Escribir(1, 1, QString(LibroXlsx::MaximoTexto, QLatin1Char('a')), normal));
    // False here does not mean that nothing was written: the first 32,767 characters are kept, as
    // the reader confirms below.
    EXPECT_FALSE(libro.Escribir(2, 1, QString(40000, QLatin1Char('b')), normal));
    EXPECT_TRUE(libro.Escribir(LibroXlsx::MaximoFilas, 1, 7, normal));
    // These three refused cells lie in two rows past the end, and the message counts rows, so it
    // says 2. Cells beyond the last column are counted one by one.
    EXPECT_FALSE(libro.Escribir(LibroXlsx::MaximoFilas + 1, 1, 8, normal));
    EXPECT_FALSE(libro.Escribir(LibroXlsx::MaximoFilas + 1, 2, 9, normal));
    EXPECT_FALSE(libro.Escribir(LibroXlsx::MaximoFilas + 2, 1, 10, normal));
    EXPECT_FALSE(libro.Escribir(3, LibroXlsx::MaximoColumnas + 1, 11, normal));
    EXPECT_EQ(libro.Recortes(),
              QStringLiteral("Se cortó 1 texto de más de 32.767 caracteres (el primero en el renglón 2, columna 1): "
                             "la planilla no admite textos más largos.\r\n"
                             "No se escribieron 2 renglón(es) posteriores al 1.048.576: la planilla no admite más renglones.\r\n"
                             "No se escribieron 1 celda(s) fuera de las 16.384 columnas de la hoja."));
    QString error;
    // The workbook has to be closed before another program can read it.
    ASSERT_TRUE(libro.Cerrar(&error)) << error.toStdString();
    // Read-only mode streams the rows, which matters in a sheet whose last used row is 1,048,576.
    // Only cells with a value are collected, so the expected 3 also shows that none of the refused
    // cells reached the file.
    const QString s = Python(QStringLiteral("import sys, openpyxl\n"
                                            "w = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
                                            "v = {c.coordinate: c.value for r in w.iter_rows() for c in r if c.value is not None}\n"
                                            "print(len(v['A1']), len(v['A2']), v['A1048576'], len(v))\n"),
                             {ruta});
    EXPECT_EQ(s.trimmed(), QStringLiteral("32767 32767 7 3")) << s.toStdString();

    // the grid export shows the workbook and says what it cut
    RutinasGenerales::VersionExcel = 16;
    rs.MoveFirst();
    // Makes the first record's name longer than a cell may hold. No caption is set in this test,
    // so the headings take row 1 and the message below points to row 2, column 2.
    rs.SetField(1, QString(33000, QLatin1Char('x')));
    QString abierto;
    RutinasGenerales::AbridorExterno = [&](const QString& r, QString&) {
        abierto = r;
        return true;
    };
    ui().respuestas = {Interfaz::vbYes};
    Conduce<FRMExcel>([&](FRMExcel& f) {
        f.OPTRegistros->SetValor(QStringLiteral("0"));
        f.CMDAceptar->click();
    });
    ExportarExcel(rs, vista->grilla());
    EXPECT_TRUE(abierto.endsWith(QStringLiteral(".xlsx")));
    // A cut does not stop the export: the workbook is opened all the same, and the last message
    // tells what was left out.
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Exportación a Excel"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Se cortó 1 texto de más de 32.767 caracteres (el primero en el renglón 2, columna 2)")))
        << ui().Ultima().texto.toStdString();
}

// The typed sheet name is part of the workbook's file name: "../fuera"
// wrote one folder up. Only safe characters of it are kept.
TEST_P(Exportacion, NombreDeHojaNoSaleDeLaCarpeta)
{
    // Each typed sheet name with the file name expected from it. Letters, accented ones too,
    // digits, inner spaces, hyphens and underscores stay; dots, slashes and the other signs go, as
    // do spaces at the ends. When nothing is left, as with "..", the name becomes Exportacion.
    const std::pair<const char*, const char*> casos[] = {
        {"../fuera", "fuera"},          {"..", "Exportacion"},          {"a/b\\c", "abc"},
        {"  Ventas 2024-1 ", "Ventas 2024-1"}, {"Año_Ñandú", "Año_Ñandú"}, {"*?:<>|\"", "Exportacion"},
        {"", "Exportacion"},
    };
    for (const auto& [hoja, nombre] : casos)
        EXPECT_EQ(ExportacionGrilla::NombreArchivoHoja(QString::fromUtf8(hoja)), QString::fromUtf8(nombre)) << hoja;

    // The workbooks go into a subfolder, so that a name climbing one level would leave its file in
    // Carpeta(), where the last check looks.
    const QString carpeta = Carpeta() + QStringLiteral("libros/");
    QDir().mkpath(carpeta);
    // The export is run without its dialog, so the fields the dialog would fill in are set by
    // hand.
    ExportacionGrilla::ProcesoExcel p;
    p.salida = QStringLiteral("E");
    p.hoja = QStringLiteral("../fuera");
    p.carpetaLibro = carpeta;
    p.columnas = {{QStringLiteral("CODIGO"), QStringLiteral("Código"), TipoCampo::Texto}};
    p.anunciados = rs.RecordCount();
    // Reports success without starting any program.
    RutinasGenerales::AbridorExterno = [](const QString&, QString&) { return true; };
    QString pedido, error, archivo;
    ASSERT_TRUE(ExportacionGrilla::Ejecuta(p, rs, pedido, &error, &archivo)) << error.toStdString();
    EXPECT_TRUE(archivo.startsWith(carpeta + QStringLiteral("fuera_"))) << archivo.toStdString();
    EXPECT_TRUE(QFileInfo::exists(archivo));
    // entryList does not go into subfolders, so the workbook in libros/ is not counted.
    EXPECT_TRUE(QDir(Carpeta()).entryList({QStringLiteral("*.xlsx")}, QDir::Files).isEmpty());
}

// The dialog opens centred on the window it was called from, at the size it
// shows, and does not grow past the screen when its progress rows appear.
TEST_P(Exportacion, DialogoCentradoQueNoCrece)
{
    QWidget padre;
    const QRect pantalla = padre.screen()->availableGeometry();
    // The window starts at the screen's corner but is 40 pixels narrower and 30 shorter, so its
    // centre is about 20 and 15 pixels away from the screen's. That is well over the 2 allowed
    // below, so a dialog centred on the screen would fail.
    padre.setGeometry(pantalla.left(), pantalla.top(), pantalla.width() - 40, pantalla.height() - 30);
    padre.show();
    FRMExcel f(&padre);
    f.show();
    // The pending show, layout and move events have to be handled before the frame is measured.
    QApplication::processEvents();
    const QRect abierta = f.frameGeometry();
    EXPECT_TRUE(pantalla.contains(abierta)) << abierta.x() << "," << abierta.y() << " " << abierta.width() << "x" << abierta.height();
    // A dialog as large as its window cannot be centred on it and still stay on the screen, so the
    // centre is checked only when it fits.
    if (abierta.width() < padre.width() && abierta.height() < padre.height()) {
        EXPECT_LE(std::abs(abierta.center().x() - padre.frameGeometry().center().x()), 2);
        EXPECT_LE(std::abs(abierta.center().y() - padre.frameGeometry().center().y()), 2);
    }
    // Shows the two hidden progress rows by hand; the space for them must already be part of the
    // dialog's size.
    f.ProgressBar->show();
    f.Label1->show();
    QApplication::processEvents();
    EXPECT_EQ(f.frameGeometry(), abierta);
    // labels with an access key move it to their box (no literal "&" shown)
    for (QLabel* l : f.findChildren<QLabel*>())
        if (QString(l->text()).remove(QStringLiteral("&&")).contains(QLatin1Char('&'))) {
            EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
        }
}

TEST_P(Exportacion, ParcialYCancelada)
{
    // stopped after 10 of 100 rows: the title and 10 rows stay
    ui().respuestas = {Interfaz::vbYes};
    // the button is pressed as the tenth row is shown
    auto pulsaEn = [](FRMExcel& f, int fila, QPushButton* b) {
        QObject::connect(f.ProgressBar, &QProgressBar::valueChanged, &f, [&f, fila, b](int v) {
            if (v == fila && f.Pedido.isEmpty()) b->click();
        });
    };
    Excel(QStringLiteral("C"), Carpeta() + QStringLiteral("parcial"), [&](FRMExcel& f) { pulsaEn(f, 10, f.CMDGrabacionParcial); });
    const QByteArray b = Soporte::LeerBytes(Carpeta() + QStringLiteral("parcial.csv"));
    EXPECT_EQ(b.count("\r\n"), 12);   // title, 10 rows, the line break inside row 1
    // The row on which the button was pressed is still written; the stop takes effect before the
    // next one.
    EXPECT_TRUE(b.contains("0010;"));
    EXPECT_FALSE(b.contains("0011;"));
    // cancelled: no file, "Proceso Cancelado"
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbYes};
    Excel(QStringLiteral("X"), Carpeta() + QStringLiteral("cancelada"), [&](FRMExcel& f) { pulsaEn(f, 5, f.CMDCancelarGrabacion); });
    // Unlike a partial stop, which keeps the rows already written, a cancel leaves no file at all.
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("cancelada.xls")));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Proceso Cancelado"));
}

TEST_P(Exportacion, XlsDeMasRenglonesSeRechaza)
{
    std::vector<CampoGrilla> campos = {{QStringLiteral("CODIGO"), TipoCampo::Entero, 0, {}}};
    RecordsetGrilla grande = RecordsetGrilla::EnMemoria(campos);
    // One row more than the 65,535 named in the message: an xls sheet has 65,536 rows and the
    // titles take one.
    for (int i = 0; i < 65536; ++i) grande.AgregarFila({i});
    grande.MoveFirst();
    vista->grilla().Enlaza(grande);
    Conduce<FRMExcel>([&](FRMExcel& f) {
        f.COMImpresoras->setCurrentIndex(f.COMImpresoras->findData(QStringLiteral("X")));
        f.TXTArchivo->setText(Carpeta() + QStringLiteral("grande"));
        f.OPTRegistros->SetValor(QStringLiteral("0"));
        f.CMDAceptar->click();
    });
    ExportarExcel(grande, vista->grilla());
    // The export is refused with a message and leaves no file behind.
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("grande.xls")));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("La planilla xls admite hasta 65535")));
}

TEST_P(Exportacion, ArchivoDelimitadoYHtml)
{
    Grilla& g = vista->grilla();
    // Marks the first and the third row, so only 0001 and 0003 are to be exported.
    g.SelBookmarks = {g.MarcaDeFila(0), g.MarcaDeFila(2)};
    ui().respuestas = {Interfaz::vbYes};
    Conduce<FRMExportar>([&](FRMExportar& f) {
        // With rows marked, the dialog opens with the option for the marked rows already chosen.
        EXPECT_EQ(f.OPTRegistros->Valor(), QStringLiteral("1"));
        f.TXTArchivo->setText(Carpeta() + QStringLiteral("ventas.csv"));
        f.TXTSeparador->setText(QStringLiteral(";"));
        f.CMDAceptar->click();
    });
    ExportarArchivo(g);
    const QStringList d = LeeCsv(Carpeta() + QStringLiteral("ventas.csv"), QStringLiteral(";")).split(QLatin1Char('\n'));
    EXPECT_EQ(d.value(0), QStringLiteral("Código|Nombre|Fecha|Importe"));
    EXPECT_EQ(d.value(1), QStringLiteral("0001|a;b \"c\"\r"));
    EXPECT_EQ(d.value(3), QStringLiteral("0003|Nombre 3|04/01/2024|4,5"));
    // This dialog remembers its file name under a key of its own, apart from the SICA137 of the
    // spreadsheet dialog, and without the extension.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE='SICA138'")).toString().trimmed(), QStringLiteral("ventas"));

    // HTML: cells and the TAG text escaped; a dot in a folder is not an extension
    QDir().mkpath(Carpeta() + QStringLiteral("datos.2024"));
    g.Columna(1).Caption = QStringLiteral("Nombre <x>");
    ui().respuestas = {Interfaz::vbYes};
    Conduce<FRMExportar>([&](FRMExportar& f) {
        // The TAG box can be used once the HTML output is chosen.
        f.OPTArchivo->SetValor(QStringLiteral("H"));
        EXPECT_TRUE(f.TXTTag->isEnabled());
        f.TXTTag->setText(QStringLiteral("<script>"));
        // No extension is typed, so .HTM has to be added to the name, even though the folder's own
        // name contains a dot.
        f.TXTArchivo->setText(Carpeta() + QStringLiteral("datos.2024/ventas"));
        f.CMDAceptar->click();
    });
    ExportarArchivo(g);
    const QString html = QString::fromUtf8(Soporte::LeerBytes(Carpeta() + QStringLiteral("datos.2024/ventas.HTM")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Nombre &lt;x&gt;</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    // The heading row and the two marked rows.
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 3);
    // a folder alone is refused
    Conduce<FRMExportar>([&](FRMExportar& f) {
        f.TXTArchivo->setText(Carpeta() + QStringLiteral("datos.2024/"));
        f.CMDAceptar->click();
    });
    ExportarArchivo(g);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No se ha Ingresado el Nombre del Archivo."));
    g.SelBookmarks.clear();
    // Without marks there is nothing to export here, although the recordset still has its 100
    // rows.
    ExportarArchivo(g);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No hay renglónes para exportar."));
}

// A file-size limit cuts the export: the earlier file stays whole and the
// failure is told, in a child process limited to 64 bytes a file.
TEST_P(Exportacion, ExportacionCortadaDejaElArchivoAnterior)
{
    Grilla& g = vista->grilla();
    const QByteArray anterior = "exportado antes\r\n";
    // Both writers go through the same check; the ending of the name decides which one runs.
    for (const char* nombre : {"cortado.csv", "cortado.htm"}) {
        const QString ruta = Carpeta() + QString::fromLatin1(nombre);
        Soporte::EscribirBytes(ruta, anterior);
        const bool html = QByteArray(nombre).endsWith("htm");
        // The child only hands back a number, so it does its checks itself and returns 0 for the
        // expected failure, 1 when the cut export claims success and 2 when the error text is
        // another.
        const int r = Soporte::EnHijo({64, -1}, [&]() {
            QString error;
            const int n = html ? ExportacionGrilla::EscribeHtml(g, ruta, QStringLiteral("ventas"), 0, &error)
                               : ExportacionGrilla::EscribeDelimitado(g, ruta, QStringLiteral(";"), QString(), true, 0, &error);
            // The writers return a negative number on failure and put the reason in error.
            if (n >= 0) return 1;
            return error.contains(QStringLiteral("No hay espacio suficiente en el disco.")) ? 0 : 2;
        });
        EXPECT_EQ(r, 0) << nombre << " 1: the cut export was reported as done; 2: another reason";
        EXPECT_EQ(Soporte::LeerBytes(ruta), anterior) << nombre;
        // No temporary file may stay behind either; hidden files are listed too, in case its name
        // starts with a dot.
        EXPECT_TRUE(QDir(Carpeta()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")).isEmpty());
    }
}

// The whole suite runs once for each engine listed here, now only Sqlite, and the engine's name
// becomes part of each test's name.
INSTANTIATE_TEST_SUITE_P(Motores, Exportacion, ::testing::Values(Motor::Sqlite),
                         [](const auto& i) { return std::string(PruebaGrilla::NombreMotor(i.param)); });
