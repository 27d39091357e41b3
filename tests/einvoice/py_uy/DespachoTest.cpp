// Dispatch of a customer voucher to its issuer: the choice, the record's
// fields per issuer, and the results copied back.
#include "BaseDiferencia.h"

#include "records/customers/ClsClientes.h"
#include "records/customers/ClsCtaclicomp.h"
#include "rules/RutinasZebrioTasas.h"

using namespace PruebasDiferencia;
using Types::ParametrosEmpresa;

namespace {

// Fixture with one voucher of customer C1, its applied voucher and the VAT grids in local and
// foreign currency. A test calls Emisores() first, changes what its case needs, runs Despachar()
// and then checks either the record handed to the issuer or the fields written back into nota.
class Despacho : public BaseDiferencia {
protected:
    void SetUp() override
    {
        BaseDiferencia::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so it has to be
        // checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        cliente.ConexionActiva(ConstantesInicio::ConexionGestion);
        ASSERT_TRUE(cliente.Leer(QStringLiteral("C1")));
        nota.Cliente(QStringLiteral("C1"));
        nota.CODIGO(QStringLiteral("DK"));
        nota.LETRA(QStringLiteral("A"));
        nota.NROREAL(QStringLiteral("0000500000701"));
        nota.NROREALCLI(QStringLiteral("C1"));
        nota.MONEDAORIG(QStringLiteral("L"));
        nota.Concepto(QStringLiteral("Linea uno"));
        nota.GRAVT1ML(100);
        nota.IVAT1ML(21);
        nota.TOTALML(121);
        // The foreign amounts are a hundredth of the local ones (121 against 1.21), so an expected
        // value shows which currency was taken.
        nota.GRAVT1ME(1);
        nota.IVAT1ME(0.21);
        nota.TOTALME(1.21);
        gML.Redim(5, 7);
        gME.Redim(5, 7);
        Fila(0, QStringLiteral("1"), 21, 100, 0, 21, 0, 0);
    }
    // Writes row f of both grids: column 0 holds the rate code and columns 1 to 6 hold the six
    // numbers, as text, in parameter order.
    void Fila(int f, const QString& tasa, double alicuota, double gravado, double noGravado, double iva, double ivaNoI,
              double exento)
    {
        const double v[] = {alicuota, gravado, noGravado, iva, ivaNoI, exento};
        gML(f, 0) = gME(f, 0) = tasa;
        for (int c = 0; c < 6; ++c) {
            gML(f, c + 1) = RutinasZebrio::TextoImporte(v[c]);
            // The rate is a percentage and stays the same in both grids, while amounts are
            // divided: 21 remains 21, but a taxed 100 becomes 1.
            gME(f, c + 1) = RutinasZebrio::TextoImporte(c == 0 ? v[c] : v[c] / 100.0);
        }
    }
    // Clears the recorded calls first, so that llamadas holds this dispatch alone. nota is both
    // input and output: what an issuer returned stays in it for the next dispatch of the same
    // test.
    bool Despachar()
    {
        llamadas.clear();
        return RutinasPelvor::ArmaWSFEDiferenciaCambio(nota, cliente, gML, gME, gP, aplicado, QStringLiteral("00005"),
                                                        QStringLiteral("ND"));
    }
    // Needs a recorded call, hence the ASSERT_TRUE(Despachar()) before each use. The reference
    // dies when the next Despachar() clears llamadas.
    const ClsCtacliWSFE& Registro() const { return llamadas.back().second; }

    ClsClientes cliente;
    ClsCtaclicomp nota, aplicado;
    // gP goes to the dispatcher as it was constructed; no test here fills it.
    TablaTexto gML, gME, gP;
};

} // namespace

TEST_P(Despacho, IssuerByCountryLetterResolutionAndVersion)
{
    struct Caso {
        const char* pais;
        const char* letra;
        const char* rg;
        const char* version;
        const char* emisor;
    };
    // The rows also fix the precedence. Country U wins over letter E, which elsewhere means
    // SolicitarCAEWSFEX; letter E wins over resolution 2904; and 2904 wins over version 1.
    // Lowercase "u" and "e" must not match, so they fall through to the choice by version.
    const Caso casos[] = {
        {"U", "E", "2904", "1", "SolicitarCFE"},      {"P", "Z", "2904", "1", "EnviarDE"},
        {" ", "E", "2904", "1", "SolicitarCAEWSFEX"}, {"B", "Z", "2485", "0", "SolicitarCAEWSFEX"},
        {" ", "A", "2904", "1", "SolicitarCAEWSMTXCA"}, {"R", "B", "2485", "1", "SolicitarCAEWSFEv1"},
        {" ", "A", "2485", "0", "SolicitarCAEWSFE"},  {"u", "A", "2485", "0", "SolicitarCAEWSFE"},
        {" ", "e", "2485", "1", "SolicitarCAEWSFEv1"},
    };
    Emisores();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.pais) + c.letra + c.rg + c.version);
        ParametrosEmpresa.Pais = QString::fromLatin1(c.pais);
        ParametrosEmpresa.WSRGFE = QString::fromLatin1(c.rg);
        ParametrosEmpresa.WSVersionXML = QString::fromLatin1(c.version);
        nota.LETRA(QString::fromLatin1(c.letra));
        ASSERT_TRUE(Despachar());
        // Exactly one issuer may be called, and the fatal check also protects the index below.
        ASSERT_EQ(llamadas.size(), 1u);
        EXPECT_EQ(llamadas[0].first, QString::fromLatin1(c.emisor));
    }
}

// The stages build on each other, since nota keeps the results of the dispatch before: a success,
// a second one for country U, a failing issuer and an empty table.
TEST_P(Despacho, CommonFieldsAndTheSevenResults)
{
    Emisores();
    ParametrosEmpresa.WSVersionXML = QStringLiteral("1");
    aplicado.NROREAL(QStringLiteral("0000100000050"));
    aplicado.CODIGO(QStringLiteral("FE"));
    aplicado.Cai(QStringLiteral("11111111111111"));
    ASSERT_TRUE(Despachar());
    const ClsCtacliWSFE& r = Registro();
    // The name is expected twice, once escaped for XML and once as the customer has it.
    EXPECT_EQ(r.RAZONSOCIAL(), QStringLiteral("Cliente &amp; Uno"));
    EXPECT_EQ(r.RAZONSOCIALREAL(), QStringLiteral("Cliente & Uno"));
    EXPECT_EQ(r.IMPUESTOAFIP, QStringLiteral("01"));
    EXPECT_EQ(r.LETRAIVA, QStringLiteral("A"));
    EXPECT_EQ(r.CONDVENTA(), QStringLiteral(""));
    EXPECT_EQ(r.APLICADO, QStringLiteral("0000100000050"));
    EXPECT_EQ(r.CODAPLICADO, QStringLiteral("FE"));
    EXPECT_EQ(r.NROREAL, QStringLiteral("0000500000701"));
    // results: the issuer's, the internal number only because it was empty
    EXPECT_EQ(nota.Cai(), QStringLiteral("76123456789012"));
    EXPECT_EQ(nota.EstadoFisco(), QStringLiteral("A"));
    EXPECT_EQ(nota.NROINTERNO(), QStringLiteral("0000500000701"));
    // Filled in before the second dispatch, which replaces NROREAL with A0001234 but must leave
    // this number alone.
    nota.NROINTERNO(QStringLiteral("INTERNO"));
    ParametrosEmpresa.Pais = QStringLiteral("U");
    ASSERT_TRUE(Despachar());
    EXPECT_EQ(nota.NROREAL(), QStringLiteral("A0001234"));
    EXPECT_EQ(nota.NROINTERNO(), QStringLiteral("INTERNO"));
    EXPECT_EQ(nota.Control(), QStringLiteral("Ab12Cd"));
    // a failing issuer copies nothing
    Emisores(false);
    // A known value, so that anything copied from the failed call would show.
    nota.Cai(QStringLiteral("previo"));
    EXPECT_FALSE(Despachar());
    EXPECT_EQ(nota.Cai(), QStringLiteral("previo"));
    // an empty slot fails with a message
    RutinasPelvor::Emisores() = {};
    EXPECT_FALSE(Despachar());
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
}

TEST_P(Despacho, DomesticAmountsVatLinesAndCurrency)
{
    struct Caso {
        const char* moneda;
        const char* pesos;
        const char* codigo;
        double total;
        double iva20;
    };
    // The second column matters only for a foreign voucher: with "N" it goes out as DOL 1.21, with
    // "S" as PES 121.
    const Caso casos[] = {{"L", "N", "PES", 121, 2}, {"E", "N", "DOL", 1.21, 0.02}, {"E", "S", "PES", 121, 2}};
    Emisores();
    ParametrosEmpresa.WSVersionXML = QStringLiteral("1");
    // This row adds to the grids but not to the voucher, and the expected total stays 121: it
    // comes from the voucher's totals, not from a sum of rows.
    Fila(1, QStringLiteral("2"), 10.5, 100, 0, 10.5, 2, 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.moneda) + c.pesos);
        nota.MONEDAORIG(QString::fromLatin1(c.moneda));
        ParametrosEmpresa.WSOpcionDG16p32 = QString::fromLatin1(c.pesos);
        ASSERT_TRUE(Despachar());
        const ClsCtacliWSFE& r = Registro();
        EXPECT_EQ(r.MONEDAEXPORTACION, QString::fromLatin1(c.codigo));
        EXPECT_DOUBLE_EQ(r.TOTALML, c.total);
        EXPECT_DOUBLE_EQ(r.IVAAlic(1), 10.5);
        EXPECT_DOUBLE_EQ(r.IVAAlic(21), 10.5);
        // The ivaNoI of row f travels in slot 20 + f, under the same rate. Row 1 has 2, so slot 21
        // holds 2, or 0.02 in foreign currency; row 0 has none, so slot 20 is 0.
        EXPECT_DOUBLE_EQ(r.IVAImporte(21), c.iva20);
        EXPECT_DOUBLE_EQ(r.IVAImporte(20), 0);
    }
}

TEST_P(Despacho, ItemsOfTheInvoiceWithItemsService)
{
    Emisores();
    ParametrosEmpresa.WSRGFE = QStringLiteral("2904");
    // One row with taxed, untaxed and exempt parts (100, 30 and 40) must become three items.
    Fila(0, QStringLiteral("1"), 21, 100, 30, 21, 0, 40);
    for (const char* letra : {"A", "B"}) {
        SCOPED_TRACE(letra);
        nota.LETRA(QString::fromLatin1(letra));
        ASSERT_TRUE(Despachar());
        const ClsCtacliWSFE& r = Registro();
        // Each entry reads letter, amount, price, VAT. Letter A splits the taxed 121 into 100 and
        // 21, while B puts the whole 121 in the price and 0 in the VAT.
        const QStringList esperadas{QStringLiteral("D|121|") + (QLatin1String(letra) == QLatin1String("B") ? QStringLiteral("121|0") : QStringLiteral("100|21")),
                                    QStringLiteral("C|30|30|0"), QStringLiteral("E|40|40|0")};
        QStringList items;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.ITCODIGOMTX(i), QStringLiteral("7790001001047"));
            EXPECT_EQ(r.ITPRESENTACIONFISCO(i), QStringLiteral("07"));
            EXPECT_EQ(r.ITDESCRIPCION(i), QStringLiteral("Linea uno"));
            items << QStringLiteral("%1|%2|%3|%4").arg(r.ITLETRAIVA(i)).arg(r.ITIMPORTE(i)).arg(r.ITPRECIO(i)).arg(r.ITIVA(i));
        }
        EXPECT_EQ(items, esperadas);
        EXPECT_TRUE(r.ITCODIGOMTX(3).isEmpty());
    }
}

TEST_P(Despacho, ParaguayanDescriptionsAndItems)
{
    Emisores();
    ParametrosEmpresa.Pais = QStringLiteral("P");
    ASSERT_TRUE(Despachar());
    {
        // The inner block ends this reference before the second dispatch invalidates it.
        const ClsCtacliWSFE& r = Registro();
        // one item, one line: three descriptions, two of them items of their own
        EXPECT_EQ((QStringList{r.ITDESCRIPCION(0), r.ITDESCRIPCION(1), r.ITDESCRIPCION(2)}),
                  (QStringList{QStringLiteral("Linea uno"), QString(), QString()}));
        EXPECT_DOUBLE_EQ(r.ITPRECIO(0), 121);
        EXPECT_EQ(r.ITINDICADOR(2), QStringLiteral("3"));
        EXPECT_EQ(r.ITUNIDADMEDIDA(2), QStringLiteral("UNI"));
        EXPECT_EQ(r.MONEDAEXPORTACION, QStringLiteral("PYG"));
        EXPECT_EQ(r.SUCURSALEMISION, QStringLiteral("00005"));
    }
    // Rows 1 to 3 bring the items to four, each new one worth 10 + 1 = 11.
    for (int f = 1; f < 4; ++f) Fila(f, QString::number(f + 1), 10, 10, 0, 1, 0, 0);
    nota.Concepto(QString());
    ASSERT_TRUE(Despachar());
    const ClsCtacliWSFE& r = Registro();
    // With no concept text the first three descriptions stay empty, and the item after them gets a
    // dot.
    EXPECT_EQ((QStringList{r.ITDESCRIPCION(0), r.ITDESCRIPCION(1), r.ITDESCRIPCION(2), r.ITDESCRIPCION(3)}),
              (QStringList{QString(), QString(), QString(), QStringLiteral(".")}));
    EXPECT_DOUBLE_EQ(r.ITPRECIO(3), 11);
}

TEST_P(Despacho, UruguayanRemainderItem)
{
    Emisores();
    ParametrosEmpresa.Pais = QStringLiteral("U");
    Fila(0, QStringLiteral("4"), 0, 50, 0, 0, 0, 0);
    nota.NOGRAVT1ML(25);
    ASSERT_TRUE(Despachar());
    const ClsCtacliWSFE& r = Registro();
    // The row's 50 alone does not give 75; the voucher's untaxed 25, which is in no grid row, has
    // to count as well.
    EXPECT_DOUBLE_EQ(r.ITIMPORTE(0), 75);
    EXPECT_EQ(r.ITINDICADOR(0), QStringLiteral("1"));
    EXPECT_EQ(r.ITINDICADOR(1), QStringLiteral("1"));
    EXPECT_EQ(r.ITDESCRIPCION(0), QStringLiteral("Linea uno"));
    EXPECT_DOUBLE_EQ(r.ITIMPORTE(1), 0);
    EXPECT_EQ(r.MONEDAEXPORTACION, QStringLiteral("UYU"));
}

TEST_P(Despacho, ArgentineExport)
{
    Emisores();
    nota.LETRA(QStringLiteral("E"));
    nota.MONEDAORIG(QStringLiteral("E"));
    nota.Concepto(QStringLiteral("Uno\r\nDos"));
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE CLIENTES SET MONEDAEXPORTACION = 'DOL', CODPOSTAL = '1000', LOCALIDAD = 'CABA', PROVINCIA = 'CF'")));
    // SetUp read the customer before the UPDATE, so it must be read again for the new currency and
    // address to be seen.
    ASSERT_TRUE(cliente.Leer(QStringLiteral("C1")));
    ASSERT_TRUE(Tabla(QStringLiteral("SI031CF"), Funcion({{1, QStringLiteral("Capital Federal")}})));
    ASSERT_TRUE(Despachar());
    const ClsCtacliWSFE& r = Registro();
    EXPECT_EQ(r.MONEDAEXPORTACION, QStringLiteral("DOL"));
    // The address ends with the name stored in table SI031CF, not with the customer's code CF.
    EXPECT_EQ(r.DOMICILIO(), QStringLiteral("Calle 1 1000 CABA Capital Federal"));
    EXPECT_DOUBLE_EQ(r.TOTALML, 1.21);
    EXPECT_EQ((QStringList{r.ITDESCRIPCION(0), r.ITDESCRIPCION(1)}), (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos")}));
    // Each line of the concept becomes an item, but the first carries the whole 1.21 and the
    // second 0, so the items still add up to the total.
    EXPECT_DOUBLE_EQ(r.ITIMPORTE(0), 1.21);
    EXPECT_DOUBLE_EQ(r.ITIMPORTE(1), 0);
    EXPECT_EQ(r.ITPRESENTACIONFISCOEX(1), QStringLiteral("00"));
}

// The tests above run only through this instantiation, once for each engine.
INSTANTIATE_TEST_SUITE_P(Motores, Despacho,
                         ::testing::Values(PruebasContables::Motor::Sqlite, PruebasContables::Motor::Postgres),
                         PruebasContables::NombreMotor);
