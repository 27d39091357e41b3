// The article lookup: the list's statements and rows, the price and deposit
// tabs, the total stock, the hand-over and the once-per-article tab queries.
#include "BaseConsulta.h"

#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/Types.h"
#include "grids/ComandosGrilla.h"
#include "grids/TDBGrid.h"
#include "lookup/ConsultaArticulos.h"
#include "lookup/FRMConsultaArticulos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

using Types::ParametrosEmpresa;

using namespace PruebaConsulta;
namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
namespace CA = ConsultaArticulos;

namespace {

// Lists the article numbers in row order, so a comparison checks both which articles are shown and
// how they are sorted. A recordset that is not open gives an empty list instead of being read.
QStringList Numeros(RecordsetGrilla rs)
{
    QStringList r;
    if (!rs.IsOpen()) return r;
    for (int f = 0; f < rs.RecordCount(); ++f) r << rs.Valor(f, rs.FieldIndex(QStringLiteral("NUMERO"))).toString();
    return r;
}

// Produces a quoted SQL literal at midnight, such as '2024-03-05 00:00:00', ready to be placed in
// a statement without further quotes.
QString Fecha(const QDate& d) { return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00'"); }

} // namespace

// Loads a small set of articles in which each row stands for one case: billable or not, disabled
// today or yesterday, a brand or a size code without its parameter row, and a number with a quote.
// Expected rows and sums in the tests below depend on this data, so a change here moves many of
// them.
class Articulos : public ConBase {
protected:
    void SetUp() override
    {
        ConBase::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto& P = ParametrosEmpresa;
        // The value is filled with blanks to a fixed width of 100 characters.
        P.NivelesArticulos = QStringLiteral("16").leftJustified(100, QLatin1Char(' '));
        P.DecimalesCantidad = 2;
        P.DecimalesCostoML = 2;
        P.DecimalesCostoME = 2;
        P.MonedaLocal = QStringLiteral("Pesos");
        P.MonedaExtranjera = QStringLiteral("Dolares");
        P.LongitudSucursal = 5;
        P.MostrarStockEnCero = QStringLiteral("N");
        // Dates are taken relative to today, so the difference between disabled today and disabled
        // yesterday holds on whatever day the tests run.
        const QDate hoy = QDate::currentDate();
        // CLAVE joins a table prefix and a code: 'SI40101' is brand 01 and 'SI80103' category 03.
        // The blanks inside FUNCION matter: the two letters of a price list stand in the same
        // columns in the three rows, and the size captions are four characters apart, S at 0, M at
        // 4 and L at 8.
        const QStringList tablas = {
            "('SI40101','Marca Uno','ACME')", "('SI011UN','Unidad','Unidad')", "('SI011CJ','Caja','Caja')",
            "('SI80103','Rubro Tres',NULL)", "('SI80104','Rubro Cuatro',NULL)",
            "('SI20101','Lista Pesos     N S',NULL)", "('SI20102','Lista Dolares   E N',NULL)",
            "('SI20103','Lista Bloqueada N N',NULL)",
            "('SI15101','Central',NULL)", "('SI15102','Sucursal Norte',NULL)",
            "('SI191T1   1','S   M   L',NULL)",
        };
        for (const QString& t : tablas)
            ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01) VALUES ") + t));
        // The disabling date is a piece of SQL, either NULL or a literal that brings its own
        // quotes, which is why %5 stands unquoted in the statement below.
        struct A { const char* n; const char* d; const char* marca; const char* fact; QString inhab; const char* talle; };
        const A arts[] = {
            {"030001", "Tornillo", "01", "S", "NULL", "T1"},
            {"030002", "Tuerca", "01", "N", Fecha(hoy), "T1"},
            {"030003", "Arandela vieja", "01", "S", Fecha(hoy.addDays(-1)), ""},
            {"040001", "Clavo sin marca", "99", "S", "NULL", "ZZ"},
            {"A'1", "Con comilla", "01", "S", "NULL", ""},
        };
        // The quote in A'1 is doubled for the statement, so the number stored has a single one.
        // The fields in this loop fill the places in the order of the arg list, not in that of the
        // struct.
        for (const A& a : arts)
            ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP,MARCA,PRESVENTA,PRESCOMPRA,FACTURABLE,FECINHAB,"
                                           "CODTALLE,DESPACHO,PARTIDA,NROSERIE,KIT,IMAGEN) VALUES ('%1','%2','%3','UN','CJ','%4',%5,'%6',"
                                           "'N','N','N','N',NULL)")
                                .arg(QString::fromUtf8(a.n).replace(QLatin1Char('\''), QStringLiteral("''")),
                                     QString::fromUtf8(a.d), QString::fromUtf8(a.marca), QString::fromUtf8(a.fact), a.inhab,
                                     QString::fromUtf8(a.talle))));
        // Article 030001 has 10, 5 and 3 units in three deposits, 18 in all, and deposit 07 has no
        // parameter row. Article 030002 is left at -7 to produce a negative total later on.
        const QStringList stocks = {
            "(1,'030001','01',NULL,NULL,'A1',10,1,4,6)", "(2,'030001','02',NULL,NULL,NULL,5,1,5,0)",
            "(3,'030001','07',NULL,NULL,NULL,3,1,3,0)",  "(4,'030002','01',NULL,NULL,NULL,-7,0,0,0)",
        };
        for (const QString& s : stocks)
            ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO STOCKS (IDSTOCK,ARTICULO,DEPOSITO,DESPACHO,PARTIDA,UBICACION,UNIDADES,BULTOS,"
                                           "TALLE00,TALLE01) VALUES ") + s));
    }
};

TEST_P(Articulos, SentenciasDeLasVistas)
{
    using V = CA::Vista;
    EXPECT_EQ(CA::VistaDe(true, true), V::Simple);
    EXPECT_EQ(CA::VistaDe(true, false), V::PorDeposito);
    EXPECT_EQ(CA::OrdenArticulos(V::Simple), QStringLiteral(" ORDER BY NUMERO"));
    // The stock views add up rows, so their order clause also carries the grouping. The deposit is
    // part of it only in the per-deposit view, which is what gives one row per deposit.
    EXPECT_TRUE(CA::OrdenArticulos(V::PorDeposito).contains(QStringLiteral("ARTICULO.KIT,STOCKS.DEPOSITO,ARTICULO.LISTAPRECIO")));
    EXPECT_TRUE(CA::OrdenArticulos(V::PorDeposito).endsWith(QStringLiteral(" ORDER BY ARTICULO.NUMERO,STOCKS.DEPOSITO")));
    EXPECT_TRUE(CA::OrdenArticulos(V::PorArticulo).endsWith(QStringLiteral("ARTICULO.CODTALLE ORDER BY ARTICULO.NUMERO")));
    // the plain view joins the parameter rows outside, as the stock views do
    EXPECT_TRUE(CA::SentenciaArticulos(V::Simple).contains(QStringLiteral("LEFT JOIN TABLAS AS TBL01C ON TBL01C.CLAVE=")));
    EXPECT_TRUE(CA::SentenciaArticulos(V::PorDeposito).contains(QStringLiteral(",STOCKS.DEPOSITO,SUM(STOCKS.BULTOS) AS BULTO,SUM(STOCKS.UNIDADES) AS UNIDAD")));

    struct Caso { bool rangos; const char* desde; const char* hasta; const char* rubro; bool fact; const char* inicio; };
    // In range mode the upper limit is filled with z to six characters, so "A" becomes 'Azzzzz'
    // and takes in the numbers that begin with A. The category is ignored there, as the second
    // case shows; without ranges it turns into LIKE '03%'. An empty limit adds no condition.
    const Caso casos[] = {
        {true, "01", "A", "", false, " WHERE  ARTICULO.NUMERO>='01' AND  ARTICULO.NUMERO<='Azzzzz' AND (ARTICULO.FECINHAB>="},
        {true, "", "", "03", false, " WHERE (ARTICULO.FECINHAB>="},
        {false, "", "", "03", false, " WHERE ARTICULO.NUMERO LIKE '03%' AND (ARTICULO.FECINHAB>="},
        {false, "", "", "", true, " WHERE ARTICULO.FACTURABLE = 'S' AND (ARTICULO.FECINHAB>="},
        {false, "", "", "03", true, " WHERE ARTICULO.NUMERO LIKE '03%' AND ARTICULO.FACTURABLE = 'S' AND (ARTICULO.FECINHAB>="},
    };
    for (const Caso& c : casos) {
        CA::FiltroArticulos f;
        f.rangos = c.rangos;
        f.desde = QString::fromUtf8(c.desde);
        f.hasta = QString::fromUtf8(c.hasta);
        f.rubro = QString::fromUtf8(c.rubro);
        f.facturable = c.fact;
        const QString w = CA::ArmoWhereArticulos(f, V::Simple);
        // The statement is compared by its beginning and its end because the date in between
        // changes from day to day.
        EXPECT_TRUE(w.startsWith(QString::fromUtf8(c.inicio))) << w.toStdString();
        // The NULL alternative keeps the articles that have no disabling date; without it the
        // comparison alone would drop them.
        EXPECT_TRUE(w.endsWith(QStringLiteral(" OR ARTICULO.FECINHAB IS NULL)"))) << w.toStdString();
    }
    // a category's own wildcards match themselves
    CA::FiltroArticulos f;
    // Both characters have a meaning in LIKE, so a category holding them must be escaped or it
    // would match other categories too.
    f.rubro = QStringLiteral("0_%");
    EXPECT_TRUE(CA::ArmoWhereArticulos(f, V::Simple).contains(QStringLiteral("ESCAPE"))) << CA::ArmoWhereArticulos(f, V::Simple).toStdString();
}

TEST_P(Articulos, FilasListadasPorVistaYCondicion)
{
    RG::RespuestaFormulario.clear();
    // Building the window already fills the list, in the plain view and with no category chosen.
    FRMConsultaArticulos f;
    // plain view: disabled before today never listed; a missing brand row loses no article
    EXPECT_EQ(Numeros(f.Lista().Recordset),
              QStringList({QStringLiteral("030001"), QStringLiteral("030002"), QStringLiteral("040001"), QStringLiteral("A'1")}));
    // Row 0 is 030001: its brand 01 brings ALFA01 from the brand's parameter row, and its sales
    // unit UN brings "Unidad".
    EXPECT_EQ(f.Lista().Recordset.Valor(0, f.Lista().Recordset.FieldIndex(QStringLiteral("ALFA01"))).toString(), QStringLiteral("ACME"));
    EXPECT_EQ(f.Lista().Recordset.Valor(0, f.Lista().Recordset.FieldIndex(QStringLiteral("DESPRSVENTA"))).toString(), QStringLiteral("Unidad"));

    // category "03"
    f.COMRubros->setCurrentIndex(f.COMRubros->findData(QStringLiteral("03")));
    // findData answers -1 for a missing category and index 0 is the entry for all of them, so only
    // a position above 0 proves that category 03 was chosen.
    ASSERT_GT(f.COMRubros->currentIndex(), 0);
    EXPECT_EQ(f.COMRubros->itemText(0), QStringLiteral(" Todos los Rubros"));
    // Choosing an entry is followed by a press of the button, which lists again. Article 030003
    // also begins with 03 but was disabled yesterday, so two rows remain.
    f.CMDRubros->click();
    EXPECT_EQ(Numeros(f.Lista().Recordset), QStringList({QStringLiteral("030001"), QStringLiteral("030002")}));

    // a range with a typed quote changes nothing in the statement
    f.CHKPedirRangos->click();
    // Both limits are the same number, quote included. Exactly one row shows that the quote was
    // treated as data.
    f.TXTDHArticulo[0]->setText(QStringLiteral("A'1"));
    f.TXTDHArticulo[1]->setText(QStringLiteral("A'1"));
    f.CMDContinuar->click();
    EXPECT_EQ(Numeros(f.Lista().Recordset), QStringList({QStringLiteral("A'1")}));

    // per-article view: sums of stock
    f.CHKPedirRangos->click();
    f.COMRubros->setCurrentIndex(0);
    f.ComandoLista(QStringLiteral("E"));
    EXPECT_EQ(f.VistaLista(), CA::Vista::PorArticulo);
    RecordsetGrilla rs = f.Lista().Recordset;
    // Four rows, although 040001 and A'1 have no stock at all: the per-article view must not lose
    // articles without stock. The check is fatal because row 0 is read next.
    ASSERT_EQ(Numeros(rs).size(), 4);
    // 10 + 5 + 3 over the deposits 01, 02 and 07.
    EXPECT_DOUBLE_EQ(rs.Valor(0, rs.FieldIndex(QStringLiteral("UNIDAD"))).toDouble(), 18);
    // per-deposit view switches the other off
    f.ComandoLista(QStringLiteral("N"));
    EXPECT_EQ(f.VistaLista(), CA::Vista::PorDeposito);
    // The same article now appears once for each deposit that holds it.
    EXPECT_EQ(Numeros(f.Lista().Recordset).count(QStringLiteral("030001")), 3);
}

TEST_P(Articulos, PreciosConCotizacionYListasVedadas)
{
    // The row of customer '0' holds the general price and the row of C1 that customer's own terms.
    // Both are for list 01, so the test can tell which columns the customer's row replaces.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO LISTAS (ARTICULO,CLIENTE,LISTA,PRECIO,DESCTO,FECULTACT) VALUES "
                                   "('030001','0','01',100,0,'2024-03-05 00:00:00')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO LISTAS (ARTICULO,CLIENTE,LISTA,PRECIO,DESCTO) VALUES ('030001','0','02',10,0)")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO LISTAS (ARTICULO,CLIENTE,LISTA,PRECIO,DESCTO,FECULTACT) VALUES ('030001','C1','01',0,5,'2024-03-06 00:00:00')")));
    // list 03 barred for the user; list 02 barred for branch 00007
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI631DEMO    L03','x')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI61100007L02','x')")));

    // Of the three lists loaded, 03 drops out because of the user. Columns 2 and 3 are decoded
    // from the two letters of each list's row: E reads as the foreign currency, S as "Si".
    auto filas = CA::CargaListas(false, QString());
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0][1], QStringLiteral("Lista Pesos"));
    EXPECT_EQ(filas[0][3], QStringLiteral("Si"));
    EXPECT_EQ(filas[1][2], QStringLiteral("Dolares"));
    // With the branch check on, list 02 goes as well and only 01 is left.
    EXPECT_EQ(CA::CargaListas(true, QStringLiteral("00007")).size(), 1u);

    // Fills the rows loaded above for an article, a customer and a rate of 4. Column 8 holds the
    // price in the other currency: a local price is divided by the rate, a foreign one multiplied
    // by it.
    CA::ListasPrecios(filas, QStringLiteral("030001"), QStringLiteral("C1"), 4);
    EXPECT_EQ(filas[0][4], QStringLiteral("06/03/2024"));   // the customer row is read last
    // The general price stays at 100 although the customer's row, read afterwards, carries a 0.
    EXPECT_EQ(filas[0][5], QStringLiteral("100"));
    EXPECT_EQ(filas[0][6], QString());            // a customer price of 0 shows nothing
    EXPECT_EQ(filas[0][7], QStringLiteral("5"));
    EXPECT_EQ(filas[0][8], QStringLiteral("25"));   // 100 / 4
    EXPECT_EQ(filas[1][8], QStringLiteral("40"));   // 10 x 4
}

TEST_P(Articulos, StockPorDepositoTallesYTotal)
{
    auto filas = CA::CargaDepositos();
    ASSERT_EQ(filas.size(), 10u);
    std::array<QString, 15> talles;
    // The sizes come from one text cut every four characters: positions 0, 1 and 2 get S, M and L,
    // and the rest stay empty.
    EXPECT_TRUE(CA::CargaTalles(QStringLiteral("T1"), talles));
    EXPECT_EQ(talles[0], QStringLiteral("S"));
    EXPECT_EQ(talles[2], QStringLiteral("L"));
    EXPECT_TRUE(talles[3].isEmpty());
    // Stock found in a deposit that has no block adds one at the end, so the rows grow from 10 to
    // 15 and deposit 07 starts at row 10.
    CA::Depositos(filas, QStringLiteral("030001"), talles);
    // deposit 07 has no parameter row: it shows under its code
    ASSERT_EQ(filas.size(), 15u);
    EXPECT_EQ(filas[0][0], QStringLiteral("01"));
    // Column 3 holds the units and the sizes follow from column 4, so the 4 below is TALLE00,
    // under caption S.
    EXPECT_EQ(filas[0][3], QStringLiteral("10"));
    EXPECT_EQ(filas[0][4], QStringLiteral("4"));
    EXPECT_EQ(filas[10][0], QStringLiteral("07"));
    EXPECT_EQ(filas[10][3], QStringLiteral("3"));
    EXPECT_EQ(filas[11][2], QStringLiteral("Comprometido"));

    // committed, pending and reserved: negative sums show 0, sizes without a name nothing
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PDITEMS (ARTICULO,TIPO,DEPSALIDA,CANTPED,CANTREM,BULTPED,BULTREM,CANTPEDT00,CANTREMT00,"
                                   "CANTPEDT05,CANTREMT05,CUMPLIDO) VALUES ('030001','P','01',2,5,3,1,1,4,9,0,'N')")));
    // For deposit 02, 8 - 2.5 leaves 5.5 units pending and 3 - 1 leaves 2 in the second size.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO OCITEMS (ARTICULO,DEPENTRADA,CANTPED,CANTREC,BULTPED,BULTREC,CANTPEDT01,CANTRECT01) "
                                   "VALUES ('030001','02',8,2.5,2,0,3,1)")));
    // Reserves 6 - 1 = 5 units. The sizes of this table count from 1 and not from 00, so AUTILT1
    // belongs to the first size column, with 2 - 0 = 2.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ORDPROD (ARTICULO,ITEM,DEPOSITO,AUTILIZAR,UTILIZADO,AUTILT1,UTILIT1) "
                                   "VALUES ('030001','0001','01',6,1,2,0)")));
    // Item '0000' is the line of the product being made. If it were counted, the reserved units
    // would be 55 instead of 5.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ORDPROD (ARTICULO,ITEM,DEPOSITO,AUTILIZAR,UTILIZADO) VALUES ('030001','0000','01',50,0)")));
    CA::CargaTalles(QStringLiteral("T1"), talles);
    CA::Depositos(filas, QStringLiteral("030001"), talles);
    EXPECT_EQ(filas[1][3], QStringLiteral("0"));     // 2 ordered, 5 delivered
    EXPECT_EQ(filas[1][4], QStringLiteral("0"));
    EXPECT_EQ(filas[1][9], QString());               // size 6 has no name
    EXPECT_EQ(filas[7][3], QStringLiteral("5.5"));
    EXPECT_EQ(filas[7][5], QStringLiteral("2"));
    EXPECT_EQ(filas[3][3], QStringLiteral("5"));     // the product line is not reserved
    EXPECT_EQ(filas[3][4], QStringLiteral("2"));
    // a size code without its size row clears the captions
    EXPECT_FALSE(CA::CargaTalles(QStringLiteral("ZZ"), talles));
    EXPECT_TRUE(talles[0].isEmpty());

    // the total of an article and its substitutes: 5 and -7 is -2 on red
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO SUSTITUTOS (ARTICULO,SUSTITUTO) VALUES ('040001','030002')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO STOCKS (IDSTOCK,ARTICULO,DEPOSITO,UNIDADES) VALUES (9,'040001','01',5)")));
    bool rojo = false;
    double total = 0;
    EXPECT_TRUE(CA::TotalStock(QStringLiteral("040001"), rojo, &total).startsWith(QStringLiteral("Stock Total = ")));
    EXPECT_DOUBLE_EQ(total, -2);
    EXPECT_TRUE(rojo);
    // The flag was left true by the call before, so this also proves that it is written on each
    // call and not only when the total is negative. The third argument may be left out.
    EXPECT_FALSE(CA::TotalStock(QStringLiteral("030001"), rojo).isEmpty());
    EXPECT_FALSE(rojo);
}

TEST_P(Articulos, EntregaYCancelacion)
{
    // billable mode, branch, customer, article to position on and rate are consumed
    RG::ModoConsulta = QStringLiteral("F");
    RG::AuxiliarAlfa[99] = QStringLiteral("00007");
    RG::AuxiliarAlfa[100] = QStringLiteral("030001");
    RG::AuxiliarAlfa[0] = QStringLiteral("sin tocar");
    RG::AuxiliarNume[0] = 4;
    // The blanks around the customer are there to be trimmed.
    RG::RespuestaFormulario = QStringLiteral(" C1 ");
    {
        FRMConsultaArticulos f;
        // Asked relative to the window because the window itself is never shown in this test, and
        // a plain isVisible would answer false.
        EXPECT_TRUE(f.LBLTexto->isVisibleTo(&f));
        EXPECT_EQ(f.Cliente(), QStringLiteral("C1"));
        EXPECT_EQ(f.Sucursal(), QStringLiteral("00007"));
        EXPECT_DOUBLE_EQ(f.Cotizacion(), 4);
        EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
        EXPECT_TRUE(RG::AuxiliarAlfa[99].isEmpty());
        EXPECT_TRUE(RG::AuxiliarAlfa[100].isEmpty());
        EXPECT_DOUBLE_EQ(RG::AuxiliarNume[0], 0);
        // billable: the non-billable article is not listed
        EXPECT_EQ(Numeros(f.Lista().Recordset), QStringList({QStringLiteral("030001"), QStringLiteral("040001"), QStringLiteral("A'1")}));
        // Called directly, since nothing shows the window here. Positioning on the article
        // requested in AuxiliarAlfa[100] brings up the stock tab.
        f.Activacion();
        EXPECT_EQ(f.TabDatos->currentIndex(), 2);   // positioned: the stock tab shows
        f.CMDCancelar->click();
    }
    // After cancelling, the answer is empty and the description slot keeps what the caller had
    // there. The mode is cleared too, so a later lookup is not limited to billable articles.
    EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
    EXPECT_EQ(RG::AuxiliarAlfa[0], QStringLiteral("sin tocar"));
    EXPECT_TRUE(RG::ModoConsulta.isEmpty());

    FRMConsultaArticulos g;
    // Row 1 of the plain list is 030002. Accepting hands its number back in RespuestaFormulario
    // and its description in AuxiliarAlfa[0].
    g.Tabla->grilla().SetFilaActual(1);
    EXPECT_EQ(g.ArticuloActual(), QStringLiteral("030002"));
    g.CMDAceptar->click();
    EXPECT_EQ(RG::RespuestaFormulario, QStringLiteral("030002"));
    EXPECT_EQ(RG::AuxiliarAlfa[0], QStringLiteral("Tuerca"));

    // with the range box ticked the list stays empty and confirming does nothing
    Registry::GrabaValor(QStringLiteral("Consulta Articulos\\DEMO"), QStringLiteral("Solicitud Rango"), QStringLiteral("S"));
    RG::RespuestaFormulario.clear();
    FRMConsultaArticulos h;
    EXPECT_TRUE(h.CHKPedirRangos->isChecked());
    EXPECT_TRUE(h.ArticuloActual().isEmpty());
    h.Aceptar();
    EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
    // With no current article there is no stock window to open, and the call says so by returning
    // false.
    EXPECT_FALSE(h.AbreStockArticulo());
}

TEST_P(Articulos, BusquedaPresetYTabsUnaVezPorArticulo)
{
    // The preset mode asks for a search as soon as the window is activated: it moves to column 1,
    // opens the search dialog and is then emptied so that it acts once.
    RG::ModoBusquedaTecla = QStringLiteral("BC");
    QString dialogo;
    // Notes the class of the dialog and rejects it, so the search does not wait for a user.
    RutinasGrilla::AlMostrarDialogo = [&](QDialog& d) {
        dialogo = QString::fromLatin1(d.metaObject()->className());
        d.reject();
    };
    FRMConsultaArticulos f;
    f.Activacion();
    EXPECT_TRUE(RG::ModoBusquedaTecla.isEmpty());
    EXPECT_EQ(f.Tabla->grilla().Col, 1);
    EXPECT_FALSE(dialogo.isEmpty());

    // The first showing of a tab runs its query; the repeats for the same article must not, so
    // each counter stays at 1.
    f.MuestraTab(2);
    f.MuestraTab(2);
    f.MuestraTab(1);
    f.MuestraTab(1);
    EXPECT_EQ(f.ConsultasTab(2), 1);
    EXPECT_EQ(f.ConsultasTab(1), 1);
    // Another row means another article, so the stock tab has to be queried again and its counter
    // goes to 2.
    f.Tabla->grilla().SetFilaActual(2);
    f.MuestraTab(2);
    EXPECT_EQ(f.ConsultasTab(2), 2);
    // sub-grids: only the first row of a deposit block opens
    EXPECT_TRUE(f.AbreUbicaciones(0));
    EXPECT_FALSE(f.AbreUbicaciones(1));
    EXPECT_FALSE(f.AbreStockDespacho(0));
    EXPECT_TRUE(f.AbreStockArticulo());

    // the attachments of the article: its image name, else its number
    QString clave;
    // Stands in for the attachments window: it keeps the key and empties the global, as the real
    // window does when it is built.
    RG::MostrarSeleccionarImagen = [&] { clave = RG::RespuestaFormulario; RG::RespuestaFormulario.clear(); };
    f.Tabla->grilla().SetFilaActual(0);
    f.ComandoLista(QStringLiteral("I"));
    // The articles are loaded with a NULL image, so the key is the letter A followed by the
    // number.
    EXPECT_EQ(clave, QStringLiteral("A030001"));
    // The hook refers to a local of this test and the fixtures shown to run afterwards do not
    // clear it, so it is reset here.
    RG::MostrarSeleccionarImagen = nullptr;
}

TEST_P(Articulos, SustitutosEnLaInstalacionQueLosUsa)
{
    // Set before the window is built; the substitutes grid is expected to be enabled from the
    // start. ConUi::TearDown restores the parameter.
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("JOLT");
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO SUSTITUTOS (ARTICULO,SUSTITUTO) VALUES ('040001','030002')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO STOCKS (IDSTOCK,ARTICULO,DEPOSITO,UNIDADES) VALUES (9,'040001','01',5)")));
    FRMConsultaArticulos f;
    EXPECT_TRUE(f.TablaSustitutos->isEnabled());
    // Moving to this row fills the substitutes grid and the total label: 5 units of its own and -7
    // of the substitute give -2, hence the red mark.
    f.Tabla->grilla().SetFilaActual(2);   // 040001
    EXPECT_EQ(f.ArticuloActual(), QStringLiteral("040001"));
    EXPECT_EQ(f.TablaSustitutos->grilla().DataSource.RecordCount(), 1);
    EXPECT_TRUE(f.LBLStock->text().startsWith(QStringLiteral("Stock Total = ")));
    EXPECT_TRUE(f.LBLStock->property("rojo").toBool());
    // a substitute clicked becomes the current article; the tabs' enabling stays
    const bool despachos = f.TabDatos->isTabEnabled(3);
    f.TablaSustitutos->grilla().SetFilaActual(0);
    EXPECT_EQ(f.ArticuloActual(), QStringLiteral("030002"));
    EXPECT_EQ(f.TabDatos->isTabEnabled(3), despachos);
    f.Aceptar();
    // The two parts of the answer come from different rows: the number is the substitute's, while
    // the description is still that of 040001 in the list. The description of 030002 would have
    // been "Tuerca".
    EXPECT_EQ(RG::RespuestaFormulario, QStringLiteral("030002"));
    EXPECT_EQ(RG::AuxiliarAlfa[0], QStringLiteral("Clavo sin marca"));   // the list's row, as handed back
}

// Opened at the original's 754 x 418 the tab captions scrolled and the list
// was squeezed: it opens showing every tab caption and the list's first
// columns, inside the screen, and its range labels reach their boxes.
TEST_P(Articulos, AbreMostrandoSusSolapasYColumnas)
{
    RG::RespuestaFormulario.clear();
    FRMConsultaArticulos f;
    // The layout gets its final sizes only once the window is shown and the pending events have
    // run; measuring earlier would read provisional widths.
    f.show();
    QApplication::processEvents();
    const QTabBar* solapas = f.TabDatos->tabBar();
    // A bar at least as wide as its size hint has room for its captions without scroll buttons.
    // The loop then checks tab by tab that none sticks out.
    EXPECT_GE(solapas->width(), solapas->sizeHint().width());
    for (int i = 0; i < f.TabDatos->count(); ++i)
        EXPECT_TRUE(solapas->rect().contains(solapas->tabRect(i))) << f.TabDatos->tabText(i).toStdString();
    const TDBGrid* lista = f.findChild<TDBGrid*>(QStringLiteral("Tabla"));
    // Fatal, because the pointer is used straight away.
    ASSERT_NE(lista, nullptr);
    int visibles = 0;
    // Counts visible columns only and stops after the third; hidden ones take no room on screen
    // and are passed over.
    for (int c = 0; c < lista->model()->columnCount() && visibles < 3; ++c) {
        if (lista->isColumnHidden(c)) continue;
        ++visibles;
        // The position is where the column starts inside the viewport, so adding the width gives
        // its right edge, which must not pass the viewport's.
        EXPECT_LE(lista->columnViewportPosition(c) + lista->columnWidth(c), lista->viewport()->width()) << c;
    }
    // The frame includes the title bar and borders, so the whole window has to fit in the part of
    // the screen that panels leave free.
    EXPECT_TRUE(f.screen()->availableGeometry().contains(f.frameGeometry()));
    // A doubled ampersand is a literal one, so it is removed first. An ampersand that remains
    // marks a shortcut key, which moves the focus only if the label has a buddy.
    for (QLabel* l : f.findChildren<QLabel*>())
        if (QString(l->text()).remove(QStringLiteral("&&")).contains(QLatin1Char('&'))) {
            EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
        }
}

// Repeats the whole suite on both engines, so a statement that only one of them accepts makes the
// other's run fail.
INSTANTIATE_TEST_SUITE_P(Motores, Articulos, ::testing::Values(Motor::Sqlite, Motor::Postgres), NombrePrueba);
