/*
 * Keeps three small records at the accounting link in step with the management side. One routine
 * writes two amounts into a fixed-width control row of the accounting database, another adds
 * missing audit operation codes to the management database, and the last sends an entry on again
 * in mode "R". They share no state beyond the company parameters and the open connections. Where
 * the link is off or does not apply, they report success without writing.
 */
#include "accounting/RutinasZebrioControlContable.h"

#include "accounting/RutinasQuimelContable.h"
#include "accounting/RutinasQuimelOnLine.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "records/engine/RegistroEntidad.h"

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

// The amount right-aligned in 10 positions, cut to its rightmost 10 characters.
QString Importe10(double importe)
{
    // The field must be exactly 10 wide, because the caller swaps it for 10 characters of a fixed
    // layout and any other width would shift what follows.
    return Registros::TextoNumero(importe).right(10).rightJustified(10, QLatin1Char(' '));
}

} // namespace

// With no link, or without an open accounting connection, there is nothing to record and the
// result is true; the null test has to come before State().
bool GrabaControlContabilidad(double fecha, double importe1, double importe2)
{
    if (ParametrosEmpresa.OpcionEnlaceContable3 != QLatin1String("S") || !ConexionContable
        || ConexionContable->State() != 1)
        return true;
    const QString clave = QStringLiteral("CGUS1") + RutinasQuimel::TextoDeDia(fecha);
    Recordset rs;
    const bool existe = RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT FUNCION FROM TABLASC WHERE CLAVE=")
                                                             + Comillas(clave),
                                                         TipoCursorGestion, UbicacionCursorGestion, ConexionContable);
    QString texto = existe ? rs.Texto(QStringLiteral("FUNCION")) : QString();
    rs.Close();
    // Padding to 100 guarantees that both offsets below exist, also for a new row whose text
    // starts out empty.
    texto = texto.left(100).leftJustified(100, QLatin1Char(' '));
    // Offsets count from 0: 0 to 9 and 15 to 24 are overwritten, and whatever the stored row had
    // in 10 to 14 and from 25 on is written back unchanged.
    texto.replace(0, 10, Importe10(importe1));
    texto.replace(15, 10, Importe10(importe2));
    if (existe)
        return RutinasBaseDatos::Ejecutar(QStringLiteral(" UPDATE TABLASC SET FUNCION=") + Comillas(texto)
                                              + QStringLiteral(" WHERE CLAVE=") + Comillas(clave),
                                          ConexionContable, QStringLiteral("Actualiza Tablas Contabilidad"));
    return RutinasBaseDatos::Ejecutar(QStringLiteral(" INSERT INTO TABLASC (CLAVE,FUNCION) VALUES (") + Comillas(clave)
                                          + QLatin1Char(',') + Comillas(texto) + QLatin1Char(')'),
                                      ConexionContable, QStringLiteral("Graba Tablas Contabilidad"));
}

// Each code is looked up before it is inserted, so running this again adds no second row.
void GrabaOperacionDiferenciaCambio()
{
    const std::pair<const char*, const char*> operaciones[] = {{"RCG", "Generar Diferencia de Cambio"},
                                                               {"CCG", "Generar Diferencia de Cambio"}};
    for (const auto& [codigo, descripcion] : operaciones) {
        Recordset rs;
        const bool existe = RutinasBaseDatos::AbrirRecordset(
            rs, QStringLiteral("SELECT CLAVEOPER FROM AUDITAOPER WHERE CLAVEOPER=") + Comillas(QLatin1String(codigo)),
            TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
        rs.Close();
        if (existe) continue;
        RutinasBaseDatos::Ejecutar(QStringLiteral("INSERT INTO AUDITAOPER(CLAVEOPER,DESCOPER) VALUES (")
                                       + Comillas(QLatin1String(codigo)) + QLatin1Char(',')
                                       + Comillas(QString::fromUtf8(descripcion)) + QLatin1Char(')'),
                                   ConexionGestion, QStringLiteral("Agregando Registro en AUDITAOPER"));
    }
}

// True also means that no resend was due; false can come only from the on-line posting itself.
bool ReenviaAsiento(CabeceraAsiento& cabecera, RenglonesAsiento& renglones)
{
    if (ParametrosEmpresa.TipoEnlaceContable != QLatin1String("O")) return true;
    QString casa = cabecera.CASA.Trim();
    // A CASA that is blank or made up of 8s leaves nothing here and ends the resend: "88" becomes
    // "", while "81" becomes "1" and goes on. The removal works on a copy, so the header keeps its
    // value.
    if (casa.remove(QLatin1Char('8')).isEmpty()) return true;
    const QString fila = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + cabecera.CODIGO.s());
    const QString tipo = Vb::Trim(Vb::Mid(fila, 50, 1));
    // Position 50 of the code's row must hold something other than "N", and positions 51-52 must
    // not be blank, for the entry to be sent.
    if (tipo.isEmpty() || tipo == QLatin1String("N") || Vb::Trim(Vb::Mid(fila, 51, 2)).isEmpty()) return true;
    cabecera.Modo = QStringLiteral("R");
    return RutinasQuimel::GeneraAsientoOnLine(cabecera, renglones);
}

} // namespace RutinasZebrio
