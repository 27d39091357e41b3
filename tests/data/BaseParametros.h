#pragma once
// A management database for the parameter-table and numbering tests: a
// SQLite file or a fresh PostgreSQL or MariaDB database built from db/,
// opened as ConexionGestion with the dialect globals of its engine.
#include "support/Soporte.h"

#include "data/clsConexion.h"

#include <QString>
#include <memory>

namespace PruebaBase {

enum class Motor { Sqlite, Postgres, Mysql };

class Base {
public:
    ~Base();
    // Creates the database in `carpeta` (SQLite) or on the test server.
    bool Crear(Motor motor, const QString& carpeta, QString* error);
    // Opens an existing one (a worker process re-opening the parent's base).
    bool Abrir(Motor motor, const QString& nombre, QString* error);
    // File path (SQLite) or database name (servers).
    QString Nombre() const { return nombre_; }
    Motor motor() const { return motor_; }
    std::shared_ptr<clsConexion> con;
    // Runs a statement directly on the connection (fixture data, checks).
    bool Sql(const QString& sql);
    // First column of the first row, or an invalid value.
    QVariant Valor(const QString& sql);

private:
    Motor motor_ = Motor::Sqlite;
    QString nombre_;
};

inline const char* NombreMotor(Motor m)
{
    return m == Motor::Sqlite ? "sqlite" : m == Motor::Postgres ? "postgresql" : "mysql";
}
inline Motor MotorDeNombre(const QString& n)
{
    return n == QLatin1String("sqlite") ? Motor::Sqlite : n == QLatin1String("mysql") ? Motor::Mysql : Motor::Postgres;
}
// Every engine a test runs on.
inline auto Motores() { return ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql); }
// A test run on each engine, with a fresh database in `base`.
class PruebaConBase : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
    }
    Base base;
};

inline void PrintTo(Motor m, std::ostream* os) { *os << NombreMotor(m); }

} // namespace PruebaBase
