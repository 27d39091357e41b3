// Names from outside as each engine holds them: the reason a name cannot be
// held is the server's own rule (PostgreSQL keeps 63 bytes, MariaDB 64
// characters of the Basic Multilingual Plane, none ending in a space), and a
// name let through is held by the server whole.
#include "data/MotorBase.h"
#include "data/MotorNombres.h"
#include "support/Soporte.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

struct CasoNombre {
    const char* motor;   // "postgresql" or "mysql"
    QString nombre;
    const char* motivo;   // the reason given; nullptr: the engine holds it
};

std::unique_ptr<MotorBase> Motor(const QString& motor)
{
    return MotorBase::Para(motor == QLatin1String("mysql") ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"));
}

// Two bytes in UTF-8, one character: a name of them tells bytes from characters.
const QString kEne = QStringLiteral("\u00f1");

// The names, each starting with marca (ASCII, kept whole by either engine),
// so the server's copy is found however it cut the rest.
std::vector<CasoNombre> Casos(const QString& marca)
{
    const qsizetype m = marca.size();
    return {
        {"postgresql", marca + kEne.repeated((63 - m) / 2) + QString((63 - m) % 2, QLatin1Char('z')), nullptr},   // 63 bytes
        {"postgresql", marca + kEne.repeated((64 - m) / 2) + QString((64 - m) % 2, QLatin1Char('z')),
         "tiene más de 63 bytes"},   // 64 bytes, far fewer characters
        {"postgresql", marca + QString(63 - m, QLatin1Char('z')), nullptr},
        {"postgresql", marca + QString(64 - m, QLatin1Char('z')), "tiene más de 63 bytes"},
        {"postgresql", marca + QStringLiteral("-compañía 'ú\" `\\ \U0001F600 "), nullptr},
        {"mysql", marca + kEne.repeated(64 - m), nullptr},   // 64 characters, far more bytes
        {"mysql", marca + kEne.repeated(65 - m), "tiene más de 64 caracteres"},
        {"mysql", marca + QStringLiteral("-compañía 'ú\" `\\ x"), nullptr},
        {"mysql", marca + QStringLiteral(" termina "), "termina en un espacio"},
        {"mysql", marca + QStringLiteral("_\U0001F600"), "tiene un carácter fuera del plano básico de Unicode"},
    };
}

} // namespace

// The reason is counted as the engine counts: bytes on PostgreSQL (32 letters
// of two bytes are 64, one over), characters on MariaDB.
TEST(NombresMotor, WhyAnEngineCannotHoldANameIsCountedAsTheEngineCounts)
{
    const struct {
        const char* motor;
        QString nombre;
        const char* motivo;
    } casos[] = {
        {"postgresql", kEne.repeated(32), "tiene más de 63 bytes"},
        {"postgresql", kEne.repeated(31) + QLatin1Char('z'), nullptr},
        {"postgresql", QString(63, QLatin1Char('z')), nullptr},
        {"postgresql", QString(64, QLatin1Char('z')), "tiene más de 63 bytes"},
        {"postgresql", QString(), "está vacío"},
        {"postgresql", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "tiene un carácter nulo"},
        {"mysql", kEne.repeated(64), nullptr},
        {"mysql", kEne.repeated(65), "tiene más de 64 caracteres"},
        {"mysql", QStringLiteral("rivi "), "termina en un espacio"},
        {"mysql", QStringLiteral("rivi_\U0001F600"), "tiene un carácter fuera del plano básico de Unicode"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.motor) + " " + c.nombre.toStdString());
        EXPECT_EQ(MotorNombres::Imposible(*Motor(QLatin1String(c.motor)), c.nombre), c.motivo ? QString::fromUtf8(c.motivo) : QString());
    }
}

class NombresServidor : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { RIVI_REQUIERE_MOTOR(QString::fromLatin1(GetParam())); }
};

// On the server itself: a database made under each name the engine object
// lets through is there under that very name; one it refuses the server
// refuses or cuts.
TEST_P(NombresServidor, TheServerHoldsWholeEveryNameLetThrough)
{
    const QString motorNombre = QString::fromLatin1(GetParam());
    const bool mysql = motorNombre == QLatin1String("mysql");
    const auto motor = Motor(motorNombre);
    const auto valor = [mysql](const char* c) {
        return mysql ? Soporte::ValorMysql(QLatin1String(c)) : Soporte::ValorPostgres(QLatin1String(c));
    };
    const QString con = QStringLiteral("nombres_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(motor->Driver(), con);
        db.setHostName(valor("host"));
        db.setPort(valor("port").toInt());
        db.setUserName(valor("user"));
        db.setPassword(valor("password"));
        if (!mysql) db.setDatabaseName(QStringLiteral("postgres"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        const QString leer = mysql ? QStringLiteral("SELECT schema_name FROM information_schema.schemata WHERE LEFT(schema_name, ?) = ?")
                                   : QStringLiteral("SELECT datname::text FROM pg_database WHERE left(datname::text, ?) = ?");
        int n = 0;
        for (const CasoNombre& c : Casos(QStringLiteral("rn") + QUuid::createUuid().toString(QUuid::Id128).left(10))) {
            if (motorNombre != QLatin1String(c.motor)) continue;
            ++n;
            const QString marca = c.nombre.left(12);
            SCOPED_TRACE(c.nombre.toStdString());
            const QString porque = MotorNombres::Imposible(*motor, c.nombre);
            EXPECT_EQ(porque, c.motivo ? QString::fromUtf8(c.motivo) : QString());
            q.exec(QStringLiteral("CREATE DATABASE ") + MotorNombres::Identificador(*motor, c.nombre));
            QStringList hechas;
            ASSERT_TRUE(q.prepare(leer));
            q.addBindValue(marca.size());
            q.addBindValue(marca);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            while (q.next()) hechas << q.value(0).toString();
            for (const QString& h : hechas)
                EXPECT_TRUE(q.exec(QStringLiteral("DROP DATABASE ") + MotorNombres::Identificador(*motor, h))) << q.lastError().text().toStdString();
            EXPECT_EQ(hechas == QStringList{c.nombre}, porque.isEmpty()) << hechas.join(QStringLiteral(" | ")).toStdString();
        }
        EXPECT_EQ(n, 5);
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(con);
}

INSTANTIATE_TEST_SUITE_P(Motores, NombresServidor, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });
