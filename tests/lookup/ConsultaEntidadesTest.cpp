// The customer and supplier lookups: list, account and values statements
// under every filter, their rows and totals, and the hand-over.
#include "BaseConsulta.h"

#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "grids/TDBGrid.h"
#include "lookup/ConsultaEntidades.h"
#include "lookup/FRMConsultaClientes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTabWidget>

using Types::ParametrosEmpresa;

using namespace PruebaConsulta;
namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
namespace CE = ConsultaEntidades;

namespace {
// Turns a calendar date into a count of days from 30/12/1899, the form in which the sales date
// limits are stored as doubles; 1/1/2024 gives 45292.
double Dia(int a, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(a, m, d))); }
// Reads the first column of each row as text, which in these lists is the code. A recordset that
// is not open gives an empty list, so a test that expects no rows cannot tell a closed recordset
// from an empty one.
QStringList Columna0(RecordsetGrilla rs)
{
    QStringList r;
    if (!rs.IsOpen()) return r;
    for (int i = 0; i < rs.RecordCount(); ++i) r << rs.Valor(i, 0).toString();
    return r;
}
} // namespace

// Takes no engine parameter, so the statement texts are checked once, without the rows that the
// database fixture below inserts.
class EntidadesTexto : public ConUi {};

TEST_F(EntidadesTexto, ListaCondicionesYFiltrosDeSaldo)
{
    // The number of decimals ends up inside the statement: 2 here is the 2 in ROUND(SUM(...),2)
    // below.
    ParametrosEmpresa.DecimalesImporte = 2;
    ParametrosEmpresa.NivelesClientes = QStringLiteral("16").leftJustified(100, QLatin1Char(' '));
    ParametrosEmpresa.NivelesProveedores = QStringLiteral("16").leftJustified(100, QLatin1Char(' '));
    const CE::Entidad& c = CE::Clientes();
    const CE::Entidad& p = CE::Proveedores();
    // The balances are correlated subqueries added only when the second argument is true, one per
    // currency, so the plain list never touches the account table.
    EXPECT_FALSE(CE::ListaDeCampos(c, false).contains(QStringLiteral("CTACLI")));
    EXPECT_TRUE(CE::ListaDeCampos(c, true).contains(
        QStringLiteral(",(SELECT ROUND(SUM(CTACLI.SALDOML),2) FROM CTACLI WHERE CTACLI.CLIENTE=NUMERO AND CTACLI.MONEDAORIG='L') AS SALDOML")));
    EXPECT_TRUE(CE::ListaDeCampos(p, true).contains(QStringLiteral("FROM CTAPRO WHERE CTAPRO.PROVEEDOR=NUMERO AND CTAPRO.MONEDAORIG='E') AS SALDOME FROM PROVEEDO ")));

    CE::FiltroLista f;
    f.rangos = true;
    // With only an upper limit, the code is padded with zzzz so that longer codes under it stay in
    // range: '0105' sorts before '01zzzz'.
    f.hasta = QStringLiteral("01");
    f.rubro = QStringLiteral("03");   // the range wins
    EXPECT_EQ(CE::ArmoWhere(c, f), QStringLiteral(" WHERE  NUMERO<='01zzzz'"));
    // The range set above is still in f, so this checks that further filters are appended with AND
    // after it. NUMERO=NUMCTACTE keeps the entities that are their own current account.
    f.facturable = f.principales = true;
    EXPECT_EQ(CE::ArmoWhere(c, f), QStringLiteral(" WHERE  NUMERO<='01zzzz' AND FACTURABLE = 'S' AND NUMERO=NUMCTACTE"));
    f = {};
    f.rubro = QStringLiteral("03");
    EXPECT_EQ(CE::ArmoWhere(p, f), QStringLiteral(" WHERE NUMERO LIKE '03%'"));
    f = {};
    // A range with both ends empty must produce no WHERE at all, or the list would open with a
    // broken condition.
    f.rangos = true;
    EXPECT_EQ(CE::ArmoWhere(c, f), QString());
    f.principales = true;
    EXPECT_EQ(CE::CondicionInicial(c, f), QStringLiteral(" WHERE NUMERO=NUMCTACTE"));

    // the balance-filter menu: choosing the ticked "all" ticks the four others
    bool todos = true;
    CE::FiltrosSaldo fs{};
    // Option 0 is "all"; options from 1 up map to the flags in order, so option 2 further down
    // sets the second flag.
    CE::EligeFiltroSaldo(todos, fs, 0);
    EXPECT_FALSE(todos);
    EXPECT_EQ(fs, (CE::FiltrosSaldo{true, true, true, true}));
    QString b, cond, o;
    // With the four flags on, the sign tests collapse into one "not zero in either currency"
    // condition, which is why SALDOML<0 must not appear.
    CE::PartesCuenta(c, QStringLiteral("C1"), 1, 2, true, fs, true, b, cond, o);
    EXPECT_TRUE(cond.contains(QStringLiteral(" AND (SALDOML<>0 OR SALDOME<>0) AND TABLAS.CLAVE=")));
    EXPECT_FALSE(cond.contains(QStringLiteral("SALDOML<0")));
    // choosing an unticked filter ticks it alone
    todos = true;
    fs = {};
    CE::EligeFiltroSaldo(todos, fs, 2);
    EXPECT_FALSE(todos);
    EXPECT_EQ(fs, (CE::FiltrosSaldo{false, true, false, false}));
    // The quote in P'1 has to come out doubled inside the literal; otherwise it would end the
    // string early and break the statement.
    CE::PartesCuenta(p, QStringLiteral("P'1"), 1, 2, false, fs, true, b, cond, o);
    EXPECT_TRUE(cond.startsWith(QStringLiteral(" WHERE PROVEEDOR = 'P''1' AND APLICADO = '0000000000000' AND FECEMISION BETWEEN ")));
    EXPECT_EQ(o, QStringLiteral(" ORDER BY FECCONTAB DESC,CABEZA,CODCABEZA"));
    EXPECT_TRUE(b.contains(QStringLiteral("FECCONTAB")));

    // With no kind ticked, no CDT condition is written, rather than an empty pair of brackets.
    CE::FiltroValores v;
    v.cheques = v.documentos = v.tarjetas = false;
    EXPECT_FALSE(CE::CondicionValores(c, QStringLiteral("C1"), 1, 2, v).contains(QStringLiteral("CDT")));
    // Two kinds are joined with OR inside brackets. Without the brackets AND would bind first, and
    // the second kind would escape the account and date conditions.
    v.documentos = v.tarjetas = true;
    EXPECT_TRUE(CE::CondicionValores(c, QStringLiteral("C1"), 1, 2, v).endsWith(QStringLiteral(" AND CDE='C'  AND ( CDT = 'D'  OR CDT = 'T'  ) ")));
    // Suppliers are matched on the destination columns of VALOR with the letter P, while the
    // customer rows inserted below carry C and their code in the origin columns.
    EXPECT_TRUE(CE::CondicionValores(p, QStringLiteral("P1"), 1, 2, v).startsWith(QStringLiteral(" WHERE COPDESTINO = 'P' AND CTADESTINO = 'P1' AND FECHA BETWEEN ")));
}

// Runs against a real database. The amounts expected in the tests are sums over the rows inserted
// here, so changing a row means recalculating them.
class Entidades : public ConBase {
protected:
    void SetUp() override
    {
        ConBase::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it must be
        // tested here before inserting into a database that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        ParametrosEmpresa.DecimalesImporte = 2;
        // The 2024 range leaves voucher 0000100000003, dated 2023, out of the account tab, while
        // the balance in the customer list still counts it.
        ParametrosEmpresa.FechaDesdeVentas = Dia(2024, 1, 1);
        ParametrosEmpresa.FechaHastaVentas = Dia(2024, 12, 31);
        // C2 points to C1 as its account, so it is not a main customer. C1 has two vouchers in L
        // (balances 100 and 7) and one in E (-40 local, -10 foreign). V3 has CDE 'D' and so lies
        // outside the portfolio.
        const QStringList filas = {
            "INSERT INTO CLIENTES (NUMERO,RAZONSOC,NUMCTACTE,FACTURABLE) VALUES ('C1','Uno','C1','S')",
            "INSERT INTO CLIENTES (NUMERO,RAZONSOC,NUMCTACTE,FACTURABLE) VALUES ('C2','Dos','C1','N')",
            "INSERT INTO CLIENTES (NUMERO,RAZONSOC,NUMCTACTE,FACTURABLE) VALUES ('C3','Tres','C3','S')",
            "INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01) VALUES ('SI121FC','Factura','Factura')",
            "INSERT INTO CTACLI (CLIENTE,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,FECEMISION,MONEDAORIG,TOTALML,SALDOML,TOTALME,SALDOME,SIGNO) "
            "VALUES ('C1','0000100000001','FC','0000000000000','FC','2024-03-01 00:00:00','L',100,100,25,25,1)",
            "INSERT INTO CTACLI (CLIENTE,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,FECEMISION,MONEDAORIG,TOTALML,SALDOML,TOTALME,SALDOME,SIGNO) "
            "VALUES ('C1','0000100000002','FC','0000000000000','FC','2024-04-01 00:00:00','E',40,-40,10,-10,1)",
            "INSERT INTO CTACLI (CLIENTE,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,FECEMISION,MONEDAORIG,TOTALML,SALDOML,TOTALME,SALDOME,SIGNO) "
            "VALUES ('C1','0000100000003','FC','0000000000000','FC','2023-04-01 00:00:00','L',7,7,0,0,1)",
            "INSERT INTO VALOR (COPORIGEN,CTAORIGEN,CODVALOR,FECHA,CDE,CDT,MONEDA,IMPLOCAL,IMPEXTR) VALUES ('C','C1','V1','2024-02-01 00:00:00','C','C','L',30,0)",
            "INSERT INTO VALOR (COPORIGEN,CTAORIGEN,CODVALOR,FECHA,CDE,CDT,MONEDA,IMPLOCAL,IMPEXTR) VALUES ('C','C1','V2','2024-02-02 00:00:00','C','T','E',0,5)",
            "INSERT INTO VALOR (COPORIGEN,CTAORIGEN,CODVALOR,FECHA,CDE,CDT,MONEDA,IMPLOCAL,IMPEXTR) VALUES ('C','C1','V3','2024-02-03 00:00:00','D','C','L',99,0)",
        };
        for (const QString& s : filas) ASSERT_TRUE(Sql(s));
    }
};

// Follows one window through its list, account and values tabs, cancels it, then opens a second
// one to see what was kept. The steps build on each other: each command changes filters that later
// counts rely on.
TEST_P(Entidades, SaldosCuentaYValores)
{
    // A marker that must survive the cancel; it is compared once the window is gone.
    RG::AuxiliarAlfa[0] = QStringLiteral("sin tocar");
    {
        FRMConsultaClientes f;
        EXPECT_EQ(Columna0(f.Lista().Recordset), QStringList({QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}));
        EXPECT_FALSE(f.VerSaldos());
        // Switches the balance columns on and lists again, so the recordset is fetched after it
        // and the columns are looked up by name.
        f.ComandoLista(QStringLiteral("N"));
        RecordsetGrilla rs = f.Lista().Recordset;
        // 100 + 7 from the vouchers in L; the -40 belongs to a voucher in E and is left out.
        // SALDOME likewise takes only the -10.
        EXPECT_DOUBLE_EQ(rs.Valor(0, rs.FieldIndex(QStringLiteral("SALDOML"))).toDouble(), 107);
        EXPECT_DOUBLE_EQ(rs.Valor(0, rs.FieldIndex(QStringLiteral("SALDOME"))).toDouble(), -10);
        // main customers only
        f.CHKClientePrincipal->setChecked(true);
        f.Continuar();
        EXPECT_EQ(Columna0(f.Lista().Recordset), QStringList({QStringLiteral("C1"), QStringLiteral("C3")}));

        // the account tab is emptied after a row change, until it is updated
        f.Tabla->grilla().SetFilaActual(0);
        f.TabDatos->setCurrentIndex(1);
        EXPECT_EQ(f.Cuenta().Recordset.RecordCount(), 0);
        f.ActualizaCtaCte();
        // Newest first: April's voucher comes before March's.
        EXPECT_EQ(Columna0(f.Cuenta().Recordset), QStringList({QStringLiteral("0000100000002"), QStringLiteral("0000100000001")}));
        double l = 0, x = 0;
        CE::TotalesCuenta(f.Cuenta().Recordset, l, x);
        // Both currencies of both vouchers are added: 100 - 40 = 60 local and 25 - 10 = 15
        // foreign.
        EXPECT_DOUBLE_EQ(l, 60);
        EXPECT_DOUBLE_EQ(x, 15);
        // one currency per voucher: the foreign-currency voucher adds nothing local
        f.ComandoCuenta(QStringLiteral("6"));
        CE::TotalesCuenta(f.Cuenta().Recordset, l, x);
        EXPECT_DOUBLE_EQ(l, 100);
        EXPECT_DOUBLE_EQ(x, -10);
        // balance < 0 alone
        f.ComandoCuenta(QStringLiteral("E"));
        EXPECT_EQ(Columna0(f.Cuenta().Recordset), QStringList({QStringLiteral("0000100000002")}));

        // values in portfolio, every kind; then cheques only
        f.ActualizaValores();
        EXPECT_EQ(Columna0(f.Valores().Recordset).size(), 2);
        // These totals are worked out from the condition of the tab, not from its rows as in
        // TotalesCuenta, so the condition must match what the grid shows.
        CE::TotalesValores(f.Valores().Condicion, l, x);
        EXPECT_DOUBLE_EQ(l, 30);
        EXPECT_DOUBLE_EQ(x, 5);
        // The two commands leave V1 alone: V2 has CDT 'T' and drops out.
        f.ComandoValores(QStringLiteral("E"));
        f.ComandoValores(QStringLiteral("M"));
        EXPECT_EQ(f.Valores().Recordset.RecordCount(), 1);
        // V3 comes in as a cheque outside the portfolio; V2 stays out because the kind filter
        // still holds, hence 2 and not 3.
        f.ComandoValores(QStringLiteral("10"));   // out of portfolio too
        EXPECT_EQ(f.Valores().Recordset.RecordCount(), 2);

        // attachments of the customer
        QString clave;
        // Stands in for the image window: it copies the key, here C followed by the code C1, and
        // clears it. It refers to a local variable, so it is removed before that goes out of
        // scope.
        RG::MostrarSeleccionarImagen = [&] { clave = RG::RespuestaFormulario; RG::RespuestaFormulario.clear(); };
        f.ComandoLista(QStringLiteral("I"));
        EXPECT_EQ(clave, QStringLiteral("CC1"));
        RG::MostrarSeleccionarImagen = nullptr;
        f.CMDCancelar->click();
    }
    EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
    EXPECT_EQ(RG::AuxiliarAlfa[0], QStringLiteral("sin tocar"));

    // the options outlive the window
    {
        FRMConsultaClientes f;
        EXPECT_TRUE(f.VerSaldos());
        EXPECT_TRUE(f.CHKClientePrincipal->isChecked());
        // Row 1 is C3 because the main-customers option is still on and hides C2.
        f.Tabla->grilla().SetFilaActual(1);
        f.Aceptar();
        EXPECT_EQ(RG::RespuestaFormulario, QStringLiteral("C3"));
        EXPECT_EQ(RG::AuxiliarAlfa[0], QStringLiteral("Tres"));
    }
}

TEST_P(Entidades, VariosYProveedores)
{
    // V asks for multiple selection and is read when the window is built, so it is set beforehand.
    // It is set again for the second window because the answer overwrites it.
    RG::RespuestaFormulario = QStringLiteral("V");
    {
        FRMConsultaClientes f;
        f.Aceptar();
        EXPECT_EQ(RG::RespuestaFormulario, QStringLiteral("/"));
    }
    RG::RespuestaFormulario = QStringLiteral("V");
    {
        FRMConsultaClientes f;
        auto* m = f.Tabla->model();
        f.Tabla->selectionModel()->select(m->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Select without Clear adds to the selection, so both rows remain chosen. Row 2 is C3 only
        // while C2 is listed, that is, with the main-customers option off.
        f.Tabla->selectionModel()->select(m->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.Aceptar();
        EXPECT_EQ(RG::RespuestaFormulario, QStringLiteral("/C1/C3/"));
    }
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC,AUXILIAR1) VALUES ('P1','Prov Uno','1')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC,AUXILIAR1) VALUES ('P2','Prov Dos','5')")));
    // Under this installation a user of level 3 sees suppliers whose AUXILIAR1 is at most '3': P1
    // has 1 and stays, P2 has 5 and goes.
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("TEMG");
    RG::UsuarioActual.Nivel = QStringLiteral("3");
    // Drops the "/C1/C3/" left by the previous window, so that the supplier window does not start
    // from it.
    RG::RespuestaFormulario.clear();
    FRMConsultaProveedores p;
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Consulta de Proveedores"));
    EXPECT_EQ(Columna0(p.Lista().Recordset), QStringList({QStringLiteral("P1")}));
}

INSTANTIATE_TEST_SUITE_P(Motores, Entidades, ::testing::Values(Motor::Sqlite, Motor::Postgres), NombrePrueba);
