/*
 * Gives tests a closed environment and the means to look at what a program did in it. Registry
 * hives are diverted to temporary files through environment variables, which child processes
 * inherit. CorrerALaVez starts this same program several times as named workers and releases them
 * together through a signal file. Databases are made on the test servers named by environment
 * variables, noted in a process-wide list and dropped from it at the end. The remaining functions
 * compare folder trees, find leftovers and run SQL directly.
 */
#include <gtest/gtest.h>
#include <QThread>
#include <QProcess>
#include "support/Soporte.h"
#include "platform/AlmacenRegistro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <functional>
#include <map>
#include <vector>

namespace Soporte {

EntornoGuionado::EntornoGuionado() : ui_(std::make_shared<Interfaz::PuertoGuionado>())
{
    Interfaz::Establecer(ui_);
    // Turns an end of the process into an exception that carries the code, so the test can catch
    // it and go on.
    Proceso::EstablecerManejador([](int codigo) { throw Proceso::FinInterceptado{codigo}; });
}

// Undoes both global settings, so nothing later calls into an interface or handler of a finished
// test.
EntornoGuionado::~EntornoGuionado()
{
    Proceso::RestablecerManejador();
    Interfaz::Establecer(nullptr);
}

namespace {

// Points the registry at the given hives; reaching the system's own fails the
// test and writes into the diverted ones.
void Hives(const QString& maquina, const QString& usuario, const QString& desvioMaquina, const QString& desvioUsuario)
{
    qputenv("RIVI12_REGISTRO_MAQUINA", QFile::encodeName(maquina));
    qputenv("RIVI12_REGISTRO_USUARIO", QFile::encodeName(usuario));
    // Called with the system hive's path: it records a failure without stopping the test, and
    // answers with a diverted file. A path containing /etc/ is taken as the machine's hive, any
    // other as the user's.
    AlmacenRegistro::DesvioHiveDelSistema() = [desvioMaquina, desvioUsuario](const QString& ruta) {
        ADD_FAILURE() << "the test reached the hive " << ruta.toStdString()
                      << ": tests use a temporary one (RIVI12_REGISTRO_MAQUINA, RIVI12_REGISTRO_USUARIO)";
        return ruta.contains(QStringLiteral("/etc/")) ? desvioMaquina : desvioUsuario;
    };
}

// Has to be set before the first RegistroDePrueba(), whose static values are worked out once from
// it.
bool heredaHives = false;

} // namespace

void RegistroDePrueba()
{
    // Static, so the folder lasts as long as the process and later calls return to the same hives.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/rivi12-registro-XXXXXX"));
    const QString propioMaquina = dir.filePath(QStringLiteral("maquina.ini")),
                  propioUsuario = dir.filePath(QStringLiteral("usuario.ini"));
    // A worker keeps the hives of the test that started it; a test program
    // never takes hives from the environment it was started in.
    static const QString maquina = heredaHives && !qEnvironmentVariableIsEmpty("RIVI12_REGISTRO_MAQUINA")
                                       ? qEnvironmentVariable("RIVI12_REGISTRO_MAQUINA") : propioMaquina;
    static const QString usuario = heredaHives && !qEnvironmentVariableIsEmpty("RIVI12_REGISTRO_USUARIO")
                                       ? qEnvironmentVariable("RIVI12_REGISTRO_USUARIO") : propioUsuario;
    Hives(maquina, usuario, propioMaquina, propioUsuario);
}

void RegistroDePruebaEn(const QString& carpeta)
{
    const QString maquina = carpeta + QStringLiteral("/maquina.ini"), usuario = carpeta + QStringLiteral("/usuario.ini");
    // The diverted files are the given hives themselves, so a stray write to the system's hive
    // lands in this folder too, besides failing the test.
    Hives(maquina, usuario, maquina, usuario);
}

void PruebaConUi::SetUp()
{
    entorno_ = std::make_unique<EntornoGuionado>();
    dir_ = std::make_unique<QTemporaryDir>();
    // ASSERT ends SetUp with a fatal failure, and the test body does not run without a folder.
    ASSERT_TRUE(dir_->isValid());
}

void PruebaConUi::TearDown()
{
    // The environment goes before the folder, the reverse of how SetUp made them.
    entorno_.reset();
    dir_.reset();
}

QString PruebaConUi::Carpeta() const { return dir_->path() + QLatin1Char('/'); }

namespace {
// A static inside the function, so it exists on first use: Trabajador objects at file scope in
// other sources may register before this file's own globals are set up.
std::map<QString, std::function<int()>>& Trabajadores()
{
    static std::map<QString, std::function<int()>> t;
    return t;
}

// Server databases this process made, dropped when its tests end.
std::vector<std::pair<QString, QString>>& Creadas()
{
    static std::vector<std::pair<QString, QString>> c;
    return c;
}
} // namespace

// Meant for static objects that register a function under a name; a second one with the same name
// replaces the first.
Trabajador::Trabajador(const QString& nombre, std::function<int()> funcion)
{
    Trabajadores()[nombre] = std::move(funcion);
}

// Only looks at the arguments and runs nothing, so it can be asked before the registry is
// prepared.
bool EsTrabajador(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--trabajador=")) return true;
    return false;
}

void RegistroDePrueba(bool trabajador)
{
    // Before the call below, which fixes the hives for the rest of the process.
    heredaHives = trabajador;
    RegistroDePrueba();
}

// Returns true whenever the argument is present, even for an unknown name, which gives resultado
// 2. The caller can thus tell a worker's run from a normal one and need not go on to the tests.
bool EjecutarTrabajador(int argc, char** argv, int& resultado)
{
    const QByteArray prefijo = "--trabajador=";
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (!a.startsWith(prefijo)) continue;
        auto it = Trabajadores().find(QString::fromUtf8(a.mid(prefijo.size())));
        resultado = it == Trabajadores().end() ? 2 : it->second();
        return true;
    }
    return false;
}

// Starts cantidad copies of this program, lets them reach EsperarSenal, then creates the signal
// file so that they do their work at the same moment. salidas gets one entry per worker, in order,
// also for those that failed; any failure is reported and makes the result false.
bool CorrerALaVez(const QString& trabajador, int cantidad, const QString& carpeta,
                  const std::function<void(int, QProcessEnvironment&)>& entorno, QList<QByteArray>& salidas)
{
    const QString senal = carpeta + QStringLiteral("/senal_") + trabajador;
    // A signal left by an earlier run would release the workers one by one as they start.
    QFile::remove(senal);
    std::vector<std::unique_ptr<QProcess>> procesos;
    for (int i = 0; i < cantidad; ++i) {
        auto p = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        // Runs before the two variables below are set, so the caller's changes cannot replace
        // them.
        entorno(i, env);
        env.insert(QStringLiteral("RIVI_SENAL"), senal);
        env.insert(QStringLiteral("RIVI_SALIDA"), carpeta + QStringLiteral("/salida_%1_%2").arg(trabajador).arg(i));
        // Removed so that a worker that writes nothing yields empty bytes and not an earlier run's
        // output.
        QFile::remove(env.value(QStringLiteral("RIVI_SALIDA")));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trabajador=") + trabajador});
        procesos.push_back(std::move(p));
    }
    bool ok = true;
    for (auto& p : procesos)
        if (!p->waitForStarted(10000)) {
            ADD_FAILURE() << "a worker " << trabajador.toStdString() << " did not start";
            ok = false;
        }
    // Time for the workers to load and begin waiting; one slower than this starts its work late.
    QThread::msleep(300);
    EscribirBytes(senal, "1");
    salidas.clear();
    for (int i = 0; i < cantidad; ++i) {
        QProcess& p = *procesos[size_t(i)];
        // Up to 60 s for each, one after another. A crash and a nonzero exit code both count as
        // failures, reported with the worker's merged output.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << "worker " << trabajador.toStdString() << " " << i << " ended with " << p.exitCode() << ": "
                          << p.readAll().toStdString();
            ok = false;
        }
        salidas << LeerBytes(carpeta + QStringLiteral("/salida_%1_%2").arg(trabajador).arg(i));
    }
    return ok;
}

// The worker's half of CorrerALaVez. It gives up after 2000 sleeps of 2 ms, a little over 4 s, and
// then goes on without the signal.
void EsperarSenal()
{
    const QString senal = qEnvironmentVariable("RIVI_SENAL");
    for (int i = 0; i < 2000 && !QFile::exists(senal); ++i) QThread::msleep(2);
}

// Replaces the file named by RIVI_SALIDA, which CorrerALaVez reads once the worker ends. False
// when it cannot be opened or takes fewer bytes than given.
bool EscribirSalida(const QByteArray& datos)
{
    QFile salida(qEnvironmentVariable("RIVI_SALIDA"));
    return salida.open(QIODevice::WriteOnly) && salida.write(datos) == datos.size();
}

bool EnCI() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

QString OpcionesPostgres() { return qEnvironmentVariable("RIVI12_TEST_PG"); }

QString ValorPostgres(const QString& clave)
{
    const auto partes = OpcionesPostgres().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const auto& p : partes) {
        int i = p.indexOf(QLatin1Char('='));
        if (i > 0 && p.left(i) == clave) return p.mid(i + 1);
    }
    return {};
}

namespace {
// Chooses which MariaDB server OpcionesMysql describes, and with it everything that reads its
// options.
bool mysqlQueDeshace = false;
}

QString OpcionesMysqlDeshace() { return qEnvironmentVariable("RIVI12_TEST_MYSQL_ROT"); }

// Diverts for as long as the object lives. The destructor sets false, not the earlier value, so
// these objects are not to be nested.
ConMysqlQueDeshace::ConMysqlQueDeshace() { mysqlQueDeshace = true; }
ConMysqlQueDeshace::~ConMysqlQueDeshace() { mysqlQueDeshace = false; }

QString OpcionesMysql()
{
    return mysqlQueDeshace ? OpcionesMysqlDeshace() : qEnvironmentVariable("RIVI12_TEST_MYSQL");
}

QString ValorMysql(const QString& clave)
{
    const auto partes = OpcionesMysql().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const auto& p : partes) {
        int i = p.indexOf(QLatin1Char('='));
        if (i > 0 && p.left(i) == clave) return p.mid(i + 1);
    }
    return {};
}

// Empty means nothing is missing, also for an engine other than these two. The text can serve as
// the reason for skipping a test.
QString FaltaServidor(const QString& motor)
{
    if (motor == QLatin1String("postgresql") && OpcionesPostgres().isEmpty())
        return QStringLiteral("RIVI12_TEST_PG not set: no PostgreSQL test server");
    if (motor == QLatin1String("mysql") && OpcionesMysql().isEmpty())
        return mysqlQueDeshace ? QStringLiteral("RIVI12_TEST_MYSQL_ROT not set: no MariaDB test server with "
                                                "innodb_rollback_on_timeout=ON")
                               : QStringLiteral("RIVI12_TEST_MYSQL not set: no MariaDB test server");
    return {};
}

// Returns the new database's name, or an empty text when no server is set or the creation fails.
QString CrearBaseMysql(const QString& prefijo)
{
    if (OpcionesMysql().isEmpty()) return {};
    // The first 12 hexadecimal digits of a random UUID keep parallel runs apart, as in
    // prueba_3f9a0c1b2d4e. The name goes into the SQL unquoted, so prefijo must be a plain
    // identifier.
    QString nombre = (prefijo + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
    const QString con = QStringLiteral("soporte_admin_") + nombre;
    bool ok = false;
    {
        // The block ends the lives of db and q before removeDatabase, which Qt requires: a
        // connection still referenced there is reported as in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), con);
        db.setHostName(ValorMysql(QStringLiteral("host")));
        db.setPort(ValorMysql(QStringLiteral("port")).toInt());
        db.setUserName(ValorMysql(QStringLiteral("user")));
        db.setPassword(ValorMysql(QStringLiteral("password")));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE DATABASE ") + nombre + QStringLiteral(" CHARACTER SET utf8mb4"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(con);
    // Noted only on success, so the final cleaning touches no database this process did not make.
    if (ok) Creadas().push_back({QStringLiteral("QMYSQL"), nombre});
    return ok ? nombre : QString();
}

QString CrearBasePostgres(const QString& prefijo)
{
    if (OpcionesPostgres().isEmpty()) return {};
    // Lower case matters here: PostgreSQL folds unquoted names, and the text returned must equal
    // the stored name when a program connects with it.
    QString nombre = (prefijo + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
    const QString con = QStringLiteral("soporte_admin_") + nombre;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), con);
        db.setHostName(ValorPostgres(QStringLiteral("host")));
        db.setPort(ValorPostgres(QStringLiteral("port")).toInt());
        db.setUserName(ValorPostgres(QStringLiteral("user")));
        // A PostgreSQL session needs an existing database to connect to, so the maintenance one is
        // used.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE DATABASE ") + nombre);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(con);
    if (ok) Creadas().push_back({QStringLiteral("QPSQL"), nombre});
    return ok ? nombre : QString();
}

void BorrarBaseServidor(const QString& motor, const QString& nombre)
{
    // An empty name is what a failed creation returns, so callers can pass it on without checking.
    if (nombre.isEmpty()) return;
    // Any engine other than mysql is treated as PostgreSQL.
    const bool mysql = motor == QLatin1String("mysql");
    if (mysql ? OpcionesMysql().isEmpty() : OpcionesPostgres().isEmpty()) return;
    auto valor = [&](const char* c) { return mysql ? ValorMysql(QLatin1String(c)) : ValorPostgres(QLatin1String(c)); };
    const QString con = QStringLiteral("soporte_borra_") + nombre;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), con);
        db.setHostName(valor("host"));
        db.setPort(valor("port").toInt());
        db.setUserName(valor("user"));
        if (mysql) db.setPassword(valor("password"));
        else db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            if (mysql) {
                // a connection the program left open must not hold the drop for long
                q.exec(QStringLiteral("SET SESSION lock_wait_timeout=10"));
                // IF EXISTS lets this run after the test has dropped the database itself. The
                // result is not checked, so a failed drop is not reported.
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre);
                // A companion database with this suffix goes too; it is not in the list of those
                // created.
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre + QStringLiteral("_terc"));
            } else {
                // FORCE ends the sessions still connected, which would otherwise make the drop
                // fail.
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre + QStringLiteral(" WITH (FORCE)"));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(con);
}

void BorrarBasesCreadas()
{
    // The list keeps driver names while BorrarBaseServidor expects engine names, hence the
    // translation. Clearing it afterwards makes a second call do nothing.
    for (const auto& [driver, nombre] : Creadas())
        BorrarBaseServidor(driver == QLatin1String("QPSQL") ? QStringLiteral("postgresql") : QStringLiteral("mysql"),
                           nombre);
    Creadas().clear();
}

// A file that cannot be opened and an empty one give the same result; callers that must tell them
// apart have to check existence.
QByteArray LeerBytes(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void EscribirBytes(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(datos);
}

// Takes a picture of a folder for Cambios: relative path to contents, with marks for folders and
// links. A file a/b gives the keys a, holding <dir>, and a/b, holding its bytes. Everything is
// read into memory, so it suits small trees.
QMap<QString, QByteArray> Arbol(const QString& carpeta)
{
    QMap<QString, QByteArray> c;
    const std::function<void(const QString&, const QString&)> recorrer = [&](const QString& desde, const QString& prefijo) {
        // Hidden brings in the names that start with a dot, and System the links whose target is
        // missing.
        for (const QFileInfo& i : QDir(desde).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString nombre = prefijo + i.fileName();
            // Tested first, because isFile follows links. A link is recorded by its target and not
            // entered, so a loop of links cannot make this endless.
            if (i.isSymLink()) {
                c[nombre] = "-> " + QFile::encodeName(i.symLinkTarget());
            } else if (i.isFile()) {
                c[nombre] = LeerBytes(i.filePath());
            } else {
                c[nombre] = "<dir>";
                recorrer(i.filePath(), nombre + QLatin1Char('/'));
            }
        }
    };
    recorrer(carpeta, QString());
    return c;
}

// Lists the paths changed or removed first, then the new ones. From {a: 1, b: 2} to {a: 1, b: 3,
// c: 4} it gives b and c.
QStringList Cambios(const QMap<QString, QByteArray>& antes, const QMap<QString, QByteArray>& ahora)
{
    QStringList c;
    // The default value stands for a path that is gone, so a removal shows up as a difference.
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        if (ahora.value(it.key(), "<none>") != it.value()) c << it.key();
    for (auto it = ahora.cbegin(); it != ahora.cend(); ++it)
        if (!antes.contains(it.key())) c << it.key();
    return c;
}

// Waits until the process is stopped by a signal, state T, for 3000 rounds of 20 ms: about a
// minute. A process that does not exist gives no bytes to read and ends in false as well.
bool Detenido(qint64 pid)
{
    for (int i = 0; i < 3000; ++i) {
        const QByteArray estado = LeerBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        // The state follows the program's name, which stands in parentheses and may itself contain
        // spaces or a closing one; hence the last. In "42 (a b) T 1" the T is two places after it.
        const qsizetype cierre = estado.lastIndexOf(')');
        if (cierre > 0 && estado.mid(cierre + 2, 1) == "T") return true;
        QThread::msleep(20);
    }
    return false;
}

// Returns what a build of the demo left behind, as paths relative to carpeta; empty means nothing
// was left.
QStringList RestosDeCreacion(const QString& carpeta)
{
    // Hidden is needed: the names searched for start with a dot.
    const auto filtros = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    QStringList r = QDir(carpeta).entryList({QStringLiteral(".rivi12-demo.*")}, filtros);
    // the lock beside the folder
    const QFileInfo i(QDir::cleanPath(carpeta));
    for (const QString& c : QDir(i.absolutePath()).entryList({QLatin1Char('.') + i.fileName() + QStringLiteral(".rivi12-demo.cerrojo")}, filtros))
        r << QStringLiteral("../") + c;
    // the work folders, and the mark of a build not ended, in the company's folder
    for (const QString& o : QDir(carpeta + QStringLiteral("/DEMO")).entryList({QStringLiteral(".rivi12.obra-*"), QStringLiteral(".rivi12-demo.*")}, filtros))
        r << QStringLiteral("DEMO/") + o;
    // beside the hive: a run's folder, or a temporary a replace left
    for (const QString& o : QDir(carpeta + QStringLiteral("/registro")).entryList({QStringLiteral(".rivi12-demo.*"), QStringLiteral(".*.tmp")}, filtros))
        r << QStringLiteral("registro/") + o;
    return r;
}

// Runs the statements in order on one connection to base and stops at the first that fails,
// reporting it to the test. With leer, the first column of the last statement's rows is appended
// to it, so the query to read goes last.
bool Administrar(bool mysql, const QString& base, const QStringList& sentencias, QStringList* leer)
{
    // A random name, so that it cannot displace another open connection of Qt's global list.
    const QString con = QStringLiteral("soporte_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    const auto valor = [mysql](const char* c) { return mysql ? ValorMysql(QLatin1String(c)) : ValorPostgres(QLatin1String(c)); };
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), con);
        db.setHostName(valor("host"));
        db.setPort(valor("port").toInt());
        db.setUserName(valor("user"));
        db.setPassword(valor("password"));
        db.setDatabaseName(base);
        ok = db.open();
        if (!ok) ADD_FAILURE() << db.lastError().text().toStdString();
        QSqlQuery q(db);
        for (const QString& s : sentencias) {
            // After a failed open, ok is already false and no statement is tried.
            if (ok && !q.exec(s)) {
                ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
                ok = false;
            }
        }
        while (ok && leer && q.next()) *leer << q.value(0).toString();
        db.close();
    }
    // Outside the block, once db and q no longer hold the connection.
    QSqlDatabase::removeDatabase(con);
    return ok;
}

} // namespace Soporte
