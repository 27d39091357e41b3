/*
 * Turns digits into the character strings that barcode fonts draw, and builds the digit string of
 * the AFIP barcode with its check digit. CodificarBarras picks an encoder by country, configured
 * font and installation; most encoders reduce the text to digits and map them two at a time
 * through Pares. The two functions in RutinasGenerales gather the fields of a voucher or a remito
 * and pass them to DigitosBarrasAfip. They return plain digits, so drawing them in a font is a
 * separate step. Base64 conversion sits beside this with no shared state.
 */
#include "einvoice/EncriptaBarras.h"

#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"
#include "printing/RutinasImpresion.h"

namespace EncriptaBarras {

namespace {

// The fonts are built on Windows-1252 codes.
QChar Cp1252(int codigo)
{
    static const ushort altos[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // Outside 0x80..0x9F the Windows-1252 code equals the Unicode one. Inside it the table is
    // needed: 0x80 is U+20AC, not U+0080.
    if (codigo >= 0x80 && codigo <= 0x9F) return QChar(altos[codigo - 0x80]);
    return QChar(codigo);
}

QString SoloDigitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

// Expects digits only, and a caracter function that accepts 0..99. An odd count gets a zero in
// front, so "123" is read as 01 and 23; an empty text stays empty.
QString Pares(QString d, int (*caracter)(int))
{
    if (d.size() % 2) d.prepend(QLatin1Char('0'));
    QString r;
    for (qsizetype i = 0; i < d.size(); i += 2) r += Cp1252(caracter(d.mid(i, 2).toInt()));
    return r;
}

} // namespace

QString CodificarBarras(const QString& digitos)
{
    QString t = digitos.trimmed();
    // For any other country the trimmed digits are returned as they are, whatever the font.
    if (t.isEmpty() || Types::ParametrosEmpresa.Pais != QLatin1String(" ")) return t;
    const QString& f = RutinasImpresion::FuenteCodigoBarras;
    if (f == QLatin1String("128AB")) return QStringLiteral("{") + t + QStringLiteral("~ ");
    if (f == QLatin1String("PF Interleaved 2 of 5") || f == QLatin1String("PF Interleaved 2 of 5 Wide") ||
        f == QLatin1String("PF Interleavev 2 of 5 Text"))
        return CodificarInterleaved(t);
    // The prefix has 11 letters, so the size of 12 leaves room for one digit 1..9; checking the
    // size first keeps f[11] inside the text.
    if (f.startsWith(QLatin1String("IIIBRASKOVE")) && f.size() == 12 && f[11] >= QLatin1Char('1') && f[11] <= QLatin1Char('9'))
        return CodificarBraskove(t);
    // Reached only when no font above matched, so a known font takes precedence over the
    // installation. CodificarKarf trims its argument in place, which here touches just the local
    // copy.
    if (Types::ParametrosEmpresa.CodigoInstalacion == QLatin1String("KARF")) return CodificarKarf(t);
    return t;
}

QString CodificarInterleaved(const QString& digitos)
{
    const QString t = digitos.trimmed();
    QString r = QStringLiteral("(");
    qsizetype i = 0;
    for (; i + 1 < t.size(); i += 2) {
        const int n = t.mid(i, 2).toInt();
        // Pairs 00..49 take codes 48..97 and 50..99 take 192..241, leaving out the codes between.
        r += Cp1252(n < 50 ? n + 48 : n + 142);
    }
    // An odd last digit is encoded on its own at the end, not padded in front as in Pares: "123"
    // gives codes 60 and 51.
    if (i < t.size()) {
        const int n = t.mid(i, 1).toInt();
        r += Cp1252(n + 48);
    }
    return r + QStringLiteral(")");
}

QString CodificarInterleavedSinDV(QString& digitos)
{
    // The caller's text is trimmed too, since it comes by reference; the filtering of non-digits
    // stays local.
    digitos = digitos.trimmed();
    return QStringLiteral("{") + Pares(SoloDigitos(digitos), [](int n) { return n < 90 ? n + 33 : n + 71; }) +
           QStringLiteral("} ");
}

QString CodificarInterleavedDV(QString& digitos)
{
    digitos = digitos.trimmed();
    QString d = SoloDigitos(digitos);
    // An odd count is needed so that the check digit completes the last pair. It also fixes the
    // weights: the last digit before the check digit gets 3.
    if (d.size() % 2 == 0) d.prepend(QLatin1Char('0'));
    int suma = 0;
    for (qsizetype i = 0; i < d.size(); ++i) suma += (d[i].unicode() - '0') * (i % 2 == 0 ? 3 : 1);
    // "12" becomes "012", the sum is 0*3 + 1*1 + 2*3 = 7 and the check digit 3, so 01 and 23 are
    // encoded. The outer % 10 turns a 10 into 0. The caller's text does not receive this digit.
    const int dv = (10 - suma % 10) % 10;
    d += QChar('0' + dv);
    return QStringLiteral("{") + Pares(d, [](int n) { return n < 90 ? n + 33 : n + 71; }) + QStringLiteral("} ");
}

QString CodificarBraskove(const QString& digitos)
{
    // Codes run from 140 to 239, so the low pairs fall in the range that Cp1252 translates: pair
    // 00 is code 140, U+0152.
    return QStringLiteral("<") + Pares(SoloDigitos(digitos), [](int n) { return n + 140; }) + QStringLiteral(">");
}

QString CodificarKarf(QString& texto)
{
    texto = texto.trimmed();
    // The first 10 characters are skipped before digits are picked out; a shorter text leaves just
    // the frame characters. Pairs reach at most 99 + 83 = 182, so they cannot collide with the
    // frame codes 184 to 187.
    return QString(Cp1252(187)) + Cp1252(185) + Cp1252(186) +
           Pares(SoloDigitos(texto.mid(10)), [](int n) { return n < 80 ? n + 34 : n + 83; }) + Cp1252(184);
}

int CodigoCaracter(const QString& c) { return c.isEmpty() ? 0 : c[0].unicode(); }

QString Base64Encode(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

bool Base64Decode(const QString& texto, QByteArray& bytes, qint32& numero, QString& descripcion)
{
    static const QString alfabeto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QString t = texto;
    // Line breaks and blanks go first, so that the length test counts only real characters.
    for (const char* q : {"\r\n", "\r", "\n", "\t", " "}) t.remove(QLatin1String(q));
    // An empty text succeeds with empty bytes. On success numero and descripcion are left as they
    // were, so callers must go by the returned bool.
    bytes.clear();
    if (t.size() % 4) {
        numero = 1;
        descripcion = QStringLiteral("Bad Base64 string.");
        return false;
    }
    for (qsizetype g = 0; g < t.size(); g += 4) {
        quint32 v = 0;
        int tomar = 3;
        for (int k = 0; k < 4; ++k) {
            const QChar c = t[g + k];
            int x = 0;
            // "=" adds six zero bits and takes one byte off the group: "TQ==" gives the single
            // byte "M".
            if (c == QLatin1Char('=')) --tomar;
            else if ((x = int(alfabeto.indexOf(c))) < 0) {
                numero = 2;
                descripcion = QStringLiteral("Caracter inválido en el string de Base64.");
                // Drops the groups decoded so far, so a failure leaves no partial result.
                bytes.clear();
                return false;
            }
            v = (v << 6) | quint32(x);
        }
        const char tres[3] = {char(v >> 16), char(v >> 8), char(v)};
        // A group of four "=" brings tomar to -1, hence the lower limit of 0.
        bytes.append(tres, qMax(0, tomar));
    }
    return true;
}

// Positions count from the left, the first with weight 3. A non-digit adds 0 but still takes its
// place. For "123": (1 + 3) * 3 + 2 = 14, so the digit is 6.
int DigitoVerificadorAfip(const QString& d)
{
    int impares = 0, pares = 0;
    for (qsizetype i = 0; i < d.size(); ++i) {
        const int v = d[i].isDigit() ? d[i].unicode() - '0' : 0;
        if (i % 2 == 0) impares += v;
        else pares += v;
    }
    const int total = impares * 3 + pares;
    return total % 10 == 0 ? 0 : 10 - total % 10;
}

QString ConDigitoVerificadorAfip(const QString& digitos)
{
    return digitos + QString::number(DigitoVerificadorAfip(digitos));
}

QString DigitosBarrasAfip(const QString& cuit, const QString& tipo, const QString& puntoVenta, const QString& cai,
                          const QString& vencimiento)
{
    // Pads on the left or keeps the rightmost characters: at width 3, "6" becomes "006" and
    // "00012" becomes "012". The cuit and the date are joined unpadded, so they must arrive at
    // full length.
    auto ceros = [](const QString& v, int ancho) {
        const QString t = v.trimmed();
        return t.size() >= ancho ? t.right(ancho) : QString(ancho - t.size(), QLatin1Char('0')) + t;
    };
    return ConDigitoVerificadorAfip(cuit + ceros(tipo, 3) + ceros(puntoVenta, 5) + ceros(cai, 14) + vencimiento);
}

} // namespace EncriptaBarras

namespace RutinasGenerales {

QString CodigoBarrasAfip(const QString& codigo, const QString& letra, const QString& sucursal, const QString& cai,
                         const QString& vencimiento, const QString& fiscal)
{
    const auto& p = Types::ParametrosEmpresa;
    if (p.Pais != QLatin1String(" ") || cai.isEmpty()) return {};
    const QString fila = Vb::RTrim(RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigo));
    if (fila.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("Código de movimiento ") + codigo + QStringLiteral(" Inexistente."), Interfaz::vbCritical,
                         QStringLiteral("Código de Barras AFIP"));
        return {};
    }
    // The row is read by fixed positions, so a changed table layout breaks these two lines.
    const QString tipo = fila.mid(15, 2).trimmed();
    const QString clase = fila.mid(28, 2).trimmed();
    // Other kinds of voucher end in an empty text without a message, unlike an unknown code, which
    // shows a box.
    if (tipo != QLatin1String("FP") && tipo != QLatin1String("CP") && tipo != QLatin1String("DP")) return {};
    const QString tipoAfip = RutinasZebrio::CodigoComprobanteAFIP(clase, tipo, letra, fiscal, QString());
    if (tipoAfip.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("Código de tipo de comprobante Inexistente."), Interfaz::vbCritical,
                         QStringLiteral("Código de Barras AFIP"));
        return {};
    }
    // The date comes as dd/mm/yyyy text and is rearranged to yyyymmdd.
    return EncriptaBarras::DigitosBarrasAfip(p.CuitNumerico, tipoAfip, sucursal, cai,
                                            vencimiento.right(4).trimmed() + vencimiento.mid(3, 2).trimmed() +
                                                vencimiento.left(2).trimmed());
}

QString DigitoBarrasAfip(const QString& letraRemito, const QString& numero, const QString& cai, double vencimiento)
{
    const auto& p = Types::ParametrosEmpresa;
    if (p.Pais != QLatin1String(" ") || cai.isEmpty()) return {};
    const QString tipo = RutinasZebrio::CodigoAfipRemito(letraRemito);
    // Without a date the text is day zero of OLE dates, which keeps the field at eight digits and
    // the barcode at its length.
    const QString fecha = vencimiento > 0 ? Vb::DesdeOle(vencimiento).toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("18991230");
    // The branch is the leading LongitudSucursal characters of the number; DigitosBarrasAfip then
    // fits it to five digits.
    return EncriptaBarras::DigitosBarrasAfip(p.CuitNumerico, tipo, numero.left(p.LongitudSucursal), cai, fecha);
}

} // namespace RutinasGenerales
