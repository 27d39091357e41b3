// The web services' XML reader: a DTD is refused before any entity is read,
// the declared encoding (or the answer's charset) is honoured, SOAP 1.1 and
// 1.2 faults are found whatever their prefixes, and the libxml2 document is
// reachable for signing.
#include "platform/DocumentoXml.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <sys/resource.h>

using DocumentoXml::Documento;

namespace {

long PicoMemoriaKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QByteArray Fault11(const QString& texto, const QString& declaracion = QString())
{
    return (declaracion + QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                         "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>") +
            texto + QStringLiteral("</faultstring></soap:Fault></soap:Body></soap:Envelope>"))
        .toUtf8();
}

QByteArray Codificado(const QString& texto, QStringConverter::Encoding e, bool marca)
{
    QStringEncoder enc(e, marca ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return enc.encode(texto);
}

} // namespace

// A SOAP message may not carry a DTD: refused at the DOCTYPE, so that no
// entity is declared, fetched or expanded (the 84 KB answer repeating a
// 64 KB entity would otherwise grow to gigabytes when its text is read).
TEST(DocumentoXml, ADtdIsRefusedBeforeAnyEntityIsRead)
{
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ";";
        laughs += "\">";
    }
    laughs += "]><lolz>&lol9;</lolz>";
    QByteArray repetida = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"" + QByteArray(64 * 1024, 'A') +
                          "\">]><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><r>";
    for (int i = 0; i < 6000; ++i) repetida += "&e;";
    repetida += "</r></soap:Body></soap:Envelope>";
    ASSERT_GT(repetida.size(), 80000);   // some 84 KB
    const struct {
        const char* caso;
        QByteArray xml;
    } casos[] = {
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"},
        {"external subset", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r/>"},
        {"plain doctype", "<!DOCTYPE html><html><body><h1>Error</h1></body></html>"},
        {"billion laughs", laughs},
        {"repeated entity", repetida},
        {"UTF-16 with a mark", Codificado(QStringLiteral("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"),
                                          QStringConverter::Utf16LE, true)},
    };
    const long antes = PicoMemoriaKb();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Documento bytes;
        EXPECT_FALSE(bytes.Cargar(c.xml));
        EXPECT_EQ(bytes.Error().codigo, DocumentoXml::ErrorDTD);
        EXPECT_EQ(bytes.Error().razon, DocumentoXml::TextoErrorDTD());
        EXPECT_EQ(bytes.Texto(QStringLiteral("/r")), QString());
        EXPECT_EQ(bytes.Manejador(), nullptr);
        Documento texto;
        EXPECT_FALSE(texto.Cargar(DocumentoXml::Decodificar(c.xml)));
        EXPECT_EQ(texto.Error().codigo, DocumentoXml::ErrorDTD);
    }
    // nothing was expanded: the peak stays far below the expanded sizes
    EXPECT_LT(PicoMemoriaKb() - antes, 64 * 1024);
    // an undeclared entity is an error, never text
    Documento d;
    EXPECT_FALSE(d.Cargar(QStringLiteral("<r>&e;</r>")));
    EXPECT_TRUE(d.Cargar(QStringLiteral("<r>&lt;&#241;&amp;</r>")));
    EXPECT_EQ(d.Texto(QStringLiteral("/r")), QStringLiteral("<ñ&"));
}

// The encoding of an answer: a byte-order mark, else the XML declaration,
// else the Content-Type charset the caller passes, else UTF-8.
TEST(DocumentoXml, TheDeclaredEncodingOrTheCharsetIsHonoured)
{
    const QString texto = QStringLiteral("Código inválido ñ €");
    const QString latin = QStringLiteral("Código inválido ñ");
    const struct {
        const char* caso;
        QByteArray xml;
        QString charset;
        QString esperado;
    } casos[] = {
        {"ISO-8859-1 declared", Codificado(QString::fromUtf8(Fault11(latin, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"))),
                                           QStringConverter::Latin1, false),
         QString(), latin},
        {"ISO-8859-1 declared, another charset", Codificado(QString::fromUtf8(Fault11(latin, QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?>"))),
                                                            QStringConverter::Latin1, false),
         QStringLiteral("UTF-8"), latin},
        {"charset only", Codificado(QString::fromUtf8(Fault11(latin)), QStringConverter::Latin1, false),
         QStringLiteral("ISO-8859-1"), latin},
        {"windows-1252 charset", QByteArray(Fault11(QStringLiteral("x")).replace(">x<", ">C\xf3" "digo \x80" "<")),
         QStringLiteral("windows-1252"), QStringLiteral("Código €")},
        {"UTF-16LE with a mark", Codificado(QString::fromUtf8(Fault11(texto, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"))),
                                            QStringConverter::Utf16LE, true),
         QString(), texto},
        {"UTF-16BE with a mark", Codificado(QString::fromUtf8(Fault11(texto)), QStringConverter::Utf16BE, true),
         QStringLiteral("ISO-8859-1"), texto},
        {"UTF-8 with a mark", Codificado(QString::fromUtf8(Fault11(texto, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))),
                                         QStringConverter::Utf8, true),
         QString(), texto},
        {"UTF-8 without anything", Fault11(texto), QString(), texto},
        {"UTF-32LE with a mark", Codificado(QString::fromUtf8(Fault11(texto)), QStringConverter::Utf32LE, true), QString(), texto},
        {"UTF-32BE with a mark", Codificado(QString::fromUtf8(Fault11(texto)), QStringConverter::Utf32BE, true),
         QStringLiteral("ISO-8859-1"), texto},
        {"an encoding nobody knows, read as UTF-8",
         Fault11(texto, QStringLiteral("<?xml version=\"1.0\" encoding=\"x-rivi-desconocida\"?>")), QString(), texto},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Documento d;
        ASSERT_TRUE(d.Cargar(c.xml, c.charset)) << d.Error().razon.toStdString();
        const DocumentoXml::FaultSoap f = d.Fault();
        EXPECT_TRUE(f.hay);
        EXPECT_EQ(f.texto, c.esperado);
        // the same text decoded first, as the callers that keep the answer do
        const QString decodificado = DocumentoXml::Decodificar(c.xml, c.charset);
        EXPECT_TRUE(decodificado.contains(c.esperado));
        Documento t;
        ASSERT_TRUE(t.Cargar(decodificado)) << t.Error().razon.toStdString();
        EXPECT_EQ(t.Fault().texto, c.esperado);
    }
}

TEST(DocumentoXml, Soap11And12FaultsAreFoundWhateverThePrefixes)
{
    const struct {
        const char* caso;
        const char* xml;
        int version;
        const char* codigo;
        const char* texto;
    } casos[] = {
        {"1.2 env", "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><env:Fault>"
                    "<env:Code><env:Value>env:Sender</env:Value><env:Subcode><env:Value>x:Firma</env:Value></env:Subcode>"
                    "</env:Code><env:Reason><env:Text xml:lang=\"es\"> Firma inválida </env:Text><env:Text xml:lang=\"en\">"
                    "Bad signature</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>",
         12, "env:Sender", "Firma inválida"},
        {"1.2 default namespace", "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Header/><Body><Fault><Code>"
                                  "<Value>Receiver</Value></Code><Reason><Text>Servicio caído</Text></Reason></Fault></Body>"
                                  "</Envelope>",
         12, "Receiver", "Servicio caído"},
        {"1.1 S", "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><S:Fault><faultcode>S:Server"
                  "</faultcode><faultstring>jaxws</faultstring></S:Fault></S:Body></S:Envelope>",
         11, "S:Server", "jaxws"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Documento d;
        ASSERT_TRUE(d.Cargar(QString::fromUtf8(c.xml)));
        const auto f = d.Fault();
        EXPECT_TRUE(f.hay);
        EXPECT_EQ(f.version, c.version);
        EXPECT_EQ(f.codigo, QString::fromUtf8(c.codigo));
        EXPECT_EQ(f.texto, QString::fromUtf8(c.texto));
    }
    // a Fault outside the envelope's body, or of another namespace, is none
    for (const char* xml : {"<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><r><env:Fault/>"
                            "</r></env:Body></env:Envelope>",
                            "<env:Envelope xmlns:env=\"urn:otro\"><env:Body><env:Fault/></env:Body></env:Envelope>",
                            "<Fault/>"}) {
        Documento d;
        ASSERT_TRUE(d.Cargar(QString::fromUtf8(xml)));
        EXPECT_FALSE(d.Fault().hay) << xml;
    }
    // read as the other readers of an answer read it (envuelto): a Fault the
    // response wraps, of any namespace, is a fault beside what it wraps; one
    // outside the Body still is none
    const struct {
        const char* xml;
        bool hay;
        const char* descripcion;
    } envueltos[] = {
        {"<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><r><a>1</a><env:Fault/></r></env:Body>"
         "</env:Envelope>",
         true, "SOAP Fault"},
        {"<s:Envelope xmlns:s=\"urn:otro\"><s:Body><r><Fault><faultstring> caído </faultstring></Fault></r></s:Body></s:Envelope>",
         true, "caído"},
        {"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header><Fault><faultstring>x</faultstring></Fault>"
         "</s:Header><s:Body><r/></s:Body></s:Envelope>",
         false, ""},
    };
    for (const auto& e : envueltos) {
        Documento d;
        ASSERT_TRUE(d.Cargar(QString::fromUtf8(e.xml)));
        EXPECT_EQ(d.Fault(true).hay, e.hay) << e.xml;
        EXPECT_EQ(d.Fault(true).Descripcion(), QString::fromUtf8(e.descripcion)) << e.xml;
    }
}

TEST(DocumentoXml, TheLibxml2DocumentIsReachableForSigning)
{
    Documento d;
    EXPECT_EQ(d.Manejador(), nullptr);
    ASSERT_TRUE(d.Cargar(QStringLiteral("<DE Id=\"x\"><a>1</a></DE>")));
    xmlNode* raiz = xmlDocGetRootElement(d.Manejador());
    ASSERT_NE(raiz, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(raiz->name), "DE");
    // a change made through the handle is the document's
    xmlNewChild(raiz, nullptr, BAD_CAST "b", BAD_CAST "2");
    EXPECT_EQ(d.Texto(QStringLiteral("/DE/b")), QStringLiteral("2"));
}

TEST(DocumentoXml, ADoubleSlashFindsTheNextStepAtAnyDepth)
{
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(QStringLiteral("<E:Env xmlns:E=\"urn:e\"><E:Body><x><y><Ret><R>1</R></Ret></y></x>"
                                        "<Ret><R>2</R></Ret></E:Body></E:Env>")));
    EXPECT_EQ(d.Texto(QStringLiteral("E:Env/E:Body//Ret/R")), QStringLiteral("1"));
    EXPECT_EQ(d.Texto(QStringLiteral("E:Env/E:Body/Ret/R")), QStringLiteral("2"));
    EXPECT_EQ(d.Texto(QStringLiteral("/E:Env//R")), QStringLiteral("1"));
    bool hay = true;
    EXPECT_EQ(d.Texto(QStringLiteral("E:Env/E:Body//Falta/R"), &hay), QString());
    EXPECT_FALSE(hay);
}

// Answers are read by local names: the peer chooses prefixes and default
// namespaces. A value that holds markup is no value.
TEST(DocumentoXml, LocalNamesWhateverThePrefixAndLeavesWithoutMarkup)
{
    const struct {
        const char* forma;
        QString xml;
    } formas[] = {
        {"default namespace",
         QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                        "<R xmlns=\"urn:s\"><D><N>1</N><V>uno</V></D><D><N>2</N><V>dos</V></D></R></soap:Body></soap:Envelope>")},
        {"prefixed",
         QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                        "<ns1:R xmlns:ns1=\"urn:s\"><ns1:D><ns1:N>1</ns1:N><ns1:V>uno</ns1:V></ns1:D><ns1:D><ns1:N>2</ns1:N>"
                        "<ns1:V>dos</ns1:V></ns1:D></ns1:R></soapenv:Body></soapenv:Envelope>")},
    };
    for (const auto& f : formas) {
        SCOPED_TRACE(f.forma);
        Documento d;
        ASSERT_TRUE(d.Cargar(f.xml));
        // a prefix written in a step is not compared either
        EXPECT_EQ(d.Local(QStringLiteral("/Envelope/Body/R/D/V")).Texto(), QStringLiteral("uno"));
        EXPECT_EQ(d.Local(QStringLiteral("/soap:Envelope/soap:Body/R/D/V")).Texto(), QStringLiteral("uno"));
        EXPECT_EQ(d.Local(QStringLiteral("//D/V")).Texto(), QStringLiteral("uno"));
        const auto todos = d.Local(QStringLiteral("/Envelope/Body/R")).Todos(QStringLiteral("D"));
        ASSERT_EQ(todos.size(), 2);
        EXPECT_EQ(todos[1].Ruta(QStringLiteral("V")).Texto(), QStringLiteral("dos"));
        EXPECT_EQ(d.TodosLocal(QStringLiteral("/Envelope/Body/R/D/N")).size(), 2);
        EXPECT_FALSE(d.Local(QStringLiteral("/Envelope/Body/R/X")).Existe());
        QString t = QStringLiteral("previo");
        // D holds elements: no value, where the old reader joined "1uno"
        EXPECT_FALSE(d.Local(QStringLiteral("/Envelope/Body/R/D")).Hoja(t));
        EXPECT_TRUE(t.isEmpty());
        EXPECT_EQ(d.Local(QStringLiteral("/Envelope/Body/R/D")).Nombre(), QStringLiteral("D"));
    }
    Documento d;
    ASSERT_TRUE(d.Cargar(QStringLiteral("<r><a>7650<b>123</b>4567890</a><c><![CDATA[x<y]]> z</c><e/></r>")));
    QString t;
    EXPECT_FALSE(d.Local(QStringLiteral("/r/a")).Hoja(t));
    EXPECT_TRUE(d.Local(QStringLiteral("/r/c")).Hoja(t));
    EXPECT_EQ(t, QStringLiteral("x<y z"));
    EXPECT_TRUE(d.Local(QStringLiteral("/r/e")).Hoja(t));
    EXPECT_TRUE(t.isEmpty());
}

// The parser's check for repeated attributes grows with the square of their
// number: an element with more than the bound is refused before parsing.
TEST(DocumentoXml, AnElementWithMoreAttributesThanTheBoundIsRefusedBeforeParsing)
{
    auto elemento = [](int n, const QString& extra = QString()) {
        QString t = QStringLiteral("<?xml version=\"1.0\"?>\n<!-- a=1 b=2 -->\n<r xmlns:p=\"urn:p\"");
        for (int i = 1; i < n; ++i) t += QStringLiteral(" a%1=\"x=y\"").arg(i);
        return t + QStringLiteral(">") + extra + QStringLiteral("<h>1</h></r>");
    };
    QString muchosIguales;   // '=' in text, comments, character data and values is no attribute
    for (int i = 0; i < 1000; ++i) muchosIguales += QStringLiteral("a=b ");
    const struct {
        const char* caso;
        QString xml;
        bool admitido;
    } casos[] = {
        {"the bound itself", elemento(DocumentoXml::MaximoAtributos), true},
        {"one past the bound", elemento(DocumentoXml::MaximoAtributos + 1), false},
        {"100,000 attributes", elemento(100000), false},
        {"equals outside start tags",
         elemento(3, QStringLiteral("<t v='") + muchosIguales + QStringLiteral("'>") + muchosIguales + QStringLiteral("<!--") +
                         muchosIguales + QStringLiteral("--><![CDATA[") + muchosIguales + QStringLiteral("]]></t><?pi ") +
                         muchosIguales + QStringLiteral("?>")),
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (bool bytes : {false, true}) {
            Documento d;
            const bool ok = bytes ? d.Cargar(Codificado(c.xml, QStringConverter::Utf16LE, true)) : d.Cargar(c.xml);
            EXPECT_EQ(ok, c.admitido);
            if (c.admitido) {
                EXPECT_EQ(d.Local(QStringLiteral("//h")).Texto(), QStringLiteral("1"));
                continue;
            }
            EXPECT_EQ(d.Error().codigo, DocumentoXml::ErrorAtributos);
            EXPECT_EQ(d.Error().razon, DocumentoXml::TextoErrorAtributos());
            EXPECT_TRUE(d.Error().razon.contains(QStringLiteral("256 atributos")));
            EXPECT_EQ(d.Error().linea, 3);
            EXPECT_LE(d.Error().textoFuente.size(), 1000);
        }
    }
}

TEST(DocumentoXml, ADecidingLeafHoldsOneValueAmongItsCopies)
{
    const struct {
        const char* caso;
        const char* xml;
        DocumentoXml::Decisiva esperado;
        const char* texto;
        const char* motivo;   // the reason of an ambiguous reading
    } casos[] = {
        {"missing", "<r><x>1</x></r>", DocumentoXml::Decisiva::Falta, "", ""},
        {"one copy", "<r><a:c xmlns:a='urn:a'> 00 </a:c></r>", DocumentoXml::Decisiva::Unica, "00", ""},
        {"two equal copies", "<r><c>A</c><s><c>A </c></s></r>", DocumentoXml::Decisiva::Unica, "A", ""},
        {"two different copies", "<r><c>00</c><c>Rechazado</c></r>", DocumentoXml::Decisiva::Ambigua, "",
         "\"00\" y \"Rechazado\""},
        {"an empty second copy", "<r><c>00</c><c/></r>", DocumentoXml::Decisiva::Ambigua, "", "\"00\" y \"\""},
        {"a copy with markup", "<r><c>00</c><c><b>00</b></c></r>", DocumentoXml::Decisiva::Ambigua, "", "\"00\" y <c>..."},
        {"a long value is cut in the reason", "<r><c>1</c><c>0123456789012345678901234567890123456789X</c></r>",
         DocumentoXml::Decisiva::Ambigua, "", "\"1\" y \"0123456789012345678901234567890123456789...\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Documento d;
        ASSERT_TRUE(d.Cargar(QString::fromUtf8(c.xml)));
        QString t = QStringLiteral("previo");
        EXPECT_EQ(DocumentoXml::HojaDecisiva(d.TodosLocal(QStringLiteral("//c")), t), c.esperado);
        EXPECT_EQ(t, QString::fromUtf8(c.texto));
        const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(d.TodosLocal(QStringLiteral("//c")));
        EXPECT_EQ(l.estado, c.esperado);
        EXPECT_EQ(l.valor, QString::fromUtf8(c.texto));
        EXPECT_EQ(l.motivo, QString::fromUtf8(c.motivo));
    }
}

TEST(DocumentoXml, AnAnswersWholeNumberIsDigitsWithAnOptionalSign)
{
    const struct {
        const char* texto;
        bool ok;
        qint64 valor;
    } casos[] = {
        {"0", true, 0}, {" 600 ", true, 600}, {"-1", true, -1}, {"+15", true, 15},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"", false, 7}, {"-", false, 7}, {"1 0", false, 7}, {"1.0", false, 7}, {"0x10", false, 7},
        {"9223372036854775808", false, 7}, {"\xd9\xa1", false, 7},   // an Arabic-Indic digit is no digit here
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        qint64 v = 7;
        EXPECT_EQ(DocumentoXml::Entero(QString::fromUtf8(c.texto), v), c.ok);
        EXPECT_EQ(v, c.valor);
    }
}

// A dump is written from the document already loaded: its bytes are those
// Guardar writes (declaration, escapes, character data, line ends, text
// outside ASCII), and only a text that is parsed counts as a load.
TEST(DocumentoXml, TheSerialisedBytesAreWhatIsSavedAndEachParseIsCounted)
{
    const QString textos[] = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?><a xmlns:p=\"u\">\r\n<p:b c=\"&quot;x&quot;\">1 &amp; 2 &lt; "
                       "3</p:b>\r\n<c><![CDATA[<token>t</token>]]></c><d/><e>Año ñ €</e><!-- nota --></a>"),
        QStringLiteral("<r>&#116;oken &gt; x</r>"),
    };
    QTemporaryDir dir;
    for (const QString& t : textos) {
        Documento d;
        const qint64 antes = DocumentoXml::Interno::Cargas;
        ASSERT_TRUE(d.Cargar(t));
        EXPECT_EQ(DocumentoXml::Interno::Cargas - antes, 1);
        const QString archivo = dir.filePath(QStringLiteral("d.xml"));
        ASSERT_TRUE(d.Guardar(archivo));
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(d.Serializado(), f.readAll());
        // serialising reads the loaded document, it does not parse again
        EXPECT_EQ(DocumentoXml::Interno::Cargas - antes, 1);
    }
    Documento vacio;
    EXPECT_TRUE(vacio.Serializado().isEmpty());
    const qint64 antes = DocumentoXml::Interno::Cargas;
    EXPECT_FALSE(vacio.Cargar(QString()));
    EXPECT_FALSE(vacio.Cargar(QStringLiteral("<a>")));
    EXPECT_EQ(DocumentoXml::Interno::Cargas - antes, 1);
}

// A value hidden in the bytes written, wherever the parser reads it back:
// the texts and character data of an element read as one (comments and
// child elements between them skipped), an attribute (a tab written plainly
// read as a blank), a comment, an instruction. Without the value the bytes are the serialised ones; the
// document is left as it is and nothing is parsed again.
TEST(DocumentoXml, AValueIsHiddenInTheSerialisedBytesWhereverTheParserReadsIt)
{
    const QString cabeza = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const struct {
        const char* texto;
        const char* escrito;   // null: as Serializado
    } casos[] = {
        {"<r a=\"1 Cl&#9;ve 2\" b='Cl\tve'/>", "<r a=\"1 **** 2\" b=\"****\"/>"},
        {"<r><v>x Cl<!--c-->&#9;<![CDATA[ve]]> y</v></r>", "<r><v>x ****<!--c--> y</v></r>"},
        {"<r><w>Cl&#x9;ve<i/>Cl&#9;ve</w></r>", "<r><w>****<i/>****</w></r>"},
        {"<r><w>Cl<i/>&#9;ve</w></r>", "<r><w>****<i/></w></r>"},
        {"<r><w>x<i>Cl</i>&#9;v<!--c-->e</w></r>", "<r><w>x<i>****</i><!--c--></w></r>"},
        {"<r xmlns:p=\"Cl&#9;ve\"><!--Cl\tve--><?p Cl\tve?></r>", "<r xmlns:p=\"****\"><!--****--><?p ****?></r>"},
        {"<r>\r\n<a b=\"&quot;x&quot;\">1 &amp; 2 &lt; 3</a>\r\n<c><![CDATA[<token>t</token>]]></c><d/><e>A\u00f1o \u20ac</e><!-- n --></r>", nullptr},
    };
    for (const auto& c : casos) {
        Documento d;
        ASSERT_TRUE(d.Cargar(QString::fromUtf8(c.texto))) << c.texto;
        const QByteArray antes = d.Serializado();
        const qint64 cargas = DocumentoXml::Interno::Cargas;
        const QByteArray oculto = d.SerializadoSin({QStringLiteral("Cl\tve")}, QStringLiteral("****"));
        EXPECT_EQ(oculto.toStdString(), c.escrito ? (cabeza + QString::fromUtf8(c.escrito) + QLatin1Char('\n')).toStdString()
                                                  : antes.toStdString())
            << c.texto;
        EXPECT_EQ(d.SerializadoSin({}, QStringLiteral("****")), antes) << c.texto;
        EXPECT_EQ(d.Serializado(), antes) << c.texto;
        EXPECT_EQ(DocumentoXml::Interno::Cargas, cargas) << c.texto;
    }
    EXPECT_TRUE(Documento().SerializadoSin({QStringLiteral("Cl\tve")}, QStringLiteral("****")).isEmpty());
}

TEST(DocumentoXml, ATextHoldingNulsIsNoDocumentHoweverItsFirstBytesLook)
{
    // Decodificar keeps what it cannot name as UTF-8, NULs and all: the
    // document must be that text, never what its bytes would mean in another
    // encoding the parser guesses from them
    const QString fault = QString::fromUtf8(Fault11(QStringLiteral("x"), QStringLiteral("<?xml version=\"1.0\"?>")));
    const struct {
        const char* caso;
        QByteArray xml;
    } casos[] = {
        {"UCS-4 BE without a mark", Codificado(fault, QStringConverter::Utf32BE, false)},
        {"UTF-16 LE without a mark, as a text", Codificado(fault, QStringConverter::Utf16LE, false)},
        {"UTF-16 BE without a mark, as a text", Codificado(fault, QStringConverter::Utf16BE, false)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString texto = QString::fromUtf8(c.xml);
        ASSERT_TRUE(texto.contains(QChar(0)));
        Documento d;
        EXPECT_FALSE(d.Cargar(texto));
        EXPECT_FALSE(d.Cargar(c.xml, QStringLiteral("UTF-8")) && DocumentoXml::Decodificar(c.xml, QStringLiteral("UTF-8")).contains(QChar(0)));
    }
}

// A text that is not well-formed is no document: the parse ends at its
// first error, and that error (its line, the line's text) is the one
// reported, whatever follows it.
TEST(DocumentoXml, TheLoadEndsAtTheFirstErrorAndReportsIt)
{
    const struct {
        const char* caso;
        QString texto;
        int linea;
        const char* fuente;   // the start of the line reported
    } casos[] = {
        {"a comment with \"--\", then an unclosed tag", QStringLiteral("<r>\n<!-- a -- b -->\n<x>\n<y></r>"), 2, "<!-- a -- b -->"},
        {"a name that is no name, then a stray close", QStringLiteral("<r>\n<1a/>\n</s>\n</r>\n</r>"), 2, "<1a/>"},
        {"an undeclared entity, then a comment with \"--\"",
         QStringLiteral("<r>\n<a>&nada;</a>\n<!-- -- -->\n</r>"), 2, "<a>&nada;</a>"},
        {"content after the root, then more errors", QStringLiteral("<r/>\n<s>\n<!-- -- -->\n</t>"), 2, "<s>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Documento d;
        EXPECT_FALSE(d.Cargar(c.texto));
        EXPECT_FALSE(d.Cargado());
        EXPECT_EQ(d.Error().linea, c.linea) << d.Error().razon.toStdString();
        EXPECT_TRUE(d.Error().textoFuente.startsWith(QLatin1String(c.fuente))) << d.Error().textoFuente.toStdString();
    }
}
