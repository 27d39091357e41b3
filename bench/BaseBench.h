#pragma once
// A company database for the record benchmarks: the schema of db/ on a
// SQLite file in the given folder or on a new PostgreSQL test database.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace BaseBench {

inline std::shared_ptr<clsConexion> AbrirEmpresa(const QString& motor, QTemporaryDir& dir)
{
    auto con = std::make_shared<clsConexion>();
    ConstantesInicio::RestableceGlobales();
    if (motor == QLatin1String("postgresql")) {
        const QString base = Soporte::CrearBasePostgres(QStringLiteral("bench"));
        if (base.isEmpty()) return nullptr;
        Soporte::ApuntaPostgres(*con, base);
        con->SetProvider(QStringLiteral("PostgreSQL"));
        con->SetPassword(QString());
        con->SetDeleteFrom(QStringLiteral("DELETE FROM"));
        con->SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
        con->SetEntrecomilladorFecha(QStringLiteral("'"));
        con->SetConcatenacion(QStringLiteral("||"));
        ConstantesInicio::TipoBaseDatos = QStringLiteral("POSTGRESQL");
    } else {
        if (!Soporte::ApuntaSqlite(*con, dir.path() + QStringLiteral("/gestion.db"))) return nullptr;
        ConstantesInicio::TipoBaseDatos = QStringLiteral("ACCESS");
    }
    con->SetDirectorioEmpresa(dir.path() + QLatin1Char('/'));
    if (!con->OpenDB(QStringLiteral("Gestion"))) return nullptr;
    con->SetMostrarErrores(false);
    con->SetAppUserLoggin(QStringLiteral("BENCH"));
    QString error;
    if (!EsquemaSql::EjecutarCarpeta(con->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return nullptr;
    }
    ConstantesInicio::ConexionGestion = con;
    return con;
}

// The e-invoice benchmarks' company: a new PostgreSQL test database named
// after prefijo, or an empty SQLite file in dir, with the start-up globals
// of that engine. The database's name (empty when none could be made).
inline QString PreparaBaseLogs(bool pg, const QString& prefijo, QTemporaryDir& dir)
{
    namespace CI = ConstantesInicio;
    CI::RestableceGlobales();
    QString nombre;
    if (pg) {
        nombre = Soporte::CrearBasePostgres(prefijo);
        if (nombre.isEmpty()) return {};
        CI::TipoBaseDatos = QStringLiteral("POSTGRESQL");
        CI::VersionBaseDatos = QStringLiteral("15");
        CI::DelimitadorFecha = CI::DelimitadorFechaDatos = QStringLiteral("'");
        CI::FormatoFechaSQL = CI::FormatoFechaSQLDatos = QStringLiteral("YYYY-MM-DD");
        CI::SentenciaDeleteFrom = QStringLiteral("DELETE FROM");
        CI::OperadorConcatenacion = QStringLiteral("||");
    } else {
        nombre = dir.path() + QStringLiteral("/gestion.db");
        QFile f(nombre);
        if (!f.open(QIODevice::WriteOnly)) return {};
        CI::TipoBaseDatos = QStringLiteral("ACCESS");
    }
    CI::TipoCursorGestion = CI::UbicacionCursorGestion = 3;
    CI::UsaTransacciones = true;
    return nombre;
}

// A connection to the database PreparaBaseLogs made.
inline std::shared_ptr<clsConexion> AbrirBaseLogs(bool pg, const QString& nombre)
{
    auto con = std::make_shared<clsConexion>();
    if (pg) {
        Soporte::ApuntaPostgres(*con, nombre);
        con->SetProvider(QStringLiteral("PostgreSQL"));
        con->SetDeleteFrom(QStringLiteral("DELETE FROM"));
        con->SetEntrecomilladorFecha(QStringLiteral("'"));
        con->SetVersionBaseDeDatos(QStringLiteral("15"));
    } else {
        con->SetTipoDeBase(QStringLiteral("ACCESS"));
        con->SetDataSource(nombre);
    }
    con->SetMostrarErrores(false);
    return con->OpenDB(QStringLiteral("Bench")) ? con : nullptr;
}

} // namespace BaseBench
