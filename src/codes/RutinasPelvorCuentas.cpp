/*
 * Answers questions about the current-account tables, CTAPRO for suppliers and CTACLI for
 * customers, and splits a gross amount into net and VAT. The queries identify a voucher by
 * account, head number and head code, and leave out rows whose APLICADO equals AplicadoVacio, so
 * that only real applications count. Each function closes its own recordset and keeps no state
 * between calls; DesglosaIVA also depends on the company's country.
 */
#include "codes/RutinasPelvorCuentas.h"

#include "codes/FilasParametros.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"

using RutinasBaseDatos::Comillas;
using RutinasGenerales::RedondeaDecimales;

namespace RutinasPelvor {

namespace {

// The query must name its count CANTIDAD. The result stays 0 when the query does not open.
double Contar(const QString& sql)
{
    Recordset rs;
    double n = 0;
    if (FilasParametros::Abrir(rs, sql)) n = RutinasGenerales::ValorNumerico(rs.Texto(QStringLiteral("CANTIDAD")));
    rs.Close();
    return n;
}

} // namespace

bool ExisteMovimientoCuenta(const QString& lado, const QString& cuenta, const QString& cabeza,
                            const QString& codigoCabeza)
{
    const QString sql = (lado == QLatin1String("P") ? QStringLiteral("SELECT PROVEEDOR FROM CTAPRO WHERE PROVEEDOR = ")
                                                    : QStringLiteral("SELECT CLIENTE FROM CTACLI WHERE CLIENTE = "))
                        + Comillas(cuenta) + QStringLiteral(" AND CABEZA = ") + Comillas(cabeza)
                        + QStringLiteral(" AND CODCABEZA = ") + Comillas(codigoCabeza) + QStringLiteral(" AND APLICADO <> ")
                        + Comillas(RutinasGenerales::AplicadoVacio);
    Recordset rs;
    const bool hay = FilasParametros::Abrir(rs, sql);
    rs.Close();
    return hay;
}

bool CuentaMovimientosVigentes(const QString& lado, const QString& porCodigo, const Recordset& comprobante)
{
    // A voucher that carries its own cancellation date is refused before any query is run.
    if (!comprobante.IsNull(QStringLiteral("FECANULACION"))) return false;
    const bool proveedor = lado.toUpper() == QLatin1String("P");
    const QString a = (proveedor ? QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM CTAPRO WHERE PROVEEDOR = ")
                                     + Comillas(comprobante.Texto(QStringLiteral("PROVEEDOR")))
                                 : QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM CTACLI WHERE CLIENTE = ")
                                       + Comillas(comprobante.Texto(QStringLiteral("CLIENTE"))))
                      + QStringLiteral(" AND CABEZA = ") + Comillas(comprobante.Texto(QStringLiteral("NROINTERNO")))
                      + QStringLiteral(" AND CODCABEZA = ")
                      + Comillas(comprobante.Texto(porCodigo == QLatin1String("S") ? QStringLiteral("CODIGO")
                                                                                    : QStringLiteral("CODCABEZA")))
                      + QStringLiteral(" AND APLICADO <> ") + Comillas(RutinasGenerales::AplicadoVacio);
    // The same condition is counted twice, the second time for cancelled rows only. With 3
    // applications and 3 cancelled, 3 = 3 gives true; with 2 cancelled, 3 = 2 gives false; with
    // none, 0 = 0 gives true.
    return Contar(a) == Contar(a + QStringLiteral(" AND FECANULACION IS NOT NULL"));
}

void DesglosaIVA(double tasa, qint16 decimales, double bruto, double& neto, double otro1, double& iva,
                 double otro2, double otro3, double otro4, double otro5)
{
    const QString pais = Types::ParametrosEmpresa.Pais;
    // On this return neto and iva keep what the caller passed in, so they must already hold usable
    // values.
    if (pais == QLatin1String("Z") || pais == QLatin1String("B")) return;
    const double base = RedondeaDecimales(bruto - otro1 - otro2 - otro3 - otro4 - otro5, decimales);
    neto = RedondeaDecimales(base / (1 + tasa / 100), decimales);
    iva = RedondeaDecimales(neto * tasa / 100, decimales);
    // The net is worked out again by subtraction so that the parts add up to the gross. For 100 at
    // 21% with 2 decimals and no other amounts, the first net is 82.64 and the VAT 17.35, which
    // sum to 99.99; this step makes the net 82.65.
    neto = RedondeaDecimales(bruto - otro1 - iva - otro2 - otro3 - otro4 - otro5, decimales);
}

QString LeerFiscalComprobanteProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo)
{
    Recordset rs;
    QString r;
    // An existing voucher with a blank FISCAL also gives an empty text, so the result cannot tell
    // it from a missing one.
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT FISCAL FROM CTAPROCOMP WHERE PROVEEDOR=") + Comillas(proveedor)
                                       + QStringLiteral(" AND NROINTERNO=") + Comillas(nroInterno)
                                       + QStringLiteral(" AND CODIGO=") + Comillas(codigo)))
        r = Vb::Trim(rs.Texto(QStringLiteral("FISCAL")));
    rs.Close();
    return r;
}

} // namespace RutinasPelvor
