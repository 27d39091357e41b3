/*
 * Puts the program's global state into a known condition before each grid test and clears it
 * afterwards. The UI level fixes separators, settings and hooks; the database level builds on it,
 * opens an empty database of the engine given as test parameter and runs the schema scripts over
 * it. Both global connections share the fixture's one connection object, so the tests and the grid
 * code see the same data. Teardown goes the other way round: database first, then UI.
 */
#include "BaseGrilla.h"

#include "support/ConexionPrueba.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "grids/ComandosGrilla.h"
#include "grids/RutinasGrilla.h"

#include <QFile>
#include <QSqlQuery>

namespace PruebaGrilla {

void ConUi::SetUp()
{
    Soporte::PruebaConUi::SetUp();
    // Set before anything reads the settings, so that a test works on ini files in its own folder.
    qputenv("RIVI12_REGISTRO_MAQUINA", (Carpeta() + QStringLiteral("maquina.ini")).toUtf8());
    qputenv("RIVI12_REGISTRO_USUARIO", (Carpeta() + QStringLiteral("usuario.ini")).toUtf8());
    RutinasGenerales::UsuarioActual = RutinasGenerales::RegistroUsuario{};
    RutinasGenerales::SeparadorLista = QStringLiteral(";");
    RutinasGenerales::SeparadorDecimal = QStringLiteral(",");
    RutinasGenerales::SeparadorMiles = QStringLiteral(".");
    RutinasGrilla::ConfiguracionGrillas = RutinasGrilla::TipoConfiguracionGrillas{};
    RutinasGrilla::AlMostrarDialogo = nullptr;
    RutinasGrilla::MostrarMenu = nullptr;
}

void ConUi::TearDown()
{
    // Hooks are often lambdas holding references to a test's locals, so none may survive into the
    // next test.
    RutinasGrilla::AlMostrarDialogo = nullptr;
    RutinasGrilla::MostrarMenu = nullptr;
    RutinasGrilla::GrillaActiva = nullptr;
    RutinasGrilla::ClonGrilla = {};
    Soporte::RegistroDePrueba();
    Soporte::PruebaConUi::TearDown();
}

void ConBase::SetUp()
{
    ConUi::SetUp();
    // SQLite needs no server; for the other engines this runs before anything is created.
    if (GetParam() != Motor::Sqlite) RIVI_REQUIERE_MOTOR(QString::fromLatin1(NombreMotor(GetParam())));
    namespace CI = ConstantesInicio;
    CI::RestableceGlobales();
    con = std::make_shared<clsConexion>();
    con->SetMostrarErrores(false);
    if (GetParam() == Motor::Sqlite) {
        const QString archivo = Carpeta() + QStringLiteral("gestion.db");
        QFile f(archivo);
        // An empty file is a valid empty SQLite database, so it is enough for OpenDB to have
        // something to open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        con->SetTipoDeBase(QStringLiteral("ACCESS"));
        con->SetDataSource(archivo);
        CI::TipoBaseDatos = QStringLiteral("ACCESS");
    } else if (GetParam() == Motor::Postgres) {
        const QString base = Soporte::CrearBasePostgres(QStringLiteral("grilla"));
        ASSERT_FALSE(base.isEmpty());
        Soporte::ApuntaPostgresEmpresa(*con, base);
    } else {
        const QString base = Soporte::CrearBaseMysql(QStringLiteral("grilla"));
        ASSERT_FALSE(base.isEmpty());
        Soporte::ApuntaMysql(*con, base);
        Soporte::DialectoServidor(*con);
    }
    // Set after RestableceGlobales, which would undo them, and before OpenDB. A test may still
    // change them, as the filter bar test does with UbicacionCursorDatos.
    CI::TipoCursorGestion = 3;
    CI::UbicacionCursorGestion = 3;
    CI::TipoCursorDatos = 1;
    CI::UbicacionCursorDatos = 3;
    ASSERT_TRUE(con->OpenDB(QStringLiteral("Gestión"))) << con->ErrDescription().toStdString();
    CI::ConexionGestion = con;
    CI::ConexionGestionDatos = con;
    QString e;
    ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &e)) << e.toStdString();
}

void ConBase::TearDown()
{
    RutinasGrilla::ClonGrilla = {};
    // con is still null when SetUp stopped early, for example on a skipped engine.
    if (con) con->CloseDB();
    ConstantesInicio::ConexionGestion.reset();
    ConstantesInicio::ConexionGestionDatos.reset();
    ConstantesInicio::RestableceGlobales();
    ConUi::TearDown();
}

bool ConBase::Sql(const QString& sql)
{
    QSqlQuery q(con->ConexionActiva());
    return q.exec(sql);
}

QVariant ConBase::Valor(const QString& sql)
{
    QSqlQuery q(con->ConexionActiva());
    // A failed query and an empty result both give an invalid QVariant, which toInt reads as 0.
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0);
}

void ConBase::LlenaAudita(int n, const QStringList& claves)
{
    QSqlDatabase db = con->ConexionActiva();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO AUDITA (SECUENCIA, USUARIO, FECHA, CLAVE) VALUES (?, ?, ?, ?)"));
    for (int i = 1; i <= n; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("U%1").arg(i, 3, 10, QLatin1Char('0')));
        // Row 1 falls on 1 March itself and row 40 on 9 April.
        const QDateTime f(QDate(2024, 3, 1).addDays(i - 1), QTime(10, 30));
        // SQLite has no date type, so the date goes in as text whose alphabetical order is also
        // its time order.
        q.addBindValue(GetParam() == Motor::Sqlite ? QVariant(f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant(f));
        q.addBindValue(claves.isEmpty() ? QStringLiteral("K%1").arg(i) : claves[(i - 1) % claves.size()]);
        q.exec();
    }
    db.commit();
}

} // namespace PruebaGrilla
