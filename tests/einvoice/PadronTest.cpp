// The taxpayer-register cache on SQLite and PostgreSQL, and the register
// answer laid out in keyed, sorted lines.
#include "BaseLogs.h"

#include "data/Conexiones.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsAFIPWSCI.h"
#include "einvoice/ClsCtacliWSFE.h"

#include <QDate>
#include <algorithm>

using namespace AFIPWS;
using PruebaLogs::Motor;

// Each test of this fixture runs once per engine on a database of its own, because base is built
// anew with the fixture. The company settings and the current user are process-wide, so SetUp
// fills them again before the test body.
class Padron : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        // A fatal failure here makes GoogleTest skip the test body, so a test does not go on
        // without its database.
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.WSModo = QStringLiteral("P");
        Types::ParametrosEmpresa.WSIdTicket = 3;
        RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
        r.CUIT = QStringLiteral("30712345671");
        r.Cliente = QStringLiteral("C001");
        r.SetRAZONSOCIAL(QStringLiteral("Perez & Cia"));
    }
    // A finished lookup: result and validity days from today.
    qint32 Consulta(const QString& resultado, int dias, const QString& devuelto = QStringLiteral("<r/>"))
    {
        ClsAFIPWSCI f;
        // The last argument false forbids reuse, so a new row is made and its ID comes back
        // positive; the tests compare later lookups with that ID.
        const qint32 id = BuscarAFIPWSCI(r, f, false);
        EXPECT_GT(id, 0);
        // The token is planted so that the test can check that the stored request does not hold
        // it.
        f.XMLEnviado(QStringLiteral("<token>SECRETO</token><cuit>1</cuit>"));
        f.XMLDEVUELTO(devuelto);
        f.RESULTADO(resultado);
        f.FECHAVALIDEZ(Vb::FechaOle(QDate::currentDate().addDays(dias)));
        EXPECT_TRUE(GrabarAFIPWSCI(f));
        return id;
    }
    PruebaLogs::Base base;
    ClsCtacliWSFE r;
};

// BuscarAFIPWSCI tells its two outcomes apart by sign: minus the ID when a stored answer is
// reused, the plain ID when a row is new.
TEST_P(Padron, ReuseRules)
{
    const qint32 a = Consulta(QStringLiteral("A"), 20);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT RAZONSOCIAL||'|'||COMPUTADORA||'|'||NROCLTEPROV FROM AFIPWSCI WHERE ID=") +
                         QString::number(a))
                  .toString(),
              QStringLiteral("Perez & Cia|TERMINAL-DE-PRU|C001"));
    EXPECT_FALSE(base.Valor(QStringLiteral("SELECT XMLENVIADO FROM AFIPWSCI")).toString().contains(QStringLiteral("SECRETO")));
    ClsAFIPWSCI f;
    // The reused row also hands its stored answer to r.XMLRecibido.
    EXPECT_EQ(BuscarAFIPWSCI(r, f, true), -a);
    EXPECT_EQ(r.XMLRecibido, QStringLiteral("<r/>"));
    // without reuse: always a new row
    const qint32 b = BuscarAFIPWSCI(r, f, false);
    EXPECT_GT(b, a);
    // another mode is cached apart
    Types::ParametrosEmpresa.WSModo = QStringLiteral("T");
    // Reuse is allowed here, yet the ID is positive: the rows stored so far belong to mode "P" and
    // do not count for "T".
    const qint32 t = BuscarAFIPWSCI(r, f, true);
    EXPECT_GT(t, b);
    Types::ParametrosEmpresa.WSModo = QStringLiteral("P");

    // "N" is reused for its day only, "E" never, an expired one not
    r.CUIT = QStringLiteral("20111111112");
    const qint32 n = Consulta(QStringLiteral("N"), 0);
    EXPECT_EQ(BuscarAFIPWSCI(r, f, true), -n);
    r.CUIT = QStringLiteral("20222222223");
    // Three rows for one CUIT, each ruled out for its own reason: the result "E", a validity that
    // ended yesterday, an answer left empty. The positive ID shows that none was taken.
    Consulta(QStringLiteral("E"), 5);
    Consulta(QStringLiteral("A"), -1);
    Consulta(QStringLiteral("A"), 5, QString());
    EXPECT_GT(BuscarAFIPWSCI(r, f, true), 0);
    // the latest validity wins, then the highest ID
    r.CUIT = QStringLiteral("20333333334");
    // The "A" row comes later with only 10 days, yet "I" with 25 is taken, so validity is compared
    // before the ID.
    const qint32 larga = Consulta(QStringLiteral("I"), 25);
    Consulta(QStringLiteral("A"), 10);
    EXPECT_EQ(BuscarAFIPWSCI(r, f, true), -larga);
    EXPECT_TRUE(ui().cajas.empty());
}

// GoogleTest takes only letters, digits and underscores in these names and wants them distinct, so
// NombreMotor has to keep to that.
INSTANTIATE_TEST_SUITE_P(Motores, Padron, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

TEST(LineasPadron, KeysSortAndGrow)
{
    QVector<QString> lineas, claves;
    int cuenta = -1;
    QString estado, error;
    double fecha = 0;
    const QString respuesta = QStringLiteral(
        "<soap:Envelope xmlns:soap=\"s\"><soap:Body><ns2:getPersona_v2Response xmlns:ns2=\"n\"><personaReturn>"
        "<metadata><fechaHora>2026-02-10T10:00:00</fechaHora></metadata>"
        "<datosGenerales><apellido>PEREZ</apellido><nombre>JUAN</nombre><idPersona>20111111112</idPersona><estadoClave>ACTIVO</estadoClave>"
        "<tipoClave>CUIT</tipoClave><mesCierre>12</mesCierre></datosGenerales>"
        "<datosRegimenGeneral><categoria><idCategoria>5</idCategoria><descripcionCategoria>cat</descripcionCategoria></categoria>"
        "<impuesto><idImpuesto>30</idImpuesto><descripcionImpuesto>IVA</descripcionImpuesto></impuesto>"
        "<impuesto><idImpuesto>20</idImpuesto><descripcionImpuesto>GAN</descripcionImpuesto></impuesto>"
        "</datosRegimenGeneral><errorConstancia><error>e1</error></errorConstancia></personaReturn>"
        "</ns2:getPersona_v2Response></soap:Body></soap:Envelope>");
    LeerRespuestaPadron(respuesta, lineas, claves, cuenta, estado, fecha, error);
    EXPECT_EQ(estado, QStringLiteral("ACTIVO"));
    EXPECT_EQ(error, QStringLiteral("e1"));
    EXPECT_EQ(fecha, Vb::FechaOle(QDate(2026, 2, 10)));
    // cuenta is the index of the last line, not their number: 11 means twelve lines, and -1 means
    // none.
    EXPECT_EQ(cuenta, 11);
    EXPECT_EQ(lineas.size(), 22);   // the 12th line grows both to 22
    EXPECT_EQ(claves.size(), 22);
    // Tax and error keys are a two-digit group followed by the line's own index, here "01" and 11.
    // Apellido, the first line read, has 1002, so its key does not follow the index.
    EXPECT_EQ(claves[11], QStringLiteral("0111"));
    QVector<int> orden;
    // Sorts claves in place and leaves lineas alone; orden[i] is the line of the key now at i.
    // Unused slots have empty keys and are skipped below.
    OrdenaLineasPadron(claves, orden);
    QStringList ordenadas;
    for (int i = 0; i < claves.size(); ++i)
        if (!claves[i].isEmpty()) ordenadas << claves[i] + QLatin1Char('=') + lineas[orden[i]];
    // Tax 30 stays before tax 20 as in the answer, since the index in the key keeps the reading
    // order and each pair together.
    EXPECT_EQ(ordenadas, (QStringList{"0111=Error = e1", "1002=Apellido = PEREZ", "1003=Nombre = JUAN", "1201=Tipo de Clave = CUIT",
                                      "1202=Clave = 20111111112", "1203=Estado de la Clave = ACTIVO",
                                      "1401=Descripción Categoría = cat", "1402=Identificación Categoría = 5",
                                      "1507=Identificación Impuesto = 30", "1508=Descripción Impuesto = IVA",
                                      "1509=Identificación Impuesto = 20", "1510=Descripción Impuesto = GAN"}));

    QVector<QString> l(11), k(11);
    int c = 6;
    // The index moves on from 6 before the line is written, so it lands in slot 7 with the key
    // "01" plus "07".
    AgregaLineaPadron(l, k, c, QStringLiteral("x"), QStringLiteral("01"));
    EXPECT_EQ(k[7], QStringLiteral("0107"));
    // An unreadable answer starts over: the 22 slots of the answer before go back to 11 and no
    // line counts.
    LeerRespuestaPadron(QStringLiteral("no xml"), lineas, claves, cuenta, estado, fecha, error);
    EXPECT_EQ(cuenta, -1);
    EXPECT_EQ(lineas.size(), 11);
}

TEST(LineasPadron, LongAnswersSortWholeAndStable)
{
    // past 32,767 lines: every index stays itself, equal keys keep their order
    const int n = 40000;
    QVector<QString> claves(n);
    // Only seven keys, 1000 to 1006, share 40,000 lines (the first gets 40000 % 7 + 1000 = 1002),
    // so ties abound and stability is really tried.
    for (int i = 0; i < n; ++i) claves[i] = QStringLiteral("%1").arg((n - i) % 7 + 1000);
    const QVector<QString> originales = claves;
    QVector<int> orden;
    OrdenaLineasPadron(claves, orden);
    ASSERT_EQ(orden.size(), n);
    ASSERT_EQ(claves.size(), n);
    for (int i = 0; i < n; ++i) {
        // Checked before it is used as an index: a 16-bit index would turn negative past 32,767.
        ASSERT_GE(orden[i], 0);
        ASSERT_EQ(claves[i], originales[orden[i]]) << i;
        if (i > 0) {
            ASSERT_LE(claves[i - 1], claves[i]) << i;
            if (claves[i - 1] == claves[i]) {
                ASSERT_LT(orden[i - 1], orden[i]) << i;
            }
        }
    }
    EXPECT_GT(*std::max_element(orden.begin(), orden.end()), 32767);
}
