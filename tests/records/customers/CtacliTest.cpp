/*
 * Follows the balance that ClsCtacli keeps for a voucher. The row whose APLICADO is all zeros is
 * the head and carries the balance; rows with the same CABEZA and another APLICADO move it by
 * their amount times SIGNO. The head is therefore inserted before the rows applied to it. Grabar
 * completes the numbers and currency left blank and adjusts the head, Anular and Eliminar undo
 * that effect, and Saldo reads the result straight from the table.
 */
#include "BaseClientes.h"

#include "data/Vb.h"
#include "records/customers/ClsCtacli.h"

#include <QDate>

using namespace PruebasClientes;

namespace {

const QString kCabeza = QStringLiteral("000100000001");
// As APLICADO it marks the head row, whose CODAPLICAD repeats CODCABEZA.
const QString kVacio = QStringLiteral("000000000000");

struct CuentaVista : ClsCtacli {
    using ClsCtacli::SentenciaUpdate;
};

class CtacliTest : public BaseClientes {
protected:
    // Returns a row that is ready but not saved, with its numbers left blank for Grabar to
    // complete. TOTALME is a quarter of TOTALML, so 500 gives 125; dividing by four is exact for
    // these doubles, which lets the tests compare with EXPECT_EQ.
    ClsCtacli Fila(const QString& aplicado, const QString& codAplicado, double total, qint16 signo)
    {
        ClsCtacli c;
        c.ConexionActiva(con);
        c.Cliente(QStringLiteral("C1"));
        c.Cabeza(kCabeza);
        c.CODCABEZA(QStringLiteral("FA"));
        c.APLICADO(aplicado);
        c.CODAPLICAD(codAplicado);
        c.TOTALML(total);
        c.TOTALME(total / 4);
        c.SIGNO(signo);
        c.MONEDAORIG(QStringLiteral("E"));
        return c;
    }
    // Searches by APLICADO alone, so it fits tests with a single head row. A null balance would
    // read as 0 too.
    double Saldo(const char* col = "SALDOML")
    {
        return Valor(QStringLiteral("SELECT ") + QLatin1String(col) + QStringLiteral(" FROM CTACLI WHERE APLICADO='") +
                     kVacio + QLatin1Char('\''))
            .toDouble();
    }
};
RIVI_MOTORES(CtacliTest);

} // namespace

TEST_P(CtacliTest, FacturaYNotaDeCreditoSaldanCero)
{
    ClsCtacli cab = Fila(kVacio, QStringLiteral("FA"), 500, 1);
    ASSERT_TRUE(cab.Grabar(QStringLiteral("I")));
    EXPECT_EQ(Saldo(), 500.0);
    EXPECT_EQ(Saldo("SALDOME"), 125.0);
    // The head is numbered after CABEZA. Applied rows take APLICADO instead, as the credit note
    // below shows.
    EXPECT_EQ(cab.NROINTERNO(), kCabeza);
    EXPECT_EQ(cab.NROREAL(), kCabeza);
    EXPECT_EQ(cab.NROREALCLI(), QStringLiteral("C1"));
    EXPECT_EQ(cab.MONEDACAB(), QStringLiteral("E"));

    ClsCtacli nc = Fila(QStringLiteral("000100000002"), QStringLiteral("NC"), 500, -1);
    nc.NROREAL(QStringLiteral("   "));   // blanks are a value: kept
    nc.NROREALCLI(QStringLiteral("   "));   // blanks are empty: completed
    // Differs from the head's E on purpose, so that the MONEDACAB read below can only have come
    // from the head.
    nc.MONEDAORIG(QStringLiteral("L"));
    ASSERT_TRUE(nc.Grabar(QStringLiteral("I")));
    // 500 plus 500 times -1 is 0, and in the other currency 125 less 125.
    EXPECT_EQ(Saldo(), 0.0);
    EXPECT_EQ(Saldo("SALDOME"), 0.0);
    EXPECT_EQ(nc.NROINTERNO(), QStringLiteral("000100000002"));
    EXPECT_EQ(nc.NROREAL(), QStringLiteral("   "));
    EXPECT_EQ(nc.NROREALCLI(), QStringLiteral("C1"));
    // The balance lives in the head; the applied row keeps 0.
    EXPECT_EQ(nc.SALDOML(), 0.0);
    // the application row takes the head's currency
    EXPECT_EQ(Texto(QStringLiteral("SELECT MONEDACAB FROM CTACLI WHERE APLICADO='000100000002'")), QStringLiteral("E"));

    // With a total of 0 it leaves the balance alone. Its NROREAL was not set at all, unlike the
    // blanks above, and is completed from APLICADO.
    ClsCtacli app = Fila(QStringLiteral("000100000003"), QStringLiteral("RC"), 0, -1);
    ASSERT_TRUE(app.Grabar(QStringLiteral("I")));
    EXPECT_EQ(app.NROREAL(), QStringLiteral("000100000003"));

    // cancelling the credit note reopens the head
    ClsCtacli b;
    // b has read nothing: Anular and Eliminar find the row by the five key values passed in.
    b.ConexionActiva(con);
    ASSERT_TRUE(b.Anular(QStringLiteral("C1"), kCabeza, QStringLiteral("FA"), QStringLiteral("000100000002"),
                         QStringLiteral("NC")));
    EXPECT_EQ(Saldo(), 500.0);
    ASSERT_TRUE(b.Eliminar(QStringLiteral("C1"), kCabeza, QStringLiteral("FA"), QStringLiteral("000100000003"),
                           QStringLiteral("RC")));
    // The deleted receipt is gone, but the cancelled credit note stays in the table next to the
    // head.
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLI")), 2);
    ASSERT_TRUE(b.LeerPorInterno(QStringLiteral("C1"), QStringLiteral("000100000002"), QStringLiteral("NC")));
    // SIGNO 0 marks the row as cancelled: its amount times 0 no longer counts in the balance.
    EXPECT_EQ(b.SIGNO(), 0);
    EXPECT_EQ(b.USRANULACION(), QStringLiteral("PEDRO"));
    EXPECT_TRUE(ui().cajas.empty());
    // Only CODAPLICAD is wrong. The text lists the five parts of the key in order.
    EXPECT_FALSE(b.Leer(QStringLiteral("C1"), kCabeza, QStringLiteral("FA"), kVacio, QStringLiteral("XX"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cuenta Corriente C1 ") + kCabeza + QStringLiteral(" FA ") + kVacio +
                                       QStringLiteral(" XX Inexistente."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo Cuenta Corriente"));
}

TEST_P(CtacliTest, ComisionSeGrabaPeroNoSeInforma)
{
    ClsCtacli cab = Fila(kVacio, QStringLiteral("FA"), 100, 1);
    ASSERT_TRUE(cab.Grabar(QStringLiteral("I")));
    CuentaVista v;
    v.ConexionActiva(con);
    ASSERT_TRUE(v.Leer(QStringLiteral("C1"), kCabeza, QStringLiteral("FA"), kVacio, QStringLiteral("FA")));
    EXPECT_EQ(v.SentenciaUpdate(), QString());
    v.COMISIONML(3.5);
    EXPECT_TRUE(v.SentenciaUpdate().startsWith(QStringLiteral("UPDATE CTACLI SET COMISIONML= 3.5,USRMOD='PEDRO',FECMOD=")))
        << v.SentenciaUpdate().toStdString();
    // The update and the report do not cover the same columns: COMISIONML is saved but not listed,
    // so an empty Diferencias does not mean that there is nothing to save.
    EXPECT_EQ(v.Diferencias(), QString());
    ASSERT_TRUE(v.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COMISIONML FROM CTACLI")).toDouble(), 3.5);
}

TEST_P(CtacliTest, VendedorEnLasFilasDelComprobanteYCobranzaDeLaCabeza)
{
    ClsCtacli cab = Fila(kVacio, QStringLiteral("FA"), 1000, 1);
    ASSERT_TRUE(cab.Grabar(QStringLiteral("I")));
    // a receipt applied to the invoice and to a second invoice
    ClsCtacli r1 = Fila(QStringLiteral("000100000050"), QStringLiteral("RC"), 100, -1);
    ASSERT_TRUE(r1.Grabar(QStringLiteral("I")));
    // A second head, so that one receipt has rows under two invoices. From here two rows have
    // APLICADO at zeros.
    ClsCtacli otra = Fila(kVacio, QStringLiteral("FA"), 10, 1);
    otra.Cabeza(QStringLiteral("000100000009"));
    ASSERT_TRUE(otra.Grabar(QStringLiteral("I")));
    ClsCtacli r2 = Fila(QStringLiteral("000100000050"), QStringLiteral("RC"), 10, -1);
    r2.Cabeza(QStringLiteral("000100000009"));
    ASSERT_TRUE(r2.Grabar(QStringLiteral("I")));
    // Fills all four rows, so that the clearing below can be seen to touch just one.
    Sql(QStringLiteral("UPDATE CTACLI SET FECCOBRANZA='2024-01-01', COBASIGNADO='K'"));

    ClsCtacli v;
    v.ConexionActiva(con);
    // Two rows carry this internal number, one under each invoice; v holds one of them.
    ASSERT_TRUE(v.LeerPorInterno(QStringLiteral("C1"), QStringLiteral("000100000050"), QStringLiteral("RC")));
    // With the seller as it was read nothing is written: it returns true and no row gets a USRMOD
    // stamp.
    EXPECT_TRUE(v.ActualizaVendedor());   // nothing changed
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLI WHERE USRMOD IS NOT NULL")), 0);
    v.Vendedor(QStringLiteral("V9"));
    ASSERT_TRUE(v.ActualizaVendedor());
    // The update goes by the voucher, not by the row that was read, and leaves the invoices' heads
    // alone.
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLI WHERE VENDEDOR='V9'")), 2);   // both rows of the receipt
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLI WHERE VENDEDOR='V9' AND APLICADO='000000000000'")), 0);

    ASSERT_TRUE(v.BlanqueoCobranza(QStringLiteral("C1"), kCabeza, QStringLiteral("FA")));
    // Of the four rows only the head of kCabeza is cleared. The receipt applied to it keeps its
    // collector and date.
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLI WHERE COBASIGNADO IS NULL AND FECCOBRANZA IS NULL")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLI WHERE CABEZA='") + kCabeza +
                     QStringLiteral("' AND APLICADO='") + kVacio + QStringLiteral("' AND COBASIGNADO IS NULL")),
              1);
}
