/*
 * Gives a test its own database and user on a real server, and runs the company builder against
 * them as a separate process. UsuarioServidor creates the database and user and drops them in its
 * destructor; CompaniaServidor adds a temporary folder and a listing of the server's objects
 * before the build. Argumentos supplies the command line, while the password travels apart,
 * through the environment set by LanzarConClave. CorrerConClave starts the process and Acabar
 * turns its end into a Corrida. Tests must look at hecho or listo first, because the constructors
 * report failure only there.
 */
#include "support/CompaniaServidor.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QUuid>
#include <unistd.h>

namespace Soporte {

QString Valor(bool mysql, const char* clave)
{
    return mysql ? ValorMysql(QLatin1String(clave)) : ValorPostgres(QLatin1String(clave));
}

QStringList Objetos(bool mysql, const QString& base)
{
    // Both queries sort their rows, so listings taken before and after a build can be compared
    // directly. PostgreSQL's catalogue covers one database, hence the connection to base;
    // MariaDB's covers the whole server and is filtered by name.
    QStringList o;
    if (mysql)
        Administrar(true, QString(),
                    {QStringLiteral("SELECT CONCAT('DATABASE ', schema_name) AS x FROM information_schema.schemata WHERE schema_name IN ('%1', '%1_terc') "
                                    "UNION ALL SELECT CONCAT(table_schema, '.', table_name) FROM information_schema.tables "
                                    "WHERE table_schema IN ('%1', '%1_terc') ORDER BY 1")
                         .arg(base)},
                    &o);
    else
        Administrar(false, base,
                    {QStringLiteral("SELECT 'SCHEMA ' || nspname FROM pg_namespace UNION ALL SELECT n.nspname || '.' || c.relname FROM pg_class c "
                                    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname NOT IN "
                                    "('pg_catalog', 'information_schema', 'pg_toast') ORDER BY 1")},
                    &o);
    return o;
}

// Members are initialised in the order the struct declares them, and each uses earlier ones:
// sufijo feeds usuario and clave. With nombre "alta" the user is "rivi_alta_" plus 12 hexadecimal
// digits. Initialising base already creates the database.
UsuarioServidor::UsuarioServidor(bool mysql_, const QString& nombre)
    : mysql(mysql_), sufijo(QUuid::createUuid().toString(QUuid::Id128).left(12)), usuario(QStringLiteral("rivi_%1_").arg(nombre) + sufijo),
      clave(QStringLiteral("Cl4ve-") + sufijo), base(mysql ? CrearBaseMysql(nombre) : CrearBasePostgres(nombre))
{
    if (base.isEmpty()) return;
    // MariaDB accepts rights on a database that does not exist yet, so the user can create
    // <base>_terc itself. On PostgreSQL the role has to exist before it can be made the owner.
    hecho = Administrar(mysql, mysql ? QString() : QStringLiteral("postgres"),
                        mysql ? QStringList{QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(usuario, clave),
                                            QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(base, usuario),
                                            QStringLiteral("GRANT ALL ON %1_terc.* TO '%2'@'%'").arg(base, usuario)}
                              : QStringList{QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(usuario, clave),
                                            QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(base, usuario)});
}

UsuarioServidor::~UsuarioServidor()
{
    // The database goes before the user: PostgreSQL refuses to drop a role that still owns one.
    BorrarBaseServidor(mysql ? QStringLiteral("mysql") : QStringLiteral("postgresql"), base);
    if (mysql) Administrar(true, QString(), {QStringLiteral("DROP DATABASE IF EXISTS %1_terc").arg(base)});
    Administrar(mysql, mysql ? QString() : QStringLiteral("postgres"),
                {mysql ? QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(usuario) : QStringLiteral("DROP ROLE IF EXISTS %1").arg(usuario)});
}

CompaniaServidor::CompaniaServidor(bool mysql_, const QString& nombre, bool conEsquema) : UsuarioServidor(mysql_, nombre)
{
    if (!hecho || !dir.isValid()) return;
    const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    // Only one script of each kind is copied, which keeps the build small. A failed copy returns
    // early and leaves listo false.
    if (conEsquema)
        for (const auto& [de, a] : {std::pair{QStringLiteral("/db/13_py_uy_padron.sql"), QStringLiteral("/esquema/13_py_uy_padron.sql")},
                                    std::pair{QStringLiteral("/db/terceros/01_salida.sql"), QStringLiteral("/terceros/01_salida.sql")}})
            if (!QDir().mkpath(QFileInfo(dir.path() + a).absolutePath()) || !QFile::copy(fuentes + de, dir.path() + a)) return;
    antes = Objetos(mysql, base);
    // An empty listing or one starting with "ERROR" means there is nothing to compare a build
    // with.
    listo = !antes.isEmpty() && !antes.first().startsWith(QStringLiteral("ERROR"));
}

QStringList CompaniaServidor::Argumentos(const QString& host, int puerto) const
{
    // The password is left out of the arguments; it has to be passed to LanzarConClave or
    // CorrerConClave as clave.
    return {carpeta, QStringLiteral("--esquema"), dir.filePath(QStringLiteral("esquema")), QStringLiteral("--terceros"),
            dir.filePath(QStringLiteral("terceros")), QStringLiteral("--motor"), mysql ? QStringLiteral("MYSQL") : QStringLiteral("POSTGRESQL"),
            QStringLiteral("--servidor"), host, QStringLiteral("--puerto"), QString::number(puerto), QStringLiteral("--base"), base,
            QStringLiteral("--usuario-base"), usuario};
}

QStringList CompaniaServidor::Argumentos() const { return Argumentos(Valor(mysql, "host"), Valor(mysql, "port").toInt()); }

void LanzarConClave(QProcess& p, const QString& programa, const QStringList& argumentos, const QString& clave,
                    const QList<QPair<QString, QString>>& mas)
{
    // Runs in the child between fork and exec. The new session detaches the builder from the
    // terminal and makes it leader of its own process group, so signals sent to the test's group
    // do not reach it.
    p.setChildProcessModifier([] { ::setsid(); });
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
    // Inserted after the password, so an entry of the same name in mas replaces it.
    for (const auto& [nombre, valor] : mas) env.insert(nombre, valor);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
}

Corrida CorrerConClave(const QString& programa, const QStringList& argumentos, const QString& clave, const QList<QPair<QString, QString>>& mas,
                       const std::function<void(QProcess&)>& mientras)
{
    QProcess p;
    LanzarConClave(p, programa, argumentos, clave, mas);
    // Called on the test's own thread; the time limit in Acabar starts counting only once it
    // returns.
    if (mientras) mientras(p);
    return Acabar(p);
}

Corrida Acabar(QProcess& p)
{
    // The second wait collects the killed process, so that its exit status can be read below.
    if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
    Corrida c;
    c.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // After a crash exit, Qt on Unix gives the signal number as the exit code. A builder ending
    // with 3 yields codigo 3 and senal 0; one killed at the limit yields -1 and 9.
    c.senal = p.exitStatus() == QProcess::NormalExit ? 0 : p.exitCode();
    c.salida = QString::fromLocal8Bit(p.readAll());
    return c;
}

} // namespace Soporte
