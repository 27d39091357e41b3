/*
 * Tests whether a voucher's date lies in the permitted period of the modules it touches, and
 * whether its code, supplier or salesperson is disabled. Mind the opposite results:
 * ControlaFechasModulos returns true when the voucher may go on, the other three when it must be
 * stopped. The reason is shown to the user from here, though the code and supplier tests stay
 * silent when mostrar is false. No state is kept between the calls, so they can run in any order.
 */
#include "rules/RutinasZebrioControles.h"

#include "codes/RutinasZebrioPermisos.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

// Whether the date control applies to the current user for the group.
bool Aplica(bool opcionesUsuario, const QString& grupo, int posicion)
{
    // Without user options the control binds everybody and nothing is read.
    if (!opcionesUsuario) return true;
    QString usuario, opciones;
    LeeOpcionesUsuario(usuario, grupo, opciones);
    // An S at the position exempts the user; any other character, blank included, keeps the
    // control.
    return Vb::Mid(opciones, posicion, 1) != QLatin1String("S");
}

// Both limits belong to the permitted period.
bool Fuera(double fecha, double desde, double hasta) { return fecha < desde || fecha > hasta; }

} // namespace

bool ControlaFechasModulos(double fecha, bool ventas, bool proveedores, bool fondos, bool stock, bool opcionesUsuario)
{
    const auto& p = ParametrosEmpresa;
    // Drops the time, or a voucher made during the last permitted day would be refused: 45000.75
    // is greater than a limit of 45000.
    fecha = std::floor(fecha);
    QString modulo;
    // The range is tested first, so user options are read only for a date that is outside. A user
    // exempted for one module still goes on to the next test. The first module that fails is the
    // one named, and Fondos allows no exemption.
    if (ventas && Fuera(fecha, p.FechaDesdeVentas, p.FechaHastaVentas) && Aplica(opcionesUsuario, QStringLiteral("CC"), 17))
        modulo = QStringLiteral("Ventas");
    else if (stock && Fuera(fecha, p.FechaDesdeStock, p.FechaHastaStock) && Aplica(opcionesUsuario, QStringLiteral("ST"), 17))
        modulo = QStringLiteral("Stock");
    else if (proveedores && Fuera(fecha, p.FechaDesdeProveedores, p.FechaHastaProveedores)
             && Aplica(opcionesUsuario, QStringLiteral("CP"), 10))
        modulo = QStringLiteral("Proveedores");
    else if (fondos && Fuera(fecha, p.FechaDesdeFondos, p.FechaHastaFondos))
        modulo = QStringLiteral("Fondos");
    if (modulo.isEmpty()) return true;
    Interfaz::MsgBox(QStringLiteral("La fecha de emisión o contabilización para el módulo ") + modulo
                         + QStringLiteral(" no se encuentra dentro del rango permitido en:\r\n\r\n"
                                          "Opciones --> Contabilidad --> Control de Fechas"),
                     Interfaz::vbCritical, QStringLiteral("Control de Fechas"));
    Interfaz::DoEvents();
    return false;
}

bool ControlaMovimientoInhabilitado(const QString& codigo, const QString& fila, bool mostrar)
{
    // A row passed by the caller saves reading the SI121 row. It must have the same layout, as the
    // flag is taken from position 67.
    QString texto = fila.trimmed();
    if (texto.isEmpty()) texto = Vb::RTrim(RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigo));
    if (Vb::Mid(texto, 67, 1) != QLatin1String("S")) return false;
    if (mostrar) {
        Interfaz::MsgBox(QStringLiteral("Código de Movimiento o Comprobante Inhabilitado."), Interfaz::vbCritical,
                         QStringLiteral("Control de Código de Movimiento"));
        Interfaz::DoEvents();
    }
    return true;
}

bool ControlaProveedorInhabilitado(const QString& proveedor, bool mostrar)
{
    if (proveedor.trimmed().isEmpty()) return false;
    Recordset rs;
    bool inhabilitado = false;
    QString texto;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT NUMERO,RAZONSOC,FECINHAB FROM PROVEEDO WHERE NUMERO=") + Comillas(proveedor),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)
        && !rs.IsNull(QStringLiteral("FECINHAB"))) {
        // The disabling day itself is still allowed: with FECINHAB 45000 the supplier is refused
        // from 45001 on. The comparison uses today, not the voucher's date, and an empty or zero
        // date means enabled.
        const double baja = std::floor(rs.Numero(QStringLiteral("FECINHAB")));
        if (baja != 0 && Vb::Hoy() > baja) {
            inhabilitado = true;
            texto = QStringLiteral("Proveedor ") + proveedor.trimmed() + QLatin1Char(' ')
                + rs.Texto(QStringLiteral("RAZONSOC")).trimmed() + QStringLiteral(" Inhabilitado.");
        }
    }
    rs.Close();
    if (inhabilitado && mostrar) {
        Interfaz::MsgBox(texto, Interfaz::vbCritical, QStringLiteral("Control de Inhabilitación"));
        Interfaz::DoEvents();
    }
    return inhabilitado;
}

// Unlike the supplier test, this one compares with the date passed in, so an older voucher can
// still be entered for someone disabled later. The message cannot be switched off.
bool ControlaVendedorInhabilitado(double fecha, const QString& vendedor)
{
    Recordset rs;
    bool inhabilitado = false;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT FECINHAB FROM VENDEDOR WHERE NUMERO = ") + Comillas(vendedor),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)
        && !rs.IsNull(QStringLiteral("FECINHAB")))
        inhabilitado = std::floor(rs.Numero(QStringLiteral("FECINHAB"))) < std::floor(fecha);
    rs.Close();
    if (inhabilitado) {
        Interfaz::MsgBox(QStringLiteral("Vendedor/Cobrador Inhabilitado."), Interfaz::vbInformation,
                         QStringLiteral("Control del Vendedor/Cobrador"));
        Interfaz::DoEvents();
    }
    return inhabilitado;
}

} // namespace RutinasZebrio
