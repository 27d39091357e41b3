#pragma once
// What the demos against the local fake WSFEv1 share: the service's answers,
// the company's two connections with the tax-authority logs attached, and
// the hosts and time-outs pointed at the fake service.
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"
#include "einvoice/AFIPWS.h"
#include "platform/TransporteHttp.h"

#include <cstdio>
#include <memory>

namespace DemoWsfe {

inline QString Sobre(const QString& cuerpo)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>") +
           cuerpo + QStringLiteral("</soap:Body></soap:Envelope>");
}

// A login answer whose ticket lasts until 2099.
inline QString Ticket()
{
    QString t = QStringLiteral("<loginTicketResponse version=\"1.0\"><header><generationTime>2026-01-01T00:00:00-03:00"
                               "</generationTime><expirationTime>2099-01-01T00:00:00-03:00</expirationTime></header>"
                               "<credentials><token>TOKEN-DEMO</token><sign>SIGN-DEMO</sign></credentials>"
                               "</loginTicketResponse>");
    t.replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
                          "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><loginCmsResponse>"
                          "<loginCmsReturn>") +
           t + QStringLiteral("</loginCmsReturn></loginCmsResponse></soapenv:Body></soapenv:Envelope>");
}

// An approved authorisation with that CAE, due on 24/12/2026, of the voucher
// of that point of sale, type and number.
inline QString Autorizado(const QString& cae, int puntoVenta, int tipo, int numero)
{
    return Sobre(QStringLiteral("<FECAESolicitarResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FECAESolicitarResult><FeCabResp>"
                                "<PtoVta>%1</PtoVta><CbteTipo>%2</CbteTipo><Resultado>A</Resultado><Reproceso>N</Reproceso>"
                                "</FeCabResp><FeDetResp><FECAEDetResponse><CbteDesde>%3</CbteDesde><CbteHasta>%3</CbteHasta>"
                                "<Resultado>A</Resultado><CAE>")
                     .arg(puntoVenta)
                     .arg(tipo)
                     .arg(numero) +
                 cae +
                 QStringLiteral("</CAE><CAEFchVto>20261224</CAEFchVto></FECAEDetResponse></FeDetResp></FECAESolicitarResult>"
                                "</FECAESolicitarResponse>"));
}

// The start-up's globals for a SQLite company in carpeta, and its two
// connections to archivo with the logs attached. False (said on standard
// error under the program's name) when either cannot open.
inline bool AbrirEmpresa(const QString& archivo, const QString& carpeta, const char* programa)
{
    namespace CI = ConstantesInicio;
    CI::TipoBaseDatos = QStringLiteral("ACCESS");
    CI::CarpetaEmpresa = carpeta;
    CI::TipoCursorGestion = 3;
    CI::UbicacionCursorGestion = 3;
    CI::UsaTransacciones = true;
    CI::NombreComputadoraSesion = QStringLiteral("DEMO");
    auto abrir = [&](const QString& titulo) {
        auto con = std::make_shared<clsConexion>();
        con->SetTipoDeBase(QStringLiteral("ACCESS"));
        con->SetDataSource(archivo);
        con->SetMostrarErrores(true);
        QString error;
        if (!con->OpenDB(titulo) || !EsquemaSql::AdjuntarAparte(*con, QString::fromLatin1(EsquemaSql::CarpetaInterna), &error)) {
            std::fprintf(stderr, "%s: %s\n", programa, qPrintable(error + con->ErrDescription()));
            return std::shared_ptr<clsConexion>();
        }
        return con;
    };
    CI::ConexionGestion = abrir(QStringLiteral("Gestión"));
    CI::ConexionGestionDatos = abrir(QStringLiteral("Datos"));
    return CI::ConexionGestion && CI::ConexionGestionDatos;
}

// Every service host at the fake service, its certificate authority trusted.
inline void ApuntarServicio(const ServicioFalso& servidor, int esperaMs)
{
    const QString b = servidor.Base();
    AFIPWS::HostsActuales = {{b, b}, {b, b}, {b, b}, {b, b}, {b, b}};
    TransporteHttp::AjustesActuales = {servidor.CA(), 3000, esperaMs};
}

} // namespace DemoWsfe
