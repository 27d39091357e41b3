// The access ticket: the signed login request the service receives, the
// cache and the shared table, the login's failures, the expiry warning, the
// city agency's set, the outside component and two processes logging in.
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/AFIPWSFEv1.h"
#include "data/RutinasBaseDatos.h"
#include "Afip.h"

#include "data/AFIPWSCertificado.h"
#include "data/Credenciales.h"
#include "data/Registry.h"
#include "platform/Ansi.h"
#include "platform/ComponenteLogin.h"
#include "shell/RutinasZebrioSeguridad.h"
#include "support/ValoresXml.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

using namespace AFIPWS;
using namespace PruebaAfip;
using PruebaLogs::Motor;

namespace {

// Shorthand for the process-wide company parameters. The lookup reads its settings from this
// object and leaves the ticket it obtained here, so WSToken, WSSign, WSServicio, WSIdTicket and
// WSExpiracion together act as the cache in memory. It returns a reference, so a write through P()
// stays in force for the calls that follow.
auto& P() { return Types::ParametrosEmpresa; }

// The CMS of a login request as the service got it.
QByteArray CmsRecibido(const ServicioFalso::Pedido& p)
{
    // The national login carries the signed message in one element and the city agency's in the
    // other, so one pattern serves both. It matches just the bare, unprefixed tag and captures up
    // to the next "<". When nothing matches the caller gets an empty array, which openssl then
    // fails to parse, so the test fails there.
    static const QRegularExpression re(QStringLiteral("<(request|CMS)>([^<]*)</"));
    const auto m = re.match(p.Texto());
    return m.hasMatch() ? QByteArray::fromBase64(m.captured(2).toLatin1()) : QByteArray();
}

// openssl's own check of the signature against the test CA; the signed content.
bool Verificar(const QByteArray& der, const QString& ca, const QString& carpeta, QByteArray& contenido, QString& salida)
{
    // openssl reads from disk, so the message is written first. The folder is joined to the file
    // name with no separator, so carpeta has to end in one.
    Soporte::EscribirBytes(carpeta + QStringLiteral("cms.der"), der);
    QProcess p;
    // openssl reports why a verification failed on its error stream. Merging both streams puts
    // that reason into salida, which the tests print when the check does not hold.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The chain is checked against the test CA. "-purpose any" is needed because openssl otherwise
    // demands a certificate fit for signing mail, which a client certificate need not be. The
    // signed content goes to its own file, apart from the messages, so it can be compared byte for
    // byte.
    p.start(QStringLiteral("openssl"), {QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-inform"),
                                        QStringLiteral("DER"), QStringLiteral("-in"), carpeta + QStringLiteral("cms.der"),
                                        QStringLiteral("-CAfile"), ca, QStringLiteral("-purpose"), QStringLiteral("any"),
                                        QStringLiteral("-out"), carpeta + QStringLiteral("tra.bin")});
    p.waitForFinished(30000);
    salida = QString::fromLocal8Bit(p.readAll());
    contenido = Soporte::LeerBytes(carpeta + QStringLiteral("tra.bin"));
    // Both conditions are needed: after a crash the exit code means nothing, and after a normal
    // end it is the code that tells a good signature from a bad one.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// Each test runs once per database engine, on a base and a fake service of its own, with the
// message boxes collected in ui().cajas instead of being shown. A test usually sets the service's
// answer, calls ObtenerTokenYSignTicket and then checks four places: the parameters, the AFIPWSAA
// row, the requests the service counted and the boxes.
class Login : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    // A fatal failure in here keeps GoogleTest from running the test body, so the bodies can rely
    // on an open base and a listening service. TearDown still runs in that case and must cope with
    // a set-up that stopped half way.
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        ASSERT_TRUE(servidor.Iniciado()) << servidor.Error().toStdString();
        // These two are globals of the program, not members of the fixture. The code "PRUEBA" is
        // also the key under which the expiry test looks up the registry values, so the two have
        // to change together.
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        ConstantesInicio::CodigoEmpresa = QStringLiteral("PRUEBA");
        Apuntar(servidor);
        Empresa(servidor);
        // The standing answer to a login, given as often as it is asked for. Answers queued with
        // Encolar are used up before it: a test that queues one fault gets that fault first and
        // TOKEN1 on the next request.
        servidor.Fijar(QStringLiteral("loginCms"), ServicioFalso::Respuesta::Texto(200, RespuestaLogin(QStringLiteral("TOKEN1"),
                                                                                                         QStringLiteral("SIGN1"))));
    }
    void TearDown() override
    {
        Restablecer();
        // A test may have left a factory here that captures its own local variables by reference.
        // Those are gone once the body ends, so the hook has to be emptied before another test can
        // log in through it.
        ComponenteLogin::Crear = nullptr;
        Soporte::PruebaConUi::TearDown();
    }
    // Counts national logins since the last Olvidar. The city agency's login is another operation,
    // getLoginTicketFromCMS, and does not show in this number.
    int Logins() const { return servidor.Cuenta(QStringLiteral("loginCms")); }
    // A case of a table starts without tickets, requests or boxes.
    void SinTickets()
    {
        // A ticket can come from the table or from memory, so both have to be emptied, or a case
        // would be served by the ticket of the case before it. Zero as expiry is a date in 1899,
        // which the clock has long passed. WSCambioHorario and the answers set on the service are
        // left as they are.
        base.Sql(QStringLiteral("DELETE FROM AFIPWSAA"));
        servidor.Olvidar();
        ui().cajas.clear();
        P().WSExpiracion = 0;
        P().WSToken.clear();
    }
    int Filas() { return base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSAA")).toInt(); }
    // A login answered with a text that names no one ticket: no ticket,
    // nothing cached, one box, and the row is never chosen (the next request
    // logs in again).
    void NingunTicket(const QString& respuesta)
    {
        SinTickets();
        // Set as the standing answer, not queued, because the helper asks twice and both logins
        // must meet the same bad text.
        servidor.Fijar(QStringLiteral("loginCms"), ServicioFalso::Respuesta::Texto(200, respuesta));
        EXPECT_FALSE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
        EXPECT_TRUE(P().WSToken.isEmpty()) << P().WSToken.toStdString();
        // The query has no WHERE, so it must run while the table holds the single row of the first
        // request. A missing code would read as 0 and fail here too, so the row must really have
        // been marked with an error.
        EXPECT_NE(base.Valor(QStringLiteral("SELECT CODIGOERROR FROM AFIPWSAA")).toInt(), 0);
        EXPECT_EQ(ui().cajas.size(), 1u);
        // The repeat shows that the failed row is not taken for a ticket: had it been chosen, this
        // call would succeed or the count below would stay at 1.
        EXPECT_FALSE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
        EXPECT_EQ(Logins(), 2);
    }
    // A ticket row as another terminal left it.
    qint32 FilaTicket(const QString& servicio, const QString& modo, const QString& token, double expiracion)
    {
        // Goes through the program's own insert and update, so the row has the shape a real login
        // leaves. The expiry column is set apart from the times in the XML, which stay at 22:58. A
        // test can therefore pass an expiry of Ahora() plus 60 seconds and see that the column
        // decides, although the ticket's text would still be valid for hours.
        const qint32 id = InsertarAFIPWSAA(servicio, modo);
        EXPECT_TRUE(ActualizoAFIPWSAA(id, Ahora() - Segundos(120), expiracion, QStringLiteral("<tra/>"),
                                      TicketXml(token, token + QStringLiteral("S"), QStringLiteral("2026-12-14T10:58:00-03:00"),
                                                QStringLiteral("2026-12-14T22:58:00-03:00")),
                                      0, QString()));
        // The insert marks the row with this computer's name, so it is changed by hand. A row that
        // still gets chosen afterwards proves that the lookup does not limit itself to the tickets
        // of its own terminal.
        base.Sql(QStringLiteral("UPDATE AFIPWSAA SET COMPUTADORA='OTRA' WHERE UNIQUEID=") + QString::number(id));
        return id;
    }
    PruebaLogs::Base base;
    ServicioFalso servidor;
};

TEST_P(Login, TheServiceReceivesTheSignedRequestOfTheNewRow)
{
    P().WSCambioHorario = -3;
    // Cargas is a running total for the whole process and earlier tests have added to it, so just
    // the difference is checked.
    const qint64 cargas = DocumentoXml::Interno::Cargas;
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    ASSERT_EQ(Logins(), 1);
    // the envelope once, the ticket it carries once: each field read from that document
    EXPECT_EQ(DocumentoXml::Interno::Cargas - cargas, 2);
    const qint32 id = base.Valor(QStringLiteral("SELECT MAX(UNIQUEID) FROM AFIPWSAA")).toInt();
    const ServicioFalso::Pedido pedido = servidor.Pedidos().constLast();
    // The row's id travels in the address, so the row has to be inserted before the request is
    // sent. The same id is the uniqueId inside the signed text, which ties the request, the row
    // and the ticket together.
    EXPECT_EQ(pedido.ruta, QStringLiteral("/ws/services/LoginCms?ID=") + QString::number(id));
    QByteArray tra;
    QString salida;
    ASSERT_TRUE(Verificar(CmsRecibido(pedido), servidor.CA(), Carpeta(), tra, salida)) << salida.toStdString();
    // now 11:00 moved back three hours, ten minutes each side, the fixed offset text
    const QByteArray esperado = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<loginTicketRequest version=\"1.0\">\r\n"
                                "   <header>\r\n       <uniqueId>" + QByteArray::number(id) +
                                "</uniqueId>\r\n       <generationTime>2026-12-14T07:50:00-03:00</generationTime>\r\n"
                                "       <expirationTime>2026-12-14T08:10:00-03:00</expirationTime>\r\n   </header>\r\n"
                                "   <service>wsfe</service>\r\n</loginTicketRequest>";
    EXPECT_EQ(tra, esperado);
    EXPECT_EQ(P().WSToken, QStringLiteral("TOKEN1"));
    EXPECT_EQ(P().WSSign, QStringLiteral("SIGN1"));
    EXPECT_EQ(P().WSIdTicket, id);
    EXPECT_EQ(P().WSServicio, QStringLiteral("wsfe"));
    // the answer's times moved back by the offset
    const QString fila = base.Valor(QStringLiteral("SELECT SERVICIO||'|'||MODO||'|'||CODIGOERROR FROM AFIPWSAA WHERE UNIQUEID=") +
                                    QString::number(id)).toString();
    EXPECT_EQ(fila, QStringLiteral("wsfe|T|0"));
    // The ticket ends at 22:59 and the three hours taken off give 19:59. Dates are held as
    // fractions of a day in a double, so the comparison allows one second instead of asking for
    // equality.
    EXPECT_NEAR(P().WSExpiracion, Vb::FechaOle(QDateTime(QDate(2026, 12, 14), QTime(19, 59, 0))), Segundos(1));
    // The row keeps the request as it was before signing. The column is text while the request is
    // bytes, so the expected bytes are decoded the same way before comparing.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT XMLENVIADO FROM AFIPWSAA WHERE UNIQUEID=") + QString::number(id)).toString(),
              Ansi::Decodificar(esperado));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(Login, TheCacheServesWhileMoreThanSixtySecondsAreLeft)
{
    struct Caso {
        int segundos;
        bool cache;
    };
    // The limit is strict: with 61 seconds left the cached ticket is used, with exactly 60 it is
    // not. The order of the cases matters: the first makes no login and leaves the table empty, so
    // the second finds no row to fall back on and has to log in, which replaces CACHE by TOKEN1.
    for (const Caso& c : {Caso{61, true}, Caso{60, false}}) {
        SCOPED_TRACE(c.segundos);
        P().WSToken = QStringLiteral("CACHE");
        // The blank at the end is deliberate: a cached service name padded with spaces must still
        // match "wsfe".
        P().WSServicio = QStringLiteral("wsfe ");
        P().WSExpiracion = Ahora() + Segundos(c.segundos);
        ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
        EXPECT_EQ(P().WSToken == QLatin1String("CACHE"), c.cache);
    }
    // the table follows the same rule
    for (const Caso& c : {Caso{61, true}, Caso{60, false}}) {
        SCOPED_TRACE(c.segundos);
        base.Sql(QStringLiteral("DELETE FROM AFIPWSAA"));
        servidor.Olvidar();
        // The case before may have left a ticket in memory. It is expired here so that the answer
        // can come from nowhere but the row just written or a new login.
        P().WSExpiracion = 0;
        const qint32 id = FilaTicket(QStringLiteral("wsfex"), QStringLiteral("T"), QStringLiteral("T%1").arg(c.segundos),
                                     Ahora() + Segundos(c.segundos));
        ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfex")));
        // Comparing the id, not the token, tells whether this very row was chosen. At 60 seconds
        // the lookup logs in, so the ticket carries the id of a newer row.
        EXPECT_EQ(P().WSIdTicket == id, c.cache);
        EXPECT_EQ(Logins(), c.cache ? 0 : 1);
    }
}

TEST_P(Login, OneTicketPerServiceAndModeSharedThroughTheTable)
{
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    const qint32 wsfe = P().WSIdTicket;
    // Memory holds one ticket at a time. This repeat is served from there, but asking for wsfex
    // next overwrites it, which is why the later return to wsfe has to find its row in the table.
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    EXPECT_EQ(Logins(), 1);
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfex")));
    EXPECT_EQ(Logins(), 2);
    EXPECT_NE(P().WSIdTicket, wsfe);
    // back to wsfe: the table's row, no login
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    EXPECT_EQ(P().WSIdTicket, wsfe);
    EXPECT_EQ(Logins(), 2);
    // another terminal's row of this mode serves; one of the other mode does not
    const qint32 otra = FilaTicket(QStringLiteral("wsmtxca"), QStringLiteral("T"), QStringLiteral("OTRA"), Ahora() + 0.5);
    FilaTicket(QStringLiteral("wsfecred"), QStringLiteral("P"), QStringLiteral("PROD"), Ahora() + 0.5);
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsmtxca")));
    EXPECT_EQ(P().WSIdTicket, otra);
    EXPECT_EQ(P().WSToken, QStringLiteral("OTRA"));
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfecred")));
    EXPECT_NE(P().WSToken, QStringLiteral("PROD"));
    EXPECT_EQ(Logins(), 3);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(Login, AFaultLeavesTheRowUnansweredAndTheNextRequestLogsInAgain)
{
    // One fault is queued ahead of the standing good answer, so the first login fails and the
    // second succeeds with no change to the service in between.
    servidor.Encolar(QStringLiteral("loginCms"),
                     {ServicioFalso::Respuesta::Texto(500, Falta(QStringLiteral("El CEE ya posee un TA valido para el acceso al WSN solicitado")))});
    EXPECT_FALSE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Consumir el servicio web LoginCMS"));
    const qint32 primera = base.Valor(QStringLiteral("SELECT MAX(UNIQUEID) FROM AFIPWSAA")).toInt();
    // The column stays null, which tells a row that got no ticket from one that was answered. The
    // row is not removed, so the next login gets a higher id and the address it calls must carry
    // that new one.
    EXPECT_TRUE(base.Valor(QStringLiteral("SELECT XMLDEVUELTO FROM AFIPWSAA WHERE UNIQUEID=") + QString::number(primera)).isNull());
    EXPECT_TRUE(P().WSToken.isEmpty());
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    EXPECT_GT(P().WSIdTicket, primera);
    EXPECT_EQ(Logins(), 2);
    EXPECT_TRUE(servidor.Pedidos().constLast().ruta.endsWith(QStringLiteral("?ID=") + QString::number(P().WSIdTicket)));
}

TEST_P(Login, TheCityAgencySetHasItsOwnCertificateEnvironmentAndEndpoint)
{
    servidor.Fijar(QStringLiteral("getLoginTicketFromCMS"),
                   ServicioFalso::Respuesta::Texto(200, RespuestaLoginCiudad(QStringLiteral("TOKENCIUDAD"), QStringLiteral("SIGNCIUDAD"))));
    // Both national settings are made useless for this test: a certificate file that does not
    // exist and the other mode. The login can succeed, and the row can say "T", just if
    // certificate and mode come from the city agency's own parameters.
    P().WSCertificado = Carpeta() + QStringLiteral("no-existe.p12");   // the national set is never used
    P().WSModo = QStringLiteral("P");
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("arba_remito_elec")));
    EXPECT_EQ(P().WSToken, QStringLiteral("TOKENCIUDAD"));
    const ServicioFalso::Pedido pedido = servidor.Pedidos().constLast();
    EXPECT_TRUE(pedido.ruta.startsWith(QStringLiteral("/claveciudad/webservice/LoginWS?ID="))) << pedido.ruta.toStdString();
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT MODO FROM AFIPWSAA")).toString(), QStringLiteral("T"));
    QByteArray tra;
    QString salida;
    ASSERT_TRUE(Verificar(CmsRecibido(pedido), servidor.CA(), Carpeta(), tra, salida)) << salida.toStdString();
    EXPECT_TRUE(tra.contains("<service>arba_remito_elec</service>"));
}

TEST_P(Login, AWrongPasswordFailsTheLoginAndIsNeverShown)
{
    P().WSCertificadoClave = QStringLiteral("clave-equivocada");
    EXPECT_FALSE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    // The certificate is opened before anything is sent, so a bad password costs no request. The
    // row already exists by then and is closed with the code -1 and no answer.
    EXPECT_EQ(Logins(), 0);
    ASSERT_EQ(ui().cajas.size(), 1u);
    const Interfaz::Caja caja = ui().cajas[0];
    EXPECT_EQ(caja.titulo, QStringLiteral("Consumiendo Servicio Web LoginCMS"));
    EXPECT_TRUE(caja.texto.contains(QStringLiteral("Línea de Proceso: Cargando el Certificado Digital")));
    EXPECT_TRUE(caja.texto.endsWith(QStringLiteral("Servicio: wsfe")));
    EXPECT_FALSE(caja.texto.contains(QStringLiteral("clave-equivocada")));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT CODIGOERROR FROM AFIPWSAA")).toInt(), -1);
    EXPECT_TRUE(base.Valor(QStringLiteral("SELECT XMLDEVUELTO FROM AFIPWSAA")).isNull());
    // The failed login is enough for the password to be known as a secret: Ocultar now masks it in
    // any text, not just in the box checked above.
    EXPECT_EQ(Credenciales::Ocultar(QStringLiteral("x clave-equivocada x")), QStringLiteral("x **** x"));
}

TEST_P(Login, ATicketTheTableCouldNotTakeServesThisRunAndIsReported)
{
    // the row's update fails
    const bool sqlite = GetParam() == Motor::Sqlite;
    // Just updates are blocked. The insert before the login still works, so the service is called
    // and answers, and the failure comes when the answer is to be stored. SQLite takes the whole
    // trigger in one statement, while PostgreSQL needs a function first and then a trigger that
    // calls it.
    ASSERT_TRUE(base.Sql(sqlite ? QStringLiteral("CREATE TRIGGER AFIPWS.AFIPWSAA_NO BEFORE UPDATE ON AFIPWSAA BEGIN "
                                                 "SELECT RAISE(ABORT,'sin actualizar'); END")
                                : QStringLiteral("CREATE FUNCTION afipwsaa_no() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                                 "'sin actualizar'; END $$ LANGUAGE plpgsql")));
    if (!sqlite) {
        ASSERT_TRUE(base.Sql(QStringLiteral("CREATE TRIGGER afipwsaa_no BEFORE UPDATE ON AFIPWSAA FOR EACH ROW EXECUTE "
                                            "FUNCTION afipwsaa_no()")));
    }
    base.datos->SetMostrarErrores(false);
    // A ticket already granted is not thrown away because the table refused it: the call succeeds
    // and a box reports the problem. Only the last box is examined, as others may have come before
    // it.
    EXPECT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    EXPECT_EQ(P().WSToken, QStringLiteral("TOKEN1"));
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_EQ(ui().cajas.back().titulo, QStringLiteral("Consumiendo Servicio Web LoginCMS"));
    EXPECT_TRUE(ui().cajas.back().texto.contains(QStringLiteral("no se pudo registrar")));
    // served from the cache, no second login
    EXPECT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    EXPECT_EQ(Logins(), 1);
}

TEST_P(Login, TheOutsideComponentTakesUrlRequestAndCertificate)
{
    // "N" sends the login through an outside component instead of the program's own code. No
    // factory is set yet, so creating the component fails, and the failure leaves neither a
    // request nor a row behind.
    P().WSDllInterna = QStringLiteral("N");
    EXPECT_FALSE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consumiendo Servicio Web LoginCMS"));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 429")));
    EXPECT_EQ(Filas(), 0);

    struct Falso : ComponenteLogin::Componente {
        // The login owns the component and may destroy it before the test looks at the result, so
        // what was received is written to a list that belongs to the test.
        QStringList* visto;
        QString LoginCMS(const QString& url, const QString& pedido, const QString& cert) override
        {
            *visto = {url, pedido, cert};
            // The component hands back the bare ticket, with no SOAP envelope around it, so the
            // lookup has to accept that form as well as the service's full answer.
            return TicketXml(QStringLiteral("TOKENCOM"), QStringLiteral("SIGNCOM"), QStringLiteral("2026-12-14T10:59:00-03:00"),
                             QStringLiteral("2026-12-14T22:59:00-03:00"));
        }
    };
    QStringList visto;
    QString progId;
    // Captures the test's locals by reference, which holds because the hook is called inside this
    // test and TearDown empties it.
    ComponenteLogin::Crear = [&](const QString& id) {
        progId = id;
        auto f = std::make_unique<Falso>();
        f->visto = &visto;
        return f;
    };
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    EXPECT_EQ(progId, QStringLiteral("vo6vez1.cFE"));
    EXPECT_EQ(P().WSToken, QStringLiteral("TOKENCOM"));
    ASSERT_EQ(visto.size(), 3);
    EXPECT_EQ(visto[0], servidor.Base() + QStringLiteral("/ws/services/LoginCms?ID=") + QString::number(P().WSIdTicket));
    // The component gets the request as plain, unsigned XML plus the path of the certificate, so
    // signing and sending are its job. That is why the fake service counts no login at the end.
    EXPECT_TRUE(visto[1].startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<loginTicketRequest")));
    EXPECT_EQ(visto[2], servidor.CertificadoCliente());
    EXPECT_EQ(Logins(), 0);
}

// ---------------------------------------------------------------------------
// The expiry warning: the day of the check is the clock's, the span the
// certificate's own end.

TEST_P(Login, ExpiryWarning)
{
    DatosCertificado d;
    QString error;
    // The end date is read from the certificate in use, so every day below is reckoned from it and
    // the test goes on working with a certificate of another date.
    ASSERT_TRUE(LeerDatosCertificado(servidor.CertificadoCliente(), servidor.ClaveCliente(), d, error)) << error.toStdString();
    const QDate fin = d.hasta.date();
    // Does two things: it sets the login clock to noon, the given number of days before the
    // certificate ends, and returns that day as the text used for the stamp. A negative number
    // means after the end: hoy(-3) is three days past it.
    auto hoy = [&](int diasAntes) {
        AFIPWS::RelojLogin = [=] { return Vb::FechaOle(QDateTime(fin.addDays(-diasAntes), QTime(12, 0))); };
        return fin.addDays(-diasAntes).toString(QStringLiteral("dd/MM/yyyy"));
    };
    const QString valor = QStringLiteral("Varios\\WS Aviso Vencimiento Ultimo");
    // 45 days left, 30 of warning: no box, but the day is stamped and the certificate not opened again
    const QString dia = hoy(45);
    QString ultimo;
    // ultimo goes in as the day of the last check and comes out as today. The same day is kept in
    // the registry, so a later run can tell that today's check is done.
    MensajeVencimientoCertificado(servidor.CertificadoCliente(), servidor.ClaveCliente(), QStringLiteral("S"), 30, ultimo,
                                  QStringLiteral("AFIP"), false);
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(ultimo, dia);
    EXPECT_EQ(Registry::LeerValor(valor, QStringLiteral("PRUEBA")), dia);
    // The path leads nowhere, so trying to open the certificate would fail. Returning without a
    // box shows that a stamp equal to today ends the check before the file is touched.
    MensajeVencimientoCertificado(QStringLiteral("/no/existe.p12"), QString(), QStringLiteral("S"), 30, ultimo,
                                  QStringLiteral("AFIP"), false);
    EXPECT_TRUE(ui().cajas.empty());

    // expired three days ago: critical
    hoy(-3);
    // Without emptying the stamp the test would lean on the day having changed. An empty one means
    // no check has been made yet.
    ultimo.clear();
    MensajeVencimientoCertificado(servidor.CertificadoCliente(), servidor.ClaveCliente(), QStringLiteral("S"), 30, ultimo,
                                  QStringLiteral("AGIP"), false);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Certificado Digital AGIP"));
    // The style joins buttons and icon in one number. The mask keeps the bits that hold the icon,
    // so the test does not depend on which buttons the box has.
    EXPECT_EQ(ui().cajas[0].estilo & 0xF0, Interfaz::vbCritical);
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("El certificado digital otorgado es válido:\r\n\r\nDesde el ")));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("\r\n\r\n¡¡¡ El certificado expiró hace 3 día(s) !!!\r\n\r\nEmisor:\r\n")));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral(" de ") + QString::number(fin.year())));
    EXPECT_FALSE(Registry::LeerValor(valor + QStringLiteral(" AGIP"), QStringLiteral("PRUEBA")).isEmpty());
    ui().cajas.clear();

    // within the warning days after a login: the AGIP stamp of today does not hide the AFIP check
    const QString dia10 = hoy(10);
    AFIPWS::RelojLogin = [=] { return Vb::FechaOle(QDateTime(fin.addDays(-10), QTime(12, 0))); };
    P().WSAvisoVencimiento = QStringLiteral("S");
    P().WSAvisoDias = 30;
    // The city agency's stamp is set to today and its warning is on, while the national stamp is
    // still empty. If the two shared a stamp, the login below would take the check as done and
    // show no box.
    P().WSAvisoUltimoAGIP = dia10;
    P().WSAvisoVencimientoAGIP = QStringLiteral("S");
    // a ticket that the moved clock does not find expired
    const QDateTime t(fin.addDays(-10), QTime(12, 0));
    const QString formato = QStringLiteral("yyyy-MM-ddTHH:mm:ss-03:00");
    // The clock now stands ten days before the certificate's end, where the usual ticket times
    // could count as expired and have the login refused. The ticket is therefore dated around that
    // clock, from a minute before it to twelve hours after.
    servidor.Fijar(QStringLiteral("loginCms"),
                   ServicioFalso::Respuesta::Texto(200, RespuestaLogin(QStringLiteral("TOKEN1"), QStringLiteral("SIGN1"),
                                                                       t.addSecs(-60).toString(formato),
                                                                       t.addSecs(12 * 3600).toString(formato))));
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Certificado Digital AFIP"));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Faltan 10 día(s) para renovarlo.")));
    EXPECT_EQ(P().WSAvisoUltimo, dia10);
}

// The login service answers with prefixed elements ("ns1:loginCmsReturn")
// as well as with a default namespace: the ticket is read by local names.
TEST_P(Login, TheTicketIsReadWhateverPrefixOrDefaultNamespaceTheAnswerCarries)
{
    const QString ns = QStringLiteral("http://wsaa.view.sua.dvadac.desein.afip.gov");
    const QString ticket =
        Escapar(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                TicketXml(QStringLiteral("TOKENP"), QStringLiteral("SIGNP"), QStringLiteral("2026-12-14T10:59:00-03:00"),
                          QStringLiteral("2026-12-14T22:59:00-03:00")));
    // p is given with its colon. "ns1:" yields xmlns:ns1= once the colon is cut off by chopped(1),
    // and an empty p yields a plain xmlns=. The ticket is added outside the arg() calls, so a
    // percent sign in its text could not be taken for a place marker.
    auto sobre = [&](const QString& soap, const QString& p) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1:Envelope xmlns:%1=\"http://schemas.xmlsoap.org/soap/"
                              "envelope/\"><%1:Body><%2loginCmsResponse xmlns%3=\"%4\"><%2loginCmsReturn>")
                   .arg(soap, p, p.isEmpty() ? QString() : QLatin1Char(':') + p.chopped(1), ns) +
               ticket +
               QStringLiteral("</%2loginCmsReturn></%2loginCmsResponse></%1:Body></%1:Envelope>").arg(soap, p);
    };
    const struct {
        const char* forma;
        QString respuesta;
    } formas[] = {
        {"ns1 prefix", sobre(QStringLiteral("soapenv"), QStringLiteral("ns1:"))},
        {"other prefixes", sobre(QStringLiteral("S"), QStringLiteral("wsaa:"))},
        {"default namespace", sobre(QStringLiteral("soapenv"), QString())},
    };
    for (const auto& f : formas) {
        SCOPED_TRACE(f.forma);
        // Clears the rows and the memory but not the service's requests, unlike SinTickets, so the
        // logins add up over the loop: three forms at one login each make the 3 checked at the
        // end.
        base.Sql(QStringLiteral("DELETE FROM AFIPWSAA"));
        P().WSExpiracion = 0;
        P().WSToken.clear();
        servidor.Fijar(QStringLiteral("loginCms"), ServicioFalso::Respuesta::Texto(200, f.respuesta));
        ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
        EXPECT_EQ(P().WSToken, QStringLiteral("TOKENP"));
        EXPECT_EQ(P().WSSign, QStringLiteral("SIGNP"));
        EXPECT_NEAR(P().WSExpiracion, Vb::FechaOle(QDateTime(QDate(2026, 12, 14), QTime(22, 59, 0))), Segundos(1));
        // the stored answer serves the next process in the same way
        P().WSExpiracion = 0;
        P().WSToken.clear();
        ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
        EXPECT_EQ(P().WSToken, QStringLiteral("TOKENP"));
        EXPECT_TRUE(ui().cajas.empty());
    }
    EXPECT_EQ(Logins(), 3);
}

// The ticket is the text of loginCmsReturn in every form the service
// definition allows it: escaped, with character references, as character
// data, in pieces, its declaration with or without "standalone". It is read
// from the answer as it came, and the row keeps what serves the next
// process.
TEST_P(Login, TheTicketIsReadInEveryFormOfItsText)
{
    const QString ticket = TicketXml(QStringLiteral("TOKENP"), QStringLiteral("SIGNP"), QStringLiteral("2026-12-14T10:59:00-03:00"),
                                     QStringLiteral("2026-12-14T22:59:00-03:00"));
    auto sobre = [](const QString& retorno) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/"
                              "soap/envelope/\"><soapenv:Body><loginCmsResponse xmlns=\"http://wsaa.view.sua.dvadac.desein.afip.gov\">"
                              "<loginCmsReturn>") +
               retorno + QStringLiteral("</loginCmsReturn></loginCmsResponse></soapenv:Body></soapenv:Envelope>");
    };
    struct Forma {
        std::string nombre;
        QString respuesta;
    };
    std::vector<Forma> formas;
    // Every way of writing the text is tried with three beginnings: a declaration with
    // "standalone", one without it, and none. An XML declaration is valid just at the very start
    // of a document, so the reader must treat the ticket as a document of its own.
    for (const char* declaracion : {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n",
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", ""})
        for (const Soporte::FormaValor& f : Soporte::FormasEnPiezas(QLatin1String(declaracion) + ticket))
            formas.push_back({std::string(f.nombre) + " | " + declaracion, sobre(f.escrito)});
    for (const Forma& f : formas) {
        SCOPED_TRACE(f.nombre);
        SinTickets();
        servidor.Fijar(QStringLiteral("loginCms"), ServicioFalso::Respuesta::Texto(200, f.respuesta));
        if (!ObtenerTokenYSignTicket(QStringLiteral("wsfe"))) {
            // Recorded and passed over instead of ending the test, so that one form that cannot be
            // read does not hide the results of the others.
            ADD_FAILURE() << "no ticket";
            continue;
        }
        EXPECT_EQ(P().WSToken, QStringLiteral("TOKENP"));
        EXPECT_EQ(P().WSSign, QStringLiteral("SIGNP"));
        EXPECT_NEAR(P().WSExpiracion, Vb::FechaOle(QDateTime(QDate(2026, 12, 14), QTime(22, 59, 0))), Segundos(1));
        // the stored answer serves the next process, with no new login
        P().WSExpiracion = 0;
        P().WSToken.clear();
        EXPECT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
        EXPECT_EQ(P().WSToken, QStringLiteral("TOKENP"));
        // One login covers both lookups above, because SinTickets set the count back to zero for
        // this form.
        EXPECT_EQ(Logins(), 1);
        EXPECT_TRUE(ui().cajas.empty());
    }
}

// A leaf given twice in one ticket's credentials names no one token or sign,
// whether the two agree or not: no ticket, nothing cached, no row chosen.
TEST_P(Login, ATicketGivingItsTokenOrSignTwiceIsNoTicket)
{
    // The markup is smuggled in through the value: the text "TOKENA</token><token>TOKENB" placed
    // between the token tags gives two token elements side by side. This relies on RespuestaLogin
    // putting the value in unchanged before it escapes the ticket as a whole.
    const struct {
        const char* caso;
        QString token, sign;
    } casos[] = {
        {"two tokens that differ", QStringLiteral("TOKENA</token><token>TOKENB"), QStringLiteral("SIGNA")},
        {"two tokens that agree", QStringLiteral("TOKENA</token><token>TOKENA"), QStringLiteral("SIGNA")},
        {"two signs that agree", QStringLiteral("TOKENA"), QStringLiteral("SIGNA</sign><sign>SIGNA")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        NingunTicket(RespuestaLogin(c.token, c.sign));
    }
}

// An answer holding two tickets, the escaped text of loginCmsReturn and one
// written as elements (inside it, in a second loginCmsReturn, or in the city
// agency's response beside it), names no one ticket, whether their tokens
// agree or not: no ticket, nothing cached, no row chosen.
TEST_P(Login, AnAnswerHoldingTwoTicketsIsNoTicket)
{
    // A good answer with one ticket is the base, and each case adds a second one to it. replace()
    // changes the string it is called on, so every case works on a copy. Should a closing tag not
    // be found, the text would stay a valid answer and NingunTicket would fail, so a case cannot
    // pass by accident.
    const QString escapado = RespuestaLogin(QStringLiteral("TOKENA"), QStringLiteral("SIGNA"));
    auto elementos = [](const QString& token) {
        return TicketXml(token, QStringLiteral("SIGNA"), QStringLiteral("2026-12-14T10:59:00-03:00"), QStringLiteral("2026-12-14T22:59:00-03:00"));
    };
    const QString cierre = QStringLiteral("</loginCmsReturn>"), respuesta = QStringLiteral("</loginCmsResponse>");
    const struct {
        const char* caso;
        QString texto;
    } casos[] = {
        {"elements after the escaped text", QString(escapado).replace(cierre, elementos(QStringLiteral("TOKENB")) + cierre)},
        {"elements after the escaped text, alike", QString(escapado).replace(cierre, elementos(QStringLiteral("TOKENA")) + cierre)},
        {"a second loginCmsReturn of elements",
         QString(escapado).replace(cierre, cierre + QStringLiteral("<loginCmsReturn>") + elementos(QStringLiteral("TOKENB")) + cierre)},
        {"the city agency's response beside, alike",
         QString(escapado).replace(respuesta, respuesta + QStringLiteral("<getLoginTicketFromCMSResponse>") + elementos(QStringLiteral("TOKENA")) +
                                                  QStringLiteral("</getLoginTicketFromCMSResponse>"))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        NingunTicket(c.texto);
    }
}

// A ticket that has expired by the time it arrives (a clock set wrong) is
// refused with both times named, and neither cached nor chosen later.
TEST_P(Login, ATicketAlreadyExpiredWhenItArrivesIsRefusedNamingBothTimes)
{
    const struct {
        const char* caso;
        int horas;
        QString expiracion;
        bool usado;
        QString vence;
    } casos[] = {
        {"a minute ago", 0, QStringLiteral("2026-12-14T10:59:00.123-03:00"), false, QStringLiteral("14/12/2026 10:59:00")},
        {"this very second", 0, QStringLiteral("2026-12-14T11:00:00-03:00"), false, QStringLiteral("14/12/2026 11:00:00")},
        {"a minute ago, with an offset", -3, QStringLiteral("2026-12-14T10:59:00-03:00"), false,
         QStringLiteral("14/12/2026 10:59:00")},
        {"in twelve hours", 0, QStringLiteral("2026-12-14T22:59:00-03:00"), true, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        SinTickets();
        // SinTickets does not touch the offset, so each case sets its own and the test puts it
        // back to zero at the end.
        P().WSCambioHorario = c.horas;
        servidor.Fijar(QStringLiteral("loginCms"),
                       ServicioFalso::Respuesta::Texto(200, RespuestaLogin(QStringLiteral("TOKENV"), QStringLiteral("SIGNV"),
                                                                           QStringLiteral("2026-12-14T10:58:00-03:00"),
                                                                           c.expiracion)));
        EXPECT_EQ(ObtenerTokenYSignTicket(QStringLiteral("wsfe")), c.usado);
        EXPECT_EQ(P().WSToken, c.usado ? QStringLiteral("TOKENV") : QString());
        // Again without a WHERE: SinTickets emptied the table and one request was made, so there
        // is a single row to read.
        const QString codigo = base.Valor(QStringLiteral("SELECT CODIGOERROR FROM AFIPWSAA")).toString();
        if (c.usado) {
            EXPECT_EQ(codigo, QStringLiteral("0"));
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        EXPECT_NE(codigo, QStringLiteral("0"));
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consumiendo Servicio Web LoginCMS"));
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("vence el ") + c.vence)) << ui().cajas[0].texto.toStdString();
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("14/12/2026 11:00:00"))) << ui().cajas[0].texto.toStdString();
        // the refused row is never chosen: the next request logs in again
        EXPECT_FALSE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
        EXPECT_EQ(Logins(), 2);
    }
    P().WSCambioHorario = 0;
}

// A service that refuses the cached ticket (error 600) has it dropped from
// the cache and the table; one new login and one repeat of the call follow.
TEST_P(Login, ATicketTheServiceRefusesIsDroppedAndTheCallRepeatedOnceWithANewOne)
{
    // The invoice client asks for its ticket through this hook. It is tied to the real lookup
    // here, so the second login after a refusal really goes through the table and the fake
    // service.
    AFIPWS::ObtenerTokenYSign = ObtenerTokenYSignTicket;
    P().WSVersionXML = QStringLiteral("1");
    auto ultimo = [](const QString& cuerpo) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                              "<FECompUltimoAutorizadoResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FECompUltimoAutorizadoResult>") +
               cuerpo + QStringLiteral("</FECompUltimoAutorizadoResult></FECompUltimoAutorizadoResponse></soap:Body></soap:Envelope>");
    };
    const QString rechazo = ultimo(QStringLiteral("<PtoVta>0</PtoVta><CbteTipo>0</CbteTipo><CbteNro>0</CbteNro><Errors><Err><Code>600"
                                                  "</Code><Msg>ValidacionDeToken: No apareció CUIT en lista de relaciones: "
                                                  "20111111112</Msg></Err></Errors>"));
    // The same refusal with a prefix on each element and with nothing but the errors in the
    // result, so the code 600 has to be found by local name and without the number fields.
    const QString prefijado =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
                       "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                       "<ns1:FECompUltimoAutorizadoResponse xmlns:ns1=\"http://ar.gov.afip.dif.FEV1/\"><ns1:FECompUltimoAutorizadoResult>"
                       "<ns1:Errors><ns1:Err><ns1:Code>600</ns1:Code><ns1:Msg>ValidacionDeToken: firma inválida</ns1:Msg></ns1:Err>"
                       "</ns1:Errors></ns1:FECompUltimoAutorizadoResult></ns1:FECompUltimoAutorizadoResponse></soapenv:Body>"
                       "</soapenv:Envelope>");
    const QString bien = ultimo(QStringLiteral("<PtoVta>3</PtoVta><CbteTipo>1</CbteTipo><CbteNro>125</CbteNro>"));
    const struct {
        const char* caso;
        QString primera, segunda;
        bool ok;
    } casos[] = {
        {"default namespace", rechazo, bien, true},
        {"prefixed", prefijado, bien, true},
        {"refused again", rechazo, rechazo, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        SinTickets();
        // Two tickets with different names are queued so that the requests can later be told apart
        // by the token they carry. The two answers to the invoice call are queued in the same way:
        // the refusal first, then what the repeat receives.
        servidor.Encolar(QStringLiteral("loginCms"),
                         {ServicioFalso::Respuesta::Texto(200, RespuestaLogin(QStringLiteral("TOKEN1"), QStringLiteral("SIGN1"))),
                          ServicioFalso::Respuesta::Texto(200, RespuestaLogin(QStringLiteral("TOKEN2"), QStringLiteral("SIGN2")))});
        servidor.Encolar(QStringLiteral("FECompUltimoAutorizado"),
                         {ServicioFalso::Respuesta::Texto(200, c.primera), ServicioFalso::Respuesta::Texto(200, c.segunda)});
        // This first lookup caches TOKEN1, the ticket that the service is about to refuse. Its id
        // is kept to find the row later, because WSIdTicket will by then name the new one.
        ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
        const qint32 primero = P().WSIdTicket;
        QString respuesta, numero;
        EXPECT_EQ(UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), respuesta, numero, false), c.ok);
        // The number 125 comes back filled to eight digits. After a second refusal it stays empty.
        EXPECT_EQ(numero, c.ok ? QStringLiteral("00000125") : QString());
        // One login before the call and one after the refusal. In the "refused again" case it is
        // still two, which shows that a second refusal starts no further round.
        EXPECT_EQ(Logins(), 2);
        QStringList tokens;
        // Collects, in order of arrival, which ticket each invoice call carried. The expected "1",
        // "2" proves that the repeat used the new ticket, and "?" would show a request with
        // neither.
        for (const auto& p : servidor.Pedidos())
            if (p.operacion == QLatin1String("FECompUltimoAutorizado"))
                tokens << (p.Texto().contains(QStringLiteral("<Token>TOKEN1</Token>"))   ? QStringLiteral("1")
                           : p.Texto().contains(QStringLiteral("<Token>TOKEN2</Token>")) ? QStringLiteral("2")
                                                                                        : QStringLiteral("?"));
        EXPECT_EQ(tokens, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        // the refused ticket's row is out of the table's choice; the new one serves
        EXPECT_EQ(base.Valor(QStringLiteral("SELECT CODIGOERROR FROM AFIPWSAA WHERE UNIQUEID=") + QString::number(primero)).toInt(),
                  600);
        // Holds in the refused case too: the second refusal is reported in a box, but TOKEN2 stays
        // in the cache.
        EXPECT_EQ(P().WSToken, QStringLiteral("TOKEN2"));
        EXPECT_NE(P().WSIdTicket, primero);
        EXPECT_EQ(ui().cajas.size(), c.ok ? 0u : 1u);
    }
}

// Beside another error the refusal decides nothing: the answer stands, the
// ticket stays and nothing is sent again.
TEST_P(Login, ATicketRefusalBesideAnotherErrorIsTheAnswer)
{
    AFIPWS::ObtenerTokenYSign = ObtenerTokenYSignTicket;
    P().WSVersionXML = QStringLiteral("1");
    const QString mezcla = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap:Body><FECompUltimoAutorizadoResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FECompUltimoAutorizadoResult>"
        "<PtoVta>0</PtoVta><CbteTipo>0</CbteTipo><CbteNro>0</CbteNro><Errors><Err><Code>600</Code><Msg>ValidacionDeToken: "
        "firma inválida</Msg></Err><Err><Code>10015</Code><Msg>Campo PtoVta inválido</Msg></Err></Errors>"
        "</FECompUltimoAutorizadoResult></FECompUltimoAutorizadoResponse></soap:Body></soap:Envelope>");
    SinTickets();
    // A second ticket is queued although none should be asked for. If the code logged in again,
    // the token would turn to TOKEN2 and the checks below would show it.
    servidor.Encolar(QStringLiteral("loginCms"),
                     {ServicioFalso::Respuesta::Texto(200, RespuestaLogin(QStringLiteral("TOKEN1"), QStringLiteral("SIGN1"))),
                      ServicioFalso::Respuesta::Texto(200, RespuestaLogin(QStringLiteral("TOKEN2"), QStringLiteral("SIGN2")))});
    servidor.Fijar(QStringLiteral("FECompUltimoAutorizado"), ServicioFalso::Respuesta::Texto(200, mezcla));
    ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
    const qint32 primero = P().WSIdTicket;
    QString respuesta, numero;
    EXPECT_FALSE(UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), respuesta, numero, false));
    EXPECT_EQ(Logins(), 1);
    EXPECT_EQ(servidor.Cuenta(QStringLiteral("FECompUltimoAutorizado")), 1);
    EXPECT_EQ(P().WSToken, QStringLiteral("TOKEN1"));
    EXPECT_EQ(P().WSIdTicket, primero);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT CODIGOERROR FROM AFIPWSAA WHERE UNIQUEID=") + QString::number(primero)).toInt(), 0);
    // both errors told
    EXPECT_EQ(ui().cajas.size(), 2u);
}

// A ticket refusal beside the response (another element of the Body) is
// none of the answer's: the answer stands, the ticket stays and nothing is
// sent again.
TEST_P(Login, ATicketRefusalBesideTheResponseIsNoneOfItsOwn)
{
    AFIPWS::ObtenerTokenYSign = ObtenerTokenYSignTicket;
    P().WSVersionXML = QStringLiteral("1");
    const QString respuesta = QStringLiteral("<FECompUltimoAutorizadoResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\">"
                                             "<FECompUltimoAutorizadoResult><PtoVta>3</PtoVta><CbteTipo>1</CbteTipo><CbteNro>125"
                                             "</CbteNro></FECompUltimoAutorizadoResult></FECompUltimoAutorizadoResponse>");
    const QString ajeno = QStringLiteral("<FECompUltimoAutorizadoResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\">"
                                         "<FECompUltimoAutorizadoResult><Errors><Err><Code>600</Code><Msg>ValidacionDeToken: firma "
                                         "inválida</Msg></Err></Errors></FECompUltimoAutorizadoResult></FECompUltimoAutorizadoResponse>");
    auto sobre = [](const QString& cuerpo) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/"
                              "soap/envelope/\"><soap:Body>") +
               cuerpo + QStringLiteral("</soap:Body></soap:Envelope>");
    };
    // The stray refusal is tried in two places: after the answer, wrapped in a foreign element,
    // and before it, as a second response of the same name. A search through the whole document
    // would find the code 600 in both.
    for (const QString& texto : {sobre(respuesta + QStringLiteral("<Senuelo>") + ajeno + QStringLiteral("</Senuelo>")),
                                 sobre(ajeno + respuesta)}) {
        SCOPED_TRACE(texto.toStdString());
        SinTickets();
        servidor.Fijar(QStringLiteral("loginCms"),
                       ServicioFalso::Respuesta::Texto(200, RespuestaLogin(QStringLiteral("TOKEN1"), QStringLiteral("SIGN1"))));
        servidor.Fijar(QStringLiteral("FECompUltimoAutorizado"), ServicioFalso::Respuesta::Texto(200, texto));
        // Counts are taken before each step and compared as differences, so the checks look at
        // what this round sent and at nothing earlier.
        const int logins = Logins();
        ASSERT_TRUE(ObtenerTokenYSignTicket(QStringLiteral("wsfe")));
        const qint32 primero = P().WSIdTicket;
        const int antes = servidor.Cuenta(QStringLiteral("FECompUltimoAutorizado"));
        QString leida, numero;
        // The return value is left unchecked on purpose: the two texts need not be read alike, and
        // what matters here is that the ticket survives and nothing is repeated.
        UltimoComprobanteWSFE(QStringLiteral("00003"), QStringLiteral("1"), leida, numero, false);
        EXPECT_EQ(servidor.Cuenta(QStringLiteral("FECompUltimoAutorizado")) - antes, 1);
        EXPECT_EQ(Logins() - logins, 1);
        EXPECT_EQ(P().WSIdTicket, primero);
        EXPECT_EQ(base.Valor(QStringLiteral("SELECT CODIGOERROR FROM AFIPWSAA WHERE UNIQUEID=") + QString::number(primero)).toInt(), 0);
    }
}

// The last argument names each run after its engine, so a failure shows which one it was and a
// filter can pick it.
INSTANTIATE_TEST_SUITE_P(Motores, Login, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// ---------------------------------------------------------------------------
// Two processes asking for the "wsfe" ticket at once: one login reaches the
// service, the other process reads its row.

namespace {

// Runs in a process of its own and so shares none of the fixture's globals: everything it needs
// comes in through environment variables. It ends with 0 when it got a ticket, 2 when the lookup
// failed and 1 when the base could not be opened or the token not written.
int TrabajadorLogin()
{
    Soporte::EntornoGuionado entorno;
    PruebaLogs::Base base;
    QString error;
    // Opens the base that the test has already created. Both workers must use the same one, since
    // its table is where one finds the other's ticket.
    if (!base.Abrir(PruebaLogs::MotorDeNombre(qEnvironmentVariable("RIVI_LOGIN_MOTOR")), qEnvironmentVariable("RIVI_LOGIN_BASE"),
                    &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ConstantesInicio::CarpetaEmpresa = qEnvironmentVariable("RIVI_LOGIN_CARPETA");
    const QString b = qEnvironmentVariable("RIVI_LOGIN_HOST");
    const QString carpeta = qEnvironmentVariable("RIVI_LOGIN_FALSO");
    // Every address points at the fake service, so no call from this process can go out to the
    // real ones. The CA file set next lets it accept the fake's own certificate.
    AFIPWS::HostsActuales = {{b, b}, {b, b}, {b, b}, {b, b}, {b, b}};
    TransporteHttp::AjustesActuales = {carpeta + QStringLiteral("/ca.pem"), 3000, 10000};
    auto& p = Types::ParametrosEmpresa;
    p = {};
    p.WSModo = QStringLiteral("T");
    p.WSDllInterna = QStringLiteral("S");
    p.WSCertificado = carpeta + QStringLiteral("/cliente.p12");
    p.WSCertificadoClave = qEnvironmentVariable("RIVI_LOGIN_CLAVE");
    // The same clock as in the other tests. With the real one, the fixed times of the fake ticket
    // would sooner or later count as expired.
    AFIPWS::RelojLogin = [] { return PruebaAfip::Ahora(); };
    // The slow preparation is finished before this wait, so both workers are released to ask at
    // nearly the same moment. Anything costly placed after it would weaken the race the test
    // needs.
    Soporte::EsperarSenal();
    const bool ok = AFIPWS::ObtenerTokenYSignTicket(QStringLiteral("wsfe"));
    if (!Soporte::EscribirSalida(p.WSToken.toUtf8())) return 1;
    return ok ? 0 : 2;
}

// Constructing this object ties the name to the function. CorrerALaVez asks for the same
// "login_afip", so the two texts have to stay equal.
const Soporte::Trabajador kTrabajadorLogin(QStringLiteral("login_afip"), TrabajadorLogin);

} // namespace

// Same fixture under another suite name. Parameters are not inherited with the class, so it needs
// the instantiation of its own that follows its test.
class LoginProcesos : public Login {};

TEST_P(LoginProcesos, TwoProcessesAskingAtOnceMakeOneLogin)
{
    // a slow login: the second process asks while the first one waits
    servidor.Fijar(QStringLiteral("loginCms"),
                   [] {
                       auto r = ServicioFalso::Respuesta::Texto(200, RespuestaLogin(QStringLiteral("TOKENUNO"), QStringLiteral("SIGNUNO")));
                       r.demora = 1.0;
                       return r;
                   }());
    QList<QByteArray> salidas;
    // Both workers get the same settings, so the index is ignored. Each one's output is the token
    // it ended up with, returned in salidas.
    ASSERT_TRUE(Soporte::CorrerALaVez(QStringLiteral("login_afip"), 2, Carpeta(), [&](int, QProcessEnvironment& env) {
                                          env.insert(QStringLiteral("RIVI_LOGIN_MOTOR"), QLatin1String(PruebaLogs::NombreMotor(GetParam())));
                                          env.insert(QStringLiteral("RIVI_LOGIN_BASE"), base.Nombre());
                                          env.insert(QStringLiteral("RIVI_LOGIN_CARPETA"), Carpeta());
                                          env.insert(QStringLiteral("RIVI_LOGIN_HOST"), servidor.Base());
                                          env.insert(QStringLiteral("RIVI_LOGIN_FALSO"), servidor.Carpeta());
                                          env.insert(QStringLiteral("RIVI_LOGIN_CLAVE"), servidor.ClaveCliente());
                                      },
                                      salidas));
    EXPECT_EQ(Logins(), 1);
    EXPECT_EQ(salidas[0], QByteArray("TOKENUNO"));
    EXPECT_EQ(salidas[1], QByteArray("TOKENUNO"));
    // The process that waited left no row of its own behind: it took the ticket from the row of
    // the other.
    EXPECT_EQ(Filas(), 1);
}

INSTANTIATE_TEST_SUITE_P(Motores, LoginProcesos, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// The start-up fills the hook every client calls with this lookup.
TEST(LoginArranque, TheStartUpFillsTheTicketHook)
{
    Soporte::EntornoGuionado entorno;
    // Emptied first, so that finding it filled afterwards can be credited to the start-up.
    // Instalar also overwrites other hooks, so two of them are saved before the call and put back
    // right after it.
    AFIPWS::ObtenerTokenYSign = nullptr;
    // the start-up also fills hooks the later tests of this program run without
    const auto correo = RutinasBaseDatos::FRMMailMAPISend;
    const auto presentacion = ClsCtacliWSFE::TextoPresentacion;
    EnlacesFormularios::Instalar();
    RutinasBaseDatos::FRMMailMAPISend = correo;
    ClsCtacliWSFE::TextoPresentacion = presentacion;
    ASSERT_TRUE(AFIPWS::ObtenerTokenYSign);
    auto& p = Types::ParametrosEmpresa;
    p = {};
    p.WSToken = QStringLiteral("T");
    p.WSServicio = QStringLiteral("wsfe");
    // A ticket with a whole day left is placed in memory, so the hook can answer from there. This
    // test has no base and no service, and a lookup that went further would have nothing to work
    // with.
    p.WSExpiracion = Vb::Ahora() + 1;
    EXPECT_TRUE(AFIPWS::ObtenerTokenYSign(QStringLiteral("wsfe")));
    // There is no fixture here to tidy up, so the hook and the parameters are cleared by hand for
    // the tests that follow in the same program.
    AFIPWS::ObtenerTokenYSign = nullptr;
    p = {};
}
