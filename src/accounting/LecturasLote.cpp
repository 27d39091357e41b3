/*
 * Answers each lookup by composing a key or a WHERE clause and opening a recordset on it.
 * Parameter rows come from TABLAS on the management connection, where the key is a five-character
 * prefix plus a code or date and FUNCION is cut by character position. The account and centre
 * checks branch on ModoCentroCosto: "C" reads the accounting connection, "T" reads TABLAS for
 * accounts and cost centres, and the remaining cases accept what they are given. Recordsets are
 * closed before returning, except the one LineasModelo fills for its caller.
 */
#include "accounting/LecturasLote.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using Types::ParametrosEmpresa;

namespace LecturasLote {

namespace {

const QString kInexistente = QStringLiteral("INEXISTENTE");

// Pads FUNCION to at least 100 characters, so position 31 or 32 of a short row reads as a blank. A
// missing row also gives 100 blanks; only existe tells the two apart.
QString Fila(const QString& clave, bool& existe)
{
    Recordset rs;
    existe = RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=") + Comillas(clave),
                                              TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    const QString f = existe ? rs.Texto(QStringLiteral("FUNCION")) : QString();
    rs.Close();
    return f.leftJustified(100, QLatin1Char(' '));
}

bool Imputable(const Recordset& rs)
{
    return rs.Texto(QStringLiteral("IMPUTABLE")).trimmed() == QLatin1String("S")
        && rs.Texto(QStringLiteral("IMPUTABLEO")).trimmed() == QLatin1String("S");
}

} // namespace

QString MarcaCondicionCompra(const QString& codigo)
{
    bool existe = false;
    const QString f = Fila(QStringLiteral("SI081") + codigo, existe);
    // Trimming makes a blank position empty, so the one test below covers both the missing row and
    // the blank flag.
    const QString marca = existe ? Vb::Mid(f, 31, 1).trimmed() : QString();
    return marca.isEmpty() ? QStringLiteral("N") : marca;
}

double Cotizacion(const QString& fecha)
{
    Recordset rs;
    double tasa = 0;
    // Keys end in YYYYMMDD, so text order is date order and the first row in descending order is
    // the latest. With rows for 20240310 and 20240320, asking for 20240315 reads the one of
    // 20240310. An empty fecha makes the range empty and the rate 0.
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE > 'SI371' AND CLAVE <= ")
                                                 + Comillas(QStringLiteral("SI371") + fecha) + QStringLiteral(" ORDER BY CLAVE DESC"),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion))
        tasa = RutinasGenerales::ValorPuntoDecimal(Vb::Mid(rs.Texto(QStringLiteral("FUNCION")), 1, 10));
    rs.Close();
    return tasa;
}

// Leaves rs open on the lines found, for the caller to read and close. Nothing is returned, so a
// model without lines shows only as a recordset without rows.
void LineasModelo(const QString& modelo, const QString& sucursal, Recordset& rs)
{
    // A range on the key instead of a LIKE pattern: the line numbers are two digits.
    auto abrir = [&](const QString& suc) {
        const QString prefijo = QStringLiteral("SI561") + modelo + Vb::Fijo(suc, 6);
        return RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE > ")
                                                        + Comillas(prefijo + QStringLiteral("00")) + QStringLiteral(" AND CLAVE <= ")
                                                        + Comillas(prefijo + QStringLiteral("99")) + QStringLiteral(" ORDER BY CLAVE"),
                                                TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
    };
    if (abrir(sucursal)) return;
    // The empty result is closed first because the same recordset is opened again for the zero
    // branch, "0000" when LongitudSucursal is 4.
    rs.Close();
    abrir(QString(ParametrosEmpresa.LongitudSucursal, QLatin1Char('0')));
}

// The flags start as "N", so an account that is not found leaves them so. The caller's cuenta is
// trimmed in place and, in mode "C", replaced by the number as stored.
QString ValidaCuenta(QString& cuenta, QString& generaCentroCosto, QString& generaAreaNegocio, bool& encontrado)
{
    cuenta = cuenta.trimmed();
    generaCentroCosto = QStringLiteral("N");
    generaAreaNegocio = QStringLiteral("N");
    const QString modo = ParametrosEmpresa.ModoCentroCosto;
    if (modo == QLatin1String("C")) {
        Recordset rs;
        const bool hay = !cuenta.isEmpty()
            && RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT NROCUENTA,NOMCUENTA,GENCCOSTO,GENANEGOC,IMPUTABLE,IMPUTABLEO FROM CUENTAS WHERE NROCUENTA = ")
                                                        + Comillas(cuenta),
                                                TipoCursorGestion, UbicacionCursorGestion, ConexionContable);
        QString nombre = kInexistente;
        encontrado = false;
        if (hay) {
            cuenta = rs.Texto(QStringLiteral("NROCUENTA")).trimmed();
            nombre = rs.Texto(QStringLiteral("NOMCUENTA")).trimmed();
            generaCentroCosto = rs.Texto(QStringLiteral("GENCCOSTO")).trimmed();
            generaAreaNegocio = rs.Texto(QStringLiteral("GENANEGOC")).trimmed();
            encontrado = true;
            // An account closed to entries still returns its real name, so callers must go by
            // encontrado and not by the name.
            if (!Imputable(rs)) {
                generaCentroCosto = generaAreaNegocio = QStringLiteral("N");
                encontrado = false;
            }
        }
        rs.Close();
        return nombre;
    }
    if (modo == QLatin1String("T")) {
        bool existe = false;
        // An empty account skips the read and counts as missing; otherwise the bare prefix "SI431"
        // would be looked up as a key.
        const QString f = cuenta.isEmpty() ? QString() : Fila(QStringLiteral("SI431") + cuenta, existe);
        encontrado = existe;
        if (!existe) return kInexistente;
        generaCentroCosto = Vb::Mid(f, 31, 1);
        generaAreaNegocio = Vb::Mid(f, 32, 1);
        return Vb::Mid(f, 1, 30).trimmed();
    }
    encontrado = true;
    return QString();
}

QString ValidaCentro(bool areaNegocio, const QString& codigo, bool& encontrado)
{
    const QString c = codigo.trimmed();
    const QString modo = ParametrosEmpresa.ModoCentroCosto;
    if (modo == QLatin1String("C")) {
        Recordset rs;
        const bool hay = !c.isEmpty()
            && RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT CCOSTO,NOMBRE,IMPUTABLE,IMPUTABLEO FROM ")
                                                        + (areaNegocio ? QStringLiteral("CCOSTO2") : QStringLiteral("CCOSTOS"))
                                                        + QStringLiteral(" WHERE CCOSTO = ") + Comillas(c),
                                                TipoCursorGestion, UbicacionCursorGestion, ConexionContable);
        QString nombre = kInexistente;
        encontrado = false;
        if (hay) {
            nombre = rs.Texto(QStringLiteral("NOMBRE")).trimmed();
            encontrado = Imputable(rs);
        }
        rs.Close();
        return nombre;
    }
    // Mode "T" checks only cost centres; a business area falls through to the end and is accepted
    // with an empty name.
    if (modo == QLatin1String("T") && !areaNegocio) {
        bool existe = false;
        const QString f = c.isEmpty() ? QString() : Fila(QStringLiteral("SI441") + c, existe);
        encontrado = existe;
        return existe ? Vb::Mid(f, 1, 25).trimmed() : kInexistente;
    }
    encontrado = true;
    return QString();
}

} // namespace LecturasLote
