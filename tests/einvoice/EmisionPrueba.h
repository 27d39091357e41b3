#pragma once
// Shared by the item-voucher, export and register tests: a management
// database with its request logs, the fake tax-authority service on
// 127.0.0.1, a ticket hook that fills a known token and sign, recorded
// answers and golden request files.
#include "BaseLogs.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "platform/TransporteHttp.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace PruebaEmision {

inline const QString Token = QStringLiteral("TOKENSECRETO");
inline const QString Firma = QStringLiteral("FIRMASECRETA");

inline double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }

// A recorded answer or golden file of tests/einvoice/datos/<carpeta>.
inline QString Ruta(const QString& carpeta, const QString& nombre)
{
    return QStringLiteral(RIVI_SOURCE_DIR "/tests/einvoice/datos/") + carpeta + QLatin1Char('/') + nombre;
}
inline QString Grabacion(const QString& carpeta, const QString& nombre)
{
    return QString::fromUtf8(Soporte::LeerBytes(Ruta(carpeta, nombre)));
}

// Compares a request with its golden file byte for byte. With
// RIVI_GRABAR_DORADOS set the file is written instead (then read it over
// before committing it).
inline ::testing::AssertionResult Dorado(const QString& carpeta, const QString& nombre, const QString& texto)
{
    const QByteArray bytes = texto.toUtf8();
    const QString ruta = Ruta(carpeta, nombre);
    if (qEnvironmentVariableIsSet("RIVI_GRABAR_DORADOS")) Soporte::EscribirBytes(ruta, bytes);
    const QByteArray esperado = Soporte::LeerBytes(ruta);
    if (esperado == bytes) return ::testing::AssertionSuccess();
    qsizetype i = 0;
    while (i < esperado.size() && i < bytes.size() && esperado[i] == bytes[i]) ++i;
    return ::testing::AssertionFailure() << nombre.toStdString() << " differs at byte " << i << ":\n--- expected\n"
                                         << esperado.mid(qMax<qsizetype>(0, i - 80), 200).toStdString() << "\n--- built\n"
                                         << bytes.mid(qMax<qsizetype>(0, i - 80), 200).toStdString();
}

// The company parameters of the tests and a ticket hook that counts its calls.
inline void Parametros()
{
    auto& p = Types::ParametrosEmpresa;
    p = {};
    p.WSModo = QStringLiteral("P");
    p.WSIdTicket = 7;
    p.CuitNumerico = QStringLiteral("30712345671");
    p.LongitudSucursal = 5;
    p.WSRGFE = QStringLiteral("2904");
    p.WSMostrarEventos = 0;
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
    RutinasGenerales::MailErrores = QStringLiteral("NULL");
    RutinasGenerales::LetraRemitos = QStringLiteral("R");
}

inline int& PedidosTicket()
{
    static int n = 0;
    return n;
}

inline void TicketFalso()
{
    PedidosTicket() = 0;
    AFIPWS::ObtenerTokenYSign = [](const QString&) {
        ++PedidosTicket();
        Types::ParametrosEmpresa.WSToken = Token + QStringLiteral("  ");
        Types::ParametrosEmpresa.WSSign = Firma;
        return true;
    };
}

// Database, fake service and settings for one engine.
class Fixture : public Soporte::PruebaConUi, public ::testing::WithParamInterface<PruebaLogs::Motor> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        Parametros();
        TicketFalso();
        servidor = std::make_unique<ServicioFalso>();
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        const QString b = servidor->Base();
        AFIPWS::HostsActuales = {{b, b}, {b, b}, {b, b}, {b, b}, {b, b}};
        TransporteHttp::AjustesActuales = {servidor->CA(), 2000, 2500};
        ConstantesInicio::CarpetaEmpresa = Carpeta();
    }
    void TearDown() override
    {
        AFIPWS::HostsActuales = {};
        TransporteHttp::AjustesActuales = {};
        AFIPWS::ObtenerTokenYSign = nullptr;
        RutinasGenerales::MailErrores.clear();
        Soporte::PruebaConUi::TearDown();
    }
    // A column of the request log row.
    QString Fila(const QString& columna, qint32 id)
    {
        return base.Valor(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM AFIPWSFE WHERE ID=") + QString::number(id))
            .toString();
    }
    qint32 UltimaFila() { return base.Valor(QStringLiteral("SELECT MAX(ID) FROM AFIPWSFE")).toInt(); }
    int Filas() { return base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE")).toInt(); }
    // The row left "E" with the reason, after one box of that title.
    void RechazadaConMotivo(qint32 id, const QString& motivo, const QString& titulo)
    {
        EXPECT_EQ(Fila(QStringLiteral("RESULTADO"), id), QStringLiteral("E"));
        const QString descripcion = Fila(QStringLiteral("DESCRIPCIONERROR"), id);
        EXPECT_TRUE(descripcion.contains(motivo)) << descripcion.toStdString();
        EXPECT_EQ(Cajas(titulo), 1);
    }
    void Responder(const QString& operacion, const QString& carpeta, const QString& archivo)
    {
        servidor->Fijar(operacion, ServicioFalso::Respuesta::Texto(200, Grabacion(carpeta, archivo)));
    }
    // Boxes whose title is titulo.
    int Cajas(const QString& titulo)
    {
        int n = 0;
        for (const auto& c : ui().cajas) n += c.titulo == titulo;
        return n;
    }
    // Every file of the company folder holds no secret of the ticket.
    void SinSecretosEnCarpeta()
    {
        for (const QFileInfo& f : QDir(Carpeta()).entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) {
            const QByteArray b = Soporte::LeerBytes(f.filePath());
            EXPECT_FALSE(b.contains(Token.toUtf8())) << f.fileName().toStdString();
            EXPECT_FALSE(b.contains(Firma.toUtf8())) << f.fileName().toStdString();
        }
        for (const auto& c : ui().cajas) EXPECT_FALSE(c.texto.contains(Token) || c.texto.contains(Firma));
    }
    PruebaLogs::Base base;
    std::unique_ptr<ServicioFalso> servidor;
};

} // namespace PruebaEmision
