/*
 * Builds SELECT statements for journal entries, centre names and fund accounts, runs them on the
 * management or accounting connection and hands back plain values. Text values go in through
 * Comillas; dates go in through FechaSQL or as ready-made literals whose shape is checked first.
 * Dates travel as YYYYMMDD text or as day numbers, with 0 standing for no date. The name and
 * fund-account lookups also report through the shared RutinasGenerales::Encontrado, which must be
 * read before another such lookup overwrites it.
 */
#include "accounting/RutinasQuimelContable.h"

#include "accounting/ClsPlanctas.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "platform/QuickPak.h"

#include <QRegularExpression>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using Types::ParametrosEmpresa;

namespace RutinasQuimel {

// Accepts eight ASCII digits followed by nothing but blanks, so a wider blank-filled field still
// converts. QDate then rejects impossible days: "20240230" splits into 2024, 2 and 30 and gives 0.
double DiaDeTexto(const QString& aaaammdd)
{
    // read by hand: it runs for every date of every line
    if (aaaammdd.size() < 8) return 0.0;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        const QChar c = aaaammdd.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0.0;
        v[i] = c.unicode() - '0';
    }
    for (qsizetype i = 8; i < aaaammdd.size(); ++i)
        if (aaaammdd.at(i) != QLatin1Char(' ')) return 0.0;
    const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
    return d.isValid() ? Vb::FechaOle(d) : 0.0;
}

QString TextoDeDia(double dia)
{
    // Zero is what DiaDeTexto gives for an unreadable date, so it goes back to empty text and not
    // to the calendar's day zero.
    if (dia <= 0) return {};
    return Vb::DesdeOle(dia).toString(QStringLiteral("yyyyMMdd"));
}

namespace {

// A date literal handed in by a caller: only the shapes our literal routines
// write ('2026-12-14', #12/14/2026#, {d '...'}, TO_DATE(...)) reach a statement.
bool LiteralFechaValido(const QString& literal)
{
    // Between the quotes only digits, blanks and / - : . are accepted, 6 to 26 of them;
    // '2026-12-14' has ten. The anchors make the whole text match, so a literal followed by more
    // SQL is refused.
    static const QRegularExpression forma(
        QStringLiteral("^(\\{d )?['#][0-9/\\-: .]{6,26}['#]\\}?$|^TO_DATE\\('[0-9/\\-: .]{6,26}', ?'[A-Za-z0-9/\\-: ]{6,26}'\\)$"));
    return forma.match(literal.trimmed()).hasMatch();
}

// The table name goes into the statement as it stands, so it must stay one of the fixed names
// passed by the two callers below. Encontrado is cleared before the connection test, so a missing
// connection also reads as not found.
QString Nombre(const QString& tabla, const QString& codigo, const std::shared_ptr<clsConexion>& con)
{
    Recordset rs;
    const auto c = con ? con : ConexionContable;
    RutinasGenerales::Encontrado = false;
    if (!c) return {};
    QString nombre;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT NOMBRE FROM ") + tabla + QStringLiteral(" WHERE CCOSTO = ")
                                                 + Comillas(Vb::RTrim(codigo)),
                                         TipoCursorGestion, UbicacionCursorGestion, c)) {
        RutinasGenerales::Encontrado = true;
        nombre = rs.Texto(QStringLiteral("NOMBRE")).left(30).leftJustified(30, QLatin1Char(' '));
    }
    rs.Close();
    return nombre;
}

} // namespace

// Takes the last number on the latest date not after fecha and steps it on; it is not the highest
// number overall. With 000120 on the 10th and 000090 on the 12th, a request for the 12th continues
// from 000090.
QString ProximoAsiento(double fecha, const QString& prefijo, const std::shared_ptr<clsConexion>& conexion)
{
    if (TipoBaseContable.isEmpty()) return {};
    const auto con = conexion ? conexion
        : ParametrosEmpresa.TipoEnlaceContable == QLatin1String("O") ? ConexionGestion : ConexionContable;
    if (!con) return {};
    QString tabla = ParametrosEmpresa.OpcionEnlaceContable4 == QLatin1String("S") ? QStringLiteral("ASIENTTC")
                                                                                  : QStringLiteral("ASIENTOC");
    // The prefix length comes from CodigoAsientoFondos, not from the prefijo passed in. The rest
    // of the six positions is the running number, so a code of two characters leaves four digits.
    const int largo = int(Vb::Trim(ParametrosEmpresa.CodigoAsientoFondos).size());
    QString cabeza, condicion;
    if (!Vb::Trim(prefijo.left(2)).isEmpty()) {
        cabeza = prefijo.left(largo);
        // the key index (FECHA, ASIENTO) read backwards stops at the first match
        if (!Vb::Trim(cabeza).isEmpty())
            condicion = QStringLiteral(" AND LEFT$(ASIENTO, ") + QString::number(largo) + QStringLiteral(") = ")
            + Comillas(Vb::Trim(cabeza));
    }
    auto consulta = [&](const QString& t, QString& asiento) {
        Recordset rs;
        const QString sql = QStringLiteral("SELECT ") + RutinasBaseDatos::LimiteRegistros(1, true)
            + QStringLiteral(" FECHA, ASIENTO FROM ") + t + QStringLiteral(" WHERE FECHA <= ")
            + RutinasBaseDatos::FechaSQL(qint32(fecha)) + condicion
            + QStringLiteral(" ORDER BY FECHA DESC, ASIENTO DESC ") + RutinasBaseDatos::LimiteRegistros(1, false);
        const bool hay = RutinasBaseDatos::AbrirRecordset(rs, sql.simplified(), 0, UbicacionCursorGestion, con);
        if (hay) asiento = rs.Texto(QStringLiteral("ASIENTO"));
        rs.Close();
        return hay;
    };
    QString ultimo;
    bool hay = consulta(tabla, ultimo);
    // ASIENTOC is consulted only when ASIENTTC has no matching row; any match there decides the
    // number, even if ASIENTOC has a later one.
    if (!hay && tabla == QLatin1String("ASIENTTC")) hay = consulta(QStringLiteral("ASIENTOC"), ultimo);
    // Starting value when no earlier entry exists: prefix "FO" with length 2 gives "FO0000", and
    // no prefix with length 0 gives "000000". Sequence then steps it to the first number.
    QString numero = Vb::Trim(cabeza) + QString(6 - largo, QLatin1Char('0'));
    // The prefix is compared again here, exactly and by case, because the database may compare
    // text more loosely. A stored "57" is filled to "000057" before it is stepped.
    if (hay && (Vb::Trim(cabeza).isEmpty() || ultimo.startsWith(cabeza)))
        numero = Vb::Trim(ultimo).rightJustified(6, QLatin1Char('0'));
    if (!QuickPak::Sequence(numero)) return {};
    return numero;
}

bool ExisteAsiento(double fecha, const QString& asiento, const QString& tablaCabecera)
{
    if (TipoBaseContable.isEmpty() || !ConexionContable) return false;
    const QString tabla = tablaCabecera.trimmed().toUpper();
    // The table name becomes part of the statement, so only these two are let through. False
    // therefore also covers an unknown table or a missing link, not just an absent entry.
    if (tabla != QLatin1String("ASIENTOC") && tabla != QLatin1String("ASIENTTC")) return false;
    Recordset rs;
    const bool hay = RutinasBaseDatos::AbrirRecordset(
        rs, QStringLiteral("SELECT ASIENTO FROM ") + tabla + QStringLiteral(" WHERE ASIENTO = ") + Comillas(Vb::Trim(asiento))
                + QStringLiteral(" AND FECHA = ") + RutinasBaseDatos::FechaSQL(qint32(fecha)),
        0, UbicacionCursorGestion, ConexionContable);
    rs.Close();
    return hay;
}

bool BuscaAsientoComprobante(CabeceraAsiento& cabecera)
{
    if (ParametrosEmpresa.Pais != QLatin1String("P") || ParametrosEmpresa.TipoEnlaceContable != QLatin1String("O"))
        return false;
    const double fechaMov = DiaDeTexto(cabecera.FECHAMOV.s());
    // A link date of 0 sets no limit. Otherwise vouchers dated before it are not looked up, one
    // dated on that day is, and an unreadable FECHAMOV counts as 0 and is left out.
    if (ParametrosEmpresa.FechaEnlaceContable != 0 && ParametrosEmpresa.FechaEnlaceContable > fechaMov) return false;
    QString sql = QStringLiteral("SELECT FECHA, ASIENTO, FECHAMOV FROM ASIENTOC WHERE FECHAMOV = ")
        + RutinasBaseDatos::FechaSQL(qint32(fechaMov)) + QStringLiteral(" AND CODIGO = ") + Comillas(cabecera.CODIGO.s())
        + QStringLiteral(" AND CASA = ") + Comillas(cabecera.CASA.s()) + QStringLiteral(" AND NUMERO = ")
        + Comillas(cabecera.NUMERO.s()) + QStringLiteral(" AND LETRA = ") + Comillas(cabecera.LETRA.s());
    // The supplier or customer narrows the search only when filled in; a blank one matches the
    // voucher whoever it belongs to.
    if (!cabecera.CLTEPROV.Blanco()) sql += QStringLiteral(" AND CLTEPROV = ") + Comillas(cabecera.CLTEPROV.s());
    Recordset rs;
    const bool hay = RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    if (hay) {
        // The header changes only on a match. FECHA becomes the entry's own date, which may differ
        // from the voucher's FECHAMOV, and ASIENTO is zero-filled, "123" to "000123".
        cabecera.FECHA = TextoDeDia(Vb::FechaOle(rs.Field(QStringLiteral("FECHA")).toDateTime()));
        cabecera.ASIENTO = rs.Texto(QStringLiteral("ASIENTO")).trimmed().rightJustified(6, QLatin1Char('0'));
    }
    rs.Close();
    return hay;
}

qint32 CantidadRegistros(Recordset& rs)
{
    return ConexionGestion ? ConexionGestion->RecordsetRecordCount(rs) : 0;
}

QString NombreCentroCosto(const QString& codigo, const std::shared_ptr<clsConexion>& con)
{
    return Nombre(QStringLiteral("CCOSTOS"), codigo, con);
}

QString NombreAreaNegocio(const QString& codigo, const std::shared_ptr<clsConexion>& con)
{
    return Nombre(QStringLiteral("CCOSTO2"), codigo, con);
}

// The length of cuenta picks the query: empty reads the whole table, up to 12 characters one
// account, and more than 12 a range. For a range the first 12 positions hold the lower bound,
// blank-filled, and the rest the upper one. The caller closes rs, whatever the result.
qint32 AbrePlanCuentas(Recordset& rs, const QString& cuenta, const QString& clausula)
{
    QString condicion;
    if (cuenta.isEmpty()) {
        condicion = QStringLiteral(" ");
    } else if (cuenta.size() > 12) {
        condicion = RutinasBaseDatos::ArmaRango(QStringLiteral("NROCUENTA"), Vb::Trim(cuenta.left(12)),
                                                Vb::Trim(cuenta.mid(12)), QString());
        // Without a leading blank the condition would run into the table name PLANCTAS.
        if (!condicion.isEmpty() && !condicion.startsWith(QLatin1Char(' '))) condicion.prepend(QLatin1Char(' '));
    } else {
        condicion = QStringLiteral(" WHERE NROCUENTA = ") + Comillas(Vb::Trim(cuenta)) + QLatin1Char(' ');
    }
    const bool hay = RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT * FROM PLANCTAS") + condicion + clausula,
                                                      TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    return hay ? 1 : 0;
}

// Repeats the query until the account exists or the user stops retrying, so an account added
// meanwhile is found on the next try. The answer is left only in Encontrado. An empty cuenta reads
// the whole table and passes if it holds a row.
void ExisteCuentaFondos(const QString& cuenta)
{
    for (;;) {
        Recordset rs;
        const bool hay = AbrePlanCuentas(rs, cuenta, QString()) != 0;
        rs.Close();
        if (hay) {
            RutinasGenerales::Encontrado = true;
            return;
        }
        if (Interfaz::MsgBox(QStringLiteral("La Cuenta ") + cuenta + QStringLiteral(" No Existe"),
                             Interfaz::vbQuestion | Interfaz::vbRetryCancel, QStringLiteral("Fondos"))
            != Interfaz::vbRetry) {
            RutinasGenerales::Encontrado = false;
            return;
        }
    }
}

QString LeerNroCuenta(ClsPlanctas& plan, const QString& clave)
{
    RutinasGenerales::Encontrado = plan.Leer(clave, false, QString());
    return RutinasGenerales::Encontrado ? plan.NroCuenta() : QString();
}

QString TextoMovimientoFondos(const QString& fechaSql, const QString& codigo, const QString& casa,
                              const QString& numero, const QString& letra)
{
    // The date is placed in the statement unquoted, as a finished literal, so its shape is checked
    // first. A refused literal, a missing movement and an empty text all return empty.
    if (!LiteralFechaValido(fechaSql)) return {};
    Recordset rs;
    QString texto;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT TEXTO FROM MOVFDOSC WHERE FECHA = ") + fechaSql
                                                 + QStringLiteral(" AND CODIGO = ") + Comillas(codigo)
                                                 + QStringLiteral(" AND CASA = ") + Comillas(casa)
                                                 + QStringLiteral(" AND NUMERO = ") + Comillas(numero)
                                                 + QStringLiteral(" AND LETRA = ") + Comillas(letra),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion))
        texto = rs.Texto(QStringLiteral("TEXTO"));
    rs.Close();
    return texto;
}

bool SaldoCuentaFondos(const QString& fechaSql, const QString& cuenta, double& saldoML, double& saldoME,
                       const QString& tipoCuenta)
{
    saldoML = 0;
    saldoME = 0;
    // The empty type is tested apart because contains() is true for an empty string. Type "B" goes
    // on to the query, while "X" returns false with both balances at 0, unless the installation
    // code is "CUFO".
    if ((tipoCuenta.isEmpty() || !QStringLiteral("BEVWTR").contains(tipoCuenta))
        && ParametrosEmpresa.CodigoInstalacion != QLatin1String("CUFO"))
        return false;
    QString sql = QStringLiteral("SELECT SUM(IMPSLOCAL) AS SLOCAL, SUM(IMPSEXTR) AS SEXTR FROM MOVFDOSI WHERE CUENTA = ")
        + Comillas(Vb::Trim(cuenta));
    const QString tope = RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(3099, 12, 31))));
    // The literal for 31 December 3099 means no date limit, and it is recognised by comparing
    // text. A caller wanting the full balance must therefore build it with FechaSQL, as here.
    if (fechaSql != tope) {
        if (!LiteralFechaValido(fechaSql)) return false;
        sql += QStringLiteral(" AND FECHA <= ") + fechaSql;
    }
    Recordset rs;
    const bool hay = RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    // A SUM without GROUP BY gives one row even when no movement matches, so a true result does
    // not show that the account has movements.
    if (hay) {
        saldoML = RutinasGenerales::ValorNumerico(rs.Texto(QStringLiteral("SLOCAL")));
        saldoME = RutinasGenerales::ValorNumerico(rs.Texto(QStringLiteral("SEXTR")));
    }
    rs.Close();
    return hay;
}

} // namespace RutinasQuimel
