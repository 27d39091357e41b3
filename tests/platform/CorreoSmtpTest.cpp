// The SMTP client against a local server: recipients, copies, blind copies,
// attachments, STARTTLS with a certificate made by the test, and the
// certificate check.
#include "platform/CorreoSmtp.h"
#include "platform/EnviarCorreoSMTP.h"
#include "support/ServidorSmtp.h"
#include "support/Soporte.h"

#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// A value that is not an array comes out of toArray() as an empty array, so a missing field gives
// an empty list and the comparison fails cleanly.
QStringList Lista(const QJsonValue& v)
{
    QStringList r;
    for (const auto& e : v.toArray()) r << e.toString();
    return r;
}

// CorreoSmtp::ArchivoCA is shared by the whole process. Clearing it in a destructor also covers
// the early return of a failed ASSERT, so a certificate set by one test does not reach the next. A
// test that sets ArchivoCA needs one of these in scope.
struct RestableceCA {
    ~RestableceCA() { CorreoSmtp::ArchivoCA.clear(); }
};

} // namespace

TEST(CorreoSmtp, SeparaDestinatariosComoElSistema)
{
    QStringList para, cc, cco;
    CorreoSmtp::SeparaDestinatarios(QStringLiteral("juan@;cc:ana@\r\n\r\nCCO:x@otro.com\nluis@a.com;  ;"),
                                    QStringLiteral("empresa.com"), para, cc, cco);
    EXPECT_EQ(para, QStringList({QStringLiteral("juan@empresa.com"), QStringLiteral("luis@a.com")}));
    EXPECT_EQ(cc, QStringList({QStringLiteral("ana@empresa.com")}));
    EXPECT_EQ(cco, QStringList({QStringLiteral("x@otro.com")}));
}

TEST(CorreoSmtp, EnviaConCopiasAdjuntosYAutenticacion)
{
    RestableceCA restablece;
    Soporte::ServidorSmtp servidor(true, QStringLiteral("usr:secreto"));
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    // The server's certificate has to be accepted before sending, since the check stays on even
    // for 127.0.0.1.
    CorreoSmtp::ArchivoCA = servidor.Certificado();
    QTemporaryDir dir;
    const QString adjunto = dir.path() + QStringLiteral("/Lote7.txt");
    Soporte::EscribirBytes(adjunto, QByteArray("contenido del lote\r\n"));

    CorreoSmtp::Mensaje m;
    m.Servidor = QStringLiteral("127.0.0.1");
    m.Puerto = servidor.Puerto();
    m.Usuario = QStringLiteral("usr");
    m.Clave = QStringLiteral("secreto");
    m.NombreRemitente = QStringLiteral("Compañía S.A.");
    m.Remitente = QStringLiteral("ventas@empresa.com");
    m.Para = {QStringLiteral("a@empresa.com")};
    m.CC = {QStringLiteral("b@empresa.com")};
    m.CCO = {QStringLiteral("oculto@otro.com")};
    // Written raw, this subject would end its header at the line break and start a Bcc header of
    // its own.
    m.Asunto = QStringLiteral("Línea\r\nBcc: intruso@x.com");
    m.Cuerpo = QStringLiteral("Hola");
    m.Adjuntos = {adjunto};
    const auto r = CorreoSmtp::Enviar(m);
    ASSERT_EQ(r.Numero, 0) << qPrintable(r.Descripcion);
    const auto msgs = servidor.Mensajes();
    ASSERT_EQ(msgs.size(), 1);
    const auto& msg = msgs.first();
    EXPECT_EQ(msg.value(QStringLiteral("de")).toString(), QStringLiteral("ventas@empresa.com"));
    // These are the recipients the server was given, apart from the headers: Para, then CC, then
    // CCO. The blind copy must appear here, or it would not be delivered.
    EXPECT_EQ(Lista(msg.value(QStringLiteral("para"))),
              QStringList({QStringLiteral("a@empresa.com"), QStringLiteral("b@empresa.com"), QStringLiteral("oculto@otro.com")}));
    EXPECT_TRUE(msg.value(QStringLiteral("autenticado")).toBool());
    const QString datos = msg.value(QStringLiteral("datos")).toString();
    EXPECT_TRUE(datos.contains(QStringLiteral("To: <a@empresa.com>")));
    EXPECT_TRUE(datos.contains(QStringLiteral("Cc: <b@empresa.com>")));
    EXPECT_TRUE(datos.contains(QStringLiteral("Reply-To: ")));
    // The blind copy is in no header; the subject's line break added no header.
    EXPECT_FALSE(datos.contains(QStringLiteral("oculto@otro.com")));
    EXPECT_FALSE(datos.contains(QStringLiteral("\nBcc:")));
    EXPECT_TRUE(datos.contains(QStringLiteral("filename=\"Lote7.txt\"")));
    // The 20 bytes of the attachment make 28 base64 characters, short enough to stay on one line
    // of the message, so a plain search finds them.
    EXPECT_TRUE(datos.contains(QString::fromLatin1(QByteArray("contenido del lote\r\n").toBase64())));

    // A wrong password is a failure with the server's answer.
    m.Clave = QStringLiteral("otra");
    const auto mal = CorreoSmtp::Enviar(m);
    EXPECT_NE(mal.Numero, 0);
    // The description may reach a user or a log, so it must not repeat the password that was
    // tried.
    EXPECT_FALSE(mal.Descripcion.contains(QStringLiteral("otra")));
    // A missing attachment fails before anything is sent.
    m.Clave = QStringLiteral("secreto");
    m.Adjuntos = {dir.path() + QStringLiteral("/no-existe.txt")};
    EXPECT_NE(CorreoSmtp::Enviar(m).Numero, 0);
    // Still the one message from the first send: neither the wrong password nor the missing file
    // added another.
    EXPECT_EQ(servidor.Mensajes().size(), 1);
}

// With a user and password the send needs TLS: a server that offers none (or
// whose offer was stripped on the way) never sees the password.
TEST(CorreoSmtp, ConCredencialesExigeTls)
{
    Soporte::ServidorSmtp plano(false, QStringLiteral("usr:secreto"));
    ASSERT_TRUE(plano.Iniciado()) << qPrintable(plano.Error());
    CorreoSmtp::Mensaje m;
    m.Servidor = QStringLiteral("127.0.0.1");
    m.Puerto = plano.Puerto();
    m.Usuario = QStringLiteral("usr");
    m.Clave = QStringLiteral("secreto");
    m.Remitente = QStringLiteral("ventas@empresa.com");
    m.Para = {QStringLiteral("a@empresa.com")};
    m.Asunto = QStringLiteral("Prueba");
    m.Cuerpo = QStringLiteral("Hola");
    const auto r = CorreoSmtp::Enviar(m);
    EXPECT_NE(r.Numero, 0);
    // The text must name TLS, which tells this refusal apart from a failed connection or a
    // rejected login.
    EXPECT_TRUE(r.Descripcion.contains(QStringLiteral("TLS"))) << qPrintable(r.Descripcion);
    EXPECT_FALSE(r.Descripcion.contains(QStringLiteral("secreto")));
    EXPECT_TRUE(plano.Mensajes().isEmpty());
    // Without credentials a plain server is still used.
    m.Usuario.clear();
    m.Clave.clear();
    // A second server, which asks for no login, listens on its own port, so the message's port has
    // to change with it.
    Soporte::ServidorSmtp abierto;
    ASSERT_TRUE(abierto.Iniciado()) << qPrintable(abierto.Error());
    m.Puerto = abierto.Puerto();
    EXPECT_EQ(CorreoSmtp::Enviar(m).Numero, 0);
    EXPECT_EQ(abierto.Mensajes().size(), 1);
}

TEST(CorreoSmtp, StartTlsConCertificadoDeLaPrueba)
{
    RestableceCA restablece;
    Soporte::ServidorSmtp servidor(true, QStringLiteral("usr:secreto"));
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    CorreoSmtp::Mensaje m;
    m.Servidor = QStringLiteral("127.0.0.1");
    m.Puerto = servidor.Puerto();
    m.Usuario = QStringLiteral("usr");
    m.Clave = QStringLiteral("secreto");
    m.Remitente = QStringLiteral("ventas@empresa.com");
    m.Para = {QStringLiteral("a@empresa.com")};
    m.Asunto = QStringLiteral("Prueba");
    m.Cuerpo = QStringLiteral("Hola");

    // The certificate is not trusted: the check stays on and the send fails.
    const auto sinConfianza = CorreoSmtp::Enviar(m);
    EXPECT_NE(sinConfianza.Numero, 0);
    EXPECT_TRUE(servidor.Mensajes().isEmpty());

    // The same message goes out again with nothing changed but the accepted certificate, so that
    // alone decides between failure and success.
    CorreoSmtp::ArchivoCA = servidor.Certificado();
    const auto r = CorreoSmtp::Enviar(m);
    ASSERT_EQ(r.Numero, 0) << qPrintable(r.Descripcion);
    ASSERT_EQ(servidor.Mensajes().size(), 1);
    EXPECT_TRUE(servidor.Mensajes().first().value(QStringLiteral("tls")).toBool());

    // The component requires TLS: against a server without it the send fails.
    Soporte::ServidorSmtp plano;
    ASSERT_TRUE(plano.Iniciado()) << qPrintable(plano.Error());
    ZozeZadiziZud::EnviarCorreoSMTP c;
    c.ServidorSMTP = QStringLiteral("127.0.0.1");
    // The component takes its port as text, and completes "a@" with DominioCorreo.
    c.Puerto = QString::number(plano.Puerto());
    c.DE = QStringLiteral("ventas@empresa.com");
    c.PARA = QStringLiteral("a@");
    c.DominioCorreo = QStringLiteral("empresa.com");
    c.Asunto = QStringLiteral("x");
    c.Cuerpo = QStringLiteral("y");
    c.EnviarCorreo();
    // No user is set here, and CorreoSmtp::Enviar accepts a plain server in that case, so the
    // demand for TLS comes from the component itself.
    EXPECT_NE(c.ErrNumero, 0);
    EXPECT_FALSE(c.ErrLineaProceso.isEmpty());
    EXPECT_TRUE(plano.Mensajes().isEmpty());
    c.ServidorSMTP = QStringLiteral("127.0.0.1");
    c.Puerto = QString::number(servidor.Puerto());
    c.USUARIO = QStringLiteral("usr");
    c.Password = QStringLiteral("secreto");
    // The same object is used after a failure, so the zero expected below also shows that a good
    // send replaces the earlier error number.
    c.EnviarCorreo();
    EXPECT_EQ(c.ErrNumero, 0) << qPrintable(c.ErrDescripcion);
    // One message from the direct send and one from the component; the send with the unaccepted
    // certificate left none.
    ASSERT_EQ(servidor.Mensajes().size(), 2);
}
