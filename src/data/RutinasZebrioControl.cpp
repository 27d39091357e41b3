/*
 * Keeps the CONTROL log of issued vouchers by building SQL text and running it on ConexionGestion.
 * GrabaControl inserts a row and returns its generated key as zero-filled text; the caller keeps
 * that text and passes it to ActualizaControl or EliminaControl. An empty identifier makes both of
 * these succeed without doing anything, so callers need not know whether the log is switched on.
 */
#include "data/RutinasZebrioControl.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

#include <cmath>

namespace RutinasZebrio {

namespace {

using ConstantesInicio::ConexionGestion;
using RutinasBaseDatos::Comillas;

// QString::number writes a decimal point whatever the regional settings, which SQL requires; a
// comma would split the value in two. Up to 15 significant digits are kept: 1234.5 becomes
// "1234.5".
QString Numero(double v) { return QString::number(v, 'g', 15); }

} // namespace

QString GrabaControl(const QString& codigo, const QString& descripcion, const QString& opcion, double fechaEmision,
                     const QString& clase, const QString& letra, const QString& numero, const QString& tipoCuenta,
                     const QString& cuenta, const QString& razonSocial, double totalML, double totalME)
{
    if (Types::ParametrosEmpresa.RegistraControl == QLatin1String("N") || !ConexionGestion) return {};
    clsConexion& con = *ConexionGestion;
    // Values must follow the column order, and the two Autonumerico pieces belong together at the
    // front of both lists. The column names mislead: TIPO takes the class, COMPROBANTE the voucher
    // number, CLTEPROV the account type and NUMERO the account.
    const QString sql =
        QStringLiteral(" INSERT INTO CONTROL (") + con.AutonumericoInsert(QStringLiteral("CONTROL")) +
        QStringLiteral("FECHA,USUARIO,FECHAEMISION,CODIGO,TIPO,DESCRIPCION,OPCION,LETRA") +
        QStringLiteral(",COMPROBANTE,CLTEPROV,NUMERO,RAZONSOCIAL,TOTALML,TOTALME,COMPUTADORA") + QStringLiteral(") VALUES (") +
        con.AutonumericoValue(QStringLiteral("CONTROL"), QStringLiteral("CONTROL")) + RutinasBaseDatos::FechaHoraSQL(Vb::Ahora()) +
        QLatin1Char(',') + Comillas(Vb::Trim(RutinasGenerales::UsuarioActual.Codigo)) + QLatin1Char(',') +
        RutinasBaseDatos::FechaONulo(static_cast<qint32>(fechaEmision)) + QLatin1Char(',') + Comillas(codigo) +
        QLatin1Char(',') + Comillas(clase) + QLatin1Char(',') + Comillas(descripcion) + QLatin1Char(',') + Comillas(opcion) +
        QLatin1Char(',') + Comillas(letra) + QLatin1Char(',') + Comillas(Vb::Trim(numero)) + QLatin1Char(',') +
        Comillas(tipoCuenta) + QLatin1Char(',') + Comillas(cuenta) + QLatin1Char(',') + Comillas(razonSocial) +
        QLatin1Char(',') + Numero(totalML) + QLatin1Char(',') + Numero(totalME) + QLatin1Char(',') +
        Comillas(Vb::Left(ConstantesInicio::NombreComputadoraSesion, 15)) + QLatin1Char(')');

    // The generated key is asked for right after the insert, inside the same
    // transaction and session, so it names this row and no other.
    const bool propia = !con.TransaccionEnCurso();
    // Inside a caller's transaction nothing is begun or ended here; a failure shows only as the
    // empty result, and the caller decides about the rollback.
    if (propia) RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"));
    const bool ok = RutinasBaseDatos::Ejecutar(sql, ConexionGestion, QStringLiteral("Control"));
    const qint32 id = ok ? con.AutonumericoInsertado(QStringLiteral("CONTROL"), QStringLiteral("CONTROL")) : 0;
    // A row whose key could not be obtained is rolled back as well, since nobody could update or
    // delete it later.
    if (propia) RutinasBaseDatos::Transaccion(ConexionGestion, ok && id > 0 ? QStringLiteral("C") : QStringLiteral("R"));
    if (!ok || id <= 0) return {};
    return Vb::Right(QString::number(id).rightJustified(8, QLatin1Char('0')), 8);
}

bool ActualizaControl(const QString& identificador, const QString& numero, const QString& ultimoNumero)
{
    // Empty is what GrabaControl returns when the log is off, so it counts as success.
    if (Vb::Trim(identificador).isEmpty()) return true;
    // Turns the zero-filled text back into the numeric key: "00000123" becomes 123.
    const qint64 id = std::llround(Vb::Val(identificador));
    // COMPROBANTE takes the number as given, while HASTA keeps just the last 8 characters, the
    // counter without its branch.
    return RutinasBaseDatos::Ejecutar(QStringLiteral("UPDATE CONTROL SET COMPROBANTE=") + Comillas(numero) +
                                          QStringLiteral(",HASTA=") + Comillas(Vb::Right(ultimoNumero, 8)) +
                                          QStringLiteral(" WHERE CONTROL = ") + QString::number(id),
                                      ConexionGestion, QStringLiteral("Actualizando Control"));
}

// Follows the same identifier rules as ActualizaControl: empty is success, otherwise the text is
// converted to the numeric key.
bool EliminaControl(const QString& identificador)
{
    if (Vb::Trim(identificador).isEmpty()) return true;
    const qint64 id = std::llround(Vb::Val(identificador));
    return RutinasBaseDatos::Ejecutar(ConstantesInicio::SentenciaDeleteFrom + QStringLiteral(" CONTROL") +
                                          QStringLiteral(" WHERE CONTROL = ") + QString::number(id),
                                      ConexionGestion, QStringLiteral("Eliminando Control"));
}

} // namespace RutinasZebrio
