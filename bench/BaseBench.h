#pragma once
// A company database for the record benchmarks: the schema of db/ on a
// SQLite file in the given folder or on a new PostgreSQL test database.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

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

} // namespace BaseBench
