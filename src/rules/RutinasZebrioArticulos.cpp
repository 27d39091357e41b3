/*
 * Supports article lines in sales, purchase and requisition documents: size curves, article
 * descriptions per customer or supplier, checks on whether an article may be used, last-movement
 * dates and carry-over captions. A printed line travels as a vector of strings with fixed
 * positions, which the description routines grow when needed and fill in place: 16 to 18 for
 * sizes, 38 onwards for code and description. The size list must be loaded by CargaTalles before
 * IndiceTalle can search it, since both rely on the same 60-character names. Lookups hand results
 * back through reference arguments, while the date updates return whether their SQL ran.
 */
#include "rules/RutinasZebrioArticulos.h"

#include "codes/FilasParametros.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"
#include "records/articles/ClsArticulo.h"

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

bool Abrir(Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
}

QString Relleno(const QString& s, int n) { return Vb::Fijo(s, n); }

// Key of the row holding a curve's size names. The curve is padded to five characters so that the
// closing "1" lands on position 11: curve "AB" gives "SI191AB", three spaces and "1". CargaTalles
// recognises these rows by that same position.
QString ClaveNombres(const QString& curva) { return QStringLiteral("SI191") + Relleno(curva, 5) + QLatin1Char('1'); }

// Writes one position of a printed line, growing the vector first if it is too short; it never
// shrinks it, so later positions survive.
void Entrada(std::vector<QString>& v, size_t i, const QString& texto)
{
    if (v.size() <= i) v.resize(i + 1);
    v[i] = texto;
}

QString FechaDmy(double dia) { return Vb::DesdeOle(dia).toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// Fills `talles` from position 1, in key order, with the names of each size curve; position 0
// stays empty because IndiceTalle uses 0 for "sizes not in use". The vector has 51 entries
// whatever is found, so `cantidad`, not its size, tells how many are loaded.
void CargaTalles(int usaTalles, int& cantidad, std::vector<QString>& talles)
{
    constexpr int kLimite = 50;
    talles.assign(kLimite + 1, QString());
    cantidad = 0;
    if (usaTalles == 0) return;
    Recordset rs;
    FilasParametros::Abrir(rs, QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE ")
                                   + FilasParametros::RangoPrefijo(QStringLiteral("CLAVE"), QStringLiteral("SI191"))
                                   + QStringLiteral(" ORDER BY CLAVE"));
    for (; !rs.Eof(); rs.MoveNext()) {
        // The prefix also brings rows that hold something other than size names, such as the curve
        // descriptions read in DescripcionTalleArticulo. Padding to 20 lets position 11 be tested
        // even on a short key.
        if (Vb::Mid(Relleno(rs.Texto(QStringLiteral("CLAVE")), 20), 11, 1) != QLatin1String("1")) continue;
        // The check comes before the increment, so exactly 50 curves fit; the 51st shows the
        // message and ends the load, keeping the first 50.
        if (cantidad + 1 > kLimite) {
            Interfaz::MsgBox(QStringLiteral("La cantidad de códigos de talles excede el límite de ") + QString::number(kLimite)
                                 + QStringLiteral(" elementos."),
                             Interfaz::vbInformation, QStringLiteral("Códigos de talles"));
            break;
        }
        ++cantidad;
        talles[size_t(cantidad)] = Relleno(rs.Texto(QStringLiteral("FUNCION")), 60);
    }
    rs.Close();
}

// Finds a curve's position by comparing its names, not its code, because the list does not keep
// codes. Two curves with identical names therefore both give the first position. Returns 0 when
// sizes are not in use and -1 when the curve has no names row or is not in the list.
int IndiceTalle(int usaTalles, const std::vector<QString>& talles, const QString& curva)
{
    if (usaTalles == 0) return 0;
    QString funcion;
    if (!FilasParametros::LeerFuncion(ClaveNombres(curva), funcion)) return -1;
    // Same 60-character width as in CargaTalles; with another width no entry would match. Unused
    // entries are empty strings, so they cannot match a padded name.
    const QString nombres = Relleno(funcion, 60);
    for (size_t i = 1; i < talles.size(); ++i)
        if (talles[i] == nombres) return int(i);
    return -1;
}

// Puts the size data of an article on its printed line: curve description in 16, size names in 17
// and the quantities of row `linea` in 18. Comment articles are left untouched.
void DescripcionTalleArticulo(ClsArticulo& articulo, std::vector<QString>& renglon, const Matriz<float>& cantidades,
                              int linea)
{
    if (articulo.COMENTARIO() == QLatin1String("S")) return;
    QString funcion;
    if (FilasParametros::LeerFuncion(QStringLiteral("SI191") + articulo.CodTalle(), funcion))
        Entrada(renglon, 16, Vb::Left(Relleno(funcion, 20), 20));
    QString nombres;
    const bool hayNombres = FilasParametros::LeerFuncion(ClaveNombres(articulo.CodTalle()), nombres);
    // The 60 characters are 15 names of four each, which is why the quantities below are also cut
    // to four: name and quantity of a size fall in the same column.
    if (hayNombres) Entrada(renglon, 17, Vb::Left(Relleno(nombres, 60), 60));
    if (renglon.size() <= 18) renglon.resize(19);
    const int d = ParametrosEmpresa.DecimalesCantidad;
    // Quantities are appended to what position 18 already holds, so it has to arrive empty for the
    // columns to line up with the names.
    for (int t = 0; t < 15; ++t)
        renglon[18] += RutinasImpresion::FormateaNumero(d, double(cantidades(t, linea)), 4, 0, false).right(4);
    // This installation prints six-character columns, 90 in all, so both lines are rebuilt and
    // replace those made above. Size t takes its name from offset t * 4: the third one (t = 2)
    // starts at 8 and is right-aligned to six.
    if (ParametrosEmpresa.CodigoInstalacion == QLatin1String("DRIM")) {
        const QString n = Relleno(nombres, 60);
        QString t17, t18;
        for (int t = 0; t < 15; ++t) {
            t17 += n.mid(t * 4, 4).trimmed().rightJustified(6, QLatin1Char(' '));
            t18 += RutinasImpresion::FormateaNumero(d, double(cantidades(t, linea)), 6, 3, false).right(6);
        }
        renglon[17] = t17;
        renglon[18] = t18;
    }
}

// Replaces an article's code and description with those kept for a customer or supplier. Each is
// overwritten only by a non-blank value, so the caller should pass in the article's own data as
// the default.
void DescripcionArticuloTercero(const QString& articulo, const QString& tipo, const QString& tercero, QString& codigo,
                                QString& descripcion)
{
    const QString base = QStringLiteral("SELECT * FROM DESCRIPCIONES WHERE ARTICULO=") + Comillas(articulo)
        + QStringLiteral(" AND TIPO=") + Comillas(tipo) + QStringLiteral(" AND CLIPROV=");
    Recordset rs;
    Abrir(rs, base + Comillas(tercero));
    // Without a row for this third party, the general one under CLIPROV "0" is tried.
    if (rs.Eof()) {
        rs.Close();
        Abrir(rs, base + Comillas(QStringLiteral("0")));
    }
    if (!rs.Eof()) {
        const QString n = rs.Texto(QStringLiteral("NUMERO")).trimmed();
        const QString d = rs.Texto(QStringLiteral("DESCRIPCION")).trimmed();
        if (!n.isEmpty()) codigo = n;
        if (!d.isEmpty()) descripcion = d;
    }
    rs.Close();
}

// Fills position 38 with the code to print and 39 onwards with the description, taking positions 1
// and 2 as the article's own code and description. Articles with MODIFDESCR "S" keep their own
// text and skip the DESCRIPCIONES search.
void DescripcionArticuloRenglon(std::vector<QString>& renglon, ClsArticulo& articulo, const QString& tipo,
                                const QString& tercero)
{
    if (renglon.size() <= 39) renglon.resize(40);
    auto propios = [&] {
        renglon[38] = renglon[1];
        renglon[39] = renglon[2];
    };
    if (articulo.MODIFDESCR() == QLatin1String("S")) {
        propios();
    } else {
        const QString base = QStringLiteral("SELECT * FROM DESCRIPCIONES") + QStringLiteral(" WHERE ARTICULO=")
            + Comillas(renglon[1]) + QStringLiteral(" AND TIPO=") + Comillas(tipo);
        Recordset rs;
        Abrir(rs, base + QStringLiteral(" AND CLIPROV=") + Comillas(tercero));
        if (rs.Eof()) {
            rs.Close();
            Abrir(rs, base + QStringLiteral(" AND CLIPROV='0'"));
        }
        if (!rs.Eof()) {
            const QString n = rs.Texto(QStringLiteral("NUMERO")).trimmed();
            renglon[38] = n.isEmpty() ? renglon[1] : n;
            const QStringList lineas = rs.Texto(QStringLiteral("DESCRIPCION")).split(QStringLiteral("\r\n"));
            for (int i = 0; i < lineas.size() && size_t(39 + i) < renglon.size(); ++i) renglon[size_t(39 + i)] = lineas[i];
        } else {
            propios();
        }
        rs.Close();
    }
    // Comment articles print text without a code. This has to come last, since position 1 is
    // needed above for the search and as the default code.
    if (articulo.COMENTARIO() == QLatin1String("S")) {
        renglon[1].clear();
        renglon[38].clear();
    }
}

// Tells whether an article may go into a document, showing the reason when it may not. FM, FN and
// PE check disabling date, discontinuation and the invoiceable mark, in that order, and report
// just the first failure; RQ, OC and IR check discontinuation only. Other document types pass.
bool ControlaArticuloHabilitado(const QString& tipoComprobante, ClsArticulo& articulo, const QString& titulo)
{
    auto rechaza = [&](const QString& texto) {
        Interfaz::MsgBox(texto, Interfaz::vbInformation, titulo);
        Interfaz::DoEvents();
        return false;
    };
    const QString codigo = articulo.Numero();
    const QString t = tipoComprobante;
    if (t == QLatin1String("FM") || t == QLatin1String("FN") || t == QLatin1String("PE")) {
        // Zero means no disabling date. The time of day is dropped and the comparison is strict,
        // so the article is still accepted on the date itself: 45000.75 becomes 45000 and is
        // refused from day 45001.
        if (articulo.FECINHAB() > 0 && std::floor(articulo.FECINHAB()) < Vb::Hoy())
            return rechaza(QStringLiteral("El Artículo ") + codigo + QStringLiteral(" está Inhabilitado desde el ")
                           + FechaDmy(articulo.FECINHAB()));
        if (articulo.INHABILITADO() > 0)
            return rechaza(QStringLiteral("El Artículo ") + codigo + QStringLiteral(" está Discontinuado desde el ")
                           + FechaDmy(articulo.INHABILITADO()));
        if (articulo.Facturable() != QLatin1String("S"))
            return rechaza(QStringLiteral("El Artículo ") + codigo + QStringLiteral(" No es Facturable"));
        return true;
    }
    if (t == QLatin1String("RQ") || t == QLatin1String("OC") || t == QLatin1String("IR")) {
        if (articulo.INHABILITADO() > 0)
            return rechaza(QStringLiteral("El Artículo ") + codigo + QStringLiteral(" está Discontinuado desde el ")
                           + FechaDmy(articulo.INHABILITADO()));
    }
    return true;
}

namespace {
// Document types that count as a sale for the last-sale dates of both customers and articles.
bool EsVenta(const QString& t)
{
    return t == QLatin1String("FC") || t == QLatin1String("TQ") || t == QLatin1String("FO") || t == QLatin1String("FR");
}

// Moves the customer's last-sale date forward only: a later date already stored stays, so entering
// an old document does not set it back. `fecha` is already SQL text and goes in unquoted.
bool FechaCliente(const QString& numero, const QString& fecha)
{
    return RutinasBaseDatos::Ejecutar(QStringLiteral(" UPDATE CLIENTES SET FECULTVTA=") + fecha + QStringLiteral(" WHERE NUMERO=")
                                          + Comillas(numero) + QStringLiteral(" AND (FECULTVTA<") + fecha
                                          + QStringLiteral(" OR FECULTVTA IS NULL)"),
                                      ConexionGestion, QStringLiteral("Actualización Fecha Cliente"));
}
} // namespace

// Records the date of the latest document for a customer ("C") or supplier ("P"). Returns true
// when the third-party or document type calls for no update, so false means that an UPDATE failed.
bool ActualizaFechaUltimaVenta(const QString& tipoTercero, const QString& tipoComprobante, const QString& tercero,
                               const QString& titular, double fecha)
{
    // The cast drops the time of day: 45123.6 is stored as day 45123.
    const QString f = RutinasBaseDatos::FechaONulo(static_cast<qint32>(fecha));
    if (tipoTercero == QLatin1String("C")) {
        if (!EsVenta(tipoComprobante)) return true;
        bool ok = FechaCliente(tercero, f);
        // The authorisations are reset on the account holder's row, `titular`, not on that of the
        // customer in the document. Each step runs only if the previous one succeeded; updates
        // already made are not undone here.
        if (ok)
            ok = RutinasBaseDatos::Ejecutar(QStringLiteral(" UPDATE CLIENTES SET AUTORIZARFACTURA=") + Comillas(QStringLiteral("N"))
                                                + QStringLiteral(",AUTORIZARIMPAGAS=") + Comillas(QStringLiteral("N"))
                                                + QStringLiteral(",AUTORIZARDESCUENTOS=") + Comillas(QStringLiteral("N"))
                                                + QStringLiteral(" WHERE NUMERO=") + Comillas(titular)
                                                + QStringLiteral(" AND AUTORIZARFACTURA<>") + Comillas(QStringLiteral("N")),
                                            ConexionGestion, QStringLiteral("Actualización Autorizar Factura"));
        // When holder and customer are the same, the date was already set by the first call.
        if (ok && titular.trimmed() != tercero.trimmed()) ok = FechaCliente(titular, f);
        return ok;
    }
    if (tipoTercero == QLatin1String("P")) {
        if (tipoComprobante != QLatin1String("FP") && tipoComprobante != QLatin1String("RF")) return true;
        return RutinasBaseDatos::Ejecutar(QStringLiteral(" UPDATE PROVEEDO SET FECULTVTA=") + f
                                              + QStringLiteral(" WHERE NUMERO=") + Comillas(tercero)
                                              + QStringLiteral(" AND (FECULTVTA<") + f + QStringLiteral(" OR FECULTVTA IS NULL)"),
                                          ConexionGestion, QStringLiteral("Actualización Fecha Proveedor"));
    }
    return true;
}

// Article counterpart of the customer update: same sale types, and the date likewise only moves
// forward. Other documents return true without touching the table.
bool ActualizaFechaUltimaVentaArticulo(const QString& tipoComprobante, const QString& articulo, double fecha)
{
    if (!EsVenta(tipoComprobante)) return true;
    const QString f = RutinasBaseDatos::FechaONulo(static_cast<qint32>(fecha));
    return RutinasBaseDatos::Ejecutar(QStringLiteral(" UPDATE ARTICULO SET ") + QStringLiteral("FECULTVTA = ") + f
                                          + QStringLiteral(" WHERE NUMERO = ") + Comillas(articulo)
                                          + QStringLiteral(" AND (FECULTVTA < ") + f + QStringLiteral(" OR FECULTVTA IS NULL)"),
                                      ConexionGestion, QStringLiteral("Actualización Fecha Articulo"));
}

// Reads a requisition item with the names of its department and sector. The outputs are cleared
// first, so a blank key, a failed query or a missing item leaves them all empty rather than with
// data from an earlier call.
void LeeDatosRequisicion(const QString& departamento, const QString& numero, const QString& item,
                         QString& descripcionDepartamento, QString& sector, QString& descripcionSector,
                         QString& solicitante, QString& descripcionAdicional)
{
    descripcionDepartamento.clear();
    sector.clear();
    descripcionSector.clear();
    solicitante.clear();
    descripcionAdicional.clear();
    if (departamento.trimmed().isEmpty() || numero.trimmed().isEmpty() || item.trimmed().isEmpty()) return;
    // Both descriptions come from TABLAS, joined under two aliases by a key made of a prefix and
    // the code: department "04" looks for "SI78104". These are inner joins, so if either
    // description row is missing the item returns nothing, not even its applicant.
    const QString sql =
        QStringLiteral("SELECT REQITEMS.SECTOR,REQITEMS.SOLICITANTE,REQITEMS.DESADIC,TBL78.ALFA01 AS DESCDEP,TBL75.ALFA01 AS DESCSEC")
        + QStringLiteral(" FROM REQITEMS,TABLAS AS TBL78,TABLAS AS TBL75") + QStringLiteral(" WHERE REQITEMS.DEPARTAMENTO=")
        + Comillas(departamento) + QStringLiteral(" AND REQITEMS.NUMERO=") + Comillas(numero)
        + QStringLiteral(" AND REQITEMS.ITEM=") + Comillas(item) + QStringLiteral(" AND TBL78.CLAVE=")
        + RutinasBaseDatos::Concatenar(QStringLiteral("'SI781'"), QStringLiteral("REQITEMS.DEPARTAMENTO"))
        + QStringLiteral(" AND TBL75.CLAVE=") + RutinasBaseDatos::Concatenar(QStringLiteral("'SI751'"), QStringLiteral("REQITEMS.SECTOR"));
    Recordset rs;
    if (Abrir(rs, sql) && !rs.Eof()) {
        descripcionDepartamento = rs.Texto(QStringLiteral("DESCDEP")).trimmed();
        sector = rs.Texto(QStringLiteral("SECTOR")).trimmed();
        descripcionSector = rs.Texto(QStringLiteral("DESCSEC")).trimmed();
        solicitante = rs.Texto(QStringLiteral("SOLICITANTE")).trimmed();
        descripcionAdicional = rs.Texto(QStringLiteral("DESADIC")).trimmed();
    }
    rs.Close();
}

// Caption for totals carried between pages; -1 gives the one at the foot, any other mode the one
// at the head. `pagina` is expected to run one ahead of the sheet being printed: on sheet 2 it is
// 3, giving "a la Hoja 3" at the foot and, by subtracting 2, "de la Hoja 1" at the head.
QString LeyendaTransporteHoja(int pagina, int modo)
{
    if (modo == -1) return QStringLiteral("Transporte a la Hoja ") + QString::number(pagina) + QLatin1Char('.');
    return QStringLiteral("Transporte de la Hoja ") + QString::number(pagina - 2) + QLatin1Char('.');
}

} // namespace RutinasZebrio
