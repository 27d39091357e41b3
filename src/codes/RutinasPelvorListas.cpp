/*
 * Fills selection lists from parameter rows, sellers and the in-memory voucher table, and turns
 * voucher types into key groups and printed names. The database lists share one path: a query,
 * often built by Rango, goes to Filas, which hands each row to a lambda that cuts the fixed
 * positions and adds an item. The voucher lookups read RutinasGenerales::TablaComprobantes
 * instead, so that table has to be loaded before they are called. Item text joins the description
 * and the code, and the position of the code differs between lists.
 */
#include "codes/RutinasPelvorListas.h"

#include "codes/FilasParametros.h"
#include "codes/RutinasZebrioPermisos.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/TablasInicio.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"
#include "platform/Interfaz.h"

#include <cmath>
#include <functional>

using RutinasBaseDatos::Comillas;
using Vb::Mid;
using Vb::Trim;

namespace RutinasPelvor {

namespace {

// Runs the query forward and calls fila once per row. If it cannot be opened the callback never
// runs, so callers simply end with no items. A return inside the callback skips that row only; it
// does not stop the reading.
void Filas(const QString& sql, const std::function<void(const Recordset&)>& fila)
{
    Recordset rs;
    if (FilasParametros::AbrirAdelante(rs, sql))
        for (; !rs.Eof(); rs.MoveNext()) fila(rs);
    rs.Close();
}

QString Clave(const Recordset& rs) { return rs.Texto(QStringLiteral("CLAVE")); }
QString Funcion(const Recordset& rs) { return rs.Texto(QStringLiteral("FUNCION")); }

// An empty list has no index 0 to select, hence the count test.
void PrimeroActual(QWidget* control)
{
    if (Controles::CantidadItems(control) > 0) Controles::Seleccionar(control, 0);
}

// Rows of a family between "SI" + family + "1" and "SI" + family + "2".
QString Rango(const QString& familia, const QString& columnas)
{
    // For family "15" the keys run from "SI151" to "SI152", so "SI15107" falls inside by text
    // order. The bounds are quoted through Comillas, but columnas is pasted in as it comes and
    // must be a column list fixed in code.
    return QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM TABLAS WHERE CLAVE>=")
        + Comillas(QStringLiteral("SI") + familia + QLatin1Char('1')) + QStringLiteral(" AND CLAVE<=")
        + Comillas(QStringLiteral("SI") + familia + QLatin1Char('2')) + QStringLiteral(" ORDER BY CLAVE");
}

// Marks sit four characters apart: mark 1 is at position 38 and mark 2 at 42. Numbering has to
// start at 1, since 0 would land on position 34, the second character of the voucher code. Case is
// ignored.
QString Marca(const QString& fila, int marca) { return Mid(fila, 34 + 4 * marca, 1).toUpper(); }

} // namespace

void CargaListasPrecios(QWidget* combo)
{
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 1);
    Filas(QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE ") + FilasParametros::Prefijo(QStringLiteral("SI201"))
              + QStringLiteral(" ORDER BY CLAVE"),
          [&](const Recordset& rs) {
              Controles::AgregarItem(combo, Trim(Mid(Funcion(rs), 1, 15)) + QLatin1Char(';') + Mid(Clave(rs), 6, 2));
          });
    // Restrictions are applied to items already in the combo, so this must follow the fill.
    RutinasZebrio::QuitaItemsRestringidos(combo, QStringLiteral("L"), 2);
}

void CargaDepositos(QWidget* lista, const QString& uso, bool seleccionar)
{
    static const QStringList usos = {QStringLiteral("LSTA"), QStringLiteral("DMOV"), QStringLiteral("DREC"),
                                     QStringLiteral("DCPR"), QStringLiteral("DFAC")};
    // Each use has its own flag column: "LSTA" reads 21, "DMOV" 22, and so on up to "DFAC" at 25.
    // An unknown use gives 0, which turns the filter off.
    const int posicion = usos.indexOf(uso) < 0 ? 0 : 21 + int(usos.indexOf(uso));
    Controles::Limpiar(lista);
    Filas(Rango(QStringLiteral("15"), QStringLiteral("TABLAS.CLAVE,TABLAS.FUNCION")), [&](const Recordset& rs) {
        const QString funcion = Funcion(rs);
        // Only an explicit "N" hides a deposit; a blank flag, or a row too short to have one,
        // leaves it visible.
        if (posicion && Mid(funcion, posicion, 1) == QLatin1String("N")) return;
        Controles::AgregarItem(lista, Trim(Mid(funcion, 1, 15)) + QLatin1Char('-') + Vb::Fijo(Mid(Clave(rs), 6, 2), 2));
        // The new item is taken to be the last one, so the list must keep insertion order; a
        // sorted control would mark the wrong entry.
        Controles::MarcarItem(lista, Controles::CantidadItems(lista) - 1, seleccionar);
    });
    PrimeroActual(lista);
}

// Works like CargaDepositos for a family chosen by the caller, but without a use filter and with
// every item marked.
void CargaRangoTablas(QWidget* lista, const QString& familia, qint16 largoCodigo, qint16 largoDescripcion)
{
    Controles::Limpiar(lista);
    Filas(Rango(familia, QStringLiteral("TABLAS.CLAVE,TABLAS.FUNCION")), [&](const Recordset& rs) {
        // The added blanks keep the code at full width when the key is short: with largoCodigo 4,
        // "SI15107" gives "07" followed by two blanks.
        const QString clave = Clave(rs) + Vb::Space(largoCodigo);
        Controles::AgregarItem(lista, Trim(Vb::Left(Funcion(rs), largoDescripcion)) + QLatin1Char('-') + Mid(clave, 6, largoCodigo));
        Controles::MarcarItem(lista, Controles::CantidadItems(lista) - 1, true);
    });
    PrimeroActual(lista);
}

// Returns the code of the first row, in key order, whose positions 21 to 28 hold the number 1, or
// an empty text when there is none.
QString CargaListaSI011()
{
    QString codigo;
    bool hallado = false;
    Filas(QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE>='SI011' AND CLAVE<'SI012' ORDER BY CLAVE"),
          [&](const Recordset& rs) {
              // Filas cannot be stopped early, so later rows are ignored here. A separate flag is
              // needed because the code found may itself be blank.
              if (hallado) return;
              if (RutinasGenerales::ValorPuntoDecimal(Mid(Funcion(rs), 21, 8)) == 1) {
                  codigo = Trim(Mid(Clave(rs), 6, 2));
                  hallado = true;
              }
          });
    return codigo;
}

void CargaVendedores(QWidget* lista)
{
    Controles::Limpiar(lista);
    Filas(QStringLiteral("SELECT NUMERO,APEYNOM FROM VENDEDOR ORDER BY NUMERO"), [&](const Recordset& rs) {
        Controles::AgregarItem(lista, Trim(rs.Texto(QStringLiteral("NUMERO"))) + QStringLiteral(" - ")
                                          + Trim(rs.Texto(QStringLiteral("APEYNOM"))));
    });
    PrimeroActual(lista);
}

void CargaVendedoresActivos(QWidget* combo, bool soloActivos)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 1);
    QString sql = QStringLiteral("SELECT NUMERO,APEYNOM FROM VENDEDOR");
    // A seller whose FECINHAB is today is still listed; one dated yesterday is not. The floor
    // drops the time of day, so the comparison is by whole days.
    if (soloActivos)
        sql += QStringLiteral(" WHERE FECINHAB IS NULL OR FECINHAB>=")
             + RutinasBaseDatos::FechaSQL(static_cast<qint32>(std::floor(Vb::Hoy())));
    sql += QStringLiteral(" ORDER BY NUMERO");
    Filas(sql, [&](const Recordset& rs) {
        Controles::AgregarItem(combo, Trim(rs.Texto(QStringLiteral("APEYNOM"))) + QLatin1Char(';')
                                          + Trim(rs.Texto(QStringLiteral("NUMERO"))));
    });
    // An empty result is reported to the user, unlike in CargaVendedores, which just leaves the
    // list empty.
    if (Controles::CantidadItems(combo) == 0)
        Interfaz::MsgBox(QStringLiteral("No existen Vendedores"), Interfaz::vbCritical, QStringLiteral("Carga de Vendedores"));
    PrimeroActual(combo);
}

// Lists the vouchers that carry an "X" in the given mark; the name comes from positions 1 to 30
// and the code from 33 and 34.
void LlenaListaComprobantes(QWidget* combo, int marca)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 1);
    for (const QString& fila : RutinasGenerales::TablaComprobantes) {
        if (Trim(fila).isEmpty()) continue;
        if (Marca(fila, marca) == QLatin1String("X"))
            Controles::AgregarItem(combo, Trim(Mid(fila, 1, 30)) + QLatin1Char(';') + Mid(fila, 33, 2));
    }
    Controles::Seleccionar(combo, -1); // the caller chooses
}

// Uses the same mark test as LlenaListaComprobantes, so a code that exists but lacks the mark
// gives an empty text, just like an unknown code.
QString NombreComprobante(const QString& codigo, int marca)
{
    for (const QString& fila : RutinasGenerales::TablaComprobantes) {
        if (Trim(fila).isEmpty()) continue;
        if (Mid(fila, 33, 2) == codigo && Marca(fila, marca) == QLatin1String("X")) return Trim(Mid(fila, 1, 30));
    }
    return {};
}

// Only tells whether a row with that prefix exists; no codes are returned or kept.
bool ListaCodigosComprobante(const QString& prefijo)
{
    Recordset rs;
    const bool hay = FilasParametros::Abrir(rs, QStringLiteral("SELECT CLAVE FROM TABLAS WHERE CLAVE ")
                                                    + FilasParametros::Prefijo(QStringLiteral("SI141") + prefijo)
                                                    + QStringLiteral(" ORDER BY CLAVE"));
    rs.Close();
    return hay;
}

// Returns the SQL text for the caller to run, not the codes. For "NC" with letter "A" it looks for
// keys starting "SI141ECA" and, if there are none, falls back to "SI141CEA".
QString CodigosComprobantePorTipo(const QString& tipo, const QString& letra)
{
    QString grupo;
    if (tipo == QLatin1String("FC") || tipo == QLatin1String("FR")) grupo = QStringLiteral("EF");
    else if (tipo == QLatin1String("ND") || tipo == QLatin1String("DJ")) grupo = QStringLiteral("ED");
    else if (tipo == QLatin1String("NC") || tipo == QLatin1String("CJ")) grupo = QStringLiteral("EC");
    else if (tipo == QLatin1String("RE") || tipo == QLatin1String("RP") || tipo == QLatin1String("DR")) grupo = QStringLiteral("ER");
    // An unknown type goes straight to "CE" without a query, because the empty test comes first.
    // The fallback itself is not checked, so the returned statement may find no rows.
    if (grupo.isEmpty() || !ListaCodigosComprobante(grupo + letra)) grupo = QStringLiteral("CE");
    return QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE ") + FilasParametros::Prefijo(QStringLiteral("SI141") + grupo + letra)
         + QStringLiteral(" ORDER BY CLAVE");
}

// Only the placeholder "#DC#" is replaced by a name derived from country, type and letter; other
// names come back trimmed. A type without a name in the country's branch gives an empty text, as
// "FR" does for Uruguay and Paraguay.
QString NombreTipoCFE(const QString& nombre, const QString& tipo, const QString& letra)
{
    if (Trim(nombre) != QLatin1String("#DC#")) return Trim(nombre);
    const QString pais = Types::ParametrosEmpresa.Pais;
    auto es = [&](std::initializer_list<const char*> tipos) {
        for (const char* t : tipos)
            if (tipo == QLatin1String(t)) return true;
        return false;
    };
    // Picks by letter: b for "B", e for "E", and otra for whatever else arrives, including an
    // empty letter.
    auto porLetra = [&](const char16_t* b, const char16_t* e, const char16_t* otra) {
        return QString::fromUtf16(letra == QLatin1String("B") ? b : letra == QLatin1String("E") ? e : otra);
    };
    if (pais == QLatin1String("U")) {
        if (es({"FC"})) return porLetra(u"e-Ticket", u"e-Factura Exportación", u"e-Factura");
        if (es({"ND"}))
            return porLetra(u"Nota de Débito e-Ticket", u"Nota de Débito e-Factura Exportación", u"Nota de Débito e-Factura");
        if (es({"NC"}))
            return porLetra(u"Nota de Crédito e-Ticket", u"Nota de Crédito e-Factura Exportación", u"Nota de Crédito e-Factura");
        if (es({"RE", "RP", "DR"}))
            return letra == QLatin1String("E") ? QStringLiteral("e-Remito de Exportación") : QStringLiteral("e-Remito");
        if (es({"FP"})) return QStringLiteral("e-Boleta de Entrada");
        if (es({"DP"})) return QStringLiteral("Nota de Débito e-Boleta de Entrada");
        if (es({"CP"})) return QStringLiteral("Nota de Crédito e-Boleta de Entrada");
        return {};
    }
    if (pais == QLatin1String("P")) {
        if (es({"FC"}))
            return letra == QLatin1String("E") || letra == QLatin1String("Z") ? QStringLiteral("Factura electrónica (exportación)")
                                                                              : QStringLiteral("Factura electrónica");
        if (es({"ND"})) return QStringLiteral("Nota de débito electrónica");
        if (es({"NC"})) return QStringLiteral("Nota de crédito electrónica");
        if (es({"RE", "RP", "DR"})) return QStringLiteral("Nota de remisión electrónica");
        if (es({"FP"})) return QStringLiteral("Autofactura electrónica");
        return {};
    }
    // Every country other than "U" and "P", a blank one included, ends here, and the letter plays
    // no part in the name.
    if (es({"FC"})) return QStringLiteral("FACTURA");
    if (es({"FO"})) return QStringLiteral("RECIBO");
    if (es({"ND"})) return QStringLiteral("NOTA DE DEBITO");
    if (es({"NC"})) return QStringLiteral("NOTA DE CREDITO");
    if (es({"FR"})) return QStringLiteral("FACTURA DE CRÉDITO ELECTRÓNICA MiPyMEs");
    if (es({"DJ"})) return QStringLiteral("NOTA DE DÉBITO ELECTRÓNICA MiPyMEs");
    if (es({"CJ"})) return QStringLiteral("NOTA DE CRÉDITO ELECTRÓNICA MiPyMEs");
    return {};
}

} // namespace RutinasPelvor
