#pragma once
// Fixtures of the lookup tests: a scripted UI, the registry in a temporary
// folder, the company parameters restored after each test, and (for the
// database tests) a management database built from db/ on SQLite or
// PostgreSQL, opened as ConexionGestion and ConexionGestionDatos.
#include "support/Soporte.h"

#include "data/Types.h"
#include "data/clsConexion.h"

#include <QString>
#include <QVariant>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace PruebaConsulta {

enum class Motor { Sqlite, Postgres };
inline const char* NombreMotor(Motor m) { return m == Motor::Sqlite ? "sqlite" : "postgresql"; }
inline void PrintTo(Motor m, std::ostream* os) { *os << NombreMotor(m); }
inline std::string NombrePrueba(const ::testing::TestParamInfo<Motor>& i) { return NombreMotor(i.param); }

class ConUi : public Soporte::PruebaConUi {
protected:
    void SetUp() override;
    void TearDown() override;
    Types::TipoParametrosEmpresa guardado_;
};

class ConBase : public ConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override;
    void TearDown() override;
    bool Sql(const QString& sql);
    QVariant Valor(const QString& sql);
    std::shared_ptr<clsConexion> con;
    QString basePg_;
};

} // namespace PruebaConsulta
