#pragma once
// A management database built from db/ (a SQLite file with the logs' own
// file beside it, or a fresh database on the PostgreSQL or MariaDB test
// server), opened twice as the program does: the voucher's connection
// (ConexionGestion) and the log's (ConexionGestionDatos).
#include "support/Soporte.h"

#include "data/clsConexion.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

namespace PruebaLogs {

enum class Motor { Sqlite, Postgres, Mysql };
inline const char* NombreMotor(Motor m)
{
    return m == Motor::Sqlite ? "sqlite" : m == Motor::Postgres ? "postgresql" : "mysql";
}
inline Motor MotorDeNombre(const QString& n)
{
    return n == QLatin1String("sqlite") ? Motor::Sqlite : n == QLatin1String("mysql") ? Motor::Mysql : Motor::Postgres;
}
inline void PrintTo(Motor m, std::ostream* os) { *os << NombreMotor(m); }

class Base {
public:
    ~Base();
    bool Crear(Motor motor, const QString& carpeta, QString* error);
    // adjuntar: the logs' own file attached as the program does at start-up
    bool Abrir(Motor motor, const QString& nombre, QString* error, bool adjuntar = true);
    QString Nombre() const { return nombre_; }
    std::shared_ptr<clsConexion> gestion, datos;
    // Statements of the test's own ("||" concatenates on every engine).
    bool Sql(const QString& sql);
    QVariant Valor(const QString& sql);
    Motor motor() const { return motor_; }

private:
    bool Adjuntar(QString* error);
    void Borrar();
    QSqlDatabase Propia(bool escritura);
    std::shared_ptr<clsConexion> Conectar(const QString& titulo, QString* error);
    Motor motor_ = Motor::Sqlite;
    QString nombre_;
    QString prueba_;   // the test's own connection on MariaDB
    bool creada_ = false;
};

} // namespace PruebaLogs
