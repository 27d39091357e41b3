/*
 * Builds the SQL behind a data grid, opens it, binds the rows, and then sorts, filters, formats
 * and exports what the grid shows. A statement travels as four texts (base, condition, filter,
 * order) that ArmaSentencia joins; the filter and order texts belong to the caller and are put
 * back when the engine refuses a change. Sorts and filters either work on the recordset in memory
 * or reopen the query through AbreComun, depending on the cursor location and the origin of the
 * rows. Looks come from two registry levels: AplicaConfiguracionGeneral fills the shared
 * ConfiguracionGrillas, IniciaGrilla copies it to a grid, and AplicaConfiguracion then lays that
 * grid's own saved layout on top, so the three must run in that order. The rest serves grids fed
 * from arrays, keyboard movement, help lists, menu state and the clipboard.
 */
#include "grids/RutinasGrilla.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace CI = ConstantesInicio;
using Interfaz::MsgBox;

namespace RutinasGrilla {

// May stay empty: callers test it first, and without it the grid is refreshed or filled but gets
// no focus.
std::function<void(Grilla&)> PonerFocoGrilla;
// May stay empty as well; AjustaColumnas then estimates widths from the length of the texts.
std::function<void(Grilla&, int)> AutoAjustaColumna;
// Shared by all grids: written by AplicaConfiguracionGeneral and read by IniciaGrilla, so a grid
// started before the first load gets the type's built-in defaults.
TipoConfiguracionGrillas ConfiguracionGrillas;

namespace {

QString T(const QString& s) { return s.trimmed(); }

// Number as the original's Str writes it: point decimals, a leading blank
// for non-negative values.
QString StrVb(double v)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as " 0.3". Negative
    // values carry their sign in place of the blank, as in "-3".
    QString s = QString::number(v, 'g', 15);
    return v >= 0 ? QLatin1Char(' ') + s : s;
}

// An empty code is a valid case: ClaveGrilla and SeccionGeneral then leave out the user level, and
// layouts are kept without an owner.
QString UsuarioCodigo() { return T(RutinasGenerales::UsuarioActual.Codigo); }

// Positions count from 1, not from 0 as in QString; the cutting of dates and packed layouts below
// depends on it.
QString Trozo(const QString& s, int desde, int largo) { return Vb::Mid(s, desde, largo); }

// Ends the hourglass that AbreComun starts, so each way out of that function has to pass through
// here or the pointer stays busy.
void Fin()
{
    Interfaz::DoEvents();
    Interfaz::RelojArena(false);
}

} // namespace

// ================================================================ query and refresh

QString ArmaSentencia(const QString& base, const QString& condicion, QString& filtro, const QString& orden)
{
    // The trimmed copies are for the tests; the edits below are made on filtro itself, which is
    // how the caller receives the corrected filter.
    const QString c = T(condicion), f = T(filtro);
    const QString where = QStringLiteral("WHERE "), andp = QStringLiteral("AND ");
    // Two WHERE words in one statement would be a syntax error, so the filter's first one becomes
    // an AND. With "WHERE A=1" and " WHERE B=2" the filter turns into " AND   B=2". The padding
    // keeps the length at six characters.
    if (!c.isEmpty() && !f.isEmpty() && c.contains(where) && f.contains(where)) {
        const int p = filtro.indexOf(where);
        filtro.replace(p, 6, QStringLiteral("AND   "));
    } else if (c.isEmpty() && !f.isEmpty() && !filtro.contains(where) && filtro.contains(andp)) {
        // The opposite case: the filter was written to follow a condition that is now empty, so
        // its first AND has to open the clause. " AND B=2" becomes "  WHERE B=2"; p + 4 skips the
        // four characters of "AND ". The match is case sensitive and takes the first AND, so the
        // filter must begin with it.
        const int p = filtro.indexOf(andp);
        filtro = filtro.left(p) + QStringLiteral(" WHERE ") + filtro.mid(p + 4);
    }
    // An empty part leaves an extra blank between its neighbours, which SQL ignores.
    return T(base) + QLatin1Char(' ') + c + QLatin1Char(' ') + T(filtro) + QLatin1Char(' ') + T(orden);
}

namespace {
// The one path by which the AbreConsultaGrilla forms bind a query to a grid. True means that the
// open was accepted, not that there are rows: a recordset that comes back closed also gives true,
// with the grid unbound and the clone emptied.
bool AbreComun(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base, const QString& condicion,
               QString& filtro, const QString& orden, RecordsetGrilla* clon, bool fatal)
{
    Interfaz::RelojArena(true);
    // ArmaSentencia rewrites the filter it is given, so it works on a copy; the caller's text
    // changes only once the open has succeeded.
    QString f = filtro;
    const QString sql = ArmaSentencia(base, condicion, f, orden);
    // Opening into a separate recordset keeps rs and the grid's present rows intact when the
    // statement fails.
    RecordsetGrilla nuevo;
    if (!RecordsetGrilla::Abrir(nuevo, sql, CI::TipoCursorDatos, CI::UbicacionCursorDatos, con, fatal)) {
        Fin();
        return false;
    }
    filtro = f;
    rs = nuevo;
    if (!rs.IsOpen()) {
        grilla.Desenlaza();
        if (clon) *clon = RecordsetGrilla();
    } else {
        // The clone is taken from the new rows in the same step as the binding, so that both
        // describe the same query; a null pointer means that the caller wants none.
        if (clon) *clon = rs.Clone();
        grilla.Enlaza(rs);
    }
    grilla.Tag = QStringLiteral("*");
    Fin();
    return true;
}
} // namespace

bool AbreConsultaGrilla(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                        const QString& condicion, QString& filtro, const QString& orden, RecordsetGrilla* clon,
                        bool fatal)
{
    return AbreComun(grilla, rs, con, base, condicion, filtro, orden, clon, fatal);
}

// Takes the same route through AbreComun as the plain open, with fatal fixed at true.
bool AbreConsultaGrillaAsincronica(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                                   const QString& condicion, QString& filtro, const QString& orden,
                                   RecordsetGrilla* clon)
{
    // the open returns at once: the rows arrive as the grid asks for them
    return AbreComun(grilla, rs, con, base, condicion, filtro, orden, clon, true);
}

// Keeps the parts of the query together in one object: a successful open rewrites c.Filtro and
// c.Recordset in place, and c.Clon is refreshed only when ConClon is set.
bool AbreConsultaGrilla(Grilla& grilla, ConsultaGrilla& c, clsConexion& con, bool fatal)
{
    return AbreComun(grilla, c.Recordset, con, c.Base, c.Condicion, c.Filtro, c.Orden, c.ConClon ? &c.Clon : nullptr,
                     fatal);
}

void RefrescaGrilla(RecordsetGrilla& rs, Grilla& grilla, clsConexion& con, const QString& base,
                    const QString& condicion, const QString& filtro, const QString& orden, RecordsetGrilla* clon)
{
    // Joined here without ArmaSentencia, so WHERE and AND are not adjusted: filtro must arrive in
    // the form in which the last successful open left it.
    const QString sql = T(base) + QLatin1Char(' ') + T(condicion) + QLatin1Char(' ') + T(filtro) + QLatin1Char(' ')
                        + T(orden);
    Interfaz::RelojArena(true);
    Interfaz::DoEvents();
    // The place on screen has to be read before the rows are replaced. With the current record at
    // position 25 shown in grid row 4, top is 21, the record on the first visible line.
    const int offset = grilla.Row();
    const int top = rs.AbsolutePosition() - offset;
    // Without an open recordset, a grid row and a current record there is no place to return to,
    // so the rows are left alone; the tag and the focus below are still dealt with.
    if (rs.IsOpen() && offset >= 0 && rs.AbsolutePosition() > 0) {
        bool ok = false;
        // Location 3 is ADO's client cursor, whose rows can be read again in place. Other
        // locations, and the base type "MYSQL UNIX", run the statement again with the same cursor
        // type and location.
        if (rs.CursorLocation() == 3 && T(con.TipoDeBase()).toUpper() != QLatin1String("MYSQL UNIX")) {
            ok = rs.Requery();
        } else {
            RecordsetGrilla nuevo;
            ok = RecordsetGrilla::Abrir(nuevo, sql, rs.CursorType(), rs.CursorLocation(), con, false);
            // Replaced only on success, so that a failed reopen leaves the old rows in the grid.
            if (ok) rs = nuevo;
        }
        if (ok) {
            if (clon) *clon = rs.Clone();
            grilla.Enlaza(rs);
            // Goes to the first visible record and then down to the current one: 21 and then 4
            // more is 25 again, with 20 as the first visible row counted from zero. If rows have
            // gone and the move runs off the end, one step back lands on a record.
            rs.SetAbsolutePosition(top);
            rs.Move(offset);
            if (rs.Eof()) rs.MovePrevious();
            grilla.PrimeraFilaVisible = std::max(0, top - 1);
            if (grilla.AlMoverActual) grilla.AlMoverActual();
        }
    }
    grilla.Tag = QStringLiteral("*");
    Interfaz::RelojArena(false);
    if (PonerFocoGrilla) PonerFocoGrilla(grilla);
}

// Joins the filter texts of all columns by AND, each as a "begins with" match, and returns a text
// that opens with WHERE, so it suits a statement that has no condition yet. Texts made of blanks
// are skipped; with none left the result is empty.
QString AgregaCondicionLike(const Grilla& grilla)
{
    QStringList partes;
    for (int i = 0; i < grilla.CantidadColumnas(); ++i) {
        const auto& c = grilla.Columna(i);
        if (T(c.FilterText).isEmpty()) continue;
        partes << c.DataField + QStringLiteral(" LIKE ") + RutinasBaseDatos::Comillas(c.FilterText + CI::ComodinDatos);
    }
    return partes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + partes.join(QStringLiteral(" AND "));
}

// Works on the texts alone: no query is run, so the rows on screen change only at the next open.
// The column texts are emptied only on a grid that has a filter bar, while filtro is emptied in
// either case.
void LimpiaOrdenFiltro(Grilla& grilla, QString& filtro)
{
    if (grilla.FilterBar) {
        for (int i = 0; i < grilla.CantidadColumnas(); ++i) grilla.Columna(i).FilterText.clear();
        grilla.AvisaColumnas();
    }
    filtro.clear();
}

// The grouping columns are dropped only in data view 2; the caller's text is emptied in any view.
void LimpiaSeleccion(Grilla& grilla, QString& texto)
{
    if (grilla.DataView == 2) {
        while (!grilla.GroupColumns.empty()) grilla.GroupColumns.pop_back();
        grilla.AvisaColumnas();
    }
    texto.clear();
}

// ================================================================ sort

QString ClaveColumna(const QString& campoDatos, const RecordsetGrilla& rs)
{
    // Puts the base table before the field, because a bare name is ambiguous in a join: "nombre"
    // read from CLIENTES gives "CLIENTES.NOMBRE". A name that already has a point is kept, and a
    // field that has no base table, such as an expression, stays bare.
    QString clave = T(campoDatos).toUpper();
    if (clave.contains(QLatin1Char('.'))) return clave;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const CampoGrilla c = rs.Campo(i);
        if (c.Name.compare(clave, Qt::CaseInsensitive) == 0 && !T(c.BaseTableName).isEmpty())
            return (T(c.BaseTableName) + QLatin1Char('.') + clave).toUpper();
    }
    return clave;
}

QString ReemplazaOrden(const QString& ordenAnterior, const QString& clausula)
{
    // The position counts from 1, with 0 for not found. In "GROUP BY X ORDER BY Y" it is 12, and
    // Left with 10 keeps "GROUP BY X", dropping the blank because the new clause brings its own. A
    // clause at position 1 or 2 has nothing before it to keep, so it is replaced whole. An empty
    // clausula thus removes the sort.
    const int p = Vb::InStr(ordenAnterior, QStringLiteral("ORDER BY"));
    if (p > 2) return Vb::Left(ordenAnterior, p - 2) + clausula;
    if (p == 0) return ordenAnterior + clausula;
    return clausula;
}

namespace {
// Takes the order in two forms: orden is the full clause for the engine, textoSort the same keys
// without the words ORDER BY for the recordset's own sort. Both must describe the same order,
// since the cursor location decides which one is used.
bool ReabreOMemoria(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                    const QString& condicion, QString& filtro, const QString& orden, const QString& textoSort,
                    RecordsetGrilla* clon)
{
    // A client cursor holds its rows, so they are sorted where they are, without another trip to
    // the engine; the refusal text is shown here because no open will report it.
    if (rs.CursorLocation() == 3) {
        Interfaz::RelojArena(true);
        QString error;
        const bool ok = rs.SetSort(textoSort, &error);
        Interfaz::RelojArena(false);
        if (!ok) {
            MsgBox(error, Interfaz::vbCritical, QStringLiteral("Ordenar"));
            return false;
        }
        grilla.Enlaza(rs);
        return true;
    }
    // The fatal flag is false so that a refused order comes back as a result and the caller can
    // restore its text.
    return AbreConsultaGrilla(grilla, rs, con, base, condicion, filtro, orden, clon, false);
}
} // namespace

bool AplicaOrden(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                 const QString& condicion, QString& filtro, QString& orden, const QString& nuevoOrden,
                 RecordsetGrilla* clon)
{
    const QString viejo = orden;
    orden = T(nuevoOrden);
    // The comparison ignores outer blanks, so choosing the order already in force costs no query.
    if (orden == T(viejo)) return true;
    // For "ORDER BY A.X" p is 1, and cutting at p - 1 + 8 skips the eight letters of ORDER BY and
    // leaves "A.X" after trimming.
    const int p = Vb::InStr(orden, QStringLiteral("ORDER BY"));
    // without an ORDER BY clause the rows go back to the query's own order
    const QString texto = p > 0 ? T(orden.mid(p - 1 + 8)) : QString();
    // The order text has to match what the grid shows, as later opens are built from it; hence the
    // old one returns on failure.
    if (!ReabreOMemoria(grilla, rs, con, base, condicion, filtro, orden, texto, clon)) {
        orden = viejo;
        return false;
    }
    return true;
}

// Sorts by the grid's grouping columns, in their order there. The direction comes from the global
// ComandoMenuGrilla, which must be set before the call. The result tells whether there were no
// rows to sort, not whether the sort worked.
bool OrdenaPorColumna(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                      const QString& condicion, QString& filtro, QString& orden, RecordsetGrilla* clon)
{
    bool resultado = false;
    if (!rs.IsOpen() || rs.Eof()) {
        MsgBox(QStringLiteral("No hay renglónes para ordenar"), Interfaz::vbInformation, QStringLiteral("Ordenar"));
        Interfaz::DoEvents();
        resultado = true;
    } else {
        const bool desc = RutinasGenerales::ComandoMenuGrilla == QLatin1String("DESC");
        QString clausula;
        // The first column dragged in is the main key and later ones break ties: two columns with
        // DESC give " ORDER BY T.B DESC, T.A DESC". Indexes that no longer match a column are
        // skipped; if none is left the clause stays empty and the sort is taken off.
        for (size_t k = 0; k < grilla.GroupColumns.size(); ++k) {
            const int i = grilla.GroupColumns[k];
            if (i < 0 || i >= grilla.CantidadColumnas()) continue;
            clausula += clausula.isEmpty() ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ");
            clausula += ClaveColumna(grilla.Columna(i).DataField, rs);
            if (desc) clausula += QStringLiteral(" DESC");
            grilla.Columna(i).HeadPicture = desc ? QStringLiteral("SortDown") : QStringLiteral("SortUp");
        }
        const QString viejo = orden;
        orden = ReemplazaOrden(orden, clausula);
        // Position 10, counted from 1, is the blank after " ORDER BY"; trimming it leaves just the
        // keys for a sort in memory.
        if (!ReabreOMemoria(grilla, rs, con, base, condicion, filtro, orden, T(Vb::Mid(clausula, 10)), clon))
            orden = viejo;
        grilla.AvisaColumnas();
    }
    // The command lasts for one call; left in place, it would make the next sort descending too.
    RutinasGenerales::ComandoMenuGrilla.clear();
    return resultado;
}

// Changes the heading alone: rows are not sorted, and arrows on other columns stay where they are.
// The picture is set before the width hook runs, so the hook can take it into account.
void PoneFlechaOrden(Grilla& grilla, int columna, bool descendente)
{
    if (columna < 0 || columna >= grilla.CantidadColumnas()) return;
    grilla.Columna(columna).HeadPicture = descendente ? QStringLiteral("SortDown") : QStringLiteral("SortUp");
    if (AutoAjustaColumna) AutoAjustaColumna(grilla, columna);
    grilla.AvisaColumnas();
}

// ================================================================ filters

namespace {

// A filter value written for the engine, or for the recordset's own filter
// (enMemoria): that one is read by our parser, never by an engine, so its
// literals are the plain ones, whatever the engine's escapes.
QString LiteralTexto(const QString& texto, bool enMemoria)
{
    return enMemoria ? CondicionGrilla::Literal(texto) : RutinasBaseDatos::Comillas(texto);
}

QString LiteralFecha(const QDate& d, bool enMemoria)
{
    // Both forms stand for midnight at the start of the day, which is what lets Condicion use the
    // following day as an open upper end.
    return enMemoria ? CondicionGrilla::LiteralFecha(QDateTime(d, QTime(0, 0)))
                     : RutinasBaseDatos::FechaSQLDeVariant(Vb::FechaOle(d));
}

QDate FechaTecleada(const QString& t)
{
    // Cuts by fixed positions: "05/03/2024" gives day 05 from 1, month 03 from 4 and the year from
    // the last four characters, whatever the separators are. One-digit days or months shift the
    // cut, and the parts that are then no numbers become 0, which yields an invalid date.
    return QDate(Vb::Right(t, 4).toInt(), Trozo(t, 4, 2).toInt(), Trozo(t, 1, 2).toInt());
}

// Turns one typed value into a literal according to the field's kind. Only a date can be refused;
// in that case sql is left as it was and the reason goes to error when the caller passed one.
bool ValorFiltro(const QString& texto, int tipo, bool enMemoria, QString& sql, QString* error)
{
    if (TipoCampo::EsFecha(tipo)) {
        const QString t = T(texto);
        const QDate d = FechaTecleada(t);
        // The validity test also stops days that do not exist, such as 31/02/2024, before they get
        // to the engine.
        if (t.size() < 8 || !d.isValid()) {
            if (error) *error = QStringLiteral("Fecha inválida");
            return false;
        }
        sql = LiteralFecha(d, enMemoria);
        return true;
    }
    if (TipoCampo::EsNumero(tipo)) {
        // Writing the number again through StrVb gives a decimal point whatever separator the user
        // typed; the leading blank does no harm inside a comparison.
        sql = StrVb(RutinasGenerales::ValorNumerico(texto));
        return true;
    }
    sql = LiteralTexto(texto, enMemoria);
    return true;
}

// Reads the small language of the filter bar: "v" is equality, "a | b" a range, "v | LIKE [%]" a
// beginning and "v | LIKE [%%]" a text found anywhere. Blank text gives true with an empty
// condition, which ArmaFiltros avoids by skipping such columns beforehand.
bool Condicion(const QString& clave, const QString& texto, int tipoCampo, int ubicacionCursor, bool enMemoria,
               QString& condicion, QString* error)
{
    condicion.clear();
    if (T(texto).isEmpty()) return true;
    const QString sep = QStringLiteral(" | ");
    // Only the first bar splits the text, and it needs a blank on each side, so "A|B" is one plain
    // value. The 3 in p + 3 is the length of the separator.
    const int p = texto.indexOf(sep);
    const QString primero = T(p < 0 ? texto : texto.left(p));
    const QString segundo = p < 0 ? QString() : T(texto.mid(p + 3));
    if (segundo == QLatin1String("LIKE [%]") || segundo == QLatin1String("LIKE [%%]")) {
        // The wildcard follows the cursor location and is added before quoting, so it ends up
        // inside the literal. If w is %, "AB | LIKE [%%]" searches for %AB%. The field's kind
        // plays no part here: a pattern is text even on a number or a date.
        const QString w = ubicacionCursor == 3 ? CI::ComodinDatos : CI::Comodin;
        const QString patron = segundo == QLatin1String("LIKE [%]") ? primero + w : w + primero + w;
        condicion = clave + QStringLiteral(" LIKE ") + LiteralTexto(patron, enMemoria);
        return true;
    }
    QString a, b;
    if (!ValorFiltro(primero, tipoCampo, enMemoria, a, error)) return false;
    // Uses the lower value a by reference, so ValorFiltro must have filled it by now. "10 | 20" on
    // a number gives "(K>= 10 AND K<= 20)" for a key K.
    auto rango = [&](const QString& hasta, const char* operador) {
        condicion = QStringLiteral("(") + clave + QStringLiteral(">=") + a + QStringLiteral(" AND ") + clave
                    + QLatin1String(operador) + hasta + QStringLiteral(")");
    };
    if (!segundo.isEmpty()) {
        // For dates b serves only to check the second value; the limit itself is computed again
        // one day later. "01/03/2024 | 05/03/2024" becomes from 1 March up to, but not including,
        // 6 March, which keeps the times within 5 March.
        if (!ValorFiltro(segundo, tipoCampo, enMemoria, b, error)) return false;
        // the last day counts whole: up to the next midnight, not included
        if (TipoCampo::EsFecha(tipoCampo)) rango(LiteralFecha(FechaTecleada(segundo).addDays(1), enMemoria), "<");
        else rango(b, "<=");
        return true;
    }
    // a single day matches every time of that day
    if (TipoCampo::EsFecha(tipoCampo)) rango(LiteralFecha(FechaTecleada(primero).addDays(1), enMemoria), "<");
    else condicion = clave + QStringLiteral(" = ") + a;
    return true;
}

} // namespace

// Public way to the engine form of a condition; the in-memory form is reached through ArmaFiltros.
bool CondicionFiltro(const QString& clave, const QString& texto, int tipoCampo, int ubicacionCursor,
                     QString& condicion, QString* error)
{
    return Condicion(clave, texto, tipoCampo, ubicacionCursor, false, condicion, error);
}

// Writes each column's condition twice in one pass: filtroSql for the engine, with its leading
// WHERE or AND, and filtroRecordset for the recordset's own filter, with no opening word. On false
// both may hold the columns done so far, so the caller has to discard them.
bool ArmaFiltros(const Grilla& grilla, const RecordsetGrilla& rs, const QString& condicionGrilla, QString& filtroSql,
                 QString& filtroRecordset, QString* error)
{
    filtroSql.clear();
    filtroRecordset.clear();
    for (int i = 0; i < grilla.CantidadColumnas(); ++i) {
        const auto& col = grilla.Columna(i);
        if (T(col.FilterText).isEmpty()) continue;
        // A column whose field is not in the recordset has no type from which to write its value,
        // so its text is ignored.
        const int k = rs.FieldIndex(T(col.DataField));
        if (k < 0) continue;
        QString cond, enMemoria;
        const QString clave = ClaveColumna(col.DataField, rs);
        if (!Condicion(clave, col.FilterText, rs.Campo(k).Type, rs.CursorLocation(), false, cond, error)
            || !Condicion(clave, col.FilterText, rs.Campo(k).Type, rs.CursorLocation(), true, enMemoria, error))
            return false;
        // The first piece continues the grid's own condition when that one has a WHERE, and opens
        // the clause otherwise. ArmaSentencia later corrects the word if the condition it receives
        // differs.
        if (filtroSql.isEmpty())
            filtroSql = condicionGrilla.contains(QStringLiteral("WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
        else
            filtroSql += QStringLiteral(" AND ");
        filtroSql += cond + QLatin1Char(' ');
        if (!filtroRecordset.isEmpty()) filtroRecordset += QStringLiteral(" AND ");
        filtroRecordset += enMemoria + QLatin1Char(' ');
    }
    return true;
}

// Mode "L" lifts the filter by emptying the column texts first, so the same building step yields
// an empty filter; other modes apply the texts as typed. The caller's filtro is emptied at once,
// with the old text kept for the cases that restore it.
void FiltrarGrilla(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& base,
                   const QString& condicion, QString& filtro, const QString& orden, const QString& modo,
                   RecordsetGrilla* clon)
{
    const QString viejo = filtro;
    filtro.clear();
    if (modo == QLatin1String("L")) {
        for (int i = 0; i < grilla.CantidadColumnas(); ++i) grilla.Columna(i).FilterText.clear();
        grilla.AvisaColumnas();
    }
    const bool alFinal = !rs.IsOpen() || rs.Eof();
    // A filter that matched nothing leaves the recordset at its end; the second half of the test
    // lets mode "L" go on in that state and bring the rows back. ArmaFiltros is then skipped and
    // sql stays empty.
    if (!alFinal || (!T(viejo).isEmpty() && modo == QLatin1String("L"))) {
        QString sql, textoRs, error;
        if (!alFinal && !ArmaFiltros(grilla, rs, condicion, sql, textoRs, &error)) {
            // a value that cannot be written into SQL: nothing is sent
            MsgBox(error, Interfaz::vbInformation, QStringLiteral("Filtrar"));
            filtro = viejo;
            Interfaz::DoEvents();
            return;
        }
        filtro = sql;
        // Rows read from a statement are filtered by the engine on either
        // cursor: its collation, case rules and escapes decide, as they do in
        // the plain query. Only a set with no statement behind it (an import,
        // an array) is filtered in memory.
        if (rs.CursorLocation() == 3 && !rs.DeConsulta()) {
            Interfaz::RelojArena(true);
            const bool ok = rs.SetFilter(T(textoRs), &error);
            Interfaz::RelojArena(false);
            if (!ok) {
                MsgBox(error + QStringLiteral("\r\n\r\nInstrucción de Filtro: ") + textoRs
                           + QStringLiteral("\r\n\r\nError Nº: 3001"),
                       Interfaz::vbCritical, QStringLiteral("Filtrar"));
                Interfaz::DoEvents();
                return;
            }
            grilla.Enlaza(rs);
        } else if (!AbreConsultaGrilla(grilla, rs, con, base, condicion, filtro, orden, clon, false)) {
            // the engine refused the filter: the grid and its parts stay as they were
            filtro = viejo;
        }
    } else if (modo == QLatin1String("F")) {
        MsgBox(QStringLiteral("No hay renglónes para filtrar"), Interfaz::vbInformation, QStringLiteral("Filtrar"));
    } else {
        // A single blank is trimmed away by ArmaSentencia, so the next open runs as if there were
        // no filter.
        filtro = QStringLiteral(" ");
    }
    Interfaz::DoEvents();
}

// ================================================================ layouts

QString ClaveGrilla(const QString& nombreGrilla)
{
    // The user code comes first, so each user has a separate layout: user "AB" and grid
    // "Ventas/Lista" give "AB\Ventas\Lista". Slashes become backslashes, the separator of registry
    // levels. Saving, loading and erasing must all take the key from here.
    const QString u = UsuarioCodigo();
    QString s = u.isEmpty() ? T(nombreGrilla) : u + QLatin1Char('\\') + T(nombreGrilla);
    return s.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString SeccionGeneral()
{
    const QString u = UsuarioCodigo();
    return u.isEmpty() ? QStringLiteral("Grillas") : u + QStringLiteral("\\Grillas");
}

QString AnchoLayout(double twips)
{
    // Clamped and padded so that each width takes exactly four digits, since AplicaConfiguracion
    // cuts the packed text by position: 85 gives "0085", 1474.6 gives "1475" and 12000 gives
    // "9999".
    const long w = std::lround(std::clamp(twips, 0.0, 9999.0));
    return QStringLiteral("%1").arg(w, 4, 10, QLatin1Char('0'));
}

void GuardaConfiguracion(Grilla& grilla, const QString& nombreGrilla, bool mostrarMensaje)
{
    Interfaz::RelojArena(true);
    const QString sec = ClaveGrilla(nombreGrilla);
    // The old key goes first because "Invisible" is written only when some column is hidden; a
    // leftover value would hide columns that have since been shown.
    Registry::BorraClave(sec);
    QString orden, ancho, alTit, alItem, invisible;
    // Columns are packed by index into fixed-width texts: three digits for the order, four for the
    // width, one for each alignment. Orders 2, 0 and 1 are stored as "002000001". A position over
    // 999 or an alignment of two digits would shift all that follows it.
    for (int i = 0; i < grilla.CantidadColumnas(); ++i) {
        const auto& c = grilla.Columna(i);
        orden += QStringLiteral("%1").arg(c.Order, 3, 10, QLatin1Char('0'));
        ancho += AnchoLayout(c.Width);
        alTit += QString::number(c.HeadAlignment);
        alItem += QString::number(c.Alignment);
        // The index is stored here, not the position on screen, because the loader looks the
        // column up by index.
        if (!c.Visible) invisible += QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    auto g = [&](const char* n, const QString& v) { Registry::GrabaValor(sec, QString::fromLatin1(n), v); };
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    g("Orden", orden);
    g("Ancho", ancho);
    g("AlineaTitulo", alTit);
    g("AlineaItem", alItem);
    g("Color", QString::number(grilla.BackColor));
    g("ColorAlternados", QString::number(grilla.EvenRowBackColor));
    g("HeadFont", grilla.HeadFont.Nombre);
    g("HeadBold", b(grilla.HeadFont.Negrita));
    g("HeadSize", StrVb(grilla.HeadFont.Tamanio));
    g("HeadLines", QString::number(grilla.HeadLines));
    g("RowsFont", grilla.Font.Nombre);
    g("RowsBold", b(grilla.Font.Negrita));
    g("RowsSize", StrVb(grilla.Font.Tamanio));
    g("RowDividerStyle", QString::number(grilla.RowDividerStyle));
    // A single divider style is kept for the whole grid, taken from its first column; the loader
    // gives it back to all columns.
    g("ColDividerStyle", QString::number(grilla.CantidadColumnas() > 0 ? grilla.Columna(0).DividerStyle : 0));
    g("SelectedBackColor", QString::number(grilla.SelectedBackColor));
    if (!invisible.isEmpty()) g("Invisible", invisible);
    g("AlternarEstilos", b(grilla.AlternatingRowStyle));
    Interfaz::RelojArena(false);
    if (mostrarMensaje) {
        QString m = QStringLiteral("La configuración de la grilla ") + T(nombreGrilla).toUpper()
                    + QStringLiteral("\r\nha sido guardada");
        if (!UsuarioCodigo().isEmpty()) m += QStringLiteral(" para el usuario ") + UsuarioCodigo();
        MsgBox(m, Interfaz::vbInformation, QStringLiteral("Guardar Configuración"));
    }
    Interfaz::DoEvents();
}

namespace {
// The values are compared as text: "3" is accepted, while "7" and an empty value are not, so a
// setting that was not saved leaves the present style in place.
bool EntreCeroYSeis(const QString& t) { return t >= QLatin1String("0") && t <= QLatin1String("6"); }
} // namespace

// Returns true only when a saved layout was found, but the number formats at the end are given in
// either case. Values missing from the registry leave the grid's own, apart from those cut out of
// the packed column texts.
bool AplicaConfiguracion(Grilla& grilla, const QString& nombreGrilla)
{
    bool resultado = false;
    QString colDivider;
    bool leida = false;
    if (!T(nombreGrilla).isEmpty()) {
        const QString sec = ClaveGrilla(nombreGrilla);
        auto l = [&](const char* n) { return Registry::LeerValor(sec, QString::fromLatin1(n)); };
        const QString orden = l("Orden");
        // "Orden" is the sign that a layout exists, since GuardaConfiguracion writes it for a grid
        // with at least one column; when it is empty nothing else is read.
        if (!orden.isEmpty()) {
            leida = true;
            const QString ancho = l("Ancho"), alTit = l("AlineaTitulo"), alItem = l("AlineaItem");
            const int n = grilla.CantidadColumnas();
            // Runs while a group of three digits begins inside the text: nine digits serve columns
            // 0 to 2 and stop at 3, where the start would be 10. Columns added after the layout
            // was saved therefore keep their design.
            for (int k = 0; 3 * k + 1 <= orden.size() && k < n; ++k) {
                auto& c = grilla.Columna(k);
                const int pos = int(Vb::Val(Trozo(orden, 3 * k + 1, 3)));
                // a position moves the column there, as dragging its heading would
                if (pos < n) grilla.SetOrden(k, pos);
                // A width text that ends early gives 0 for the remaining columns.
                c.Width = ancho.size() >= 4 * k + 1 ? Vb::Val(Trozo(ancho, 4 * k + 1, 4)) : 0;
                c.HeadAlignment = int(Vb::Val(Trozo(alTit, k + 1, 1)));
                c.Alignment = int(Vb::Val(Trozo(alItem, k + 1, 1)));
                if (grilla.ColumnFooters) c.FooterAlignment = c.Alignment;
            }
            const QString inv = l("Invisible");
            // Hides but does not show: a column hidden by design stays hidden even if it is
            // missing from this list. Indexes past the present column count are ignored.
            for (int k = 0; 3 * k + 1 <= inv.size(); ++k) {
                const int i = int(Vb::Val(Trozo(inv, 3 * k + 1, 3)));
                if (i < n) grilla.Columna(i).Visible = false;
            }
            const QString hf = l("HeadFont"), hs = l("HeadSize"), hb = l("HeadBold");
            if (!T(hf).isEmpty()) {
                grilla.HeadFont.Nombre = hf;
                // Footers have no saved font of their own at this level, so they follow the
                // headings.
                if (grilla.ColumnFooters) grilla.FooterFont.Nombre = hf;
            }
            if (!T(hs).isEmpty()) {
                grilla.HeadFont.Tamanio = Vb::Val(hs);
                if (grilla.ColumnFooters) grilla.FooterFont.Tamanio = Vb::Val(hs);
            }
            if (!T(hb).isEmpty()) {
                grilla.HeadFont.Negrita = T(hb) == QLatin1String("1");
                if (grilla.ColumnFooters) grilla.FooterFont.Negrita = grilla.HeadFont.Negrita;
            }
            const QString rf = l("RowsFont"), rsz = l("RowsSize"), rb = l("RowsBold");
            if (!T(rf).isEmpty()) grilla.Font.Nombre = rf;
            if (!T(rsz).isEmpty()) grilla.Font.Tamanio = Vb::Val(rsz);
            if (!T(rb).isEmpty()) grilla.Font.Negrita = T(rb) == QLatin1String("1");
            // Copied after the row font has been read; done earlier, the filter bar would keep the
            // former one.
            if (grilla.FilterBar) grilla.FilterBarFont = grilla.Font;
            // The "0" in front turns a missing value into 0, which the next test rejects; only 1
            // or 2 heading lines are accepted.
            const int v = int(Vb::Val(QStringLiteral("0") + l("HeadLines")));
            if (v > 0 && v < 3) grilla.HeadLines = v;
            const QString color = l("Color"), alt = l("ColorAlternados");
            if (!T(color).isEmpty()) grilla.BackColor = qint64(Vb::Val(color));
            if (!T(alt).isEmpty()) grilla.EvenRowBackColor = qint64(Vb::Val(alt));
            const QString rds = l("RowDividerStyle");
            if (EntreCeroYSeis(rds)) grilla.RowDividerStyle = int(Vb::Val(rds));
            const QString sel = l("SelectedBackColor"), altern = l("AlternarEstilos");
            if (!T(sel).isEmpty()) grilla.SelectedBackColor = qint64(Vb::Val(sel));
            if (!T(altern).isEmpty()) grilla.AlternatingRowStyle = T(altern) == QLatin1String("1");
            colDivider = l("ColDividerStyle");
            resultado = true;
        }
    }
    // Fields that keep their format even if the caption mentions ML or ME, because the caption
    // rules below would otherwise give them an amount mask.
    static const QStringList cuentas = {QStringLiteral("IMPUTACML"), QStringLiteral("IMPUTACME"), QStringLiteral("CCOSTOSML"),
                                        QStringLiteral("CCOSTOSME"), QStringLiteral("IMPCOMPRA"), QStringLiteral("IMPVENTA"),
                                        QStringLiteral("CCCOMPRA"),  QStringLiteral("CCVENTAS"),  QStringLiteral("IMPCOSTVTA"),
                                        QStringLiteral("COSCOSTVTA")};
    for (int i = 0; i < grilla.CantidadColumnas(); ++i) {
        auto& c = grilla.Columna(i);
        const QString campo = T(c.DataField).toUpper(), titulo = T(c.Caption);
        if (!cuentas.contains(campo)) {
            // Fills in a mask only where the column has none. ML is tested before ME, so a caption
            // with both takes the first mask when that mask is not empty.
            if (c.NumberFormat.isEmpty()
                && (titulo.contains(QLatin1String(" ML")) || titulo.contains(QLatin1String(" M.L."))
                    || titulo.contains(QLatin1String("M.Local"))))
                c.NumberFormat = Types::ParametrosEmpresa.MascaraImporte;
            if (c.NumberFormat.isEmpty()
                && (titulo.contains(QLatin1String(" ME")) || titulo.contains(QLatin1String(" M.E."))
                    || titulo.contains(QLatin1String("M.Ext."))))
                c.NumberFormat = Types::ParametrosEmpresa.MascaraImporte2;
            // Replaces even a format already set. Comparing eight letters stops before the
            // accented one, so "Cotización" and "Cotizacion" both match.
            if (Vb::Left(titulo, 8).toUpper() == QLatin1String("COTIZACI")) c.NumberFormat = QStringLiteral("#########0.0000");
        }
        // The saved divider is applied here, outside the loading loop, so that it reaches columns
        // beyond those stored in the layout.
        if (leida && EntreCeroYSeis(colDivider)) c.DividerStyle = int(Vb::Val(colDivider));
    }
    grilla.AvisaColumnas();
    return resultado;
}

void RestableceConfiguracion(Grilla& grilla, const QString& nombreGrilla, bool mostrarMensaje)
{
    // Only the stored layout is erased; the grid on screen keeps its look until the form is opened
    // again, as the message says.
    Registry::BorraClave(ClaveGrilla(nombreGrilla));
    if (!mostrarMensaje) return;
    QString m = QStringLiteral("La configuración de la grilla ") + T(nombreGrilla).toUpper()
                + QStringLiteral("\r\nha sido restablecida a su estado original");
    if (!UsuarioCodigo().isEmpty()) m += QStringLiteral(" para el usuario ") + UsuarioCodigo() + QLatin1Char('.');
    m += QStringLiteral("\r\n\r\nPara que los cambios tengan efecto deberá salir y volver a ingresar al formulario.");
    MsgBox(m, Interfaz::vbInformation, QStringLiteral("Restablecer Configuración"));
}

void BorraConfiguracion(const QString& nombreGrilla) { Registry::BorraClave(ClaveGrilla(nombreGrilla)); }

void GuardaConfiguracionGeneral(const Grilla& grilla)
{
    // Nothing is erased beforehand, unlike in GuardaConfiguracion: each value is written on every
    // save, so no old one can remain. The value names differ from those of a single grid's layout
    // and must match the ones in AplicaConfiguracionGeneral.
    const QString sec = SeccionGeneral();
    auto g = [&](const char* n, const QString& v) { Registry::GrabaValor(sec, QString::fromLatin1(n), v); };
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    auto n = [](qint64 v) { return QString::number(v); };
    g("HeadBackColor", n(grilla.HeadBackColor));
    g("BackColor", n(grilla.BackColor));
    g("EvenRowStyleBackColor", n(grilla.EvenRowBackColor));
    g("FilterBackColor", n(grilla.FilterBarBackColor));
    g("FooterBackColor", n(grilla.FooterBackColor));
    g("SelectedBackColor", n(grilla.SelectedBackColor));
    g("DeadAreaBackColor", n(grilla.DeadAreaBackColor));
    g("HeadFontName", grilla.HeadFont.Nombre);
    g("HeadFontBold", b(grilla.HeadFont.Negrita));
    g("HeadFontSize", StrVb(grilla.HeadFont.Tamanio));
    g("FilterBarFontName", grilla.FilterBarFont.Nombre);
    g("FilterBarFontBold", b(grilla.FilterBarFont.Negrita));
    g("FilterBarFontSize", StrVb(grilla.FilterBarFont.Tamanio));
    g("FontName", grilla.Font.Nombre);
    g("FontBold", b(grilla.Font.Negrita));
    g("FontSize", StrVb(grilla.Font.Tamanio));
    g("FooterFontName", grilla.FooterFont.Nombre);
    g("FooterFontBold", b(grilla.FooterFont.Negrita));
    g("FooterFontSize", StrVb(grilla.FooterFont.Tamanio));
    g("Appearance", n(grilla.Appearance));
    g("AlternatingRowStyle", b(grilla.AlternatingRowStyle));
    g("RowDividerStyle", n(grilla.RowDividerStyle));
    g("ColDividerStyle", n(grilla.CantidadColumnas() > 0 ? grilla.Columna(0).DividerStyle : 0));
    MsgBox(QStringLiteral("La configuración general para las grillas ha sido guardada.\r\n\r\n"
                          "Esta configuración se aplicara por defecto a todas las grillas del sistema.\r\n"
                          "Los cambios serán visibles la próxima vez que ingrese a la opción."),
           Interfaz::vbInformation, QStringLiteral("Guardar Configuración"));
}

void AplicaConfiguracionGeneral()
{
    // Starting from the defaults matters on a second load: a value that has since been erased must
    // not survive from the previous one.
    ConfiguracionGrillas = TipoConfiguracionGrillas{};
    auto& c = ConfiguracionGrillas;
    // Done before the colours are read because a bad colour returns early, and the two dependent
    // fonts must be filled by then.
    c.FilterBarFont = c.Font;
    c.FooterFont = c.Font;
    const QString sec = SeccionGeneral();
    auto l = [&](const char* n) { return Registry::LeerValor(sec, QString::fromLatin1(n)); };
    // a colour that is no number stops the reading (the values before it stay)
    auto color = [&](const char* n, qint64& destino) {
        // A missing colour counts as success and keeps the default; true here means "go on", not
        // "found".
        const QString v = l(n);
        if (v.isEmpty()) return true;
        bool ok = false;
        const qint64 x = T(v).toLongLong(&ok);
        if (!ok) return false;
        destino = x;
        return true;
    };
    // The chain stops at the first bad value, so its order is the reading order. If
    // FilterBackColor is no number, the three colours before it are kept, and the later colours,
    // the fonts and the styles stay at their defaults.
    if (!color("HeadBackColor", c.HeadBackColor) || !color("BackColor", c.BackColor)
        || !color("EvenRowStyleBackColor", c.EvenRowBackColor) || !color("FilterBackColor", c.FilterBackColor)
        || !color("FooterBackColor", c.FooterBackColor) || !color("SelectedBackColor", c.SelectedBackColor)
        || !color("DeadAreaBackColor", c.DeadAreaBackColor))
        return;
    // Each part of a font is optional. The prefix builds the value names: "HeadFont" reads
    // HeadFontName, HeadFontBold and HeadFontSize.
    auto letra = [&](const char* pref, LetraGrilla& f) {
        const QString p = QString::fromLatin1(pref);
        const QString nombre = Registry::LeerValor(sec, p + QStringLiteral("Name"));
        const QString negrita = Registry::LeerValor(sec, p + QStringLiteral("Bold"));
        const QString tam = Registry::LeerValor(sec, p + QStringLiteral("Size"));
        if (!nombre.isEmpty()) f.Nombre = nombre;
        if (!negrita.isEmpty()) f.Negrita = negrita == QLatin1String("1");
        if (!tam.isEmpty()) f.Tamanio = Vb::Val(tam);
    };
    letra("HeadFont", c.HeadFont);
    letra("Font", c.Font);
    // Copied again now that the row font is known, so that a filter bar or footer font that was
    // not saved follows the user's row font and not the default one.
    c.FilterBarFont = c.Font;
    c.FooterFont = c.Font;
    letra("FilterBarFont", c.FilterBarFont);
    letra("FooterFont", c.FooterFont);
    const QString ap = l("Appearance"), alt = l("AlternatingRowStyle"), cd = l("ColDividerStyle"),
                  rd = l("RowDividerStyle");
    // The two switches treat odd values differently: Appearance is 1 only for "1", while
    // alternating rows are on for anything but "0".
    if (!ap.isEmpty()) c.Appearance = ap == QLatin1String("1") ? 1 : 0;
    if (!alt.isEmpty()) c.AlternatingRowStyle = alt != QLatin1String("0");
    if (!cd.isEmpty() && EntreCeroYSeis(cd)) c.ColDividerStyle = int(Vb::Val(cd));
    if (!rd.isEmpty() && EntreCeroYSeis(rd)) c.RowDividerStyle = int(Vb::Val(rd));
}

void BorraConfiguracionGeneral() { Registry::BorraClave(SeccionGeneral()); }

// Gives a grid the shared looks and swaps the mask placeholders of its columns. It overwrites
// colours, fonts and dividers, so a grid's own layout has to be applied afterwards or it would be
// lost.
void IniciaGrilla(Grilla& grilla)
{
    const auto& c = ConfiguracionGrillas;
    grilla.GroupByCaption = QStringLiteral("Para ordenar, arrastre el título de la columna deseada y suéltela aquí.");
    // Zero is left alone, so a grid designed with cell tips off keeps them off.
    if (grilla.CellTips != 0) grilla.CellTips = 2;
    grilla.Appearance = c.Appearance;
    grilla.AlternatingRowStyle = c.AlternatingRowStyle;
    grilla.RowDividerStyle = c.RowDividerStyle;
    grilla.HeadBackColor = c.HeadBackColor;
    grilla.BackColor = c.BackColor;
    grilla.EvenRowBackColor = c.EvenRowBackColor;
    grilla.FilterBarBackColor = c.FilterBackColor;
    grilla.FooterBackColor = c.FooterBackColor;
    grilla.SelectedBackColor = c.SelectedBackColor;
    grilla.HighlightBackColor = c.ColorResaltado;
    grilla.DeadAreaBackColor = c.DeadAreaBackColor;
    grilla.HeadFont = c.HeadFont;
    grilla.FilterBarFont = c.FilterBarFont;
    grilla.Font = c.Font;
    grilla.FooterFont = c.FooterFont;
    const QString pais = Types::ParametrosEmpresa.Pais;
    for (int i = 0; i < grilla.CantidadColumnas(); ++i) {
        auto& col = grilla.Columna(i);
        col.DividerStyle = c.ColDividerStyle;
        // This text stands in the design for the company's voucher mask. Once replaced it no
        // longer matches, unless the mask is the same text, so later calls do not touch the
        // format.
        if (col.NumberFormat == QLatin1String("&&&&-&&&&&&&&")) {
            col.NumberFormat = Types::ParametrosEmpresa.MascaraComprobante;
            // Widths only grow: a column of 1200 is widened to 1474, while one of 1600 keeps its
            // size.
            if (pais == QLatin1String("P")) col.Width = std::max(col.Width, 1474.0);
            else if (pais == QLatin1String(" ")) col.Width = std::max(col.Width, 1425.0);
        } else if (col.NumberFormat == QLatin1String("&&&&")) {
            col.NumberFormat = Types::ParametrosEmpresa.MascaraSucursal;
            if (pais == QLatin1String("P")) col.Width = std::max(col.Width, 720.0);
        }
    }
    grilla.AvisaColumnas();
    Interfaz::DoEvents();
}

// ================================================================ arrays and keys

QString MarcaArreglo(int fila) { return fila >= 0 ? QLatin1Char(' ') + QString::number(fila) : QString::number(fila); }

// Serves a block of rows to a grid fed from an array. It starts beside the row marked by inicio,
// without repeating it, or at one end when there is no mark. Rows come in the order of travel:
// with last row 9 and a buffer of 3, going back from no mark gives 9, 8, 7, and going forward from
// " 4" gives 5, 6, 7.
void LeerDatosArreglo(const TablaTexto& arreglo, BufferFilas& buffer, const QVariant& inicio, bool anteriores)
{
    const int ultima = arreglo.UBoundFilas();
    int fila, paso;
    if (inicio.isValid() && !inicio.isNull()) {
        fila = int(Vb::Val(T(inicio.toString())));
        paso = anteriores ? -1 : 1;
    } else if (anteriores) {
        // Starts one past the end because the loop steps before it reads; the forward case uses -1
        // for the same reason.
        fila = ultima + 1;
        paso = -1;
    } else {
        fila = -1;
        paso = 1;
    }
    buffer.Marcas.clear();
    buffer.Valores.clear();
    int i = 0;
    for (; i < buffer.RowCount; ++i) {
        fila += paso;
        if (fila < 0 || fila > ultima) break;
        buffer.Marcas.push_back(MarcaArreglo(fila));
        std::vector<QString> v(buffer.ColumnCount);
        for (int j = 0; j < buffer.ColumnCount; ++j) v[j] = arreglo(fila, j);
        buffer.Valores.push_back(std::move(v));
    }
    // Fewer rows than RowCount tells the grid that it has come to the end of the array.
    buffer.FilasDevueltas = i;
}

bool GrabaDatosArreglo(TablaTexto& arreglo, const QVariant& marca, int columna, const QVariant& valor)
{
    // Marks carry the leading blank that MarcaArreglo writes, hence the trim before the number is
    // read. Rows and columns are accepted from 0 to one below the array's upper bound; outside
    // that range the array is untouched and the result is false.
    const int fila = int(Vb::Val(T(marca.toString())));
    if (fila < 0 || fila >= arreglo.UBoundFilas() || columna < 0 || columna >= arreglo.UBoundColumnas()) return false;
    arreglo(fila, columna) = valor.toString();
    return true;
}

// Turns a mark into a row index, with two different failures: -1 for no mark when new rows are not
// allowed, and -9999 for a mark out of range. With ultimaFila 10, " 3" gives 3, 10 gives -9999,
// and no mark gives 10 if new rows are allowed.
int FilaDeMarcador(int ultimaFila, const QVariant& marca, bool permitirNuevas)
{
    if (!marca.isValid() || marca.isNull()) return permitirNuevas ? ultimaFila : -1;
    const int f = int(Vb::Val(T(marca.toString())));
    return f >= 0 && f <= ultimaFila - 1 ? f : -9999;
}

// Typing a letter or digit jumps to the next row whose text in the current column begins with it.
// The search starts below the current row and does not wrap round, so repeated presses walk down
// the matches and stop at the last one.
void FiltraTeclaGrilla(int tecla, const TablaTexto& arreglo, Grilla& grilla)
{
    const QChar k = QChar(tecla).toUpper();
    // 0xD1 is Ñ, which lies outside the range A to Z.
    const bool valida = (k >= QLatin1Char('0') && k <= QLatin1Char('9')) || (k >= QLatin1Char('A') && k <= QLatin1Char('Z'))
                        || k == QChar(0xD1);
    if (!valida) return;
    const int actual = grilla.FilaActual();
    if (T(arreglo(actual, 0)).isEmpty()) return;
    for (int f = actual + 1; f <= arreglo.UBoundFilas(); ++f) {
        const QString t = T(arreglo(f, grilla.Col));
        if (!t.isEmpty() && t[0].toUpper() == k) {
            grilla.SetBookmark(MarcaArreglo(f));
            return;
        }
    }
}

int FiltraTeclaNumerica(int tecla)
{
    // Lets through backspace, minus, slash and the digits; 0 tells the caller to swallow the key.
    if (tecla == 8 || tecla == 45 || tecla == 47 || (tecla >= 48 && tecla <= 57)) return tecla;
    // Comma and point both become the configured decimal separator, so either key of the keyboard
    // will do.
    if (tecla == 44 || tecla == 46) {
        const QString s = RutinasGenerales::SeparadorDecimal.isEmpty() ? QStringLiteral(".") : RutinasGenerales::SeparadorDecimal;
        return s[0].unicode();
    }
    return 0;
}

// Makes Enter move between editable columns. With columns 1 and 3 editable, Enter goes from 1 to
// 3, and from 3 to column 1 of the next row, or to the next control at the end of the grid. An
// open cell editor keeps its Enter.
void AvanzaColumnaEnter(Grilla& grilla, int& tecla, const std::function<void()>& siguienteControl)
{
    if (tecla != 13 || grilla.EditActive) return;
    auto editable = [&](int i) {
        const auto& c = grilla.Columna(i);
        return !c.Locked && c.Visible && c.AllowFocus;
    };
    int primera = -1, ultima = -1;
    for (int i = 0; i < grilla.CantidadColumnas(); ++i)
        if (editable(i)) {
            if (primera < 0) primera = i;
            ultima = i;
        }
    // With no editable column both ends fall on column 0, so Enter pressed there still moves down
    // the rows.
    if (primera < 0) primera = ultima = 0;
    if (grilla.Col == ultima) {
        if (grilla.Row() == grilla.ApproxCount) {
            if (siguienteControl) siguienteControl();
        } else {
            grilla.SetFilaActual(grilla.FilaActual() + 1);
            grilla.Col = primera;
        }
    } else {
        for (int i = grilla.Col + 1; i <= ultima; ++i)
            if (editable(i)) {
                grilla.Col = i;
                break;
            }
    }
    // Enter has been used up here; clearing it keeps the caller from acting on it a second time.
    tecla = 0;
    if (grilla.AlMoverActual) grilla.AlMoverActual();
}

void ControlaEnterColumna(const Grilla& grilla, bool& ultimaColumna, int& tecla)
{
    // Looks only at the column right after the current one, by index: if it is hidden, the current
    // one counts as the last even when visible columns follow. Enter is passed on as 13 when there
    // is somewhere to go and cleared otherwise.
    if (grilla.Col < grilla.CantidadColumnas() - 1 && grilla.Columna(grilla.Col + 1).Visible) {
        ultimaColumna = false;
        tecla = 13;
    } else {
        ultimaColumna = true;
        tecla = 0;
    }
}

// ================================================================ looks and columns

void FormatoGrillaConsulta(Grilla& grilla)
{
    // These colours replace the ones IniciaGrilla copied from the shared settings, so this has to
    // come after it. The same holds for FormatoGrillaEdicion.
    grilla.HeadBackColor = 0xFFFF;
    grilla.BackColor = 12640511;
    grilla.AlternatingRowStyle = false;
    grilla.Appearance = 0;
    if (!grilla.Caption.isEmpty()) grilla.HeadFont.Negrita = true;
    grilla.AvisaColumnas();
}

void FormatoGrillaEdicion(Grilla& grilla)
{
    grilla.BackColor = 8438015;
    grilla.EvenRowBackColor = 12640511;
    grilla.AlternatingRowStyle = true;
    grilla.Appearance = 0;
    grilla.BorderStyle = 1;
    grilla.AvisaColumnas();
}

void AgregaColumna(Grilla& grilla, const QString& caption, const QString& campo)
{
    auto& c = grilla.AgregaColumna(caption, campo);
    c.Alignment = 2;
    c.HeadAlignment = 2;
    c.Visible = true;
    c.FilterButton = true;
    grilla.AvisaColumnas();
}

void AjustaColumnas(Grilla& grilla)
{
    for (int i = 0; i < grilla.CantidadColumnas(); ++i) {
        if (AutoAjustaColumna) {
            AutoAjustaColumna(grilla, i);
            continue;
        }
        // Without the hook the width is guessed from the longest text, caption included: 10
        // characters give 10 * 105 + 120 = 1170. Looking at no more than 200 rows bounds the work
        // on long lists, so a longer text further down may be cut.
        int largo = grilla.Columna(i).Caption.size();
        const int filas = std::min(grilla.FilasMostradas(), 200);
        for (int f = 0; f < filas; ++f) largo = std::max(largo, int(grilla.TextoCelda(f, i).size()));
        grilla.Columna(i).Width = largo * 105.0 + 120;
    }
    grilla.AvisaColumnas();
    Interfaz::DoEvents();
}

void MarcaColumnas(Grilla& grilla)
{
    for (int i = 0; i < grilla.CantidadColumnas(); ++i) grilla.Columna(i).Resaltada = true;
    grilla.AvisaColumnas();
    Interfaz::DoEvents();
}

void IniciaGrillaArreglo(Grilla& grilla, const QString& prefijo)
{
    // Goes backwards because removing a column shifts the indexes of those after it; going
    // forwards would skip the neighbour of each one removed.
    for (int i = grilla.CantidadColumnas() - 1; i >= 0; --i)
        if (grilla.Columna(i).DataField.startsWith(prefijo, Qt::CaseSensitive)) grilla.QuitaColumna(i);
}

bool IniciaColumnaArreglo(const Grilla& grilla, const QString& campo)
{
    for (int i = 0; i < grilla.CantidadColumnas(); ++i)
        if (grilla.Columna(i).DataField == campo) return true;
    return false;
}

void LeerCamposAuxiliares(const QString& tipo, Grilla& grilla)
{
    if (!CI::ConexionGestion) return;
    Recordset rs;
    const QString sql = QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE LIKE ")
                        + RutinasBaseDatos::Comillas(QStringLiteral("SI511") + tipo + CI::Comodin)
                        + QStringLiteral(" ORDER BY CLAVE");
    RutinasBaseDatos::AbrirRecordset(rs, sql, CI::TipoCursorGestion, CI::UbicacionCursorGestion, CI::ConexionGestion);
    // The rows are matched by their place in key order, not by the key itself: the first names
    // AUXILIAR1 and the fourth AUXILIAR4. A blank title leaves that column's caption but still
    // uses up its number. State 1 is ADO's open state, so a failed open skips the loop.
    for (int n = 1; n <= 4 && rs.State() == 1 && !rs.Eof(); ++n) {
        const QString titulo = T(Vb::Left(rs.Texto(QStringLiteral("FUNCION")), 14));
        if (!titulo.isEmpty())
            if (auto* c = grilla.ColumnaPorCampo(QStringLiteral("AUXILIAR") + QString::number(n))) c->Caption = titulo;
        rs.MoveNext();
    }
    rs.Close();
    grilla.AvisaColumnas();
}

// Switches a column's highlight on and off, with the state held by the caller. mantenerEstado
// applies the present state again without flipping it, for instance after the column has been
// rebuilt.
void MarcaEstiloColumna(Grilla& grilla, bool& estado, qint64 frente, qint64 fondo, const QString& campo,
                        bool mantenerEstado, const QString& patron)
{
    ColumnaDatos* c = nullptr;
    for (int i = 0; i < grilla.CantidadColumnas() && !c; ++i)
        if (grilla.Columna(i).DataField.toUpper() == campo.toUpper()) c = &grilla.Columna(i);
    // Leaves before the flip, so the caller's state does not change for a column that is not
    // there.
    if (!c) return;
    if (!mantenerEstado) estado = !estado;
    if (estado) {
        c->PatronEstilo = patron;
        c->EstiloFrente = frente;
        c->EstiloFondo = fondo;
    } else {
        c->PatronEstilo.clear();
        // -1 marks a colour as not set, as opposed to 0, which is a real colour.
        c->EstiloFrente = c->EstiloFondo = -1;
    }
    grilla.AvisaColumnas();
}

// ================================================================ help lists

bool PartesListaAyuda(const QString& tipo, const QString& texto, const QString& tipoComprobante, QString& base,
                      QString& condicion, QString& orden)
{
    // Builds the parts of a help list's query from what the user typed. All returns of false come
    // before the outputs are written, so the caller's texts are then unchanged.
    const QString w = Types::ParametrosEmpresa.ComodinAyuda.isEmpty() ? QStringLiteral("*") : Types::ParametrosEmpresa.ComodinAyuda;
    QString t = texto.isEmpty() ? w : texto;
    // The wildcard is what asks for a list: without one at either end the text is taken as a value
    // already typed, and no list is built.
    if (!t.startsWith(w) && !t.endsWith(w)) return false;
    const bool centro = Types::ParametrosEmpresa.ModoCentroCosto == QLatin1String("C");
    QString campoDesc, extra;
    if (tipo == QLatin1String("A")) {
        base = QStringLiteral("SELECT NUMERO,DESCRIP FROM ARTICULO");
        orden = QStringLiteral("ORDER BY DESCRIP,NUMERO");
        campoDesc = QStringLiteral("DESCRIP");
        if (tipoComprobante == QLatin1String("FC") || tipoComprobante == QLatin1String("PD")) extra = QStringLiteral("FACTURABLE='S'");
    } else if (tipo == QLatin1String("C")) {
        base = QStringLiteral("SELECT NUMERO,RAZONSOC FROM CLIENTES");
        orden = QStringLiteral("ORDER BY RAZONSOC,NUMERO");
        campoDesc = QStringLiteral("RAZONSOC");
        if (tipoComprobante == QLatin1String("FC") || tipoComprobante == QLatin1String("PD")) extra = QStringLiteral("FACTURABLE='S'");
    } else if (tipo == QLatin1String("P")) {
        base = QStringLiteral("SELECT NUMERO,RAZONSOC FROM PROVEEDO");
        orden = QStringLiteral("ORDER BY RAZONSOC,NUMERO");
        campoDesc = QStringLiteral("RAZONSOC");
    } else if (tipo == QLatin1String("S") || tipo == QLatin1String("N")) {
        // Cost centre lists exist only in mode "C"; account lists for a type other than "CF" have
        // the same rule below.
        if (!centro) return false;
        base = tipo == QLatin1String("S") ? QStringLiteral("SELECT CCOSTO,NOMBRE FROM CCOSTOS")
                                          : QStringLiteral("SELECT CCOSTO,NOMBRE FROM CCOSTO2");
        orden = QStringLiteral("ORDER BY NOMBRE,CCOSTO");
        campoDesc = QStringLiteral("NOMBRE");
        extra = QStringLiteral("IMPUTABLE='S' AND IMPUTABLEO='S'");
    } else if (tipo == QLatin1String("I")) {
        if (tipoComprobante == QLatin1String("CF")) {
            base = QStringLiteral("SELECT NROCUENTA,NOMCUENTA FROM PLANCTAS");
        } else {
            if (!centro) return false;
            base = QStringLiteral("SELECT NROCUENTA,NOMCUENTA FROM CUENTAS");
            extra = QStringLiteral("IMPUTABLE='S' AND IMPUTABLEO='S'");
        }
        orden = QStringLiteral("ORDER BY NOMCUENTA,NROCUENTA");
        campoDesc = QStringLiteral("NOMCUENTA");
    } else {
        return false;
    }
    condicion.clear();
    // A lone wildcard means the whole list, so there is no condition on the name. Otherwise the
    // user's wildcard is changed for the engine's: if that is %, "*GAR" searches %GAR% and "GAR*"
    // searches GAR%.
    if (t != w) {
        QString p = t;
        if (!p.startsWith(w)) p.chop(w.size());
        else p = CI::Comodin + p.mid(w.size());
        p += CI::Comodin;
        condicion = QStringLiteral("WHERE ") + campoDesc + QStringLiteral(" LIKE ") + RutinasBaseDatos::Comillas(p);
    }
    // The fixed condition opens the WHERE itself when the user asked for the whole list.
    if (!extra.isEmpty())
        condicion = condicion.isEmpty() ? QStringLiteral("WHERE ") + extra : condicion + QStringLiteral(" AND ") + extra;
    return true;
}

bool ArmoSQLListaAyuda(Grilla& grilla, RecordsetGrilla& rs, clsConexion& con, const QString& tipo,
                       QString& textoCaja, const QString& tipoComprobante, double alturaFormulario,
                       double izquierda, double arriba)
{
    const QString w = Types::ParametrosEmpresa.ComodinAyuda.isEmpty() ? QStringLiteral("*") : Types::ParametrosEmpresa.ComodinAyuda;
    // An empty box shows the wildcard to the user as well, because textoCaja belongs to the
    // caller. It is written even if no list can be built for the type.
    if (textoCaja.isEmpty()) textoCaja = w;
    QString base, condicion, orden;
    if (!PartesListaAyuda(tipo, textoCaja, tipoComprobante, base, condicion, orden)) return false;
    FormatoGrillaEdicion(grilla);
    Q_UNUSED(alturaFormulario);
    Q_UNUSED(izquierda);
    Q_UNUSED(arriba);
    QString filtro;
    // The result of the open is not looked at: true from this function means that the request was
    // a valid help list. With fatal on, the open itself deals with a failure.
    AbreConsultaGrilla(grilla, rs, con, base, condicion, filtro, orden, nullptr, true);
    AjustaColumnas(grilla);
    grilla.Col = 1;
    Interfaz::DoEvents();
    if (PonerFocoGrilla) PonerFocoGrilla(grilla);
    return true;
}

// ================================================================ columns, menu, exports

void OcultaColumnas(Grilla& grilla, const QString& comando)
{
    if (comando == QLatin1String("I")) {
        for (int i = 0; i < grilla.CantidadColumnas(); ++i) {
            auto& c = grilla.Columna(i);
            // The selection is held in positions on screen, so it is compared with Order; using
            // the index would hide the wrong columns once the user has moved some.
            if (c.Order >= grilla.SelStartCol && c.Order <= grilla.SelEndCol) c.Visible = false;
        }
    } else if (comando == QLatin1String("V")) {
        for (int i = 0; i < grilla.CantidadColumnas(); ++i) grilla.Columna(i).Visible = true;
    } else {
        return;
    }
    grilla.AvisaColumnas();
}

// Starts with all entries on except 0 and lets each rule take some away. The order of the rules is
// part of the result, because later ones overwrite earlier ones and a few turn an entry back on.
std::array<bool, 18> HabilitacionMenu(const EstadoMenuGrilla& e)
{
    std::array<bool, 18> h;
    h.fill(true);
    h[0] = false;
    if (e.DataMode != 0) {
        for (int i : {1, 2, 3, 4, 5, 13}) h[i] = false;
    }
    h[7] = e.BloqueColumnas;
    if (!e.FilterBar) h[3] = h[4] = false;
    if (e.BaseVacia) {
        for (int i : {1, 5, 3, 4}) h[i] = false;
    }
    if (e.Splits > 1 || e.NombreVacio) {
        for (int i : {7, 8, 9, 10, 11}) h[i] = false;
    }
    if (!e.RecordsetLegible || e.RecordsetAlFinal) {
        for (int i : {1, 2, 3, 5, 13}) h[i] = false;
        // Entry 4 is decided afresh: on an open recordset without rows it depends on FilterBar
        // alone, whatever the data mode or base rules said above.
        h[4] = e.RecordsetLegible && e.FilterBar;
    }
    // Gives entry 13 back after the rules above took it away: data mode 1 with two selected rows
    // and an open connection has it on, even if the recordset is closed.
    if (e.DataMode == 1 && e.FilasSeleccionadas > 0 && e.ConexionAbierta) h[13] = true;
    h[14] = h[15] = h[16] = e.FilasSeleccionadas > 0;
    h[17] = e.FilasSeleccionadas > 0 && e.ColumnaActual >= 0;
    // Has to stay last: the missing permission must win over the line that gives entry 13 back and
    // over the selection rules.
    if (e.PermisoExportar == QLatin1String("N")) {
        for (int i : {13, 14, 15, 16}) h[i] = false;
    }
    return h;
}

EstadoMenuGrilla EstadoMenu(const Grilla& grilla, const RecordsetGrilla& rs, const QString& base,
                            const QString& nombreGrilla)
{
    // Takes a plain copy of the values the menu depends on, so that HabilitacionMenu can decide
    // without touching the grid, the recordset or the connection.
    EstadoMenuGrilla e;
    e.DataMode = grilla.DataMode;
    e.BloqueColumnas = grilla.SelStartCol != -1;
    e.FilterBar = grilla.FilterBar;
    e.BaseVacia = T(base).isEmpty();
    e.Splits = grilla.Splits;
    e.NombreVacio = T(nombreGrilla).isEmpty();
    e.RecordsetLegible = rs.IsOpen();
    // A closed recordset counts as not at its end; RecordsetLegible covers that case, and Eof is
    // not asked of a closed set.
    e.RecordsetAlFinal = rs.IsOpen() && rs.Eof();
    e.FilasSeleccionadas = int(grilla.SelBookmarks.size());
    e.ColumnaActual = grilla.Col;
    e.ConexionAbierta = CI::ConexionGestion && CI::ConexionGestion->State() == 1;
    e.PermisoExportar = RutinasGenerales::UsuarioActual.PermisoExportarGrilla;
    return e;
}

// Returns column indexes. A selected block is walked by position, so it comes out in the order
// seen on screen; without one the visible columns come out in index order, which differs once
// columns have been moved.
std::vector<int> ColumnasExportacion(const Grilla& grilla)
{
    std::vector<int> r;
    if (grilla.BloqueSeleccionado()) {
        for (int p = grilla.SelStartCol; p <= grilla.SelEndCol; ++p) {
            const int i = grilla.ColumnaEnPosicion(p);
            if (i >= 0) r.push_back(i);
        }
    } else {
        for (int i = 0; i < grilla.CantidadColumnas(); ++i)
            if (grilla.Columna(i).Visible) r.push_back(i);
    }
    return r;
}

// Rows follow the order of the selection marks, not of the grid. With none selected the text has
// the headings alone, or is empty if those were not asked for.
QString TextoPortapapeles(const Grilla& grilla, bool titulos)
{
    const auto cols = ColumnasExportacion(grilla);
    QString texto;
    auto linea = [&](const std::function<QString(int)>& celda) {
        QString l;
        for (int i : cols) l += celda(i) + QLatin1Char('\t');
        // Takes off the tab after the last cell: cells A and B give "A", tab, "B". Empty cells in
        // the middle keep their tabs, so the columns stay aligned when pasted.
        if (l.size() > 1) l.chop(1);
        texto += l + QStringLiteral("\r\n");
    };
    if (titulos) linea([&](int i) { return grilla.Columna(i).Caption; });
    for (const auto& marca : grilla.SelBookmarks) {
        const int f = grilla.FilaDeMarca(marca);
        linea([&](int i) { return grilla.TextoCelda(f, i); });
    }
    return texto;
}

} // namespace RutinasGrilla
