#pragma once
// A temporary installation with one company, ready for the start-up: the
// registry hive files, the companies list, the company folder with its
// settings file and users file, and a database built from db/ (SQLite, or
// PostgreSQL or MariaDB on their test servers).
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace Instalacion {
struct Opciones;
}

namespace Soporte {

class EmpresaPrueba {
public:
    enum class Motor { Sqlite, Postgres, Mysql };
    // codigo: company code; usuarios: users written to the users file.
    explicit EmpresaPrueba(Motor motor = Motor::Sqlite, const QString& codigo = QStringLiteral("PRUEBA"),
                           const QStringList& usuarios = {QStringLiteral("DEMO")});
    ~EmpresaPrueba();

    bool Valida() const { return error_.isEmpty(); }
    QString Error() const { return error_; }

    QString CarpetaInstalacion() const { return instalacion_; }   // trailing "/"
    QString CarpetaEmpresa() const { return empresa_; }           // trailing "/"
    QString Codigo() const { return codigo_; }
    // The database on the test server (PostgreSQL or MariaDB).
    QString BaseServidor() const { return baseServidor_; }
    QString RutaIni() const { return empresa_ + QStringLiteral("Kel2Base.ini"); }
    // The DATABASE section that opens this company's database.
    QString SeccionBase() const;
    Motor motor() const { return motor_; }

    // Replaces the company settings file (CR LF line ends are added).
    void EscribirIni(const QString& texto) const;
    // Runs statements on the company database (";"-separated lines allowed).
    bool Ejecutar(const QString& sql) const;
    // A connection of the test's own to the company database.
    QSqlDatabase Base() const;

private:
    // The server engine's part of the installation options.
    void Servidor(Instalacion::Opciones& o) const;
    std::unique_ptr<QTemporaryDir> dir_;
    QString instalacion_, empresa_, codigo_, baseServidor_, error_, conexion_, seccionBase_;
    Motor motor_;
};

} // namespace Soporte
