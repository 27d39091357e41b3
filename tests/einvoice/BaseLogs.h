#pragma once
// A management database built from db/ (a SQLite file, or a fresh database
// on the PostgreSQL test server), opened twice as the program does: the
// voucher's connection (ConexionGestion) and the log's (ConexionGestionDatos).
#include "support/Soporte.h"

#include "data/clsConexion.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace PruebaLogs {

enum class Motor { Sqlite, Postgres };
inline const char* NombreMotor(Motor m) { return m == Motor::Sqlite ? "sqlite" : "postgresql"; }
inline Motor MotorDeNombre(const QString& n) { return n == QLatin1String("sqlite") ? Motor::Sqlite : Motor::Postgres; }
inline void PrintTo(Motor m, std::ostream* os) { *os << NombreMotor(m); }

class Base {
public:
    ~Base();
    bool Crear(Motor motor, const QString& carpeta, QString* error);
    bool Abrir(Motor motor, const QString& nombre, QString* error);
    QString Nombre() const { return nombre_; }
    std::shared_ptr<clsConexion> gestion, datos;
    // Runs a statement on a connection of the test's own.
    bool Sql(const QString& sql);
    QVariant Valor(const QString& sql);

private:
    std::shared_ptr<clsConexion> Conectar(const QString& titulo, QString* error);
    Motor motor_ = Motor::Sqlite;
    QString nombre_;
};

} // namespace PruebaLogs
