// Article cost update, costs at a date, price lists and the transitory stock
// movement, on every engine.
#include "support/BaseLote.h"

#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesStock.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsItcabeza.h"
#include "records/articles/ClsItitems.h"
#include "rules/RutinasZebrioCostos.h"
#include "rules/RutinasZebrioListas.h"
#include "rules/RutinasZebrioStock.h"
#include "rules/RutinasZebrioTransitorio.h"

#include <QDate>
#include "shell/ConstantesInicio.h"
#include <cstdio>
#include <QSet>
#include <QProcess>
#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>

using namespace PruebasLote;
using namespace RutinasZebrio;
using Types::ParametrosEmpresa;

namespace {

// Drops the company's server database once the fixture has closed it.
void BorraBase(const QString& base, Motor m)
{
    // SQLite has no server database to drop, so for that engine nothing is done here.
    if (m != Motor::Sqlite) Soporte::BorrarBaseServidor(m == Motor::Mysql ? QStringLiteral("mysql") : QStringLiteral("postgresql"), base);
}

// Dates travel through these tests as OLE day numbers held in a double. F cuts them to a whole day
// before it makes the SQL text, so a time of day would be lost.
double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }
QString F(double dia) { return RutinasBaseDatos::FechaSQL(static_cast<qint32>(dia)); }
// Expected texts below depend on this day: the registry date "15/03/2024" and the dispatch year
// 2024 both come from it.
const double kFecha = Dia(2024, 3, 15);


// The child of the two-terminal test: a worker of the test program, started
// with --trabajador=transitorio; it opens the company the parent made and
// opens transitory movements, one screen each, writing their numbers.
constexpr int kPorProceso = 8;

// Everything the worker needs comes from environment variables, because it shares no memory with
// the test that started it. It returns 0 only when all kPorProceso numbers are written and 1 at
// the first failure, which the parent reads as the exit code.
int TrabajadorTransitorio()
{
    // the connections close before the process ends, not in its exit handlers
    auto cierra = [] {
        // The pointers are tested because this also runs when AbrirConexiones has failed. The
        // globals are reset after the loop, since the loop takes the connections from them.
        for (const auto& c : {ConstantesInicio::ConexionGestion, ConstantesInicio::ConexionGestionDatos,
                              ConstantesInicio::ConexionContable, ConstantesInicio::ConexionContableDatos})
            if (c) c->CloseDB();
        ConstantesInicio::RestableceGlobales();
    };
    // Returns the exit code 1, so that callers can report, close and leave in one statement. The
    // parent merges stderr into the output it shows when the exit code is wrong.
    auto falla = [&](const QString& motivo) {
        std::fprintf(stderr, "transitorio: %s\n", qPrintable(motivo));
        cierra();
        return 1;
    };
    Soporte::EntornoGuionado entorno;
    ConstantesInicio::RestableceGlobales();
    ParametrosEmpresa = {};
    clsConexion::EsperaBloqueoMs = 10;
    clsConexion::LimiteBloqueoMs = 10000;
    ConstantesInicio::CargaConstantes();
    // Both workers get the same company folder, so they take their numbers from the same ITCABEZA
    // table. It has to be set before AbrirConexiones.
    ConstantesInicio::CarpetaEmpresa = qEnvironmentVariable("RIVI_TRANSITORIO_EMPRESA");
    if (!ConstantesInicio::AbrirConexiones()) return falla(QStringLiteral("no connection"));
    ParametrosDeLote();
    // The parent's settings live in another process, so the ones the movement needs are given
    // again here. The prefix 88888 plus an eight-digit counter makes the voucher number, as in
    // 8888800000001.
    ParametrosEmpresa.MantieneITTransitorio = "S";
    RutinasGenerales::SucursalInterna = "88888";
    // The worker has no test parameter that tells the engine, so the open connection is asked for
    // it.
    if (ConstantesInicio::ConexionGestion->Provider().contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        ConstantesInicio::ConexionGestion->SetVersionBaseDeDatos("16.0");
    const QString proceso = qEnvironmentVariable("RIVI_TRANSITORIO_PROCESO");
    QFile salida(qEnvironmentVariable("RIVI_TRANSITORIO_SALIDA"));
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Text)) return falla(QStringLiteral("no output file"));
    for (int i = 0; i < kPorProceso; ++i) {
        ClsItcabeza cab;
        ClsItitems item;
        QString numero;
        // Each pass uses its own key, from P0_0 to P0_7 in the first process. With one key for
        // all, every "AC" would first undo the movement opened before it, and only the last header
        // of each process would stay in the table.
        if (!MantieneITTransitorio("AC", QStringLiteral("P%1_%2").arg(proceso).arg(i), kFecha, "RM", numero, "R", cab, item))
            return falla(QStringLiteral("open %1 failed").arg(i));
        salida.write(numero.toLatin1() + '\n');
        // Each number is flushed at once, so those already obtained are in the file even if a
        // later opening fails.
        salida.flush();
    }
    cierra();
    return 0;
}

// The object is built at program start and ties the name to the function. The name must match the
// --trabajador argument given by the two-process test.
const Soporte::Trabajador kTrabajador(QStringLiteral("transitorio"), TrabajadorTransitorio);

// The fixture shared by all tests here, run once per engine. The helpers seed rows with plain SQL
// where only a starting state is needed, and use the record classes where the routine under test
// takes such an object.
class Costos : public LoteParam {
protected:
    void SetUp() override
    {
        // the transitory movement is remembered in the registry: the test's own
        qputenv("RIVI12_REGISTRO_MAQUINA", (registro.path() + QStringLiteral("/maquina.ini")).toUtf8());
        qputenv("RIVI12_REGISTRO_USUARIO", (registro.path() + QStringLiteral("/usuario.ini")).toUtf8());
        // The base set-up runs after the registry paths are in place, so any registry access
        // during it already goes to the temporary folder.
        LoteParam::SetUp();
        // A skip or a fatal failure inside the base SetUp only leaves that function, so it has to
        // be checked here. Going on would use a connection that may not be open.
        if (IsSkipped() || HasFatalFailure()) return;
        auto& p = ParametrosEmpresa;
        p.DecimalesCantidad = 2;
        p.DecimalesBultos = 0;
        p.DecimalesCostoML = 2;
        p.DecimalesCostoME = 2;
        // The mode that divides the line amount by its units. The test of the last purchase modes
        // replaces it case by case.
        p.ActualizaCostoModo = "C";
        // Local prices go up to the next multiple of 0.05, so 133.12662 becomes 133.15, while
        // 266.2 is already a multiple and stays.
        p.RedondeoListasML = 0.05;
        p.SignoRedondeoML = "+";
        p.RedondeoListasME = 0.01;
        p.SignoRedondeoME = "+";
        RutinasGenerales::SucursalInterna = "88888";
        // the server's version, as the settings give it: ROUND is cast on it
        if (motor == Motor::Postgres) ConstantesInicio::ConexionGestion->SetVersionBaseDeDatos("16.0");
    }
    void TearDown() override
    {
        // The hook set by the two-terminal test captures that test's local variables by reference.
        // Left in place, it would be called later with variables that no longer exist.
        AntesDeGrabarTransitorio = nullptr;
        // The name is taken before the base TearDown and used after it, because the database can
        // be dropped only once its connections are closed. The pointer is null when the set-up
        // stopped before a company was made.
        const QString base = empresa ? empresa->BaseServidor() : QString();
        LoteParam::TearDown();
        BorraBase(base, motor);
        Soporte::RegistroDePrueba();
    }
    // The folder is deleted with the fixture object, and each test gets a new fixture, so a
    // movement remembered by one test is not found by the next.
    QTemporaryDir registro;
    // extra and valores are pasted into the SQL as they are. Both must begin with a comma and name
    // the same number of items, such as ",PPPML,PPPME" with ",80,8".
    void Articulo(const QString& numero, const QString& extra = QString(), const QString& valores = QString())
    {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP%1) VALUES ('%2','Art %2'%3)")
                            .arg(extra, numero, valores)));
    }
    // Writes the stock row directly, with no ITITEMS line behind it. The quantity may be negative,
    // which one of the average cost cases needs.
    void Existencia(const QString& art, const QString& dep, double unidades)
    {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO STOCKS (ARTICULO,DEPOSITO,UNIDADES,BULTOS) VALUES ('%1','%2',%3,0)")
                            .arg(art, dep)
                            .arg(unidades)));
    }
    // EXPECT is used because the ASSERT macros work only in functions that return void. The
    // article is a snapshot: later changes in the table do not reach it.
    ClsArticulo Leido(const QString& numero)
    {
        ClsArticulo a;
        a.ConexionActiva(ConstantesInicio::ConexionGestion);
        EXPECT_TRUE(a.Leer(numero, false));
        return a;
    }
    // A purchase line, written.
    ClsItitems Compra(const QString& art, const QString& item, double unidades, double gravado, double fecha = kFecha)
    {
        ClsItitems i;
        i.ConexionActiva(ConstantesInicio::ConexionGestion);
        i.FecEmision(fecha);
        i.CodMov("CP");
        i.NROCOMP("0000100000007");
        i.LETRA("X");
        // The purchases share one voucher number and letter, so the item code, such as CA0001, is
        // what tells them apart.
        i.Item(art + item);
        i.Articulo(art);
        i.REGISTRO("01");
        i.ES("E");
        i.UNIDADES(unidades);
        // This is the amount of the whole line, not of one unit: 1000 for 10 units is a cost of
        // 100. The foreign amount is a tenth of it, so foreign costs come out as a tenth of the
        // local ones.
        i.GRAVT1ML(gravado);
        i.GRAVT1ME(gravado / 10);
        i.FECALTA(fecha);
        // Saving the line does not move the stock; the cost routine does that later. This is why
        // the tests can call Compra first and still see the stock change after Costo.
        EXPECT_TRUE(i.Grabar("I"));
        return i;
    }
    bool Costo(const QString& momento, ClsArticulo& a, ClsItitems& i, const QString& anio = QString(),
               const QString& fechaDesp = QString())
    {
        // The fixed supplier P001 comes back in the dispatch rows. With anio and fechaDesp empty,
        // the dispatch year is taken from the line's own date.
        return RutinasPelvor::ActualizaCostoArticulo(momento, "S", "S", "", "001", "", "", "", fechaDesp, anio, "P001",
                                                     "Proveedor", a, i);
    }
    // A missing row or a NULL also reads as 0, so an expected 0 does not tell a stored zero from
    // an absent value.
    double Num(const QString& sql) { return Valor(sql).toDouble(); }
    double Stock(const QString& art)
    {
        // CantidadEnStock fills both totals and the size table by reference. Only the units are
        // returned; packages and sizes are dropped.
        double b = 0, c = 0;
        Talles t{};
        CantidadEnStock(art, "", "", "", "", b, c, t);
        return c;
    }
};

} // namespace

TEST_P(Costos, AverageCostAndLastPurchase)
{
    // 10 at 80 plus 10 for 1,000: 90
    Articulo("CA", ",PPPML,PPPME", ",80,8");
    Existencia("CA", "01", 10);
    ClsArticulo a = Leido("CA");
    ClsItitems i = Compra("CA", "0001", 10, 1000);
    ASSERT_TRUE(Costo("A", a, i));
    EXPECT_EQ(Stock("CA"), 20);
    EXPECT_EQ(Num("SELECT PPPML FROM ARTICULO WHERE NUMERO='CA'"), 90);
    // The foreign average follows the same sum: 10 at 8 plus 100, over 20 units, is 9. The last
    // purchase price ignores the old stock and is 1000 / 10 = 100.
    EXPECT_EQ(Num("SELECT PPPME FROM ARTICULO WHERE NUMERO='CA'"), 9);
    EXPECT_EQ(Num("SELECT PRULTCPAML FROM ARTICULO WHERE NUMERO='CA'"), 100);
    EXPECT_EQ(Num("SELECT CANTULTCPA FROM ARTICULO WHERE NUMERO='CA'"), 10);
    // The purchase line itself also receives the new average and the last cost, which the query of
    // costs at a date reads from the lines later.
    EXPECT_EQ(Filas("SELECT PPPML,PUCML FROM ITITEMS WHERE ARTICULO='CA'"), QStringList{"90|100"});
    // a purchase while the stock is negative takes the line's own cost
    Articulo("CN", ",PPPML", ",50");
    Existencia("CN", "01", -5);
    ClsArticulo n = Leido("CN");
    ClsItitems in = Compra("CN", "0002", 10, 200);
    // Averaging here would give (-5 x 50 + 200) / 5 = -10, a negative cost. The line's own 200 /
    // 10 = 20 is taken instead.
    ASSERT_TRUE(Costo("A", n, in));
    EXPECT_EQ(Num("SELECT PPPML FROM ARTICULO WHERE NUMERO='CN'"), 20);
    // removing the only purchase: the average becomes the removed line's cost
    Articulo("CB", ",PPPML", ",25");
    Existencia("CB", "01", 10);
    ClsArticulo b = Leido("CB");
    ClsItitems ib = Compra("CB", "0003", 10, 300);
    // The removal takes the stock from 10 to 0, so no quantity is left to divide by. The average
    // goes to 300 / 10 = 30, which differs from the seeded 25 and so shows that the article was
    // written.
    ASSERT_TRUE(RutinasPelvor::ActualizaCostoArticulo("B", "N", "S", "", "", "", "", "", "", "", "", "", b, ib));
    EXPECT_EQ(Num("SELECT PPPML FROM ARTICULO WHERE NUMERO='CB'"), 30);
    EXPECT_EQ(Stock("CB"), 0);
}

TEST_P(Costos, LastPurchaseModesAndDispatchRecord)
{
    struct Caso {
        const char* modo;
        double unidades;
        // "C" gives 1000 / 10 = 100, "I" adds the 50 of internal tax for 1050 / 10 = 105, and
        // another letter takes the line's price of 7. With zero units both dividing modes give 0
        // instead of dividing.
        double esperado;
    } casos[] = {{"C", 10, 100}, {"I", 10, 105}, {"X", 10, 7}, {"C", 0, 0}, {"I", 0, 0}};
    int n = 0;
    for (const Caso& c : casos) {
        // Each case has its own article, so a price left by an earlier case cannot pass for the
        // result.
        const QString art = QStringLiteral("M%1").arg(++n);
        Articulo(art);
        ParametrosEmpresa.ActualizaCostoModo = QLatin1String(c.modo);
        ClsArticulo a = Leido(art);
        ClsItitems i = Compra(art, "0001", c.unidades, 1000);
        // These two values are set after the line was saved and are never written by the test. The
        // routine must therefore take them from the object it is given, not read the line again.
        i.IMPINTML(50);
        i.PrecioML(7);
        ASSERT_TRUE(RutinasPelvor::ActualizaCostoArticulo("A", "S", "N", "", "", "", "", "", "", "", "", "", a, i));
        EXPECT_EQ(Num("SELECT PRULTCPAML FROM ARTICULO WHERE NUMERO='" + art + "'"), c.esperado) << c.modo << c.unidades;
    }
    // one dispatch row per new dispatch and lot; the year from the texts or the line
    Articulo("DS", ",DESPACHO,ORIGEN", ",'S','AR'");
    ClsArticulo a = Leido("DS");
    ClsItitems i1 = Compra("DS", "0001", 5, 100);
    i1.Despacho("D1");
    i1.Partida("L1");
    ASSERT_TRUE(Costo("A", a, i1));
    // Same dispatch and lot as the first line, so no second row is expected: four purchases end as
    // three dispatch rows.
    ClsItitems i2 = Compra("DS", "0002", 5, 100);
    i2.Despacho("D1");
    i2.Partida("L1");
    ASSERT_TRUE(Costo("A", a, i2));
    ClsItitems i3 = Compra("DS", "0003", 5, 100);
    i3.Despacho("D2");
    i3.Partida("L2");
    // The year is taken from the end of the date text, 2019, and wins over the line's 2024. In the
    // next purchase the year is given directly as 2021.
    ASSERT_TRUE(Costo("A", a, i3, "", "10/01/2019"));
    ClsItitems i4 = Compra("DS", "0004", 5, 100);
    i4.Despacho("D3");
    i4.Partida("L3");
    ASSERT_TRUE(Costo("A", a, i4, "2021"));
    // ORIGEN is copied from the article and COMENTRADA holds the purchase's voucher number.
    EXPECT_EQ(Filas("SELECT DESPACHO,PARTIDA,ORIGEN,ANIODESP,COMENTRADA,PROVEEDOR FROM DESPACHO WHERE ARTICULO='DS' ORDER BY DESPACHO"),
              (QStringList{"D1|L1|AR|2024|0000100000007|P001", "D2|L2|AR|2019|0000100000007|P001",
                           "D3|L3|AR|2021|0000100000007|P001"}));
}

TEST_P(Costos, InstallationHooksNeverTurnTheResult)
{
    ParametrosEmpresa.CodigoInstalacion = "DRQ ";
    Articulo("H1");
    ClsArticulo a = Leido("H1");
    ClsItitems i = Compra("H1", "0001", 2, 100);
    EXPECT_TRUE(Costo("A", a, i));   // the hook does nothing: the saved update stands
    // There was no stock before, so the average is just the line's 100 / 2 = 50.
    EXPECT_EQ(Num("SELECT PPPML FROM ARTICULO WHERE NUMERO='H1'"), 50);
    // a failing article save stays a failure
    if (motor == Motor::Sqlite)
        ASSERT_TRUE(Sql("CREATE TRIGGER falla_costo BEFORE UPDATE ON ARTICULO WHEN NEW.PPPML > 1000 "
                        "BEGIN SELECT RAISE(ABORT,'falla_inyectada'); END"));
    else
        ASSERT_TRUE(Sql("ALTER TABLE ARTICULO ADD CONSTRAINT falla_costo CHECK (PPPML <= 1000)"));
    Articulo("H2");
    ClsArticulo b = Leido("H2");
    // One unit for 5000 makes an average of 5000, above the limit of 1000 just set, so the
    // database refuses the article's update. The first article stayed under it with 50.
    ClsItitems j = Compra("H2", "0001", 1, 5000);
    // Emptied so that the last check sees only boxes shown by the failing save.
    ui().cajas.clear();
    EXPECT_FALSE(Costo("A", b, j));
    EXPECT_FALSE(ui().cajas.empty());
}

TEST_P(Costos, CostsOfTheLatestMovementUpToADate)
{
    // A movement counts only if its code has a row here, SI121 followed by the code. CP has one
    // and XX has none.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA15) VALUES ('SI121CP','%1','1'),('SI121VT','%2','2')")
                        .arg(Funcion({{1, "Compra"}}), Funcion({{1, "Venta"}}))));
    // Costs are derived from ppp so that each column can be told apart: 12 gives PPPML 12, PPPME
    // 1.2, PUCML 13 and PUCME 2.2. anulado is pasted in as SQL, either the word NULL or a date.
    auto linea = [&](const QString& item, double fecha, const QString& cod, const QString& dep, double ppp, const QString& anulado) {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ITITEMS (FECEMISION,CODMOV,NROCOMP,LETRA,ITEM,ARTICULO,REGISTRO,ES,SIGNO,"
                                       "PPPML,PPPME,PUCML,PUCME,FECALTA,FECANULACION) VALUES (%1,'%2','1','X','%3','Q1','%4','E',1,"
                                       "%5,%6,%7,%8,%1,%9)")
                            .arg(F(fecha), cod, item, dep)
                            .arg(ppp)
                            .arg(ppp / 10)
                            .arg(ppp + 1)
                            .arg(ppp / 10 + 1)
                            .arg(anulado)));
    };
    linea("0001", Dia(2024, 3, 1), "CP", "01", 10, "NULL");
    linea("0002", Dia(2024, 3, 10), "CP", "02", 12, "NULL");
    linea("0003", Dia(2024, 3, 12), "CP", "01", 13, F(Dia(2024, 3, 13)));   // annulled
    linea("0004", Dia(2024, 3, 20), "CP", "01", 15, "NULL");
    linea("0005", Dia(2024, 3, 10), "XX", "01", 99, "NULL");                   // no voucher-code row
    // Starting at -1 shows that the routine writes all four values, since none of the expected
    // costs is negative.
    double ppp = -1, pppME = -1, puc = -1, pucME = -1;
    // Of the lines up to 15 March, 0003 is annulled and 0005 has no code row, so 0002 of 10 March
    // wins with 12. With deposit 01 asked for below, 0001 is the latest left and gives 10.
    CostosArticuloAFecha("Q1", "", Dia(2024, 3, 15), ppp, pppME, puc, pucME);
    EXPECT_EQ(ppp, 12);
    EXPECT_EQ(puc, 13);
    EXPECT_DOUBLE_EQ(pppME, 1.2);
    CostosArticuloAFecha("Q1", "01", Dia(2024, 3, 15), ppp, pppME, puc, pucME);
    EXPECT_EQ(ppp, 10);
    // No movement is that old. The values of the call before must be overwritten with zeros, not
    // left as they were.
    CostosArticuloAFecha("Q1", "", Dia(2024, 2, 1), ppp, pppME, puc, pucME);
    EXPECT_EQ(ppp, 0);
    EXPECT_EQ(pucME, 0);
}

TEST_P(Costos, PriceListValidityBandsAndPrices)
{
    // Funcion places each text at a column of a fixed-width field. The start date is at 21 and the
    // end date at 31, both as day, month and year without separators. L2 has no start, so any
    // earlier day is valid for it.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI201L1','%1'),('SI201L2','%2')")
                        .arg(Funcion({{1, "Marzo"}, {17, "L"}, {19, "N"}, {21, "01032024"}, {31, "31032024"}}),
                             Funcion({{1, "Hasta fin"}, {17, "L"}, {19, "N"}, {31, "31122024"}}))));
    struct Vigencia {
        const char* lista;
        double fecha;
        bool valida;
        const char* texto;
    } vigencias[] = {{"L1", Dia(2024, 2, 28), false, "La Lista de Precios L1 aun no Entro en Vigencia."},
                     {"L1", Dia(2024, 3, 1), true, ""},
                     {"L1", Dia(2024, 3, 31), true, ""},
                     {"L1", Dia(2024, 4, 1), false, "La Lista de Precios L1 ya no esta en Vigencia."},
                     {"L2", Dia(2020, 1, 1), true, ""},
                     {"L9", Dia(2024, 3, 1), false, "Lista de Precios L9 Inexistente."}};
    for (const Vigencia& v : vigencias) {
        ui().cajas.clear();
        EXPECT_EQ(ControlaVigenciaLista(QLatin1String(v.lista), v.fecha), v.valida) << v.lista;
        if (!v.valida) {
            // The last box is read only for a rejected list; the boxes were cleared just before,
            // so a valid list leaves none to read.
            EXPECT_EQ(ui().Ultima().texto, QString::fromUtf8(v.texto));
            EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control Vigencia Lista de Precios"));
        }
    }
    // HASTA is the upper limit of each band, the limit included. 10 is still LA, 30 falls under 50
    // and takes LB, 150 is above every band and takes the last one, and -30 is searched as 30.
    ASSERT_TRUE(Sql("INSERT INTO LISTASCANTIDAD (ARTICULO,CLIENTE,HASTA,LISTA,DESCTO,APLICARDTO) VALUES "
                    "('A1','C1',10,'LA',0,'N'),('A1','C1',50,'LB',5,'S'),('A1','C1',100,'LC',2,'N')"));
    struct Banda {
        double cantidad;
        const char* lista;
    } bandas[] = {{30, "LB"}, {150, "LC"}, {-30, "LB"}, {10, "LA"}};
    for (const Banda& b : bandas) {
        Plataforma::EntradaTextoSimple lista;
        bool hallada = false, aplica = false;
        float descuento = -1;
        BuscaListaCantidad("A1", "C1", b.cantidad, lista, hallada, descuento, aplica);
        EXPECT_TRUE(hallada);
        EXPECT_EQ(lista.Texto(), QLatin1String(b.lista)) << b.cantidad;
        if (QLatin1String(b.lista) == QLatin1String("LB")) {
            EXPECT_EQ(descuento, 5);
            EXPECT_TRUE(aplica);
        }
    }
    Plataforma::EntradaTextoSimple nada(QStringLiteral("Z"));
    bool hallada = true, aplica = true;
    float descuento = 3;
    // A quantity of 0 matches no band, and the list text the caller had is left alone.
    BuscaListaCantidad("A1", "C1", 0, nada, hallada, descuento, aplica);
    EXPECT_FALSE(hallada);
    EXPECT_EQ(nada.Texto(), QStringLiteral("Z"));

    ASSERT_TRUE(Sql("INSERT INTO CLIENTES (NUMERO,RAZONSOC,NUMCTACTE) VALUES ('C1','Uno','C1'),('C2','Dos','C3'),('C3','Tres','C3')"));
    // Client 0 holds the general price. A client's own row with price 0 gives only a discount, so
    // C1 gets the general 100 with its own 5.
    ASSERT_TRUE(Sql("INSERT INTO LISTAS (ARTICULO,CLIENTE,LISTA,PRECIO,DESCTO) VALUES ('A1','0','L1',100,1),"
                    "('A1','C1','L1',0,5),('A1','C3','L1',80,0)"));
    double d = 0, p = -1;
    PrecioArticuloLista("A1", "C1", "L1", d, p);
    EXPECT_EQ(p, 100);
    EXPECT_EQ(d, 5);
    d = 7;
    // C2 has no row of its own, but its account belongs to C3, whose price is 80. That row's
    // discount is 0, so the 7 the caller had stays.
    PrecioArticuloLista("A1", "C2", "L1", d, p);   // the account holder's price
    EXPECT_EQ(p, 80);
    EXPECT_EQ(d, 7);
    PrecioArticuloLista("A1", "C9", "L1", d, p);
    EXPECT_EQ(p, 100);
    // No row exists for this list, so the price is set to 0 and does not keep the 100 of the call
    // before.
    PrecioArticuloLista("A1", "C9", "L7", d, p);
    EXPECT_EQ(p, 0);
}

TEST_P(Costos, InheritedListsFollowTheMainPrice)
{
    // Column 19 tells whether the list's prices include tax and column 40 marks it as inheriting.
    // The 21 at column 26 of the first row is the tax rate.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI021A01','%1'),('SI201LP','%2'),"
                                   "('SI201LH','%3'),('SI201LZ','%4'),('SI201LN','%5')")
                        .arg(Funcion({{1, "IVA General"}, {26, "21"}, {61, "1"}}), Funcion({{1, "Principal"}, {17, "L"}, {19, "N"}}),
                             Funcion({{1, "Heredada"}, {17, "L"}, {19, "S"}, {40, "H"}}),
                             Funcion({{1, "Cero"}, {17, "L"}, {19, "S"}, {40, "H"}}),
                             Funcion({{1, "No hereda"}, {17, "L"}, {19, "S"}}))));
    ASSERT_TRUE(Sql("INSERT INTO LISTASHEREDADAS (LISTAPRINCIPAL,LISTAHEREDADA,MULTIPLICADOR) VALUES "
                    "('LP','LH',1.1),('LP','LZ',0),('LP','LN',2)"));
    // A price for one client returns true without writing a row.
    EXPECT_TRUE(ActualizaListasHeredadas("A1", "C1", "01", "", 0, "LP", 100.02, 1));   // only general prices
    EXPECT_TRUE(Filas("SELECT LISTA FROM LISTAS").isEmpty());
    // LZ has a multiplier of 0 and LN lacks the inheriting mark, so neither gets a row; LH is the
    // only one expected.
    ASSERT_TRUE(ActualizaListasHeredadas("A1", "0", "01", "", 0, "LP", 100.02, 1));
    // 100.02 x 1.1 = 110.022, plus 21 % = 133.12662, up to 133.15
    EXPECT_EQ(Filas("SELECT LISTA,MONEDA,INCLUYEIMP,PRECIO FROM LISTAS ORDER BY LISTA"), QStringList{"LH|L|S|133.15"});
    // 200 x 1.1 x 1.21 = 266.2. The existing row of LH is changed, not joined by a second one.
    ASSERT_TRUE(ActualizaListasHeredadas("A1", "0", "01", "", 0, "LP", 200, 1));
    EXPECT_EQ(Filas("SELECT LISTA,PRECIO FROM LISTAS ORDER BY LISTA"), QStringList{"LH|266.2"});
    EXPECT_TRUE(ActualizaListasHeredadas("A1", "0", "01", "", 0, "L0", 200, 1));   // a main list without row
}

// Without an exchange rate a price cannot change currency: the inheriting
// list of the other currency is skipped with a box, in either direction.
TEST_P(Costos, InheritedListsOfAnotherCurrencyNeedARate)
{
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI021A01','%1'),('SI201LP','%2'),"
                                   "('SI201LE','%3'),('SI201LL','%4'),('SI201EP','%5'),('SI201EL','%6')")
                        .arg(Funcion({{1, "IVA General"}, {26, "21"}, {61, "1"}}), Funcion({{1, "Local"}, {17, "L"}, {19, "N"}}),
                             Funcion({{1, "Hereda en dolares"}, {17, "E"}, {19, "N"}, {40, "H"}}),
                             Funcion({{1, "Hereda en pesos"}, {17, "L"}, {19, "N"}, {40, "H"}}),
                             Funcion({{1, "Dolares"}, {17, "E"}, {19, "N"}}),
                             Funcion({{1, "Hereda en pesos"}, {17, "L"}, {19, "N"}, {40, "H"}}))));
    ASSERT_TRUE(Sql("INSERT INTO LISTASHEREDADAS (LISTAPRINCIPAL,LISTAHEREDADA,MULTIPLICADOR) VALUES "
                    "('LP','LE',1),('LP','LL',1),('EP','EL',1)"));
    ui().cajas.clear();
    // The last argument is the exchange rate, here 0. The routine still returns true: LL shares
    // the main list's currency and gets its 100, and only LE is left out.
    ASSERT_TRUE(ActualizaListasHeredadas("A1", "0", "01", "", 0, "LP", 100, 0));
    EXPECT_EQ(Filas("SELECT LISTA,PRECIO FROM LISTAS ORDER BY LISTA"), QStringList{"LL|100"});
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Actualizando Listas Heredadas"));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("LE"))) << ui().Ultima().texto.toStdString();
    ASSERT_TRUE(ActualizaListasHeredadas("A1", "0", "01", "", 0, "EP", 10, 0));
    EXPECT_EQ(Filas("SELECT LISTA,PRECIO FROM LISTAS ORDER BY LISTA"), QStringList{"LL|100"});
    // The boxes were not cleared in between, so the second one is for the list EL, which would
    // turn foreign into local currency.
    EXPECT_EQ(ui().cajas.size(), 2u);
    // with a rate both are converted
    ASSERT_TRUE(ActualizaListasHeredadas("A1", "0", "01", "", 0, "LP", 100, 4));
    ASSERT_TRUE(ActualizaListasHeredadas("A1", "0", "01", "", 0, "EP", 10, 4));
    // At a rate of 4, the local 100 becomes 25 in LE and the foreign 10 becomes 40 in EL. LL needs
    // no conversion and stays at 100.
    EXPECT_EQ(Filas("SELECT LISTA,PRECIO FROM LISTAS ORDER BY LISTA"), (QStringList{"EL|40", "LE|25", "LL|100"}));
}

TEST_P(Costos, TransitoryMovementNumbersLinesAndCleanUp)
{
    ParametrosEmpresa.MantieneITTransitorio = "S";
    Existencia("T1", "01", 10);
    ClsItcabeza cab;
    ClsItitems item;
    QString numero;
    // nothing remembered yet: opens ...00000001
    ASSERT_TRUE(MantieneITTransitorio("AC", "FC", kFecha, "RM", numero, "R", cab, item));
    EXPECT_EQ(numero, QStringLiteral("8888800000001"));
    // The open movement is remembered in the registry under a key made from the screen's code.
    // Later calls find it there, even after the program has stopped.
    EXPECT_EQ(Registry::LeerValor(ClaveITTransitorio("FC"), "Numero"), numero);
    EXPECT_EQ(Registry::LeerValor(ClaveITTransitorio("FC"), "Fecha"), QStringLiteral("15/03/2024"));
    // after a header ending in 41 the next is 42 (the screen's own is removed first)
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ITCABEZA (FECEMISION,CODMOV,NROCOMP,LETRA) VALUES (%1,'RM','8888800000041','R')")
                        .arg(F(kFecha))));
    ASSERT_TRUE(MantieneITTransitorio("AC", "FC", kFecha, "RM", numero, "R", cab, item));
    // The number is one above the highest left in the table. The screen's ...01 has gone, so only
    // the 41 counts.
    EXPECT_EQ(numero, QStringLiteral("8888800000042"));
    EXPECT_EQ(Filas("SELECT NROCOMP FROM ITCABEZA ORDER BY NROCOMP"), (QStringList{"8888800000041", "8888800000042"}));
    // lines: units 0 never added; others go to stock at once
    auto linea = [&](const QString& it, double unidades) {
        // A fresh object, so that nothing of the line before is carried into this one.
        item = ClsItitems();
        item.Item(it);
        item.Articulo("T1");
        item.REGISTRO("01");
        item.ES("S");
        item.UNIDADES(unidades);
    };
    linea("0001", 0);
    // The call succeeds although it writes nothing, so callers need not filter out lines without
    // units.
    ASSERT_TRUE(MantieneITTransitorio("AI", "FC", kFecha, "RM", numero, "R", cab, item));
    linea("0002", 3);
    ASSERT_TRUE(MantieneITTransitorio("AI", "FC", kFecha, "RM", numero, "R", cab, item));
    linea("0003", 2);
    ASSERT_TRUE(MantieneITTransitorio("AI", "FC", kFecha, "RM", numero, "R", cab, item));
    EXPECT_EQ(Filas("SELECT ITEM FROM ITITEMS ORDER BY ITEM"), (QStringList{"0002", "0003"}));
    // Lines with ES "S" take stock out: 10 - 3 - 2 = 5. Removing the line of 2 then brings it to
    // 7.
    EXPECT_EQ(Stock("T1"), 5);
    linea("0003", 2);
    ASSERT_TRUE(MantieneITTransitorio("BI", "FC", kFecha, "RM", numero, "R", cab, item));
    EXPECT_EQ(Stock("T1"), 7);
    // Removing a line that is no longer there also succeeds, but must not give its 2 units back
    // again, which would make 9.
    ASSERT_TRUE(MantieneITTransitorio("BI", "FC", kFecha, "RM", numero, "R", cab, item));   // already gone
    EXPECT_EQ(Stock("T1"), 7);
    // the program stopped with the movement open: the next "AC" undoes it
    QString nuevo;
    ASSERT_TRUE(MantieneITTransitorio("AC", "FC", kFecha, "RM", nuevo, "R", cab, item));
    EXPECT_EQ(Stock("T1"), 10);
    EXPECT_TRUE(Filas("SELECT ITEM FROM ITITEMS").isEmpty());
    EXPECT_EQ(nuevo, QStringLiteral("8888800000042"));
    // "BL" ends the movements of MS, FC and FM only
    QString otro, ms;
    ASSERT_TRUE(MantieneITTransitorio("AC", "MS", kFecha, "RM", ms, "R", cab, item));
    ASSERT_TRUE(MantieneITTransitorio("AC", "XX", kFecha, "RM", otro, "R", cab, item));
    // The screen code given does not limit "BL": called with XX, it removes the movements of MS
    // and FC and leaves the one of XX. Header 41 also stays, as no registry key remembers it.
    ASSERT_TRUE(MantieneITTransitorio("BL", "XX", kFecha, "RM", otro, "R", cab, item));
    EXPECT_EQ(Filas("SELECT NROCOMP FROM ITCABEZA ORDER BY NROCOMP"), (QStringList{"8888800000041", otro}));
    EXPECT_FALSE(Registry::LeerValor(ClaveITTransitorio("XX"), "Numero").isEmpty());
    EXPECT_TRUE(Registry::LeerValor(ClaveITTransitorio("MS"), "Numero").isEmpty());
    EXPECT_FALSE(MantieneITTransitorio("BC", "MS", kFecha, "RM", otro, "R", cab, item));   // nothing remembered
    EXPECT_FALSE(MantieneITTransitorio("ZZ", "MS", kFecha, "RM", otro, "R", cab, item));
    QString blanco;
    EXPECT_TRUE(MantieneITTransitorio("BZ", "MS", kFecha, "RM", blanco, "R", cab, item));
}

// A line of the transitory movement that fails half-way leaves nothing of
// itself: "AI" whose stock cannot be written keeps no line, "BI" whose
// delete fails gives the stock back.
TEST_P(Costos, TransitoryLineThatFailsIsRolledBack)
{
    ParametrosEmpresa.MantieneITTransitorio = "S";
    Existencia("T1", "01", 10);
    ClsItcabeza cab;
    ClsItitems item;
    QString numero;
    ASSERT_TRUE(MantieneITTransitorio("AC", "FC", kFecha, "RM", numero, "R", cab, item));
    auto linea = [&](const QString& it, const QString& articulo, double unidades) {
        item = ClsItitems();
        item.Item(it);
        item.Articulo(articulo);
        item.REGISTRO("01");
        item.ES("S");
        item.UNIDADES(unidades);
    };
    // "AI": the line is written, its stock row cannot be: both undone
    ASSERT_TRUE(Falla("STOCKS", "ARTICULO", "T9"));
    linea("0001", "T9", 2);
    EXPECT_FALSE(MantieneITTransitorio("AI", "FC", kFecha, "RM", numero, "R", cab, item));
    EXPECT_TRUE(Filas("SELECT ITEM FROM ITITEMS").isEmpty());
    EXPECT_TRUE(Filas("SELECT ARTICULO FROM STOCKS WHERE ARTICULO = 'T9'").isEmpty());
    // "BI": the stock is given back, the line cannot be deleted: both undone
    linea("0009", "T1", 3);
    ASSERT_TRUE(MantieneITTransitorio("AI", "FC", kFecha, "RM", numero, "R", cab, item));
    EXPECT_EQ(Stock("T1"), 7);
    const char* trigger =
        motor == Motor::Sqlite
            ? "CREATE TRIGGER falla_borrado BEFORE DELETE ON ITITEMS WHEN OLD.ITEM = '0009' "
              "BEGIN SELECT RAISE(ABORT,'falla_inyectada'); END"
        : motor == Motor::Postgres
            ? "CREATE FUNCTION falla_borrado() RETURNS trigger AS $$ BEGIN IF OLD.ITEM = '0009' THEN "
              "RAISE EXCEPTION 'falla_inyectada'; END IF; RETURN OLD; END $$ LANGUAGE plpgsql"
            : "CREATE TRIGGER falla_borrado BEFORE DELETE ON ITITEMS FOR EACH ROW BEGIN IF OLD.ITEM = '0009' THEN "
              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla_inyectada'; END IF; END";
    ASSERT_TRUE(Sql(QLatin1String(trigger)));
    if (motor == Motor::Postgres) {
        ASSERT_TRUE(Sql("CREATE TRIGGER falla_borrado BEFORE DELETE ON ITITEMS FOR EACH ROW EXECUTE FUNCTION falla_borrado()"));
    }
    EXPECT_FALSE(MantieneITTransitorio("BI", "FC", kFecha, "RM", numero, "R", cab, item));
    EXPECT_EQ(Filas("SELECT ITEM FROM ITITEMS"), QStringList{"0009"});
    // Had the returned units been kept while the line stayed, the stock would read 10 and the
    // line's 3 units would be counted twice.
    EXPECT_EQ(Stock("T1"), 7);
}

// A line added inside the caller's transaction joins it: the routine's own
// commit leaves the caller's earlier work uncommitted, and the caller's
// roll-back undoes both (stock included).
TEST_P(Costos, TransitoryLineInsideACallersTransactionLeavesTheOutcomeToTheCaller)
{
    ParametrosEmpresa.MantieneITTransitorio = "S";
    // The setting is global, so its value is kept and put back once the caller's transaction has
    // ended.
    const bool usaba = ConstantesInicio::UsaTransacciones;
    ConstantesInicio::UsaTransacciones = true;
    Existencia("T1", "01", 10);
    ClsItcabeza cab;
    ClsItitems item;
    QString numero;
    // Opened before the caller's transaction begins, so this header must survive the roll-back and
    // is the only one expected at the end.
    ASSERT_TRUE(MantieneITTransitorio("AC", "FC", kFecha, "RM", numero, "R", cab, item));
    item.Item("0001");
    item.Articulo("T1");
    item.REGISTRO("01");
    item.ES("S");
    item.UNIDADES(3);
    RutinasBaseDatos::Transaccion(ConstantesInicio::ConexionGestion, QStringLiteral("B"), true);
    // the caller's own write, on its connection
    ASSERT_TRUE(RutinasBaseDatos::Ejecutar(
        QStringLiteral("INSERT INTO ITCABEZA (FECEMISION,CODMOV,NROCOMP,LETRA) VALUES (%1,'RM','7777700000001','R')")
            .arg(F(kFecha)),
        *ConstantesInicio::ConexionGestion, QStringLiteral("Alta")));
    ASSERT_TRUE(MantieneITTransitorio("AI", "FC", kFecha, "RM", numero, "R", cab, item));
    // The routine has reported success, yet the transaction is still open, so nothing is final
    // until the caller decides.
    EXPECT_TRUE(ConstantesInicio::ConexionGestion->TransaccionEnCurso());
    RutinasBaseDatos::Transaccion(ConstantesInicio::ConexionGestion, QStringLiteral("R"), true);
    ConstantesInicio::UsaTransacciones = usaba;
    EXPECT_FALSE(ConstantesInicio::ConexionGestion->TransaccionEnCurso());
    EXPECT_EQ(Filas("SELECT NROCOMP FROM ITCABEZA ORDER BY NROCOMP"), QStringList{numero});
    EXPECT_TRUE(Filas("SELECT ITEM FROM ITITEMS").isEmpty());
    // The 3 units come back through the roll-back alone, with no "BI" call.
    EXPECT_EQ(Stock("T1"), 10);
}

TEST_P(Costos, TwoTerminalsOpeningAtOnceGetDistinctNumbers)
{
    ParametrosEmpresa.MantieneITTransitorio = "S";
    // another terminal takes the number between the read and the insert
    int veces = 0;
    // Called with the number about to be saved. Only the first call takes it; taking it on every
    // call would make each retry collide as well.
    AntesDeGrabarTransitorio = [&](const QString& n) {
        if (veces++ == 0) {
            ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ITCABEZA (FECEMISION,CODMOV,NROCOMP,LETRA) VALUES (%1,'RM','%2','R')")
                                .arg(F(kFecha), n)));
        }
    };
    ClsItcabeza cab;
    ClsItitems item;
    QString numero;
    ASSERT_TRUE(MantieneITTransitorio("AC", "FM", kFecha, "RM", numero, "R", cab, item));
    // Number 1 was taken by the hook, so the insert collided and the routine tried again with 2.
    // Both headers are in the table.
    EXPECT_EQ(numero, QStringLiteral("8888800000002"));
    EXPECT_EQ(Filas("SELECT NROCOMP FROM ITCABEZA ORDER BY NROCOMP"), (QStringList{"8888800000001", "8888800000002"}));
}

TEST_P(Costos, TwoProcessesOpeningAtOnceGetDistinctNumbers)
{
    std::vector<std::unique_ptr<QProcess>> procesos;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("RIVI_TRANSITORIO_EMPRESA", empresa->CarpetaEmpresa());
        env.insert("RIVI_TRANSITORIO_PROCESO", QString::number(i));
        env.insert("RIVI_TRANSITORIO_SALIDA", Carpeta() + QStringLiteral("salida%1.txt").arg(i));
        // Each process has its own registry files, as two separate terminals would, so only the
        // database is shared between them.
        env.insert("RIVI12_REGISTRO_MAQUINA", Carpeta() + QStringLiteral("maquina%1.ini").arg(i));
        env.insert("RIVI12_REGISTRO_USUARIO", Carpeta() + QStringLiteral("usuario%1.ini").arg(i));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same test program; the argument makes it run the registered worker.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trabajador=transitorio")});
        procesos.push_back(std::move(p));
    }
    // The waiting starts only after both processes have been started, so that they can run at the
    // same time. A process that takes longer than four minutes fails the test.
    for (auto& p : procesos) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    // The set drops duplicates while total counts every line. A missing number shows in total, and
    // a repeated one makes the set smaller than 16.
    QSet<QString> numeros;
    int total = 0;
    for (int i = 0; i < 2; ++i)
        for (const QByteArray& l : Soporte::LeerBytes(Carpeta() + QStringLiteral("salida%1.txt").arg(i)).split('\n'))
            if (!l.isEmpty()) {
                numeros.insert(QString::fromLatin1(l));
                ++total;
            }
    EXPECT_EQ(total, 2 * kPorProceso);
    EXPECT_EQ(numeros.size(), 2 * kPorProceso);
    // Every header must also still be in the table, so neither process removed a movement opened
    // by the other.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ITCABEZA").toInt(), 2 * kPorProceso);
}

// Runs each test above once per engine, with NombreMotor giving the engine's part of the test
// name.
INSTANTIATE_TEST_SUITE_P(Motores, Costos, Motores(), NombreMotor);
