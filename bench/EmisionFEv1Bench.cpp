// The whole WSFEv1 issuing path on an answer of 20,000 details (ours the
// last): the send's share (the text cleaned and loaded once, its fault
// read), the gate, the reading of result, errors, events, observations, CAE
// and due date below the nodes it hands back, and the row stored; against
// the floor of the same run: the same answer loaded plainly and the same
// values read by path. Counters: details, and the ratio path / floor.
// And the dumps of that path (the request and the loaded answer, written as
// the issuer writes them, the run's secrets registered) against the same
// documents written as they are.
#include "BaseBench.h"

#include "data/Credenciales.h"
#include "data/EsquemaSql.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSEmision.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/Identidad.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include "PrincipalBench.h"
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

const auto Ahora = PrincipalBench::TiempoHilo;

QString Detalle(int numero, const QString& resultado, const QString& resto)
{
    return QStringLiteral("<FECAEDetResponse><Concepto>1</Concepto><DocTipo>80</DocTipo><DocNro>30712345671</DocNro><CbteDesde>%1"
                          "</CbteDesde><CbteHasta>%1</CbteHasta><CbteFch>20261214</CbteFch><Resultado>")
               .arg(numero) +
           resultado + QStringLiteral("</Resultado>") + resto + QStringLiteral("</FECAEDetResponse>");
}

// An answer of n details: the others refused with an observation, ours approved.
QString Respuesta(int n)
{
    QString t;
    t.reserve(n * 260);
    const QString obs = QStringLiteral("<Observaciones><Obs><Code>10048</Code><Msg>El campo ImpTotal no es correcto</Msg></Obs>"
                                       "</Observaciones>");
    for (int i = 1; i < n; ++i) t += Detalle(i, QStringLiteral("R"), obs);
    t += Detalle(n, QStringLiteral("A"), QStringLiteral("<CAE>76501234567890</CAE><CAEFchVto>20261224</CAEFchVto>"));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                          "envelope/\"><soap:Body><FECAESolicitarResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\">"
                          "<FECAESolicitarResult><FeCabResp><Cuit>20111111112</Cuit><PtoVta>3</PtoVta><CbteTipo>1</CbteTipo>"
                          "<FchProceso>20261214110000</FchProceso><CantReg>1</CantReg><Resultado>P</Resultado><Reproceso>N"
                          "</Reproceso></FeCabResp><FeDetResp>") +
           t +
           QStringLiteral("</FeDetResp><Events><Evt><Code>35</Code><Msg>Aviso</Msg></Evt></Events></FECAESolicitarResult>"
                          "</FECAESolicitarResponse></soap:Body></soap:Envelope>");
}

ClsCtacliWSFE Voucher(int n)
{
    auto& p = Types::ParametrosEmpresa;
    p.CuitNumerico = QStringLiteral("20111111112");
    p.LongitudSucursal = 5;
    ClsCtacliWSFE r;
    r.CODIGO = QStringLiteral("FC");
    r.LETRA = QStringLiteral("A");
    r.CodigoAFIP = QStringLiteral("1");
    r.NROREAL = QStringLiteral("00003%1").arg(n, 8, 10, QLatin1Char('0'));
    r.CUIT = QStringLiteral("30-71234567-1");
    r.FecEmision = Vb::FechaOle(QDate(2026, 12, 14));
    return r;
}

void CaminoFEv1(benchmark::State& estado)
{
    const int n = int(estado.range(0));
    QTemporaryDir dir;
    const auto con = BaseBench::AbrirEmpresa(QStringLiteral("sqlite"), dir);
    if (!con) {
        estado.SkipWithError("no database");
        return;
    }
    // on SQLite the request logs lie in the file kept apart, attached as the program attaches it
    if (!EsquemaSql::AdjuntarAparte(*con, QString::fromLatin1(EsquemaSql::CarpetaInterna))) {
        estado.SkipWithError("no logs file");
        return;
    }
    ConstantesInicio::ConexionGestionDatos = con;
    const QByteArray cuerpo = Respuesta(n).toUtf8();
    ClsCtacliWSFE r = Voucher(n);
    const QString pv = r.NROREAL.left(5), nro = r.NROREAL.mid(5);
    const QStringList enviado{QStringLiteral("20111111112"), pv, QStringLiteral("1"), nro, nro, QStringLiteral("00030712345671"),
                              QStringLiteral("20261214")};
    // the request's row, written before the send as the issuer writes it
    const qint32 id = AFIPWS::InsertarAFIPWSFE(r, QStringLiteral("S"));
    if (id <= 0) {
        estado.SkipWithError("no request row");
        return;
    }
    double tCamino = 0, tPiso = 0;
    int guardadas = 0;
    for (auto _ : estado) {
        const double a = Ahora();
        // the send: decoded, cleaned, loaded once; the fault read from it
        const QString respuesta = AFIPWS::FormatearXML(DocumentoXml::Decodificar(cuerpo).trimmed());
        DocumentoXml::Documento d;
        d.Cargar(respuesta);
        if (!AFIPWS::LeerFaultCode(d, respuesta).isEmpty()) estado.SkipWithError("fault");
        // the gate, and every value below its nodes
        const AFIPWS::Emision::Autorizacion gate =
            AFIPWS::Emision::RevisarAutorizacion(Identidad::Op::FEv1Autorizar, d, enviado, r);
        AFIPWS::Codigos c, ce, co;
        AFIPWS::Mensajes m, me, mo;
        AFIPWS::LeerErrores(gate.paso.errores, c, m);
        AFIPWS::LeerEventos(gate.paso.errores, ce, me);
        AFIPWS::LeerObservaciones(gate.paso.nodos, co, mo);
        const DocumentoXml::Lectura cabecera =
            AFIPWS::Emision::Decisivo(AFIPWS::Emision::Copias(gate.paso.operacion, QStringLiteral("FeCabResp/Resultado")), true);
        const DocumentoXml::Lectura propio =
            AFIPWS::Emision::Decisivo(AFIPWS::Emision::Copias(gate.paso.nodos, QStringLiteral("Resultado")), true);
        QString cae, vto;
        const QString falla = AFIPWS::Emision::LeerAutorizacion(gate.paso.nodos, QStringLiteral("CAE"), QStringLiteral("CAEFchVto"),
                                                                false, r.FecEmision, cae, vto);
        if (!gate.falla.isEmpty() || !falla.isEmpty() || cabecera.valor != QLatin1String("P") || propio.valor != QLatin1String("A"))
            estado.SkipWithError("not approved");
        // the row stored as the issuer stores it: its request's row takes the answer
        r.Cai = cae;
        guardadas += AFIPWS::ActualizoAFIPWSFE(id, QString(), respuesta, QStringLiteral("A"), QString(), QStringLiteral("N"), 0,
                                               QString(), r);
        const double b = Ahora();
        // the floor: loaded plainly, the same values read by path
        DocumentoXml::Documento f;
        f.Cargar(QString::fromUtf8(cuerpo));
        const QString raiz = QStringLiteral("/Envelope/Body/FECAESolicitarResponse/FECAESolicitarResult/");
        QString piso = f.Texto(raiz + QStringLiteral("FeCabResp/Resultado")) + f.Texto(raiz + QStringLiteral("Events/Evt/Code"));
        for (const DocumentoXml::Nodo& e : f.TodosLocal(raiz + QStringLiteral("FeDetResp/FECAEDetResponse")))
            if (e.Ruta(QStringLiteral("CbteDesde")).Texto() == QString::number(n))
                piso += e.Ruta(QStringLiteral("CAE")).Texto() + e.Ruta(QStringLiteral("CAEFchVto")).Texto();
        benchmark::DoNotOptimize(piso);
        tCamino += b - a;
        tPiso += Ahora() - b;
    }
    ConstantesInicio::ConexionGestionDatos.reset();
    estado.counters["detalles"] = n;
    // the answers the store wrote (the schema's AFIPWSFE on SQLite), one per iteration
    estado.counters["filas"] = guardadas;
    estado.counters["ratio_camino_piso"] = tPiso > 0 ? tCamino / tPiso : 0;
}

// An FECAESolicitar request as the issuer sends it: its ticket, one voucher.
QString Pedido()
{
    return QStringLiteral(
        "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ar=\"http://ar.gov.afip.dif.FEV1/\">"
        "<soapenv:Header/><soapenv:Body><ar:FECAESolicitar><ar:Auth><ar:Token>PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4="
        "</ar:Token><ar:Sign>c2lnbmF0dXJlIG9mIHRoZSB0aWNrZXQ=</ar:Sign><ar:Cuit>20111111112</ar:Cuit></ar:Auth><ar:FeCAEReq>"
        "<ar:FeCabReq><ar:CantReg>1</ar:CantReg><ar:PtoVta>3</ar:PtoVta><ar:CbteTipo>1</ar:CbteTipo></ar:FeCabReq><ar:FeDetReq>"
        "<ar:FECAEDetRequest><ar:Concepto>1</ar:Concepto><ar:DocTipo>80</ar:DocTipo><ar:DocNro>30712345671</ar:DocNro>"
        "<ar:CbteDesde>20000</ar:CbteDesde><ar:CbteHasta>20000</ar:CbteHasta><ar:CbteFch>20261214</ar:CbteFch>"
        "<ar:ImpTotal>121.00</ar:ImpTotal><ar:ImpNeto>100.00</ar:ImpNeto><ar:ImpIVA>21.00</ar:ImpIVA><ar:MonId>PES</ar:MonId>"
        "<ar:MonCotiz>1</ar:MonCotiz></ar:FECAEDetRequest></ar:FeDetReq></ar:FeCAEReq></ar:FECAESolicitar></soapenv:Body>"
        "</soapenv:Envelope>");
}

void Escribir(const QString& archivo, const QByteArray& bytes)
{
    QFile f(archivo);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

void VolcadoFEv1(benchmark::State& estado)
{
    const int n = int(estado.range(0));
    QTemporaryDir dir;
    ConstantesInicio::CarpetaEmpresa = dir.path() + QLatin1Char('/');
    // the run's secrets, as the start-up and the login register them
    Credenciales::RegistrarSecreto(QStringLiteral("Clave&Del<Certificado>"));
    Credenciales::RegistrarSecreto(QStringLiteral("clave-de-la-base"));
    const QString respuesta = AFIPWS::FormatearXML(DocumentoXml::Decodificar(Respuesta(n).toUtf8()).trimmed());
    DocumentoXml::Documento d;
    if (!d.Cargar(respuesta)) {
        estado.SkipWithError("answer not loaded");
        return;
    }
    const QString pedido = Pedido();
    double tVolcado = 0, tPiso = 0;
    for (auto _ : estado) {
        const double a = Ahora();
        AFIPWS::Emision::Volcar(QStringLiteral("WSFE"), 1, pedido, respuesta, &d);
        const double b = Ahora();
        // the floor: the same documents written as they are
        DocumentoXml::Documento p;
        p.Cargar(pedido);
        Escribir(dir.filePath(QStringLiteral("PisoEnv.xml")), p.Serializado());
        Escribir(dir.filePath(QStringLiteral("PisoResp.xml")), d.Serializado());
        tVolcado += b - a;
        tPiso += Ahora() - b;
    }
    estado.counters["detalles"] = n;
    estado.counters["ratio_volcado_piso"] = tPiso > 0 ? tVolcado / tPiso : 0;
}

} // namespace

BENCHMARK(CaminoFEv1)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// after the path: the secrets it registers stay for the run
BENCHMARK(VolcadoFEv1)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    return PrincipalBench::EnConsola(argc, argv);
}
