// rivi12-demo-diferencia: one exchange-difference note on a fresh demo
// company, authorised by a local fake WSFEv1 through the customer-voucher
// dispatch with the issuers the start-up installs. A dollar invoice of
// 1,000.00 (10.00 at 100) is settled at 120: a credit note of 200.00 goes to
// the service, and its number and CAE are printed. Boxes go to standard error.
//   rivi12-demo-diferencia
#include "Instalacion.h"
#include "DemoWsfe.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/py_uy/RutinasPelvor.h"
#include "platform/Interfaz.h"
#include "platform/TransporteHttp.h"
#include "records/customers/ClsCtacli.h"
#include "shell/RutinasZebrioSeguridad.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <initializer_list>

namespace {

namespace CI = ConstantesInicio;

// A TABLAS parameter row: texts at their 1-based positions.
QString Funcion(std::initializer_list<std::pair<int, QString>> partes)
{
    // The row starts as 100 blanks and each text overwrites what stands at its position, so it
    // stays 100 long while every text ends by position 100. Position 16 is index 15: "FC" there
    // fills indexes 15 and 16. Order counts where texts overlap: the 27-character name of the NK
    // row runs past position 16, so the name has to come first for "NC" to land on top of it.
    QString f(100, QLatin1Char(' '));
    for (const auto& [pos, texto] : partes) f.replace(pos - 1, texto.size(), texto);
    return f;
}

// Builds the date as the double that ClsCtacli and GeneraDiferenciaCambio are given; Datos narrows
// it to a whole number for FechaSQL.
double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }

// The customer, the note's code and numbering, and the dollar invoice.
bool Datos(clsConexion& con)
{
    // Goes into the invoice INSERT without quotes around it, so FechaSQL has to return a complete
    // SQL literal.
    const QString fecha = RutinasBaseDatos::FechaSQL(qint32(Dia(2026, 11, 2)));
    // The rows have to agree with each other and with Parametros. NK is the code in CodigoDG07p41,
    // CC the default sale condition, and 00005 in SI091NC00005A the branch in SucursalFE. The
    // invoice balances in both currencies at 100: 1000 + 210 = 1210 and 10 + 2.1 = 12.1. Its
    // CTACLITASAS row repeats the same bases and tax at 21%, so changing an amount means changing
    // both rows.
    const QStringList sql = {
        QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI121FE','%1')")
            .arg(Funcion({{1, QStringLiteral("Factura")}, {16, QStringLiteral("FC")}})),
        // the note asks for an electronic authorisation (26) and posts with model DC
        QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI121NK','%1')")
            .arg(Funcion({{1, QStringLiteral("Nota de crédito dif. cambio")}, {16, QStringLiteral("NC")}, {19, QStringLiteral("1")},
                          {26, QStringLiteral("S")}, {50, QStringLiteral("V")}, {51, QStringLiteral("DC")}, {60, QStringLiteral("-")}})),
        QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI021CRI','%1')")
            .arg(Funcion({{1, QStringLiteral("Responsable Inscripto")}, {16, QStringLiteral("01")}, {18, QStringLiteral("A")},
                          {19, QStringLiteral("A")}})),
        QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI081CC','%1')").arg(Funcion({{1, QStringLiteral("Cuenta corriente")}})),
        QStringLiteral("INSERT INTO TABLASI09 (CLAVE,FUNCION) VALUES ('SI091NC00005A','%1')").arg(Funcion({{1, QStringLiteral("00000700")}})),
        QStringLiteral("INSERT INTO CLIENTES (NUMERO, RAZONSOC, IMPUESTO, CUIT, CODIGOCUIT, IMPUTACML, IMPUTACME, DIRECCION) "
                       "VALUES ('C1', 'Cliente de Demostración S.A.', 'RI', '30-71234567-1', '80', '1.3.01', '1.3.02', 'Calle 1')"),
        QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE, TIPO, EMAIL) VALUES ('C1', 'FE', 'facturas@cliente.invalid')"),
        QStringLiteral("INSERT INTO CTACLICOMP (CLIENTE, NROINTERNO, CODIGO, LETRA, NROREAL, NROREALCLI, MONEDAORIG, FECEMISION, "
                       "COTIZACION, GRAVT1ML, IVAT1ML, TOTALML, GRAVT1ME, IVAT1ME, TOTALME, RAZSOCIAL, FISCAL) VALUES ('C1', "
                       "'0000100000050', 'FE', 'A', '0000100000050', 'C1', 'E', ") +
            fecha + QStringLiteral(", 100, 1000, 210, 1210, 10, 2.1, 12.1, 'Cliente de Demostración S.A.', 'N')"),
        QStringLiteral("INSERT INTO CTACLITASAS (CLIENTE, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, NOGRAVADOML, IVAML, "
                       "IVANOIML, EXENTOML, GRAVADOME, NOGRAVADOME, IVAME, IVANOIME, EXENTOME) "
                       "VALUES ('C1', '0000100000050', 'FE', '1', 21, 1000, 0, 210, 0, 0, 10, 0, 2.1, 0, 0)"),
    };
    // The statements run in list order with no transaction here: the first failure is printed and
    // ends the work, and the rows before it stay in the temporary company.
    QSqlQuery q(con.ConexionActiva());
    for (const QString& s : sql)
        if (!q.exec(s)) {
            std::fprintf(stderr, "rivi12-demo-diferencia: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    return true;
}

// Writes the settings straight into the process-wide globals, so they have to be in place before
// main asks for the note. The client certificate and its key come from the running fake service,
// which is why the server is a parameter.
void Parametros(const ServicioFalso& servidor)
{
    auto& p = Types::ParametrosEmpresa;
    p.Pais = QStringLiteral(" ");
    // Five digits of branch, as in Sucursal and SucursalFE. The 13-digit document numbers are
    // these five followed by eight more, and AplicadoVacio has the same width.
    p.LongitudSucursal = 5;
    p.Sucursal = QStringLiteral("00001");
    p.DecimalesImporte = 2;
    p.MascaraImporte = QStringLiteral("###########,##0.00");
    p.MascaraImporte2 = QStringLiteral("##########,##0.00");
    p.MonedaLocal = QStringLiteral("Pesos     ");
    p.MonedaExtranjera = QStringLiteral("Dolares   ");
    // Names the note's code: it needs the SI121NK row from Datos, and main looks for the finished
    // note under CODIGO 'NK'.
    p.CodigoDG07p41 = QStringLiteral("NK");
    p.OpcionDifCambio1 = QStringLiteral("G");
    p.OpcionDifCambio2 = QStringLiteral("G");
    p.OpcionDifCambio3 = QStringLiteral("N");
    p.OpcionDG06p55 = p.OpcionDG06p55b = QStringLiteral("S");
    p.NotasConNumeracionFactura = p.NotasConNumeracionFacturaOriginal = QStringLiteral("N");
    p.OpcionDG06p65 = p.OpcionDG06p65b = QStringLiteral("N");
    p.OpcionDG06p32 = p.OpcionDG06p32b = QStringLiteral(" ");
    p.SucursalFE = QStringLiteral("00005");
    p.CondicionVentaDefecto = QStringLiteral("CC");
    p.HabilitarFE = QStringLiteral("S");
    p.UsarWS = QStringLiteral("S");
    p.WSRGFE = QStringLiteral("2485");
    p.WSVersionXML = QStringLiteral("1");
    p.CuitNumerico = QStringLiteral("20111111112");
    p.WSModo = QStringLiteral("T");
    p.WSDllInterna = QStringLiteral("S");
    p.WSCertificado = servidor.CertificadoCliente();
    p.WSCertificadoClave = servidor.ClaveCliente();
    p.QRURLBase = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
    RutinasGenerales::AplicadoVacio = QString(13, QLatin1Char('0'));
    // These separators match the ones written in MascaraImporte and MascaraImporte2 above.
    RutinasGenerales::SeparadorDecimal = QStringLiteral(".");
    RutinasGenerales::SeparadorMiles = QStringLiteral(",");
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
    RutinasGenerales::MailErrores = QStringLiteral("NULL");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Interfaz::Establecer(std::make_shared<Interfaz::PuertoConsola>());
    // The company lives in this folder, which QTemporaryDir deletes when main returns, so each run
    // starts from nothing. It is declared before the server and therefore outlives it.
    QTemporaryDir dir;
    ServicioFalso servidor;
    if (!dir.isValid() || !servidor.Iniciado()) {
        std::fprintf(stderr, "rivi12-demo-diferencia: the fake service did not start: %s\n", qPrintable(servidor.Error()));
        return 1;
    }
    // the demo company, built as scripts/demo builds it
    Instalacion::Opciones o;
    o.CarpetaInstalacion = dir.path();
    // RIVI12_FUENTES is fixed at build time and joined to the path as a literal, so the program
    // needs that source tree in place when it runs.
    o.CarpetaEsquema = QStringLiteral(RIVI12_FUENTES "/db");
    o.ScriptsDatos << QStringLiteral(RIVI12_FUENTES "/demo/datos.sql");
    QString error;
    if (!Instalacion::Crear(o, &error)) {
        std::fprintf(stderr, "rivi12-demo-diferencia: %s\n", qPrintable(error));
        return 1;
    }
    // CodigoEmpresa and ArchivoBase are not set above, so the paths follow whatever Opciones holds
    // for them instead of repeating the names here.
    const QString carpeta = Instalacion::ConBarra(dir.path()) + o.CodigoEmpresa + QLatin1Char('/');
    const QString archivo = carpeta + o.ArchivoBase;
    CI::CarpetaImagenes = carpeta;
    if (!DemoWsfe::AbrirEmpresa(archivo, carpeta, "rivi12-demo-diferencia")) return 1;
    // The same blank country that Parametros puts in p.Pais; the two are changed together.
    CI::ConexionGestion->SetPAIS(QStringLiteral(" "));

    Parametros(servidor);
    DemoWsfe::ApuntarServicio(servidor, 5000);
    // the issuers and hooks exactly as the start-up leaves them
    EnlacesFormularios::Instalar();
    // Both replies have to be set before the note is asked for: loginCms hands out the access
    // ticket and FECAESolicitar the authorisation. The prepared voucher is 701 because Datos seeds
    // the A numbering of branch 00005 at 00000700, and its 5 is that branch. A different seed
    // needs a different reply.
    servidor.Fijar(QStringLiteral("loginCms"), ServicioFalso::Respuesta::Texto(200, DemoWsfe::Ticket()));
    servidor.Fijar(QStringLiteral("FECAESolicitar"),
                   ServicioFalso::Respuesta::Texto(200, RespuestasAfip::Autorizado(DemoWsfe::Comprobante(5, 3, 701), QStringLiteral("76509876543210"))));

    // Failure is the starting status; it turns to 0 after a note with its CAE has been found and
    // printed.
    int rc = 1;
    if (Datos(*CI::ConexionGestion)) {
        // This row is filled in memory and not inserted by main. It applies receipt RC
        // 0000100000060 to invoice FE 0000100000050, the one Datos stored, and covers 10 of its
        // 12.10 dollars at the invoice's rate of 100.
        ClsCtacli fila;
        fila.Cliente(QStringLiteral("C1"));
        fila.Cabeza(QStringLiteral("0000100000050"));
        fila.CODCABEZA(QStringLiteral("FE"));
        fila.APLICADO(QStringLiteral("0000100000060"));
        fila.CODAPLICAD(QStringLiteral("RC"));
        fila.Cotizacion(100);
        fila.TOTALML(1000);
        fila.TOTALME(10);
        fila.FecEmision(Dia(2026, 12, 1));
        qint16 respuesta = 0;
        QString signo;
        double totalML = 0, totalME = 0;
        // The settlement rate is 120 against the row's 100, so the difference is 10 x (120 - 100)
        // = 200.00. The sign and totals start empty or zero, and two of them are shown when the
        // note fails.
        const bool ok = RutinasPelvor::GeneraDiferenciaCambio(respuesta, QStringLiteral("C"), fila, Dia(2026, 12, 14), signo, 120,
                                                              1, totalML, totalME);
        // The result is read back from the table, not taken from the call's arguments. The query
        // belongs to this block, so it is gone before the connections are reset below.
        QSqlQuery q(CI::ConexionGestion->ConexionActiva());
        q.exec(QStringLiteral("SELECT LETRA, NROREAL, CAI, VTOCAI, TOTALML FROM CTACLICOMP WHERE CODIGO = 'NK'"));
        // A true return is not enough: a stored NK row with a blank CAI also counts as failure. If
        // the SELECT itself fails, next() returns false and ends in the same branch.
        if (ok && q.next() && !q.value(2).toString().trimmed().isEmpty()) {
            const QString nro = q.value(1).toString();
            // Splits the number after the five branch digits; 0000100000050 would read
            // 00001-00000050.
            std::printf("Nota de crédito por diferencia de cambio %s %s-%s por %s\n", qPrintable(q.value(0).toString()),
                        qPrintable(nro.left(5)), qPrintable(nro.mid(5)), qPrintable(QString::number(q.value(4).toDouble(), 'f', 2)));
            std::printf("CAE %s, vencimiento %s\n", qPrintable(q.value(2).toString()),
                        qPrintable(q.value(3).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"))));
            // Shows how many requests reached the fake service. The count is printed without being
            // checked, so it does not change the status.
            std::printf("Autorizaciones pedidas al servicio: %d\n", servidor.Cuenta(QStringLiteral("FECAESolicitar")));
            rc = 0;
        } else {
            std::fprintf(stderr, "rivi12-demo-diferencia: the note was not made (signo '%s', total %.2f)\n", qPrintable(signo), totalML);
        }
    }
    // the connections go before the application does
    CI::ConexionGestion.reset();
    CI::ConexionGestionDatos.reset();
    std::fflush(stdout);
    return rc;
}
