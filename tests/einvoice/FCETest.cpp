// The credit-invoice service against the fake service on SQLite and
// PostgreSQL: its table and voucher queries with the readers, the
// acceptance (notes from the supplier account rows), the rejections and the
// notices with their log rows, dumps, boxes and mail offer, and the voucher
// search and obligation queries.
#include "BaseLogs.h"
#include "Senuelos.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSFCE.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/DocumentoXml.h"
#include "platform/TransporteHttp.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <memory>

using namespace AFIPWS;
using PruebaLogs::Motor;

namespace {

// Ends in a slash because file names are appended to it directly. The recorded answers lie in this
// folder, and Golden looks for the expected requests in its subfolder pedidos.
const QString kDatos = QStringLiteral(RIVI_SOURCE_DIR "/tests/einvoice/datos/fce/");
// Written with dashes, while the recorded answers carry 30711111112. The tests pass this form to
// the library and still expect the answers to be taken as this issuer's, so they also hold the
// rule that dashes do not tell two tax IDs apart.
const QString kCuitEmisor = QStringLiteral("30-71111111-2");

// A file that cannot be opened gives the text "falta" and its name instead of an empty text, so
// the comparison fails and its message names the missing file. An empty text could equal an empty
// request. The file is opened without text mode, so its \r\n line ends stay and are compared too.
QString Golden(const QString& nombre)
{
    QFile f(kDatos + QStringLiteral("pedidos/") + nombre);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("falta ") + nombre;
}

// Hands over the path alone; nothing is read or decoded here. Tests that change a recording read
// its bytes themselves and build the answer with Respuesta::Texto.
ServicioFalso::Respuesta Grabacion(const QString& nombre)
{
    ServicioFalso::Respuesta r;
    r.archivo = kDatos + nombre;
    return r;
}

// A recording answered as another method's (its response element renamed
// for metodo): only the method's own response is read.
ServicioFalso::Respuesta Grabacion(const QString& nombre, const QString& respuesta, const QString& metodo)
{
    // The replacement is on plain text, so it renames the opening and the closing tag together.
    // With respuesta "rechazarFECredResponse" and metodo "consultarTiposRetenciones" both tags
    // become consultarTiposRetencionesResponse; the rest of the recording, its return element
    // included, keeps its names.
    return ServicioFalso::Respuesta::Texto(
        200, QString::fromUtf8(Soporte::LeerBytes(kDatos + nombre)).replace(respuesta, metodo + QStringLiteral("Response")));
}

// An answer of the service built around its return element.
QString Sobre(const QString& respuesta, const QString& retorno, const QString& interior)
{
    // The response element goes under the prefix ns2 and the return element without one. The test
    // of disagreeing copies finds the response by the text "<ns2:" plus its name, so a change of
    // prefix here would break its search.
    return QStringLiteral("<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><ns2:") + respuesta +
           QStringLiteral(" xmlns:ns2=\"http://ar.gob.afip.wsfecred/FECredService/\"><") + retorno + QLatin1Char('>') + interior +
           QStringLiteral("</") + retorno + QStringLiteral("></ns2:") + respuesta + QStringLiteral("></S:Body></S:Envelope>");
}

// A 100-character parameter row with texts at 1-based positions.
QString Fila(std::initializer_list<std::pair<int, QString>> campos)
{
    // Each text overwrites as many characters as it has, so the row stays 100 long while the texts
    // fit, and a later field wins over an earlier one. "Factura de Crédito" at 1 followed by "FP"
    // at 16 gives "Factura de CrédFPo": the voucher kind sits at positions 16 and 17 and the
    // description loses two letters.
    QString f(100, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos) f.replace(pos - 1, texto.size(), texto);
    return f;
}

// Turns the library's date number into the writing that the requests use in fechaEmision, so that
// a test can look for a date that depends on the day it runs.
QString Iso(double f) { return Vb::DesdeOle(f).toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// The fake service is static and shared by the tests of the suite, while the database, the
// parameters and the ticket hook are made again in SetUp for each test. A test may therefore
// change parameters or log rows freely; what it leaves in the service has to be undone by
// Reiniciar.
class FCE : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    // Runs once before the first test of the suite. A service that could not start is noticed
    // later, by the Iniciado check in SetUp, where a failed assertion stops the test at hand.
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    // Destroys the service when the last test of the suite has ended, instead of leaving it to the
    // destruction of static objects at program exit.
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        // The service outlives the test before this one, so the answers set there and the requests
        // recorded there are dropped first. Otherwise Pedido could return a request of another
        // test.
        servidor->Reiniciar();
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        auto& p = Types::ParametrosEmpresa;
        // Starts from default values, so fields that a test sets on its own, such as
        // InformarCBUPagadorFCE or the token of the ticket hook, do not reach the next one. The
        // reference p stays valid because the object is assigned, not replaced.
        p = {};
        p.WSModo = QStringLiteral("T");
        p.WSIdTicket = 7;
        p.CuitNumerico = QStringLiteral("30712345671");
        p.Cuit = QStringLiteral("30-71234567-1");
        // The length of the point of sale at the start of a voucher number: "0000300000045" is
        // 00003 and 00000045. Tests of the voucher search set 4 for numbers such as
        // "001200000123", which is 0012 and 00000123.
        p.LongitudSucursal = 5;
        p.MascaraImporte = QStringLiteral("###,###,##0.00");
        RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
        // Thirteen zeros, the same text that the account row of invoice 1001 carries in APLICADO
        // below. The two have to stay equal for that row to count as the invoice's own and not as
        // a note.
        RutinasGenerales::AplicadoVacio = QString(13, QLatin1Char('0'));
        // With an address set, a rejection is followed by a question box about sending the error
        // by mail. Tests that reach it put vbNo in ui().respuestas first and count that box among
        // the expected ones.
        RutinasGenerales::MailErrores = QStringLiteral("errores@empresa.com.ar");
        RutinasGenerales::PreguntaMailErrores = QStringLiteral("¿Envía el error por correo?");
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        const QString b = servidor->Base();
        // Cleared before three of the host pairs are set, so the others stay empty and no address
        // of an earlier test remains in them.
        HostsActuales = {};
        HostsActuales.primero = HostsActuales.segundo = HostsActuales.tercero = {b, b};
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
        // The hook captures this, so it must not outlive the fixture; TearDown sets it to nullptr.
        // It notes the service name before looking at conTicket, so a refused ticket is noted as
        // well. The token and sign carry blanks at their edges, and the golden requests, compared
        // as whole texts, settle what becomes of them.
        ObtenerTokenYSign = [this](const QString& s) {
            servicios << s;
            if (!conTicket) return false;
            Types::ParametrosEmpresa.WSToken = QStringLiteral(" TOKEN-XYZ ");
            Types::ParametrosEmpresa.WSSign = QStringLiteral("FIRMA-XYZ ");
            return true;
        };

        // voucher codes: the credit invoice, its notes, a note of a code not
        // counted, a plain invoice; tax-ID types
        Parametro(QStringLiteral("SI121FCE"), Fila({{1, QStringLiteral("Factura de Crédito")}, {16, QStringLiteral("FP")}}),
                  QStringLiteral("FP"), QStringLiteral("S"));
        Parametro(QStringLiteral("SI121NDE"), Fila({{1, QStringLiteral("Nota de Débito FCE")}, {16, QStringLiteral("DP")}}),
                  QStringLiteral("DP"), QStringLiteral("S"));
        Parametro(QStringLiteral("SI121NCE"), Fila({{1, QStringLiteral("Nota de Crédito FCE")}, {16, QStringLiteral("CP")}}),
                  QStringLiteral("CP"), QStringLiteral("S"));
        Parametro(QStringLiteral("SI121NDX"), Fila({{1, QStringLiteral("Nota interna")}, {16, QStringLiteral("DP")}}),
                  QStringLiteral("DP"), QStringLiteral("N"));
        // The row exists, but its kind "ZZ" leads to no authority type. The tests of a voucher
        // without a type use code XXX, so they cover a known code that has no type and not a row
        // that is absent.
        Parametro(QStringLiteral("SI121XXX"), Fila({{1, QStringLiteral("Sin tipo")}, {16, QStringLiteral("ZZ")}}), QString(), QString());
        // Position 21 tells the kind of tax ID: "C" for type 80 and "2" for type 96. The
        // obligation test asks with both, and with 96 it expects "N" without a request.
        Parametro(QStringLiteral("SI21180"), Fila({{1, QStringLiteral("C.U.I.T.")}, {21, QStringLiteral("C")}}), QString(), QString());
        Parametro(QStringLiteral("SI21196"), Fila({{1, QStringLiteral("D.N.I.")}, {21, QStringLiteral("2")}}), QString(), QString());

        // the supplier's credit invoice 1001 with its account rows: its own
        // row, a debit note rejected earlier, a credit note, a note of an
        // uncounted code and a note outside the credit-invoice regime
        Comprobante(QStringLiteral("1001"), QStringLiteral("FCE"), QStringLiteral("0000300000045"), QStringLiteral("J"), QString());
        // The state is stored in lower case with blanks around it, while the next voucher has a
        // plain "ACEPTADO". Both notes take part in the golden acceptance, which fixes how such
        // states are read.
        Comprobante(QStringLiteral("1002"), QStringLiteral("NDE"), QStringLiteral("0000300000046"), QStringLiteral("J"),
                    QStringLiteral(" rechazado "));
        Comprobante(QStringLiteral("1003"), QStringLiteral("NCE"), QStringLiteral("0000300000047"), QStringLiteral("J"),
                    QStringLiteral("ACEPTADO"));
        Comprobante(QStringLiteral("1004"), QStringLiteral("NDX"), QStringLiteral("0000300000048"), QStringLiteral("J"), QString());
        // Its code NCE counts like that of 1003, but FISCAL is "N" where the others have "J". The
        // row thus separates the check on the voucher's regime from the check on its code, which
        // 1004 covers.
        Comprobante(QStringLiteral("1005"), QStringLiteral("NCE"), QStringLiteral("0000300000049"), QStringLiteral("N"), QString());
        // The account rows share the head 1001, the internal number that Factura puts in the
        // record; that is how the acceptance gets from the invoice to its notes.
        Cuenta(QStringLiteral("0000000000000"), QStringLiteral("FCE"), QStringLiteral("1001"));
        Cuenta(QStringLiteral("0000300000046"), QStringLiteral("NDE"), QStringLiteral("1002"));
        // The applied number ends in 40, while voucher 1003 has 0000300000047 as its own number.
        // The two differ, so the golden acceptance shows which of them the library sends for a
        // note.
        Cuenta(QStringLiteral("0000300000040"), QStringLiteral("NCE"), QStringLiteral("1003"));
        Cuenta(QStringLiteral("0000300000048"), QStringLiteral("NDX"), QStringLiteral("1004"));
        Cuenta(QStringLiteral("0000300000049"), QStringLiteral("NCE"), QStringLiteral("1005"));
    }
    // GoogleTest calls this also after a SetUp that stopped half way, so these lines must work on
    // state that was not set. The globals belong to the whole test program: hosts or a hook left
    // behind would lead later suites to this service, or to a destroyed fixture.
    void TearDown() override
    {
        HostsActuales = {};
        TransporteHttp::AjustesActuales = {};
        ObtenerTokenYSign = nullptr;
        Types::ParametrosEmpresa = {};
        RutinasGenerales::MailErrores.clear();
        Soporte::PruebaConUi::TearDown();
    }
    // ASSERT_TRUE leaves this helper and not the caller: after a failed insert SetUp goes on, and
    // the test is marked as failed. The values are put between quotes in the SQL text as they are,
    // so an apostrophe in one would break the statement. The arg call with four texts replaces in
    // one pass, so a "%1" inside a value is left alone.
    void Parametro(const QString& clave, const QString& funcion, const QString& alfa02, const QString& alfa05)
    {
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA02,ALFA05) VALUES ('%1','%2','%3','%4')")
                                 .arg(clave, funcion, alfa02, alfa05)));
    }
    // Supplier P001 and letter A are fixed, as in Factura; a test that needs another supplier
    // needs its own insert. The estado is stored as given, blanks included.
    void Comprobante(const QString& interno, const QString& codigo, const QString& nroReal, const QString& fiscal,
                     const QString& estado)
    {
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO,NROREAL,LETRA,FISCAL,ESTADOFCE) "
                                            "VALUES ('P001','%1','%2','%3','A','%4','%5')")
                                 .arg(interno, codigo, nroReal, fiscal, estado)));
    }
    // The head is fixed to invoice 1001 of code FCE. interno points to the voucher row made by
    // Comprobante, and aplicado is the number that the account row itself names, which need not be
    // the voucher's.
    void Cuenta(const QString& aplicado, const QString& codAplicado, const QString& interno)
    {
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO CTAPRO (PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,NROINTERNO) "
                                            "VALUES ('P001','1001','FCE','%1','%2','%3')")
                                 .arg(aplicado, codAplicado, interno)));
    }
    // The credit invoice as the caller fills the record.
    static ClsCtacliWSFE Factura()
    {
        // The amounts fit together: 150000.5 in total less 3500 withheld leaves the 146500.5 of
        // SUBTOTALML, and 3500 is the 2500 and the 1000 of the two complete withholding rows.
        // TRIBUTOML stands outside that sum. Change one of them and the golden acceptance has to
        // change too.
        ClsCtacliWSFE r;
        r.CODIGO = QStringLiteral("FCE");
        r.LETRA = QStringLiteral("A");
        r.FISCAL = QStringLiteral("J");
        // Left empty so that the library has to find the type by itself from the code, the letter
        // and the fiscal mark. The first acceptance test expects "201" written back into the
        // record.
        r.CodigoAFIP.clear();
        r.NROREAL = QStringLiteral("0000300000045");
        r.Cliente = QStringLiteral("P001");
        r.NROREALCLI = QStringLiteral("P001");
        r.CLTEPROV = QStringLiteral("P");
        r.NROINTERNO = QStringLiteral("1001");
        r.ACCION = QStringLiteral("FCE Aceptar");
        // With "SCA" InformarCancelacionTotalFCE returns true and sends nothing, so tests of that
        // notice set "ADC" on the record first.
        r.OpcionFCE = QStringLiteral("SCA");
        r.TOTALML = 150000.5;
        // The payment slots have gaps: 0 and 2 are complete, 1 has a description without a code,
        // and 11 has a code without a description. A loop that stopped at the first empty code
        // would lose the last two.
        r.MedioPagoCodigo.Fijar(0, QStringLiteral("1"));
        r.MedioPagoDescripcion.Fijar(0, QStringLiteral("Transferencia Bancaria"));
        r.MedioPagoDescripcion.Fijar(1, QStringLiteral("sin código: no va"));
        r.MedioPagoCodigo.Fijar(2, QStringLiteral("3"));
        // The ampersand and the angle brackets must be escaped in the request. The golden file
        // holds the escaped form, so a text sent raw or escaped twice shows as a difference.
        r.MedioPagoDescripcion.Fijar(2, QStringLiteral("Cheque & Pagaré <diferido>"));
        r.MedioPagoCodigo.Fijar(11, QStringLiteral("9"));
        r.RetTotalRetencion = 3500;
        r.RetCod.Fijar(0, QStringLiteral("1"));
        r.RetRetencion.Fijar(0, 2500);
        r.RetSujeto.Fijar(0, 2);
        r.RetCodT.Fijar(0, QStringLiteral("Ganancias"));
        r.RetRetencion.Fijar(1, 100);          // no code: skipped
        r.RetCod.Fijar(2, QStringLiteral("2")); // no amount: skipped
        r.RetCod.Fijar(3, QStringLiteral("3"));
        r.RetRetencion.Fijar(3, 1000);
        r.RetSujeto.Fijar(3, 0.5);
        r.RetCodT.Fijar(3, QStringLiteral("IIBB \"CABA\""));
        r.TRIBUTOML = 12.34;
        r.SUBTOTALML = 146500.5;
        r.MONEDAEXPORTACION = QStringLiteral("PES");
        r.Cotizacion = 1;
        return r;
    }
    // The latest request received, or an empty one when none arrived. Comparing against the empty
    // one fails as a normal expectation, while last() on an empty list would not be valid.
    ServicioFalso::Pedido Pedido() const
    {
        const auto p = servidor->Pedidos();
        return p.isEmpty() ? ServicioFalso::Pedido() : p.last();
    }
    QString Accion() const { return QString::fromUtf8(Pedido().Cabecera("SOAPAction")); }
    int Filas() { return base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE")).toInt(); }
    // The name is pasted into the SELECT, so an expression works as well as a column: one test
    // passes COALESCE(MOTIVO,''). The row read is the one with the highest ID, so a call that logs
    // nothing leaves the row of the call before it in view.
    QString Ultima(const QString& columna)
    {
        return base.Valor(QStringLiteral("SELECT ") + columna +
                          QStringLiteral(" FROM AFIPWSFE WHERE ID=(SELECT MAX(ID) FROM AFIPWSFE)"))
            .toString();
    }
    // True when both dumps exist. They stay on disk until they are deleted, so within one test a
    // true result may come from an earlier call unless BorrarVolcados ran in between. The names
    // are joined straight to Carpeta(), which has to end in a separator.
    bool Volcados() const
    {
        return QFile::exists(Carpeta() + QStringLiteral("WSFCEEnv.xml")) && QFile::exists(Carpeta() + QStringLiteral("WSFCEResp.xml"));
    }
    void BorrarVolcados() const
    {
        QFile::remove(Carpeta() + QStringLiteral("WSFCEEnv.xml"));
        QFile::remove(Carpeta() + QStringLiteral("WSFCEResp.xml"));
    }
    // The cast is there because ui() is not a const method; the boxes are only counted. Adding the
    // comparison adds 1 for a title that is exactly equal and 0 for the others.
    int Cajas(const QString& titulo) const
    {
        int n = 0;
        for (const auto& c : const_cast<FCE*>(this)->ui().cajas) n += c.titulo == titulo;
        return n;
    }
    // Neither boxes, dumps nor the log row carry the ticket.
    void SinTicket()
    {
        // Looks at the boxes that are still listed: those removed by an earlier cajas.clear() are
        // no longer covered. The query on the log covers each row of the table, and so the
        // requests of the whole test.
        for (const auto& c : ui().cajas) EXPECT_FALSE(c.texto.contains(QStringLiteral("TOKEN-XYZ"))) << c.texto.toStdString();
        EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSFE WHERE XMLENVIADO LIKE '%TOKEN-XYZ%' OR "
                                            "XMLENVIADO LIKE '%FIRMA-XYZ%'"))
                      .toInt(),
                  0);
        QFile f(Carpeta() + QStringLiteral("WSFCEEnv.xml"));
        // The dump is written in some outcomes and not in others, so an absent file is no failure
        // here; if there is one, it must not hold the token.
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains("TOKEN-XYZ"));
        }
    }

    static std::unique_ptr<ServicioFalso> servidor;
    PruebaLogs::Base base;
    QStringList servicios;
    // Set to false by a test to play a refused ticket. GoogleTest builds a new fixture object for
    // each test, so the value starts at true again without being put back.
    bool conTicket = true;
};
// The static member needs this one definition outside the class; it stays null until
// SetUpTestSuite fills it.
std::unique_ptr<ServicioFalso> FCE::servidor;

// Each TEST_P below runs once for SQLite and once for PostgreSQL. The engine's name becomes the
// end of the test's name, so it may hold letters, digits and underscores but no blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Motores, FCE, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

TEST_P(FCE, AcceptanceGoldenWithNotesPaymentsWithholdingsAndBankAccount)
{
    Types::ParametrosEmpresa.InformarCBUPagadorFCE = QStringLiteral("S");
    Types::ParametrosEmpresa.CBUPagadorFCE = QStringLiteral("0170099220000067797370");
    servidor->Responder(Grabacion(QStringLiteral("aceptarFECred_A.xml")));
    ClsCtacliWSFE r = Factura();
    // One call covers the whole path: the authority type is found, the notes are gathered from the
    // account rows, a ticket is asked for, the request is sent, the answer is checked against the
    // invoice, and the log row is written. The expectations below look at the trace left by those
    // steps.
    EXPECT_TRUE(AceptarFCE(kCuitEmisor, r));
    // A list with one element: the ticket was asked for once, and for this service name. A second
    // request for a ticket within the same call would fail here.
    EXPECT_EQ(servicios, QStringList{QStringLiteral("wsfecred")});
    EXPECT_EQ(Pedido().ruta, QStringLiteral("/wsfecred/FECredService"));
    EXPECT_EQ(Accion(), QStringLiteral("http://ar.gob.afip.wsfecred/FECredService/aceptarFECred"));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("aceptarFECred.xml")));
    EXPECT_EQ(r.CodigoAFIP, QStringLiteral("201"));
    EXPECT_TRUE(ui().cajas.empty());
    // A plain acceptance leaves no dump files. They are expected in the tests where the answer
    // carries errors or cannot be relied on.
    EXPECT_FALSE(Volcados());
    // the log row: the request without the ticket, the answer, accepted
    EXPECT_EQ(Filas(), 1);
    EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("A"));
    EXPECT_EQ(Ultima(QStringLiteral("ACCION")), QStringLiteral("FCE Aceptar"));
    EXPECT_EQ(Ultima(QStringLiteral("CODIGOAFIP")), QStringLiteral("201"));
    EXPECT_EQ(Ultima(QStringLiteral("REPROCESO")), QStringLiteral("N"));
    EXPECT_EQ(Ultima(QStringLiteral("COMPROBANTE")), QStringLiteral("0000300000045"));
    EXPECT_TRUE(Ultima(QStringLiteral("XMLENVIADO")).contains(QStringLiteral("<arrayConfirmarNotasDC>")));
    EXPECT_TRUE(Ultima(QStringLiteral("XMLDEVUELTO")).contains(QStringLiteral("<resultado>A</resultado>")));
    SinTicket();
}

TEST_P(FCE, AcceptanceWithoutTotalOrNotesAndTheBankAccountRules)
{
    // the answer names the invoice sent: number 50
    servidor->Responder(ServicioFalso::Respuesta::Texto(
        200, QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("aceptarFECred_A.xml")))
                 .replace(QStringLiteral("<nroCmp>45</nroCmp>"), QStringLiteral("<nroCmp>50</nroCmp>"))));
    // a 12-character number, no notes, nothing cancelled or withheld
    ClsCtacliWSFE r;
    r.CODIGO = QStringLiteral("FCE");
    r.LETRA = QStringLiteral("A");
    r.FISCAL = QStringLiteral("J");
    // Twelve characters although the point of sale is set to five: the last eight, 00000050, are
    // still the number sent, and it is matched with the nroCmp 50 of the answer.
    r.NROREAL = QStringLiteral("000300000050");
    r.Cliente = QStringLiteral("P001");
    r.NROINTERNO = QStringLiteral("2001");
    r.MedioPagoCodigo.Fijar(0, QStringLiteral("1"));
    r.RetCod.Fijar(0, QStringLiteral("1"));
    // The withholding row is complete, but RetTotalRetencion is not set on this record. The golden
    // request without a total shows what is sent for such a pair.
    r.RetRetencion.Fijar(0, 10);
    r.SUBTOTALML = 99.99;
    r.MONEDAEXPORTACION = QStringLiteral("DOL");
    r.Cotizacion = 1050.25;
    r.ACCION = QStringLiteral("FCE Aceptar");
    EXPECT_TRUE(AceptarFCE(kCuitEmisor, r));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("aceptarFECred_sin_total.xml")));

    // informaCBU tells whether the element with the value of informa is expected in the request,
    // and cbu whether the account number is expected too.
    struct Caso {
        const char* opcion;
        const char* accion;
        const char* informa;
        bool informaCBU, cbu;
    };
    // Both elements depend on the option "SCA" together with the action "FCE Aceptar". With "S"
    // the mark and the account go out, with "N" the mark alone; another action or the option "ADC"
    // leaves out both, even though the company parameter says "S".
    const Caso casos[] = {
        {"SCA", "FCE Aceptar", "S", true, true},  {"SCA", "FCE Aceptar", "N", true, false},
        {"SCA", "CAE Solicitar", "S", false, false}, {"ADC", "FCE Aceptar", "S", false, false},
    };
    // The same record is sent again with the option and the action changed, and the answer set
    // above serves the whole loop, since it names number 50 each time.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.opcion) + " " + c.accion + " " + c.informa);
        Types::ParametrosEmpresa.InformarCBUPagadorFCE = QLatin1String(c.informa);
        Types::ParametrosEmpresa.CBUPagadorFCE = QStringLiteral("0170099220000067797370");
        r.OpcionFCE = QLatin1String(c.opcion);
        r.ACCION = QLatin1String(c.accion);
        EXPECT_TRUE(AceptarFCE(kCuitEmisor, r));
        const QString t = Pedido().Texto();
        // The \r\n after the element is part of the text searched for, so the line ends of the
        // request are held as well.
        EXPECT_EQ(t.contains(QStringLiteral("<informaCBU>") + QLatin1String(c.informa) + QStringLiteral("</informaCBU>\r\n")),
                  c.informaCBU);
        EXPECT_EQ(t.contains(QStringLiteral("<CBUComprador>0170099220000067797370</CBUComprador>")), c.cbu);
    }
}

TEST_P(FCE, AcceptanceObservedRejectedAndUnanswered)
{
    // "O": accepted, the observations shown
    servidor->Responder(Grabacion(QStringLiteral("aceptarFECred_O.xml")));
    ClsCtacliWSFE r = Factura();
    EXPECT_TRUE(AceptarFCE(kCuitEmisor, r));
    // An observed acceptance returns true like a plain one, yet shows one box. A caller cannot
    // tell the two apart by the return value; the difference lies in the box and in the "O" of the
    // log row.
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Respuesta al Aceptar Factura de Crédito"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("       ¡¡¡ Respuesta de la AFIP !!!\r\n\r\nCódigo = 2001\r\n\r\n"
                                                  "Descripción = El saldo aceptado difiere del informado"));
    EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("O"));
    EXPECT_FALSE(Volcados());

    // "R": dumps, one rejection box per error with the voucher, the mail
    // offer, then the observations; the first error in the row
    ui().cajas.clear();
    // The answer for the mail question, which is the one box here that waits for a choice.
    ui().respuestas = {Interfaz::vbNo};
    servidor->Responder(Grabacion(QStringLiteral("aceptarFECred_R.xml")));
    r = Factura();
    EXPECT_FALSE(AceptarFCE(kCuitEmisor, r));
    EXPECT_TRUE(Volcados());
    // Four boxes: two rejection boxes for errors 1102 and 1105, the mail question, and the
    // observations. The order matters, because the checks below go by position.
    ASSERT_EQ(ui().cajas.size(), 4u);
    // The number "0000300000045" is shown cut after the five digits of LongitudSucursal, as
    // 00003-00000045. The type 201 was found during the call, since the record came in without it.
    const QString contexto = QStringLiteral("\r\n\r\nComprobante = 00003-00000045\r\nCodigo = FCE\r\nCodigo AFIP = 201");
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Rechazo de la Solicitud"));
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("       ¡¡¡ Solicitud Rechazada por la AFIP !!!\r\n\r\nMotivo = 1102\r\n\r\n"
                                                  "Descripción = La factura no se encuentra en estado Pendiente de Recepcion") +
                                       contexto);
    EXPECT_TRUE(ui().cajas[1].texto.contains(QStringLiteral("Motivo = 1105")));
    EXPECT_EQ(ui().cajas[2].titulo, QStringLiteral("Enviar el error por E-Mail"));
    EXPECT_EQ(ui().cajas[3].titulo, QStringLiteral("Respuesta al Aceptar Factura de Crédito"));
    EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("R"));
    // The answer brings 1102 and 1105 and each gets its box, but the row has room for one code and
    // keeps the first with its description.
    EXPECT_EQ(Ultima(QStringLiteral("MOTIVO")), QStringLiteral("1102"));
    EXPECT_EQ(Ultima(QStringLiteral("DESCRIPCIONERROR")), QStringLiteral("La factura no se encuentra en estado Pendiente de Recepcion"));

    // no answer: the transport's box; the row keeps "E" and the request
    ui().cajas.clear();
    servidor->Responder(500, QStringLiteral("<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><S:Fault>"
                                            "<faultcode>S:Server</faultcode><faultstring>Servicio no disponible</faultstring>"
                                            "</S:Fault></S:Body></S:Envelope>"));
    EXPECT_FALSE(AceptarFCE(kCuitEmisor, r));
    EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("E"));
    EXPECT_TRUE(Ultima(QStringLiteral("XMLENVIADO")).contains(QStringLiteral("aceptarFECredRequest")));
    // The faultstring of the SOAP fault becomes the description in the row, so a failure of the
    // service can be told in the log from a rejection, which has "R" and a MOTIVO.
    EXPECT_EQ(Ultima(QStringLiteral("DESCRIPCIONERROR")), QStringLiteral("Servicio no disponible"));
    EXPECT_EQ(Cajas(QStringLiteral("Rechazo de la Solicitud")), 0);

    // no ticket: nothing sent, the row with empty texts
    conTicket = false;
    servidor->Olvidar();
    EXPECT_FALSE(AceptarFCE(kCuitEmisor, r));
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    // One row for each of the four calls in this test: observed, rejected, fault and no ticket.
    // The last wrote a row although no request left the program.
    EXPECT_EQ(Filas(), 4);
    EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("E"));
    EXPECT_TRUE(Ultima(QStringLiteral("XMLENVIADO")).isEmpty());
    SinTicket();
}

TEST_P(FCE, RejectionsSendTheirReasonsEscapedOnce)
{
    const QString desc = QStringLiteral("Mercadería & servicios <no recibidos>");
    const QString just = QStringLiteral("Faltan 3 \"bultos\" 'A'");
    servidor->Responder(Grabacion(QStringLiteral("rechazarFECred_A.xml")));
    ClsCtacliWSFE r = Factura();
    // The reason code, its description and the free justification are passed beside the record,
    // since the record is the same one that an acceptance uses.
    EXPECT_TRUE(RechazarFCE(kCuitEmisor, r, QStringLiteral("1"), desc, just));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("rechazarFECred.xml")));
    EXPECT_EQ(Accion(), QStringLiteral("http://ar.gob.afip.wsfecred/FECredService/rechazarFECred"));
    // well-formed: the reason reads back as typed
    DocumentoXml::Documento d;
    // The byte comparison above shows what is sent; this shows that it can be read. A bare & or <
    // would make Cargar fail, and a text escaped twice would come back as "Mercadería &amp;
    // servicios" and differ from desc.
    ASSERT_TRUE(d.Cargar(Pedido().Texto()));
    EXPECT_EQ(d.Texto(QStringLiteral("/soapenv:Envelope/soapenv:Body/fec:rechazarFECredRequest/arrayMotivosRechazo/motivoRechazo/"
                                     "descMotivo")),
              desc);

    // the note: its own identification; no answer logs an empty result
    ClsCtacliWSFE nota = Factura();
    // Code and number are replaced while the rest of the record is still that of the invoice, so
    // the request for the note must take its type and number from these two fields.
    nota.CODIGO = QStringLiteral("NDE");
    nota.NROREAL = QStringLiteral("0000300000046");
    servidor->Responder(Grabacion(QStringLiteral("rechazarNotaDC_A.xml")));
    EXPECT_TRUE(RechazarNotaDCFCE(kCuitEmisor, nota, QStringLiteral("1"), desc, just));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("rechazarNotaDC.xml")));
    EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("A"));
    servidor->Responder(404, QString());
    // Puts the record back to the state it had before the first call, with no type filled in.
    nota.CodigoAFIP.clear();
    EXPECT_FALSE(RechazarNotaDCFCE(kCuitEmisor, nota, QStringLiteral("1"), desc, just));
    // The two rejections differ when no answer comes: for a note the row keeps an empty RESULTADO,
    // for the invoice, checked just below, it has "E". Code that looks for failed calls in the log
    // has to accept both.
    EXPECT_TRUE(Ultima(QStringLiteral("RESULTADO")).isEmpty());
    EXPECT_FALSE(RechazarFCE(kCuitEmisor, r, QStringLiteral("1"), desc, just));
    EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("E"));
    SinTicket();
}

TEST_P(FCE, NoticesAndTheirSpecialErrors)
{
    ClsCtacliWSFE r = Factura();
    // option "SCA": nothing to inform, nothing sent or logged
    EXPECT_TRUE(InformarCancelacionTotalFCE(kCuitEmisor, r));
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    EXPECT_EQ(Filas(), 0);
    // No ticket was asked for either, so the option is checked before anything else is done.
    EXPECT_TRUE(servicios.isEmpty());

    // 1107: already cancelled counts as done, no rejection box and no mail
    r.OpcionFCE = QStringLiteral("ADC");
    servidor->Responder(Grabacion(QStringLiteral("informarCancelacionTotalFECred_1107.xml")));
    // Returns true although the service refused: error 1107 says that the cancellation asked for
    // is already there. The row still records the answer as it came, with "R" and 1107, so the log
    // alone does not show that the caller was told of success.
    EXPECT_TRUE(InformarCancelacionTotalFCE(kCuitEmisor, r));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("informarCancelacionTotalFECred.xml")));
    EXPECT_EQ(Accion(), QStringLiteral("http://ar.gob.afip.wsfecred/FECredService/informarCancelacionTotalFECred"));
    // The dumps depend on the refusal in the answer and not on the value returned, so they are
    // written here as well.
    EXPECT_TRUE(Volcados());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Respuesta al Informar Cancelación Total Factura de Crédito"));
    EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("R"));
    EXPECT_EQ(Ultima(QStringLiteral("MOTIVO")), QStringLiteral("1107"));
    // any other code: the rejection and the mail offer under its title
    ui().cajas.clear();
    ui().respuestas = {Interfaz::vbNo};
    servidor->Responder(Grabacion(QStringLiteral("informarCancelacionTotalFECred_R.xml")));
    // The same record and the same call as before; the error code in the answer alone turns
    // success into a rejection with its two boxes.
    EXPECT_FALSE(InformarCancelacionTotalFCE(kCuitEmisor, r));
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Rechazo de la Solicitud"));
    EXPECT_EQ(ui().cajas[1].titulo, QStringLiteral("Enviar el error por E-Mail"));

    // the deposit agent: the company as issuer; a blank name sends none
    ui().cajas.clear();
    servidor->Responder(Grabacion(QStringLiteral("informarFacturaAgtDptoCltv_A.xml")));
    // This call takes no issuer, unlike the others in this test that pass kCuitEmisor. The name
    // has blanks at its edges and an ampersand, and the golden file fixes how both are sent.
    EXPECT_TRUE(InformarFacturaAgtDptoCltvFCE(r, QStringLiteral("7001"), QStringLiteral("12/3"), QStringLiteral(" Caja de Valores & Cía ")));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("informarFacturaAgtDptoCltv.xml")));
    EXPECT_TRUE(InformarFacturaAgtDptoCltvFCE(r, QStringLiteral("7001"), QStringLiteral("12/3"), QStringLiteral("   ")));
    EXPECT_FALSE(Pedido().Texto().contains(QStringLiteral("denominacion")));
    // With the name left out, the closing tag follows the account directly, line end and
    // indentation included. An empty denominacion or a stray blank line would break this match.
    EXPECT_TRUE(Pedido().Texto().contains(QStringLiteral("<subcuentaComitente>12/3</subcuentaComitente>\r\n         </ctaComitente>")));

    // the transfer option: 1106 shows the rejection, offers no mail
    r.OpcionFCE = QStringLiteral("ADC");
    servidor->Responder(Grabacion(QStringLiteral("modificarOpcionTransferencia_1106.xml")));
    EXPECT_FALSE(ModificarOpcionTransferenciaFCE(r));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("modificarOpcionTransferencia.xml")));
    // The rejection box alone. An ordinary error would add the mail question as a second box, as
    // the cancellation above does.
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Rechazo de la Solicitud"));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Motivo = 1106")));
    EXPECT_EQ(Ultima(QStringLiteral("MOTIVO")), QStringLiteral("1106"));
    // unanswered: empty result logged
    servidor->Responder(404, QString());
    EXPECT_FALSE(ModificarOpcionTransferenciaFCE(r));
    EXPECT_TRUE(Ultima(QStringLiteral("RESULTADO")).isEmpty());
    // Two cancellations, two notices to the deposit agent and two changes of the transfer option.
    // The first call with "SCA" adds none, and the unanswered one does count.
    EXPECT_EQ(Filas(), 6);
    SinTicket();
}

TEST_P(FCE, TableAndVoucherQueries)
{
    // elemento is the root of the request body and accion is the end of the SOAPAction; here each
    // elemento is the accion followed by "Request".
    struct Caso {
        std::function<bool(QString&)> rutina;
        const char* elemento;
        const char* accion;
    };
    const Caso casos[] = {
        {ConsultarTiposRetencionesFCE, "consultarTiposRetencionesRequest", "consultarTiposRetenciones"},
        {ConsultarMotivosRechazoFCE, "consultarTiposMotivosRechazoRequest", "consultarTiposMotivosRechazo"},
        {ConsultarTiposAjustesFCE, "consultarTiposAjustesOperacionRequest", "consultarTiposAjustesOperacion"},
        {ConsultarFormasCancelacionFCE, "consultarTiposFormasCancelacionRequest", "consultarTiposFormasCancelacion"},
        {ConsultarCuentasComitenteFCE, "consultarCuentasComitenteRequest", "consultarCuentasComitente"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.accion);
        // One recording serves the five queries once its response element carries the name of the
        // query. Without the renaming the answer would be that of another method and would not be
        // read.
        servidor->Responder(Grabacion(QStringLiteral("rechazarFECred_A.xml"), QStringLiteral("rechazarFECredResponse"), QLatin1String(c.accion)));
        QString r;
        EXPECT_TRUE(c.rutina(r));
        EXPECT_EQ(Accion(), QStringLiteral("http://ar.gob.afip.wsfecred/FECredService/") + QLatin1String(c.accion));
        // The five requests differ in the name of the root element alone, so one golden file is
        // enough; its element name is replaced before comparing.
        EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("consultarCuentasComitente.xml"))
                                        .replace(QStringLiteral("consultarCuentasComitenteRequest"), QLatin1String(c.elemento)));
        EXPECT_FALSE(r.isEmpty());
    }
    QString r;
    // the queries of one invoice: answered about it
    servidor->Responder(Grabacion(QStringLiteral("consultarCtaCte_DOL.xml")));
    // The issuer goes in with dashes here and without them in the history query below. Both
    // requests are compared with golden files, so both writings have to be accepted.
    EXPECT_TRUE(ConsultarCtaCteFCE(r, kCuitEmisor, QStringLiteral("201"), QStringLiteral("00003"), QStringLiteral("00000045")));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("consultarCtaCte.xml")));
    servidor->Responder(Grabacion(QStringLiteral("consultarHistorialEstados.xml")));
    EXPECT_TRUE(ConsultarHistorialEstadosFCE(r, QStringLiteral("30711111112"), QStringLiteral("201"), QStringLiteral("00003"),
                                             QStringLiteral("00000045")));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("consultarHistorialEstadosComprobante.xml")));
    EXPECT_TRUE(ui().cajas.empty());

    // custody accounts: errors (with the dumps), then the observations
    servidor->Responder(Grabacion(QStringLiteral("consultarCuentasComitente_errores.xml")));
    EXPECT_FALSE(ConsultarCuentasComitenteFCE(r));
    EXPECT_TRUE(Volcados());
    // The box of the error comes first and the observation second. The error makes the call return
    // false; the observation is shown all the same for this query.
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Código de Error = 3001\r\n\r\nDescripción del Error = CUIT sin cuentas comitente"));
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Respuesta al Consultar Cuentas Comitente"));
    EXPECT_EQ(ui().cajas[1].texto, QStringLiteral("       ¡¡¡ Respuesta de la AFIP !!!\r\n\r\nCódigo = 3002\r\n\r\n"
                                                  "Descripción = Consulte al agente de depósito"));
    // another table with errors: its title, no observation box
    ui().cajas.clear();
    // The same recording with both lists, renamed for another query. It shows one box and not two,
    // so the observation box belongs to the custody accounts and not to the table queries in
    // general.
    servidor->Responder(Grabacion(QStringLiteral("consultarCuentasComitente_errores.xml"), QStringLiteral("consultarCuentasComitenteResponse"),
                                  QStringLiteral("consultarTiposMotivosRechazo")));
    EXPECT_FALSE(ConsultarMotivosRechazoFCE(r));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Respuesta al Consultar Motivos de Rechazo"));
    SinTicket();
    // no ticket: nothing sent
    conTicket = false;
    // Drops the requests recorded so far; without it the list would still hold those of the
    // queries above and the next check would fail.
    servidor->Olvidar();
    EXPECT_FALSE(ConsultarTiposAjustesFCE(r));
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
}

TEST_P(FCE, ReadersOfOneVoucher)
{
    const QString cuit = kCuitEmisor, cod = QStringLiteral("FCE"), a = QStringLiteral("A"), j = QStringLiteral("J"),
                  nro = QStringLiteral("0000300000045");
    // the latest date-time wins, out of document order
    QString estado = QStringLiteral("x");
    servidor->Responder(Grabacion(QStringLiteral("consultarHistorialEstados.xml")));
    EXPECT_TRUE(HistorialEstadosComprobanteFCE(cuit, cod, a, j, nro, estado));
    EXPECT_EQ(estado, QStringLiteral("ACP"));
    servidor->Responder(Grabacion(QStringLiteral("consultarHistorialEstados_vacio.xml")));
    // An answer about the voucher that lists no states is a success with an empty text. A caller
    // has to look at both values: true alone does not mean that a state was found.
    EXPECT_TRUE(HistorialEstadosComprobanteFCE(cuit, cod, a, j, nro, estado));
    EXPECT_TRUE(estado.isEmpty());

    // The values start at 5, a number that none of the answers gives, so it can be seen whether a
    // reader wrote to a variable or left it as it was.
    double saldo = 5, aceptado = 5, cotizacion = 5;
    QString e, tipo, opcion;
    // read by local names from the account the check passed, whatever the prefixes
    for (const char* archivo : {"consultarCtaCte_DOL.xml", "consultarCtaCte_otros_prefijos.xml"}) {
        // The two recordings hold the same account under different namespace prefixes, and the
        // same values are expected from both.
        SCOPED_TRACE(archivo);
        servidor->Responder(Grabacion(QLatin1String(archivo)));
        EXPECT_TRUE(LeerSaldoCtaCteFCE(cuit, cod, a, j, nro, saldo, aceptado));
        EXPECT_DOUBLE_EQ(saldo, 125000.5);
        EXPECT_DOUBLE_EQ(aceptado, 120000);
        EXPECT_TRUE(LeerCotizacionCtaCteFCE(cuit, cod, a, j, nro, cotizacion));
        EXPECT_DOUBLE_EQ(cotizacion, 1050.25);
        EXPECT_TRUE(LeerEstadoCtaCteFCE(cuit, cod, a, j, nro, e, tipo, opcion));
        EXPECT_EQ(e, QStringLiteral("Aceptada"));
        // The blank in front belongs to the expected value: the text of the leaf is handed on as
        // it stands in the answer, without trimming.
        EXPECT_EQ(tipo, QStringLiteral(" Expresa"));
        EXPECT_EQ(opcion, QStringLiteral("SCA"));
        EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("consultarCtaCte.xml")));
    }

    // " pes ": the local currency has no rate; no saldo gives -1
    servidor->Responder(Grabacion(QStringLiteral("consultarCtaCte_pes.xml")));
    EXPECT_TRUE(LeerCotizacionCtaCteFCE(cuit, cod, a, j, nro, cotizacion));
    // With true returned, -1 means that the account has no rate to give, as with the local
    // currency. The reader of the balance uses -1 in the same way for an account without a saldo.
    EXPECT_DOUBLE_EQ(cotizacion, -1);
    EXPECT_TRUE(LeerSaldoCtaCteFCE(cuit, cod, a, j, nro, saldo, aceptado));
    EXPECT_DOUBLE_EQ(saldo, -1);
    EXPECT_DOUBLE_EQ(aceptado, 120000);
    EXPECT_TRUE(ui().cajas.empty());

    // the account or the history of another invoice: nothing read, error 91
    auto deOtra = [&](const char* archivo) {
        // Changes the number in the answer from 45 to 46 while the question is still about 45. The
        // answer is well formed and free of errors, so the check on the voucher named is what
        // refuses it.
        servidor->Responder(ServicioFalso::Respuesta::Texto(
            200, QString::fromUtf8(Soporte::LeerBytes(kDatos + QLatin1String(archivo)))
                     .replace(QStringLiteral("<nroCmp>45</nroCmp>"), QStringLiteral("<nroCmp>46</nroCmp>"))));
    };
    deOtra("consultarCtaCte_DOL.xml");
    saldo = aceptado = 5;
    EXPECT_FALSE(LeerSaldoCtaCteFCE(cuit, cod, a, j, nro, saldo, aceptado));
    // The two values behave differently on failure: the balance is set to 0, while the accepted
    // amount keeps what the caller had, here 5. A caller must not use the second when the reader
    // returns false.
    EXPECT_DOUBLE_EQ(saldo, 0);
    EXPECT_DOUBLE_EQ(aceptado, 5);
    EXPECT_FALSE(LeerEstadoCtaCteFCE(cuit, cod, a, j, nro, e, tipo, opcion));
    EXPECT_TRUE(e.isEmpty());
    deOtra("consultarHistorialEstados.xml");
    EXPECT_FALSE(HistorialEstadosComprobanteFCE(cuit, cod, a, j, nro, estado));
    EXPECT_TRUE(estado.isEmpty());
    // One box for each of the three refused readings: the balance, the state and the history.
    ASSERT_EQ(ui().cajas.size(), 3u);
    for (const auto& c : ui().cajas) EXPECT_TRUE(c.texto.contains(QStringLiteral("Error Nº: 91"))) << c.texto.toStdString();
    // a leaf of the account given twice with two values is no value: nothing read, one box each
    const struct {
        const char* de;
        const char* a;
    } dobles[] = {{"<saldo>125000.5</saldo>", "<saldo>125000.5</saldo><saldo>1</saldo>"},
                  {"<cotizacionMonedaUlt>1050.25</cotizacionMonedaUlt>",
                   "<cotizacionMonedaUlt>1050.25</cotizacionMonedaUlt><cotizacionMonedaUlt>9</cotizacionMonedaUlt>"},
                  {"<tipoAcep> Expresa</tipoAcep>", "<tipoAcep> Expresa</tipoAcep><tipoAcep>Tacita</tipoAcep>"}};
    // nor is one the account's second copy (the same invoice) gives otherwise
    const QString respuestaCuenta = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("consultarCtaCte_DOL.xml")));
    // The bounds of the account within the text: desde at its opening tag, hasta just past the
    // closing one, whose nine characters are the 9 added.
    const qsizetype desde = respuestaCuenta.indexOf(QStringLiteral("<ctaCte>")),
                    hasta = respuestaCuenta.indexOf(QStringLiteral("</ctaCte>")) + 9;
    // Two loops, six cases: the three leaves are first doubled inside the account and then given
    // differently in a second copy of it.
    for (const bool copia : {false, true})
    for (const auto& c : dobles) {
        SCOPED_TRACE(std::string(c.a) + (copia ? " en otra copia de la cuenta" : ""));
        ui().cajas.clear();
        // Takes the original leaf out of the pair and leaves the second one. From
        // "<saldo>125000.5</saldo><saldo>1</saldo>" remains "<saldo>1</saldo>", which the copied
        // account carries instead of the first.
        const QString otra = QString::fromLatin1(c.a).remove(QLatin1String(c.de));
        const QString cuenta =
            copia ? respuestaCuenta.left(hasta) + respuestaCuenta.mid(desde, hasta - desde).replace(QLatin1String(c.de), otra) +
                        respuestaCuenta.mid(hasta)
                  : QString(respuestaCuenta).replace(QLatin1String(c.de), QLatin1String(c.a));
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, cuenta));
        saldo = aceptado = cotizacion = 5;
        // Picks the reader by the name of the leaf under test, since each of the three reads
        // different leaves; one that does not read the doubled leaf would not meet the conflict.
        const bool leido = QByteArray(c.de).contains("saldo") ? LeerSaldoCtaCteFCE(cuit, cod, a, j, nro, saldo, aceptado)
                           : QByteArray(c.de).contains("cotizacion") ? LeerCotizacionCtaCteFCE(cuit, cod, a, j, nro, cotizacion)
                                                                    : LeerEstadoCtaCteFCE(cuit, cod, a, j, nro, e, tipo, opcion);
        EXPECT_FALSE(leido);
        // The reader that ran leaves its failure value, 0 for the balance and -1 for the rate; the
        // variable of the one that did not run still has the 5 set before the call.
        EXPECT_DOUBLE_EQ(saldo, QByteArray(c.de).contains("saldo") ? 0 : 5);
        EXPECT_DOUBLE_EQ(cotizacion, QByteArray(c.de).contains("cotizacion") ? -1 : 5);
        EXPECT_TRUE(e.isEmpty() && tipo.isEmpty());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("valores distintos"))) << ui().Ultima().texto.toStdString();
    }
    // two states at the latest date-time decide nothing
    ui().cajas.clear();
    // Moves the earlier entry from 15:29 to 15:30, so two different states share the latest moment
    // and neither can be called the last.
    servidor->Responder(ServicioFalso::Respuesta::Texto(
        200, QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("consultarHistorialEstados.xml")))
                 .replace(QStringLiteral("T15:29:00"), QStringLiteral("T15:30:00"))));
    EXPECT_FALSE(HistorialEstadosComprobanteFCE(cuit, cod, a, j, nro, estado));
    EXPECT_TRUE(estado.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("estados distintos"))) << ui().Ultima().texto.toStdString();
    ui().cajas.clear();

    // a code without an authority type: nothing is sent
    servidor->Olvidar();
    ui().cajas.clear();
    const QString sinTipo = QStringLiteral("XXX");
    saldo = 7;
    aceptado = 7;
    // The readers return true although nothing was asked. For the balance and the rate they leave
    // the same 0 and -1 as a refused answer, so the values alone do not tell the two cases apart.
    EXPECT_TRUE(HistorialEstadosComprobanteFCE(cuit, sinTipo, a, j, nro, estado));
    EXPECT_TRUE(LeerSaldoCtaCteFCE(cuit, sinTipo, a, j, nro, saldo, aceptado));
    EXPECT_TRUE(LeerCotizacionCtaCteFCE(cuit, sinTipo, a, j, nro, cotizacion));
    EXPECT_TRUE(LeerEstadoCtaCteFCE(cuit, sinTipo, a, j, nro, e, tipo, opcion));
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    EXPECT_TRUE(estado.isEmpty());
    EXPECT_DOUBLE_EQ(saldo, 0);
    // The accepted amount is again left untouched; the 7 is the caller's own value from before the
    // call.
    EXPECT_DOUBLE_EQ(aceptado, 7);
    EXPECT_DOUBLE_EQ(cotizacion, -1);
    EXPECT_TRUE(e.isEmpty() && tipo.isEmpty() && opcion.isEmpty());
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(FCE, VoucherSearchFindsByZeroFilledPointOfSaleAndNumber)
{
    const double emision = Vb::FechaOle(QDate(2026, 11, 5));
    servidor->Responder(Grabacion(QStringLiteral("consultarComprobantes.xml")));
    // a 12-character stored number: point of sale 12, number 123
    QString r;
    // SetUp rebuilds the parameters for each test, so the 4 need not be put back here.
    Types::ParametrosEmpresa.LongitudSucursal = 4;
    EXPECT_TRUE(ConsultarComprobantesFCE(r, QStringLiteral("Receptor & Otro"), kCuitEmisor, QStringLiteral("FCE"),
                                         QStringLiteral("A"), QStringLiteral("J"), QStringLiteral("001200000123"), emision));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("consultarComprobantes.xml")));
    EXPECT_EQ(Accion(), QStringLiteral("http://ar.gob.afip.wsfecred/FECredService/consultarComprobantes"));
    // What comes back is not the whole answer but the text of the entry found, beginning at its
    // own opening tag.
    EXPECT_TRUE(r.startsWith(QStringLiteral("<comprobante>")));
    EXPECT_TRUE(r.contains(QStringLiteral("Aceptada")));
    QString estado, opcion;
    // Thirteen characters while the point of sale is set to four: 00012 and 00000123 still mean
    // point of sale 12, number 123, as the twelve-character writing above does.
    EXPECT_TRUE(EstadoComprobanteFCE(QStringLiteral("Receptor"), kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"),
                                     QStringLiteral("J"), QStringLiteral("0001200000123"), emision, estado, opcion));
    EXPECT_EQ(estado, QStringLiteral("Aceptada"));
    EXPECT_EQ(opcion, QStringLiteral("SCA"));
    EXPECT_TRUE(ui().cajas.empty());

    // ours is the entry of its issuer, type, point of sale and number: an
    // entry of another issuer with our number first decides nothing of ours
    const QString grabada = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("consultarComprobantes.xml")));
    // Turns the first entry, number 122 of our issuer, into number 123 of another issuer. A search
    // by number alone would stop at that entry and report its state instead of "Aceptada".
    servidor->Responder(ServicioFalso::Respuesta::Texto(
        200, QString(grabada).replace(QStringLiteral("<cuitEmisor>30711111112</cuitEmisor><codTipoCmp>201</codTipoCmp><ptovta>12</ptovta>"
                                                     "<nroCmp>122</nroCmp>"),
                                      QStringLiteral("<cuitEmisor>30799999991</cuitEmisor><codTipoCmp>201</codTipoCmp><ptovta>12</ptovta>"
                                                     "<nroCmp>123</nroCmp>"))));
    EXPECT_TRUE(EstadoComprobanteFCE(QStringLiteral("Receptor"), kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"),
                                     QStringLiteral("J"), QStringLiteral("0001200000123"), emision, estado, opcion));
    EXPECT_EQ(estado, QStringLiteral("Aceptada"));
    EXPECT_TRUE(ui().cajas.empty());
    // two entries of ours with different states decide nothing
    servidor->Responder(ServicioFalso::Respuesta::Texto(
        200, QString(grabada).replace(QStringLiteral("<nroCmp>00000124</nroCmp>"), QStringLiteral("<nroCmp>00000123</nroCmp>"))));
    // Renumbering 124 as 123 gives two entries for our voucher with different states. The zeros in
    // 00000123 do not make it another number, so the conflict has to be seen.
    EXPECT_FALSE(EstadoComprobanteFCE(QStringLiteral("Receptor"), kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"),
                                      QStringLiteral("J"), QStringLiteral("0001200000123"), emision, estado, opcion));
    EXPECT_TRUE(estado.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("estados distintos del comprobante"))) << ui().Ultima().texto.toStdString();
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Error Nº: 91")));
    ui().cajas.clear();
    // Puts the recording back as it was, since the next two searches again need an answer without
    // a conflict.
    servidor->Responder(Grabacion(QStringLiteral("consultarComprobantes.xml")));

    // nothing to narrow the search: authRequest and the role only; a
    // voucher without its type can be told by no entry
    EXPECT_FALSE(ConsultarComprobantesFCE(r, QStringLiteral("Emisor"), QString(), QStringLiteral("XXX"), QStringLiteral("A"),
                                          QStringLiteral("J"), QStringLiteral("001200000123"), 0));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("consultarComprobantes_minimo.xml")));
    ui().cajas.clear();

    // not in the answer: the box with the voucher
    EXPECT_FALSE(ConsultarComprobantesFCE(r, QStringLiteral("Receptor"), kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"),
                                          QStringLiteral("J"), QStringLiteral("001200000999"), emision));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Comprobantes"));
    // The box repeats what was searched for: the number cut after four digits as 0012-00000999,
    // the date as day, month and year, and the type 201 that was found from the code.
    EXPECT_EQ(ui().Ultima().texto,
              QStringLiteral("No se encontró el comprobante:\r\n\r\nCUIT Representada = 30-71234567-1\r\nRol CUIT Representada = "
                             "Receptor\r\nCUIT Contraparte = 30-71111111-2\r\nComprobante = 0012-00000999\r\nFecha Emisión = "
                             "05/11/2026\r\nCodigo = FCE\r\nCodigo AFIP = 201"));

    // an observation without errors: no search, the observation, false
    ui().cajas.clear();
    servidor->Responder(Grabacion(QStringLiteral("consultarComprobantes_observacion.xml")));
    EXPECT_FALSE(ConsultarComprobantesFCE(r, QStringLiteral("Receptor"), kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"),
                                          QStringLiteral("J"), QStringLiteral("001200000123"), emision));
    EXPECT_TRUE(Volcados());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Respuesta al Consultar Comprobantes"));
    // The heading of this box begins with "!!!" where the others of this service have "¡¡¡". The
    // check is on the exact text, so it also keeps that difference.
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("       !!! Respuesta de la AFIP !!!\r\n\r\nCódigo = 2010")));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("\r\nCUIT Representada = 30-71234567-1\r\nRol CUIT Representada = "
                                                            "Receptor\r\nCUIT Contraparte = 30-71111111-2\r\nComprobante = "
                                                            "0012-00000123\r\nFecha Emisión = 05/11/2026\r\nCodigo = FCE\r\n"
                                                            "Codigo AFIP = 201")));
    EXPECT_FALSE(EstadoComprobanteFCE(QStringLiteral("Receptor"), kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"),
                                      QStringLiteral("J"), QStringLiteral("001200000123"), emision, estado, opcion));
    // Both texts held values from the searches above, so being empty shows that a failed search
    // clears them.
    EXPECT_TRUE(estado.isEmpty() && opcion.isEmpty());
    SinTicket();
}

TEST_P(FCE, ObligationToReceiveCreditInvoices)
{
    // The same variables go through the whole test. monto starts at 9, so the 0 expected after the
    // first call was written by it.
    QString respuesta;
    double desde = 0, monto = 9;
    // a tax-ID type of neither kind: "N" without a query
    EXPECT_TRUE(ConsultarObligadoRecepcion(QStringLiteral("96"), QStringLiteral("20123456"), 0, respuesta, desde, monto, true));
    EXPECT_EQ(respuesta, QStringLiteral("N"));
    // Without a query the from-date is set to today, so a caller gets a usable date together with
    // the "N".
    EXPECT_DOUBLE_EQ(desde, Vb::Hoy());
    EXPECT_DOUBLE_EQ(monto, 0);
    // an empty tax ID: the box, "N"
    EXPECT_TRUE(ConsultarObligadoRecepcion(QStringLiteral("80"), QStringLiteral("  "), 0, respuesta, desde, monto, true));
    EXPECT_EQ(respuesta, QStringLiteral("N"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Obligado a Recibir Factura de Crédito"));
    // A blank tax ID is shown filled to eleven digits with zeros. As with the type 96 above, the
    // call returns true with "N" and no request is sent, so the true does not tell that the
    // service was asked.
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("La CUIT 00000000000 es incorrecta !!!.\r\n\r\n")));
    EXPECT_TRUE(servidor->Pedidos().isEmpty());

    // "N" from the service
    ui().cajas.clear();
    // Answers are set here by operation name, because with an "S" one call sends two requests,
    // first for the obligation and then for the amount, and the two need different answers.
    servidor->Fijar(QStringLiteral("consultarObligadoRecepcion"), Grabacion(QStringLiteral("consultarObligado_N.xml")));
    EXPECT_TRUE(ConsultarObligadoRecepcion(QString(), QStringLiteral("20-12345678-6"), 0, respuesta, desde, monto, true));
    EXPECT_EQ(Pedido().Texto(), Golden(QStringLiteral("consultarObligadoRecepcion.xml")));
    EXPECT_EQ(respuesta, QStringLiteral("N"));
    EXPECT_EQ(ui().Ultima().texto,
              QStringLiteral("CUIT = 20-12345678-6\r\n\r\nObligado a Recibir Factura de Crédito Electrónica = NO"));

    // "S" with a from-date ahead and no query date: the amount asked at the from-date
    auto obligado = [](const QDate& d) {
        // Builds the "S" answer at run time, because its from-date has to lie before or after the
        // day of the test, which a recording could not keep up with.
        ServicioFalso::Respuesta r;
        r.texto = Sobre(QStringLiteral("consultarObligadoRecepcionResponse"), QStringLiteral("consultarObligadoRecepcionReturn"),
                        QStringLiteral("<respuesta>S</respuesta><desde>") + d.toString(QStringLiteral("yyyy-MM-dd")) +
                            QStringLiteral("</desde>"));
        r.codificacion = "utf-8";
        return r;
    };
    // One date is twenty days ahead of whatever day the test runs, the other is well in the past.
    // They take the two sides of the rule for the date of the amount query.
    const QDate adelante = QDate::currentDate().addDays(20), atras = QDate(2019, 4, 1);
    servidor->Fijar(QStringLiteral("consultarObligadoRecepcion"), obligado(adelante));
    servidor->Fijar(QStringLiteral("consultarMontoObligadoRecepcion"), Grabacion(QStringLiteral("consultarMontoObligado.xml")));
    ui().cajas.clear();
    EXPECT_TRUE(ConsultarObligadoRecepcion(QString(), QStringLiteral("20-12345678-6"), 0, respuesta, desde, monto, true));
    EXPECT_EQ(respuesta, QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(desde, Vb::FechaOle(adelante));
    EXPECT_DOUBLE_EQ(monto, 3958316.5);
    // Pedido returns the latest request, so this also shows that the amount was asked after the
    // obligation.
    EXPECT_EQ(Accion(), QStringLiteral("http://ar.gob.afip.wsfecred/FECredService/consultarMontoObligadoRecepcion"));
    EXPECT_TRUE(Pedido().Texto().contains(QStringLiteral("<cuitConsultada>20123456786</cuitConsultada>\r\n")));
    // No query date was given, so the later of today and the from-date is used: the obligation
    // begins in twenty days, and the amount is asked for that day.
    EXPECT_TRUE(Pedido().Texto().contains(QStringLiteral("<fechaEmision>") + Iso(Vb::FechaOle(adelante)) +
                                          QStringLiteral("</fechaEmision>\r\n")));
    // With true as the last argument the outcome is shown in one box, which joins the results of
    // both queries.
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("= SI\r\nDesde Fecha = ") + adelante.toString(QStringLiteral("dd/MM/yyyy")) +
                                             QStringLiteral("\r\nMonto = ")));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("\r\nFecha de Consulta = ") +
                                             adelante.toString(QStringLiteral("dd/MM/yyyy"))));
    // a past from-date: asked today; a query date given: asked then
    servidor->Fijar(QStringLiteral("consultarObligadoRecepcion"), obligado(atras));
    EXPECT_TRUE(ConsultarObligadoRecepcion(QString(), QStringLiteral("20-12345678-6"), 0, respuesta, desde, monto, false));
    EXPECT_TRUE(Pedido().Texto().contains(QStringLiteral("<fechaEmision>") + Iso(Vb::Hoy()) + QStringLiteral("</fechaEmision>")));
    EXPECT_TRUE(ConsultarObligadoRecepcion(QString(), QStringLiteral("20-12345678-6"), Vb::FechaOle(QDate(2026, 1, 15)), respuesta,
                                           desde, monto, false));
    EXPECT_TRUE(Pedido().Texto().contains(QStringLiteral("<fechaEmision>2026-01-15</fechaEmision>")));
    // the amount query fails: false, and the message lacks the amount lines
    servidor->Fijar(QStringLiteral("consultarMontoObligadoRecepcion"), Grabacion(QStringLiteral("consultarMontoObligado_error.xml")));
    ui().cajas.clear();
    EXPECT_FALSE(ConsultarObligadoRecepcion(QString(), QStringLiteral("20-12345678-6"), 0, respuesta, desde, monto, true));
    // The failed amount query shows its own box first; the box with the outcome follows, since the
    // obligation itself was answered.
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Respuesta al Consultar Monto Mínimo Obligado a Recibir Factura de Crédito"));
    EXPECT_EQ(ui().cajas[1].texto,
              QStringLiteral("CUIT = 20-12345678-6\r\n\r\nObligado a Recibir Factura de Crédito Electrónica = SI"));
    // The earlier calls had left an amount in this variable; it is set to 0 and not kept, so an
    // old amount cannot pass for the answer.
    EXPECT_DOUBLE_EQ(monto, 0);
}

// The result is read by local names, every copy: two different values of it
// are no acceptance, and an error that counts as done (1107) counts only
// alone.
// An acceptance that names another credit invoice (issuer, type, point of
// sale, number) operates nothing on this one: error 91, one box; the same
// invoice written with zeros is this one.
TEST_P(FCE, AnAcceptanceNamingAnotherCreditInvoiceOperatesNothing)
{
    const QString aceptada = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("aceptarFECred_A.xml")));
    // A dot does not match a line break here, so this works while the recording keeps the account
    // on a single line.
    const QRegularExpression cuenta(QStringLiteral("<idCtaCte>.*</idCtaCte>"));
    // Puts the text given in place of the account of the accepted answer. The "A" and the rest
    // stay, so in the cases below the naming of the invoice alone decides.
    auto cuentaEs = [&](const QString& texto) { return QString(aceptada).replace(cuenta, texto); };
    // Writes an account that names an invoice by its four parts. They are texts and not numbers,
    // so that zeros, dashes and a sign can be put in as the service might write them.
    auto con = [&](const char* cuit, const char* tipo, const char* pv, const char* nro) {
        return cuentaEs(QStringLiteral("<idCtaCte><idFactura><CUITEmisor>%1</CUITEmisor>"
                                       "<codTipoCmp>%2</codTipoCmp><ptoVta>%3</ptoVta><nroCmp>%4</nroCmp></idFactura>"
                                       "</idCtaCte>")
                            .arg(QLatin1String(cuit), QLatin1String(tipo), QLatin1String(pv), QLatin1String(nro)));
    };
    const struct {
        const char* caso;
        QString respuesta;
        const char* motivo;   // empty: this invoice's
    } casos[] = {
        {"this invoice", con("30711111112", "201", "3", "45"), ""},
        {"this invoice, zero-filled", con("30-71111111-2", "0201", "00003", "00000045"), ""},
        {"another number", con("30711111112", "201", "3", "46"), "la respuesta no trae el comprobante enviado"},
        {"another issuer", con("30722222223", "201", "3", "45"), "CUIT del emisor (enviado \"30711111112\", recibido \"30722222223\")"},
        // the account named only by its code, or not at all: nothing to check it by
        {"only the account code", cuentaEs(QStringLiteral("<idCtaCte><codCtaCte>1234</codCtaCte></idCtaCte>")),
         "la respuesta no trae CUIT del emisor"},
        {"no account", cuentaEs(QString()), "la respuesta no trae CUIT del emisor"},
        {"the issuer with a sign", con("-30711111112", "201", "3", "45"), "CUIT del emisor"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, c.respuesta));
        ClsCtacliWSFE r = Factura();
        const bool nuestra = QString::fromUtf8(c.motivo).isEmpty();
        // The answer says "A" in all of these cases, yet the call succeeds only when the invoice
        // named is the one sent.
        EXPECT_EQ(AceptarFCE(kCuitEmisor, r), nuestra);
        // The row follows the decision and not the letter in the answer: an "A" about another
        // invoice is stored as "E" with error 91, since nothing is known about this one.
        EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), nuestra ? QStringLiteral("A") : QStringLiteral("E"));
        if (nuestra) {
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        EXPECT_EQ(Ultima(QStringLiteral("CODIGOERROR")), QStringLiteral("91"));
        EXPECT_TRUE(Ultima(QStringLiteral("DESCRIPCIONERROR")).contains(QString::fromUtf8(c.motivo)))
            << Ultima(QStringLiteral("DESCRIPCIONERROR")).toStdString();
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
    }
}

// "Already done" (1107) and the transfer option's 1106 decide only about the
// invoice they name: about another one they are neither done nor this
// one's rejection, whatever their result.
TEST_P(FCE, AnAlreadyDoneOfAnotherInvoiceIsNotThisOnes)
{
    // Renumbers the invoice in a recording from 45 to 46, which leaves a genuine refusal with its
    // special code, but about a different invoice.
    auto otra = [](const char* archivo) {
        return ServicioFalso::Respuesta::Texto(
            200, QString::fromUtf8(Soporte::LeerBytes(kDatos + QLatin1String(archivo)))
                     .replace(QStringLiteral("<nroCmp>45</nroCmp>"), QStringLiteral("<nroCmp>46</nroCmp>")));
    };
    ClsCtacliWSFE r = Factura();
    r.OpcionFCE = QStringLiteral("ADC");
    servidor->Responder(otra("informarCancelacionTotalFECred_1107.xml"));
    EXPECT_FALSE(InformarCancelacionTotalFCE(kCuitEmisor, r));
    // "E" and not "R": the refusal is about another invoice, so this one is neither cancelled nor
    // rejected.
    EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("E"));
    EXPECT_EQ(Ultima(QStringLiteral("CODIGOERROR")), QStringLiteral("91"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("la respuesta no trae el comprobante enviado")))
        << ui().cajas[0].texto.toStdString();
    ui().cajas.clear();
    servidor->Responder(otra("modificarOpcionTransferencia_1106.xml"));
    EXPECT_FALSE(ModificarOpcionTransferenciaFCE(r));
    EXPECT_EQ(Ultima(QStringLiteral("CODIGOERROR")), QStringLiteral("91"));
    // The code 1106 of the answer is not stored as the reason, since a reader of the log would
    // take it for a rejection of this invoice.
    EXPECT_TRUE(Ultima(QStringLiteral("MOTIVO")).isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
}

// The "already done" (1107) is ours only as an entry of our node's own
// error list, read entry by entry and leaf by leaf whole: another wsfecred
// method's response beside ours, a list wrapped in an element of our node,
// an entry that swallows the next, or a code written in parts change nothing.
TEST_P(FCE, AnAlreadyDoneIsReadOnlyAsAWholeEntryOfOurOwnList)
{
    const QString hecho = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("informarCancelacionTotalFECred_1107.xml")));
    // A refusal whose error list is cut out. Cases that add 1107 somewhere else start from this
    // text, so a 1107 reported there can only have come from the wrong place.
    const QString sinError = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("informarCancelacionTotalFECred_R.xml")))
                                 .remove(QRegularExpression(QStringLiteral("<arrayErrores>.*</arrayErrores>")));
    const QString lista1107 = QStringLiteral("<arrayErrores><codigoDescripcion><codigo>1107</codigo><descripcion>La factura ya se "
                                             "encuentra cancelada</descripcion></codigoDescripcion></arrayErrores>");
    const QString fin = QStringLiteral("</ns2:informarCancelacionTotalFECredResponse>");
    // Puts one more entry in front of the 1107 in the same list. A reader that pairs codes and
    // descriptions across entries would lose or mix up the first of the two.
    auto entradas = [&](const QString& antes) {
        return QString(hecho).replace(QStringLiteral("<arrayErrores>"), QStringLiteral("<arrayErrores>") + antes);
    };
    const struct {
        const char* caso;
        QString respuesta;
        bool hecho;
        // The reason expected in the log: "0" when our list has no entry, "-1" when the first
        // entry has an empty code, and otherwise the code of the first entry.
        const char* motivo;
    } casos[] = {
        {"another method's response after ours",
         QString(sinError).replace(fin, fin + QStringLiteral("<ns2:aceptarFECredResponse xmlns:ns2=\"http://ar.gob.afip.wsfecred/FECredService/\"><operacionFECredReturn>") + lista1107 +
                                            QStringLiteral("</operacionFECredReturn></ns2:aceptarFECredResponse>")),
         false, "0"},
        {"a list wrapped in a return of our node",
         QString(sinError).replace(QStringLiteral("</operacionFECredReturn>"),
                                   QStringLiteral("<otroReturn>") + lista1107 + QStringLiteral("</otroReturn></operacionFECredReturn>")),
         false, "0"},
        {"an entry with an empty description before it",
         entradas(QStringLiteral("<codigoDescripcion><codigo>1108</codigo><descripcion/></codigoDescripcion>")), false, "1108"},
        {"an entry whose description comes first",
         entradas(QStringLiteral("<codigoDescripcion><descripcion>Otro</descripcion><codigo>1108</codigo></codigoDescripcion>")), false,
         "1108"},
        {"an entry with an empty code", entradas(QStringLiteral("<codigoDescripcion><codigo/><descripcion>Otro</descripcion>"
                                                                "</codigoDescripcion>")),
         false, "-1"},
        {"the code with a comment inside",
         QString(hecho).replace(QStringLiteral("<codigo>1107<"), QStringLiteral("<codigo>11<!-- -->07<")), true, "1107"},
        {"the code in two sections",
         QString(hecho).replace(QStringLiteral("<codigo>1107<"), QStringLiteral("<codigo><![CDATA[11]]>07<")), true, "1107"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ui().respuestas = {Interfaz::vbNo};
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, c.respuesta));
        ClsCtacliWSFE r = Factura();
        r.OpcionFCE = QStringLiteral("ADC");
        // With an entry before it 1107 no longer stands alone and does not count as done. Split by
        // a comment or by a CDATA section it is still the one text 1107 and does count.
        EXPECT_EQ(InformarCancelacionTotalFCE(kCuitEmisor, r), c.hecho);
        // The letter in the row is "R" in the cases that count as done as well; the value returned
        // is what tells them from the refusals.
        EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("R"));
        EXPECT_EQ(Ultima(QStringLiteral("MOTIVO")), QString::fromLatin1(c.motivo));
    }
}

TEST_P(FCE, TwoValuesOfTheResultOrADecidingErrorBesideAnotherAreNoAcceptance)
{
    auto texto = [](const QString& nombre) { return QString::fromUtf8(Soporte::LeerBytes(kDatos + nombre)); };
    const QString aceptada = texto(QStringLiteral("aceptarFECred_A.xml"));
    const struct {
        const char* caso;
        QString respuesta;
        bool aceptada;
    } casos[] = {
        {"A then R", QString(aceptada).replace(QStringLiteral("<resultado>A</resultado>"),
                                               QStringLiteral("<resultado>A</resultado><resultado>R</resultado>")),
         false},
        {"A twice", QString(aceptada).replace(QStringLiteral("<resultado>A</resultado>"),
                                              QStringLiteral("<resultado>A</resultado><resultado> A </resultado>")),
         true},
        {"other prefixes",
         QString(aceptada).replace(QStringLiteral("S:"), QStringLiteral("soapenv:")).replace(QStringLiteral("xmlns:S="),
                                                                                             QStringLiteral("xmlns:soapenv="))
             .replace(QStringLiteral("ns2:"), QStringLiteral("ns1:")).replace(QStringLiteral("xmlns:ns2="), QStringLiteral("xmlns:ns1=")),
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        // The dumps of a refused case stay on disk and would make the Volcados check of the
        // accepted case after it fail.
        BorrarVolcados();
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, c.respuesta));
        ClsCtacliWSFE r = Factura();
        // The same "A" given twice, once with blanks around it, is one value, while "A" with "R"
        // is none. The two letters are compared after trimming and none of them wins by its place.
        EXPECT_EQ(AceptarFCE(kCuitEmisor, r), c.aceptada);
        EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), c.aceptada ? QStringLiteral("A") : QStringLiteral("E"));
        // Dumps and a box come together with the refusal; an accepted answer leaves neither,
        // whatever prefixes it is written with.
        EXPECT_EQ(Volcados(), !c.aceptada);
        EXPECT_EQ(ui().cajas.empty(), c.aceptada);
        if (!c.aceptada) {
            EXPECT_TRUE(Ultima(QStringLiteral("DESCRIPCIONERROR")).contains(QStringLiteral("valores distintos")))
                << Ultima(QStringLiteral("DESCRIPCIONERROR")).toStdString();
        }
    }
    // 1107 beside another error: a rejection
    ui().cajas.clear();
    ui().respuestas = {Interfaz::vbNo};
    ClsCtacliWSFE r = Factura();
    r.OpcionFCE = QStringLiteral("ADC");
    servidor->Responder(ServicioFalso::Respuesta::Texto(200, texto(QStringLiteral("informarCancelacionTotalFECred_1107.xml"))
                                                                 .replace(QStringLiteral("</codigoDescripcion></arrayErrores>"),
                                     QStringLiteral("</codigoDescripcion><codigoDescripcion><codigo>1102</codigo><descripcion>Otro"
                                                    "</descripcion></codigoDescripcion></arrayErrores>"))));
    EXPECT_FALSE(InformarCancelacionTotalFCE(kCuitEmisor, r));
    // Beside another error 1107 loses its special meaning and gets a rejection box like 1102,
    // which makes two.
    EXPECT_EQ(Cajas(QStringLiteral("Rechazo de la Solicitud")), 2);
}

// Two copies of our return that disagree (a refusal with "already done"
// beside an acceptance, an unknown letter, or a refusal without errors)
// decide nothing: no "done", no success without a box; the row and the one
// box say the same. The state of a search is read in every copy of our
// entry, as one value.
TEST_P(FCE, CopiesOfOurReturnThatDisagreeDecideNothing)
{
    const QString hecho = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("informarCancelacionTotalFECred_1107.xml")));
    const QString errores = QStringLiteral("<arrayErrores><codigoDescripcion><codigo>1107</codigo><descripcion>La factura ya se "
                                           "encuentra cancelada</descripcion></codigoDescripcion></arrayErrores>");
    // our return copied after itself, the copy changed
    auto copia = [&](const QList<std::pair<QString, QString>>& cambios) {
        // Cuts out our return from its opening tag to the end of its closing one, changes the cut
        // text and puts it right behind the original. The first copy stays a valid "already done",
        // so a reader that stopped there would report success.
        const QString abre = QStringLiteral("<operacionFECredReturn>"), cierra = QStringLiteral("</operacionFECredReturn>");
        const qsizetype i = hecho.indexOf(abre), f = hecho.indexOf(cierra) + cierra.size();
        QString otra = hecho.mid(i, f - i);
        for (const auto& [de, a] : cambios) {
            // Makes sure that the text to change is there. If the recording changed, the
            // replacement would do nothing and the two copies would agree, which is not the case
            // under test.
            EXPECT_TRUE(otra.contains(de)) << de.toStdString();
            otra.replace(de, a);
        }
        return hecho.left(f) + otra + hecho.mid(f);
    };
    const QString rechazada = QStringLiteral("<resultado>R</resultado>");
    const struct {
        const char* caso;
        QString respuesta;
    } casos[] = {
        {"beside an acceptance", copia({{rechazada, QStringLiteral("<resultado>A</resultado>")}, {errores, QString()}})},
        {"beside an unknown letter", copia({{rechazada, QStringLiteral("<resultado>X</resultado>")}})},
        {"beside a refusal without errors", copia({{errores, QString()}})},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        ui().respuestas = {Interfaz::vbNo};
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, c.respuesta));
        ClsCtacliWSFE r = Factura();
        r.OpcionFCE = QStringLiteral("ADC");
        EXPECT_FALSE(InformarCancelacionTotalFCE(kCuitEmisor, r));
        EXPECT_EQ(Ultima(QStringLiteral("RESULTADO")), QStringLiteral("E"));
        // COALESCE turns a null into an empty text, so the check holds whether the column was left
        // out or written empty.
        EXPECT_EQ(Ultima(QStringLiteral("COALESCE(MOTIVO,'')")), QString());
        EXPECT_EQ(Ultima(QStringLiteral("CODIGOERROR")), QStringLiteral("91"));
        const QString descripcion = Ultima(QStringLiteral("DESCRIPCIONERROR"));
        EXPECT_TRUE(descripcion.contains(QStringLiteral("distintos"))) << descripcion.toStdString();
        EXPECT_EQ(ui().cajas.size(), 1u);
        // The box is read by position below, so a wrong count ends this case here and the other
        // cases still run; the expectation before it has already recorded the failure.
        if (ui().cajas.size() != 1) continue;
        // The box begins with the same text that was stored, so the user and the log get one
        // reason and not two.
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(descripcion)) << ui().cajas[0].texto.toStdString();
    }

    // the search: an entry of ours without its state before the one with it
    Types::ParametrosEmpresa.LongitudSucursal = 4;
    const QString grabada = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("consultarComprobantes.xml")));
    // Gives the first entry our number 123 and takes its state out, so our voucher has one entry
    // without a state and one with "Aceptada". A missing state is no second value, and the one
    // that is there is taken.
    servidor->Responder(ServicioFalso::Respuesta::Texto(
        200, QString(grabada).replace(QStringLiteral("<nroCmp>122</nroCmp><estado><estado>Rechazada</estado><fechaHoraEstado>2026-11-20T15:30:00"
                                                     "</fechaHoraEstado></estado><opcionTransferencia>ADC<"),
                                      QStringLiteral("<nroCmp>123</nroCmp><opcionTransferencia>SCA<"))));
    ui().cajas.clear();
    QString estado, opcion;
    EXPECT_TRUE(EstadoComprobanteFCE(QStringLiteral("Receptor"), kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"),
                                     QStringLiteral("J"), QStringLiteral("0001200000123"), Vb::FechaOle(QDate(2026, 11, 5)), estado, opcion));
    Types::ParametrosEmpresa.LongitudSucursal = 5;
    EXPECT_EQ(estado, QStringLiteral("Aceptada"));
    EXPECT_EQ(opcion, QStringLiteral("SCA"));
    EXPECT_TRUE(ui().cajas.empty());
}

// Copies of a query's response that list other errors or observations
// decide nothing, in either order: false with one box that says so, never a
// code of one copy shown as the answer, nor a value of the other taken.
// Copies that agree are one answer.
TEST_P(FCE, CopiesOfAQuerysResponseThatDisagreeDecideNothing)
{
    const QString error = QStringLiteral("<arrayErrores><codigoDescripcion><codigo>3001</codigo><descripcion>CUIT sin cuentas comitente"
                                         "</descripcion></codigoDescripcion></arrayErrores>");
    // the response copied after itself: the first with uno added at marca,
    // the copy with otro
    auto copias = [](const QString& t, const QString& respuesta, const QString& marca, const QString& uno, const QString& otro) {
        // The opening tag is searched for without its ">" because the namespace declaration
        // follows the name; the closing tag has none and is searched for whole.
        const QString abre = QStringLiteral("<ns2:") + respuesta, cierra = QStringLiteral("</ns2:") + respuesta + QLatin1Char('>');
        const qsizetype i = t.indexOf(abre), f = t.indexOf(cierra) + cierra.size();
        // Guards the building of the cases: with a wrong name or mark the two copies would be
        // equal, and a case meant to disagree would test nothing.
        EXPECT_TRUE(i >= 0 && f > i && t.mid(i, f - i).contains(marca)) << respuesta.toStdString();
        const QString r = t.mid(i, f - i);
        return ServicioFalso::Respuesta::Texto(200, t.left(i) + QString(r).replace(marca, marca + uno) +
                                                        QString(r).replace(marca, marca + otro) + t.mid(f));
    };
    // A response with an empty list of accounts, enough for the query to succeed. The error or the
    // observation is put in behind that list.
    const QString comitente = Sobre(QStringLiteral("consultarCuentasComitenteResponse"), QStringLiteral("consultarCuentasComitenteReturn"),
                                    QStringLiteral("<arrayCtasComitente/>"));
    const QString observacion = QStringLiteral("<arrayObservaciones><codigoDescripcion><codigo>3002</codigo><descripcion>Consulte al "
                                               "agente de depósito</descripcion></codigoDescripcion></arrayObservaciones>");
    const QString monto = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("consultarMontoObligado.xml")));
    const QString obligado = Sobre(QStringLiteral("consultarObligadoRecepcionResponse"), QStringLiteral("consultarObligadoRecepcionReturn"),
                                   QStringLiteral("<respuesta>N</respuesta>"));
    const QString comprobantes = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("consultarComprobantes.xml")));
    QString r;
    double cantidad = 0, desde = 0;
    // The queries have different arguments, so each is wrapped in a function without any; the loop
    // can then run them alike. They write to r, desde and cantidad, whose values are not looked at
    // here.
    const std::function<bool()> tabla = [&] { return ConsultarCuentasComitenteFCE(r); };
    const std::function<bool()> minimo = [&] { return ConsultarMontoObligadoFCE(QStringLiteral("20-12345678-6"), 0, cantidad); };
    const std::function<bool()> esObligado = [&] {
        return ConsultarObligadoRecepcion(QString(), QStringLiteral("20-12345678-6"), 0, r, desde, cantidad, false);
    };
    // The voucher of the recording has a four-digit point of sale, so the length is changed around
    // this call and put back for the queries that come after it in the loop.
    const std::function<bool()> estado = [&] {
        Types::ParametrosEmpresa.LongitudSucursal = 4;
        QString e, opcion;
        const bool b = EstadoComprobanteFCE(QStringLiteral("Receptor"), kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"),
                                            QStringLiteral("J"), QStringLiteral("0001200000123"), Vb::FechaOle(QDate(2026, 11, 5)), e, opcion);
        Types::ParametrosEmpresa.LongitudSucursal = 5;
        return b;
    };
    // Places where each response can take a further list: right behind these texts the insertion
    // is inside the return element, where the reader looks for errors.
    const QString ctas = QStringLiteral("<arrayCtasComitente/>"), obl = QStringLiteral("</montoDesde>"),
                  resp = QStringLiteral("<respuesta>N</respuesta>"), cmps = QStringLiteral("</arrayComprobantes>");
    const QString cm = QStringLiteral("consultarCuentasComitenteResponse"), mo = QStringLiteral("consultarMontoObligadoRecepcionResponse"),
                  ob = QStringLiteral("consultarObligadoRecepcionResponse"), co = QStringLiteral("consultarComprobantesResponse");
    const struct {
        const char* caso;
        ServicioFalso::Respuesta respuesta;
        std::function<bool()> consultar;
        // acuerdan and resultado are separate because agreeing is not succeeding: the same error
        // in both copies agrees, and the query still returns false with that error.
        bool acuerdan;   // copies that agree: the answer decides
        bool resultado;
    } casos[] = {
        {"table: none, then an error", copias(comitente, cm, ctas, {}, error), tabla, false, false},
        {"table: an error, then none", copias(comitente, cm, ctas, error, {}), tabla, false, false},
        {"table: an observation, then none", copias(comitente, cm, ctas, observacion, {}), tabla, false, false},
        {"minimum amount: none, then an error", copias(monto, mo, obl, {}, error), minimo, false, false},
        {"minimum amount: an error, then none", copias(monto, mo, obl, error, {}), minimo, false, false},
        {"obliged: none, then an error", copias(obligado, ob, resp, {}, error), esObligado, false, false},
        {"obliged: an error, then none", copias(obligado, ob, resp, error, {}), esObligado, false, false},
        {"voucher search: none, then an error", copias(comprobantes, co, cmps, {}, error), estado, false, false},
        {"voucher search: an error, then none", copias(comprobantes, co, cmps, error, {}), estado, false, false},
        // copies that agree are one answer
        {"table: the same error twice", copias(comitente, cm, ctas, error, error), tabla, true, false},
        {"table: none twice", copias(comitente, cm, ctas, {}, {}), tabla, true, true},
        {"minimum amount: none twice", copias(monto, mo, obl, {}, {}), minimo, true, true},
        {"voucher search: none twice", copias(comprobantes, co, cmps, {}, {}), estado, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        // Sets one answer for whatever is asked. The obligation case answers "N", so no second
        // query for the amount follows.
        servidor->Responder(c.respuesta);
        EXPECT_EQ(c.consultar(), c.resultado);
        if (c.acuerdan) {
            for (const auto& caja : ui().cajas) EXPECT_FALSE(caja.texto.contains(QStringLiteral("distintos"))) << caja.texto.toStdString();
            if (!c.resultado) {
                // One box, although the error stands in both copies: equal copies count as one
                // answer and are not reported twice.
                ASSERT_EQ(ui().cajas.size(), 1u);
                EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Código de Error = 3001")));
            }
            continue;
        }
        EXPECT_EQ(ui().cajas.size(), 1u);
        for (const auto& caja : ui().cajas) {
            EXPECT_TRUE(caja.texto.contains(QStringLiteral("distintos"))) << caja.texto.toStdString();
            // The code of the copy that has an error must not be shown, since the other copy does
            // not confirm it. Each disagreeing case comes in both orders, so reading the first or
            // the last copy alone fails one of them.
            EXPECT_FALSE(caja.texto.contains(QStringLiteral("Código de Error"))) << caja.texto.toStdString();
        }
    }
}

// The reader of a state-history answer reads it only once it names the
// voucher asked, in either writing; any other answer gives no state.
TEST_P(FCE, TheHistoryReaderReadsOnlyAnAnswerAboutTheVoucherAsked)
{
    const QString historial = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("consultarHistorialEstados.xml")));
    // Renames the prefixes in the tags and in their declarations together, so the document stays
    // well formed and means the same. A change in one of the two alone would leave undeclared
    // prefixes.
    const QString otraEscritura = QString(historial)
                                      .replace(QStringLiteral("<S:"), QStringLiteral("<soapenv:"))
                                      .replace(QStringLiteral("</S:"), QStringLiteral("</soapenv:"))
                                      .replace(QStringLiteral("xmlns:S="), QStringLiteral("xmlns:soapenv="))
                                      .replace(QStringLiteral("ns2:"), QStringLiteral("fec:"))
                                      .replace(QStringLiteral("xmlns:ns2="), QStringLiteral("xmlns:fec="));
    const struct {
        const char* caso;
        QString respuesta;
        bool leida;
        QString estado;
    } casos[] = {
        {"ours", historial, true, QStringLiteral("ACP")},
        {"ours, other writing", otraEscritura, true, QStringLiteral("ACP")},
        {"ours, zeros", QString(historial).replace(QStringLiteral("<ptoVta>3<"), QStringLiteral("<ptoVta>00003<")), true,
         QStringLiteral("ACP")},
        {"empty history", QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("consultarHistorialEstados_vacio.xml"))), true,
         {}},
        {"another number", QString(historial).replace(QStringLiteral("<nroCmp>45<"), QStringLiteral("<nroCmp>46<")), false, {}},
        {"another number, other writing", QString(otraEscritura).replace(QStringLiteral("<nroCmp>45<"), QStringLiteral("<nroCmp>46<")),
         false, {}},
        {"another issuer", QString(historial).replace(QStringLiteral("30711111112"), QStringLiteral("30722222223")), false, {}},
        {"another type", QString(historial).replace(QStringLiteral("<codTipoCmp>201<"), QStringLiteral("<codTipoCmp>206<")), false, {}},
        {"no voucher named", QString(historial).remove(QRegularExpression(QStringLiteral("<idComprobante>.*</idComprobante>"))), false,
         {}},
        {"two states at the latest time", QString(historial).replace(QStringLiteral("T15:29:00"), QStringLiteral("T15:30:00")), false, {}},
        {"no document", QStringLiteral("<html>Error"), false, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QString estado = QStringLiteral("x");
        // This reader gets the answer as text and sends nothing, so the voucher is given by its
        // authority type and the parts of its number and no database lookup is needed.
        EXPECT_EQ(LeerHistorialEstadosFCE(c.respuesta, kCuitEmisor, QStringLiteral("201"), QStringLiteral("00003"), QStringLiteral("00000045"),
                                          estado),
                  c.leida);
        // The text started as "x", so an empty one shows that the reader cleared it, also when it
        // refused the answer.
        EXPECT_EQ(estado, c.estado);
    }
    // the reader tells nothing itself
    EXPECT_TRUE(ui().cajas.empty());
}

// A history entry that gives its date-time twice with two values names no
// one moment, in either order: the state shown is none, never one a text
// that is no date put last; with one box from the query, none from the
// reader. The same date-time twice is one date-time.
TEST_P(FCE, AHistoryEntryGivingItsDateTimeTwiceDecidesNothing)
{
    const QString historial = QString::fromUtf8(Soporte::LeerBytes(kDatos + QStringLiteral("consultarHistorialEstados.xml")));
    // The date-time of the rejection, one minute before that of the state ACP. With a single
    // date-time in each entry ACP is the latest, so a different outcome comes from the doubled
    // one.
    const QString rch = QStringLiteral("<fechaHoraEstado>2026-11-20T15:29:00</fechaHoraEstado>");
    const struct {
        const char* caso;
        QString otra;   // before the rejection's date-time ("" after it)
        QString despues;
        QString estado;  // empty: nothing decided
    } casos[] = {
        {"a text that is no date first", QStringLiteral("<fechaHoraEstado>zzzz</fechaHoraEstado>"), QString(), QString()},
        {"a later date second", QString(), QStringLiteral("<fechaHoraEstado>2026-12-01T00:00:00</fechaHoraEstado>"), QString()},
        {"an earlier date first", QStringLiteral("<fechaHoraEstado>2026-01-01T00:00:00</fechaHoraEstado>"), QString(), QString()},
        {"the same date-time twice", rch, QString(), QStringLiteral("ACP")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Puts the second date-time before or after the original inside the same entry. The case
        // with an earlier date would leave ACP the latest under both values, and still nothing may
        // be decided.
        const QString respuesta = QString(historial).replace(rch, c.otra + rch + c.despues);
        ui().cajas.clear();
        QString estado = QStringLiteral("x");
        EXPECT_EQ(LeerHistorialEstadosFCE(respuesta, kCuitEmisor, QStringLiteral("201"), QStringLiteral("00003"), QStringLiteral("00000045"),
                                          estado),
                  !c.estado.isEmpty());
        EXPECT_EQ(estado, c.estado);
        EXPECT_TRUE(ui().cajas.empty());
        servidor->Responder(ServicioFalso::Respuesta::Texto(200, respuesta));
        estado = QStringLiteral("x");
        // The same answer now goes through the query, which adds what the reader leaves out: the
        // box that says why no state is given.
        EXPECT_EQ(HistorialEstadosComprobanteFCE(kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"), QStringLiteral("J"),
                                                 QStringLiteral("0000300000045"), estado),
                  !c.estado.isEmpty());
        EXPECT_EQ(estado, c.estado);
        if (c.estado.isEmpty()) {
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("valores distintos de fechaHoraEstado"))) << ui().cajas[0].texto.toStdString();
        } else {
            EXPECT_TRUE(ui().cajas.empty());
        }
    }
}

// The "already done" (1107) and the observations are ours only below our
// node: a refusal without error stays a refusal, whatever the SOAP Header, a
// sibling of the response or the response beside our node carry.
// Every wsfecred caller that operates on, or reads, one credit invoice: an
// answer it takes, and the same answer with copies of its deciding leaves
// (with other values) in the SOAP Header, after the response, beside our
// node and in another entry. The outcome, the log row and the boxes are
// those of the answer without decoys.
TEST_P(FCE, DecoysOutsideOurNodesChangeNothing)
{
    const QString errores1107 = QStringLiteral("<arrayErrores><codigoDescripcion><codigo>1107</codigo><descripcion>La factura ya "
                                               "se encuentra cancelada</descripcion></codigoDescripcion></arrayErrores>");
    const QString observacion = QStringLiteral("<arrayObservaciones><codigoDescripcion><codigo>2001</codigo><descripcion>otra"
                                               "</descripcion></codigoDescripcion></arrayObservaciones>");
    auto leida = [](const char* archivo) { return QString::fromUtf8(Soporte::LeerBytes(kDatos + QLatin1String(archivo))); };
    // Puts the value returned and the values read into one text, so that a whole outcome can be
    // compared with a single expectation.
    auto salida = [](bool ok, const QString& valores) { return (ok ? QStringLiteral("ok|") : QStringLiteral("no|")) + valores; };
    const double emision = Vb::FechaOle(QDate(2026, 11, 5));
    // One row for each caller: the answer, the leaves to copy with other values, the lists to add,
    // and the node that holds what the caller may read. entrada and clave are filled where that
    // node has several entries told apart by a key. llamar makes the call and returns what it
    // gave.
    const struct {
        const char* caso;
        QString respuesta;
        QStringList hojas, agregados;
        const char* nodo;
        const char* entrada = "";
        const char* clave = "";
        std::function<QString()> llamar;
    } filas[] = {
        {"informarCancelacionTotalFECred rechazado",
         leida("informarCancelacionTotalFECred_R.xml").replace(QRegularExpression(QStringLiteral("<arrayErrores>.*</arrayErrores>")), QString()),
         {QStringLiteral("resultado")}, {errores1107, observacion}, "operacionFECredReturn", "", "",
         [&] {
             ClsCtacliWSFE r = Factura();
             r.OpcionFCE = QStringLiteral("ADC");
             return salida(InformarCancelacionTotalFCE(kCuitEmisor, r), {});
         }},
        {"rechazarNotaDC", leida("rechazarNotaDC_A.xml"), {QStringLiteral("resultado"), QStringLiteral("nroCmp")},
         {errores1107, observacion}, "rechazarNotaDCReturn", "", "",
         [&] {
             ClsCtacliWSFE nota = Factura();
             nota.CODIGO = QStringLiteral("NDE");
             nota.NROREAL = QStringLiteral("0000300000046");
             return salida(RechazarNotaDCFCE(kCuitEmisor, nota, QStringLiteral("1"), QStringLiteral("d"), QStringLiteral("j")), {});
         }},
        {"consultarHistorialEstadosComprobante", leida("consultarHistorialEstados.xml"),
         {QStringLiteral("estado"), QStringLiteral("fechaHoraEstado")}, {errores1107}, "consultarHistorialEstadosComprobanteReturn", "",
         "",
         [&] {
             QString estado;
             const bool ok = HistorialEstadosComprobanteFCE(kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"), QStringLiteral("J"),
                                                            QStringLiteral("0000300000045"), estado);
             return salida(ok, estado);
         }},
        {"consultarCtaCte", leida("consultarCtaCte_DOL.xml"),
         {QStringLiteral("saldo"), QStringLiteral("saldoAceptado"), QStringLiteral("codMoneda"), QStringLiteral("cotizacionMonedaUlt"),
          QStringLiteral("estado"), QStringLiteral("tipoAcep"), QStringLiteral("opcionTransferencia")},
         {errores1107}, "ctaCte", "", "",
         [&] {
             const QString cod = QStringLiteral("FCE"), a = QStringLiteral("A"), j = QStringLiteral("J"), nro = QStringLiteral("0000300000045");
             double saldo = 0, aceptado = 0, cotizacion = 0;
             QString e, tipo, opcion;
             // The three readers are joined by &&, so the first to fail stops the rest and their
             // values stay at the start. The text returned then differs from the clean one, which
             // is enough to show the change.
             const bool ok = LeerSaldoCtaCteFCE(kCuitEmisor, cod, a, j, nro, saldo, aceptado) &&
                             LeerCotizacionCtaCteFCE(kCuitEmisor, cod, a, j, nro, cotizacion) &&
                             LeerEstadoCtaCteFCE(kCuitEmisor, cod, a, j, nro, e, tipo, opcion);
             return salida(ok, QStringLiteral("%1|%2|%3|%4|%5|%6").arg(saldo, 0, 'f', 2).arg(aceptado, 0, 'f', 2).arg(cotizacion, 0, 'f', 2).arg(e, tipo, opcion));
         }},
        {"consultarComprobantes", leida("consultarComprobantes.xml"),
         {QStringLiteral("estado"), QStringLiteral("opcionTransferencia")}, {errores1107, observacion}, "arrayComprobantes",
         "comprobante", "nroCmp",
         [&] {
             Types::ParametrosEmpresa.LongitudSucursal = 4;
             QString estado, opcion;
             const bool ok = EstadoComprobanteFCE(QStringLiteral("Receptor"), kCuitEmisor, QStringLiteral("FCE"), QStringLiteral("A"),
                                                  QStringLiteral("J"), QStringLiteral("0001200000123"), emision, estado, opcion);
             Types::ParametrosEmpresa.LongitudSucursal = 5;
             return salida(ok, estado + QLatin1Char('|') + opcion);
         }},
    };
    for (const auto& f : filas) {
        SCOPED_TRACE(f.caso);
        Senuelos::Pedido p = Senuelos::Armar(f.respuesta, f.hojas, f.agregados, f.nodo, f.entrada, f.clave);
        p.otro = Senuelos::OtroNroCmp;
        // The trace of one call: the value returned and the values read, three columns of the log
        // and the boxes in their order. Two answers count as equal when the whole text is the
        // same.
        auto huella = [&](const QString& texto) {
            servidor->Responder(200, texto);
            ui().cajas.clear();
            // Two answers are queued, so a decoy that caused one more mail question would show in
            // the text as another box.
            ui().respuestas = {Interfaz::vbNo, Interfaz::vbNo};
            // Empties the log before the call, so the row read afterwards can only be one that
            // this call wrote and not one left by the variant before it.
            base.Sql(QStringLiteral("DELETE FROM AFIPWSFE"));
            QString t = f.llamar();
            t += QLatin1Char('|') + Ultima(QStringLiteral("RESULTADO")) + QLatin1Char('|') +
                        Ultima(QStringLiteral("MOTIVO")) + QLatin1Char('|') + Ultima(QStringLiteral("DESCRIPCIONERROR"));
            for (const auto& c : ui().cajas) t += QLatin1Char('\n') + c.titulo + QStringLiteral(": ") + c.texto;
            return t.toStdString();
        };
        // Taken from the answer without decoys and used as the measure for the rest: the test does
        // not say what the right outcome is, but that the decoys do not change it.
        const std::string limpia = huella(p.respuesta);
        for (const Senuelos::Variante& v : Senuelos::Variantes(p)) EXPECT_EQ(huella(v.texto), limpia) << v.nombre.toStdString();
        // The decoys are also put in together, since several at once could lead to an outcome that
        // none of them causes alone.
        EXPECT_EQ(huella(Senuelos::Todos(p)), limpia);
    }
}
