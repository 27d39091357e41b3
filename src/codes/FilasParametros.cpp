/*
 * Gathers the reads of parameter rows and the opening of statements, so that connection, cursor
 * type and cursor location are chosen in one place. Abrir goes through AbrirEn with the management
 * connection, while AbrirAdelante calls the data layer itself because it fixes its own cursor
 * type. Prefijo and RangoPrefijo only build pieces of a WHERE condition.
 */
#include "codes/FilasParametros.h"

#include "data/CondicionLike.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasTablasParametros.h"
#include "data/clsConexion.h"

namespace FilasParametros {

bool LeerFila(const QString& clave, QString& fila)
{
    fila = RutinasQuimel::LeerTablas(clave);
    // Found means a non-empty text, so the flag must be set before the blanks are put in;
    // afterwards an absent row would look like a present one.
    RutinasGenerales::Encontrado = !fila.isEmpty();
    if (fila.isEmpty()) fila = QString(100, QLatin1Char(' '));
    return RutinasGenerales::Encontrado;
}

bool LeerFuncion(const QString& clave, QString& funcion)
{
    funcion.clear();
    Recordset rs;
    // The table is worked out from the key itself. Encontrado is not set here; the result is only
    // in the return value.
    const bool hay = Abrir(rs, QStringLiteral("SELECT FUNCION FROM ") + RutinasGenerales::TablaDeClave(clave)
                                   + QStringLiteral(" WHERE CLAVE=") + RutinasBaseDatos::Comillas(clave));
    if (hay) funcion = rs.Texto(QStringLiteral("FUNCION"));
    rs.Close();
    return hay;
}

QString LeerSinMarca(const QString& clave) { return RutinasQuimel::LeerTablas(clave); }

bool Abrir(Recordset& rs, const QString& sql)
{
    return AbrirEn(*ConstantesInicio::ConexionGestion, rs, sql);
}

bool AbrirAdelante(Recordset& rs, const QString& sql)
{
    // The literal 0 is the forward-only cursor, used in place of the configured type.
    return RutinasBaseDatos::AbrirRecordset(rs, sql, 0, static_cast<qint16>(ConstantesInicio::UbicacionCursorGestion),
                                            *ConstantesInicio::ConexionGestion);
}

bool AbrirEn(clsConexion& conexion, Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, static_cast<qint16>(ConstantesInicio::TipoCursorGestion),
                                            static_cast<qint16>(ConstantesInicio::UbicacionCursorGestion), conexion);
}

QString Prefijo(const QString& prefijo)
{
    return CondicionLike::Prefijo(prefijo, ConstantesInicio::Comodin);
}

QString RangoPrefijo(const QString& columna, const QString& prefijo)
{
    // The upper bound is the prefix with its last character raised by one: "SI03" gives >= 'SI03'
    // AND < 'SI04'. Trailing characters already at the highest value cannot be raised and are
    // dropped first; if nothing is left, as with an empty prefix, there is no upper bound. The
    // LIKE stays because comparison order depends on the database's collation.
    QString hasta = prefijo;
    while (!hasta.isEmpty() && hasta.back() == QChar(0xFFFF)) hasta.chop(1);
    QString condicion = columna + QStringLiteral(" >= ") + RutinasBaseDatos::Comillas(prefijo);
    if (!hasta.isEmpty()) {
        hasta.back() = QChar(hasta.back().unicode() + 1);
        condicion += QStringLiteral(" AND ") + columna + QStringLiteral(" < ") + RutinasBaseDatos::Comillas(hasta);
    }
    return condicion + QStringLiteral(" AND ") + columna + QLatin1Char(' ') + Prefijo(prefijo);
}

} // namespace FilasParametros
