/*
 * Checks the behaviour that the record classes share, using suppliers, vouchers and e-mail rows as
 * samples: listing changes, saving, reading, access by field name and error reporting. A record
 * keeps the values it was read with beside the current ones; the difference between them drives
 * both the change text and the "U" save. Most tests therefore insert, read to fix the basis,
 * change a field and save again. Failures are observed through the recorded message boxes and the
 * state of the connection.
 */
#include "BaseProveedores.h"

#include "data/Vb.h"
#include "records/suppliers/ClsCtaprocomp.h"
#include "records/suppliers/ClsEmailsprov.h"
#include "records/suppliers/ClsProveedo.h"

#include <QDate>

using namespace PruebasProveedores;
using Registros::TextoNumero;

// A number that is not negative gets a leading space where the sign would be, and the zero before
// the decimal point is dropped: 0.5 gives " .5" and -0.25 gives "-.25". With the single-precision
// flag the text is limited to seven significant digits, so 12345678 becomes " 1.234568E+07" and
// 0.1f does not show its binary tail.
TEST(TextoNumero, FormaBasicaDeLosNumeros)
{
    struct Caso { double valor; bool simple; const char* esperado; };
    const Caso casos[] = {
        {1.5, false, " 1.5"},   {-2, false, "-2"},          {0, false, " 0"},
        {0.5, false, " .5"},    {-0.25, false, "-.25"},     {1e16, false, " 1E+16"},
        {123456789012.34, false, " 123456789012.34"},        {0.1f, true, " .1"},
        {12345678, true, " 1.234568E+07"},                    {1000, false, " 1000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoNumero(c.valor, c.simple).toStdString(), c.esperado) << c.valor;
}

class RegistroEntidadTest : public BaseProveedores {};
RIVI_MOTORES(RegistroEntidadTest);

// Each change reads "FIELD = old - new" and changes are joined by " ; ". The fields follow the
// class's own order, not the order of the calls: FECCONTAB is set last but listed before TOTALML.
TEST_P(RegistroEntidadTest, DiferenciasDeUnObjetoNuevo)
{
    ClsCtaprocomp c;
    c.ConexionActiva(con);
    // A new object counts its defaults as the old values, so nothing is different yet. That is why
    // LETRA later shows "A" as its old value.
    EXPECT_EQ(c.Diferencias(), QString());
    c.LETRA(QStringLiteral("B"));
    c.TOTALML(1.5);
    c.FECCONTAB(Vb::FechaOle(QDate(2024, 1, 31)));
    c.CDC(QStringLiteral("no se informa"));
    EXPECT_EQ(c.Diferencias(),
              QStringLiteral("LETRA = A - B ; FECCONTAB = 00:00:00 - 31/01/2024 ; TOTALML = 0 - 1.5"));

    ClsEmailsprov e;
    e.TIPO(QStringLiteral("OP"));
    // The old value is empty, which leaves two spaces between the equals sign and the dash.
    EXPECT_EQ(e.Diferencias(), QStringLiteral("TIPO =  - OP"));
}

TEST_P(RegistroEntidadTest, ActualizarSinCambiosNoEjecutaNada)
{
    ClsProveedo p;
    p.ConexionActiva(con);
    p.Numero(QStringLiteral("P1"));
    p.RAZONSOC(QStringLiteral("Uno"));
    ASSERT_TRUE(p.Grabar(QStringLiteral("I")));
    // Reading sets the basis for comparison to the stored row, so the next "U" finds nothing to
    // send.
    ASSERT_TRUE(p.Leer(QStringLiteral("P1")));
    // Without the table any statement would fail: "U" with nothing changed runs none.
    Sql(QStringLiteral("DROP TABLE PROVEEDO"));
    EXPECT_TRUE(p.Grabar(QStringLiteral("U")));
    EXPECT_TRUE(ui().cajas.empty());
    p.RAZONSOC(QStringLiteral("Otro"));
    EXPECT_FALSE(p.Grabar(QStringLiteral("U")));
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Actualizando Proveedor"));
    // The mask keeps the icon bits of the message style and ignores the button bits, so the check
    // holds whichever buttons the box has.
    EXPECT_EQ(ui().Ultima().estilo & 0x70, Interfaz::vbCritical);
}

TEST_P(RegistroEntidadTest, SegundaActualizacionEnviaLosMismosCambios)
{
    ClsProveedo p;
    p.ConexionActiva(con);
    p.Numero(QStringLiteral("P1"));
    p.RAZONSOC(QStringLiteral("Uno"));
    ASSERT_TRUE(p.Grabar(QStringLiteral("I")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT USUARIO FROM PROVEEDO")).toString(), QStringLiteral("PEDRO"));
    // An insert fills the creation stamp and leaves the modification stamp NULL.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FECMOD FROM PROVEEDO")).isNull());
    EXPECT_EQ(p.FECALTA(), 0.0);   // statement form: the object keeps its value

    ASSERT_TRUE(p.Leer(QStringLiteral("P1")));
    EXPECT_GT(p.FECALTA(), 0.0);
    p.RAZONSOC(QStringLiteral("Dos"));
    ASSERT_TRUE(p.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT RAZONSOC FROM PROVEEDO")).toString(), QStringLiteral("Dos"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT USRMOD FROM PROVEEDO")).toString(), QStringLiteral("PEDRO"));
    EXPECT_FALSE(Valor(QStringLiteral("SELECT FECMOD FROM PROVEEDO")).isNull());
    // Changes the row behind the object's back. Clearing USRMOD as well shows whether the second
    // save writes the stamp again.
    Sql(QStringLiteral("UPDATE PROVEEDO SET RAZONSOC='Cambiado', USRMOD=NULL"));
    // A successful "U" does not move the basis: the object still compares with "Uno", the value it
    // read. The next save sends the same change again and overwrites what was put into the row
    // meanwhile. Read the record again to start from its current content.
    EXPECT_EQ(p.Diferencias(), QStringLiteral("RAZONSOC = Uno - Dos"));
    ASSERT_TRUE(p.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT RAZONSOC FROM PROVEEDO")).toString(), QStringLiteral("Dos"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT USRMOD FROM PROVEEDO")).toString(), QStringLiteral("PEDRO"));
    // other options do nothing
    EXPECT_TRUE(p.Grabar(QStringLiteral("u")));
    // True here means that no statement failed, not that a row was written. The option must be an
    // exact "I" or "U".
    EXPECT_TRUE(p.Grabar(QString()));
}

// Reads and writes fields by name, ignoring case. Problems are not thrown: a read returns an
// invalid QVariant, a write returns false, and ErrorPropiedad holds the number and text, with the
// name spelled as the caller gave it.
TEST_P(RegistroEntidadTest, PropiedadPorNombre)
{
    ClsProveedo p;
    p.RAZONSOC(QStringLiteral("Uno"));
    EXPECT_EQ(p.Propiedad(QStringLiteral("razonsoc")).toString(), QStringLiteral("Uno"));
    EXPECT_FALSE(p.ErrorPropiedad().Hay());

    EXPECT_FALSE(p.Propiedad(QStringLiteral("Nada")).isValid());
    EXPECT_EQ(p.ErrorPropiedad().numero, Registros::ErrorObjetoDefinido);
    EXPECT_EQ(p.ErrorPropiedad().descripcion, QStringLiteral("La propiedad Nada no existe."));
    EXPECT_FALSE(p.Propiedad(QStringLiteral("Nada"), 1));
    EXPECT_EQ(p.ErrorPropiedad().descripcion, QStringLiteral("La propiedad Nada no existe."));

    // accepted on write only
    EXPECT_TRUE(p.Propiedad(QStringLiteral("FECVTOIB1"), 45000));
    EXPECT_FALSE(p.Propiedad(QStringLiteral("FECVTOIB1")).isValid());
    EXPECT_EQ(p.ErrorPropiedad().descripcion, QStringLiteral("La propiedad FECVTOIB1 no existe."));

    // dates: 0, negative and null give no date
    for (const QVariant& v : {QVariant(0), QVariant(-5), QVariant()}) {
        // Sets a real date first, so the 0 checked below must come from the second write and not
        // from the field's initial value.
        ASSERT_TRUE(p.Propiedad(QStringLiteral("FECINHAB"), 45000.0));
        ASSERT_TRUE(p.Propiedad(QStringLiteral("FECINHAB"), v));
        EXPECT_EQ(p.FECINHAB(), 0.0);
    }
    // A QDate is accepted too and converted to the day number that the field stores.
    ASSERT_TRUE(p.Propiedad(QStringLiteral("FECINHAB"), QDate(2024, 1, 31)));
    EXPECT_EQ(p.FECINHAB(), Vb::FechaOle(QDate(2024, 1, 31)));
    // a number that does not convert is an error and changes nothing
    ASSERT_TRUE(p.Propiedad(QStringLiteral("DESCUENTO"), 5));
    EXPECT_FALSE(p.Propiedad(QStringLiteral("DESCUENTO"), QStringLiteral("cinco")));
    EXPECT_EQ(p.ErrorPropiedad().numero, Registros::ErrorConversion);
    EXPECT_EQ(p.DESCUENTO(), 5.0f);
}

TEST_P(RegistroEntidadTest, TextosVaciosYFechasCeroSeGrabanComoNulo)
{
    ClsCtaprocomp c;
    c.ConexionActiva(con);
    c.Proveedor(QStringLiteral("P1"));
    c.NROINTERNO(QStringLiteral("000100000001"));
    c.CODIGO(QStringLiteral("FA"));
    // Text made of blanks alone is stored as NULL, just like empty text.
    c.NROREAL(QStringLiteral("   "));
    c.RAZSOCIAL(QStringLiteral("O'Brien"));
    c.FecEmision(Vb::FechaOle(QDate(2024, 3, 5)));
    ASSERT_TRUE(c.Grabar(QStringLiteral("I"))) << ui().Ultima().texto.toStdString();
    EXPECT_TRUE(Valor(QStringLiteral("SELECT NROREAL FROM CTAPROCOMP")).isNull());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FECCONTAB FROM CTAPROCOMP")).isNull());
    // A zero date also becomes NULL, instead of day zero of the calendar.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FECMOD FROM CTAPROCOMP")).isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT RAZSOCIAL FROM CTAPROCOMP")).toString(), QStringLiteral("O'Brien"));
    // object form of the stamps: the object holds them after the insert
    EXPECT_GT(c.FECALTA(), 0.0);
    // This class puts the stamps into its own fields before saving, unlike ClsProveedo, whose
    // FECALTA stays 0 until the row is read.
    EXPECT_EQ(c.USUARIO(), QStringLiteral("PEDRO"));

    ClsCtaprocomp l;
    l.ConexionActiva(con);
    ASSERT_TRUE(l.Leer(QStringLiteral("P1"), QStringLiteral("000100000001"), QStringLiteral("FA")));
    EXPECT_EQ(l.FecEmision(), Vb::FechaOle(QDate(2024, 3, 5)));
    EXPECT_EQ(l.FECCONTAB(), 0.0);
    // LETRA was not set before the insert, so the default "A" went to the table and came back.
    EXPECT_EQ(l.LETRA(), QStringLiteral("A"));
    EXPECT_EQ(l.Diferencias(), QString());
    // a key taken from the object, and a missing row that changes nothing
    ClsCtaprocomp k;
    k.ConexionActiva(con);
    k.Proveedor(QStringLiteral("P1"));
    k.NROINTERNO(QStringLiteral("000100000001"));
    k.CODIGO(QStringLiteral("FA"));
    EXPECT_TRUE(k.Leer());
    EXPECT_EQ(k.RAZSOCIAL(), QStringLiteral("O'Brien"));
    // The last argument decides whether a missing row is reported. With false the result is the
    // one sign, and the fields keep the voucher read before.
    EXPECT_FALSE(k.Leer(QStringLiteral("P9"), QString(), QString(), false));
    EXPECT_EQ(k.RAZSOCIAL(), QStringLiteral("O'Brien"));
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_FALSE(k.Leer(QStringLiteral("P9"), QString(), QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Comprobante Inexistente."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo Comprobante"));
}

// A failed write is left to the caller, while a failed read is treated as fatal. Code that follows
// a read can rely on the query having run, but must still test whether a row was found.
TEST_P(RegistroEntidadTest, LecturaFallidaTerminaEscrituraFallidaDevuelveFalso)
{
    ClsCtaprocomp c;
    c.ConexionActiva(con);
    // a failed write: reported, false, the program goes on
    EXPECT_FALSE(c.Grabar(QStringLiteral("I"), QStringLiteral("INSERT INTO NOEXISTE VALUES (1)")));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Comprobante"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Error Nº: ")));
    EXPECT_EQ(con->State(), 1);

    // a failed read: reported, every connection closed, the process ends
    bool termino = false;
    // In the tests the end of the process arrives as an exception. The flag is needed because a
    // read that simply returned would otherwise pass unnoticed.
    try {
        c.Leer(QString(), QString(), QString(), false, QStringLiteral("SELECT * FROM NOEXISTE"));
    } catch (const Proceso::FinInterceptado&) {
        termino = true;
    }
    EXPECT_TRUE(termino);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo Comprobante"));
    EXPECT_EQ(ui().Ultima().estilo & 0x70, Interfaz::vbCritical);
    // The connection is closed from here on, so nothing that uses the database can follow in this
    // test.
    EXPECT_EQ(con->State(), 0);
}
