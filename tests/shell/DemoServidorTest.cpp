// scripts/demo on a server: the demo company built by the program's own
// schema loader on PostgreSQL and MariaDB, reached by a user with a password,
// runs lot 1001 as on SQLite: the same report and the same rows.
#include "data/RutinasBaseDatosClave.h"
#include "platform/Ansi.h"
#include "support/Soporte.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

struct Corrida {
    int codigo = -1;
    QString salida;
};

// scripts/demo without a display on the build under test.
Corrida Demo(const QString& carpeta, const QStringList& argumentos, const QString& clave = QString())
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "RIVI12_REGISTRO_MAQUINA",
                          "RIVI12_REGISTRO_USUARIO", "RIVI12_DEMO_PASSWORD", "RIVI12_DEMO_LOTE"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath());
    env.insert(QStringLiteral("RIVI12_DEMO_DIR"), carpeta);
    if (!clave.isEmpty()) env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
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

// Statements of the server's administrator (the test server's own user).
bool Administrar(bool mysql, const QString& base, const QStringList& sentencias)
{
    const QString con = QStringLiteral("demo_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    auto valor = [mysql](const char* c) {
        return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
    };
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
            if (ok && !q.exec(s)) {
                ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(con);
    return ok;
}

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

// A number the administrator reads (-1 when the query fails).
int Contar(bool mysql, const QString& base, const QString& sql)
{
    const QString con = QStringLiteral("demo_cuenta_") + QUuid::createUuid().toString(QUuid::Id128);
    int n = -1;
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
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(con);
    return n;
}

// The demo builder as scripts/demo runs it on a server.
Corrida Constructor(const QString& carpeta, const QStringList& servidor, const QString& clave, const QStringList& mas = {})
{
    const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RIVI12_DEMO),
            QStringList{carpeta, QStringLiteral("--esquema"), fuentes + QStringLiteral("/db"), QStringLiteral("--datos"),
                        fuentes + QStringLiteral("/demo/datos.sql"), QStringLiteral("--datos"), fuentes + QStringLiteral("/demo/lote.sql"),
                        QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"), QStringLiteral("--datos-terceros"),
                        fuentes + QStringLiteral("/demo/terceros.sql")}
                + servidor + mas);
    Corrida c;
    if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
    c.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.salida = QString::fromLocal8Bit(p.readAll());
    return c;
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
// drop), and a build that fails later undoes what it made.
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
        nadaHecho(c, mysql ? QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(terc, usuario)
                           : QStringLiteral("debe pertenecer al usuario %1 (como administrador: ALTER DATABASE %2 OWNER TO %1)").arg(usuario, base));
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
        EXPECT_TRUE(c.salida.contains(mysql ? QStringLiteral("DROP DATABASE %1)").arg(terc) : QStringLiteral("(DROP SCHEMA terc CASCADE)")))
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
        EXPECT_TRUE(c.salida.contains(mysql ? QStringLiteral("Se deshizo lo creado") : QStringLiteral("Nada quedó escrito")))
            << c.salida.toStdString();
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
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.crear);
        ASSERT_TRUE(Administrar(false, base, {QLatin1String(c.crear)}));
        const Corrida r = Constructor(carpeta, servidor, clave);
        EXPECT_EQ(r.codigo, 1) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("La base %1 del servidor ya tiene tablas u otros objetos %2: la empresa se crea en una base vacía")
                                          .arg(base, QLatin1String(c.dice))))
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
// the scripts use is proven before the company is written, a refusal naming
// the GRANT; and a build that fails drops only what it made, and says the
// databases are as they were only when they are.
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
          QStringLiteral("DROP DATABASE %1; CREATE DATABASE %1)").arg(base)}},
        {"a view named like a company table", {QStringLiteral("CREATE VIEW %1.PROVEEDO AS SELECT 1 AS x").arg(base)},
         {QStringLiteral("DROP VIEW %1.PROVEEDO").arg(base)}, {QStringLiteral("(VIEW PROVEEDO)")}},
        {"a routine", {QStringLiteral("CREATE FUNCTION %1.ajena() RETURNS INT RETURN 1").arg(base)},
         {QStringLiteral("DROP FUNCTION %1.ajena").arg(base)}, {QStringLiteral("(FUNCTION ajena)")}},
        {"both databases",
         {QStringLiteral("CREATE TABLE %1.vieja (x INT)").arg(base), QStringLiteral("CREATE DATABASE ") + terc,
          QStringLiteral("CREATE VIEW %1.vista AS SELECT 1 AS x").arg(terc)},
         {QStringLiteral("DROP TABLE %1.vieja").arg(base), QStringLiteral("DROP DATABASE ") + terc},
         {QStringLiteral("Las bases %1 (TABLE vieja) y %2 (VIEW vista) del servidor no están vacías").arg(base, terc),
          QStringLiteral("DROP DATABASE %1; CREATE DATABASE %1; DROP DATABASE %2)").arg(base, terc)}},
    };
    for (const Lleno& l : llenos) {
        SCOPED_TRACE(l.nombre);
        ASSERT_TRUE(Administrar(true, QString(), l.crear));
        const int antes = objetos(base), antesTerc = objetos(terc);
        const Corrida c = Constructor(carpeta, servidor, clave);
        EXPECT_EQ(c.codigo, 1) << c.salida.toStdString();
        for (const QString& d : l.dice) EXPECT_TRUE(c.salida.contains(d)) << d.toStdString() << "\n" << c.salida.toStdString();
        EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
        EXPECT_EQ(objetos(base), antes);
        EXPECT_EQ(objetos(terc), antesTerc);
        EXPECT_FALSE(QFileInfo::exists(carpeta));
        ASSERT_TRUE(Administrar(true, QString(), l.quitar));
    }
    EXPECT_EQ(existe(terc), 0);

    // 2. A user without one of the rights the scripts use, in turn: the
    // refusal names it in the GRANT, and nothing stays but a probe it could
    // not drop, which it names.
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
        EXPECT_TRUE(c.salida.contains(QStringLiteral("(como administrador: GRANT %1 ON %2.* TO %3).").arg(falta, base, quien)))
            << c.salida.toStdString();
        EXPECT_EQ(c.salida.trimmed().count(QLatin1Char('\n')), 0) << c.salida.toStdString();
        EXPECT_EQ(existe(terc), 0) << "the external database the check made goes again";
        EXPECT_FALSE(QFileInfo::exists(carpeta));
        if (falta == QLatin1String("DROP")) {
            EXPECT_TRUE(c.salida.contains(QStringLiteral("DROP TABLE %1.rivi12_instalacion_prueba").arg(base))) << c.salida.toStdString();
            ASSERT_TRUE(Administrar(true, QString(), {QStringLiteral("DROP TABLE %1.rivi12_instalacion_prueba").arg(base)}));
        } else {
            EXPECT_TRUE(c.salida.contains(QStringLiteral("No se escribió nada en el servidor."))) << c.salida.toStdString();
        }
        EXPECT_EQ(objetos(base), 0);
    }
    ASSERT_TRUE(Administrar(true, QString(), {QStringLiteral("GRANT ALL ON %1.* TO %2").arg(base, quien)}));

    // 3. A build that fails after the administrator made a view in the
    // database meanwhile: the build's tables go, the view stays, and the
    // message does not say the databases are as they were.
    {
        const QString lenta = dir.filePath(QStringLiteral("lenta.sql"));
        Soporte::EscribirBytes(lenta, "SELECT SLEEP(3);\nINSERT INTO NO_EXISTE VALUES (1);\n");
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RIVI12_DEMO_PASSWORD"), clave);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
        p.start(QStringLiteral(RIVI12_DEMO), QStringList{carpeta, QStringLiteral("--esquema"), fuentes + QStringLiteral("/db"),
                                                         QStringLiteral("--terceros"), fuentes + QStringLiteral("/db/terceros"),
                                                         QStringLiteral("--datos-terceros"), lenta} + servidor);
        // once the build writes, the administrator adds a view of its own
        bool vista = false;
        for (int i = 0; i < 600 && !vista && p.state() != QProcess::NotRunning; ++i) {
            if (Contar(true, QString(), QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '%1'").arg(terc)) > 0)
                vista = Administrar(true, QString(), {QStringLiteral("CREATE VIEW %1.vista_ajena AS SELECT 1 AS x").arg(base)});
            else p.waitForFinished(50);
        }
        ASSERT_TRUE(vista) << "the build never reached the external database";
        if (!p.waitForFinished(240000)) p.kill(), p.waitForFinished();
        const QString salida = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), 1) << salida.toStdString();
        EXPECT_FALSE(salida.contains(QStringLiteral("las bases quedaron como estaban"))) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QStringLiteral("las bases no quedaron como estaban (%1 tiene ahora VIEW vista_ajena)").arg(base)))
            << salida.toStdString();
        // the failing statement by its file and first line, and the server's reason, in one line
        EXPECT_TRUE(salida.contains(lenta + QStringLiteral(", \"INSERT INTO NO_EXISTE VALUES (1)\": "))) << salida.toStdString();
        EXPECT_EQ(salida.trimmed().count(QLatin1Char('\n')), 0) << salida.toStdString();
        EXPECT_EQ(objetos(base), 1) << "only the administrator's view";
        EXPECT_EQ(existe(terc), 0) << "the external database the build made goes again";
        EXPECT_FALSE(QFileInfo::exists(carpeta));
        ASSERT_TRUE(Administrar(true, QString(), {QStringLiteral("DROP VIEW %1.vista_ajena").arg(base)}));
    }

    // 4. With everything in place the same command builds the company.
    const Corrida c = Constructor(carpeta, servidor, clave);
    EXPECT_EQ(c.codigo, 0) << c.salida.toStdString();
    EXPECT_GT(objetos(base), 90);
}

INSTANTIATE_TEST_SUITE_P(Motores, DemoServidor, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });
