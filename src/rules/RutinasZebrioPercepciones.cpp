/*
 * Loads, calculates and stores tax perceptions by jurisdiction, for suppliers (tipo "P") and
 * customers. The voucher functions share a text grid: column 0 jurisdiction, 1 name, 2 situation,
 * 3 minimum, 4 aliquot, 5 and 6 amounts ML and ME, 7 coefficient, 8 kind of base. It is built from
 * the account's set-up or from a stored voucher, CalculaPercepcionJurisdiccion works out a row,
 * AjustaPercepcionesMinimo voids rows that do not pass their minimum, and
 * GrabaPercepcionesComprobante replaces the stored rows. DistribuyePercepciones spreads a finished
 * grid over fixed numbered slots. The set-up table has its own column layout.
 */
#include "rules/RutinasZebrioPercepciones.h"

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

#include <QLocale>
#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {


namespace {

// Any kind other than "P" is handled as a customer; the table and column names below follow from
// this test.
bool Proveedor(const QString& tipo) { return tipo == QLatin1String("P"); }
QString TablaSetup(const QString& tipo) { return Proveedor(tipo) ? QStringLiteral("PROVPERCEP") : QStringLiteral("CLTESPERCEP"); }
QString TablaComprobante(const QString& tipo)
{
    return Proveedor(tipo) ? QStringLiteral("CTAPROPERCEP") : QStringLiteral("CTACLIPERCEP");
}
QString ColumnaEntidad(const QString& tipo) { return Proveedor(tipo) ? QStringLiteral("PROVEEDOR") : QStringLiteral("CLIENTE"); }

// Joins a row with its jurisdiction's parameter row, whose key is 'SI031' plus the jurisdiction
// code. A jurisdiction without that row disappears from the result.
QString Union(const QString& tabla)
{
    return QStringLiteral(" AND TABLAS.CLAVE=")
        + RutinasBaseDatos::Concatenar(QStringLiteral("'SI031'"), tabla + QStringLiteral(".JURISDICCION"));
}

bool Abrir(Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
}

QString Numero(const Recordset& rs, const QString& columna)
{
    // NULL stays blank, so the grid can tell a missing figure from a stored 0.
    if (rs.IsNull(columna)) return QString();
    return TextoImporte(rs.Numero(columna));
}

// The aliquot of the situation: the entity's own when not 0, else the
// jurisdiction's (positions by side).
double AlicuotaSituacion(const QString& tipo, const QString& situacion, double local, double multi,
                         const QString& funcion)
{
    const bool p = Proveedor(tipo);
    // Situation 2 takes the multi aliquot. For a supplier whose own is 0 it comes from characters
    // 54 to 58 of the jurisdiction's row, for a customer from 36 to 40.
    if (situacion == QLatin1String("2"))
        return multi != 0 ? multi : Vb::Val(Vb::Mid(funcion, p ? 54 : 36, 5));
    // These situations take the local aliquot; the rest, such as 3, 4 and 9, end with 0. The
    // length test is needed because contains() is also true for an empty text and for a run such
    // as 56.
    static const QString locales = QStringLiteral("015678");
    if (situacion.size() == 1 && locales.contains(situacion))
        return local != 0 ? local : Vb::Val(Vb::Mid(funcion, p ? 49 : 31, 5));
    return 0;
}

QString Coeficiente(const Recordset& rs)
{
    // An unset coefficient means the whole 100 per cent; left at 0 it would wipe out the
    // perception.
    const double c = rs.Numero(QStringLiteral("COEFICIENTE"));
    return c == 0 ? QStringLiteral("100") : TextoImporte(c);
}

// Columns 0 to 3 of a grid row from a row joined with its jurisdiction.
void Columnas0a3(TablaTexto& g, int f, const Recordset& rs)
{
    // Characters 1 to 20 of the jurisdiction's row are its name and 41 to 48 the minimum that
    // AjustaPercepcionesMinimo compares with the base.
    const QString funcion = rs.Texto(QStringLiteral("FUNCION"));
    g(f, 0) = rs.Texto(QStringLiteral("JURISDICCION")).trimmed();
    g(f, 1) = Vb::Trim(Vb::Mid(funcion, 1, 20));
    g(f, 2) = rs.Texto(QStringLiteral("SITUACION")).trimmed();
    g(f, 3) = TextoImporte(Vb::Val(Vb::Mid(funcion, 41, 8)));
}

QString BaseDefecto(const QString& tipo, const Recordset& rs)
{
    // Character 60 of the jurisdiction's row gives the kind of base. Customers in TU with
    // situation 0 get "T", the total, whatever the row says; a blank becomes "S", which
    // BaseCalculoPercepcion resolves to the plain base.
    QString base = Vb::Trim(Vb::Mid(rs.Texto(QStringLiteral("FUNCION")), 60, 1));
    if (!Proveedor(tipo) && rs.Texto(QStringLiteral("JURISDICCION")).trimmed() == QLatin1String("TU")
        && rs.Texto(QStringLiteral("SITUACION")).trimmed() == QLatin1String("0"))
        base = QStringLiteral("T");
    return base.isEmpty() ? QStringLiteral("S") : base;
}

// Gives the last row index for Redim, not the count: 8 rows return 7. Anything up to 6 rows, a
// failed query included, returns 5, so a grid has at least six rows.
int Contar(const QString& sql)
{
    Recordset rs;
    int n = 0;
    if (Abrir(rs, sql)) n = static_cast<int>(rs.Numero(QStringLiteral("CANTIDAD")));
    rs.Close();
    return std::max(n - 1, 5);
}

QString CondicionComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                             const QString& codigo)
{
    // Columns carry the table name because the condition serves both the plain count and the join
    // with TABLAS.
    const QString t = TablaComprobante(tipo);
    return QStringLiteral(" WHERE ") + t + QLatin1Char('.') + ColumnaEntidad(tipo) + QLatin1Char('=') + Comillas(entidad)
        + QStringLiteral(" AND ") + t + QStringLiteral(".NROINTERNO = ") + Comillas(nroInterno) + QStringLiteral(" AND ")
        + t + QStringLiteral(".CODIGO = ") + Comillas(codigo);
}

bool AbrirComprobante(Recordset& rs, const QString& tipo, const QString& entidad, const QString& nroInterno,
                      const QString& codigo)
{
    const QString t = TablaComprobante(tipo);
    return Abrir(rs, QStringLiteral("SELECT ") + t + QStringLiteral(".*,TABLAS.FUNCION FROM ") + t + QStringLiteral(",TABLAS")
                         + CondicionComprobante(tipo, entidad, nroInterno, codigo) + Union(t) + QStringLiteral(" ORDER BY ")
                         + t + QStringLiteral(".JURISDICCION"));
}

// Installations whose own aliquots, when there is one for the case, take precedence over the
// grid's.
bool InstalacionConAlicuotas()
{
    const QString c = ParametrosEmpresa.CodigoInstalacion.trimmed();
    return c == QLatin1String("UKLA") || c == QLatin1String("FAPO");
}

// The installation's own aliquot of a jurisdiction; false when none.
bool AlicuotaInstalacion(const QString& tipo, const QString& jurisdiccion, const QString& situacion,
                         const QString& clave1, const QString& clave2, double& alicuota)
{
    // The key is SI901, kind, jurisdiction, M for situation 2 or L for the others, and the
    // caller's two key parts.
    const QString funcion = RutinasQuimel::LeerTablas(QStringLiteral("SI901") + tipo + jurisdiccion
                                                      + (situacion == QLatin1String("2") ? QStringLiteral("M") : QStringLiteral("L"))
                                                      + clave1 + clave2);
    // A blank row means no aliquot and leaves the output untouched. A row that says 0 does count
    // and sets the aliquot to 0.
    if (funcion.trimmed().isEmpty()) return false;
    alicuota = Vb::Val(Vb::Mid(funcion, 1, 7));
    return true;
}

// Makes index i valid. It grows the vector but does not shrink it, so a longer one from the caller
// keeps its contents.
void Asegura(std::vector<double>& v, int i)
{
    if (static_cast<int>(v.size()) <= i) v.resize(static_cast<size_t>(i) + 1, 0.0);
}
void Asegura(std::vector<QString>& v, int i)
{
    if (static_cast<int>(v.size()) <= i) v.resize(static_cast<size_t>(i) + 1);
}

double RedondeaLinea(double v, bool extranjera) { return extranjera ? Redondea2(v) : RedondeaMonedaLocal(v); }

// Works back from amount and aliquot to the base: 30 at 3 per cent gives 1000. Column 4 must not
// be 0, which both callers check first. An amount in "E" is multiplied by the rate, because the
// minimum is compared in local currency.
double BaseImplicita(const TablaTexto& g, int f, const QString& moneda, double cotizacion)
{
    double base = ValorNumerico(g(f, 5)) / (ValorNumerico(g(f, 4)) / 100.0);
    if (moneda == QLatin1String("E")) base *= cotizacion;
    return base;
}

} // namespace

// Takes two things from the mask: the digits after the point and whether there is a comma for
// grouping. The mask is written with point and comma, while the result uses the configured
// separators. With "#,##0.00" and the default ones, -1234.5 gives -1,234.50.
QString TextoConMascara(double valor, const QString& mascara)
{
    const int punto = mascara.indexOf(QLatin1Char('.'));
    const int decimales = punto < 0 ? 0 : static_cast<int>(mascara.size() - punto - 1);
    const bool grupos = mascara.contains(QLatin1Char(','));
    QString t = QString::number(std::fabs(valor), 'f', decimales);
    QString entero = t, fraccion;
    if (decimales > 0) {
        entero = t.left(t.indexOf(QLatin1Char('.')));
        fraccion = t.mid(t.indexOf(QLatin1Char('.')) + 1);
    }
    const QString miles = RutinasGenerales::SeparadorMiles.isEmpty() ? QStringLiteral(",") : RutinasGenerales::SeparadorMiles;
    const QString coma = RutinasGenerales::SeparadorDecimal.isEmpty() ? QStringLiteral(".") : RutinasGenerales::SeparadorDecimal;
    // Going from right to left keeps the positions still to come valid after each insertion.
    if (grupos)
        for (int i = static_cast<int>(entero.size()) - 3; i > 0; i -= 3) entero.insert(i, miles);
    QString r = entero;
    if (decimales > 0) r += coma + fraccion;
    // The sign is decided on the rounded text, so -0.001 with two decimals shows 0.00 and not
    // -0.00.
    if (valor < 0 && t.toDouble() != 0) r.prepend(QLatin1Char('-'));
    return r;
}

// Loads the account's set-up for all its deliveries. Columns here are 0 delivery, 1 jurisdiction,
// 2 coefficient, 3 local and 4 multi aliquot, 5 situation and 6 name.
bool CargaJurisdiccionesPercepcion(const QString& tipo, const QString& entidad, TablaTexto& tabla)
{
    tabla.Redim(UltimaFilaJurisdicciones, 6);
    const QString t = TablaSetup(tipo), col = ColumnaEntidad(tipo);
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT TABLAS.ALFA01,") + t + QStringLiteral(".* FROM TABLAS,") + t + QStringLiteral(" WHERE ")
                  + col + QLatin1Char('=') + Comillas(entidad) + Union(t) + QStringLiteral(" ORDER BY ") + col
                  + QStringLiteral(",ENTREGA,JURISDICCION"));
    int f = 0;
    while (!rs.Eof()) {
        // An overflow empties the table and fails instead of returning part of the rows:
        // GrabaJurisdiccionesPercepcion deletes the account's rows before inserting the table, so
        // saving a cut one would lose the rest.
        if (f > UltimaFilaJurisdicciones) {
            rs.Close();
            tabla.Vaciar();
            Interfaz::MsgBox(QStringLiteral("La cuenta ") + entidad.trimmed()
                                 + QStringLiteral(" tiene más jurisdicciones de percepción de las que admite la tabla (501)."),
                             Interfaz::vbCritical, QStringLiteral("Jurisdicciones Percepción"));
            return false;
        }
        // A 0 in these columns means the account has no value of its own, so it is shown as blank.
        auto vacioCero = [&](const QString& c) {
            const QString v = Numero(rs, c);
            return v == QLatin1String("0") ? QString() : v;
        };
        tabla(f, 0) = rs.Texto(QStringLiteral("ENTREGA")).trimmed();
        tabla(f, 1) = rs.Texto(QStringLiteral("JURISDICCION")).trimmed();
        tabla(f, 2) = vacioCero(QStringLiteral("COEFICIENTE"));
        tabla(f, 3) = vacioCero(QStringLiteral("ALICUOTALOCAL"));
        tabla(f, 4) = vacioCero(QStringLiteral("ALICUOTAMULTI"));
        tabla(f, 5) = rs.Texto(QStringLiteral("SITUACION")).trimmed();
        tabla(f, 6) = rs.Texto(QStringLiteral("ALFA01")).trimmed();
        ++f;
        rs.MoveNext();
    }
    rs.Close();
    return true;
}

// Replaces the account's set-up by deleting its rows and inserting those of the table. It stops at
// the first statement that fails, so false can come after the delete has run and the caller must
// treat it as a partial write.
bool GrabaJurisdiccionesPercepcion(const QString& tipo, const QString& entidad, const TablaTexto& tabla,
                                   const QString& calcula)
{
    const QString t = TablaSetup(tipo), col = ColumnaEntidad(tipo);
    if (!RutinasBaseDatos::Ejecutar(SentenciaDeleteFrom + QLatin1Char(' ') + t + QStringLiteral(" WHERE ") + col
                                        + QStringLiteral(" = ") + Comillas(entidad),
                                    ConexionGestion, QStringLiteral("Eliminando Jurisdicciones Percepción")))
        return false;
    // With "N" no perceptions are calculated for the account, so the delete alone is the whole
    // job.
    if (calcula == QLatin1String("N")) return true;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        // A blank delivery marks an unused row, since the table is usually longer than its data.
        if (tabla(f, 0).trimmed().isEmpty()) continue;
        const QString sql = QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (") + col
            + QStringLiteral(",ENTREGA,JURISDICCION,COEFICIENTE,ALICUOTALOCAL,ALICUOTAMULTI,SITUACION) VALUES (")
            + Comillas(entidad) + QLatin1Char(',') + Comillas(tabla(f, 0)) + QLatin1Char(',') + Comillas(tabla(f, 1))
            + QLatin1Char(',') + NumeroSQL(ValorNumerico(tabla(f, 2))) + QLatin1Char(',')
            + NumeroSQL(ValorNumerico(tabla(f, 3))) + QLatin1Char(',') + NumeroSQL(ValorNumerico(tabla(f, 4)))
            + QLatin1Char(',') + Comillas(tabla(f, 5)) + QLatin1Char(')');
        if (!RutinasBaseDatos::Ejecutar(sql, ConexionGestion, QStringLiteral("Grabando Jurisdicciones Percepción")))
            return false;
    }
    return true;
}

// Returns the first used row without a situation, after telling the user, or -1 when there is
// none. The message takes the name from column 6, so the table must have the layout of
// CargaJurisdiccionesPercepcion; in a voucher grid that column is an amount.
int ControlaSituacionJurisdiccion(const TablaTexto& tabla, int columna)
{
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (tabla(f, 0).trimmed().isEmpty() || !tabla(f, columna).trimmed().isEmpty()) continue;
        Interfaz::MsgBox(QStringLiteral("No se ingresó la Situación para la Jurisdicción ") + tabla(f, 6),
                         Interfaz::vbInformation, QStringLiteral("Control de la Situación"));
        return f;
    }
    return -1;
}

// The result comes from Contar and is a last row index for Redim: an account without rows gives 5,
// not 0.
int CantidadJurisdiccionesPercepcion(const QString& tipo, const QString& entidad, const QString& entrega)
{
    return Contar(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ") + TablaSetup(tipo) + QStringLiteral(" WHERE ")
                  + ColumnaEntidad(tipo) + QLatin1Char('=') + Comillas(entidad) + QStringLiteral(" AND ENTREGA=")
                  + Comillas(entrega));
}

int CantidadRenglonesPercepcion(const QString& tipo, const QString& entidad, const QString& nroInterno,
                                const QString& codigo)
{
    return Contar(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ") + TablaComprobante(tipo)
                  + CondicionComprobante(tipo, entidad, nroInterno, codigo));
}

// Prepares the grid of one delivery from the account's set-up. Columns 5 and 6 stay blank, since
// the amounts are not calculated here. With calcula "N" the result is six blank rows.
void ArmaPercepcionesEntrega(const QString& tipo, const QString& entidad, const QString& entrega,
                             const QString& calcula, TablaTexto& grilla)
{
    grilla.Redim(5, 8);
    if (calcula == QLatin1String("N")) return;
    grilla.Redim(CantidadJurisdiccionesPercepcion(tipo, entidad, entrega), 8);
    const QString t = TablaSetup(tipo);
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT ") + t + QStringLiteral(".*,TABLAS.FUNCION FROM ") + t + QStringLiteral(",TABLAS WHERE ")
                  + t + QLatin1Char('.') + ColumnaEntidad(tipo) + QLatin1Char('=') + Comillas(entidad)
                  + QStringLiteral(" AND ENTREGA=") + Comillas(entrega) + Union(t) + QStringLiteral(" ORDER BY ") + t
                  + QStringLiteral(".JURISDICCION"));
    for (int f = 0; !rs.Eof() && f <= grilla.UBoundFilas(); ++f, rs.MoveNext()) {
        Columnas0a3(grilla, f, rs);
        // Reads the situation from column 2, so it has to follow Columnas0a3, which fills it.
        grilla(f, 4) = TextoImporte(AlicuotaSituacion(tipo, grilla(f, 2), rs.Numero(QStringLiteral("ALICUOTALOCAL")),
                                                      rs.Numero(QStringLiteral("ALICUOTAMULTI")),
                                                      rs.Texto(QStringLiteral("FUNCION"))));
        grilla(f, 7) = Coeficiente(rs);
        grilla(f, 8) = BaseDefecto(tipo, rs);
    }
    rs.Close();
}

// The voucher's stored rows win; when they cannot be opened the grid is prepared from the set-up
// of the delivery and both totals stay 0. The factors scale the stored amounts before rounding.
void CargaGrillaPercepciones(const QString& tipo, const QString& entidad, const QString& nroInterno,
                             const QString& codigo, const QString& entrega, TablaTexto& grilla, double factorML,
                             double factorME, double& totalML, double& totalME)
{
    totalML = totalME = 0;
    Recordset rs;
    if (AbrirComprobante(rs, tipo, entidad, nroInterno, codigo)) {
        grilla.Redim(CantidadRenglonesPercepcion(tipo, entidad, nroInterno, codigo), 8);
        for (int f = 0; !rs.Eof() && f <= grilla.UBoundFilas(); ++f, rs.MoveNext()) {
            Columnas0a3(grilla, f, rs);
            const double ml = RedondeaMonedaLocal(rs.Numero(QStringLiteral("IMPORTEML")) * factorML);
            const double me = Redondea2(rs.Numero(QStringLiteral("IMPORTEME")) * factorME);
            grilla(f, 4) = Numero(rs, QStringLiteral("ALICUOTA"));
            grilla(f, 5) = TextoImporte(ml);
            grilla(f, 6) = TextoImporte(me);
            grilla(f, 7) = Coeficiente(rs);
            const QString base = rs.Texto(QStringLiteral("BASECALCULO")).trimmed();
            grilla(f, 8) = base.isEmpty() ? QStringLiteral("S") : base;
            // Totals add the rounded amounts, so they agree with what the grid shows. Three ME
            // amounts of 1 at a factor of 0.333 give 0.33 each and a total of 0.99, where adding
            // first would give 1.00.
            totalML = RedondeaMonedaLocal(totalML + ml);
            totalME = Redondea2(totalME + me);
        }
        rs.Close();
        return;
    }
    rs.Close();
    const bool p = Proveedor(tipo);
    // "N" holds until the account's record says otherwise, so an account that cannot be read ends
    // with a blank grid.
    QString calcula = QStringLiteral("N");
    if (Abrir(rs, (p ? QStringLiteral("SELECT CALCPIBPR FROM PROVEEDO WHERE NUMERO=") : QStringLiteral("SELECT CALCPIBPR FROM CLIENTES WHERE NUMERO="))
                      + Comillas(entidad)))
        calcula = rs.Texto(QStringLiteral("CALCPIBPR")).trimmed();
    rs.Close();
    ArmaPercepcionesEntrega(tipo, entidad, entrega, calcula, grilla);
}

// Has two modes. With combina "S" the stored values are merged into the grid as it stands,
// matching by jurisdiction: name and minimum are kept, and grid rows with no stored counterpart
// are not touched. Otherwise the grid is resized and filled from its first row.
void CargaPercepcionesComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                                  const QString& codigo, TablaTexto& grilla, const QString& combina)
{
    const bool combinar = combina == QLatin1String("S");
    if (!combinar) grilla.Redim(CantidadRenglonesPercepcion(tipo, entidad, nroInterno, codigo), 8);
    Recordset rs;
    AbrirComprobante(rs, tipo, entidad, nroInterno, codigo);
    int siguiente = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString jurisdiccion = rs.Texto(QStringLiteral("JURISDICCION")).trimmed();
        int f = -1;
        if (combinar) {
            // The match is exact and the stored code is trimmed, so column 0 must hold trimmed
            // codes.
            for (int r = 0; r <= grilla.UBoundFilas(); ++r)
                if (grilla(r, 0) == jurisdiccion) {
                    f = r;
                    break;
                }
            // A stored jurisdiction that the grid does not have is passed over, not added.
            if (f < 0) continue;
            grilla(f, 2) = rs.Texto(QStringLiteral("SITUACION")).trimmed();
        } else {
            f = siguiente++;
            if (f > grilla.UBoundFilas()) break;
            Columnas0a3(grilla, f, rs);
        }
        grilla(f, 4) = Numero(rs, QStringLiteral("ALICUOTA"));
        grilla(f, 5) = Numero(rs, QStringLiteral("IMPORTEML"));
        grilla(f, 6) = Numero(rs, QStringLiteral("IMPORTEME"));
        grilla(f, 7) = Coeficiente(rs);
        const QString base = rs.Texto(QStringLiteral("BASECALCULO")).trimmed();
        grilla(f, 8) = base.isEmpty() ? QStringLiteral("S") : base;
    }
    rs.Close();
}

// Replaces the voucher's stored perceptions: delete first, then one insert for each row worth
// keeping. It stops at the first failure, so false may leave the voucher with just part of its
// rows.
bool GrabaPercepcionesComprobante(const QString& tipo, const QString& entidad, const QString& nroInterno,
                                  const QString& codigo, const TablaTexto& grilla)
{
    const QString t = TablaComprobante(tipo), col = ColumnaEntidad(tipo);
    if (!RutinasBaseDatos::Ejecutar(SentenciaDeleteFrom + QLatin1Char(' ') + t + QStringLiteral(" WHERE ") + col
                                        + QStringLiteral(" = ") + Comillas(entidad) + QStringLiteral(" AND NROINTERNO = ")
                                        + Comillas(nroInterno) + QStringLiteral(" AND CODIGO = ") + Comillas(codigo),
                                    ConexionGestion, QStringLiteral("Eliminando Percepciones")))
        return false;
    // AlicuotaSituacion gives 0 for these situations. Their rows are stored even without amounts,
    // so that the situation stays on record; other rows with both amounts 0 are left out.
    static const QString sinPercepcion = QStringLiteral("349");
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        if (grilla(f, 0).trimmed().isEmpty()) continue;
        const QString situacion = grilla(f, 2).trimmed();
        const double ml = ValorNumerico(grilla(f, 5)), me = ValorNumerico(grilla(f, 6));
        if (ml == 0 && me == 0 && !(situacion.size() == 1 && sinPercepcion.contains(situacion))) continue;
        // A blank or 0 coefficient is stored as 100, the same reading Coeficiente makes when
        // loading.
        const double coef = ValorNumerico(grilla(f, 7));
        const QString sql = QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (") + col
            + QStringLiteral(",NROINTERNO,CODIGO,JURISDICCION,SITUACION,ALICUOTA,IMPORTEML,IMPORTEME,COEFICIENTE,BASECALCULO) VALUES (")
            + Comillas(entidad) + QLatin1Char(',') + Comillas(nroInterno) + QLatin1Char(',') + Comillas(codigo)
            + QLatin1Char(',') + Comillas(grilla(f, 0)) + QLatin1Char(',') + Comillas(situacion) + QLatin1Char(',')
            + NumeroSQL(ValorNumerico(grilla(f, 4))) + QLatin1Char(',') + NumeroSQL(ml) + QLatin1Char(',') + NumeroSQL(me)
            + QLatin1Char(',') + (coef == 0 ? QStringLiteral("100") : NumeroSQL(coef)) + QLatin1Char(',')
            + Comillas(grilla(f, 8)) + QLatin1Char(')');
        if (!RutinasBaseDatos::Ejecutar(sql, ConexionGestion, QStringLiteral("Grabando Percepciones"))) return false;
    }
    return true;
}

// Blanks the two amount columns and leaves jurisdiction, situation, aliquot and coefficient in
// place, so the same grid can be calculated again.
void LimpiaColumnasPercepcion(TablaTexto& grilla)
{
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        grilla(f, 5).clear();
        grilla(f, 6).clear();
    }
}

// Applies AlicuotaSituacion to the account's set-up row for the jurisdiction, without regard to
// the delivery. It gives 0 when the query fails.
double LeeAlicuotasPercepcion(const QString& tipo, const QString& entidad, const QString& jurisdiccion)
{
    const QString t = TablaSetup(tipo);
    Recordset rs;
    double alicuota = 0;
    if (Abrir(rs, QStringLiteral("SELECT ") + t + QStringLiteral(".*,TABLAS.FUNCION FROM ") + t + QStringLiteral(",TABLAS WHERE ")
                      + t + QLatin1Char('.') + ColumnaEntidad(tipo) + QLatin1Char('=') + Comillas(entidad)
                      + QStringLiteral(" AND JURISDICCION=") + Comillas(jurisdiccion) + Union(t) + QStringLiteral(" ORDER BY ")
                      + t + QStringLiteral(".JURISDICCION")))
        alicuota = AlicuotaSituacion(tipo, rs.Texto(QStringLiteral("SITUACION")).trimmed(),
                                     rs.Numero(QStringLiteral("ALICUOTALOCAL")), rs.Numero(QStringLiteral("ALICUOTAMULTI")),
                                     rs.Texto(QStringLiteral("FUNCION")));
    rs.Close();
    return alicuota;
}

// Resolves the kind held in column 8. With total 121, base 100, importeG 80 and extra 5, "T" gives
// 121, "I" 105, "G" 80, and any other kind, "S" included, the base of 100.
double BaseCalculoPercepcion(const QString& tipo, double total, double base, double importeG, double extra)
{
    if (tipo == QLatin1String("T")) return total;
    if (tipo == QLatin1String("I")) return base + extra;
    if (tipo == QLatin1String("G")) return importeG;
    return base;
}

// Works out one grid row from importes: element 0 is the base, 1 the total, 2 the base with
// internal taxes and 3 the amount for kind "G"; a missing element counts as 0. The result is
// neither rounded nor written to column 5, which is left to the caller.
double CalculaPercepcionJurisdiccion(const QString& tipo, int fila, const std::vector<double>& importes,
                                     TablaTexto& grilla, const QString& clave1, const QString& clave2)
{
    if (grilla(fila, 0).trimmed().isEmpty()) return 0;
    auto imp = [&](size_t i) { return i < importes.size() ? importes[i] : 0.0; };
    // kind "I": the taxed base plus internal taxes (element 2)
    const double base = BaseCalculoPercepcion(grilla(fila, 8).trimmed(), imp(1), imp(0), imp(3), imp(2) - imp(0));
    const double coeficiente = ValorNumerico(grilla(fila, 7));
    // A base of 1000 at 3 per cent with a coefficient of 50 gives 15.
    double percepcion = base * (ValorNumerico(grilla(fila, 4)) / 100.0) * (coeficiente / 100.0);
    double alicuota = 0;
    if (InstalacionConAlicuotas()
        && AlicuotaInstalacion(tipo, grilla(fila, 0).trimmed(), grilla(fila, 2).trimmed(), clave1, clave2, alicuota)) {
        // The installation's aliquot also goes into the grid, because BaseImplicita later divides
        // by column 4 and would find a wrong base with the former rate.
        grilla(fila, 4) = TextoImporte(alicuota);
        percepcion = base * (alicuota / 100.0) * (coeficiente / 100.0);
    }
    return percepcion;
}

// Works in two passes: it voids the grid rows whose base does not pass the minimum and then, if
// there were any, recalculates the lines with the rows that remain. On entry totales include
// percepciones, and on return they include the new ones. For each line a, b and c add up to the
// base, c alone serves kind "G" and d is the extra of kind "I".
void AjustaPercepcionesMinimo(const QString& tipo, const QString& moneda, double cotizacion, TablaTexto& grilla,
                              std::vector<double>& totales, std::vector<double>& percepciones,
                              const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                              const std::vector<double>& d, const TablaTexto& renglones, ClsArticulo& registro,
                              const QString& clave)
{
    const bool extranjera = moneda == QLatin1String("E");
    bool anulada = false;
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        if (grilla(f, 0).trimmed().isEmpty() || ValorNumerico(grilla(f, 4)) == 0) continue;
        const double implicita = BaseImplicita(grilla, f, moneda, cotizacion);
        // The base must exceed the minimum, as an equal one is voided: 30 at 3 per cent implies
        // 1000, which does not pass a minimum of 1000.
        if (RedondeaMonedaLocal(ValorNumerico(grilla(f, 3))) >= RedondeaMonedaLocal(implicita)) {
            grilla(f, 4) = QStringLiteral("0");
            // This exact text is also the mark by which the second pass skips the row, so its form
            // matters.
            grilla(f, 5) = QStringLiteral("0");
            anulada = true;
        }
    }
    // With nothing voided the lines keep their figures, free of differences from a second
    // rounding.
    if (!anulada) return;
    auto v = [](const std::vector<double>& x, int i) { return i < static_cast<int>(x.size()) ? x[static_cast<size_t>(i)] : 0.0; };
    // Bounded by the shortest of the three; UBoundFilas is the last index, hence the + 1. The
    // vectors a to d may be shorter still, and the lambda v reads 0 past their end.
    const int lineas = std::min<int>(static_cast<int>(std::min(totales.size(), percepciones.size())), renglones.UBoundFilas() + 1);
    for (int i = 0; i < lineas; ++i) {
        const QString articulo = renglones(i, 1).trimmed();
        if (articulo.isEmpty() || percepciones[static_cast<size_t>(i)] == 0) continue;
        // The old perception comes out first, or kind "T" would charge the new one on top of it. A
        // total of 1030 with a perception of 30 goes back to 1000.
        double total = RedondeaLinea(totales[static_cast<size_t>(i)] - percepciones[static_cast<size_t>(i)], extranjera);
        double nueva = 0;
        QString impuesto;
        bool impuestoLeido = false;
        for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
            if (grilla(f, 0).trimmed().isEmpty() || grilla(f, 5) == QLatin1String("0")) continue;
            const double base = BaseCalculoPercepcion(grilla(f, 8).trimmed(), total, v(a, i) + v(b, i) + v(c, i), v(c, i), v(d, i));
            double alicuota = ValorNumerico(grilla(f, 4));
            if (tipo == QLatin1String("C") && InstalacionConAlicuotas()) {
                // The article is read at most once per line, and just when a row that is still
                // active needs it.
                if (!impuestoLeido) {
                    // the article's tax code is the last key part of its installation aliquots
                    if (!registro.ConexionActiva()) registro.ConexionActiva(ConexionGestion);
                    impuesto = registro.Leer(articulo, false) ? registro.IMPUESTOS().trimmed() : QString();
                    impuestoLeido = true;
                }
                double propia = 0;
                if (AlicuotaInstalacion(tipo, grilla(f, 0).trimmed(), grilla(f, 2).trimmed(), clave, impuesto, propia))
                    alicuota = propia;
            }
            nueva += base * alicuota / 100.0 * ValorNumerico(grilla(f, 7)) / 100.0;
        }
        // The line's perception is kept unrounded; rounding is applied to the total that includes
        // it.
        percepciones[static_cast<size_t>(i)] = nueva;
        totales[static_cast<size_t>(i)] = RedondeaLinea(total + nueva, extranjera);
    }
}

// Adds column 5 of the rows whose implied base is strictly above the minimum, the opposite of the
// test in AjustaPercepcionesMinimo, and leaves the grid unchanged.
double SumaPercepcionesSobreMinimo(const QString& moneda, double cotizacion, const TablaTexto& grilla)
{
    double suma = 0;
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        if (grilla(f, 0).trimmed().isEmpty() || ValorNumerico(grilla(f, 4)) == 0) continue;
        if (RedondeaMonedaLocal(ValorNumerico(grilla(f, 3))) < RedondeaMonedaLocal(BaseImplicita(grilla, f, moneda, cotizacion)))
            suma += ValorNumerico(grilla(f, 5));
    }
    return suma;
}

// Spreads the grid over fixed slots: up to five pairs of amounts, their names in textos 32 to 36,
// and the totals in 61 and 62. In pairs and totals alike, the first figure is in the issuing
// currency and the second in the other one.
void DistribuyePercepciones(const QString& monedaComprobante, const QString& monedaEmision, const TablaTexto& grilla,
                            double cotizacion, double importe, std::vector<double>& numericos,
                            std::vector<QString>& textos, const QString& ambasMonedas)
{
    // Slot pairs in order of use: the first perception goes to 47 and 48, the second to 35 and 36,
    // and so on.
    static const int pares[5][2] = {{47, 48}, {35, 36}, {37, 38}, {67, 68}, {69, 70}};
    // The vectors are sized before the slots are cleared, and clearing comes before the exit on
    // importe 0, so no figures of an earlier voucher remain.
    Asegura(numericos, 70);
    Asegura(textos, 36);
    for (int n : {35, 36, 37, 38, 47, 48, 61, 62, 67, 68, 69, 70}) numericos[static_cast<size_t>(n)] = 0;
    for (int n = 32; n <= 36; ++n) textos[static_cast<size_t>(n)].clear();
    struct Fila { QString nombre; double ml, me; };
    std::vector<Fila> trabajo;
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        const double ml = ValorNumerico(grilla(f, 5)), me = ValorNumerico(grilla(f, 6));
        if (ml != 0 || me != 0) trabajo.push_back({grilla(f, 1).trimmed(), ml, me});
    }
    // importe only works as a switch here: with 0 the slots stay cleared.
    if (importe == 0) return;
    // an exchange rate of 0 is never divided by: the converted amount is 0
    auto divide = [&](double x) { return cotizacion == 0 ? 0.0 : x / cotizacion; };
    double suma5 = 0, suma6 = 0;
    for (const auto& t : trabajo) {
        suma5 += t.ml;
        suma6 += t.me;
    }
    std::vector<std::pair<double, double>> par;
    double t61 = 0, t62 = 0;
    // Without "S", column 5 alone is used: it holds the amount in the voucher's currency and the
    // other figure comes from the rate. A voucher in "E" issued in "L" with an amount of 5 at a
    // rate of 1000 gives the pair 5000 and 5.
    if (ambasMonedas != QLatin1String("S")) {
        const bool emisionLocal = monedaEmision == QLatin1String("L");
        for (const auto& t : trabajo) {
            const double p = t.ml;
            if (!emisionLocal) par.push_back(monedaComprobante != QLatin1String("E") ? std::make_pair(divide(p), p) : std::make_pair(p, p * cotizacion));
            else par.push_back(monedaComprobante != QLatin1String("L") ? std::make_pair(p * cotizacion, p) : std::make_pair(p, divide(p)));
        }
        // The totals convert the sum of the amounts rather than adding up the converted pairs.
        if (!emisionLocal) {
            t61 = monedaComprobante != QLatin1String("E") ? divide(suma5) : suma5;
            t62 = t61 * cotizacion;
        } else {
            t61 = monedaComprobante != QLatin1String("L") ? suma5 * cotizacion : suma5;
            t62 = divide(t61);
        }
    } else {
        // With "S" both columns already hold their own amounts, so they are just put in issuing
        // order and the rate is not used.
        const bool emisionLocal = monedaEmision == QLatin1String("L");
        for (const auto& t : trabajo) par.push_back(emisionLocal ? std::make_pair(t.ml, t.me) : std::make_pair(t.me, t.ml));
        t61 = emisionLocal ? suma5 : suma6;
        t62 = emisionLocal ? suma6 : suma5;
    }
    numericos[61] = t61;
    numericos[62] = t62;
    // There are five places; further perceptions have no slot but are already included in totals
    // 61 and 62. par and trabajo share their index, which is how a name finds its amounts.
    for (size_t i = 0; i < par.size() && i < 5; ++i) {
        numericos[static_cast<size_t>(pares[i][0])] = par[i].first;
        numericos[static_cast<size_t>(pares[i][1])] = par[i].second;
        if (par[i].first != 0 || par[i].second != 0) textos[32 + i] = trabajo[i].nombre;
    }
}

double SumaColumna(const TablaTexto& tabla, int columna)
{
    double s = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) s += ValorNumerico(tabla(f, columna));
    return s;
}

// Counts and adds the rows marked in column 0, where a mark is 1 or -1, the numeric form of True
// in Visual Basic. The table is therefore a selection grid, not one with jurisdictions in that
// column.
void TotalizaGrillaPercepciones(ControlGrillaTasas& control, const TablaTexto& tabla, int columna)
{
    int cantidad = 0;
    double suma = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        const QString m = tabla(f, 0).trimmed();
        if (m != QLatin1String("1") && m != QLatin1String("-1")) continue;
        ++cantidad;
        suma += ValorNumerico(tabla(f, columna));
    }
    // Rounding first turns a tiny floating-point remainder into 0, so the test below leaves the
    // footer blank.
    suma = RutinasGenerales::RedondeaDecimales(suma, 4);
    control.Pies[1] = QStringLiteral("Total ") + QString::number(cantidad) + QStringLiteral(" Pcia(s)");
    control.AlineacionPies[1] = 2;
    control.Pies[columna] = suma == 0 ? QString() : TextoConMascara(suma, control.Formatos.value(columna));
    control.AlineacionPies[columna] = control.Alineaciones.value(columna, 0);
    // The refresh hook is optional and runs last, once the footers and their alignment are set.
    if (control.Refrescar) control.Refrescar();
}

} // namespace RutinasZebrio
