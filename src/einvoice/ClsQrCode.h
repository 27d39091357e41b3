#pragma once
// QR pictures drawn on this machine (libqrencode) and read back on this
// machine (libzbar): no QR text leaves the computer, and no picture goes to
// an outside decoder.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace ClsQrCode {

// Side of a module in pixels when the caller asks for size 0.
inline constexpr int PixelesPorModulo = 4;

// At least this many pixels per module, and the quiet zone (modules) of a
// picture asked too small for that.
inline constexpr int MinimoPixelesPorModulo = 2;
inline constexpr int ZonaMinima = 4;

// A QR picture of the text at width x height pixels (0: the natural size,
// PixelesPorModulo per module), with the error-correction level ("L", "M",
// "Q", "H"; anything else "L"), colours as colour values (red in the low
// byte), and a quiet zone of `margen` modules (negative: none). Modules are
// whole pixels, as many as fit, centred on the background; a size too small
// for MinimoPixelesPorModulo gives the smallest readable picture instead
// (that scale, a quiet zone of at least ZonaMinima modules). The text is
// encoded as UTF-8 unless another encoding ("ISO-8859-1") is named. The
// service letter is accepted and ignored: every letter draws locally. A null
// image when the text cannot be encoded.
QImage GetPictureQrCode(const QString& texto, int ancho, int alto, const QString& codificacion, const QString& nivel,
                        quint32 colorFrente, quint32 colorFondo, int margen, const QString& letraServicio);

QString CodificaURL(const QString& texto);
QByteArray ConvierteUTF8(const QString& texto);
// The UTF-8 bytes of the text, one character per byte (what CodificaURL
// expects, so that "ñ" is sent as "%C3%B1").
QString TextoUTF8(const QString& texto);
QString DecodificaUTF8(const QByteArray& bytes);
QString ConvierteColor(quint32 color);
QString StripNull(const QString& texto);

// Readers: true with the text of the first QR symbol found.
bool DecodeFromStream(const QByteArray& imagen, QString& texto);
bool DecodeFromPicture(const QImage& imagen, QString& texto);
bool DecodeFromFile(const QString& archivo, QString& texto);
// Downloads the picture at an https:// address over the shared transport
// (its answer bound, no redirect, the whole exchange within SegundosDescarga
// and the transport's own time-outs) and reads it here. A failed connection
// shows its box ("Creando imagen QR"); an answer other than 200, or a body
// that is no readable QR picture, is false without a box. The text is left
// as it was on failure.
bool DecodeFromUrl(const QString& direccion, QString& texto);
// The user waits for the picture: a stalled server is given up after this.
extern long SegundosDescarga;

// Title of the boxes of the QR pictures.
inline constexpr auto TituloQr = "Creando imagen QR";

} // namespace ClsQrCode
