/*
 * Draws a text as a QR picture and reads one back, with small text and colour conversions beside
 * them. Drawing turns the text into bytes, lets libqrencode build the module matrix and paints it
 * in whole-pixel squares. The readers form a chain: a download is handed on as bytes, bytes and
 * files are loaded as an image, and DecodeFromPicture does the scanning for them. They write the
 * caller's text only when a symbol was found.
 */
#include "einvoice/ClsQrCode.h"

#include "platform/Interfaz.h"
#include "platform/TransporteHttp.h"

#include <QPainter>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <qrencode.h>
#include <zbar.h>

namespace ClsQrCode {

namespace {

// Red is in the low byte and the top byte is ignored: 0xFF8000 gives red 0, green 128, blue 255.
QColor Color(quint32 v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// A symbol's bytes as text: UTF-8 when they are, else Latin-1 (the two
// encodings the pictures are drawn in).
QString TextoDeBytes(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. A lone byte 0xF1, "ñ" in Latin-1, is thus recognised as not being UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so it has to come before hasError is
    // asked.
    const QString t = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : t;
}

} // namespace

QImage GetPictureQrCode(const QString& texto, int ancho, int alto, const QString& codificacion, const QString& nivel,
                        quint32 colorFrente, quint32 colorFondo, int margen, const QString&)
{
    // Any name other than UTF-8 or empty gives Latin-1, which cannot carry characters above
    // U+00FF.
    const QByteArray datos = codificacion.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 || codificacion.isEmpty()
                                 ? texto.toUtf8()
                                 : texto.toLatin1();
    if (datos.isEmpty()) return {};
    QRecLevel n = QR_ECLEVEL_L;
    const QString v = nivel.trimmed().toUpper();
    if (v == QLatin1String("M")) n = QR_ECLEVEL_M;
    else if (v == QLatin1String("Q")) n = QR_ECLEVEL_Q;
    else if (v == QLatin1String("H")) n = QR_ECLEVEL_H;
    // Version 0 lets the library pick the smallest symbol that fits. It returns null when the data
    // is too long; otherwise the result is ours and must reach QRcode_free, so a new early return
    // below would leak it.
    QRcode* q = QRcode_encodeData(int(datos.size()), reinterpret_cast<const unsigned char*>(datos.constData()), 0, n);
    if (!q) return {};
    const int m = margen < 0 ? 0 : margen;
    const int lado = q->width + 2 * m;
    // whole pixels per module (a fractional scale smears modules and readers
    // give up); at least MinimoPixelesPorModulo, else the smallest readable
    // picture, with a quiet zone of its own
    int ppm = PixelesPorModulo;
    // The natural size: 21 modules with a margin of 4 make 29, times 4 pixels is 116.
    int w = lado * ppm, h = w;
    int zona = m;
    if (ancho > 0 || alto > 0) {
        // A side that is not given copies the other, so one size asks for a square.
        w = ancho > 0 ? ancho : alto;
        h = alto > 0 ? alto : ancho;
        // Integer division on the shorter side: 200 / 29 gives 6 pixels per module, and the rest
        // becomes background. At 50 it gives 1, too few, so the picture grows to (21 + 8) * 2 = 58
        // pixels.
        ppm = std::min(w, h) / lado;
        if (ppm < MinimoPixelesPorModulo) {
            ppm = MinimoPixelesPorModulo;
            zona = std::max(m, ZonaMinima);
            w = h = (q->width + 2 * zona) * ppm;
        }
    }
    // RGB32 has one QRgb per pixel, which the cast of the scan lines below relies on.
    QImage imagen(w, h, QImage::Format_RGB32);
    imagen.fill(Color(colorFondo));
    const QRgb frente = Color(colorFrente).rgb();
    // the modules in the middle of the picture
    const int x0 = (w - q->width * ppm) / 2, y0 = (h - q->width * ppm) / 2;
    // The matrix is stored row by row, one byte per module, with the lowest bit telling dark from
    // light.
    for (int y = 0; y < q->width; ++y)
        for (int x = 0; x < q->width; ++x)
            if (q->data[y * q->width + x] & 1)
                for (int dy = 0; dy < ppm; ++dy) {
                    QRgb* linea = reinterpret_cast<QRgb*>(imagen.scanLine(y0 + y * ppm + dy));
                    for (int dx = 0; dx < ppm; ++dx) linea[x0 + x * ppm + dx] = frente;
                }
    QRcode_free(q);
    return imagen;
}

QString CodificaURL(const QString& texto)
{
    QString r;
    for (QChar c : texto) {
        // Only the low byte is used, so the text must hold one byte per character. "€" passed
        // directly would give %AC; through TextoUTF8 first it gives %E2%82%AC.
        const ushort u = c.unicode() & 0xFF;
        // Only ASCII letters and digits pass unchanged; even "-" becomes %2D and a space %20.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) r += QChar(u);
        else r += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return r;
}

QByteArray ConvierteUTF8(const QString& texto) { return texto.toUtf8(); }
QString TextoUTF8(const QString& texto) { return QString::fromLatin1(texto.toUtf8()); }
QString DecodificaUTF8(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

QString ConvierteColor(quint32 color)
{
    const QColor c = Color(color);
    return QStringLiteral("%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString StripNull(const QString& texto)
{
    const qsizetype i = texto.indexOf(QChar(0));
    // "AB", a null and "CD" give "AB". A null in first position does not cut.
    return (i >= 1 ? texto.left(i) : texto).trimmed();
}

bool DecodeFromPicture(const QImage& imagen, QString& texto)
{
    if (imagen.isNull()) return false;
    // a white border helps pictures drawn without a quiet zone
    QImage gris(imagen.width() + 40, imagen.height() + 40, QImage::Format_Grayscale8);
    gris.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished before the pixels are read.
        QPainter p(&gris);
        p.drawImage(20, 20, imagen.convertToFormat(QImage::Format_RGB32));
    }
    zbar::zbar_image_scanner_t* s = zbar::zbar_image_scanner_create();
    // Order matters: first switch off every symbology, then enable QR alone. Otherwise an ordinary
    // barcode in the picture could be the first symbol.
    zbar::zbar_image_scanner_set_config(s, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(s, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // the symbol's own bytes: the reader's guess of a character set reads
    // UTF-8 accents as Japanese or Chinese characters
    zbar::zbar_image_scanner_set_config(s, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    QByteArray datos;
    datos.reserve(gris.width() * gris.height());
    // Copied row by row because QImage pads its lines to 4 bytes, while the scanner expects width
    // times height bytes without gaps.
    for (int y = 0; y < gris.height(); ++y)
        datos.append(reinterpret_cast<const char*>(gris.constScanLine(y)), gris.width());
    zbar::zbar_image_t* img = zbar::zbar_image_create();
    zbar::zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(img, unsigned(gris.width()), unsigned(gris.height()));
    // No clean-up handler is given, so the scanner borrows the buffer: datos must stay alive and
    // unchanged until the image is destroyed.
    zbar::zbar_image_set_data(img, datos.constData(), unsigned(datos.size()), nullptr);
    bool ok = false;
    if (zbar::zbar_scan_image(s, img) > 0) {
        const zbar::zbar_symbol_t* sim = zbar::zbar_image_first_symbol(img);
        if (sim) {
            // Taken with its length, as the data may contain null bytes, and copied before the
            // image that owns it is destroyed.
            texto = TextoDeBytes(QByteArray(zbar::zbar_symbol_get_data(sim), int(zbar::zbar_symbol_get_data_length(sim))));
            ok = true;
        }
    }
    zbar::zbar_image_destroy(img);
    zbar::zbar_image_scanner_destroy(s);
    return ok;
}

bool DecodeFromStream(const QByteArray& imagen, QString& texto)
{
    QImage i;
    if (!i.loadFromData(imagen)) return false;
    return DecodeFromPicture(i, texto);
}

bool DecodeFromFile(const QString& archivo, QString& texto)
{
    QImage i;
    if (!i.load(archivo)) return false;
    return DecodeFromPicture(i, texto);
}

long SegundosDescarga = 30;

bool DecodeFromUrl(const QString& direccion, QString& texto)
{
    // spaces and other characters of a typed address travel percent-encoded
    const QString url = QString::fromLatin1(QUrl(direccion.trimmed()).toEncoded());
    TransporteHttp::Ajustes a = TransporteHttp::AjustesActuales;
    // Works on a copy of the shared settings and can only shorten them: 30 seconds caps the
    // exchange at 30000 ms, and a smaller msTotal stays. The connection limit then follows the
    // total.
    a.msTotal = std::min(a.msTotal, SegundosDescarga * 1000);
    a.msConexion = std::min(a.msConexion, a.msTotal);
    const TransporteHttp::Respuesta r = TransporteHttp::Get(url, {{"Accept", "image/*"}}, a);
    if (!r.enviado) {
        Interfaz::MsgBox(QStringLiteral("Error Nº: ") + QString::number(r.numeroError) + Interfaz::DosLineas()
                             + r.descripcionError.trimmed(),
                         Interfaz::vbCritical, QString::fromLatin1(TituloQr));
        return false;
    }
    if (r.estado != 200) return false;
    return DecodeFromStream(r.cuerpo, texto);
}

} // namespace ClsQrCode
