// Mail of the system: SMTP with the company settings against a local
// server, the component path for TLS servers, the desktop client, the
// sending window with a settings file attached, and the error-report addresses.
#include "data/Conexiones.h"
#include "data/FRMMailMAPI.h"
#include "data/RutinasBaseDatos.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesCorreo.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "platform/CorreoSmtp.h"
#include "support/ServidorSmtp.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

using namespace RutinasGenerales;
using Types::ParametrosEmpresa;

namespace {

// Turns a JSON array of strings into a list, so one comparison covers the number, the order and
// the text of the recipients. A value that is no array gives an empty list, so a key the server
// did not record fails as a difference and not as a crash.
QStringList Lista(const QJsonValue& v)
{
    QStringList r;
    for (const auto& e : v.toArray()) r << e.toString();
    return r;
}

// Fixture for the mail tests. It swaps the global company settings and current user for known ones
// and puts the old ones back afterwards. The port is not set here: each test that starts a server
// writes its port into ParametrosEmpresa.
class Correo : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // The whole structures are copied before the first assignment, so fields that only one
        // test changes, such as the port, the TLS switch or the country, are restored as well.
        guardado_ = ParametrosEmpresa;
        usuario_ = UsuarioActual;
        ParametrosEmpresa.NombreEmpresa = QStringLiteral("La Empresa S.A.");
        ParametrosEmpresa.MailRemitente = QStringLiteral("empresa@empresa.com");
        ParametrosEmpresa.DominioCorreo = QStringLiteral("empresa.com");
        ParametrosEmpresa.MailServidorSMTP = QStringLiteral("127.0.0.1");
        // The two tests that replace the desktop client launcher turn this off again.
        ParametrosEmpresa.MailUsaSMTP = true;
        UsuarioActual.Codigo = QStringLiteral("JUAN");
        UsuarioActual.Nombre = QStringLiteral("Juan Pérez");
        UsuarioActual.EMail = QStringLiteral("juan@empresa.com");
    }
    void TearDown() override
    {
        ParametrosEmpresa = guardado_;
        UsuarioActual = usuario_;
        // The CA file and the flag below are not part of the saved structures, so they are reset
        // by hand. A CA file left over from the TLS test would carry into the tests after it.
        CorreoSmtp::ArchivoCA.clear();
        SeguridadActiva = false;
        Soporte::PruebaConUi::TearDown();
    }
    Types::TipoParametrosEmpresa guardado_;
    RegistroUsuario usuario_;
};

} // namespace

TEST_F(Correo, SmtpConDominioCopiasYAdjuntos)
{
    Soporte::ServidorSmtp servidor;
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    // The port comes from the running server, so this has to follow the check that it started.
    ParametrosEmpresa.MailPuerto = QString::number(servidor.Puerto());
    const QString adjunto = Carpeta() + QStringLiteral("Lote1.txt");
    Soporte::EscribirBytes(adjunto, "informe");

    QString resultado;
    const qint32 r = EnviaMailSMTP(QStringLiteral(" juan@empresa.com "),
                                   QStringLiteral("pedro@\r\nCC:ana@\n\nCCO:control@otro.com"), QString(), QString(),
                                   QStringLiteral("2"), resultado, adjunto);
    ASSERT_EQ(r, 0) << qPrintable(resultado);
    EXPECT_EQ(resultado, QStringLiteral("El correo fue enviado correctamente al servidor SMTP."));
    const auto msgs = servidor.Mensajes();
    // The next line takes the first message, so the test stops here if none arrived.
    ASSERT_EQ(msgs.size(), 1);
    const QJsonObject m = msgs.first();
    EXPECT_EQ(m.value(QStringLiteral("de")).toString(), QStringLiteral("juan@empresa.com"));
    // These are the addresses the server was given for delivery, so the blind copy is among them.
    // The headers checked below must not show it.
    EXPECT_EQ(Lista(m.value(QStringLiteral("para"))),
              QStringList({QStringLiteral("pedro@empresa.com"), QStringLiteral("ana@empresa.com"),
                           QStringLiteral("control@otro.com")}));
    const QString datos = m.value(QStringLiteral("datos")).toString();
    EXPECT_TRUE(datos.contains(QStringLiteral("To: <pedro@empresa.com>")));
    EXPECT_TRUE(datos.contains(QStringLiteral("Cc: <ana@empresa.com>")));
    EXPECT_FALSE(datos.contains(QStringLiteral("control@otro.com")));
    // Subject and body were passed empty. With an attachment present, these fixed texts take their
    // place.
    EXPECT_TRUE(datos.contains(QStringLiteral("Subject: Importante, contiene adjuntos")));
    EXPECT_TRUE(datos.contains(QStringLiteral("Este correo contiene adjuntos.")));
    EXPECT_TRUE(datos.contains(QStringLiteral("filename=\"Lote1.txt\"")));
    // The priority goes only with the component path.
    EXPECT_FALSE(datos.contains(QStringLiteral("X-Priority")));
    // The user's name goes with a personal account ("Juan Pérez" is encoded).
    EXPECT_TRUE(datos.contains(QStringLiteral("From: =?UTF-8?B?") + QString::fromLatin1(QStringLiteral("Juan Pérez").toUtf8().toBase64())));

    // A generic account always sends as the company, from its address.
    ParametrosEmpresa.MailCuentaGenerica = true;
    ASSERT_EQ(EnviaMailSMTP(QStringLiteral("juan@empresa.com"), QStringLiteral("pedro@"), QStringLiteral("Hola"),
                            QStringLiteral("Texto"), QString(), resultado, QString()),
              0)
        << qPrintable(resultado);
    const QString generico = servidor.Mensajes().last().value(QStringLiteral("datos")).toString();
    EXPECT_TRUE(generico.contains(QStringLiteral("From: \"La Empresa S.A.\" <empresa@empresa.com>")));
    // The delivery sender must change along with the From header, not the header alone.
    EXPECT_EQ(servidor.Mensajes().last().value(QStringLiteral("de")).toString(), QStringLiteral("empresa@empresa.com"));
}

TEST_F(Correo, NadaQueEnviarEsUnaFalla)
{
    // The earlier text shows that a failure overwrites the result and does not leave what the
    // caller had.
    QString resultado = QStringLiteral("previo");
    // A recipient of spaces only counts as no recipient.
    EXPECT_NE(EnviaMailSMTP(QStringLiteral("juan@empresa.com"), QStringLiteral("  "), QStringLiteral("a"),
                            QStringLiteral("b"), QString(), resultado, QString()),
              0);
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("El envío del correo al servidor SMTP falló.")));
    // With the company address cleared and an empty sender argument, there is no address left to
    // send from.
    ParametrosEmpresa.MailRemitente.clear();
    EXPECT_NE(EnviaMailSMTP(QString(), QStringLiteral("x@y.com"), QStringLiteral("a"), QStringLiteral("b"), QString(),
                            resultado, QString()),
              0);
    // The company address goes back first, so that the blank server name is the only thing wrong
    // in the third call.
    ParametrosEmpresa.MailRemitente = QStringLiteral("empresa@empresa.com");
    ParametrosEmpresa.MailServidorSMTP = QStringLiteral(" ");
    EXPECT_NE(EnviaMailSMTP(QString(), QStringLiteral("x@y.com"), QStringLiteral("a"), QStringLiteral("b"), QString(),
                            resultado, QString()),
              0);
    EXPECT_TRUE(resultado.contains(QStringLiteral("Error Nº: ")));
}

TEST_F(Correo, ServidorConTlsPasaPorElComponente)
{
    Soporte::ServidorSmtp plano;
    ASSERT_TRUE(plano.Iniciado()) << qPrintable(plano.Error());
    ParametrosEmpresa.MailPuerto = QString::number(plano.Puerto());
    ParametrosEmpresa.MailTLS = true;
    QString resultado;
    // The server offers no TLS: the component refuses to send in clear.
    const qint32 r = EnviaMailSMTP(QStringLiteral("juan@empresa.com"), QStringLiteral("pedro@"), QStringLiteral("a"),
                                   QStringLiteral("b"), QString(), resultado, QString());
    EXPECT_NE(r, 0);
    // An error code alone would not prove that nothing went out; the server must also have
    // received no message.
    EXPECT_TRUE(plano.Mensajes().isEmpty());
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("El envío del correo al servidor SMTP falló.")));

    // This server speaks TLS and expects the account given as user:password, the same pair that
    // goes into MailUsuario and MailClave below.
    Soporte::ServidorSmtp seguro(true, QStringLiteral("cuenta:clave123"));
    ASSERT_TRUE(seguro.Iniciado()) << qPrintable(seguro.Error());
    // The server's own certificate becomes the client's CA file, and it must be set before
    // sending. TearDown clears it.
    CorreoSmtp::ArchivoCA = seguro.Certificado();
    ParametrosEmpresa.MailPuerto = QString::number(seguro.Puerto());
    ParametrosEmpresa.MailUsuario = QStringLiteral("cuenta");
    ParametrosEmpresa.MailClave = QStringLiteral("clave123");
    // Here a semicolon separates the recipients, where the first test used line breaks. Priority
    // "4" must go out as "X-Priority: 5", while the path without TLS writes no such header.
    ASSERT_EQ(EnviaMailSMTP(QStringLiteral("juan@empresa.com"), QStringLiteral("pedro@;CCO:x@otro.com"), QStringLiteral("a"),
                            QStringLiteral("b"), QStringLiteral("4"), resultado, QString()),
              0)
        << qPrintable(resultado);
    ASSERT_EQ(seguro.Mensajes().size(), 1);
    const auto m = seguro.Mensajes().first();
    // The server notes for each message whether it came over TLS and after a login, so both are
    // checked from the receiving side.
    EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool());
    EXPECT_TRUE(m.value(QStringLiteral("autenticado")).toBool());
    EXPECT_TRUE(m.value(QStringLiteral("datos")).toString().contains(QStringLiteral("X-Priority: 5")));
    EXPECT_EQ(Lista(m.value(QStringLiteral("para"))),
              QStringList({QStringLiteral("pedro@empresa.com"), QStringLiteral("x@otro.com")}));
}

TEST_F(Correo, VentanaDeEnvioAdjuntaLaConfiguracionSinClaves)
{
    Soporte::ServidorSmtp servidor;
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    ParametrosEmpresa.MailPuerto = QString::number(servidor.Puerto());
    const QString ini = Carpeta() + QStringLiteral("Kel2Base.ini");
    // The passwords take three forms: a plain key, a piece inside a connection string, and a key
    // with a space in its name and spaces around the equals sign. All three values begin with
    // "Secreta", so one search finds any that stays in clear.
    Soporte::EscribirBytes(ini, "[DATABASE]\r\nSERVIDOR=srv1\r\nPASSWORD=Secreta1\r\n"
                                "CADENA=Provider=x;Pwd=Secreta2;User=u\r\nE-MAIL=soporte@x.com\r\n"
                                "[CONTABILIDAD]\r\nPassword Base = Secreta3\r\n");
    const QString log = Carpeta() + QStringLiteral("Rivi12.log");
    Soporte::EscribirBytes(log, "error\r\n");
    QString resultado;
    // Attachments travel as one string separated by semicolons.
    const qint32 r = FRMMailMAPI::Send(QStringLiteral("soporte@x.com"), QStringLiteral("Error"), QStringLiteral("Detalle"),
                                       0, resultado, log + QLatin1Char(';') + ini);
    ASSERT_EQ(r, 0) << qPrintable(resultado);
    const QString datos = servidor.Mensajes().first().value(QStringLiteral("datos")).toString();
    // The attachment travels in Base64: decode its part.
    const int i = datos.indexOf(QStringLiteral("filename=\"Kel2Base.ini\""));
    // indexOf gives -1 when the name is not found, and the decoding below would then start at some
    // other part.
    ASSERT_GE(i, 0);
    // The blank line ends the headers of the part; the 4 skips its CR LF CR LF, so inicio is the
    // first character of the Base64 text.
    const int inicio = datos.indexOf(QStringLiteral("\r\n\r\n"), i) + 4;
    // The body ends where the next boundary begins. Standard Base64 has no hyphen, so this mark
    // cannot turn up inside the content.
    const int fin = datos.indexOf(QStringLiteral("\r\n--"), inicio);
    const QString contenido = QString::fromLatin1(QByteArray::fromBase64(datos.mid(inicio, fin - inicio).remove(QStringLiteral("\r\n")).toLatin1()));
    EXPECT_TRUE(contenido.contains(QStringLiteral("SERVIDOR=srv1")));
    EXPECT_TRUE(contenido.contains(QStringLiteral("PASSWORD=****")));
    // Inside a connection string only the value up to the next semicolon is masked, and User=u
    // after it must survive.
    EXPECT_TRUE(contenido.contains(QStringLiteral("Pwd=****;User=u")));
    // This also covers "Password Base", whose masked line is not checked separately.
    EXPECT_FALSE(contenido.contains(QStringLiteral("Secreta")));
    EXPECT_TRUE(datos.contains(QStringLiteral("filename=\"Kel2Base.ini\"")));
    // The original file is untouched.
    EXPECT_TRUE(Soporte::LeerBytes(ini).contains("Secreta1"));
}

TEST_F(Correo, ClienteDeCorreoDelEscritorio)
{
    ParametrosEmpresa.MailUsaSMTP = false;
    CorreoCliente visto;
    int llamadas = 0;
    // The launcher is global and the replacement below refers to local variables, so the old one
    // has to be back before the test ends.
    auto previo = LanzadorClienteCorreo;
    // Stands in for the mail program: it records the request and reports success without opening
    // anything. Returning false with a text in the second argument reports a failure, as further
    // down.
    LanzadorClienteCorreo = [&](const CorreoCliente& c, QString&) {
        visto = c;
        ++llamadas;
        return true;
    };
    const QString a1 = Carpeta() + QStringLiteral("a.txt");
    Soporte::EscribirBytes(a1, "x");
    QString resultado;
    // The list names two files, but only a.txt was created. The send must still succeed, with a
    // single call to the launcher.
    const qint32 r = EnviaMailMAPI(QStringLiteral("pedro@;CC:ana@empresa.com"), QStringLiteral("Asunto"), QString(), 1,
                                   resultado, a1 + QStringLiteral(";") + Carpeta() + QStringLiteral("falta.txt"));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(resultado, QStringLiteral("El correo fue enviado correctamente a la bandeja de salida del cliente de correo."));
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(visto.Para, QStringList({QStringLiteral("pedro@empresa.com")}));
    EXPECT_EQ(visto.CC, QStringList({QStringLiteral("ana@empresa.com")}));
    // The file that does not exist still counts here: two entries give two spaces, although only
    // one file is attached.
    EXPECT_EQ(visto.Cuerpo, QStringLiteral("  "));   // one space per attachment entry
    EXPECT_EQ(visto.Adjuntos, QStringList({QFileInfo(a1).absoluteFilePath()}));   // the missing one is skipped

    LanzadorClienteCorreo = [](const CorreoCliente&, QString& error) {
        error = QStringLiteral("sin cliente");
        return false;
    };
    EXPECT_NE(EnviaMailMAPI(QStringLiteral("x@y.com"), QStringLiteral("a"), QStringLiteral("b"), 0, resultado, QString()), 0);
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("El envío del correo a la bandeja de salida del cliente de correo falló.")));
    EXPECT_TRUE(resultado.contains(QStringLiteral("Posibles Causas:")));
    LanzadorClienteCorreo = previo;
}

// The cleaned settings copy handed to the desktop client lives in the run's
// private folder, and that folder is emptied at the end of the run.
TEST_F(Correo, CopiasParaElClienteEnCarpetaPrivadaDeLaCorrida)
{
    ParametrosEmpresa.MailUsaSMTP = false;
    QStringList adjuntos;
    auto previo = LanzadorClienteCorreo;
    // Each call replaces the list, so after the two sends it holds only the attachments of the
    // second.
    LanzadorClienteCorreo = [&](const CorreoCliente& c, QString&) {
        adjuntos = c.Adjuntos;
        return true;
    };
    const QString ini = Carpeta() + QStringLiteral("Kel2Base.ini");
    Soporte::EscribirBytes(ini, "[DATABASE]\r\nPWD=12345678\r\n");
    QString resultado;
    EXPECT_EQ(FRMMailMAPI::Send(QStringLiteral("x@y.com"), QStringLiteral("a"), QStringLiteral("b"), 0, resultado, ini), 0);
    // The same file is sent again, so the second send runs after a first one has already made its
    // copy.
    EXPECT_EQ(FRMMailMAPI::Send(QStringLiteral("x@y.com"), QStringLiteral("a"), QStringLiteral("b"), 0, resultado, ini), 0);
    // Restored before the ASSERT checks, because a failed ASSERT leaves the test at once and the
    // global launcher would keep a reference to the destroyed list.
    LanzadorClienteCorreo = previo;
    ASSERT_EQ(adjuntos.size(), 1);
    const QString copia = adjuntos.first();
    const QString carpeta = CarpetaCopiasCorreo();
    ASSERT_FALSE(carpeta.isEmpty());
    // The added slash makes this a test for the folder itself; without it, a neighbour whose name
    // merely begins the same way would also match.
    EXPECT_TRUE(copia.startsWith(carpeta + QLatin1Char('/'))) << qPrintable(copia);
    // The whole content is compared, so the section line and the CR LF endings must pass through
    // unchanged.
    EXPECT_EQ(Soporte::LeerBytes(copia), QByteArray("[DATABASE]\r\nPWD=****\r\n"));
    // The mask picks out reading by the group and reading or entering by others; none of these
    // bits may be set.
    EXPECT_EQ(QFileInfo(carpeta).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    // Called directly here to see its effect: both the copy and the folder that held it must be
    // gone.
    VaciaCopiasCorreo();
    EXPECT_FALSE(QFileInfo::exists(copia));
    EXPECT_FALSE(QFileInfo::exists(carpeta));
}

TEST_F(Correo, DireccionesDeErrores)
{
    // The fixture does not save these two globals, so the test keeps them itself.
    const QString carpeta = ConstantesInicio::CarpetaEmpresa, archivo = ConstantesInicio::ArchivoIniBase;
    ConstantesInicio::CarpetaEmpresa = Carpeta();
    ConstantesInicio::ArchivoIniBase = QStringLiteral("Kel2Base.ini");
    // One settings file and country, with the address and the question they must produce.
    struct Caso {
        const char* ini;
        const char* pais;
        QString errores;
        QString pregunta;
    };
    const QString nuestra = QStringLiteral("Desea enviar el error por e-mail al departamento técnico de Tarvesco & Zede. S.A. ?");
    const QString ajena = QStringLiteral("Desea enviar el error por e-mail al departamento técnico del distribuidor o asesor ?");
    // The word NULL is kept as the address and leaves no question. An empty value and an absent
    // key both fall back to the support address, which the country chooses: "P" takes the Paraguay
    // one. Any other address is kept and changes the question to the distributor's.
    const Caso casos[] = {
        {"[DATABASE]\r\nE-MAIL=NULL\r\n", " ", QStringLiteral("NULL"), QString()},
        {"[DATABASE]\r\nE-MAIL=\r\n", " ", MailPostventaSoporte, nuestra},
        {"[DATABASE]\r\n", "P", MailPostventaSoporteParaguay, nuestra},
        {"[DATABASE]\r\nE-MAIL=ayuda@distribuidor.com\r\n", " ", QStringLiteral("ayuda@distribuidor.com"), ajena},
    };
    for (const auto& c : casos) {
        // The file is rewritten on each turn and must be in place before CargaMailErrores reads
        // it.
        Soporte::EscribirBytes(Carpeta() + QStringLiteral("Kel2Base.ini"), c.ini);
        ParametrosEmpresa.Pais = QString::fromLatin1(c.pais);
        CargaMailErrores();
        EXPECT_EQ(MailErrores, c.errores) << c.ini;
        EXPECT_EQ(PreguntaMailErrores, c.pregunta) << c.ini;
        // The sales address follows the country alone: in the last case errors go to the
        // distributor, yet sales keeps its usual address.
        EXPECT_EQ(MailVentas, ParametrosEmpresa.Pais == QLatin1String("P") ? MailVentasSoporteParaguay : MailVentasSoporte);
    }
    // The checks in the loop are EXPECTs, so a failed case still gets this far and the globals are
    // restored.
    ConstantesInicio::CarpetaEmpresa = carpeta;
    ConstantesInicio::ArchivoIniBase = archivo;
}

TEST_F(Correo, ErrorPorCorreoConLaConfiguracionSinClaves)
{
    Soporte::ServidorSmtp servidor;
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    ParametrosEmpresa.MailPuerto = QString::number(servidor.Puerto());
    const QString carpeta = ConstantesInicio::CarpetaEmpresa, ini = ConstantesInicio::ArchivoIniBase,
                  log = ConstantesInicio::ArchivoLog, errores = MailErrores;
    ConstantesInicio::CarpetaEmpresa = Carpeta();
    ConstantesInicio::ArchivoIniBase = QStringLiteral("Kel2Base.ini");
    ConstantesInicio::ArchivoLog = QStringLiteral("Rivi12.log");
    MailErrores = QStringLiteral("soporte@distribuidor.com");
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("Kel2Base.ini"), "[DATABASE]\r\nPASSWORD=MuySecreta\r\n");
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("Rivi12.log"), "linea de error\r\n");
    auto previo = RutinasBaseDatos::FRMMailMAPISend;
    // The database routines reach the sending window through this pointer. With the real function
    // in it, the test runs the whole way from the error to the server.
    RutinasBaseDatos::FRMMailMAPISend = &FRMMailMAPI::Send;
    // The scripted answer accepts the offer to send the error.
    ui().respuestas = {Interfaz::vbYes};
    RutinasBaseDatos::EnviaErrorPorMail(QStringLiteral("Abrir Recordset"), QStringLiteral("Error Nº: 1"));
    // Everything is put back before the checks, since the ASSERT below could end the test early.
    RutinasBaseDatos::FRMMailMAPISend = previo;
    ConstantesInicio::CarpetaEmpresa = carpeta;
    ConstantesInicio::ArchivoIniBase = ini;
    ConstantesInicio::ArchivoLog = log;
    MailErrores = errores;
    // The last box shown must be the outcome of the send.
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El correo fue enviado correctamente al servidor SMTP."));
    ASSERT_EQ(servidor.Mensajes().size(), 1);
    const auto m = servidor.Mensajes().first();
    EXPECT_EQ(Lista(m.value(QStringLiteral("para"))), QStringList({QStringLiteral("soporte@distribuidor.com")}));
    const QString datos = m.value(QStringLiteral("datos")).toString();
    EXPECT_TRUE(datos.contains(QStringLiteral("filename=\"Rivi12.log\"")));
    EXPECT_TRUE(datos.contains(QStringLiteral("filename=\"Kel2Base.ini\"")));
    // Base64 turns each 3 bytes into 4 characters. "[DATABASE]" with its line end is 12 bytes, so
    // the password line starts on a group boundary and its encoding would appear unchanged in the
    // message. The 16 characters searched for stand for 12 bytes, "PASSWORD=Muy". If the section
    // line changes length, this search may no longer match anything.
    EXPECT_FALSE(datos.contains(QString::fromLatin1(QByteArray("PASSWORD=MuySecreta").toBase64().left(16))));
    // The masked file is 27 bytes, or 36 characters in Base64, which fits in one 76-character MIME
    // line. A longer file would be wrapped and this search would need the line breaks removed
    // first.
    EXPECT_TRUE(datos.contains(QString::fromLatin1(QByteArray("[DATABASE]\r\nPASSWORD=****\r\n").toBase64())));
}
