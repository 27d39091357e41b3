// The undo of a MariaDB build ends the build's own session before it reads
// what is left, and no other: the session is named by the server's
// instance, its id, its user and its database, all checked in the statement
// that ends it, so that a server restarted meanwhile, whose new clients take
// the old ids, loses nobody's session. Its link needs none of the company's
// databases, and its line says something is left only where it saw it.
#include "ObraServidor.h"
#include "support/CompaniaServidor.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <optional>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Instalacion::FinSesion;
using Instalacion::SesionMysql;

// A free TCP port of loopback.
int PuertoLibre()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof(a);
    int puerto = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), largo) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo) == 0)
        puerto = ntohs(a.sin_port);
    close(s);
    return puerto;
}

bool Escucha(int puerto)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(puerto));
    const bool si = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(s);
    return si;
}

// A throw-away MariaDB server of the test's own, which it may restart
// (the shared one stays under the other tests' feet): mariadb-install-db
// and mariadbd on a free port of loopback, as scripts/test starts its own;
// root only. Its root has no password.
class ServidorPropio {
public:
    ServidorPropio()
    {
        const QStringList sistema = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin")};
        mariadbd_ = QStandardPaths::findExecutable(QStringLiteral("mariadbd"));
        if (mariadbd_.isEmpty()) mariadbd_ = QStandardPaths::findExecutable(QStringLiteral("mariadbd"), sistema);
        const QString instalar = QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db"));
        const passwd* mysql = getpwnam("mysql");
        if (mariadbd_.isEmpty() || instalar.isEmpty() || !mysql) {
            falta_ = QStringLiteral("no mariadbd, mariadb-install-db or mysql user: no MariaDB server of the test's own");
            return;
        }
        if (geteuid() != 0) {
            falta_ = QStringLiteral("not root: no MariaDB server of the test's own");
            return;
        }
        // a temporary folder of its own: servers that start together share nothing
        const QByteArray temporal = QFile::encodeName(dir_.filePath(QStringLiteral("tmp")));
        if (!dir_.isValid() || chown(QFile::encodeName(dir_.path()).constData(), mysql->pw_uid, mysql->pw_gid) != 0
            || mkdir(temporal.constData(), 0700) != 0 || chown(temporal.constData(), mysql->pw_uid, mysql->pw_gid) != 0) {
            falta_ = QStringLiteral("no folder for the test's own MariaDB server");
            return;
        }
        QProcess i;
        i.setProcessChannelMode(QProcess::MergedChannels);
        i.start(instalar, {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dir_.filePath(QStringLiteral("data")),
                           QStringLiteral("--user=mysql"), QStringLiteral("--auth-root-authentication-method=normal"),
                           QStringLiteral("--skip-test-db"), QStringLiteral("--tmpdir=") + dir_.filePath(QStringLiteral("tmp"))});
        if (!i.waitForFinished(120000) || i.exitCode() != 0) {
            falta_ = QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(i.readAll());
            return;
        }
        puerto_ = PuertoLibre();
        if (!Arrancar()) falta_ = QStringLiteral("the test's own mariadbd did not start: ") + QString::fromLocal8Bit(Soporte::LeerBytes(Log()));
    }
    ~ServidorPropio() { Detener(); }
    ServidorPropio(const ServidorPropio&) = delete;
    ServidorPropio& operator=(const ServidorPropio&) = delete;

    const QString& Falta() const { return falta_; }
    int Puerto() const { return puerto_; }
    // Stopped and started again on the same port: every session ends, and ids start over.
    bool Reiniciar() { return Detener() && Arrancar(); }
    // An open link as usuario (root: the administrator), on base when given.
    QSqlDatabase Enlace(const QString& usuario, const QString& clave = {}, const QString& base = {})
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("propio_") + QUuid::createUuid().toString(QUuid::Id128));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(puerto_);
        db.setUserName(usuario);
        db.setPassword(clave);
        if (!base.isEmpty()) db.setDatabaseName(base);
        db.open();
        return db;
    }
    // Statements as root; *leer gets the first column of the last one's rows.
    bool Administrar(const QStringList& sentencias, QStringList* leer = nullptr)
    {
        QSqlDatabase db = Enlace(QStringLiteral("root"));
        bool ok = db.isOpen();
        QSqlQuery q(db);
        for (const QString& s : sentencias) {
            if (!ok) break;
            ok = q.exec(s);
            if (!ok) ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
        if (ok && leer) {
            leer->clear();
            while (q.next()) *leer << q.value(0).toString();
        }
        db.close();
        return ok;
    }

private:
    QString Log() const { return dir_.filePath(QStringLiteral("error.log")); }
    bool Arrancar()
    {
        proceso_ = std::make_unique<QProcess>();
        proceso_->setProcessChannelMode(QProcess::MergedChannels);
        proceso_->start(mariadbd_, {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dir_.filePath(QStringLiteral("data")),
                                    QStringLiteral("--socket=") + dir_.filePath(QStringLiteral("s.sock")),
                                    QStringLiteral("--port=%1").arg(puerto_), QStringLiteral("--bind-address=127.0.0.1"),
                                    QStringLiteral("--user=mysql"), QStringLiteral("--log-error=") + Log(),
                                    QStringLiteral("--character-set-server=utf8mb4"), QStringLiteral("--innodb-flush-log-at-trx-commit=2"),
                                    QStringLiteral("--tmpdir=") + dir_.filePath(QStringLiteral("tmp"))});
        if (!proceso_->waitForStarted(10000)) return false;
        for (int i = 0; i < 600; ++i) {
            if (QFileInfo::exists(dir_.filePath(QStringLiteral("s.sock"))) && Escucha(puerto_)) return true;
            if (proceso_->waitForFinished(100)) return false;
        }
        return false;
    }
    bool Detener()
    {
        if (!proceso_ || proceso_->state() == QProcess::NotRunning) return true;
        proceso_->terminate();
        if (!proceso_->waitForFinished(60000)) proceso_->kill(), proceso_->waitForFinished();
        // the socket file goes with a clean stop; the start waits for the new one
        QFile::remove(dir_.filePath(QStringLiteral("s.sock")));
        return true;
    }
    QTemporaryDir dir_{QStringLiteral("/tmp/rivi12-propio.XXXXXX")};
    QString mariadbd_, falta_;
    int puerto_ = 0;
    std::unique_ptr<QProcess> proceso_;
};

// Skips with the reason (fails under CI) when the test cannot have a server of its own.
#define RIVI_REQUIERE_PROPIO(servidor)                                                          \
    do {                                                                                        \
        if (!(servidor).Falta().isEmpty()) {                                                    \
            if (::Soporte::EnCI()) FAIL() << (servidor).Falta().toStdString() << " under CI";   \
            GTEST_SKIP() << (servidor).Falta().toStdString();                                   \
        }                                                                                       \
    } while (0)

QString Uno(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("ERROR ") + q.lastError().text();
}

// A company's user and database on a server of the test's own: a plain
// user with every right on the two databases a build uses, or an
// administrator (every right on every database).
struct Compania {
    Compania(ServidorPropio& s, bool administrador)
        : servidor(s), sufijo(QUuid::createUuid().toString(QUuid::Id128).left(10)), usuario(QStringLiteral("rivi_sesion_") + sufijo),
          clave(QStringLiteral("Cl4ve-") + sufijo), base(QStringLiteral("empresa_") + sufijo)
    {
        listo = s.Administrar({QStringLiteral("CREATE DATABASE %1").arg(base), QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(usuario, clave),
                               administrador ? QStringLiteral("GRANT ALL ON *.* TO '%1'@'%' WITH GRANT OPTION").arg(usuario)
                                             : QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(base, usuario),
                               QStringLiteral("GRANT ALL ON %1_terc.* TO '%2'@'%'").arg(base, usuario)});
        antes = Objetos();
    }
    // The databases' objects, "DATABASE name" and "base.table".
    QStringList Objetos() const
    {
        QStringList o;
        servidor.Administrar({QStringLiteral("SELECT CONCAT('DATABASE ', schema_name) FROM information_schema.schemata WHERE schema_name IN ('%1', '%1_terc') "
                                             "UNION ALL SELECT CONCAT(table_schema, '.', table_name) FROM information_schema.tables "
                                             "WHERE table_schema IN ('%1', '%1_terc') ORDER BY 1")
                                  .arg(base)},
                             &o);
        return o;
    }
    // The builder's arguments: the whole demo company, reaching the server at puerto of loopback.
    QStringList Argumentos(const QString& carpeta, int puerto) const
    {
        const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
        return {carpeta, QStringLiteral("--esquema"), fuentes + QStringLiteral("/db"), QStringLiteral("--datos"), fuentes + QStringLiteral("/demo/datos.sql"),
                QStringLiteral("--datos"), fuentes + QStringLiteral("/demo/lote.sql"), QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                QStringLiteral("--datos-terceros"), fuentes + QStringLiteral("/demo/terceros.sql"), QStringLiteral("--motor"), QStringLiteral("MYSQL"),
                QStringLiteral("--servidor"), QStringLiteral("127.0.0.1"), QStringLiteral("--puerto"), QString::number(puerto),
                QStringLiteral("--base"), base, QStringLiteral("--usuario-base"), usuario};
    }
    // The ids of the user's sessions on the server.
    QStringList Sesiones(const QString& mas = {}) const
    {
        QStringList ids;
        servidor.Administrar({QStringLiteral("SELECT id FROM information_schema.processlist WHERE user = '%1' %2 ORDER BY id").arg(usuario, mas)}, &ids);
        return ids;
    }
    // A new session of the user's, once the server gives it id (each link
    // takes the next id; those before it are let go). Closed when the server
    // already gave ids past it.
    QSqlDatabase ConId(const QString& id) const
    {
        for (int i = 0; i < 500; ++i) {
            QSqlDatabase db = servidor.Enlace(usuario, clave);
            if (!db.isOpen()) return db;
            const qulonglong tiene = Uno(db, QStringLiteral("SELECT CONNECTION_ID()")).toULongLong();
            if (tiene == id.toULongLong()) return db;
            db.close();
            if (tiene > id.toULongLong()) break;
        }
        return {};
    }
    ServidorPropio& servidor;
    const QString sufijo, usuario, clave, base;
    QStringList antes;
    bool listo = false;
};

using Soporte::Corrida;

// The builder in a session of its own, with the variables given, while the test works beside it.
class Constructor {
public:
    Constructor(const QStringList& argumentos, const QString& clave, const QList<QPair<QString, QString>>& mas = {})
    {
        Soporte::LanzarConClave(p_, QStringLiteral(RIVI12_DEMO), argumentos, clave, mas);
    }
    bool Corre() { return p_.state() != QProcess::NotRunning && !p_.waitForFinished(0); }
    // Waits, a little at a time, until listo says so or the builder ends.
    bool Esperar(const std::function<bool()>& listo, int ms = 120000)
    {
        for (QDeadlineTimer d(ms); !d.hasExpired(); QThread::msleep(20)) {
            if (listo()) return true;
            if (!Corre()) return false;
        }
        return false;
    }
    void Senal(int senal) { ::kill(pid_t(p_.processId()), senal); }
    void Matar()
    {
        p_.kill();
        p_.waitForFinished();
    }
    Corrida Fin() { return Soporte::Acabar(p_); }

private:
    QProcess p_;
};

class DemoServidorSesion : public ::testing::TestWithParam<bool> {
protected:
    const bool administrador = GetParam();
};

} // namespace

// The undo's end of a session, on its own: the build's session on the
// instance that runs it ends, and is gone when the step returns; a session
// of the same user under another database, another user's name, or the
// same id after a restart (a client that connected since) is not it, and
// nothing is ended: that client still answers.
TEST_P(DemoServidorSesion, TheEndOfTheBuildsSessionReachesNoOtherSession)
{
    ServidorPropio s;
    RIVI_REQUIERE_PROPIO(s);
    Compania c(s, administrador);
    ASSERT_TRUE(c.listo);
    QString motivo;

    QSqlDatabase obra = s.Enlace(c.usuario, c.clave, c.base);
    ASSERT_TRUE(obra.isOpen()) << obra.lastError().text().toStdString();
    const SesionMysql sesion = Instalacion::SesionDe(obra, &motivo);
    ASSERT_FALSE(sesion.Vacia()) << motivo.toStdString();
    EXPECT_EQ(sesion.usuario, c.usuario);
    EXPECT_EQ(sesion.bases, QStringList{c.base});
    EXPECT_EQ(Uno(obra, QStringLiteral("SELECT CONNECTION_ID()")), sesion.hilo);
    // another statement of the instance reads the same instance
    QThread::msleep(1100);
    EXPECT_EQ(Instalacion::SesionDe(obra).inicio, sesion.inicio);

    QSqlDatabase deshacer = s.Enlace(c.usuario, c.clave);
    ASSERT_TRUE(deshacer.isOpen());
    struct Caso {
        const char* nombre;
        std::function<void(SesionMysql&)> cambio;
    };
    const Caso ajenas[] = {
        {"another database", [](SesionMysql& x) { x.bases = {QStringLiteral("otra_base")}; }},
        {"another user", [](SesionMysql& x) { x.usuario = QStringLiteral("otro_usuario"); }},
        {"another instance", [](SesionMysql& x) { x.inicio = QString::number(x.inicio.toLongLong() - 1); }},
        {"another client's end", [](SesionMysql& x) { x.anfitrion = QStringLiteral("127.0.0.1:1"); }},
    };
    for (const Caso& caso : ajenas) {
        SCOPED_TRACE(caso.nombre);
        SesionMysql otra = sesion;
        caso.cambio(otra);
        EXPECT_EQ(Instalacion::TerminarSesion(deshacer, otra, QDeadlineTimer(5000), &motivo), FinSesion::Ausente) << motivo.toStdString();
        EXPECT_EQ(Uno(obra, QStringLiteral("SELECT 1")), QStringLiteral("1"));
    }
    EXPECT_EQ(Instalacion::TerminarSesion(deshacer, sesion, QDeadlineTimer(5000), &motivo), FinSesion::Terminada) << motivo.toStdString();
    EXPECT_FALSE(c.Sesiones().contains(sesion.hilo));
    EXPECT_NE(Uno(obra, QStringLiteral("SELECT 1")), QStringLiteral("1"));

    // a restart: the build's session is gone, and a client of the same user takes its id
    QSqlDatabase segunda = s.Enlace(c.usuario, c.clave, c.base);
    const SesionMysql antes = Instalacion::SesionDe(segunda);
    ASSERT_FALSE(antes.Vacia());
    ASSERT_TRUE(s.Reiniciar());
    QSqlDatabase cliente = c.ConId(antes.hilo);
    ASSERT_TRUE(cliente.isOpen()) << "no client took the id " << antes.hilo.toStdString();
    ASSERT_TRUE(QSqlQuery(cliente).exec(QStringLiteral("USE ") + c.base));
    deshacer = s.Enlace(c.usuario, c.clave);
    EXPECT_EQ(Instalacion::TerminarSesion(deshacer, antes, QDeadlineTimer(5000), &motivo), FinSesion::Ausente) << motivo.toStdString();
    EXPECT_EQ(Uno(cliente, QStringLiteral("SELECT 1")), QStringLiteral("1"));
    EXPECT_TRUE(c.Sesiones().contains(antes.hilo));
}

// A build whose link goes silent, the server restarted meanwhile and a
// client of the same user connected with the build's old id, then the
// build's wait ends (its link gone, as a fired bound leaves it, or a
// signal): the undo ends no session (the build's went with the restart),
// that client still answers, and the build's objects are undone.
TEST_P(DemoServidorSesion, ABuildSilentAcrossARestartEndsNoOtherClient)
{
    ServidorPropio s;
    RIVI_REQUIERE_PROPIO(s);
    Compania c(s, administrador);
    ASSERT_TRUE(c.listo);
    for (const bool senal : {false, true}) {
        SCOPED_TRACE(senal ? "a signal" : "the link gone");
        QTemporaryDir dir;
        const QString carpeta = dir.filePath(QStringLiteral("demo"));
        Soporte::Relevo relevo(QStringLiteral("127.0.0.1"), s.Puerto());
        // the first table the build makes is made, its answer never comes
        relevo.RetenerTras(QByteArray("COMMENT='rivi12-obra "), 600000);
        relevo.OtrosPasan();
        Constructor obra(c.Argumentos(carpeta, relevo.Puerto()), c.clave,
                         {{QStringLiteral("RIVI12_INSTALACION_DESHACER_MS"), QStringLiteral("30000")}});
        ASSERT_TRUE(obra.Esperar([&] { return relevo.RetenidoDesde() > 0; })) << obra.Fin().salida.toStdString();
        const QStringList hilos = c.Sesiones();
        ASSERT_EQ(hilos.size(), 1);
        // the statement passed the relay; the server makes the table a moment later
        ASSERT_TRUE(obra.Esperar([&] { return c.Objetos().size() > c.antes.size(); }, 30000)) << obra.Fin().salida.toStdString();
        ASSERT_TRUE(s.Reiniciar());
        QSqlDatabase cliente = c.ConId(hilos.first());
        ASSERT_TRUE(cliente.isOpen()) << "no client took the id " << hilos.first().toStdString();
        ASSERT_TRUE(QSqlQuery(cliente).exec(QStringLiteral("USE ") + c.base));
        if (senal) obra.Senal(SIGINT);
        else relevo.CortarPrograma();
        const Corrida r = obra.Fin();
        if (senal) EXPECT_EQ(r.senal, SIGINT) << r.salida.toStdString();
        else EXPECT_EQ(r.codigo, 1) << r.salida.toStdString();
        EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("Se deshizo lo creado: las bases quedaron como estaban."))) << r.salida.toStdString();
        EXPECT_EQ(Uno(cliente, QStringLiteral("SELECT 1")), QStringLiteral("1")) << r.salida.toStdString();
        EXPECT_TRUE(c.Sesiones().contains(hilos.first()));
        EXPECT_FALSE(QFileInfo::exists(carpeta)) << r.salida.toStdString();
        EXPECT_EQ(c.Objetos().join(QLatin1Char(';')).toStdString(), c.antes.join(QLatin1Char(';')).toStdString()) << r.salida.toStdString();
        cliente.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Cuentas, DemoServidorSesion, ::testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "administrator" : "plainUser"); });

// A statement of the build still at work on the server while the undo
// runs (the first table it makes held by a lock another session holds,
// the build's link gone on the program's side only, so that the server
// never hears of it): the undo ends the build's session before it reads,
// so that the table that statement was making never comes after the read;
// once the lock goes, the server is as it was, the folder gone. The same
// when the build was killed and the next start undoes it: the journal
// names the build's session.
TEST(DemoServidorSesionMysql, AStatementStillAtWorkOnTheServerEndsBeforeTheUndoReads)
{
    ServidorPropio s;
    RIVI_REQUIERE_PROPIO(s);
    Compania c(s, false);
    ASSERT_TRUE(c.listo);
    for (const bool matada : {false, true}) {
        SCOPED_TRACE(matada ? "killed, undone by the next start" : "undone by the build");
        QTemporaryDir dir;
        const QString carpeta = dir.filePath(QStringLiteral("demo"));
        Soporte::Relevo relevo(QStringLiteral("127.0.0.1"), s.Puerto());
        relevo.DetenerAntes(QByteArray("COMMENT='rivi12-obra "));
        relevo.OtrosPasan();
        std::optional<Constructor> obra(std::in_place, c.Argumentos(carpeta, relevo.Puerto()), c.clave);
        ASSERT_TRUE(obra->Esperar([&] { return relevo.Detenido(); })) << obra->Fin().salida.toStdString();
        // the administrator blocks every DDL, then the build's first CREATE reaches the server and waits
        QSqlDatabase admin = s.Enlace(QStringLiteral("root"));
        QSqlQuery bloqueo(admin);
        ASSERT_TRUE(bloqueo.exec(QStringLiteral("BACKUP STAGE START")));
        ASSERT_TRUE(bloqueo.exec(QStringLiteral("BACKUP STAGE BLOCK_DDL")));
        relevo.Soltar();
        const QString enEspera = QStringLiteral("AND info LIKE 'CREATE TABLE%' AND state LIKE '%backup%'");
        ASSERT_TRUE(obra->Esperar([&] { return !c.Sesiones(enEspera).isEmpty(); })) << obra->Fin().salida.toStdString();
        const QString hilo = c.Sesiones(enEspera).first();
        relevo.CortarPrograma();
        if (matada) {
            obra->Matar();
            obra.emplace(QStringList{QStringLiteral("--reponer"), carpeta}, c.clave);
        }
        const Corrida r = obra->Fin();
        // the lock goes after the undo: a statement it left at work ends now
        EXPECT_TRUE(bloqueo.exec(QStringLiteral("BACKUP STAGE END")));
        for (QDeadlineTimer d(20000); !d.hasExpired() && !c.Sesiones(QStringLiteral("AND info LIKE 'CREATE TABLE%'")).isEmpty();)
            QThread::msleep(20);
        EXPECT_EQ(r.codigo, matada ? 0 : 1) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(matada ? QStringLiteral("Nada de esa creación quedaba en el servidor.")
                                             : QStringLiteral("Se deshizo lo creado: las bases quedaron como estaban.")))
            << r.salida.toStdString();
        EXPECT_FALSE(c.Sesiones().contains(hilo)) << r.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(carpeta)) << r.salida.toStdString();
        EXPECT_EQ(c.Objetos().join(QLatin1Char(';')).toStdString(), c.antes.join(QLatin1Char(';')).toStdString()) << r.salida.toStdString();
        admin.close();
    }
}

// An interrupted build on a server that works all along, whose undo's
// opening the program cuts (once interrupted, the undo waits well under a
// second, and the server runs a slow statement at each login): the line
// names the interruption and the cut, never the driver's text, and, the
// undo having seen nothing of the run on the server, does not say that
// anything is left there; journal and folder stay, and the next start,
// the logins quick again, undoes it all.
TEST(DemoServidorSesionMysql, AnUndoCutAtItsOpeningByTheInterruptBlamesNoServer)
{
    ServidorPropio s;
    RIVI_REQUIERE_PROPIO(s);
    Compania c(s, false);
    ASSERT_TRUE(c.listo);
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    ASSERT_TRUE(s.Administrar({QStringLiteral("SET GLOBAL init_connect = 'DO SLEEP(3)'")}));
    const Corrida r = Constructor(c.Argumentos(carpeta, s.Puerto()), c.clave,
                                  {{QStringLiteral("RIVI12_INSTALACION_SENAL"), QStringLiteral("servidor:%1").arg(SIGINT)}})
                          .Fin();
    EXPECT_EQ(r.senal, SIGINT) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("La creación se interrumpió (SIGINT)."))) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("la interrupción cortó la espera del servidor"))) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("la próxima corrida lo revisa"))) << r.salida.toStdString();
    EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
    for (const char* ajeno : {"gone away", "character set", "Lost connection", "Quedan en el servidor", "No se pudo deshacer", "()"})
        EXPECT_FALSE(r.salida.contains(QString::fromUtf8(ajeno))) << ajeno << "\n" << r.salida.toStdString();
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario")));
    ASSERT_TRUE(s.Administrar({QStringLiteral("SET GLOBAL init_connect = ''")}));
    const Corrida n = Constructor({QStringLiteral("--reponer"), carpeta}, c.clave).Fin();
    EXPECT_EQ(n.codigo, 0) << n.salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta)) << n.salida.toStdString();
    EXPECT_EQ(c.Objetos().join(QLatin1Char(';')).toStdString(), c.antes.join(QLatin1Char(';')).toStdString()) << n.salida.toStdString();
}

// A build killed after its server part, then the company's database
// dropped by an administrator (what one does with a failed build's base),
// or both of the build's databases: the next start's undo needs neither, so
// it ends 0, the folder and its journal gone, what was left of the run
// elsewhere undone, and where nothing of it was left the line says so.
TEST(DemoServidorSesionMysql, AKilledBuildWhoseDatabaseWasDroppedIsUndoneByTheNextStart)
{
    ServidorPropio s;
    RIVI_REQUIERE_PROPIO(s);
    Compania c(s, false);
    ASSERT_TRUE(c.listo);
    struct Caso {
        const char* nombre;
        QStringList borradas;
        const char* dicho;
    };
    const Caso casos[] = {
        {"the company's database", {c.base}, "Se deshizo lo creado en el servidor por esa creación"},
        {"both databases", {c.base, c.base + QStringLiteral("_terc")}, "Nada de esa creación quedaba en el servidor."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QTemporaryDir dir;
        const QString carpeta = dir.filePath(QStringLiteral("demo"));
        ASSERT_TRUE(s.Administrar({QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + c.base}));
        const Corrida k = Constructor(c.Argumentos(carpeta, s.Puerto()), c.clave,
                                      {{QStringLiteral("RIVI12_INSTALACION_SENAL"), QStringLiteral("servidor:%1").arg(SIGKILL)}})
                              .Fin();
        ASSERT_EQ(k.senal, SIGKILL) << k.salida.toStdString();
        ASSERT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.diario")));
        QStringList sentencias;
        for (const QString& b : caso.borradas) sentencias << QStringLiteral("DROP DATABASE ") + b;
        ASSERT_TRUE(s.Administrar(sentencias));
        const Corrida r = Constructor({QStringLiteral("--reponer"), carpeta}, c.clave).Fin();
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QString::fromUtf8(caso.dicho))) << r.salida.toStdString();
        EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(carpeta)) << r.salida.toStdString();
        EXPECT_EQ(c.Objetos(), QStringList()) << r.salida.toStdString();
    }
}

// The undo's line from what its steps found: something is said to be left
// on the server only where the undo saw it there and sent no drop of it (a
// drop sent whose answer never came is said so); an undo cut before it
// looked says so, and that the next start looks.
TEST(DemoServidorSesionTexto, TheUndosLineSaysWhatItsStepsFound)
{
    using Instalacion::DeshechoMysql;
    struct Caso {
        const char* nombre;
        std::function<void(DeshechoMysql&)> hallado;
        QStringList dice, calla;
    };
    const Caso casos[] = {
        {"cut before it looked", [](DeshechoMysql& d) { d.fallo = QStringLiteral("la interrupción cortó la espera del servidor"); },
         {QStringLiteral("No se llegó a ver qué dejó esta creación en el servidor (la interrupción cortó la espera del servidor)"),
          QStringLiteral("la próxima corrida lo revisa")},
         {QStringLiteral("Quedan"), QStringLiteral("No se pudo deshacer")}},
        {"saw some, dropped part", [](DeshechoMysql& d) {
             d.leido = true;
             d.vistos = 5;
             d.borrados = {QStringLiteral("b.t1"), QStringLiteral("b.t2")};
             d.fallo = QStringLiteral("la interrupción no dejó tiempo");
         },
         {QStringLiteral("Quedan en el servidor 3 objetos de esta creación (la interrupción no dejó tiempo; se borraron 2 objetos)"),
          QStringLiteral("la próxima corrida los deshace")},
         {QStringLiteral("No se llegó")}},
        {"dropped part, then cut before it saw the rest", [](DeshechoMysql& d) {
             d.vistos = 2;
             d.borrados = {QStringLiteral("b.t1"), QStringLiteral("b.t2")};
             d.fallo = QStringLiteral("x");
         },
         {QStringLiteral("No se llegó a ver qué dejó esta creación en el servidor (x; se borraron 2 objetos)")},
         {QStringLiteral("Quedan")}},
        {"a drop sent and never answered", [](DeshechoMysql& d) {
             d.leido = true;
             d.vistos = 5;
             d.borrados = {QStringLiteral("b.t1")};
             d.enviados = {QStringLiteral("b.t2"), QStringLiteral("b.t3")};
             d.fallo = QStringLiteral("la interrupción cortó la espera del servidor");
         },
         {QStringLiteral("El borrado de 2 objetos de esta creación se envió al servidor, que no llegó a responder (la interrupción cortó la espera "
                         "del servidor; se borró 1 objeto); quedan en el servidor 2 objetos más"),
          QStringLiteral("la próxima corrida revisa qué quedó")},
         {QStringLiteral("Quedan en el servidor 4")}},
        {"nothing was there", [](DeshechoMysql& d) { d.leido = d.hecho = true; },
         {QStringLiteral(" Nada de esta creación quedaba en el servidor.")}, {QStringLiteral("(")}},
        {"all of it went", [](DeshechoMysql& d) {
             d.leido = d.hecho = true;
             d.vistos = 1;
             d.borrados = {QStringLiteral("b.t1")};
         },
         {QStringLiteral(" Se deshizo lo creado en el servidor por esta creación (1 objeto).")}, {}},
        {"whole", [](DeshechoMysql& d) { d.entera = d.leido = d.hecho = true; },
         {QStringLiteral(" La base b tiene la empresa completa que hizo esta creación: no se tocó.")}, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        DeshechoMysql d;
        caso.hallado(d);
        const QString t = Instalacion::TextoDeshecho(d, QStringLiteral("b"), QStringLiteral("esta creación"));
        for (const QString& x : caso.dice) EXPECT_TRUE(t.contains(x)) << t.toStdString();
        for (const QString& x : caso.calla) EXPECT_FALSE(t.contains(x)) << x.toStdString() << "\n" << t.toStdString();
    }
}
