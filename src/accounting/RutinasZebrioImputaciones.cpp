/*
 * Proposes, balances, stores and reloads the accounting lines of a supplier voucher, and checks
 * accounts against cost centres and business areas. The lines travel in a text table: account,
 * centre and area in columns 0, 2 and 4 with their names beside them, side in 6, the two amounts
 * in 7 and 8, concept in 9, marks in 10 and 11. A blank account means a free row. Model lines are
 * turned into table rows, merged, sorted and balanced; saving replaces the voucher's stored rows,
 * and loading rebuilds the table from them. Two last lookups read a voucher's real number and its
 * head.
 */
#include "accounting/RutinasZebrioImputaciones.h"

#include "accounting/RutinasZebrioAsientos.h"
#include "codes/RutinasPelvorContable.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "records/suppliers/ClsProveedo.h"
#include "rules/RutinasZebrioTasas.h"

#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

// The position of a model line's letter gives the row of the amounts table: "1" is 1, "9" is 9,
// "A" is 10, "C" is 12, "Z" is 35, "a" is 36 and "v" is 57. The order of the characters is
// therefore data and can't be rearranged.
const QString kColumnasImporte =
    QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv");

QString Propiedad(ClsProveedo& p, const QString& nombre)
{
    return p.Propiedad(nombre).toString().trimmed();
}

QString MascaraML()
{
    return ParametrosEmpresa.MascaraImporte;
}

QString MascaraME()
{
    // Without a mask of its own, the second amount is shown with two decimals.
    return ParametrosEmpresa.MascaraImporte2.isEmpty() ? QStringLiteral("##########,##0.00")
                                                       : ParametrosEmpresa.MascaraImporte2;
}

QString TextoML(double v)
{
    // Without a mask, the number of decimals comes from the company parameters.
    return MascaraML().isEmpty() ? RutinasGenerales::MascaraNumerica(v, ParametrosEmpresa.DecimalesImporte)
                                 : FormatoMascara(v, MascaraML());
}

// Name and "CI" marks of a line whose account is in column 0; the cost
// centre and business area are kept only for accounts that take them.
void Nombres(TablaTexto& tabla, int fila, const QString& centro, const QString& area)
{
    // Encontrado is shared by the validation routines, so it is read straight after each call,
    // before the next one can change it. A code that is not found stays in the table with its name
    // left blank: column 10 marks the account, column 11 the centre or the area.
    QString cuenta = tabla(fila, 0), genCC, genAN;
    tabla(fila, 1) = RutinasPelvor::ValidaCuentaContable(cuenta, genCC, genAN);
    if (!RutinasGenerales::Encontrado) tabla(fila, 10) = QStringLiteral("CI");
    if (genCC == QLatin1String("S")) {
        tabla(fila, 2) = centro;
        QString codigo = centro, nombre;
        RutinasPelvor::ValidaCentroCosto(codigo, nombre, false);
        if (RutinasGenerales::Encontrado) tabla(fila, 3) = nombre;
        else tabla(fila, 11) = QStringLiteral("CI");
    }
    if (genAN == QLatin1String("S")) {
        tabla(fila, 4) = area;
        QString codigo = area, nombre;
        RutinasPelvor::ValidaAreaNegocio(codigo, nombre, false);
        if (RutinasGenerales::Encontrado) tabla(fila, 5) = nombre;
        else tabla(fila, 11) = QStringLiteral("CI");
    }
}

// Adds a line or merges it into an equal one; the new or merged row, -1 when nothing was added.
int AgregaLinea(TablaTexto& tabla, const QString& cuenta, const QString& centro, const QString& area,
                const QString& lado, double ml, double me, double factor, bool omiteCeros)
{
    // The percentage is applied before rounding, and rounding comes before the zero test, so a
    // share that rounds to nothing counts as zero. A line with just one of its amounts at zero is
    // still kept.
    ml = RedondeaMonedaLocal(ml * factor);
    me = Redondea2(me * factor);
    if (ml == 0 && me == 0 && omiteCeros) return -1;
    int fila = -1;
    // Only a whole line looks for an equal one to join. Two model lines that split an amount 60
    // and 40 on the same account stay as two rows, though a later whole line may still be added to
    // the first of them.
    if (factor == 1) {
        const QString buscada = cuenta + centro + area + lado;
        for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
            // Rows are filled from the top without gaps while the entry is being built, so the
            // first blank account ends the search.
            if (tabla(f, 0).isEmpty()) break;
            if (tabla(f, 0) + tabla(f, 2) + tabla(f, 4) + tabla(f, 6) == buscada) {
                fila = f;
                // The running total lives in the table as formatted text, so it is read back as a
                // number and formatted again below.
                ml += ValorNumerico(tabla(f, 7));
                me += ValorNumerico(tabla(f, 8));
                break;
            }
        }
    }
    if (fila < 0) {
        for (int f = 0; f <= tabla.UBoundFilas(); ++f)
            if (tabla(f, 0).isEmpty()) {
                fila = f;
                break;
            }
        if (fila < 0) return -1;   // the table is full: the line is left out rather than overrun it
        // The account goes in first because Nombres reads it from column 0 to decide whether the
        // centre and area are kept.
        tabla(fila, 0) = cuenta;
        Nombres(tabla, fila, centro, area);
        tabla(fila, 6) = lado;
    }
    tabla(fila, 7) = TextoML(RedondeaMonedaLocal(ml));
    tabla(fila, 8) = FormatoMascara(Redondea2(me), MascaraME());
    return fila;
}

// Warns about an account flagged "N" and nothing more: the line stays in the table. An account
// that is not found gives no message.
void ControlaImputable(const QString& cuenta)
{
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT IMPUTABLE FROM CUENTAS WHERE NROCUENTA = ") + Comillas(cuenta),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionContable)
        && rs.Texto(QStringLiteral("IMPUTABLE")) == QLatin1String("N"))
        Interfaz::MsgBox(QStringLiteral("La cuenta ") + cuenta + QStringLiteral(" es NO IMPUTABLE."),
                         Interfaz::vbInformation, QStringLiteral("Asiento"));
    rs.Close();
}

// Deleting and reading share this condition, so both act on exactly the same rows of a voucher.
QString CondicionImputaciones(const QString& proveedor, const QString& nroInterno, const QString& codigo)
{
    return QStringLiteral(" WHERE PROVEEDOR = ") + Comillas(proveedor) + QStringLiteral(" AND NROINTERNO = ")
        + Comillas(nroInterno) + QStringLiteral(" AND CODIGO = ") + Comillas(codigo);
}

// The pair checks and the warnings about accounts that can't be posted to depend on this mode.
bool ModoContable() { return ParametrosEmpresa.ModoCentroCosto == QLatin1String("C"); }

// Checks an account and a code against each other in both directions. False comes only after a
// message has been shown; outside the accounting mode, or when either one has no row with
// IMPUTABLEO 'S', there is nothing to compare and the pair passes.
bool ControlaPar(const QString& cuenta, const QString& codigo, const QString& columnasCuenta,
                 const QString& tablaCodigos, const QString& texto1, const QString& titulo1,
                 const QString& texto2, const QString& titulo2)
{
    if (!ModoContable()) return true;
    Recordset rc;
    if (!RutinasBaseDatos::AbrirRecordset(rc, QStringLiteral("SELECT ") + columnasCuenta
                                                  + QStringLiteral(" FROM CUENTAS WHERE NROCUENTA = ") + Comillas(cuenta)
                                                  + QStringLiteral(" AND IMPUTABLEO = 'S'"),
                                          TipoCursorGestion, UbicacionCursorGestion, ConexionContable)) {
        rc.Close();
        return true;
    }
    Recordset rk;
    if (!RutinasBaseDatos::AbrirRecordset(rk, QStringLiteral("SELECT CONTCTA,CTACONT FROM ") + tablaCodigos
                                                  + QStringLiteral(" WHERE CCOSTO = ") + Comillas(codigo)
                                                  + QStringLiteral(" AND IMPUTABLEO = 'S'"),
                                          TipoCursorGestion, UbicacionCursorGestion, ConexionContable)) {
        rc.Close();
        rk.Close();
        return true;
    }
    // Read by position because the column names differ between centres and areas: the caller must
    // name the flag first and the prefix second.
    const QString genera = rc.Field(0).toString().trimmed();
    const QString prefijo = rc.Field(1).toString().trimmed();
    const QString contcta = rk.Texto(QStringLiteral("CONTCTA")).trimmed();
    const QString ctacont = rk.Texto(QStringLiteral("CTACONT")).trimmed();
    rc.Close();
    rk.Close();
    // The code has to begin with the prefix set on the account: with "12", code "1205" passes and
    // "1305" is refused. A blank prefix, or one starting with "?", sets no condition.
    if (genera == QLatin1String("S") && !prefijo.isEmpty() && !prefijo.startsWith(QLatin1Char('?'))
        && !codigo.startsWith(prefijo)) {
        Interfaz::MsgBox(texto1, Interfaz::vbInformation, titulo1);
        return false;
    }
    // The reverse check: the account has to begin with the value set on the code, when its own
    // flag is "S".
    if (contcta == QLatin1String("S") && !ctacont.isEmpty() && !cuenta.startsWith(ctacont)) {
        Interfaz::MsgBox(texto2, Interfaz::vbInformation, titulo2);
        return false;
    }
    return true;
}

} // namespace

// Builds the proposed entry from the model's lines. Each line gives a side, an optional
// percentage, an account or a symbol for one, and a letter choosing the amount. The amounts table
// needs rows 1 to 100, with the local amount in column 0 and the other in column 1; the caller's
// copy is rounded in place.
void SugiereAsientoProveedor(const QString& modelo, const QString& sucursal, const QString& signo,
                             const QString& cuentaComprobante, TablaTexto& tabla, TablaImportes& importes,
                             const TablaTexto& jurisdicciones, bool omiteCeros, const QString& moneda,
                             ClsProveedo& proveedor, LineasModelos* modelos)
{
    tabla.Redim(UltimaFilaImputaciones, UltimaColumnaImputaciones);
    for (int c = 1; c <= 100; ++c) {
        importes(c, 0) = RedondeaMonedaLocal(importes(c, 0));
        importes(c, 1) = Redondea2(importes(c, 1));
    }
    const QString sufijo = moneda == QLatin1String("L") ? QStringLiteral("ML") : QStringLiteral("ME");
    const QString claveModelo = modelo + QLatin1Char('|') + sucursal;
    // Without a cache the iterator is a mere placeholder; the null test in the condition below
    // keeps it from being compared.
    const auto guardadas = modelos ? modelos->find(claveModelo) : LineasModelos::iterator();
    QStringList lineas;
    if (modelos && guardadas != modelos->end()) {
        lineas = guardadas->second;
    } else {
        Recordset rs;
        RutinasPelvor::LeerListaSI561(modelo, sucursal, rs);
        for (; !rs.Eof(); rs.MoveNext()) lineas << rs.Texto(QStringLiteral("FUNCION"));
        rs.Close();
        // What is cached is the raw text of the lines, since side, accounts and amounts depend on
        // the voucher and are worked out on every call. A model with no lines is cached too and
        // not read again.
        if (modelos) (*modelos)[claveModelo] = lineas;
    }
    int ultimaCreada = -1;
    for (const QString& funcion : std::as_const(lineas)) {
        QString lado = Vb::Mid(funcion, 16, 1);
        // A negative sign turns the entry round: "D" becomes "H", and any other side becomes "D".
        if (signo == QLatin1String("-")) lado = lado == QLatin1String("D") ? QStringLiteral("H") : QStringLiteral("D");
        const QString porcentaje = Vb::Trim(Vb::Mid(funcion, 21, 6));
        // A blank percentage means the whole amount; "40" gives a factor of 0.4.
        const double factor = porcentaje.isEmpty() ? 1.0 : Vb::Val(porcentaje) / 100.0;
        const QString codigoCuenta = Vb::Trim(Vb::Mid(funcion, 1, 12));
        QString cuenta, centro, area;
        // "/" takes account, centre and area from the supplier, using the ML or ME set according
        // to the currency. "*" takes them from the supplier's second set, the names with an R.
        // Anything else is the account itself, with no centre or area.
        if (codigoCuenta == QLatin1String("/")) {
            cuenta = Propiedad(proveedor, QStringLiteral("IMPUTAC") + sufijo);
            centro = Propiedad(proveedor, QStringLiteral("CCOSTOS") + sufijo);
            area = Propiedad(proveedor, QStringLiteral("ANEGOCIO") + sufijo);
        } else if (codigoCuenta == QLatin1String("*")) {
            cuenta = Propiedad(proveedor, QStringLiteral("IMPUTACR") + sufijo);
            centro = Propiedad(proveedor, QStringLiteral("CCOSTOSR") + sufijo);
            area = Propiedad(proveedor, QStringLiteral("ANEGOCIOR") + sufijo);
            // Later sources win: the voucher's own account replaces the supplier's but keeps its
            // centre and area, and in one installation the shared auxiliary values, when filled,
            // replace both account and centre. The caller must have set or cleared those values
            // beforehand.
            if (!cuentaComprobante.trimmed().isEmpty()) cuenta = cuentaComprobante;
            if (ParametrosEmpresa.CodigoInstalacion == QLatin1String("ZUMP")
                && !RutinasGenerales::AuxiliarAlfa[0].trimmed().isEmpty()) {
                cuenta = RutinasGenerales::AuxiliarAlfa[0];
                centro = RutinasGenerales::AuxiliarAlfa[1];
            }
        } else {
            cuenta = codigoCuenta;
        }
        cuenta = cuenta.trimmed();
        centro = centro.trimmed();
        area = area.trimmed();
        const QString letraColumna = Vb::Mid(funcion, 17, 1);
        // A text that ends before the column takes column 1.
        int columna = letraColumna.isEmpty() ? 1 : int(kColumnasImporte.indexOf(letraColumna)) + 1;
        // Column 12, letter "C", is spread over the jurisdictions, one line for each with a code
        // and an amount. Row 12 of the amounts table is not posted, as the continue at the end
        // skips the general case.
        if (columna == 12) {
            for (int j = 0; j <= jurisdicciones.UBoundFilas(); ++j) {
                const QString codigo = jurisdicciones(j, 0).trimmed();
                const double jml = ValorNumerico(jurisdicciones(j, 5));
                const double jme = ValorNumerico(jurisdicciones(j, 6));
                if (codigo.isEmpty() || (jml == 0 && jme == 0)) continue;
                QString cuentaJ;
                Recordset rj;
                if (RutinasBaseDatos::AbrirRecordset(rj, QStringLiteral("SELECT ALFA07 FROM TABLAS WHERE CLAVE=")
                                                             + Comillas(QStringLiteral("SI031") + codigo),
                                                     TipoCursorGestion, UbicacionCursorGestion, ConexionGestion))
                    cuentaJ = rj.Texto(QStringLiteral("ALFA07")).trimmed();
                rj.Close();
                // A jurisdiction without an account of its own falls back on the model line's
                // account, and is left out when that is blank as well.
                if (cuentaJ.isEmpty()) cuentaJ = cuenta;
                if (cuentaJ.isEmpty()) continue;
                AgregaLinea(tabla, cuentaJ, centro, area, lado, jml, jme, factor, omiteCeros);
            }
            continue;
        }
        // A row with a blank account would count as free and be overwritten by the next line, so
        // such a line can't be added.
        if (cuenta.isEmpty()) continue;
        // A letter outside the list gives column 0 and so zero amounts: the line disappears when
        // zeros are omitted and otherwise stays with no value.
        const double ml = columna >= 1 ? importes(columna, 0) : 0;
        const double me = columna >= 1 ? importes(columna, 1) : 0;
        const int fila = AgregaLinea(tabla, cuenta, centro, area, lado, ml, me, factor, omiteCeros);
        if (fila >= 0 && fila > ultimaCreada) ultimaCreada = fila;
        if (ParametrosEmpresa.CodigoInstalacion == QLatin1String("VOSH") && ModoContable() && ultimaCreada >= 0)
            ControlaImputable(tabla(ultimaCreada, 0));
    }
    OrdenaRenglonesAsiento(tabla);
    // Balancing comes last because it needs the final amounts, after all lines have been merged
    // and rounded one by one.
    AjustaRedondeoAsiento(tabla);
}

// Removes the small difference that rounding leaves between the two sides by changing one line for
// each currency. The line is the largest on the side with more lines, or on the side other than
// "D" when the counts are equal. An entry with lines on one side only is not balanced, though its
// amounts have already been rounded.
void AjustaRedondeoAsiento(TablaTexto& tabla)
{
    int debe = 0, otros = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (tabla(f, 0).trimmed().isEmpty()) continue;
        // Amounts are rounded in the table first, so that the balance is worked out from the very
        // figures that remain there.
        tabla(f, 7) = TextoImporte(RedondeaMonedaLocal(ValorNumerico(tabla(f, 7))));
        tabla(f, 8) = TextoImporte(Redondea2(ValorNumerico(tabla(f, 8))));
        if (tabla(f, 6) == QLatin1String("D")) ++debe;
        else ++otros;
    }
    if (debe == 0 || otros == 0) return;
    const bool mayoriaDebe = debe > otros;
    double saldoML = 0, saldoME = 0;
    int objetivoML = -1, objetivoME = -1;
    double mayorML = 0, mayorME = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (tabla(f, 0).trimmed().isEmpty()) continue;
        const bool esDebe = tabla(f, 6) == QLatin1String("D");
        const double ml = ValorNumerico(tabla(f, 7));
        const double me = ValorNumerico(tabla(f, 8));
        // Rounding at each step keeps binary remainders from building up and being taken for a
        // difference.
        saldoML = RedondeaMonedaLocal(saldoML + (esDebe ? ml : -ml));
        saldoME = Redondea2(saldoME + (esDebe ? me : -me));
        if (esDebe == mayoriaDebe) {
            // The strict comparison starting from zero picks the first of several equal lines and
            // passes over zero and negative amounts. If none qualifies the target stays at -1 and
            // nothing is adjusted. Each currency has its own target, so two different lines may
            // change.
            if (ml > mayorML) { mayorML = ml; objetivoML = f; }
            if (me > mayorME) { mayorME = me; objetivoME = f; }
        }
    }
    // The largest difference still treated as rounding: one unit when the local currency has no
    // decimals, otherwise 0.1. Anything larger is left in the table as it is.
    const double limiteML = ParametrosEmpresa.DecimalesImporte == 0 ? 1.0 : 0.1;
    auto ajusta = [&](int objetivo, double saldo, double limite, int columna, bool local) {
        const double abs = std::fabs(saldo);
        // The small margin lets a difference of exactly the limit pass in spite of binary
        // representation.
        if (objetivo < 0 || abs <= 0 || abs > limite + 1e-9) return;
        const bool objetivoDebe = tabla(objetivo, 6) == QLatin1String("D");
        // The balance is "D" minus the rest. With two decimals, "D" lines of 100.00 and 49.99
        // against 150.00 leave -0.01; the target is the 100.00 line, and a negative balance on a
        // "D" target adds, giving 100.01 and equal sides. A surplus on the target's own side is
        // subtracted instead.
        const bool suma = (saldo >= 0 && !objetivoDebe) || (saldo < 0 && objetivoDebe);
        double v = ValorNumerico(tabla(objetivo, columna)) + (suma ? abs : -abs);
        v = local ? RedondeaMonedaLocal(v) : Redondea2(v);
        tabla(objetivo, columna) = TextoImporte(v);
    };
    ajusta(objetivoML, saldoML, limiteML, 7, true);
    ajusta(objetivoME, saldoME, 0.1, 8, false);
}

bool EliminaImputacionesProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo)
{
    return RutinasBaseDatos::Ejecutar(SentenciaDeleteFrom + QStringLiteral(" CTAPROASTO")
                                          + CondicionImputaciones(proveedor, nroInterno, codigo),
                                      ConexionGestion, QStringLiteral("Eliminando asiento"));
}

// Replaces the voucher's whole set of lines, so a table with no usable rows just deletes the
// stored ones. The first statement that fails ends the work with false, and the lines after it are
// not attempted.
bool GrabaImputacionesProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                                const TablaTexto& tabla)
{
    if (!EliminaImputacionesProveedor(proveedor, nroInterno, codigo)) return false;
    int renglon = 0;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (tabla(f, 0).trimmed().isEmpty()) continue;
        const double ml = ValorNumerico(tabla(f, 7));
        const double me = ValorNumerico(tabla(f, 8));
        if (ml == 0 && me == 0) continue;
        // Counted after blank and zero rows are skipped, so the stored numbers run on without gaps
        // whatever the row in the table. They are padded to three digits, "002" before "010", so
        // that they sort properly as text when read back.
        ++renglon;
        const QString sql = QStringLiteral(" INSERT INTO CTAPROASTO (PROVEEDOR,NROINTERNO,CODIGO,"
                                           "RENGLON,IMPUTACION,CCOSTOS,ANEGOCIO,"
                                           "DH,IMPORTEML,IMPORTEME,CONCEPTO) VALUES (")
            + Comillas(proveedor) + QLatin1Char(',') + Comillas(nroInterno) + QLatin1Char(',') + Comillas(codigo)
            + QLatin1Char(',') + Comillas(QStringLiteral("%1").arg(renglon, 3, 10, QLatin1Char('0'))) + QLatin1Char(',')
            + Comillas(tabla(f, 0)) + QLatin1Char(',') + Comillas(tabla(f, 2)) + QLatin1Char(',') + Comillas(tabla(f, 4))
            + QLatin1Char(',') + Comillas(tabla(f, 6)) + QLatin1Char(',') + NumeroSQL(ml) + QLatin1Char(',')
            + NumeroSQL(me) + QLatin1Char(',') + Comillas(tabla(f, 9)) + QLatin1Char(')');
        if (!RutinasBaseDatos::Ejecutar(sql, ConexionGestion, QStringLiteral("Grabando Imputaciones"))) return false;
    }
    return true;
}

namespace {

// Common reader of the stored lines. With names, the centre and area go through Nombres, which
// drops them for accounts that don't take them; without names they are returned as stored. Names
// and marks are not saved, so they are worked out afresh here.
void LeeFilas(const QString& proveedor, const QString& nroInterno, const QString& codigo, TablaTexto& tabla,
              bool conNombres)
{
    tabla.Redim(UltimaFilaImputaciones, UltimaColumnaImputaciones);
    Recordset rs;
    RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT * FROM CTAPROASTO ")
                                             + CondicionImputaciones(proveedor, nroInterno, codigo)
                                             + QStringLiteral(" ORDER BY RENGLON"),
                                     TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    int f = 0;
    // Rows beyond the last one of the table are not read.
    while (!rs.Eof() && f <= UltimaFilaImputaciones) {
        const QString cuenta = rs.Texto(QStringLiteral("IMPUTACION")).trimmed();
        const QString centro = rs.Texto(QStringLiteral("CCOSTOS")).trimmed();
        const QString area = rs.Texto(QStringLiteral("ANEGOCIO")).trimmed();
        tabla(f, 0) = cuenta;
        if (conNombres) {
            Nombres(tabla, f, centro, area);
        } else {
            tabla(f, 2) = centro;
            tabla(f, 4) = area;
        }
        tabla(f, 6) = rs.Texto(QStringLiteral("DH"));
        tabla(f, 7) = TextoML(rs.Numero(QStringLiteral("IMPORTEML")));
        tabla(f, 8) = FormatoMascara(rs.Numero(QStringLiteral("IMPORTEME")), MascaraME());
        tabla(f, 9) = rs.Texto(QStringLiteral("CONCEPTO")).trimmed();
        if (conNombres && ParametrosEmpresa.CodigoInstalacion == QLatin1String("VOSH") && ModoContable()) {
            Recordset ri;
            if (RutinasBaseDatos::AbrirRecordset(ri, QStringLiteral("SELECT IMPUTABLE FROM CUENTAS WHERE NROCUENTA = ") + Comillas(cuenta),
                                                 TipoCursorGestion, UbicacionCursorGestion, ConexionContable)
                && ri.Texto(QStringLiteral("IMPUTABLE")) == QLatin1String("N")) {
                Interfaz::MsgBox(QStringLiteral("La cuenta ") + cuenta + QStringLiteral(" es NO IMPUTABLE"),
                                 Interfaz::vbInformation, QStringLiteral("Asiento"));
                // Unlike the warning given while proposing an entry, this empties the line. The
                // index still moves on, leaving a blank row in the middle, so code that walks a
                // loaded table has to skip blank accounts instead of stopping at the first.
                for (int c = 0; c <= UltimaColumnaImputaciones; ++c) tabla(f, c).clear();
            }
            ri.Close();
        }
        ++f;
        rs.MoveNext();
    }
    rs.Close();
}

} // namespace

// For showing the entry: fills in names and marks and may display messages about accounts that
// can't be posted to.
void CargaAsientoProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                           TablaTexto& tabla)
{
    LeeFilas(proveedor, nroInterno, codigo, tabla, true);
}

// For processing the entry: no validation, no messages, and no line emptied.
void LeeAsientoProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                         TablaTexto& tabla)
{
    LeeFilas(proveedor, nroInterno, codigo, tabla, false);
}

// The columns go in the order ControlaPar expects, flag then prefix.
bool ControlaCentroCostoCuenta(const QString& cuenta, const QString& centroCosto)
{
    return ControlaPar(cuenta, centroCosto, QStringLiteral("GENCCOSTO,CCOSTO"), QStringLiteral("CCOSTOS"),
                       QStringLiteral("No Coincide el Centro de Costos."), QStringLiteral("Control Cuenta/Centro de Costos"),
                       QStringLiteral("No Coincide la Cuenta."), QStringLiteral("Control Centro de Costos/Cuenta"));
}

// Same check with the area's own columns and code table; both directions show the same text, and
// only the title tells them apart.
bool ControlaAreaNegocioCuenta(const QString& cuenta, const QString& areaNegocio)
{
    return ControlaPar(cuenta, areaNegocio, QStringLiteral("GENANEGOC,ANEGOC"), QStringLiteral("CCOSTO2"),
                       QStringLiteral("No Coincide el Area de Negocio."), QStringLiteral("Control Cuenta/Area de Negocio"),
                       QStringLiteral("No Coincide el Area de Negocio."), QStringLiteral("Control Area de Negocio/Cuenta"));
}

// A side of "C" searches the customer vouchers and any other value the supplier ones. When the
// voucher is not found the internal number is returned, but a voucher found with a blank real
// number gives a blank.
QString LeeNroRealComprobante(const QString& lado, const QString& parte, const QString& nroInterno,
                              const QString& codigo)
{
    const bool cliente = lado == QLatin1String("C");
    Recordset rs;
    QString resultado = nroInterno;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT NROREAL FROM ")
                                                 + (cliente ? QStringLiteral("CTACLICOMP") : QStringLiteral("CTAPROCOMP"))
                                                 + QStringLiteral(" WHERE ")
                                                 + (cliente ? QStringLiteral("CLIENTE=") : QStringLiteral("PROVEEDOR="))
                                                 + Comillas(parte) + QStringLiteral(" AND NROINTERNO=") + Comillas(nroInterno)
                                                 + QStringLiteral(" AND CODIGO=") + Comillas(codigo),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion))
        resultado = rs.Texto(QStringLiteral("NROREAL")).trimmed();
    rs.Close();
    return resultado;
}

// Both results are cleared first, so a voucher with no row gives two empty texts and not the
// caller's earlier values. The code is matched against CODAPLICAD, and when several rows match,
// just the one the query opens on is used.
void LeeCabezaComprobante(const QString& lado, const QString& parte, const QString& nroInterno,
                          const QString& codigo, QString& cabeza, QString& codigoCabeza)
{
    const bool cliente = lado == QLatin1String("C");
    cabeza.clear();
    codigoCabeza.clear();
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT CABEZA,CODCABEZA FROM ")
                                                 + (cliente ? QStringLiteral(" CTACLI WHERE CLIENTE=")
                                                            : QStringLiteral(" CTAPRO WHERE PROVEEDOR="))
                                                 + Comillas(parte) + QStringLiteral(" AND NROINTERNO=") + Comillas(nroInterno)
                                                 + QStringLiteral(" AND CODAPLICAD=") + Comillas(codigo),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)) {
        cabeza = rs.Texto(QStringLiteral("CABEZA")).trimmed();
        codigoCabeza = rs.Texto(QStringLiteral("CODCABEZA")).trimmed();
    }
    rs.Close();
}

} // namespace RutinasZebrio
