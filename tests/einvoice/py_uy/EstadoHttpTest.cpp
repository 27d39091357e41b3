// The Paraguayan and Uruguayan posts share the transport's reading of the
// HTTP status: a status outside 2xx whose body is no SOAP fault (nor an
// error page) is a transport error naming the status, never an answer.
#include "BaseCfe.h"
#include "OperacionesSifen.h"

#include "einvoice/py_uy/DGIWS.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/Interfaz.h"

namespace {

// The answer served, and the status number that must appear in the error text shown to the user.
struct Caso {
    const char* caso;
    ServicioFalso::Respuesta respuesta;
    const char* estado;
};

// The 500 case carries a body that would be a good answer under a 200, so a reader that looked at
// the body and ignored the status would be caught.
std::vector<Caso> Casos(const QString& cuerpoCorrecto)
{
    // The redirect points to a host under .invalid, a domain reserved so that it does not resolve.
    // A transport that followed it would report a failed connection instead of the 301 expected
    // here.
    ServicioFalso::Respuesta movido = ServicioFalso::Respuesta::Texto(301, QString());
    movido.cabeceras = {{"Location", "https://otro.invalid/servicio"}};
    return {
        {"500 with an answer's body", ServicioFalso::Respuesta::Texto(500, cuerpoCorrecto), "500"},
        {"503 empty", ServicioFalso::Respuesta::Texto(503, QString()), "503"},
        {"301", movido, "301"},
    };
}

// An error status with a fault in an encoding the reader knows only from
// its mark, or not at all (read as UTF-8), and pages that name no error.
struct CasoFalla {
    // One answer with status 500. With a fault text the user must be shown that text; with null
    // there is nothing readable in the body and the status itself is the error.
    const char* caso;
    ServicioFalso::Respuesta respuesta;
    const char* falla;   // the fault text shown; null: a transport error naming 500
};

// The cases are shared by both services and differ in the last one alone: a reader that takes page
// titles reports "Error interno", the other falls back to the status.
std::vector<CasoFalla> CasosFalla(const QString& fault, bool leePaginas)
{
    const QString conTitulo = QStringLiteral("<html><head><title>Error interno</title></head><body/></html>");
    return {
        {"page without a heading",
         ServicioFalso::Respuesta::Texto(500, QStringLiteral("<html><body><p>Algo falló</p></body></html>"), "text/html"), nullptr},
        {"fault in UTF-32 with its mark", ServicioFalso::Respuesta::Texto(500, fault, "text/xml", "utf-32"), "Cuit no habilitado ñ"},
        {"fault in an unknown encoding",
         ServicioFalso::Respuesta::Texto(500, QStringLiteral("<?xml version=\"1.0\" encoding=\"x-rivi-desconocida\"?>") + fault),
         "Cuit no habilitado ñ"},
        // a post whose fault reader reads no page: a page is no answer
        {"page with a title", ServicioFalso::Respuesta::Texto(500, conTitulo, "text/html"), leePaginas ? "Error interno" : nullptr},
    };
}

} // namespace

class EstadoHttpCfe : public PruebaCfe::Base {
protected:
    // The echo request, posted once against the answer given.
    bool Eco(const ServicioFalso::Respuesta& r, QString& respuesta, qint32& numero, QString& descripcion)
    {
        // The boxes are emptied first, so the counts the tests make belong to this one post.
        ui().cajas.clear();
        servidor->Fijar(QStringLiteral("*"), r);
        DocumentoXml::Documento d;
        return DGIWS::ConsumirServicioCFE(
            Identidad::Op::UCFEEco, DGIWS::AccionUCFE(), DGIWS::MensajeConsultaUCFE(QStringLiteral("820"), QString(), QString(),
                                                                                    DGIWS::SelloSolicitud()),
            respuesta, false, numero, descripcion, d);
    }
};

// Three things must agree for each status: the call returns false, the error number is the
// transport's HTTP status error, and both the description and the single box name the status, as
// in "estado HTTP 503".
TEST_P(EstadoHttpCfe, AStatusWithoutAFaultIsATransportErrorNamingIt)
{
    const QString correcto = PruebaCfe::RespuestaUCFE({{QStringLiteral("ERROR"), QStringLiteral("0")},
                                                       {QStringLiteral("CODRTA"), QStringLiteral("00")}});
    for (const Caso& c : Casos(correcto)) {
        SCOPED_TRACE(c.caso);
        QString respuesta, descripcion;
        qint32 numero = 0;
        EXPECT_FALSE(Eco(c.respuesta, respuesta, numero, descripcion));
        EXPECT_EQ(numero, TransporteHttp::ErrorEstadoHttp);
        EXPECT_TRUE(descripcion.contains(QStringLiteral("estado HTTP ") + QLatin1String(c.estado))) << descripcion.toStdString();
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("estado HTTP ") + QLatin1String(c.estado)));
    }
}

TEST_P(EstadoHttpCfe, AnErrorStatusIsReportedByTheFaultInAnyEncodingOrByTheStatus)
{
    const QString fault = QStringLiteral(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Server</faultcode>"
        "<faultstring>Cuit no habilitado ñ</faultstring></s:Fault></s:Body></s:Envelope>");
    // False, because this post's fault reader takes no title from a page: "page with a title" is
    // therefore expected as a transport error naming 500, not as "Error interno".
    for (const CasoFalla& c : CasosFalla(fault, false)) {
        SCOPED_TRACE(c.caso);
        QString respuesta, descripcion;
        qint32 numero = 0;
        EXPECT_FALSE(Eco(c.respuesta, respuesta, numero, descripcion));
        // The body of a failed post must not reach the caller, even when the fault in it was
        // readable.
        EXPECT_TRUE(respuesta.isEmpty());
        ASSERT_EQ(ui().cajas.size(), 1u);
        // A readable fault gives its own box title and the fault's text after "Error de respuesta
        // = ". Without one, the error number and the box must speak of the status, and the title
        // is not checked.
        if (c.falla) {
            EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Error al Consumir el WS"));
            EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Error de respuesta = ") + QString::fromUtf8(c.falla));
        } else {
            EXPECT_EQ(numero, TransporteHttp::ErrorEstadoHttp);
            EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("estado HTTP 500"))) << ui().Ultima().texto.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, EstadoHttpCfe, ::testing::Values(PruebaCfe::Motor::Sqlite), PruebaCfe::NombreMotor);

class EstadoHttpSifen : public OperacionesSifen {
protected:
    // A taxpayer query, posted once against the answer given.
    bool ConsultaRuc(const ServicioFalso::Respuesta& r, QString& respuesta, qint32& numero, QString& descripcion)
    {
        const QString pedido = QStringLiteral(
            "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header/><soap:Body>"
            "<rEnviConsRUC xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><dId>1</dId><dRUCCons>80069563</dRUCCons></rEnviConsRUC>"
            "</soap:Body></soap:Envelope>");
        ui().cajas.clear();
        servidor->Responder(r);
        // The output starts with a leftover text, so the checks that it comes back empty prove
        // that the transport clears it, not merely that it left it alone.
        respuesta = QStringLiteral("previa");
        DocumentoXml::Documento d;
        return SETWS::ConsumirServicioSIFEN(Identidad::Op::SifenConsultarRUC, SETWS::Endpoint(SETWS::RutaConsRUC),
                                            SETWS::ServicioConsRUC, 7, pedido, respuesta, d, numero, descripcion);
    }
};

// Both roads of the SIFEN post: the direct one and the signing component's.
TEST_P(EstadoHttpSifen, AStatusWithoutAFaultIsATransportErrorNamingIt)
{
    const QString correcto = QStringLiteral(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><ns2:rResEnviConsRUC "
        "xmlns:ns2=\"http://ekuatia.set.gov.py/sifen/xsd\"><ns2:dCodRes>0502</ns2:dCodRes></ns2:rResEnviConsRUC></env:Body>"
        "</env:Envelope>");
    for (const char* componente : {"N", "S"}) {
        // "N" takes the direct road and "S" the component's. The field is read at each send, so it
        // is set before the inner loop runs all the cases on that road.
        Types::ParametrosEmpresa.WSLibreriasNET = QLatin1String(componente);
        for (const Caso& c : Casos(correcto)) {
            SCOPED_TRACE(std::string(c.caso) + " component " + componente);
            QString respuesta, descripcion;
            qint32 numero = 0;
            EXPECT_FALSE(ConsultaRuc(c.respuesta, respuesta, numero, descripcion));
            EXPECT_TRUE(respuesta.isEmpty());
            EXPECT_EQ(numero, TransporteHttp::ErrorEstadoHttp);
            // The number of boxes is left open here, since the two roads do not report a transport
            // error the same number of times; the first box is the one that must name the status.
            ASSERT_FALSE(ui().cajas.empty());
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("estado HTTP ") + QLatin1String(c.estado)))
                << ui().cajas[0].texto.toStdString();
        }
    }
}

TEST_P(EstadoHttpSifen, AnErrorStatusIsReportedByTheFaultInAnyEncodingOrByTheStatus)
{
    const QString fault = QStringLiteral(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><env:Fault><env:Code><env:Value>"
        "env:Receiver</env:Value></env:Code><env:Reason><env:Text xml:lang=\"es\">Cuit no habilitado ñ</env:Text></env:Reason>"
        "</env:Fault></env:Body></env:Envelope>");
    for (const char* componente : {"N", "S"}) {
        Types::ParametrosEmpresa.WSLibreriasNET = QLatin1String(componente);
        // True, because the SIFEN reader does take a page's title: "page with a title" must be
        // shown as the fault "Error interno", while the page without a heading still ends as a
        // transport error naming 500.
        for (const CasoFalla& c : CasosFalla(fault, true)) {
            SCOPED_TRACE(std::string(c.caso) + " component " + componente);
            QString respuesta, descripcion;
            qint32 numero = 0;
            // A running count of XML loads, read before the post so that only the difference
            // counts. On the direct road it must be 2: one load for the answer and one for the
            // dump of the request. A third would mean the answer was parsed again.
            const qint64 antes = DocumentoXml::Interno::Cargas;
            EXPECT_FALSE(ConsultaRuc(c.respuesta, respuesta, numero, descripcion));
            // the direct road loads the answer once: the status, the fault and
            // the dump read it (the request's dump is the one other load)
            if (QLatin1String(componente) == QLatin1String("N")) {
                EXPECT_EQ(DocumentoXml::Interno::Cargas - antes, 2);
            }
            EXPECT_TRUE(respuesta.isEmpty());
            // the component's road reports a transport error twice
            ASSERT_EQ(ui().cajas.size(), c.falla || QLatin1String(componente) == QLatin1String("N") ? 1u : 2u);
            // The box count checked above depends on both road and case: a fault gives one box on
            // either road, and a status error gives one on the direct road and two on the
            // component's. This is why the texts below are read from the first box and not the
            // last.
            if (c.falla) {
                EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Error o respuesta = ") + QString::fromUtf8(c.falla));
                // On this service the description handed back is the bare fault text, while the
                // box puts "Error o respuesta = " before it.
                EXPECT_EQ(descripcion, QString::fromUtf8(c.falla));
            } else {
                EXPECT_EQ(numero, TransporteHttp::ErrorEstadoHttp);
                EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("estado HTTP 500"))) << ui().cajas[0].texto.toStdString();
            }
        }
    }
}

RIVI_MOTORES_SIFEN(EstadoHttpSifen);
