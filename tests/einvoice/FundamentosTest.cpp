// What every issuer relies on: faults read in any encoding and SOAP version,
// the run's secrets hidden in dumps, traces and mail, a QR value that always
// parses, a QR picture that reads back at any size, and the barcode digits.
#include "BaseLogs.h"
#include "support/ServidorSmtp.h"
#include "support/Soporte.h"

#include "data/Conexiones.h"
#include "data/Credenciales.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesCorreo.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EncriptaBarras.h"
#include "platform/DocumentoXml.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>

using namespace AFIPWS;

namespace {

// Checks the shared invoicing helpers by what they leave behind: decoded fault text, dump and
// trace files, a mail received by a local server, QR values and pictures, and barcode digits. The
// QR tests start from Factura, a voucher complete enough to give a valid QR value, and then spoil
// or replace some of its fields. The fixture swaps the global Types::ParametrosEmpresa for a small
// known set, so a test may change it freely, and puts the old one back afterwards. Messages meant
// for the user are read back through ui().
ClsCtacliWSFE Factura()
{
    ClsCtacliWSFE r;
    r.FecEmision = Vb::FechaOle(QDate(2026, 3, 5));
    // Also part of the QR picture's file name, so a change here must be repeated in the path that
    // the read-back test builds.
    r.NROREAL = QStringLiteral("0000400000123");
    r.CodigoAFIP = QStringLiteral("006");
    r.TOTALML = 1210.5;
    r.Cotizacion = 1;
    r.CODIGOCUIT = QStringLiteral("80");
    r.CUIT = QStringLiteral("30-71234567-1");
    r.Cai = QStringLiteral("76123456789012");
    return r;
}

} // namespace

class Fundamentos : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // Saved before the reset below, since TearDown has nothing else to restore from.
        guardado_ = Types::ParametrosEmpresa;
        Types::ParametrosEmpresa = {};
        // The payload follows this text directly; the JSON test skips exactly its length before
        // decoding.
        Types::ParametrosEmpresa.QRURLBase = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
        Types::ParametrosEmpresa.CuitNumerico = QStringLiteral("20111111112");
        Types::ParametrosEmpresa.LongitudSucursal = 5;
    }
    void TearDown() override
    {
        Types::ParametrosEmpresa = guardado_;
        Soporte::PruebaConUi::TearDown();
    }
    Types::TipoParametrosEmpresa guardado_;
};

TEST_F(Fundamentos, FaultsInAnyEncodingAndSoapVersionAreRead)
{
    const QString latin = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soap:Envelope xmlns:soap="
                                         "\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault><faultcode>"
                                         "soap:Client</faultcode><faultstring>Código inválido</faultstring></soap:Fault>"
                                         "</soap:Body></soap:Envelope>");
    // In Latin-1 the "ó" is a single byte that is not valid UTF-8 here, so the accents survive if
    // the declared encoding is honoured.
    EXPECT_EQ(LeerFaultCode(DocumentoXml::Decodificar(latin.toLatin1())), QStringLiteral("Código inválido"));
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QString sinDeclaracion = latin;
    // Left in, the declaration would contradict the UTF-16 bytes; without it the byte order mark
    // alone tells the encoding.
    sinDeclaracion.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_EQ(LeerFaultCode(DocumentoXml::Decodificar(utf16.encode(sinDeclaracion))), QStringLiteral("Código inválido"));
    // With neither mark nor declaration, the charset passed beside the bytes has to decide.
    EXPECT_EQ(LeerFaultCode(DocumentoXml::Decodificar(sinDeclaracion.toLatin1(), QStringLiteral("ISO-8859-1"))),
              QStringLiteral("Código inválido"));
    // SOAP 1.2 has no faultstring: the message is in Reason/Text, and the code in Code/Value must
    // not be taken for it.
    const QString soap12 =
        QStringLiteral("<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><soap12:Fault>"
                       "<soap12:Code><soap12:Value>soap12:Sender</soap12:Value></soap12:Code><soap12:Reason>"
                       "<soap12:Text xml:lang=\"es\">El CDC no corresponde</soap12:Text></soap12:Reason></soap12:Fault>"
                       "</soap12:Body></soap12:Envelope>");
    EXPECT_EQ(LeerFaultCode(soap12), QStringLiteral("El CDC no corresponde"));
    // a DTD is a fault of its own, never read
    EXPECT_TRUE(LeerFaultCode(QStringLiteral("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"))
                    .contains(DocumentoXml::TextoErrorDTD()));
}

TEST_F(Fundamentos, ARegisteredPasswordReachesNoDumpTraceOrMail)
{
    const QString clave = QStringLiteral("P12-Clave.Secreta");
    // Has to come before the three outputs below, which are expected to mask a value already
    // registered.
    Credenciales::RegistrarSecreto(clave);

    // a dump, whatever the caller passed
    GuardarArchivoXML(QStringLiteral("<r><pass>") + clave + QStringLiteral("</pass></r>"), Carpeta() + QStringLiteral("WSAFIPEnv"));
    // GuardarArchivoXML was given the path without an extension; the file is found with .xml
    // added.
    const QByteArray dump = Soporte::LeerBytes(Carpeta() + QStringLiteral("WSAFIPEnv.xml"));
    EXPECT_TRUE(dump.contains("<pass>****</pass>")) << dump.toStdString();

    // a trace line of the data access
    {
        // Lives in an inner block so that it is gone before the trace files are read.
        PruebaLogs::Base base;
        QString error;
        ASSERT_TRUE(base.Crear(PruebaLogs::Motor::Sqlite, Carpeta(), &error)) << error.toStdString();
        auto& d = ConstantesInicio::ConexionGestionDatos;
        d->SetDirectorioEmpresa(Carpeta());
        d->SetTrazaUpdate(true);
        // The condition matches no row: what matters is the statement's text, which carries the
        // password into the trace.
        ASSERT_TRUE(RutinasBaseDatos::Ejecutar(QStringLiteral("UPDATE AFIPWSAA SET DESCRIPCIONERROR='") + clave +
                                                   QStringLiteral("' WHERE 1=0"),
                                               d, QStringLiteral("AFIPWSAA")));
    }
    QString trazas;
    // Joins every trace file in the folder, so the check does not depend on the full name; Latin-1
    // turns any byte into a character.
    for (const QFileInfo& f : QDir(Carpeta()).entryInfoList({QStringLiteral("*Traza.log")}, QDir::Files))
        trazas += QString::fromLatin1(Soporte::LeerBytes(f.filePath()));
    EXPECT_TRUE(trazas.contains(QStringLiteral("DESCRIPCIONERROR='****'"))) << trazas.toStdString();

    // a mail
    Soporte::ServidorSmtp servidor;
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    auto& p = Types::ParametrosEmpresa;
    p.MailServidorSMTP = QStringLiteral("127.0.0.1");
    p.MailPuerto = QString::number(servidor.Puerto());
    p.MailRemitente = QStringLiteral("afip@empresa.com");
    QString resultado;
    ASSERT_EQ(RutinasGenerales::EnviaMailSMTP(QStringLiteral("afip@empresa.com"), QStringLiteral("control@empresa.com"),
                                              QStringLiteral("Error ") + clave,
                                              QStringLiteral("La clave del certificado es ") + clave, QString(), resultado,
                                              QString()),
              0)
        << resultado.toStdString();
    ASSERT_EQ(servidor.Mensajes().size(), 1);
    const QString datos = servidor.Mensajes().first().value(QStringLiteral("datos")).toString();
    EXPECT_TRUE(datos.contains(QStringLiteral("La clave del certificado es ****"))) << datos.toStdString();

    // The checks above show that masked text did reach each output, so an empty one cannot pass
    // here by accident.
    for (const QString& t : {QString::fromUtf8(dump), trazas, datos}) EXPECT_FALSE(t.contains(clave));
}

TEST_F(Fundamentos, TheQrValueIsNeverInvalidJson)
{
    // Each row spoils one field of a valid voucher: empty, blank, a letter O in "8O", or a
    // trailing X. campo is the name the message must mention.
    const struct {
        const char* tipoDoc;
        const char* cai;
        const char* campo;
    } casos[] = {
        {"", "76123456789012", "tipoDocRec"},
        {"  ", "76123456789012", "tipoDocRec"},
        {"8O", "76123456789012", "tipoDocRec"},
        {"80", "", "codAut"},
        {"80", "7612345678901X", "codAut"},
    };
    for (const auto& c : casos) {
        // Boxes pile up from row to row; clearing them makes the count of one below belong to this
        // row.
        ui().cajas.clear();
        ClsCtacliWSFE r = Factura();
        // An old value is set first to prove that a failure empties it instead of leaving a stale
        // QR.
        r.ValorQR = QStringLiteral("anterior");
        r.CODIGOCUIT = QLatin1String(c.tipoDoc);
        r.Cai = QLatin1String(c.cai);
        EXPECT_EQ(ArmarValorQR(r), QString()) << c.campo;
        EXPECT_EQ(r.ValorQR, QString());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().Ultima().texto.contains(QLatin1String(c.campo))) << ui().Ultima().texto.toStdString();
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Código QR"));
    }
    // leading zeros and blanks never reach a JSON number
    ClsCtacliWSFE r = Factura();
    r.CODIGOCUIT = QStringLiteral(" 080 ");
    r.Cai = QStringLiteral("00012345678901");
    // The quote must be escaped in the JSON, or it would end the string early.
    r.MONEDAEXPORTACION = QStringLiteral("D\"L");
    const QString v = ArmarValorQR(r);
    const QByteArray json = QByteArray::fromBase64(v.mid(Types::ParametrosEmpresa.QRURLBase.size()).toLatin1());
    QJsonParseError e;
    const QJsonObject o = QJsonDocument::fromJson(json, &e).object();
    ASSERT_EQ(e.error, QJsonParseError::NoError) << json.toStdString();
    EXPECT_EQ(o.value(QStringLiteral("tipoDocRec")).toInt(), 80);
    // Read as a double because 12345678901 does not fit a 32-bit int, while a double holds it
    // exactly.
    EXPECT_EQ(o.value(QStringLiteral("codAut")).toDouble(), 12345678901.0);
    EXPECT_EQ(o.value(QStringLiteral("moneda")).toString(), QStringLiteral("D\"L"));
}

// A real voucher's QR (some 340 characters) read back by an independent
// reader at the sizes a company may set: too small for two pixels a module
// gives the smallest readable picture instead.
TEST_F(Fundamentos, TheVoucherQrReadsBackAtEverySize)
{
    ClsCtacliWSFE r = Factura();
    r.TOTALML = 1234567.89;
    r.MONEDAEXPORTACION = QStringLiteral("PES");
    const QString valor = ArmarValorQR(r);
    // Guards the test itself: a short value would make a sparser QR and prove little about small
    // sizes.
    ASSERT_GT(valor.size(), 300);
    auto& p = Types::ParametrosEmpresa;
    p.QRMargen = 0;
    p.QRTipo = QStringLiteral("M");
    r.Cliente = QStringLiteral("C001");
    r.CODIGO = QStringLiteral("FCA");
    r.DirectorioImagen = Carpeta();
    for (int tamanio : {80, 100, 120, 0}) {
        SCOPED_TRACE(tamanio);
        p.QRTamanio = tamanio;
        ASSERT_TRUE(r.GuardarQRImagen(valor, QStringLiteral("FC"), QStringLiteral("R"))) << ui().Ultima().texto.toStdString();
        const QString bmp = Carpeta() + QStringLiteral("CCC001-0000400000123-FCA-QR.bmp");
        const QImage imagen(bmp);
        // The picture may be larger than asked. For size 0 this is true of any image, so the scan
        // below is the real check.
        EXPECT_GE(imagen.width(), tamanio);
        QProcess z;
        // Needs zbarimg on the path; --raw prints the content without the symbol type in front, so
        // it can be compared whole.
        z.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), bmp});
        ASSERT_TRUE(z.waitForFinished(30000));
        // Trimmed because the reader ends its output with a newline.
        EXPECT_EQ(QString::fromUtf8(z.readAllStandardOutput()).trimmed(), valor);
    }
}

TEST_F(Fundamentos, TheBarcodeDigitsAreBuiltBesideTheCheckDigit)
{
    // The voucher type "1" is padded to 001 and the point of sale "4" to 00004, giving 11 + 3 + 5
    // + 14 + 8 = 41 digits before the check digit.
    const QString d = EncriptaBarras::DigitosBarrasAfip(QStringLiteral("20111111112"), QStringLiteral("1"), QStringLiteral("4"),
                                                        QStringLiteral("76123456789012"), QStringLiteral("20260315"));
    EXPECT_EQ(d.left(41), QStringLiteral("20111111112" "001" "00004" "76123456789012" "20260315"));
    EXPECT_EQ(d.size(), 42);
    EXPECT_EQ(d.right(1).toInt(), EncriptaBarras::DigitoVerificadorAfip(d.left(41)));
    // By AFIP's rule the digits in odd places add up to 40, times 3 is 120; the even ones add 17,
    // making 137, and 3 completes 140.
    EXPECT_EQ(EncriptaBarras::ConDigitoVerificadorAfip(QStringLiteral("989990904")), QStringLiteral("9899909043"));
}
