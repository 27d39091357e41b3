/*
 * Checks the ways of finding a customer other than by reading its number, and the choice of mail
 * addresses for a voucher. A successful search loads the customer into the same object, so the
 * tests look at Numero after the call; when Buscar or ExisteMismaCUIT finds nothing, the object
 * stays as it was. Alta inserts the rows with plain SQL and a given entry date, because that date
 * decides between customers who share a code. The mail tests first fix which types are tried, and
 * then how the stored texts are read through them.
 */
#include "BaseClientes.h"

#include "records/customers/ClsClientes.h"

using namespace PruebasClientes;

namespace {

class BusquedasTest : public BaseClientes {
protected:
    // The business name is made from the number, so C2 is stored as RC2, which shows later whose
    // data was loaded.
    void Alta(const QString& numero, const QString& cuit, const QString& igrbrt, const QString& otro,
              const QString& fecalta)
    {
        Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC,CUIT,IGRBRT,CODOTRSIS,FECALTA) VALUES "
                           "('%1','R%1',%2,%3,%4,'%5')")
                .arg(numero, Lit(cuit), Lit(igrbrt), Lit(otro), fecalta));
    }
    // A blank becomes NULL, so a customer without a code has no value there instead of an empty
    // text.
    static QString Lit(const QString& s) { return s.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + s + QLatin1Char('\''); }
};
RIVI_MOTORES(BusquedasTest);

} // namespace

TEST_P(BusquedasTest, BuscarPorColumnaEnOrdenYElMasNuevo)
{
    // The codes overlap on purpose: 901 is in C1's IGRBRT and C2's CUIT, 902 in the IGRBRT of C2
    // and C3, and C2 is a number as well as C3's other-system code. With two candidates, the order
    // of the search decides.
    Alta(QStringLiteral("C1"), QString(), QStringLiteral("901"), QString(), QStringLiteral("2024-01-01 10:00:00"));
    Alta(QStringLiteral("C2"), QStringLiteral("901"), QStringLiteral("902"), QStringLiteral("X1"),
         QStringLiteral("2024-05-01 10:00:00"));
    Alta(QStringLiteral("C3"), QString(), QStringLiteral("902"), QStringLiteral("C2"),
         QStringLiteral("2024-06-01 10:00:00"));
    ClsClientes c;
    c.ConexionActiva(con);
    EXPECT_TRUE(c.Buscar(QStringLiteral("901")));   // IGRBRT of C1 before CUIT of C2
    EXPECT_EQ(c.Numero(), QStringLiteral("C1"));
    EXPECT_TRUE(c.Buscar(QStringLiteral("902")));   // shared: the newest
    EXPECT_EQ(c.Numero(), QStringLiteral("C3"));
    EXPECT_TRUE(c.Buscar(QStringLiteral("X1")));
    EXPECT_EQ(c.Numero(), QStringLiteral("C2"));
    // The quotes must remain part of the text searched for. Taken as SQL, the condition would hold
    // for all rows and a customer would be found.
    EXPECT_FALSE(c.Buscar(QStringLiteral("x' OR '1'='1")));
    EXPECT_EQ(c.Numero(), QStringLiteral("C2"));   // unchanged
    EXPECT_TRUE(c.Buscar2(QStringLiteral("C2")));   // C3's other-system code before C2's number
    EXPECT_EQ(c.Numero(), QStringLiteral("C3"));
    // No customer has C1 as its other-system code, so the search goes on to the number.
    EXPECT_TRUE(c.Buscar2(QStringLiteral("C1")));
    EXPECT_EQ(c.Numero(), QStringLiteral("C1"));
    EXPECT_TRUE(c.LeerPorOtroSistema(QStringLiteral("X1")));
    EXPECT_EQ(c.Numero(), QStringLiteral("C2"));
    EXPECT_FALSE(c.LeerPorOtroSistema(QStringLiteral("X9"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cliente X9 Inexistente."));
}

TEST_P(BusquedasTest, MismaCuitNuncaElPropio)
{
    // Both customers hold the same CUIT, one plain and one with dashes. The check therefore takes
    // both spellings, besides the number of the customer to leave out.
    Alta(QStringLiteral("C1"), QStringLiteral("20123456786"), QString(), QStringLiteral("K1"),
         QStringLiteral("2024-01-01 10:00:00"));
    Alta(QStringLiteral("C2"), QStringLiteral("20-12345678-6"), QString(), QString(),
         QStringLiteral("2024-01-01 10:00:00"));
    ClsClientes c;
    c.ConexionActiva(con);
    ASSERT_TRUE(c.Leer(QStringLiteral("C2")));
    // Set so that the check can be seen to clear it: after a match, only the number and the
    // business name are filled in.
    c.DIREENT(QStringLiteral("x"));
    EXPECT_TRUE(c.ExisteMismaCUIT(QStringLiteral("C1"), QStringLiteral("20-12345678-6"), QStringLiteral("20123456786")));
    EXPECT_EQ(c.Numero(), QStringLiteral("C2"));
    EXPECT_EQ(c.RAZONSOC(), QStringLiteral("RC2"));
    EXPECT_EQ(c.CUIT(), QString());   // everything else back to its default
    EXPECT_EQ(c.DIREENT(), QString());
    EXPECT_TRUE(c.ExisteMismaCUIT(QStringLiteral("C2"), QStringLiteral("20-12345678-6"), QStringLiteral("20123456786")));
    EXPECT_EQ(c.Numero(), QStringLiteral("C1"));
    // one holder only, and it is the customer itself
    EXPECT_FALSE(c.ExisteMismaCUIT(QStringLiteral("C1"), QStringLiteral("20123456786"), QStringLiteral("20123456786")));
    EXPECT_EQ(c.Numero(), QStringLiteral("C1"));   // unchanged when none
    // a customer without a number yet: every holder counts, the lowest first
    EXPECT_TRUE(c.ExisteMismaCUIT(QString(), QStringLiteral("20-12345678-6"), QStringLiteral("20123456786")));
    EXPECT_EQ(c.Numero(), QStringLiteral("C1"));
    EXPECT_TRUE(c.ExisteMismoCodigoOtroSistema(QString(), QStringLiteral("K1")));
    // K1 belongs to C1, which does not count against itself; the line above finds it because no
    // number is given.
    EXPECT_FALSE(c.ExisteMismoCodigoOtroSistema(QStringLiteral("C1"), QStringLiteral("K1")));
}

TEST_P(BusquedasTest, TiposDeListaPorComprobanteYPais)
{
    struct Caso {
        const char* comprobante;
        const char* pais;
        // Types to try, in this order. PD is the type the caller passes in, so a row expecting it
        // is one where no voucher rule applied: an unknown or blank voucher, or country U or B.
        QStringList tipos;
    } casos[] = {
        {"FC", " ", {"FE"}},         {"FO", "P", {"FE"}},        {"FR", "", {"FE"}},
        {"NC", " ", {"CE", "FE"}},   {"CJ", "P", {"CE", "FE"}},  {"ND", " ", {"DE", "FE"}},
        {"DJ", "P", {"DE", "FE"}},   {"RE", "P", {"RE", "FE"}},  {"RP", " ", {"RE", "FE"}},
        {"NC", "U", {"PD"}},         {"FC", "B", {"PD"}},        {"XX", " ", {"PD"}},
        {"", " ", {"PD"}},           {" NC ", " ", {"CE", "FE"}},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(ClsClientes::TiposEmailConsulta(QStringLiteral("PD"), QLatin1String(k.comprobante),
                                                  QLatin1String(k.pais)),
                  k.tipos)
            << k.comprobante << "/" << k.pais;
}

TEST_P(BusquedasTest, LeerEmailDeLaBase)
{
    Alta(QStringLiteral("C1"), QString(), QString(), QString(), QStringLiteral("2024-01-01 10:00:00"));
    // The text mixes both kinds of line break and ends in a blank; it must come out as one list
    // joined by semicolons.
    Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE,TIPO,EMAIL) VALUES ('C1','FE','a@x.com\r\nb@x.com\nc@x.com ')"));
    Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE,TIPO,EMAIL) VALUES ('C1','DE','d@x.com')"));
    ClsClientes c;
    c.ConexionActiva(con);
    ASSERT_TRUE(c.Leer(QStringLiteral("C1")));
    // For NC the type CE is tried first; it has no row, so the FE addresses are used. For ND the
    // DE row exists, and FE is not added to it.
    EXPECT_EQ(c.LeerEmail(QStringLiteral("FE"), QStringLiteral("NC")), QStringLiteral("a@x.com;b@x.com;c@x.com"));
    EXPECT_EQ(c.LeerEmail(QStringLiteral("FE"), QStringLiteral("ND")), QStringLiteral("d@x.com"));
    EXPECT_EQ(c.LeerEmail(QStringLiteral("RC")), QString());
    con->SetPAIS(QStringLiteral("U"));
    // In country U the voucher does not change the type, so the DE asked for is the one read.
    EXPECT_EQ(c.LeerEmail(QStringLiteral("DE"), QStringLiteral("NC")), QStringLiteral("d@x.com"));
    Sql(QStringLiteral("DELETE FROM EMAILSCLTE WHERE TIPO='FE'"));
    // The country must be cleared for the voucher rule to apply again. NC then tries CE and FE,
    // finds neither and gives a blank, although a DE row still exists.
    con->SetPAIS(QString());
    EXPECT_EQ(c.LeerEmail(QStringLiteral("FE"), QStringLiteral("NC")), QString());
}
