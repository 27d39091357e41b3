/*
 * Loads the service hosts and transport limits from the machine registry into the globals that the
 * web clients use. LeerAjustesServiciosWeb starts each group from a fresh structure with its
 * defaults, lets Host and Numero overwrite just the values they accept, and then assigns the group
 * whole. Calling it again therefore brings back the default of a value that has been removed.
 */
#include "shell/AjustesServiciosWeb.h"

#include "data/Registry.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/TransporteHttp.h"

namespace ConstantesInicio {

namespace {

QString Valor(const QString& nombre)
{
    return Registry::LeerValorMaquina(ClaveServiciosWeb, nombre).trimmed();
}

// "scheme://host[:port]" without a path; anything else keeps the default.
void Host(const QString& nombre, QString& destino)
{
    // Trailing slashes are dropped first, so a host typed with one at the end is accepted while
    // one with a real path is refused below.
    QString v = Valor(nombre);
    while (v.endsWith(QLatin1Char('/'))) v.chop(1);
    const qsizetype esquema = v.indexOf(QStringLiteral("://"));
    // Needs at least one character before "://" and one after it; an empty value also ends here.
    if (esquema <= 0 || esquema + 3 >= v.size()) return;
    const QString resto = v.mid(esquema + 3);
    if (resto.contains(QLatin1Char('/')) || resto.contains(QLatin1Char('?')) || resto.contains(QLatin1Char(' ')))
        return;
    destino = v;
}

// The registry names are put together from the middle word: "Login Ciudad" reads "Host Login
// Ciudad Produccion" and the same with "Testing".
void Par(const QString& nombre, AFIPWS::ParHosts& par)
{
    Host(QStringLiteral("Host ") + nombre + QStringLiteral(" Produccion"), par.produccion);
    Host(QStringLiteral("Host ") + nombre + QStringLiteral(" Testing"), par.testing);
}

template <typename T>
void Numero(const QString& nombre, T& destino, bool ceroAdmitido = false)
{
    bool ok = false;
    const qlonglong n = Valor(nombre).toLongLong(&ok);
    // Text that is no whole number and negative values leave the default. Zero is taken only where
    // the caller admits it, as the low-speed time does to switch that check off.
    if (ok && (n > 0 || (ceroAdmitido && n == 0))) destino = T(n);
}

} // namespace

void LeerAjustesServiciosWeb()
{
    AFIPWS::Hosts h;
    Par(QStringLiteral("Primero"), h.primero);
    Par(QStringLiteral("Segundo"), h.segundo);
    Par(QStringLiteral("Tercero"), h.tercero);
    Par(QStringLiteral("Login"), h.login);
    Par(QStringLiteral("Login Ciudad"), h.loginCiudad);
    AFIPWS::HostsActuales = h;
    SETWS::HostsSifen sifen;
    Host(QStringLiteral("Host SIFEN Produccion"), sifen.produccion);
    Host(QStringLiteral("Host SIFEN Testing"), sifen.testing);
    Host(QStringLiteral("Host Pagina SET"), sifen.paginaSET);
    SETWS::HostsActuales = sifen;

    // A new structure with the built-in limits, so each line below only has to deal with values
    // that are present.
    TransporteHttp::Ajustes a;
    const QString ca = Valor(QStringLiteral("Archivo CA"));
    if (!ca.isEmpty()) a.archivoCA = ca;
    Numero(QStringLiteral("Tiempo Conexion"), a.msConexion);
    Numero(QStringLiteral("Tiempo Total"), a.msTotal);
    Numero(QStringLiteral("Tiempo Baja Velocidad"), a.sBajaVelocidad, true);
    Numero(QStringLiteral("Bytes Baja Velocidad"), a.bytesBajaVelocidad);
    Numero(QStringLiteral("Maximo Respuesta"), a.maximoRespuesta);
    TransporteHttp::AjustesActuales = a;
}

} // namespace ConstantesInicio
