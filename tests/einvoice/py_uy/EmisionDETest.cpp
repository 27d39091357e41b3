// Issuing a Paraguayan document end to end against the fake service (TLS
// from its test CA, the company's certificate demanded): every answer kind,
// the repeated issue after a lost answer (only the query goes out), the
// queued mode, the checks before a repeated issue, a document refused in its
// batch issued again, the receiver checked before signing, what the service
// received validated against the authority's schema, and two processes
// issuing one voucher at once. SQLite and PostgreSQL.
#include "BaseSifen.h"
#include "EmpresaSifen.h"
#include "HerramientasSifen.h"
#include "ServicioFalso.h"
#include "TablaSenuelos.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/ClsSIFENWSFE.h"
#include "einvoice/py_uy/SETWS.h"
#include "einvoice/py_uy/SETWSEmision.h"
#include "einvoice/py_uy/SETWSOperaciones.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "einvoice/EncriptaBarras.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"
#include "platform/TransporteHttp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <memory>

using namespace HerramientasSifen;
using PruebaLogs::Motor;
using Types::ParametrosEmpresa;

namespace {

// A guaraní cash invoice of one item at 10 %: 120,030, in cash 120,000.
ClsCtacliWSFE Factura(const QString& carpeta)
{
    // Each call builds the same voucher from scratch, so two calls stand for two dispatches of one
    // voucher. EnviarDE writes CDC, EstadoFisco, FecEmision and ValorQR into the object it is
    // given, hence a fresh one per attempt. Tests that need separate vouchers overwrite NROREAL,
    // keeping its 14 digits.
    ClsCtacliWSFE c;
    c.CODIGO = QStringLiteral("FCA");
    c.LETRA = QStringLiteral("A");
    c.FISCAL = QStringLiteral("E");
    c.NROREAL = QStringLiteral("00100100000006");
    c.Cai = QStringLiteral("12557693");
    c.VTOCAI = Vb::FechaOle(QDate(2026, 1, 1));
    // Whole days: the time of day is added by EnviarDE at the moment of issuing.
    c.FecEmision = Vb::FechaOle(QDate::currentDate());
    c.FECVENC = c.FecEmision;
    c.MONEDAEXPORTACION = QStringLiteral("PYG");
    c.CODIGOCUIT = QStringLiteral("RUC");
    c.CUIT = QStringLiteral("80021477-0");
    c.CodPais = QStringLiteral("586");
    c.PROVINCIA = QStringLiteral("1");
    c.CODPOSTAL = QStringLiteral("0010001");
    c.SetRAZONSOCIAL(QStringLiteral("Cliente & Asociados S.A."));
    c.SetDOMICILIO(QStringLiteral("Calle Palma 100"));
    c.SetConcepto(QStringLiteral("1"));
    c.ConceptoDescripcion = QStringLiteral("Venta de mercadería");
    c.NROREALCLI = QStringLiteral("C001");
    // The amounts must agree with each other: 120030 holds its tax, 120030 / 11 = 10911.8, rounded
    // to 10912, and 120030 - 10912 = 109118 is the taxable base. The item arrays and the per-rate
    // IVA arrays repeat these figures; a change to one needs the others changed too.
    c.TOTALML = 120030;
    c.CalcularSEDECO = true;
    c.DecimalesMonOrig = 0;
    c.DecimalesMonLocal = 0;
    c.ITCODIGO.Fijar(0, QStringLiteral("001"));
    c.ITDESCRIPCION.Fijar(0, QStringLiteral("Mouse óptico <USB>"));
    c.ITPRESENTACIONFISCO.Fijar(0, QStringLiteral("77"));
    c.ITUNIDADMEDIDA.Fijar(0, QStringLiteral("UNI"));
    c.ITCANTIDAD.Fijar(0, 1);
    c.ITPRECIO.Fijar(0, 120030);
    c.ITIMPBRUTO.Fijar(0, 120030);
    c.ITIMPORTE.Fijar(0, 120030);
    c.ITGRAVADO.Fijar(0, 109118);
    c.ITIVA.Fijar(0, 10912);
    c.SetITIVAAlic(0, 10);
    c.IVABaseImp.Fijar(0, 109118);
    c.IVAImporte.Fijar(0, 10912);
    c.SetIVAAlic(0, 10);
    c.DirectorioImagen = carpeta;
    return c;
}

bool Tablas(PruebaLogs::Base& base)
{
    bool ok = true;
    // With ok as the left operand, no statement runs after the first one that fails.
    for (const QString& sql : EmpresaSifen::Tablas()) ok = ok && base.Sql(sql);
    return ok;
}

QString Escapado(const QString& t) { return AFIPWS::ReemplazarEntidadesXML(true, t); }

// SIFEN's answer to a document query that finds the document: the
// registered rDE escaped inside xContenDE.
QString Encontrado(const QString& enviado)
{
    // Entre returns its two marks along with the text between them, so this is the whole signed
    // element. The opening mark has no closing bracket because the tag may carry attributes.
    const QString rde = Entre(enviado, QStringLiteral("<rDE"), QStringLiteral("</rDE>"));
    // The document travels as text inside another XML document, so its angle brackets must be
    // escaped or it would become part of the answer's own tree.
    return Datos(QStringLiteral("sifen_consde_422.xml")).replace(QStringLiteral("{DE}"), Escapado(rde));
}

} // namespace

// Fixture run once per database engine. The fake service and the certificate are made once for the
// suite and shared, while the database belongs to each test. SetUp points process-wide settings
// (hosts, timeouts, company, folder) at the fake service and TearDown clears them, so tests of
// this fixture cannot run at the same time inside one process.
class EmisionDE : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    static void SetUpTestSuite()
    {
        // The service has to be up first: the certificate is signed with the CA files found in its
        // folder. A failure here is kept in errorCertificado and reported by SetUp in each test.
        servidor = std::make_unique<ServicioFalso>();
        if (servidor->Iniciado() && Instalado("openssl")) errorCertificado = CertificadoEmpresa(servidor->Carpeta() + QLatin1Char('/'));
    }
    // Ends the service with the suite rather than at static destruction, when other globals may
    // already be gone.
    static void TearDownTestSuite() { servidor.reset(); }
    // The company's certificate: an RSA key (documents are signed RSA-SHA256)
    // certified by the fake service's CA for client authentication.
    static QString CertificadoEmpresa(const QString& d)
    {
        // Three runs in a fixed order, each reading what an earlier one wrote: key and request,
        // then the certificate signed by the CA, then both packed with the CA certificate into one
        // PKCS#12 file. The key is left unencrypted so that the last run needs no passphrase for
        // it; the password put on the package must be the one SetUp hands to Empresa.
        const QStringList pasos[] = {
            {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), d + QStringLiteral("empresa.key"), QStringLiteral("-out"), d + QStringLiteral("empresa.csr"),
             QStringLiteral("-subj"), QStringLiteral("/CN=EMPRESA DE PRUEBA S.A./serialNumber=RUC80069563-1")},
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), d + QStringLiteral("empresa.csr"),
             QStringLiteral("-CA"), d + QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), d + QStringLiteral("ca.key"),
             QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), d + QStringLiteral("empresa.pem"), QStringLiteral("-days"),
             QStringLiteral("30"), QStringLiteral("-extfile"), d + QStringLiteral("cliente.ext")},
            {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), d + QStringLiteral("empresa.key"),
             QStringLiteral("-in"), d + QStringLiteral("empresa.pem"), QStringLiteral("-certfile"), d + QStringLiteral("ca.pem"),
             QStringLiteral("-out"), d + QStringLiteral("empresa.p12"), QStringLiteral("-passout"), QStringLiteral("pass:clave")}};
        for (const QStringList& a : pasos) {
            const Salida s = Correr(QStringLiteral("openssl"), a);
            // The program's own output is the error returned; an empty string means success. p12
            // is set only after the three runs have succeeded.
            if (s.codigo != 0) return s.texto;
        }
        p12 = d + QStringLiteral("empresa.p12");
        return {};
    }
    void SetUp() override
    {
        // The base fixture goes first because the folder used below comes from it.
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        // Checked before the certificate: without openssl none was attempted and errorCertificado
        // is empty, so the next check would pass with no file to use.
        for (const char* p : {"openssl", "xmlsec1"})
            if (!Instalado(p)) GTEST_SKIP() << p << " is not installed";
        ASSERT_TRUE(errorCertificado.isEmpty()) << errorCertificado.toStdString();
        // The service outlives each test, so what the previous one left is cleared before the
        // client certificate is demanded for this one.
        servidor->Reiniciar();
        servidor->ExigirCertificadoCliente(true);
        QString error;
        ASSERT_TRUE(PruebaSifen::Crear(base, GetParam(), Carpeta(), &error)) << error.toStdString();
        ASSERT_TRUE(Tablas(base));
        EmpresaSifen::Empresa(p12, QStringLiteral("clave"));
        // The first host lies under .invalid, a reserved domain that does not resolve, so a call
        // that chose it would fail instead of reaching a real service. The requests these tests
        // count arrive at the second.
        SETWS::HostsActuales = {QStringLiteral("https://nadie.invalid"), servidor->Base()};
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
        // Kept short so that a lost answer costs little time. The delay set in PrimeraSinRespuesta
        // has to stay longer than the wait for a receive, or its answer would no longer be lost.
        SETWS::TiemposActuales = {300, 700, 500, 500};
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        RutinasGenerales::MailErrores = QStringLiteral("NULL");
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped or failed half way, so these are plain
        // resets that hold whether or not the settings were made. They are globals, and whatever
        // is left here would reach the next test.
        SETWS::HostsActuales = {};
        SETWS::TiemposActuales = {};
        TransporteHttp::AjustesActuales = {};
        ParametrosEmpresa = {};
        ConstantesInicio::CarpetaEmpresa.clear();
        RutinasGenerales::MailErrores.clear();
        Soporte::PruebaConUi::TearDown();
    }
    // Sets the answer for one operation from now on. It serves the queries and batches as well as
    // the direct send; answers with another HTTP status or a delay go straight to Fijar instead.
    void Responder(const QString& operacion, const QString& cuerpo) { servidor->Fijar(operacion, RespuestaRecepcion(cuerpo)); }
    // The voucher's issuing row.
    ClsSIFENWSFE Fila(const ClsCtacliWSFE& c)
    {
        // Reads the newest row for the voucher's number and the receive method, so the rows that
        // queries add for the same voucher are not picked up. If nothing is found the expectation
        // fails, but the row is still returned and the caller's own checks go on with it.
        ClsSIFENWSFE r;
        r.ConexionActiva(ConstantesInicio::ConexionGestionDatos);
        EXPECT_TRUE(r.Leer(0, false,
                           QStringLiteral("SELECT * FROM SIFENWSFE WHERE METODO='SiRecepDE' AND COMPROBANTE='") + c.NROREAL +
                               QStringLiteral("' ORDER BY ID DESC")));
        return r;
    }
    int Filas(const QString& metodo)
    {
        // Counts the rows of a method over all vouchers, not just one: a test that issues several
        // numbers sees them added together.
        return base.Valor(QStringLiteral("SELECT COUNT(*) FROM SIFENWSFE WHERE METODO='") + metodo + QLatin1Char('\'')).toInt();
    }
    // A first issue whose answer is lost (the service answers too late).
    ClsCtacliWSFE PrimeraSinRespuesta()
    {
        // The late answer is an approval: for the service the document went through, while the
        // caller saw a timeout. What remains is a row in state E with its CDC and its signed XML,
        // which is the starting point for the tests of a repeated issue.
        ServicioFalso::Respuesta tarde = ServicioFalso::Respuesta::Texto(200, Datos(QStringLiteral("sifen_recepde_aprobado.xml")));
        tarde.demora = 5;
        servidor->Fijar(SETWS::ServicioRecepDE, tarde);
        ClsCtacliWSFE c = Factura(Carpeta());
        EXPECT_FALSE(SETWS::EnviarDE(c));
        EXPECT_EQ(c.EstadoFisco, QStringLiteral("E"));
        // The timeout shows a box of its own; dropping it lets callers count just the boxes of the
        // second dispatch.
        ui().cajas.clear();
        return c;
    }
    // The voucher issued and approved: its one request carries each value
    // and its document validates against the authority's schema.
    void EmitidoValido(ClsCtacliWSFE& c, const QStringList& valores)
    {
        // Needs a service with no requests since its restart, as exactly one is expected. The
        // assertions and the skip return from this helper and not from the test that called it, so
        // it should be the last statement of a test.
        ASSERT_TRUE(SETWS::EnviarDE(c)) << Cajas();
        const auto p = servidor->Pedidos();
        ASSERT_EQ(p.size(), 1);
        const QString recibido = p[0].Texto();
        // Looked for before the schema check, so the values are still verified on a machine
        // without xmllint or the schemas.
        for (const QString& v : valores) EXPECT_TRUE(recibido.contains(v)) << v.toStdString();
        if (!Instalado("xmllint") || !HayEsquemas()) {
            if (Soporte::EnCI()) FAIL() << "xmllint and the v150 schemas are needed under CI";
            GTEST_SKIP() << "xmllint or the v150 schemas are missing";
        }
        const Salida v = Validar(Carpeta(), Unidad(recibido), QStringLiteral("siRecepDE_v150_local.xsd"));
        EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
    }
    // The boxes shown, for a failure's message.
    std::string Cajas()
    {
        // Meant to be streamed after an assertion, where GoogleTest evaluates it only on failure.
        std::string t;
        for (const auto& c : ui().cajas) t += "[" + c.titulo.toStdString() + "] " + c.texto.toStdString() + "\n";
        return t;
    }
    // Static, so that one service and one key pair serve the whole suite.
    static std::unique_ptr<ServicioFalso> servidor;
    // An empty errorCertificado means either that the certificate was made or that it was not
    // attempted; SetUp tells the two apart by checking for openssl and for a started service
    // first.
    static QString p12, errorCertificado;
    // GoogleTest builds a new fixture object for each test, so each starts on a database of its
    // own.
    PruebaLogs::Base base;
};
std::unique_ptr<ServicioFalso> EmisionDE::servidor;
QString EmisionDE::p12;
QString EmisionDE::errorCertificado;

// Two dispatches of one voucher number. The first is posted and approved; the second starts from a
// new object that knows nothing of the first, so the stored row alone can turn it into a query.
// The counts at the end prove that no second document went out.
TEST_P(EmisionDE, ApprovedDocumentIsStoredWithItsQrAndNeverIssuedTwice)
{
    Responder(SETWS::ServicioRecepDE, Datos(QStringLiteral("sifen_recepde_aprobado.xml")));
    ClsCtacliWSFE c = Factura(Carpeta());
    // Copied beforehand because EnviarDE overwrites FecEmision with the moment of issuing; without
    // the copy the day could not be compared.
    const double dia = c.FecEmision;
    ASSERT_TRUE(SETWS::EnviarDE(c)) << Cajas();
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(c.EstadoFisco, QStringLiteral("A"));
    EXPECT_EQ(c.CDC.size(), 44);
    // the moment of issuing: the voucher's day and the current time
    EXPECT_EQ(Vb::DesdeOle(c.FecEmision), Vb::DesdeOle(dia));
    // A minute of tolerance covers the time between signing and this check.
    EXPECT_LE(std::abs(Vb::DesdeOleHora(c.FecEmision).secsTo(QDateTime::currentDateTime())), 60);
    ClsSIFENWSFE r = Fila(c);
    EXPECT_EQ(r.RESULTADO(), QStringLiteral("A"));
    EXPECT_EQ(r.TIPOWS(), QStringLiteral("S"));
    EXPECT_EQ(r.CDC(), c.CDC);
    EXPECT_EQ(r.CodigoRespuesta(), QStringLiteral("0260"));
    EXPECT_TRUE(r.XMLEnviado().contains(QStringLiteral("<Signature")));
    EXPECT_TRUE(r.XMLDEVUELTO().contains(QStringLiteral("Aprobado")));
    auto p = servidor->Pedidos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].ruta, SETWS::RutaRecepDE);
    // The row must keep exactly the text posted: a later dispatch and the query answers built
    // below both start from it.
    EXPECT_EQ(p[0].Texto(), r.XMLEnviado());
    // Shows that the company's certificate was presented in the TLS handshake, not just
    // configured.
    EXPECT_FALSE(p[0].certificadoCliente.isEmpty());
    // what the service received is a document of today the authority's schemas take
    EXPECT_TRUE(p[0].Texto().contains(QStringLiteral("<dFeEmiDE>") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_TRUE(p[0].Texto().contains(QStringLiteral("<dBasExe>0</dBasExe>")));
    if (Instalado("xmllint") && HayEsquemas()) {
        // Two validations of one request: first the document by itself, then the whole rEnviDe
        // element that carries it, each against its own schema.
        Salida v = Validar(Carpeta(), Unidad(p[0].Texto()), QStringLiteral("siRecepDE_v150_local.xsd"));
        EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
        v = Validar(Carpeta(), Entre(p[0].Texto(), QStringLiteral("<rEnviDe"), QStringLiteral("</rEnviDe>")),
                    QStringLiteral("WS_SiRecepDE_v150.xsd"));
        EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
    } else if (Soporte::EnCI()) {
        ADD_FAILURE() << "xmllint and the v150 schemas are needed under CI";
    }
    EXPECT_TRUE(c.ValorQR.contains(QStringLiteral("cHashQR=")));
    // the QR image reads back as the QR text
    if (Instalado("zbarimg")) {
        // The folder is this test's own, so exactly one image is expected. With --raw zbarimg
        // prints the bare text without the symbol type in front, and trimming removes its final
        // line break.
        const QStringList imagenes = QDir(Carpeta()).entryList({QStringLiteral("*-QR.bmp")});
        ASSERT_EQ(imagenes.size(), 1);
        const Salida s = Correr(QStringLiteral("zbarimg"),
                                 {QStringLiteral("--nodbus"), QStringLiteral("--raw"), QStringLiteral("-q"), Carpeta() + imagenes[0]});
        EXPECT_EQ(s.texto.trimmed(), c.ValorQR);
    }

    // dispatched again: the query finds it identical, nothing is posted but the query
    const QString cdc = c.CDC;
    // The stored moment of the first issue. The second dispatch must hand this one back and not
    // the current time, since it is the date inside the registered document.
    const double emision = r.FechaEmision();
    Responder(SETWS::ServicioConsDE, Encontrado(r.XMLEnviado()));
    ClsCtacliWSFE otra = Factura(Carpeta());
    ASSERT_TRUE(SETWS::EnviarDE(otra)) << Cajas();
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(otra.CDC, cdc);
    EXPECT_DOUBLE_EQ(otra.FecEmision, emision);
    // The row was already approved, so its letter stays A. When the first answer was lost, the
    // same query gives C instead.
    EXPECT_EQ(otra.EstadoFisco, QStringLiteral("A"));
    EXPECT_EQ(servidor->Cuenta(SETWS::ServicioRecepDE), 1);
    EXPECT_EQ(servidor->Cuenta(SETWS::ServicioConsDE), 1);
    EXPECT_EQ(Fila(c).RESULTADO(), QStringLiteral("A"));
    EXPECT_EQ(Filas(SETWS::ServicioRecepDE), 1);
    EXPECT_EQ(Filas(SETWS::ServicioConsDE), 1);
}

TEST_P(EmisionDE, EveryAnswerKindGivesItsLetterAndBoxes)
{
    // One answer of the service and what it must leave: the return value, the letter on voucher
    // and row, the number of boxes, and the result code kept in the row.
    struct Caso {
        const char* nombre;
        QString respuesta;
        bool resultado;
        const char* letra;
        size_t cajas;
        const char* codigo;
    };
    // An answer without a recognised state is an error, E, and not a refusal, R. A refusal with no
    // results shows no box, as there is no code to report. The prefixed variants must give the
    // same outcome as their plain forms.
    const Caso casos[] = {
        {"approved", Datos(QStringLiteral("sifen_recepde_aprobado.xml")), true, "A", 0, "0260"},
        {"observed", Datos(QStringLiteral("sifen_recepde_observado.xml")), true, "O", 0, "1004"},
        {"rejected", Datos(QStringLiteral("sifen_recepde_rechazado.xml")), false, "R", 3, "1000"},
        {"rejected without results", Datos(QStringLiteral("sifen_recepde_rechazado_sin_resultados.xml")), false, "R", 0, ""},
        {"no state", Datos(QStringLiteral("sifen_recepde_sin_estado.xml")), false, "E", 1, "0160"},
        // the results read by local names, whatever prefix the answer gives them
        {"observed with other prefixes", Forma(Datos(QStringLiteral("sifen_recepde_observado.xml")), 2), true, "O", 0, "1004"},
        {"rejected in the default namespace", Forma(Datos(QStringLiteral("sifen_recepde_rechazado.xml")), 1), false, "R", 3, "1000"},
        {"rejected with other prefixes", Forma(Datos(QStringLiteral("sifen_recepde_rechazado.xml")), 2), false, "R", 3, "1000"},
    };
    int numero = 1;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ui().cajas.clear();
        Responder(SETWS::ServicioRecepDE, k.respuesta);
        ClsCtacliWSFE c = Factura(Carpeta());
        // A number per case, or the row left by the previous case would make this dispatch a
        // repeated issue. The eight cases take the endings 101 to 108, which keeps the number at
        // 14 digits.
        c.NROREAL = QStringLiteral("0010010000010") + QString::number(numero++);
        EXPECT_EQ(SETWS::EnviarDE(c), k.resultado);
        EXPECT_EQ(c.EstadoFisco, QLatin1String(k.letra));
        // Asserted rather than expected, because the lines below index into the list.
        ASSERT_EQ(ui().cajas.size(), k.cajas);
        const ClsSIFENWSFE r = Fila(c);
        EXPECT_EQ(r.RESULTADO(), QLatin1String(k.letra));
        EXPECT_EQ(r.CodigoRespuesta(), QLatin1String(k.codigo));
        if (k.cajas > 0) {
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Enviar el DE al SIFEN"));
            EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("     ¡¡¡ Solicitud Rechazada por el SIFEN !!!\r\n\r\n"
                                                                      "Código de Error = ") +
                                                       QLatin1String(k.codigo)));
            // One is subtracted because the counter has already moved on. The third case is issued
            // as 00100100000103 and its box must show 001-001-0000103: the last part is printed
            // with seven digits, not eight.
            EXPECT_TRUE(ui().cajas[0].texto.endsWith(QStringLiteral("Comprobante = 001-001-000010") + QString::number(numero - 1) +
                                                     QStringLiteral("\r\nCodigo = FCA")))
                << ui().cajas[0].texto.toStdString();
            EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSSIFENResp") + QString::number(r.ID()) + QStringLiteral(".xml")));
        }
    }
}

// An approval's answer carrying each state given, in one of the shapes the
// service writes.
static QString RespuestaDE(int forma, const QStringList& estados)
{
    QString estado;
    // Puts one state element per entry where the template had a single one; an empty string gives
    // an empty element, which is a case of its own.
    for (const QString& e : estados) estado += QStringLiteral("<ns2:dEstRes>") + e + QStringLiteral("</ns2:dEstRes>");
    // Forma comes last: the replacement looks for the ns2 prefix as the template writes it, and
    // would match nothing once the prefixes had been changed.
    return Forma(Datos(QStringLiteral("sifen_recepde_aprobado.xml"))
                     .replace(QStringLiteral("<ns2:dEstRes>Aprobado</ns2:dEstRes>"), estado),
                 forma);
}

TEST_P(EmisionDE, OnlyTheAuthoritysStateWordsDecideAndOnlyWithOneValue)
{
    struct Caso {
        const char* nombre;
        int forma;
        QStringList estados;
        bool resultado;
        const char* letra;
        const char* razon;   // what the error row and box say; empty: no such box
    };
    // The state is compared without surrounding blanks, without regard to case and with or without
    // the accent. Any other word, or two different states, decides nothing and gives E. Copies
    // that are equal once trimmed, such as "Aprobado" and " Aprobado", count as one value.
    const std::vector<Caso> casos = {
        {"approved", 1, {QStringLiteral("Aprobado")}, true, "A", ""},
        {"approved, spaced and lower case", 2, {QStringLiteral(" aprobado ")}, true, "A", ""},
        {"observed on an indented line", 0, {QStringLiteral("\n      APROBADO CON OBSERVACIÓN\n    ")}, true, "O", ""},
        {"observed without the accent", 1, {QStringLiteral("Aprobado con observacion")}, true, "O", ""},
        {"rejected, spaced", 0, {QStringLiteral(" Rechazado ")}, false, "R", ""},
        {"rejected on an indented line", 2, {QStringLiteral("\n    rechazado\n  ")}, false, "R", ""},
        {"empty", 0, {QString()}, false, "E", "\"\""},
        {"pending", 1, {QStringLiteral("Pendiente")}, false, "E", "\"Pendiente\""},
        {"zero", 2, {QStringLiteral("0")}, false, "E", "\"0\""},
        {"NaN", 0, {QStringLiteral("NaN")}, false, "E", "\"NaN\""},
        {"approved, then rejected", 1, {QStringLiteral("Aprobado"), QStringLiteral("Rechazado")}, false, "E", "más de un estado"},
        {"rejected, then approved", 0, {QStringLiteral("Rechazado"), QStringLiteral("Aprobado")}, false, "E", "más de un estado"},
        {"approved twice", 2, {QStringLiteral("Aprobado"), QStringLiteral(" Aprobado")}, true, "A", ""},
    };
    int numero = 20;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ui().cajas.clear();
        Responder(SETWS::ServicioRecepDE, RespuestaDE(k.forma, k.estados));
        ClsCtacliWSFE c = Factura(Carpeta());
        // Thirteen cases use the endings 20 to 32; the prefix has room for exactly two digits.
        c.NROREAL = QStringLiteral("001001000000") + QString::number(numero++);
        EXPECT_EQ(SETWS::EnviarDE(c), k.resultado) << Cajas();
        EXPECT_EQ(c.EstadoFisco, QLatin1String(k.letra));
        const ClsSIFENWSFE r = Fila(c);
        EXPECT_EQ(r.RESULTADO(), QLatin1String(k.letra));
        // Read as UTF-8 because some reasons carry accented letters, which QLatin1String would
        // turn into other characters.
        const QString razon = QString::fromUtf8(k.razon);
        if (razon.isEmpty()) {
            // A decided answer, refusals included, is no error: CODIGOERROR stays 0 and the
            // outcome is told by RESULTADO alone.
            EXPECT_EQ(r.CODIGOERROR(), 0);
            continue;
        }
        EXPECT_EQ(r.CODIGOERROR(), 91);
        EXPECT_TRUE(r.DESCRIPCIONERROR().contains(razon)) << r.DESCRIPCIONERROR().toStdString();
        // a row that decides nothing keeps no code: 0260 on it reads as approved
        EXPECT_TRUE(r.CodigoRespuesta().isEmpty()) << r.CodigoRespuesta().toStdString();
        // one box with the reason: never the result codes of an approval under a refusal's header
        ASSERT_EQ(ui().cajas.size(), 1u) << Cajas();
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Enviar el DE al SIFEN"));
        EXPECT_TRUE(ui().cajas[0].texto.contains(razon)) << ui().cajas[0].texto.toStdString();
        EXPECT_TRUE(ui().cajas[0].texto.endsWith(QStringLiteral("Codigo = FCA")));
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSSIFENResp") + QString::number(r.ID()) + QStringLiteral(".xml")));
    }
}

TEST_P(EmisionDE, AnAnswerNamingAnotherDocumentIsNoOutcome)
{
    // A CDC of full length, 44 digits, so that it differs from ours in value and not in form. In
    // the answers below kCdcGrabado marks our document: the cases that keep it count as ours, and
    // those that put this one in its place as another's.
    const QString otro = QStringLiteral("01800695631001001000000612026121411234567899");
    const QString aprobado = Datos(QStringLiteral("sifen_recepde_aprobado.xml"));
    const QString rechazado = Datos(QStringLiteral("sifen_recepde_rechazado.xml"));
    const QString id = QStringLiteral("<ns2:Id>") + kCdcGrabado + QStringLiteral("</ns2:Id>");
    // the protocol of an answer, to put beside another's
    auto protocolo = [](const QString& t) {
        const QString fin = QStringLiteral("</ns2:rProtDe>");
        // The end position includes the closing tag, so the piece cut out is a complete element
        // that can be placed beside another one.
        const qsizetype i = t.indexOf(QStringLiteral("<ns2:rProtDe>")), f = t.indexOf(fin) + fin.size();
        return t.mid(i, f - i);
    };
    auto junto = [&](const QString& t, const QString& segundo) {
        // Works on a copy because replace edits in place, and the same template serves several
        // cases.
        return QString(t).replace(QStringLiteral("</ns2:rProtDe>"), QStringLiteral("</ns2:rProtDe>") + segundo);
    };
    struct Caso {
        const char* nombre;
        QString respuesta;
        const char* letra;
        const char* razon;   // in the row and the one box; empty: the answer is ours
        const char* codigo;  // the result code the row keeps
    };
    // The order of precedence the cases fix: an Id that is not ours beats any state; a missing Id
    // spoils an approval but leaves a refusal standing; an empty Id beside ours is ignored; and
    // two protocols of ours must agree both in state and in results.
    const std::vector<Caso> casos = {
        {"another CDC approved", QString(aprobado).replace(kCdcGrabado, otro), "E", "(Id): se envió", ""},
        // what a careless service answers: another document's refusal under "Aprobado"
        {"another CDC's refusal stated approved",
         QString(rechazado).replace(kCdcGrabado, otro).replace(QStringLiteral(">Rechazado<"), QStringLiteral(">Aprobado<")), "E",
         "(Id): se envió", ""},
        {"another CDC refused", QString(rechazado).replace(kCdcGrabado, otro), "E", "(Id): se envió", ""},
        {"ours and another", QString(aprobado).replace(id, id + QStringLiteral("<ns2:Id>") + otro + QStringLiteral("</ns2:Id>")),
         "E", "valores distintos en Id", ""},
        {"ours with other prefixes", Forma(aprobado, 2), "A", "", "0260"},
        {"ours, spaced", QString(aprobado).replace(kCdcGrabado, QStringLiteral(" ") + kCdcGrabado + QStringLiteral("\n")), "A", "", "0260"},
        // an approval is of the document it names: one that names none (the
        // Id left out, or empty, as in the three countries) is no approval,
        // as at the events, and lends the row no code; the next attempt asks for the CDC
        {"no Id", QString(aprobado).remove(id), "E", "no trae Id", ""},
        {"an empty Id", QString(aprobado).replace(id, QStringLiteral("<ns2:Id> </ns2:Id>")), "E", "no trae Id", ""},
        {"ours and an empty Id", QString(aprobado).replace(id, id + QStringLiteral("<ns2:Id></ns2:Id>")), "A", "", "0260"},
        // a refusal of the message may name no document: it stays a refusal
        {"a refusal naming no document", QString(rechazado).remove(id), "R", "", "1000"},
        // two protocols of ours that disagree decide nothing, and lend the
        // row no code or message of one of them
        {"ours approved and ours refused", junto(aprobado, protocolo(rechazado)), "E", "más de un estado distinto", ""},
        {"ours approved twice with other results",
         junto(aprobado, protocolo(aprobado).replace(QStringLiteral(">0260<"), QStringLiteral(">0422<"))), "E", "resultados distintos", ""},
    };
    int numero = 40;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ui().cajas.clear();
        Responder(SETWS::ServicioRecepDE, k.respuesta);
        ClsCtacliWSFE c = Factura(Carpeta());
        // Twelve cases, endings 40 to 51, one voucher each.
        c.NROREAL = QStringLiteral("001001000000") + QString::number(numero++);
        const QString letra = QString::fromLatin1(k.letra);
        // In this table success is the letter A alone; no case expects an observed approval.
        const bool aprobada = letra == QLatin1String("A");
        EXPECT_EQ(SETWS::EnviarDE(c), aprobada) << Cajas();
        EXPECT_EQ(c.EstadoFisco, letra);
        const ClsSIFENWSFE r = Fila(c);
        EXPECT_EQ(r.RESULTADO(), letra);
        EXPECT_EQ(r.CodigoRespuesta(), QLatin1String(k.codigo));
        if (aprobada || letra == QLatin1String("R")) {
            EXPECT_EQ(r.CODIGOERROR(), 0);
            // One check for both outcomes: an approval must show no box and a refusal must show at
            // least one.
            EXPECT_EQ(ui().cajas.empty(), aprobada) << Cajas();
            continue;
        }
        // the field, the value sent and the value received; the whole answer kept
        const QString razon = QString::fromUtf8(k.razon);
        EXPECT_EQ(r.CODIGOERROR(), 91);
        EXPECT_TRUE(r.DESCRIPCIONERROR().contains(razon)) << r.DESCRIPCIONERROR().toStdString();
        // For a mismatch the description has to quote both values, the CDC sent and the one
        // received, so that the row is enough to tell which document answered.
        if (razon.startsWith(QLatin1String("(Id)"))) {
            EXPECT_TRUE(r.DESCRIPCIONERROR().contains(QLatin1Char('"') + c.CDC + QStringLiteral("\" y la respuesta trae \"") + otro))
                << r.DESCRIPCIONERROR().toStdString();
        }
        // Proves that the answer was stored whole even though it was not accepted. Cases without
        // the foreign CDC have no such mark, so the state element is looked for instead.
        EXPECT_TRUE(r.XMLDEVUELTO().contains(k.respuesta.contains(otro) ? otro : QStringLiteral("dEstRes")));
        EXPECT_EQ(ui().cajas.size(), 1u) << Cajas();
        // Ends this case only; an assertion here would leave the whole test and drop the cases
        // after it.
        if (ui().cajas.size() != 1) continue;
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Enviar el DE al SIFEN"));
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(r.DESCRIPCIONERROR())) << ui().cajas[0].texto.toStdString();
        EXPECT_TRUE(ui().cajas[0].texto.endsWith(QStringLiteral("Codigo = FCA")));
        // Both the request and the answer are left as files named with the row's ID, so a file can
        // be matched to its row.
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSSIFENEnv") + QString::number(r.ID()) + QStringLiteral(".xml")));
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("WSSIFENResp") + QString::number(r.ID()) + QStringLiteral(".xml")));
    }
}

TEST_P(EmisionDE, FaultsAndTimeOutsLeaveTheRowInErrorWithItsDocument)
{
    // Three failures that bring no usable answer: a SOAP fault, a page from a gateway, and a
    // success status with an empty body. The last shows that status 200 by itself does not count
    // as an outcome.
    for (const auto& [estado, cuerpo] : std::vector<std::pair<int, QString>>{
             {500, Datos(QStringLiteral("sifen_fault.xml"))},
             {502, QStringLiteral("<html><body><h1>Bad Gateway</h1></body></html>")},
             {200, QString()}}) {
        SCOPED_TRACE(estado);
        ui().cajas.clear();
        servidor->Fijar(SETWS::ServicioRecepDE, ServicioFalso::Respuesta::Texto(estado, cuerpo));
        ClsCtacliWSFE c = Factura(Carpeta());
        // The HTTP status doubles as the ending of the voucher number, for example 00100100000502;
        // the three differ, so each case is a first issue.
        c.NROREAL = QStringLiteral("00100100000") + QString::number(estado);
        EXPECT_FALSE(SETWS::EnviarDE(c));
        EXPECT_EQ(c.EstadoFisco, QStringLiteral("E"));
        const ClsSIFENWSFE r = Fila(c);
        EXPECT_EQ(r.RESULTADO(), QStringLiteral("E"));
        // The CDC and the signed document have to survive the failure: the service may have
        // registered the document, and the next dispatch can ask about it only by this code.
        EXPECT_EQ(r.CDC(), c.CDC);
        EXPECT_FALSE(r.DESCRIPCIONERROR().isEmpty());
        EXPECT_TRUE(r.XMLEnviado().contains(QStringLiteral("<Signature")));
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error o Respuesta al Consumir el Servicio Web del SIFEN"));
    }
}

// The second dispatch finds the row in E with a CDC, asks the service for that CDC, gets the
// signed document back and closes the same row, without signing or posting another document.
TEST_P(EmisionDE, AfterALostAnswerTheSecondDispatchPostsOnlyTheQuery)
{
    ClsCtacliWSFE primera = PrimeraSinRespuesta();
    ClsSIFENWSFE r = Fila(primera);
    EXPECT_EQ(r.RESULTADO(), QStringLiteral("E"));
    EXPECT_EQ(r.CODIGOERROR(), TransporteHttp::ErrorTiempoAgotado);
    ASSERT_EQ(r.CDC().size(), 44);
    EXPECT_EQ(servidor->Cuenta(SETWS::ServicioRecepDE), 1);

    // Built from the stored XML, so the service returns exactly the document that was sent.
    const QString encontrado = Encontrado(r.XMLEnviado());
    Responder(SETWS::ServicioConsDE, encontrado);
    ClsCtacliWSFE c = Factura(Carpeta());
    ASSERT_TRUE(SETWS::EnviarDE(c)) << Cajas();
    EXPECT_TRUE(ui().cajas.empty());
    // Still 1, the lost send: this is what rules out a duplicate at the tax authority.
    EXPECT_EQ(servidor->Cuenta(SETWS::ServicioRecepDE), 1);
    EXPECT_EQ(servidor->Cuenta(SETWS::ServicioConsDE), 1);
    EXPECT_EQ(c.CDC, r.CDC());
    // C tells an outcome recovered through the query from one received directly, which is A.
    EXPECT_EQ(c.EstadoFisco, QStringLiteral("C"));
    const ClsSIFENWSFE despues = Fila(c);
    // The row of the first attempt is completed in place; a second row for the voucher would leave
    // the first one in error. The error code goes back to 0 and REPROCESO marks how it was closed.
    EXPECT_EQ(despues.ID(), r.ID());
    EXPECT_EQ(despues.RESULTADO(), QStringLiteral("C"));
    EXPECT_EQ(despues.REPROCESO(), QStringLiteral("S"));
    EXPECT_EQ(despues.CODIGOERROR(), 0);
    EXPECT_EQ(despues.XMLDEVUELTO(), encontrado);
    // the query's own row, answered
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT RESULTADO FROM SIFENWSFE WHERE METODO='SiConsDE'")).toString(), QStringLiteral("B"));
    // the QR text is the registered document's
    EXPECT_TRUE(c.ValorQR.contains(QStringLiteral("cHashQR=")));
    // The element holds the QR text escaped for XML while ValorQR is plain, so ValorQR is escaped
    // before comparing. The first 40 characters of it are enough here.
    EXPECT_TRUE(Entre(r.XMLEnviado(), QStringLiteral("<dCarQR>"), QStringLiteral("</dCarQR>")).contains(Escapado(c.ValorQR).left(40)));
}

TEST_P(EmisionDE, QueryAnswersDecideWhetherTheDocumentIsIssuedAgain)
{
    // What the service says about the CDC of the lost send, and whether that lets a new document
    // go out. resultado and nuevoCDC are true together in this table: success comes only through a
    // new document.
    struct Caso {
        const char* nombre;
        QString respuesta;
        bool resultado;
        int envios;         // receive posts after the first
        bool nuevoCDC;
    };
    // Only a clear 420 allows a new document. Everything doubtful stops the issue, because posting
    // again while the first may be registered would leave two documents for one sale.
    const Caso casos[] = {
        {"420: not at SIFEN, a new document on the same row", Datos(QStringLiteral("sifen_consde_420.xml")), true, 2, true},
        {"421: refused", Datos(QStringLiteral("sifen_consde_421.xml")), false, 1, false},
        {"an undocumented code stops as 421 does", Datos(QStringLiteral("sifen_consde_otro.xml")), false, 1, false},
        {"processing results", Datos(QStringLiteral("sifen_recepde_rechazado.xml")), false, 1, false},
        // "not there" and "found" at once: neither a second document nor an approval
        {"420 and 422 at once", Datos(QStringLiteral("sifen_consde_420.xml"))
                                    .replace(QStringLiteral("<ns2:dCodRes>0420</ns2:dCodRes>"),
                                             QStringLiteral("<ns2:dCodRes>0420</ns2:dCodRes><ns2:dCodRes>0422</ns2:dCodRes>")),
         false, 1, false},
        {"420 with other prefixes", Forma(Datos(QStringLiteral("sifen_consde_420.xml")), 2), true, 2, true},
        // copies of the response: other messages decide nothing, copies alike are one answer
        {"420 in copies with other messages", DosRespuestas(QStringLiteral("Documento No Existe en SIFEN o ha sido Rechazado"),
                                                            QStringLiteral("Documento Rechazado")),
         false, 1, false},
        {"420 in copies alike", DosRespuestas(QStringLiteral("Documento No Existe en SIFEN o ha sido Rechazado"),
                                              QStringLiteral("Documento No Existe en SIFEN o ha sido Rechazado")),
         true, 2, true},
    };
    int numero = 1;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // Forgets the requests of the previous case, so that the counts below start at zero.
        servidor->Olvidar();
        ClsCtacliWSFE primera = PrimeraSinRespuesta();
        Q_UNUSED(primera);
        const ClsSIFENWSFE antes = Fila(primera);
        Responder(SETWS::ServicioConsDE, k.respuesta);
        // Replaces the late answer that PrimeraSinRespuesta left set; otherwise a new document
        // would time out as well.
        Responder(SETWS::ServicioRecepDE, Datos(QStringLiteral("sifen_recepde_aprobado.xml")));
        ClsCtacliWSFE c = Factura(Carpeta());
        EXPECT_EQ(SETWS::EnviarDE(c), k.resultado);
        // The count runs from Olvidar and includes the lost send: 1 means that just the query
        // followed, 2 that a new document was posted.
        EXPECT_EQ(servidor->Cuenta(SETWS::ServicioRecepDE), k.envios);
        const ClsSIFENWSFE despues = Fila(c);
        EXPECT_EQ(despues.ID(), antes.ID());
        // A new document brings a new CDC but stays on the same row; when the issue is stopped,
        // the CDC of the first attempt is kept so that it can be asked for again.
        EXPECT_EQ(despues.CDC() != antes.CDC(), k.nuevoCDC);
        if (!k.resultado) {
            ASSERT_FALSE(ui().cajas.empty());
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consultar Comprobante al SIFEN"));
        }
        // the next case starts on a voucher of its own
        base.Sql(QStringLiteral("DELETE FROM SIFENWSFE"));
        ui().cajas.clear();
        ++numero;
    }
}

// After a lost answer, the query's document counts only when it is the one
// asked: its Id the CDC sent, its issuer this company. Another one stores
// nothing of it (no state, no QR): error 91 on the query's row, one box.
TEST_P(EmisionDE, AQueriedDocumentOfAnotherCdcOrIssuerIsNotTaken)
{
    const QString otroCdc = QStringLiteral("01800695631001001000000612026121411234567899");
    struct Caso {
        const char* nombre;
        // Turns the document we sent into the one the service returns. It receives the CDC and the
        // issuer's number as they appear in that document, so each change hits a known place.
        std::function<QString(QString rde, const QString& cdc, const QString& ruc)> cambio;
        const char* razon;   // empty: ours
    };
    const std::vector<Caso> casos = {
        {"another CDC and issuer, all else equal",
         [&](QString t, const QString& cdc, const QString& ruc) {
             return t.replace(QStringLiteral("Id=\"") + cdc, QStringLiteral("Id=\"") + otroCdc)
                 .replace(QStringLiteral("<dRucEm>") + ruc, QStringLiteral("<dRucEm>80012345"));
         },
         "(Id del DE): se envió"},
        {"another issuer", [&](QString t, const QString&, const QString& ruc) {
             return t.replace(QStringLiteral("<dRucEm>") + ruc, QStringLiteral("<dRucEm>80012345"));
         },
         "(dRucEm): se envió"},
        {"two issuers", [&](QString t, const QString&, const QString& ruc) {
             // The foreign number is placed in a complete element before ours, and the closing tag
             // already in the text then closes ours: the result is two well-formed dRucEm elements
             // side by side.
             return t.replace(QStringLiteral("<dRucEm>") + ruc,
                              QStringLiteral("<dRucEm>80012345</dRucEm><dRucEm>") + ruc);
         },
         "valores distintos en dRucEm"},
        {"no Id", [&](QString t, const QString& cdc, const QString&) {
             return t.replace(QStringLiteral(" Id=\"") + cdc + QLatin1Char('"'), QString());
         },
         "no trae Id del DE"},
        // the document ours, its QR another's: the QR is never stored on ours
        {"the QR names another CDC", [&](QString t, const QString& cdc, const QString&) {
             // The leading semicolon picks the Id inside the QR address, where the ampersand
             // before it is written as an entity; the attribute of the document itself stays
             // untouched.
             return t.replace(QStringLiteral(";Id=") + cdc, QStringLiteral(";Id=") + otroCdc);
         },
         "(Id del QR): se envió"},
        {"the QR names two CDCs", [&](QString t, const QString& cdc, const QString&) {
             return t.replace(QStringLiteral(";Id=") + cdc, QStringLiteral(";Id=") + cdc + QStringLiteral("&amp;Id=") + otroCdc);
         },
         "valores distintos en Id del QR"},
        {"no QR", [&](QString t, const QString&, const QString&) {
             // Entre returns the marks too, so the whole group disappears and not just its
             // content.
             return t.remove(Entre(t, QStringLiteral("<gCamFuFD>"), QStringLiteral("</gCamFuFD>")));
         },
         "no trae Id del QR"},
        {"ours, the issuer zero-filled and the Id spaced", [&](QString t, const QString& cdc, const QString& ruc) {
             // Differences of form alone must not turn our document away: a leading zero in the
             // issuer's number and a blank in the Id leave both values the same.
             return t.replace(QStringLiteral("<dRucEm>") + ruc, QStringLiteral("<dRucEm>0") + ruc)
                 .replace(QStringLiteral("Id=\"") + cdc, QStringLiteral("Id=\" ") + cdc);
         },
         ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        servidor->Olvidar();
        ClsCtacliWSFE primera = PrimeraSinRespuesta();
        const ClsSIFENWSFE antes = Fila(primera);
        const QString enviado = antes.XMLEnviado();
        // Entre keeps its marks, so both tags are stripped to get the bare number.
        const QString ruc = Entre(enviado, QStringLiteral("<dRucEm>"), QStringLiteral("</dRucEm>"))
                                .remove(QStringLiteral("<dRucEm>")).remove(QStringLiteral("</dRucEm>"));
        // An empty number would make the replacements match the bare tag, and the cases would no
        // longer test what their names say.
        ASSERT_FALSE(ruc.isEmpty());
        const QString respuesta = Encontrado(k.cambio(enviado, antes.CDC(), ruc));
        // Guards the table itself: a replacement that matched nothing would send our own document
        // back, and the case would test nothing.
        ASSERT_NE(respuesta, Encontrado(enviado));
        Responder(SETWS::ServicioConsDE, respuesta);
        ui().cajas.clear();
        ClsCtacliWSFE c = Factura(Carpeta());
        const bool nuestra = QString::fromLatin1(k.razon).isEmpty();
        EXPECT_EQ(SETWS::EnviarDE(c), nuestra) << Cajas();
        // A doubtful answer is no reason to post again: the lost send remains the only receive.
        EXPECT_EQ(servidor->Cuenta(SETWS::ServicioRecepDE), 1);
        const ClsSIFENWSFE despues = Fila(c);
        EXPECT_EQ(despues.ID(), antes.ID());
        EXPECT_EQ(despues.CDC(), antes.CDC());
        if (nuestra) {
            EXPECT_EQ(despues.RESULTADO(), QStringLiteral("C"));
            EXPECT_TRUE(ui().cajas.empty()) << Cajas();
        } else {
            // nothing of that document on ours
            EXPECT_EQ(despues.RESULTADO(), QStringLiteral("E"));
            EXPECT_TRUE(c.ValorQR.isEmpty());
            EXPECT_NE(c.EstadoFisco, QStringLiteral("C"));
            const QString razon = QString::fromUtf8(k.razon);
            // Shared tail of three reads. It can do without the voucher number because the table
            // is emptied after each case, leaving a single query row.
            const QString consulta = QStringLiteral(" FROM SIFENWSFE WHERE METODO='SiConsDE'");
            EXPECT_EQ(base.Valor(QStringLiteral("SELECT RESULTADO") + consulta).toString(), QStringLiteral("E"));
            EXPECT_EQ(base.Valor(QStringLiteral("SELECT CODIGOERROR") + consulta).toInt(), 91);
            const QString descripcion = base.Valor(QStringLiteral("SELECT DESCRIPCIONERROR") + consulta).toString();
            EXPECT_TRUE(descripcion.contains(razon)) << descripcion.toStdString();
            if (razon.startsWith(QLatin1String("(Id del DE)"))) {
                EXPECT_TRUE(descripcion.contains(antes.CDC() + QStringLiteral("\" y la respuesta trae \"") + otroCdc))
                    << descripcion.toStdString();
            }
            ASSERT_EQ(ui().cajas.size(), 1u) << Cajas();
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Consultar Comprobante al SIFEN"));
            EXPECT_TRUE(ui().cajas[0].texto.contains(descripcion));
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
        }
        // All cases use the same voucher number, so this one's rows must go before the next makes
        // its first issue.
        base.Sql(QStringLiteral("DELETE FROM SIFENWSFE"));
    }
}

TEST_P(EmisionDE, ChangedVoucherIsNotTakenForTheRegisteredDocument)
{
    ClsCtacliWSFE primera = PrimeraSinRespuesta();
    Responder(SETWS::ServicioConsDE, Encontrado(Fila(primera).XMLEnviado()));
    ClsCtacliWSFE c = Factura(Carpeta());
    // The date is a day count, so one more is the following day.
    c.FecEmision += 1;
    // Only the base changes; TOTALML is still 120030. A box about the total is expected all the
    // same, so the total compared follows the subtotals: 109218 + 10912 = 120130 against 120030.
    c.IVABaseImp.Fijar(0, 109218);   // 100 more in the 10 % subtotal
    EXPECT_FALSE(SETWS::EnviarDE(c));
    // Each difference gets its own box, in the order date, subtotal, total: the check goes on
    // after the first one it finds.
    ASSERT_EQ(ui().cajas.size(), 3u);
    for (const auto& caja : ui().cajas) EXPECT_EQ(caja.titulo, QStringLiteral("Control de Datos de Reproceso"));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("La fecha de emisión del comprobante no coincide")));
    EXPECT_TRUE(ui().cajas[1].texto.startsWith(QStringLiteral("El subtotal del IVA al 10% del comprobante no coincide")));
    EXPECT_TRUE(ui().cajas[2].texto.startsWith(QStringLiteral("El TOTAL del comprobante no coincide")));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Número de Comprobante..............: 001-001-0000006")));
    EXPECT_EQ(servidor->Cuenta(SETWS::ServicioRecepDE), 1);
    // The registered document stays on the row untouched by the refused comparison.
    EXPECT_EQ(Fila(c).CDC(), Fila(primera).CDC());
}

TEST_P(EmisionDE, QueuedModePostsNothing)
{
    // N selects the queued mode: the document is signed and stored but not posted, and the row is
    // marked A in TIPOWS where a direct send has S. TearDown resets the parameter.
    ParametrosEmpresa.WSSincronico = QStringLiteral("N");
    ClsCtacliWSFE c = Factura(Carpeta());
    ASSERT_TRUE(SETWS::EnviarDE(c)) << Cajas();
    EXPECT_EQ(c.EstadoFisco, QStringLiteral("N"));
    ClsSIFENWSFE r = Fila(c);
    EXPECT_EQ(r.TIPOWS(), QStringLiteral("A"));
    EXPECT_EQ(r.RESULTADO(), QStringLiteral("N"));
    EXPECT_EQ(r.CDC(), c.CDC);
    // again: compared with what was queued, still nothing posted
    ClsCtacliWSFE otra = Factura(Carpeta());
    ASSERT_TRUE(SETWS::EnviarDE(otra));
    // The second dispatch takes over the CDC already queued; a new one would mean a second
    // document waiting for the batch.
    EXPECT_EQ(otra.CDC, c.CDC);
    EXPECT_EQ(otra.EstadoFisco, QStringLiteral("N"));
    // No request at all, not even a query: the document has not left, so the service cannot know
    // it.
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(Filas(SETWS::ServicioRecepDE), 1);
}

TEST_P(EmisionDE, UnroundedAmountsReachTheServiceWithinTheirSchemaTypes)
{
    Responder(SETWS::ServicioRecepDE, Datos(QStringLiteral("sifen_recepde_aprobado.xml")));
    ClsCtacliWSFE c = Factura(Carpeta());
    // The rate is written with 4 decimals, 7312.45678 as 7312.4568, and so is the quantity,
    // 1.23456 as 1.2346. The price, 35000 / 3, gets 8 decimals. The expected base comes from the
    // unrounded quantity: 1.23456 x 35000 / 3 = 14403.2, and 14403.2 / 1.1 = 13093.81818182. From
    // 1.2346 it would be 13094.24.
    c.MONEDAEXPORTACION = QStringLiteral("USD");
    c.Cotizacion = 7312.45678;
    c.DecimalesMonOrig = 2;
    EmpresaSifen::ItemSinRedondear(c, 0, 1.23456, 35000.0 / 3);
    EmitidoValido(c, {QStringLiteral("<dTiCam>7312.4568</dTiCam>"), QStringLiteral("<dCantProSer>1.2346</dCantProSer>"),
                      QStringLiteral("<dPUniProSer>11666.66666667</dPUniProSer>"),
                      QStringLiteral("<dBasGravIVA>13093.81818182</dBasGravIVA>")});
}

TEST_P(EmisionDE, ReceiverFieldTheSchemaRefusesStopsTheDocumentBeforeSigning)
{
    // ajuste spoils one receiver field of a valid invoice; campo is the schema's name for it,
    // which the box must contain so that the user knows what to correct.
    struct Caso {
        const char* nombre;
        std::function<void(ClsCtacliWSFE&)> ajuste;
        const char* campo;
    };
    const std::vector<Caso> casos = {
        {"a name under 4 characters", [](ClsCtacliWSFE& c) { c.SetRAZONSOCIAL(QStringLiteral("ABC")); }, "(dNomRec)"},
        // three characters in four UTF-16 units: the schema counts characters
        {"a name of 3 characters, one an emoji", [](ClsCtacliWSFE& c) { c.SetRAZONSOCIAL(QStringLiteral("A\U0001F600B")); },
         "(dNomRec)"},
        {"a RUC under 3 digits", [](ClsCtacliWSFE& c) { c.CUIT = QStringLiteral("12-3"); }, "(dRucRec)"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ui().cajas.clear();
        ClsCtacliWSFE c = Factura(Carpeta());
        k.ajuste(c);
        EXPECT_FALSE(SETWS::EnviarDE(c));
        ASSERT_EQ(ui().cajas.size(), 1u) << Cajas();
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Enviar el DE al SIFEN"));
        EXPECT_TRUE(ui().cajas[0].texto.contains(QLatin1String(k.campo))) << ui().cajas[0].texto.toStdString();
        // The check comes before the code is made, so a refused voucher carries no CDC.
        EXPECT_TRUE(c.CDC.isEmpty());
    }
    // Counted once after all the cases, and over rows of any method: none of them may have stored
    // or sent anything. This is also why the cases can share a voucher number.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM SIFENWSFE")).toInt(), 0);
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
}

TEST_P(EmisionDE, LengthsCountCharactersAsTheSchemaDoes)
{
    // This character takes two UTF-16 units, and Qt's lengths count units. Cutting the description
    // at 120 units would split it in half and leave invalid text; counted in characters, 119
    // letters plus this one make exactly 120 and the two trailing letters are dropped.
    const QString emoji = QStringLiteral("\U0001F600");
    Responder(SETWS::ServicioRecepDE, Datos(QStringLiteral("sifen_recepde_aprobado.xml")));
    ClsCtacliWSFE c = Factura(Carpeta());
    // four characters in five UTF-16 units: a valid name
    c.SetRAZONSOCIAL(QStringLiteral("Ñu") + emoji + QStringLiteral("s"));
    // the description is cut at 120 characters: the emoji is the 120th, whole
    // (a second item: the testing mode writes its own text in the first)
    c.ITDESCRIPCION.Fijar(1, QString(119, QLatin1Char('x')) + emoji + QStringLiteral("zz"));
    EmpresaSifen::ItemSinRedondear(c, 1, 1, 1100);
    // a customer code of 15 characters in 16 units is written; a telephone is
    // cut at 15 characters, the emoji whole
    c.NROREALCLI = QStringLiteral("C1234567890123") + emoji;
    // Sixteen characters: 14 digits, the emoji and a final 0. The cut at 15 drops the 0.
    c.TELEFONO = QStringLiteral("59521123456789") + emoji + QStringLiteral("0");
    EmitidoValido(c, {QStringLiteral("<dNomRec>Ñu") + emoji + QStringLiteral("s</dNomRec>"),
                      QStringLiteral("<dDesProSer>") + QString(119, QLatin1Char('x')) + emoji + QStringLiteral("</dDesProSer>"),
                      QStringLiteral("<dCodCliente>C1234567890123") + emoji + QStringLiteral("</dCodCliente>"),
                      QStringLiteral("<dTelRec>59521123456789") + emoji + QStringLiteral("</dTelRec>")});
}

TEST_P(EmisionDE, DocumentRefusedInItsBatchIsIssuedAgainFromTheCorrectedVoucher)
{
    // Follows one row through its states: N when queued, V when its batch is received, R when the
    // batch result refuses it, then N, V and A for the corrected document. Each step depends on
    // the state the previous one saved.
    ParametrosEmpresa.WSSincronico = QStringLiteral("N");
    ClsCtacliWSFE c = Factura(Carpeta());
    ASSERT_TRUE(SETWS::EnviarDE(c)) << Cajas();
    const QString primero = c.CDC;
    const QString razon = c.RAZONSOCIALREAL();
    // the batch is received; its result refuses the document
    Responder(SETWS::ServicioRecepLoteDE, Datos(QStringLiteral("sifen_lote_300.xml")));
    ClsSIFENWSFE r = Fila(c);
    ASSERT_TRUE(SETWS::EnviarLoteDE(r, razon, true)) << Cajas();
    ASSERT_EQ(r.RESULTADO(), QStringLiteral("V"));
    // The row object is saved explicitly after each batch step, because the next EnviarDE goes by
    // what the table says about the voucher and not by this object.
    ASSERT_TRUE(SETWS::GrabarRegistroSIFEN(r));
    auto resultado = [](const QString& cdc, const QString& estado, const QString& resultados) {
        // Fills two templates, the inner one first: the group with the document's CDC, state and
        // results, then the answer around it. The outcome of the document is told in the group,
        // apart from the batch's own code, so a batch that finished can still hold a refused
        // document.
        return Datos(QStringLiteral("sifen_conslote.xml"))
            .replace(QStringLiteral("{CODIGO}"), QStringLiteral("0362"))
            .replace(QStringLiteral("{MENSAJE}"), QStringLiteral("Procesamiento de lote concluido"))
            .replace(QStringLiteral("{GRUPO}"), Datos(QStringLiteral("sifen_conslote_grupo.xml"))
                                                    .replace(QStringLiteral("01800695631001001000000612021112917595714694"), cdc)
                                                    .replace(QStringLiteral("{ESTADO}"), estado)
                                                    .replace(QStringLiteral("{RESULTADOS}"), resultados));
    };
    Responder(SETWS::ServicioResultLoteDE,
              resultado(primero, QStringLiteral("Rechazado"),
                        QStringLiteral("<ns2:gResProc><ns2:dCodRes>1311</ns2:dCodRes><ns2:dMsgRes>Nombre del receptor no "
                                       "corresponde</ns2:dMsgRes></ns2:gResProc>")));
    ASSERT_TRUE(SETWS::ConsultarLote(r, razon, false)) << Cajas();
    ASSERT_EQ(r.RESULTADO(), QStringLiteral("R"));
    ASSERT_TRUE(SETWS::GrabarRegistroSIFEN(r));
    ASSERT_TRUE(ui().cajas.empty()) << Cajas();

    // the corrected voucher, under a new stamping: a new document, under the code its fields now give
    ClsCtacliWSFE corregido = Factura(Carpeta());
    corregido.SetRAZONSOCIAL(QStringLiteral("Cliente Corregido S.A."));
    // The stamping number is also changed, so that the test can tell whether the new document was
    // built from the voucher's current fields or copied from the refused one.
    corregido.Cai = QStringLiteral("12557694");
    ASSERT_TRUE(SETWS::EnviarDE(corregido)) << Cajas();
    EXPECT_TRUE(ui().cajas.empty()) << Cajas();
    EXPECT_EQ(corregido.EstadoFisco, QStringLiteral("N"));
    ASSERT_EQ(corregido.CDC.size(), 44);
    EXPECT_NE(corregido.CDC, primero);
    ClsSIFENWSFE nuevo = Fila(corregido);
    // The refused row is used again: the voucher keeps one row, now with another CDC and no batch
    // number. If the old batch number stayed, the new document would be asked for in a batch that
    // never held it.
    EXPECT_EQ(nuevo.ID(), r.ID());
    EXPECT_EQ(nuevo.CDC(), corregido.CDC);
    EXPECT_EQ(nuevo.RESULTADO(), QStringLiteral("N"));
    EXPECT_TRUE(nuevo.LOTE().isEmpty());
    EXPECT_TRUE(nuevo.XMLEnviado().contains(QStringLiteral("<dNomRec>Cliente Corregido S.A.</dNomRec>")));
    EXPECT_TRUE(nuevo.XMLEnviado().contains(QStringLiteral("<dNumTim>12557694</dNumTim>")));
    EXPECT_TRUE(nuevo.XMLEnviado().contains(QStringLiteral("<DE Id=\"") + corregido.CDC + QLatin1Char('"')));

    // it goes out in a batch of its own, whose result is asked for
    Responder(SETWS::ServicioRecepLoteDE,
              Datos(QStringLiteral("sifen_lote_300.xml")).replace(QStringLiteral("6158012934718267"), QStringLiteral("6158012934718299")));
    // This batch gets a number of its own, so that the later query shows which of the two it asked
    // for.
    ASSERT_TRUE(SETWS::EnviarLoteDE(nuevo, corregido.RAZONSOCIALREAL(), true)) << Cajas();
    EXPECT_EQ(nuevo.RESULTADO(), QStringLiteral("V"));
    EXPECT_EQ(nuevo.LOTE(), QStringLiteral("6158012934718299"));
    QList<ServicioFalso::Pedido> lotes;
    // Requests of other kinds are in the same list, so the batches are picked out by path; they
    // are in order of arrival, and the second belongs to the corrected document.
    for (const auto& p : servidor->Pedidos())
        if (p.ruta == SETWS::RutaRecepLoteDE) lotes << p;
    ASSERT_EQ(lotes.size(), 2);
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(lotes[1].Texto()));
    QByteArray zip;
    qint32 n = 0;
    QString descripcion;
    // The batch carries its documents as a ZIP file in Base64, so the content has to be unpacked
    // before the CDC can be looked for.
    ASSERT_TRUE(EncriptaBarras::Base64Decode(d.Texto(QStringLiteral("/soap:Envelope/soap:Body/rEnvioLote/xDE")), zip, n, descripcion));
    if (Instalado("unzip")) {
        const QString ruta = Carpeta() + QStringLiteral("segundo.zip");
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip);
        f.close();
        // With -p the content goes to standard output and no file is extracted. The archive is
        // written to disk first because unzip reads it by name.
        const Salida x = Correr(QStringLiteral("unzip"), {QStringLiteral("-p"), ruta});
        EXPECT_TRUE(x.texto.contains(QStringLiteral("<DE Id=\"") + corregido.CDC + QLatin1Char('"'))) << x.texto.toStdString();
    }
    ASSERT_TRUE(SETWS::GrabarRegistroSIFEN(nuevo));
    // An approval needs no result entries, so that part of the group is left empty.
    Responder(SETWS::ServicioResultLoteDE, resultado(corregido.CDC, QStringLiteral("Aprobado"), QString()));
    ASSERT_TRUE(SETWS::ConsultarLote(nuevo, corregido.RAZONSOCIALREAL(), false)) << Cajas();
    EXPECT_EQ(nuevo.RESULTADO(), QStringLiteral("A"));
    QList<ServicioFalso::Pedido> consultas;
    for (const auto& p : servidor->Pedidos())
        if (p.ruta == SETWS::RutaResultLoteDE) consultas << p;
    // One query per batch: the refused one and this one.
    ASSERT_EQ(consultas.size(), 2);
    EXPECT_TRUE(consultas[1].Texto().contains(QStringLiteral("<dProtConsLote>6158012934718299</dProtConsLote>")));
}

TEST_P(EmisionDE, QueuedDollarDocumentIsComparedAtTheRateItWrites)
{
    ParametrosEmpresa.WSSincronico = QStringLiteral("N");
    // A function rather than a copy, because EnviarDE changes the voucher it gets and the second
    // dispatch must start from the same unissued data.
    auto dolares = [&] {
        ClsCtacliWSFE c = Factura(Carpeta());
        c.MONEDAEXPORTACION = QStringLiteral("USD");
        c.Cotizacion = 7312.45678;
        c.DecimalesMonOrig = 2;
        // The amount is large so that the rounding of the rate shows: 1,000,000 x 7312.45678 =
        // 7,312,456,780 guaraníes, but at the written rate of 7312.4568 it is 7,312,456,800. A
        // comparison at the full rate would find a difference of 20 and refuse the voucher's own
        // document.
        EmpresaSifen::ItemSinRedondear(c, 0, 1, 1000000);
        return c;
    };
    ClsCtacliWSFE c = dolares();
    ASSERT_TRUE(SETWS::EnviarDE(c)) << Cajas();
    // the total in guaraníes at 7312.4568, as written: the same voucher again is the queued document
    ClsCtacliWSFE otra = dolares();
    ASSERT_TRUE(SETWS::EnviarDE(otra)) << Cajas();
    EXPECT_TRUE(ui().cajas.empty()) << Cajas();
    EXPECT_EQ(otra.CDC, c.CDC);
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
}

TEST_P(EmisionDE, VouchersOutsideTheSchemeOrWithoutAPlaceWriteNothing)
{
    // Two refusals that happen before anything is stored: a voucher code unknown to the scheme,
    // and a postal code for which no department, district and city are found.
    ClsCtacliWSFE nota = Factura(Carpeta());
    nota.CODIGO = QStringLiteral("NOEXISTE");
    EXPECT_FALSE(SETWS::EnviarDE(nota));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Comprobante no incluido en la emisión electrónica de comprobantes !!!\r\n\r\n"
                                                  "Consulte con su asesor técnico."));
    ClsCtacliWSFE lejos = Factura(Carpeta());
    lejos.CODPOSTAL = QStringLiteral("0990099");
    EXPECT_FALSE(SETWS::EnviarDE(lejos));
    // The boxes of the first voucher are still in the list, so the last one is read.
    EXPECT_EQ(ui().cajas.back().titulo, QStringLiteral("Validación Departamento, Distrito y Ciudad"));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM SIFENWSFE")).toInt(), 0);
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
}

// ---------------------------------------------------------------------------
// Two processes issuing one voucher at once.

namespace {

// Body of each child process. No fixture runs there, so the company, the folder and the mode are
// set again from the environment, and the database the parent created is opened rather than made.
// Hosts are not set, as the queued mode posts nothing.
int TrabajadorEmision()
{
    Soporte::EntornoGuionado entorno;
    PruebaLogs::Base base;
    QString error;
    if (!base.Abrir(PruebaLogs::MotorDeNombre(qEnvironmentVariable("RIVI_SIFEN_MOTOR")), qEnvironmentVariable("RIVI_SIFEN_BASE"),
                    &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // A short wait between lock attempts, so that the process that finds the voucher taken tries
    // again quickly.
    clsConexion::EsperaBloqueoMs = 10;
    const QString carpeta = qEnvironmentVariable("RIVI_SIFEN_CARPETA");
    EmpresaSifen::Empresa(qEnvironmentVariable("RIVI_SIFEN_P12"), qEnvironmentVariable("RIVI_SIFEN_CLAVE"));
    ParametrosEmpresa.WSSincronico = QStringLiteral("N");
    ConstantesInicio::CarpetaEmpresa = carpeta;
    // Everything slow is done before this point, so that both processes reach EnviarDE as close
    // together as possible; with the setup after it, one could finish before the other began and
    // the race would not be tested.
    Soporte::EsperarSenal();
    ClsCtacliWSFE c = Factura(carpeta);
    const bool ok = SETWS::EnviarDE(c);
    // The parent learns the outcome from this text, the CDC or a dash. A refused issue is
    // therefore still a normal exit, and code 1 is left for a process that could not do its work.
    if (!Soporte::EscribirSalida(ok ? c.CDC.toLatin1() : QByteArray("-"))) return 1;
    return 0;
}

// Registers the function while globals are initialised, under the name that CorrerALaVez is given
// below; both strings must match.
const Soporte::Trabajador kTrabajador(QStringLiteral("emision_sifen"), TrabajadorEmision);

} // namespace

TEST_P(EmisionDE, TwoProcessesIssuingOneVoucherMakeOneRowAndOneDocument)
{
    QList<QByteArray> salidas;
    // Both processes get the same engine, database, folder and certificate, so they compete for
    // one voucher in one table.
    ASSERT_TRUE(Soporte::CorrerALaVez(QStringLiteral("emision_sifen"), 2, Carpeta(), [&](int, QProcessEnvironment& env) {
                                          env.insert(QStringLiteral("RIVI_SIFEN_MOTOR"), QLatin1String(PruebaLogs::NombreMotor(GetParam())));
                                          env.insert(QStringLiteral("RIVI_SIFEN_BASE"), base.Nombre());
                                          env.insert(QStringLiteral("RIVI_SIFEN_CARPETA"), Carpeta());
                                          env.insert(QStringLiteral("RIVI_SIFEN_P12"), p12);
                                          env.insert(QStringLiteral("RIVI_SIFEN_CLAVE"), QStringLiteral("clave"));
                                      },
                                      salidas));
    const QByteArray a = salidas[0];
    const QByteArray b = salidas[1];
    EXPECT_EQ(Filas(SETWS::ServicioRecepDE), 1);
    const QString cdc = base.Valor(QStringLiteral("SELECT CDC FROM SIFENWSFE WHERE METODO='SiRecepDE'")).toString();
    EXPECT_EQ(cdc.size(), 44);
    // whoever succeeded holds the one document
    EXPECT_TRUE(a == cdc.toLatin1() || b == cdc.toLatin1()) << a.constData() << " " << b.constData();
    // The process that lost may report a dash or the winner's CDC, but not a different code: that
    // would be a second document signed for the same voucher.
    for (const QByteArray& s : {a, b}) EXPECT_TRUE(s == "-" || s == cdc.toLatin1()) << s.constData();
}

// The decoy row of the direct send: the approval reads the same beside
// copies of its state, Id, protocol, codes and messages with other values,
// and beside a refusal's results.
const TablaSenuelos::Filas kFilasEmision{&Identidad::Op::SifenEnviarDE};

// leer turns one answer into one line of text holding everything it left behind. Comprobar is
// given the plain answer and this reader, so a decoy that changed any part of the outcome would
// show as a different line.
TEST_P(EmisionDE, DecoysBesideTheAnswerChangeNothing)
{
    int numero = 20;
    auto leer = [&](const QString& respuesta) {
        Responder(SETWS::ServicioRecepDE, respuesta);
        ClsCtacliWSFE c = Factura(Carpeta());
        // A new number for each reading, as a repeated one would send a query instead. The count
        // is padded to 8 digits: the first reading uses 00100100000021.
        c.NROREAL = QStringLiteral("001001%1").arg(++numero, 8, 10, QLatin1Char('0'));
        const bool r = SETWS::EnviarDE(c);
        const ClsSIFENWSFE f = Fila(c);
        QStringList t{r ? QStringLiteral("true") : QStringLiteral("false"), c.EstadoFisco, f.RESULTADO(), f.CodigoRespuesta(),
                      f.MENSAJERESPUESTA(), QString::number(f.CODIGOERROR()), f.DESCRIPCIONERROR()};
        // Boxes are part of the outcome too; they are cleared afterwards so that they do not
        // appear in the next reading.
        for (const auto& k : ui().cajas) t << k.titulo + QLatin1Char(':') + k.texto;
        ui().cajas.clear();
        return t.join(QLatin1Char('|'));
    };
    Senuelos::Pedido p;
    p.respuesta = Datos(QStringLiteral("sifen_recepde_aprobado.xml"));
    // The elements to be copied with other values, and rProtDe as the node that holds them. The
    // added result is a refusal's, with code 1001, which must not displace the approval's 0260.
    p.hojas = {QStringLiteral("dEstRes"), QStringLiteral("Id"), QStringLiteral("dProtAut"), QStringLiteral("dCodRes"),
               QStringLiteral("dMsgRes")};
    p.agregados = {TablaSenuelos::ResultadoSifen("1001", "CDC duplicado")};
    p.nodo = QStringLiteral("rProtDe");
    TablaSenuelos::Comprobar(p, leer);
    // Pins down the plain reading itself: readings that were all equal but all wrong would
    // otherwise satisfy the comparison.
    EXPECT_TRUE(leer(p.respuesta).startsWith(QStringLiteral("true|A|A|0260|")));
}

// Runs each test above once per engine and puts the engine's name at the end of the test's name,
// so a failure tells which database it belongs to.
INSTANTIATE_TEST_SUITE_P(Motores, EmisionDE, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });
