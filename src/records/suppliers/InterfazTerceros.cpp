/*
 * Builds and runs the inserts that pass entities, addresses, articles and presentations to an
 * external system's interface tables. Each public writer assembles a column list and a matching
 * value list from the record object, after looking up a TABLAS row where a name or quantity is
 * needed, and hands both to Insertar. That method checks the prefix, attaches the external
 * database and runs the statement on the record's own connection. The writers return false as soon
 * as a step fails, and errors are reported through the record under the title given at
 * construction.
 */
#include "records/suppliers/InterfazTerceros.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "records/engine/RegistroEntidad.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

using Registros::RegistroEntidad;

namespace {

QString Bandera(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// The prefix goes into the statements as written: a name, optionally with
// schema parts, each part letters, digits and "_".
bool PrefijoValido(const QString& prefijo)
{
    // Accepts an empty prefix, a bare name and dotted names with or without the final dot:
    // "ext.dbo." passes, while "ext dbo." and "1ext." do not. The dot that separates prefix and
    // table has to be part of the prefix, since Insertar adds none.
    static const QRegularExpression nombre(QStringLiteral(R"(^([A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*\.?)?$)"));
    return nombre.match(prefijo).hasMatch();
}

} // namespace

InterfazTerceros::InterfazTerceros(RegistroEntidad& registro, QString tituloError)
    : r_(registro), tituloError_(std::move(tituloError))
{
}

bool InterfazTerceros::Alimenta(const RegistroEntidad& registro)
{
    // A record without a connection feeds nothing, so callers may ask before one is set. The codes
    // are compared exactly, including case.
    const auto con = registro.ConexionActiva();
    if (!con) return false;
    const QString nmod = con->NMOD();
    return nmod == QLatin1String("KAND") || nmod == QLatin1String("VESO");
}

bool InterfazTerceros::Cambio(std::initializer_list<const char*> columnas) const
{
    for (const char* c : columnas) {
        // A name the record's table does not have gives -1 and is skipped, so it counts as
        // unchanged. The search stops at the first column that differs.
        const int i = r_.Def().Indice(QLatin1String(c));
        if (i >= 0 && r_.Cambio(i)) return true;
    }
    return false;
}

QString InterfazTerceros::Texto(const char* columna) const
{
    // An unknown column reads as empty text, with no error raised, so a misspelt name shows up
    // only as an empty value in the inserted row.
    const int i = r_.Def().Indice(QLatin1String(columna));
    return i >= 0 ? r_.LeeTexto(i) : QString();
}

QString InterfazTerceros::Literal(const char* columna) const { return r_.Comillas(Texto(columna)); }

QString InterfazTerceros::Numero(const char* columna) const
{
    // An unknown column gives zero. The result goes into the statement unquoted, with "." as
    // decimal point whatever the locale, and a value that is not negative carries a leading blank,
    // as in " 12.5".
    const int i = r_.Def().Indice(QLatin1String(columna));
    return Registros::TextoNumero(i >= 0 ? r_.LeeDoble(i) : 0.0);
}

bool InterfazTerceros::Insertar(const QString& tabla, const QString& idColumna, const QString& secuencia,
                                const QString& columnas, const QString& valores, const QString& titulo)
{
    const auto con = r_.ConexionActiva();
    const QString prefijo = con->DBNTerceros();
    // The prefix is joined to the statement without quoting, so it is checked before the attach
    // and the insert; a rejected one is reported and nothing is written.
    if (!PrefijoValido(prefijo)) {
        r_.InformaError(tituloError_, {5, QStringLiteral("El prefijo de la base de datos externa \"") +
                                                                   prefijo + QStringLiteral("\" no es un nombre válido."),
                                       QStringLiteral("Rivi12")});
        return false;
    }
    // On the file engine the external database is a file attached on first use.
    if (!RutinasBaseDatos::AdjuntaBaseTerceros(*con, ConstantesInicio::CarpetaEmpresa.isEmpty()
                                                           ? con->DirectorioEmpresa()
                                                           : ConstantesInicio::CarpetaEmpresa))
        return false;
    // Columnas and valores must list the same fields in the same order. The connection's key
    // column and key value texts are placed directly before them, so when they are not empty they
    // must bring their own trailing comma. The sequence name takes the same prefix as the table.
    const QString sentencia = QStringLiteral("INSERT INTO ") + prefijo + tabla + QStringLiteral(" (") +
                              con->AutonumericoInsert(idColumna) + columnas + QStringLiteral(") VALUES (") +
                              con->AutonumericoValue(prefijo + secuencia, idColumna) + valores + QLatin1Char(')');
    return r_.EjecutarEscritura(sentencia, titulo, nullptr, tituloError_);
}

int InterfazTerceros::LeerFuncion(const QString& clave, const QString& titulo, QString& funcion)
{
    Recordset rs;
    const int hay = r_.AbrirLecturaDeEscritura(QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=") +
                                                   r_.Comillas(clave),
                                               rs, titulo, tituloError_);
    // Funcion is assigned only when a row was found; otherwise it keeps what the caller put in it.
    // The recordset is closed for all three results.
    if (hay == 1) funcion = rs.Texto(QStringLiteral("FUNCION"));
    r_.CerrarLectura(rs);
    return hay;
}

bool InterfazTerceros::Entidad(const QString& codigo, const QString& tipo, bool activo)
{
    // The code, type and active flag come from the caller and the remaining values from the
    // record, in the order of the column list; a column added to one list needs its value at the
    // same place in the other.
    return Insertar(QStringLiteral("i_Entidades"), QStringLiteral("id_i_entidades"), QStringLiteral("i_Entidades"),
                    QStringLiteral("codigo_entidades,codigo_entidades_tipos,razon_social,email,cuit,ingresos_brutos,"
                                   "activo"),
                    r_.Comillas(codigo) + QLatin1Char(',') + r_.Comillas(tipo) + QLatin1Char(',') + Literal("RAZONSOC") +
                        QLatin1Char(',') + Literal("EMAIL") + QLatin1Char(',') + Literal("CUIT") + QLatin1Char(',') +
                        Literal("IGRBRT") + QLatin1Char(',') + Bandera(activo),
                    QStringLiteral("Insertando i_Entidades"));
}

bool InterfazTerceros::Direccion(const QString& codigoDireccion, const QString& tipo, const QString& codigo,
                                 bool principal)
{
    QString funcion;
    // The key is the fixed start plus the trimmed province code: "B " looks up "SI031B".
    const int hay = LeerFuncion(QStringLiteral("SI031") + Texto("PROVINCIA").trimmed(),
                                QStringLiteral("Leyendo Provincia"), funcion);
    if (hay < 0) return false;
    // A province without a row does not stop the address, which is then sent with an empty
    // province; only a read error does. The name is the first 20 characters of FUNCION, without
    // padding.
    const QString provincia = hay ? Vb::Left(funcion, 20).trimmed() : QString();
    return Insertar(QStringLiteral("i_Entidades_Direcciones"), QStringLiteral("i_id_entidades_direcciones"),
                    QStringLiteral("i_Entidades_direcciones"),
                    QStringLiteral("codigo_entidades_direcciones,codigo_entidades_tipos,codigo_entidades,"
                                   "codigo_entidades_transportistas,principal,calle,codigo_postal,localidad,provincia,"
                                   "telefono"),
                    r_.Comillas(codigoDireccion) + QLatin1Char(',') + r_.Comillas(tipo) + QLatin1Char(',') +
                        r_.Comillas(codigo) + QLatin1Char(',') + Literal("TRANSPORTE") + QLatin1Char(',') +
                        Bandera(principal) + QLatin1Char(',') + Literal("DIRECCION") + QLatin1Char(',') +
                        Literal("CODPOSTAL") + QLatin1Char(',') + Literal("LOCALIDAD") + QLatin1Char(',') +
                        r_.Comillas(provincia) + QLatin1Char(',') + Literal("TELEFONOS"),
                    QStringLiteral("Insertando i_Entidades_direcciones"));
}

bool InterfazTerceros::Producto(const QString& agrupamiento, bool nuevo)
{
    // The serial, batch and new flags are sent as 1 or NULL, never 0: only an exact "S" gives 1
    // for the first two. The final activo is 1 for both new and changed articles.
    const QString nulo = QStringLiteral("NULL"), uno = QStringLiteral("1");
    return Insertar(QStringLiteral("i_Productos"), QStringLiteral("id_i_productos"), QStringLiteral("i_Productos"),
                    QStringLiteral("codigo_productos,codigo_productos_tipos,codigo_agrupamiento1,descri,stock_minimo,"
                                   "stock_maximo,precio,origen,usa_serie,usa_lote,nuevo,activo"),
                    Literal("NUMERO") + QLatin1Char(',') + r_.Comillas(QStringLiteral("PRO")) + QLatin1Char(',') +
                        r_.Comillas(agrupamiento) + QLatin1Char(',') + Literal("DESCRIP") + QLatin1Char(',') +
                        Numero("STKMINIMO") + QLatin1Char(',') + Numero("STKMAXIMO") + QLatin1Char(',') +
                        Numero("PRULTCPAML") + QLatin1Char(',') + r_.Comillas(QStringLiteral("IMP")) +
                        QLatin1Char(',') + (Texto("NROSERIE") == QLatin1String("S") ? uno : nulo) + QLatin1Char(',') +
                        (Texto("PARTIDA") == QLatin1String("S") ? uno : nulo) + QLatin1Char(',') +
                        (nuevo ? uno : nulo) + QStringLiteral(",1"),
                    QStringLiteral("Insertando i_Productos"));
}

bool InterfazTerceros::CantidadPresentacion(const QString& funcion, qint16& cantidad)
{
    const double v = std::nearbyint(Vb::Val(Vb::Mid(funcion, 21, 8)));  // halves to even
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined. Written as a negated range, the test would also reject a NaN. 32767.4 rounds to
    // 32767 and passes; 32768 returns false and leaves cantidad untouched.
    if (!(v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max())) return false;
    cantidad = qint16(v);
    return true;
}

bool InterfazTerceros::Presentacion(const QString& ean)
{
    const QString presentacion = Texto("PRESVENTA");
    QString funcion;
    const int hay = LeerFuncion(QStringLiteral("SI011") + presentacion.trimmed(),
                                QStringLiteral("Leyendo Presentación"), funcion);
    if (hay < 0) return false;
    // These values stand when the presentation has no row in TABLAS: a single unit named "Unica".
    QString nombre = QStringLiteral("Unica");
    qint16 cantidad = 1;
    if (hay) {
        nombre = Vb::Left(funcion, 20);
        // A quantity that does not fit stops here with a reported error, so no presentation row is
        // inserted with a wrong amount.
        if (!CantidadPresentacion(funcion, cantidad)) {
            r_.InformaError(tituloError_, {6, QStringLiteral("Desbordamiento"), QStringLiteral("Rivi12")});
            return false;
        }
    }
    // The presentation's own code is the article number followed by the presentation code, "A10"
    // and "03" giving "A1003". The untrimmed code is used here, although the lookup above trims
    // it.
    const QString numero = Texto("NUMERO");
    // The same text fills cantidad and cantidad_UV, while UV is 1 only for a quantity of one: 12
    // units send 12, NULL and 12, and one unit sends 1, 1 and 1.
    const QString cant = Registros::TextoNumero(cantidad);
    return Insertar(QStringLiteral("i_Productos_Presentaciones"), QStringLiteral("id_i_productos_presentaciones"),
                    QStringLiteral("i_Productos_Presentaciones"),
                    QStringLiteral("codigo_productos_presentaciones,codigo_productos,codigo_presentaciones,codigo_ean,"
                                   "descri,cantidad,UV,cantidad_UV"),
                    r_.Comillas(numero + presentacion) + QLatin1Char(',') + r_.Comillas(numero) + QLatin1Char(',') +
                        r_.Comillas(presentacion) + QLatin1Char(',') + r_.Comillas(ean) + QLatin1Char(',') +
                        r_.Comillas(nombre) + QLatin1Char(',') + cant + QLatin1Char(',') +
                        (cantidad == 1 ? QStringLiteral("1") : QStringLiteral("NULL")) + QLatin1Char(',') + cant,
                    QStringLiteral("Insertando i_Productos_Presentaciones"));
}
