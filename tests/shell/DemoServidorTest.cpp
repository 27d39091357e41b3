// scripts/demo on a server: the demo company built by the program's own
// schema loader on PostgreSQL and MariaDB, reached by a user with a password,
// runs lot 1001 as on SQLite: the same report and the same rows.
#include "data/RutinasBaseDatosClave.h"
#include "platform/Ansi.h"
#include "support/CompaniaServidor.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <functional>
#include <optional>
#include <unistd.h>
#include <sys/resource.h>

namespace {

struct Corrida {
    int codigo = -1;
    int senal = 0;   // the signal that ended it (the builder alone)
    QString salida;
};

// scripts/demo without a display on the build under test, in a session of
// its own (a signal the builder sends its process group stays there), with
// the variables given.
Corrida Demo(const QString& carpeta, const QStringList& argumentos, const QString& clave = QString(),
             const QList<QPair<QString, QString>>& mas = {})
{
    QProcess p;
    p.setChildProcessModifier([] { ::setsid(); });
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "RIVI12_REGISTRO_MAQUINA",
                          "RIVI12_REGISTRO_USUARIO", "RIVI12_DEMO_PASSWORD", "RIVI12_DEMO_LOTE"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath());
    env.insert(QStringLiteral("RIVI12_DEMO_DIR"), carpeta);
    if (!clave.isEmpty()) env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
    for (const auto& [nombre, valor] : mas) env.insert(nombre, valor);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo"), argumentos);
    Corrida c;
    if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
    c.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.salida = QString::fromLocal8Bit(p.readAll());
    return c;
}

// A value as every engine gives it back: dates as "yyyy-MM-dd HH:mm:ss",
// numbers in plain notation, texts trimmed.
QString Normal(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && v.typeId() != QMetaType::QString) return QString::number(d, 'g', 15);
    static const QRegularExpression dia(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
    const QString t = v.toString().trimmed();
    return dia.match(t).hasMatch() ? t + QStringLiteral(" 00:00:00") : t;
}

// The rows of a table, sorted, each "COLUMN=value|..."; the run's stamp left out.
QStringList Filas(QSqlDatabase db, const QString& tabla)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM ") + tabla)) return {QStringLiteral("ERROR ") + q.lastError().text()};
    QStringList filas;
    while (q.next()) {
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i) {
            const QString nombre = q.record().fieldName(i).toUpper();
            if (nombre != QLatin1String("FECALTA")) c << nombre + QLatin1Char('=') + Normal(q.value(i));
        }
        filas << c.join(QLatin1Char('|'));
    }
    filas.sort();
    return filas;
}

// The report without its run date.
QStringList Informe(const QString& carpeta)
{
    QStringList l = Ansi::Decodificar(Soporte::LeerBytes(carpeta + QStringLiteral("/DEMO/Lote1001.txt"))).split(QStringLiteral("\r\n"));
    l.removeIf([](const QString& s) { return s.startsWith(QStringLiteral("Fecha de proceso: ")); });
    return l;
}

class DemoServidor : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { RIVI_REQUIERE_MOTOR(QString::fromLatin1(GetParam())); }
};

using Soporte::Administrar;

} // namespace

TEST_P(DemoServidor, LotOneThousandOneMatchesTheSqliteRun)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sqlite = dir.path() + QStringLiteral("/sqlite"), servidor = dir.path() + QStringLiteral("/servidor");

    // A user of the server's own with a password, owning an empty database.
    const QString sufijo = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString usuario = QStringLiteral("rivi_demo_") + sufijo;
    const QString clave = QStringLiteral("Cl4ve %1 'x'").arg(sufijo);
    const QString base = mysql ? Soporte::CrearBaseMysql(QStringLiteral("demo")) : Soporte::CrearBasePostgres(QStringLiteral("demo"));
    ASSERT_FALSE(base.isEmpty());
    const QString literal = QStringLiteral("'") + QString(clave).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    const QStringList alta = mysql ? QStringList{QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY %2").arg(usuario, literal),
                                                 QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(base, usuario),
                                                 QStringLiteral("GRANT ALL ON %1_terc.* TO '%2'@'%'").arg(base, usuario)}
                                   : QStringList{QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(usuario, literal),
                                                 QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(base, usuario)};
    const bool creado = Administrar(mysql, mysql ? QString() : QStringLiteral("postgres"), alta);
    auto baja = qScopeGuard([&] {
        Soporte::BorrarBaseServidor(QString::fromLatin1(GetParam()), base);
        Administrar(mysql, mysql ? QString() : QStringLiteral("postgres"),
                    {mysql ? QStringLiteral("DROP USER '%1'@'%'").arg(usuario) : QStringLiteral("DROP ROLE %1").arg(usuario)});
    });
    ASSERT_TRUE(creado);

    const Corrida a = Demo(sqlite, {});
    ASSERT_EQ(a.codigo, 0) << a.salida.toStdString();
    const QString motor = mysql ? QStringLiteral("mariadb") : QStringLiteral("postgresql");
    const QString puerto = mysql ? Soporte::ValorMysql(QStringLiteral("port")) : Soporte::ValorPostgres(QStringLiteral("port"));
    const QString host = mysql ? Soporte::ValorMysql(QStringLiteral("host")) : Soporte::ValorPostgres(QStringLiteral("host"));
    const QStringList opciones = {QStringLiteral("--motor"), motor, QStringLiteral("--servidor"), host,
                                  QStringLiteral("--puerto"), puerto, QStringLiteral("--base"), base,
                                  QStringLiteral("--usuario-base"), usuario};
    // With RIVI12_DEMO_DIR still naming the SQLite demo the server is never
    // taken for it: the run is refused and the SQLite company left alone.
    const QByteArray informeSqlite = Soporte::LeerBytes(sqlite + QStringLiteral("/DEMO/Lote1001.txt"));
    const Corrida otra = Demo(sqlite, opciones, clave);
    EXPECT_EQ(otra.codigo, 2) << otra.salida.toStdString();
    EXPECT_TRUE(otra.salida.contains(QStringLiteral("holds the demo company on sqlite"))) << otra.salida.toStdString();
    EXPECT_FALSE(otra.salida.contains(QStringLiteral("Cantidad de comprobantes"))) << otra.salida.toStdString();
    EXPECT_EQ(Soporte::LeerBytes(sqlite + QStringLiteral("/DEMO/Lote1001.txt")), informeSqlite);

    const Corrida b = Demo(servidor, opciones, clave);
    ASSERT_EQ(b.codigo, 0) << b.salida.toStdString();
    for (const char* linea : {"Cantidad de comprobantes leidos: 311", "Cantidad de comprobantes guardados: 287",
                              "Cantidad de comprobantes rechazados: 24"})
        EXPECT_TRUE(b.salida.contains(QLatin1String(linea))) << linea << "\n" << b.salida.toStdString();
    EXPECT_FALSE(b.salida.contains(clave));
    EXPECT_EQ(Informe(servidor), Informe(sqlite));

    // The settings file keeps the password scrambled, never in clear, and
    // is the owner's and the group's only.
    const QByteArray ini = Soporte::LeerBytes(servidor + QStringLiteral("/DEMO/Kel2Base.ini"));
    EXPECT_FALSE(QFileInfo(servidor + QStringLiteral("/DEMO/Kel2Base.ini")).permissions()
                 & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    EXPECT_FALSE(ini.contains(clave.toLatin1()));
    const QRegularExpressionMatch pwd = QRegularExpression(QStringLiteral("\r\nPWD=(\\d+)\r\n")).match(QString::fromLatin1(ini));
    ASSERT_TRUE(pwd.hasMatch()) << ini.toStdString();
    EXPECT_EQ(RutinasBaseDatos::CodificaClave(pwd.captured(1), false), clave);

    // The rows the run wrote are the SQLite run's.
    QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo_sqlite"));
    s.setDatabaseName(sqlite + QStringLiteral("/DEMO/Rivi12.db"));
    ASSERT_TRUE(s.open());
    QSqlDatabase v = QSqlDatabase::addDatabase(mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), QStringLiteral("demo_servidor"));
    v.setHostName(host);
    v.setPort(puerto.toInt());
    v.setUserName(usuario);
    v.setPassword(clave);
    v.setDatabaseName(base);
    ASSERT_TRUE(v.open()) << v.lastError().text().toStdString();
    for (const char* tabla : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO"}) {
        SCOPED_TRACE(tabla);
        const QStringList esperadas = Filas(s, QLatin1String(tabla));
        EXPECT_GT(esperadas.size(), 280);
        EXPECT_EQ(Filas(v, QLatin1String(tabla)), esperadas);
    }
    s.close();
    v.close();
    s = v = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("demo_sqlite"));
    QSqlDatabase::removeDatabase(QStringLiteral("demo_servidor"));

    // The user needs its password: a wrong one is refused (a server that
    // trusts every local connection cannot show it, and is only noted).
    QSqlDatabase w = QSqlDatabase::addDatabase(mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), QStringLiteral("demo_mala"));
    w.setHostName(host);
    w.setPort(puerto.toInt());
    w.setUserName(usuario);
    w.setPassword(QStringLiteral("otra"));
    w.setDatabaseName(base);
    const bool entra = w.open();
    w.close();
    w = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("demo_mala"));
    if (entra && Soporte::EnCI()) ADD_FAILURE() << "the server lets the demo user in without its password";
    else if (entra) std::printf("note: the server trusts local connections; the password was not checked\n");
}

namespace {

// The first column of the rows the administrator reads; {"ERROR ..."} when
// the query fails.
QStringList Leer(bool mysql, const QString& base, const QString& sql)
{
    const QString con = QStringLiteral("demo_cuenta_") + QUuid::createUuid().toString(QUuid::Id128);
    QStringList filas;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), con);
        auto valor = [mysql](const char* c) {
            return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
        };
        db.setHostName(valor("host"));
        db.setPort(valor("port").toInt());
        db.setUserName(valor("user"));
        db.setPassword(valor("password"));
        db.setDatabaseName(base);
        QSqlQuery q(db);
        if (!db.open()) filas << QStringLiteral("ERROR ") + db.lastError().text();
        else if (!q.exec(sql)) filas << QStringLiteral("ERROR ") + q.lastError().text();
        else
            while (q.next()) filas << q.value(0).toString();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(con);
    return filas;
}

// A number the administrator reads (-1 when the query fails).
int Contar(bool mysql, const QString& base, const QString& sql)
{
    const QStringList filas = Leer(mysql, base, sql);
    bool ok = false;
    const int n = filas.value(0).toInt(&ok);
    return filas.size() == 1 && ok ? n : -1;
}

// A text as an SQL literal, for the administrator's statements.
QString Lit(QString texto)
{
    return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Everything of the server a build of the company in base could touch, as
// the administrator sees it: on PostgreSQL the schemas and relations of the
// database; on MariaDB the database and <base>_terc, each with what it holds.
QStringList ObjetosServidor(bool mysql, const QString& base)
{
    if (!mysql)
        return Leer(false, base,
                    QStringLiteral("SELECT 'SCHEMA ' || nspname FROM pg_namespace UNION ALL "
                                   "SELECT c.relkind::text || ' ' || n.nspname || '.' || c.relname FROM pg_class c "
                                   "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname NOT IN "
                                   "('pg_catalog', 'information_schema', 'pg_toast') ORDER BY 1"));
    const QString bases = Lit(base) + QStringLiteral(", ") + Lit(base + QStringLiteral("_terc"));
    return Leer(true, QString(),
                QStringLiteral("SELECT CONCAT('DATABASE ', schema_name) AS x FROM information_schema.schemata WHERE schema_name IN (%1) "
                               "UNION ALL SELECT CONCAT(table_type, ' ', table_schema, '.', table_name) FROM information_schema.tables "
                               "WHERE table_schema IN (%1) UNION ALL SELECT CONCAT(routine_type, ' ', routine_schema, '.', routine_name) "
                               "FROM information_schema.routines WHERE routine_schema IN (%1) ORDER BY 1")
                    .arg(bases));
}

// The statements of a message's "(como administrador: ...)", as printed.
QStringList Consejo(const QString& salida)
{
    const auto m = QRegularExpression(QStringLiteral("como administrador: (.*)\\)\\.")).match(salida);
    return m.hasMatch() ? m.captured(1).split(QStringLiteral("; ")) : QStringList();
}

// The demo builder with these arguments and the password; TMPDIR, when
// given, is its temporary folder.
// limite: the largest file the tool may write, in bytes (0: no limit); a
// write past it fails as on a full disk.
// It runs in a session of its own (a signal it sends its process group
// stays there), with the variables given.
Corrida Herramienta(const QStringList& argumentos, const QString& clave, const QString& temporal = QString(), qint64 limite = 0,
                    const QList<QPair<QString, QString>>& mas = {})
{
    QProcess p;
    p.setChildProcessModifier([limite] {
        ::setsid();
        if (limite <= 0) return;
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{rlim_t(limite), rlim_t(limite)};
        setrlimit(RLIMIT_FSIZE, &r);
    });
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
    if (!temporal.isEmpty()) env.insert(QStringLiteral("TMPDIR"), temporal);
    for (const auto& [nombre, valor] : mas) env.insert(nombre, valor);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RIVI12_DEMO), argumentos);
    Corrida c;
    if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
    c.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.senal = p.exitStatus() == QProcess::NormalExit ? 0 : p.exitCode();
    c.salida = QString::fromLocal8Bit(p.readAll());
    return c;
}

// The company's scripts, without the external database's.
QStringList SinTerceros(const QString& carpeta)
{
    const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    return {carpeta, QStringLiteral("--esquema"), fuentes + QStringLiteral("/db"), QStringLiteral("--datos"),
            fuentes + QStringLiteral("/demo/datos.sql"), QStringLiteral("--datos"), fuentes + QStringLiteral("/demo/lote.sql")};
}

// The demo builder as scripts/demo runs it on a server.
Corrida Constructor(const QString& carpeta, const QStringList& servidor, const QString& clave, const QStringList& mas = {},
                    qint64 limite = 0)
{
    const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    return Herramienta(SinTerceros(carpeta)
                           + QStringList{QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                                         QStringLiteral("--datos-terceros"), fuentes + QStringLiteral("/demo/terceros.sql")}
                           + servidor + mas,
                       clave, QString(), limite);
}

// The builder's options for a database of the test server, reached as usuario.
QStringList OpcionesServidor(bool mysql, const QString& base, const QString& usuario)
{
    const auto valor = [mysql](const char* c) {
        return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
    };
    return {QStringLiteral("--motor"), mysql ? QStringLiteral("MYSQL") : QStringLiteral("POSTGRESQL"), QStringLiteral("--servidor"),
            valor("host"), QStringLiteral("--puerto"), valor("port"), QStringLiteral("--base"), base, QStringLiteral("--usuario-base"),
            usuario};
}

} // namespace

// A server company is never left half made: what the company needs is
// checked before anything is written (the message names what to grant or
// drop), and a build that fails later removes what it made aside.
TEST_P(DemoServidor, ACompanyIsBuiltWholeOrNotAtAll)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sufijo = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString usuario = QStringLiteral("rivi_mitad_") + sufijo, clave = QStringLiteral("Cl4ve-") + sufijo;
    const QString base = mysql ? Soporte::CrearBaseMysql(QStringLiteral("mitad")) : Soporte::CrearBasePostgres(QStringLiteral("mitad"));
    ASSERT_FALSE(base.isEmpty());
    const QString admin = mysql ? QString() : QStringLiteral("postgres");
    const QString terc = base + QStringLiteral("_terc");
    // the user may use the company's database but not (yet) build the whole company
    const QStringList alta = mysql ? QStringList{QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(usuario, clave),
                                                 QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(base, usuario)}
                                   : QStringList{QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(usuario, clave),
                                                 QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(base, usuario)};
    const bool creado = Administrar(mysql, admin, alta);
    auto baja = qScopeGuard([&] {
        Soporte::BorrarBaseServidor(QString::fromLatin1(GetParam()), base);
        Administrar(mysql, admin, {mysql ? QStringLiteral("DROP USER '%1'@'%'").arg(usuario) : QStringLiteral("DROP ROLE %1").arg(usuario)});
    });
    ASSERT_TRUE(creado);
    const QStringList servidor = OpcionesServidor(mysql, base, usuario);
    const QString tablas = mysql ? QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema IN ('%1', '%2')").arg(base, terc)
                                 : QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                  "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast') AND c.relkind IN ('r', 'S', 'v')");
    const QString esquemas = mysql ? QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = '%1'").arg(terc)
                                   : QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = 'terc'");
    const QString enBase = mysql ? QString() : base;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const auto nadaHecho = [&](const Corrida& c, const QString& dice) {
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(dice)) << dice.toStdString() << "\n" << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_EQ(Contar(mysql, enBase, tablas), 0);
        EXPECT_FALSE(QFileInfo::exists(carpeta)) << "the folder is left as it was";
    };

    // 1. Rights missing: on PostgreSQL a database of another role, on
    // MariaDB none on <base>_terc.
    {
        SCOPED_TRACE("rights");
        const Corrida c = Constructor(carpeta, servidor, clave);
        nadaHecho(c, mysql ? QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(terc, usuario)
                           : QStringLiteral("debe pertenecer al usuario %1 (como administrador: ALTER DATABASE \"%2\" OWNER TO \"%1\")")
                                 .arg(usuario, base));
        EXPECT_EQ(Contar(mysql, enBase, esquemas), 0);
    }
    ASSERT_TRUE(Administrar(mysql, admin,
                            {mysql ? QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(terc, usuario)
                                   : QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(base, usuario)}));

    // 2. The external database left over from before, holding a table.
    {
        SCOPED_TRACE("left over");
        ASSERT_TRUE(Administrar(mysql, enBase,
                                mysql ? QStringList{QStringLiteral("CREATE DATABASE %1").arg(terc), QStringLiteral("CREATE TABLE %1.vieja (x INT)").arg(terc)}
                                      : QStringList{QStringLiteral("CREATE SCHEMA terc AUTHORIZATION %1").arg(usuario)}));
        const Corrida c = Constructor(carpeta, servidor, clave);
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(mysql ? QStringLiteral("DROP DATABASE `%1`)").arg(terc) : QStringLiteral("(DROP SCHEMA \"terc\" CASCADE)")))
            << c.salida.toStdString();
        EXPECT_EQ(Contar(mysql, enBase, tablas), mysql ? 1 : 0) << "only the old table";
        EXPECT_FALSE(QFileInfo::exists(carpeta));
        ASSERT_TRUE(Administrar(mysql, enBase, {mysql ? QStringLiteral("DROP DATABASE %1").arg(terc) : QStringLiteral("DROP SCHEMA terc CASCADE")}));
    }

    // 3. A step that fails after tables were made: everything made goes again.
    {
        SCOPED_TRACE("failing step");
        const QString mala = dir.filePath(QStringLiteral("mala.sql"));
        Soporte::EscribirBytes(mala, "INSERT INTO NO_EXISTE VALUES (1);\n");
        const Corrida c = Constructor(carpeta, servidor, clave, {QStringLiteral("--datos-terceros"), mala});
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se cambió nada: no se creó ninguna empresa."))) << c.salida.toStdString();
        EXPECT_EQ(Contar(mysql, enBase, tablas), 0);
        EXPECT_EQ(Contar(mysql, enBase, esquemas), 0);
        EXPECT_FALSE(QFileInfo::exists(carpeta));
    }

    // 4. After the grant the same command builds the company.
    const Corrida c = Constructor(carpeta, servidor, clave);
    EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
    EXPECT_GT(Contar(mysql, enBase, tablas), 90);
}

// PostgreSQL builds into an empty database only: a view, a sequence or a
// materialized view of someone else's makes it not empty, as a table does,
// and the refusal names it before anything is written.
TEST(DemoServidorPostgres, ADatabaseHoldingAnyRelationIsRefused)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("postgresql"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sufijo = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString usuario = QStringLiteral("rivi_llena_") + sufijo, clave = QStringLiteral("Cl4ve-") + sufijo;
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("llena"));
    ASSERT_FALSE(base.isEmpty());
    const bool creado = Administrar(false, QStringLiteral("postgres"),
                                    {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(usuario, clave),
                                     QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(base, usuario)});
    auto baja = qScopeGuard([&] {
        Soporte::BorrarBaseServidor(QStringLiteral("postgresql"), base);
        Administrar(false, QStringLiteral("postgres"), {QStringLiteral("DROP ROLE %1").arg(usuario)});
    });
    ASSERT_TRUE(creado);
    const QStringList servidor = OpcionesServidor(false, base, usuario);
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QString relaciones = QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                              "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'S', 'v', 'm')");
    struct Caso {
        const char* crear;
        const char* quitar;
        const char* dice;
    } casos[] = {
        {"CREATE VIEW vista_ajena AS SELECT 1 AS x", "DROP VIEW vista_ajena", "(VIEW public.vista_ajena)"},
        {"CREATE SEQUENCE secuencia_ajena", "DROP SEQUENCE secuencia_ajena", "(SEQUENCE public.secuencia_ajena)"},
        {"CREATE MATERIALIZED VIEW resumen_ajeno AS SELECT 1 AS x", "DROP MATERIALIZED VIEW resumen_ajeno",
         "(MATERIALIZED VIEW public.resumen_ajeno)"},
        // one a script makes: refused before, not by the script's failure
        {"CREATE SEQUENCE control_control", "DROP SEQUENCE control_control", "(SEQUENCE public.control_control)"},
        // perhaps a whole company of another folder: no advice that drops it
        {"CREATE TABLE ctaprocomp (x INT)", "DROP TABLE ctaprocomp", "(TABLE public.ctaprocomp)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.crear);
        ASSERT_TRUE(Administrar(false, base, {QLatin1String(c.crear)}));
        const Corrida r = Constructor(carpeta, servidor, clave);
        EXPECT_EQ(r.codigo, 1) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("La base %1 del servidor ya tiene tablas u otros objetos %2: la empresa se crea en una base vacía")
                                          .arg(base, QLatin1String(c.dice))))
            << r.salida.toStdString();
        const bool empresa = QLatin1String(c.dice).contains(QLatin1String("ctaprocomp"));
        EXPECT_EQ(r.salida.contains(QStringLiteral("bórrela")), !empresa) << r.salida.toStdString();
        EXPECT_EQ(r.salida.contains(QStringLiteral("%1 tiene las tablas de una empresa, que se perdería si la borra").arg(base)), empresa)
            << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << r.salida.toStdString();
        EXPECT_EQ(Contar(false, base, relaciones), 1) << "only the object of someone else's";
        EXPECT_EQ(Contar(false, base, QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = 'terc'")), 0);
        EXPECT_FALSE(QFileInfo::exists(carpeta));
        ASSERT_TRUE(Administrar(false, base, {QLatin1String(c.quitar)}));
    }
    // emptied, the same command builds the company
    const Corrida r = Constructor(carpeta, servidor, clave);
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_GT(Contar(false, base, relaciones), 90);
}

// MariaDB writes each table at once, so a build there must touch only what it
// made: a database holding anything (a view of the administrator's, one named
// like a company table) is refused, both databases named at once; every right
// the scripts and the rename use is proven before the company is written, a
// refusal naming the GRANT; and a build that fails drops only what it made
// aside, never what another client made meanwhile.
TEST(DemoServidorMysql, ABuildTouchesOnlyWhatItMade)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("mysql"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sufijo = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString usuario = QStringLiteral("rivi_solo_") + sufijo, clave = QStringLiteral("Cl4ve-") + sufijo;
    const QString base = Soporte::CrearBaseMysql(QStringLiteral("solo"));
    ASSERT_FALSE(base.isEmpty());
    const QString terc = base + QStringLiteral("_terc");
    const QString quien = QStringLiteral("'%1'@'%'").arg(usuario);
    const bool creado = Administrar(true, QString(), {QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2'").arg(quien, clave),
                                                      QStringLiteral("GRANT ALL ON %1.* TO %2").arg(base, quien),
                                                      QStringLiteral("GRANT ALL ON %1.* TO %2").arg(terc, quien)});
    auto baja = qScopeGuard([&] {
        Soporte::BorrarBaseServidor(QStringLiteral("mysql"), base);
        Administrar(true, QString(), {QStringLiteral("DROP DATABASE IF EXISTS ") + terc, QStringLiteral("DROP USER ") + quien});
    });
    ASSERT_TRUE(creado);
    const QStringList servidor = OpcionesServidor(true, base, usuario);
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    // what a database holds, as the administrator sees it
    const auto objetos = [&](const QString& b) {
        return Contar(true, QString(),
                      QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '%1') + "
                                     "(SELECT COUNT(*) FROM information_schema.routines WHERE routine_schema = '%1')")
                          .arg(b));
    };
    const auto existe = [&](const QString& b) {
        return Contar(true, QString(), QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = '%1'").arg(b));
    };

    // 1. Objects of someone else's: refused before anything is written, and kept.
    struct Lleno {
        const char* nombre;
        QStringList crear, quitar;
        QStringList dice;
    } llenos[] = {
        {"a view", {QStringLiteral("CREATE VIEW %1.vista_ajena AS SELECT 1 AS x").arg(base)},
         {QStringLiteral("DROP VIEW %1.vista_ajena").arg(base)},
         {QStringLiteral("La base %1 (VIEW vista_ajena) del servidor no está vacía").arg(base),
          QStringLiteral("DROP DATABASE `%1`; CREATE DATABASE `%1`)").arg(base)}},
        {"a view named like a company table", {QStringLiteral("CREATE VIEW %1.PROVEEDO AS SELECT 1 AS x").arg(base)},
         {QStringLiteral("DROP VIEW %1.PROVEEDO").arg(base)}, {QStringLiteral("(VIEW PROVEEDO)")}},
        // perhaps a whole company of another folder: no advice that drops it
        {"a company's table", {QStringLiteral("CREATE TABLE %1.CTAPROCOMP (x INT)").arg(base)},
         {QStringLiteral("DROP TABLE %1.CTAPROCOMP").arg(base)},
         {QStringLiteral("(TABLE CTAPROCOMP) del servidor no está vacía"),
          QStringLiteral("%1 tiene las tablas de una empresa, que se perdería si la borra: cree esta en otra base (--base).").arg(base)}},
        {"a routine", {QStringLiteral("CREATE FUNCTION %1.ajena() RETURNS INT RETURN 1").arg(base)},
         {QStringLiteral("DROP FUNCTION %1.ajena").arg(base)}, {QStringLiteral("(FUNCTION ajena)")}},
        {"both databases",
         {QStringLiteral("CREATE TABLE %1.vieja (x INT)").arg(base), QStringLiteral("CREATE DATABASE ") + terc,
          QStringLiteral("CREATE VIEW %1.vista AS SELECT 1 AS x").arg(terc)},
         {QStringLiteral("DROP TABLE %1.vieja").arg(base), QStringLiteral("DROP DATABASE ") + terc},
         {QStringLiteral("Las bases %1 (TABLE vieja) y %2 (VIEW vista) del servidor no están vacías").arg(base, terc),
          QStringLiteral("DROP DATABASE `%1`; CREATE DATABASE `%1`; DROP DATABASE `%2`)").arg(base, terc)}},
    };
    for (const Lleno& l : llenos) {
        SCOPED_TRACE(l.nombre);
        ASSERT_TRUE(Administrar(true, QString(), l.crear));
        const int antes = objetos(base), antesTerc = objetos(terc);
        const Corrida c = Constructor(carpeta, servidor, clave);
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        for (const QString& d : l.dice) EXPECT_TRUE(c.salida.contains(d)) << d.toStdString() << "\n" << c.salida.toStdString();
        if (l.dice.join(QString()).contains(QStringLiteral("tablas de una empresa"))) {
            EXPECT_FALSE(c.salida.contains(QStringLiteral("DROP DATABASE"))) << c.salida.toStdString();
        }
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
        EXPECT_EQ(objetos(base), antes);
        EXPECT_EQ(objetos(terc), antesTerc);
        EXPECT_FALSE(QFileInfo::exists(carpeta));
        ASSERT_TRUE(Administrar(true, QString(), l.quitar));
    }
    EXPECT_EQ(existe(terc), 0);

    // 2. A user without one of the rights the scripts or the rename use, in
    // turn: the refusal names it in the GRANT, and nothing is written, not
    // even a probe (DROP included: every right is learnt before a write).
    const QStringList derechos = {QStringLiteral("CREATE"), QStringLiteral("DROP"),   QStringLiteral("ALTER"),  QStringLiteral("INDEX"),
                                  QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
    for (const QString& falta : derechos) {
        SCOPED_TRACE(falta.toStdString());
        QStringList otros = derechos;
        otros.removeAll(falta);
        ASSERT_TRUE(Administrar(true, QString(), {QStringLiteral("REVOKE ALL ON %1.* FROM %2").arg(base, quien),
                                                  QStringLiteral("GRANT %1 ON %2.* TO %3").arg(otros.join(QStringLiteral(", ")), base, quien)}));
        const Corrida c = Constructor(carpeta, servidor, clave);
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("(como administrador: GRANT %1 ON `%2`.* TO %3).").arg(falta, base, quien)))
            << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_EQ(existe(terc), 0) << "the external database is made only by a build that goes on";
        EXPECT_FALSE(QFileInfo::exists(carpeta));
        EXPECT_EQ(objetos(base), 0) << "no probe left";
    }
    ASSERT_TRUE(Administrar(true, QString(), {QStringLiteral("GRANT ALL ON %1.* TO %2").arg(base, quien)}));

    // 3. A build that fails after the administrator made views in the
    // database meanwhile: the build's tables go, the views stay, and the
    // external database is never made.
    {
        QStringList vistas = {QStringLiteral("CREATE VIEW %1.vista_ajena AS SELECT 1 AS x").arg(base)}, quitarVistas = {QStringLiteral("DROP VIEW %1.vista_ajena").arg(base)};
        for (int i = 1; i <= 12; ++i) {
            vistas << QStringLiteral("CREATE VIEW %1.vista_ajena_%2 AS SELECT 1 AS x").arg(base).arg(i, 2, 10, QLatin1Char('0'));
            quitarVistas << QStringLiteral("DROP VIEW %1.vista_ajena_%2").arg(base).arg(i, 2, 10, QLatin1Char('0'));
        }
        const QString lenta = dir.filePath(QStringLiteral("lenta.sql"));
        // a statement of a kind the build can put under the run's names
        Soporte::EscribirBytes(lenta, "INSERT INTO i_Entidades (id_i_entidades) SELECT 1 FROM (SELECT SLEEP(3) AS s) AS d WHERE d.s = 1;\n"
                                      "INSERT INTO NO_EXISTE VALUES (1);\n");
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
        p.start(QStringLiteral(RIVI12_DEMO), QStringList{carpeta, QStringLiteral("--esquema"), fuentes + QStringLiteral("/db"),
                                                         QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                                                         QStringLiteral("--datos-terceros"), lenta} + servidor);
        // once the build writes, the administrator adds views of its own
        bool vista = false;
        for (int i = 0; i < 600 && !vista && p.state() != QProcess::NotRunning; ++i) {
            if (Contar(true, QString(), QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '%1'").arg(base)) > 0)
                vista = Administrar(true, QString(), vistas);
            else p.waitForFinished(50);
        }
        ASSERT_TRUE(vista) << "the build never reached the external database";
        if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
        const QString salida = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), 1) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QStringLiteral("No se cambió nada: no se creó ninguna empresa."))) << salida.toStdString();
        // the failing statement by its file and first line as written, and the server's reason, in one line
        EXPECT_TRUE(salida.contains(lenta + QStringLiteral(", \"INSERT INTO NO_EXISTE VALUES (1)\": "))) << salida.toStdString();
        EXPECT_EQ(salida.trimmed().count(QLatin1Char('\n')), 0) << salida.toStdString();
        EXPECT_EQ(objetos(base), 13) << "only the administrator's views";
        EXPECT_EQ(existe(terc), 0) << "the external database is made only by the step that puts the company in place";
        EXPECT_FALSE(QFileInfo::exists(carpeta));
        ASSERT_TRUE(Administrar(true, QString(), quitarVistas));
    }

    // 4. With everything in place the same command builds the company.
    const Corrida c = Constructor(carpeta, servidor, clave);
    EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
    EXPECT_GT(objetos(base), 90);
}

namespace {

// A user of the test server with a password and every right a build needs on
// a database made for the test (on MariaDB on <base>_terc too); both go when
// the test ends.
class UsuarioDePrueba {
public:
    UsuarioDePrueba(bool mysql, const QString& prefijo) : u_(mysql, prefijo) {}
    bool Listo() const { return u_.hecho; }
    const QString& Usuario() const { return u_.usuario; }
    const QString& Clave() const { return u_.clave; }
    const QString& Base() const { return u_.base; }
    QStringList Opciones() const { return OpcionesServidor(u_.mysql, u_.base, u_.usuario); }

private:
    Soporte::UsuarioServidor u_;
};

} // namespace

// Names from outside reach the server only through the engine's quoting: a
// database and a user whose names hold a dash, a space, a quote and the
// engines' quote characters get advice that runs as printed, a build that
// fails undoes itself, and one that goes well builds the company. A name the
// engine cannot hold, or (MariaDB) an external database the program could not
// name, is refused in one line before anything is written.
TEST_P(DemoServidor, NamesWithADashASpaceAndAQuoteReachTheServerQuoted)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sufijo = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString base = QStringLiteral("rivi-z14 o'k\"`q_") + sufijo, usuario = QStringLiteral("rivi z14-o'k_") + sufijo;
    const QString clave = QStringLiteral("Cl4ve-") + sufijo;
    const auto id = [mysql](QString t) {
        return mysql ? QLatin1Char('`') + t.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`')
                     : QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    const QString admin = mysql ? QString() : QStringLiteral("postgres");
    // on MariaDB the user can reach the database, without the rights to build in it
    const bool creado = Administrar(mysql, admin,
                                    mysql ? QStringList{QStringLiteral("CREATE DATABASE ") + id(base),
                                                        QStringLiteral("CREATE USER %1@'%' IDENTIFIED BY %2").arg(Lit(usuario), Lit(clave)),
                                                        QStringLiteral("GRANT SELECT ON %1.* TO %2@'%'").arg(id(base), Lit(usuario))}
                                          : QStringList{QStringLiteral("CREATE DATABASE ") + id(base),
                                                        QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(id(usuario), Lit(clave))});
    auto baja = qScopeGuard([&] {
        Administrar(mysql, admin,
                    mysql ? QStringList{QStringLiteral("DROP DATABASE IF EXISTS ") + id(base),
                                        QStringLiteral("DROP DATABASE IF EXISTS ") + id(base + QStringLiteral("_terc")),
                                        QStringLiteral("DROP USER IF EXISTS %1@'%'").arg(Lit(usuario))}
                          : QStringList{QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(id(base)),
                                        QStringLiteral("DROP ROLE IF EXISTS ") + id(usuario)});
    });
    ASSERT_TRUE(creado);
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList servidor = OpcionesServidor(mysql, base, usuario);
    const QStringList antes = ObjetosServidor(mysql, base);
    ASSERT_FALSE(antes.isEmpty());
    ASSERT_FALSE(antes.first().startsWith(QStringLiteral("ERROR"))) << antes.first().toStdString();
    const auto nadaHecho = [&](const Corrida& c) {
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_EQ(ObjetosServidor(mysql, base), antes);
        EXPECT_FALSE(QFileInfo::exists(carpeta));
    };

    // 1. The rights missing: the advice names the database and the user
    // quoted, and runs as printed.
    const QStringList sin = SinTerceros(carpeta) + servidor;
    Corrida c = Herramienta(sin, clave);
    nadaHecho(c);
    const QStringList consejo = Consejo(c.salida);
    ASSERT_EQ(consejo.size(), 1) << c.salida.toStdString();
    EXPECT_TRUE(consejo.first().contains(id(base))) << consejo.first().toStdString();
    ASSERT_TRUE(Administrar(mysql, mysql ? QString() : base, consejo));

    // 2. On MariaDB the external database <base>_terc would be the prefix of
    // the program's statements, which takes plain names only: refused.
    if (mysql) {
        c = Constructor(carpeta, servidor, clave);
        nadaHecho(c);
        EXPECT_TRUE(c.salida.contains(QStringLiteral("La base externa de la empresa, %1_terc, es el prefijo").arg(base))) << c.salida.toStdString();
    }

    // 3. A build that fails leaves the server as it was: every name of what
    // it made aside, and of their removal, quoted too.
    const QString mala = dir.filePath(QStringLiteral("mala.sql"));
    Soporte::EscribirBytes(mala, "INSERT INTO NO_EXISTE VALUES (1);\n");
    c = Herramienta(sin + QStringList{QStringLiteral("--datos"), mala}, clave);
    EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral("No se cambió nada: no se creó ninguna empresa."))) << c.salida.toStdString();
    EXPECT_EQ(ObjetosServidor(mysql, base), antes);
    EXPECT_FALSE(QFileInfo::exists(carpeta));

    // 4. The company is built (on PostgreSQL with its external schema).
    c = mysql ? Herramienta(sin, clave) : Constructor(carpeta, servidor, clave);
    EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
    EXPECT_GT(ObjetosServidor(mysql, base).size(), 90);

    // 5. Names the engine cannot hold: refused before the server is reached.
    const QStringList imposibles = mysql ? QStringList{QString(65, QLatin1Char('z')), QStringLiteral("rivi termina en espacio ")}
                                         : QStringList{QString(64, QLatin1Char('z'))};
    for (const QString& nombre : imposibles) {
        SCOPED_TRACE(nombre.toStdString());
        c = Herramienta(SinTerceros(carpeta) + OpcionesServidor(mysql, nombre, usuario), clave);
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("El nombre de base \"%1\" no sirve en ").arg(nombre))) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
    }
    if (mysql) {
        // a name MariaDB holds, whose <base>_terc it cannot
        const QString larga(60, QLatin1Char('z'));
        c = Constructor(dir.filePath(QStringLiteral("otra")), OpcionesServidor(true, larga, usuario), clave);
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("El nombre de base \"%1_terc\" (la base externa) no sirve en MariaDB").arg(larga)))
            << c.salida.toStdString();
    }
    // Names the settings file would give back otherwise (the program would
    // open another database or log in as another user): refused so too.
    const struct {
        QString base, usuario, dice;
    } ajustes[] = {
        {QStringLiteral("rivi_\u03a9"), usuario, QStringLiteral("El nombre de base \"rivi_\u03a9\" no puede ir en Kel2Base.ini: tiene caracteres")},
        {QStringLiteral(" rivi"), usuario, QStringLiteral("El nombre de base \" rivi\" no puede ir en Kel2Base.ini: empieza o termina en un espacio")},
        {QStringLiteral("'rivi'"), usuario, QStringLiteral("no puede ir en Kel2Base.ini: va entre comillas")},
        {base, QStringLiteral("rivi_\u03a9"), QStringLiteral("El usuario \"rivi_\u03a9\" no puede ir en Kel2Base.ini: tiene caracteres")},
    };
    for (const auto& a : ajustes) {
        SCOPED_TRACE(a.dice.toStdString());
        c = Herramienta(SinTerceros(carpeta) + OpcionesServidor(mysql, a.base, a.usuario), clave);
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(a.dice)) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
    }
}

// On MariaDB <base>_terc is the external tables' prefix in the program's
// statements: a database name of other than the letters a-z and A-Z, digits
// and "_" (an accented letter, a dot, a leading digit) is refused before the
// server is reached, by a message that says that rule. No server needed.
TEST(DemoServidorMysql, ADatabaseNameTheExternalPrefixCannotTakeIsRefusedSayingTheRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QString regla = QStringLiteral("que sólo toma las letras a-z y A-Z (sin acentos ni ñ), los números y \"_\", sin empezar con un número");
    for (const QString& base : {QStringLiteral("compañía"), QStringLiteral("camión_2"), QStringLiteral("rivi.demo"), QStringLiteral("1rivi"),
                                QStringLiteral("rivi-demo")}) {
        SCOPED_TRACE(base.toStdString());
        const Corrida c = Constructor(carpeta,
                                      {QStringLiteral("--motor"), QStringLiteral("MYSQL"), QStringLiteral("--servidor"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("--puerto"), QStringLiteral("9"), QStringLiteral("--base"), base,
                                       QStringLiteral("--usuario-base"), QStringLiteral("rivi")},
                                      QStringLiteral("clave"));
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("La base externa de la empresa, %1_terc, es el prefijo").arg(base))) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(regla)) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(carpeta));
    }
}

// MariaDB takes a backslash in a quoted text for an escape: a database and a
// user whose names hold one are read as written, so a database holding a
// table is refused as such, and the GRANT advice names the user it lacks.
TEST(DemoServidorMysql, NamesWithABackslashAreReadAsWritten)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("mysql"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sufijo = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString base = QStringLiteral("rivi\\zbarra_") + sufijo, usuario = QStringLiteral("rivi\\zbarra_") + sufijo;
    const QString clave = QStringLiteral("Cl4ve-") + sufijo;
    const auto id = [](QString t) { return QLatin1Char('`') + t.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`'); };
    const QString cuenta = id(usuario) + QStringLiteral("@`%`");
    const bool creado = Administrar(true, QString(),
                                    {QStringLiteral("CREATE DATABASE ") + id(base), QStringLiteral("CREATE TABLE %1.ajena (x INT)").arg(id(base)),
                                     QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(cuenta, Lit(clave)),
                                     QStringLiteral("GRANT SELECT ON %1.* TO %2").arg(id(QString(base).replace(QStringLiteral("\\"), QStringLiteral("\\\\"))), cuenta)});
    auto baja = qScopeGuard([&] {
        Administrar(true, QString(), {QStringLiteral("DROP DATABASE IF EXISTS ") + id(base), QStringLiteral("DROP USER IF EXISTS ") + cuenta});
    });
    ASSERT_TRUE(creado);
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList opciones = SinTerceros(carpeta) + OpcionesServidor(true, base, usuario);
    Corrida c = Herramienta(opciones, clave);
    EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral("La base %1 (TABLE ajena) del servidor no está vacía").arg(base))) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta));

    ASSERT_TRUE(Administrar(true, QString(), {QStringLiteral("DROP TABLE %1.ajena").arg(id(base))}));
    c = Herramienta(opciones, clave);
    EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
    const QStringList consejo = Consejo(c.salida);
    ASSERT_EQ(consejo.size(), 1) << c.salida.toStdString();
    ASSERT_TRUE(Administrar(true, QString(), consejo));
    c = Herramienta(opciones, clave);
    EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
}

// A build that fails after its server part (a users or companies file, or
// the registry, that cannot be written, as on a full disk; the external
// database's scripts; a commit the server refuses) leaves the server's
// objects as they were: nothing is put in place until the company is whole
// aside. The folder is left as it was too, byte for byte, the registry hives
// and their locks included (a printer name a user had edited in an earlier
// company's hive too), and a folder the build made goes whole; the message
// says that nothing changed, and names the company that was there.
TEST_P(DemoServidor, AFailureAfterTheServerPartLeavesTheServerAsItWas)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const UsuarioDePrueba u(mysql, QStringLiteral("despues"));
    ASSERT_TRUE(u.Listo());
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QString mala = dir.filePath(QStringLiteral("mala.sql")), archivo = dir.filePath(QStringLiteral("archivo"));
    Soporte::EscribirBytes(mala, "INSERT INTO NO_EXISTE VALUES (1);\n");
    // a row the server refuses only at the commit
    const QString aplazada = dir.filePath(QStringLiteral("aplazada.sql"));
    // a key checked only at the commit, between two of the external tables
    Soporte::EscribirBytes(aplazada, "ALTER TABLE i_Entidades_Direcciones ADD CONSTRAINT rivi_aplazada FOREIGN KEY "
                                     "(i_id_entidades_direcciones) REFERENCES i_Entidades (id_i_entidades) DEFERRABLE INITIALLY DEFERRED;\n"
                                     "INSERT INTO i_Entidades_Direcciones (i_id_entidades_direcciones) VALUES (987654);\n");
    // a file where the registry's folder would be
    Soporte::EscribirBytes(archivo, "x");
    const QStringList antes = ObjetosServidor(mysql, u.Base());
    ASSERT_FALSE(antes.isEmpty());
    ASSERT_FALSE(antes.first().startsWith(QStringLiteral("ERROR"))) << antes.first().toStdString();
    // what the folder holds before the build
    enum class Carpeta { ConDemo, Ninguna, EmpresaAnterior };
    const QString ninguna = QStringLiteral(" No se cambió nada: no se creó ninguna empresa.");
    const QString anterior = QStringLiteral(" No se cambió nada: la empresa DEMO que había en %1/DEMO/ quedó como estaba.").arg(carpeta);
    struct Caso {
        const char* paso;
        QStringList mas;
        const char* dice;
        bool unaLinea = true;   // the whole output is the builder's one line
        bool lista = false;     // the companies list holds other companies and cannot grow
        Carpeta carpeta = Carpeta::ConDemo;
        qint64 limite = 0;            // the largest file the build may write
        bool soloPostgres = false;    // MariaDB has no commit to refuse
    } casos[] = {
        {"companies list", {}, "No se puede escribir ", true, true},
        // a file where the registry's folder would be, inside the installation
        {"registry", {QStringLiteral("--registro-maquina"), carpeta + QStringLiteral("/archivo/maquina.ini")}, "No se puede escribir el registro"},
        {"external database", {QStringLiteral("--datos-terceros"), mala}, "NO_EXISTE"},
        // larger than the settings file, the hive and the run's note, smaller than the users file
        {"users file, first build", {}, "No se puede escribir ", true, false, Carpeta::Ninguna, 16384},
        {"users file, earlier company", {}, "No se puede escribir ", true, false, Carpeta::EmpresaAnterior, 16384},
        {"commit, first build", {QStringLiteral("--datos-terceros"), aplazada}, "No se puede poner la empresa en la base ", false, false,
         Carpeta::Ninguna, 0, true},
        {"commit, earlier company", {QStringLiteral("--datos-terceros"), aplazada}, "No se puede poner la empresa en la base ", false, false,
         Carpeta::EmpresaAnterior, 0, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.paso);
        if (caso.soloPostgres && mysql) continue;
        QDir(carpeta).removeRecursively();
        if (caso.carpeta == Carpeta::ConDemo) {
            ASSERT_TRUE(QDir().mkpath(carpeta + QStringLiteral("/DEMO")));
        } else if (caso.carpeta == Carpeta::EmpresaAnterior) {
            // a SQLite company, whose printer a user renamed in the hive
            const Corrida c = Herramienta(SinTerceros(carpeta), u.Clave());
            ASSERT_EQ(c.codigo, 0) << c.salida.toStdString();
            const QString hive = carpeta + QStringLiteral("/registro/maquina.ini");
            QByteArray bytes = Soporte::LeerBytes(hive);
            ASSERT_TRUE(bytes.contains("\"Nombre\"=\"Rivi12 PDF\"")) << bytes.toStdString();
            Soporte::EscribirBytes(hive, bytes.replace("\"Nombre\"=\"Rivi12 PDF\"", "\"Nombre\"=\"Impresora de Ana\""));
        }
        if (caso.mas.join(QString()).contains(QStringLiteral("/archivo/"))) Soporte::EscribirBytes(carpeta + QStringLiteral("/archivo"), "x");
        QByteArray otras;
        qint64 limite = caso.limite;
        if (caso.lista) {
            // larger than every file the build writes before it, and full to the byte
            for (int i = 0; i < 2000; ++i) otras += QStringLiteral("OTRA%1,C:\\Otras\\%1\\\r\n").arg(i, 4, 10, QLatin1Char('0')).toLatin1();
            Soporte::EscribirBytes(carpeta + QStringLiteral("/Kel2Emp.dat"), otras);
            limite = otras.size();
        }
        const bool habia = QFileInfo::exists(carpeta);
        const QMap<QString, QByteArray> arbol = Soporte::Arbol(carpeta);
        const Corrida c = Constructor(carpeta, u.Opciones(), u.Clave(), caso.mas, limite);
        if (caso.lista) {
            QFile f(carpeta + QStringLiteral("/Kel2Emp.dat"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), otras);   // put back as it was
        }
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QLatin1String(caso.dice))) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(caso.carpeta == Carpeta::EmpresaAnterior ? anterior : ninguna)) << c.salida.toStdString();
        if (caso.unaLinea) {
            EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        }
        EXPECT_EQ(ObjetosServidor(mysql, u.Base()), antes);
        EXPECT_EQ(QFileInfo::exists(carpeta), habia);
        // the company's log is where the driver's text of a refused commit
        // goes: it may appear or grow, keeping what it held; every other file
        // is as it was
        QMap<QString, QByteArray> despues = Soporte::Arbol(carpeta), antesSinLog = arbol;
        const QString log = QStringLiteral("DEMO/Rivi12.log");
        if (despues.contains(log)) {
            EXPECT_TRUE(despues.take(log).startsWith(antesSinLog.take(log)));
        }
        EXPECT_EQ(despues, antesSinLog);
        EXPECT_EQ(Soporte::LeerBytes(archivo), QByteArray("x"));
    }
    // nothing in the way, the same command builds the company
    QDir(carpeta).removeRecursively();
    const Corrida c = Constructor(carpeta, u.Opciones(), u.Clave());
    EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
    EXPECT_GT(ObjetosServidor(mysql, u.Base()).size(), 90);
}

namespace {

// scripts/demo's options for the user's database on the test server.
QStringList OpcionesDemo(bool mysql, const UsuarioDePrueba& u)
{
    const auto valor = [mysql](const char* c) {
        return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
    };
    return {QStringLiteral("--motor"), mysql ? QStringLiteral("mysql") : QStringLiteral("postgresql"), QStringLiteral("--servidor"),
            valor("host"), QStringLiteral("--puerto"), valor("port"), QStringLiteral("--base"), u.Base(), QStringLiteral("--usuario-base"),
            u.Usuario()};
}

// The builder's test hook: signal senal to its process group once the step is done.
using Soporte::SenalTras;

// The files a folder holds, at any depth (its folders left out).
QStringList Ficheros(const QString& carpeta)
{
    QStringList f;
    const auto arbol = Soporte::Arbol(carpeta);
    for (auto it = arbol.cbegin(); it != arbol.cend(); ++it)
        if (it.value() != "<dir>") f << it.key();
    return f;
}

// The user's databases emptied by the administrator, as a build found them.
bool Vaciar(bool mysql, const UsuarioDePrueba& u)
{
    return mysql ? Administrar(true, QString(),
                               {QStringLiteral("DROP DATABASE %1").arg(u.Base()), QStringLiteral("CREATE DATABASE %1").arg(u.Base()),
                                QStringLiteral("DROP DATABASE IF EXISTS %1_terc").arg(u.Base())})
                 : Administrar(false, u.Base(), {QStringLiteral("DROP OWNED BY ") + u.Usuario()});
}

} // namespace

// Two builds on one folder: while the first holds it (stopped once its
// companies list is written), a second by scripts/demo or by the builder is
// refused in one line and touches neither the folder nor the server; the
// first then ends whole.
TEST_P(DemoServidor, ASecondBuildOnTheFolderIsRefusedAndTouchesNothing)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    const UsuarioDePrueba u(mysql, QStringLiteral("dos"));
    ASSERT_TRUE(u.Listo());
    const QString carpeta = dir.filePath(QStringLiteral("demo")), fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    QProcess primera;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), u.Clave());
    env.insert(SenalTras("lista", SIGSTOP).first, SenalTras("lista", SIGSTOP).second);
    primera.setProcessEnvironment(env);
    primera.setChildProcessModifier([] { ::setsid(); });
    primera.setProcessChannelMode(QProcess::MergedChannels);
    primera.start(QStringLiteral(RIVI12_DEMO), SinTerceros(carpeta)
                                                    + QStringList{QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                                                                  QStringLiteral("--datos-terceros"), fuentes + QStringLiteral("/demo/terceros.sql")}
                                                    + u.Opciones());
    ASSERT_TRUE(Soporte::Detenido(primera.processId()));
    const auto arbol = Soporte::Arbol(carpeta);
    const QStringList objetos = ObjetosServidor(mysql, u.Base());
    const Corrida demo = Demo(carpeta, OpcionesDemo(mysql, u), u.Clave()), constructor = Constructor(carpeta, u.Opciones(), u.Clave());
    for (const Corrida* c : {&demo, &constructor}) {
        EXPECT_NE(c->codigo, 0) << c->salida.toStdString();
        EXPECT_TRUE(c->salida.contains(QStringLiteral("Otra creación de la empresa trabaja en ") + carpeta + QStringLiteral("/")))
            << c->salida.toStdString();
        EXPECT_EQ(c->salida.trimmed().count(QLatin1Char('\n')), 0) << c->salida.toStdString();
    }
    EXPECT_EQ(Soporte::Cambios(arbol, Soporte::Arbol(carpeta)), QStringList());
    EXPECT_EQ(ObjetosServidor(mysql, u.Base()), objetos);
    ::kill(pid_t(primera.processId()), SIGCONT);
    ASSERT_TRUE(primera.waitForFinished(240000));
    EXPECT_EQ(primera.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(primera.exitCode(), 0) << primera.readAll().toStdString();
    EXPECT_GT(ObjetosServidor(mysql, u.Base()).size(), 90);
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// A company of one table of db/ and one of the external database, built by
// the tests that stop its build, in the folder "demo" of a temporary folder,
// for a user and database of their own: the builder's arguments and the
// server's objects before any build.
struct CompaniaPequena {
    QTemporaryDir dir;
    UsuarioDePrueba u;
    QString carpeta = dir.filePath(QStringLiteral("demo"));
    QStringList argumentos, antes;

    CompaniaPequena(bool mysql, const QString& nombre) : u(mysql, nombre)
    {
        const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
        for (const auto& [de, a] : {std::pair{QStringLiteral("/db/13_py_uy_padron.sql"), QStringLiteral("/esquema/13_py_uy_padron.sql")},
                                    std::pair{QStringLiteral("/db/terceros/01_salida.sql"), QStringLiteral("/terceros/01_salida.sql")}})
            if (!QDir().mkpath(QFileInfo(dir.path() + a).absolutePath()) || !QFile::copy(fuentes + de, dir.path() + a)) return;
        if (!u.Listo()) return;
        antes = ObjetosServidor(mysql, u.Base());
        argumentos = QStringList{carpeta, QStringLiteral("--esquema"), dir.filePath(QStringLiteral("esquema")), QStringLiteral("--terceros"),
                                 dir.filePath(QStringLiteral("terceros"))}
                     + u.Opciones();
    }
    // Why it cannot serve, or empty.
    QString Falta() const
    {
        if (argumentos.isEmpty()) return QStringLiteral("no user, database or scripts");
        if (antes.isEmpty() || antes.first().startsWith(QStringLiteral("ERROR"))) return QStringLiteral("server: ") + antes.join(QLatin1Char(' '));
        return {};
    }
};

// SIGINT or SIGTERM after any step of a first build on a server (the
// server's part, the settings file, the registry, the companies list, the
// last step before the commit or the rename) stops it: nothing in the
// folder, the server as it was, and the builder ends by that signal. A
// build killed (SIGKILL) after any step before its record leaves only the
// run's names, which the next start removes, the server's part with them;
// after the last kill a plain scripts/demo builds the company and runs the
// lot. The stopped builds make one table of db/ and one of the external
// database, not the whole company.
TEST_P(DemoServidor, ASignalOrAKillAfterAnyStepLeavesTheServerAsItWas)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("senal"));
    ASSERT_EQ(compania.Falta(), QString());
    const UsuarioDePrueba& u = compania.u;
    const QString& carpeta = compania.carpeta;
    const QStringList &argumentos = compania.argumentos, &antes = compania.antes;
    for (const char* paso : {"servidor", "archivos", "registro", "lista", "confirmando"})
        for (int senal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(paso) + " " + std::to_string(senal));
            const Corrida c = Herramienta(argumentos, u.Clave(), QString(), 0, {SenalTras(paso, senal)});
            EXPECT_EQ(c.senal, senal) << c.salida.toStdString();
            EXPECT_TRUE(c.salida.contains(QStringLiteral("La creación se interrumpió"))) << c.salida.toStdString();
            EXPECT_TRUE(c.salida.contains(QStringLiteral("No se cambió nada: no se creó ninguna empresa."))) << c.salida.toStdString();
            EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
            EXPECT_FALSE(QFileInfo::exists(carpeta));
            EXPECT_EQ(ObjetosServidor(mysql, u.Base()), antes);
        }
    const char* const pasos[] = {"servidor", "archivos", "registro", "lista"};
    for (const char* paso : pasos) {
        SCOPED_TRACE(std::string(paso) + " killed");
        const Corrida c = Herramienta(argumentos, u.Clave(), QString(), 0, {SenalTras(paso, SIGKILL)});
        EXPECT_EQ(c.senal, SIGKILL) << c.salida.toStdString();
        EXPECT_NE(Soporte::RestosDeCreacion(carpeta), QStringList());
        EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/Kel2Emp.dat")));
        if (QLatin1String(paso) == QLatin1String("lista")) continue;   // the plain run below removes it
        const Corrida r = Herramienta({QStringLiteral("--reponer"), carpeta}, u.Clave());
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral(" no terminó: se quitó lo que había hecho aparte"))) << r.salida.toStdString();
        EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
        EXPECT_EQ(Ficheros(carpeta), QStringList()) << "no company, no file";
        EXPECT_EQ(ObjetosServidor(mysql, u.Base()), antes);
    }
    // the list was written and the server's part made when the build was killed
    ASSERT_TRUE(Herramienta(argumentos, u.Clave(), QString(), 0, {SenalTras("lista", SIGKILL)}).senal == SIGKILL);
    const Corrida c = Demo(carpeta, OpcionesDemo(mysql, u), u.Clave());
    EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral(" no terminó"))) << c.salida.toStdString();
    EXPECT_TRUE(c.salida.contains(QStringLiteral("Cantidad de comprobantes guardados: 287"))) << c.salida.toStdString();
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// A build killed around the one step that puts the server's part in place:
// the next start asks the server whether it took effect. On PostgreSQL,
// killed before the commit, nothing is put (the server's transaction ended
// with the build); on MariaDB, whose record names the run's tables, they are
// still all there and the start renames them; killed after the step, the
// company is put whole, files and server alike. Either way folder and server
// agree, in one line.
TEST_P(DemoServidor, AKillAroundTheCommitLeavesFolderAndServerAgreeing)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("commit"));
    ASSERT_EQ(compania.Falta(), QString());
    const UsuarioDePrueba& u = compania.u;
    const QString& carpeta = compania.carpeta;
    const QStringList &argumentos = compania.argumentos, &antes = compania.antes;
    const QStringList pasos = mysql ? QStringList{QStringLiteral("anotada"), QStringLiteral("confirmando"), QStringLiteral("renombrando"),
                                                  QStringLiteral("confirmada"), QStringLiteral("acto-1")}
                                    : QStringList{QStringLiteral("anotada"), QStringLiteral("confirmando"), QStringLiteral("confirmada"),
                                                  QStringLiteral("acto-1")};
    for (const QString& paso : pasos) {
        SCOPED_TRACE(paso.toStdString());
        const bool guardada = mysql || paso == QLatin1String("confirmada") || paso == QLatin1String("acto-1");
        const Corrida c = Herramienta(argumentos, u.Clave(), QString(), 0, {{QStringLiteral("RIVI12_INSTALACION_SENAL"), paso + QStringLiteral(":9")}});
        ASSERT_EQ(c.senal, SIGKILL) << c.salida.toStdString();
        EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/.rivi12-demo.puesta")));
        const Corrida r = Herramienta({QStringLiteral("--reponer"), carpeta}, u.Clave());
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(guardada ? QStringLiteral(" no terminó de poner en su lugar la empresa, ya completa: se terminó de ponerla.")
                                               : QStringLiteral(" no terminó antes de que el servidor guardara la empresa: se quitó lo que había hecho aparte")))
            << r.salida.toStdString();
        EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
        EXPECT_EQ(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Kel2Base.ini")), guardada);
        EXPECT_EQ(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"), guardada);
        const QString servidor = ObjetosServidor(mysql, u.Base()).join(QLatin1Char(';'));
        EXPECT_EQ(servidor != antes.join(QLatin1Char(';')), guardada) << servidor.toStdString();
        // every table under its own name: none left under the run's
        EXPECT_FALSE(servidor.contains(QStringLiteral(".r12o"))) << servidor.toStdString();
        if (!guardada) {
            EXPECT_EQ(Ficheros(carpeta), QStringList()) << "no company, no file";
            continue;
        }
        // the next case builds again on empty databases
        ASSERT_TRUE(Vaciar(mysql, u));
        ASSERT_EQ(ObjetosServidor(mysql, u.Base()), antes);
        ASSERT_TRUE(QDir(carpeta).removeRecursively());
    }
}

namespace {

// The builder's arguments reaching the server through the relay.
QStringList PorRelevo(QStringList argumentos, const Soporte::Relevo& relevo)
{
    argumentos[argumentos.indexOf(QStringLiteral("--servidor")) + 1] = QStringLiteral("127.0.0.1");
    argumentos[argumentos.indexOf(QStringLiteral("--puerto")) + 1] = QString::number(relevo.Puerto());
    return argumentos;
}

// How long a silent server holds its answer in the tests of a signal's cut:
// far past what the program itself waits (the bound of what it removes or
// asks after a signal, well under a second of silence for each call), so
// that a builder that ends while the server is still silent did not wait for
// it, however loaded the machine;
// the time from the signal to the end is measured in bench/DemoSenalBench.
constexpr int kSilencioMs = 60000;

// The builder with these arguments, in a session of its own, sent senal once
// it waits on the server (esperando says so, then a moment for the call to
// be on its way); *ms: from the signal to its end.
Corrida SenalEnEspera(const QStringList& argumentos, const QString& clave, const std::function<bool()>& esperando, int senal,
                      qint64* ms)
{
    QProcess p;
    p.setChildProcessModifier([] { ::setsid(); });
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RIVI12_DEMO), argumentos);
    Corrida c;
    for (int i = 0; i < 6000 && !esperando() && p.state() != QProcess::NotRunning; ++i) p.waitForFinished(10);
    if (p.state() != QProcess::NotRunning) {
        p.waitForFinished(300);
        QElapsedTimer reloj;
        reloj.start();
        ::kill(pid_t(p.processId()), senal);
        if (!p.waitForFinished(60000)) p.kill(), p.waitForFinished();
        *ms = reloj.elapsed();
    } else {
        *ms = -1;
    }
    c.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.senal = p.exitStatus() == QProcess::NormalExit ? 0 : p.exitCode();
    c.salida = QString::fromLocal8Bit(p.readAll());
    return c;
}

} // namespace

// SIGINT or SIGTERM while the builder waits on a server that took the link
// and never answers (at the opening, or at the checks of the database): the
// wait is cut as a fired bound cuts it, and the build stops, removes what it made and ends
// by that signal while the server is still silent (within a second, as
// bench/DemoSenalBench measures); no folder, the server as it was.
TEST_P(DemoServidor, ASignalCutsAWaitOnASilentServerWithinASecond)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("muda"));
    ASSERT_EQ(compania.Falta(), QString());
    const auto valor = [mysql](const char* c) {
        return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
    };
    struct Caso {
        const char* nombre;
        const char* silencio;   // what the builder sends as the server goes silent (none: from the link's start)
    };
    const Caso casos[] = {{"the opening", nullptr}, {"the checks", mysql ? "information_schema" : "relkind"}};
    for (const Caso& caso : casos)
        for (int senal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(caso.nombre) + " " + std::to_string(senal));
            Soporte::Relevo relevo(valor("host"), valor("port").toInt());
            ASSERT_GT(relevo.Puerto(), 0);
            if (caso.silencio) relevo.RetenerTras(QByteArray(caso.silencio), kSilencioMs);
            else relevo.Retener(kSilencioMs);
            qint64 ms = 0;
            const Corrida c = SenalEnEspera(PorRelevo(compania.argumentos, relevo), compania.u.Clave(), [&] {
                return caso.silencio ? relevo.RetenidoDesde() > 0 : relevo.Conectado();
            }, senal, &ms);
            EXPECT_EQ(c.senal, senal) << c.salida.toStdString();
            EXPECT_GE(ms, 0) << "the builder never waited on the server: " << c.salida.toStdString();
            EXPECT_LT(ms, kSilencioMs) << c.salida.toStdString();
            EXPECT_FALSE(relevo.Soltado()) << "the builder waited for the server to answer";
            EXPECT_TRUE(c.salida.contains(QStringLiteral("La creación se interrumpió"))) << c.salida.toStdString();
            EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
            EXPECT_FALSE(QFileInfo::exists(compania.carpeta));
            EXPECT_EQ(ObjetosServidor(mysql, compania.u.Base()), compania.antes);
        }
}

// The same while the next start waits on a silent server, to remove what a
// killed build made aside (MariaDB) or to learn whether its commit took
// effect (PostgreSQL): it ends by the signal while the server is still
// silent, the folder and the server as they were, what the run left kept;
// the next start, the server answering, removes it all.
TEST_P(DemoServidor, ASignalCutsTheReplaysWaitOnASilentServerWithinASecond)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("repmuda"));
    ASSERT_EQ(compania.Falta(), QString());
    const auto valor = [mysql](const char* c) {
        return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
    };
    const QString& carpeta = compania.carpeta;
    // folders that were there: the run's names in them go, the folders stay
    ASSERT_TRUE(QDir().mkpath(carpeta + QStringLiteral("/DEMO")));
    int puerto = 0;
    {
        Soporte::Relevo relevo(valor("host"), valor("port").toInt());
        puerto = relevo.Puerto();
        ASSERT_GT(puerto, 0);
        const Corrida c = Herramienta(PorRelevo(compania.argumentos, relevo), compania.u.Clave(), QString(), 0,
                                      {SenalTras(mysql ? "servidor" : "confirmando", SIGKILL)});
        ASSERT_EQ(c.senal, SIGKILL) << c.salida.toStdString();
    }
    ASSERT_NE(Soporte::RestosDeCreacion(carpeta), QStringList());
    // the killed build's lock file goes with any run that takes the folder
    // after it, and so may its company's run folder, which names nothing on
    // the server
    const auto sinCerrojo = [](QMap<QString, QByteArray> arbol) {
        arbol.removeIf([](const auto& e) {
            return e.key().contains(QStringLiteral(".rivi12-demo.cerrojo")) || e.key().startsWith(QStringLiteral("DEMO/.rivi12-demo.obra-"));
        });
        return arbol;
    };
    const auto arbol = sinCerrojo(Soporte::Arbol(carpeta));
    const QStringList servidor = ObjetosServidor(mysql, compania.u.Base());
    for (int senal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(senal);
        Soporte::Relevo relevo(valor("host"), valor("port").toInt(), puerto);
        ASSERT_EQ(relevo.Puerto(), puerto);
        relevo.Retener(kSilencioMs);
        qint64 ms = 0;
        const Corrida c = SenalEnEspera({QStringLiteral("--reponer"), carpeta}, compania.u.Clave(), [&] { return relevo.Conectado(); },
                                        senal, &ms);
        EXPECT_EQ(c.senal, senal) << c.salida.toStdString();
        EXPECT_GE(ms, 0) << "the replay never waited on the server: " << c.salida.toStdString();
        EXPECT_LT(ms, kSilencioMs) << c.salida.toStdString();
        EXPECT_FALSE(relevo.Soltado()) << "the replay waited for the server to answer";
        EXPECT_TRUE(c.salida.contains(QStringLiteral("(la interrupción cortó la espera del servidor): nada se tocó"))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_EQ(Soporte::Cambios(arbol, sinCerrojo(Soporte::Arbol(carpeta))), QStringList())
            << Soporte::Cambios(arbol, sinCerrojo(Soporte::Arbol(carpeta))).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(ObjetosServidor(mysql, compania.u.Base()), servidor);
    }
    Soporte::Relevo relevo(valor("host"), valor("port").toInt(), puerto);
    ASSERT_EQ(relevo.Puerto(), puerto);
    relevo.OtrosPasan();
    const Corrida r = Herramienta({QStringLiteral("--reponer"), carpeta}, compania.u.Clave());
    EXPECT_EQ(r.salida.trimmed().count(QLatin1Char('\n')), 0) << r.salida.toStdString();
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    // no file left, the folders that were there kept (the hive's, which the
    // killed run made, may stay empty)
    EXPECT_EQ(Ficheros(carpeta), QStringList()) << r.salida.toStdString();
    EXPECT_TRUE(QFileInfo(carpeta + QStringLiteral("/DEMO")).isDir());
    EXPECT_EQ(ObjetosServidor(mysql, compania.u.Base()), compania.antes);
}

// A signal whose wait was not on the server (taken between steps) or that
// cut a slow statement or the one step (the commit, the rename): the build
// still ends while the server is silent, by its own bounds. A server that
// answered one link late but answers a new one has the run's part removed,
// or the step asked, on that one in the build itself; what could not be
// learnt or removed in that second stays with the folder, and the message
// says so, until the next start, the server answering, ends it. A step the
// server had taken leaves the company whole: learnt in the build, it is
// done (status 0).
TEST_P(DemoServidor, ASignalOutsideASilentWaitStillEndsTheBuildWithinASecond)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("deshmuda"));
    ASSERT_EQ(compania.Falta(), QString());
    const auto valor = [mysql](const char* c) {
        return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
    };
    struct Caso {
        const char* nombre;
        const char* silencio;   // what the builder sends as the server goes silent
        int retenerMs;
        const char* paso;       // the step whose end sends the signal (none: sent while the builder waits)
        bool otros;             // a new link to the server is answered
        bool pendiente;         // the build leaves its record or its names for the next start
        bool confirmada;        // the server took the commit: the company stays whole
    };
    const Caso casos[] = {
        // MariaDB's removal never uses the build's own link: AnInterruptEndsWithinASecondAndLeavesTheServerAsItWas
        {"the rollback after a signal between steps", mysql ? nullptr : "ROLLBACK", kSilencioMs, "servidor", true, false, false},
        // on MariaDB the table goes by the run's name
        // on MariaDB the build's session, which the server still holds, holds the run's lock: its tables wait for the next start
        {"a statement of the scripts answered late, a new link answered", mysql ? "_SETRUCS (" : "CREATE TABLE SETRUCS", kSilencioMs, nullptr, true,
         mysql, false},
        {"a statement of the scripts answered late, the server silent", mysql ? "_SETRUCS (" : "CREATE TABLE SETRUCS", kSilencioMs, nullptr, false,
         mysql, false},
        {"the step answered late, a new link answered", mysql ? "RENAME TABLE" : "COMMIT", kSilencioMs, nullptr, true, false, true},
        {"the step answered late, the server silent", mysql ? "RENAME TABLE" : "COMMIT", kSilencioMs, nullptr, false, true, true},
    };
    // what the run left for the next start: its record, or its names
    const auto queda = [&] { return !Soporte::RestosDeCreacion(compania.carpeta).isEmpty(); };
    for (const Caso& caso : casos) {
        if (!caso.silencio) continue;
        SCOPED_TRACE(caso.nombre);
        std::optional<Soporte::Relevo> relevo;
        relevo.emplace(valor("host"), valor("port").toInt());
        const int puerto = relevo->Puerto();
        ASSERT_GT(puerto, 0);
        relevo->RetenerTras(QByteArray(caso.silencio), caso.retenerMs);
        if (caso.otros) relevo->OtrosPasan();
        Corrida c;
        qint64 ms = 0;
        if (caso.paso) {
            c = Herramienta(PorRelevo(compania.argumentos, *relevo), compania.u.Clave(), QString(), 0, {SenalTras(caso.paso, SIGINT)});
            ms = relevo->RetenidoDesde() > 0 ? Soporte::Relevo::AhoraMs() - relevo->RetenidoDesde() : -1;
        } else {
            c = SenalEnEspera(PorRelevo(compania.argumentos, *relevo), compania.u.Clave(), [&] { return relevo->RetenidoDesde() > 0; },
                              SIGINT, &ms);
        }
        // the company whole, the build is done: it ends as a signal after its end does
        const bool entera = caso.confirmada && !caso.pendiente;
        EXPECT_EQ(c.senal, entera ? 0 : SIGINT) << c.salida.toStdString();
        if (entera) {
            EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
        }
        EXPECT_GE(ms, 0) << "the server never went silent: " << c.salida.toStdString();
        EXPECT_LT(ms, kSilencioMs) << c.salida.toStdString();
        EXPECT_FALSE(relevo->Soltado()) << "the builder waited for the server to answer";
        EXPECT_TRUE(c.salida.contains(caso.confirmada ? QStringLiteral("La señal SIGINT cortó la espera") : QStringLiteral("La creación se interrumpió")))
            << c.salida.toStdString();
        // the program cut its own wait: no link was lost
        EXPECT_FALSE(c.salida.contains(QStringLiteral("Se perdió la conexión"))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_EQ(queda(), caso.pendiente) << c.salida.toStdString();
        if (caso.pendiente) {
            // the folder stays with it, and the next start with the server answering ends it
            EXPECT_TRUE(c.salida.contains(QStringLiteral("la próxima corrida"))) << c.salida.toStdString();
            relevo.reset();
            relevo.emplace(valor("host"), valor("port").toInt(), puerto);
            ASSERT_EQ(relevo->Puerto(), puerto);
            relevo->OtrosPasan();
            const Corrida r = Herramienta({QStringLiteral("--reponer"), compania.carpeta}, compania.u.Clave());
            EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
            EXPECT_FALSE(queda()) << r.salida.toStdString();
        }
        const QString servidor = ObjetosServidor(mysql, compania.u.Base()).join(QLatin1Char(';'));
        if (caso.confirmada) {
            EXPECT_TRUE(QFileInfo::exists(compania.carpeta + QStringLiteral("/DEMO/Kel2Base.ini")));
            EXPECT_TRUE(servidor.contains(QRegularExpression(QStringLiteral("\\.setrucs(;|$)"), QRegularExpression::CaseInsensitiveOption)))
                << servidor.toStdString();
            // the next case builds again on empty databases
            ASSERT_TRUE(Vaciar(mysql, compania.u));
            ASSERT_EQ(ObjetosServidor(mysql, compania.u.Base()), compania.antes);
            ASSERT_TRUE(QDir(compania.carpeta).removeRecursively());
        } else {
            EXPECT_EQ(Ficheros(compania.carpeta), QStringList()) << c.salida.toStdString();
            EXPECT_EQ(servidor.toStdString(), compania.antes.join(QLatin1Char(';')).toStdString()) << c.salida.toStdString();
        }
    }
}

// A build whose connection is lost midway, the server answering a new
// link, has what it made aside removed on that one: the server as it was, in
// one line, with no advice to drop anything. The driver's own lines go to the log, not to what
// the user reads.
TEST_P(DemoServidor, ALostConnectionIsNamedOnceWithoutTheDriversLines)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const UsuarioDePrueba u(mysql, QStringLiteral("cortada"));
    ASSERT_TRUE(u.Listo());
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QString lenta = dir.filePath(QStringLiteral("lenta.sql"));
    // on MariaDB a statement of a kind the build can put under the run's names
    Soporte::EscribirBytes(lenta, mysql ? "INSERT INTO i_Entidades (id_i_entidades) SELECT 1 FROM (SELECT SLEEP(20) AS s) AS d WHERE d.s = 1;\n"
                                        : "SELECT pg_sleep(20);\n");
    const QStringList antes = ObjetosServidor(mysql, u.Base());
    ASSERT_FALSE(antes.isEmpty());
    ASSERT_FALSE(antes.first().startsWith(QStringLiteral("ERROR"))) << antes.first().toStdString();
    const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), u.Clave());
    env.insert(QStringLiteral("TMPDIR"), dir.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RIVI12_DEMO), SinTerceros(carpeta)
                                             + QStringList{QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                                                           QStringLiteral("--datos-terceros"), lenta}
                                             + u.Opciones());
    // once the build waits in the external database's script, the administrator ends its connection
    const QString espera = mysql ? QStringLiteral("SELECT id FROM information_schema.processlist WHERE user = %1 AND info LIKE '%SLEEP(20)%'")
                                 : QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = %1 AND query LIKE 'SELECT pg_sleep%'");
    bool cortada = false;
    for (int i = 0; i < 2400 && !cortada && p.state() != QProcess::NotRunning; ++i) {
        const QStringList ids = Leer(mysql, mysql ? QString() : QStringLiteral("postgres"), espera.arg(Lit(u.Usuario())));
        if (ids.size() == 1 && !ids.first().startsWith(QStringLiteral("ERROR")))
            cortada = Administrar(mysql, mysql ? QString() : QStringLiteral("postgres"),
                                  {mysql ? QStringLiteral("KILL ") + ids.first() : QStringLiteral("SELECT pg_terminate_backend(%1)").arg(ids.first())});
        else p.waitForFinished(50);
    }
    ASSERT_TRUE(cortada) << "the build never reached the external database's script";
    if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
    const QString salida = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 1) << salida.toStdString();
    EXPECT_EQ(salida.trimmed().count(QLatin1Char('\n')), 0) << salida.toStdString();
    EXPECT_FALSE(salida.contains(QStringLiteral("DROP TABLE"))) << salida.toStdString();
    // Qt's own lines ("QPSQLDriver::rollbackTransaction: ...")
    EXPECT_FALSE(salida.contains(QRegularExpression(QStringLiteral("\\bQ[A-Za-z]+::")))) << salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta));
    EXPECT_FALSE(salida.contains(QStringLiteral("DROP"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("No se cambió nada: no se creó ninguna empresa."))) << salida.toStdString();
    if (!mysql) {
        // with no company folder left, the temporary folder's log took Qt's line
        EXPECT_TRUE(QString::fromUtf8(Soporte::LeerBytes(dir.filePath(QStringLiteral("rivi12-demo.log"))))
                        .contains(QRegularExpression(QStringLiteral("\\bQ[A-Za-z]+::"))));
    }
    EXPECT_EQ(ObjetosServidor(mysql, u.Base()), antes);
}

// A link lost while PostgreSQL confirms the company (the commit's answer
// never comes) is named in one line, without libpq's own lines nor an empty
// "()" for a state the server never sent: the server's last notice and the
// driver's text go to the log.
TEST(DemoServidorPostgres, ALinkLostAtTheCommitIsOneLineWithTheDriversTextInTheLog)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("postgresql"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const UsuarioDePrueba u(false, QStringLiteral("confirma"));
    ASSERT_TRUE(u.Listo());
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    // at the commit the server says its last word and waits, until the link is cut
    const QString ultima = dir.filePath(QStringLiteral("ultima.sql"));
    Soporte::EscribirBytes(ultima, "CREATE FUNCTION rivi_al_confirmar() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                   "RAISE WARNING 'terminating connection because of crash of another server process'; "
                                   "PERFORM pg_sleep(20); RETURN NULL; END $$;\n"
                                   "CREATE CONSTRAINT TRIGGER rivi_al_confirmar AFTER UPDATE ON SalidaTrvs_2 DEFERRABLE INITIALLY DEFERRED "
                                   "FOR EACH ROW EXECUTE FUNCTION rivi_al_confirmar();\n"
                                   "UPDATE SalidaTrvs_2 SET NroLote = NroLote WHERE NroLote = 1002;\n");
    const QStringList antes = ObjetosServidor(false, u.Base());
    ASSERT_FALSE(antes.isEmpty());
    ASSERT_FALSE(antes.first().startsWith(QStringLiteral("ERROR"))) << antes.first().toStdString();
    Soporte::Relevo relevo(Soporte::ValorPostgres(QStringLiteral("host")), Soporte::ValorPostgres(QStringLiteral("port")).toInt());
    // the server answers a new link: the commit is asked there
    relevo.OtrosPasan();
    QStringList opciones = u.Opciones();
    opciones[opciones.indexOf(QStringLiteral("--puerto")) + 1] = QString::number(relevo.Puerto());
    const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), u.Clave());
    env.insert(QStringLiteral("TMPDIR"), dir.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RIVI12_DEMO), SinTerceros(carpeta)
                                             + QStringList{QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                                                           QStringLiteral("--datos-terceros"), fuentes + QStringLiteral("/demo/terceros.sql"),
                                                           QStringLiteral("--datos-terceros"), ultima}
                                             + opciones);
    const QString espera = QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = %1 AND query = 'COMMIT' "
                                          "AND wait_event = 'PgSleep'").arg(Lit(u.Usuario()));
    QString pid;
    for (int i = 0; i < 2400 && pid.isEmpty() && p.state() != QProcess::NotRunning; ++i) {
        const QStringList ids = Leer(false, QStringLiteral("postgres"), espera);
        if (ids.size() == 1 && !ids.first().startsWith(QStringLiteral("ERROR"))) pid = ids.first();
        else p.waitForFinished(50);
    }
    ASSERT_FALSE(pid.isEmpty()) << "the build never reached its commit";
    relevo.Cortar();
    // the server's side ends too, its transaction undone
    ASSERT_TRUE(Administrar(false, QStringLiteral("postgres"), {QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)}));
    if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
    const QString salida = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 1) << salida.toStdString();
    EXPECT_EQ(salida.trimmed().count(QLatin1Char('\n')), 0) << salida.toStdString();
    // asked on a new link, the server ended that transaction undone
    EXPECT_TRUE(salida.contains(QStringLiteral("Se perdió la conexión mientras se confirmaba, y el servidor dice que no la guardó. "
                                               "No se cambió nada: no se creó ninguna empresa.")))
        << salida.toStdString();
    for (const char* ajeno : {"WARNING", "terminating connection", "()", "server closed"})
        EXPECT_FALSE(salida.contains(QLatin1String(ajeno))) << ajeno << "\n" << salida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO")));
    // with no company folder left, the temporary folder's log took them
    const QString registro = QString::fromUtf8(Soporte::LeerBytes(dir.filePath(QStringLiteral("rivi12-demo.log"))));
    EXPECT_TRUE(registro.contains(QStringLiteral("terminating connection because of crash of another server process"))) << registro.toStdString();
    EXPECT_TRUE(registro.contains(QStringLiteral("server closed the connection unexpectedly"))) << registro.toStdString();
    for (int i = 0; i < 200 && Contar(false, QStringLiteral("postgres"),
                                      QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = ") + Lit(u.Usuario())) != 0;
         ++i)
        QThread::msleep(25);
    EXPECT_EQ(ObjetosServidor(false, u.Base()), antes);
}

namespace {

// The builder with no RIVI12_DEMO_PASSWORD at all (or the one given): its
// status, what it said on each channel.
Corrida SinClave(const QStringList& argumentos, QString* salida = nullptr, const QString& clave = QString())
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("RIVI12_DEMO_PASSWORD"));
    if (!clave.isNull()) env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RIVI12_DEMO), argumentos);
    Corrida c;
    if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
    c.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (salida) *salida = QString::fromLocal8Bit(p.readAllStandardOutput());
    c.salida = QString::fromLocal8Bit(p.readAllStandardError());
    return c;
}

} // namespace

// The build of compania killed by SIGKILL after paso, the base then emptied
// by its administrator (with masPg on PostgreSQL) and another folder's
// company ("otra") built in it: the objects the base then holds and that
// folder's files.
void MatadaYOtraEnSuBase(bool mysql, const CompaniaPequena& compania, const char* paso, const QStringList& masPg, QStringList* objetos,
                         QMap<QString, QByteArray>* arbol)
{
    const UsuarioDePrueba& u = compania.u;
    const QString otra = compania.dir.filePath(QStringLiteral("otra"));
    ASSERT_EQ(Herramienta(compania.argumentos, u.Clave(), QString(), 0, {SenalTras(paso, SIGKILL)}).senal, SIGKILL);
    ASSERT_NE(Soporte::RestosDeCreacion(compania.carpeta), QStringList());
    ASSERT_TRUE(Administrar(mysql, mysql ? QString() : u.Base(),
                            mysql ? QStringList{QStringLiteral("DROP DATABASE %1").arg(u.Base()), QStringLiteral("CREATE DATABASE %1").arg(u.Base()),
                                                QStringLiteral("DROP DATABASE IF EXISTS %1_terc").arg(u.Base())}
                                  : QStringList{QStringLiteral("DROP SCHEMA IF EXISTS terc CASCADE")} + masPg));
    QStringList enOtra = compania.argumentos;
    enOtra[0] = otra;
    ASSERT_EQ(Herramienta(enOtra, u.Clave()).codigo, 0);
    *objetos = ObjetosServidor(mysql, u.Base());
    ASSERT_GT(objetos->size(), compania.antes.size());
    *arbol = Soporte::Arbol(otra);
}

// A build killed after its server part, the database then emptied by the
// administrator and another folder's company built in it: the first
// folder's start drops nothing of the other company (none of it carries the
// killed run's names) and removes only the killed run's own names.
TEST_P(DemoServidor, AKilledBuildsReplayLeavesAnotherFoldersCompanyWhole)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("ajena"));
    ASSERT_EQ(compania.Falta(), QString());
    const UsuarioDePrueba& u = compania.u;
    const QString& carpeta = compania.carpeta;
    QStringList objetos;
    QMap<QString, QByteArray> arbol;
    MatadaYOtraEnSuBase(mysql, compania, "servidor", {}, &objetos, &arbol);
    if (HasFatalFailure()) return;
    const QString otra = compania.dir.filePath(QStringLiteral("otra"));
    const Corrida r = Herramienta({QStringLiteral("--reponer"), carpeta}, u.Clave());
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral(" no terminó: se quitó lo que había hecho aparte"))) << r.salida.toStdString();
    EXPECT_EQ(ObjetosServidor(mysql, u.Base()), objetos);
    EXPECT_EQ(Soporte::Cambios(arbol, Soporte::Arbol(otra)), QStringList());
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
    EXPECT_EQ(Ficheros(carpeta), QStringList());
}

// A killed server build whose next start needs the server's password (to
// remove MariaDB's tables by the run's names; to learn whether a PostgreSQL
// commit took effect): without RIVI12_DEMO_PASSWORD the start touches
// nothing and says so (status 3, the prompt naming the account on standard
// output); with a wrong one it cannot finish and keeps what the run left,
// and names what to do; with the right one it ends.
TEST_P(DemoServidor, AReplayThatNeedsThePasswordWaitsForIt)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("clave"));
    ASSERT_EQ(compania.Falta(), QString());
    const UsuarioDePrueba& u = compania.u;
    const QString& carpeta = compania.carpeta;
    ASSERT_EQ(Herramienta(compania.argumentos, u.Clave(), QString(), 0, {SenalTras(mysql ? "servidor" : "confirmando", SIGKILL)}).senal, SIGKILL);
    const auto arbol = Soporte::Arbol(carpeta);
    const QStringList objetos = ObjetosServidor(mysql, u.Base());
    QString pedido;
    Corrida r = SinClave({QStringLiteral("--reponer"), carpeta}, &pedido);
    EXPECT_EQ(r.codigo, 3) << r.salida.toStdString();
    EXPECT_TRUE(pedido.startsWith(QStringLiteral("Password of ") + u.Usuario() + QStringLiteral(" on "))) << pedido.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("no se tocó nada"))) << r.salida.toStdString();
    EXPECT_EQ(Soporte::Cambios(arbol, Soporte::Arbol(carpeta)), QStringList());
    EXPECT_EQ(ObjetosServidor(mysql, u.Base()), objetos);
    r = SinClave({QStringLiteral("--reponer"), carpeta}, nullptr, QStringLiteral("otra-clave"));
    EXPECT_EQ(r.codigo, 1) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("RIVI12_DEMO_PASSWORD"))) << r.salida.toStdString();
    EXPECT_EQ(Soporte::Cambios(arbol, Soporte::Arbol(carpeta)), QStringList());
    EXPECT_EQ(ObjetosServidor(mysql, u.Base()), objetos);
    r = SinClave({QStringLiteral("--reponer"), carpeta}, nullptr, u.Clave());
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
    EXPECT_EQ(Ficheros(carpeta), QStringList());
    EXPECT_EQ(ObjetosServidor(mysql, u.Base()), compania.antes);
}

// A database holding a company's table (any of its schema's), a table under
// another run's name, or a company another build is making in it right now:
// refused, and never with advice that would drop it.
TEST_P(DemoServidor, ADatabaseHoldingACompanyBeingMadeGetsNoDropAdvice)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("carrera"));
    ASSERT_EQ(compania.Falta(), QString());
    const UsuarioDePrueba& u = compania.u;
    const QString otra = compania.dir.filePath(QStringLiteral("otra"));
    QStringList enOtra = compania.argumentos;
    enOtra[0] = otra;
    const auto negada = [&](const Corrida& c) {
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(u.Base() + QStringLiteral(" tiene las tablas de una empresa, que se perdería si la borra")))
            << c.salida.toStdString();
        for (const char* consejo : {"DROP", "bórrela"}) EXPECT_FALSE(c.salida.contains(QLatin1String(consejo))) << c.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(otra));
    };
    const QString tabla = mysql ? u.Base() + QStringLiteral(".") : QString();
    const struct {
        const char* nombre;
        QString crear, quitar;
    } casos[] = {
        {"a company table", QStringLiteral("CREATE TABLE %1SETRUCS (x INT)").arg(tabla), QStringLiteral("DROP TABLE %1SETRUCS").arg(tabla)},
        {"another run's table", mysql ? QStringLiteral("CREATE TABLE %1r12o0123abcd_SETRUCS (x INT)").arg(tabla) : QString(),
         QStringLiteral("DROP TABLE %1r12o0123abcd_SETRUCS").arg(tabla)},
    };
    for (const auto& c : casos) {
        if (c.crear.isEmpty()) continue;
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(Administrar(mysql, mysql ? QString() : u.Base(), {c.crear}));
        negada(Herramienta(enOtra, u.Clave()));
        ASSERT_TRUE(Administrar(mysql, mysql ? QString() : u.Base(), {c.quitar}));
    }
    if (!mysql) return;   // a PostgreSQL build's tables are its transaction's until the commit
    // one build held after its server part: the other, on the same database, is refused
    QProcess primera;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), u.Clave());
    env.insert(SenalTras("servidor", SIGSTOP).first, SenalTras("servidor", SIGSTOP).second);
    primera.setProcessEnvironment(env);
    primera.setChildProcessModifier([] { ::setsid(); });
    primera.start(QStringLiteral(RIVI12_DEMO), compania.argumentos);
    ASSERT_TRUE(Soporte::Detenido(primera.processId()));
    const Corrida c = Herramienta(enOtra, u.Clave());
    negada(c);
    EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
    ::kill(pid_t(primera.processId()), SIGCONT);
    ASSERT_TRUE(primera.waitForFinished(240000));
    EXPECT_EQ(primera.exitCode(), 0) << primera.readAll().toStdString();
}

// A copy of a build's folder taken while it ran (the run's folders and note
// with it), started after the build ended whole, drops nothing of that
// company; and a build killed once the server holds its company whole
// (committed on PostgreSQL, renamed on MariaDB) is put whole by the next
// start.
TEST_P(DemoServidor, ACopyOfABuildsFolderTakenMidwayDropsNothingOfItsCompany)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("copia"));
    ASSERT_EQ(compania.Falta(), QString());
    const UsuarioDePrueba& u = compania.u;
    const QString& carpeta = compania.carpeta;
    const QString copia = compania.dir.filePath(QStringLiteral("copia"));
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), u.Clave());
    env.insert(SenalTras("lista", SIGSTOP).first, SenalTras("lista", SIGSTOP).second);
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(QStringLiteral(RIVI12_DEMO), compania.argumentos);
    ASSERT_TRUE(Soporte::Detenido(p.processId()));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), carpeta, copia}), 0);
    ::kill(pid_t(p.processId()), SIGCONT);
    ASSERT_TRUE(p.waitForFinished(240000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    const QStringList objetos = ObjetosServidor(mysql, u.Base());
    Corrida r = Herramienta({QStringLiteral("--reponer"), copia}, u.Clave());
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_EQ(ObjetosServidor(mysql, u.Base()), objetos);

    // killed after the server kept the company: kept whole, files and server
    QDir(carpeta).removeRecursively();
    ASSERT_TRUE(Vaciar(mysql, u));
    ASSERT_EQ(Herramienta(compania.argumentos, u.Clave(), QString(), 0, {SenalTras("confirmada", SIGKILL)}).senal, SIGKILL);
    const QStringList hechos = ObjetosServidor(mysql, u.Base());
    r = Herramienta({QStringLiteral("--reponer"), carpeta}, u.Clave());
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("ya completa: se terminó de ponerla."))) << r.salida.toStdString();
    EXPECT_EQ(ObjetosServidor(mysql, u.Base()), hechos);
    EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
}

// scripts/demo on a terminal after a killed MariaDB build, without
// RIVI12_DEMO_PASSWORD: the password is asked once, before the replay, which
// then ends; the same password builds the company and its lot runs.
TEST(DemoServidorMysql, OnATerminalThePasswordIsAskedBeforeTheReplay)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("mysql"));
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty()) GTEST_SKIP() << "no script(1) to give the run a terminal";
    const CompaniaPequena compania(true, QStringLiteral("terminal"));
    ASSERT_EQ(compania.Falta(), QString());
    const UsuarioDePrueba& u = compania.u;
    const QString& carpeta = compania.carpeta;
    ASSERT_EQ(Herramienta(SinTerceros(carpeta) + u.Opciones(), u.Clave(), QString(), 0, {SenalTras("servidor", SIGKILL)}).senal, SIGKILL);
    QStringList orden = {QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo")};
    for (const QString& a : OpcionesDemo(true, u)) orden << a;
    QString linea;
    for (const QString& a : std::as_const(orden)) linea += QLatin1Char('\'') + a + QStringLiteral("' ");
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "RIVI12_REGISTRO_MAQUINA", "RIVI12_REGISTRO_USUARIO",
                          "RIVI12_DEMO_PASSWORD"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath());
    env.insert(QStringLiteral("RIVI12_DEMO_DIR"), carpeta);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("script"), {QStringLiteral("-qec"), linea, QStringLiteral("/dev/null")});
    ASSERT_TRUE(p.waitForStarted());
    // typed once the prompt is there
    QByteArray salida;
    for (int i = 0; i < 600 && !salida.contains("Password of "); ++i) {
        p.waitForReadyRead(100);
        salida += p.readAll();
    }
    ASSERT_TRUE(salida.contains("Password of " + u.Usuario().toUtf8() + " on ")) << salida.toStdString();
    p.write(u.Clave().toUtf8() + "\n");
    if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
    salida += p.readAll();
    EXPECT_EQ(p.exitCode(), 0) << salida.toStdString();
    EXPECT_EQ(salida.count("Password of "), 1) << salida.toStdString();
    EXPECT_TRUE(salida.contains(" no terminó")) << salida.toStdString();
    EXPECT_TRUE(salida.contains("Cantidad de comprobantes guardados: 287")) << salida.toStdString();
}

// A build whose files cannot be put in place once the server kept the
// company (an immutable installation folder): the failure keeps the company
// whole, files and server, and says so; never that nothing changed. The
// next start, once the folder may change, puts it whole.
TEST_P(DemoServidor, AFailureAfterTheServerKeptTheCompanyKeepsItWhole)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    const CompaniaPequena compania(mysql, QStringLiteral("guardada"));
    ASSERT_EQ(compania.Falta(), QString());
    const QString registro = compania.carpeta + QStringLiteral("/.rivi12-demo.puesta");
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), compania.u.Clave());
    env.insert(SenalTras("confirmada", SIGSTOP).first, SenalTras("confirmada", SIGSTOP).second);
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::setsid(); });
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RIVI12_DEMO), compania.argumentos);
    ASSERT_TRUE(Soporte::Detenido(p.processId()));
    const int fijar = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), compania.carpeta});
    auto soltar = qScopeGuard([&] { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), compania.carpeta}); });
    if (fijar != 0) {
        ::kill(-pid_t(p.processId()), SIGCONT);
        p.waitForFinished(240000);
        GTEST_SKIP() << "chattr +i refused";
    }
    const auto arbol = Soporte::Arbol(compania.carpeta);
    const QStringList hechos = ObjetosServidor(mysql, compania.u.Base());
    ASSERT_NE(hechos, compania.antes);
    ::kill(-pid_t(p.processId()), SIGCONT);
    ASSERT_TRUE(p.waitForFinished(240000));
    const QString salida = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 1) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("La empresa DEMO quedó completa aparte, pero al ponerla en su lugar "))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("la próxima corrida en ") + compania.carpeta + QStringLiteral("/ termina de ponerla.")))
        << salida.toStdString();
    EXPECT_FALSE(salida.contains(QStringLiteral("No se cambió nada"))) << salida.toStdString();
    EXPECT_EQ(salida.trimmed().count(QLatin1Char('\n')), 0) << salida.toStdString();
    EXPECT_EQ(Soporte::Cambios(arbol, Soporte::Arbol(compania.carpeta)), QStringList());
    EXPECT_EQ(ObjetosServidor(mysql, compania.u.Base()), hechos);
    soltar.dismiss();
    ASSERT_EQ(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), compania.carpeta}), 0);
    const Corrida r = Herramienta({QStringLiteral("--reponer"), compania.carpeta}, compania.u.Clave());
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("ya completa: se terminó de ponerla."))) << r.salida.toStdString();
    EXPECT_EQ(ObjetosServidor(mysql, compania.u.Base()), hechos);
    EXPECT_TRUE(Soporte::LeerBytes(compania.carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
    EXPECT_TRUE(QFileInfo::exists(compania.carpeta + QStringLiteral("/DEMO/Kel2Base.ini")));
    EXPECT_FALSE(QFileInfo::exists(registro));
    EXPECT_EQ(Soporte::RestosDeCreacion(compania.carpeta), QStringList());
}

// The link cut once PostgreSQL has the commit (its answer dropped), with no
// signal, the server answering a new link: the commit is asked there. Taken:
// the company is put whole, folder and server, and the build is done. Still
// running when asked (a commit the server takes its time over): nothing is
// decided, the record stays and nothing is put in place, and the next start,
// once the server ended it undone, removes what the run made aside. Never
// the folder without the company the server kept.
TEST(DemoServidorPostgres, ACommitWhoseAnswerIsLostIsAskedOnANewLink)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("postgresql"));
    const CompaniaPequena compania(false, QStringLiteral("perdida"));
    ASSERT_EQ(compania.Falta(), QString());
    const UsuarioDePrueba& u = compania.u;
    const QString& carpeta = compania.carpeta;
    const QString registro = carpeta + QStringLiteral("/.rivi12-demo.puesta");
    const QString host = Soporte::ValorPostgres(QStringLiteral("host"));
    const int puerto = Soporte::ValorPostgres(QStringLiteral("port")).toInt();
    {
        SCOPED_TRACE("taken");
        Soporte::Relevo relevo(host, puerto);
        relevo.CortarTras("COMMIT");
        relevo.OtrosPasan();
        const Corrida c = Herramienta(PorRelevo(compania.argumentos, relevo), u.Clave(), compania.dir.path());
        EXPECT_TRUE(relevo.Cortado());
        EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("Se perdió la conexión mientras se confirmaba, pero el servidor la había guardado: la empresa DEMO quedó completa.")))
            << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_FALSE(c.salida.contains(QStringLiteral("bórrela"))) << c.salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(registro));
        EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
        EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Kel2Base.ini")));
        EXPECT_TRUE(ObjetosServidor(false, u.Base()).join(QLatin1Char(';')).contains(QStringLiteral("public.setrucs")));
        ASSERT_TRUE(Administrar(false, u.Base(), {QStringLiteral("DROP OWNED BY ") + u.Usuario()}));
        ASSERT_EQ(ObjetosServidor(false, u.Base()), compania.antes);
        ASSERT_TRUE(QDir(carpeta).removeRecursively());
    }
    SCOPED_TRACE("still running");
    // the server takes its time over the commit, until the test ends it
    const QString lenta = compania.dir.filePath(QStringLiteral("lenta.sql"));
    Soporte::EscribirBytes(lenta, "CREATE FUNCTION rivi_al_confirmar() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                  "PERFORM pg_sleep(30); RETURN NULL; END $$;\n"
                                  "CREATE CONSTRAINT TRIGGER rivi_al_confirmar AFTER INSERT ON SETRUCS DEFERRABLE INITIALLY DEFERRED "
                                  "FOR EACH ROW EXECUTE FUNCTION rivi_al_confirmar();\n"
                                  "INSERT INTO SETRUCS (RUC) VALUES ('1');\n");
    int propio = 0;
    {
        Soporte::Relevo relevo(host, puerto);
        propio = relevo.Puerto();
        relevo.CortarTras("COMMIT");
        relevo.OtrosPasan();
        const Corrida c = Herramienta(PorRelevo(compania.argumentos, relevo) + QStringList{QStringLiteral("--datos"), lenta}, u.Clave(),
                                      compania.dir.path());
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se pudo saber si la base %1 guardó la empresa").arg(u.Base()))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_FALSE(c.salida.contains(QStringLiteral("()"))) << c.salida.toStdString();
        EXPECT_TRUE(QFileInfo::exists(registro));
        EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/DEMO/Kel2Base.ini")));
        EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/Kel2Emp.dat")));
    }
    // the server ends the commit undone
    const QStringList pid = Leer(false, QStringLiteral("postgres"),
                                 QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = %1 AND query = 'COMMIT'").arg(Lit(u.Usuario())));
    ASSERT_EQ(pid.size(), 1) << pid.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(Administrar(false, QStringLiteral("postgres"), {QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.first())}));
    // the record names the relay's port: the next start finds the server there
    const Soporte::Relevo otra(host, puerto, propio);
    ASSERT_EQ(otra.Puerto(), propio);
    const Corrida r = Herramienta({QStringLiteral("--reponer"), carpeta}, u.Clave(), compania.dir.path());
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral(" no terminó antes de que el servidor guardara la empresa: se quitó lo que había hecho aparte")))
        << r.salida.toStdString();
    EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
    EXPECT_EQ(Ficheros(carpeta), QStringList()) << r.salida.toStdString();
    EXPECT_EQ(ObjetosServidor(false, u.Base()), compania.antes);
}

// A server build whose link the network drops (no signal) at a CREATE, an
// INSERT or the one step that puts the company in place, the server
// answering a new link: what the run made aside is removed on that one,
// never on the dead link: the server as it was, the folder as it was, no
// advice to drop anything. A step the server had taken before the link
// dropped is learnt there: the company is put whole, with its folder.
TEST_P(DemoServidor, ALinkLostMidBuildIsSettledOnANewLink)
{
    const bool mysql = QLatin1String(GetParam()) == QLatin1String("mysql");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const UsuarioDePrueba u(mysql, QStringLiteral("red"));
    ASSERT_TRUE(u.Listo());
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList antes = ObjetosServidor(mysql, u.Base());
    ASSERT_FALSE(antes.isEmpty());
    ASSERT_FALSE(antes.first().startsWith(QStringLiteral("ERROR"))) << antes.first().toStdString();
    const auto valor = [mysql](const char* c) {
        return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
    };
    const struct {
        const char* donde;
        const char* patron;
        bool entera;   // the server took the step
    } casos[] = {
        // on MariaDB each table goes by the run's name
        {"a CREATE", mysql ? "_CLTEVEND (" : "CREATE TABLE CLTEVEND", false},
        {"an INSERT", mysql ? "INSERT INTO r12o" : "INSERT INTO PROVEEDO", false},
        {"the step", mysql ? "RENAME TABLE" : "COMMIT", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.donde);
        Soporte::Relevo relevo(valor("host"), valor("port").toInt());
        relevo.CortarTras(QByteArray(caso.patron));
        relevo.OtrosPasan();
        const Corrida c = Constructor(carpeta, PorRelevo(u.Opciones(), relevo), u.Clave());
        EXPECT_TRUE(relevo.Cortado());
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        for (const char* consejo : {"DROP", "bórrela"}) EXPECT_FALSE(c.salida.contains(QLatin1String(consejo))) << c.salida.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
        if (caso.entera) {
            EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
            EXPECT_TRUE(Soporte::LeerBytes(carpeta + QStringLiteral("/Kel2Emp.dat")).contains("DEMO"));
            EXPECT_GT(ObjetosServidor(mysql, u.Base()).size(), 90);
            EXPECT_TRUE(c.salida.contains(QStringLiteral(", pero el servidor la había guardado: la empresa DEMO quedó completa.")))
                << c.salida.toStdString();
            ASSERT_TRUE(Vaciar(mysql, u));
            ASSERT_TRUE(QDir(carpeta).removeRecursively());
        } else {
            EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
            EXPECT_TRUE(c.salida.contains(QStringLiteral("No se cambió nada: no se creó ninguna empresa."))) << c.salida.toStdString();
            EXPECT_FALSE(QFileInfo::exists(carpeta));
        }
        EXPECT_EQ(ObjetosServidor(mysql, u.Base()), antes);
    }
}

// An interrupt on MariaDB while about a hundred tables are made aside: the
// build ends by the signal within about a second, in one line that names the
// interrupt, with no empty "()" nor a "Lost connection" the program caused;
// the run's tables go by its names (those it had no time for stay with their
// note, and the next start removes them): the server as it was.
TEST(DemoServidorMysql, AnInterruptEndsWithinASecondAndLeavesTheServerAsItWas)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("mysql"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const UsuarioDePrueba u(true, QStringLiteral("cien"));
    ASSERT_TRUE(u.Listo());
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QStringList antes = ObjetosServidor(true, u.Base());
    ASSERT_FALSE(antes.isEmpty());
    ASSERT_FALSE(antes.first().startsWith(QStringLiteral("ERROR"))) << antes.first().toStdString();
    const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    const QStringList argumentos = SinTerceros(carpeta)
                                   + QStringList{QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                                                 QStringLiteral("--datos-terceros"), fuentes + QStringLiteral("/demo/terceros.sql")}
                                   + u.Opciones();
    const auto dicho = [](const Corrida& c) {
        EXPECT_EQ(c.senal, SIGINT) << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("La creación se interrumpió (SIGINT)."))) << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        for (const char* ajeno : {"()", "Lost connection", "dejó de responder", "DROP"})
            EXPECT_FALSE(c.salida.contains(QLatin1String(ajeno))) << ajeno << "\n" << c.salida.toStdString();
    };
    for (const int hechas : {20, 50, 90}) {
        SCOPED_TRACE(hechas);
        const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema IN (%1, %2)")
                                   .arg(Lit(u.Base()), Lit(u.Base() + QStringLiteral("_terc")));
        qint64 ms = 0;
        const Corrida c = SenalEnEspera(argumentos, u.Clave(), [&] { return Contar(true, QString(), cuenta) >= hechas; }, SIGINT, &ms);
        dicho(c);
        EXPECT_GE(ms, 0) << c.salida.toStdString();
        EXPECT_LT(ms, 2500) << c.salida.toStdString();
        // what it had no time for is removed by the next start
        if (!Soporte::RestosDeCreacion(carpeta).isEmpty()) {
            EXPECT_TRUE(c.salida.contains(QStringLiteral("la próxima corrida"))) << c.salida.toStdString();
            const Corrida r = Herramienta({QStringLiteral("--reponer"), carpeta}, u.Clave());
            EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
        }
        EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
        EXPECT_EQ(Ficheros(carpeta), QStringList()) << c.salida.toStdString();
        EXPECT_EQ(ObjetosServidor(true, u.Base()).join(QLatin1Char(' ')).toStdString(), antes.join(QLatin1Char(' ')).toStdString())
            << c.salida.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoServidor, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });

// A killed MariaDB first build, its folder copied with cp -a, or moved to
// another file system (a tmpfs, where mounting one is allowed): the start
// there drops what the run made on the server by the run's names and
// removes the run's folders, so no folder is left listing a company whose
// tables went; the original's start afterwards finds nothing left of it.
TEST(DemoServidorMysql, AKilledBuildsFolderCopiedOrMovedIsPutBackAsInPlace)
{
    RIVI_REQUIERE_MOTOR(QStringLiteral("mysql"));
    const CompaniaPequena compania(true, QStringLiteral("movida"));
    ASSERT_EQ(compania.Falta(), QString());
    const UsuarioDePrueba& u = compania.u;
    const QString& carpeta = compania.carpeta;
    const QString disco = compania.dir.filePath(QStringLiteral("disco"));
    ASSERT_TRUE(QDir().mkpath(disco));
    const bool montado = ::geteuid() == 0 && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), disco}) == 0;
    auto desmontar = qScopeGuard([&] {
        if (montado) QProcess::execute(QStringLiteral("umount"), {disco});
    });
    for (int forma = 0; forma < (montado ? 2 : 1); ++forma) {
        SCOPED_TRACE(forma == 0 ? "cp -a" : "moved to a tmpfs");
        ASSERT_EQ(Herramienta(compania.argumentos, u.Clave(), QString(), 0, {SenalTras("lista", SIGKILL)}).senal, SIGKILL);
        ASSERT_GT(ObjetosServidor(true, u.Base()).size(), compania.antes.size());
        const QString otra = forma == 0 ? compania.dir.filePath(QStringLiteral("copia")) : disco + QStringLiteral("/demo");
        ASSERT_EQ(forma == 0 ? QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), carpeta, otra})
                             : QProcess::execute(QStringLiteral("mv"), {carpeta, otra}),
                  0);
        const Corrida r = Herramienta({QStringLiteral("--reponer"), otra}, u.Clave());
        EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral(" no terminó: se quitó lo que había hecho aparte"))) << r.salida.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(otra), QStringList());
        EXPECT_EQ(Ficheros(otra), QStringList());
        EXPECT_EQ(ObjetosServidor(true, u.Base()), compania.antes);
        if (forma != 0) continue;
        const Corrida o = Herramienta({QStringLiteral("--reponer"), carpeta}, u.Clave());
        EXPECT_EQ(o.codigo, 0) << o.salida.toStdString();
        EXPECT_EQ(Soporte::RestosDeCreacion(carpeta), QStringList());
        EXPECT_EQ(Ficheros(carpeta), QStringList());
        EXPECT_EQ(ObjetosServidor(true, u.Base()), compania.antes);
    }
}
