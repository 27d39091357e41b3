// The lock between processes the logins and request logs take (one waits,
// the bound ends a wait with a message, the guard always releases), and the
// SQLite file the logs are kept in (owner and group only, every script of
// its name, an old file completed).
#include "BaseLogs.h"

#include "data/BloqueoNombrado.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/RutinasBaseDatos.h"
#include "einvoice/AFIPWS.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <sys/stat.h>

using PruebaLogs::Motor;

namespace {

const QString kNombre = AFIPWS::NombreBloqueoLogin(QStringLiteral("wsfe"), QStringLiteral("P"));

bool Esperar(const QString& archivo, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(archivo)) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(10);
    }
    return true;
}

// Takes the lock, says so, and holds it until told to let go.
int TrabajadorBloqueo()
{
    Soporte::EntornoGuionado entorno;
    PruebaLogs::Base base;
    QString error;
    if (!base.Abrir(PruebaLogs::MotorDeNombre(qEnvironmentVariable("RIVI_BLOQUEO_MOTOR")),
                    qEnvironmentVariable("RIVI_BLOQUEO_BASE"), &error, false)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // another workstation, another user
    base.datos->SetComputerName(qEnvironmentVariable("RIVI_BLOQUEO_EQUIPO", QStringLiteral("CAJA-2")));
    base.datos->SetAppUserLoggin(qEnvironmentVariable("RIVI_BLOQUEO_USUARIO", QStringLiteral("MARTA")));
    if (qEnvironmentVariableIsSet("RIVI_BLOQUEO_SILENCIO"))
        BloqueoNombrado::SilencioMs = qEnvironmentVariable("RIVI_BLOQUEO_SILENCIO").toLongLong();
    BloqueoNombrado b(base.datos, kNombre, 10000, false);
    if (!b.Tomado()) {
        std::fprintf(stderr, "%s\n", qPrintable(b.Error()));
        return 2;
    }
    Soporte::EscribirBytes(qEnvironmentVariable("RIVI_BLOQUEO_TOMADO"), "1");
    if (!Esperar(qEnvironmentVariable("RIVI_BLOQUEO_SOLTAR"), 60000)) return 3;
    // asked whether it still holds it: the answer and the reason
    if (qEnvironmentVariableIsSet("RIVI_BLOQUEO_VIGENTE")) {
        const bool vigente = b.Vigente();
        Soporte::EscribirBytes(qEnvironmentVariable("RIVI_BLOQUEO_VIGENTE"),
                               (vigente ? QByteArray("1\n") : QByteArray("0\n")) + b.Error().toUtf8());
        return 0;
    }
    QThread::msleep(300);   // the other side is already waiting
    return 0;
}

const Soporte::Trabajador kTrabajador(QStringLiteral("bloqueo_nombrado"), TrabajadorBloqueo);

mode_t Modo(const QString& archivo)
{
    struct stat st {};
    if (::stat(QFile::encodeName(archivo).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

} // namespace

class Bloqueo : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        BloqueoNombrado::SilencioMs = 120000;
        Soporte::PruebaConUi::TearDown();
    }
    // Another process that takes the lock as workstation CAJA-2, user MARTA,
    // says so, and holds it until told to let go; vigente: then it asks
    // whether it still holds it.
    void Tenedor(QProcess& p, bool vigente = false, const QString& equipo = QString(), const QString& usuario = QString())
    {
        auto env = QProcessEnvironment::systemEnvironment();
        if (!equipo.isEmpty()) env.insert(QStringLiteral("RIVI_BLOQUEO_EQUIPO"), equipo);
        if (!usuario.isEmpty()) env.insert(QStringLiteral("RIVI_BLOQUEO_USUARIO"), usuario);
        env.insert(QStringLiteral("RIVI_BLOQUEO_MOTOR"), QLatin1String(PruebaLogs::NombreMotor(GetParam())));
        env.insert(QStringLiteral("RIVI_BLOQUEO_BASE"), base.Nombre());
        env.insert(QStringLiteral("RIVI_BLOQUEO_TOMADO"), Carpeta() + QStringLiteral("tomado"));
        env.insert(QStringLiteral("RIVI_BLOQUEO_SOLTAR"), Carpeta() + QStringLiteral("soltar"));
        env.insert(QStringLiteral("RIVI_BLOQUEO_SILENCIO"), QString::number(BloqueoNombrado::SilencioMs));
        if (vigente) env.insert(QStringLiteral("RIVI_BLOQUEO_VIGENTE"), Carpeta() + QStringLiteral("vigente"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trabajador=bloqueo_nombrado")});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(Esperar(Carpeta() + QStringLiteral("tomado"), 60000)) << p.readAll().toStdString();
    }
    // What a waiter is told of a lock CAJA-2 took at about tomado (seconds
    // since 1970), freed by the server a bound after that workstation's last word.
    void Avisado(const QString& texto, qint64 tomado, const QString& cota)
    {
        const QString prefijo = QStringLiteral("No se pudo obtener el bloqueo ") + kNombre + QStringLiteral(": ");
        if (GetParam() == Motor::Sqlite) {
            EXPECT_EQ(texto, prefijo + QStringLiteral("otro proceso lo retiene."));
            return;
        }
        const QRegularExpression forma(
            QLatin1Char('^') + QRegularExpression::escape(prefijo) +
            QStringLiteral("lo retiene el equipo CAJA-2 \\((?:127\\.0\\.0\\.1|localhost)\\), usuario MARTA, desde el "
                           "(\\d\\d/\\d\\d/\\d{4}) a las (\\d\\d:\\d\\d:\\d\\d)\\. Espere a que termine y vuelva a "
                           "intentarlo; si ese equipo se apagó o perdió la conexión, el servidor libera el bloqueo a "
                           "más tardar ") +
            QRegularExpression::escape(cota) + QStringLiteral(" después de su última comunicación\\.$"));
        const auto m = forma.match(texto);
        ASSERT_TRUE(m.hasMatch()) << texto.toStdString();
        const QDateTime desde =
            QDateTime::fromString(m.captured(1) + QLatin1Char(' ') + m.captured(2), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        EXPECT_LE(std::abs(desde.toSecsSinceEpoch() - tomado), 5) << texto.toStdString();
    }
    PruebaLogs::Base base;
};

TEST_P(Bloqueo, AnotherProcessWaitsForTheLockAndTheBoundEndsAWaitWithAMessage)
{
    QProcess p;
    const qint64 antes = QDateTime::currentSecsSinceEpoch();
    Tenedor(p);
    if (HasFatalFailure()) return;
    {
        // held elsewhere: the bound ends the wait, with the reason in a box:
        // which workstation holds it, since when, and what to do
        BloqueoNombrado b(base.datos, kNombre, 200);
        EXPECT_FALSE(b.Tomado());
        Avisado(b.Error(), antes, QStringLiteral("2 minutos"));
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().Ultima().texto, b.Error());
        EXPECT_EQ(ui().Ultima().titulo, kNombre);
        // another name is free
        BloqueoNombrado otro(base.datos, AFIPWS::NombreBloqueoLogin(QStringLiteral("wsfex"), QStringLiteral("P")), 0);
        EXPECT_TRUE(otro.Tomado()) << otro.Error().toStdString();
    }
    // told to let go, the other process releases while this one waits
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("soltar"), "1");
    BloqueoNombrado b(base.datos, kNombre, 60000);
    EXPECT_TRUE(b.Tomado()) << b.Error().toStdString();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    b.Liberar();
    // the locks of the run left no file behind
    EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("*.lck")}, QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString(), "");
}

// A holder that goes silent with its link open (the process stopped: the
// system still answers for its links, as a relay that holds them does): the
// server ends its session within the bound, another process takes the lock,
// having first been told who held it; the holder, back, learns it lost it.
TEST_P(Bloqueo, AHolderGoneSilentLosesTheLockWithinTheBound)
{
    // a lock file is the process's own: no server stands to free it
    if (GetParam() == Motor::Sqlite) GTEST_SKIP() << "the bound is the server's";
    BloqueoNombrado::SilencioMs = 6000;
    QProcess p;
    const qint64 antes = QDateTime::currentSecsSinceEpoch();
    Tenedor(p, true);
    if (HasFatalFailure()) return;
    ASSERT_EQ(::kill(pid_t(p.processId()), SIGSTOP), 0);
    {
        BloqueoNombrado b(base.datos, kNombre, 200, false);
        EXPECT_FALSE(b.Tomado());
        Avisado(b.Error(), antes, QStringLiteral("6 segundos"));
    }
    // the wait outlasts the bound: the server has let the silent holder's lock go
    BloqueoNombrado b(base.datos, kNombre, 6000 + 8000);
    EXPECT_TRUE(b.Tomado()) << b.Error().toStdString();
    EXPECT_TRUE(b.Vigente()) << b.Error().toStdString();
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("soltar"), "1");
    ::kill(pid_t(p.processId()), SIGCONT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    EXPECT_EQ(QString::fromUtf8(Soporte::LeerBytes(Carpeta() + QStringLiteral("vigente"))),
              QStringLiteral("0\nSe perdió el bloqueo ") + kNombre +
                  QStringLiteral(": el servidor lo liberó porque no supo de este equipo durante 6 segundos, y otro "
                                 "equipo pudo tomarlo. La operación no siguió; vuelva a intentarla."));
    // still this process's
    EXPECT_TRUE(b.Vigente());
    EXPECT_TRUE(ui().cajas.empty());
}

// The names a firm gives its workstations and users, accents and all, reach
// the waiter as they are; one too long for the server is cut between letters.
TEST_P(Bloqueo, TheWaiterReadsTheHoldersNamesWithTheirOwnLetters)
{
    if (GetParam() == Motor::Sqlite) GTEST_SKIP() << "a lock file names no holder";
    struct Caso {
        QString equipo, usuario;
    };
    const QString largo = QStringLiteral("SUCURSAL-") + QString(30, QChar(0x00D1));
    const Caso casos[] = {
        {QStringLiteral("CAJA-ÑANDÚ"), QStringLiteral("MARÍA JOSÉ")},
        {QStringLiteral("Caja 100%"), QStringLiteral("Łukasz")},
        {largo, QStringLiteral("MARÍA")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.equipo.toStdString());
        ::unlink(QFile::encodeName(Carpeta() + QStringLiteral("tomado")).constData());
        ::unlink(QFile::encodeName(Carpeta() + QStringLiteral("soltar")).constData());
        QProcess p;
        Tenedor(p, false, c.equipo, c.usuario);
        if (HasFatalFailure()) return;
        BloqueoNombrado b(base.datos, kNombre, 200, false);
        EXPECT_FALSE(b.Tomado());
        static const QRegularExpression forma(
            QStringLiteral("lo retiene el equipo (.+) \\((?:127\\.0\\.0\\.1|localhost)\\), usuario (.+), desde el "));
        const auto m = forma.match(b.Error());
        EXPECT_TRUE(m.hasMatch()) << b.Error().toStdString();
        EXPECT_EQ(m.captured(2), c.usuario) << b.Error().toStdString();
        // whole, or a beginning of it with nothing in it the holder did not give
        const QString equipo = m.captured(1);
        EXPECT_TRUE(c.equipo.startsWith(equipo) && equipo.size() >= std::min<qsizetype>(c.equipo.size(), 10)) << b.Error().toStdString();
        if (c.equipo != largo) {
            EXPECT_EQ(equipo, c.equipo);
        }
        Soporte::EscribirBytes(Carpeta() + QStringLiteral("soltar"), "1");
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
}

TEST_P(Bloqueo, TheGuardReleasesOnEveryPath)
{
    auto tomar = [&](const std::shared_ptr<clsConexion>& con) {
        BloqueoNombrado b(con, kNombre, 0, false);
        return b.Tomado();
    };
    const QString archivo = BloqueoNombrado::ArchivoDe(*base.gestion, kNombre);
    const bool conArchivo = GetParam() == Motor::Sqlite;
    {
        BloqueoNombrado b(base.gestion, kNombre, 0);
        ASSERT_TRUE(b.Tomado()) << b.Error().toStdString();
        EXPECT_EQ(QFileInfo::exists(archivo), conArchivo);
        // another session (another connection of this process) is refused
        EXPECT_FALSE(tomar(base.datos));
        b.Liberar();
        // let go, the lock leaves no file
        EXPECT_FALSE(QFileInfo::exists(archivo));
        EXPECT_TRUE(tomar(base.datos));
        b.Liberar();   // twice is harmless
    }
    // an early return leaves it free
    auto conSalidaTemprana = [&]() -> bool {
        BloqueoNombrado b(base.gestion, kNombre, 0);
        if (b.Tomado()) return true;
        return false;
    };
    EXPECT_TRUE(conSalidaTemprana());
    EXPECT_TRUE(tomar(base.datos));
    EXPECT_FALSE(QFileInfo::exists(archivo));
    EXPECT_TRUE(ui().cajas.empty());
}

INSTANTIATE_TEST_SUITE_P(Motores, Bloqueo, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// The find-and-insert every issuer's request log shares: a second call for
// the same key finds the row.
TEST_P(Bloqueo, FindAndInsertGivesOneRowAndThenFindsIt)
{
    auto& con = ConstantesInicio::ConexionGestionDatos;
    const QString buscar = QStringLiteral("SELECT ID FROM AFIPWSFE WHERE CODIGOAFIP='1' AND COMPROBANTE='0000100000009' "
                                          "AND MODO='P' AND ACCION='X' ORDER BY ID DESC");
    const QString insertar = QStringLiteral("INSERT INTO AFIPWSFE (") + con->AutonumericoInsert(QStringLiteral("ID")) +
                             QStringLiteral("MODO,ACCION,CODIGOAFIP,COMPROBANTE,CODIGOERROR) VALUES (") +
                             con->AutonumericoValue(QStringLiteral("AFIPWSFE"), QStringLiteral("ID")) +
                             QStringLiteral("'P','X','1','0000100000009',0)");
    const qint32 id = AFIPWS::BuscarEInsertar(QStringLiteral("AFIPWSFE"), QStringLiteral("ID"), buscar, insertar,
                                              QStringLiteral("AFIPWSFE"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(AFIPWS::BuscarEInsertar(QStringLiteral("AFIPWSFE"), QStringLiteral("ID"), buscar, insertar,
                                      QStringLiteral("AFIPWSFE")),
              -id);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE")).toInt(), 1);
    // the lock went with the call
    BloqueoNombrado b(base.gestion, QStringLiteral("AFIPWSFE"), 0);
    EXPECT_TRUE(b.Tomado());
}

// ------------------------------------------------------------ the log file

namespace {

// The built-in log script split in two scripts of the same name: the login
// tickets in one, the requests and the register cache in the other.
void DosScripts(const QString& carpeta, bool ambos)
{
    QFile f(QStringLiteral(":/db/12_einvoice.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    const qsizetype corte = texto.indexOf(QStringLiteral("--@postgresql CREATE SEQUENCE AFIPWSFE_ID;"));
    ASSERT_GT(corte, 0);
    QDir().mkpath(carpeta);
    Soporte::EscribirBytes(carpeta + QStringLiteral("/12_a.sql"), texto.left(corte).toUtf8());
    if (ambos)
        Soporte::EscribirBytes(carpeta + QStringLiteral("/12_b.sql"),
                               ("--@aparte AFIPWS\n" + texto.mid(corte)).toUtf8());
}

class ArchivoLogs : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        mascara_ = ::umask(022);
        principal = Carpeta() + QStringLiteral("empresa.db");
        logs = Carpeta() + QStringLiteral("empresa.afipws.db");
        Soporte::EscribirBytes(principal, QByteArray());
    }
    void TearDown() override
    {
        ::umask(mascara_);
        Soporte::PruebaConUi::TearDown();
    }
    mode_t mascara_ = 0;
    QString principal, logs;
};

} // namespace

TEST_F(ArchivoLogs, TheLogFileIsOwnerAndGroupOnlyAndAWiderOneIsNarrowed)
{
    {
        PruebaLogs::Base base;
        QString error;
        ASSERT_TRUE(base.Abrir(Motor::Sqlite, principal, &error)) << error.toStdString();
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO AFIPWSAA (SERVICIO) VALUES ('wsfe')")));
        EXPECT_EQ(Modo(logs), mode_t(0660));
        for (const char* anexo : {"-wal", "-shm"}) {
            ASSERT_TRUE(QFileInfo::exists(logs + QLatin1String(anexo))) << anexo;
            EXPECT_EQ(Modo(logs + QLatin1String(anexo)), mode_t(0660)) << anexo;
        }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(logs).constData(), 0644), 0);
    PruebaLogs::Base base;
    QString error;
    ASSERT_TRUE(base.Abrir(Motor::Sqlite, principal, &error)) << error.toStdString();
    EXPECT_EQ(Modo(logs), mode_t(0640));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWS.AFIPWSAA")).toInt(), 1);
}

TEST_F(ArchivoLogs, EveryScriptOfTheNameGoesIntoTheFileAndAnOldFileIsCompleted)
{
    const QString viejo = Carpeta() + QStringLiteral("viejo"), nuevo = Carpeta() + QStringLiteral("nuevo");
    DosScripts(viejo, false);
    DosScripts(nuevo, true);
    PruebaLogs::Base base;
    QString error;
    ASSERT_TRUE(base.Abrir(Motor::Sqlite, principal, &error, false)) << error.toStdString();
    // an old program made the file with the tickets only
    ASSERT_TRUE(EsquemaSql::AdjuntarAparte(*base.gestion, viejo, &error)) << error.toStdString();
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO AFIPWS.AFIPWSAA (SERVICIO) VALUES ('wsfe')")));
    EXPECT_FALSE(base.Sql(QStringLiteral("SELECT COUNT(*) FROM AFIPWS.AFIPWSFE")));
    // the new one gives it the tables of its second script, keeping the rows
    for (const auto& c : {base.gestion, base.datos})
        ASSERT_TRUE(EsquemaSql::AdjuntarAparte(*c, nuevo, &error)) << error.toStdString();
    for (const char* t : {"AFIPWSAA", "AFIPWSFE", "AFIPWSCI"})
        EXPECT_TRUE(base.Sql(QStringLiteral("SELECT COUNT(*) FROM AFIPWS.") + QLatin1String(t))) << t;
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWS.AFIPWSAA")).toInt(), 1);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master WHERE name LIKE 'AFIPWS%'")).toInt(), 0);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(ArchivoLogs, AFileThatCannotBeMadeAnswersFalseWithTheReason)
{
    QDir().mkpath(logs);   // a folder where the file should be
    PruebaLogs::Base base;
    QString error;
    ASSERT_TRUE(base.Abrir(Motor::Sqlite, principal, &error, false)) << error.toStdString();
    QString motivo;
    EXPECT_FALSE(EsquemaSql::AdjuntarAparte(*base.gestion, QString::fromLatin1(EsquemaSql::CarpetaInterna), &motivo));
    EXPECT_TRUE(motivo.contains(logs)) << motivo.toStdString();
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.startsWith(motivo)) << ui().Ultima().texto.toStdString();
    EXPECT_TRUE(QFileInfo(logs).isDir());
}
