/*
 * Checks the routines that move e-mail and delivery address lists between screen tables and the
 * database, and the record classes for the same data. A TablaTexto carries the rows: its
 * constructor takes upper bounds, so (5, 1) means rows 0 to 5 and columns 0 to 1. Saving skips
 * blank rows, merges repeated e-mail kinds and writes new address line numbers back into the table
 * passed in; loading resizes the table it is given. The e-mail kinds on offer depend on the part,
 * C or P, and on the country, which the grid loader takes from the global
 * Types::ParametrosEmpresa.
 */
#include "BaseClientes.h"

#include "records/customers/ClsCLTESENTREGA.h"
#include "records/customers/ClsEmailsclte.h"
#include "records/customers/RutinasZebrioEmails.h"
#include "records/suppliers/ClsEmailsprov.h"

using namespace PruebasClientes;
using namespace RutinasZebrio;

namespace {

class EmailsDomiciliosTest : public BaseClientes {
protected:
    // Keeps the codes in the order TiposEmail returns them, because the test compares whole lists
    // and not sets.
    static QStringList Codigos(const QString& parte, const QString& pais)
    {
        QStringList l;
        for (const auto& [codigo, descripcion] : TiposEmail(parte, pais)) l << codigo;
        return l;
    }
    void Tabla(const char* clave, const char* nombre)
    {
        Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,ALFA01) VALUES ('%1','%2')")
                .arg(QLatin1String(clave), QLatin1String(nombre)));
    }
    // The line number also goes into the street, so 002 gives "Calle 002" and a loaded row can be
    // recognised by its address. %3 has no quotes in the template because it must be able to hold
    // a bare NULL: a null transporte gives NULL, any other text is quoted here.
    void Domicilio(const QString& renglon, const QString& tipo, const char* habilitado, const char* transporte)
    {
        Sql(QStringLiteral("INSERT INTO CLTESENTREGA (CLIENTE,RENGLON,TIPO,DIRECCION,PROVINCIA,PAIS,TRANSPORTE,"
                           "HABILITADO,PREDETERMINADO) VALUES ('C1','%1','%2','Calle %1','B','AR',%3,'%4','N')")
                .arg(renglon, tipo,
                     transporte ? QLatin1Char('\'') + QLatin1String(transporte) + QLatin1Char('\'')
                                : QStringLiteral("NULL"),
                     QLatin1String(habilitado)));
    }
};
RIVI_MOTORES(EmailsDomiciliosTest);

} // namespace

TEST_P(EmailsDomiciliosTest, TiposDeListaPorPais)
{
    // For part C, country P adds RE after DE, and U drops CE and DE. For part P, countries P and U
    // append two codes each to the five common ones, while B gets the same five as a blank
    // country.
    struct Caso {
        const char* parte;
        const char* pais;
        QStringList codigos;
    } casos[] = {
        {"C", " ", {"PD", "CO", "PR", "FE", "CE", "DE", "RC", "RS"}},
        {"C", "P", {"PD", "CO", "PR", "FE", "CE", "DE", "RE", "RC", "RS"}},
        {"C", "U", {"PD", "CO", "PR", "FE", "RC", "RS"}},
        {"P", " ", {"AP", "PT", "PC", "OC", "RS"}},
        {"P", "P", {"AP", "PT", "PC", "OC", "RS", "BE", "RE"}},
        {"P", "U", {"AP", "PT", "PC", "OC", "RS", "CR", "BE"}},
        {"P", "B", {"AP", "PT", "PC", "OC", "RS"}},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(Codigos(QLatin1String(k.parte), QLatin1String(k.pais)), k.codigos) << k.parte << "/" << k.pais;
    // "BE" means one thing in each country
    EXPECT_EQ(TiposEmail(QStringLiteral("P"), QStringLiteral("U")).back().second, QStringLiteral("e-Boleta de Entrada"));
    // Index 5 is the first code after the five common ones, which is BE for country P; for U it
    // comes last, after CR.
    EXPECT_EQ(TiposEmail(QStringLiteral("P"), QStringLiteral("P"))[5].second, QStringLiteral("Auto Factura Electrónica"));
}

TEST_P(EmailsDomiciliosTest, ColumnaDeTiposDeLaGrilla)
{
    // CargaTiposEmail has no country argument, so the test has to set the global before each load
    // that should see another country.
    Types::ParametrosEmpresa.Pais = QStringLiteral("P");
    GrillaEnMemoria grilla({QStringLiteral("TIPO"), QStringLiteral("EMAIL")});
    // A leftover item: the load must clear the combo first, or the count below would be 8 and not
    // 7.
    grilla.Columna(0)->AgregarItem({QStringLiteral("XX"), QStringLiteral("viejo")});
    // Wrong size and old text on purpose. The load must leave six blank rows of two columns.
    TablaTexto g(20, 3);
    g(0, 0) = QStringLiteral("FE");
    CargaTiposEmail(QStringLiteral("P"), g, grilla);
    EXPECT_EQ(g.UBoundFilas(), 5);
    EXPECT_EQ(g.UBoundColumnas(), 1);
    EXPECT_EQ(g(0, 0), QString());
    ColumnaGrilla* c = grilla.Columna(0);
    EXPECT_TRUE(c->Translate());
    EXPECT_EQ(c->Presentation(), ColumnaGrilla::PresentacionCombo);
    EXPECT_EQ(c->MaxComboItems(), 12);
    ASSERT_EQ(c->CantidadItems(), 7);
    EXPECT_EQ(c->TextoMostrado(QStringLiteral("BE")), QStringLiteral("Auto Factura Electrónica"));
    // The second load reuses the column pointer taken earlier, so loading must refill the column
    // in place and not replace it.
    Types::ParametrosEmpresa.Pais = QStringLiteral("U");
    CargaTiposEmail(QStringLiteral("P"), g, grilla);
    EXPECT_EQ(c->TextoMostrado(QStringLiteral("BE")), QStringLiteral("e-Boleta de Entrada"));
    CargaTiposEmail(QStringLiteral("C"), g, grilla);
    EXPECT_EQ(c->CantidadItems(), 6);
}

TEST_P(EmailsDomiciliosTest, GrabaEmailsUneLosTiposRepetidos)
{
    // A kind that is absent from the table being saved; it must be gone afterwards.
    Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE,TIPO,EMAIL) VALUES ('C1','RS','viejo@x.com')"));
    TablaTexto g(5, 1);
    g(0, 0) = QStringLiteral("FE");
    // Line breaks and tabs separate addresses just as a semicolon does; the stored text uses
    // semicolons alone.
    g(0, 1) = QStringLiteral("a@x.com\r\nb@x.com\tc@x.com");
    g(1, 0) = QStringLiteral("FE");
    g(1, 1) = QStringLiteral("d@x.com");
    g(2, 0) = QStringLiteral("FE");
    g(2, 1) = QStringLiteral("D@X.COM");   // already there, letter case aside
    g(3, 0) = QStringLiteral("CO");        // a kind without list: skipped
    g(4, 0) = QStringLiteral(" PD ");
    g(4, 1) = QStringLiteral(" p@x.com ");
    // The three FE rows become one: a, b and c from the first, d from the second, nothing from the
    // third. CO has no address and row 5 is blank, so two records remain, FE and PD, with the
    // blanks around PD and its address trimmed.
    ASSERT_TRUE(GrabaEmails(QStringLiteral("C"), QStringLiteral("C1"), g));
    EXPECT_EQ(Cuenta(QStringLiteral("EMAILSCLTE")), 2);   // replaces what was stored
    EXPECT_EQ(Texto(QStringLiteral("SELECT EMAIL FROM EMAILSCLTE WHERE TIPO='FE'")),
              QStringLiteral("a@x.com;b@x.com;c@x.com;d@x.com"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT EMAIL FROM EMAILSCLTE WHERE TIPO='PD'")), QStringLiteral("p@x.com"));

    TablaTexto carga;
    CargaEmails(QStringLiteral("C"), QStringLiteral("C1"), carga);
    // Eleven rows come back although two are stored, and the rows after the data are empty.
    EXPECT_EQ(carga.UBoundFilas(), 10);
    EXPECT_EQ(carga(0, 0), QStringLiteral("FE"));
    EXPECT_EQ(carga(1, 1), QStringLiteral("p@x.com"));
    EXPECT_EQ(carga(2, 0), QString());

    // a merge that would reach 200 characters is refused, not dropped silently
    TablaTexto largo(1, 1);
    largo(0, 0) = QStringLiteral("FE");
    largo(0, 1) = QString(120, QLatin1Char('a'));
    largo(1, 0) = QStringLiteral("FE");
    // The separator counts towards the length: 120 + 1 + 80 = 201, which is refused.
    largo(1, 1) = QString(80, QLatin1Char('b'));
    EXPECT_FALSE(GrabaEmails(QStringLiteral("C"), QStringLiteral("C1"), largo));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Grabando Emails"));
    // One character less gives 120 + 1 + 79 = 200, which is accepted and stored whole.
    largo(1, 1) = QString(79, QLatin1Char('b'));
    EXPECT_TRUE(GrabaEmails(QStringLiteral("C"), QStringLiteral("C1"), largo));
    // The query needs no WHERE because this save replaced the earlier FE and PD rows with a single
    // one.
    EXPECT_EQ(Texto(QStringLiteral("SELECT EMAIL FROM EMAILSCLTE")).size(), 200);

    // an empty array removes every kind; the supplier side uses its own table
    EXPECT_TRUE(GrabaEmails(QStringLiteral("C"), QStringLiteral("C1"), TablaTexto(3, 1)));
    EXPECT_EQ(Cuenta(QStringLiteral("EMAILSCLTE")), 0);
    // The kind is not checked against the list for the part: FE and PD are in none of the part P
    // lists above, yet both are stored.
    ASSERT_TRUE(GrabaEmails(QStringLiteral("P"), QStringLiteral("C1"), g));
    EXPECT_EQ(Cuenta(QStringLiteral("EMAILSPROV")), 2);
}

TEST_P(EmailsDomiciliosTest, ClaseDeEmailsDelCliente)
{
    // The stored text holds a line break, and both ways of reading it must return a semicolon
    // instead.
    Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE,TIPO,EMAIL) VALUES ('C1','FE','a@x.com\nb@x.com')"));
    ClsEmailsclte e;
    e.ConexionActiva(con);
    ASSERT_TRUE(e.Leer(QStringLiteral("C1"), QStringLiteral("FE")));
    EXPECT_EQ(e.EMAIL(), QStringLiteral("a@x.com;b@x.com"));
    EXPECT_EQ(e.LeerEmail(QStringLiteral("C1"), QStringLiteral("FE")), QStringLiteral("a@x.com;b@x.com"));
    EXPECT_FALSE(e.Leer(QStringLiteral("C1"), QStringLiteral("PD"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Email Cliente C1 PD Inexistente."));
    // The read of PD just failed, yet the empty keys still resolve to FE: a miss leaves the
    // object's own keys as they were.
    EXPECT_TRUE(e.Existe(QString(), QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Emails Cliente C1 FE Existente."));
    // a failed save is reported under the statement's full title
    EXPECT_FALSE(e.Grabar(QStringLiteral("I")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Insertando Emails Cliente"));
    ClsEmailsprov p;
    p.ConexionActiva(con);
    p.Proveedor(QStringLiteral("P1"));
    p.TIPO(QStringLiteral("AP"));
    ASSERT_TRUE(p.Grabar(QStringLiteral("I")));
    // Inserting the same key again has to fail. Here the box title has no verb in front, unlike
    // the customer class above.
    EXPECT_FALSE(p.Grabar(QStringLiteral("I")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Emails Proveedor"));
}

TEST_P(EmailsDomiciliosTest, CopiaNumeraLasLineasNuevasYGuardaLasPredeterminadasAlFinal)
{
    // The highest stored line is 007, so new lines start at 008.
    Domicilio(QStringLiteral("007"), QStringLiteral("Deposito"), "S", "T1");
    TablaTexto g(3, ColDomicilio::Ultima);
    using namespace ColDomicilio;
    g(0, Tipo) = QStringLiteral("Casa");          // new, default: saved last
    g(0, PredeterminadoCodigo) = QStringLiteral("S");
    g(0, HabilitadoCodigo) = QStringLiteral("S");
    g(1, Tipo) = QStringLiteral("Oficina");       // new
    g(1, PredeterminadoCodigo) = QStringLiteral("N");
    g(2, Tipo) = QStringLiteral("Deposito");      // existing line, changed
    g(2, Renglon) = QStringLiteral("007");
    g(2, Direccion) = QStringLiteral("Nueva 1");
    g(2, Transporte) = QStringLiteral("T1");
    g(2, Provincia) = QStringLiteral("B");
    g(2, Pais) = QStringLiteral("AR");
    g(2, HabilitadoCodigo) = QStringLiteral("S");
    g(2, PredeterminadoCodigo) = QStringLiteral("N");
    // Rows that are not the default are saved first: Oficina takes 008, and Casa, the default,
    // takes 009 although it is row 0. Row 2 already carries 007 and updates that line, and the
    // blank row 3 is skipped, which makes three records.
    ASSERT_TRUE(CopiaDomiciliosEntrega(QStringLiteral("C1"), g));
    EXPECT_EQ(g(1, Renglon), QStringLiteral("008"));
    EXPECT_EQ(g(0, Renglon), QStringLiteral("009"));
    EXPECT_EQ(Cuenta(QStringLiteral("CLTESENTREGA")), 3);
    EXPECT_EQ(Texto(QStringLiteral("SELECT DIRECCION FROM CLTESENTREGA WHERE RENGLON='007'")), QStringLiteral("Nueva 1"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT PREDETERMINADO FROM CLTESENTREGA WHERE RENGLON='009'")), QStringLiteral("S"));

    ClsCLTESENTREGA d;
    d.ConexionActiva(con);
    EXPECT_EQ(d.ObtenerUltimoRenglon(QStringLiteral("C1")), 9);
    // With no lines the answer is 0, so the first new line becomes 0 + 1, padded to three digits
    // as 001.
    EXPECT_EQ(d.ObtenerUltimoRenglon(QStringLiteral("C2")), 0);
    TablaTexto primera(0, Ultima);
    primera(0, Tipo) = QStringLiteral("Casa");
    ASSERT_TRUE(CopiaDomiciliosEntrega(QStringLiteral("C2"), primera));
    EXPECT_EQ(primera(0, Renglon), QStringLiteral("001"));

    // no line past 999: refused, nothing overwritten
    Sql(QStringLiteral("INSERT INTO CLTESENTREGA (CLIENTE,RENGLON,TIPO) VALUES ('C2','999','Lleno')"));
    TablaTexto mas(0, Ultima);
    mas(0, Tipo) = QStringLiteral("Otra");
    EXPECT_FALSE(CopiaDomiciliosEntrega(QStringLiteral("C2"), mas));
    // The refused row must stay without a number, because a row that carries one is taken for an
    // existing line, as 007 was above.
    EXPECT_EQ(mas(0, Renglon), QString());
    EXPECT_EQ(Texto(QStringLiteral("SELECT TIPO FROM CLTESENTREGA WHERE CLIENTE='C2' AND RENGLON='999'")),
              QStringLiteral("Lleno"));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbExclamation);
}

TEST_P(EmailsDomiciliosTest, CargaDomiciliosConNombresYSinTransporte)
{
    // Each key ends in the code that the address rows carry: B for the province, T1 for the
    // carrier, AR for the country. The loader turns these codes into names.
    Tabla("SI031B", "Buenos Aires");
    Tabla("SI071T1", "Expreso");
    Tabla("SI281AR", "Argentina");
    // Inserted out of order, so the order checked below has to come from the load.
    Domicilio(QStringLiteral("002"), QStringLiteral("B"), "S", "T1");
    Domicilio(QStringLiteral("001"), QStringLiteral("B"), "N", "T1");
    Domicilio(QStringLiteral("003"), QStringLiteral("A"), "S", nullptr);   // no carrier
    using namespace ColDomicilio;
    TablaTexto g;
    CargaDomiciliosEntrega(QStringLiteral("C1"), true, g);
    // With true, disabled lines are included. The table has 101 rows, of which three are filled.
    EXPECT_EQ(g.UBoundFilas(), 100);
    EXPECT_EQ(g(0, Renglon), QStringLiteral("003"));   // by kind, then line
    // An address with a NULL carrier must still be listed, with an empty name. A plain inner join
    // to the carrier names would lose it.
    EXPECT_EQ(g(0, NombreTransporte), QString());
    EXPECT_EQ(g(0, NombreProvincia), QStringLiteral("Buenos Aires"));
    EXPECT_EQ(g(1, Renglon), QStringLiteral("001"));
    EXPECT_EQ(g(1, Habilitado), QStringLiteral("No"));
    EXPECT_EQ(g(2, NombreTransporte), QStringLiteral("Expreso"));
    EXPECT_EQ(g(2, NombrePais), QStringLiteral("Argentina"));
    EXPECT_EQ(g(2, Habilitado), QStringLiteral("Si"));
    EXPECT_EQ(g(2, HabilitadoCodigo), QStringLiteral("S"));
    EXPECT_EQ(g(2, Direccion), QStringLiteral("Calle 002"));

    CargaDomiciliosEntrega(QStringLiteral("C1"), false, g);
    EXPECT_EQ(g.UBoundFilas(), 1);
    EXPECT_EQ(g(0, Renglon), QStringLiteral("003"));
    EXPECT_EQ(g(1, Renglon), QStringLiteral("002"));
    // enabled only, of a customer with none: one empty row
    CargaDomiciliosEntrega(QStringLiteral("C9"), false, g);
    EXPECT_EQ(g.UBoundFilas(), 0);
    EXPECT_EQ(g(0, Tipo), QString());
}

TEST_P(EmailsDomiciliosTest, ClaseDeDomicilios)
{
    ClsCLTESENTREGA d;
    d.ConexionActiva(con);
    // A new object already has a kind, before any read.
    EXPECT_EQ(d.TIPO(), QStringLiteral("Deposito"));
    d.Cliente(QStringLiteral("C1"));
    d.Renglon(QStringLiteral("001"));
    d.COMENTARIO(QStringLiteral("  hola"));
    ASSERT_TRUE(d.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(d.Leer());
    EXPECT_EQ(d.COMENTARIO(), QStringLiteral("  hola"));   // right-trimmed only
    EXPECT_TRUE(d.Grabar(QStringLiteral("U")));
    d.GLN(QStringLiteral("779"));
    // The old GLN is empty, so nothing stands between the equals sign and the dash but two blanks.
    EXPECT_EQ(d.Diferencias(), QStringLiteral("GLN =  - 779"));
    ASSERT_TRUE(d.Grabar(QStringLiteral("U")));
    EXPECT_FALSE(d.Existe(QStringLiteral("C1"), QStringLiteral("002"), false, true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Domicilio de Entrega C1-002 Inexistente."));
    EXPECT_TRUE(d.VerificarEliminacion(QStringLiteral("C1"), true));
    // Without arguments the delete uses the object's own key, still C1 and 001 after the failed
    // lookup of 002.
    EXPECT_TRUE(d.Eliminar());
    EXPECT_EQ(Cuenta(QStringLiteral("CLTESENTREGA")), 0);

    con->SetNMOD(QStringLiteral("KAND"));
    TablasTerceros();
    // The object keeps its values after the delete, so it can be inserted again. Under KAND the
    // insert also leaves a row in i_Entidades_Direcciones.
    ASSERT_TRUE(d.Grabar(QStringLiteral("I")));
    EXPECT_EQ(Cuenta(QStringLiteral("i_Entidades_Direcciones")), 1);
    // An update without changes must succeed and must not add a second row there.
    EXPECT_TRUE(d.Grabar(QStringLiteral("U")));   // nothing changed
    EXPECT_EQ(Cuenta(QStringLiteral("i_Entidades_Direcciones")), 1);
}
