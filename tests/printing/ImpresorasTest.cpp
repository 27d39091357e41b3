// The printer configuration window: saving, copying, deleting and
// disabling logical printers, the ports of a fake device tree, font sizes,
// the font-height test and the fiscal controller's page.
#include "BaseImpresion.h"

#include "data/Registry.h"
#include "data/RutinasTablasParametros.h"
#include "grids/TDBGrid.h"
#include "printing/FRMImpresoras.h"
#include "printing/ImpresoraLogica.h"
#include "printing/ImpresorasLogicas.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>

namespace IL = ImpresorasLogicas;
namespace RI = RutinasImpresion;
namespace CI = ConstantesInicio;

namespace {

// Adds to the common fixture a small device tree and the company data the fiscal page needs, so
// the port lists do not depend on the machine that runs the tests.
class Configuracion : public BaseImpresion {
protected:
    void SetUp() override
    {
        // Runs first because the lines below already use the test folder and the registry it
        // prepares.
        BaseImpresion::SetUp();
        // Two parallel and two serial devices, one of each kind with a USB name, plus dev/null,
        // which must appear in neither list.
        for (const char* d : {"dev/lp0", "dev/usb/lp1", "dev/ttyS0", "dev/ttyUSB0", "dev/null"}) {
            // Creates the parent of each file, needed for the nested dev/usb as well as for dev.
            QDir().mkpath(QFileInfo(Carpeta() + QStringLiteral("raiz/") + QString::fromLatin1(d)).absolutePath());
            Soporte::EscribirBytes(Carpeta() + QStringLiteral("raiz/") + QString::fromLatin1(d), "");
        }
        // Ports are searched under this root but reported without it, as "/dev/lp0", which is also
        // the form stored with a printer.
        Registry::GrabaValor(QStringLiteral("Varios"), QStringLiteral("Raiz Puertos"), Carpeta() + QStringLiteral("raiz"));
        CI::CodigoSistema = QStringLiteral("SI");
        Types::ParametrosEmpresa.Pais = QStringLiteral(" ");
        // Branch numbers have five digits here, and the zero branch below has the same width.
        // Point of sale 12 therefore becomes "00012".
        Types::ParametrosEmpresa.LongitudSucursal = 5;
        RutinasGenerales::SucursalCero = QStringLiteral("00000");
    }
    // Counts the stored rows of one printer through the common start of their keys; a complete
    // printer has four. A failed query returns -1, so it cannot pass for "no rows".
    int Filas(const QString& codigo)
    {
        QSqlQuery q(CI::ConexionGestion->ConexionActiva());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM TABLAS WHERE CLAVE LIKE '") + RI::PrefijoImpresora(codigo) + QStringLiteral("%'"));
        return q.next() ? q.value(0).toInt() : -1;
    }
};

} // namespace

TEST_F(Configuracion, PuertosTamaniosYAlturas)
{
    EXPECT_EQ(IL::PuertosDOS(), QStringList({QStringLiteral("/dev/lp0"), QStringLiteral("/dev/usb/lp1")}));
    EXPECT_EQ(IL::PuertosSerie(), QStringList({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}));
    // a font that takes whole sizes lists each once; a scalable one every quarter
    const QStringList enteros = IL::TamaniosFuente([](double s) { return std::floor(s); });
    // Whole sizes from 4 to 40 make 37 entries: the quarters in between are rounded down by the
    // callback to a size already listed.
    EXPECT_EQ(enteros.size(), 37);
    EXPECT_EQ(enteros.first(), QStringLiteral("4"));
    EXPECT_EQ(enteros.last(), QStringLiteral("40"));
    const QStringList cuartos = IL::TamaniosFuente([](double s) { return s; });
    // Steps of a quarter from 4 to 40 are 36 x 4 + 1 = 145. Fractions are written with two
    // decimals, whole sizes with none.
    EXPECT_EQ(cuartos.size(), 145);
    EXPECT_TRUE(cuartos.contains(QStringLiteral("10.50")));
    // The callback receives the wanted size and returns the one the font grants; a negative result
    // means not available, so the list ends at 10.
    EXPECT_EQ(IL::TamaniosFuente([](double s) { return s > 10 ? -1.0 : s; }).last(), QStringLiteral("10"));
    // the height test asks at most twice, and a No ends it
    ui().respuestas = {Interfaz::vbNo};
    // At 6 lines per inch a line has 1440 / 6 = 240 twips, and both heights of 300 exceed it. The
    // No to the first question already ends the test.
    EXPECT_FALSE(IL::ControlaSize(300, 300, QStringLiteral("6"), QStringLiteral("T")));
    EXPECT_EQ(ui().cajas.size(), 1u);
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbYes};
    EXPECT_TRUE(IL::ControlaSize(300, 300, QStringLiteral("6"), QStringLiteral("T")));
    // The boxes are never cleared here, so the counts are running totals: one from the No above
    // and two from these answers.
    EXPECT_EQ(ui().cajas.size(), 3u);
    // at 1/8 inch (180 twips) only the normal size exceeds the line: one box,
    // whose No refuses and whose Yes accepts
    ui().respuestas = {Interfaz::vbNo};
    // The first height is the normal letter: 200 is over 180, while 170 fits and asks nothing.
    EXPECT_FALSE(IL::ControlaSize(200, 170, QStringLiteral("8"), QStringLiteral("T")));
    ASSERT_EQ(ui().cajas.size(), 4u);
    EXPECT_TRUE(ui().cajas[3].texto.startsWith(QStringLiteral("El tamaño (Font Size) para la letra normal excede")));
    EXPECT_EQ(ui().cajas[3].estilo, Interfaz::vbInformation | Interfaz::vbYesNo | Interfaz::vbDefaultButton2);
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_TRUE(IL::ControlaSize(200, 170, QStringLiteral("8"), QStringLiteral("T")));
    EXPECT_EQ(ui().cajas.size(), 5u);
    // sizes within the line ask nothing
    EXPECT_TRUE(IL::ControlaSize(100, 100, QStringLiteral("6"), QStringLiteral("T")));
    EXPECT_EQ(ui().cajas.size(), 5u);
    // fiscal page
    EXPECT_EQ(IL::Modelos(QStringLiteral("NCR")), QStringList({QStringLiteral("2008")}));
    EXPECT_EQ(IL::Modelos(QStringLiteral("HASAR")).size(), 12);
    // The model fixes some settings by itself: this one the kind of voucher, the next one the
    // characters per inch. An unknown model fixes nothing.
    EXPECT_EQ(IL::EfectoDeModelo(QStringLiteral("TM-U220AF")).comprobante, QStringLiteral("F"));
    EXPECT_EQ(IL::EfectoDeModelo(QStringLiteral("LX-300F")).cpi, QStringLiteral("12"));
    EXPECT_TRUE(IL::EfectoDeModelo(QStringLiteral("otro")).comprobante.isEmpty());
    // Trims and pads with zeros to the branch length set in SetUp.
    EXPECT_EQ(IL::PuntoDeVenta(QStringLiteral(" 12 ")), QStringLiteral("00012"));
    // The letters follow the two boxes, "AC" for the first and "B" for the second.
    EXPECT_EQ(IL::ComprobantesLeyenda(true, true), QStringLiteral("ACB"));
    EXPECT_EQ(IL::ComprobantesLeyenda(false, false), QString());
}

EN_AMBOS_MOTORES(Configuracion, GrabaCopiaYRelee)
{
    // One window serves the whole test, so its list grows as printers are saved: D is row 0, D2
    // row 1 and W1 row 2. The row numbers used below depend on that order.
    FRMImpresoras f;
    // a DOS printer, enabled here
    f.EditaImpresora(QStringLiteral("N"));
    f.COMTipo->setCurrentIndex(f.COMTipo->findData(QStringLiteral("D")));
    f.TXTCodigo->setText(QStringLiteral("D"));
    f.TXTDescripcion->setText(QStringLiteral("Matricial"));
    f.SPNLineasD->setValue(66);
    // The port is offered only because the fixture points to its own device tree; otherwise
    // findData could return -1 and nothing would be selected.
    f.COMPuertoDOS->setCurrentIndex(f.COMPuertoDOS->findData(QStringLiteral("/dev/usb/lp1")));
    // The code fields are told apart by index alone. Reading them back ties 0 to reducidaOn and 5
    // to salto16, so reordering the array would move codes to the wrong function.
    f.TXTCodigos[0]->setText(QStringLiteral("015"));
    f.TXTCodigos[5]->setText(QStringLiteral("027050"));
    ASSERT_TRUE(f.Aceptar());
    EXPECT_EQ(Filas(QStringLiteral("D")), 4);
    // Read from what was stored and not from the window, so it proves the saving.
    IL::Definicion d = IL::LeeDefinicion(QStringLiteral("D"));
    EXPECT_EQ(d.tipo, QStringLiteral("D"));
    EXPECT_TRUE(d.habilitar);
    EXPECT_EQ(d.lineas, 66);
    EXPECT_EQ(d.port, QStringLiteral("/dev/usb/lp1"));
    EXPECT_EQ(d.reducidaOn, QStringLiteral("015"));
    EXPECT_EQ(d.salto16, QStringLiteral("027050"));
    ASSERT_EQ(f.Filas().size(), 1u);
    // The list was reloaded by the save; no separate refresh is needed.
    EXPECT_EQ(f.Filas()[0].observaciones, QStringLiteral("Habilitada"));

    // "Inhabilitar" with no row selected changes nothing; with the row, this terminal only
    ui().respuestas = {Interfaz::vbOK};
    // An OK is waiting, so the unchanged row shows that the empty selection, not the answer,
    // stopped it.
    f.Inhabilitar({});
    EXPECT_EQ(f.Filas()[0].observaciones, QStringLiteral("Habilitada"));
    ui().respuestas = {Interfaz::vbCancel};
    f.Inhabilitar({0});
    EXPECT_EQ(f.Filas()[0].observaciones, QStringLiteral("Habilitada"));
    ui().respuestas = {Interfaz::vbOK};
    // Only the terminal layer goes: the status changes, but the four company rows remain for the
    // other terminals.
    f.Inhabilitar({0});
    EXPECT_EQ(f.Filas()[0].observaciones, QStringLiteral("No Habilitada"));
    EXPECT_EQ(Filas(QStringLiteral("D")), 4);
    // a double click on a code field fills in its preset
    f.TXTCodigos[2]->clear();
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine and
    // the field can be checked in the next statement.
    QMouseEvent doble(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.TXTCodigos[2], &doble);
    EXPECT_EQ(f.TXTCodigos[2]->text(), QStringLiteral("027069"));

    // copied under a new code, not enabled here
    f.CambioFila(0);
    // "C" starts from the selected row, so CambioFila has to come first. Everything is carried
    // over except the code, which must be new.
    f.EditaImpresora(QStringLiteral("C"));
    EXPECT_TRUE(f.TXTCodigo->text().isEmpty());
    f.TXTCodigo->setText(QStringLiteral("D2"));
    f.CHKHabilitarD->setChecked(false);
    ASSERT_TRUE(f.Aceptar());
    EXPECT_EQ(Filas(QStringLiteral("D2")), 4);
    d = IL::LeeDefinicion(QStringLiteral("D2"));
    // Neither value was typed for D2; both come from D.
    EXPECT_EQ(d.reducidaOn, QStringLiteral("015"));
    EXPECT_EQ(d.lineas, 66);
    EXPECT_FALSE(d.habilitar);
    ASSERT_EQ(f.Filas().size(), 2u);
    EXPECT_EQ(f.Filas()[1].observaciones, QStringLiteral("No Habilitada"));

    // a Windows printer: modify with "Habilitar" unticked leaves it disabled here
    f.EditaImpresora(QStringLiteral("N"));
    f.COMTipo->setCurrentIndex(f.COMTipo->findData(QStringLiteral("W")));
    f.TXTCodigo->setText(QStringLiteral("W1"));
    f.TXTDescripcion->setText(QStringLiteral("Laser"));
    f.COMImpresora->setCurrentIndex(f.COMImpresora->findText(QStringLiteral("Laser Oficina")));
    ASSERT_TRUE(f.Aceptar());
    EXPECT_EQ(IL::LeeDefinicion(QStringLiteral("W1")).nombre, QStringLiteral("Laser Oficina"));
    // A non-empty terminal text is the mark of an enabled printer.
    EXPECT_FALSE(RI::LeerImpresoraLocal(QStringLiteral("W1"), QString()).isEmpty());
    // Row 2 is W1, after D and D2.
    f.CambioFila(2);
    f.EditaImpresora(QStringLiteral("M"));
    f.CHKHabilitarW->setChecked(false);
    ASSERT_TRUE(f.Aceptar());
    EXPECT_TRUE(RI::LeerImpresoraLocal(QStringLiteral("W1"), QString()).isEmpty());

    // a PDF printer: a network folder is taken as given, a missing local one refused
    f.EditaImpresora(QStringLiteral("N"));
    f.COMTipo->setCurrentIndex(f.COMTipo->findData(QStringLiteral("W")));
    f.TXTCodigo->setText(QStringLiteral("P1"));
    f.TXTDescripcion->setText(QStringLiteral("PDF"));
    f.COMImpresora->setCurrentIndex(f.COMImpresora->findText(Impresoras::DispositivoPDFInterno));
    // The PDF page opens up only because the chosen device is a PDF one. Its folder field is used
    // next, hence the ASSERT.
    ASSERT_TRUE(f.TabDatos->isTabEnabled(2));
    f.TXTCarpeta->setText(QStringLiteral("no/existe"));
    EXPECT_FALSE(f.Aceptar());
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No existe la carpeta para guardar el archivo pdf !!!."));
    // A refusal brings the page with the wrong field to the front and leaves the entry open, so
    // the corrected folder can be accepted without starting again.
    EXPECT_EQ(f.TabDatos->currentIndex(), 2);
    // A network path is not looked up, and it is stored with a closing backslash.
    f.TXTCarpeta->setText(QStringLiteral("\\\\servidor\\pdf"));
    f.CHKAutomatico->setChecked(true);
    ASSERT_TRUE(f.Aceptar());
    EXPECT_EQ(RI::LeerImpresoraLocal(QStringLiteral("P1"), QStringLiteral("PDFCarpeta")), QStringLiteral("\\\\servidor\\pdf\\"));
    // A PDF printer is not a type of its own but a "W" printer with extra terminal values.
    EXPECT_EQ(IL::LeeDefinicion(QStringLiteral("P1")).tipo, QStringLiteral("W"));

    // a fiscal controller: point of sale 12 saved as 00012, the branch offered
    ui().respuestas = {Interfaz::vbYes};
    f.EditaImpresora(QStringLiteral("N"));
    f.COMTipo->setCurrentIndex(f.COMTipo->findData(QStringLiteral("F")));
    f.TXTCodigo->setText(QStringLiteral("F1"));
    f.TXTDescripcion->setText(QStringLiteral("Fiscal"));
    f.COMMarca->setCurrentIndex(f.COMMarca->findData(QStringLiteral("EPSON")));
    // The brand is chosen before the model because the models are listed per brand.
    f.COMModelo->setCurrentIndex(f.COMModelo->findData(QStringLiteral("TM-U220AF")));
    f.TXTPuntoVenta->setText(QStringLiteral("12"));
    f.CHKLeyendaAC->setChecked(true);
    f.CHKLeyendaB->setChecked(true);
    ASSERT_TRUE(f.Aceptar());
    d = IL::LeeDefinicion(QStringLiteral("F1"));
    EXPECT_EQ(d.pv, QStringLiteral("00012"));
    EXPECT_EQ(d.modelo, QStringLiteral("TM-U220AF"));
    // Not entered in this test: it follows from the model, as EfectoDeModelo gives it.
    EXPECT_EQ(d.comprobante, QStringLiteral("F"));
    EXPECT_EQ(RI::LeerImpresoraLocal(QStringLiteral("F1"), QStringLiteral("ComprobantesLeyendaFijaAlPie")), QStringLiteral("ACB"));
    // The Yes queued above accepts the offered branch. It takes effect in three places: the
    // company parameters in memory, a table row whose key ends in 00012, and the registry value
    // for this company.
    EXPECT_EQ(Types::ParametrosEmpresa.Sucursal, QStringLiteral("00012"));
    EXPECT_FALSE(RutinasQuimel::LeerTablas(QStringLiteral("SI26100012")).isEmpty());
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios\\Sucursal"), CI::CodigoEmpresa), QStringLiteral("00012"));
    // a zero point of sale enabled here is refused
    f.EditaImpresora(QStringLiteral("N"));
    f.COMTipo->setCurrentIndex(f.COMTipo->findData(QStringLiteral("F")));
    f.TXTCodigo->setText(QStringLiteral("F2"));
    f.TXTDescripcion->setText(QStringLiteral("Fiscal"));
    // An empty point of sale counts as 00000.
    f.TXTPuntoVenta->setText(QString());
    EXPECT_FALSE(f.Aceptar());
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El punto de venta no puede ser 00000"));
    // The refused entry is still open and is abandoned here; the count of 0 shows that nothing was
    // written before the check.
    f.Cancelar();
    EXPECT_EQ(Filas(QStringLiteral("F2")), 0);
}

EN_AMBOS_MOTORES(Configuracion, TransaccionBorradoYLimite)
{
    // a failure in the third row leaves none of the save
    Fila(QStringLiteral("LPTS1X 2"), QStringLiteral("estorbo"));
    std::array<QString, 4> filas{QStringLiteral("Nueva"), QString(), QString(), QString()};
    // "N" inserts the four rows. Rows 0 and 1 go in, row 2 meets the key already there, and the
    // transaction undoes the first two. Half a printer must never remain.
    EXPECT_FALSE(IL::GuardaFilas(QStringLiteral("X"), filas, QStringLiteral("N")));
    EXPECT_TRUE(RutinasQuimel::LeerTablas(QStringLiteral("LPTS1X 0")).isEmpty());
    EXPECT_TRUE(RutinasQuimel::LeerTablas(QStringLiteral("LPTS1X 1")).isEmpty());
    // modifying creates the rows that are missing
    EXPECT_TRUE(IL::GuardaFilas(QStringLiteral("X"), filas, QStringLiteral("M")));
    // "M" accepts the row that exists and adds the other three.
    EXPECT_EQ(Filas(QStringLiteral("X")), 4);

    // only the supervisor deletes
    ImpresoraDOS(QStringLiteral("7"), Carpeta() + QStringLiteral("puerto.txt"));
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
    // The refusal depends on the user code and comes before any deletion, with a message naming
    // the user required.
    EXPECT_FALSE(IL::EliminaImpresora(QStringLiteral("7"), QStringLiteral("Matricial"), QStringLiteral("T")));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("(Usuario DOVOZ)")));
    EXPECT_EQ(Filas(QStringLiteral("7")), 4);
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DOVOZ");
    // Even the permitted user has to confirm with a Yes.
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_TRUE(IL::EliminaImpresora(QStringLiteral("7"), QStringLiteral("Matricial"), QStringLiteral("T")));
    // Deleting removes both layers, unlike disabling, which keeps the company rows.
    EXPECT_EQ(Filas(QStringLiteral("7")), 0);
    EXPECT_TRUE(RI::LeerImpresoraLocal(QStringLiteral("7"), QString()).isEmpty());

    // the 202nd printer stops the list with a message; 201 stay
    for (int i = 0; i < 202; ++i)
        Fila(QStringLiteral("LPTS1") + QStringLiteral("%1").arg(i, 2, 36, QLatin1Char('0')).toUpper().right(2).leftJustified(2, QLatin1Char(' '))
                 + QStringLiteral("0"),
             QStringLiteral("Impresora"));
    // The loop wrote row 0 for 202 two-character codes in base 36, from "00" to "5L" (5 x 36 + 21
    // = 201). One row is enough for a printer to count.
    std::vector<IL::FilaLista> lista;
    // False reports that the list was cut, not that it is unusable: the 201 entries already loaded
    // stay in it.
    EXPECT_FALSE(IL::CargaImpresorasLogicas(lista, {}));
    EXPECT_EQ(lista.size(), 201u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Carga Impresoras Logicas"));
}
