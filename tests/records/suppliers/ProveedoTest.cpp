/*
 * Exercises the supplier record, its e-mail addresses and the supplier-article link against a real
 * database. Rows are set up through Alta or raw SQL, one object is driven, and the result is read
 * back by counting rows, fetching single values or inspecting the last message box. Raw SQL
 * bypasses the objects on purpose, so a test can show what a class reads from the table rather
 * than what it still holds. Calls within a test build on each other: later expectations depend on
 * the rows and on the object state left by earlier ones.
 */
#include "BaseProveedores.h"

#include "data/Vb.h"
#include "records/suppliers/ClsEmailsprov.h"
#include "records/suppliers/ClsProveedo.h"
#include "records/suppliers/ClsRpaitems.h"

#include <QDate>

using namespace PruebasProveedores;

namespace {

class ProveedoTest : public BaseProveedores {
protected:
    // Saves through ClsProveedo rather than raw SQL, so the row also gets the class's own defaults
    // and stamps. The ASSERT inside leaves just this helper when it fails; the calling test
    // carries on and fails at its later checks.
    void Alta(const QString& numero, const QString& razon, const QString& cuit = QString(),
              const QString& otro = QString())
    {
        ClsProveedo p;
        p.ConexionActiva(con);
        p.Numero(numero);
        p.RAZONSOC(razon);
        p.CUIT(cuit);
        p.CODOTRSIS(otro);
        ASSERT_TRUE(p.Grabar(QStringLiteral("I")));
    }
};
RIVI_MOTORES(ProveedoTest);

} // namespace

// Removes the supplier's dependent rows table by table and stops at the first failing statement.
// Deletes made before the failure stay made, so a failed call leaves the supplier partly emptied,
// and a second call has to finish the work.
TEST_P(ProveedoTest, EliminarBorraEnOrdenYSeDetieneEnElPrimerFallo)
{
    Alta(QStringLiteral("P1"), QStringLiteral("Uno"));
    Alta(QStringLiteral("P2"), QStringLiteral("Dos"));
    Sql(QStringLiteral("INSERT INTO EMAILSPROV (PROVEEDOR,TIPO,EMAIL) VALUES ('P1','OP','a@b.c')"));
    Sql(QStringLiteral("INSERT INTO DESCRIPCIONES (ARTICULO,TIPO,CLIPROV,NUMERO) VALUES ('A1','P','P1','X')"));
    // Same code P1 but TIPO 'C'. A delete that filtered by CLIPROV alone would take this row too,
    // and the count below would be 0 instead of 1.
    Sql(QStringLiteral("INSERT INTO DESCRIPCIONES (ARTICULO,TIPO,CLIPROV,NUMERO) VALUES ('A1','C','P1','X')"));
    Sql(QStringLiteral("INSERT INTO PROVPARSOC (PROVEEDOR,INTEGRANTE,PARTICIPACION) VALUES ('P1','P2',50)"));
    // Here P1 is the member, not the owner. The expected count of 0 means that both columns,
    // PROVEEDOR and INTEGRANTE, are searched.
    Sql(QStringLiteral("INSERT INTO PROVPARSOC (PROVEEDOR,INTEGRANTE,PARTICIPACION) VALUES ('P2','P1',50)"));
    Sql(QStringLiteral("INSERT INTO PROVCAIS (PROVEEDOR,TIPOCOMP,LETRA,SUCURSAL,CAI) VALUES ('P1','FP','A','0001','C')"));
    // Renaming makes the statement on PROVRETEN fail halfway through the sequence, and lets the
    // table come back later for the successful run.
    Sql(QStringLiteral("ALTER TABLE PROVRETEN RENAME TO PROVRETEN_FUERA"));

    ClsProveedo p;
    p.ConexionActiva(con);
    EXPECT_FALSE(p.Eliminar(QStringLiteral("P1")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Eliminando Retenciones"));
    EXPECT_EQ(Cuenta(QStringLiteral("EMAILSPROV")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("DESCRIPCIONES")), 1);   // the customer's row stays
    EXPECT_EQ(Cuenta(QStringLiteral("PROVPARSOC")), 0);      // own partners and membership
    EXPECT_EQ(Cuenta(QStringLiteral("PROVCAIS")), 1);        // after the failure: untouched
    // The supplier's own row goes after its dependents, so it is still there to be deleted again
    // once the cause is fixed.
    EXPECT_EQ(Cuenta(QStringLiteral("PROVEEDO WHERE NUMERO='P1'")), 1);

    Sql(QStringLiteral("ALTER TABLE PROVRETEN_FUERA RENAME TO PROVRETEN"));
    p.Numero(QStringLiteral("P1"));
    EXPECT_TRUE(p.Eliminar());   // the object's own code
    EXPECT_EQ(Cuenta(QStringLiteral("PROVCAIS")), 0);
    // The remaining row is P2, which lost its partner row but not its own record.
    EXPECT_EQ(Cuenta(QStringLiteral("PROVEEDO")), 1);
    // a supplier that names no row
    ClsProveedo v;
    v.ConexionActiva(con);
    EXPECT_FALSE(v.Eliminar());
}

// Returns true when nothing refers to the supplier. The checks run in a fixed order and the first
// hit supplies the message: current account movements come before purchase orders, whatever order
// the rows were inserted in.
TEST_P(ProveedoTest, VerificarEliminacionNombraLaPrimeraReferencia)
{
    Alta(QStringLiteral("P1"), QStringLiteral("Uno"));
    ClsProveedo p;
    p.ConexionActiva(con);
    EXPECT_TRUE(p.VerificarEliminacion(QStringLiteral("P1"), true));
    Sql(QStringLiteral("INSERT INTO OCCABEZA (PROVEEDOR,NUMERO) VALUES ('P1','1')"));
    // The certificate belongs to P9 and names P1 just as INTEGRANTE, which is enough to block the
    // deletion once the other references are gone.
    Sql(QStringLiteral("INSERT INTO RETENCIO (PROVEEDOR,INTEGRANTE) VALUES ('P9','P1')"));
    EXPECT_FALSE(p.VerificarEliminacion(QStringLiteral("P1"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Proveedor P1 Con Ordenes de Compra. No puede ser Eliminado."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Verificando Eliminación"));
    // OCCABEZA still holds its row at this point, so the changed message proves that CTAPRO is
    // looked at first.
    Sql(QStringLiteral("INSERT INTO CTAPRO (PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD) VALUES ('P1','1','FA','0','FA')"));
    EXPECT_FALSE(p.VerificarEliminacion(QStringLiteral("P1"), true));
    EXPECT_EQ(ui().Ultima().texto,
              QStringLiteral("Proveedor P1 Con Movimientos en Cuenta Corriente. No puede ser Eliminado."));
    // With both earlier references removed, the RETENCIO row is the one thing left that can make
    // the last call return false.
    Sql(QStringLiteral("DELETE FROM CTAPRO"));
    Sql(QStringLiteral("DELETE FROM OCCABEZA"));
    EXPECT_FALSE(p.VerificarEliminacion(QStringLiteral("P1"), false));   // a member in a certificate
}

TEST_P(ProveedoTest, MismaCUITYBusquedas)
{
    // P1 and P2 hold the same tax number, one as plain digits and the other with hyphens. The
    // comparison therefore takes both spellings as arguments, and either one counts as a match.
    Alta(QStringLiteral("P1"), QStringLiteral("Uno"), QStringLiteral("20123456786"), QStringLiteral("X9"));
    Alta(QStringLiteral("P2"), QStringLiteral("Dos"), QStringLiteral("20-12345678-6"));
    ClsProveedo p;
    p.ConexionActiva(con);
    // the supplier's own number is left out
    EXPECT_TRUE(p.ExisteMismaCUIT(QStringLiteral("P1"), QStringLiteral("20-12345678-6"), QStringLiteral("20123456786")));
    // A match also loads the object: it now holds the other supplier, so a caller must not pass
    // the record it is editing.
    EXPECT_EQ(p.Numero(), QStringLiteral("P2"));
    EXPECT_EQ(p.RAZONSOC(), QStringLiteral("Dos"));
    // a supplier not saved yet (no number) still finds the holders
    ClsProveedo n;
    n.ConexionActiva(con);
    EXPECT_TRUE(n.ExisteMismaCUIT(QString(), QStringLiteral("20-12345678-6"), QStringLiteral("20123456786")));
    EXPECT_EQ(n.Numero(), QStringLiteral("P1"));
    EXPECT_FALSE(n.ExisteMismaCUIT(QString(), QStringLiteral("30-1"), QStringLiteral("301")));

    ClsProveedo b;
    b.ConexionActiva(con);
    // Buscar compares the text as typed. The hyphenated form finds P2 and not P1, although the
    // digits are equal.
    EXPECT_TRUE(b.Buscar(QStringLiteral("20-12345678-6")));
    EXPECT_EQ(b.Numero(), QStringLiteral("P2"));
    // Buscar2 accepts the code of the other system, here CODOTRSIS X9 of P1, as well as the
    // supplier number tried next.
    EXPECT_TRUE(b.Buscar2(QStringLiteral("X9")));
    EXPECT_EQ(b.Numero(), QStringLiteral("P1"));
    EXPECT_TRUE(b.Buscar2(QStringLiteral("P2")));
    EXPECT_EQ(b.Numero(), QStringLiteral("P2"));
    EXPECT_FALSE(b.Buscar(QStringLiteral("nada")));
    // A search without a hit leaves the previously loaded supplier in the object, so callers have
    // to test the result and not the fields.
    EXPECT_EQ(b.Numero(), QStringLiteral("P2"));
    // a typed code with a quote stays a value
    EXPECT_FALSE(b.Buscar(QStringLiteral("x' OR '1'='1")));
    // Neither a missing supplier nor the quoted text raised a message. Searching is silent,
    // whereas Leer with true as second argument reports the missing row.
    EXPECT_TRUE(ui().cajas.empty());

    EXPECT_FALSE(b.Leer(QStringLiteral("P7"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Proveedor P7 Inexistente."));
    EXPECT_TRUE(b.LeerPorOtroSistema(QStringLiteral("X9")));
    EXPECT_EQ(b.Numero(), QStringLiteral("P1"));
    // Stamps the row of the supplier currently loaded, which is P1 after the read by the other
    // system's code. P2 must keep an empty USRMOD.
    EXPECT_TRUE(b.ActualizarFechaUltModificacion());
    EXPECT_EQ(Valor(QStringLiteral("SELECT USRMOD FROM PROVEEDO WHERE NUMERO='P1'")).toString(), QStringLiteral("PEDRO"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT USRMOD FROM PROVEEDO WHERE NUMERO='P2'")).toString(), QString());
}

TEST_P(ProveedoTest, DatosDelProveedorEIntegrantes)
{
    Alta(QStringLiteral("P1"), QStringLiteral("Uno"));
    Alta(QStringLiteral("P2"), QStringLiteral("Dos"));
    Alta(QStringLiteral("P3"), QStringLiteral("Tres"));
    // Gives P2 a withholding code and a due date and leaves P3 without a date, so the grid read
    // further down shows both the filled and the empty case.
    Sql(QStringLiteral("UPDATE PROVEEDO SET RETGAN='G1', FECVTOGAN='2025-01-31 00:00:00' WHERE NUMERO='P2'"));
    // Mixes CRLF and LF in one value. Both kinds of line break must turn into a single semicolon.
    Sql(QStringLiteral("INSERT INTO EMAILSPROV (PROVEEDOR,TIPO,EMAIL) VALUES ('P1','OP','a@x.com\r\nb@x.com\nc@x.com')"));
    ClsProveedo p;
    p.ConexionActiva(con);
    ASSERT_TRUE(p.Leer(QStringLiteral("P1")));
    EXPECT_EQ(p.LeerEmail(QStringLiteral("OP")), QStringLiteral("a@x.com;b@x.com;c@x.com"));
    EXPECT_EQ(p.LeerEmail(QStringLiteral("PC")), QString());
    // Alta sets neither field, so these two values are defaults that were stored with the new row.
    EXPECT_EQ(p.SERVICIOS(), QStringLiteral("BC"));
    EXPECT_EQ(p.CONDGAN(), QStringLiteral("00"));
    EXPECT_FALSE(p.ComposicionSocietaria());

    // Four rows go in and two are stored. Row 0 loses its code in spite of its other cells, and
    // the P3 row with "abc" as share does not count; P2 with 50 and P3 with 25.5 remain. Rows of
    // three cells are accepted beside one of seven.
    RutinasZebrio::GrillaIntegrantes g(1, QStringList(7, QStringLiteral("viejo")));
    g.push_back({QStringLiteral("P2"), QString(), QStringLiteral("50")});
    g.push_back({QStringLiteral("P3"), QString(), QStringLiteral("abc")});
    g.push_back({QStringLiteral("P3"), QString(), QStringLiteral("25.5")});
    g[0][0].clear();
    ASSERT_TRUE(RutinasZebrio::GrabaIntegrantesSociedad(QStringLiteral("P1"), g));
    EXPECT_EQ(Cuenta(QStringLiteral("PROVPARSOC")), 2);
    // The object was read before the members were saved and is not read again, so the answer comes
    // from the table and not from its fields.
    EXPECT_TRUE(p.ComposicionSocietaria());

    RutinasZebrio::GrillaIntegrantes c(1, QStringList(7));
    ASSERT_TRUE(RutinasZebrio::CargaIntegrantesSociedad(QStringLiteral("P1"), c));
    ASSERT_EQ(c.size(), 2u);   // grown for the second member
    // Columns of a loaded row: code, name taken from the member's own supplier record, share,
    // RETGAN and FECVTOGAN as dd/MM/yyyy, empty when there is no date.
    EXPECT_EQ(c[0][0], QStringLiteral("P2"));
    EXPECT_EQ(c[0][1], QStringLiteral("Dos"));
    EXPECT_EQ(c[0][2], QStringLiteral("50"));
    EXPECT_EQ(c[0][3], QStringLiteral("G1"));
    EXPECT_EQ(c[0][4], QStringLiteral("31/01/2025"));
    EXPECT_EQ(c[1][0], QStringLiteral("P3"));
    EXPECT_EQ(c[1][2], QStringLiteral("25.5"));
    EXPECT_EQ(c[1][4], QString());

    // Saving replaces the whole set: three rows without a code store nothing, yet the earlier
    // members are removed.
    ASSERT_TRUE(RutinasZebrio::GrabaIntegrantesSociedad(QStringLiteral("P1"), RutinasZebrio::GrillaIntegrantes(3, QStringList(7))));
    EXPECT_EQ(Cuenta(QStringLiteral("PROVPARSOC")), 0);
}

TEST_P(ProveedoTest, EscritorExternoSoloParaSusInstalaciones)
{
    TablasTerceros();
    auto filas = [&] { return Cuenta(QStringLiteral("i_Entidades")) + Cuenta(QStringLiteral("i_Entidades_Direcciones")); };
    ClsProveedo p;
    p.ConexionActiva(con);
    p.Numero(QStringLiteral("P1"));
    EXPECT_TRUE(p.Grabar(QStringLiteral("I")));
    EXPECT_EQ(filas(), 0);
    // The installation code decides whether the writer runs. P1 was saved without it and sent
    // nothing; P2 adds one entity row and one address row.
    con->SetNMOD(QStringLiteral("KAND"));
    p.Numero(QStringLiteral("P2"));
    EXPECT_TRUE(p.Grabar(QStringLiteral("I")));
    EXPECT_EQ(filas(), 2);
    ASSERT_TRUE(p.Leer(QStringLiteral("P2")));
    EXPECT_TRUE(p.Grabar(QStringLiteral("U")));    // nothing changed: no statement, no writer
    EXPECT_EQ(filas(), 2);
    // the writer's result is the save's (its table is missing here)
    Sql(QStringLiteral("DROP TABLE i_Entidades_Direcciones"));
    p.Numero(QStringLiteral("P3"));
    EXPECT_FALSE(p.Grabar(QStringLiteral("I")));
    // The title names i_Entidades although the missing table is the address one, because both
    // inserts report under the same title.
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Insertando i_Entidades"));
    EXPECT_EQ(Cuenta(QStringLiteral("PROVEEDO WHERE NUMERO='P3'")), 1);   // its own row stays
}

TEST_P(ProveedoTest, RelacionProveedorArticuloLeeSuClaveNueva)
{
    ClsRpaitems r;
    r.ConexionActiva(con);
    r.Proveedor(QStringLiteral("P1"));
    r.Articulo(QStringLiteral("A1"));
    r.Precio(10);
    ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    // The key is generated during the insert and read back into the object. Without it the later
    // "U" would have no row to address.
    EXPECT_GT(r.SECUENCIA(), 0);
    ClsRpaitems s;
    s.ConexionActiva(con);
    s.Proveedor(QStringLiteral("P1"));
    s.Articulo(QStringLiteral("A2"));
    ASSERT_TRUE(s.Grabar(QStringLiteral("I")));
    EXPECT_NE(s.SECUENCIA(), r.SECUENCIA());
    // the update reaches the new row, and only it
    r.Precio(12.5);
    // The old value is 10 and not 0, so the insert also took the saved values as the new basis for
    // comparison.
    EXPECT_EQ(r.Diferencias(), QStringLiteral("PRECIO = 10 - 12.5"));
    ASSERT_TRUE(r.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRECIO FROM RPAITEMS WHERE ARTICULO='A1'")).toDouble(), 12.5);
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRECIO FROM RPAITEMS WHERE ARTICULO='A2'")).toDouble(), 0.0);

    EXPECT_TRUE(s.ExisteArtProv(QStringLiteral("A1"), QStringLiteral("P1")));
    EXPECT_FALSE(s.ExisteArtProv(QStringLiteral("A1"), QString()));
    ClsRpaitems l;
    l.ConexionActiva(con);
    ASSERT_TRUE(l.Leer(r.SECUENCIA()));
    EXPECT_EQ(l.Articulo(), QStringLiteral("A1"));
    // A failed read leaves the loaded article in place.
    EXPECT_FALSE(l.Leer(0));
    EXPECT_EQ(l.Articulo(), QStringLiteral("A1"));
    EXPECT_TRUE(l.Eliminar(r.SECUENCIA()));
    EXPECT_FALSE(l.Existe(r.SECUENCIA()));
    // Writing by name takes a plain integer and sets the key field itself, without touching the
    // table.
    EXPECT_TRUE(l.Propiedad(QStringLiteral("SECUENCIA"), 7));
    EXPECT_EQ(l.SECUENCIA(), 7);
}

TEST_P(ProveedoTest, DireccionesDeCorreo)
{
    ClsEmailsprov e;
    e.ConexionActiva(con);
    e.Proveedor(QStringLiteral("P1"));
    e.TIPO(QStringLiteral("OP"));
    e.EMAIL(QStringLiteral("a@x.com\r\nb@x.com"));
    // The setter already joins the lines with semicolons, before anything is saved.
    EXPECT_EQ(e.EMAIL(), QStringLiteral("a@x.com;b@x.com"));
    ASSERT_TRUE(e.Grabar(QStringLiteral("I")));
    // The same object is saved a second time under another kind, which gives P1 two rows.
    e.TIPO(QStringLiteral("PC"));
    ASSERT_TRUE(e.Grabar(QStringLiteral("I")));
    // a changed kind is never written by "U": the key changed since the insert, so it is refused
    e.TIPO(QStringLiteral("ZZ"));
    EXPECT_FALSE(e.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Cuenta(QStringLiteral("EMAILSPROV WHERE TIPO='ZZ'")), 0);

    // Puts line breaks straight into the column, so the next reads prove that loading converts
    // them as well as the setter does.
    Sql(QStringLiteral("UPDATE EMAILSPROV SET EMAIL='c@x.com\nd@x.com' WHERE TIPO='OP'"));
    ClsEmailsprov l;
    l.ConexionActiva(con);
    ASSERT_TRUE(l.Leer(QStringLiteral("P1"), QStringLiteral("OP")));
    EXPECT_EQ(l.EMAIL(), QStringLiteral("c@x.com;d@x.com"));
    EXPECT_EQ(l.LeerEmail(QStringLiteral("P1"), QStringLiteral("OP")), QStringLiteral("c@x.com;d@x.com"));
    EXPECT_EQ(l.LeerEmail(QStringLiteral("P1"), QStringLiteral("XX")), QString());
    l.EMAIL(QStringLiteral("e@x.com"));
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT EMAIL FROM EMAILSPROV WHERE TIPO='OP'")).toString(), QStringLiteral("e@x.com"));
    // the read object deletes only its kind; a new one without kind every kind
    ASSERT_TRUE(l.Eliminar());
    // The row left is the one of kind PC, since l was read with OP.
    EXPECT_EQ(Cuenta(QStringLiteral("EMAILSPROV")), 1);
    ClsEmailsprov n;
    n.ConexionActiva(con);
    ASSERT_TRUE(n.Eliminar(QStringLiteral("P1")));
    EXPECT_EQ(Cuenta(QStringLiteral("EMAILSPROV")), 0);
}
