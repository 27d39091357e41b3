// Record operations that answered True while they wrote nothing, wrote the
// wrong row or dropped data, on a company built from db/ alone.
#include "records/BaseRegistros.h"

#include "Instalacion.h"
#include "data/Vb.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsDespacho.h"
#include "records/articles/ClsItitems.h"
#include "records/articles/ClsStock.h"
#include "records/customers/ClsClientes.h"
#include "records/customers/ClsCtaclireten.h"
#include "records/suppliers/ClsProveedo.h"

#include <QDate>
#include <functional>

using namespace PruebasRegistros;

namespace {

// Fixture for failures that a return value alone would hide. The tests compare what a record
// method answers with the rows really left in the table and, where it matters, with the box shown
// to the user. Rows are often prepared and read with plain SQL, so the expected values do not
// depend on the classes under test.
class FallasRegistros : public BaseRegistros {
protected:
    QString Texto(const QString& s) { return Valor(s).toString(); }
    // A stock-movement item of article A1 entering deposit D1, lot L1.
    void Item(ClsItitems& i)
    {
        // Quantities and dispatch are left unset; each test adds the ones it needs before handing
        // the item to ActualizarStock.
        i.ConexionActiva(con);
        i.FecEmision(Vb::FechaOle(QDate(2024, 3, 15)));
        i.CodMov(QStringLiteral("RM"));
        i.NROCOMP(QStringLiteral("0001"));
        i.LETRA(QStringLiteral("R"));
        i.Item(QStringLiteral("1"));
        i.Articulo(QStringLiteral("A1"));
        i.REGISTRO(QStringLiteral("D1"));
        i.Partida(QStringLiteral("L1"));
        i.ES(QStringLiteral("E"));
    }
};
RIVI_MOTORES(FallasRegistros);

} // namespace

// "U" of a key that is not in the table: no row written, so no success.
TEST_P(FallasRegistros, UpdateSinFilaNoEsExito)
{
    // One row per class: clase labels a failure, tabla is counted afterwards, and grabar builds
    // its own object so that no state passes from one case to the next.
    struct Caso {
        const char* clase;
        const char* tabla;
        std::function<bool(std::shared_ptr<clsConexion>)> grabar;
    };
    // None of the cases calls Leer first, so the refusal has to come from the missing row and not
    // from a key changed after a read.
    const Caso casos[] = {
        {"ClsProveedo", "PROVEEDO",
         [](auto c) {
             ClsProveedo p;
             p.ConexionActiva(c);
             p.Numero(QStringLiteral("NOESTA"));
             p.RAZONSOC(QStringLiteral("Nadie"));
             return p.Grabar(QStringLiteral("U"));
         }},
        {"ClsClientes", "CLIENTES",
         [](auto c) {
             ClsClientes p;
             p.ConexionActiva(c);
             p.Numero(QStringLiteral("NOESTA"));
             p.RAZONSOC(QStringLiteral("Nadie"));
             return p.Grabar(QStringLiteral("U"));
         }},
        {"ClsArticulo", "ARTICULO",
         [](auto c) {
             ClsArticulo a;
             a.ConexionActiva(c);
             a.Numero(QStringLiteral("NOESTA"));
             a.DESCRIP(QStringLiteral("Nada"));
             return a.Grabar(QStringLiteral("U"));
         }},
        {"ClsCtaclireten", "CTACLIRETEN",
         [](auto c) {
             // The jurisdiction stays blank, so this case also takes the update through a key with
             // an empty part.
             ClsCtaclireten r;
             r.ConexionActiva(c);
             r.Cliente(QStringLiteral("C1"));
             r.NROINTERNO(QStringLiteral("1"));
             r.CODIGO(QStringLiteral("RC"));
             r.TIPO(QStringLiteral("G"));
             r.IMPRETEN(5);
             return r.Grabar(QStringLiteral("U"));
         }},
        {"ClsDespacho", "DESPACHO",
         [](auto c) {
             ClsDespacho d;
             d.ConexionActiva(c);
             d.Articulo(QStringLiteral("A1"));
             d.Despacho(QStringLiteral("D1"));
             d.Partida(QStringLiteral("P1"));
             d.Origen(QStringLiteral("CN"));
             return d.Grabar(QStringLiteral("U"));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clase);
        // Boxes pile up across cases; without this the second case would count two instead of one.
        ui().cajas.clear();
        EXPECT_FALSE(c.grabar(con));
        // ASSERT, because the next line looks at the last box and needs one to exist.
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Inexistente"))) << ui().Ultima().texto.toStdString();
        // The table must stay empty: a "U" that finds nothing may not turn into an insert.
        EXPECT_EQ(Cuenta(QLatin1String(c.tabla)), 0);
    }
}

// After reading row A, a changed key and "U" would write A's values into row B.
TEST_P(FallasRegistros, UpdateConClaveCambiadaSeRechaza)
{
    // Both the key that is read and the key that is set exist. An update by the new key would
    // therefore find a row and report success, which counting the written rows could not reveal.
    Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC) VALUES ('P1','Uno')"));
    Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC) VALUES ('P2','Dos')"));
    Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP) VALUES ('A1','Uno')"));
    Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP) VALUES ('A2','Dos')"));
    {
        ClsProveedo p;
        p.ConexionActiva(con);
        ASSERT_TRUE(p.Leer(QStringLiteral("P1")));
        p.Numero(QStringLiteral("P2"));
        p.RAZONSOC(QStringLiteral("Pisado"));
        EXPECT_FALSE(p.Grabar(QStringLiteral("U")));
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Actualizando Proveedor"));
        // The message must name the key that was read, P1, and not the P2 now in the object.
        EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("(P1)"))) << ui().Ultima().texto.toStdString();
    }
    {
        ClsArticulo a;
        a.ConexionActiva(con);
        ASSERT_TRUE(a.Leer(QStringLiteral("A1")));
        a.Numero(QStringLiteral("A2"));
        a.DESCRIP(QStringLiteral("Pisado"));
        EXPECT_FALSE(a.Grabar(QStringLiteral("U")));
        // back on its own key the same object saves
        a.Numero(QStringLiteral("A1"));
        // The refused attempt must not disturb the remembered key A1. The object still carries
        // DESCRIP "Pisado" from above, and this save writes it to A1.
        EXPECT_TRUE(a.Grabar(QStringLiteral("U"))) << ui().Ultima().texto.toStdString();
    }
    // P2, P1 and A2 keep their first texts. Only A1 changes, through the one save that was
    // accepted.
    EXPECT_EQ(Texto(QStringLiteral("SELECT RAZONSOC FROM PROVEEDO WHERE NUMERO = 'P2'")), QStringLiteral("Dos"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT RAZONSOC FROM PROVEEDO WHERE NUMERO = 'P1'")), QStringLiteral("Uno"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT DESCRIP FROM ARTICULO WHERE NUMERO = 'A2'")), QStringLiteral("Dos"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT DESCRIP FROM ARTICULO WHERE NUMERO = 'A1'")), QStringLiteral("Pisado"));
}

// A blank jurisdiction is stored as NULL: the unique key still holds one row.
TEST_P(FallasRegistros, RetencionSinJurisdiccionUnaSolaFila)
{
    // Each call uses a new object and leaves the jurisdiction unset, so the two inserts have
    // nothing in common but the row already in the table.
    auto alta = [&](double importe) {
        ClsCtaclireten r;
        r.ConexionActiva(con);
        r.Cliente(QStringLiteral("C1"));
        r.NROINTERNO(QStringLiteral("1"));
        r.CODIGO(QStringLiteral("RC"));
        r.TIPO(QStringLiteral("G"));
        r.IMPRETEN(importe);
        return r.Grabar(QStringLiteral("I"));
    };
    ASSERT_TRUE(alta(7));
    // An ordinary unique key treats two NULLs as different and would let this second row in, so
    // the blank part needs handling of its own for the insert to be refused.
    EXPECT_FALSE(alta(8));
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLIRETEN")), 1);
    ClsCtaclireten r;
    r.ConexionActiva(con);
    // The null QString must find the row whose jurisdiction is NULL. A plain "= NULL" comparison
    // matches nothing in SQL.
    ASSERT_TRUE(r.Leer(QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("RC"), QStringLiteral("G"), QString()));
    r.IMPRETEN(9);
    ASSERT_TRUE(r.Grabar(QStringLiteral("U")));
    // The sum covers the whole table, so an extra row would show: 9 alone gives 9, while a second
    // row with 8 would give 17.
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(IMPRETEN) FROM CTACLIRETEN")).toDouble(), 9.0);
}

// Customer "0" owns no prices: its number marks the lists' general prices.
TEST_P(FallasRegistros, ClienteCeroConservaLosPreciosGenerales)
{
    for (const char* c : {"0", "C1"})
        Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC) VALUES ('%1','Cliente %1')").arg(QLatin1String(c)));
    // Two general prices under customer "0" and one that belongs to C1, so the two deletions below
    // must leave different counts.
    for (const char* fila : {"'A1','0','L1'", "'A2','0','L1'", "'A1','C1','L1'"})
        Sql(QStringLiteral("INSERT INTO LISTAS (ARTICULO,CLIENTE,LISTA,PRECIO) VALUES (%1,10)").arg(QLatin1String(fila)));
    Sql(QStringLiteral("INSERT INTO LISTASCANTIDAD (ARTICULO,CLIENTE,LISTA,HASTA) VALUES ('A1','0','L1',10)"));
    ClsClientes c;
    c.ConexionActiva(con);
    // The customer row itself is deleted and the call succeeds; only the prices under "0" are
    // spared, in both LISTAS and LISTASCANTIDAD.
    ASSERT_TRUE(c.Eliminar(QStringLiteral("0")));
    EXPECT_EQ(Cuenta(QStringLiteral("CLIENTES WHERE NUMERO = '0'")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("LISTAS WHERE CLIENTE = '0'")), 2);
    EXPECT_EQ(Cuenta(QStringLiteral("LISTASCANTIDAD WHERE CLIENTE = '0'")), 1);
    ASSERT_TRUE(c.Eliminar(QStringLiteral("C1")));
    // Here the customer's own price does go: of the three rows inserted, the two general ones
    // remain.
    EXPECT_EQ(Cuenta(QStringLiteral("LISTAS")), 2);
}

// Blank dispatch and lot mean the sixteen zeros, as Leer finds the row.
TEST_P(FallasRegistros, DespachoEliminarConPartesEnBlanco)
{
    const QString ceros = ClsDespacho::SinDespacho();
    for (const char* articulo : {"A1", "A2"}) {
        // Dispatch and lot are not set, so each article gets a row with both parts blank. A2 is
        // there to show whether a deletion reaches past its own article.
        ClsDespacho d;
        d.ConexionActiva(con);
        d.Articulo(QLatin1String(articulo));
        ASSERT_TRUE(d.Grabar(QStringLiteral("I")));
    }
    // A barcode tied to the same article, dispatch and lot; deleting the dispatch must take it
    // along. The single arg(ceros) fills both places marked %1.
    Sql(QStringLiteral("INSERT INTO CODIGOSBARRAS (CODBARRAS,ARTICULO,DESPACHO,PARTIDA) VALUES ('B1','A1','%1','%1')").arg(ceros));
    ClsDespacho e;
    e.ConexionActiva(con);
    EXPECT_TRUE(e.Eliminar(QStringLiteral("A1"), QString(), QString()));
    EXPECT_EQ(Cuenta(QStringLiteral("DESPACHO WHERE ARTICULO = 'A1'")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("CODIGOSBARRAS")), 0);
    // The row that remains is A2's, which has the same zeros as parts but another article.
    EXPECT_EQ(Cuenta(QStringLiteral("DESPACHO")), 1);
    // nothing left to delete: told, not passed off as done
    ui().cajas.clear();
    EXPECT_FALSE(e.Eliminar(QStringLiteral("A1"), QString(), QString()));
    ASSERT_EQ(ui().cajas.size(), 1u);
    // The message shows the zeros in place of the blanks that were passed, as those are the parts
    // actually searched for.
    EXPECT_EQ(ui().Ultima().texto,
              QStringLiteral("Despacho/Partida ") + ceros + QLatin1Char('/') + ceros + QStringLiteral(" Inexistente."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Eliminando Despacho"));
    // without an article no dispatch is deleted, whatever the parts
    ClsDespacho vacio;
    vacio.ConexionActiva(con);
    // A blank article must not act as "any article": with the same blank parts that would take
    // A2's row, and the count below would drop to 0.
    EXPECT_FALSE(vacio.Eliminar(QString(), QString(), QString()));
    EXPECT_EQ(Cuenta(QStringLiteral("DESPACHO")), 1);
}

// STOCKS has no defaults: quantities still NULL add onto 0, and a server
// company works without VERSIONBASE in its settings.
TEST_P(FallasRegistros, StockSumaSobreCantidadesNulas)
{
    // States the precondition: the stock update below has to work while this version is empty.
    EXPECT_TRUE(con->VersionBaseDeDatos().isEmpty());
    if (EsPostgres()) { EXPECT_FALSE(con->VersionServidor().isEmpty()); }
    // Only key columns are given, so every quantity starts as NULL. In SQL, NULL + 5 is NULL, and
    // a bare addition would lose the 5 units.
    Sql(QStringLiteral("INSERT INTO STOCKS (ARTICULO,DEPOSITO,PARTIDA) VALUES ('A1','D1','L1')"));
    // The switch belongs to the shared connection, not to the item. It is turned off again before
    // the first ASSERT, which could otherwise leave the test with it still on.
    con->SetTalle(true);
    ClsItitems i;
    Item(i);
    i.UNIDADES(5);
    i.PIEZAS(1);
    // The first argument picks the column and the second is the quantity: 2 for TALLE03 and 3 for
    // TALLE14, together the 5 units.
    i.CANTALLE(3, 2);
    i.CANTALLE(14, 3);
    ClsStock s;
    s.ConexionActiva(con);
    const bool ok = s.ActualizarStock(QStringLiteral("A"), i, 0, 2);
    con->SetTalle(false);
    ASSERT_TRUE(ok) << ui().Ultima().texto.toStdString();
    // Still one row: the item's unset dispatch must match the inserted row, whose DESPACHO is
    // NULL, instead of creating another.
    EXPECT_EQ(Cuenta(QStringLiteral("STOCKS")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT UNIDADES FROM STOCKS")).toDouble(), 5.0);
    // The item's PIEZAS are added to the BULTOS column.
    EXPECT_EQ(Valor(QStringLiteral("SELECT BULTOS FROM STOCKS")).toDouble(), 1.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TALLE03 FROM STOCKS")).toDouble(), 2.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TALLE14 FROM STOCKS")).toDouble(), 3.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TALLE00 FROM STOCKS")).toDouble(), 0.0);
    EXPECT_FALSE(Valor(QStringLiteral("SELECT TALLE00 FROM STOCKS")).isNull());
}

// A value longer than its column is refused or kept whole, never cut.
TEST_P(FallasRegistros, StockNuevoNoCortaValoresLargos)
{
    // The text has 39 characters, over the 30 that the servers allow in DESPACHO.
    const QString largo = QStringLiteral("DESPACHO-DE-CUARENTA-CARACTERES-0123456");
    ClsItitems i;
    Item(i);
    i.Despacho(largo);
    i.UNIDADES(1);
    ClsStock s;
    s.ConexionActiva(con);
    const bool ok = s.ActualizarStock(QStringLiteral("A"), i, 0, 2);
    if (GetParam() != "sqlite") { EXPECT_FALSE(ok); }   // the servers hold DESPACHO to 30 characters
    // SQLite does not enforce declared lengths, so it may accept the value. Either result is fine
    // as long as the row holds the whole text or there is no row.
    if (ok) EXPECT_EQ(Texto(QStringLiteral("SELECT DESPACHO FROM STOCKS")), largo);
    else EXPECT_EQ(Cuenta(QStringLiteral("STOCKS")), 0);
    // the key conflict alone still goes to the row as an update
    i.Despacho(QStringLiteral("D1"));
    // With "D1" no row has this key yet, so the call creates one with 1 unit.
    ASSERT_TRUE(s.ActualizarStock(QStringLiteral("A"), i, 0, 2)) << ui().Ultima().texto.toStdString();
    // Setting 4 by hand makes the outcome of the next call plain: adding gives 4 + 1 = 5, while
    // overwriting would give 1.
    Sql(QStringLiteral("UPDATE STOCKS SET UNIDADES = 4 WHERE DESPACHO = 'D1'"));
    ASSERT_TRUE(s.ActualizarStock(QStringLiteral("A"), i, 0, 2)) << ui().Ultima().texto.toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT UNIDADES FROM STOCKS WHERE DESPACHO = 'D1'")).toDouble(), 5.0);
}

// db/ loads under MariaDB's default strict modes, as an administrator would run it.
TEST_P(FallasRegistros, EsquemaConModoEstricto)
{
    if (GetParam() != "mysql") GTEST_SKIP() << "MariaDB only";
    // With strict mode off, the server may turn errors in a table definition or a value into
    // warnings, so the two settings are checked before the tables.
    EXPECT_EQ(Valor(QStringLiteral("SELECT @@SESSION.innodb_strict_mode")).toInt(), 1);
    EXPECT_TRUE(Valor(QStringLiteral("SELECT @@SESSION.sql_mode")).toString().contains(QStringLiteral("STRICT_TRANS_TABLES")));
    for (const char* t : {"CTAPROCOMP", "PROVEEDO", "CLIENTES", "CTACLICOMP", "ARTICULO", "ITCABEZA", "ITITEMS"})
        EXPECT_EQ(Cuenta(QLatin1String(t)), 0) << t;
}

// These tests need no database. They use a suite name of their own because GoogleTest does not
// allow plain TEST and fixture tests in one suite.
TEST(FallasRegistrosSinBase, OrigenLecturaSoloSeLee)
{
    ClsArticulo a;
    EXPECT_EQ(a.Propiedad(QStringLiteral("ORIGENLECTURA")).toString(), QStringLiteral("NA"));
    // Two spellings of one name: both must be refused, and the error text repeats the spelling the
    // caller used.
    for (const char* nombre : {"ORIGENLECTURA", "origenLectura"}) {
        EXPECT_FALSE(a.Propiedad(QLatin1String(nombre), QStringLiteral("XX"))) << nombre;
        EXPECT_EQ(a.ErrorPropiedad().numero, Registros::ErrorObjetoDefinido);
        EXPECT_EQ(a.ErrorPropiedad().descripcion,
                  QStringLiteral("La propiedad ") + QLatin1String(nombre) + QStringLiteral(" no existe."));
    }
    EXPECT_EQ(a.OrigenLectura(), QStringLiteral("NA"));
    // Refusing the read-only name must not block writes to other properties of the same object.
    EXPECT_TRUE(a.Propiedad(QStringLiteral("DESCRIP"), QStringLiteral("Sigue")));
}

// The settings file of a server company carries the server's SQL forms.
TEST(FallasRegistrosSinBase, InstalacionEscribeLasFormasDelServidor)
{
    // Fragments the section must contain and fragments it must not.
    struct Caso {
        const char* motor;
        QStringList presentes, ausentes;
    };
    // The wanted fragments end in a line break, so the value must stop there: "FECHA='" followed
    // by more text would not pass. The unwanted ones carry no value, so the key fails whatever is
    // set to it.
    const Caso casos[] = {
        {"POSTGRESQL",
         {"FECHA='\n", "DELETE_FROM=DELETE FROM\n", "FORMATOFECHA=YYYY-MM-DD\n", "CONCATENACION=||\n"},
         {}},
        {"MYSQL", {"FECHA='\n", "DELETE_FROM=DELETE FROM\n", "FORMATOFECHA=YYYY-MM-DD\n"}, {"CONCATENACION"}},
        {"ACCESS", {"BASE=ACCESS\n"}, {"FECHA=", "DELETE_FROM", "FORMATOFECHA", "CONCATENACION"}},
    };
    for (const Caso& c : casos) {
        Instalacion::Opciones o;
        o.Motor = QLatin1String(c.motor);
        o.Servidor = QStringLiteral("127.0.0.1");
        o.BaseServidor = QStringLiteral("empresa");
        const QString t = Instalacion::TextoKel2Base(o);
        // Limits the search to the text before [CONTABILIDAD], so a key in a later section cannot
        // satisfy or spoil a check. If that heading were absent, indexOf would give -1 and left
        // would return the whole text.
        const QString seccion = t.left(t.indexOf(QStringLiteral("[CONTABILIDAD]")));
        for (const QString& p : c.presentes) EXPECT_TRUE(seccion.contains(p)) << c.motor << " " << p.toStdString();
        for (const QString& a : c.ausentes) EXPECT_FALSE(seccion.contains(a)) << c.motor << " " << a.toStdString();
    }
}
