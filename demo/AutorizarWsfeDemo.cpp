// rivi12-demo-wsfe: a demo voucher authorised twice against a local fake
// WSFEv1. The first answer is lost (the service registered the voucher but
// the reply arrives after the time-out); the second attempt only asks, takes
// the registered CAE over and marks the request row "C". The service counts
// one authorisation. Boxes go to standard error.
//   rivi12-demo-wsfe
#include "DemoWsfe.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSFEv1.h"
#include "einvoice/AFIPWSLogin.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/Interfaz.h"
#include "platform/TransporteHttp.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

namespace CI = ConstantesInicio;

// Each call builds a new voucher with the same identity and amounts, so the two attempts in main
// share no object: a CAE found in the second cannot be left over from the first.
ClsCtacliWSFE Voucher(const QString& carpeta)
{
    ClsCtacliWSFE r;
    r.CODIGO = QStringLiteral("FC");
    r.LETRA = QStringLiteral("A");
    r.CodigoAFIP = QStringLiteral("1");
    // Five digits of branch and eight of number: "00003" and "00000001". The split has to agree
    // with LongitudSucursal = 5 in main, and the 3 and 1 with the voucher the fake service answers
    // for.
    r.NROREAL = QStringLiteral("0000300000001");
    r.NROREALCLI = QStringLiteral("DEMO01");
    r.SetRAZONSOCIAL(QStringLiteral("Cliente de Demostración S.A."));
    r.CUIT = QStringLiteral("30-71234567-1");
    r.SetConcepto(QStringLiteral("1"));
    r.FecEmision = Vb::FechaOle(QDate(2026, 12, 14));
    // The amounts have to add up, 1000 + 210 = 1210, and the total is repeated as text in the
    // FECompConsultar answer; change them together.
    r.TOTALML = 1210;
    r.GRAVT1ML = 1000;
    r.IVAT1ML = 210;
    r.MONEDAEXPORTACION = QStringLiteral("PES");
    // Slot 0 of the three VAT arrays describes one rate: 21% of 1000 is 210, the same figures as
    // GRAVT1ML and IVAT1ML.
    r.SetIVAAlic(0, 21);
    r.IVABaseImp.Fijar(0, 1000);
    r.IVAImporte.Fijar(0, 210);
    r.DirectorioImagen = carpeta;
    return r;
}

// Prints the request log in ID order. If the query fails, next() returns false and only the
// heading appears.
void Filas(clsConexion& con)
{
    QSqlQuery q(con.ConexionActiva());
    q.exec(QStringLiteral("SELECT ID,COMPROBANTE,RESULTADO,REPROCESO,CODIGOERROR FROM AFIPWS.AFIPWSFE ORDER BY ID"));
    std::printf("AFIPWSFE:\n");
    while (q.next())
        std::printf("  ID %s  %s  RESULTADO %s  REPROCESO %s  CODIGOERROR %s\n", qPrintable(q.value(0).toString()),
                    qPrintable(q.value(1).toString()), qPrintable(q.value(2).toString()), qPrintable(q.value(3).toString()),
                    qPrintable(q.value(4).toString()));
}

} // namespace

// Sets up the company and the fake service, runs both attempts and turns the outcome into the exit
// code. Locals are destroyed in reverse order, so the application object, declared first, outlives
// the folder and the service.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Interfaz::Establecer(std::make_shared<Interfaz::PuertoConsola>());
    QTemporaryDir dir;
    // The slash is needed because file names are appended to this string directly.
    const QString carpeta = dir.path() + QLatin1Char('/');
    ServicioFalso servidor;
    if (!servidor.Iniciado()) {
        std::fprintf(stderr, "rivi12-demo-wsfe: the fake service did not start: %s\n", qPrintable(servidor.Error()));
        return 1;
    }
    // the company: a SQLite file with the tax-authority logs beside it
    const QString archivo = carpeta + QStringLiteral("Rivi12.db");
    // Leaves an empty file on disk before the opening; SQLite takes a zero-length file as an empty
    // database.
    QFile(archivo).open(QIODevice::WriteOnly);
    if (!DemoWsfe::AbrirEmpresa(archivo, carpeta, "rivi12-demo-wsfe")) return 1;

    DemoWsfe::ApuntarServicio(servidor, 1500);
    // A reference to the global settings, not a copy.
    auto& p = Types::ParametrosEmpresa;
    p.CuitNumerico = QStringLiteral("20111111112");
    p.LongitudSucursal = 5;
    p.WSModo = QStringLiteral("T");
    p.WSDllInterna = QStringLiteral("S");
    p.WSVersionXML = QStringLiteral("1");
    p.WSCertificado = servidor.CertificadoCliente();
    p.WSCertificadoClave = servidor.ClaveCliente();
    p.QRURLBase = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
    RutinasGenerales::MailErrores = QStringLiteral("NULL");
    // Replaces the global login hook, so it must come before the first SolicitarCAEWSFEv1.
    AFIPWS::ObtenerTokenYSign = &AFIPWS::ObtenerTokenYSignTicket;

    servidor.Fijar(QStringLiteral("loginCms"), ServicioFalso::Respuesta::Texto(200, DemoWsfe::Ticket()));
    // the service registers the voucher, but its answer comes too late
    const RespuestasAfip::Comprobante comprobante = DemoWsfe::Comprobante(3, 1, 1);
    auto tarde = ServicioFalso::Respuesta::Texto(200, RespuestasAfip::Autorizado(comprobante, QStringLiteral("76501234567890")));
    // The delay must outlast the client's time-out, or the first attempt would read its CAE and
    // leave nothing to recover.
    tarde.demora = 2.5;
    servidor.Encolar(QStringLiteral("FECAESolicitar"), {tarde});
    // Carries the same CAE as the late answer, so the second attempt can show the one already
    // registered.
    servidor.Fijar(QStringLiteral("FECompConsultar"),
                   ServicioFalso::Respuesta::Texto(
                       200, RespuestasAfip::Consulta(comprobante, QStringLiteral("1210"), QStringLiteral("A"), QStringLiteral("76501234567890"))));

    std::printf("Primer intento (la respuesta se pierde):\n");
    ClsCtacliWSFE primero = Voucher(carpeta);
    const bool uno = AFIPWS::SolicitarCAEWSFEv1(primero);
    std::printf("  resultado %s, CAE '%s'\n", uno ? "Verdadero" : "Falso", qPrintable(primero.Cai));
    std::printf("Segundo intento (se consulta, no se envía):\n");
    ClsCtacliWSFE segundo = Voucher(carpeta);
    const bool dos = AFIPWS::SolicitarCAEWSFEv1(segundo);
    std::printf("  resultado %s, CAE '%s', vencimiento %s\n", dos ? "Verdadero" : "Falso", qPrintable(segundo.Cai),
                qPrintable(Vb::DesdeOle(segundo.VTOCAI).toString(QStringLiteral("dd/MM/yyyy"))));
    // Dereferences the shared connection, so it has to run before the resets below.
    Filas(*CI::ConexionGestionDatos);
    const int autorizaciones = servidor.Cuenta(QStringLiteral("FECAESolicitar"));
    std::printf("Autorizaciones pedidas al servicio: %d; consultas: %d\n", autorizaciones,
                servidor.Cuenta(QStringLiteral("FECompConsultar")));
    // the connections go before the application does
    CI::ConexionGestion.reset();
    // Also closes the database before the temporary folder is deleted on return.
    CI::ConexionGestionDatos.reset();
    std::fflush(stdout);
    // The first attempt's result is only printed; success needs the second to succeed with exactly
    // one FECAESolicitar counted.
    return dos && autorizaciones == 1 ? 0 : 1;
}
