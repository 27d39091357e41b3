/*
 * Checks stock movement lines, their headers and the stock totals they feed. A line gets its key
 * from Clave and its sign from its direction and operation; ClsStock then takes the line and adds
 * or subtracts its quantities in the stock row of the same article, deposit and lot. Which columns
 * are read and written also depends on settings held by the shared connection: the sizes switch,
 * the installation code and the country. Tests change these midway and the base fixture clears
 * them at the end, so moving a step across such a change alters what it checks.
 */
#include "BaseArticulos.h"

#include "data/Vb.h"
#include "records/articles/ClsItcabeza.h"
#include "records/articles/ClsItitems.h"
#include "records/articles/ClsStock.h"

using namespace PruebasArticulos;

namespace {

// The setters take dates as numbers, so the day is converted once and shared by the keys of lines
// and headers.
const double kFecha = Vb::FechaOle(QDate(2024, 3, 15));

class MovimientosTest : public BaseArticulos {
protected:
    // Gives a line its connection and a key in which only the item varies, so the lines of a test
    // belong to one voucher without colliding.
    void Clave(ClsItitems& i, const char* item)
    {
        i.ConexionActiva(con);
        i.FecEmision(kFecha);
        i.CodMov(QStringLiteral("RM"));
        i.NROCOMP(QStringLiteral("0001"));
        i.LETRA(QStringLiteral("R"));
        i.Item(QLatin1String(item));
    }
    // The header's key is that of the lines without the item.
    void Clave(ClsItcabeza& c)
    {
        c.ConexionActiva(con);
        c.FecEmision(kFecha);
        c.CodMov(QStringLiteral("RM"));
        c.NROCOMP(QStringLiteral("0001"));
        c.LETRA(QStringLiteral("R"));
    }
};
RIVI_MOTORES(MovimientosTest);

} // namespace

TEST_P(MovimientosTest, SignoSegunSentidoYOperacion)
{
    ClsItitems i;
    // A new line starts as an exit, with sign -1, before anything is set.
    EXPECT_EQ(i.ES(), QStringLiteral("S"));
    EXPECT_EQ(i.SIGNO(), -1);
    i.ES(QStringLiteral("E"));
    EXPECT_EQ(i.SIGNO(), 1);
    i.ES(QStringLiteral("s"));   // lower case: no change
    EXPECT_EQ(i.SIGNO(), 1);
    // The name is accepted in lower case, and setting by name has the same effect as the setter:
    // the sign follows the direction.
    ASSERT_TRUE(i.Propiedad(QStringLiteral("es"), QStringLiteral("S")));
    EXPECT_EQ(i.SIGNO(), -1);

    // Sign expected after the insert of a line whose direction is E, which starts at 1. FR, DPR,
    // FPP and DPP turn it into 0. Blanks around the code are ignored but case is not, so "fr"
    // keeps 1.
    struct Caso {
        const char* operacion;
        int signo;
    } casos[] = {{" FR ", 0}, {"DPR", 0}, {"FPP", 0}, {"DPP", 0}, {"fr", 1}, {"PE", 1}};
    int n = 0;
    for (const Caso& c : casos) {
        ClsItitems l;
        Clave(l, QByteArray::number(++n).constData());
        l.ES(QStringLiteral("E"));
        l.Operacion(QLatin1String(c.operacion));
        l.FECALTA(1.0);
        // This user does not reach the row: the insert stores the session's user, PEDRO, as
        // checked after the loop.
        l.USUARIO(QStringLiteral("OTRO"));
        ASSERT_TRUE(l.Grabar(QStringLiteral("I")));
        EXPECT_EQ(l.SIGNO(), c.signo) << c.operacion;
        EXPECT_EQ(Valor(QStringLiteral("SELECT SIGNO FROM ITITEMS WHERE ITEM='%1'").arg(n)).toInt(), c.signo);
        EXPECT_EQ(l.USUARIO(), QStringLiteral("OTRO"));   // the object keeps what the caller set
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT USUARIO FROM ITITEMS WHERE ITEM='1'")), QStringLiteral("PEDRO"));
    // the update writes the sign as it is
    ClsItitems l;
    Clave(l, "1");
    ASSERT_TRUE(l.Leer());
    // Item 1 is the FR line, stored with 0. The operation rule is not applied again on update, so
    // -1 reaches the row.
    l.SIGNO(-1);
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT SIGNO FROM ITITEMS WHERE ITEM='1'")).toInt(), -1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT USRMOD FROM ITITEMS WHERE ITEM='1'")), QStringLiteral("PEDRO"));
    // only stamps changed: nothing to write
    l.FECALTA(5.0);
    l.USUARIO(QStringLiteral("X"));
    // Clearing the column by hand turns it into a marker: an update that wrote the row would put
    // PEDRO back. The read that follows drops the two stamps set above and takes the row as the
    // new base for comparing.
    Sql(QStringLiteral("UPDATE ITITEMS SET USRMOD=NULL"));
    ASSERT_TRUE(l.Leer());
    l.FECALTA(5.0);
    EXPECT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_TRUE(Valor(QStringLiteral("SELECT USRMOD FROM ITITEMS WHERE ITEM='1'")).isNull());
    EXPECT_FALSE(l.Leer(0, QString(), QString(), QString(), QStringLiteral("99"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Item Inexistente."));
    // The failed read of item 99 left the object on item 1, so this deletes one of the six lines.
    EXPECT_TRUE(l.Eliminar());
    EXPECT_EQ(Cuenta(QStringLiteral("ITITEMS")), 5);
}

TEST_P(MovimientosTest, TallesEInstalaciones)
{
    ClsItitems i;
    Clave(i, "1");
    i.CANTALLE(3, 2.0);
    i.Propiedad(QStringLiteral("RUBRO"), QStringLiteral("R1"));   // answers everywhere, stored only on its installation
    ASSERT_TRUE(i.Grabar(QStringLiteral("I")));
    // With sizes off the insert leaves the column out, so it is NULL rather than 0, while the
    // object still answers 2.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT CANTALLE03 FROM ITITEMS")).isNull());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT RUBRO FROM ITITEMS")).isNull());
    EXPECT_EQ(i.Propiedad(QStringLiteral("CANTALLE03")).toDouble(), 2.0);

    // On from here to the end of the test; the lines below depend on it.
    con->SetTalle(true);
    ClsItitems t;
    Clave(t, "2");
    t.CANTALLE(3, 2.0);
    ASSERT_TRUE(t.Grabar(QStringLiteral("I")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CANTALLE03 FROM ITITEMS WHERE ITEM='2'")).toDouble(), 2.0);
    // With sizes on, a size that was not set is stored as 0.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CANTALLE14 FROM ITITEMS WHERE ITEM='2'")).toDouble(), 0.0);
    ASSERT_TRUE(t.Leer());
    t.CANTALLE(3, 4.0);
    EXPECT_EQ(t.Diferencias(), QStringLiteral("CANTALLE03 = 2 - 4"));
    ASSERT_TRUE(t.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CANTALLE03 FROM ITITEMS WHERE ITEM='2'")).toDouble(), 4.0);
    // No read has taken place since the save, so the size still counts as changed from 2 to 4. The
    // list follows the order of the columns and not that of the changes: IMPUTACION comes first
    // although it was set last, and its old value is blank.
    t.IMPUTACIONIT(QStringLiteral("1.1"));
    EXPECT_EQ(t.Diferencias(), QStringLiteral("IMPUTACION =  - 1.1 ; CANTALLE03 = 2 - 4"));

    // an unchanged line of a MIRV installation still writes its two columns
    con->SetNMOD(QStringLiteral("MIRV"));
    // Reading again makes the stored values the base, so the earlier changes no longer count as
    // differences.
    ASSERT_TRUE(t.Leer());
    // SECCION does not take part in the comparison, as the empty Diferencias below shows. An
    // update that relied on the differences alone would skip this line and lose S1.
    t.Propiedad(QStringLiteral("SECCION"), QStringLiteral("S1"));
    ASSERT_TRUE(t.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT SECCION FROM ITITEMS WHERE ITEM='2'")), QStringLiteral("S1"));
    EXPECT_EQ(t.Diferencias(), QString());
    // list prices: inserted on SAFU only, never updated
    con->SetNMOD(QStringLiteral("SAFU"));
    ClsItitems s;
    Clave(s, "3");
    s.PRECLISTAML(10);
    ASSERT_TRUE(s.Grabar(QStringLiteral("I")));
    s.PRECLISTAML(20);
    // Gives the update something to write besides the list price, so the 10 found below comes from
    // leaving that column out and not from a skipped save.
    s.PrecioML(1);
    ASSERT_TRUE(s.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRECLISTAML FROM ITITEMS WHERE ITEM='3'")).toDouble(), 10.0);
}

TEST_P(MovimientosTest, CabezaCompletaNumerosYColumnasPorPais)
{
    ClsItcabeza c;
    Clave(c);
    c.NROREMITOREAL(QStringLiteral("R-9"));
    c.Control(QStringLiteral("CTL"));
    c.Nombre(QStringLiteral("Juan"));
    // The insert completes blank numbers: NROREAL takes the voucher number 0001, and NROREMITO
    // takes NROREMITOREAL. The object shows the same values as the row.
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    EXPECT_EQ(c.NROREAL(), QStringLiteral("0001"));
    EXPECT_EQ(c.NROREMITO(), QStringLiteral("R-9"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT NROREAL FROM ITCABEZA")), QStringLiteral("0001"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT NROREMITO FROM ITCABEZA")), QStringLiteral("R-9"));
    EXPECT_TRUE(Valor(QStringLiteral("SELECT CONTROL FROM ITCABEZA")).isNull());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT NOMBRE FROM ITCABEZA")).isNull());
    EXPECT_TRUE(c.ExisteRemito(QString(), QStringLiteral("R-9")) == false);

    // CONTROL only where the country uses it, by the update too
    ASSERT_TRUE(c.Leer());
    // Set again because the read replaced it with what the row holds.
    c.Control(QStringLiteral("CTL"));
    EXPECT_TRUE(c.Grabar(QStringLiteral("U")));
    EXPECT_TRUE(Valor(QStringLiteral("SELECT CONTROL FROM ITCABEZA")).isNull());
    // The object still holds CTL from the update that left it out. The same value is written once
    // the country is U.
    con->SetPAIS(QStringLiteral("U"));
    con->SetNMOD(QStringLiteral("QOV "));
    c.Nombre(QStringLiteral("Ana"));
    c.VTOCAI(kFecha);
    c.LoteProd(3);
    ASSERT_TRUE(c.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CONTROL FROM ITCABEZA")), QStringLiteral("CTL"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT NOMBRE FROM ITCABEZA")), QStringLiteral("Ana"));
    EXPECT_FALSE(Valor(QStringLiteral("SELECT VTOCAI FROM ITCABEZA")).isNull());
    // The 3 set above is not written under these settings. toInt gives 0 for a NULL too, so this
    // does not tell the two apart.
    EXPECT_EQ(Valor(QStringLiteral("SELECT LOTEPROD FROM ITCABEZA")).toInt(), 0);

    // own operations
    ASSERT_TRUE(c.Leer());
    c.COMENTARIO(QStringLiteral("hola"));
    EXPECT_TRUE(c.ActualizarComentario());
    EXPECT_EQ(Texto(QStringLiteral("SELECT COMENTARIO FROM ITCABEZA")), QStringLiteral("hola"));
    // The second text has 61 characters, and the first 50 are stored.
    EXPECT_TRUE(c.ActualizaCOTSolicitado(QStringLiteral("ID1"), QString(60, QLatin1Char('9')) + QStringLiteral("X")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COTCI FROM ITCABEZA")).size(), 50);
    EXPECT_TRUE(c.ActualizaAsientoGenerado());
    EXPECT_EQ(Texto(QStringLiteral("SELECT GENERADO FROM ITCABEZA")), QStringLiteral("S"));
    // A blank state is accepted, unlike the blank voucher number further down.
    EXPECT_TRUE(c.ActualizaEstadoFisco(kFecha, QStringLiteral("RM"), QStringLiteral("0001"), QStringLiteral("R"), QString()));
    EXPECT_TRUE(c.ActualizaEstadoFisco(kFecha, QStringLiteral("RM"), QStringLiteral("0001"), QStringLiteral("R"),
                                       QStringLiteral("A")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ESTADOFISCO FROM ITCABEZA")), QStringLiteral("A"));
    // blank keys are refused, never reach other headers
    EXPECT_FALSE(c.ActualizaEstadoFisco(kFecha, QStringLiteral("RM"), QString(), QStringLiteral("R"), QStringLiteral("B")));
    ClsItcabeza vacia;
    vacia.ConexionActiva(con);
    EXPECT_FALSE(vacia.ActualizaAsientoGenerado());
    // The real number is enough to find the header, although the date is 0 and the second argument
    // blank.
    EXPECT_TRUE(c.LeerPorNroReal(0, QString(), QStringLiteral("0001")));
    EXPECT_TRUE(c.Eliminar());
    EXPECT_EQ(Cuenta(QStringLiteral("ITCABEZA")), 0);
}

TEST_P(MovimientosTest, ActualizarStock)
{
    ClsItitems i;
    Clave(i, "1");
    i.Articulo(QStringLiteral("A1"));
    // ClsStock takes the deposit from REGISTRO, so this becomes DEPOSITO in the stock row.
    i.REGISTRO(QStringLiteral("D1"));
    i.Partida(QStringLiteral("L1"));
    // Direction E gives sign 1, so in this test option A adds and option B subtracts.
    i.ES(QStringLiteral("E"));
    i.UNIDADES(2.5);
    i.PIEZAS(1.25);
    {
        ClsStock s;
        s.ConexionActiva(con);
        ASSERT_TRUE(s.ActualizarStock(QStringLiteral("A"), i, 0, 2));
        // No stock row existed, so one was inserted. Its new number is not brought back into the
        // object, unlike the updates below, where the row is found first.
        EXPECT_EQ(s.IDSTOCK(), 0);
    }
    EXPECT_EQ(Cuenta(QStringLiteral("STOCKS")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT UNIDADES FROM STOCKS")).toDouble(), 2.5);   // unrounded
    // BULTOS is fed from the line's PIEZAS.
    EXPECT_EQ(Valor(QStringLiteral("SELECT BULTOS FROM STOCKS")).toDouble(), 1.25);
    EXPECT_TRUE(Valor(QStringLiteral("SELECT DESPACHO FROM STOCKS")).isNull());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT UBICACION FROM STOCKS")).isNull());

    // Each step moves the same 2.5 units, starting from the 2.5 already stored. With 0 decimals
    // the first gives 2.5 + 2.5 = 5: rounding 2.5 to 3 before adding would miss that. The last
    // goes from 0 to -2.5, so a negative stock is accepted and a row that reaches zero is kept.
    struct Paso {
        const char* opcion;
        int decimales;
        double unidades;
    } pasos[] = {{"A", 0, 5}, {"B", 2, 2.5}, {"B", 2, 0}, {"B", 2, -2.5}};
    for (const Paso& p : pasos) {
        // A new object each time, so the number checked below must come from finding the row in
        // this very call.
        ClsStock s;
        s.ConexionActiva(con);
        ASSERT_TRUE(s.ActualizarStock(QLatin1String(p.opcion), i, 0, p.decimales)) << ui().Ultima().texto.toStdString();
        EXPECT_GT(s.IDSTOCK(), 0);
        EXPECT_DOUBLE_EQ(Valor(QStringLiteral("SELECT UNIDADES FROM STOCKS")).toDouble(), p.unidades) << p.opcion;
    }
    EXPECT_EQ(Cuenta(QStringLiteral("STOCKS")), 1);

    // sign 0: nothing
    i.SIGNO(0);
    ClsStock s;
    s.ConexionActiva(con);
    EXPECT_TRUE(s.ActualizarStock(QStringLiteral("A"), i, 0, 2));
    EXPECT_TRUE(s.ActualizarStock(QStringLiteral("B"), i, 0, 2));
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("SELECT UNIDADES FROM STOCKS")).toDouble(), -2.5);
    // an item without deposit is refused, not stored as a new row
    i.SIGNO(1);
    i.REGISTRO(QString());
    EXPECT_FALSE(s.ActualizarStock(QStringLiteral("A"), i, 0, 2));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Actualizando Stocks"));
    EXPECT_EQ(Cuenta(QStringLiteral("STOCKS")), 1);

    // sizes: read and written only with the switch on
    con->SetTalle(true);
    i.REGISTRO(QStringLiteral("D2"));
    i.CANTALLE(7, 3);
    // The first call inserts the row for D2 with 3 in size 7, and the second goes through the
    // update and adds 3 more. Both paths have to handle sizes to reach 6.
    ASSERT_TRUE(s.ActualizarStock(QStringLiteral("A"), i, 0, 2));
    ASSERT_TRUE(s.ActualizarStock(QStringLiteral("A"), i, 0, 2));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TALLE07 FROM STOCKS WHERE DEPOSITO='D2'")).toDouble(), 6.0);
    // Blank key parts have to match the NULL columns they were stored as.
    ASSERT_TRUE(s.Leer(QStringLiteral("A1"), QStringLiteral("D2"), QString(), QString(), QStringLiteral("L1")));
    EXPECT_EQ(s.Talle(7), 6.0);
    EXPECT_EQ(s.Propiedad(QStringLiteral("TALLE07")).toDouble(), 6.0);
    // An unknown name gives an invalid value and not a zero, so it can be told from an empty size.
    EXPECT_FALSE(s.Propiedad(QStringLiteral("TALLE15")).isValid());
    EXPECT_FALSE(s.Leer(QStringLiteral("A1"), QStringLiteral("D2"), QString(), QString(), QStringLiteral("L2"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Stock Inexistente."));

    // the logical key is unique: a second row for it is refused by the database,
    // an empty part and NULL counting as one value
    QSqlQuery q(con->ConexionActiva());
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO STOCKS (ARTICULO,DEPOSITO,PARTIDA) VALUES ('A1','D2','L1')")));
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO STOCKS (ARTICULO,DEPOSITO,DESPACHO,PARTIDA,UBICACION) "
                                       "VALUES ('A1','D2','','L1','')")));
}
