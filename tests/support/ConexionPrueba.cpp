/*
 * Fills in a clsConexion so that a test can open a database of its own on SQLite, PostgreSQL or
 * MariaDB. ConexionNueva runs the whole path: create the database, point the connection at it, add
 * the dialect for a server, set the company folder, open. Dialect values go both to the connection
 * and to the ConstantesInicio globals, so they outlast the connection and the next test in the
 * process still sees them.
 */
#include "support/ConexionPrueba.h"

#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "support/Soporte.h"

#include <QFile>

namespace Soporte {

bool ApuntaSqlite(clsConexion& con, const QString& archivo)
{
    // WriteOnly truncates, so a file left by an earlier run becomes an empty one, which SQLite
    // opens as a new database.
    QFile f(archivo);
    const bool ok = f.open(QIODevice::WriteOnly);
    f.close();
    con.SetTipoDeBase(QStringLiteral("ACCESS"));
    con.SetDataSource(archivo);
    return ok;
}

void ApuntaPostgres(clsConexion& con, const QString& base)
{
    con.SetTipoDeBase(QStringLiteral("POSTGRESQL"));
    con.SetDataSource(ValorPostgres(QStringLiteral("host")) + QLatin1Char(':') + ValorPostgres(QStringLiteral("port")));
    con.SetInitialCatalog(base);
    con.SetUserID(ValorPostgres(QStringLiteral("user")));
}

void ApuntaMysql(clsConexion& con, const QString& base)
{
    con.SetTipoDeBase(QStringLiteral("MYSQL"));
    con.SetDataSource(ValorMysql(QStringLiteral("host")) + QLatin1Char(':') + ValorMysql(QStringLiteral("port")));
    con.SetInitialCatalog(base);
    con.SetUserID(ValorMysql(QStringLiteral("user")));
    con.SetPassword(ValorMysql(QStringLiteral("password")));
}

void DialectoServidor(clsConexion& con)
{
    namespace CI = ConstantesInicio;
    // The kind is read back from the connection, so ApuntaPostgres or ApuntaMysql must run first.
    const QString tipo = con.TipoDeBase().trimmed().toUpper();
    const QString borrar = QStringLiteral("DELETE FROM"), comilla = QStringLiteral("'"),
                  formato = QStringLiteral("YYYY-MM-DD");
    // Only POSTGRESQL gets "||"; with MYSQL the operator is "&".
    const QString concatenar = tipo == QLatin1String("POSTGRESQL") ? QStringLiteral("||") : QStringLiteral("&");
    con.SetDeleteFrom(borrar);
    con.SetEntrecomilladorFecha(comilla);
    con.SetFormatoFecha(formato);
    con.SetConcatenacion(concatenar);
    CI::TipoBaseDatos = tipo;
    CI::SentenciaDeleteFrom = borrar;
    CI::DelimitadorFecha = CI::DelimitadorFechaDatos = comilla;
    CI::FormatoFechaSQL = CI::FormatoFechaSQLDatos = formato;
    CI::OperadorConcatenacion = CI::OperadorConcatenacionDatos = concatenar;
}

void ApuntaPostgresEmpresa(clsConexion& con, const QString& base)
{
    namespace CI = ConstantesInicio;
    ApuntaPostgres(con, base);
    con.SetProvider(QStringLiteral("PostgreSQL"));
    // ApuntaPostgres leaves the password alone, so it is cleared here.
    con.SetPassword(QString());
    con.SetDeleteFrom(QStringLiteral("DELETE FROM"));
    con.SetEntrecomilladorFecha(QStringLiteral("'"));
    con.SetVersionBaseDeDatos(QStringLiteral("15"));
    CI::TipoBaseDatos = QStringLiteral("POSTGRESQL");
    CI::VersionBaseDatos = QStringLiteral("15");
    CI::SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
    CI::DelimitadorFecha = QStringLiteral("'");
    CI::OperadorConcatenacion = QStringLiteral("||");
    CI::FormatoFechaSQL = QStringLiteral("YYYY-MM-DD");
}

EsperasDeBloqueoCortas::EsperasDeBloqueoCortas()
{
    clsConexion::EsperaBloqueoMs = 40;
    clsConexion::EsperaMotorBloqueoMs = 30;
    clsConexion::LimiteBloqueoMs = 400;
}

// Fixed values are written back, not those found on construction, so of two nested objects the
// inner one already ends the short waits.
EsperasDeBloqueoCortas::~EsperasDeBloqueoCortas()
{
    clsConexion::EsperaBloqueoMs = 2000;
    clsConexion::EsperaMotorBloqueoMs = 1000;
    clsConexion::LimiteBloqueoMs = 180000;
}

std::unique_ptr<clsConexion> ConexionNueva(const QString& motor, const QString& prefijo, const QString& carpeta)
{
    auto con = std::make_unique<clsConexion>();
    if (motor == QLatin1String("postgresql") || motor == QLatin1String("mysql")) {
        const bool pg = motor == QLatin1String("postgresql");
        const QString base = pg ? CrearBasePostgres(prefijo) : CrearBaseMysql(prefijo);
        // An empty name means the server database could not be created.
        if (base.isEmpty()) return nullptr;
        if (pg) ApuntaPostgres(*con, base);
        else ApuntaMysql(*con, base);
        DialectoServidor(*con);
    } else if (!ApuntaSqlite(*con, carpeta + QStringLiteral("base.db"))) {
        return nullptr;
    }
    con->SetDirectorioEmpresa(carpeta);
    if (!con->OpenDB(QStringLiteral("Prueba"))) return nullptr;
    return con;
}

} // namespace Soporte
