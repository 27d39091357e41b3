// The error box, the error log, the SQL trace and the fatal path on
// PostgreSQL: the same entries as on SQLite, only the server's own error
// text and the time stamps vary.
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/clsConexion.h"
#include "platform/Ansi.h"
#include "support/Soporte.h"

#include <QRegularExpression>

namespace RB = RutinasBaseDatos;
namespace CI = ConstantesInicio;

namespace {

// Connections, settings and the mail hook are globals that outlive a test, so the fixture resets
// them on both sides of each one.
class AceptacionPg : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        CI::RestableceGlobales();
        RutinasGenerales::ModoConsulta.clear();
    }
    void TearDown() override
    {
        CI::CierraConexiones();
        CI::RestableceGlobales();
        // The hook installed by a test captures that test's local variables by reference, so it
        // must not remain after the test ends.
        RB::FRMMailMAPISend = nullptr;
        RutinasGenerales::MailErrores.clear();
        Soporte::PruebaConUi::TearDown();
    }

    // A connection to a fresh database of the test server, with a known
    // user, machine and program version for the log header.
    std::shared_ptr<clsConexion> Abrir(const QString& base)
    {
        auto con = std::make_shared<clsConexion>();
        con->SetTipoDeBase(QStringLiteral("POSTGRESQL"));
        con->SetVersionBaseDeDatos(QStringLiteral("15"));
        con->SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
        con->SetEntrecomilladorFecha(QStringLiteral("'"));
        // Server and port travel together in the data source as host:port.
        con->SetDataSource(Soporte::ValorPostgres(QStringLiteral("host")) + QLatin1Char(':') +
                           Soporte::ValorPostgres(QStringLiteral("port")));
        con->SetInitialCatalog(base);
        con->SetUserID(Soporte::ValorPostgres(QStringLiteral("user")));
        con->SetDirectorioEmpresa(Carpeta());
        con->SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
        // The folder is passed without its final slash, and the three numbers come out as "1.2.3"
        // at the head of each log entry.
        con->SetAppLlamadora({Carpeta().chopped(1), QStringLiteral("Rivi12"), 1, 2, 3});
        con->SetAppUserLoggin(QStringLiteral("PEPE"));
        con->SetComputerName(QStringLiteral("PC1"));
        con->SetUserName(QStringLiteral("juan"));
        // A function that returns a value cannot use ASSERT, so a failed opening is only recorded
        // here and callers check the state themselves where it matters.
        EXPECT_TRUE(con->OpenDB(QStringLiteral("Prueba")));
        return con;
    }

    // Replaces each date and time with a fixed word so that whole entries can be compared byte by
    // byte. Latin-1 maps each byte to one character and back, so Windows-1252 bytes such as 0x80
    // come through unchanged.
    static QByteArray SinFecha(QByteArray b)
    {
        static const QRegularExpression re(QStringLiteral(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"));
        return QString::fromLatin1(b).replace(re, QStringLiteral("FECHA")).toLatin1();
    }
};

TEST_F(AceptacionPg, SentenciaFallidaBoxLogYTraza)
{
    RIVI_REQUIERE_POSTGRES();
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("aceptacion"));
    ASSERT_FALSE(base.isEmpty());
    auto con = Abrir(base);
    ASSERT_EQ(con->State(), 1);
    con->SetTrazaInsert(true);
    // Set once the connection is already open, so it plays no part in the login; the statement
    // below carries the same text as a value to show that it is hidden there too.
    con->SetPassword(QStringLiteral("secreto1"));   // masked in every entry
    // The ñ and the euro sign check the encoding of the files: Windows-1252 writes them as the
    // single bytes F1 and 80, and Latin-1 has no euro sign.
    const QString sql = QStringLiteral("INSERT INTO NOEXISTE (N, C) VALUES ('Año €', 'secreto1')");
    EXPECT_FALSE(con->Execute(sql, QStringLiteral("Graba")));
    EXPECT_TRUE(con->ErrorLevantado());
    EXPECT_EQ(con->ErrNumber(), -2147467259);
    EXPECT_EQ(con->ErrSource(), QStringLiteral("QPSQL"));
    // The server's own text: whatever its language, one line naming the table.
    const QString texto = con->ErrDescription();
    EXPECT_TRUE(texto.contains(QStringLiteral("noexiste"), Qt::CaseInsensitive)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QLatin1Char('\n'))) << texto.toStdString();

    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Graba"));
    EXPECT_EQ(ui().cajas[0].estilo, Interfaz::vbCritical);
    // The box joins the server's message, which varies with its language, to the number, origin
    // and SQL state, which do not and can be compared literally.
    EXPECT_EQ(ui().cajas[0].texto, texto + QStringLiteral("\r\n\r\nError Nº: -2147467259\r\n\r\n"
                                                          "(Origen: QPSQL)\r\n(Estado de SQL: 42P01)\r\n"
                                                          "(Error nativo: 0)\r\n"));

    const QByteArray log = Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12.log"));
    // One entry is a header, the operation with its error, the origin, the statement and a blank
    // line. A hexadecimal escape in a literal runs on through any hex digits that follow, so \xF1
    // is safe before the "o" but would swallow a letter from a to f.
    const QByteArray esperado =
        "1.2.3 FECHA Usuario: PEPE PC Name: PC1 Usuario de red: juan ADO Version: Qt Sql " + QByteArray(qVersion()) +
        "\r\n"
        "       Operacion: Graba Error Nro.:-2147467259  Descripcion: " + Ansi::Codificar(texto) + "\r\n"
        "       Origen: QPSQL  Estado de SQL: 42P01   Error nativo: 0\r\n"
        "       Sentencia: INSERT INTO NOEXISTE (N, C) VALUES ('A\xF1o \x80', '****')\r\n"
        "\r\n";
    EXPECT_EQ(SinFecha(log), esperado);

    const QByteArray traza = Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12Traza.log"));
    // The trace goes to a second file named after the log. It records the sending and the reply as
    // separate blocks, and for a failure it says only that there was an error; the details are in
    // the log.
    const QByteArray esperadaTraza =
        "Enviado: FECHA Usuario: PEPE PC Name: PC1 Usuario de red: juan\r\n"
        "Sentencia: INSERT INTO NOEXISTE (N, C) VALUES ('A\xF1o \x80', '****')\r\n"
        "\r\n"
        "Respuesta de: FECHA Usuario: PEPE PC Name: PC1 Usuario de red: juan\r\n"
        "Resultado: ** Error **\r\n"
        "\r\n"
        "\r\n";
    EXPECT_EQ(SinFecha(traza), esperadaTraza);
}

TEST_F(AceptacionPg, TrazaDeLecturasYSentencias)
{
    RIVI_REQUIERE_POSTGRES();
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("aceptacion"));
    ASSERT_FALSE(base.isEmpty());
    auto con = Abrir(base);
    // The table is created before any trace is switched on, so it must not show up in the file.
    ASSERT_TRUE(con->Execute(QStringLiteral("CREATE TABLE T (A INTEGER)")));
    con->SetTrazaSelect(true);
    con->SetTrazaUpdate(true);
    ASSERT_TRUE(con->Execute(QStringLiteral("INSERT INTO T VALUES (1)")));   // no insert trace
    ASSERT_TRUE(con->Execute(QStringLiteral("INSERT INTO T VALUES (2)")));
    Recordset rs;
    ASSERT_TRUE(con->OpenRecordset(QStringLiteral("SELECT A FROM T"), rs, 3, 2));
    con->CloseRecordset(rs);
    // Starts at -1 so that the 2 below can only be the count written by Execute.
    qint32 n = -1;
    // The leading blanks and lower case check that the statement is still recognised as an update,
    // while the trace keeps the text exactly as given.
    ASSERT_TRUE(con->Execute(QStringLiteral("   update T set A=A+1"), QString(), &n));
    EXPECT_EQ(n, 2);
    const QByteArray traza = SinFecha(Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12Traza.log")));
    const QByteArray sello = "FECHA Usuario: PEPE PC Name: PC1 Usuario de red: juan\r\n";
    // The whole file is compared, so the two inserts, whose trace is off, are also proved absent.
    // The read reports the rows read and the update the rows affected.
    EXPECT_EQ(traza, "Enviado: " + sello + "Sentencia: SELECT A FROM T\r\n\r\n" + "Respuesta de: " + sello +
                         "Resultado: Registro(s) Leido(s): 2\r\n\r\n\r\n" + "Enviado: " + sello +
                         "Sentencia:    update T set A=A+1\r\n\r\n" + "Respuesta de: " + sello +
                         "Resultado: 2 Registro(s) Afectado(s)\r\n\r\n\r\n");
    // Without errors the error log is not even created.
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("Rivi12.log")));
}

// A failed read through the wrapper ends the run: one box, the mail offered,
// the entry in the log, every connection closed.
TEST_F(AceptacionPg, LecturaFallidaEsFatal)
{
    RIVI_REQUIERE_POSTGRES();
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("aceptacion"));
    ASSERT_FALSE(base.isEmpty());
    RutinasGenerales::MailErrores = QStringLiteral("soporte@example.com");
    int mails = 0;
    QString asunto;
    // Takes the place of the mail form: it counts the calls, keeps the subject and reports success
    // without sending anything.
    RB::FRMMailMAPISend = [&](const QString&, const QString& a, const QString&, bool, QString& r, const QString&) {
        ++mails;
        asunto = a;
        r = QStringLiteral("Correo enviado");
        return qint32(0);
    };
    CI::TipoBaseDatos = QStringLiteral("POSTGRESQL");
    CI::ConexionGestion = Abrir(base);
    // The second connection takes no part in the failed read; it is opened to show that the fatal
    // path closes it as well.
    CI::ConexionContable = Abrir(base);
    auto& c = *CI::ConexionGestion;
    // The connection's own box is turned off, so the single critical box counted below is the one
    // shown by the wrapper.
    c.SetMostrarErrores(false);
    ui().respuestas = {Interfaz::vbYes};   // send the error mail
    Recordset rs;
    bool terminado = false;
    // Under test the end of the program arrives as an exception that carries the exit code, so the
    // state left behind can still be examined.
    try {
        RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM NO_EXISTE"), 3, 2, c);
    } catch (const Proceso::FinInterceptado& fin) {
        terminado = true;
        EXPECT_NE(fin.codigo, 0);
    }
    ASSERT_TRUE(terminado) << "a failed read must end the run";
    int criticas = 0;
    // 0x70 keeps only the icon bits of the style; without the mask, a critical box with button
    // flags would not compare equal.
    for (const auto& caja : ui().cajas)
        if ((caja.estilo & 0x70) == Interfaz::vbCritical) ++criticas;
    EXPECT_EQ(criticas, 1);
    const auto& caja = ui().cajas.front();
    EXPECT_EQ(caja.titulo, QStringLiteral("Abrir Recordset"));
    // This box stops after the origin, without the SQL state and native error that the
    // connection's own box shows; the log entry still has both.
    EXPECT_TRUE(caja.texto.endsWith(QStringLiteral("\r\n\r\nError Nº: -2147467259\r\n\r\n(Origen: QPSQL)\r\n")))
        << caja.texto.toStdString();
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Enviar el error por E-Mail")));
    EXPECT_EQ(mails, 1);
    EXPECT_TRUE(asunto.endsWith(QStringLiteral(" Abrir Recordset"))) << asunto.toStdString();
    EXPECT_EQ(CI::ConexionGestion->State(), 0);
    EXPECT_EQ(CI::ConexionContable->State(), 0);
    const QByteArray log = Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12.log"));
    EXPECT_TRUE(log.contains("       Origen: QPSQL  Estado de SQL: 42P01   Error nativo: 0\r\n")) << log.constData();
    EXPECT_TRUE(log.contains("       Sentencia: SELECT * FROM NO_EXISTE\r\n\r\n")) << log.constData();
}

// A failed statement through the wrapper reports and returns False: the run goes on.
TEST_F(AceptacionPg, SentenciaFallidaNoTermina)
{
    RIVI_REQUIERE_POSTGRES();
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("aceptacion"));
    ASSERT_FALSE(base.isEmpty());
    CI::ConexionGestion = Abrir(base);
    auto& c = *CI::ConexionGestion;
    EXPECT_FALSE(RB::Ejecutar(QStringLiteral("DELETE FROM NO_EXISTE"), c, QStringLiteral("Borrar")));
    // The failure leaves the connection open, unlike a failed read, which closes both connections.
    EXPECT_EQ(c.State(), 1);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Borrar"));
    // the connection still answers
    EXPECT_TRUE(RB::Ejecutar(QStringLiteral("CREATE TABLE T (A INTEGER)"), c, QStringLiteral("Crear")));
}

} // namespace
