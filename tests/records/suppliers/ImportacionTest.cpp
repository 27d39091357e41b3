// Import orders: containers, expenses with their vouchers and shares, items
// with their per-row figures, and the concept lists, shown on an in-memory grid.
#include "BaseProveedores.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "records/suppliers/RutinasImportacion.h"

#include <QComboBox>

using namespace PruebasProveedores;
namespace RI = RutinasImportacion;

namespace {

// Fixture for the import order OI1, sequence 01, HISTORICO 0. Its helpers insert rows straight
// into the tables under that key, and the tests then load them through RutinasImportacion.
class ImportacionTest : public BaseProveedores {
protected:
    void SetUp() override
    {
        BaseProveedores::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A global shared by the whole process. The texts expected in the tests, such as
        // "1,250.00" and "80.000", depend on these masks and decimal counts.
        auto& p = Types::ParametrosEmpresa;
        p.MascaraImporte = QStringLiteral("#,##0.00");
        p.MascaraImporte2 = QStringLiteral("#,##0.00");
        p.MascaraBultos = QStringLiteral("#,##0");
        p.MascaraCantidad = QStringLiteral("#,##0.00");
        p.MascaraDG06p14 = QStringLiteral("#,##0.0000");
        p.MascaraDG06p16 = QStringLiteral("#,##0.00");
        p.MascaraDG06p17 = QStringLiteral("#,##0.000");
        p.DecimalesBultos = 0;
        p.DecimalesCantidad = 2;
        p.DecimalesDG06p14 = 4;
        p.DecimalesDG06p16 = 2;
        p.DecimalesDG06p17 = 3;
        p.DecimalesImporte = 2;
        p.Pais = QStringLiteral(" ");
        p.LongitudSucursal = 4;
        // PostgreSQL joins strings with ||, so the queries need that operator there.
        if (EsPostgres()) ConstantesInicio::OperadorConcatenacion = QStringLiteral("||");
    }
    // Puts the global parameters back to their defaults, so later tests don't inherit these masks.
    void TearDown() override
    {
        Types::ParametrosEmpresa = {};
        BaseProveedores::TearDown();
    }
    // Inserts one expense with the same amount in TOTALML and TOTALME. The blanks around the
    // attribute and the note are there to be trimmed: the grid must show "2" and "nota".
    void Gasto(int item, double totalml)
    {
        Sql(QStringLiteral("INSERT INTO OIGASTOS (ORDENIMP,SECUENCIA,HISTORICO,ITEM,ATRIBUTO,TOTALML,TOTALME,"
                           "DISTRIBUIBLE,OBSERVACIONES) VALUES ('OI1','01','0',%1,' 2 ',%2,%2,'N',' nota ')")
                .arg(item)
                .arg(totalml));
    }
    // Inserts a voucher charged to an expense of the order. A null actualizado is stored as NULL,
    // which the list shows as "No"; "S" shows as "Si".
    void Comprobante(const char* proveedor, const char* razon, const char* nro, const char* fecha, const char* actualizado)
    {
        // ORDENIMPORT joins the three parts of the order key, OI1 + 01 + 0, and GASTOIMPORT 02
        // names the expense, so these vouchers appear in row 1 of the table.
        Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO,LETRA,NROREAL,RAZSOCIAL,FECEMISION,"
                           "ACTGASTOIMPORT,ORDENIMPORT,GASTOIMPORT) VALUES ('%1','%3','FC','A','%3','%2','%4',%5,"
                           "'OI1010','02')")
                .arg(QLatin1String(proveedor), QLatin1String(razon), QLatin1String(nro), QLatin1String(fecha),
                     actualizado ? QStringLiteral("'%1'").arg(QLatin1String(actualizado)) : QStringLiteral("NULL")));
    }
    // Inserts an item with 2 packages and a few of its size columns: the first size, its first
    // quantity and the fifteenth of the last group.
    void Item(const char* item, const char* descart, const char* articulo, double total, double calculado,
              double cantarec)
    {
        Sql(QStringLiteral("INSERT INTO OIITEMS (ORDENIMP,SECUENCIA,HISTORICO,ITEM,ARTICULO,PROVEEDOR,DESCART,TOTAL,"
                           "CALCULADO,CANTAREC,BULTOS,TALLE01,CANTARECT01,CANTRECT15) VALUES ('OI1','01','0','%1','%2',"
                           "'P1','%3',%4,%5,%6,2,' S ',1.5,3)")
                .arg(QLatin1String(item), QLatin1String(articulo), QLatin1String(descart))
                .arg(total)
                .arg(calculado)
                .arg(cantarec));
    }
};
RIVI_MOTORES(ImportacionTest);

} // namespace

TEST_P(ImportacionTest, ConceptosConSusNombresYLosDeLaTabla)
{
    TablaTexto g;
    RI::ConceptosGastos(g);
    // UBound is the last index, not a count: 39 means 40 concepts and 15 means 16 columns.
    ASSERT_EQ(g.UBoundFilas(), 39);
    ASSERT_EQ(g.UBoundColumnas(), 15);
    EXPECT_EQ(g(0, 0) + g(0, 1) + g(0, 2) + g(0, 3) + g(0, 11), QStringLiteral("01SUB-TOTAL0100.000S"));
    EXPECT_EQ(g(12, 1), QStringLiteral("INTERESES"));
    // Rows count from 0 and codes from 01, so code 14 sits in row 13.
    EXPECT_EQ(g(13, 0) + g(13, 1) + g(13, 2) + g(13, 3), QStringLiteral("14GASTOS ADICIONALES1"));
    EXPECT_EQ(g(39, 0) + g(39, 1), QStringLiteral("40GASTOS ADICIONALES"));

    // The two digits after SI691 are the concept code, so 05 renames row 4. Codes 41 and 00,
    // inserted next, fall outside 01 to 40 and must change nothing.
    Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI69105','  Tasa estadistica de importacion')"));
    Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI69141','Fuera')"));
    Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI69100','Fuera')"));
    RI::ConceptosGastos(g);
    // Leading blanks are removed and the name is cut to 18 characters.
    EXPECT_EQ(g(4, 1), QStringLiteral("Tasa estadistica d"));
    EXPECT_EQ(g(39, 1), QStringLiteral("GASTOS ADICIONALES"));
    EXPECT_EQ(g(0, 1), QStringLiteral("SUB-TOTAL"));

    // the same list as value items of a grid column and as combo items
    GrillaEnMemoria grilla({QStringLiteral("PROVEEDOR"), QStringLiteral("GastoImport")});
    // An item already in the column is kept: 1 + 40 concepts = 41.
    grilla.Columna(1)->AgregarItem({QStringLiteral("99"), QStringLiteral("Previo")});
    // The column was created as "GastoImport", so the name is matched without regard to case.
    RI::AtributosGastos(grilla, QStringLiteral("GASTOIMPORT"));
    ColumnaGrilla* c = grilla.Columna(1);
    EXPECT_EQ(c->CantidadItems(), 41);
    EXPECT_TRUE(c->Translate());
    EXPECT_EQ(c->TextoMostrado(QStringLiteral("05")), QStringLiteral("Tasa estadistica d"));
    EXPECT_EQ(c->TextoMostrado(QStringLiteral("99")), QStringLiteral("Previo"));
    RI::AtributosGastos(grilla, QStringLiteral("NOHAY"));   // silently nothing
    EXPECT_EQ(grilla.Columna(0)->CantidadItems(), 0);

    QComboBox combo;
    // The combo, unlike the grid column, is emptied first: its 41 entries are the 40 concepts and
    // the closing "No Aplica".
    combo.addItem(QStringLiteral("viejo"));
    RI::CargaListaConceptos(&combo);
    ASSERT_EQ(combo.count(), 41);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("01;SUB-TOTAL"));
    EXPECT_EQ(combo.itemText(4), QStringLiteral("05;Tasa estadistica d"));
    EXPECT_EQ(combo.itemText(40), QStringLiteral(";No Aplica"));
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_P(ImportacionTest, GastosConSusComprobantesYParticipaciones)
{
    TablaTexto g;
    GrillaEnMemoria grilla(QStringList(16, QStringLiteral("C")));
    // without expense rows every share is 0
    RI::CargaGastos(QStringLiteral("OI1"), QStringLiteral("01"), QStringLiteral("0"), g, grilla);
    // A total of 0 must not be divided by; the shares come out as 0.000.
    EXPECT_EQ(g(0, 10) + g(39, 10) + g(0, 13), QStringLiteral("0.0000.0000.000"));
    EXPECT_EQ(grilla.Pie(10), QStringLiteral("0.000"));

    // Items 0 and 41 lie outside the list, so their amounts of 5 must not reach the totals.
    Gasto(0, 5);
    Gasto(41, 5);
    // With 1000 and 250 the total is 1250, which gives shares of 80 % and 20 %. Measured against
    // the sub-total in row 0, the second expense is 250 / 1000 = 25 %.
    Gasto(1, 1000);
    Gasto(2, 250);
    Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,ALFA01,ALFA02) VALUES ('SI121FC','FC','FF')"));
    Comprobante("P1", " Prov Uno ", "000100000001", "2026-01-10", "S");
    Comprobante("P2", "Prov Dos", "000100000002", "2026-03-10", nullptr);
    const int antes = grilla.Refrescos();
    RI::CargaGastos(QStringLiteral("OI1"), QStringLiteral("01"), QStringLiteral("0"), g, grilla);
    EXPECT_GT(grilla.Refrescos(), antes);
    EXPECT_EQ(g(1, 2) + "|" + g(1, 6) + "|" + g(1, 9) + "|" + g(1, 11) + "|" + g(1, 12),
              QStringLiteral("2|250.00|250.00|N|nota"));
    EXPECT_EQ(g(14, 6) + g(14, 2), QStringLiteral("1"));   // no row: initial values
    // The most recent voucher comes first: March before January, the reverse of the order of
    // insertion. Column 15 lists its lines in the same order, so the two columns can be read side
    // by side.
    EXPECT_EQ(g(1, 14), QStringLiteral("P2 - Prov Dos\r\nP1 - Prov Uno"));
    // branch of four digits, a dash, eight digits
    EXPECT_EQ(g(1, 15), QStringLiteral("FC A 0001-00000002 Actualizado = No\r\nFC A 0001-00000001 Actualizado = Si"));
    // Only the expense named by GASTOIMPORT gets the vouchers; its neighbours stay empty.
    EXPECT_EQ(g(0, 14) + g(2, 14), QString());
    // shares of the total and of the sub-total
    EXPECT_EQ(g(0, 10) + " " + g(1, 10) + " " + g(1, 13) + " " + g(2, 10),
              QStringLiteral("80.000 20.000 25.000 0.000"));
    EXPECT_EQ(grilla.Pie(3), QStringLiteral("Totales"));
    EXPECT_EQ(grilla.AlineacionPie(3), int(AlineacionCentro));
    EXPECT_EQ(grilla.Pie(6), QStringLiteral("1,250.00"));
    EXPECT_EQ(grilla.AlineacionPie(6), int(AlineacionDerecha));
    EXPECT_EQ(grilla.Pie(9), QStringLiteral("1,250.00"));
    EXPECT_EQ(grilla.Pie(10), QStringLiteral("100.000"));
}

TEST_P(ImportacionTest, ContenedoresNumeradosYSinPasarseDelArreglo)
{
    // Inserted out of order, to show that the loading sorts by ITEM.
    for (int i : {7, 3, 5})
        Sql(QStringLiteral("INSERT INTO OICONT (ORDENIMP,SECUENCIA,HISTORICO,ITEM,DESCRIPCION,TIPO) "
                           "VALUES ('OI1','01','0',%1,' Caja %1 ','40HC')")
                .arg(i));
    GrillaEnMemoria grilla(QStringList(4, QStringLiteral("C")));
    // The arguments are last indexes, so this holds 5 rows of 4 columns.
    TablaTexto c(4, 3);
    // Old content in a row the three containers don't reach; loading must clear it.
    c(4, 1) = QStringLiteral("viejo");
    EXPECT_TRUE(RI::CargaContenedores(QStringLiteral("OI1"), QStringLiteral("01"), QStringLiteral("0"), c, grilla));
    // The number shown is the position, not ITEM: item 3 becomes 01 and item 7 becomes 03.
    EXPECT_EQ(c(0, 0) + c(0, 1) + c(0, 2) + c(0, 3), QStringLiteral("01Caja 340HC"));
    EXPECT_EQ(c(2, 0) + c(2, 1), QStringLiteral("03Caja 7"));
    EXPECT_EQ(c(4, 1), QString());
    EXPECT_EQ(c.UBoundFilas(), 4);

    // Two rows for three containers: the first two are loaded, the table keeps its size, and the
    // call returns false with a message.
    TablaTexto chico(1, 3);
    EXPECT_FALSE(RI::CargaContenedores(QStringLiteral("OI1"), QStringLiteral("01"), QStringLiteral("0"), chico, grilla));
    EXPECT_EQ(chico(1, 1), QStringLiteral("Caja 5"));
    EXPECT_EQ(chico.UBoundFilas(), 1);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Orden de Importación"));
}

TEST_P(ImportacionTest, ItemsConSusCalculosYTotales)
{
    // MODIFDESCR decides which description is shown: with "N" the article's own, with "S" the one
    // typed on the item.
    Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP,MODIFDESCR,EQUIVALENC) VALUES ('A1','Articulo uno','N','EQ')"));
    Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP,MODIFDESCR) VALUES ('A2','Articulo dos','S')"));
    Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC) VALUES ('P1','Proveedor')"));
    // Loaded by ITEM, not by insertion: 10 goes to row 0, 20 to row 1 and 30 to row 2.
    Item("20", "Propia", "A1", 100, 125, 0);
    Item("10", "Propia dos", "A2", 200, 0, 4);
    Item("30", "", "A9", 0, 50, 2);   // an article that no longer exists
    GrillaEnMemoria grilla(QStringList(30, QStringLiteral("C")));
    // talles starts with a single row; CargaItems resizes it to the rows of items, so an index
    // means the same item in both.
    TablaTexto items(4, 29), talles(0, 45);
    EXPECT_TRUE(RI::CargaItems(QStringLiteral("OI1"), QStringLiteral("01"), QStringLiteral("0"), items, talles,
                               grilla));
    EXPECT_EQ(talles.UBoundFilas(), 4);
    EXPECT_EQ(talles.UBoundColumnas(), 45);
    EXPECT_EQ(items(0, 0) + "|" + items(0, 1) + "|" + items(0, 2), QStringLiteral("001|A2|Propia dos"));
    EXPECT_EQ(items(1, 0) + "|" + items(1, 2) + "|" + items(1, 20) + "|" + items(1, 27),
              QStringLiteral("002|Articulo uno|EQ|Proveedor"));
    // The item is still listed without its article, with an empty description.
    EXPECT_EQ(items(2, 0) + "|" + items(2, 2) + "|", QStringLiteral("003||"));
    // TOTAL 100, CALCULADO 125: 25 %; CANTAREC 0: no unit figure
    EXPECT_EQ(items(1, 9) + " " + items(1, 10), QStringLiteral("25.000 0.000"));
    // CALCULADO 0: no increase; 50 over 2 units
    EXPECT_EQ(items(0, 9) + " " + items(2, 9) + " " + items(2, 10), QStringLiteral("0.000 0.000 25.000"));
    // Sizes fill columns 1 to 15 and the two groups of quantities 16 to 30 and 31 to 45, so
    // CANTRECT15 lands in 45. Unlike other texts, the size keeps its blanks.
    EXPECT_EQ(talles(0, 1) + "|" + talles(0, 16) + "|" + talles(0, 45) + "|" + talles(0, 0),
              QStringLiteral(" S |1.5|3|"));
    EXPECT_EQ(grilla.Pie(2), QStringLiteral("Totales"));
    EXPECT_EQ(grilla.AlineacionPie(2), int(AlineacionCentro));
    // The sums over the three items: 100 + 200 + 0 = 300 here, 125 + 0 + 50 = 175 next, and 3 * 2
    // = 6 packages in column 22.
    EXPECT_EQ(grilla.Pie(7), QStringLiteral("300.00"));
    EXPECT_EQ(grilla.Pie(8), QStringLiteral("175.00"));
    EXPECT_EQ(grilla.Pie(22), QStringLiteral("6"));
    EXPECT_EQ(grilla.AlineacionPie(22), int(AlineacionDerecha));

    // a recomputed row after an edit
    items(0, 8) = QStringLiteral("300.00");
    // Works from the texts in the row, without reading the table: 300 against a total of 200 is 50
    // % more, and 300 over 4 units is 75.
    RI::CalculaRenglonItem(items, 0);
    EXPECT_EQ(items(0, 9) + " " + items(0, 10), QStringLiteral("50.000 75.000"));

    // an engine kind other than exactly "ORACLE" reads with the joins
    ConstantesInicio::TipoBaseDatos = QStringLiteral("ORACLE 10G");
    // Room for two of the three items, so the call returns false after filling both rows.
    TablaTexto chico(1, 29);
    EXPECT_FALSE(RI::CargaItems(QStringLiteral("OI1"), QStringLiteral("01"), QStringLiteral("0"), chico, talles,
                                grilla));
    EXPECT_EQ(chico(1, 2), QStringLiteral("Articulo uno"));
    // talles shrinks too, following the smaller items table.
    EXPECT_EQ(talles.UBoundFilas(), 1);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Orden de Importación"));
}
