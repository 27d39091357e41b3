// A kit line exploded into the components' exit and the kit's entry, with
// their stock entries.
#include "BaseContable.h"

#include "accounting/RutinasZebrioAsientosGenera.h"
#include "data/Conexiones.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsItcabeza.h"
#include "records/articles/ClsItitems.h"
#include "rules/RutinasZebrioKits.h"
#include "rules/RutinasZebrioRedondeo.h"

using namespace PruebasContables;
using namespace RutinasZebrio;
using namespace ConstantesInicio;
using PruebasLote::Funcion;
using Types::ParametrosEmpresa;

namespace {

// Sets up a sale line of three kits and checks the movements that GeneraMovimientosKit writes from
// it. SetUp fills the parameters, voucher codes, counters, articles and composition, then prepares
// the invoice header and line that the tests pass in and sometimes alter. The cost and entry steps
// go through global hooks, so SetUp installs its own and TearDown gives the cost hook back.
// Results are read both from the tables and from the line, which comes back with the kit's cost.
class Kits : public ContableParam {
protected:
    void SetUp() override
    {
        ContableParam::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts below would still run.
        if (IsSkipped() || HasFatalFailure()) return;
        GeneraAsientoStockKit = &GeneraAsientoStock;
        // a cost posting that takes the entry's price as the kit's average cost
        ActualizaCostoArticuloKit = [this](const QString&, const QString&, const QString& ppp, ClsArticulo& a, ClsItitems& l) {
            // Counted before the filter below, so postings that leave the costs alone count too.
            ++posteos;
            // True reports success without touching the article; only a posting with "S" rewrites
            // its costs.
            if (ppp != QLatin1String("S")) return true;
            return Sql(QStringLiteral("UPDATE ARTICULO SET PPPML = %1, PRULTCPAML = %1 WHERE NUMERO = '%2'")
                           .arg(l.PrecioML()).arg(a.Numero()));
        };
        ParametrosEmpresa.DepositoKitSalida = QStringLiteral("KS");
        ParametrosEmpresa.DepositoKitEntrada = QStringLiteral("KE");
        ASSERT_TRUE(Tabla(QStringLiteral("SI121KS"), Funcion({{1, QStringLiteral("Salida componentes")}, {16, QStringLiteral("VP")},
                                                             {19, QStringLiteral("1")}, {22, QStringLiteral("S")},
                                                             {50, QStringLiteral("S")}, {51, QStringLiteral("K1")}})));
        ASSERT_TRUE(Tabla(QStringLiteral("SI121KE"), Funcion({{1, QStringLiteral("Ingreso kit")}, {16, QStringLiteral("VE")},
                                                             {19, QStringLiteral("1")}, {22, QStringLiteral("E")}, {23, QStringLiteral("S")},
                                                             {50, QStringLiteral("S")}, {51, QStringLiteral("K1")}})));
        // K1 is the value both voucher codes hold under 51, so the exit and the entry share this
        // pair of account lines, one with D and one with H.
        ASSERT_TRUE(Tabla(QStringLiteral("SI561K100001 01"), Funcion({{1, QStringLiteral("1.5.01")}, {16, QStringLiteral("D")}, {17, QStringLiteral("D")}})));
        ASSERT_TRUE(Tabla(QStringLiteral("SI561K100001 02"), Funcion({{1, QStringLiteral("1.6.01")}, {16, QStringLiteral("H")}, {17, QStringLiteral("D")}})));
        const QString numerador = QStringLiteral("INSERT INTO TABLASI09 (CLAVE,FUNCION) VALUES ('%1','%2')");
        // VP and VE are the values the two codes hold under 16. Each counter holds the last number
        // used: 10 gives the exit voucher 0000100000011, and 20 gives the entry 0000100000021.
        ASSERT_TRUE(Sql(numerador.arg(QStringLiteral("SI091VP00001X"), Funcion({{1, QStringLiteral("00000010")}}))));
        ASSERT_TRUE(Sql(numerador.arg(QStringLiteral("SI091VE00001X"), Funcion({{1, QStringLiteral("00000020")}}))));
        // The kit starts at zero cost, so the 24 expected later can only come from its components.
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO, PPPML, PRULTCPAML) VALUES ('KIT', 0, 0)")));
        // The two local costs differ (10 and 9 here, 4 and 3 for B), so the prices expected in the
        // tests show which one was taken.
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO, PPPML, PPPME, PRULTCPAML) VALUES ('A', 10, 1, 9)")));
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO, PPPML, PPPME, PRULTCPAML) VALUES ('B', 4, 0.4, 3)")));
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO COMPOSIC (PRODUCTO, SECUENCIA, MATPRIMA, CANTIDAD) VALUES ('KIT', 1, 'A', 2)")));
        // This component has no ARTICULO row. It must be passed over without failing the kit or
        // leaving a gap in the item numbers: B still comes out as 0002.
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO COMPOSIC (PRODUCTO, SECUENCIA, MATPRIMA, CANTIDAD) VALUES ('KIT', 2, 'NOEXISTE', 5)")));
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO COMPOSIC (PRODUCTO, SECUENCIA, MATPRIMA, CANTIDAD) VALUES ('KIT', 3, 'B', 1)")));
        comprobante.ConexionActiva(ConexionGestion);
        comprobante.FecEmision(Vb::FechaOle(QDate(2026, 12, 5)));
        comprobante.CodMov(QStringLiteral("FA"));
        comprobante.NROCOMP(QStringLiteral("0000100000123"));
        comprobante.Cotizacion(1);
        linea.ConexionActiva(ConexionGestion);
        linea.FecEmision(comprobante.FecEmision());
        linea.Articulo(QStringLiteral("KIT"));
        linea.Item(QStringLiteral("0002"));
        linea.ES(QStringLiteral("S"));
        linea.UNIDADES(3);
        linea.REGISTRO(QStringLiteral("01"));
    }
    void TearDown() override
    {
        // The hook set in SetUp captures this fixture, so it must not stay in the global once the
        // fixture is destroyed.
        ActualizaCostoArticuloKit = costos;
        ContableParam::TearDown();
    }
    ClsItcabeza comprobante;
    ClsItitems linea;
    int posteos = 0;
    // kept at construction, so that a skipped test gives back the hook it found
    decltype(ActualizaCostoArticuloKit) costos = ActualizaCostoArticuloKit;
};

} // namespace

TEST_P(Kits, ComponentsOutAtAverageCostKitIn)
{
    ASSERT_TRUE(GeneraMovimientosKit(comprobante, linea));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODMOV, NROCOMP, LETRA, NROREF, LEYENDA, LOTEPROD FROM ITCABEZA ORDER BY CODMOV")),
              (QStringList{QStringLiteral("KE|0000100000021|X|0000100000123|Ingreso del KIT|2"),
                           QStringLiteral("KS|0000100000011|X|0000100000123|Egresos de los Componentes del KIT|2")}));
    // Three kits take 3 x 2 = 6 of A at 10 and 3 x 1 = 3 of B at 4, that is 60 + 12 = 72. The kit
    // enters at 72 / 3 = 24. Its own PPPML column still shows 0, the average from before the entry
    // was posted.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODMOV, ITEM, ARTICULO, ES, UNIDADES, PRECIOML, TOTALML, NOGRAVT1ML, PPPML, REGISTRO FROM ITITEMS ORDER BY CODMOV DESC, ITEM")),
              (QStringList{QStringLiteral("KS|0001|A|S|6|10|60|60|10|01"), QStringLiteral("KS|0002|B|S|3|4|12|12|4|01"),
                           QStringLiteral("KE|0001|KIT|E|3|24|72|72|0|01")}));
    // One posting for each component found and one for the kit.
    EXPECT_EQ(posteos, 3);
    EXPECT_EQ(linea.PPPML(), 24);   // the kit's average cost as its entry left it
    EXPECT_EQ(linea.PUCML(), 24);
    // both movements carry their entries
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO, CODIGO, ORIGEN FROM ASIENTOC ORDER BY ASIENTO")),
              (QStringList{QStringLiteral("ST0001|KS|ST"), QStringLiteral("ST0002|KE|ST")}));
}

TEST_P(Kits, NothingMovesForFreeOrReturnsDirectionAndBlankEntryCode)
{
    // A line with this operation succeeds but writes no header, so the count of one further down
    // belongs to the second call alone.
    linea.Operacion(QStringLiteral("FR"));
    ASSERT_TRUE(GeneraMovimientosKit(comprobante, linea));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITCABEZA")).toInt(), 0);
    // without the kit's entry code the line carries the components' cost; an
    // installation hook that changes nothing leaves the average costs
    linea.Operacion(QString());
    // A code of blanks counts as no code: only the exit voucher is written.
    ParametrosEmpresa.DepositoKitEntrada = QStringLiteral("  ");
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("YARK");
    ActualizaCostoArticuloKit = nullptr;
    ASSERT_TRUE(GeneraMovimientosKit(comprobante, linea));
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("    ");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITCABEZA")).toInt(), 1);
    EXPECT_EQ(Filas(QStringLiteral("SELECT PRECIOML, TOTALML FROM ITITEMS ORDER BY ITEM")),
              (QStringList{QStringLiteral("10|60"), QStringLiteral("4|12")}));
    EXPECT_EQ(linea.PPPML(), 24);
    EXPECT_DOUBLE_EQ(linea.PPPME(), 2);   // 7.20 over the kit of 3, at whole units of cost in the other currency
    // a return brings the components back: negative quantities
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ITITEMS")));
    // The entry code is still blank and the hook still empty here, so the only new lines are the
    // two components.
    linea.ES(QStringLiteral("E"));
    ASSERT_TRUE(GeneraMovimientosKit(comprobante, linea));
    EXPECT_EQ(Filas(QStringLiteral("SELECT UNIDADES FROM ITITEMS ORDER BY ITEM")), (QStringList{QStringLiteral("-6"), QStringLiteral("-3")}));
}

TEST_P(Kits, TheCostRoutinePostsTheMovementsToStock)
{
    // Puts back the hook found at construction in place of the counting one, so that the postings
    // reach STOCKS.
    ActualizaCostoArticuloKit = costos;
    const bool ok = GeneraMovimientosKit(comprobante, linea);
    // Shown before the assertion on the result, which would leave the test and lose the messages.
    // Any box fails the test, even when the call returns true.
    for (auto& c : ui().cajas) ADD_FAILURE() << c.titulo.toStdString() << ": " << c.texto.toStdString();
    ASSERT_TRUE(ok);
    // Stock is the signed sum of the movements: the components go down by 6 and 3, and the kit
    // goes up by 3.
    EXPECT_EQ(Filas(QStringLiteral("SELECT ARTICULO, SUM(UNIDADES) FROM STOCKS GROUP BY ARTICULO ORDER BY ARTICULO")),
              (QStringList{QStringLiteral("A|-6"), QStringLiteral("B|-3"), QStringLiteral("KIT|3")}));
}

// Runs every Kits test once for each engine that MotoresContables gives, with NombreMotor naming
// the instances.
INSTANTIATE_TEST_SUITE_P(Motores, Kits, MotoresContables(), NombreMotor);
