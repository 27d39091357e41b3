// Signing of the Paraguayan documents and events, checked by independent
// tools: xmlsec1 verifies the signature (in the request and cut into a
// batch), xmllint validates against the authority's v150 schemas, and
// openssl recomputes the QR hash.
#include "HerramientasSifen.h"
#include "einvoice/py_uy/SETWSOperaciones.h"
#include "platform/ZozeZadiziZud.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ZozeZadiziZud;

using namespace HerramientasSifen;

namespace {

// Returns the raw text of the first element written exactly as <nombre>, with no attributes. The
// pattern stops at any '<', so an element holding child elements does not match; then, as when the
// element is absent, the result is empty. Entities are not decoded.
QString Elemento(const QString& texto, const QString& nombre)
{
    const auto m = QRegularExpression(QStringLiteral("<") + nombre + QStringLiteral(">([^<]*)</") + nombre + QLatin1Char('>'))
                       .match(texto);
    return m.captured(1);
}

} // namespace

// Each test runs on a new instance, so SetUp makes a new key and certificate every time and no
// test depends on files left by another. Firmante() feeds the signer from that certificate, while
// Verificar() and Validar() hand the result to the outside tools.
class FirmaSifen : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // A skip in SetUp also keeps the test body from running, so a machine without the tools
        // reports skipped tests and not failed ones.
        for (const char* p : {"openssl", "xmlsec1", "xmllint"})
            if (!Instalado(p)) GTEST_SKIP() << p << " is not installed";
        // This call fills cert and p12; an empty return means success. The assertion is fatal, so
        // no test body runs without a usable certificate.
        const QString error = CrearCertificado(Carpeta(), kClave, cert, p12);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Only prepares the signer: the caller may still change fields, then calls FirmarXML() or
    // FirmarEventoXML(). The two CSC values are repeated as literals in the QR test, so they have
    // to change together.
    FirmarXMLSIFEN Firmante(const QString& xml)
    {
        FirmarXMLSIFEN f;
        f.CSCId = QStringLiteral("0001");
        f.CSCValor = QStringLiteral("ABCD0000000000000000000000000000");
        f.CertificadoArchivo = p12;
        f.CertificadoContrasenia = kClave;
        f.XMLFirmar = xml;
        return f;
    }
    Salida Verificar(const QString& texto, const QString& elemento)
    {
        return HerramientasSifen::Verificar(Carpeta(), cert, texto, elemento);
    }
    Salida Validar(const QString& texto, const QString& esquema)
    {
        return HerramientasSifen::Validar(Carpeta(), texto, esquema);
    }
    // Protects the key container and opens it in the signer. The "wrong password" case needs its
    // own password to differ from this one.
    const QString kClave = QStringLiteral("cl@ve&1");
    // Empty until SetUp. The signer reads p12, the verification reads cert.
    QString cert, p12;
};

TEST_F(FirmaSifen, DocumentSignatureVerifiesInTheRequestAndInABatch)
{
    const QString xml = Datos(QStringLiteral("factura_guaranies.xml"));
    ASSERT_FALSE(xml.isEmpty());
    FirmarXMLSIFEN f = Firmante(xml);
    f.FirmarXML();
    ASSERT_EQ(f.ErrNumero, 0) << f.ErrDescripcion.toStdString() << " / " << f.ErrLineaProceso.toStdString();
    const QString firmado = f.XMLFirmado;
    // still the whole request, no declaration, the signature between DE and the QR fields
    EXPECT_TRUE(firmado.startsWith(QStringLiteral("<soap:Envelope"))) << firmado.left(80).toStdString();
    // The literals join closing and opening tags, so they check order and adjacency at once: even
    // a line break put between the elements fails here.
    EXPECT_TRUE(firmado.contains(QStringLiteral("</DE><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
    EXPECT_TRUE(firmado.contains(QStringLiteral("</Signature><gCamFuFD><dCarQR>")));
    // The reference is '#' followed by the Id attribute of DE, which ties the signature to that
    // element.
    EXPECT_TRUE(firmado.contains(
        QStringLiteral("<Reference URI=\"#01800695631001001000000612021112917595714694\">")));
    // SignedInfo inclusive, as the authority's signed samples
    EXPECT_TRUE(firmado.contains(
        QStringLiteral("<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>")));
    EXPECT_TRUE(firmado.contains(QStringLiteral("<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>")));
    // Both transforms are in one literal because their order counts. The exclusive one leaves
    // unused namespace declarations of outer elements out of the digest of DE, so moving it from
    // the request into a batch keeps the digest.
    EXPECT_TRUE(firmado.contains(QStringLiteral("<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                                                "<Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>")))
        << firmado.toStdString();
    EXPECT_TRUE(firmado.contains(QStringLiteral("<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>")));
    EXPECT_TRUE(firmado.contains(QStringLiteral("<X509Certificate>")));
    // the text outside the signature kept as given
    EXPECT_TRUE(firmado.contains(QStringLiteral("<dNomRec>Cliente &amp; Asociados S.A.</dNomRec>")));

    // the document as the authority reads it out of the request
    const QString rde = Entre(firmado, QStringLiteral("<rDE"), QStringLiteral("</rDE>"));
    // SignedInfo is canonicalized inclusively, so prefixes declared on an enclosing soap:Envelope
    // would enter the signed bytes. That is why rDE is cut out before it is verified.
    ASSERT_FALSE(rde.isEmpty());
    Salida v = Verificar(rde, QStringLiteral("DE"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
    // and cut into a batch
    v = Verificar(QStringLiteral("<rLoteDE xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\">") + rde + QStringLiteral("</rLoteDE>"),
                  QStringLiteral("DE"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
    // and in the batch as the batch sender builds it from the stored request
    const QString lote = SETWS::ContenidoLote(firmado);
    // Here the wrapper declares no namespace, unlike the handmade one above, so rDE has to bring
    // its own declarations.
    ASSERT_TRUE(lote.startsWith(QStringLiteral("<rLoteDE><rDE"))) << lote.left(80).toStdString();
    v = Verificar(lote, QStringLiteral("DE"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
    // an amount changed after signing
    QString alterado = firmado;
    alterado.replace(QStringLiteral("<dTotGralOpe>120000</dTotGralOpe>"), QStringLiteral("<dTotGralOpe>120001</dTotGralOpe>"));
    // Guards the replacement: had the amount not been found, the text would still verify and the
    // failure below would mislead.
    ASSERT_NE(alterado, firmado);
    v = Verificar(Unidad(alterado), QStringLiteral("DE"));
    EXPECT_NE(v.codigo, 0) << v.texto.toStdString();

    // Comes after the signature checks, so those have run whether or not the schemas are
    // available.
    RIVI_REQUIERE_ESQUEMAS();
    // Two levels are validated: the document alone, then the request element that carries it.
    v = Validar(rde, QStringLiteral("siRecepDE_v150_local.xsd"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
    v = Validar(Entre(firmado, QStringLiteral("<rEnviDe"), QStringLiteral("</rEnviDe>")),
                QStringLiteral("WS_SiRecepDE_v150.xsd"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
}

TEST_F(FirmaSifen, QrTextCarriesTheManualsParametersAndHash)
{
    FirmarXMLSIFEN f = Firmante(Datos(QStringLiteral("factura_guaranies.xml")));
    f.FirmarXML();
    ASSERT_EQ(f.ErrNumero, 0) << f.ErrDescripcion.toStdString();
    // The digest is read from the signed document and not hard-coded, so the expected text follows
    // the fixture's content.
    const QString digest = Elemento(f.XMLFirmado, QStringLiteral("DigestValue"));
    ASSERT_FALSE(digest.isEmpty());
    // The date and the digest travel as hex of their characters: "2021" becomes 32303231. For the
    // digest that means the base64 text itself, not the bytes it decodes to, so a SHA-256 digest
    // of 44 characters gives 88 hex digits.
    const QString parametros =
        QStringLiteral("nVersion=150&Id=01800695631001001000000612021112917595714694"
                       "&dFeEmiDE=323032312d31312d32395431373a34363a3139&dRucRec=80021477&dTotGralOpe=120000"
                       "&dTotIVA=10909&cItems=1&DigestValue=") +
        QString::fromLatin1(digest.toLatin1().toHex()) + QStringLiteral("&IdCSC=0001");
    const QString base = QStringLiteral("https://ekuatia.set.gov.py/consultas-test/qr?");
    ASSERT_TRUE(f.QRValor.startsWith(base + parametros + QStringLiteral("&cHashQR="))) << f.QRValor.toStdString();
    // SHA-256 of the parameters followed by the CSC, as openssl computes it
    const Salida h = Correr(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-r")},
                            (parametros + QStringLiteral("ABCD0000000000000000000000000000")).toUtf8());
    ASSERT_EQ(h.codigo, 0);
    // 8 is the length of "cHashQR=". With -r openssl prints the hash first, then a space and the
    // input name, so the first section is the bare hash.
    EXPECT_EQ(f.QRValor.mid(f.QRValor.indexOf(QStringLiteral("cHashQR=")) + 8), h.texto.section(QLatin1Char(' '), 0, 0));
    // the same text in the document, escaped
    QString escapado = f.QRValor;
    escapado.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    EXPECT_TRUE(f.XMLFirmado.contains(QStringLiteral("<dCarQR>") + escapado + QStringLiteral("</dCarQR>")));
}

// Calls the QR functions directly, without signing. nombreReceptor supplies the parameter's name,
// so dNumIDRec takes the place that dRucRec has for the other receiver.
TEST_F(FirmaSifen, QrParametersOfOtherReceivers)
{
    DatosQR q;
    q.nVersion = QStringLiteral("150");
    q.Id = QStringLiteral("01800695631001001000000612021112917595714694");
    q.dFeEmiDE = QStringLiteral("2021-11-29T17:46:19");
    q.nombreReceptor = QStringLiteral("dNumIDRec");
    q.receptor = QStringLiteral("0");
    q.dTotGralOpe = QStringLiteral("0");
    q.dTotIVA = QStringLiteral("0");
    q.cItems = QStringLiteral("3");
    // Short enough to follow by hand: a, b, +, / and = become 61, 62, 2b, 2f and 3d.
    q.DigestValue = QStringLiteral("ab+/=");
    EXPECT_EQ(ParametrosQR(q, QStringLiteral("0002")),
              QStringLiteral("nVersion=150&Id=01800695631001001000000612021112917595714694&dFeEmiDE="
                             "323032312d31312d32395431373a34363a3139&dNumIDRec=0&dTotGralOpe=0&dTotIVA=0&cItems=3"
                             "&DigestValue=61622b2f3d&IdCSC=0002"));
    const QString qr = TextoQR(QStringLiteral("B?"), q, QStringLiteral("0002"), QStringLiteral("S"));
    // The sum is 2 for "B?", the parameters, 9 for "&cHashQR=" and 64 hex digits of SHA-256. It
    // leaves no room for the CSC, which goes into the hash but must not appear in the text.
    EXPECT_EQ(qr.size(), 2 + ParametrosQR(q, QStringLiteral("0002")).size() + 9 + 64);
}

TEST_F(FirmaSifen, EventSignatureVerifiesAndValidates)
{
    FirmarXMLSIFEN f = Firmante(Datos(QStringLiteral("evento_cancelacion.xml")));
    f.FirmarEventoXML();
    ASSERT_EQ(f.ErrNumero, 0) << f.ErrDescripcion.toStdString();
    // Events carry no QR, so this output stays empty even on success.
    EXPECT_TRUE(f.QRValor.isEmpty());
    // The signature is a sibling that follows rEve, as it follows DE in a document, and its
    // reference names the event's own Id.
    EXPECT_TRUE(f.XMLFirmado.contains(QStringLiteral("</rEve><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
    EXPECT_TRUE(f.XMLFirmado.contains(QStringLiteral("<Reference URI=\"#12\">")));
    EXPECT_TRUE(f.XMLFirmado.contains(
        QStringLiteral("<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>")));
    Salida v = Verificar(Unidad(f.XMLFirmado), QStringLiteral("rEve"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
    RIVI_REQUIERE_ESQUEMAS();
    v = Validar(Entre(f.XMLFirmado, QStringLiteral("<rEnviEventoDe"), QStringLiteral("</rEnviEventoDe>")),
                QStringLiteral("WS_SiRecepEvento_v150.xsd"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
}

TEST_F(FirmaSifen, FailuresAreReportedWithTheirStep)
{
    struct Caso {
        const char* nombre;
        QString xml;
        QString clave;
        QString archivo;
        const char* descripcion;
    };
    const QString bueno = Datos(QStringLiteral("factura_guaranies.xml"));
    QString sinId = bueno;
    // The leading space is part of the pattern, so the attribute goes together with its separator
    // and the XML stays well formed; the case then fails for the missing Id alone.
    sinId.replace(QStringLiteral(" Id=\"01800695631001001000000612021112917595714694\""), QString());
    // Each case breaks one input and keeps the others good, so the expected message can be traced
    // to that step. The descriptions are fragments, matched anywhere in the message.
    const std::vector<Caso> casos = {
        {"not XML", QStringLiteral("<rDE><DE>"), kClave, p12, "no es válido"},
        {"no DE", QStringLiteral("<rDE xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><dVerFor>150</dVerFor></rDE>"), kClave,
         p12, "no contiene rDE/DE"},
        {"DE without Id", sinId, kClave, p12, "no tiene Id"},
        {"wrong password", bueno, QStringLiteral("otra"), p12, "No se pudo leer la clave"},
        {"missing certificate", bueno, kClave, Carpeta() + QStringLiteral("no.p12"), "No se puede leer el certificado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FirmarXMLSIFEN f = Firmante(c.xml);
        // Replaces what Firmante() set, before signing starts.
        f.CertificadoContrasenia = c.clave;
        f.CertificadoArchivo = c.archivo;
        f.FirmarXML();
        EXPECT_NE(f.ErrNumero, 0);
        EXPECT_TRUE(f.ErrDescripcion.contains(QString::fromUtf8(c.descripcion))) << f.ErrDescripcion.toStdString();
        EXPECT_FALSE(f.ErrLineaProceso.isEmpty());
        // A failed signing must leave both outputs empty, so a caller cannot pick up a half-made
        // document.
        EXPECT_TRUE(f.XMLFirmado.isEmpty());
        EXPECT_TRUE(f.QRValor.isEmpty());
        // the password never shows in what the caller stores or shows
        EXPECT_FALSE(f.ErrDescripcion.contains(kClave));
    }
}
