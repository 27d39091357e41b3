/*
 * Runs the price list, serial number and dispatch records against the database, with one test for
 * each. A test gives the record object the fixture's connection, takes it through writing, reading
 * and deleting, and then looks at the tables with plain SQL, because the returned value alone does
 * not show which rows were touched. Refusals are checked through row counts and the last message
 * the interface received. The steps of a test build on each other: later counts depend on the
 * earlier deletes.
 */
#include "BaseArticulos.h"

#include "data/Vb.h"
#include "records/articles/ClsDespacho.h"
#include "records/articles/ClsListas.h"
#include "records/articles/ClsNroserie.h"

using namespace PruebasArticulos;

namespace {

class ListasSeriesDespachosTest : public BaseArticulos {};
RIVI_MOTORES(ListasSeriesDespachosTest);

} // namespace

TEST_P(ListasSeriesDespachosTest, Listas)
{
    // The other three rows differ from the first in one key part each: client, list and article. A
    // write or delete that ignored one part would show as a wrong price or count.
    for (const char* f : {"('A1','0','L1',10)", "('A1','C1','L1',9)", "('A1','0','L2',20)", "('A2','0','L1',30)"})
        Sql(QStringLiteral("INSERT INTO LISTAS (ARTICULO,CLIENTE,LISTA,PRECIO) VALUES ") + QLatin1String(f));
    ClsListas l;
    l.ConexionActiva(con);
    ASSERT_TRUE(l.Leer(QStringLiteral("A1"), QStringLiteral("0"), QStringLiteral("L1")));
    EXPECT_EQ(l.Precio(), 10);
    // This read fails and must leave the row read before in place: the update below still goes to
    // article A1, client 0, list L1.
    EXPECT_FALSE(l.Leer(QStringLiteral("A1"), QStringLiteral(" "), QStringLiteral("L9"), true));
    l.Precio(11);
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRECIO FROM LISTAS WHERE CLIENTE='0' AND LISTA='L1' AND ARTICULO='A1'")).toDouble(), 11.0);
    // The comparison is with the values read, and saving does not reset it, so the change can
    // still be reported after the update.
    EXPECT_EQ(l.Diferencias(), QStringLiteral("PRECIO = 10 - 11"));
    // a key changed since the read: refused, no other row touched
    l.Lista(QStringLiteral("L2"));
    EXPECT_FALSE(l.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRECIO FROM LISTAS WHERE LISTA='L2'")).toDouble(), 20.0);
    // An unknown option returns true and deletes nothing.
    EXPECT_TRUE(l.EliminarPor(QStringLiteral("X"), QStringLiteral("A1")));
    EXPECT_EQ(Cuenta(QStringLiteral("LISTAS")), 4);
    ClsListas v;
    v.ConexionActiva(con);
    EXPECT_FALSE(v.Eliminar());   // no key part: refused
    EXPECT_EQ(Cuenta(QStringLiteral("LISTAS")), 4);
    // Blank parts are left out of the condition, so this deletes by list alone. The next call
    // deletes by article alone and takes the two A1 rows that remain.
    EXPECT_TRUE(v.Eliminar(QString(), QString(), QStringLiteral("L2")));
    EXPECT_EQ(Cuenta(QStringLiteral("LISTAS")), 3);
    EXPECT_TRUE(v.Eliminar(QStringLiteral("A1")));
    EXPECT_EQ(Cuenta(QStringLiteral("LISTAS")), 1);
    EXPECT_TRUE(v.EliminarPor(QStringLiteral("A"), QStringLiteral("A2")));
    EXPECT_EQ(Cuenta(QStringLiteral("LISTAS")), 0);
}

TEST_P(ListasSeriesDespachosTest, NumerosDeSerie)
{
    ClsNroserie s;
    s.ConexionActiva(con);
    s.Articulo(QStringLiteral("A1"));
    s.Numero(QStringLiteral("S1"));
    // Only COMSALIDA is set; the insert copies it to COMSALIDAREAL, in the object as well as in
    // the row.
    s.COMSALIDA(QStringLiteral("0009"));
    ASSERT_TRUE(s.Grabar(QStringLiteral("I")));
    EXPECT_EQ(s.COMSALIDAREAL(), QStringLiteral("0009"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COMSALIDAREAL FROM NROSERIE")), QStringLiteral("0009"));
    ClsNroserie o;
    o.ConexionActiva(con);
    // With S the number is looked for under other articles too, so S1 asked for A2 is found in A1.
    // With N the same question finds nothing.
    EXPECT_TRUE(o.Existe(QStringLiteral("S"), QStringLiteral("A2"), QStringLiteral("S1"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Número de Serie S1 Existente en el Artículo A1"));
    EXPECT_FALSE(o.Existe(QStringLiteral("N"), QStringLiteral("A2"), QStringLiteral("S1")));
    ASSERT_TRUE(s.Leer());
    s.CLIASIG(QStringLiteral("C1"));
    ASSERT_TRUE(s.Grabar(QStringLiteral("U")));
    // Empty although CLIASIG has just been changed and saved, unlike ClsListas, which still
    // reports its change after the update.
    EXPECT_EQ(s.Diferencias(), QString());
    EXPECT_EQ(Texto(QStringLiteral("SELECT CLIASIG FROM NROSERIE")), QStringLiteral("C1"));
    EXPECT_FALSE(s.HayMovimientos());
    EXPECT_TRUE(s.VerificarEliminacion());
    Sql(QStringLiteral("INSERT INTO ITSERIE (ARTICULO,NROSERIE) VALUES ('A1','S1')"));
    EXPECT_TRUE(s.HayMovimientos());
    // Blank arguments stand for the object's own key; the last one asks for the message.
    EXPECT_FALSE(s.VerificarEliminacion(QString(), QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Numero de Serie Con Movimientos en Items. No puede ser Eliminado."));
    // Eliminar does not repeat the check that has just refused, so the caller has to ask first.
    // The movement row stays behind.
    EXPECT_TRUE(s.Eliminar());
    EXPECT_EQ(Cuenta(QStringLiteral("NROSERIE")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("ITSERIE")), 1);
}

TEST_P(ListasSeriesDespachosTest, DespachosConDieciseisCeros)
{
    // The value a blank dispatch and a blank lot take on insert. Reading by article alone finds
    // the row again, so the blanks are filled in there too.
    const QString ceros = QStringLiteral("0000000000000000");
    ClsDespacho d;
    d.ConexionActiva(con);
    d.Articulo(QStringLiteral("A1"));
    ASSERT_TRUE(d.Grabar(QStringLiteral("I")));
    EXPECT_EQ(d.Despacho(), ceros);
    EXPECT_EQ(d.Partida(), ceros);
    EXPECT_EQ(Texto(QStringLiteral("SELECT ADUANA FROM DESPACHO")), QStringLiteral("01"));
    ClsDespacho o;
    o.ConexionActiva(con);
    ASSERT_TRUE(o.Leer(QStringLiteral("A1")));
    EXPECT_TRUE(o.Existe(QStringLiteral("A1"), QString(), QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Despacho/Partida ") + ceros + QLatin1Char('/') + ceros +
                                       QStringLiteral(" Existente."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo Despacho/Partida"));
    EXPECT_TRUE(o.Grabar(QStringLiteral("U")));
    // B1 shares article, dispatch and lot with the record, while B2 differs in the lot alone. Bar
    // codes do not block the delete: it takes B1 along and leaves B2.
    Sql(QStringLiteral("INSERT INTO CODIGOSBARRAS (CODBARRAS,ARTICULO,DESPACHO,PARTIDA) VALUES ('B1','A1','%1','%1')").arg(ceros));
    Sql(QStringLiteral("INSERT INTO CODIGOSBARRAS (CODBARRAS,ARTICULO,DESPACHO,PARTIDA) VALUES ('B2','A1','%1','L2')").arg(ceros));
    EXPECT_TRUE(o.VerificarEliminacion());
    EXPECT_TRUE(o.Eliminar());
    EXPECT_EQ(Cuenta(QStringLiteral("DESPACHO")), 0);
    EXPECT_EQ(Texto(QStringLiteral("SELECT CODBARRAS FROM CODIGOSBARRAS")), QStringLiteral("B2"));
}
