/*
 * Gives each test an empty management database on the engine it asks for and leaves the program's
 * globals as they were. SetUp saves and resets the globals, AbrirGestion then opens the
 * connection, builds the tables and publishes both in ConstantesInicio, and TearDown closes and
 * restores. Since the code under test reads those globals, a test must open the database before it
 * writes rows or calls a routine. The macro at the end writes that order once and runs one body on
 * three engines.
 */
#pragma once
// A management database for the code routines: a SQLite file (or a fresh
// PostgreSQL or MariaDB database) built from db/, set as ConexionGestion, with helpers
// to write parameter rows.
#include "PaisGuard.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QFile>
#include <memory>

// State lives in globals, so whatever a test changes outside the ones handled in SetUp and
// TearDown stays changed for the next test.
class BaseCodigos : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // The current user is saved before anything else is changed, because TearDown puts it
        // back.
        usuario_ = RutinasGenerales::UsuarioActual;
        ConstantesInicio::RestableceGlobales();
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        // Saved after the reset, and in TearDown put back after the reset there, so that the reset
        // can't overwrite it.
        archivoUsuarios_ = ConstantesInicio::ArchivoUsuarios;
        ConstantesInicio::ArchivoUsuarios = QStringLiteral("Kel2Pas.dat");
    }
    void TearDown() override
    {
        // Both connections are closed and released before the base class clears up; one that was
        // never opened is skipped.
        for (auto* c : {&ConstantesInicio::ConexionGestion, &ConstantesInicio::ConexionContable}) {
            if (*c) (*c)->CloseDB();
            c->reset();
        }
        ConstantesInicio::RestableceGlobales();
        ConstantesInicio::ArchivoUsuarios = archivoUsuarios_;
        RutinasGenerales::UsuarioActual = usuario_;
        RutinasGenerales::SeguridadActiva = false;
        Soporte::PruebaConUi::TearDown();
    }

    enum class Motor { Sqlite, Postgres, Mysql };
    // Opens the management database on the engine; false (after a skip or
    // failure) when a server is asked for and not available.
    bool AbrirGestion(bool postgres) { return AbrirGestion(postgres ? Motor::Postgres : Motor::Sqlite); }
    // Publishes the connection only once the tables are built. The dialect globals must agree with
    // the engine, since the routines write their SQL from them.
    bool AbrirGestion(Motor motor)
    {
        motor_ = motor;
        auto con = AbrirEn(motor, QStringLiteral("codigos"), QStringLiteral("gestion.db"));
        // The failure was already recorded where the database was asked for; False lets the caller
        // stop before using a null connection.
        if (!con) return false;
        QString error;
        EXPECT_TRUE(EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &error))
            << error.toStdString();
        ConstantesInicio::TipoBaseDatos = con->TipoDeBase();
        // The servers need their dialect in the globals, while SQLite keeps the values left by the
        // reset.
        if (motor == Motor::Mysql) Soporte::DialectoServidor(*con);
        if (motor == Motor::Postgres) {
            // the dialect the settings file gives a PostgreSQL company
            ConstantesInicio::SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
            ConstantesInicio::OperadorConcatenacion = QStringLiteral("||");
            ConstantesInicio::DelimitadorFecha = QStringLiteral("'");
            ConstantesInicio::FormatoFechaSQL = QStringLiteral("YYYY-MM-DD");
        }
        ConstantesInicio::VersionBaseDatos = con->VersionBaseDeDatos();
        // The pointer is moved, so con is empty from here on and everything read from it has to
        // come earlier.
        ConstantesInicio::ConexionGestion = std::move(con);
        return true;
    }

    // A database of the engine the test runs on: the server's prefix or the SQLite file name.
    std::shared_ptr<clsConexion> AbrirEn(Motor motor, const QString& prefijo, const QString& archivo)
    {
        // The servers get a new database named from the prefix, and SQLite a file in the test's
        // folder. Each call uses only one of the two names.
        if (motor == Motor::Postgres) return AbrirPostgres(prefijo);
        if (motor == Motor::Mysql) return AbrirMysql(prefijo);
        return AbrirSqlite(archivo);
    }
    Motor MotorActual() const { return motor_; }

    std::shared_ptr<clsConexion> AbrirMysql(const QString& prefijo)
    {
        const QString base = Soporte::CrearBaseMysql(prefijo);
        EXPECT_FALSE(base.isEmpty()) << "no MariaDB test database";
        // An empty name means that no database could be created. The check above marks the test as
        // failed but doesn't leave the function, hence this return.
        if (base.isEmpty()) return nullptr;
        auto con = std::make_shared<clsConexion>();
        // Address, dialect and company folder are set before OpenDB, which opens with what the
        // connection holds at that moment.
        Soporte::ApuntaMysql(*con, base);
        Soporte::DialectoServidor(*con);
        con->SetDirectorioEmpresa(Carpeta());
        EXPECT_TRUE(con->OpenDB(prefijo));
        return con;
    }

    std::shared_ptr<clsConexion> AbrirSqlite(const QString& nombre)
    {
        auto con = std::make_shared<clsConexion>();
        // The file lies in the test's own folder, so two tests can use the same name without
        // sharing data.
        Soporte::ApuntaSqlite(*con, Carpeta() + nombre);
        con->SetDirectorioEmpresa(Carpeta());
        EXPECT_TRUE(con->OpenDB(nombre));
        return con;
    }

    std::shared_ptr<clsConexion> AbrirPostgres(const QString& prefijo)
    {
        const QString base = Soporte::CrearBasePostgres(prefijo);
        EXPECT_FALSE(base.isEmpty()) << "no PostgreSQL test database";
        if (base.isEmpty()) return nullptr;
        auto con = std::make_shared<clsConexion>();
        Soporte::ApuntaPostgres(*con, base);
        con->SetVersionBaseDeDatos(QStringLiteral("15"));
        // The same date format and delimiter that AbrirGestion puts in the globals; if one
        // changes, the other must follow, or dates would be written in two ways.
        con->SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
        con->SetEntrecomilladorFecha(QStringLiteral("'"));
        con->SetDirectorioEmpresa(Carpeta());
        EXPECT_TRUE(con->OpenDB(prefijo));
        return con;
    }

    // Writes a parameter row (TABLAS) with its FUNCION text.
    void Fila(const QString& clave, const QString& funcion, clsConexion* con = nullptr)
    {
        // Without a connection the row goes to the management database, which must be open by
        // then.
        clsConexion& c = con ? *con : *ConstantesInicio::ConexionGestion;
        // An empty text is stored as NULL, not as an empty string. Key and text go through
        // Comillas, so a quote inside them doesn't break the statement.
        ASSERT_TRUE(c.Execute(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES (") + c.Comillas(clave)
                              + QLatin1Char(',') + (funcion.isEmpty() ? QStringLiteral("NULL") : c.Comillas(funcion))
                              + QLatin1Char(')')))
            << clave.toStdString();
    }
    // A text with fields at 1-based positions, the rest blanks.
    static QString Texto(std::initializer_list<std::pair<int, QString>> campos, int largo = 100)
    {
        QString t(largo, QLatin1Char(' '));
        // Positions count from 1 and replace counts from 0. With a length of 6, the field {3,
        // "AB"} gives two blanks, AB and two blanks. A field that runs past the end makes the text
        // longer, and a later field overwrites an earlier one.
        for (const auto& [pos, valor] : campos) t.replace(pos - 1, valor.size(), valor);
        return t;
    }
    // Makes a new record the current user, so nothing of the former user remains in it. TearDown
    // brings the former one back.
    void Usuario(const QString& codigo, const QString& perfil = QString())
    {
        RutinasGenerales::RegistroUsuario r;
        r.Codigo = codigo;
        r.UsuarioPerfil = perfil;
        r.Ajustar();
        RutinasGenerales::UsuarioActual = r;
    }

    ParametrosGuardados guardados;
    // Holds the engine last asked for, even if opening it failed.
    Motor motor_ = Motor::Sqlite;
    RutinasGenerales::RegistroUsuario usuario_;
    QString archivoUsuarios_;
};

// Runs a test body on SQLite and, when configured, on PostgreSQL and MariaDB.
#define EN_AMBOS_MOTORES(Fixture, Nombre)                                 \
    class Fixture##_##Nombre : public Fixture {                           \
    protected:                                                            \
        void Cuerpo();                                                    \
    };                                                                    \
    TEST_F(Fixture##_##Nombre, Sqlite)                                    \
    {                                                                     \
        ASSERT_TRUE(AbrirGestion(false));                                 \
        Cuerpo();                                                         \
    }                                                                     \
    TEST_F(Fixture##_##Nombre, Postgres)                                  \
    {                                                                     \
        RIVI_REQUIERE_POSTGRES();                                         \
        ASSERT_TRUE(AbrirGestion(Motor::Postgres));                       \
        Cuerpo();                                                         \
    }                                                                     \
    TEST_F(Fixture##_##Nombre, Mysql)                                     \
    {                                                                     \
        RIVI_REQUIERE_MYSQL();                                            \
        ASSERT_TRUE(AbrirGestion(Motor::Mysql));                          \
        Cuerpo();                                                         \
    }                                                                     \
    void Fixture##_##Nombre::Cuerpo()
