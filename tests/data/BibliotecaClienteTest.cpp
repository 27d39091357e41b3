// A MariaDB driver whose client library has a name the program does not
// know: a copy of the Qt driver and of the library it loads, under other
// names, in a plugin folder of the test's own. The program's login calls find
// the real ones in the library the driver loaded: the connection opens and
// reads, and an opening on a server silent after its login is still cut
// within its bound.
#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <cstdio>
#include <dlfcn.h>
#include <link.h>
#include <typeinfo>

namespace {

// The bound of the opening after its login: a one-second time-out and one second of margin.
constexpr qint64 kCota = 2000;

// A dynamic string of an ELF file (a whole one, between NULs) given another
// name of the same length: the file's offsets stay as they were.
QByteArray Renombrar(QByteArray elf, const QByteArray& de, const QByteArray& a)
{
    const QByteArray nul(1, '\0');
    return elf.replace(nul + de + nul, nul + a + nul);
}

// The worker: the driver from the folder alone, through it an opening, a
// read, and an opening on a server silent after its login. 0 when all held.
int TrabajadorOtraBiblioteca()
{
    QCoreApplication::setLibraryPaths({qEnvironmentVariable("RIVI_OTRA_CARPETA")});
    Soporte::EntornoGuionado entorno;
    clsConexion::MargenRespuestaMs = 1000;
    const QString base = qEnvironmentVariable("RIVI_OTRA_BASE");
    const auto falla = [](int codigo, const QString& porque) {
        std::fprintf(stderr, "%s\n", qPrintable(porque));
        return codigo;
    };
    {
        clsConexion con;
        Soporte::ApuntaMysql(con, base);
        Soporte::DialectoServidor(con);
        con.SetComandoTimeOut(1);
        if (!con.OpenDB(QStringLiteral("Prueba"))) return falla(1, QStringLiteral("no opening: ") + con.ErrDescription());
        // the driver in use is the copy, whose library has the other name
        Dl_info driver{};
        if (!dladdr(&typeid(*con.ConexionActiva().driver()), &driver) ||
            !QString::fromLocal8Bit(driver.dli_fname).startsWith(qEnvironmentVariable("RIVI_OTRA_CARPETA")))
            return falla(2, QStringLiteral("the driver in use is not the copy"));
        Recordset rs;
        if (!con.OpenRecordset(QStringLiteral("SELECT 1 + 1 AS N"), rs, 3, 2) || rs.Numero(QStringLiteral("N")) != 2)
            return falla(3, QStringLiteral("no read: ") + con.ErrDescription());
    }
    // a connection time-out longer than the bound: the login's end starts the bound of what follows it
    Soporte::Relevo relevo(Soporte::ValorMysql(QStringLiteral("host")), Soporte::ValorMysql(QStringLiteral("port")).toInt());
    relevo.RetenerTras(QByteArrayLiteral("SET NAMES"), 8000);
    clsConexion con;
    Soporte::ApuntaMysql(con, base);
    Soporte::DialectoServidor(con);
    con.SetComandoTimeOut(1);
    con.SetConeccionTimeOut(3);
    con.SetDataSource(QStringLiteral("127.0.0.1:%1").arg(relevo.Puerto()));
    if (con.OpenDB(QStringLiteral("Prueba"))) return falla(4, QStringLiteral("the silent server was not cut"));
    if (relevo.RetenidoDesde() == 0) return falla(5, QStringLiteral("the server never went silent: ") + con.ErrDescription());
    const qint64 espera = Soporte::Relevo::AhoraMs() - relevo.RetenidoDesde();
    if (espera >= kCota + 800 || relevo.Soltado())
        return falla(6, QStringLiteral("cut %1 ms after the silence began").arg(espera));
    if (!con.ConexionPerdida() || entorno.ui().cajas.size() != 1 ||
        !entorno.ui().cajas[0].texto.startsWith(clsConexion::TextoSinRespuesta(kCota)))
        return falla(7, QStringLiteral("not said as a silent server: ") + con.ErrDescription());
    return 0;
}

const Soporte::Trabajador kTrabajador(QStringLiteral("otra_biblioteca"), TrabajadorOtraBiblioteca);

} // namespace

TEST(BibliotecaCliente, ADriverWhoseClientLibraryHasAnotherNameOpensReadsAndIsBound)
{
    RIVI_REQUIERE_MYSQL();
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/sqldrivers/libqsqlmysql.so");
    QByteArray driver = Soporte::LeerBytes(plugin);
    ASSERT_FALSE(driver.isEmpty()) << plugin.toStdString();
    // the client library it names, found as the system finds it
    const auto m = QRegularExpression(QStringLiteral("\\x00(lib(?:mariadb|mysqlclient)[A-Za-z0-9_]*\\.so[.0-9]*)\\x00"))
                       .match(QString::fromLatin1(driver));
    ASSERT_TRUE(m.hasMatch()) << "no client library named by " << plugin.toStdString();
    const QByteArray nombre = m.captured(1).toLatin1();
    void* h = dlopen(nombre.constData(), RTLD_LAZY);
    ASSERT_NE(h, nullptr) << dlerror();
    link_map* mapa = nullptr;
    ASSERT_EQ(dlinfo(h, RTLD_DI_LINKMAP, &mapa), 0);
    const QByteArray biblioteca = Soporte::LeerBytes(QString::fromLocal8Bit(mapa->l_name));
    dlclose(h);
    ASSERT_FALSE(biblioteca.isEmpty());
    // another name of the same length, which no client library has
    const QByteArray otro = QByteArray("libotroclientesql").left(nombre.size() - 5) + ".so.4";
    ASSERT_EQ(otro.size(), nombre.size());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sqldrivers"))));
    const QByteArray copiaDriver = Renombrar(driver, nombre, otro), copiaBiblioteca = Renombrar(biblioteca, nombre, otro);
    ASSERT_NE(copiaDriver, driver);
    Soporte::EscribirBytes(dir.filePath(QStringLiteral("sqldrivers/libqsqlotromysql.so")), copiaDriver);
    Soporte::EscribirBytes(dir.filePath(QString::fromLatin1(otro)), copiaBiblioteca);
    const QString base = Soporte::CrearBaseMysql(QStringLiteral("otra"));
    ASSERT_FALSE(base.isEmpty());
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI_OTRA_CARPETA"), dir.path());
    env.insert(QStringLiteral("RIVI_OTRA_BASE"), base);
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), dir.path());
    env.remove(QStringLiteral("QT_PLUGIN_PATH"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trabajador=otra_biblioteca")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString salida = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << salida.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << salida.toStdString();
    Soporte::BorrarBaseServidor(QStringLiteral("mysql"), base);
}
