/*
 * Builds the SQL and the in-memory rows behind an article enquiry: the article list, its prices,
 * stock by deposit, dispatches, serial numbers, movements and components. The article statement
 * comes in three pieces, SentenciaArticulos, ArmoWhereArticulos and OrdenArticulos, to be joined
 * in that order and built for the same Vista. Prices and deposits work in two steps: CargaListas
 * and CargaDepositos create the rows once, then ListasPrecios and Depositos clear and refill the
 * figures for an article. Parameter rows come from TABLAS, where a five-character prefix such as
 * SI201 selects the kind and the code follows it.
 */
#include "lookup/ConsultaArticulos.h"

#include "codes/RutinasPelvorLectores.h"
#include "codes/RutinasPelvorNiveles.h"
#include "codes/RutinasZebrioPermisos.h"
#include "data/CondicionLike.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "grids/Grilla.h"
#include "rules/RutinasZebrioStock.h"

#include <QDateTime>
#include <algorithm>
#include <functional>

using Types::ParametrosEmpresa;

namespace ConsultaArticulos {

namespace CI = ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasBaseDatos::Concatenar;
using Vb::Mid;

namespace {

// Decides between two join styles: Oracle gets a plain table list with "(+)" conditions in the
// WHERE, other databases get LEFT JOIN in the FROM. A change to a join has to be made in both.
bool Oracle() { return CI::TipoBaseDatos == QLatin1String("ORACLE"); }
// Pads to two digits, so 3 gives "03", as the size columns TALLE00 to TALLE14 need.
QString Dos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// This is an SQL expression evaluated for each article row, not a finished key: brand "12" is
// looked up as "SI40112".
QString ClaveMarca() { return Concatenar(QStringLiteral("'SI401'"), QStringLiteral("ARTICULO.MARCA")); }
// Sale and purchase presentations share the prefix SI011, which is why TABLAS is joined twice more
// under the aliases TBL01V and TBL01C.
QString ClaveVenta() { return Concatenar(QStringLiteral("'SI011'"), QStringLiteral("ARTICULO.PRESVENTA")); }
QString ClaveCompra() { return Concatenar(QStringLiteral("'SI011'"), QStringLiteral("ARTICULO.PRESCOMPRA")); }

// The three parameter-row joins, outer so that no article is lost for a
// missing brand or presentation row.
QString JoinsParametros(const QString& desde)
{
    // Each join is wrapped in parentheses before the next one is added, so the three opening ones
    // must match the number of joins that follow. Another join here needs another opening
    // parenthesis.
    return QStringLiteral(" FROM (((") + desde + QStringLiteral(")") + QStringLiteral(" LEFT JOIN TABLAS ON TABLAS.CLAVE=")
        + ClaveMarca() + QStringLiteral(") LEFT JOIN TABLAS AS TBL01V ON TBL01V.CLAVE=") + ClaveVenta()
        + QStringLiteral(") LEFT JOIN TABLAS AS TBL01C ON TBL01C.CLAVE=") + ClaveCompra();
}

// Every column that SentenciaArticulos selects outside a SUM has to appear here, or the database
// rejects the grouped statement. STOCKS.DEPOSITO is grouped only when it is also selected.
QString GrupoArticulos(bool conDeposito)
{
    QString g = QStringLiteral(
        " GROUP BY ARTICULO.NUMERO,ARTICULO.DESCRIP,ARTICULO.EQUIVALENC,ARTICULO.AGRUPMIEN,ARTICULO.CODBARRAS,"
        "TABLAS.ALFA01,ARTICULO.INHABILITADO,ARTICULO.DESCUENTO,ARTICULO.ORIGEN,ARTICULO.FECINHAB,ARTICULO.IMAGEN,"
        "ARTICULO.DOBLEMED,ARTICULO.DESPACHO,ARTICULO.DESCUENTOESP,ARTICULO.PARTIDA,ARTICULO.NROSERIE,"
        "ARTICULO.AUXILIAR1,ARTICULO.AUXILIAR2,ARTICULO.AUXILIAR3,ARTICULO.AUXILIAR4,ARTICULO.KIT,");
    if (conDeposito) g += QStringLiteral("STOCKS.DEPOSITO,");
    g += QStringLiteral("ARTICULO.LISTAPRECIO,ARTICULO.PRESVENTA,TBL01V.ALFA01,ARTICULO.PRESCOMPRA,TBL01C.ALFA01,ARTICULO.CODTALLE");
    return g;
}

// The connection pointer is dereferenced without a test, so it must be set before any loader here
// runs. The callers treat false as "no rows" and close the recordset in either case.
bool Abrir(Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, CI::TipoCursorGestion, CI::UbicacionCursorGestion,
                                            *CI::ConexionGestion);
}

QString Numero(double v) { return QString::number(v, 'g', 15); }
// A null stays a blank cell instead of turning into "0".
QString NumeroLeido(const QVariant& v) { return v.isNull() ? QString() : Numero(v.toDouble()); }

} // namespace

// Asking for both breakdowns gives the same plain view as asking for neither.
Vista VistaDe(bool porDeposito, bool porArticulo)
{
    if (porDeposito && porArticulo) return Vista::Simple;
    if (porDeposito) return Vista::PorDeposito;
    if (porArticulo) return Vista::PorArticulo;
    return Vista::Simple;
}

// Returns the statement up to its FROM only. The plain view leaves STOCKS out and so has no BULTO
// or UNIDAD columns; the other two sum them per article, or per article and deposit.
QString SentenciaArticulos(Vista v)
{
    if (v == Vista::Simple) {
        QString s = QStringLiteral(
            "SELECT NUMERO,DESCRIP,EQUIVALENC,AGRUPMIEN,CODBARRAS,TABLAS.ALFA01,ARTICULO.INHABILITADO,ARTICULO.DESCUENTOESP,"
            "DESCUENTO,ORIGEN,FECINHAB,IMAGEN,DOBLEMED,DESPACHO,LISTAPRECIO,PRESVENTA,TBL01V.ALFA01 AS DESPRSVENTA,"
            "PARTIDA,NROSERIE,AUXILIAR1,AUXILIAR2,AUXILIAR3,AUXILIAR4,KIT,ARTICULO.PRESCOMPRA,TBL01C.ALFA01 AS DESPRSCOMPRA"
            ",CODTALLE");
        if (Oracle()) return s + QStringLiteral(" FROM ARTICULO,TABLAS,TABLAS AS TBL01V,TABLAS AS TBL01C ");
        return s + QStringLiteral(" FROM ((ARTICULO LEFT JOIN TABLAS ON TABLAS.CLAVE=") + ClaveMarca()
            + QStringLiteral(") LEFT JOIN TABLAS AS TBL01V ON TBL01V.CLAVE=") + ClaveVenta()
            + QStringLiteral(") LEFT JOIN TABLAS AS TBL01C ON TBL01C.CLAVE=") + ClaveCompra() + QStringLiteral(" ");
    }
    QString s = QStringLiteral(
        "SELECT ARTICULO.NUMERO,ARTICULO.DESCRIP,ARTICULO.EQUIVALENC,ARTICULO.AGRUPMIEN,ARTICULO.CODBARRAS,TABLAS.ALFA01,"
        "ARTICULO.INHABILITADO,ARTICULO.DESCUENTOESP,"
        "ARTICULO.DESCUENTO,ARTICULO.ORIGEN,ARTICULO.FECINHAB,ARTICULO.IMAGEN,ARTICULO.DOBLEMED,ARTICULO.DESPACHO,"
        "ARTICULO.LISTAPRECIO,ARTICULO.PRESCOMPRA,TBL01C.ALFA01 AS DESPRSCOMPRA,"
        "ARTICULO.PARTIDA,ARTICULO.NROSERIE,ARTICULO.AUXILIAR1,ARTICULO.AUXILIAR2,ARTICULO.AUXILIAR3,ARTICULO.AUXILIAR4,"
        "ARTICULO.KIT,ARTICULO.PRESVENTA,TBL01V.ALFA01 AS DESPRSVENTA"
        ",ARTICULO.CODTALLE");
    s += v == Vista::PorDeposito ? QStringLiteral(",STOCKS.DEPOSITO,SUM(STOCKS.BULTOS) AS BULTO")
                                 : QStringLiteral(",SUM(STOCKS.BULTOS) AS BULTO");
    s += QStringLiteral(",SUM(STOCKS.UNIDADES) AS UNIDAD");
    if (Oracle()) return s + QStringLiteral(" FROM ARTICULO,STOCKS,TABLAS,TABLAS AS TBL01V,TABLAS AS TBL01C");
    // STOCKS is joined from the left as well, so an article with no stock rows still appears, with
    // null sums.
    return s + JoinsParametros(QStringLiteral("ARTICULO LEFT JOIN STOCKS ON ARTICULO.NUMERO=STOCKS.ARTICULO"));
}

// The GROUP BY travels with the ORDER BY because both must follow the WHERE that
// ArmoWhereArticulos puts in between.
QString OrdenArticulos(Vista v)
{
    switch (v) {
    case Vista::Simple: return QStringLiteral(" ORDER BY NUMERO");
    case Vista::PorArticulo: return GrupoArticulos(false) + QStringLiteral(" ORDER BY ARTICULO.NUMERO");
    case Vista::PorDeposito: return GrupoArticulos(true) + QStringLiteral(" ORDER BY ARTICULO.NUMERO,STOCKS.DEPOSITO");
    }
    return {};
}

// A range takes precedence: with f.rangos set, the category is ignored. The result always starts
// with WHERE, since the date condition is added in every case, so a further condition can be
// appended with AND.
QString ArmoWhereArticulos(const FiltroArticulos& f, Vista v)
{
    QString w;
    if (f.rangos) {
        // The levels are loaded before LongitudCodigo is read, because the upper limit below is
        // padded to that length.
        RutinasPelvor::CargaNiveles(ParametrosEmpresa.NivelesArticulos);
        const int largo = RutinasPelvor::LongitudCodigo;
        const QString desde = f.desde.trimmed();
        // Padding with "z" makes the upper limit cover everything that begins with it: for length
        // 6, "12" becomes "12zzzz". A blank limit becomes all "z" and leaves the range open at the
        // top.
        const QString hasta = (f.hasta.trimmed() + QString(largo, QLatin1Char('z'))).left(largo);
        w = RutinasBaseDatos::ArmaRango(QStringLiteral("ARTICULO.NUMERO"), desde, hasta, QString());
    } else if (!f.rubro.trimmed().isEmpty()) {
        // the category code's own wildcards match themselves
        w = QStringLiteral(" WHERE ARTICULO.NUMERO ") + CondicionLike::Prefijo(f.rubro.trimmed(), CI::Comodin);
    }
    if (f.facturable)
        w += w.isEmpty() ? QStringLiteral(" WHERE ARTICULO.FACTURABLE = 'S'") : QStringLiteral(" AND ARTICULO.FACTURABLE = 'S'");
    // Keeps articles with no disabling date and those whose date is today or later.
    w += (w.isEmpty() ? QStringLiteral(" WHERE (ARTICULO.FECINHAB>=") : QStringLiteral(" AND (ARTICULO.FECINHAB>="))
        + RutinasBaseDatos::FechaActualSQL() + QStringLiteral(" OR ARTICULO.FECINHAB IS NULL)");
    // These conditions complete the bare table list of the Oracle statement; without them it would
    // pair every article with every parameter row. STOCKS is joined only in the views that select
    // from it.
    if (Oracle()) {
        if (v != Vista::Simple) w += QStringLiteral(" AND ARTICULO.NUMERO=STOCKS.ARTICULO(+)");
        w += QStringLiteral(" AND TABLAS.CLAVE(+)=") + ClaveMarca() + QStringLiteral(" AND TBL01V.CLAVE(+)=") + ClaveVenta()
            + QStringLiteral(" AND TBL01C.CLAVE(+)=") + ClaveCompra();
    }
    return w;
}

// Each entry is "name;code", the name from the first 30 characters of FUNCION and the code from
// position 6 of the key: "SI80112" gives "12".
QStringList CargaRubros()
{
    QStringList r;
    Recordset rs;
    // The two limits work as a prefix search, since any key that begins with SI801 sorts before
    // SI802.
    if (Abrir(rs, QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE>='SI801' AND CLAVE<='SI802' ORDER BY CLAVE"))) {
        for (; !rs.Eof(); rs.MoveNext())
            r << Mid(rs.Texto(QStringLiteral("FUNCION")), 1, 30).trimmed() + QStringLiteral(";")
                    + Mid(rs.Texto(QStringLiteral("CLAVE")), 6).trimmed();
    }
    rs.Close();
    // The leading blank makes this entry sort to the top. Its code is a single blank, which
    // ArmoWhereArticulos trims away and treats as no category.
    r << QStringLiteral(" Todos los Rubros; ");
    r.sort();
    return r;
}

// Builds one row of 13 cells per price list. Cells 4 to 8 stay empty for ListasPrecios, and cell
// 12 holds the currency mark that decides how it converts.
std::vector<Fila> CargaListas(bool facturable, const QString& sucursal)
{
    std::vector<Fila> filas;
    QStringList prohibidas;
    const int ls = ParametrosEmpresa.LongitudSucursal;
    // For billing at a branch, the lists barred to it are collected first. With a branch length of
    // 4, the key "SI6110001L05" has its "L" at position 10 and the list code at 11, which is ls +
    // 7; this relies on the branch filling its full length.
    if (facturable && !sucursal.trimmed().isEmpty()) {
        Recordset rs;
        if (Abrir(rs, QStringLiteral("SELECT CLAVE FROM TABLAS WHERE CLAVE ")
                          + CondicionLike::Prefijo(QStringLiteral("SI611") + sucursal.trimmed() + QStringLiteral("L"), CI::Comodin)
                          + QStringLiteral(" ORDER BY CLAVE")))
            for (; !rs.Eof(); rs.MoveNext()) prohibidas << Mid(rs.Texto(QStringLiteral("CLAVE")), ls + 7, 2);
        rs.Close();
    }
    Recordset rs;
    if (Abrir(rs, QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE LIKE ")
                      + Comillas(QStringLiteral("SI201") + CI::Comodin) + QStringLiteral(" ORDER BY CLAVE"))) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString codigo = Mid(rs.Texto(QStringLiteral("CLAVE")), 6, 2);
            // A list is dropped when the branch bars it or when the user lacks the "L" permission
            // for its code.
            if (prohibidas.contains(codigo) || !RutinasZebrio::TienePermiso(QStringLiteral("L"), codigo)) continue;
            // FUNCION is a fixed-position record; padding it to 100 makes a short one read as
            // blanks in the positions used below.
            const QString f = rs.Texto(QStringLiteral("FUNCION")).leftJustified(100, QLatin1Char(' '));
            Fila fila(13);
            fila[0] = codigo;
            fila[1] = Mid(f, 1, 15).trimmed();
            fila[12] = Mid(f, 17, 1);
            fila[2] = (fila[12] == QLatin1String("E") ? ParametrosEmpresa.MonedaExtranjera : ParametrosEmpresa.MonedaLocal).trimmed();
            fila[3] = Mid(f, 19, 1) == QLatin1String("S") ? QStringLiteral("Si") : QStringLiteral("No");
            // Each date is eight characters cut 2, 2 and 4, so "01022030" shows as "01/02/2030".
            // Either end may be missing; a list with neither shows an empty validity.
            QString vig;
            if (!Mid(f, 21, 8).trimmed().isEmpty())
                vig = QStringLiteral("Desde ") + Mid(f, 21, 2) + QStringLiteral("/") + Mid(f, 23, 2) + QStringLiteral("/") + Mid(f, 25, 4);
            if (!Mid(f, 31, 8).trimmed().isEmpty())
                vig += QStringLiteral(" al ") + Mid(f, 31, 2) + QStringLiteral("/") + Mid(f, 33, 2) + QStringLiteral("/") + Mid(f, 35, 4);
            fila[9] = vig;
            filas.push_back(std::move(fila));
        }
    }
    rs.Close();
    return filas;
}

// Fills the rows of CargaListas for one article: cell 4 the date of last change, 5 the general
// price, 6 and 7 the customer's own price and discount, 8 the price in the other currency. Earlier
// figures are cleared first, so nothing of the previous article remains when the new one has no
// prices.
void ListasPrecios(std::vector<Fila>& filas, const QString& articulo, const QString& cliente, double cotizacion)
{
    for (auto& f : filas)
        for (int c = 4; c <= 8; ++c) f[c].clear();
    // A zero rate counts as 1, which keeps the division below defined.
    if (cotizacion == 0) cotizacion = 1;
    Recordset rs;
    const QString cli = cliente.trimmed();
    if (Abrir(rs, QStringLiteral("SELECT * FROM LISTAS ") + QStringLiteral(" WHERE ARTICULO = ") + Comillas(articulo)
                      + QStringLiteral(" AND (CLIENTE=") + Comillas(cli) + QStringLiteral(" OR CLIENTE='0')")
                      + QStringLiteral(" ORDER BY CLIENTE,LISTA"))) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString lista = rs.Texto(QStringLiteral("LISTA")).trimmed();
            const double precio = rs.Numero(QStringLiteral("PRECIO"));
            const double descuento = rs.Numero(QStringLiteral("DESCTO"));
            const QVariant fecha = rs.Field(QStringLiteral("FECULTACT"));
            for (auto& f : filas) {
                if (f[0] != lista) continue;
                // Each matching row overwrites the date. General rows carry customer "0", which
                // normally sorts ahead of the customer's own code, so the customer's date is the
                // one that stays.
                f[4] = fecha.isNull() ? QString() : fecha.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
                // A row that is not the customer's own can only be a general one, given the query.
                // Zero prices are left blank in both branches.
                if (rs.Texto(QStringLiteral("CLIENTE")).trimmed() != cli) {
                    if (precio != 0) f[5] = Numero(precio);
                } else {
                    if (precio != 0) f[6] = Numero(precio);
                    if (descuento != 0) f[7] = Numero(descuento);
                }
                // The customer's price wins when there is one; a zero one was left blank and so
                // falls back to the general price.
                const double efectivo = f[6].isEmpty() ? f[5].toDouble() : f[6].toDouble();
                // Foreign lists are multiplied by the rate and the others divided by it: at 1000,
                // a foreign 2.5 shows 2500 and a local 5000 shows 5. Each result is rounded to the
                // decimals of the currency it ends up in.
                if (f[12] == QLatin1String("E"))
                    f[8] = Numero(RutinasGenerales::RedondeaDecimales(efectivo * cotizacion, ParametrosEmpresa.DecimalesCostoML));
                else
                    f[8] = Numero(RutinasGenerales::RedondeaDecimales(efectivo / cotizacion, ParametrosEmpresa.DecimalesCostoME));
            }
        }
    }
    rs.Close();
}

namespace {
// Adds the five rows of one deposit: four kinds of quantity and a blank separator. Only the first
// row carries the code and name, which is how Bloque recognises a deposit. Of the 20 cells, 3
// holds the total and 4 to 18 the fifteen sizes.
void AgregaBloque(std::vector<Fila>& filas, const QString& codigo, const QString& nombre)
{
    // Removes the lone blank row that CargaDepositos leaves when there are no deposits. If it
    // stayed, the blocks would no longer begin at multiples of five.
    if (filas.size() == 1 && filas[0][0].isEmpty() && filas[0][2].isEmpty()) filas.clear();
    static const char* tipos[] = {"Stock", "Comprometido", "Pendiente", "Reservado", ""};
    for (int i = 0; i < 5; ++i) {
        Fila f(20);
        if (i == 0) {
            f[0] = codigo;
            f[1] = nombre;
        }
        f[2] = QString::fromUtf8(tipos[i]);
        filas.push_back(std::move(f));
    }
}

// Returns the index of a deposit's Stock row, or -1. It steps five rows at a time, so it works
// only while the rows are whole blocks; a blank code never matches.
int Bloque(const std::vector<Fila>& filas, const QString& codigo)
{
    for (size_t i = 0; i < filas.size(); i += 5)
        if (!filas[i][0].isEmpty() && filas[i][0] == codigo) return int(i);
    return -1;
}

// Blocks in deposit-code order (a block added for an unknown deposit joins
// its place).
void OrdenaBloques(std::vector<Fila>& filas)
{
    // Rows are sorted as whole blocks so that the four quantities stay with their deposit. Codes
    // compare as text, and rows beyond the last complete block are not carried over.
    std::vector<std::vector<Fila>> bloques;
    for (size_t i = 0; i + 5 <= filas.size(); i += 5) bloques.emplace_back(filas.begin() + i, filas.begin() + i + 5);
    std::stable_sort(bloques.begin(), bloques.end(), [](const auto& a, const auto& b) { return a[0][0] < b[0][0]; });
    filas.clear();
    for (auto& b : bloques)
        for (auto& f : b) filas.push_back(std::move(f));
}
} // namespace

// The code is two characters from position 6 of the key and the name the first 15 of FUNCION.
std::vector<Fila> CargaDepositos()
{
    std::vector<Fila> filas;
    Recordset rs;
    if (Abrir(rs, QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE LIKE ") + Comillas(QStringLiteral("SI151") + CI::Comodin)
                      + QStringLiteral(" ORDER BY CLAVE")))
        for (; !rs.Eof(); rs.MoveNext())
            AgregaBloque(filas, Mid(rs.Texto(QStringLiteral("CLAVE")), 6, 2),
                         Mid(rs.Texto(QStringLiteral("FUNCION")), 1, 15).trimmed());
    rs.Close();
    // With no deposits, one blank row is returned so that the result is never empty; AgregaBloque
    // takes it out when a real block arrives.
    if (filas.empty()) filas.push_back(Fila(20));
    return filas;
}

// The size code is padded or cut to exactly five characters to build the key. The row read holds
// fifteen captions of four characters: caption 2 begins at position 9. When nothing is read, all
// captions are blanked and the result is false.
bool CargaTalles(const QString& codigoTalle, std::array<QString, 15>& captions)
{
    const QString f = RutinasQuimel::LeerTablas(QStringLiteral("SI191") + codigoTalle.leftJustified(5, QLatin1Char(' '), true)
                                                + QStringLiteral("1"));
    for (int k = 0; k < 15; ++k) captions[k] = f.isEmpty() ? QString() : Mid(f, 4 * k + 1, 4).trimmed();
    return !f.isEmpty();
}

// Refills the blocks of CargaDepositos for one article, using the captions from CargaTalles. Stock
// goes first because it may add blocks; the three later queries only write into blocks that exist
// by then.
void Depositos(std::vector<Fila>& filas, const QString& articulo, const std::array<QString, 15>& captions)
{
    for (auto& f : filas)
        for (size_t c = 3; c < f.size(); ++c) f[c].clear();
    const QString a = Comillas(articulo);
    // stock, as read; a deposit without its parameter row gets a block of its own
    QString sql = QStringLiteral("SELECT DEPOSITO AS REGISTRO,SUM(BULTOS) AS BULTO,SUM(UNIDADES) AS CANTIDAD");
    for (int i = 0; i < 15; ++i) sql += QStringLiteral(",SUM(TALLE%1) AS CANTIDADT%1").arg(Dos(i));
    sql += QStringLiteral(" FROM STOCKS WHERE ARTICULO=") + a + QStringLiteral(" GROUP BY ARTICULO,DEPOSITO ORDER BY ARTICULO,DEPOSITO");
    Recordset rs;
    bool agregados = false;
    if (Abrir(rs, sql)) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString dep = rs.Texto(QStringLiteral("REGISTRO")).trimmed();
            int b = Bloque(filas, dep);
            if (b < 0) {
                AgregaBloque(filas, dep, QString());
                agregados = true;
                // AgregaBloque appends, so the new block is the last five rows, even when it has
                // just removed the blank placeholder.
                b = int(filas.size()) - 5;
            }
            // Stock is shown as the database holds it: not rounded, negative values kept, and
            // sizes filled whether or not they have a caption.
            filas[b][3] = NumeroLeido(rs.Field(QStringLiteral("CANTIDAD")));
            for (int k = 0; k < 15; ++k) filas[b][4 + k] = NumeroLeido(rs.Field(QStringLiteral("CANTIDADT") + Dos(k)));
        }
    }
    rs.Close();
    if (agregados) OrdenaBloques(filas);

    // Writes one row of committed, pending or reserved quantities. Unlike stock, the values are
    // rounded, negatives become 0, a null counts as 0, and sizes without a caption stay blank.
    auto pone = [&](int fila, const QVariant& total, const std::function<QVariant(int)>& talle) {
        auto valor = [](const QVariant& v) {
            double x = RutinasGenerales::RedondeaDecimales(v.toDouble(), ParametrosEmpresa.DecimalesCantidad);
            return Numero(x < 0 ? 0 : x);
        };
        filas[fila][3] = valor(total);
        for (int k = 0; k < 15; ++k) filas[fila][4 + k] = captions[k].isEmpty() ? QString() : valor(talle(k));
    };
    struct Parte {
        QString sql, deposito, total, prefijoTalle;
        int fila;
        bool desdeUno;
    };
    // Committed: ordered minus delivered on order items of type "P" that still have packages
    // outstanding and are neither fulfilled nor annulled. The purchase query below applies the
    // same tests to what has yet to be received.
    QString comp = QStringLiteral("SELECT DEPSALIDA,SUM(BULTPED-BULTREM) AS BULFAC,SUM(CANTPED-CANTREM) AS CANFAC");
    for (int i = 0; i < 15; ++i) comp += QStringLiteral(",SUM(CANTPEDT%1-CANTREMT%1) AS CANTIDADT%1").arg(Dos(i));
    comp += QStringLiteral(" FROM PDITEMS WHERE ARTICULO=") + a
        + QStringLiteral(" AND TIPO='P' AND BULTPED>BULTREM AND (CUMPLIDO='N' OR CUMPLIDO='' OR CUMPLIDO IS NULL) AND "
                         "(USRANULACION IS NULL OR USRANULACION='') GROUP BY DEPSALIDA ORDER BY DEPSALIDA");
    QString pend = QStringLiteral("SELECT DEPENTRADA,SUM(BULTPED-BULTREC) AS BULREC,SUM(CANTPED-CANTREC) AS CANREC");
    for (int i = 0; i < 15; ++i) pend += QStringLiteral(",SUM(CANTPEDT%1-CANTRECT%1) AS CANTIDADT%1").arg(Dos(i));
    pend += QStringLiteral(" FROM OCITEMS WHERE ARTICULO=") + a
        + QStringLiteral(" AND BULTPED>BULTREC AND (CUMPLIDO='N' OR CUMPLIDO='' OR CUMPLIDO IS NULL) AND "
                         "(USRANULACION IS NULL OR USRANULACION='') GROUP BY DEPENTRADA ORDER BY DEPENTRADA");
    QString res = QStringLiteral("SELECT DEPOSITO,SUM(AUTILIZAR-UTILIZADO) AS CANTIDAD");
    // ORDPROD numbers its sizes 1 to 15 without a leading zero, while the other tables use 00 to
    // 14. The flag desdeUno lets the loop below match them: size index 0 is read from CANTIDADT1
    // here and from CANTIDADT00 elsewhere.
    for (int i = 1; i <= 15; ++i) res += QStringLiteral(",SUM(AUTILT%1-UTILIT%1) AS CANTIDADT%1").arg(i);
    res += QStringLiteral(" FROM ORDPROD WHERE ARTICULO=") + a
        + QStringLiteral(" AND ITEM<>'0000' AND FECCIERRE IS NULL AND AUTILIZAR>UTILIZADO GROUP BY DEPOSITO ORDER BY DEPOSITO");
    // The number in each entry is the row inside the block, so it must follow the order of tipos
    // in AgregaBloque: 1 Comprometido, 2 Pendiente, 3 Reservado.
    const Parte partes[] = {{comp, QStringLiteral("DEPSALIDA"), QStringLiteral("CANFAC"), QStringLiteral("CANTIDADT"), 1, false},
                            {pend, QStringLiteral("DEPENTRADA"), QStringLiteral("CANREC"), QStringLiteral("CANTIDADT"), 2, false},
                            {res, QStringLiteral("DEPOSITO"), QStringLiteral("CANTIDAD"), QStringLiteral("CANTIDADT"), 3, true}};
    for (const Parte& p : partes) {
        Recordset r;
        if (Abrir(r, p.sql)) {
            for (; !r.Eof(); r.MoveNext()) {
                const int b = Bloque(filas, r.Texto(p.deposito).trimmed());
                // A deposit with neither a parameter row nor stock has no block, and its
                // quantities are left out.
                if (b < 0) continue;
                pone(b + p.fila, r.Field(p.total), [&](int k) {
                    return r.Field(p.prefijoTalle + (p.desdeUno ? QString::number(k + 1) : Dos(k)));
                });
            }
        }
        r.Close();
    }
}

QString SentenciaStockDeposito(const QString& articulo, const QString& despacho, const QString& partida,
                               const QString& deposito)
{
    QString sql;
    RutinasZebrio::ArmoSqlStockDeposito(sql, articulo, despacho, partida, deposito);
    return sql;
}

// The statement comes back in three parts that join as base, condicion and orden. Since condicion
// already opens the WHERE and orden starts with any GROUP BY, extra conditions fit between them
// with AND.
void PartesDespachos(Vista v, const QString& articulo, QString& base, QString& condicion, QString& orden)
{
    if (v == Vista::Simple) {
        base = QStringLiteral("SELECT * FROM DESPACHO");
        condicion = QStringLiteral(" WHERE ARTICULO = ") + Comillas(articulo);
        orden = QStringLiteral(" ORDER BY ARTICULO,DESPACHO,PARTIDA");
        return;
    }
    base = QStringLiteral("SELECT DESPACHO.DESPACHO,DESPACHO.PARTIDA,DESPACHO.ORIGEN"
                          ",DESPACHO.ADUANA,DESPACHO.DESTINACION,DESPACHO.EMBARQUE,DESPACHO.FECHAVTO"
                          ",DESPACHO.OBSER,DESPACHO.FECENTRADA,DESPACHO.COMENTRADA"
                          ",DESPACHO.PROVEEDOR,DESPACHO.RAZSOCPROV");
    base += v == Vista::PorDeposito ? QStringLiteral(",STOCKS.DEPOSITO,SUM(STOCKS.BULTOS) AS BULTO")
                                    : QStringLiteral(",SUM(STOCKS.BULTOS) AS BULTO");
    base += QStringLiteral(",SUM(STOCKS.UNIDADES) AS UNIDAD");
    // Both forms match stock on article, dispatch and batch together and keep dispatches that have
    // no stock left.
    if (Oracle()) {
        base += QStringLiteral(" FROM DESPACHO,STOCKS");
        condicion = QStringLiteral(" WHERE DESPACHO.ARTICULO=STOCKS.ARTICULO(+) AND"
                                   " DESPACHO.DESPACHO=STOCKS.DESPACHO(+) AND DESPACHO.PARTIDA=STOCKS.PARTIDA(+)"
                                   " AND DESPACHO.ARTICULO = ")
            + Comillas(articulo);
    } else {
        base += QStringLiteral(" FROM DESPACHO LEFT JOIN STOCKS ON DESPACHO.ARTICULO=STOCKS.ARTICULO AND"
                               " DESPACHO.DESPACHO=STOCKS.DESPACHO AND DESPACHO.PARTIDA=STOCKS.PARTIDA");
        condicion = QStringLiteral(" WHERE DESPACHO.ARTICULO = ") + Comillas(articulo);
    }
    // Repeats each plain column of the SELECT above, as grouping requires; a column added to one
    // has to be added to the other.
    orden = QStringLiteral(" GROUP BY DESPACHO.DESPACHO,DESPACHO.PARTIDA,DESPACHO.ORIGEN"
                           ",DESPACHO.ADUANA,DESPACHO.DESTINACION,DESPACHO.EMBARQUE,DESPACHO.FECHAVTO"
                           ",DESPACHO.OBSER,DESPACHO.FECENTRADA,DESPACHO.COMENTRADA");
    if (v == Vista::PorDeposito)
        orden += QStringLiteral(",DESPACHO.PROVEEDOR,DESPACHO.RAZSOCPROV,STOCKS.DEPOSITO"
                                " ORDER BY DESPACHO.DESPACHO,DESPACHO.PARTIDA,STOCKS.DEPOSITO");
    else
        orden += QStringLiteral(",DESPACHO.PROVEEDOR,DESPACHO.RAZSOCPROV ORDER BY DESPACHO.DESPACHO,DESPACHO.PARTIDA");
}

void PartesSeries(const QString& articulo, QString& base, QString& condicion, QString& orden)
{
    base = QStringLiteral("SELECT * FROM NROSERIE");
    condicion = QStringLiteral(" WHERE ARTICULO = ") + Comillas(articulo);
    orden = QStringLiteral(" ORDER BY ARTICULO,NUMERO");
}

// Units are split into two columns by the direction mark: an entry of 10 gives ENTRADAS 10 and
// SALIDAS 0, any other mark the reverse.
void PartesMovimientos(const QString& articulo, QString& base, QString& condicion, QString& orden)
{
    using RutinasBaseDatos::ArmaCondicional;
    base = QStringLiteral("SELECT ITITEMS.FECEMISION,ITITEMS.CODMOV,ITCABEZA.NROREAL,ITITEMS.LETRA,ITITEMS.REGISTRO,"
                          "ITITEMS.UBICACION,ITITEMS.DESPACHO,ITITEMS.PARTIDA,ITITEMS.FECANULACION,ITITEMS.OPERACION,"
                          "TABLAS.ALFA01,ITCABEZA.NROORDPRO,ITCABEZA.CLTEPROV,ITCABEZA.CLIENTE,ITCABEZA.RAZONSOC,")
        + ArmaCondicional(QStringLiteral("ITITEMS.ES='E'"), QStringLiteral("ITITEMS.UNIDADES"), QStringLiteral("0"))
        + QStringLiteral(" AS ENTRADAS,")
        + ArmaCondicional(QStringLiteral("ITITEMS.ES='E'"), QStringLiteral("0"), QStringLiteral("ITITEMS.UNIDADES"))
        + QStringLiteral(" AS SALIDAS FROM ITITEMS,TABLAS,ITCABEZA");
    // These are inner joins, so a movement shows only if its code has a parameter row and its
    // header exists. The header is matched on date, movement code, voucher number and letter
    // together.
    condicion = QStringLiteral(" WHERE ITITEMS.ARTICULO = ") + Comillas(articulo) + QStringLiteral(" AND TABLAS.CLAVE=")
        + Concatenar(QStringLiteral("'SI121'"), QStringLiteral("ITITEMS.CODMOV"))
        + QStringLiteral(" AND ITCABEZA.FECEMISION=ITITEMS.FECEMISION AND ITCABEZA.CODMOV=ITITEMS.CODMOV"
                         " AND ITCABEZA.NROCOMP=ITITEMS.NROCOMP AND ITCABEZA.LETRA=ITITEMS.LETRA");
    // The newest dates come first; within a date, the parameter row's ALFA15 decides before the
    // movement code does.
    orden = QStringLiteral(" ORDER BY ITITEMS.FECEMISION DESC,TABLAS.ALFA15 DESC,ITITEMS.CODMOV,ITCABEZA.NROREAL,"
                           "ITITEMS.LETRA,ITITEMS.ITEM DESC");
}

// DESCRIP is the component's description, not the product's, because ARTICULO is joined on
// MATPRIMA. A component with no article row is not listed.
void PartesComponentes(const QString& articulo, QString& base, QString& condicion, QString& orden)
{
    base = QStringLiteral("SELECT COMPOSIC.MATPRIMA,COMPOSIC.CANTIDAD,ARTICULO.DESCRIP FROM ARTICULO,COMPOSIC");
    condicion = QStringLiteral(" WHERE COMPOSIC.PRODUCTO = ") + Comillas(articulo) + QStringLiteral(" AND COMPOSIC.MATPRIMA=ARTICULO.NUMERO");
    orden = QStringLiteral(" ORDER BY COMPOSIC.MATPRIMA");
}

// Adds the article's own stock and that of its substitutes. A blank article runs no query and
// returns an empty text, yet still sets rojo and a total of 0; total may be null when the caller
// needs only the text.
QString TotalStock(const QString& articulo, bool& rojo, double* total)
{
    double t = 0;
    if (!articulo.trimmed().isEmpty()) {
        Recordset rs;
        if (Abrir(rs, QStringLiteral("SELECT SUM(UNIDADES) AS CANTIDAD FROM STOCKS WHERE ARTICULO=") + Comillas(articulo)))
            t += rs.Numero(QStringLiteral("CANTIDAD"));
        rs.Close();
        if (Abrir(rs, QStringLiteral("SELECT SUM(STOCKS.UNIDADES) AS CANTIDAD FROM SUSTITUTOS,STOCKS WHERE SUSTITUTOS.ARTICULO = ")
                          + Comillas(articulo) + QStringLiteral(" AND SUSTITUTOS.SUSTITUTO=STOCKS.ARTICULO")))
            t += rs.Numero(QStringLiteral("CANTIDAD"));
        rs.Close();
        // Rounding comes before the test on rojo, so a tiny remainder left by the sums counts as
        // zero stock and sets the flag.
        t = RutinasGenerales::RedondeaDecimales(t, ParametrosEmpresa.DecimalesCantidad);
    }
    rojo = t <= 0;
    if (total) *total = t;
    if (articulo.trimmed().isEmpty()) return QString();
    return QStringLiteral("Stock Total = ") + FormateaValorGrilla(t, ParametrosEmpresa.MascaraCantidad);
}

} // namespace ConsultaArticulos
