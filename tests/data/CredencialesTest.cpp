// Secrets never leave in clear: the forms a ticket or password takes in
// the texts the program writes, and the run's registered secrets, in
// whatever form they appear, boxes included.
#include "data/Credenciales.h"
#include "support/Soporte.h"

#include <QUrl>

using Credenciales::Ocultar;

TEST(Credenciales, EveryFormOfATicketOrPasswordIsHidden)
{
    const struct {
        const char* entrada;
        const char* salida;
    } casos[] = {
        // elements: any case, prefixes, attributes, CDATA
        {"<token>PD94bWw+</token>", "<token>****</token>"},
        {"<TOKEN>abc</TOKEN><Sign>def</Sign>", "<TOKEN>****</TOKEN><Sign>****</Sign>"},
        {"<ns2:sign>def</ns2:sign>", "<ns2:sign>****</ns2:sign>"},
        {"<token><![CDATA[PD94bWw+]]></token>", "<token>****</token>"},
        {"<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText\">"
         "Cl4ve</wsse:Password>",
         "<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText\">"
         "****</wsse:Password>"},
        {"<Clave>1234</Clave><contraseña>x</contraseña>", "<Clave>****</Clave><contraseña>****</contraseña>"},
        // escaped once, with attributes, with CDATA, as character references, twice
        {"&lt;token&gt;abc&lt;/token&gt;", "&lt;token&gt;****&lt;/token&gt;"},
        {"&lt;wsse:Password Type=&quot;t&quot;&gt;Cl4ve&lt;/wsse:Password&gt;",
         "&lt;wsse:Password Type=&quot;t&quot;&gt;****&lt;/wsse:Password&gt;"},
        {"&lt;token&gt;&lt;![CDATA[abc]]&gt;&lt;/token&gt;", "&lt;token&gt;****&lt;/token&gt;"},
        {"&#60;sign&#62;abc&#60;/sign&#62;", "&#60;sign&#62;****&#60;/sign&#62;"},
        {"&#x3C;token&#x3E;abc&#x3C;/token&#x3E;", "&#x3C;token&#x3E;****&#x3C;/token&#x3E;"},
        {"&amp;lt;token&amp;gt;abc&amp;lt;/token&amp;gt;", "&amp;lt;token&amp;gt;****&amp;lt;/token&amp;gt;"},
        // form and query fields, a multipart field, JSON members, a connection string
        {"token=abc&sign=d%2Bf&cuit=20111111112", "token=****&sign=****&cuit=20111111112"},
        {"<url>https://h/x?Token=abc&amp;sign=def</url>", "<url>https://h/x?Token=****&amp;sign=****</url>"},
        {"--b\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\nCl4ve\r\n--b\r\n"
         "Content-Disposition: form-data; name=\"usuario\"\r\n\r\njuan\r\n--b--",
         "--b\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\n****\r\n--b\r\n"
         "Content-Disposition: form-data; name=\"usuario\"\r\n\r\njuan\r\n--b--"},
        // multipart: line feeds alone, other header lines, a clause after the
        // name, any case, a value that ends the text; a block never ended, a
        // file name or a header line with a CR of its own hide nothing
        {"Content-Disposition: form-data; name=token\n\nT0K\nresto", "Content-Disposition: form-data; name=token\n\n****\nresto"},
        {"content-disposition: form-data; NAME=\"Sign\"; x=1\r\nContent-Type: text/plain\r\n\r\nS1G\r\nresto",
         "content-disposition: form-data; NAME=\"Sign\"; x=1\r\nContent-Type: text/plain\r\n\r\n****\r\nresto"},
        {"Content-Disposition: form-data; name=\"clave\"\r\n\r\nC1", "Content-Disposition: form-data; name=\"clave\"\r\n\r\n****"},
        {"Content-Disposition: form-data; name=\"token\"\r\nContent-Disposition: form-data; name=\"token\"\r\nT0K",
         "Content-Disposition: form-data; name=\"token\"\r\nContent-Disposition: form-data; name=\"token\"\r\nT0K"},
        {"Content-Disposition: form-data; filename=\"token\"\r\n\r\nT0K", "Content-Disposition: form-data; filename=\"token\"\r\n\r\nT0K"},
        {"Content-Disposition: form-data; name=\"token\"\r\nX\rY\r\n\r\nT0K", "Content-Disposition: form-data; name=\"token\"\r\nX\rY\r\n\r\nT0K"},
        {"{\"usuario\":\"juan\",\"password\":\"a\\\"b\",\"token\" : \"t\"}",
         "{\"usuario\":\"juan\",\"password\":\"****\",\"token\" : \"****\"}"},
        {"Driver=QPSQL;Server=h;User ID=u;Password=a b;Database=d;", "Driver=QPSQL;Server=h;User ID=u;Password=****;Database=d;"},
        {"DSN=x;UID=u;PWD=p;", "DSN=x;UID=u;PWD=****;"},
        // letters the case folding takes as ASCII ones (long s, Kelvin sign)
        {"<Pa\u017f\u017fword>Cl4ve</Pa\u017f\u017fword>", "<Pa\u017f\u017fword>****</Pa\u017f\u017fword>"},
        {"to\u212aen=abc&x=1", "to\u212aen=****&x=1"},
        // "<" escaped in an attribute; openers never closed before one that is
        {"<token a=\"&lt;b\">abc</token>", "<token a=\"&lt;b\">****</token>"},
        {"<sign><![CDATA[x<token>&lt;clave&gt;<clave>abc</clave>", "<sign>****</clave>"},
        {"<sign><![CDATA[a</b>c]]></sign>", "<sign>****</sign>"},
        // left alone: look-alike names, empty elements, the public signature
        {"<SignatureValue>abc</SignatureValue><design>x</design><tokens>3</tokens>",
         "<SignatureValue>abc</SignatureValue><design>x</design><tokens>3</tokens>"},
        {"<token/><b>x</b><sign a=\"1\"/><c>y</c>", "<token/><b>x</b><sign a=\"1\"/><c>y</c>"},
        {"designer=1&cuit=2", "designer=1&cuit=2"},
        {"SELECT * FROM CTAPRO WHERE CODIGO='A1'", "SELECT * FROM CTAPRO WHERE CODIGO='A1'"},
    };
    for (const auto& c : casos) {
        const QString entrada = QString::fromUtf8(c.entrada);
        const QString oculto = Ocultar(entrada);
        EXPECT_EQ(oculto, QString::fromUtf8(c.salida)) << c.entrada;
        EXPECT_EQ(Ocultar(oculto), oculto) << c.entrada;
    }
}

TEST(Credenciales, ARegisteredSecretIsHiddenInEveryFormAndInBoxes)
{
    const QString secreto = QStringLiteral("Cl@ve&Segura<9>");
    Credenciales::RegistrarSecreto(secreto);
    Credenciales::RegistrarSecreto(QStringLiteral("abc"));   // too short to hide
    for (const QString& forma : {secreto, QStringLiteral("Cl@ve&amp;Segura&lt;9&gt;"),
                                 QStringLiteral("Cl@ve&amp;amp;Segura&amp;lt;9&amp;gt;"),
                                 QString::fromLatin1(QUrl::toPercentEncoding(secreto))}) {
        const QString t = Ocultar(QStringLiteral("certificado: ") + forma + QStringLiteral(" fin"));
        EXPECT_EQ(t, QStringLiteral("certificado: **** fin")) << forma.toStdString();
    }
    EXPECT_EQ(Ocultar(QStringLiteral("abcd abc")), QStringLiteral("abcd abc"));
    // quotes: escaped by hand, and as an XML writer leaves them in a text
    // (both raw) and in an attribute (the double one escaped)
    Credenciales::RegistrarSecreto(QStringLiteral("P'as\"s>1"));
    for (const char* forma : {"P'as\"s>1", "P&apos;as&quot;s&gt;1", "P'as\"s&gt;1", "P'as&quot;s&gt;1"})
        EXPECT_EQ(Ocultar(QStringLiteral("<a b=\"") + QLatin1String(forma) + QStringLiteral("\"/>")), QStringLiteral("<a b=\"****\"/>"))
            << forma;

    Soporte::EntornoGuionado entorno;
    Interfaz::MsgBox(QStringLiteral("No se pudo leer el certificado con la clave ") + secreto, Interfaz::vbCritical,
                     QStringLiteral("Certificado ") + secreto);
    ASSERT_EQ(entorno.ui().cajas.size(), 1u);
    EXPECT_EQ(entorno.ui().Ultima().texto, QStringLiteral("No se pudo leer el certificado con la clave ****"));
    EXPECT_EQ(entorno.ui().Ultima().titulo, QStringLiteral("Certificado ****"));
}
