// A QR picture read from an address: downloaded over the shared transport
// from a fake server of ours (TLS from a test CA) and decoded here.
#include "ServicioFalso.h"
#include "support/Soporte.h"

#include "einvoice/ClsQrCode.h"
#include "platform/TransporteHttp.h"

#include <QBuffer>
#include <memory>

namespace {

QByteArray Png(const QImage& i)
{
    QByteArray b;
    QBuffer buffer(&b);
    buffer.open(QIODevice::WriteOnly);
    i.save(&buffer, "PNG");
    return b;
}

ServicioFalso::Respuesta Imagen(const QByteArray& bytes, int estado = 200)
{
    ServicioFalso::Respuesta r;
    r.estado = estado;
    r.cuerpo = bytes;
    r.tipo = "image/png";
    return r;
}

} // namespace

class QrDireccion : public Soporte::PruebaConUi {
protected:
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        PruebaConUi::SetUp();
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        servidor->Reiniciar();
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
    }
    void TearDown() override
    {
        ClsQrCode::SegundosDescarga = 30;
        TransporteHttp::AjustesActuales = {};
        PruebaConUi::TearDown();
    }
    static std::unique_ptr<ServicioFalso> servidor;
};
std::unique_ptr<ServicioFalso> QrDireccion::servidor;

// The picture at the address is downloaded and decoded on this machine; the
// text is the symbol's, read as UTF-8.
TEST_F(QrDireccion, ThePictureIsDownloadedAndReadHere)
{
    const QString valor = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=eyJ2ZXIiOjF9 ñandú");
    const QImage qr = ClsQrCode::GetPictureQrCode(valor, 0, 0, QStringLiteral("UTF-8"), QStringLiteral("M"), 0, 0xFFFFFF, 4,
                                                  QStringLiteral("G"));
    ASSERT_FALSE(qr.isNull());
    servidor->Fijar(QStringLiteral("/qr/comprobante%201.png"), Imagen(Png(qr)));
    QString texto = QStringLiteral("antes");
    EXPECT_TRUE(ClsQrCode::DecodeFromUrl(servidor->Base() + QStringLiteral("/qr/comprobante 1.png"), texto));
    EXPECT_EQ(texto.toStdString(), valor.toStdString());
    EXPECT_TRUE(ui().cajas.empty());
    ASSERT_EQ(servidor->Pedidos().size(), 1);
    EXPECT_EQ(servidor->Pedidos()[0].metodo, QStringLiteral("GET"));
    EXPECT_TRUE(servidor->Pedidos()[0].tls);
    EXPECT_EQ(servidor->Pedidos()[0].ruta, QStringLiteral("/qr/comprobante%201.png"));
}

// Answers that are no picture, and transport failures: false, the text left
// as it was; a box only when no answer came (title "Creando imagen QR").
TEST_F(QrDireccion, FailuresLeaveTheTextAndBoxOnlyWithoutAnAnswer)
{
    ServicioFalso::Respuesta redirige = Imagen({}, 302);
    redirige.cabeceras = {{"Location", "https://127.0.0.1/otra.png"}};
    ServicioFalso::Respuesta lenta = Imagen("x");
    lenta.demora = 2.5;
    ServicioFalso::Respuesta enorme = Imagen({});
    enorme.relleno = 4 * 1024 * 1024;
    enorme.sinLargo = true;
    struct Caso {
        const char* nombre;
        ServicioFalso::Respuesta respuesta;
        bool http = false;          // the address is plain http://
        bool otraCA = false;        // the server's certificate is not trusted
        qint32 error = 0;           // the error number of the box; 0: no box
        int pedidos = 1;            // requests the server received
    };
    const Caso casos[] = {
        {"redirect", redirige},
        {"not found", Imagen("no", 404)},
        {"not a picture", Imagen("<html>no</html>")},
        {"a picture without a QR", Imagen(Png(QImage(40, 40, QImage::Format_RGB32)))},
        {"plain http", Imagen("x"), true, false, TransporteHttp::ErrorEsquemaNoReconocido, 0},
        {"untrusted certificate", Imagen("x"), false, true, TransporteHttp::ErrorCertificado, 0},
        {"time-out", lenta, false, false, TransporteHttp::ErrorTiempoAgotado},
        {"past the size bound", enorme, false, false, TransporteHttp::ErrorDescarga},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        servidor->Reiniciar();
        ui().cajas.clear();
        TransporteHttp::AjustesActuales = {c.otraCA ? servidor->OtraCA() : servidor->CA(), 3000, 5000};
        // the picture's own bound, shorter than the transport's
        ClsQrCode::SegundosDescarga = c.error == TransporteHttp::ErrorTiempoAgotado ? 1 : 30;
        TransporteHttp::AjustesActuales.maximoRespuesta = 64 * 1024;
        servidor->Fijar(QStringLiteral("/qr.png"), c.respuesta);
        QString texto = QStringLiteral("antes");
        EXPECT_FALSE(ClsQrCode::DecodeFromUrl((c.http ? servidor->BaseHttp() : servidor->Base()) + QStringLiteral("/qr.png"),
                                              texto));
        EXPECT_EQ(texto, QStringLiteral("antes"));
        EXPECT_EQ(servidor->Pedidos().size(), c.pedidos);
        if (!c.error) {
            EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
            continue;
        }
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Creando imagen QR"));
        EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
        EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Error Nº: ") + QString::number(c.error) +
                                                   QStringLiteral("\r\n\r\n")))
            << ui().Ultima().texto.toStdString();
    }
}
