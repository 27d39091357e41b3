/*
 * Fills in the tax-authority codes of a voucher record, builds the value of its printed QR code
 * and checks the record against the data the authority holds when a voucher is processed again.
 * The three jobs share the record and the company settings, whose branch length splits the voucher
 * number into point of sale and number. Both the QR value and the check read the authority's
 * voucher code from the record without working it out, so the codes must be assigned first. The
 * helpers bring numbers, dates and texts to the form JSON or the comparison needs.
 */
#include "einvoice/AFIPWS.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EncriptaBarras.h"
#include "einvoice/Identidad.h"
#include "platform/Interfaz.h"

namespace AFIPWS {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A number in plain decimal with "." and no trailing zeros.
QString Numero(double v)
{
    // Format 'f' never gives an exponent. The ten decimals are then trimmed: 1210.5 goes from
    // "1210.5000000000" to "1210.5", and 100 from "100.0000000000" through "100." to "100".
    QString s = QString::number(v, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A tiny negative value rounds to "-0.0000000000", which the trimming leaves as "-0".
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString Once(const QString& cuit)
{
    // Gives exactly 11 digits: a longer number keeps its last 11, a shorter one is zero-filled, so
    // "12345678" becomes "00012345678".
    const QString d = RutinasGenerales::SoloDigitosCuit(cuit);
    return d.size() >= 11 ? d.right(11) : QString(11 - d.size(), QLatin1Char('0')) + d;
}

// JSON allows no leading zeros in a number, so "00003" becomes "3". The last digit is always kept
// ("0000" gives "0"), and a blank text also gives "0", so a value is never missing after its
// colon.
QString SinCerosIzquierda(const QString& t)
{
    QString s = t.trimmed();
    while (s.size() > 1 && s.startsWith(QLatin1Char('0'))) s.remove(0, 1);
    return s.isEmpty() ? QStringLiteral("0") : s;
}

QString FechaIso(double f, const QString& formato)
{
    // A date of zero or below is written as the date of serial 0, so the result is still a full
    // date in the format asked.
    return f > 0 ? Vb::DesdeOle(f).toString(formato) : Vb::DesdeOle(0).toString(formato);
}

} // namespace

QString LeeCodigoComprobanteAFIP(const QString& codigo, const QString& letra, const QString& fiscal)
{
    const QString fila = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigo);
    if (fila.isEmpty()) return {};
    // The row is fixed-width: two characters each from positions 28 and 15, counted from 0. A code
    // without a row returned empty above.
    return RutinasZebrio::CodigoComprobanteAFIP(fila.mid(28, 2).trimmed(), fila.mid(15, 2).trimmed(), letra, fiscal, QString());
}

void AsignarCodigosAFIP(ClsCtacliWSFE& r)
{
    // A code already in the record is kept; those of the applied voucher and the delivery note are
    // worked out again on each call, and left as they were when their fields are empty.
    if (r.CodigoAFIP.isEmpty()) r.CodigoAFIP = LeeCodigoComprobanteAFIP(r.CODIGO, r.LETRA, r.FISCAL);
    if (!r.APLICADO.isEmpty() && !r.CODAPLICADO.isEmpty())
        r.CodigoAplicadoAFIP = LeeCodigoComprobanteAFIP(r.CODAPLICADO, r.LETRAAPLICADO, r.FiscalAplicado);
    if (!r.Remito.isEmpty())
        r.CodigoRemitoAFIP = RutinasZebrio::CodigoComprobanteAFIP(QString(), QStringLiteral("RE"), r.REMITOLETRA, QString(), QString());
}

void SeparaPuntoVentaNumero(const QString& numero, QString& puntoVenta, QString& nro)
{
    const QString t = numero.trimmed();
    // The length alone decides the split: "0000300001234" (13) gives "00003" and "00001234",
    // "000300001234" (12) gives "0003" and "00001234". A separator would count as a character.
    const int pv = t.size() > 12 ? 5 : 4;
    puntoVenta = t.left(pv).trimmed();
    nro = t.mid(pv).trimmed();
}

QString ArmarURLQR(const QString& json)
{
    return Types::ParametrosEmpresa.QRURLBase + EncriptaBarras::Base64Encode(json.toUtf8());
}

namespace {

bool SoloDigitos(const QString& t)
{
    // An empty text is refused here, since the loop would let it through. Only ASCII 0 to 9 pass,
    // as JSON numbers require.
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// A text inside JSON quotes.
QString TextoJson(const QString& t)
{
    QString r;
    for (QChar c : t) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) r += QLatin1Char('\\');
        if (c.unicode() < 0x20) r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else r += c;
    }
    return r;
}

} // namespace

QString ArmarValorQR(ClsCtacliWSFE& r)
{
    const auto& p = Types::ParametrosEmpresa;
    // the two fields written as bare JSON numbers: blank or not a number,
    // the value would not parse and the printed QR would be worthless
    for (const auto& [valor, campo] : {std::pair{r.CODIGOCUIT.trimmed(), QStringLiteral("el tipo de documento del receptor (tipoDocRec)")},
                                       std::pair{r.Cai.trimmed(), QStringLiteral("el código de autorización (codAut)")}}) {
        if (SoloDigitos(valor)) continue;
        // Clears any value from an earlier call, so the record does not keep a QR code that no
        // longer matches it. The first bad field ends the function.
        r.ValorQR.clear();
        Interfaz::MsgBox(QStringLiteral("No se puede armar el código QR del comprobante: ") + campo +
                             (valor.isEmpty() ? QStringLiteral(" está vacío.") : QStringLiteral(" no es un número: ") + valor),
                         Interfaz::vbCritical, QStringLiteral("Código QR"));
        return {};
    }
    // With a length of 4, "000300001234" gives ptoVta 3 and nroCmp 1234.
    const int largo = p.LongitudSucursal;
    const QString q = QStringLiteral("\"");
    const QString json = QStringLiteral("{\"ver\":1,\"fecha\":") + q + FechaIso(r.FecEmision, QStringLiteral("yyyy-MM-dd")) + q +
                         QStringLiteral(",\"cuit\":") + SinCerosIzquierda(p.CuitNumerico) + QStringLiteral(",\"ptoVta\":") +
                         SinCerosIzquierda(r.NROREAL.left(largo)) + QStringLiteral(",\"tipoCmp\":") +
                         QString::number(r.CodigoAFIP.trimmed().toInt()) + QStringLiteral(",\"nroCmp\":") +
                         SinCerosIzquierda(r.NROREAL.mid(largo)) + QStringLiteral(",\"importe\":") +
                         Numero(RutinasGenerales::RedondeaDecimales(r.TOTALML, 2)) + QStringLiteral(",\"moneda\":") + q +
                         TextoJson(r.MONEDAEXPORTACION) + q + QStringLiteral(",\"ctz\":") + Numero(r.Cotizacion) +
                         QStringLiteral(",\"tipoDocRec\":") + SinCerosIzquierda(r.CODIGOCUIT) + QStringLiteral(",\"nroDocRec\":") + SinCerosIzquierda(Once(r.CUIT)) +
                         QStringLiteral(",\"tipoCodAut\":\"E\",\"codAut\":") + SinCerosIzquierda(r.Cai) + QStringLiteral("}");
    r.ValorQR = ArmarURLQR(json);
    return r.ValorQR;
}

bool ControlarDatosReproceso(const ClsCtacliWSFE& r, const QString& documento, const QString& tipo, const QString& puntoVenta,
                             const QString& numero, const QString& emision, double total)
{
    // the answer's values as it gives them: compared in the forms the answer
    // gate uses (a value is never cut to a width first), shown zero-filled
    const int largo = Types::ParametrosEmpresa.LongitudSucursal;
    auto relleno = [](const QString& t, int ancho) {
        const QString v = t.trimmed();
        return v.size() >= ancho ? v : QString(ancho - v.size(), QLatin1Char('0')) + v;
    };
    // Built once, before the checks, because each failure message shows it. The date is cut by
    // position from yyyyMMdd: "20240315" is shown as 15/03/2024.
    QString bloque = QStringLiteral("Datos del comprobante registrado en la AFIP") + CRLF + CRLF +
                     QStringLiteral("Número de Comprobante.........: ") +
                     RutinasZebrio::FormatoNroComprobante(relleno(puntoVenta, largo) + relleno(numero, 8)) + CRLF +
                     QStringLiteral("Fecha de Emisión....................: ") + emision.mid(6, 2) + QLatin1Char('/') +
                     emision.mid(4, 2) + QLatin1Char('/') + emision.left(4) + CRLF +
                     QStringLiteral("Tipo de Comprobante AFIP......: ") + relleno(tipo, 3) + CRLF +
                     QStringLiteral("CUIT o DNI del Comprador......: ") + relleno(documento, 11);
    // A negative total means the caller has none: it is neither shown here nor compared below.
    if (total >= 0) {
        QString t = Numero(RutinasGenerales::RedondeaDecimales(total, 2));
        t.replace(QLatin1Char('.'), RutinasGenerales::SeparadorDecimal.isEmpty() ? QStringLiteral(".")
                                                                                 : RutinasGenerales::SeparadorDecimal);
        bloque += CRLF + QStringLiteral("Importe Total del Comprobante: ") + t;
    }
    bool ok = true;
    // Records the failure without leaving the function, so the remaining checks still run and each
    // difference gets its own box.
    auto falla = [&](const QString& frase) {
        ok = false;
        Interfaz::MsgBox(frase + CRLF + CRLF + bloque, Interfaz::vbCritical, QStringLiteral("Control de Datos de Reproceso"));
    };
    using Identidad::Forma;
    if (!Identidad::Iguales(Forma::Numero, puntoVenta, r.NROREAL.left(largo)) ||
        !Identidad::Iguales(Forma::Numero, numero, r.NROREAL.mid(largo)))
        falla(QStringLiteral("El número de comprobante informado no coincide con el registrado en la AFIP."));
    if (!Identidad::Iguales(Forma::Documento, documento, RutinasGenerales::SoloDigitosCuit(r.CUIT), QStringLiteral("AR")))
        falla(QStringLiteral("El número de documento o C.U.I.T. informado no coincide con el registrado en la AFIP."));
    if (!Identidad::Iguales(Forma::Numero, tipo, r.CodigoAFIP))
        falla(QStringLiteral("El Tipo de Comprobante de la AFIP informado no coincide con el registrado en la AFIP."));
    // The record's date is written as yyyyMMdd, the layout the answer's date is cut by above.
    if (!Identidad::Iguales(Forma::Fecha, emision, FechaIso(r.FecEmision, QStringLiteral("yyyyMMdd"))))
        falla(QStringLiteral("La fecha de emisión del comprobante informado no coincide con el registrado en la AFIP."));
    // Both sides are rounded to two decimals before the exact comparison, so binary residue beyond
    // the cents does not count as a difference.
    if (total >= 0 && RutinasGenerales::RedondeaDecimales(total, 2) != RutinasGenerales::RedondeaDecimales(r.TOTALML, 2))
        falla(QStringLiteral("El importe total del comprobante informado no coincide con el registrado en la AFIP."));
    return ok;
}

} // namespace AFIPWS
