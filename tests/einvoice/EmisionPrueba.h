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
#include "einvoice/AFIPWSFEv1.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/TransporteHttp.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <vector>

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

// The same answer in the service's other writing: the envelope under the
// prefix "S"; a default namespace becomes the prefix "ns2" on every element
// of the service, and a prefix "ns1" a default namespace.
inline QString OtraEscritura(QString t)
{
    static const QRegularExpression sobre(QStringLiteral("(</?|xmlns:)soap(env)?([:=])"));
    t.replace(sobre, QStringLiteral("\\1S\\3"));
    if (t.contains(QStringLiteral(" xmlns=\""))) {
        static const QRegularExpression elemento(QStringLiteral("<(/?)(?!S:|\\?)([A-Za-z])"));
        t.replace(elemento, QStringLiteral("<\\1ns2:\\2"));
        return t.replace(QStringLiteral(" xmlns=\""), QStringLiteral(" xmlns:ns2=\""));
    }
    return t.replace(QStringLiteral("ns1:"), QString()).replace(QStringLiteral("xmlns:ns1="), QStringLiteral("xmlns="));
}

// A voucher query's "not registered" answer (solo, the error alone) in the
// shapes an answer may take, and what each decides: alone (in either
// writing) the voucher is not registered; beside a result of another
// voucher (in either writing), of ours and another, or two of ours, or as
// another operation's answer (its response element renamed otra) it decides
// nothing; beside one result of ours it is an error answer like any. The
// results go before the element antes; motivo: a part of the reason.
struct FormaNoRegistrada {
    enum Veredicto { NoRegistrado, Ajena, Error };
    const char* caso;
    QString respuesta;
    Veredicto veredicto;
    QString motivo;
};
inline std::vector<FormaNoRegistrada> FormasNoRegistrada(const QString& solo, const QString& antes, const QString& nuestro,
                                                         const QString& otro, const QString& respuesta, const QString& otra,
                                                         const QString& codigo)
{
    using F = FormaNoRegistrada;
    auto con = [&](const QString& resultados) { return QString(solo).replace(antes, resultados + antes); };
    const QString ajeno = QStringLiteral("no trae el comprobante enviado");
    return {{"alone", solo, F::NoRegistrado, {}},
            {"alone, other writing", OtraEscritura(solo), F::NoRegistrado, {}},
            {"another voucher's result", con(otro), F::Ajena, ajeno},
            {"another voucher's result, other writing", OtraEscritura(con(otro)), F::Ajena, ajeno},
            {"ours and another's", con(nuestro + otro), F::Ajena, QStringLiteral("valores distintos")},
            {"two of ours", con(nuestro + nuestro), F::Ajena, QStringLiteral("nombra más de una vez número del comprobante")},
            {"another operation's answer", QString(solo).replace(respuesta, otra), F::Ajena,
             QStringLiteral("es de otra operación (") + otra + QStringLiteral("Response)")},
            {"ours", con(nuestro), F::Error, QStringLiteral("devolvió el error ") + codigo}};
}

// An export invoice of goods, point of sale 5, number 42.
inline ClsCtacliWSFE Exportacion()
{
    ClsCtacliWSFE r;
    r.CODIGO = QStringLiteral("FE");
    r.LETRA = QStringLiteral("E");
    r.CodigoAFIP = QStringLiteral("19");
    r.NROREAL = QStringLiteral("0000500000042");
    r.NROREALCLI = QStringLiteral("E001");
    r.Cliente = QStringLiteral("E001");
    r.SetRAZONSOCIAL(QStringLiteral("Importadora do Brasil & Cia"));
    r.SetDOMICILIO(QStringLiteral(" Rua das Flores 10 "));
    r.CUIT = QStringLiteral("50000000016");
    r.CodPais = QStringLiteral("203");
    r.PAISDESTINO = QStringLiteral("203");
    r.IDTRIBUTARIA1 = QStringLiteral("CNPJ<1>");
    r.IDTRIBUTARIA2 = QString();
    r.FecEmision = Dia(2019, 11, 5);
    r.FECVENC = Dia(2019, 12, 5);
    r.TIPOEXPORTACION = QStringLiteral("1");
    r.MONEDAEXPORTACION = QStringLiteral("DOL");
    r.Cotizacion = 59.5;
    r.TOTALML = 1500;
    r.SetCOMENTARIO(QStringLiteral("Embarque 1 de 2"));
    r.SetCONDVENTA(QStringLiteral("30 días"));
    r.INCOTERMS = QStringLiteral("FOB");
    r.IDIOMACOMP = QStringLiteral("E");
    r.ITCODIGO.Fijar(0, QStringLiteral("P1"));
    r.ITDESCRIPCION.Fijar(0, QStringLiteral(" Vino tinto 'Malbec' "));
    r.ITCANTIDAD.Fijar(0, 100);
    r.ITPRECIO.Fijar(0, 15.5);
    r.ITBONIFICACION.Fijar(0, 50);
    r.ITIMPORTE.Fijar(0, 1500);
    r.ITPRESENTACIONFISCOEX.Fijar(0, QStringLiteral("7"));
    r.ITDESCRIPCION.Fijar(1, QStringLiteral("Flete"));
    r.ITPRESENTACIONFISCOEX.Fijar(1, QStringLiteral("97"));
    r.ITCANTIDAD.Fijar(1, 1);
    r.ITPRECIO.Fijar(1, 10);
    r.ITIMPORTE.Fijar(1, 10);
    return r;
}

// A letter-A invoice of point of sale 5, number 42, to a registered company.
inline ClsCtacliWSFE FacturaMTXCA()
{
    ClsCtacliWSFE r;
    r.CODIGO = QStringLiteral("FC");
    r.LETRA = QStringLiteral("A");
    r.CodigoAFIP = QStringLiteral("1");
    r.NROREAL = QStringLiteral("0000500000042");
    r.NROREALCLI = QStringLiteral("C001");
    r.Cliente = QStringLiteral("C001");
    r.SetRAZONSOCIAL(QStringLiteral("Perez & Cia"));
    r.CUIT = QStringLiteral("20-12345678-6");
    r.CODIGOCUIT = QStringLiteral("80");
    r.FecEmision = Dia(2019, 11, 5);
    r.SetConcepto(QStringLiteral("1"));
    r.MONEDAEXPORTACION = QStringLiteral("PES");
    r.Cotizacion = 3.5;
    r.GRAVT1ML = 100;
    r.SUBTOTALML = 100;
    r.IVAT1ML = 21;
    r.TOTALML = 121;
    r.IVAId.Fijar(0, QStringLiteral("5"));
    r.IVAImporte.Fijar(0, 21);
    r.ITCODIGO.Fijar(0, QStringLiteral("A<1>"));
    r.ITDESCRIPCION.Fijar(0, QStringLiteral("  Tornillo \"M6\"  "));
    r.ITCANTIDAD.Fijar(0, 2);
    r.ITCANTIDADMTX.Fijar(0, 2);
    r.ITCODIGOMTX.Fijar(0, QStringLiteral("7790001000017"));
    r.ITPRECIO.Fijar(0, 50);
    r.ITIMPORTE.Fijar(0, 100);
    r.ITIVA.Fijar(0, 21);
    r.ITIVAId.Fijar(0, QStringLiteral("5"));
    r.ITPRESENTACIONFISCO.Fijar(0, QStringLiteral("7"));
    return r;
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
    // After a query's answer of shape c: voucher s, sent before, goes out
    // again (through solicitar, to the operation autorizar) only when the
    // answer says it is missing, and the plain check tells that only then,
    // or that the answer decides nothing.
    void ReenvioYVerificacion(const FormaNoRegistrada& c, ClsCtacliWSFE s, const QString& autorizar,
                              const std::function<bool(ClsCtacliWSFE&)>& solicitar)
    {
        const bool ausente = c.veredicto == FormaNoRegistrada::NoRegistrado;
        ClsCtacliWSFE v = s;
        ASSERT_NE(AFIPWS::InsertarAFIPWSFE(s, QStringLiteral("S")), 0);
        const int enviadas = servidor->Cuenta(autorizar);
        EXPECT_EQ(solicitar(s), ausente);
        EXPECT_EQ(servidor->Cuenta(autorizar), enviadas + (ausente ? 1 : 0));
        ui().cajas.clear();
        ASSERT_TRUE(AFIPWS::VerificarComprobanteAFIP(9, v));
        int faltan = 0, ajenas = 0;
        for (const auto& caja : ui().cajas) {
            faltan += caja.texto.contains(QStringLiteral("NO está registrado en la AFIP."));
            ajenas += caja.texto.contains(QStringLiteral("Error Nº: 91")) && caja.texto.contains(c.motivo);
        }
        EXPECT_EQ(faltan, ausente ? 1 : 0);
        EXPECT_EQ(ajenas, c.veredicto == FormaNoRegistrada::Ajena ? 1 : 0);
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
