#pragma once
// Fixtures of the grid tests: a scripted UI, the registry in a temporary
// folder, and (for the database tests) a management database built from db/
// on SQLite, PostgreSQL or MariaDB, opened as ConexionGestion and ConexionGestionDatos.
#include "support/Soporte.h"

#include "data/clsConexion.h"
#include "grids/Grilla.h"

#include <QString>
#include <QVariant>
#include <memory>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace PruebaGrilla {

enum class Motor { Sqlite, Postgres, Mysql };
inline const char* NombreMotor(Motor m)
{
    return m == Motor::Sqlite ? "sqlite" : m == Motor::Postgres ? "postgresql" : "mysql";
}
inline void PrintTo(Motor m, std::ostream* os) { *os << NombreMotor(m); }

class ConUi : public Soporte::PruebaConUi {
protected:
    void SetUp() override;
    void TearDown() override;
};

class ConBase : public ConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override;
    void TearDown() override;
    bool Sql(const QString& sql);
    QVariant Valor(const QString& sql);
    // n rows of AUDITA: SECUENCIA i, USUARIO "U" + i (3 digits), FECHA 1 March
    // 2024 + i days at 10:30, CLAVE from the list (cycled) or "K" + i.
    void LlenaAudita(int n, const QStringList& claves = {});
    std::shared_ptr<clsConexion> con;
};


} // namespace PruebaGrilla
