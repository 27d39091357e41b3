#pragma once
// What the demos against the local fake WSFEv1 share: the voucher the
// service's answers name (in the services' own form, as the tests give them), the company's two connections with the tax-authority logs attached, and
// the hosts and time-outs pointed at the fake service.
#include "RespuestasAfip.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"
#include "einvoice/AFIPWS.h"
#include "platform/TransporteHttp.h"

#include <cstdio>
#include <memory>

namespace DemoWsfe {

// A login answer whose ticket lasts until 2099.
inline QString Ticket()
{
    return RespuestasAfip::Login(QStringLiteral("TOKEN-DEMO"), QStringLiteral("SIGN-DEMO"), QStringLiteral("2026-01-01T00:00:00-03:00"),
                                 QStringLiteral("2099-01-01T00:00:00-03:00"));
}

// The demo company's voucher of that point of sale, type and number, issued
// on 14/12/2026 to the demo customer (CUIT 30-71234567-1).
inline RespuestasAfip::Comprobante Comprobante(int puntoVenta, int tipo, int numero)
{
    // the answers' own defaults are the demo company's issuer, customer and date
    RespuestasAfip::Comprobante c;
    c.puntoVenta = puntoVenta;
    c.tipo = tipo;
    c.numero = numero;
    return c;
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
