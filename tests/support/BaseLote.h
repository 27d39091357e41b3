#pragma once
// A company opened through the start-up, with the parameter rows, suppliers,
// numbering rows and an external database holding SalidaTrvs_2, ready for
// the batch import form. SQLite always; PostgreSQL and MariaDB when their test
// servers are set.
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <ostream>
#include <string>

#include "accounting/FRMAltaCtaPro.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace PruebasLote {

using Motor = Soporte::EmpresaPrueba::Motor;

// FUNCION text of a parameter row: blanks with texts placed at 1-based positions.
QString Funcion(std::initializer_list<std::pair<int, QString>> partes);

// Writes the settings file of a batch company (the server's dialect when needed,
// transactions on, no accounting link, the TERCEROS prefix) and creates the
// external table SalidaTrvs_2: a "terc" schema on PostgreSQL, a database of
// the company's own name plus "_terc" on MariaDB, the file TERC.db in the
// company folder on SQLite, opened under conexionFuente.
bool PreparaTerceros(Soporte::EmpresaPrueba& empresa, Motor motor, const QString& conexionFuente, QString& error);
// The TERCEROS prefix of the company, with its final ".".
QString PrefijoTerceros(const Soporte::EmpresaPrueba& empresa, Motor motor);
// Every engine the batch runs on.
inline auto Motores() { return ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql); }

// The company parameters and separators every batch test runs with.
void ParametrosDeLote();

class BaseLote : public Soporte::PruebaConUi {
protected:
    void Preparar(Motor motor);
    void Cerrar();
    // Runs statements on the management database.
    bool Sql(const QString& sql);
    // First column of the first row, or an invalid QVariant.
    QVariant Valor(const QString& sql);
    // All rows of a query, columns joined by "|", numbers in plain notation.
    QStringList Filas(const QString& sql);
    // A source row of SalidaTrvs_2 (dates "YYYY-MM-DD"; empty = NULL).
    bool Fuente(int lote, const QString& proveedor, const QString& contab, const QString& emision,
                const QString& venc, const QString& clase, const QString& factura, const QString& cai,
                const QString& total);
    // The demo-like rows and company data.
    void CargarDatos();
    // Runs the form on the lot with the answers queued after the confirmation.
    void Correr(const QString& lote);
    // Makes inserts into the table fail where the column holds the value: a
    // trigger raising "falla_inyectada" on SQLite, a check constraint of that
    // name on the servers.
    bool Falla(const QString& tabla, const QString& columna, const QString& valor);
    // The report file, lines without CR LF; the date-time line reads "Fecha de
    // proceso: *" when it has the form dd/MM/yyyy HH:MM:SS, and stays as it is otherwise.
    QStringList Informe(const QString& lote);
    // Notifications go as internal messages to ANA for the actions given
    // (security on; Cerrar turns it off again).
    void Notificaciones(std::initializer_list<const char*> acciones);
    // The texts of the messages of an action, without the trailer every notification carries.
    QStringList Avisos(const QString& accion);

    std::unique_ptr<Soporte::EmpresaPrueba> empresa;
    std::unique_ptr<FRMAltaCtaPro> form;
    Motor motor = Motor::Sqlite;
    QString conexionFuente;
};

class LoteParam : public BaseLote, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override;
    void TearDown() override;
};

std::string NombreMotor(const ::testing::TestParamInfo<Motor>& i);

} // namespace PruebasLote
