// The document by mail: the message as composed (through the desktop client
// port), its delivery to a local SMTP server with the file attached, and the
// retries the user asks for.
#include "HerramientasSifen.h"
#include "support/ServidorSmtp.h"
#include "support/Soporte.h"

#include "data/RutinasGeneralesCorreo.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "einvoice/py_uy/SETWSEmision.h"
#include "platform/Interfaz.h"

using Types::ParametrosEmpresa;
using RutinasGenerales::RegistroUsuario;
using RutinasGenerales::UsuarioActual;

namespace {

// One code serves both as the control code argument and as the stem of the attached file's name,
// so the SMTP test can look for it followed by .xml in the delivered data.
const QString kCdc = QStringLiteral("01800695631001001000000612026121411234567893");

} // namespace

// Each test starts from a known company, an XML file on disk and a mail launcher replaced by a
// lambda that stores what it is given. The tests call EnviarDEPorCorreo and compare the stored
// messages and the message boxes with what they expect. Company, user and launcher are globals,
// hence the copies taken in SetUp and put back in TearDown.
class CorreoDE : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        guardado_ = ParametrosEmpresa;
        usuario_ = UsuarioActual;
        lanzador_ = RutinasGenerales::LanzadorClienteCorreo;
        auto& p = ParametrosEmpresa;
        // p refers to the global itself, so this empties every company setting before the known
        // ones are filled in. The copy in guardado_ has to be taken before it.
        p = {};
        // The blanks around this and the next values are deliberate: the expected bodies show the
        // names and the address without them.
        p.NombreEmpresa = QStringLiteral("  Empresa S.A.  ");
        p.WSSucursalNombre = QStringLiteral(" Casa Central ");
        p.WSSucursalDireccion = QStringLiteral("Avda. Mariscal López ");
        p.WSSucursalDireccionCasa = QStringLiteral(" 1234");
        p.WSSucursalLocalidad = QStringLiteral("ASUNCION (DISTRITO)");
        p.WSSucursalNombreDepartamento = QStringLiteral("CAPITAL");
        p.WSSucursalTelefono = QStringLiteral("021123456");
        p.WSSucursalEMail = QStringLiteral("ventas@ejemplo.com.py");
        // With false the message goes to the launcher below; the last test switches it to true and
        // then expects the launcher to stay unused.
        p.MailUsaSMTP = false;
        archivo_ = Carpeta() + kCdc + QStringLiteral(".xml");
        Soporte::EscribirBytes(archivo_, "<rDE/>");
        RutinasGenerales::LanzadorClienteCorreo = [this](const RutinasGenerales::CorreoCliente& c, QString& error) {
            // Recorded before the outcome is decided, so enviados counts attempts and not only
            // successes.
            enviados.push_back(c);
            // Counts down to success: with fallos at 2 the first two calls fail with "sin cliente"
            // and the third returns true.
            if (fallos > 0) {
                --fallos;
                error = QStringLiteral("sin cliente");
                return false;
            }
            return true;
        };
    }
    void TearDown() override
    {
        // The lambda captured this fixture, so it must not stay installed once the test object is
        // gone.
        RutinasGenerales::LanzadorClienteCorreo = lanzador_;
        ParametrosEmpresa = guardado_;
        UsuarioActual = usuario_;
        Soporte::PruebaConUi::TearDown();
    }
    std::vector<RutinasGenerales::CorreoCliente> enviados;
    int fallos = 0;
    QString archivo_;

private:
    Types::TipoParametrosEmpresa guardado_;
    RegistroUsuario usuario_;
    std::function<bool(const RutinasGenerales::CorreoCliente&, QString&)> lanzador_;
};

TEST_F(CorreoDE, MessageCarriesTheControlCodeAndTheEstablishment)
{
    ASSERT_EQ(SETWS::EnviarDEPorCorreo(archivo_, QStringLiteral("cliente@ejemplo.com"), kCdc), 0);
    ASSERT_EQ(enviados.size(), 1u);
    const auto& m = enviados[0];
    EXPECT_EQ(m.Asunto, QStringLiteral("Documento electrónico"));
    EXPECT_EQ(m.Para, QStringList{QStringLiteral("cliente@ejemplo.com")});
    EXPECT_EQ(m.Adjuntos, QStringList{archivo_});
    EXPECT_EQ(m.Cuerpo, QStringLiteral("Estimado Cliente:\r\n\r\nSe adjunta archivo XML del documento electrónico.\r\n\r\n"
                                       "Consulte la validez del mismo con el número de CDC:\r\n") +
                            kCdc +
                            QStringLiteral("\r\nen: https://ekuatia.set.gov.py/consultas/\r\n\r\nCasa Central\r\n"
                                           "Avda. Mariscal López Nº 1234\r\nASUNCION (DISTRITO) - CAPITAL\r\nTel.: 021123456\r\n"
                                           "Mail: ventas@ejemplo.com.py"));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(CorreoDE, WithoutControlCodeHouseNumberOrEstablishmentName)
{
    // Blanks alone count as no house number: the "Nº" disappears from the address line along with
    // it.
    ParametrosEmpresa.WSSucursalDireccionCasa = QStringLiteral("  ");
    // With no establishment name the signature falls back to NombreEmpresa, trimmed to "Empresa
    // S.A.".
    ParametrosEmpresa.WSSucursalNombre.clear();
    // An empty control code drops the whole paragraph on checking validity, web address included,
    // not just the code.
    ASSERT_EQ(SETWS::EnviarDEPorCorreo(archivo_, QStringLiteral("cliente@ejemplo.com"), QString()), 0);
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0].Cuerpo, QStringLiteral("Estimado Cliente:\r\n\r\nSe adjunta archivo XML del documento electrónico.\r\n\r\n"
                                                 "Empresa S.A.\r\nAvda. Mariscal López\r\nASUNCION (DISTRITO) - CAPITAL\r\n"
                                                 "Tel.: 021123456\r\nMail: ventas@ejemplo.com.py"));
}

TEST_F(CorreoDE, NothingToSendIsNoError)
{
    // The return value is 0, the same as for a message sent, so only the empty enviados shows that
    // nothing went out.
    EXPECT_EQ(SETWS::EnviarDEPorCorreo(archivo_, QStringLiteral("   "), kCdc), 0);
    EXPECT_EQ(SETWS::EnviarDEPorCorreo(QStringLiteral(" "), QStringLiteral("cliente@ejemplo.com"), kCdc), 0);
    EXPECT_TRUE(enviados.empty());
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(CorreoDE, EachYesTriesAgain)
{
    struct Caso {
        int fallos;
        std::vector<int> respuestas;
        size_t intentos;
        bool enviado;
    };
    // First case: the first attempt and three more after each Yes all fail, and the No ends it,
    // giving 4 attempts and 4 boxes. Second case: two failures answered Yes, then success, giving
    // 3 attempts and 2 boxes.
    for (const Caso& k : {Caso{5, {Interfaz::vbYes, Interfaz::vbYes, Interfaz::vbYes, Interfaz::vbNo}, 4, false},
                          Caso{2, {Interfaz::vbYes, Interfaz::vbYes}, 3, true}}) {
        SCOPED_TRACE(k.intentos);
        // Both cases share one fixture, so messages, boxes and the failure counter start afresh;
        // the first case leaves fallos at 1.
        enviados.clear();
        ui().cajas.clear();
        fallos = k.fallos;
        ui().respuestas = k.respuestas;
        const qint32 r = SETWS::EnviarDEPorCorreo(archivo_, QStringLiteral("cliente@ejemplo.com"), kCdc);
        EXPECT_EQ(r == 0, k.enviado);
        EXPECT_EQ(enviados.size(), k.intentos);
        // One box for each failed attempt and none after a success. The assertion also guards the
        // access to cajas[0] below.
        ASSERT_EQ(ui().cajas.size(), k.respuestas.size());
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Envío del Comprobante por correo"));
        EXPECT_TRUE(ui().cajas[0].texto.endsWith(QStringLiteral("\r\n\r\nDesea Reintentar ?")));
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("sin cliente")));
    }
}

TEST_F(CorreoDE, DeliveredToTheSmtpServerWithTheFile)
{
    Soporte::ServidorSmtp servidor;
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    auto& p = ParametrosEmpresa;
    p.MailUsaSMTP = true;
    p.MailServidorSMTP = QStringLiteral("127.0.0.1");
    // The port is read from the running server, so the test depends on no fixed number.
    p.MailPuerto = QString::number(servidor.Puerto());
    p.MailRemitente = QStringLiteral("ventas@ejemplo.com.py");
    UsuarioActual.EMail = QStringLiteral("ventas@ejemplo.com.py");
    ASSERT_EQ(SETWS::EnviarDEPorCorreo(archivo_, QStringLiteral("cliente@ejemplo.com"), kCdc), 0);
    const auto m = servidor.Mensajes();
    ASSERT_EQ(m.size(), 1);
    const QString datos = m[0].value(QStringLiteral("datos")).toString();
    EXPECT_TRUE(datos.contains(kCdc + QStringLiteral(".xml"))) << datos.toStdString();
    EXPECT_TRUE(enviados.empty());
}
