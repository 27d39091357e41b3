/*
 * Derives the verification text a voucher carries: an encrypted control code for Bolivia, or the
 * digits of a barcode with their check digit for Argentina. CodigoControlComprobante chooses
 * between them by the company's country, the movement's class in its table row and the letter, and
 * gives an empty text when none applies. The Bolivian path runs through CodigoControl, which
 * extends its inputs with Verhoeff digits, mixes them with pieces of the company's key, encrypts
 * with RC4, and encrypts again a number summed from that result. The Verhoeff tables are shared
 * and filled at first use.
 */
#include "einvoice/RutinasGeneralesCodigoControl.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/EncriptaBarras.h"
#include "platform/Ansi.h"
#include "platform/Interfaz.h"

#include <array>
#include <cmath>

namespace RutinasGenerales {

namespace {

// multiplication in the dihedral group of order 10, permutations, inverses
std::array<std::array<int, 10>, 10> tablaD{};
// One row per place counted from the right, repeating every eight places; row 0 is the identity.
std::array<std::array<int, 10>, 8> tablaP{};
// The digit that takes a running value back to 0: tablaD[1][4] is 0, so the inverse of 1 is 4.
std::array<int, 10> tablaInv{};
bool tablasHechas = false;

// Two upper-case digits per byte, zero-padded: bytes 10 and 255 give "0A-FF" with guiones, "0AFF"
// without.
QString HexBytes(const QByteArray& bytes, bool guiones)
{
    QString r;
    r.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (guiones && i > 0) r += QLatin1Char('-');
        r += QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
    }
    return r;
}

QByteArray RC4(const QString& mensaje, const QString& clave)
{
    const QByteArray m = Ansi::Codificar(mensaje);
    const QByteArray k = Ansi::Codificar(clave);
    // An empty key must stop here, since the key index below is taken modulo its length.
    if (m.isEmpty() || k.isEmpty()) return {};
    std::array<uchar, 256> s{};
    for (int i = 0; i < 256; ++i) s[i] = uchar(i);
    int j = 0;
    for (int i = 0, a = 0; i < 256; ++i) {
        j = (j + s[i] + uchar(k[a])) & 0xFF;
        std::swap(s[i], s[j]);
        a = (a + 1) % int(k.size());
    }
    QByteArray r(m.size(), Qt::Uninitialized);
    int x = 0;
    // The output phase starts again from zero; keeping the value left by the key schedule would
    // change the whole result.
    j = 0;
    for (qsizetype n = 0; n < m.size(); ++n) {
        x = (x + 1) & 0xFF;
        j = (j + s[x]) & 0xFF;
        std::swap(s[x], s[j]);
        r[n] = char(uchar(m[n]) ^ s[(s[x] + s[j]) & 0xFF]);
    }
    return r;
}

// Keeps ASCII digits only, because Suma and DigitoVerhoeff get a digit's value by subtracting '0'.
QString SoloDigitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

// A digit text as a number is written: no leading zeros, "0" when empty.
QString SinCeros(const QString& digitos)
{
    qsizetype i = 0;
    while (i < digitos.size() && digitos[i] == QLatin1Char('0')) ++i;
    const QString r = digitos.mid(i);
    return r.isEmpty() ? QStringLiteral("0") : r;
}

// Decimal addition of digit texts: exact however long the numbers grow.
QString Suma(const QString& a, const QString& b)
{
    QString r;
    int acarreo = 0;
    // Runs on while a carry remains, so 99 + 1 gets its third digit; the shorter number counts as
    // zero-filled on the left.
    for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= 0 || j >= 0 || acarreo; --i, --j) {
        int v = acarreo;
        if (i >= 0) v += a[i].unicode() - '0';
        if (j >= 0) v += b[j].unicode() - '0';
        r.prepend(QChar('0' + v % 10));
        acarreo = v / 10;
    }
    return SinCeros(r);
}

// Each digit is computed over the text with the earlier ones already appended: "0" becomes "04",
// then "047".
QString ConVerhoeff(QString t, int veces)
{
    for (int i = 0; i < veces; ++i) t += DigitoVerhoeff(t);
    return t;
}

// Exactly ancho characters: "1" in 3 gives "001", and a longer text loses its left end, "12345"
// giving "345".
QString Ceros(const QString& v, int ancho)
{
    const QString t = v.trimmed();
    return t.size() >= ancho ? t.right(ancho) : QString(ancho - t.size(), QLatin1Char('0')) + t;
}

} // namespace

void TablasVerhoeff()
{
    if (tablasHechas) return;
    static const int d[10][10] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 0, 6, 7, 8, 9, 5}, {2, 3, 4, 0, 1, 7, 8, 9, 5, 6},
        {3, 4, 0, 1, 2, 8, 9, 5, 6, 7}, {4, 0, 1, 2, 3, 9, 5, 6, 7, 8}, {5, 9, 8, 7, 6, 0, 4, 3, 2, 1},
        {6, 5, 9, 8, 7, 1, 0, 4, 3, 2}, {7, 6, 5, 9, 8, 2, 1, 0, 4, 3}, {8, 7, 6, 5, 9, 3, 2, 1, 0, 4},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
    static const int p1[10] = {1, 5, 7, 6, 2, 8, 3, 0, 9, 4};
    static const int inv[10] = {0, 4, 3, 2, 1, 5, 6, 7, 8, 9};
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) tablaD[i][j] = d[i][j];
        tablaP[0][i] = i;
        tablaInv[i] = inv[i];
    }
    // p(k) is p(1) applied after p(k-1)
    for (int k = 1; k < 8; ++k)
        for (int i = 0; i < 10; ++i) tablaP[k][i] = p1[tablaP[k - 1][i]];
    tablasHechas = true;
}

QString DigitoVerhoeff(const QString& digitos)
{
    TablasVerhoeff();
    int c = 0;
    // Places start at 1 because place 0 belongs to the check digit itself. For "236" the running
    // value goes 3, 1, 2, and the inverse of 2 gives the digit 3.
    int i = 1;
    for (qsizetype n = digitos.size() - 1; n >= 0; --n, ++i) {
        const QChar ch = digitos[n];
        // A character that is no digit counts as 0 but still takes up a place.
        const int v = ch >= QLatin1Char('0') && ch <= QLatin1Char('9') ? ch.unicode() - '0' : 0;
        c = tablaD[c][tablaP[i % 8][v]];
    }
    return QString::number(tablaInv[c]);
}

QString CifradoRC4(const QString& mensaje, const QString& clave) { return HexBytes(RC4(mensaje, clave), true); }

QString CifradoRC4Hex(const QString& mensaje, const QString& clave) { return HexBytes(RC4(mensaje, clave), false); }

// Most significant digit first, in this alphabet's own order, which is not that of MIME base64:
// 100 is 1 * 64 + 36, so "1a". Zero and negatives give "0".
QString Base64Numero(qint64 numero)
{
    static const char digitos[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
    if (numero <= 0) return QStringLiteral("0");
    QString r;
    while (numero > 0) {
        r.prepend(QLatin1Char(digitos[numero % 64]));
        numero /= 64;
    }
    return r;
}

qint32 SumaCodigosAscii(const QString& texto)
{
    qint32 s = 0;
    for (char c : Ansi::Codificar(texto)) s += uchar(c);
    return s;
}

// Sums every fifth byte from the 1-based position inicio: "2" takes bytes 2, 7, 12 and so on. A
// start below 1 counts as 1, and one past the end gives 0.
qint32 SumaParcialAscii(const QString& texto, const QString& inicio)
{
    const QByteArray b = Ansi::Codificar(texto);
    qint64 i = qint64(Vb::Val(inicio));
    if (i < 1) i = 1;
    qint32 s = 0;
    for (; i <= b.size(); i += 5) s += uchar(b[i - 1]);
    return s;
}

QString CodigoControl(const QString& autorizacion, const QString& numero, const QString& cuit, const QString& fecha,
                      double importe, double cotizacion, const QString& monedaComprobante,
                      const QString& monedaCodigo)
{
    const QString dosificacion = Types::ParametrosEmpresa.ClaveCodigoControl;
    if (dosificacion.trimmed().isEmpty()) return {};
    const QString aut = SoloDigitos(autorizacion);
    const QString nit = SinCeros(SoloDigitos(cuit));

    // The amount is brought to the currency monedaCodigo asks for: multiplied by the rate when
    // that is "L" and the voucher's is not, divided when it is not "L" and the voucher's is not
    // "E". A zero rate gives 0 instead of a division by zero.
    double monto = importe;
    if (monedaCodigo == QLatin1String("L") && monedaComprobante != QLatin1String("L"))
        monto = RedondeaMonedaLocal(importe * cotizacion);
    else if (monedaCodigo != QLatin1String("L") && monedaComprobante != QLatin1String("E"))
        monto = cotizacion == 0 ? 0 : Redondea2(importe / cotizacion);
    monto = RedondeaDecimales(monto, 0);
    // the code is made from the magnitude of the amount
    const QString entero = SinCeros(QString::number(std::fabs(monto), 'f', 0));

    const QString nro = ConVerhoeff(SinCeros(SoloDigitos(numero)), 2);
    const QString nitV = ConVerhoeff(nit, 2);
    const QString fec = ConVerhoeff(SinCeros(SoloDigitos(fecha)), 2);
    const QString mon = ConVerhoeff(entero, 2);
    const QString suma = ConVerhoeff(Suma(Suma(nro, nitV), Suma(fec, mon)), 5);
    // Exactly the five Verhoeff digits just appended to the sum.
    const QString cinco = suma.right(5);

    int largos[5];
    QString trozos[5];
    int desde = 0;
    for (int k = 0; k < 5; ++k) {
        // One more than the digit, so a length is 1 to 10 and can divide below. "71621" gives
        // lengths 8, 2, 7, 3 and 2, cut one after another from positions 0, 8, 10, 17 and 20 of
        // the key.
        largos[k] = cinco[k].unicode() - '0' + 1;
        trozos[k] = dosificacion.mid(desde, largos[k]);
        desde += largos[k];
    }
    const QString mensaje = aut + trozos[0] + nro + trozos[1] + nitV + trozos[2] + fec + trozos[3] + mon + trozos[4];
    const QString clave = dosificacion + cinco;
    // Without dashes, since the sums below count every character of the text.
    const QString hex = CifradoRC4Hex(mensaje, clave);

    const qint64 total = SumaCodigosAscii(hex);
    qint64 n = 0;
    // Each product is divided and truncated before it is added: 500 * 101 / 3 adds 16833. Adding
    // first and dividing later could give another code.
    for (int k = 0; k < 5; ++k) n += total * SumaParcialAscii(hex, QString::number(k + 1)) / largos[k];
    return CifradoRC4(Base64Numero(n), clave);
}

QString CodigoControlComprobante(const QString& codigo, const QString& letra, const QString& numero, double fecha,
                                 const QString& cuit, double importe, double cotizacion,
                                 const QString& monedaComprobante, const QString& monedaCodigo,
                                 const QString& autorizacion, double vencimiento)
{
    const auto& p = Types::ParametrosEmpresa;
    const bool argentina = p.Pais == QLatin1String(" ");
    const bool bolivia = p.Pais == QLatin1String("B");
    if (!argentina && !bolivia) return {};
    // This test reads the number as written; the branch in the barcode is cut from its digits
    // alone.
    if (numero.left(p.LongitudSucursal) == SucursalInterna) return {};
    if (autorizacion.trimmed().isEmpty()) return {};
    if (bolivia && p.ClaveCodigoControl.trimmed().isEmpty()) return {};

    const QString digitos = SoloDigitos(numero);
    const QString fila = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigo);
    if (fila.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("Código de movimiento ") + codigo + QStringLiteral(" Inexistente."),
                         Interfaz::vbCritical,
                         argentina ? QStringLiteral("Código de Barras AFIP") : QStringLiteral("Código de Control"));
        return {};
    }
    const QString clase = fila.mid(15, 2);
    if (argentina &&
        (clase == QLatin1String("RE") || clase == QLatin1String("RP") || clase == QLatin1String("DR")))
        return DigitoBarrasAfip(letra, digitos, autorizacion, vencimiento);
    static const QStringList conCodigo{"FC", "NC", "ND", "FO", "FR", "CJ", "DJ"};
    if (!conCodigo.contains(clase)) return {};
    // Of the classes in the list, only FC and FO get a code here, and not with letter E or Z.
    if (bolivia) {
        if ((clase == QLatin1String("FC") || clase == QLatin1String("FO")) && letra != QLatin1String("E") &&
            letra != QLatin1String("Z"))
            return CodigoControl(autorizacion, digitos, cuit, Vb::DesdeOle(fecha).toString(QStringLiteral("yyyyMMdd")),
                                 importe, cotizacion, monedaComprobante, monedaCodigo);
        return {};
    }
    const QString tipo = RutinasZebrio::CodigoComprobanteAFIP(fila.mid(28, 2), clase, letra, QString(), QString());
    if (tipo.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("Código de tipo de comprobante Inexistente."), Interfaz::vbCritical,
                         QStringLiteral("Código de Barras AFIP"));
        Interfaz::DoEvents();
        return {};
    }
    // Without an expiry the day zero of OLE dates stands in, so the field keeps its eight digits.
    const QString venc =
        vencimiento > 0 ? Vb::DesdeOle(vencimiento).toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("18991230");
    // Fixed widths of 3, 5, 14 and 8 follow the CUIT, so each field keeps its position. The check
    // digit is computed over the whole text and goes last.
    const QString barras = p.CuitNumerico + Ceros(tipo, 3) + Ceros(digitos.left(p.LongitudSucursal), 5) +
                           Ceros(SoloDigitos(autorizacion), 14) + venc;
    return barras + QString::number(EncriptaBarras::DigitoVerificadorAfip(barras));
}

} // namespace RutinasGenerales
