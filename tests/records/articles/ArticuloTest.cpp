/*
 * Checks ClsArticulo against real tables on each engine: saving and change tracking, deletion and
 * the check that goes with it, stock limits per warehouse, and the search for an article by
 * different kinds of code. Tests prepare rows with raw SQL, call the object, and then compare its
 * properties, the tables and the last message box kept by the scripted UI. SetNMOD selects the
 * installation, which changes what some calls touch. The object is reused within a test, so the
 * order of the calls matters: several expectations depend on what an earlier call left in it.
 */
#include "BaseArticulos.h"

#include "data/Vb.h"
#include "records/articles/ClsArticulo.h"

using namespace PruebasArticulos;

namespace {

// Adds to the base fixture an article object bound to the test's connection.
class ArticuloTest : public BaseArticulos {
protected:
    void SetUp() override
    {
        BaseArticulos::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before con is used.
        if (IsSkipped() || HasFatalFailure()) return;
        a.ConexionActiva(con);
        // A static date, pinned so that the reading of GS1 dates does not depend on the day the
        // tests run.
        ClsArticulo::HoyGS1 = QDate(2026, 12, 13);
    }
    ClsArticulo a;
};
RIVI_MOTORES(ArticuloTest);

} // namespace

// Follows one article through insert ("I"), update ("U") and reading back. VENCIMIENTO serves as
// the example of a property that is tracked as a change but has no part in the saved row.
TEST_P(ArticuloTest, GrabaConSellosYVencimientoSoloEnElObjeto)
{
    a.Numero(QStringLiteral("A1"));
    a.DESCRIP(QStringLiteral("Tornillo"));
    ASSERT_TRUE(a.Grabar(QStringLiteral("I")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT USUARIO FROM ARTICULO")), QStringLiteral("PEDRO"));
    EXPECT_FALSE(Valor(QStringLiteral("SELECT FECALTA FROM ARTICULO")).isNull());
    // An insert fills the creation stamp only; the modification stamp stays NULL until an update
    // writes something.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FECMOD FROM ARTICULO")).isNull());
    // The test sets neither this value nor the multiplier, so both 1s are defaults.
    EXPECT_EQ(Texto(QStringLiteral("SELECT GRCOMISION FROM ARTICULO")), QStringLiteral("1"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT MULTIPLICADOR FROM ARTICULO")).toDouble(), 1.0);
    EXPECT_EQ(a.Diferencias(), QString());   // the stamps went into the statement only

    a.Vencimiento(QStringLiteral("S"));
    con->SetNMOD(QStringLiteral("KAND"));
    TablasTerceros();
    EXPECT_TRUE(a.Grabar(QStringLiteral("U")));   // nothing to write, no external writer
    EXPECT_EQ(Cuenta(QStringLiteral("i_Productos")), 0);
    // The update above succeeded without writing, and the change is still pending: such a save
    // does not take the current values as the new starting point.
    EXPECT_EQ(a.Diferencias(), QStringLiteral("VENCIMIENTO = N - S"));
    // A stored column has now changed, so the same call writes the article, stamps the user and
    // also adds the row in i_Productos.
    a.STKMINIMO(5);
    EXPECT_TRUE(a.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Cuenta(QStringLiteral("i_Productos")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STKMINIMO FROM ARTICULO")).toDouble(), 5.0);
    EXPECT_EQ(Texto(QStringLiteral("SELECT USRMOD FROM ARTICULO")), QStringLiteral("PEDRO"));

    ASSERT_TRUE(a.Leer(QStringLiteral("A1")));
    // Back to N, because the S set earlier lived only in the object and reading replaced it.
    EXPECT_EQ(a.Vencimiento(), QStringLiteral("N"));
    EXPECT_EQ(a.OrigenLectura(), QStringLiteral("NA"));
    // The property is found by its name in lower case too. BARRASDESP, further down, is not
    // offered this way although it has its own getter.
    EXPECT_EQ(a.Propiedad(QStringLiteral("origenlectura")).toString(), QStringLiteral("NA"));
    a.IMPVENTAME(QStringLiteral("X"));
    a.IMPVENTA(QStringLiteral("Y"));
    a.Partida(QStringLiteral("S"));
    a.Vencimiento(QStringLiteral("S"));
    a.INTERNOFIJO(QStringLiteral("S"));
    // Each entry is name, old value and new value, so an empty old value leaves two spaces after
    // the equals sign. The order belongs to the object and not to the calls: IMPVENTAME was set
    // first but is listed after IMPVENTA.
    EXPECT_EQ(a.Diferencias(), QStringLiteral("IMPVENTA =  - Y ; IMPVENTAME =  - X ; PARTIDA = N - S ; "
                                              "VENCIMIENTO = N - S ; INTERNOFIJO = N - S"));
    EXPECT_FALSE(a.Propiedad(QStringLiteral("BARRASDESP")).isValid());
    EXPECT_TRUE(a.ActualizarFechaUltModificacion());
    // With true as second argument a missing article also shows a message box, which the next two
    // lines read.
    EXPECT_FALSE(a.Leer(QStringLiteral("NO"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Artículo NO Inexistente."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo Artículo"));
}

// Repeats the deletion under four installation codes. Eight tables are emptied in all of them,
// while CONDFACTI, RARTPROV and SUSTITUTOS are each emptied under just one code.
TEST_P(ArticuloTest, EliminarEnCascadaSegunInstalacion)
{
    struct Caso {
        const char* nmod;
        const char* tabla;   // a table only that installation empties
    } casos[] = {{"KWOR", "CONDFACTI"}, {"JEFU", "RARTPROV"}, {"JOLT", "SUSTITUTOS"}, {"", nullptr}};
    for (const Caso& c : casos) {
        Articulo("A1");
        // The rows name A1 in different columns, such as SUSTITUTO in COMPOSIC, PRODUCTO in
        // PLANDESPIECE or ARTABONO in CONDFACTI, so a deletion that matched only ARTICULO would
        // leave some behind.
        for (const char* t : {"LISTAS (ARTICULO,CLIENTE,LISTA) VALUES ('A1','0','L1')", "STOCKS (ARTICULO,DEPOSITO) VALUES ('A1','D1')",
                              "COMPOSIC (PRODUCTO,MATPRIMA,SUSTITUTO) VALUES ('P','M','A1')",
                              "PLANDESPIECE (ARTICULO,PRODUCTO) VALUES ('X','A1')", "CODIGOSBARRAS (CODBARRAS,ARTICULO) VALUES ('B1','A1')",
                              "CONDFACTI (ARTICULO,ARTABONO) VALUES ('Z','A1')", "RARTPROV (PROVART,ARTICULO) VALUES ('P1','A1')",
                              "SUSTITUTOS (ARTICULO,SUSTITUTO) VALUES ('Z','A1')", "ITITEMS (ARTICULO,ITEM) VALUES ('A1','1')",
                              "OIITEMS (ORDENIMP,SECUENCIA,HISTORICO,ITEM,ARTICULO) VALUES ('1','1','1','1','A1')"})
            Sql(QStringLiteral("INSERT INTO ") + QLatin1String(t));
        con->SetNMOD(QLatin1String(c.nmod));
        // The check refuses this article and yet Eliminar succeeds on the next line: deletion does
        // not apply the check by itself, so callers have to ask first.
        EXPECT_FALSE(a.VerificarEliminacion(QStringLiteral("A1"), true));
        ASSERT_TRUE(a.Eliminar(QStringLiteral("A1"))) << c.nmod;
        for (const char* t : {"ARTICULO", "LISTAS", "STOCKS", "COMPOSIC", "PLANDESPIECE", "CODIGOSBARRAS", "ITITEMS", "OIITEMS"})
            EXPECT_EQ(Cuenta(QLatin1String(t)), 0) << t << " " << c.nmod;
        for (const char* t : {"CONDFACTI", "RARTPROV", "SUSTITUTOS"}) {
            // The null test comes first because the blank installation has no table of its own.
            // With KWOR, CONDFACTI must hold 0 rows and the other two 1 each; with the blank code
            // all three keep their row.
            const bool borrada = c.tabla && QLatin1String(t) == QLatin1String(c.tabla);
            EXPECT_EQ(Cuenta(QLatin1String(t)), borrada ? 0 : 1) << t << " " << c.nmod;
            // Clears the surviving rows, so that the next round inserts the same ones again and
            // still counts exactly 1.
            Sql(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
    }
    // a blank code deletes nothing
    a.Limpiar();
    // Without an argument the object's own code is used, which Limpiar has just blanked.
    EXPECT_FALSE(a.Eliminar());
}

// Puts one blocking row at a time in front of the deletion check and expects that row's own
// message. PDITEMS appears twice because TIPO chooses between orders and delivery notes, and
// COMPOSIC twice because being the product differs from being a substitute.
TEST_P(ArticuloTest, LasDiezNegativasDeEliminacion)
{
    // The first member is the tail of an INSERT and must start with the table name followed by a
    // space, since the clean-up cuts the name from it.
    struct Caso {
        const char* alta;
        const char* texto;
    } casos[] = {
        {"ITITEMS (ARTICULO,ITEM) VALUES ('A1','1')", "Articulo A1 Con Movimientos de Stock. No puede ser Eliminado."},
        {"OCITEMS (ARTICULO) VALUES ('A1')", "Artículo A1 Con Ordenes de Compra. No puede ser Eliminado."},
        {"PDITEMS (ARTICULO,TIPO) VALUES ('A1','P')", "Artículo A1 Con Pedidos. No puede ser Eliminado."},
        {"PDITEMS (ARTICULO,TIPO) VALUES ('A1','R')", "Artículo A1 Con Remitos. No puede ser Eliminado."},
        {"DESPACHO (ARTICULO,DESPACHO,PARTIDA) VALUES ('A1','D','P')", "Artículo A1 Con Despachos. No puede ser Eliminado."},
        {"NROSERIE (ARTICULO,NUMERO) VALUES ('A1','S1')", "Artículo A1 Con Numero de Serie. No puede ser Eliminado."},
        {"OIITEMS (ORDENIMP,SECUENCIA,HISTORICO,ITEM,ARTICULO) VALUES ('1','1','1','1','A1')",
         "Artículo A1 Con Ordenes de Importación. No puede ser Eliminado."},
        {"COMPOSIC (PRODUCTO) VALUES ('A1')", "Artículo A1 Con Composición o Formula. No puede ser Eliminado."},
        {"COMPOSIC (PRODUCTO,SUSTITUTO) VALUES ('X','A1')",
         "Artículo A1 incluido en Composición o Formula. No puede ser Eliminado."},
        {"REQITEMS (ARTICULO) VALUES ('A1')", "Artículo A1 Con Requerimientos. No puede ser Eliminado."},
    };
    Articulo("A1");
    // Starting point: an article without related rows may be deleted, so each refusal below comes
    // from the row just inserted.
    EXPECT_TRUE(a.VerificarEliminacion(QStringLiteral("A1"), true));
    for (const Caso& c : casos) {
        Sql(QStringLiteral("INSERT INTO ") + QLatin1String(c.alta));
        EXPECT_FALSE(a.VerificarEliminacion(QStringLiteral("A1"), true));
        EXPECT_EQ(ui().Ultima().texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
        // Takes the text before the first space, so "OCITEMS (ARTICULO) VALUES ('A1')" gives
        // OCITEMS. Emptying that table keeps this case from blocking the next one.
        const QString tabla = QString::fromLatin1(c.alta).section(QLatin1Char(' '), 0, 0);
        Sql(QStringLiteral("DELETE FROM ") + tabla);
    }
}

// The argument is a string of two-character warehouse codes, and the limits of the warehouses
// named are added up.
TEST_P(ArticuloTest, StockMinimoPorDeposito)
{
    Articulo("A1");
    // Warehouse 01 gets a minimum of 1, 02 gets 2 and so on, all with a maximum of 100, so a sum
    // tells which rows were counted.
    for (const char* d : {"01", "02", "03", "04"})
        Sql(QStringLiteral("INSERT INTO DEPOSITOS (ARTICULO,DEPOSITO,STKMINIMO,STKMAXIMO) VALUES ('A1','%1',%2,100)")
                .arg(QLatin1String(d))
                .arg(QString::fromLatin1(d).toInt()));
    ASSERT_TRUE(a.Leer(QStringLiteral("A1")));
    // Set in the object and not saved, so a result of 7 for a blank argument comes from memory and
    // not from the table.
    a.STKMINIMO(7);
    struct Caso {
        const char* deposito;
        double esperado;
    } casos[] = {{" ", 7}, {"02", 2}, {"0102  04", 7}, {"99", 0}, {"9998", 0}, {"    ", 7}};
    for (const Caso& c : casos) EXPECT_EQ(a.STKMINIMODEPOSITO(QLatin1String(c.deposito)), c.esperado) << c.deposito;
    EXPECT_EQ(a.STKMAXIMODEPOSITO(QStringLiteral("0102")), 200);
}

// The code X1 is planted in the descriptions, in the barcode table and in three columns of PROPIO,
// which never wins. E1, O1 and the GS1 string each lead to a single article.
TEST_P(ArticuloTest, BuscarPorOrdenDePrioridad)
{
    // one code found in several sources: the first step wins
    Articulo("DESC", ",PARTIDA,DESPACHO", ",'N','N'");
    Articulo("BARRA");
    Articulo("PROPIO", ",CODBARRAS,EQUIVALENC,CODOTRSIS", ",'X1','X1','X1'");
    Articulo("EQUIV", ",EQUIVALENC", ",'E1'");
    Articulo("OTRO", ",CODOTRSIS", ",'O1'");
    Articulo("GS", ",CODBARRAS,PARTIDA,DESPACHO", ",'07791234567890','S','N'");
    Sql(QStringLiteral("INSERT INTO DESCRIPCIONES (ARTICULO,TIPO,CLIPROV,NUMERO) VALUES ('DESC','C','C1','X1')"));
    Sql(QStringLiteral("INSERT INTO CODIGOSBARRAS (CODBARRAS,ARTICULO,DESPACHO,PARTIDA,TALLE,PRESENTACION,CANTIDAD) "
                       "VALUES ('X1','BARRA','D9',' P9 ',NULL,'CAJA',12)"));
    Sql(QStringLiteral("INSERT INTO RARTPROV (PROVART,ARTICULO) VALUES ('PRV1','EQUIV')"));
    struct Caso {
        QString codigo;
        const char* tipo;
        const char* cliente;
        const char* numero;
        const char* origen;
    } casos[] = {
        {QStringLiteral("X1"), "C", "C1", "DESC", "DE"},
        {QStringLiteral("X1"), "", "C1", "BARRA", "BE"},
        {QStringLiteral("E1"), "", "", "EQUIV", "EQ"},
        {QStringLiteral("O1"), "", "", "OTRO", "OS"},
        {QStringLiteral("0107791234567890172612311") + QStringLiteral("0LOTE1"), "", "", "GS", "BG"},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(a.Buscar(c.codigo, QLatin1String(c.tipo), QLatin1String(c.cliente))) << c.numero;
        EXPECT_EQ(a.Numero(), QLatin1String(c.numero));
        EXPECT_EQ(a.OrigenLectura(), QLatin1String(c.origen));
    }
    // the barcode table gives its values, and the presentation replaces the article's
    ASSERT_TRUE(a.Buscar(QStringLiteral("X1")));
    // The row stores ' P9 ' with blanks and a NULL size, so these lines also fix that the lot is
    // trimmed and that NULL becomes an empty string.
    EXPECT_EQ(a.BARRASDESP(), QStringLiteral("D9"));
    EXPECT_EQ(a.BARRASPART(), QStringLiteral("P9"));
    EXPECT_EQ(a.BARRASTALLE(), QString());
    EXPECT_EQ(a.BARRASCANT(), 12);
    EXPECT_EQ(a.PRESVENTA(), QStringLiteral("CAJA"));
    EXPECT_EQ(a.PRESCOMPRA(), QStringLiteral("CAJA"));
    // a GS1 string: lot, expiry and the sixteen zeros of an article without dispatches
    ASSERT_TRUE(a.Buscar(QStringLiteral("0107791234567890172612311") + QStringLiteral("0LOTE1")));
    EXPECT_EQ(a.BARRASPART(), QStringLiteral("LOTE1"));
    EXPECT_EQ(a.BARRASDESP(), QStringLiteral("0000000000000000"));
    EXPECT_EQ(a.BARRASFVTO(), Vb::FechaOle(QDate(2026, 12, 31)));
    // with a serial number the expiry is not taken
    ASSERT_TRUE(a.Buscar(QStringLiteral("0107791234567890172612311") + QStringLiteral("0LOTE1") + QChar(0x1D) +
                         QStringLiteral("21S1")));
    // The previous search left a date here, so 0 also shows that the value is cleared on a new
    // search. The 0x1D character ends the lot, which has no fixed length, before the serial number
    // under 21.
    EXPECT_EQ(a.BARRASFVTO(), 0);
    // not found: false, no box, the object as it was
    const int cajas = int(ui().cajas.size());
    EXPECT_FALSE(a.Buscar(QStringLiteral("NADA")));
    EXPECT_EQ(int(ui().cajas.size()), cajas);
    // Still the article of the last successful search, so callers must look at the result and not
    // at the object to know whether the code was found.
    EXPECT_EQ(a.Numero(), QStringLiteral("GS"));
    // the supplier code table only on its installation
    EXPECT_FALSE(a.Buscar(QStringLiteral("prv1")));
    // The same lower-case code that failed a moment ago now finds the stored PRV1. Its origin is
    // NA, the same as for a reading by article number.
    con->SetNMOD(QStringLiteral("JEFU"));
    ASSERT_TRUE(a.Buscar(QStringLiteral("prv1")));
    EXPECT_EQ(a.Numero(), QStringLiteral("EQUIV"));
    EXPECT_EQ(a.OrigenLectura(), QStringLiteral("NA"));

    // Buscar2 finds an article by its equivalent code or by its own number, and blanks around the
    // code do not matter.
    ASSERT_TRUE(a.Buscar2(QStringLiteral("E1")));
    EXPECT_EQ(a.OrigenLectura(), QStringLiteral("EQ"));
    ASSERT_TRUE(a.Buscar2(QStringLiteral(" BARRA ")));
    EXPECT_EQ(a.OrigenLectura(), QStringLiteral("NA"));
    ASSERT_TRUE(a.LeerPorOtroSistema(QStringLiteral("O1")));
    EXPECT_EQ(a.OrigenLectura(), QStringLiteral("OS"));
    // Unlike Buscar, this reading can announce the failure itself when its second argument is
    // true.
    EXPECT_FALSE(a.LeerPorOtroSistema(QStringLiteral("O2"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Artículo O2 Inexistente."));
}
