// Interface rows for the external system: written into its own database
// (an attached file, a schema, another database) by the supplier, customer,
// delivery-address and article saves of the installations that feed it.
#include "BaseProveedores.h"

#include "records/articles/ClsArticulo.h"
#include "records/customers/ClsCLTESENTREGA.h"
#include "records/customers/ClsClientes.h"
#include "records/suppliers/ClsProveedo.h"
#include "records/suppliers/InterfazTerceros.h"

#include <QFile>
#include <QSqlRecord>

using namespace PruebasProveedores;

namespace {

// Keeps the interface tables apart from the program's own, so their names need a prefix in every
// query. The helpers return the newest interface row as one line of text, which lets a test
// compare a whole row, including its NULLs, in a single expectation.
class TercerosTest : public BaseProveedores {
protected:
    void SetUp() override
    {
        BaseProveedores::SetUp();
        // A skip or a fatal failure in the base SetUp returns to this function instead of ending
        // it. Going on would run statements without a prepared database.
        if (IsSkipped() || HasFatalFailure()) return;
        BaseTercerosAparte();
        // The key ends in the code that a record carries, here BA as PROVINCIA. The name sits at
        // the start of FUNCION at a fixed width, so "resto" must not appear in what is sent.
        Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI031BA','Buenos Aires         resto')"));
        // a presentation: name in 1-20, quantity in 21-28
        Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI011CJ','Caja x 12           12.5    ')"));
        // 99999 does not fit in 16 bits and serves the failing save at the end of the article
        // test.
        Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI011GR','Granel              99999   ')"));
    }
    QString T(const QString& tabla) const { return con->DBNTerceros() + tabla; }
    int Filas(const char* tabla) { return Cuenta(T(QLatin1String(tabla))); }
    // Tests compare this total before and after a save, so a row in an unexpected table is noticed
    // too.
    int Todas() { return Filas("i_Entidades") + Filas("i_Entidades_Direcciones") + Filas("i_Productos") +
                         Filas("i_Productos_Presentaciones"); }
    // The columns of the newest row of a table, joined with "|" (NULL as "~").
    QString Ultima(const char* tabla, const char* id, const QString& columnas)
    {
        QSqlQuery q(con->ConexionActiva());
        const QString s = QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM ") + T(QLatin1String(tabla)) +
                          QStringLiteral(" ORDER BY ") + QLatin1String(id) + QStringLiteral(" DESC");
        // An error or an empty table becomes text rather than a failure here, and the comparison
        // in the test then prints the database message.
        if (!q.exec(s) || !q.next()) return QStringLiteral("(none) ") + q.lastError().text();
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // NULL and empty text have to stay distinguishable. Trimming removes the padding that
            // some engines add to fixed-width columns.
            r << (v.isNull() ? QStringLiteral("~") : v.toString().trimmed());
        }
        return r.join(QLatin1Char('|'));
    }
    QString Entidad() { return Ultima("i_Entidades", "id_i_entidades",
                                      QStringLiteral("codigo_entidades,codigo_entidades_tipos,razon_social,email,cuit,"
                                                     "ingresos_brutos,activo")); }
    QString Direccion() { return Ultima("i_Entidades_Direcciones", "i_id_entidades_direcciones",
                                        QStringLiteral("codigo_entidades_direcciones,codigo_entidades_tipos,"
                                                       "codigo_entidades,codigo_entidades_transportistas,principal,"
                                                       "calle,codigo_postal,localidad,provincia,telefono")); }
    QString Producto() { return Ultima("i_Productos", "id_i_productos",
                                       QStringLiteral("codigo_productos,codigo_productos_tipos,codigo_agrupamiento1,"
                                                      "descri,stock_minimo,stock_maximo,precio,origen,usa_serie,"
                                                      "usa_lote,nuevo,activo")); }
    QString Presentacion() { return Ultima("i_Productos_Presentaciones", "id_i_productos_presentaciones",
                                           QStringLiteral("codigo_productos_presentaciones,codigo_productos,"
                                                          "codigo_presentaciones,codigo_ean,descri,cantidad,UV,"
                                                          "cantidad_UV")); }
    // Returns the record filled but not saved. Postal code, locality and gross income number are
    // left unset, which is why they show as "~" in the expected rows.
    ClsProveedo Proveedor(const QString& numero)
    {
        ClsProveedo p;
        p.ConexionActiva(con);
        p.Numero(numero);
        p.RAZONSOC(QStringLiteral("Uno SA"));
        p.EMAIL(QStringLiteral("a@b.c"));
        p.CUIT(QStringLiteral("30-1"));
        p.DIRECCION(QStringLiteral("Calle 1"));
        p.PROVINCIA(QStringLiteral("BA"));
        p.TELEFONOS(QStringLiteral("555"));
        p.TRANSPORTE(QStringLiteral("T1"));
        return p;
    }
};
RIVI_MOTORES(TercerosTest);

} // namespace

// An empty installation code and an unknown one must both send nothing, on inserts and on deletes.
TEST_P(TercerosTest, SoloLasInstalacionesQueAlimentanElSistemaExterno)
{
    for (const char* nmod : {"", "ABCD"}) {
        con->SetNMOD(QLatin1String(nmod));
        // The code is part of each key (P and PABCD), so the second round does not collide with
        // the article and address rows left by the first.
        ClsProveedo p = Proveedor(QStringLiteral("P") + QLatin1String(nmod));
        EXPECT_TRUE(p.Grabar(QStringLiteral("I")));
        EXPECT_TRUE(p.Eliminar());
        ClsArticulo a;
        a.ConexionActiva(con);
        a.Numero(QStringLiteral("A") + QLatin1String(nmod));
        EXPECT_TRUE(a.Grabar(QStringLiteral("I")));
        ClsCLTESENTREGA d;
        d.ConexionActiva(con);
        d.Cliente(QStringLiteral("C") + QLatin1String(nmod));
        d.Renglon(QStringLiteral("001"));
        EXPECT_TRUE(d.Grabar(QStringLiteral("I")));
    }
    EXPECT_EQ(Todas(), 0);
}

// Each interface table gets a new row when one of the fields it carries has changed. Rows are
// added and not updated, so the counts grow with every save that sends something.
TEST_P(TercerosTest, ProveedorSoloLoQueCambio)
{
    con->SetNMOD(QStringLiteral("KAND"));
    ClsProveedo p = Proveedor(QStringLiteral("P1"));
    ASSERT_TRUE(p.Grabar(QStringLiteral("I")));
    // The address code is built from supplier, type and a fixed word: P1 + PRO + Administracion.
    // BA has been replaced by the name found in TABLAS.
    EXPECT_EQ(Direccion(), QStringLiteral("P1PROAdministracion|PRO|P1|T1|1|Calle 1|~|~|Buenos Aires|555"));
    EXPECT_EQ(Entidad(), QStringLiteral("P1|PRO|Uno SA|a@b.c|30-1|~|1"));

    ASSERT_TRUE(p.Leer(QStringLiteral("P1")));
    p.TELEFONOS(QStringLiteral("666"));
    ASSERT_TRUE(p.Grabar(QStringLiteral("U")));
    // The telephone belongs to the address row alone, so the entity count stays at 1.
    EXPECT_EQ(Filas("i_Entidades_Direcciones"), 2);
    EXPECT_EQ(Filas("i_Entidades"), 1);
    EXPECT_TRUE(Direccion().endsWith(QStringLiteral("|666")));

    ASSERT_TRUE(p.Leer(QStringLiteral("P1")));
    p.EMAIL(QStringLiteral("x@y.z"));
    p.PROVINCIA(QStringLiteral("ZZ"));   // not in the parameter table: NULL
    ASSERT_TRUE(p.Grabar(QStringLiteral("U")));
    // The e-mail goes with the entity and the province with the address, so this one save adds a
    // row to both tables.
    EXPECT_EQ(Filas("i_Entidades_Direcciones"), 3);
    EXPECT_EQ(Filas("i_Entidades"), 2);
    EXPECT_EQ(Direccion(), QStringLiteral("P1PROAdministracion|PRO|P1|T1|1|Calle 1|~|~|~|666"));

    ASSERT_TRUE(p.Leer(QStringLiteral("P1")));
    EXPECT_TRUE(p.Grabar(QStringLiteral("U")));   // nothing changed
    // Three address rows and two entity rows so far; the save without changes added none.
    EXPECT_EQ(Todas(), 5);

    // disabled: one inactive entity row on every save that runs a statement
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(p.Leer(QStringLiteral("P1")));
        // The first round sets the disabling date. The second changes just a telephone, which
        // would normally send an address, but a disabled supplier sends its inactive entity row
        // instead.
        if (vez == 0) p.FECINHAB(46000);
        else p.TELEFONOS(QStringLiteral("777"));
        ASSERT_TRUE(p.Grabar(QStringLiteral("U")));
        EXPECT_EQ(Entidad(), QStringLiteral("P1|PRO|Uno SA|x@y.z|30-1|~|0"));
        EXPECT_EQ(Filas("i_Entidades_Direcciones"), 3);
        // Gives 3 after the first round and 4 after the second, while the addresses stay at 3.
        EXPECT_EQ(Filas("i_Entidades"), 3 + vez);
    }

    // deleting an unread supplier: the code deleted, the rest NULL
    ClsProveedo otro;
    otro.ConexionActiva(con);
    ASSERT_TRUE(otro.Eliminar(QStringLiteral("P1")));
    EXPECT_EQ(Entidad(), QStringLiteral("P1|PRO|~|~|~|~|0"));
}

TEST_P(TercerosTest, ClienteYSusDomicilios)
{
    con->SetNMOD(QStringLiteral("VESO"));
    ClsClientes c;
    c.ConexionActiva(con);
    c.Numero(QStringLiteral("C1"));
    c.RAZONSOC(QStringLiteral("Cliente"));
    // The customer's own address is saved with the record but produces no address row.
    c.DIRECCION(QStringLiteral("No se envía"));
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    EXPECT_EQ(Entidad(), QStringLiteral("C1|CLI|Cliente|~|~|~|1"));
    EXPECT_EQ(Filas("i_Entidades_Direcciones"), 0);   // only delivery addresses are sent

    // The first two cases differ just in the installation: the same delivery address of S001 is
    // withheld under VESO and sent under KAND. The address code is customer, type and line number,
    // S001 + CLI + 001, and PREDETERMINADO "S" or "N" becomes principal 1 or 0.
    struct Caso {
        const char* nmod;
        const char* cliente;
        const char* predeterminado;
        const char* fila;   // nullptr: nothing sent
    } casos[] = {
        {"VESO", "S001", "S", nullptr},
        {"KAND", "S001", "S", "S001CLI001|CLI|S001|T9|1|Ruta 2|~|~|Buenos Aires|~"},
        {"VESO", "C1", "N", "C1CLI001|CLI|C1|T9|0|Ruta 2|~|~|Buenos Aires|~"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.nmod) + " " + k.cliente);
        con->SetNMOD(QLatin1String(k.nmod));
        const int antes = Filas("i_Entidades_Direcciones");
        ClsCLTESENTREGA d;
        d.ConexionActiva(con);
        d.Cliente(QLatin1String(k.cliente));
        d.Renglon(QStringLiteral("001"));
        d.DIRECCION(QStringLiteral("Ruta 2"));
        d.PROVINCIA(QStringLiteral("BA"));
        d.TRANSPORTE(QStringLiteral("T9"));
        d.PREDETERMINADO(QLatin1String(k.predeterminado));
        d.Eliminar();
        ASSERT_TRUE(d.Grabar(QStringLiteral("I")));
        EXPECT_EQ(Filas("i_Entidades_Direcciones"), antes + (k.fila ? 1 : 0));
        if (k.fila) { EXPECT_EQ(Direccion(), QLatin1String(k.fila)); }
    }

    ClsClientes sinLeer;
    sinLeer.ConexionActiva(con);
    ASSERT_TRUE(sinLeer.Eliminar(QStringLiteral("C1")));
    EXPECT_EQ(Entidad(), QStringLiteral("C1|CLI|~|~|~|~|0"));
}

TEST_P(TercerosTest, ArticuloYSuPresentacion)
{
    // VESO sends an article depending on its grouping: XX is left out, SE goes with its code. KAND
    // sends XX and an empty grouping alike as "0". Without a presentation the second row falls
    // back to the article itself: code A1, A1 as EAN, "Unica" and quantities of 1. With CJ the
    // code is A1 + CJ, and the quantity 12.5 is sent as 12.
    struct Caso {
        const char* nmod;
        const char* auxiliar;
        const char* barras;
        const char* presentacion;
        const char* producto;       // nullptr: nothing sent
        const char* fila;
    } casos[] = {
        {"VESO", "XX", "", "CJ", nullptr, nullptr},
        {"VESO", "SE", "", "CJ", "A1|PRO|SE|Tornillo|2|9|1.5|IMP|1|~|1|1", "A1CJ|A1|CJ|~|Caja x 12|12|~|12"},
        {"KAND", "XX", "", "", "A1|PRO|0|Tornillo|2|9|1.5|IMP|1|~|1|1", "A1|A1|~|A1|Unica|1|1|1"},
        {"KAND", "", "779", "CJ", "A1|PRO|0|Tornillo|2|9|1.5|IMP|1|~|1|1", "A1CJ|A1|CJ|779|Caja x 12|12|~|12"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.nmod) + " " + k.auxiliar + " " + k.presentacion);
        con->SetNMOD(QString());
        // Deletes by SQL so that A1 can be inserted again in the next case without the article
        // class taking part.
        Sql(QStringLiteral("DELETE FROM ARTICULO"));
        con->SetNMOD(QLatin1String(k.nmod));
        const int antes = Todas();
        ClsArticulo a;
        a.ConexionActiva(con);
        a.Numero(QStringLiteral("A1"));
        a.DESCRIP(QStringLiteral("Tornillo"));
        a.STKMINIMO(2);
        a.STKMAXIMO(9);
        a.PRULTCPAML(1.5);
        // "S" turns into usa_serie 1 in the expected product row.
        a.NROSERIE(QStringLiteral("S"));
        a.AUXILIAR1(QLatin1String(k.auxiliar));
        a.CodBarras(QLatin1String(k.barras));
        a.PRESVENTA(QLatin1String(k.presentacion));
        ASSERT_TRUE(a.Grabar(QStringLiteral("I")));
        // A sent article adds exactly one product row and one presentation row.
        EXPECT_EQ(Todas(), antes + (k.producto ? 2 : 0));
        if (!k.producto) continue;
        EXPECT_EQ(Producto(), QLatin1String(k.producto));
        EXPECT_EQ(Presentacion(), QLatin1String(k.fila));
    }

    // VESO: a change of grouping sends the article whole and new; a change
    // of price alone only its product row, not new
    con->SetNMOD(QStringLiteral("VESO"));
    ClsArticulo a;
    a.ConexionActiva(con);
    // Reads the article left by the last case, with an empty grouping, barcode 779 and
    // presentation CJ. Its new grouping PT makes VESO send it for the first time, hence nuevo 1.
    ASSERT_TRUE(a.Leer(QStringLiteral("A1")));
    a.AUXILIAR1(QStringLiteral("PT"));
    const int antes = Todas();
    ASSERT_TRUE(a.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Todas(), antes + 2);
    EXPECT_EQ(Producto(), QStringLiteral("A1|PRO|PT|Tornillo|2|9|1.5|IMP|1|~|1|1"));
    EXPECT_EQ(Presentacion(), QStringLiteral("A1CJ|A1|CJ|779|Caja x 12|12|~|12"));
    ASSERT_TRUE(a.Leer(QStringLiteral("A1")));
    a.PRULTCPAML(2);
    ASSERT_TRUE(a.Grabar(QStringLiteral("U")));
    // One row more than before: the price is part of the product row, and the presentation is not
    // repeated. The "~" before the last column shows that nuevo is now NULL.
    EXPECT_EQ(Todas(), antes + 3);
    EXPECT_EQ(Producto(), QStringLiteral("A1|PRO|PT|Tornillo|2|9|2|IMP|1|~|~|1"));

    // a quantity outside 16 bits fails the save after its product row
    ASSERT_TRUE(a.Leer(QStringLiteral("A1")));
    // GR points to the quantity 99999. The changed description makes the product row necessary as
    // well, and that row is written before the quantity is converted.
    a.PRESVENTA(QStringLiteral("GR"));
    a.DESCRIP(QStringLiteral("Otro"));
    EXPECT_FALSE(a.Grabar(QStringLiteral("U")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Insertando i_Productos"));
    // The fourth row is the product. It stays although the save returned false, so the external
    // system can hold a product whose new presentation did not arrive.
    EXPECT_EQ(Todas(), antes + 4);
}

// Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. Text that is
// not a number, or no text, counts as 0 and is no error. 32767 is still accepted, while 32768 and
// -32769 are refused instead of wrapping round.
TEST(CantidadPresentacion, LaMitadVaAlParYFueraDeRangoFalla)
{
    struct Caso {
        const char* cantidad;
        bool ok;
        qint16 valor;
    } casos[] = {{"12.5", true, 12}, {"13.5", true, 14}, {"1", true, 1}, {"x", true, 0}, {"", true, 0},
                 {"-2.5", true, -2}, {"32767", true, 32767}, {"32768", false, 0}, {"-32769", false, 0}};
    for (const Caso& k : casos) {
        qint16 v = 0;
        // Twenty filler characters push the quantity to position 21, and padding it to eight fills
        // the field up to position 28.
        const QString funcion = QString(20, QLatin1Char('N')) + QString::fromLatin1(k.cantidad).leftJustified(8);
        EXPECT_EQ(InterfazTerceros::CantidadPresentacion(funcion, v), k.ok) << k.cantidad;
        // The output value is compared for accepted quantities alone, because after a refusal the
        // result carries the meaning.
        if (k.ok) { EXPECT_EQ(v, k.valor) << k.cantidad; }
    }
}

// The prefix goes into the statement as text and cannot be bound as a value, so it has to look
// like a name before it is used. Otherwise the save fails in the same way as a failed interface
// insert.
TEST_P(TercerosTest, PrefijoQueNoEsUnNombreNoLlegaAlSql)
{
    con->SetNMOD(QStringLiteral("KAND"));
    con->SetDBNTerceros(QStringLiteral("x;DROP TABLE PROVEEDO;--"));
    ClsProveedo p = Proveedor(QStringLiteral("P1"));
    EXPECT_FALSE(p.Grabar(QStringLiteral("I")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Insertando i_Entidades"));
    // The table still exists and holds P1: the supplier's row was written before the interface
    // step refused the prefix.
    EXPECT_EQ(Cuenta(QStringLiteral("PROVEEDO")), 1);
}

// Engines that number rows by themselves get no id column. For ORACLE the statement must name the
// id first and take its value from a sequence called after the table and the column.
TEST_P(TercerosTest, ElIdSoloDondeElMotorPideSecuencia)
{
    if (GetParam() != "sqlite") GTEST_SKIP() << "the statement is read from the error log of the file engine";
    con->SetNMOD(QStringLiteral("KAND"));
    // Changes the dialect in which statements are written, while the database behind the
    // connection remains SQLite. The insert therefore fails on NEXTVAL, and the failure is what
    // puts its text into the log.
    con->SetTipoDeBase(QStringLiteral("ORACLE"));
    ClsProveedo p;
    p.ConexionActiva(con);
    EXPECT_FALSE(p.KandrixEliminar(QStringLiteral("P9")));   // no sequence on this engine
    QFile log(Carpeta() + QStringLiteral("Rivi12.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(log.readAll());
    // Checks the whole statement, including the NULLs for the fields of a supplier that was not
    // read and the closing 0 for inactive.
    EXPECT_TRUE(texto.contains(QStringLiteral("INSERT INTO TERC.i_Entidades (id_i_entidades,codigo_entidades,"
                                              "codigo_entidades_tipos,razon_social,email,cuit,ingresos_brutos,activo) "
                                              "VALUES (TERC.i_Entidades_id_i_entidades.NEXTVAL,'P9','PRO',NULL,NULL,"
                                              "NULL,NULL,0)")))
        << texto.toStdString();
}
