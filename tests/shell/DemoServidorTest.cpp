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

INSTANTIATE_TEST_SUITE_P(Motores, DemoServidor, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });
