/*
 * Gives the printing tests a known starting state, a database to work on and short ways to fill
 * it. SetUp saves and presets the process-wide globals but opens no database; a test does that
 * through AbrirGestion, which publishes one connection in the globals that the rest of the code
 * reads. Fila then inserts rows through that shared connection, and the two printer helpers build
 * on Fila by writing four fixed-column rows for each printer plus its local settings. TearDown
 * undoes this in reverse: connection, database, then globals. The macro at the end turns one test
 * body into two tests, one for each engine.
 */
#pragma once
// A company for the print engine: the management database (SQLite or a
// fresh PostgreSQL database) built from db/, the registry hives in the test
// folder, a fixed list of installed printers, and helpers to define logical
// printers.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/TablasInicio.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "platform/Impresoras.h"
#include "printing/RutinasImpresion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

// A test has to call AbrirGestion before Fila or the printer helpers, since Fila dereferences the
// global connection without a check.
class BaseImpresion : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        // The base SetUp runs first and the base TearDown last, so the work done here stays inside
        // the life of the base fixture.
        Soporte::PruebaConUi::SetUp();
        // These two globals are copied before anything changes them. Tests overwrite fields such
        // as the country or the mail server, and TearDown puts the copies back so that the next
        // test does not inherit them.
        parametros_ = Types::ParametrosEmpresa;
        usuario_ = RutinasGenerales::UsuarioActual;
        qputenv("RIVI12_REGISTRO_MAQUINA", (Carpeta() + QStringLiteral("maquina.ini")).toUtf8());
        qputenv("RIVI12_REGISTRO_USUARIO", (Carpeta() + QStringLiteral("usuario.ini")).toUtf8());
        // The general reset comes before the assignments below, so the folder, codes and table
        // name set here are the ones the test sees.
        ConstantesInicio::RestableceGlobales();
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        ConstantesInicio::CarpetaImagenes = Carpeta() + QStringLiteral("imagenes/");
        QDir().mkpath(ConstantesInicio::CarpetaImagenes);
        ConstantesInicio::CodigoEmpresa = QStringLiteral("PRUEBA");
        ConstantesInicio::CodigoAplicacion = QStringLiteral("Rivi12");
        ConstantesInicio::TablaParametros = QStringLiteral("TABLAS");
        ConstantesInicio::Comodin = QStringLiteral("%");
        RutinasGenerales::SeparadorDecimal = QStringLiteral(".");
        RutinasGenerales::SeparadorLista = QStringLiteral(",");
        RutinasGenerales::RespuestaFormulario.clear();
        RutinasGenerales::ModoConsulta.clear();
        RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
        // Falsas holds this list until TearDown resets it. The internal PDF device is also made
        // the default printer, while the second entry gives tests a device that is not the
        // default.
        Impresoras::Falsas = std::vector<Impresoras::Instalada>{
            {Impresoras::DispositivoPDFInterno, Impresoras::DriverPDFInterno, QStringLiteral("FILE:"), {}, {}},
            {QStringLiteral("Laser Oficina"), QStringLiteral("HP LaserJet"), QStringLiteral("USB001"), {}, {}}};
        Impresoras::Predetermina(Impresoras::DispositivoPDFInterno);
        // The hook adds to a counter and opens nothing, so a test can check how often the screen
        // form was requested.
        RutinasImpresion::MostrarFRMPantalla = [this] { ++pantallas; };
        RutinasImpresion::EsperaArchivoPDFMs = 200;
        // The cells are shared by the whole process; text left by an earlier test would otherwise
        // still be there when this one prints its first line.
        for (auto& c : RutinasImpresion::CeldasRenglon) c.clear();
    }
    // The order matters: the database name is read while the connection still exists, the
    // connection is closed and released, and after that the database can be dropped.
    void TearDown() override
    {
        // a server database made for the test is dropped with it
        QString base;
        // The name stays empty for SQLite, or when the test opened no connection, and the drop
        // further down is then skipped.
        if (ConstantesInicio::ConexionGestion && ConstantesInicio::ConexionGestion->TipoDeBase() == QLatin1String("POSTGRESQL"))
            base = ConstantesInicio::ConexionGestion->InitialCatalog();
        // c points at the global shared_ptr itself, so the reset empties the global and not a copy
        // of it.
        for (auto* c : {&ConstantesInicio::ConexionGestion}) {
            if (*c) (*c)->CloseDB();
            c->reset();
        }
        // AbrirGestion stores the same connection object in both globals, so this second reference
        // has to go as well before the object can be destroyed.
        ConstantesInicio::ConexionGestionDatos.reset();
        if (!base.isEmpty()) BorraBasePostgres(base);
        Impresoras::Falsas.reset();
        Impresoras::EstadoPuertoFalso = nullptr;
        RutinasImpresion::MostrarFRMImpresoras = nullptr;
        ConstantesInicio::RestableceGlobales();
        Types::ParametrosEmpresa = parametros_;
        RutinasGenerales::UsuarioActual = usuario_;
        RutinasGenerales::RespuestaFormulario.clear();
        Soporte::RegistroDePrueba();
        Soporte::PruebaConUi::TearDown();
    }

    // Connects to the postgres database because PostgreSQL refuses to drop the database a session
    // is connected to. If the server cannot be reached, it returns without dropping anything.
    static void BorraBasePostgres(const QString& base)
    {
        const QString c = QStringLiteral("impresion_admin");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), c);
            db.setHostName(Soporte::ValorPostgres(QStringLiteral("host")));
            db.setPort(Soporte::ValorPostgres(QStringLiteral("port")).toInt());
            db.setUserName(Soporte::ValorPostgres(QStringLiteral("user")));
            db.setDatabaseName(QStringLiteral("postgres"));
            // FORCE ends sessions still attached to the database, which would otherwise make the
            // drop fail. The name is pasted in without quotes, so it has to be a plain identifier.
            if (db.open()) QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + base + QStringLiteral(" WITH (FORCE)"));
        }
        // The block above has already destroyed db and the temporary query. Qt expects no live
        // handle on a connection when it is removed.
        QSqlDatabase::removeDatabase(c);
    }
    // GoogleTest's ASSERT macros need a function that returns void, so failures here are recorded
    // with EXPECT. A false result means that the PostgreSQL database could not be created; callers
    // wrap the call in ASSERT_TRUE to stop there.
    bool AbrirGestion(bool postgres)
    {
        std::shared_ptr<clsConexion> con = std::make_shared<clsConexion>();
        if (postgres) {
            const QString base = Soporte::CrearBasePostgres(QStringLiteral("impresion"));
            EXPECT_FALSE(base.isEmpty());
            if (base.isEmpty()) return false;
            Soporte::ApuntaPostgres(*con, base);
            con->SetVersionBaseDeDatos(QStringLiteral("15"));
            con->SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
            con->SetEntrecomilladorFecha(QStringLiteral("'"));
        } else {
            Soporte::ApuntaSqlite(*con, Carpeta() + QStringLiteral("gestion.db"));
        }
        con->SetDirectorioEmpresa(Carpeta());
        EXPECT_TRUE(con->OpenDB(QStringLiteral("impresion")));
        QString error;
        // RIVI_SOURCE_DIR is joined to "/db" at compile time, so it must be defined as a string
        // literal. The text in error goes into the failure message.
        EXPECT_TRUE(EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &error))
            << error.toStdString();
        ConstantesInicio::TipoBaseDatos = con->TipoDeBase();
        // The SQL dialect globals are changed for PostgreSQL alone; SQLite runs with the values
        // that the reset in SetUp left.
        if (postgres) {
            ConstantesInicio::SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
            ConstantesInicio::OperadorConcatenacion = QStringLiteral("||");
            ConstantesInicio::DelimitadorFecha = QStringLiteral("'");
            ConstantesInicio::FormatoFechaSQL = QStringLiteral("YYYY-MM-DD");
        }
        ConstantesInicio::VersionBaseDatos = con->VersionBaseDeDatos();
        ConstantesInicio::ConexionGestion = con;
        ConstantesInicio::ConexionGestionDatos = con;
        return true;
    }

    // Inserts one row in TABLAS. A blank value becomes NULL, as happens to fila2 and fila3 when
    // they are left out; other values keep their spaces, since readers go by column. A failed
    // ASSERT here leaves this helper but not the test that called it.
    void Fila(const QString& clave, const QString& funcion)
    {
        clsConexion& c = *ConstantesInicio::ConexionGestion;
        ASSERT_TRUE(c.Execute(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES (") + c.Comillas(clave)
                              + QLatin1Char(',') + (funcion.trimmed().isEmpty() ? QStringLiteral("NULL") : c.Comillas(funcion))
                              + QLatin1Char(')')))
            << clave.toStdString();
    }
    // Writes each value at its column, counted from 1, over a line of blanks. {1, "Rubro"} and
    // {21, "A"} give Rubro, fifteen blanks and A at index 20. Later fields overwrite earlier ones
    // where they overlap, and a value that runs past the end lengthens the line.
    static QString Texto(std::initializer_list<std::pair<int, QString>> campos, int largo = 100)
    {
        QString t(largo, QLatin1Char(' '));
        for (const auto& [pos, valor] : campos) t.replace(pos - 1, valor.size(), valor);
        return t;
    }
    // A Windows logical printer on a device, enabled on this terminal.
    void ImpresoraWindows(const QString& codigo, const QString& descripcion, const QString& dispositivo,
                          const QString& fila2 = QString(), const QString& fila3 = QString(), bool habilitar = true,
                          const QString& lineas = QStringLiteral("60"))
    {
        // The code is padded to two characters so that the row digit stays in the eighth position:
        // code F gives LPTS1F 0 for the first row.
        const QString clave = QStringLiteral("LPTS1") + codigo.leftJustified(2, QLatin1Char(' '));
        // The device name is cut to 23 characters, columns 37 to 59, which keeps it clear of
        // column 62. The number of lines has two columns, 34 and 35, because the next field is
        // written at 36.
        Fila(clave + QLatin1Char('0'), Texto({{1, descripcion}, {31, QStringLiteral("M")}, {33, QStringLiteral("A")},
                                              {34, lineas}, {36, QStringLiteral("9")}, {37, dispositivo.left(23)},
                                              {62, QStringLiteral("P")}, {80, QStringLiteral("6")}}));
        Fila(clave + QLatin1Char('1'), Texto({{1, QStringLiteral("Courier New")}, {36, QStringLiteral("Courier New")}}));
        Fila(clave + QLatin1Char('2'), fila2);
        Fila(clave + QLatin1Char('3'), fila3);
        // With habilitar false the rows exist but the terminal has no settings for the printer.
        // The full device name, not cut to 23 characters, is kept under Nombre.
        if (habilitar) {
            RutinasImpresion::GrabaImpresoraLocal(codigo, descripcion, QString());
            RutinasImpresion::GrabaImpresoraLocal(codigo, QStringLiteral("Nombre"), dispositivo);
        }
    }
    // A DOS logical printer on a port (a file here), enabled.
    void ImpresoraDOS(const QString& codigo, const QString& puerto, const QString& salto = QStringLiteral("N"))
    {
        const QString clave = QStringLiteral("LPTS1") + codigo.leftJustified(2, QLatin1Char(' '));
        Fila(clave + QLatin1Char('0'), Texto({{1, QStringLiteral("Matricial")}, {31, QStringLiteral("M")}, {32, salto},
                                              {33, QStringLiteral("A")}, {34, QStringLiteral("10")},
                                              {36, QStringLiteral("1")}, {80, QStringLiteral("6")}}));
        // Columns 1 and 36 are the ones that hold font names in ImpresoraWindows; here they hold
        // strings of digits.
        Fila(clave + QLatin1Char('1'), Texto({{1, QStringLiteral("015")}, {36, QStringLiteral("018")}}));
        Fila(clave + QLatin1Char('2'), Texto({{1, QStringLiteral("027069")}, {36, QStringLiteral("027070")}}));
        Fila(clave + QLatin1Char('3'), Texto({{1, QStringLiteral("027048")}, {36, QStringLiteral("027050")}}));
        RutinasImpresion::GrabaImpresoraLocal(codigo, QStringLiteral("Matricial"), QString());
        RutinasImpresion::GrabaImpresoraLocal(codigo, QStringLiteral("Port"), puerto);
    }
    // Returns what the program wrote to standard output, read as UTF-8, after waiting at most 60
    // seconds. A program that does not start gives an empty string, and the exit code is not
    // looked at.
    static QString Ejecuta(const QString& programa, const QStringList& args)
    {
        QProcess p;
        p.start(programa, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // GoogleTest builds a new fixture object for each test, so the count starts from zero every
    // time.
    int pantallas = 0;
    Types::TipoParametrosEmpresa parametros_;
    RutinasGenerales::RegistroUsuario usuario_;
};

// Runs a test body on SQLite and, when configured, on PostgreSQL.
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
        ASSERT_TRUE(AbrirGestion(true));                                  \
        Cuerpo();                                                         \
    }                                                                     \
    void Fixture##_##Nombre::Cuerpo()
