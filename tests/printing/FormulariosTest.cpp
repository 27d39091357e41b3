// The output dialog and the screen viewer, driven offscreen.
#include "BaseImpresion.h"

#include "data/Registry.h"
#include "data/RutinasTablasParametros.h"
#include "printing/FRMPantalla.h"
#include "printing/FRMSalida.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QMenu>

using namespace RutinasImpresion;
using RutinasGenerales::RespuestaFormulario;

namespace {
// Returns the item data in list order, so a comparison with it pins both which outputs are offered
// and their sequence. Logical printers appear as "I" plus their code: printer L is "IL".
QStringList Codigos(const FRMSalida& f)
{
    QStringList r;
    for (int i = 0; i < f.COMImpresoras->count(); ++i) r << f.COMImpresoras->itemData(i).toString();
    return r;
}
} // namespace

// Each inner block builds its own dialog, because the list is settled while the dialog is
// constructed from the shared globals set just before it. Changing RespuestaFormulario or a
// permission afterwards would not test anything.
EN_AMBOS_MOTORES(BaseImpresion, SalidaModosPermisosEItems)
{
    // With no Excel version the expected list has no "EE" entry; SalidaArchivoYSuNombre sets 13
    // and finds it in first place.
    RutinasGenerales::VersionExcel = 0;
    RutinasGenerales::VersionWord = 16;
    ImpresoraWindows(QStringLiteral("L"), QStringLiteral("Laser"), QStringLiteral("Laser Oficina"));
    // Three of the five printers must stay out of the list: R, whose device is "Otra oficina", N,
    // created with false as its last argument, and F, whose row holds "5" at position 36.
    ImpresoraWindows(QStringLiteral("R"), QStringLiteral("Remota"), QStringLiteral("Otra oficina"));
    ImpresoraWindows(QStringLiteral("N"), QStringLiteral("No habilitada"), QStringLiteral("Laser Oficina"), QString(), QString(), false);
    ImpresoraDOS(QStringLiteral("M"), Carpeta() + QStringLiteral("puerto"));
    // The key is "LPTS1", the code padded to two characters and the row number, hence the blank in
    // "F 0". Texto places each string at its position in the row.
    Fila(QStringLiteral("LPTS1F 0"), Texto({{1, QStringLiteral("Fiscal")}, {36, QStringLiteral("5")}}));
    // Without a value, the second argument is itself the text kept for this terminal. F gets one
    // too, so its absence from the list comes from its kind and not from a missing terminal entry.
    GrabaImpresoraLocal(QStringLiteral("F"), QStringLiteral("Fiscal"), QString());
    GrabaImpresoraLocal(QStringLiteral("L"), QStringLiteral("Laser en esta PC"), QString());

    {
        FRMSalida f;
        EXPECT_EQ(Codigos(f), (QStringList{QStringLiteral("PP"), QStringLiteral("CC"), QStringLiteral("RR"),
                                           QStringLiteral("TT"), QStringLiteral("XX"), QStringLiteral("AA"),
                                           QStringLiteral("WW"), QStringLiteral("IL"), QStringLiteral("IM")}));
        // Entries 0 to 6 are the fixed outputs, so the printers start at 7. L shows the terminal's
        // own text instead of the company description "Laser"; M, which was given no such text
        // here, shows "Matricial".
        EXPECT_EQ(f.COMImpresoras->itemText(7), QStringLiteral("L  WIN Laser en esta PC"));
        EXPECT_EQ(f.COMImpresoras->itemText(8), QStringLiteral("M  DOS Matricial"));
        EXPECT_TRUE(f.CMDCancelar->isEnabled());
        EXPECT_FALSE(f.CMDImpresoras->isEnabled());
    }
    // The caller passes the allowed outputs in RespuestaFormulario, one letter each. "PI" asks for
    // screen and printers, but the N in PermisoPantalla removes the screen and only the "I"
    // entries remain.
    RespuestaFormulario = QStringLiteral("PI");
    RutinasGenerales::UsuarioActual.PermisoPantalla = QStringLiteral("N");
    {
        FRMSalida f;
        EXPECT_EQ(Codigos(f), (QStringList{QStringLiteral("IL"), QStringLiteral("IM")}));
        // The constructor consumes the request and leaves the variable empty, since the same
        // variable later carries the dialog's answer back.
        EXPECT_TRUE(RespuestaFormulario.isEmpty());
    }
    RespuestaFormulario = QStringLiteral("P");   // one letter ignores the permissions
    {
        FRMSalida f;
        EXPECT_EQ(Codigos(f), QStringList{QStringLiteral("PP")});
    }
    // "X" is a request for a logical printer only, not for the "XX" entry of the full list. It
    // also disables the options frame and the cancel button.
    RespuestaFormulario = QStringLiteral("X");
    {
        FRMSalida f;
        EXPECT_EQ(Codigos(f), (QStringList{QStringLiteral("IL"), QStringLiteral("IM")}));
        EXPECT_FALSE(f.FRAOpciones->isEnabled());
        EXPECT_FALSE(f.CMDCancelar->isEnabled());
        // The dialog has to be shown first: on a hidden one isVisible() would be false whatever
        // reject() did, and the next check would prove nothing.
        f.show();
        static_cast<QDialog&>(f).reject();   // Escape does not cancel the printer-only choice
        EXPECT_TRUE(f.isVisible());
        f.close();                            // closing the window does
        EXPECT_FALSE(f.isVisible());
        // An empty answer is how the caller tells a closed dialog from an accepted one, which
        // leaves "ACEPTAR".
        EXPECT_TRUE(RespuestaFormulario.isEmpty());
    }
}

EN_AMBOS_MOTORES(BaseImpresion, SalidaAceptarControlesYResultado)
{
    RutinasGenerales::VersionExcel = 0;
    RutinasGenerales::VersionWord = 0;
    RutinasGenerales::UsuarioActual.FechaHoraUsuario = QStringLiteral("N");
    ImpresoraDOS(QStringLiteral("M"), Carpeta() + QStringLiteral("puerto"));
    // Here the second argument is a value name, "Desplazamiento", and 3 its value for printer M.
    // The dialog shows it as soon as M is the selected output.
    GrabaImpresoraLocal(QStringLiteral("M"), QStringLiteral("Desplazamiento"), QStringLiteral("3"));
    Registry::GrabaValor(QStringLiteral("Varios"), QStringLiteral("LineasPantalla"), QStringLiteral("80"));
    Registry::GrabaValor(QStringLiteral("Varios"), QStringLiteral("Impresora"), QStringLiteral("IM"));

    // Constructed only after the registry has its values, because the remembered output is
    // selected during construction.
    FRMSalida f;
    EXPECT_EQ(f.COMImpresoras->currentData().toString(), QStringLiteral("IM"));   // remembered
    EXPECT_TRUE(f.TXTDesplazamiento->isEnabled());
    EXPECT_EQ(f.TXTDesplazamiento->text(), QStringLiteral("3"));
    EXPECT_TRUE(f.CHKFechaHoraUsuario->isEnabled());
    // Changing the index is enough: the selection signal refreshes the dependent controls, so no
    // handler is called by hand. The date and user box, enabled for the printer, is disabled for
    // the screen.
    f.COMImpresoras->setCurrentIndex(f.COMImpresoras->findData(QStringLiteral("PP")));
    EXPECT_EQ(f.TXTLineas->text(), QStringLiteral("72"));   // 80 read back as 72
    EXPECT_TRUE(f.CHKParar->isEnabled());
    EXPECT_FALSE(f.CHKFechaHoraUsuario->isEnabled());

    // Checks in order: pages, then the lines.
    f.TXTNroHoja->setText(QStringLiteral("0"));
    // Each attempt leaves one value wrong and the earlier ones corrected: page number 0, then
    // initial page 2 below page number 3, then last page 2 below initial page 3.
    EXPECT_FALSE(f.CMDAceptar_Click());
    f.TXTNroHoja->setText(QStringLiteral("3"));
    f.TXTHojaInicial->setText(QStringLiteral("2"));
    EXPECT_FALSE(f.CMDAceptar_Click());
    f.TXTHojaInicial->setText(QStringLiteral("3"));
    f.TXTHastaHoja->setText(QStringLiteral("2"));
    EXPECT_FALSE(f.CMDAceptar_Click());
    // The three page errors were refused without any message box; the first box comes from the
    // line count.
    EXPECT_TRUE(ui().cajas.empty());
    f.TXTHastaHoja->setText(QStringLiteral("9"));
    f.TXTLineas->setText(QStringLiteral("5"));
    // The pages are now valid (3, 3, 9), so only the lines can stop it. The limit is exclusive: 5
    // itself is refused.
    EXPECT_FALSE(f.CMDAceptar_Click());
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cantidad de Lineas Errónea. Debe ser mayor a 5."));
    f.TXTLineas->setText(QStringLiteral("40"));
    ASSERT_TRUE(f.CMDAceptar_Click());
    EXPECT_EQ(RespuestaFormulario, QStringLiteral("ACEPTAR"));
    // The job keeps only the output letter, "P" from "PP".
    EXPECT_EQ(TrabajoSalida.Salida, QStringLiteral("P"));
    // The page number typed as 3 is handed over as 2, one less, while the initial page arrives
    // unchanged as 3. Code that reads the job must not treat the two fields alike.
    EXPECT_EQ(TrabajoSalida.NumeroHoja, 2);
    EXPECT_EQ(TrabajoSalida.DesdeHoja, 3);
    EXPECT_EQ(TrabajoSalida.HastaHoja, 9);
    EXPECT_EQ(TrabajoSalida.Lineas, 40);
    EXPECT_EQ(TrabajoSalida.HojaPorHoja, 1);
    // Accepting writes the choices back, 40 over 80 and "PP" over "IM", which is what the next
    // dialog will start from.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("LineasPantalla")), QStringLiteral("40"));
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Impresora")), QStringLiteral("PP"));
}

EN_AMBOS_MOTORES(BaseImpresion, SalidaArchivoYSuNombre)
{
    RutinasGenerales::VersionExcel = 13;
    // The letter E admits the other file outputs as well: "CC" and "TT" are both found in the list
    // further on.
    RespuestaFormulario = QStringLiteral("E");
    FRMSalida f;
    EXPECT_EQ(f.COMImpresoras->itemData(0).toString(), QStringLiteral("EE"));
    f.COMImpresoras->setCurrentIndex(f.COMImpresoras->findData(QStringLiteral("CC")));
    EXPECT_TRUE(f.TXTArchivo->isEnabled());
    EXPECT_TRUE(f.CHKTotales->isEnabled());
    // An empty name is refused silently, whereas a path that ends in its folder, tried next, gets
    // a message.
    f.TXTArchivo->setText(QString());
    EXPECT_FALSE(f.CMDAceptar_Click());
    EXPECT_TRUE(ui().cajas.empty());
    f.TXTArchivo->setText(Carpeta() + QStringLiteral("Datos.2024/"));
    EXPECT_FALSE(f.CMDAceptar_Click());
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No se ha Ingresado el Nombre del Archivo."));
    // Only the last part loses its extension; the folder keeps its dot.
    QDir().mkpath(Carpeta() + QStringLiteral("Datos.2024"));
    // An existing lista.csv forces the replace question. The name is typed with .xls, so the path
    // goes from lista.xls to lista and then to lista.csv, and the question must name the last one.
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("Datos.2024/lista.csv"), "viejo");
    f.TXTArchivo->setText(Carpeta() + QStringLiteral("Datos.2024/lista.xls"));
    // Drops the box of the missing name, so that the count of one below covers the replace
    // question alone.
    ui().cajas.clear();
    ui().respuestas = {Interfaz::vbNo};
    EXPECT_FALSE(f.CMDAceptar_Click());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("El archivo ") + Carpeta()
                                       + QStringLiteral("Datos.2024/lista.csv ya Existe.\r\n\r\nDesea Reemplazarlo ?."));
    // The refusal left the dialog usable with its fields intact; the same click now goes through
    // on a Yes.
    ui().respuestas = {Interfaz::vbYes};
    ASSERT_TRUE(f.CMDAceptar_Click());
    EXPECT_EQ(TrabajoSalida.Archivo, Carpeta() + QStringLiteral("Datos.2024/lista.csv"));
    EXPECT_EQ(TrabajoSalida.Salida, QStringLiteral("C"));
    // The name is remembered ("CA139"), relative to the company folder.
    EXPECT_EQ(RutinasGenerales::LeeParametroUsuario(QStringLiteral("CA139"), Carpeta()),
              Carpeta() + QStringLiteral("Datos.2024/lista"));
    // The request must be set again for every dialog: the first one emptied it and then left its
    // own answer in it. The name was stored without an extension, so the "TT" output can start
    // from the same "lista".
    RespuestaFormulario = QStringLiteral("E");
    FRMSalida g;
    g.COMImpresoras->setCurrentIndex(g.COMImpresoras->findData(QStringLiteral("TT")));
    EXPECT_EQ(g.TXTArchivo->text(), Carpeta() + QStringLiteral("Datos.2024/lista"));
    // Excel without a configured version.
    RutinasGenerales::VersionExcel = 0;
    RespuestaFormulario = QStringLiteral("E");
    FRMSalida h;
    // "EE" is gone and "CC" moves up to index 0, so code must look entries up by their data and
    // not by a fixed position.
    EXPECT_EQ(h.COMImpresoras->itemData(0).toString(), QStringLiteral("CC"));
}

TEST_F(BaseImpresion, PantallaHojasBotonesYAspecto)
{
    const QString base = Carpeta() + QStringLiteral("listado");
    Soporte::EscribirBytes(base + QStringLiteral(".001"), "Hoja uno\r\n");
    Soporte::EscribirBytes(base + QStringLiteral(".002"), "Hoja dos\r\nsegunda linea\r\n");
    // TrabajoSalida is shared by the whole program, so it is reset before setting the fields the
    // viewer reads: the base name, the number of pages and the page-by-page flag. Page n is the
    // file with the three-digit extension n.
    TrabajoSalida = TrabajoImpresion();
    TrabajoSalida.Archivo = base;
    TrabajoSalida.HojasPantalla = 2;
    TrabajoSalida.HojaPorHoja = 1;
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("ANA");
    RutinasGenerales::UsuarioActual.PermisoImprimir = QStringLiteral("N");
    {
        FRMPantalla f;
        EXPECT_EQ(f.CSPHojas->value(), 2);   // page by page: the newest page
        EXPECT_EQ(f.LBLSpin->text(), QStringLiteral("Hoja 2 de 2"));
        EXPECT_EQ(f.TXTPantalla->toPlainText(), QStringLiteral("Hoja dos\nsegunda linea\n"));
        // isHidden() tells whether the button itself was hidden. isVisible() would be false in any
        // case, as the form is never shown.
        EXPECT_FALSE(f.CMDContinuar->isHidden());
        f.TXTNroHoja->setText(QStringLiteral("3"));
        // Page 3 lies outside 1 to 2 and brings only the message; page 1, asked for next, replaces
        // the text.
        f.CMDIraHoja_Click();
        EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El número de hoja no puede ser menor que 1 ni mayor que 2"));
        f.TXTNroHoja->setText(QStringLiteral("1"));
        f.CMDIraHoja_Click();
        EXPECT_EQ(f.TXTPantalla->toPlainText(), QStringLiteral("Hoja uno\n"));
        // The enabled state of the menu items is worked out here from the user's permissions, so
        // it has to run before they are checked. With PermisoImprimir at N item 4 is off and item
        // 5 stays on.
        f.PreparaMenu();
        EXPECT_FALSE(f.MNUItem[4]->isEnabled());
        EXPECT_TRUE(f.MNUItem[5]->isEnabled());
        // Stands in for the colour dialog. Red sits in the low byte, so 0x000000FF is saved as
        // "255" and comes back as QColor(255, 0, 0); reading the value as 0xRRGGBB would give
        // blue.
        Impresoras::ElegirColor = [](unsigned int& c) {
            c = 0x000000FF;   // red
            return true;
        };
        f.MenuItem_Click(2);
        f.CMDContinuar_Click();
        EXPECT_EQ(RespuestaFormulario, QStringLiteral("C"));
    }
    // The look is kept per user.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Pantalla\\ANA"), QStringLiteral("BACK")), QStringLiteral("255"));
    RutinasGenerales::ModoConsulta = QStringLiteral("F");
    // Without page by page the viewer opens at the first page and hides the continue button.
    TrabajoSalida.HojaPorHoja = 0;
    {
        FRMPantalla f;
        EXPECT_EQ(f.CSPHojas->value(), 1);
        EXPECT_TRUE(f.CMDContinuar->isHidden());
        // A second viewer for the same user reads the red background back from the registry.
        EXPECT_EQ(f.TXTPantalla->palette().color(QPalette::Base), QColor(255, 0, 0));
        f.close();
        EXPECT_EQ(RespuestaFormulario, QStringLiteral("FIN"));
    }
    // A global that would otherwise still apply to the viewer built next.
    RutinasGenerales::ModoConsulta.clear();
    // Another user keeps the designed colours.
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("LUIS");
    FRMPantalla g;
    EXPECT_EQ(g.TXTPantalla->palette().color(QPalette::Base), QColor(0, 255, 255));
}
