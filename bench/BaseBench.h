#pragma once
// A company database for the record benchmarks: the schema of db/ on a
// SQLite file in the given folder or on a new PostgreSQL test database.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <initializer_list>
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

// The number series 1..n as a statement of the engine (column i).
inline QString Serie(bool pg, int n)
{
    return pg ? QStringLiteral("SELECT i FROM generate_series(1,%1) AS s(i)").arg(n)
              : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<%1) SELECT i FROM s")
                    .arg(n);
}

// The text of a whole-number expression left-padded with zeros to ancho.
inline QString Relleno(bool pg, const QString& expr, int ancho)
{
    const QString n = QString::number(ancho);
    return pg ? QStringLiteral("lpad((") + expr + QStringLiteral(")::text,") + n + QStringLiteral(",'0')")
              : QStringLiteral("substr('") + QString(ancho, QLatin1Char('0')) + QStringLiteral("'||(") + expr +
                    QStringLiteral("),-") + n + QLatin1Char(',') + n + QLatin1Char(')');
}

// The e-invoice benchmarks' company with the schema of db/: its connections
// are the start-up's, and a PostgreSQL database is dropped at the end.
// dosConexiones: a second connection for the data side; aparte: the logs'
// own file attached on SQLite, as the program attaches it.
struct EmpresaLogs {
    QTemporaryDir dir;
    std::shared_ptr<clsConexion> gestion, datos;
    QString basePg;
    bool ok = false;

    EmpresaLogs(bool pg, const QString& prefijo, bool dosConexiones, bool aparte)
    {
        namespace CI = ConstantesInicio;
        const QString nombre = PreparaBaseLogs(pg, prefijo, dir);
        if (nombre.isEmpty()) return;
        if (pg) basePg = nombre;
        CI::NombreComputadoraSesion = QStringLiteral("BENCH");
        gestion = AbrirBaseLogs(pg, nombre);
        datos = dosConexiones ? AbrirBaseLogs(pg, nombre) : gestion;
        if (!gestion || !datos) return;
        CI::ConexionGestion = gestion;
        CI::ConexionGestionDatos = datos;
        if (!EsquemaSql::EjecutarCarpeta(gestion->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db"))) return;
        if (aparte)
            for (auto& c : {gestion, datos})
                if (!EsquemaSql::AdjuntarAparte(*c, QString::fromLatin1(EsquemaSql::CarpetaInterna))) return;
        ok = true;
    }
    // Sequences past the rows a benchmark inserted, then fresh statistics.
    void Analiza(QSqlQuery& q, std::initializer_list<const char*> secuencias)
    {
        if (!basePg.isEmpty())
            for (const char* s : secuencias) q.exec(QLatin1String(s));
        q.exec(QStringLiteral("ANALYZE"));
    }
    ~EmpresaLogs()
    {
        if (gestion) gestion->CloseDB();
        if (datos && datos != gestion) datos->CloseDB();
        ConstantesInicio::ConexionGestion.reset();
        ConstantesInicio::ConexionGestionDatos.reset();
        gestion.reset();
        datos.reset();
        if (basePg.isEmpty()) return;
        if (auto admin = AbrirBaseLogs(true, QStringLiteral("postgres"))) {
            QSqlQuery(admin->ConexionActiva()).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + basePg);
            admin->CloseDB();
        }
    }
};

} // namespace BaseBench
