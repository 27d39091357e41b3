#pragma once
// Shared test support: scripted UI, fatal-path interception, temporary
// folders and the database test servers.
#include <QProcessEnvironment>
#include "platform/Interfaz.h"
#include "platform/Proceso.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace Soporte {

// Installs a scripted UI port for the life of the object and turns the
// fatal path into a FinInterceptado exception.
class EntornoGuionado {
public:
    EntornoGuionado();
    ~EntornoGuionado();
    Interfaz::PuertoGuionado& ui() { return *ui_; }
private:
    std::shared_ptr<Interfaz::PuertoGuionado> ui_;
};

// A GoogleTest fixture with a scripted UI and a temporary folder.
class PruebaConUi : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Interfaz::PuertoGuionado& ui() { return entorno_->ui(); }
    // Temporary folder with a trailing "/".
    QString Carpeta() const;
    std::unique_ptr<EntornoGuionado> entorno_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// Connection options of the PostgreSQL test server (RIVI12_TEST_PG), or empty.
QString OpcionesPostgres();
// Creates a fresh database on the test server and returns its name, or an
// empty text (the caller then skips, or fails when CI=true).
QString CrearBasePostgres(const QString& prefijo);
// A value of the PostgreSQL connection options ("host", "port", "user").
QString ValorPostgres(const QString& clave);

// The same for the MariaDB (MySQL) test server (RIVI12_TEST_MYSQL).
QString OpcionesMysql();
QString CrearBaseMysql(const QString& prefijo);
// The MariaDB test server whose first lock time-out rolls the whole
// transaction back (innodb_rollback_on_timeout=ON; RIVI12_TEST_MYSQL_ROT), or empty.
QString OpcionesMysqlDeshace();
// While it lives, the MariaDB helpers (OpcionesMysql, ValorMysql,
// CrearBaseMysql, BorrarBaseServidor, FaltaServidor) reach that server.
class ConMysqlQueDeshace {
public:
    ConMysqlQueDeshace();
    ~ConMysqlQueDeshace();
    ConMysqlQueDeshace(const ConMysqlQueDeshace&) = delete;
    ConMysqlQueDeshace& operator=(const ConMysqlQueDeshace&) = delete;
};
// Drops every server database the two creators made in this process.
void BorrarBasesCreadas();
QString ValorMysql(const QString& clave);
// Statements of the test server's administrator on base (empty: none), each
// failure reported; with leer, the first column of the last one's rows.
bool Administrar(bool mysql, const QString& base, const QStringList& sentencias, QStringList* leer = nullptr);

bool EnCI();

// Drops a database made on a test server ("postgresql" or "mysql"); on
// MariaDB also the external database kept beside it (name + "_terc").
void BorrarBaseServidor(const QString& motor, const QString& nombre);

// Why a test on an engine ("sqlite", "postgresql", "mysql") cannot run here:
// its test server is not configured. Empty when it can run.
QString FaltaServidor(const QString& motor);

// Skips with the reason (or fails under CI) when the engine's test server is
// not configured: the one rule every fixture and test uses.
#define RIVI_REQUIERE_MOTOR(motor)                                                     \
    do {                                                                               \
        const QString rivi_falta_ = ::Soporte::FaltaServidor(motor);                   \
        if (!rivi_falta_.isEmpty()) {                                                  \
            if (::Soporte::EnCI()) FAIL() << rivi_falta_.toStdString() << " under CI"; \
            GTEST_SKIP() << rivi_falta_.toStdString();                                 \
        }                                                                              \
    } while (0)
#define RIVI_REQUIERE_POSTGRES() RIVI_REQUIERE_MOTOR(QStringLiteral("postgresql"))
#define RIVI_REQUIERE_MYSQL() RIVI_REQUIERE_MOTOR(QStringLiteral("mysql"))

// A worker of a test program: a child process a test starts with
// "--trabajador=<nombre>" runs the function instead of the tests (and exits
// with its result). Workers are kept out of the test list.
class Trabajador {
public:
    Trabajador(const QString& nombre, std::function<int()> funcion);
};
// The worker named by the command line, when there is one; false otherwise.
bool EjecutarTrabajador(int argc, char** argv, int& resultado);

// Workers of this test program started together, for races between
// processes. Each gets the variables entorno(i, env) sets, plus RIVI_SENAL (a
// file that appears once all are running) and RIVI_SALIDA (its own answer
// file). The answers in order; false, with the failure reported, when one
// did not start, end, or end with 0.
bool CorrerALaVez(const QString& trabajador, int cantidad, const QString& carpeta,
                  const std::function<void(int, QProcessEnvironment&)>& entorno, QList<QByteArray>& salidas);
// In such a worker: waits for the others (4 s at most), and writes its answer.
void EsperarSenal();
bool EscribirSalida(const QByteArray& datos);

// The registry hives of this test program: files in a temporary folder of
// its own, named by RIVI12_REGISTRO_MAQUINA / RIVI12_REGISTRO_USUARIO (so
// the programs a test starts use them too). The test main calls it first;
// a fixture that pointed the registry elsewhere calls it again when done.
// From then on a test that reaches the machine's or the user's own hive
// fails, and the test hive is used in its place.
void RegistroDePrueba();
// The first call of the test main: only a worker (trabajador) takes the
// hives exported by the test that started it.
void RegistroDePrueba(bool trabajador);
bool EsTrabajador(int argc, char** argv);
// The same with the hives (and the diverted ones) in the given folder: for a
// child that runs as another user.
void RegistroDePruebaEn(const QString& carpeta);

// Reads a whole file as bytes.
QByteArray LeerBytes(const QString& ruta);
void EscribirBytes(const QString& ruta, const QByteArray& datos);
// Everything below a folder (hidden files too) by its path there, with its
// bytes: a link by its target, a folder as "<dir>". Empty when there is no
// folder.
QMap<QString, QByteArray> Arbol(const QString& carpeta);
// The names of the entries that differ between two Arbol (added, gone or changed).
QStringList Cambios(const QMap<QString, QByteArray>& antes, const QMap<QString, QByteArray>& ahora);

// Waits until a process is stopped (SIGSTOP); false after a minute.
bool Detenido(qint64 pid);
// What a demo build that did not end leaves in its installation folder:
// its journal, the folder's lock, SQLite work folders beside DEMO's files
// and the mark in DEMO's folder.
QStringList RestosDeCreacion(const QString& carpeta);

} // namespace Soporte
