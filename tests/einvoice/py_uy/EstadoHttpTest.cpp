// The Paraguayan and Uruguayan posts share the transport's reading of the
// HTTP status: a status outside 2xx whose body is no SOAP fault (nor an
// error page) is a transport error naming the status, never an answer.
#include "BaseCfe.h"
#include "OperacionesSifen.h"

#include "einvoice/py_uy/DGIWS.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/Interfaz.h"

namespace {

struct Caso {
    const char* caso;
    ServicioFalso::Respuesta respuesta;
    const char* estado;
};

std::vector<Caso> Casos(const QString& cuerpoCorrecto)
{
    ServicioFalso::Respuesta movido = ServicioFalso::Respuesta::Texto(301, QString());
    movido.cabeceras = {{"Location", "https://otro.invalid/servicio"}};
    return {
        {"500 with an answer's body", ServicioFalso::Respuesta::Texto(500, cuerpoCorrecto), "500"},
        {"503 empty", ServicioFalso::Respuesta::Texto(503, QString()), "503"},
        {"301", movido, "301"},
    };
}

} // namespace

class EstadoHttpCfe : public PruebaCfe::Base {};

TEST_P(EstadoHttpCfe, AStatusWithoutAFaultIsATransportErrorNamingIt)
{
    const QString correcto = PruebaCfe::RespuestaUCFE({{QStringLiteral("ERROR"), QStringLiteral("0")},
                                                       {QStringLiteral("CODRTA"), QStringLiteral("00")}});
    for (const Caso& c : Casos(correcto)) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor->Fijar(QStringLiteral("*"), c.respuesta);
        QString respuesta, descripcion;
        qint32 numero = 0;
        EXPECT_FALSE(DGIWS::ConsumirServicioCFE(
            DGIWS::AccionUCFE(), DGIWS::MensajeConsultaUCFE(QStringLiteral("820"), QString(), QString(), DGIWS::SelloSolicitud()),
            respuesta, false, numero, descripcion));
        EXPECT_EQ(numero, TransporteHttp::ErrorEstadoHttp);
        EXPECT_TRUE(descripcion.contains(QStringLiteral("estado HTTP ") + QLatin1String(c.estado))) << descripcion.toStdString();
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("estado HTTP ") + QLatin1String(c.estado)));
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, EstadoHttpCfe, ::testing::Values(PruebaCfe::Motor::Sqlite), PruebaCfe::NombreMotor);

class EstadoHttpSifen : public OperacionesSifen {};

// Both roads of the SIFEN post: the direct one and the signing component's.
TEST_P(EstadoHttpSifen, AStatusWithoutAFaultIsATransportErrorNamingIt)
{
    const QString pedido = QStringLiteral(
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header/><soap:Body>"
        "<rEnviConsRUC xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><dId>1</dId><dRUCCons>80069563</dRUCCons></rEnviConsRUC>"
        "</soap:Body></soap:Envelope>");
    const QString correcto = QStringLiteral(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><ns2:rResEnviConsRUC "
        "xmlns:ns2=\"http://ekuatia.set.gov.py/sifen/xsd\"><ns2:dCodRes>0502</ns2:dCodRes></ns2:rResEnviConsRUC></env:Body>"
        "</env:Envelope>");
    for (const char* componente : {"N", "S"}) {
        Types::ParametrosEmpresa.WSLibreriasNET = QLatin1String(componente);
        for (const Caso& c : Casos(correcto)) {
            SCOPED_TRACE(std::string(c.caso) + " component " + componente);
            ui().cajas.clear();
            servidor->Responder(c.respuesta);
            QString respuesta = QStringLiteral("previa"), descripcion;
            qint32 numero = 0;
            EXPECT_FALSE(SETWS::ConsumirServicioSIFEN(SETWS::Endpoint(SETWS::RutaConsRUC), SETWS::ServicioConsRUC, 7, pedido,
                                                      respuesta, numero, descripcion));
            EXPECT_TRUE(respuesta.isEmpty());
            EXPECT_EQ(numero, TransporteHttp::ErrorEstadoHttp);
            ASSERT_FALSE(ui().cajas.empty());
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("estado HTTP ") + QLatin1String(c.estado)))
                << ui().cajas[0].texto.toStdString();
        }
    }
}

RIVI_MOTORES_SIFEN(EstadoHttpSifen);
