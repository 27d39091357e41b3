// XML utilities, fault texts, connection errors, answer readers and their
// boxes, and the endpoint choice.
#include "support/Soporte.h"
#include "support/ValoresXml.h"

#include "data/Credenciales.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/Types.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/EscritorLineas.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

using namespace AFIPWS;

namespace {
const QString CRLF = QStringLiteral("\r\n");
// Reads in binary, so CR LF reaches the comparisons unchanged. A file that cannot be opened gives
// a marker text instead of an empty string, so a dump that was not written is told apart from an
// empty one.
QString Leer(const QString& f)
{
    QFile a(f);
    return a.open(QIODevice::ReadOnly) ? QString::fromUtf8(a.readAll()) : QStringLiteral("<sin archivo>");
}
} // namespace

// Runs the XML helpers, readers and message boxes with the company parameters reset before each
// test, because several tests change them (country, endpoint versions, whether events are shown).
// A replaced mail sender, host list or table of rejection texts is put back or cleared by the test
// that changes it. Boxes are recorded in ui().cajas, and the answers they get are queued in
// ui().respuestas before the call.
class Utilidades : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        Types::ParametrosEmpresa = {};
    }
};

TEST_F(Utilidades, FormatearXmlPutsOneTagPerLine)
{
    // Outer blanks and line ends are cut, and a break goes between one tag and the next but not
    // after the last.
    EXPECT_EQ(FormatearXML(QStringLiteral("  <a><b/></a>\r\n")), QStringLiteral("<a>\r\n<b/>\r\n</a>"));
    EXPECT_EQ(FormatearXML(QStringLiteral("<a> </a>")), QStringLiteral("<a>\r\n</a>"));
    // Two blanks between tags count as content and stay, while the single blank above is replaced
    // by the break.
    EXPECT_EQ(FormatearXML(QStringLiteral("<a>  </a>")), QStringLiteral("<a>  </a>"));
    EXPECT_EQ(FormatearXML(QStringLiteral("<a>x</a>\n")), QStringLiteral("<a>x</a>"));
    // A lone LF and a CR LF both come out as one CR LF, so text already broken into lines gains no
    // empty ones.
    EXPECT_EQ(FormatearXML(QStringLiteral("<a>\n<b>x</b>\r\n</a>")), QStringLiteral("<a>\r\n<b>x</b>\r\n</a>"));
}

TEST_F(Utilidades, EntitiesRoundTripAndDoubleEscapesUndoneAtOnce)
{
    // The outer blanks are cut when escaping, so the way back is compared with the trimmed text.
    const QString t = QStringLiteral(" a & b < c > d \" e ' f ");
    const QString e = ReemplazarEntidadesXML(true, t);
    EXPECT_EQ(e, QStringLiteral("a &amp; b &lt; c &gt; d &quot; e &apos; f"));
    EXPECT_EQ(ReemplazarEntidadesXML(false, e), t.trimmed());
    // Undoing the escaped ampersand leaves a reference to the greater-than sign, and that one is
    // undone in the same call. A single pass would stop at the reference.
    EXPECT_EQ(ReemplazarEntidadesXML(false, QStringLiteral("&amp;gt;")), QStringLiteral(">"));
}

TEST_F(Utilidades, SavedXmlKeepsOldFileOnBlankAndWritesRawTextOtherwise)
{
    const QString ruta = Carpeta() + QStringLiteral("dump");
    GuardarArchivoXML(QStringLiteral("<a><b>1</b></a>"), ruta);
    EXPECT_TRUE(Leer(ruta + QStringLiteral(".xml")).contains(QStringLiteral("<b>1</b>")));
    GuardarArchivoXML(QStringLiteral("   "), ruta);
    EXPECT_TRUE(Leer(ruta + QStringLiteral(".xml")).contains(QStringLiteral("<b>1</b>")));
    GuardarArchivoXML(QStringLiteral("no es xml"), ruta);
    EXPECT_EQ(Leer(ruta + QStringLiteral(".xml")), QStringLiteral("no es xml\r\n"));
    const auto permisos = QFile::permissions(ruta + QStringLiteral(".xml"));
    EXPECT_FALSE(permisos & (QFile::ReadOther | QFile::WriteOther));
}

// The dump of an answer already loaded is written as the XML writer writes
// it: a registered secret is hidden in the forms that writer gives it (an
// attribute the peer quoted with apostrophes, a text with its quote escaped).
TEST_F(Utilidades, TheDumpOfALoadedAnswerHidesASecretInTheWritersForms)
{
    Credenciales::RegistrarSecreto(QStringLiteral("Cl'av\"e>9"));
    // In the attribute the apostrophe is a reference and the rest is plain; in the text the double
    // quote and the greater-than sign are references. Both read back as the same secret, although
    // neither spelling is the one registered.
    const QString texto = QStringLiteral("<r a='Cl&apos;av\"e>9'><b>Cl'av&quot;e&gt;9</b></r>");
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(texto));
    const QString ruta = Carpeta() + QStringLiteral("VolcadoCargado");
    GuardarArchivoXML(&d, texto, ruta);
    const QString volcado = Leer(ruta + QStringLiteral(".xml"));
    EXPECT_EQ(volcado.count(QStringLiteral("****")), 2) << volcado.toStdString();
    // A fragment from the middle of the secret: finding it would mean that a part was left beside
    // a mask. No tag or attribute name here contains it.
    EXPECT_FALSE(volcado.contains(QStringLiteral("av"))) << volcado.toStdString();
}

namespace {

// Where a secret is written in an answer.
enum class Lugar { Texto, AtributoComillas, AtributoApostrofos };

// How each character of it is written: references (decimal, hexadecimal,
// both mixed with plain characters, some zero-padded), the quotes and markup
// by name beside plain ones, each as plainly as the place allows, the line
// ends and blanks the parser normalises (in a text a line end given as CR LF
// or CR, in an attribute a blank given as a tab, a line end or CR LF), and
// every character as written, the parser normalising the secret's own line
// ends and tabs (a text reads CR LF as LF, an attribute a tab or a line end
// as a blank).
enum class Forma { Decimal, Hexadecimal, Mixta, Nombres, NombresAlternos, Llana, Normalizada, Cruda, Cuantas };

// Varies the notation with the position i: the decimal form cycles through two, eight and no
// leading zeros, and the hexadecimal one uses that padding and capitals at odd positions. Z at
// position 0 becomes the number 0090 or x5a, at position 1 it becomes 0000000090 or x000000005A.
QString Referencia(QChar c, bool hexa, int i)
{
    static const QString ceros[] = {QStringLiteral("00"), QStringLiteral("00000000"), QString()};
    if (!hexa) return QStringLiteral("&#%1%2;").arg(ceros[i % 3]).arg(int(c.unicode()));
    const QString h = QString::number(c.unicode(), 16);
    return QStringLiteral("&#x") + (i % 2 ? ceros[i % 3] + h.toUpper() : h) + QLatin1Char(';');
}

// The character as plainly as the place allows: empty when it must be a reference or a name.
QString Llano(QChar c, Lugar l)
{
    const char16_t u = c.unicode();
    // Less-than and the ampersand would start markup, and a plain CR is read back as LF, so none
    // of the three survives written plainly in either place.
    if (u == u'<' || u == u'&' || u == u'\r') return {};
    if (l == Lugar::Texto) return QString(c);
    // A plain tab or line end in an attribute is read back as a blank.
    if (u == u'\t' || u == u'\n') return {};
    // The quote that delimits the attribute would end it; the other kind is allowed inside.
    if ((u == u'"' && l == Lugar::AtributoComillas) || (u == u'\'' && l == Lugar::AtributoApostrofos)) return {};
    return QString(c);
}

// Gives XML's five predefined names. Empty for other characters, which sends the caller to the
// plain character or a number.
QString Nombre(QChar c)
{
    switch (c.unicode()) {
    case u'<': return QStringLiteral("&lt;");
    case u'>': return QStringLiteral("&gt;");
    case u'&': return QStringLiteral("&amp;");
    case u'"': return QStringLiteral("&quot;");
    case u'\'': return QStringLiteral("&apos;");
    default: return {};
    }
}

// The secret written in that form, or empty when the form does not apply.
QString Escrito(const QString& secreto, Forma f, Lugar l)
{
    QString r;
    // Becomes true when a character is written that the parser changes on reading. Normalizada and
    // Cruda are there for that effect, so at the end they give an empty text for a secret in which
    // it did not occur, and CasosDocumento leaves the case out.
    bool normalizado = false;
    int blanco = 0;
    for (int i = 0; i < secreto.size(); ++i) {
        const QChar c = secreto[i];
        const QString llano = Llano(c, l);
        const QString nombre = Nombre(c);
        switch (f) {
        case Forma::Decimal: r += Referencia(c, false, i); break;
        case Forma::Hexadecimal: r += Referencia(c, true, i); break;
        case Forma::Mixta:
            // Cycles by position: decimal, hexadecimal, plain. Lp3 gives a decimal L, a
            // hexadecimal p and a plain 3. A character that cannot stand plain at its turn falls
            // back to decimal.
            r += i % 3 == 2 && !llano.isEmpty() ? llano : Referencia(c, i % 3 == 1, i);
            break;
        // The two forms name characters at opposite positions, even for Nombres and odd for
        // NombresAlternos. In a text the first secret has its apostrophe at 3, the double quote at
        // 6 and greater-than at 9: of these Nombres names the double quote, NombresAlternos the
        // other two. Less-than and the ampersand are named in both, having no plain form.
        case Forma::Nombres:
        case Forma::NombresAlternos:
            // the name, and a plain quote beside a named one where the place allows it
            r += !nombre.isEmpty() && (llano.isEmpty() || i % 2 == (f == Forma::Nombres ? 0 : 1)) ? nombre
                 : !llano.isEmpty()                                                                 ? llano
                                                                                                    : Referencia(c, false, i);
            break;
        case Forma::Cruda: {
            // only "<", "&" and the place's quote are references
            const char16_t u = c.unicode();
            const bool especial = u == u'<' || u == u'&' || (u == u'"' && l == Lugar::AtributoComillas) ||
                                  (u == u'\'' && l == Lugar::AtributoApostrofos);
            // A plain CR changes on reading in either place, a tab or LF in an attribute; a secret
            // with none of these gives no Cruda case.
            if (!especial && (u == u'\r' || (l != Lugar::Texto && (u == u'\t' || u == u'\n')))) normalizado = true;
            r += especial ? Referencia(c, true, i) : QString(c);
            break;
        }
        case Forma::Llana:
        case Forma::Normalizada:
        case Forma::Cuantas:
            // In a text, a line end of the secret is written as CR at odd positions and as CR LF
            // at even ones, both read back as LF. In Fg8, LF, Ty2x the LF is at 3, so a lone CR is
            // written. The LF of a CR LF pair is left out of this, its CR being written as a
            // reference.
            if (f == Forma::Normalizada && l == Lugar::Texto && c == QLatin1Char('\n') &&
                (i == 0 || secreto[i - 1] != QLatin1Char('\r'))) {
                r += i % 2 ? QStringLiteral("\r") : QStringLiteral("\r\n");
                normalizado = true;
            } else if (f == Forma::Normalizada && l != Lugar::Texto && c == QLatin1Char(' ')) {
                // Each blank takes the next of the three spellings; Hb4 Jn6 Wt 8k has three blanks
                // and so uses each once.
                static const QString blancos[] = {QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("\r\n")};
                r += blancos[blanco++ % 3];
                normalizado = true;
            } else {
                // Plain where possible, then by name, then as a number. Llana takes this way for
                // each character, and Cuantas, the count of the forms, is listed just to complete
                // the switch.
                r += !llano.isEmpty() ? llano : !nombre.isEmpty() ? nombre : Referencia(c, true, i);
            }
            break;
        }
    }
    return (f == Forma::Normalizada || f == Forma::Cruda) && !normalizado ? QString() : r;
}

// The registered secrets of the dump tests: quotes, markup and a letter
// beyond ASCII; a tab and CR LF; blanks; a line end; an "&" between plain
// characters; a character a page's reader also takes from a number of
// Windows-1252.
const QStringList& Secretos()
{
    // The order is part of the tables below: the page cases name a secret by its index, and the
    // split cases spell pieces of these texts by hand. A change here needs the same change there;
    // the first secret, for one, is cut after Zq7'K in several cases.
    static const QStringList s{QStringLiteral("Zq7'Kx\"<9>&\u00d1w"), QStringLiteral("Lp3\tMr5\r\nVs"), QStringLiteral("Hb4 Jn6 Wt 8k"),
                               QStringLiteral("Fg8\nTy2x"), QStringLiteral("Rt5&Yu7%Io"), QStringLiteral("Eu9\u20acXy7z")};
    return s;
}

// The forms in which a reader sees a secret: as it is, its line ends as a
// parser gives them back, its blanks as an attribute gives them back.
QStringList FormasLeidas(const QString& s)
{
    QString lineas = s;
    // CR LF is replaced before the lone CR; the other way round it would give two line ends
    // instead of one.
    lineas.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Starts from the text with its line ends already read, so CR LF ends as one blank: Lp3, tab,
    // Mr5, CR LF, Vs gives Lp3 Mr5 Vs.
    QString blancos = lineas;
    blancos.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList r{s, lineas, blancos};
    r.removeDuplicates();
    return r;
}

struct CasoVolcado {
    QString nombre;
    QString texto;
};

// Answers that are documents with a secret in every form of Forma in every
// place, and split, in character data, in a comment, in namespace names.
std::vector<CasoVolcado> CasosDocumento()
{
    std::vector<CasoVolcado> casos;
    const QStringList& secretos = Secretos();
    // Indexed by the value of Forma, and lugares by that of Lugar, so a value added to either enum
    // needs its name here in the same position.
    const char* formas[] = {"decimal", "hexadecimal", "mixta", "nombres", "nombres alternos", "llana", "normalizada", "cruda"};
    const char* lugares[] = {"texto", "atributo \"", "atributo '"};
    for (int k = 0; k < secretos.size(); ++k)
        for (int f = 0; f < int(Forma::Cuantas); ++f)
            for (int l = 0; l < 3; ++l) {
                const QString x = Escrito(secretos[k], Forma(f), Lugar(l));
                if (x.isEmpty()) continue;
                const QString nombre = QStringLiteral("secreto %1, %2, en %3").arg(k).arg(QLatin1String(formas[f]), QLatin1String(lugares[l]));
                const QString v = l == 0 ? QStringLiteral("<v>") + x + QStringLiteral("</v>")
                                  : l == 1 ? QStringLiteral("<v a=\"") + x + QStringLiteral("\"/>")
                                           : QStringLiteral("<v a='") + x + QStringLiteral("'/>");
                // The fin element stands after the secret so that the test can see that the rest
                // of the answer outlives the masking.
                casos.push_back({nombre, QStringLiteral("<r xmlns=\"urn:r\">\r\n") + v + QStringLiteral("\r\n<fin>ok</fin></r>")});
            }
    // split between a text, character data and a comment, by child elements, across elements
    casos.push_back({QStringLiteral("partido en un CDATA"), QStringLiteral("<r><v>Zq7'K<![CDATA[x\"<9>&\u00d1w]]></v><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("partido por un comentario"), QStringLiteral("<r><v>Hb4 J<!-- -->n6<![CDATA[ Wt]]> 8k</v><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("partido por un elemento"), QStringLiteral("<r><v>Zq7'K<b/>x\"&lt;9&gt;&amp;\u00d1w</v><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("partido por un elemento con texto"), QStringLiteral("<r><v>Hb4 <i>Jn6</i> Wt<!--c--> 8k</v><fin>ok</fin></r>")});
    // The secret's line end is itself a reference and opens the second element, so neither element
    // holds the whole secret.
    casos.push_back({QStringLiteral("partido entre elementos"), QStringLiteral("<r><v><a>Fg8</a><b>&#10;Ty2x</b></v><fin>ok</fin></r>")});
    // written as it is in character data: its CR LF read as LF
    casos.push_back({QStringLiteral("crudo en un CDATA"), QStringLiteral("<r><v><![CDATA[Lp3\tMr5\r\nVs]]></v><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("crudo en un CDATA partido"), QStringLiteral("<r><v><![CDATA[Lp3\tMr5]]>\r\nVs</v><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("en un comentario"), QStringLiteral("<r><!--Hb4 Jn6 Wt 8k--><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("en un comentario con CR LF"), QStringLiteral("<r><!--Lp3\tMr5\r\nVs--><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("en un espacio de nombres"), QStringLiteral("<r xmlns:p=\"Hb4&#32;Jn6 Wt&#x20;8k\"><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("en un espacio de nombres con tab"), QStringLiteral("<r xmlns:p=\"Lp3\tMr5\r\nVs\"><fin>ok</fin></r>")});
    // "&" in a namespace name: libxml2 keeps it as a reference there
    casos.push_back({QStringLiteral("espacio de nombres con & escapado"), QStringLiteral("<r xmlns:p=\"Rt5&amp;Yu7%Io\"><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("espacio de nombres con & referido"), QStringLiteral("<r xmlns=\"Rt5&#38;Yu7%Io\"><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("espacio de nombres con & en hexadecimal"), QStringLiteral("<r xmlns:q=\"x Rt5&#x0026;Yu7%Io\"><fin>ok</fin></r>")});
    // blanks of another kind or count, as a reader of the dump sees them
    casos.push_back({QStringLiteral("blancos sin corte"), QStringLiteral("<r><v>Hb4&#160;Jn6&#xA0;Wt&#160;8k</v><fin>ok</fin></r>")});
    // The no-break space, number 160, is another character than the secret's blank but looks the
    // same to a person; here it is mixed with a plain one.
    casos.push_back({QStringLiteral("blancos sin corte en un atributo"), QStringLiteral("<r><v a=\"Hb4&#160;Jn6 Wt&#160;8k\"/><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("otros blancos en un texto"), QStringLiteral("<r><v>Hb4\nJn6\tWt  8k</v><fin>ok</fin></r>")});
    // The secret has LF where this gives CR; written as a reference, the CR is not normalised and
    // reaches the reader as it is.
    casos.push_back({QStringLiteral("un CR por referencia en un texto"), QStringLiteral("<r><v>Fg8&#13;Ty2x</v><fin>ok</fin></r>")});
    // references the parser leaves as written, which a reader of the text reads
    casos.push_back({QStringLiteral("referencias en un comentario"), QStringLiteral("<r><!--Hb4 Jn6 Wt 8&#107;--><fin>ok</fin></r>")});
    casos.push_back({QStringLiteral("referencias en una instrucción"), QStringLiteral("<r><?p Rt5&amp;Yu7&#37;Io?><fin>ok</fin></r>")});
    return casos;
}

// No reader of the bytes finds a secret: neither libxml2 reading them back
// (as XML, or as an HTML page) nor one reading them as text, plain or with
// its references read.
void SinSecretos(const QByteArray& bytes, bool html, const std::string& nombre)
{
    // Takes the readings of the dump once and looks in each for every form of every secret, not
    // just for the one the case wrote.
    const QString texto = QString::fromUtf8(bytes);
    const QString leido = Soporte::LeidoComoTexto(texto);
    QStringList valores = Soporte::ValoresLeidos(bytes);
    if (html) valores << Soporte::ValoresLeidosHtml(bytes);
    for (const QString& s : Secretos())
        for (const QString& f : FormasLeidas(s)) {
            EXPECT_FALSE(texto.contains(f)) << nombre << "\n" << bytes.toStdString();
            EXPECT_FALSE(leido.contains(f)) << nombre << ": read as text\n" << bytes.toStdString();
            for (const QString& v : valores)
                EXPECT_FALSE(v.contains(f)) << nombre << ": " << v.toStdString() << "\n" << bytes.toStdString();
            if (!html) continue;
            // a page shows every run of blanks as one
            const QString visto = Soporte::BlancosComoUno(f);
            // Both sides are reduced alike, so a secret whose blank was spread over several blanks
            // or line ends is still found.
            EXPECT_FALSE(Soporte::BlancosComoUno(leido).contains(visto)) << nombre << ": shown as a page\n" << bytes.toStdString();
            for (const QString& v : valores)
                EXPECT_FALSE(Soporte::BlancosComoUno(v).contains(visto)) << nombre << ": " << v.toStdString() << "\n" << bytes.toStdString();
        }
}

} // namespace

// A registered secret, in whatever form an answer writes it, is in no value
// read back from either dump (of a text, of a loaded answer) nor in its
// bytes; the rest of the answer is kept, and the loaded document is left as
// it was.
TEST_F(Utilidades, NoDumpLeavesARegisteredSecretInAnyFormTheParserReadsBack)
{
    for (const QString& s : Secretos()) Credenciales::RegistrarSecreto(s);
    const std::vector<CasoVolcado> casos = CasosDocumento();
    // 6 secrets, 8 forms and 3 places make 144, of which 28 do not apply, and 20 cases are added
    // by hand: 136. The floor of 90 catches a table that shrank or came back nearly empty, when
    // the loop would pass without testing much.
    ASSERT_GE(casos.size(), 90u);

    const QString ruta = Carpeta() + QStringLiteral("VolcadoSecreto");
    for (const CasoVolcado& c : casos) {
        DocumentoXml::Documento d;
        ASSERT_TRUE(d.Cargar(c.texto)) << c.nombre.toStdString();
        // Taken before the dumps and compared after both: a dump that masked the loaded document
        // itself instead of a copy would change this text.
        const QByteArray antes = d.Serializado();
        for (const bool cargado : {false, true}) {
            const std::string nombre = c.nombre.toStdString() + (cargado ? ", respuesta cargada" : ", texto");
            // Without this, a call that writes nothing would leave the dump of the earlier case to
            // be checked in its place.
            QFile::remove(ruta + QStringLiteral(".xml"));
            if (cargado) GuardarArchivoXML(&d, c.texto, ruta);
            else GuardarArchivoXML(c.texto, ruta);
            QFile f(ruta + QStringLiteral(".xml"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nombre;
            const QByteArray bytes = f.readAll();
            bool esXml = false;
            Soporte::ValoresLeidos(bytes, &esXml);
            EXPECT_TRUE(esXml) << nombre;
            SinSecretos(bytes, false, nombre);
            EXPECT_TRUE(bytes.contains("****")) << nombre << "\n" << bytes.toStdString();
            EXPECT_TRUE(bytes.contains("<fin>ok</fin>")) << nombre;
        }
        EXPECT_EQ(d.Serializado(), antes) << c.nombre.toStdString();
    }
}

// An answer that is no document (an error page) is dumped as it came, and a
// registered secret is no more in it written with references (any number of
// digits, XML's and HTML's names), with other blanks, or split by markup
// than plain: neither libxml2 reading the dump (as XML, as an HTML page) nor
// one reading it as text, nor a page showing it, finds it.
TEST_F(Utilidades, TheDumpOfAnAnswerThatIsNoDocumentHidesASecretWrittenWithReferences)
{
    for (const QString& s : Secretos()) Credenciales::RegistrarSecreto(s);
    // secreto is an index into Secretos, escrito the same secret as the page spells it, and
    // mostrado what the dump holds instead. For a secret split by markup the mask stands where its
    // first piece was, the other pieces vanish and the tags remain: Zq7'K followed by x in a b
    // element leaves the mask and an empty b element.
    const struct {
        const char* caso;
        int secreto;
        QString escrito;
        QString mostrado;   // in the dump in its place
        bool soloNavegador = false;   // a form only a browser reads (HTML's newer names, Windows-1252 numbers)
    } casos[] = {
        {"decimal", 0, QStringLiteral("&#90;&#113;&#55;&#39;&#75;&#120;&#34;&#60;&#57;&#62;&#38;&#209;&#119;"), QStringLiteral("****")},
        {"hexadecimal", 0, QStringLiteral("&#x5a;&#x71;&#x37;&#x27;&#x4B;&#x78;&#x22;&#x3c;&#x39;&#x3e;&#x26;&#xD1;&#x77;"), QStringLiteral("****")},
        {"mixed", 0, QStringLiteral("Zq&#55;'K&#x78;\"&lt;9&gt;&amp;\u00d1w"), QStringLiteral("****")},
        {"by name", 0, QStringLiteral("Zq7&apos;Kx&quot;&lt;9&gt;&amp;\u00d1w"), QStringLiteral("****")},
        {"a name beside a plain quote", 0, QStringLiteral("Zq7'Kx&quot;&#60;9>&amp;&#0209;w"), QStringLiteral("****")},
        {"zero-padded decimal", 0, QStringLiteral("&#000000090;&#0000113;&#00000000055;'Kx\"&#0000000060;9>&#00000038;&#000000000209;w"), QStringLiteral("****")},
        {"zero-padded hexadecimal", 0, QStringLiteral("&#x000005a;q7&#X0000000027;Kx&#x0022;<9&#x00000003E;&#x000026;&#x0000000d1;w"), QStringLiteral("****")},
        {"HTML names", 0, QStringLiteral("Zq7'Kx&quot;&lt;9&gt;&amp;&Ntilde;w"), QStringLiteral("****")},
        {"HTML no-break spaces", 2, QStringLiteral("Hb4&nbsp;Jn6&nbsp;Wt&#160;8k"), QStringLiteral("****")},
        {"line ends and tabs as written", 1, QStringLiteral("Lp3\tMr5\r\nVs"), QStringLiteral("****")},
        {"a line end as a blank", 1, QStringLiteral("Lp3 Mr5\nVs"), QStringLiteral("****")},
        {"blanks as a run of them", 2, QStringLiteral("Hb4\r\n  Jn6\tWt\n8k"), QStringLiteral("****")},
        {"a line end by reference", 3, QStringLiteral("Fg8&#x0000a;Ty2x"), QStringLiteral("****")},
        {"\"&\" by its HTML name", 4, QStringLiteral("Rt5&amp;Yu7&#37;Io"), QStringLiteral("****")},
        {"split by an element", 0, QStringLiteral("Zq7'K<b>x</b>&quot;&lt;9&gt;&amp;&Ntilde;w"), QStringLiteral("****<b></b>")},
        {"split by a comment", 2, QStringLiteral("Hb4 Jn<!-- c -->6 Wt 8k"), QStringLiteral("****<!-- c -->")},
        {"split by elements and blanks", 2, QStringLiteral("<i>Hb4</i>\n<i>Jn6</i> <i>Wt</i>&nbsp;<i>8k</i>"), QStringLiteral("<i>****</i><i></i><i></i><i></i>")},
        {"in character data", 1, QStringLiteral("<![CDATA[Lp3\tMr5\r\nVs]]>"), QStringLiteral("<![CDATA[****]]>")},
        {"in an attribute", 1, QStringLiteral("<span title=\"Lp3&#9;Mr5&#13;&#10;Vs\">x</span>"), QStringLiteral("<span title=\"****\">x</span>")},
        {"HTML's newer names", 4, QStringLiteral("Rt5&AMP;Yu7&percnt;Io"), QStringLiteral("****"), true},
        {"line ends and tabs by HTML's newer names", 1, QStringLiteral("Lp3&Tab;Mr5&NewLine;Vs"), QStringLiteral("****"), true},
        {"a name without its \";\" before letters", 4, QStringLiteral("Rt5&ampYu7%Io"), QStringLiteral("****"), true},
        {"a number read as Windows-1252", 5, QStringLiteral("Eu9&#128;Xy7z"), QStringLiteral("****"), true},
        {"a number read as Windows-1252 in hexadecimal", 5, QStringLiteral("Eu9&#x80;Xy7z"), QStringLiteral("****"), true},
        {"split by a tag with a quoted \">\"", 2, QStringLiteral("Hb4 Jn6 Wt <a href='x>y'>8k</a>"), QStringLiteral("****<a href='x>y'></a>")},
    };
    const QString ruta = Carpeta() + QStringLiteral("VolcadoPagina");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // not well-formed: written as text
        const QString pagina = QStringLiteral("<html><body><p>Error: la clave ") + c.escrito +
                               QStringLiteral(" no es válida<br></body></html>");
        const QString secreto = Secretos()[c.secreto];
        const auto muestra = [&](const QString& t) { return Soporte::BlancosComoUno(t).contains(Soporte::BlancosComoUno(secreto)); };
        if (!c.soloNavegador) {
            // Proves first that the readers used for checking do find the secret in the unmasked
            // page. Without it, a spelling they cannot read would pass the later checks for the
            // wrong reason. The browser-only forms are exempt because these readers do not resolve
            // them; for them the expected text of the dump is what counts.
            ASSERT_TRUE(muestra(Soporte::LeidoComoTexto(pagina)) || muestra(Soporte::ValoresLeidosHtml(pagina.toUtf8()).join(QLatin1Char('|'))));
        }
        for (const bool cargado : {false, true}) {
            QFile::remove(ruta + QStringLiteral(".xml"));
            DocumentoXml::Documento d;
            // The page has to fail to load, its br tag being left open; the call for a loaded
            // answer then gets a document that did not load, and must produce the same dump from
            // the text.
            ASSERT_FALSE(d.Cargar(pagina));
            if (cargado) GuardarArchivoXML(&d, pagina, ruta);
            else GuardarArchivoXML(pagina, ruta);
            QFile f(ruta + QStringLiteral(".xml"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            SinSecretos(bytes, true, c.caso);
            const QString volcado = QString::fromUtf8(bytes);
            EXPECT_TRUE(volcado.contains(QStringLiteral("<p>Error: la clave ") + c.mostrado + QStringLiteral(" no es válida<br>")))
                << volcado.toStdString();
        }
    }
}

// The error mail holds the request and the answer as the dumps write them:
// a registered secret, in any form of the dump tables, is in no reading of
// its text nor of either document in it.
TEST_F(Utilidades, TheErrorMailShowsNoRegisteredSecretInAnyForm)
{
    for (const QString& s : Secretos()) Credenciales::RegistrarSecreto(s);
    std::vector<CasoVolcado> casos = CasosDocumento();
    casos.push_back({QStringLiteral("página"), QStringLiteral("<html><body><p>Error: la clave Zq7'K<b>x</b>&quot;&#00000060;9&gt;&amp;"
                                                              "&Ntilde;w y Hb4&nbsp;Jn6\r\nWt 8k no es válida<br></body></html>")});
    const QString mailAnterior = RutinasGenerales::MailErrores;
    const auto enviadorAnterior = RutinasBaseDatos::FRMMailMAPISend;
    // Puts both globals back at the end of the scope, also when an ASSERT returns early. A
    // shared_ptr runs its deleter even for a null pointer, which a unique_ptr would not. The
    // sender set below refers to a local variable, so it must not outlive this test.
    const std::shared_ptr<void> restaurar(nullptr, [&](void*) {
        RutinasBaseDatos::FRMMailMAPISend = enviadorAnterior;
        RutinasGenerales::MailErrores = mailAnterior;
    });
    RutinasGenerales::MailErrores = QStringLiteral("errores@empresa.com.ar");
    QString cuerpo;
    RutinasBaseDatos::FRMMailMAPISend = [&](const QString&, const QString&, const QString& c, bool, QString& resultado, const QString&) {
        cuerpo = c;
        resultado = QStringLiteral("Enviado");
        return 0;
    };
    for (const CasoVolcado& c : casos) {
        const std::string nombre = c.nombre.toStdString();
        cuerpo.clear();
        // Answers Yes to the question whether to send; set again for each case, as a queued answer
        // is used up.
        ui().respuestas = {Interfaz::vbYes};
        EnviarErrorPorEmail(QStringLiteral("Solicitando CAE"), c.texto, c.texto, QStringLiteral(" detalle"));
        ASSERT_FALSE(cuerpo.isEmpty()) << nombre;
        const qsizetype recibido = cuerpo.indexOf(QStringLiteral("xml recibido:"));
        ASSERT_GT(recibido, 0) << nombre;
        const qsizetype enviado = cuerpo.indexOf(QStringLiteral("xml enviado:"));
        const bool html = c.texto.startsWith(QStringLiteral("<html>"));
        SinSecretos(cuerpo.toUtf8(), html, nombre + ", mail");
        // Cuts the body at its two headings, 12 and 13 characters long, so that each document is
        // also read alone; within the whole mail it is surrounded by plain text and would not
        // parse as XML.
        SinSecretos(cuerpo.mid(enviado + 12, recibido - enviado - 12).trimmed().toUtf8(), html, nombre + ", request");
        SinSecretos(cuerpo.mid(recibido + 13).trimmed().toUtf8(), html, nombre + ", answer");
        EXPECT_TRUE(cuerpo.contains(QStringLiteral("****"))) << nombre;
    }
}

TEST_F(Utilidades, CredentialsAreMaskedInEveryForm)
{
    const QString x = QStringLiteral("<ar:Auth><ar:Token>T0K3N</ar:Token><ar:Sign>S1GN</ar:Sign><ar:Cuit>20</ar:Cuit></ar:Auth>"
                                     "<token>abc</token><sign>def</sign>&lt;token&gt;xyz&lt;/token&gt;");
    const QString r = SinCredenciales(x);
    for (const char* s : {"T0K3N", "S1GN", "abc", "def", "xyz"}) EXPECT_FALSE(r.contains(QLatin1String(s))) << s;
    // The tags stay and their content alone is masked; the CUIT beside them is left readable.
    EXPECT_TRUE(r.contains(QStringLiteral("<ar:Token>****</ar:Token>")));
    EXPECT_TRUE(r.contains(QStringLiteral("<ar:Cuit>20</ar:Cuit>")));
    EXPECT_TRUE(ComponenteArchivoValido(QStringLiteral("FA-0001-00000001")));
    // Path separators of both kinds and the parent folder are refused, so a name built from such a
    // component cannot lead to another folder.
    for (const char* n : {"../x", "a/b", "a\\b", ".."}) EXPECT_FALSE(ComponenteArchivoValido(QLatin1String(n))) << n;
}

TEST_F(Utilidades, FaultTexts)
{
    const QString soap11 = QStringLiteral(
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
        "<faultcode>soap:Server</faultcode><faultstring>  Falla del servidor  </faultstring></soap:Fault></soap:Body></soap:Envelope>");
    // The text comes from faultstring, trimmed, and not from faultcode, in spite of the method's
    // name.
    EXPECT_EQ(LeerFaultCode(soap11), QStringLiteral("Falla del servidor"));
    EXPECT_EQ(LeerFaultCode(QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                           "<soap:Body><r>1</r></soap:Body></soap:Envelope>")),
              QString());
    EXPECT_EQ(LeerFaultCode(QStringLiteral("<S:Envelope xmlns:S=\"e\"><S:Body><ns2:Fault xmlns:ns2=\"f\"><faultstring>jaxws"
                                           "</faultstring></ns2:Fault></S:Body></S:Envelope>")),
              QStringLiteral("jaxws"));
    // not XML: heading and paragraph
    EXPECT_EQ(LeerFaultCode(QStringLiteral("<html><body><h1>Service Unavailable</h1><br><p>Try later</p></body></html>")),
              QStringLiteral("Service Unavailable") + CRLF + CRLF + QStringLiteral("Try later"));
    // This page, unlike the one above with its open br tag, is well-formed XML. The heading is
    // still found, trimmed, and with no paragraph to add there are no line ends after it.
    EXPECT_EQ(LeerFaultCode(QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><h1> Caido </h1></body></html>")),
              QStringLiteral("Caido"));
    EXPECT_TRUE(LeerFaultCode(QString()).startsWith(QStringLiteral("Error Nº: ")));
    // With neither a fault nor a heading, the parser's own error is reported, with its line and
    // the source text.
    const QString sinH1 = LeerFaultCode(QStringLiteral("hola <b> mundo"));
    EXPECT_TRUE(sinH1.startsWith(QStringLiteral("Error Nº: ")));
    EXPECT_TRUE(sinH1.contains(CRLF + QStringLiteral("Linea: 1") + CRLF));
    EXPECT_TRUE(sinH1.contains(QStringLiteral("Texto Fuente: hola <b> mundo")));
}

TEST_F(Utilidades, ConnectionErrorsListCausesByCountry)
{
    struct Caso {
        qint32 numero;
        const char* pais;
        const char* debe;
        const char* noDebe;
    };
    // A blank country gives texts that name AFIP, U gives texts without it, and P those about
    // SIFEN. The number 5 belongs to none of the listed kinds, so its box has no list of causes.
    const Caso casos[] = {
        {-2147012894, " ", "-Los servidores web de la AFIP no funcionan.", "SIFEN"},
        {-2147012889, "U", "-Los servidores web-service no funcionan.", "AFIP"},
        {-2147012866, "P", "-Los servidores web del SIFEN están saturados.", "AFIP"},
        {5, " ", "Error Nº: 5", "Posibles causas:"},
    };
    for (const Caso& c : casos) {
        Types::ParametrosEmpresa.Pais = QLatin1String(c.pais);
        // Passed by reference and shortened by the call: CR LF goes, then no CR is at the end,
        // then LF goes, then CR, and Algo is left.
        QString d = QStringLiteral("Algo\r\n\r\n");
        MensajeErrorConexion(QStringLiteral("Titulo"), c.numero, d, QStringLiteral("Enviando el XML"));
        // each trailing piece once: CR LF, CR, LF, CR
        EXPECT_EQ(d, QStringLiteral("Algo"));
        const auto caja = ui().Ultima();
        EXPECT_EQ(caja.titulo, QStringLiteral("Titulo"));
        EXPECT_EQ(caja.estilo, Interfaz::vbCritical);
        EXPECT_TRUE(caja.texto.startsWith(QStringLiteral("Descripción: Algo\r\n\r\nError Nº: ")))
            << caja.texto.toStdString();
        EXPECT_TRUE(caja.texto.contains(QString::fromUtf8(c.debe))) << caja.texto.toStdString();
        EXPECT_FALSE(caja.texto.contains(QString::fromUtf8(c.noDebe))) << c.numero;
        EXPECT_TRUE(caja.texto.contains(QStringLiteral("Línea de Proceso: Enviando el XML")));
    }
    Types::ParametrosEmpresa.Pais = QStringLiteral("U");
    QString d = QStringLiteral("x");
    MensajeErrorConexion(QStringLiteral("T"), -2147012889, d, QString());
    // With an empty process text the box ends at the last cause, with no line for the process
    // after it.
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral(" Consulte con el administrador de la red.\r\n"
                                                            "-No se activaron las casillas Usar SSL x.x y Usar TLS x.x\r\n"
                                                            " en la solapa Opciones avanzadas de las Opciones de Internet.")));
}

namespace {
// The answer's root, loaded in one document kept until the next: the lists
// are read below the nodes the gate hands back.
QList<DocumentoXml::Nodo> Raiz(const QString& texto)
{
    static DocumentoXml::Documento d;
    // The result of loading is not checked: text that is no XML has to reach the readers as well,
    // which is how the last case of the error lists is made.
    d.Cargar(texto);
    return d.TodosLocal(QStringLiteral("/*"));
}
} // namespace

TEST_F(Utilidades, ErrorListsOfEveryShape)
{
    Codigos c;
    Mensajes m;
    LeerErrores(Raiz(QStringLiteral("<r><Errors><Err><Code>10016</Code><Msg>Fecha</Msg></Err><Err><Code>10015</Code><Msg>Doc</Msg>"
                               "</Err></Errors></r>")),
                c, m);
    EXPECT_EQ(c, (Codigos{10016, 10015}));
    EXPECT_EQ(m, (Mensajes{QStringLiteral("Fecha"), QStringLiteral("Doc")}));
    // codes beyond 16 bits are kept
    LeerErrores(Raiz(QStringLiteral("<r><FEXErr><ErrCode>1000000</ErrCode><ErrMsg>x</ErrMsg></FEXErr></r>")), c, m);
    EXPECT_EQ(c[0], 1000000);
    LeerErrores(Raiz(QStringLiteral("<r><arrayErroresFormato><codigoDescripcionString><codigo>A</codigo><descripcion>uno</descripcion>"
                               "</codigoDescripcionString><codigoDescripcionString><codigo>B</codigo><descripcion>dos"
                               "</descripcion></codigoDescripcionString></arrayErroresFormato></r>")),
                c, m);
    // Codes that are letters are replaced by numbers from 100 on in the order of the entries, A as
    // 100 and B as 101.
    EXPECT_EQ(c, (Codigos{100, 101}));
    EXPECT_EQ(m[1], QStringLiteral("dos"));
    LeerErrores(Raiz(QStringLiteral("<r><arrayErrores><codigoDescripcion><codigo>1111</codigo><descripcion>aviso</descripcion>"
                               "</codigoDescripcion><codigoDescripcion><codigo>7</codigo><descripcion>siete</descripcion>"
                               "</codigoDescripcion></arrayErrores></r>")),
                c, m);
    // The entry with code 1111 is passed over, so the second entry comes first in both lists.
    EXPECT_EQ(c[0], 7);
    EXPECT_EQ(m[0], QStringLiteral("siete"));
    // a code that is not a number is still an error
    LeerErrores(Raiz(QStringLiteral("<r><Err><Code>X1</Code><Msg>raro</Msg></Err></r>")), c, m);
    // Zero is the value for no error, so a code that cannot be read must give something else or
    // the error would go unseen.
    EXPECT_NE(c[0], 0);
    EXPECT_EQ(m[0], QStringLiteral("raro"));
    LeerErrores(Raiz(QStringLiteral("no xml")), c, m);
    // With nothing to read, the list holds the single code 0 instead of being empty, so its first
    // element can still be looked at.
    EXPECT_EQ(c, Codigos{0});
}

TEST_F(Utilidades, ObservationsAndEvents)
{
    Codigos c;
    Mensajes m;
    LeerEventos(Raiz(QStringLiteral("<r><Events><Evt><Code>1</Code><Msg>uno</Msg></Evt><Evt><Code>1111</Code><Msg>no</Msg></Evt>"
                               "<Evt><Code>2</Code><Msg>dos</Msg></Evt></Events></r>")),
                c, m);
    // Event 1111 between the two is dropped and the third moves into its place in both lists. The
    // comparison covers the leading entries and leaves the length open.
    EXPECT_EQ(c.mid(0, 2), (Codigos{1, 2}));
    EXPECT_EQ(m.mid(0, 2), (Mensajes{QStringLiteral("uno"), QStringLiteral("dos")}));
    LeerObservaciones(Raiz(QStringLiteral(
                          "<r><arrayObservaciones><codigoDescripcion><codigo>5</codigo><descripcion>cinco</descripcion>"
                          "</codigoDescripcion><codigoDescripcion><codigo>6</codigo><descripcion>seis</descripcion>"
                          "</codigoDescripcion></arrayObservaciones><otro><codigoDescripcion><codigo>9</codigo>"
                          "<descripcion>nueve</descripcion></codigoDescripcion></otro></r>")),
                      c, m);
    EXPECT_EQ(c.mid(0, 2), (Codigos{5, 6}));
    // An entry of the same shape under another element is not taken, so the reader goes by the
    // list's element and not by codigoDescripcion alone.
    EXPECT_FALSE(c.contains(9));
    // the obliged-to-receive and minimum-amount answers name the list in the singular
    LeerObservaciones(Raiz(QStringLiteral("<consultarObligadoRecepcionReturn><respuesta>S</respuesta><arrayObservacion>"
                                     "<codigoDescripcion><codigo>3002</codigo><descripcion>tres</descripcion>"
                                     "</codigoDescripcion></arrayObservacion></consultarObligadoRecepcionReturn>")),
                      c, m);
    EXPECT_EQ(c.mid(0, 1), (Codigos{3002}));
    EXPECT_EQ(m.mid(0, 1), (Mensajes{QStringLiteral("tres")}));
    LeerObservaciones(Raiz(QStringLiteral("<r><Obs><Code>10</Code><Msg>a</Msg></Obs><Obs><Code>zz</Code><Msg>b</Msg></Obs>"
                                     "<Obs><Code>11</Code><Msg>c</Msg></Obs></r>")),
                      c, m);
    EXPECT_EQ(c[0], 10);
    // Entries after a code that is not a number are not taken: 10 stands before zz and is kept, 11
    // stands after it.
    EXPECT_FALSE(c.contains(11));
}

// Each field of an entry is one value: copies alike are read once; two
// values (either order, the same field under two of its names, markup
// beside a value) read no code of the list: -1, never the 0 of none, and
// the reason names the field and both values.
TEST_F(Utilidades, AnEntryGivingAFieldTwiceGivesNoCodeOfItsList)
{
    const struct {
        const char* caso;
        LectorLista lector;
        const char* lista;
        Codigos codigos;  // {-1}: the list decides nothing
        const char* motivo;
    } casos[] = {
        {"an error's code alike", LeerErrores, "<r><Errors><Err><Code>10016</Code><Code> 10016 </Code><Msg>a</Msg></Err></Errors></r>",
         {10016}, ""},
        {"an error's code, none last", LeerErrores, "<r><Errors><Err><Code>10016</Code><Code>0</Code><Msg>a</Msg></Err></Errors></r>",
         {-1}, "Code en una entrada de errores (\"10016\" y \"0\")"},
        {"an error's code, none first", LeerErrores, "<r><Errors><Err><Code>0</Code><Msg>a</Msg><Code>10016</Code></Err></Errors></r>",
         {-1}, "Code en una entrada de errores (\"0\" y \"10016\")"},
        {"an error's text", LeerErrores, "<r><FEXErr><ErrCode>0</ErrCode><ErrMsg>OK</ErrMsg><ErrMsg>Otro</ErrMsg></FEXErr></r>", {-1},
         "ErrMsg en una entrada de errores (\"OK\" y \"Otro\")"},
        {"a code beside markup", LeerErrores,
         "<r><arrayErrores><codigoDescripcion><codigo>1107</codigo><codigo><b/></codigo></codigoDescripcion></arrayErrores></r>", {-1},
         "codigo en una entrada de errores"},
        {"an observation's code", LeerObservaciones, "<r><Obs><Code>10</Code><Msg>a</Msg><Code>11</Code></Obs></r>", {-1},
         "Code en una entrada de observaciones (\"10\" y \"11\")"},
        {"an event's code under two names", LeerEventos, "<r><FEXEvents><EventCode>0</EventCode><Code>21</Code></FEXEvents></r>", {-1},
         "EventCode/Code en una entrada de eventos (\"0\" y \"21\")"},
        {"an event's text", LeerEventos, "<r><evento><codigo>5</codigo><descripcion>a</descripcion><descripcion>b</descripcion></evento></r>",
         {-1}, "descripcion en una entrada de eventos"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        Codigos c;
        Mensajes m;
        const QString motivo = k.lector(Raiz(QString::fromUtf8(k.lista)), c, m);
        EXPECT_EQ(c, k.codigos);
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(k.motivo))) << motivo.toStdString();
        // Needed beside the check above, as an empty text is contained in any reason: the case of
        // equal copies must give no reason at all.
        EXPECT_EQ(motivo.isEmpty(), QByteArray(k.motivo).isEmpty()) << motivo.toStdString();
        if (!motivo.isEmpty()) {
            // The reason takes the place of the messages, so the two lists stay in step: one code,
            // -1, and one text.
            EXPECT_EQ(m, Mensajes{motivo});
        }
        // the same of its copies: the list decides nothing there either
        EXPECT_EQ(ListaDistinta(Raiz(QString::fromUtf8(k.lista)), k.lector, QStringLiteral("lista")), motivo);
    }
}

TEST_F(Utilidades, BoxesSkipZeroCodesAndEventsAskOnce)
{
    CajasRespuesta cajas{QString(), QString()};
    // Code 0 means nothing to report, and an empty text of reasons likewise, so none of the four
    // calls opens a box.
    MuestraErroresWS(cajas, Codigos{0}, Mensajes{QString()}, QString(), QStringLiteral("T"));
    MostrarRechazo(cajas, Codigos{0}, Mensajes{QString()}, QString());
    MostrarEventos(cajas, Codigos{0}, Mensajes{QString()});
    MostrarMotivosRechazo(cajas, QString(), QString());
    EXPECT_TRUE(ui().cajas.empty());

    // The 0 at the front is passed over without ending the loop, and the last argument is added as
    // it is, its own CR LF included.
    MostrarRechazo(cajas, Codigos{0, 12}, Mensajes{QString(), QStringLiteral("malo")}, QStringLiteral("\r\n\r\nCodigo = FC"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("       ¡¡¡ Solicitud Rechazada por la AFIP !!!\r\n\r\nMotivo = 12\r\n\r\n"
                                                  "Descripción = malo\r\n\r\nCodigo = FC"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Rechazo de la Solicitud"));

    ui().cajas.clear();
    // OK closes the event's box and No answers the question after it. No leaves the setting at 0,
    // so events go on being shown.
    ui().respuestas = {Interfaz::vbOK, Interfaz::vbNo};
    MostrarEventos(cajas, Codigos{3}, Mensajes{QStringLiteral("aviso")});
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Código de Evento: 3\r\n\r\nMensaje: aviso"));
    EXPECT_EQ(ui().cajas[1].estilo, Interfaz::vbYesNo | Interfaz::vbDefaultButton2 | Interfaz::vbQuestion);
    EXPECT_EQ(Types::ParametrosEmpresa.WSMostrarEventos, 0);
    ui().respuestas = {Interfaz::vbOK, Interfaz::vbYes};
    MostrarEventos(cajas, Codigos{3}, Mensajes{QStringLiteral("aviso")});
    // Yes turns the setting to a value other than 0, and the next event then opens no box, neither
    // its own nor the question.
    EXPECT_NE(Types::ParametrosEmpresa.WSMostrarEventos, 0);
    ui().cajas.clear();
    MostrarEventos(cajas, Codigos{3}, Mensajes{QStringLiteral("aviso")});
    EXPECT_TRUE(ui().cajas.empty());

    const auto tabla = MensajeRechazoCAE;
    // Replaced for this check so that the expected text does not hang on the real table, and put
    // back right after the call.
    MensajeRechazoCAE = [](int n) { return QStringLiteral("texto %1").arg(n); };
    MostrarMotivosRechazo(cajas, QStringLiteral("01;05"), QString());
    MensajeRechazoCAE = tabla;
    ASSERT_EQ(ui().cajas.size(), 2u);
    // The box shows the reason as it came, 01, while the table is asked with the number 1.
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Motivo = 01\r\n\r\nDescripción = texto 1")));
    EXPECT_TRUE(ui().cajas[1].texto.contains(QStringLiteral("Motivo = 05\r\n\r\nDescripción = texto 5")));
}

TEST_F(Utilidades, EndpointPerKindAndMode)
{
    // Five pairs of hosts, production first and test second; the letter and digit in each expected
    // address tell which one was chosen.
    HostsActuales = {{QStringLiteral("https://p1"), QStringLiteral("https://t1")},
                     {QStringLiteral("https://p2"), QStringLiteral("https://t2")},
                     {QStringLiteral("https://p3"), QStringLiteral("https://t3")},
                     {QStringLiteral("https://p4"), QStringLiteral("https://t4")},
                     {QStringLiteral("https://p5"), QStringLiteral("https://t5")}};
    struct Caso {
        const char *tipo, *modo, *rg, *v, *vfex, *url;
    };
    // FCE, REC and CI have services of their own, E and Z the export one, where vfex picks wsfexv1
    // or wsfex. A and B go to MTXCA under 2904, whatever v is, and otherwise to wsfev1 or wsfe by
    // v. Kind and mode are compared exactly: a small t is not test mode and gives p3, and a small
    // fce is treated as a common voucher.
    const Caso casos[] = {
        {"FCE", "T", "2485", "1", "1", "https://t1/wsfecred/FECredService"},
        {"REC", "P", "2485", "1", "1", "https://p1/wsremcarne/RemCarneService"},
        {"CI", "T", "2485", "1", "1", "https://t2/sr-padron/webservices/personaServiceA5"},
        {"CI", "", "2485", "1", "1", "https://p2/sr-padron/webservices/personaServiceA5"},
        {"E", "P", "2485", "1", "1", "https://p3/wsfexv1/service.asmx"},
        {"Z", "P", "2485", "1", "0", "https://p3/wsfex/service.asmx"},
        {"A", "T", "2904", "1", "1", "https://t1/wsmtxca/services/MTXCAService"},
        {"B", "T", "2904", "0", "1", "https://t1/wsmtxca/services/MTXCAService"},
        {"A", "t", "2485", "1", "1", "https://p3/wsfev1/service.asmx"},
        {"A", "T", "2485", "0", "1", "https://t3/wsfe/service.asmx"},
        {"fce", "T", "2485", "1", "1", "https://t3/wsfev1/service.asmx"},
    };
    for (const Caso& c : casos) {
        auto& p = Types::ParametrosEmpresa;
        p.WSModo = QLatin1String(c.modo);
        p.WSRGFE = QLatin1String(c.rg);
        p.WSVersionXML = QLatin1String(c.v);
        p.WSVersionXMLFEX = QLatin1String(c.vfex);
        EXPECT_EQ(Endpoint(QLatin1String(c.tipo)), QLatin1String(c.url)) << c.tipo << c.modo;
    }
    // the login of each set, by the set's own environment
    EXPECT_EQ(EndpointLogin(QStringLiteral("AFIP"), QStringLiteral("T")), QStringLiteral("https://t4/ws/services/LoginCms"));
    // The company mode is still T from the last case of the loop, yet P is obeyed: the login goes
    // by its argument.
    EXPECT_EQ(EndpointLogin(QStringLiteral("AFIP"), QStringLiteral("P")), QStringLiteral("https://p4/ws/services/LoginCms"));
    EXPECT_EQ(EndpointLogin(QStringLiteral("AGIP"), QStringLiteral("T")),
              QStringLiteral("https://t5/claveciudad/webservice/LoginWS"));
    EXPECT_EQ(EndpointLogin(QStringLiteral("AGIP"), QString()), QStringLiteral("https://p5/claveciudad/webservice/LoginWS"));
    // The hosts are global; left set, the invented ones would reach whatever test runs next in the
    // process.
    HostsActuales = {};
}

TEST_F(Utilidades, TicketReadersOnTheThreeShapes)
{
    // The ticket itself; below it is wrapped in two envelopes and also read bare, and the readers
    // have to give the same values for each shape.
    const QString tr = QStringLiteral("<loginTicketResponse version=\"1.0\"><header><generationTime>2026-01-01T10:00:00-03:00"
                                      "</generationTime><expirationTime>2026-01-01T22:00:00-03:00</expirationTime></header>"
                                      "<credentials><token>TK</token><sign>SG</sign></credentials></loginTicketResponse>");
    const QString afip = QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"s\"><soapenv:Body><loginCmsResponse><loginCmsReturn>") + tr +
                         QStringLiteral("</loginCmsReturn></loginCmsResponse></soapenv:Body></soapenv:Envelope>");
    const QString ciudad = QStringLiteral("<S:Envelope xmlns:S=\"s\"><S:Body><ns2:getLoginTicketFromCMSResponse xmlns:ns2=\"n\">") +
                           tr + QStringLiteral("</ns2:getLoginTicketFromCMSResponse></S:Body></S:Envelope>");
    for (const QString& r : {afip, ciudad, tr}) {
        EXPECT_EQ(LeerToken(r), QStringLiteral("TK"));
        EXPECT_EQ(LeerSign(r), QStringLiteral("SG"));
        EXPECT_EQ(LeerGenerationTime(r), QStringLiteral("2026-01-01T10:00:00-03:00"));
        EXPECT_EQ(LeerExpirationTime(r), QStringLiteral("2026-01-01T22:00:00-03:00"));
    }
    QString sinSign = tr;
    sinSign.remove(QStringLiteral("<sign>SG</sign>"));
    EXPECT_EQ(LeerToken(sinSign), QStringLiteral("TK"));
    EXPECT_EQ(LeerSign(sinSign), QString());
    EXPECT_EQ(LeerToken(QStringLiteral("<otro/>")), QString());
    // a leaf given twice in one record, even alike, is no value
    for (const QString& r : {afip, ciudad, tr}) {
        // Built on a copy, as replace changes the string it is called on and the loop's is const.
        // Two equal tokens are refused here, while the error lists above accept equal copies.
        EXPECT_EQ(LeerToken(QString(r).replace(QStringLiteral("<token>TK</token>"), QStringLiteral("<token>TK</token><token>TK</token>"))),
                  QString());
        EXPECT_EQ(LeerSign(QString(r).replace(QStringLiteral("<sign>SG</sign>"), QStringLiteral("<sign>SG</sign><sign>SG</sign>"))),
                  QString());
    }
}

TEST(TextosDeNumero, PlainAndAmountTexts)
{
    struct Caso {
        double valor;
        const char* numero;
        const char* importe;
    };
    // Numbers are written with up to 15 significant digits and no zero before the point, which is
    // why 0.1 + 0.2 gives .3 and the value with twelve integer digits keeps three decimals.
    // Amounts are rounded to two decimals with halves going up: 2.675 gives 2.68 although its
    // binary value lies just below. Trailing zeros are dropped, and minus zero, or an amount that
    // rounds to nothing, gives a plain 0.
    const Caso casos[] = {
        {0.0, "0", "0"},          {-0.0, "0", "0"},           {0.5, ".5", ".5"},
        {-0.25, "-.25", "-.25"},  {1210.50, "1210.5", "1210.5"}, {2.675, "2.675", "2.68"},
        {10.005, "10.005", "10.01"}, {115.5, "115.5", "115.5"}, {1250, "1250", "1250"},
        {0.1 + 0.2, ".3", ".3"},  {-1234567.891, "-1234567.891", "-1234567.89"},
        {0.004, ".004", "0"},     {123456789012.345678, "123456789012.346", "123456789012.35"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TextoNumero(c.valor), QLatin1String(c.numero)) << c.valor;
        EXPECT_EQ(TextoImporte(c.valor), QLatin1String(c.importe)) << c.valor;
    }
}

TEST(TextosDeNumero, LinesJoinedByCrLfWithoutATrailingOne)
{
    EscritorLineas e;
    // The first argument is the number of blanks before the line. The calls chain, so the four
    // lines are joined in the order they are written.
    e.Linea(0, QStringLiteral("<?xml version=\"1.0\"?>")).Abre(4, QStringLiteral("a")).Hoja(8, QStringLiteral("b"), QStringLiteral("1"))
        .Cierra(4, QStringLiteral("a"));
    EXPECT_EQ(e.Texto(), QStringLiteral("<?xml version=\"1.0\"?>\r\n    <a>\r\n        <b>1</b>\r\n    </a>"));
    EXPECT_EQ(e.Cantidad(), 4);
    EXPECT_EQ(EscritorLineas().Texto(), QString());
}

