#include "einvoice/AFIPWSEmision.h"

#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/Interfaz.h"

#include <QDate>

namespace AFIPWS::Emision {

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

QString Escapar(const QString& valor)
{
    // most values are plain codes: no copy for them
    for (QChar c : valor)
        if (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"') ||
            c == QLatin1Char('\''))
            return ClsCtacliWSFE::CorregirCaracteres(valor);
    return valor;
}

QString Cortar(const QString& escapado, int largo)
{
    if (escapado.size() <= largo) return escapado;
    QString t = escapado.left(largo);
    // an "&" whose ";" fell beyond the limit starts a split entity
    const qsizetype amp = t.lastIndexOf(QLatin1Char('&'));
    if (amp >= 0 && t.indexOf(QLatin1Char(';'), amp) < 0) t.truncate(amp);
    return t;
}

QString Once(const QString& cuit)
{
    return (QString(11, QLatin1Char('0')) + RutinasGenerales::SoloDigitosCuit(cuit)).right(11);
}

QString PuntoVenta(const QString& numero) { return numero.left(Types::ParametrosEmpresa.LongitudSucursal); }
QString Numero(const QString& numero) { return numero.mid(Types::ParametrosEmpresa.LongitudSucursal); }

double FechaDeTexto(const QString& t, int mes, int dia)
{
    const QDate d(t.mid(0, 4).toInt(), t.mid(mes - 1, 2).toInt(), t.mid(dia - 1, 2).toInt());
    return d.isValid() ? Vb::FechaOle(d) : 0;
}

QString FechaGuiones(double f) { return Vb::DesdeOle(f).toString(QStringLiteral("yyyy-MM-dd")); }
QString FechaCompacta(double f) { return Vb::DesdeOle(f).toString(QStringLiteral("yyyyMMdd")); }

QString Identificacion(const ClsCtacliWSFE& r)
{
    return CRLF + CRLF + QStringLiteral("Cliente = ") + r.NROREALCLI + CRLF + QStringLiteral("Razón Social = ") +
           r.RAZONSOCIALREAL() + CRLF + QStringLiteral("Comprobante = ") + RutinasZebrio::FormatoNroComprobante(r.NROREAL) +
           CRLF + QStringLiteral("Codigo = ") + r.CODIGO;
}

void ResultadoInvalido(const QString& resultado, const QString& detalle)
{
    Interfaz::MsgBox(QStringLiteral("La respuesta de la AFIP no trae un resultado válido de la solicitud (Resultado = \"") +
                         resultado + QStringLiteral("\"). El comprobante no fue autorizado.") + detalle,
                     Interfaz::vbCritical, QStringLiteral("Error al Solicitar el CAE"));
}

QString Ceros(const QString& texto, int largo)
{
    return texto.size() >= largo ? texto : QString(largo - texto.size(), QLatin1Char('0')) + texto;
}

} // namespace AFIPWS::Emision
