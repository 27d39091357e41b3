/*
 * Builds the SQL text for looking up clients and suppliers, and runs the few queries it needs
 * itself. One Entidad record per kind holds the tables, columns and captions, and its clientes
 * flag picks the branch wherever the two differ. List statements come from ListaDeCampos followed
 * by a condition from CondicionInicial or ArmoWhere. PartesCuenta and CondicionValores do the same
 * for the account and the securities of one number, and TotalesCuenta and TotalesValores add up
 * the result. The functions keep no state between calls, but they read global settings such as the
 * installation code, the user's level and the shared connection.
 */
#include "lookup/ConsultaEntidades.h"

#include "codes/RutinasPelvorNiveles.h"
#include "data/CondicionLike.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

#include <cmath>

using Types::ParametrosEmpresa;

namespace ConsultaEntidades {

namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
using RutinasBaseDatos::Comillas;

const Entidad& Clientes()
{
    // The values are positional, so their order must match the members of Entidad. The record is
    // built on the first call and lives until the program ends, so callers may keep the reference.
    static const Entidad e{true,
                           QStringLiteral("Consulta de Clientes"),
                           QStringLiteral("C&lientes"),
                           QStringLiteral("Consulta Clientes"),
                           QStringLiteral("&Solicitar Desde-Hasta Número de Cliente"),
                           QStringLiteral("C"),
                           QStringLiteral("SI821"),
                           QStringLiteral("SI822"),
                           QStringLiteral("CLIENTES"),
                           QStringLiteral("CTACLI"),
                           QStringLiteral("CLIENTE"),
                           QStringLiteral("VENDEDOR"),
                           QStringLiteral("Vendedor"),
                           QStringLiteral("Importe.M.Local"),
                           QStringLiteral("Ordenado Por Fecha de Emisión")};
    return e;
}

const Entidad& Proveedores()
{
    // Same positions as in Clientes. The leading false selects the supplier branches, and
    // FECCONTAB takes the place that VENDEDOR has for clients, the seventh column of the account
    // statement.
    static const Entidad e{false,
                           QStringLiteral("Consulta de Proveedores"),
                           QStringLiteral("&Proveedores"),
                           QStringLiteral("Consulta Proveedores"),
                           QStringLiteral("&Solicitar Desde-Hasta Número de Proveedor"),
                           QStringLiteral("P"),
                           QStringLiteral("SI831"),
                           QStringLiteral("SI832"),
                           QStringLiteral("PROVEEDO"),
                           QStringLiteral("CTAPRO"),
                           QStringLiteral("PROVEEDOR"),
                           QStringLiteral("FECCONTAB"),
                           QStringLiteral("Contabilización"),
                           QStringLiteral("Importe M.Local"),
                           QStringLiteral("Ordenado Por Fecha de Contabilización")};
    return e;
}

namespace {
// The level condition applies to suppliers only, and only under this installation code.
bool Temg(const Entidad& e) { return !e.clientes && ParametrosEmpresa.CodigoInstalacion == QLatin1String("TEMG"); }
QString CondicionNivel()
{
    // A user with a blank level counts as level 0. Both sides are compared as text, so '10' ranks
    // below '9'.
    const QString nivel = RG::UsuarioActual.Nivel.trimmed().isEmpty() ? QStringLiteral("0") : RG::UsuarioActual.Nivel.trimmed();
    return RutinasBaseDatos::Concatenar(QStringLiteral("AUXILIAR1"), QStringLiteral("''")) + QStringLiteral("<=")
        + Comillas(nivel) + QStringLiteral(" ");
}
QString Une(const QString& w, const QString& termino)
{
    // Looks only at whether w is empty, so text passed in must already begin with WHERE.
    return w + (w.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + termino;
}
bool Abrir(Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, CI::TipoCursorGestion, CI::UbicacionCursorGestion, *CI::ConexionGestion);
}
} // namespace

QString ListaDeCampos(const Entidad& e, bool saldos)
{
    QString s = e.clientes ? QStringLiteral("SELECT NUMERO,RAZONSOC,FANTASIA,DIRECCION,LOCALIDAD,CODPOSTAL,PROVINCIA,CUIT,AGRUPA,"
                                            "IMPUESTO,FECINHAB,TELEFONOS,AUXILIAR1,AUXILIAR2,AUXILIAR3,AUXILIAR4")
                           : QStringLiteral("SELECT NUMERO,RAZONSOC,FANTASIA,DIRECCION,LOCALIDAD,CODPOSTAL,PROVINCIA,FECINHAB,"
                                            "CUIT,AGRUPA,IMPUESTO,TELEFONOS,AUXILIAR1,AUXILIAR2,AUXILIAR3,AUXILIAR4");
    if (saldos) {
        const QString t = e.tablaCuenta, c = e.columnaCuenta;
        // The subquery is tied to the outer row through NUMERO. It adds only movements whose
        // original currency is local, rounded to the company's decimals; the foreign one below
        // always rounds to 2. An entity without such movements gets NULL, not 0.
        s += QStringLiteral(",(SELECT ROUND(SUM(%1.SALDOML),%3) FROM %1 WHERE %1.%2=NUMERO AND %1.MONEDAORIG='L') AS SALDOML")
                 .arg(t, c, QString::number(ParametrosEmpresa.DecimalesImporte));
        s += QStringLiteral(",(SELECT ROUND(SUM(%1.SALDOME),2) FROM %1 WHERE %1.%2=NUMERO AND %1.MONEDAORIG='E') AS SALDOME").arg(t, c);
    }
    return s + QStringLiteral(" FROM ") + e.tabla + QStringLiteral(" ");
}

QString CondicionInicial(const Entidad& e, const FiltroLista& f)
{
    QString w;
    if (e.clientes) {
        // Can assign directly because w is still empty here; the next term goes through Une, which
        // then joins with AND.
        if (f.facturable) w = QStringLiteral(" WHERE FACTURABLE = 'S'");
        if (f.principales) w = Une(w, QStringLiteral("NUMERO=NUMCTACTE"));
    } else if (Temg(e)) {
        w = QStringLiteral(" WHERE ") + CondicionNivel();
    }
    return w;
}

QString ArmoWhere(const Entidad& e, const FiltroLista& f)
{
    QString w;
    // A range takes precedence: when rangos is set, the category is ignored. With neither, only
    // the fixed terms further down remain.
    if (f.rangos) {
        // Must run before LongitudCodigo is read, since the code length depends on whether client
        // or supplier levels apply.
        RutinasPelvor::CargaNiveles(e.clientes ? ParametrosEmpresa.NivelesClientes : ParametrosEmpresa.NivelesProveedores);
        const int largo = RutinasPelvor::LongitudCodigo;
        // Fills the upper limit with z up to the code length so that it takes in the codes
        // beginning with what was typed. With a length of 6, "12" becomes "12zzzz"; an empty limit
        // becomes "zzzzzz".
        const QString hasta = (f.hasta.trimmed() + QString(largo, QLatin1Char('z'))).left(largo);
        w = RutinasBaseDatos::ArmaRango(QStringLiteral("NUMERO"), f.desde.trimmed(), hasta, QString());
    } else if (!f.rubro.trimmed().isEmpty()) {
        w = QStringLiteral(" WHERE NUMERO ") + CondicionLike::Prefijo(f.rubro.trimmed(), CI::Comodin);
    }
    if (e.clientes) {
        if (f.facturable) w = Une(w, QStringLiteral("FACTURABLE = 'S'"));
        if (f.principales) w = Une(w, QStringLiteral("NUMERO=NUMCTACTE"));
    } else if (Temg(e)) {
        w = Une(w, CondicionNivel());
    }
    return w;
}

QStringList CargaRubros(const Entidad& e)
{
    // The code of this item is a single blank, which ArmoWhere trims to empty and so adds no
    // category condition.
    QStringList r{QStringLiteral(" Todos los Rubros; ")};
    Recordset rs;
    if (Abrir(rs, QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE>='") + e.rubroDesde
                      + QStringLiteral("' AND CLAVE<='") + e.rubroHasta + QStringLiteral("' ORDER BY CLAVE")))
        for (; !rs.Eof(); rs.MoveNext())
            r << Vb::Mid(rs.Texto(QStringLiteral("CLAVE")), 6).trimmed() + QStringLiteral(";")
                    + Vb::Mid(rs.Texto(QStringLiteral("FUNCION")), 1, 30).trimmed();
    rs.Close();
    return r;
}

void EligeFiltroSaldo(bool& todos, FiltrosSaldo& f, int elegido)
{
    if (elegido < 0 || elegido > 4) return;
    bool* flags[5] = {&todos, &f[0], &f[1], &f[2], &f[3]};
    const bool viejo = *flags[elegido];
    for (int i = 0; i < 5; ++i) *flags[i] = i == elegido ? !viejo : viejo;
}

void PartesCuenta(const Entidad& e, const QString& numero, double desde, double hasta, bool ambasMonedas,
                  const FiltrosSaldo& filtros, bool porFecha, QString& base, QString& condicion, QString& orden)
{
    using RutinasBaseDatos::ArmaCondicional;
    base = QStringLiteral("SELECT CABEZA,CODCABEZA,LETRA,NROREAL,FECEMISION,FECVENC,") + e.columnaFecha7
        + QStringLiteral(",MONEDAORIG,COTIZACION,ALFA01");
    if (ambasMonedas) {
        base += QStringLiteral(",(TOTALML*SIGNO) AS TOTALML,SALDOML,(TOTALME*SIGNO) AS TOTALME,SALDOME");
    } else {
        // With one currency per row, the amounts of the other currency come out as NULL, so a
        // local movement shows no foreign total or balance. The column order differs from the
        // branch above, so fields must be found by name, as TotalesCuenta does.
        base += QStringLiteral(",") + ArmaCondicional(QStringLiteral("MONEDAORIG='L'"), QStringLiteral("NULL"), QStringLiteral("(TOTALME*SIGNO)"))
            + QStringLiteral(" AS TOTALME,") + ArmaCondicional(QStringLiteral("MONEDAORIG='L'"), QStringLiteral("NULL"), QStringLiteral("SALDOME"))
            + QStringLiteral(" AS SALDOME,") + ArmaCondicional(QStringLiteral("MONEDAORIG='E'"), QStringLiteral("NULL"), QStringLiteral("(TOTALML*SIGNO)"))
            + QStringLiteral(" AS TOTALML,") + ArmaCondicional(QStringLiteral("MONEDAORIG='E'"), QStringLiteral("NULL"), QStringLiteral("SALDOML"))
            + QStringLiteral(" AS SALDOML");
    }
    base += QStringLiteral(" FROM ") + e.tablaCuenta + QStringLiteral(",TABLAS");
    // Drops the time of day from the date number: 45000.75 becomes 45000.
    const QString d1 = RutinasBaseDatos::FechaSQL(qint32(std::floor(desde)));
    const QString d2 = RutinasBaseDatos::FechaSQL(qint32(std::floor(hasta)));
    condicion = QStringLiteral(" WHERE ") + e.columnaCuenta + QStringLiteral(" = ") + Comillas(numero) + QStringLiteral(" AND APLICADO = ")
        + Comillas(RG::AplicadoVacio);
    if (e.clientes) condicion += QStringLiteral(" AND FECEMISION>=") + d1 + QStringLiteral(" AND FECEMISION<=") + d2;
    else condicion += QStringLiteral(" AND FECEMISION BETWEEN ") + d1 + QStringLiteral(" AND ") + d2;
    // Same order as filtros: negative, positive, zero and non-zero balances.
    static const char* saldos[] = {" AND (SALDOML<0 OR SALDOME<0)", " AND (SALDOML>0 OR SALDOME>0)",
                                   " AND SALDOML=0 AND SALDOME=0", " AND (SALDOML<>0 OR SALDOME<>0)"};
    QString filtro;
    // Only one filter reaches the statement: if several are set, the last one wins, and if none
    // is, balances are not restricted.
    for (int i = 0; i < 4; ++i)
        if (filtros[i]) filtro = QString::fromLatin1(saldos[i]);
    // This joins TABLAS to the account table, so base must not be used without condicion, or every
    // movement would pair with every TABLAS row. Movements without a matching SI121 key drop out.
    condicion += filtro + QStringLiteral(" AND TABLAS.CLAVE=")
        + RutinasBaseDatos::Concatenar(QStringLiteral("'SI121'"), QStringLiteral("CODAPLICAD"));
    if (!porFecha) orden = QStringLiteral(" ORDER BY CABEZA,CODCABEZA");
    else orden = e.clientes ? QStringLiteral(" ORDER BY FECEMISION DESC,CABEZA,CODCABEZA")
                            : QStringLiteral(" ORDER BY FECCONTAB DESC,CABEZA,CODCABEZA");
}

void TotalesCuenta(RecordsetGrilla rs, double& local, double& extranjera)
{
    local = extranjera = 0;
    if (!rs.IsOpen()) return;
    // Reads through a clone, by row number, leaving the caller's recordset where it was.
    RecordsetGrilla copia = rs.Clone();
    const int l = copia.FieldIndex(QStringLiteral("SALDOML")), x = copia.FieldIndex(QStringLiteral("SALDOME"));
    const int n = copia.RecordCount();
    for (int f = 0; f < n; ++f) {
        // Rounds after each row, so binary fractions do not pile up over a long account.
        local = RG::RedondeaMonedaLocal(local + RG::ValorNumerico(copia.Valor(f, l).toString()));
        extranjera = RG::Redondea2(extranjera + RG::ValorNumerico(copia.Valor(f, x).toString()));
    }
}

QString CondicionValores(const Entidad& e, const QString& numero, double desde, double hasta, const FiltroValores& f)
{
    QString w = e.clientes ? QStringLiteral(" WHERE COPORIGEN = 'C' AND CTAORIGEN = ")
                           : QStringLiteral(" WHERE COPDESTINO = 'P' AND CTADESTINO = ");
    // The same date range tests either the issue date FECHA or the due date FVTO.
    w += Comillas(numero) + QStringLiteral(" AND ") + (f.porEmision ? QStringLiteral("FECHA") : QStringLiteral("FVTO"))
        + QStringLiteral(" BETWEEN ") + RutinasBaseDatos::FechaSQL(qint32(std::floor(desde))) + QStringLiteral(" AND ")
        + RutinasBaseDatos::FechaSQL(qint32(std::floor(hasta)));
    if (e.clientes) {
        if (f.enCartera) w += QStringLiteral(" AND CDE='C' ");
    } else {
        w += QStringLiteral(" AND CDE = 'E'");
    }
    bool empezado = false;
    // Opens the parenthesis at the first active type and joins later ones with OR. Cheques and
    // documents give AND ( CDT = 'C' OR CDT = 'D' ). Without the parentheses, OR would let rows
    // past the account and date terms, because AND binds tighter.
    auto tipo = [&](bool activo, const char* letra) {
        if (!activo) return;
        w += (empezado ? QStringLiteral(" OR ") : QStringLiteral(" AND ( ")) + QStringLiteral("CDT = '") + QLatin1String(letra)
            + QStringLiteral("' ");
        empezado = true;
    };
    tipo(f.cheques, "C");
    tipo(f.documentos, "D");
    tipo(f.tarjetas, "T");
    // Closes the group only if one was opened; with no type chosen, the types are not restricted.
    if (empezado) w += QStringLiteral(" ) ");
    return w;
}

void TotalesValores(const QString& condicion, double& local, double& extranjera)
{
    local = extranjera = 0;
    Recordset rs;
    // The currency term is appended with AND, so condicion must already hold a WHERE, as the text
    // from CondicionValores does. A query that fails to open leaves its total at 0.
    if (Abrir(rs, QStringLiteral("SELECT SUM(IMPLOCAL) AS SALDO FROM VALOR") + condicion + QStringLiteral(" AND MONEDA='L'")))
        local = rs.Numero(QStringLiteral("SALDO"));
    rs.Close();
    if (Abrir(rs, QStringLiteral("SELECT SUM(IMPEXTR) AS SALDO FROM VALOR") + condicion + QStringLiteral(" AND MONEDA='E'")))
        extranjera = rs.Numero(QStringLiteral("SALDO"));
    rs.Close();
}

} // namespace ConsultaEntidades
