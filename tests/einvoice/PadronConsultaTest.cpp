// The taxpayer-register lookup against the fake register: the answer laid
// out in keyed lines, the state and validity it gives, the cache, and the
// certificate check of a customer before an operation.
#include "EmisionPrueba.h"
#include "Senuelos.h"

#include "data/RutinasBaseDatos.h"
#include "einvoice/AFIPWSPadronConsulta.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "records/customers/ClsClientes.h"
#include "support/ValoresXml.h"

#include <QRegularExpression>

using namespace AFIPWS;
using namespace PruebaEmision;
using PruebaLogs::Motor;

namespace {

const QString D = QStringLiteral("padron");

// Puts a state and a date into a recorded answer in place of {ESTADO} and {FECHA}. Callers that
// load error.xml pass an empty state. The date goes in as yyyy-MM-dd, without a time.
QString Respuesta(const QString& archivo, const QString& estado, const QDate& fecha)
{
    QString t = Grabacion(D, archivo);
    t.replace(QStringLiteral("{ESTADO}"), estado);
    t.replace(QStringLiteral("{FECHA}"), fecha.toString(QStringLiteral("yyyy-MM-dd")));
    return t;
}

// Today as a day number, the unit in which VALIDEZCI and FECVALCON are compared, so Hoy() + 30 is
// thirty days from today.
double Hoy() { return Vb::FechaOle(QDate::currentDate()); }

} // namespace

// A plain TEST, not a TEST_P: it calls the reader and the sorter directly and needs neither a
// database engine nor the fake register.
TEST(PadronLineas, GroupsAndKeysOfAnAnswer)
{
    // lineas and claves run in parallel, the key of lineas[i] being claves[i]. orden holds indexes
    // into them.
    QVector<QString> lineas, claves;
    QVector<int> orden;
    int cuenta = -1;
    QString estado, error;
    double fecha = 0;
    LeerRespuestaPadron(Respuesta(QStringLiteral("persona.xml"), QStringLiteral("activo"), QDate(2026, 3, 4)), lineas, claves,
                        cuenta, estado, fecha, error);
    // The reader hands back the state as the answer writes it, here in lower case. The one-letter
    // code and the upper-case description come later, from ConsultarConstanciaInscripcion.
    EXPECT_EQ(estado, QStringLiteral("activo"));
    EXPECT_EQ(fecha, Dia(2026, 3, 4));
    // The sorter leaves both vectors as they are and gives the order in orden, so the lines must
    // be read through it. Reading lineas directly gives them in the order they were stored.
    OrdenaLineasPadron(claves, orden);
    QStringList l;
    // Blank entries are skipped, so this comparison covers the text and order of the visible lines
    // and does not depend on how many empty ones the reader leaves.
    for (int i : orden)
        if (!lineas[i].trimmed().isEmpty()) l << lineas[i];
    // The order is by key, not by block of the answer. The two addresses come out interleaved:
    // both "Tipo de Domicilio" lines, then both "Dirección" lines, then both postal codes, and
    // FISCAL matches 1425 only by position. Taxes keep each number beside its description, and the
    // last one, 11, has no description and so only one line.
    const QStringList esperadas = {
        QStringLiteral("Tipo de Persona = FISICA"),
        QStringLiteral("Apellido = PEREZ"),
        QStringLiteral("Nombre = JUAN"),
        QStringLiteral("Tipo de Domicilio = FISCAL"),
        QStringLiteral("Tipo de Domicilio = LEGAL/REAL"),
        QStringLiteral("Dirección = AV SANTA FE 1234"),
        QStringLiteral("Dirección = SAN MARTIN 10"),
        QStringLiteral("Codigo Postal = 1425"),
        QStringLiteral("Codigo Postal = 5500"),
        QStringLiteral("Provincia = CIUDAD AUTONOMA BUENOS AIRES"),
        QStringLiteral("Provincia = MENDOZA"),
        QStringLiteral("Tipo de Clave = CUIT"),
        QStringLiteral("Clave = 20123456786"),
        QStringLiteral("Estado de la Clave = activo"),
        QStringLiteral("Descripción Actividad = SERVICIOS DE CONSULTORES"),
        QStringLiteral("Identificación Actividad = 702092"),
        QStringLiteral("Descripción Categoría = H LOCACIONES"),
        QStringLiteral("Identificación Categoría = 26"),
        QStringLiteral("Identificación Impuesto = 20"),
        QStringLiteral("Descripción Impuesto = MONOTRIBUTO"),
        QStringLiteral("Identificación Impuesto = 20"),
        QStringLiteral("Descripción Impuesto = GANANCIAS"),
        QStringLiteral("Identificación Impuesto = 11"),
    };
    // a prefixed element and an idPersona outside datosGenerales give no line
    EXPECT_EQ(l, esperadas);
    // a company: its name in the person's place
    LeerRespuestaPadron(QStringLiteral("<personaReturn><datosGenerales><razonSocial>ACME SA</razonSocial>"
                                       "<tipoPersona>JURIDICA</tipoPersona></datosGenerales></personaReturn>"),
                        lineas, claves, cuenta, estado, fecha, error);
    // razonSocial stands before tipoPersona in this answer, yet "Tipo de Persona" must come out
    // first, so the sort really has to reorder here. The vectors are the ones used for the person
    // above, and finding exactly two lines also shows that none of that person's lines is left
    // over.
    OrdenaLineasPadron(claves, orden);
    QStringList empresa;
    for (int i : orden)
        if (!lineas[i].trimmed().isEmpty()) empresa << lineas[i];
    EXPECT_EQ(empresa, (QStringList{QStringLiteral("Tipo de Persona = JURIDICA"), QStringLiteral("Razon Social = ACME SA")}));
    // errors: keyed "01" and their index, so they keep their order
    LeerRespuestaPadron(Respuesta(QStringLiteral("error.xml"), QString(), QDate(2026, 3, 4)), lineas, claves, cuenta, estado,
                        fecha, error);
    EXPECT_EQ(error, QStringLiteral("No registra domicilio fiscal"));
    // These checks index the vectors directly, in stored order. The surname is at position 0 with
    // key "1002", although the error keys "0101" and "0102" behind it are lower and would sort
    // ahead of it.
    EXPECT_EQ(lineas[0], QStringLiteral("Apellido = GOMEZ"));
    EXPECT_EQ(claves[0], QStringLiteral("1002"));
    EXPECT_EQ(claves[1], QStringLiteral("0101"));
    EXPECT_EQ(claves[2], QStringLiteral("0102"));
}

// Base of the lookup tests: it prepares the query record r, sets what the fake register will
// answer and reads back the newest cache row. ControlConstancia derives from it to reuse the same
// helpers.
class PadronConsulta : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // A skip or a fatal failure inside Fixture::SetUp returns from that function alone, so
        // without this check the set-up would go on here after the base one had given up.
        if (IsSkipped() || HasFatalFailure()) return;
        // Written with hyphens on purpose. The lookup is expected to send 20123456786 and to leave
        // that form in the record.
        r.CUIT = QStringLiteral("20-12345678-6");
        r.Cliente = QStringLiteral("C001");
        r.CLTEPROV = QStringLiteral("C");
        r.SetRAZONSOCIAL(QStringLiteral("Perez Juan"));
    }
    // persona: the CUIT the record names (the recorded answer's by default)
    void Contesta(const QString& estado, const QDate& fecha = QDate::currentDate(),
                  const QString& archivo = QStringLiteral("persona.xml"), const QString& persona = QString())
    {
        QString t = Respuesta(archivo, estado, fecha);
        // The pattern includes the <mesCierre> that follows, so an idPersona elsewhere in the
        // answer is left alone. persona goes in as raw text, which lets a caller pass a closing
        // and an opening tag and so produce two idPersona elements. A recording without this pair
        // of tags stays unchanged.
        if (!persona.isEmpty())
            t.replace(QStringLiteral("<idPersona>20123456786</idPersona><mesCierre>"),
                      QStringLiteral("<idPersona>") + persona + QStringLiteral("</idPersona><mesCierre>"));
        // The answer stays in force until another is set for the same operation: CacheOnAndOff
        // sets one and has two requests served by it.
        servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, t));
    }
    // Reads from the newest row of AFIPWSCI, the one with the highest ID. columnas goes into the
    // SELECT as it stands, so it may also be an expression, such as one joining RESULTADO and
    // CODIGOERROR with a bar.
    QString Cache(const QString& columnas)
    {
        return base.Valor(QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM AFIPWSCI ORDER BY ID DESC")).toString();
    }
    ClsCtacliWSFE r;
};

TEST_P(PadronConsulta, StateAndValidityOfAnAnswer)
{
    // Yesterday, not today, so that the source of the date shows: thirty days from the answer give
    // today + 29, whereas counting from the clock would give today + 30.
    const QDate ayer = QDate::currentDate().addDays(-1);
    Contesta(QStringLiteral("activo"), ayer);
    // The second argument turns the cache on or off. With false each lookup asks the register and
    // adds a row, so the rows of earlier steps cannot answer this one.
    ASSERT_TRUE(ConsultarConstanciaInscripcion(r, false));
    EXPECT_EQ(r.CUIT, QStringLiteral("20123456786"));
    // The answer said "activo" in lower case, so the state is recognised whatever its case.
    EXPECT_EQ(r.ESTADOCUIT, QStringLiteral("A"));
    EXPECT_EQ(r.ESTADOCUITDESC, QStringLiteral("ACTIVO"));
    // from the answer's own date
    EXPECT_EQ(r.VALIDEZCI, Vb::FechaOle(ayer) + 30);
    // The lines are joined with CR LF in key order, the same order the PadronLineas test gets
    // through OrdenaLineasPadron.
    EXPECT_TRUE(r.XMLDescompuesto.startsWith(QStringLiteral("Tipo de Persona = FISICA\r\nApellido = PEREZ\r\n")));
    const auto pedidos = servidor->Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Cabecera("SOAPAction"), QByteArray("http://a5.soap.ws.server.puc.sr/getPersona_v2"));
    // The request carries the eleven digits without hyphens, and its lines end in CR LF like those
    // of the envelope.
    EXPECT_TRUE(pedidos[0].Texto().contains(QStringLiteral("<idPersona>20123456786</idPersona>\r\n")));
    EXPECT_TRUE(pedidos[0].Texto().endsWith(QStringLiteral("</soapenv:Envelope>\r\n")));
    EXPECT_EQ(Cache(QStringLiteral("RESULTADO")), QStringLiteral("A"));
    // The stored request must not contain the token. The next check makes sure the column does
    // hold a request, since an empty one would pass this check as well.
    EXPECT_FALSE(Cache(QStringLiteral("XMLENVIADO")).contains(Token));
    EXPECT_TRUE(Cache(QStringLiteral("XMLENVIADO")).contains(QStringLiteral("<idPersona>")));

    // no state (or another word): "N", valid until the answer's day
    Contesta(QStringLiteral("SUSPENDIDO"), ayer);
    ASSERT_TRUE(ConsultarConstanciaInscripcion(r, false));
    EXPECT_EQ(r.ESTADOCUIT, QStringLiteral("N"));
    EXPECT_EQ(r.ESTADOCUITDESC, QStringLiteral("INDETERMINADO"));
    // No thirty days are added for an undetermined state. With yesterday's date the validity has
    // already run out today.
    EXPECT_EQ(r.VALIDEZCI, Vb::FechaOle(ayer));
    // an error answer is answered with its error text
    Contesta(QString(), QDate::currentDate(), QStringLiteral("error.xml"));
    // The lookup returns true although the register reports an error: the answer was read and
    // belongs to the CUIT asked. The text goes to ErrorCI and the row says "N", whereas "E" marks
    // a lookup that failed.
    ASSERT_TRUE(ConsultarConstanciaInscripcion(r, false));
    EXPECT_EQ(r.ErrorCI, QStringLiteral("No registra domicilio fiscal"));
    EXPECT_EQ(Cache(QStringLiteral("RESULTADO")), QStringLiteral("N"));
    EXPECT_TRUE(ui().cajas.empty());
}

// The state, its date, the error and the lines shown are the record's of the
// CUIT asked: copies in a header, beside the response or beside the record
// change nothing.
TEST_P(PadronConsulta, DecoysOutsideTheRecordDecideNothing)
{
    Senuelos::Pedido p;
    // The real record is active and dated yesterday, so its validity is today + 29. A decoy date
    // that was taken would move it.
    p.respuesta = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("ACTIVO"), QDate::currentDate().addDays(-1));
    p.hojas = {QStringLiteral("estadoClave"), QStringLiteral("fechaHora"), QStringLiteral("apellido")};
    // An error block taken for the record's own would put its text in ErrorCI, which is part of
    // the string compared below.
    p.agregados = {QStringLiteral("<errorConstancia><error>No registra domicilio fiscal</error></errorConstancia>")};
    p.nodo = QStringLiteral("personaReturn");
    // Runs one lookup and joins everything it leaves behind into one string: the result, state,
    // description, validity, error, lines, stored RESULTADO and the text of each box. A single
    // comparison then shows a difference in any of them.
    auto huella = [&](const QString& texto) {
        servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, texto));
        ui().cajas.clear();
        // A fresh copy of r for each answer, so that the fields filled by one lookup cannot pass
        // for the result of the next.
        ClsCtacliWSFE c = r;
        const bool ok = ConsultarConstanciaInscripcion(c, false);
        // QString::number keeps six significant digits by default, enough for a whole day number:
        // 4 March 2026 is 46085.
        QString t = (ok ? QStringLiteral("leida|") : QStringLiteral("no|")) + c.ESTADOCUIT + QLatin1Char('|') + c.ESTADOCUITDESC +
                    QLatin1Char('|') + QString::number(c.VALIDEZCI) + QLatin1Char('|') + c.ErrorCI + QLatin1Char('|') +
                    c.XMLDescompuesto + QLatin1Char('|') + Cache(QStringLiteral("RESULTADO"));
        for (const auto& b : ui().cajas) t += QLatin1Char('\n') + b.texto;
        return t;
    };
    // The undisturbed answer gives the reference and must itself be read as active. If it failed,
    // every variant that failed in the same way would match it and the test would prove nothing.
    const QString limpia = huella(p.respuesta);
    EXPECT_TRUE(limpia.startsWith(QStringLiteral("leida|A|ACTIVO|"))) << limpia.toStdString();
    for (const Senuelos::Variante& v : Senuelos::Variantes(p)) EXPECT_EQ(huella(v.texto), limpia) << v.nombre.toStdString();
    EXPECT_EQ(huella(Senuelos::Todos(p)), limpia);
}

TEST_P(PadronConsulta, CacheOnAndOff)
{
    Contesta(QStringLiteral("INACTIVO"));
    // The cache is on but this test has stored nothing yet, so this lookup has to ask and leaves
    // the row that the next one reuses.
    ASSERT_TRUE(ConsultarConstanciaInscripcion(r, true));
    EXPECT_EQ(r.ESTADOCUIT, QStringLiteral("I"));
    // Kept for comparison with the row after the reuse, when no new request has been built and the
    // stored one must not be replaced or emptied.
    const QString enviado = Cache(QStringLiteral("XMLENVIADO"));
    // reused: no request, the same validity, and the row keeps its request
    ClsCtacliWSFE otra = r;
    ASSERT_TRUE(ConsultarConstanciaInscripcion(otra, true));
    EXPECT_EQ(otra.ESTADOCUIT, QStringLiteral("I"));
    // A reused row still gives the full validity. The stored answer is dated today, hence today +
    // 30.
    EXPECT_EQ(otra.VALIDEZCI, Hoy() + 30);
    EXPECT_EQ(servidor->Pedidos().size(), 1);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSCI")).toInt(), 1);
    EXPECT_EQ(Cache(QStringLiteral("XMLENVIADO")), enviado);
    EXPECT_FALSE(enviado.isEmpty());
    // off: always asks and inserts a row
    ASSERT_TRUE(ConsultarConstanciaInscripcion(otra, false));
    // Three lookups have run and two of them reached the register, each leaving its own row. The
    // reused one added neither a request nor a row.
    EXPECT_EQ(servidor->Pedidos().size(), 2);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSCI")).toInt(), 2);
}

TEST_P(PadronConsulta, TransportFailureLeavesAnErrorRow)
{
    servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(500, QStringLiteral("caído"),
                                                                                      "text/plain; charset=utf-8"));
    // The cache is on here and in the next lookup for the same CUIT, so the failed row is a
    // candidate for reuse when the register is asked again.
    EXPECT_FALSE(ConsultarConstanciaInscripcion(r, true));
    EXPECT_EQ(Cache(QStringLiteral("RESULTADO")), QStringLiteral("E"));
    EXPECT_NE(r.ErrorDescripcion, QString());
    // never reused
    ui().cajas.clear();
    Contesta(QStringLiteral("ACTIVO"));
    ASSERT_TRUE(ConsultarConstanciaInscripcion(r, true));
    // The second request shows that the "E" row was passed over. It also stays in the table beside
    // the new one, which is why two rows are counted further down.
    EXPECT_EQ(servidor->Pedidos().size(), 2);
    // without a ticket nothing is written
    AFIPWS::ObtenerTokenYSign = [](const QString&) { return false; };
    // The ticket function now reports failure, so the lookup has to stop before it records
    // anything. The count stays at two: the failed row and the active one.
    EXPECT_FALSE(ConsultarConstanciaInscripcion(r, false));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM AFIPWSCI")).toInt(), 2);
}

// The record of another person stores nothing for the CUIT asked: error 91,
// one box naming both, a row that is never reused; the same person written
// with zeros, blanks or prefixes is the one asked.
TEST_P(PadronConsulta, AnotherPersonsRecordStoresNothing)
{
    // The answer is well formed and active, and differs from the good one only in its idPersona,
    // so nothing but the comparison with the CUIT asked can turn it down.
    Contesta(QStringLiteral("ACTIVO"), QDate::currentDate(), QStringLiteral("persona.xml"), QStringLiteral("20201797064"));
    EXPECT_FALSE(ConsultarConstanciaInscripcion(r, true));
    EXPECT_TRUE(r.ESTADOCUIT.isEmpty());
    EXPECT_EQ(Cache(QStringLiteral("RESULTADO")), QStringLiteral("E"));
    EXPECT_EQ(Cache(QStringLiteral("CODIGOERROR")), QStringLiteral("91"));
    EXPECT_TRUE(Cache(QStringLiteral("DESCRIPCIONERROR")).contains(QStringLiteral("recibido \"20201797064\"")));
    // The refused answer is still kept in the row, together with the error, so what the register
    // sent can be looked up afterwards.
    EXPECT_FALSE(Cache(QStringLiteral("XMLDEVUELTO")).isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("enviado \"20123456786\", recibido \"20201797064\"")));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
    // never reused: the next lookup asks again
    for (const QString& misma : {QStringLiteral("020123456786"), QStringLiteral(" 20123456786 ")}) {
        ui().cajas.clear();
        Contesta(QStringLiteral("ACTIVO"), QDate::currentDate(), QStringLiteral("persona.xml"), misma);
        ASSERT_TRUE(ConsultarConstanciaInscripcion(r, false));
        EXPECT_EQ(r.ESTADOCUIT, QStringLiteral("A"));
        EXPECT_TRUE(ui().cajas.empty());
    }
    // One request for the other person's record and one for each of the two accepted spellings.
    EXPECT_EQ(servidor->Pedidos().size(), 3);
    // a record with two ids is no record of the one asked
    Contesta(QStringLiteral("ACTIVO"), QDate::currentDate(), QStringLiteral("persona.xml"),
             QStringLiteral("20123456786</idPersona><idPersona>20201797064"));
    // The CUIT asked is the first of the two ids, so finding it somewhere in the record is not
    // enough: the record must name one person only.
    EXPECT_FALSE(ConsultarConstanciaInscripcion(r, false));
    EXPECT_EQ(Cache(QStringLiteral("RESULTADO")), QStringLiteral("E"));
    // a record naming no one, or another person's error, is none of the one asked
    const QString sinId = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("ACTIVO"), QDate::currentDate())
                              .replace(QStringLiteral("<idPersona>20123456786</idPersona><mesCierre>"), QStringLiteral("<mesCierre>"));
    // The pattern stops at the "<" of the closing tag, so the whole number is replaced and the
    // element stays intact.
    const QString errorAjeno = Respuesta(QStringLiteral("error.xml"), QString(), QDate::currentDate())
                                   .replace(QStringLiteral("<idPersona>20123456786<"), QStringLiteral("<idPersona>20201797064<"));
    for (const QString& t : {sinId, errorAjeno}) {
        ui().cajas.clear();
        // Cleared by hand before each answer, so that any text found afterwards was put there by
        // this lookup. The second answer does carry an error text, which belongs to someone else
        // and must not arrive.
        r.ErrorCI.clear();
        servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, t));
        EXPECT_FALSE(ConsultarConstanciaInscripcion(r, false));
        // The accepted spellings left "A" in this field and the test does not clear it, so an
        // empty value means that a refused lookup removes the state it finds.
        EXPECT_TRUE(r.ESTADOCUIT.isEmpty());
        EXPECT_TRUE(r.ErrorCI.isEmpty());
        EXPECT_EQ(Cache(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), QStringLiteral("E|91"));
        EXPECT_EQ(ui().cajas.size(), 1u);
    }
}

// What decides is read from the record the check passed: another person's
// record nested elsewhere in the answer gives nothing; a "-" before the CUIT
// is no writing of it; the older operation's answer is said to be one.
TEST_P(PadronConsulta, TheStateIsReadFromTheCheckedRecordOnly)
{
    // The person asked is INACTIVO and the nested stranger ACTIVO, so reading the wrong one
    // changes the result.
    const QString propia = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("INACTIVO"), QDate::currentDate());
    const QString ajena = QStringLiteral("<datosGenerales><estadoClave>ACTIVO</estadoClave><idPersona>20201797064</idPersona>"
                                         "</datosGenerales>");
    // A copy, because replace works in place and propia is needed unchanged for the older
    // operation's answer below.
    QString anidada = propia;
    anidada.replace(QStringLiteral("<componenteDeSociedad>"), QStringLiteral("<componenteDeSociedad>") + ajena);
    servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, anidada));
    ASSERT_TRUE(ConsultarConstanciaInscripcion(r, false));
    // A whole datosGenerales with another idPersona is passed over inside the partner's entry. A
    // bare estadoClave in that same place counts as a second state of the record and makes the
    // lookup fail, as AStateGivenTwiceAnywhereInTheRecordDecidesNothing expects.
    EXPECT_EQ(r.ESTADOCUIT, QStringLiteral("I"));
    EXPECT_EQ(Cache(QStringLiteral("RESULTADO")), QStringLiteral("I"));
    EXPECT_TRUE(ui().cajas.empty());

    QString firmada = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("ACTIVO"), QDate::currentDate());
    firmada.replace(QStringLiteral("<idPersona>20123456786</idPersona><mesCierre>"),
                    QStringLiteral("<idPersona>-20123456786</idPersona><mesCierre>"));
    servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, firmada));
    // Hyphens inside the CUIT asked are dropped, but a sign in front of the number received is not
    // treated as punctuation: -20123456786 does not match 20123456786.
    EXPECT_FALSE(ConsultarConstanciaInscripcion(r, false));
    EXPECT_TRUE(r.ESTADOCUIT.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);

    ui().cajas.clear();
    QString vieja = propia;
    // Renames the opening and the closing tag together, so the XML stays well formed. The record
    // inside is the right person's, and the name of the response is the one reason left to refuse
    // it.
    vieja.replace(QStringLiteral("getPersona_v2Response"), QStringLiteral("getPersonaResponse"));
    servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, vieja));
    EXPECT_FALSE(ConsultarConstanciaInscripcion(r, false));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("la respuesta es de otra operación (getPersonaResponse)")))
        << ui().cajas[0].texto.toStdString();
    EXPECT_EQ(Cache(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), QStringLiteral("E|91"));
}

// Copies of the record that say otherwise (its state, its date, its errors)
// decide nothing, in either order: error 91, one box, no state for the CUIT;
// copies that agree are one record.
TEST_P(PadronConsulta, CopiesOfTheRecordThatDisagreeDecideNothing)
{
    const QString cierra = QStringLiteral("</ns2:getPersona_v2Response>");
    // the first answer with the second's response after its own
    auto dos = [&](const QString& a, const QString& b) {
        // i is the start of b's response element and f the position just past its closing tag, so
        // mid(i, f - i) is the whole element with both tags.
        const qsizetype i = b.indexOf(QStringLiteral("<ns2:getPersona_v2Response")), f = b.indexOf(cierra) + cierra.size();
        EXPECT_TRUE(i >= 0 && f > i && a.contains(cierra));
        // Works on a copy, since a is a const reference and replace alters its string. The result
        // is the first answer's envelope holding two responses side by side, the second answer's
        // last.
        return QString(a).replace(cierra, cierra + b.mid(i, f - i));
    };
    const QDate hoy = QDate::currentDate();
    // inactivo and anterior each differ from activo in one thing, the state or the date, so each
    // pair below disagrees on a single point.
    const QString activo = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("ACTIVO"), hoy),
                  inactivo = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("INACTIVO"), hoy),
                  anterior = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("ACTIVO"), hoy.addDays(-20)),
                  error = Respuesta(QStringLiteral("error.xml"), QString(), hoy),
                  otroError = QString(error).replace(QStringLiteral("No registra domicilio fiscal"), QStringLiteral("Domicilio observado"));
    // If the error text were missing from the recording, the replacement would do nothing and the
    // "two errors" case would compare two equal records.
    ASSERT_NE(error, otroError);
    const struct {
        const char* caso;
        QString respuesta;
        const char* estado;   // empty: the answer decides nothing
    } casos[] = {
        {"active, then inactive", dos(activo, inactivo), ""},
        {"inactive, then active", dos(inactivo, activo), ""},
        {"today, then an earlier date", dos(activo, anterior), ""},
        {"an earlier date, then today", dos(anterior, activo), ""},
        {"two errors", dos(error, otroError), ""},
        {"a record, then its error", dos(activo, error), ""},
        // copies that agree are one record
        {"active twice", dos(activo, activo), "A"},
    };
    // The cases share r, and the one that is accepted comes last, so it also shows that earlier
    // refusals do not keep a good answer from being read.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, c.respuesta));
        const bool leida = ConsultarConstanciaInscripcion(r, false);
        const QString estado = QString::fromLatin1(c.estado);
        if (!estado.isEmpty()) {
            EXPECT_TRUE(leida);
            EXPECT_EQ(r.ESTADOCUIT, estado);
            EXPECT_EQ(Cache(QStringLiteral("RESULTADO")), estado);
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        EXPECT_FALSE(leida);
        EXPECT_TRUE(r.ESTADOCUIT.isEmpty()) << r.ESTADOCUIT.toStdString();
        EXPECT_EQ(Cache(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), QStringLiteral("E|91"));
        EXPECT_EQ(ui().cajas.size(), 1u);
        // The stem "distint" matches the word in any gender or number, so the check does not
        // depend on the exact wording of the message.
        for (const auto& caja : ui().cajas) EXPECT_TRUE(caja.texto.contains(QStringLiteral("distint"))) << caja.texto.toStdString();
    }
}

// Every value of the record written in pieces (character data, references,
// a comment between) reads as the same answer written plainly: the same
// lines shown, state and validity; a copy in pieces beside a plain one is
// the same record.
TEST_P(PadronConsulta, ValuesWrittenInPiecesReadAsThePlainAnswer)
{
    const QDate ayer = QDate::currentDate().addDays(-1);
    const QString llana = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("ACTIVO"), ayer);
    servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, llana));
    ASSERT_TRUE(ConsultarConstanciaInscripcion(r, false));
    // The lines and the validity of the plain answer are the reference for each form below. The
    // two ASSERTs that follow make sure this reference is a proper reading.
    const QString lineas = r.XMLDescompuesto;
    const double validez = r.VALIDEZCI;
    ASSERT_EQ(r.ESTADOCUIT, QStringLiteral("A"));
    ASSERT_TRUE(lineas.contains(QStringLiteral("Apellido = PEREZ")));
    const QString cierra = QStringLiteral("</ns2:getPersona_v2Response>");
    // Matches an element that has text and no child: a name without prefix or attributes, text
    // free of "<", and a closing tag with the same name through \1. Containers do not match,
    // because their content reaches a "<" before their own closing tag.
    static const QRegularExpression hoja(QStringLiteral("<(\\w+)>([^<]+)</\\1>"));
    // The call with "x" serves to count the forms. Each value of the answer is then written in the
    // form with the same index, so one pass puts the whole answer in a single form.
    for (qsizetype forma = 0; forma < Soporte::FormasEnPiezas(QStringLiteral("x")).size(); ++forma) {
        QString piezas;
        qsizetype desde = 0;
        for (auto it = hoja.globalMatch(llana); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Copies the text since the last value unchanged, tags included, and rewrites only the
            // value. For <apellido>PEREZ</apellido> the first part ends with the opening tag,
            // PEREZ goes in as pieces, and desde moves to the start of </apellido>.
            piezas += llana.mid(desde, m.capturedStart(2) - desde) + Soporte::FormasEnPiezas(m.captured(2))[forma].escrito;
            desde = m.capturedEnd(2);
        }
        // What follows the last value, closing tags included. Without it the answer would be cut
        // short and not be valid XML.
        piezas += QStringView(llana).mid(desde);
        // Places the response in pieces after the plain one. section(cierra, 0, 0) keeps the text
        // up to the closing tag but not the tag itself, so cierra is added again at the end.
        const QString copias = QString(llana).replace(cierra, cierra + piezas.mid(piezas.indexOf(QStringLiteral("<ns2:getPersona_v2Response"))).section(cierra, 0, 0) + cierra);
        for (const QString& respuesta : {piezas, copias}) {
            SCOPED_TRACE(std::string(Soporte::FormasEnPiezas(QStringLiteral("x"))[forma].nombre) + (respuesta == copias ? ", beside a plain copy" : ""));
            ui().cajas.clear();
            // Emptied so that the lines compared below come from this lookup and not from the one
            // before, whose lines should be the same.
            r.XMLDescompuesto.clear();
            servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, respuesta));
            EXPECT_TRUE(ConsultarConstanciaInscripcion(r, false));
            EXPECT_EQ(r.ESTADOCUIT, QStringLiteral("A"));
            EXPECT_EQ(r.VALIDEZCI, validez);
            EXPECT_EQ(r.XMLDescompuesto, lineas);
            EXPECT_TRUE(ui().cajas.empty());
        }
    }
}

// The state given twice in one record names no one state: the answer
// decides nothing (error 91, one box), whether the two say the same or not.
TEST_P(PadronConsulta, AStateGivenTwiceInOneRecordDecidesNothing)
{
    const QString llana = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("ACTIVO"), QDate::currentDate());
    // The second value "ACTIVO" agrees with the first and is refused all the same: within one
    // record it is the number of states that counts. Two whole records that agree are accepted, as
    // the "active twice" case shows.
    for (const char* segundo : {"INACTIVO", "ACTIVO"}) {
        SCOPED_TRACE(segundo);
        ui().cajas.clear();
        const QString dos = QString(llana).replace(QStringLiteral("<estadoClave>ACTIVO</estadoClave>"),
                                                   QStringLiteral("<estadoClave>ACTIVO</estadoClave><estadoClave>") +
                                                       QLatin1String(segundo) + QStringLiteral("</estadoClave>"));
        // Makes sure the element was found and doubled. Otherwise the plain answer would be sent,
        // and it would be accepted.
        ASSERT_NE(dos, llana);
        servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, dos));
        EXPECT_FALSE(ConsultarConstanciaInscripcion(r, false));
        EXPECT_TRUE(r.ESTADOCUIT.isEmpty()) << r.ESTADOCUIT.toStdString();
        EXPECT_EQ(Cache(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), QStringLiteral("E|91"));
        ASSERT_EQ(ui().cajas.size(), 1u);
        // The box must name the repeated element, which tells this refusal apart from the one for
        // another person's CUIT under the same error 91.
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("estadoClave"))) << ui().cajas[0].texto.toStdString();
    }
}

// The walk takes a state wherever the record writes one: a second state
// elsewhere in the record (beside the general data, in a regime's block or
// a partner's entry) is the state given twice all the same.
TEST_P(PadronConsulta, AStateGivenTwiceAnywhereInTheRecordDecidesNothing)
{
    const QString llana = Respuesta(QStringLiteral("persona.xml"), QStringLiteral("ACTIVO"), QDate::currentDate());
    // tras is the tag right after which the second state is inserted. A closing tag puts it beside
    // that block, an opening tag inside it as the first child.
    const struct {
        const char* nombre;
        const char* tras;
    } lugares[] = {
        {"after the general data", "</datosGenerales>"},
        {"in the regime's block", "<datosMonotributo>"},
        {"in a partner's entry", "<componenteDeSociedad>"},
    };
    for (const auto& l : lugares)
        for (const char* segundo : {"INACTIVO", "ACTIVO"}) {
            SCOPED_TRACE(std::string(l.nombre) + ", " + segundo);
            ui().cajas.clear();
            const QString tras = QString::fromLatin1(l.tras);
            const QString dos = QString(llana).replace(tras, tras + QStringLiteral("<estadoClave>") + QLatin1String(segundo) +
                                                                 QStringLiteral("</estadoClave>"));
            // A place that is not in the recording would leave the answer as it was, and the case
            // would then test nothing.
            ASSERT_NE(dos, llana);
            servidor->Fijar(QStringLiteral("getPersona_v2"), ServicioFalso::Respuesta::Texto(200, dos));
            EXPECT_FALSE(ConsultarConstanciaInscripcion(r, false));
            EXPECT_TRUE(r.ESTADOCUIT.isEmpty()) << r.ESTADOCUIT.toStdString();
            EXPECT_EQ(Cache(QStringLiteral("RESULTADO||'|'||CODIGOERROR")), QStringLiteral("E|91"));
            EXPECT_EQ(ui().cajas.size(), 1u);
        }
}

// Runs each TEST_P of PadronConsulta once per engine, with the engine's name as the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Motores, PadronConsulta, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// ---------------------------------------------------------------- the check

class ControlConstancia : public PadronConsulta {
protected:
    void SetUp() override
    {
        PadronConsulta::SetUp();
        // Needed again at this level: the return in the parent's SetUp leaves only that function,
        // and the inserts below need a working database.
        if (IsSkipped() || HasFatalFailure()) return;
        Types::ParametrosEmpresa.WSCIClientes = true;
        // condition "CF" is the final consumer (authority code 05)
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI021CCF','") +
                             QStringLiteral("Consumidor F   05") + QStringLiteral("')")));
        // The key ends with the customer's tax condition. The description is padded with blanks to
        // 15 characters and the two-digit code follows: "Exterior" has 8 letters and takes 7
        // blanks before 09. A lost blank would shift the code.
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI021CEX','Exterior       09')")));
    }
    // A customer with a stored state and validity (days from today).
    ClsClientes Cliente(const QString& numero, const QString& estado, int dias, const QString& impuesto = QStringLiteral("RI"),
                        const QString& cuit = QStringLiteral("20-12345678-6"))
    {
        // 0 days means no stored date at all, NULL, and not today. A test that needs today's date
        // sets FECVALCON on the object afterwards.
        const QString fecha = dias == 0 ? QStringLiteral("NULL")
                                        : QStringLiteral("'") +
                                              QDate::currentDate().addDays(dias).toString(QStringLiteral("yyyy-MM-dd")) +
                                              QStringLiteral(" 00:00:00'");
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and this
        // function returns a customer.
        EXPECT_TRUE(base.Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC,CUIT,CODIGOCUIT,IMPUESTO,ESTADOCI,FECVALCON) "
                                            "VALUES ('") +
                             numero + QStringLiteral("','Perez Juan','") + cuit + QStringLiteral("','80','") + impuesto + QStringLiteral("','") +
                             estado + QStringLiteral("',") + fecha + QStringLiteral(")")));
        ClsClientes c;
        c.ConexionActiva(base.gestion);
        EXPECT_TRUE(c.Leer(numero));
        return c;
    }
    // Reads the state from the table and not from the customer object, which separates what was
    // saved from what was changed only in memory.
    QString Guardado(const QString& numero)
    {
        return base.Valor(QStringLiteral("SELECT ESTADOCI FROM CLIENTES WHERE NUMERO='") + numero + QStringLiteral("'")).toString();
    }
};

TEST_P(ControlConstancia, PassesWithoutQuery)
{
    // "99" customers, final consumers, a valid active certificate (the same day too)
    ClsClientes c99 = Cliente(QStringLiteral("99001"), QStringLiteral("N"), -5);
    // State "N" and a validity five days past would call for a lookup. The number beginning with
    // 99 is what exempts this customer.
    EXPECT_TRUE(RutinasZebrio::ControlaConstanciaInscripcion(QStringLiteral("C"), c99, QString(), QString(), Hoy(),
                                                             QStringLiteral("S"), QString(), false));
    ClsClientes cf = Cliente(QStringLiteral("C002"), QStringLiteral("N"), -5, QStringLiteral("CF"));
    EXPECT_TRUE(RutinasZebrio::ControlaConstanciaInscripcion(QStringLiteral("C"), cf, QString(), QString(), Hoy(),
                                                             QStringLiteral("S"), QString(), false));
    // A condition with code 09 passes as well, even with an inactive state that has expired.
    ClsClientes ex = Cliente(QStringLiteral("C004"), QStringLiteral("I"), -5, QStringLiteral("EX"));
    EXPECT_TRUE(RutinasZebrio::ControlaConstanciaInscripcion(QStringLiteral("C"), ex, QString(), QString(), Hoy(),
                                                             QStringLiteral("S"), QString(), false));
    ClsClientes hoy = Cliente(QStringLiteral("C003"), QStringLiteral("A"), 0);
    // Set in memory, since Cliente stores NULL for 0 days. Validity equal to the day of the
    // operation still counts as valid.
    hoy.FECVALCON(Hoy());
    EXPECT_TRUE(RutinasZebrio::ControlaConstanciaInscripcion(QStringLiteral("C"), hoy, QString(), QString(), Hoy(),
                                                             QStringLiteral("S"), QString(), false));
    // None of the four checks may reach the register. No answer was prepared for this test either.
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(ControlConstancia, AnExpiredCertificateIsAskedAndStored)
{
    ClsClientes c = Cliente(QStringLiteral("C010"), QStringLiteral("A"), -1);
    Contesta(QStringLiteral("ACTIVO"));
    EXPECT_TRUE(RutinasZebrio::ControlaConstanciaInscripcion(QStringLiteral("C"), c, QString(), QString(), Hoy(),
                                                             QStringLiteral("S"), QString(), false));
    EXPECT_EQ(servidor->Pedidos().size(), 1);
    // The new validity, thirty days from an answer dated today, is on the object the caller
    // passed, so it can go on without reading the customer again.
    EXPECT_EQ(c.FECVALCON(), Hoy() + 30);
    EXPECT_EQ(Guardado(QStringLiteral("C010")), QStringLiteral("A"));
    // an inactive one blocks with a critical box, or asks
    // another tax ID: the first answer is cached for its own
    ClsClientes i = Cliente(QStringLiteral("C011"), QStringLiteral("A"), -1, QStringLiteral("RI"), QStringLiteral("27111111117"));
    // The answer has to name this second CUIT. With the recorded 20123456786 it would be refused
    // as another person's, and the inactive state would not be reached.
    Contesta(QStringLiteral("INACTIVO"), QDate::currentDate(), QStringLiteral("persona.xml"), QStringLiteral("27111111117"));
    // The lookup succeeds and its state is saved, but the check still returns false: with "S" an
    // inactive certificate stops the operation, with "N" the user is asked.
    EXPECT_FALSE(RutinasZebrio::ControlaConstanciaInscripcion(QStringLiteral("C"), i, QString(), QString(), Hoy(),
                                                              QStringLiteral("S"), QString(), false));
    EXPECT_EQ(Guardado(QStringLiteral("C011")), QStringLiteral("I"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Estado de la constancia: INACTIVO")));
    ui().respuestas = {Interfaz::vbYes};
    // An inactive answer dated today is valid until Hoy() + 30, so an operation at Hoy() + 40
    // falls ten days after that. The Yes queued above answers the question and lets it through.
    EXPECT_TRUE(RutinasZebrio::ControlaConstanciaInscripcion(QStringLiteral("C"), i, QString(), QString(), Hoy() + 40,
                                                             QStringLiteral("N"), QString(), false));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("Desea Continuar ?")));
    // forced on a "99" customer: asked, never saved
    ClsClientes f = Cliente(QStringLiteral("99002"), QStringLiteral("N"), -1);
    Contesta(QStringLiteral("ACTIVO"));
    EXPECT_TRUE(RutinasZebrio::ControlaConstanciaInscripcion(QStringLiteral("C"), f, QString(), QString(), Hoy(),
                                                             QStringLiteral("S"), QString(), true));
    // The object carries the new state while the row keeps "N": the result of a forced check
    // serves the current operation alone.
    EXPECT_EQ(f.ESTADOCI(), QStringLiteral("A"));
    EXPECT_EQ(Guardado(QStringLiteral("99002")), QStringLiteral("N"));
}

// Nor is it written on the customer.
TEST_P(ControlConstancia, AnotherPersonsRecordIsNotWrittenOnTheCustomer)
{
    ClsClientes c = Cliente(QStringLiteral("C020"), QStringLiteral("N"), -1);
    // The date before the check, already expired. Had the refused answer been written, it would
    // have become Hoy() + 30.
    const double validez = c.FECVALCON();
    Contesta(QStringLiteral("ACTIVO"), QDate::currentDate(), QStringLiteral("persona.xml"), QStringLiteral("20201797064"));
    EXPECT_FALSE(RutinasZebrio::ControlaConstanciaInscripcion(QStringLiteral("C"), c, QString(), QString(), Hoy(),
                                                              QStringLiteral("S"), QString(), false));
    EXPECT_EQ(Guardado(QStringLiteral("C020")), QStringLiteral("N"));
    EXPECT_EQ(c.FECVALCON(), validez);
}

// The derived class is a suite of its own, so it needs its own engine list, and the tests of
// PadronConsulta are not run a second time through it.
INSTANTIATE_TEST_SUITE_P(Motores, ControlConstancia, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });
