// Pictures on the pages of a Windows printer: a file, the logo, a background
// form (one or two copies per sheet) and the QR of an electronic voucher.
#include "printing/RutinasImpresion.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Archivos.h"
#include "platform/Impresoras.h"

#include <QFileInfo>
#include <QImage>
#include <cmath>

namespace RutinasImpresion {

namespace {
// An unreadable file gives a null image. ImprimeImagen, ImprimeLogo and ImprimeQR test for it and
// then leave both the page and HojaEnBlanco as they were.
QImage Carga(const QString& archivo) { return QImage(Archivos::RutaLocal(Vb::Trim(archivo))); }
// Pixels divided by dots per metre give metres, and from there inches and twips. A picture 300
// pixels high at 96 dpi is 3.125 inches, or 4500 twips.
double AltoTwips(const QImage& img)
{
    // A file without a stored resolution counts as 96 dpi, which also keeps the division below
    // away from zero.
    const double dpm = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96 / 0.0254;
    return img.height() / dpm / 0.0254 * Impresoras::TwipsPorPulgada;
}
} // namespace

void ImprimeImagen(TrabajoImpresion& t, double x, double y, const QString& archivo)
{
    if (t.TipoImpresora != QStringLiteral("W") || Vb::Trim(archivo).isEmpty() || x <= 0 || y <= 0) return;
    const QImage img = Carga(archivo);
    if (img.isNull()) return;
    Impresoras::Actual().PaintPicture(img, x, y);
    t.HojaEnBlanco = false;
}

void ImprimeLogo(TrabajoImpresion& t, double x, double y)
{
    const QString logo = Vb::Trim(Types::ParametrosEmpresa.ArchivoLogo);
    if (t.Salida != QStringLiteral("I") || t.TipoImpresora != QStringLiteral("W") || logo.isEmpty()) return;
    const QImage img = Carga(logo);
    if (img.isNull()) return;
    // For the logo y is the bottom edge, so the picture's height is taken off to find the top; in
    // ImprimeImagen y is the top edge.
    Impresoras::Actual().PaintPicture(img, x, y - AltoTwips(img));
    t.HojaEnBlanco = false;
}

void ImprimeImagenTexto(TrabajoImpresion& t, const QString& archivo, double x, double y, const QString& dosCopias,
                        const QString& estirar)
{
    t.ImagenFondo = false;
    if (t.TipoImpresora != QStringLiteral("W") || Vb::Trim(archivo).isEmpty()) return;
    auto& p = Impresoras::Actual();
    const QImage img = Carga(archivo);
    // SegundaCopia flips at each call that draws. With dosCopias "S" the first call begins the
    // sheet and the second adds the form lower on the same sheet; otherwise each call begins a
    // sheet.
    if (dosCopias != QStringLiteral("S") || !t.SegundaCopia) {
        if (p.CurrentY > 0) p.NewPage();
        if (dosCopias == QStringLiteral("S") || estirar != QStringLiteral("S"))
            p.PaintPicture(img, x, y);
        else
            p.PaintPicture(img, x, y, p.ScaleWidth() - x, p.ScaleHeight() - y);
        p.CurrentX = 0;
        // The text of the copy starts again at the top, over the form just drawn.
        p.CurrentY = 0;
        t.PosicionY = 0;
    } else {
        // CurrentY is where the first copy's text ended, so the second form is placed relative to
        // it and no page is started.
        p.PaintPicture(img, x, y + p.CurrentY);
    }
    t.SegundaCopia = !t.SegundaCopia;
    t.ImagenFondo = true;
    t.HojaEnBlanco = false;
}

void ImprimeQR(TrabajoImpresion& t, double x, double y)
{
    // Cleared before the checks, so that a caller reserving room for the QR finds 0 when none was
    // printed.
    t.AltoQR = 0;
    if (t.TipoImpresora != QStringLiteral("W") || Vb::Trim(t.ArchivoPDF).isEmpty() || x <= 0 || y <= 0) return;
    const auto& pe = Types::ParametrosEmpresa;
    QString archivo = ConstantesInicio::CarpetaImagenes + Vb::Trim(t.ArchivoPDF) + QStringLiteral("-QR.bmp");
    if (!QFileInfo::exists(Archivos::RutaLocal(archivo)) && pe.Pais == QStringLiteral(" ")) {
        QStringList partes = Vb::Trim(t.ArchivoPDF).split(QLatin1Char('-'));
        // Second try at the file name: with LongitudSucursal 4, the parts of exactly 12 characters
        // lose their first one and the others stay whole.
        for (QString& parte : partes)
            if (parte.size() == pe.LongitudSucursal + 8) parte = parte.mid(1);
        archivo = ConstantesInicio::CarpetaImagenes + partes.join(QLatin1Char('-')) + QStringLiteral("-QR.bmp");
    }
    const QImage img = Carga(archivo);
    if (img.isNull()) return;
    auto& p = Impresoras::Actual();
    if (pe.QRMedidaImpresion > 0) {
        p.PaintPicture(img, x, y, pe.QRMedidaImpresion, pe.QRMedidaImpresion);
        t.AltoQR = pe.QRMedidaImpresion;
    } else {
        p.PaintPicture(img, x, y);
        // height in hundredths of a millimetre, then to twips (567 per cm)
        const double dpm = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96 / 0.0254;
        const double himetric = img.height() / dpm * 100000.0;
        // At 96 dpi, 300 pixels are 7937.5 hundredths of a millimetre, or 7.9375 cm, which
        // truncates to 4500 twips.
        t.AltoQR = static_cast<float>(std::trunc(himetric * 0.01 / 10 * 567));
    }
    t.HojaEnBlanco = false;
}

} // namespace RutinasImpresion
