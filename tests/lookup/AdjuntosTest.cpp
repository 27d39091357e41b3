// The attachments window of a record: keys, the files of a folder that
// belong to them, new documents, copies, opening and mailing.
#include "BaseConsulta.h"

#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/Types.h"
#include "grids/ComandosGrilla.h"
#include "lookup/Adjuntos.h"
#include "lookup/EnlacesConsultas.h"
#include "lookup/FRMSeleccionarImagen.h"
#include "platform/Programas.h"
#include "support/ServidorSmtp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QListWidget>

using Types::ParametrosEmpresa;

using namespace PruebaConsulta;
namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;

namespace {

// Writes a small file and makes its folder first, so a test can name a path under a folder that is
// not there yet. The one-byte default serves the tests that look only at file names; those that
// compare or open contents pass their own bytes.
void Toca(const QString& ruta, const QByteArray& datos = "x")
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    Soporte::EscribirBytes(ruta, datos);
}

// Collects the row captions in display order, so comparing the result with a list checks the order
// of the rows as well as their text.
QStringList Textos(const QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
    return r;
}

} // namespace

// In "FC-A-0000100000123" the last piece has 13 characters and becomes "000100000123"; in
// "CR-PROV1-000010000012345" it has 15, and dropping the third gives "00010000012345". Keys such
// as "P000123" and "C12-34" have no piece of either length and answer an empty string, which means
// there is no second form.
TEST(Adjuntos, SegundaFormaArgentina)
{
    struct Caso { const char* clave; const char* forma; };
    // point of sale of 5: pieces of 13 lose their first character, of 15 their third
    const Caso casos[] = {
        {"FC-A-0000100000123", "FC-A-000100000123"},
        {"RE0001-0000100000123", "RE0001-000100000123"},
        {"CR-PROV1-000010000012345", "CR-PROV1-00010000012345"},
        {"P000123", ""},
        {"C12-34", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Adjuntos::SegundaForma(QString::fromUtf8(c.clave), 5), QString::fromUtf8(c.forma)) << c.clave;
}

// A key becomes part of a file name and of a search by prefix, so path separators, wildcards, ".."
// and the empty key are refused. A single dot inside a key, as in "A.ART", stays valid.
TEST(Adjuntos, ClavesPeligrosasRechazadas)
{
    for (const char* c : {"../x", "A/B", "A\\B", "A*", "A?", "A[1]", "..", ""})
        EXPECT_FALSE(Adjuntos::ClaveValida(QString::fromUtf8(c))) << c;
    for (const char* c : {"A123", "P000045", "FC-A-00001-00000001", "A.ART"})
        EXPECT_TRUE(Adjuntos::ClaveValida(QString::fromUtf8(c))) << c;
}

// The prefix of a key decides whose addresses apply: P, OC, CP and CR lead to a "P" account, C, RE
// and SR to a "C" account, while article keys and "FC-A-0001" give two empty strings. The number
// runs up to the next dash and keeps its leading zeros; in "CR-000045-0001" the dash right after
// the prefix is skipped, which leaves "000045".
TEST(Adjuntos, CuentasDeLaClave)
{
    struct Caso { const char* clave; const char* tipo; const char* numero; };
    const Caso casos[] = {
        {"P000045", "P", "000045"}, {"C77", "C", "77"},          {"A123", "", ""},
        {"OC0001-5", "P", "0001"},  {"CP99-1", "P", "99"},       {"CR-000045-0001", "P", "000045"},
        {"RE12-3", "C", "12"},      {"SR5-3", "C", "5"},         {"FC-A-0001", "", ""},
    };
    for (const auto& c : casos) {
        // Declared inside the loop so that no case can pass on a value left by the one before it.
        QString t, n;
        Adjuntos::CuentaDeClave(QString::fromUtf8(c.clave), t, n);
        EXPECT_EQ(t, QString::fromUtf8(c.tipo)) << c.clave;
        EXPECT_EQ(n, QString::fromUtf8(c.numero)) << c.clave;
    }
    // The label depends on both arguments: "CR" with "U" has a label of its own, while "CR" with a
    // blank falls back to "Otros=", the label an unknown type gets too.
    EXPECT_EQ(Adjuntos::EtiquetaTipoMail(QStringLiteral("CR"), QStringLiteral("U")), QStringLiteral("e-Resguardos="));
    EXPECT_EQ(Adjuntos::EtiquetaTipoMail(QStringLiteral("CR"), QStringLiteral(" ")), QStringLiteral("Otros="));
    EXPECT_EQ(Adjuntos::EtiquetaTipoMail(QStringLiteral("BE"), QStringLiteral("P")), QStringLiteral("Auto Factura Electrónica="));
    EXPECT_EQ(Adjuntos::EtiquetaTipoMail(QStringLiteral("ZZ"), QStringLiteral(" ")), QStringLiteral("Otros="));
    // Only the text after the equals sign counts, so a label without addresses adds neither an
    // entry nor a stray semicolon.
    EXPECT_EQ(Adjuntos::Destinatarios({QStringLiteral("Otros="), QStringLiteral("Pedidos=a@x.com;b@y.com")}),
              QStringLiteral("a@x.com;b@y.com"));
    // A copy takes the key as its name and keeps what follows the last dot of the source:
    // "foto.grande.jpeg" gives ".jpeg". A source without a dot yields the bare key.
    EXPECT_EQ(Adjuntos::NombreCopia(QStringLiteral("A123"), QStringLiteral("/tmp/foto.grande.jpeg")), QStringLiteral("A123.jpeg"));
    EXPECT_EQ(Adjuntos::NombreCopia(QStringLiteral("A123"), QStringLiteral("/tmp/sinpunto")), QStringLiteral("A123"));
}

// Listing the files of a folder needs no database, so these tests use the lighter fixture and run
// once instead of once per engine.
class AdjuntosCarpeta : public ConUi {};

TEST_F(AdjuntosCarpeta, DosClavesSegundaFormaYDocumentosNuevos)
{
    const QString c = Carpeta() + QStringLiteral("img/");
    Toca(c + QStringLiteral("A123.jpg"));
    Toca(c + QStringLiteral("A123-manual.docx"));
    Toca(c + QStringLiteral("A1234.png"));               // a longer key's file matches the prefix as Windows did
    Toca(c + QStringLiteral("a123.txt"));                 // another name: prefixes are exact
    Toca(c + QStringLiteral("P45.pdf"));
    Toca(c + QStringLiteral("RE0001-000100000123.pdf"));  // second form of the voucher key
    Toca(c + QStringLiteral("X.pdf"));
    // The names come back sorted by character: "-" sorts before ".", and "." before "4", hence the
    // manual, the jpg and then A1234. The third key finds its file only through its second form,
    // since the 13 character piece loses its first zero. X.pdf matches none of the keys.
    const auto r = Adjuntos::ArchivosDeClaves(c, {QStringLiteral("A123"), QStringLiteral("P45"),
                                                  QStringLiteral("RE0001-0000100000123")},
                                              true, 5);
    EXPECT_EQ(r.archivos, QStringList({QStringLiteral("A123-manual.docx"), QStringLiteral("A123.jpg"), QStringLiteral("A1234.png"),
                                       QStringLiteral("P45.pdf"), QStringLiteral("RE0001-000100000123.pdf")}));
    // ".docx" counts as ".DOC": only text and spreadsheet documents are offered
    EXPECT_EQ(Adjuntos::DocumentosNuevos(r.extensiones),
              QStringList({QStringLiteral("Documento de Texto (txt)"), QStringLiteral("Hoja de Cálculo Microsoft Excel (xls)")}));
    // outside Argentina the second form is not tried
    EXPECT_FALSE(Adjuntos::ArchivosDeClaves(c, {QStringLiteral("RE0001-0000100000123")}, false, 5).archivos.size());
    // a key with a wildcard or a path lists nothing
    EXPECT_TRUE(Adjuntos::ArchivosDeClaves(c, {QStringLiteral("*")}, true, 5).archivos.isEmpty());
    // Without the check on keys this one would look for names starting with "A" one level up and
    // back down into the same folder.
    EXPECT_TRUE(Adjuntos::ArchivosDeClaves(c, {QStringLiteral("../img/A")}, true, 5).archivos.isEmpty());
}

// Adds a separate image folder to the database fixture, so attachments do not mix with the files
// that the base fixture keeps in the company folder.
class Adjunto : public ConBase {
protected:
    void SetUp() override
    {
        ConBase::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be tested here before going on with a fixture that is half built.
        if (IsSkipped() || HasFatalFailure()) return;
        // The parameters are changed after the base SetUp because that is where their earlier
        // values are saved; ConUi::TearDown puts those back.
        ParametrosEmpresa.Pais = QStringLiteral(" ");
        ParametrosEmpresa.LongitudSucursal = 5;
        ParametrosEmpresa.MailUsaSMTP = false;
        // This must follow the base SetUp, which points CarpetaImagenes at the company folder
        // itself. The trailing slash is needed because the tests append file names directly.
        CI::CarpetaImagenes = Carpeta() + QStringLiteral("img/");
        QDir().mkpath(CI::CarpetaImagenes);
        EnlacesConsultas::Instalar();
    }
};

TEST_P(Adjunto, CargaListasYCuentasDelProveedor)
{
    Toca(CI::CarpetaImagenes + QStringLiteral("P000045.pdf"));
    Toca(CI::CarpetaImagenes + QStringLiteral("P000045-b.txt"));
    // One row holds two addresses separated by a line break; the list has to show them joined by a
    // semicolon, the form in which Destinatarios hands them on.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO EMAILSPROV (PROVEEDOR,TIPO,EMAIL) VALUES ('000045','OC','a@x.com\r\nb@y.com')")));
    // A row whose address is blank still gets its line, "Otros=", with nothing after the sign.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO EMAILSPROV (PROVEEDOR,TIPO,EMAIL) VALUES ('000045','ZZ','  ')")));
    // A neighbouring supplier number, there to show that the addresses are filtered by the exact
    // account.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO EMAILSPROV (PROVEEDOR,TIPO,EMAIL) VALUES ('000046','OC','otro@x.com')")));
    // The window reads its keys from this global while it is being built and then empties it, so
    // the value has to be set before the constructor runs. Semicolons separate the keys.
    RG::RespuestaFormulario = QStringLiteral("P000045;A9");
    FRMSeleccionarImagen f;
    EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
    EXPECT_EQ(f.CarpetaTrabajo(), CI::CarpetaImagenes);
    EXPECT_EQ(Textos(f.LSTArchivos), QStringList({QStringLiteral("P000045-b.txt"), QStringLiteral("P000045.pdf")}));
    EXPECT_TRUE(f.LSTArchivos->isEnabled());
    // The folder already holds a pdf and a txt for this key, so the text document is not offered
    // again and the other two remain.
    EXPECT_EQ(Textos(f.LSTDocumentos), QStringList({QStringLiteral("Documento de Microsoft Word (doc)"),
                                                    QStringLiteral("Hoja de Cálculo Microsoft Excel (xls)")}));
    EXPECT_EQ(f.LBLNombre->text(), QStringLiteral(" P000045"));
    EXPECT_EQ(Textos(f.LSTMails), QStringList({QStringLiteral("Ordenes de Compra=a@x.com;b@y.com"), QStringLiteral("Otros=")}));
    // The box can be used here because MailUsaSMTP is off; the SMTP test below expects it
    // disabled.
    EXPECT_TRUE(f.CHKMostrarCuadro->isEnabled());
    // the company folder is offered too
    EXPECT_GE(f.COMPathImagenes->findText(Carpeta()), 0);

    // an article key has no addresses; no file disables the list
    RG::RespuestaFormulario = QStringLiteral("A9");
    // With no file for A9 none of the three document types is taken, so all of them are offered.
    FRMSeleccionarImagen g;
    EXPECT_EQ(g.LSTMails->count(), 0);
    EXPECT_FALSE(g.LSTArchivos->isEnabled());
    EXPECT_EQ(g.LSTDocumentos->count(), 3);
}

TEST_P(Adjunto, CopiaBajoLaClaveYRechazaSiExiste)
{
    const QString origen = Carpeta() + QStringLiteral("afuera/foto.jpeg");
    Toca(origen, "imagen");
    RG::RespuestaFormulario = QStringLiteral("A77");
    FRMSeleccionarImagen f;
    // The file picked and the button pressed are queued before the call, since CopiarImagen asks
    // for both while it runs.
    ui().archivos << origen;
    ui().respuestas.push_back(Interfaz::vbNo);
    f.CopiarImagen();
    EXPECT_FALSE(QFile::exists(CI::CarpetaImagenes + QStringLiteral("A77.jpeg")));
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Copiar Imagen o Documento"));
    // The second button, No, is the default, so pressing Enter by habit does not copy anything.
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2);

    // The file is queued again because the refused attempt has already used up the first entry.
    ui().archivos << origen;
    ui().respuestas.push_back(Interfaz::vbYes);
    f.CopiarImagen();
    EXPECT_EQ(Soporte::LeerBytes(CI::CarpetaImagenes + QStringLiteral("A77.jpeg")), QByteArray("imagen"));
    // The list is refilled by the copy itself, without opening the window again.
    EXPECT_EQ(Textos(f.LSTArchivos), QStringList({QStringLiteral("A77.jpeg")}));

    // a second copy under the same name is refused and leaves the file alone
    const QString otro = Carpeta() + QStringLiteral("afuera/otra.jpeg");
    Toca(otro, "distinta");
    ui().archivos << otro;
    // The count is taken first so that the check on the last box cannot be met by one left from
    // the earlier copy.
    const size_t antes = ui().cajas.size();
    f.CopiarImagen();
    ASSERT_GT(ui().cajas.size(), antes);
    // The message shows the folder without its closing slash, hence the last character cut from
    // the expected text.
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El archivo A77.jpeg ya existe en la carpeta ") +
                                       CI::CarpetaImagenes.left(CI::CarpetaImagenes.size() - 1));
    // The mask keeps only the icon bits of the box style and ignores which buttons it carries.
    EXPECT_EQ(ui().Ultima().estilo & 0xF0, Interfaz::vbCritical);
    EXPECT_EQ(Soporte::LeerBytes(CI::CarpetaImagenes + QStringLiteral("A77.jpeg")), QByteArray("imagen"));

    // a key with a path separator never names a copy
    RG::RespuestaFormulario = QStringLiteral("../A77");
    FRMSeleccionarImagen g;
    ui().archivos << otro;
    g.CopiarImagen();
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("A77.jpeg")));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("no puede usarse como nombre de archivo")));
}

TEST_P(Adjunto, AbreConVectorDeArgumentosYRechazaEjecutables)
{
    QStringList lanzados;
    QString carpetaLanzada;
    // Records the program and its arguments as one list and the working folder apart, then reports
    // success. Both hooks refer to locals of this test, so ConUi::TearDown has to clear them
    // before another test opens something.
    Programas::Lanzador = [&](const QString& p, const QStringList& a, const QString& c) {
        lanzados = QStringList{p} + a;
        carpetaLanzada = c;
        return true;
    };
    QString abierto;
    Programas::Abridor = [&](const QString& r) {
        abierto = r;
        return true;
    };
    // The blanks, the semicolon and the dash in this name would break up a command line built as
    // text. The path must reach the editor whole, as the last argument.
    Toca(CI::CarpetaImagenes + QStringLiteral("A5 notas; rm -rf.txt"));
    Toca(CI::CarpetaImagenes + QStringLiteral("A5.pdf"), "%PDF-1.4\n");
    Toca(CI::CarpetaImagenes + QStringLiteral("A5.sh"), "#!/bin/sh\necho hola\n");
    Toca(CI::CarpetaImagenes + QStringLiteral("A5.desktop"), "[Desktop Entry]\nType=Application\nExec=xterm\n");
    // Only the script gets the execute permission. The desktop entry has none and must be refused
    // all the same, so the permission alone cannot be the criterion.
    QFile::setPermissions(CI::CarpetaImagenes + QStringLiteral("A5.sh"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The setting holds a program with an option; the launch is expected to split it into
    // "mi-editor" and "--nuevo" and add the file after them.
    Registry::GrabaValor(QStringLiteral("Varios"), QStringLiteral("Editor"), QStringLiteral("mi-editor --nuevo"));
    RG::RespuestaFormulario = QStringLiteral("A5");
    FRMSeleccionarImagen f;

    f.AbreArchivo(QStringLiteral("A5 notas; rm -rf.txt"));
    EXPECT_EQ(lanzados, QStringList({QStringLiteral("mi-editor"), QStringLiteral("--nuevo"),
                                     CI::CarpetaImagenes + QStringLiteral("A5 notas; rm -rf.txt")}));
    // A pdf goes to the opener instead of the configured editor.
    f.AbreArchivo(QStringLiteral("A5.pdf"));
    EXPECT_EQ(abierto, CI::CarpetaImagenes + QStringLiteral("A5.pdf"));

    // The pdf left a path here; without clearing it the loop could not tell that nothing was
    // opened.
    abierto.clear();
    for (const char* n : {"A5.sh", "A5.desktop"}) {
        const size_t antes = ui().cajas.size();
        f.AbreArchivo(QString::fromUtf8(n));
        EXPECT_TRUE(abierto.isEmpty()) << n;
        ASSERT_EQ(ui().cajas.size(), antes + 1) << n;
        EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("es un programa"))) << n;
    }

    // new documents: the configured program in the home folder, no file named
    Registry::GrabaValor(QStringLiteral("Varios"), QStringLiteral("Planilla de Calculo"), QStringLiteral("mi-planilla"));
    f.NuevoDocumento(QStringLiteral("Hoja de Cálculo Microsoft Excel (xls)"));
    EXPECT_EQ(lanzados, QStringList({QStringLiteral("mi-planilla")}));
    EXPECT_EQ(carpetaLanzada, QDir::homePath());
    // A launcher that answers false stands for a program that could not be started; the user must
    // then see a box naming the configured command.
    Programas::Lanzador = [&](const QString&, const QStringList&, const QString&) { return false; };
    f.NuevoDocumento(QStringLiteral("Hoja de Cálculo Microsoft Excel (xls)"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Nuevo Documento"));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Archivo: mi-planilla")));
}

TEST_P(Adjunto, EnviaPorSmtpADosDirecciones)
{
    Soporte::ServidorSmtp servidor;
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    ParametrosEmpresa.MailServidorSMTP = QStringLiteral("127.0.0.1");
    // The port is read from the running test server, so it can be taken only after the check that
    // the server started.
    ParametrosEmpresa.MailPuerto = QString::number(servidor.Puerto());
    ParametrosEmpresa.MailRemitente = QStringLiteral("empresa@empresa.com");
    ParametrosEmpresa.MailUsaSMTP = true;
    RG::UsuarioActual.EMail = QStringLiteral("juan@empresa.com");
    Toca(CI::CarpetaImagenes + QStringLiteral("C9.pdf"), "%PDF-1.4\n");
    // Key C9 leads to customer 9, and its single row again holds two addresses, this time
    // separated by a bare line feed.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE,TIPO,EMAIL) VALUES ('9','CO','a@x.com\nb@y.com')")));
    RG::RespuestaFormulario = QStringLiteral("C9");
    FRMSeleccionarImagen f;
    EXPECT_FALSE(f.CHKMostrarCuadro->isEnabled());
    ASSERT_EQ(f.LSTMails->count(), 1);
    // EnviarMail works on what is selected in the two lists, so an address line and a file are
    // both marked before the call.
    f.LSTMails->item(0)->setSelected(true);
    f.LSTArchivos->item(0)->setSelected(true);
    f.EnviarMail();
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Envío de correo vía SMTP"));
    const auto msgs = servidor.Mensajes();
    // Two addresses produce one message with two recipients, not two messages. The check is fatal
    // because the lines below read the first message.
    ASSERT_EQ(msgs.size(), 1);
    QStringList para;
    for (const auto& v : msgs.first().value(QStringLiteral("para")).toArray()) para << v.toString();
    EXPECT_EQ(para, QStringList({QStringLiteral("a@x.com"), QStringLiteral("b@y.com")}));
    const QString datos = msgs.first().value(QStringLiteral("datos")).toString();
    // The attachment carries the bare file name, without the folder it was read from.
    EXPECT_TRUE(datos.contains(QStringLiteral("filename=\"C9.pdf\"")));
}

TEST_P(Adjunto, SeleccionaImagenAbreLaVentana)
{
    QString visto;
    // The hook gets the dialog in place of the user and rejects it, so the call under test can
    // return. If another kind of dialog came up, the cast would give null, visto would stay empty
    // and the comparison would fail.
    RutinasGrilla::AlMostrarDialogo = [&](QDialog& d) {
        auto* f = qobject_cast<FRMSeleccionarImagen*>(&d);
        if (f) visto = f->Claves().join(QLatin1Char(';'));
        d.reject();
    };
    RG::SeleccionaImagen(QStringLiteral("A1;A2"));
    EXPECT_EQ(visto, QStringLiteral("A1;A2"));
    EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
}

// Runs each test of the fixture once per engine; NombrePrueba puts the engine's name in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Motores, Adjunto, ::testing::Values(Motor::Sqlite, Motor::Postgres), NombrePrueba);
