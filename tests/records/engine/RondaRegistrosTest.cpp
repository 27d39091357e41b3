// Every customer and article record class against a company built from db/
// alone: read (missing), insert, read, update, the delete check, delete and
// read again, without a missing table or column.
#include "records/BaseRegistros.h"

#include "data/Vb.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsDespacho.h"
#include "records/articles/ClsItcabeza.h"
#include "records/articles/ClsItitems.h"
#include "records/articles/ClsListas.h"
#include "records/articles/ClsNroserie.h"
#include "records/articles/ClsStock.h"
#include "records/customers/ClsCLTESENTREGA.h"
#include "records/customers/ClsClientes.h"
#include "records/customers/ClsCtacli.h"
#include "records/customers/ClsCtaclicomp.h"
#include "records/customers/ClsCtaclireten.h"
#include "records/customers/ClsEmailsclte.h"

#include <QDate>

using namespace PruebasRegistros;

namespace {

// The date is part of the key of movement headers and items, so a fixed value keeps every read,
// write and delete on the same row.
const double kFecha = Vb::FechaOle(QDate(2024, 3, 15));

// Fixture for rounds that compare the stored column after each update, through plain SQL, and not
// only the returned values. Each test writes its own rows, and those about several classes keep
// the related ones in one test. The check for message boxes sits in TearDown, so it also runs when
// an ASSERT ends a test early.
class RondaRegistros : public BaseRegistros {
protected:
    void TearDown() override
    {
        // no round may leave a box behind: a missing table or column shows one
        EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().titulo.toStdString() << ": "
                                        << ui().Ultima().texto.toStdString();
        // Comes after the check, so that ui() is looked at while it is still as the test left it.
        BaseRegistros::TearDown();
    }
    QString Texto(const QString& s) { return Valor(s).toString(); }
};
RIVI_MOTORES(RondaRegistros);

} // namespace

TEST_P(RondaRegistros, Cliente)
{
    ClsClientes c;
    c.ConexionActiva(con);
    // On the empty table the read answers False, and TearDown requires that it does so without a
    // box.
    EXPECT_FALSE(c.Leer(QStringLiteral("C1")));
    c.Numero(QStringLiteral("C1"));
    c.RAZONSOC(QStringLiteral("Uno"));
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    // A new object reads the row, so "Uno" below has to come from the database.
    ClsClientes l;
    l.ConexionActiva(con);
    ASSERT_TRUE(l.Leer(QStringLiteral("C1")));
    EXPECT_EQ(l.RAZONSOC(), QStringLiteral("Uno"));
    l.RAZONSOC(QStringLiteral("Dos"));
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    // No WHERE is needed: this test has written a single customer, so the value read is that of
    // the updated row.
    EXPECT_EQ(Texto(QStringLiteral("SELECT RAZONSOC FROM CLIENTES")), QStringLiteral("Dos"));
    EXPECT_TRUE(l.VerificarEliminacion(QStringLiteral("C1"), true));
    ASSERT_TRUE(l.Eliminar(QStringLiteral("C1")));
    EXPECT_FALSE(l.Existe(QStringLiteral("C1")));
}

TEST_P(RondaRegistros, ComprobanteYCuentaDelCliente)
{
    ClsCtaclicomp v;
    v.ConexionActiva(con);
    // The key is customer, internal number and code, in the order that Leer, Existe and Eliminar
    // all take. All three are strings, so a swapped pair would still compile.
    EXPECT_FALSE(v.Leer(QStringLiteral("C1"), QStringLiteral("0000100000001"), QStringLiteral("FCA")));
    v.Cliente(QStringLiteral("C1"));
    v.NROINTERNO(QStringLiteral("0000100000001"));
    v.CODIGO(QStringLiteral("FCA"));
    // These fields are set by column name. Propiedad answers False for a name it does not know, so
    // the ASSERT stops the test before a row without the value is written.
    ASSERT_TRUE(v.Propiedad(QStringLiteral("FECEMISION"), kFecha));
    ASSERT_TRUE(v.Propiedad(QStringLiteral("TOTALML"), 121));
    ASSERT_TRUE(v.Grabar(QStringLiteral("I")));
    ClsCtaclicomp l;
    l.ConexionActiva(con);
    ASSERT_TRUE(l.Leer(QStringLiteral("C1"), QStringLiteral("0000100000001"), QStringLiteral("FCA")));
    // Only the total changes between read and update; the three key fields stay as they were read.
    ASSERT_TRUE(l.Propiedad(QStringLiteral("TOTALML"), 242));
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TOTALML FROM CTACLICOMP")).toDouble(), 242.0);

    ClsCtacli m;
    m.ConexionActiva(con);
    // An account row is identified by the voucher and by the voucher it is applied to, so both
    // pairs of number and code are filled in before the insert.
    m.Cliente(QStringLiteral("C1"));
    m.Cabeza(QStringLiteral("0000100000001"));
    m.CODCABEZA(QStringLiteral("FCA"));
    m.APLICADO(QStringLiteral("0000000000000"));
    m.CODAPLICAD(QStringLiteral("FCA"));
    ASSERT_TRUE(m.Propiedad(QStringLiteral("TOTALML"), 242));
    ASSERT_TRUE(m.Grabar(QStringLiteral("I")));
    // read back by the key the object holds
    ClsCtacli ml = m;
    // Nothing sets a connection or a key on ml: the copy has to bring both from m for this read to
    // work.
    ASSERT_TRUE(ml.Leer());
    ASSERT_TRUE(ml.Propiedad(QStringLiteral("TOTALML"), 100));
    ASSERT_TRUE(ml.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TOTALML FROM CTACLI")).toDouble(), 100.0);
    // The existence check takes only the customer, number and code, without the applied pair set
    // above.
    EXPECT_TRUE(ml.Existe(QStringLiteral("C1"), QStringLiteral("0000100000001"), QStringLiteral("FCA")));

    // The account row written through m is still in CTACLI at this point, and the voucher must be
    // deleted all the same.
    ASSERT_TRUE(l.Eliminar(QStringLiteral("C1"), QStringLiteral("0000100000001"), QStringLiteral("FCA")));
    EXPECT_FALSE(l.Existe(QStringLiteral("C1"), QStringLiteral("0000100000001"), QStringLiteral("FCA")));
}

TEST_P(RondaRegistros, RetencionEmailsYDomicilioDelCliente)
{
    ClsCtaclireten r;
    r.ConexionActiva(con);
    // With type "B" the jurisdiction is given, so this round covers a complete key of five parts.
    EXPECT_FALSE(r.Leer(QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("RC"), QStringLiteral("B"),
                        QStringLiteral("BA")));
    r.Cliente(QStringLiteral("C1"));
    r.NROINTERNO(QStringLiteral("1"));
    r.CODIGO(QStringLiteral("RC"));
    r.TIPO(QStringLiteral("B"));
    r.Jurisdiccion(QStringLiteral("BA"));
    r.IMPRETEN(3);
    ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    // Reads by the five parts already in the object, the same ones that were just inserted.
    ASSERT_TRUE(r.Leer());
    r.IMPRETEN(4);
    ASSERT_TRUE(r.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT IMPRETEN FROM CTACLIRETEN")).toDouble(), 4.0);
    // Only three of the five parts are passed: the deletion takes the voucher's withholding
    // without being told its type or jurisdiction. Existe below then asks with the full key still
    // held in the object.
    ASSERT_TRUE(r.Eliminar(QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("RC")));
    EXPECT_FALSE(r.Existe());

    ClsEmailsclte e;
    e.ConexionActiva(con);
    EXPECT_FALSE(e.Leer(QStringLiteral("C1"), QStringLiteral("FC")));
    // Every field of this class is set by name here, including the two that form the key.
    ASSERT_TRUE(e.Propiedad(QStringLiteral("CLIENTE"), QStringLiteral("C1")));
    ASSERT_TRUE(e.Propiedad(QStringLiteral("TIPO"), QStringLiteral("FC")));
    ASSERT_TRUE(e.Propiedad(QStringLiteral("EMAIL"), QStringLiteral("a@b.com")));
    ASSERT_TRUE(e.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(e.Leer(QStringLiteral("C1"), QStringLiteral("FC")));
    // The address is not part of the key, so the object stays on the row it read and the update is
    // accepted.
    ASSERT_TRUE(e.Propiedad(QStringLiteral("EMAIL"), QStringLiteral("c@d.com")));
    ASSERT_TRUE(e.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT EMAIL FROM EMAILSCLTE")), QStringLiteral("c@d.com"));
    ASSERT_TRUE(e.Eliminar(QStringLiteral("C1"), QStringLiteral("FC")));
    EXPECT_FALSE(e.Existe(QStringLiteral("C1"), QStringLiteral("FC")));

    ClsCLTESENTREGA d;
    d.ConexionActiva(con);
    // A customer may have several delivery addresses, so the key adds the line "001" to the
    // customer.
    EXPECT_FALSE(d.Leer(QStringLiteral("C1"), QStringLiteral("001")));
    d.Cliente(QStringLiteral("C1"));
    d.Renglon(QStringLiteral("001"));
    d.DIRECCION(QStringLiteral("Calle 1"));
    ASSERT_TRUE(d.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(d.Leer(QStringLiteral("C1"), QStringLiteral("001")));
    d.DIRECCION(QStringLiteral("Calle 2"));
    ASSERT_TRUE(d.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT DIRECCION FROM CLTESENTREGA")), QStringLiteral("Calle 2"));
    // This check takes the customer alone, while the deletion below also needs the line.
    EXPECT_TRUE(d.VerificarEliminacion(QStringLiteral("C1"), true));
    ASSERT_TRUE(d.Eliminar(QStringLiteral("C1"), QStringLiteral("001")));
    EXPECT_FALSE(d.Existe(QStringLiteral("C1"), QStringLiteral("001")));
}

TEST_P(RondaRegistros, ArticuloListaYDespacho)
{
    // The article is created first and deleted last, so the price and dispatch rounds in between
    // run while A1 exists.
    ClsArticulo a;
    a.ConexionActiva(con);
    EXPECT_FALSE(a.Leer(QStringLiteral("A1")));
    a.Numero(QStringLiteral("A1"));
    a.DESCRIP(QStringLiteral("Uno"));
    ASSERT_TRUE(a.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(a.Leer(QStringLiteral("A1")));
    a.DESCRIP(QStringLiteral("Dos"));
    ASSERT_TRUE(a.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT DESCRIP FROM ARTICULO")), QStringLiteral("Dos"));

    ClsListas p;
    p.ConexionActiva(con);
    // Customer "0" stands for the general price of a list, so this price belongs to no particular
    // customer.
    EXPECT_FALSE(p.Leer(QStringLiteral("A1"), QStringLiteral("0"), QStringLiteral("L1")));
    p.Articulo(QStringLiteral("A1"));
    p.Cliente(QStringLiteral("0"));
    p.Lista(QStringLiteral("L1"));
    p.Precio(10);
    ASSERT_TRUE(p.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(p.Leer(QStringLiteral("A1"), QStringLiteral("0"), QStringLiteral("L1")));
    p.Precio(12);
    ASSERT_TRUE(p.Grabar(QStringLiteral("U")));
    // The update replaces the price: 12 takes the place of 10, and the row stays the same because
    // article, customer and list did not change.
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRECIO FROM LISTAS")).toDouble(), 12.0);
    ASSERT_TRUE(p.Eliminar(QStringLiteral("A1"), QStringLiteral("0"), QStringLiteral("L1")));
    EXPECT_FALSE(p.Existe(QStringLiteral("A1"), QStringLiteral("0"), QStringLiteral("L1")));

    ClsDespacho d;
    d.ConexionActiva(con);
    // Dispatch and lot are both given here, so the row is stored and found under the texts "D1"
    // and "P1".
    EXPECT_FALSE(d.Leer(QStringLiteral("A1"), QStringLiteral("D1"), QStringLiteral("P1")));
    d.Articulo(QStringLiteral("A1"));
    d.Despacho(QStringLiteral("D1"));
    d.Partida(QStringLiteral("P1"));
    ASSERT_TRUE(d.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(d.Leer(QStringLiteral("A1"), QStringLiteral("D1"), QStringLiteral("P1")));
    // Origin is left out of the insert and first written by the update, so the column has to go
    // from unset to "CN".
    d.Origen(QStringLiteral("CN"));
    ASSERT_TRUE(d.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ORIGEN FROM DESPACHO")), QStringLiteral("CN"));
    EXPECT_TRUE(d.VerificarEliminacion(QStringLiteral("A1"), QStringLiteral("D1"), QStringLiteral("P1"), true));
    ASSERT_TRUE(d.Eliminar(QStringLiteral("A1"), QStringLiteral("D1"), QStringLiteral("P1")));
    EXPECT_FALSE(d.Existe(QStringLiteral("A1"), QStringLiteral("D1"), QStringLiteral("P1")));

    // The price and dispatch of A1 have been deleted by now, so the check meets an article without
    // rows in those two tables.
    EXPECT_TRUE(a.VerificarEliminacion(QStringLiteral("A1"), true));
    ASSERT_TRUE(a.Eliminar(QStringLiteral("A1")));
    EXPECT_FALSE(a.Existe(QStringLiteral("A1")));
}

TEST_P(RondaRegistros, MovimientoSerieYStock)
{
    // These three values and the date form the header's key. The item uses the same four and adds
    // its own number.
    const QString cod = QStringLiteral("RM"), nro = QStringLiteral("0001"), letra = QStringLiteral("R");
    ClsItcabeza c;
    c.ConexionActiva(con);
    EXPECT_FALSE(c.Leer(kFecha, cod, nro, letra));
    c.FecEmision(kFecha);
    c.CodMov(cod);
    c.NROCOMP(nro);
    c.LETRA(letra);
    c.Cliente(QStringLiteral("C1"));
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(c.Leer(kFecha, cod, nro, letra));
    // The customer is ordinary data in the header, so it can change after the read without moving
    // the object to another key.
    c.Cliente(QStringLiteral("C2"));
    ASSERT_TRUE(c.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CLIENTE FROM ITCABEZA")), QStringLiteral("C2"));

    ClsItitems i;
    i.ConexionActiva(con);
    EXPECT_FALSE(i.Leer(kFecha, cod, nro, letra, QStringLiteral("1")));
    i.FecEmision(kFecha);
    i.CodMov(cod);
    i.NROCOMP(nro);
    i.LETRA(letra);
    i.Item(QStringLiteral("1"));
    i.Articulo(QStringLiteral("A1"));
    i.REGISTRO(QStringLiteral("D1"));
    i.ES(QStringLiteral("E"));
    i.UNIDADES(2);
    ASSERT_TRUE(i.Grabar(QStringLiteral("I")));
    // The item read here is later passed to ActualizarStock, so the 3 units set below are what
    // reaches the stock, not the 2 first inserted.
    ASSERT_TRUE(i.Leer(kFecha, cod, nro, letra, QStringLiteral("1")));
    i.UNIDADES(3);
    ASSERT_TRUE(i.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT UNIDADES FROM ITITEMS")).toDouble(), 3.0);

    ClsStock s;
    s.ConexionActiva(con);
    // Only article and deposit are passed; dispatch and lot are left out, just as the item leaves
    // them unset.
    EXPECT_FALSE(s.Leer(QStringLiteral("A1"), QStringLiteral("D1")));
    // No stock row exists yet, so this call has to create it. The item is an entry, "E", of 3
    // units, and the stock therefore starts at 3.
    ASSERT_TRUE(s.ActualizarStock(QStringLiteral("A"), i, 0, 2));
    ASSERT_TRUE(s.Leer(QStringLiteral("A1"), QStringLiteral("D1")));
    EXPECT_EQ(s.UNIDADES(), 3.0);
    // A direct save replaces the quantity, where ActualizarStock adds to it: the result is 5, not
    // 3 + 5 = 8.
    s.UNIDADES(5);
    ASSERT_TRUE(s.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT UNIDADES FROM STOCKS")).toDouble(), 5.0);
    EXPECT_TRUE(s.Existe(QStringLiteral("A1"), QStringLiteral("D1")));

    ClsNroserie n;
    n.ConexionActiva(con);
    EXPECT_FALSE(n.Leer(QStringLiteral("A1"), QStringLiteral("S1")));
    n.Articulo(QStringLiteral("A1"));
    n.Numero(QStringLiteral("S1"));
    n.FECENTRADA(kFecha);
    ASSERT_TRUE(n.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(n.Leer(QStringLiteral("A1"), QStringLiteral("S1")));
    // The voucher number is first written by the update; the insert only gave the entry date.
    n.COMENTRADA(nro);
    ASSERT_TRUE(n.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COMENTRADA FROM NROSERIE")), nro);
    EXPECT_TRUE(n.VerificarEliminacion(QStringLiteral("A1"), QStringLiteral("S1"), true));
    ASSERT_TRUE(n.Eliminar(QStringLiteral("A1"), QStringLiteral("S1")));
    // Existe takes another argument before the article and the serial number, unlike Leer and
    // Eliminar. All are strings, so leaving the order unchecked would not show up when compiling.
    EXPECT_FALSE(n.Existe(QStringLiteral("N"), QStringLiteral("A1"), QStringLiteral("S1")));

    // The item goes before its header, so at no moment is there an item whose header is gone.
    ASSERT_TRUE(i.Eliminar(kFecha, cod, nro, letra, QStringLiteral("1")));
    EXPECT_FALSE(i.Existe(kFecha, cod, nro, letra, QStringLiteral("1")));
    ASSERT_TRUE(c.Eliminar(kFecha, cod, nro, letra));
    EXPECT_FALSE(c.Existe(kFecha, cod, nro, letra));
}
