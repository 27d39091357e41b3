/*
 * Decides whether an account, cost centre or business area may be used, looking it up according to
 * the company's cost-centre mode: "C" queries the accounting connection, "T" reads a row of the
 * parameter table, and other modes accept the value unchecked. The verdict travels in the shared
 * flag Encontrado, which is set on each path, so callers should read it right after the call and
 * before another lookup changes it. Names and codes come back through reference parameters and
 * return values. LeerListaSI561 stands apart: it hands the caller an open recordset with the lines
 * of an entry model.
 */
#include "codes/RutinasPelvorContable.h"

#include "codes/FilasParametros.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

using RutinasGenerales::Encontrado;
using Vb::Mid;
using Vb::Trim;

namespace RutinasPelvor {

namespace {

// Stands in for the name when nothing was found. A row that exists but is not postable keeps its
// real name instead, so with Encontrado false the name tells the two refusals apart.
const QString kInexistente = QStringLiteral("INEXISTENTE");

// Read afresh on each call, so a change of the company parameters takes effect at the next
// validation.
QString Modo() { return Types::ParametrosEmpresa.ModoCentroCosto; }

// Both columns must hold "S"; a blank or other value in either one makes the row non-postable. The
// query behind rs therefore has to select IMPUTABLE and IMPUTABLEO.
bool Imputable(const Recordset& rs)
{
    return Trim(rs.Texto(QStringLiteral("IMPUTABLE"))) == QLatin1String("S")
        && Trim(rs.Texto(QStringLiteral("IMPUTABLEO"))) == QLatin1String("S");
}

// Opens on the accounting connection; when there is none, nothing is found.
bool AbrirContable(Recordset& rs, const QString& sql)
{
    auto& c = ConstantesInicio::ConexionContable;
    if (!c) return false;
    return FilasParametros::AbrirEn(*c, rs, sql);
}

// Cost centres (CCOSTOS) and business areas (CCOSTO2) in the accounting database.
QString CodigoContable(const QString& tabla, QString& codigo, QString& nombre, bool mostrar,
                       const QString& textoNoImputable, const QString& textoInexistente, const QString& titulo)
{
    Recordset rs;
    const bool hay = AbrirContable(rs, QStringLiteral("SELECT CCOSTO,NOMBRE,IMPUTABLE,IMPUTABLEO FROM ") + tabla
                                           + QStringLiteral(" WHERE CCOSTO = ") + RutinasBaseDatos::Comillas(codigo));
    // The stored spelling goes into the return value only; codigo itself is left as the caller
    // trimmed it, so callers must take the result to get the code as the database holds it.
    QString resultado = codigo;
    // The query has already run even for an empty code, so this test is what keeps an empty code
    // from being accepted through a row with a blank CCOSTO.
    if (!codigo.isEmpty() && hay) {
        resultado = Trim(rs.Texto(QStringLiteral("CCOSTO")));
        nombre = Trim(rs.Texto(QStringLiteral("NOMBRE")));
        Encontrado = true;
        if (!Imputable(rs)) {
            // mostrar silences only the message; the name, the returned code and Encontrado come
            // out the same either way.
            if (mostrar) Interfaz::MsgBox(textoNoImputable, Interfaz::vbInformation, titulo);
            Encontrado = false;
        }
    } else {
        if (mostrar) Interfaz::MsgBox(textoInexistente, Interfaz::vbExclamation, titulo);
        nombre = kInexistente;
        Encontrado = false;
    }
    rs.Close();
    return resultado;
}

} // namespace

QString ValidaCuentaContable(QString& cuenta, QString& generaCentroCosto, QString& generaAreaNegocio)
{
    cuenta = Trim(cuenta);
    // Both flags start at "N", so an account that is missing, or a mode that validates nothing,
    // asks for neither a cost centre nor a business area.
    generaCentroCosto = QStringLiteral("N");
    generaAreaNegocio = QStringLiteral("N");
    const QString modo = Modo();
    if (modo == QLatin1String("C")) {
        Recordset rs;
        const bool hay = AbrirContable(
            rs, QStringLiteral("SELECT NROCUENTA,NOMCUENTA,GENCCOSTO,GENANEGOC,IMPUTABLE,IMPUTABLEO FROM CUENTAS")
                    + QStringLiteral(" WHERE NROCUENTA = ") + RutinasBaseDatos::Comillas(cuenta));
        QString nombre = kInexistente;
        Encontrado = false;
        if (!cuenta.isEmpty() && hay) {
            cuenta = Trim(rs.Texto(QStringLiteral("NROCUENTA")));
            nombre = Trim(rs.Texto(QStringLiteral("NOMCUENTA")));
            generaCentroCosto = Trim(rs.Texto(QStringLiteral("GENCCOSTO")));
            generaAreaNegocio = Trim(rs.Texto(QStringLiteral("GENANEGOC")));
            Encontrado = true;
            if (!Imputable(rs)) {
                // a non-postable account keeps its name but is not accepted
                generaCentroCosto = QStringLiteral("N");
                generaAreaNegocio = QStringLiteral("N");
                Encontrado = false;
            }
        }
        rs.Close();
        return nombre;
    }
    if (modo == QLatin1String("T")) {
        QString fila;
        // The parameter row is cut by fixed columns: 1 to 30 the name, 31 the cost-centre flag and
        // 32 the business-area flag. This mode has no postable check, so an existing row is enough
        // for acceptance.
        if (!cuenta.isEmpty() && FilasParametros::LeerFila(QStringLiteral("SI431") + cuenta, fila)) {
            generaCentroCosto = Mid(fila, 31, 1);
            generaAreaNegocio = Mid(fila, 32, 1);
            Encontrado = true;
            return Trim(Mid(fila, 1, 30));
        }
        Encontrado = false;
        return kInexistente;
    }
    // With any other mode the account passes with an empty name, which differs from the
    // "INEXISTENTE" of a failed lookup.
    Encontrado = true;
    return {};
}

QString ValidaCentroCosto(QString& codigo, QString& nombre, bool mostrar)
{
    // Trimming comes first because the code is then used in the message text, in the query and in
    // the parameter key.
    codigo = Trim(codigo);
    nombre.clear();
    const QString modo = Modo();
    if (modo == QLatin1String("C")) {
        return CodigoContable(QStringLiteral("CCOSTOS"), codigo, nombre, mostrar,
                              QStringLiteral("La Cuenta de Centro de Costos ") + codigo + QStringLiteral(" es NO IMPUTABLE."),
                              QStringLiteral("No existe la Cuenta de Centro de Costos"), QStringLiteral("Centro de Costos"));
    }
    if (modo == QLatin1String("T")) {
        QString fila;
        if (!codigo.isEmpty() && FilasParametros::LeerFila(QStringLiteral("SI441") + codigo, fila)) {
            nombre = Trim(Mid(fila, 1, 25));
            Encontrado = true;
        } else {
            if (mostrar)
                Interfaz::MsgBox(QStringLiteral("No existe la Cuenta de Centro de Costos"), Interfaz::vbExclamation,
                                 QStringLiteral("Centro de Costos"));
            nombre = kInexistente;
            Encontrado = false;
        }
        return codigo;
    }
    Encontrado = true;
    return codigo;
}

QString ValidaAreaNegocio(QString& codigo, QString& nombre, bool mostrar)
{
    codigo = Trim(codigo);
    nombre.clear();
    if (Modo() == QLatin1String("C")) {
        return CodigoContable(QStringLiteral("CCOSTO2"), codigo, nombre, mostrar,
                              QStringLiteral("La Cuenta de Area de Negocio ") + codigo + QStringLiteral(" es NO IMPUTABLE."),
                              QStringLiteral("No Existe la Cuenta de Area de Negocio"), QStringLiteral("Area de Negocio"));
    }
    // business areas have no parameter-table form
    Encontrado = true;
    return codigo;
}

void LeerListaSI561(const QString& modelo, const QString& sucursal, Recordset& rs)
{
    // The branch is filled to six characters so that the key positions after it stay fixed. With a
    // two-character model the prefix takes 5 + 2 + 6 = 13 characters, which puts the line number
    // tested by MID$ at position 14; line "00" is left out.
    auto abrir = [&](const QString& suc) {
        return FilasParametros::Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE ")
                                              + FilasParametros::RangoPrefijo(QStringLiteral("CLAVE"),
                                                                              QStringLiteral("SI561") + modelo + Vb::Fijo(suc, 6))
                                              + QStringLiteral(" AND MID$(CLAVE,14,2)<>'00' ORDER BY CLAVE"));
    };
    if (abrir(sucursal)) return;
    // The failed attempt is closed before the same recordset is opened again for the zero branch,
    // whose code has as many zeros as the company's branch length, for example "0000" for 4. rs
    // stays open for the caller to read and close.
    rs.Close();
    abrir(QString(Types::ParametrosEmpresa.LongitudSucursal, QLatin1Char('0')));
}

} // namespace RutinasPelvor
