/*
 * Checks that saving, deleting and cancelling CTAPRO rows through ClsCtapro keeps the balance in
 * the head row in step with the rows applied to it. Fila builds a row in memory, Grabar, Eliminar
 * or Anular changes the table, and plain SQL then reads what was stored. The steps inside a test
 * build on the rows left by the earlier ones, so they can't be reordered without recomputing the
 * expected balances.
 */
#include "BaseProveedores.h"

#include "data/Vb.h"
#include "records/suppliers/ClsCtapro.h"

#include <QDate>

using namespace PruebasProveedores;

namespace {

// Shared by the rows Fila builds, so payments land on the same head.
const QString kCabeza = QStringLiteral("000100000001");
// Goes in APLICADO of the head row itself; SaldoCabeza spells the same value in its query.
const QString kVacio = QStringLiteral("000000000000");

class CtaproTest : public BaseProveedores {
protected:
    // Builds the row without saving it. A signo of 1 adds the total to the balance and -1 takes it
    // off, while a signoSaldo of 0 leaves the row out. TOTALME is a tenth of the total, so 1000
    // must show as 100 in SALDOME.
    ClsCtapro Fila(const QString& aplicado, const QString& codAplicado, double total, qint16 signo,
                   qint16 signoSaldo = 1)
    {
        ClsCtapro c;
        c.ConexionActiva(con);
        c.Proveedor(QStringLiteral("P1"));
        c.Cabeza(kCabeza);
        c.CODCABEZA(QStringLiteral("FA"));
        c.APLICADO(aplicado);
        c.CODAPLICAD(codAplicado);
        c.TOTALML(total);
        c.TOTALME(total / 10);
        c.SIGNO(signo);
        c.SIGNOSALDO(signoSaldo);
        c.FECCONTAB(Vb::FechaOle(QDate(2024, 3, 6)));
        return c;
    }
    // Filters on APLICADO alone, so it gives a definite answer only while the table holds a single
    // head row. The column name is joined into the SQL as it comes.
    double SaldoCabeza(const char* columna = "SALDOML")
    {
        return Valor(QStringLiteral("SELECT ") + QLatin1String(columna) +
                     QStringLiteral(" FROM CTAPRO WHERE APLICADO='000000000000'"))
            .toDouble();
    }
};
RIVI_MOTORES(CtaproTest);

} // namespace

TEST_P(CtaproTest, FacturaYPagoDejanElSaldo)
{
    ClsCtapro cab = Fila(kVacio, QStringLiteral("FA"), 1000, 1);
    ASSERT_TRUE(cab.Grabar(QStringLiteral("I")));
    EXPECT_EQ(SaldoCabeza(), 1000.0);
    EXPECT_EQ(SaldoCabeza("SALDOME"), 100.0);
    // Fila never sets NROINTERNO: a head takes it from CABEZA, an application from APLICADO.
    EXPECT_EQ(cab.NROINTERNO(), kCabeza);
    EXPECT_EQ(Valor(QStringLiteral("SELECT USUARIO FROM CTAPRO")).toString(), QStringLiteral("PEDRO"));

    ClsCtapro pago = Fila(QStringLiteral("000100000077"), QStringLiteral("OP"), 400, -1);
    ASSERT_TRUE(pago.Grabar(QStringLiteral("I")));
    EXPECT_EQ(SaldoCabeza(), 600.0);
    EXPECT_EQ(pago.NROINTERNO(), QStringLiteral("000100000077"));
    // The balance lives on the head; the payment's own row stays at 0.
    EXPECT_EQ(Valor(QStringLiteral("SELECT SALDOML FROM CTAPRO WHERE APLICADO='000100000077'")).toDouble(), 0.0);

    // a second payment of the rest brings the balance back to 0
    ClsCtapro resto = Fila(QStringLiteral("000100000078"), QStringLiteral("OP"), 600, -1);
    ASSERT_TRUE(resto.Grabar(QStringLiteral("I")));
    EXPECT_EQ(SaldoCabeza(), 0.0);

    // deleting an application recomputes its head
    ClsCtapro b;
    // This object is never loaded: the key travels in the arguments, so a connection is enough.
    b.ConexionActiva(con);
    ASSERT_TRUE(b.Eliminar(QStringLiteral("P1"), kCabeza, QStringLiteral("FA"), QStringLiteral("000100000078"),
                           QStringLiteral("OP")));
    EXPECT_EQ(SaldoCabeza(), 600.0);
    // cancelling one too
    ASSERT_TRUE(b.Anular(QStringLiteral("P1"), kCabeza, QStringLiteral("FA"), QStringLiteral("000100000077"),
                         QStringLiteral("OP")));
    EXPECT_EQ(SaldoCabeza(), 1000.0);
    // Cancelling keeps the row but sets its sign to 0, which gives its 400 back to the balance:
    // 600 + 400 = 1000.
    EXPECT_EQ(Valor(QStringLiteral("SELECT SIGNO FROM CTAPRO WHERE APLICADO='000100000077'")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT USRANULACION FROM CTAPRO WHERE APLICADO='000100000077'")).toString(),
              QStringLiteral("PEDRO"));
    // cancelling the head zeroes it and recomputes nothing
    ASSERT_TRUE(b.Anular(QStringLiteral("P1"), kCabeza, QStringLiteral("FA"), kVacio, QStringLiteral("FA")));
    EXPECT_EQ(SaldoCabeza(), 0.0);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(CtaproTest, SignoSaldoCeroYMonedaDeLaCabeza)
{
    // The last argument, SIGNOSALDO 0, keeps the 1000 out of the balance although SIGNO is 1.
    ClsCtapro cab = Fila(kVacio, QStringLiteral("FA"), 1000, 1, 0);
    cab.MONEDAORIG(QStringLiteral("E"));
    ASSERT_TRUE(cab.Grabar(QStringLiteral("I")));
    EXPECT_EQ(SaldoCabeza(), 0.0);
    // The head takes its MONEDACAB from MONEDAORIG when saved.
    EXPECT_EQ(cab.MONEDACAB(), QStringLiteral("E"));

    ClsCtapro ap = Fila(QStringLiteral("000100000077"), QStringLiteral("OP"), 400, -1, 0);
    // Set to differ from the head on purpose: the saved row must carry the head's "E".
    ap.MONEDACAB(QStringLiteral("L"));
    ASSERT_TRUE(ap.Grabar(QStringLiteral("I")));
    EXPECT_EQ(SaldoCabeza(), 0.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT MONEDACAB FROM CTAPRO WHERE APLICADO='000100000077'")).toString(),
              QStringLiteral("E"));

    // "U" without changes still recomputes balance and currency
    Sql(QStringLiteral("UPDATE CTAPRO SET SALDOML=55, MONEDACAB='L'"));
    ClsCtapro l;
    l.ConexionActiva(con);
    // Loading first leaves no field changed, so what the "U" alters below comes from the
    // recomputing.
    ASSERT_TRUE(l.Leer(QStringLiteral("P1"), kCabeza, QStringLiteral("FA"), QStringLiteral("000100000077"),
                       QStringLiteral("OP")));
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_EQ(SaldoCabeza(), 0.0);
    // Both rows, the head and its application, are back to "E".
    EXPECT_EQ(Cuenta(QStringLiteral("CTAPRO WHERE MONEDACAB='E'")), 2);
    // an option other than I and U does nothing
    Sql(QStringLiteral("UPDATE CTAPRO SET SALDOML=55"));
    EXPECT_TRUE(l.Grabar(QStringLiteral("X")));
    EXPECT_EQ(SaldoCabeza(), 55.0);
    // a head without its head row: nothing to update
    EXPECT_TRUE(l.ActualizarSaldo(QStringLiteral("P9"), kCabeza, QStringLiteral("FA")));
}

TEST_P(CtaproTest, ActualizacionDeUnaFilaYLecturas)
{
    ClsCtapro cab = Fila(kVacio, QStringLiteral("FA"), 1000, 1);
    ASSERT_TRUE(cab.Grabar(QStringLiteral("I")));
    ClsCtapro l;
    l.ConexionActiva(con);
    ASSERT_TRUE(l.LeerPorInterno(QStringLiteral("P1"), kCabeza, QStringLiteral("FA")));
    EXPECT_EQ(l.TOTALML(), 1000.0);
    l.TOTALML(1500);
    // Compares with the values loaded by the read: the old one first, then the new one.
    EXPECT_EQ(l.Diferencias(), QStringLiteral("TOTALML = 1000 - 1500"));
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_EQ(SaldoCabeza(), 1500.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT USRMOD FROM CTAPRO")).toString(), QStringLiteral("PEDRO"));

    // With the five key arguments empty, the row held by the object is still found. The final true
    // asks for the message.
    EXPECT_TRUE(l.Existe(QString(), QString(), QString(), QString(), QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Movimiento Existente."));
    EXPECT_FALSE(l.Leer(QStringLiteral("P2"), QString(), QString(), QString(), QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Movimiento Inexistente."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo Cuenta Corriente"));
}
