#include "support/ConexionPrueba.h"

#include "data/clsConexion.h"
#include "support/Soporte.h"

#include <QFile>

namespace Soporte {

bool ApuntaSqlite(clsConexion& con, const QString& archivo)
{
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

} // namespace Soporte
