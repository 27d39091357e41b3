// The login-ticket and request logs on SQLite and PostgreSQL: own
// transactions, the re-send key, the update rules, two processes issuing one
// voucher, and a logged request that timed out.
#include "BaseLogs.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/TransporteHttp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace AFIPWS;
using PruebaLogs::Motor;

namespace {

// Leaves ACCION and the other fields as the class sets them. Two calls without an argument
// describe the same voucher, so the second insertion meets the re-send key of the first. Pass
// another number to get a row of its own.
ClsCtacliWSFE Voucher(const QString& numero = QStringLiteral("0000100000001"))
{
    ClsCtacliWSFE r;
    r.CodigoAFIP = QStringLiteral("1");
    r.NROREAL = numero;
    r.NROREALCLI = QStringLiteral("C001");
    r.CODIGO = QStringLiteral("FC");
    return r;
}

// Sets the process-wide values that the log rows pick up: WSModo goes to MODO, WSIdTicket to
// IDWSAA and the user code to USUARIO. The fixture and the worker process both call it, so rows
// from either side carry the same mode and can share a key.
void Preparar()
{
    Types::ParametrosEmpresa = {};
    Types::ParametrosEmpresa.WSModo = QStringLiteral("P");
    Types::ParametrosEmpresa.WSIdTicket = 7;
    // The padding is deliberate: the ticket row is expected to read back as plain DEMO.
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO    ");
}

} // namespace

// Runs each test once per engine of the parameter list, on a database created anew in SetUp. The
// lock waits it changes are statics shared by the whole process, so what one test sets reaches the
// next unless it is put back.
class Logs : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        // a lock the engine waits for shows as seconds below
        clsConexion::EsperaMotorBloqueoMs = 3000;
        QString error;
        // A fatal failure here keeps googletest from running the test body, but TearDown still
        // runs.
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        clsConexion::EsperaBloqueoMs = 10;
        Preparar();
    }
    // Restores the engine wait that SetUp raises and the retry limit that one test sets to 0. Left
    // at 0, that limit would take the lock retries away from the tests that follow.
    void TearDown() override
    {
        clsConexion::EsperaMotorBloqueoMs = 1000;
        clsConexion::LimiteBloqueoMs = 180000;
        Soporte::PruebaConUi::TearDown();
    }
    // Reads one request row as text. Callers join several columns with || and compare them in one
    // go. A NULL comes out as an empty string here, so use Nulo where the difference matters.
    QString Fila(const QString& columnas, qint32 id)
    {
        return base.Valor(QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM AFIPWSFE WHERE ID=") + QString::number(id))
            .toString();
    }
    bool Nulo(const QString& columna, qint32 id)
    {
        return base.Valor(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM AFIPWSFE WHERE ID=") + QString::number(id))
            .isNull();
    }
    PruebaLogs::Base base;
};

TEST_P(Logs, LogRowsNeitherWaitForNorRollBackWithTheVoucher)
{
    // the voucher's transaction has written first and holds its lock; a log
    // row that waited for it would fail here (no retry) after the engine's 3 s
    clsConexion::LimiteBloqueoMs = 0;
    auto& g = ConstantesInicio::ConexionGestion;
    RutinasBaseDatos::Transaccion(g, QStringLiteral("B"));
    ASSERT_TRUE(RutinasBaseDatos::Ejecutar(QStringLiteral("INSERT INTO TABLAS (CLAVE) VALUES ('SIPRUEBA')"), g,
                                           QStringLiteral("TABLAS")));
    QElapsedTimer reloj;
    reloj.start();
    const qint32 aa = InsertarAFIPWSAA(QStringLiteral("wsfe"), QStringLiteral("P"));
    ASSERT_GT(aa, 0);
    EXPECT_TRUE(ActualizoAFIPWSAA(aa, 46000.5, 46001.0, QStringLiteral("<loginTicketRequest/>"), QStringLiteral("<r/>"), 0, QString()));
    const qint32 fe = InsertarAFIPWSFE(Voucher(), QStringLiteral("S"));
    ASSERT_GT(fe, 0);
    EXPECT_TRUE(InsertarAFIPWSFEXML(Voucher(QStringLiteral("0000100000002")), QStringLiteral("<a/>"), QStringLiteral("<b/>"),
                                    QStringLiteral("A"), QStringLiteral("0123456789ABC"), QStringLiteral("N"), 0, QString()));
    EXPECT_TRUE(ActualizoAFIPWSFE(fe, QStringLiteral("<a/>"), QStringLiteral("<b/>"), QStringLiteral("A"), QString(),
                                  QStringLiteral("N"), 0, QString(), Voucher()));
    // One bound covers all the log writes together. It lies below the 3000 ms engine wait from
    // SetUp, so even a single write that sat out that wait would break it.
    EXPECT_LT(reloj.elapsed(), 2500);
    // Only the voucher's transaction is undone. Its row is gone afterwards, while the ticket row
    // and the request rows remain, which shows that they were committed separately.
    RutinasBaseDatos::Transaccion(g, QStringLiteral("R"));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM TABLAS WHERE CLAVE='SIPRUEBA'")).toInt(), 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSAA")).toInt(), 1);
    // One row comes from InsertarAFIPWSFE and one from the complete insertion. The update changes
    // the first and adds none.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE")).toInt(), 2);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT SERVICIO||'|'||MODO||'|'||CODIGOERROR||'|'||USUARIO||'|'||COMPUTADORA FROM "
                                        "AFIPWSAA WHERE UNIQUEID=") +
                         QString::number(aa))
                  .toString(),
              QStringLiteral("wsfe|P|0|DEMO|TERMINAL-DE-PRU"));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT XMLDEVUELTO FROM AFIPWSAA")).toString(), QStringLiteral("<r/>"));
    // the complete insertion cuts the motive like the update
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT MOTIVO FROM AFIPWSFE WHERE COMPROBANTE='0000100000002'")).toString(),
              QStringLiteral("0123456789"));
    EXPECT_TRUE(ui().cajas.empty());
}

// InsertarAFIPWSFE answers with the sign of the id: positive for a row just made, negative for the
// row that already holds the key, and 0 when it got neither. The test changes one part of the
// request at a time to show what belongs to the key.
TEST_P(Logs, ResendKeyFindsTheNewestRowOfTheVoucher)
{
    const qint32 a = InsertarAFIPWSFE(Voucher(), QStringLiteral("S"));
    ASSERT_GT(a, 0);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR||'|'||IDWSAA||'|'||MODO||'|'||ACCION"), a),
              QStringLiteral("S|0|7|P|CAE Solicitar"));
    EXPECT_TRUE(Nulo(QStringLiteral("XMLENVIADO"), a));
    // Client and letter differ but number and voucher code stay, and the first row is still found.
    // Those two fields are therefore not part of the key.
    ClsCtacliWSFE otro = Voucher();
    otro.NROREALCLI = QStringLiteral("C999");
    otro.LETRA = QStringLiteral("B");
    EXPECT_EQ(InsertarAFIPWSFE(otro, QStringLiteral("S")), -a);
    // another environment or action is another request
    Types::ParametrosEmpresa.WSModo = QStringLiteral("T");
    const qint32 t = InsertarAFIPWSFE(Voucher(), QStringLiteral("G"));
    EXPECT_GT(t, a);
    Types::ParametrosEmpresa.WSModo = QStringLiteral("P");
    ClsCtacliWSFE fce = Voucher();
    fce.ACCION = QStringLiteral("FCE Aceptar");
    EXPECT_GT(InsertarAFIPWSFE(fce, QStringLiteral("S")), t);
    // a newer row of the same key wins
    ASSERT_TRUE(InsertarAFIPWSFEXML(Voucher(), QString(), QString(), QStringLiteral("A"), QString(), QStringLiteral("N"), 0, QString()));
    // The complete insertion reports only success, so the new id has to be read back. It also
    // added its row although the key was already taken, unlike InsertarAFIPWSFE.
    const qint32 nuevo = base.Valor(QStringLiteral("SELECT MAX(ID) FROM AFIPWSFE")).toInt();
    EXPECT_EQ(InsertarAFIPWSFE(Voucher(), QStringLiteral("S")), -nuevo);
    // The four are the first row, the one in mode T, the one with the other action and the
    // complete insertion. The two calls that returned a negative id added nothing.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE")).toInt(), 4);
}

// Updates one row twice: first with every kind of value, then with mostly empty ones, to tell the
// columns that are overwritten from the one that is kept.
TEST_P(Logs, UpdateRules)
{
    const qint32 id = InsertarAFIPWSFE(Voucher(), QStringLiteral("S"));
    ASSERT_GT(id, 0);
    ClsCtacliWSFE r = Voucher();
    r.LETRA = QStringLiteral("B");
    const QString enviado = QStringLiteral("<Auth><Token>SECRETO</Token><Sign>FIRMA</Sign><Cuit>20</Cuit></Auth>");
    ASSERT_TRUE(ActualizoAFIPWSFE(id, enviado, QStringLiteral("<r>1</r>"), QStringLiteral("A"), QStringLiteral("10217;10218;1"),
                                  QStringLiteral("N"), 0, QString(), r));
    // Kept for comparison after the second update. The contents of Token and Sign must be gone
    // from the stored request, while the rest, such as Cuit, stays readable.
    const QString xml = Fila(QStringLiteral("XMLENVIADO"), id);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Cuit>20</Cuit>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("SECRETO")));
    EXPECT_FALSE(xml.contains(QStringLiteral("FIRMA")));
    // The motive is cut to ten characters, even in the middle of a code: 10217;10218;1 becomes
    // 10217;1021.
    EXPECT_EQ(Fila(QStringLiteral("MOTIVO"), id), QStringLiteral("10217;1021"));
    EXPECT_EQ(Fila(QStringLiteral("LETRA"), id), QStringLiteral("B"));
    // An empty description is stored as NULL, not as an empty string.
    EXPECT_TRUE(Nulo(QStringLiteral("DESCRIPCIONERROR"), id));
    // a blank request keeps the stored one; the rest is written
    ASSERT_TRUE(ActualizoAFIPWSFE(id, QStringLiteral("  "), QString(), QStringLiteral("E"), QString(), QString(), -2147012894,
                                  QStringLiteral("tiempo"), r));
    EXPECT_EQ(Fila(QStringLiteral("XMLENVIADO"), id), xml);
    // Only the request is protected from blanks. The empty answer and the empty motive replace the
    // earlier values with NULL.
    EXPECT_TRUE(Nulo(QStringLiteral("XMLDEVUELTO"), id));
    EXPECT_TRUE(Nulo(QStringLiteral("MOTIVO"), id));
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO||'|'||CODIGOERROR||'|'||DESCRIPCIONERROR"), id),
              QStringLiteral("E|-2147012894|tiempo"));
}

TEST_P(Logs, ALoggedRequestThatTimedOutIsResentAsAQuery)
{
    ServicioFalso servidor;
    ASSERT_TRUE(servidor.Iniciado()) << servidor.Error().toStdString();
    const QString b = servidor.Base();
    // Every pair of hosts points to the local server, so the request stays there whichever service
    // or mode is chosen.
    HostsActuales = {{b, b}, {b, b}, {b, b}, {b, b}, {b, b}};
    TransporteHttp::AjustesActuales = {servidor.CA(), 3000, 300};
    ConstantesInicio::CarpetaEmpresa = Carpeta();
    servidor.Responder(200, QStringLiteral("<r/>"), 1.5);
    // The row is written before the request goes out, so a trace of the attempt exists even if no
    // answer arrives.
    const qint32 id = InsertarAFIPWSFE(Voucher(), QStringLiteral("S"));
    ASSERT_GT(id, 0);
    QString respuesta, descripcion;
    qint32 numero = 0;
    EXPECT_FALSE(ConsumirServicioWeb(Identidad::Op::FEv1Parametros, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("<pedido/>"), respuesta, numero,
                                     descripcion));
    EXPECT_EQ(numero, TransporteHttp::ErrorTiempoAgotado);
    EXPECT_TRUE(ActualizoAFIPWSFE(id, QStringLiteral("<pedido/>"), respuesta, QStringLiteral("E"), QString(), QString(), numero,
                                  descripcion, Voucher()));
    // The client must not repeat the request by itself after the time-out, because the service may
    // have handled the first one.
    EXPECT_EQ(servidor.Pedidos().size(), 1);
    // A row marked E still holds its key. The next attempt gets the negative id and so learns that
    // this voucher was already sent, instead of starting as if it were new.
    EXPECT_EQ(InsertarAFIPWSFE(Voucher(), QStringLiteral("S")), -id);
    EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id), QStringLiteral("E"));
    // TearDown does not touch these globals, so the test clears them itself.
    HostsActuales = {};
    TransporteHttp::AjustesActuales = {};
}

// ---------------------------------------------------------------------------
// Two processes issuing one voucher at once.

namespace {

// Body of each child process. It has no fixture, so it opens the parent's database from the
// environment variables and prepares the globals itself. The id goes back through the output; the
// exit code is 1 if opening or writing fails, 2 if the insertion gave 0, and 0 otherwise.
int TrabajadorVoucher()
{
    Soporte::EntornoGuionado entorno;
    PruebaLogs::Base base;
    QString error;
    if (!base.Abrir(PruebaLogs::MotorDeNombre(qEnvironmentVariable("RIVI_AFIP_MOTOR")), qEnvironmentVariable("RIVI_AFIP_BASE"),
                    &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    clsConexion::EsperaBloqueoMs = 10;
    Preparar();
    // both start together
    Soporte::EsperarSenal();
    const qint32 id = InsertarAFIPWSFE(Voucher(), QStringLiteral("S"));
    if (!Soporte::EscribirSalida(QByteArray::number(id))) return 1;
    return id == 0 ? 2 : 0;
}

// Registers the worker under the name that the parent passes to CorrerALaVez; the two strings must
// match.
const Soporte::Trabajador kTrabajador(QStringLiteral("voucher_afip"), TrabajadorVoucher);

} // namespace

TEST_P(Logs, TwoProcessesIssuingOneVoucherGetOneNewRowAndOneResend)
{
    QList<QByteArray> salidas;
    // Both children receive the same engine and database name, so they compete for the same key.
    ASSERT_TRUE(Soporte::CorrerALaVez(QStringLiteral("voucher_afip"), 2, Carpeta(), [&](int, QProcessEnvironment& env) {
                                          env.insert(QStringLiteral("RIVI_AFIP_MOTOR"), QLatin1String(PruebaLogs::NombreMotor(GetParam())));
                                          env.insert(QStringLiteral("RIVI_AFIP_BASE"), base.Nombre());
                                      },
                                      salidas));
    const int a = salidas[0].toInt();
    const int b = salidas[1].toInt();
    // One process gets n and the other -n, for example 1 and -1, which add up to 0. Two failures
    // would also give 0 + 0, hence the separate check that the id is not 0.
    EXPECT_EQ(a + b, 0) << a << " " << b;
    EXPECT_NE(a, 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE")).toInt(), 1);
}

// The ticket has to stay whole in the table but must not reach the log files. The test covers both
// ways a statement gets there, the trace of those that run and the error text of one that fails,
// with escaped and with plain tags.
TEST_P(Logs, TheTicketKeptForOtherTerminalsIsTracedRedacted)
{
    auto& d = ConstantesInicio::ConexionGestionDatos;
    d->SetDirectorioEmpresa(Carpeta());
    d->SetArchivoDeLog(Carpeta() + QStringLiteral("errores.log"));
    d->SetTrazaInsert(true);
    d->SetTrazaUpdate(true);
    const qint32 aa = InsertarAFIPWSAA(QStringLiteral("wsfe"), QStringLiteral("P"));
    ASSERT_GT(aa, 0);
    // the answer as the login service gives it: the ticket escaped inside the envelope
    const QString respuesta =
        QStringLiteral("<soapenv:Envelope><soapenv:Body><loginCmsResponse><loginCmsReturn>&lt;loginTicketResponse&gt;"
                       "&lt;credentials&gt;&lt;token&gt;TOKENSECRETO&lt;/token&gt;&lt;sign&gt;FIRMASECRETA&lt;/sign&gt;"
                       "&lt;/credentials&gt;&lt;/loginTicketResponse&gt;</loginCmsReturn></loginCmsResponse>"
                       "</soapenv:Body></soapenv:Envelope>");
    ASSERT_TRUE(ActualizoAFIPWSAA(aa, 46000.5, 46001.0, QStringLiteral("<loginTicketRequest/>"), respuesta, 0, QString()));
    // a statement that fails shows its text in the error log
    ConstantesInicio::NombreComputadoraSesion = QStringLiteral("X");
    d->SetMostrarErrores(false);
    qint32 afectados = 0;
    // The unknown column makes the statement fail, and WHERE 1=0 would spare the rows in any case.
    // The secret stands between plain tags here, unlike the escaped ones in the answer above.
    EXPECT_FALSE(RutinasBaseDatos::EjecutarCR(
        QStringLiteral("UPDATE AFIPWSAA SET NOCOLUMNA='<token>OTROSECRETO</token>' WHERE 1=0"), *d, QStringLiteral("AFIPWSAA"),
        afectados));
    // the row keeps the ticket for other terminals
    const QString fila = base.Valor(QStringLiteral("SELECT XMLDEVUELTO FROM AFIPWSAA WHERE UNIQUEID=") + QString::number(aa)).toString();
    EXPECT_TRUE(fila.contains(QStringLiteral("TOKENSECRETO")));
    QString todo;
    for (const QFileInfo& f : QDir(Carpeta()).entryInfoList({QStringLiteral("*.log")}, QDir::Files))
        todo += QString::fromLatin1(Soporte::LeerBytes(f.filePath()));
    // These checks come first because the absence of the secrets would prove nothing if the
    // statements had not been logged at all.
    EXPECT_TRUE(todo.contains(QStringLiteral("UPDATE AFIPWSAA SET"))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("&lt;token&gt;****&lt;/token&gt;")));
    EXPECT_TRUE(todo.contains(QStringLiteral("NOCOLUMNA")));
    for (const char* secreto : {"TOKENSECRETO", "FIRMASECRETA", "OTROSECRETO"}) EXPECT_FALSE(todo.contains(QLatin1String(secreto)));
}

// The engine name becomes the suffix of each test name, so it must be unique and hold only
// characters that googletest accepts.
INSTANTIATE_TEST_SUITE_P(Motores, Logs, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// On SQLite the logs live in their own file beside the main one; the
// program makes it from its built-in scripts when it is missing.
TEST(LogsAparte, TheLogFileIsMadeWhenMissingAndTheMainFileHoldsNoLog)
{
    Soporte::EntornoGuionado entorno;
    QTemporaryDir dir;
    const QString principal = dir.filePath(QStringLiteral("empresa.db"));
    // SQLite takes a file of zero bytes as a valid empty database, so the main file exists but has
    // no tables.
    Soporte::EscribirBytes(principal, QByteArray());
    PruebaLogs::Base base;
    QString error;
    ASSERT_TRUE(base.Abrir(Motor::Sqlite, principal, &error)) << error.toStdString();
    // The name comes from the main file: empresa.db gets empresa.afipws.db in the same folder.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("empresa.afipws.db"))));
    Preparar();
    EXPECT_GT(InsertarAFIPWSFE(Voucher(), QStringLiteral("S")), 0);
    EXPECT_GT(InsertarAFIPWSAA(QStringLiteral("wsfe"), QStringLiteral("P")), 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWS.AFIPWSFE")).toInt(), 1);
    // main.sqlite_master lists only the objects of the main file, so 0 shows that the log tables
    // were made in the attached one.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master WHERE name LIKE 'AFIPWS%'")).toInt(), 0);
    // a second attach is harmless
    EXPECT_TRUE(EsquemaSql::AdjuntarAparte(*base.datos, QString::fromLatin1(EsquemaSql::CarpetaInterna)));
}
