/*
 * Turns the program's global settings into a known test state and builds the data that goes
 * through it. Apuntar rewrites the host table and the transport settings, Empresa the company
 * parameters and the login clock, and Factura returns a new voucher by value. The two setters
 * write different globals, so either may run first. What they write outlives the test until
 * Restablecer runs, and the answer builders only join text.
 */
#pragma once
// What the login and WSFE tests share: the fake service as every
// tax-authority host, a company of the test certificate, a fixed clock,
// and the answers of the login service.
#include "BaseLogs.h"
#include "RespuestasAfip.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSLogin.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/TransporteHttp.h"

#include <QDateTime>

namespace PruebaAfip {

// 14 December 2026 11:00:00, local time.
inline double Ahora() { return Vb::FechaOle(QDateTime(QDate(2026, 12, 14), QTime(11, 0, 0))); }
// Dates here are counted in days, so a second is 1/86400 of one: Ahora() + Segundos(60) is 11:01.
inline double Segundos(int s) { return double(s) / 86400.0; }

// the services' answers the demo programs give too
using RespuestasAfip::Escapar;
using RespuestasAfip::TicketXml;
// The default dates bracket 11:00 at offset -03:00, issued a minute before and expiring twelve
// hours after issue. Pass an expiracion before 11:00 to get a ticket already expired at that hour.
inline QString RespuestaLogin(const QString& token, const QString& sign,
                              const QString& generacion = QStringLiteral("2026-12-14T10:59:00.123-03:00"),
                              const QString& expiracion = QStringLiteral("2026-12-14T22:59:00.123-03:00"))
{
    return RespuestasAfip::Login(token, sign, generacion, expiracion);
}

// The city agency's answer shape.
inline QString RespuestaLoginCiudad(const QString& token, const QString& sign)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope "
                          "xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
                          "<ns2:getLoginTicketFromCMSResponse xmlns:ns2=\"http://soap.login.claveciudad.agip.gob.ar/\">") +
           TicketXml(token, sign, QStringLiteral("2026-12-14T10:59:00-03:00"), QStringLiteral("2026-12-14T22:59:00-03:00")) +
           QStringLiteral("</ns2:getLoginTicketFromCMSResponse></S:Body></S:Envelope>");
}

inline QString Falta(const QString& texto)
{
    // texto goes in as it is, so a caller must escape any & or < first. The fault code stays the
    // same whatever the text says.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
                          "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><soapenv:Fault>"
                          "<faultcode>ns1:coe.alreadyAuthenticated</faultcode><faultstring>") +
           texto + QStringLiteral("</faultstring></soapenv:Fault></soapenv:Body></soapenv:Envelope>");
}

// Every host at the fake service, its CA trusted, short waits; the
// company's certificate is the fake's client certificate.
inline void Apuntar(const ServicioFalso& s, long msTotal = 5000)
{
    const QString b = s.Base();
    // Both members of each pair are the fake's base, so whichever one is picked the request stays
    // local.
    AFIPWS::HostsActuales = {{b, b}, {b, b}, {b, b}, {b, b}, {b, b}};
    TransporteHttp::AjustesActuales = {s.CA(), 3000, msTotal};
}

inline void Empresa(const ServicioFalso& s)
{
    auto& p = Types::ParametrosEmpresa;
    // Clearing first keeps a field set by an earlier test from surviving; p is a reference, so
    // these lines write the global itself.
    p = {};
    p.WSModo = QStringLiteral("T");
    p.WSModoAGIP = QStringLiteral("T");
    p.WSDllInterna = QStringLiteral("S");
    p.WSDllInternaAGIP = QStringLiteral("S");
    p.WSCertificado = s.CertificadoCliente();
    p.WSCertificadoClave = s.ClaveCliente();
    p.WSCertificadoAGIP = s.CertificadoCliente();
    p.WSCertificadoClaveAGIP = s.ClaveCliente();
    p.CuitNumerico = QStringLiteral("20111111112");
    // Five digits fit the branch at the front of Factura's NROREAL: 00003, then 00000125.
    p.LongitudSucursal = 5;
    p.Pais = QStringLiteral("A");
    AFIPWS::RelojLogin = [] { return Ahora(); };
}

// Invoice A 00003-00000125 of 1,210 (1,000 at 21 %) to a registered company.
inline ClsCtacliWSFE Factura()
{
    ClsCtacliWSFE r;
    r.CODIGO = QStringLiteral("FC");
    r.LETRA = QStringLiteral("A");
    r.CodigoAFIP = QStringLiteral("1");
    r.NROREAL = QStringLiteral("0000300000125");
    r.NROREALCLI = QStringLiteral("C001");
    r.Cliente = QStringLiteral("C001");
    // The & and the é make this name a check on XML escaping and encoding.
    r.SetRAZONSOCIAL(QStringLiteral("Pérez & Hijos S.A."));
    r.CODIGOCUIT = QStringLiteral("80");
    r.CUIT = QStringLiteral("30-71234567-1");
    r.SetConcepto(QStringLiteral("1"));
    r.FecEmision = Vb::FechaOle(QDate(2026, 12, 14));
    r.FECVENC = Vb::FechaOle(QDate(2026, 12, 24));
    // The amounts repeat one sum, 1000 + 210 = 1210 with 210 = 21 % of 1000, here and in slot 0 of
    // the rate arrays; change them together.
    r.TOTALML = 1210;
    r.SUBTOTALML = 1000;
    r.GRAVT1ML = 1000;
    r.IVAT1ML = 210;
    r.MONEDAEXPORTACION = QStringLiteral("PES");
    r.Cotizacion = 1;
    r.SetIVAAlic(0, 21);
    r.IVABaseImp.Fijar(0, 1000);
    r.IVAImporte.Fijar(0, 210);
    return r;
}

inline void Restablecer()
{
    AFIPWS::HostsActuales = {};
    TransporteHttp::AjustesActuales = {};
    // The clock goes back to a callable one, not to null like the hook below.
    AFIPWS::RelojLogin = [] { return Vb::Ahora(); };
    AFIPWS::ObtenerTokenYSign = nullptr;
    Types::ParametrosEmpresa = {};
}

} // namespace PruebaAfip
