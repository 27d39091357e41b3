#pragma once
// Answers of the domestic tax-authority services in the form the services
// write them: the login ticket and WSFEv1's authorisation and voucher query.
// The tests and the demo programs give the fake service the same answers, so
// a field the answer check requires is never missing from a demo's.
#include <QString>

namespace RespuestasAfip {

inline const QString NsWsfe = QStringLiteral("http://ar.gov.afip.dif.FEV1/");

// A SOAP envelope around cuerpo, whose "%1" is the service's namespace ns.
inline QString Sobre(const QString& ns, const QString& cuerpo)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>") +
           cuerpo.arg(ns) + QStringLiteral("</soap:Body></soap:Envelope>");
}

inline QString Escapar(QString s)
{
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return s;
}

inline QString TicketXml(const QString& token, const QString& sign, const QString& generacion, const QString& expiracion)
{
    return QStringLiteral("<loginTicketResponse version=\"1.0\"><header><source>CN=wsaahomo</source>"
                          "<destination>SERIALNUMBER=CUIT 20111111112</destination><uniqueId>3851201</uniqueId>"
                          "<generationTime>") +
           generacion + QStringLiteral("</generationTime><expirationTime>") + expiracion +
           QStringLiteral("</expirationTime></header><credentials><token>") + token + QStringLiteral("</token><sign>") +
           sign + QStringLiteral("</sign></credentials></loginTicketResponse>");
}

// The authority's loginCms answer: the ticket escaped inside the envelope.
inline QString Login(const QString& token, const QString& sign,
                     const QString& generacion = QStringLiteral("2026-12-14T10:59:00.123-03:00"),
                     const QString& expiracion = QStringLiteral("2026-12-14T22:59:00.123-03:00"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
                          "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>"
                          "<loginCmsResponse xmlns=\"http://wsaa.view.sua.dvadac.desein.afip.gov\"><loginCmsReturn>") +
           Escapar(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                   TicketXml(token, sign, generacion, expiracion)) +
           QStringLiteral("</loginCmsReturn></loginCmsResponse></soapenv:Body></soapenv:Envelope>");
}

// The voucher an answer names: issuer, point of sale, type, number, receiver, date.
struct Comprobante {
    QString cuit = QStringLiteral("20111111112");
    int puntoVenta = 3;
    int tipo = 1;
    int numero = 125;
    QString docTipo = QStringLiteral("80");
    QString docNro = QStringLiteral("30712345671");
    QString fecha = QStringLiteral("20261214");
};

inline QString Cae(const QString& cae, const QString& vto = QStringLiteral("20261224"))
{
    return QStringLiteral("<CAE>") + cae + QStringLiteral("</CAE><CAEFchVto>") + vto + QStringLiteral("</CAEFchVto>");
}

// One FECAEDetResponse of the voucher: its result and authorisation elements.
inline QString Detalle(const Comprobante& c, const QString& resultado, const QString& autorizacion)
{
    return QStringLiteral("<FECAEDetResponse><Concepto>1</Concepto><DocTipo>") + c.docTipo + QStringLiteral("</DocTipo><DocNro>") +
           c.docNro + QStringLiteral("</DocNro><CbteDesde>%1</CbteDesde><CbteHasta>%1</CbteHasta><CbteFch>").arg(c.numero) +
           c.fecha + QStringLiteral("</CbteFch><Resultado>") + resultado + QStringLiteral("</Resultado>") + autorizacion +
           QStringLiteral("</FECAEDetResponse>");
}

// An approving FECAESolicitar answer for the voucher's point of sale and
// type with the given FECAEDetResponse elements.
inline QString Aprobacion(const Comprobante& c, const QString& detalles)
{
    return Sobre(NsWsfe, QStringLiteral("<FECAESolicitarResponse xmlns=\"%1\"><FECAESolicitarResult><FeCabResp><Cuit>") + c.cuit +
                             QStringLiteral("</Cuit><PtoVta>") + QString::number(c.puntoVenta) + QStringLiteral("</PtoVta><CbteTipo>") +
                             QString::number(c.tipo) +
                             QStringLiteral("</CbteTipo><FchProceso>") + c.fecha +
                             QStringLiteral("110000</FchProceso><CantReg>1</CantReg><Resultado>A</Resultado><Reproceso>N"
                                            "</Reproceso></FeCabResp><FeDetResp>") +
                             detalles + QStringLiteral("</FeDetResp></FECAESolicitarResult></FECAESolicitarResponse>"));
}

// The voucher approved with that CAE, due on vto.
inline QString Autorizado(const Comprobante& c, const QString& cae, const QString& vto = QStringLiteral("20261224"))
{
    return Aprobacion(c, Detalle(c, QStringLiteral("A"), Cae(cae, vto)));
}

// FECompConsultar's answer for the voucher: its total and net, the result
// and the authorisation registered.
inline QString Consulta(const Comprobante& c, const QString& total, const QString& resultado, const QString& autorizacion,
                        const QString& neto = QStringLiteral("1000"), const QString& vto = QStringLiteral("20261224"))
{
    return Sobre(NsWsfe, QStringLiteral("<FECompConsultarResponse xmlns=\"%1\"><FECompConsultarResult><ResultGet><Concepto>1</Concepto>"
                                        "<DocTipo>") +
                             c.docTipo + QStringLiteral("</DocTipo><DocNro>") + c.docNro +
                             QStringLiteral("</DocNro><CbteDesde>%1</CbteDesde><CbteHasta>%1</CbteHasta><CbteFch>").arg(c.numero) +
                             c.fecha + QStringLiteral("</CbteFch><ImpTotal>") + total +
                             QStringLiteral("</ImpTotal><ImpTotConc>0</ImpTotConc><ImpNeto>") + neto +
                             QStringLiteral("</ImpNeto><MonId>PES</MonId><MonCotiz>1</MonCotiz><Resultado>") + resultado +
                             QStringLiteral("</Resultado><CodAutorizacion>") + autorizacion +
                             QStringLiteral("</CodAutorizacion><EmisionTipo>CAE</EmisionTipo><FchVto>") + vto +
                             QStringLiteral("</FchVto><FchProceso>") + c.fecha + QStringLiteral("110000</FchProceso><PtoVta>") +
                             QString::number(c.puntoVenta) + QStringLiteral("</PtoVta><CbteTipo>") + QString::number(c.tipo) +
                             QStringLiteral("</CbteTipo></ResultGet></FECompConsultarResult></FECompConsultarResponse>"));
}

} // namespace RespuestasAfip
