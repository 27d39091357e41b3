#pragma once
// A company whose accounting database is reached through the start-up: the
// accounting tables in the management database (shared), or a second
// connection on the same database, or another database file (separate).
#include "support/BaseLote.h"

#include "accounting/RegistrosAsiento.h"

namespace PruebasContables {

using Motor = Soporte::EmpresaPrueba::Motor;

enum class Contable { Compartida, SegundaConexion, Separada };

class BaseContable : public PruebasLote::BaseLote {
protected:
    // Opens the company with the accounting link on-line.
    void Abrir(Motor motor, Contable contable = Contable::Compartida);
    // Runs statements on the separate accounting database.
    bool SqlContable(const QString& sql);
    QStringList FilasContables(const QString& sql);
    // A parameter row of TABLAS.
    bool Tabla(const QString& clave, const QString& funcion);
    // A line of the posting records.
    static RenglonAsiento Renglon(const QString& cuenta, const QString& dh, double ml, double me,
                                  const QString& ccosto = QString(), const QString& anegoc = QString());
    static CabeceraAsiento Cabecera(const QString& modo, const QString& numero = QStringLiteral("00000001"));
    Contable contable = Contable::Compartida;
    QString conexionContable;
};

class ContableParam : public BaseContable, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override;
    void TearDown() override;
};

std::string NombreMotor(const ::testing::TestParamInfo<Motor>& i);
inline auto MotoresContables() { return ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql); }

} // namespace PruebasContables
