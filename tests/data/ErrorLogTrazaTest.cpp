// The error box, the error log and the SQL trace of a connection, byte for byte.
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Gives each test an open SQLite connection with fixed user, computer and program names, so that
// the log and the trace can be compared as whole texts. Only the date varies, and SinFecha takes
// it out. Each test then sets its own trace switches, provokes a result and reads back the boxes
// and files.
class ErrorLogTraza : public Soporte::PruebaConUi {
protected:
    // Overrides the base set-up, so it has to call it explicitly. The settings come before OpenDB,
    // and a failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        archivo_ = Carpeta() + QStringLiteral("base.db");
        Soporte::ApuntaSqlite(con_, archivo_);
        con_.SetDirectorioEmpresa(Carpeta());
        con_.SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
        // The program's folder is passed without its final separator, which chopped(1) removes.
        // The three numbers open each log entry as "1.2.3".
        con_.SetAppLlamadora({Carpeta().chopped(1), QStringLiteral("Rivi12"), 1, 2, 3});
        con_.SetAppUserLoggin(QStringLiteral("PEPE"));
        con_.SetComputerName(QStringLiteral("PC1"));
        con_.SetUserName(QStringLiteral("juan"));
        ASSERT_TRUE(con_.OpenDB());
        // Runs before any trace switch is turned on, so it leaves nothing in the trace file that
        // the tests compare.
        ASSERT_TRUE(con_.Execute(QStringLiteral("CREATE TABLE T (A INTEGER)")));
    }

    // The date and time of an entry, replaced by a fixed mark.
    static QByteArray SinFecha(QByteArray b)
    {
        // Latin-1 maps each byte to one character and back, so bytes such as 0x80 survive the
        // replacement and the comparison stays exact.
        static const QRegularExpression re(QStringLiteral(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"));
        return QString::fromLatin1(b).replace(re, QStringLiteral("FECHA")).toLatin1();
    }

    QString archivo_;
    clsConexion con_;
};

TEST_F(ErrorLogTraza, SentenciaFallidaEnSqlite)
{
    con_.SetTrazaInsert(true);
    // Set after the connection is open, so it plays no part in opening it. It is there to be found
    // in the statement: both files must show **** in its place.
    con_.SetPassword(QStringLiteral("secreto1"));
    const QString sql = QStringLiteral("INSERT INTO NOEXISTE (N, C) VALUES ('Año €', 'secreto1')");
    EXPECT_FALSE(con_.Execute(sql, QStringLiteral("Graba")));
    EXPECT_TRUE(con_.ErrorLevantado());
    EXPECT_EQ(con_.ErrNumber(), -2147467259);
    EXPECT_EQ(con_.ErrDescription(), QStringLiteral("no such table: NOEXISTE"));
    EXPECT_EQ(con_.ErrSource(), QStringLiteral("QSQLITE"));

    // One failure, one box. Its title is the operation name passed to Execute.
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Graba"));
    EXPECT_EQ(ui().cajas[0].estilo, Interfaz::vbCritical);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("no such table: NOEXISTE\r\n\r\nError Nº: -2147467259\r\n\r\n"
                                                  "(Origen: QSQLITE)\r\n(Error nativo: 1)\r\n"));

    const QByteArray log = Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12.log"));
    // The files are written in Windows-1252: ñ is the byte F1 and € the byte 80. A negative number
    // follows "Error Nro.:" directly, while a positive one has a blank where the sign would be.
    // The Qt version is read at run time, so the text holds with whichever library is installed.
    const QByteArray esperado =
        "1.2.3 FECHA Usuario: PEPE PC Name: PC1 Usuario de red: juan ADO Version: Qt Sql " + QByteArray(qVersion()) +
        "\r\n"
        "       Operacion: Graba Error Nro.:-2147467259  Descripcion: no such table: NOEXISTE\r\n"
        "       Origen: QSQLITE  Estado de SQL:    Error nativo: 1\r\n"
        "       Sentencia: INSERT INTO NOEXISTE (N, C) VALUES ('A\xF1o \x80', '****')\r\n"
        "\r\n";
    EXPECT_EQ(SinFecha(log), esperado);

    // The trace goes beside the log, under the same name with "Traza" added before the extension.
    const QString rutaTraza = Carpeta() + QStringLiteral("Rivi12Traza.log");
    const QByteArray traza = Soporte::LeerBytes(rutaTraza);
    const QByteArray esperadaTraza =
        "Enviado: FECHA Usuario: PEPE PC Name: PC1 Usuario de red: juan\r\n"
        "Sentencia: INSERT INTO NOEXISTE (N, C) VALUES ('A\xF1o \x80', '****')\r\n"
        "\r\n"
        "Respuesta de: FECHA Usuario: PEPE PC Name: PC1 Usuario de red: juan\r\n"
        "Resultado: ** Error **\r\n"
        "\r\n"
        "\r\n";
    EXPECT_EQ(SinFecha(traza), esperadaTraza);
    // the answer repeats the stamp of the question
    const QList<QByteArray> lineas = traza.split('\n');
    // Drops the labels to compare the stamps alone: "Enviado: " has 9 characters and "Respuesta
    // de: " has 14. It uses the raw bytes, since after SinFecha any two dates would look equal.
    EXPECT_EQ(lineas[0].mid(9), lineas[3].mid(14));

    // Files the program writes for itself: owner and group only.
    for (const QString& r : {Carpeta() + QStringLiteral("Rivi12.log"), rutaTraza}) {
        // Both files hold statements with their data, so other users of the machine may neither
        // read nor write them, while the group keeps its read access.
        const auto p = QFileInfo(r).permissions();
        EXPECT_FALSE(p & (QFileDevice::ReadOther | QFileDevice::WriteOther)) << qPrintable(r);
        EXPECT_TRUE(p & QFileDevice::ReadGroup);
    }
}

TEST_F(ErrorLogTraza, NumeroPositivoYSinSentencia)
{
    // A transaction failure: no statement line; the trace answer has no stamp line.
    con_.SetTrazaTransaccion(true);
    con_.SetMostrarErrores(false);
    // Closing first makes the start of a transaction fail without needing a faulty statement.
    con_.CloseDB();
    EXPECT_TRUE(con_.Transaction(2));   // nothing open: nothing happens
    EXPECT_FALSE(con_.Transaction(0));
    // Turning the boxes off silences only the screen: the error is still raised, logged and
    // traced.
    EXPECT_TRUE(con_.ErrorLevantado());
    EXPECT_EQ(con_.ErrNumber(), 3704);
    EXPECT_TRUE(ui().cajas.empty());   // MostrarErrores off: no box
    const QByteArray log = SinFecha(Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12.log")));
    // The blank before 3704 is the place of the sign, which the negative number of the test above
    // fills.
    EXPECT_TRUE(log.contains("       Operacion: Transaccion [Comenzar] Error Nro.: 3704  Descripcion: "));
    EXPECT_FALSE(log.contains("Sentencia:"));
    EXPECT_TRUE(log.endsWith("Error nativo: 0\r\n\r\n"));
    const QByteArray traza = SinFecha(Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12Traza.log")));
    EXPECT_EQ(traza, QByteArray("Enviado: FECHA Usuario: PEPE PC Name: PC1 Usuario de red: juan\r\n"
                                "Sentencia: Transaccion [Comenzar]\r\n\r\n"
                                "Resultado: ** Error en Transaccion **\r\n\r\n\r\n"));
}

// Each kind of statement has its own switch. With those for reads and updates on, the two inserts
// must leave no line in the trace.
TEST_F(ErrorLogTraza, TrazaDeLecturasYSentencias)
{
    con_.SetTrazaSelect(true);
    con_.SetTrazaUpdate(true);
    ASSERT_TRUE(con_.Execute(QStringLiteral("INSERT INTO T VALUES (1)")));   // no insert trace
    ASSERT_TRUE(con_.Execute(QStringLiteral("INSERT INTO T VALUES (2)")));
    Recordset rs;
    ASSERT_TRUE(con_.OpenRecordset(QStringLiteral("SELECT A FROM T"), rs, 3, 2));
    // Starts at -1, a count no statement returns, so the 2 has to come from the call.
    qint32 n = -1;
    // The kind is recognised in spite of the blanks in front and the small letters, and the trace
    // keeps the text as written: three blanks follow the usual one after "Sentencia:".
    ASSERT_TRUE(con_.Execute(QStringLiteral("   update T set A=A+1"), QString(), &n));
    EXPECT_EQ(n, 2);
    const QByteArray traza = SinFecha(Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12Traza.log")));
    const QByteArray sello = "FECHA Usuario: PEPE PC Name: PC1 Usuario de red: juan\r\n";
    EXPECT_EQ(traza, "Enviado: " + sello + "Sentencia: SELECT A FROM T\r\n\r\n" +
                         "Respuesta de: " + sello + "Resultado: Registro(s) Leido(s): 2\r\n\r\n\r\n" +
                         "Enviado: " + sello + "Sentencia:    update T set A=A+1\r\n\r\n" +
                         "Respuesta de: " + sello + "Resultado: 2 Registro(s) Afectado(s)\r\n\r\n\r\n");
    // The log is created by the first error and not by opening the connection.
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("Rivi12.log")));
}

TEST_F(ErrorLogTraza, LogEnCarpetaImposibleVaALaDelPrograma)
{
    // The fallback folder has to exist, since it is where the entry ends up once the configured
    // path cannot be opened.
    QDir().mkpath(Carpeta() + QStringLiteral("prog"));
    con_.SetAppLlamadora({Carpeta() + QStringLiteral("prog"), QStringLiteral("Rivi12"), 1, 0, 0});
    con_.SetArchivoDeLog(Carpeta() + QStringLiteral("no/existe/Rivi12.log"));
    EXPECT_FALSE(con_.Execute(QStringLiteral("SELEC mal")));
    // The first box is the failed statement, titled "Execute" for lack of an operation name; the
    // second tells that the log could not be written where it was asked for.
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Execute"));
    EXPECT_EQ(ui().cajas[1].titulo, QStringLiteral("Grabando Archivo Log de Errores"));
    const QByteArray log = Soporte::LeerBytes(Carpeta() + QStringLiteral("prog/Rivi12.log"));
    EXPECT_TRUE(log.contains("       Sentencia: SELEC mal\r\n\r\n"));
    EXPECT_TRUE(log.startsWith("1.0.0 "));
}

TEST_F(ErrorLogTraza, LogPorDefectoEnLaCarpetaDeLaEmpresa)
{
    // With an empty name the path is built from the company's folder and the program's name, and
    // can be read back afterwards.
    con_.SetArchivoDeLog(QString());
    con_.SetClaseServidora(true);
    EXPECT_FALSE(con_.Execute(QStringLiteral("SELEC mal")));
    // A connection marked as a server class shows no box, but still writes its log.
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(con_.ArchivoDeLog(), Carpeta() + QStringLiteral("Rivi12.log"));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("Rivi12.log")));
}

// Only the engine name changes here; the open database stays SQLite. The test separates a failure
// in the database from one in translation, which stops the statement before the driver sees it.
TEST_F(ErrorLogTraza, TraduccionFallidaEsUnErrorSinEstado)
{
    con_.SetTipoDeBase(QStringLiteral("ACCESS"));
    Recordset rs;
    // a rewritten call without its comma
    EXPECT_FALSE(con_.OpenRecordset(QStringLiteral("SELECT RIGHT$(A) FROM T"), rs, 3, 2));
    EXPECT_TRUE(con_.ErrorLevantado());
    // the file engine's rules only rename: the call reaches SQLite and fails there
    con_.SetTipoDeBase(QStringLiteral("SQL SERVER"));
    EXPECT_FALSE(con_.Execute(QStringLiteral("UPDATE T SET A=LEN(RIGHT$(A))")));
    // The number comes from the translation step: RIGHT$ has no comma to cut at, even nested
    // inside LEN.
    EXPECT_EQ(con_.ErrNumber(), 5);
    // The origin is the program and not the driver, and the line with the native error is left out
    // because no database answered.
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Argumento o llamada a procedimiento no válida\r\n\r\nError Nº: 5\r\n\r\n"
                                                  "(Origen: Rivi12)\r\n"));
}

} // namespace
