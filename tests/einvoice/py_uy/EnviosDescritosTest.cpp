// The listener of EnviosDescritos.cpp watches these tests too: a send under
// an operation outside the table fails the test that made it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "support/Soporte.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "einvoice/Identidad.h"
#include "einvoice/py_uy/DGIWS.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/TransporteHttp.h"

#include <functional>

// The macro wants exactly one non-fatal failure whose text holds the operation's own description.
// The second send, under an operation of the table, runs outside the macro, so a failure raised
// there would count against this test.
TEST(EnviosDescritos, ASendUnderAnOperationOutsideTheTableFails)
{
    static const Identidad::Operacion fuera{QStringLiteral("PY"), QStringLiteral("una operación sin describir"), {}, {}, {}, -1, {}};
    static QString texto, descripcion, url;
    static long estado = 0;
    static qint32 numero = 0;
    // Port 1 of the loopback address is expected to be closed, so both queries end in a connection
    // error. Their results are not checked; what matters is the failure raised, or not raised,
    // about the operation.
    SETWS::HostsActuales.paginaSET = QStringLiteral("https://127.0.0.1:1");
    EXPECT_NONFATAL_FAILURE(SETWS::ConsultarPaginaSET(fuera, QStringLiteral("1"), texto, estado, numero, descripcion, url),
                            "una operación sin describir");
    // the table's own description goes out unremarked
    SETWS::ConsultarPaginaSET(Identidad::Op::SETPagina, QStringLiteral("1"), texto, estado, numero, descripcion, url);
    // The hosts are global: left as they are, they would send later tests of the same process to
    // the closed port.
    SETWS::HostsActuales = {};
}

// Every transport of Paraguay and Uruguay tells the gate what it sends
// before it sends it (Identidad::Enviando): a transport that skips it sends
// an operation nobody described. The posts go to a closed port, so each
// fails at once, after the point where it is told.
class EnviosTransportes : public Soporte::PruebaConUi {
protected:
    // Points every host at the closed port and shortens the waits. All of this is global state, so
    // whatever is set here must also be put back in TearDown.
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        anterior_ = Identidad::ObservadorEnvios;
        // The new observer wraps the previous one and passes each operation on, so the check on
        // undescribed sends keeps working while this fixture records.
        Identidad::ObservadorEnvios = [this](const Identidad::Operacion& op) {
            // The address is kept, not a copy: the test compares identities, so a transport that
            // told of an equal copy of its operation would not pass.
            vistos << &op;
            if (anterior_) anterior_(op);
        };
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.WSModo = QStringLiteral("T");
        Types::ParametrosEmpresa.WSURLTesting = kCerrado;
        SETWS::HostsActuales = {kCerrado, kCerrado, kCerrado};
        SETWS::TiemposActuales = {500, 500, 500, 500};
        SETWS::SegundosPaginaSET = 2;
        ConstantesInicio::CarpetaEmpresa = Carpeta();
    }
    void TearDown() override
    {
        // The lambda installed in SetUp captures this fixture, so it must go before the fixture is
        // destroyed; a later send would otherwise call into a dead object.
        Identidad::ObservadorEnvios = anterior_;
        SETWS::HostsActuales = {};
        SETWS::TiemposActuales = {};
        // Put back as a literal, since SetUp saves no earlier value.
        SETWS::SegundosPaginaSET = 15;
        Types::ParametrosEmpresa = {};
        ConstantesInicio::CarpetaEmpresa.clear();
        Soporte::PruebaConUi::TearDown();
    }
    static inline const QString kCerrado = QStringLiteral("https://127.0.0.1:1");
    QList<const Identidad::Operacion*> vistos;

private:
    std::function<void(const Identidad::Operacion&)> anterior_;
};

TEST_F(EnviosTransportes, EveryTransportTellsTheOperationBeforeItSends)
{
    const QString pedido = SETWS::SobreSIFEN(QStringLiteral("<rEnviConsRUC xmlns=\"") + SETWS::EspacioSifen +
                                             QStringLiteral("\"><dId>1</dId><dRUCCons>80069563</dRUCCons></rEnviConsRUC>"));
    // Each case pairs a transport with the operation it is called under; the operation reaches the
    // sender as a parameter, so what is recorded is what the test passed in.
    struct Caso {
        const char* transporte;
        const Identidad::Operacion* op;
        std::function<void(const Identidad::Operacion&)> enviar;
    };
    const Caso casos[] = {
        {"SIFEN, directo", &Identidad::Op::SifenConsultarRUC,
         [&](const Identidad::Operacion& op) {
             QString respuesta, descripcion;
             qint32 numero = 0;
             DocumentoXml::Documento d;
             SETWS::ConsumirServicioSIFEN(op, SETWS::Endpoint(SETWS::RutaConsRUC), SETWS::ServicioConsRUC, 7, pedido, respuesta,
                                          d, numero, descripcion);
         }},
        {"SIFEN, por el componente", &Identidad::Op::SifenConsultarDE,
         [&](const Identidad::Operacion& op) {
             // This field chooses the road of the SIFEN post: "S" goes by the signing component,
             // empty goes direct. It is cleared after the send so the following cases do not
             // inherit it.
             Types::ParametrosEmpresa.WSLibreriasNET = QStringLiteral("S");
             QString respuesta, descripcion;
             qint32 numero = 0;
             DocumentoXml::Documento d;
             SETWS::ConsumirServicioSIFEN(op, SETWS::Endpoint(SETWS::RutaConsDE), SETWS::ServicioConsDE, 7, pedido, respuesta, d,
                                          numero, descripcion);
             Types::ParametrosEmpresa.WSLibreriasNET.clear();
         }},
        {"página de la SET", &Identidad::Op::SETPagina,
         [&](const Identidad::Operacion& op) {
             QString texto, descripcion, url;
             long estado = 0;
             qint32 numero = 0;
             SETWS::ConsultarPaginaSET(op, QStringLiteral("80069563"), texto, estado, numero, descripcion, url);
         }},
        {"UCFE y GFE", &Identidad::Op::UCFEEco,
         [&](const Identidad::Operacion& op) {
             QString respuesta, descripcion;
             qint32 numero = 0;
             DocumentoXml::Documento d;
             DGIWS::ConsumirServicioCFE(op, DGIWS::AccionUCFE(),
                                        DGIWS::MensajeConsultaUCFE(QStringLiteral("820"), QString(), QString(),
                                                                   DGIWS::SelloSolicitud()),
                                        respuesta, false, numero, descripcion, d);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.transporte);
        vistos.clear();
        ui().cajas.clear();
        c.enviar(*c.op);
        // The whole list is compared, so a transport that tells nothing, tells twice or tells
        // another operation fails here.
        EXPECT_EQ(vistos, QList<const Identidad::Operacion*>{c.op});
    }
}
